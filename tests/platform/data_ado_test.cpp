// Datasets over real database files: open, navigate, edit, insert, delete,
// post and cancel through TADOQuery reach the file; bookmarks, filters,
// master/detail, lookup and calculated fields.
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/jet/JetEngine.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <utility>

namespace {

// Gives each test a database file of its own and a connection that is set up but not yet opened.
// Material 1 has the seams 10 and 11, material 2 has seam 12 and material 3 has none. Members are
// destroyed in reverse order, so `owner` takes its datasets and the connection with it before
// `tmp` goes.
class AdoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = tmp.file(QStringLiteral("data.mdb"));
        JetDatabase db;
        // The last argument is true here, where the file does not exist yet; later openings of the
        // same file pass false.
        db.open(path, QString(), true);
        // The counts in the tests rest on these rows: Kupfer is the one with a NULL date,
        // Aluminium the one with aktiv 0, and name is NOT NULL without a default.
        db.executeNative(QStringLiteral(
            "CREATE TABLE qs_mat (mat_id INTEGER PRIMARY KEY, name TEXT(30) COLLATE JETTEXT NOT NULL,"
            " dichte DOUBLE, geprueft DATETIME, aktiv BIT DEFAULT 1);"
            "CREATE TABLE qs_naht (naht_id INTEGER PRIMARY KEY, mat_id INTEGER, bez TEXT(20) COLLATE JETTEXT);"
            "INSERT INTO qs_mat VALUES (1, 'Stahl', 7.85, '2024-06-05 00:00:00', 1);"
            "INSERT INTO qs_mat VALUES (2, 'Aluminium', 2.7, '2023-01-31 12:30:00', 0);"
            "INSERT INTO qs_mat VALUES (3, 'Kupfer', 8.96, NULL, 1);"
            "INSERT INTO qs_naht VALUES (10, 1, 'N1'), (11, 1, 'N2'), (12, 2, 'N3');"));
        db.close();
        conn = new TADOConnection(&owner);
        conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
        conn->SetLoginPrompt(false);
    }

    // The query comes back closed, so that a test can set its parameters, events or fields before
    // opening it.
    TADOQuery *query(const QString &sql)
    {
        auto *q = new TADOQuery(&owner);
        q->SetConnection(conn);
        q->SetSQLText(sql);
        return q;
    }
    // The materials as master of their seams, both open, through `source`.
    std::pair<TADOQuery *, TADOQuery *> openMasterAndDetail(TDataSource &source)
    {
        TADOQuery *master = query("SELECT * FROM qs_mat ORDER BY mat_id");
        source.SetDataSet(master);
        // The parameter has the name of a master column; through the data source it takes that
        // column's value from the current master record. On material 1 this gives seams 10 and 11.
        TADOQuery *detail = query("SELECT * FROM qs_naht WHERE mat_id = :mat_id ORDER BY naht_id");
        detail->SetDataSource(&source);
        // The master opens first, so that the detail finds a current record to take its parameter
        // from.
        master->Open();
        detail->Open();
        return {master, detail};
    }

    // What the file holds, read past the dataset layer.
    QVariant fileValue(const QString &sql)
    {
        // A connection of its own sees what is committed to the file, not what a dataset still
        // holds in its buffer or an open transaction has not yet committed.
        JetDatabase db;
        db.open(path, QString(), false);
        JetStatement st = db.prepare(sql);
        // A query without a row gives a null variant, and so does a NULL cell; a test that must
        // tell them apart has to count rows.
        return st.step() ? st.value(0) : QVariant();
    }

    TempFolder tmp;
    QString path;
    QObject owner;
    TADOConnection *conn = nullptr;
};

TEST_F(AdoFixture, OpensAndNavigates)
{
    TADOQuery *q = query("SELECT * FROM qs_mat ORDER BY mat_id");
    q->Open();
    EXPECT_EQ(ClassNameOf(q), "TADOQuery");
    // Nothing opened the connection by hand: the opening of the query did it.
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("name")->AsString(), "Stahl");
    q->Next();
    EXPECT_EQ(q->RecNo(), 2);
    // Field names are found whatever their case.
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), "Aluminium");
    q->Last();
    // Last sets Eof while the cursor still stands on the last row, so that row stays readable. A
    // further Next leaves it there, at record 3.
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->FieldByName("mat_id")->AsInteger(), 3);
    q->Next();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->RecNo(), 3);
    // MoveBy answers the steps really taken: two rows lie before record 3, so -5 comes back as -2,
    // and running into the start sets Bof.
    EXPECT_EQ(q->MoveBy(-5), -2);
    EXPECT_TRUE(q->Bof());
    q->SetRecNo(2);
    EXPECT_EQ(q->FieldByName("mat_id")->AsInteger(), 2);

    // Field classes, types and origins come from the declared columns.
    EXPECT_EQ(ClassNameOf(q->FieldByName("mat_id")), "TIntegerField");
    EXPECT_EQ(ClassNameOf(q->FieldByName("name")), "TWideStringField");
    EXPECT_EQ(q->FieldByName("name")->Size(), 30);
    EXPECT_TRUE(q->FieldByName("name")->Required());
    EXPECT_EQ(ClassNameOf(q->FieldByName("dichte")), "TFloatField");
    EXPECT_EQ(ClassNameOf(q->FieldByName("geprueft")), "TDateTimeField");
    EXPECT_EQ(ClassNameOf(q->FieldByName("aktiv")), "TBooleanField");
    EXPECT_EQ(q->FieldByName("name")->Origin(), "qs_mat.name");
    // The primary key of the table shows up as a flag on its field.
    EXPECT_TRUE(q->FieldByName("mat_id")->ProviderFlags() & pfInKey);
    EXPECT_FALSE(q->FieldByName("name")->ProviderFlags() & pfInKey);

    // The grid reads rows by position without moving the cursor.
    EXPECT_EQ(q->rowCount(), 3);
    // Rows and columns count from 0 here, unlike RecNo: row 2, column 1 is the name in the third
    // record.
    EXPECT_EQ(q->valueAt(2, 1).toString(), "Kupfer");
    // Display texts have the German form, and a time of midnight is left out: 2024-06-05 00:00:00
    // shows as 05.06.2024, and 2.7 shows as 2,7.
    EXPECT_EQ(q->displayTextAt(0, 3), "05.06.2024");
    EXPECT_EQ(q->displayTextAt(1, 2), "2,7");
    EXPECT_EQ(q->RecNo(), 2);

    q->Close();
    EXPECT_EQ(q->State(), dsInactive);
    // The fields were made by the opening, so closing removes them again; pointers to them must
    // not be kept across a Close.
    EXPECT_EQ(q->FieldCount(), 0);
}

TEST_F(AdoFixture, EditPostAndCancelReachTheFile)
{
    TADOQuery *q = query("SELECT * FROM qs_mat ORDER BY mat_id");
    q->Open();
    q->Edit();
    EXPECT_EQ(q->State(), dsEdit);
    q->FieldByName("name")->SetAsString("Baustahl");
    // The text is read with a decimal comma, so this is the number 7.9 that the file is asked for
    // below.
    q->FieldByName("dichte")->SetAsString("7,9");
    EXPECT_TRUE(q->Modified());
    // Until the post, the field keeps the value from before the edit beside the new one.
    EXPECT_EQ(q->FieldByName("name")->OldValue().toString(), "Stahl");
    q->Post();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(fileValue("SELECT name FROM qs_mat WHERE mat_id=1").toString(), "Baustahl");
    EXPECT_DOUBLE_EQ(fileValue("SELECT dichte FROM qs_mat WHERE mat_id=1").toDouble(), 7.9);

    q->Next();
    q->Edit();
    q->FieldByName("name")->SetAsString("Weg");
    q->Cancel();
    EXPECT_EQ(q->FieldByName("name")->AsString(), "Aluminium");
    // The cancelled name was in the edit buffer alone; the file must not have seen it.
    EXPECT_EQ(fileValue("SELECT name FROM qs_mat WHERE mat_id=2").toString(), "Aluminium");

    // A date entered as text in German form is stored as a date.
    q->Edit();
    q->FieldByName("geprueft")->SetAsString("24.12.2025");
    q->Post();
    EXPECT_EQ(fileValue("SELECT geprueft FROM qs_mat WHERE mat_id=2").toString(), "2025-12-24 00:00:00");
    // A Jet date literal, with the month first. It finds the row when the stored text has the same
    // form as the one the engine compares with, so a date stored in another form would give 0.
    EXPECT_EQ(fileValue("SELECT count(*) FROM qs_mat WHERE geprueft = #12/24/2025#").toInt(), 1);
}

TEST_F(AdoFixture, InsertAppendAndDeleteReachTheFile)
{
    TADOQuery *q = query("SELECT * FROM qs_mat ORDER BY mat_id");
    int newRecords = 0;
    // The handler runs when a record is begun, before the caller sets a field, so its dichte of
    // 1.0 acts as a default that reaches the file with the post.
    q->OnNewRecord = [&](TDataSet *ds) {
        ++newRecords;
        ds->FieldByName("dichte")->SetAsFloat(1.0);
    };
    q->Open();
    q->Append();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(newRecords, 1);
    // Values set in OnNewRecord do not count as a change made to the record.
    EXPECT_FALSE(q->Modified());
    q->FieldByName("mat_id")->SetAsInteger(4);
    q->FieldByName("name")->SetAsString("Titan");
    q->Post();
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(q->RecNo(), 4);
    // The default of the column came back from the file.
    EXPECT_TRUE(q->FieldByName("aktiv")->AsBoolean());
    EXPECT_EQ(fileValue("SELECT name FROM qs_mat WHERE mat_id=4").toString(), "Titan");
    EXPECT_DOUBLE_EQ(fileValue("SELECT dichte FROM qs_mat WHERE mat_id=4").toDouble(), 1.0);

    // Insert puts the record before the current one.
    q->First();
    q->Insert();
    q->FieldByName("mat_id")->SetAsInteger(5);
    q->FieldByName("name")->SetAsString("Zink");
    q->Post();
    // Zink with mat_id 5 stays in first place although the query orders by mat_id: a post keeps
    // the record where it was inserted and does not sort again.
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(q->FieldByName("name")->AsString(), "Zink");

    // A missing required value refuses the post and keeps the insert open.
    q->Append();
    q->FieldByName("mat_id")->SetAsInteger(6);
    // The name is missing, and its column is NOT NULL without a default.
    EXPECT_THROW(q->Post(), EDatabaseError);
    EXPECT_EQ(q->State(), dsInsert);
    q->Cancel();
    // Cancel drops the unfinished record. Five remain: the three from the setup, Titan and Zink.
    EXPECT_EQ(q->RecordCount(), 5);

    // Delete removes the row and moves to the next one.
    ASSERT_TRUE(q->Locate("name", "Aluminium"));
    q->Delete();
    EXPECT_EQ(q->RecordCount(), 4);
    // The order was Zink, Stahl, Aluminium, Kupfer, Titan, so the cursor comes to rest on Kupfer.
    EXPECT_EQ(q->FieldByName("name")->AsString(), "Kupfer");
    EXPECT_EQ(fileValue("SELECT count(*) FROM qs_mat WHERE mat_id=2").toInt(), 0);

    // A row removed by someone else cannot be written: the failure is reported.
    conn->Execute("DELETE FROM qs_mat WHERE mat_id=3");
    // The dataset does not know yet that the row is gone; it still shows Kupfer and lets the edit
    // begin.
    q->Edit();
    q->FieldByName("name")->SetAsString("Messing");
    EXPECT_THROW(q->Post(), EDatabaseError);
    // The failed post keeps the edit open with its values, so the caller can try again or cancel.
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
    EXPECT_EQ(q->FieldByName("name")->AsString(), "Kupfer");
}

// The log records the order in which the events fire over one run of open, scroll, edit, post,
// cancel, delete and close. Handlers of real forms depend on that order, so a change of it is a
// change of behaviour.
TEST_F(AdoFixture, EventsRunInOrder)
{
    TADOQuery *q = query("SELECT * FROM qs_mat ORDER BY mat_id");
    QStringList log;
    // Each handler holds the log by reference and the name as a pointer; the pointer stays good
    // because the names are string literals.
    auto rec = [&](const char *name) { return [&log, name](TDataSet *) { log << name; }; };
    q->BeforeOpen = rec("BeforeOpen");
    q->AfterOpen = rec("AfterOpen");
    q->BeforeScroll = rec("BeforeScroll");
    q->AfterScroll = rec("AfterScroll");
    q->BeforeEdit = rec("BeforeEdit");
    q->AfterEdit = rec("AfterEdit");
    q->BeforePost = rec("BeforePost");
    q->AfterPost = rec("AfterPost");
    q->BeforeDelete = rec("BeforeDelete");
    q->AfterDelete = rec("AfterDelete");
    q->BeforeCancel = rec("BeforeCancel");
    q->AfterCancel = rec("AfterCancel");
    q->BeforeClose = rec("BeforeClose");
    q->AfterClose = rec("AfterClose");
    q->Open();
    q->Next();
    q->Edit();
    q->FieldByName("name")->SetAsString("X");
    q->Post();
    q->Edit();
    q->Cancel();
    q->Delete();
    q->Close();
    // Two places are easy to miss. Opening fires AfterScroll without a BeforeScroll, since there
    // was no record to leave. A delete puts BeforeScroll between BeforeDelete and AfterDelete, and
    // AfterScroll comes last, when the cursor stands on the next record.
    EXPECT_EQ(log.join(","), "BeforeOpen,AfterOpen,AfterScroll,BeforeScroll,AfterScroll,BeforeEdit,AfterEdit,"
                             "BeforePost,AfterPost,BeforeEdit,AfterEdit,BeforeCancel,AfterCancel,"
                             "BeforeDelete,BeforeScroll,AfterDelete,AfterScroll,BeforeClose,AfterClose");

    // An empty result opens without a scroll.
    TADOQuery *empty = query("SELECT * FROM qs_mat WHERE mat_id < 0");
    int emptyScrolls = 0;
    empty->AfterScroll = [&](TDataSet *) { ++emptyScrolls; };
    empty->Open();
    EXPECT_TRUE(empty->IsEmpty());
    // With no rows both ends are true at once, so a loop that runs until Eof does nothing.
    EXPECT_TRUE(empty->Eof() && empty->Bof());
    EXPECT_EQ(emptyScrolls, 0);

    // An exception in BeforePost leaves the record in edit state.
    q->BeforePost = [](TDataSet *) { Abort(); };
    q->Open();
    q->Edit();
    q->FieldByName("name")->SetAsString("Y");
    // The EAbort raised in the handler passes through Post to the caller, before anything is
    // written.
    EXPECT_THROW(q->Post(), EAbort);
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
}

TEST_F(AdoFixture, ParametersAndExecSQL)
{
    TADOQuery *q = query("SELECT name FROM qs_mat WHERE dichte > :min AND name <> ':nicht' ORDER BY name");
    // The :nicht stands inside a string literal and is text, so the one parameter is min.
    ASSERT_EQ(q->Parameters().Count(), 1);
    EXPECT_EQ(q->Parameters().Items(0)->Name(), "min");
    // Parameters too are found whatever their case. With 5.0 Stahl (7.85) and Kupfer (8.96)
    // remain, and Kupfer comes first by name.
    q->Parameters().ParamByName("MIN")->SetValue(5.0);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("name")->AsString(), "Kupfer");
    EXPECT_THROW(q->Parameters().ParamByName("fehlt"), EDatabaseError);

    TADOQuery *upd = query("UPDATE qs_mat SET dichte = :d WHERE mat_id = :id");
    upd->Parameters().ParamByName("d")->SetAsFloat(9.5);
    upd->Parameters().ParamByName("id")->SetAsInteger(2);
    // The answer is the number of rows changed, which RowsAffected keeps for later.
    EXPECT_EQ(upd->ExecSQL(), 1);
    EXPECT_EQ(upd->RowsAffected(), 1);
    EXPECT_DOUBLE_EQ(fileValue("SELECT dichte FROM qs_mat WHERE mat_id=2").toDouble(), 9.5);

    // Components can be made by class, as copies of a query are.
    QObject *clone = q->metaObject()->newInstance(Q_ARG(QObject *, &owner));
    // newInstance gives null unless the class has an invokable constructor that takes a QObject
    // pointer, so this fails when that mark is lost.
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(ClassNameOf(clone), "TADOQuery");

    TADOCommand cmd(&owner);
    cmd.SetConnection(conn);
    cmd.SetCommandText("DELETE FROM qs_naht WHERE mat_id = :m");
    cmd.Parameters().ParamByName("m")->SetAsInteger(1);
    // Material 1 has the seams N1 and N2, hence two deleted rows.
    EXPECT_EQ(cmd.Execute(), 2);
    EXPECT_EQ(ClassNameOf(&cmd), "TADOCommand");
}

TEST_F(AdoFixture, TablesAndDataSetsReadAndWrite)
{
    TADOTable table(&owner);
    table.SetConnection(conn);
    // The table was created as qs_naht; a qualifier before the dot must not keep it from being
    // found.
    table.SetTableName("kv.qs_naht");
    table.Open();
    EXPECT_EQ(ClassNameOf(&table), "TADOTable");
    EXPECT_EQ(table.RecordCount(), 3);
    ASSERT_TRUE(table.Locate("bez", "N2"));
    table.Edit();
    table.FieldByName("bez")->SetAsString("N2a");
    table.Post();
    EXPECT_EQ(fileValue("SELECT bez FROM qs_naht WHERE naht_id=11").toString(), "N2a");

    TADODataSet ds(&owner);
    ds.SetConnection(conn);
    ds.SetCommandText("SELECT count(*) AS n, max(naht_id) AS m FROM qs_naht WHERE mat_id = :mat");
    ds.Parameters().ParamByName("mat")->SetAsInteger(1);
    ds.Open();
    EXPECT_EQ(ClassNameOf(&ds), "TADODataSet");
    EXPECT_EQ(ds.FieldByName("n")->AsInteger(), 2);
    // The count and the maximum cover seams 10 and 11 of material 1.
    EXPECT_EQ(ds.FieldByName("m")->AsInteger(), 11);
    // An expression has no table to write to.
    EXPECT_FALSE(ds.CanModify());
    EXPECT_THROW(ds.Edit(), EDatabaseError);
}

TEST_F(AdoFixture, APostOverAJoinIsWrittenWholeOrNotAtAll)
{
    {
        // The trigger refuses an update that would name a material X, so the second half of a post
        // can be made to fail on demand. It is made over a connection of its own, which goes at
        // the end of this block.
        JetDatabase db;
        db.open(path, QString(), false);
        db.executeNative(QStringLiteral("CREATE TRIGGER qs_mat_refuse BEFORE UPDATE ON qs_mat WHEN NEW.name = 'X'"
                                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    // The one joined row is seam 10 (N1) with material 1 (Stahl). Both keys are selected, so that
    // the row of each table can be found again for the update.
    TADOQuery *q = query("SELECT n.naht_id, n.bez, m.mat_id, m.name FROM qs_naht n INNER JOIN qs_mat m"
                         " ON n.mat_id = m.mat_id WHERE n.naht_id = 10");
    q->Open();
    // Without a transaction the post has to be undone as a whole. Inside one it has to take back
    // its own part alone, or the caller's earlier work would be lost with it.
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "on its own");
        if (inTransaction) {
            conn->BeginTrans();
            // Work done before the post in the same transaction, on another seam, so that an undo
            // reaching too far would show.
            conn->Execute("UPDATE qs_naht SET bez='N2b' WHERE naht_id=11");
        }
        q->Edit();
        q->FieldByName("bez")->SetAsString("geändert");
        q->FieldByName("name")->SetAsString("X"); // the second table refuses it
        EXPECT_THROW(q->Post(), Exception);
        q->Cancel();
        if (inTransaction) {
            // the post is undone, what the transaction did before it stays
            conn->CommitTrans();
            EXPECT_EQ(fileValue("SELECT bez FROM qs_naht WHERE naht_id=11").toString(), "N2b");
        }
        // In the second round this is read after the commit, so a bez left over from the refused
        // post would be in the file by now.
        EXPECT_EQ(fileValue("SELECT bez FROM qs_naht WHERE naht_id=10").toString(), "N1");
        EXPECT_EQ(fileValue("SELECT name FROM qs_mat WHERE mat_id=1").toString(), "Stahl");
    }
    // a post both tables accept reaches both
    q->Edit();
    q->FieldByName("bez")->SetAsString("N1a");
    q->FieldByName("name")->SetAsString("Baustahl");
    q->Post();
    EXPECT_EQ(fileValue("SELECT bez FROM qs_naht WHERE naht_id=10").toString(), "N1a");
    EXPECT_EQ(fileValue("SELECT name FROM qs_mat WHERE mat_id=1").toString(), "Baustahl");
}

TEST_F(AdoFixture, AnInvalidDateIsStoredAsNull)
{
    TADOQuery *q = query("SELECT * FROM qs_mat WHERE mat_id=1");
    q->Open();
    q->Edit();
    // In Qt 6 a QVariant that holds an invalid QDateTime is not itself null, so the invalid date
    // has to be recognised as such for the column to become NULL.
    q->FieldByName("geprueft")->SetAsVariant(QDateTime());
    q->Post();
    EXPECT_TRUE(fileValue("SELECT geprueft FROM qs_mat WHERE mat_id=1").isNull())
        << fileValue("SELECT geprueft FROM qs_mat WHERE mat_id=1").toString().toStdString();
}

TEST_F(AdoFixture, TransactionsNestAndRollBack)
{
    // The answer is the depth of nesting: 1 for the outer transaction, 2 for the one begun inside
    // it.
    EXPECT_EQ(conn->BeginTrans(), 1);
    conn->Execute("UPDATE qs_mat SET name='A' WHERE mat_id=1");
    EXPECT_EQ(conn->BeginTrans(), 2);
    conn->Execute("UPDATE qs_mat SET name='B' WHERE mat_id=2");
    // This undoes the inner level, so name B is gone. Name A belongs to the outer level, which
    // stays open and is committed next.
    conn->RollbackTrans();
    EXPECT_TRUE(conn->InTransaction());
    conn->CommitTrans();
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(fileValue("SELECT name FROM qs_mat WHERE mat_id=1").toString(), "A");
    EXPECT_EQ(fileValue("SELECT name FROM qs_mat WHERE mat_id=2").toString(), "Aluminium");
    // Both levels are closed by now, so there is nothing left to commit.
    EXPECT_THROW(conn->CommitTrans(), EDatabaseError);

    QStringList log;
    conn->BeforeDisconnect = [&](QObject *) { log << "before"; };
    conn->AfterDisconnect = [&](QObject *) { log << "after"; };
    TADOQuery *q = query("SELECT * FROM qs_mat");
    q->Open();
    conn->Close();
    // Closing the connection closes the datasets open on it as well.
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(log.join(","), "before,after");
}

TEST_F(AdoFixture, AWrongFileNamesOnlyTheDataSource)
{
    TADOConnection bad(&owner);
    bad.SetConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=geheim")
            .arg(tmp.file("fehlt.mdb")));
    // The name is the bare path taken out of the connection string, without the provider and the
    // password.
    EXPECT_EQ(bad.DataSourceName(), tmp.file("fehlt.mdb"));
    try {
        bad.Open();
        FAIL() << "opened a missing file";
    } catch (const Exception &e) {
        // The connection string holds the password; the message of a failed open must not repeat
        // it.
        EXPECT_FALSE(e.Message().contains("geheim"));
    }
    EXPECT_FALSE(bad.Connected());
}

// A bookmark stands for a record, not for a position: it follows its record when others are
// inserted before it and becomes invalid when the record is deleted.
TEST_F(AdoFixture, BookmarksSurviveInsertsAndDeletes)
{
    TADOQuery *q = query("SELECT * FROM qs_mat ORDER BY mat_id");
    q->Open();
    q->Next();
    const TBookmark mark = q->GetBookmark();
    EXPECT_TRUE(q->BookmarkValid(mark));
    q->First();
    q->Insert();
    q->FieldByName("mat_id")->SetAsInteger(9);
    q->FieldByName("name")->SetAsString("Neu");
    q->Post();
    q->GotoBookmark(mark);
    EXPECT_EQ(q->FieldByName("name")->AsString(), "Aluminium");
    // Taken at record 2; the record inserted at the top has pushed Aluminium to 3.
    EXPECT_EQ(q->RecNo(), 3);
    q->Delete();
    EXPECT_FALSE(q->BookmarkValid(mark));
    // Going to a bookmark whose record is gone is an error, so callers ask BookmarkValid first.
    EXPECT_THROW(q->GotoBookmark(mark), EDatabaseError);
    EXPECT_FALSE(q->BookmarkValid(TBookmark()));
}

TEST_F(AdoFixture, RefreshReadsAgainAndKeepsTheRecord)
{
    TADOQuery *q = query("SELECT * FROM qs_mat ORDER BY name");
    q->Open();
    ASSERT_TRUE(q->Locate("mat_id", 1));
    // By name the order is Aluminium, Kupfer, Stahl.
    EXPECT_EQ(q->RecNo(), 3);
    // Both statements go past the dataset, which learns of them at the refresh.
    conn->Execute("INSERT INTO qs_mat (mat_id, name) VALUES (7, 'Blei')");
    conn->Execute("UPDATE qs_mat SET dichte = 8 WHERE mat_id = 1");
    int refreshes = 0;
    q->AfterRefresh = [&](TDataSet *) { ++refreshes; };
    q->Refresh();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(q->FieldByName("mat_id")->AsInteger(), 1);
    // Blei now sorts between Aluminium and Kupfer, so Stahl has moved from 3 to 4. Returning to
    // the old position would have ended on Kupfer.
    EXPECT_EQ(q->RecNo(), 4);
    EXPECT_DOUBLE_EQ(q->FieldByName("dichte")->AsFloat(), 8.0);
}

TEST_F(AdoFixture, FiltersHideRows)
{
    TADOQuery *q = query("SELECT * FROM qs_mat ORDER BY mat_id");
    q->Open();
    // The text alone hides nothing, as the count of 3 shows; the filter works once Filtered is
    // set. Stahl and Kupfer are above 5, and the second condition takes Kupfer out.
    q->SetFilter("dichte > 5 and name <> 'Kupfer'");
    EXPECT_EQ(q->RecordCount(), 3);
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("name")->AsString(), "Stahl");

    struct Case
    {
        const char *filter;
        TFilterOptions options;
        int count;
    };
    // A star at the end matches the beginning of a text, and foNoPartialCompare takes that meaning
    // away. Case counts unless foCaseInsensitive is given. A NULL date fails the comparison with
    // 01.01.2024, so Stahl alone remains there, and the date text is read in German form. Field
    // names may stand in square brackets.
    const Case cases[] = {
        {"name = 'Al*'", 0, 1},
        {"name = 'al*'", 0, 0},
        {"name = 'al*'", foCaseInsensitive, 1},
        {"name = 'Al*'", foNoPartialCompare, 0},
        {"geprueft IS NULL", 0, 1},
        {"not (geprueft is null) or mat_id = 3", 0, 3},
        {"geprueft >= '01.01.2024'", 0, 1},
        {"aktiv = true", 0, 2},
        {"[mat_id] <= 2 and (name = 'Stahl' or name = 'Aluminium')", 0, 2},
    };
    // Filtered stays on, so each text takes effect when it is set; the options go first, so that
    // they hold for the text they belong to.
    for (const Case &c : cases) {
        q->SetFilterOptions(c.options);
        q->SetFilter(c.filter);
        EXPECT_EQ(q->RecordCount(), c.count) << c.filter;
    }
    // A filter that cannot be parsed is refused when it is set, not at the next move.
    EXPECT_THROW(q->SetFilter("name = "), EDatabaseError);

    q->SetFilter(QString());
    q->OnFilterRecord = [](TDataSet *ds, bool &accept) { accept = ds->FieldByName("mat_id")->AsInteger() != 2; };
    // Assigning the handler does not go through the rows; Resync applies it to them.
    q->Resync();
    EXPECT_EQ(q->RecordCount(), 2);
    // The one switch governs the handler as well as the filter text, so all three rows are back
    // while the handler is still set.
    q->SetFiltered(false);
    EXPECT_EQ(q->RecordCount(), 3);
}

TEST_F(AdoFixture, LocateAndLookup)
{
    TADOQuery *q = query("SELECT * FROM qs_mat ORDER BY mat_id");
    q->Open();
    int scrolls = 0;
    q->AfterScroll = [&](TDataSet *) { ++scrolls; };
    EXPECT_TRUE(q->Locate("name", "kupfer", loCaseInsensitive));
    EXPECT_EQ(q->RecNo(), 3);
    // A successful search is a move of the cursor and fires AfterScroll once.
    EXPECT_EQ(scrolls, 1);
    EXPECT_FALSE(q->Locate("name", "kupfer"));
    // With loPartialKey the beginning of the value is enough: Alu finds Aluminium.
    EXPECT_TRUE(q->Locate("name", "Alu", loPartialKey));
    // Several fields are separated by semicolons, and their values come as a list in the same
    // order. All of them have to match in one record.
    EXPECT_TRUE(q->Locate("mat_id;name", QVariantList{1, "Stahl"}));
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_FALSE(q->Locate("mat_id;name", QVariantList{1, "Kupfer"}));
    // A failed search leaves the cursor where it was.
    EXPECT_EQ(q->RecNo(), 1);
    // A plain date matches the stored date and time when that time is midnight, as in material 1.
    EXPECT_TRUE(q->Locate("geprueft", QDate(2024, 6, 5)));

    q->Last();
    EXPECT_EQ(q->Lookup("mat_id", 2, "name").toString(), "Aluminium");
    // Several result fields come back as a list in the order they were asked for, so the dichte is
    // at index 1.
    EXPECT_EQ(q->Lookup("mat_id", 2, "name;dichte").toList().value(1).toDouble(), 2.7);
    EXPECT_TRUE(q->Lookup("mat_id", 99, "name").isNull());
    // Lookup reads the values without moving: the cursor still stands on the last record.
    EXPECT_EQ(q->RecNo(), 3);
    // An unknown field is a mistake of the caller and throws; a value that is not found does not.
    EXPECT_THROW(q->Locate("unbekannt", 1), EDatabaseError);
}

TEST_F(AdoFixture, MasterDetailFollowsTheMaster)
{
    TDataSource src(&owner);
    const auto opened = openMasterAndDetail(src);
    TADOQuery *master = opened.first, *detail = opened.second;
    EXPECT_EQ(detail->RecordCount(), 2);
    master->Next();
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName("bez")->AsString(), "N3");
    master->Next();
    // Material 3 has no seams; the detail stays open with no rows.
    EXPECT_TRUE(detail->IsEmpty());

    // Editing a master field that is no parameter leaves the detail alone; the key field moves it.
    int reopened = 0;
    detail->AfterOpen = [&](TDataSet *) { ++reopened; };
    master->First();
    // Going from material 3 back to 1 runs the detail's query once, not once per notification.
    EXPECT_EQ(reopened, 1);
    master->Edit();
    // Whether Edit itself reopens the detail is left open, so the counting starts from here.
    const int afterEdit = reopened;
    master->FieldByName("name")->SetAsString("Edelstahl");
    EXPECT_EQ(reopened, afterEdit);
    // The detail follows the value in the edit buffer, before a post: material 2 has one seam.
    // Cancel puts back the 1, and with it the two seams.
    master->FieldByName("mat_id")->SetAsInteger(2);
    EXPECT_EQ(reopened, afterEdit + 1);
    EXPECT_EQ(detail->RecordCount(), 1);
    master->Cancel();
    EXPECT_EQ(detail->RecordCount(), 2);
    master->Last();

    // While the master's controls are off the detail waits, and catches up after.
    master->DisableControls();
    master->First();
    // The detail still shows the rows of material 3, which are none, although the master is
    // already on material 1.
    EXPECT_TRUE(detail->IsEmpty());
    master->EnableControls();
    EXPECT_EQ(detail->RecordCount(), 2);
}

TEST_F(AdoFixture, ADetailReadsItsRowsOnceWhenTheMasterOpens)
{
    TDataSource src(&owner);
    const auto opened = openMasterAndDetail(src);
    TADOQuery *master = opened.first, *detail = opened.second;
    int reopened = 0;
    detail->AfterOpen = [&](TDataSet *) { ++reopened; };
    // The counter was set after the first opening, so it counts what this close and reopen cause.
    // The close must not open the detail, and the reopen must do it once although the master
    // becomes active and gets a current record at the same time.
    master->Close();
    master->Open();
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(detail->RecordCount(), 2);
    // After the opening, a change of the master's layout is followed again.
    master->Next();
    // The Next has already run the detail's query for material 2; the count starts anew, so that
    // the Resync is measured alone.
    reopened = 0;
    master->Resync();
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(detail->RecordCount(), 1);
}

TEST_F(AdoFixture, CalculatedAndLookupFields)
{
    // The lookup field below reads its names out of this dataset, so it is opened before the seams
    // are.
    TADOQuery *mat = query("SELECT * FROM qs_mat");
    mat->Open();
    TADOQuery *naht = query("SELECT * FROM qs_naht ORDER BY naht_id");
    // Persistent fields: the data fields named, then a lookup and a calculated field.
    for (const char *n : {"naht_id", "mat_id", "bez"}) {
        // The two keys are integers and bez is text. Both branches are cast to TField because the
        // conditional operator needs one common type.
        TField *f = qstrcmp(n, "bez") == 0 ? static_cast<TField *>(new TWideStringField(&owner))
                                           : static_cast<TField *>(new TIntegerField(&owner));
        f->SetFieldName(n);
        // Fields attached before the opening take the place of the ones a dataset makes by itself,
        // and the order of attaching gives their index.
        f->SetDataSet(naht);
    }
    auto *lk = new TWideStringField(&owner);
    lk->SetFieldName("material");
    lk->SetFieldKind(fkLookup);
    // The key field belongs to the seams, the lookup key field to the materials: the mat_id of a
    // seam is searched among the materials, and the name of the match becomes the value.
    lk->SetKeyFields("mat_id");
    lk->SetLookupDataSet(mat);
    lk->SetLookupKeyFields("mat_id");
    lk->SetLookupResultField("name");
    lk->SetDataSet(naht);
    auto *calc = new TWideStringField(&owner);
    calc->SetFieldName("titel");
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(naht);
    int calcs = 0;
    naht->OnCalcFields = [&](TDataSet *ds) {
        ++calcs;
        EXPECT_EQ(ds->State(), dsCalcFields);
        // The title uses the looked-up material, so the lookup fields must have their values
        // before this handler runs.
        ds->FieldByName("titel")->SetAsString(ds->FieldByName("bez")->AsString() + " / "
                                              + ds->FieldByName("material")->AsString());
    };
    naht->Open();
    // The three data fields, the lookup field and the calculated one; the opening adds none of its
    // own.
    EXPECT_EQ(naht->FieldCount(), 5);
    EXPECT_EQ(naht->FieldByName("material")->AsString(), "Stahl");
    EXPECT_EQ(naht->FieldByName("titel")->AsString(), "N1 / Stahl");
    // Row 2 is seam 12 of material 2, and column 4 is the title, the last field attached. Rows
    // other than the current one are calculated too.
    EXPECT_EQ(naht->displayTextAt(2, 4), "N3 / Aluminium");
    EXPECT_EQ(mat->RecNo(), 1); // the lookup did not move the lookup dataset
    // How often the handler runs is not fixed, so one run is all that is asked for.
    EXPECT_GT(calcs, 0);

    // Editing the key field recalculates at once.
    naht->Edit();
    naht->FieldByName("mat_id")->SetAsInteger(3);
    EXPECT_EQ(naht->FieldByName("material")->AsString(), "Kupfer");
    EXPECT_EQ(naht->FieldByName("titel")->AsString(), "N1 / Kupfer");
    naht->Post();
    EXPECT_EQ(naht->FieldByName("titel")->AsString(), "N1 / Kupfer");
    // A lookup value follows from its key and cannot be set, not even as an edit of the record.
    EXPECT_THROW(naht->FieldByName("material")->SetAsString("x"), EDatabaseError);
}

TEST_F(AdoFixture, DataSourceAndLinksFollowTheDataset)
{
    // Writes down each notification it gets, so that the test can compare what a control bound to
    // the source would hear.
    struct Link : TDataLink
    {
        QStringList log;
        void ActiveChanged() override { log << QStringLiteral("active=%1").arg(Active()); }
        void EditingChanged() override { log << QStringLiteral("editing=%1").arg(Editing()); }
        void DataSetChanged() override { log << "changed"; }
        void DataSetScrolled(int d) override { log << QStringLiteral("scrolled %1").arg(d); }
        // A null field stands for the record as a whole.
        void RecordChanged(TField *f) override { log << (f ? "field " + f->FieldName() : QStringLiteral("record")); }
    } link;
    TADOQuery *q = query("SELECT * FROM qs_mat ORDER BY mat_id");
    TDataSource src(&owner);
    QStringList states;
    src.OnStateChange = [&](QObject *) { states << QString::number(src.State()); };
    int dataChanges = 0;
    src.OnDataChange = [&](QObject *, TField *) { ++dataChanges; };
    src.SetDataSet(q);
    link.SetDataSource(&src);
    q->Open();
    q->Next();
    src.Edit(); // AutoEdit puts the dataset into edit state
    EXPECT_EQ(q->State(), dsEdit);
    q->FieldByName("name")->SetAsString("Z");
    q->Cancel();
    src.SetAutoEdit(false);
    // With AutoEdit off the request is ignored without an error, and the dataset stays in browse
    // state.
    src.Edit();
    EXPECT_EQ(q->State(), dsBrowse);
    q->Close();
    // The numbers are the states in turn: browse after the opening, edit, browse after the cancel,
    // inactive after the close. The scroll changes no state and so leaves no entry.
    EXPECT_EQ(states.join(","), "1,2,1,0");
    EXPECT_GT(dataChanges, 3);
    EXPECT_EQ(link.log.first(), "active=1");
    EXPECT_TRUE(link.log.contains("scrolled 1"));
    EXPECT_TRUE(link.log.contains("editing=1"));
    EXPECT_TRUE(link.log.contains("field name"));
    EXPECT_EQ(link.log.last(), "active=0");

    // Disabled controls hear nothing until enabled again, then one change.
    q->Open();
    // The second opening has written entries of its own; they are dropped, so that the list shows
    // the time of disabled controls alone.
    link.log.clear();
    q->DisableControls();
    EXPECT_TRUE(q->ControlsDisabled());
    q->Next();
    q->Next();
    EXPECT_TRUE(link.log.isEmpty());
    q->EnableControls();
    EXPECT_FALSE(q->ControlsDisabled());
    // The two moves are not replayed as scrolls; they arrive as one notice to read everything
    // again.
    EXPECT_EQ(link.log.join(","), "changed");

    // A disabled source shows an inactive state.
    src.SetEnabled(false);
    // The dataset itself is still open; what the source tells its controls is what changes.
    EXPECT_EQ(src.State(), dsInactive);
}

TEST_F(AdoFixture, AnOpenBegunInTheBackgroundIsTakenOverByTheFirstUse)
{
    conn->BeginOpen();
    // Even if the work in the background has finished by now, the connection does not count as
    // open until someone uses it.
    EXPECT_FALSE(conn->Connected());
    int connects = 0;
    // Set after BeginOpen and still called, since the event belongs to the moment of taking over
    // and not to the background work.
    conn->AfterConnect = [&](QObject *) { ++connects; };
    // A dataset's open is a use of the connection: it waits for the open begun.
    TADOQuery *q = query("SELECT name FROM qs_mat ORDER BY mat_id");
    q->Open();
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(q->FieldByName("name")->AsString(), "Stahl");
    EXPECT_EQ(conn->Execute("UPDATE qs_mat SET dichte = 7.9 WHERE mat_id = 1"), 1);
    EXPECT_EQ(fileValue("SELECT dichte FROM qs_mat WHERE mat_id = 1").toDouble(), 7.9);
}

TEST_F(AdoFixture, AConnectionStringChangedAfterTheOpenBegunIsOpenedAnew)
{
    TADOConnection other(&owner);
    other.SetConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(tmp.file("fehlt.mdb")));
    // This open is begun for a file that does not exist, so its outcome is a failure.
    other.BeginOpen();
    other.SetConnectionString(conn->ConnectionString());
    // The outcome for the old string must be dropped. Were it taken over, the missing file would
    // be reported here although the new string names a good one.
    EXPECT_NO_THROW(other.Open());
    EXPECT_TRUE(other.Connected());
    EXPECT_EQ(other.DataSourceName(), path);
}

TEST_F(AdoFixture, AFailedOpenBegunInTheBackgroundFailsAtTheFirstUseAsAnOpenInPlace)
{
    const QString cs =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=geheim")
            .arg(tmp.file("fehlt.mdb"));
    QString inPlace, begun;
    TADOConnection direct(&owner), background(&owner);
    direct.SetConnectionString(cs);
    background.SetConnectionString(cs);
    try {
        direct.Open();
    } catch (const Exception &e) {
        inPlace = e.Message();
    }
    background.BeginOpen();
    try {
        // Asking for the engine is a use of the connection, so the failure in the background comes
        // out here, in the caller's own flow.
        background.Engine();
    } catch (const Exception &e) {
        begun = e.Message();
    }
    // Without this check two empty texts would count as equal below, and the test would pass
    // although neither open had failed.
    EXPECT_FALSE(inPlace.isEmpty());
    EXPECT_EQ(begun, inPlace);
    EXPECT_FALSE(background.Connected());
    // A later use tries again, as after any failed open.
    EXPECT_THROW(background.Open(), EJetError);
}

TEST_F(AdoFixture, ClosingLetsAnOpenBegunGo)
{
    conn->BeginOpen();
    conn->Close();
    EXPECT_FALSE(conn->Connected());
    // SQLite keeps its write-ahead log beside the database and removes it when the last connection
    // closes. A log left here would mean that the open begun in the background still holds the
    // file.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    conn->Open();
    EXPECT_TRUE(conn->Connected());
}

// Counts the statements run on a connection that read a table's layout.
int countLayoutReads(unsigned, void *context, void *, void *sql)
{
    if (QByteArray(static_cast<const char *>(sql)).contains("table_info"))
        ++*static_cast<int *>(context);
    return 0;
}

TEST_F(AdoFixture, TheTableLayoutIsReadOncePerConnectionAndAgainAfterTheTableChanged)
{
    int layoutReads = 0;
    // Asking for the engine opens the connection, so the trace is in place before the first query
    // needs a layout.
    sqlite3_trace_v2(conn->Engine().handle(), SQLITE_TRACE_STMT, countLayoutReads, &layoutReads);
    TADOQuery *q = query("SELECT * FROM qs_mat ORDER BY mat_id");
    q->Open();
    q->Close();
    q->Open();
    TADOQuery *names = query("SELECT name FROM qs_mat");
    names->Open();
    // Three openings by two different queries on the same table share one read, so the layout is
    // kept by the connection and not by the query.
    EXPECT_EQ(layoutReads, 1);
    EXPECT_TRUE(q->FieldByName("name")->Required());
    EXPECT_TRUE(names->FieldByName("name")->Required());

    // A column added on the same connection: the next opening shows it.
    q->Close();
    conn->Engine().executeNative(QStringLiteral("ALTER TABLE qs_mat ADD COLUMN norm TEXT(20) NOT NULL DEFAULT 'EN'"));
    q->Open();
    // The changed table makes the kept layout stale; one more read brings the new column and
    // serves this opening.
    EXPECT_EQ(layoutReads, 2);
    ASSERT_NE(q->FindField("norm"), nullptr);
    EXPECT_EQ(q->FieldByName("norm")->AsString(), "EN");
    EXPECT_FALSE(q->FieldByName("norm")->Required()); // it has a default
    q->Edit();
    q->FieldByName("norm")->SetAsString("ISO");
    q->Post();
    EXPECT_EQ(fileValue("SELECT norm FROM qs_mat WHERE mat_id=1").toString(), "ISO");
    // The trace is taken off while the counter still exists; statements run later on this
    // connection would otherwise count into a variable that is gone.
    sqlite3_trace_v2(conn->Engine().handle(), 0, nullptr, nullptr);
}

TEST_F(AdoFixture, ATableMadeAnewByAnotherProgramIsOpenedWithItsNewLayout)
{
    TADOQuery *q = query("SELECT * FROM qs_naht ORDER BY naht_id");
    q->Open();
    EXPECT_FALSE(q->FieldByName("bez")->Required());
    // At this point naht_id is the key; the new table moves the key to another column.
    EXPECT_TRUE(q->FieldDefs()[0].InKey);
    q->Close();
    {
        // The table is replaced over a second connection, so the first one sees no statement of
        // its own that would tell it about the change. Both new rows have the seam number 10 and
        // differ in the code.
        JetDatabase other;
        other.open(path, QString(), false);
        other.executeNative(QStringLiteral(
            "DROP TABLE qs_naht;"
            "CREATE TABLE qs_naht (code TEXT(10) PRIMARY KEY, naht_id INTEGER, mat_id INTEGER,"
            " bez TEXT(20) NOT NULL);"
            "INSERT INTO qs_naht VALUES ('A', 10, 1, 'N1'), ('B', 10, 2, 'N2');"));
    }
    q->Open();
    ASSERT_EQ(q->FieldDefs().size(), size_t(4));
    EXPECT_EQ(q->FieldDefs()[0].Name, "code");
    EXPECT_TRUE(q->FieldDefs()[0].InKey);
    EXPECT_FALSE(q->FieldDefs()[1].InKey);
    EXPECT_TRUE(q->FieldByName("bez")->Required());
    // Written by the new key: the other row of the same seam number stays.
    ASSERT_TRUE(q->Locate("code", "B"));
    q->Edit();
    q->FieldByName("bez")->SetAsString("N2b");
    q->Post();
    EXPECT_EQ(fileValue("SELECT bez FROM qs_naht WHERE code='B'").toString(), "N2b");
    // Had the update still used naht_id as the key, it would have matched both rows and changed
    // this one too.
    EXPECT_EQ(fileValue("SELECT bez FROM qs_naht WHERE code='A'").toString(), "N1");
}

} // namespace

// The conversion of a stored date text the dataset made before its read of
// a date column was made faster, kept here as the reference: "yyyy-MM-dd"
// with an optional " hh:mm:ss" or "Thh:mm:ss", any day up to 31, the time's
// digits unchecked in range; other texts went to the engine's reader.
bool formerStoredDate(QByteArrayView t, double &out)
{
    const qsizetype n = t.size();
    // The length is tested first, so the fixed positions read here and below lie inside the text.
    if ((n != 10 && n != 19) || t[4] != '-' || t[7] != '-')
        return false;
    const char *p = t.data();
    bool ok = true;
    auto two = [p, &ok](int i) {
        // The subtraction is unsigned, so a character below '0' wraps to a large number and the
        // one comparison with 9 refuses both sides. A bad digit clears `ok` for good; the numbers
        // are worthless then and are thrown away at the check below.
        const unsigned a = unsigned(p[i] - '0'), b = unsigned(p[i + 1] - '0');
        ok = ok && a <= 9 && b <= 9;
        return int(a * 10 + b);
    };
    const int y = two(0) * 100 + two(2), mo = two(5), d = two(8);
    int h = 0, mi = 0, s = 0;
    if (n == 19) {
        if ((t[10] != ' ' && t[10] != 'T') || t[13] != ':' || t[16] != ':')
            return false;
        h = two(11);
        mi = two(14);
        s = two(17);
    }
    // The day is not checked against its month: 2023-02-31 passes and comes out as 3 March 2023.
    if (!ok || mo < 1 || mo > 12 || d < 1 || d > 31)
        return false;
    // Years are counted from March, so that a leap day is the last day of its year; January and
    // February belong to the year before.
    qint64 yy = y - (mo <= 2);
    // The division rounds down for negative years as well: January of year 0 gives -1 and so era
    // -1, not 0.
    const qint64 era = (yy >= 0 ? yy : yy - 399) / 400;
    const unsigned yoe = unsigned(yy - era * 400);
    // March is month 0 here. For 5 June the month is 3, and (153 * 3 + 2) / 5 gives 92 days before
    // June; with the day it makes 96.
    const unsigned doy = (153 * (unsigned(mo) + (mo > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The first constant moves the count to 1970-01-01, the second to 1899-12-30, which is day 0.
    // For 2024-06-05 the era is 5 and the year in it 24, so the day of the era is 8760 + 6 - 0 +
    // 96 = 8862, and 730485 + 8862 - 719468 + 25569 gives 45448.
    const double days = double(era * 146097 + qint64(doe) - 719468 + 25569);
    const double frac = (h * 3600 + mi * 60 + s) / 86400.0;
    // Before day 0 the time is subtracted, since the fraction counts away from zero in this date
    // form: 1899-12-29 06:00:00 is day -1 and becomes -1.25, not -0.75. An hour of 24 or 99 is not
    // refused and runs into the following days.
    out = days >= 0 ? days + frac : days - frac;
    return true;
}

TEST_F(AdoFixture, StoredDateTextsReadAsBeforeAtTheirEdgesAndWhenDamaged)
{
    const QList<QByteArray> texts = {
        "1899-12-30", "1899-12-30 12:00:00", "1899-12-29 06:00:00", "1899-12-29 18:00:00", "1800-01-01 00:00:01",
        "0001-01-01", "0000-03-01", "1600-02-29", "1700-03-01", "1900-02-28", "1900-03-01", "1900-02-29",
        "2000-02-29", "2023-02-29", "2023-02-31", "2024-02-29 23:59:59", "2024-12-31 00:00:00", "9999-12-31 23:59:59",
        "2024-06-05T12:30:00", "2024-06-05 24:00:00", "2024-06-05 99:99:99", "2024-06-05 00:00:60",
        // Damaged or other forms (none a number, which the column's affinity
        // would store as one): the engine's reader has them, or they are null.
        "", "2024-13-01", "2024-00-10", "2024-01-00", "2024-01-32", "2024-1-05", "20a4-01-05",
        "2024-01-0/", "2024/01/05", "2024-01-05 12:30", "2024-01-05x12:00:00", "2024-01-05 12-00-00",
        "2024-01-05 1:00:000", " 2024-01-05", "2024-01-05 ", "05.01.2024", "05.01.2024 12:30:00",
        "2024-01-05 12:30:00.5", "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-01-05", "2024-01-05\n",
        "--------------------", "2024-01-05 12:3a:00"};
    {
        JetDatabase db;
        db.open(path, QString(), false);
        db.executeNative(QStringLiteral("CREATE TABLE qs_datum (id INTEGER PRIMARY KEY, d DATETIME)"));
        // The texts are bound as they are, past the Jet dialect, so that the damaged ones reach
        // the file byte for byte.
        JetStatement st = db.prepareNative(QStringLiteral("INSERT INTO qs_datum VALUES (?, ?)"));
        for (int i = 0; i < texts.size(); ++i) {
            // SQLite takes new values for a statement that has run only after it is reset.
            st.reset();
            // The id is the index in the list, so the loop below can check that row and text
            // belong together.
            st.bindInt64(0, i);
            st.bindText(1, QByteArrayView(texts[i]));
            st.execute();
        }
    }
    TADOQuery *q = query("SELECT id, d FROM qs_datum ORDER BY id");
    q->Open();
    for (int i = 0; i < texts.size(); ++i, q->Next()) {
        SCOPED_TRACE(texts[i].toStdString());
        ASSERT_FALSE(q->Eof());
        ASSERT_EQ(q->FieldByName("id")->AsInteger(), i);
        double expected = 0;
        // The reference goes first and the engine's reader gets what it refuses; `expected` is
        // written by the reference on success alone, so a refusal leaves nothing behind.
        const bool known = formerStoredDate(texts[i], expected)
                           || JetParseDateTime(QString::fromUtf8(texts[i]), expected);
        TField *d = q->FieldByName("d");
        ASSERT_EQ(d->IsNull(), !known);
        if (known) {
            // Compared exactly and not within a tolerance: the values must be the same to the last
            // bit.
            EXPECT_EQ(d->AsFloat(), expected);
        }
    }
}

TEST_F(AdoFixture, CellsStoredAsAnotherTypeThanTheirColumnsAreReadAsBefore)
{
    // Columns of every kind side by side, each row holding other stored types.
    {
        JetDatabase db;
        db.open(path, QString(), false);
        // SQLite columns do not force a type, they merely prefer one. ' 8 ' becomes the number 8
        // in the INTEGER column and 17 becomes text in the TEXT one, while 'acht' stays text among
        // the integers and X'41' stays a blob in the memo column.
        db.executeNative(QStringLiteral(
            "CREATE TABLE qs_misch (id INTEGER PRIMARY KEY, t TEXT(20), n INTEGER, f DOUBLE, b BIT, d DATETIME,"
            " m MEMO, o LONGBINARY, n2 INTEGER);"
            "INSERT INTO qs_misch VALUES (1, 'Naht', 42, 2.5, 1, '2024-06-05', 'lang', X'00FF', 7);"
            "INSERT INTO qs_misch VALUES (2, 17, ' 8 ', '3.25', 'TRUE', 45000.25, 2.5, 'Text', 3.9);"
            "INSERT INTO qs_misch VALUES (3, 2.5, 'acht', 4, 'nein', 45000, X'41', 5, -2147483649);"
            "INSERT INTO qs_misch VALUES (4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
            "INSERT INTO qs_misch VALUES (5, X'4142', 2147483647, -0.0, 0.0, 'kaputt', '', X'', -2147483648);"
            "INSERT INTO qs_misch VALUES (6, '', 9223372036854775807, 1e308, '12', '2024-06-05 12:00:00', 'ü', NULL,"
            " 2147483648)"));
    }
    TADOQuery *q = query("SELECT * FROM qs_misch ORDER BY id");
    q->Open();
    struct Row
    {
        QVariant t, n, f, b, d, m, o, n2;
    };
    // An empty variant marks a cell that has to read as NULL.
    const QVariant null;
    // Each field reads a foreign cell in its own type: 3.9 in an integer column is cut to 3, the
    // blob X'41' in a memo is the text A, and the number 5 in the binary column is its digit. What
    // cannot be read, such as 'acht' as a number or 'kaputt' as a date, is null, but 'nein' as a
    // truth value is false. Integers beyond 32 bits come back whole.
    const std::vector<Row> rows = {
        {"Naht", 42, 2.5, true, 45448.0, "lang", QByteArray("\x00\xFF", 2), 7},
        {"17", 8, 3.25, true, 45000.25, "2.5", QByteArray("Text"), 3},
        {"2.5", null, 4.0, false, 45000.0, "A", QByteArray("5"), qlonglong(-2147483649LL)},
        {null, null, null, null, null, null, null, null},
        {"AB", 2147483647, 0.0, false, null, "", QByteArray(""), qlonglong(-2147483648LL)},
        {"", qlonglong(9223372036854775807LL), 1e308, true, 45448.5, QString::fromUtf8("ü"), null,
         qlonglong(2147483648LL)},
    };
    for (size_t i = 0; i < rows.size(); ++i, q->Next()) {
        SCOPED_TRACE(i + 1);
        ASSERT_FALSE(q->Eof());
        const Row &r = rows[i];
        // An ASSERT in here leaves the lambda alone, so one wrong column does not hide the others
        // of its row.
        const auto check = [&](const char *name, const QVariant &want) {
            SCOPED_TRACE(name);
            TField *f = q->FieldByName(QString::fromLatin1(name));
            // A variant holding an empty text or empty bytes is not null in Qt 6, so this tells an
            // empty cell from a NULL one.
            ASSERT_EQ(f->IsNull(), want.isNull());
            if (want.isNull())
                return;
            // The type of the expected value picks the accessor: true goes through AsBoolean, 2.5
            // through AsFloat, and both int and qlonglong end in AsLargeInt.
            switch (want.typeId()) {
            case QMetaType::QString: EXPECT_EQ(f->AsString(), want.toString()); break;
            case QMetaType::Bool: EXPECT_EQ(f->AsBoolean(), want.toBool()); break;
            // The stored -0.0 passes against 0.0, since the two compare as equal.
            case QMetaType::Double: EXPECT_EQ(f->AsFloat(), want.toDouble()); break;
            case QMetaType::QByteArray: EXPECT_EQ(f->AsVariant().toByteArray(), want.toByteArray()); break;
            default: EXPECT_EQ(f->AsLargeInt(), want.toLongLong()); break;
            }
        };
        check("t", r.t);
        check("n", r.n);
        check("f", r.f);
        check("b", r.b);
        check("d", r.d);
        check("m", r.m);
        check("o", r.o);
        check("n2", r.n2);
    }
}
