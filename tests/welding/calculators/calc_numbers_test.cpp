// The number texts of the calculators: half away from zero in the decimal
// sense, the decimal comma, no group separator, no negative zero; the
// banker's rounding of the throat proposal; reading typed numbers.
#include "welding/calculators/calc_numbers.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(CalcNumbers, FixedTextsRoundHalfAwayFromZeroWithTheDecimalComma)
{
    struct Case
    {
        double value;
        int decimals;
        const char *text;
    };
    // Many of these decimals have no exact double: 2.675 is stored slightly below itself, so
    // rounding the binary value would give 2,67 instead of 2,68. 0.125 is an exact half and tells
    // half away from zero (0,13) from half even (0,12). 9.995 and 99.95 carry into a new leading
    // digit, and -0.004999 must lose its sign once it rounds to zero.
    const Case cases[] = {
        {2.675, 2, "2,68"},
        {-2.675, 2, "-2,68"},
        {1.005, 2, "1,01"},
        {0.125, 2, "0,13"},
        {0.5, 0, "1"},
        {1.5, 0, "2"},
        {2.5, 0, "3"},
        {-0.5, 0, "-1"},
        {132.75, 0, "133"},
        {0.377, 2, "0,38"},
        {9.995, 2, "10,00"},
        {99.95, 1, "100,0"},
        {1234567.891, 2, "1234567,89"},
        {3600000, 4, "3600000,0000"},
        {0, 2, "0,00"},
        {-0.001, 2, "0,00"},
        {-0.004999, 2, "0,00"},
        {-0.0, 2, "0,00"},
        {-0.4, 0, "0"},
        {0.00001234, 8, "0,00001234"},
        {61023.98242509306, 8, "61023,98242509"},
        {12.0, 1, "12,0"},
        {7, 0, "7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CalcFormatFixed(c.value, c.decimals).toStdString(), c.text) << c.value << " " << c.decimals;
    EXPECT_EQ(CalcFormatFixed(2.675, 2, TFormatSettings::Invariant()), QStringLiteral("2.68"));
}

TEST(CalcNumbers, AValueThatIsNotFiniteIsNeverShownAsANumber)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // All three formatters answer with an empty text, so a field shows nothing instead of "inf" or
    // "nan".
    for (const double v : {inf, -inf, nan}) {
        EXPECT_TRUE(CalcFormatFixed(v, 2).isEmpty()) << v;
        EXPECT_TRUE(CalcFormatFixedL(v, 4).isEmpty()) << v;
        EXPECT_TRUE(CalcFormatPlain(v).isEmpty()) << v;
    }
    // Zero still gives a text, which keeps the empty one for values that are not finite.
    EXPECT_EQ(CalcFormatPlain(0), QStringLiteral("0"));
}

TEST(CalcNumbers, PlainTextsAreShortAndNeverNegativeZero)
{
    EXPECT_EQ(CalcFormatPlain(32.9 * 0.8 * 10), QStringLiteral("263,2"));
    EXPECT_EQ(CalcFormatPlain(-0.0), QStringLiteral("0"));
    EXPECT_EQ(CalcFormatPlain(12), QStringLiteral("12"));
}

TEST(CalcNumbers, HalfEvenRoundingTakesTheMeantHalf)
{
    // 3.25 is a tie and goes to the even digit 2, 3.35 goes to the even digit 4, and 2.5 without
    // decimals goes to 2, where CalcFormatFixed gives 3. The product 0.7 * 20 must come out as 14
    // with no binary remainder.
    EXPECT_DOUBLE_EQ(CalcRoundHalfEven(3.25, 1), 3.2);
    EXPECT_DOUBLE_EQ(CalcRoundHalfEven(3.35, 1), 3.4);
    EXPECT_DOUBLE_EQ(CalcRoundHalfEven(3.5, 1), 3.5);
    EXPECT_DOUBLE_EQ(CalcRoundHalfEven(2.5, 0), 2);
    EXPECT_DOUBLE_EQ(CalcRoundHalfEven(0.7 * 20, 1), 14);
}

TEST(CalcNumbers, ReadsOnlyNumbersInTheLocaleNotation)
{
    double v = -1;
    EXPECT_TRUE(CalcReadNumber(QStringLiteral("0,18"), v));
    EXPECT_DOUBLE_EQ(v, 0.18);
    EXPECT_TRUE(CalcReadNumber(QStringLiteral(" 20 "), v));
    EXPECT_DOUBLE_EQ(v, 20);
    // A point is refused both as decimal sign and as group separator, so "1.000,5" does not pass
    // as 1000.5. Blanks around a number are accepted, as " 20 " shows, but trailing letters are
    // not.
    for (const char *bad : {"", "abc", "1,2,3", "1.5", "1.000,5", "0,1x", "inf", "-inf", "INF", "nan", "1e400"})
        EXPECT_FALSE(CalcReadNumber(QString::fromUtf8(bad), v)) << bad;
}

TEST(CalcNumbers, StoredIndexesAreClampedIntoTheirTables)
{
    // The second argument is the number of entries and the third the fallback, 0 if left out. An
    // index outside goes to the fallback and not to the nearest end: 21 of 6 gives 0, not 5.
    EXPECT_EQ(CalcClampIndex(3, 6), 3);
    EXPECT_EQ(CalcClampIndex(21, 6), 0);
    EXPECT_EQ(CalcClampIndex(999, 4, 2), 2);
    EXPECT_EQ(CalcClampIndex(-1, 7), 0);
}

} // namespace
