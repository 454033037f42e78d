// The list reports of the master-data windows, printed from each window's
// navigator in German and in English, written to PDF and read back: the
// title, the rows, the page text and the print date in the report's
// language; the materials list with each row's standard, empty for a row
// whose standard is missing.
#include "MasterFixture.h"

#include "welding/masterdata/r_qs_man_list.h"

#include "common/utlBitMap.h"
#include "common/utlStdReport.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/widgets/DBNavigator.h"
#include "support/TempFolder.h"

#include <QPdfDocument>
#include <QPdfSelection>

namespace {

// Prints master-data lists through the navigator's own button and checks the words that end up on
// the page. A preview handler takes the pages, writes them to a PDF in a temporary folder, and
// printed() reads that file back as plain text for the tests to search. The handler and the report
// state live outside the fixture, so SetUp starts from a cleared state and TearDown removes the
// handler. Rows go into the tables before the window opens, so that its query finds them without a
// refresh.
class MasterListReports : public MasterFixture
{
protected:
    void SetUp() override
    {
        MasterFixture::SetUp();
        SetReportNormalOutput(true);
        ClearReportState();
    }
    void TearDown() override
    {
        // The handler refers to local variables of the printed() call that installed it, so it
        // must not stay installed beyond the test.
        SetQRPreviewHandler(nullptr);
        MasterFixture::TearDown();
    }
    // Prints the window's list through its navigator; the text of the PDF
    // the preview would show, page by page joined.
    QString printed(TMasterDataForm *w, const QString &name)
    {
        const QString pdf = temp.file(name + QStringLiteral(".pdf"));
        int previews = 0;
        SetQRPreviewHandler([&](TQRPrinter *printer) {
            ++previews;
            QRExportPdf(printer->Pages(), pdf, name);
        });
        TwwNavButton *b = w->Navigator()->ButtonByName(QStringLiteral("navb_PrintList"));
        // EXPECT rather than ASSERT, which needs a function returning void; a missing button then
        // also shows as zero previews.
        EXPECT_TRUE(b && b->isEnabled());
        if (b)
            b->Click();
        // The handler has to run inside Click(): the count is read straight after it, and the PDF
        // loaded below exists only if the pages were exported.
        EXPECT_EQ(previews, 1);
        EXPECT_FALSE(ReportState().Running);
        QPdfDocument doc;
        // An unreadable PDF gives an empty string, on which the callers' searches for titles and
        // rows fail.
        if (doc.load(pdf) != QPdfDocument::Error::None)
            return QString();
        QString text;
        // The line break keeps the last line of one page apart from the first of the next, for
        // callers that split the text into lines.
        for (int i = 0; i < doc.pageCount(); ++i)
            text += doc.getAllText(i).text() + QLatin1Char('\n');
        return text;
    }
    TempFolder temp;
};

TEST_F(MasterListReports, EveryListPrintsInGermanAndEnglish)
{
    ScriptedMessageBoxes boxes;
    for (const MasterCase &c : MasterCases()) {
        SCOPED_TRACE(c.Name);
        insertRow(c, 6000, QStringLiteral("Zeile %1").arg(QLatin1String(c.Table)));
        TMasterDataForm *w = open(c);
        ASSERT_NE(w, nullptr);
        SetCurrentLanguage(7);
        // For the table qs_blatt the file is qs_blatt_de.pdf and the row searched for reads "Zeile
        // qs_blatt"; the English run writes qs_blatt_en.pdf beside it.
        const QString german = printed(w, QLatin1String(c.Table) + QStringLiteral("_de"));
        EXPECT_TRUE(german.contains(QString::fromUtf8(c.TitleDe))) << german.toStdString();
        EXPECT_TRUE(german.contains(QStringLiteral("Zeile %1").arg(QLatin1String(c.Table)))) << german.toStdString();
        EXPECT_TRUE(german.contains(QStringLiteral("gedruckt am"))) << german.toStdString();
        EXPECT_TRUE(german.contains(QStringLiteral("Seite"))) << german.toStdString();

        SetCurrentLanguage(9);
        const QString english = printed(w, QLatin1String(c.Table) + QStringLiteral("_en"));
        EXPECT_TRUE(english.contains(QString::fromUtf8(c.TitleEn))) << english.toStdString();
        EXPECT_TRUE(english.contains(QStringLiteral("Zeile %1").arg(QLatin1String(c.Table)))) << english.toStdString();
        EXPECT_TRUE(english.contains(QStringLiteral("printed at"))) << english.toStdString();
        EXPECT_FALSE(english.contains(QStringLiteral("gedruckt am"))) << english.toStdString();
        EXPECT_TRUE(english.contains(QStringLiteral("Page"))) << english.toStdString();
        // Back to German, so that the next case's window does not open in English.
        SetCurrentLanguage(7);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MasterListReports, MaterialsListNamesEachRowsStandard)
{
    ScriptedMessageBoxes boxes;
    exec(QStringLiteral("INSERT INTO qs_blatt (normblatt_id, normblatt_name) VALUES (40, 'EN 10028-2')"));
    exec(QStringLiteral("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, normblatt_id) "
                        "VALUES (41, '1.0425', 'P265GH', 40)"));
    // A standard that is gone and one never given leave the cell empty.
    exec(QStringLiteral("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, normblatt_id) "
                        "VALUES (42, '1.4301', 'X5CrNi18-10', 99)"));
    exec(QStringLiteral(
        "INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung) VALUES (43, '1.0038', 'S235JR')"));
    // The first case must stay the materials window; the test relies on its position in the table.
    TMasterDataForm *w = open(MasterCases()[0]);
    ASSERT_NE(w, nullptr);
    const QString text = printed(w, QStringLiteral("werkstoffe"));
    EXPECT_TRUE(text.contains(QStringLiteral("Werkstoffnorm")));
    const QStringList lines = text.split(QLatin1Char('\n'));
    auto lineOf = [&](const QString &needle) {
        for (const QString &l : lines)
            if (l.contains(needle))
                return l;
        return QString();
    };
    EXPECT_TRUE(lineOf(QStringLiteral("P265GH")).contains(QStringLiteral("EN 10028-2"))) << text.toStdString();
    EXPECT_FALSE(lineOf(QStringLiteral("X5CrNi18-10")).contains(QStringLiteral("EN"))) << text.toStdString();
    EXPECT_FALSE(lineOf(QStringLiteral("S235JR")).isEmpty()) << text.toStdString();
    // Only row 41 points to standard 40. A second hit would mean that a row without a standard had
    // taken over its neighbour's.
    EXPECT_EQ(text.count(QStringLiteral("EN 10028-2")), 1);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
