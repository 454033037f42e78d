#pragma once
// The diagram control: a panel on which its owner draws a diagram in data
// units. It keeps no data: it holds two linear axes (or a time axis and a
// linear one), works out from its size, rulers, margins and value ranges how
// many pixels a data unit takes, paints background, grid and rulers, and in
// between hands its drawing interface to the owner's paint events
// (OnPaintGraph, then OnPaint). The printable twin (kvcQRGraph.h) offers the
// same interface on report pages, so that one paint handler serves both.
//
// Rotated texts are written through a rotated painter. Arithmetic that would
// leave a pixel's range is held at the edge of that range instead of failing
// inside a paint event; a control smaller than its margins paints no grid and
// no rulers.
#include "common2/diagram/kvcGraphTypes.h"
#include "platform/widgets/PackControls.h"

#include <QFont>

class QPainter;

class TkvcGraph : public TPanel, public IkvcCanvas
{
    Q_OBJECT
public:
    explicit TkvcGraph(QWidget *parent = nullptr);
    ~TkvcGraph() override;

    // --- published values ---
    TkvcGraphOptions kvcOptions() const { return m_axes.Options; }
    void SetkvcOptions(TkvcGraphOptions options);
    double XScale() const { return m_axes.XScale; }
    void SetXScale(double v);
    double XOffset() const { return m_axes.XOffset; }
    // A positive offset is stored as 0.
    void SetXOffset(double v);
    double XMax() const { return m_axes.XMax; }
    void SetXMax(double v);
    double XMin() const { return m_axes.XMin; }
    void SetXMin(double v);
    double YScale() const { return m_axes.YScale; }
    void SetYScale(double v);
    double YOffset() const { return m_axes.YOffset; }
    void SetYOffset(double v);
    double YMax() const { return m_axes.YMax; }
    void SetYMax(double v);
    double YMin() const { return m_axes.YMin; }
    void SetYMin(double v);
    TDateTime TimeOffset() const { return m_axes.TimeOffset; }
    void SetTimeOffset(TDateTime v);
    TDateTime TimeMax() const { return m_axes.TimeMax; }
    void SetTimeMax(TDateTime v);
    TDateTime TimeMin() const { return m_axes.TimeMin; }
    void SetTimeMin(TDateTime v);
    // Margins between the plot frame and the data range (negative stored as 0).
    int MarginLeft() const { return m_axes.MarginLeft; }
    int MarginTop() const { return m_axes.MarginTop; }
    int MarginRight() const { return m_axes.MarginRight; }
    int MarginBottom() const { return m_axes.MarginBottom; }
    void SetMargins(int left, int top, int right, int bottom);
    void SetMarginLeft(int v) { SetMargins(v, MarginTop(), MarginRight(), MarginBottom()); }
    void SetMarginTop(int v) { SetMargins(MarginLeft(), v, MarginRight(), MarginBottom()); }
    void SetMarginRight(int v) { SetMargins(MarginLeft(), MarginTop(), v, MarginBottom()); }
    void SetMarginBottom(int v) { SetMargins(MarginLeft(), MarginTop(), MarginRight(), v); }
    int RullerLeftWidth() const { return m_axes.RullerLeftWidth; }
    void SetRullerLeftWidth(int v);
    int RullerBottomHeight() const { return m_axes.RullerBottomHeight; }
    void SetRullerBottomHeight(int v);

    TColor ColorOfGraph() const { return m_colorOfGraph; }
    void SetColorOfGraph(TColor c) { setColour(m_colorOfGraph, c); }
    TColor ColorOfAxis() const { return m_colorOfAxis; }
    void SetColorOfAxis(TColor c) { setColour(m_colorOfAxis, c); }
    TColor ColorOfBackground() const { return m_colorOfBackground; }
    void SetColorOfBackground(TColor c) { setColour(m_colorOfBackground, c); }
    TColor ColorOfRuler() const { return m_colorOfRuler; }
    void SetColorOfRuler(TColor c) { setColour(m_colorOfRuler, c); }
    TColor ColorOfGrid() const { return m_colorOfGrid; }
    void SetColorOfGrid(TColor c) { setColour(m_colorOfGrid, c); }
    // The control's own colour: the corner between the two rulers.
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { setColour(m_color, c); }

    // Fonts of the texts drawn through DrawText and of the ruler labels, with
    // their colours (the platform's fonts carry a colour).
    QFont FontOfText() const { return m_fontOfText; }
    void SetFontOfText(const QFont &font);
    TColor FontOfTextColor() const { return m_fontOfTextColor; }
    void SetFontOfTextColor(TColor c) { setColour(m_fontOfTextColor, c); }
    QFont FontOfDescr() const { return m_fontOfDescr; }
    void SetFontOfDescr(const QFont &font);
    TColor FontOfDescrColor() const { return m_fontOfDescrColor; }
    void SetFontOfDescrColor(TColor c) { setColour(m_fontOfDescrColor, c); }

    int StdDotSize = 4;
    TkvcPaintProc OnPaint;
    TkvcPaintProc OnPaintGraph;
    TkvcFormatValueProc kvcFormatValueProc;
    // After every change of the control's size.
    std::function<void(TkvcGraph *sender)> OnResize;
    // The decimal separator of the ruler labels.
    QChar DecimalSeparator = TFormatSettings().DecimalSeparator;

    // --- derived state and conversions ---
    const TkvcGraphAxes &Axes() const { return m_axes; }
    virtual void RecalcScales();
    virtual void RecalcScalesForSize(int width, int height);
    virtual int XToPixel(double x) const;
    virtual int YToPixel(double y) const;
    virtual double PixelToX(int p) const;
    virtual double PixelToY(int p) const;
    // The painter of the paint running now (nullptr outside painting).
    QPainter *Painter() const { return m_painter; }

    // Paints the whole control onto a painter (the surface of the given size
    // at 0,0), as a paint event does; for pictures of the diagram.
    void PaintTo(QPainter &painter, const QRect &clip);

    // IkvcCanvas
    void DrawLine(TColor color, int width, double x1, double y1, double x2, double y2) override;
    void DrawDot(TColor color, double x, double y) override;
    void DrawText(const QString &text, TColor color, double x, double y, bool transparent, int angle,
                  quint8 flags) override;
    void GetClipRange(double &x1, double &y1, double &x2, double &y2) override;
    void DrawRect(TColor color, quint8 flags, double x1, double y1, double x2, double y2) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void changed();
    void setColour(TColor &field, TColor value);
    void paintGrid(QPainter &p);
    void paintXRuler(QPainter &p);
    void paintYRuler(QPainter &p);
    QString xLabel(long long k) const;

    TkvcGraphAxes m_axes;
    TColor m_colorOfGraph = clBlack;
    TColor m_colorOfAxis = clBlack;
    TColor m_colorOfBackground = clBlack;
    TColor m_colorOfRuler = clBlack;
    TColor m_colorOfGrid = clBlack;
    TColor m_color = clBtnFace;
    QFont m_fontOfText;
    QFont m_fontOfDescr;
    TColor m_fontOfTextColor = clBlack;
    TColor m_fontOfDescrColor = clBlack;
    QPainter *m_painter = nullptr;
    QRect m_clip;
    QColor m_penColor = Qt::black;
    QColor m_brushColor = Qt::black;
};
