/*
 * Hands paths and URLs to the desktop through Qt and answers the questions that go with it:
 * whether a file has an associated program, whether it would be run, and what its first bytes are.
 * ShellOpen sorts its text into a URL or an existing path and ends in ShellOpenUrl, which asks the
 * installed handler first and otherwise checks DesktopHasProgramFor for local files before it
 * calls QDesktopServices. IsRunnableFile and ReadRegularFileHead are not part of that path, so a
 * caller that wants their judgement asks for it before opening.
 */
#include "platform/win/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Empty means the real desktop is used. When set, it takes the place of both the association check
// and the opener.
std::function<bool(const QUrl &)> g_handler;
}

bool ShellOpenUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    if (g_handler)
        return g_handler(url);
    // The lists are searched by MIME type, which only a local file has; other schemes go straight
    // to the opener. A folder passes through here too, with the type inode/directory.
    if (url.isLocalFile() && !DesktopHasProgramFor(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

bool ShellOpen(const QString &fileOrUrl)
{
    const QString text = fileOrUrl.trimmed();
    if (text.isEmpty())
        return false;
    // A scheme of two or more letters makes a URL; "C:" style or a plain
    // path is a file.
    const QUrl asUrl(text, QUrl::StrictMode);
    if (asUrl.isValid() && asUrl.scheme().size() > 1 && !QFileInfo::exists(text))
        return ShellOpenUrl(asUrl);
    const QFileInfo info(text);
    if (!info.exists())
        return false;
    // A relative path is resolved against the current folder here, because a file URL made from it
    // would not say which folder is meant.
    return ShellOpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void SetShellOpenHandler(std::function<bool(const QUrl &)> handler)
{
    g_handler = std::move(handler);
}

bool IsRunnableFile(const QString &fileName, const QByteArray *content)
{
    const QFileInfo info(fileName);
    static const QStringList runnable = {QStringLiteral("application/x-executable"),
                                         QStringLiteral("application/x-sharedlib"),
                                         QStringLiteral("application/x-pie-executable"),
                                         QStringLiteral("application/x-shellscript"),
                                         QStringLiteral("application/x-desktop"),
                                         QStringLiteral("application/x-ms-dos-executable"),
                                         QStringLiteral("application/x-msdownload"),
                                         QStringLiteral("application/x-msi"),
                                         QStringLiteral("application/x-perl"),
                                         QStringLiteral("text/x-python"),
                                         QStringLiteral("application/x-python-code"),
                                         QStringLiteral("application/x-java-archive"),
                                         QStringLiteral("application/vnd.appimage"),
                                         QStringLiteral("application/x-executable-script"),
                                         QStringLiteral("application/x-csh"),
                                         QStringLiteral("application/x-ruby")};
    static const QStringList programSuffixes = {
        QStringLiteral("exe"),      QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("desktop"),  QStringLiteral("sh"),  QStringLiteral("msi"), QStringLiteral("jar"),
        QStringLiteral("appimage"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("vbs"),
        QStringLiteral("js"),       QStringLiteral("ps1"), QStringLiteral("lnk")};
    // The suffix is what follows the last dot, so "report.pdf.EXE" gives "exe" and is runnable
    // whatever its bytes say.
    if (programSuffixes.contains(info.suffix().toLower()))
        return true;
    static QMimeDatabase db;
    // With content given, the file on disk is not opened, so the name may belong to a document
    // that is not stored yet.
    const QMimeType type =
        content ? db.mimeTypeForFileNameAndData(info.fileName(), *content) : db.mimeTypeForFile(info);
    // inherits() is also true for the type itself, so both a listed type and one derived from it
    // match.
    for (const QString &t : runnable)
        if (type.inherits(t))
            return true;
    // The lookup above also weighs the name, which can hide a script behind a suffix such as
    // "txt". The bytes are therefore judged once more on their own.
    if (content) {
        const QMimeType byContent = db.mimeTypeForData(*content);
        for (const QString &t : runnable)
            if (byContent.inherits(t))
                return true;
    }
    // A file marked executable may be started by a handler.
    return !content && info.exists()
           && (info.permissions() & (QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther));
}

namespace {
// The folders of the XDG base directories: the user's first, then the machine's.
QStringList xdgFolders(const char *homeVariable, const QString &homeDefault, const char *dirsVariable,
                       const QString &dirsDefault)
{
    QStringList folders;
    const QString home = qEnvironmentVariable(homeVariable);
    folders << (home.isEmpty() ? QDir::homePath() + homeDefault : home);
    const QString dirs = qEnvironmentVariable(dirsVariable);
    // Empty parts are skipped: "/a::/b" gives two folders. An empty one would turn into
    // "/mimeapps.list" in the root folder.
    folders << (dirs.isEmpty() ? dirsDefault : dirs).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

// Adds the MIME types that have a program in one association list; False
// when the list is not there.
bool readAssociations(const QString &fileName, QSet<QString> &types)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    bool counts = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Entries count only below these three headers. Any other header switches counting off
            // again, so associations listed as removed are not taken for existing ones.
            counts = line == QLatin1String("[Default Applications]") || line == QLatin1String("[Added Associations]")
                     || line == QLatin1String("[MIME Cache]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq is -1 without an equals sign and 0 with nothing before it; neither line names a type.
        if (!counts || eq <= 0)
            continue;
        // "text/plain=a.desktop;" adds text/plain, while "text/plain=;" names no program and adds
        // nothing.
        const QString programs = line.mid(eq + 1).trimmed();
        if (!programs.isEmpty() && programs != QLatin1String(";"))
            types.insert(line.left(eq).trimmed());
    }
    return true;
}
}

bool DesktopHasProgramFor(const QString &fileName)
{
    QSet<QString> types;
    bool lists = false;
    // The call stands left of the || on purpose: the other way round, the first list found would
    // keep the later ones from being read.
    for (const QString &folder :
         xdgFolders("XDG_CONFIG_HOME", QStringLiteral("/.config"), "XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        lists = readAssociations(folder + QStringLiteral("/mimeapps.list"), types) || lists;
    for (const QString &folder : xdgFolders("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
                                            QStringLiteral("/usr/local/share:/usr/share")))
        for (const char *list : {"mimeapps.list", "defaults.list", "mimeinfo.cache"})
            lists = readAssociations(folder + QStringLiteral("/applications/") + QLatin1String(list), types) || lists;
    if (!lists)
        return true; // nothing to judge by: the desktop's opener decides
    static QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(fileName);
    if (types.contains(type.name()))
        return true;
    // A list may have been written with another name of the same type.
    for (const QString &alias : type.aliases())
        if (types.contains(alias))
            return true;
    // A program for a general type also serves the types derived from it, as one for text/plain
    // does for a more special text type.
    for (const QString &parent : type.allAncestors())
        if (types.contains(parent))
            return true;
    return false;
}

bool ReadRegularFileHead(const QString &fileName, QByteArray &head, qint64 size)
{
    // Cleared before the first check, so that a refusal does not leave the bytes of an earlier
    // call behind.
    head.clear();
    if (fileName.isEmpty())
        return false;
    // Opened without waiting (a pipe would wait for a writer), then judged by
    // what was opened, so that nothing can be swapped in between.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        head.resize(qsizetype(size));
        qint64 got = 0;
        // One read may deliver less than was asked for, so reading goes on until size bytes are
        // there or the file ends.
        while (got < size) {
            const ssize_t n = ::read(fd, head.data() + got, size_t(size - got));
            // A signal interrupted the call before anything was read; it is simply repeated.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            // End of the file. A file of 10 bytes gives a head of 10 bytes and True, an empty file
            // an empty head and True.
            if (n == 0)
                break;
            got += n;
        }
        head.resize(qsizetype(ok ? got : 0));
    }
    ::close(fd);
    return ok;
}
