/*
 * Exercises the document viewer with real files written to a temporary folder, from the decoding
 * of e-mails up to printing and saving. A loaded file is sorted into a document type, which
 * decides the widget that shows it and the commands on offer. E-mails take a detour: a registered
 * view handler extracts the first readable text part into a file of its own, and the viewer shows
 * that one. Handlers for views, print dialogs and save dialogs are global, so tests install them
 * before use and remove them afterwards. Dialogs are answered by callbacks that must be in place
 * before the blocking call.
 */
#include "common/Tf_com_viewer_frame.h"
#include "common/utlEmlViewHandler.h"
#include "common2/core/utlLocalize.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/ImageWriters.h"
#include "support/MissingModules.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/StoredTiff.h"
#include "support/TempFolder.h"

#include "platform/widgets/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// Returns void because ASSERT_TRUE needs that. The file is flushed and closed when f goes out of
// scope, so a caller can load it straight away.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The painter is declared after the writer and so is destroyed first, which ends the drawing
// before the PDF is closed.
void writeOnePagePdf(const QString &path)
{
    QPdfWriter writer(path);
    QPainter p(&writer);
    p.drawText(100, 100, "PDF page");
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives page i the width 40 + i and its own hue, so a test can tell from the width alone which
// page it got: page 0 is 40 wide, page 2 is 42. The height is 30 throughout.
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

// Registers the e-mail handler before each test and clears the global handler list after it, so no
// registration leaks into other tests.
struct EmlFixture : ::testing::Test
{
    TempFolder dir;
    void SetUp() override { utlEmlViewHandler_Initialize(); }
    void TearDown() override { ClearViewHandlerClasses(); }
    // Mail lines end in CRLF, but the messages here are written with "\n" for legibility and
    // converted. Text that already holds "\r\n" would end up with a doubled "\r".
    QString mail(const QString &name, const QByteArray &text)
    {
        const QString path = dir.file(name);
        QByteArray crlf = text;
        crlf.replace("\n", "\r\n");
        writeFile(path, crlf);
        return path;
    }
};

// Covers several decoding steps at once: an encoded word in the subject, "=3D" for an equals sign,
// a trailing "=" that joins two lines, and bytes above 127 in ISO-8859-1.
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
    // ext is passed in and out: it goes in as the type of the source and comes back as the type of
    // the file made from it.
    QString newFile, ext = "eml";
    ASSERT_TRUE(ViewHandlerGetKnownTypeFile(file, 2, newFile, ext));
    EXPECT_EQ(ext, "txt");
    EXPECT_TRUE(newFile.endsWith(".txt"));
    const QString text = QString::fromUtf8(readFile(newFile));
    // Shows the decoding in order: "=3D" became "=", "bro=" and "ken" were joined, and =FC=DF
    // became "üß" by way of the declared charset.
    EXPECT_TRUE(text.contains("a = b, long line that is broken, Grüße")) << qPrintable(text);
}

TEST_F(EmlFixture, HeaderValuesAndCaption)
{
    std::unique_ptr<TkvcDocViewHandler> handler;
    ASSERT_TRUE(CreateViewHandler(mail("qp.eml", kQuotedPrintable), handler));
    QString value;
    // With an empty second argument the whole header value is returned, decoded. With a name, as
    // in the next call, it is that parameter's value without its quotes.
    handler->GetDescription("Subject", "", value);
    EXPECT_EQ(value, QString::fromUtf8("Schweißnaht Prüfung"));
    handler->GetDescription("Content-Type", "charset", value);
    EXPECT_EQ(value, "iso-8859-1");
    // value still holds "iso-8859-1" from the call before, so this also proves that an absent
    // header clears it.
    handler->GetDescription("X-Missing", "", value);
    EXPECT_TRUE(value.isEmpty());
    QString caption;
    handler->GetCaption(caption);
    EXPECT_EQ(caption, "From: Anna <anna@example.org>\r\nTo: Bert <bert@example.org>\r\nSubject: "
                           + QString::fromUtf8("Schweißnaht Prüfung"));
    // Extensions compare exactly: capitals find no handler.
    EXPECT_FALSE(CreateViewHandler(mail("UPPER.EML", kQuotedPrintable), handler));
}

// The first text part lies two levels deep, inside the alternative part of the mixed one, and is
// base64. The outer boundary stands on a continuation line that starts with a tab, so headers must
// be unfolded before their parameters are read.
TEST_F(EmlFixture, NestedMultipartWithBase64AndFoldedHeader)
{
    const QString file = mail("nested.eml", "From: a@example.org\n"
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
    // Compares the end of the file, which leaves room for something written ahead of the body.
    EXPECT_TRUE(readFile(newFile).endsWith("<html><body><b>Hallo</b></body></html>"));
}

TEST_F(EmlFixture, TheFirstTextPartIsShownInItsCharset)
{
    // What a standard mail parser gives as the body of each message, as the
    // viewer reads the file made of it.
    const struct
    {
        const char *name;
        // The messages vary in what stands in front of the text and how it is encoded. A leading
        // image and an attachment are passed over, even an attachment of type text/plain; a bare
        // "text" type and text/enriched count as plain text.
        QByteArray message;
        const char *ext;
        // A fragment that must occur in the shown text. It depends on the right charset: \x80 is
        // "€" in windows-1252, while in ISO-8859-15 that sign is \xA4.
        const char16_t *text;
    } cases[] = {
        {"html-latin1.eml",
         "From: a@example.org\nSubject: x\nMIME-Version: 1.0\n"
         "Content-Type: text/html; charset=ISO-8859-1\nContent-Transfer-Encoding: 8bit\n\n"
         "<html><body><p>Gr\xFC\xDF"
         "e aus K\xF6ln</p></body></html>\n",
         "html", u"Grüße aus Köln"},
        {"html-qp.eml",
         "Content-Type: multipart/alternative; boundary=\"a\"\n\n--a\n"
         "Content-Type: text/html; charset=\"windows-1252\"\nContent-Transfer-Encoding: quoted-printable\n\n"
         "<p>Preis 5 =80 =96 Nahtl=E4nge</p>\n--a--\n",
         "html", u"Preis 5 € – Nahtlänge"},
        {"image-first.eml",
         "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: image/png\n\nxx\n"
         "--b\nContent-Type: text/plain; charset=utf-8\n\nDer Text\n--b--\n",
         "txt", u"Der Text"},
        {"attachment-first.eml",
         "Content-Type: multipart/mixed; boundary=\"c\"\n\n--c\n"
         "Content-Type: text/plain; charset=us-ascii\nContent-Disposition: attachment; filename=\"log.txt\"\n\nAnhang\n"
         "--c\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\n\nJVBERg==\n"
         "--c\nContent-Type: text/plain; charset=iso-8859-15\nContent-Transfer-Encoding: 8bit\n\nNachricht "
         "\xA4\n--c--\n",
         "txt", u"Nachricht €"},
        {"no-subtype.eml", "Content-Type: text; charset=us-ascii\n\nNur Text\n", "txt", u"Nur Text"},
        {"enriched.eml", "Content-Type: text/enriched; charset=us-ascii\n\n<bold>Wichtig</bold>\n", "txt",
         u"<bold>Wichtig</bold>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString newFile, ext = "eml";
        ASSERT_TRUE(ViewHandlerGetKnownTypeFile(mail(QString::fromLatin1(c.name), c.message), 2, newFile, ext));
        EXPECT_EQ(ext, QLatin1String(c.ext));
        const QByteArray bytes = readFile(newFile);
        QString shown;
        // HTML is decoded by the encoding the file itself states, so the file made from the mail
        // has to be consistent with its own markup. Comparing the plain text then leaves the tags
        // out of it.
        if (ext == QLatin1String("html")) {
            QTextDocument doc;
            doc.setHtml(QStringDecoder::decoderForHtml(bytes).decode(bytes));
            shown = doc.toPlainText();
        } else {
            shown = DecodeTextFile(bytes);
        }
        EXPECT_TRUE(shown.contains(QString::fromUtf16(c.text))) << qPrintable(shown);
    }
}

// Covers two ways to fail: a mail that has no text part, and a path without a file. For the first,
// the output name must also stay empty.
TEST_F(EmlFixture, NoTextPartOrUnreadableGivesNoFile)
{
    const QString image = mail("image.eml", "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
                                            "Content-Type: image/png\n\nxx\n--b--\n");
    QString newFile, ext = "eml";
    EXPECT_FALSE(ViewHandlerGetKnownTypeFile(image, 2, newFile, ext));
    EXPECT_TRUE(newFile.isEmpty());
    // ext is an in/out argument, so it is set again before the next call.
    ext = "eml";
    EXPECT_FALSE(ViewHandlerGetKnownTypeFile(dir.file("missing.eml"), 2, newFile, ext));
}

// A byte order mark decides first. Without one, bytes that form valid UTF-8 are read as such, and
// the rest as cp1252. "Gr\xFC\xDF" is not valid UTF-8 and therefore falls through to the last
// step.
TEST(TextFiles, ByteOrderMarkThenUtf8ElseTheWindowsCodePage)
{
    const struct
    {
        // The UTF-16 sample passes its length, 8, explicitly; taken as a C string it would end at
        // its first zero byte.
        QByteArray bytes;
        const char16_t *text;
    } cases[] = {
        {"\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
         "e",
         u"Grüße"},                                      // UTF-8 with its mark
        {QByteArray("\xFF\xFEG\0r\0\xFC\0", 8), u"Grü"}, // UTF-16 little-endian
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         u"Grüße €"}, // UTF-8 without a mark
        {"Gr\xFC\xDF"
         "e \x80 \x84"
         "Zitat\x93 \x96",
         u"Grüße € „Zitat“ –"}, // cp1252
        {"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeTextFile(c.bytes), QString::fromUtf16(c.text));
}

// The third argument sets how an extension is treated. With 0 the answer is whether it is
// registered, and "x.eml" need not exist. For an unregistered one, 1 succeeds and puts the file
// name into ext, while 2 fails but still hands back the original path.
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

namespace {
// Holds a shown viewer wired to the view handlers. The folder is declared before the frame, so it
// is destroyed after it and the loaded files outlast the viewer.
struct ViewerFixture : ::testing::Test
{
    TempFolder dir;
    Tf_com_viewer_frame frame;
    // Counts the load notifications, by which a test can tell a real load from a skipped one.
    int loads = 0;
    void SetUp() override
    {
        utlEmlViewHandler_Initialize();
        frame.resize(800, 600);
        // The window has to be visible: some tests check isVisible() on its children or measure
        // the viewport.
        frame.show();
        frame.kvcOnFileLoaded = [this](Tf_com_viewer_frame *, const QString &, TkvcViewerDocType, quint16) { ++loads; };
        // Lets the frame ask the registered handlers for a file it can show. This is how an .eml
        // turns into text or HTML.
        frame.kvcGetKnownTypeFile = [](QObject *, const QString &file, TkvcGetKnownTypeFileFunContext, QString &nf,
                                       QString &ext) { return ViewHandlerGetKnownTypeFile(file, 2, nf, ext); };
    }
    void TearDown() override { ClearViewHandlerClasses(); }
    // Gives null when the current viewer is of another class. The tests therefore assert the
    // document type before they use the result.
    template <class W> W *viewer() const { return qobject_cast<W *>(frame.CurrentViewer()); }
};
}

// The number of pages and not the extension decides the type: three pages give kvdMulti, a single
// one gives kvdStd. Pages count from 0, and the widths 40 and 42 identify the first and the third.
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
    // The second load with the same name must be skipped, so the counter stays where it was.
    EXPECT_EQ(loads, before);
    // An empty name unloads the document and clears the status text.
    frame.LoadFile(QString());
    EXPECT_EQ(frame.DocType(), kvdNone);
    EXPECT_EQ(frame.StatusText(), "");
}

// Loads one document of each kind into the same frame, so each load also has to replace the viewer
// of the one before.
TEST_F(ViewerFixture, DocumentsReachTheirViewers)
{
    const QString pdf = dir.file("doc.pdf");
    writeOnePagePdf(pdf);
    const QString svg = dir.file("pic.svg");
    writeFile(svg,
              "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><rect width='80' height='40'/></svg>");
    const QString dxf = dir.file("sketch.dxf");
    writeFile(dxf, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n100.0\n21\n50.0\n"
                   "0\nCIRCLE\n8\n0\n10\n50.0\n20\n25.0\n40\n10.0\n0\nENDSEC\n0\nEOF\n");
    const QString rtf = dir.file("text.rtf");
    // \'fc and \'df are byte escapes for "ü" and "ß" in the ANSI code page, and \par starts the
    // second line expected below.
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
    // The text is just "Naht": the script's output does not appear, and neither does its source.
    EXPECT_EQ(viewer<QTextBrowser>()->toPlainText().trimmed(), "Naht");
    frame.LoadFile(txt);
    ASSERT_EQ(frame.DocType(), kvdText);
    EXPECT_EQ(viewer<QPlainTextEdit>()->toPlainText(), "plain text");
}

TEST_F(ViewerFixture, EmailIsShownAsItsBody)
{
    const QString eml = dir.file("mail.eml");
    QByteArray text = kQuotedPrintable;
    // replace() changes the array in place, so it works on a copy; the shared constant stays as it
    // is.
    writeFile(eml, text.replace("\n", "\r\n"));
    frame.LoadFile(eml);
    ASSERT_EQ(frame.DocType(), kvdText);
    // The viewer reports the mail's own path and not that of the text file extracted from it.
    EXPECT_EQ(frame.LoadedFileName(), eml);
    EXPECT_TRUE(viewer<QPlainTextEdit>()->toPlainText().contains(QString::fromUtf8("Grüße")));
}

// A PDF or an e-mail whose module is not beside the program: the user is
// told which module is missing, and the viewer shows nothing.
TEST_F(ViewerFixture, ADocumentWhoseModuleIsMissingIsToldAndNothingIsShown)
{
    const QString pdf = dir.file("doc.pdf");
    writeOnePagePdf(pdf);
    const QString eml = dir.file("mail.eml");
    QByteArray text = kQuotedPrintable;
    writeFile(eml, text.replace("\n", "\r\n"));
    const QString dxf = dir.file("sketch.dxf");
    writeFile(dxf,
              "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n100.0\n21\n50.0\n0\nENDSEC\n0\nEOF\n");
    const QString tif = dir.file("pages.tif");
    WriteMultiPageTiff(pages(2), tif);
    const struct
    {
        QString file;
        QString module;
    } cases[] = {{pdf, "libtessaro_pdfview.so"},
                 {eml, "libtessaro_mail.so"},
                 {dxf, "libtessaro_dxf.so"},
                 {tif, "libtessaro_tiff.so"}};
    // Makes the modules unavailable from here to the end of the test, so the pictures further down
    // are loaded under the same condition.
    MissingModules missing;
    for (const auto &c : cases) {
        // A fresh set for each file, so the count of 1 refers to that load alone.
        ScriptedMessageBoxes boxes{mbOK};
        frame.LoadFile(c.file);
        EXPECT_EQ(frame.DocType(), kvdNone) << c.module.toStdString();
        EXPECT_TRUE(frame.LoadedFileName().isEmpty());
        ASSERT_EQ(boxes.count(), 1) << c.module.toStdString();
        EXPECT_EQ(boxes.last().type, mtError);
        EXPECT_TRUE(boxes.last().text.contains("\"" + c.module + "\" is missing or cannot be loaded"))
            << boxes.last().text.toStdString();
    }
    // A picture of another kind needs none of them.
    for (const char *format : {"png", "jpg", "gif"}) {
        const QString picture = dir.file(QStringLiteral("picture.") + QLatin1String(format));
        // Qt can read GIF but has no writer for it, so this format goes through the project's own
        // function.
        if (QLatin1String(format) == QLatin1String("gif"))
            WriteGif(pages(1).first(), picture);
        else
            ASSERT_TRUE(pages(1).first().save(picture, format)) << format;
        // No answers are scripted because no message is expected; the count of 0 confirms it.
        ScriptedMessageBoxes boxes;
        frame.LoadFile(picture);
        EXPECT_EQ(frame.DocType(), kvdStd) << format;
        EXPECT_EQ(boxes.count(), 0) << format;
        EXPECT_EQ(frame.CurrentImage().width(), pages(1).first().width()) << format;
    }
}

// Tells two failures apart: a path that does not exist gives kvdNotFound, and an existing file of
// unknown type gives kvdUnknownType and shows a notice. The status text names the file without its
// folder.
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
    // The range counts from 1 and includes both ends, so 2 to 4 yields three pages.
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
    // A quarter turn swaps the sides: 40 x 30 becomes 30 x 40. The same size is then read back
    // from the file to prove that SaveChanges wrote it.
    EXPECT_EQ(frame.CurrentImage().size(), QSize(30, 40));
    EXPECT_TRUE(frame.ImageModified());
    ASSERT_TRUE(frame.SaveChanges());
    EXPECT_EQ(QImage(png).size(), QSize(30, 40));

    const QString other = dir.file("c.png");
    pages(1).first().save(other);
    {
        // Answers No to the question about the existing file. The save must then report false, and
        // the file keeps its 40 x 30 picture.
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

// Saving one turned page must not re-encode its neighbours. The raw stored bytes of pages 0 and 2
// are taken before the edit and must be identical afterwards, while page 1 keeps its 16 bits per
// sample.
TEST_F(ViewerFixture, ATurnedPageIsSavedInItsOwnKindAndTheOthersAsTheyWere)
{
    // A document as a scanner program leaves it: a fax page, a 16-bit grey
    // page and a palette page.
    const QString name = dir.file("mixed.tif");
    writeStoredFile(name, {{1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3, 200, 200, RESUNIT_INCH, 1728, 40},
                           {16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW},
                           {8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS}});
    // Must be read before SaveChanges, because the file is rewritten under the same name.
    const QByteArray fax = storedBytes(name, 0), palette = storedBytes(name, 2);
    frame.LoadFile(name);
    ASSERT_EQ(frame.DocType(), kvdMulti);
    frame.SelectPage(1);
    frame.RotateRight();
    ASSERT_TRUE(frame.SaveChanges());
    const QStringList info = tiffInfo(name);
    ASSERT_EQ(info.size(), 3);
    EXPECT_EQ(storedBytes(name, 0), fax);
    EXPECT_EQ(storedBytes(name, 2), palette);
    EXPECT_TRUE(info.at(0).contains(QStringLiteral("Resolution: 200, 200 pixels/inch"))) << info.at(0).toStdString();
    EXPECT_TRUE(info.at(1).contains(QStringLiteral("Bits/Sample: 16"))) << info.at(1).toStdString();
    // The page had 40 x 24 pixels, and the turn has swapped its sides.
    EXPECT_TRUE(info.at(1).contains(QStringLiteral("Image Width: 24 Image Length: 40")));
    EXPECT_TRUE(info.at(2).contains(QStringLiteral("palette color")));
}

// Fitting to the height only shrinks here: the 20 pixel picture stays at 100, while the 600 pixel
// one is reduced to the viewport height less a margin of 24.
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
    // Setting the text in code doesn't make the line edit emit this signal, so the test emits it
    // to play the user's Enter.
    Q_EMIT box->lineEdit()->editingFinished();
    // Text that is not a number is cleared, whereas "150" is taken as the zoom and shown as
    // "150%".
    EXPECT_EQ(box->currentText(), "");
    box->setEditText("150");
    Q_EMIT box->lineEdit()->editingFinished();
    EXPECT_EQ(box->currentText(), "150%");
    EXPECT_DOUBLE_EQ(frame.ZoomPercent(), 150);
    EXPECT_EQ(frame.findChild<QSlider *>("RxSlider1")->value(), 62);
}

namespace {
// A PDF of the given number of pages, each naming its number.
void writePdf(const QString &file, int count)
{
    QPdfWriter writer(file);
    QPainter p(&writer);
    for (int i = 1; i <= count; ++i) {
        // The writer starts out with its first page, so a new one is begun only from the second
        // on; otherwise the file would have a blank page.
        if (i > 1)
            writer.newPage();
        p.drawText(200, 200, QStringLiteral("page %1").arg(i));
    }
}

// Returns -1 for a file that cannot be loaded, which can't be mistaken for a page count.
int pdfPages(const QString &file)
{
    QPdfDocument doc;
    return doc.load(file) == QPdfDocument::Error::None ? doc.pageCount() : -1;
}

// Answers the print dialog: the printer writes a PDF file, the range as given.
struct PrintAnswer
{
    // Left empty, the printer is not touched, and whatever was set up earlier stays in force.
    QString output;
    TPrintRangeKind range = prkAll;
    int from = 1, to = 1;
    bool confirm = true;
    // The print range as the viewer proposed it, for checking the page limit and the options
    // offered.
    TPrintRange asked;
    int calls = 0;
    PrintAnswer()
    {
        // The handler is global and keeps a pointer to this object, so the object must stay in
        // place until its destructor removes the handler. Members are read at the time of the
        // call, which lets a test change the answer between prints.
        SetAskPrintRangeHandler([this](QPrinter &printer, TPrintRange &r, QWidget *) {
            ++calls;
            // Has to be copied before the lines below overwrite the range with the answer.
            asked = r;
            if (!output.isEmpty()) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(output);
            }
            r.Range = range;
            r.FromPage = from;
            r.ToPage = to;
            return confirm;
        });
    }
    ~PrintAnswer() { SetAskPrintRangeHandler(nullptr); }
};

// Runs once the next modal dialog is up.
template <class F> void whenModal(F f)
{
    // The timer fires once an event loop runs, which is the loop of the dialog opened next. So
    // this has to be called right before the blocking call.
    QTimer::singleShot(0, [f] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        f(w);
    });
}
}

TEST_F(ViewerFixture, PdfPrintsTheChosenPagesAndOnlyWhenConfirmed)
{
    const QString pdf = dir.file("five.pdf");
    writePdf(pdf, 5);
    frame.LoadFile(pdf);
    ASSERT_EQ(frame.DocType(), kvdPDF);
    EXPECT_TRUE(frame.CanPrint());
    EXPECT_FALSE(frame.IsImageDocument());
    PrintAnswer answer;
    answer.output = dir.file("out.pdf");
    answer.range = prkPageNums;
    answer.from = 2;
    answer.to = 4;
    ASSERT_TRUE(frame.PrintDocument());
    // The dialog is told the page count as its upper limit and offers page numbers and selection;
    // pages 2 to 4 then give three sheets.
    EXPECT_EQ(answer.asked.MaxPage, 5);
    EXPECT_EQ(answer.asked.Options, proPageNums | proSelection | proWarning);
    EXPECT_EQ(pdfPages(answer.output), 3);

    answer.output = dir.file("cancelled.pdf");
    answer.confirm = false;
    // The output name is new, so the check that follows proves that cancelling writes no file at
    // all.
    EXPECT_FALSE(frame.PrintDocument());
    EXPECT_FALSE(QFileInfo::exists(answer.output));
}

// Selection prints the current page, one sheet. A range running past the end is cut at the last
// page: 4 to 9 of five pages gives two sheets.
TEST_F(ViewerFixture, PrintDocumentTakesSelectionRangeOrAllOfAnImageDocument)
{
    const QString tif = dir.file("five.tif");
    WriteMultiPageTiff(pages(5), tif);
    frame.LoadFile(tif);
    frame.SelectPage(2);
    PrintAnswer answer;
    const struct
    {
        TPrintRangeKind range;
        int from, to, sheets;
    } cases[] = {{prkSelection, 1, 1, 1}, {prkPageNums, 2, 4, 3}, {prkAll, 1, 1, 5}, {prkPageNums, 4, 9, 2}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        answer.output = dir.file(QStringLiteral("multi%1.pdf").arg(n++));
        answer.range = c.range;
        answer.from = c.from;
        answer.to = c.to;
        ASSERT_TRUE(frame.PrintDocument());
        EXPECT_EQ(pdfPages(answer.output), c.sheets);
    }
    EXPECT_EQ(answer.asked.MaxPage, 5);

    // One picture: a single sheet, the dialog offers no pages to choose.
    const QString png = dir.file("one.png");
    pages(1).first().save(png);
    frame.LoadFile(png);
    answer.output = dir.file("single.pdf");
    answer.range = prkAll;
    ASSERT_TRUE(frame.PrintDocument());
    EXPECT_EQ(answer.asked.MaxPage, 1);
    EXPECT_EQ(answer.asked.Options, proWarning);
    EXPECT_EQ(pdfPages(answer.output), 1);

    // Text cannot be printed from the viewer.
    const QString txt = dir.file("t.txt");
    writeFile(txt, "x");
    frame.LoadFile(txt);
    EXPECT_FALSE(frame.CanPrint());
    // Printing must be refused before the dialog comes up, so the number of handler calls must not
    // change.
    const int calls = answer.calls;
    EXPECT_FALSE(frame.PrintDocument());
    EXPECT_EQ(answer.calls, calls);
}

TEST_F(ViewerFixture, PrinterSetupChoosesThePrinterThatPrints)
{
    const QString png = dir.file("one.png");
    pages(1).first().save(png);
    frame.LoadFile(png);
    const QString target = dir.file("setup.pdf");
    // Stands for the user picking a printer in the setup dialog. The file name set here must
    // survive until PrintDocument, although no output is given then.
    SetPrinterSetupHandler([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return true;
    });
    EXPECT_TRUE(frame.PrinterSetup());
    // Removed at once, since it refers to a local string by reference.
    SetPrinterSetupHandler(nullptr);
    PrintAnswer answer; // confirms without choosing another printer
    ASSERT_TRUE(frame.PrintDocument());
    EXPECT_EQ(pdfPages(target), 1);
}

// The settings run from -100 to 100 here, with 0 changing nothing. Full brightness gives white and
// none gives black, contrast at -100 leaves the middle grey 128, and saturation at -100 leaves the
// luminance: 0.299 * 200 + 0.587 * 50 + 0.114 * 50 = 94.85, so 95.
TEST(ViewerColors, AdjustImageColors)
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(200, 50, 50));
    image.setPixel(1, 0, qRgb(100, 100, 100));
    const struct
    {
        int brightness, contrast, saturation;
        QRgb first, second;
    } cases[] = {
        {0, 0, 0, qRgb(200, 50, 50), qRgb(100, 100, 100)},   {100, 0, 0, qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {-100, 0, 0, qRgb(0, 0, 0), qRgb(0, 0, 0)},          {0, -100, 0, qRgb(128, 128, 128), qRgb(128, 128, 128)},
        {0, 0, -100, qRgb(95, 95, 95), qRgb(100, 100, 100)},
    };
    for (const auto &c : cases) {
        const QImage out = AdjustImageColors(image, c.brightness, c.contrast, c.saturation);
        EXPECT_EQ(out.pixel(0, 0), c.first) << c.brightness << " " << c.contrast << " " << c.saturation;
        EXPECT_EQ(out.pixel(1, 0), c.second);
    }
}

TEST_F(ViewerFixture, ColorSettingsDialogChangesThePictureOnlyOnOk)
{
    const QString png = dir.file("c.png");
    pages(1).first().save(png);
    frame.LoadFile(png);
    const QImage before = frame.CurrentImage();
    // Queued before ColorAdjust, which blocks until the dialog is closed.
    whenModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    frame.ColorAdjust();
    EXPECT_FALSE(frame.ImageModified());
    EXPECT_EQ(frame.CurrentImage(), before);

    whenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TColorAdjustDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->Brightness()->setValue(100);
        dialog->accept();
    });
    frame.ColorAdjust();
    EXPECT_TRUE(frame.ImageModified());
    // Brightness 100 turns the picture white, so a single pixel is enough to show that it was
    // applied.
    EXPECT_EQ(frame.CurrentImage().pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(ViewerFixture, EditMenuFollowsThePictureAndTwoColourStaysUntouched)
{
    const QString tif = dir.file("three.tif");
    WriteMultiPageTiff(pages(3), tif);
    frame.LoadFile(tif);
    QMenu *menu = frame.EditMenu();
    // Finds the menu entries by object name, not by caption, so the test doesn't depend on the
    // language.
    auto action = [menu](const char *name) { return menu->findChild<QAction *>(QLatin1String(name)); };
    // The entries get their state from this call and don't follow the picture by themselves in
    // this test, so it is repeated after each change.
    frame.UpdateEditMenu();
    EXPECT_FALSE(action("mnu_vw_Reload")->isEnabled());
    EXPECT_FALSE(action("mnu_SaveChanges")->isEnabled());
    EXPECT_TRUE(action("mnu_vw_SaveAs")->isEnabled());
    EXPECT_TRUE(action("mnu_vw_SaveMultiAs")->isVisible());
    EXPECT_FALSE(action("Effects1")->isVisible());
    // An edit makes reloading and saving available. As the picture is now two-colour, a further
    // conversion to black and white is disabled.
    frame.ConvertToBW(false);
    ASSERT_EQ(frame.CurrentImage().depth(), 1);
    frame.UpdateEditMenu();
    EXPECT_TRUE(action("mnu_vw_Reload")->isEnabled());
    EXPECT_TRUE(action("mnu_SaveChanges")->isEnabled());
    EXPECT_FALSE(action("mnu_vw_ConvertToBW")->isEnabled());
    EXPECT_TRUE(action("mnu_vw_ConvertToTrueColor")->isEnabled());
    // Forbidding changes has to block the command itself as well as disable its menu entry.
    frame.SetSavingAllowed(false);
    frame.UpdateEditMenu();
    EXPECT_FALSE(action("mnu_SaveChanges")->isEnabled());
    EXPECT_FALSE(frame.SaveChanges());
    frame.SetSavingAllowed(true);
    // "Load original" takes the page from the strip again.
    frame.Reload();
    EXPECT_FALSE(frame.ImageModified());
    EXPECT_NE(frame.CurrentImage().depth(), 1);

    const QString mono = dir.file("mono.png");
    QImage bw(20, 10, QImage::Format_Mono);
    bw.fill(1);
    bw.save(mono);
    frame.LoadFile(mono);
    ASSERT_EQ(frame.CurrentImage().depth(), 1);
    const QImage before = frame.CurrentImage();
    // The picture already has a depth of 1, so the command must do nothing and must not mark it as
    // modified.
    frame.ConvertToBW(false);
    EXPECT_FALSE(frame.ImageModified());
    EXPECT_EQ(frame.CurrentImage(), before);
    frame.UpdateEditMenu();
    EXPECT_FALSE(action("mnu_vw_SaveMultiAs")->isVisible());
}

// Saving under another name writes the turned page into the copy and leaves both the source file
// and the loaded pages alone. Page 1 is 41 x 30 originally and 30 x 41 after the turn, so its size
// tells which state was written.
TEST_F(ViewerFixture, SavingAsAfterEditingAPageKeepsTheStripAndRemembersTheFolder)
{
    const QString tif = dir.file("three.tif");
    WriteMultiPageTiff(pages(3), tif);
    frame.LoadFile(tif);
    frame.SelectPage(1);
    frame.RotateRight();
    ASSERT_EQ(frame.CurrentImage().size(), QSize(30, 41));
    // Created beforehand, because the copy is written into this folder.
    ASSERT_TRUE(QDir().mkpath(dir.file("out")));
    const QString copy = dir.file("out/copy.tif");
    QStringList offered;
    TSaveDialog::setHandler([&](const TSaveDialog &d, QString &name) {
        offered << d.FileName;
        name = copy;
        return true;
    });
    // The single No is meant for the second save, when the copy already exists.
    ScriptedMessageBoxes boxes({mbNo});
    ASSERT_TRUE(frame.SaveDocumentAs(true));
    EXPECT_EQ(offered.value(0), "three.tif");
    EXPECT_EQ(TiffPageCount(copy), 3);
    EXPECT_EQ(ReadTiffPage(copy, 1).size(), QSize(30, 41));
    EXPECT_EQ(ReadTiffPage(tif, 1).size(), QSize(41, 30)); // the original stays
    // Leaving the page and coming back loads it from the strip again, without the turn.
    frame.SelectPage(0);
    frame.SelectPage(1);
    EXPECT_EQ(frame.CurrentImage().size(), QSize(41, 30)); // and so does the strip

    // The next dialog starts in the folder chosen last; an existing file is
    // replaced only when the user says so.
    EXPECT_FALSE(frame.SaveDocumentAs(true));
    EXPECT_EQ(offered.value(1), QDir(dir.file("out")).filePath("three.tif"));
    // One question over both saves: the first, to a new file, did not ask.
    EXPECT_EQ(boxes.count(), 1);
    TSaveDialog::setHandler(nullptr);
}

TEST_F(ViewerFixture, SaveChangesWritesTheEditedPageIntoTheDocument)
{
    const QString tif = dir.file("three.tif");
    WriteMultiPageTiff(pages(3), tif);
    frame.LoadFile(tif);
    frame.SelectPage(2);
    frame.RotateLeft();
    ASSERT_TRUE(frame.SaveChanges());
    EXPECT_EQ(TiffPageCount(tif), 3);
    // Page 2 was 42 x 30, so the turned version is in the file; page 0 below still has its own
    // size.
    EXPECT_EQ(ReadTiffPage(tif, 2).size(), QSize(30, 42));
    EXPECT_EQ(ReadTiffPage(tif, 0).size(), QSize(40, 30));
}

namespace {
// Sends the event straight to the widget, with p in its own coordinates. buttons is what is held
// down during the event, so a release passes NoButton.
void mouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
}

TEST_F(ViewerFixture, DraggingZoomsIntoTheRectangleOrScrolls)
{
    const QString png = dir.file("big.png");
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(Qt::gray);
    big.save(png);
    frame.LoadFile(png);
    auto *view = frame.findChild<QScrollArea *>("ImageEnView1");
    QWidget *label = view->widget();
    const double start = frame.ViewZoom();

    // Unchecked, the picture follows the mouse.
    EXPECT_FALSE(frame.ZoomByRectangle());
    view->horizontalScrollBar()->setValue(300);
    view->verticalScrollBar()->setValue(300);
    mouse(label, QEvent::MouseButtonPress, {500, 500}, Qt::LeftButton);
    mouse(label, QEvent::MouseMove, {400, 450}, Qt::LeftButton);
    mouse(label, QEvent::MouseButtonRelease, {400, 450}, Qt::NoButton);
    // The picture is dragged 100 to the left and 50 up, so the scroll bars move the other way,
    // from 300 to 400 and from 300 to 350.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 400);
    EXPECT_EQ(view->verticalScrollBar()->value(), 350);
    EXPECT_DOUBLE_EQ(frame.ViewZoom(), start);

    // Checked ("Zoom Eigenschaften.."), the dragged rectangle fills the view.
    frame.EditMenu()->findChild<QAction *>("mnu_ZoomKind")->trigger();
    ASSERT_TRUE(frame.ZoomByRectangle());
    const QSize viewport = view->viewport()->size();
    mouse(label, QEvent::MouseButtonPress, {800, 600}, Qt::LeftButton);
    mouse(label, QEvent::MouseMove, {1000, 700}, Qt::LeftButton);
    mouse(label, QEvent::MouseButtonRelease, {1000, 700}, Qt::NoButton);
    // The rectangle is 200 x 100. The smaller of the two ratios is used, so that the whole of it
    // fits into the view.
    const double factor = std::min(viewport.width() / 200.0, viewport.height() / 100.0);
    EXPECT_NEAR(frame.ViewZoom(), start * factor, 1e-6);
    // The zoom box shows the new zoom.
    EXPECT_EQ(frame.findChild<QComboBox *>("cob_scale")->currentText(),
              QString::number(std::lround(start * factor / frame.ScaleFactor(sk100))) + "%");
    // A mere click changes nothing.
    mouse(label, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    mouse(label, QEvent::MouseButtonRelease, {11, 11}, Qt::NoButton);
    EXPECT_NEAR(frame.ViewZoom(), start * factor, 1e-6);
}

namespace {
// Plays a drag onto the widget and tells how far it got: 0 when the drag was refused on entering,
// 1 when it was let in, 2 when the drop was taken as well. With drop false it stops after
// entering.
int sendDrag(QWidget *target, QMimeData *mime, bool drop)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return 0;
    if (!drop)
        return 1;
    QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
    return dropEvent.isAccepted() ? 2 : 1;
}
}

TEST_F(ViewerFixture, DropsAreTakenOnlyWhileAcceptedAndReachTheirEvents)
{
    const QString a = dir.file("a.txt");
    const QString b = dir.file("b.pdf");
    writeFile(a, "a");
    writeFile(b, "b");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QStringList dropped;
    frame.SetkvcOnDropFiles([&](QObject *control, QStringList &names) {
        EXPECT_EQ(control, &frame);
        dropped = names;
    });
    EXPECT_FALSE(frame.AcceptFiles());
    // The handler is already set, so the refusal comes from the switch alone.
    EXPECT_EQ(sendDrag(&frame, &files, true), 0);
    frame.SetAcceptFiles(true);
    EXPECT_EQ(sendDrag(&frame, &files, true), 2);
    EXPECT_EQ(dropped, QStringList({a, b}));

    // Data of a declared format arrives as one block.
    int format = 0;
    QByteArray got;
    // The viewer asks here which formats to take, and the number that add() returns comes back
    // with the drop. The name declared matches data of type message/rfc822.
    frame.SetkvcGetClipboardFormatProc([&](QObject *, const TkvcGetClipboardFormatEnumProc &add, void *data) {
        format = add(data, 0, QStringLiteral("Internet Message (rfc822/rfc1522)"), TYMED_HGLOBAL);
    });
    frame.SetkvcOnDropTargetHGlobalProc([&](QObject *, int f, const char *p, int n) {
        EXPECT_EQ(f, format);
        got = QByteArray(p, n);
    });
    QMimeData mail;
    mail.setData(QStringLiteral("message/rfc822"), "Subject: Naht\r\n\r\n");
    EXPECT_EQ(sendDrag(&frame, &mail, true), 2);
    EXPECT_EQ(got, QByteArray("Subject: Naht\r\n\r\n"));
    QMimeData other;
    other.setText(QStringLiteral("plain"));
    // Plain text was not declared and carries no files, so it is refused already on entering.
    EXPECT_EQ(sendDrag(&frame, &other, false), 0);
    frame.SetAcceptFiles(false);
    // The same mail was taken a moment ago; switching off must stop declared formats too.
    EXPECT_EQ(sendDrag(&frame, &mail, false), 0);
}

TEST_F(ViewerFixture, SavingAsOffersTheOwnKindAndAddsTheChosenFiltersExtension)
{
    const QString tif = dir.file("drei.tif");
    WriteMultiPageTiff(pages(3), tif);
    frame.LoadFile(tif);
    int offeredIndex = 0;
    QString filter;
    TSaveDialog::setHandler([&](const TSaveDialog &d, QString &name) {
        // Recorded before the index is overwritten below, as it shows which filter the dialog
        // offered for a TIFF.
        offeredIndex = d.FilterIndex;
        filter = d.Filter;
        // The dialog is passed as const, yet its filter index can be set, which is how the choice
        // gets back to the caller.
        d.FilterIndex = 2; // the user picks GIF and types a name without extension
        name = dir.file("kopie");
        return true;
    });
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(frame.SaveDocumentAs(true));
    TSaveDialog::setHandler(nullptr);
    // The document's own kind was preselected, although the user then goes for the second filter.
    // "kopie" becomes "kopie.gif" accordingly.
    EXPECT_EQ(TSaveDialog::FilterExtension(filter, offeredIndex), "tiff");
    EXPECT_EQ(TSaveDialog::FilterExtension(filter, 2), "gif");
    const QString saved = dir.file("kopie.gif");
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(GifImageCount(saved), 3); // every page a frame
    EXPECT_EQ(ReadImagePages(saved).value(2).size(), pages(3).value(2).size());
}

TEST_F(ViewerFixture, AnAnimatedGifIsShownFrameByFrame)
{
    QList<QImage> frames;
    for (int i = 0; i < 3; ++i) {
        QImage f(12, 8, QImage::Format_ARGB32);
        f.fill(Qt::transparent);
        // The blue pixel moves along the diagonal, so frame i can be told by its pixel at (i, i).
        f.setPixel(i, i, qRgb(0, 0, 255));
        frames << f;
    }
    const QString gif = dir.file("anim.gif");
    WriteGifFrames(frames, gif);
    frame.LoadFile(gif);
    EXPECT_EQ(frame.DocType(), kvdMulti);
    EXPECT_EQ(frame.PageCount(), 3);
    EXPECT_FALSE(frame.CurrentImage().isNull());
    EXPECT_EQ(frame.CurrentImage().pixel(0, 0), qRgb(0, 0, 255));
    // Untouched pixels must stay transparent and must not be filled with a colour when the frame
    // is read.
    EXPECT_EQ(qAlpha(frame.CurrentImage().pixel(5, 5)), 0); // shown on the window's background
}

TEST_F(ViewerFixture, AJpegSavedAgainKeepsItsQualityOrItsBytes)
{
    QImage photo(120, 80, QImage::Format_RGB32);
    // The factors keep red and green within a byte: 119 * 2 = 238 and 79 * 3 = 237. Blue is
    // wrapped by the modulo.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
    const QString jpg = dir.file("foto.jpg");
    ASSERT_TRUE(photo.save(jpg, "JPEG", 95));
    frame.LoadFile(jpg);
    ASSERT_EQ(frame.DocType(), kvdStd);
    ScriptedMessageBoxes boxes;
    // Unedited, a copy in its own kind is the file itself.
    const QString copy = dir.file("kopie.jpeg");
    ASSERT_TRUE(frame.SaveImageAs(copy, false));
    // Encoding the picture again would hardly give the same bytes, so equality shows that the file
    // was copied.
    EXPECT_EQ(readFile(copy), readFile(jpg));
    // Edited, it is written at the quality it had.
    frame.RotateRight();
    const QString turned = dir.file("gedreht.jpg");
    ASSERT_TRUE(frame.SaveImageAs(turned, false));
    // The quality is worked out from the written file, hence the tolerance of 1.
    EXPECT_NEAR(JpegQuality(turned), 95, 1);
    EXPECT_EQ(ReadImageFile(turned).size(), QSize(80, 120));
}

TEST_F(ViewerFixture, ADrawingShownInPartSaysSo)
{
    // A drawing from the source tree, found through a path set at build time. It is copied into
    // the temporary folder, so the viewer works on the copy.
    QFile big(QStringLiteral(TESSARO_TESTS_DIR "/platform/fuzz/dxf/block-of-texts-placed-many-times.dxf"));
    ASSERT_TRUE(big.open(QIODevice::ReadOnly));
    const QString dxf = dir.file("blocks.dxf");
    writeFile(dxf, big.readAll());
    // The language is global and decides the wording checked below, so it is set before loading
    // and put to 7 at the end.
    SetCurrentLanguage(9);
    frame.LoadFile(dxf);
    ASSERT_EQ(frame.DocType(), kvdDXF);
    EXPECT_TRUE(frame.findChild<QLabel *>("Panel5")->text().contains(QStringLiteral("shown in part")));
    SetCurrentLanguage(7);
}
