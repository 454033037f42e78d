/*
 * Draws WMF metafiles by running libwmf's player with callbacks that paint on a QPainter, and
 * gives WMF and EMF one common set of functions for size, painting and rendering. withMetafile
 * picks the kind and loads the drawing. WmfDrawing::Load scans the bytes once to check and measure
 * them, then keeps them; Paint runs a new WmfPlayer over them. Play makes a WmfCanvas known to the
 * callbacks, and they fetch it through prepared, which sets the mapping onto the target at the
 * first drawing.
 */
#include "platform/image/WmfDrawing.h"

#include "platform/image/EmfDrawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <QtMath>

#include <cmath>
#include <cstring>
#include <utility>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

// libwmf's own output backends write SVG, PNG or other files and need its
// font files; the lite player with our own drawing callbacks instead draws
// straight onto a QPainter with Qt's fonts, keeps the vectors at any size
// and needs nothing outside the blob. The player keeps the device context,
// the object table and the mapping; the callbacks only draw in its device
// coordinates, which are mapped onto the target once per metafile.

namespace {
// What one Paint shares with the callbacks. It lives on Paint's stack and borrows the painter; the
// callbacks reach it through the slot in the player's device_data.
struct WmfCanvas
{
    QPainter *painter = nullptr;
    QRectF target;
    QRectF bbox; // the extent of what the records draw, in device coordinates
    bool placeable = false;
    QRectF bounds; // the placeable header's bounds, in logical units
    // Set once the mapping has been put on the painter; a second time would multiply it in again.
    bool ready = false;
    QRectF frame;     // what fills the target, in device coordinates
    double scale = 1; // target pixels per device unit (the smaller axis)
};

// The slot is null except while WmfPlayer::Play runs, so a drawing callback at another time finds
// no canvas and returns.
WmfCanvas *canvasOf(wmfAPI *api)
{
    auto **slot = static_cast<WmfCanvas **>(api->device_data);
    return slot ? *slot : nullptr;
}

// The canvas, its transform set up at the first drawing: a placeable
// metafile's header bounds fill the target (mapped as the records map their
// coordinates), else the extent of what is drawn.
WmfCanvas *prepared(wmfAPI *api, wmfDC *dc)
{
    WmfCanvas *canvas = canvasOf(api);
    if (!canvas || canvas->ready)
        return canvas;
    canvas->ready = true;
    // The extent of the records is the fallback. WmfPlayer::Bounds gives it some width and height,
    // so the divisions below have no zero divisor.
    QRectF frame = canvas->bbox;
    if (canvas->placeable && dc && std::isfinite(dc->pixel_width) && std::isfinite(dc->pixel_height)) {
        // A header of 0..1000 by 0..500 logical units, with the window origin at 0 and 0.1 device
        // units to each, maps to a frame of 100 by 50. A negative unit size swaps the edges, which
        // normalized() puts right.
        const QRectF b = canvas->bounds;
        const QRectF mapped =
            QRectF(
                QPointF((b.left() - dc->Window.Ox) * dc->pixel_width, (b.top() - dc->Window.Oy) * dc->pixel_height),
                QPointF((b.right() - dc->Window.Ox) * dc->pixel_width, (b.bottom() - dc->Window.Oy) * dc->pixel_height))
                .normalized();
        if (mapped.width() > 0 && mapped.height() > 0)
            frame = mapped;
    }
    canvas->frame = frame;
    const QRectF &t = canvas->target;
    // For a target of 200 by 200 that frame gives sx 2, sy 4 and a scale of 2. The two may differ:
    // proportions are kept, when wanted, by FitMetafileRect beforehand.
    const double sx = t.width() / frame.width(), sy = t.height() / frame.height();
    canvas->scale = qMin(sx, sy);
    // Qt applies the last call first: a point is taken relative to the frame's corner, scaled,
    // then moved to the target's corner. Combining with the painter's own transform keeps the
    // target in the caller's coordinates.
    QTransform toTarget;
    toTarget.translate(t.left(), t.top());
    toTarget.scale(sx, sy);
    toTarget.translate(-frame.left(), -frame.top());
    canvas->painter->setTransform(toTarget, true);
    return canvas;
}

QColor colorOf(const wmfRGB *rgb)
{
    return rgb ? QColor(rgb->r, rgb->g, rgb->b) : QColor(Qt::black);
}

QPointF pointOf(const wmfD_Coord &c)
{
    return QPointF(c.x, c.y);
}

QRectF rectOf(const wmfD_Coord &tl, const wmfD_Coord &br)
{
    return QRectF(pointOf(tl), pointOf(br)).normalized();
}

bool finite(const wmfD_Coord &c)
{
    return std::isfinite(c.x) && std::isfinite(c.y);
}

QPen penOf(WmfCanvas *canvas, wmfDC *dc)
{
    wmfPen *p = dc ? WMF_DC_PEN(dc) : nullptr;
    if (!p || WMF_PEN_STYLE(p) == PS_NULL)
        return QPen(Qt::NoPen);
    QPen pen(colorOf(WMF_PEN_COLOR(p)));
    // The width is in device units: at a scale of 0.5 a pen of 1 covers half a pixel and gets Qt's
    // cosmetic width 0, while a pen of 3 covers 1.5 pixels and stays 3.
    const double width = WMF_PEN_WIDTH(p);
    // A pen thinner than a target pixel is drawn one pixel wide, as the
    // screen draws it.
    if (!std::isfinite(width) || width * canvas->scale < 1)
        pen.setWidthF(0);
    else
        pen.setWidthF(width);
    switch (WMF_PEN_STYLE(p)) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    switch (WMF_PEN_ENDCAP(p)) {
    case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (WMF_PEN_JOIN(p)) {
    case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    return pen;
}

Qt::BrushStyle hatchStyle(int hatch)
{
    switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

// Fills the shape with the brush of the context (a hatch on the background
// colour when the background is opaque) and outlines it with its pen.
void drawShape(WmfCanvas *canvas, wmfDC *dc, const QPainterPath &path, bool fill)
{
    QPainter &p = *canvas->painter;
    wmfBrush *b = dc ? WMF_DC_BRUSH(dc) : nullptr;
    // The fill comes first so that the outline lies on top of it. Open shapes pass `fill` as false
    // and get the outline alone.
    if (fill && b && WMF_BRUSH_STYLE(b) != BS_NULL) {
        const QColor color = colorOf(WMF_BRUSH_COLOR(b));
        switch (WMF_BRUSH_STYLE(b)) {
        case BS_HATCHED:
            // Qt leaves the gaps between hatch lines unpainted, so an opaque background is laid
            // under them.
            if (WMF_DC_OPAQUE(dc))
                p.fillPath(path, colorOf(WMF_DC_BACKGROUND(dc)));
            p.fillPath(path, QBrush(color, hatchStyle(WMF_BRUSH_HATCH(b))));
            break;
        case BS_PATTERN:
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT:
            // The QImage was stored by bmpRead; when the bitmap could not be read the pointer is
            // null and the brush colour is used instead.
            if (const auto *image = static_cast<const QImage *>(WMF_BRUSH_BITMAP(b)->data)) {
                p.fillPath(path, QBrush(*image));
                break;
            }
            p.fillPath(path, color);
            break;
        default: p.fillPath(path, color); break;
        }
    }
    const QPen pen = penOf(canvas, dc);
    if (pen.style() != Qt::NoPen)
        p.strokePath(path, pen);
}

Qt::FillRule fillRuleOf(wmfDC *dc)
{
    return dc && WMF_DC_POLYFILL(dc) == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

// The angle (degrees, counter-clockwise on screen) of a point on the ellipse.
double ellipseAngle(const QRectF &box, const QPointF &pt)
{
    const QPointF c = box.center();
    const double rx = qMax(box.width() / 2, 1e-9), ry = qMax(box.height() / 2, 1e-9);
    // Dividing by the radii gives the angle on the unstretched circle, which is what arcTo
    // expects; y is negated because it grows downwards. In a box of 200 by 100, a point 50 right
    // of and 25 above the centre is at 45 degrees.
    return qRadiansToDegrees(std::atan2(-(pt.y() - c.y()) / ry, (pt.x() - c.x()) / rx));
}

enum ArcKind { ArcOnly, ArcChord, ArcPie };

void drawArc(wmfAPI *api, wmfDrawArc_t *arc, ArcKind kind)
{
    WmfCanvas *canvas = prepared(api, arc ? arc->dc : nullptr);
    if (!canvas || !arc || !finite(arc->TL) || !finite(arc->BR) || !finite(arc->start) || !finite(arc->end))
        return;
    const QRectF box = rectOf(arc->TL, arc->BR);
    // The player hands the end points relative to the centre, in the order
    // that runs clockwise on the screen: the arc goes counter-clockwise from
    // the second to the first.
    const QPointF c = box.center();
    const QPointF start = c + pointOf(arc->end), end = c + pointOf(arc->start);
    const double a0 = ellipseAngle(box, start);
    // atan2 yields -180..180, so the difference may be zero or below: from 90 to 0 is -90 and
    // becomes 270. Equal end points become 360, the whole ellipse.
    double span = ellipseAngle(box, end) - a0;
    while (span <= 0)
        span += 360;
    QPainterPath path;
    if (kind == ArcPie) {
        path.moveTo(c);
        path.arcTo(box, a0, span);
        path.closeSubpath();
    } else {
        // Starts the path on the arc itself; arcTo would otherwise draw a line to it from the
        // origin.
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, span);
        if (kind == ArcChord)
            path.closeSubpath();
    }
    drawShape(canvas, arc->dc, path, kind != ArcOnly);
}

// --- the callbacks of the player ---------------------------------------------------------------
void deviceNothing(wmfAPI *) {}
void floodNothing(wmfAPI *, wmfFlood_t *) {}
void userDataNothing(wmfAPI *, wmfUserData_t *) {}

void drawPixel(wmfAPI *api, wmfDrawPixel_t *px)
{
    WmfCanvas *canvas = prepared(api, px ? px->dc : nullptr);
    if (!canvas || !px || !finite(px->pt))
        return;
    canvas->painter->fillRect(QRectF(pointOf(px->pt), QSizeF(px->pixel_width, px->pixel_height)).normalized(),
                              colorOf(&px->color));
}

void drawPie(wmfAPI *api, wmfDrawArc_t *arc)
{
    drawArc(api, arc, ArcPie);
}
void drawChord(wmfAPI *api, wmfDrawArc_t *arc)
{
    drawArc(api, arc, ArcChord);
}
void drawArcOnly(wmfAPI *api, wmfDrawArc_t *arc)
{
    drawArc(api, arc, ArcOnly);
}

void drawEllipse(wmfAPI *api, wmfDrawArc_t *arc)
{
    WmfCanvas *canvas = prepared(api, arc ? arc->dc : nullptr);
    if (!canvas || !arc || !finite(arc->TL) || !finite(arc->BR))
        return;
    QPainterPath path;
    path.addEllipse(rectOf(arc->TL, arc->BR));
    drawShape(canvas, arc->dc, path, true);
}

void drawLine(wmfAPI *api, wmfDrawLine_t *line)
{
    WmfCanvas *canvas = prepared(api, line ? line->dc : nullptr);
    if (!canvas || !line || !finite(line->from) || !finite(line->to))
        return;
    QPainterPath path(pointOf(line->from));
    path.lineTo(pointOf(line->to));
    drawShape(canvas, line->dc, path, false);
}

// Points that are not finite are left out and the rest are joined, so one bad point does not lose
// the shape. The result may be shorter than count, which is why the callers test its size.
QPolygonF polygonOf(const wmfD_Coord *pts, int count)
{
    QPolygonF polygon;
    if (!pts)
        return polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        if (finite(pts[i]))
            polygon << pointOf(pts[i]);
    return polygon;
}

// A polyline, or a polygon when `closed` (closed and filled by the fill mode).
void drawPolyShape(wmfAPI *api, wmfPolyLine_t *poly, bool closed)
{
    WmfCanvas *canvas = prepared(api, poly ? poly->dc : nullptr);
    if (!canvas || !poly)
        return;
    const QPolygonF points = polygonOf(poly->pt, poly->count);
    if (points.size() < 2)
        return;
    QPainterPath path;
    if (closed)
        path.setFillRule(fillRuleOf(poly->dc));
    path.addPolygon(points);
    if (closed)
        path.closeSubpath();
    drawShape(canvas, poly->dc, path, closed);
}

void polyLine(wmfAPI *api, wmfPolyLine_t *poly)
{
    drawPolyShape(api, poly, false);
}
void drawPolygon(wmfAPI *api, wmfPolyLine_t *poly)
{
    drawPolyShape(api, poly, true);
}

void drawPolyPolygon(wmfAPI *api, wmfPolyPoly_t *poly)
{
    WmfCanvas *canvas = prepared(api, poly ? poly->dc : nullptr);
    if (!canvas || !poly || !poly->pt || !poly->count)
        return;
    // All polygons go into one path, so the fill rule sees them together: with the alternate rule
    // a square inside another is a hole. Filled one by one, the inner square would be painted
    // over. Polygons with fewer than two usable points are passed over.
    QPainterPath path;
    path.setFillRule(fillRuleOf(poly->dc));
    for (int i = 0; i < poly->npoly; ++i) {
        const QPolygonF points = polygonOf(poly->pt[i], poly->count[i]);
        if (points.size() < 2)
            continue;
        path.addPolygon(points);
        path.closeSubpath();
    }
    drawShape(canvas, poly->dc, path, true);
}

void drawRectangle(wmfAPI *api, wmfDrawRectangle_t *r)
{
    WmfCanvas *canvas = prepared(api, r ? r->dc : nullptr);
    if (!canvas || !r || !finite(r->TL) || !finite(r->BR))
        return;
    QPainterPath path;
    const QRectF box = rectOf(r->TL, r->BR);
    // Qt takes corner radii, so the values are halved: 20 by 10 gives radii of 10 and 5. If either
    // is zero, negative or not finite, the corners stay square.
    if (r->width > 0 && r->height > 0 && std::isfinite(r->width) && std::isfinite(r->height))
        path.addRoundedRect(box, r->width / 2, r->height / 2);
    else
        path.addRect(box);
    drawShape(canvas, r->dc, path, true);
}

void ropDraw(wmfAPI *api, wmfROP_Draw_t *rop)
{
    WmfCanvas *canvas = prepared(api, rop ? rop->dc : nullptr);
    if (!canvas || !rop || !finite(rop->TL) || !finite(rop->BR))
        return;
    const QRectF box = rectOf(rop->TL, rop->BR);
    switch (rop->ROP) {
    // Fills with the brush's plain colour and no outline; a hollow or missing brush leaves the
    // area as it is.
    case PATCOPY: {
        QPainterPath path;
        path.addRect(box);
        wmfDC *dc = rop->dc;
        if (dc && WMF_DC_BRUSH(dc) && WMF_BRUSH_STYLE(WMF_DC_BRUSH(dc)) != BS_NULL)
            canvas->painter->fillPath(path, colorOf(WMF_BRUSH_COLOR(WMF_DC_BRUSH(dc))));
        break;
    }
    case BLACKNESS: canvas->painter->fillRect(box, Qt::black); break;
    case WHITENESS: canvas->painter->fillRect(box, Qt::white); break;
    default: break; // raster operations on the screen's pixels are not drawn
    }
}

// Turns a bitmap of the file into a heap QImage kept in bmp.data, which bmpDraw and drawShape read
// and bmpFree deletes. The fields are cleared first, so a bitmap that cannot be read has null
// data, and that is what the drawing functions test.
void bmpRead(wmfAPI *, wmfBMP_Read_t *read)
{
    if (!read)
        return;
    read->bmp.data = nullptr;
    read->bmp.width = 0;
    read->bmp.height = 0;
    if (!read->buffer || read->length <= 0)
        return;
    const QImage image = PackedDibToImage(
        QByteArray::fromRawData(reinterpret_cast<const char *>(read->buffer), int(qMin<long>(read->length, INT_MAX))));
    // The player's width and height are unsigned short; a larger side would be cut off.
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF)
        return;
    read->bmp.width = static_cast<unsigned short>(image.width());
    read->bmp.height = static_cast<unsigned short>(image.height());
    read->bmp.data = new QImage(image);
}

void bmpFree(wmfAPI *, wmfBMP *bmp)
{
    if (!bmp)
        return;
    delete static_cast<QImage *>(bmp->data);
    // With the pointer cleared, a second call for the same bitmap deletes null, which does
    // nothing.
    bmp->data = nullptr;
}

void bmpDraw(wmfAPI *api, wmfBMP_Draw_t *draw)
{
    WmfCanvas *canvas = prepared(api, draw ? draw->dc : nullptr);
    if (!canvas || !draw || !draw->bmp.data || !finite(draw->pt))
        return;
    const QImage &image = *static_cast<const QImage *>(draw->bmp.data);
    // The crop is counted from the bitmap's bottom row, as the bitmap is stored.
    const int h = draw->crop.h, w = draw->crop.w;
    // With an image 100 rows high, crop.y 10 and a height of 30, the top row is 100 - 10 - 30 =
    // 60, so rows 60 to 89 are drawn.
    QRect source(draw->crop.x, image.height() - draw->crop.y - h, w, h);
    source = source.intersected(image.rect());
    if (source.isEmpty())
        return;
    const double dw = w * draw->pixel_width, dh = h * draw->pixel_height;
    if (!std::isfinite(dw) || !std::isfinite(dh))
        return;
    // A negative width or height means a mirrored picture. The rectangle below is normalized and
    // loses that sign, so the pixels are flipped here.
    QImage part = image.copy(source).mirrored(dw < 0, dh < 0);
    canvas->painter->drawImage(QRectF(pointOf(draw->pt), QSizeF(dw, dh)).normalized(), part);
}

// The size is fixed at 100 pixels: drawText scales the painter by height / 100 and stringWidth
// divides by 100, so all three have to change together. A null font gives the default one at that
// size.
QFont fontOf(const wmfFont *f)
{
    QFont font;
    if (f && f->lfFaceName && *f->lfFaceName)
        font.setFamily(QString::fromLatin1(f->lfFaceName));
    font.setPixelSize(100);
    if (f) {
        // Weight 0 means no preference and becomes normal, 400; others are held within 100..900.
        const int weight = f->lfWeight == 0 ? 400 : qBound(100, int(f->lfWeight), 900);
        font.setWeight(QFont::Weight(weight));
        font.setItalic(f->lfItalic);
        font.setUnderline(f->lfUnderline);
        font.setStrikeOut(f->lfStrikeOut);
    }
    return font;
}

// Draws the string with its baseline starting at pt. prepared() has to run before save():
// restore() would otherwise take the mapping off the painter again, while `ready` stayed true and
// kept it from being set anew.
void drawText(wmfAPI *api, wmfDrawText_t *text)
{
    WmfCanvas *canvas = prepared(api, text ? text->dc : nullptr);
    if (!canvas || !text || !text->str || !text->dc || !finite(text->pt))
        return;
    const double height = text->font_height;
    if (!std::isfinite(height) || height <= 0)
        return;
    QPainter &p = *canvas->painter;
    // Glyphs of thousands of pixels are no text anyone reads; the font
    // engine is not asked to make them.
    const QTransform &t = p.worldTransform();
    // The larger axis scale of the painter counts: a height of 12 under scales of 2 and 3 is 36
    // pixels. At a tenth of a pixel or less there is nothing to see.
    const double onScreen = height * qMax(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    if (!std::isfinite(onScreen) || onScreen <= 0.1 || onScreen > 4000)
        return;
    wmfDC *dc = text->dc;
    // ETO_OPAQUE fills the rectangle given with the text. Otherwise an opaque background covers
    // the text's own box, built from its four corners because it may be rotated.
    if (text->flags & ETO_OPAQUE)
        p.fillRect(rectOf(text->TL, text->BR), colorOf(WMF_DC_BACKGROUND(dc)));
    else if (WMF_DC_OPAQUE(dc)) {
        QPolygonF box;
        box << pointOf(text->bbox.TL) << pointOf(text->bbox.TR) << pointOf(text->bbox.BR) << pointOf(text->bbox.BL);
        QPainterPath path;
        path.addPolygon(box);
        p.fillPath(path, colorOf(WMF_DC_BACKGROUND(dc)));
    }
    p.save();
    if (text->flags & ETO_CLIPPED)
        p.setClipRect(rectOf(text->TL, text->BR), Qt::IntersectClip);
    wmfFont *font = WMF_DC_FONT(dc);
    p.translate(pointOf(text->pt));
    // Escapement is in tenths of a degree counter-clockwise and Qt turns clockwise: 900 becomes
    // -90.
    if (font && font->lfEscapement)
        p.rotate(-double(font->lfEscapement) / 10);
    // Follows the move and the turn, so the move stays in device units; a height of 24 scales the
    // 100-pixel font by 0.24.
    p.scale(height / 100, height / 100);
    p.setFont(fontOf(font));
    p.setPen(colorOf(WMF_DC_TEXTCOLOR(dc)));
    p.drawText(QPointF(0, 0), QString::fromLatin1(text->str));
    p.restore();
}

void regionPaint(wmfAPI *api, wmfPolyRectangle_t *rects)
{
    WmfCanvas *canvas = prepared(api, rects ? rects->dc : nullptr);
    if (!canvas || !rects || !rects->TL || !rects->BR)
        return;
    QPainterPath path;
    // Rectangles with a corner that is not finite are left out; the others are filled together,
    // without an outline.
    for (unsigned i = 0; i < rects->count; ++i)
        if (finite(rects->TL[i]) && finite(rects->BR[i]))
            path.addRect(rectOf(rects->TL[i], rects->BR[i]));
    wmfDC *dc = rects->dc;
    if (dc && WMF_DC_BRUSH(dc) && WMF_BRUSH_STYLE(WMF_DC_BRUSH(dc)) != BS_NULL)
        canvas->painter->fillPath(path, colorOf(WMF_BRUSH_COLOR(WMF_DC_BRUSH(dc))));
}

void regionFrame(wmfAPI *api, wmfPolyRectangle_t *rects)
{
    WmfCanvas *canvas = prepared(api, rects ? rects->dc : nullptr);
    if (!canvas || !rects || !rects->TL || !rects->BR || !rects->dc)
        return;
    wmfBrush *b = WMF_DC_BRUSH(rects->dc);
    if (!b || WMF_BRUSH_STYLE(b) == BS_NULL || !std::isfinite(rects->width) || !std::isfinite(rects->height))
        return;
    QPainterPath path;
    // Under the odd-even rule the inner rectangle cuts a hole in the outer one and leaves a band:
    // 100 by 50 with a width of 2 and a height of 3 has a hole of 96 by 44.
    path.setFillRule(Qt::OddEvenFill);
    for (unsigned i = 0; i < rects->count; ++i) {
        if (!finite(rects->TL[i]) || !finite(rects->BR[i]))
            continue;
        const QRectF outer = rectOf(rects->TL[i], rects->BR[i]);
        path.addRect(outer);
        path.addRect(outer.adjusted(rects->width, rects->height, -rects->width, -rects->height));
    }
    canvas->painter->fillPath(path, colorOf(WMF_BRUSH_COLOR(b)));
}

// setClipPath replaces the clip, including the one Paint put on the target. Each new clip is
// therefore limited to the frame, which maps exactly onto the target, so that records still cannot
// draw outside it. An empty region clips to the whole frame.
void regionClip(wmfAPI *api, wmfPolyRectangle_t *rects)
{
    WmfCanvas *canvas = prepared(api, rects ? rects->dc : nullptr);
    if (!canvas || !rects)
        return;
    QPainterPath clip;
    if (rects->count == 0 || !rects->TL || !rects->BR) {
        clip.addRect(canvas->frame);
    } else {
        for (unsigned i = 0; i < rects->count; ++i)
            if (finite(rects->TL[i]) && finite(rects->BR[i]))
                clip.addRect(rectOf(rects->TL[i], rects->BR[i]));
        QPainterPath box;
        box.addRect(canvas->frame);
        clip = clip.simplified().intersected(box);
    }
    canvas->painter->setClipPath(clip);
}

// Nothing to map: fontOf picks the Qt font whenever text is measured or drawn.
void fontMap(wmfAPI *, wmfFont *) {}

// Gives the width per unit of font height: an advance of 250 at 100 pixels is 2.5. Qt needs the
// application object for font metrics; without one the width is 0.
float stringWidth(wmfAPI *, wmfFont *font, char *str)
{
    if (!str || !QGuiApplication::instance())
        return 0;
    const QFontMetricsF metrics(fontOf(font));
    return float(metrics.horizontalAdvance(QString::fromLatin1(str)) / 100.0);
}

// Called by wmf_lite_create to install the callbacks. The three blocks come from wmf_malloc and
// belong to the player, which frees them in wmf_lite_destroy; when one is missing, err makes the
// creation fail.
void setUpDevice(wmfAPI *api)
{
    auto *functions = static_cast<wmfFunctionReference *>(wmf_malloc(api, sizeof(wmfFunctionReference)));
    auto *fonts = static_cast<wmfFontData *>(wmf_malloc(api, sizeof(wmfFontData)));
    // One more level of pointer, since no canvas exists yet: Play stores its canvas here later.
    auto **slot = static_cast<WmfCanvas **>(wmf_malloc(api, sizeof(WmfCanvas *)));
    if (!functions || !fonts || !slot) {
        api->err = wmf_E_InsMem;
        return;
    }
    std::memset(functions, 0, sizeof(*functions));
    functions->device_open = deviceNothing;
    functions->device_close = deviceNothing;
    functions->device_begin = deviceNothing;
    functions->device_end = deviceNothing;
    functions->flood_interior = floodNothing;
    functions->flood_exterior = floodNothing;
    functions->draw_pixel = drawPixel;
    functions->draw_pie = drawPie;
    functions->draw_chord = drawChord;
    functions->draw_arc = drawArcOnly;
    functions->draw_ellipse = drawEllipse;
    functions->draw_line = drawLine;
    functions->poly_line = polyLine;
    functions->draw_polygon = drawPolygon;
    functions->draw_polypolygon = drawPolyPolygon;
    functions->draw_rectangle = drawRectangle;
    functions->rop_draw = ropDraw;
    functions->bmp_draw = bmpDraw;
    functions->bmp_read = bmpRead;
    functions->bmp_free = bmpFree;
    functions->draw_text = drawText;
    functions->udata_init = userDataNothing;
    functions->udata_copy = userDataNothing;
    functions->udata_set = userDataNothing;
    functions->udata_free = userDataNothing;
    functions->region_frame = regionFrame;
    functions->region_paint = regionPaint;
    functions->region_clip = regionClip;
    api->function_reference = functions;

    std::memset(fonts, 0, sizeof(*fonts));
    fonts->map = fontMap;
    fonts->stringwidth = stringWidth;
    api->font_data = fonts;

    *slot = nullptr;
    api->device_data = slot;
}

// One run of the player over a copy of the bytes (the player wants them
// writable), freed with it.
class WmfPlayer
{
public:
    // Goes in steps, each needing the one before: create the player, open the bytes, scan them.
    // m_api, m_opened and m_scanned record how far it got, for the destructor and for the callers,
    // who ask Scanned().
    explicit WmfPlayer(const QByteArray &data) : m_data(data)
    {
        wmfAPI_Options options;
        std::memset(&options, 0, sizeof(options));
        options.function = setUpDevice;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_lite_create(&m_api, flags, &options) != wmf_E_None) {
            if (m_api)
                wmf_lite_destroy(m_api);
            m_api = nullptr;
            return;
        }
        // The bytes are shared with the caller's QByteArray until detach() makes them this
        // object's own; the next call writes into them.
        m_data.detach();
        limitLargestRecord(m_data);
        if (wmf_mem_open(m_api, reinterpret_cast<unsigned char *>(m_data.data()), long(m_data.size())) != wmf_E_None)
            return;
        m_opened = true;
        // Works out the extent and has to precede wmf_play; an extent that is not finite counts as
        // not scanned.
        if (wmf_scan(m_api, 0, &m_bbox) != wmf_E_None)
            return;
        m_scanned = std::isfinite(m_bbox.TL.x) && std::isfinite(m_bbox.TL.y) && std::isfinite(m_bbox.BR.x)
                    && std::isfinite(m_bbox.BR.y);
    }
    ~WmfPlayer()
    {
        if (!m_api)
            return;
        if (m_opened)
            wmf_mem_close(m_api);
        // m_data is a member and outlives this body, so the bytes are still there while the player
        // is taken down.
        wmf_lite_destroy(m_api);
    }
    WmfPlayer(const WmfPlayer &) = delete;
    WmfPlayer &operator=(const WmfPlayer &) = delete;

    bool Scanned() const { return m_scanned; }
    // True for a placeable metafile, with the bounds of its header.
    bool Placeable(QRectF &bounds) const
    {
        if (!m_api || !m_api->File || !m_api->File->placeable)
            return false;
        const wmfPlaceableMetaHeader &h = m_api->PlaceableMetaHeader;
        bounds = QRectF(QPointF(h.Left, h.Top), QPointF(h.Right, h.Bottom)).normalized();
        // A header with an empty rectangle counts as none, and prepared then uses the extent of
        // the records.
        return bounds.width() > 0 && bounds.height() > 0;
    }
    // What the records draw; a single line still has some width and height.
    QRectF Bounds() const
    {
        QRectF r = QRectF(QPointF(m_bbox.TL.x, m_bbox.TL.y), QPointF(m_bbox.BR.x, m_bbox.BR.y)).normalized();
        if (r.width() <= 0)
            r.setWidth(1);
        if (r.height() <= 0)
            r.setHeight(1);
        return r;
    }
    // The size in pixels at 96 dpi, or an invalid size when it is zero or out of range, upon which
    // Load falls back to Bounds. m_api may be null, so Scanned() has to be asked first.
    QSize DisplaySize()
    {
        unsigned int w = 0, h = 0;
        if (wmf_display_size(m_api, &w, &h, 96, 96) != wmf_E_None || w == 0 || h == 0 || w > 100000 || h > 100000)
            return QSize();
        return QSize(int(w), int(h));
    }
    // The slot points at the caller's canvas for the length of the play and is cleared afterwards,
    // so the player keeps no pointer to a canvas that has gone.
    bool Play(WmfCanvas &canvas)
    {
        if (!m_scanned)
            return false;
        *static_cast<WmfCanvas **>(m_api->device_data) = &canvas;
        const bool played = wmf_play(m_api, 0, &m_bbox) == wmf_E_None;
        *static_cast<WmfCanvas **>(m_api->device_data) = nullptr;
        return played;
    }

private:
    // The player allocates for the largest record the header claims, before
    // it reads any: no record is longer than the file itself.
    static void limitLargestRecord(QByteArray &data)
    {
        auto *b = reinterpret_cast<uchar *>(data.data());
        const qsizetype header =
            data.size() >= 4 && b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A ? 22 : 0;
        if (data.size() < header + 18)
            return;
        // The largest record stands at byte 12 of the standard header, low byte first, counted in
        // 16-bit words. A placeable file of 1022 bytes holds (1022 - 22) / 2 = 500 words, so a
        // larger claim is set to 500.
        uchar *largest = b + header + 12;
        const quint32 words = quint32(std::min<qsizetype>((data.size() - header) / 2, 0x7FFFFFFF));
        if (qFromLittleEndian<quint32>(largest) > words)
            qToLittleEndian<quint32>(words, largest);
    }

    QByteArray m_data;
    wmfAPI *m_api = nullptr;
    wmfD_Rect m_bbox{};
    bool m_opened = false;
    bool m_scanned = false;
};

bool looksLikeWmf(const QByteArray &data)
{
    if (data.size() < 18)
        return false;
    const auto *b = reinterpret_cast<const uchar *>(data.constData());
    if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A)
        return data.size() >= 22 + 18;
    // A metafile without the placeable header: memory or disk type, a
    // header of nine words.
    const int type = b[0] | (b[1] << 8), words = b[2] | (b[3] << 8);
    return (type == 1 || type == 2) && words == 9;
}
} // namespace

// Keeps the bytes and the size only after a complete scan. Both are reset first, so a failed load
// leaves an empty drawing, which Paint refuses.
bool WmfDrawing::Load(const QByteArray &data)
{
    m_data.clear();
    m_size = QSize();
    if (!looksLikeWmf(data))
        return false;
    WmfPlayer player(data);
    if (!player.Scanned())
        return false;
    QSize size = player.DisplaySize();
    if (!size.isValid()) {
        const QRectF bounds = player.Bounds();
        // Rounded only once in range: the bounds come from the file.
        const auto side = [](double v) {
            return std::isfinite(v) ? int(std::lround(std::clamp(v, 1.0, 100000.0))) : 1;
        };
        // A width of 250.6 becomes 251 and one of 0.3 becomes 1; a side that is not finite gives
        // 1.
        size = QSize(side(bounds.width()), side(bounds.height()));
    }
    m_data = data;
    m_size = size;
    return true;
}

// Plays the stored bytes with a new player on each call, so no player state is carried from one
// painting to the next. save() and restore() bracket the play because prepared() and regionClip
// change the painter's transform and clip.
bool WmfDrawing::Paint(QPainter &painter, const QRectF &target) const
{
    if (m_data.isEmpty() || !target.isValid())
        return false;
    WmfPlayer player(m_data);
    if (!player.Scanned())
        return false;
    WmfCanvas canvas;
    canvas.painter = &painter;
    canvas.target = target;
    canvas.bbox = player.Bounds();
    canvas.placeable = player.Placeable(canvas.bounds);
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool played = player.Play(canvas);
    painter.restore();
    return played;
}

// --- both kinds of metafile --------------------------------------------------------------------
namespace {
// The limit in pixels for each side in RenderMetafile: 4096 by 4096 at 4 bytes a pixel is 64 MiB.
constexpr int kMaxImageSide = 4096;
}

TMetafileKind MetafileKindOf(const QByteArray &data)
{
    // An EMF begins with a record of type 1 and has its signature at byte 40, hence the minimum of
    // 44 bytes.
    if (data.size() >= 44 && data.mid(40, 4) == " EMF" && data.at(0) == 1 && data.at(1) == 0)
        return TMetafileKind::Emf;
    if (looksLikeWmf(data))
        return TMetafileKind::Wmf;
    return TMetafileKind::None;
}

namespace {
// Loads the bytes as the kind of metafile they are and hands the loaded
// drawing to `use`; False when they are no readable metafile.
template <typename Use> bool withMetafile(const QByteArray &data, Use &&use)
{
    switch (MetafileKindOf(data)) {
    case TMetafileKind::Emf: {
        // The drawing ends with this block, so `use` must not keep a reference to it.
        EmfDrawing emf;
        if (!emf.Load(data))
            return false;
        use(std::as_const(emf));
        return true;
    }
    case TMetafileKind::Wmf: {
        WmfDrawing wmf;
        if (!wmf.Load(data))
            return false;
        use(std::as_const(wmf));
        return true;
    }
    default: return false;
    }
}

template <typename Drawing>
void paintFitted(const Drawing &drawing, QPainter &painter, const QRectF &target, bool keepAspect)
{
    drawing.Paint(painter, keepAspect ? FitMetafileRect(drawing.NaturalSize(), target) : target);
}
} // namespace

QSize MetafileNaturalSize(const QByteArray &data)
{
    QSize size;
    withMetafile(data, [&](const auto &drawing) { size = drawing.NaturalSize(); });
    return size;
}

QRectF FitMetafileRect(const QSize &natural, const QRectF &target)
{
    if (natural.width() <= 0 || natural.height() <= 0)
        return target;
    // 400 by 200 in a target of 100 by 100 is fitted to 100 by 50 and centred, 25 from the top.
    QSizeF fitted = QSizeF(natural).scaled(target.size(), Qt::KeepAspectRatio);
    return QRectF(target.center().x() - fitted.width() / 2, target.center().y() - fitted.height() / 2, fitted.width(),
                  fitted.height());
}

// The result tells whether the bytes could be loaded as a metafile; what Paint returns is not
// passed on.
bool PaintMetafile(const QByteArray &data, QPainter &painter, const QRectF &target, bool keepAspect)
{
    return withMetafile(data, [&](const auto &drawing) { paintFitted(drawing, painter, target, keepAspect); });
}

// Both below load the metafile once for its size and its drawing.
QImage RenderMetafile(const QByteArray &data, const QSize &size, bool keepAspect)
{
    QImage image;
    withMetafile(data, [&](const auto &drawing) {
        const QSize natural = drawing.NaturalSize();
        if (!natural.isValid())
            return;
        // An empty or invalid size asks for the natural one. By the limit below, 20000 by 100
        // becomes 4096 by 20, and expandedTo keeps a very thin picture, such as 100000 by 10, at
        // least one pixel high.
        QSize imageSize = size.isValid() && !size.isEmpty() ? size : natural;
        // A header may claim a page of metres; its picture stays of a size
        // that can be held in memory, with the same proportions.
        if (imageSize.width() > kMaxImageSide || imageSize.height() > kMaxImageSide)
            imageSize = imageSize.scaled(kMaxImageSide, kMaxImageSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        image = QImage(imageSize, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return;
        // A new QImage holds undefined pixels, and the metafile paints only its own shapes.
        image.fill(Qt::white);
        QPainter painter(&image);
        paintFitted(drawing, painter, QRectF(QPointF(0, 0), QSizeF(imageSize)), keepAspect);
    });
    return image;
}

QPicture MetafilePicture(const QByteArray &data, const QSize &size, bool keepAspect)
{
    QPicture picture;
    withMetafile(data, [&](const auto &drawing) {
        const QSize natural = drawing.NaturalSize();
        if (!natural.isValid())
            return;
        // No limit on the size here, as a QPicture stores drawing commands and not pixels.
        const QSize pictureSize = size.isValid() && !size.isEmpty() ? size : natural;
        QPainter painter(&picture);
        paintFitted(drawing, painter, QRectF(QPointF(0, 0), QSizeF(pictureSize)), keepAspect);
        // Recording is finished before the rectangle is set. With it the picture reports the full
        // size asked for, not just the extent of what was drawn.
        painter.end();
        picture.setBoundingRect(QRect(QPoint(0, 0), pictureSize));
    });
    return picture;
}
