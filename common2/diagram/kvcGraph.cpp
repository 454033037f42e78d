/*
 * Paints a chart surface with background, grid and rulers, and lets event handlers draw on it in
 * data coordinates. The axes record m_axes holds the settings and the pixel layout derived from
 * them; setters change it, recalculate and ask for a repaint. XToPixel and YToPixel map values
 * through it for the grid, the rulers and the Draw methods alike, so all of them line up. PaintTo
 * fixes the layer order and sets m_painter for the handlers; outside it the Draw methods do
 * nothing.
 */
#include "common2/diagram/kvcGraph.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {

// No grid or ruler loop runs longer than this, whatever the axes say.
constexpr int kMaxLines = 10000;

QColor qc(TColor c)
{
    return ColorToQColor(c);
}

} // namespace

TkvcGraph::TkvcGraph(QWidget *parent) : TPanel(parent)
{
    setCaption(QString());
    setFrameShape(QFrame::NoFrame);
    // Tells Qt not to erase the background before painting. PaintTo must therefore cover the whole
    // surface itself, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Both fonts start as copies of the widget's font and do not follow later changes to it.
    m_fontOfText = font();
    m_fontOfDescr = font();
    RecalcScales();
}

TkvcGraph::~TkvcGraph() = default;

void TkvcGraph::changed()
{
    // The scales must be renewed before the repaint, which reads only the stored layout and does
    // not recalculate it.
    RecalcScales();
    update();
}

void TkvcGraph::setColour(TColor &field, TColor value)
{
    // Colours do not affect the layout, so a repaint is enough and the scales stay as they are.
    if (field == value)
        return;
    field = value;
    update();
}

void TkvcGraph::SetkvcOptions(TkvcGraphOptions options)
{
    if (m_axes.Options == options)
        return;
    m_axes.Options = options;
    changed();
}

// Generates the setters for axis values that are stored as given. An equal value returns early,
// which saves the recalculation and repaint. SetXOffset is written out below because it limits its
// value first.
#define KVC_GRAPH_SETTER(Name, field)                                                                                  \
    void TkvcGraph::Set##Name(double v)                                                                                \
    {                                                                                                                  \
        if (m_axes.field == v)                                                                                         \
            return;                                                                                                    \
        m_axes.field = v;                                                                                              \
        changed();                                                                                                     \
    }
KVC_GRAPH_SETTER(XScale, XScale)
KVC_GRAPH_SETTER(XMax, XMax)
KVC_GRAPH_SETTER(XMin, XMin)
KVC_GRAPH_SETTER(YScale, YScale)
KVC_GRAPH_SETTER(YOffset, YOffset)
KVC_GRAPH_SETTER(YMax, YMax)
KVC_GRAPH_SETTER(YMin, YMin)
KVC_GRAPH_SETTER(TimeOffset, TimeOffset)
KVC_GRAPH_SETTER(TimeMax, TimeMax)
KVC_GRAPH_SETTER(TimeMin, TimeMin)
#undef KVC_GRAPH_SETTER

void TkvcGraph::SetXOffset(double v)
{
    // The offset is added in XToPixel, so a limit of 0 lets the content move left of its start but
    // never right. Limiting before the comparison makes a call with 5 at offset 0 a no-op.
    v = std::min(v, 0.0);
    if (m_axes.XOffset == v)
        return;
    m_axes.XOffset = v;
    changed();
}

void TkvcGraph::SetMargins(int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::max(right, 0);
    bottom = std::max(bottom, 0);
    // Compared after the negative values were raised to 0, and changed together so that four
    // margins cost one recalculation.
    if (left == m_axes.MarginLeft && top == m_axes.MarginTop && right == m_axes.MarginRight
        && bottom == m_axes.MarginBottom)
        return;
    m_axes.MarginLeft = left;
    m_axes.MarginTop = top;
    m_axes.MarginRight = right;
    m_axes.MarginBottom = bottom;
    changed();
}

void TkvcGraph::SetRullerLeftWidth(int v)
{
    v = std::max(v, 0);
    if (m_axes.RullerLeftWidth == v)
        return;
    m_axes.RullerLeftWidth = v;
    // The width is stored even when no left ruler is in use. A later change of options
    // recalculates anyway and finds it there.
    if (m_axes.HasLeftRuler())
        changed();
}

void TkvcGraph::SetRullerBottomHeight(int v)
{
    v = std::max(v, 0);
    if (m_axes.RullerBottomHeight == v)
        return;
    m_axes.RullerBottomHeight = v;
    if (m_axes.HasBottomRuler())
        changed();
}

void TkvcGraph::SetFontOfText(const QFont &font)
{
    // Fonts play no part in the axis layout; the painting code measures its text anew each time.
    m_fontOfText = font;
    update();
}

void TkvcGraph::SetFontOfDescr(const QFont &font)
{
    m_fontOfDescr = font;
    update();
}

void TkvcGraph::RecalcScales()
{
    m_axes.Recalc(width(), height(), false);
}

void TkvcGraph::RecalcScalesForSize(int w, int h)
{
    // Prepares the layout for a surface of another size, since PaintTo takes its width and height
    // from the axes and not from the widget. The next resize or axis change returns to the
    // widget's size, so call this directly before PaintTo.
    m_axes.Recalc(w, h, false);
}

int TkvcGraph::XToPixel(double x) const
{
    // On a time axis x is counted from BaseDay and shifted by TimeOffset in place of XOffset. On a
    // value axis with DataLeft 40, XOffset -10 and XScale 2, x = 25 lands on pixel 80.
    if (m_axes.TimeAxis())
        return kvcRound(m_axes.DataLeft + m_axes.TimeOffset + m_axes.XScale * (x - m_axes.BaseDay));
    return kvcRound(m_axes.DataLeft + m_axes.XOffset + m_axes.XScale * x);
}

int TkvcGraph::YToPixel(double y) const
{
    // Pixels grow downwards and values upwards, hence the subtraction: with DataBottom 200, no
    // offset and YScale 2, the value 30 lies at pixel 140.
    return kvcRound(m_axes.DataBottom - m_axes.YOffset - y * m_axes.YScale);
}

double TkvcGraph::PixelToX(int p) const
{
    // Inverse of XToPixel up to its rounding: pixel 80 from the example there gives (80 - 40 + 10)
    // / 2 = 25. The scale must not be 0.
    if (m_axes.TimeAxis())
        return (p - m_axes.DataLeft - m_axes.TimeOffset) / m_axes.XScale + m_axes.BaseDay;
    return (p - m_axes.DataLeft - m_axes.XOffset) / m_axes.XScale;
}

double TkvcGraph::PixelToY(int p) const
{
    // Needs a YScale other than 0, like its counterpart for x.
    return (m_axes.DataBottom - m_axes.YOffset - p) / m_axes.YScale;
}

void TkvcGraph::resizeEvent(QResizeEvent *event)
{
    TPanel::resizeEvent(event);
    // Done before the handler is called, so that it already sees the scales of the new size.
    RecalcScales();
    if (OnResize)
        OnResize(this);
}

void TkvcGraph::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    PaintTo(p, event->rect());
}

void TkvcGraph::PaintTo(QPainter &p, const QRect &clip)
{
    const TkvcGraphAxes &a = m_axes;
    const int W = a.Width, H = a.Height, L0 = a.PlotLeft, H0 = a.PlotHeight;
    // Kept in a member so that a handler can ask GetClipRange which data range needs drawing.
    m_clip = clip;
    p.save();
    p.setClipRect(clip);
    // Right and bottom are exclusive here, and empty or inverted rectangles are skipped, so
    // callers need not check the layout first.
    auto fill = [&p](int l, int t, int r, int b, TColor c) {
        if (r > l && b > t)
            p.fillRect(QRect(l, t, r - l, b - t), qc(c));
    };
    // Whatever no step below covers (a surface smaller than its rulers).
    fill(0, 0, W, H, m_colorOfBackground);

    // Around the margin rectangle, then the rectangle itself.
    fill(L0, 0, a.MarginRectLeft, H0, m_colorOfBackground);
    fill(a.MarginRectLeft, 0, W, a.MarginRectTop, m_colorOfBackground);
    fill(a.MarginRectRight, 0, W, H0, m_colorOfBackground);
    fill(a.MarginRectLeft, a.MarginRectBottom, W, H0, m_colorOfBackground);
    fill(a.MarginRectLeft, a.MarginRectTop, a.MarginRectRight, a.MarginRectBottom, m_colorOfGraph);
    // The opaque box of DrawText and the empty dots of DrawDot use this colour, so they blend into
    // the plot.
    m_brushColor = qc(m_colorOfGraph);

    const bool leftReached = clip.left() <= L0;
    // QRect::bottom() is the last row inside, so 1 is added to compare edges: a clip of rows 0 to
    // 199 reaches a ruler that starts at 200.
    const bool bottomReached = clip.bottom() + 1 >= H0;
    // Transparent rulers are filled before the handlers run, so drawings that reach into them stay
    // visible. Opaque ones are filled after the handlers and cover such drawings.
    if (a.HasLeftRuler() && (a.Options & kgoTransparentLeftRuller) && leftReached)
        fill(0, 0, L0, H0, m_colorOfRuler);
    if (a.HasBottomRuler() && (a.Options & kgoTransparentBottomRuller) && bottomReached)
        fill(L0, H0, W, H, m_colorOfRuler);

    // paintGrid divides by the step without a check of its own, so it runs only when the axes
    // report that they can be drawn.
    if ((a.Options & kgoGridLines) && a.Drawable())
        paintGrid(p);

    m_painter = &p;
    m_penColor = Qt::black;
    // Clears m_painter however this function is left, an exception from a handler included.
    // Otherwise a later Draw call would use a painter that no longer exists.
    struct Reset
    {
        QPainter *&painter;
        ~Reset() { painter = nullptr; }
    } reset{m_painter};
    // Saving and restoring keeps the handler's pen, font and clip changes out of later steps. The
    // strip filled afterwards covers whatever the handler drew into the bottom margin.
    if (OnPaintGraph) {
        p.save();
        OnPaintGraph(this, *this);
        p.restore();
        if (a.MarginBottom > 0)
            fill(L0, a.MarginRectBottom - a.MarginBottom, W, a.MarginRectBottom, m_colorOfGraph);
    }
    // Runs after that strip, so its drawings may stay in the bottom margin. The current pen colour
    // is a member and carries over from the first handler.
    if (OnPaint) {
        p.save();
        OnPaint(this, *this);
        p.restore();
    }

    // The separating lines must stand out from the plot: white on exactly clBlack, black on every
    // other colour.
    const QColor edge = m_colorOfGraph == clBlack ? QColor(Qt::white) : QColor(Qt::black);
    p.setPen(QPen(edge, 1));
    if (a.HasLeftRuler() && !(a.Options & kgoTransparentLeftRuller) && leftReached) {
        fill(0, 0, L0, H0, m_colorOfRuler);
        p.drawLine(L0, 0, L0, H);
    }
    if (a.HasBottomRuler() && !(a.Options & kgoTransparentBottomRuller) && bottomReached) {
        fill(L0, H0, W, H, m_colorOfRuler);
        p.drawLine(0, H0, W, H0);
    }
    // The corner below the left ruler belongs to neither ruler. Filling it last also hides the
    // part of the horizontal edge that runs left of the plot.
    if (a.HasLeftRuler() && a.HasBottomRuler() && leftReached && bottomReached)
        fill(0, H0, L0, H, m_color);

    // Ticks and labels come last so that no fill covers them. Without a ruler they sit at the edge
    // of the data area, so the test against the ruler's position does not apply.
    if ((a.Options & kgoShowRuller) && a.Drawable()) {
        if (bottomReached || !a.HasBottomRuler())
            paintXRuler(p);
        if (leftReached || !a.HasLeftRuler())
            paintYRuler(p);
    }
    p.restore();
}

void TkvcGraph::paintGrid(QPainter &p)
{
    const TkvcGraphAxes &a = m_axes;
    p.setPen(QPen(qc(m_colorOfGrid), 1));
    if (a.Options & kgoXGridLines) {
        const bool time = a.TimeAxis();
        const double step = time ? a.TimeStep.step : a.XStep.step;
        // Finds the first multiple of the step at or above the minimum: from 12 with step 5, k is
        // 3 and the first line is at 15. Multiplying k afresh each time avoids the rounding drift
        // of repeated addition.
        long long k = (long long)std::ceil(time ? (a.TimeMin - a.BaseDay) / step : a.XMin / step);
        for (int n = 0; n < kMaxLines; ++n, ++k) {
            const int px = XToPixel(time ? k * step + a.BaseDay : k * step);
            if (px > a.DataRectRight)
                break;
            p.drawLine(px, a.DataRectTop, px, a.DataRectBottom);
        }
    }
    if (a.Options & kgoYGridLines) {
        long long k = (long long)std::ceil(a.YMin / a.YStep.step);
        for (int n = 0; n < kMaxLines; ++n, ++k) {
            // Rows shrink as k grows, so the loop ends once a line lies above the data area.
            const int py = YToPixel(k * a.YStep.step);
            if (py < a.DataRectTop)
                break;
            p.drawLine(a.DataRectLeft, py, a.DataRectRight, py);
        }
    }
}

QString TkvcGraph::xLabel(long long k) const
{
    const TkvcGraphAxes &a = m_axes;
    TFormatSettings fs;
    fs.DecimalSeparator = DecimalSeparator;
    if (a.TimeAxis())
        return FormatDateTime(a.TimeStep.format, k * a.TimeStep.step + a.BaseDay, fs);
    // The same k and step as in the ruler loop, so the text names exactly the value at its tick.
    return FormatGridValue(a.XStep.format, k * a.XStep.step, DecimalSeparator);
}

void TkvcGraph::paintXRuler(QPainter &p)
{
    const TkvcGraphAxes &a = m_axes;
    const bool values = a.Options & kgoValues;
    p.setPen(QPen(qc(m_colorOfAxis), 1));
    if (values)
        p.setFont(m_fontOfDescr);
    const QFontMetricsF fm(m_fontOfDescr, this);
    // With a bottom ruler the ticks hang from its upper edge; without one they start at the lower
    // edge of the data area.
    const int base = a.HasBottomRuler() ? a.PlotHeight : a.DataRectBottom;
    const bool time = a.TimeAxis();
    const double step = time ? a.TimeStep.step : a.XStep.step;
    long long k = (long long)std::ceil(time ? (a.TimeMin - a.BaseDay) / step : a.XMin / step);
    for (int n = 0; n < kMaxLines; ++n, ++k) {
        const double value = time ? k * step + a.BaseDay : k * step;
        const int px = XToPixel(value);
        if (px > a.DataRectRight)
            break;
        // Tick lengths depend on k itself, not on the first visible tick, so long ticks stay at
        // the same values while scrolling. On a value axis k = 20 gives 10 pixels, 14 gives 5 and
        // 7 none.
        int len = 0;
        if (time)
            len = k % a.TimeStep.longPeriod == 0 ? 10 : k % a.TimeStep.mediumPeriod == 0 ? 5 : 0;
        else
            len = k % 10 == 0 ? 10 : k % 2 == 0 ? 5 : 0;
        if (len) {
            p.setPen(QPen(qc(m_colorOfAxis), 1));
            p.drawLine(px, base, px, base + len);
        }
        // Values without a tick are labelled only with kgoMoreXValues.
        if ((len || (a.Options & kgoMoreXValues)) && values) {
            QString label = xLabel(k);
            if (kvcFormatValueProc)
                kvcFormatValueProc(this, time ? fcTimeAxis : fcXAxis, value, step,
                                   time ? a.TimeStep.format : a.XStep.format, label);
            p.setPen(qc(m_fontOfDescrColor));
            p.drawText(QPointF(px + 1, base + 4 + fm.ascent()), label);
        }
    }
}

void TkvcGraph::paintYRuler(QPainter &p)
{
    const TkvcGraphAxes &a = m_axes;
    const bool values = a.Options & kgoValues;
    if (values)
        p.setFont(m_fontOfDescr);
    const QFontMetricsF fm(m_fontOfDescr, this);
    const int ruler = a.HasLeftRuler() ? a.PlotLeft : a.DataRectLeft;
    long long k = (long long)std::ceil(a.YMin / a.YStep.step);
    for (int n = 0; n < kMaxLines; ++n, ++k) {
        const double value = k * a.YStep.step;
        const int py = YToPixel(value);
        if (py < a.DataRectTop)
            break;
        // The same pattern as on the value axis of the X ruler; here the ticks point left from the
        // ruler's edge.
        const int len = k % 10 == 0 ? 10 : k % 2 == 0 ? 5 : 0;
        if (len) {
            p.setPen(QPen(qc(m_colorOfAxis), 1));
            p.drawLine(ruler - len, py, ruler, py);
        }
        if ((len || (a.Options & kgoMoreYValues)) && values) {
            QString label = FormatGridValue(a.YStep.format, value, DecimalSeparator);
            if (kvcFormatValueProc)
                kvcFormatValueProc(this, fcYAxis, value, a.YStep.step, a.YStep.format, label);
            p.setPen(qc(m_fontOfDescrColor));
            // Right-aligned: the text ends 6 pixels left of the ruler's edge. Its width is
            // measured after the formatting hook has run, so it fits the final label.
            p.drawText(QPointF(ruler - fm.horizontalAdvance(label) - 6, py + fm.ascent()), label);
        }
    }
}

// --- the drawing interface ------------------------------------------------------------------------------

void TkvcGraph::DrawLine(TColor color, int width, double x1, double y1, double x2, double y2)
{
    if (!m_painter || !kvcFinite({x1, y1, x2, y2}))
        return;
    // clNone keeps the colour of the previous line or dot, so the order of calls matters to a
    // handler that passes it.
    if (color != clNone)
        m_penColor = qc(color);
    // Width 0 is Qt's cosmetic pen, one pixel wide. The flat cap keeps thick lines from reaching
    // past their end points.
    m_painter->setPen(QPen(m_penColor, std::max(width, 0), Qt::SolidLine, Qt::FlatCap));
    m_painter->drawLine(XToPixel(x1), YToPixel(y1), XToPixel(x2), YToPixel(y2));
}

void TkvcGraph::DrawDot(TColor color, double x, double y)
{
    if (!m_painter || !kvcFinite({x, y}))
        return;
    if (color != clNone)
        m_penColor = qc(color);
    const int s = StdDotSize;
    const int px = XToPixel(x), py = YToPixel(y);
    // Both corners are inside the rectangle, hence the -1. Size 5 covers px - 2 to px + 2; size 4
    // covers px - 2 to px + 1, one pixel more to the left and top.
    const QRect r(QPoint(px - s / 2, py - s / 2), QPoint(px + (s + 1) / 2 - 1, py + (s + 1) / 2 - 1));
    const QColor fillColour = (m_axes.Options & kgoEmptyDot) ? m_brushColor : m_penColor;
    m_painter->fillRect(r, fillColour);
    // The pen keeps its width 2 afterwards, as the platform's dot leaves it.
    m_painter->setPen(QPen(m_penColor, 2));
}

void TkvcGraph::DrawText(const QString &text, TColor color, double x, double y, bool transparent, int angle,
                         quint8 flags)
{
    if (!m_painter || text.isEmpty() || !kvcFinite({x, y}))
        return;
    QPainter &p = *m_painter;
    p.save();
    // The angle is corrected with both scales, since a slope in data units looks different on the
    // screen when they differ. An angle of 0 needs no correction.
    const int screenAngle = angle == 0 ? 0 : CorrectTextAngle(angle, m_axes.XScale, m_axes.YScale);
    QColor textColour;
    // The colour argument counts only for text at angle 0; all other text takes the colour set for
    // the text font.
    if (screenAngle == 0 && angle == 0)
        textColour = qc(color == clNone ? m_fontOfTextColor : color);
    else
        textColour = qc(m_fontOfTextColor);
    p.setFont(m_fontOfText);
    const QFontMetricsF fm(m_fontOfText, this);
    const double w = fm.horizontalAdvance(text), h = fm.height();
    double dx = 0, dy = 0;
    kvcTextAnchor(flags, w, h, fm.ascent(), dx, dy);
    // Moving the origin to the data point before rotating makes the text turn about its anchor,
    // because the box is placed at minus the anchor offset.
    p.translate(XToPixel(x), YToPixel(y));
    // Counter-clockwise on the screen, whose y axis points down.
    p.rotate(-screenAngle);
    const QRectF box(-dx, -dy, w, h);
    if (!transparent)
        p.fillRect(box, m_brushColor);
    p.setPen(textColour);
    // Qt expects the baseline here, not the top, so the ascent is added.
    p.drawText(QPointF(box.left(), box.top() + fm.ascent()), text);
    p.restore();
}

void TkvcGraph::GetClipRange(double &x1, double &y1, double &x2, double &y2)
{
    // Before the first paint there is no clip yet, so the whole widget is used.
    const QRect c = m_clip.isNull() ? rect() : m_clip;
    int left = c.left(), right = c.right() + 1, top = c.top(), bottom = c.bottom() + 1;
    if (m_axes.HasLeftRuler()) {
        // Both edges are moved, so a clip lying wholly in the ruler gives an empty range: columns
        // 0 to 29 with the plot at 40 make left and right both 40.
        left = std::max(left, m_axes.PlotLeft);
        right = std::max(right, m_axes.PlotLeft);
    }
    if (m_axes.HasBottomRuler()) {
        top = std::min(top, m_axes.PlotHeight);
        bottom = std::min(bottom, m_axes.PlotHeight);
    }
    x1 = PixelToX(left);
    x2 = PixelToX(right);
    // y1 comes from the upper edge, so with a positive scale it is the larger of the two.
    y1 = PixelToY(top);
    y2 = PixelToY(bottom);
}

void TkvcGraph::DrawRect(TColor color, quint8 flags, double x1, double y1, double x2, double y2)
{
    if (!m_painter || !kvcFinite({x1, y1, x2, y2}))
        return;
    // Normalizing allows the two corners to be given in any order.
    const QRect r = QRect(QPoint(XToPixel(x1), YToPixel(y1)), QPoint(XToPixel(x2), YToPixel(y2))).normalized();
    QPainter &p = *m_painter;
    // Bit 1 asks for a filled rectangle; bit 2 counts only together with it and adds the outline.
    // A one-pixel outline reaches one pixel further right and down than a fill, so the rectangle
    // is reduced to match.
    if (!(flags & 1)) {
        p.setPen(QPen(qc(color), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (flags & 2) {
        p.setPen(QPen(qc(color), 1));
        p.setBrush(qc(color));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // The painter is shared with later calls, whose shapes would otherwise be filled too.
        p.setBrush(Qt::NoBrush);
    } else {
        p.fillRect(r, qc(color));
    }
}
