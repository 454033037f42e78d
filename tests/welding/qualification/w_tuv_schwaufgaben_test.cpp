// The welding-task search on a real database file: the condition texts of
// both searches for a table of tasks, the certificates and WPS a task finds
// (ranges open, bounded and stored with 0 as upper bound; groups as whole
// items or main groups; processes as items of the qualified processes),
// "Filter löschen" after a group search, the record behind a row opened in
// its own window, and the WPS list printed to PDF and read back.
#include "support/DeliveredDatabase.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include "welding/qualification/w_tuv_cert_personal.h"
#include "welding/qualification/w_tuv_schwaufgaben.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"
#include "welding/wps/w_qs_wps_auftrag.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common/utlStdReport.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "platform/jet/JetEngine.h"
#include "platform/qr/QROutput.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace {

// Gives UTF-8, the encoding the expected literals are in, and a type that gtest prints readably
// when a comparison fails.
std::string s(const QString &q)
{
    return q.toStdString();
}

// Both the condition builder and the window are given this day, so results don't depend on the
// clock. The fixture's dates lie around it: certificate 13 ends on 2027-01-30, one day too early,
// the others in 2029.
const QDate kToday(2027, 1, 31);

// --- the condition texts ------------------------------------------------------------------------

struct BuilderCase
{
    // Goes to SCOPED_TRACE, so a failure in the loop tells which row of the table it came from.
    const char *Name;
    TWeldingTask Task;
    // When not empty it ends in " AND ", because the builder's terms are meant to be strung
    // together; the test cuts these five characters off again before comparing the whole filter.
    const char *TestPiece; // the certificate search's test-piece condition
    const char *CertTail;  // what the certificate condition holds after the validity term
    // Carries no trailing AND, unlike the two certificate texts, and is empty when the task asks
    // for nothing.
    const char *Wps;       // the WPS filter
};

// Arguments follow the mask: material and group of side one, then of side two, the group switch,
// thickness and diameter. The numbers stay texts as a user would type them, so that parsing is
// part of what is tested. Process and code default to empty for the rows that don't deal with
// them.
TWeldingTask task(int m1, const char *g1, int m2, const char *g2, bool groups, const char *t, const char *d,
                  const char *process = "", const char *code = "")
{
    TWeldingTask k;
    k.Material1 = m1;
    k.Group1 = QString::fromUtf8(g1);
    k.Material2 = m2;
    k.Group2 = QString::fromUtf8(g2);
    k.SameGroups = groups;
    k.Thickness = QString::fromUtf8(t);
    k.Diameter = QString::fromUtf8(d);
    k.Process = QString::fromUtf8(process);
    k.ProcessCode = QString::fromUtf8(code);
    return k;
}

// The texts are compared character by character, so the order of terms counts: the certificate
// condition puts thickness before diameter, the WPS filter diameter before thickness. " 2,5 " must
// be trimmed and become 2.5, since SQL takes no decimal comma; "zwölf" and the overflowing "1e999"
// give no term. Group lists are wrapped as ", list," so that '%, 8.1,%' hits a whole item and not
// the start of a longer one. Quotes are doubled and the pattern characters _ and % bracketed,
// which keeps typed text a literal.
const BuilderCase kBuilderCases[] = {
    {"empty mask", task(0, "", 0, "", false, "", ""), "", "", ""},
    {"thickness 12, open upper bounds", task(0, "", 0, "", false, "12", ""),
     "((Qs_z_prf.gb_dicke_von <= 12) AND (Qs_z_prf.gb_dicke_bis >= 12 OR Qs_z_prf.gb_dicke_bis IS NULL OR "
     "Qs_z_prf.gb_dicke_bis = 0)) AND ",
     "",
     "((Qs_wps.gb_dicke_von <= 12) AND (Qs_wps.gb_dicke_bis >= 12 OR Qs_wps.gb_dicke_bis IS NULL OR "
     "Qs_wps.gb_dicke_bis = 0))"},
    {"decimal comma", task(0, "", 0, "", false, " 2,5 ", "168,3"),
     "((Qs_z_prf.gb_dicke_von <= 2.5) AND (Qs_z_prf.gb_dicke_bis >= 2.5 OR Qs_z_prf.gb_dicke_bis IS NULL OR "
     "Qs_z_prf.gb_dicke_bis = 0)) AND ((Qs_z_prf.gb_durchm_von <= 168.3) AND (Qs_z_prf.gb_durchm_bis >= 168.3 OR "
     "Qs_z_prf.gb_durchm_bis IS NULL OR Qs_z_prf.gb_durchm_bis = 0)) AND ",
     "",
     "((Qs_wps.gb_durchm_von <= 168.3) AND (Qs_wps.gb_durchm_bis >= 168.3 OR Qs_wps.gb_durchm_bis IS NULL OR "
     "Qs_wps.gb_durchm_bis = 0)) AND ((Qs_wps.gb_dicke_von <= 2.5) AND (Qs_wps.gb_dicke_bis >= 2.5 OR "
     "Qs_wps.gb_dicke_bis IS NULL OR Qs_wps.gb_dicke_bis = 0))"},
    {"thickness 0: a WPS condition only", task(0, "", 0, "", false, "0", ""), "", "",
     "((Qs_wps.gb_dicke_von <= 0) AND (Qs_wps.gb_dicke_bis >= 0 OR Qs_wps.gb_dicke_bis IS NULL OR "
     "Qs_wps.gb_dicke_bis = 0))"},
    {"no number, no condition", task(0, "", 0, "", false, "zwölf", "1e999"), "", "", ""},
    {"same material", task(7, "1.1", 0, "", false, "", ""), "", "(Qs_z_287.werkstoff_1 = 7) AND ",
     "(Qs_naht.werkstoff_1 = 7 OR Qs_naht.werkstoff_2 = 7)"},
    {"the second material alone", task(0, "", 9, "", false, "", ""), "", "",
     "(Qs_naht.werkstoff_1 = 9 OR Qs_naht.werkstoff_2 = 9)"},
    {"two equal materials", task(7, "", 7, "", false, "", ""), "", "(Qs_z_287.werkstoff_1 = 7) AND ",
     "(Qs_naht.werkstoff_1 = 7 AND Qs_naht.werkstoff_2 = 7)"},
    {"two materials in either order", task(7, "", 9, "", false, "", ""), "", "(Qs_z_287.werkstoff_1 = 7) AND ",
     "((Qs_naht.werkstoff_1 = 7 AND Qs_naht.werkstoff_2 = 9) OR (Qs_naht.werkstoff_2 = 7 AND Qs_naht.werkstoff_1 = "
     "9))"},
    {"group 8.1: the group or its main group as an item", task(7, " 8.1 ", 0, "", true, "", ""),
     "(((', ' + Qs_z_prf.gb_werkstoffgr + ',') LIKE '%, 8.1,%') OR ((', ' + Qs_z_prf.gb_werkstoffgr + ',') LIKE "
     "'%, 8,%')) AND ",
     "",
     "((Qs_naht.werkstoff_1 IN (SELECT W.werkstoff_id FROM kv.qs_stoff W WHERE (W.gruppe_en2004='8.1'))) OR "
     "(Qs_naht.werkstoff_2 IN (SELECT W.werkstoff_id FROM kv.qs_stoff W WHERE (W.gruppe_en2004='8.1'))))"},
    {"groups of both materials", task(7, "1.1", 9, "8.1", true, "", ""),
     "(((', ' + Qs_z_prf.gb_werkstoffgr + ',') LIKE '%, 1.1,%') OR ((', ' + Qs_z_prf.gb_werkstoffgr + ',') LIKE "
     "'%, 1,%')) AND ",
     "",
     "(((Qs_naht.werkstoff_1 IN (SELECT W.werkstoff_id FROM kv.qs_stoff W WHERE (W.gruppe_en2004='1.1'))) AND "
     "(Qs_naht.werkstoff_2 IN (SELECT W.werkstoff_id FROM kv.qs_stoff W WHERE (W.gruppe_en2004='8.1')))) OR "
     "((Qs_naht.werkstoff_2 IN (SELECT W.werkstoff_id FROM kv.qs_stoff W WHERE (W.gruppe_en2004='1.1'))) AND "
     "(Qs_naht.werkstoff_1 IN (SELECT W.werkstoff_id FROM kv.qs_stoff W WHERE (W.gruppe_en2004='8.1')))))"},
    {"a group of pattern characters is matched as written", task(7, "1_%'", 0, "", true, "", ""),
     "(((', ' + Qs_z_prf.gb_werkstoffgr + ',') LIKE '%, 1[_][%]'',%')) AND ", "",
     "((Qs_naht.werkstoff_1 IN (SELECT W.werkstoff_id FROM kv.qs_stoff W WHERE (W.gruppe_en2004='1_%'''))) OR "
     "(Qs_naht.werkstoff_2 IN (SELECT W.werkstoff_id FROM kv.qs_stoff W WHERE (W.gruppe_en2004='1_%'''))))"},
    {"process by its code", task(0, "", 0, "", false, "", "", "MAG-Schweißen", "135"),
     "(((', ' + Qs_z_prf.gb_prozess + ',') LIKE '%[ /]135[ ,/]%')) AND ", "",
     "(EXISTS (SELECT * FROM kv.qs_wpsna NA, kv.qs_wpsfl FL WHERE (NA.wps_id = Qs_wps.wps_id) AND "
     "(FL.wps_nahtaufb_id = NA.wps_nahtaufb_id) AND (FL.prozess = 'MAG-Schweißen')))"},
    {"a code of two processes asks for both", task(0, "", 0, "", false, "", "", "x' OR 1=1 --", "141/111"),
     "(((', ' + Qs_z_prf.gb_prozess + ',') LIKE '%[ /]141[ ,/]%') AND ((', ' + Qs_z_prf.gb_prozess + ',') LIKE "
     "'%[ /]111[ ,/]%')) AND ",
     "",
     "(EXISTS (SELECT * FROM kv.qs_wpsna NA, kv.qs_wpsfl FL WHERE (NA.wps_id = Qs_wps.wps_id) AND "
     "(FL.wps_nahtaufb_id = NA.wps_nahtaufb_id) AND (FL.prozess = 'x'' OR 1=1 --')))"},
};

TEST(TaskSearchConditions, TextsOfBothSearches)
{
    WeldingUnits units;
    for (const BuilderCase &c : kBuilderCases) {
        SCOPED_TRACE(c.Name);
        // One call yields the separate terms as well as the joined filter; the checks below tie
        // the two together.
        const TCertSearch cert = BuildCertSearchConditions(c.Task, kToday);
        EXPECT_EQ(s(cert.TestPieceCondition), c.TestPiece);
        // The validity term comes first, then the task's own terms.
        EXPECT_TRUE(cert.CertCondition.startsWith(QStringLiteral("(Qs_z_287.gueltig_aktuell >= ")))
            << s(cert.CertCondition);
        // With an empty tail this demands that nothing follows the validity term. The date literal
        // between the fixed start and this end is left open, so its notation is not pinned here.
        EXPECT_TRUE(cert.CertCondition.endsWith(QLatin1String(") AND ") + QString::fromUtf8(c.CertTail)))
            << s(cert.CertCondition);
        // The same for each task. The NULL branch is needed because in SQL a comparison of NULL
        // with <> is not true: without it a welder with no status, such as Anna in the fixture
        // below, would drop out.
        EXPECT_EQ(s(cert.WelderCondition), "(Qs_persn.schwr_status IS NULL OR (Qs_persn.schwr_status<>'ausgeschieden' "
                                           "AND Qs_persn.schwr_status<>'archiviert')) AND ");
        EXPECT_EQ(s(BuildWpsSearchCondition(c.Task)), c.Wps);
        // The filter: welder and certificate terms, the test piece in a subquery, no final AND.
        QString filter = cert.WelderCondition + cert.CertCondition;
        // Added only when there is a test-piece term, as an empty pair of brackets would be no
        // valid SQL. The chopped five characters are the term's trailing " AND ", which must not
        // stand before the closing bracket.
        if (!cert.TestPieceCondition.isEmpty())
            filter += "(EXISTS (SELECT * FROM kv.qs_z_prf PRF WHERE (PRF.zeugnis_id=Qs_z_287.zeugnis_id) AND ("
                      + cert.TestPieceCondition.chopped(5) + "))) AND ";
        // The rebuilt text still ends in " AND " from its last term; the finished filter must not.
        EXPECT_EQ(s(cert.Filter), s(filter.chopped(5)));
    }
}

// --- the window on a database -------------------------------------------------------------------

class TaskSearchWindow : public ::testing::Test
{
protected:
    // Fills the database first, then connects the data module and opens the window the way a user
    // does. A failed assertion here makes gtest skip the test body but still run TearDown.
    void SetUp() override
    {
        // 7 selects the German texts the tests expect, 9 the English ones. The setting is global,
        // so it is put back at the start and at the end of each test.
        SetCurrentLanguage(7);
        delivered.writeKeyFile();
        db.open(delivered.fileName(), delivered.key(), false);
        // Three materials are used by the seams below. 9004 with group 1.3 is used by none and no
        // certificate names its group, so a group search for it must come back empty in both
        // lists.
        db.execute("INSERT INTO qs_stoff (werkstoff_id, bezeichnung, werkstoff_nr, gruppe_en2004) VALUES "
                   "(9001, 'P265GH', '1.0425', '1.1'), (9002, '16Mo3', '1.5415', '1.2'), "
                   "(9003, 'X6CrNiTi18-10', '1.4541', '8.1'), (9004, 'P355NH', '1.0565', '1.3')");
        // Anna's missing status counts as active; Bernd's "archiviert" is one of the two states
        // the welder condition shuts out.
        db.execute("INSERT INTO qs_persn (schweisser_id, schweisser_nr, nachname, vorname, schwr_status) VALUES "
                   "(1, 'S-01', 'Albers', 'Anna', NULL), (2, 'S-02', 'Bode', 'Bernd', 'archiviert')");
        const QDate valid(2029, 6, 30);
        // Anna's certificates: bounded, open (null) and open (stored 0) ranges.
        cert(10, 1, "CERT2004", valid, "1.1, 1.2", 3, 24, 25, 0, "135");
        // Group 8 stands here as a whole main group, which covers 8.1. In "141 AC/111" one code is
        // followed by a space and the other comes after a slash, so both kinds of delimiter are
        // needed to find them.
        cert(11, 1, "CERT2004", valid, "8, 9.2, 9.3, 10", 5, QVariant(), 500, QVariant(), "141 AC/111");
        // "8.2" must match neither 8.1 nor 8. The process 135 follows a comma and a space here and
        // has a remark behind it, so it is not the whole item.
        cert(12, 1, "CERT", valid, "8.2", 3, 0, QVariant(), QVariant(), "136, 135 (nur S)");
        // Expired yesterday, an archived welder, an operator's certificate: never listed.
        cert(13, 1, "CERT2004", kToday.addDays(-1), "1.1", 1, 100, QVariant(), QVariant(), "135");
        // Covers the same groups and process as certificate 10 with a wider thickness range, so in
        // a search it is only Bernd's status that keeps it out.
        cert(14, 2, "CERT2004", valid, "1.1, 1.2", 1, 100, QVariant(), QVariant(), "135");
        // Valid and held by Anna, yet missing even after the filter is cleared: the type is
        // restricted by the list itself, not by the task's conditions.
        cert(15, 1, "MACHINE", valid, "1.1, 1.2", 1, 100, QVariant(), QVariant(), "135");

        db.execute("INSERT INTO qs_auftr (auftrag_id, auftrags_nr, kunde) VALUES (2, 'A-2', 'Kunde')");
        // W-100 joins 9001 to 9002 and K-103 further down joins the same pair the other way round,
        // which is what the tests on either order of sides rest on.
        wps(100, 1, "STANDARD_ELECTRIC", "W-100", 9001, 9002, 3, 20, QVariant(), QVariant(), "");
        // Both sides are of 9001, so a search that joined once per side would list it twice. Its
        // upper bounds are stored as 0, meaning open, and it is the one WPS with a heat treatment
        // text.
        wps(101, 1, "STANDARD_ELECTRIC", "W-101", 9001, 9001, 5, 0, 10, 0, "Glühen");
        wps(102, 1, "PQR_ELECTRIC", "W-102", 9003, 9003, 2, 10, QVariant(), QVariant(), "");
        // The one WPS of order 2 and of type ELECTRIC; the detail view has to reach it through
        // that order. Its upper thickness bound is NULL instead of 0.
        wps(103, 2, "ELECTRIC", "K-103", 9002, 9001, 10, QVariant(), QVariant(), QVariant(), "");
        // A WPS search by process goes from the WPS to its layers and on to their passes. Only
        // W-101 gets both rows, so it alone can be found by a process.
        db.execute("INSERT INTO qs_wpsna (wps_nahtaufb_id, wps_id, nahtaufbau, ordnungszahl) VALUES (500, 101, "
                   "'Wurzel', 10)");
        db.execute("INSERT INTO qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, prozess, szw_id) VALUES (600, 500, "
                   "'MAG-Schweißen', 1)");

        main.reset(CreateForm<TMainForm>());
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        // No one is there to answer a closing question when TearDown destroys the main window.
        main->SetAskOnClose(false);
        main->show();
        // The window is opened by its module button, so the button's name and its enabled state
        // are tested along the way.
        QToolButton *button = main->ModuleButton("lob_SchwAufgaben");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        // The global pointer is set by the click. The fixture only watches the window through a
        // QPointer and doesn't own it.
        form = w_tuv_schwaufgaben_form;
        ASSERT_TRUE(form);
        // Replaced before the first search, so that validity is judged at kToday; with the real
        // clock certificate 13 would count as valid on days before its end.
        form->Today = [] { return kToday; };
    }
    void TearDown() override
    {
        // The handler set while printing refers to local variables of a call that has since
        // returned, so it must be gone before anything else can open a preview.
        SetQRPreviewHandler(nullptr);
        // SetUp may have stopped before the main window existed. The inner windows are closed
        // first, then the main window goes, and the data module last.
        if (main)
            main->MDIClient->closeAllSubWindows();
        main.reset();
        dm.reset();
        SetCurrentLanguage(7);
    }

    // Writes a certificate and exactly one test piece under the same key. An empty QVariant stores
    // NULL. The certificate names no base material, so a search by material finds none of them;
    // groups, ranges and processes sit on the test piece.
    void cert(int id, int welder, const char *type, const QDate &valid, const char *groups, QVariant tFrom,
              QVariant tTo, QVariant dFrom, QVariant dTo, const char *processes)
    {
        db.execute("INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, zeug_regelwerk, gueltig_aktuell, "
                   "gueltig_max, pruef_nr) VALUES (?, ?, ?, 'EN ISO 9606-1', ?, ?, ?)",
                   {id, welder, type, valid, valid, QStringLiteral("P-%1").arg(id)});
        db.execute("INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr, zeugnis_bez, gb_werkstoffgr, gb_dicke_von, "
                   "gb_dicke_bis, gb_durchm_von, gb_durchm_bis, gb_prozess) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?)",
                   {id, QStringLiteral("Bez %1").arg(id), groups, tFrom, tTo, dFrom, dTo, processes});
    }
    // Writes the seam before the WPS that refers to it and gives both the same key. The order and
    // the two materials belong to the seam, so a WPS reaches them only through naht_id.
    void wps(int id, int order, const char *type, const char *nr, int m1, int m2, QVariant tFrom, QVariant tTo,
             QVariant dFrom, QVariant dTo, const char *heat)
    {
        db.execute("INSERT INTO qs_naht (naht_id, auftrag_id, werkstoff_1, werkstoff_2) VALUES (?, ?, ?, ?)",
                   {id, order, m1, m2});
        db.execute("INSERT INTO qs_wps (wps_id, naht_id, wps_type, wps_nr, revision, nahtart, gb_dicke_von, "
                   "gb_dicke_bis, gb_durchm_von, gb_durchm_bis, wb_waermeeinbr) VALUES (?, ?, ?, ?, 0, 'BW', ?, ?, "
                   "?, ?, ?)",
                   {id, id, type, nr, tFrom, tTo, dFrom, dTo, QString::fromUtf8(heat)});
    }

    // The keys listed by a query, in order.
    static std::vector<int> keys(TmmADOQuery *q, const char *name)
    {
        // Keeps order and duplicates. Tests on sorting or on a row listed twice have to use this
        // and not the two set functions below. Rows are read by number, without stepping through
        // the dataset.
        std::vector<int> out;
        const int index = q->FieldByName(QLatin1String(name))->Index();
        for (int r = 0; r < q->RecordCount(); ++r)
            out.push_back(q->valueAt(r, index).toInt());
        return out;
    }
    // A set, for tests that ask only which certificates were found: order and repeated rows don't
    // show in it.
    std::set<int> certs() const
    {
        const auto v = keys(form->wqry_cert_en, "zeugnis_id");
        return {v.begin(), v.end()};
    }
    // Hides repeated rows too, so the tests that care about them also check the size of keys().
    std::set<int> wpsFound() const
    {
        const auto v = keys(form->wqry_wps, "wps_id");
        return {v.begin(), v.end()};
    }

    // Side 1 is the first material, any other value the second; id 0 empties the field. The
    // close-up handler is called by hand as if a row had been picked, since it is what carries the
    // choice on to the group field.
    void material(int side, int id)
    {
        TkvcLookupCDlg *c = side == 1 ? w<TkvcLookupCDlg>("crit_werkstoff") : w<TkvcLookupCDlg>("crit_werkstoff2");
        c->SetLookupValue(id ? QString::number(id) : QString());
        // Leaves this helper only, not the calling test: the test goes on with the failure
        // recorded.
        ASSERT_TRUE(bool(c->kvcAfterLookupCloseUp));
        c->kvcAfterLookupCloseUp(c);
    }
    // Picks the entry by its exact text. A term that isn't in the list gives index -1, which would
    // clear the choice and quietly search without a process; hence the check.
    void process(const char *term)
    {
        TwwCateg *c = w<TwwCateg>("crit_prozess");
        const int i = c->findText(QString::fromUtf8(term));
        ASSERT_GE(i, 0) << term;
        c->setCurrentIndex(i);
    }
    // One click runs both searches, whichever page is in front afterwards.
    void search() { w<QPushButton>("btn_Filter")->click(); }
    // A thickness of 12, with the WPS page's current row on W-101.
    void c12()
    {
        w<QLineEdit>("crit_dicke")->setText("12");
        search();
        // K-103 stands first in this list, so W-101 is a row the dataset would not be on by
        // itself. That lets a test see whether printing brings the current row back.
        ASSERT_TRUE(form->wqry_wps->Locate("wps_id", 101));
    }
    // Finds a child by object name and type. It can't use ASSERT, which needs a void function, so
    // a missing child is reported and null returned; a caller that uses the result at once would
    // then crash.
    template <class T> T *w(const char *name) const
    {
        T *found = form->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    WeldingUnits units;
    // Declared before the connection: members are destroyed in reverse order, so db goes while the
    // delivered file's object still exists.
    DeliveredDatabase delivered;
    JetDatabase db;
    // Tests that expect a silent run check that its count stayed 0.
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TDataMod> dm;
    QPointer<Tw_tuv_schwaufgaben_form> form;
};

TEST_F(TaskSearchWindow, OpensOnTheSearchMaskAndAnEmptyTaskListsValidCertificatesAndAllWps)
{
    EXPECT_EQ(w<QTabWidget>("PageControl")->currentWidget(), w<QWidget>("TabSheet_Search"));
    EXPECT_EQ(s(form->Caption()), "Schweißaufgaben - Suchmaske");
    search();
    EXPECT_EQ(w<QTabWidget>("PageControl")->currentWidget(), w<QWidget>("TabSheet_CERT"));
    EXPECT_EQ(s(form->Caption()), "Schweißaufgaben - Schweißer-Prüfungsbescheinigungen");
    // Even an empty task keeps the welder and validity terms, so 13 and 14 are missing here
    // although nothing was asked for.
    EXPECT_EQ(certs(), (std::set<int>{10, 11, 12}));
    // The WPS filter has no such fixed terms: an empty task gives an empty filter and the full
    // list.
    EXPECT_EQ(wpsFound(), (std::set<int>{100, 101, 102, 103}));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(TaskSearchWindow, SpeaksEnglishAfterTheLanguageSwitch)
{
    // Two steps are needed: the global language for texts fetched later, and the window's own call
    // to relabel the controls that are already built.
    SetCurrentLanguage(9);
    form->SetLanguage(9);
    auto *pages = w<QTabWidget>("PageControl");
    EXPECT_EQ(s(pages->tabText(pages->indexOf(w<QWidget>("TabSheet_Search")))), "Search options");
    EXPECT_EQ(s(pages->tabText(pages->indexOf(w<QWidget>("TabSheet_CERT")))),
              "Welder's qualification test certificates");
    EXPECT_EQ(s(w<QPushButton>("btn_Filter")->text()), "Apply filter");
    EXPECT_EQ(s(w<QRadioButton>("rb_same_group")->text()), "same material group");
    EXPECT_EQ(s(form->mnu_Extras_OpenDetails->text()), "Detail view");
    EXPECT_EQ(s(form->findChild<TwwDBNavigator *>("DBNavigator")->ButtonByName("navb_First")->toolTip()), "First record");
    // The English captions are joined by a long dash, the German ones by a hyphen, so the texts
    // can't be built from one pattern.
    EXPECT_EQ(s(form->Caption()), "Welding tasks – Search");
    search();
    // The caption set by a later page change must be English too, not just the one set by the
    // switch.
    EXPECT_EQ(s(form->Caption()), "Welding tasks – Welder Qualification Test Certificates");
}

TEST_F(TaskSearchWindow, ThicknessAndDiameterFindBoundedAndOpenRanges)
{
    // With 12, W-102 drops out because it ends at 10. With 30, certificate 10 (up to 24) and W-100
    // (up to 20) go, and the open ranges stay. With 4, those starting at 5 or 10 go. Diameter 600
    // finds certificate 10, from 25 with a stored 0, and 11, from 500 with NULL. Certificate 12
    // has no lower diameter bound at all, and NULL <= 30 is not true in SQL, so a diameter never
    // finds it.
    const struct
    {
        const char *thickness, *diameter;
        std::set<int> certificates, wps;
    } cases[] = {
        {"12", "", {10, 11, 12}, {100, 101, 103}},
        {"30", "", {11, 12}, {101, 103}},
        {"4", "", {10, 12}, {100, 102}},
        {"2,5", "", {}, {102}},
        {"", "30", {10}, {101}},
        {"", "600", {10, 11}, {101}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.thickness) + " / " + c.diameter);
        // Both fields are written in each round, so the empty text also clears what the round
        // before left in the mask.
        w<QLineEdit>("crit_dicke")->setText(QString::fromUtf8(c.thickness));
        w<QLineEdit>("crit_durchm")->setText(QString::fromUtf8(c.diameter));
        search();
        EXPECT_EQ(certs(), c.certificates);
        EXPECT_EQ(wpsFound(), c.wps);
    }
}

TEST_F(TaskSearchWindow, GroupsMatchWholeItemsOrTheMainGroupAndEachWpsIsListedOnce)
{
    // Switches the search from the materials themselves to their groups; the material fields still
    // serve to choose the group.
    w<QRadioButton>("rb_same_group")->setChecked(true);
    material(1, 9003);
    // The group was not typed: it comes from the chosen material's gruppe_en2004 through the
    // close-up handler.
    EXPECT_EQ(s(w<QLineEdit>("crit_gruppe_criso")->text()), "8.1");
    search();
    // 8.1 is covered by a certificate for group 8, not by one for 8.2 only.
    EXPECT_EQ(certs(), (std::set<int>{11}));
    // Both sides of W-102 are of 9003, the one material in group 8.1.
    EXPECT_EQ(wpsFound(), (std::set<int>{102}));

    // 1.3 is no prefix match of "1.1, 1.2".
    material(1, 9004);
    search();
    // The search also asks for main group 1 as an item, but certificate 10 lists only 1.1 and 1.2,
    // so neither "1.3" nor "1" is found.
    EXPECT_TRUE(certs().empty());
    EXPECT_TRUE(wpsFound().empty());

    // Both sides of W-101 are of group 1.1: still one row.
    material(1, 9001);
    search();
    EXPECT_EQ(certs(), (std::set<int>{10}));
    // Counts rows before the next line drops duplicates. W-100 has group 1.1 on its first side,
    // K-103 on its second and W-101 on both.
    EXPECT_EQ(keys(form->wqry_wps, "wps_id").size(), 3u);
    EXPECT_EQ(wpsFound(), (std::set<int>{100, 101, 103}));

    // Two groups, in either order of the seam's sides.
    material(2, 9002);
    search();
    // W-101 drops out because no side of it is of 1.2. K-103 matches with its sides swapped and
    // comes before W-100 in the list's own order.
    EXPECT_EQ(keys(form->wqry_wps, "wps_id"), (std::vector<int>{103, 100}));

    w<QPushButton>("btn_ClearFilter")->click();
    EXPECT_EQ(keys(form->wqry_wps, "wps_id").size(), 4u);
    EXPECT_EQ(wpsFound(), (std::set<int>{100, 101, 102, 103}));
    // Without a filter the list holds every welder's certificate, valid or not.
    EXPECT_EQ(certs(), (std::set<int>{10, 11, 12, 13, 14}));
    // The FROM text must be the plain one after a group search, with no extra table left behind
    // that could repeat rows.
    EXPECT_EQ(s(form->wqry_wps->GetFrom()), s(kTaskWpsFrom));

    // A separate button for the mask: it also puts the choice back to "same material", the mode
    // the window starts with.
    w<QPushButton>("btn_ClearFields")->click();
    EXPECT_TRUE(w<QRadioButton>("rb_same_material")->isChecked());
    EXPECT_TRUE(w<QLineEdit>("crit_gruppe_criso")->text().isEmpty());
    EXPECT_TRUE(w<TkvcLookupCDlg>("crit_werkstoff")->LookupValue().isEmpty());
}

TEST_F(TaskSearchWindow, SameMaterialsFindTheWpsOfThePairInEitherOrder)
{
    material(1, 9001);
    material(2, 9002);
    search();
    // W-101 contains 9001 on both sides but not 9002; with two materials given, both must be
    // present.
    EXPECT_EQ(wpsFound(), (std::set<int>{100, 103}));
    // Certificates are asked for the first material only (none of the fixture names one).
    EXPECT_TRUE(certs().empty());
}

TEST_F(TaskSearchWindow, ProcessIsMatchedByItsCodeAsAnItem)
{
    // Certificates are matched by the term's code, WPS by the term itself as stored in the pass.
    // So 135 is found in "135" and in "136, 135 (nur S)", and certificate 11 answers to two terms
    // through "141 AC/111". W-101 has the only pass, hence the empty WPS sets for the other terms.
    const struct
    {
        const char *term;
        std::set<int> certificates, wps;
    } cases[] = {
        {"MAG-Schweißen", {10, 12}, {101}}, {"MAG mit Fülldraht", {12}, {}},
        {"WIG-Schweißen", {11}, {}},        {"E-Handschweißen", {11}, {}},
        {"Gasschweißen", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.term);
        process(c.term);
        search();
        EXPECT_EQ(certs(), c.certificates);
        EXPECT_EQ(wpsFound(), c.wps);
    }
}

TEST_F(TaskSearchWindow, DetailViewOpensTheRecordBehindTheRowInItsWindow)
{
    search();
    // Not the first certificate, so a detail view that ignored the current row would be noticed.
    ASSERT_TRUE(form->wqry_cert_en->Locate("zeugnis_id", 11));
    form->mnu_Extras_OpenDetails->trigger();
    ASSERT_TRUE(w_tuv_cert_personal_form);
    // The certificate window must be moved twice: to the welder first and then to the certificate
    // among that welder's own.
    EXPECT_EQ(w_tuv_cert_personal_form->wqry_qs_persn->FieldByName("schweisser_id")->AsInteger(), 1);
    EXPECT_EQ(w_tuv_cert_personal_form->wqry_cert->FieldByName("zeugnis_id")->AsInteger(), 11);

    // The same menu entry serves both lists; the page in front decides which dataset it reads.
    w<QTabWidget>("PageControl")->setCurrentWidget(w<QWidget>("TabSheet_WPS"));
    EXPECT_EQ(s(form->Caption()), "Schweißaufgaben - Schweißanweisungen");
    // The navigator and the edit controller work on the page's list.
    EXPECT_EQ(form->ActiveDataSource->DataSet(), form->wqry_wps);
    // From here on one WPS of each type is opened. The type of the row decides the window: PQR,
    // standard or customer.
    ASSERT_TRUE(form->wqry_wps->Locate("wps_id", 102));
    form->mnu_Extras_OpenDetails->trigger();
    ASSERT_TRUE(w_qs_wps_pqr_form);
    EXPECT_EQ(s(w_qs_wps_pqr_form->Mode()), "PQR_ELECTRIC");
    EXPECT_EQ(w_qs_wps_pqr_form->wqry_wps->FieldByName("wps_id")->AsInteger(), 102);

    ASSERT_TRUE(form->wqry_wps->Locate("wps_id", 101));
    form->mnu_Extras_OpenDetails->trigger();
    ASSERT_TRUE(w_qs_wps_standard_form);
    EXPECT_EQ(w_qs_wps_standard_form->wqry_wps->FieldByName("wps_id")->AsInteger(), 101);

    ASSERT_TRUE(form->wqry_wps->Locate("wps_id", 103));
    form->mnu_Extras_OpenDetails->trigger();
    ASSERT_TRUE(w_qs_wps_customer_form);
    EXPECT_EQ(s(w_qs_wps_customer_form->Mode()), "ELECTRIC");
    // The row comes from a list across orders, so the order has to be taken from the WPS's seam.
    EXPECT_EQ(w_qs_wps_customer_form->OrderId(), 2);
    EXPECT_EQ(w_qs_wps_customer_form->wqry_wps->FieldByName("wps_id")->AsInteger(), 103);
    // ... through the orders window, which stands at the WPS's order.
    ASSERT_TRUE(w_qs_wps_auftrag_form);
    EXPECT_EQ(w_qs_wps_auftrag_form->CurrentAuftragId(), 2);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(TaskSearchWindow, TitleClickSortsTheListAndTheSelectionCarriesTheOrder)
{
    search();
    auto *grid = form->findChild<TwwDBGrid *>("wdgr_cert");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(bool(grid->OnTitleButtonClick));
    // Called directly in place of a mouse click on the column title. The titles are "Bez 10" to
    // "Bez 12", so sorting by text gives the order of the keys.
    grid->OnTitleButtonClick(grid, QStringLiteral("zeugnis_bez"));
    EXPECT_EQ(keys(form->wqry_cert_en, "zeugnis_id"), (std::vector<int>{10, 11, 12}));
    // The second click on the same column turns the order round. This is the telling check, as the
    // ascending result could also be the unsorted one.
    grid->OnTitleButtonClick(grid, QStringLiteral("zeugnis_bez"));
    EXPECT_EQ(keys(form->wqry_cert_en, "zeugnis_id"), (std::vector<int>{12, 11, 10}));
    // The certificate list is printed from this selection, so the order on screen has to travel
    // with it.
    EXPECT_TRUE(form->CertSelection().SortText.contains("zeugnis_bez")) << s(form->CertSelection().SortText);
    EXPECT_TRUE(form->CertSelection().SortText.contains("DESC")) << s(form->CertSelection().SortText);
    // A new search keeps the order.
    search();
    EXPECT_EQ(keys(form->wqry_cert_en, "zeugnis_id"), (std::vector<int>{12, 11, 10}));
}

TEST_F(TaskSearchWindow, CertificateListSelectionCarriesTheSearchAndTheCurrentType)
{
    // Disabled while the mask is in front, before any search has been made.
    EXPECT_FALSE(form->mnu_Extras_PrintList_Cert->isEnabled());
    w<QLineEdit>("crit_dicke")->setText("12");
    search();
    // 12 is the listed certificate of type CERT; 10 and 11 are CERT2004. The type checked next
    // must therefore come from the current row.
    ASSERT_TRUE(form->wqry_cert_en->Locate("zeugnis_id", 12));
    const TTaskCertSelection sel = form->CertSelection();
    EXPECT_EQ(s(sel.CertType), "CERT");
    EXPECT_EQ(sel.ValidityState, 0);
    // The selection hands on the conditions of the last search, not only the row, so a printed
    // list can be narrowed in the same way.
    EXPECT_TRUE(sel.TestPieceCondition.contains("gb_dicke_von <= 12"));
    EXPECT_TRUE(sel.WelderCondition.contains("schwr_status"));
}

// --- the WPS list ------------------------------------------------------------------------------

class WpsListReport : public TaskSearchWindow
{
protected:
    // Runs a print action, catches the report where the preview would open, exports it to PDF and
    // returns the text read back from it. Each call needs its own name, or a failed second print
    // could read the first one's file.
    QString printed(const std::function<void()> &print, const QString &name)
    {
        SetReportNormalOutput(true);
        // Clears what an earlier print left, so that the check on Running below speaks of this one
        // alone.
        ClearReportState();
        const QString pdf = temp.file(name + QStringLiteral(".pdf"));
        int previews = 0;
        // Captures local variables by reference, so the preview has to come before print()
        // returns. Each call replaces the handler of the one before; TearDown removes the last.
        SetQRPreviewHandler([&](TQRPrinter *printer) {
            ++previews;
            QRExportPdf(printer->Pages(), pdf, name);
        });
        print();
        // Zero would mean that nothing was printed, more than one that the action started a second
        // report or pass.
        EXPECT_EQ(previews, 1);
        EXPECT_FALSE(ReportState().Running);
        QPdfDocument doc;
        // An unreadable or missing file gives an empty text, on which the callers' checks for
        // expected words fail.
        if (doc.load(pdf) != QPdfDocument::Error::None)
            return QString();
        QString text;
        for (int i = 0; i < doc.pageCount(); ++i)
            text += doc.getAllText(i).text() + QLatin1Char('\n');
        return text;
    }
    TempFolder temp;
};

TEST_F(WpsListReport, TitleFollowsTheKindOfTheFirstRowAndColumnsPrintTheirTexts)
{
    // The customer WPS K-103 is the first row when the header prints.
    c12();
    // Started while the certificate page is in front; the action itself has to bring up the WPS
    // page, as the next line checks.
    const QString german = printed([this] { form->mnu_Extras_PrintList_WPS->trigger(); }, "task_de");
    EXPECT_EQ(w<QTabWidget>("PageControl")->currentWidget(), w<QWidget>("TabSheet_WPS"));
    // Column headings that wrap are looked up in pieces, such as "Wärme" and "behandlung". "ja"
    // comes from W-101's heat treatment text and "nein" from the empty ones. ">= 5 mm" is its
    // range with the stored 0, "3 - 20 mm" that of W-100.
    for (const char *t : {"Liste Schweißanweisungen",
                          "Werkstoff-Nr.",
                          "WPS-Nr.",
                          "Nahtart",
                          "Schweißverfahren",
                          "SZW",
                          "Wärme",
                          "behandlung",
                          "Geltungsbereich",
                          "W-100",
                          "W-101",
                          "K-103",
                          "1.0425",
                          "1.5415",
                          "MAG-Schweißen",
                          "mit",
                          "ohne",
                          "ja",
                          "nein",
                          ">= 5 mm",
                          "3 - 20 mm",
                          ">= 10 mm",
                          "gedruckt am",
                          "Seite 1"})
        EXPECT_TRUE(german.contains(QString::fromUtf8(t))) << t << "\n" << s(german);
    // Its range ends at 10 mm, so the search for 12 left it out: the report prints the found rows,
    // not the whole table.
    EXPECT_FALSE(german.contains("W-102")) << s(german);
    // The first row is a customer's WPS, so the general title is used although standard ones
    // follow.
    EXPECT_FALSE(german.contains("Standard")) << s(german);
    // The search's dataset is given back where it was.
    EXPECT_EQ(form->wqry_wps->FieldByName("wps_id")->AsInteger(), 101);

    // Standard WPS first, in English: "yes"/"no" for the heat treatment, "mit"/"ohne" for the filler.
    w<QLineEdit>("crit_dicke")->setText("4");
    // A thickness of 4 leaves W-100 and W-102. With K-103 gone a standard WPS is first, which
    // changes the title.
    search();
    // Only the global language is switched, not the open window: the report must fetch its own
    // texts when it prints.
    SetCurrentLanguage(9);
    const QString english = printed([this] { form->mnu_Extras_PrintList_WPS->trigger(); }, "task_en");
    for (const char *t : {"List of standard Welding Procedure Specifications", "Material no.", "WPS no.", "Weld type",
                          "Welding procedure", "Filler", "Heat", "treatment", "Range of qualification", "W-100",
                          "W-102", "1.4541", "no", "ohne", "3 - 20 mm", "2 - 10 mm", "printed on", "Page 1"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(t))) << t << "\n" << s(english);
    // W-101, the one WPS with a pass, is not in this list, so the filler column can show "ohne"
    // but not "mit".
    EXPECT_FALSE(english.contains("nein") || english.contains("mit ")) << s(english);
}

TEST_F(WpsListReport, CertificateListPrintsTheHoldersOfTheCurrentRowsType)
{
    w<QLineEdit>("crit_dicke")->setText("12");
    search();
    w<QTabWidget>("PageControl")->setCurrentWidget(w<QWidget>("TabSheet_CERT"));
    ASSERT_TRUE(form->mnu_Extras_PrintList_Cert->isEnabled());
    // The current row settles which type the list is printed for.
    ASSERT_TRUE(form->wqry_cert_en->Locate("zeugnis_id", 12));
    const QString text = printed([this] { form->mnu_Extras_PrintList_Cert->trigger(); }, "task_certs");
    EXPECT_TRUE(text.contains("Albers")) << s(text);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Gültige"))) << s(text);
    // Bernd's certificate is valid and fits a thickness of 12, but he is archived, so the list
    // must apply the welder condition as well.
    EXPECT_FALSE(text.contains("Bode")) << s(text);
    // Printing must leave the search list on the row the user had chosen.
    EXPECT_EQ(form->wqry_cert_en->FieldByName("zeugnis_id")->AsInteger(), 12);
}

TEST_F(WpsListReport, WpsWindowPrintsItsCurrentList)
{
    // Prints from the WPS window, with no task search before it. The local w hides the fixture's
    // w() helper, so children are fetched with findChild here.
    Tw_qs_wps_electric_form *w = ShowWpsForm(kWpsStandard, kSampleOrderId);
    ASSERT_NE(w, nullptr);
    TwwNavButton *b = w->findChild<TwwDBNavigator *>("DBNavigator")->ButtonByName("navb_PrintList");
    ASSERT_TRUE(b && b->isEnabled());
    const QString text = printed([b] { b->Click(); }, "wps_window");
    EXPECT_TRUE(text.contains(QString::fromUtf8("Liste der Standard-Schweißanweisungen"))) << s(text);
    EXPECT_TRUE(text.contains("W-100") && text.contains("W-101")) << s(text);
    // The standard window lists only its own type, so the PQR W-102 and the customer's K-103 must
    // not get into its print.
    EXPECT_FALSE(text.contains("W-102") || text.contains("K-103")) << s(text);
}

} // namespace
