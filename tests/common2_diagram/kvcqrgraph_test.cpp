// The printable diagram: its scales in design pixels, the clip range of its
// drawing stages, and the items it leaves on a generated report page.
#include "common2/diagram/kvcQRGraph.h"
#include "platform/qr/QRPages.h"
#include "platform/qr/QRReport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Puts one diagram on the detail band of an A4 report. Tests set hooks and options first and then
// ask for items, which generates the report and so runs the paint hooks.
class KvcQRGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rep.Page.SetPaperSize(A4);
        band = new TQRBand(&rep, rbDetail);
        band->Height = 600;
        graph = new TkvcQRGraph(band);
        // Left, top, width and height in design pixels; the bottom at 10 + 523 = 533 stays within
        // the band height of 600.
        graph->SetBounds(6, 10, 700, 523);
        graph->SetkvcOptions(TkvcGraphOptions(kgoGridLines | kgoXAutosize | kgoYAutosize | kgoXmarginproc
                                              | kgoYmarginproc | kgoValues | kgoXGridLines | kgoYGridLines));
        graph->SetXRange(0, 32);
        graph->SetYRange(0, 27);
        graph->SetMargins(20, 4, 20, 20);
    }
    // Generates the report anew on each call, so a changed hook takes effect and counts from two
    // calls can be compared. Returns copies from the first page only, in drawing order, and
    // nothing if no page came out.
    std::vector<TQRPageItem> items(TQRPageItem::Kind kind, TQRDestination dest = qrdMetafile)
    {
        rep.Prepare(dest);
        std::vector<TQRPageItem> out;
        if (rep.PageCount() < 1)
            return out;
        for (const auto &i : rep.Pages().first()->Items())
            if (i.kind == kind)
                out.push_back(i);
        return out;
    }
    // The page position (page units) of a data point.
    QPointF pagePoint(double x, double y) const
    {
        // Adds the page margins in millimetres but no band position, so it holds only while the
        // band is the first thing on the page.
        const double ofsX = rep.Page.LeftMargin, ofsY = rep.Page.TopMargin;
        return QPointF(QRMMToPageUnits(ofsX + QRPixelsToMM(graph->Left + graph->XToPixel(x))),
                       QRMMToPageUnits(ofsY + QRPixelsToMM(graph->Top + graph->YToPixel(y))));
    }
    TQuickRep rep;
    TQRBand *band = nullptr;
    TkvcQRGraph *graph = nullptr;
};

TEST_F(KvcQRGraphTest, ScalesComeFromTheDesignSize)
{
    // 700 × 100 / (32 × 140): the data takes 100 of 140 parts of the width. The value is exact in
    // binary.
    EXPECT_DOUBLE_EQ(graph->Axes().XScale, 15.625);
    EXPECT_DOUBLE_EQ(graph->Axes().YScale, 523.0 * 100 / (27 * 124));
    // Whole-number offsets; pixels come back rounded, as Doubles.
    EXPECT_EQ(graph->Axes().XOffset, std::round(graph->Axes().XOffset));
    // 1.01 × 15.625 is about 15.78, so a result that was not rounded would show here.
    EXPECT_EQ(graph->XToPixel(1.01), std::round(graph->XToPixel(1.01)));
}

TEST_F(KvcQRGraphTest, ConstructorDefaultsDifferFromTheScreenControl)
{
    TkvcQRGraph fresh;
    EXPECT_EQ(fresh.StdDotSize, 10);
    EXPECT_EQ(fresh.ColorOfGraph, clWhite);
    EXPECT_EQ(fresh.ColorOfBackground, clWhite);
    EXPECT_EQ(fresh.ColorOfRuler, clWhite);
    // 15 means that just the four lowest option bits are set.
    EXPECT_EQ(int(fresh.Axes().Options), 15);
}

TEST_F(KvcQRGraphTest, LinesAreClippedToTheStageRange)
{
    graph->OnPaint = [](QObject *, IkvcCanvas &c) { c.DrawLine(clBlack, 2, 0, 0, 40, 9.4); };
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int stage = 0;
    // The two hooks run at different stages. This one only notes its stage and clip range, while
    // the line itself is drawn by OnPaint.
    graph->OnPaintGraph = [&](QObject *, IkvcCanvas &c) {
        c.GetClipRange(x1, y1, x2, y2);
        stage = graph->Stage();
    };
    const auto lines = items(TQRPageItem::Line);
    EXPECT_EQ(stage, 10);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 32);
    EXPECT_EQ(y1, 27);
    EXPECT_EQ(y2, 0);
    // The last line is the owner's (the grid comes first).
    ASSERT_FALSE(lines.empty());
    // The page's y grows downwards, so the upper end of the line has the smaller y. Taking the
    // maximum and minimum makes the check independent of the direction in which the line was
    // stored. The end is at 32 × 9.4 / 40 = 7.52.
    const QLineF l = lines.back().line;
    const QPointF end = pagePoint(32, 7.52);
    EXPECT_NEAR(std::max(l.p1().x(), l.p2().x()), end.x(), 0.01);
    EXPECT_NEAR(std::min(l.p1().y(), l.p2().y()), end.y(), 0.01);
    // Width 2 screen pixels at 96 per inch, in page units.
    EXPECT_EQ(lines.back().penWidth, 5);
}

TEST_F(KvcQRGraphTest, OnPaintClipsToTheMarginFrame)
{
    double y1 = 0, y2 = 0, x1 = 0, x2 = 0;
    graph->OnPaint = [&](QObject *, IkvcCanvas &c) { c.GetClipRange(x1, y1, x2, y2); };
    // Called only to make the hook run; the items themselves do not matter.
    items(TQRPageItem::Line);
    // Stage 20 with margins: y reaches to the frame; a linear x stays at its range.
    EXPECT_LT(y2, 0);
    // The margins are percentages of the data range of 27, so the frame reaches about 5.4 units
    // below it and 1.1 above it.
    EXPECT_GT(y1, 27);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 32);
}

TEST_F(KvcQRGraphTest, HorizontalLineOnTheTopEdgeIsNotDrawn)
{
    // With no margin above or below, the frame that OnPaint clips to coincides with the data
    // range. With the usual 4 percent above, y = 27 would lie inside and be drawn.
    graph->SetMargins(20, 0, 20, 0);
    size_t grid = 0;
    graph->OnPaint = nullptr;
    // The grid leaves lines of its own, so the owner's line is found by the difference in count.
    grid = items(TQRPageItem::Line).size();
    graph->OnPaint = [](QObject *, IkvcCanvas &c) { c.DrawLine(clRed, 1, 5, 27, 20, 27); };
    EXPECT_EQ(items(TQRPageItem::Line).size(), grid);
    graph->OnPaint = [](QObject *, IkvcCanvas &c) { c.DrawLine(clRed, 1, 5, 26.99, 20, 26.99); };
    EXPECT_EQ(items(TQRPageItem::Line).size(), grid + 1);
}

TEST_F(KvcQRGraphTest, TextsOutsideTheRangeArePrintedWhole)
{
    graph->OnPaint = [](QObject *, IkvcCanvas &c) {
        // Both points lie outside the data range, one below it and one to its left, where a
        // clipped text would vanish or be cut.
        c.DrawText(QStringLiteral("Chromium equivalent"), clTeal, 9, -3, true, 0, 0);
        c.DrawText(QStringLiteral("Nickel equivalent"), clTeal, -4, 8, true, 90, 0);
    };
    const auto texts = items(TQRPageItem::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Chromium equivalent"));
    EXPECT_TRUE(texts[0].clip.isEmpty());
    EXPECT_EQ(texts[0].textColor, ColorToQColor(clTeal));
    // Bottom-left at the point.
    const QPointF p = pagePoint(9, -3);
    EXPECT_NEAR(texts[0].rect.left(), p.x(), 0.01);
    EXPECT_NEAR(texts[0].rect.bottom(), p.y(), 0.01);
    EXPECT_EQ(texts[1].angle, 90);
    // Turned upwards around its top-left: its bottom-left lands on the point.
    const QPointF q = pagePoint(-4, 8);
    // The rectangle is stored as it is before turning. A quarter turn upwards around the top-left
    // moves the bottom-left corner from one text height below to one text height to the right.
    EXPECT_NEAR(texts[1].rect.left() + texts[1].rect.height(), q.x(), 0.01);
    EXPECT_NEAR(texts[1].rect.top(), q.y(), 0.01);
}

TEST_F(KvcQRGraphTest, RulerEdgeLinesAreThinInThePreviewAndThickOnPaper)
{
    // Leaves the grid out, so the only lines on the page are the edges of the two rulers.
    graph->SetkvcOptions(TkvcGraphOptions(kgoHasLeftRuller | kgoHasBottomRuller | kgoXAutosize | kgoYAutosize));
    auto edgeWidths = [&](TQRDestination d) {
        std::vector<double> w;
        for (const auto &l : items(TQRPageItem::Line, d))
            w.push_back(l.penWidth);
        return w;
    };
    EXPECT_EQ(edgeWidths(qrdMetafile), (std::vector<double>{1, 1}));
    EXPECT_EQ(edgeWidths(qrdPrinter), (std::vector<double>{3, 3}));
}

TEST_F(KvcQRGraphTest, RectanglesAreLimitedToTheClipRange)
{
    // Spans x -5..50 and y -10..40, beyond the range on all four sides, so what remains is exactly
    // the data area.
    graph->OnPaintGraph = [](QObject *, IkvcCanvas &c) { c.DrawRect(clRed, 0, -5, 40, 50, -10); };
    std::vector<TQRPageItem> rects;
    for (const auto &r : items(TQRPageItem::Rect))
        if (r.penWidth >= 0) // the outline; the fills have no pen
            rects.push_back(r);
    ASSERT_EQ(rects.size(), 1u);
    const QPointF tl = pagePoint(0, 27), br = pagePoint(32, 0);
    EXPECT_NEAR(rects[0].rect.left(), tl.x(), 0.01);
    EXPECT_NEAR(rects[0].rect.top(), tl.y(), 0.01);
    EXPECT_NEAR(rects[0].rect.right(), br.x(), 0.01);
    EXPECT_NEAR(rects[0].rect.bottom(), br.y(), 0.01);
}

TEST_F(KvcQRGraphTest, PrimitivesWithANonFiniteCoordinateLeaveNoItem)
{
    const double nan = std::nan("");
    const auto count = [this](TQRPageItem::Kind kind) { return items(kind).size(); };
    graph->OnPaintGraph = nullptr;
    // Taken without the hook, as the diagram leaves fills and grid lines of its own. Each count
    // generates a whole report.
    const size_t rects = count(TQRPageItem::Rect), lines = count(TQRPageItem::Line),
                 ellipses = count(TQRPageItem::Ellipse), texts = count(TQRPageItem::Text);
    graph->OnPaintGraph = [=](QObject *, IkvcCanvas &c) {
        c.DrawRect(clRed, 1, 5, 20, nan, 2);
        c.DrawLine(clRed, 2, 1, 1, 10, nan);
        c.DrawDot(clRed, nan, 3);
        c.DrawText(QStringLiteral("X"), clRed, HUGE_VAL, 3, true, 0, 0);
    };
    EXPECT_EQ(count(TQRPageItem::Rect), rects);
    EXPECT_EQ(count(TQRPageItem::Line), lines);
    EXPECT_EQ(count(TQRPageItem::Ellipse), ellipses);
    EXPECT_EQ(count(TQRPageItem::Text), texts);
}

TEST_F(KvcQRGraphTest, DotIsRoundAndNotClipped)
{
    // The point (50, 50) is beyond both ranges, yet the dot is kept, whereas a line there would be
    // cut away.
    graph->OnPaint = [](QObject *, IkvcCanvas &c) { c.DrawDot(clGreen, 50, 50); };
    const auto dots = items(TQRPageItem::Ellipse);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_NEAR(dots[0].rect.width(), 10, 0.01);
    EXPECT_EQ(dots[0].brushColor, ColorToQColor(clGreen));
}

TEST_F(KvcQRGraphTest, RulerValuesAreWrittenWithTheirSeparator)
{
    // Adds the ruler to the options from SetUp, which print no values without it.
    graph->SetkvcOptions(graph->Axes().Options | kgoShowRuller);
    graph->SetYRange(10, 21);
    // 700 × 100 / (11 × 140) is 45.5 pixels per unit. At step 0.5 the value 16 is step 32 and 16.5
    // is step 33, so only the first is labelled.
    graph->SetXRange(16, 27);
    QStringList labels;
    for (const auto &t : items(TQRPageItem::Text))
        labels << t.text;
    // About 45 design pixels per unit: a step of 0.5 with one decimal.
    EXPECT_TRUE(labels.contains(QStringLiteral("16,0"))) << labels.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("20,0")));
    EXPECT_FALSE(labels.contains(QStringLiteral("16,5"))); // odd steps get no tick and no label
    // A generous upper bound for both axes together, against a runaway number of labels.
    EXPECT_LE(labels.size(), 2 * 101);
}

} // namespace
