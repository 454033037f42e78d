#include "platform/vcl/OptionalModules.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Registry
{
    QMutex lock;
    QString folder;
    QHash<QByteArray, const void *> tables;     // loaded from the folder
    QHash<QByteArray, const void *> registered; // linked into the program
};

Registry &registry()
{
    static Registry r;
    return r;
}

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object: the running program's own file.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

[[noreturn]] void notLoaded(const QString &file, const QString &reason)
{
    throw EModuleNotLoaded(QStringLiteral("Das Programmmodul \"%1\" fehlt oder kann nicht geladen werden / "
                                          "The program module \"%1\" is missing or cannot be loaded:\n%2")
                               .arg(file, reason));
}

} // namespace

QString OptionalModuleFolder()
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    return r.folder.isEmpty() ? programFolder() : r.folder;
}

void SetOptionalModuleFolder(const QString &folder)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    r.folder = folder;
    r.tables.clear();
}

void RegisterOptionalModuleTable(const char *module, const char *entry, const void *table)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    r.registered.insert(QByteArray(module) + '/' + entry, table);
}

const void *OptionalModuleTable(const char *module, const char *entry)
{
    Registry &r = registry();
    const QByteArray key = QByteArray(module) + '/' + entry;
    {
        QMutexLocker locker(&r.lock);
        if (const void *table = r.registered.value(key))
            return table;
        if (const void *table = r.tables.value(key))
            return table;
    }
    const QString folder = OptionalModuleFolder();
    const QString file = QStringLiteral("lib%1.so").arg(QString::fromLatin1(module));
    // Only the program's own folder is searched: a module never comes from
    // the library path or the current folder.
    const QString path = QDir(folder).absoluteFilePath(file);
    // The loader would go on to try other names; a missing file is told as such.
    if (!QFileInfo(path).isFile())
        notLoaded(file, QStringLiteral("%1: Datei nicht gefunden / file not found").arg(path));
    QLibrary library(path);
    if (!library.load())
        notLoaded(file, library.errorString());
    using Entry = const void *(*)();
    auto resolve = reinterpret_cast<Entry>(library.resolve(entry));
    const void *table = resolve ? resolve() : nullptr;
    if (!table) {
        // A module of another version or without its table is not kept loaded.
        const QString reason = resolve ? QString::fromLatin1(entry)
                                       : QStringLiteral("%1: %2").arg(QString::fromLatin1(entry), library.errorString());
        library.unload();
        notLoaded(file, reason);
    }
    // The library stays loaded: its table is used until the process ends.
    QMutexLocker locker(&r.lock);
    r.tables.insert(key, table);
    return table;
}

void RaiseModuleStatus(int status, const QString &message)
{
    switch (status) {
    case kModuleDone: return;
    case kModuleAborted: throw EAbort(message);
    default: throw EInOutError(message);
    }
}
