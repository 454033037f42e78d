// Client datasets over a provider on a real file: the change log with its
// original values and update status, applying through the provider or a
// resolver of our own, failures that stay pending with their reconcile
// error, merge and cancel.
#include "platform/data/ADODB.h"
#include "platform/data/DBClient.h"
#include "platform/data/Provider.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own Jet file with three qs_wps rows and a chain on top of it: connection,
// query, provider, client dataset. The four components take form as parent. Members are destroyed
// in reverse order, so form and its children go before path and tmp, and tmp outlives whatever
// still uses the file.
class ClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and keeps the test body from running, so the null
        // pointers below are not dereferenced.
        ASSERT_TRUE(tmp.isValid());
        path = tmp.file(QStringLiteral("client.mdb"));
        JetDatabase db;
        db.open(path, QString(), true);
        // The tests count on these rows: dicke is 5, 8 and NULL, the UNIQUE on wps_nr provokes the
        // failing insert, and the qs_wps rows 1, 2 and 3 have two, one and no rows in qs_pos.
        db.executeNative(QStringLiteral(
            "CREATE TABLE qs_wps (wps_id INTEGER PRIMARY KEY, wps_nr TEXT(20) COLLATE JETTEXT NOT NULL UNIQUE,"
            " dicke DOUBLE);"
            "INSERT INTO qs_wps VALUES (1, 'W-001', 5.0), (2, 'W-002', 8.0), (3, 'W-003', NULL);"
            "CREATE TABLE qs_pos (pos_id INTEGER PRIMARY KEY, wps_id INTEGER, text TEXT(20));"
            "INSERT INTO qs_pos VALUES (1, 1, 'a'), (2, 1, 'b'), (3, 2, 'c');"));
        db.close();
        conn = new TADOConnection(&form);
        conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
        query = new TADOQuery(&form);
        query->setObjectName("qry_wps");
        query->SetConnection(conn);
        query->SetSQLText("SELECT * FROM qs_wps ORDER BY wps_id");
        provider = new TDataSetProvider(&form);
        provider->setObjectName("prv_wps");
        provider->SetDataSet(query);
        cds = new TClientDataSet(&form);
        cds->setObjectName("wqry_wps");
        // The link is made by name alone, so this text must equal the provider's object name set
        // above.
        cds->SetProviderName("prv_wps");
    }

    QVariant fileValue(const QString &sql)
    {
        JetDatabase db;
        db.open(path, QString(), false);
        JetStatement st = db.prepare(sql);
        return st.step() ? st.value(0) : QVariant();
    }

    TempFolder tmp;
    QString path;
    QObject form;
    TADOConnection *conn = nullptr;
    TADOQuery *query = nullptr;
    TDataSetProvider *provider = nullptr;
    TClientDataSet *cds = nullptr;
};

TEST_F(ClientFixture, FetchesThroughTheProviderFoundByName)
{
    EXPECT_EQ(cds->Provider(), provider);
    cds->Open();
    EXPECT_EQ(ClassNameOf(cds), "TClientDataSet");
    EXPECT_EQ(ClassNameOf(provider), "TDataSetProvider");
    EXPECT_EQ(cds->RecordCount(), 3);
    EXPECT_FALSE(query->Active()); // the provider closes what it opened
    EXPECT_EQ(cds->FieldByName("wps_nr")->Origin(), "qs_wps.wps_nr");
    // The key flag comes from the table's primary key; the test sets no flags itself.
    EXPECT_TRUE(cds->FieldByName("wps_id")->ProviderFlags() & pfInKey);
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(cds->UpdateStatus(), usUnmodified);

    // A command text of the client replaces the query's own, with parameters.
    cds->Close();
    cds->SetCommandText("SELECT * FROM qs_wps WHERE dicke > :d");
    cds->Params().ParamByName("d")->SetAsFloat(6.0);
    cds->Open();
    // Of 5.0, 8.0 and NULL only 8.0 is above 6.0, since a comparison with NULL is never true in
    // SQL.
    EXPECT_EQ(cds->RecordCount(), 1);
    EXPECT_EQ(cds->FieldByName("wps_nr")->AsString(), "W-002");

    // This one has no provider, no command text and no field definitions, so Open has nowhere to
    // get rows from. It lives on the stack with form as parent, which is fine because it is
    // destroyed before form.
    TClientDataSet lonely(&form);
    EXPECT_THROW(lonely.Open(), EDatabaseError);
}

TEST_F(ClientFixture, ChangeLogKeepsOriginalsAndStatus)
{
    cds->Open();
    cds->Edit();
    cds->FieldByName("dicke")->SetAsFloat(6.0);
    cds->Post();
    // A second edit of the same record, to show that the log keeps 5.0 as the original and does
    // not move on to 6.0.
    cds->Edit();
    cds->FieldByName("dicke")->SetAsFloat(7.0);
    EXPECT_DOUBLE_EQ(cds->FieldByName("dicke")->OldValue().toDouble(), 5.0); // also while editing
    cds->Post();
    EXPECT_EQ(cds->UpdateStatus(), usModified);
    EXPECT_DOUBLE_EQ(cds->FieldByName("dicke")->OldValue().toDouble(), 5.0); // the first original stays
    EXPECT_DOUBLE_EQ(cds->FieldByName("dicke")->CurValue().toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(cds->FieldByName("dicke")->NewValue().toDouble(), 7.0);
    // The count is of changed records, not of posts: two posts on one record make one change.
    EXPECT_EQ(cds->ChangeCount(), 1);

    cds->Append();
    cds->FieldByName("wps_id")->SetAsInteger(4);
    cds->FieldByName("wps_nr")->SetAsString("W-004");
    // The status already holds before Post, while the new record is still being edited.
    EXPECT_EQ(cds->UpdateStatus(), usInserted);
    cds->Post();
    EXPECT_EQ(cds->UpdateStatus(), usInserted);
    EXPECT_TRUE(cds->FieldByName("wps_nr")->OldValue().isNull());

    ASSERT_TRUE(cds->Locate("wps_id", 2));
    EXPECT_EQ(cds->UpdateStatus(), usUnmodified);
    cds->Delete();
    // One modified, one inserted and one deleted record make three changes; the row count is 3 + 1
    // - 1 = 3.
    EXPECT_EQ(cds->ChangeCount(), 3);
    EXPECT_EQ(cds->RecordCount(), 3);

    // Nothing has reached the file yet.
    EXPECT_DOUBLE_EQ(fileValue("SELECT dicke FROM qs_wps WHERE wps_id=1").toDouble(), 5.0);
    EXPECT_EQ(fileValue("SELECT count(*) FROM qs_wps").toInt(), 3);

    // The records stand in the order in which the changes were made: modify, insert, delete. The
    // checks by index below depend on it.
    const TDelta delta = cds->Delta();
    ASSERT_EQ(delta.Records.size(), 3u);
    EXPECT_EQ(delta.Records[0].UpdateKind, ukModify);
    EXPECT_DOUBLE_EQ(delta.OldValue(delta.Records[0], "dicke").toDouble(), 5.0);
    // The upper-case name is deliberate: columns are looked up without regard to case.
    EXPECT_DOUBLE_EQ(delta.NewValue(delta.Records[0], "DICKE").toDouble(), 7.0);
    // Changed is indexed by column, and IndexOf gives the position. Only dicke was edited, so the
    // flag for wps_nr must be off.
    EXPECT_FALSE(delta.Records[0].Changed[size_t(delta.IndexOf("wps_nr"))]);
    EXPECT_EQ(delta.Records[1].UpdateKind, ukInsert);
    EXPECT_EQ(delta.Records[2].UpdateKind, ukDelete);
    EXPECT_EQ(delta.OldValue(delta.Records[2], "wps_nr").toString(), "W-002");

    // An inserted record that is deleted again leaves no trace.
    ASSERT_TRUE(cds->Locate("wps_id", 4));
    // The insert and its delete cancel out, so the count falls from 3 to 2 and does not gain a
    // delete for a row the file never had.
    cds->Delete();
    EXPECT_EQ(cds->ChangeCount(), 2);

    cds->CancelUpdates();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(cds->RecordCount(), 3);
    ASSERT_TRUE(cds->Locate("wps_id", 1));
    EXPECT_DOUBLE_EQ(cds->FieldByName("dicke")->AsFloat(), 5.0);
    // Record numbers start at 1. The deleted W-002 must return between its old neighbours and not
    // at the end.
    cds->SetRecNo(2);
    EXPECT_EQ(cds->FieldByName("wps_nr")->AsString(), "W-002"); // back in its place
}

TEST_F(ClientFixture, ApplyUpdatesWritesAndMerges)
{
    cds->Open();
    cds->Edit();
    cds->FieldByName("dicke")->SetAsFloat(6.5);
    cds->Post();
    cds->Append();
    cds->FieldByName("wps_id")->SetAsInteger(4);
    cds->FieldByName("wps_nr")->SetAsString("W-004");
    cds->Post();
    ASSERT_TRUE(cds->Locate("wps_id", 3));
    cds->Delete();
    int before = 0, after = 0;
    cds->BeforeApplyUpdates = [&](QObject *, QVariant &) { ++before; };
    cds->AfterApplyUpdates = [&](QObject *, QVariant &) { ++after; };
    // The argument is the number of errors tolerated and the result the number that occurred, so 0
    // means that all three changes went through.
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_DOUBLE_EQ(fileValue("SELECT dicke FROM qs_wps WHERE wps_id=1").toDouble(), 6.5);
    EXPECT_EQ(fileValue("SELECT wps_nr FROM qs_wps WHERE wps_id=4").toString(), "W-004");
    EXPECT_EQ(fileValue("SELECT count(*) FROM qs_wps WHERE wps_id=3").toInt(), 0);
    EXPECT_EQ(cds->ApplyUpdates(0), 0); // nothing left to do

    // A record someone else changed meanwhile is not overwritten (all columns in the WHERE).
    conn->Execute("UPDATE qs_wps SET dicke = 9 WHERE wps_id = 2");
    ASSERT_TRUE(cds->Locate("wps_id", 2));
    cds->Edit();
    cds->FieldByName("wps_nr")->SetAsString("W-002b");
    cds->Post();
    QString message;
    // While the handler runs, the dataset stands on the failing record, so its new and old values
    // can be read through the fields.
    cds->OnReconcileError = [&](TClientDataSet *ds, EReconcileError &e, TUpdateKind kind, TReconcileAction &action) {
        message = e.Message();
        EXPECT_EQ(kind, ukModify);
        EXPECT_EQ(ds->FieldByName("wps_nr")->AsString(), "W-002b");
        EXPECT_EQ(ds->FieldByName("wps_nr")->OldValue().toString(), "W-002");
        // Skipping leaves the change in the log, which is what allows the second ApplyUpdates
        // below to send it again.
        action = raSkip;
    };
    EXPECT_EQ(cds->ApplyUpdates(0), 1);
    EXPECT_EQ(message, "Record not found or changed by another user");
    EXPECT_EQ(cds->ChangeCount(), 1);
    EXPECT_EQ(fileValue("SELECT wps_nr FROM qs_wps WHERE wps_id=2").toString(), "W-002");

    // With the key alone in the WHERE the change goes through.
    provider->SetUpdateMode(upWhereKeyOnly);
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    EXPECT_EQ(fileValue("SELECT wps_nr FROM qs_wps WHERE wps_id=2").toString(), "W-002b");
}

TEST_F(ClientFixture, FailedApplyKeepsChangesPending)
{
    cds->Open();
    // Two inserts, the second one breaks the unique number.
    cds->Append();
    cds->FieldByName("wps_id")->SetAsInteger(10);
    cds->FieldByName("wps_nr")->SetAsString("W-010");
    cds->Post();
    cds->Append();
    cds->FieldByName("wps_id")->SetAsInteger(11);
    cds->FieldByName("wps_nr")->SetAsString("W-001");
    cds->Post();
    QStringList seen;
    cds->OnReconcileError = [&](TClientDataSet *ds, EReconcileError &e, TUpdateKind kind, TReconcileAction &action) {
        // The kind is formatted as a number, so the 1 in the expected "11 1 EJetError" is
        // ukInsert. The last part names the class of the error that came from the database.
        seen << QStringLiteral("%1 %2 %3")
                    .arg(ds->FieldByName("wps_id")->AsInteger())
                    .arg(kind)
                    .arg(e.OriginalClassName());
        action = raSkip;
    };
    // No error allowed: the whole run is undone and both stay pending.
    EXPECT_EQ(cds->ApplyUpdates(0), 1);
    EXPECT_EQ(seen, QStringList({"11 1 EJetError"}));
    EXPECT_EQ(cds->ChangeCount(), 2);
    EXPECT_EQ(fileValue("SELECT count(*) FROM qs_wps WHERE wps_id=10").toInt(), 0);

    // Errors allowed: the good record is written and merged, the bad one stays.
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    EXPECT_EQ(cds->ChangeCount(), 1);
    EXPECT_EQ(fileValue("SELECT count(*) FROM qs_wps WHERE wps_id=10").toInt(), 1);
    ASSERT_TRUE(cds->Locate("wps_id", 11));
    EXPECT_EQ(cds->UpdateStatus(), usInserted);

    // raCancel undoes the failing change in the dataset.
    cds->OnReconcileError = [](TClientDataSet *, EReconcileError &, TUpdateKind, TReconcileAction &action) {
        action = raCancel;
    };
    // The error still counts in the result even though raCancel settles it. Cancelling an insert
    // removes the row itself, so the log is empty and Locate fails.
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_FALSE(cds->Locate("wps_id", 11));
}

TEST_F(ClientFixture, ResolverHookAndMerge)
{
    // Holds copies of the values, so that they can be checked after ApplyUpdates has returned.
    struct Seen
    {
        TUpdateKind kind;
        QVariant oldNr, newNr;
    };
    std::vector<Seen> seen;
    // Called for each changed record before the provider writes it. Setting applied makes the
    // provider skip its own write, and an exception turns into a reconcile error for that record.
    provider->BeforeUpdateRecord = [&](TDataSetProvider *, TDataSet *source, const TDelta &d, const TDeltaRecord &r,
                                       bool &applied) {
        EXPECT_EQ(source, query);
        // Recorded before the throw below, so the rejected record is counted in seen as well.
        seen.push_back({r.UpdateKind, d.OldValue(r, "wps_nr"), d.NewValue(r, "wps_nr")});
        if (d.NewValue(r, "wps_nr").toString() == "kaputt")
            throw EDatabaseError("vom Resolver abgelehnt");
        applied = true; // the hook wrote it; the provider writes nothing
    };
    cds->Open();
    cds->Edit();
    cds->FieldByName("wps_nr")->SetAsString("W-100");
    cds->Post();
    cds->Next();
    cds->Edit();
    cds->FieldByName("wps_nr")->SetAsString("kaputt");
    cds->Post();
    QString error;
    // The action is left as it was passed in, and the change still stays pending.
    cds->OnReconcileError = [&](TClientDataSet *, EReconcileError &e, TUpdateKind, TReconcileAction &) {
        error = e.Message();
    };
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, ukModify);
    EXPECT_EQ(seen[0].oldNr.toString(), "W-001");
    EXPECT_EQ(seen[0].newNr.toString(), "W-100");
    EXPECT_EQ(error, "vom Resolver abgelehnt");
    EXPECT_EQ(cds->ChangeCount(), 1);
    // The hook only claimed to have written the row, so the old number in the file proves that the
    // provider wrote nothing. The client took the change as applied all the same: of two changes
    // one is left.
    EXPECT_EQ(fileValue("SELECT wps_nr FROM qs_wps WHERE wps_id=1").toString(), "W-001");

    // MergeChangeLog makes the pending change the new original.
    cds->MergeChangeLog();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(cds->UpdateStatus(), usUnmodified);
    // The cursor is still on the second row, whose rejected value now counts as the original.
    EXPECT_EQ(cds->FieldByName("wps_nr")->OldValue().toString(), "kaputt");
}

TEST_F(ClientFixture, RefreshNeedsAppliedChanges)
{
    cds->Open();
    // Standing on row 2 while row 1 vanishes moves the record from position 2 to 1, so the check
    // after Refresh shows that the cursor follows the record and not its number.
    ASSERT_TRUE(cds->Locate("wps_id", 2));
    conn->Execute("UPDATE qs_wps SET dicke = 12 WHERE wps_id = 2");
    conn->Execute("DELETE FROM qs_wps WHERE wps_id = 1");
    int opens = 0;
    cds->AfterOpen = [&](TDataSet *) { ++opens; };
    cds->Refresh();
    EXPECT_EQ(opens, 0); // read again in place
    EXPECT_EQ(cds->RecordCount(), 2);
    EXPECT_EQ(cds->FieldByName("wps_id")->AsInteger(), 2);
    EXPECT_DOUBLE_EQ(cds->FieldByName("dicke")->AsFloat(), 12.0);
    cds->Edit();
    cds->FieldByName("dicke")->SetAsFloat(1);
    cds->Post();
    // Refresh refuses while a change is pending, since reading again would lose it.
    EXPECT_THROW(cds->Refresh(), EDatabaseError);
    // The record goes back to the 12.0 fetched by the refresh, not to the 8.0 of the first Open.
    cds->RevertRecord();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_DOUBLE_EQ(cds->FieldByName("dicke")->AsFloat(), 12.0);
}

TEST_F(ClientFixture, DetailFollowsTheMasterByRangeOrParameters)
{
    cds->Open();
    // Declared before the detail datasets that refer to it, so it is destroyed after them.
    TDataSource src(&form);
    src.SetDataSet(cds);

    // By range: the detail holds every row and shows those of the master.
    auto *posQuery = new TADOQuery(&form);
    posQuery->SetConnection(conn);
    posQuery->SetSQLText("SELECT * FROM qs_pos ORDER BY pos_id");
    auto *posProvider = new TDataSetProvider(&form);
    posProvider->SetDataSet(posQuery);
    TClientDataSet range(&form);
    range.SetProvider(posProvider);
    range.SetMasterSource(&src);
    range.SetMasterFields("wps_id");
    range.Open();
    // The master is on row 1, which owns positions 1 and 2; after Next it is row 2 with position 3
    // alone.
    EXPECT_EQ(range.RecordCount(), 2);
    cds->Next();
    EXPECT_EQ(range.RecordCount(), 1);
    EXPECT_EQ(range.FieldByName("text")->AsString(), "c");

    // By parameters: the detail fetches the rows of the master again.
    auto *paramQuery = new TADOQuery(&form);
    paramQuery->SetConnection(conn);
    paramQuery->SetSQLText("SELECT * FROM qs_pos WHERE wps_id = :wps_id");
    auto *paramProvider = new TDataSetProvider(&form);
    paramProvider->SetDataSet(paramQuery);
    TClientDataSet fetched(&form);
    fetched.SetProvider(paramProvider);
    // The parameter carries the name of the master field, which is how the master's value gets
    // into the query.
    fetched.SetCommandText("SELECT * FROM qs_pos WHERE wps_id = :wps_id");
    fetched.SetMasterSource(&src);
    fetched.SetMasterFields("wps_id");
    fetched.Open();
    EXPECT_EQ(fetched.RecordCount(), 1);
    cds->First();
    EXPECT_EQ(fetched.RecordCount(), 2);

    // A replacement master link keeps the master source.
    struct CountingLink : TMasterDataLink
    {
        using TMasterDataLink::TMasterDataLink;
        int events = 0;
        void DataEvent(TDataEvent event, qintptr info) override
        {
            ++events;
            // Passing the event on keeps the base behaviour; counting alone would leave the detail
            // on its old rows.
            TMasterDataLink::DataEvent(event, info);
        }
    };
    auto link = std::make_unique<CountingLink>(&range);
    // The unique_ptr is moved away below, so this pointer is kept for reading the count. It is
    // valid as long as range holds the link.
    CountingLink *raw = link.get();
    // The handler is taken from the current link while that still exists, because SetMasterLink
    // replaces it.
    link->OnMasterChange = range.MasterLink()->OnMasterChange;
    link->SetFieldNames("wps_id");
    range.SetMasterLink(std::move(link));
    EXPECT_EQ(range.MasterSource(), &src);
    cds->Last();
    EXPECT_GT(raw->events, 0);
    // The last master row is 3, which has no positions, so an empty detail shows that the new link
    // really drives the range.
    EXPECT_TRUE(range.IsEmpty());
}

TEST_F(ClientFixture, CreateDataSetWithoutProvider)
{
    TClientDataSet mem(&form);
    mem.AddFieldDef("id", ftInteger);
    mem.AddFieldDef("name", ftWideString, 20);
    // Builds an empty dataset from the field definitions above, which must therefore be added
    // first.
    mem.CreateDataSet();
    EXPECT_TRUE(mem.HasData());
    mem.Append();
    mem.FieldByName("id")->SetAsInteger(1);
    mem.Post();
    EXPECT_EQ(mem.ChangeCount(), 1);
    // There is no provider to send the change to. Merging is what clears the log here, and the row
    // stays.
    EXPECT_THROW(mem.ApplyUpdates(0), EDatabaseError);
    mem.MergeChangeLog();
    EXPECT_EQ(mem.ChangeCount(), 0);
    EXPECT_EQ(mem.RecordCount(), 1);
}

} // namespace
