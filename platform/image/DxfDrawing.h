#pragma once
// A DXF drawing read with dxflib into simple shapes and painted with
// QPainter: lines, polylines (with their bulges), circles, arcs, ellipses,
// splines, texts and multi-line texts, hatches, and blocks placed by INSERT
// (in rows and columns, nested), each resolved into the shapes it draws.
#include <QLineF>
#include <QList>
#include <QPainterPath>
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
        double angle = 0; // degrees, counter-clockwise
    };
    struct Fill
    {
        QPainterPath path;
        bool solid = true; // else drawn with a hatch pattern
    };

    // False when the file cannot be read as DXF; EModuleNotLoaded when the
    // module that reads DXF is missing.
    bool Load(const QString &fileName);
    bool IsEmpty() const
    {
        return m_lines.isEmpty() && m_polylines.isEmpty() && m_arcs.isEmpty() && m_texts.isEmpty() && m_fills.isEmpty();
    }
    // True when the drawing expands (blocks placed many times, nested) to
    // more than can be painted in time: then only the part that fits is held.
    bool IsPartial() const { return m_partial; }
    QRectF BoundingRect() const;
    // Paints the drawing into the target rectangle, scaled to fit, y up.
    // A paint ends when its time is up (well under a second): then False,
    // and only a part of the drawing was painted.
    bool Paint(QPainter &painter, const QRectF &target) const;

    QList<QLineF> m_lines;
    QList<QPolygonF> m_polylines; // also ellipses, splines, bulges and placed arcs, as points
    QList<Arc> m_arcs;
    QList<Text> m_texts;
    QList<Fill> m_fills;
    bool m_partial = false;
};
