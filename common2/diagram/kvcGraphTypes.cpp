/*
 * Lays out the axes of a diagram: from ranges, margins, rulers and surface size it derives pixel
 * scales, plot rectangles and grid steps, and it supplies rounding, text angle, clipping and label
 * helpers. Recalc settles y, then x, and last picks the grid steps from the scales it has found.
 * An autosized axis gets its scale from the range; a fixed one gets its pixels from the scale.
 * Drawable judges what Recalc left behind, so it is asked afterwards.
 */
#include "common2/diagram/kvcGraphTypes.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPixelLimit = 1073741824.0; // 2^30

struct GridRow
{
    double threshold;
    double step;
    const char *format;
};

// Threshold × step is 10 in every row but the last.
const GridRow kGridRows[] = {
    {1000, 0.01, "%.2f"},  {500, 0.02, "%.2f"},   {200, 0.05, "%.2f"},    {100, 0.1, "%.1f"},
    {50, 0.2, "%.1f"},     {20, 0.5, "%.1f"},     {10, 1, "%.0f"},        {5, 2, "%.0f"},
    {2, 5, "%.0f"},        {1, 10, "%.0f"},       {0.5, 20, "%.0f"},      {0.2, 50, "%.0f"},
    {0.1, 100, "%.0f"},    {0.05, 200, "%.0f"},   {0.02, 500, "%.0f"},    {0.01, 1000, "%.0f"},
    {0.005, 2000, "%.0f"}, {0.002, 5000, "%.0f"}, {0.001, 10000, "%.0f"}, {0.0001, 100000, "%.0f"},
};

constexpr double kSecond = 1.0 / 86400;
constexpr double kMinute = 1.0 / 1440;
constexpr double kHour = 1.0 / 24;

int truncPixel(double v)
{
    // Converting a NaN or an out-of-range double to int is undefined in C++, so both are dealt
    // with before the cast.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), -kPixelLimit, kPixelLimit));
}

// The margin of one side when the range spans `extent` pixels.
int marginPixels(int extent, int margin, int other, bool percent)
{
    if (!percent)
        return margin;
    return kvcRound(double(extent) * margin / (100.0 + margin + other));
}

} // namespace

int kvcRound(double value)
{
    if (!std::isfinite(value))
        return 0;
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    return int(std::clamp(std::nearbyint(value), -kPixelLimit, kPixelLimit));
}

// Rows run from fine to coarse, so the first fit is the finest step whose lines stand more than 14
// pixels apart. At 20 pixels per unit the row 20 needs more than 28 and fails, while the row 10
// needs more than 14 and fits: step 1.
TkvcGridStep SelectGridStep(double scale, int startRow)
{
    for (int i = std::max(0, startRow); i < int(std::size(kGridRows)); ++i)
        if (kGridRows[i].threshold * 1.4 < scale)
            return {kGridRows[i].step, QString::fromLatin1(kGridRows[i].format)};
    return {};
}

// p is pixels per day. Limits are tested from the largest down, so each test relies on the earlier
// ones having failed. The two periods count grid lines: one-minute steps with 10 and 5 give a long
// tick every ten minutes and a medium one every five.
TkvcTimeStep SelectTimeStep(double p, bool daysGrid, bool reportVariant)
{
    TkvcTimeStep s;
    s.format = QStringLiteral("yyyy.mm.dd");
    s.longPeriod = 10;
    s.mediumPeriod = 2;
    auto set = [&s](double step, const char *format, int l, int m) {
        s.step = step;
        s.format = QString::fromLatin1(format);
        s.longPeriod = l;
        s.mediumPeriod = m;
        return s;
    };
    if (daysGrid && p > 6)
        return set(1, "d mmm", 7, 7);
    if (p > 1200000)
        return set(kSecond, "h:nn:ss", 10, 5);
    if (p > 400000)
        return set(10 * kSecond, reportVariant ? "h:nn" : "h:nn:ss", 6, 2);
    if (p > 180000)
        return set(10 * kSecond, "h:nn", 6, 3);
    if (p > 20000)
        return set(kMinute, "h:nn", 10, 5);
    if (p > 10000)
        return set(2 * kMinute, "h:nn", 15, 5);
    if (p > 3600)
        return set(5 * kMinute, "h:nn", 6, 2);
    if (p > 1400)
        return set(10 * kMinute, "d, h", 6, 3);
    if (p > 480)
        return set(30 * kMinute, "d, h", 4, 2);
    if (p > 240)
        return set(kHour, "d", 12, 6);
    if (p > 120)
        return set(2 * kHour, "d", 12, 3);
    if (p > 60)
        return set(4 * kHour, "d", 6, 3);
    if (p > 6)
        return set(1, "d mmm", 7, 7);
    if (p > 1)
        return set(7, "d mmm", 10, 2);
    if (p > 0.1)
        return set(140, "yyyy.mm.dd", 10, 2);
    if (p > 0.01)
        return set(1400, "yyyy.mm.dd", 10, 2);
    if (p > 0.001)
        return set(14000, "yyyy.mm.dd", 10, 2);
    return set(140000, "yyyy.mm.dd", 10, 2);
}

// On scales of 1 and 2 pixels per unit, 45 degrees becomes 63 and 135 becomes 117.
int CorrectTextAngle(int angle, double xScale, double yScale)
{
    int a = angle % 360;
    if (a < 0)
        a += 360;
    if (a % 90 == 0 || !(xScale > 0) || !(yScale > 0) || !std::isfinite(xScale) || !std::isfinite(yScale))
        return a;
    // The direction of the text in data units, seen on axes of unequal
    // scales; atan2 keeps the quadrant, so a text pointing left stays so.
    const double rad = a * std::numbers::pi / 180.0;
    int c = kvcRound(std::atan2(std::sin(rad) * yScale, std::cos(rad) * xScale) * 180.0 / std::numbers::pi);
    c %= 360;
    // atan2 answers between -180 and 180: 225 degrees on scales 1 and 2 comes out as -117 and is
    // returned as 243.
    if (c < 0)
        c += 360;
    return c;
}

// Works on the caller's variables: the ends may come back swapped, and changed even when the
// result is false. With x and y both 0..10, the segment (-5, 4) to (15, 14) becomes (0, 6.5) to
// (10, 11.5) by the x cuts, then (0, 6.5) to (7, 10) by the y cut.
bool ClipLineToRange(double &ax, double &ay, double &bx, double &by, double x1, double y1, double x2, double y2)
{
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    auto outside = [&] { return ax >= x2 || bx <= x1 || (ay >= y1 && by >= y1) || (ay <= y2 && by <= y2); };
    if (outside())
        return false;
    // Here bx lies beyond x1, so bx - ax is not 0; a vertical segment between the limits skips
    // both x cuts.
    if (ax < x1) {
        ay += (by - ay) * (x1 - ax) / (bx - ax);
        ax = x1;
    }
    if (bx > x2) {
        by = ay + (by - ay) * (x2 - ax) / (bx - ax);
        bx = x2;
    }
    // A segment passing outside a corner is found only now. Without this second test cutY would
    // push its ends beyond the x limits.
    if ((ay >= y1 && by >= y1) || (ay <= y2 && by <= y2))
        return false;
    auto cutY = [](double &px, double &py, double qx, double qy, double y) {
        px += (qx - px) * (y - py) / (qy - py);
        py = y;
    };
    if (ay > y1)
        cutY(ax, ay, bx, by, y1);
    else if (ay < y2)
        cutY(ax, ay, bx, by, y2);
    if (by > y1)
        cutY(bx, by, ax, ay, y1);
    else if (by < y2)
        cutY(bx, by, ax, ay, y2);
    return true;
}

QString FormatGridValue(const QString &format, double value, QChar decimalSeparator)
{
    static const QRegularExpression digits(QStringLiteral("^%\\.(\\d)f$"));
    const QRegularExpressionMatch m = digits.match(format);
    const int decimals = m.hasMatch() ? m.captured(1).toInt() : 0;
    QString text = QString::number(value, 'f', decimals);
    // k × step may land a hair below zero: no "-0".
    static const QRegularExpression negativeZero(QStringLiteral("^-0(\\.0*)?$"));
    // The sign goes only when all digits are 0: -0.004 with two decimals prints 0.00, while -0.01
    // keeps its minus.
    if (negativeZero.match(text).hasMatch())
        text.remove(0, 1);
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

// A TimeMin of 45000 gives 44991 / 7 = 6427, and 6427 × 7 + 2 = 44991, nine days earlier.
int TkvcGraphAxes::BaseDayFor(TDateTime timeMin)
{
    // Day 2 is a Monday; C++ division truncates toward zero as the rule asks.
    return (kvcRound(timeMin - 9) / 7) * 7 + 2;
}

bool TkvcGraphAxes::Drawable() const
{
    auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    if (Width <= PlotLeft || PlotHeight <= 0)
        return false;
    if (!positive(XScale) || !positive(YScale))
        return false;
    const double xs = TimeAxis() ? TimeStep.step : XStep.step;
    if (!positive(xs) || !positive(YStep.step))
        return false;
    return DataRectRight > DataRectLeft && DataRectBottom > DataRectTop;
}

// Overwrites the published scale and offset of an autosized axis, so values set there by hand last
// only on an axis of fixed scale.
void TkvcGraphAxes::Recalc(int W, int H, bool report)
{
    Width = W;
    Height = H;
    const int L0 = HasLeftRuler() ? RullerLeftWidth : 0;
    const int H0 = HasBottomRuler() ? H - RullerBottomHeight : H;
    PlotLeft = L0;
    PlotHeight = H0;
    const int ML = MarginLeft, MT = MarginTop, MR = MarginRight, MB = MarginBottom;
    BaseDay = BaseDayFor(TimeMin);

    // Y axis.
    if ((Options & kgoYAutosize) && YMin + 1e-7 < YMax) {
        FrameTop = 0;
        FrameBottom = H0;
        // Margins are percentages of the data range: with H0 240, margins 10 and 10 and a range of
        // 100 units, d is 120, YScale 2, DataBottom 220 and DataTop 20.
        if (Options & kgoYmarginproc) {
            const double d = MT + 100.0 + MB;
            YScale = H0 * 100.0 / ((YMax - YMin) * d);
            DataBottom = H0 - kvcRound(H0 * MB / d);
            DataTop = DataBottom - kvcRound(H0 * 100.0 / d);
        } else {
            DataBottom = H0 - MB;
            DataTop = MT;
            YScale = double(DataBottom - DataTop) / (YMax - YMin);
        }
        YOffset = kvcRound(-YMin * YScale);
        DataRectTop = DataTop;
        DataRectBottom = DataBottom;
        MarginRectTop = 0;
        MarginRectBottom = H0;
    } else {
        // With a fixed scale the range may lie partly or wholly off the surface, so the rectangles
        // below are clamped to it.
        DataBottom = truncPixel(H0 - YOffset - YMin * YScale);
        DataTop = truncPixel(H0 - YOffset - YMax * YScale);
        const int e = DataBottom - DataTop;
        const bool pc = Options & kgoYmarginproc;
        FrameTop = DataTop - marginPixels(e, MT, MB, pc);
        FrameBottom = DataBottom + marginPixels(e, MB, MT, pc);
        // std::clamp needs an upper bound that is not below the lower one, and H0 is negative when
        // the ruler is taller than the surface.
        DataRectTop = std::clamp(DataTop, 0, std::max(0, H0));
        DataRectBottom = std::clamp(DataBottom, 0, std::max(0, H0));
        MarginRectTop = std::clamp(FrameTop, 0, std::max(0, H0));
        MarginRectBottom = std::clamp(FrameBottom, 0, std::max(0, H0));
    }

    // X axis.
    const bool time = TimeAxis();
    const double lo = time ? TimeMin : XMin;
    const double hi = time ? TimeMax : XMax;
    // An empty or reversed range cannot yield a scale and takes the fixed-scale branch. Times must
    // differ by more than 2e-5 days, about 1.7 seconds.
    const bool autosize = (Options & kgoXAutosize) && (time ? TimeMin + 2e-5 < TimeMax : XMax > XMin);
    if (autosize) {
        FrameLeft = L0;
        FrameRight = W;
        if (Options & kgoXmarginproc) {
            const double d = ML + 100.0 + MR;
            XScale = (W - L0) * 100.0 / ((hi - lo) * d);
            DataLeft = L0 + kvcRound((W - L0) * ML / d);
            DataRight = DataLeft + kvcRound((W - L0) * 100.0 / d);
        } else {
            DataLeft = L0 + ML;
            DataRight = W - MR;
            XScale = double(DataRight - DataLeft) / (hi - lo);
        }
        if (!time) {
            XOffset = report ? kvcRound(-XMin * XScale) : -XMin * XScale;
        } else if (report) {
            XOffset = kvcRound(-TimeMin * XScale);
            TimeOffset = XOffset;
        } else {
            // Counted from BaseDay the offset stays small: TimeMin 45000, BaseDay 44991 and 10
            // pixels a day give TimeOffset -90 and XOffset -450000.
            TimeOffset = (BaseDay - TimeMin) * XScale;
            XOffset = -TimeMin * XScale;
        }
    } else {
        if (!time) {
            DataLeft = L0 + kvcRound(XOffset);
            const double right = L0 + XOffset + XMax * XScale;
            DataRight = report ? truncPixel(right) : kvcRound(right);
        } else if (report) {
            XOffset = TimeOffset;
            DataLeft = kvcRound(L0 + XOffset + TimeMin * XScale);
            DataRight = kvcRound(L0 + XOffset + TimeMax * XScale);
        } else {
            XOffset = TimeOffset - BaseDay * XScale;
            DataLeft = kvcRound(L0 + TimeOffset + XScale * (TimeMin - BaseDay));
            DataRight = kvcRound(DataLeft + TimeOffset + XScale * (TimeMax - BaseDay));
        }
        const int e = DataRight - DataLeft;
        const bool pc = Options & kgoXmarginproc;
        FrameLeft = DataLeft - marginPixels(e, ML, MR, pc);
        FrameRight = DataRight + marginPixels(e, MR, ML, pc);
    }
    // Each edge is limited on one side only, so a data range off the surface leaves left beyond
    // right, which Drawable rejects.
    DataRectLeft = std::max(DataLeft, L0);
    DataRectRight = std::min(DataRight, W);
    MarginRectLeft = std::max(FrameLeft, L0);
    MarginRectRight = std::min(FrameRight, W);

    // Grid steps.
    const double xs = (Options & kgoXRareGridLines) ? XScale / 4 : XScale;
    if (time)
        TimeStep = SelectTimeStep(xs, Options & kgoDaysGrid, report);
    else
        XStep = SelectGridStep(xs, report && (Options & kgoIntegerXGrid) ? 6 : 0);
    const double ys = (Options & kgoYRareGridLines) ? YScale / 4 : YScale;
    // Row 6 has step 1, so the integer option rules out fractional steps at any scale.
    YStep = SelectGridStep(ys, report && (Options & kgoIntegerYGrid) ? 6 : 0);
}
