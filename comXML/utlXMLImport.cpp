#include "comXML/utlXMLImport.h"

#include "comXML/utlOpenXML.h"
#include "comXML/utlXMLclasses.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"
#include "platform/vcl/SysUtils.h"


#include <vector>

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

bool isPlainName(const QString &name)
{
    if (name.startsWith(QLatin1Char('@')) || name.startsWith(QLatin1Char(':')))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('\\') || c == QLatin1Char('='))
            return false;
    return true;
}

// The first child element of each name, found in one pass over the children:
// a describing query has many more fields than an element has children, so
// looking each field up among the children again would cost most of an import.
// An element has a dozen children or so: their names are kept in a list, not
// in a table that would cost an allocation for each.
class ChildIndex
{
public:
    ChildIndex(const QDomElement &element, const TXMLDocClass *doc) : m_element(element)
    {
        if (doc && !doc->NamespacePrefix.isEmpty())
            m_prefix = doc->NamespacePrefix + QLatin1Char(':');
    }
    // The child of the plain name; `prefixed`: of the document's prefix, ":" and the name.
    QDomElement first(const QString &name, bool prefixed)
    {
        if (!m_built) {
            m_built = true;
            for (QDomElement e = m_element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                Child c{e.tagName(), e, false};
                c.prefixed = !m_prefix.isEmpty() && c.tag.startsWith(m_prefix);
                m_children.push_back(std::move(c));
            }
        }
        for (const Child &c : m_children) {
            if (!prefixed ? c.tag == name : c.prefixed && QStringView(c.tag).sliced(m_prefix.size()) == name)
                return c.element;
        }
        return QDomElement();
    }
    const QDomElement &element() const { return m_element; }

private:
    struct Child
    {
        QString tag;
        QDomElement element;
        bool prefixed;
    };
    QDomElement m_element;
    QString m_prefix;
    bool m_built = false;
    std::vector<Child> m_children;
};

// The field's text in the element; False when the element lacks it.
// `found` receives the element that holds the text, when asked for.
bool readField(const TXMLDocClass *doc, const TField *f, ChildIndex &children, QString &text,
               QDomElement *found = nullptr)
{
    // Most fields of a describing query are plain names that an element does
    // not have: they are answered from the index without building their name.
    const QString origin = f->Origin();
    if (origin.isEmpty())
        return false;
    text.clear();
    const bool prefixed = XMLFieldNameKind(f) == 1 && doc;
    if (isPlainName(origin) && !(prefixed && doc->NamespacePrefix.isEmpty())) {
        const QDomElement child = children.first(origin, prefixed);
        if (child.isNull())
            return false;
        text = GetElementText(child);
        if (found)
            *found = child;
        return true;
    }
    // Paths and attribute tests go through the path routine, from the child
    // that a path's plain first step names when it has one: most paths of a
    // describing query start with a child the element does not have.
    const QString name = XMLNameOfField(f, doc);
    QDomElement start = children.element();
    QString rest = name;
    const qsizetype step = name.indexOf(QLatin1Char('\\'));
    if (step > 0 && step + 1 < name.size()) {
        const QString first = name.left(step);
        if (first == first.trimmed() && isPlainName(first) && !first.contains(QLatin1Char(':'))
            && !first.contains(QLatin1Char('['))) {
            start = children.first(first, false);
            if (start.isNull())
                return false;
            rest = name.mid(step + 1);
        }
    }
    if (!ReadXMLPath(start, rest, text))
        return false;
    if (found)
        FindXMLPath(start, rest, *found, QLatin1Char('\\'), false);
    return true;
}

[[noreturn]] void refuse(const QString &german, const QString &english, const TField *f, const QString &text,
                         const QDomElement &where)
{
    throw EXMLValueError(LangText(german, english).arg(text.left(40), f->FieldName()), where);
}

[[noreturn]] void notANumber(const TField *f, const QString &text, const QDomElement &where)
{
    refuse(QStringLiteral("Der Wert \"%1\" für %2 ist keine Zahl."),
           QStringLiteral("The value \"%1\" for %2 is not a number."), f, text, where);
}

[[noreturn]] void notADate(const TField *f, const QString &text, const QDomElement &where)
{
    refuse(QStringLiteral("Der Wert \"%1\" für %2 ist kein Datum."),
           QStringLiteral("The value \"%1\" for %2 is not a date."), f, text, where);
}

[[noreturn]] void outOfRange(const TField *f, const QString &text, const QDomElement &where)
{
    refuse(QStringLiteral("Der Wert \"%1\" für %2 liegt außerhalb des Wertebereichs der Spalte."),
           QStringLiteral("The value \"%1\" for %2 is out of the column's range."), f, text, where);
}

// The range an integer column holds.
void integerRange(const TField *f, qint64 &low, qint64 &high)
{
    switch (f->DataType()) {
    case ftSmallint: low = -32768, high = 32767; break;
    case ftWord: low = 0, high = 65535; break;
    case ftLargeint: low = -999999999999999999LL, high = 999999999999999999LL; break;
    default: low = -2147483648LL, high = 2147483647LL; break;
    }
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// An optional sign and 1 to 18 digits: what a 64-bit integer column takes
// without overflow (the range is checked apart).
bool isIntegerText(QStringView t)
{
    qsizetype i = !t.isEmpty() && (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) ? 1 : 0;
    const qsizetype digits = t.size() - i;
    if (digits < 1 || digits > 18)
        return false;
    for (; i < t.size(); ++i)
        if (!isDigit(t[i]))
            return false;
    return true;
}

// A decimal number with a point: an optional sign, digits with at most one
// point among or after them (or a point and digits), and an optional
// exponent of one to three digits. Nothing else is read as a number: no
// spaces, no "inf" or "nan", no hexadecimal.
bool isDecimalText(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    qsizetype before = 0, after = 0;
    while (i < n && isDigit(t[i]))
        ++i, ++before;
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(t[i]))
            ++i, ++after;
    }
    if (before == 0 && after == 0)
        return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        qsizetype exponent = 0;
        while (i < n && isDigit(t[i]))
            ++i, ++exponent;
        if (exponent < 1 || exponent > 3)
            return false;
    }
    return i == n;
}

// The number of the text (qint64 or double); throws when the text is no
// number of the field's kind or out of its column's range.
QVariant numberValue(const TXMLDocClass *doc, const TField *f, const QString &raw, Kind kind, const QDomElement &where)
{
    const QString text = raw.trimmed();
    if (kind == Kind::Integer) {
        if (!isIntegerText(text))
            notANumber(f, raw, where);
        const qint64 value = text.toLongLong();
        qint64 low = 0, high = 0;
        integerRange(f, low, high);
        if (value < low || value > high)
            outOfRange(f, raw, where);
        return value;
    }
    QString t = text;
    const QString sep = doc && !doc->DecimalSeparator.isEmpty() ? doc->DecimalSeparator : QStringLiteral(".");
    if (sep != QLatin1String("."))
        t.replace(sep, QStringLiteral("."));
    // Without a thousands separator that is one, a comma can only be a
    // decimal comma: the same number in every field, whoever wrote the file.
    if (!(doc && doc->ThousandSeparator == QLatin1String(",")) && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = isDecimalText(t);
    const double value = ok ? t.toDouble(&ok) : 0.0;
    if (!ok)
        notANumber(f, raw, where);
    if (!qIsFinite(value))
        outOfRange(f, raw, where);
    return value;
}

// The number as SQL text; throws when the text is no number of the field's kind.
QString numberLiteral(const TXMLDocClass *doc, TDataSet *query, const TField *f, const QString &raw, Kind kind,
                      const QDomElement &where)
{
    const QVariant value = numberValue(doc, f, raw, kind, where);
    if (kind == Kind::Integer)
        return QString::number(value.toLongLong());
    return FloatToSQLStr(15, 15, query, value.toDouble());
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

QString fieldCondition(const TXMLDocClass *doc, TDataSet *query, const TField *f, const QString &text,
                       const QDomElement &where)
{
    const QString column = f->FieldName();
    switch (kindOf(f)) {
    case Kind::DateTime: {
        TDateTime date = 0;
        if (!StrToDateISO(text.trimmed(), date, true))
            // A key date that is no date must not match the rows without a date
            // (nor be stored as none and then never found again): it is refused.
            notADate(f, text, where);
        return withTime(f) ? SQLCondDateTime(column, date) : SQLCondDate(column, date);
    }
    case Kind::Integer:
    case Kind::Float:
        if (text.trimmed().isEmpty())
            return column + QStringLiteral(" IS NULL");
        return column + QLatin1Char('=') + numberLiteral(doc, query, f, text, kindOf(f), where);
    case Kind::Boolean:
        if (text.trimmed().isEmpty())
            return column + QStringLiteral(" IS NULL");
        return column + QLatin1Char('=') + (IsYesText(text.trimmed()) ? QStringLiteral("1") : QStringLiteral("0"));
    default: return SQLCondStr(text, column);
    }
}

} // namespace

QVariant XMLNumberValue(const TXMLDocClass *document, const TField *field, const QDomElement &element,
                        const QString &text)
{
    const Kind kind = kindOf(field);
    return numberValue(document, field, text, kind == Kind::Integer ? Kind::Integer : Kind::Float, element);
}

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
    ChildIndex children(element, document);
    for (TField *f : *query->Fields()) {
        if (isExcluded(f) || !XMLFieldIsID(f))
            continue;
        QDomElement where;
        if (readField(document, f, children, text, &where)) {
            condition = fieldCondition(document, query, f, text, where);
            return;
        }
        break; // only the first ID field counts
    }
    for (TField *f : *query->Fields()) {
        QDomElement where;
        if (isExcluded(f) || !isKey(f) || !readField(document, f, children, text, &where))
            continue;
        if (!condition.isEmpty())
            condition += QStringLiteral(" AND ");
        condition += fieldCondition(document, query, f, text, where);
    }
}

bool BuildXMLUpdateList(const TXMLDocClass *document, TDataSet *query, const QDomElement &element,
                        const TXMLValueConverter &converter, QString &setList)
{
    setList.clear();
    if (!query || element.isNull())
        return false;
    QString text;
    ChildIndex children(element, document);
    for (TField *f : *query->Fields()) {
        QDomElement where;
        if (isExcluded(f) || isKey(f) || !readField(document, f, children, text, &where))
            continue;
        QString value;
        const bool empty = text.trimmed().isEmpty();
        switch (kindOf(f)) {
        case Kind::DateTime: {
            TDateTime date = 0;
            if (empty) {
                value = QStringLiteral("NULL"); // not handed to the converter
            } else if (!StrToDateISO(text.trimmed(), date, false)) {
                notADate(f, text, where);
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
            value = empty ? QStringLiteral("NULL") : numberLiteral(document, query, f, text, kindOf(f), where);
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

namespace {

// What an insert writes for a field, before it becomes a literal or a bound value.
struct InsertValue
{
    enum { Null, Date, Number, YesNo, Text } kind = Null;
    TDateTime date = 0;
    QVariant number;
    bool yes = false;
    QString text;
};

// The fields of the element an insert writes, in the query's order: `sourced`
// may answer a field itself (True: done, whatever it wrote), else `add`
// receives the field's value. Numbers that are none throw.
void walkInsertFields(const TXMLDocClass *document, TDataSet *query, const QDomElement &element, bool withSource,
                      const std::function<bool(TField *, const QDomElement &)> &sourced,
                      const std::function<void(TField *, const InsertValue &)> &add)
{
    if (element.isNull())
        throw EAssertionFailed(QStringLiteral("no element (") + kUnit + QLatin1Char(')'));
    if (!query)
        return;
    QString text;
    ChildIndex children(element, document);
    QDomElement fieldElement;
    for (TField *f : *query->Fields()) {
        fieldElement = QDomElement();
        if (isExcluded(f) || !readField(document, f, children, text, &fieldElement))
            continue;
        if (withSource && sourced(f, fieldElement))
            continue;
        const bool empty = text.trimmed().isEmpty();
        InsertValue v;
        switch (kindOf(f)) {
        case Kind::DateTime:
            if (!empty) {
                if (!StrToDateISO(text.trimmed(), v.date, false))
                    notADate(f, text, fieldElement);
                v.kind = InsertValue::Date;
            }
            add(f, v);
            break;
        case Kind::Boolean:
            v.kind = InsertValue::YesNo;
            v.yes = !empty && IsYesText(text.trimmed());
            add(f, v);
            break;
        case Kind::Integer:
        case Kind::Float:
            if (!empty) {
                v.kind = InsertValue::Number;
                v.number = numberValue(document, f, text, kindOf(f), fieldElement);
                add(f, v);
            }
            break;
        case Kind::String:
        case Kind::Other:
            if (!text.isEmpty()) {
                v.kind = InsertValue::Text;
                v.text = text;
                add(f, v);
            }
            break;
        }
    }
}

// A date as the database keeps it: a day, or a day with its time to the
// second. The file's time is a wall-clock time of no zone, so it is kept as
// UTC: in local time every value would be looked up in the zone rules, and a
// time in the hour skipped when summer time begins would be moved by it.
QVariant boundDate(const TField *f, TDateTime value)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    const QDate date(year, month, day);
    if (!withTime(f))
        return date;
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    return QDateTime(date, QTime(hour, minute, second, msec), Qt::UTC);
}

} // namespace

bool BuildXMLInsertLists(const TXMLDocClass *document, TDataSet *query, const QDomElement &element,
                         const TXMLValueSource &source, const TXMLValueConverter &converter, QString &valueList,
                         QString &columnList)
{
    valueList.clear();
    columnList.clear();
    auto write = [&](TField *f, QString value) {
        convert(converter, f, value);
        append(columnList, f->FieldName());
        append(valueList, value);
    };
    walkInsertFields(
        document, query, element, bool(source),
        [&](TField *f, const QDomElement &fieldElement) {
            QString sourced;
            if (!source(f, fieldElement, sourced))
                return false;
            if (!sourced.isEmpty())
                write(f, sourced);
            return true;
        },
        [&](TField *f, const InsertValue &v) {
            switch (v.kind) {
            case InsertValue::Null: write(f, QStringLiteral("NULL")); break;
            case InsertValue::Date: write(f, dateLiteral(query, f, v.date)); break;
            case InsertValue::YesNo: write(f, v.yes ? QStringLiteral("1") : QStringLiteral("0")); break;
            case InsertValue::Number:
                write(f, v.number.metaType().id() == QMetaType::LongLong
                             ? QString::number(v.number.toLongLong())
                             : FloatToSQLStr(15, 15, query, v.number.toDouble()));
                break;
            case InsertValue::Text: write(f, SQLStr(v.text, true, query)); break;
            }
        });
    return !columnList.isEmpty();
}

bool BuildXMLInsertValues(const TXMLDocClass *document, TDataSet *query, const QDomElement &element,
                          const TXMLTypedValueSource &source, QStringList &columns, QVariantList &values)
{
    columns.clear();
    values.clear();
    auto write = [&](TField *f, const QVariant &value) {
        columns << f->FieldName();
        values << value;
    };
    walkInsertFields(
        document, query, element, bool(source),
        [&](TField *f, const QDomElement &fieldElement) {
            QVariant sourced;
            if (!source(f, fieldElement, sourced))
                return false;
            if (sourced.isValid())
                write(f, sourced);
            return true;
        },
        [&](TField *f, const InsertValue &v) {
            switch (v.kind) {
            case InsertValue::Null: write(f, QVariant()); break;
            case InsertValue::Date: write(f, boundDate(f, v.date)); break;
            case InsertValue::YesNo: write(f, v.yes ? 1 : 0); break;
            case InsertValue::Number: write(f, v.number); break;
            case InsertValue::Text: write(f, v.text); break;
            }
        });
    return !columns.isEmpty();
}
