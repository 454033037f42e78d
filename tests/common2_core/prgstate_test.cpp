// The settings store: the key syntax reaching each store, the XML value
// addresses, deletion, and the end of the run.
#include "comXML/utlOpenXML.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcUnits.h"
#include "common2/core/utlPrgState.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/KeyStore.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Follows settings from the key syntax to the place they end up: the key store, the XML file or
// the MIME database. Tests write through the WritePrgState functions and look at the result from
// the other side, with reg() for the key store and xml() for the document in memory, or with a
// second TutlOpenXML for the file on disk. The path, the registry key and the user name function
// are global state, so the fixture sets them up around each test. restart() ends one run and
// begins another, which is how saving, reloading and deletion at exit are reached.
class PrgState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializePrgState();
        KeyStore::SetUserFolder(tmp.file("user"));
        KeyStore::SetMachineFolder(tmp.file("machine"));
        // Has to follow InitializePrgState, which picks a settings file of its own.
        PrgStateXMLFile = tmp.file("settings/Tessaro.cfg.xml");
        // The function reads the member on each call, so a test switches user just by assigning to
        // it.
        SetPrgStateUserNameFunc([this] { return user; });
    }
    void TearDown() override
    {
        // Ending the run can still delete settings in the key store, so it comes before the
        // folders are reset.
        FinalizePrgState();
        KeyStore::SetUserFolder(QString());
        KeyStore::SetMachineFolder(QString());
    }
    // Ends the run and starts a new one on the same files.
    void restart()
    {
        // Kept in a local because the end of a run empties PrgStateXMLFile and the next start
        // chooses another path.
        const QString file = PrgStateXMLFile;
        FinalizePrgState();
        InitializePrgState();
        PrgStateXMLFile = file;
        SetPrgStateUserNameFunc([this] { return user; });
    }
    // Takes a plain element path and bypasses the key syntax, so escaped names have to be given as
    // they are stored. The marker comes back when the value is not found.
    QString xml(const QString &path)
    {
        QDomElement root;
        EXPECT_TRUE(PrgStateDocument()->GetDocumentElement(root));
        QString v = "<missing>";
        ReadXMLPath(root, path, v);
        return v;
    }
    bool xmlExists(const QString &path)
    {
        QDomElement root, e;
        PrgStateDocument()->GetDocumentElement(root);
        return FindXMLPath(root, path, e);
    }
    QString reg(TRegRoot root, const QString &key, const QString &name)
    {
        QString v = "<missing>";
        KeyStore::ReadString(root, key, name, v);
        return v;
    }

    TempFolder tmp;
    QString user = "anna";
};

} // namespace

TEST_F(PrgState, InitialisationNamesKeyAndFile)
{
    restart();
    EXPECT_TRUE(PrgStateRegKey.startsWith("Software\\KVC\\"));
    // The last part of the key is the program's file name, here that of the test program.
    EXPECT_TRUE(PrgStateRegKey.endsWith("prgstate_test"));
    InitializePrgStateFor("/opt/tessaro/bin/Tessaro");
    EXPECT_EQ(PrgStateRegKey, "Software\\KVC\\Tessaro");
    // Just the end of the path is checked, because the folder depends on whether the one beside
    // the program can be written.
    EXPECT_TRUE(PrgStateXMLFile.endsWith("/Tessaro.cfg.xml"));
    InitializePrgStateFor(tmp.file("Tessaro"));
    EXPECT_EQ(PrgStateXMLFile, tmp.file("Tessaro.cfg.xml")) << "beside the program where its folder is writable";
}

TEST_F(PrgState, KeySyntaxReachesEachStore)
{
    const QString app = PrgStateRegKey;
    struct Case
    {
        QString key;
        TRegRoot root;
        QString regKey;
    };
    // A leading backslash means the same as HKEY_CURRENT_USER. HKEY_KVC_LM is relative to the
    // program's own key, so HKEY_KVC_LM\Paths ends up below app in the machine root.
    const Case registry[] = {
        {"\\Software\\Test", TRegRoot::CurrentUser, "Software\\Test"},
        {"HKEY_CURRENT_USER\\Software\\Cu", TRegRoot::CurrentUser, "Software\\Cu"},
        {"HKEY_LOCAL_MACHINE\\Software\\Lm", TRegRoot::LocalMachine, "Software\\Lm"},
        {"HKEY_KVC_LM\\Paths", TRegRoot::LocalMachine, app + "\\Paths"},
    };
    for (const Case &c : registry) {
        // The key doubles as the value, so a read that reached another case's place would show the
        // wrong text.
        ASSERT_TRUE(WritePrgStateStr(c.key, "Value", c.key)) << qPrintable(c.key);
        EXPECT_EQ(reg(c.root, c.regKey, "Value"), c.key) << qPrintable(c.key);
        QString v;
        ASSERT_TRUE(ReadPrgStateStr(c.key, "Value", v));
        EXPECT_EQ(v, c.key);
    }
    // The ini file on the program's key: "." and ".\section".
    ASSERT_TRUE(WritePrgStateStr(".", "Language", "en"));
    EXPECT_EQ(reg(TRegRoot::CurrentUser, app, "Language"), "en");
    // The "~" is expanded in this form too: .\~\Grid becomes Profile\anna\Grid below the program's
    // key.
    ASSERT_TRUE(WritePrgStateStr(".\\~\\Grid", "Width", "5"));
    EXPECT_EQ(reg(TRegRoot::CurrentUser, app + "\\Profile\\anna\\Grid", "Width"), "5");
    int w = 0;
    ASSERT_TRUE(ReadPrgStateInt(".\\~\\Grid", "Width", w));
    EXPECT_EQ(w, 5);

    // Everything else is the XML settings file; nothing of it in the key store.
    ASSERT_TRUE(WritePrgStateStr("Reports", "Copies", "2"));
    EXPECT_EQ(xml("Reports\\values\\Copies"), "2");
    ASSERT_TRUE(WritePrgStateStr("hkey_current_user\\x", "v", "1")) << "root prefixes are case-sensitive";
    // An underscore introduces an escape in element names, so a literal one is doubled.
    EXPECT_EQ(xml("hkey__current__user\\x\\values\\v"), "1");
    QString v;
    ASSERT_TRUE(ReadPrgStateStr("HKEY_XML\\Reports", "Copies", v));
    EXPECT_EQ(v, "2");
    v = "x";
    // The bare root reads successfully as an empty text, and the "x" put in before shows that v
    // really is overwritten.
    EXPECT_TRUE(ReadPrgStateStr("HKEY_XML", "anything", v));
    EXPECT_EQ(v, "");
    // Writing has no HKEY_XML branch: it is an element of that name.
    ASSERT_TRUE(WritePrgStateStr("HKEY_XML\\Reports", "Copies", "3"));
    // Reading strips the prefix and writing does not, so a value written under HKEY_XML is not the
    // one read back under it: that read still finds the 2.
    EXPECT_EQ(xml("HKEY__XML\\Reports\\values\\Copies"), "3");
    EXPECT_EQ(xml("Reports\\values\\Copies"), "2");

    // HKEY_CLASSES_ROOT answers from the MIME database.
    ASSERT_TRUE(ReadPrgStateStr("HKEY_CLASSES_ROOT\\.pdf", "", v));
    EXPECT_EQ(v, "application/pdf");
    // This root can be read but not written, and the refusal shows as false.
    EXPECT_FALSE(WritePrgStateStr("HKEY_CLASSES_ROOT\\.pdf", "", "x"));
}

TEST_F(PrgState, KeysWithCharactersTheReaderRefusesSurviveARestart)
{
    const QString euro = QString::fromUtf8("Preis€");
    // The sign stands in both the key and the ident, so element names on two levels have to
    // survive being parsed again after the restart.
    ASSERT_TRUE(WritePrgStateStr(QStringLiteral("Kalkulation\\") + euro, euro, QStringLiteral("12,50")));
    ASSERT_TRUE(WritePrgStateStr(QStringLiteral("Kalkulation"), QStringLiteral("Währung"), QStringLiteral("EUR")));
    restart();
    QString v;
    ASSERT_TRUE(ReadPrgStateStr(QStringLiteral("Kalkulation\\") + euro, euro, v));
    EXPECT_EQ(v, "12,50");
    ASSERT_TRUE(ReadPrgStateStr(QStringLiteral("Kalkulation"), QStringLiteral("Währung"), v)) << "the rest of the file";
    EXPECT_EQ(v, "EUR");
    // A file the reader could not parse would have been moved to this name.
    EXPECT_FALSE(QFile::exists(PrgStateXMLFile + ".damaged"));
}

TEST_F(PrgState, AnUnreadableSettingsFileIsKeptAsideAndReportedOnce)
{
    // The test writes the file before the settings store has saved anything, so the folder has to
    // be made here.
    QDir().mkpath(QFileInfo(PrgStateXMLFile).absolutePath());
    {
        QFile f(PrgStateXMLFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<cfg><unclosed>");
    }
    QString logged;
    FrameworkGlobals.WriteLogProc = [&](const QString &text, TDebugOptions, int) {
        logged += text;
        return true;
    };
    // One answer is scripted for one expected box. The write is the first to meet the bad file,
    // and the read after it must not report again.
    ScriptedMessageBoxes boxes({mbOK});
    ASSERT_TRUE(WritePrgStateStr(QStringLiteral("Reports"), QStringLiteral("Copies"), QStringLiteral("2")));
    QString v;
    ReadPrgStateStr(QStringLiteral("Reports"), QStringLiteral("Copies"), v);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().type, mtWarning);
    EXPECT_TRUE(boxes.last().text.contains(PrgStateXMLFile + ".damaged")) << boxes.last().text.toStdString();
    EXPECT_TRUE(logged.contains(PrgStateXMLFile + ".damaged"));
    // two program exits later the unreadable file is still there
    restart();
    // Saving in a second run shows that later saves leave the file set aside untouched.
    ASSERT_TRUE(WritePrgStateStr(QStringLiteral("Reports"), QStringLiteral("Copies"), QStringLiteral("3")));
    restart();
    ASSERT_TRUE(ReadPrgStateStr(QStringLiteral("Reports"), QStringLiteral("Copies"), v));
    EXPECT_EQ(v, "3");
    EXPECT_EQ(boxes.count(), 1) << "reported once";
    // The handler refers to the local string logged and must not outlive it.
    FrameworkGlobals.WriteLogProc = nullptr;
    QFile aside(PrgStateXMLFile + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("<cfg><unclosed>"));
}

TEST_F(PrgState, XMLValueAddresses)
{
    QString v;
    // "~\" is the user's profile branch.
    ASSERT_TRUE(WritePrgStateStr("~\\Viewer", "Scale", "150"));
    EXPECT_EQ(xml("Profile\\anna\\Viewer\\values\\Scale"), "150");
    ASSERT_TRUE(ReadPrgStateStr("~\\Viewer", "Scale", v));
    EXPECT_EQ(v, "150");
    ASSERT_TRUE(WritePrgStateStr("Grids\\~\\Main", "Order", "1"));
    EXPECT_EQ(xml("Grids\\Profile\\anna\\Main\\values\\Order"), "1");
    // The marker counts at the start, after a backslash and after a colon; text without it passes
    // unchanged.
    EXPECT_EQ(ExpandProfilePath("a:~\\b"), "a:Profile\\anna\\b");
    EXPECT_EQ(ExpandProfilePath("plain"), "plain");
    // a long rest is kept whole in every form
    const QString rest = QStringLiteral("Grid\\") + QString(1500, 'c');
    EXPECT_EQ(ExpandProfilePath("~\\" + rest), "Profile\\anna\\" + rest);
    EXPECT_EQ(ExpandProfilePath("G\\~\\" + rest), "G\\Profile\\anna\\" + rest);
    EXPECT_EQ(ExpandProfilePath("a:~\\" + rest), "a:Profile\\anna\\" + rest);

    // ":" ident: an attribute of the element.
    ASSERT_TRUE(WritePrgStateStr("Reports", ":Size", "12"));
    // The attribute sits on the Reports element itself, not below its "values" child where
    // ordinary idents go.
    EXPECT_EQ(xml("Reports\\:Size"), "12");
    ASSERT_TRUE(ReadPrgStateStr("Reports", ":Size", v));
    EXPECT_EQ(v, "12");

    // No ident: the value "emptyvalue".
    ASSERT_TRUE(WritePrgStateStr("Reports", "", "plain"));
    EXPECT_EQ(xml("Reports\\values\\emptyvalue"), "plain");
    ASSERT_TRUE(ReadPrgStateStr("Reports", "", v));
    EXPECT_EQ(v, "plain");

    // Names with "\" or ":" are one element each and read back unchanged.
    for (const QString &ident : {QString("a\\b"), QString("c:d"), QString("1st"), QString("x y#2")}) {
        // In a key a backslash separates levels, but in an ident it is part of the name. "1st" and
        // "x y#2" are here because an XML name may not start with a digit or contain a blank or
        // "#".
        ASSERT_TRUE(WritePrgStateStr("Names", ident, ident)) << qPrintable(ident);
        ASSERT_TRUE(ReadPrgStateStr("Names", ident, v));
        EXPECT_EQ(v, ident);
    }
    QStringList names;
    // The callback gets an index counted from 0, the name with its escapes undone and the text;
    // the result is the number of values visited.
    EXPECT_EQ(EnumPrgStateValues("Names",
                                 [&](int i, const QString &name, const QString &text) {
                                     EXPECT_EQ(i, names.size());
                                     EXPECT_EQ(name, text);
                                     names << name;
                                 }),
              4);
    EXPECT_EQ(names, QStringList({"a\\b", "c:d", "1st", "x y#2"}));

    // A user name with "\" is one element name.
    user = "dom\\eva";
    ASSERT_TRUE(WritePrgStateStr("~\\Viewer", "Scale", "90"));
    // The backslash is escaped as _x5C, its hexadecimal code; unescaped it would put the settings
    // two levels down, under dom and then eva.
    EXPECT_EQ(xml("Profile\\dom_x5Ceva\\Viewer\\values\\Scale"), "90");

    v = "keep";
    EXPECT_FALSE(ReadPrgStateStr("Missing", "x", v));
    int n = 7;
    ASSERT_TRUE(WritePrgStateStr("Nums", "bad", "12a"));
    // The whole text must be a number: "12a" is not read as 12, and n keeps its 7.
    EXPECT_FALSE(ReadPrgStateInt("Nums", "bad", n));
    EXPECT_EQ(n, 7);
    ASSERT_TRUE(WritePrgStateInt("Nums", "good", -42));
    ASSERT_TRUE(ReadPrgStateInt("Nums", "good", n));
    EXPECT_EQ(n, -42);
    EXPECT_FALSE(WritePrgStateStr("Nums", "ctl", QString(QChar(2)))) << "XML cannot carry it";
}

TEST_F(PrgState, IniReadOfMissingValue)
{
    QString v = "x";
    // An ini read that finds nothing empties v as well as returning false, so a default put in
    // beforehand is lost.
    EXPECT_FALSE(ReadPrgStateStr(".", "Language", v));
    EXPECT_EQ(v, "");
    ASSERT_TRUE(WritePrgStateStr(".", "Language", "@#$"));
    v = "x";
    // The stored text "@#$" is answered just like a missing value.
    EXPECT_FALSE(ReadPrgStateStr(".", "Language", v));
    EXPECT_EQ(v, "");
}

TEST_F(PrgState, EveryWriteIsInTheFileAndSurvivesARestart)
{
    ASSERT_TRUE(WritePrgStateStr("~\\desktop", "Language", "9"));
    ASSERT_TRUE(XMLWriteString("Version", "3"));
    {
        // A second reader opens the file while the first run is still going, so the value must
        // have been saved by the write itself and not at the end of the run.
        TutlOpenXML other;
        ASSERT_TRUE(other.OpenFile(PrgStateXMLFile, "de", ""));
        QString v;
        ASSERT_TRUE(other.ReadValue("Profile\\anna\\desktop\\values\\Language", v));
        EXPECT_EQ(v, "9");
    }
    ASSERT_TRUE(WritePrgStateStr("~\\desktop", "Language", "7"));
    // Saving over an existing file leaves a backup beside it.
    EXPECT_TRUE(QFile::exists(TutlOpenXML::BackupFileName(PrgStateXMLFile)));
    ASSERT_TRUE(WritePrgStateStr("HKEY_CURRENT_USER\\Software\\T", "v", "1"));
    restart();
    int lang = 0;
    ASSERT_TRUE(ReadPrgStateInt("~\\desktop", "Language", lang));
    // The restart drops the document in memory, so the 7 of the second write comes from disk.
    EXPECT_EQ(lang, 7);
    int version = 0;
    ASSERT_TRUE(XMLReadInteger("Version", version));
    EXPECT_EQ(version, 3);
    QString v;
    ASSERT_TRUE(ReadPrgStateStr("HKEY_CURRENT_USER\\Software\\T", "v", v));
    EXPECT_EQ(v, "1");
}

TEST_F(PrgState, UnreadableFileIsReplacedOnTheNextSave)
{
    // A new run has not loaded its document yet, so the garbage written next is what the first
    // access meets.
    restart();
    QDir().mkpath(tmp.file("settings"));
    QFile f(PrgStateXMLFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage <");
    f.close();
    ScriptedMessageBoxes boxes({mbOK}); // the unreadable file is reported
    QString v;
    EXPECT_FALSE(ReadPrgStateStr("a", "b", v));
    // The write starts from a new document with a cfg root, which then opens without trouble as a
    // file.
    ASSERT_TRUE(WritePrgStateStr("a", "b", "c"));
    TutlOpenXML check;
    ASSERT_TRUE(check.OpenFile(PrgStateXMLFile, "de", ""));
    QDomElement root;
    ASSERT_TRUE(check.GetDocumentElement(root));
    EXPECT_EQ(root.tagName(), "cfg");
}

TEST_F(PrgState, DeletingKeysAndValues)
{
    ASSERT_TRUE(WritePrgStateStr("Reports", "a", "1"));
    ASSERT_TRUE(WritePrgStateStr("Reports", "b", "2"));
    ASSERT_TRUE(WritePrgStateStr("Reports", ":Size", "3"));
    ASSERT_TRUE(WritePrgStateStr("Reports", "", "4"));
    DeletePrgStateValue("Reports", "a");
    DeletePrgStateValue("Reports", ":Size");
    // An empty ident removes just the value "emptyvalue"; the key and its value b stay until
    // DeletePrgStateKey.
    DeletePrgStateValue("Reports", "");
    EXPECT_FALSE(xmlExists("Reports\\values\\a"));
    EXPECT_FALSE(xmlExists("Reports\\values\\emptyvalue"));
    // A deleted attribute reads as an empty text, unlike a deleted element, which xml() would
    // answer with the marker.
    EXPECT_EQ(xml("Reports\\:Size"), "");
    EXPECT_EQ(xml("Reports\\values\\b"), "2");
    DeletePrgStateKey("Reports");
    EXPECT_FALSE(xmlExists("Reports"));
    DeletePrgStateKey("Reports"); // nothing there: nothing happens

    ASSERT_TRUE(WritePrgStateStr("HKEY_CURRENT_USER\\Software\\A\\B", "v", "1"));
    ASSERT_TRUE(WritePrgStateStr("HKEY_CURRENT_USER\\Software\\A\\C", "v", "1"));
    QStringList list;
    EXPECT_EQ(GetPrgStateSubKeys("HKEY_CURRENT_USER\\Software\\A", list), 2);
    EXPECT_EQ(list, QStringList({"B", "C"}));
    // The list is emptied even when the key does not exist, so names from the call before do not
    // linger.
    EXPECT_EQ(GetPrgStateSubKeys("HKEY_CURRENT_USER\\Software\\None", list), 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(GetPrgStateSubKeys("Reports", list), 0);
    DeletePrgStateValue("HKEY_CURRENT_USER\\Software\\A\\B", "v");
    // Deleting the value and deleting the key are separate steps; after the key B has gone, C is
    // the one subkey left.
    EXPECT_FALSE(KeyStore::ValueExists(TRegRoot::CurrentUser, "Software\\A\\B", "v"));
    DeletePrgStateKey("HKEY_CURRENT_USER\\Software\\A\\B");
    EXPECT_EQ(GetPrgStateSubKeys("HKEY_CURRENT_USER\\Software\\A", list), 1);

    // An empty rest never deletes a whole root or the document.
    for (const char *key : {"HKEY_CURRENT_USER\\", "HKEY_LOCAL_MACHINE\\", "HKEY_CLASSES_ROOT\\", ""})
        DeletePrgStateKey(key);
    // Had the bare root been deleted in the loop, this key would have gone with it.
    EXPECT_TRUE(KeyStore::KeyExists(TRegRoot::CurrentUser, "Software\\A\\C"));
    QDomElement root;
    ASSERT_TRUE(PrgStateDocument()->GetDocumentElement(root));
    EXPECT_EQ(root.tagName(), "cfg");
}

TEST_F(PrgState, ValuesElement)
{
    QDomElement e;
    // With false as the last argument the element is looked up but not created, so a missing one
    // gives false.
    EXPECT_FALSE(GetPrgStateValuesElement("~\\Cols", e, false));
    ASSERT_TRUE(GetPrgStateValuesElement("~\\Cols", e, true));
    // The name is escaped as in an ordinary write, so ReadPrgStateStr finds "a:b" below without
    // special handling.
    SetElementValue(e, "a:b", "x");
    SetElementInteger(e, "Width", 80);
    // A null element is a caller's error and throws, so the result of GetPrgStateValuesElement has
    // to be checked first.
    EXPECT_THROW(SetElementValue(QDomElement(), "a", "b"), EAssertionFailed);
    ASSERT_TRUE(GetPrgStateValuesElement("~\\Cols", e, true)) << "an existing element is found too";
    int w = 0;
    ASSERT_TRUE(ReadPrgStateInt("~\\Cols", "Width", w));
    EXPECT_EQ(w, 80);
    QString v;
    ASSERT_TRUE(ReadPrgStateStr("~\\Cols", "a:b", v));
    EXPECT_EQ(v, "x");
}

TEST_F(PrgState, UserSettingsDeletedAtExitWhenAsked)
{
    // One value each for the user's branch, the shared part of the XML file and the program's key
    // in the key store; the first and the last are to go.
    ASSERT_TRUE(WritePrgStateStr("~\\desktop", "Language", "9"));
    ASSERT_TRUE(WritePrgStateStr("Shared", "v", "1"));
    ASSERT_TRUE(WritePrgStateStr(".", "Language", "en"));
    EXPECT_FALSE(GetDeleteSettingsOnExit());
    // The two functions are opposites: keep set to false reads back as delete set to true.
    SetKeepSettingsOnExit(false);
    EXPECT_TRUE(GetDeleteSettingsOnExit());
    const QString appKey = PrgStateRegKey;
    // The deletion happens while the old run ends, and the new run starts with the request
    // cleared.
    restart();
    EXPECT_FALSE(GetDeleteSettingsOnExit());
    EXPECT_FALSE(xmlExists("Profile\\anna"));
    EXPECT_EQ(xml("Shared\\values\\v"), "1");
    EXPECT_FALSE(KeyStore::KeyExists(TRegRoot::CurrentUser, appKey));
}

TEST_F(PrgState, DisableDeleteOnExitKeepsEverything)
{
    ASSERT_TRUE(WritePrgStateStr("~\\desktop", "Language", "9"));
    // This entry in the settings file outranks the request made by the program, so the profile
    // survives the end of the run.
    ASSERT_TRUE(XMLWriteString("DisableDeleteOnExit", "Yes"));
    SetKeepSettingsOnExit(false);
    restart();
    EXPECT_EQ(xml("Profile\\anna\\desktop\\values\\Language"), "9");
}

TEST_F(PrgState, EmptyUserNameDeletesNothing)
{
    ASSERT_TRUE(WritePrgStateStr("~\\desktop", "Language", "9"));
    user = "";
    // Without a name the profile level drops out and the path points at the shared part of the
    // file. Clearing "the user's" branch there could take everybody's settings, so nothing is
    // deleted.
    EXPECT_EQ(ExpandProfilePath("~\\desktop"), "desktop");
    ClearUserSettings();
    SetKeepSettingsOnExit(false);
    restart();
    user = "anna";
    EXPECT_EQ(xml("Profile\\anna\\desktop\\values\\Language"), "9");
}

TEST_F(PrgState, ClearUserSettings)
{
    ASSERT_TRUE(WritePrgStateStr("~\\desktop", "Language", "9"));
    user = "bert";
    ASSERT_TRUE(WritePrgStateStr("~\\desktop", "Language", "7"));
    ASSERT_TRUE(WritePrgStateStr(".", "Language", "en"));
    // Clears the profile of the current user, bert, together with the program's key in the key
    // store; anna's profile in the same file stays.
    ClearUserSettings();
    EXPECT_FALSE(xmlExists("Profile\\bert"));
    EXPECT_EQ(xml("Profile\\anna\\desktop\\values\\Language"), "9");
    EXPECT_FALSE(KeyStore::KeyExists(TRegRoot::CurrentUser, PrgStateRegKey));
    // The file is read afresh to show that the clearing was saved at once, with no end of run in
    // between.
    TutlOpenXML onDisk;
    ASSERT_TRUE(onDisk.OpenFile(PrgStateXMLFile, "de", ""));
    QString v;
    EXPECT_FALSE(onDisk.ReadValue("Profile\\bert\\desktop\\values\\Language", v));
}

TEST(PrgStateUnit, StartsAndEndsWithTheFramework)
{
    TempFolder tmp;
    // No fixture here: the framework's own start and end have to set up and close the settings
    // store.
    frameworkInitialise();
    EXPECT_FALSE(PrgStateRegKey.isEmpty());
    EXPECT_FALSE(PrgStateXMLFile.isEmpty());
    // Assigned after the start, which has already chosen a path, and before the first write, so
    // the real settings file is not touched.
    PrgStateXMLFile = tmp.file("Tessaro.cfg.xml");
    ASSERT_TRUE(WritePrgStateStr("Reports", "CloseTime", "3"));
    frameworkFinalise();
    EXPECT_TRUE(PrgStateXMLFile.isEmpty());
    TutlOpenXML x;
    // Finalising has emptied the global path, so the file is opened by its known name.
    ASSERT_TRUE(x.OpenFile(tmp.file("Tessaro.cfg.xml"), "de", ""));
    QString v;
    ASSERT_TRUE(x.ReadValue("Reports\\values\\CloseTime", v));
    EXPECT_EQ(v, "3");
}
