// Welding times and masses of the butt and fillet weld pages and the mass
// panels, as texts under the German format.
#include "welding/calculators/w_schwzeit_masseber_calc.h"

#include <gtest/gtest.h>

namespace {

TEST(SchwzeitCalc, ButtWeldWithTheDefaults)
{
    const TButtWeldTexts r = CalcButtWeldTimes(10, 0, 2, 60, 1, QStringLiteral("PA"));
    // The first values follow from the geometry: 10² * tan 30° + 10 * 2 = 77.74 mm², and times
    // 7.85 this is 610.22 g for one metre. Totals are rounded after adding, which is why C29 reads
    // 36 beside parts shown as 14 and 23.
    const std::pair<QString, const char *> expected[] = {
        {r.C12, "77,74"}, {r.C9, "13,55"},   {r.C13, "610,22"}, {r.E13, "0,61"}, {r.E17, "3,2"},
        {r.C18, "18,94"}, {r.C19, "135,32"}, {r.C17, "7"},      {r.E18, "0,14"}, {r.E20, "3,2"},
        {r.C21, "18,94"}, {r.C22, "476,90"}, {r.C20, "25"},     {r.E21, "0,48"}, {r.C23, "18"},
        {r.C24, "63,6"},  {r.C25, "82"},     {r.C26, "1,4"},    {r.C27, "14"},   {r.C28, "23"},
        {r.C29, "36"},    {r.C30, "0,6"},    {r.E27, "1.2"},    {r.E28, "0,61"}, {r.E29, "1"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(e.first.toStdString(), e.second);
}

TEST(SchwzeitCalc, ElectrodeDiametersChangeAtTheirThicknesses)
{
    struct Case
    {
        double t;
        const char *root, *cap;
    };
    // Pairs on either side of each step. The root changes at 9.9, which already counts as thick,
    // while the cap changes only above 10, so 10 itself keeps 3,2.
    for (const Case &c : {Case{9.89, "2,5", "3,2"}, Case{9.9, "3,2", "3,2"}, Case{10, "3,2", "3,2"},
                          Case{10.01, "3,2", "4,0"}, Case{2.5, "2,5", "2,5"}, Case{20, "3,2", "5,0"}}) {
        const TButtWeldTexts r = CalcButtWeldTimes(c.t, 0, 2, 60, 1, QStringLiteral("PA"));
        EXPECT_EQ(r.E17.toStdString(), c.root) << c.t;
        EXPECT_EQ(r.E20.toStdString(), c.cap) << c.t;
    }
}

TEST(SchwzeitCalc, ThinPlatesGiveNoNegativeCapsElectrodesOrTimes)
{
    // The root run's formula gives more than the whole weld: the root is the
    // weld, and the cap keeps the formula's 2 g beyond it.
    const TButtWeldTexts r = CalcButtWeldTimes(3, 0, 2, 60, 1, QStringLiteral("PA"));
    EXPECT_EQ(r.C19, r.C13);
    // The cap is weld minus root plus 2 g. With the defaults that is 610.22 - 135.32 + 2 = 476.90,
    // and here, with both masses equal, 2 g remain.
    EXPECT_EQ(r.C22, QStringLiteral("2,00"));
    EXPECT_EQ(r.C20, QStringLiteral("0"));
    EXPECT_EQ(r.E21, QStringLiteral("0,00"));
    EXPECT_EQ(r.C24, QStringLiteral("0,3"));
    EXPECT_EQ(r.C28, QStringLiteral("0"));
    // Looks at the text, so a minus sign in front of a rounded zero would be found too.
    for (const QString &s : {r.C22, r.C20, r.C24, r.C25, r.C28, r.C29})
        EXPECT_FALSE(s.startsWith(QLatin1Char('-'))) << s.toStdString();
}

// On thin plates the root run never weighs more than the weld, nor do its
// electrodes, and its times follow the capped mass.
TEST(SchwzeitCalc, TheRootIsAtMostTheWeld)
{
    struct Case
    {
        double t, b;
        const char *weld, *root, *electrodes, *stickMinutes;
    };
    // Up to 6 mm the root mass equals that of a V 3.5 mm high, 110.47 g with a 2 mm gap, capped at
    // the weld. At 10 mm the height is 4 mm, giving 135.32 g. Fewer electrodes are needed there, 7
    // instead of 10, because the diameter has changed from 2,5 to 3,2.
    const Case cases[] = {
        {2, 2, "49,53", "49,53", "4", "7"},     {2, 1, "33,83", "33,83", "3", "5"},
        {1, 1, "12,38", "12,38", "1", "2"},     {4, 2, "135,32", "110,47", "10", "15"},
        {6, 2, "257,36", "110,47", "10", "15"}, {10, 2, "610,22", "135,32", "7", "18"},
    };
    for (const Case &c : cases) {
        const TButtWeldTexts r = CalcButtWeldTimes(c.t, 0, c.b, 60, 1, QStringLiteral("PA"));
        EXPECT_EQ(r.C13.toStdString(), c.weld) << c.t << " " << c.b;
        EXPECT_EQ(r.C19.toStdString(), c.root) << c.t << " " << c.b;
        EXPECT_EQ(r.C17.toStdString(), c.electrodes) << c.t << " " << c.b;
        EXPECT_EQ(r.C23.toStdString(), c.stickMinutes) << c.t << " " << c.b;
    }
}

TEST(SchwzeitCalc, NoThicknessOrARootFaceAboveItClearsTheResults)
{
    // The third pair has a root face equal to the thickness, which already leaves no groove to
    // fill.
    for (const auto &[t, c] : {std::pair{0.0, 0.0}, std::pair{-4.0, 0.0}, std::pair{10.0, 10.0}}) {
        const TButtWeldTexts r = CalcButtWeldTimes(t, c, 2, 60, 1, QStringLiteral("PA"));
        EXPECT_TRUE(r.C12.isEmpty());
        EXPECT_TRUE(r.C9.isEmpty());
        EXPECT_TRUE(r.E29.isEmpty());
    }
    EXPECT_TRUE(CalcFilletWeldTimes(0, 10, 1, QStringLiteral("PA")).C41.isEmpty());
}

TEST(SchwzeitCalc, SpoolsRoundUp)
{
    // A weld of 30 kg and one of 20 kg of wire: L = G / (7.85 A) metres.
    const double A = 77.74; // t 10, b 2, 60 degrees
    struct Case
    {
        double kg;
        const char *spools;
    };
    // The steps are uneven: 17.9 kg still counts as one spool, but 31 kg already needs three.
    for (const Case &c : {Case{0.61, "1"}, Case{17.9, "1"}, Case{20, "2"}, Case{30, "2"}, Case{31, "3"}}) {
        // Turns the wanted mass into a weld length. A is rounded up slightly, so 30 kg arrives as
        // about 29.998 kg, just under the step.
        const double L = c.kg * 1000 / (7.85 * A);
        EXPECT_EQ(CalcButtWeldTimes(10, 0, 2, 60, L, QStringLiteral("PA")).E29.toStdString(), c.spools) << c.kg;
    }
}

TEST(SchwzeitCalc, FilletWeldWithTheDefaultsAndItsProposal)
{
    const TFilletWeldTexts r = CalcFilletWeldTimes(20, 10, 1, QStringLiteral("PA"));
    // The throat of 10 gives 10² = 100 mm² and 785 g per metre. C39, F39 and F40 are the values 4,
    // 14 and 10 times the square root of 2.
    const std::pair<QString, const char *> expected[] = {
        {r.C38, "4,00"},   {r.C39, "5,66"},   {r.F38, "14,00"}, {r.F39, "19,80"}, {r.F40, "14,14"},
        {r.C41, "100,00"}, {r.C43, "785,00"}, {r.C47, "188,4"}, {r.C48, "3,1"},   {r.E47, "3x4"},
        {r.C49, "63"},     {r.C50, "1,0"},    {r.E49, "1.2"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(e.first.toStdString(), e.second);
    // The proposal fits the square root of the thickness less 0.5, rounded to one decimal: 3.75 -
    // 0.5 = 3.25 becomes 3,20 and not 3,30, and 16 gives 3,50.
    EXPECT_EQ(CalcFilletWeldTimes(14.0625, 10, 1, QStringLiteral("PA")).C38, QStringLiteral("3,20"));
    EXPECT_EQ(CalcFilletWeldTimes(16, 10, 1, QStringLiteral("PA")).C38, QStringLiteral("3,50"));
    // The faster rates of the horizontal-vertical position.
    EXPECT_EQ(CalcFilletWeldTimes(20, 10, 1, QStringLiteral("PB")).C47, QStringLiteral("94,2"));
    struct Electrode
    {
        double a;
        const char *text;
    };
    // From a throat of 5 on, the text names three runs' worth as 3x, and the diameter steps up
    // again by 5.5.
    for (const Electrode &e : {Electrode{3, "2,5"}, Electrode{4, "3,2"}, Electrode{5, "3x3,2"}, Electrode{5.5, "3x4"}})
        EXPECT_EQ(CalcFilletWeldTimes(20, e.a, 1, QStringLiteral("PA")).E47.toStdString(), e.text);
}

TEST(SchwzeitCalc, MassPanelsWithTheirDefaults)
{
    // The diameter enters as given, without taking off the wall: 2250 * pi * 6 * 7.85 / 1000 =
    // 332.93 kg per metre.
    EXPECT_EQ(MassPipePerMetre(2250, 6), QStringLiteral("332,93"));
    EXPECT_EQ(MassPipe(2250, 6, 4500), QStringLiteral("1498,19"));
    // 4800 works as the diameter of the bend: an eighth of its circumference is 1.885 m, times
    // 332.93.
    EXPECT_EQ(MassBend(2250, 4800, 6, 45), QStringLiteral("627,56"));
    // The two lengths are averaged, so 500 and 0 count as 250 mm.
    EXPECT_EQ(MassBendSegment(200, 500, 0, 2.9), QStringLiteral("3,58"));
    EXPECT_EQ(MassPlate(50, 5, 300), QStringLiteral("0,59"));
    // Exactly one of the last two arguments may be set. The fifth is the height, from which the
    // slant follows as sqrt(100² + 100²) = 141.4 mm; the fourth is used as the slant itself.
    // Neither or both give 0,00.
    EXPECT_EQ(MassCone(200, 400, 2.9, 0, 0), QStringLiteral("0,00"));
    EXPECT_EQ(MassCone(200, 400, 2.9, 0, 100), QStringLiteral("3,03"));
    EXPECT_EQ(MassCone(200, 400, 2.9, 100, 100), QStringLiteral("0,00"));
    EXPECT_EQ(MassCone(200, 400, 2.9, 100, 0), QStringLiteral("2,15"));
    EXPECT_EQ(ScaleLength(96, 50), QStringLiteral("4800"));
    // A negative dimension gives zero, not a negative mass.
    EXPECT_EQ(MassPlate(50, -5, 300), QStringLiteral("0,00"));
}

} // namespace
