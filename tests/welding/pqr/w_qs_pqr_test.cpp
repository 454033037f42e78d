// The PQR window on the delivered database: the number and revision rule
// before and inside the post, copies as the next revision with their WPS
// links, the search condition, the WPS that name a record, dropped files as
// documents and what opening a document does.
#include "support/DeliveredDatabase.h"
#include "support/GermanTitles.h"
#include "support/ModalWindows.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include "welding/pqr/w_qs_pqr.h"
#include "welding/shell/dm_DataModule.h"

#include "common/kvcDBListControl.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/win/Shell.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTabWidget>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Finds a child by type and object name and returns null for an unknown name without recording a
// failure.
template <class T> T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// Runs the PQR window on its own, without the main form. Tests write rows and read results through
// separate connections to the database file, so a check sees what was stored and not what the
// window's query holds in memory.
class PqrWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delivered.writeKeyFile();
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
    }
    // The window goes before the data module, and the shell handler goes first of all because it
    // may refer to a list local to the finished test.
    void TearDown() override
    {
        SetShellOpenHandler(nullptr);
        if (form) {
            // The main source is taken off before the form is deleted. The test that closes the
            // window itself keeps the same order.
            form->NE.MainSource = nullptr;
            delete form.data();
        }
        dm.reset();
    }
    Tw_qs_pqr_form *open()
    {
        // The form is held by a guarded pointer, which turns null when a test deletes the window,
        // so TearDown does not delete it twice. Rows stored before this call are in the list from
        // the start.
        form = CreateForm<Tw_qs_pqr_form>();
        form->SetEditingAllowed(true);
        return form;
    }
    // A record stored beside the window, as another program or user would.
    void stored(int id, const QString &nr, int revision, const QString &extra = QString(),
                const QString &values = QString())
    {
        // The optional column names and values are appended in step. With "tuev_nr" and "'T-3'"
        // the statement ends in (pqr_id, pqr_nr, pqr_revision, tuev_nr) VALUES (901, 'A', 0,
        // 'T-3'). Values are inserted as written, so texts among them bring their own quotes,
        // while nr is quoted here.
        native(QStringLiteral("INSERT INTO qs_pqr (pqr_id, pqr_nr, pqr_revision%1) VALUES (%2, '%3', %4%5)")
                   .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra)
                   .arg(id)
                   .arg(nr)
                   .arg(revision)
                   .arg(values.isEmpty() ? QString() : QStringLiteral(", ") + values));
    }
    void reopen()
    {
        form->wqry_qs_pqr->Close();
        OpenDataSet(form->wqry_qs_pqr);
    }
    // Goes through the window's own query, so its defaults, its key and its check before the post
    // take part. Questions about the number therefore appear during Post.
    void addPqr(const QString &nr, int revision)
    {
        form->wqry_qs_pqr->Append();
        form->wqry_qs_pqr->FieldByName(QStringLiteral("pqr_nr"))->SetAsString(nr);
        form->wqry_qs_pqr->FieldByName(QStringLiteral("pqr_revision"))->SetAsInteger(revision);
        form->wqry_qs_pqr->Post();
    }
    // Opens the file anew for each call and returns the first column of the first row. The word
    // for no row keeps a missing record apart from an empty text.
    QString text(const QString &sql) const
    {
        JetDatabase engine;
        engine.open(delivered.fileName(), delivered.key(), true);
        JetStatement st = engine.prepare(sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }
    // A missing row and a text that is no number both come out as 0.
    int number(const QString &sql) const { return text(sql).toInt(); }
    // Several statements separated by semicolons can be passed at once. The connection ends with
    // this function, and an open window does not see the change until its query is reopened.
    void native(const QString &sql) const
    {
        JetDatabase engine;
        engine.open(delivered.fileName(), delivered.key(), false);
        engine.executeNative(sql);
    }
    int current(const char *name) const { return form->wqry_qs_pqr->FieldByName(QLatin1String(name))->AsInteger(); }
    // Reads the rows by index and so leaves the current record where it is. Entries have the form
    // "A-10/0", in the order of the list, which makes the result usable for filter and sort
    // checks.
    QStringList listed() const
    {
        QStringList list;
        TDataSet *ds = form->wqry_qs_pqr;
        const int nr = ds->FieldByName(QStringLiteral("pqr_nr"))->Index();
        const int rev = ds->FieldByName(QStringLiteral("pqr_revision"))->Index();
        for (int r = 0; r < ds->RecordCount(); ++r)
            list << ds->valueAt(r, nr).toString() + QLatin1Char('/') + ds->valueAt(r, rev).toString();
        return list;
    }

    WeldingUnits units;
    DeliveredDatabase delivered;
    std::unique_ptr<TDataMod> dm;
    // Null before open() and again after the window has been deleted.
    QPointer<Tw_qs_pqr_form> form;
};

// A known number alone is no conflict: P-1 exists with revision 0, so P-1 with revision 3 is a new
// pair and is stored without a question.
TEST_F(PqrWindow, ANumberKnownOnlyWithOtherRevisionsIsSavedAsTyped)
{
    stored(901, QStringLiteral("P-1"), 0);
    open();
    ScriptedMessageBoxes boxes;
    addPqr(QStringLiteral("P-1"), 3);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT pqr_revision FROM qs_pqr WHERE pqr_id = %1").arg(current("pqr_id"))), 3);
    // A new record starts unarchived, without heat treatment, with a key of its own.
    EXPECT_GT(current("pqr_id"), 0);
    // Joining both flags into one text checks them together. If either were null, the joined text
    // would be null and not "0/0".
    EXPECT_EQ(text(QStringLiteral("SELECT archiv_jn || '/' || wb_jn FROM qs_pqr WHERE pqr_id = %1").arg(current("pqr_id"))),
              QStringLiteral("0/0"));
}

// Revisions 0 and 5 exist, so the answer Yes gives 5 + 1 = 6. Filling the gap would give 1, and
// counting the records would give 2.
TEST_F(PqrWindow, YesToTheQuestionGivesTheHighestRevisionPlusOneEvenOverGaps)
{
    stored(901, QStringLiteral("P-1"), 0);
    stored(902, QStringLiteral("P-1"), 5);
    open();
    ScriptedMessageBoxes boxes{mbYes};
    // The number is typed in small letters and still meets the stored P-1, so the comparison
    // ignores case.
    addPqr(QStringLiteral("p-1"), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("PQR-Nr. existiert bereits! Wollen Sie die Revision erhöhen ?"));
    EXPECT_EQ(current("pqr_revision"), 6);
    // Read from the file as well, to show that the raised revision was stored and not just
    // displayed.
    EXPECT_EQ(number(QStringLiteral("SELECT pqr_revision FROM qs_pqr WHERE pqr_id = %1").arg(current("pqr_id"))), 6);
}

// After No the post is aborted and the record stays in insert state, so the user can correct the
// number without typing everything again.
TEST_F(PqrWindow, NoRefusesADuplicatePairAndKeepsTheRowBeingEdited)
{
    stored(901, QStringLiteral("P-1"), 0);
    open();
    // No answers the question about raising the revision, and OK closes the message that follows
    // it.
    ScriptedMessageBoxes boxes{mbNo, mbOK};
    form->wqry_qs_pqr->Append();
    form->wqry_qs_pqr->FieldByName(QStringLiteral("pqr_nr"))->SetAsString(QStringLiteral("P-1"));
    // No revision was entered, so the new record's own starting value has to collide with the
    // stored P-1 of revision 0.
    EXPECT_THROW(form->wqry_qs_pqr->Post(), EAbort);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QStringLiteral("PQR-Nr. muß geändert werden !"));
    EXPECT_EQ(form->wqry_qs_pqr->State(), dsInsert);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqr WHERE pqr_nr = 'P-1'")), 1);
    // Ends the open insert, so the teardown does not meet an unfinished record.
    form->wqry_qs_pqr->Cancel();
}

// Two checks protect the pair, one before the post with a question and one inside the posting
// transaction. This test gets past the first on purpose to reach the second.
TEST_F(PqrWindow, APairStoredMeanwhileIsRefusedInsideThePostingTransaction)
{
    open();
    // The question finds the pair free; another user stores it just before
    // the record is written.
    TDataSetNotifyEvent check = form->wqry_qs_pqr->BeforePost;
    // The window's own handler runs first and finds the pair free. The rival row is then stored
    // from another connection, before the record itself is written.
    form->wqry_qs_pqr->BeforePost = [&](TDataSet *ds) {
        check(ds);
        stored(950, QStringLiteral("P-9"), 0);
    };
    // More answers than may be needed are prepared, because the number of messages is not what
    // this test checks.
    ScriptedMessageBoxes boxes{mbOK, mbOK, mbOK};
    form->wqry_qs_pqr->Append();
    form->wqry_qs_pqr->FieldByName(QStringLiteral("pqr_nr"))->SetAsString(QStringLiteral("P-9"));
    // It does not matter here whether the refusal arrives as an exception. The two checks on the
    // file decide.
    try {
        form->wqry_qs_pqr->Post();
    } catch (const std::exception &) {
    }
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqr WHERE pqr_nr = 'P-9'")), 1);
    // The surviving row has to be the other user's 950, which shows that it was not overwritten.
    EXPECT_EQ(number(QStringLiteral("SELECT pqr_id FROM qs_pqr WHERE pqr_nr = 'P-9'")), 950);
}

// Copies the middle of a series: the record has revision 2, but 5 is the highest of its number, so
// the copy becomes 6. The links in qs_pqrwp are duplicated for the new key, not moved.
TEST_F(PqrWindow, ACopyIsTheNextRevisionOfItsNumberAndTakesItsWpsLinks)
{
    stored(901, QStringLiteral("P-7"), 2, QStringLiteral("kunde, tuev_nr"), QStringLiteral("'Kunde A', 'T-1'"));
    stored(902, QStringLiteral("P-7"), 5);
    stored(903, QStringLiteral("P-8"), 0);
    // Two links belong to the record being copied and one to another number, so copying too many
    // or too few would show.
    native(QStringLiteral("INSERT INTO qs_pqrwp (wps_revision, pqr_id) VALUES (3, 901); "
                          "INSERT INTO qs_pqrwp (wps_revision, pqr_id) VALUES (4, 901); "
                          "INSERT INTO qs_pqrwp (wps_revision, pqr_id) VALUES (3, 903)"));
    open();
    ASSERT_TRUE(form->wqry_qs_pqr->Locate(QStringLiteral("pqr_id"), 901));
    ScriptedMessageBoxes boxes;
    form->CopyPqr();
    // Copying asks nothing, since the next revision is worked out without the duplicate question.
    EXPECT_EQ(boxes.count(), 0);
    const int copy = current("pqr_id");
    EXPECT_NE(copy, 901);
    EXPECT_EQ(text(QStringLiteral("SELECT pqr_nr || '/' || pqr_revision || '/' || kunde || '/' || tuev_nr FROM qs_pqr"
                                  " WHERE pqr_id = %1")
                       .arg(copy)),
              QStringLiteral("P-7/6/Kunde A/T-1"));
    // The inner query puts the rows in order before they are joined, so the text "3,4" does not
    // depend on how they lie in the table.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(wps_revision) FROM (SELECT wps_revision FROM qs_pqrwp"
                                  " WHERE pqr_id = %1 ORDER BY wps_revision)")
                       .arg(copy)),
              QStringLiteral("3,4"));
    // The original keeps its links; the other number's link is untouched.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqrwp WHERE pqr_id = 901")), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqrwp WHERE pqr_id = 903")), 1);
}

// The copy command follows the page being shown. On the documents page the active source is the
// document query, and a record copied from there would be an unwanted new revision.
TEST_F(PqrWindow, CopyOnTheDocumentsPageDoesNothing)
{
    stored(901, QStringLiteral("P-7"), 0);
    open();
    child<QTabWidget>(form, "PQRPageC")->setCurrentWidget(child<QWidget>(form, "TabSheet_Doku"));
    EXPECT_EQ(form->ActiveDataSource->DataSet(), form->wqry_pqr_doku);
    ScriptedMessageBoxes boxes;
    // Sent as a command and not by calling CopyPqr, because the decision depends on the active
    // page.
    form->ExecuteCommand(kcmCopy, 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqr")), 1);
    // Going back has to make the record list the active source again.
    child<QTabWidget>(form, "PQRPageC")->setCurrentWidget(child<QWidget>(form, "TabSheet_Details"));
    EXPECT_EQ(form->ActiveDataSource->DataSet(), form->wqry_qs_pqr);
}

// The WPS list follows the current record through the pqr_id stored in each WPS row.
TEST_F(PqrWindow, TheWpsThatNameTheRecordAreShown)
{
    stored(901, QStringLiteral("P-1"), 0);
    stored(902, QStringLiteral("P-2"), 0);
    // The links run crosswise, W-1 to record 902 and W-2 to 901, so a list that ignored the
    // current record could not satisfy both checks.
    native(QStringLiteral("INSERT INTO qs_naht (naht_id, auftrag_id) VALUES (800, 1); "
                          "INSERT INTO qs_wps (wps_id, naht_id, wps_nr, revision, pqr_id) VALUES (800, 800, 'W-1', 0, 902); "
                          "INSERT INTO qs_naht (naht_id, auftrag_id) VALUES (801, 1); "
                          "INSERT INTO qs_wps (wps_id, naht_id, wps_nr, revision, pqr_id) VALUES (801, 801, 'W-2', 1, 901)"));
    open();
    ASSERT_TRUE(form->wqry_qs_pqr->Locate(QStringLiteral("pqr_id"), 902));
    ASSERT_EQ(form->wqry_wps->RecordCount(), 1);
    EXPECT_EQ(form->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->AsString(), QStringLiteral("W-1"));
    ASSERT_TRUE(form->wqry_qs_pqr->Locate(QStringLiteral("pqr_id"), 901));
    EXPECT_EQ(form->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->AsString(), QStringLiteral("W-2"));
}

// The three records differ in validity, archive flag and temperatures so that each search singles
// out a known subset.
TEST_F(PqrWindow, TheSearchMaskFiltersTheListAndClearingItShowsAllAgain)
{
    // With this day fixed, A-11 runs out in ten days, B-10 ran out nine days ago and A-10 is valid
    // until the next year. The result does not depend on the day the test is run.
    const QDate today(2026, 3, 10);
    stored(901, QStringLiteral("A-10"), 0, QStringLiteral("datum_gueltig, archiv_jn, regeltemp_von"),
           QStringLiteral("'2027-01-01', 0, 620"));
    stored(902, QStringLiteral("A-11"), 0, QStringLiteral("datum_gueltig, archiv_jn"), QStringLiteral("'2026-03-20', 0"));
    stored(903, QStringLiteral("B-10"), 0, QStringLiteral("datum_gueltig, archiv_jn, regeltemp_von, regeltemp_bis"),
           QStringLiteral("'2026-03-01', 1, 0, NULL"));
    open();
    form->Today = [today] { return today; };
    // Each search starts from cleared fields, so a setting from the previous one cannot narrow the
    // next. The function passed in sets just what differs from the defaults.
    auto search = [&](auto set) {
        form->ClearFieldsClick();
        set(form.data());
        form->FilterClick();
        return listed();
    };
    // With cleared fields the archived B-10 is still left out, because hiding archived records is
    // the default.
    EXPECT_EQ(search([](QWidget *) {}), (QStringList{"A-10/0", "A-11/0"}));
    EXPECT_EQ(search([](QWidget *u) { child<QRadioButton>(u, "rb_a_show")->setChecked(true); }),
              (QStringList{"A-10/0", "A-11/0", "B-10/0"}));
    // The star stands for any further characters, and the small letter finds numbers that begin
    // with a capital A.
    EXPECT_EQ(search([](QWidget *u) { child<QLineEdit>(u, "spqr_nr")->setText(QStringLiteral("a*")); }),
              (QStringList{"A-10/0", "A-11/0"}));
    EXPECT_EQ(search([](QWidget *u) { child<QRadioButton>(u, "rb_v_expiring")->setChecked(true); }), (QStringList{"A-11/0"}));
    // The expired record is also archived, so the archive setting has to be changed too. Otherwise
    // the result would be empty.
    EXPECT_EQ(search([](QWidget *u) {
                  child<QRadioButton>(u, "rb_v_expired")->setChecked(true);
                  child<QRadioButton>(u, "rb_a_show")->setChecked(true);
              }),
              (QStringList{"B-10/0"}));
    // A-11 has no temperatures at all and B-10 has 0 and null. Both count as without, so a zero is
    // treated like a missing value.
    EXPECT_EQ(search([](QWidget *u) {
                  child<QRadioButton>(u, "rb_wb_without")->setChecked(true);
                  child<QRadioButton>(u, "rb_a_show")->setChecked(true);
              }),
              (QStringList{"A-11/0", "B-10/0"}));
    EXPECT_EQ(search([](QWidget *u) { child<QRadioButton>(u, "rb_wb_with")->setChecked(true); }), (QStringList{"A-10/0"}));
    // A quote in the typed number is a character of the number, nothing else.
    EXPECT_EQ(search([](QWidget *u) { child<QLineEdit>(u, "spqr_nr")->setText(QStringLiteral("x' OR '1'='1")); }),
              QStringList());
    // Clearing the filter drops the condition altogether, archive default included, so B-10
    // appears as well. Clearing the fields and filtering again would leave two records.
    form->ClearFilterClick();
    EXPECT_EQ(listed().size(), 3);
}

// Needs neither window nor database: the condition is a plain text built from the mask and a date.
TEST(PqrSearchCondition, NumbersAreReadOrLeftOutAndTextsAreQuoted)
{
    TPqrSearchMask m;
    // Hiding archived records is on by default and would add a condition of its own. Without it an
    // empty mask gives an empty text.
    m.HideArchived = false;
    EXPECT_EQ(BuildPqrSearchCondition(m, QDate(2026, 1, 1)), QString());
    // The decimal comma of the input becomes a point in the SQL text, so "12,5" turns into 12.5.
    m.DiameterFrom = QStringLiteral("12,5");
    m.ThicknessTo = QStringLiteral("abc");
    // A material is searched by its numeric key. "x7" is no number and is left out, just like the
    // thickness "abc", instead of producing a broken or unintended condition.
    m.Material = QStringLiteral("x7");
    m.Standard = QStringLiteral("EN ISO 15614-1");
    const QString c = BuildPqrSearchCondition(m, QDate(2026, 1, 1));
    EXPECT_EQ(c, QStringLiteral("(pqr_regelwerk LIKE 'EN ISO 15614-1') AND (durchm_von>=12.5)"));
    m.Material = QStringLiteral("42");
    // A readable key has to match either side of the joint, so the two comparisons are joined by
    // OR inside their own brackets.
    EXPECT_TRUE(BuildPqrSearchCondition(m, QDate(2026, 1, 1)).contains(QStringLiteral("((werkstoff1=42) OR (werkstoff2=42))")));
}

// Follows a drop from the mouse event to the stored rows. The second record is current, so files
// attached to the first one would show that the link to the current record is wrong.
TEST_F(PqrWindow, DroppedFilesBecomeDocumentsOfTheCurrentRecord)
{
    stored(901, QStringLiteral("P-1"), 0);
    stored(902, QStringLiteral("P-2"), 0);
    TempFolder files;
    QStringList paths;
    for (const char *name : {"pruefbericht.pdf", "roentgen.jpg"}) {
        // The file closes at the end of each round, so both files are complete before they are
        // dropped.
        QFile f(files.file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("inhalt");
        paths << f.fileName();
    }
    open();
    form->show();
    ASSERT_TRUE(form->wqry_qs_pqr->Locate(QStringLiteral("pqr_id"), 902));
    child<QTabWidget>(form, "PQRPageC")->setCurrentWidget(child<QWidget>(form, "TabSheet_Doku"));
    TkvcDBListControl *list = child<TkvcDBListControl>(form, "lc_test_doc");
    // The drag events only borrow the data. It has to live until the drop has been handled and is
    // deleted by the test afterwards.
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])});
    const QPoint at(20, 20);
    // A drop is preceded by an enter event in which the target accepts the data, so both are sent
    // in that order to the viewport.
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &dropEvent);
    delete mime;
    // The last document may still be in an unsaved state after the drop. Posting it brings it into
    // the file before the rows are counted there.
    if (form->wqry_pqr_doku->State() != dsBrowse)
        form->wqry_pqr_doku->Post();
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // Sorted by key, the rows come in the order of the drop. The title is the bare file name and
    // the path is stored in full.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(titel || '=' || pfad, '|') FROM (SELECT titel, pfad FROM"
                                  " qs_pqr_doku WHERE pqr_id = 902 ORDER BY pqr_doku_id)")),
              QStringLiteral("pruefbericht.pdf=%1|roentgen.jpg=%2").arg(paths[0], paths[1]));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqr_doku WHERE pqr_id = 901")), 0);
    // The other record has none; coming back shows both again.
    ASSERT_TRUE(form->wqry_qs_pqr->Locate(QStringLiteral("pqr_id"), 901));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    ASSERT_TRUE(form->wqry_qs_pqr->Locate(QStringLiteral("pqr_id"), 902));
    EXPECT_EQ(list->topLevelItemCount(), 2);
}

// The four rows cover a regular file, a folder, a path without a file and an empty path. Just the
// first may reach the shell.
TEST_F(PqrWindow, ADocumentOpensOnlyWhenItsPathNamesAnExistingRegularFile)
{
    TempFolder files;
    QFile doc(files.file(QStringLiteral("bericht.txt")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("Bericht");
    doc.close();
    QDir().mkpath(files.file(QStringLiteral("ordner")));
    stored(901, QStringLiteral("P-1"), 0);
    native(QStringLiteral("INSERT INTO qs_pqr_doku (pqr_doku_id, pqr_id, titel, pfad) VALUES (1, 901, 'Da', '%1');"
                          "INSERT INTO qs_pqr_doku (pqr_doku_id, pqr_id, titel, pfad) VALUES (2, 901, 'Ordner', '%2');"
                          "INSERT INTO qs_pqr_doku (pqr_doku_id, pqr_id, titel, pfad) VALUES (3, 901, 'Weg', '%3');"
                          "INSERT INTO qs_pqr_doku (pqr_doku_id, pqr_id, titel, pfad) VALUES (4, 901, 'Leer', '')")
               .arg(doc.fileName(), files.file(QStringLiteral("ordner")), files.file(QStringLiteral("weg.pdf"))));
    QList<QUrl> opened;
    // Records the addresses in place of starting a program, and returns true as a successful open
    // would.
    SetShellOpenHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    open();
    form->show();
    child<QTabWidget>(form, "PQRPageC")->setCurrentWidget(child<QWidget>(form, "TabSheet_Doku"));
    TkvcDBListControl *list = child<TkvcDBListControl>(form, "lc_test_doc");
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // One OK each for the folder and the missing file. The regular file and the empty path use
    // none.
    ScriptedMessageBoxes boxes{mbOK, mbOK};
    for (int i = 0; i < 4; ++i) {
        list->setCurrentItem(list->topLevelItem(i));
        // The row is made current and selected, since opening works from the selection, as the
        // last check with a cleared selection shows.
        list->topLevelItem(i)->setSelected(true);
        form->OpenCurrentDocument();
    }
    // Asserted because the next line reads the first entry.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(doc.fileName()));
    // The folder and the missing file are named in a message; the empty path says nothing.
    EXPECT_EQ(boxes.count(), 2);
    // Without a selection nothing happens.
    list->clearSelection();
    form->OpenCurrentDocument();
    EXPECT_EQ(opened.size(), 1);
}

// With an empty list there is nothing to print, so the button and the menu entry are off. Storing
// one record has to switch them on without reopening the window.
TEST_F(PqrWindow, ThePrintActionsNeedACurrentRecord)
{
    open();
    TwwNavButton *b = child<TwwDBNavigator>(form, "DBNavigator")->ButtonByName(QStringLiteral("navb_PrintDetail"));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(child<QAction>(form, "mnu_Extras_PrintList")->isEnabled());
    addPqr(QStringLiteral("P-1"), 0);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(child<QAction>(form, "mnu_Extras_PrintPQRAblaufende")->isEnabled());
    // This entry stays hidden even with a current record, so it is not a matter of being enabled.
    EXPECT_FALSE(child<QAction>(form, "mnu_Extras_Export_MSWord")->isVisible());
}

} // namespace

namespace {

// Titles come from two places, the grids' own columns and the window's translation table, and a
// language change has to reach both while the window is open.
TEST_F(PqrWindow, TheGridsTakeTheirEnglishTitlesWithTheLanguage)
{
    open();
    auto titles = [&](const char *grid) {
        QStringList list;
        auto *view = child<QAbstractItemView>(form, grid);
        // The test on the view inside the loop condition gives an empty list for an unknown grid
        // name.
        for (int c = 0; view && c < view->model()->columnCount(); ++c)
            list << view->model()->headerData(c, Qt::Horizontal).toString();
        return list;
    };
    EXPECT_TRUE(titles("wgr_pqr").contains(QStringLiteral("WPQR-Nr."))) << titles("wgr_pqr").join('|').toStdString();
    form->SetLanguage(9);
    EXPECT_TRUE(titles("wgr_pqr").contains(QStringLiteral("WPQR no."))) << titles("wgr_pqr").join('|').toStdString();
    EXPECT_TRUE(titles("wgr_pqr").contains(QStringLiteral("Valid until")));
    EXPECT_TRUE(titles("wgr_wps").contains(QStringLiteral("Subject")));
    // The window's own texts come from its translation table.
    auto *pages = child<QTabWidget>(form, "PQRPageC");
    // The tab is found through its page and not by a fixed position, so the check holds if pages
    // are moved.
    EXPECT_EQ(pages->tabText(pages->indexOf(child<QWidget>(form, "TabSheet_Doku"))), QStringLiteral("Documents"));
    EXPECT_EQ(child<QPushButton>(form, "btn_FilterApply")->text(), QStringLiteral("Apply filter"));
    EXPECT_EQ(form->findChild<TwwDBNavigator *>("DBNavigator")->ButtonByName("navb_Insert")->toolTip(), QStringLiteral("Insert record"));
    // Switching back shows that the German titles were not lost when the English ones were set.
    form->SetLanguage(7);
    EXPECT_TRUE(titles("wgr_pqr").contains(QStringLiteral("gültig bis")));
}

} // namespace

namespace {

// Searches the whole window for titles left in German and then checks a few columns by name. The
// first check covers columns added later, the second makes sure that the titles are the right
// ones.
TEST_F(PqrWindow, InEnglishNoColumnTitleStaysGerman)
{
    open();
    form->SetLanguage(9);
    // Compared as one joined text, so a failure prints the titles that are still German.
    EXPECT_EQ(GermanTitlesLeft(form).join(QLatin1Char('\n')).toStdString(), "");
    // Columns are looked up by field name because their position says nothing about their content.
    // An unknown field gives an empty title, which fails the comparison.
    auto title = [&](const char *grid, const char *field) {
        auto *g = child<TwwDBGrid>(form, grid);
        for (int c = 0; c < g->DataColumnCount(); ++c)
            if (g->ColumnFieldName(c) == QLatin1String(field))
                return g->ColumnTitle(c);
        return QString();
    };
    EXPECT_EQ(title("wgr_pqr", "tamass_von"), QStringLiteral("t/a dimension from"));
    EXPECT_EQ(title("wgr_pqr", "gb_tamass_bis"), QStringLiteral("Range qual. t/a to"));
    EXPECT_EQ(title("wgr_wps", "wps_nr"), QStringLiteral("WPS no."));
    EXPECT_EQ(title("wgr_wps", "dokument_nr"), QStringLiteral("Document no."));
}

// The values are T-3, T-1 and T-2 for A, B and C, so sorting by them gives B, C, A. That order
// differs from the one by number and cannot come about by chance.
TEST_F(PqrWindow, ATitleClickSortsTheListByThatColumn)
{
    stored(901, QStringLiteral("A"), 0, QStringLiteral("tuev_nr"), QStringLiteral("'T-3'"));
    stored(902, QStringLiteral("B"), 0, QStringLiteral("tuev_nr"), QStringLiteral("'T-1'"));
    stored(903, QStringLiteral("C"), 0, QStringLiteral("tuev_nr"), QStringLiteral("'T-2'"));
    open();
    EXPECT_EQ(listed(), (QStringList{"A/0", "B/0", "C/0"}));
    auto *grid = child<TwwDBGrid>(form, "wgr_pqr");
    ASSERT_NE(grid, nullptr);
    // Checked first, because calling a handler that is not set would throw.
    ASSERT_TRUE(grid->OnTitleButtonClick);
    // Calls the handler directly with the field name, which is what a click on the title would
    // pass on.
    grid->OnTitleButtonClick(grid, QStringLiteral("tuev_nr"));
    EXPECT_EQ(listed(), (QStringList{"B/0", "C/0", "A/0"}));
}

} // namespace

namespace {

// The chosen view style has to outlive the window. The data module stays alive throughout, so this
// covers reopening within one run of the program and not a restart.
TEST_F(PqrWindow, TheDocumentListKeepsItsViewStyleFromOneWindowToTheNext)
{
    open();
    // Checks the starting style first, since otherwise finding the list style later would prove
    // nothing.
    EXPECT_EQ(child<TkvcDBListControl>(form, "lc_test_doc")->ViewStyle(), vsReport);
    child<TkvcDBListControl>(form, "lc_test_doc")->SetViewStyle(vsList);
    form->NE.MainSource = nullptr;
    // Really destroys the window, so the second one cannot simply be the first with its settings
    // still in place.
    delete form.data();
    open();
    EXPECT_EQ(child<TkvcDBListControl>(form, "lc_test_doc")->ViewStyle(), vsList);
}

} // namespace

namespace {

// Deleting a record removes its rows in qs_pqr_doku and qs_pqrwp with it. When a WPS refers to the
// record, the delete is refused as a whole and the document row has to survive too.
TEST_F(PqrWindow, ADeletedRecordTakesItsDocumentRowsAndLinksAndOneAWpsNamesStays)
{
    stored(901, QStringLiteral("P-1"), 0);
    stored(902, QStringLiteral("P-2"), 0);
    // Both records have a document, so the test shows the difference between a delete that goes
    // through and one that is refused. The WPS refers to 902 only.
    native(QStringLiteral("INSERT INTO qs_pqr_doku (pqr_doku_id, pqr_id, titel, pfad) VALUES (1, 901, 'A', '/x/a.pdf');"
                          "INSERT INTO qs_pqr_doku (pqr_doku_id, pqr_id, titel, pfad) VALUES (2, 902, 'B', '/x/b.pdf');"
                          "INSERT INTO qs_pqrwp (wps_revision, pqr_id) VALUES (1, 901);"
                          "INSERT INTO qs_naht (naht_id, auftrag_id) VALUES (800, 1);"
                          "INSERT INTO qs_wps (wps_id, naht_id, wps_nr, revision, pqr_id) VALUES (800, 800, 'W-1', 0, 902)"));
    open();
    ScriptedMessageBoxes boxes{mbOK, mbOK};
    ASSERT_TRUE(form->wqry_qs_pqr->Locate(QStringLiteral("pqr_id"), 901));
    form->wqry_qs_pqr->Delete();
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqr WHERE pqr_id = 901")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqr_doku WHERE pqr_id = 901")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqrwp WHERE pqr_id = 901")), 0);
    // A record that a WPS names is not deleted, nor are its documents.
    ASSERT_TRUE(form->wqry_qs_pqr->Locate(QStringLiteral("pqr_id"), 902));
    // The refusal lists the referring WPS in its text window, which the user closes.
    bool listed = false;
    // The refusal opens a modal window inside Delete, which does not return until it is closed.
    // The timer still fires in that window's event loop and closes it after at most about 50 ms.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // The flag also proves that such a window appeared. The local name hides the fixture's
            // method of the same name in this test.
            listed = true;
            w->close();
        }
    });
    closer.start(50);
    // The type of the exception is left open, since what matters is that the caller learns of the
    // refusal.
    EXPECT_ANY_THROW(form->wqry_qs_pqr->Delete());
    closer.stop();
    EXPECT_TRUE(listed);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqr WHERE pqr_id = 902")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqr_doku WHERE pqr_id = 902")), 1);
}

} // namespace

namespace {

// The record stores just keys, and the lp_ fields supply the texts that belong to them from the
// data module's lookup lists.
TEST_F(PqrWindow, TheListNamesTheMaterialsFillersAndGasesOfItsKeys)
{
    native(QStringLiteral("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung) VALUES (71, '1.0425', 'P265GH');"
                          "INSERT INTO qs_szw (szw_id, herstellerbez) VALUES (61, 'Union K52');"));
    // The same material stands on both sides, and one check reads the name of side 1 while the
    // other reads the number of side 2.
    stored(901, QStringLiteral("P-1"), 0, QStringLiteral("werkstoff1, werkstoff2, szw1"), QStringLiteral("71, 71, 61"));
    // The data module opened its lists in SetUp, before these rows existed. They have to be
    // reopened or the new keys would have no text.
    dm->wqry_man_werkstoff->Close();
    OpenDataSet(dm->wqry_man_werkstoff);
    dm->wqry_man_szw->Close();
    OpenDataSet(dm->wqry_man_szw);
    open();
    TDataSet *ds = form->wqry_qs_pqr;
    EXPECT_EQ(ds->FieldByName(QStringLiteral("lp_werkstoff_1"))->AsString(), QStringLiteral("P265GH"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("lp_werkstoff_nr_2"))->AsString(), QStringLiteral("1.0425"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("lp_szw1"))->AsString(), QStringLiteral("Union K52"));
    // A key that is not set gives an empty text and not an error.
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("lp_szw2"))->AsString().isEmpty());
}

} // namespace

namespace {

// A document row needs the key of a stored record. Starting a document therefore either fails,
// when there is no record, or first posts the record still being entered.
TEST_F(PqrWindow, ADocumentBelongsToAStoredRecord)
{
    open();
    ScriptedMessageBoxes boxes;
    // Without any record a document has nothing to belong to.
    EXPECT_THROW(form->wqry_pqr_doku->Append(), EAbort);
    // A record still being inserted is stored first.
    form->wqry_qs_pqr->Append();
    form->wqry_qs_pqr->FieldByName(QStringLiteral("pqr_nr"))->SetAsString(QStringLiteral("P-5"));
    // This call posts the open record as a side effect, which the browse state below confirms.
    form->wqry_pqr_doku->Append();
    EXPECT_EQ(form->wqry_qs_pqr->State(), dsBrowse);
    // Read after the post, so it is the key under which the record was really stored.
    const int pqr = current("pqr_id");
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_pqr WHERE pqr_id = %1").arg(pqr)), 1);
    form->wqry_pqr_doku->FieldByName(QStringLiteral("titel"))->SetAsString(QStringLiteral("Bericht"));
    form->wqry_pqr_doku->Post();
    EXPECT_EQ(number(QStringLiteral("SELECT pqr_id FROM qs_pqr_doku WHERE titel = 'Bericht'")), pqr);
    // Neither the abort nor the automatic post shows a message.
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace

namespace {

// The list grid edits its material, category and check-box columns in the
// cell; a chosen row reaches the record through the cell's own editor.
class PqrGridEditing : public PqrWindow
{
protected:
    // The rows have to exist before the window opens, because the materials and the categories are
    // offered from them. The base class connects the data module first.
    void SetUp() override
    {
        PqrWindow::SetUp();
        native(QStringLiteral(
            "INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung) VALUES (71, '1.0425', 'P265GH');"
            "INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung) VALUES (72, '1.4571', 'X6CrNiMoTi17-12-2');"
            "INSERT INTO qs_kateg (kategorie, sprache, begriff, sort_nr) VALUES ('K_PQR_REGELWERK', 'DE', 'EN 15614-1', 1);"
            "INSERT INTO qs_kateg (kategorie, sprache, begriff, sort_nr) VALUES ('K_PQR_REGELWERK', 'DE', 'AD 2000 HP 2/1', 2);"));
        stored(901, QStringLiteral("P-1"), 0);
        // The material list was loaded when the data module was created, before the two materials
        // were stored, so it is reopened.
        dm->wqry_man_werkstoff->Close();
        OpenDataSet(dm->wqry_man_werkstoff);
        open();
        grid = child<TwwDBGrid>(form, "wgr_pqr");
        ASSERT_NE(grid, nullptr);
    }
    // Finds the column by field name in the row of the current record. The index belongs to the
    // present state of the grid and is fetched again after changes.
    QModelIndex cell(const char *column) const
    {
        for (int c = 0; c < grid->DataColumnCount(); ++c)
            if (grid->ColumnFieldName(c) == QLatin1String(column))
                return grid->Model()->index(grid->CurrentViewRow(), c);
        ADD_FAILURE() << "no column " << column;
        return {};
    }
    // Opens the cell's editor; the material list it opens chooses the row with the name.
    void chooseMaterial(const char *column, const QString &name)
    {
        const QModelIndex index = cell(column);
        grid->setCurrentIndex(index);
        QString chosenIn;
        // The reaction has to be registered before editing starts, since the cell's editor opens
        // the list by itself.
        WhenModalShown(QStringLiteral("LookupDlg"), [&](QWidget *w) {
            auto *dialog = static_cast<TkvcLookupDialog *>(w);
            // The name of the dialog's parent tells which lookup control opened it, which the last
            // check of this helper compares.
            chosenIn = w->parentWidget() ? w->parentWidget()->objectName() : QString();
            TDataSet *list = dialog->Grid()->DataSet();
            list->First();
            // Walks to the row with the wanted name, so that OK takes over that record.
            while (!list->Eof() && list->FieldByName(QStringLiteral("bezeichnung"))->AsString() != name)
                list->Next();
            dialog->OKButton()->click();
        });
        grid->edit(index);
        ASSERT_NE(grid->CellEditor(), nullptr);
        // The editor closes through the event loop, so the loop waits in steps of 5 ms, at most
        // 400 times or about two seconds, and stops as soon as the editor is gone.
        for (int i = 0; i < 400 && grid->CellEditor(); ++i)
            QTest::qWait(5);
        EXPECT_EQ(grid->CellEditor(), nullptr) << "the editor ends with the list";
        // The same control serves the name and number columns of both sides, so this name is also
        // expected when side 2 is being edited.
        EXPECT_EQ(chosenIn, QStringLiteral("lwdlcd_werkstoff1"));
    }
    QString value(const char *name) const { return form->wqry_qs_pqr->FieldByName(QLatin1String(name))->AsString(); }

    // Belongs to the form and is valid as long as the window is open.
    TwwDBGrid *grid = nullptr;
};

// A side has a name column and a number column, and choosing in either sets the key of that side.
// The name and number shown then follow from the key, and the other side must not change.
TEST_F(PqrGridEditing, AMaterialChosenInAColumnOfASideSetsThatSidesKeyNameAndNumber)
{
    ScriptedMessageBoxes boxes;
    chooseMaterial("lp_werkstoff_1", QStringLiteral("P265GH"));
    EXPECT_EQ(value("werkstoff1"), QStringLiteral("71"));
    EXPECT_EQ(value("lp_werkstoff_1"), QStringLiteral("P265GH"));
    EXPECT_EQ(value("lp_werkstoff_nr_1"), QStringLiteral("1.0425"));
    // Side 2 is still empty, so the first choice was not written to both sides.
    EXPECT_TRUE(value("werkstoff2").isEmpty());

    // The number column of side 2 chooses material 2 and leaves side 1 alone.
    chooseMaterial("lp_werkstoff_nr_2", QStringLiteral("X6CrNiMoTi17-12-2"));
    EXPECT_EQ(value("werkstoff2"), QStringLiteral("72"));
    EXPECT_EQ(value("lp_werkstoff_2"), QStringLiteral("X6CrNiMoTi17-12-2"));
    EXPECT_EQ(value("lp_werkstoff_nr_2"), QStringLiteral("1.4571"));
    EXPECT_EQ(value("werkstoff1"), QStringLiteral("71"));
    // Asks the grid as well as the dataset, since the cell could still show an old text after the
    // field has changed.
    EXPECT_EQ(grid->Model()->data(cell("lp_werkstoff_nr_2"), Qt::DisplayRole).toString(), QStringLiteral("1.4571"));

    form->wqry_qs_pqr->Post();
    // The choices reach the file with the post and not before, and both keys are stored together.
    EXPECT_EQ(text(QStringLiteral("SELECT werkstoff1 || '/' || werkstoff2 FROM qs_pqr WHERE pqr_id = 901")),
              QStringLiteral("71/72"));
    EXPECT_EQ(boxes.count(), 0);
}

// Opening the list must not touch the record. A cancel leaves the key empty and the dataset in
// browse state, so there is nothing to save or discard.
TEST_F(PqrGridEditing, ACancelledMaterialListChangesNothing)
{
    const QModelIndex index = cell("lp_werkstoff_2");
    grid->setCurrentIndex(index);
    WhenModalShown(QStringLiteral("LookupDlg"),
                   [](QWidget *w) { static_cast<TkvcLookupDialog *>(w)->CancelButton()->click(); });
    grid->edit(index);
    for (int i = 0; i < 400 && grid->CellEditor(); ++i)
        QTest::qWait(5);
    EXPECT_EQ(grid->CellEditor(), nullptr);
    EXPECT_TRUE(value("werkstoff2").isEmpty());
    EXPECT_EQ(form->wqry_qs_pqr->State(), dsBrowse);
}

// Category columns use a combo box filled from qs_kateg instead of a list window. The chosen text
// itself is stored, not a key.
TEST_F(PqrGridEditing, ACategoryCellEditsThroughItsCategoryComboBox)
{
    ScriptedMessageBoxes boxes;
    const QModelIndex index = cell("pqr_regelwerk");
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto *box = qobject_cast<TwwCateg *>(grid->CellEditor());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("gcat_pqr_regelwerk"));
    // The row is looked up by text, so the test does not depend on the sorting of the entries.
    const int row = box->findText(QStringLiteral("AD 2000 HP 2/1"));
    ASSERT_GE(row, 0);
    // Setting the current row from code would not send this signal, which stands for a choice by
    // the user. The signal is therefore sent directly.
    emit box->activated(row);
    EXPECT_EQ(value("pqr_regelwerk"), QStringLiteral("AD 2000 HP 2/1"));
    form->wqry_qs_pqr->Post();
    EXPECT_EQ(text(QStringLiteral("SELECT pqr_regelwerk FROM qs_pqr WHERE pqr_id = 901")),
              QStringLiteral("AD 2000 HP 2/1"));
    EXPECT_EQ(boxes.count(), 0);
}

// The archive column is a check box that is toggled through the model without an editor. Columns
// such as kunde are for display and refuse editing.
TEST_F(PqrGridEditing, TheArchiveBoxIsClickedOnAndOffAndPlainColumnsAreOnlyShown)
{
    const QModelIndex archived = cell("archiv_jn");
    grid->setCurrentIndex(archived);
    EXPECT_TRUE(grid->Model()->flags(archived) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(grid->Model()->flags(cell("kunde")) & Qt::ItemIsEditable);
    // Setting the check state puts the record into edit, so a post has to follow. The checked
    // state is stored as 1 and the unchecked state as 0.
    ASSERT_TRUE(grid->Model()->setData(archived, Qt::Checked, Qt::CheckStateRole));
    form->wqry_qs_pqr->Post();
    EXPECT_EQ(number(QStringLiteral("SELECT archiv_jn FROM qs_pqr WHERE pqr_id = 901")), 1);
    ASSERT_TRUE(grid->Model()->setData(archived, Qt::Unchecked, Qt::CheckStateRole));
    form->wqry_qs_pqr->Post();
    EXPECT_EQ(number(QStringLiteral("SELECT archiv_jn FROM qs_pqr WHERE pqr_id = 901")), 0);
}

// The lock has to hold for both ways of changing a cell, the editor and the check box. The dataset
// staying in browse state shows that neither attempt started an edit.
TEST_F(PqrGridEditing, WhileEditingIsLockedNoCellEdits)
{
    form->SetEditingAllowed(false);
    EXPECT_FALSE(grid->CellEditing());
    const QModelIndex index = cell("pqr_regelwerk");
    grid->setCurrentIndex(index);
    grid->edit(index);
    EXPECT_EQ(grid->CellEditor(), nullptr);
    // The check box has no editor that could be withheld, so the model itself has to refuse the
    // value.
    EXPECT_FALSE(grid->Model()->setData(cell("archiv_jn"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(form->wqry_qs_pqr->State(), dsBrowse);
    // Lifting the lock makes the cells editable again in the same window, without reopening it.
    form->SetEditingAllowed(true);
    EXPECT_TRUE(grid->CellEditing());
}

} // namespace
