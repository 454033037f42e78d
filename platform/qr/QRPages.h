#pragma once
// Generated report pages: per page a list of drawing items in page units
// (0.1 mm from the paper's top-left corner), made once per output and replayed
// through QPainter onto any device: the preview, a printer, a PDF writer, an image.
#include "platform/qr/QRTypes.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

struct TQRPageItem
{
    enum Kind { Text, Line, Rect, Ellipse, RoundRect, Polyline, Polygon, Image, RichText };
    Kind kind = Text;
    QRectF rect;      // Text, Rect, Ellipse, RoundRect, Image, RichText
    QLineF line;      // Line
    QPolygonF points; // Polyline, Polygon
    // Text: drawn into rect with Qt alignment flags (and Qt::TextWordWrap);
    // RichText: an HTML text laid out to rect's width.
    QString text;
    int flags = 0;
    QFont font; // point size as designed
    QColor textColor;
    double angle = 0; // Text: degrees counter-clockwise around rect's top-left
    // Outline and filling (Line, shapes); no pen when penWidth < 0.
    QColor penColor;
    double penWidth = -1;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor brushColor; // invalid or transparent: no filling
    Qt::BrushStyle brushStyle = Qt::SolidPattern;
    double radius = 0; // RoundRect
    QRectF clip;       // empty: no clipping
    std::shared_ptr<const QImage> image;
    bool pageCount = false; // Text: holds the page-count mark, filled in when the report is complete
};

class TQRPage
{
public:
    TQRPage() = default;
    explicit TQRPage(const QSizeF &sizeMM) : m_size(sizeMM) {}
    // Paper size in millimetres, as oriented.
    QSizeF SizeMM() const { return m_size; }
    bool IsLandscape() const { return m_size.width() > m_size.height(); }
    const std::vector<TQRPageItem> &Items() const { return m_items; }
    std::vector<TQRPageItem> &Items() { return m_items; }
    void Add(TQRPageItem item) { m_items.push_back(std::move(item)); }
    // All the texts of the page joined by line breaks (for text search).
    QString PlainText() const;

private:
    QSizeF m_size;
    std::vector<TQRPageItem> m_items;
};

using TQRPageList = QList<std::shared_ptr<TQRPage>>;

// The mark a text item carries where the number of pages goes.
QString QRPageCountMark();

// Draws a page into a rectangle of the painter's device (in device pixels);
// `deviceDpi` is the device resolution used for one-pixel minimum pens.
void QRRenderPage(const TQRPage &page, QPainter &painter, const QRectF &target);
// A page as an image at the given resolution (white paper); monochrome gives a 1-bit image.
QImage QRPageToImage(const TQRPage &page, double dpi, bool monochrome = false);

// Text measurement in page units for a font at its point size.
double QRTextWidth(const QFont &font, const QString &text);
double QRTextHeight(const QFont &font);
// The height a text takes when wrapped to a width (page units).
double QRWrappedTextHeight(const QFont &font, const QString &text, double width);

// The height of an HTML text laid out to a width (page units).
double QRRichTextHeight(const QFont &font, const QString &html, double width);

// A canvas that records drawing items onto a page: what printable elements of
// other layers (grids, diagrams) draw on. Coordinates in page units.
class TQRCanvas
{
public:
    explicit TQRCanvas(TQRPage *page = nullptr) : m_page(page) {}
    void SetPage(TQRPage *page) { m_page = page; }
    TQRPage *Page() const { return m_page; }

    QFont Font = QRDefaultFont();
    TColor FontColor = clBlack;
    TQRPen Pen;
    TQRBrush Brush;
    // Background mode: a transparent canvas writes texts without background.
    bool TransparentText = true;

    // Text with its top-left at (x, y), unclipped.
    void TextOut(double x, double y, const QString &text);
    // Text with its top-left at (x, y), clipped to a rectangle.
    void TextRect(const QRectF &clip, double x, double y, const QString &text);
    // Text in a box with Qt alignment flags, clipped to the box when `clip`.
    void DrawText(const QRectF &box, int flags, const QString &text, bool clip = false);
    // Text in a box with alignment flags, clipped to another rectangle.
    void DrawText(const QRectF &box, int flags, const QString &text, const QRectF &clip);
    // Text rotated counter-clockwise by `angle` degrees around (x, y).
    void TextOutRotated(double x, double y, double angle, const QString &text);
    double TextWidth(const QString &text) const { return QRTextWidth(Font, text); }
    double TextHeight(const QString &text) const;

    void MoveTo(double x, double y) { m_pos = QPointF(x, y); }
    void LineTo(double x, double y);
    void Line(double x1, double y1, double x2, double y2);
    void Rectangle(const QRectF &r);
    void FillRect(const QRectF &r);
    void Ellipse(const QRectF &r);
    void RoundRect(const QRectF &r, double radius);
    void Polyline(const QPolygonF &points);
    void Polygon(const QPolygonF &points);
    void StretchDraw(const QRectF &r, const QImage &image);
    void StretchDraw(const QRectF &r, const std::shared_ptr<const QImage> &image);
    void DrawRichText(const QRectF &r, const QString &html);

private:
    TQRPageItem shapeItem(TQRPageItem::Kind kind) const;
    TQRPage *m_page = nullptr;
    QPointF m_pos;
};

// The engine's own report file ("QRP"): the pages as generated, written
// atomically; Load throws EInOutError for a missing or foreign file.
void QRSavePages(const TQRPageList &pages, const QString &fileName);
TQRPageList QRLoadPages(const QString &fileName);
