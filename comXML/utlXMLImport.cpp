#include "comXML/utlXMLImport.h"

#include "comXML/utlOpenXML.h"
#include "comXML/utlXMLclasses.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"
#include "platform/vcl/SysUtils.h"

#include <QRegularExpression>

namespace {

const QString kUnit = QStringLiteral("utlXMLImport");

enum class Kind { DateTime, Integer, Float, String, Boolean, Other };

Kind kindOf(const TField *f)
{
    switch (f->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return Kind::DateTime;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return Kind::Integer;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return Kind::Float;
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo: return Kind::String;
    case ftBoolean: return Kind::Boolean;
    default: return Kind::Other;
    }
}

bool withTime(const TField *f)
{
    return f->DataType() == ftDateTime || f->DataType() == ftTimeStamp;
}

bool isExcluded(const TField *f)
{
    return f->Tag() & xftExcluded;
}
bool isKey(const TField *f)
{
    return f->Tag() & xftKey;
}

// The field's text in the element; False when the element lacks it.
bool readField(const TXMLDocClass *doc, const TField *f, const QDomElement &element, QString &text)
{
    const QString name = XMLNameOfField(f, doc);
    if (name.isEmpty())
        return false;
    text.clear();
    // A plain element name (the common case) is looked up directly; paths and
    // attribute tests go through the path routine.
    if (!name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('@'))
        && !name.startsWith(QLatin1Char(':'))) {
        const QDomElement child = element.firstChildElement(name);
        if (child.isNull())
            return false;
        text = GetElementText(child);
        return true;
    }
    return ReadXMLPath(element, name, text);
}

[[noreturn]] void notANumber(const TField *f, const QString &text)
{
    throw EConvertError(LangText(QStringLiteral("Der Wert \"%1\" für %2 ist keine Zahl."),
                                 QStringLiteral("The value \"%1\" for %2 is not a number."))
                            .arg(text.left(40), f->FieldName()));
}

// The number as SQL text; throws when the text is no number of the field's kind.
QString numberLiteral(const TXMLDocClass *doc, TDataSet *query, const TField *f, const QString &raw, Kind kind)
{
    const QString text = raw.trimmed();
    if (kind == Kind::Integer) {
        static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,18}$"));
        if (!re.match(text).hasMatch())
            notANumber(f, raw);
        return QString::number(text.toLongLong());
    }
    QString t = text;
    const QString sep = doc && !doc->DecimalSeparator.isEmpty() ? doc->DecimalSeparator : QStringLiteral(".");
    if (sep != QLatin1String("."))
        t.replace(sep, QStringLiteral("."));
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]{1,3})?$"));
    bool ok = re.match(t).hasMatch();
    const double value = ok ? t.toDouble(&ok) : 0.0;
    if (!ok || !qIsFinite(value))
        notANumber(f, raw);
    return FloatToSQLStr(15, 15, query, value);
}

QString dateLiteral(TDataSet *query, const TField *f, TDateTime date)
{
    return withTime(f) ? DateTimeToStrDB(true, query, date) : DateToStrDB(true, query, date);
}

void convert(const TXMLValueConverter &converter, TField *f, QString &text)
{
    if (converter)
        converter(f, text);
}

void append(QString &list, const QString &item)
{
    list += QLatin1Char(',');
    list += item;
}

QString fieldCondition(const TXMLDocClass *doc, TDataSet *query, const TField *f, const QString &text)
{
    const QString column = f->FieldName();
    switch (kindOf(f)) {
    case Kind::DateTime: {
        TDateTime date = 0;
        if (!StrToDateISO(text.trimmed(), date, true))
            // A key date that is no date must not match the rows without a date
            // (nor be stored as none and then never found again): it is refused.
            throw EConvertError(LangText(QStringLiteral("Der Wert \"%1\" für %2 ist kein Datum."),
                                         QStringLiteral("The value \"%1\" for %2 is not a date."))
                                    .arg(text.left(40), f->FieldName()));
        return withTime(f) ? SQLCondDateTime(column, date) : SQLCondDate(column, date);
    }
    case Kind::Integer:
    case Kind::Float:
        if (text.trimmed().isEmpty())
            return column + QStringLiteral(" IS NULL");
        return column + QLatin1Char('=') + numberLiteral(doc, query, f, text, kindOf(f));
    case Kind::Boolean:
        if (text.trimmed().isEmpty())
            return column + QStringLiteral(" IS NULL");
        return column + QLatin1Char('=') + (IsYesText(text.trimmed()) ? QStringLiteral("1") : QStringLiteral("0"));
    default: return SQLCondStr(text, column);
    }
}

} // namespace

QString XMLNameOfField(const TField *field, const TXMLDocClass *document)
{
    if (!field || field->Origin().isEmpty())
        return QString();
    if (XMLFieldNameKind(field) == 1 && document)
        return document->NamespacePrefix + QLatin1Char(':') + field->Origin();
    return field->Origin();
}

void BuildXMLKeyCondition(const TXMLDocClass *document, TDataSet *query, const QDomElement &element, QString &condition)
{
    condition.clear();
    if (!query || element.isNull())
        return;
    QString text;
    for (TField *f : *query->Fields()) {
        if (isExcluded(f) || !XMLFieldIsID(f))
            continue;
        if (readField(document, f, element, text)) {
            condition = fieldCondition(document, query, f, text);
            return;
        }
        break; // only the first ID field counts
    }
    for (TField *f : *query->Fields()) {
        if (isExcluded(f) || !isKey(f) || !readField(document, f, element, text))
            continue;
        if (!condition.isEmpty())
            condition += QStringLiteral(" AND ");
        condition += fieldCondition(document, query, f, text);
    }
}

bool BuildXMLUpdateList(const TXMLDocClass *document, TDataSet *query, const QDomElement &element,
                        const TXMLValueConverter &converter, QString &setList)
{
    setList.clear();
    if (!query || element.isNull())
        return false;
    QString text;
    for (TField *f : *query->Fields()) {
        if (isExcluded(f) || isKey(f) || !readField(document, f, element, text))
            continue;
        QString value;
        const bool empty = text.trimmed().isEmpty();
        switch (kindOf(f)) {
        case Kind::DateTime: {
            TDateTime date = 0;
            if (empty || !StrToDateISO(text.trimmed(), date, false)) {
                value = QStringLiteral("NULL"); // not handed to the converter
            } else {
                value = dateLiteral(query, f, date);
                convert(converter, f, value);
            }
            break;
        }
        case Kind::String:
            value = SQLStr(text, true, query);
            convert(converter, f, value);
            break;
        case Kind::Integer:
        case Kind::Float:
            value = empty ? QStringLiteral("NULL") : numberLiteral(document, query, f, text, kindOf(f));
            convert(converter, f, value);
            break;
        case Kind::Boolean:
            value = empty ? QStringLiteral("NULL")
                          : (IsYesText(text.trimmed()) ? QStringLiteral("1") : QStringLiteral("0"));
            convert(converter, f, value);
            break;
        case Kind::Other:
            value = empty ? QStringLiteral("NULL") : SQLStr(text, true, query);
            convert(converter, f, value);
            break;
        }
        if (!setList.isEmpty())
            setList += QLatin1Char(',');
        setList += f->FieldName() + QLatin1Char('=') + value;
    }
    return !setList.isEmpty();
}

bool BuildXMLInsertLists(const TXMLDocClass *document, TDataSet *query, const QDomElement &element,
                         const TXMLValueSource &source, const TXMLValueConverter &converter, QString &valueList,
                         QString &columnList)
{
    if (element.isNull())
        throw EAssertionFailed(QStringLiteral("no element (") + kUnit + QLatin1Char(')'));
    valueList.clear();
    columnList.clear();
    if (!query)
        return false;
    QString text;
    for (TField *f : *query->Fields()) {
        if (isExcluded(f) || !readField(document, f, element, text))
            continue;
        auto add = [&](QString value) {
            convert(converter, f, value);
            append(columnList, f->FieldName());
            append(valueList, value);
        };
        if (source) {
            QDomElement fieldElement;
            FindXMLPath(element, XMLNameOfField(f, document), fieldElement, QLatin1Char('\\'), false);
            QString sourced;
            if (source(f, fieldElement, sourced)) {
                if (!sourced.isEmpty())
                    add(sourced);
                continue;
            }
        }
        const bool empty = text.trimmed().isEmpty();
        switch (kindOf(f)) {
        case Kind::DateTime: {
            TDateTime date = 0;
            if (!empty && StrToDateISO(text.trimmed(), date, false))
                add(dateLiteral(query, f, date));
            else
                add(QStringLiteral("NULL"));
            break;
        }
        case Kind::Boolean: add(!empty && IsYesText(text.trimmed()) ? QStringLiteral("1") : QStringLiteral("0")); break;
        case Kind::Integer:
        case Kind::Float:
            if (!empty)
                add(numberLiteral(document, query, f, text, kindOf(f)));
            break;
        case Kind::String:
        case Kind::Other:
            if (!text.isEmpty())
                add(SQLStr(text, true, query));
            break;
        }
    }
    return !columnList.isEmpty();
}
