/*
 * Turns a drag from the file manager into a flat list of paths and passes it to the control's drop
 * event. Local paths are first taken from the mime data; the drop handler then adds plain files
 * directly and folders recursively once the user agrees. The event is called once for each handled
 * drop, also when collecting ends in an exception.
 */
#include "common/utlDropFiles.h"

#include "common2/core/utlStdLib.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QSet>
#include <QUrl>

QStringList DroppedFilesOf(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

namespace {

void collect(QStringList &list, const QString &folder, QSet<QString> &searching)
{
    // The canonical path resolves links, so a folder reached through a link is recognised as the
    // same one. It is empty for a folder that does not exist.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || searching.contains(canonical))
        return;
    searching.insert(canonical);
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString path = dir.filePath(entry.fileName());
        if (entry.isDir()) {
            if (!entry.fileName().startsWith(QLatin1Char('.')))
                collect(list, path, searching);
        } else if (entry.isFile()) {
            // Only regular files (or links to them): a pipe or a socket would
            // block the reader or has nothing to copy.
            list << path;
        }
    }
    // The set holds just the folders on the current descent. A folder reached twice by separate
    // ways is therefore listed twice, while a link to a parent ends the recursion.
    searching.remove(canonical);
}

} // namespace

void CollectFolderFiles(QStringList &list, const QString &folder)
{
    QSet<QString> searching;
    collect(list, folder, searching);
}

void HandleDropFilesMessage(QObject *control, const QStringList &droppedPaths)
{
    auto *target = dynamic_cast<IKvcDropFilesTarget *>(control);
    auto *events = dynamic_cast<IKvcDropFilesEvents *>(control);
    if (!target || !events)
        return;
    const TkvcOnDropFilesProc onDrop = events->GetkvcOnDropFiles();
    if (!onDrop)
        return;
    QStringList files;
    struct Deliver
    {
        const TkvcOnDropFilesProc &proc;
        QObject *control;
        QStringList &files;
        bool done = false;
        // Runs during unwinding if a question or a folder walk throws; an exception leaving the
        // destructor then would end the program, so it is swallowed.
        ~Deliver()
        {
            if (!done) {
                try {
                    proc(control, files);
                } catch (...) {
                }
            }
        }
    } deliver{onDrop, control, files};
    for (const QString &path : droppedPaths) {
        if (path.size() > 4096)
            continue;
        const QFileInfo info(path);
        if (info.isDir()) {
            const QString question = QStringLiteral("Do include all files from folder \"%1\"?").arg(path);
            if (AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
                CollectFolderFiles(files, path);
        } else {
            files << path;
        }
    }
    // Marked before the call: if the event itself throws, the guard must not call it a second
    // time.
    deliver.done = true;
    onDrop(control, files);
}
