/*
 * Puts the contents of report bands (texts, formatted text, shapes and pictures) on the canvas or
 * page of the current report. A label's height measurement and its printing share one cached text:
 * PrintText fetches it through GetText, lets OnPrint change it, and Print drops it so that the
 * next record is read afresh. Control sizes are in design pixels, while drawing and text measuring
 * use page units, so heights are converted back before a band can use them. Data-bound controls
 * read their field while measuring or printing, and expressions collect aggregates between prints.
 * RTF is reduced to plain text before it is drawn.
 */
#include "platform/qr/QRControls.h"
#include "platform/image/WmfDrawing.h"

#include <QTextDocument>
#include <cmath>

namespace {

// Returns a reference, so the fallback for a control without a report has to be static.
const TFormatSettings &formatOf(const TQRPrintable *c)
{
    static const TFormatSettings german;
    const TQuickRep *r = c->ParentReport();
    return r ? r->FormatSettings : german;
}

int pageUnitsToPixels(double units)
{
    // Rounds up so that the last line of text is not cut off. The small tolerance absorbs
    // floating-point noise: a result of 20.0000001 stays 20 pixels, while 20.2 becomes 21.
    return int(std::ceil(units * QRDesignPixelsPerInch / QRPageUnitsPerInch - 1e-6));
}

// Sets done to false for types that a mask cannot format, such as strings. An empty result alone
// would not tell the caller to fall back to the field's own text.
QString formatWithMask(const QVariant &v, const QString &mask, const TFormatSettings &fs, bool &done)
{
    done = true;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort: return QRFormatFloat(mask, v.toDouble(), fs);
    case QMetaType::QDate: return FormatDateTime(mask, QDateToDateTime(v.toDate()), fs);
    case QMetaType::QDateTime: return FormatDateTime(mask, QDateTimeToDateTime(v.toDateTime()), fs);
    default: done = false; return QString();
    }
}

} // namespace

// --- labels -----------------------------------------------------------------------

TQRCustomLabel::TQRCustomLabel(QObject *parent) : TQRPrintable(parent) {}

QString TQRCustomLabel::PrintText()
{
    // The optional tells "not computed yet" from "computed and empty", so OnPrint runs once per
    // record even when it yields an empty text and both NeededHeight and Print ask for it.
    if (!m_text) {
        QString t = GetText();
        if (OnPrint)
            OnPrint(this, t);
        m_text = t;
    }
    return *m_text;
}

// Stretching only ever grows the control: the designed Height is the lower limit, and an empty
// text keeps it.
int TQRCustomLabel::NeededHeight()
{
    if (!AutoStretch)
        return Height;
    const QString text = PrintText();
    if (text.isEmpty())
        return Height;
    double h;
    // Without wrapping, the height is the line height times the number of lines. A "\r\n" pair is
    // counted once as "\n" and once as "\r", so it is subtracted once: "a\r\nb" gives 1 + 1 - 1 +
    // 1 = 2 lines.
    if (WordWrap && !AutoSize)
        h = QRWrappedTextHeight(Font, text, QRPixelsToPageUnits(Width));
    else
        h = QRTextHeight(Font)
            * (text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r')) - text.count(QLatin1String("\r\n")) + 1);
    return std::max(Height, pageUnitsToPixels(h));
}

void TQRCustomLabel::Print(double ofsX, double ofsY)
{
    const QString text = PrintText();
    const int height = AutoStretch ? NeededHeight() : Height;
    // The cache is cleared after the height is known, or NeededHeight would run OnPrint a second
    // time. It is also cleared before the canvas test, so that the next record never sees this
    // text, even when nothing is drawn.
    m_text.reset();
    TQRCanvas *canvas = Canvas();
    if (!canvas)
        return;
    QRectF box = PageRect(ofsX, ofsY, height);
    // Band alignment replaces the control's horizontal extent with the full content width,
    // starting at ofsX, which is in millimetres. Top and height stay as they were.
    if (AlignToBand) {
        const TQuickRep *r = ParentReport();
        box.setLeft(QRMMToPageUnits(ofsX));
        box.setWidth(QRMMToPageUnits(r ? r->ContentWidthMM() : 0));
    }
    if (AutoSize) {
        // The page-count mark is measured as three digits, so the box gets the width of a number
        // instead of that of the mark. GetText has set m_pageCountText by the time PrintText
        // returns.
        QString measured = text;
        if (m_pageCountText)
            measured.replace(QRPageCountMark(), QStringLiteral("000"));
        const double w = QRTextWidth(Font, measured) + 1;
        switch (Alignment) {
        case taLeftJustify:
            if (!AlignToBand)
                box.setWidth(w);
            break;
        case taRightJustify:
            // Moving the left edge of a QRectF keeps its right edge. A box from 100 to 200 with a
            // text width of 40 becomes 160 to 200.
            if (!AlignToBand)
                box.setLeft(box.right() - w);
            break;
        case taCenter:
            if (!AlignToBand) {
                // The centre is read before setLeft, which would shift it. A box from 100 to 200
                // with a text width of 40 has its centre at 150 and becomes 130 to 170.
                const double cx = box.center().x();
                box.setLeft(cx - w / 2);
                box.setWidth(w);
            }
            break;
        }
    }
    PrintFrameAndBackground(box);
    if (!text.isEmpty()) {
        int flags = Qt::AlignTop;
        flags |=
            Alignment == taRightJustify ? Qt::AlignRight : (Alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
        if (WordWrap && !AutoSize)
            flags |= Qt::TextWordWrap;
        // The canvas is shared with the other controls, so its font, colour and transparency are
        // put back after drawing.
        const QFont oldFont = canvas->Font;
        const TColor oldColor = canvas->FontColor;
        const bool oldTransparent = canvas->TransparentText;
        canvas->Font = Font;
        canvas->FontColor = FontColor;
        canvas->TransparentText = true;
        canvas->DrawText(box, flags, text, !AutoSize);
        // Marks the last item on the page, taken to be the text just drawn. Nothing may add an
        // item between DrawText and this step.
        if (m_pageCountText && canvas->Page() && !canvas->Page()->Items().empty())
            canvas->Page()->Items().back().pageCount = true;
        canvas->Font = oldFont;
        canvas->FontColor = oldColor;
        canvas->TransparentText = oldTransparent;
    }
    // Runs for an empty text too, so an expression that printed nothing still gets its reset.
    AfterPrinted();
}

// --- data text ---------------------------------------------------------------------

TQRDBText::TQRDBText(QObject *parent) : TQRCustomLabel(parent)
{
    // The base class starts with AutoSize on, which would turn wrapping off. Field texts keep
    // their designed width instead.
    AutoSize = false;
}

QString TQRDBText::GetText()
{
    if (!DataSet || !DataSet->IsActive() || DataField.isEmpty())
        return QString();
    if (Mask.isEmpty())
        return DataSet->FieldText(DataField);
    const QVariant v = DataSet->FieldValue(DataField);
    // A null field prints as nothing. Formatting it would turn it into a zero or a default date.
    if (!v.isValid() || v.isNull())
        return QString();
    bool done = false;
    const QString s = formatWithMask(v, Mask, formatOf(this), done);
    return done ? s : DataSet->FieldText(DataField);
}

// --- expression ------------------------------------------------------------------------

TQRExpr::TQRExpr(QObject *parent) : TQRCustomLabel(parent)
{
    AutoSize = false;
}

TQRValue TQRExpr::Value()
{
    // Expression is a plain member without a setter, so a change is noticed by comparing it with
    // the text prepared last.
    if (!m_ready || m_prepared != Expression) {
        m_eval.Prepare(Expression);
        m_prepared = Expression;
        m_ready = true;
    }
    const TQuickRep *r = ParentReport();
    return m_eval.Value(r ? r->ExprEnvironment() : TQRExprEnvironment());
}

QString TQRExpr::GetText()
{
    const TQRValue v = Value();
    const TFormatSettings &fs = formatOf(this);
    // The mask applies to numbers and dates only, and both keep their value in v.number. Results
    // of another kind ignore the mask and use AsText.
    if (!Mask.isEmpty()) {
        if (v.kind == TQRValue::Number)
            return QRFormatFloat(Mask, v.number, fs);
        if (v.kind == TQRValue::Date)
            return FormatDateTime(Mask, v.number, fs);
    }
    return v.AsText(fs);
}

// Prepares the expression even if it is unchanged and clears the aggregates, so totals of an
// earlier run do not carry over.
void TQRExpr::PrepareRun()
{
    TQRCustomLabel::PrepareRun();
    m_eval.Prepare(Expression);
    m_prepared = Expression;
    m_ready = true;
    m_eval.Reset();
}

void TQRExpr::UpdateAggregates()
{
    // An expression changed during the run starts over here, losing what it had added up. This
    // comes before IsAggregate, which has to answer for the current expression.
    if (!m_ready || m_prepared != Expression)
        PrepareRun();
    if (!m_eval.IsAggregate())
        return;
    const TQuickRep *r = ParentReport();
    m_eval.Update(r ? r->ExprEnvironment() : TQRExprEnvironment());
}

// Called at the end of Print, when the text already holds the total, so the reset affects only the
// records that follow. Without ResetAfterPrint the total keeps running.
void TQRExpr::AfterPrinted()
{
    if (ResetAfterPrint)
        m_eval.Reset();
}

// --- system data ---------------------------------------------------------------------------

TQRSysData::TQRSysData(QObject *parent) : TQRCustomLabel(parent) {}

QString TQRSysData::GetText()
{
    const TQuickRep *r = ParentReport();
    const TFormatSettings &fs = formatOf(this);
    // Set again on each call because Data may change. Print relies on it both for measuring the
    // mark and for flagging the page item.
    m_pageCountText = Data == qrsPageCount;
    QString value;
    switch (Data) {
    case qrsTime: value = FormatDateTime(fs.LongTimeFormat, Now(), fs); break;
    case qrsDate: value = DateToStr(Date(), fs); break;
    case qrsDateTime: value = DateTimeToStr(Now(), fs); break;
    case qrsPageNumber: value = QString::number(r ? r->PageNumber() : 0); break;
    case qrsReportTitle: value = r ? r->ReportTitle : QString(); break;
    case qrsDetailCount: value = QString::number(r ? r->RecordCount() : 0); break;
    case qrsDetailNo: value = QString::number(r ? r->RecordNumber() : 0); break;
    case qrsPageCount: value = QRPageCountMark(); break;
    }
    return Text + value;
}

// --- memo -------------------------------------------------------------------------------------

TQRMemo::TQRMemo(QObject *parent) : TQRCustomLabel(parent)
{
    AutoSize = false;
    Height = 50;
}

void TQRMemo::SetText(const QString &text)
{
    QString t = text;
    // The pair has to be replaced before the single "\r", or each "\r\n" would become two breaks.
    // "a\r\nb\rc" gives the three lines a, b and c.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Lines = t.split(QLatin1Char('\n'));
    // Splitting an empty string yields one empty line, so the list is cleared to hold none.
    if (text.isEmpty())
        Lines.clear();
}

// --- rich text -----------------------------------------------------------------------------------

TQRRichText::TQRRichText(QObject *parent) : TQRPrintable(parent)
{
    Height = 50;
}

void TQRRichText::SetText(const QString &text)
{
    // The whole text is kept as one entry, so GetText returns RTF or HTML source exactly as it was
    // set, including its line breaks.
    Lines = text.isEmpty() ? QStringList() : QStringList{text};
}

// RTF is tested first and goes through plain text, which drops its formatting. Text that Qt takes
// for rich text passes unchanged, and the rest is escaped with its spaces and line breaks kept.
QString TQRRichText::Html()
{
    const QString text = GetText();
    if (text.trimmed().startsWith(QLatin1String("{\\rtf")))
        return Qt::convertFromPlainText(QRRtfToPlainText(text), Qt::WhiteSpacePre);
    if (Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

int TQRRichText::NeededHeight()
{
    if (!AutoStretch)
        return Height;
    return std::max(Height, pageUnitsToPixels(QRRichTextHeight(Font, Html(), QRPixelsToPageUnits(Width))));
}

void TQRRichText::Print(double ofsX, double ofsY)
{
    TQRCanvas *canvas = Canvas();
    if (!canvas)
        return;
    // Nothing is cached here, unlike in the labels: a stretching control fetches and converts its
    // text once for the height and again for drawing.
    const QRectF box = PageRect(ofsX, ofsY, AutoStretch ? NeededHeight() : Height);
    PrintFrameAndBackground(box);
    const QString html = Html();
    if (html.isEmpty())
        return;
    const QFont old = canvas->Font;
    canvas->Font = Font;
    canvas->DrawRichText(box, html);
    canvas->Font = old;
}

QString TQRDBRichText::GetText()
{
    if (!DataSet || !DataSet->IsActive() || DataField.isEmpty())
        return QString();
    return DataSet->FieldText(DataField);
}

// --- shape -----------------------------------------------------------------------------------------

TQRShape::TQRShape(QObject *parent) : TQRPrintable(parent)
{
    Width = 65;
    Height = 65;
}

void TQRShape::Print(double ofsX, double ofsY)
{
    TQRCanvas *canvas = Canvas();
    if (!canvas)
        return;
    const QRectF box = PageRect(ofsX, ofsY);
    const TQRPen oldPen = canvas->Pen;
    const TQRBrush oldBrush = canvas->Brush;
    canvas->Pen = Pen;
    canvas->Brush = Brush;
    switch (Shape) {
    case qrsRectangle: canvas->Rectangle(box); break;
    case qrsCircle: canvas->Ellipse(box); break;
    // The radius follows the smaller side: a box of 200 by 50 with a RoundFactor of 0.1 gets a
    // radius of 5.
    case qrsRoundRect: canvas->RoundRect(box, std::min(box.width(), box.height()) * RoundFactor); break;
    case qrsVertLine: canvas->Line(box.center().x(), box.top(), box.center().x(), box.bottom()); break;
    case qrsHorLine: canvas->Line(box.left(), box.center().y(), box.right(), box.center().y()); break;
    case qrsTopAndBottom:
        canvas->Line(box.left(), box.top(), box.right(), box.top());
        canvas->Line(box.left(), box.bottom(), box.right(), box.bottom());
        break;
    case qrsRightAndLeft:
        canvas->Line(box.left(), box.top(), box.left(), box.bottom());
        canvas->Line(box.right(), box.top(), box.right(), box.bottom());
        break;
    }
    canvas->Pen = oldPen;
    canvas->Brush = oldBrush;
}

// --- images ------------------------------------------------------------------------------------------

TQRImage::TQRImage(QObject *parent) : TQRPrintable(parent)
{
    Width = 105;
    Height = 105;
}

void TQRImage::SetPicture(const QImage &image)
{
    if (image.isNull())
        m_picture.reset();
    else
        m_picture = std::make_shared<const QImage>(image);
    // The size is taken over only at this moment, one picture pixel to one design pixel. AutoSize
    // has to be set before the picture, and clearing the picture leaves the last size in place.
    if (AutoSize && m_picture) {
        Width = m_picture->width();
        Height = m_picture->height();
    }
}

void TQRImage::Print(double ofsX, double ofsY)
{
    PrintImage(m_picture, ofsX, ofsY);
}

// The frame and background are drawn even without a picture. The page item shares ownership of the
// image, so a later SetPicture or ClearPicture does not affect pages already made.
void TQRImage::PrintImage(const std::shared_ptr<const QImage> &image, double ofsX, double ofsY)
{
    TQRCanvas *canvas = Canvas();
    if (!canvas || !canvas->Page())
        return;
    const QRectF box = PageRect(ofsX, ofsY);
    PrintFrameAndBackground(box);
    if (!image || image->isNull())
        return;
    TQRPageItem item;
    item.kind = TQRPageItem::Image;
    item.image = image;
    if (Stretch) {
        item.rect = box;
    } else {
        // The picture's own size: one picture pixel is one design pixel.
        const QSizeF natural(QRPixelsToPageUnits(image->width()), QRPixelsToPageUnits(image->height()));
        QPointF at = box.topLeft();
        // A picture larger than the box gets a start outside it: a width of 160 centred in a box
        // from 0 to 100 starts at 50 - 80 = -30. The clip then cuts the same amount from both
        // sides.
        if (Center)
            at = QPointF(box.center().x() - natural.width() / 2, box.center().y() - natural.height() / 2);
        item.rect = QRectF(at, natural);
        item.clip = box;
    }
    canvas->Page()->Add(std::move(item));
}

// The image is read from the current record for each print and never stored, so Picture and
// HasPicture do not reflect it. A missing, null or unreadable field still prints the frame.
void TQRDBImage::Print(double ofsX, double ofsY)
{
    std::shared_ptr<const QImage> image;
    if (DataSet && DataSet->IsActive() && !DataField.isEmpty()) {
        const QVariant v = DataSet->FieldValue(DataField);
        if (v.isValid() && !v.isNull()) {
            const QByteArray bytes = v.toByteArray();
            QImage img;
            // Sketches from older databases are often metafiles, which the
            // image readers don't know: draw them at their natural size.
            if (MetafileKindOf(bytes) != TMetafileKind::None)
                img = RenderMetafile(bytes);
            else
                img.loadFromData(bytes);
            if (!img.isNull())
                image = std::make_shared<const QImage>(img);
        }
    }
    PrintImage(image, ofsX, ofsY);
}

// --- RTF --------------------------------------------------------------------------------------------------

QString QRRtfToPlainText(const QString &rtf)
{
    if (!rtf.trimmed().startsWith(QLatin1String("{\\rtf")))
        return rtf;
    // Groups opened by these words hold tables, document data, or page headers and footers, not
    // body text, so their content is dropped.
    static const char *skipped[] = {
        "fonttbl",   "colortbl",  "stylesheet",   "info",      "pict",     "object",    "header",
        "footer",    "headerl",   "headerr",      "footerl",   "footerr",  "listtable", "listoverridetable",
        "themedata", "datastore", "latentstyles", "generator", "xmlnstbl", "rsidtbl"};
    // cp1252 characters 0x80..0x9F
    static const ushort cp1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString out;
    // Holds the skip state of the enclosing groups: "{" saves it and "}" restores it, so skipping
    // ends with the group that started it. "{\rtf1{\fonttbl Arial;}Hi}" gives just "Hi".
    QList<bool> skipStack;
    bool skip = false;
    int ucSkip = 1, pendingSkip = 0;
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            skipStack << skip;
            continue;
        }
        if (c == QLatin1Char('}')) {
            skip = skipStack.isEmpty() ? false : skipStack.takeLast();
            continue;
        }
        // Line breaks in the RTF source are only layout. Breaks in the text come from \par and
        // \line.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c != QLatin1Char('\\')) {
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (!skip)
                out += c;
            continue;
        }
        if (i + 1 >= n)
            break;
        const QChar d = rtf.at(i + 1);
        // Escaped braces and backslashes are text. Both characters are consumed here, so the brace
        // never reaches the group handling above.
        if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
            if (!skip)
                out += d;
            ++i;
            continue;
        }
        if (d == QLatin1Char('\'')) {
            bool ok = false;
            const int code = rtf.mid(i + 2, 2).toInt(&ok, 16);
            // Steps to the second hex digit, and the loop's own increment moves past it. The four
            // characters \'e4 thus yield the single character 0xE4.
            i += 3;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            // Only 0x80 to 0x9F need the table, since the other codes equal their Unicode values.
            // Invalid hex digits produce nothing.
            if (ok && !skip)
                out += QChar(code >= 0x80 && code < 0xA0 ? cp1252[code - 0x80] : ushort(code));
            continue;
        }
        if (d == QLatin1Char('*')) { // an optional destination this reader does not know
            skip = true;
            ++i;
            continue;
        }
        // Of the remaining control symbols only \~ gives text, a non-breaking space. The others
        // are dropped together with their backslash.
        if (!d.isLetter()) {
            if (d == QLatin1Char('~') && !skip)
                out += QChar(0xA0);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && rtf.at(j).isLetter())
            ++j;
        const QString word = rtf.mid(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < n && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit())) {
            ++k;
            while (k < n && rtf.at(k).isDigit())
                ++k;
        }
        const QString param = rtf.mid(j, k - j);
        if (k < n && rtf.at(k) == QLatin1Char(' '))
            ++k;
        // The loop increments i, so it continues at k, the first character after the control word.
        i = k - 1;
        for (const char *s : skipped)
            if (word == QLatin1String(s))
                skip = true;
        if (skip)
            continue;
        if (word == QLatin1String("par") || word == QLatin1String("line"))
            out += QLatin1Char('\n');
        else if (word == QLatin1String("tab"))
            out += QLatin1Char('\t');
        else if (word == QLatin1String("uc"))
            ucSkip = param.toInt();
        else if (word == QLatin1String("u")) {
            // The parameter is a signed 16-bit number, so codes above 32767 arrive negative: -4096
            // + 65536 = 61440. Characters outside the 16-bit range come as two surrogates, each
            // appended in turn.
            int code = param.toInt();
            if (code < 0)
                code += 65536;
            out += QChar(ushort(code));
            pendingSkip = ucSkip;
        }
    }
    // The last paragraph usually ends with \par too, and its break would add an empty line to the
    // printed height.
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}
