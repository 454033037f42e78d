// Generated pages replayed onto devices: PDF files, images, the printer route
// and the preview control.
#include "platform/qr/QRControls.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"

#include "MetafileBuilder.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QEvent>
#include <QEventLoop>
#include <gtest/gtest.h>

namespace {

// Searches the raw bytes of the file, so it finds the page dictionaries that stand there
// uncompressed. An unreadable file gives -1, which no page count equals, so a missing PDF fails
// the comparison.
int pdfPageCount(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 has a character for each byte value, so the binary parts of the PDF cannot cause
    // decoding errors.
    const QString data = QString::fromLatin1(f.readAll());
    // Page objects, not the /Type /Pages tree node.
    return int(data.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s])"))));
}

// Gives each test a list report of 120 rows with header, detail and footer bands. SetUp only
// designs it: a test has to call Prepare or Preview before there are pages to look at, and again
// after changing the design.
class OutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rep.ReportTitle = QStringLiteral("Liste");
        rep.DataSet = &data;
        data.SetColumns({QStringLiteral("name")});
        // 120 rows of 20 px make 2400 px, while an A4 page at 96 px per inch is about 1122 px
        // high. The list therefore needs at least three pages, which the page range and navigation
        // tests rely on.
        for (int i = 1; i <= 120; ++i)
            data.AppendRow({QStringLiteral("Zeile %1").arg(i)});
        auto *header = new TQRBand(&rep, rbPageHeader);
        header->Height = 40;
        auto *title = new TQRLabel(header);
        title->Caption = QStringLiteral("Liste der Schwei\u00dfer");
        title->Font.setPointSizeF(16);
        auto *detail = new TQRBand(&rep, rbDetail);
        detail->Height = 20;
        auto *text = new TQRDBText(detail);
        text->DataSet = &data;
        text->DataField = QStringLiteral("name");
        text->Width = 300;
        auto *frame = new TQRShape(detail);
        // As high as the detail band, so each row gets its own outline.
        frame->SetBounds(0, 0, 700, 20);
        frame->Shape = qrsRectangle;
        frame->Brush.Style = Qt::NoBrush;
        auto *footer = new TQRBand(&rep, rbPageFooter);
        footer->Height = 20;
        auto *page = new TQRSysData(footer);
        page->Data = qrsPageNumber;
        page->Text = QStringLiteral("Seite ");
    }

    TQuickRep rep;
    TQRMemoryDataSource data{QStringLiteral("qry")};
};

TEST_F(OutputTest, PdfHasOnePageObjectPerReportPage)
{
    TempFolder tmp;
    rep.Prepare();
    ASSERT_GT(rep.PageCount(), 1);
    const QString file = tmp.file(QStringLiteral("liste.pdf"));
    QRExportPdf(rep.Pages(), file, rep.ReportTitle);
    EXPECT_EQ(pdfPageCount(file), rep.PageCount());

    // Landscape pages keep their orientation.
    rep.Page.Orientation = poLandscape;
    // The orientation takes effect when pages are generated, so the report is prepared again
    // before the check.
    rep.Prepare();
    EXPECT_TRUE(rep.Pages().first()->IsLandscape());
    // Writes over the first PDF: the count below matches only if the old document was replaced,
    // not extended.
    QRExportPdf(rep.Pages(), file, rep.ReportTitle);
    EXPECT_EQ(pdfPageCount(file), rep.PageCount());
}

TEST_F(OutputTest, PdfErrorsAndEmptyReports)
{
    TempFolder tmp;
    rep.Prepare();
    // A folder that does not exist has to surface as an exception, not as an export that silently
    // wrote nothing.
    EXPECT_THROW(QRExportPdf(rep.Pages(), tmp.file(QStringLiteral("no/such/folder/x.pdf")), QString()), EInOutError);
    const QString empty = tmp.file(QStringLiteral("empty.pdf"));
    // An empty page list is not an error: the call returns normally and leaves no file behind.
    QRExportPdf(TQRPageList(), empty, QString());
    EXPECT_FALSE(QFile::exists(empty));
}

TEST_F(OutputTest, PrinterRouteThroughQPrinter)
{
    TempFolder tmp;
    rep.Prepare(qrdPrinter);
    EXPECT_FALSE(rep.QRPrinter()->IsPreviewing());
    QPrinter printer(QPrinter::HighResolution);
    // PDF output stands in for a real device, so the printer route runs on machines without a
    // printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = tmp.file(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(file);
    printer.setPrintRange(QPrinter::PageRange);
    // Pages count from 1 and both ends are included, so 2 to 3 means two pages in the output.
    printer.setFromTo(2, 3);
    QRPrintPagesTo(rep.Pages(), printer);
    EXPECT_EQ(pdfPageCount(file), 2);
}

TEST_F(OutputTest, PageImagesAtResolution)
{
    rep.Prepare();
    const QImage img = QRPageToImage(*rep.Pages().first(), 100);
    // 210 mm / 25.4 * 100 = 826.8 and 297 mm / 25.4 * 100 = 1169.3, each rounded to the nearest
    // pixel.
    EXPECT_EQ(img.size(), QSize(827, 1169)); // A4 at 100 dpi
    // Something dark was drawn where the header text stands, the rest is paper.
    int dark = 0;
    // The window covers roughly 10 to 76 mm across and 10 to 20 mm down. Of its 10400 pixels just
    // over 50 must be dark, a low bar that tolerates font differences but not a blank header.
    for (int y = 40; y < 80; ++y)
        for (int x = 40; x < 300; ++x)
            dark += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 50);
    // About 203 mm across and 279 mm down, near the lower right corner: it fails if the paper is
    // not painted white.
    EXPECT_EQ(img.pixel(800, 1100), qRgb(255, 255, 255));
    // Optional: the variable names a file in which to keep the image for viewing. It does not
    // affect the result.
    if (qEnvironmentVariableIsSet("QR_TEST_IMAGE"))
        img.save(qEnvironmentVariable("QR_TEST_IMAGE"));
    const QImage mono = QRPageToImage(*rep.Pages().first(), 50, true);
    EXPECT_EQ(mono.format(), QImage::Format_Mono);
}

TEST_F(OutputTest, PreviewControlPagesAndZooms)
{
    rep.Prepare();
    TQRPreview preview;
    preview.resize(600, 800);
    preview.show();
    QList<int> changes;
    // Connected before SetPrinter, because the first recorded change is the jump to page 1 that
    // SetPrinter itself causes.
    QObject::connect(&preview, &TQRPreview::PageChanged, [&](int p) { changes << p; });
    preview.SetPrinter(rep.QRPrinter());
    EXPECT_EQ(preview.PageNumber(), 1);
    preview.NextPage();
    preview.LastPage();
    EXPECT_EQ(preview.PageNumber(), rep.PageCount());
    preview.NextPage(); // stays on the last page
    EXPECT_EQ(preview.PageNumber(), rep.PageCount());
    preview.FirstPage();
    // One entry per real change: SetPrinter 1, NextPage 2, LastPage the page count, FirstPage 1.
    // The NextPage on the last page adds nothing.
    EXPECT_EQ(changes, QList<int>({1, 2, rep.PageCount(), 1}));
    preview.SetZoom(50);
    const QSize small = preview.widget()->size();
    preview.SetZoom(100);
    // Twice the zoom should give about twice the width; the factor 1.9 leaves room for rounding
    // and for margins that do not scale.
    EXPECT_GT(preview.widget()->width(), small.width() * 19 / 10);
    preview.ZoomToWidth();
    EXPECT_LE(preview.widget()->width(), preview.viewport()->width());
    EXPECT_EQ(preview.ZoomState(), TQRPreview::qrZoomToWidth);
    const QImage shown = preview.RenderedPage();
    EXPECT_FALSE(shown.isNull());
}

// Counts the resizes of a widget while the event loop runs for a while.
class ResizeCounter : public QObject
{
public:
    // The counter may go before the widget does: Qt drops a destroyed filter object from the
    // object it watched.
    explicit ResizeCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            ++count;
        // Passes the event on. Returning true would swallow the resize, and the preview could no
        // longer react to what is being measured.
        return false;
    }
};

// Spins a nested event loop instead of sleeping, so that resizes, timers and repaints are
// delivered while the time passes.
void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Guards against a feedback loop: the vertical bar narrows the viewport, the page shrinks to the
// new width and fits, the bar goes, the page grows and no longer fits, and the bar returns. Near
// that height the preview must come to rest.
TEST_F(OutputTest, PreviewSettlesAfterAResizeAroundTheScrollBarFlip)
{
    rep.Prepare();
    TQRPreview preview;
    preview.SetPrinter(rep.QRPrinter());
    preview.resize(600, 600);
    preview.show();
    const QSizeF mm = preview.CurrentPage()->SizeMM();
    const double pxPerMM = preview.logicalDpiX() / 25.4;
    const int frame = 2 * preview.frameWidth();
    const int bar = preview.verticalScrollBar()->sizeHint().width();
    for (const auto state : {TQRPreview::qrZoomToWidth, TQRPreview::qrZoomToFit}) {
        for (int width : {500, 733, 1100}) {
            // The height at which the page, zoomed to the room's width, just
            // fills the room: with the vertical bar it fits, without it it does not.
            const int flip = int((width - frame - 20) / (mm.width() * pxPerMM) * mm.height() * pxPerMM) + 20 + frame;
            // Example for a 210 x 297 mm page at width 500, with a frame of 2 and a bar of 16: the
            // room is 478, the page 478 * 297 / 210 = 676 high, so flip is 698 and the heights run
            // from 678 to 702.
            for (int height = flip - bar - 4; height <= flip + 4; height += 2) {
                // The mode is set before the resize, so the preview has to refit the page in
                // answer to the resize itself.
                if (state == TQRPreview::qrZoomToWidth)
                    preview.ZoomToWidth();
                else
                    preview.ZoomToFit();
                preview.resize(width, height);
                // The resizes that belong to the change happen in this first wait. The counter is
                // installed afterwards, so whatever it sees is the preview still moving.
                runEventLoopFor(30);
                ResizeCounter counter(preview.viewport());
                runEventLoopFor(60);
                EXPECT_EQ(counter.count, 0) << "zoom mode " << state << " at " << width << "x" << height;
                EXPECT_LE(preview.widget()->width(), preview.viewport()->width());
                // Fitting the whole page also bounds the height and rules out the vertical bar;
                // zooming to width allows that bar.
                if (state == TQRPreview::qrZoomToFit) {
                    EXPECT_LE(preview.widget()->height(), preview.viewport()->height());
                    EXPECT_FALSE(preview.verticalScrollBar()->isVisible());
                }
                EXPECT_FALSE(preview.horizontalScrollBar()->isVisible()) << width << "x" << height;
            }
        }
    }
}

TEST_F(OutputTest, PreviewGoesToTheRegisteredHandler)
{
    // No report has -1 pages, so a handler that is not called fails the last check.
    int shownPages = -1;
    SetQRPreviewHandler([&](TQRPrinter *printer) {
        shownPages = printer->PageCount();
        EXPECT_TRUE(printer->IsPreviewing());
        EXPECT_EQ(printer->Title, QStringLiteral("Liste"));
        // The engine's own window shows the same pages.
        TQRStandardPreview window(printer);
        EXPECT_EQ(window.objectName(), QStringLiteral("QRStandardPreview"));
        EXPECT_EQ(window.PreviewControl()->PageCount(), printer->PageCount());
        // The button is looked up by object name, so that name must stay as it is; findChild
        // returns null for an unknown one.
        window.findChild<QToolButton *>(QStringLiteral("NextPage"))->click();
        EXPECT_EQ(window.PreviewControl()->PageNumber(), 2);
    });
    rep.Preview();
    // The registration outlasts this test while the lambda refers to its local variable, so it has
    // to be removed here.
    SetQRPreviewHandler(nullptr);
    EXPECT_EQ(shownPages, rep.PageCount());
}

// Darkest grey level inside a rectangle of an image.
int darkest(const QImage &img, const QRect &r)
{
    // Starts at white, the result for an empty rectangle. QRect's right and bottom are the last
    // pixels inside it, hence the inclusive loops; the rectangle must lie within the image.
    int d = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            d = std::min(d, qGray(img.pixel(x, y)));
    return d;
}

TEST(QRControls, RichTextImagesShapesAndMasksOnThePage)
{
    TQuickRep rep;
    // Without these margins a control's design position is also its pixel position in the 96 dpi
    // image below.
    rep.Page.LeftMargin = rep.Page.TopMargin = 0;
    TQRMemoryDataSource data(QStringLiteral("q"),
                             {QStringLiteral("datum"), QStringLiteral("wert"), QStringLiteral("bild")});
    QImage blue(40, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        blue.save(&b, "PNG");
    }
    data.AppendRow({QDate(2024, 5, 17), 1234.5, png});
    rep.DataSet = &data;
    auto *d = new TQRBand(&rep, rbDetail);
    d->Height = 400;
    auto *rich = new TQRRichText(d);
    rich->SetBounds(0, 0, 300, 100);
    rich->SetText(QStringLiteral("{\\rtf1 Erste Zeile\\par Zweite}"));
    auto *pic = new TQRDBImage(d);
    pic->DataSet = &data;
    pic->DataField = QStringLiteral("bild");
    pic->SetBounds(400, 0, 80, 80);
    // The 40 x 20 picture in the 80 x 80 box covers x 420 to 459 and y 30 to 49, so (440, 40) is
    // blue and (405, 5) stays paper.
    pic->Center = true;
    auto *stretched = new TQRImage(d);
    stretched->SetBounds(400, 100, 80, 80);
    stretched->Stretch = true;
    stretched->SetPicture(blue);
    auto *circle = new TQRShape(d);
    circle->SetBounds(0, 200, 96, 96);
    circle->Shape = qrsCircle;
    circle->Brush.Color = clRed;
    auto *date = new TQRDBText(d);
    date->DataSet = &data;
    date->DataField = QStringLiteral("datum");
    date->Mask = QStringLiteral("dd.mm.yy");
    auto *value = new TQRDBText(d);
    value->DataSet = &data;
    value->DataField = QStringLiteral("wert");
    // In the mask the comma marks thousands and the point decimals; the printed text has the
    // German separators, 1.234,50.
    value->Mask = QStringLiteral("#,##0.00");
    auto *framed = new TQRLabel(d);
    framed->Caption = QStringLiteral("mitte");
    framed->AlignToBand = true;
    framed->Alignment = taCenter;
    framed->Top = 350;
    rep.Prepare();
    ASSERT_EQ(rep.PageCount(), 1);
    const TQRPage &page = *rep.Pages().first();
    QStringList texts;
    double centre = 0;
    for (const TQRPageItem &item : page.Items()) {
        if (item.kind == TQRPageItem::Text)
            texts << item.text;
        if (item.text == QLatin1String("mitte"))
            centre = item.rect.center().x();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("17.05.24")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1.234,50")));
    // Page units are tenths of a millimetre, so half the content width is mm * 10 / 2.
    EXPECT_NEAR(centre, rep.ContentWidthMM() * 5, 0.5);
    EXPECT_TRUE(page.PlainText().contains(QStringLiteral("Erste Zeile\nZweite")));

    const QImage img = QRPageToImage(page, 96); // one design pixel is one image pixel
    if (qEnvironmentVariableIsSet("QR_TEST_IMAGE2"))
        img.save(qEnvironmentVariable("QR_TEST_IMAGE2"));
    EXPECT_LT(darkest(img, QRect(0, 0, 200, 40)), 100); // the rich text
    EXPECT_EQ(img.pixel(440, 40), qRgb(0, 0, 255));     // picture centred in its box
    EXPECT_EQ(img.pixel(405, 5), qRgb(255, 255, 255));  // ... at its own size
    EXPECT_EQ(img.pixel(405, 105), qRgb(0, 0, 255));    // stretched picture fills its box
    EXPECT_EQ(img.pixel(48, 248), qRgb(255, 0, 0));     // filled circle
    // The circle has its centre at (48, 248) and radius 48; this corner point is about 65 px away
    // from the centre.
    EXPECT_EQ(img.pixel(2, 202), qRgb(255, 255, 255));  // outside the circle
}

TEST(QRControls, MetafileInADataImageFieldIsDrawn)
{
    // A sketch kept as a placeable WMF: a red square in the middle of its page.
    metafile::Wmf w;
    // Objects are numbered in order of creation: the pen is 0, the brush 1. The null pen keeps an
    // outline off the square.
    w.windowOrg(0, 0).windowExt(1000, 1000).nullPen().select(0);
    w.solidBrush(metafile::rgb(255, 0, 0)).select(1).rectangle(250, 250, 750, 750);
    TQuickRep rep;
    rep.Page.LeftMargin = rep.Page.TopMargin = 0;
    TQRMemoryDataSource data(QStringLiteral("q"), {QStringLiteral("skizze")});
    data.AppendRow({w.bytes(QRect(0, 0, 1000, 1000), 1000)}); // one inch square
    rep.DataSet = &data;
    auto *d = new TQRBand(&rep, rbDetail);
    d->Height = 200;
    auto *pic = new TQRDBImage(d);
    pic->DataSet = &data;
    pic->DataField = QStringLiteral("skizze");
    pic->SetBounds(0, 0, 150, 150);
    rep.Prepare();
    ASSERT_EQ(rep.PageCount(), 1);
    const QImage img = QRPageToImage(*rep.Pages().first(), 96);
    // One inch is 96 px here, so the square reaches from 24 to 72 on both axes: (48, 48) is
    // inside, (10, 10) outside.
    EXPECT_EQ(img.pixel(48, 48), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 255, 255));
}

TEST_F(OutputTest, CompositeReportJoinsThePages)
{
    TQuickRep second;
    TQRMemoryDataSource few(QStringLiteral("few"), {QStringLiteral("name")});
    few.AppendRow({QStringLiteral("x")});
    second.DataSet = &few;
    auto *d = new TQRBand(&second, rbDetail);
    (new TQRLabel(d))->Caption = QStringLiteral("second");
    // Declared after the reports it points to, so it is destroyed before second.
    TQRCompositeReport composite;
    composite.ReportTitle = QStringLiteral("beide");
    composite.OnAddReports = [&](TQRCompositeReport *c) { c->Reports << &rep << &second; };
    composite.Prepare();
    // Prepared on its own to get its page count as the yardstick; the single row of second adds
    // one page.
    rep.Prepare();
    EXPECT_EQ(composite.Pages().size(), rep.PageCount() + 1);
    EXPECT_EQ(composite.QRPrinter()->Title, QStringLiteral("beide"));
}

} // namespace
