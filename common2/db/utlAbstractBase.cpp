/*
 * Turns values and dataset fields into SQL literals and WHERE conditions, and installs these
 * conversions as program-wide hooks. A hook call goes to one shared dialect object, which the
 * registered factory builds on first use. For a field, SQLFieldValueOf takes a snapshot, and the
 * dialect passes its own literal methods to the kvcsql helper, so the treatment of null and empty
 * values stays in one place while text and date literals follow the dialect. A factory must be
 * registered before the first use of the dialect, or that use raises EAssertionFailed. Initialise
 * and finalise calls are counted and must be paired.
 */
#include "common2/db/utlAbstractBase.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/utlFloatText.h"
#include "platform/data/ADODB.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace {

// Finalising leaves the factory registered; UnregisterDialectClass clears it.
TDialectClass g_dialectClass;
// Owned here. It outlives a change of factory and goes when the last finalise call resets it.
std::unique_ptr<TAbstractBase> g_dialect;
int g_initCount = 0;

// Adds the outer quotes and nothing else; quotes inside the text must already be doubled.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

// --- shared helpers ----------------------------------------------------------------------

namespace kvcsql {

// For these types a null and an empty text give the same condition, and SQLFieldValueOf reads them
// as strings.
bool IsTextType(TFieldType t)
{
    switch (t) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob: return true;
    default: return false;
    }
}

// For these types a null field is compared as "null or zero" in FieldConditionText.
bool IsIntegerClass(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

// The decimal types are here too, so their values pass through a double, and a condition carries
// at most 15 significant digits of them.
bool IsFloatType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}

bool IsBinaryType(TFieldType t)
{
    switch (t) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return true;
    default: return false;
    }
}

// Being noreturn, it lets the callers go on after the check as if the value were valid.
[[noreturn]] static void badValue(const TSQLFieldValue &field, const char *what)
{
    throw EDatabaseError(
        QStringLiteral("Field '%1' holds no valid %2 for an SQL condition").arg(field.FieldName, QLatin1String(what)));
}

// The value is parsed and printed anew, so field text never enters the statement as it stands: "
// 42 " gives 42, "4x" raises an error.
QString IntegerLiteral(const TSQLFieldValue &field)
{
    bool ok = false;
    qlonglong v = 0;
    const QVariant &value = field.Value;
    if (value.typeId() == QMetaType::QString) {
        v = value.toString().trimmed().toLongLong(&ok);
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // The limit lies just under 2^63 (about 9.22e18), so an accepted value fits a qlonglong.
        // 3.0 passes, 3.5 does not.
        ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18;
        v = qlonglong(d);
    } else if (value.typeId() == QMetaType::Bool) {
        // QVariant would convert a truth value to 0 or 1; here it is refused as a whole number.
        ok = false;
    } else {
        v = value.toLongLong(&ok);
    }
    if (!ok)
        badValue(field, "whole number");
    return QString::number(v);
}

// Text is parsed with a decimal point whatever the user's locale: "1.5" is accepted, "1,5" raises
// an error.
double FloatValue(const TSQLFieldValue &field)
{
    bool ok = false;
    const QVariant &value = field.Value;
    const double d =
        value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    // Infinity and NaN convert without an error but have no plain numeric literal, hence the
    // second test.
    if (!ok || !std::isfinite(d))
        badValue(field, "number");
    return d;
}

// Text must be true, false, 1 or 0, with blanks around it ignored; "2" as text raises an error,
// while the number 2 counts as True.
QString BooleanLiteral(const TSQLFieldValue &field)
{
    const QVariant &value = field.Value;
    bool b = false;
    if (value.typeId() == QMetaType::Bool) {
        b = value.toBool();
    } else if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
            b = true;
        else if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
            b = false;
        else
            badValue(field, "truth value");
    } else {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (!ok)
            badValue(field, "truth value");
        b = v != 0;
    }
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Gives a day number whose fraction is the time of day. Values of other types must convert to a
// number, so a date held as text such as "2020-01-31" raises an error.
TDateTime DateValue(const TSQLFieldValue &field)
{
    const QVariant &value = field.Value;
    switch (value.typeId()) {
    case QMetaType::QDate: return QDateToDateTime(value.toDate());
    case QMetaType::QDateTime: return QDateTimeToDateTime(value.toDateTime());
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        // Milliseconds over the length of a day: 06:00 is 21600000 / 86400000 = 0.25. An invalid
        // time counts as midnight.
        return t.isValid() ? double(t.msecsSinceStartOfDay()) / 86400000.0 : 0.0;
    }
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            badValue(field, "date");
        return d;
    }
    }
}

// Cuts each character up to the blank, control characters included, from both ends; a non-breaking
// space stays. For text of blanks alone the first loop reaches e, the second stops at once and the
// result is empty.
QString TrimText(const QString &text)
{
    int b = 0, e = int(text.size());
    while (b < e && text.at(b).unicode() <= ' ')
        ++b;
    while (e > b && text.at(e - 1).unicode() <= ' ')
        --e;
    return text.mid(b, e - b);
}

QString DoubleChar(const QString &text, QChar what)
{
    if (!text.contains(what))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        out += c;
        if (c == what)
            out += c;
    }
    return out;
}

QString FloatText(int precision, int digits, double value, QChar separator)
{
    // A literal carries the digits a double holds, whatever precision the
    // caller names: a smaller one would compare against a rounded value.
    QString text = FloatToTextF(value, TkvcFloatFormat::Fixed, qMax(precision, 15), digits, separator);
    // Zeros are cut only behind a separator, so 2.500 becomes 2.5 and 3.00 becomes 3, while 100
    // stays. With an exponent the last zeros belong to the power: 1.5E20 would turn into 1.5E2.
    if (text.contains(separator) && !text.contains(QLatin1Char('E'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(separator))
            text.chop(1);
    }
    return text;
}

// Works in place: "a*b?" becomes "a%b_". The result tells whether something was replaced; a % or _
// already in the text does not count.
bool Wildcards(QString &text)
{
    bool changed = false;
    for (QChar &c : text) {
        if (c == QLatin1Char('*')) {
            c = QLatin1Char('%');
            changed = true;
        } else if (c == QLatin1Char('?')) {
            c = QLatin1Char('_');
            changed = true;
        }
    }
    return changed;
}

// The order of the tests matters: the null and empty cases of texts and integers must be taken
// before the general IS NULL, which would miss rows holding '' or 0. An empty columnName means the
// field's own name.
QString FieldConditionText(const TSQLFieldValue &field, const QString &columnName,
                           const std::function<QString(const QString &)> &stringLiteral,
                           const std::function<QString(TDateTime)> &dateLiteral,
                           const std::function<QString(TDateTime)> &dateTimeLiteral)
{
    const QString column = columnName.isEmpty() ? field.FieldName : columnName;
    const TFieldType type = field.DataType;
    // Tested before the value is looked at, so even a null binary field raises the error.
    if (IsBinaryType(type))
        throw EDatabaseError(QStringLiteral("Field '%1' holds binary data and cannot be compared in an SQL condition")
                                 .arg(field.FieldName));

    const QString fieldText = field.IsNull ? QString() : field.Value.toString();
    // The parentheses keep the OR together when the caller joins the condition to others with AND.
    if (IsTextType(type) && fieldText.isEmpty())
        return QLatin1Char('(') + column + QLatin1String(" IS NULL OR ") + column + QLatin1Char('=')
               + stringLiteral(QString()) + QLatin1Char(')');
    // A null ID gives (ID IS NULL OR ID=0), but a stored 0 is the text "0", is not empty, and
    // gives ID=0 alone.
    if (IsIntegerClass(type) && (field.IsNull || fieldText.isEmpty()))
        return QLatin1Char('(') + column + QLatin1String(" IS NULL OR ") + column + QLatin1String("=0)");
    if (field.IsNull)
        return column + QLatin1String(" IS NULL");

    // Numbers and truth values go into the statement without quotes, so they must pass the
    // checking converters above; other types go through the dialect's literal functions.
    QString literal;
    if (IsIntegerClass(type))
        literal = IntegerLiteral(field);
    else if (IsFloatType(type))
        // Every digit the value carries, so that the comparison finds it.
        literal = FloatToTextF(FloatValue(field), TkvcFloatFormat::General, 15, 0);
    else if (type == ftBoolean)
        literal = BooleanLiteral(field);
    else if (type == ftDate)
        literal = dateLiteral(DateValue(field));
    else if (type == ftDateTime || type == ftTimeStamp || type == ftTime)
        literal = dateTimeLiteral(DateValue(field));
    else
        // Texts and anything else that is no validated number: a quoted literal.
        literal = stringLiteral(fieldText);
    return column + QLatin1Char('=') + literal;
}

} // namespace kvcsql

// --- the field description ----------------------------------------------------------------

TSQLFieldValue SQLFieldValueOf(const TField *field)
{
    // A null field pointer yields the default description.
    TSQLFieldValue v;
    if (!field)
        return v;
    v.FieldName = field->FieldName();
    v.DataType = field->DataType();
    v.IsNull = field->IsNull();
    // A null field leaves Value unset, so IsNull has to be tested before Value is used.
    if (!v.IsNull)
        v.Value = kvcsql::IsTextType(v.DataType) ? QVariant(field->AsString()) : field->AsVariant();
    return v;
}

// --- TAbstractBase ------------------------------------------------------------------------

TAbstractBase::TAbstractBase(QObject *connection) : m_connection(connection) {}

TAbstractBase::~TAbstractBase() = default;

void TAbstractBase::DateToSQL(bool quote, QString &text, TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    text = QString::asprintf("%4.4d-%2.2d-%2.2d", y, m, d);
    if (quote)
        text = quoted(text);
}

// The time is cut to whole seconds: the decoded milliseconds do not enter the text.
void TAbstractBase::DateTimeToSQL(bool quote, QString &text, TDateTime dateTime)
{
    // The qualified call fixes the year-month-day form here, even if a derived dialect has its own
    // DateToSQL. Without quotes, because they must enclose date and time together.
    TAbstractBase::DateToSQL(false, text, dateTime);
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(dateTime, h, n, s, ms);
    text += QString::asprintf(" %2.2d:%2.2d:%2.2d", h, n, s);
    if (quote)
        text = quoted(text);
}

// Doubling happens with or without quote, so the caller of the unquoted form adds just the outer
// quotes. O'Neil becomes 'O''Neil', and C:\a becomes 'C:\\a', which suits a server that reads the
// backslash as an escape.
void TAbstractBase::StrToSQL(const QString &value, bool quote, QString &text)
{
    text = kvcsql::DoubleChar(kvcsql::DoubleChar(value, QLatin1Char('\'')), QLatin1Char('\\'));
    if (quote)
        text = quoted(text);
}

void TAbstractBase::FloatToSQL(int precision, int digits, double value, QString &text)
{
    text = kvcsql::FloatText(precision, digits, value);
}

// The lambdas call this object's literal methods and are used only during the call, so capturing
// this is enough.
void TAbstractBase::FieldCondition(const TSQLFieldValue &field, const QString &columnName, QString &text)
{
    text = kvcsql::FieldConditionText(
        field, columnName,
        [this](const QString &v) {
            QString t;
            StrToSQL(v, true, t);
            return t;
        },
        [this](TDateTime d) {
            QString t;
            DateToSQL(true, t, d);
            return t;
        },
        [this](TDateTime d) {
            QString t;
            DateTimeToSQL(true, t, d);
            return t;
        });
}

// Without a column name the result is just the tail of a comparison, to be put behind a column.
// The "null or empty" form names the column twice, so an empty value without a name gives IS NULL
// alone.
void TAbstractBase::StrCondition(const QString &value, const QString &columnName, QString &text)
{
    QString literal;
    StrToSQL(value, true, literal);
    if (!value.isEmpty())
        text = columnName.isEmpty() ? QLatin1Char('=') + literal : columnName + QLatin1Char('=') + literal;
    else if (!columnName.isEmpty())
        text = QLatin1Char('(') + columnName + QLatin1String(" IS NULL OR ") + columnName + QLatin1Char('=') + literal
               + QLatin1Char(')');
    else
        text = QStringLiteral(" IS NULL");
}

// For an empty value without a column name this compares with the empty literal, where
// StrCondition tests for null.
void TAbstractBase::LikeCondition(const QString &value, const QString &columnName, QString &text)
{
    if (value.isEmpty()) {
        QString empty;
        StrToSQL(QString(), true, empty);
        text = columnName.isEmpty() ? QLatin1Char('=') + empty
                                    : QLatin1String(" (") + columnName + QLatin1String(" IS NULL OR ") + columnName
                                          + QLatin1Char('=') + empty + QLatin1Char(')');
        return;
    }
    QString v = value;
    const bool changed = kvcsql::Wildcards(v);
    // A % or _ in the given value selects LIKE as well. "Sm*" for NAME gives " NAME LIKE 'Sm%' ",
    // while "Smith" gives a plain equality.
    const bool like = changed || v.contains(QLatin1Char('%')) || v.contains(QLatin1Char('_'));
    QString literal;
    StrToSQL(v, true, literal);
    const QString comparison = (like ? QLatin1String(" LIKE ") : QLatin1String("=")) + literal + QLatin1Char(' ');
    text = columnName.isEmpty() ? comparison : QLatin1Char(' ') + columnName + comparison;
}

// Does nothing by default; DialectAfterConnect calls it once the connection is really open.
void TAbstractBase::AfterConnect() {}

// --- registry and hooks --------------------------------------------------------------------

void RegisterDialectClass(TDialectClass dialectClass)
{
    // A dialect already built stays in use; the new factory takes effect after the last finalise
    // call has dropped it.
    g_dialectClass = std::move(dialectClass);
}

void UnregisterDialectClass()
{
    g_dialectClass = nullptr;
}

// The caller gets a borrowed pointer, valid until the last finalise call. The database is looked
// up when the dialect is built, so the first call settles which connection, or null, it receives.
TAbstractBase *GetDefaultDialect()
{
    if (!g_dialect) {
        if (!g_dialectClass)
            throw EAssertionFailed(QStringLiteral("\r\nImplementation module utl*Base is not in project\r\n"
                                                  " (utlAbstractBase.cpp, line %1)")
                                       .arg(__LINE__));
        QObject *connection = FrameworkGlobals.DBFramework ? FrameworkGlobals.DBFramework->defaultDatabase() : nullptr;
        g_dialect = g_dialectClass(connection);
    }
    return g_dialect.get();
}

// The component makes no difference: all of them share the one dialect.
TAbstractBase *GetDialect(QObject *component)
{
    Q_UNUSED(component);
    return GetDefaultDialect();
}

// Switches to integrated login when the dialect needs none. Otherwise just an integrated setting
// is turned back into a prompt, and another login method already chosen is kept.
void DialectBeforeConnect(TkvcDBFramework *dbFramework)
{
    if (!dbFramework)
        return;
    if (!GetDefaultDialect()->NeedsLogin())
        dbFramework->SetDatabaseLoginMethod(floIntegrated);
    else if (dbFramework->DatabaseLoginMethod() == floIntegrated)
        dbFramework->SetDatabaseLoginMethod(floLoginPrompt);
}

void DialectAfterConnect(TkvcDBFramework *dbFramework)
{
    if (!dbFramework)
        return;
    QObject *connection = dbFramework->defaultDatabase();
    const auto *ado = qobject_cast<const TADOConnection *>(connection);
    // A connection that is no TADOConnection is asked through its "Connected" property; a missing
    // property or a null connection counts as not connected.
    const bool connected = ado ? ado->Connected() : (connection && connection->property("Connected").toBool());
    if (connected)
        GetDefaultDialect()->AfterConnect();
}

// Only the first of nested calls installs the hooks.
void utlAbstractBaseInitialise()
{
    if (g_initCount++ > 0)
        return;
    FrameworkGlobals.BeforeConnectProc = DialectBeforeConnect;
    FrameworkGlobals.AfterConnectProc = DialectAfterConnect;
    // The hooks fetch the dialect at call time, so they can be installed before a factory is
    // registered, and they pick up a dialect rebuilt later.
    TAbstractDBProcedures &p = AbstractDBProcedures;
    p.DateToSQLProc = [](bool quote, QObject *, QString &text, TDateTime date) {
        GetDefaultDialect()->DateToSQL(quote, text, date);
    };
    p.DateTimeToSQLProc = [](bool quote, QObject *, QString &text, TDateTime dateTime) {
        GetDefaultDialect()->DateTimeToSQL(quote, text, dateTime);
    };
    p.StrToSQLProc = [](const QString &value, bool quote, QString &text) {
        GetDefaultDialect()->StrToSQL(value, quote, text);
    };
    p.FloatToSQLProc = [](int precision, int digits, double value, QString &text) {
        GetDefaultDialect()->FloatToSQL(precision, digits, value, text);
    };
    p.FieldConditionProc = [](TField *field, const QString &columnName, QString &text) {
        GetDefaultDialect()->FieldCondition(SQLFieldValueOf(field), columnName, text);
    };
    p.StrConditionProc = [](const QString &value, const QString &columnName, QString &text) {
        GetDefaultDialect()->StrCondition(value, columnName, text);
    };
    p.LikeConditionProc = [](const QString &value, const QString &columnName, QString &text) {
        GetDefaultDialect()->LikeCondition(value, columnName, text);
    };
}

void utlAbstractBaseFinalise()
{
    // A surplus call stops before the decrement. At -1 the next initialise would bring the count
    // to 0, and its finalise would then return without clearing the hooks.
    if (g_initCount <= 0 || --g_initCount > 0)
        return;
    FrameworkGlobals.BeforeConnectProc = nullptr;
    FrameworkGlobals.AfterConnectProc = nullptr;
    TAbstractDBProcedures &p = AbstractDBProcedures;
    p.DateToSQLProc = nullptr;
    p.DateTimeToSQLProc = nullptr;
    p.StrToSQLProc = nullptr;
    p.FloatToSQLProc = nullptr;
    p.FieldConditionProc = nullptr;
    p.StrConditionProc = nullptr;
    p.LikeConditionProc = nullptr;
    // Dropped after the hooks are cleared. As the factory stays, a later GetDefaultDialect call
    // builds a new dialect.
    g_dialect.reset();
}
