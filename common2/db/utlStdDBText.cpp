/*
 * Turns values, column names and ranges into text by string concatenation, and reads two kinds of
 * typed text back into numbers and dates. The condition builders send string values through
 * SQLStr, so the quoting rule of the dialect or vendor is applied in one place. Where a hook in
 * AbstractDBProcedures is set, it replaces the local rule completely, and its result is returned
 * as it is. Finished conditions are then joined by CombineConditions, which relies on AppendAnd
 * for the left part and RemoveTrailingAnd for the right. Nothing is kept between calls.
 */
#include "common2/db/utlStdDBText.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"

#include <cmath>

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

bool isWhite(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
}

// True when the text ends in white space + "and" (any case).
bool endsWithAnd(const QString &text)
{
    // The white character before the word is required, so "a=1 and" matches but "brand" does not.
    // A bare "and" has only three characters and fails the length test.
    const int n = int(text.size());
    return n >= 4 && text.right(3).compare(QLatin1String("and"), Qt::CaseInsensitive) == 0 && isWhite(text.at(n - 4));
}

QString trimRight(const QString &text)
{
    int e = int(text.size());
    // Cuts every character up to and including the blank, control characters too, which is a wider
    // set than isWhite. Leading white space stays.
    while (e > 0 && text.at(e - 1).unicode() <= ' ')
        --e;
    return text.left(e);
}

QString rangeNumber(double value, bool fixed, int precision, int decimals, const TFormatSettings &fs)
{
    return FloatToTextF(value, fixed ? TkvcFloatFormat::Fixed : TkvcFloatFormat::General, precision, decimals,
                        fs.DecimalSeparator);
}

} // namespace

QString SQLStr(const QString &value, bool quote, QObject *context)
{
    // The hook receives no context, so with a dialect installed the vendor is never looked up.
    if (AbstractDBProcedures.StrToSQLProc) {
        QString text;
        AbstractDBProcedures.StrToSQLProc(value, quote, text);
        return text;
    }
    QString text;
    switch (GetDatabaseVendor(context)) {
    case dvOracle:
    case dvOracle8: text = kvcsql::DoubleChar(value, QLatin1Char('\'')); break;
    case dvMSSQL: text = kvcsql::DoubleChar(kvcsql::DoubleChar(value, QLatin1Char('\'')), QLatin1Char('`')); break;
    case dvMySQL:
        // The one vendor here whose string literals take a backslash escape.
        text = kvcsql::DoubleChar(kvcsql::DoubleChar(value, QLatin1Char('\'')), QLatin1Char('\\'));
        break;
    default: text = kvcsql::DoubleChar(value, QLatin1Char('\'')); break;
    }
    // Special characters are doubled with or without the flag. An unquoted result is therefore
    // meant to go between apostrophes that the caller writes.
    return quote ? quoted(text) : text;
}

QString FloatToSQLStr(int precision, int decimals, QObject *context, double value)
{
    TkvcDBFramework *fw = nullptr;
    // Starting from invariant settings keeps the user's locale out of the SQL when no framework is
    // found.
    TFormatSettings fs = TFormatSettings::Invariant();
    if (GetKvcDBFramework(fw, context) && fw)
        fs.DecimalSeparator = fw->defaultDecimalSeparator;
    // A literal carries the digits a double holds, whatever precision is named.
    return FloatToStrTrimmed(TkvcFloatFormat::Fixed, qMax(precision, 15), decimals, value, fs);
}

QString FloatToStrTrimmed(TkvcFloatFormat format, int precision, int decimals, double value,
                          const TFormatSettings &settings)
{
    QString text = FloatToTextF(value, format, precision, decimals, settings.DecimalSeparator);
    // Without the test for a ".", 100 would shrink to 1. A text with an exponent is left alone
    // because its last zeros may belong to the exponent. Otherwise 2.500 becomes 2.5, and 3.000
    // first becomes "3." and then 3.
    if (text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('E'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

bool FloatIsZero(double value)
{
    // An exact comparison without tolerance: 1e-300 is not zero, while negative zero is.
    return value == 0.0;
}

bool WildcardsToSQL(QString &text)
{
    return kvcsql::Wildcards(text);
}

QString SQLCondLike(const QString &value, const QString &column)
{
    QString text;
    if (AbstractDBProcedures.LikeConditionProc) {
        AbstractDBProcedures.LikeConditionProc(value, column, text);
        return text;
    }
    // Without a column there is nothing to test for NULL, so only the comparison with the empty
    // literal is returned.
    if (value.isEmpty()) {
        const QString empty = SQLStr(QString(), true, nullptr);
        return column.isEmpty() ? QLatin1Char('=') + empty
                                : QLatin1String(" (") + column + QLatin1String(" IS NULL OR ") + column
                                      + QLatin1Char('=') + empty + QLatin1Char(')');
    }
    QString converted = value;
    const bool changed = WildcardsToSQL(converted);
    // A "%" or "_" already typed counts as a wildcard too, so "a_b" gives LIKE just as "ab*" does,
    // the latter as 'ab%'. Only a value with none of these gets the plain equality.
    const bool like = changed || value.contains(QLatin1Char('%')) || value.contains(QLatin1Char('_'));
    const QString comparison = like ? QLatin1String(" LIKE ") + SQLStr(converted, true, nullptr)
                                    : QLatin1Char('=') + SQLStr(value, true, nullptr);
    return column.isEmpty() ? comparison + QLatin1Char(' ') : QLatin1Char(' ') + column + comparison + QLatin1Char(' ');
}

QString SQLCondStr(const QString &value, const QString &column)
{
    QString text;
    if (AbstractDBProcedures.StrConditionProc) {
        AbstractDBProcedures.StrConditionProc(value, column, text);
        return text;
    }
    if (!value.isEmpty())
        return column + QLatin1Char('=') + SQLStr(value, true, nullptr);
    // The parentheses keep the OR together when the caller joins this with other terms by AND,
    // which binds tighter.
    return QLatin1Char('(') + column + QLatin1String(" IS NULL OR ") + column + QLatin1Char('=')
           + SQLStr(QString(), true, nullptr) + QLatin1Char(')');
}

QString SQLCondStrOrEmpty(const QString &column, const QString &value)
{
    // Differs from SQLCondStr in that the equality is in parentheses too and the text condition
    // hook is not asked. A non-empty value still goes through SQLStr.
    if (!value.isEmpty())
        return QLatin1Char('(') + column + QLatin1Char('=') + SQLStr(value, true, nullptr) + QLatin1Char(')');
    return QLatin1Char('(') + column + QLatin1String(" IS NULL OR ") + column + QLatin1String("='')");
}

QString SQLCondInt(qint64 value, const QString &column)
{
    // 0 stands for "no value", so a search for 0 also finds rows where the column is NULL.
    if (value != 0)
        return column + QLatin1Char('=') + QString::number(value);
    return QLatin1Char('(') + column + QLatin1String(" IS NULL OR ") + column + QLatin1String("=0)");
}

QString SQLCondDate(const QString &column, TDateTime date)
{
    // Built before the test because both branches need it: the date 0 is compared as a literal as
    // well as with NULL.
    const QString literal = DateToStrDB(true, nullptr, date);
    if (date != 0)
        return column + QLatin1Char('=') + literal;
    return QLatin1Char('(') + column + QLatin1String(" IS NULL OR ") + column + QLatin1Char('=') + literal
           + QLatin1Char(')');
}

QString SQLCondDateTime(const QString &column, TDateTime dateTime)
{
    const QString literal = DateTimeToStrDB(true, nullptr, dateTime);
    // The time part counts here: 0.25, six o'clock on day 0, is not 0 and gets the plain equality
    // without the NULL test.
    if (dateTime != 0)
        return column + QLatin1Char('=') + literal;
    return QLatin1Char('(') + column + QLatin1String(" IS NULL OR ") + column + QLatin1Char('=') + literal
           + QLatin1Char(')');
}

namespace {

QString fieldConditionWithoutDialect(const TSQLFieldValue &field, const QString &column, QObject *context)
{
    // The three lambdas bind the context to the literal builders, so the shared condition code can
    // write literals without knowing about contexts.
    return kvcsql::FieldConditionText(
        field, column, [context](const QString &v) { return SQLStr(v, true, context); },
        [context](TDateTime d) { return DateToStrDB(true, context, d); },
        [context](TDateTime d) { return DateTimeToStrDB(true, context, d); });
}

} // namespace

QString SQLCondField(TField *field, const QString &column)
{
    QString text;
    if (AbstractDBProcedures.FieldConditionProc) {
        AbstractDBProcedures.FieldConditionProc(field, column, text);
        return text;
    }
    // The field's data set becomes the context from which SQLStr finds the vendor. The check
    // avoids calling DataSet() on a null field.
    return fieldConditionWithoutDialect(SQLFieldValueOf(field), column, field ? field->DataSet() : nullptr);
}

QString SQLCondField(const TSQLFieldValue &field, const QString &column)
{
    // The field-condition hook is the dialect's: ask the dialect itself with
    // the description.
    if (AbstractDBProcedures.FieldConditionProc) {
        QString text;
        GetDefaultDialect()->FieldCondition(field, column, text);
        return text;
    }
    return fieldConditionWithoutDialect(field, column, nullptr);
}

bool ReadMaskNumber(const QString &text, double &value)
{
    QString t = text.trimmed();
    // Every comma becomes a point, so "1,5" reads as 1.5, but "1.234,5" turns into "1.234.5" and
    // is refused. Thousands separators are thus not accepted.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // The output is overwritten even when the result is False, so callers must test the result
    // before using it.
    value = t.toDouble(&ok);
    return ok && !t.isEmpty() && std::isfinite(value);
}

bool SQLTextToDate(const QString &text, TDateTime &date, bool nullAllowed)
{
    // "NULL" is compared with case, so "null" falls through to the length test below and fails.
    if (nullAllowed && (text.isEmpty() || text == QLatin1String("NULL") || text == QLatin1String("1899-12-30"))) {
        date = 0;
        return true;
    }
    // The length is checked first because the positions read here and in the lambda are fixed.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return false;
    // Accepts digits only, so signs and blanks inside a part are refused. With at most four digits
    // the sum cannot overflow.
    auto number = [&text](int from, int count, int &out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            const ushort c = text.at(i).unicode();
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d))
        return false;
    // Decoding into a local leaves the caller's date unchanged on failure, as for "2024-02-30",
    // which has the right shape but is no date.
    TDateTime value = 0;
    if (!TryEncodeDate(y, m, d, value))
        return false;
    date = value;
    return true;
}

QString RemoveTrailingAnd(const QString &condition)
{
    // Texts of up to five characters come back untouched, whatever they end in. For "a=1 AND " the
    // end moves from 8 to 7, the word is cut at 4, and the blank before it goes too, leaving
    // "a=1". Without a final "and" the original is returned with its trailing white space.
    if (condition.size() <= 5)
        return condition;
    int e = int(condition.size());
    while (e > 0 && isWhite(condition.at(e - 1)))
        --e;
    if (!endsWithAnd(condition.left(e)))
        return condition;
    int k = e - 3;
    while (k > 0 && isWhite(condition.at(k - 1)))
        --k;
    return condition.left(k);
}

QString AppendAnd(const QString &condition)
{
    const QString text = trimRight(condition);
    // A condition of white space only counts as empty, so no lone " AND " can arise from it.
    if (text.isEmpty())
        return text;
    // One that already ends in "and" keeps it, with the blank the next term needs.
    if (text.size() > 5 && endsWithAnd(text))
        return text + QLatin1Char(' ');
    return text + QLatin1String(" AND ");
}

QString CombineConditions(const QString &first, const QString &second)
{
    // "a=1" and "b=2 AND" give "a=1 AND b=2". If the second is empty, the first is returned as it
    // is, with any final "and" it has.
    if (!first.isEmpty() && !second.isEmpty())
        return AppendAnd(first) + RemoveTrailingAnd(second);
    return first + RemoveTrailingAnd(second);
}

QString FloatRangeToText(const QString &unit, const QString &prefix, int decimals, double minimum, double maximum,
                         const TFormatSettings &settings)
{
    const bool fixed = decimals >= 0;
    // With decimals 2 this gives fixed format, precision 7 and 2 digits; with -4 it gives general
    // format with 4 significant digits.
    const int precision = fixed ? decimals + 5 : -decimals;
    const int digits = fixed ? decimals : 0;
    // A 0 marks an open end, so a true bound of 0 cannot be shown: 0 to 5 reads "<= 5" and -5 to 0
    // reads ">= -5".
    if (minimum == 0 && maximum == 0)
        return QString();
    if (minimum == 0)
        return prefix + QLatin1String("<= ") + rangeNumber(maximum, fixed, precision, digits, settings)
               + QLatin1String("  ") + unit;
    if (maximum == 0)
        return prefix + QLatin1String(">= ") + rangeNumber(minimum, fixed, precision, digits, settings)
               + QLatin1String("  ") + unit;
    return prefix + rangeNumber(minimum, fixed, precision, digits, settings) + QLatin1String(" - ")
           + rangeNumber(maximum, fixed, precision, digits, settings) + QLatin1Char(' ') + unit;
}

QString FloatRangeToStr(int precision, int decimals, double minimum, double maximum, const TFormatSettings &settings)
{
    // Here the sign of the precision chooses the format, and the decimals are passed on unchanged
    // in both cases.
    const bool fixed = precision >= 0;
    const int p = fixed ? precision : -precision;
    if (minimum == 0 && maximum == 0)
        return QString();
    if (minimum == 0)
        return QLatin1String("<= ") + rangeNumber(maximum, fixed, p, decimals, settings);
    if (maximum == 0)
        return QLatin1String(">= ") + rangeNumber(minimum, fixed, p, decimals, settings);
    return rangeNumber(minimum, fixed, p, decimals, settings) + QLatin1String(" - ")
           + rangeNumber(maximum, fixed, p, decimals, settings);
}

QString IntRangeToStr(qint64 from, qint64 to)
{
    if (from == 0 && to == 0)
        return QString();
    // One-sided ranges show the bare number without a sign, so 0 to 7 and 7 to 0 both give "7".
    if (from == 0)
        return QString::number(to);
    if (to == 0)
        return QString::number(from);
    return QString::number(from) + QLatin1String(" - ") + QString::number(to);
}

QString IntToStrWithSuffix(qint64 value, const QString &suffix)
{
    return value == 0 ? QString() : QString::number(value) + suffix;
}
