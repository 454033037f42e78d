// The program's PDF export filter: each page a PDF page of the paper's size;
// the file opens without a password, may be printed, and refuses changes
// (checked with the qpdf program); a file that cannot be made is told once
// and nothing is written; pages whose picture fails are reported.
#include "CommonFixture.h"
#include "support/MissingModules.h"
#include "support/ScriptedMessageBoxes.h"

#include "common/utlBitMap.h"
#include "common/utlQRExport.h"
#include "platform/qr/QRReport.h"

#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Builds a page of the given size in millimetres with a single text on it, so that each exported
// page has something to draw.
std::shared_ptr<TQRPage> page(const QSizeF &mm, const QString &text)
{
    auto p = std::make_shared<TQRPage>(mm);
    TQRPageItem item;
    item.kind = TQRPageItem::Text;
    item.rect = QRectF(200, 200, 1500, 100);
    item.text = text;
    item.font = QFont(QStringLiteral("Arial"), 14);
    item.textColor = Qt::black;
    p->Add(item);
    return p;
}

// The middle page lies on its side between two upright ones. An export that used one size for the
// whole document would therefore show up on the second page.
TQRPageList threePages()
{
    return {page(QSizeF(210, 297), QStringLiteral("Naht 1")), page(QSizeF(297, 210), QStringLiteral("Naht 2")),
            page(QSizeF(210, 297), QStringLiteral("Naht 3"))};
}

// What the qpdf program says about a file's encryption (empty without qpdf).
QString showEncryption(const QString &file, int *exitCode = nullptr)
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    // An empty answer means that the program is not installed, and exitCode is then left
    // untouched. The caller uses this to skip its check instead of failing.
    if (qpdf.isEmpty())
        return QString();
    QProcess p;
    p.start(qpdf, {QStringLiteral("--show-encryption"), file});
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    // Both output channels are joined, so an error message of qpdf also appears in the text that a
    // failed check prints.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

class PdfFilter : public CommonFixture
{};

TEST_F(PdfFilter, DescribesItselfAsTheSecondAcrobatVariant)
{
    TkvcQRPDFFilter filter;
    EXPECT_EQ(filter.Description(), QStringLiteral("Adobe Acrobat Document - Variante 2"));
    EXPECT_EQ(filter.Extension(), QStringLiteral("pdf"));
    EXPECT_EQ(filter.FilterName(), QStringLiteral("PDF Export Filter"));
    EXPECT_EQ(filter.Vendor(), QStringLiteral("Kavlin GmbH"));
    // The values going in are tenths of a millimetre, those coming out are points: 2540 tenths are
    // 254 mm or 10 inches, and 10 times 72 gives 720.
    EXPECT_DOUBLE_EQ(filter.XToDocUnits(2540), 720);
    EXPECT_DOUBLE_EQ(filter.YToDocUnits(2540), 720); // no page height yet: the plain conversion
}

TEST_F(PdfFilter, PagesOfTheirPaperSizeInAFileThatOpensWithoutPasswordAndRefusesChanges)
{
    TkvcQRPDFFilter filter;
    const QString pdf = temp.file(QStringLiteral("liste.pdf"));
    ScriptedMessageBoxes boxes;
    filter.Export(threePages(), pdf, QStringLiteral("Nahtliste"));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(filter.PageCounter(), 3);
    // 297 mm are about 841.9 points and 210 mm about 595.3, hence the tolerance of 1. After the
    // export the filter holds the measures of an upright page, not those of the landscape page in
    // between.
    EXPECT_NEAR(filter.PageHeight(), 842, 1);
    EXPECT_NEAR(filter.PageWidth(), 595, 1);

    QPdfDocument doc;
    ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None); // no password asked
    ASSERT_EQ(doc.pageCount(), 3);
    // Pages are counted from 0 here, so this is the landscape page, with width and height
    // exchanged against its neighbours.
    EXPECT_NEAR(doc.pagePointSize(1).width(), 842, 1);
    EXPECT_NEAR(doc.pagePointSize(1).height(), 595, 1);
    EXPECT_EQ(doc.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("Nahtliste"));
    EXPECT_EQ(doc.metaData(QPdfDocument::MetaDataField::Producer).toString(), QStringLiteral("Kavlin Rovodirivi GmbH"));

    int code = -1;
    const QString shown = showEncryption(pdf, &code);
    // The checks above have already run when the test is skipped here; only the look at the
    // permissions needs qpdf.
    if (shown.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(code, 0) << shown.toStdString();
    // Opened with the empty user password; print allowed, changes refused.
    for (const char *line :
         {"R = 6", "Supplied password is user password", "print high resolution: allowed",
          "extract for accessibility: allowed", "extract for any purpose: not allowed",
          "modify document assembly: not allowed", "modify forms: not allowed", "modify annotations: not allowed",
          "modify other: not allowed", "modify anything: not allowed"})
        EXPECT_TRUE(shown.contains(QLatin1String(line))) << line << "\n" << shown.toStdString();
}

TEST_F(PdfFilter, AFileThatCannotBeMadeIsToldOnceAndNothingIsWritten)
{
    TkvcQRPDFFilter filter;
    // The folders in this path do not exist and the export does not create them, so opening the
    // file fails. Three pages are waiting, yet one message is expected, not one for each page.
    const QString pdf = temp.file(QStringLiteral("no/such/folder/liste.pdf"));
    ScriptedMessageBoxes boxes{mbOK};
    filter.Export(threePages(), pdf, QString());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("File could not be created.\r\nMake sure it is not in use or specify another name"));
    EXPECT_TRUE(filter.Aborted());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PdfFilter, WithoutItsEncryptionModuleTheExportSaysSoAndWritesNothing)
{
    // The module is missing for as long as this object lives, which covers both ways of writing
    // the file below.
    MissingModules missing;
    TkvcQRPDFFilter filter;
    const QString pdf = temp.file(QStringLiteral("liste.pdf"));
    ScriptedMessageBoxes boxes{mbOK};
    filter.Export(threePages(), pdf, QString());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Das Programmmodul \"libtessaro_pdfcrypt.so\" fehlt")))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("The program module \"libtessaro_pdfcrypt.so\" is missing")));
    EXPECT_FALSE(QFile::exists(pdf));
    // Called directly, the writing function reports the missing module with an exception, while
    // Export turns it into a message box. Neither way may leave a file behind.
    EXPECT_THROW(WriteEncryptedReportPdf(threePages(), pdf, QString()), EInOutError);
    EXPECT_FALSE(QFile::exists(pdf));
}

// A page whose picture fails: the page stays, empty, and is named afterwards.
class FailingPageFilter : public TkvcQRPDFFilter
{
public:
    using TkvcQRPDFFilter::TkvcQRPDFFilter;

protected:
    void DrawPage(QPainter &painter, const TQRPage &page, int number) override
    {
        // Pages are counted from 1 here, so the second of the three fails and the same number
        // appears in FailedPages(). The other pages go through the normal drawing.
        if (number == 2)
            throw std::runtime_error("broken picture");
        TkvcQRPDFFilter::DrawPage(painter, page, number);
    }
};

TEST_F(PdfFilter, PagesThatFailedAreReportedAndKept)
{
    FailingPageFilter filter;
    const QString pdf = temp.file(QStringLiteral("teil.pdf"));
    ScriptedMessageBoxes boxes{mbOK};
    filter.Export(threePages(), pdf, QString());
    EXPECT_EQ(filter.FailedPages(), QList<int>{2});
    // The failure is told once, after the export, and the message names the page. The file is
    // still finished and can be opened with all three pages.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral(": 2"))) << boxes.last().text.toStdString();
    QPdfDocument doc;
    ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
    EXPECT_EQ(doc.pageCount(), 3);
}

TEST_F(PdfFilter, PreviewListsItOnlyWhileTheOutputAllowsIt)
{
    CreateExportFilterModule();
    TQuickRep report;
    // Searches the shared filter library by description, since that is the text by which this
    // filter differs from others.
    auto listed = [] {
        for (TQRExportFilter *f : QRExportFilterLibrary())
            if (f->Description() == QLatin1String("Adobe Acrobat Document - Variante 2"))
                return true;
        return false;
    };
    // Bit 10 is the one that lets this filter into the list. The second call passes only bit 9,
    // and the entry must then be gone although the filter was listed before.
    quint16 allowed = 1u << 10;
    quint8 kind = rokPreview;
    PrepareReportOutputKinds(&report, allowed, kind);
    EXPECT_TRUE(listed());
    // Both values are set anew, so the second call does not depend on what the first one left in
    // them.
    allowed = 1u << 9;
    kind = rokPreview;
    PrepareReportOutputKinds(&report, allowed, kind);
    EXPECT_FALSE(listed());
}

} // namespace
