// The settings table and the key-table synchronisation on a real database file.
#include "CatalogueFixture.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/db/utlCheckKeySvTable.h"
#include "common2/db/utlConfigTable.h"
#include "support/ScriptedMessageBoxes.h"

#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"

#include <gtest/gtest.h>
// Writes and reads settings through WriteConfigValue and ReadConfigValue, and brings stored key
// maxima up to the data with SyncKeySvTable and SyncKeySvEntry, all on a real database. Both
// fixtures build on the catalogue database: native() prepares tables, rows and triggers, the
// routine under test runs, and a direct SELECT checks what is stored. The settings routines take
// no table argument, so they depend on the name that SetUp gives the framework. One test uses a
// second connection to change a key in the middle of a synchronisation.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

using namespace catalogue;

namespace {

class ConfigTable : public CatalogueDatabase
{
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        // The primary key allows one row for each setting, so a second write of the same key has
        // to replace the first.
        native(QStringLiteral("CREATE TABLE qs_config (config_key TEXT(250) COLLATE JETTEXT PRIMARY KEY NOT NULL,"
                              " config_value TEXT(255) COLLATE JETTEXT)"));
        db.framework()->SetConfigTableName(QStringLiteral("kv.qs_config"));
    }
    // Counts straight in the table, so the check does not lean on ReadConfigValue. The key is
    // pasted into the statement as it is and must hold no apostrophe.
    int rows(const QString &key) const
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM qs_config WHERE config_key = '%1'").arg(key));
    }
};

TEST_F(ConfigTable, WriteReadOverwriteAndDelete)
{
    QString value;
    EXPECT_FALSE(ReadConfigValue(QStringLiteral("KV_DOKUSCANDIR"), value));

    EXPECT_TRUE(WriteConfigValue(QStringLiteral("KV_DOKUSCANDIR"), QStringLiteral("/srv/scan")));
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("KV_DOKUSCANDIR"), value));
    EXPECT_EQ(value, QStringLiteral("/srv/scan"));

    // A value with an apostrophe is a literal, not a part of the statement.
    EXPECT_TRUE(WriteConfigValue(QStringLiteral("KV_DOKUSCANDIR"), QStringLiteral("O'Brien's folder")));
    EXPECT_EQ(rows(QStringLiteral("KV_DOKUSCANDIR")), 1);
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("KV_DOKUSCANDIR"), value));
    EXPECT_EQ(value, QStringLiteral("O'Brien's folder"));

    // A backquote is stored once, and stays once however often the value is rewritten.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(WriteConfigValue(QStringLiteral("KV_DOKUSCANDIR"), QStringLiteral("/srv/a`b")));
        EXPECT_TRUE(ReadConfigValue(QStringLiteral("KV_DOKUSCANDIR"), value));
        EXPECT_EQ(value, QStringLiteral("/srv/a`b"));
    }
    // Looks at the stored text itself: a backquote changed on writing and changed back on reading
    // would pass the loop above unseen.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_config WHERE config_value = '/srv/a`b'")), 1);

    // Writing a null string deletes the row and still answers true, so the read that follows
    // answers false as for a key never written.
    EXPECT_TRUE(WriteConfigValue(QStringLiteral("KV_DOKUSCANDIR"), QString()));
    EXPECT_EQ(rows(QStringLiteral("KV_DOKUSCANDIR")), 0);
    EXPECT_FALSE(ReadConfigValue(QStringLiteral("KV_DOKUSCANDIR"), value));
}

TEST_F(ConfigTable, WithoutATableNameNothingIsSent)
{
    db.framework()->SetConfigTableName(QString());
    QString value;
    EXPECT_FALSE(WriteConfigValue(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(ReadConfigValue(QStringLiteral("k"), value));
}

TEST_F(ConfigTable, AFailingStatementAnswersFalse)
{
    // The trigger refuses the insert while the table stays readable, so rows() can still show that
    // nothing was stored.
    native(QStringLiteral("CREATE TRIGGER config_refuse BEFORE INSERT ON qs_config"
                          " BEGIN SELECT RAISE(ABORT, 'refused by the database'); END;"));
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(WriteConfigValue(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(rows(QStringLiteral("k")), 0);
}

// The ending is compared without regard to case and includes the underscore, so "id" alone does
// not count, nor does "_id" followed by more text.
TEST(IdColumn, LastThreeCharacters)
{
    EXPECT_TRUE(IsIdColumn(QStringLiteral("wps_id")));
    EXPECT_TRUE(IsIdColumn(QStringLiteral("WPS_ID")));
    EXPECT_FALSE(IsIdColumn(QStringLiteral("wps_idx")));
    EXPECT_FALSE(IsIdColumn(QStringLiteral("id")));
}

class KeySvSync : public CatalogueDatabase
{
protected:
    // The tests read -1 as "no row for this table", which keeps it apart from a stored maximum of
    // 0.
    int maxid(const char *table) const
    {
        return db.scalar(
            QStringLiteral("SELECT maxid FROM qs_keysv WHERE table_name = '%1'").arg(QLatin1String(table)));
    }
};

inline const char *const kEmptyKey[] = {"leer_id"};
inline const char *const kOwnKey[] = {"eigen_id"};

TEST_F(KeySvSync, RaisesStoredKeysButNeverLowersThem)
{
    // The data reach 2 in qs_werkstoff, 2 in qs_wps and 1 in qs_naht. Rewriting qs_naht with the
    // same 1 would not show in the number, so the trigger turns such a write into an error.
    native(QStringLiteral("CREATE TABLE qs_leer (leer_id INTEGER PRIMARY KEY);"
                          "CREATE TABLE qs_eigen (eigen_id INTEGER PRIMARY KEY);"
                          "INSERT INTO qs_eigen VALUES (4);"
                          "CREATE TABLE qs_eigenkeys (table_name TEXT(50) COLLATE JETTEXT PRIMARY KEY, maxid INTEGER);"
                          "INSERT INTO qs_keysv VALUES ('qs_werkstoff', 5);" // ahead of the data: stays
                          "INSERT INTO qs_keysv VALUES ('qs_wps', 1);"       // behind: raised
                          "INSERT INTO qs_keysv VALUES ('qs_naht', 1);"      // equal: not rewritten
                          "CREATE TRIGGER keysv_naht BEFORE UPDATE ON qs_keysv WHEN OLD.table_name = 'qs_naht'"
                          " BEGIN SELECT RAISE(ABORT, 'rewritten'); END;"));
    // A copy of the catalogue, so that two more entries can be appended without touching the
    // shared table.
    std::vector<TDBTableDescr> entries(kCatalogue, kCatalogue + kCount);
    // The third member names the key table. It is null here, and the new row is then expected in
    // qs_keysv.
    entries.push_back(
        {"kv", "qs_leer", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kEmptyKey, 1, nullptr, 0});
    entries.push_back(
        {"kv", "QS_EIGEN", "kv.qs_eigenkeys", nullptr, nullptr, nullptr, nullptr, nullptr, kOwnKey, 1, nullptr, 0});
    SyncKeySvTable(entries.data(), int(entries.size()));

    EXPECT_EQ(maxid("qs_werkstoff"), 5);
    EXPECT_EQ(maxid("qs_wps"), 2);
    EXPECT_EQ(maxid("qs_naht"), 1);
    EXPECT_EQ(maxid("qs_leer"), 0); // a new row for a table without rows
    // Two key columns, or a key not ending in "_id": skipped.
    EXPECT_EQ(maxid("qs_pair"), -1);
    EXPECT_EQ(maxid("qs_lage"), -1);
    // An entry's own key table, and the table name lower-cased.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT maxid FROM qs_eigenkeys WHERE table_name = 'qs_eigen'")), 4);
    // The entry with its own key table must leave no second row in the common one.
    EXPECT_EQ(maxid("qs_eigen"), -1);
}

TEST_F(KeySvSync, AKeyDrawnByAnotherProgramMeanwhileIsNeverLowered)
{
    native(QStringLiteral("INSERT INTO qs_keysv VALUES ('qs_wps', 1);"));
    // Another program draws keys of qs_wps up to 10 just as the synchronisation
    // is about to write what it read before.
    struct Race
    {
        QString path;
        bool tried = false, drawn = false;
    } race{db.fileName()};
    sqlite3 *handle = db.connection()->Engine().handle();
    ASSERT_NE(handle, nullptr);
    // SQLite calls back when a statement starts to run, which puts the other program between the
    // read and the write. The callback is a plain function pointer, so the lambda captures nothing
    // and gets its state through the context pointer.
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void *ctx, void *, void *sql) {
            auto *r = static_cast<Race *>(ctx);
            const QString text = QString::fromUtf8(static_cast<const char *>(sql));
            // The match needs the table name as a literal in the UPDATE text. If it became a bound
            // parameter, the race would not be tried and the assertion on tried would fail.
            if (r->tried || !text.startsWith(QLatin1String("UPDATE")) || !text.contains(QLatin1String("qs_wps")))
                return 0;
            // Set before the attempt, so a later matching UPDATE does not start the race again.
            r->tried = true;
            try {
                JetDatabase other;
                // Without waiting: a lock held by the synchronisation cannot be released until
                // this callback returns, on the same thread.
                other.setBusyTimeout(0);
                other.open(r->path, QString(), false);
                other.execute(QStringLiteral("UPDATE qs_keysv SET maxid = 10 WHERE table_name = 'qs_wps'"));
                r->drawn = true;
            } catch (const EJetError &) {
                // the synchronisation holds the write lock: the other program waits
            }
            return 0;
        },
        &race);
    SyncKeySvEntry(QStringLiteral("qs_wps"), QStringLiteral("wps_id"), QStringLiteral("kv.qs_keysv"));
    // Ends the trace before the checks run their own statements and before race, which the
    // callback points to, goes out of scope.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    ASSERT_TRUE(race.tried);
    // If the other program got in, its 10 must survive the write of the 2 read earlier; if it was
    // locked out, the 2 is stored.
    EXPECT_EQ(maxid("qs_wps"), race.drawn ? 10 : 2);
    EXPECT_GE(maxid("qs_wps"), 2);
}

TEST_F(KeySvSync, TheFirstFailureIsShownAndEndsTheRun)
{
    const TDBTableDescr entries[] = {
        kCatalogue[0],
        {"kv", "qs_missing", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kEmptyKey, 1, nullptr, 0},
        kCatalogue[1],
    };
    // The program's framework component: a shown failure is raised again.
    TempFolder logFolder;
    SetLogFileName(logFolder.file(QStringLiteral("test.log")));
    TkvcFramework framework;
    ScriptedMessageBoxes boxes({mbOK});
    // The box is shown once and the exception raised again stays inside SyncKeySvTable. The entry
    // before the failure keeps its result, the one after it is not reached.
    EXPECT_NO_THROW(SyncKeySvTable(entries, 3));
    SetLogFileName(QString());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(maxid("qs_werkstoff"), 2);
    EXPECT_EQ(maxid("qs_wps"), -1);
}

} // namespace
