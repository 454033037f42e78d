/*
 * Converts between date-time numbers, calendar fields, numbers and text by the rules of a
 * TFormatSettings. A date-time number first goes through split, which yields a day counted from
 * epoch and a millisecond of that day; decoding, formatting and the conversion to QDateTime build
 * on this pair, and combine is the way back. FormatDateTime passes its pattern to appendFormat,
 * which calls itself for patterns held in the settings. The Try functions answer false on bad
 * input and leave the output untouched, while EncodeDate and EncodeTime throw EConvertError.
 */
#include "platform/vcl/SysUtils.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr qint64 kMSecsPerDay = 86400000;

// Day 0 of the date-time number.
QDate epoch()
{
    return QDate(1899, 12, 30);
}

// The integer part holds the day, the fraction (as an absolute value, also for
// days before the epoch) the time of day, rounded to whole milliseconds; a
// time that rounds up to midnight belongs to the next day.
void split(TDateTime value, qint64 &day, qint64 &msecOfDay)
{
    // modf gives both parts the sign of the value: -1.25 becomes day -1 and, by the absolute
    // fraction, 21600000 ms, which is 06:00 on 29 December 1899.
    double whole = 0.0;
    const double frac = std::modf(value, &whole);
    day = static_cast<qint64>(whole);
    msecOfDay = std::llround(std::fabs(frac) * double(kMSecsPerDay));
    if (msecOfDay >= kMSecsPerDay) {
        msecOfDay -= kMSecsPerDay;
        day += (value < 0) ? -1 : 1;
    }
}

TDateTime combine(qint64 day, qint64 msecOfDay)
{
    const double t = double(msecOfDay) / double(kMSecsPerDay);
    // Before day 0 the time is subtracted, because split reads the fraction without its sign: day
    // -1 with 21600000 ms must give -1.25, not -0.75.
    return day < 0 ? double(day) - t : double(day) + t;
}

QString pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

bool startsWithCI(const QString &s, int pos, const char *what)
{
    const QString w = QString::fromLatin1(what);
    // mid() answers a shorter text near the end of the string, so the comparison simply fails
    // there and callers need no bounds check.
    return s.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

// True when the format asks for a 12-hour clock anywhere outside quotes.
bool uses12Hour(const QString &format)
{
    QChar quote;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A null quote means the scan is outside quotes; inside, only the same kind of quote
        // character ends the literal.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (startsWithCI(format, i, "am/pm") || startsWithCI(format, i, "a/p") || startsWithCI(format, i, "ampm"))
            return true;
    }
    return false;
}

// Walks the pattern once, copying literals and replacing letter groups. The depth counts patterns
// nested in patterns: from 2 on, the letters that insert a whole format write nothing, which stops
// a ShortDateFormat of "ddddd" from calling itself for ever.
void appendFormat(QString &out, const QString &format, TDateTime value, const TFormatSettings &fs, int depth)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    // Settled before the walk because the marker usually follows the hour: in "h:nn am/pm" the
    // hour is written first. A nested pattern decides this for itself.
    const bool twelve = uses12Hour(format);
    QChar lastToken;

    int i = 0;
    const int n = format.size();
    while (i < n) {
        const QChar starter = format.at(i);
        if (starter == QLatin1Char('\'') || starter == QLatin1Char('"')) {
            const int end = format.indexOf(starter, i + 1);
            // An unclosed quote turns the rest of the pattern into literal text.
            if (end < 0) {
                out += format.mid(i + 1);
                break;
            }
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (starter == QLatin1Char('/')) {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (starter == QLatin1Char(':')) {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        // Digits, punctuation and letters beyond ASCII are copied as they stand and leave
        // lastToken alone, which is what lets "hh:mm" find its minutes.
        if (!starter.isLetter() || starter.unicode() > 127) {
            out += starter;
            ++i;
            continue;
        }

        QChar token = starter.toUpper();
        // "m" right after an hour letter means minutes; separators in between
        // (as in "hh:mm") do not count.
        if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
            token = QLatin1Char('N');
        // Keeps the token after its change to 'N', so in "hh:mm mm" the first group is minutes and
        // the second is the month again.
        lastToken = token;

        // Consumes a run of the same letter, at most maxRun long, and moves i past it. It compares
        // with the starter, not the token, since an 'M' read as minutes is still spelled 'M'. A
        // longer run starts a new group: "yyyyyy" in 2024 gives "202424".
        auto count = [&](int maxRun) {
            int j = i + 1;
            while (j < n && format.at(j).toUpper() == starter.toUpper() && j - i < maxRun)
                ++j;
            const int c = j - i;
            i = j;
            return c;
        };

        switch (token.unicode()) {
        case 'Y': {
            const int c = count(4);
            // One or two letters give two digits, so 2005 prints as "05"; three letters already
            // give the full year.
            out += c <= 2 ? pad(year % 100, 2) : pad(year, 4);
            break;
        }
        case 'M': {
            // The month is 1-based and the name lists are 0-based; value() answers an empty string
            // if a list is too short.
            const int c = count(4);
            if (c == 1)
                out += QString::number(month);
            else if (c == 2)
                out += pad(month, 2);
            else if (c == 3)
                out += fs.ShortMonthNames.value(month - 1);
            else
                out += fs.LongMonthNames.value(month - 1);
            break;
        }
        case 'D': {
            const int c = count(6);
            // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, the index the
            // day name lists start with.
            const int dow = QDate(year, month, day).dayOfWeek() % 7; // Sunday first
            if (c == 1)
                out += QString::number(day);
            else if (c == 2)
                out += pad(day, 2);
            else if (c == 3)
                out += fs.ShortDayNames.value(dow);
            else if (c == 4)
                out += fs.LongDayNames.value(dow);
            else if (depth < 2)
                appendFormat(out, c == 5 ? fs.ShortDateFormat : fs.LongDateFormat, value, fs, depth + 1);
            break;
        }
        case 'H': {
            const int c = count(2);
            int h = hour;
            if (twelve) {
                // Hour 0 and hour 12 both become 12, and 15 becomes 3.
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += c == 1 ? QString::number(h) : pad(h, 2);
            break;
        }
        case 'N': {
            const int c = count(2);
            out += c == 1 ? QString::number(minute) : pad(minute, 2);
            break;
        }
        case 'S': {
            const int c = count(2);
            out += c == 1 ? QString::number(second) : pad(second, 2);
            break;
        }
        case 'Z': {
            const int c = count(3);
            // Milliseconds are a count, not a decimal fraction: 7 ms is "7" for "z" and "007" for
            // "zzz".
            out += c <= 2 ? QString::number(msec) : pad(msec, 3);
            break;
        }
        case 'T': {
            const int c = count(2);
            if (depth < 2)
                appendFormat(out, c == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs, depth + 1);
            break;
        }
        case 'C': {
            ++i;
            if (depth < 2) {
                appendFormat(out, fs.ShortDateFormat, value, fs, depth + 1);
                // Exactly at midnight the time is left out, so a pure date prints without a
                // trailing "00:00:00".
                if (hour != 0 || minute != 0 || second != 0 || msec != 0) {
                    out += QLatin1Char(' ');
                    appendFormat(out, fs.LongTimeFormat, value, fs, depth + 1);
                }
            }
            break;
        }
        case 'A': {
            // The two forms with a slash copy their letters from the pattern and so keep its case:
            // at 15:00 "AM/PM" gives "PM" and "a/p" gives "p". "ampm" takes the strings from the
            // settings instead.
            if (startsWithCI(format, i, "am/pm")) {
                out += hour >= 12 ? format.mid(i + 3, 2) : format.mid(i, 2);
                i += 5;
            } else if (startsWithCI(format, i, "a/p")) {
                out += hour >= 12 ? format.mid(i + 2, 1) : format.mid(i, 1);
                i += 3;
            } else if (startsWithCI(format, i, "ampm")) {
                out += hour >= 12 ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += starter;
                ++i;
            }
            break;
        }
        default:
            out += starter;
            ++i;
            break;
        }
    }
}

// Answers hexadecimal values whatever the base; the caller must compare with its base, as
// TryStrToInt does to refuse 'a' (10) in a decimal number.
int digitValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// Built once on first use and handed out by reference. January stands at index 0, as appendFormat
// looks names up with month - 1.
const QStringList &TFormatSettings::GermanShortMonthNames()
{
    static const QStringList names{"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    return names;
}

const QStringList &TFormatSettings::GermanLongMonthNames()
{
    static const QStringList names{"Januar",  "Februar",  QStringLiteral("M\u00e4rz"),
                                   "April",   "Mai",      "Juni",
                                   "Juli",    "August",   "September",
                                   "Oktober", "November", "Dezember"};
    return names;
}

const QStringList &TFormatSettings::GermanShortDayNames()
{
    // Sunday must stay first to agree with the weekday index in appendFormat.
    static const QStringList names{"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    return names;
}

const QStringList &TFormatSettings::GermanLongDayNames()
{
    static const QStringList names{"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    return names;
}

TFormatSettings TFormatSettings::Invariant()
{
    // Members not assigned below, such as TimeAMString and TimePMString, keep the defaults of a
    // new TFormatSettings.
    TFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char('.');
    fs.ThousandSeparator = QChar();
    fs.DateSeparator = QLatin1Char('/');
    fs.TimeSeparator = QLatin1Char(':');
    // This also sets the order TryStrToDate reads in: with these settings "3/5/2024" is 5 March.
    fs.ShortDateFormat = QStringLiteral("m/d/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    static const QStringList shortMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const QStringList longMonths{"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    static const QStringList shortDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const QStringList longDays{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    fs.ShortMonthNames = shortMonths;
    fs.LongMonthNames = longMonths;
    fs.ShortDayNames = shortDays;
    fs.LongDayNames = longDays;
    return fs;
}

// --- date-time numbers --------------------------------------------------------

bool TryEncodeDate(int year, int month, int day, TDateTime &out)
{
    // QDate accepts years outside 1 to 9999, so the range is tested here; isValid() below then
    // refuses days such as 30 February.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    // Whole days from epoch, negative before it: 1 January 1900 gives 2.
    out = double(epoch().daysTo(d));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    // The largest sum is 86399999 ms, which fits an int; 06:00 is 21600000 ms and gives 0.25.
    return double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(kMSecsPerDay);
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    qint64 d = 0, ms = 0;
    // DecodeDate and DecodeTime share the rounding in split, so the two halves of one value agree
    // even close to midnight.
    split(value, d, ms);
    const QDate date = epoch().addDays(d);
    year = date.year();
    month = date.month();
    day = date.day();
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    qint64 d = 0, ms = 0;
    split(value, d, ms);
    // split keeps the milliseconds below one day, so the hour needs no remainder and cannot reach
    // 24.
    hour = int(ms / 3600000);
    minute = int(ms / 60000 % 60);
    second = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

TDateTime QDateTimeToDateTime(const QDateTime &value)
{
    // An invalid value becomes 0, which cannot be told from midnight on 30 December 1899.
    if (!value.isValid())
        return 0;
    // The number carries no time zone, so a value in UTC or another zone is first brought to this
    // machine's local time.
    const QDateTime local = value.toLocalTime();
    return combine(epoch().daysTo(local.date()), local.time().msecsSinceStartOfDay());
}

TDateTime QDateToDateTime(const QDate &value)
{
    return value.isValid() ? double(epoch().daysTo(value)) : 0.0;
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    qint64 d = 0, ms = 0;
    split(value, d, ms);
    return QDateTime(epoch().addDays(d), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return QDateToDateTime(QDate::currentDate());
}

TDateTime DateOf(TDateTime value)
{
    qint64 d = 0, ms = 0;
    // Uses split and not a plain cut, so a time that rounds up to midnight counts here as it does
    // in DecodeDate.
    split(value, d, ms);
    return double(d);
}

bool IsLeapYear(int year)
{
    // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &fs)
{
    QString out;
    // An empty pattern acts as "c", the short date with the time unless it is midnight.
    appendFormat(out, format.isEmpty() ? QStringLiteral("c") : format, value, fs, 0);
    return out;
}

QString DateToStr(TDateTime value, const TFormatSettings &fs)
{
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings &fs)
{
    return FormatDateTime(QStringLiteral("c"), value, fs);
}

bool TryStrToDate(const QString &text, TDateTime &out, const TFormatSettings &fs)
{
    // The order of day, month and year follows the first letter of each in the format.
    QString order;
    // "d.m.yyyy" gives "DMY" and "m/d/yyyy" gives "MDY"; repeated letters are skipped.
    for (const QChar c : fs.ShortDateFormat) {
        const QChar u = c.toUpper();
        if ((u == QLatin1Char('D') || u == QLatin1Char('M') || u == QLatin1Char('Y')) && !order.contains(u))
            order += u;
    }
    // A format that lacks one of the three letters cannot give an order, so day, month, year is
    // assumed.
    if (order.size() != 3)
        order = QStringLiteral("DMY");

    QStringList parts = text.trimmed().split(fs.DateSeparator);
    // "5.3." is a day and a month of this year.
    if (parts.size() == 3 && parts.last().isEmpty())
        parts.removeLast();
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int values[3] = {0, 0, 0};
    int yearDigits = 0;
    // With two parts the year drops out and the other two keep their order: "MDY" becomes "MD".
    QString used = order;
    if (parts.size() == 2)
        used.remove(QLatin1Char('Y'));
    for (int k = 0; k < parts.size(); ++k) {
        const QString p = parts.at(k).trimmed();
        if (p.isEmpty() || p.size() > 4)
            return false;
        // Checked by hand because toInt() would also accept a sign.
        for (const QChar c : p)
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
        // The slot is the letter's place in order, not in used, since the values are fetched by
        // order below: for "YMD" without a year the month still goes to slot 1.
        const int which = order.indexOf(used.at(k));
        values[which] = p.toInt();
        if (used.at(k) == QLatin1Char('Y'))
            yearDigits = int(p.size());
    }
    int day = values[order.indexOf(QLatin1Char('D'))];
    int month = values[order.indexOf(QLatin1Char('M'))];
    int year = values[order.indexOf(QLatin1Char('Y'))];
    if (parts.size() == 2) {
        year = QDate::currentDate().year();
    } else if (yearDigits <= 2) {
        // Two-digit years fall into the 100 years around now (window of 50).
        const int century = QDate::currentDate().year() - 50;
        // In 2024 the window begins at 1974: "75" gives 1975, while "24" gives 1924, which lies
        // before it and becomes 2024. A three- or four-digit year is taken as written.
        year += century / 100 * 100;
        if (year < century)
            year += 100;
    }
    return TryEncodeDate(year, month, day, out);
}

// --- numbers ------------------------------------------------------------------

QString FloatToStr(double value, const TFormatSettings &fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal too, so it prints without a sign.
    if (value == 0.0)
        return QStringLiteral("0");

    // 15 significant digits, rounded once; the rest is laying them out.
    const QString sci = QString::number(std::fabs(value), 'e', 14); // d.ddddddddddddddde±XX
    // Takes the scientific form apart: 1234.5 arrives as 1.23450000000000e+03 and leaves digits
    // "12345" and exponent 3.
    const int ePos = int(sci.indexOf(QLatin1Char('e')));
    QString digits = sci.left(ePos);
    digits.remove(QLatin1Char('.'));
    const int exponent = sci.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out;
    if (value < 0)
        out += QLatin1Char('-');
    // The scientific form starts at 1E15 and below 0.00001; the exponent is written without a plus
    // sign or padding.
    if (exponent >= 15 || exponent < -5) {
        out += digits.at(0);
        if (digits.size() > 1) {
            out += fs.DecimalSeparator;
            out += digits.mid(1);
        }
        out += QLatin1Char('E');
        out += QString::number(exponent);
    } else if (exponent < 0) {
        out += QLatin1Char('0');
        out += fs.DecimalSeparator;
        // The zeros between separator and digits: 0.00123 has exponent -3 and needs two of them.
        out += QString(-exponent - 1, QLatin1Char('0'));
        out += digits;
    } else {
        const int intDigits = exponent + 1;
        // 1200 was stripped to "12" and needs four integer digits, so two zeros are put back;
        // 1234.5 goes the other way and is split after the fourth digit.
        if (digits.size() <= intDigits) {
            out += digits;
            out += QString(intDigits - digits.size(), QLatin1Char('0'));
        } else {
            out += digits.left(intDigits);
            out += fs.DecimalSeparator;
            out += digits.mid(intDigits);
        }
    }
    return out;
}

bool TryStrToFloat(const QString &text, double &out, const TFormatSettings &fs)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (fs.DecimalSeparator != QLatin1Char('.')) {
        // With a decimal comma a point is refused outright; otherwise "1.234", perhaps meant as a
        // grouped thousand, would pass as a fraction.
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(fs.DecimalSeparator, QLatin1Char('.'));
    }
    // Narrower than strtod, which also reads hexadecimal, "inf" and "nan". "5." and ".5" are both
    // accepted.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(t).hasMatch())
        return false;
    const QByteArray latin = t.toLatin1();
    char *end = nullptr;
    // strtod follows the C locale of the process, which the program never
    // changes; the text has been brought to the point form above.
    const double v = std::strtod(latin.constData(), &end);
    // A number too large for a double, such as 1e999, comes back as infinity and is refused.
    if (!end || *end != '\0' || std::isinf(v))
        return false;
    out = v;
    return true;
}

bool TryStrToInt(const QString &text, int &out)
{
    int i = 0;
    const int n = int(text.size());
    // Only leading blanks are skipped; a trailing one fails as a digit below.
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // The sign comes before the prefix: "$1F" and "0x1F" give 31, "-$10" gives -16.
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Nothing is left after the sign or prefix, or the text was empty.
    if (i >= n)
        return false;
    qint64 value = 0;
    for (; i < n; ++i) {
        const int d = digitValue(text.at(i));
        if (d < 0 || d >= base)
            return false;
        value = value * base + d;
        // Stopping here keeps the qint64 from overflowing on long input. The limit is one above
        // the largest int so that "-2147483648" gets through; the test after the sign is applied
        // refuses the positive 2147483648. "$FFFFFFFF" therefore fails and does not wrap to -1.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    out = int(value);
    return true;
}

int StrToIntDef(const QString &text, int def)
{
    int v = 0;
    // Text that is malformed or out of range gives def, so a caller cannot tell it from a text
    // that spells def.
    return TryStrToInt(text, v) ? v : def;
}

QString IntToStr(long long value)
{
    return QString::number(value);
}

// Throws EAbort, the class RaiseModuleStatus uses for kModuleAborted, so one handler can catch
// both.
void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}
