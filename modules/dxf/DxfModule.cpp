#include "modules/dxf/DxfModule.h"

#include "modules/ModuleGuard.h"
#include "platform/image/DxfDrawing.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <memory>
#include <sstream>

namespace {
// What a file may make the reader draw: nested blocks multiply, so the
// whole drawing has a budget of shapes and points.
constexpr int kMaxInsertDepth = 8;
constexpr qint64 kMaxShapes = 2'000'000;
constexpr int kMaxBlocks = 100'000;
constexpr int kMaxArrayCells = 10'000;
constexpr double kMaxCoordinate = 1e12;

bool finite(double v)
{
    return std::isfinite(v) && std::abs(v) < kMaxCoordinate;
}

bool finite(const QPointF &p)
{
    return finite(p.x()) && finite(p.y());
}

// The points of an arc from start to end angle (radians), counter-clockwise.
void arcPoints(QPolygonF &out, QPointF centre, double radius, double start, double end, bool ccw = true)
{
    if (!ccw)
        std::swap(start, end);
    while (end <= start)
        end += 2 * M_PI;
    const int steps = std::clamp(int((end - start) / (M_PI / 36)) + 1, 2, 144);
    QPolygonF points;
    for (int i = 0; i <= steps; ++i) {
        const double t = start + (end - start) * i / steps;
        points << centre + QPointF(radius * std::cos(t), radius * std::sin(t));
    }
    if (!ccw)
        std::reverse(points.begin(), points.end());
    out << points;
}

// A segment with a bulge (the tangent of a quarter of its arc's angle) as points, without its first.
void bulgePoints(QPolygonF &out, QPointF from, QPointF to, double bulge)
{
    if (std::abs(bulge) < 1e-9 || !std::isfinite(bulge) || std::abs(bulge) > 1e6 || from == to) {
        out << to;
        return;
    }
    const double angle = 4 * std::atan(bulge);
    const QPointF chord = to - from;
    const double length = std::hypot(chord.x(), chord.y());
    const double radius = length / (2 * std::sin(std::abs(angle) / 2));
    const QPointF middle = (from + to) / 2;
    const QPointF normal(-chord.y() / length, chord.x() / length);
    const double offset = radius * std::cos(std::abs(angle) / 2) * (bulge > 0 ? 1 : -1);
    const QPointF centre = middle + normal * offset;
    const double a0 = std::atan2(from.y() - centre.y(), from.x() - centre.x());
    const int steps = std::clamp(int(std::abs(angle) / (M_PI / 36)) + 1, 2, 144);
    for (int i = 1; i <= steps; ++i) {
        const double t = a0 + angle * i / steps;
        out << centre + QPointF(radius * std::cos(t), radius * std::sin(t));
    }
}

// A B-spline of the control points (de Boor), with the file's knots when
// they fit, else clamped uniform ones.
QPolygonF splinePoints(int degree, const QList<QPointF> &control, QList<double> knots)
{
    const int n = int(control.size());
    if (n < 2)
        return QPolygonF(control);
    const int p = std::clamp(degree, 1, std::min(n - 1, 10));
    if (knots.size() != n + p + 1 || !std::is_sorted(knots.begin(), knots.end())
        || !std::all_of(knots.begin(), knots.end(), [](double k) { return std::isfinite(k); })
        || knots.at(p) >= knots.at(n)) {
        knots.clear();
        for (int i = 0; i < n + p + 1; ++i)
            knots << std::clamp(double(i - p), 0.0, double(n - p));
    }
    QPolygonF out;
    const int steps = std::min(8 * n, 4000);
    const double t0 = knots.at(p), t1 = knots.at(n);
    std::vector<QPointF> d(size_t(p + 1));
    for (int s = 0; s <= steps; ++s) {
        const double t = t0 + (t1 - t0) * s / steps;
        int k = p;
        while (k < n - 1 && t >= knots.at(k + 1))
            ++k;
        for (int j = 0; j <= p; ++j)
            d[size_t(j)] = control.at(std::clamp(j + k - p, 0, n - 1));
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const int i = j + k - p;
                const double den = knots.at(i + p - r + 1) - knots.at(i);
                const double a = den > 0 ? (t - knots.at(i)) / den : 0;
                d[size_t(j)] = (1 - a) * d[size_t(j - 1)] + a * d[size_t(j)];
            }
        out << d[size_t(p)];
    }
    return out;
}

// MTEXT's own formatting codes left out: paragraphs become line breaks.
QStringList mtextLines(QString text)
{
    text.replace(QLatin1String("\\P"), QLatin1String("\n"));
    text.replace(QLatin1String("\\~"), QLatin1String(" "));
    static const QRegularExpression codes(QStringLiteral(R"(\\[ACcFfHhQTWpLlOoKk][^;\\{}]*;?)"));
    text.remove(codes);
    text.remove(QLatin1Char('{'));
    text.remove(QLatin1Char('}'));
    text.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return text.split(QLatin1Char('\n'));
}

struct Insert
{
    QString block;
    QPointF at;
    double sx = 1, sy = 1, angle = 0;
    int cols = 1, rows = 1;
    double colSpacing = 0, rowSpacing = 0;
};

struct Shapes
{
    QPointF base;
    QList<QLineF> lines;
    QList<QPolygonF> polylines;
    QList<DxfDrawing::Arc> arcs;
    QList<DxfDrawing::Text> texts;
    QList<DxfDrawing::Fill> fills;
    QList<Insert> inserts;
};

class Collector : public DL_CreationAdapter
{
public:
    Shapes top;
    QHash<QString, Shapes> blocks;
    qint64 shapes = 0;

    Shapes &target() { return m_block ? *m_block : top; }
    bool room() { return ++shapes < kMaxShapes; }

    void addBlock(const DL_BlockData &b) override
    {
        finishPending();
        m_block = nullptr;
        if (blocks.size() >= kMaxBlocks && !blocks.contains(QString::fromStdString(b.name)))
            return;
        Shapes &block = blocks[QString::fromStdString(b.name)];
        block = Shapes();
        block.base = finite(QPointF(b.bpx, b.bpy)) ? QPointF(b.bpx, b.bpy) : QPointF();
        m_block = &block;
    }
    void endBlock() override
    {
        finishPending();
        m_block = nullptr;
    }
    void addLine(const DL_LineData &l) override
    {
        const QLineF line(l.x1, l.y1, l.x2, l.y2);
        if (finite(line.p1()) && finite(line.p2()) && room())
            target().lines << line;
    }
    void addCircle(const DL_CircleData &c) override
    {
        if (finite(QPointF(c.cx, c.cy)) && finite(c.radius) && c.radius > 0 && room())
            target().arcs << DxfDrawing::Arc{QPointF(c.cx, c.cy), c.radius, 0, 360};
    }
    void addArc(const DL_ArcData &a) override
    {
        if (!finite(QPointF(a.cx, a.cy)) || !finite(a.radius) || a.radius <= 0 || !finite(a.angle1) || !finite(a.angle2)
            || !room())
            return;
        double span = std::fmod(a.angle2 - a.angle1, 360.0);
        if (span <= 0)
            span += 360;
        target().arcs << DxfDrawing::Arc{QPointF(a.cx, a.cy), a.radius, a.angle1, span};
    }
    void addEllipse(const DL_EllipseData &e) override
    {
        const QPointF centre(e.cx, e.cy), major(e.mx, e.my);
        if (!finite(centre) || !finite(major) || !finite(e.ratio) || !finite(e.angle1) || !finite(e.angle2)
            || major.isNull() || !room())
            return;
        const QPointF minor = QPointF(-major.y(), major.x()) * e.ratio;
        double end = e.angle2;
        while (end <= e.angle1)
            end += 2 * M_PI;
        const double span = std::min(end - e.angle1, 2 * M_PI);
        QPolygonF points;
        const int steps = std::clamp(int(span / (M_PI / 36)) + 1, 2, 144);
        for (int i = 0; i <= steps; ++i) {
            const double t = e.angle1 + span * i / steps;
            points << centre + major * std::cos(t) + minor * std::sin(t);
        }
        target().polylines << points;
    }
    void addPolyline(const DL_PolylineData &p) override
    {
        finishPending();
        m_closed = (p.flags & 1) != 0;
        m_open = true;
        // A light polyline comes with its count of vertices and ends with its
        // entity; an old one's vertices are entities of their own up to SEQEND.
        m_lightweight = p.number > 0;
    }
    void addVertex(const DL_VertexData &v) override
    {
        if (!m_open || !finite(QPointF(v.x, v.y)) || m_vertices.size() > 1'000'000)
            return;
        m_vertices << QPointF(v.x, v.y);
        m_bulges << (std::isfinite(v.bulge) ? v.bulge : 0.0);
    }
    void addSpline(const DL_SplineData &s) override
    {
        finishPending();
        m_spline = true;
        m_splineDegree = int(std::min(s.degree, 25u));
        m_splineClosed = (s.flags & 1) != 0;
    }
    void addControlPoint(const DL_ControlPointData &c) override
    {
        if (m_spline && finite(QPointF(c.x, c.y)) && m_control.size() < 100'000)
            m_control << QPointF(c.x, c.y);
    }
    void addFitPoint(const DL_FitPointData &f) override
    {
        if (m_spline && finite(QPointF(f.x, f.y)) && m_fit.size() < 100'000)
            m_fit << QPointF(f.x, f.y);
    }
    void addKnot(const DL_KnotData &k) override
    {
        if (m_spline && m_knots.size() < 200'000)
            m_knots << k.k;
    }
    void addText(const DL_TextData &t) override
    {
        if (finite(QPointF(t.ipx, t.ipy)) && finite(t.height) && room())
            target().texts << DxfDrawing::Text{QPointF(t.ipx, t.ipy), t.height, QString::fromStdString(t.text),
                                               finite(t.angle) ? t.angle : 0};
    }
    void addMTextChunk(const std::string &text) override { m_mtext += QString::fromStdString(text); }
    void addMText(const DL_MTextData &m) override
    {
        const QString text = m_mtext + QString::fromStdString(m.text);
        m_mtext.clear();
        if (!finite(QPointF(m.ipx, m.ipy)) || !finite(m.height) || m.height <= 0)
            return;
        const double angle = finite(m.angle) ? m.angle * 180 / M_PI : 0;
        const double spacing =
            m.height * 5.0 / 3.0
            * (finite(m.lineSpacingFactor) && m.lineSpacingFactor > 0 ? std::min(m.lineSpacingFactor, 10.0) : 1.0);
        const QStringList lines = mtextLines(text);
        // The insertion point is the top left of the text: the first line's
        // base lies one text height below it.
        for (int i = 0; i < lines.size() && room(); ++i)
            target().texts << DxfDrawing::Text{QPointF(m.ipx, m.ipy - m.height - i * spacing), m.height, lines.at(i),
                                               angle};
    }
    void addHatch(const DL_HatchData &h) override
    {
        finishPending();
        m_hatch = true;
        m_hatchSolid = h.solid;
        m_hatchPath = QPainterPath();
        m_hatchPath.setFillRule(Qt::OddEvenFill);
    }
    void addHatchLoop(const DL_HatchLoopData &) override { closeLoop(); }
    void addHatchEdge(const DL_HatchEdgeData &e) override
    {
        if (!m_hatch || m_loop.size() > 1'000'000)
            return;
        switch (e.type) {
        case 0: { // a polyline boundary: x, y, bulge
            QPolygonF points;
            for (size_t i = 0; i < e.vertices.size() && i < 100'000; ++i) {
                const auto &v = e.vertices[i];
                if (v.size() < 2 || !finite(QPointF(v[0], v[1])))
                    continue;
                const QPointF p(v[0], v[1]);
                if (points.isEmpty())
                    points << p;
                else
                    bulgePoints(points, points.last(), p,
                                i > 0 && e.vertices[i - 1].size() > 2 ? e.vertices[i - 1][2] : 0);
            }
            m_loop << points;
            break;
        }
        case 1:
            if (finite(QPointF(e.x1, e.y1)) && finite(QPointF(e.x2, e.y2)))
                m_loop << QPointF(e.x1, e.y1) << QPointF(e.x2, e.y2);
            break;
        case 2:
            if (finite(QPointF(e.cx, e.cy)) && finite(e.radius) && finite(e.angle1) && finite(e.angle2))
                arcPoints(m_loop, QPointF(e.cx, e.cy), e.radius, e.angle1, e.angle2, e.ccw);
            break;
        case 3: {
            const QPointF centre(e.cx, e.cy), major(e.mx, e.my);
            if (!finite(centre) || !finite(major) || !finite(e.ratio) || !finite(e.angle1) || !finite(e.angle2))
                break;
            const QPointF minor = QPointF(-major.y(), major.x()) * e.ratio;
            QPolygonF unit;
            arcPoints(unit, QPointF(), 1, e.angle1, e.angle2, e.ccw);
            for (const QPointF &u : unit)
                m_loop << centre + major * u.x() + minor * u.y();
            break;
        }
        case 4: {
            QList<QPointF> control;
            for (const auto &c : e.controlPoints)
                if (c.size() >= 2 && finite(QPointF(c[0], c[1])) && control.size() < 100'000)
                    control << QPointF(c[0], c[1]);
            m_loop << splinePoints(
                int(std::min(e.degree, 25u)), control,
                QList<double>(e.knots.begin(), e.knots.begin() + std::min<size_t>(e.knots.size(), 200'000)));
            break;
        }
        default: break;
        }
    }
    void addInsert(const DL_InsertData &i) override
    {
        Insert insert;
        insert.block = QString::fromStdString(i.name);
        insert.at = QPointF(i.ipx, i.ipy);
        insert.sx = finite(i.sx) && i.sx != 0 ? i.sx : 1;
        insert.sy = finite(i.sy) && i.sy != 0 ? i.sy : 1;
        insert.angle = finite(i.angle) ? i.angle : 0;
        insert.cols = std::max(1, i.cols);
        insert.rows = std::max(1, i.rows);
        insert.colSpacing = finite(i.colSp) ? i.colSp : 0;
        insert.rowSpacing = finite(i.rowSp) ? i.rowSp : 0;
        if (finite(insert.at) && qint64(insert.cols) * insert.rows <= kMaxArrayCells && room())
            target().inserts << insert;
    }
    void endEntity() override
    {
        if (!m_open || m_lightweight)
            finishPending();
    }
    void endSequence() override { finishPending(); }

    void finishPending()
    {
        if (m_open) {
            QPolygonF points;
            const int n = int(m_vertices.size());
            for (int i = 0; i < n; ++i) {
                if (i == 0)
                    points << m_vertices.at(0);
                else
                    bulgePoints(points, m_vertices.at(i - 1), m_vertices.at(i), m_bulges.at(i - 1));
            }
            if (m_closed && n > 1)
                bulgePoints(points, m_vertices.at(n - 1), m_vertices.at(0), m_bulges.at(n - 1));
            if (points.size() > 1 && room())
                target().polylines << points;
            m_vertices.clear();
            m_bulges.clear();
            m_open = false;
        }
        if (m_spline) {
            QPolygonF points =
                m_control.size() >= 2 ? splinePoints(m_splineDegree, m_control, m_knots) : QPolygonF(m_fit);
            if (m_splineClosed && points.size() > 1)
                points << points.first();
            if (points.size() > 1 && room())
                target().polylines << points;
            m_control.clear();
            m_fit.clear();
            m_knots.clear();
            m_spline = false;
        }
        if (m_hatch) {
            closeLoop();
            if (!m_hatchPath.isEmpty() && room())
                target().fills << DxfDrawing::Fill{m_hatchPath, m_hatchSolid};
            m_hatch = false;
        }
    }

private:
    void closeLoop()
    {
        if (m_loop.size() > 2)
            m_hatchPath.addPolygon(m_loop);
        m_loop.clear();
    }

    Shapes *m_block = nullptr;
    QList<QPointF> m_vertices;
    QList<double> m_bulges;
    bool m_open = false, m_closed = false, m_lightweight = false;
    bool m_spline = false, m_splineClosed = false;
    int m_splineDegree = 3;
    QList<QPointF> m_control, m_fit;
    QList<double> m_knots;
    QString m_mtext;
    bool m_hatch = false, m_hatchSolid = true;
    QPainterPath m_hatchPath;
    QPolygonF m_loop;
};

// What painting a shape costs, in lines: a text is shaped and drawn glyph
// by glyph, an arc or a fill is flattened into many segments. A paint of the
// whole budget stays well under a second, so the viewer keeps answering at
// every repaint.
constexpr qint64 kTextCost = 24;
constexpr qint64 kArcCost = 8;
constexpr qint64 kMaxPaintCost = 250'000;

qint64 cost(const QPolygonF &p)
{
    return std::max<qint64>(1, p.size());
}

qint64 cost(const DxfDrawing::Fill &f)
{
    return std::max<qint64>(1, f.path.elementCount());
}

// The cost of everything a block draws, its placed blocks counted as often
// as they are placed, nested; counted once per block and depth, and no
// further than the limit (so a hostile nesting is counted in little time).
class ExpandedCost
{
public:
    ExpandedCost(const QHash<QString, Shapes> &blocks, qint64 limit) : m_blocks(blocks), m_limit(limit) {}

    qint64 of(const Shapes &shapes, int depth)
    {
        qint64 total = shapes.lines.size() + kArcCost * shapes.arcs.size() + kTextCost * shapes.texts.size();
        for (const QPolygonF &p : shapes.polylines)
            total += cost(p);
        for (const DxfDrawing::Fill &f : shapes.fills)
            total += cost(f);
        if (depth >= kMaxInsertDepth)
            return std::min(total, m_limit);
        for (const Insert &i : shapes.inserts) {
            if (total >= m_limit)
                break;
            const auto block = m_blocks.constFind(i.block);
            if (block == m_blocks.constEnd())
                continue;
            const qint64 each = ofBlock(block.key(), *block, depth + 1) + 1; // the placing itself
            const qint64 cells = qint64(i.cols) * i.rows;
            total += cells > m_limit / each ? m_limit : each * cells;
        }
        return std::min(total, m_limit);
    }

private:
    qint64 ofBlock(const QString &name, const Shapes &shapes, int depth)
    {
        const auto key = qMakePair(name, depth);
        if (const auto known = m_known.constFind(key); known != m_known.constEnd())
            return *known;
        const qint64 total = of(shapes, depth);
        m_known.insert(key, total);
        return total;
    }

    const QHash<QString, Shapes> &m_blocks;
    const qint64 m_limit;
    QHash<QPair<QString, int>, qint64> m_known;
};

// The shapes of a block placed by a transform, into the drawing, as far as
// the budget goes; a block that places itself (directly or not) ends at the
// depth limit.
void place(DxfDrawing &drawing, const QHash<QString, Shapes> &blocks, const Shapes &shapes, const QTransform &t,
           int depth, qint64 &budget)
{
    const double scale = std::sqrt(std::abs(t.determinant()));
    for (const QLineF &l : shapes.lines)
        if (--budget >= 0)
            drawing.m_lines << t.map(l);
    for (const QPolygonF &p : shapes.polylines)
        if ((budget -= cost(p)) >= 0)
            drawing.m_polylines << t.map(p);
    for (const DxfDrawing::Arc &a : shapes.arcs) {
        if ((budget -= kArcCost) < 0)
            break;
        if (depth == 0) {
            drawing.m_arcs << a;
            continue;
        }
        QPolygonF points;
        const double start = a.startAngle * M_PI / 180;
        arcPoints(points, a.centre, a.radius, start, start + std::min(a.spanAngle, 360.0) * M_PI / 180);
        drawing.m_polylines << t.map(points);
    }
    for (DxfDrawing::Text text : shapes.texts) {
        if ((budget -= kTextCost) < 0)
            break;
        text.position = t.map(text.position);
        text.height *= depth == 0 ? 1 : scale;
        const QLineF direction = t.map(QLineF(0, 0, 1, 0));
        if (depth > 0)
            text.angle += std::atan2(direction.dy(), direction.dx()) * 180 / M_PI;
        drawing.m_texts << text;
    }
    for (const DxfDrawing::Fill &f : shapes.fills)
        if ((budget -= cost(f)) >= 0)
            drawing.m_fills << DxfDrawing::Fill{t.map(f.path), f.solid};
    if (depth >= kMaxInsertDepth)
        return;
    for (const Insert &i : shapes.inserts) {
        const auto block = blocks.constFind(i.block);
        if (block == blocks.constEnd())
            continue;
        for (int r = 0; r < i.rows; ++r)
            for (int c = 0; c < i.cols; ++c) {
                if (--budget < 0) // a placing costs as a line, even of a block that draws nothing
                    return;
                // Block units: moved to its base point, scaled, turned, placed;
                // the cells of an array run along the turned axes.
                QTransform local;
                local.translate(i.at.x(), i.at.y());
                local.rotate(i.angle);
                local.translate(c * i.colSpacing, r * i.rowSpacing);
                local.scale(i.sx, i.sy);
                local.translate(-block->base.x(), -block->base.y());
                place(drawing, blocks, *block, local * t, depth + 1, budget);
            }
    }
}
}

namespace {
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

// A line as the library will read it: up to its first NUL, without the line
// ends it strips, and short enough for its line buffer (a longer line would
// stop its reading without ever reaching the end). What is checked here is
// what is handed on, so the library never sees an entity the checks missed.
QByteArray asLibraryReads(QByteArray line)
{
    if (const qsizetype nul = line.indexOf('\0'); nul >= 0)
        line.truncate(nul);
    while (line.endsWith('\r'))
        line.chop(1);
    if (line.size() >= DL_DXF_MAXLINE) {
        qsizetype cut = DL_DXF_MAXLINE - 1;
        while (cut > 0 && (uchar(line.at(cut)) & 0xC0) == 0x80) // not inside a UTF-8 character
            --cut;
        line.truncate(cut);
    }
    return line;
}

QByteArray saneDxf(const QByteArray &data)
{
    QList<QByteArray> lines = data.split('\n');
    QList<Group> groups;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        bool ok = false;
        const int code = asLibraryReads(lines.at(i)).trimmed().toInt(&ok);
        if (!ok || code < 0 || code > 1071)
            break;
        groups.append({code, asLibraryReads(lines.at(i + 1))});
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
    static const Count counts[] = {{"LWPOLYLINE", 90, 10},
                                   {"SPLINE", 72, 40},
                                   {"SPLINE", 73, 10},
                                   {"SPLINE", 74, 11},
                                   {"LEADER", 76, 10}};
    for (qsizetype i = 0; i < groups.size();) {
        qsizetype end = i + 1;
        while (end < groups.size() && groups.at(end).code != 0)
            ++end;
        const QByteArray &type = groups.at(i).value; // compared exactly, as the library compares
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
            if (counted && std::any_of(std::begin(counts), std::end(counts), [&](const Count &c) {
                    return type == c.entity && g.code == c.countCode;
                }))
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

namespace {

bool load(const QString &fileName, DxfDrawing &drawing)
{
    drawing.m_lines.clear();
    drawing.m_polylines.clear();
    drawing.m_arcs.clear();
    drawing.m_texts.clear();
    drawing.m_fills.clear();
    drawing.m_partial = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDxfBytes)
        return false;
    const QByteArray data = saneDxf(file.readAll());
    if (data.isEmpty())
        return false;
    std::istringstream stream(data.toStdString());
    Collector collector;
    DL_Dxf dxf;
    const bool ok = dxf.in(stream, &collector);
    collector.finishPending();
    // Counted before anything is placed: a drawing that expands to more than
    // can be painted in time shows what fits and says that it is partial.
    drawing.m_partial = ExpandedCost(collector.blocks, kMaxPaintCost + 1).of(collector.top, 0) > kMaxPaintCost;
    qint64 budget = kMaxPaintCost;
    place(drawing, collector.blocks, collector.top, QTransform(), 0, budget);
    return ok;
}

const TDxfModule kTable{
    [](const QString &fileName, DxfDrawing *drawing, bool *read, QString *message) {
        return ModuleGuard(message, [&] { *read = load(fileName, *drawing); });
    },
};

} // namespace

TESSARO_MODULE_ENTRY tessaro_dxf_v1()
{
    return &kTable;
}
