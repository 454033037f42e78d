#pragma once
// The small text builders with which the framework and the application write
// SQL by hand: string and number literals, comparison conditions that treat
// an empty value as empty or null, wildcards, the joining of conditions with
// AND, the reading of an ISO date text, and the range texts that reports and
// grids show for from/to pairs.
//
// The string literal, text condition, LIKE condition and field condition ask
// the SQL dialect's hooks (utlAbstractDBProcedures) first; the rules written
// here apply only when no dialect is installed. Date literals come from
// DateToStrDB/DateTimeToStrDB of the database framework. Nothing here reads or
// changes a global number or date setting.
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlFloatText.h"
#include "platform/vcl/SysUtils.h"

#include <QString>

class QObject;
class TField;

// The value as an SQL string literal, in apostrophes with the flag.
QString SQLStr(const QString &value, bool quote = true, QObject *context = nullptr);
// The number as SQL text, with the decimal separator of the context's DB
// framework ("." without one), trailing zeros cut.
QString FloatToSQLStr(int precision, int decimals, QObject *context, double value);
// The float-to-text conversion with trailing zeros (and then a trailing ".")
// removed when the text holds a "."; a text with another separator stays.
QString FloatToStrTrimmed(TkvcFloatFormat format, int precision, int decimals, double value,
                          const TFormatSettings &settings = TFormatSettings());
bool FloatIsZero(double value);
// "*" becomes "%", "?" becomes "_"; True when anything changed.
bool WildcardsToSQL(QString &text);

// " column LIKE 'x%' " or " column='x' "; an empty value matches NULL or ''.
QString SQLCondLike(const QString &value, const QString &column = QString());
// column='x'; an empty value: (column IS NULL OR column='').
QString SQLCondStr(const QString &value, const QString &column);
// (column='x'); an empty value: (column IS NULL OR column='').
QString SQLCondStrOrEmpty(const QString &column, const QString &value);
// column=5; 0: (column IS NULL OR column=0).
QString SQLCondInt(qint64 value, const QString &column);
// column=<date literal>; the date 0 also matches NULL.
QString SQLCondDate(const QString &column, TDateTime date);
QString SQLCondDateTime(const QString &column, TDateTime dateTime);
// column compared with the field's current value (the field's name when no
// column is given). Throws EDatabaseError for a blob field or a value that
// is no valid number of the field's type.
QString SQLCondField(TField *field, const QString &column = QString());
QString SQLCondField(const TSQLFieldValue &field, const QString &column = QString());

// A number typed into a search mask: "," or "." as decimal sign, blanks
// around; False for an empty, non-numeric or infinite text.
bool ReadMaskNumber(const QString &text, double &value);

// Reads "yyyy-mm-dd"; with the null flag "", "NULL" and "1899-12-30" give the
// date 0. False for anything else, a date that does not exist included.
bool SQLTextToDate(const QString &text, TDateTime &date, bool nullAllowed);

// The condition without a final "and" (and the white space around it).
QString RemoveTrailingAnd(const QString &condition);
// The condition ready for another term: " AND " appended, or only a blank
// when it already ends in "and"; an empty condition stays empty.
QString AppendAnd(const QString &condition);
QString CombineConditions(const QString &first, const QString &second);

// Range texts: "<= max", ">= min", "min - max" or empty when both are 0.
// decimals >= 0: fixed with precision decimals + 5; < 0: general with
// -decimals significant digits.
QString FloatRangeToText(const QString &unit, const QString &prefix, int decimals, double minimum, double maximum,
                         const TFormatSettings &settings = TFormatSettings());
// precision >= 0: fixed with that precision and the decimals; < 0: general
// with -precision significant digits.
QString FloatRangeToStr(int precision, int decimals, double minimum, double maximum,
                        const TFormatSettings &settings = TFormatSettings());
QString IntRangeToStr(qint64 from, qint64 to);
// Empty for 0, else the number directly followed by the suffix.
QString IntToStrWithSuffix(qint64 value, const QString &suffix);
