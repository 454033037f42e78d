// The WPS window on the delivered database: its three kinds, the shared key
// of seam and WPS, the revision rules, the search condition, marking rows,
// the welding sequences and what a delete and a close do to the data.
#include "support/DeliveredDatabase.h"
#include "support/ExcelSandbox.h"
#include "support/GermanTitles.h"
#include "support/ModalWindows.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/Spreadsheet.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common/utlExcelGenerator.h"
#include "common/utlStdGrid.h"
#include "common/ww/kvcImageLookupCDlg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/win/Shell.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDateTimeEdit>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

// Gives null when name or type does not match, and most callers use the result unchecked, so the
// names have to be the object names of the form.
template <class T> T *child(QObject *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

// Gives each test its own delivered database and a connected data module. text, number and native
// open a second engine on the same file: what they read is what the window has really stored, and
// what they write looks to the window like the work of another program.
class WpsWindow : public ::testing::Test
{
protected:
    // The key file has to exist before the data module is built, because the test expects a
    // connection right after the constructor. A failed ASSERT in SetUp keeps the test body from
    // running.
    void SetUp() override
    {
        delivered.writeKeyFile();
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
    }
    // Windows go before the data module, whose connection and shared lists they use. A window that
    // has already freed itself leaves a null QPointer and is skipped, which prevents a second
    // delete. The main source is detached before a window is deleted.
    void TearDown() override
    {
        for (auto &f : forms)
            if (f) {
                f->NE.MainSource = nullptr;
                delete f.data();
            }
        dm.reset();
    }
    // The mode and the order decide which WPS the window lists and what a new row is given. The
    // fixture keeps the window in forms and deletes it in TearDown, so a test must not delete it.
    Tw_qs_wps_electric_form *open(const QString &mode, int order = kSampleOrderId)
    {
        auto *f = CreateForm<Tw_qs_wps_electric_form>();
        f->SetMode(mode, order);
        f->SetEditingAllowed(true);
        forms.emplace_back(f);
        return f;
    }
    // A new WPS through the window, posted.
    void addWps(Tw_qs_wps_electric_form *f, const QString &nr, const QVariant &revision = QVariant())
    {
        f->wqry_wps->Append();
        f->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->SetAsString(nr);
        // The revision is set after the number because entering a number can change the revision
        // by itself. An invalid variant leaves the revision the window has chosen.
        if (revision.isValid())
            f->wqry_wps->FieldByName(QStringLiteral("revision"))->SetAsInteger(revision.toInt());
        f->wqry_wps->Post();
    }
    QString text(const QString &sql) const
    {
        JetDatabase engine;
        engine.open(delivered.fileName(), delivered.key(), true);
        JetStatement st = engine.prepare(sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }
    int number(const QString &sql) const { return text(sql).toInt(); }
    // Writes past the window and its checks, which makes it the means for triggers and for rows of
    // another user. One call may hold several statements separated by semicolons.
    void native(const QString &sql) const
    {
        JetDatabase engine;
        engine.open(delivered.fileName(), delivered.key(), false);
        engine.executeNative(sql);
    }
    // Gives the numbers in the order in which the dataset holds them, read by index without
    // stepping the cursor. It shows what the window has loaded, not what is in the file.
    QStringList numbers(Tw_qs_wps_electric_form *f) const
    {
        QStringList list;
        TDataSet *ds = f->wqry_wps;
        const int column = ds->FieldByName(QStringLiteral("wps_nr"))->Index();
        for (int r = 0; r < ds->RecordCount(); ++r)
            list << ds->valueAt(r, column).toString();
        return list;
    }
    int field(Tw_qs_wps_electric_form *f, const char *name)
    {
        return f->wqry_wps->FieldByName(QLatin1String(name))->AsInteger();
    }

    WeldingUnits units;
    // Members are destroyed in reverse order, so the database file declared here outlasts the data
    // module and the windows declared after it.
    DeliveredDatabase delivered;
    std::unique_ptr<TDataMod> dm;
    std::vector<QPointer<Tw_qs_wps_electric_form>> forms;
};

// The three windows add one row each, and no list may show a row of another kind. The standard and
// the PQR window share the sample order, so between those two the kind alone separates the rows.
TEST_F(WpsWindow, TheThreeKindsShowDisjointListsAndNewRowsTakeTheirKindAndOrder)
{
    native(QStringLiteral("INSERT INTO qs_auftr (auftrag_id, auftrags_nr) VALUES (5, 'A-5')"));
    Tw_qs_wps_electric_form *standard = open(kWpsStandard);
    Tw_qs_wps_electric_form *pqr = open(kWpsPqr);
    Tw_qs_wps_electric_form *customer = open(kWpsCustomer, 5);
    addWps(standard, QStringLiteral("S-1"));
    addWps(pqr, QStringLiteral("P-1"));
    addWps(customer, QStringLiteral("C-1"));
    // Closed and opened again, so that the query of each kind decides what is listed and not the
    // row just added to the dataset.
    for (auto *f : {standard, pqr, customer}) {
        f->wqry_wps->Close();
        OpenDataSet(f->wqry_wps);
    }
    EXPECT_EQ(numbers(standard), QStringList{"S-1"});
    EXPECT_EQ(numbers(pqr), QStringList{"P-1"});
    EXPECT_EQ(numbers(customer), QStringList{"C-1"});
    // The kind is stored with the WPS but the order with its seam, hence the join. The customer
    // kind is stored as plain ELECTRIC, without a prefix.
    EXPECT_EQ(text("SELECT wps_type || '/' || auftrag_id FROM qs_wps W JOIN qs_naht N ON N.naht_id = W.naht_id"
                   " WHERE wps_nr = 'C-1'"),
              QStringLiteral("ELECTRIC/5"));
    EXPECT_EQ(text("SELECT wps_type || '/' || auftrag_id FROM qs_wps W JOIN qs_naht N ON N.naht_id = W.naht_id"
                   " WHERE wps_nr = 'P-1'"),
              QStringLiteral("PQR_ELECTRIC/1"));
    // Only the customer window shows the order in its header.
    EXPECT_FALSE(child<QWidget>(standard, "lbl_auftrag")->isVisibleTo(standard));
    EXPECT_TRUE(child<QWidget>(customer, "lbl_auftrag")->isVisibleTo(customer));
}

TEST_F(WpsWindow, ANewWpsAndItsSeamShareOneKey)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    addWps(f, QStringLiteral("W-100"));
    const int key = field(f, "wps_id");
    EXPECT_GT(key, 0);
    // One key is drawn and used for both tables. Other tests rely on this when they look up a seam
    // by the key of its WPS.
    EXPECT_EQ(field(f, "naht_id"), key);
    EXPECT_EQ(number(QStringLiteral("SELECT naht_id FROM qs_wps WHERE wps_id = %1").arg(key)), key);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_naht WHERE naht_id = %1").arg(key)), 1);
    // The flags start cleared, the entry date is today.
    EXPECT_EQ(
        text(QStringLiteral("SELECT markiert_jn || arbeitsprf_jn || wb_abschrecken_jn FROM qs_wps WHERE wps_id = %1")
                 .arg(key)),
        QStringLiteral("000"));
    EXPECT_NE(text(QStringLiteral("SELECT eingabedatum FROM qs_naht WHERE naht_id = %1").arg(key)),
              QStringLiteral("<none>"));
    // A date not yet given shows as no date.
    EXPECT_TRUE(child<QDateTimeEdit>(f, "dtp_erstellt_am")->text().trimmed().isEmpty());
    addWps(f, QStringLiteral("W-101"));
    EXPECT_NE(field(f, "wps_id"), key);
}

// W-7 is stored with revision 0, so the second one becomes 1. The PQR window then finds 0 and 1
// taken and gives w-7 the 2, while the unused W-8 starts at 0. No answers are scripted, and the
// count at the end shows that no question was asked.
TEST_F(WpsWindow, AnExistingNumberRaisesTheRevisionOfANewRowWithoutAsking)
{
    ScriptedMessageBoxes boxes;
    Tw_qs_wps_electric_form *standard = open(kWpsStandard);
    Tw_qs_wps_electric_form *pqr = open(kWpsPqr);
    addWps(standard, QStringLiteral("W-7"));
    addWps(standard, QStringLiteral("W-7"));
    EXPECT_EQ(field(standard, "revision"), 1);
    // One number space over all kinds, matched without regard to case.
    addWps(pqr, QStringLiteral("w-7"));
    EXPECT_EQ(field(pqr, "revision"), 2);
    addWps(standard, QStringLiteral("W-8"));
    EXPECT_EQ(field(standard, "revision"), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsWindow, ANullRevisionIsStoredAsZero)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    f->wqry_wps->Append();
    f->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->SetAsString(QStringLiteral("W-9"));
    // Cleared after the number was entered, so the revision is null when the Post begins and the
    // zero has to come from the Post itself.
    f->wqry_wps->FieldByName(QStringLiteral("revision"))->Clear();
    f->wqry_wps->Post();
    EXPECT_EQ(text(QStringLiteral("SELECT revision FROM qs_wps WHERE wps_nr = 'W-9'")), QStringLiteral("0"));
}

TEST_F(WpsWindow, EditingToATakenPairAsksAndYesGivesTheNextFreeRevision)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    addWps(f, QStringLiteral("W-1"));
    addWps(f, QStringLiteral("W-1")); // revision 1
    addWps(f, QStringLiteral("W-2"));
    ScriptedMessageBoxes boxes{mbYes};
    f->wqry_wps->Edit();
    // W-2 has revision 0, so the new number makes the pair w-1/0, which is taken although the case
    // differs. The question comes while the field is set, before any Post. Yes gives 2, since 0
    // and 1 are stored.
    f->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->SetAsString(QStringLiteral("w-1"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Revision WPS-Nr. existiert bereits")));
    EXPECT_EQ(field(f, "revision"), 2);
    f->wqry_wps->Post();
    EXPECT_EQ(text(QStringLiteral("SELECT revision FROM qs_wps WHERE wps_id = %1").arg(field(f, "wps_id"))),
              QStringLiteral("2"));
}

TEST_F(WpsWindow, NoRefusesThePostAndTheRowKeepsItsEdits)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    addWps(f, QStringLiteral("W-1"));
    addWps(f, QStringLiteral("W-2"));
    // Two rounds of the same pair of boxes: No to the question and OK to the message that the
    // number must be changed, first when the number is entered and again when the Post repeats the
    // check.
    ScriptedMessageBoxes boxes{mbNo, mbOK, mbNo, mbOK};
    f->wqry_wps->Edit();
    f->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->SetAsString(QStringLiteral("W-1"));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("muß geändert werden")));
    // EAbort leaves the Post without storing anything. The row stays in edit state with the number
    // as typed, so the user can correct it, and W-1 still exists just once in the file.
    EXPECT_THROW(f->wqry_wps->Post(), EAbort);
    EXPECT_EQ(f->wqry_wps->State(), dsEdit);
    EXPECT_EQ(f->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->AsString(), QStringLiteral("W-1"));
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps WHERE wps_nr = 'W-1'"), 1);
    f->wqry_wps->Cancel();
}

TEST_F(WpsWindow, APairStoredByAnotherUserMeanwhileIsRefusedInsideThePost)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    addWps(f, QStringLiteral("W-1"));
    // The change touches verwendung and not the number, so no question comes while typing. The
    // clash arises afterwards and can show itself at the Post alone.
    f->wqry_wps->Edit();
    f->wqry_wps->FieldByName(QStringLiteral("verwendung"))->SetAsString(QStringLiteral("x"));
    // Another program stores the same pair; the window's own question runs
    // before the post (and is answered No), the check inside the post too.
    native(QStringLiteral("INSERT INTO qs_naht (naht_id) VALUES (900);"
                          "INSERT INTO qs_wps (wps_id, naht_id, wps_nr, revision) VALUES (900, 900, 'W-1', 0)"));
    ScriptedMessageBoxes boxes{mbNo, mbOK};
    EXPECT_THROW(f->wqry_wps->Post(), EAbort);
    f->wqry_wps->Cancel();
}

// The engine's answer to a write on a full disk, given by a function a trigger calls.
void diskFull(sqlite3_context *context, int, sqlite3_value **)
{
    // The error code makes the calling SELECT fail, and with it the INSERT or UPDATE that fired
    // the trigger. The window then sees the same code as on a disk that is really full.
    sqlite3_result_error_code(context, SQLITE_FULL);
}

// Each round prepares one fault, types a record, expects the Post to fail with one message, and
// checks that file, list and typed values are unchanged. Where the fault can be lifted, the same
// record is then posted again and has to be stored.
TEST_F(WpsWindow, AFailedSaveSaysWhyAndKeepsTheRecordAsTyped)
{
    // The faults come from different places: a pair stored by another program during the post, an
    // error code of the engine, and a text raised by a trigger in the file.
    enum Fault { takenPair, fullDisk, raisingTrigger };
    struct Case
    {
        const char *name;
        Fault fault;
        bool insert; // a new WPS, otherwise a change of a stored one
        quint16 language;
        const char *reason; // %1: the number typed
    };
    // The reasons for a taken pair and a full disk follow the chosen language. The text raised by
    // the trigger has no translation and is shown as it stands, German in the English case too.
    const Case cases[] = {
        {"taken pair, German", takenPair, true, LANG_GERMAN, "WPS-Nr. %1 mit Revision 0 ist bereits vergeben."},
        {"taken pair, English", takenPair, true, LANG_ENGLISH, "WPS no. %1 with revision 0 already exists."},
        {"full disk, new", fullDisk, true, LANG_GERMAN, "Kein Platz mehr auf dem Datenträger"},
        {"full disk, change", fullDisk, false, LANG_ENGLISH, "No space left on the disk"},
        {"trigger, new", raisingTrigger, true, LANG_GERMAN, "Gesperrt von der Qualitätssicherung"},
        {"trigger, change", raisingTrigger, false, LANG_ENGLISH, "Gesperrt von der Qualitätssicherung"},
    };
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    TDataSet *ds = f->wqry_wps;
    addWps(f, QStringLiteral("W-1"));
    // A function registered with SQLite is known to one connection only. It is therefore added to
    // the data module's own connection, the one the window saves through, and not to a second
    // engine as in native.
    JetDatabase &engine = dm->db_ADO->Engine();
    ASSERT_EQ(
        sqlite3_create_function(engine.handle(), "disk_full", 0, SQLITE_UTF8, nullptr, diskFull, nullptr, nullptr),
        SQLITE_OK);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetCurrentLanguage(c.language);
        // The counter makes each round distinct: number F-1, text getippt 1 and foreign key 901 in
        // the first, F-2, getippt 2 and 902 in the second. What one round leaves behind cannot
        // meet the checks of the next.
        const QString nr = QStringLiteral("F-%1").arg(++n);
        const QString event = c.insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE");
        switch (c.fault) {
        case takenPair:
            // Another program stores the pair after the window's own check, while the post runs.
            f->wqry_wps->BeforeApplyUpdates = [&](TObject *, QVariant &) {
                // arg replaces all places of %1 at once, so seam and WPS get the same key, 901 in
                // the first round. The second arg then fills in the number typed in the window.
                native(QStringLiteral("INSERT INTO qs_naht (naht_id) VALUES (%1);"
                                      "INSERT INTO qs_wps (wps_id, naht_id, wps_nr, revision) VALUES (%1, %1, '%2', 0)")
                           .arg(900 + n)
                           .arg(nr));
            };
            break;
        case fullDisk:
            // A temporary trigger belongs to the connection that made it, the same one that knows
            // disk_full. Stored in the file, it would call a function that other connections do
            // not have.
            engine.executeNative(
                QStringLiteral("CREATE TEMP TRIGGER fault BEFORE %1 ON qs_wps BEGIN SELECT disk_full(); END")
                    .arg(event));
            break;
        case raisingTrigger:
            // This trigger needs no function of its own, so it can lie in the file and acts on the
            // window's connection as well.
            native(QStringLiteral("CREATE TRIGGER fault BEFORE %1 ON qs_wps BEGIN "
                                  "SELECT RAISE(ABORT, 'Gesperrt von der Qualitätssicherung'); END")
                       .arg(event));
            break;
        }
        // Taken before Append or Edit, so it holds the stored rows without the one about to be
        // typed.
        const QStringList stored = numbers(f);
        if (c.insert) {
            ds->Append();
            ds->FieldByName(QStringLiteral("wps_nr"))->SetAsString(nr);
        } else {
            ASSERT_TRUE(ds->Locate(QStringLiteral("wps_nr"), QStringLiteral("W-1")));
            ds->Edit();
        }
        ds->FieldByName(QStringLiteral("verwendung"))->SetAsString(QStringLiteral("getippt %1").arg(n));
        {
            // The inner block ends this script before the retry further down sets up one of its
            // own.
            ScriptedMessageBoxes boxes{mbOK};
            // A save that fails in the engine is reported in a message and Post returns normally.
            // This differs from a refusal by the window's own question, which ends in EAbort.
            ds->Post();
            ASSERT_EQ(boxes.count(), 1);
            // The reason stands at the end of the message after a line break. The number typed
            // replaces %1, so the first round expects WPS-Nr. F-1 mit Revision 0 ist bereits
            // vergeben.
            EXPECT_TRUE(boxes.last().text.endsWith(QLatin1String("\r\n")
                                                   + QString::fromUtf8(c.reason).replace(QLatin1String("%1"), nr)))
                << boxes.last().text.toStdString();
            EXPECT_TRUE(boxes.last().text.contains(c.language == LANG_GERMAN
                                                       ? QStringLiteral("Das Sichern der Änderungen schlug fehl!")
                                                       : QStringLiteral("The changes could not be saved!")));
        }
        // Nothing was stored, the list shows what is, and the record is still
        // being inserted or edited with what was typed.
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_wps WHERE verwendung = 'getippt %1'").arg(n)), 0);
        EXPECT_EQ(numbers(f), stored);
        EXPECT_EQ(ds->State(), c.insert ? dsInsert : dsEdit);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("verwendung"))->AsString(), QStringLiteral("getippt %1").arg(n));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("wps_nr"))->AsString(), c.insert ? nr : QStringLiteral("W-1"));
        // The handler holds nr of this round by reference, so it has to go before the round ends.
        // It must not run again in the retry below either.
        f->wqry_wps->BeforeApplyUpdates = nullptr;
        // The other program's row stays stored, so the pair remains taken and the record is given
        // up instead of being posted again.
        if (c.fault == takenPair) {
            ds->Cancel();
            continue;
        }
        // Without the fault the same record is saved as typed.
        if (c.fault == fullDisk)
            engine.executeNative(QStringLiteral("DROP TRIGGER temp.fault"));
        else
            native(QStringLiteral("DROP TRIGGER fault"));
        ScriptedMessageBoxes none;
        ds->Post();
        EXPECT_EQ(none.count(), 0);
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_wps WHERE verwendung = 'getippt %1'").arg(n)), 1);
    }
    // The language is set for the whole program and not for the window, so German is put back for
    // the tests that follow.
    SetCurrentLanguage(LANG_GERMAN);
}

TEST_F(WpsWindow, AWindowWithoutAnOrderRefusesNewRows)
{
    // Order 0 means that no order is chosen. A new seam would have no order to belong to, so
    // Append is refused with a message and the dataset stays in browse state.
    Tw_qs_wps_electric_form *f = open(kWpsCustomer, 0);
    ScriptedMessageBoxes boxes{mbOK};
    EXPECT_THROW(f->wqry_wps->Append(), EAbort);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Geben Sie zuerst einen Auftrag ein!"));
    EXPECT_EQ(f->wqry_wps->State(), dsBrowse);
}

// The condition is built from the mask alone, so neither a database nor a window is needed here.
TEST(WpsSearchCondition, BuildsLiteralsAndKeepsWildcardsToTheUsersValues)
{
    using M = TWpsSearchMask;
    // Starts from an empty mask and lets the caller set the fields of interest, so each case names
    // just what differs from an empty search.
    auto mask = [](auto set) {
        M m;
        set(m);
        return m;
    };
    // The values become part of the SQL text. In the number, * turns into % and ? into _, and
    // quotes are doubled so that the value stays inside its literal. The material is used only
    // when the whole text is a number: 17 is compared with both materials of the seam, while 17 OR
    // 1=1 gives no condition. An empty mask gives an empty string.
    const struct
    {
        M mask;
        const char *expected;
    } cases[] = {
        {M(), ""},
        {mask([](M &m) { m.WpsNr = "12*"; }), "(W.wps_nr like '12%')"},
        {mask([](M &m) { m.WpsNr = "A?B"; }), "(W.wps_nr like 'A_B')"},
        {mask([](M &m) { m.WpsNr = "O'Brien' OR 1=1 --"; }), "(W.wps_nr like 'O''Brien'' OR 1=1 --')"},
        {mask([](M &m) { m.Material = "17"; }), "((N.werkstoff_1=17) OR (N.werkstoff_2=17))"},
        {mask([](M &m) { m.Material = "17 OR 1=1"; }), ""},
        {mask([](M &m) {
             // The decimal comma is written as a point, so 10,5 becomes 10.5. An upper bound that
             // is no number is dropped by itself and leaves the lower bound in force.
             m.DiameterFrom = "10,5";
             m.DiameterTo = "abc";
         }),
         "(N.durchmesser_1>=10.5)"},
        {mask([](M &m) {
             m.ThicknessFrom = "2";
             m.ThicknessTo = "8.25";
         }),
         "(N.wanddicke_1>=2) AND (N.wanddicke_1<=8.25)"},
        {mask([](M &m) { m.Annealed = M::With; }), "(W.wb_gluehtmp>0)"},
        {mask([](M &m) { m.Annealed = M::Without; }), "((W.wb_gluehtmp IS NULL) OR (W.wb_gluehtmp=0))"},
        // A requirement is compared as it stands: "*" is no wildcard there.
        {mask([](M &m) { m.Requirement = "AD*'HP"; }), "(W.abnahmevorschr='AD*''HP')"},
        {mask([](M &m) {
             // The parts are joined with AND. The annealing part contains an OR and therefore
             // needs its own outer brackets, because AND binds more tightly. Without annealing
             // covers both a missing temperature and a temperature of 0.
             m.WpsNr = "W*";
             m.Annealed = M::Without;
             m.Requirement = "EN";
         }),
         "(W.wps_nr like 'W%') AND ((W.wb_gluehtmp IS NULL) OR (W.wb_gluehtmp=0)) AND (W.abnahmevorschr='EN')"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildWpsSearchCondition(c.mask), QString::fromUtf8(c.expected)) << c.expected;
}

TEST_F(WpsWindow, TheSearchMaskFiltersWithinTheKindAndSurvivesShowAll)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    Tw_qs_wps_electric_form *pqr = open(kWpsPqr);
    for (const char *nr : {"120-A", "121-B", "300-C"})
        addWps(f, QString::fromLatin1(nr));
    // 122-P matches 12* as well but belongs to the other kind, so it would appear if the mask
    // replaced the window's own condition instead of adding to it.
    addWps(pqr, QStringLiteral("122-P"));
    child<QLineEdit>(f, "se_wps_nr")->setText(QStringLiteral("12*"));
    f->ApplySearchFilter();
    EXPECT_EQ(numbers(f), (QStringList{"120-A", "121-B"}));
    EXPECT_EQ(child<QTabWidget>(f, "pc_main")->currentWidget(), child<QWidget>(f, "tab_List"));
    // This command removes the other filters and leaves the search mask in force, so the two
    // matches stay. The mask is lifted by ClearSearchFilter further down.
    f->ExecuteCommand(kcmFilterRemove, 0);
    EXPECT_EQ(numbers(f), (QStringList{"120-A", "121-B"}));
    // Emptying the fields and lifting the filter are separate calls. The full list of three is
    // expected after both.
    f->ClearSearchFields();
    EXPECT_TRUE(child<QLineEdit>(f, "se_wps_nr")->text().isEmpty());
    EXPECT_TRUE(child<QRadioButton>(f, "rb_gluehen_alle")->isChecked());
    f->ClearSearchFilter();
    EXPECT_EQ(numbers(f).size(), 3);
}

TEST_F(WpsWindow, SetFlagMarksExactlyTheSelectedRows)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    for (const char *nr : {"M-1", "M-2", "M-3", "M-4", "M-5"})
        addWps(f, QString::fromLatin1(nr));
    // Nothing is selected yet. The current row alone does not count as a selection, so the call
    // ends with a message and marks nothing.
    ScriptedMessageBoxes boxes{mbOK};
    f->SetMarkedFlag(true);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Markieren Sie zuerst")));
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps WHERE markiert_jn = 1"), 0);

    TwwDBGrid *grid = child<TwwDBGrid>(f, "wwDBGrid1");
    for (const char *nr : {"M-1", "M-3", "M-4"}) {
        ASSERT_TRUE(f->wqry_wps->Locate(QStringLiteral("wps_nr"), QString::fromLatin1(nr)));
        grid->SelectRecord();
    }
    // The cursor is moved to a row outside the selection. This shows that the selection is marked
    // and not the current row, and that the walk over the selected rows returns to where it began.
    ASSERT_TRUE(f->wqry_wps->Locate(QStringLiteral("wps_nr"), QStringLiteral("M-5")));
    f->SetMarkedFlag(true);
    EXPECT_EQ(
        text("SELECT group_concat(wps_nr) FROM (SELECT wps_nr FROM qs_wps WHERE markiert_jn = 1 ORDER BY wps_nr)"),
        QStringLiteral("M-1,M-3,M-4"));
    // The position comes back.
    EXPECT_EQ(f->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->AsString(), QStringLiteral("M-5"));
    // The selection has to survive the first call, since the same three rows are cleared here
    // without being selected again.
    f->SetMarkedFlag(false);
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps WHERE markiert_jn = 1"), 0);
}

TEST_F(WpsWindow, AnErrorWhileMarkingStopsTheWalkAndGivesTheListBack)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    for (const char *nr : {"M-1", "M-2", "M-3"})
        addWps(f, QString::fromLatin1(nr));
    // The trigger refuses the second of three selected rows. M-1 is saved before it and stays
    // marked, M-2 is refused, and M-3 is no longer reached, so the rows are saved one by one and
    // not as a whole.
    native(QStringLiteral("CREATE TRIGGER refuse_mark BEFORE UPDATE ON qs_wps WHEN NEW.wps_nr = 'M-2'"
                          " BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    for (const char *nr : {"M-1", "M-2", "M-3"}) {
        ASSERT_TRUE(f->wqry_wps->Locate(QStringLiteral("wps_nr"), QString::fromLatin1(nr)));
        child<TwwDBGrid>(f, "wwDBGrid1")->SelectRecord();
    }
    ScriptedMessageBoxes boxes{mbOK};
    f->SetMarkedFlag(true);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(f->wqry_wps->State(), dsBrowse);
    // No change may stay pending, otherwise the refused mark would be tried again with the next
    // save. The cursor is back on M-3, where it stood before the call.
    EXPECT_EQ(f->wqry_wps->ChangeCount(), 0);
    EXPECT_EQ(f->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->AsString(), QStringLiteral("M-3"));
    EXPECT_EQ(text("SELECT group_concat(wps_nr) FROM qs_wps WHERE markiert_jn = 1"), QStringLiteral("M-1"));
}

TEST_F(WpsWindow, LocateWpsMovesToTheRowOrStays)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    addWps(f, QStringLiteral("L-1"));
    const int first = field(f, "wps_id");
    addWps(f, QStringLiteral("L-2"));
    f->LocateWps(first);
    EXPECT_EQ(field(f, "wps_id"), first);
    // No row has this key. The cursor must stay where it is and not jump to the first or last row.
    f->LocateWps(987654);
    EXPECT_EQ(field(f, "wps_id"), first);
}

TEST_F(WpsWindow, AChosenSketchBringsItsDimensionsAndItsPictureShowsOnTheSketchPage)
{
    // The picture is made in memory as a BMP, so the test needs no image file and knows that the
    // bytes can be decoded.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    {
        JetDatabase engine;
        engine.open(delivered.fileName(), delivered.key(), false);
        engine.executeNative(QStringLiteral("INSERT INTO qs_skizz (skizze_id, bild_nr, abm_a, abm_b, abm_j)"
                                            " VALUES (7, 'B-7', '60°', 's', 'j1')"));
        // The picture is bound as a parameter because its raw bytes cannot stand in the SQL text
        // as they are.
        JetStatement st = engine.prepareNative(QStringLiteral("INSERT INTO qs_skblb (skizze_id, bild) VALUES (7, ?)"));
        st.bindBlob(0, bytes);
        st.execute();
    }
    // The sketch was written by another engine, past these shared datasets. They are opened again
    // so that the lookup and the picture can find sketch 7.
    for (TDataSet *ds : {static_cast<TDataSet *>(dm->wqry_man_skizze), static_cast<TDataSet *>(dm->wtbl_blob_skizze)}) {
        ds->Close();
        OpenDataSet(ds);
    }
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    addWps(f, QStringLiteral("K-1"));
    auto *lookup = child<TkvcImageLookupCDlg>(f, "lcd_skizze_1_id");
    // These steps stand in for the user's choice: the handler before the list drops down, the new
    // value in the field, and the handler after the list closes. The last one brings the
    // dimensions, so setting the field alone is not enough for the checks below.
    TkvcBeforeLookupAction action = bldContinue;
    QString message;
    lookup->kvcBeforeLookupDropDown(lookup, action, message);
    f->wqry_wps->Edit();
    f->wqry_wps->FieldByName(QStringLiteral("skizze_1_id"))->SetAsInteger(7);
    lookup->kvcAfterLookupCloseUp(lookup);
    EXPECT_EQ(f->wqry_wps->FieldByName(QStringLiteral("abm_a"))->AsString(), QStringLiteral("60°"));
    EXPECT_EQ(f->wqry_wps->FieldByName(QStringLiteral("abm_j"))->AsString(), QStringLiteral("j1"));
    f->wqry_wps->Post();
    EXPECT_EQ(text("SELECT abm_a || abm_b FROM qs_wps WHERE wps_nr = 'K-1'"), QStringLiteral("60°s"));

    // The picture is loaded only once the sketch page shows.
    auto *image = child<TImage>(f, "img_skizze");
    EXPECT_TRUE(image->Picture().IsEmpty());
    child<QTabWidget>(f, "pc_main")->setCurrentWidget(child<QWidget>(f, "tab_Skizze"));
    EXPECT_FALSE(image->Picture().IsEmpty());
}

TEST_F(WpsWindow, ItsTextsComeInEnglishFromItsTranslationTable)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    // 9 selects English and 7 German, as the texts expected after each call show. The window
    // changes its texts while it is open.
    f->SetLanguage(9);
    auto *pages = child<QTabWidget>(f, "pc_main");
    EXPECT_EQ(pages->tabText(pages->indexOf(child<QWidget>(f, "tab_Folgen"))), QStringLiteral("Welding sequences"));
    EXPECT_EQ(pages->tabText(pages->indexOf(child<QWidget>(f, "tab_WB"))), QStringLiteral("Heat treatment"));
    EXPECT_EQ(child<QPushButton>(f, "btn_FilterApply")->text(), QStringLiteral("Apply filter"));
    EXPECT_EQ(child<QAction>(f, "mnu_Extras_SetFlag")->text(), QStringLiteral("Set flag"));
    EXPECT_EQ(f->findChild<TwwDBNavigator *>("DBNavigator")->ButtonByName("navb_CloseWindow")->toolTip(), QStringLiteral("Close window"));
    f->SetLanguage(7);
    EXPECT_EQ(child<QPushButton>(f, "btn_FilterApply")->text(), QStringLiteral("Filter anwenden"));
}

TEST_F(WpsWindow, InEnglishNoColumnTitleOrButtonStaysGerman)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    f->SetLanguage(9);
    // The titles are compared as one joined text, so a failure prints those that are still German
    // and not just their number.
    EXPECT_EQ(GermanTitlesLeft(f).join(QLatin1Char('\n')).toStdString(), "");
    auto *list = child<TwwDBGrid>(f, "wwDBGrid1");
    QStringList titles;
    for (int c = 0; c < list->DataColumnCount(); ++c)
        titles << list->ColumnTitle(c);
    for (const char *title : {"WPS no.", "Document no.", "Subject", "Material 1", "Diameter 1", "Wall thickness 1",
                              "Plating 1", "Acceptance technical rule", "Range qual. thickness to", "Checked on"})
        EXPECT_TRUE(titles.contains(QLatin1String(title))) << title << " in " << titles.join('|').toStdString();
    auto *nav = f->findChild<TwwDBNavigator *>("DBNavigator");
    EXPECT_EQ(nav->ButtonByName("navb_CalcSZW")->toolTip(), QStringLiteral("Calculator for filler materials"));
    EXPECT_EQ(nav->ButtonByName("navb_PrintList")->toolTip(), QStringLiteral("Print preview WPS list"));
    // Going back has to bring the German titles again in the same window, so the translation may
    // not overwrite the texts it starts from for good.
    f->SetLanguage(7);
    EXPECT_EQ(list->ColumnTitle(0), QStringLiteral("WPS-Nr."));
    EXPECT_EQ(nav->ButtonByName("navb_CalcSZW")->toolTip(), QStringLiteral("Rechner für Zusatzwerkstoffe"));
}

TEST_F(WpsWindow, CopyingAWpsRowWithoutPassesLeavesTheCopyUnsaved)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    addWps(f, QStringLiteral("C-1"));
    // The row copy sets the new number C-1x but stores nothing, because there are no passes to
    // attach. The count rises from 1 to 2 with the Post.
    f->ExecuteCommand(kcmCopy, 0);
    EXPECT_EQ(f->wqry_wps->State(), dsInsert);
    EXPECT_EQ(f->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->AsString(), QStringLiteral("C-1x"));
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps"), 1);
    f->wqry_wps->Post();
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps"), 2);
}

// --- welding sequences ---------------------------------------------------------------------------

class WpsSequences : public WpsWindow
{
protected:
    // The WPS is posted first, since build-up rows refer to its key. Turning to the page of the
    // sequences then opens the dataset of the passes, which the tests use right away.
    void SetUp() override
    {
        WpsWindow::SetUp();
        f = open(kWpsStandard);
        addWps(f, QStringLiteral("F-1"));
        wps = field(f, "wps_id");
        child<QTabWidget>(f, "pc_main")->setCurrentWidget(child<QWidget>(f, "tab_Folgen"));
    }
    // Without an order the window numbers the pass itself. Posting one pass also stores a build-up
    // row for it when it starts a new layer.
    void addPass(const QString &layer, const QVariant &order = QVariant())
    {
        f->wqry_folgen->Append();
        f->wqry_folgen->FieldByName(QStringLiteral("nahtaufbau"))->SetAsString(layer);
        if (order.isValid())
            f->wqry_folgen->FieldByName(QStringLiteral("ordnungszahl"))->SetAsInteger(order.toInt());
        f->wqry_folgen->Post();
    }
    // Reads the build-up rows from the file, for example Wurzel=10,Füll=20. A layer appears once
    // however many passes it has, and the inner ORDER BY gives the sequence of the joined text.
    QString layers() const
    {
        return text(QStringLiteral("SELECT group_concat(x) FROM (SELECT nahtaufbau || '=' || ordnungszahl AS x"
                                   " FROM qs_wpsna WHERE wps_id = %1 ORDER BY ordnungszahl)")
                        .arg(wps));
    }
    Tw_qs_wps_electric_form *f = nullptr;
    int wps = 0;
};

TEST_F(WpsSequences, PassesAreNumbered10_20_30AndRenumberedAfterAnInsert)
{
    ASSERT_TRUE(f->wqry_folgen->Active());
    addPass(QStringLiteral("Wurzel"));
    addPass(QStringLiteral("Füll"));
    addPass(QStringLiteral("Deck"));
    EXPECT_EQ(layers(), QStringLiteral("Wurzel=10,Füll=20,Deck=30"));
    // A layer given number 20 goes before the one that had it.
    addPass(QStringLiteral("Zwischen"), 20);
    EXPECT_EQ(layers(), QStringLiteral("Wurzel=10,Zwischen=20,Füll=30,Deck=40"));
    // Four layers with one pass each: the dataset, which has a row per pass, and the pass table
    // have to agree after the renumbering.
    EXPECT_EQ(f->wqry_folgen->RecordCount(), 4);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_wpsfl F JOIN qs_wpsna N"
                                    " ON N.wps_nahtaufb_id = F.wps_nahtaufb_id WHERE N.wps_id = %1")
                         .arg(wps)),
              4);
}

TEST_F(WpsSequences, AFailedPassInsertSaysWhyOnceAndStaysUnsaved)
{
    // The trigger refuses the pass and not its build-up row. The count of 0 in qs_wpsna further
    // down therefore shows that no layer without a pass is left over.
    native(QStringLiteral("CREATE TRIGGER fault BEFORE INSERT ON qs_wpsfl BEGIN "
                          "SELECT RAISE(ABORT, 'Gesperrt von der Qualitätssicherung'); END"));
    {
        // Two answers are ready although one message is expected, so a second message would be
        // answered and then show up in the count.
        ScriptedMessageBoxes boxes{mbOK, mbOK};
        addPass(QStringLiteral("Lage 1"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.endsWith(QStringLiteral("\r\nGesperrt von der Qualitätssicherung")))
            << boxes.last().text.toStdString();
    }
    // The pass is still being inserted, not shown as stored.
    EXPECT_EQ(f->wqry_folgen->State(), dsInsert);
    EXPECT_EQ(f->wqry_folgen->FieldByName(QStringLiteral("nahtaufbau"))->AsString(), QStringLiteral("Lage 1"));
    EXPECT_EQ(f->wqry_folgen->RecordCount(), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_wpsna WHERE wps_id = %1").arg(wps)), 0);
    f->wqry_folgen->Cancel();
    native(QStringLiteral("DROP TRIGGER fault"));
    // The next pass stored writes only itself.
    ScriptedMessageBoxes none;
    // The refused pass may not be written along with this one, nor keep its number: Lage 2 is
    // alone and gets 10.
    addPass(QStringLiteral("Lage 2"));
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(layers(), QStringLiteral("Lage 2=10"));
}

TEST_F(WpsSequences, AnAlternativePassSharesItsLayerAndDeletingTheLastPassTakesTheLayer)
{
    addPass(QStringLiteral("Wurzel"));
    addPass(QStringLiteral("Deck"));
    ASSERT_TRUE(f->wqry_folgen->Locate(QStringLiteral("nahtaufbau"), QStringLiteral("Wurzel")));
    // The new pass joins the layer of the current row, so the list of layers stays as it was while
    // Wurzel now has two passes. This is why the row is located first.
    f->InsertAlternativeSequence();
    ASSERT_EQ(f->wqry_folgen->State(), dsInsert);
    f->wqry_folgen->FieldByName(QStringLiteral("prozess"))->SetAsString(QStringLiteral("141"));
    f->wqry_folgen->Post();
    EXPECT_EQ(layers(), QStringLiteral("Wurzel=10,Deck=20"));
    const QString passesOfRoot =
        QStringLiteral("SELECT count(*) FROM qs_wpsfl F JOIN qs_wpsna N ON N.wps_nahtaufb_id = F.wps_nahtaufb_id"
                       " WHERE N.wps_id = %1 AND N.nahtaufbau = 'Wurzel'")
            .arg(wps);
    EXPECT_EQ(number(passesOfRoot), 2);

    // One of two passes goes alone; the last takes its layer and leaves no pass behind.
    ASSERT_TRUE(f->wqry_folgen->Locate(QStringLiteral("nahtaufbau"), QStringLiteral("Wurzel")));
    f->wqry_folgen->Delete();
    EXPECT_EQ(number(passesOfRoot), 1);
    EXPECT_EQ(layers(), QStringLiteral("Wurzel=10,Deck=20"));
    ASSERT_TRUE(f->wqry_folgen->Locate(QStringLiteral("nahtaufbau"), QStringLiteral("Wurzel")));
    f->wqry_folgen->Delete();
    // The whole layer is gone with its last pass. Deck keeps its 20: a delete does not close the
    // gap in the numbers.
    EXPECT_EQ(layers(), QStringLiteral("Deck=20"));
    EXPECT_EQ(
        number("SELECT count(*) FROM qs_wpsfl WHERE wps_nahtaufb_id NOT IN (SELECT wps_nahtaufb_id FROM qs_wpsna)"), 0);
}

TEST_F(WpsSequences, ACopiedPassStartsALayerOfItsOwnAndAnAlternativeCopyStaysInItsLayer)
{
    addPass(QStringLiteral("Wurzel"));
    addPass(QStringLiteral("Deck"));
    ASSERT_TRUE(f->wqry_folgen->Locate(QStringLiteral("nahtaufbau"), QStringLiteral("Deck")));
    f->wqry_folgen->Edit();
    f->wqry_folgen->FieldByName(QStringLiteral("strom_von"))->SetAsInteger(120);
    f->wqry_folgen->Post();
    // The copy takes over the fields of the pass, here the 120 in strom_von, but gets a layer of
    // its own behind the source. The name Deck therefore occurs twice, at 20 and 30.
    f->CopySequenceRow();
    ASSERT_EQ(f->wqry_folgen->State(), dsInsert);
    EXPECT_EQ(f->wqry_folgen->FieldByName(QStringLiteral("strom_von"))->AsInteger(), 120);
    f->wqry_folgen->Post();
    EXPECT_EQ(layers(), QStringLiteral("Wurzel=10,Deck=20,Deck=30"));

    ASSERT_TRUE(f->wqry_folgen->Locate(QStringLiteral("nahtaufbau"), QStringLiteral("Wurzel")));
    // This copy stays in the layer of its source, so the list of layers does not change and the
    // second pass shows up only in the count below.
    f->CopyAlternativeSequence();
    ASSERT_EQ(f->wqry_folgen->State(), dsInsert);
    f->wqry_folgen->Post();
    EXPECT_EQ(layers(), QStringLiteral("Wurzel=10,Deck=20,Deck=30"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_wpsfl F JOIN qs_wpsna N ON N.wps_nahtaufb_id ="
                                    " F.wps_nahtaufb_id WHERE N.wps_id = %1 AND N.nahtaufbau = 'Wurzel'")
                         .arg(wps)),
              2);
}

TEST_F(WpsSequences, APassCopiedToStartTheNextLayerFollowsThePassItWasCopiedFrom)
{
    addPass(QStringLiteral("Wurzel"));
    // Copies the pass of one layer and renames the copy before it is posted. An ASSERT in here
    // leaves the lambda and not the test, so the layers are compared after each call.
    const auto copyAs = [this](const QString &from, const QString &layer) {
        ASSERT_TRUE(f->wqry_folgen->Locate(QStringLiteral("nahtaufbau"), from));
        f->CopySequenceRow();
        ASSERT_EQ(f->wqry_folgen->State(), dsInsert);
        f->wqry_folgen->FieldByName(QStringLiteral("nahtaufbau"))->SetAsString(layer);
        f->wqry_folgen->Post();
    };
    copyAs(QStringLiteral("Wurzel"), QStringLiteral("Füll"));
    EXPECT_EQ(layers(), QStringLiteral("Wurzel=10,Füll=20"));
    copyAs(QStringLiteral("Füll"), QStringLiteral("Deck"));
    EXPECT_EQ(layers(), QStringLiteral("Wurzel=10,Füll=20,Deck=30"));
    // A copy of the root stands right after the root.
    copyAs(QStringLiteral("Wurzel"), QStringLiteral("Wurzel 2"));
    // The copy takes the place behind its source and the later layers move on by ten: Füll goes
    // from 20 to 30 and Deck from 30 to 40.
    EXPECT_EQ(layers(), QStringLiteral("Wurzel=10,Wurzel 2=20,Füll=30,Deck=40"));
    // A number typed by hand still puts the layer before the one that had it.
    addPass(QStringLiteral("Zwischen"), 20);
    EXPECT_EQ(layers(), QStringLiteral("Wurzel=10,Zwischen=20,Wurzel 2=30,Füll=40,Deck=50"));
}

TEST_F(WpsSequences, TheRowsOfTheCurrentLayerStandOut)
{
    addPass(QStringLiteral("Wurzel"));
    addPass(QStringLiteral("Deck"));
    ASSERT_TRUE(f->wqry_folgen->Locate(QStringLiteral("nahtaufbau"), QStringLiteral("Wurzel")));
    auto *grid = child<TwwDBGrid>(f, "wdgr_folgen");
    TBrush brush;
    TFont font;
    brush.Color = 0xFFFFFF;
    // The handler is called directly, as the grid would do while painting a cell of the current
    // row. The brush starts white, so the colour found afterwards can come from the handler alone.
    grid->OnCalcCellColors(grid, nullptr, TGridDrawState(), false, brush, font);
    EXPECT_EQ(brush.Color, 0xC0DFC0);
}

TEST_F(WpsSequences, DeletingAWpsLeavesNoBuildUpRowsOrPasses)
{
    addPass(QStringLiteral("Wurzel"));
    addPass(QStringLiteral("Deck"));
    // The WPS is deleted from the list page, as a user would do it, with the list and not the
    // passes as the active dataset.
    child<QTabWidget>(f, "pc_main")->setCurrentWidget(child<QWidget>(f, "tab_List"));
    ASSERT_TRUE(f->wqry_wps->Locate(QStringLiteral("wps_id"), wps));
    f->wqry_wps->Delete();
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_wps WHERE wps_id = %1").arg(wps)), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_naht WHERE naht_id = %1").arg(wps)), 0);
    // This WPS was the one with build-up rows and passes, so both tables have to be empty as a
    // whole. That also finds passes which have lost their build-up row and could no longer be
    // traced to the WPS.
    EXPECT_EQ(number("SELECT count(*) FROM qs_wpsna"), 0);
    EXPECT_EQ(number("SELECT count(*) FROM qs_wpsfl"), 0);
}

TEST_F(WpsSequences, TheListIsTheActiveDatasetAgainAfterLeavingThePage)
{
    // SetUp has left the window on the page of the sequences. The active data source follows the
    // page, and setting the flag works on the WPS list, so its menu item is off while the passes
    // are active.
    EXPECT_EQ(f->ActiveDataSource->DataSet(), f->wqry_folgen);
    EXPECT_FALSE(child<QAction>(f, "mnu_Extras_SetFlag")->isEnabled());
    child<QTabWidget>(f, "pc_main")->setCurrentWidget(child<QWidget>(f, "tab_Details"));
    EXPECT_EQ(f->ActiveDataSource->DataSet(), f->wqry_wps);
    EXPECT_TRUE(child<QAction>(f, "mnu_Extras_SetFlag")->isEnabled());
}

TEST_F(WpsWindow, AnUnsavedChangeIsNeverLostOnClose)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    addWps(f, QStringLiteral("Z-1"));
    f->show();
    f->wqry_wps->Edit();
    f->wqry_wps->FieldByName(QStringLiteral("verwendung"))->SetAsString(QStringLiteral("Rohrleitung"));
    {
        // Cancel has to stop the close itself and not just the saving: close gives false and the
        // row is still being edited.
        ScriptedMessageBoxes boxes{mbCancel};
        EXPECT_FALSE(f->close());
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(f->wqry_wps->State(), dsEdit);
    }
    {
        ScriptedMessageBoxes boxes{mbYes};
        // With FreeOnClose off the window outlives its close and stays the fixture's to delete.
        // Yes saves the change before the window closes.
        f->FreeOnClose = false;
        EXPECT_TRUE(f->close());
    }
    EXPECT_EQ(text("SELECT verwendung FROM qs_wps WHERE wps_nr = 'Z-1'"), QStringLiteral("Rohrleitung"));
}

} // namespace

namespace {

// The lookups of the details and the passes show the rows' descriptions:
// a gas by its standard designation and class, a filler metal and a flux by
// their trade names, the PQR by its number and a material by its number,
// group and designation.
TEST_F(WpsWindow, LookupsShowTheDescriptionsOfTheirRows)
{
    ScriptedMessageBoxes boxes;
    // Each row comes after those it refers to: first the shared lists, then seam, WPS, build-up
    // row and pass. The gas is used both as shielding and as forming gas, so one row serves two
    // lookups.
    for (const char *sql : {
             "INSERT INTO kv.qs_stoff (werkstoff_id, bezeichnung, werkstoff_nr, gruppe_en2004) "
             "VALUES (9001, 'S355J2', '1.0577', '1.2')",
             "INSERT INTO kv.qs_gas (gas_id, kurzbezeichnung, din_bezeichnung, klassifizierung) "
             "VALUES (9001, 'Corgon 18', 'ISO 14175', 'M21-ArC-18')",
             "INSERT INTO kv.qs_szw (szw_id, herstellerbez) VALUES (9001, 'Union K 52')",
             "INSERT INTO kv.qs_pulvr (schwpulver_id, herstellerbez) VALUES (9001, 'UV 421 TT')",
             "INSERT INTO kv.qs_pqr (pqr_id, pqr_nr, pqr_revision) VALUES (9001, 'PQR-0815', 2)",
             "INSERT INTO kv.qs_naht (naht_id, auftrag_id, werkstoff_1) VALUES (9101, 1, 9001)",
             "INSERT INTO kv.qs_wps (wps_id, naht_id, wps_nr, revision, wps_type, pqr_id) "
             "VALUES (9101, 9101, 'L-1', 0, 'STANDARD_ELECTRIC', 9001)",
             "INSERT INTO kv.qs_wpsna (wps_nahtaufb_id, wps_id, ordnungszahl) VALUES (9101, 9101, 10)",
             "INSERT INTO kv.qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, schutzgas, formiergas, szw_id, schwpulver_id) "
             "VALUES (9101, 9101, 9001, 9001, 9001, 9001)",
         })
        ASSERT_EQ(ExecSQLEx(QString::fromUtf8(sql), sqlInsertExec), kdbOk) << sql;
    // As at a start of the program: the shared lists are read afresh.
    for (TDataSet *ds : std::initializer_list<TDataSet *>{dm->wqry_man_werkstoff, dm->wqry_pqr, dm->wqry_man_gas,
                                                          dm->wqry_man_pulver, dm->wqry_man_szw})
        ds->Close();
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    f->LocateWps(9101);
    child<QTabWidget>(f, "pc_main")->setCurrentWidget(child<QWidget>(f, "tab_Details"));
    // Lets the events queued by the change of page run before the texts of the lookups are read.
    QApplication::processEvents();
    // The PQR was stored with revision 2, but the lookup shows its number alone.
    EXPECT_EQ(child<TkvcLookupCDlg>(f, "lcd_pqr_id")->Text(), QStringLiteral("PQR-0815"));
    EXPECT_EQ(child<TkvcLookupCDlg>(f, "lcd_werkstoff_1")->Text(), QStringLiteral("1.0577 (1.2) (S355J2)"));
    child<QTabWidget>(f, "pc_main")->setCurrentWidget(child<QWidget>(f, "tab_Folgen"));
    QApplication::processEvents();
    // The gas also has a short designation. It must not appear here; the text joins the standard
    // and the class with a space.
    EXPECT_EQ(child<TkvcLookupCDlg>(f, "lcd_fl_schutzgas")->Text(), QStringLiteral("ISO 14175 M21-ArC-18"));
    EXPECT_EQ(child<TkvcLookupCDlg>(f, "lcd_fl_formiergas")->Text(), QStringLiteral("ISO 14175 M21-ArC-18"));
    EXPECT_EQ(child<TkvcLookupCDlg>(f, "lcd_fl_szw_id")->Text(), QStringLiteral("Union K 52"));
    EXPECT_EQ(child<TkvcLookupCDlg>(f, "lcd_fl_schwpulver_id")->Text(), QStringLiteral("UV 421 TT"));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace

namespace {

// A sort chosen by a title click and the user's column widths come back when
// the window is opened again.
TEST_F(WpsWindow, TitleSortAndColumnWidthsComeBackOnReopening)
{
    ScriptedMessageBoxes boxes;
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    for (const char *nr : {"B-1", "A-1", "C-1"})
        addWps(f, QLatin1String(nr));
    auto *grid = child<TwwDBGrid>(f, "wwDBGrid1");
    const QString key = GridSettingsKey(grid);
    int order = -1;
    // A title click moves on to another sort order and stores it at once, so it is read back after
    // each click. The loop stops at 2, which is descending as the list below shows, and gives up
    // after two clicks.
    for (int i = 0; i < 2 && order != 2; ++i) {
        grid->OnTitleButtonClick(grid, QStringLiteral("wps_nr"));
        ReadPrgStateInt(key, QStringLiteral("ORDER"), order);
    }
    ASSERT_EQ(order, 2);
    // Hides the fixture's helper of the same name. It steps the cursor from First to Eof, so it
    // sees the rows in the order in which a user would walk through them.
    const auto numbers = [](Tw_qs_wps_electric_form *w) {
        QStringList list;
        for (w->wqry_wps->First(); !w->wqry_wps->Eof(); w->wqry_wps->Next())
            list << w->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->AsString();
        return list;
    };
    ASSERT_EQ(numbers(f), (QStringList{"C-1", "B-1", "A-1"}));
    grid->setColumnWidth(0, 320);
    // Setting a width changes the view alone; this call carries it into the grid's Selected
    // entries, whose first one is kept for the comparison with the second window.
    grid->TakeColumnWidths();
    const QString firstColumn = grid->Selected().value(0);
    // The window has to stay alive after its close, since the fixture still holds it and the test
    // goes on with a second one.
    f->FreeOnClose = false;
    EXPECT_TRUE(f->close());

    Tw_qs_wps_electric_form *again = open(kWpsStandard);
    auto *grid2 = child<TwwDBGrid>(again, "wwDBGrid1");
    EXPECT_EQ(GetGridFieldSortOrder(grid2, again->wqry_wps->FieldByName(QStringLiteral("wps_nr"))), 2);
    EXPECT_EQ(numbers(again), (QStringList{"C-1", "B-1", "A-1"}));
    EXPECT_EQ(grid2->Selected().value(0), firstColumn);
    // Guards the comparison above: had the width of 320 not been taken over, both windows would
    // show the delivered entry with 20 and agree for the wrong reason.
    EXPECT_NE(firstColumn, QStringLiteral("wps_nr\t20\tWPS-Nr."));
    // The grid settings outlast the windows, so they are removed here and later tests start with
    // the delivered columns and order.
    DeletePrgStateKey(QStringLiteral("~\\Grids"));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace

namespace {

// "MS Excel" writes the WPS list of the window's kind, whatever page has the
// focus; the workbook is read back with a spreadsheet reader.
TEST_F(WpsWindow, ExcelExportWritesTheWpsList)
{
    Tw_qs_wps_electric_form *f = open(kWpsStandard);
    addWps(f, QStringLiteral("W-XLS-1"));
    addWps(f, QStringLiteral("W-XLS-2"));
    Tw_qs_wps_electric_form *pqr = open(kWpsPqr);
    addWps(pqr, QStringLiteral("P-XLS-9"));

    ExcelSandbox sandbox;
    // A reference and not a copy, because the sandbox fills the list later, when the export opens
    // its workbook.
    const QStringList &opened = sandbox.Opened;
    auto *excel = child<QAction>(f, "mnu_Extras_Export_MSExcel");
    ASSERT_NE(excel, nullptr);
    EXPECT_TRUE(excel->isEnabled());
    auto *pages = child<QTabWidget>(f, "pc_main");
    ASSERT_NE(pages, nullptr);
    // The last page is shown, so the export cannot depend on the list having the focus.
    pages->setCurrentIndex(pages->count() - 1);
    // Registered before the trigger, which does not return while the field wizard is open. The
    // wizard is finished with the fields it offers.
    WhenModalShown(QStringLiteral("w_wiz_select_excel_field"),
                   [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("b_finish"))->click(); });
    {
        ScriptedMessageBoxes boxes({mbOK});
        excel->trigger();
        ASSERT_EQ(boxes.count(), 1);
    }
    // The export opens exactly one workbook, and that file is the one read back.
    ASSERT_EQ(opened.size(), 1);
    QString error;
    const QString cells = ReadFirstSheetCells(opened.front(), &error);
    EXPECT_TRUE(cells.contains("W-XLS-1") && cells.contains("W-XLS-2")) << cells.toStdString() << error.toStdString();
    // The row of the PQR window is stored in the same database, so its absence shows that the
    // export keeps to the kind of its window.
    EXPECT_FALSE(cells.contains("P-XLS-9")) << cells.toStdString();
}

} // namespace
