// A database opened and keyed on a worker thread: the database handed over
// works as one opened in place, and a failed open throws what the open in
// place throws, in the thread that takes it.
#include "platform/jet/JetBackgroundOpen.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileDevice>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The key the fixture's file is made with; the failure cases also search the error messages for
// it.
const QString kKey = QStringLiteral("Hx7pQ2mRt9v");

// The extra part is joined on directly after the key, so it has to bring its own leading
// semicolon.
QString connectionString(const QString &file, const QString &key, const QString &extra = QString())
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
           + QStringLiteral(";Jet OLEDB:Database Password=") + key + extra;
}

// Gives each test a fresh keyed file with one row, made on the test's own thread before any
// background open starts.
class JetBackgroundOpenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Local to SetUp, so this connection is gone before a test opens the file itself.
        JetDatabase db;
        db.open(file, kKey, true);
        // The name column compares by JETTEXT, so a connection lacking that collation could not
        // run the comparison in the first test.
        db.executeNative(
            QStringLiteral("CREATE TABLE rows (id INTEGER PRIMARY KEY, name VARCHAR(20) COLLATE JETTEXT)"));
        db.execute(QStringLiteral("INSERT INTO rows (id, name) VALUES (1, 'Müller')"));
    }

    // Must stay above file, whose initializer calls tmp.file(): members are initialized in the
    // order they are declared.
    TempFolder tmp;
    QString file = tmp.file(QStringLiteral("keyed.mdb"));
};

TEST_F(JetBackgroundOpenTest, HandsOverADatabaseThatReadsAndWritesWithTheEnginesCollation)
{
    JetBackgroundOpen opening(connectionString(file, kKey));
    EXPECT_EQ(opening.connectionString(), connectionString(file, kKey));
    std::unique_ptr<JetDatabase> db = opening.take();
    ASSERT_TRUE(db && db->isOpen());
    db->execute(QStringLiteral("INSERT INTO rows (id, name) VALUES (2, 'mueller')"));
    // The collation and the functions were registered on the worker's connection.
    JetStatement st =
        db->prepare(QStringLiteral("SELECT id FROM rows WHERE name = 'MÜLLER' AND ucase(name) LIKE 'M*'"));
    // 'MÜLLER' finds the stored 'Müller' only if the collation ignores case, and the second
    // condition needs ucase and the * wildcard as well.
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 1);
}

TEST_F(JetBackgroundOpenTest, AFailedOpenThrowsWhatTheOpenInPlaceThrows)
{
    const QString notADatabase = tmp.file(QStringLiteral("text.mdb"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const struct
    {
        const char *what;
        QString connectionString;
    } cases[] = {
        {"wrong key", connectionString(file, QStringLiteral("Wr0ngKey123"))},
        {"missing file", connectionString(tmp.file(QStringLiteral("nothing.mdb")), kKey)},
        {"not a database", connectionString(notADatabase, kKey)},
        {"no data source", QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0")},
    };
    for (const auto &c : cases) {
        // Copies of the two errors, kept past their catch blocks; an empty one means that nothing
        // was thrown, which is asserted before either is read.
        std::optional<EJetError> inPlace, taken;
        try {
            JetDatabase db;
            db.openConnectionString(c.connectionString);
        } catch (const EJetError &e) {
            inPlace = e;
        }
        // Outside the try block on purpose: the constructor must not throw even for a hopeless
        // string, as the error belongs to take().
        JetBackgroundOpen opening(c.connectionString);
        try {
            opening.take();
        } catch (const EJetError &e) {
            taken = e;
        }
        ASSERT_TRUE(inPlace && taken) << c.what;
        EXPECT_EQ(taken->Message(), inPlace->Message()) << c.what;
        EXPECT_EQ(taken->ResultCode(), inPlace->ResultCode()) << c.what;
        // Two of the strings carry this key, and the message must not repeat it.
        EXPECT_FALSE(taken->Message().contains(kKey)) << c.what;
    }
}

TEST_F(JetBackgroundOpenTest, AReadOnlyFileOpensForReadingAsInPlace)
{
    // The fixture has already written its row, so write permission can be taken away now.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString cs = connectionString(file, kKey, QStringLiteral(";Mode=Read"));
    JetBackgroundOpen opening(cs);
    std::unique_ptr<JetDatabase> db = opening.take();
    ASSERT_TRUE(db && db->isOpen());
    EXPECT_TRUE(db->isReadOnly());
    JetStatement st = db->prepare(QStringLiteral("SELECT name FROM rows"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), QStringLiteral("Müller"));
}

TEST_F(JetBackgroundOpenTest, AnOpenNotTakenIsClosedAndLetsTheFileGo)
{
    {
        // Destroyed at the closing brace without take(), perhaps while the worker is still
        // opening, so the checks below rely on the destructor having finished with the file.
        JetBackgroundOpen opening(connectionString(file, kKey));
    }
    // The last connection to a file in WAL mode writes its journal back and removes it.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-shm")));
    JetDatabase db;
    // Opening again with the same key and finding the one row shows that the abandoned open left
    // the contents whole.
    db.open(file, kKey, false);
    JetStatement st = db.prepare(QStringLiteral("SELECT count(*) FROM rows"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 1);
}

TEST_F(JetBackgroundOpenTest, TheDatabaseIsHandedOverOnce)
{
    JetBackgroundOpen opening(connectionString(file, kKey));
    ASSERT_TRUE(opening.take());
    // The first take() emptied the object; a second one throws and does not return a null pointer.
    EXPECT_THROW(opening.take(), EJetError);
}

} // namespace
