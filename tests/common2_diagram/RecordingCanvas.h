/*
 * Stands in for a drawing surface: each drawing call is stored as one flat record at the end of a
 * shared list, and nothing is drawn, clipped or checked. A paint handler given this object
 * therefore leaves its calls in drawing order, which tests read directly or filtered by kind. The
 * clip range is a plain answer that a test sets beforehand.
 */
#pragma once
// A drawing interface that records what a diagram's paint handler draws, in
// order, so that tests can compare the lines and labels of a diagram
// without looking at pixels.
#include "common2/diagram/kvcGraphTypes.h"

#include <QString>
#include <vector>

// One record serves all four kinds, so fields a kind does not use keep their defaults; Dot and
// Text hold their point in x1, y1 and leave x2, y2 at 0.
struct TRecordedCall
{
    enum Kind { Line, Dot, Text, Rect } kind = Line;
    TColor color = clNone;
    int width = 0; // Line
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString text; // Text
    bool transparent = false;
    int angle = 0;
    quint8 flags = 0; // Text, Rect
};

class TRecordingCanvas : public IkvcCanvas
{
public:
    // Grows over successive paints, since no method here empties it.
    std::vector<TRecordedCall> calls;
    // What GetClipRange answers.
    double clipX1 = 0, clipY1 = 100, clipX2 = 100, clipY2 = 0;

    void DrawLine(TColor color, int width, double x1, double y1, double x2, double y2) override
    {
        TRecordedCall c;
        c.kind = TRecordedCall::Line;
        c.color = color;
        c.width = width;
        c.x1 = x1;
        c.y1 = y1;
        c.x2 = x2;
        c.y2 = y2;
        calls.push_back(c);
    }
    void DrawDot(TColor color, double x, double y) override
    {
        TRecordedCall c;
        c.kind = TRecordedCall::Dot;
        c.color = color;
        c.x1 = x;
        c.y1 = y;
        calls.push_back(c);
    }
    void DrawText(const QString &text, TColor color, double x, double y, bool transparent, int angle,
                  quint8 flags) override
    {
        TRecordedCall c;
        c.kind = TRecordedCall::Text;
        c.text = text;
        c.color = color;
        c.x1 = x;
        c.y1 = y;
        c.transparent = transparent;
        c.angle = angle;
        c.flags = flags;
        calls.push_back(c);
    }
    void GetClipRange(double &x1, double &y1, double &x2, double &y2) override
    {
        x1 = clipX1;
        y1 = clipY1;
        x2 = clipX2;
        y2 = clipY2;
    }
    void DrawRect(TColor color, quint8 flags, double x1, double y1, double x2, double y2) override
    {
        TRecordedCall c;
        c.kind = TRecordedCall::Rect;
        c.color = color;
        c.flags = flags;
        c.x1 = x1;
        c.y1 = y1;
        c.x2 = x2;
        c.y2 = y2;
        calls.push_back(c);
    }

    // Copies the matches, so the result stays valid when later calls make the list grow.
    std::vector<TRecordedCall> of(TRecordedCall::Kind kind) const
    {
        std::vector<TRecordedCall> out;
        for (const auto &c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
};
