// Several writers on one database file: other processes (this test program
// started again as a writer) and a second connection in the same process.
#include "platform/jet/JetEngine.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The parent test hands a writer its settings in these variables. A non-empty kWriterDb is also
// the switch that turns the program into a writer.
const char *const kWriterDb = "JET_TEST_WRITER_DB";
const char *const kWriterKey = "JET_TEST_WRITER_KEY";
const char *const kWriterId = "JET_TEST_WRITER_ID";
const char *const kWriterRows = "JET_TEST_WRITER_ROWS";

// Each row: take the write lock, count the shared counter up and insert a row
// numbered by it, in one immediate transaction.
int runWriter()
{
    try {
        JetDatabase db;
        db.open(qEnvironmentVariable(kWriterDb), qEnvironmentVariable(kWriterKey), false);
        // Four processes ask for one lock, so a writer must wait for its turn; 30 seconds leaves
        // room for the others to commit.
        db.setBusyTimeout(30000);
        const int id = qEnvironmentVariableIntValue(kWriterId);
        const int rows = qEnvironmentVariableIntValue(kWriterRows);
        for (int seq = 1; seq <= rows; ++seq) {
            // The lock is taken before the counter is read. If it were asked for only at the
            // UPDATE, two writers could have read the same n.
            db.beginImmediate();
            JetStatement read = db.prepare(QStringLiteral("SELECT n FROM counter"));
            if (!read.step())
                throw EJetError(QStringLiteral("counter row missing"));
            const qint64 n = read.int64(0) + 1;
            // Replacing the statement lets go of the SELECT, so no read is still open on counter
            // when the transaction writes and commits.
            read = JetStatement();
            db.execute(QStringLiteral("UPDATE counter SET n=:n"), {n});
            // The new counter value is also the ticket: a counter at 41 gives ticket 42. Because
            // ticket is UNIQUE, a value handed out twice makes the insert fail instead of passing
            // unseen.
            db.execute(QStringLiteral("INSERT INTO kv.rows (writer, seq, ticket) VALUES (:w, :s, :t)"), {id, seq, n});
            db.commit();
        }
        return 0;
    } catch (const Exception &e) {
        std::fprintf(stderr, "writer failed: %s\n", e.what());
        return 1;
    }
}

// Started as a writer, the program does that and nothing else.
struct WriterMode
{
    WriterMode()
    {
        // This runs while static objects are built, before main, so a child leaves through exit
        // without running a test or starting more writers.
        if (!qEnvironmentVariableIsEmpty(kWriterDb))
            std::exit(runWriter());
    }
} writerMode;

void createSchema(JetDatabase &db)
{
    // The counter needs its single row from the start, since the writers only update it and treat
    // a missing row as an error.
    db.executeNative(QStringLiteral(
        "CREATE TABLE rows (writer INTEGER NOT NULL, seq INTEGER NOT NULL, ticket INTEGER NOT NULL UNIQUE,"
        " PRIMARY KEY (writer, seq));"
        "CREATE TABLE counter (n INTEGER NOT NULL); INSERT INTO counter VALUES (0);"));
}

qint64 scalar(JetDatabase &db, const QString &sql)
{
    // A query without a row answers -1, which cannot be mistaken for a count of 0.
    JetStatement st = db.prepare(sql);
    return st.step() ? st.int64(0) : -1;
}

TEST(JetConcurrency, WriterProcessesLoseNoRows)
{
    TempFolder tmp;
    const QString file = tmp.file(QStringLiteral("shared.mdb"));
    const QString key = QStringLiteral("Schlüssel-42");
    {
        // The scope closes this connection before the first writer starts.
        JetDatabase db;
        db.open(file, key);
        createSchema(db);
    }
    const int writers = 4, rows = 100;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 1; w <= writers; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWriterDb), file);
        env.insert(QString::fromLatin1(kWriterKey), key);
        env.insert(QString::fromLatin1(kWriterId), QString::number(w));
        env.insert(QString::fromLatin1(kWriterRows), QString::number(rows));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {});
        procs.push_back(std::move(p));
    }
    // All writers were started before the first wait, so they overlap and really compete for the
    // lock.
    for (auto &p : procs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }

    JetDatabase db;
    db.open(file, key, false);
    // Rows, counter and distinct tickets must all come to 4 * 100 = 400. A lost update would leave
    // the counter short.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM rows")), writers * rows);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT n FROM counter")), writers * rows);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(DISTINCT ticket) FROM rows")), writers * rows);
    // HAVING keeps only writers whose last seq is not 100. When all are complete no row comes back
    // and scalar answers -1.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM rows GROUP BY writer HAVING max(seq)<>%1").arg(rows)),
              -1);
    JetStatement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), "ok");
}

TEST(JetConcurrency, SecondConnectionWaitsForTheWriteLock)
{
    TempFolder tmp;
    const QString file = tmp.file(QStringLiteral("two.mdb"));
    JetDatabase a, b;
    a.open(file);
    createSchema(a);
    b.open(file, QString(), false);
    b.setBusyTimeout(200);

    a.beginImmediate();
    a.execute(QStringLiteral("INSERT INTO rows VALUES (1, 1, 1)"));
    try {
        b.beginImmediate();
        FAIL() << "got the write lock twice";
    } catch (const EJetError &e) {
        // The low byte is the primary result code. An extended code such as 261 masks to 5 as
        // well.
        EXPECT_EQ(e.ResultCode() & 0xff, 5 /* SQLITE_BUSY */) << e.what();
    }
    // The refused begin must leave b outside a transaction, or its later begin would fail.
    EXPECT_FALSE(b.inTransaction());
    // readers still see the last committed state
    EXPECT_EQ(scalar(b, QStringLiteral("SELECT count(*) FROM rows")), 0);
    a.commit();

    b.beginImmediate();
    b.execute(QStringLiteral("INSERT INTO rows VALUES (2, 1, 2)"));
    b.commit();
    EXPECT_EQ(scalar(a, QStringLiteral("SELECT count(*) FROM rows")), 2);
}

} // namespace
