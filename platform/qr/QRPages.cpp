/*
 * Records drawing as a list of items in page units of 0.1 mm and replays that list onto a painter
 * later. The canvas methods copy the current font, colours, pen and brush into self-contained
 * items, so later changes to the canvas do not touch what is recorded. QRRenderPage draws the
 * items in list order, later ones over earlier ones, scaled to the rectangle the caller gives.
 * Text is measured on one fixed device, which keeps the layout independent of the output.
 * QRSavePages and QRLoadPages walk the same fields in the same order and have to be changed
 * together.
 */
#include "platform/qr/QRPages.h"

#include "platform/vcl/SysUtils.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSaveFile>
#include <QTextDocument>
#include <cmath>

namespace {

// A device of 254 dots per inch: its pixels are page units, so font metrics
// taken on it are page units without hinting at screen sizes.
QPaintDevice *measureDevice()
{
    // Created on first use and kept until the program ends, so the pointer stays valid for
    // callers. 10000 dots per metre are 10 per millimetre, one for each page unit; the image only
    // lends its resolution and its 4 x 4 pixels are not used.
    static QImage device = [] {
        QImage img(4, 4, QImage::Format_RGB32);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        return img;
    }();
    return &device;
}

// Turns CR LF and lone CR into LF. The pair has to be replaced first, otherwise each CR LF would
// become two line breaks.
QString normalisedBreaks(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QFont fontForPainter(const QFont &font, const QPainter &painter)
{
    // Under the page transform one logical unit is 0.1 mm; Qt sizes fonts by
    // the device's logical resolution, so the point size is scaled to match.
    QFont f = QRPrintFont(font);
    // A font sized in pixels reports a point size of -1; its pixels are taken as 1/96 inch, so 16
    // pixels count as 12 points.
    const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // At 96 dpi a 10 point font is set to 10 * 254 / 96 = 26.46 points, which Qt turns into 35.3
    // logical units, or 3.53 mm: 10 points on paper at any zoom.
    f.setPointSizeF(pt * QRPageUnitsPerInch / (dpi > 0 ? dpi : 96));
    return f;
}

// A negative width means no outline; zero is still drawn, as a hairline.
QPen penFor(const TQRPageItem &item, double scale)
{
    if (item.penWidth < 0 || item.penStyle == Qt::NoPen || !item.penColor.isValid())
        return QPen(Qt::NoPen);
    QPen pen(item.penColor);
    pen.setStyle(item.penStyle);
    // Lines that would come out thinner than one device pixel get a cosmetic pen, which ignores
    // the scale and stays one pixel wide. At 96 dpi the scale is about 0.38, so a 2 unit line
    // would be 0.76 pixels and could fade; at 600 dpi it keeps its true width.
    if (item.penWidth * scale < 1.0) {
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
    } else {
        pen.setWidthF(item.penWidth);
    }
    // Flat ends and mitred corners keep lines at their exact length and boxes square; Qt's default
    // pen would extend each end by half the width.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Both a missing colour and full transparency mean no filling, so the shape shows what lies
// beneath it.
QBrush brushFor(const TQRPageItem &item)
{
    if (!item.brushColor.isValid() || item.brushColor.alpha() == 0 || item.brushStyle == Qt::NoBrush)
        return QBrush(Qt::NoBrush);
    return QBrush(item.brushColor, item.brushStyle);
}

} // namespace

// The mark is framed by control characters, which ordinary report text does not contain, so a
// search for it will not hit a real "#PAGES#".
QString QRPageCountMark()
{
    return QStringLiteral("\x01#PAGES#\x01");
}

// Joins the texts in drawing order, which need not be reading order; rich text is reduced to its
// plain characters, and shapes and pictures add nothing.
QString TQRPage::PlainText() const
{
    QStringList parts;
    for (const TQRPageItem &item : m_items) {
        if (item.kind == TQRPageItem::Text)
            parts << item.text;
        else if (item.kind == TQRPageItem::RichText) {
            QTextDocument doc;
            doc.setHtml(item.text);
            parts << doc.toPlainText();
        }
    }
    return parts.join(QLatin1Char('\n'));
}

// The width of the widest line, without wrapping; empty text gives 0.
double QRTextWidth(const QFont &font, const QString &text)
{
    const QFontMetricsF fm(QRPrintFont(font), measureDevice());
    double w = 0;
    for (const QString &line : normalisedBreaks(text).split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

double QRTextHeight(const QFont &font)
{
    return QFontMetricsF(QRPrintFont(font), measureDevice()).height();
}

double QRWrappedTextHeight(const QFont &font, const QString &text, double width)
{
    const QFontMetricsF fm(QRPrintFont(font), measureDevice());
    // The box is practically endless downwards, so only the width limits the text. A width of zero
    // or less is raised to 1 to keep the wrapping defined.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e7),
                                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, normalisedBreaks(text));
    // Empty text still takes up one line.
    return std::max(r.height(), fm.height());
}

double QRRichTextHeight(const QFont &font, const QString &html, double width)
{
    QTextDocument doc;
    // Device, margin and default font are the same as when QRRenderPage draws rich text. If they
    // differed, the height found here would not match the drawn text.
    doc.documentLayout()->setPaintDevice(measureDevice());
    doc.setDocumentMargin(0);
    doc.setDefaultFont(QRPrintFont(font));
    doc.setHtml(html);
    doc.setTextWidth(std::max(1.0, width));
    return doc.size().height();
}

void QRRenderPage(const TQRPage &page, QPainter &painter, const QRectF &target)
{
    // A4 is 2100 x 2970 units. An empty page or target would lead to a division by zero or a
    // useless scale, so nothing is drawn.
    const QSizeF units(page.SizeMM().width() * QRPageUnitsPerMM, page.SizeMM().height() * QRPageUnitsPerMM);
    if (units.isEmpty() || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(target.topLeft());
    // The axes are scaled separately, so the page fills the target exactly even if the proportions
    // differ a little; the smaller scale decides whether a line needs a cosmetic pen.
    const double sx = target.width() / units.width();
    const double sy = target.height() / units.height();
    painter.scale(sx, sy);
    const double scale = std::min(sx, sy);
    // On screen and in images nothing may spill over the paper's edge; a PDF
    // or printer page ends there anyway, and a clip would slow every state change.
    const QPaintEngine *engine = painter.paintEngine();
    if (engine && engine->type() != QPaintEngine::Pdf)
        painter.setClipRect(QRectF(QPointF(0, 0), units), Qt::IntersectClip);

    QFont lastFont;
    bool haveFont = false;
    // Devices write every state change (a PDF page most of all): set only what changes.
    QPen lastPen;
    QBrush lastBrush;
    bool haveState = false;
    // Compares with the pen set last and skips the call when it is equal. This holds only while
    // lastPen is what the painter really has, which stateSet ensures.
    auto usePen = [&](const QPen &pen) {
        if (!haveState || !(pen == lastPen)) {
            painter.setPen(pen);
            lastPen = pen;
        }
    };
    auto useBrush = [&](const QBrush &brush) {
        if (!haveState || !(brush == lastBrush)) {
            painter.setBrush(brush);
            lastBrush = brush;
        }
    };
    // Has to run before usePen or useBrush. At the start, and after a restore has brought back an
    // older state, it puts the remembered pen and brush on the painter again, so the comparisons
    // are valid.
    auto stateSet = [&] {
        if (!haveState) {
            painter.setPen(lastPen);
            painter.setBrush(lastBrush);
            haveState = true;
        }
    };
    for (const TQRPageItem &item : page.Items()) {
        const bool clipped = !item.clip.isEmpty();
        // Each clipped item gets its own saved state, because the clip is narrowed by intersection
        // and could not be widened again for the next item.
        if (clipped) {
            painter.save();
            painter.setClipRect(item.clip, Qt::IntersectClip);
        }
        switch (item.kind) {
        case TQRPageItem::Text: {
            // The comparison uses the item's own font, not the scaled one, so the conversion is
            // also skipped for a run of texts in one font.
            if (!haveFont || !(item.font == lastFont)) {
                painter.setFont(fontForPainter(item.font, painter));
                lastFont = item.font;
                haveFont = true;
            }
            stateSet();
            usePen(QPen(item.textColor.isValid() ? item.textColor : QColor(Qt::black)));
            QString text = item.text;
            if (text.contains(QLatin1Char('\r')))
                text = normalisedBreaks(text);
            // The angle is in degrees counterclockwise, while Qt turns clockwise, hence the minus
            // sign. The text turns about the top left corner of its rectangle and is drawn in a
            // huge box so that it is neither wrapped nor cut; the item's flags are not used here.
            if (item.angle != 0) {
                painter.save();
                painter.translate(item.rect.topLeft());
                painter.rotate(-item.angle);
                painter.drawText(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, text);
                painter.restore();
            } else {
                painter.drawText(item.rect, item.flags, text);
            }
            break;
        }
        case TQRPageItem::Line:
            stateSet();
            usePen(penFor(item, scale));
            painter.drawLine(item.line);
            break;
        case TQRPageItem::Rect:
            stateSet();
            usePen(penFor(item, scale));
            useBrush(brushFor(item));
            painter.drawRect(item.rect);
            break;
        case TQRPageItem::Ellipse:
            stateSet();
            usePen(penFor(item, scale));
            useBrush(brushFor(item));
            painter.drawEllipse(item.rect);
            break;
        case TQRPageItem::RoundRect:
            stateSet();
            usePen(penFor(item, scale));
            useBrush(brushFor(item));
            painter.drawRoundedRect(item.rect, item.radius, item.radius);
            break;
        case TQRPageItem::Polyline:
            stateSet();
            usePen(penFor(item, scale));
            painter.drawPolyline(item.points);
            break;
        case TQRPageItem::Polygon:
            stateSet();
            usePen(penFor(item, scale));
            useBrush(brushFor(item));
            painter.drawPolygon(item.points);
            break;
        case TQRPageItem::Image:
            // An item without a picture is passed over, which is also how a saved item with a
            // picture length of zero is shown after loading.
            if (item.image && !item.image->isNull())
                painter.drawImage(item.rect, *item.image);
            break;
        case TQRPageItem::RichText: {
            QTextDocument doc;
            doc.documentLayout()->setPaintDevice(measureDevice());
            doc.setDocumentMargin(0);
            doc.setDefaultFont(QRPrintFont(item.font));
            doc.setHtml(item.text);
            doc.setTextWidth(item.rect.width());
            // The document sets painter state of its own while drawing; saving around it keeps the
            // remembered font, pen and brush correct.
            painter.save();
            painter.translate(item.rect.topLeft());
            doc.drawContents(&painter, QRectF(QPointF(0, 0), item.rect.size()));
            painter.restore();
            break;
        }
        }
        if (clipped) {
            painter.restore();
            haveFont = false; // the restored state has the font and pen from before the item
            haveState = false;
        }
    }
    painter.restore();
}

// Rounds to whole pixels, at least one per side: A4 at 96 dpi gives 794 x 1123.
QImage QRPageToImage(const TQRPage &page, double dpi, bool monochrome)
{
    const int w = std::max(1, int(std::lround(page.SizeMM().width() / 25.4 * dpi)));
    const int h = std::max(1, int(std::lround(page.SizeMM().height() / 25.4 * dpi)));
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Images store their resolution per metre: 96 dpi is 3780. Programs that print or place the
    // picture can take its real size from this.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    {
        // The painter ends with this block, before the image is converted or returned.
        QPainter p(&img);
        QRRenderPage(page, p, QRectF(0, 0, w, h));
    }
    // Each pixel becomes black or white by threshold, without dither patterns that would roughen
    // text.
    if (monochrome)
        return img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
    return img;
}

// --- canvas ---------------------------------------------------------------------

void TQRCanvas::TextOut(double x, double y, const QString &text)
{
    // The box is one unit wider than the measured text, so rounding cannot make the text exceed
    // it.
    DrawText(QRectF(x, y, TextWidth(text) + 1, TextHeight(text)), Qt::AlignLeft | Qt::AlignTop, text);
}

void TQRCanvas::TextRect(const QRectF &clip, double x, double y, const QString &text)
{
    if (!m_page || clip.isEmpty() || text.isEmpty())
        return;
    const QRectF box(x, y, TextWidth(text) + 1, TextHeight(text));
    // The whole clip area is filled, not just the text's box, and before the text is added, since
    // items are drawn in list order. The colour is that of the current brush.
    if (!TransparentText)
        FillRect(clip);
    TQRPageItem item;
    item.kind = TQRPageItem::Text;
    item.rect = box;
    // The text may run over its own box; the cut is made by the item's clip alone.
    item.flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    item.text = text;
    item.font = Font;
    item.textColor = ColorToQColor(FontColor);
    item.clip = clip;
    m_page->Add(std::move(item));
}

void TQRCanvas::DrawText(const QRectF &box, int flags, const QString &text, bool clip)
{
    if (!m_page || text.isEmpty())
        return;
    if (!TransparentText)
        FillRect(box);
    TQRPageItem item;
    item.kind = TQRPageItem::Text;
    // A single line that fits its box needs no clipping (which costs every device a state change).
    if (clip && !(flags & Qt::TextWordWrap) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && QRTextWidth(Font, text) <= box.width() && QRTextHeight(Font) <= box.height() + 0.5)
        clip = false;
    item.rect = box;
    item.flags = clip ? flags : (flags | Qt::TextDontClip);
    item.text = text;
    item.font = Font;
    item.textColor = ColorToQColor(FontColor);
    // An empty clip rectangle is the sign for "not clipped" when the page is drawn.
    if (clip)
        item.clip = box;
    m_page->Add(std::move(item));
}

void TQRCanvas::DrawText(const QRectF &box, int flags, const QString &text, const QRectF &clip)
{
    if (!m_page || text.isEmpty() || clip.isEmpty())
        return;
    // Only the part of the box inside the clip is filled, so the background does not cover
    // neighbours that the text itself cannot reach.
    if (!TransparentText)
        FillRect(box.intersected(clip));
    TQRPageItem item;
    item.kind = TQRPageItem::Text;
    item.rect = box;
    item.flags = flags | Qt::TextDontClip;
    item.text = text;
    item.font = Font;
    item.textColor = ColorToQColor(FontColor);
    item.clip = clip;
    m_page->Add(std::move(item));
}

// Records the unturned text size with the angle beside it; the turn happens when the page is
// drawn. No background is filled, whatever TransparentText says.
void TQRCanvas::TextOutRotated(double x, double y, double angle, const QString &text)
{
    if (!m_page || text.isEmpty())
        return;
    TQRPageItem item;
    item.kind = TQRPageItem::Text;
    item.rect = QRectF(x, y, TextWidth(text) + 1, TextHeight(text));
    item.flags = Qt::AlignLeft | Qt::AlignTop;
    item.text = text;
    item.font = Font;
    item.textColor = ColorToQColor(FontColor);
    item.angle = angle;
    m_page->Add(std::move(item));
}

double TQRCanvas::TextHeight(const QString &text) const
{
    // A text with two line feeds takes three line heights, an empty one takes one.
    const int lines = int(text.count(QLatin1Char('\n')) + 1);
    return QRTextHeight(Font) * lines;
}

// Copies pen and brush into a new item, so the canvas can be changed afterwards. A pen without
// colour becomes width -1, which penFor reads as no outline.
TQRPageItem TQRCanvas::shapeItem(TQRPageItem::Kind kind) const
{
    TQRPageItem item;
    item.kind = kind;
    item.penColor = ColorToQColor(Pen.Color);
    item.penWidth = Pen.Color == clNone ? -1 : Pen.Width;
    item.penStyle = Pen.Style;
    item.brushColor = ColorToQColor(Brush.Color);
    item.brushStyle = Brush.Style;
    return item;
}

void TQRCanvas::LineTo(double x, double y)
{
    Line(m_pos.x(), m_pos.y(), x, y);
    // The position moves on even when no page is attached and Line has recorded nothing.
    m_pos = QPointF(x, y);
}

void TQRCanvas::Line(double x1, double y1, double x2, double y2)
{
    if (!m_page)
        return;
    TQRPageItem item = shapeItem(TQRPageItem::Line);
    item.line = QLineF(x1, y1, x2, y2);
    m_page->Add(std::move(item));
}

void TQRCanvas::Rectangle(const QRectF &r)
{
    if (!m_page)
        return;
    TQRPageItem item = shapeItem(TQRPageItem::Rect);
    item.rect = r;
    m_page->Add(std::move(item));
}

// A rectangle in the current brush with the outline switched off for this item only; the canvas
// pen stays as it is.
void TQRCanvas::FillRect(const QRectF &r)
{
    if (!m_page)
        return;
    TQRPageItem item = shapeItem(TQRPageItem::Rect);
    item.penWidth = -1;
    item.rect = r;
    m_page->Add(std::move(item));
}

void TQRCanvas::Ellipse(const QRectF &r)
{
    if (!m_page)
        return;
    TQRPageItem item = shapeItem(TQRPageItem::Ellipse);
    item.rect = r;
    m_page->Add(std::move(item));
}

void TQRCanvas::RoundRect(const QRectF &r, double radius)
{
    if (!m_page)
        return;
    TQRPageItem item = shapeItem(TQRPageItem::RoundRect);
    item.rect = r;
    item.radius = radius;
    m_page->Add(std::move(item));
}

void TQRCanvas::Polyline(const QPolygonF &points)
{
    if (!m_page)
        return;
    TQRPageItem item = shapeItem(TQRPageItem::Polyline);
    item.points = points;
    m_page->Add(std::move(item));
}

void TQRCanvas::Polygon(const QPolygonF &points)
{
    if (!m_page)
        return;
    TQRPageItem item = shapeItem(TQRPageItem::Polygon);
    item.points = points;
    m_page->Add(std::move(item));
}

// Wraps the picture for the overload below; QImage shares its pixels, so this is no deep copy.
void TQRCanvas::StretchDraw(const QRectF &r, const QImage &image)
{
    StretchDraw(r, std::make_shared<const QImage>(image));
}

// The item shares the caller's picture, so one logo used on many pages is held in memory once.
void TQRCanvas::StretchDraw(const QRectF &r, const std::shared_ptr<const QImage> &image)
{
    if (!m_page || !image || image->isNull())
        return;
    TQRPageItem item;
    item.kind = TQRPageItem::Image;
    item.rect = r;
    item.image = image;
    m_page->Add(std::move(item));
}

// The clip equals the rectangle: text longer than the space reserved for it is cut off, not drawn
// over what follows. The current font serves as default where the HTML names none.
void TQRCanvas::DrawRichText(const QRectF &r, const QString &html)
{
    if (!m_page)
        return;
    TQRPageItem item;
    item.kind = TQRPageItem::RichText;
    item.rect = r;
    item.text = html;
    item.font = Font;
    item.clip = r;
    m_page->Add(std::move(item));
}

// --- report files ---------------------------------------------------------------------

// The file holds every value in a form of its own (counts, strings, fonts and
// pictures written field by field), so that reading never hands a stored
// count or length to a container: each one is checked against its cap and
// against the bytes that are left before anything is allocated.
namespace {

constexpr quint32 QrpMagic = 0x54515250; // "TQRP"
// Loading accepts exactly this number, so any change to the order or size of the fields needs a
// new one.
constexpr quint32 QrpVersion = 2;

// Caps of what a saved report may hold; a file beyond them is refused.
constexpr qint64 MaxPages = 20000;
constexpr qint64 MaxItemsPerPage = 1000000;
// Bounds the sum over all pages; the two caps above alone would admit 20000 * 1000000 items.
constexpr qint64 MaxItems = 5000000;
constexpr qint64 MaxPoints = 1000000;
// Counts UTF-8 bytes, not characters.
constexpr qint64 MaxStringBytes = 4 * 1024 * 1024;
constexpr qint64 MaxImageBytes = 64 * 1024 * 1024;
// Limits each side alone. The memory limit below is tighter for large squares: at 4 bytes a pixel,
// 8192 x 8192 already makes up 256 MB.
constexpr int MaxImageSide = 12000;
constexpr int ImageAllocationLimitMB = 256;

// A four byte length, then the UTF-8 bytes without an end mark; an empty string is just a zero
// length.
void writeString(QDataStream &out, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    out << quint32(utf8.size());
    out.writeRawData(utf8.constData(), int(utf8.size()));
}

// Five bytes in every case: an invalid colour still writes a zero value, so the reader need not
// branch.
void writeColor(QDataStream &out, const QColor &c)
{
    out << bool(c.isValid()) << quint32(c.isValid() ? c.rgba() : 0);
}

void writeRect(QDataStream &out, const QRectF &r)
{
    out << r.x() << r.y() << r.width() << r.height();
}

// Both sizes are written, as Qt reports -1 for the one not in use and the reader tells by that
// which one to set. With an empty family name this comes to 4 + 8 + 4 + 4 + 3 = 23 bytes, the
// figure used in the smallest item size.
void writeFont(QDataStream &out, const QFont &f)
{
    writeString(out, f.family());
    out << f.pointSizeF() << qint32(f.pixelSize()) << qint32(f.weight()) << f.italic() << f.underline()
        << f.strikeOut();
}

// Thrown by the reader at the first bad value; QRLoadPages turns it into an EInOutError that names
// the file.
struct DamagedFile
{};

// Reads the values of a report file one by one and throws as soon as one is cut short or out of
// range. The format has no field names, so the calls must follow the order in which QRSavePages
// writes. The device is borrowed and has to outlive the reader.
class QrpReader
{
public:
    QrpReader(QIODevice *device, qint64 size) : m_in(device), m_device(device), m_size(size)
    {
        m_in.setVersion(QDataStream::Qt_6_4);
        m_in.setByteOrder(QDataStream::BigEndian);
    }

    // Works because the data stream keeps no read-ahead of its own: the device's position is
    // exactly the end of the last value read.
    qint64 remaining() const { return m_size - m_device->pos(); }
    // After a failed read the stream delivers zeros, so each value is checked before it is used.
    void check()
    {
        if (m_in.status() != QDataStream::Ok)
            throw DamagedFile();
    }
    // A count that must not exceed its cap nor the bytes left for its entries.
    qint64 count(qint64 cap, qint64 bytesPerEntry)
    {
        quint32 n = 0;
        m_in >> n;
        check();
        // With 8000 bytes left, a count of 1000 points at 16 bytes each is refused, since it would
        // need 16000. The product is formed in 64 bits and cannot wrap.
        if (qint64(n) > cap || qint64(n) * bytesPerEntry > remaining())
            throw DamagedFile();
        return qint64(n);
    }
    qint32 int32()
    {
        qint32 v = 0;
        m_in >> v;
        check();
        return v;
    }
    // Both bounds are allowed values.
    qint32 int32In(qint32 low, qint32 high)
    {
        const qint32 v = int32();
        if (v < low || v > high)
            throw DamagedFile();
        return v;
    }
    bool boolean()
    {
        quint8 v = 0;
        m_in >> v;
        check();
        // Only 0 and 1 are ever written; anything else shows that the data is damaged or the
        // reader is out of step.
        if (v > 1)
            throw DamagedFile();
        return v == 1;
    }
    double real()
    {
        double v = 0;
        m_in >> v;
        check();
        // Infinity and NaN would spread through every later calculation of positions, and the
        // bound keeps coordinates in a range that can still be scaled.
        if (!std::isfinite(v) || std::fabs(v) > 1e9)
            throw DamagedFile();
        return v;
    }
    QByteArray bytes(qint64 cap)
    {
        const qint64 n = count(cap, 1);
        // The buffer is left unfilled because the read overwrites all of it or throws; the caps
        // keep the length within an int.
        QByteArray b(n, Qt::Uninitialized);
        if (n > 0 && m_in.readRawData(b.data(), int(n)) != int(n))
            throw DamagedFile();
        return b;
    }
    QString string() { return QString::fromUtf8(bytes(MaxStringBytes)); }
    QRectF rect()
    {
        // Read into separate variables because C++ does not fix the order in which function
        // arguments are evaluated; reading inside the constructor call could swap the values.
        const double x = real(), y = real(), w = real(), h = real();
        return QRectF(x, y, w, h);
    }
    QLineF line()
    {
        const double x1 = real(), y1 = real(), x2 = real(), y2 = real();
        return QLineF(x1, y1, x2, y2);
    }
    QColor color()
    {
        const bool valid = boolean();
        // Read even for an invalid colour, to stay in step with writeColor.
        quint32 rgba = 0;
        m_in >> rgba;
        check();
        return valid ? QColor::fromRgba(rgba) : QColor();
    }
    QFont font()
    {
        QFont f(string());
        const double pt = real();
        const qint32 px = int32In(-1, 10000);
        const qint32 weight = int32In(1, 1000);
        // The point size wins if usable, then the pixel size; a font with neither is treated as
        // damage.
        if (pt > 0 && pt <= 2000)
            f.setPointSizeF(pt);
        else if (px > 0)
            f.setPixelSize(px);
        else
            throw DamagedFile();
        f.setWeight(QFont::Weight(weight));
        f.setItalic(boolean());
        f.setUnderline(boolean());
        f.setStrikeOut(boolean());
        return f;
    }
    static std::shared_ptr<const QImage> image(const QByteArray &data)
    {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setAllocationLimit(ImageAllocationLimitMB);
        // The size comes from the picture's header, so an oversized picture is refused before its
        // pixels are decoded.
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > MaxImageSide || size.height() > MaxImageSide)
            throw DamagedFile();
        QImage img;
        if (!reader.read(&img) || img.isNull())
            throw DamagedFile();
        return std::make_shared<const QImage>(std::move(img));
    }

private:
    QDataStream m_in;
    QIODevice *m_device;
    qint64 m_size;
};

} // namespace

void QRSavePages(const TQRPageList &pages, const QString &fileName)
{
    // As the new file replaces the old one only at commit, a failed save leaves an earlier report
    // intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, file.errorString()));
    QDataStream out(&file);
    // Version and byte order must equal those in QrpReader, or the numbers come back wrong.
    out.setVersion(QDataStream::Qt_6_4);
    out.setByteOrder(QDataStream::BigEndian);
    out << QrpMagic << QrpVersion << quint32(pages.size());
    for (const auto &page : pages) {
        // Two doubles and a count make 20 bytes, the smallest page that the loader reckons with.
        out << page->SizeMM().width() << page->SizeMM().height() << quint32(page->Items().size());
        for (const TQRPageItem &it : page->Items()) {
            out << qint32(it.kind);
            writeRect(out, it.rect);
            out << it.line.x1() << it.line.y1() << it.line.x2() << it.line.y2();
            out << quint32(it.points.size());
            for (const QPointF &pt : it.points)
                out << pt.x() << pt.y();
            writeString(out, it.text);
            out << qint32(it.flags);
            writeFont(out, it.font);
            writeColor(out, it.textColor);
            out << it.angle;
            writeColor(out, it.penColor);
            out << it.penWidth << qint32(it.penStyle);
            writeColor(out, it.brushColor);
            out << qint32(it.brushStyle) << it.radius;
            writeRect(out, it.clip);
            QByteArray png;
            // The picture is packed into memory first because its length has to stand before its
            // bytes; without a picture the length is 0. A picture shared by several items is
            // written once for each.
            if (it.image && !it.image->isNull()) {
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                it.image->save(&buffer, "PNG");
            }
            out << quint32(png.size());
            out.writeRawData(png.constData(), int(png.size()));
        }
    }
    // One check at the end is enough, since the stream keeps its first error. If the stream has
    // failed, commit is not called and the temporary file is dropped.
    if (out.status() != QDataStream::Ok || !file.commit())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
}

TQRPageList QRLoadPages(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("File does not exist"));
    const QString damaged = QStringLiteral("\"%1\" is damaged").arg(fileName);
    // The reader takes nothing from the file yet, so the header below can be read through a second
    // stream; both use the file's own position.
    QrpReader in(&file, file.size());
    TQRPageList pages;
    try {
        quint32 magic = 0, version = 0;
        {
            QDataStream head(&file);
            head.setByteOrder(QDataStream::BigEndian);
            head >> magic >> version;
        }
        // A file too short for a header leaves magic at 0 and ends up here as well. This exception
        // is of another type than those caught below, so its text reaches the caller unchanged.
        if (magic != QrpMagic)
            throw EInOutError(QStringLiteral("\"%1\" is no saved report").arg(fileName));
        if (version != QrpVersion)
            throw EInOutError(QStringLiteral("\"%1\" was saved in another version of the report format").arg(fileName));
        // The smallest item a page can hold, for the count checks.
        // kind, rect, line, point count, text length, flags, font (23), text colour,
        // angle, pen colour, width and style, brush colour and style, radius, clip, picture length
        constexpr qint64 MinItemBytes = 4 + 32 + 32 + 4 + 4 + 4 + 23 + 5 + 8 + 5 + 8 + 4 + 5 + 4 + 8 + 32 + 4;
        const qint64 pageCount = in.count(MaxPages, 20);
        qint64 total = 0;
        for (qint64 p = 0; p < pageCount; ++p) {
            const double w = in.real(), h = in.real();
            // Sides from 1 mm to 10 m: the lower bound keeps the scaling in QRRenderPage away from
            // zero.
            if (!(w >= 1 && w <= 10000 && h >= 1 && h <= 10000))
                throw DamagedFile();
            // The sizes above add up to 186 bytes, so with 1860 bytes left a count above 10 is
            // refused.
            const qint64 items = in.count(MaxItemsPerPage, MinItemBytes);
            total += items;
            if (total > MaxItems)
                throw DamagedFile();
            auto page = std::make_shared<TQRPage>(QSizeF(w, h));
            // Reserving is harmless here because the count has already been held against the bytes
            // that are left.
            page->Items().reserve(size_t(items));
            for (qint64 i = 0; i < items; ++i) {
                TQRPageItem it;
                // The file stores the enum's number, so reordering the kinds would change the
                // meaning of existing files.
                it.kind = TQRPageItem::Kind(in.int32In(TQRPageItem::Text, TQRPageItem::RichText));
                it.rect = in.rect();
                it.line = in.line();
                const qint64 points = in.count(MaxPoints, 16);
                it.points.reserve(points);
                for (qint64 k = 0; k < points; ++k) {
                    const double x = in.real(), y = in.real();
                    it.points << QPointF(x, y);
                }
                it.text = in.string();
                it.flags = in.int32();
                it.font = in.font();
                it.textColor = in.color();
                it.angle = in.real();
                it.penColor = in.color();
                it.penWidth = in.real();
                it.penStyle = Qt::PenStyle(in.int32In(Qt::NoPen, Qt::CustomDashLine));
                it.brushColor = in.color();
                it.brushStyle = Qt::BrushStyle(in.int32In(Qt::NoBrush, Qt::TexturePattern));
                it.radius = in.real();
                it.clip = in.rect();
                const QByteArray png = in.bytes(MaxImageBytes);
                // With no bytes the picture pointer stays null, as it was when the item was saved.
                if (!png.isEmpty())
                    it.image = QrpReader::image(png);
                page->Add(std::move(it));
            }
            pages << page;
        }
        // Bytes left over after the last page mean that a count was wrong, so the whole file is
        // refused.
        if (in.remaining() != 0)
            throw DamagedFile();
    } catch (const DamagedFile &) {
        throw EInOutError(damaged);
    } catch (const std::bad_alloc &) {
        // Running out of memory is reported in the same way; the pages read so far are dropped,
        // and the caller gets a complete report or none.
        throw EInOutError(damaged);
    }
    return pages;
}
