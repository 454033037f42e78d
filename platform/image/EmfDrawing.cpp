#include "platform/image/EmfDrawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <QtEndian>
#include <QtMath>

#include <cmath>
#include <variant>
#include <vector>

// Every field of a record is read through Record, which answers whether the
// bytes are inside the record before anything is read; the record itself is
// checked against the end of the blob before it is handled.

namespace {
// --- bitmaps ---------------------------------------------------------------------------------
// A bitmap file around the info header and pixels, read by Qt's BMP reader.
QImage bitmapFile(const QByteArray &infoAndBits, qint64 bitsOffset)
{
    if (infoAndBits.size() < 12 || bitsOffset < 12 || bitsOffset > infoAndBits.size())
        return QImage();
    const quint32 headerSize = qFromLittleEndian<quint32>(infoAndBits.constData());
    qint64 width = 0, height = 0;
    if (headerSize == 12) {
        width = qFromLittleEndian<quint16>(infoAndBits.constData() + 4);
        height = qFromLittleEndian<quint16>(infoAndBits.constData() + 6);
    } else if (headerSize >= 40 && headerSize <= quint32(infoAndBits.size())) {
        width = qFromLittleEndian<qint32>(infoAndBits.constData() + 4);
        height = qAbs(qint64(qFromLittleEndian<qint32>(infoAndBits.constData() + 8)));
    } else {
        return QImage();
    }
    // Far larger than any sketch; a damaged header must not ask for gigabytes.
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000 || width * height > 64 * 1024 * 1024)
        return QImage();
    QByteArray file("BM");
    file.resize(14);
    qToLittleEndian<quint32>(quint32(14 + infoAndBits.size()), file.data() + 2);
    qToLittleEndian<quint32>(0, file.data() + 6);
    qToLittleEndian<quint32>(quint32(14 + bitsOffset), file.data() + 10);
    file += infoAndBits;
    return QImage::fromData(file, "BMP");
}

bool dibIsTopDown(const QByteArray &info)
{
    return info.size() >= 12 && qFromLittleEndian<quint32>(info.constData()) >= 40
           && qFromLittleEndian<qint32>(info.constData() + 8) < 0;
}

// --- reading records -------------------------------------------------------------------------
struct Record
{
    const char *d = nullptr;
    qint64 size = 0;

    bool has(qint64 off, qint64 len) const { return off >= 0 && len >= 0 && off <= size && len <= size - off; }
    quint32 u32(qint64 off) const { return has(off, 4) ? qFromLittleEndian<quint32>(d + off) : 0; }
    qint32 i32(qint64 off) const { return has(off, 4) ? qFromLittleEndian<qint32>(d + off) : 0; }
    qint16 i16(qint64 off) const { return has(off, 2) ? qFromLittleEndian<qint16>(d + off) : 0; }
    quint16 u16(qint64 off) const { return has(off, 2) ? qFromLittleEndian<quint16>(d + off) : 0; }
    quint8 u8(qint64 off) const { return has(off, 1) ? quint8(d[off]) : 0; }
    float f32(qint64 off) const
    {
        const quint32 bits = u32(off);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    QPointF pt32(qint64 off) const { return QPointF(i32(off), i32(off + 4)); }
    QPointF pt16(qint64 off) const { return QPointF(i16(off), i16(off + 2)); }
    QRectF rect32(qint64 off) const
    {
        return QRectF(QPointF(i32(off), i32(off + 4)), QPointF(i32(off + 8), i32(off + 12))).normalized();
    }
    QColor color(qint64 off) const
    {
        const quint32 c = u32(off);
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    QByteArray bytes(qint64 off, qint64 len) const
    {
        return has(off, len) ? QByteArray(d + off, int(len)) : QByteArray();
    }
    // A bitmap given by the offsets and sizes of its info header and pixels.
    QImage dib(quint32 offInfo, quint32 cbInfo, quint32 offBits, quint32 cbBits, bool *topDown = nullptr) const
    {
        if (cbInfo < 12 || !has(offInfo, cbInfo) || !has(offBits, cbBits))
            return QImage();
        const QByteArray info = bytes(offInfo, cbInfo);
        if (topDown)
            *topDown = dibIsTopDown(info);
        return bitmapFile(info + bytes(offBits, cbBits), cbInfo);
    }
};

enum : quint32 {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ANGLEARC = 41,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_SETARCDIRECTION = 57,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_FILLRGN = 71,
    EMR_PAINTRGN = 74,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95
};

constexpr double kMaxGlyphPixels = 4000;
constexpr quint32 kSrcAnd = 0x008800C6, kPatCopy = 0x00F00021, kBlackness = 0x00000042, kWhiteness = 0x00FF0062,
                  kDstInvert = 0x00550009, kNop = 0x00AA0029;

// --- the device context ----------------------------------------------------------------------
struct EmfBrush
{
    QBrush brush = QBrush(Qt::white);
    bool hatched = false;
};

struct EmfFont
{
    QFont font;          // at a pixel size of 100, scaled when drawn
    double height = -12; // as stored: negative the character height, positive the cell height
    double escapement = 0;
};

using EmfObject = std::variant<std::monostate, QPen, EmfBrush, EmfFont>;

struct DeviceContext
{
    QPen pen = QPen(Qt::black, 0);
    EmfBrush brush;
    EmfFont font;
    QColor textColor = Qt::black, bkColor = Qt::white;
    bool bkOpaque = true;
    bool winding = false;
    quint32 textAlign = 0;
    quint32 mapMode = 1;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt = QSizeF(1, 1), viewportExt = QSizeF(1, 1);
    QTransform world;
    QPointF current;
    bool clockwise = false;
    bool hasClip = false;
    QPainterPath clip; // in reference device pixels
};

QPen penFrom(quint32 style, double width, const QColor &color, bool cosmetic)
{
    if ((style & 0x0F) == 5)
        return QPen(Qt::NoPen);
    QPen pen(color);
    pen.setWidthF(cosmetic || width <= 0 || !std::isfinite(width) ? 0 : width);
    switch (style & 0x0F) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    switch (style & 0x0F00) {
    case 0x0100: pen.setCapStyle(Qt::SquareCap); break;
    case 0x0200: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (style & 0xF000) {
    case 0x1000: pen.setJoinStyle(Qt::BevelJoin); break;
    case 0x2000: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    return pen;
}

Qt::BrushStyle hatchStyle(quint32 hatch)
{
    switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

EmfBrush brushFrom(quint32 style, const QColor &color, quint32 hatch)
{
    EmfBrush b;
    switch (style) {
    case 1: b.brush = QBrush(Qt::NoBrush); break;
    case 2:
        b.brush = QBrush(color, hatchStyle(hatch));
        b.hatched = true;
        break;
    default: b.brush = QBrush(color); break;
    }
    return b;
}

bool finiteTransform(const QTransform &t)
{
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22())
           && std::isfinite(t.dx()) && std::isfinite(t.dy()) && t.isInvertible();
}

// --- the player ------------------------------------------------------------------------------
class EmfPlayer
{
public:
    EmfPlayer(QPainter &painter, const QTransform &deviceToPainter, const QRectF &target, const QSizeF &pixelsPerMm)
        : p(painter),
          m_base(painter.transform()),
          m_deviceToPainter(deviceToPainter),
          m_target(target),
          m_pixelsPerMm(pixelsPerMm)
    {}

    // False when a damaged record ended the drawing.
    bool Play(const char *data, qint64 size)
    {
        applyClip();
        qint64 pos = 0;
        while (size - pos >= 8) {
            const Record head{data + pos, 8};
            const quint32 type = head.u32(0), recordSize = head.u32(4);
            if (recordSize < 8 || recordSize > size - pos)
                return false;
            if (type == EMR_EOF)
                return true;
            handle(type, Record{data + pos, recordSize});
            pos += recordSize;
        }
        return pos == size;
    }

private:
    QTransform logicalToDevice() const
    {
        double sx = 1, sy = 1;
        const double mm = 1;
        switch (dc.mapMode) {
        case 2:
            sx = 0.1 * mm;
            sy = -0.1 * mm;
            break; // tenths of a millimetre
        case 3:
            sx = 0.01 * mm;
            sy = -0.01 * mm;
            break; // hundredths of a millimetre
        case 4:
            sx = 0.254 * mm;
            sy = -0.254 * mm;
            break; // hundredths of an inch
        case 5:
            sx = 0.0254 * mm;
            sy = -0.0254 * mm;
            break; // thousandths of an inch
        case 6:
            sx = 25.4 / 1440;
            sy = -25.4 / 1440;
            break; // twips
        case 7:
        case 8: {
            const double wx = dc.windowExt.width(), wy = dc.windowExt.height();
            sx = wx != 0 ? dc.viewportExt.width() / wx : 1;
            sy = wy != 0 ? dc.viewportExt.height() / wy : 1;
            if (dc.mapMode == 7) {
                const double m = qMin(qAbs(sx), qAbs(sy));
                sx = sx < 0 ? -m : m;
                sy = sy < 0 ? -m : m;
            }
            break;
        }
        default: break;
        }
        if (dc.mapMode >= 2 && dc.mapMode <= 6) {
            sx *= m_pixelsPerMm.width();
            sy *= m_pixelsPerMm.height();
        }
        if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0)
            sx = sy = 1;
        const QTransform page(sx, 0, 0, sy, dc.viewportOrg.x() - dc.windowOrg.x() * sx,
                              dc.viewportOrg.y() - dc.windowOrg.y() * sy);
        return dc.world * page;
    }

    void useLogical() { p.setTransform(logicalToDevice() * m_deviceToPainter * m_base); }
    void useDevice() { p.setTransform(m_deviceToPainter * m_base); }

    void applyClip()
    {
        p.setTransform(m_base);
        p.setClipRect(m_target);
        if (dc.hasClip) {
            useDevice();
            p.setClipPath(dc.clip, Qt::IntersectClip);
        }
    }

    static QPainterPath everything()
    {
        QPainterPath all;
        all.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
        return all;
    }

    // Combines a region (reference device pixels) with the clip: 1 and,
    // 2 or, 3 xor, 4 difference, 5 copy.
    void combineClip(const QPainterPath &region, quint32 mode)
    {
        const QPainterPath current = dc.hasClip ? dc.clip : everything();
        switch (mode) {
        case 1:
            dc.clip = current.intersected(region);
            dc.hasClip = true;
            break;
        case 2:
            if (dc.hasClip)
                dc.clip = current.united(region);
            break;
        case 3:
            dc.clip = current.subtracted(region).united(region.subtracted(current));
            dc.hasClip = true;
            break;
        case 4:
            dc.clip = current.subtracted(region);
            dc.hasClip = true;
            break;
        case 5:
            dc.clip = region;
            dc.hasClip = true;
            break;
        default: return;
        }
        applyClip();
    }

    QPainterPath logicalRectToDevice(const QRectF &r) const
    {
        QPainterPath path;
        path.addPolygon(logicalToDevice().map(QPolygonF(r)));
        path.closeSubpath();
        return path;
    }

    static QPainterPath regionFrom(const Record &r, qint64 off, quint32 cbData)
    {
        QPainterPath path;
        if (cbData < 32 || !r.has(off, cbData))
            return path;
        const quint32 count = r.u32(off + 8);
        const qint64 rects = off + 32;
        if (count > (cbData - 32) / 16)
            return path;
        for (quint32 i = 0; i < count; ++i)
            path.addRect(r.rect32(rects + 16 * qint64(i)));
        return path.simplified();
    }

    void fillAndStroke(QPainterPath path, bool fill, bool stroke = true)
    {
        path.setFillRule(dc.winding ? Qt::WindingFill : Qt::OddEvenFill);
        useLogical();
        if (fill && dc.brush.brush.style() != Qt::NoBrush) {
            if (dc.brush.hatched && dc.bkOpaque)
                p.fillPath(path, dc.bkColor);
            p.fillPath(path, dc.brush.brush);
        }
        if (stroke && dc.pen.style() != Qt::NoPen)
            p.strokePath(path, dc.pen);
    }

    // A closed shape: into the path being recorded, or drawn.
    void shape(const QPainterPath &s)
    {
        if (m_inPath)
            m_path.addPath(s);
        else
            fillAndStroke(s, true);
    }

    void continueFromCurrent()
    {
        if (m_path.elementCount() == 0 || m_path.currentPosition() != dc.current)
            m_path.moveTo(dc.current);
    }

    // Points of a poly record: 32-bit or 16-bit, at the offset.
    static QPolygonF points(const Record &r, qint64 off, quint32 count, bool small)
    {
        QPolygonF pts;
        const qint64 each = small ? 4 : 8;
        if (!r.has(off, qint64(count) * each))
            return pts;
        pts.reserve(int(count));
        for (quint32 i = 0; i < count; ++i)
            pts << (small ? r.pt16(off + each * i) : r.pt32(off + each * i));
        return pts;
    }

    void poly(quint32 type, const Record &r, bool small)
    {
        const quint32 count = r.u32(24);
        const QPolygonF pts = points(r, 28, count, small);
        if (pts.isEmpty())
            return;
        switch (type) {
        case EMR_POLYGON:
        case EMR_POLYGON16: {
            QPainterPath s;
            s.addPolygon(pts);
            s.closeSubpath();
            shape(s);
            break;
        }
        case EMR_POLYLINE:
        case EMR_POLYLINE16: {
            QPainterPath s;
            s.addPolygon(pts);
            if (m_inPath)
                m_path.addPath(s);
            else
                fillAndStroke(s, false);
            break;
        }
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16: {
            QPainterPath s(dc.current);
            for (const QPointF &pt : pts)
                s.lineTo(pt);
            if (m_inPath) {
                continueFromCurrent();
                for (const QPointF &pt : pts)
                    m_path.lineTo(pt);
            } else {
                fillAndStroke(s, false);
            }
            dc.current = pts.last();
            break;
        }
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16:
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16: {
            const bool to = type == EMR_POLYBEZIERTO || type == EMR_POLYBEZIERTO16;
            QPainterPath s(to ? dc.current : pts.first());
            for (int i = to ? 0 : 1; i + 2 < pts.size(); i += 3)
                s.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
            if (m_inPath) {
                if (to)
                    continueFromCurrent();
                else
                    m_path.moveTo(pts.first());
                for (int i = to ? 0 : 1; i + 2 < pts.size(); i += 3)
                    m_path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
            } else {
                fillAndStroke(s, false);
            }
            if (to)
                dc.current = s.currentPosition();
            break;
        }
        default: break;
        }
    }

    void polyPoly(const Record &r, bool polygon, bool small)
    {
        const quint32 nPolys = r.u32(24), total = r.u32(28);
        if (!r.has(32, qint64(nPolys) * 4))
            return;
        const qint64 at = 32 + qint64(nPolys) * 4;
        const QPolygonF pts = points(r, at, total, small);
        if (pts.isEmpty())
            return;
        QPainterPath s;
        qint64 start = 0;
        for (quint32 i = 0; i < nPolys; ++i) {
            const quint32 n = r.u32(32 + 4 * qint64(i));
            if (n > quint64(pts.size()) - start)
                break;
            s.addPolygon(pts.mid(int(start), int(n)));
            if (polygon)
                s.closeSubpath();
            start += n;
        }
        if (m_inPath)
            m_path.addPath(s);
        else
            fillAndStroke(s, polygon);
    }

    double angleOn(const QRectF &box, const QPointF &pt) const
    {
        const QPointF c = box.center();
        const double rx = qMax(box.width() / 2, 1e-9), ry = qMax(box.height() / 2, 1e-9);
        return qRadiansToDegrees(std::atan2(-(pt.y() - c.y()) / ry, (pt.x() - c.x()) / rx));
    }

    void arc(quint32 type, const Record &r)
    {
        if (!r.has(8, 32))
            return;
        const QRectF box = r.rect32(8);
        const QPointF start = r.pt32(24), end = r.pt32(32);
        const double a0 = angleOn(box, start);
        double span = angleOn(box, end) - a0;
        if (dc.clockwise) {
            while (span >= 0)
                span -= 360;
        } else {
            while (span <= 0)
                span += 360;
        }
        QPainterPath s;
        if (type == EMR_PIE) {
            s.moveTo(box.center());
            s.arcTo(box, a0, span);
            s.closeSubpath();
        } else if (type == EMR_ARCTO) {
            s.moveTo(dc.current);
            s.arcTo(box, a0, span);
        } else {
            s.arcMoveTo(box, a0);
            s.arcTo(box, a0, span);
            if (type == EMR_CHORD)
                s.closeSubpath();
        }
        if (type == EMR_ARCTO)
            dc.current = s.currentPosition();
        if (m_inPath) {
            if (type == EMR_ARCTO)
                continueFromCurrent();
            m_path.addPath(s);
        } else {
            fillAndStroke(s, type == EMR_PIE || type == EMR_CHORD);
        }
    }

    void angleArc(const Record &r)
    {
        if (!r.has(8, 20))
            return;
        const QPointF centre = r.pt32(8);
        const double radius = r.u32(16), startAngle = r.f32(20), sweep = r.f32(24);
        if (!std::isfinite(startAngle) || !std::isfinite(sweep))
            return;
        const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        QPainterPath s(dc.current);
        s.arcTo(box, startAngle, sweep);
        if (m_inPath) {
            continueFromCurrent();
            m_path.arcTo(box, startAngle, sweep);
        } else {
            fillAndStroke(s, false);
        }
        dc.current = s.currentPosition();
    }

    void text(const Record &r, bool wide)
    {
        if (!r.has(36, 40))
            return;
        QPointF reference = r.pt32(36);
        const quint32 count = r.u32(44), offString = r.u32(48), options = r.u32(52);
        const QRectF box = r.rect32(56);
        const qint64 bytes = qint64(count) * (wide ? 2 : 1);
        if (!r.has(offString, bytes))
            return;
        QString s;
        if (wide) {
            s.resize(int(count));
            for (quint32 i = 0; i < count; ++i)
                s[int(i)] = QChar(r.u16(offString + 2 * qint64(i)));
        } else {
            s = QString::fromLatin1(r.d + offString, int(count));
        }
        const bool updateCp = dc.textAlign & 1;
        if (updateCp)
            reference = dc.current;
        if (options & 2) { // opaque: the rectangle in the background colour
            useLogical();
            p.fillRect(box, dc.bkColor);
        }
        if (s.isEmpty())
            return;
        const QTransform toDevice = logicalToDevice();
        const QPointF at = toDevice.map(reference);
        const double vertical = std::hypot(toDevice.m21(), toDevice.m22());
        const QFontMetricsF metrics(dc.font.font);
        double em = qAbs(dc.font.height);
        if (dc.font.height > 0 && metrics.height() > 0)
            em = em * 100 / metrics.height(); // a positive height is the cell's
        const double size = em * vertical;
        // Glyphs of thousands of pixels are no text anyone reads; the font
        // engine is not asked to make them.
        const QTransform toPainter = m_deviceToPainter * m_base;
        const double onScreen =
            size * qMax(std::hypot(toPainter.m11(), toPainter.m12()), std::hypot(toPainter.m21(), toPainter.m22()));
        if (!std::isfinite(onScreen) || onScreen <= 0.1 || onScreen > kMaxGlyphPixels)
            return;
        const double width = metrics.horizontalAdvance(s);
        double dx = 0, dy = 0;
        if ((dc.textAlign & 6) == 6)
            dx = -width / 2;
        else if (dc.textAlign & 2)
            dx = -width;
        if ((dc.textAlign & 24) == 24)
            dy = 0;
        else if (dc.textAlign & 8)
            dy = -metrics.descent();
        else
            dy = metrics.ascent();
        p.save();
        if (options & 4) { // clipped to the rectangle
            useLogical();
            p.setClipRect(box, Qt::IntersectClip);
        }
        useDevice();
        p.translate(at);
        p.rotate(-dc.font.escapement / 10);
        p.scale(size / 100, size / 100);
        if (dc.bkOpaque && !(options & 2))
            p.fillRect(QRectF(dx, dy - metrics.ascent(), width, metrics.height()), dc.bkColor);
        p.setFont(dc.font.font);
        p.setPen(dc.textColor);
        p.drawText(QPointF(dx, dy), s);
        p.restore();
        if (updateCp) {
            QTransform advance;
            advance.translate(at.x(), at.y());
            advance.rotate(-dc.font.escapement / 10);
            advance.scale(size / 100, size / 100);
            const QPointF endDevice = advance.map(QPointF(dx + width, 0));
            bool invertible = false;
            const QTransform back = toDevice.inverted(&invertible);
            if (invertible)
                dc.current = back.map(endDevice);
        }
    }

    void blit(const QImage &image, const QRectF &dest, QRect source, quint32 rop)
    {
        if (image.isNull() || rop == kNop || rop == kDstInvert)
            return;
        source = source.intersected(image.rect());
        if (source.isEmpty())
            return;
        const QImage part = image.copy(source).mirrored(dest.width() < 0, dest.height() < 0);
        useLogical();
        p.save();
        if (rop == kSrcAnd)
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.drawImage(dest.normalized(), part);
        p.restore();
    }

    // A raster operation without a source bitmap.
    void patternBlit(const QRectF &dest, quint32 rop)
    {
        useLogical();
        if (rop == kPatCopy && dc.brush.brush.style() != Qt::NoBrush)
            p.fillRect(dest.normalized(), dc.brush.brush);
        else if (rop == kBlackness)
            p.fillRect(dest.normalized(), Qt::black);
        else if (rop == kWhiteness)
            p.fillRect(dest.normalized(), Qt::white);
    }

    // The part of the bitmap a record names, inside the bitmap (empty when
    // it names none of it). Rows of a bitmap stored bottom up are counted
    // from its bottom.
    static QRect sourceRect(qint64 x, qint64 y, qint64 w, qint64 h, const QImage &image, bool topDown)
    {
        w = qAbs(w);
        h = qAbs(h);
        if (!topDown)
            y = image.height() - y - h;
        const qint64 left = qMax<qint64>(x, 0), top = qMax<qint64>(y, 0);
        const qint64 right = qMin<qint64>(x + w, image.width()), bottom = qMin<qint64>(y + h, image.height());
        if (right <= left || bottom <= top)
            return QRect();
        return QRect(int(left), int(top), int(right - left), int(bottom - top));
    }

    void stretchDibits(const Record &r)
    {
        if (!r.has(8, 72))
            return;
        bool topDown = false;
        const QImage image = r.dib(r.u32(48), r.u32(52), r.u32(56), r.u32(60), &topDown);
        const QRectF dest(r.i32(24), r.i32(28), r.i32(72), r.i32(76));
        blit(image, dest, sourceRect(r.i32(32), r.i32(36), r.i32(40), r.i32(44), image, topDown), r.u32(68));
    }

    void bitBlt(const Record &r, bool stretch)
    {
        if (!r.has(8, stretch ? 100 : 92))
            return;
        const QRectF dest(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
        const quint32 rop = r.u32(40);
        const quint32 cbInfo = r.u32(88);
        if (cbInfo == 0) {
            patternBlit(dest, rop);
            return;
        }
        bool topDown = false;
        const QImage image = r.dib(r.u32(84), cbInfo, r.u32(92), r.u32(96), &topDown);
        const int w = stretch ? r.i32(100) : r.i32(32), h = stretch ? r.i32(104) : r.i32(36);
        blit(image, dest, sourceRect(r.i32(44), r.i32(48), w, h, image, true), rop);
    }

    void store(quint32 index, EmfObject object)
    {
        if (index == 0 || index >= 0x10000)
            return;
        if (m_objects.size() <= index)
            m_objects.resize(index + 1);
        m_objects[index] = std::move(object);
    }

    void select(quint32 index)
    {
        if (index & 0x80000000u) {
            switch (index & 0x7FFFFFFF) {
            case 0: dc.brush = EmfBrush{QBrush(Qt::white), false}; break;
            case 1: dc.brush = EmfBrush{QBrush(QColor(0xC0, 0xC0, 0xC0)), false}; break;
            case 2: dc.brush = EmfBrush{QBrush(QColor(0x80, 0x80, 0x80)), false}; break;
            case 3: dc.brush = EmfBrush{QBrush(QColor(0x40, 0x40, 0x40)), false}; break;
            case 4: dc.brush = EmfBrush{QBrush(Qt::black), false}; break;
            case 5: dc.brush = EmfBrush{QBrush(Qt::NoBrush), false}; break;
            case 6: dc.pen = QPen(Qt::white, 0); break;
            case 7: dc.pen = QPen(Qt::black, 0); break;
            case 8: dc.pen = QPen(Qt::NoPen); break;
            case 18: dc.brush = EmfBrush{QBrush(Qt::white), false}; break;
            case 19: dc.pen = QPen(Qt::black, 0); break;
            default:
                if ((index & 0x7FFFFFFF) >= 10 && (index & 0x7FFFFFFF) <= 17)
                    dc.font = EmfFont{};
                break;
            }
            return;
        }
        if (index >= m_objects.size())
            return;
        const EmfObject &object = m_objects[index];
        if (const auto *pen = std::get_if<QPen>(&object))
            dc.pen = *pen;
        else if (const auto *brush = std::get_if<EmfBrush>(&object))
            dc.brush = *brush;
        else if (const auto *font = std::get_if<EmfFont>(&object))
            dc.font = *font;
    }

    void createFont(const Record &r)
    {
        if (!r.has(12, 92))
            return;
        EmfFont f;
        f.height = r.i32(12);
        if (f.height == 0)
            f.height = -12;
        f.escapement = r.i32(20);
        QString face;
        for (int i = 0; i < 32; ++i) {
            const quint16 c = r.u16(40 + 2 * i);
            if (c == 0)
                break;
            face += QChar(c);
        }
        if (!face.isEmpty())
            f.font.setFamily(face);
        f.font.setPixelSize(100);
        const qint32 weight = r.i32(28);
        f.font.setWeight(QFont::Weight(weight <= 0 ? 400 : qBound(100, int(weight), 900)));
        f.font.setItalic(r.u8(32));
        f.font.setUnderline(r.u8(33));
        f.font.setStrikeOut(r.u8(34));
        store(r.u32(8), f);
    }

    void patternBrush(const Record &r)
    {
        if (!r.has(8, 24))
            return;
        const QImage image = r.dib(r.u32(16), r.u32(20), r.u32(24), r.u32(28));
        EmfBrush b;
        b.brush = image.isNull() ? QBrush(Qt::gray) : QBrush(image);
        store(r.u32(8), b);
    }

    void setTransform(const QTransform &t)
    {
        if (finiteTransform(t))
            dc.world = t;
    }

    void endPathUse()
    {
        m_path = QPainterPath();
        m_inPath = false;
    }

    void handle(quint32 type, const Record &r)
    {
        switch (type) {
        case EMR_POLYBEZIER:
        case EMR_POLYGON:
        case EMR_POLYLINE:
        case EMR_POLYBEZIERTO:
        case EMR_POLYLINETO:
            if (r.has(8, 20))
                poly(type, r, false);
            break;
        case EMR_POLYBEZIER16:
        case EMR_POLYGON16:
        case EMR_POLYLINE16:
        case EMR_POLYBEZIERTO16:
        case EMR_POLYLINETO16:
            if (r.has(8, 20))
                poly(type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER), r, true);
            break;
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYGON:
            if (r.has(8, 24))
                polyPoly(r, type == EMR_POLYPOLYGON, false);
            break;
        case EMR_POLYPOLYLINE16:
        case EMR_POLYPOLYGON16:
            if (r.has(8, 24))
                polyPoly(r, type == EMR_POLYPOLYGON16, true);
            break;
        case EMR_SETWINDOWEXTEX:
            if (r.has(8, 8))
                dc.windowExt = QSizeF(r.i32(8), r.i32(12));
            break;
        case EMR_SETWINDOWORGEX:
            if (r.has(8, 8))
                dc.windowOrg = r.pt32(8);
            break;
        case EMR_SETVIEWPORTEXTEX:
            if (r.has(8, 8))
                dc.viewportExt = QSizeF(r.i32(8), r.i32(12));
            break;
        case EMR_SETVIEWPORTORGEX:
            if (r.has(8, 8))
                dc.viewportOrg = r.pt32(8);
            break;
        case EMR_SCALEVIEWPORTEXTEX:
        case EMR_SCALEWINDOWEXTEX:
            if (r.has(8, 16) && r.i32(12) != 0 && r.i32(20) != 0) {
                QSizeF &ext = type == EMR_SCALEVIEWPORTEXTEX ? dc.viewportExt : dc.windowExt;
                ext = QSizeF(ext.width() * r.i32(8) / r.i32(12), ext.height() * r.i32(16) / r.i32(20));
            }
            break;
        case EMR_SETPIXELV:
            if (r.has(8, 12) && !m_inPath) {
                useLogical();
                p.fillRect(QRectF(r.pt32(8), QSizeF(1, 1)), r.color(16));
            }
            break;
        case EMR_SETMAPMODE:
            if (r.has(8, 4) && r.u32(8) >= 1 && r.u32(8) <= 8)
                dc.mapMode = r.u32(8);
            break;
        case EMR_SETBKMODE:
            if (r.has(8, 4))
                dc.bkOpaque = r.u32(8) == 2;
            break;
        case EMR_SETPOLYFILLMODE:
            if (r.has(8, 4))
                dc.winding = r.u32(8) == 2;
            break;
        case EMR_SETTEXTALIGN:
            if (r.has(8, 4))
                dc.textAlign = r.u32(8);
            break;
        case EMR_SETTEXTCOLOR:
            if (r.has(8, 4))
                dc.textColor = r.color(8);
            break;
        case EMR_SETBKCOLOR:
            if (r.has(8, 4))
                dc.bkColor = r.color(8);
            break;
        case EMR_SETARCDIRECTION:
            if (r.has(8, 4))
                dc.clockwise = r.u32(8) == 2;
            break;
        case EMR_MOVETOEX:
            if (r.has(8, 8)) {
                dc.current = r.pt32(8);
                if (m_inPath)
                    m_path.moveTo(dc.current);
            }
            break;
        case EMR_LINETO:
            if (r.has(8, 8)) {
                const QPointF to = r.pt32(8);
                if (m_inPath) {
                    continueFromCurrent();
                    m_path.lineTo(to);
                } else {
                    QPainterPath s(dc.current);
                    s.lineTo(to);
                    fillAndStroke(s, false);
                }
                dc.current = to;
            }
            break;
        case EMR_EXCLUDECLIPRECT:
        case EMR_INTERSECTCLIPRECT:
            if (r.has(8, 16))
                combineClip(logicalRectToDevice(r.rect32(8)), type == EMR_INTERSECTCLIPRECT ? 1 : 4);
            break;
        case EMR_EXTSELECTCLIPRGN:
            if (r.has(8, 8)) {
                const quint32 cb = r.u32(8), mode = r.u32(12);
                if (cb == 0 && mode == 5) {
                    dc.hasClip = false;
                    dc.clip = QPainterPath();
                    applyClip();
                } else if (cb >= 32) {
                    combineClip(regionFrom(r, 16, cb), mode);
                }
            }
            break;
        case EMR_SAVEDC:
            if (m_saved.size() < 10000)
                m_saved.append(dc);
            break;
        case EMR_RESTOREDC:
            if (r.has(8, 4)) {
                const qint32 which = r.i32(8);
                // Negative: that many levels back; positive: that saved level.
                const qint64 keep = which < 0 ? m_saved.size() + qint64(which) : qint64(which) - 1;
                if (keep >= 0 && keep < m_saved.size()) {
                    dc = m_saved.at(int(keep));
                    m_saved.resize(int(keep));
                    applyClip();
                }
            }
            break;
        case EMR_SETWORLDTRANSFORM:
            if (r.has(8, 24))
                setTransform(QTransform(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28)));
            break;
        case EMR_MODIFYWORLDTRANSFORM:
            if (r.has(8, 28)) {
                const QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
                switch (r.u32(32)) {
                case 1: dc.world = QTransform(); break;
                case 2: setTransform(x * dc.world); break;
                case 3: setTransform(dc.world * x); break;
                case 4: setTransform(x); break;
                default: break;
                }
            }
            break;
        case EMR_SELECTOBJECT:
            if (r.has(8, 4))
                select(r.u32(8));
            break;
        case EMR_CREATEPEN:
            if (r.has(8, 20))
                store(r.u32(8), penFrom(r.u32(12), r.i32(16), r.color(24), r.i32(16) <= 0));
            break;
        case EMR_EXTCREATEPEN:
            if (r.has(8, 40)) {
                const quint32 style = r.u32(28);
                const bool cosmetic = (style & 0xF0000) == 0;
                QPen pen = r.u32(36) == 1 ? QPen(Qt::NoPen) : penFrom(style, r.u32(32), r.color(40), cosmetic);
                store(r.u32(8), pen);
            }
            break;
        case EMR_CREATEBRUSHINDIRECT:
            if (r.has(8, 16))
                store(r.u32(8), brushFrom(r.u32(12), r.color(16), r.u32(20)));
            break;
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT: patternBrush(r); break;
        case EMR_EXTCREATEFONTINDIRECTW: createFont(r); break;
        case EMR_DELETEOBJECT:
            if (r.has(8, 4) && r.u32(8) < m_objects.size())
                m_objects[r.u32(8)] = std::monostate{};
            break;
        case EMR_ANGLEARC: angleArc(r); break;
        case EMR_ELLIPSE:
        case EMR_RECTANGLE:
            if (r.has(8, 16)) {
                QPainterPath s;
                if (type == EMR_ELLIPSE)
                    s.addEllipse(r.rect32(8));
                else
                    s.addRect(r.rect32(8));
                shape(s);
            }
            break;
        case EMR_ROUNDRECT:
            if (r.has(8, 24)) {
                QPainterPath s;
                // The corner's size widened first: the absolute of INT_MIN has no 32-bit value.
                s.addRoundedRect(r.rect32(8), std::abs(double(r.i32(24))) / 2.0, std::abs(double(r.i32(28))) / 2.0);
                shape(s);
            }
            break;
        case EMR_ARC:
        case EMR_CHORD:
        case EMR_PIE:
        case EMR_ARCTO: arc(type, r); break;
        case EMR_BEGINPATH:
            m_path = QPainterPath();
            m_inPath = true;
            break;
        case EMR_ENDPATH: m_inPath = false; break;
        case EMR_CLOSEFIGURE:
            if (m_inPath)
                m_path.closeSubpath();
            break;
        case EMR_ABORTPATH: endPathUse(); break;
        case EMR_FILLPATH:
        case EMR_STROKEANDFILLPATH:
        case EMR_STROKEPATH:
            if (!m_inPath && !m_path.isEmpty())
                fillAndStroke(m_path, type != EMR_STROKEPATH, type != EMR_FILLPATH);
            endPathUse();
            break;
        case EMR_SELECTCLIPPATH:
            if (r.has(8, 4) && !m_inPath && !m_path.isEmpty()) {
                QPainterPath device = logicalToDevice().map(m_path);
                device.setFillRule(dc.winding ? Qt::WindingFill : Qt::OddEvenFill);
                combineClip(device.simplified(), r.u32(8));
            }
            endPathUse();
            break;
        case EMR_FILLRGN:
            if (r.has(8, 24) && !m_inPath) {
                const quint32 index = r.u32(28);
                const EmfBrush *brush = index < m_objects.size() ? std::get_if<EmfBrush>(&m_objects[index]) : nullptr;
                if (brush) {
                    useDevice();
                    p.fillPath(regionFrom(r, 32, r.u32(24)), brush->brush);
                }
            }
            break;
        case EMR_PAINTRGN:
            if (r.has(8, 20) && !m_inPath && dc.brush.brush.style() != Qt::NoBrush) {
                useDevice();
                p.fillPath(regionFrom(r, 28, r.u32(24)), dc.brush.brush);
            }
            break;
        case EMR_BITBLT: bitBlt(r, false); break;
        case EMR_STRETCHBLT: bitBlt(r, true); break;
        case EMR_STRETCHDIBITS: stretchDibits(r); break;
        case EMR_EXTTEXTOUTA:
        case EMR_EXTTEXTOUTW: text(r, type == EMR_EXTTEXTOUTW); break;
        default: break; // not drawn: palettes, colour management, comments, ...
        }
    }

    QPainter &p;
    const QTransform m_base, m_deviceToPainter;
    const QRectF m_target;
    const QSizeF m_pixelsPerMm;
    DeviceContext dc;
    QList<DeviceContext> m_saved;
    std::vector<EmfObject> m_objects;
    bool m_inPath = false;
    QPainterPath m_path;
};
} // namespace

QImage PackedDibToImage(const QByteArray &dib)
{
    if (dib.size() < 12)
        return QImage();
    const quint32 headerSize = qFromLittleEndian<quint32>(dib.constData());
    qint64 colours = 0, entry = 4, masks = 0;
    if (headerSize == 12) {
        const quint16 bits = qFromLittleEndian<quint16>(dib.constData() + 10);
        colours = bits <= 8 ? (1 << bits) : 0;
        entry = 3;
    } else if (headerSize >= 40 && dib.size() >= 40) {
        const quint16 bits = qFromLittleEndian<quint16>(dib.constData() + 14);
        const quint32 compression = qFromLittleEndian<quint32>(dib.constData() + 16);
        const quint32 used = qFromLittleEndian<quint32>(dib.constData() + 32);
        colours = used ? qMin<quint32>(used, 256) : (bits <= 8 ? (1 << bits) : 0);
        if (headerSize == 40 && (compression == 3 || compression == 6))
            masks = compression == 3 ? 12 : 16;
    } else {
        return QImage();
    }
    return bitmapFile(dib, headerSize + masks + colours * entry);
}

bool EmfDrawing::Load(const QByteArray &data)
{
    m_data.clear();
    m_size = QSize();
    const Record r{data.constData(), data.size()};
    if (!r.has(0, 88) || r.u32(0) != EMR_HEADER || r.u32(40) != 0x464D4520)
        return false;
    const quint32 headerSize = r.u32(4);
    if (headerSize < 88 || headerSize > quint64(data.size()))
        return false;
    const QSizeF device(r.i32(72), r.i32(76)), millimetres(r.i32(80), r.i32(84));
    QSizeF perMm(96 / 25.4, 96 / 25.4);
    if (device.width() > 0 && device.height() > 0 && millimetres.width() > 0 && millimetres.height() > 0)
        perMm = QSizeF(device.width() / millimetres.width(), device.height() / millimetres.height());
    // The frame is in hundredths of a millimetre; a file without one has
    // its bounds in device pixels at least.
    const QRectF frame(QPointF(r.i32(24), r.i32(28)), QPointF(r.i32(32), r.i32(36)));
    QRectF frameDevice;
    QSizeF frameMm;
    if (frame.width() > 0 && frame.height() > 0) {
        frameDevice = QRectF(frame.left() * perMm.width() / 100, frame.top() * perMm.height() / 100,
                             frame.width() * perMm.width() / 100, frame.height() * perMm.height() / 100);
        frameMm = frame.size() / 100;
    } else {
        const QRectF bounds(QPointF(r.i32(8), r.i32(12)), QPointF(r.i32(16) + 1.0, r.i32(20) + 1.0));
        if (bounds.width() <= 0 || bounds.height() <= 0)
            return false;
        frameDevice = bounds;
        frameMm = QSizeF(bounds.width() / perMm.width(), bounds.height() / perMm.height());
    }
    // Checked as a real number before it is rounded: the sizes come from the file.
    const double w = frameMm.width() * 96 / 25.4, h = frameMm.height() * 96 / 25.4;
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0.5 || h < 0.5 || w > 100000 || h > 100000)
        return false;
    const QSize size(qRound(w), qRound(h));
    // Bytes after the length the header gives belong to no record.
    const quint32 total = r.u32(48);
    m_data = total >= headerSize && total < quint64(data.size()) ? data.left(int(total)) : data;
    m_size = size;
    m_frame = frameDevice;
    m_pixelsPerMm = perMm;
    return true;
}

bool EmfDrawing::Paint(QPainter &painter, const QRectF &target) const
{
    if (m_data.isEmpty() || !target.isValid() || m_frame.width() <= 0 || m_frame.height() <= 0)
        return false;
    QTransform deviceToTarget;
    deviceToTarget.translate(target.left(), target.top());
    deviceToTarget.scale(target.width() / m_frame.width(), target.height() / m_frame.height());
    deviceToTarget.translate(-m_frame.left(), -m_frame.top());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    EmfPlayer player(painter, deviceToTarget, target, m_pixelsPerMm);
    const bool complete = player.Play(m_data.constData(), m_data.size());
    painter.restore();
    return complete;
}
