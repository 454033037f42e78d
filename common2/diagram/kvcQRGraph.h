#pragma once
// The diagram control as a printable element of a report band: the same
// axis model and the same drawing interface as TkvcGraph, so that the paint
// handler of a window's diagram, attached to this element, draws the same
// picture on the report page. Geometry is worked out in the element's design
// pixels and mapped onto the page; lines and rectangles are clipped to the
// range of the drawing stage, texts and dots are not.
#include "common2/diagram/kvcGraphTypes.h"
#include "platform/qr/QRReport.h"

class TQRCanvas;

class TkvcQRGraph : public TQRPrintable, public IkvcCanvas
{
    Q_OBJECT
public:
    explicit TkvcQRGraph(QObject *parent = nullptr);
    ~TkvcQRGraph() override;

    // The published values; change them through the setters (which
    // recalculate) or through Axes() followed by RecalcScales().
    TkvcGraphAxes &Axes() { return m_axes; }
    const TkvcGraphAxes &Axes() const { return m_axes; }
    void SetkvcOptions(TkvcGraphOptions options);
    void SetXRange(double min, double max);
    void SetYRange(double min, double max);
    void SetTimeRange(TDateTime min, TDateTime max);
    // A positive x offset is stored as 0.
    void SetXOffset(double v);
    // Negative margins are stored as 0.
    void SetMargins(int left, int top, int right, int bottom);
    void SetRulers(int leftWidth, int bottomHeight);

    TColor ColorOfGraph = clWhite;
    TColor ColorOfAxis = clBlack;
    TColor ColorOfBackground = clWhite;
    TColor ColorOfRuler = clWhite;
    TColor ColorOfGrid = clBlack;
    QFont FontOfText = QRDefaultFont();
    TColor FontOfTextColor = clBlack;
    QFont FontOfDescr = QRDefaultFont();
    TColor FontOfDescrColor = clBlack;
    // Edge of a dot in device pixels (page units of 0.1 mm).
    int StdDotSize = 10;
    TkvcPaintProc OnPaint;
    TkvcPaintProc OnPaintGraph;
    TkvcFormatValueProc kvcFormatValueProc;
    QChar DecimalSeparator = TFormatSettings().DecimalSeparator;

    virtual void RecalcScales();
    // Design pixels of a data value, rounded to whole pixels.
    virtual double XToPixel(double x) const;
    virtual double YToPixel(double y) const;
    virtual double PixelToX(double p) const;
    virtual double PixelToY(double p) const;

    // 10 while OnPaintGraph runs, 20 while OnPaint runs, else 0.
    int Stage() const { return m_stage; }
    // The canvas of the print running now (nullptr outside printing).
    TQRCanvas *PrintCanvas() const { return m_canvas; }

    void Print(double ofsX, double ofsY) override;

    // IkvcCanvas
    void DrawLine(TColor color, int width, double x1, double y1, double x2, double y2) override;
    void DrawDot(TColor color, double x, double y) override;
    void DrawText(const QString &text, TColor color, double x, double y, bool transparent, int angle,
                  quint8 flags) override;
    void GetClipRange(double &x1, double &y1, double &x2, double &y2) override;
    void DrawRect(TColor color, quint8 flags, double x1, double y1, double x2, double y2) override;

private:
    // Page units of a design pixel of the element.
    double pageX(double px) const;
    double pageY(double py) const;
    void computeClipRange();
    void printGrid();
    void printRulerValues();
    void fillPixels(double l, double t, double r, double b, TColor color);

    TkvcGraphAxes m_axes;
    TQRCanvas *m_canvas = nullptr;
    double m_ofsX = 0, m_ofsY = 0;
    int m_stage = 0;
    double m_clipX1 = 0, m_clipY1 = 0, m_clipX2 = 0, m_clipY2 = 0;
};
