// Drawing keys from the key table: the row per table, the first key from the
// table's largest key, the failures, and two programs drawing at once.
#include "support/AdoTestDatabase.h"

#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlStdDB.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

const char *const kChildDatabase = "TESSARO_KEYDRAW_DATABASE";
const char *const kChildCount = "TESSARO_KEYDRAW_COUNT";

class KeyDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id) VALUES (5)"));
        db.setKeyColumns(QStringLiteral("qs_wps"), {QStringLiteral("wps_id")});
        db.setKeyColumns(QStringLiteral("qs_pair"), {QStringLiteral("a"), QStringLiteral("b")});
    }
    int maxid(const QString &row) const
    {
        return db.scalar(QStringLiteral("SELECT maxid FROM qs_keysv WHERE table_name = '%1'").arg(row));
    }
    int keyRows() const { return db.scalar(QStringLiteral("SELECT count(*) FROM qs_keysv")); }

    AdoTestDatabase db;
};

TEST_F(KeyDraw, FirstKeyFollowsTheTableThenTheRow)
{
    const QString keyTable = db.framework()->KeySvTableName();
    EXPECT_EQ(GetKeySvPrimaryKey(QStringLiteral("kv.qs_wps"), keyTable, QStringLiteral("kv")), 6);
    EXPECT_EQ(maxid(QStringLiteral("qs_wps")), 6);
    // Without the owner and in capitals: the same row.
    EXPECT_EQ(GetKeySvPrimaryKey(QStringLiteral("QS_WPS"), keyTable, QString()), 7);
    EXPECT_EQ(maxid(QStringLiteral("qs_wps")), 7);
    EXPECT_EQ(keyRows(), 1);
    // Through the services: the framework's key table and owner.
    EXPECT_EQ(GetPrimaryKey(QStringLiteral("kv.qs_wps")), 8);
}

TEST_F(KeyDraw, EmptyTableStartsAtOneAndEmptyOwnerUsesTheBareName)
{
    db.exec(QStringLiteral("DELETE FROM qs_wps"));
    EXPECT_EQ(GetKeySvPrimaryKey(QStringLiteral("qs_wps"), QStringLiteral("kv.qs_keysv"), QString()), 1);
    EXPECT_EQ(maxid(QStringLiteral("qs_wps")), 1);
}

TEST_F(KeyDraw, NoKeyIsAFailureAndWritesNothing)
{
    struct Case
    {
        const char *table;
        QStringList keyColumns; // empty: keep the fixture's answer
    };
    const Case cases[] = {
        {"kv.qs_pair", {}},                        // two key columns
        {"kv.qs_wps", {QStringLiteral("no_col")}}, // the max query fails
        {"kv.qs_unknown", {}},                     // the catalogue knows no key
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        if (!c.keyColumns.isEmpty())
            db.setKeyColumns(QStringLiteral("qs_wps"), c.keyColumns);
        const QString table = QString::fromLatin1(c.table);
        try {
            GetKeySvPrimaryKey(table, QStringLiteral("kv.qs_keysv"), QStringLiteral("kv"));
            ADD_FAILURE() << "a key was drawn";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot get primary key for ") + table)) << e.what();
        }
        EXPECT_EQ(keyRows(), 0);
    }
}

// Run only as the child of TwoProgramsNeverDrawTheSameKey: draws keys from
// the database it is given and prints each one.
TEST(KeyDrawChild, DrawKeys)
{
    const QString file = qEnvironmentVariable(kChildDatabase);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of the two-program test";
    const int count = qEnvironmentVariableIntValue(kChildCount);
    AdoTestDatabase db(file);
    db.setKeyColumns(QStringLiteral("qs_wps"), {QStringLiteral("wps_id")});
    for (int i = 0; i < count; ++i) {
        const int key =
            GetKeySvPrimaryKey(QStringLiteral("kv.qs_wps"), QStringLiteral("kv.qs_keysv"), QStringLiteral("kv"));
        std::printf("KEY %d\n", key);
        std::fflush(stdout);
    }
}

TEST(KeyDrawTwoPrograms, NeverDrawTheSameKey)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("shared.db"));
    CreateTestDatabase(file);
    constexpr int kPerProgram = 150;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildDatabase), file);
    env.insert(QString::fromLatin1(kChildCount), QString::number(kPerProgram));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess a, b;
    for (QProcess *p : {&a, &b}) {
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KeyDrawChild.DrawKeys")});
    }
    QSet<int> keys;
    int drawn = 0;
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
        for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
            if (!line.startsWith("KEY "))
                continue;
            ++drawn;
            keys.insert(line.mid(4).trimmed().toInt());
        }
    }
    EXPECT_EQ(drawn, 2 * kPerProgram);
    EXPECT_EQ(keys.size(), 2 * kPerProgram); // no key twice
    for (int k = 1; k <= 2 * kPerProgram; ++k)
        EXPECT_TRUE(keys.contains(k)) << k;
}

} // namespace
