#include "platform/image/DxfDrawing.h"

#include "modules/dxf/DxfModule.h"
#include "platform/vcl/OptionalModules.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// A paint of a drawing stays well under a second, so the viewer keeps
// answering at every repaint.
constexpr qint64 kMaxPaintMilliseconds = 700;
} // namespace

bool DxfDrawing::Load(const QString &fileName)
{
    // The DXF library stays out of the program until a drawing is read.
    const auto &module = OptionalModule<TDxfModule>(TESSARO_DXF_MODULE, TESSARO_DXF_ENTRY);
    bool read = false;
    QString message;
    RaiseModuleStatus(module.Load(fileName, this, &read, &message), message);
    return read;
}

QRectF DxfDrawing::BoundingRect() const
{
    QRectF r;
    auto add = [&r](const QRectF &b) { r = r.isNull() ? b : r.united(b); };
    for (const QLineF &l : m_lines)
        add(QRectF(l.p1(), l.p2()).normalized().adjusted(-1e-9, -1e-9, 1e-9, 1e-9));
    for (const QPolygonF &p : m_polylines)
        add(p.boundingRect());
    for (const Arc &a : m_arcs)
        add(QRectF(a.centre.x() - a.radius, a.centre.y() - a.radius, 2 * a.radius, 2 * a.radius));
    for (const Text &t : m_texts)
        add(QRectF(t.position, QSizeF(t.height * t.text.size() * 0.6, t.height)));
    for (const Fill &f : m_fills)
        add(f.path.boundingRect());
    return r;
}

bool DxfDrawing::Paint(QPainter &painter, const QRectF &target) const
{
    const QRectF box = BoundingRect();
    if (box.width() <= 0 && box.height() <= 0)
        return true;
    const double scale = std::min(box.width() > 0 ? target.width() / box.width() : 1e9,
                                  box.height() > 0 ? target.height() / box.height() : 1e9);
    // What a shape costs to paint grows with its size on the screen (a text
    // many hundred pixels high is drawn from its outlines), which no count
    // foresees: a paint stops when its time is up, so the window keeps
    // answering at every repaint.
    QElapsedTimer clock;
    clock.start();
    int painted = 0;
    const auto timeLeft = [&]() { return ++painted % 16 != 0 || clock.elapsed() < kMaxPaintMilliseconds; };
    bool whole = true;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing units to the target: y grows upwards in a drawing.
    painter.translate(target.center());
    painter.scale(scale, -scale);
    painter.translate(-box.center());
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    for (const Fill &f : m_fills) {
        if (!(whole = timeLeft()))
            break;
        painter.setPen(Qt::NoPen);
        QBrush brush(QColor(160, 160, 160), f.solid ? Qt::SolidPattern : Qt::BDiagPattern);
        brush.setTransform(painter.worldTransform().inverted()); // the pattern in screen pixels
        painter.setBrush(brush);
        painter.drawPath(f.path);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; whole && i < m_lines.size(); ++i)
        if ((whole = timeLeft()))
            painter.drawLine(m_lines.at(i));
    for (qsizetype i = 0; whole && i < m_polylines.size(); ++i)
        if ((whole = timeLeft()))
            painter.drawPolyline(m_polylines.at(i));
    for (qsizetype i = 0; whole && i < m_arcs.size(); ++i) {
        if (!(whole = timeLeft()))
            break;
        const Arc &a = m_arcs.at(i);
        const QRectF r(a.centre.x() - a.radius, a.centre.y() - a.radius, 2 * a.radius, 2 * a.radius);
        // The y axis is mirrored, so angles run clockwise on the painter.
        QPainterPath path;
        path.arcMoveTo(r, -a.startAngle);
        path.arcTo(r, -a.startAngle, -a.spanAngle);
        painter.drawPath(path);
    }
    for (qsizetype i = 0; whole && i < m_texts.size(); ++i) {
        if (!(whole = timeLeft()))
            break;
        const Text &t = m_texts.at(i);
        painter.save();
        painter.translate(t.position);
        painter.scale(1, -1);
        painter.rotate(-t.angle);
        QFont f = painter.font();
        f.setPixelSize(int(std::clamp(t.height * scale, 1.0, 10000.0)));
        painter.setFont(f);
        painter.scale(1 / scale, 1 / scale);
        painter.drawText(QPointF(0, 0), t.text);
        painter.restore();
    }
    painter.restore();
    return whole;
}
