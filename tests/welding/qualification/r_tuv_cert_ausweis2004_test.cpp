// The welder's card printed from the welders' window: the currently valid
// test pieces of the manual certificate types, the one running out first at
// the top, twelve to a card page with "page n of m" from two pages on, the
// name without a comma when there is no first name, the company logo, and
// both languages.
#include "CertReportFixture.h"

#include "welding/qualification/r_tuv_cert_ausweis2004.h"

#include "common/utlLogoAssignRegDlg.h"
#include "common2/core/kvcFramework.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>

namespace {

// The cards are printed through the welders' window and not by calling the report, so the tests
// also cover the way from the selected row and the print button to the finished pages.
class WelderCardReport : public CertReportFixture
{
protected:
    void SetUp() override
    {
        CertReportFixture::SetUp();
        welder(1, "S-01", "Albers", "Anna");
        // The first name is null, which is what the test for the name without a comma needs.
        welder(2, "S-02", "Dahl", QVariant());
        welder(3, "S-03", "Ernst", "Emil");
    }
    // `count` valid test pieces of welder 1; piece k runs out k days after today.
    void validPieces(int count)
    {
        // Counts down, so the piece that runs out last is inserted first. The order on the card
        // must then come from sorting and cannot be the order of insertion.
        for (int k = count; k >= 1; --k)
            cert(100 + k, 1, "CERT2004", kToday.addDays(k), kToday.addYears(1).addDays(k),
                 qPrintable(QStringLiteral("P-%1").arg(k)), qPrintable(QStringLiteral("Piece%1 135 P BW").arg(k)));
    }
    QStringList printCard(int welderId, const QString &name)
    {
        // The button prints the welder of the current row, so the row has to be located between
        // opening the window and the click.
        openWindow();
        form->wqry_qs_persn->Locate(QStringLiteral("schweisser_id"), welderId);
        return printed([this] { clickNav("navb_PrintAusweis"); }, name);
    }
};

TEST_F(WelderCardReport, ThirteenValidPiecesRunOverTwoCardPages)
{
    // One piece more than a page holds, the smallest number that needs a second page.
    validPieces(13);
    const QStringList pages = printCard(1, QStringLiteral("card13"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(has(pages[0], QStringLiteral("Seite 1 von 2"))) << pages[0].toStdString();
    EXPECT_TRUE(has(pages[1], QStringLiteral("Seite 2 von 2"))) << pages[1].toStdString();
    // The " 135" after the number keeps Piece1 from being found inside Piece12 or Piece13.
    for (int k = 1; k <= 12; ++k) {
        EXPECT_TRUE(has(pages[0], QStringLiteral("Piece%1 135").arg(k))) << k;
        EXPECT_FALSE(has(pages[1], QStringLiteral("Piece%1 135").arg(k))) << k;
    }
    // Piece 13 stands alone on the second page, so the row details checked there can come from no
    // other piece. Its maximum validity is one year and 13 days after 31.01.2027, which gives
    // 13.02.2028.
    EXPECT_TRUE(has(pages[1], QStringLiteral("Piece13 135")));
    // The one running out first stands at the top.
    EXPECT_LT(letters(pages[0]).indexOf(QStringLiteral("Piece1135")),
              letters(pages[0]).indexOf(QStringLiteral("Piece2135")));
    // The head with the welder's data and the tables below the pieces are repeated on each page,
    // so each page can be used as a card of its own.
    for (const QString &page : pages) {
        EXPECT_TRUE(has(page, QString::fromUtf8("Schweißer - Ausweis")));
        EXPECT_TRUE(has(page, QStringLiteral("Albers, Anna")));
        EXPECT_TRUE(has(page, QStringLiteral("S-01")));
        EXPECT_TRUE(has(page, QStringLiteral("17.05.1980")));
        EXPECT_TRUE(has(page, QStringLiteral("Kassel")));
        EXPECT_TRUE(has(page, QString::fromUtf8("Schweißerprüfung")));
        EXPECT_TRUE(has(page, QString::fromUtf8("Tabelle 6 - Geltungsbereich der Werkstoffdicke für Kehlnähte")));
    }
    // A row: its maximum validity, test number, test date and examiner.
    EXPECT_TRUE(has(pages[1], QStringLiteral("13.02.2028"))) << pages[1].toStdString();
    EXPECT_TRUE(has(pages[1], QStringLiteral("P-13")));
    EXPECT_TRUE(has(pages[1], QStringLiteral("02.03.2026")));
    EXPECT_TRUE(has(pages[1], QString::fromUtf8("TÜV Nord")));
    // The card is printed on landscape pages.
    QPdfDocument doc;
    // Opens the PDF that the print has left in the temporary folder under the name passed to
    // printCard.
    ASSERT_EQ(doc.load(temp.file(QStringLiteral("card13.pdf"))), QPdfDocument::Error::None);
    EXPECT_GT(doc.pagePointSize(0).width(), doc.pagePointSize(0).height());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WelderCardReport, TwelvePiecesFitOnOneCardWithoutPageLabel)
{
    // Exactly a full page: no empty second page may follow, and a single page carries no page
    // label.
    validPieces(12);
    const QStringList pages = printCard(1, QStringLiteral("card12"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(has(pages[0], QStringLiteral("Piece12 135")));
    EXPECT_FALSE(has(pages[0], QStringLiteral("Seite 1"))) << pages[0].toStdString();
}

TEST_F(WelderCardReport, ListsWhatIsValidTodayOfTheManualTypes)
{
    // The limits of "valid": a certificate that ends today still counts, one that ended yesterday
    // does not. The designations name the case, so the checks below can tell which rows were
    // printed.
    cert(201, 2, "CERT2004", kToday, kToday.addYears(1), "P-201", "Today 135 P BW");
    cert(202, 2, "CERT2004", kToday.addDays(-1), kToday.addYears(1), "P-202", "Yesterday 135 P BW");
    // The last argument adds a second piece, whose designation is that of the first with FW at the
    // end.
    cert(203, 2, "DGR", kToday.addMonths(3), kToday.addYears(1), "P-203", "Dgr 141 T BW", true);
    // Valid for three more months and left out all the same, because of its type.
    cert(204, 2, "MACHINE", kToday.addMonths(3), kToday.addYears(1), "P-204", "Machine 12");
    // The current validity is null. A maximum validity in the future does not make up for it, so
    // the piece stays off the card.
    cert(205, 2, "CERT", QDate(), kToday.addYears(1), "P-205", "Undated 111 P FW");
    const QStringList pages = printCard(2, QStringLiteral("card_valid"));
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages[0];
    EXPECT_TRUE(has(page, QStringLiteral("Today 135"))) << page.toStdString();
    EXPECT_FALSE(has(page, QStringLiteral("Yesterday")));
    // Both pieces of a double certificate.
    EXPECT_TRUE(has(page, QStringLiteral("Dgr 141 T BW")));
    EXPECT_TRUE(has(page, QStringLiteral("Dgr 141 T BW FW")));
    EXPECT_FALSE(has(page, QStringLiteral("Machine")));
    EXPECT_FALSE(has(page, QStringLiteral("Undated")));
    // A welder without first name is named by the surname alone.
    EXPECT_TRUE(has(page, QStringLiteral("Dahl")));
    EXPECT_FALSE(has(page, QStringLiteral("Dahl,")));
}

TEST_F(WelderCardReport, AWelderWithoutValidCertificateGetsACardThatSaysSo)
{
    // The welder has a certificate, but it ended ten days ago. The card must treat this like
    // having none and still be printed with his name.
    cert(301, 3, "CERT2004", kToday.addDays(-10), kToday.addYears(1), "P-301", "Expired 135 P BW");
    struct Case
    {
        quint16 language;
        const char *says, *title;
    } cases[] = {{7, "Keine gültige Prüfbescheinigung", "Schweißer - Ausweis"},
                 {9, "No valid certificate", "Welder certificate"}};
    for (const Case &c : cases) {
        // The language is set before the window is opened and the card printed, so both cases go
        // through the whole path in their own language.
        SetCurrentLanguage(c.language);
        const QStringList pages = printCard(3, QStringLiteral("card_none_%1").arg(c.language));
        ASSERT_EQ(pages.size(), 1) << c.language;
        EXPECT_TRUE(has(pages[0], QString::fromUtf8(c.says))) << pages[0].toStdString();
        EXPECT_TRUE(has(pages[0], QString::fromUtf8(c.title)));
        EXPECT_TRUE(has(pages[0], QStringLiteral("Ernst, Emil")));
        EXPECT_FALSE(has(pages[0], QStringLiteral("Expired")));
        EXPECT_FALSE(has(pages[0], QStringLiteral("Seite 1")));
    }
    SetCurrentLanguage(7);
}

TEST_F(WelderCardReport, ACardWithCertificatesDoesNotSayThereIsNone)
{
    // One valid piece is the smallest number for which the notice must disappear.
    validPieces(1);
    const QStringList pages = printCard(1, QStringLiteral("card_one"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(has(pages[0], QStringLiteral("Keine"))) << pages[0].toStdString();
}

TEST_F(WelderCardReport, EnglishCard)
{
    validPieces(13);
    SetCurrentLanguage(9);
    const QStringList pages = printCard(1, QStringLiteral("card_en"));
    // The page count does not depend on the language. The page label does, so "Seite 1" must not
    // turn up beside "Page 1 of 2".
    ASSERT_EQ(pages.size(), 2);
    for (const char *text :
         {"Welder certificate", "Date of birth:", "Welder no.:", "Welder-Qualification", "Maximum", "Valid until",
          "Test no.", "Created on", "Registering body", "Stamp/signature", "Material-", "AD HP 3",
          "Process designations", "Table 4 - Range of qualification of material thickness for butt welds",
          "Manual metal arc welding", "Page 1 of 2"})
        EXPECT_TRUE(has(pages[0], QLatin1String(text))) << text << "\n" << pages[0].toStdString();
    EXPECT_FALSE(has(pages[0], QString::fromUtf8("Schweißerprüfung")));
    EXPECT_FALSE(has(pages[0], QStringLiteral("Seite 1")));
}

TEST_F(WelderCardReport, PrintsTheAssignedCompanyLogo)
{
    validPieces(1);
    // A single colour makes the logo easy to recognise on the page, and PNG keeps that colour
    // exactly.
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // The image goes in as a bound parameter, since its bytes cannot be written as SQL text. The
    // id 7 ties this row to the assignment on the next line.
    db.execute("INSERT INTO qs_loblb (logo_id, logo) VALUES (7, ?)", {png});
    WriteReportLogoId(QStringLiteral("cert_ausweis2004_QRep"), rlCompany, 7);
    TkvcFramework framework;
    // Passes the request for a logo on to LoadReportLogo together with the table that holds the
    // image inserted above.
    framework.SetReportLogoFunction = [](TPicture *picture, const QString &report, int which) {
        return LoadReportLogo(picture, report, which, QStringLiteral("kv.qs_loblb"));
    };
    ASSERT_EQ(printCard(1, QStringLiteral("card_logo")).size(), 1);
    ASSERT_EQ(lastPages.size(), 1);
    int images = 0;
    // Other pictures on the card are not counted: an item must hold an image whose pixel at 10, 10
    // has the logo's colour. The check for i.image comes before the pixel is read, because an item
    // may have none.
    for (const TQRPageItem &i : lastPages[0]->Items())
        if (i.kind == TQRPageItem::Image && i.image && i.image->pixelColor(10, 10) == QColor(Qt::darkBlue))
            ++images;
    EXPECT_EQ(images, 1);
}

TEST_F(WelderCardReport, ADatabaseErrorIsShownAndTheReportReleased)
{
    validPieces(2);
    openWindow();
    // The table is dropped after the window has opened, so the failure arises when the card is
    // printed.
    db.execute("DROP TABLE qs_z_prf");
    boxes.answer(mbOK);
    previews = 0;
    // Counts previews instead of showing one, so the test can prove that no card appeared after
    // the error.
    SetQRPreviewHandler([&](TQRPrinter *) { ++previews; });
    clickNav("navb_PrintAusweis");
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(boxes.count(), 1);
    // The error path must clean up like the normal one: the running flag is off again and the
    // global pointer to the report is null.
    EXPECT_FALSE(ReportState().Running);
    EXPECT_EQ(cert_ausweis2004_Rep, nullptr);
}

} // namespace
