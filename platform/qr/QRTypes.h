#pragma once
// Basic types of the band report engine: colours as BGR numbers (converted to
// QColor only where something is drawn), the band and control enumerations,
// pens, brushes and frames, and the measures the engine works in.
//
// Measures: a report is laid out in millimetres (the report's units); bands and
// printable controls keep their position and size in design pixels (96 per
// inch, as on the design screen); generated pages hold their drawing items in
// page units of 0.1 mm, which every output device maps to its own resolution.
#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

#include "platform/vcl/Colors.h"

// Conversions between the engine's measures.
inline constexpr double QRDesignPixelsPerInch = 96.0;
inline constexpr double QRPageUnitsPerMM = 10.0; // a page unit is 0.1 mm
inline constexpr double QRPageUnitsPerInch = 254.0;
inline double QRPixelsToMM(double px)
{
    return px * 25.4 / QRDesignPixelsPerInch;
}
inline double QRMMToPixels(double mm)
{
    return mm * QRDesignPixelsPerInch / 25.4;
}
inline double QRMMToPageUnits(double mm)
{
    return mm * QRPageUnitsPerMM;
}
inline double QRPixelsToPageUnits(double px)
{
    return QRMMToPageUnits(QRPixelsToMM(px));
}
inline double QRPointsToPageUnits(double pt)
{
    return pt * QRPageUnitsPerInch / 72.0;
}

enum TQRBandType {
    rbTitle,
    rbPageHeader,
    rbDetail,
    rbPageFooter,
    rbSummary,
    rbGroupHeader,
    rbGroupFooter,
    rbSubDetail,
    rbColumnHeader,
    rbOverlay,
    rbChild
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TQRSysDataType {
    qrsTime,
    qrsDate,
    qrsDateTime,
    qrsPageNumber,
    qrsReportTitle,
    qrsDetailCount,
    qrsDetailNo,
    qrsPageCount // the number of pages of the finished report
};

enum TQRShapeType { qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft, qrsRoundRect };

enum TQRUnit { MM, Inches, Pixels, Characters, Native };
enum TPrinterOrientation { poPortrait, poLandscape };
enum TQRPaperSize { A3, A4, A5, B5, Letter, Legal, Custom };

// Where a generation run goes: the preview (and files made from it) or a printer.
enum TQRDestination { qrdMetafile, qrdPrinter };

// Report options.
enum TQROption { FirstPageHeader = 0x1, LastPageFooter = 0x2, Compression = 0x4 };
using TQROptions = int;

// The pen width is in page units (0.1 mm, about one dot of a 300 dpi printer);
// any width is drawn at least one device pixel wide.
struct TQRPen
{
    TColor Color = clBlack;
    int Width = 1;
    Qt::PenStyle Style = Qt::SolidLine;
};

struct TQRBrush
{
    TColor Color = clWhite;
    Qt::BrushStyle Style = Qt::SolidPattern;
};

struct TQRFrame
{
    bool DrawTop = false;
    bool DrawBottom = false;
    bool DrawLeft = false;
    bool DrawRight = false;
    TColor Color = clBlack;
    int Width = 1;
    Qt::PenStyle Style = Qt::SolidLine;
    bool AnyFrame() const { return DrawTop || DrawBottom || DrawLeft || DrawRight; }
    void SetAll(bool on) { DrawTop = DrawBottom = DrawLeft = DrawRight = on; }
};

// The font every control starts with.
QFont QRDefaultFont();

// Reports are designed in the Windows fonts (Arial, Times New Roman, Courier
// New and their variants). The engine measures and draws them in their
// metric-compatible Liberation fonts, named explicitly, so that a report lays
// out alike on every machine whatever other fonts it has: left to the font
// configuration, "Arial" becomes whichever sans font happens to be installed.
// Other families are left as they are.
QString QRMetricFamily(const QString &family);
// The designed font with its family (and fallback families) mapped.
QFont QRPrintFont(const QFont &designed);
