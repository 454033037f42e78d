// The secondary indexes of the delivered schema: read from its text, and
// made on a file that lacks them, as far as that file allows.
#include "support/TempFolder.h"

#include "welding/shell/SchemaIndexes.h"

#include "platform/jet/JetEngine.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

QStringList names(const QList<TSchemaIndex> &indexes)
{
    QStringList out;
    for (const TSchemaIndex &index : indexes)
        out << index.name;
    return out;
}

} // namespace

// Four statements go in and two come out: the commented-out index and the table yield nothing,
// while lower case and surrounding blanks do not hide the last line.
TEST(SchemaIndexes, ReadsEachCreateIndexLineAndNothingElse)
{
    const QList<TSchemaIndex> indexes = SchemaIndexes("-- CREATE INDEX ix_comment ON t (a);\n"
                                                      "CREATE TABLE t (a INTEGER, b INTEGER);\n"
                                                      "CREATE INDEX ix_t_a ON t (a);\n"
                                                      "  create index ix_t_b ON t (b, a);  \n");
    // Must stop the test on a mismatch, because the next check reads the second element.
    ASSERT_EQ(names(indexes), (QStringList{"ix_t_a", "ix_t_b"}));
    // The blanks around the statement and its closing semicolon are gone, but the case it was
    // written in stays.
    EXPECT_EQ(indexes[1].sql, "create index ix_t_b ON t (b, a)");
}

TEST(SchemaIndexes, TheDeliveredSchemaDeclaresThemOnce)
{
    const QStringList delivered = names(DeliveredIndexes());
    EXPECT_TRUE(delivered.contains("ix_qs_z_287_schweisser_id"));
    EXPECT_TRUE(delivered.contains("ix_qs_wpsna_wps_id"));
    // A set drops repeated names, so it is as large as the list only when no index name occurs
    // twice.
    EXPECT_EQ(QSet<QString>(delivered.begin(), delivered.end()).size(), delivered.size());
}

TEST(SchemaIndexes, AnIndexTheFileCannotHaveLeavesTheOthersStanding)
{
    TempFolder folder;
    JetDatabase db;
    db.open(folder.file("old.db"));
    // One call takes both statements, and ix_t_a is there before the tested call, so it must not
    // show up among the indexes made.
    db.executeNative("CREATE TABLE t (a INTEGER, b INTEGER); CREATE INDEX ix_t_a ON t (a)");
    const QList<TSchemaIndex> indexes = SchemaIndexes("CREATE INDEX ix_t_a ON t (a);\n"
                                                      "CREATE INDEX ix_gone ON gone (a);\n"
                                                      "CREATE INDEX ix_t_b ON t (b);\n");
    QString failure;
    // The impossible index stands in the middle of the list, so getting ix_t_b back proves that
    // the pass went on after the failure.
    EXPECT_EQ(CreateMissingIndexes(db, indexes, &failure), QStringList{"ix_t_b"});
    EXPECT_TRUE(failure.contains("ix_gone")) << failure.toStdString();
    // The failed statement must not leave a transaction open on the caller's connection.
    EXPECT_FALSE(db.inTransaction());
    // Made once: a second pass finds nothing to do but the one that cannot be.
    EXPECT_TRUE(CreateMissingIndexes(db, indexes, &failure).isEmpty());
    EXPECT_TRUE(failure.contains("ix_gone"));
}

TEST(SchemaIndexes, AFileOpenedReadOnlyIsLeftAsItIs)
{
    TempFolder folder;
    {
        // The inner block ends this writing connection before the same file is opened again below.
        JetDatabase db;
        db.open(folder.file("old.db"));
        db.executeNative("CREATE TABLE t (a INTEGER)");
    }
    JetDatabase db;
    db.open(folder.file("old.db"), QString(), false, true);
    QString failure;
    EXPECT_TRUE(CreateMissingIndexes(db, SchemaIndexes("CREATE INDEX ix_t_a ON t (a);\n"), &failure).isEmpty());
    // Table t exists, so the index could be made in a writable file; a read-only one gives an
    // empty result and no failure text.
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}
