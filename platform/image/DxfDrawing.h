#pragma once
// A DXF drawing read with dxflib into simple shapes (lines, polylines,
// circles, arcs, texts) and painted with QPainter.
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class QPainter;

class DxfDrawing
{
public:
    struct Arc
    {
        QPointF centre;
        double radius = 0;
        double startAngle = 0; // degrees, counter-clockwise
        double spanAngle = 360;
    };
    struct Text
    {
        QPointF position;
        double height = 1;
        QString text;
    };

    // False when the file cannot be read as DXF.
    bool Load(const QString &fileName);
    bool IsEmpty() const { return m_lines.isEmpty() && m_polylines.isEmpty() && m_arcs.isEmpty() && m_texts.isEmpty(); }
    QRectF BoundingRect() const;
    // Paints the drawing into the target rectangle, scaled to fit, y up.
    void Paint(QPainter &painter, const QRectF &target) const;

    QList<QLineF> m_lines;
    QList<QPolygonF> m_polylines;
    QList<Arc> m_arcs;
    QList<Text> m_texts;
};
