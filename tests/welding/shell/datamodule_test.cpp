// The data module over the delivered database: the connection string and the
// deployment key, the `cs` switch, the connection error that never shows the
// key, the settings-table column fix, the shared lookups and the answers
// from the table catalogue.
#include "support/DeliveredDatabase.h"
#include "support/ScriptedMessageBoxes.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/db/utlRestrictDelete.h"
#include "common2/db/utlStdDB.h"
#include "welding/shell/TableCatalogue.h"
#include "welding/shell/dm_DataModule.h"

#include "common2/adodb/mmADOQuery.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <functional>
#include <memory>
#include <sys/stat.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

// Exercises the data module on two levels: the TEST cases call its string and key helpers
// directly, while the TEST_F cases construct a TDataMod over the fixture's delivered database. A
// typical fixture case first changes the file through a JetDatabase in an inner block, so that
// this connection is gone before the module opens the file. It then creates the scripted message
// boxes, because connecting happens while the module is being constructed, and looks at the
// connection, the lookups and the number of messages. The log hook, the interface language and the
// key store variables outlive a single test, so the cases that set them also reset them.
TEST(DataModuleText, ExtractDataSourceReturnsOnlyTheDataSource)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // The second row has a lower-case item name and blanks around the name and the value. The name
    // is matched without regard to case and the value comes back trimmed, so " C:\db\a.mdb "
    // yields "C:\db\a.mdb". The first row shows that the value ends at the semicolon and that the
    // password never comes along.
    const Case cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/t/Tessaro.mdb;Jet OLEDB:Database Password=geheim",
         "/opt/t/Tessaro.mdb"},
        {"Provider=x; data source = C:\\db\\a.mdb ;Password=y", "C:\\db\\a.mdb"},
        {"Provider=x;Password=y", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractDataSource(c.text), QString::fromUtf8(c.expected)) << c.text;
}

TEST(DataModuleText, MaterialAndGasDescriptions)
{
    struct Case
    {
        const char *group, *number, *designation, *expected;
    };
    // The number leads when there is one, followed by the group and then the designation in
    // brackets. The last row has the same text as number and designation: "S235" is not repeated
    // in brackets, but the blank after the group stays, so the expected text ends in a space.
    const Case cases[] = {
        {"8.1", "1.4301", "X5CrNi18-10", "1.4301 (8.1) (X5CrNi18-10)"},
        {"", "1.4301", "X5CrNi18-10", "1.4301 () (X5CrNi18-10)"},
        {"8.1", "", "X5CrNi18-10", "X5CrNi18-10 (8.1) "},
        {"", "", "X5CrNi18-10", "X5CrNi18-10"},
        {"1.1", "S235", "S235", "S235 (1.1) "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MaterialDescription(c.group, c.number, c.designation), QString::fromUtf8(c.expected));
    EXPECT_EQ(GasDescription("ISO 14175", "M21"), "ISO 14175 M21");
}

TEST(DataModuleText, BuiltConnectionStringNamesTheFileBesideTheProgram)
{
    const QString cs = TDataMod::BuildConnectionString("/opt/tessaro/bin/Tessaro", "abc");
    // The whole string is compared, so the order and spelling of the items are fixed here as well
    // as the path and the key. Adding an item to the built string means changing this expectation.
    EXPECT_EQ(cs, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/tessaro/bin/Tessaro.mdb;Persist Security "
                  "Info=False;Jet OLEDB:Database Password=abc;Jet OLEDB:Encrypt Database=True");
}

TEST(DataModuleText, ConnectionStringSwitchInBothForms)
{
    // The value may be joined to the switch, as here, or follow as an argument of its own, as in
    // the next call. The third call shows that a slash and capital letters are accepted too, and
    // that quotes around the value are removed.
    EXPECT_EQ(CommandLineConnectionString({"Tessaro", "-csData Source=a.mdb"}), "Data Source=a.mdb");
    EXPECT_EQ(CommandLineConnectionString({"Tessaro", "-cs", "Data Source=b.mdb"}), "Data Source=b.mdb");
    EXPECT_EQ(CommandLineConnectionString({"Tessaro", "/CS\"Data Source=c.mdb\""}), "Data Source=c.mdb");
    EXPECT_EQ(CommandLineConnectionString({"Tessaro"}), "");
}

TEST(DataModuleKey, PortableInstallKeepsTheKeyBesideTheProgram)
{
    DeliveredDatabase delivered;
    // Has to come before the two calls: the delivered folder holds no key file until it is
    // written, and reading the key back depends on it.
    delivered.writeKeyFile();
    EXPECT_EQ(DeploymentKeyFile(delivered.folder()), delivered.folder() + "/Tessaro.key");
    EXPECT_EQ(ReadDeploymentKey(delivered.folder()), delivered.key());
}

// Gives each test its own database file, so that a case may drop tables or indexes without
// touching the next one. Members are constructed in the order of their declaration and destroyed
// in reverse, so `units` is there before the database is made and until after it is gone.
class DataModule : public ::testing::Test
{
protected:
    WeldingUnits units;
    DeliveredDatabase delivered;
};

// Covers the whole start in one pass: the column repair, the connection, the lookups that open
// with it and the calculated description. The repair is judged at the end through a separate
// connection, from what the file itself then says.
TEST_F(DataModule, ConnectsWithTheDeploymentKeyAndOpensTheLookups)
{
    delivered.writeKeyFile();
    // The column fix must bring a narrow settings key back to 250 characters.
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        db.alterColumn("qs_config", "config_key", "VARCHAR(50)");
        // This row supplies the description checked below: number 1.4301, group 8.1 and
        // designation X5CrNi18-10 become "1.4301 (8.1) (X5CrNi18-10)".
        db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en2004) "
                   "VALUES (1, '1.4301', 'X5CrNi18-10', '8.1')");
    }
    // Created before the module, since a connection error would be shown during construction. No
    // answer is scripted, because this start is expected to ask nothing.
    ScriptedMessageBoxes boxes;
    TDataMod dm(nullptr, {"Tessaro"}, delivered.programFile());
    ASSERT_TRUE(dm.Connected());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(DataMod, &dm);
    // The lookups are of different classes, and a braced list in a range-for needs one element
    // type, hence the casts to the common base. A lookup that is to open with the start belongs in
    // this list.
    for (TDataSet *ds : {static_cast<TDataSet *>(dm.wqry_man_werkstoff), static_cast<TDataSet *>(dm.wqry_man_gas),
                         static_cast<TDataSet *>(dm.wqry_man_pulver), static_cast<TDataSet *>(dm.wqry_man_szw),
                         static_cast<TDataSet *>(dm.wqry_man_schweisser),
                         static_cast<TDataSet *>(dm.wqry_man_normblatt), static_cast<TDataSet *>(dm.wqry_man_firma),
                         static_cast<TDataSet *>(dm.wqry_pqr), static_cast<TDataSet *>(dm.wtbl_blob_skizze),
                         static_cast<TDataSet *>(dm.wtbl_blob_sklage), static_cast<TDataSet *>(dm.wtbl_blob_logo)})
        EXPECT_TRUE(ds->Active()) << ds->objectName().toStdString();
    // The sketch lookup stays closed after the start. Code that needs it opens it first, as the
    // sketch and layer case does with OpenDataSet.
    EXPECT_FALSE(dm.wqry_man_skizze->Active());
    EXPECT_EQ(dm.wqry_man_werkstoff->FieldByName("Calc_Descr")->AsString(), "1.4301 (8.1) (X5CrNi18-10)");
    EXPECT_FALSE(dm.wqry_man_werkstoff->FieldByName("werkstoff_id")->Visible());

    // The module gives up its connection before the file is opened again, so the column data below
    // comes from the stored schema and not from anything the module holds.
    dm.db_ADO->Close();
    JetDatabase db;
    db.open(delivered.fileName(), delivered.key(), false);
    for (const JetColumnInfo &c : db.columns("qs_config"))
        if (c.name == "config_key") {
            EXPECT_EQ(c.declType.toUpper(), "VARCHAR(250)");
            EXPECT_TRUE(c.notNull);
        }
}

// A repair that fails must not keep the user from working: the module connects, opens its lookups
// and shows nothing, and the failed statement is found in the log alone.
TEST_F(DataModule, AColumnFixThatCannotBeAppliedIsLoggedWithoutAMessage)
{
    delivered.writeKeyFile();
    // A narrow settings key holding a row without a key: the fix to
    // VARCHAR(250) NOT NULL cannot be carried out on this file.
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        db.executeNative(
            "DROP TABLE qs_config;"
            "CREATE TABLE qs_config (config_key VARCHAR(50) COLLATE JETTEXT, config_value MEMO COLLATE JETTEXT);"
            "INSERT INTO qs_config VALUES (NULL, 'x')");
    }
    // Declared outside the loop so that it gathers the log of both starts. The hook holds a
    // reference to it and has to be in place before the first module is built, because the repair
    // runs while connecting.
    QString logged;
    FrameworkGlobals.WriteLogProc = [&](const QString &text, TDebugOptions, int) {
        logged += text;
        return true;
    };
    // The second start meets the same table with the same NULL key, since the repair could not
    // change it. It has to get through just as quietly as the first.
    for (int start = 0; start < 2; ++start) {
        ScriptedMessageBoxes boxes;
        TDataMod dm(nullptr, {"Tessaro"}, delivered.programFile());
        EXPECT_TRUE(dm.Connected());
        EXPECT_EQ(boxes.count(), 0) << "start " << start;
        EXPECT_TRUE(dm.wqry_man_werkstoff->Active());
    }
    // The hook refers to the local `logged`, so it must be cleared before the test returns; a
    // later log call would otherwise write to a string that no longer exists.
    FrameworkGlobals.WriteLogProc = nullptr;
    EXPECT_TRUE(logged.contains("ALTER TABLE qs_config ALTER COLUMN config_key")) << logged.toStdString();
}

namespace {

// The secondary indexes a database file has (those the engine makes for a key aside).
QStringList secondaryIndexes(const QString &file, const QString &key)
{
    JetDatabase db;
    db.open(file, key, false, true);
    QStringList names;
    // SQLite keeps no SQL text for the indexes it makes itself for primary keys and UNIQUE
    // constraints, so the NULL test leaves those out; they could not be dropped either. Sorting by
    // name lets callers compare two results with a plain ==.
    JetStatement st = db.prepareNative("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                       "ORDER BY name");
    while (st.step())
        names << st.text(0);
    return names;
}

// A file made before the schema had its secondary indexes.
void dropSecondaryIndexes(const QString &file, const QString &key)
{
    JetDatabase db;
    db.open(file, key, false);
    // The names are collected completely, over a connection of their own that ends with the call,
    // before the first DROP INDEX runs. The loop therefore never reads the catalogue while it is
    // changing it.
    for (const QString &name : secondaryIndexes(file, key))
        db.executeNative("DROP INDEX " + name);
}

} // namespace

// Removes the secondary indexes, starts the module twice and expects the same set as at delivery.
// The first start has to create them and the second has to find nothing left to do.
TEST_F(DataModule, AnOlderFileGetsTheMissingIndexesOnceOnAReadWriteOpen)
{
    // Taken before the drop, this list is the measure for the end result. The two assertions
    // around the drop make sure there was something to remove and that it is really gone; without
    // them the final comparison could pass with nothing repaired.
    const QStringList delivered_ = secondaryIndexes(delivered.fileName(), delivered.key());
    ASSERT_FALSE(delivered_.isEmpty());
    dropSecondaryIndexes(delivered.fileName(), delivered.key());
    ASSERT_TRUE(secondaryIndexes(delivered.fileName(), delivered.key()).isEmpty());
    QStringList logged;
    FrameworkGlobals.WriteLogProc = [&](const QString &text, TDebugOptions, int) {
        logged << text;
        return true;
    };
    // Declared after `logged`, so it runs first on the way out and clears the hook while the list
    // still exists. It also works when one of the ASSERT lines leaves the test early.
    auto restore = qScopeGuard([] { FrameworkGlobals.WriteLogProc = nullptr; });
    for (int start = 0; start < 2; ++start) {
        ScriptedMessageBoxes boxes;
        TDataMod dm(nullptr, {"Tessaro", "-cs", delivered.connectionString()}, delivered.programFile());
        ASSERT_TRUE(dm.Connected()) << "start " << start;
        EXPECT_EQ(boxes.count(), 0) << "start " << start;
        EXPECT_TRUE(dm.wqry_man_werkstoff->Active());
    }
    EXPECT_EQ(secondaryIndexes(delivered.fileName(), delivered.key()), delivered_);
    const QStringList notes = logged.filter("indexes");
    // Exactly one note over two starts shows that the second one created nothing. The note has to
    // give the number of indexes and their names, of which one is checked as a sample.
    ASSERT_EQ(notes.size(), 1) << logged.join("\n").toStdString();
    EXPECT_TRUE(notes[0].contains(QString::number(delivered_.size()))) << notes[0].toStdString();
    EXPECT_TRUE(notes[0].contains("ix_qs_z_287_schweisser_id")) << notes[0].toStdString();
}

// Missing indexes cost speed but not correctness, so a file opened for reading must still connect
// and open its lookups. It has to be left as it was, without a log note about indexes.
TEST_F(DataModule, AnOlderFileOpenedReadOnlyOpensWithoutTheIndexes)
{
    dropSecondaryIndexes(delivered.fileName(), delivered.key());
    QStringList logged;
    FrameworkGlobals.WriteLogProc = [&](const QString &text, TDebugOptions, int) {
        logged << text;
        return true;
    };
    auto restore = qScopeGuard([] { FrameworkGlobals.WriteLogProc = nullptr; });
    {
        ScriptedMessageBoxes boxes;
        TDataMod dm(nullptr, {"Tessaro", "-cs", delivered.connectionString() + ";Mode=Read"}, delivered.programFile());
        ASSERT_TRUE(dm.Connected());
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_TRUE(dm.wqry_man_werkstoff->Active());
        EXPECT_TRUE(dm.wqry_man_schweisser->Active());
    }
    EXPECT_TRUE(secondaryIndexes(delivered.fileName(), delivered.key()).isEmpty());
    EXPECT_TRUE(logged.filter("indexes").isEmpty()) << logged.join("\n").toStdString();
}

// SQLite keeps its write-ahead log in a file named like the database with "-wal" added. A folder
// of that name keeps this file from being created, although the database itself can be read and
// the key is right.
TEST_F(DataModule, ADatabaseThatCannotBeWrittenBesideItSaysSoAndNamesTheFile)
{
    delivered.writeKeyFile();
    // A folder stands where the journal goes beside the file.
    ASSERT_TRUE(QDir().mkpath(delivered.fileName() + "-wal"));
    const QString folder = QFileInfo(delivered.fileName()).absolutePath();
    // Each language gets new message boxes and a new module, so a count of 1 always belongs to a
    // single start. The text must name both the file and its folder in quotes, since the folder is
    // where the writing fails, and must not contain the key.
    for (const quint16 language : {LANG_GERMAN, LANG_ENGLISH}) {
        SetCurrentLanguage(language);
        ScriptedMessageBoxes boxes({mbOK});
        TDataMod dm(nullptr, {"Tessaro"}, delivered.programFile());
        EXPECT_FALSE(dm.Connected());
        ASSERT_EQ(boxes.count(), 1);
        const QString text = boxes.last().text;
        EXPECT_TRUE(text.contains(language == LANG_GERMAN ? QStringLiteral("kann nicht beschrieben werden")
                                                          : QStringLiteral("cannot be written")))
            << text.toStdString();
        EXPECT_TRUE(text.contains("'" + delivered.fileName() + "'")) << text.toStdString();
        EXPECT_TRUE(text.contains("'" + folder + "'")) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("ADO"))) << text.toStdString();
        EXPECT_FALSE(text.contains(delivered.key()));
    }
    // Other cases compare German texts, such as the start of the connection error, so the language
    // must not stay on English after the loop.
    SetCurrentLanguage(LANG_GERMAN);
}

// Someone who copies the database file while the program is closed must get everything that was
// saved. The case writes a row through the module, lets the module go and then reads the row from
// a copy of the main file alone.
TEST_F(DataModule, ClosingLeavesTheDatabaseFileAloneAndComplete)
{
    delivered.writeKeyFile();
    {
        ScriptedMessageBoxes boxes;
        TDataMod dm(nullptr, {"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm.Connected());
        ExecSQLEx(QStringLiteral("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung) "
                                 "VALUES (7, '1.0037', 'S235JR')"),
                  sqlRawExec, kooReraise);
        // While the module is connected, a saved row may still be in the write-ahead log and not
        // in the main file. Seeing the log here makes the check after the block meaningful: it was
        // there, and closing removed it.
        EXPECT_TRUE(QFileInfo::exists(delivered.fileName() + "-wal"));
    }
    EXPECT_FALSE(QFileInfo::exists(delivered.fileName() + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(delivered.fileName() + "-shm"));
    // The file alone, as a backup copies it, holds what was saved.
    const QString copy = delivered.folder() + "/backup.mdb";
    // The copy has no companion files at all, so the row with id 7 can be found in it only if
    // closing carried the log over into the main file.
    ASSERT_TRUE(QFile::copy(delivered.fileName(), copy));
    JetDatabase db;
    db.open(copy, delivered.key(), false);
    JetStatement st = db.prepareNative(QStringLiteral("SELECT bezeichnung FROM qs_stoff WHERE werkstoff_id = 7"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), QStringLiteral("S235JR"));
}

TEST_F(DataModule, CommandLineConnectionStringReplacesTheBuiltOne)
{
    // No key file beside the program: only the given string can open the file.
    ScriptedMessageBoxes boxes;
    // The program path is altered as well, so that neither the key file nor the path derived from
    // the program could lead to the database if the given string were passed over.
    TDataMod dm(nullptr, {"Tessaro", "-cs" + delivered.connectionString()}, delivered.programFile() + "-elsewhere");
    EXPECT_TRUE(dm.Connected());
    EXPECT_EQ(boxes.count(), 0);
}

// The message has to help the user and yet give nothing away: it names the database file, but
// contains neither the key that was tried nor the one that would have worked.
TEST_F(DataModule, WrongKeyShowsTheConnectionErrorOnceWithoutTheKey)
{
    const QString wrong = QStringLiteral("Wr0ngKey123");
    // One OK is scripted for the one error expected. The count below also shows that the lookups,
    // which cannot open without a connection, add no messages of their own.
    ScriptedMessageBoxes boxes({mbOK});
    TDataMod dm(nullptr,
                {"Tessaro", "-cs",
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + delivered.fileName()
                     + ";Jet OLEDB:Database Password=" + wrong},
                delivered.programFile());
    EXPECT_FALSE(dm.Connected());
    ASSERT_EQ(boxes.count(), 1);
    const QString text = boxes.last().text;
    EXPECT_TRUE(text.startsWith("Fehler bei der Erstellung der Verbindung zur Datenbank")) << text.toStdString();
    EXPECT_TRUE(text.contains(delivered.fileName()));
    EXPECT_FALSE(text.contains(wrong));
    EXPECT_FALSE(text.contains(delivered.key()));
    EXPECT_EQ(boxes.last().type, mtError);
}

TEST_F(DataModule, MissingDatabaseShowsTheConnectionErrorOnce)
{
    ScriptedMessageBoxes boxes({mbOK});
    // The folder "nothing" does not exist, so the path built from the program name leads to no
    // file. One message is expected for the whole start, not one for each lookup.
    TDataMod dm(nullptr, {"Tessaro"}, delivered.folder() + "/nothing/Tessaro");
    EXPECT_FALSE(dm.Connected());
    EXPECT_EQ(boxes.count(), 1);
}

TEST(DataModuleText, ConnectionStringsGetTheDeploymentKeyOnly)
{
    const QString key = QStringLiteral("K3yK3yK3yK3");
    // Starts as true so that the first EXPECT_FALSE proves something: the function has to write
    // the flag even when no password was ignored. The parameter may also be left out, as the call
    // for a string with its own password shows.
    bool ignored = true;
    // From the command line: a string without a password gets the key, one with a password keeps it.
    EXPECT_EQ(ConnectionStringWithKey("Data Source=/d/a.mdb", key, cssCommandLine, &ignored),
              "Data Source=/d/a.mdb;Jet OLEDB:Database Password=" + key);
    EXPECT_FALSE(ignored);
    EXPECT_EQ(ConnectionStringWithKey("Data Source=/d/a.mdb;Jet OLEDB:Database Password=own", key, cssCommandLine),
              "Data Source=/d/a.mdb;Jet OLEDB:Database Password=own");
    // From the settings: every item but the password, and the key.
    const QString fromSettings =
        ConnectionStringWithKey("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=\"/d/b;c.mdb\";Password=set;Mode=Read",
                                key, cssSettings, &ignored);
    EXPECT_TRUE(ignored);
    // The result is parsed again instead of compared as text, so item order and quoting are left
    // open. What counts is that the semicolon inside the quoted path "/d/b;c.mdb" survives, that
    // Mode=Read still applies, and that the password "set" has given way to the key.
    const JetConnectionString cs = JetConnectionString::parse(fromSettings);
    EXPECT_EQ(cs.dataSource, "/d/b;c.mdb");
    EXPECT_EQ(cs.password, key);
    EXPECT_TRUE(cs.readOnly);
    EXPECT_FALSE(fromSettings.contains("set;"));
    EXPECT_EQ(ConnectionStringWithKey("Data Source=x.mdb;Jet OLEDB:Database Password=", key, cssSettings, &ignored),
              "Data Source=x.mdb;Jet OLEDB:Database Password=" + key);
    EXPECT_FALSE(ignored);
    // "Pwd" counts as a password item too and is taken out, while the items around it keep their
    // order.
    EXPECT_EQ(ConnectionStringWithoutPassword("Data Source=x.mdb;Pwd=p;Mode=Read"), "Data Source=x.mdb;Mode=Read");
}

// The key store folders of one test: the user's and the machine-wide one.
class KeyStoreFolders
{
public:
    // Acts on code that reads the variables afterwards, so an object of this class has to exist
    // before a setting is written or a module is built.
    KeyStoreFolders(const QString &user, const QString &machine)
    {
        qputenv("TESSARO_KEYSTORE_DIR", QFile::encodeName(user));
        qputenv("TESSARO_KEYSTORE_MACHINE_DIR", QFile::encodeName(machine));
    }
    // Leaves both variables unset, whatever they held before. Declared after the temporary folder
    // in the tests, the object is destroyed first, so the variables never point to a folder
    // already removed.
    ~KeyStoreFolders()
    {
        qunsetenv("TESSARO_KEYSTORE_DIR");
        qunsetenv("TESSARO_KEYSTORE_MACHINE_DIR");
    }
};

TEST_F(DataModule, CommandLineStringWithoutPasswordOpensWithTheDeploymentKey)
{
    TempFolder stores;
    KeyStoreFolders folders(stores.file("user"), stores.file("machine"));
    delivered.writeKeyFile();
    ScriptedMessageBoxes boxes;
    // The string names the file but brings no password, so the connection can succeed only with
    // the key from the key file written above.
    TDataMod dm(nullptr, {"Tessaro", "-cs", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + delivered.fileName()},
                delivered.programFile());
    EXPECT_TRUE(dm.Connected());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DataModule, CommandLineStringWithItsOwnPasswordUsesIt)
{
    TempFolder stores;
    KeyStoreFolders folders(stores.file("user"), stores.file("machine"));
    delivered.writeKeyFile(); // the right key is there, but the given password wins
    ScriptedMessageBoxes boxes({mbOK});
    TDataMod dm(nullptr,
                {"Tessaro", "-cs", "Data Source=" + delivered.fileName() + ";Jet OLEDB:Database Password=Wr0ngKey123"},
                delivered.programFile());
    // The failure is the proof: had the module fallen back to the right key beside the program, it
    // would have connected. A password given on the command line is used as it is, even when it is
    // wrong.
    EXPECT_FALSE(dm.Connected());
    EXPECT_EQ(boxes.count(), 1);
}

namespace {

// The delivered database moved into `stores`, with the key file beside the
// program and a setting under `key` that names the moved file with a
// password of its own ("S3ttingsPw1"); empty when that cannot be set up.
QString moveBehindASetting(DeliveredDatabase &delivered, const TempFolder &stores, const QString &key)
{
    delivered.writeKeyFile();
    const QString moved = stores.file("Daten.mdb");
    // The setting is written only once the file has been moved. From then on delivered.fileName()
    // names nothing, so a module that connects must have followed the setting. Callers create
    // their KeyStoreFolders first, which keeps the setting inside the test's temporary folders.
    if (!QFile::rename(delivered.fileName(), moved)
        || !WritePrgStateStr(key, QStringLiteral("ConnectionString"),
                             "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + moved
                                 + ";Jet OLEDB:Database Password=S3ttingsPw1"))
        return QString();
    return moved;
}

} // namespace

// A setting may say where the database lies but not how to unlock it. The module has to take the
// path from the setting, discard the password there, use the deployment key instead and leave one
// log note about it, without writing either secret to the log.
TEST_F(DataModule, ASettingsStringNeverSuppliesTheKeyAndItsPasswordIsLoggedAsIgnored)
{
    TempFolder stores;
    KeyStoreFolders folders(stores.file("user"), stores.file("machine"));
    // The database lies elsewhere; the setting names it, with a password of its own.
    const QString moved = moveBehindASetting(delivered, stores, QStringLiteral("HKEY_KVC_LM\\MSJet"));
    ASSERT_FALSE(moved.isEmpty());
    QStringList log;
    FrameworkGlobals.WriteLogProc = [&](const QString &text, TDebugOptions, int) {
        log << text;
        return true;
    };
    ScriptedMessageBoxes boxes;
    {
        TDataMod dm(nullptr, {"Tessaro"}, delivered.programFile());
        EXPECT_TRUE(dm.Connected());
        EXPECT_EQ(dm.db_ADO->DataSourceName(), moved);
        // Read back once connected, the string holds no key; a reopen still works.
        EXPECT_FALSE(dm.db_ADO->ConnectionString().contains(delivered.key()));
        EXPECT_FALSE(dm.db_ADO->ConnectionString().contains("Password", Qt::CaseInsensitive));
        // The connection string read back above holds no password, so this reopen shows that the
        // connection keeps what it needs apart from the readable string.
        dm.db_ADO->Close();
        dm.db_ADO->Open();
        EXPECT_TRUE(dm.db_ADO->Connected());
    }
    // Cleared after the module's block, so whatever is logged while it closes is still caught, and
    // before `log` is examined.
    FrameworkGlobals.WriteLogProc = nullptr;
    EXPECT_EQ(boxes.count(), 0);
    // One note is expected although the database was opened twice: the password is ignored once,
    // when the string is put together, and not at each opening.
    ASSERT_EQ(log.filter("ignored").size(), 1) << log.join("\n").toStdString();
    EXPECT_FALSE(log.join("\n").contains("S3ttingsPw1"));
    EXPECT_FALSE(log.join("\n").contains(delivered.key()));
}

// The README's machine-wide set-up, installed by its script into a private
// root: the program without key or database beside it, the database in its
// data folder, the key readable by the group only, and the machine-wide
// setting naming the database. The program connects from there.
TEST_F(DataModule, MachineWideInstallConnects)
{
    const QString tool = QStringLiteral(PRGSTATE_TOOL);
    ASSERT_TRUE(QFileInfo(tool).isExecutable()) << "build the prgstate tool: " << tool.toStdString();
    delivered.writeKeyFile();
    {
        QFile program(delivered.programFile());
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
    }
    ASSERT_TRUE(QFile::copy(tool, delivered.folder() + "/prgstate"));
    // The desktop entry and the icons the build puts beside the program.
    const auto write = [](const QString &file, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(bytes);
    };
    QFile entry(SourceFile("welding/shell/tessaro.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    write(delivered.folder() + "/tessaro.desktop", entry.readAll());
    // Each icon file simply contains its own path as text. Later checks ask whether the files have
    // arrived, not what is in them; the same goes for the modules below.
    for (const char *icon : {"16x16/apps/tessaro.png", "48x48/apps/tessaro.png", "scalable/apps/tessaro.svg"})
        write(delivered.folder() + "/icons/hicolor/" + icon, icon);
    // The modules the program loads on first use.
    const QStringList modules{"libtessaro_pdfcrypt.so", "libtessaro_pdfview.so", "libtessaro_mail.so",
                              "libtessaro_scan.so",     "libtessaro_odbc.so",    "libtessaro_xlsx.so",
                              "libtessaro_dxf.so",      "libtessaro_tiff.so"};
    for (const QString &module : modules)
        write(delivered.folder() + "/" + module, module.toUtf8());
    TempFolder root;
    // The script is given the primary group of the user running the test. A user may hand files to
    // a group he belongs to, so the installation works without administrator rights.
    QProcess gid;
    gid.start("id", {"-gn"});
    ASSERT_TRUE(gid.waitForFinished(5000));
    const QString group = QString::fromUtf8(gid.readAllStandardOutput()).trimmed();
    QProcess install;
    // Joins error output with normal output, so that a failed installation shows the script's
    // complete text in the assertion message.
    install.setProcessChannelMode(QProcess::MergedChannels);
    // Every target folder lies under the temporary root, so nothing is installed into the real
    // system.
    install.start("bash", {SourceFile("scripts/install-machine-wide.sh"), "--from", delivered.folder(), "--prefix",
                           root.file("opt/tessaro"), "--data", root.file("var/lib/tessaro"), "--etc",
                           root.file("etc/xdg/Tessaro"), "--share", root.file("usr/share"), "--group", group});
    ASSERT_TRUE(install.waitForFinished(30000));
    const QString output = QString::fromUtf8(install.readAll());
    ASSERT_EQ(install.exitCode(), 0) << output.toStdString();

    const QFileInfo key(root.file("etc/xdg/Tessaro/Tessaro.key"));
    ASSERT_TRUE(key.exists());
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(key.filePath()).constData(), &st), 0);
    // The mask removes the file type bits and leaves the permissions. 0640 lets the owner read and
    // write and the group read; everyone else gets nothing, so users outside the group cannot read
    // the key.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(key.group(), group);
    EXPECT_TRUE(QFileInfo::exists(root.file("var/lib/tessaro/Tessaro.mdb")));
    for (const QString &module : modules)
        EXPECT_TRUE(QFileInfo::exists(root.file("opt/tessaro/" + module))) << module.toStdString();
    // Neither the key nor the database may lie beside the installed program. Otherwise the
    // connection at the end could succeed without the machine-wide key and setting, and the case
    // would prove nothing.
    EXPECT_FALSE(QFileInfo::exists(root.file("opt/tessaro/Tessaro.key")));
    EXPECT_FALSE(QFileInfo::exists(root.file("opt/tessaro/Tessaro.mdb")));
    QFile setting(root.file("etc/xdg/Tessaro/HKEY_LOCAL_MACHINE.json"));
    ASSERT_TRUE(setting.open(QIODevice::ReadOnly));
    const QByteArray json = setting.readAll();
    EXPECT_TRUE(json.contains("ConnectionString")) << json.toStdString();
    EXPECT_FALSE(json.contains(delivered.key().toUtf8()));
    // The desktop starts the installed program with its icon.
    QFile desktop(root.file("usr/share/applications/tessaro.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(desktop.readAll());
    // The line breaks on both sides make this match a whole line, so the entry must hold the full
    // installed path and nothing after it.
    EXPECT_TRUE(lines.contains("\nExec=" + root.file("opt/tessaro/Tessaro") + "\n")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("\nIcon=tessaro\n"));
    for (const char *icon : {"16x16/apps/tessaro.png", "48x48/apps/tessaro.png", "scalable/apps/tessaro.svg"})
        EXPECT_TRUE(QFileInfo::exists(root.file(QStringLiteral("usr/share/icons/hicolor/") + icon))) << icon;
    ASSERT_TRUE(QFile::remove(delivered.fileName())); // only the installed database is left

    KeyStoreFolders folders(root.file("home/.config/Tessaro"), root.file("etc/xdg/Tessaro"));
    // The settings are the installed program's, as when it starts.
    struct RestoreSettings
    {
        QString file = PrgStateXMLFile, key = PrgStateRegKey;
        ~RestoreSettings()
        {
            PrgStateXMLFile = file;
            PrgStateRegKey = key;
        }
    } restore;
    InitializePrgStateFor(root.file("opt/tessaro/Tessaro"));
    ScriptedMessageBoxes boxes;
    TDataMod dm(nullptr, {"Tessaro"}, root.file("opt/tessaro/Tessaro"));
    EXPECT_TRUE(dm.Connected());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dm.db_ADO->DataSourceName(), root.file("var/lib/tessaro/Tessaro.mdb"));
    EXPECT_TRUE(dm.wqry_man_werkstoff->Active());
}

TEST_F(DataModule, AnswersKeyColumnsFromTheCatalogue)
{
    ScriptedMessageBoxes boxes;
    TDataMod dm(nullptr, {"Tessaro", "-cs", delivered.connectionString()}, delivered.programFile());
    struct Case
    {
        const char *table;
        QStringList keys;
        bool found;
    };
    // Names work with and without the "kv." prefix. Keys of several columns must come back
    // complete and in this order, as in zeugnis_id before zeugnis_teil_nr. For kv.qs_wpar the
    // answer is false, and the list is then not compared.
    const Case cases[] = {
        {"kv.qs_stoff", {"werkstoff_id"}, true},
        {"qs_z_prf", {"zeugnis_id", "zeugnis_teil_nr"}, true},
        {"kv.qs_kateg", {"kategorie", "sprache", "begriff"}, true},
        {"kv.qs_wpar", {}, false},
    };
    for (const Case &c : cases) {
        QStringList cols;
        EXPECT_EQ(dm.GetPKCols(c.table, cols), c.found) << c.table;
        if (c.found) {
            EXPECT_EQ(cols, c.keys) << c.table;
        }
    }
}

// Order 2 has a seam that refers to it, order 3 has none. The same check must therefore produce a
// report for the first and none for the second, which shows that it looks at the record and not
// merely at the table.
TEST_F(DataModule, DeletingAnOrderWithSeamsIsRefused)
{
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        db.execute("INSERT INTO qs_auftr (auftrag_id, auftrags_nr) VALUES (2, 'A-2')");
        db.execute("INSERT INTO qs_auftr (auftrag_id, auftrags_nr) VALUES (3, 'A-3')");
        db.execute("INSERT INTO qs_naht (naht_id, auftrag_id, naht_nr) VALUES (10, 2, 'N-10')");
    }
    ScriptedMessageBoxes boxes;
    TDataMod dm(nullptr, {"Tessaro", "-cs", delivered.connectionString()}, delivered.programFile());
    ASSERT_TRUE(dm.Connected());
    TADOQuery q;
    q.SetConnection(dm.db_ADO);
    // The check works on the record the open query stands on, so the query selects just the order
    // to be deleted and includes its key. It is closed before the second statement is set.
    q.SetSQLText("SELECT auftrag_id, auftrags_nr FROM qs_auftr WHERE auftrag_id = 2");
    q.Open();
    QString report;
    EXPECT_TRUE(BuildRestrictReport(TableCatalogue, TableCatalogueCount, &q, report));
    q.Close();
    q.SetSQLText("SELECT auftrag_id, auftrags_nr FROM qs_auftr WHERE auftrag_id = 3");
    q.Open();
    EXPECT_FALSE(BuildRestrictReport(TableCatalogue, TableCatalogueCount, &q, report));
}

// Plants rows with high keys directly in the file and lets CheckKeySvTable catch up. With
// werkstoff_id 7 as the highest material key, maxid for qs_stoff has to be 7.
TEST_F(DataModule, KeyTableFollowsTheHighestKeysInUse)
{
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        db.execute("INSERT INTO qs_stoff (werkstoff_id, bezeichnung) VALUES (7, 'S355')");
        db.execute("INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr) VALUES (9, 1)");
    }
    ScriptedMessageBoxes boxes;
    TDataMod dm(nullptr, {"Tessaro", "-cs" + delivered.connectionString()}, delivered.programFile());
    ASSERT_TRUE(dm.Connected());
    dm.CheckKeySvTable();
    EXPECT_EQ(boxes.count(), 0);
    dm.db_ADO->Close();
    JetDatabase db;
    db.open(delivered.fileName(), delivered.key(), false);
    JetStatement st = db.prepare("SELECT maxid FROM qs_keysv WHERE table_name = 'qs_stoff'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 7);
    // qs_z_prf has a key of two columns, zeugnis_id and zeugnis_teil_nr. Although it holds a row
    // with id 9, it gets no entry in the key table.
    JetStatement prf = db.prepare("SELECT COUNT(*) FROM qs_keysv WHERE table_name = 'qs_z_prf'");
    ASSERT_TRUE(prf.step());
    EXPECT_EQ(prf.int64(0), 0);
}

TEST_F(DataModule, ReferringSeamsAreDescribedByTheirWps)
{
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung) VALUES (1, '1.4301', 'X5')");
        db.execute("INSERT INTO qs_auftr (auftrag_id, auftrags_nr, kunde) VALUES (2, 'A-77', 'Kunde K')");
        // Seam 10 uses the material as its first one and has a WPS; seam 11, added below, uses it
        // as its second one and has none. Together they cover both referring columns and both ways
        // of describing a seam.
        db.execute("INSERT INTO qs_naht (naht_id, auftrag_id, werkstoff_1) VALUES (10, 2, 1)");
        db.execute("INSERT INTO qs_wps (wps_id, naht_id, wps_nr, revision, wps_type) "
                   "VALUES (10, 10, 'W-10', 3, 'ELECTRIC')");
        db.execute("INSERT INTO qs_naht (naht_id, auftrag_id, werkstoff_2) VALUES (11, 2, 1)");
    }
    ScriptedMessageBoxes boxes;
    TDataMod dm(nullptr, {"Tessaro", "-cs" + delivered.connectionString()}, delivered.programFile());
    ASSERT_TRUE(dm.Connected());
    TADOQuery q;
    q.SetConnection(dm.db_ADO);
    q.SetSQLText("SELECT werkstoff_id, werkstoff_nr, bezeichnung FROM qs_stoff WHERE werkstoff_id = 1");
    q.Open();
    QString report;
    ASSERT_TRUE(BuildRestrictReport(TableCatalogue, TableCatalogueCount, &q, report));
    // Order number and customer come from order 2, WPS number and revision from the WPS of seam
    // 10, so the description is put together from two tables besides the seam itself.
    EXPECT_TRUE(report.contains("Auftrag-Nr.: 'A-77'  Kunde: 'Kunde K'   WPS-Nr.: 'W-10'  Rev.: 3"))
        << report.toStdString();
    // Without a WPS there is nothing to describe seam 11 by, yet it still blocks the deletion. The
    // report therefore names the tables and the seam's key instead of leaving it out.
    EXPECT_TRUE(report.contains("/*used in kv.qs_naht without kv.qs_wps where naht_id=11*/")) << report.toStdString();
}

// The sketch and layer rows store one fixed term, and qs_kateg holds its wording for each language
// under the category of the table concerned. The calculated fields look that wording up, so the
// same row must read differently after a change of language.
TEST_F(DataModule, SketchAndLayerLookupsShowTheirTermInTheInterfaceLanguage)
{
    delivered.writeKeyFile();
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        for (const char *sql :
             {"INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) "
              "VALUES ('K_SKIZZE_BEZEICHNUNG', 'DE', 'V-Naht', 'V-Naht', 1)",
              "INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) "
              "VALUES ('K_SKIZZE_BEZEICHNUNG', 'EN', 'V-Naht', 'Single-V butt weld', 1)",
              "INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) "
              "VALUES ('K_SKIZZE_LAGENAUFBAU', 'DE', 'Mehrlagig', 'Mehrlagig', 1)",
              "INSERT INTO qs_kateg (kategorie, sprache, begriff, uebersetzung, sort_nr) "
              "VALUES ('K_SKIZZE_LAGENAUFBAU', 'EN', 'Mehrlagig', 'Multi-layer', 1)",
              "INSERT INTO qs_skizz (skizze_id, bild_nr, norm, bezeichnung, kennzahl) "
              "VALUES (1, '1.3', 'ISO 9692-1', 'V-Naht', '3')",
              "INSERT INTO qs_sklage (sklage_id, skizze_id, bezeichnung, variante) VALUES (1, 1, 'Mehrlagig', 'B')",
              // A term without a row of its category shows as it stands.
              "INSERT INTO qs_sklage (sklage_id, skizze_id, bezeichnung, variante) VALUES (2, 1, 'Wurzel', 'C')"})
            db.execute(QString::fromLatin1(sql));
    }
    ScriptedMessageBoxes boxes;
    TDataMod dm(nullptr, {"Tessaro"}, delivered.programFile());
    ASSERT_TRUE(dm.Connected());
    // Declared after the module and therefore destroyed before it. It sets the language back even
    // when an ASSERT ends the test between the two halves.
    struct Restore
    {
        ~Restore() { SetCurrentLanguage(7); }
    } restore;

    TDataSet *sketch = dm.wqry_man_skizze;
    TDataSet *layer = dm.wqry_man_sklage;
    ASSERT_EQ(OpenDataSet(sketch), 0);
    ASSERT_EQ(OpenDataSet(layer), 0);
    EXPECT_EQ(sketch->FieldByName("Calc_bezeichnung")->AsString(), "V-Naht");
    // The description joins the term and the picture number with " / ": "V-Naht" and "1.3" become
    // "V-Naht / 1.3". For layers the variant takes the second place, giving "Mehrlagig / B".
    EXPECT_EQ(sketch->FieldByName("Calc_Descr")->AsString(), "V-Naht / 1.3");
    EXPECT_EQ(sketch->FieldByName("Calc_bezeichnung")->DisplayLabel(), "Bezeichnung");
    EXPECT_EQ(sketch->FieldByName("Calc_Descr")->Size(), 40);
    // The stored term is hidden because the calculated column shows its translation; with both
    // visible the user would see the name twice.
    EXPECT_FALSE(sketch->FieldByName("bezeichnung")->Visible());
    EXPECT_FALSE(sketch->FieldByName("abm_j")->Visible());
    EXPECT_TRUE(sketch->FieldByName("kennzahl")->Visible());
    EXPECT_EQ(layer->FieldByName("Calc_Descr")->AsString(), "Mehrlagig / B");
    EXPECT_TRUE(layer->FieldByName("variante")->Visible());
    EXPECT_FALSE(layer->FieldByName("skizze_id")->Visible());
    // Moves on to the layer "Wurzel", which has no row in its category. It must show its stored
    // text, not an empty name.
    layer->Next();
    EXPECT_EQ(layer->FieldByName("Calc_Descr")->AsString(), "Wurzel / C");

    SetCurrentLanguage(9);
    // The data sets are still open from the first half, so they are closed and opened again to
    // have the calculated fields worked out in the new language.
    ASSERT_EQ(OpenDataSet(sketch, kooCloseBefore), 0);
    ASSERT_EQ(OpenDataSet(layer, kooCloseBefore), 0);
    EXPECT_EQ(sketch->FieldByName("Calc_bezeichnung")->AsString(), "Single-V butt weld");
    EXPECT_EQ(sketch->FieldByName("Calc_Descr")->AsString(), "Single-V butt weld / 1.3");
    EXPECT_EQ(layer->FieldByName("Calc_bezeichnung")->AsString(), "Multi-layer");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DataModule, AStartInTwoStepsConnectsAtItsFinishAndOpensTheLookups)
{
    delivered.writeKeyFile();
    ScriptedMessageBoxes boxes;
    // After the first step the object exists and is already reachable through DataMod, but nothing
    // is connected or open. Code running between the two steps must not use the lookups yet.
    std::unique_ptr<TDataMod> dm = TDataMod::BeginStart({"Tessaro"}, delivered.programFile(), ProgramCustomer());
    EXPECT_EQ(DataMod, dm.get());
    EXPECT_FALSE(dm->Connected());
    EXPECT_FALSE(dm->wqry_man_werkstoff->Active());
    dm->FinishStart();
    ASSERT_TRUE(dm->Connected());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(dm->wqry_man_werkstoff->Active());
    EXPECT_TRUE(dm->wqry_pqr->Active());
    EXPECT_TRUE(dm->wtbl_blob_logo->Active());
    // A second finish changes nothing.
    dm->FinishStart();
    EXPECT_TRUE(dm->Connected());
}

// The start in two steps says what the start in one says, once, and only at
// its finish: a wrong key, a missing file, a file that cannot be written beside it.
TEST_F(DataModule, AStartInTwoStepsThatCannotConnectSaysSoAtItsFinishAsTheStartInOne)
{
    const QString wrongKey = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + delivered.fileName()
                             + ";Jet OLEDB:Database Password=Wr0ngKey123";
    const struct
    {
        const char *what;
        QStringList arguments;
        QString programFile;
        std::function<void()> prepare;
    } cases[] = {
        {"wrong key", {"Tessaro", "-cs", wrongKey}, delivered.programFile(), [] {}},
        {"missing file", {"Tessaro"}, delivered.folder() + "/nothing/Tessaro", [] {}},
        {"journal cannot be written",
         {"Tessaro"},
         delivered.programFile(),
         [this] {
             // The key file is written so that this start fails at the journal and not for want of
             // a key. The folder stays in place from here on, which is why this row comes last:
             // before the others it would also stand in the way of their starts.
             delivered.writeKeyFile();
             ASSERT_TRUE(QDir().mkpath(delivered.fileName() + "-wal"));
         }},
    };
    for (const auto &c : cases) {
        c.prepare();
        // Keeps the messages beyond the inner block. By its end the first module and its message
        // boxes are gone, so the second start has boxes of its own to count.
        std::vector<MessageBoxRequest> inOne;
        {
            ScriptedMessageBoxes boxes({mbOK});
            TDataMod dm(nullptr, c.arguments, c.programFile);
            EXPECT_FALSE(dm.Connected()) << c.what;
            inOne = boxes.asked();
        }
        ScriptedMessageBoxes boxes({mbOK});
        std::unique_ptr<TDataMod> dm = TDataMod::BeginStart(c.arguments, c.programFile, ProgramCustomer());
        EXPECT_EQ(boxes.count(), 0) << c.what;
        dm->FinishStart();
        EXPECT_FALSE(dm->Connected()) << c.what;
        // Both counts are asserted before the texts are compared, since front() on an empty vector
        // is undefined.
        ASSERT_EQ(inOne.size(), 1) << c.what;
        ASSERT_EQ(boxes.count(), 1) << c.what;
        EXPECT_EQ(boxes.last().text, inOne.front().text) << c.what;
        EXPECT_EQ(boxes.last().type, inOne.front().type) << c.what;
        EXPECT_FALSE(boxes.last().text.contains(delivered.key())) << c.what;
    }
}

// Before the main window is made there is no framework to name the customer:
// the start in two steps reads the settings kept under the customer it is given.
TEST_F(DataModule, AStartInTwoStepsReadsTheSettingsOfItsCustomerAndLogsAnIgnoredPasswordAtItsFinish)
{
    TempFolder stores;
    KeyStoreFolders folders(stores.file("user"), stores.file("machine"));
    // The setting is stored under the customer's name, the one handed to BeginStart below.
    // Connecting to the moved file thus shows that the given name decided where the settings were
    // read.
    const QString moved = moveBehindASetting(delivered, stores, QStringLiteral("HKEY_KVC_LM\\") + ProgramCustomer());
    ASSERT_FALSE(moved.isEmpty());
    QStringList log;
    FrameworkGlobals.WriteLogProc = [&](const QString &text, TDebugOptions, int) {
        log << text;
        return true;
    };
    const auto noLog = qScopeGuard([] { FrameworkGlobals.WriteLogProc = nullptr; });
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TDataMod> dm = TDataMod::BeginStart({"Tessaro"}, delivered.programFile(), ProgramCustomer());
    // Nothing may be logged about the ignored password in the first step. The note has to appear
    // once FinishStart has run, and then exactly once.
    EXPECT_TRUE(log.filter("ignored").isEmpty());
    dm->FinishStart();
    EXPECT_TRUE(dm->Connected());
    EXPECT_EQ(dm->db_ADO->DataSourceName(), moved);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(log.filter("ignored").size(), 1) << log.join("\n").toStdString();
    EXPECT_FALSE(log.join("\n").contains("S3ttingsPw1"));
}
