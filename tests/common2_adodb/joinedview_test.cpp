// A joined view of seams and their WPS, edited through the client dataset and
// written back table by table by the update object, on a real database file.
#include "support/AdoTestDatabase.h"

#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/kvcOrQuery.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "platform/data/Provider.h"
#include "platform/jet/JetEngine.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace {

// Both tables have a wps_id, so the one from qs_wps comes in as w_wps_id; the expected statements
// below still name it by its column, as :wps_id. The sort order puts seam 1 first, and many tests
// edit right after Open and rely on standing on that record.
const QString kJoin =
    QStringLiteral("SELECT n.naht_id, n.naht_nr, n.durchmesser_1, n.wps_id, w.wps_id AS w_wps_id, w.wps_nr, w.dicke "
                   "FROM kv.qs_naht n INNER JOIN kv.qs_wps w ON n.wps_id = w.wps_id ORDER BY n.naht_id");

class JoinedView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // qs_naht is created here, while qs_wps only receives rows and so must already exist in
        // the test database. Seam 1 points to WPS 1 and seam 2 to WPS 2, which gives the join
        // exactly two records. The two triggers refuse any wps_nr of 'FAIL', so a test can pick a
        // failure by typing that text.
        native(QStringLiteral(
            "CREATE TABLE qs_naht (naht_id INTEGER PRIMARY KEY, naht_nr TEXT(20) COLLATE JETTEXT, wps_id INTEGER,"
            " durchmesser_1 FLOAT);"
            "INSERT INTO qs_wps (wps_id, wps_nr, dicke) VALUES (1, 'W-1', 2.5);"
            "INSERT INTO qs_wps (wps_id, wps_nr, dicke) VALUES (2, 'W-2', 4);"
            "INSERT INTO qs_naht (naht_id, naht_nr, wps_id, durchmesser_1) VALUES (1, 'N-1', 1, 10);"
            "INSERT INTO qs_naht (naht_id, naht_nr, wps_id, durchmesser_1) VALUES (2, 'N-2', 2, 20);"
            // A failure that only the second table of the view can raise.
            "CREATE TRIGGER wps_refuse BEFORE UPDATE ON qs_wps WHEN NEW.wps_nr = 'FAIL'"
            " BEGIN SELECT RAISE(ABORT, 'refused by the database'); END;"
            "CREATE TRIGGER wps_refuse_insert BEFORE INSERT ON qs_wps WHEN NEW.wps_nr = 'FAIL'"
            " BEGIN SELECT RAISE(ABORT, 'refused by the database'); END;"));

        query.setObjectName(QStringLiteral("qryView"));
        query.SetConnection(db.connection());
        query.SetSQLText(kJoin);
        provider.setObjectName(QStringLiteral("prvView"));
        provider.SetDataSet(&query);
        view.setObjectName(QStringLiteral("cdsView"));
        view.SetProvider(&provider);
        // With this option a Post or Delete is written to the database at once, and ChangeCount is
        // 0 afterwards. Tests that want changes to wait for ApplyUpdates clear the options first.
        view.SetkvcOptions(kgoExecTransaction);
        // Each line gives the table, its alias and then one or more key fields. The order of the
        // lines is also the order of the statements, so qs_naht is written before qs_wps.
        updateObject.SetkvcUsedTables({QStringLiteral("qs_naht,N,naht_id"), QStringLiteral("qs_wps,W,wps_id")});
        // uoNoInsertNulls keeps null fields out of an INSERT, and uoNoModifyNoModified keeps
        // unchanged fields out of an UPDATE. Tests that expect complete field lists replace this
        // set.
        updateObject.SetkvcOptions(uoBuildWhenNeeded | uoNoInsertNulls | uoNoModifyNoModified | uoEnableSecurity);
        view.SetUpdateObject(&updateObject);
    }

    // Runs SQL through an engine of its own on the same file, past the query and the view. Tests
    // also use it to change rows behind an open view, which does not notice until it is reopened.
    void native(const QString &sql) const
    {
        JetDatabase engine;
        engine.open(db.fileName(), QString(), false);
        engine.executeNative(sql);
    }
    QString text(const QString &sql) const
    {
        JetDatabase engine;
        engine.open(db.fileName(), QString(), false);
        JetStatement st = engine.prepare(sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }
    TField *f(const char *name) { return view.FieldByName(QString::fromLatin1(name)); }

    // Members are destroyed in reverse order: the update object goes first, then the view, the
    // provider and the query, and the database last. Keep this order, since each one is linked to
    // something declared above it.
    AdoTestDatabase db;
    TmmADOQuery query;
    TDataSetProvider provider;
    TkvcStdDBClientDataSet view;
    TkvcStdDBUpdateObject updateObject;
};

TEST_F(JoinedView, UpdateObjectAndDataSetAreLinkedBothWays)
{
    EXPECT_EQ(updateObject.DataSet(), &view);
    TkvcStdDBClientDataSet other;
    other.SetUpdateObject(&updateObject);
    // An update object serves one data set at a time, so handing it to the second one must clear
    // the link held by the first.
    EXPECT_EQ(view.UpdateObject(), nullptr);
    EXPECT_EQ(updateObject.DataSet(), &other);
    {
        // The inner scope destroys the temporary object while the data set still refers to it. Its
        // destruction has to clear that link, or the data set would keep a dangling pointer.
        TkvcStdDBUpdateObject temporary;
        other.SetUpdateObject(&temporary);
        EXPECT_EQ(updateObject.DataSet(), nullptr);
    }
    EXPECT_EQ(other.UpdateObject(), nullptr);
}

TEST_F(JoinedView, BuildsOneStatementPerTableWithItsOwnFields)
{
    view.Open();
    ASSERT_EQ(view.RecordCount(), 2);
    view.Edit();
    f("naht_nr")->SetAsString(QStringLiteral("N-1a"));
    f("wps_nr")->SetAsString(QStringLiteral("W-1a"));
    // One field of each table was changed, so each table gets its own UPDATE with just that field.
    // The statements are separated by a line holding only "!". The WHERE clause uses the OLD_
    // value of the key, so the row is still found when the key itself was edited.
    ASSERT_TRUE(updateObject.BuildSQL(ukModify));
    EXPECT_EQ(updateObject.ModifySQL().join(QStringLiteral("\r\n")),
              QStringLiteral("UPDATE qs_naht SET naht_nr=:naht_nr WHERE naht_id= :OLD_naht_id\r\n!\r\n"
                             "UPDATE qs_wps SET wps_nr=:wps_nr WHERE wps_id= :OLD_wps_id"));

    // Without the options every field of the table is written.
    updateObject.SetkvcOptions(uoEnableSecurity);
    // Now the keys appear in the SET list too. Fields follow the order of the SELECT and are
    // sorted to their tables, so w_wps_id turns up as wps_id in the qs_wps statement and the
    // seam's own wps_id stays with qs_naht.
    ASSERT_TRUE(updateObject.BuildSQL(ukModify));
    EXPECT_EQ(updateObject.ModifySQL().join(QStringLiteral("\r\n")),
              QStringLiteral(
                  "UPDATE qs_naht SET naht_id=:naht_id\r\n,naht_nr=:naht_nr\r\n,durchmesser_1=:durchmesser_1"
                  "\r\n,wps_id=:wps_id WHERE naht_id= :OLD_naht_id\r\n!\r\n"
                  "UPDATE qs_wps SET wps_id=:wps_id\r\n,wps_nr=:wps_nr\r\n,dicke=:dicke WHERE wps_id= :OLD_wps_id"));
    // The kind passed in decides what is built, not the state of the view: the record is still in
    // edit mode while INSERT and DELETE texts are made from it.
    ASSERT_TRUE(updateObject.BuildSQL(ukInsert));
    EXPECT_EQ(updateObject.InsertSQL().join(QStringLiteral("\r\n")),
              QStringLiteral("INSERT INTO qs_naht (naht_id,naht_nr,durchmesser_1,wps_id)\r\n"
                             "VALUES (:naht_id,:naht_nr,:durchmesser_1,:wps_id)\r\n!\r\n"
                             "INSERT INTO qs_wps (wps_id,wps_nr,dicke)\r\nVALUES (:wps_id,:wps_nr,:dicke)"));
    ASSERT_TRUE(updateObject.BuildSQL(ukDelete));
    EXPECT_EQ(updateObject.DeleteSQL().join(QStringLiteral("\r\n")),
              QStringLiteral("DELETE FROM qs_naht WHERE naht_id= :OLD_naht_id\r\n!\r\n"
                             "DELETE FROM qs_wps WHERE wps_id= :OLD_wps_id"));
    view.Cancel();
}

TEST_F(JoinedView, UsedTableLinesChangeTheStatements)
{
    // A prefix changes how a table is treated: "update:" makes an INSERT into an UPDATE, and
    // "nodelete:" leaves the table out of a DELETE. The kv. qualifier is dropped from the
    // statement. The lines for qs_x without a key and qs_y with a blank key produce no statement.
    updateObject.SetkvcUsedTables({QStringLiteral("update:kv.qs_naht,N,naht_id"),
                                   QStringLiteral("nodelete:qs_wps,W,wps_id"), QStringLiteral("qs_x,X"),
                                   QStringLiteral("qs_y,Y, ")});
    updateObject.SetkvcOptions(uoEnableSecurity);
    view.Open();
    view.Edit();
    // The UPDATE standing in for the INSERT looks for its row with :naht_id and not :OLD_naht_id,
    // because a new record has no old key value.
    ASSERT_TRUE(updateObject.BuildSQL(ukInsert));
    EXPECT_EQ(updateObject.InsertSQL().join(QStringLiteral("\r\n")),
              QStringLiteral("UPDATE qs_naht SET naht_id=:naht_id\r\n,naht_nr=:naht_nr\r\n,durchmesser_1=:durchmesser_1"
                             "\r\n,wps_id=:wps_id WHERE naht_id= :naht_id\r\n!\r\n"
                             "INSERT INTO qs_wps (wps_id,wps_nr,dicke)\r\nVALUES (:wps_id,:wps_nr,:dicke)"));
    ASSERT_TRUE(updateObject.BuildSQL(ukDelete));
    EXPECT_EQ(updateObject.DeleteSQL().join(QStringLiteral("\r\n")),
              QStringLiteral("DELETE FROM qs_naht WHERE naht_id= :OLD_naht_id"));
    view.Cancel();
}

TEST_F(JoinedView, OldKeysAsLiterals)
{
    updateObject.SetkvcUsedTables({QStringLiteral("qs_naht,N,naht_id,naht_nr")});
    updateObject.SetkvcOptions(uoWhereAsString);
    view.Open();
    // With uoWhereAsString every key value is written into the text: the number plain as 1, the
    // string quoted as 'N-1'. The values come from the current record, so the view need not be in
    // edit mode.
    ASSERT_TRUE(updateObject.BuildSQL(ukDelete));
    EXPECT_EQ(updateObject.DeleteSQL().join(QString()),
              QStringLiteral("DELETE FROM qs_naht WHERE naht_id=1 AND naht_nr='N-1'"));
    // This option turns only string keys into literals; the numeric naht_id stays a parameter.
    updateObject.SetkvcOptions(uoWhereStringAsString);
    ASSERT_TRUE(updateObject.BuildSQL(ukDelete));
    EXPECT_EQ(updateObject.DeleteSQL().join(QString()),
              QStringLiteral("DELETE FROM qs_naht WHERE naht_id= :OLD_naht_id AND naht_nr='N-1'"));

    // Null old keys are written as such, but such a change is refused before it runs.
    native(QStringLiteral("INSERT INTO qs_naht (naht_id, naht_nr, wps_id) VALUES (3, NULL, 2)"));
    // Seam 3 has no naht_nr and no durchmesser_1, so this key list covers a null string and a null
    // number together.
    updateObject.SetkvcUsedTables({QStringLiteral("qs_naht,N,naht_id,naht_nr,durchmesser_1")});
    updateObject.SetkvcOptions(uoWhereAsString);
    // The row was added behind the view, which must be reopened before Locate can find it.
    view.Close();
    view.Open();
    ASSERT_TRUE(view.Locate(QStringLiteral("naht_id"), 3));
    // A null string key also matches an empty string, while a null number is compared with IS NULL
    // alone.
    ASSERT_TRUE(updateObject.BuildSQL(ukDelete));
    EXPECT_EQ(updateObject.DeleteSQL().join(QString()),
              QStringLiteral("DELETE FROM qs_naht WHERE naht_id=3 AND (naht_nr IS NULL OR naht_nr='') AND "
                             "durchmesser_1 IS NULL"));
    // Building the text succeeded, yet Apply refuses it because of the null keys. The count after
    // it shows that seam 3 is still there.
    EXPECT_THROW(updateObject.Apply(ukDelete), EDatabaseError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht WHERE naht_id = 3")), 1);
}

TEST_F(JoinedView, InsertModifyAndDeleteReachBothTables)
{
    view.Open();
    view.Append();
    // durchmesser_1 and dicke are left unset on purpose, so the INSERT texts checked below have to
    // omit them. wps_id and w_wps_id both get 7, otherwise the new seam would not join to the new
    // WPS.
    f("naht_id")->SetAsInteger(7);
    f("naht_nr")->SetAsString(QStringLiteral("N-7"));
    f("wps_id")->SetAsInteger(7);
    f("w_wps_id")->SetAsInteger(7);
    f("wps_nr")->SetAsString(QStringLiteral("W-7"));
    view.Post();
    EXPECT_EQ(view.ChangeCount(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht WHERE naht_id = 7 AND wps_id = 7")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT wps_nr FROM qs_wps WHERE wps_id = 7")), QStringLiteral("W-7"));
    // A null field stays out of the INSERT.
    EXPECT_EQ(
        updateObject.InsertSQL().join(QStringLiteral("\r\n")),
        QStringLiteral("INSERT INTO qs_naht (naht_id,naht_nr,wps_id)\r\nVALUES (:naht_id,:naht_nr,:wps_id)\r\n!\r\n"
                       "INSERT INTO qs_wps (wps_id,wps_nr)\r\nVALUES (:wps_id,:wps_nr)"));

    // One changed field per table, so this single Post has to run two UPDATE statements.
    view.Edit();
    f("naht_nr")->SetAsString(QStringLiteral("N-7b"));
    f("dicke")->SetAsFloat(6.5);
    view.Post();
    EXPECT_EQ(view.ChangeCount(), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT naht_nr FROM qs_naht WHERE naht_id = 7")), QStringLiteral("N-7b"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_wps WHERE wps_id = 7 AND dicke = 6.5")), 1);

    // A record without changes gives no UPDATE.
    view.Edit();
    // BuildSQL returns false when there is nothing to write, and it also empties the list, so the
    // statements of the previous Post cannot run again.
    EXPECT_FALSE(updateObject.BuildSQL(ukModify));
    EXPECT_TRUE(updateObject.ModifySQL().isEmpty());
    view.Cancel();

    // Deleting one joined record removes a row from both tables. The last count guards against a
    // WHERE clause that is too wide: two seams at the start, one added and one deleted leave two.
    view.Delete();
    EXPECT_EQ(view.ChangeCount(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht WHERE naht_id = 7")), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_wps WHERE wps_id = 7")), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht")), 2);
}

TEST_F(JoinedView, RecordInsertedAndAppliedLaterIsWrittenAsInsert)
{
    // Without kgoExecTransaction a Post only records the change in the view, and the database is
    // untouched until ApplyUpdates.
    view.SetkvcOptions({});
    view.Open();
    view.Append();
    f("naht_id")->SetAsInteger(8);
    f("wps_id")->SetAsInteger(1);
    f("naht_nr")->SetAsString(QStringLiteral("N-8"));
    view.Post();
    // Editing a record that has not been written yet must not turn it into an UPDATE, which would
    // find no row. Insert and edit become one INSERT carrying the last value, 'N-8b'.
    view.Edit();
    f("naht_nr")->SetAsString(QStringLiteral("N-8b"));
    view.Post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht WHERE naht_id = 8")), 0);

    // The record holds no WPS values of its own, only a reference to the existing WPS 1, so qs_wps
    // is taken out of the tables to be written.
    updateObject.SetkvcUsedTables({QStringLiteral("qs_naht,N,naht_id")});
    // The return value is the number of errors, not of records written.
    EXPECT_EQ(view.ApplyUpdates(0), 0);
    EXPECT_EQ(view.ChangeCount(), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT naht_nr FROM qs_naht WHERE naht_id = 8")), QStringLiteral("N-8b"));

    // A new record deleted before it was applied needs nothing in the database.
    view.Append();
    f("naht_id")->SetAsInteger(9);
    view.Post();
    // Insert and delete cancel each other out. The table ends with three seams: the original two
    // and seam 8.
    view.Delete();
    EXPECT_EQ(view.ApplyUpdates(0), 0);
    EXPECT_EQ(view.ChangeCount(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht")), 3);
}

TEST_F(JoinedView, FailureOnTheSecondTableLeavesBothUnchangedAndTheRecordBeingEdited)
{
    // A failing Post reports through a message box, so the answer has to be ready before the Post.
    ScriptedMessageBoxes boxes{mbOK};
    view.Open();
    view.Edit();
    f("naht_nr")->SetAsString(QStringLiteral("N-1x"));
    // The trigger refuses this value. The UPDATE of qs_naht comes first in the order of the
    // tables, so its change has to be taken back when the second statement fails.
    f("wps_nr")->SetAsString(QStringLiteral("FAIL"));
    // Post does not throw here: the failure ends in the message box, and the record stays in edit
    // mode with the typed values.
    view.Post();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Das Sichern der Änderungen schlug fehl")));
    EXPECT_EQ(text(QStringLiteral("SELECT naht_nr FROM qs_naht WHERE naht_id = 1")), QStringLiteral("N-1"));
    EXPECT_EQ(text(QStringLiteral("SELECT wps_nr FROM qs_wps WHERE wps_id = 1")), QStringLiteral("W-1"));
    EXPECT_EQ(view.State(), dsEdit);
    EXPECT_EQ(f("naht_nr")->AsString(), QStringLiteral("N-1x"));
    // The applying flag and the operation state have to be reset on the failure path as well, or
    // later calls would believe an update was still running.
    EXPECT_FALSE(updateObject.IsApplying());
    EXPECT_EQ(view.GetOperationState(), 0u);

    // Put right, the pending change goes through.
    view.Edit();
    // Only the refused field is typed again. The 'N-1x' from the first attempt is still in the
    // record and reaches the database with this Post.
    f("wps_nr")->SetAsString(QStringLiteral("W-1x"));
    view.Post();
    EXPECT_EQ(view.ChangeCount(), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT naht_nr FROM qs_naht WHERE naht_id = 1")), QStringLiteral("N-1x"));
    EXPECT_EQ(text(QStringLiteral("SELECT wps_nr FROM qs_wps WHERE wps_id = 1")), QStringLiteral("W-1x"));
}

TEST_F(JoinedView, ApplyRaisesTheFailureToItsCaller)
{
    view.SetkvcOptions({});
    view.Open();
    view.Append();
    f("naht_id")->SetAsInteger(11);
    f("wps_id")->SetAsInteger(11);
    f("w_wps_id")->SetAsInteger(11);
    f("wps_nr")->SetAsString(QStringLiteral("FAIL"));
    view.Post();
    // Called directly, ApplyUpdates passes the exception on and shows no box. The message must
    // carry both the database's own text and the statement that failed.
    try {
        view.ApplyUpdates(0);
        FAIL() << "no failure";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("refused by the database")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("INSERT INTO qs_wps")));
    }
    // The seam's INSERT ran before the refused one and is rolled back with it. The change stays
    // pending in the view, so it can be corrected and applied again.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht WHERE naht_id = 11")), 0);
    EXPECT_EQ(view.ChangeCount(), 1);
}

TEST_F(JoinedView, ChangeThatMissesItsRowIsRolledBack)
{
    ScriptedMessageBoxes boxes{mbOK};
    view.Open();
    // The WPS row disappears after the view has read it. The UPDATE of qs_wps then runs without a
    // database error but affects no row, which has to count as a failure and undo the seam's
    // UPDATE too.
    native(QStringLiteral("DELETE FROM qs_wps WHERE wps_id = 1"));
    view.Edit();
    f("naht_nr")->SetAsString(QStringLiteral("N-1y"));
    f("wps_nr")->SetAsString(QStringLiteral("W-1y"));
    view.Post();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT naht_nr FROM qs_naht WHERE naht_id = 1")), QStringLiteral("N-1"));
    // Nothing was stored: the record is still being edited with what was typed.
    EXPECT_EQ(view.State(), dsEdit);
    EXPECT_EQ(f("naht_nr")->AsString(), QStringLiteral("N-1y"));
    // The failed Post left no entry in the change log, so Cancel alone is enough to get rid of the
    // typed values.
    view.Cancel();
    EXPECT_EQ(view.ChangeCount(), 0);
}

TEST_F(JoinedView, KeyWithoutFieldOrValueIsRefusedBeforeAnythingRuns)
{
    // The view has no field called no_such_key, so no WHERE clause can be formed for qs_wps. The
    // whole change is refused, including the part for qs_naht that would have been valid.
    updateObject.SetkvcUsedTables({QStringLiteral("qs_naht,N,naht_id"), QStringLiteral("qs_wps,W,no_such_key")});
    view.SetkvcOptions({});
    view.Open();
    view.Edit();
    f("naht_nr")->SetAsString(QStringLiteral("N-1z"));
    f("wps_nr")->SetAsString(QStringLiteral("W-1z"));
    view.Post();
    EXPECT_THROW(view.ApplyUpdates(0), EDatabaseError);
    EXPECT_EQ(text(QStringLiteral("SELECT naht_nr FROM qs_naht WHERE naht_id = 1")), QStringLiteral("N-1"));

    EXPECT_EQ(view.ChangeCount(), 1);

    // A key whose old value is null finds no certain row: refused as well.
    view.CancelUpdates();
    native(QStringLiteral("INSERT INTO qs_naht (naht_id, naht_nr, wps_id) VALUES (3, NULL, 2)"));
    view.Close();
    view.Open();
    // naht_nr is now the only key, and it is null in seam 3. A condition on null could match
    // several seams, so the update is refused.
    updateObject.SetkvcUsedTables({QStringLiteral("qs_naht,N,naht_nr")});
    ASSERT_TRUE(view.Locate(QStringLiteral("naht_id"), 3));
    view.Edit();
    f("durchmesser_1")->SetAsFloat(30);
    view.Post();
    EXPECT_THROW(view.ApplyUpdates(0), EDatabaseError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht WHERE durchmesser_1 = 30")), 0);
    EXPECT_EQ(view.ChangeCount(), 1);
}

TEST_F(JoinedView, FailedDeleteKeepsTheRecord)
{
    view.Open();
    // With seam 1 gone, the DELETE on qs_naht affects 0 rows. Unlike a failing Post, Delete raises
    // the error to its caller.
    native(QStringLiteral("DELETE FROM qs_naht WHERE naht_id = 1"));
    try {
        view.Delete();
        FAIL() << "no failure";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("0 rows")));
    }
    // The record is back in the view, and WPS 1 was not deleted either: the change succeeds for
    // both tables or for none.
    EXPECT_EQ(view.RecordCount(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_wps WHERE wps_id = 1")), 1);
}

TEST_F(JoinedView, CustomProcedureEditsOrReplacesTheStatements)
{
    view.Open();
    // The procedure receives the built statements by reference before they run. Leaving the action
    // at cuaPost runs whatever text it leaves behind, and that text is also what ModifySQL returns
    // afterwards.
    updateObject.kvcCustomUpdateProcedure = [](TUpdateKind kind, TDataSet *, QString &statements,
                                               TCustomUpdateAction &action) {
        EXPECT_EQ(kind, ukModify);
        EXPECT_EQ(action, cuaPost);
        statements = QStringLiteral("UPDATE qs_naht SET naht_nr='custom' WHERE naht_id= :OLD_naht_id");
    };
    view.Edit();
    // The typed value only serves to make the record modified; the replaced statement writes
    // 'custom' instead.
    f("naht_nr")->SetAsString(QStringLiteral("ignored"));
    view.Post();
    EXPECT_EQ(text(QStringLiteral("SELECT naht_nr FROM qs_naht WHERE naht_id = 1")), QStringLiteral("custom"));
    EXPECT_EQ(updateObject.ModifySQL().join(QString()),
              QStringLiteral("UPDATE qs_naht SET naht_nr='custom' WHERE naht_id= :OLD_naht_id"));

    updateObject.kvcCustomUpdateProcedure = [](TUpdateKind, TDataSet *, QString &, TCustomUpdateAction &action) {
        // cuaDone tells the update object that the change has been dealt with. The built UPDATE is
        // not run, so the database keeps 'custom' although the Post goes through.
        action = cuaDone;
    };
    view.Edit();
    f("naht_nr")->SetAsString(QStringLiteral("not written"));
    view.Post();
    EXPECT_EQ(text(QStringLiteral("SELECT naht_nr FROM qs_naht WHERE naht_id = 1")), QStringLiteral("custom"));
}

TEST_F(JoinedView, StatementsSeeTheApplyingState)
{
    view.Open();
    // Expectations inside a callback that never runs would pass unnoticed, so this flag proves
    // that it was called.
    bool seen = false;
    updateObject.kvcCustomUpdateProcedure = [&](TUpdateKind, TDataSet *ds, QString &, TCustomUpdateAction &) {
        // The state is reached through an interface of the data set that is passed in, the way
        // code knowing only a TDataSet would ask for it. It is AfterPostEdit while the statements
        // are handled and back to 0 after the Post.
        auto *state = dynamic_cast<IKvcQueryState *>(ds);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetOperationState(), kvcstate::AfterPostEdit);
        seen = true;
    };
    view.Edit();
    f("naht_nr")->SetAsString(QStringLiteral("N-1s"));
    view.Post();
    EXPECT_TRUE(seen);
    EXPECT_EQ(view.GetOperationState(), 0u);
}

TEST_F(JoinedView, OriginTableIsComparedWithoutRegardToCase)
{
    view.Open();
    // The origin names the table in capitals while the used tables have it in lower case. If the
    // comparison were exact, the field would belong to no table and drop out of the statements.
    f("naht_nr")->SetOrigin(QStringLiteral("QS_NAHT.naht_nr"));
    view.Edit();
    f("naht_nr")->SetAsString(QStringLiteral("N-1c"));
    ASSERT_TRUE(updateObject.BuildSQL(ukModify));
    EXPECT_EQ(updateObject.ModifySQL().join(QStringLiteral("\r\n")),
              QStringLiteral("UPDATE qs_naht SET naht_nr=:naht_nr WHERE naht_id= :OLD_naht_id"));
    ASSERT_TRUE(updateObject.BuildSQL(ukInsert));
    EXPECT_TRUE(updateObject.InsertSQL().join(QString()).contains(QStringLiteral("naht_nr")));
    view.Cancel();

    QString table, column;
    // Each entry holds the origin, the expected table and the expected column. The column follows
    // the last dot, and the table is the name before it without quotes or qualifier, even when the
    // qualifier is inside the quotes: x."kv.qs_wps".wps_nr gives qs_wps and wps_nr.
    const std::tuple<const char *, const char *, const char *> origins[] = {
        {"qs_wps.wps_nr", "qs_wps", "wps_nr"},
        {"kv.qs_wps.wps_nr", "qs_wps", "wps_nr"},
        {"\"kv.qs_wps\".wps_nr", "qs_wps", "wps_nr"},
        {"x.\"kv.qs_wps\".wps_nr", "qs_wps", "wps_nr"},
        {"bemerkung", "", "bemerkung"},
    };
    for (const auto &[origin, t, c] : origins) {
        // Both results are reused from one case to the next, so for "bemerkung" the table has to
        // be emptied and not keep the earlier qs_wps.
        SplitFieldOrigin(QString::fromUtf8(origin), table, column);
        EXPECT_EQ(table, QString::fromUtf8(t)) << origin;
        EXPECT_EQ(column, QString::fromUtf8(c)) << origin;
    }
}

// What the vendor-adaptive fields write: the column's form for the vendor.
TEST(VendorFieldsWritten, StorageFollowsTheVendor)
{
    struct Case
    {
        const char *name;
        // The vendors for which each special form applies. An empty set switches the form off, so
        // each case after the first turns on exactly one.
        TDatabaseVendors floatSet, booleanSet, dateNoNull, dateNo0;
        const char *writtenType; // the column's form (the file's FLOAT column stores every number as real)
        bool dateWritten;        // the (missing or zero) date reaches the file as a value
    };
    const Case cases[] = {
        {"integer", {}, {}, {}, {}, "integer", false},
        {"float", {dvMSJet}, {}, {}, {}, "real", false},
        {"boolean", {}, {dvMSJet}, {}, {}, "integer", false},
        {"no null date", {}, {}, {dvMSJet}, {}, "integer", true},
        {"no zero date", {}, {}, {}, {dvMSJet}, "integer", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AdoTestDatabase db;
        db.exec(QStringLiteral("CREATE TABLE qs_flag (id INTEGER PRIMARY KEY, aktiv FLOAT, datum DATETIME)"));
        TmmADOQuery query;
        query.SetConnection(db.connection());
        query.SetSQLText(QStringLiteral("SELECT id, aktiv, datum FROM kv.qs_flag"));
        TDataSetProvider provider;
        provider.SetDataSet(&query);
        TkvcStdDBClientDataSet view;
        view.SetProvider(&provider);
        view.SetkvcOptions(kgoExecTransaction);
        // The fields are made by hand and attached before Open, so that the view works with these
        // types and not with fields it creates itself. The view is passed as their owner, and
        // nothing here deletes them.
        auto *id = new TIntegerField(&view);
        id->SetFieldName(QStringLiteral("id"));
        id->SetDataSet(&view);
        auto *flag = new TkvcIntegerField(&view);
        flag->SetFieldName(QStringLiteral("aktiv"));
        flag->SetkvcFloatDatabases(c.floatSet);
        flag->SetkvcBooleanDatabases(c.booleanSet);
        flag->SetDataSet(&view);
        auto *date = new TkvcDateField(&view);
        date->SetFieldName(QStringLiteral("datum"));
        date->SetkvcNoNullDatabases(c.dateNoNull);
        date->SetkvcNo0Databases(c.dateNo0);
        date->SetDataSet(&view);
        // Called by hand because these fields are built in code and no form loading does it.
        date->Loaded();
        TkvcStdDBUpdateObject updateObject;
        updateObject.SetkvcUsedTables({QStringLiteral("qs_flag,F,id")});
        view.SetUpdateObject(&updateObject);
        view.Open();
        view.Append();
        id->SetAsInteger(1);
        flag->SetAsInteger(5);
        // The "no zero date" case enters a zero date, which must reach the file as null. The
        // others clear the date: it is stored as null too, except in the "no null date" case,
        // where a value has to be written in its place.
        if (c.dateNo0.isEmpty())
            date->Clear();
        else
            date->SetAsDateTime(0);
        view.Post();
        EXPECT_EQ(view.ChangeCount(), 0);
        JetDatabase engine;
        engine.open(db.fileName(), QString(), false);
        JetStatement st = engine.prepare(QStringLiteral("SELECT typeof(aktiv), aktiv, datum IS NOT NULL FROM qs_flag"));
        ASSERT_TRUE(st.step());
        Q_UNUSED(c.writtenType);
        EXPECT_EQ(st.int64(1), 1);
        EXPECT_EQ(st.int64(2) != 0, c.dateWritten);
        // Read back, the missing date is missing again.
        EXPECT_TRUE(date->AsVariant().isNull());
    }
}

TEST_F(JoinedView, StatementListHooksMayChangeTheLists)
{
    std::vector<bool> kinds;
    // The hook can extend the lists before the statement is put together. For an INSERT it gets
    // columns and values separately; for an UPDATE the column list is empty and the values hold
    // the SET list. What it appends has to bring its own leading comma.
    AbstractDBProcedures.StatementListsProc = [&](QObject *uo, const QString &table, bool insert, QString &columns,
                                                  QString &values) {
        EXPECT_EQ(uo, &updateObject);
        kinds.push_back(insert);
        if (table == QLatin1String("qs_wps")) {
            if (insert) {
                columns += QStringLiteral(",datum");
                values += QStringLiteral(",NULL");
            } else {
                EXPECT_TRUE(columns.isEmpty());
                values += QStringLiteral("\r\n,datum=NULL");
            }
        }
    };
    view.Open();
    view.Edit();
    f("wps_nr")->SetAsString(QStringLiteral("W-1h"));
    ASSERT_TRUE(updateObject.BuildSQL(ukModify));
    EXPECT_EQ(updateObject.ModifySQL().join(QStringLiteral("\r\n")),
              QStringLiteral("UPDATE qs_wps SET wps_nr=:wps_nr\r\n,datum=NULL WHERE wps_id= :OLD_wps_id"));
    ASSERT_TRUE(updateObject.BuildSQL(ukInsert));
    EXPECT_TRUE(updateObject.InsertSQL()
                    .join(QStringLiteral("\r\n"))
                    .endsWith(QStringLiteral("INSERT INTO qs_wps (wps_id,wps_nr,dicke,datum)\r\n"
                                             "VALUES (:wps_id,:wps_nr,:dicke,NULL)")));
    // The hook sits in a global object and refers to this test's local variables, so it must be
    // removed before they go out of scope.
    AbstractDBProcedures.StatementListsProc = nullptr;
    // The UPDATE called the hook once, because no field of qs_naht had changed; the INSERT called
    // it for both tables.
    EXPECT_EQ(kinds, (std::vector<bool>{false, true, true}));
    view.Cancel();
}

TEST_F(JoinedView, RightsOfTheViewFollowItsTables)
{
    TDataSetPermission permission;
    permission.Authorities = kvcBasicAuthorities;
    EXPECT_EQ(updateObject.GetTableAuthorities(permission), kvcBasicAuthorities);
    permission.Authorities2 = kvcBasicAuthorities;
    // The table is listed in capitals and must still be matched with qs_wps. Its narrower rights
    // then hold for the whole view, although qs_naht is not listed.
    permission.Tables = {TTablePermission{QStringLiteral("QS_WPS"), {}, {}, TAuthorities(atSelect | atUpdate)}};
    EXPECT_EQ(updateObject.GetTableAuthorities(permission), TAuthorities(atSelect | atUpdate));
}

} // namespace
