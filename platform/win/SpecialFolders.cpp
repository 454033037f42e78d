/*
 * Finds the folders of the user and of the program and creates private ones. The names built from
 * the program file go through ProgramFilePath, and BesideProgram chooses between the program's
 * folder and a user folder by asking IsFolderWritable. UserTempPath tries its candidates in turn
 * and returns one only after isPrivateFolder has checked it; an override replaces the whole list
 * of candidates. Most failures are reported as an empty string or False, which callers have to
 * test before they append a name.
 */
#include "platform/win/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looked up on each UserTempPath call, so a change takes effect with the next one.
QString g_tempOverride;

QString firstLocation(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

// True when the path is a real folder (not a link) owned by us with no
// access for others; tightens the mode of our own folder when needed.
bool isPrivateFolder(const QString &path, bool tighten = true)
{
    struct stat st
    {};
    const QByteArray native = QFile::encodeName(path);
    // lstat does not follow a link, so a link to a folder shows up as a link and fails the folder
    // test below.
    if (lstat(native.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // 077 covers the rights of group and others: 0755 leaves 055 and is tightened to 0700, or
    // refused when tighten is false.
    if ((st.st_mode & 077) != 0 && (!tighten || chmod(native.constData(), 0700) != 0))
        return false;
    return true;
}

} // namespace

QString SpecialFolderPath(int folderId)
{
    switch (folderId) {
    case CSIDL_DESKTOPDIRECTORY: return firstLocation(QStandardPaths::DesktopLocation);
    case CSIDL_PERSONAL: return firstLocation(QStandardPaths::DocumentsLocation);
    case CSIDL_APPDATA: return firstLocation(QStandardPaths::GenericDataLocation);
    case CSIDL_LOCAL_APPDATA: return firstLocation(QStandardPaths::GenericConfigLocation);
    case CSIDL_MYPICTURES: return firstLocation(QStandardPaths::PicturesLocation);
    case CSIDL_TEMPLATES: {
        const QString home = QDir::homePath();
        const QString t = home + QStringLiteral("/Templates");
        // This id is answered only if the folder exists; the others give their path without
        // looking.
        return QFileInfo(t).isDir() ? t : QString();
    }
    case CSIDL_PROGRAM_FILES: return QStringLiteral("/usr/lib");
    case CSIDL_PROGRAM_FILES_COMMON: return QStringLiteral("/usr/share");
    case CSIDL_COMMON_APPDATA: return QStringLiteral("/var/lib");
    case CSIDL_COMMON_DOCUMENTS: return QStringLiteral("/usr/share/doc");
    default: break;
    }
    return QString();
}

QString ProgramFilePath()
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString ProgramDir()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // Qt knows no folder while there is no application object; the current folder serves then.
    return dir.isEmpty() ? QDir::currentPath() : QDir::cleanPath(dir);
}

QString ProgramFileName()
{
    const QString path = ProgramFilePath();
    return path.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(path).fileName();
}

QString ProgramNameWithExtension(const QString &extension)
{
    QString name = ProgramFileName();
    // A dot at the start is part of the name, not an extension.
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // Only the last ending goes: "tessaro.bin" has its dot at 7 and becomes "tessaro", while
    // ".tool" has it at 0 and stays whole.
    if (dot > 0)
        name.truncate(dot);
    return name + QLatin1Char('.') + extension;
}

QString ProgramNameWithEnding(const QString &ending)
{
    QString name = ProgramFileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot > 0)
        name.truncate(dot);
    // No dot is added here, so the ending has to bring its own.
    return name + ending;
}

bool IsFolderWritable(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    // Creating a file takes the right to write to the folder and also the right to enter it.
    return access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString BesideProgram(const QString &name, QStandardPaths::StandardLocation fallback)
{
    const QString dir = ProgramDir();
    if (IsFolderWritable(dir))
        return dir + QLatin1Char('/') + name;
    QString base = firstLocation(fallback);
    if (base.isEmpty())
        base = QDir::homePath();
    // Only the folder is made here; the file itself is left to the caller.
    QDir().mkpath(base);
    return base + QLatin1Char('/') + name;
}

bool CreatePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    // An existing folder is accepted with whatever mode and owner it has, which is why
    // UserTempPath calls isPrivateFolder afterwards.
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    // The recursion ends at the first parent that exists, or at the root, which is its own parent.
    // With only /a present, /a/b/c makes b and then c.
    if (parent != clean && !QFileInfo(parent).isDir() && !CreatePrivateFolder(parent))
        return false;
    // EEXIST is no failure, since another process may have made the folder meanwhile. The last
    // line decides whether it really is a folder.
    if (mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(clean).isDir();
}

QString UserTempPath()
{
    if (!g_tempOverride.isEmpty()) {
        if (!CreatePrivateFolder(g_tempOverride) || !isPrivateFolder(g_tempOverride))
            return QString();
        return QDir::cleanPath(g_tempOverride);
    }
    // The runtime folder of the session is private to the user already.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The session's folder is only checked, not changed: if others have access to it, it is passed
    // over.
    if (!runtime.isEmpty() && isPrivateFolder(runtime, false)) {
        const QString dir = QDir::cleanPath(runtime) + QStringLiteral("/tessaro-tmp");
        if (mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || errno == EEXIST)
            if (isPrivateFolder(dir))
                return dir;
    }
    // Else a folder of our own in the system's temporary folder, made by us
    // with mode 0700; a folder of that name that is not ours is not used.
    const QString system = QDir::cleanPath(QDir::tempPath());
    // The user id keeps the users of a shared folder apart: user 1000 gets "tessaro-1000".
    const QString dir = system + QStringLiteral("/tessaro-") + QString::number(geteuid());
    if (mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || errno == EEXIST)
        if (isPrivateFolder(dir))
            return dir;
    // Someone else holds that name: the user's cache folder serves instead.
    const QString cache = firstLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty()) {
        // The cache folder itself may be missing, so the parents are created as well, unlike in
        // the two cases above.
        const QString own = cache + QStringLiteral("/tessaro-tmp");
        if (CreatePrivateFolder(own) && isPrivateFolder(own))
            return own;
    }
    return QString();
}

void SetUserTempPathOverride(const QString &path)
{
    g_tempOverride = path;
}
