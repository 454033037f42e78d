/*
 * Checks the layer that stands in for Windows services on a Unix desktop: language ids, the
 * program's own paths, a private temporary folder, and opening files through the desktop. The
 * tests work on real files and links inside a TempFolder and inspect the results with lstat. The
 * temporary path override, the open handler and the XDG environment variables outlast a single
 * call, so each test that changes one sets it again before it ends.
 */
#include "platform/win/Shell.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/WinUser.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(WinUser, AccountNameAndLanguageIds)
{
    EXPECT_FALSE(WindowsUserName().isEmpty());
    // Encoding and modifier do not count, so "de_DE.UTF-8" and "fr_FR@euro" are found by language
    // and country, and "en" alone gives the id of en_US. Names without a known language give 0.
    const struct
    {
        const char *name;
        quint16 id;
    } cases[] = {{"de_DE.UTF-8", 0x0407},
                 {"en_US.UTF-8", 0x0409},
                 {"en", 0x0409},
                 {"fr_FR@euro", 0x040C},
                 {"pl_PL", 0x0415},
                 {"C", 0},
                 {"POSIX", 0},
                 {"", 0},
                 {"xx_YY", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(LangIDOfLocaleName(c.name), c.id) << c.name;
}

TEST(ProgramFolders, NamesBesideTheProgram)
{
    const QString name = ProgramFileName();
    ASSERT_FALSE(name.isEmpty());
    // The test program has no extension: one is appended.
    ASSERT_FALSE(name.contains('.'));
    EXPECT_EQ(ProgramNameWithExtension("log"), name + ".log");
    // The caller supplies the dot here, which allows endings of several parts; the function above
    // adds it itself.
    EXPECT_EQ(ProgramNameWithEnding(".cfg.xml"), name + ".cfg.xml");
    EXPECT_EQ(ProgramDir(), QFileInfo(ProgramFilePath()).absolutePath());
    // The build folder is writable: the file lies beside the program.
    EXPECT_EQ(BesideProgram("x.log"), ProgramDir() + "/x.log");
    EXPECT_TRUE(IsFolderWritable(ProgramDir()));
    EXPECT_FALSE(IsFolderWritable("/no/such/folder"));
    EXPECT_FALSE(SpecialFolderPath(CSIDL_PERSONAL).isEmpty());
    // An id that belongs to no folder gives an empty path.
    EXPECT_TRUE(SpecialFolderPath(0x7777).isEmpty());
}

TEST(ProgramFolders, PrivateTemporaryFolder)
{
    TempFolder temp;
    // Neither folder level exists yet; asking for the path has to create both.
    const QString base = temp.file("private/tmp");
    SetUserTempPathOverride(base);
    EXPECT_EQ(UserTempPath(), base);
    struct stat st
    {};
    // lstat does not follow links, so the mode is that of the entry itself.
    ASSERT_EQ(lstat(QFile::encodeName(base).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link in place of the folder is refused.
    const QString link = temp.file("link");
    // The link leads to an existing folder, so a check that followed links would accept it.
    ASSERT_EQ(symlink(QFile::encodeName(temp.path()).constData(), QFile::encodeName(link).constData()), 0);
    SetUserTempPathOverride(link);
    EXPECT_TRUE(UserTempPath().isEmpty());

    // A folder of ours that others could enter is tightened.
    const QString open = temp.file("open");
    QDir().mkpath(open);
    // mkpath is subject to the umask, so the wide mode is set explicitly.
    chmod(QFile::encodeName(open).constData(), 0777);
    SetUserTempPathOverride(open);
    EXPECT_EQ(UserTempPath(), open);
    ASSERT_EQ(lstat(QFile::encodeName(open).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    SetUserTempPathOverride(QString());
    const QString standard = UserTempPath();
    ASSERT_FALSE(standard.isEmpty());
    ASSERT_EQ(lstat(QFile::encodeName(standard).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    // Only the bits for group and others are checked, and they must all be off.
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(Shell, OpensFilesAndLinksThroughTheDesktop)
{
    TempFolder temp;
    const QString file = temp.file("doc.pdf");
    // Creates an empty file; ShellOpen refuses a path where nothing exists, as the missing one
    // below shows.
    QFile(file).open(QIODevice::WriteOnly);
    QList<QUrl> opened;
    // Takes the place of the desktop's opener, so nothing is really started. It holds a reference
    // to the local list and therefore has to be removed before the test returns.
    SetShellOpenHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(ShellOpen(file));
    EXPECT_TRUE(ShellOpen("https://example.org/help"));
    EXPECT_TRUE(ShellOpen("mailto:a@b.c"));
    EXPECT_FALSE(ShellOpen(temp.file("missing.pdf")));
    EXPECT_FALSE(ShellOpen(""));
    SetShellOpenHandler({});
    // Five calls but three entries: the missing file and the empty name were turned down before
    // the handler was asked.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(file));
    EXPECT_EQ(opened[1].scheme(), "https");
    EXPECT_EQ(opened[2].scheme(), "mailto");
}

// The desktop's associations decide whether a file's kind has a program: its
// own MIME type, an alias or a type it derives from (a log file is a text).
TEST(Shell, KnowsWhetherTheDesktopHasAProgramForAFile)
{
    TempFolder temp;
    const QByteArray config = qgetenv("XDG_CONFIG_HOME"), configDirs = qgetenv("XDG_CONFIG_DIRS");
    const QByteArray data = qgetenv("XDG_DATA_HOME"), dataDirs = qgetenv("XDG_DATA_DIRS");
    // All four search paths now lead into the test's folder, so associations installed on the
    // machine cannot affect the results.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp.file("config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(temp.file("xdg")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.file("data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(temp.file("share")));
    // The MIME types themselves stay the machine's.
    QDir().mkpath(temp.file("share"));
    // Qt looks for its MIME database under the same data folders, so without this link the file
    // types could not be recognised.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/mime"), temp.file("share/mime")));
    const QString pdf = temp.file("a.pdf"), log = temp.file("b.log"), odd = temp.file("c.xyzq");
    for (const QString &f : {pdf, log, odd}) {
        QFile out(f);
        out.open(QIODevice::WriteOnly);
        out.write(f == pdf   ? QByteArray("%PDF-1.4\n")
                  : f == log ? QByteArray("text\n")
                             : QByteArray("\x01\x02\x03", 3));
    }
    // Without any list of associations the desktop's opener decides.
    EXPECT_TRUE(DesktopHasProgramFor(odd));
    // Creates the folders on the way and replaces the file's earlier content.
    const auto write = [&](const QString &name, const QByteArray &text) {
        QDir().mkpath(QFileInfo(temp.file(name)).absolutePath());
        QFile out(temp.file(name));
        out.open(QIODevice::WriteOnly);
        out.write(text);
    };
    // Now that a list exists it decides: the odd file, accepted a moment ago, has no program any
    // more. The log file is covered through text/plain.
    write("share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=editor.desktop;\nimage/png=;\n");
    write("config/mimeapps.list", "[Removed Associations]\napplication/pdf=viewer.desktop;\n");
    EXPECT_TRUE(DesktopHasProgramFor(log));
    EXPECT_FALSE(DesktopHasProgramFor(pdf));
    EXPECT_FALSE(DesktopHasProgramFor(odd));
    // This replaces the removal written before, so the PDF type goes from no program to a default
    // one.
    write("config/mimeapps.list", "[Default Applications]\napplication/pdf=viewer.desktop\n");
    EXPECT_TRUE(DesktopHasProgramFor(pdf));
    // The opener is not asked for a file without a program.
    EXPECT_FALSE(ShellOpen(odd));
    // A variable that was not set comes back as an empty one, which the XDG rules treat alike.
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_CONFIG_DIRS", configDirs);
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_DATA_DIRS", dataDirs);
}
