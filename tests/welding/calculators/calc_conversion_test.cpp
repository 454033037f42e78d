// The unit converter's factors: the texts of the system's examples, every
// unit pair against the published exact definitions (within the rounding of
// the converter's own factors), and the pairs of the heat-transfer group.
#include "welding/calculators/calc_conversion.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

QString text(int group, int source, const char *input, int field)
{
    return CalcConvertTexts(group, source, QString::fromUtf8(input))[field - 1];
}

TEST(CalcConversion, ExamplesShowTheGroupsDecimalsWithTheDecimalComma)
{
    struct Case
    {
        int group, source;
        const char *input;
        int field;
        const char *expected;
    };
    const Case cases[] = {
        {0, 1, "100", 2, "212,0000"},
        {0, 1, "100", 3, "373,1500"},
        {0, 1, "abc", 2, "32,0000"},
        {0, 1, "abc", 3, "273,1500"},
        {1, 1, "1", 2, "14,50377"},
        {1, 1, "1", 3, "100,00000"},
        {1, 3, "1", 1, "0,01000"},
        {1, 3, "1", 2, "0,14504"},
        {3, 1, "1", 2, "61023,74409473"},
        {3, 1, "1", 3, "35,31466672"},
        {3, 1, "1", 4, "264,17205236"},
        {6, 5, "1", 1, "3600000,0000"},
        {6, 5, "1", 2, "3600,0000"},
        {9, 4, "1", 5, "0,706787"},
        {10, 1, "12,5", 3, "12,5000"},
        {0, 3, "0", 1, "-273,1500"},
        {2, 3, "1", 1, "25,400000"},
        // The factors of the exact definitions show in every digit.
        {10, 2, "1", 1, "6,8948"},
        {6, 4, "1", 1, "1055,0559"},
        {9, 4, "1", 1, "745,699872"},
        {3, 4, "1", 1, "0,00378541"},
        {3, 3, "1", 1, "0,02831685"},
        {1, 2, "1", 3, "6,89476"},
        {9, 6, "1", 1, "735,498750"},
        {5, 3, "1", 1, "4,448222"},
        {6, 3, "1", 1, "1,3558"},
        {8, 1, "1", 2, "0,2388"},
        {8, 3, "1", 4, "0,5778"},
        {8, 5, "1", 6, "0,1761"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(c.group, c.source, c.input, c.field).toStdString(), c.expected)
            << "group " << c.group << " from " << c.source << " field " << c.field;
}

TEST(CalcConversion, TheSourceFieldAndFieldsOutsideTheGroupAreNeverWritten)
{
    const auto t = CalcConvertTexts(0, 2, QStringLiteral("50"));
    EXPECT_TRUE(t[1].isEmpty());
    EXPECT_FALSE(t[0].isEmpty());
    EXPECT_TRUE(t[3].isEmpty());
    for (const QString &s : CalcConvertTexts(4, 5, QStringLiteral("1")))
        EXPECT_TRUE(s.isEmpty());
    for (const QString &s : CalcConvertTexts(4, 0, QStringLiteral("1")))
        EXPECT_TRUE(s.isEmpty());
}

TEST(CalcConversion, HeatTransferFieldsConvertOnlyTheirPartner)
{
    for (int source = 1; source <= 6; ++source) {
        const auto r = CalcConvert(8, source, 1);
        const int partner = source % 2 ? source + 1 : source - 1;
        for (int f = 1; f <= 6; ++f)
            EXPECT_EQ(bool(r[f - 1]), f == partner) << source << "->" << f;
    }
}

// Each unit in a base unit of its quantity after the exact definitions
// (inch 25.4 mm, foot 12 in, yard 36 in, pound 0.45359237 kg, standard
// gravity 9.80665 m/s2, psi one pound-force per square inch, bar 100 kPa,
// US gallon 231 in3, IT btu 1055.05585262 J, mechanical horsepower 550 ft lbf/s,
// metric horsepower 75 kgf m/s, ksi 1000 psi).
struct Definition
{
    int group;
    std::vector<long double> base;
};

constexpr long double in = 0.0254L, ft = 12 * in, lb = 0.45359237L, g0 = 9.80665L, lbf = lb * g0;
constexpr long double btu = 1055.05585262L;

TEST(CalcConversion, EveryPairAgreesWithTheExactDefinitions)
{
    // Every factor is the exact definition's: each pair agrees to 1e-15.
    const Definition definitions[] = {
        {1, {1e5L, lbf / (in * in), 1e3L}},
        {2, {1e-3L, 1, in, 36 * in, ft}},
        {3, {1, in * in * in, ft * ft * ft, 231 * in * in * in}},
        {4, {1, lb}},
        {5, {1, g0, lbf, lb * ft}},
        {6, {1, 1e3L, lbf * ft, btu, 3.6e6L}},
        {7, {1, lbf * in, lbf * ft}},
        {9, {1, 1e3L, lbf * ft, 550 * lbf * ft, btu, 75 * g0}},
        {10, {1, 1000 * lbf / (in * in) / 1e6L, 1}},
    };
    for (const Definition &d : definitions) {
        const int n = int(d.base.size());
        ASSERT_EQ(CalcFieldCount(d.group), n) << d.group;
        for (int s = 1; s <= n; ++s) {
            const auto r = CalcConvert(d.group, s, 1);
            for (int f = 1; f <= n; ++f) {
                if (f == s)
                    continue;
                ASSERT_TRUE(r[f - 1]) << d.group << ": " << s << "->" << f;
                const long double exact = d.base[s - 1] / d.base[f - 1];
                EXPECT_NEAR(double(*r[f - 1] / exact), 1.0, 1e-15)
                    << "group " << d.group << ": " << s << "->" << f << " gives " << double(*r[f - 1]) << ", exact "
                    << double(exact);
            }
        }
    }
}

// The heat-transfer pairs after the IT btu, the pound and the degree
// Fahrenheit (5/9 K): 1 btu/lb deg F = 4.1868 kJ/kg K exactly.
TEST(CalcConversion, HeatTransferPairsFollowTheExactDefinitions)
{
    const long double degF = 5.0L / 9.0L;
    const long double pairs[3] = {btu / lb / degF / 1000, btu / 3600 / ft / degF, btu / 3600 / (ft * ft) / degF};
    EXPECT_NEAR(double(pairs[0]), 4.1868, 1e-15);
    for (int p = 0; p < 3; ++p) {
        const int first = 2 * p + 1;
        EXPECT_NEAR(double(*CalcConvert(8, first, 1)[first] * pairs[p]), 1.0, 1e-15) << p;
        EXPECT_NEAR(double(*CalcConvert(8, first + 1, 1)[first - 1] / pairs[p]), 1.0, 1e-15) << p;
    }
}

TEST(CalcConversion, ExactlyDefinedUnitsConvertExactly)
{
    EXPECT_NEAR(double(*CalcConvert(2, 3, 1)[0]), 25.4, 1e-13);         // in -> mm
    EXPECT_NEAR(double(*CalcConvert(2, 5, 1)[1]), 0.3048, 1e-15);       // ft -> m
    EXPECT_NEAR(double(*CalcConvert(2, 4, 1)[1]), 0.9144, 1e-15);       // yd -> m
    EXPECT_NEAR(double(*CalcConvert(4, 2, 1)[0]), 0.45359237, 1e-16);   // lb -> kg
    EXPECT_NEAR(double(*CalcConvert(5, 2, 1)[0]), 9.80665, 1e-14);      // kgf -> N
    EXPECT_NEAR(double(*CalcConvert(1, 1, 1)[2]), 100, 1e-13);          // bar -> kPa
    EXPECT_NEAR(double(*CalcConvert(6, 5, 1)[1]), 3600, 1e-12);         // kWh -> kJ
    EXPECT_NEAR(double(*CalcConvert(3, 2, 1)[0]), 1.6387064e-5, 1e-19); // in3 -> m3
}

TEST(CalcConversion, TemperatureScalesFollowTheirDefinitions)
{
    for (long double c : {-40.0L, 0.0L, 37.0L, 100.0L, 1536.0L}) {
        const long double f = c * 9 / 5 + 32, k = c + 273.15L;
        auto fromC = CalcConvert(0, 1, c), fromF = CalcConvert(0, 2, f), fromK = CalcConvert(0, 3, k);
        EXPECT_NEAR(double(*fromC[1]), double(f), 1e-12);
        EXPECT_NEAR(double(*fromC[2]), double(k), 1e-12);
        EXPECT_NEAR(double(*fromF[0]), double(c), 1e-12);
        EXPECT_NEAR(double(*fromF[2]), double(k), 1e-12);
        EXPECT_NEAR(double(*fromK[0]), double(c), 1e-12);
        EXPECT_NEAR(double(*fromK[1]), double(f), 1e-12);
    }
}

TEST(CalcConversion, ButtonsMapToTheirGroups)
{
    EXPECT_EQ(GroupOfButton[0], 6);
    EXPECT_EQ(GroupOfButton[8], 0);
    EXPECT_EQ(GroupOfButton[10], 8);
    EXPECT_EQ(CalcGroup(8)->units.size(), 6);
    EXPECT_EQ(CalcGroup(0)->units[0], QString::fromUtf8("\u00baC"));
    EXPECT_EQ(CalcGroup(11), nullptr);
}

} // namespace
