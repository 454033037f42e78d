/*
 * Prints a diagram as an element of a report page. The setters store axis values and rerun the
 * layout; Print lays out once more, fills the backgrounds, draws the grid, hands itself to
 * OnPaintGraph and then OnPaint as the drawing interface, and finishes with rulers, labels and
 * frame. Positions go from data units to whole design pixels and from there to page units. The
 * canvas, page offset and clip range that the drawing calls share are set by Print, and without
 * the canvas those calls draw nothing.
 */
#include "common2/diagram/kvcQRGraph.h"

#include "platform/qr/QRPages.h"

#include <QFontMetricsF>
#include <cmath>
#include <numbers>

namespace {

// Each ruler of a printed diagram writes at most this many ticks and labels;
// a grid draws at most this many lines.
constexpr int kMaxRulerTicks = 101;
// The grid loops normally end at the plot's edge; this bound stops them when a very small scale
// would make them run on.
constexpr int kMaxGridLines = 10000;

// Page units (0.1 mm) of a length in screen pixels at 96 per inch.
double pixelsToPageUnits(double px)
{
    return px * QRPageUnitsPerInch / QRDesignPixelsPerInch;
}

} // namespace

// Scales of 0 make Drawable false, so grid and ruler values appear only once both axes have a
// scale, for instance through autosizing.
TkvcQRGraph::TkvcQRGraph(QObject *parent) : TQRPrintable(parent)
{
    m_axes.XScale = 0;
    m_axes.YScale = 0;
    Color = clWhite;
}

TkvcQRGraph::~TkvcQRGraph() = default;

void TkvcQRGraph::SetkvcOptions(TkvcGraphOptions options)
{
    m_axes.Options = options;
    RecalcScales();
}

void TkvcQRGraph::SetXRange(double min, double max)
{
    m_axes.XMin = min;
    m_axes.XMax = max;
    RecalcScales();
}

void TkvcQRGraph::SetYRange(double min, double max)
{
    m_axes.YMin = min;
    m_axes.YMax = max;
    RecalcScales();
}

void TkvcQRGraph::SetTimeRange(TDateTime min, TDateTime max)
{
    m_axes.TimeMin = min;
    m_axes.TimeMax = max;
    RecalcScales();
}

// A positive offset is stored as 0. The value lasts only on a value axis of fixed scale, because
// Recalc replaces XOffset on an autosized axis and on a time axis.
void TkvcQRGraph::SetXOffset(double v)
{
    m_axes.XOffset = std::min(v, 0.0);
    RecalcScales();
}

void TkvcQRGraph::SetMargins(int left, int top, int right, int bottom)
{
    m_axes.MarginLeft = std::max(left, 0);
    m_axes.MarginTop = std::max(top, 0);
    m_axes.MarginRight = std::max(right, 0);
    m_axes.MarginBottom = std::max(bottom, 0);
    RecalcScales();
}

void TkvcQRGraph::SetRulers(int leftWidth, int bottomHeight)
{
    m_axes.RullerLeftWidth = std::max(leftWidth, 0);
    m_axes.RullerBottomHeight = std::max(bottomHeight, 0);
    RecalcScales();
}

void TkvcQRGraph::RecalcScales()
{
    m_axes.Recalc(Width, Height, true);
}

// The result is a whole design pixel although its type is double, so positions on paper move in
// steps of one such pixel. On an autosized value axis XOffset is about -XMin × XScale, which puts
// XMin at DataLeft.
double TkvcQRGraph::XToPixel(double x) const
{
    return kvcRound(m_axes.DataLeft + m_axes.XOffset + x * m_axes.XScale);
}

double TkvcQRGraph::YToPixel(double y) const
{
    return kvcRound(m_axes.DataBottom - m_axes.YOffset - y * m_axes.YScale);
}

// Undoes XToPixel apart from its rounding and needs an XScale other than 0.
double TkvcQRGraph::PixelToX(double p) const
{
    return (p - m_axes.DataLeft - m_axes.XOffset) / m_axes.XScale;
}

double TkvcQRGraph::PixelToY(double p) const
{
    return (m_axes.DataBottom - m_axes.YOffset - p) / m_axes.YScale;
}

// Sums in millimetres the offset given to Print, the element's own place and the pixel's distance,
// and converts once at the end. The offset is that of the latest Print.
double TkvcQRGraph::pageX(double px) const
{
    return QRMMToPageUnits(m_ofsX + SizeLeft() + QRPixelsToMM(px));
}

double TkvcQRGraph::pageY(double py) const
{
    return QRMMToPageUnits(m_ofsY + SizeTop() + QRPixelsToMM(py));
}

// Empty or inverted rectangles and clNone draw nothing, so callers need not test for a ruler of
// width 0. The brush is put back afterwards.
void TkvcQRGraph::fillPixels(double l, double t, double r, double b, TColor color)
{
    if (!m_canvas || r <= l || b <= t || color == clNone)
        return;
    const TQRBrush old = m_canvas->Brush;
    m_canvas->Brush.Color = color;
    m_canvas->Brush.Style = Qt::SolidPattern;
    m_canvas->FillRect(QRectF(QPointF(pageX(l), pageY(t)), QPointF(pageX(r), pageY(b))));
    m_canvas->Brush = old;
}

// Stage 10 (OnPaintGraph) is held to the data range, stage 20 (OnPaint) may use the margins too,
// except along a value x axis, which keeps XMin..XMax in both. With FrameTop 0, FrameBottom 240,
// DataBottom 220, YOffset 0 and YScale 2, a y range of 0..100 widens to -10..110. A side without a
// margin takes the exact limit rather than one computed back from rounded pixels.
void TkvcQRGraph::computeClipRange()
{
    const TkvcGraphAxes &a = m_axes;
    if (a.TimeAxis()) {
        if (m_stage == 10) {
            m_clipX1 = a.TimeMin;
            m_clipX2 = a.TimeMax;
        } else {
            m_clipX1 = a.MarginLeft < 1 ? a.TimeMin : PixelToX(a.FrameLeft);
            m_clipX2 = a.MarginRight < 1 ? a.TimeMax : PixelToX(a.FrameRight);
        }
    } else {
        m_clipX1 = a.XMin;
        m_clipX2 = a.XMax;
    }
    if (m_stage == 10) {
        m_clipY2 = a.YMin;
        m_clipY1 = a.YMax;
    } else {
        m_clipY2 = a.MarginBottom < 1 ? a.YMin : PixelToY(a.FrameBottom);
        m_clipY1 = a.MarginTop > 0 ? PixelToY(a.FrameTop) : a.YMax;
    }
}

void TkvcQRGraph::Print(double ofsX, double ofsY)
{
    TQRCanvas *canvas = Canvas();
    TQRPrinter *printer = QRPrinter();
    if (!canvas || !printer)
        return;
    // Width and Height may have changed since the last setter call, so the layout is redone before
    // it is read.
    RecalcScales();
    m_canvas = canvas;
    m_ofsX = ofsX;
    m_ofsY = ofsY;
    const TkvcGraphAxes &a = m_axes;
    const double W = a.Width, H = a.Height, L0 = a.PlotLeft, H0 = a.PlotHeight;
    const TQRPen oldPen = canvas->Pen;
    const TQRBrush oldBrush = canvas->Brush;
    const QFont oldFont = canvas->Font;
    const TColor oldFontColor = canvas->FontColor;
    const bool oldTransparent = canvas->TransparentText;
    // Runs on every way out of Print, an exception from a paint handler included. Once m_canvas is
    // null, the drawing calls return at once if a handler kept the reference and uses it later.
    struct Restore
    {
        TkvcQRGraph *g;
        ~Restore()
        {
            g->m_canvas = nullptr;
            g->m_stage = 0;
        }
    } restore{this};

    canvas->Pen.Width = 1;
    canvas->Pen.Color = clBlack;
    fillPixels(0, 0, W, H, ColorOfBackground);
    fillPixels(a.MarginRectLeft, a.MarginRectTop, a.MarginRectRight, a.MarginRectBottom, ColorOfGraph);
    // For rulers, transparent is a matter of order: these are filled before the owner draws, so
    // the drawing shows over them. The others are filled afterwards and cover whatever reaches
    // into them.
    if (a.HasLeftRuler() && (a.Options & kgoTransparentLeftRuller))
        fillPixels(0, 0, L0, H0, ColorOfRuler);
    if (a.HasBottomRuler() && (a.Options & kgoTransparentBottomRuller))
        fillPixels(L0, H0, W, H, ColorOfRuler);
    if ((a.Options & kgoGridLines) && a.Drawable())
        printGrid();

    canvas->Font = Font;
    canvas->FontColor = FontColor;
    if (OnPaintGraph) {
        m_stage = 10;
        computeClipRange();
        OnPaintGraph(this, *this);
    }
    if (OnPaint) {
        m_stage = 20;
        computeClipRange();
        OnPaint(this, *this);
    }
    m_stage = 0;

    canvas->Pen.Width = printer->IsPreviewing() ? 1 : 3;
    canvas->Pen.Color = ColorOfGraph == clBlack ? clWhite : clBlack;
    if (a.HasLeftRuler() && !(a.Options & kgoTransparentLeftRuller)) {
        fillPixels(0, 0, L0, H0, ColorOfRuler);
        canvas->Line(pageX(L0), pageY(0), pageX(L0), pageY(H));
    }
    if (a.HasBottomRuler() && !(a.Options & kgoTransparentBottomRuller)) {
        fillPixels(L0, H0, W, H, ColorOfRuler);
        canvas->Line(pageX(0), pageY(H0), pageX(W), pageY(H0));
    }
    // Filled after both rulers, so the corner shows Color whichever kind they are.
    if (a.HasLeftRuler() && a.HasBottomRuler())
        fillPixels(0, H0, L0, H, Color);
    if ((a.Options & kgoShowRuller) && a.Drawable())
        printRulerValues();

    canvas->Pen = oldPen;
    canvas->Brush = oldBrush;
    // The element's frame (a line on its top edge, say) lies over the picture.
    if (Frame.AnyFrame())
        PrintFrameAndBackground(PageRect(ofsX, ofsY));
    // What the band prints next finds the canvas as it was.
    canvas->Font = oldFont;
    canvas->FontColor = oldFontColor;
    canvas->TransparentText = oldTransparent;
}

void TkvcQRGraph::printGrid()
{
    const TkvcGraphAxes &a = m_axes;
    m_canvas->Pen.Color = ColorOfGrid;
    m_canvas->Pen.Width = 1;
    if (a.Options & kgoXGridLines) {
        const double step = a.TimeAxis() ? a.TimeStep.step : a.XStep.step;
        const double from = a.TimeAxis() ? a.TimeMin : a.XMin;
        // Rounding up gives the first multiple of the step inside the range: from 3 with step 2 it
        // starts at k = 2, the line at 4. Each position is k × step, so no rounding error adds up
        // along the axis.
        long long k = (long long)std::ceil(from / step);
        for (int n = 0; n < kMaxGridLines; ++n, ++k) {
            const double px = XToPixel(k * step);
            if (px > a.DataRectRight)
                break;
            m_canvas->Line(pageX(px), pageY(a.DataRectTop), pageX(px), pageY(a.DataRectBottom));
        }
    }
    if (a.Options & kgoYGridLines) {
        long long k = (long long)std::ceil(a.YMin / a.YStep.step);
        for (int n = 0; n < kMaxGridLines; ++n, ++k) {
            const double py = YToPixel(k * a.YStep.step);
            // Pixels count downwards while values grow upwards, so the loop ends at the upper
            // edge.
            if (py < a.DataRectTop)
                break;
            m_canvas->Line(pageX(a.DataRectLeft), pageY(py), pageX(a.DataRectRight), pageY(py));
        }
    }
}

void TkvcQRGraph::printRulerValues()
{
    const TkvcGraphAxes &a = m_axes;
    TQRCanvas *c = m_canvas;
    const bool values = a.Options & kgoValues;
    c->Pen.Color = ColorOfAxis;
    c->Pen.Width = 1;
    if (values) {
        c->Font = FontOfDescr;
        c->FontColor = FontOfDescrColor;
        c->TransparentText = true;
    }
    const bool time = a.TimeAxis();
    const double step = time ? a.TimeStep.step : a.XStep.step;
    const double base = a.HasBottomRuler() ? a.PlotHeight : a.DataRectBottom;
    long long k = (long long)std::ceil((time ? a.TimeMin : a.XMin) / step);
    for (int n = 0; n < kMaxRulerTicks; ++n, ++k) {
        const double px = XToPixel(k * step);
        if (px > a.DataRectRight)
            break;
        // Tick lengths follow k: with step 0.5 a value axis gets a long tick at multiples of 5 and
        // a medium one at the other whole numbers. Lines in between have length 0 and get a label
        // only with kgoMoreXValues.
        int len = 0;
        if (time)
            len = k % a.TimeStep.longPeriod == 0 ? 10 : k % a.TimeStep.mediumPeriod == 0 ? 5 : 0;
        else
            len = k % 10 == 0 ? 10 : k % 2 == 0 ? 5 : 0;
        if (len)
            c->Line(pageX(px), pageY(base), pageX(px), pageY(base + len));
        if ((len || (a.Options & kgoMoreXValues)) && values) {
            TFormatSettings fs;
            fs.DecimalSeparator = DecimalSeparator;
            QString label = time ? FormatDateTime(a.TimeStep.format, k * step + a.BaseDay, fs)
                                 : FormatGridValue(a.XStep.format, k * step, DecimalSeparator);
            if (kvcFormatValueProc)
                kvcFormatValueProc(this, time ? fcTimeAxis : fcXAxis, k * step, step,
                                   time ? a.TimeStep.format : a.XStep.format, label);
            if (time && (a.Options & kgoVerticalBottomDescr)) {
                c->Font = FontOfText;
                c->FontColor = FontOfTextColor;
                // Right- and bottom-aligned at the point, turned by 90 degrees:
                // the text runs upwards and ends at the point.
                const double w = c->TextWidth(label), h = c->TextHeight(label);
                const double ang = std::numbers::pi / 2;
                const double dx = w, dy = h;
                // At a quarter turn the cosine is 0 and the sine 1: a label 50 wide and 12 high
                // gets its corner 12 units left of the point and 50 below it.
                const double x0 = pageX(px) - (dx * std::cos(ang) + dy * std::sin(ang));
                const double y0 = pageY(base + 4) - (-dx * std::sin(ang) + dy * std::cos(ang));
                c->TextOutRotated(x0, y0, 90, label);
                c->Font = FontOfDescr;
                c->FontColor = FontOfDescrColor;
            } else {
                c->TextOut(pageX(px), pageY(base + 4), label);
            }
        }
    }
    const double ruler = a.HasLeftRuler() ? a.PlotLeft : a.DataRectLeft;
    k = (long long)std::ceil(a.YMin / a.YStep.step);
    for (int n = 0; n < kMaxRulerTicks; ++n, ++k) {
        const double value = k * a.YStep.step;
        const double py = YToPixel(value);
        if (py < a.DataRectTop)
            break;
        const int len = k % 10 == 0 ? 10 : k % 2 == 0 ? 5 : 0;
        if (len)
            c->Line(pageX(ruler - len), pageY(py), pageX(ruler), pageY(py));
        if ((len || (a.Options & kgoMoreYValues)) && values) {
            QString label = FormatGridValue(a.YStep.format, value, DecimalSeparator);
            if (kvcFormatValueProc)
                kvcFormatValueProc(this, fcYAxis, value, a.YStep.step, a.YStep.format, label);
            // TextWidth is already in page units, so it is subtracted after the conversion; the
            // label ends 4 pixels left of the ruler's edge.
            c->TextOut(pageX(ruler - 4) - c->TextWidth(label), pageY(py), label);
        }
    }
    c->TransparentText = false;
}

// --- the drawing interface ------------------------------------------------------------------------------

void TkvcQRGraph::DrawLine(TColor color, int width, double x1, double y1, double x2, double y2)
{
    if (!m_canvas || !kvcFinite({x1, y1, x2, y2}))
        return;
    if (!ClipLineToRange(x1, y1, x2, y2, m_clipX1, m_clipY1, m_clipX2, m_clipY2))
        return;
    // The pen is not put back: a later DrawLine or DrawDot with clNone goes on in the colour set
    // here.
    if (color != clNone)
        m_canvas->Pen.Color = color;
    // Two pixels are 5.29 tenths of a millimetre and give a pen of 5; a width of 0 or less gives
    // 1.
    m_canvas->Pen.Width = std::max(1, kvcRound(pixelsToPageUnits(width)));
    m_canvas->Line(pageX(XToPixel(x1)), pageY(YToPixel(y1)), pageX(XToPixel(x2)), pageY(YToPixel(y2)));
}

// Draws a round dot whose size, StdDotSize, counts page units here rather than pixels. It is not
// compared with the clip range; a handler can get the limits from GetClipRange. With kgoEmptyDot
// the canvas keeps its current brush.
void TkvcQRGraph::DrawDot(TColor color, double x, double y)
{
    if (!m_canvas || !kvcFinite({x, y}))
        return;
    if (color != clNone)
        m_canvas->Pen.Color = color;
    const TQRBrush old = m_canvas->Brush;
    if (!(m_axes.Options & kgoEmptyDot)) {
        m_canvas->Brush.Color = m_canvas->Pen.Color;
        m_canvas->Brush.Style = Qt::SolidPattern;
    }
    const int s = StdDotSize;
    const double px = pageX(XToPixel(x)), py = pageY(YToPixel(y));
    const int oldWidth = m_canvas->Pen.Width;
    m_canvas->Pen.Width = 1;
    // The integer halves add up to the full size: 4 gives 2 and 2, 5 gives 2 and 3.
    m_canvas->Ellipse(QRectF(QPointF(px - s / 2, py - s / 2), QPointF(px + (s + 1) / 2, py + (s + 1) / 2)));
    m_canvas->Pen.Width = oldWidth;
    m_canvas->Brush = old;
}

void TkvcQRGraph::DrawText(const QString &text, TColor color, double x, double y, bool transparent, int angle,
                           quint8 flags)
{
    if (!m_canvas || text.isEmpty() || !kvcFinite({x, y}))
        return;
    TQRCanvas *c = m_canvas;
    const QFont oldFont = c->Font;
    const TColor oldColor = c->FontColor;
    const bool oldTransparent = c->TransparentText;
    const TQRBrush oldBrush = c->Brush;
    c->TransparentText = transparent;
    c->Brush.Color = ColorOfGraph;
    c->Brush.Style = Qt::SolidPattern;
    const double px = pageX(XToPixel(x)), py = pageY(YToPixel(y));
    // The font below depends on the angle asked for, the way of writing on the corrected one: 360
    // degrees takes FontOfText but is written unrotated.
    const int a = angle == 0 ? 0 : CorrectTextAngle(angle, m_axes.XScale, m_axes.YScale);
    if (angle != 0) {
        c->Font = FontOfText;
        c->FontColor = FontOfTextColor;
    } else if (color != clNone) {
        c->FontColor = color;
    }
    const double w = c->TextWidth(text), h = c->TextHeight(text);
    // QFontMetricsF does not measure in the canvas's page units, so only the ratio is taken from
    // it: ascent 12 of height 15 with h 40 gives 32. The lower bound of 1 avoids dividing by 0.
    const double ascent = h * QFontMetricsF(c->Font).ascent() / std::max(1.0, QFontMetricsF(c->Font).height());
    double dx = 0, dy = 0;
    kvcTextAnchor(flags, w, h, ascent, dx, dy);
    if (a == 0) {
        c->TextOut(px - dx, py - dy, text);
    } else {
        // The box turns around its top-left corner: place that corner so
        // that the anchor lands on the point.
        const double r = a * std::numbers::pi / 180.0;
        // Turned by a, the anchor lies at (dx cos + dy sin, -dx sin + dy cos) from the corner,
        // with y pointing down. For 90 degrees, dx 50 and dy 0 the corner goes 50 units below the
        // point and the text climbs to it.
        const double x0 = px - (dx * std::cos(r) + dy * std::sin(r));
        const double y0 = py - (-dx * std::sin(r) + dy * std::cos(r));
        c->TextOutRotated(x0, y0, a, text);
    }
    c->Font = oldFont;
    c->FontColor = oldColor;
    c->TransparentText = oldTransparent;
    c->Brush = oldBrush;
}

// Gives the limits computed for the handler now running, so it can leave out data that would not
// show.
void TkvcQRGraph::GetClipRange(double &x1, double &y1, double &x2, double &y2)
{
    x1 = m_clipX1;
    y1 = m_clipY1;
    x2 = m_clipX2;
    y2 = m_clipY2;
}

// Pen and brush are put back, so unlike DrawLine this leaves no colour behind for later clNone
// calls. An outline takes the pen width in force, for example the one the last DrawLine set.
void TkvcQRGraph::DrawRect(TColor color, quint8 flags, double x1, double y1, double x2, double y2)
{
    if (!m_canvas || !kvcFinite({x1, y1, x2, y2}))
        return;
    // Corners limited to the clip range; (x1, y1) is the upper left.
    x1 = std::max(x1, m_clipX1);
    y1 = std::min(y1, m_clipY1);
    x2 = std::min(x2, m_clipX2);
    y2 = std::max(y2, m_clipY2);
    const QRectF r =
        QRectF(QPointF(pageX(XToPixel(x1)), pageY(YToPixel(y1))), QPointF(pageX(XToPixel(x2)), pageY(YToPixel(y2))))
            .normalized();
    TQRCanvas *c = m_canvas;
    const TQRPen oldPen = c->Pen;
    const TQRBrush oldBrush = c->Brush;
    if (!(flags & 1)) {
        c->Pen.Color = color;
        c->Brush.Style = Qt::NoBrush;
        c->Rectangle(r);
    } else if (flags & 2) {
        c->Pen.Color = color;
        c->Brush.Color = color;
        c->Brush.Style = Qt::SolidPattern;
        c->Rectangle(r);
    } else {
        c->Brush.Color = color;
        c->Brush.Style = Qt::SolidPattern;
        c->FillRect(r);
    }
    c->Pen = oldPen;
    c->Brush = oldBrush;
}
