// The administrators' tool writes and reads back one setting, in the XML
// settings file and in the key store.
#include "comXML/utlOpenXML.h"
#include "platform/win/KeyStore.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Starts the prgstate tool as a separate process and checks its exit code, its output and what it
// stored. The tool and the test share one temporary folder, so a value set by the tool can be read
// here directly through KeyStore or TutlOpenXML. Across the tests, 0 means done, 1 a value that is
// missing or cannot be written, and 2 a wrong command line.
class PrgStateTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(tool).isExecutable()) << "build the prgstate tool: " << qPrintable(tool);
        KeyStore::SetUserFolder(tmp.file("user"));
    }
    void TearDown() override { KeyStore::SetUserFolder(QString()); }

    // Runs the tool; answers its exit code and its output.
    int run(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // SetUserFolder affects just this process, so the tool learns the same folder through its
        // environment.
        env.insert("TESSARO_KEYSTORE_DIR", tmp.file("user"));
        p.setProcessEnvironment(env);
        p.start(tool, QStringList({"--program", tmp.file("Tessaro"), "--file", settings}) + args);
        EXPECT_TRUE(p.waitForFinished(30000));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        // A crash gives -1, which keeps it apart from the exit codes the tests expect.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    TempFolder tmp;
    // Built from tmp, so it has to stay declared after it.
    QString settings = tmp.file("Tessaro.cfg.xml");
    // The build names where the tool lies (it stands beside the program, not beside the tests).
    QString tool = QStringLiteral(PRGSTATE_TOOL);
};

} // namespace

TEST_F(PrgStateTool, XMLSettingsFile)
{
    QString out;
    EXPECT_EQ(run({"get", "Reports", "CloseTime"}, &out), 1);
    // The "ä" and the blanks check that arguments, file and output keep the text intact.
    ASSERT_EQ(run({"set", "Reports", "CloseTime", QString::fromUtf8("5 Sekunden ä")}), 0);
    ASSERT_EQ(run({"get", "Reports", "CloseTime"}, &out), 0);
    EXPECT_EQ(out, QString::fromUtf8("5 Sekunden ä"));

    TutlOpenXML x;
    ASSERT_TRUE(x.OpenFile(settings, "de", ""));
    QString v;
    ASSERT_TRUE(x.ReadValue("Reports\\values\\CloseTime", v));
    EXPECT_EQ(v, QString::fromUtf8("5 Sekunden ä"));
}

TEST_F(PrgStateTool, KeyStore)
{
    ASSERT_EQ(run({"set", "HKEY_CURRENT_USER\\Software\\Tool", "Path", "/srv/db"}), 0);
    QString v;
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::CurrentUser, "Software\\Tool", "Path", v));
    EXPECT_EQ(v, "/srv/db");
    QString out;
    ASSERT_EQ(run({"get", "HKEY_CURRENT_USER\\Software\\Tool", "Path"}, &out), 0);
    EXPECT_EQ(out, "/srv/db");
    ASSERT_EQ(run({"set", ".", "Language", "en"}), 0);
    // The tool was given tmp's Tessaro as its program, so "." means the key Software\KVC\Tessaro
    // and not one named after the tool.
    ASSERT_TRUE(KeyStore::ReadString(TRegRoot::CurrentUser, "Software\\KVC\\Tessaro", "Language", v));
    EXPECT_EQ(v, "en");
    EXPECT_FALSE(QFileInfo::exists(settings)) << "a key store value leaves the XML file alone";
}

TEST_F(PrgStateTool, BadUsage)
{
    EXPECT_EQ(run({"get", "Reports"}), 2);
    EXPECT_EQ(run({"frobnicate", "a", "b"}), 2);
    // The command line is well formed, but this root cannot be written, hence 1 and not 2.
    EXPECT_EQ(run({"set", "HKEY_CLASSES_ROOT\\.pdf", "", "x"}), 1);
}
