#include "platform/image/DxfDrawing.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <algorithm>
#include <memory>
#include <sstream>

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

namespace
{
// The DXF library trusts the counts a file declares (vertices of a light
// polyline, knots and points of a spline, vertices of a leader) and the order
// of their groups: a count that is too large makes it allocate for it, a
// bulge before the first vertex makes it write outside its buffer. So the
// groups are read here first: each count is set to the number of items the
// entity really holds, groups out of order are left out, and a file that
// stops being DXF ends there.
constexpr qint64 kMaxDxfBytes = 256LL * 1024 * 1024;

struct Group
{
    int code;
    QByteArray value;
};

QByteArray saneDxf(const QByteArray &data)
{
    QList<QByteArray> lines = data.split('\n');
    QList<Group> groups;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        bool ok = false;
        const int code = lines.at(i).trimmed().toInt(&ok);
        if (!ok || code < 0 || code > 1071)
            break;
        QByteArray value = lines.at(i + 1);
        if (value.endsWith('\r'))
            value.chop(1);
        groups.append({code, value});
    }
    QByteArray out;
    out.reserve(data.size() + 64);
    const auto put = [&out](int code, const QByteArray &value) {
        out += QByteArray::number(code);
        out += '\n';
        out += value;
        out += '\n';
    };
    struct Count
    {
        const char *entity;
        int countCode;
        int itemCode;
    };
    static const Count counts[] = {{"LWPOLYLINE", 90, 10}, {"SPLINE", 72, 40}, {"SPLINE", 73, 10},
                                   {"SPLINE", 74, 11},     {"LEADER", 76, 10}};
    for (qsizetype i = 0; i < groups.size();) {
        qsizetype end = i + 1;
        while (end < groups.size() && groups.at(end).code != 0)
            ++end;
        const QByteArray type = groups.at(i).value.trimmed();
        put(groups.at(i).code, groups.at(i).value);
        bool counted = false;
        for (const Count &c : counts) {
            if (type != c.entity)
                continue;
            counted = true;
            const auto n = std::count_if(groups.begin() + i + 1, groups.begin() + end,
                                         [&c](const Group &g) { return g.code == c.itemCode; });
            put(c.countCode, QByteArray::number(qint64(n)));
        }
        bool vertexSeen = false;
        for (qsizetype k = i + 1; k < end; ++k) {
            const Group &g = groups.at(k);
            if (counted && std::any_of(std::begin(counts), std::end(counts),
                                       [&](const Count &c) { return type == c.entity && g.code == c.countCode; }))
                continue;
            if (type == "LWPOLYLINE") {
                vertexSeen = vertexSeen || g.code == 10;
                if ((g.code == 20 || g.code == 30 || g.code == 42) && !vertexSeen)
                    continue;
            }
            if (type == "SPLINE" && g.code == 71) {
                put(71, QByteArray::number(std::clamp(g.value.trimmed().toInt(), 1, 25)));
                continue;
            }
            put(g.code, g.value);
        }
        i = end;
    }
    return out;
}
}

bool DxfDrawing::Load(const QString &fileName)
{
    m_lines.clear();
    m_polylines.clear();
    m_arcs.clear();
    m_texts.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDxfBytes)
        return false;
    const QByteArray data = saneDxf(file.readAll());
    if (data.isEmpty())
        return false;
    std::istringstream stream(data.toStdString());
    Collector collector(*this);
    DL_Dxf dxf;
    const bool ok = dxf.in(stream, &collector);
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
