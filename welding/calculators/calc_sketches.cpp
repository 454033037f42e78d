/*
 * Paints joint sketches into a widget and small coloured pictures for quantity groups. setDrawing
 * stores a name and asks for a repaint; paintEvent later picks the branch for that name and draws
 * fixed coordinates through a scaled painter. The helpers change the painter's pen, and plate its
 * brush too, so whatever is drawn directly after them uses what they left behind. CalcGroupPicture
 * is independent of this and paints into a pixmap of its own.
 */
#include "welding/calculators/calc_sketches.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

TCalcSketch::TCalcSketch(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(220, 150);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TCalcSketch::setDrawing(const QString &drawing)
{
    m_drawing = drawing;
    update();
}

namespace {

const QColor kMetal(0xd8, 0xdc, 0xe2);
const QColor kWeld(0xe8, 0x9a, 0x3c);

void plate(QPainter &p, const QPolygonF &shape)
{
    p.setBrush(kMetal);
    p.setPen(QPen(Qt::black, 1.2));
    p.drawPolygon(shape);
}

// The point is the centre of the text: a label at (100, 105) gets the box from x 80 to 120 and y
// 96 to 114.
void text(QPainter &p, QPointF at, const QString &t)
{
    p.setPen(Qt::darkBlue);
    p.drawText(QRectF(at.x() - 20, at.y() - 9, 40, 18), Qt::AlignCenter, t);
}

void dimension(QPainter &p, QPointF a, QPointF b)
{
    p.setPen(QPen(Qt::darkBlue, 1, Qt::DashLine));
    p.drawLine(a, b);
}

} // namespace

void TCalcSketch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    // Every drawing is laid out on 200 x 130 units and scaled to the widget.
    const qreal scale = qMin(width() / 200.0, height() / 130.0);
    // The space left over is split evenly, and translating before scaling keeps the shift in
    // widget pixels. At 260 x 170 the scale is min(1.3, 1.308) = 1.3 and the sketch moves down by
    // (170 - 169) / 2 = 0.5.
    p.translate((width() - 200 * scale) / 2, (height() - 130 * scale) / 2);
    p.scale(scale, scale);
    QFont f = p.font();
    f.setPointSizeF(9);
    f.setBold(true);
    p.setFont(f);
    const QString d = m_drawing;
    if (d == QLatin1String("I") || d == QLatin1String("mag_butt")) {
        const bool mag = d == QLatin1String("mag_butt");
        plate(p, QPolygonF({{10, 40}, {95, 40}, {95, 90}, {10, 90}}));
        plate(p, QPolygonF({{105, 40}, {190, 40}, {190, 90}, {105, 90}}));
        text(p, {100, 105}, QStringLiteral("b"));
        text(p, {190 - 180, 65}, QStringLiteral("S"));
        dimension(p, {95, 95}, {105, 95});
        if (mag) {
            text(p, {100, 25}, QStringLiteral("s, b, \u03b1"));
        }
    } else if (d == QLatin1String("V")) {
        plate(p, QPolygonF({{10, 40}, {70, 40}, {96, 90}, {10, 90}}));
        plate(p, QPolygonF({{130, 40}, {190, 40}, {190, 90}, {104, 90}}));
        text(p, {100, 30}, QStringLiteral("\u03b1"));
        text(p, {100, 105}, QStringLiteral("b"));
        text(p, {18, 65}, QStringLiteral("S"));
        text(p, {104, 84}, QStringLiteral("c"));
        dimension(p, {70, 40}, {100, 95});
        dimension(p, {130, 40}, {100, 95});
    } else if (d == QLatin1String("X")) {
        plate(p, QPolygonF({{10, 25}, {70, 25}, {96, 65}, {96, 75}, {75, 105}, {10, 105}}));
        plate(p, QPolygonF({{130, 25}, {190, 25}, {190, 105}, {125, 105}, {104, 75}, {104, 65}}));
        text(p, {100, 15}, QStringLiteral("\u03b11"));
        text(p, {100, 118}, QStringLiteral("\u03b12"));
        text(p, {18, 65}, QStringLiteral("S"));
        text(p, {112, 70}, QStringLiteral("c"));
        text(p, {150, 95}, QStringLiteral("d"));
        text(p, {100, 60}, QStringLiteral("b"));
    } else if (d == QLatin1String("U")) {
        // The rounded groove bottom needs a curve, which plate's polygon cannot hold, so brush and
        // pen are set directly below. The halves mirror each other about x = 100: paired x values
        // add up to 200, such as 86 and 114.
        QPainterPath left;
        left.moveTo(10, 30);
        left.lineTo(80, 30);
        left.lineTo(86, 65);
        left.quadTo(86, 80, 97, 82);
        left.lineTo(97, 100);
        left.lineTo(10, 100);
        left.closeSubpath();
        QPainterPath right;
        right.moveTo(190, 30);
        right.lineTo(120, 30);
        right.lineTo(114, 65);
        right.quadTo(114, 80, 103, 82);
        right.lineTo(103, 100);
        right.lineTo(190, 100);
        right.closeSubpath();
        p.setBrush(kMetal);
        p.setPen(QPen(Qt::black, 1.2));
        p.drawPath(left);
        p.drawPath(right);
        text(p, {100, 20}, QStringLiteral("\u03b2"));
        text(p, {100, 72}, QStringLiteral("R"));
        text(p, {125, 78}, QStringLiteral("f"));
        text(p, {110, 92}, QStringLiteral("c"));
        text(p, {100, 112}, QStringLiteral("b"));
        text(p, {18, 65}, QStringLiteral("S"));
    } else if (d == QLatin1String("fillet") || d == QLatin1String("mag_fillet")) {
        plate(p, QPolygonF({{20, 95}, {190, 95}, {190, 115}, {20, 115}}));
        plate(p, QPolygonF({{90, 15}, {110, 15}, {110, 95}, {90, 95}}));
        // Only the brush changes. The outline keeps plate's black pen, so the weld has to be drawn
        // before dimension and text set their own.
        p.setBrush(kWeld);
        p.drawPolygon(QPolygonF({{110, 95}, {110, 60}, {145, 95}}));
        dimension(p, {110, 95}, {127, 77});
        text(p, {135, 70}, QStringLiteral("a"));
        if (d == QLatin1String("fillet"))
            text(p, {122, 52}, QStringLiteral("\u03b1"));
    }
}

QPixmap CalcGroupPicture(int group)
{
    static const char *const symbols[] = {"\u00b0C", "bar", "mm", "m\u00b3", "kg", "N", "J", "Nm", "W/K", "W", "MPa"};
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    // An unknown group gets the transparent picture instead of an index outside the 11 symbols.
    if (group < 0 || group > 10)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv((group * 33) % 360, 110, 200));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont f = p.font();
    // The length is taken after decoding, in characters and not bytes: the degree sign with C
    // counts 2 and gets 13 pixels, while "bar" counts 3 and gets 10.
    f.setPixelSize(QString::fromUtf8(symbols[group]).size() > 2 ? 10 : 13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QString::fromUtf8(symbols[group]));
    return pm;
}
