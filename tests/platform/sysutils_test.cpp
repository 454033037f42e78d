/*
 * Pins down how dates, times and numbers are converted to and from text and day numbers. The tests
 * are mainly tables of inputs with expected results, run in a loop through the throwing, the Try
 * and the defaulting variants. A date is a double: whole days from 30 December 1899, with the time
 * of day as the fraction. Text depends on a TFormatSettings object, default-constructed for German
 * forms or taken from Invariant() for English ones, and not on the global locale. The last test
 * covers the exception classes that report failures.
 */
#include "platform/vcl/SysUtils.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct DateCase
{
    int y, m, d;
    // Whole days since 30 December 1899, negative before it.
    double serial;
};

// 1 March 1900 is 61: 1 January is 2, then come 31 days of January and 28 of February, as 1900 had
// no leap day. The first day of year 1 and the last of 9999 are the ends of the accepted range;
// the next test has years 0 and 10000 refused.
const DateCase kDates[] = {
    {1899, 12, 30, 0},    {1899, 12, 31, 1},     {1900, 1, 1, 2},    {1900, 3, 1, 61},        {1899, 12, 29, -1},
    {2000, 2, 29, 36585}, {2024, 12, 31, 45657}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
};

} // namespace

TEST(SysUtilsDates, EncodeAndDecodeRoundTrip)
{
    for (const DateCase &c : kDates) {
        // Adds the date to each failure message, since the checks inside the loop share the same
        // lines.
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
        int y = 0, m = 0, d = 0;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(SysUtilsDates, InvalidDatesAndTimesAreRefused)
{
    const int bad[][3] = {{1900, 2, 29}, {2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                          {2024, 4, 31}, {0, 1, 1},     {10000, 1, 1}};
    for (const auto &b : bad) {
        // A marker value: a refused date must leave the output as it was.
        TDateTime out = 12345;
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], out)) << b[0] << "-" << b[1] << "-" << b[2];
        EXPECT_DOUBLE_EQ(out, 12345);
        EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError);
    }
    // Each value is the first one past its range: hour 24, minute 60, millisecond 1000.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(SysUtilsDates, TimeOfDayAndDaysBeforeTheEpoch)
{
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    int h = 0, n = 0, s = 0, z = 0;
    // Before the epoch the fraction still counts forward from midnight.
    DecodeTime(-1.25, h, n, s, z);
    EXPECT_EQ(h, 6);
    int y = 0, m = 0, d = 0;
    // The whole part -1 is 29 December 1899 and the fraction 0.25 is six in the morning. Rounding
    // down to -2 with 0.75 left over would wrongly give 18:00 on the 28th.
    DecodeDate(-1.25, y, m, d);
    EXPECT_EQ(d, 29);
    // The last millisecond of the day lies just under 1 and has no exact double, so decoding must
    // neither lose a millisecond nor roll over to 24:00.
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, z);
    // Packs the four parts into one number, hhmmsszzz, so one check covers them all.
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 235959999);
    EXPECT_DOUBLE_EQ(DateOf(45657.75), 45657);

    const QDateTime qdt(QDate(2024, 5, 17), QTime(13, 14, 15, 16));
    const TDateTime v = QDateTimeToDateTime(qdt);
    EXPECT_EQ(DateTimeToQDateTime(v), qdt);
    EXPECT_DOUBLE_EQ(QDateToDateTime(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(DateTimeToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(SysUtilsDates, LeapYears)
{
    // A century year is a leap year only if 400 divides it: 1600 and 2000 are, 1900 and 2100 are
    // not.
    const std::pair<int, bool> cases[] = {{1900, false}, {2000, true},  {2023, false},
                                          {2024, true},  {2100, false}, {1600, true}};
    for (const auto &[year, leap] : cases)
        EXPECT_EQ(IsLeapYear(year), leap) << year;
}

TEST(SysUtilsFormat, FormatLetters)
{
    // Single-digit day, month, minute and second and a two-digit millisecond make padded and
    // unpadded letters give different texts.
    const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    const TFormatSettings de;
    const TFormatSettings en = TFormatSettings::Invariant();
    struct Case
    {
        const char *format;
        const TFormatSettings *fs;
        const char *expected;
    };
    // A slash stands for the date separator of the settings, so the same pattern gives dots in
    // German and slashes in English. Quoted text is copied as it is, even where it holds format
    // letters.
    const Case cases[] = {
        {"d.m.yy", &de, "5.3.24"},
        {"dd.mm.yyyy", &de, "05.03.2024"},
        {"dd/mm/yyyy", &de, "05.03.2024"},
        {"dd/mm/yyyy", &en, "05/03/2024"},
        {"ddd, dddd", &de, "Di, Dienstag"},
        {"ddd, dddd", &en, "Tue, Tuesday"},
        {"mmm mmmm", &de, "Mrz M\u00e4rz"},
        {"mmm mmmm", &en, "Mar March"},
        {"h:n:s", &de, "14:7:9"},
        {"hh:nn:ss.zzz", &de, "14:07:09.045"},
        {"hh:nn:ss.z", &de, "14:07:09.45"},
        {"hh:mm", &de, "14:07"}, // m after an hour means minutes
        {"h mm", &de, "14 07"},
        {"dd mm", &de, "05 03"},
        {"hh dd mm", &de, "14 05 03"}, // a day letter in between breaks the link
        {"yyyy.mm.dd hh:nn:ss", &de, "2024.03.05 14:07:09"},
        {"h:nn am/pm", &de, "2:07 pm"},
        {"h:nn AM/PM", &de, "2:07 PM"},
        {"h:nn a/p", &de, "2:07 p"},
        {"h:nn ampm", &en, "2:07 PM"},
        {"'d' dd \"mm\"", &de, "d 05 mm"},
        {"ddddd", &de, "05.03.2024"},
        {"ddddd", &en, "3/5/2024"},
        {"c", &de, "05.03.2024 14:07:09"},
        {"tt", &de, "14:07:09"},
        {"t", &de, "14:07"},
        {"yyyymmdd_x", &de, "20240305_x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), v, *c.fs), QString::fromUtf8(c.expected)) << c.format;

    // On the twelve-hour clock hour 0 and hour 12 both read 12; only the suffix tells them apart.
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(0, 30, 0, 0)), "12 am");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(12, 30, 0, 0)), "12 pm");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "05.03.2024"); // no time at midnight
    EXPECT_EQ(DateToStr(v, en), "3/5/2024");
}

TEST(SysUtilsFormat, ReadDates)
{
    const TFormatSettings de;
    const TFormatSettings en = TFormatSettings::Invariant();
    // A date typed without a year takes the current one, so the expected value has to be worked
    // out at run time.
    const int year = QDate::currentDate().year();
    struct Case
    {
        const char *text;
        const TFormatSettings *fs;
        bool ok;
        int y, m, d;
    };
    // Blanks around the date are accepted, but a foreign separator, a day the month lacks and a
    // time after the date are refused.
    const Case cases[] = {
        {"05.03.2024", &de, true, 2024, 3, 5},
        {" 5.3.2024 ", &de, true, 2024, 3, 5},
        {"3/5/2024", &en, true, 2024, 3, 5},
        {"5.3.", &de, true, year, 3, 5},
        {"5.3", &de, true, year, 3, 5},
        {"31.02.2024", &de, false, 0, 0, 0},
        {"05/03/2024", &de, false, 0, 0, 0},
        {"a.b.c", &de, false, 0, 0, 0},
        {"", &de, false, 0, 0, 0},
        {"1.1.2024 12:00", &de, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TDateTime out = 0;
        EXPECT_EQ(TryStrToDate(QString::fromUtf8(c.text), out, *c.fs), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(out, EncodeDate(c.y, c.m, c.d)) << c.text;
        }
    }
    // Two-digit years fall into the century window around this year.
    TDateTime out = 0;
    // Next year is written with two digits: in 2030 the text is "1.1.31" and must give 2031. The
    // padding keeps a leading zero, as in 05.
    ASSERT_TRUE(TryStrToDate(QStringLiteral("1.1.") + QString::number((year + 1) % 100).rightJustified(2, '0'), out));
    int y = 0, m = 0, d = 0;
    DecodeDate(out, y, m, d);
    EXPECT_EQ(y, year + 1);
}

TEST(SysUtilsNumbers, FloatToStrShortestForm)
{
    const TFormatSettings de;
    const TFormatSettings en = TFormatSettings::Invariant();
    struct Case
    {
        double value;
        const char *de;
        const char *en;
    };
    // Values are rounded to 15 significant digits, so 0.1 + 0.2 prints as 0.3 although the double
    // is slightly larger. The exponent form starts at 1E15 upwards and is in use at 1E-6, while
    // 0.00001 is still written out. Negative zero loses its sign.
    const Case cases[] = {
        {0.0, "0", "0"},
        {-0.0, "0", "0"},
        {1.0, "1", "1"},
        {-2.5, "-2,5", "-2.5"},
        {0.1, "0,1", "0.1"},
        {1.0 / 3.0, "0,333333333333333", "0.333333333333333"},
        {2.0 / 3.0, "0,666666666666667", "0.666666666666667"},
        {123456.789, "123456,789", "123456.789"},
        {1e14, "100000000000000", "100000000000000"},
        {1e15, "1E15", "1E15"},
        {1.5e20, "1,5E20", "1.5E20"},
        {0.00001, "0,00001", "0.00001"},
        {0.000001, "1E-6", "1E-6"},
        {1.23e-7, "1,23E-7", "1.23E-7"},
        {0.1 + 0.2, "0,3", "0.3"},
        {9.9999999999999999, "10", "10"},
        {1234567890123456789.0, "1,23456789012346E18", "1.23456789012346E18"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FloatToStr(c.value, de), QString::fromUtf8(c.de)) << c.value;
        EXPECT_EQ(FloatToStr(c.value, en), QString::fromUtf8(c.en)) << c.value;
    }
    EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
    EXPECT_EQ(FloatToStr(-INFINITY), "-INF");
}

TEST(SysUtilsNumbers, ReadingNumbers)
{
    const TFormatSettings de;
    const TFormatSettings en = TFormatSettings::Invariant();
    struct FloatCase
    {
        const char *text;
        const TFormatSettings *fs;
        bool ok;
        double value;
    };
    // The separator must be that of the settings, and a thousands separator is refused even in
    // "1.000,5". 1e999 is too large for a double and fails instead of becoming infinity.
    const FloatCase floats[] = {
        {"1,5", &de, true, 1.5}, {" -1,5 ", &de, true, -1.5}, {"1.5", &de, false, 0},   {"1.5", &en, true, 1.5},
        {"1,5", &en, false, 0},  {"1E3", &de, true, 1000},    {",5", &de, true, 0.5},   {"1.000,5", &de, false, 0},
        {"", &de, false, 0},     {"abc", &de, false, 0},      {"1e999", &en, false, 0},
    };
    for (const FloatCase &c : floats) {
        double out = -7;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), out, *c.fs), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(out, c.value) << c.text;
        }
    }

    struct IntCase
    {
        const char *text;
        bool ok;
        int value;
    };
    // Leading blanks are accepted but trailing ones are not, and both $ and 0x introduce
    // hexadecimal: $1F is 1 * 16 + 15 = 31. The lowest int is written as a subtraction because
    // 2147483648 itself does not fit an int.
    const IntCase ints[] = {
        {"42", true, 42},
        {"-42", true, -42},
        {" 7", true, 7},
        {"7 ", false, 0},
        {"$1F", true, 31},
        {"0x10", true, 16},
        {"", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
    };
    for (const IntCase &c : ints) {
        int out = -1;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
        // The same table drives the defaulting variant: each refused text must yield -99.
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), -99), c.ok ? c.value : -99) << c.text;
    }
    EXPECT_EQ(IntToStr(-1234567890123LL), "-1234567890123");
}

TEST(SysUtilsNumbers, NeverTouchesTheGlobalLocale)
{
    const QLocale before;
    FloatToStr(1.5);
    double d = 0;
    TryStrToFloat("1,5", d);
    EXPECT_EQ(QLocale().name(), before.name());
}

TEST(SysUtilsExceptions, ClassNamesAndAbort)
{
    try {
        Abort();
        // Reached only if Abort() comes back without throwing.
        FAIL() << "Abort returned";
    } catch (const Exception &e) {
        EXPECT_EQ(e.ClassName(), "EAbort");
        EXPECT_EQ(e.Message(), "Operation aborted");
    }
    EConvertError conv(QStringLiteral("bad"));
    // The clone is held and deleted through the base class, yet must keep its own class name.
    std::unique_ptr<Exception> copy(conv.Clone());
    EXPECT_EQ(copy->ClassName(), "EConvertError");
    // Raising through a base pointer must throw the derived type, or handlers for EConvertError
    // would miss a copied exception.
    EXPECT_THROW(copy->Raise(), EConvertError);
}
