// The welder list printed from the welders' window: the window's list as it
// is filtered and sorted, status and identification in the print's language,
// rows alternating white and light grey, the window left at its row.
#include "CertReportFixture.h"

#include "welding/qualification/r_tuv_cert_schweisser.h"

#include <QRadioButton>

namespace {

class WelderListReport : public CertReportFixture
{
protected:
    void SetUp() override
    {
        CertReportFixture::SetUp();
        welder(1, "S-01", "Albers", "Anna", "aktiv", "K-100");
        welder(2, "S-02", "Bode", "Bernd", "archiviert", "K-200");
        welder(3, "S-03", "Claus", QVariant(), "aktiv", "K-300");
        db.execute("UPDATE qs_persn SET legitimationart = 'Personalausweis', legitimation_nr = 'L-4711' "
                   "WHERE schweisser_id = 1");
        // "aktiv" and "Personalausweis" are delivered with their English texts.
        for (const char *row : {"('K_SCHWEISSERSTATUS', 'EN', 'archiviert', 'archived')"})
            db.execute(QStringLiteral("INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung) VALUES ")
                       + QLatin1String(row));
        cert(10, 1, "CERT2004", kToday.addYears(1), kToday.addYears(2), "P-10", "135 P BW 1.2 S t10 PA ss nb");
        cert(30, 3, "CERT2004", kToday.addDays(-1), kToday.addYears(1), "P-30", "135 P FW 1.2 S t10 PB ml");
        openWindow();
    }
    QStringList printList(const QString &name)
    {
        return printed([this] { clickNav("navb_PrintList"); }, name);
    }
};

TEST_F(WelderListReport, ListsTheWindowsWeldersInGermanAndEnglish)
{
    const QStringList german = printList(QStringLiteral("welders_de"));
    ASSERT_EQ(german.size(), 1);
    const QString de = german[0];
    for (const char *text : {"Liste der Schweißer", "Schweißer-Nr.", "Schweißername", "Schweißerstatus", "Kostenstelle",
                             "Legitimation", "Albers, Anna", "Bode, Bernd", "K-100", "aktiv", "archiviert",
                             "Personalausweis L-4711", "Schweißtechnik", "Unterschrift:", "gedruckt am", "Seite 1"})
        EXPECT_TRUE(has(de, QString::fromUtf8(text))) << text << "\n" << de.toStdString();
    // A welder without a first name has no comma after the surname.
    EXPECT_TRUE(has(de, QStringLiteral("Claus"))) << de.toStdString();
    EXPECT_FALSE(has(de, QStringLiteral("Claus,"))) << de.toStdString();
    EXPECT_LT(de.indexOf(QStringLiteral("Albers")), de.indexOf(QStringLiteral("Bode")));
    EXPECT_LT(de.indexOf(QStringLiteral("Bode")), de.indexOf(QStringLiteral("Claus")));

    SetCurrentLanguage(9);
    const QStringList english = printList(QStringLiteral("welders_en"));
    ASSERT_EQ(english.size(), 1);
    const QString en = english[0];
    for (const char *text :
         {"List of welders", "Welder's no.", "Welder's name", "Welder's status", "Cost point", "Identification",
          "active", "archived", "Identity card L-4711", "Welding technique", "Signature:", "printed on", "Page 1"})
        EXPECT_TRUE(has(en, QLatin1String(text))) << text << "\n" << en.toStdString();
    EXPECT_FALSE(has(en, QStringLiteral("Liste der")));
    EXPECT_FALSE(has(en, QStringLiteral("gedruckt")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WelderListReport, PrintsTheFilteredListAndLeavesTheWindowAtItsRow)
{
    form->findChild<QRadioButton *>(QStringLiteral("rb_valid"))->setChecked(true);
    form->BuildSearchFilter();
    ASSERT_EQ(form->wqry_qs_persn->RecordCount(), 1);
    const int row = form->wqry_qs_persn->RecNo();
    const QStringList pages = printList(QStringLiteral("welders_valid"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(has(pages[0], QStringLiteral("Albers, Anna"))) << pages[0].toStdString();
    EXPECT_FALSE(has(pages[0], QStringLiteral("Bode"))) << pages[0].toStdString();
    EXPECT_FALSE(has(pages[0], QStringLiteral("Claus"))) << pages[0].toStdString();
    EXPECT_EQ(form->wqry_qs_persn->RecNo(), row);
}

TEST_F(WelderListReport, RowsAlternateWhiteAndLightGreyStartingWhite)
{
    for (int i = 0; i < 5; ++i)
        welder(100 + i, qPrintable(QStringLiteral("Z-%1").arg(i)), qPrintable(QStringLiteral("Zander%1").arg(i)),
               QStringLiteral("Zoe"));
    form->ClearFilter();
    ASSERT_EQ(form->wqry_qs_persn->RecordCount(), 8);
    ASSERT_EQ(printList(QStringLiteral("welders_rows")).size(), 1);
    ASSERT_EQ(lastPages.size(), 1);
    // The filled rows, top to bottom: every second row, starting with the second.
    std::vector<double> grey;
    for (const TQRPageItem &i : lastPages[0]->Items())
        if (i.kind == TQRPageItem::Rect && i.brushColor.isValid() && i.brushColor.alpha() > 0
            && i.brushColor != QColor(Qt::white)) {
            EXPECT_EQ(i.brushColor, QColor(238, 238, 238));
            grey.push_back(i.rect.top());
        }
    ASSERT_EQ(grey.size(), 4u);
    // Rows are of one height: the gaps between grey rows are two rows.
    const double step = grey[1] - grey[0];
    EXPECT_GT(step, 0);
    for (size_t k = 2; k < grey.size(); ++k)
        EXPECT_NEAR(grey[k] - grey[k - 1], step, 0.5);
    // The first grey row is the second row of the list: one row below the first text row.
    double firstRowText = 1e9;
    for (const TQRPageItem &i : lastPages[0]->Items())
        if (i.kind == TQRPageItem::Text && i.text == QLatin1String("S-01"))
            firstRowText = i.rect.top();
    EXPECT_LT(firstRowText, grey[0]);
    EXPECT_NEAR(grey[0] - firstRowText, step / 2, step / 4);
}

} // namespace
