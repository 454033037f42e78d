/*
 * Turns finished report pages into files: plain text, CSV, HTML, RTF, XML, a spreadsheet, PDF and
 * Windows metafiles. Filter objects enter a shared list when constructed and leave it when
 * destroyed, so the list can be offered as a choice of formats. The text, CSV, RTF, XML and
 * spreadsheet exports take their content from QRPageTextLines, which regroups loose page items
 * into lines read top to bottom and left to right. HTML and the metafile walk the page items
 * themselves and keep positions and shapes. Apart from PDF, which is handed on, the result is
 * built first and then passed to writeFile, which replaces the target in one step.
 */
#include "platform/qr/QRExport.h"

#include "modules/xlsx/XlsxModule.h"

#include "platform/qr/QROutput.h"
#include "platform/vcl/SysUtils.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace {

// The list is a local static, so it is built on the first call. A filter constructed during static
// initialisation in another source file can therefore register without depending on the order of
// initialisation. The list holds plain pointers and owns none of the filters.
QList<TQRExportFilter *> &library()
{
    static QList<TQRExportFilter *> filters;
    return filters;
}

// QSaveFile writes to a temporary file and renames it on commit. When an exception leaves this
// function before the commit succeeds, an existing target keeps its old content.
void writeFile(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, file.errorString()));
    // The result needs no test here: QSaveFile remembers a failed write, and commit then returns
    // false.
    file.write(data);
    if (!file.commit())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
}

// Gives the plain text of an item with "\n" as the sole line break. The callers rely on this: the
// CSV quoting, the RTF escapes and the splitting into metafile lines look for "\n" and not for
// "\r".
QString itemText(const TQRPageItem &item)
{
    if (item.kind == TQRPageItem::RichText) {
        QTextDocument doc;
        doc.setHtml(item.text);
        return doc.toPlainText();
    }
    QString t = item.text;
    // The pair has to go first. If single "\r" were replaced before it, "\r\n" would turn into two
    // line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Left edge of the text as it stands on paper (alignment inside its box).
double textLeft(const TQRPageItem &item)
{
    if (item.kind != TQRPageItem::Text)
        return item.rect.left();
    // Example: a box from 100 to 300 with a text 50 wide gives 250 when right-aligned and 175 when
    // centred. Without either flag the box's own left edge counts.
    const double w = QRTextWidth(item.font, item.text);
    if (item.flags & Qt::AlignRight)
        return item.rect.right() - w;
    if (item.flags & Qt::AlignHCenter)
        return item.rect.center().x() - w / 2;
    return item.rect.left();
}

// Quotes a field only when it holds the separator, a quote or a line break. Quotes inside are
// doubled, so a"b is written as "a""b".
QString csvField(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString t = text;
    t.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Escapes a text so that nothing but ASCII is left. The RTF export depends on this when it
// converts its output to Latin-1 without losing characters.
QString rtfEscape(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\tab ");
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

// An invalid colour falls back to black. The name has the form #rrggbb and carries no alpha, so
// callers must test for full transparency themselves.
QString cssColor(const QColor &c)
{
    return c.isValid() ? c.name() : QStringLiteral("#000000");
}

// Converts page units to a CSS length. QString::number writes a decimal point whatever the locale,
// which CSS requires.
QString mm(double units)
{
    return QString::number(units / QRPageUnitsPerMM, 'f', 2) + QStringLiteral("mm");
}

} // namespace

// --- library ---------------------------------------------------------------------------

TQRExportFilter::TQRExportFilter(QObject *owner) : QObject(owner)
{
    // Only the pointer is stored, so it does not matter that the derived filter is still under
    // construction. Virtual methods such as Description must wait until construction is complete.
    library().append(this);
}

// Leaves the list so that no dangling pointer stays behind. removeAll does nothing when the filter
// was unregistered before.
TQRExportFilter::~TQRExportFilter()
{
    library().removeAll(this);
}

QString TQRExportFilter::FilterText() const
{
    return QStringLiteral("%1 (*.%2)").arg(Description(), Extension());
}

// Returns a copy of the list. A caller can loop over it while filters register or unregister, but
// the pointers are good only as long as the filters live.
QList<TQRExportFilter *> QRExportFilterLibrary()
{
    return library();
}

// Takes the filter out of the list without deleting it. RegisterQRExportFilter can put it back
// later, at the end of the list.
void UnregisterQRExportFilter(TQRExportFilter *filter)
{
    library().removeAll(filter);
}

// Null and filters already listed are ignored. As the constructor registers too, calling this on a
// new filter adds no second entry.
void RegisterQRExportFilter(TQRExportFilter *filter)
{
    if (filter && !library().contains(filter))
        library().append(filter);
}

// --- lines of a page ---------------------------------------------------------------------

QList<TQRTextLine> QRPageTextLines(const TQRPage &page)
{
    // The lines returned point into the page's own items, so the page must outlive them and its
    // items must not change in the meantime. Items whose plain text is empty are dropped here and
    // yield no empty cells later.
    QList<const TQRPageItem *> texts;
    for (const TQRPageItem &item : page.Items())
        if ((item.kind == TQRPageItem::Text || item.kind == TQRPageItem::RichText) && !itemText(item).isEmpty())
            texts << &item;
    // The grouping below compares with the last line only, which works because the items come in
    // order of their tops. The stable sort keeps page order for equal tops.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const TQRPageItem *a, const TQRPageItem *b) { return a->rect.top() < b->rect.top(); });
    QList<TQRTextLine> lines;
    for (const TQRPageItem *item : texts) {
        // Texts whose tops differ by less than half a line belong to one line.
        const double tolerance = QRTextHeight(item->font) / 2;
        // The distance is measured from the first text of the line, so a staircase of small
        // offsets cannot stretch a line without end. With a tolerance of 20 and tops 100, 115 and
        // 125, the first two share a line and the third, 25 away from 100, starts a new one.
        if (!lines.isEmpty() && std::fabs(item->rect.top() - lines.last().top) < tolerance)
            lines.last().items << item;
        else
            lines.append(TQRTextLine{item->rect.top(), {item}});
    }
    // Sorting goes by the visible left edge, not by the box: a right-aligned number in a wide box
    // may start to the right of a text whose box begins later.
    for (TQRTextLine &line : lines)
        std::stable_sort(line.items.begin(), line.items.end(),
                         [](const TQRPageItem *a, const TQRPageItem *b) { return textLeft(*a) < textLeft(*b); });
    return lines;
}

// --- text and CSV ---------------------------------------------------------------------------

void TQRTextFilter::Export(const TQRPageList &pages, const QString &fileName, const QString &)
{
    // A character column is 2 mm wide: texts keep their columns roughly.
    constexpr double column = 20.0;
    QString out;
    for (int p = 0; p < pages.size(); ++p) {
        // A form feed stands between pages, not after the last one.
        if (p > 0)
            out += QLatin1Char('\f');
        const QList<TQRTextLine> lines = QRPageTextLines(*pages.at(p));
        // Columns count from the leftmost text, not from the paper's edge.
        double origin = 1e12;
        // Finds the smallest left edge on this page, so each page has its own origin. On a page
        // without text the huge start value stays, but the loop that would use it has no lines to
        // run over.
        for (const TQRTextLine &line : lines)
            for (const TQRPageItem *item : line.items)
                origin = std::min(origin, textLeft(*item));
        for (const TQRTextLine &line : lines) {
            QString row;
            for (const TQRPageItem *item : line.items) {
                // Example: with the origin at 100, a text starting at 260 belongs in column 160 /
                // 20 = 8. A shorter row is padded with blanks up to there. A row that has already
                // reached the column gets one blank instead, so neighbouring texts never run
                // together, though later ones shift to the right.
                const int at = std::max(0, int(std::lround((textLeft(*item) - origin) / column)));
                if (row.size() < at)
                    row += QString(at - row.size(), QLatin1Char(' '));
                else if (!row.isEmpty())
                    row += QLatin1Char(' ');
                // Breaks inside an item become blanks, since a real line break would split the row
                // and spoil the columns.
                row += itemText(*item).replace(QLatin1Char('\n'), QLatin1Char(' '));
            }
            out += row + QLatin1Char('\n');
        }
    }
    writeFile(fileName, out.toUtf8());
}

void TQRCSVFilter::Export(const TQRPageList &pages, const QString &fileName, const QString &)
{
    // Pages follow one another without a mark. A line has as many fields as it has texts, whatever
    // their positions on paper, so the field number is the text's rank from the left.
    QString out;
    for (const auto &page : pages)
        for (const TQRTextLine &line : QRPageTextLines(*page)) {
            QStringList fields;
            for (const TQRPageItem *item : line.items)
                fields << csvField(itemText(*item), Separator);
            out += fields.join(Separator) + QStringLiteral("\r\n");
        }
    writeFile(fileName, out.toUtf8());
}

// --- HTML -------------------------------------------------------------------------------------------

void TQRHTMLFilter::Export(const TQRPageList &pages, const QString &fileName, const QString &title)
{
    QString out;
    // The page block is positioned relatively and its content absolutely, so the left and top
    // values written below count from the page's corner. "white-space:pre" keeps runs of blanks
    // and line breaks as printed.
    out += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                          "<style>.page{position:relative;background:#fff;margin:10px auto;"
                          "box-shadow:0 0 4px #888;overflow:hidden}.page *{position:absolute;margin:0;"
                          "white-space:pre;line-height:1.15}</style></head><body style=\"background:#ccc\">\n")
               .arg(title.toHtmlEscaped());
    for (const auto &page : pages) {
        out += QStringLiteral("<div class=\"page\" style=\"width:%1mm;height:%2mm\">\n")
                   .arg(page->SizeMM().width())
                   .arg(page->SizeMM().height());
        for (const TQRPageItem &item : page->Items()) {
            switch (item.kind) {
            case TQRPageItem::Text: {
                if (item.text.isEmpty())
                    break;
                // The browser aligns the text inside the full box width, so textLeft is not needed
                // here. Right wins over centre when both flags are set, as in textLeft.
                const QString align = (item.flags & Qt::AlignRight)     ? QStringLiteral("right")
                                      : (item.flags & Qt::AlignHCenter) ? QStringLiteral("center")
                                                                        : QStringLiteral("left");
                // Each arg call fills the lowest markers still open, so the order of the three
                // calls must match the numbering. The item's text comes in the last call, so a
                // percent sign with a digit in it is not taken for a marker.
                out += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;text-align:%4;font-family:'%5';"
                                      "font-size:%6pt;color:%7%8%9%10\">%11</div>\n")
                           .arg(mm(item.rect.left()), mm(item.rect.top()), mm(item.rect.width()), align,
                                item.font.family())
                           .arg(item.font.pointSizeF())
                           .arg(cssColor(item.textColor),
                                item.font.bold() ? QStringLiteral(";font-weight:bold") : QString(),
                                item.font.italic() ? QStringLiteral(";font-style:italic") : QString(),
                                (item.flags & Qt::TextWordWrap) ? QStringLiteral(";white-space:pre-wrap") : QString(),
                                itemText(item).toHtmlEscaped());
                break;
            }
            case TQRPageItem::RichText:
                out += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;white-space:normal\">%4</div>\n")
                           .arg(mm(item.rect.left()), mm(item.rect.top()), mm(item.rect.width()), item.text);
                break;
            case TQRPageItem::Line: {
                // A negative pen width means that no line is drawn.
                if (item.penWidth < 0)
                    break;
                const QLineF l = item.line;
                const double w = std::max(item.penWidth, 1.0);
                // A line may run right to left or upwards. Normalising gives the box a
                // non-negative width and height, which CSS needs. A horizontal line has height 0
                // and gets the pen's width as its height below, at least one page unit.
                const QRectF box = QRectF(l.p1(), l.p2()).normalized();
                out += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;background:%5\"></div>\n")
                           .arg(mm(box.left()), mm(box.top()), mm(std::max(box.width(), w)),
                                mm(std::max(box.height(), w)), cssColor(item.penColor));
                break;
            }
            case TQRPageItem::Rect:
            case TQRPageItem::RoundRect:
            case TQRPageItem::Ellipse: {
                QString style =
                    QStringLiteral("left:%1;top:%2;width:%3;height:%4")
                        .arg(mm(item.rect.left()), mm(item.rect.top()), mm(item.rect.width()), mm(item.rect.height()));
                if (item.brushColor.isValid() && item.brushColor.alpha() > 0 && item.brushStyle != Qt::NoBrush)
                    style += QStringLiteral(";background:%1").arg(cssColor(item.brushColor));
                // With border-box the border lies inside the given width and height, so the outer
                // size stays that of the item's rectangle whatever the pen width.
                if (item.penWidth >= 0)
                    style += QStringLiteral(";box-sizing:border-box;border:%1 solid %2")
                                 .arg(mm(std::max(item.penWidth, 1.0)), cssColor(item.penColor));
                if (item.kind == TQRPageItem::Ellipse)
                    style += QStringLiteral(";border-radius:50%");
                out += QStringLiteral("<div style=\"%1\"></div>\n").arg(style);
                break;
            }
            case TQRPageItem::Image: {
                if (!item.image || item.image->isNull())
                    break;
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                // The picture is embedded as base64 PNG, so the HTML remains a single file without
                // companions.
                item.image->save(&buffer, "PNG");
                out += QStringLiteral(
                           "<img style=\"left:%1;top:%2;width:%3;height:%4\" src=\"data:image/png;base64,%5\">\n")
                           .arg(mm(item.rect.left()), mm(item.rect.top()), mm(item.rect.width()),
                                mm(item.rect.height()), QString::fromLatin1(png.toBase64()));
                break;
            }
            case TQRPageItem::Polyline:
            case TQRPageItem::Polygon: break; // diagrams' curves have no place in this simple form
            }
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body></html>\n");
    writeFile(fileName, out.toUtf8());
}

// --- RTF -------------------------------------------------------------------------------------------------

void TQRRTFFilter::Export(const TQRPageList &pages, const QString &fileName, const QString &)
{
    // The header sets up one font at \fs20, which is 10 points because RTF counts in half points.
    // Fonts and colours of the items are not carried over.
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\n");
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            out += QStringLiteral("\\page\n");
        for (const TQRTextLine &line : QRPageTextLines(*pages.at(p))) {
            QStringList parts;
            for (const TQRPageItem *item : line.items)
                parts << rtfEscape(itemText(*item));
            // Texts of a line are parted by tabs and the line ends its paragraph. Breaks inside a
            // text were already turned into \line by rtfEscape and stay within the paragraph.
            out += parts.join(QStringLiteral("\\tab ")) + QStringLiteral("\\par\n");
        }
    }
    out += QStringLiteral("}\n");
    writeFile(fileName, out.toLatin1());
}

// --- XML ----------------------------------------------------------------------------------------------------

void TQRXMLSFilter::Export(const TQRPageList &pages, const QString &fileName, const QString &title)
{
    // The document is complete in memory before anything reaches the disk. The writer escapes
    // markup characters in attributes and texts by itself, so they are passed in raw.
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("report"));
    xml.writeAttribute(QStringLiteral("title"), title);
    xml.writeAttribute(QStringLiteral("pages"), QString::number(pages.size()));
    for (int p = 0; p < pages.size(); ++p) {
        xml.writeStartElement(QStringLiteral("page"));
        xml.writeAttribute(QStringLiteral("number"), QString::number(p + 1));
        xml.writeAttribute(QStringLiteral("width"), QString::number(pages.at(p)->SizeMM().width()));
        xml.writeAttribute(QStringLiteral("height"), QString::number(pages.at(p)->SizeMM().height()));
        for (const TQRTextLine &line : QRPageTextLines(*pages.at(p))) {
            xml.writeStartElement(QStringLiteral("line"));
            // The line's top is that of its first text. Positions are given in millimetres with
            // one decimal, always with a decimal point.
            xml.writeAttribute(QStringLiteral("top"), QString::number(line.top / QRPageUnitsPerMM, 'f', 1));
            for (const TQRPageItem *item : line.items) {
                xml.writeStartElement(QStringLiteral("text"));
                xml.writeAttribute(QStringLiteral("left"), QString::number(textLeft(*item) / QRPageUnitsPerMM, 'f', 1));
                xml.writeCharacters(itemText(*item));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    writeFile(fileName, data);
}

// --- spreadsheet ---------------------------------------------------------------------------------------------

namespace {

// A cell's value as the report printed it: a date, a number or a text.
struct SheetValue
{
    // The default kind is Text, which tells the caller to write the printed text unchanged. That
    // is why sheetValue can return its untouched result wherever it is not sure.
    enum Kind { Text, Number, Date } kind = Text;
    double number = 0;
    QDate date;
    QString format; // the spreadsheet's number format
};

// Recognises a printed date or number so that the spreadsheet can calculate with it. The date test
// comes first, then the number test; whatever fits neither, or would lose something by conversion,
// stays text.
SheetValue sheetValue(const QString &text, const TFormatSettings &fs)
{
    SheetValue v;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 40)
        return v;
    // Dates as the reports print them ("dd.mm.yyyy").
    static const QRegularExpression dateRe(QStringLiteral("^(\\d{2})(\\D)(\\d{2})\\2(\\d{4})$"));
    // The \2 in the pattern demands the same separator twice, and it must be that of the settings.
    // With "." as separator 31.12.2024 is a date, while 31.02.2024 has the form but is no real day
    // and stays text. Years before 1900 stay text too, as spreadsheet dates start there.
    if (const auto m = dateRe.match(t); m.hasMatch() && m.captured(2) == QString(fs.DateSeparator)) {
        const QDate d(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(1).toInt());
        if (d.isValid() && d.year() >= 1900) {
            v.kind = SheetValue::Date;
            v.date = d;
            v.format = QStringLiteral("dd.mm.yyyy");
        }
        return v;
    }
    // Numbers in the report's format: sign, digits (grouped by thousands or
    // not), decimals. A leading zero (an ID such as "0815") stays text.
    static QString separators;
    // The compiled pattern is kept between calls, as this runs for every plain text item. It is
    // rebuilt only when the separators differ from those it was made for.
    static QRegularExpression numRe;
    if (separators != QString(fs.DecimalSeparator) + fs.ThousandSeparator) {
        separators = QString(fs.DecimalSeparator) + fs.ThousandSeparator;
        // Escaping is needed because a "." used as separator would otherwise match any character.
        const QString dec = QRegularExpression::escape(QString(fs.DecimalSeparator));
        const QString th = QRegularExpression::escape(QString(fs.ThousandSeparator));
        // The groups are sign, whole part and decimals. With "." for thousands and "," for
        // decimals, -1.234,50 gives "-", "1.234" and "50". 12.34 does not match, because a
        // thousands group needs exactly three digits.
        numRe = QRegularExpression(QStringLiteral("^([+-]?)(\\d{1,3}(?:%1\\d{3})+|\\d+)(?:%2(\\d+))?$").arg(th, dec));
    }
    const auto m = numRe.match(t);
    if (!m.hasMatch())
        return v;
    QString whole = m.captured(2);
    const bool grouped = whole.contains(fs.ThousandSeparator);
    whole.remove(fs.ThousandSeparator);
    // A single zero passes, so 0 and 0,5 are still numbers.
    if (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        return v;
    const QString decimals = m.captured(3);
    // A double holds 15 decimal digits faithfully. Longer digit strings, such as account numbers,
    // would come back changed and so stay text.
    if (whole.size() + decimals.size() > 15)
        return v;
    bool ok = false;
    const double n =
        (m.captured(1) + whole + (decimals.isEmpty() ? QString() : QLatin1Char('.') + decimals)).toDouble(&ok);
    if (!ok)
        return v;
    v.kind = SheetValue::Number;
    v.number = n;
    // The format repeats what was printed: -1.234,50 is stored as -1234.5 with #,##0.00. Format
    // codes always use "," and "." here; the spreadsheet program shows its own separators.
    v.format = (grouped ? QStringLiteral("#,##0") : QStringLiteral("0"))
               + (decimals.isEmpty() ? QString() : QLatin1Char('.') + QString(decimals.size(), QLatin1Char('0')));
    return v;
}

} // namespace

void TQRExcelFilter::Export(const TQRPageList &pages, const QString &fileName, const QString &title)
{
    // The workbook is built in a temporary file and then replaces the target in one step.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    const QByteArray tmpName = QFile::encodeName(dir.filePath(QStringLiteral("book.xlsx")));
    const TXlsxModule &xl = XlsxModule();
    lxw_workbook *book = xl.workbook_new(tmpName.constData());
    if (!book)
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    // Sheet names may have at most 31 characters and not contain the characters removed here. A
    // title made up of nothing else ends up empty, hence the second fallback after the cleaning.
    QString name = title.isEmpty() ? QStringLiteral("Report") : title;
    for (const QChar bad : QStringLiteral(":\\/?*[]'"))
        name.remove(bad);
    name = name.trimmed().left(31);
    if (name.isEmpty())
        name = QStringLiteral("Report");
    // If the library refuses the name, a null name lets it choose its default, so the export does
    // not fail over a title.
    lxw_worksheet *sheet = xl.workbook_add_worksheet(book, name.toUtf8().constData());
    if (!sheet)
        sheet = xl.workbook_add_worksheet(book, nullptr);
    // One format per combination of bold and number format, made when first needed.
    QHash<QString, lxw_format *> formats;
    // Returns null for a cell that is neither bold nor has a number format, which the library
    // takes as the default format. The bar in the key keeps the two parts apart, as in "b|0.00"
    // and "|0.00". The formats belong to the workbook and must not be used after it is closed.
    auto formatFor = [&](bool bold, const QString &numFormat) -> lxw_format * {
        if (!bold && numFormat.isEmpty())
            return nullptr;
        const QString key = (bold ? QStringLiteral("b|") : QStringLiteral("|")) + numFormat;
        if (lxw_format *f = formats.value(key))
            return f;
        lxw_format *f = xl.workbook_add_format(book);
        if (bold)
            xl.format_set_bold(f);
        if (!numFormat.isEmpty())
            xl.format_set_num_format(f, numFormat.toUtf8().constData());
        formats.insert(key, f);
        return f;
    };
    // The row number runs on across pages, so the whole report lands on one sheet.
    lxw_row_t row = 0;
    for (const auto &page : pages)
        for (const TQRTextLine &line : QRPageTextLines(*page)) {
            lxw_col_t col = 0;
            for (const TQRPageItem *item : line.items) {
                const QString text = itemText(*item);
                const bool bold = item->kind == TQRPageItem::Text && item->font.bold();
                // Rich text is always written as text. Plain text is read with the global format
                // settings, so those must be the ones the report was printed with for its numbers
                // and dates to be recognised.
                const SheetValue v = item->kind == TQRPageItem::Text ? sheetValue(text, FormatSettings) : SheetValue();
                lxw_format *format = formatFor(bold, v.format);
                switch (v.kind) {
                case SheetValue::Number: xl.worksheet_write_number(sheet, row, col, v.number, format); break;
                case SheetValue::Date: {
                    lxw_datetime dt = {v.date.year(), v.date.month(), v.date.day(), 0, 0, 0.0};
                    xl.worksheet_write_datetime(sheet, row, col, &dt, format);
                    break;
                }
                case SheetValue::Text:
                    xl.worksheet_write_string(sheet, row, col, text.toUtf8().constData(), format);
                    break;
                }
                ++col;
            }
            ++row;
        }
    // Closing writes the file and frees the workbook along with its sheet and formats. It must
    // come before the file is read back.
    if (xl.workbook_close(book) != LXW_NO_ERROR)
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    QFile built(dir.filePath(QStringLiteral("book.xlsx")));
    if (!built.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    writeFile(fileName, built.readAll());
}

// --- PDF ----------------------------------------------------------------------------------------------------------

void TQRPDFFilter::Export(const TQRPageList &pages, const QString &fileName, const QString &title)
{
    QRExportPdf(pages, fileName, title);
}

// --- Windows metafile -----------------------------------------------------------------------------------------------

namespace {

// Builds a metafile in memory. Records are collected in the body first, since the header needs the
// total size and the largest record, which are known only at the end. Pens, brushes and fonts live
// in numbered slots: a new object takes the lowest free one, so the order of create and remove
// calls decides which index select must name.
class WmfWriter
{
public:
    // Low byte first, as the format demands. Negative values come out in two's complement: -100 is
    // written as 9C FF.
    void word(int v) { m_body.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
    void dword(quint32 v)
    {
        word(int(v & 0xFFFF));
        word(int(v >> 16));
    }

    // A record: size in words (with its own 3), function, parameters.
    void record(int function, const QList<int> &params, const QByteArray &extra = QByteArray())
    {
        // Extra bytes are rounded up to whole words, matching the padding byte added below. Four
        // parameters and 5 extra bytes make 3 + 4 + 3 = 10 words. If size and content disagreed, a
        // reader would lose its place for all records that follow.
        const quint32 words = 3 + quint32(params.size()) + quint32((extra.size() + 1) / 2);
        m_maxRecord = std::max(m_maxRecord, words);
        dword(words);
        word(function);
        for (int p : params)
            word(p);
        m_body.append(extra);
        if (extra.size() % 2)
            m_body.append('\0');
    }

    // Coordinates are 16 bits wide in this format. A value out of range is held at the limit,
    // where plain truncation would wrap it round to the other side.
    static int clamp16(double v) { return int(std::clamp(std::lround(v), -32768L, 32767L)); }
    // Red sits in the lowest byte: RGB 255, 128, 0 gives 0x000080FF. Callers split the value into
    // low and high word.
    static quint32 colorRef(const QColor &c)
    {
        return c.isValid() ? quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16) : 0;
    }

    void createPen(const TQRPageItem &item)
    {
        // An invisible pen still gets its record. Leaving it out would let the brush move into
        // slot 0 and upset the fixed indexes used when selecting. Pen styles other than dashed and
        // dotted are written as 0.
        const bool none = item.penWidth < 0 || item.penStyle == Qt::NoPen;
        const int style = none ? 5 : (item.penStyle == Qt::DashLine ? 1 : item.penStyle == Qt::DotLine ? 2 : 0);
        const quint32 c = colorRef(item.penColor);
        record(0x02FA, {style, clamp16(std::max(0.0, item.penWidth)), 0, int(c & 0xFFFF), int(c >> 16)});
    }

    void createBrush(const TQRPageItem &item)
    {
        const bool none = !item.brushColor.isValid() || item.brushColor.alpha() == 0 || item.brushStyle == Qt::NoBrush;
        const quint32 c = colorRef(item.brushColor);
        record(0x02FC, {none ? 1 : 0, int(c & 0xFFFF), int(c >> 16), 0});
    }

    void createFont(const QFont &font)
    {
        // The name is cut to 31 bytes so that it fits the 32-byte field with its closing zero.
        QByteArray face = toCp1252(font.family()).left(31);
        face.append('\0');
        QByteArray extra;
        auto w16 = [&](int v) { extra.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
        // A font sized in pixels reports a point size of -1; 10 points stand in for it.
        const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
        // A negative height asks for the height of the characters themselves, a positive one would
        // include the internal leading of the cell.
        w16(-clamp16(QRPointsToPageUnits(pt))); // character height in page units
        w16(0);
        w16(0);
        w16(0);
        w16(font.bold() ? 700 : 400);
        extra.append(char(font.italic() ? 1 : 0)).append(char(font.underline() ? 1 : 0));
        extra.append(char(font.strikeOut() ? 1 : 0)).append(char(0)); // ANSI_CHARSET
        extra.append(char(0)).append(char(0)).append(char(0)).append(char(0));
        extra.append(face);
        record(0x02FB, {}, extra);
    }

    void select(int index) { record(0x012D, {index}); }
    void remove(int index) { record(0x01F0, {index}); }

    void text(double x, double y, const QString &s)
    {
        // The font record names ANSI_CHARSET: its texts are in code page 1252.
        const QByteArray bytes = toCp1252(s);
        // Parameters stand in reverse order of the drawing call, so y comes before x. The count is
        // the real number of bytes, without the padding that record may add.
        record(0x0A32, {clamp16(y), clamp16(x), int(bytes.size()), 0}, bytes);
    }

    static QByteArray toCp1252(const QString &s)
    {
        // 0x80 to 0x9F of code page 1252; 0 where the code page has no character.
        static const ushort high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        QByteArray bytes;
        bytes.reserve(s.size());
        for (const QChar c : s) {
            // Codes below 0x80 and from 0xA0 to 0xFF are the same in both sets and are copied.
            // Others are looked up in the table, where the entry at index 5, for example, gives
            // byte 0x85. What is not found becomes a question mark, so one byte is written per
            // UTF-16 unit.
            const ushort u = c.unicode();
            char out = '?';
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                out = char(u);
            } else {
                for (int i = 0; i < 32; ++i)
                    if (high[i] != 0 && high[i] == u) {
                        out = char(0x80 + i);
                        break;
                    }
            }
            bytes.append(out);
        }
        return bytes;
    }

    // Call this once, after the last record: it adds the closing record to the body and then puts
    // the headers in front of it.
    QByteArray finish(const QSizeF &units)
    {
        record(0x0000, {});
        const int w = clamp16(units.width()), h = clamp16(units.height());
        QByteArray out;
        auto w16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
        // Placeable header: key, handle, bounds, units per inch, reserved, checksum.
        QList<int> header = {0xCDD7, 0x9AC6, 0, 0, 0, w, h, int(QRPageUnitsPerInch), 0, 0};
        // The checksum is the XOR of the ten header words before it.
        int sum = 0;
        for (int v : header)
            sum ^= v;
        for (int v : header)
            w16(v);
        w16(sum);
        // Sizes are counted in 16-bit words: 9 for the standard header plus the body. The
        // placeable header in front is not included. The division leaves no remainder because
        // record pads to whole words.
        const quint32 total = 9 + quint32(m_body.size() / 2);
        w16(1);      // in memory
        w16(9);      // header words
        w16(0x0300); // version
        w16(int(total & 0xFFFF));
        w16(int(total >> 16));
        w16(3); // objects: pen, brush, font
        w16(int(m_maxRecord & 0xFFFF));
        w16(int(m_maxRecord >> 16));
        w16(0);
        out.append(m_body);
        return out;
    }

private:
    QByteArray m_body;
    // Starts at 3, the size in words of a record without parameters.
    quint32 m_maxRecord = 3;
};

} // namespace

// Draws one page in page units. The window is given the page's size, so item coordinates are used
// as they are. Each drawn item creates its objects, selects them and removes them again, which
// leaves the slots empty for the next one.
QByteArray TQRWMFFilter::PageMetafile(const TQRPage &page)
{
    WmfWriter w;
    const QSizeF units(page.SizeMM().width() * QRPageUnitsPerMM, page.SizeMM().height() * QRPageUnitsPerMM);
    w.record(0x0103, {8}); // anisotropic mapping
    w.record(0x020B, {0, 0});
    w.record(0x020C, {WmfWriter::clamp16(units.height()), WmfWriter::clamp16(units.width())});
    w.record(0x0102, {1}); // transparent text background
    w.record(0x012E, {0}); // text aligned at its top-left
    for (const TQRPageItem &item : page.Items()) {
        switch (item.kind) {
        case TQRPageItem::Text:
        case TQRPageItem::RichText: {
            const QString text = itemText(item);
            if (text.isEmpty())
                break;
            const quint32 c = WmfWriter::colorRef(item.textColor.isValid() ? item.textColor : QColor(Qt::black));
            w.record(0x0209, {int(c & 0xFFFF), int(c >> 16)});
            w.createFont(item.font);
            // The font is in slot 0 because the items before it have removed their objects.
            w.select(0);
            const double lineHeight = QRTextHeight(item.font);
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                // A text record knows no line breaks, so each line is written by itself. The copy
                // holds just that line, which lets textLeft centre or right-align it by its own
                // width. With the top at 100 and a line height of 40, the third line stands at
                // 180.
                TQRPageItem one = item;
                one.text = lines.at(i);
                w.text(textLeft(one), item.rect.top() + i * lineHeight, lines.at(i));
            }
            w.remove(0);
            break;
        }
        case TQRPageItem::Line:
        case TQRPageItem::Polyline:
        case TQRPageItem::Rect:
        case TQRPageItem::RoundRect:
        case TQRPageItem::Ellipse:
        case TQRPageItem::Polygon: {
            // The pen must be created before the brush, as the selections below count on slot 0
            // for the pen and slot 1 for the brush. Both are made for every shape, even for lines,
            // so that one sequence serves all.
            w.createPen(item);
            w.createBrush(item);
            w.select(0);
            w.select(1);
            const auto c = WmfWriter::clamp16;
            if (item.kind == TQRPageItem::Line) {
                // The first record moves to the start point, the second draws to the end point;
                // both name y before x.
                w.record(0x0214, {c(item.line.y1()), c(item.line.x1())});
                w.record(0x0213, {c(item.line.y2()), c(item.line.x2())});
            } else if (item.kind == TQRPageItem::Polyline || item.kind == TQRPageItem::Polygon) {
                // Here the number of points comes first and each point is x before y, unlike in
                // the other records.
                QList<int> params = {int(item.points.size())};
                for (const QPointF &p : item.points)
                    params << c(p.x()) << c(p.y());
                w.record(item.kind == TQRPageItem::Polyline ? 0x0325 : 0x0324, params);
            } else {
                // The edges go in reverse order: bottom, right, top, left.
                const QRectF r = item.rect;
                w.record(item.kind == TQRPageItem::Ellipse ? 0x0418 : 0x041B,
                         {c(r.bottom()), c(r.right()), c(r.top()), c(r.left())});
            }
            // Both slots are freed. An object left behind would shift the indexes of every later
            // item.
            w.remove(0);
            w.remove(1);
            break;
        }
        case TQRPageItem::Image: break;
        }
    }
    return w.finish(units);
}

void TQRWMFFilter::Export(const TQRPageList &pages, const QString &fileName, const QString &)
{
    // A metafile holds one page, so a single page keeps the file name as given and several pages
    // get numbered names. With no pages, nothing is written.
    if (pages.size() == 1) {
        writeFile(fileName, PageMetafile(*pages.first()));
        return;
    }
    // The ending is kept as typed: two pages to Report.WMF give Report_P1.WMF and Report_P2.WMF. A
    // name without the ending gets .wmf added. Files are written one by one, so an error leaves
    // those of the earlier pages in place.
    QString base = fileName, ending = QStringLiteral(".wmf");
    if (base.endsWith(ending, Qt::CaseInsensitive)) {
        ending = base.right(4);
        base.chop(4);
    }
    for (int i = 0; i < pages.size(); ++i)
        writeFile(base + QStringLiteral("_P") + QString::number(i + 1) + ending, PageMetafile(*pages.at(i)));
}
