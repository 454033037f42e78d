#include "common/Tf_com_viewer_frame.h"
#include "common/utlEmlViewHandler.h"
#include "platform/image/ImageWriters.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBrowser>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace
{
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QImage> pages(int count)
{
    QList<QImage> list;
    for (int i = 0; i < count; ++i) {
        QImage image(40 + i, 30, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 60, 200, 200));
        list << image;
    }
    return list;
}

struct EmlFixture : ::testing::Test
{
    TempFolder dir;
    void SetUp() override { utlEmlViewHandler_Initialize(); }
    void TearDown() override { ClearViewHandlerClasses(); }
    QString mail(const QString &name, const QByteArray &text)
    {
        const QString path = dir.file(name);
        QByteArray crlf = text;
        crlf.replace("\n", "\r\n");
        writeFile(path, crlf);
        return path;
    }
};

const QByteArray kQuotedPrintable = "From: Anna <anna@example.org>\n"
                                    "To: Bert <bert@example.org>\n"
                                    "Subject: =?ISO-8859-1?Q?Schwei=DFnaht_Pr=FCfung?=\n"
                                    "MIME-Version: 1.0\n"
                                    "Content-Type: text/plain; charset=\"iso-8859-1\"\n"
                                    "Content-Transfer-Encoding: quoted-printable\n"
                                    "\n"
                                    "a =3D b, long line that is bro=\n"
                                    "ken, Gr=FC=DFe\n";
}

TEST_F(EmlFixture, QuotedPrintableTextBecomesTxtFile)
{
    const QString file = mail("qp.eml", kQuotedPrintable);
    QString newFile, ext = "eml";
    ASSERT_TRUE(ViewHandlerGetKnownTypeFile(file, 2, newFile, ext));
    EXPECT_EQ(ext, "txt");
    EXPECT_TRUE(newFile.endsWith(".txt"));
    const QString text = QString::fromUtf8(readFile(newFile));
    EXPECT_TRUE(text.contains("a = b, long line that is broken, Grüße")) << qPrintable(text);
}

TEST_F(EmlFixture, HeaderValuesAndCaption)
{
    std::unique_ptr<TkvcDocViewHandler> handler;
    ASSERT_TRUE(CreateViewHandler(mail("qp.eml", kQuotedPrintable), handler));
    QString value;
    handler->GetDescription("Subject", "", value);
    EXPECT_EQ(value, QString::fromUtf8("Schweißnaht Prüfung"));
    handler->GetDescription("Content-Type", "charset", value);
    EXPECT_EQ(value, "iso-8859-1");
    handler->GetDescription("X-Missing", "", value);
    EXPECT_TRUE(value.isEmpty());
    QString caption;
    handler->GetCaption(caption);
    EXPECT_EQ(caption, "From: Anna <anna@example.org>\r\nTo: Bert <bert@example.org>\r\nSubject: "
                           + QString::fromUtf8("Schweißnaht Prüfung"));
    // Extensions compare exactly: capitals find no handler.
    EXPECT_FALSE(CreateViewHandler(mail("UPPER.EML", kQuotedPrintable), handler));
}

TEST_F(EmlFixture, NestedMultipartWithBase64AndFoldedHeader)
{
    const QString file = mail("nested.eml",
                              "From: a@example.org\n"
                              "Subject: =?UTF-8?B?TWVpbiBCZXRyZWZm?=\n"
                              "MIME-Version: 1.0\n"
                              "Content-Type: multipart/mixed;\n"
                              "\tboundary=\"outer\"\n"
                              "\n"
                              "--outer\n"
                              "Content-Type: multipart/alternative; boundary=inner\n"
                              "\n"
                              "--inner\n"
                              "Content-Type: text/html; charset=utf-8\n"
                              "Content-Transfer-Encoding: base64\n"
                              "\n"
                              "PGh0bWw+PGJvZHk+PGI+SGFsbG88L2I+PC9ib2R5PjwvaHRtbD4=\n"
                              "--inner\n"
                              "Content-Type: text/plain\n"
                              "\n"
                              "second part\n"
                              "--inner--\n"
                              "--outer\n"
                              "Content-Type: image/png\n"
                              "\n"
                              "xx\n"
                              "--outer--\n");
    std::unique_ptr<TkvcDocViewHandler> handler;
    ASSERT_TRUE(CreateViewHandler(file, handler));
    QString value;
    handler->GetDescription("Subject", "", value);
    EXPECT_EQ(value, "Mein Betreff");
    handler->GetDescription("Content-Type", "boundary", value);
    EXPECT_EQ(value, "outer");
    QString newFile, ext;
    ASSERT_TRUE(handler->GetViewableFile(newFile, ext));
    EXPECT_EQ(ext, "html");
    EXPECT_EQ(readFile(newFile), "<html><body><b>Hallo</b></body></html>");
}

TEST_F(EmlFixture, FirstPartImageOrUnreadableGivesNoFile)
{
    const QString image = mail("image.eml", "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
                                            "Content-Type: image/png\n\nxx\n--b\nContent-Type: text/plain\n\nt\n--b--\n");
    QString newFile, ext = "eml";
    EXPECT_FALSE(ViewHandlerGetKnownTypeFile(image, 2, newFile, ext));
    EXPECT_TRUE(newFile.isEmpty());
    ext = "eml";
    EXPECT_FALSE(ViewHandlerGetKnownTypeFile(dir.file("missing.eml"), 2, newFile, ext));
}

TEST_F(EmlFixture, ModesForRegisteredAndUnknownExtensions)
{
    QString newFile, ext = "eml";
    EXPECT_TRUE(ViewHandlerGetKnownTypeFile("x.eml", 0, newFile, ext));
    ext = "msg";
    EXPECT_FALSE(ViewHandlerGetKnownTypeFile("x.msg", 0, newFile, ext));
    ext = "msg";
    EXPECT_TRUE(ViewHandlerGetKnownTypeFile("/some/folder/x.msg", 1, newFile, ext));
    EXPECT_EQ(ext, "x.msg");
    ext = "msg";
    EXPECT_FALSE(ViewHandlerGetKnownTypeFile("/some/folder/x.msg", 2, newFile, ext));
    EXPECT_EQ(newFile, "/some/folder/x.msg");
}

namespace
{
struct ViewerFixture : ::testing::Test
{
    TempFolder dir;
    Tf_com_viewer_frame frame;
    int loads = 0;
    void SetUp() override
    {
        utlEmlViewHandler_Initialize();
        frame.resize(800, 600);
        frame.show();
        frame.kvcOnFileLoaded = [this](Tf_com_viewer_frame *, const QString &, TkvcViewerDocType, quint16) { ++loads; };
        frame.kvcGetKnownTypeFile = [](QObject *, const QString &file, TkvcGetKnownTypeFileFunContext, QString &nf,
                                       QString &ext) { return ViewHandlerGetKnownTypeFile(file, 2, nf, ext); };
    }
    void TearDown() override { ClearViewHandlerClasses(); }
    template <class W> W *viewer() const { return qobject_cast<W *>(frame.CurrentViewer()); }
};
}

TEST_F(ViewerFixture, TiffPagesDecideSingleOrMulti)
{
    const QString three = dir.file("three.tif");
    const QString one = dir.file("one.tiff");
    WriteMultiPageTiff(pages(3), three);
    WriteMultiPageTiff(pages(1), one);
    frame.LoadFile(three);
    EXPECT_EQ(frame.DocType(), kvdMulti);
    EXPECT_EQ(frame.PageCount(), 3);
    EXPECT_EQ(frame.CurrentPage(), 0);
    EXPECT_EQ(frame.CurrentImage().width(), 40);
    frame.SelectPage(2);
    EXPECT_EQ(frame.CurrentImage().width(), 42);
    frame.LoadFile(one);
    EXPECT_EQ(frame.DocType(), kvdStd);
    EXPECT_EQ(frame.StatusText(), "\"one.tiff\"");
}

TEST_F(ViewerFixture, SameNameIsNotReloadedAndEmptyClears)
{
    const QString png = dir.file("a.png");
    pages(1).first().save(png);
    frame.LoadFile(png);
    EXPECT_EQ(frame.DocType(), kvdStd);
    const int before = loads;
    frame.LoadFile(png);
    EXPECT_EQ(loads, before);
    frame.LoadFile(QString());
    EXPECT_EQ(frame.DocType(), kvdNone);
    EXPECT_EQ(frame.StatusText(), "");
}

TEST_F(ViewerFixture, DocumentsReachTheirViewers)
{
    const QString pdf = dir.file("doc.pdf");
    {
        QPdfWriter writer(pdf);
        QPainter p(&writer);
        p.drawText(100, 100, "PDF page");
    }
    const QString svg = dir.file("pic.svg");
    writeFile(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><rect width='80' height='40'/></svg>");
    const QString dxf = dir.file("sketch.dxf");
    writeFile(dxf, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n100.0\n21\n50.0\n"
                   "0\nCIRCLE\n8\n0\n10\n50.0\n20\n25.0\n40\n10.0\n0\nENDSEC\n0\nEOF\n");
    const QString rtf = dir.file("text.rtf");
    writeFile(rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hallo {\\b fett} Gr\\'fc\\'dfe\\par zweite}");
    const QString html = dir.file("page.html");
    writeFile(html, "<html><body><p>Naht</p><script>document.write('x')</script></body></html>");
    const QString txt = dir.file("notes.txt");
    writeFile(txt, "plain text");

    frame.LoadFile(pdf);
    EXPECT_EQ(frame.DocType(), kvdPDF);
    EXPECT_NE(frame.CurrentViewer(), nullptr);
    frame.LoadFile(svg);
    EXPECT_EQ(frame.DocType(), kvdSVG);
    frame.LoadFile(dxf);
    EXPECT_EQ(frame.DocType(), kvdDXF);
    frame.LoadFile(rtf);
    ASSERT_EQ(frame.DocType(), kvdRTF);
    EXPECT_EQ(viewer<QTextEdit>()->toPlainText(), QString::fromUtf8("Hallo fett Grüße\nzweite"));
    frame.LoadFile(html);
    ASSERT_EQ(frame.DocType(), kvdHTML);
    EXPECT_EQ(viewer<QTextBrowser>()->toPlainText().trimmed(), "Naht");
    frame.LoadFile(txt);
    ASSERT_EQ(frame.DocType(), kvdText);
    EXPECT_EQ(viewer<QPlainTextEdit>()->toPlainText(), "plain text");
}

TEST_F(ViewerFixture, EmailIsShownAsItsBody)
{
    const QString eml = dir.file("mail.eml");
    QByteArray text = kQuotedPrintable;
    writeFile(eml, text.replace("\n", "\r\n"));
    frame.LoadFile(eml);
    ASSERT_EQ(frame.DocType(), kvdText);
    EXPECT_EQ(frame.LoadedFileName(), eml);
    EXPECT_TRUE(viewer<QPlainTextEdit>()->toPlainText().contains(QString::fromUtf8("Grüße")));
}

TEST_F(ViewerFixture, MissingAndUnknownFilesShowStatus)
{
    frame.LoadFile("/no/such/folder/of/documents/file.png");
    EXPECT_EQ(frame.DocType(), kvdNotFound);
    EXPECT_EQ(frame.StatusText(), "\"file.png\" doesn't exist");
    const QString odd = dir.file("x.abc");
    writeFile(odd, "?");
    frame.LoadFile(odd);
    EXPECT_EQ(frame.DocType(), kvdUnknownType);
    EXPECT_EQ(frame.StatusText(), "\"x.abc\" is unknown type");
    EXPECT_TRUE(frame.findChild<QWidget *>("l_notsupported")->isVisible());
}

TEST_F(ViewerFixture, PrintingAPageRangeGivesThosePages)
{
    const QString tif = dir.file("five.tif");
    WriteMultiPageTiff(pages(5), tif);
    frame.LoadFile(tif);
    ASSERT_EQ(frame.PageCount(), 5);
    const QString out = dir.file("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    ASSERT_TRUE(frame.PrintPages(printer, 2, 4));
    QPdfDocument doc;
    ASSERT_EQ(doc.load(out), QPdfDocument::Error::None);
    EXPECT_EQ(doc.pageCount(), 3);
}

TEST_F(ViewerFixture, ImageCommandsAndSaving)
{
    const QString png = dir.file("b.png");
    pages(1).first().save(png);
    frame.LoadFile(png);
    frame.RotateRight();
    EXPECT_EQ(frame.CurrentImage().size(), QSize(30, 40));
    EXPECT_TRUE(frame.ImageModified());
    ASSERT_TRUE(frame.SaveChanges());
    EXPECT_EQ(QImage(png).size(), QSize(30, 40));

    const QString other = dir.file("c.png");
    pages(1).first().save(other);
    {
        ScriptedMessageBoxes boxes({mbNo});
        EXPECT_FALSE(frame.SaveImageAs(other, false));
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(QImage(other).size(), QSize(40, 30));
    }
    {
        ScriptedMessageBoxes boxes({mbOK});
        // A picture that cannot be stored is reported, never shown as saved.
        EXPECT_FALSE(frame.SaveImageAs(dir.file("no/such/folder/d.png"), false));
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().type, mtError);
    }
}

TEST_F(ViewerFixture, ZoomBoxAndScaleKinds)
{
    const QString low = dir.file("low.png");
    const QString high = dir.file("high.png");
    QImage(100, 20, QImage::Format_RGB32).save(low);
    QImage(100, 600, QImage::Format_RGB32).save(high);
    frame.setKvcScaleKind(skVertically);
    frame.LoadFile(low);
    EXPECT_DOUBLE_EQ(frame.ViewZoom(), 100);
    frame.LoadFile(high);
    auto *view = frame.findChild<QScrollArea *>("ImageEnView1");
    EXPECT_NEAR(frame.ViewZoom(), 100.0 * (view->viewport()->height() - 24) / 600, 1e-9);

    auto *box = frame.findChild<QComboBox *>("cob_scale");
    box->setEditText("abc");
    Q_EMIT box->lineEdit()->editingFinished();
    EXPECT_EQ(box->currentText(), "");
    box->setEditText("150");
    Q_EMIT box->lineEdit()->editingFinished();
    EXPECT_EQ(box->currentText(), "150%");
    EXPECT_DOUBLE_EQ(frame.ZoomPercent(), 150);
    EXPECT_EQ(frame.findChild<QSlider *>("RxSlider1")->value(), 62);
}
