/*
 * Fills a fresh delivered database through the data module's connection and turns a report into
 * text that a test can search. SetUp writes three WPS: a standard one with two passes, a customer
 * one and one without passes. A test hands its print call to printed(), which catches the preview,
 * exports the pages to a PDF in the temporary folder and reads them back page by page. The preview
 * handler and the report state are global, so SetUp and TearDown reset them around each test.
 * Checks therefore see the text as it ends up in the file, not the values of the controls.
 */
#pragma once
// The delivered database with a standard WPS and a customer WPS of the
// test's own (seam, materials, gases, filler metal, flux, PQR, passes,
// English category terms), and a preview that writes what it shows to PDF
// and gives back the text read from that file with QtPdf.
#include "support/DeliveredDatabase.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include "welding/shell/dm_DataModule.h"

#include "common/utlBitMap.h"
#include "common/utlStdReport.h"
#include "common2/db/utlStdDB.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"

#include <QPdfDocument>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class WpsPrintFixture : public ::testing::Test
{
protected:
    // These keys are repeated as literals in the SQL of SetUp, so a change here needs the same
    // change there. Each WPS also shares its key with its seam.
    static constexpr int kStandardWps = 9101;
    static constexpr int kCustomerWps = 9102;
    static constexpr int kEmptyWps = 9103;

    void SetUp() override
    {
        // Comes before the data module, which is told the program's path only and has to connect
        // with the key lying beside it.
        delivered.writeKeyFile();
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        // Both settings outlive a single test in the process, so each test starts from normal
        // output and a cleared report state.
        SetReportNormalOutput(true);
        ClearReportState();
        // Master data comes first, then seam, WPS, build-up and pass, so each row finds the ones
        // it refers to. The texts hold umlauts and are therefore decoded as UTF-8. The numbers are
        // chosen to be told apart in the print: the standard seam has 10 mm with 3 mm cladding on
        // side 1 and 12 mm on side 2, and its second pass has an upper travel speed of 0, that is,
        // an open range. A failing statement ends SetUp and is shown with its text.
        for (const char *sql : {
                 "INSERT INTO kv.qs_auftr (auftrag_id, auftrags_nr, kunde) VALUES (9001, 'A-4711', 'Stahlbau Nord')",
                 "INSERT INTO kv.qs_stoff (werkstoff_id, bezeichnung, werkstoff_nr) VALUES (9001, 'S355J2', '1.0577')",
                 "INSERT INTO kv.qs_stoff (werkstoff_id, bezeichnung, werkstoff_nr) "
                 "VALUES (9002, 'X5CrNi18-10', '1.4301')",
                 "INSERT INTO kv.qs_gas (gas_id, markenname, din_bezeichnung, klassifizierung) "
                 "VALUES (9001, 'Corgon 18', 'ISO 14175', 'M21-ArC-18')",
                 "INSERT INTO kv.qs_gas (gas_id, markenname, din_bezeichnung, klassifizierung) "
                 "VALUES (9002, 'Formiergas', 'ISO 14175', 'N5-NH-5')",
                 "INSERT INTO kv.qs_szw (szw_id, herstellerbez) VALUES (9001, 'Union K 52')",
                 "INSERT INTO kv.qs_pulvr (schwpulver_id, herstellerbez) VALUES (9001, 'UV 421 TT')",
                 "INSERT INTO kv.qs_pqr (pqr_id, pqr_nr, pqr_revision) VALUES (9001, 'PQR-0815', 2)",
                 "UPDATE kv.qs_kateg SET uebersetzung = 'root pass' WHERE kategorie = 'K_WPS_LAGE' AND sprache = 'EN' "
                 "AND begriff = 'Wurzellage'",
                 "UPDATE kv.qs_kateg SET uebersetzung = 'capping pass' WHERE kategorie = 'K_WPS_LAGE' AND sprache = 'EN' "
                 "AND begriff = 'Decklage'",
                 "UPDATE kv.qs_kateg SET uebersetzung = 'spray arc' WHERE kategorie = 'K_WPS_TROPFENUEBERGANG' AND sprache = 'EN' "
                 "AND begriff = 'Sprühlichtbogen'",
                 "UPDATE kv.qs_kateg SET uebersetzung = 'butt weld' WHERE kategorie = 'K_WPS_NAHTART' AND sprache = 'EN' "
                 "AND begriff = 'Stumpfnaht'",
                 "INSERT INTO kv.qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) "
                 "VALUES ('K_SCHWEISSPOSITION', 'EN', 'PA', 'flat', 1)",
                 // The standard WPS: a tube of S355J2 with a stainless side 2.
                 "INSERT INTO kv.qs_naht (naht_id, auftrag_id, werkstoff_1, werkstoff_2, durchmesser_1, durchmesser_2,"
                 " wanddicke_1, plattierung_1, wanddicke_2) VALUES (9101, 1, 9001, 9002, 168.3, 114.3, 10, 3, 12)",
                 "INSERT INTO kv.qs_wps (wps_id, naht_id, wps_nr, revision, wps_type, pqr_id, hersteller, nahtart,"
                 " wolframelektr, wb_vw_temp_von, wb_vw_temp_bis, wb_zl_temp_bis, wb_temp, wb_haltezeit,"
                 " wb_aufheizrate, wb_abkuehlrate, erstellt_durch, erstellt_am, abm_a, abm_b, weitere_info)"
                 " VALUES (9101, 9101, 'WPS-135-001', 1, 'STANDARD_ELECTRIC', 9001, 'Werk Süd', 'Stumpfnaht',"
                 " 'WL 15', 100, 150, 250, 620, 30, 80, 60, 'Meier', '2026-03-05 00:00:00', '60°', '2 mm',"
                 " 'Nach dem Schweißen bürsten')",
                 "INSERT INTO kv.qs_wpsna (wps_nahtaufb_id, wps_id, nahtaufbau, ordnungszahl) "
                 "VALUES (9101, 9101, 'Wurzellage', 10)",
                 "INSERT INTO kv.qs_wpsna (wps_nahtaufb_id, wps_id, nahtaufbau, ordnungszahl) "
                 "VALUES (9102, 9101, 'Decklage', 20)",
                 "INSERT INTO kv.qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, prozess, schwposition, durchmesser,"
                 " strom_von, strom_bis, spannung_von, spannung_bis, geschw_von, geschw_bis, drahtvorschub_v,"
                 " drahtvorschub_b, schutzgas, schutzgasfl_v, schutzgasfl_b, formiergas, formiergasfl_v,"
                 " formiergasfl_b, szw_id, polaritaet, tropfenuebergang, trocknung, impulsstrom_von, impulsstrom_bis,"
                 " pendelbreite) VALUES (9101, 9101, 'MAG-Schweißen', 'PA', '1,0', 100, 150, 20, 25, 10, 20, 8, 0,"
                 " 9001, 12, 15, 9002, 6, 8, 9001, 'DC+', 'Sprühlichtbogen', 'keine', 180, 180, '5 mm')",
                 "INSERT INTO kv.qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, prozess, schwposition, durchmesser,"
                 " strom_von, strom_bis, spannung_von, spannung_bis, geschw_von, geschw_bis, drahtvorschub_v,"
                 " drahtvorschub_b, schutzgas, schutzgasfl_v, schutzgasfl_b, szw_id, polaritaet, tropfenuebergang,"
                 " impulsstrom_von, impulsstrom_bis) VALUES (9102, 9102, 'MAG-Schweißen', 'PA', '1,2', 120, 180, 22,"
                 " 28, 15, 0, 0, 0, 9001, 14, 18, 9001, 'DC+', 'Sprühlichtbogen', 180, 180)",
                 // The customer WPS of order A-4711, welded under flux without gas.
                 "INSERT INTO kv.qs_naht (naht_id, auftrag_id, werkstoff_1, wanddicke_1) VALUES (9102, 9001, 9001, 20)",
                 "INSERT INTO kv.qs_wps (wps_id, naht_id, wps_nr, revision, wps_type) "
                 "VALUES (9102, 9102, 'WPS-121-007', 0, 'ELECTRIC')",
                 "INSERT INTO kv.qs_wpsna (wps_nahtaufb_id, wps_id, nahtaufbau, ordnungszahl) "
                 "VALUES (9103, 9102, 'Decklage', 10)",
                 "INSERT INTO kv.qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, prozess, schwpulver_id, schutzgas) "
                 "VALUES (9103, 9103, 'Unterpulverschweißen', 9001, 0)",
                 // A WPS without passes.
                 "INSERT INTO kv.qs_naht (naht_id, auftrag_id) VALUES (9103, 1)",
                 "INSERT INTO kv.qs_wps (wps_id, naht_id, wps_nr, wps_type) "
                 "VALUES (9103, 9103, 'WPS-LEER', 'STANDARD_ELECTRIC')",
             })
            ASSERT_EQ(ExecSQLEx(QString::fromUtf8(sql), sqlInsertExec), kdbOk) << sql;
    }
    void TearDown() override
    {
        // Clears a handler that a test may have left behind after an early return; it could refer
        // to local variables that no longer exist.
        SetQRPreviewHandler(nullptr);
        dm.reset();
    }

    // Runs `print`, which is to show one report; the text of each page of
    // the PDF the preview wrote (empty when no preview came).
    QStringList printed(const std::function<void()> &print, const QString &name,
                        const std::function<void(TQRPrinter *)> &inPreview = {})
    {
        // The name becomes the file name, so two prints of one test need different names or the
        // second replaces the first.
        const QString pdf = temp.file(name + QStringLiteral(".pdf"));
        int previews = 0;
        // The handler runs inside print(), while the report still exists. It refers to local
        // variables of this call and is valid only until printed() returns.
        SetQRPreviewHandler([&](TQRPrinter *printer) {
            ++previews;
            // Runs before the export, so a test can look at the live report or prepare it again,
            // and the PDF then holds the pages as that left them.
            if (inPreview)
                inPreview(printer);
            QRExportPdf(printer->Pages(), pdf, name);
        });
        print();
        // Taken out at once, since previews and inPreview are gone after the return and a later
        // preview would reach into them.
        SetQRPreviewHandler(nullptr);
        // Exactly one preview is expected: none means that nothing was printed, and a second would
        // write over the same PDF.
        EXPECT_EQ(previews, 1);
        EXPECT_FALSE(ReportState().Running);
        QStringList pages;
        QPdfDocument doc;
        // Without a preview there is no file to load. The empty list then makes the caller's
        // checks for expected text fail too, but its checks for absent text would pass, which is
        // why the count above is checked as well.
        if (previews == 0 || doc.load(pdf) != QPdfDocument::Error::None)
            return pages;
        for (int i = 0; i < doc.pageCount(); ++i)
            pages << doc.getAllText(i).text();
        return pages;
    }
    // Puts a line break between pages, so a text can be searched without knowing the page it
    // landed on.
    static QString joined(const QStringList &pages) { return pages.join(QLatin1Char('\n')); }
    // The path that printed() uses for the same name, for tests that want to open the PDF
    // themselves.
    QString pdfFile(const QString &name) const { return temp.file(name + QStringLiteral(".pdf")); }

    // Members are destroyed from the bottom up, so the units outlive the data module, the database
    // folder and the PDF folder.
    WeldingUnits units;
    DeliveredDatabase delivered;
    std::unique_ptr<TDataMod> dm;
    TempFolder temp;
};
