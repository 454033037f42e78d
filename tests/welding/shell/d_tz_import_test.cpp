// The old-data takeover through an ODBC data source (the SQLite ODBC driver
// over an old database the test makes): a dated backup first, then every
// table emptied and filled in one transaction, columns by name, the key
// table last; "No", a failure mid-copy, open windows or a missing
// administrator's login leave everything as it was.
#include "support/DeliveredDatabase.h"
#include "support/MissingModules.h"
#include "support/ModalWindows.h"
#include "support/ScriptedMessageBoxes.h"

#include "welding/shell/d_tz_import.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/dm_tz_old_bde.h"
#include "welding/shell/m_qs_main.h"

#include "common/utlStdForm.h"

#include "common/w_com_perm_ado.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A document window that may refuse to close.
class StubbornDocument : public TkvcForm, public IKvcCloseQueryHandler
{
public:
    explicit StubbornDocument(QWidget *parent = nullptr) : TkvcForm(parent)
    {
        setObjectName(QStringLiteral("StubbornDocument"));
    }
    // Read anew at each close query, so a test can let the same window refuse first and agree
    // later.
    bool refuse = false;
    bool HasCloseQueryHandler() const override { return true; }
    void CloseQueryHandler(QObject *, bool &canClose) override { canClose = !refuse; }
};
// A QPointer turns null when its window is deleted, which lets a test tell a closed and deleted
// document from one that is still there.
QPointer<StubbornDocument> stubborn;

const char *const kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Maps a column type of the new database to one for the old database by looking for parts of its
// name. The first match wins and anything else becomes text: "INTEGER" gives INTEGER, "DATETIME"
// gives TIMESTAMP, and "VARCHAR(40)" matches nothing and gives VARCHAR(255). BIT is compared as a
// whole name, the others as parts.
QString oldType(const QString &declType)
{
    const QString t = declType.toUpper();
    if (t.contains(QLatin1String("INT")) || t == QLatin1String("BIT") || t.contains(QLatin1String("COUNTER")))
        return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return QStringLiteral("TIMESTAMP");
    if (t.contains(QLatin1String("BINARY")) || t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("IMAGE"))
        || t.contains(QLatin1String("OLE")))
        return QStringLiteral("BLOB");
    if (t.contains(QLatin1String("DOUBLE")) || t.contains(QLatin1String("FLOAT")) || t.contains(QLatin1String("REAL"))
        || t.contains(QLatin1String("SINGLE")) || t.contains(QLatin1String("CURRENCY"))
        || t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL")))
        return QStringLiteral("DOUBLE");
    return QStringLiteral("VARCHAR(255)");
}

// Gives each test its own delivered database with one marker row, and an old database with known
// rows to take over. The administrator is logged in, as ShowImportDlg demands. A test gets its
// dialog from connected(), clicks b_ok and then compares both sides.
class Takeover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp here and the test body does not run. TearDown still does, with
        // dm null, and resetting a null pointer does nothing.
        if (!QFileInfo::exists(QLatin1String(kDriver)))
            GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        delivered.writeKeyFile();
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        // The target's own rows, which the takeover replaces.
        target().execute("INSERT INTO qs_stoff (werkstoff_id, bezeichnung) VALUES (99, 'Neu')");
        // Comes after the data module has connected, because the old tables are built from the
        // columns of the target.
        makeOldDatabase();
        SetCurrentUserName(kAdministratorName);
    }
    void TearDown() override
    {
        // The user name is global and would otherwise stay logged in for the tests that follow.
        SetCurrentUserName(QString());
        dm.reset();
    }
    // The engine belongs to the connection in dm, so the reference holds only until dm is reset.
    JetDatabase &target() { return dm->db_ADO->Engine(); }
    // The driver manager reads its configuration once and keeps the drivers
    // it has loaded for the life of the process: the data sources of every
    // test stand in one configuration, written before the first connection.
    // The program's data source reaches the old database, a second one names
    // a driver that is not there (with credentials that must never show).
    static TempFolder &odbc()
    {
        // Made at the first call and kept until the process ends, so every test sees the same
        // folder and the paths in the configuration stay valid.
        static TempFolder folder;
        return folder;
    }
    static QString oldFile() { return odbc().file(QStringLiteral("alt.db")); }
    static inline const QString kMissingSource = QStringLiteral("Kavlin Tessaro ohne Treiber");
    // Runs once before the first test of the suite. It writes the list of drivers and the list of
    // data sources, then points the driver manager to them through the environment.
    static void SetUpTestSuite()
    {
        QFile inst(odbc().file(QStringLiteral("odbcinst.ini")));
        ASSERT_TRUE(inst.open(QIODevice::WriteOnly));
        inst.write(QStringLiteral("[SQLite3]\nDriver=%1\n[SQLite3 fehlt]\nDriver=%2\n")
                       .arg(QLatin1String(kDriver), odbc().file(QStringLiteral("no-such-driver.so")))
                       .toUtf8());
        inst.close();
        QFile ini(odbc().file(QStringLiteral("odbc.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Both sources name the same old file, so they differ only in the driver and in the
        // credentials of the second one.
        ini.write(QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\n[%3]\nDriver=SQLite3 fehlt\nDatabase=%2\n"
                                 "UID=altuser\nPWD=geheim123\n")
                      .arg(OldDataSourceName(), oldFile(), kMissingSource)
                      .toUtf8());
        ini.close();
        // ODBCSYSINI names the folder that holds odbcinst.ini, whereas ODBCINI names the file of
        // data sources itself.
        qputenv("ODBCSYSINI", odbc().path().toLocal8Bit());
        qputenv("ODBCINI", odbc().file(QStringLiteral("odbc.ini")).toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        qunsetenv("ODBCSYSINI");
        qunsetenv("ODBCINI");
    }
    // Every table of the takeover in the old layout, a few with rows; the
    // materials carry a column the new table no longer has.
    void makeOldDatabase()
    {
        // The folder is shared by the tests, so the file of the test before has to go first; its
        // tables would make the CREATE TABLE statements fail.
        QFile::remove(oldFile());
        JetDatabase old;
        old.open(oldFile(), QString(), true);
        for (const QString &table : TakeoverCopyOrder()) {
            QStringList cols;
            // Takes over the column names unchanged, since the takeover matches columns by name,
            // and changes only the types.
            for (const JetColumnInfo &c : target().columns(table))
                cols << c.name + QLatin1Char(' ') + oldType(c.declType);
            if (table == QLatin1String("qs_stoff"))
                cols << QStringLiteral("alte_spalte VARCHAR(20)");
            old.executeNative(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, cols.join(QStringLiteral(", "))));
        }
        // Only four tables get rows; the others stay empty. The logo holds zero bytes and a line
        // break (0D 0A), so a copy that stops at a zero or translates line ends is noticed. The
        // counter 41 lies well above the copied keys 7 and 8, which shows whether it was copied or
        // worked out anew.
        old.executeNative(QStringLiteral(
            "INSERT INTO qs_stoff (werkstoff_id, bezeichnung, alte_spalte) VALUES (7, 'S355 Größe', 'weg');"
            "INSERT INTO qs_stoff (werkstoff_id, bezeichnung) VALUES (8, 'P265GH');"
            "INSERT INTO qs_persn (schweisser_id, geburtsort, geburtsdatum) VALUES (3, 'Köln', '1980-05-17 00:00:00');"
            "INSERT INTO qs_loblb (logo_id, logo) VALUES (5, x'00FF10200D0A00');"
            "INSERT INTO qs_keysv (table_name, maxid) VALUES ('qs_stoff', 41);"));
        // Closed before a test connects to the same file through ODBC.
        old.close();
    }
    // Returns -1 when the query gives no row, so that a failed count cannot be taken for an empty
    // table. The name goes into the SQL as it stands.
    qint64 count(const QString &table)
    {
        JetStatement st = target().prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return st.step() ? st.int64(0) : -1;
    }
    QStringList backups() const
    {
        // The 2 in the pattern stands for the start of the year: it finds Tessaro2010-12-15.mdb
        // but not a file called Tessaro.mdb.
        return QDir(delivered.folder()).entryList({QStringLiteral("Tessaro2*.mdb")}, QDir::Files, QDir::Name);
    }
    // Makes the dialog in the order it needs: initialise, then the name of the source, then the
    // connection. The name has to be set before connecting, or the dialog would go to another
    // source than the test asked for.
    std::unique_ptr<Td_tz_import_dlg> connected(const QString &source = OldDataSourceName())
    {
        auto dlg = std::make_unique<Td_tz_import_dlg>(dm->db_ADO);
        dlg->initialise();
        dlg->DataModule()->SetDataSourceName(source);
        dlg->ConnectOldDatabase();
        return dlg;
    }

    // Members are destroyed in reverse order: the data module first, then the database files it
    // works on, and the units last.
    WeldingUnits units;
    DeliveredDatabase delivered;
    std::unique_ptr<TDataMod> dm;
};

// Fixes the places in the order that matter. Of the 53 tables the last is qs_keysv, the one before
// it, at index 51, is qs_bewert_prf, and qs_persn_doku follows directly after qs_peblb. A table
// added to one list has to be added to the other.
TEST_F(Takeover, CopyOrderIsTheDeleteOrderReversedWithTheKeyTableLast)
{
    const QStringList del = TakeoverDeleteOrder();
    const QStringList copy = TakeoverCopyOrder();
    ASSERT_EQ(del.size(), 53);
    ASSERT_EQ(copy.size(), 53);
    EXPECT_EQ(copy.first(), QStringLiteral("qs_auftr"));
    EXPECT_EQ(copy.last(), QStringLiteral("qs_keysv"));
    EXPECT_EQ(copy.indexOf(QStringLiteral("qs_persn_doku")), copy.indexOf(QStringLiteral("qs_peblb")) + 1);
    EXPECT_EQ(copy.at(copy.size() - 2), QStringLiteral("qs_bewert_prf"));
    for (const QString &t : del)
        EXPECT_TRUE(copy.contains(t)) << t.toStdString();
}

// Uses a fixed day so that the names are known. The first backup has no number and the second has
// _2; there is no _1. With _2 to _98 taken the next is _99, and when that is taken too the name
// comes back empty, which callers have to treat as no backup possible.
TEST_F(Takeover, BackupNamesCarryTheDateAndANumberUpTo99)
{
    const QString db = delivered.fileName();
    const QDate day(2010, 12, 15);
    const QString stem = delivered.folder() + QStringLiteral("/Tessaro2010-12-15");
    EXPECT_EQ(TakeoverBackupName(db, day), stem + QStringLiteral(".mdb"));
    // An empty file is enough, since only the existence of the name counts. The file is closed
    // when the lambda ends.
    auto touch = [](const QString &name) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(stem + QStringLiteral(".mdb"));
    EXPECT_EQ(TakeoverBackupName(db, day), stem + QStringLiteral("_2.mdb"));
    for (int n = 2; n <= 98; ++n)
        touch(stem + QStringLiteral("_%1.mdb").arg(n));
    EXPECT_EQ(TakeoverBackupName(db, day), stem + QStringLiteral("_99.mdb"));
    touch(stem + QStringLiteral("_99.mdb"));
    EXPECT_TRUE(TakeoverBackupName(db, day).isEmpty());
}

TEST_F(Takeover, OldRowsReplaceTheCurrentOnesAfterADatedBackup)
{
    // The one answer is for the question whether all current data may be deleted. The count of 1
    // checked below shows that no error box followed it.
    ScriptedMessageBoxes boxes{mbYes};
    auto dlg = connected();
    EXPECT_TRUE(dlg->LogText().contains(QStringLiteral("Sybase-Datenbank ist verbunden")));
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("b_ok"))->text(), QStringLiteral("Übernehmen"));
    dlg->b_okClick();
    ASSERT_EQ(boxes.count(), 1) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().text, QStringLiteral("Alle aktuellen Daten werden gelöscht\r\nTrotzdem fortfahren ?"));
    // Finished() goes together with the button text "Beenden": the same button that started the
    // takeover now closes the dialog.
    EXPECT_TRUE(dlg->Finished());
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("b_ok"))->text(), QStringLiteral("Beenden"));

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(backups(), QStringList{QStringLiteral("Tessaro%1.mdb").arg(today)});
    EXPECT_TRUE(dlg->LogText().contains(QStringLiteral("MS-Jet-Datenbank gespeichert in ")));
    EXPECT_TRUE(dlg->LogText().contains(QStringLiteral("kopiere qs_keysv ...")));
    // The backup holds the state before, the database the old rows.
    {
        // Opened with the same key as the original, so the backup is encrypted like it. The row 99
        // was written in SetUp and can be found only in a copy made before the tables were
        // emptied.
        JetDatabase backup;
        backup.open(delivered.folder() + QStringLiteral("/Tessaro%1.mdb").arg(today), delivered.key(), false, true);
        JetStatement st = backup.prepare("SELECT bezeichnung FROM qs_stoff WHERE werkstoff_id = 99");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.text(0), QStringLiteral("Neu"));
    }
    {
        // The two old rows, 7 and 8, are all that is left; row 99 is gone. That the copy got
        // through also shows that a column missing in the new table, alte_spalte, does not stop
        // it.
        EXPECT_EQ(count(QStringLiteral("qs_stoff")), 2);
        JetStatement st = target().prepare("SELECT bezeichnung FROM qs_stoff WHERE werkstoff_id = 7");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.text(0), QStringLiteral("S355 Größe"));
        JetStatement born = target().prepare("SELECT geburtsdatum, geburtsort FROM qs_persn WHERE schweisser_id = 3");
        ASSERT_TRUE(born.step());
        // Only the date part is compared, because the stored text may go on with a time of day.
        EXPECT_TRUE(born.text(0).startsWith(QStringLiteral("1980-05-17"))) << born.text(0).toStdString();
        EXPECT_EQ(born.text(1), QStringLiteral("Köln"));
        JetStatement logo = target().prepare("SELECT logo FROM qs_loblb WHERE logo_id = 5");
        ASSERT_TRUE(logo.step());
        EXPECT_EQ(QByteArray(logo.blob(0).data(), logo.blob(0).size()), QByteArray::fromHex("00FF10200D0A00"));
        // The key table came last: the keys go on from the old counters.
        JetStatement keys = target().prepare("SELECT maxid FROM qs_keysv WHERE table_name = 'qs_stoff'");
        ASSERT_TRUE(keys.step());
        EXPECT_EQ(keys.int64(0), 41);
        // The old key table had a single row, so a count of 1 proves that the delivered rows of
        // qs_keysv were deleted and not merged with it.
        EXPECT_EQ(count(QStringLiteral("qs_keysv")), 1);
    }
    // A second takeover on the same day writes its backup with "_2".
    boxes.answer(mbYes);
    // The first dialog has finished, so the second takeover needs a new one. Today's plain name is
    // now taken, and the backup gets the next number.
    auto again = connected();
    again->b_okClick();
    EXPECT_EQ(boxes.count(), 2) << boxes.last().text.toStdString();
    EXPECT_EQ(backups(),
              (QStringList{QStringLiteral("Tessaro%1.mdb").arg(today), QStringLiteral("Tessaro%1_2.mdb").arg(today)}));
}

// The data module's lookups are open while the tables under them are replaced. One that was open
// has to show the new rows without help from the caller, and one that is opened on demand has to
// be closed so that its next use reads afresh.
TEST_F(Takeover, TheSharedLookupsOfferTheRowsTakenOver)
{
    TDataSet *materials = dm->wqry_man_werkstoff;
    RefreshDataSet(materials);
    // Makes sure that the list really held the old row, otherwise its absence after the takeover
    // would prove nothing.
    ASSERT_TRUE(materials->Locate(QStringLiteral("werkstoff_id"), 99));
    OpenDataSet(dm->wqry_man_skizze);
    ScriptedMessageBoxes boxes{mbYes};
    auto dlg = connected();
    dlg->b_okClick();
    ASSERT_TRUE(dlg->Finished());
    // The replaced material is gone from the list, the two taken over are in it.
    EXPECT_TRUE(materials->Active());
    EXPECT_FALSE(materials->Locate(QStringLiteral("werkstoff_id"), 99));
    EXPECT_TRUE(materials->Locate(QStringLiteral("werkstoff_id"), 7));
    EXPECT_TRUE(materials->Locate(QStringLiteral("werkstoff_id"), 8));
    EXPECT_EQ(materials->RecordCount(), 2);
    // A list opened on demand is read again when it is next needed.
    EXPECT_FALSE(dm->wqry_man_skizze->Active());
}

// The question comes before the backup, so a "No" leaves no backup file, no changed row and a
// dialog that can be started again.
TEST_F(Takeover, NoLeavesEverythingAndTheDialogReady)
{
    ScriptedMessageBoxes boxes{mbNo};
    auto dlg = connected();
    const qint64 before = count(QStringLiteral("qs_stoff"));
    dlg->b_okClick();
    EXPECT_EQ(count(QStringLiteral("qs_stoff")), before);
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_FALSE(dlg->Finished());
    auto *b = dlg->findChild<QPushButton *>(QStringLiteral("b_ok"));
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(b->text(), QStringLiteral("Übernehmen"));
}

TEST_F(Takeover, AFailureMidCopyLeavesTheDatabaseAsItWasAndTheBackup)
{
    // Two answers are needed: Yes to the question and OK to the box that shows the error.
    ScriptedMessageBoxes boxes{mbYes, mbOK};
    auto dlg = connected();
    // Called before each row is copied. It lets the takeover get as far as the first row of
    // qs_persn and then throws, when tables have already been emptied.
    dlg->DataModule()->BeforeRow = [](const QString &table, int) {
        if (table == QLatin1String("qs_persn"))
            throw EDatabaseError(QStringLiteral("injected failure"));
    };
    const qint64 stoff = count(QStringLiteral("qs_stoff"));
    const qint64 keys = count(QStringLiteral("qs_keysv"));
    const qint64 kateg = count(QStringLiteral("qs_kateg"));
    dlg->b_okClick();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QStringLiteral("injected failure"));
    EXPECT_TRUE(dlg->LogText().contains(QStringLiteral("injected failure")));
    // The counts match those from before because the whole takeover is one transaction that was
    // rolled back. The next check makes sure that it is no longer open.
    EXPECT_EQ(count(QStringLiteral("qs_stoff")), stoff);
    EXPECT_EQ(count(QStringLiteral("qs_keysv")), keys);
    EXPECT_EQ(count(QStringLiteral("qs_kateg")), kateg);
    EXPECT_FALSE(dm->db_ADO->InTransaction());
    // The backup is a file of its own, outside the transaction, and stays. The dialog counts as
    // finished after a failure too.
    EXPECT_EQ(backups().size(), 1);
    EXPECT_TRUE(dlg->Finished());
}

TEST_F(Takeover, WhenEveryBackupNameIsTakenNothingIsDeletedAndTheUserIsTold)
{
    const QString stem =
        delivered.folder() + QStringLiteral("/Tessaro") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Takes all 99 names of the day: n = 1 gives the name without a number, 2 to 99 give _2 to
    // _99.
    for (int n = 1; n <= 99; ++n) {
        QFile f(stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ScriptedMessageBoxes boxes{mbYes, mbOK};
    auto dlg = connected();
    const qint64 stoff = count(QStringLiteral("qs_stoff"));
    dlg->b_okClick();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("_99"))) << boxes.last().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("qs_stoff")), stoff);
    // The log line for the deleting step is missing, so the takeover stopped before that step and
    // did not merely undo it.
    EXPECT_FALSE(dlg->LogText().contains(QStringLiteral("Entfernen von Daten")));
}

// Uses no fixture, since it needs neither the ODBC driver nor a database: connecting has to fail
// before either is reached.
TEST(TakeoverModule, WithoutTheOdbcModuleConnectingNamesTheSourceAndTheMissingModule)
{
    MissingModules missing;
    Tdm_tz_old_bde_datamod dm(nullptr);
    try {
        dm.Connect();
        FAIL() << "connected without the module";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Keine Verbindung zur ODBC-Datenquelle \"Kavlin Tessaro\":\n"
                                                          "Das Programmmodul \"libtessaro_odbc.so\" fehlt")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(dm.Connected());
    // Closing a connection that was never made has to be harmless, so that cleaning up after a
    // failed Connect() needs no check.
    EXPECT_NO_THROW(dm.Disconnect());
}

TEST_F(Takeover, AMissingSourceIsLoggedWithoutItsCredentials)
{
    // No answers are prepared, because a failed connection is reported in the log only. The count
    // of 0 below confirms it.
    ScriptedMessageBoxes boxes;
    auto dlg = connected(kMissingSource);
    EXPECT_TRUE(dlg->Finished());
    EXPECT_TRUE(dlg->LogText().contains(QStringLiteral("Sybase-Datenbank ist nicht verbunden")));
    EXPECT_TRUE(dlg->LogText().contains(QStringLiteral("Kavlin Tessaro")));
    // The user and password stand in the source's entry in odbc.ini. The log may name the source
    // but must not repeat either of them.
    EXPECT_FALSE(dlg->LogText().contains(QStringLiteral("geheim123")));
    EXPECT_FALSE(dlg->LogText().contains(QStringLiteral("altuser")));
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("b_ok"))->text(), QStringLiteral("Abrechen"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(Takeover, EnglishTexts)
{
    // Set before the dialog is made, so that its title, log and button are built in English. The
    // last line of the test sets German again for those that follow.
    SetCurrentLanguage(9);
    ScriptedMessageBoxes boxes{mbNo};
    auto dlg = connected();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Transfer of old data from Sybase"));
    EXPECT_TRUE(dlg->LogText().contains(QStringLiteral("Sybase database is connected")));
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("b_ok"))->text(), QStringLiteral("Continue"));
    dlg->b_okClick();
    EXPECT_EQ(boxes.last().text, QStringLiteral("All actual data will be deleted\r\nAre you sure ?"));
    SetCurrentLanguage(7);
}

// Tries the two conditions one after the other through ShowImportDlg. Each refusal shows one box,
// and in neither case is a row changed or a backup written.
TEST_F(Takeover, OpenWindowsOrAMissingAdministratorRefuseIt)
{
    ScriptedMessageBoxes boxes{mbOK, mbOK};
    const qint64 stoff = count(QStringLiteral("qs_stoff"));
    {
        // A plain visible window is enough to count as open. It is destroyed at the end of the
        // block, so the second part fails for the missing login alone.
        QWidget other;
        other.show();
        ShowImportDlg(nullptr, dm->db_ADO);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Fenster")));
    }
    SetCurrentUserName(QString());
    int asked = 0;
    // With no user logged in, the login dialog is offered first. Cancelling it leaves the
    // administrator missing, which leads to the second message.
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [&asked](QWidget *login) {
        ++asked;
        login->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    ShowImportDlg(nullptr, dm->db_ADO);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Administrator")));
    EXPECT_EQ(count(QStringLiteral("qs_stoff")), stoff);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(Takeover, TheMainWindowClosesItsDocumentWindowsFirstAndOneThatRefusesKeepsItShut)
{
    std::unique_ptr<TMainForm> form(CreateForm<TMainForm>());
    form->show();
    // Creates the document window and stores it in the pointer that is passed in, as the ASSERT
    // below confirms.
    ShowMDIChild(stubborn);
    ASSERT_FALSE(stubborn.isNull());
    stubborn->refuse = true;
    const qint64 stoff = count(QStringLiteral("qs_stoff"));
    {
        ScriptedMessageBoxes boxes{mbOK};
        // The main window tries to close its documents before it opens the dialog. The one that
        // refuses is still open, so the message about open windows appears instead.
        form->Action(QStringLiteral("mnu_File_Import"))->trigger();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Fenster")));
    }
    EXPECT_FALSE(stubborn.isNull());
    // An agreeing window is closed and the dialog opens; it is closed unused.
    stubborn->refuse = false;
    bool shown = false;
    WhenModalShown(QStringLiteral("d_tz_import_dlg"), [&shown](QWidget *w) {
        shown = true;
        w->close();
    });
    form->Action(QStringLiteral("mnu_File_Import"))->trigger();
    EXPECT_TRUE(shown);
    // Lets pending events run, among them the deletion of a closed window. The next check accepts
    // either outcome: the document is deleted or merely hidden.
    QApplication::processEvents();
    EXPECT_TRUE(stubborn.isNull() || !stubborn->isVisible());
    EXPECT_EQ(count(QStringLiteral("qs_stoff")), stoff);
    form->SetAskOnClose(false);
}

} // namespace
