/*
 * Reads typed dates, times and numbers without raising, reporting failure through a bool, a 0 or
 * the caller's default. A cursor walks once over the text and takes numbers and separators in
 * turn. The Scan functions use it to split and range-check the parts, and the TextTo functions
 * build on them to give a date or time value.
 */
#include "common/Kvdates.h"

#include <QDate>

namespace {
struct Scanner
{
    const QString &text;
    int pos = 0;

    // Skips plain spaces only; a tab stops the scan and makes the text invalid.
    void skipBlanks()
    {
        while (pos < text.size() && text.at(pos) == QLatin1Char(' '))
            ++pos;
    }
    // Digits are read while the value so far is at most 999.
    bool number(int &value)
    {
        skipBlanks();
        int start = pos;
        value = 0;
        while (pos < text.size() && text.at(pos).isDigit() && value <= 999) {
            value = value * 10 + text.at(pos).digitValue();
            ++pos;
        }
        return pos > start;
    }
    // On a mismatch only blanks are consumed, so callers can also use it to try for an optional
    // part.
    bool separator(QChar sep)
    {
        skipBlanks();
        if (pos < text.size() && text.at(pos) == sep) {
            ++pos;
            return true;
        }
        return false;
    }
    bool atEnd()
    {
        skipBlanks();
        return pos >= text.size();
    }
};

enum DateOrder { MDY, DMY, YMD };

// The first D, M or Y in the format decides: "dd.MM.yyyy" gives DMY, "yyyy-MM-dd" gives YMD. A
// format with none of them counts as MDY.
DateOrder orderOf(const QString &shortDateFormat)
{
    for (QChar c : shortDateFormat) {
        switch (c.toUpper().unicode()) {
        case 'D': return DMY;
        case 'M': return MDY;
        case 'Y': return YMD;
        default: break;
        }
    }
    return MDY;
}
} // namespace

double TextToNumber(const QString &text, const TFormatSettings &fs)
{
    double value = 0;
    if (!TryStrToFloat(text.trimmed(), value, fs))
        return 0;
    return value;
}

// The outputs may be overwritten even when the result is false, so use them only after true.
bool ScanDateText(const QString &text, int &year, int &month, int &day, const TFormatSettings &fs)
{
    Scanner s{text};
    int n1 = 0, n2 = 0, n3 = 0;
    if (!s.number(n1) || !s.separator(fs.DateSeparator) || !s.number(n2))
        return false;
    const DateOrder order = orderOf(fs.ShortDateFormat);
    if (s.separator(fs.DateSeparator)) {
        if (!s.number(n3))
            return false;
        switch (order) {
        case MDY:
            month = n1;
            day = n2;
            year = n3;
            break;
        case DMY:
            day = n1;
            month = n2;
            year = n3;
            break;
        case YMD:
            year = n1;
            month = n2;
            day = n3;
            break;
        }
        if (year < 100)
            year += 1900;
    } else {
        // Without a third number, YMD reads the two parts as month and day, just like MDY.
        year = QDate::currentDate().year();
        if (order == DMY) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    }
    if (!s.atEnd())
        return false;
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

bool ScanTimeText(const QString &text, int &hour, int &minute, int &second, const TFormatSettings &fs)
{
    Scanner s{text};
    second = 0;
    if (!s.number(hour) || !s.separator(fs.TimeSeparator) || !s.number(minute))
        return false;
    if (s.separator(fs.TimeSeparator) && !s.number(second))
        return false;
    s.skipBlanks();
    const QString rest = text.mid(s.pos).trimmed();
    if (!rest.isEmpty()) {
        int add = -1;
        auto is = [&](const QString &marker) {
            return !marker.isEmpty() && rest.compare(marker, Qt::CaseInsensitive) == 0;
        };
        if (is(fs.TimeAMString) || is(QStringLiteral("AM")))
            add = 0;
        else if (is(fs.TimePMString) || is(QStringLiteral("PM")))
            add = 12;
        // With a marker the hour must be 1 to 12. Hour 12 becomes 0 before the offset is added, so
        // "12:30 AM" gives 0:30, "12:30 PM" gives 12:30 and "1:05 PM" gives 13:05.
        if (add < 0 || hour < 1 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += add;
    }
    return hour <= 23 && minute <= 59 && second <= 59;
}

TDateTime TextToDate(const QString &text, TDateTime defaultValue, const TFormatSettings &fs)
{
    // The number test comes first, so a text that reads as a nonzero number never reaches the date
    // check. "0" falls through, fails the scan and gives the default.
    const double number = TextToNumber(text, fs);
    if (number != 0)
        return number;
    int y = 0, m = 0, d = 0;
    if (!ScanDateText(text, y, m, d, fs))
        return defaultValue;
    TDateTime result = 0;
    // The platform's conversion decides two-digit years; a text it cannot
    // read (a day and month only) is taken as checked.
    if (TryStrToDate(text.trimmed(), result, fs))
        return result;
    if (TryEncodeDate(y, m, d, result))
        return result;
    return defaultValue;
}

TDateTime TextToTime(const QString &text, TDateTime defaultValue, const TFormatSettings &fs)
{
    int h = 0, n = 0, s = 0;
    if (!ScanTimeText(text, h, n, s, fs))
        return defaultValue;
    // Unlike in TextToDate, a bare number is not accepted here; a separator and minutes are
    // required.
    return EncodeTime(h, n, s, 0);
}
