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

// Turns a QString into UTF-8 bytes, so that it compares directly with the literals in the tables,
// umlauts included, and a failed check prints readable text.
std::string s(const QString &q)
{
    return q.toStdString();
}

// Gives one row per test piece, with the certificate's header values repeated in each row, so a
// single dataset can serve the calculation as input and output. The order by zeugnis_teil_nr
// matters: stored and the tests with two pieces reach piece 2 by moving one row on. The inner join
// gives no row for a certificate without a test piece.
const char *const kCertSql =
    "SELECT Qs_z_prf.*, Qs_z_287.zeug_regelwerk, Qs_z_287.cert_type, Qs_z_287.werkstoff_gruppe, "
    "Qs_z_287.halbzeug, Qs_z_287.bruchprf_jn, Qs_z_287.dp_jn, Qs_z_287.werkstoff_1, Qs_z_287.werkstoff_2 "
    "FROM qs_z_287 Qs_z_287 INNER JOIN qs_z_prf Qs_z_prf ON Qs_z_287.zeugnis_id = Qs_z_prf.zeugnis_id "
    "WHERE Qs_z_287.zeugnis_id = %1 ORDER BY Qs_z_prf.zeugnis_teil_nr";

// Needs no fixture, because the choice depends on the two texts alone and touches no database.
TEST(GeltungEntryChoice, StandardDecidesBeforeTheCertificateType)
{
    using K = TGeltungCalculatorKind;
    struct Case
    {
        const char *standard, *type;
        K expected;
    };
    // The rows with EN ISO 9606-3, -4 and -5 get the same calculator under CERT, CERT2004 and
    // PLAN2004, so the standard is looked at first. For the other standards the type decides:
    // CERT2004, PLAN2004 and DGR2004 lead to Calc2004. The edition in "EN 287-1:2004" does not
    // count here, and "cert2004" in small letters falls to Calc287, as an empty type does.
    const Case cases[] = {
        {"EN ISO 9606-4", "CERT2004", K::Calc9606_3_4}, {"EN ISO 9606-3", "CERT", K::Calc9606_3_4},
        {"EN ISO 9606-5", "PLAN2004", K::Calc9606_3_4}, {"EN 287-1", "CERT2004", K::Calc2004},
        {"EN ISO 9606-2", "PLAN2004", K::Calc2004},     {"AD 2000 HP 3", "DGR2004", K::Calc2004},
        {"EN 287-1:2004", "CERT", K::Calc287},          {"EN 287-1", "PLAN", K::Calc287},
        {"EN 287-1", "cert2004", K::Calc287},           {"EN 287-1", "", K::Calc287},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseGeltungCalculator(c.standard, c.type), c.expected) << c.standard << " " << c.type;
}

// Fixture for whole calculations on a real file. Certificates are inserted through db, calculated
// on a query over the data module's connection, and read back with a fresh query. A test therefore
// sees what was really posted, not what stands in an edit buffer.
class GeltungEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(delivered.fileName(), delivered.key(), false);
        // The product forms (also for the older rules' category) and the processes are delivered.
        db.execute("INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung) VALUES "
                   "('K_PROZESS', 'EN287', 'MAG-Schweißen + WIG-Schweißen', '135/141')");
        // One term can stand for two process numbers, joined by a slash in the translation. The
        // calculators take 135/141 apart again, as the tests with two processes in one test piece
        // show.
        db.execute("INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung) VALUES "
                   "('K_PROZESS', 'EN287', 'MAG + WIG', '135/141')");
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro", "-cs", delivered.connectionString()},
                                        delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        // The log hook is global. It is kept here and put back in TearDown, because the
        // replacement below captures this fixture and must not be called once the fixture is gone.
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
        // Works on copies of the header and of each piece, so a test can change its maps
        // afterwards and insert them again under another id. The pieces are numbered from 1 in
        // list order, which is the number stored expects.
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
    // Builds the INSERT from the map. QVariantMap keeps its keys sorted, and keys() and values()
    // follow the same order, so the nth question mark belongs to the nth column: cert_type and
    // zeugnis_id give "(cert_type, zeugnis_id) VALUES (?, ?)". The values are bound, but table and
    // column names go into the text as they are. A column that is not in the map is left out of
    // the statement.
    void insert(const QString &table, const QVariantMap &values)
    {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << "?";
        db.execute("INSERT INTO " + table + " (" + values.keys().join(", ") + ") VALUES (" + marks.join(", ") + ")",
                   values.values());
    }
    // Opens a new query with its own cursor, standing on test piece 1. The caller owns it. Two
    // calls with the same id give two independent datasets on one certificate, which the tests
    // with two test pieces need.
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
        // The same query is input and output, and the last argument keeps message boxes away. Post
        // follows after a failure too, so the fields the calculation cleared or had already
        // written reach the file and can be checked with stored.
        auto q = openCertificate(id);
        q->Edit();
        const bool ok = CalcGeltungsbereich(q.get(), q.get(), nullptr, false, field, page, true);
        q->Post();
        return ok;
    }
    // What the file holds now for a test piece.
    QVariant stored(int id, const QString &column, int piece = 1)
    {
        // Opens the certificate anew on each call, so changes that were not posted do not show
        // here. Piece 1 moves by 0 rows, piece 2 by 1.
        auto q = openCertificate(id);
        q->MoveBy(piece - 1);
        return q->FieldByName(column)->Value();
    }
    QString text(int id, const QString &column, int piece = 1) { return stored(id, column, piece).toString(); }

    // Header for the calculator chosen by CERT2004. Tests replace the standard or the group where
    // they need another rule set. The fracture test is left null, which matters under AD 2000 with
    // process 135.
    static QVariantMap plate287()
    {
        return {{"zeug_regelwerk", "EN 287-1"}, {"cert_type", "CERT2004"}, {"werkstoff_gruppe", "1.2"}};
    }
    // Carries no diameter, so tests with a pipe ("T ...") have to add durchmesser themselves.
    static QVariantMap piece(const QString &nahtart, double t, const QString &positions)
    {
        return {{"prozess", "MAG-Schweißen"}, {"zeugnis_nahtart", nahtart}, {"dicke", t},
                {"schwposition", positions},  {"szw_gruppe", "S"},          {"badsicherung", "ss nb"}};
    }

    WeldingUnits units;
    DeliveredDatabase delivered;
    JetDatabase db;
    ScriptedMessageBoxes boxes;
    // Declared after the database objects and therefore destroyed before them: the connection goes
    // first, then the file it was opened on.
    std::unique_ptr<TDataMod> dm;
    TWriteLogProc savedLog;
    QStringList log;
};

} // namespace

// The plain case in full: one plate without errors, with its range columns compared one by one.
// Other tests in this group change a single input against it.
TEST_F(GeltungEntry, PlateButtWeldAfterEn287_1)
{
    addCertificate(1, plate287(), {piece("P BW", 10, "PA/PF")});
    QString field;
    int page = -1;
    // An ASSERT, because the checks below read the stored row and would only repeat the failure if
    // the calculation had stopped early.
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
    // The upper bound is twice the thickness here, 2 × 10 = 20, while the lower bound is 3.
    EXPECT_EQ(stored(1, "gb_dicke_bis").toDouble(), 20.0);
    // Pipes from 150 mm in what both positions give there; nothing from 500 mm under EN 287-1.
    EXPECT_EQ(stored(1, "gb_durchm_von").toDouble(), 150.0);
    EXPECT_EQ(s(text(1, "gb_durchm_rem")), "PA, PB");
    EXPECT_TRUE(stored(1, "gb_durchm_bis").isNull());
    EXPECT_TRUE(stored(1, "gb_durchm2_von").isNull());
    // The designation is put together from the inputs, not from the ranges: standard, process
    // number 135 for MAG-Schweißen, joint, material group, filler group, thickness, positions as
    // entered and weld details. A plate has no diameter part; a pipe adds one after the thickness.
    EXPECT_EQ(s(text(1, "zeugnis_bez")), "EN 287-1 135 P BW 1.2 S t10 PA/PF ss nb");
}

TEST_F(GeltungEntry, EmptyStandardStopsAfterClearingTheRanges)
{
    QVariantMap header = plate287();
    header.remove("zeug_regelwerk");
    QVariantMap p = piece("P BW", 10, "PA");
    // Old values in the output columns make the clearing visible. Without them the null checks
    // below would pass even if the calculation had touched nothing.
    p["gb_prozess"] = "alt";
    p["gb_dicke_von"] = 99.0;
    p["zeugnis_bez"] = "alt";
    addCertificate(1, header, {p});
    QString field;
    int page = -1;
    // Clearing comes before the check of the standard, so a certificate that can't be calculated
    // does not keep ranges of an earlier run. calculate posts despite the failure, and that is how
    // the nulls get into the file.
    EXPECT_FALSE(calculate(1, field, page));
    EXPECT_EQ(s(field), "zeug_regelwerk");
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(stored(1, "gb_prozess").isNull());
    EXPECT_TRUE(stored(1, "gb_dicke_von").isNull());
    EXPECT_TRUE(stored(1, "zeugnis_bez").isNull());
}

// Two faults in one certificate, an untranslated process and an unknown position, show that the
// calculation collects its messages and does not stop at the first one.
TEST_F(GeltungEntry, FailureShowsAllMessagesInOneBoxUnlessSilent)
{
    QVariantMap p = piece("P BW", 10, "PA/PZ");
    p["prozess"] = "Laserschweißen";
    addCertificate(1, plate287(), {p});
    // The answer has to be ready before the call, because the box opens inside CalcGeltungsbereich
    // when the last argument is false.
    boxes.answer(mbOK);
    auto q = openCertificate(1);
    q->Edit();
    QString field;
    int page = -1;
    EXPECT_FALSE(CalcGeltungsbereich(q.get(), q.get(), nullptr, false, field, page, false));
    q->Cancel();
    ASSERT_EQ(boxes.count(), 1);
    // Three messages give four lines, since the one about the missing translation has two. They
    // stand in the order of the checks: process first, then position.
    const QStringList lines = boxes.last().text.split("\r\n");
    EXPECT_EQ(lines, QStringList({"Es fehlt eine EN287-Bezeichnung für Laserschweißen!",
                                  "Bitte den Eintrag unter Kennzeichenpflege in der Kategorie K_PROZESS ergänzen.",
                                  "Für das Schweißverfahren Laserschweißen ist die Norm nicht ausgelegt!",
                                  "Die Schweißposition PZ ist für die Nahtart BW und das Halbzeug P nicht zulässig!"}));
    // Field and page belong to the first message. The later one about position PZ does not replace
    // them.
    EXPECT_EQ(s(field), "prozess");
    EXPECT_EQ(page, 1);
}

// The hint normally names the category by its key, K_PROZESS, as the test before this one shows.
// With a row for that key under K_KATEGORIE its description is named in place of the key.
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
    // Compared by its beginning, because the message that the standard does not cover the process
    // follows after these two lines.
    EXPECT_TRUE(errors.startsWith("Es fehlt eine EN287-Bezeichnung für Laserschweißen!\r\nBitte den Eintrag unter "
                                  "Kennzeichenpflege in der Kategorie Prozeßbezeichnung ergänzen.\r\n"))
        << s(errors);
    // The term itself stands for the process number in the designation.
    EXPECT_TRUE(q->FieldByName("zeugnis_bez")->AsString().startsWith("EN 287-1 Laserschweißen P BW"));
}

// Separates three outcomes: an accepted standard, a refused edition and an unknown standard. The
// last two return false and still calculate, so their rows expect an error text together with a
// designation and a thickness range.
TEST_F(GeltungEntry, StandardsAndEditions)
{
    struct Case
    {
        const char *standard;
        bool ok;
        const char *message;
        const char *designation;
    };
    // The edition is read after the colon without regard to blanks, so "EN 287-1: 2004 " gives the
    // same message as "EN 287-1:2004". It does not go into the designation. DIN 8560 is replaced
    // by EN 287-1 there as well, while AD 2000 HP 3 keeps its own name.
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
        // Marks the fracture test as done. The AD 2000 row would fail without it, because these
        // rules demand the test for process 135; the other rows are not affected.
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
        // Not null even where the call returned false. For AD 2000 the lower bound may be 0, which
        // is a value and differs from null.
        EXPECT_FALSE(q->FieldByName("gb_dicke_von")->IsNull());
        q->Cancel();
        ++id;
    }
}

// The type CERT2004 from plate287 would lead to the 2004 calculator, yet the standard leads to the
// one for EN ISO 9606-3 to -5. The W groups in the result show which one ran.
TEST_F(GeltungEntry, StandardNamingIso9606_4IsCalculatedAfterItWhateverTheType)
{
    QVariantMap h = plate287();
    h["zeug_regelwerk"] = "EN ISO 9606-4";
    h["werkstoff_gruppe"] = "W04";
    QVariantMap p = piece("P BW", 10, "PA");
    p["prozess"] = "WIG-Schweißen";
    addCertificate(1, h, {p});
    QString field;
    int page = -1;
    EXPECT_TRUE(calculate(1, field, page)) << s(field);
    EXPECT_EQ(s(text(1, "gb_werkstoffgr")), "W01, W02, W04");
    EXPECT_EQ(s(text(1, "zeugnis_bez")), "EN ISO 9606-4 141 P BW W04 S t10 PA ss nb");
}

// Runs the same faulty certificate twice, first as a check and then with writing, and compares the
// error texts. A check that came to a different result than the real calculation would mislead the
// user.
TEST_F(GeltungEntry, CheckOnlyChangesNoFieldButGivesTheSameErrors)
{
    QVariantMap p = piece("P BW", -2, "PA");
    // An old value that has to survive the check, whereas the writing run is free to replace it.
    p["gb_prozess"] = "alt";
    addCertificate(1, plate287(), {p});
    auto q = openCertificate(1);
    QString errors, field;
    int page = -1;
    // The query is not in edit mode here, and the sixth argument asks for the check only. The
    // state afterwards must still be dsBrowse: the check may not even open the row for editing.
    EXPECT_FALSE(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, true, errors, field, page));
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(s(q->FieldByName("gb_prozess")->AsString()), "alt");
    EXPECT_TRUE(q->FieldByName("gb_schwposition")->IsNull());
    QString errors2, field2;
    int page2 = -1;
    q->Edit();
    EXPECT_FALSE(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors2, field2, page2));
    EXPECT_EQ(s(errors), s(errors2));
    // Numbers in messages have a decimal comma and one decimal place, so -2 appears as -2,0.
    EXPECT_EQ(s(errors), "Eingabe -2,0 ist für die Dicke nicht zulässig!");
    EXPECT_EQ(s(field), "dicke");
    EXPECT_EQ(page, 1);
    // A wrong thickness does not stop the calculation, so the position range is written by the
    // second run although it returns false.
    EXPECT_EQ(s(q->FieldByName("gb_schwposition")->AsString()), "PA, PB");
    q->Cancel();
}

// A plate can also qualify pipes, from 150 mm and from 500 mm, each band with the positions it
// covers in its remark column. The rows show how the bands depend on the rule set and on the
// position.
TEST_F(GeltungEntry, PlatesQualifyPipeBandsPerRuleSet)
{
    struct Case
    {
        const char *standard, *group, *positions;
        const char *halbzeug;
        QVariant von, rem, von2, rem2;
    };
    // An empty QVariant stands for a column that must be null. PE gives PA, PB, PC from 150 mm
    // under both standards, but from 500 mm it gives PD, PE, PF under EN ISO 9606-2 and PF alone
    // under EN 287-1. AD 2000 gives plates only, so none of the four columns is filled.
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
        // WIG welding keeps the fracture test out of the AD 2000 row: plate287 leaves bruchprf_jn
        // empty, and with process 135 that would be an error.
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

// Checks the diameter range, the product forms and the way numbers are written in the designation.
// No upper bound is expected as null.
TEST_F(GeltungEntry, PipesThicknessDiameterAndDesignation)
{
    struct Case
    {
        double t, d;
        bool ok;
        QVariant von, bis;
        const char *halbzeug, *message, *bez;
    };
    // At 25 mm and below, the range runs from the diameter to twice its value: 25 gives 25 to 50,
    // 12.5 gives 12.5 to 25, and plates are not included. Above that it begins at half the
    // diameter but not below 25, has no upper end and includes plates: 40 gives 25 and not 20, 60
    // gives 30, 168.3 gives 84.15. The designation rounds to one decimal and drops a zero, so
    // 12.96 becomes t13, 12.04 becomes t12 and 12.5 stays t12,5.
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
        // Empty in the last row: a diameter of 6 with a thickness of 8 ends the calculation before
        // the designation is built, but after the product form was written.
        EXPECT_EQ(s(q->FieldByName("zeugnis_bez")->AsString()), c.bez);
        EXPECT_EQ(s(q->FieldByName("gb_halbzeug")->AsString()), c.halbzeug);
        q->Cancel();
        ++id;
    }
}

// A pipe welded in PF and PC together also qualifies H-L045. The three texts show that order and
// blanks do not matter, while a third position takes the extra entry away again.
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
        // Compares two truth values: the range has to end with H-L045 for the first two texts and
        // must not do so for "PF/PC/PA". The entry is expected at the end, behind the ordinary
        // positions.
        EXPECT_EQ(range.endsWith(", H-L045"), QString(positions) != "PF/PC/PA") << positions << " " << s(range);
        ++id;
    }
}

// Both pieces are calculated in one call, each with its own row for reading and writing. The
// process, filler and thickness ranges are kept apart, the material range is the same for both,
// and the thickness remark combines the two. Cut to 20 characters, that remark reads
// "WIG-Schweißen/MAG-Sc".
TEST_F(GeltungEntry, TwoTestPiecesWithDifferentProcesses)
{
    QVariantMap h = plate287();
    h["zeug_regelwerk"] = "EN ISO 9606-2";
    h["werkstoff_gruppe"] = "23.1";
    QVariantMap p1 = piece("T BW", 3, "PA");
    p1["durchmesser"] = 60.0;
    p1["prozess"] = "WIG-Schweißen";
    // The kind of current goes into the process range of this piece, which becomes "141 AC". The
    // second piece has none and gets a bare "135".
    p1["stromart"] = "AC";
    QVariantMap p2 = piece("T BW", 10, "PC");
    p2["durchmesser"] = 60.0;
    // Without a filler group the filler range stays empty and the designation says nm in its
    // place.
    p2["szw_gruppe"] = "";
    p2["gb_dicke_von"] = 0.1; // stale values of an earlier run
    addCertificate(1, h, {p1, p2});

    auto first = openCertificate(1);
    // The two pieces are two rows of one result, so the second needs a query of its own: a single
    // dataset has one current row and could not be edited on both pieces at once.
    auto second = openCertificate(1);
    second->Next();
    first->Edit();
    second->Edit();
    QString errors, field;
    int page = -1;
    EXPECT_TRUE(
        CalcGeltungsbereichEx(first.get(), first.get(), second.get(), second.get(), false, false, errors, field, page))
        << s(errors);
    EXPECT_EQ(s(first->FieldByName("gb_prozess")->AsString()), "141 AC");
    EXPECT_EQ(s(first->FieldByName("gb_werkstoffgr")->AsString()), "21, 22, 23");
    EXPECT_EQ(s(second->FieldByName("gb_werkstoffgr")->AsString()), "21, 22, 23");
    EXPECT_EQ(s(second->FieldByName("gb_prozess")->AsString()), "135");
    EXPECT_EQ(s(second->FieldByName("gb_szw_1")->AsString()), "");
    // The new lower bound for thickness 10 replaces the old 0.1, so the output columns of the
    // second piece are renewed as well.
    EXPECT_EQ(second->FieldByName("gb_dicke_von")->AsFloat(), 6.0);
    // The remark joins both processes with the thickness of both pieces, cut to its column.
    EXPECT_EQ(s(second->FieldByName("gb_dicke_rem")->AsString()),
              s(QString("WIG-Schweißen/MAG-Schweißen: >= 1,5").left(20)));
    EXPECT_EQ(s(second->FieldByName("zeugnis_bez")->AsString()), "EN ISO 9606-2 135 T BW 23.1 nm t10 D60 PC ss nb");
    first->Post();
    second->Post();
}

// One test piece welded with two processes, in contrast to two pieces with one each. The term is
// translated as 135/141. Each number gets its own range, "135, 136 (nur M)" and "141", joined by
// the same slash, while the designation keeps the plain numbers.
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
    // Explicitly not done. Under AD 2000 with process 135 this alone makes the calculation fail,
    // and the page reported for it is 3, unlike the 0 and 1 of the input checks above.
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
    // The note comes from the material group 8.1 and has nothing to do with the fracture test, so
    // it is written although the call returned false.
    EXPECT_EQ(s(q->FieldByName("hinweis")->AsString()),
              "AD HP schließt W-Gruppe 9.2 und 9.3 nur ein, wenn SZW der W-Gruppen 8 oder 10 genutzt werden.");
    EXPECT_EQ(s(q->FieldByName("gb_badsicherung")->AsString()), "ss mb, ss nb, bs gg, bs ng");
    EXPECT_EQ(s(q->FieldByName("gb_halbzeug")->AsString()), "P");
    // The range begins at 0 and is open at the top: 0 is a real lower bound here, null means that
    // there is no upper one.
    EXPECT_EQ(q->FieldByName("gb_dicke_von")->AsFloat(), 0.0);
    EXPECT_TRUE(q->FieldByName("gb_dicke_bis")->IsNull());
    q->Cancel();
}

// The AD 2000 note stands after the user's own remark and goes again with
// the next calculation, under whatever standard: the remark is never replaced.
TEST_F(GeltungEntry, TheCalculatedNoteNeverReplacesTheUsersRemark)
{
    struct Case
    {
        const char *remark;   // what the user (or the import) wrote
        const char *group;    // the material group under AD 2000
        const char *withNote; // the remark after the AD 2000 calculation
    };
    // In the third row "Siehe Beiblatt" and a blank take 15 characters, which leaves 85 for the
    // note, so its last word is lost. In the first row the whole note fits. Group 1.2 gives no
    // note, so the remark stays as it is.
    const Case cases[] = {
        {"", "8.1", "AD HP schließt W-Gruppe 9.2 und 9.3 nur ein, wenn SZW der W-Gruppen 8 oder 10 genutzt werden."},
        {"Siehe Beiblatt", "7.1", "Siehe Beiblatt AD HP schließt nicht die Werkstoffgruppen  4, 5, 6, 9.1  ein."},
        // Cut to the column's 100 characters behind the remark.
        {"Siehe Beiblatt", "8.1",
         "Siehe Beiblatt AD HP schließt W-Gruppe 9.2 und 9.3 nur ein, wenn SZW der W-Gruppen 8 oder 10 genutzt"},
        {"Prüfung wiederholt", "1.2", "Prüfung wiederholt"},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remark);
        QVariantMap h = plate287();
        h["zeug_regelwerk"] = "AD 2000 HP 3";
        h["werkstoff_gruppe"] = QString::fromUtf8(c.group);
        // With the fracture test done, the calculation has no error under AD 2000 that could
        // disturb the check of the remark.
        h["bruchprf_jn"] = 1;
        QVariantMap p = piece("P BW", 10, "PA");
        // An empty remark is left out so that the column begins as null, the state expected again
        // at the end.
        if (*c.remark)
            p["hinweis"] = QString::fromUtf8(c.remark);
        addCertificate(id, h, {p});
        QString field;
        int page = -1;
        calculate(id, field, page);
        EXPECT_EQ(s(text(id, "hinweis")), c.withNote);
        // Twice under AD 2000: the note is there once.
        calculate(id, field, page);
        EXPECT_EQ(s(text(id, "hinweis")), c.withNote);
        // Changes the header in the file itself. The next calculate opens a new query and so reads
        // the new standard and group together with the remark stored by the run before.
        db.execute("UPDATE qs_z_287 SET zeug_regelwerk = 'EN 287-1', werkstoff_gruppe = '1.2' WHERE zeugnis_id = ?",
                   {id});
        calculate(id, field, page);
        EXPECT_EQ(s(text(id, "hinweis")), c.remark);
        // text gives the same empty string for null and for a stored empty text, so this checks
        // that the column really went back to null.
        if (!*c.remark) {
            EXPECT_TRUE(stored(id, "hinweis").isNull());
        }
        ++id;
    }
}

// One wrong or missing input per row, checked for its message and for the field the window should
// go to. That field may differ from the column that was changed: a wrong product form in
// zeugnis_nahtart is reported on halbzeug, a wrong material group on werkstoff_1.
TEST_F(GeltungEntry, MessagesOfTheInputChecks)
{
    struct Case
    {
        const char *key, *value;
        const char *message;
        const char *field;
    };
    // The key is the column to replace. An empty text and a null are different cases: nullptr
    // stores null, as the row for the thickness needs.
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
        // Sends the value to the table that owns the column. plate287 already has
        // werkstoff_gruppe, so this one goes into the header; the other keys are not in it and go
        // into the test piece.
        QVariantMap &target = h.contains(c.key) ? h : p;
        target[c.key] = c.value ? QVariant(QString::fromUtf8(c.value)) : QVariant();
        addCertificate(id, h, {p});
        auto q = openCertificate(id);
        q->Edit();
        QString errors, field;
        int page = -1;
        EXPECT_FALSE(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors, field, page));
        // Looks for the message inside the whole text, because one bad input may lead to further
        // messages that are not the subject of its row.
        EXPECT_TRUE(errors.split("\r\n").join("|").contains(QString::fromUtf8(c.message).split("\r\n").join("|")))
            << s(errors);
        EXPECT_EQ(s(field), c.field);
        q->Cancel();
        ++id;
    }
}

// The joint may be stored without a product form, as "BW" where other tests have "T BW". The form
// then comes from halbzeug in the header: "Rohr" leads to T, and the designation reads as if "T
// BW" had been entered.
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
    // A diameter of 30 is above 25, so plates are included, as in the table of pipe diameters
    // above.
    EXPECT_EQ(s(text(1, "gb_halbzeug")), "T, P");
    EXPECT_EQ(s(text(1, "zeugnis_bez")), "EN 287-1 135 T BW 1.2 S t5 D30 PA ss nb");
}

// The dataset is built in memory and has just four columns. Input columns that do not exist have
// to count as empty, and writes to range columns that do not exist have to be passed over without
// an exception.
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
    // Compared as a whole, which also fixes the order of the checks: material, process, position,
    // weld details. The first of them sets the field reported below.
    EXPECT_EQ(errors.split("\r\n"),
              QStringList({"Für die Schweißerprüfung nach EN 287-1",
                           "dürfen nur Werkstoffe aus der Gruppe 1 - 11 gewählt werden.",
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
    // The material range is text such as "1.1, 1.2, 1.4" and can't be stored in a number column,
    // so writing it throws. The calculation has to catch that and may not let it reach the window.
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
    // Something has to follow the prefix, namely the text of the exception; its wording is left
    // open.
    EXPECT_GT(errors.size(), QString("Berechnung abgebrochen: ").size());
    ASSERT_EQ(log.size(), 1);
    // The text handed to the caller and the text in the log are the same, and it is logged once.
    EXPECT_EQ(s(log.first()), s(errors));
}

TEST_F(GeltungEntry, OutputInBrowseModeIsPutIntoEditMode)
{
    addCertificate(1, plate287(), {piece("P BW", 10, "PA")});
    auto q = openCertificate(1);
    QString field;
    int page = -1;
    // No Edit comes before this call, so the calculation has to start editing itself. It leaves
    // the row in that state, and whoever calls it decides between Post and Cancel.
    EXPECT_TRUE(CalcGeltungsbereich(q.get(), q.get(), nullptr, false, field, page, true));
    EXPECT_EQ(q->State(), dsEdit);
    q->Post();
    EXPECT_EQ(s(text(1, "gb_schwposition")), "PA, PB");
}

// A base material carries two groups, one for each generation of standards, and the standard of
// the certificate decides which one is read.
TEST_F(GeltungEntry, MaterialGroupsOfABaseMaterialPerRuleSet)
{
    db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en287, gruppe_en2004) "
               "VALUES (7, '1.4301', 'X5CrNi18-10', '8', '8.1')");
    db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung) VALUES (8, '1.0037', 'S235JR')");
    struct Case
    {
        const char *standard;
        int id;
        bool found;
        const char *group;
    };
    // Material 7 gives its gruppe_en2004, "8.1", under EN 287-1 and EN ISO 9606-2, and its
    // gruppe_en287, "8", under AD 2000. Material 8 exists without a group and 99 does not exist;
    // both return false with an empty group.
    const Case cases[] = {
        {"EN 287-1", 7, true, "8.1"}, {"EN ISO 9606-2", 7, true, "8.1"}, {"AD 2000", 7, true, "8"},
        {"EN 287-1", 8, false, ""},   {"EN 287-1", 99, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.standard) + " " + std::to_string(c.id));
        TDataSet row;
        row.AddFieldDef("zeug_regelwerk", ftString, 40);
        row.CreateDataSet();
        row.Append();
        row.FieldByName("zeug_regelwerk")->SetAsString(c.standard);
        TGeltungCalculator2004 calc;
        // Init gets the row first, since the standard stored in it decides the column that
        // LoadMaterialGroups reads.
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
    // A calculator with empty overrides. Nothing but the inherited LoadMaterialGroups is called on
    // it, without Init and without a dataset, so the result is that of the base class: the older
    // group "8", where the 2004 calculator gives "8.1" under EN 287-1.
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

// --- EN 287-1 (1992/1997), EN 287-2 and the older rules -------------------------------------

namespace {

// Base materials, filler metals, gases and a flux of the master data.
void addMasterData(JetDatabase &db)
{
    // The ids are fixed because the tests refer to these rows by number. Materials 1 and 2 share
    // group W01 and may be joined, 3 is in W02, 4 has no group, and 5 is in W22, which EN 287-2
    // accepts and EN 287-1 refuses.
    db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en287) VALUES "
               "(1, '1.0037', 'S235JR', 'W01')");
    db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en287) VALUES "
               "(2, '1.0425', 'P265GH', 'W01')");
    db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en287) VALUES "
               "(3, '1.5415', '16Mo3', 'W02')");
    db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung) VALUES (4, '1.0570', 'S355J2')");
    db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en287) VALUES "
               "(5, '3.3535', 'AlMg3', 'W22')");
    // Filler 1 of type B is the default in piece287; 3 of type S serves the MIG and MAG pieces.
    db.execute("INSERT INTO qs_szw (szw_id, umhuellungstyp) VALUES (1, 'B')");
    db.execute("INSERT INTO qs_szw (szw_id, umhuellungstyp) VALUES (2, 'RB')");
    db.execute("INSERT INTO qs_szw (szw_id, umhuellungstyp) VALUES (3, 'S')");
    db.execute("INSERT INTO qs_gas (gas_id, din_bezeichnung) VALUES (1, 'DIN 32526')");
    db.execute("INSERT INTO qs_gas (gas_id, din_bezeichnung) VALUES (2, 'EN 439 M21')");
    db.execute("INSERT INTO qs_pulvr (schwpulver_id, normbezeichnung) VALUES (1, 'SF CS 1')");
}

QVariantMap header287(const QString &standard, int material1)
{
    // The type CERT selects the older calculator. The material is given by its id in werkstoff_1,
    // and the group is looked up in the master data, whereas plate287 gives the group directly.
    return {{"zeug_regelwerk", standard}, {"cert_type", "CERT"}, {"werkstoff_1", material1}};
}

QVariantMap piece287(const QString &nahtart, double t, const QString &positions)
{
    // Refers to the filler by its id in szw_1, so addMasterData has to run first. Like piece, it
    // has no diameter.
    return {{"prozess", "E-Handschweißen"},
            {"zeugnis_nahtart", nahtart},
            {"dicke", t},
            {"schwposition", positions},
            {"szw_1", 1},
            {"badsicherung", "ss nb"}};
}

} // namespace

class GeltungEntry287 : public GeltungEntry
{
protected:
    void SetUp() override
    {
        // The base has to come first: it opens db, into which the master data is inserted.
        GeltungEntry::SetUp();
        addMasterData(db);
    }
    // Calculates the first row of a certificate; the errors as one text.
    bool run(int id, QString &errors, QString &field, int &page, bool withFlux = false)
    {
        // Like calculate, but through the entry that returns the messages as text, with the flux
        // option open to the test. It posts after a failure as well, so the stored row shows how
        // far the calculation came.
        auto q = openCertificate(id);
        q->Edit();
        const bool ok = CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, withFlux, false, errors, field, page);
        q->Post();
        return ok;
    }
};

// The plain case for the older calculator, including shielding gas, auxiliary material and flux,
// each given by its id.
TEST_F(GeltungEntry287, PlateButtWeldWithBaseMaterialFillerAndGas)
{
    QVariantMap p = piece287("P BW", 8.4, "PA/PF");
    p["schutzgas"] = 1;
    p["hilfsstoff"] = 2;
    p["pulver"] = 1;
    addCertificate(1, header287("EN 287-1", 1), {p});
    QString errors, field;
    int page = -1;
    ASSERT_TRUE(run(1, errors, field, page)) << s(errors);
    EXPECT_EQ(s(text(1, "gb_werkstoffgr")), "W01");
    EXPECT_EQ(s(text(1, "gb_prozess")), "111");
    EXPECT_EQ(s(text(1, "gb_nahtart")), "BW, FW");
    EXPECT_EQ(s(text(1, "gb_schwposition")), "PA, PB, PF");
    EXPECT_EQ(s(text(1, "gb_szw_1")), "A, B, R, RA, RB, RC, RR");
    EXPECT_EQ(s(text(1, "gb_badsicherung")), "ss mb, ss nb, bs gg, bs ng");
    EXPECT_EQ(s(text(1, "gb_schutzgas")), "R,I");
    EXPECT_EQ(s(text(1, "gb_hilfsstoff")), "gleichartige Hilfsstoffe");
    EXPECT_TRUE(stored(1, "gb_pulver").isNull()); // no flux without process 121
    EXPECT_DOUBLE_EQ(stored(1, "gb_dicke_von").toDouble(), 3.0);
    // Twice the thickness again, 2 × 8.4 = 16.8, not rounded in the range column.
    EXPECT_DOUBLE_EQ(stored(1, "gb_dicke_bis").toDouble(), 16.8);
    // A butt-welded plate in PA/PF qualifies pipes from 500 mm.
    EXPECT_EQ(s(text(1, "gb_halbzeug")), "P, T");
    EXPECT_DOUBLE_EQ(stored(1, "gb_durchm_von").toDouble(), 500.0);
    EXPECT_TRUE(stored(1, "gb_durchm_bis").isNull());
    // The older designation writes the thickness as a whole number with two digits, so 8.4 becomes
    // t08. The 2004 calculator would keep a decimal.
    EXPECT_EQ(s(text(1, "zeugnis_bez")), "EN 287-1 111 P BW W01 B t08 PA/PF ss nb");
}

// Range columns and designation follow different rules for numbers: the ranges use the exact
// values, the designation uses rounded ones of fixed width.
TEST_F(GeltungEntry287, PipesThicknessDiameterAndDesignationNumbers)
{
    struct Case
    {
        const char *standard;
        double t, d;
        QVariant von, bis, dvon, dbis;
        const char *bez;
    };
    // 8.5 rounds up to t09, yet its range ends at 17. A diameter of 100 gives 50 to 200, half to
    // double. For 40, half would be 20, but the range begins at 25 and ends at 80; the designation
    // says D040. The third row, 20 thick and 200 across, has no upper bound for either value.
    const Case cases[] = {
        {"EN 287-1", 8.5, 100, 3.0, 17.0, 50.0, 200.0, "EN 287-1 111 T BW W01 B t09 D100 PF ss nb"},
        {"EN 287-1", 3, 40, 3.0, 6.0, 25.0, 80.0, "EN 287-1 111 T BW W01 B t03 D040 PF ss nb"},
        {"EN 287-1", 20, 200, 5.0, QVariant(), 100.0, QVariant(), "EN 287-1 111 T BW W01 B t20 D200 PF ss nb"},
        // The thickness is written before the diameter stops the calculation.
        {"EN 287-1", 12, 8, 3.0, 24.0, QVariant(), QVariant(), ""},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.t) + " / " + std::to_string(c.d));
        QVariantMap p = piece287("T BW", c.t, "PF");
        p["durchmesser"] = c.d;
        addCertificate(id, header287(c.standard, 1), {p});
        QString errors, field;
        int page = -1;
        // The expected lower diameter also tells whether the row should succeed: an empty one
        // marks the case that ends with an error.
        EXPECT_EQ(run(id, errors, field, page), c.dvon.isValid()) << s(errors);
        EXPECT_EQ(stored(id, "gb_dicke_von"), c.von);
        // No upper bound is stored as none, never as 0.
        EXPECT_EQ(stored(id, "gb_dicke_bis"), c.bis);
        EXPECT_EQ(stored(id, "gb_durchm_von"), c.dvon);
        EXPECT_EQ(stored(id, "gb_durchm_bis"), c.dbis);
        EXPECT_EQ(s(text(id, "zeugnis_bez")), c.bez);
        if (!c.dvon.isValid()) {
            EXPECT_EQ(s(errors), "Durchmesser soll größer als die Dicke sein!");
            EXPECT_EQ(s(field), "durchmesser");
        }
        ++id;
    }
}

// Fillet welds in aluminium, where the thickness range changes its form with the thickness,
// followed by a steel that this standard refuses.
TEST_F(GeltungEntry287, En287_2ThicknessAndMaterialGroups)
{
    struct Case
    {
        double t;
        QVariant von, bis;
    };
    int id = 1;
    // Thickness 6 gives 4.2 to 15, which is 0.7 × 6 and 2.5 × 6; 10 gives 6 to 40. At 20 the lower
    // bound is 0 and there is no upper one.
    for (const Case &c : {Case{6, 4.2, 15.0}, Case{10, 6.0, 40.0}, Case{20, 0.0, QVariant()}}) {
        SCOPED_TRACE(c.t);
        QVariantMap p = piece287("P FW", c.t, "PB");
        p["prozess"] = "MIG-Schweißen";
        p["szw_1"] = 3;
        // For this fillet weld the layers count as the weld detail, and so the designation ends
        // with "PB ml". The "ss nb" that piece287 brings along is not used, and gb_badsicherung
        // stays null.
        p["lagenaufbau"] = "ml";
        addCertificate(id, header287("EN 287-2", 5), {p});
        QString errors, field;
        int page = -1;
        EXPECT_TRUE(run(id, errors, field, page)) << s(errors);
        EXPECT_EQ(s(text(id, "gb_werkstoffgr")), "W21, W22");
        // Compared with a tolerance, because products such as 0.7 × 6 are not exact in binary.
        EXPECT_NEAR(stored(id, "gb_dicke_von").toDouble(), c.von.toDouble(), 1e-9);
        if (c.bis.isValid())
            EXPECT_NEAR(stored(id, "gb_dicke_bis").toDouble(), c.bis.toDouble(), 1e-9);
        else
            EXPECT_TRUE(stored(id, "gb_dicke_bis").isNull());
        EXPECT_EQ(s(text(id, "gb_nahtart")), "FW");
        EXPECT_TRUE(stored(id, "gb_badsicherung").isNull());
        EXPECT_EQ(s(text(id, "gb_halbzeug")), "P");
        EXPECT_TRUE(text(id, "zeugnis_bez").startsWith("EN 287-2 131 P FW W22 S t")) << s(text(id, "zeugnis_bez"));
        EXPECT_TRUE(text(id, "zeugnis_bez").endsWith(" PB ml")) << s(text(id, "zeugnis_bez"));
        ++id;
    }
    // A steel under EN 287-2.
    addCertificate(9, header287("EN 287-2", 1), {piece287("P BW", 5, "PA")});
    QString errors, field;
    int page = -1;
    EXPECT_FALSE(run(9, errors, field, page));
    EXPECT_EQ(s(errors), "Für die Schweißerprüfung nach EN 287-2\r\ndürfen nur Werkstoffe aus der Gruppe W 21 bis W 23 "
                         "gewählt werden.");
    EXPECT_EQ(s(field), "werkstoff_1");
}

// The edition changes what is allowed: the same pipe and position can be valid under EN 287-1 and
// refused under EN 287-1:1992. A refused position ends the calculation, while a refused edition or
// standard is reported and the calculation goes on.
TEST_F(GeltungEntry287, EditionsAndStandards)
{
    struct Case
    {
        const char *standard, *nahtart, *positions;
        bool ok;
        const char *message;
    };
    const Case cases[] = {
        // 1992 knows neither a pipe fillet weld in PA nor J-L045.
        {"EN 287-1:1992", "T FW", "PA", false,
         "Die Schweißposition PA ist für die Nahtart FW und das Halbzeug T nicht zulässig!"},
        {"EN 287-1:1992", "T BW", "J-L045", false,
         "Die Schweißposition J-L045 ist für die Nahtart BW und das Halbzeug T nicht zulässig!"},
        {"EN 287-1: 1992 ", "T BW", "J-L045", false,
         "Die Schweißposition J-L045 ist für die Nahtart BW und das Halbzeug T nicht zulässig!"},
        {"EN 287-1", "T FW", "PA", true, ""},
        {"EN 287-1", "T BW", "J-L045", true, ""},
        // Any other edition is refused, 1997 included, and calculated as 1997.
        {"EN 287-1:1997", "T BW", "J-L045", false,
         "Die Ausgabe 1997 ist in der Berechnungsvorschrift nicht berücksichtigt!"},
        {"EN 287-1: 2004", "T FW", "PA", false,
         "Die Ausgabe 2004 ist in der Berechnungsvorschrift nicht berücksichtigt!"},
        {"DIN 8560", "T FW", "PA", false,
         "Eingabe DIN 8560 ist für das Regelwerk nicht zulässig!\r\nBerechnung wird nach EN 287-1 fortgeführt."},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.standard) + " " + c.nahtart + " " + c.positions);
        QVariantMap p = piece287(c.nahtart, 5, c.positions);
        // Set for each row, since they are all pipes. Its range, or the lack of one, shows below
        // whether the calculation got past the position.
        p["durchmesser"] = 60.0;
        addCertificate(id, header287(c.standard, 1), {p});
        QString errors, field;
        int page = -1;
        EXPECT_EQ(run(id, errors, field, page), c.ok);
        EXPECT_EQ(s(errors), c.message);
        if (!c.ok) {
            // The field follows from the kind of message: a refused position points to
            // schwposition, anything else in this table to zeug_regelwerk.
            EXPECT_EQ(s(field),
                      QString(c.message).startsWith("Die Schweißposition") ? "schwposition" : "zeug_regelwerk");
        }
        // The refused edition and the unknown standard still give the range of EN 287-1 of 1997.
        EXPECT_EQ(stored(id, "gb_durchm_von").isNull(), QString(c.message).startsWith("Die Schweißposition"));
        ++id;
    }
}

// Covers the lookup of one or two base materials: same group, different groups, no group, nothing
// chosen, and a group outside the standard.
TEST_F(GeltungEntry287, BaseMaterials)
{
    struct Case
    {
        int m1, m2;
        bool ok;
        const char *message, *field;
        const char *group;
    };
    // The numbers are the ids of addMasterData; 0 as the second one means that werkstoff_2 is not
    // set at all. With materials 1 and 3 the groups W01 and W02 differ, which is an error on the
    // second material, and the range of the first, W01, has already been written.
    const Case cases[] = {
        {1, 2, true, "", "", "W01"},
        {1, 3, false, "Beide Werkstoffe müssen zur gleichen Werkstoffgruppe gehören.", "werkstoff_2", "W01"},
        {4, 0, false, "Dem Werkstoff 1.0570/S355J2 wurde keine EN-Werkstoffgruppe zugeordnet!", "werkstoff_1", ""},
        {1, 4, false, "Dem Werkstoff 1.0570/S355J2 wurde keine EN-Werkstoffgruppe zugeordnet!", "werkstoff_2", "W01"},
        {0, 0, false, "Wählen Sie einen Werkstoff  aus!", "werkstoff_1", ""},
        {5, 0, false,
         "Für die Schweißerprüfung nach EN 287-1\r\ndürfen nur Werkstoffe aus der Gruppe W 01 - W 04 oder W 11 gewählt "
         "werden.",
         "werkstoff_1", ""},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.m1) + "/" + std::to_string(c.m2));
        QVariantMap h = header287("EN 287-1", c.m1);
        if (c.m2)
            h["werkstoff_2"] = c.m2;
        addCertificate(id, h, {piece287("P BW", 10, "PA")});
        QString errors, field;
        int page = -1;
        EXPECT_EQ(run(id, errors, field, page), c.ok);
        EXPECT_EQ(s(errors), c.message);
        EXPECT_EQ(s(field), c.field);
        // An error on the second material ends the calculation, while one on the first does not
        // have to; hence the further checks for these rows only.
        if (!c.ok && std::string(c.field) == "werkstoff_2") {
            EXPECT_EQ(page, 0);
            EXPECT_TRUE(stored(id, "gb_schwposition").isNull()); // the calculation ended there
        }
        EXPECT_EQ(s(text(id, "gb_werkstoffgr")), c.group);
        ++id;
    }
}

TEST_F(GeltungEntry287, VdTuevAndTheAdRules)
{
    struct Case
    {
        const char *standard;
        int material;
        const char *werkstoffgr, *szw, *bez;
    };
    // The standard changes even the wording of the ranges. VdTÜV 1156 names a general text instead
    // of groups and gets no designation. AD HP 3 is designated as EN 287-1 and lists mixed joints
    // for W02, while AD 2000 HP 3 keeps its name and gives W01,W02. Both AD rules separate the
    // root, for which B is required, from the rest.
    const Case cases[] = {
        {"VdTÜV 1156", 1, "Werkstoffgruppen nach VdTÜV 1156", "A, B, R, RA, RB, RC, RR", ""},
        {"AD HP 3", 3, "W01,W02,W03*;W02+01,W03*+01,W03*+02", "Wurzel: B; Rest: A,B,R,RA,RB,RC,RR",
         "EN 287-1 111 P BW W02 B t10 PA ss nb"},
        {"AD 2000 HP 3", 3, "W01,W02", "Wurzel: B; Rest: A,B,R,RA,RB,RC,RR",
         "AD 2000 HP 3 111 P BW W02 B t10 PA ss nb"},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.standard);
        addCertificate(id, header287(c.standard, c.material), {piece287("P BW", 10, "PA")});
        QString errors, field;
        int page = -1;
        EXPECT_TRUE(run(id, errors, field, page)) << s(errors);
        EXPECT_EQ(s(text(id, "gb_werkstoffgr")), c.werkstoffgr);
        EXPECT_EQ(s(text(id, "gb_szw_1")), c.szw);
        EXPECT_EQ(s(text(id, "zeugnis_bez")), c.bez);
        // A plate in PA alone qualifies pipes from 150 mm under each of the three rules, where
        // PA/PF gave 500 mm in the plain case above.
        EXPECT_DOUBLE_EQ(stored(id, "gb_durchm_von").toDouble(), 150.0);
        ++id;
    }
    // The root and fracture tests are compulsory for MAG welding under the AD rules.
    QVariantMap p = piece287("P BW", 10, "PA");
    p["prozess"] = "MAG-Schweißen";
    QVariantMap h = header287("AD HP 3", 1);
    // One test is marked as not done and the other, bruchprf_jn, is left empty. Both are reported,
    // so an empty value counts like 0, and the field is that of the first message.
    h["dp_jn"] = 0;
    addCertificate(9, h, {p});
    QString errors, field;
    int page = -1;
    EXPECT_FALSE(run(9, errors, field, page));
    EXPECT_EQ(s(errors), "Wenn AD HP3 -Zeugnis und Schweißverfahren 135 ist die DS-Prüfung Pflicht!\r\n"
                         "Wenn AD HP3 -Zeugnis und Schweißverfahren 135 ist die Bruchprüfung Pflicht!");
    EXPECT_EQ(s(field), "dp_jn");
    EXPECT_EQ(page, 3);
}

// Both certificates name a flux. It counts for certificate 2 because of its process, and for
// certificate 1 only after the caller has asked for it.
TEST_F(GeltungEntry287, FluxOnlyForSubmergedArcOrWhenAsked)
{
    QVariantMap p = piece287("P BW", 10, "PA");
    p["pulver"] = 1;
    addCertificate(1, header287("EN 287-1", 1), {p});
    // The first certificate is already in the file, so changing the map here affects the second
    // one alone.
    p["prozess"] = "Unterpulverschweißen";
    addCertificate(2, header287("EN 287-1", 1), {p});
    QString errors, field;
    int page = -1;
    EXPECT_TRUE(run(1, errors, field, page));
    EXPECT_TRUE(stored(1, "gb_pulver").isNull());
    // The same certificate as two lines above, now with the flux option set: the option and not
    // the data makes the difference.
    EXPECT_TRUE(run(1, errors, field, page, true));
    EXPECT_EQ(s(text(1, "gb_pulver")), "gleichartige Pulver");
    EXPECT_TRUE(run(2, errors, field, page));
    EXPECT_EQ(s(text(2, "gb_pulver")), "gleichartige Pulver");
}

// The older calculator's counterpart to MessagesOfTheInputChecks. Here the whole error text is
// compared, so a bad input may not draw any further messages after it.
TEST_F(GeltungEntry287, InputChecksAndWeldDetailsWithoutRegardToCase)
{
    struct Case
    {
        const char *key;
        QVariant value;
        bool ok;
        const char *message, *field;
    };
    // "SS-NB" is taken as "ss nb", so neither capitals nor the hyphen matter, but "bs" alone is
    // refused as incomplete. A missing thickness and a thickness of 0 have different messages. An
    // unknown product form gives two, since its translation is looked up before it is checked.
    const Case cases[] = {
        {"badsicherung", "SS-NB", true, "", ""},
        {"badsicherung", "bs", false,
         "Die Schweißnahteinzelheiten bs sind für die Nahtart BW und das Halbzeug P nicht zulässig!", "badsicherung"},
        {"badsicherung", "", false, "Geben Sie Schweißnahteinzelheiten ein!", "badsicherung"},
        // The missing translation first, then the refused product form.
        {"zeugnis_nahtart", "X BW", false,
         "Es fehlt eine EN287-Bezeichnung für X!\r\nBitte den Eintrag unter Kennzeichenpflege in der Kategorie "
         "K_CERT_HALBZEUG ergänzen.\r\nEingabe X ist für das Halbzeug nicht zulässig!\r\nBerechnung abgebrochen.",
         "halbzeug"},
        {"zeugnis_nahtart", "P XW", false, "Eingabe XW ist für die Nahtart nicht zulässig!\r\nBerechnung abgebrochen.",
         "zeugnis_nahtart"},
        {"schwposition", "PA/PZ", false,
         "Die Schweißposition PZ ist für die Nahtart BW und das Halbzeug P nicht zulässig!", "schwposition"},
        {"schwposition", "", false, "Geben Sie eine Schweißposition ein!", "schwposition"},
        {"dicke", QVariant(), false, "Sie haben keinen Wert für die Dicke eingegeben!", "dicke"},
        {"dicke", 0.0, false, "Eingabe 0,0 ist für die Dicke nicht zulässig!", "dicke"},
        {"prozess", "", false, "Geben Sie ein Schweißverfahren ein!", "prozess"},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + s(c.value.toString()));
        QVariantMap p = piece287("P BW", 10, "PA");
        p[c.key] = c.value;
        addCertificate(id, header287("EN 287-1", 1), {p});
        QString errors, field;
        int page = -1;
        EXPECT_EQ(run(id, errors, field, page), c.ok);
        EXPECT_EQ(s(errors), c.message);
        EXPECT_EQ(s(field), c.field);
        ++id;
    }
    // Certificate 1 is the row with "SS-NB". Its range equals the one for "ss nb", so the spelling
    // was understood and not merely let through.
    EXPECT_EQ(s(text(1, "gb_badsicherung")), "ss mb, ss nb, bs gg, bs ng");
}

// Cladding has no joint type, so gb_nahtart stays empty and its designation ends with the
// position, without weld details. The other ranges are calculated as usual. The second piece, a
// fillet weld with another process and filler, shows that nothing is carried over from the first.
TEST_F(GeltungEntry287, CladdingAndTwoTestPieces)
{
    QVariantMap p1 = piece287("Pa = Panzerung", 4, "PA");
    QVariantMap p2 = piece287("P FW", 6, "PB");
    p2["prozess"] = "MAG-Schweißen";
    p2["szw_1"] = 3;
    // The designation of this piece ends with this value, "PB ml", as for the fillet welds under
    // EN 287-2.
    p2["lagenaufbau"] = "ml";
    addCertificate(1, header287("EN 287-1", 1), {p1, p2});
    auto first = openCertificate(1);
    auto second = openCertificate(1);
    second->Next();
    first->Edit();
    second->Edit();
    QString errors, field;
    int page = -1;
    EXPECT_TRUE(
        CalcGeltungsbereichEx(first.get(), first.get(), second.get(), second.get(), false, false, errors, field, page))
        << s(errors);
    EXPECT_EQ(s(first->FieldByName("gb_schwposition")->AsString()), "PA, PB");
    EXPECT_EQ(s(first->FieldByName("gb_badsicherung")->AsString()), "ss mb, ss nb, bs gg, bs ng");
    EXPECT_TRUE(first->FieldByName("gb_nahtart")->AsString().isEmpty());
    EXPECT_EQ(s(first->FieldByName("zeugnis_bez")->AsString()), "EN 287-1 111 P Pa = Panzerung W01 B t04 PA");
    EXPECT_EQ(s(second->FieldByName("gb_werkstoffgr")->AsString()), "W01");
    EXPECT_EQ(s(second->FieldByName("gb_halbzeug")->AsString()), "P");
    EXPECT_EQ(s(second->FieldByName("gb_prozess")->AsString()), "135");
    EXPECT_EQ(s(second->FieldByName("gb_szw_1")->AsString()), "S");
    EXPECT_EQ(s(second->FieldByName("zeugnis_bez")->AsString()), "EN 287-1 135 P FW W01 S t06 PB ml");
    first->Post();
    second->Post();
}

// Cladding as the window stores it: the joint column's ten characters.
TEST_F(GeltungEntry287, CladdingAsStoredIsCalculated)
{
    // The first ten characters of "Pa = Panzerung". The calculation has to recognise the cut text
    // as cladding too; otherwise it would be refused as an unknown product form or joint.
    addCertificate(1, header287("EN 287-1", 1), {piece287("Pa = Panze", 4, "PA")});
    QString errors, field;
    int page = -1;
    EXPECT_TRUE(run(1, errors, field, page)) << s(errors);
    EXPECT_EQ(s(errors), "");
    EXPECT_EQ(s(text(1, "gb_schwposition")), "PA, PB");
    EXPECT_EQ(s(text(1, "gb_badsicherung")), "ss mb, ss nb, bs gg, bs ng");
    EXPECT_TRUE(text(1, "gb_nahtart").isEmpty());
}

// --- EN ISO 9606-3, -4 and -5 ----------------------------------------------------------------------

TEST_F(GeltungEntry, Iso9606ThicknessPerStandard)
{
    struct Case
    {
        const char *standard, *group, *process;
        double t;
        QVariant max, von, bis;
        const char *message;
    };
    // Under -4 a thickness of 4 gives 3 to 8, and 13 gives 5 without an upper end. Under -5 a
    // thickness of 2 gives 2 to 5, and 4 is already open at the top. Under -3 a thickness of 4
    // gives 2 to 6, half to one and a half times. With gas welding the maximum thickness becomes
    // the upper bound; it may equal the thickness, as in 2 to 2, but not lie below it.
    const Case cases[] = {
        {"EN ISO 9606-4", "W41", "WIG-Schweißen", 3, QVariant(), 3.0, 6.0, ""},
        {"EN ISO 9606-4", "W41", "WIG-Schweißen", 4, QVariant(), 3.0, 8.0, ""},
        {"EN ISO 9606-4", "W41", "WIG-Schweißen", 13, QVariant(), 5.0, QVariant(), ""},
        {"EN ISO 9606-5", "W51", "WIG-Schweißen", 2, QVariant(), 2.0, 5.0, ""},
        {"EN ISO 9606-5", "W51", "WIG-Schweißen", 4, QVariant(), 3.0, QVariant(), ""},
        {"EN ISO 9606-3", "W31", "WIG-Schweißen", 4, QVariant(), 2.0, 6.0, ""},
        {"EN ISO 9606-3", "W31", "Gasschweißen", 2, 6.0, 2.0, 6.0, ""},
        {"EN ISO 9606-3", "W31", "Gasschweißen", 2, 2.0, 2.0, 2.0, ""},
        {"EN ISO 9606-3", "W31", "Gasschweißen", 2, QVariant(), QVariant(), QVariant(),
         "Sie haben keinen Wert für die maximale Dicke eingegeben!"},
        {"EN ISO 9606-3", "W31", "Gasschweißen", 6, 4.0, QVariant(), QVariant(),
         "Die maximale Dicke 4,0 darf nicht kleiner als die Dicke 6,0 sein!"},
        // The maximum thickness counts only for gas welding of copper.
        {"EN ISO 9606-4", "W41", "Gasschweißen", 6, 4.0, 3.0, 12.0, ""},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.standard) + " " + c.process + " " + std::to_string(c.t));
        QVariantMap h = plate287();
        h["zeug_regelwerk"] = c.standard;
        h["werkstoff_gruppe"] = c.group;
        QVariantMap p = piece("P BW", c.t, "PA");
        p["prozess"] = c.process;
        p["dicke_max"] = c.max;
        addCertificate(id, h, {p});
        auto q = openCertificate(id);
        q->Edit();
        QString errors, field;
        int page = -1;
        EXPECT_EQ(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors, field, page),
                  !*c.message);
        EXPECT_EQ(s(errors), c.message);
        if (*c.message) {
            // Both errors in the table concern the maximum thickness, whether it is missing or
            // smaller than the thickness itself.
            EXPECT_EQ(s(field), "dicke_max");
        }
        EXPECT_EQ(q->FieldByName("gb_dicke_von")->Value(), c.von);
        EXPECT_EQ(q->FieldByName("gb_dicke_bis")->Value(), c.bis);
        q->Cancel();
        ++id;
    }
}

// Three kinds of refusal, by position, by material group and by weld details, for pipes of one
// size. After the first two the ranges and the designation are still made; after the third they
// are not.
TEST_F(GeltungEntry, Iso9606PipesPositionsAndMessages)
{
    struct Case
    {
        const char *standard, *group, *nahtart, *positions, *details;
        bool ok;
        const char *message, *bez;
    };
    // J-L045 is accepted under -4 and refused under -3 and -5. Where the text names two standards,
    // "EN ISO 9606-3 / 9606-4", the first one counts, in the message and in the designation. An
    // empty designation marks the rows in which the details end the calculation.
    const Case cases[] = {
        {"EN ISO 9606-4", "W04", "T BW", "J-L045", "ss nb", true, "",
         "EN ISO 9606-4 141 T BW W04 S t4 D60 J-L045 ss nb"},
        {"EN ISO 9606-3", "W31", "T BW", "J-L045", "ss nb", false,
         "Die Schweißposition J-L045 ist für die Nahtart BW und das Halbzeug T nicht zulässig!",
         "EN ISO 9606-3 141 T BW W31 S t4 D60 J-L045 ss nb"},
        {"EN ISO 9606-5", "W51", "T BW", "J-L045", "ss nb", false,
         "Die Schweißposition J-L045 ist für die Nahtart BW und das Halbzeug T nicht zulässig!",
         "EN ISO 9606-5 141 T BW W51 S t4 D60 J-L045 ss nb"},
        {"EN ISO 9606-3 / 9606-4", "W41", "T BW", "PA", "ss nb", false,
         "Für die Schweißerprüfung nach EN ISO 9606-3\r\ndürfen nur Werkstoffe aus der Gruppe W 31 bis W 36 gewählt "
         "werden.",
         "EN ISO 9606-3 141 T BW W41 S t4 D60 PA ss nb"},
        {"EN ISO 9606-4", "W31", "T BW", "PA", "ss nb", false,
         "Für die Schweißerprüfung nach EN ISO 9606-4\r\ndürfen nur Werkstoffe aus der Gruppe W 41 bis W 47 oder W 01 "
         "bis W 04 oder W 11 gewählt werden.",
         "EN ISO 9606-4 141 T BW W31 S t4 D60 PA ss nb"},
        {"EN ISO 9606-5", "W41", "T FW", "PB", "ml", false,
         "Für die Schweißerprüfung nach EN ISO 9606-5\r\ndürfen nur Werkstoffe aus der Gruppe W 51 bis W 54 oder W 61, "
         "W 62 gewählt werden.",
         "EN ISO 9606-5 141 T FW W41 S t4 D60 PB ml"},
        {"EN ISO 9606-4", "W41", "T BW", "PA", "bs gg", false,
         "Die Schweißnahteinzelheiten bs gg sind für die Nahtart BW und das Halbzeug T nicht zulässig!", ""},
        {"EN ISO 9606-4", "W41", "T FW", "PB", "", false, "Geben Sie Schweißnahteinzelheiten ein!", ""},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.standard) + " " + c.nahtart + " " + c.positions);
        QVariantMap h = plate287();
        h["zeug_regelwerk"] = c.standard;
        h["werkstoff_gruppe"] = c.group;
        QVariantMap p = piece(c.nahtart, 4, c.positions);
        p["prozess"] = "WIG-Schweißen";
        p["durchmesser"] = 60.0;
        p["badsicherung"] = c.details;
        // Set for each row, and still the last one fails for want of details: this calculator
        // reads them from badsicherung, and lagenaufbau does not stand in for an empty one.
        p["lagenaufbau"] = "ml";
        addCertificate(id, h, {p});
        auto q = openCertificate(id);
        q->Edit();
        QString errors, field;
        int page = -1;
        EXPECT_EQ(CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors, field, page), c.ok);
        EXPECT_EQ(s(errors), c.message);
        EXPECT_EQ(s(q->FieldByName("zeugnis_bez")->AsString()), c.bez);
        // Half of 60 gives the lower bound of 30. These values are expected even with a refused
        // material or position, so a row with such an error still carries a full range.
        if (*c.bez) {
            EXPECT_EQ(q->FieldByName("gb_durchm_von")->AsFloat(), 30.0);
            EXPECT_TRUE(q->FieldByName("gb_durchm_bis")->IsNull());
            EXPECT_EQ(s(q->FieldByName("gb_halbzeug")->AsString()), "P, T");
        }
        q->Cancel();
        ++id;
    }
}

TEST_F(GeltungEntry, Iso9606ButtWeldedPlatesAndSecondProcess)
{
    QVariantMap h = plate287();
    h["zeug_regelwerk"] = "EN ISO 9606-5";
    h["werkstoff_gruppe"] = "W52";
    QVariantMap p = piece("P BW", 3, "PA/PC");
    p["prozess"] = "MAG + WIG";
    // RB gives a range without B, while filler type B in the tests above includes RB: the ranges
    // do not work in both directions.
    p["szw_gruppe"] = "RB";
    // Capitals are understood for the range, "ss mb, bs gg, bs ng", but the designation repeats
    // the text as it was entered.
    p["badsicherung"] = "BS NG";
    addCertificate(1, h, {p});
    QString field;
    int page = -1;
    EXPECT_TRUE(calculate(1, field, page)) << s(field);
    EXPECT_EQ(s(text(1, "gb_prozess")), "135/141");
    EXPECT_EQ(s(text(1, "gb_szw_1")), "A, R, RA, RB, RC, RR");
    EXPECT_EQ(s(text(1, "gb_badsicherung")), "ss mb, bs gg, bs ng");
    EXPECT_EQ(s(text(1, "gb_schwposition")), "PA, PB, PC");
    EXPECT_EQ(s(text(1, "gb_halbzeug")), "P, T");
    EXPECT_DOUBLE_EQ(stored(1, "gb_durchm_von").toDouble(), 150.0);
    EXPECT_EQ(s(text(1, "zeugnis_bez")), "EN ISO 9606-5 135/141 P BW W52 RB t3 PA/PC BS NG");

    // A second process outside the standard is named too.
    db.execute("INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung) VALUES "
               "('K_PROZESS', 'EN287', 'WIG + Laser', '141/52')");
    // The first number, 141, is covered by the standard and 52 is not, so each number of the pair
    // is checked for itself.
    p["prozess"] = "WIG + Laser";
    addCertificate(2, h, {p});
    EXPECT_FALSE(calculate(2, field, page));
    // calculate gives no message texts, so the certificate is calculated a second time through the
    // entry that returns them.
    auto q = openCertificate(2);
    q->Edit();
    QString errors;
    CalcGeltungsbereichEx(q.get(), q.get(), nullptr, nullptr, false, false, errors, field, page);
    EXPECT_EQ(s(errors), "Für das Schweißverfahren 52 ist die Norm nicht ausgelegt!");
    // Both numbers are written, the refused one included. The message names 52, the number from
    // the translation, and not the term.
    EXPECT_EQ(s(q->FieldByName("gb_prozess")->AsString()), "141/52");
    q->Cancel();
}

// --- a certificate of each standard in the welders' window's dataset ---------------------------------

namespace {

// The columns the welders' window carries for a certificate and its test piece.
const char *const kWindowSql =
    "SELECT Z.zeugnis_id, Z.schweisser_id, Z.cert_type, Z.zeug_regelwerk, Z.gueltig_aktuell, Z.gueltig_max, "
    "Z.pruef_nr, Z.pruefstelle, Z.werkstoff_gruppe, Z.pruefdatum, R.zeugnis_id AS zeugnis_id_1, R.zeugnis_teil_nr, "
    "R.zeugnis_bez, R.prozess, R.zeugnis_nahtart, R.dicke, R.durchmesser, R.schwposition, R.badsicherung, "
    "R.lagenaufbau, R.stromart, R.szw_gruppe, R.gb_halbzeug, R.gb_nahtart, R.gb_werkstoffgr, R.gb_szw_1, "
    "R.gb_szw_1_en, R.gb_dicke_von, R.gb_dicke_bis, R.gb_dicke_rem, R.gb_durchm_von, R.gb_durchm_bis, "
    "R.gb_durchm_rem, R.gb_durchm2_von, R.gb_durchm2_bis, R.gb_durchm2_rem, R.gb_schwposition, R.gb_badsicherung, "
    "R.gb_prozess FROM qs_z_287 Z INNER JOIN qs_z_prf R ON Z.zeugnis_id = R.zeugnis_id WHERE Z.zeugnis_id = %1";

} // namespace

// Runs complete certificates through the columns the window really loads. That set lacks the ids
// of base material and filler, so the older calculator has to work from werkstoff_gruppe and
// szw_gruppe as well.
TEST_F(GeltungEntry, EachStandardInTheWelderWindowsDataset)
{
    struct Case
    {
        const char *type, *standard, *group, *process, *nahtart;
        double t, d;
        const char *positions, *details, *filler;
        const char *werkstoffgr, *dicke, *bez;
    };
    // Thickness ranges are written as text, "3-20", or "5-" where there is no upper bound; a
    // diameter of 0 means none is stored. The details go into badsicherung only, so the fillet
    // welds with "ml" and "sl" have designations that end with the position. The last row has type
    // CERT and is calculated after EN ISO 9606-5 all the same.
    const Case cases[] = {
        {"CERT", "EN 287-1", "W01", "MAG-Schweißen", "P BW", 10, 0, "PA", "ss nb", "S", "W01", "3-20",
         "EN 287-1 135 P BW W01 S t10 PA ss nb"},
        {"CERT", "EN 287-1:1992", "W02", "WIG-Schweißen", "T FW", 3, 60, "PB", "ml", "S", "W01, W02", "3-6",
         "EN 287-1 141 T FW W02 S t03 D060 PB"},
        {"CERT", "EN 287-2", "W22", "MIG-Schweißen", "P BW", 10, 0, "PF", "ss nb", "S", "W21, W22", "6-40",
         "EN 287-2 131 P BW W22 S t10 PF ss nb"},
        {"CERT", "VdTÜV 1156", "W01", "E-Handschweißen", "P BW", 8, 0, "PA", "ss mb", "B",
         "Werkstoffgruppen nach VdTÜV 1156", "3-16", ""},
        {"CERT", "AD HP 3", "W01", "E-Handschweißen", "T BW", 5, 100, "PF", "ss nb", "RB", "W01", "3-10",
         "EN 287-1 111 T BW W01 RB t05 D100 PF ss nb"},
        {"DGR", "AD 2000", "W03", "E-Handschweißen", "P BW", 14, 0, "PC", "ss nb", "B", "W01, W03", "5-",
         "AD 2000 111 P BW W03 B t14 PC ss nb"},
        {"CERT2004", "EN 287-1", "1.2", "MAG-Schweißen", "P BW", 10, 0, "PA/PF", "ss nb", "S", "1.1, 1.2, 1.4", "3-20",
         "EN 287-1 135 P BW 1.2 S t10 PA/PF ss nb"},
        {"CERT2004", "EN ISO 9606-2", "22.1", "WIG-Schweißen", "T BW", 3, 60, "PA", "ss nb", "S", "21, 22", "1,5-6",
         "EN ISO 9606-2 141 T BW 22.1 S t3 D60 PA ss nb"},
        {"DGR2004", "AD 2000", "1.2", "E-Handschweißen", "P BW", 10, 0, "PA", "ss nb", "B", "1.1, 1.2, 1.4", "0-",
         "AD 2000 111 P BW 1.2 B t10 PA ss nb"},
        {"CERT2004", "EN ISO 9606-3", "W31", "WIG-Schweißen", "P BW", 4, 0, "PA", "ss nb", "S", "W31, W33, W34, W35",
         "2-6", "EN ISO 9606-3 141 P BW W31 S t4 PA ss nb"},
        {"CERT2004", "EN ISO 9606-4", "W41", "WIG-Schweißen", "T BW", 4, 60, "J-L045", "ss nb", "S",
         "W41, W42, W43, W44, W45, W46, W47, W11", "3-8", "EN ISO 9606-4 141 T BW W41 S t4 D60 J-L045 ss nb"},
        {"CERT", "EN ISO 9606-5", "W51", "WIG-Schweißen", "P FW", 2, 0, "PB", "sl", "S", "W51, W52, W53, W54, W61, W62",
         "2-5", "EN ISO 9606-5 141 P FW W51 S t2 PB"},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.standard);
        QVariantMap p = {{"prozess", c.process},        {"zeugnis_nahtart", c.nahtart}, {"dicke", c.t},
                         {"schwposition", c.positions}, {"badsicherung", c.details},    {"szw_gruppe", c.filler}};
        if (c.d > 0)
            p["durchmesser"] = c.d;
        addCertificate(id, {{"zeug_regelwerk", c.standard}, {"cert_type", c.type}, {"werkstoff_gruppe", c.group}}, {p});
        TADOQuery q;
        q.SetConnection(dm->db_ADO);
        q.SetSQLText(QString::fromLatin1(kWindowSql).arg(id));
        q.Open();
        // Guards the purpose of the test: if the column were added to the query, the calculation
        // could take the group from a base material and the rows would prove something else.
        ASSERT_EQ(q.FindField("werkstoff_1"), nullptr);
        q.Edit();
        QString field;
        int page = -1;
        EXPECT_TRUE(CalcGeltungsbereich(&q, &q, nullptr, false, field, page, true)) << s(field);
        q.Post();
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(s(text(id, "gb_werkstoffgr")), c.werkstoffgr);
        const QString bis = stored(id, "gb_dicke_bis").isNull() ? QString() : stored(id, "gb_dicke_bis").toString();
        // A thickness of 3 under EN ISO 9606-2 is stored as 1.5 and 6, which gives "1.5-6" and,
        // with the decimal comma, "1,5-6".
        QString dicke = stored(id, "gb_dicke_von").toString() + "-" + bis;
        EXPECT_EQ(s(dicke.replace('.', ',')), c.dicke);
        EXPECT_EQ(s(text(id, "zeugnis_bez")), c.bez);
        EXPECT_FALSE(text(id, "gb_schwposition").isEmpty());
        ++id;
    }
}

// The 2004 calculator has its own test for this above. These two rows reach the other two: the
// first by its type CERT, the second by its standard.
TEST_F(GeltungEntry, ExceptionInTheOtherCalculatorsEndsWithItsText)
{
    struct Case
    {
        const char *standard, *type, *group;
    };
    for (const Case &c : {Case{"EN 287-1", "CERT", "W01"}, Case{"EN ISO 9606-4", "CERT2004", "W41"}}) {
        SCOPED_TRACE(c.standard);
        // The fixture's log lasts for the whole test, so it is emptied for each row; otherwise the
        // check for a single entry would fail on the second one.
        log.clear();
        TDataSet row;
        row.AddFieldDef("zeug_regelwerk", ftString, 40);
        row.AddFieldDef("cert_type", ftString, 10);
        row.AddFieldDef("zeugnis_nahtart", ftString, 10);
        row.AddFieldDef("werkstoff_gruppe", ftString, 10);
        row.AddFieldDef("gb_werkstoffgr", ftInteger); // the wrong type: the write fails
        row.CreateDataSet();
        row.Append();
        row.FieldByName("zeug_regelwerk")->SetAsString(c.standard);
        row.FieldByName("cert_type")->SetAsString(c.type);
        row.FieldByName("zeugnis_nahtart")->SetAsString("P BW");
        row.FieldByName("werkstoff_gruppe")->SetAsString(c.group);
        QString errors, field;
        int page = -1;
        EXPECT_FALSE(CalcGeltungsbereichEx(&row, &row, nullptr, nullptr, false, false, errors, field, page));
        ASSERT_TRUE(errors.startsWith("Berechnung abgebrochen: ")) << s(errors);
        EXPECT_GT(errors.size(), QString("Berechnung abgebrochen: ").size());
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(s(log.first()), s(errors));
    }
}

// The older calculator prefers the base material, but a certificate without one may still state
// its group directly.
TEST_F(GeltungEntry287, WithoutBaseMaterialTheGroupOfTheCertificateCounts)
{
    struct Case
    {
        const char *group;
        bool ok;
        const char *message, *field, *range;
    };
    // W03 is taken as the group and gives its range. "1.2" belongs to the newer grouping and is
    // refused, and the field is werkstoff_gruppe, not werkstoff_1, because the value was read from
    // there.
    const Case cases[] = {
        {"W03", true, "", "", "W01, W02, W03"},
        {"1.2", false,
         "Für die Schweißerprüfung nach EN 287-1\r\ndürfen nur Werkstoffe aus der Gruppe W 01 - W 04 oder W 11 gewählt "
         "werden.",
         "werkstoff_gruppe", ""},
    };
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        // Id 0 stands for no base material. In the BaseMaterials test the same 0, without a group
        // next to it, leads to the request to choose a material.
        QVariantMap h = header287("EN 287-1", 0);
        h["werkstoff_gruppe"] = c.group;
        addCertificate(id, h, {piece287("P BW", 10, "PA")});
        QString errors, field;
        int page = -1;
        EXPECT_EQ(run(id, errors, field, page), c.ok);
        EXPECT_EQ(s(errors), c.message);
        EXPECT_EQ(s(field), c.field);
        EXPECT_EQ(s(text(id, "gb_werkstoffgr")), c.range);
        ++id;
    }
    // Certificate 1 is the row with W03: the group from the header also takes its place in the
    // designation.
    EXPECT_EQ(s(text(1, "zeugnis_bez")), "EN 287-1 111 P BW W03 B t10 PA ss nb");
}
