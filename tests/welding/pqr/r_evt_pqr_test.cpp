// The three PQR reports printed from the window in German and in English,
// written to PDF and read back: the single record with its values, the list
// with its cells worked out from the record, the expiring records around the
// boundary of one month, and a failure while the page is filled reported
// instead of a half-filled page.
#include "support/DeliveredDatabase.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include "welding/pqr/r_evt_pqr_ablaufende.h"
#include "welding/pqr/w_qs_pqr.h"
#include "welding/shell/dm_DataModule.h"

#include "common/utlBitMap.h"
#include "common/utlStdReport.h"
#include "common2/core/utlLocalize.h"
#include "platform/jet/JetEngine.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/widgets/DBNavigator.h"

#include <QPdfDocument>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Sends every report down the same path: a test inserts its rows, opens the window, and printed()
// clicks a navigator button while a preview handler exports the pages to a PDF whose text is
// searched. The database has to be in place before the data module connects, and the module before
// the window opens; TearDown takes them down in reverse. The preview handler, the language and the
// Today function are process-wide, so TearDown resets them, or one test would change the next.
class PqrReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before the data module is built, because that connects in its constructor, as
        // the check right below shows.
        delivered.writeKeyFile();
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        // Report state is shared by the process; starting from a cleared one lets printed() trust
        // that Running was set by its own print.
        SetReportNormalOutput(true);
        ClearReportState();
    }
    void TearDown() override
    {
        // The handler left by printed() refers to locals of a call that has returned, so it has to
        // be gone before anything else could preview.
        SetQRPreviewHandler(nullptr);
        SetCurrentLanguage(7);
        Tpqr_ablaufende_Rep::Today = [] { return QDate::currentDate(); };
        // The QPointer is null when no window was opened or it has already been destroyed, so
        // nothing is deleted twice.
        if (form) {
            form->NE.MainSource = nullptr;
            delete form.data();
        }
        // After the window, so that no window outlives the data module it was opened on.
        dm.reset();
    }
    // Opens the database file a second time, beside the data module's own connection, and hands
    // the engine the text as it stands, with several statements separated by semicolons. The
    // engine object lives for this call only.
    void native(const QString &sql) const
    {
        JetDatabase engine;
        engine.open(delivered.fileName(), delivered.key(), false);
        engine.executeNative(sql);
    }
    // The window is kept in the fixture because printed() looks up its buttons there and TearDown
    // deletes it.
    Tw_qs_pqr_form *open()
    {
        form = CreateForm<Tw_qs_pqr_form>();
        return form;
    }
    // Prints through the window's button; the text of the PDF the preview
    // would show, pages joined, and the number of previews.
    QString printed(const char *button, int *previewCount = nullptr)
    {
        // The counter gives each print its own file, navb_PrintDetail1.pdf and then
        // navb_PrintDetail2.pdf, so a second print that fails cannot be mistaken for the first
        // one's text.
        const QString pdf = temp.file(QLatin1String(button) + QString::number(++runs) + QStringLiteral(".pdf"));
        int previews = 0;
        // Captures locals by reference, so the preview has to come while Click() below is still
        // running.
        SetQRPreviewHandler([&](TQRPrinter *printer) {
            ++previews;
            QRExportPdf(printer->Pages(), pdf, QLatin1String(button));
        });
        TwwNavButton *b = form->findChild<TwwNavButton *>(QLatin1String(button));
        EXPECT_TRUE(b && b->isEnabled()) << button;
        // Guarded because EXPECT_TRUE goes on after a failure; ASSERT_TRUE is not possible in a
        // function that returns a value.
        if (b)
            b->Click();
        EXPECT_FALSE(ReportState().Running);
        // A caller that passes a counter judges the number itself, as the failure test does with
        // 0; for the others exactly one preview is required.
        if (previewCount)
            *previewCount = previews;
        else
            EXPECT_EQ(previews, 1);
        QPdfDocument doc;
        // No preview means no file was written; the empty text then fails the callers' searches.
        if (previews == 0 || doc.load(pdf) != QPdfDocument::Error::None)
            return QString();
        QString text;
        // The line break keeps the last word of a page from running into the first word of the
        // next.
        for (int i = 0; i < doc.pageCount(); ++i)
            text += doc.getAllText(i).text() + QLatin1Char('\n');
        return text;
    }
    // Material 71 stands in both material places, which lets the list test check that it prints
    // once. The diameter limits are 0, so the thickness cell has no diameter part.
    void record()
    {
        native(QStringLiteral(
            "INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en2004) VALUES (71, '1.0425', 'P265GH', '1.1');"
            "INSERT INTO qs_szw (szw_id, herstellerbez, werkstoff_nr, din_bezeichnung) VALUES (61, 'Union K52', '1.5125', 'G3Si1');"
            "INSERT INTO qs_pqr (pqr_id, pqr_nr, pqr_revision, pqr_status, pqr_regelwerk, tuev_nr, pqr_prozess,"
            " pqr_halbzeug, pqr_nahtart, pqr_naht_typ, abmessung, werkstoff1, werkstoff2, szw1, pqr_prozess1,"
            " tamass_von, tamass_bis, tamass_geschw1, gb_tamass_von, gb_tamass_bis, gb_durchm_von, gb_durchm_bis,"
            " regeltemp_von, regeltemp_bis, haltezeit, bemerkung, wb_jn, rev_datum, datum_gueltig)"
            " VALUES (901, '0815-A', 2, 'freigegeben', 'EN ISO 15614-1', 'T-77', '135', 'Blech', 'Stumpfnaht', 'BW',"
            " '10x200/300x20', 71, 71, 61, '135', 3, 12, 10, 3, 20, 0, 0, 580, 620, 2, 'Probe ohne Befund', '1',"
            " '2026-02-01', '2029-02-01')"));
    }

    WeldingUnits units;
    // Declared before dm and therefore destroyed after it: the database files outlast the
    // connection.
    DeliveredDatabase delivered;
    std::unique_ptr<TDataMod> dm;
    QPointer<Tw_qs_pqr_form> form;
    TempFolder temp;
    int runs = 0;
};

TEST_F(PqrReports, TheSingleRecordPrintsItsValuesInBothLanguages)
{
    record();
    open();
    // Set up after the window is open, so the count at the end covers the two prints only.
    ScriptedMessageBoxes boxes;
    const QString german = printed("navb_PrintDetail");
    // "3 - 12 mm" comes from tamass_von and tamass_bis, "3 - 20 mm" from the gb_tamass pair. The
    // German words need fromUtf8 for their umlauts; the English list below is plain ASCII.
    for (const char *expected : {"Verfahrensprüfung", "Blatt Nr.", "0815-A", "EN ISO 15614-1", "T-77", "Union K52",
                                 "t = 10 mm", "a: 3 - 12 mm", "3 - 20 mm", "580", "620", "Probe ohne Befund",
                                 "Gültigkeitsbereich", "Ausdruck vom:"})
        EXPECT_TRUE(german.contains(QString::fromUtf8(expected))) << expected << "\n" << german.toStdString();
    // The window stays open across the switch, so the second print has to take its labels at print
    // time, while values such as 0815-A stay as stored.
    SetCurrentLanguage(9);
    const QString english = printed("navb_PrintDetail");
    for (const char *expected : {"WPQR", "Sheet No.", "Range of qualification", "Heat treatment", "Remarks:",
                                 "0815-A", "Union K52"})
        EXPECT_TRUE(english.contains(QLatin1String(expected))) << expected << "\n" << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral("Gültigkeitsbereich")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PqrReports, AFailureWhileThePageIsFilledIsReportedNotPrintedHalfFilled)
{
    record();
    open();
    // The table the report reads has lost most of its columns meanwhile.
    native(QStringLiteral("ALTER TABLE qs_pqr RENAME TO qs_pqr_alt;"
                          "CREATE TABLE qs_pqr AS SELECT pqr_id, pqr_nr, pqr_revision FROM qs_pqr_alt"));
    // Three answers are ready because the number of boxes is left open; the test only asks for at
    // least one.
    ScriptedMessageBoxes boxes{mbOK, mbOK, mbOK};
    // printed() overwrites the -1 only after the click has returned. An exception escaping from
    // the click would leave it and fail the check for 0.
    int previews = -1;
    try {
        printed("navb_PrintDetail", &previews);
    } catch (const std::exception &) {
    }
    EXPECT_EQ(previews, 0);
    EXPECT_GE(boxes.count(), 1);
    EXPECT_FALSE(ReportState().Running);
}

TEST_F(PqrReports, TheListPrintsTheWindowsRecordsWithTheirWorkedOutCells)
{
    record();
    // A record without materials and filler: 00042 must become 0042, and its 16 characters of
    // dimension have no slash to break at, so they split into 12 and 4.
    native(QStringLiteral("INSERT INTO qs_pqr (pqr_id, pqr_nr, pqr_revision, abmessung, wb_jn) VALUES (902, '00042', 0,"
                          " 'ABCDEFGHIJKLMNOP', '0')"));
    open();
    ScriptedMessageBoxes boxes;
    const QString german = printed("navb_PrintList");
    // 10x200/300x20 has 13 characters and breaks after its slash. With a single process the
    // thickness cell shows the qualified range 3 - 20, not the tested 3 - 12.
    for (const char *expected : {"Verfahrensprüfungsliste, Stand:", "815-A", "0042", "P265GH ( 1.1 )", "1.0425",
                                 "Union K52", "G3Si1", "10x200/", "300x20", "ABCDEFGHIJKL", "MNOP", "s: 3 - 20",
                                 "Seite"})
        EXPECT_TRUE(german.contains(QString::fromUtf8(expected))) << expected << "\n" << german.toStdString();
    // The number loses one leading zero only; material 2 equal to 1 prints once.
    EXPECT_FALSE(german.contains(QStringLiteral("00042")));
    EXPECT_EQ(german.count(QStringLiteral("P265GH")), 1);
    SetCurrentLanguage(9);
    const QString english = printed("navb_PrintList");
    for (const char *expected : {"List of WPQRs, current as of:", "Material to material", "Filler material", "815-A",
                                 "Page"})
        EXPECT_TRUE(english.contains(QLatin1String(expected))) << expected << "\n" << english.toStdString();
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PqrReports, TheExpiringListEndsOneMonthAfterTodayAndLeavesUndatedRecordsOut)
{
    // With 15 May 2026 as today the limit is 15 June: 14 June is listed, 15 June itself is not. A
    // record that expired the day before is listed too.
    const QDate today(2026, 5, 15);
    // Captured by value, since the function stays installed after the test body has ended, until
    // TearDown replaces it.
    Tpqr_ablaufende_Rep::Today = [today] { return today; };
    native(QStringLiteral("INSERT INTO qs_pqr (pqr_id, pqr_nr, pqr_revision, datum_gueltig) VALUES (1, 'GESTERN', 0, '2026-05-14');"
                          "INSERT INTO qs_pqr (pqr_id, pqr_nr, pqr_revision, datum_gueltig) VALUES (2, 'BALD', 0, '2026-06-14');"
                          "INSERT INTO qs_pqr (pqr_id, pqr_nr, pqr_revision, datum_gueltig) VALUES (3, 'GRENZE', 0, '2026-06-15');"
                          "INSERT INTO qs_pqr (pqr_id, pqr_nr, pqr_revision, datum_gueltig) VALUES (4, 'SPAETER', 0, '2026-09-01');"
                          "INSERT INTO qs_pqr (pqr_id, pqr_nr, pqr_revision, pqr_status) VALUES (5, 'OHNE', 0, 'offen')"));
    open();
    ScriptedMessageBoxes boxes;
    const QString german = printed("navb_PrintPQRAblaufende");
    EXPECT_TRUE(german.contains(QStringLiteral("ablaufende Verfahrensprüfungen"))) << german.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("GESTERN")));
    EXPECT_TRUE(german.contains(QStringLiteral("BALD")));
    EXPECT_FALSE(german.contains(QStringLiteral("GRENZE")));
    EXPECT_FALSE(german.contains(QStringLiteral("SPAETER")));
    EXPECT_FALSE(german.contains(QStringLiteral("OHNE")));
    EXPECT_TRUE(german.contains(QStringLiteral("14.05.2026"))) << german.toStdString();
    SetCurrentLanguage(9);
    const QString english = printed("navb_PrintPQRAblaufende");
    EXPECT_TRUE(english.contains(QStringLiteral("Expiring WPQR"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Valid until")));
    EXPECT_TRUE(english.contains(QStringLiteral("BALD")));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
