// The report text functions over the delivered database with rows of the
// test's own: positions, processes and filler use of a WPS's passes, the
// designations of materials, gases and filler metals, the PQR number, and
// the number texts of a WPS print in the report's own format.
#include "support/DeliveredDatabase.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/wps/u_qs_report_texts.h"

#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/utlStdDB.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Connects a data module to the delivered database, adds rows with ids from 9001 up and calls the
// text functions on them. These write their result into a reference argument, so many tests fill
// it with a marker such as "old" first, to see that it is really replaced or cleared.
class ReportTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The key file has to be there before the data module is built, because the connection is
        // already checked on the next line.
        delivered.writeKeyFile();
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        // The rows are chosen for their edge cases. PA and 111 occur twice in WPS 9001 to prove
        // that duplicates go, one pass has blank position and process, and only PA has an English
        // term. NULL stands in the short name of one gas, the coating type of one filler and the
        // revision of one PQR. The first statement that fails ends the setup and is named.
        for (const char *sql : {
                 "INSERT INTO kv.qs_stoff (werkstoff_id, bezeichnung, werkstoff_nr, gruppe_en2004) "
                 "VALUES (9001, 'S355J2', '1.0577', '1.2')",
                 "INSERT INTO kv.qs_stoff (werkstoff_id, bezeichnung, werkstoff_nr, gruppe_en2004) "
                 "VALUES (9002, 'X5CrNi18-10', '1.4301', '8.1')",
                 "INSERT INTO kv.qs_gas (gas_id, markenname, din_bezeichnung, kurzbezeichnung) "
                 "VALUES (9001, 'Corgon 18', 'ISO 14175-M21-ArC-18', 'M21')",
                 "INSERT INTO kv.qs_gas (gas_id, markenname, din_bezeichnung, kurzbezeichnung) "
                 "VALUES (9002, 'Argon 4.6', 'ISO 14175-I1-Ar', NULL)",
                 "INSERT INTO kv.qs_szw (szw_id, herstellerbez, umhuellungstyp) VALUES (9001, 'Fox EV 50', 'B')",
                 "INSERT INTO kv.qs_szw (szw_id, herstellerbez, umhuellungstyp) VALUES (9002, 'Union K 52', NULL)",
                 "INSERT INTO kv.qs_pqr (pqr_id, pqr_nr, pqr_revision) VALUES (9001, 'PQR-0815', 2)",
                 "INSERT INTO kv.qs_pqr (pqr_id, pqr_nr, pqr_revision) VALUES (9002, 'PQR-0816', 0)",
                 "INSERT INTO kv.qs_pqr (pqr_id, pqr_nr, pqr_revision) VALUES (9003, 'PQR-0817', NULL)",
                 "INSERT INTO kv.qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) "
                 "VALUES ('K_SCHWEISSPOSITION', 'EN', 'PA', 'flat', 1)",
                 // WPS 9001: three passes in two build-up rows; WPS 9002 has none.
                 "INSERT INTO kv.qs_wpsna (wps_nahtaufb_id, wps_id, ordnungszahl) VALUES (9001, 9001, 1)",
                 "INSERT INTO kv.qs_wpsna (wps_nahtaufb_id, wps_id, ordnungszahl) VALUES (9002, 9001, 2)",
                 "INSERT INTO kv.qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, schwposition, prozess, szw_id) "
                 "VALUES (9001, 9001, 'PA', '111', 0)",
                 "INSERT INTO kv.qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, schwposition, prozess, szw_id) "
                 "VALUES (9002, 9002, 'PC', '135', 9001)",
                 "INSERT INTO kv.qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, schwposition, prozess, szw_id) "
                 "VALUES (9003, 9002, 'PA', '111', 0)",
                 "INSERT INTO kv.qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, schwposition, prozess, szw_id) "
                 "VALUES (9004, 9002, '', '', 0)",
                 // A pass of another WPS must not leak into WPS 9001.
                 "INSERT INTO kv.qs_wpsna (wps_nahtaufb_id, wps_id, ordnungszahl) VALUES (9003, 9003, 1)",
                 "INSERT INTO kv.qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, schwposition, prozess, szw_id) "
                 "VALUES (9005, 9003, 'PF', '141', 9002)",
             })
            ASSERT_EQ(ExecSQLEx(QLatin1String(sql), sqlInsertExec), kdbOk) << sql;
    }
    // The data module goes while the database it is connected to still exists.
    void TearDown() override { dm.reset(); }

    WeldingUnits units;
    DeliveredDatabase delivered;
    std::unique_ptr<TDataMod> dm;
};

} // namespace

TEST_F(ReportTexts, PositionsOfAWpsAreDistinctTranslatedAndBlankSeparated)
{
    QString german = "old", english = "old";
    // The passes give PA, PC, PA and a blank. The second PA and the blank drop out, which leaves
    // "PA PC".
    GetWpsPositions(9001, german, &english);
    EXPECT_EQ(german, "PA PC");
    // PC has no English row: the term itself stands.
    EXPECT_EQ(english, "flat PC");
    // Without the English text only the German one is made.
    GetWpsPositions(9001, german);
    EXPECT_EQ(german, "PA PC");
    // A WPS without passes, and one that does not exist, give nothing.
    GetWpsPositions(9002, german, &english);
    // Both texts were filled by the calls above, so this also shows that they are cleared.
    EXPECT_TRUE(german.isEmpty());
    EXPECT_TRUE(english.isEmpty());
}

TEST_F(ReportTexts, AnEmptyTranslationOfAPositionPrintsADash)
{
    // The hook is global, so it is saved here and put back before the result is checked; later
    // tests need the real translation.
    const auto saved = AbstractDBProcedures.TranslateBegriffProc;
    AbstractDBProcedures.TranslateBegriffProc = [](const QString &term, const QString &, const QString &, QObject *,
                                                   QString &text) {
        // Only PC loses its text. The dash in "PA -" keeps its place, so a reader sees that a
        // second position exists. The German text passes through this hook as well.
        text = term == QLatin1String("PC") ? QString() : term;
    };
    QString german;
    GetWpsPositions(9001, german);
    AbstractDBProcedures.TranslateBegriffProc = saved;
    EXPECT_EQ(german, "PA -");
}

TEST_F(ReportTexts, ProcessesAndFillerUseOfTheWpsPasses)
{
    QString text;
    GetWpsProzesse(9001, text);
    // 111 is used by two passes but listed once, and the blank process adds no empty entry.
    // Processes are parted by a semicolon, positions by a blank.
    EXPECT_EQ(text, "111; 135");
    GetWpsFillerUsed(9001, text);
    // One pass with a filler metal is enough for "mit"; the other three have szw_id 0.
    EXPECT_EQ(text, "mit");
    GetWpsProzesse(9002, text);
    EXPECT_TRUE(text.isEmpty());
    GetWpsFillerUsed(9002, text);
    // Without passes the process text is empty, but the filler text still says "ohne".
    EXPECT_EQ(text, "ohne");
}

TEST_F(ReportTexts, MaterialTexts)
{
    QString text = "old";
    GetWerkstoffNr(9001, text);
    EXPECT_EQ(text, "1.0577");
    GetWerkstoffNr(0, text);
    EXPECT_TRUE(text.isEmpty());
    GetWerkstoffText(9002, text);
    // The number comes first and the designation follows in brackets.
    EXPECT_EQ(text, "1.4301 (X5CrNi18-10)");
    GetWerkstoffText(424242, text);
    EXPECT_TRUE(text.isEmpty());

    // Three different letters, so one comparison of the joined string shows whether any of the
    // three was touched.
    QString designation = "d", number = "n", group = "g";
    GetWerkstoffData(0, designation, number, group);
    EXPECT_EQ(designation + number + group, "dng"); // id 0 changes nothing
    GetWerkstoffData(9001, designation, number, group);
    EXPECT_EQ(designation, "S355J2");
    EXPECT_EQ(number, "1.0577");
    EXPECT_EQ(group, "1.2");
    GetWerkstoffData(424242, designation, number, group);
    // An unknown id clears all three texts, unlike id 0, which leaves them alone. Callers that
    // rely on one of these must not be given the other.
    EXPECT_TRUE((designation + number + group).isEmpty());

    // The flag decides whether the second material counts at all. Even when it does, a second one
    // equal to the first or null adds nothing, so no "S355J2 / S355J2" and no trailing slash is
    // printed.
    EXPECT_EQ(WpsParentMetalText(false, 9001, 9002), "S355J2");
    EXPECT_EQ(WpsParentMetalText(true, 9001, 9002), "S355J2 / X5CrNi18-10");
    EXPECT_EQ(WpsParentMetalText(true, 9001, 9001), "S355J2");
    EXPECT_EQ(WpsParentMetalText(true, 9001, QVariant()), "S355J2");
    EXPECT_EQ(WpsParentMetalText(true, QVariant(), QVariant()), "");
}

TEST_F(ReportTexts, GasAndFillerMetalTexts)
{
    struct Case
    {
        int id;
        bool standard;
        const char *text;
    };
    // The flag picks the standard designation or the short name for the brackets. Gas 9002 has no
    // short name, so the brackets go too and "Argon 4.6" stands alone. An unknown id and id 0 both
    // clear the old text.
    for (const Case &c : {Case{9001, true, "Corgon 18 (ISO 14175-M21-ArC-18)"}, Case{9001, false, "Corgon 18 (M21)"},
                          Case{9002, false, "Argon 4.6"}, Case{9002, true, "Argon 4.6 (ISO 14175-I1-Ar)"},
                          Case{424242, true, ""}, Case{0, true, ""}}) {
        QString text = "old";
        GetGasText(c.id, c.standard, text);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.id << c.standard;
    }
    QString text = "old";
    GetSzwText(9001, text);
    EXPECT_EQ(text, "Fox EV 50 (B)");
    GetSzwText(9002, text);
    // A NULL coating type leaves no empty brackets behind.
    EXPECT_EQ(text, "Union K 52");
    GetSzwText(424242, text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(ReportTexts, PqrNumberWithItsRevision)
{
    struct Case
    {
        int id;
        const char *text;
    };
    // Only a revision above zero is printed; 0 and NULL both leave the bare number.
    for (const Case &c : {Case{9001, "PQR-0815 Rev. 2"}, Case{9002, "PQR-0816"}, Case{9003, "PQR-0817"},
                          Case{424242, ""}, Case{0, ""}}) {
        QString text = "old";
        GetPqrNrText(c.id, text);
        EXPECT_EQ(text, QLatin1String(c.text)) << c.id;
    }
}

// The number texts need no database, but are written in the report's format
// whatever the machine's locale says.
TEST(ReportNumberTexts, FollowTheReportLanguageNotTheLocale)
{
    const QLocale saved;
    // With a default locale that writes a decimal point, the commas expected below can only come
    // from the format passed in.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const TFormatSettings de = ReportFormatSettings(7), en = ReportFormatSettings(9);

    // The lower value pairs the smaller current and voltage with the higher speed: 100 * 20 * 60 /
    // (20 * 10000) = 0.60. The upper one does the reverse: 150 * 25 * 60 / (10 * 10000) = 2.25.
    EXPECT_EQ(WpsHeatInputText(100, 150, 20, 25, 10, 20, de), "0,60 - 2,25");
    EXPECT_EQ(WpsHeatInputText(100, 150, 20, 25, 10, 20, en), "0.60 - 2.25");
    // A speed of 0 makes its bound impossible to compute. Without the 20 the lower value is gone
    // and "<= 2,25" remains; without the 10 only ">= 0,60" does.
    EXPECT_EQ(WpsHeatInputText(100, 150, 20, 25, 10, 0, de), "<= 2,25");
    EXPECT_EQ(WpsHeatInputText(100, 150, 20, 25, 0, 20, de), ">= 0,60");
    EXPECT_EQ(WpsHeatInputText(100, 150, 20, 25, 0, 0, de), "");

    EXPECT_EQ(WpsWireFeedText(8, 0, de), "8");
    EXPECT_EQ(WpsWireFeedText(0, 0, de), "");
    EXPECT_EQ(WpsWireFeedText(7.5, 10.25, de), "7,5 - 10,25");
    // At most four decimals are kept and rounded, so 7.123456 becomes 7.1235, while 7.5 gets no
    // zeros added.
    EXPECT_EQ(WpsWireFeedText(7.123456, 0, en), "7.1235");

    EXPECT_EQ(WpsThicknessText(true, 10, 3, 12, 0, de), "10 + 3 / 12 mm");
    // Without a second side the cladding of 3 is left out as well, not only the 12.
    EXPECT_EQ(WpsThicknessText(false, 10, 3, 12, 0, de), "10 mm");
    // The second side has a cladding of 1.5 but no thickness, so it is dropped as a whole.
    EXPECT_EQ(WpsThicknessText(true, 7.5, 0, 0, 1.5, de), "7,5 mm");
    EXPECT_EQ(WpsThicknessText(true, 0, 0, 0, 0, de), "");
    // The 12 of the second side does not move up when the first side has no thickness.
    EXPECT_EQ(WpsThicknessText(false, 0, 0, 12, 0, de), "");
    EXPECT_EQ(WpsDiameterText(false, 168.3, 114.3, de), "168,3 mm");
    EXPECT_EQ(WpsDiameterText(true, 168.3, 114.3, en), "168.3 / 114.3 mm");
    EXPECT_EQ(WpsDiameterText(true, 0, 0, de), "");
    QLocale::setDefault(saved);
}
