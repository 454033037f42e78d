// The key store in place of the registry: paths, values, deletion and the
// files behind the roots.
#include "platform/win/KeyStore.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Points both roots at folders inside a temporary one, so that no test touches real settings or
// sees what another test wrote. The folders are set without an instance and so hold for the whole
// process, which is why they must be set back after each test.
class KeyStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeyStore::SetUserFolder(tmp.file("user"));
        KeyStore::SetMachineFolder(tmp.file("machine"));
    }
    void TearDown() override
    {
        KeyStore::SetUserFolder(QString());
        KeyStore::SetMachineFolder(QString());
    }
    // Created before SetUp and removed after TearDown, so the store is never left pointing at a
    // folder already deleted.
    TempFolder tmp;
};

} // namespace

TEST_F(KeyStoreTest, ValuesSurviveInTheFileOfTheirRoot)
{
    // The same key and name get different values in the two roots, so a mix-up between the files
    // would show as the wrong language.
    EXPECT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, "Software\\KVC\\App", "Language", "en"));
    EXPECT_TRUE(KeyStore::WriteString(TRegRoot::LocalMachine, "Software\\KVC\\App", "Language", "de"));
    const QString userFile = tmp.file("user/HKEY_CURRENT_USER.json");
    ASSERT_TRUE(QFile::exists(userFile));
    // The user's file must not be readable by group or others, nor writable by others; the
    // machine's file below must be readable by others, since it serves every user.
    EXPECT_EQ(QFileInfo(userFile).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther), 0);
    ASSERT_TRUE(QFile::exists(tmp.file("machine/HKEY_LOCAL_MACHINE.json")));
    EXPECT_TRUE(QFileInfo(tmp.file("machine/HKEY_LOCAL_MACHINE.json")).permissions() & QFile::ReadOther);

    // Another instance of the store (here: a fresh read of the files).
    KeyStore::SetUserFolder(tmp.file("elsewhere"));
    QString v;
    // With the folder changed the value must be gone, which proves that it was not answered from
    // memory of the earlier folder.
    EXPECT_FALSE(KeyStore::ReadString(TRegRoot::CurrentUser, "Software\\KVC\\App", "Language", v));
    KeyStore::SetUserFolder(tmp.file("user"));
    // Letter case does not count in keys or value names, and below, leading and trailing
    // backslashes are ignored.
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::CurrentUser, "software\\kvc\\APP", "language", v));
    EXPECT_EQ(v, "en");
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::LocalMachine, "\\Software\\KVC\\App\\", "Language", v));
    EXPECT_EQ(v, "de");
}

TEST_F(KeyStoreTest, KeysValuesAndDefaults)
{
    QString v = "unchanged";
    // A failed read leaves the caller's variable as it was, so a default set beforehand survives.
    EXPECT_FALSE(KeyStore::ReadString(TRegRoot::CurrentUser, "A", "x", v));
    EXPECT_EQ(v, "unchanged");
    EXPECT_FALSE(KeyStore::KeyExists(TRegRoot::CurrentUser, "A"));
    // The empty path means the root itself, which exists even before anything is written.
    EXPECT_TRUE(KeyStore::KeyExists(TRegRoot::CurrentUser, ""));
    EXPECT_TRUE(KeyStore::CreateKey(TRegRoot::CurrentUser, "A\\B"));
    EXPECT_TRUE(KeyStore::KeyExists(TRegRoot::CurrentUser, "a\\b"));
    EXPECT_FALSE(KeyStore::ReadString(TRegRoot::CurrentUser, "A", "", v)) << "no default value yet";
    // The empty name is the key's default value. It is absent until written, even though the key
    // exists.
    EXPECT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, "A", "", "default"));
    EXPECT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, "A", "Name", "1"));
    // Overwrites Name instead of adding a second value: the data becomes "2", while the list of
    // names below keeps the first spelling.
    EXPECT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, "a", "NAME", "2"));
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::CurrentUser, "A", "", v));
    EXPECT_EQ(v, "default");
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::CurrentUser, "A", "name", v));
    EXPECT_EQ(v, "2");
    QStringList names;
    ASSERT_TRUE(KeyStore::GetValueNames(TRegRoot::CurrentUser, "A", names));
    EXPECT_EQ(names, QStringList({"", "Name"}));
    EXPECT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, "A\\C", "v", "w"));
    ASSERT_TRUE(KeyStore::GetKeyNames(TRegRoot::CurrentUser, "A", names));
    // Only direct subkeys are listed. C was never created explicitly; writing a value into it made
    // it.
    EXPECT_EQ(names, QStringList({"B", "C"}));
    EXPECT_FALSE(KeyStore::GetKeyNames(TRegRoot::CurrentUser, "Missing", names));
    // The names B and C from the call before are cleared on failure, unlike the text variable of
    // ReadString.
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(KeyStoreTest, Deletion)
{
    ASSERT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, "A\\B\\C", "v", "1"));
    ASSERT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, "A", "w", "2"));
    EXPECT_TRUE(KeyStore::DeleteValue(TRegRoot::CurrentUser, "A", "W"));
    EXPECT_FALSE(KeyStore::ValueExists(TRegRoot::CurrentUser, "A", "w"));
    // Deleting what is no longer there reports false, as does deleting from a key that does not
    // exist.
    EXPECT_FALSE(KeyStore::DeleteValue(TRegRoot::CurrentUser, "A", "w"));
    EXPECT_FALSE(KeyStore::DeleteValue(TRegRoot::CurrentUser, "Missing", "w"));
    // A key goes with everything below it, so A\B\C disappears too, while the parent A stays.
    EXPECT_TRUE(KeyStore::DeleteKey(TRegRoot::CurrentUser, "a\\b"));
    EXPECT_FALSE(KeyStore::KeyExists(TRegRoot::CurrentUser, "A\\B\\C"));
    EXPECT_TRUE(KeyStore::KeyExists(TRegRoot::CurrentUser, "A"));
    EXPECT_FALSE(KeyStore::DeleteKey(TRegRoot::CurrentUser, "A\\B"));
    // The root itself is never deleted.
    for (const char *key : {"", "\\", "\\\\"})
        EXPECT_FALSE(KeyStore::DeleteKey(TRegRoot::CurrentUser, key)) << key;
    // A lies directly under the root, so its survival shows that none of the three calls emptied
    // the root.
    EXPECT_TRUE(KeyStore::KeyExists(TRegRoot::CurrentUser, "A"));
}

namespace {

// A file is saved by writing a new one in its place, so the file's identity
// tells whether it was written.
ino_t fileIdentity(const QString &file)
{
    // The word struct is needed because a function has the name stat as well. When the file cannot
    // be examined the result is 0, so a caller must rule out 0 before taking two equal results for
    // an untouched file.
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST_F(KeyStoreTest, WritingWhatIsThereLeavesTheFileAsItIs)
{
    ASSERT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, "A\\B", "v", "1"));
    const QString file = tmp.file("user/HKEY_CURRENT_USER.json");
    const ino_t written = fileIdentity(file);
    ASSERT_NE(written, ino_t(0));
    EXPECT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, "a\\b", "V", "1"));
    EXPECT_TRUE(KeyStore::CreateKey(TRegRoot::CurrentUser, "A\\B"));
    // A came into being together with A\B, so creating it now changes nothing.
    EXPECT_TRUE(KeyStore::CreateKey(TRegRoot::CurrentUser, "A"));
    EXPECT_EQ(fileIdentity(file), written);

    // A changed value, a new value, a new key are each written.
    struct Case
    {
        const char *what;
        std::function<bool()> write;
    };
    // The rows build on each other and must run in this order: v goes from "1" to "2", "X" and
    // "x". Unlike names, values differ by letter case, so "X" to "x" has to be saved.
    const Case changes[] = {
        {"another value", [] { return KeyStore::WriteString(TRegRoot::CurrentUser, "A\\B", "v", "2"); }},
        {"the same value in another case", [] { return KeyStore::WriteString(TRegRoot::CurrentUser, "A\\B", "v", "X"); }},
        {"back to lower case", [] { return KeyStore::WriteString(TRegRoot::CurrentUser, "A\\B", "v", "x"); }},
        {"a new value", [] { return KeyStore::WriteString(TRegRoot::CurrentUser, "A\\B", "w", "1"); }},
        {"an empty value where none was", [] { return KeyStore::WriteString(TRegRoot::CurrentUser, "A", "", ""); }},
        {"a new key", [] { return KeyStore::CreateKey(TRegRoot::CurrentUser, "A\\C"); }},
    };
    for (const Case &c : changes) {
        // Taken afresh for each row, because the number of a file replaced earlier may be given
        // out again; only the file just before and just after the write can be compared.
        const ino_t before = fileIdentity(file);
        EXPECT_TRUE(c.write()) << c.what;
        EXPECT_NE(fileIdentity(file), before) << c.what;
    }
    QString v;
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::CurrentUser, "A\\B", "v", v));
    EXPECT_EQ(v, "x");
    // An empty value counts as present, which is why writing it where none was had to change the
    // file.
    EXPECT_TRUE(KeyStore::ValueExists(TRegRoot::CurrentUser, "A", ""));
    EXPECT_TRUE(KeyStore::KeyExists(TRegRoot::CurrentUser, "A\\C"));
}

TEST_F(KeyStoreTest, MachineRootIsWrittenOnlyWhereWritable)
{
    // A plain file stands where a folder would be needed, so the folder cannot be made whatever
    // rights the test runs with. Removing write permission would not stop an administrator.
    QFile blocker(tmp.file("plainfile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    KeyStore::SetMachineFolder(tmp.file("plainfile/Tessaro"));
    EXPECT_FALSE(KeyStore::WriteString(TRegRoot::LocalMachine, "Software", "x", "1"));
    QString v;
    // The refused value must not linger in memory and be read back as if it had been saved.
    EXPECT_FALSE(KeyStore::ReadString(TRegRoot::LocalMachine, "Software", "x", v));
}

TEST_F(KeyStoreTest, DamagedFileIsKeptAside)
{
    // Opening a QFile for writing does not create its folder, and the store has not written
    // anything yet.
    QDir().mkpath(tmp.file("user"));
    QFile f(tmp.file("user/HKEY_CURRENT_USER.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ damaged");
    f.close();
    QString v;
    // A file that cannot be parsed reads as holding no value, and the write after it still
    // succeeds. The old bytes are checked only after both calls, so the test leaves open which of
    // them sets the file aside.
    EXPECT_FALSE(KeyStore::ReadString(TRegRoot::CurrentUser, "A", "x", v));
    EXPECT_TRUE(KeyStore::WriteString(TRegRoot::CurrentUser, "A", "x", "1"));
    EXPECT_TRUE(KeyStore::ReadString(TRegRoot::CurrentUser, "A", "x", v));
    QFile aside(tmp.file("user/HKEY_CURRENT_USER.json.damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "{ damaged");
}

TEST_F(KeyStoreTest, ClassesRootAnswersFromTheMimeDatabase)
{
    QString type, description;
    // The default value of an extension is its MIME type, found in any letter case; "Content Type"
    // gives the same. That type, used as a key in turn, gives the description.
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::ClassesRoot, ".PDF", "", type));
    EXPECT_EQ(type, "application/pdf");
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::ClassesRoot, ".pdf", "Content Type", type));
    EXPECT_EQ(type, "application/pdf");
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::ClassesRoot, type, "", description));
    // The wording depends on the system's MIME database and language, so only its presence is
    // checked.
    EXPECT_FALSE(description.isEmpty());
    EXPECT_FALSE(KeyStore::ReadString(TRegRoot::ClassesRoot, ".nosuchextension42", "", type));
    // This root is read-only: writing and deleting are refused even for an extension that exists.
    EXPECT_FALSE(KeyStore::WriteString(TRegRoot::ClassesRoot, ".pdf", "", "x"));
    EXPECT_FALSE(KeyStore::DeleteKey(TRegRoot::ClassesRoot, ".pdf"));
    QStringList names;
    ASSERT_TRUE(KeyStore::GetKeyNames(TRegRoot::ClassesRoot, "", names));
    EXPECT_TRUE(names.contains(".pdf"));
}

TEST_F(KeyStoreTest, RootNamesAndIniFile)
{
    TRegRoot root;
    ASSERT_TRUE(KeyStore::RootFromName("hkey_local_machine", root));
    EXPECT_EQ(root, TRegRoot::LocalMachine);
    ASSERT_TRUE(KeyStore::RootFromName("HKCU", root));
    EXPECT_EQ(root, TRegRoot::CurrentUser);
    EXPECT_FALSE(KeyStore::RootFromName("HKEY_XML", root));

    // Sections are subkeys of the path given here, and the empty section is that key itself. Width
    // in Grid is therefore read below directly from the store under App\Grid.
    TRegIniFile ini(TRegRoot::CurrentUser, "Software\\KVC\\App");
    EXPECT_EQ(ini.ReadString("", "Language", "@#$"), "@#$");
    EXPECT_TRUE(ini.WriteString("", "Language", "en"));
    EXPECT_TRUE(ini.WriteString("Grid", "Width", "10"));
    EXPECT_EQ(ini.ReadString("", "Language", "@#$"), "en");
    QString v;
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::CurrentUser, "Software\\KVC\\App\\Grid", "Width", v));
    EXPECT_EQ(v, "10");
    // Despite its name this removes a single value; the section remains, so erasing it afterwards
    // still succeeds.
    EXPECT_TRUE(ini.DeleteKey("Grid", "Width"));
    EXPECT_EQ(ini.ReadString("Grid", "Width", "-"), "-");
    EXPECT_TRUE(ini.EraseSection("Grid"));
    // An empty section would mean the key App itself, so the call is refused and the key must
    // still exist.
    EXPECT_FALSE(ini.EraseSection(""));
    EXPECT_TRUE(KeyStore::KeyExists(TRegRoot::CurrentUser, "Software\\KVC\\App"));
}
