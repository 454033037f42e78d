// Results read as they are needed: a dataset reads a packet of rows on
// opening and the rest as navigation, Locate, Last, RecordCount, a filter, a
// master change or a grid need them; edits, posts and cancels before the end
// is read, rows the same program inserts meanwhile and another connection
// writing meanwhile leave one consistent set of rows.
#include "platform/data/ADODB.h"
#include "platform/data/DBClient.h"
#include "platform/data/Provider.h"
#include "platform/widgets/DBGrids.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Large enough to span several packets, so opening leaves rows unread. Some tests write out ids
// that follow from this number, such as 1003 to 1993 in the filter test.
constexpr int kRows = 2000;

// Gives each test a fresh database file with kRows rows in two tables and one connection that its
// datasets share. Helper connections of their own read or change the file behind that connection's
// back.
class OnDemandFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its folder.
        ASSERT_TRUE(tmp.isValid());
        path = tmp.file(QStringLiteral("ondemand.mdb"));
        JetDatabase db;
        // The file does not exist yet, hence true as the last argument; the helpers that open it
        // later pass false.
        db.open(path, QString(), true);
        db.executeNative(QStringLiteral(
            "CREATE TABLE qs_wps (wps_id INTEGER PRIMARY KEY, wps_nr TEXT(20) COLLATE JETTEXT NOT NULL,"
            " dicke DOUBLE);"
            "CREATE TABLE qs_pos (pos_id INTEGER PRIMARY KEY, wps_id INTEGER, text TEXT(20));"));
        // One transaction holds all 4000 inserts, so they are committed together and not one by
        // one.
        db.beginImmediate();
        JetStatement wps = db.prepareNative(QStringLiteral("INSERT INTO qs_wps VALUES (?,?,?)"));
        JetStatement pos = db.prepareNative(QStringLiteral("INSERT INTO qs_pos VALUES (?,?,?)"));
        for (int i = 1; i <= kRows; ++i) {
            // A prepared statement must be reset before it takes new values and runs again.
            wps.reset();
            wps.bindInt64(0, i);
            // Padded to four digits, so row 10 is "W-0010". The tests build the expected text from
            // the id in the same way.
            wps.bindText(1, QStringLiteral("W-%1").arg(i, 4, 10, QLatin1Char('0')));
            // The remainder gives ten values, 0 to 9, with 200 rows each; row 20 gets 0 and row
            // 1003 gets 3.
            wps.bindDouble(2, i % 10);
            wps.execute();
            pos.reset();
            pos.bindInt64(0, i);
            // Position i belongs to record i, so every master has exactly one detail row.
            pos.bindInt64(1, i);
            pos.bindText(2, QStringLiteral("p%1").arg(i));
            pos.execute();
        }
        db.commit();
        db.close();
        // Not opened here; connecting is left to the first use in a test.
        conn = new TADOConnection(&owner);
        conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
        conn->SetLoginPrompt(false);
    }

    // Returned closed, so that a test can still change settings such as the packet size before
    // Open. The owner deletes it.
    TADOQuery *query(const QString &sql)
    {
        auto *q = new TADOQuery(&owner);
        q->SetConnection(conn);
        q->SetSQLText(sql);
        return q;
    }

    // A client dataset over a provider and a query of its own.
    TClientDataSet *client(const QString &sql)
    {
        // Rows pass from the query through the provider to the client dataset. Each call builds
        // its own chain, so two clients share nothing but the connection.
        auto *provider = new TDataSetProvider(&owner);
        provider->SetDataSet(query(sql));
        auto *cds = new TClientDataSet(&owner);
        cds->SetProvider(provider);
        return cds;
    }

    // What the file holds, read past the dataset layer.
    QVariant fileValue(const QString &sql)
    {
        // A separate connection sees only what has been committed to the file, not edits still
        // held in a dataset. Without a row the result is an invalid QVariant.
        JetDatabase db;
        db.open(path, QString(), false);
        JetStatement st = db.prepare(sql);
        return st.step() ? st.value(0) : QVariant();
    }

    // Another program writing to the file meanwhile.
    void writeFromAnotherConnection(const QString &sql)
    {
        // Does not go through conn, so the datasets under test get no notice of the change.
        JetDatabase other;
        other.open(path, QString(), false);
        other.executeNative(sql);
    }

    // A client dataset over the table in id order, opened with the rest unread.
    TClientDataSet *openedClient()
    {
        TClientDataSet *cds = client("SELECT * FROM qs_wps ORDER BY wps_id");
        cds->Open();
        // An ASSERT cannot be used in a function that returns a value, so a failure here is
        // recorded and the test goes on.
        EXPECT_TRUE(cds->HasMoreRows());
        return cds;
    }

    // The ids of every record, walked from the first.
    static std::vector<int> walkIds(TDataSet *ds)
    {
        std::vector<int> ids;
        // Leaves the dataset at its end with every row read, so checks on HasMoreRows or the
        // current record belong before this call.
        for (ds->First(); !ds->Eof(); ds->Next())
            ids.push_back(ds->FieldByName("wps_id")->AsInteger());
        return ids;
    }

    // A grid over the dataset, shown and painted.
    std::unique_ptr<TwwDBGrid> shownGrid(TDataSet *ds)
    {
        // Belongs to the fixture's owner and so outlives the grid, which the test holds and
        // destroys first.
        auto *src = new TDataSource(&owner);
        src->SetDataSet(ds);
        auto grid = std::make_unique<TwwDBGrid>();
        grid->resize(600, 400);
        grid->SetDataSource(src);
        grid->show();
        // Showing and painting happen in the event loop; until it runs, the view has not asked for
        // any rows. Reading ahead may also happen here.
        QApplication::processEvents();
        return grid;
    }

    // Both counts are needed: with one row lost and another doubled, the list still has 2000
    // entries but the set only 1999.
    static void expectEachOnce(const std::vector<int> &ids, int count)
    {
        EXPECT_EQ(int(ids.size()), count);
        EXPECT_EQ(int(std::set<int>(ids.begin(), ids.end()).size()), count);
    }

    TempFolder tmp;
    QString path;
    // Declared after tmp and so destroyed before it: the connection and the datasets are gone when
    // the folder is removed.
    QObject owner;
    TADOConnection *conn = nullptr;
};

TEST_F(OnDemandFixture, OpensWithAPacketAndReadsOnAsItIsWalked)
{
    TADOQuery *q = query("SELECT * FROM qs_wps ORDER BY wps_id");
    q->Open();
    // Opening reads exactly one packet, even though the statement selects the whole table.
    EXPECT_EQ(q->loadedRowCount(), q->PacketRecords());
    EXPECT_TRUE(q->HasMoreRows());
    EXPECT_FALSE(q->IsEmpty());
    const std::vector<int> ids = walkIds(q);
    ASSERT_EQ(int(ids.size()), kRows);
    // Comparing each position finds a row lost, doubled or swapped where two packets meet. ASSERT
    // stops at the first difference instead of reporting all that follow.
    for (int i = 0; i < kRows; ++i)
        ASSERT_EQ(ids[size_t(i)], i + 1);
    EXPECT_TRUE(q->Eof());
    EXPECT_FALSE(q->HasMoreRows());
}

TEST_F(OnDemandFixture, PacketRecordsZeroReadsAllOnOpening)
{
    TADOQuery *q = query("SELECT * FROM qs_wps");
    // Zero turns packets off. It has to be set before Open, which is when the first rows are read.
    q->SetPacketRecords(0);
    q->Open();
    EXPECT_EQ(q->loadedRowCount(), kRows);
    EXPECT_FALSE(q->HasMoreRows());
}

TEST_F(OnDemandFixture, LastAndRecordCountReadTheRest)
{
    TADOQuery *q = query("SELECT * FROM qs_wps ORDER BY wps_id");
    q->Open();
    q->Last();
    EXPECT_EQ(q->FieldByName("wps_id")->AsInteger(), kRows);
    EXPECT_TRUE(q->Eof());
    // The position counts all rows, not only those of the last packet.
    EXPECT_EQ(q->RecNo(), kRows);

    TClientDataSet *cds = client("SELECT * FROM qs_wps ORDER BY wps_id");
    cds->Open();
    EXPECT_TRUE(cds->HasMoreRows());
    EXPECT_EQ(cds->RecordCount(), kRows);
    EXPECT_FALSE(cds->HasMoreRows());
    // Counting reads the rest but does not move the cursor: the first record is still current.
    EXPECT_EQ(cds->FieldByName("wps_id")->AsInteger(), 1);
}

TEST_F(OnDemandFixture, LocateAndLookupReadOnUntilFound)
{
    TClientDataSet *cds = client("SELECT * FROM qs_wps ORDER BY wps_id");
    cds->Open();
    ASSERT_TRUE(cds->HasMoreRows());
    // Row 1000 lies beyond the first packet, so the search has to read more rows and stops once it
    // has a match.
    EXPECT_TRUE(cds->Locate("wps_nr", "W-1000"));
    EXPECT_EQ(cds->FieldByName("wps_id")->AsInteger(), 1000);
    EXPECT_EQ(cds->RecNo(), 1000);
    EXPECT_TRUE(cds->HasMoreRows()); // only as far as needed
    // Lookup reads on to row 1990 but leaves the current record alone, as the check for id 1000
    // below shows.
    EXPECT_EQ(cds->Lookup("wps_id", 1990, "wps_nr").toString(), "W-1990");
    // Only the end of the result proves that a value is absent, so a failed search reads
    // everything. The record found before stays current.
    EXPECT_FALSE(cds->Locate("wps_nr", "W-9999"));
    EXPECT_FALSE(cds->HasMoreRows());
    EXPECT_EQ(cds->FieldByName("wps_id")->AsInteger(), 1000);
    // A bookmark of a row read late still leads to it.
    const TBookmark mark = cds->GetBookmark();
    cds->First();
    cds->GotoBookmark(mark);
    EXPECT_EQ(cds->FieldByName("wps_id")->AsInteger(), 1000);
    EXPECT_EQ(cds->RecordCount(), kRows);
}

TEST_F(OnDemandFixture, RowsByPositionAndRecNoReadAsFarAsAsked)
{
    TADOQuery *q = query("SELECT * FROM qs_wps ORDER BY wps_id");
    q->Open();
    // Positions given to valueAt and displayTextAt start at 0, so row 1500 holds id 1501. RecNo
    // starts at 1, so record 1800 below holds id 1800.
    EXPECT_EQ(q->valueAt(1500, 0).toInt(), 1501);
    EXPECT_EQ(q->displayTextAt(1600, 1), "W-1601");
    EXPECT_TRUE(q->HasMoreRows());
    q->SetRecNo(1800);
    EXPECT_EQ(q->FieldByName("wps_id")->AsInteger(), 1800);
    // Returns the steps really made; 1800 plus 150 gives id 1950, with no shortfall although rows
    // may have to be read on the way.
    EXPECT_EQ(q->MoveBy(150), 150);
    EXPECT_EQ(q->FieldByName("wps_id")->AsInteger(), 1950);
    EXPECT_EQ(q->rowCount(), kRows);
}

TEST_F(OnDemandFixture, FilterAppliesToRowsReadLater)
{
    TClientDataSet *cds = client("SELECT * FROM qs_wps ORDER BY wps_id");
    cds->Open();
    // Matches the ids above 1000 that end in 3, from 1003 to 1993 in steps of ten: 100 rows.
    cds->SetFilter("dicke = 3 and wps_id > 1000");
    cds->SetFiltered(true);
    // The first packet holds none of them: the dataset reads on to the first.
    EXPECT_FALSE(cds->IsEmpty());
    EXPECT_EQ(cds->FieldByName("wps_id")->AsInteger(), 1003);
    const std::vector<int> ids = walkIds(cds);
    ASSERT_EQ(ids.size(), 100u);
    EXPECT_EQ(ids.back(), 1993);
    // Removing the filter brings back the rows it hid, including those that were read while it was
    // on.
    cds->SetFiltered(false);
    EXPECT_EQ(cds->RecordCount(), kRows);
}

TEST_F(OnDemandFixture, AnOrderOfTheStatementIsKeptAcrossPackets)
{
    TClientDataSet *cds = client("SELECT * FROM qs_wps ORDER BY dicke DESC, wps_id DESC");
    cds->Open();
    ASSERT_TRUE(cds->HasMoreRows());
    const std::vector<int> ids = walkIds(cds);
    ASSERT_EQ(int(ids.size()), kRows);
    EXPECT_EQ(ids.front(), 1999);
    // Each dicke value has 200 rows. The first 200 places hold dicke 9, ids 1999 down to 9; place
    // 200 starts dicke 8 with 1998; the last group is dicke 0 and ends with id 10.
    EXPECT_EQ(ids[199], 9);
    EXPECT_EQ(ids[200], 1998);
    EXPECT_EQ(ids.back(), 10);
}

TEST_F(OnDemandFixture, EditPostAndCancelBeforeTheEndIsRead)
{
    TADOQuery *q = query("SELECT * FROM qs_wps ORDER BY wps_id");
    q->Open();
    q->SetRecNo(10);
    q->Edit();
    q->FieldByName("wps_nr")->SetAsString("geändert");
    // Cancel restores the value from the loaded row and must not read the rest to do so.
    q->Cancel();
    EXPECT_EQ(q->FieldByName("wps_nr")->AsString(), "W-0010");
    EXPECT_TRUE(q->HasMoreRows());

    q->Edit();
    q->FieldByName("wps_nr")->SetAsString("geändert");
    q->Post();
    EXPECT_EQ(q->FieldByName("wps_id")->AsInteger(), 10);
    EXPECT_EQ(q->FieldByName("wps_nr")->AsString(), "geändert");
    // The query writes to the file at Post. The client dataset below only logs its change until
    // ApplyUpdates.
    EXPECT_EQ(fileValue("SELECT wps_nr FROM qs_wps WHERE wps_id = 10").toString(), "geändert");
    expectEachOnce(walkIds(q), kRows);

    // Through a client dataset: the change log and its cancel.
    TClientDataSet *cds = client("SELECT * FROM qs_wps ORDER BY wps_id");
    cds->Open();
    cds->SetRecNo(20);
    cds->Edit();
    cds->FieldByName("dicke")->SetAsFloat(42);
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 1);
    EXPECT_TRUE(cds->HasMoreRows());
    cds->CancelUpdates();
    // Back to the loaded value: 20 leaves no remainder when divided by 10.
    EXPECT_EQ(cds->FieldByName("dicke")->AsFloat(), 0.0);
    cds->Edit();
    cds->FieldByName("dicke")->SetAsFloat(42);
    cds->Post();
    // The argument is the number of errors tolerated and the result the number that occurred, so 0
    // means that everything was written.
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    EXPECT_EQ(fileValue("SELECT dicke FROM qs_wps WHERE wps_id = 20").toDouble(), 42.0);
    // Applying the update must not move the current record.
    EXPECT_EQ(cds->FieldByName("wps_id")->AsInteger(), 20);
    expectEachOnce(walkIds(cds), kRows);
}

TEST_F(OnDemandFixture, ARowInsertedWhileTheRestIsUnreadShowsOnce)
{
    TADOQuery *q = query("SELECT * FROM qs_wps ORDER BY wps_id");
    q->Open();
    q->SetRecNo(5);
    // Insert puts the new record before the current one: it takes place 5, index 4 in the list,
    // and the old fifth row moves to place 6. It stays there although the statement's order would
    // put id 5000 last.
    q->Insert();
    q->FieldByName("wps_id")->SetAsInteger(5000);
    q->FieldByName("wps_nr")->SetAsString("W-NEU");
    q->Post();
    EXPECT_EQ(q->FieldByName("wps_id")->AsInteger(), 5000);
    std::vector<int> ids = walkIds(q);
    // The new row is in the file before the rest is read, so reading on must not bring it in a
    // second time.
    expectEachOnce(ids, kRows + 1);
    EXPECT_EQ(ids[4], 5000);

    // Appended through a client dataset: after the last row, once.
    TClientDataSet *cds = client("SELECT * FROM qs_wps ORDER BY wps_id");
    cds->Open();
    ASSERT_TRUE(cds->HasMoreRows());
    // The end of the result is still unread, yet the new record has to come after the last row of
    // the file.
    cds->Append();
    cds->FieldByName("wps_id")->SetAsInteger(6000);
    cds->FieldByName("wps_nr")->SetAsString("W-ANGEHÄNGT");
    cds->Post();
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    ids = walkIds(cds);
    // The file held 2001 rows when this client opened, 5000 among them; with 6000 there are 2002.
    expectEachOnce(ids, kRows + 2);
    EXPECT_EQ(ids.back(), 6000);
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM qs_wps").toInt(), kRows + 2);
}

TEST_F(OnDemandFixture, AnotherConnectionWritingMeanwhileLeavesTheSnapshot)
{
    TClientDataSet *cds = openedClient();
    // Another program on the same file changes rows not yet read.
    writeFromAnotherConnection(QStringLiteral("UPDATE qs_wps SET wps_nr = 'ANDERS' WHERE wps_id = 1500;"
                                              "DELETE FROM qs_wps WHERE wps_id = 1800;"
                                              "INSERT INTO qs_wps VALUES (7000, 'W-7000', 1);"));
    // The rows come from the state in which the reading began.
    EXPECT_TRUE(cds->Locate("wps_id", 1500));
    EXPECT_EQ(cds->FieldByName("wps_nr")->AsString(), "W-1500");
    EXPECT_TRUE(cds->Locate("wps_id", 1800));
    // The walk still has row 1800, deleted in the file meanwhile, and lacks the new 7000, so the
    // count stays at 2000.
    expectEachOnce(walkIds(cds), kRows);
    EXPECT_FALSE(cds->Locate("wps_id", 7000));

    // Writing afterwards works, and a refresh reads what the file holds now.
    TADOQuery *q = query("SELECT * FROM qs_wps ORDER BY wps_id");
    q->Open();
    ASSERT_TRUE(q->HasMoreRows());
    // This write uses the connection q is still reading from. The unread rows are fetched first,
    // so the change cannot get into them.
    conn->Execute("UPDATE qs_wps SET dicke = 99 WHERE wps_id = 1");
    EXPECT_FALSE(q->HasMoreRows()); // read to its end before the write
    EXPECT_EQ(q->RecordCount(), kRows);
    EXPECT_EQ(fileValue("SELECT dicke FROM qs_wps WHERE wps_id = 1").toDouble(), 99.0);
    cds->Refresh();
    // One row deleted and one inserted leave the count at 2000, so the Locate calls below have to
    // tell the new state from the old.
    EXPECT_EQ(cds->RecordCount(), kRows);
    EXPECT_TRUE(cds->Locate("wps_id", 7000));
    EXPECT_FALSE(cds->Locate("wps_id", 1800));
    EXPECT_TRUE(cds->Locate("wps_id", 1500));
    EXPECT_EQ(cds->FieldByName("wps_nr")->AsString(), "ANDERS");
}

TEST_F(OnDemandFixture, AResultOpenedAfterAnotherConnectionWroteSeesTheWrite)
{
    TClientDataSet *cds = openedClient();
    writeFromAnotherConnection(QStringLiteral("INSERT INTO qs_wps VALUES (7000, 'W-7000', 1);"));
    // A window opened now shows the file as it is; the first keeps its rows.
    TADOQuery *q = query("SELECT * FROM qs_wps WHERE wps_id = 7000");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    // The first result held on to the older state of the file. It is read to its end when the
    // second opens, so the second can start from the newer state while the first keeps its own
    // rows.
    EXPECT_FALSE(cds->HasMoreRows());
    EXPECT_EQ(cds->RecordCount(), kRows);
    EXPECT_FALSE(cds->Locate("wps_id", 7000));
}

TEST_F(OnDemandFixture, RefreshKeepsARecordReadLate)
{
    TClientDataSet *cds = client("SELECT * FROM qs_wps ORDER BY wps_id");
    cds->Open();
    // The pfInKey flag marks wps_id as the key that identifies a record.
    cds->FieldByName("wps_id")->SetProviderFlags(pfInKey | pfInWhere | pfInUpdate);
    ASSERT_TRUE(cds->Locate("wps_id", 1700));
    // Record 1700 is far beyond the first packet, so the refreshed result has to be read on until
    // it is there again.
    cds->Refresh();
    EXPECT_EQ(cds->FieldByName("wps_id")->AsInteger(), 1700);
    EXPECT_EQ(cds->RecNo(), 1700);
}

TEST_F(OnDemandFixture, MasterDetailStepsAcrossAPacket)
{
    TClientDataSet *master = client("SELECT * FROM qs_wps ORDER BY wps_id");
    master->Open();
    TDataSource src(&owner);
    src.SetDataSet(master);
    TClientDataSet *detail = client("SELECT * FROM qs_pos WHERE wps_id = :wps_id");
    detail->SetCommandText("SELECT * FROM qs_pos WHERE wps_id = :wps_id");
    // The detail's parameter has the same name as the master field that supplies its value.
    detail->SetMasterSource(&src);
    detail->SetMasterFields("wps_id");
    detail->Open();
    EXPECT_EQ(detail->FieldByName("text")->AsString(), "p1");
    // Measured instead of written out, so the test holds for another packet size. The event loop
    // does not run before the step, so nothing is read ahead and Next itself has to fetch the row.
    const int packet = master->loadedRowCount();
    ASSERT_TRUE(master->HasMoreRows());
    master->SetRecNo(packet);
    master->Next(); // the first row of the next packet
    EXPECT_EQ(master->FieldByName("wps_id")->AsInteger(), packet + 1);
    // The detail must follow a master row that was not loaded when the detail opened.
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName("text")->AsString(), QStringLiteral("p%1").arg(packet + 1));
}

TEST_F(OnDemandFixture, AGridReadsRowsAsItScrolls)
{
    TClientDataSet *cds = client("SELECT * FROM qs_wps ORDER BY wps_id");
    cds->Open();
    const std::unique_ptr<TwwDBGrid> grid = shownGrid(cds);
    TwwDBGridModel *model = grid->Model();
    // The view may have taken over fewer rows than the dataset has loaded, but never more.
    EXPECT_LE(model->rowCount(), cds->loadedRowCount());
    EXPECT_LT(cds->loadedRowCount(), kRows);
    EXPECT_TRUE(cds->HasMoreRows());
    EXPECT_TRUE(model->canFetchMore(QModelIndex()));
    // Qt views ask for further rows through this pair of calls; the loop does what scrolling to
    // the bottom would do.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    EXPECT_EQ(model->rowCount(), kRows);
    EXPECT_EQ(model->index(kRows - 1, 0).data().toString(), QString::number(kRows));
    // Moving to the last record scrolls the grid there.
    TClientDataSet *other = client("SELECT * FROM qs_wps ORDER BY wps_id");
    other->Open();
    // The grid keeps its model when the dataset changes, so the pointer taken above is still used
    // below.
    grid->DataSource()->SetDataSet(other);
    QApplication::processEvents();
    other->Last();
    // The checks on the grid come after the event loop has run, so that pending updates of the
    // view are done.
    QApplication::processEvents();
    EXPECT_EQ(model->rowCount(), kRows);
    EXPECT_EQ(grid->currentIndex().row(), kRows - 1);
}

TEST_F(OnDemandFixture, TheNextPacketIsReadWhenIdleOnceTheRowsAskedComeNearTheEnd)
{
    TADOQuery *q = query("SELECT * FROM qs_wps ORDER BY wps_id");
    q->Open();
    const int packet = q->PacketRecords();
    ASSERT_EQ(q->loadedRowCount(), packet);
    // Nothing is read ahead before the event loop runs.
    q->SetRecNo(packet - 10);
    EXPECT_EQ(q->loadedRowCount(), packet);
    QApplication::processEvents();
    EXPECT_EQ(q->loadedRowCount(), 2 * packet);
    // One packet ahead, not more: idle again, nothing further is read.
    QApplication::processEvents();
    EXPECT_EQ(q->loadedRowCount(), 2 * packet);
    // Far from the end of what is read, nothing is read ahead.
    q->SetRecNo(10);
    QApplication::processEvents();
    EXPECT_EQ(q->loadedRowCount(), 2 * packet);
    // Rows read while idle and rows read by walking must join without a gap or a repeat.
    expectEachOnce(walkIds(q), kRows);
}

TEST_F(OnDemandFixture, AGridsNextRowsAreReadBeforeItScrollsToThem)
{
    TClientDataSet *cds = openedClient();
    const std::unique_ptr<TwwDBGrid> grid = shownGrid(cds);
    TwwDBGridModel *model = grid->Model();
    // Each batch the view asks for at the end of its rows is read already;
    // the next is read while the event loop is idle.
    while (model->canFetchMore(QModelIndex())) {
        // Both numbers are taken before the fetch: the rows shown must grow while the rows read
        // stay the same.
        const int read = cds->loadedRowCount();
        const int shown = model->rowCount();
        model->fetchMore(QModelIndex());
        // Fatal on purpose: if a fetch added nothing, the loop would never end.
        ASSERT_GT(model->rowCount(), shown);
        EXPECT_EQ(cds->loadedRowCount(), read) << "rows read while scrolling to row " << shown;
        // Gives the dataset its idle time to read the next packet, so the next fetch finds its
        // rows loaded.
        QApplication::processEvents();
    }
    EXPECT_EQ(model->rowCount(), kRows);
    EXPECT_EQ(model->index(kRows - 1, 0).data().toString(), QString::number(kRows));
}

TEST_F(OnDemandFixture, ARecordBeingEditedOrInsertedIsNotReadAheadOf)
{
    // Each pass opens a new client on the same file, so the second one starts from what the first
    // has applied. Editing adds no row, hence the expected counts of 2000 and then 2001.
    for (const bool inserting : {false, true}) {
        SCOPED_TRACE(inserting ? "inserting" : "editing");
        TClientDataSet *cds = openedClient();
        const int packet = cds->loadedRowCount();
        const auto change = [&] {
            // Five rows before the end would ask for the next packet, but the change begins before
            // the event loop gets a chance to read it.
            cds->SetRecNo(packet - 5);
            if (inserting) {
                cds->Insert();
                cds->FieldByName("wps_id")->SetAsInteger(9000);
            } else {
                cds->Edit();
            }
            cds->FieldByName("wps_nr")->SetAsString("W-GEÄNDERT");
        };
        change();
        QApplication::processEvents();
        // The loaded rows must not grow under a record that is being changed; the value typed so
        // far has to survive the idle time.
        EXPECT_EQ(cds->loadedRowCount(), packet);
        EXPECT_EQ(cds->FieldByName("wps_nr")->AsString(), "W-GEÄNDERT");
        cds->Cancel();
        // Back in browse mode the next step near the end reads ahead again.
        cds->SetRecNo(packet - 5);
        QApplication::processEvents();
        EXPECT_EQ(cds->loadedRowCount(), 2 * packet);
        // Now two packets are loaded, so the same position is far from the end and the change can
        // be posted and applied with the rest unread.
        change();
        cds->Post();
        QApplication::processEvents();
        EXPECT_EQ(cds->ApplyUpdates(0), 0);
        // Run once more, so that reading left over from the post or the update would show in the
        // checks that follow.
        QApplication::processEvents();
        EXPECT_EQ(cds->FieldByName("wps_nr")->AsString(), "W-GEÄNDERT");
        expectEachOnce(walkIds(cds), inserting ? kRows + 1 : kRows);
    }
    EXPECT_EQ(fileValue("SELECT wps_nr FROM qs_wps WHERE wps_id = 9000").toString(), "W-GEÄNDERT");
}

TEST_F(OnDemandFixture, LocateAndLastAfterARowsReadAheadFindEachRowOnce)
{
    TClientDataSet *cds = openedClient();
    // The last loaded row is current, so the idle loop reads the next packet before the search
    // starts.
    cds->SetRecNo(cds->loadedRowCount());
    QApplication::processEvents();
    ASSERT_TRUE(cds->Locate("wps_nr", "W-0600"));
    EXPECT_EQ(cds->RecNo(), 600);
    QApplication::processEvents();
    // A step back into rows loaded long ago; the packets read since must not have shifted the
    // record numbers.
    ASSERT_TRUE(cds->Locate("wps_id", 300));
    EXPECT_EQ(cds->RecNo(), 300);
    cds->Last();
    EXPECT_EQ(cds->RecNo(), kRows);
    EXPECT_EQ(cds->FieldByName("wps_id")->AsInteger(), kRows);
    EXPECT_FALSE(cds->HasMoreRows());
    // With everything read, another idle loop has nothing left to add.
    QApplication::processEvents();
    EXPECT_EQ(cds->RecordCount(), kRows);
    expectEachOnce(walkIds(cds), kRows);
}

TEST_F(OnDemandFixture, RowsReadAheadComeFromTheSnapshotTheReadingBeganIn)
{
    TClientDataSet *cds = openedClient();
    writeFromAnotherConnection(QStringLiteral("UPDATE qs_wps SET wps_nr = 'ANDERS' WHERE wps_id = 400;"
                                              "DELETE FROM qs_wps WHERE wps_id = 450;"));
    // Standing on the last loaded row makes the next packet due, so the changed rows 400 and 450
    // are read ahead after the other connection wrote.
    cds->SetRecNo(cds->loadedRowCount());
    QApplication::processEvents();
    // Two packets are loaded by now, so this needs at least 225 rows in each. It makes sure that
    // row 450 came by reading ahead and not by the Locate below.
    ASSERT_GE(cds->loadedRowCount(), 450);
    EXPECT_TRUE(cds->Locate("wps_id", 400));
    EXPECT_EQ(cds->FieldByName("wps_nr")->AsString(), "W-0400");
    EXPECT_TRUE(cds->Locate("wps_id", 450));
    expectEachOnce(walkIds(cds), kRows);
}

TEST_F(OnDemandFixture, AFailureWhileReadingAheadIsReportedWhereTheRowsAreAsked)
{
    // A value the engine can only fail to make, past the first packets (the
    // table is read in its stored order, so the rows before it come first).
    TADOQuery *q = query("SELECT wps_id, CASE WHEN wps_id > 600 THEN abs(-9223372036854775807 - 1) ELSE 0 END AS x"
                         " FROM qs_wps");
    q->Open();
    const int packet = q->PacketRecords();
    q->SetRecNo(2 * packet);
    QApplication::processEvents(); // reads ahead into the failure: nothing leaves the event loop
    EXPECT_EQ(q->loadedRowCount(), 600); // what was read before it shows
    // The failure is held back, not taken for the end of the result: the dataset still says there
    // is more.
    EXPECT_TRUE(q->HasMoreRows());
    q->SetRecNo(590);
    EXPECT_EQ(q->FieldByName("wps_id")->AsInteger(), 590);
    // Record 700 lies behind the failing row, so here the caller gets the error. After that the
    // result counts as ended, with the 600 rows it has.
    EXPECT_ANY_THROW(q->SetRecNo(700));
    EXPECT_FALSE(q->HasMoreRows());
    EXPECT_EQ(q->RecordCount(), 600);
}

TEST_F(OnDemandFixture, ADatasetOpenedInsideATransactionReadsAllAtOnce)
{
    // Begun before the query opens, because that is what makes Open read all rows without waiting
    // for navigation.
    conn->BeginTrans();
    TADOQuery *q = query("SELECT * FROM qs_wps");
    q->Open();
    EXPECT_FALSE(q->HasMoreRows());
    EXPECT_EQ(q->loadedRowCount(), kRows);
    conn->RollbackTrans();
    // The rows were all loaded before the rollback and remain available after it.
    EXPECT_EQ(q->RecordCount(), kRows);
}

TEST_F(OnDemandFixture, ClosingTheConnectionKeepsTheClientsRows)
{
    TClientDataSet *cds = client("SELECT * FROM qs_wps ORDER BY wps_id");
    cds->Open();
    ASSERT_TRUE(cds->HasMoreRows());
    // Closing reads the unread rows first, since they could not be fetched without the connection.
    // The client stays open on its own copy.
    conn->Close();
    EXPECT_TRUE(cds->Active());
    EXPECT_FALSE(cds->HasMoreRows());
    EXPECT_EQ(cds->RecordCount(), kRows);
}

} // namespace
