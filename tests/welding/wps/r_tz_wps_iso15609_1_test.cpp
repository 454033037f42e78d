// The EN ISO 15609-1 print of one WPS, written to PDF and read back in
// German and English: titles and labels of the language, the material, gas,
// filler and PQR texts, thickness and diameter, the pass table's ranges, the
// order and customer only on a customer WPS; a print from the preview finds
// the query's condition once; the WPS window's menu prints its current WPS.
#include "WpsPrintFixture.h"

#include "welding/wps/r_tz_wps_iso15609_1.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common2/adodb/mmADOQuery.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "platform/jet/JetEngine.h"
#include "platform/qr/QRControls.h"
#include "platform/widgets/DBNavigator.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QMenu>

namespace {

class WpsIsoPrint : public WpsPrintFixture
{
protected:
    // Key and language go into the PDF's name, so one test can print several variants without
    // overwriting. Without a sketch argument a null value is passed on.
    QString print(int wpsId, const char *language, const QVariant &sketch = QVariant())
    {
        return joined(printed([&] { PrintWpsIso15609_1(nullptr, wpsId, sketch, QVariant(), QLatin1String(language)); },
                              QStringLiteral("iso_%1_%2").arg(wpsId).arg(QLatin1String(language))));
    }
};

TEST_F(WpsIsoPrint, GermanPrintOfAStandardWps)
{
    ScriptedMessageBoxes boxes;
    const QString text = print(kStandardWps, "DE");
    // The heat ranges follow from the passes in SetUp. The first has 100 to 150 A, 20 to 25 V and
    // 10 to 20 cm/min: 100 * 20 * 60 / 20 is 6000 J/cm, or 0,60 kJ/mm, and 150 * 25 * 60 / 10
    // gives 2,25. The second has no upper speed, so only a limit is printed: 180 * 28 * 60 / 15
    // gives 2,02. The gas flow spans both passes: 12 to 15 and 14 to 18 become 12 - 18.
    for (const char *expected : {
             "Schweißanweisung (WPS)", "WPS-135-001", "PQR-0815 Rev. 2", "Werk Süd", "Bezeichnung des Grundwerkstoffs:",
             "S355J2", "10 mm", "168,3 mm", "Sprühlichtbogen", "Stumpfnaht", "PA", "Wurzellage", "Decklage",
             "MAG-Schweißen", "100 - 150", "20 - 25", "10 - 20", "0,60 - 2,25", "<= 2,02", "DC+",
             "Union K 52", "ISO 14175 M21-ArC-18", "ISO 14175 N5-NH-5", "12 - 18 l/min", "6 - 8 l/min", "WL 15",
             "100 - 150 °C", "250 °C", "620 °C / 30 min", "80 / 60 K/h", "Meier; 05.03.2026", "60°", "2 mm",
             "Nach dem Schweißen bürsten", "Stromart/", "Gasdurchflussmenge", "Einzelheiten für das Schweißen",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The ISO layout names material 1 only, without cladding or side 2.
    for (const char *absent : {"X5CrNi18-10", "10 + 3", "114,3", "Auftrag:", "Kunde:", "Muster", "Welding"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent << "\n" << text.toStdString();
    // The print must run through without asking or reporting anything.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsIsoPrint, EnglishPrintTakesTheCaptionTableAndTranslatedTerms)
{
    ScriptedMessageBoxes boxes;
    const QString text = print(kStandardWps, "EN");
    // The terms for the passes, the arc and the weld type are the ones SetUp writes into the
    // category table, while the captions come from the report's own table. The decimal sign
    // changes with the language too: 0.60 here, 0,60 in the German print.
    for (const char *expected : {
             "Welding Procedure Specification (WPS)", "WPQR No.:", "Parent Metal Designation:", "curent/", "Polarity",
             "Run", "Heat", "Gas Flow Rate:", "MAG welding", "root pass", "capping pass", "spray arc", "butt weld",
             "0.60 - 2.25", "168.3 mm", "Other information:", "name, signature, date",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The unit labels stay as designed; the welding positions stay German.
    EXPECT_TRUE(text.contains(QStringLiteral("cm/min")));
    // SetUp stores "flat" as the English word for PA, so this check would fail as soon as
    // positions were translated.
    EXPECT_FALSE(text.contains(QStringLiteral("flat")));
    for (const char *absent : {"Schweißanweisung (WPS)", "Schweiß-", "0,60", "Wurzellage", "Gasdurchflussmenge"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent << "\n" << text.toStdString();
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsIsoPrint, EnglishCaptionsReplaceOnlyTaggedLabels)
{
    // Made without printing, so the captions can be read straight from the labels after the
    // language is set.
    Trpt_tz_wps_iso15609_1 report;
    // 9 selects the English captions and 7, further down, the German ones.
    report.SetReportLanguage(9);
    const auto caption = [&](const char *name) {
        TQRLabel *l = report.Value(QLatin1String(name));
        EXPECT_NE(l, nullptr) << name;
        return l ? l->Caption : QStringLiteral("<none>");
    };
    EXPECT_EQ(caption("ql_100"), QStringLiteral("Welding Procedure Specification (WPS)"));
    EXPECT_EQ(caption("ql_311"), QString()); // the entry without text empties the caption
    EXPECT_EQ(caption("ql_362"), QStringLiteral("Polarity"));
    EXPECT_EQ(caption("qt_unit_geschw"), QStringLiteral("cm/min"));
    QString text;
    EXPECT_FALSE(report.FindTagText(501, text)); // the own layout's pulsed values are not in this table
    // Counts every entry of the table, so adding or removing a caption means changing this number
    // too.
    EXPECT_EQ(report.CaptionTable().size(), 56u);

    // A second report, because the first one's captions have already been replaced by the English
    // ones.
    Trpt_tz_wps_iso15609_1 german;
    german.SetReportLanguage(7);
    EXPECT_EQ(german.Value(QStringLiteral("ql_100"))->Caption, QStringLiteral("Schweißanweisung (WPS)"));
    // The same label reads "Polarity" in English; in German it holds a single blank, which is not
    // the same as an empty caption.
    EXPECT_EQ(german.Value(QStringLiteral("ql_362"))->Caption, QStringLiteral(" "));
}

TEST_F(WpsIsoPrint, CustomerWpsPrintsOrderCustomerAndFlux)
{
    ScriptedMessageBoxes boxes;
    // This WPS hangs on order A-4711, and its only pass names a flux and a shielding gas of 0.
    const QString text = print(kCustomerWps, "DE");
    for (const char *expected : {"Auftrag:", "A-4711", "Kunde:", "Stahlbau Nord", "WPS-121-007", "UV 421 TT", "20 mm",
                                 "Unterpulverschweißen"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("WPS-135-001")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsIsoPrint, WpsWithoutPassesPrintsTitleAndSummary)
{
    ScriptedMessageBoxes boxes;
    const QString text = print(kEmptyWps, "DE");
    EXPECT_TRUE(text.contains(QStringLiteral("WPS-LEER")));
    EXPECT_TRUE(text.contains(QStringLiteral("Aufheiz- und Abkühlungsraten:")));
    // Flow rates and the process name come from passes, so neither may appear when there are none.
    EXPECT_FALSE(text.contains(QStringLiteral("l/min")));
    EXPECT_FALSE(text.contains(QStringLiteral("MAG")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsIsoPrint, PrintingFromThePreviewAgainKeepsOneCondition)
{
    ScriptedMessageBoxes boxes;
    int firstPages = 0;
    QStringList texts;
    // The callback prepares the report twice more before printed() exports it, so the text checked
    // at the end comes from the last of these runs.
    const QString text = joined(printed(
        [&] { PrintWpsIso15609_1(nullptr, kStandardWps, QVariant(), QVariant(), QStringLiteral("DE")); },
        QStringLiteral("again"), [&](TQRPrinter *printer) {
            // An ASSERT in here leaves only the callback, not the test. If it fails at this point,
            // firstPages stays 0 and the check after the print catches it.
            auto *rep = qobject_cast<TQuickRep *>(printer->Report());
            ASSERT_NE(rep, nullptr);
            firstPages = rep->PageCount();
            for (int i = 0; i < 2; ++i)
                rep->Prepare(qrdPrinter);
            auto *report = dynamic_cast<Trpt_tz_wps_iso15609_1 *>(rep->parent());
            ASSERT_NE(report, nullptr);
            // A condition added anew at each preparation would stand in the SQL more than once by
            // now.
            EXPECT_EQ(report->qry_wps->SQLText().count(QStringLiteral("W.wps_id=")), 1) << report->qry_wps->SQLText().toStdString();
            // Preparing again must replace the pages and not append to them.
            EXPECT_EQ(rep->PageCount(), firstPages);
        }));
    EXPECT_GT(firstPages, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("WPS-135-001")));
    EXPECT_TRUE(text.contains(QStringLiteral("0,60 - 2,25")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsIsoPrint, SketchPictureShowsOnlyWhenItsRowExists)
{
    QImage sketch(120, 60, QImage::Format_RGB32);
    sketch.fill(Qt::black);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    sketch.save(&buffer, "BMP");
    {
        // Written through a connection of its own, which ends with this block, before the print
        // looks for the row.
        JetDatabase engine;
        engine.open(delivered.fileName(), delivered.key(), false);
        JetStatement st = engine.prepareNative(QStringLiteral("INSERT INTO qs_skblb (skizze_id, bild) VALUES (9001, ?)"));
        // Parameters are counted from 0, so this binds the statement's only question mark.
        st.bindBlob(0, bmp);
        st.execute();
    }
    // Closed so that the table is opened anew and can find the row just written through the other
    // connection.
    dm->wtbl_blob_skizze->Close();
    // 9001 is the row inserted above; 9999 has none, so the picture must stay off without stopping
    // the print.
    for (const int id : {9001, 9999}) {
        SCOPED_TRACE(id);
        // Copied out during the preview, while the report can still be reached through its global
        // pointer, and compared after the print.
        bool enabled = false, hasPicture = false;
        printed([&] { PrintWpsIso15609_1(nullptr, kStandardWps, id, QVariant(), QStringLiteral("DE")); },
                QStringLiteral("sketch_%1").arg(id), [&](TQRPrinter *) {
                    auto *report = dynamic_cast<Trpt_tz_wps_iso15609_1 *>(rpt_tz_wps_iso15609_1);
                    ASSERT_NE(report, nullptr);
                    enabled = report->QRImage_1->Enabled;
                    hasPicture = report->QRImage_1->HasPicture();
                    EXPECT_FALSE(report->QRImage_2->Enabled);
                });
        EXPECT_EQ(enabled, id == 9001);
        EXPECT_EQ(hasPicture, id == 9001);
    }
}

// The window prints its current WPS from the menu (both layouts, both
// languages) and from the navigator's language menu.
TEST_F(WpsIsoPrint, WindowMenuPrintsTheCurrentWps)
{
    ScriptedMessageBoxes boxes;
    auto *f = CreateForm<Tw_qs_wps_electric_form>();
    f->SetMode(kWpsStandard, kSampleOrderId);
    f->LocateWps(kStandardWps);
    // The menu prints the current record, so the cases below mean nothing unless the window stands
    // on this WPS.
    ASSERT_EQ(f->wqry_wps->FieldByName(QStringLiteral("wps_id"))->AsInteger(), kStandardWps);
    // The absent text tells the variants apart. X5CrNi18-10 is the material of side 2, which the
    // ISO layout leaves out; the other layout prints both materials and the cladding, hence "10 +
    // 3 / 12 mm" from the navigator's menu. For the English items it is a German text that must be
    // gone.
    const struct
    {
        const char *item;
        const char *expected;
        const char *absent;
    } cases[] = {
        {"mnu_Extras_PrintWps_DE", "Bezeichnung des Grundwerkstoffs:", "X5CrNi18-10"},
        {"mnu_Extras_PrintWps_EN", "Parent Metal Designation:", "Schweißanweisung (WPS)"},
        {"mnu_Extras_PrintWpsKavlin_DE", "S355J2 / X5CrNi18-10", "Welding"},
        {"mnu_Extras_PrintWpsKavlin_EN", "Parent Metal:", "Grundwerkstoff:"},
        {"mnu_PrintLanguage_DE", "10 + 3 / 12 mm", "Parent Metal"},
        {"mnu_PrintLanguage_EN", "Impulse current:", "Impulsstrom:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        auto *item = f->findChild<QAction *>(QLatin1String(c.item));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        // The print runs within trigger(), so the preview comes while printed() still has its
        // handler in place.
        const QString text = joined(printed([&] { item->trigger(); }, QLatin1String(c.item)));
        EXPECT_TRUE(text.contains(QStringLiteral("WPS-135-001"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.absent))) << text.toStdString();
    }
    TwwNavButton *button = f->findChild<TwwDBNavigator *>()->ButtonByName(QStringLiteral("navb_PrintDetail"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(boxes.count(), 0);
    // The window was made here and not by the fixture, so the test detaches it from its source and
    // deletes it while the data module still lives.
    f->NE.MainSource = nullptr;
    delete f;
}

// The save question comes first: Cancel prints nothing and keeps the edit,
// Yes stores it and the print shows the stored text.
TEST_F(WpsIsoPrint, UnsavedChangesAreAskedForBeforePrinting)
{
    auto *f = CreateForm<Tw_qs_wps_electric_form>();
    f->SetMode(kWpsStandard, kSampleOrderId);
    f->SetEditingAllowed(true);
    f->LocateWps(kStandardWps);
    f->wqry_wps->Edit();
    // Changed but not posted: the file still holds "Werk Süd" from SetUp while the window is in
    // edit state.
    f->wqry_wps->FieldByName(QStringLiteral("hersteller"))->SetAsString(QStringLiteral("Werk Nord"));
    auto *item = f->findChild<QAction *>(QStringLiteral("mnu_Extras_PrintWps_DE"));
    ASSERT_NE(item, nullptr);
    {
        ScriptedMessageBoxes boxes{mbCancel};
        int previews = 0;
        // Only counts; the number refers to a local variable, so the handler is removed again
        // before the block ends.
        SetQRPreviewHandler([&](TQRPrinter *) { ++previews; });
        item->trigger();
        SetQRPreviewHandler(nullptr);
        EXPECT_EQ(previews, 0);
        EXPECT_EQ(boxes.count(), 1);
        // Still in edit state, so Cancel neither posted nor dropped the change, and the next block
        // starts from it.
        EXPECT_EQ(f->wqry_wps->State(), dsEdit);
    }
    {
        ScriptedMessageBoxes boxes{mbYes};
        const QString text = joined(printed([&] { item->trigger(); }, QStringLiteral("saved")));
        // The new text has to reach the print, and the question must have been asked once again.
        EXPECT_TRUE(text.contains(QStringLiteral("Werk Nord"))) << text.toStdString();
        EXPECT_EQ(boxes.count(), 1);
    }
    f->NE.MainSource = nullptr;
    delete f;
}

TEST_F(WpsIsoPrint, PrintItemsFollowTheCurrentRecord)
{
    // Removed before the window opens, so its query finds no record. The result is not checked
    // here, but the IsEmpty() check below fails if any row is left.
    ExecSQLEx(QStringLiteral("DELETE FROM kv.qs_wps WHERE wps_type='STANDARD_ELECTRIC'"), sqlInsertExec);
    auto *f = CreateForm<Tw_qs_wps_electric_form>();
    f->SetMode(kWpsStandard, kSampleOrderId);
    EXPECT_TRUE(f->wqry_wps->IsEmpty());
    auto *item = f->findChild<QAction *>(QStringLiteral("mnu_Extras_PrintWpsISO1"));
    ASSERT_NE(item, nullptr);
    // Without a current record both ways to print, the menu item and the navigator button, must be
    // switched off.
    EXPECT_FALSE(item->isEnabled());
    TwwNavButton *button = f->findChild<TwwDBNavigator *>()->ButtonByName(QStringLiteral("navb_PrintDetail"));
    EXPECT_FALSE(button->isEnabled());
    // With nothing to print the item does nothing.
    int previews = 0;
    SetQRPreviewHandler([&](TQRPrinter *) { ++previews; });
    // Called directly because a disabled action does not trigger; the method itself has to cope
    // with an empty query.
    f->PrintCurrentWps(false, QStringLiteral("DE"));
    EXPECT_EQ(previews, 0);
    f->NE.MainSource = nullptr;
    delete f;
}

} // namespace
