// The filler-metal calculator's cross-sections, masses and consumables as
// the window shows them under the German format.
#include "welding/calculators/w_qs_sntest_calc.h"

#include <gtest/gtest.h>

namespace {

// The common weld of these tests, a V seam 10 thick with an angle of 60 degrees and a gap of 0.5.
// Its area is 10 * 0.5 + 10 * 10 * tan 30 = 62.735, shown as 62,74. Everything not set here keeps
// the defaults of TSntestInput, and the tests change single fields of the returned copy.
TSntestInput vWeld()
{
    TSntestInput in;
    in.type = swtSingleV;
    in.thickness = 10;
    in.angle1 = 60;
    in.gap = 0.5;
    return in;
}

TEST(SntestCalc, SingleVWeldWithItsConsumables)
{
    const TSntestTexts t = SntestCalculate(vWeld());
    EXPECT_EQ(t.area, QStringLiteral("62,74"));
    EXPECT_EQ(t.mass, QStringLiteral("493,10"));
    EXPECT_EQ(SntestRingLength(100), QStringLiteral("314,16"));
    // The mass per metre times the ring length in metres: 493.10 * 0.31416 = 154.91.
    EXPECT_EQ(t.ringMass, QStringLiteral("154,91"));
    EXPECT_EQ(t.electrodes, QStringLiteral("195,1"));
    EXPECT_EQ(t.wireLength, QStringLiteral("124,9"));
    EXPECT_EQ(t.minutes, QStringLiteral("32,9"));
    // Eight times the 32,9 minutes shown above.
    EXPECT_EQ(t.gas, QStringLiteral("263,2"));
    EXPECT_EQ(t.tigLength, QStringLiteral("314,16"));
    EXPECT_FALSE(t.overfillShown);
    EXPECT_EQ(t.ownHeightText, QStringLiteral("0"));
}

TEST(SntestCalc, CrossSectionsByTypeAndExcessWeldMetal)
{
    struct Case
    {
        int type;
        double S, a1, a2, b, c1, c2, d;
        int overfill;
        const char *area;
        const char *width;
        const char *height;
    };
    // With excess weld metal the cap adds width * height * 2/3, its height being 1 + k * width. In
    // the fifth row the width is 0.5 + 2 * 8 * tan 30 = 9.74 and k is 0.25, so the height is 3.43
    // and the area 41.95 + 22.30 = 64.25. The double-sided square seam gets the cap twice: 5 + 2 *
    // 6.19 = 17.39. Without a cap, width and height stay empty.
    const Case cases[] = {
        {swtSquareOneSided, 10, 0, 0, 0.5, 0, 0, 0, 1, "11,19", "5,86", "1,6mm"},
        {swtSquareDoubleSided, 10, 0, 0, 0.5, 0, 0, 0, 1, "17,39", "5,86", "1,6mm"},
        {swtFillet, 5, 90, 0, 0, 0, 0, 0, 0, "25,00", "", ""},
        // the height is capped at 1.5 + 35 k
        {swtSingleV, 40, 60, 0, 0, 0, 0, 0, 1, "1077,72", "46,19", "5,0mm"},
        {swtSingleV, 10, 60, 0, 0.5, 2, 0, 0, 3, "64,25", "9,74", "3,4mm"},
        {swtDoubleV, 20, 60, 60, 1, 2, 0, 8, 0, "114,69", "", ""},
        {swtSingleU, 20, 10, 0, 0, 4, 2, 2, 0, "228,20", "", ""},
    };
    for (const Case &c : cases) {
        TSntestInput in;
        in.type = c.type;
        in.thickness = c.S;
        in.angle1 = c.a1;
        in.angle2 = c.a2;
        in.gap = c.b;
        in.c1 = c.c1;
        in.c2 = c.c2;
        in.depth = c.d;
        // The case holds the index of the choice, and the calculation needs the factor k: index 1
        // gives 0.1, so the capped height of the fourth row is 1.5 + 35 * 0.1 = 5.
        in.overfillFactor = SntestOverfillFactor(c.overfill);
        const TSntestTexts t = SntestCalculate(in);
        EXPECT_EQ(t.area.toStdString(), c.area) << "type " << c.type;
        EXPECT_EQ(t.width.toStdString(), c.width) << "type " << c.type;
        EXPECT_EQ(t.classHeight.toStdString(), c.height) << "type " << c.type;
    }
}

TEST(SntestCalc, OwnHeightOfTheExcessWeldMetal)
{
    TSntestInput in = vWeld();
    // This constant takes the place of a factor and makes the calculation use ownHeight instead of
    // 1 + k * width.
    in.overfillFactor = kSntestOwnHeight;
    in.ownHeight = 2;
    const TSntestTexts t = SntestCalculate(in);
    // W = 0.5 + 2 * 10 * tan 30 = 12.047; W * 2 * 2/3 on top of 62.735
    EXPECT_EQ(t.area, QStringLiteral("78,80"));
    EXPECT_TRUE(t.classHeight.isEmpty());
    EXPECT_FALSE(t.ownHeightWritten);
}

TEST(SntestCalc, TheVWeldsWidthIsTheOneTheCapSpans)
{
    TSntestInput in = vWeld();
    in.c1 = 2;
    in.overfillFactor = 0.1;
    // 0.5 + 2 * (10 - 2) * tan 30, not 0.5 + 2 * 10 * tan 30
    EXPECT_EQ(SntestCalculate(in).width, QStringLiteral("9,74"));
}

TEST(SntestCalc, NoThicknessNoResultsAndNoNegativeDepths)
{
    TSntestInput in = vWeld();
    // Zero and negative thickness end the same way, with computed false and empty texts rather
    // than zeros.
    in.thickness = 0;
    EXPECT_FALSE(SntestCalculate(in).computed);
    EXPECT_TRUE(SntestCalculate(in).area.isEmpty());
    in.thickness = -5;
    EXPECT_TRUE(SntestCalculate(in).mass.isEmpty());
    // A root face above the thickness leaves only the gap: S * b.
    in = vWeld();
    // The depth 10 - 12 = -2 has to be cut to 0 before it is squared; otherwise the groove would
    // add 4 * tan 30 = 2.31 to the area.
    in.c1 = 12;
    EXPECT_EQ(SntestCalculate(in).area, QStringLiteral("5,00"));
    // A U angle of 0 divides by zero: nothing is shown.
    TSntestInput u;
    u.type = swtSingleU;
    u.thickness = 20;
    u.c1 = 4;
    EXPECT_FALSE(SntestCalculate(u).computed);
}

TEST(SntestCalc, GeometryTextsCountOnlyWhenTheySortAfterZero)
{
    double v = -1;
    // The texts are compared as strings: blank, comma and minus have lower codes than "0", so even
    // ",5" counts as 0. These texts are accepted and not reported as errors.
    for (const char *zero : {"", "0", "-5", ",5", " 5"}) {
        EXPECT_TRUE(SntestReadGeometry(QString::fromUtf8(zero), v)) << zero;
        EXPECT_EQ(v, 0) << zero;
    }
    EXPECT_TRUE(SntestReadGeometry(QStringLiteral("7,5"), v));
    EXPECT_EQ(v, 7.5);
    // "7a" sorts after "0", so it is read as a number, and only that reading can fail.
    EXPECT_FALSE(SntestReadGeometry(QStringLiteral("7a"), v));
}

} // namespace
