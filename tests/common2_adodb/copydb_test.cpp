// Copying detail rows from one parent to another, and the next free
// position, on a real database file.
#include "CatalogueFixture.h"

#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlAbstractProgress.h"
#include "common2/db/utlCopyDB.h"
#include "common2/db/utlOrder.h"
#include "platform/data/DBClient.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace {

// Copies detail rows from one parent to another and computes next positions, then checks the
// stored rows with direct SELECTs. The fixture empties qs_naht, sets its stored key to 100 and
// registers this progress class, so that a copy draws keys from 101 and any progress indicator it
// creates is this spy. The routine creates the object itself, which is why the values are static:
// the tests have no instance to ask. addSeams supplies the originals, and recorder() collects the
// progress callbacks in calls.
class ProgressSpy : public IKvcProgress
{
public:
    void Start(int steps) override { started = steps; }
    void SetPosition(int position) override { last = position; }
    static inline int started = -1;
    static inline int last = -1;
};

// One progress callback without its dataset. Stage 0 reports the rows found, stage 1 the originals
// and copies together: 40 and then 80 for a full copy of 40 rows.
struct ProgressCall
{
    int stage;
    int count;
    QVariant parent;
};

class CopyDetails : public CatalogueDatabase
{
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        // Static values outlive a test; -1 stands for "not called".
        ProgressSpy::started = ProgressSpy::last = -1;
        ProgressClass = []() -> TkvcInterfacedObject * { return new ProgressSpy; };
        // Key 100 lies above the ids addSeams gives by default, so drawn keys cannot collide with
        // the originals.
        native(QStringLiteral("DELETE FROM qs_naht; INSERT INTO qs_keysv VALUES ('qs_naht', 100);"));
    }
    void TearDown() override
    {
        // The factory is global and would hand the spy to later tests.
        ProgressClass = nullptr;
        CatalogueDatabase::TearDown();
    }
    // Adds seams numbered from N-1 at positions 10, 20 and so on, with ids from firstId. With a
    // count of 3 the last one is N-3 at position 30.
    void addSeams(int wps, int count, int firstId = 1)
    {
        QString sql;
        for (int i = 0; i < count; ++i)
            sql += QStringLiteral("INSERT INTO qs_naht (naht_id, naht_nr, wps_id, werkstoff_id, pos) "
                                  "VALUES (%1, 'N-%2', %3, 1, %4);")
                       .arg(firstId + i)
                       .arg(i + 1)
                       .arg(wps)
                       .arg((i + 1) * 10);
        native(sql);
    }
    int seams(int wps) const
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht WHERE wps_id = %1").arg(wps));
    }
    TCopyProgressProc recorder()
    {
        return [this](int stage, int count, TDataSet *, const QVariant &parent) {
            calls.push_back({stage, count, parent});
        };
    }
    std::vector<ProgressCall> calls;
};

TEST_F(CopyDetails, FortyRowsCopyWholeWithNewKeysAndNoProgressIndicator)
{
    addSeams(1, 40);
    QList<QPair<int, int>> copied;
    // The last two arguments are the new parent and then the old one: rows of 1 are copied to 2.
    const bool ok = CopyDetailRecords(
        QStringLiteral("kv.qs_naht"), QStringLiteral("naht_id"), QStringLiteral("wps_id"), QString(),
        cpoPatterns | cpoAllFields, QStringLiteral("-naht_id"), recorder(), {},
        [&](const QVariant &oldKey, const QVariant &newKey, TDataSet *) {
            copied << qMakePair(oldKey.toInt(), newKey.toInt());
        },
        2, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(seams(1), 40);
    EXPECT_EQ(seams(2), 40);
    ASSERT_EQ(copied.size(), 40);
    EXPECT_EQ(copied.first(), qMakePair(1, 101));
    EXPECT_EQ(copied.last(), qMakePair(40, 140));
    // The copies hold the values of their originals.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht a JOIN qs_naht b ON a.naht_nr = b.naht_nr "
                                       "AND a.pos = b.pos AND a.werkstoff_id = b.werkstoff_id "
                                       "WHERE a.wps_id = 1 AND b.wps_id = 2")),
              40);
    ASSERT_EQ(calls.size(), size_t(2));
    EXPECT_EQ(calls[0].stage, 0);
    EXPECT_EQ(calls[0].count, 40);
    EXPECT_EQ(calls[0].parent.toInt(), 2);
    EXPECT_EQ(calls[1].stage, 1);
    EXPECT_EQ(calls[1].count, 80);
    // Forty rows are the most that still run without an indicator; the next test starts one with
    // 41.
    EXPECT_EQ(ProgressSpy::started, -1);
}

TEST_F(CopyDetails, FortyOneRowsRequestAProgressIndicator)
{
    addSeams(1, 41);
    EXPECT_TRUE(CopyDetailRecords(QStringLiteral("kv.qs_naht"), QStringLiteral("naht_id"), QStringLiteral("wps_id"),
                                  QString(), cpoPatterns | cpoAllFields, QStringLiteral("-naht_id"), {}, {}, {}, 2, 1));
    EXPECT_EQ(seams(2), 41);
    EXPECT_EQ(ProgressSpy::started, 41);
    // Positions count from 0, so the last of 41 rows reports 40.
    EXPECT_EQ(ProgressSpy::last, 40);
}

TEST_F(CopyDetails, AParentWithoutDetailsCallsNoCallback)
{
    // Parent 1 has rows while the copy reads from parent 7, so a lost parent condition would show
    // up as copied rows.
    addSeams(1, 3);
    int keys = 0;
    EXPECT_TRUE(CopyDetailRecords(
        QStringLiteral("kv.qs_naht"), QStringLiteral("naht_id"), QStringLiteral("wps_id"), QString(), cpoAllFields,
        QString(), recorder(), [&](TArrayOfVariants &, TDataSet *) { return ++keys > 0; }, {}, 2, 7));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(seams(2), 0);
}

TEST_F(CopyDetails, ExtraConditionAndOwnKeys)
{
    // Positions run from 10 to 50. The rows at 30, 40 and 50 meet the first half of the condition
    // and N-1 the second, which makes four copies.
    addSeams(1, 5);
    int next = 500;
    EXPECT_TRUE(CopyDetailRecords(
        QStringLiteral("kv.qs_naht"), QStringLiteral("naht_id"), QStringLiteral("wps_id"),
        QStringLiteral("pos > 20 OR naht_nr = 'N-1'"), cpoAllFields, QString(), {},
        [&](TArrayOfVariants &, TDataSet *ds) {
            // The callback sets the key itself and answers true, so no key is drawn and the stored
            // maximum stays at 100.
            ds->FieldByName(QStringLiteral("naht_id"))->SetAsInteger(next++);
            return true;
        },
        {}, 2, 1));
    EXPECT_EQ(seams(2), 4);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT min(naht_id) FROM qs_naht WHERE wps_id = 2")), 500);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT maxid FROM qs_keysv WHERE table_name = 'qs_naht'")), 100);
}

TEST_F(CopyDetails, ARowThatCannotBePostedIsCancelledTheOthersAreCopied)
{
    addSeams(1, 4);
    // The condition on the new parent lets the originals stay as they are and refuses a single
    // copy.
    native(QStringLiteral("CREATE TRIGGER naht_refuse BEFORE INSERT ON qs_naht WHEN NEW.naht_nr = 'N-2'"
                          " AND NEW.wps_id = 2 BEGIN SELECT RAISE(ABORT, 'refused by the database'); END;"));
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(CopyDetailRecords(QStringLiteral("kv.qs_naht"), QStringLiteral("naht_id"), QStringLiteral("wps_id"),
                                   QString(), cpoPatterns | cpoAllFields, QStringLiteral("-naht_id"), recorder(), {},
                                   {}, 2, 1));
    EXPECT_EQ(boxes.count(), 1);
    // The message names the old and the new key. The second row had already drawn 102 when its
    // insert was refused.
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("2>102"))) << boxes.last().text.toStdString();
    EXPECT_EQ(seams(2), 3);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht WHERE wps_id = 2 AND naht_nr = 'N-2'")), 0);
    ASSERT_EQ(calls.size(), size_t(2));
    // Four originals and three copies; the refused row is not counted.
    EXPECT_EQ(calls[1].count, 7);
}

TEST_F(CopyDetails, AFailingCallbackEndsTheCopyAndAnswersFalse)
{
    addSeams(1, 3);
    int after = 0;
    EXPECT_FALSE(CopyDetailRecords(
        QStringLiteral("kv.qs_naht"), QStringLiteral("naht_id"), QStringLiteral("wps_id"), QString(), cpoAllFields,
        QString(), {}, {},
        [&](const QVariant &, const QVariant &, TDataSet *) {
            ++after;
            throw Exception(QStringLiteral("stop"));
        },
        2, 1));
    // The callback runs after its row is posted. That first copy stays, and the remaining two rows
    // are not tried.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(seams(2), 1);
}

TEST_F(CopyDetails, TextParentValuesAreLiterals)
{
    // The apostrophe is doubled for SQL, so the stored owner is O'1. The third row has another
    // owner and must not be copied.
    native(QStringLiteral("CREATE TABLE qs_dok (dok_id INTEGER PRIMARY KEY, owner_nr TEXT(20), titel TEXT(20));"
                          "INSERT INTO qs_dok VALUES (1, 'O''1', 'a');"
                          "INSERT INTO qs_dok VALUES (2, 'O''1', 'b');"
                          "INSERT INTO qs_dok VALUES (3, 'other', 'c');"
                          "INSERT INTO qs_keysv VALUES ('qs_dok', 10);"));
    EXPECT_TRUE(CopyDetailRecords(QStringLiteral("kv.qs_dok"), QStringLiteral("dok_id"), QStringLiteral("owner_nr"),
                                  QString(), cpoAllFields, QString(), {}, {}, {}, QStringLiteral("N'2"),
                                  QStringLiteral("O'1")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_dok WHERE owner_nr = 'N''2'")), 2);
}

TEST_F(CopyDetails, WithoutAKeyFieldTheRowsAreCopiedWhole)
{
    native(QStringLiteral("CREATE TABLE qs_link (pqr_id INTEGER, wps_id INTEGER, art TEXT(5));"
                          "INSERT INTO qs_link VALUES (1, 10, 'x');"
                          "INSERT INTO qs_link VALUES (1, 11, 'y');"
                          "INSERT INTO qs_link VALUES (2, 12, 'z');"));
    int before = 0;
    // The order differs from CopyDetailRecords: the old parent comes third and the new one last.
    EXPECT_TRUE(CopyDetailRecordsNoKey(
        QStringLiteral("kv.qs_link"), QStringLiteral("pqr_id"), 1, QString(), cpoAllFields, QString(), recorder(),
        [&](TArrayOfVariants &values, TDataSet *) {
            ++before;
            // The new parent is already in the values when the callback sees them.
            EXPECT_EQ(values[0]->toInt(), 3);
        },
        3));
    EXPECT_EQ(before, 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_link WHERE pqr_id = 3 AND wps_id IN (10, 11)")), 2);
    ASSERT_EQ(calls.size(), size_t(2));
    EXPECT_EQ(calls[1].count, 4);
}

TEST_F(CopyDetails, SeveralKeyColumnsThroughATableDataset)
{
    native(QStringLiteral("INSERT INTO qs_pair VALUES (1, 1); INSERT INTO qs_pair VALUES (1, 2);"
                          "INSERT INTO qs_pair VALUES (2, 5);"));
    // The parent column is part of the key. Changing a from 1 to 3 gives (3, 1) and (3, 2), while
    // b is taken over.
    EXPECT_TRUE(CopyDetailRecordsMultiKey(QStringLiteral("kv.qs_pair"), {QStringLiteral("a"), QStringLiteral("b")},
                                          recorder(), 3, 1, QStringLiteral("a")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_pair WHERE a = 3 AND b IN (1, 2)")), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_pair")), 5);
    ASSERT_EQ(calls.size(), size_t(2));
    EXPECT_EQ(calls[0].count, 2);
    EXPECT_EQ(calls[1].count, 4);
}

TEST_F(CopyDetails, NextPositionIsTheNextMultipleOfTen)
{
    struct Case
    {
        const char *rows;
        int expected;
    };
    // Each statement works on the rows left by the one before. The maximum is rounded up to a full
    // ten and ten is added: 15 becomes 20 and then 30, 20 gives 30, and 21 becomes 30 and then 40.
    // No rows count as 0 and give 10.
    const Case cases[] = {
        {"", 10},
        {"INSERT INTO qs_naht (naht_id, wps_id, pos) VALUES (1, 1, 15);", 30},
        {"UPDATE qs_naht SET pos = 20;", 30},
        {"UPDATE qs_naht SET pos = 21;", 40},
    };
    TClientDataSet rows;
    rows.AddFieldDef(QStringLiteral("pos"), ftInteger);
    rows.CreateDataSet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        native(QString::fromLatin1(c.rows));
        // SetNextPosition writes into a field, so it needs a row being edited. Cancel drops that
        // row again, and qs_naht itself is not changed.
        rows.Append();
        EXPECT_TRUE(SetNextPosition(&rows, rows.FieldByName(QStringLiteral("pos")),
                                    QStringLiteral("kv.qs_naht WHERE wps_id = 1")));
        EXPECT_EQ(rows.FieldByName(QStringLiteral("pos"))->AsInteger(), c.expected);
        rows.Cancel();
    }
}

} // namespace
