// Whole certificates through the entry point on a real database file: the
// choice of the calculator, the cleared and written range fields of the
// certificate rows, the German messages with their field and page, check
// only, two test pieces, and rows of datasets that lack fields.
#include "support/DeliveredDatabase.h"
#include "support/ScriptedMessageBoxes.h"

#include "welding/qualification/CalcGeltungsbereich.h"
#include "welding/qualification/TGeltungCalculator2004.h"
#include "welding/shell/dm_DataModule.h"

#include "common2/core/kvcCommonComp.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

std::string s(const QString &q) { return q.toStdString(); }

const char *const kCertSql =
    "SELECT Qs_z_prf.*, Qs_z_287.zeug_regelwerk, Qs_z_287.cert_type, Qs_z_287.werkstoff_gruppe, "
    "Qs_z_287.halbzeug, Qs_z_287.bruchprf_jn, Qs_z_287.werkstoff_1 "
    "FROM qs_z_287 Qs_z_287 INNER JOIN qs_z_prf Qs_z_prf ON Qs_z_287.zeugnis_id = Qs_z_prf.zeugnis_id "
    "WHERE Qs_z_287.zeugnis_id = %1 ORDER BY Qs_z_prf.zeugnis_teil_nr";

TEST(GeltungEntryChoice, StandardDecidesBeforeTheCertificateType)
{
    using K = TGeltungCalculatorKind;
    struct Case { const char *standard, *type; K expected; };
    const Case cases[] = {
        {"EN ISO 9606-4", "CERT2004", K::Calc9606_3_4},
        {"EN ISO 9606-3", "CERT", K::Calc9606_3_4},
        {"EN ISO 9606-5", "PLAN2004", K::Calc9606_3_4},
        {"EN 287-1", "CERT2004", K::Calc2004},
        {"EN ISO 9606-2", "PLAN2004", K::Calc2004},
        {"AD 2000 HP 3", "DGR2004", K::Calc2004},
        {"EN 287-1:2004", "CERT", K::Calc287},
        {"EN 287-1", "PLAN", K::Calc287},
        {"EN 287-1", "cert2004", K::Calc287},
        {"EN 287-1", "", K::Calc287},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseGeltungCalculator(c.standard, c.type), c.expected) << c.standard << " " << c.type;
}

class GeltungEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(delivered.fileName(), delivered.key(), false);
        // The product forms and the processes are delivered.
        db.execute("INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung) VALUES "
                   "('K_PROZESS', 'EN287', 'MAG-Schweißen + WIG-Schweißen', '135/141')");
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro", "-cs", delivered.connectionString()},
                                        delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        savedLog = FrameworkGlobals.WriteLogProc;
        FrameworkGlobals.WriteLogProc = [this](const QString &text, TDebugOptions, int) {
            log << text;
            return true;
        };
    }
    void TearDown() override { FrameworkGlobals.WriteLogProc = savedLog; }

    // A certificate with one or two test pieces: the header's values and each piece's.
    void addCertificate(int id, const QVariantMap &header, const QList<QVariantMap> &pieces)
    {
        QVariantMap h = header;
        h["zeugnis_id"] = id;
        insert("qs_z_287", h);
        int nr = 1;
        for (QVariantMap p : pieces) {
            p["zeugnis_id"] = id;
            p["zeugnis_teil_nr"] = nr++;
            insert("qs_z_prf", p);
        }
    }
    void insert(const QString &table, const QVariantMap &values)
    {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << "?";
        db.execute("INSERT INTO " + table + " (" + values.keys().join(", ") + ") VALUES (" + marks.join(", ") + ")",
                   values.values());
    }
    std::unique_ptr<TADOQuery> openCertificate(int id)
    {
        auto q = std::make_unique<TADOQuery>();
        q->SetConnection(dm->db_ADO);
        q->SetSQLText(QString::fromLatin1(kCertSql).arg(id));
        q->Open();
        return q;
    }
    // Runs the window's call on the certificate's first row and posts it.
    bool calculate(int id, QString &field, int &page)
    {
        auto q = openCertificate(id);
        q->Edit();
        const bool ok = CalcGeltungsbereich(q.get(), q.get(), nullptr, false, field, page, true);
        q->Post();
        return ok;
    }
    // What the file holds now for a test piece.
    QVariant stored(int id, const QString &column, int piece = 1)
    {
        auto q = openCertificate(id);
        q->MoveBy(piece - 1);
        return q->FieldByName(column)->Value();
    }
    QString text(int id, const QString &column, int piece = 1) { return stored(id, column, piece).toString(); }

    static QVariantMap plate287()
    {
        return {{"zeug_regelwerk", "EN 287-1"}, {"cert_type", "CERT2004"}, {"werkstoff_gruppe", "1.2"}};
    }
    static QVariantMap piece(const QString &nahtart, double t, const QString &positions)
    {
        return {{"prozess", "MAG-Schweißen"}, {"zeugnis_nahtart", nahtart}, {"dicke", t},
                {"schwposition", positions}, {"szw_gruppe", "S"}, {"badsicherung", "ss nb"}};
    }

    WeldingUnits units;
    DeliveredDatabase delivered;
    JetDatabase db;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TDataMod> dm;
    TWriteLogProc savedLog;
    QStringList log;
};

} // namespace

TEST_F(GeltungEntry, PlateButtWeldAfterEn287_1)
{
    addCertificate(1, plate287(), {piece("P BW", 10, "PA/PF")});
    QString field;
    int page = -1;
    ASSERT_TRUE(calculate(1, field, page));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(s(text(1, "gb_werkstoffgr")), "1.1, 1.2, 1.4");
    EXPECT_EQ(s(text(1, "gb_halbzeug")), "P, T");
    EXPECT_EQ(s(text(1, "gb_nahtart")), "BW, FW");
    EXPECT_EQ(s(text(1, "gb_prozess")), "135, 136 (nur M)");
    EXPECT_EQ(s(text(1, "gb_szw_1")), "S, M");
    EXPECT_EQ(s(text(1, "gb_schwposition")), "PA, PB, PF");
    EXPECT_EQ(s(text(1, "gb_badsicherung")), "ss nb, ss mb, bs (FW: sl, ml)");
    EXPECT_EQ(stored(1, "gb_dicke_von").toDouble(), 3.0);
    EXPECT_EQ(stored(1, "gb_dicke_bis").toDouble(), 20.0);
    // Pipes from 150 mm in what both positions give there; nothing from 500 mm under EN 287-1.
    EXPECT_EQ(stored(1, "gb_durchm_von").toDouble(), 150.0);
    EXPECT_EQ(s(text(1, "gb_durchm_rem")), "PA, PB");
    EXPECT_TRUE(stored(1, "gb_durchm_bis").isNull());
    EXPECT_TRUE(stored(1, "gb_durchm2_von").isNull());
    EXPECT_EQ(s(text(1, "zeugnis_bez")), "EN 287-1 135 P BW 1.2 S t10 PA/PF ss nb");
}

TEST_F(GeltungEntry, EmptyStandardStopsAfterClearingTheRanges)
{
    QVariantMap header = plate287();
    header.remove("zeug_regelwerk");
    QVariantMap p = piece("P BW", 10, "PA");
    p["gb_prozess"] = "alt";
    p["gb_dicke_von"] = 99.0;
    p["zeugnis_bez"] = "alt";
    addCertificate(1, header, {p});
    QString field;
    int page = -1;
    EXPECT_FALSE(calculate(1, field, page));
    EXPECT_EQ(s(field), "zeug_regelwerk");
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(stored(1, "gb_prozess").isNull());
    EXPECT_TRUE(stored(1, "gb_dicke_von").isNull());
    EXPECT_TRUE(stored(1, "zeugnis_bez").isNull());
}

TEST_F(GeltungEntry, FailureShowsAllMessagesInOneBoxUnlessSilent)
{
    QVariantMap p = piece("P BW", 10, "PA/PZ");
    p["prozess"] = "Laserschweißen";
    addCertificate(1, plate287(), {p});
    boxes.answer(mbOK);
    auto q = openCertificate(1);
    q->Edit();
    QString field;
    int page = -1;
    EXPECT_FALSE(CalcGeltungsbereich(q.get(), q.get(), nullptr, false, field, page, false));
    q->Cancel();
    ASSERT_EQ(boxes.count(), 1);
    const QStringList lines = boxes.last().text.split("\r\n");
    EXPECT_EQ(lines,
              QStringList({"Es fehlt eine EN287-Bezeichnung für Laserschweißen!",
                           "Bitte den Eintrag unter Kennzeichenpflege in der Kategorie K_PROZESS ergänzen.",
                           "Für das Schweißverfahren Laserschweißen ist die Norm nicht ausgelegt!",
                           "Die Schweißposition PZ ist für die Nahtart BW und das Halbzeug P nicht zulässig!"}));
    EXPECT_EQ(s(field), "prozess");
    EXPECT_EQ(page, 1);
}

TEST_F(GeltungEntry, MissingTranslationNamesTheCategoryDescription)
{
    db.execute("INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung) VALUES "
               "('K_KATEGORIE', 'DE', 'K_PROZESS', 'Prozeßbezeichnung')");
    QVariantMap p = piece("P BW", 10, "PA");
    p["prozess"] = "Laserschweißen";
    addCertificate(1, plate287(), {p});
    auto q = openCertificate(1);
    q->Edit();
    QString errors, field;
    int page = -1;
    EXPECT_FALSE(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors, field, page));
    EXPECT_TRUE(errors.startsWith("Es fehlt eine EN287-Bezeichnung für Laserschweißen!\r\nBitte den Eintrag unter "
                                  "Kennzeichenpflege in der Kategorie Prozeßbezeichnung ergänzen.\r\n"))
        << s(errors);
    // The term itself stands for the process number in the designation.
    EXPECT_TRUE(q->FieldByName("zeugnis_bez")->AsString().startsWith("EN 287-1 Laserschweißen P BW"));
}

TEST_F(GeltungEntry, StandardsAndEditions)
{
    struct Case { const char *standard; bool ok; const char *message; const char *designation; };
    const Case cases[] = {
        {"EN 287-1:2004", false, "Die Ausgabe 2004 ist in der Berechnungsvorschrift nicht berücksichtigt!",
         "EN 287-1 135"},
        {"EN 287-1: 2004 ", false, "Die Ausgabe 2004 ist in der Berechnungsvorschrift nicht berücksichtigt!",
         "EN 287-1 135"},
        {"EN 287-1:1992", true, "", "EN 287-1 135"},
        {"DIN 8560", false,
         "Eingabe DIN 8560 ist für das Regelwerk nicht zulässig!\r\nBerechnung wird nach EN 287-1 fortgeführt.",
         "EN 287-1 135"},
        {"AD 2000 HP 3", true, "", "AD 2000 HP 3 135"},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.standard);
        QVariantMap h = plate287();
        h["zeug_regelwerk"] = c.standard;
        h["bruchprf_jn"] = 1;
        addCertificate(id, h, {piece("P BW", 10, "PA")});
        auto q = openCertificate(id);
        q->Edit();
        QString errors, field;
        int page = -1;
        EXPECT_EQ(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors, field, page), c.ok);
        EXPECT_EQ(s(errors), c.message);
        EXPECT_TRUE(q->FieldByName("zeugnis_bez")->AsString().startsWith(c.designation))
            << s(q->FieldByName("zeugnis_bez")->AsString());
        EXPECT_FALSE(q->FieldByName("gb_dicke_von")->IsNull());
        q->Cancel();
        ++id;
    }
}

TEST_F(GeltungEntry, CalculatorsNotInThisProgramAreRefusedWithAMessage)
{
    QVariantMap h = plate287();
    h["zeug_regelwerk"] = "EN ISO 9606-4";
    addCertificate(1, h, {piece("P BW", 10, "PA")});
    QString field;
    int page = -1;
    EXPECT_FALSE(calculate(1, field, page));
    EXPECT_EQ(s(field), "zeug_regelwerk");
    auto q = openCertificate(1);
    q->Edit();
    QString errors;
    CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors, field, page);
    EXPECT_EQ(s(errors), "Für das Regelwerk EN ISO 9606-4 ist keine Berechnung des Geltungsbereichs vorhanden!");
    q->Cancel();
}

TEST_F(GeltungEntry, CheckOnlyChangesNoFieldButGivesTheSameErrors)
{
    QVariantMap p = piece("P BW", -2, "PA");
    p["gb_prozess"] = "alt";
    addCertificate(1, plate287(), {p});
    auto q = openCertificate(1);
    QString errors, field;
    int page = -1;
    EXPECT_FALSE(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, true, errors, field, page));
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(s(q->FieldByName("gb_prozess")->AsString()), "alt");
    EXPECT_TRUE(q->FieldByName("gb_schwposition")->IsNull());
    QString errors2, field2;
    int page2 = -1;
    q->Edit();
    EXPECT_FALSE(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors2, field2, page2));
    EXPECT_EQ(s(errors), s(errors2));
    EXPECT_EQ(s(errors), "Eingabe -2,0 ist für die Dicke nicht zulässig!");
    EXPECT_EQ(s(field), "dicke");
    EXPECT_EQ(page, 1);
    EXPECT_EQ(s(q->FieldByName("gb_schwposition")->AsString()), "PA, PB");
    q->Cancel();
}

TEST_F(GeltungEntry, PlatesQualifyPipeBandsPerRuleSet)
{
    struct Case { const char *standard, *group, *positions; const char *halbzeug; QVariant von, rem, von2, rem2; };
    const Case cases[] = {
        {"EN ISO 9606-2", "22.1", "PE", "P, T", 150.0, "PA, PB, PC", 500.0, "PD, PE, PF"},
        {"EN 287-1", "1.2", "PE", "P, T", 150.0, "PA, PB, PC", 500.0, "PF"},
        // PF on a plate: only the 150 mm band and its remark under EN 287-1.
        {"EN 287-1", "1.2", "PF", "P, T", 150.0, "PA, PB", QVariant(), QVariant()},
        // PG under EN ISO 9606-2: only the 500 mm band, with its remark.
        {"EN ISO 9606-2", "23", "PG", "P, T", QVariant(), QVariant(), 500.0, "PG"},
        {"AD 2000", "1.2", "PF", "P", QVariant(), QVariant(), QVariant(), QVariant()},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.standard) + " " + c.positions);
        QVariantMap h = plate287();
        h["zeug_regelwerk"] = c.standard;
        h["werkstoff_gruppe"] = c.group;
        QVariantMap p = piece("P BW", 4, c.positions);
        p["prozess"] = "WIG-Schweißen";
        addCertificate(id, h, {p});
        QString field;
        int page = -1;
        EXPECT_TRUE(calculate(id, field, page)) << s(field);
        EXPECT_EQ(s(text(id, "gb_halbzeug")), c.halbzeug);
        EXPECT_EQ(stored(id, "gb_durchm_von"), c.von);
        EXPECT_EQ(stored(id, "gb_durchm_rem"), c.rem);
        EXPECT_EQ(stored(id, "gb_durchm2_von"), c.von2);
        EXPECT_EQ(stored(id, "gb_durchm2_rem"), c.rem2);
        ++id;
    }
}

TEST_F(GeltungEntry, PipesThicknessDiameterAndDesignation)
{
    struct Case { double t, d; bool ok; QVariant von, bis; const char *halbzeug, *message, *bez; };
    const Case cases[] = {
        {3, 25, true, 25.0, 50.0, "T", "", "EN 287-1 135 T BW 1.2 S t3 D25 PA ss nb"},
        {3, 40, true, 25.0, QVariant(), "T, P", "", "EN 287-1 135 T BW 1.2 S t3 D40 PA ss nb"},
        {12.96, 60, true, 30.0, QVariant(), "T, P", "", "EN 287-1 135 T BW 1.2 S t13 D60 PA ss nb"},
        {12.04, 168.3, true, 84.15, QVariant(), "T, P", "", "EN 287-1 135 T BW 1.2 S t12 D168,3 PA ss nb"},
        // A diameter equal to the thickness is accepted.
        {12.5, 12.5, true, 12.5, 25.0, "T", "", "EN 287-1 135 T BW 1.2 S t12,5 D12,5 PA ss nb"},
        {8, 6, false, QVariant(), QVariant(), "T", "Durchmesser soll größer als die Dicke sein!", ""},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.t) + " / " + std::to_string(c.d));
        QVariantMap p = piece("T BW", c.t, "PA");
        p["durchmesser"] = c.d;
        addCertificate(id, plate287(), {p});
        auto q = openCertificate(id);
        q->Edit();
        QString errors, field;
        int page = -1;
        EXPECT_EQ(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors, field, page), c.ok);
        EXPECT_EQ(s(errors), c.message);
        EXPECT_EQ(q->FieldByName("gb_durchm_von")->Value(), c.von);
        EXPECT_EQ(q->FieldByName("gb_durchm_bis")->Value(), c.bis);
        EXPECT_EQ(s(q->FieldByName("zeugnis_bez")->AsString()), c.bez);
        EXPECT_EQ(s(q->FieldByName("gb_halbzeug")->AsString()), c.halbzeug);
        q->Cancel();
        ++id;
    }
}

TEST_F(GeltungEntry, PipeInPfAndPcQualifiesTheInclinedPosition)
{
    int id = 1;
    for (const char *positions : {"PF/PC", "PC / PF", "PF/PC/PA"}) {
        QVariantMap p = piece("T BW", 5, positions);
        p["durchmesser"] = 114.3;
        addCertificate(id, plate287(), {p});
        QString field;
        int page = -1;
        EXPECT_TRUE(calculate(id, field, page));
        const QString range = text(id, "gb_schwposition");
        EXPECT_EQ(range.endsWith(", H-L045"), QString(positions) != "PF/PC/PA") << positions << " " << s(range);
        ++id;
    }
}

TEST_F(GeltungEntry, TwoTestPiecesWithDifferentProcesses)
{
    QVariantMap h = plate287();
    h["zeug_regelwerk"] = "EN ISO 9606-2";
    h["werkstoff_gruppe"] = "23.1";
    QVariantMap p1 = piece("T BW", 3, "PA");
    p1["durchmesser"] = 60.0;
    p1["prozess"] = "WIG-Schweißen";
    p1["stromart"] = "AC";
    QVariantMap p2 = piece("T BW", 10, "PC");
    p2["durchmesser"] = 60.0;
    p2["szw_gruppe"] = "";
    p2["gb_dicke_von"] = 0.1;   // stale values of an earlier run
    addCertificate(1, h, {p1, p2});

    auto first = openCertificate(1);
    auto second = openCertificate(1);
    second->Next();
    first->Edit();
    second->Edit();
    QString errors, field;
    int page = -1;
    EXPECT_TRUE(CalcGeltungsbereichEx(first.get(), first.get(), second.get(), second.get(), false, false, errors,
                                      field, page))
        << s(errors);
    EXPECT_EQ(s(first->FieldByName("gb_prozess")->AsString()), "141 AC");
    EXPECT_EQ(s(first->FieldByName("gb_werkstoffgr")->AsString()), "21, 22, 23");
    EXPECT_EQ(s(second->FieldByName("gb_werkstoffgr")->AsString()), "21, 22, 23");
    EXPECT_EQ(s(second->FieldByName("gb_prozess")->AsString()), "135");
    EXPECT_EQ(s(second->FieldByName("gb_szw_1")->AsString()), "");
    EXPECT_EQ(second->FieldByName("gb_dicke_von")->AsFloat(), 6.0);
    // The remark joins both processes with the thickness of both pieces, cut to its column.
    EXPECT_EQ(s(second->FieldByName("gb_dicke_rem")->AsString()),
              s(QString("WIG-Schweißen/MAG-Schweißen: >= 1,5").left(20)));
    EXPECT_EQ(s(second->FieldByName("zeugnis_bez")->AsString()), "EN ISO 9606-2 135 T BW 23.1 nm t10 D60 PC ss nb");
    first->Post();
    second->Post();
}

TEST_F(GeltungEntry, TwoProcessesInOneTestPiece)
{
    QVariantMap p = piece("T BW", 8, "PA");
    p["prozess"] = "MAG-Schweißen + WIG-Schweißen";
    p["durchmesser"] = 100.0;
    addCertificate(1, plate287(), {p});
    QString field;
    int page = -1;
    EXPECT_TRUE(calculate(1, field, page));
    EXPECT_EQ(s(text(1, "gb_prozess")), "135, 136 (nur M)/141");
    EXPECT_EQ(s(text(1, "zeugnis_bez")), "EN 287-1 135/141 T BW 1.2 S t8 D100 PA ss nb");
}

TEST_F(GeltungEntry, Ad2000FractureTestAndMaterialNote)
{
    QVariantMap h = plate287();
    h["zeug_regelwerk"] = "AD 2000 HP 3";
    h["werkstoff_gruppe"] = "8.1";
    h["bruchprf_jn"] = 0;
    addCertificate(1, h, {piece("P BW", 10, "PA")});
    QString errors, field;
    int page = -1;
    auto q = openCertificate(1);
    q->Edit();
    EXPECT_FALSE(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors, field, page));
    EXPECT_EQ(s(errors), "Wenn AD HP3 -Zeugnis und Schweißverfahren 135 ist die Bruchprüfung Pflicht!");
    EXPECT_EQ(s(field), "bruchprf_jn");
    EXPECT_EQ(page, 3);
    EXPECT_EQ(s(q->FieldByName("hinweis")->AsString()),
              "AD HP schließt W-Gruppe 9.2 und 9.3 nur ein, wenn SZW der W-Gruppen 8 oder 10 genutzt werden.");
    EXPECT_EQ(s(q->FieldByName("gb_badsicherung")->AsString()), "ss mb, ss nb, bs gg, bs ng");
    EXPECT_EQ(s(q->FieldByName("gb_halbzeug")->AsString()), "P");
    EXPECT_EQ(q->FieldByName("gb_dicke_von")->AsFloat(), 0.0);
    EXPECT_TRUE(q->FieldByName("gb_dicke_bis")->IsNull());
    q->Cancel();
}

TEST_F(GeltungEntry, MessagesOfTheInputChecks)
{
    struct Case { const char *key, *value; const char *message; const char *field; };
    const Case cases[] = {
        {"zeugnis_nahtart", "", "Geben Sie ein Halbzeug ein!", "halbzeug"},
        {"zeugnis_nahtart", "X BW", "Eingabe ist für das Halbzeug nicht zulässig!\r\nBerechnung abgebrochen.",
         "halbzeug"},
        {"zeugnis_nahtart", "P XW", "Eingabe XW ist für die Nahtart nicht zulässig!\r\nBerechnung abgebrochen.",
         "zeugnis_nahtart"},
        {"prozess", "", "Geben Sie ein Schweißverfahren ein!", "prozess"},
        {"schwposition", "", "Geben Sie eine Schweißposition ein!", "schwposition"},
        {"badsicherung", "", "Geben Sie Schweißnahteinzelheiten ein!", "badsicherung"},
        {"badsicherung", "sl", "Die Schweißnahteinzelheiten sl sind für die Nahtart BW nicht zulässig!",
         "badsicherung"},
        {"dicke", nullptr, "Sie haben keinen Wert für die Dicke eingegeben!", "dicke"},
        {"werkstoff_gruppe", "21",
         "Für die Schweißerprüfung nach EN 287-1\r\ndürfen nur Werkstoffe aus der Gruppe 1 - 11 gewählt werden.",
         "werkstoff_1"},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "null"));
        QVariantMap h = plate287();
        QVariantMap p = piece("P BW", 10, "PA");
        QVariantMap &target = h.contains(c.key) ? h : p;
        target[c.key] = c.value ? QVariant(QString::fromUtf8(c.value)) : QVariant();
        addCertificate(id, h, {p});
        auto q = openCertificate(id);
        q->Edit();
        QString errors, field;
        int page = -1;
        EXPECT_FALSE(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors, field, page));
        EXPECT_TRUE(errors.split("\r\n").join("|").contains(QString::fromUtf8(c.message).split("\r\n").join("|")))
            << s(errors);
        EXPECT_EQ(s(field), c.field);
        q->Cancel();
        ++id;
    }
}

TEST_F(GeltungEntry, BareJointTakesTheProductFormOfTheHeader)
{
    QVariantMap h = plate287();
    h["halbzeug"] = "Rohr";
    QVariantMap p = piece("BW", 5, "PA");
    p["durchmesser"] = 30.0;
    addCertificate(1, h, {p});
    QString field;
    int page = -1;
    EXPECT_TRUE(calculate(1, field, page)) << s(field);
    EXPECT_EQ(s(text(1, "gb_halbzeug")), "T, P");
    EXPECT_EQ(s(text(1, "zeugnis_bez")), "EN 287-1 135 T BW 1.2 S t5 D30 PA ss nb");
}

TEST_F(GeltungEntry, DatasetWithoutMostFieldsReadsNullAndSkipsWrites)
{
    TDataSet row;
    row.AddFieldDef("zeug_regelwerk", ftString, 40);
    row.AddFieldDef("cert_type", ftString, 10);
    row.AddFieldDef("zeugnis_nahtart", ftString, 10);
    row.AddFieldDef("gb_prozess", ftString, 20);
    row.CreateDataSet();
    row.Append();
    row.FieldByName("zeug_regelwerk")->SetAsString("EN 287-1");
    row.FieldByName("cert_type")->SetAsString("CERT2004");
    row.FieldByName("zeugnis_nahtart")->SetAsString("P BW");
    QString errors, field;
    int page = -1;
    EXPECT_FALSE(CalcGeltungsbereichEx(&row, &row, nullptr, nullptr, false, false, errors, field, page));
    EXPECT_EQ(errors.split("\r\n"),
              QStringList({"Für die Schweißerprüfung nach EN 287-1", "dürfen nur Werkstoffe aus der Gruppe 1 - 11 gewählt werden.",
                           "Geben Sie ein Schweißverfahren ein!", "Geben Sie eine Schweißposition ein!",
                           "Geben Sie Schweißnahteinzelheiten ein!"}));
    EXPECT_EQ(s(field), "werkstoff_1");
}

TEST_F(GeltungEntry, ExceptionEndsTheCalculationWithItsTextAndIsLogged)
{
    // An output whose range column has the wrong type: the write fails inside the calculation.
    TDataSet row;
    row.AddFieldDef("zeug_regelwerk", ftString, 40);
    row.AddFieldDef("cert_type", ftString, 10);
    row.AddFieldDef("zeugnis_nahtart", ftString, 10);
    row.AddFieldDef("werkstoff_gruppe", ftString, 10);
    row.AddFieldDef("gb_werkstoffgr", ftInteger);
    row.CreateDataSet();
    row.Append();
    row.FieldByName("zeug_regelwerk")->SetAsString("EN 287-1");
    row.FieldByName("cert_type")->SetAsString("CERT2004");
    row.FieldByName("zeugnis_nahtart")->SetAsString("P BW");
    row.FieldByName("werkstoff_gruppe")->SetAsString("1.2");
    QString errors, field;
    int page = -1;
    EXPECT_FALSE(CalcGeltungsbereichEx(&row, &row, nullptr, nullptr, false, false, errors, field, page));
    ASSERT_TRUE(errors.startsWith("Berechnung abgebrochen: ")) << s(errors);
    EXPECT_GT(errors.size(), QString("Berechnung abgebrochen: ").size());
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(s(log.first()), s(errors));
}

TEST_F(GeltungEntry, OutputInBrowseModeIsPutIntoEditMode)
{
    addCertificate(1, plate287(), {piece("P BW", 10, "PA")});
    auto q = openCertificate(1);
    QString field;
    int page = -1;
    EXPECT_TRUE(CalcGeltungsbereich(q.get(), q.get(), nullptr, false, field, page, true));
    EXPECT_EQ(q->State(), dsEdit);
    q->Post();
    EXPECT_EQ(s(text(1, "gb_schwposition")), "PA, PB");
}

TEST_F(GeltungEntry, MaterialGroupsOfABaseMaterialPerRuleSet)
{
    db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en287, gruppe_en2004) "
               "VALUES (7, '1.4301', 'X5CrNi18-10', '8', '8.1')");
    db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung) VALUES (8, '1.0037', 'S235JR')");
    struct Case { const char *standard; int id; bool found; const char *group; };
    const Case cases[] = {
        {"EN 287-1", 7, true, "8.1"},
        {"EN ISO 9606-2", 7, true, "8.1"},
        {"AD 2000", 7, true, "8"},
        {"EN 287-1", 8, false, ""},
        {"EN 287-1", 99, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.standard) + " " + std::to_string(c.id));
        TDataSet row;
        row.AddFieldDef("zeug_regelwerk", ftString, 40);
        row.CreateDataSet();
        row.Append();
        row.FieldByName("zeug_regelwerk")->SetAsString(c.standard);
        TGeltungCalculator2004 calc;
        calc.Init(&row, &row, nullptr, nullptr, false, true);
        QString group, number, name;
        EXPECT_EQ(calc.LoadMaterialGroups(c.id, group, number, name), c.found);
        EXPECT_EQ(s(group), c.group);
        if (c.id == 7) {
            EXPECT_EQ(s(number), "1.4301");
            EXPECT_EQ(s(name), "X5CrNi18-10");
        }
    }
}

TEST_F(GeltungEntry, BaseReadsTheGroupOfTheOlderStandard)
{
    struct Bare : TGeltungCalculator
    {
        bool CalcRanges() override { return true; }
        void BuildDesignation() override {}
        bool Calculate() override { return true; }
    };
    db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en287, gruppe_en2004) "
               "VALUES (7, '1.4301', 'X5CrNi18-10', '8', '8.1')");
    Bare calc;
    QString group, number, name;
    EXPECT_TRUE(calc.LoadMaterialGroups(7, group, number, name));
    EXPECT_EQ(s(group), "8");
    EXPECT_EQ(s(number), "1.4301");
    EXPECT_FALSE(calc.LoadMaterialGroups(70, group, number, name));
}
