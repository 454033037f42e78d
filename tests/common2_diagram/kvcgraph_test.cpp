// The diagram control: the selection tables, the axis model and what its
// drawing interface puts on the screen.
#include "common2/diagram/kvcGraph.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The comparison is strict, so the cases come in pairs around a limit: 1400.01 still gets step
// 0.01, while exactly 1400 falls through to 0.02. The start row keeps the search from finer steps:
// a scale of 1000000 from row 6 gives 1, not a fraction.
TEST(KvcGraphTables, GridStepIsTheFirstRowWellBelowTheScale)
{
    const struct
    {
        double scale;
        int start;
        double step;
        const char *format;
    } cases[] = {
        {14, 0, 2, "%.0f"},                                       // row 7: 5 × 1.4 = 7 < 14; row 6: 14 is not below 14
        {14.01, 0, 1, "%.0f"},       {0.0001, 0, 100000, "%.0f"}, // no row qualifies
        {1400.01, 0, 0.01, "%.2f"},  {1400, 0, 0.02, "%.2f"},
        {150, 0, 0.1, "%.1f"},       {1000000, 6, 1, "%.0f"}, // the integer grid starts at row 6
        {0.0002, 0, 100000, "%.0f"},                          // the last row: 0.0001 × 1.4 < 0.0002
    };
    for (const auto &c : cases) {
        const TkvcGridStep s = SelectGridStep(c.scale, c.start);
        EXPECT_DOUBLE_EQ(s.step, c.step) << c.scale;
        EXPECT_EQ(s.format, QLatin1String(c.format)) << c.scale;
    }
}

TEST(KvcGraphTables, TimeStepFollowsPixelsPerDay)
{
    // Steps are fractions of a day, the unit of TDateTime, so ten seconds is 10 / 86400.
    const double s = 1.0 / 86400, m = 1.0 / 1440, h = 1.0 / 24;
    const struct
    {
        // Pixels per day. At 480 an hour is 20 pixels wide; just above that limit the step halves
        // to 30 minutes.
        double p;
        bool days;
        bool report;
        double step;
        const char *format;
        // In each row the long period is a multiple of the medium one, such as 12 and 6 or 15 and
        // 5.
        int l, med;
    } cases[] = {
        {480, false, false, h, "d", 12, 6},
        {480.5, false, false, 30 * m, "d, h", 4, 2},
        {7, true, false, 1, "d mmm", 7, 7},
        {5000000, true, false, 1, "d mmm", 7, 7}, // the days grid wins over every finer step
        {5, true, false, 7, "d mmm", 10, 2},
        {1300000, false, false, s, "h:nn:ss", 10, 5},
        {500000, false, false, 10 * s, "h:nn:ss", 6, 2},
        {500000, false, true, 10 * s, "h:nn", 6, 2}, // the printable twin's row
        {200000, false, false, 10 * s, "h:nn", 6, 3},
        {15000, false, false, 2 * m, "h:nn", 15, 5},
        {0.05, false, false, 1400, "yyyy.mm.dd", 10, 2},
        {0.0005, false, false, 140000, "yyyy.mm.dd", 10, 2},
    };
    for (const auto &c : cases) {
        const TkvcTimeStep t = SelectTimeStep(c.p, c.days, c.report);
        // Compared with a tolerance because most steps are fractions that a double cannot hold
        // exactly.
        EXPECT_NEAR(t.step, c.step, 1e-12) << c.p;
        EXPECT_EQ(t.format, QLatin1String(c.format)) << c.p;
        EXPECT_EQ(t.longPeriod, c.l) << c.p;
        EXPECT_EQ(t.mediumPeriod, c.med) << c.p;
    }
}

// The tangent of the angle is stretched by ys / xs: 45 degrees at scales 1 and 2 becomes arctan(2)
// = 63.4, rounded to 63. Results are brought into 0..359, so 400 gives 40 and -40 gives 320.
// Angles along an axis stay as they are whatever the scales, and 225 becomes 180 + 63 = 243, in
// its own quadrant.
TEST(KvcGraphTables, TextAngleIsCorrectedForUnequalScales)
{
    const struct
    {
        int angle;
        double xs, ys;
        int expected;
    } cases
        [] =
            {
                {-90, 1, 1, 270}, {90, 1, 2, 90},  {180, 3, 1, 180},
                {0, 1, 5, 0},     {45, 1, 2, 63}, // Round(arctan(2))
                {45, 1, 1, 45},   {400, 1, 1, 40}, {-40, 1, 1, 320},
                {135, 1, 1, 135}, // a text pointing up and left keeps its quadrant
                {225, 1, 2, 243},
            };
    for (const auto &c : cases)
        EXPECT_EQ(CorrectTextAngle(c.angle, c.xs, c.ys), c.expected) << c.angle << " " << c.xs << " " << c.ys;
}

// The first case has a slope of 9.4 / 40 = 0.235, so cutting it at x = 32 gives y = 32 × 0.235 =
// 7.52. A line lying on an edge counts as outside, and ends given right to left come back ordered
// left to right. The last case falls by 2 per unit and is still at y = 36 when it reaches x = 32,
// so it misses the range.
TEST(KvcGraphTables, LinesAreClippedToTheRange)
{
    struct Case
    {
        double ax, ay, bx, by;
        bool drawn;
        double rax, ray, rbx, rby;
    };
    // Range x 0..32, y 0..27 (y1 the upper value).
    const Case cases[] = {
        {0, 0, 40, 9.4, true, 0, 0, 32, 7.52},
        {0, 27, 32, 27, false, 0, 0, 0, 0}, // on the top edge
        {0, 26.999, 32, 26.999, true, 0, 26.999, 32, 26.999},
        {0, 0, 32, 0, false, 0, 0, 0, 0},       // on the bottom edge
        {-10, 5, -1, 6, false, 0, 0, 0, 0},     // left of the range
        {40, 5, 32, 6, false, 0, 0, 0, 0},      // at and right of the right edge
        {10, -10, 10, 40, true, 10, 0, 10, 27}, // vertical, cut at both ends
        {40, 9.4, 0, 0, true, 0, 0, 32, 7.52},  // ends given right to left
        {30, 40, 40, 20, false, 0, 0, 0, 0},    // passes above the corner
    };
    for (const auto &c : cases) {
        // The function moves the ends in place, so it works on copies of the constant table row.
        double ax = c.ax, ay = c.ay, bx = c.bx, by = c.by;
        const bool drawn = ClipLineToRange(ax, ay, bx, by, 0, 27, 32, 0);
        EXPECT_EQ(drawn, c.drawn) << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
        // Ends are compared only for a drawn line; the zeros in the other rows are fillers, not
        // expected values.
        if (drawn && c.drawn) {
            EXPECT_NEAR(ax, c.rax, 1e-9);
            EXPECT_NEAR(ay, c.ray, 1e-9);
            EXPECT_NEAR(bx, c.rbx, 1e-9);
            EXPECT_NEAR(by, c.rby, 1e-9);
        }
    }
}

// Day 2 of TDateTime is a Monday, hence the test on base - 2. For 46000, a Tuesday, the Monday one
// day before is too near and the base has to be 45992, eight days back.
TEST(KvcGraphTables, BaseDayIsAMondayOneToTwoWeeksBefore)
{
    for (TDateTime t : {46000.0, 46000.4, 46003.7, 46010.0, 12.0}) {
        const int base = TkvcGraphAxes::BaseDayFor(t);
        EXPECT_EQ((base - 2) % 7, 0) << t;
        EXPECT_GE(t - base, 7.0 - 0.5) << t;
        EXPECT_LE(t - base, 14.5) << t;
    }
}

TEST(KvcGraphTables, GridLabelsUseTheDecimalSeparator)
{
    EXPECT_EQ(FormatGridValue(QStringLiteral("%.1f"), 2.5, QLatin1Char(',')), QStringLiteral("2,5"));
    // Plain printf formatting would give "-0.00" here; a value that rounds to zero must lose its
    // sign.
    EXPECT_EQ(FormatGridValue(QStringLiteral("%.2f"), -0.000001, QLatin1Char(',')), QStringLiteral("0,00"));
    EXPECT_EQ(FormatGridValue(QStringLiteral("%.0f"), 30, QLatin1Char(',')), QStringLiteral("30"));
}

// --- the control --------------------------------------------------------------------------------------------

class KvcGraphTest : public ::testing::Test
{
protected:
    // A diagram as the Schaeffler window sets it up, at a given size.
    void schaefflerLike(int w, int h)
    {
        g.SetkvcOptions(TkvcGraphOptions(kgoGridLines | kgoShowRuller | kgoXAutosize | kgoYAutosize | kgoXmarginproc
                                         | kgoYmarginproc | kgoValues | kgoXGridLines | kgoYGridLines));
        g.SetXMin(0);
        g.SetXMax(40);
        g.SetYMin(0);
        g.SetYMax(30);
        // In percent of the data area: 4 above it and 20 on each other side. The full width is
        // thus 140 parts and the full height 124, of which the data takes 100.
        g.SetMargins(20, 4, 20, 20);
        g.resize(w, h);
        // The control is never shown, and Qt holds back the resize event of a hidden widget, so
        // the scales have to be brought up to date by hand after resizing.
        g.RecalcScales();
    }
    QImage render()
    {
        QImage img(g.width(), g.height(), QImage::Format_RGB32);
        // A new QImage has undefined contents. The fill makes two renders comparable pixel by
        // pixel even where the control paints nothing.
        img.fill(Qt::magenta);
        QPainter p(&img);
        g.PaintTo(p, img.rect());
        return img;
    }
    // The test framework builds a new fixture for each test, so options, hooks and scales do not
    // carry over.
    TkvcGraph g;
};

// With 586 × 449 pixels the scales are 58600 / 5600 = 10.46 and 44900 / 3720 = 12.07 pixels per
// unit. The left margin is 83.7, rounded to 84, and the bottom one 72.4, rounded to 72, which puts
// DataBottom at 377.
TEST_F(KvcGraphTest, PercentMarginsGiveTheScales)
{
    schaefflerLike(586, 449);
    EXPECT_DOUBLE_EQ(g.XScale(), 586.0 * 100 / (40 * 140));
    EXPECT_DOUBLE_EQ(g.YScale(), 449.0 * 100 / (30 * 124));
    EXPECT_EQ(g.YOffset(), 0);
    EXPECT_EQ(g.YToPixel(0), g.Axes().DataBottom);
    EXPECT_EQ(g.XToPixel(0), g.Axes().DataLeft);
    EXPECT_EQ(g.Axes().DataBottom, 449 - kvcRound(449.0 * 20 / 124));
    EXPECT_EQ(g.Axes().DataLeft, kvcRound(586.0 * 20 / 140));
    // Going through a whole pixel loses up to a fraction of a pixel, so the tolerance is one pixel
    // in data units.
    EXPECT_NEAR(g.PixelToX(g.XToPixel(17.3)), 17.3, 1 / g.XScale());

    // No recalculation is asked for after these setters, so they must update the scale themselves.
    // The range of 11 gives 32.92 pixels per unit and an offset of -329.
    g.SetYMin(10);
    g.SetYMax(21);
    EXPECT_EQ(g.YOffset(), kvcRound(-10 * g.YScale()));
    // Offset and position are rounded separately, which can put them one pixel apart.
    EXPECT_NEAR(g.YToPixel(10), g.Axes().DataBottom, 1);
}

// The width of 560 over a range of 10 gives 56 pixels per unit, and a quarter of that is exactly
// 14, the limit at which the table gives step 2 instead of 1.
TEST_F(KvcGraphTest, RareGridLinesChooseTheStepForAQuarterOfTheScale)
{
    g.SetkvcOptions(TkvcGraphOptions(kgoXAutosize | kgoXRareGridLines));
    g.SetXMin(0);
    g.SetXMax(10);
    g.resize(560, 100);
    g.RecalcScales();
    ASSERT_DOUBLE_EQ(g.XScale(), 56);
    EXPECT_DOUBLE_EQ(g.Axes().XStep.step, 2);
}

// An X offset may be zero or negative, a margin or ruler width zero or positive. A value of the
// wrong sign leaves 0 here.
TEST_F(KvcGraphTest, OffsetsAndMarginsRefuseOutOfRangeValues)
{
    g.SetXOffset(5);
    EXPECT_EQ(g.XOffset(), 0);
    g.SetXOffset(-5);
    EXPECT_EQ(g.XOffset(), -5);
    g.SetMarginLeft(-3);
    EXPECT_EQ(g.MarginLeft(), 0);
    g.SetRullerLeftWidth(-1);
    EXPECT_EQ(g.RullerLeftWidth(), 0);
}

TEST_F(KvcGraphTest, DotCoversItsSquare)
{
    // Fixed scales of one pixel per unit, no rulers: data (x, y) is pixel (x, H - y).
    g.SetkvcOptions(TkvcGraphOptions());
    g.resize(200, 120);
    g.RecalcScales();
    // With graph and background both white, any red pixel can only come from the dot.
    g.SetColorOfGraph(clWhite);
    g.SetColorOfBackground(clWhite);
    g.OnPaint = [](QObject *, IkvcCanvas &c) { c.DrawDot(clRed, 100, 70); };
    ASSERT_EQ(g.XToPixel(100), 100);
    ASSERT_EQ(g.YToPixel(70), 50);
    const QImage img = render();
    for (int x = 96; x <= 103; ++x)
        for (int y = 46; y <= 53; ++y) {
            // The dot is 4 × 4 pixels, two before its point and one after it: x 98..101 around
            // 100, y 48..51 around 50. The loops look two pixels further on each side to catch a
            // dot that is too large.
            const bool inside = x >= 98 && x <= 101 && y >= 48 && y <= 51;
            EXPECT_EQ(img.pixelColor(x, y) == QColor(Qt::red), inside) << x << "," << y;
        }
}

TEST_F(KvcGraphTest, PrimitivesWithANonFiniteCoordinateAreNotDrawn)
{
    schaefflerLike(300, 200);
    // The picture without a paint handler is the reference that each case must reproduce exactly.
    const QImage before = render();
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::vector<std::function<void(IkvcCanvas &)>> cases = {
        [=](IkvcCanvas &c) { c.DrawRect(clRed, 1, 5, 20, nan, 2); },
        [=](IkvcCanvas &c) { c.DrawRect(clRed, 3, -inf, 20, 10, 2); },
        [=](IkvcCanvas &c) { c.DrawLine(clRed, 3, 5, 5, nan, 25); },
        [=](IkvcCanvas &c) { c.DrawLine(clRed, 3, 5, inf, 30, 25); },
        [=](IkvcCanvas &c) { c.DrawDot(clRed, nan, 10); },
        [=](IkvcCanvas &c) { c.DrawText(QStringLiteral("X"), clRed, 10, -inf, false, 0, 0); },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The handler refers to the loop variable, so it may run only within this round; render()
        // paints at once, and the next round replaces it.
        g.OnPaint = [&](QObject *, IkvcCanvas &c) { cases[i](c); };
        EXPECT_EQ(render(), before) << "case " << i;
    }
    // The same rectangle with finite corners is drawn.
    g.OnPaint = [](QObject *, IkvcCanvas &c) { c.DrawRect(clRed, 1, 5, 20, 10, 2); };
    // Shows that the comparison can see a rectangle at all; otherwise the cases above would prove
    // nothing.
    EXPECT_NE(render(), before);
}

TEST_F(KvcGraphTest, EmptyTextDrawsNothing)
{
    schaefflerLike(300, 200);
    const QImage before = render();
    // The angle of 45 sends the empty text through rotated drawing, where its size is zero.
    g.OnPaint = [](QObject *, IkvcCanvas &c) { c.DrawText(QString(), clRed, 10, 10, false, 45, 0); };
    EXPECT_EQ(render(), before);
    g.OnPaint = [](QObject *, IkvcCanvas &c) { c.DrawText(QStringLiteral("X"), clRed, 10, 10, false, 0, 0); };
    EXPECT_NE(render(), before);
}

TEST_F(KvcGraphTest, RotatedTextRunsAlongItsAngle)
{
    // A long text written upwards at 90 degrees covers a tall, narrow area.
    schaefflerLike(400, 400);
    g.SetColorOfGraph(clWhite);
    g.SetColorOfBackground(clWhite);
    // Drops the grid and ruler options set by the helper, so each pixel that is not white belongs
    // to the text.
    g.SetkvcOptions(TkvcGraphOptions(kgoXAutosize | kgoYAutosize | kgoXmarginproc | kgoYmarginproc));
    g.SetFontOfTextColor(clBlue);
    g.OnPaint = [](QObject *, IkvcCanvas &c) { c.DrawText(QStringLiteral("WWWWWWWWWW"), clRed, 20, 5, true, 90, 0); };
    const QImage img = render();
    // The box starts inside out, so the first text pixel sets all four sides. If nothing is drawn,
    // right stays -1 and the ASSERT below stops the test.
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white)) {
                // Rotated texts take the text font's colour, not the one passed.
                EXPECT_NE(img.pixelColor(x, y), QColor(Qt::red));
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    EXPECT_GT(bottom - top, 3 * (right - left));
    // Bottom-left of the text at the point: the text ends above it, right of its x.
    EXPECT_LE(bottom, g.YToPixel(5) + 1);
    // A text turned upwards has its height to the left of its point, so the point's x bounds the
    // right side, give or take a pixel.
    EXPECT_LE(right, g.XToPixel(20) + 1);
}

TEST_F(KvcGraphTest, ControlSmallerThanItsMarginsPaintsNoGrid)
{
    g.SetkvcOptions(TkvcGraphOptions(kgoHasLeftRuller | kgoHasBottomRuller | kgoGridLines | kgoShowRuller | kgoXAutosize
                                     | kgoYAutosize | kgoValues | kgoXGridLines | kgoYGridLines));
    // Without the percent options, 50 + 50 is more than the width of 60 and the height of 40,
    // which leaves no data area.
    g.SetMargins(50, 50, 50, 50);
    g.resize(60, 40);
    g.RecalcScales();
    EXPECT_FALSE(g.Axes().Drawable());
    QElapsedTimer t;
    t.start();
    render();
    g.resize(1, 1);
    g.RecalcScales();
    render();
    // The limit catches grid loops that run over a huge number of steps when the scales
    // degenerate.
    EXPECT_LT(t.elapsed(), 2000);
}

TEST_F(KvcGraphTest, GridAndRulerValuesArePainted)
{
    // Gives 10.7 pixels per unit across and a grid step of 2, so x = 10 carries a line.
    schaefflerLike(600, 450);
    g.SetColorOfGraph(clWhite);
    g.SetColorOfGrid(clSilver);
    const QImage img = render();
    // A vertical grid line at x = 10 inside the data rectangle.
    const int x = g.XToPixel(10);
    const int y = (g.Axes().DataRectTop + g.Axes().DataRectBottom) / 2;
    EXPECT_EQ(img.pixelColor(x, y), QColor(0xC0, 0xC0, 0xC0));
    // Neighbouring lines are more than 20 pixels apart, so three pixels aside is plain background.
    EXPECT_EQ(img.pixelColor(x + 3, y + 3), QColor(Qt::white));
}

TEST_F(KvcGraphTest, ResizeRecalculatesAndTellsTheOwner)
{
    schaefflerLike(400, 300);
    int calls = 0;
    g.OnResize = [&calls](TkvcGraph *) { ++calls; };
    const double before = g.XScale();
    g.resize(800, 300);
    // Sent by hand because the hidden control may not get its own event. If it does get one as
    // well, the owner is told twice, hence at least one call below.
    QResizeEvent e(QSize(800, 300), QSize(400, 300));
    QCoreApplication::sendEvent(&g, &e);
    EXPECT_GE(calls, 1);
    // The margins are percentages, so twice the width gives exactly twice the scale.
    EXPECT_DOUBLE_EQ(g.XScale(), 2 * before);
}

TEST_F(KvcGraphTest, TimeAxisPutsTimeMinAtTheDataLeft)
{
    g.SetkvcOptions(TkvcGraphOptions(kgoX4Time | kgoXAutosize | kgoYAutosize | kgoGridLines | kgoXGridLines
                                     | kgoShowRuller | kgoValues));
    // A quarter past midnight in days, so the range starts between day lines and the axis cannot
    // just begin at a whole day.
    g.SetTimeMin(46000.25);
    g.SetTimeMax(46010.25);
    g.resize(500, 300);
    g.RecalcScales();
    EXPECT_EQ(g.XToPixel(46000.25), g.Axes().DataLeft);
    EXPECT_EQ(g.XToPixel(46010.25), g.Axes().DataRight);
    // Unlike other pixels, the left edge has to give back the start time without a rounding loss.
    EXPECT_NEAR(g.PixelToX(g.Axes().DataLeft), 46000.25, 1e-9);
    render(); // the grid from the base day on paints without tripping
}

} // namespace

namespace {

TEST_F(KvcGraphTest, OwnerRewritesRulerLabels)
{
    schaefflerLike(600, 450);
    QList<TFormatContext> contexts;
    QStringList formats;
    // The label arrives by reference and what the owner leaves in it replaces the text; value,
    // step and format only inform it.
    g.kvcFormatValueProc = [&](QObject *, TFormatContext context, double value, double step, const QString &format,
                               QString &label) {
        contexts << context;
        formats << format;
        EXPECT_GT(step, 0);
        label = QStringLiteral("<%1>").arg(value);
    };
    render();
    EXPECT_TRUE(contexts.contains(fcXAxis));
    EXPECT_TRUE(contexts.contains(fcYAxis));
    // The X axis is linear here, so its labels must come with the X context and not the time one.
    EXPECT_FALSE(contexts.contains(fcTimeAxis));
    EXPECT_TRUE(formats.contains(g.Axes().XStep.format));
}

TEST_F(KvcGraphTest, EmptyRangeTurnsAutosizingOff)
{
    schaefflerLike(600, 450);
    const double before = g.YScale();
    // Fitting a range of zero would divide by zero, so the setter has to leave the last usable
    // scale in place.
    g.SetYMax(0); // YMin 0 = YMax: nothing to fit
    EXPECT_DOUBLE_EQ(g.YScale(), before);
    render(); // the scale kept as it was; painting neither hangs nor fails
    // The maximum is now below the minimum of 0. Only a render that returns is asked for, not a
    // certain picture.
    g.SetXMax(-5);
    render();
}

} // namespace
