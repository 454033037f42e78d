#pragma once
// What the diagram control and its printable twin share: the drawing
// interface a window's paint handler draws through (in data units, the same
// on screen and on paper), the option set, and the axis model that turns a
// surface size, rulers, margins and value ranges into pixels per data unit,
// grid steps and the pixel rectangles everything is drawn in.
#include "common2/core/utlStdKvcProperties.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/SysUtils.h"

#include <QFlags>
#include <QFont>
#include <QString>
#include <cmath>
#include <functional>
#include <initializer_list>

class QObject;

// The drawing interface of a diagram. Coordinates are data units of the
// diagram's axes; the implementation maps them to its pixels or page units.
class IkvcCanvas
{
public:
    virtual ~IkvcCanvas() = default;
    // A line of `width` pixels; clNone keeps the pen's colour.
    virtual void DrawLine(TColor color, int width, double x1, double y1, double x2, double y2) = 0;
    // A square dot of the diagram's dot size centred on the point.
    virtual void DrawDot(TColor color, double x, double y) = 0;
    // Text at the point. `angle` in degrees counter-clockwise as seen in data
    // units (corrected for unequal axis scales); `flags` the alignment bits:
    // bit 0 centre, else bit 1 left, else bit 2 right; bit 3 top, else bit 4
    // bottom, else bit 5 baseline, else bottom. Rotated text takes the colour
    // of the text font, unrotated text `color` (clNone: the font's colour).
    virtual void DrawText(const QString &text, TColor color, double x, double y, bool transparent, int angle,
                          quint8 flags) = 0;
    // The data values at the edges of what may be drawn now (y1 the upper value).
    virtual void GetClipRange(double &x1, double &y1, double &x2, double &y2) = 0;
    // A rectangle: flags bit 0 clear outline only; bits 0 and 1 filled with
    // outline; bit 0 alone filled without outline.
    virtual void DrawRect(TColor color, quint8 flags, double x1, double y1, double x2, double y2) = 0;
};

// Behaviour switches of both diagram components (bit 0 first).
enum TkvcGraphOption : quint32 {
    kgoHasLeftRuller = 1u << 0,
    kgoHasBottomRuller = 1u << 1,
    kgoHasRightScrollBar = 1u << 2,
    kgoHasBottomScrollBar = 1u << 3,
    kgoDots = 1u << 4,
    kgoGridDot = 1u << 5,
    kgoGridLines = 1u << 6,
    kgoShowRuller = 1u << 7,
    kgoXAutosize = 1u << 8,
    kgoYAutosize = 1u << 9,
    kgoXmarginproc = 1u << 10,
    kgoYmarginproc = 1u << 11,
    kgoX4Time = 1u << 12,
    kgoValues = 1u << 13,
    kgoMoreXValues = 1u << 14,
    kgoMoreYValues = 1u << 15,
    kgoDaysGrid = 1u << 16,
    kgoIntegerXGrid = 1u << 17,
    kgoIntegerYGrid = 1u << 18,
    kgoVerticalBottomDescr = 1u << 19,
    kgoXGridLines = 1u << 20,
    kgoYGridLines = 1u << 21,
    kgoXRareGridLines = 1u << 22,
    kgoYRareGridLines = 1u << 23,
    kgoTransparentLeftRuller = 1u << 24,
    kgoTransparentBottomRuller = 1u << 25,
    kgoEmptyDot = 1u << 26,
};
Q_DECLARE_FLAGS(TkvcGraphOptions, TkvcGraphOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcGraphOptions)

// Where a ruler label is written.
enum TFormatContextItem : quint8 { fcTimeAxis = 1u << 0, fcXAxis = 1u << 1, fcYAxis = 1u << 2 };
using TFormatContext = quint8;

// The owner's drawing: the component and its drawing interface. The
// component's own surface (painter or report canvas) is reachable through it
// while the event runs.
using TkvcPaintProc = std::function<void(QObject *sender, IkvcCanvas &canvas)>;
// Lets the owner rewrite a ruler label (value, grid step, the format used).
using TkvcFormatValueProc = std::function<void(QObject *sender, TFormatContext context, double value, double step,
                                               const QString &format, QString &label)>;

// --- the selection tables --------------------------------------------------------------------------------

// Rounding to the nearest integer, halves to the even neighbour; values
// beyond a pixel's range are held at ±2^30 instead of overflowing.
int kvcRound(double value);
// True when every coordinate is a finite number. A primitive with a NaN or an
// infinite coordinate has no place on the plot and is not drawn (mapped to a
// pixel it would land on the edge and fill or cross the whole plot).
inline bool kvcFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

struct TkvcGridStep
{
    double step = 100000;
    QString format = QStringLiteral("%.0f");
};
// The first row from `startRow` on whose threshold × 1.4 is below `scale`
// (pixels per unit); without one 100000 with "%.0f".
TkvcGridStep SelectGridStep(double scale, int startRow = 0);

struct TkvcTimeStep
{
    double step = 1;      // days
    QString format;       // date format of the labels
    int longPeriod = 10;  // every n-th grid line gets a long tick
    int mediumPeriod = 2; // every m-th a medium one
};
// The time grid for `pixelsPerDay`; `reportVariant` is the printable twin's
// table (10 s with "h:nn" above 400000 pixels per day).
TkvcTimeStep SelectTimeStep(double pixelsPerDay, bool daysGrid, bool reportVariant = false);

// The screen angle (0..359) of a text written at `angle` degrees in data
// units on axes of the given scales. The quarter turns stay; other angles
// keep their quadrant (a text at 135 degrees still points up and left).
int CorrectTextAngle(int angle, double xScale, double yScale);

// Clips the segment to the range [x1..x2] × [y2..y1] (y1 the upper value).
// False when nothing of it is left: both ends on or beyond one edge.
bool ClipLineToRange(double &ax, double &ay, double &bx, double &by, double x1, double y1, double x2, double y2);

// The label text of a value after a "%.nf" format with a decimal separator.
QString FormatGridValue(const QString &format, double value, QChar decimalSeparator);

// --- the axis model --------------------------------------------------------------------------------------

// The published values of an axis pair and what RecalcScales derives from
// them. Pixels are those of the surface (screen pixels or design pixels).
struct TkvcGraphAxes
{
    TkvcGraphOptions Options =
        TkvcGraphOptions(kgoHasLeftRuller | kgoHasBottomRuller | kgoHasRightScrollBar | kgoHasBottomScrollBar);
    double XScale = 1, XOffset = 0, XMax = 100, XMin = 0;
    double YScale = 1, YOffset = 0, YMax = 100, YMin = 0;
    TDateTime TimeOffset = 0, TimeMax = 0, TimeMin = 0;
    int MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    int RullerLeftWidth = 20, RullerBottomHeight = 20;

    // Derived state.
    int PlotLeft = 0;   // L0: the left ruler's width, or 0
    int PlotHeight = 0; // H0: the height less the bottom ruler
    int Width = 0;
    int Height = 0;
    int DataLeft = 0, DataTop = 0, DataRight = 0, DataBottom = 0;     // the value range in pixels
    int FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0; // the range widened by the margins
    int DataRectLeft = 0, DataRectTop = 0, DataRectRight = 0, DataRectBottom = 0;
    int MarginRectLeft = 0, MarginRectTop = 0, MarginRectRight = 0, MarginRectBottom = 0;
    TkvcGridStep XStep, YStep;
    TkvcTimeStep TimeStep;
    int BaseDay = 0; // a Monday one to two weeks before TimeMin

    // The screen control's rules, or (report) those of the printable twin:
    // whole-number x offsets, no base day in the time offsets, the integer
    // grid options and its time table.
    void Recalc(int width, int height, bool report);
    // The base day for a TimeMin.
    static int BaseDayFor(TDateTime timeMin);
    bool HasLeftRuler() const { return Options & kgoHasLeftRuller; }
    bool HasBottomRuler() const { return Options & kgoHasBottomRuller; }
    bool TimeAxis() const { return Options & kgoX4Time; }
    // True when the plot has room and the axes a positive, finite scale:
    // only then are grid and rulers drawn (a control smaller than its margins
    // would otherwise loop without end).
    bool Drawable() const;
};

// Where the anchor point of a text lies in its own box (from its top-left
// corner, before rotation) for the alignment bits of IkvcCanvas::DrawText.
inline void kvcTextAnchor(quint8 flags, double width, double height, double ascent, double &dx, double &dy)
{
    dx = (flags & 1) ? width / 2 : (flags & 2) ? 0 : (flags & 4) ? width : 0;
    dy = (flags & 8) ? 0 : (flags & 16) ? height : (flags & 32) ? ascent : height;
}
