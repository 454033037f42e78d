#include "platform/image/DxfDrawing.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <memory>

namespace
{
class Collector : public DL_CreationAdapter
{
public:
    explicit Collector(DxfDrawing &d) : drawing(d) {}
    void addLine(const DL_LineData &l) override { drawing.m_lines << QLineF(l.x1, l.y1, l.x2, l.y2); }
    void addCircle(const DL_CircleData &c) override
    {
        drawing.m_arcs << DxfDrawing::Arc{QPointF(c.cx, c.cy), c.radius, 0, 360};
    }
    void addArc(const DL_ArcData &a) override
    {
        double span = a.angle2 - a.angle1;
        if (span <= 0)
            span += 360;
        drawing.m_arcs << DxfDrawing::Arc{QPointF(a.cx, a.cy), a.radius, a.angle1, span};
    }
    void addPolyline(const DL_PolylineData &p) override
    {
        endPolyline();
        closed = (p.flags & 1) != 0;
        open = true;
    }
    void addVertex(const DL_VertexData &v) override
    {
        if (open)
            current << QPointF(v.x, v.y);
    }
    void endEntity() override { endPolyline(); }
    void endSequence() override { endPolyline(); }
    void addText(const DL_TextData &t) override
    {
        drawing.m_texts << DxfDrawing::Text{QPointF(t.ipx, t.ipy), t.height, QString::fromStdString(t.text)};
    }
    void endPolyline()
    {
        if (open && current.size() > 1) {
            if (closed)
                current << current.first();
            drawing.m_polylines << current;
        }
        current.clear();
        open = false;
    }

    DxfDrawing &drawing;
    QPolygonF current;
    bool open = false;
    bool closed = false;
};
}

bool DxfDrawing::Load(const QString &fileName)
{
    m_lines.clear();
    m_polylines.clear();
    m_arcs.clear();
    m_texts.clear();
    if (!QFile::exists(fileName))
        return false;
    Collector collector(*this);
    DL_Dxf dxf;
    const bool ok = dxf.in(QFile::encodeName(fileName).toStdString(), &collector);
    collector.endPolyline();
    return ok;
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
    return r;
}

void DxfDrawing::Paint(QPainter &painter, const QRectF &target) const
{
    const QRectF box = BoundingRect();
    if (box.width() <= 0 && box.height() <= 0)
        return;
    const double scale = std::min(box.width() > 0 ? target.width() / box.width() : 1e9,
                                  box.height() > 0 ? target.height() / box.height() : 1e9);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing units to the target: y grows upwards in a drawing.
    painter.translate(target.center());
    painter.scale(scale, -scale);
    painter.translate(-box.center());
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QLineF &l : m_lines)
        painter.drawLine(l);
    for (const QPolygonF &p : m_polylines)
        painter.drawPolyline(p);
    for (const Arc &a : m_arcs) {
        const QRectF r(a.centre.x() - a.radius, a.centre.y() - a.radius, 2 * a.radius, 2 * a.radius);
        // The y axis is mirrored, so angles run clockwise on the painter.
        QPainterPath path;
        path.arcMoveTo(r, -a.startAngle);
        path.arcTo(r, -a.startAngle, -a.spanAngle);
        painter.drawPath(path);
    }
    for (const Text &t : m_texts) {
        painter.save();
        painter.translate(t.position);
        painter.scale(1, -1);
        QFont f = painter.font();
        f.setPixelSize(std::max(1, int(t.height * scale)));
        painter.setFont(f);
        painter.scale(1 / scale, 1 / scale);
        painter.drawText(QPointF(0, 0), t.text);
        painter.restore();
    }
    painter.restore();
}
