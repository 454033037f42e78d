// CET and CEV with their limits, bands and texts in both languages.
#include "welding/calculators/w_vorwaermtemp_calc.h"

#include <gtest/gtest.h>

namespace {

// The values are positional and the two structs order their members differently: the nickel
// content 0.50 is the fifth value for CET but the sixth for CEV, and the last value is silicon in
// one and the thickness in the other. A member added in the middle would shift the rest without a
// compile error.
const TCetInput kCetDefaults{0.18, 1.60, 0.09, 0.17, 0.50, 0.06, 0, 0};
const TCevInput kCevDefaults{0.18, 1.50, 0.09, 0.17, 0, 0.50, 0.06, 20};

// The sum is 0.18 + 0.177 + 0.0075 + 0.0125 = 0.377, shown as 0,38. The temperature comes from the
// sum itself, 750 * 0.377 - 150 = 132.75, so 133, where the rounded 0.38 would give 135. The band
// is that of 0.377 too, just under the limit 0.38 at which "ab 12mm" begins.
TEST(PreheatCalc, CetOfTheDefaultsUsesTheUnroundedValueForItsBand)
{
    const TPreheatTexts t = CetTexts(kCetDefaults, false);
    EXPECT_EQ(t.equivalent, QStringLiteral("0,38"));
    EXPECT_EQ(t.preheat, QStringLiteral("133"));
    EXPECT_EQ(t.third, QStringLiteral("ab 20mm"));
    EXPECT_EQ(CetTexts(kCetDefaults, true).third, QStringLiteral("from 20mm"));
}

// An S355J2 of the mill certificate C 0.17, Mn 1.45, Cr 0.05, Mo 0.02,
// Ni 0.10, Cu 0.20, by hand after CET = C + (Mn + Mo)/10 + (Cr + Cu)/20 + Ni/40:
// 0.17 + 0.147 + 0.0125 + 0.0025 = 0.332.
TEST(PreheatCalc, CetOfAStructuralSteelAgreesWithTheHandValue)
{
    const TCetInput s355{0.17, 1.45, 0.05, 0.02, 0.10, 0.20, 0.0, 0.3};
    // The tolerance leaves room for binary rounding only. The silicon content 0.3 has no share in
    // the sum.
    EXPECT_NEAR(CetValue(s355), 0.332, 1e-12);
    const TPreheatTexts t = CetTexts(s355, false);
    EXPECT_EQ(t.equivalent, QStringLiteral("0,33"));
    EXPECT_EQ(t.preheat, QStringLiteral("99")); // 750 * 0.332 - 150 = 99
    EXPECT_EQ(t.third, QStringLiteral("ab 30mm"));
}

// A value that shows as a band limit gets the advice of that limit, though
// its sum lies a hair below in binary (0,18 + 1,60 / 10 is 0.33999999999999997),
// and the value one hundredth below gets the band under it.
TEST(PreheatCalc, CetOnEveryBandLimitGetsTheLimitsAdvice)
{
    struct Case
    {
        double C, Mn;
        const char *shown, *band, *bandEn;
    };
    // The lower limits are 0.40, 0.38, 0.34, 0.31, 0.26 and 0.22, each belonging to its own band,
    // with "ab 60mm" below the last. 0,34 is reached by four pairs of C and Mn because each pair
    // can leave a different binary error. The tolerance for that error has to stay tiny: the 0.377
    // of the defaults also shows as 0,38 and must remain in the lower band.
    const Case cases[] = {
        {0.24, 1.60, "0,40", "ab 8mm", "from 8mm"},   {0.23, 1.60, "0,39", "ab 12mm", "from 12mm"},
        {0.22, 1.60, "0,38", "ab 12mm", "from 12mm"}, {0.21, 1.60, "0,37", "ab 20mm", "from 20mm"},
        {0.18, 1.60, "0,34", "ab 20mm", "from 20mm"}, {0.22, 1.20, "0,34", "ab 20mm", "from 20mm"},
        {0.24, 1.00, "0,34", "ab 20mm", "from 20mm"}, {0.20, 1.40, "0,34", "ab 20mm", "from 20mm"},
        {0.17, 1.60, "0,33", "ab 30mm", "from 30mm"}, {0.15, 1.60, "0,31", "ab 30mm", "from 30mm"},
        {0.14, 1.60, "0,30", "ab 40mm", "from 40mm"}, {0.10, 1.60, "0,26", "ab 40mm", "from 40mm"},
        {0.09, 1.60, "0,25", "ab 50mm", "from 50mm"}, {0.08, 1.40, "0,22", "ab 50mm", "from 50mm"},
        {0.06, 1.60, "0,22", "ab 50mm", "from 50mm"}, {0.05, 1.60, "0,21", "ab 60mm", "from 60mm"},
    };
    for (const Case &c : cases) {
        // The contents not set here have to start at zero, as 0.24 + 1.60 / 10 gives the expected
        // 0,40 only if nothing else is added.
        TCetInput in;
        in.C = c.C;
        in.Mn = c.Mn;
        const TPreheatTexts t = CetTexts(in, false);
        EXPECT_EQ(t.equivalent.toStdString(), c.shown) << c.C << " " << c.Mn;
        EXPECT_EQ(t.third.toStdString(), c.band) << c.C << " " << c.Mn;
        EXPECT_EQ(CetTexts(in, true).third.toStdString(), c.bandEn) << c.C << " " << c.Mn;
    }
}

TEST(PreheatCalc, CevOnEveryBandLimitGetsTheLimitsAdvice)
{
    struct Case
    {
        double C, Mn, Cr, t;
        const char *shown, *preheat, *verdict;
    };
    // The sums are C + Mn/6 + Cr/5, for example 0.05 + 0.25 + 0.15 = 0.45 and 0.15 + 0.20 + 0.25 =
    // 0.60. The two rows at 0,44 differ only in thickness: below 0.45 it decides whether
    // preheating is advised, while the verdict stays the same.
    const Case cases[] = {
        {0.25, 1.20, 0, 10, "0,45", "150 °C ... 250 °C", "Bedingte Schweißeignung"},
        {0.05, 1.50, 0.75, 10, "0,45", "150 °C ... 250 °C", "Bedingte Schweißeignung"},
        {0.24, 1.20, 0, 10, "0,44", "keine Vorwärmung nötig", "Gute Schweißeignung"},
        {0.24, 1.20, 0, 20, "0,44", "100 °C ... 150 °C", "Gute Schweißeignung"},
        {0.15, 1.20, 1.25, 10, "0,60", "250 °C ... 370 °C", "Nicht gewährleistete Schweißeignung"},
        {0.30, 1.50, 0.25, 10, "0,60", "250 °C ... 370 °C", "Nicht gewährleistete Schweißeignung"},
        {0.14, 1.20, 1.25, 10, "0,59", "150 °C ... 250 °C", "Bedingte Schweißeignung"},
    };
    for (const Case &c : cases) {
        TCevInput in;
        in.C = c.C;
        in.Mn = c.Mn;
        in.Cr = c.Cr;
        in.t = c.t;
        const TPreheatTexts t = CevTexts(in, false);
        EXPECT_EQ(t.equivalent.toStdString(), c.shown) << c.C << " " << c.Mn << " " << c.Cr;
        EXPECT_EQ(t.preheat.toStdString(), c.preheat) << c.C << " " << c.Mn << " " << c.Cr;
        EXPECT_EQ(t.third.toStdString(), c.verdict) << c.C << " " << c.Mn << " " << c.Cr;
    }
}

TEST(PreheatCalc, CetBandsAndLimits)
{
    struct Case
    {
        double C;
        const char *band;
    };
    // These sums lie inside their bands, away from the limits: 0.31 gives 0.41 and 0.05 gives
    // 0.15.
    for (const Case &c : {Case{0.31, "ab 8mm"}, Case{0.29, "ab 12mm"}, Case{0.25, "ab 20mm"}, Case{0.22, "ab 30mm"},
                          Case{0.18, "ab 40mm"}, Case{0.14, "ab 50mm"}, Case{0.05, "ab 60mm"}}) {
        // Mn 1.0 adds 0.10.
        TCetInput in;
        in.C = c.C;
        in.Mn = 1.0;
        EXPECT_EQ(CetTexts(in, false).third.toStdString(), c.band) << c.C;
    }
    TCetInput in = kCetDefaults;
    // Silicon does not enter the sum but is checked against a maximum all the same, and exceeding
    // it replaces the value by a message and the temperature by a dash.
    in.Si = 0.9;
    EXPECT_EQ(CetTexts(in, false).equivalent, QStringLiteral("Höchstwerte überschritten"));
    EXPECT_EQ(CetTexts(in, true).equivalent, QStringLiteral("Max. values exceeded"));
    EXPECT_EQ(CetTexts(in, false).preheat, QStringLiteral("-"));
    in = kCetDefaults;
    // 0.32 is still accepted and 0.33 is not, which pins the carbon maximum between the two.
    in.C = 0.32;
    EXPECT_NE(CetTexts(in, false).equivalent, QStringLiteral("Höchstwerte überschritten"));
    in.C = 0.33;
    EXPECT_EQ(CetTexts(in, false).equivalent, QStringLiteral("Höchstwerte überschritten"));
    // With no contents at all the value is still shown, but there is no advice. The dash belongs
    // to this case and to exceeded maxima; a negative temperature, as below, is printed as it is.
    const TPreheatTexts zero = CetTexts(TCetInput{}, false);
    EXPECT_EQ(zero.equivalent, QStringLiteral("0,00"));
    EXPECT_EQ(zero.preheat, QStringLiteral("-"));
    EXPECT_EQ(zero.third, QStringLiteral("-"));
    in = TCetInput{};
    in.C = 0.1; // Tp = -75
    EXPECT_EQ(CetTexts(in, false).preheat, QStringLiteral("-75"));
}

TEST(PreheatCalc, CevOfTheDefaultsAndItsBands)
{
    const TPreheatTexts t = CevTexts(kCevDefaults, false);
    EXPECT_EQ(t.equivalent, QStringLiteral("0,52"));
    EXPECT_EQ(t.preheat, QStringLiteral("150 °C ... 250 °C"));
    EXPECT_EQ(t.third, QStringLiteral("Bedingte Schweißeignung"));
    // 0.10 + 0.60 / 6 = 0.20, far below 0.45, so the thickness decides: 19.99 needs no preheating
    // and 20 already does.
    TCevInput low{0.10, 0.60, 0, 0, 0, 0, 0, 19.99};
    EXPECT_EQ(CevTexts(low, false).preheat, QStringLiteral("keine Vorwärmung nötig"));
    EXPECT_EQ(CevTexts(low, true).preheat, QStringLiteral("No pre-heating necessary"));
    EXPECT_EQ(CevTexts(low, true).third, QStringLiteral("Highly suitable"));
    low.t = 20;
    EXPECT_EQ(CevTexts(low, false).preheat, QStringLiteral("100 °C ... 150 °C"));
    // 0.30 + 0.25 + 0.10 = 0.65, above the limit 0.60 of the highest band.
    TCevInput high{0.30, 1.50, 0.5, 0, 0, 0, 0, 20};
    EXPECT_EQ(CevTexts(high, false).preheat, QStringLiteral("250 °C ... 370 °C"));
    EXPECT_EQ(CevTexts(high, true).third, QStringLiteral("Suitability for welding not ensured"));
    TCevInput over = kCevDefaults;
    over.Ni = 5.39;
    EXPECT_EQ(CevTexts(over, true).equivalent, QStringLiteral("Höchstwerte überschritten"));
    // The maximum itself is still a permitted content; only a value above it, such as 5.39, is
    // refused.
    over.Ni = kCevNickelLimit;
    EXPECT_NE(CevTexts(over, true).equivalent, QStringLiteral("Höchstwerte überschritten"));
    EXPECT_EQ(CevTexts(TCevInput{}, false).preheat, QStringLiteral("-"));
}

TEST(PreheatCalc, GuideTableInBothLanguages)
{
    EXPECT_EQ(PreheatTableText(0, 1, false), QStringLiteral("empfohlene Vorwärmung"));
    EXPECT_EQ(PreheatTableText(4, 0, true), QStringLiteral("Over 0,60"));
    EXPECT_EQ(PreheatTableText(2, 2, true), QStringLiteral("Alkaline type with low H2 content"));
    // The arguments are row and column. Row 4 is the last one, and a row beyond it yields an empty
    // text.
    EXPECT_TRUE(PreheatTableText(5, 0, false).isEmpty());
}

} // namespace
