/*
 * Decides whether dragged data can be taken, hands dropped data to callbacks, and writes data to
 * new files without replacing existing ones. Format names get numbers in a list shared by the
 * whole program, and each number stands for MIME types looked up in the drag's data. StdDragEnter
 * asks the control for its formats once and stores the effect, StdDragOver repeats that answer,
 * and StdDrop relies on the formats recorded earlier, so entering must come first.
 * TkvcStdDropTargetEvents ties these steps to Qt's events and adds dropped files.
 */
#include "common/utlStdDropTarget.h"

#include "common/utlDropFiles.h"
#include "common2/core/utlStdLib.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/MessageBoxService.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryFile>

#include <QWidget>
#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct RegisteredFormat
{
    QString name;
    QStringList mimeTypes;
};

// The list only grows, so a number, which is the base plus the index, stays valid for the whole
// run.
std::vector<RegisteredFormat> &registeredFormats()
{
    static std::vector<RegisteredFormat> formats;
    return formats;
}

constexpr int firstRegisteredFormat = 0xC000;

QStringList mimeTypesForName(const QString &name)
{
    // This test comes first because the name itself contains a slash and would otherwise be taken
    // for a MIME type below.
    if (name.compare(QLatin1String("Internet Message (rfc822/rfc1522)"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("message/rfc822"), QStringLiteral("text/x-moz-message"),
                QStringLiteral("application/x-kmail-message"), QStringLiteral("text/x-mail")};
    QStringList types;
    if (name.contains(QLatin1Char('/')))
        types << name;
    types << QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(name);
    return types;
}

} // namespace

// Names are compared without regard to case, and a known one returns its old number. The first
// name gets 0xC000; the third gets 0xC000 + 3 - 1 = 0xC002.
int RegisterClipboardFormat(const QString &name)
{
    auto &formats = registeredFormats();
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return firstRegisteredFormat + int(i);
    formats.push_back({name, mimeTypesForName(name)});
    return firstRegisteredFormat + int(formats.size()) - 1;
}

QStringList ClipboardFormatMimeTypes(int format)
{
    const auto &formats = registeredFormats();
    const int index = format - firstRegisteredFormat;
    if (index < 0 || index >= int(formats.size()))
        return {};
    return formats[size_t(index)].mimeTypes;
}

std::vector<TkvcDropDataObject::Offer> TkvcMimeDropData::Formats() const
{
    std::vector<Offer> offers;
    if (!m_mime)
        return offers;
    const auto &formats = registeredFormats();
    // Offers come in the order of registration, not that of the drag source, and the break lists a
    // format once even if several of its MIME types are present.
    for (size_t i = 0; i < formats.size(); ++i)
        for (const QString &type : formats[i].mimeTypes)
            if (m_mime->hasFormat(type)) {
                offers.push_back({firstRegisteredFormat + int(i), TYMED_HGLOBAL});
                break;
            }
    return offers;
}

bool TkvcMimeDropData::Fetch(int format, QByteArray &bytes) const
{
    if (!m_mime)
        return false;
    // The first MIME type present wins, and the result is true even if its data is empty.
    for (const QString &type : ClipboardFormatMimeTypes(format))
        if (m_mime->hasFormat(type)) {
            bytes = m_mime->data(type);
            return true;
        }
    return false;
}

// StdDragEnter hands this function to the control's format callback together with the record,
// which travels as void*. A non-empty name overrides the number passed in; with a null record the
// name is only registered.
int AddClipboardFormat(void *data, int format, const QString &name, int storage)
{
    if (!name.isEmpty())
        format = RegisterClipboardFormat(name);
    if (auto *record = static_cast<StdDropTargetData *>(data))
        record->formats.push_back({format, storage});
    return format;
}

void RegisterStdDropTarget(QObject *control, StdDropTargetData &data)
{
    data.control = control;
    if (auto *widget = qobject_cast<QWidget *>(control))
        widget->setAcceptDrops(true);
}

void RevokeStdDropTarget(StdDropTargetData &data)
{
    if (auto *widget = qobject_cast<QWidget *>(data.control.data()))
        widget->setAcceptDrops(false);
}

namespace {

bool hasDataEvent(const StdDropTargetData &data)
{
    return !data.formats.empty() && (data.kvcOnDropTargetHGlobalProc || data.kvcOnDropTargetStreamProc);
}

} // namespace

int StdDragEnter(QObject *control, StdDropTargetData &data, const TkvcDropDataObject &dataObject)
{
    data.control = control;
    // The flag is set before the callback runs, so the formats are asked for once per record and
    // repeated drags do not add them again.
    if (!data.formatsAsked) {
        data.formatsAsked = true;
        if (data.kvcGetClipboardFormatProc)
            data.kvcGetClipboardFormatProc(control, AddClipboardFormat, &data);
    }
    int effect = DROPEFFECT_NONE;
    if (hasDataEvent(data)) {
        for (const auto &offer : dataObject.Formats()) {
            for (const auto &pair : data.formats) {
                if (pair.format != offer.format)
                    continue;
                const int shared = pair.storage & offer.storage;
                if (((shared & TYMED_HGLOBAL) && data.kvcOnDropTargetHGlobalProc)
                    || ((shared & (TYMED_HGLOBAL | TYMED_ISTREAM)) && data.kvcOnDropTargetStreamProc)) {
                    effect = DROPEFFECT_COPY;
                    break;
                }
            }
            if (effect != DROPEFFECT_NONE)
                break;
        }
    }
    data.effect = effect;
    return effect;
}

int StdDragOver(const StdDropTargetData &data)
{
    return data.effect;
}

void StdDragLeave(StdDropTargetData &) {}

int StdDrop(StdDropTargetData &data, const TkvcDropDataObject &dataObject)
{
    if (!hasDataEvent(data))
        return DROPEFFECT_NONE;
    QObject *control = data.control.data();
    for (const auto &offer : dataObject.Formats()) {
        const StdDropTargetData::FormatPair *pair = nullptr;
        for (const auto &candidate : data.formats)
            if (candidate.format == offer.format) {
                pair = &candidate;
                break;
            }
        if (!pair)
            continue;
        const int shared = pair->storage & offer.storage;
        QByteArray bytes;
        // Only data that arrived counts as copied; a fetch that fails tries
        // the next format offered.
        if ((shared & TYMED_HGLOBAL) && data.kvcOnDropTargetHGlobalProc) {
            if (!dataObject.Fetch(offer.format, bytes))
                continue;
            // The pointer leads into the local bytes, so the callback must copy whatever it wants
            // to keep.
            data.kvcOnDropTargetHGlobalProc(control, offer.format, bytes.constData(), int(bytes.size()));
        } else if (((shared & TYMED_ISTREAM) || ((offer.storage & TYMED_HGLOBAL) && (pair->storage & TYMED_ISTREAM)))
                   && data.kvcOnDropTargetStreamProc) {
            if (!dataObject.Fetch(offer.format, bytes))
                continue;
            QBuffer stream(&bytes);
            stream.open(QIODevice::ReadOnly);
            data.kvcOnDropTargetStreamProc(control, offer.format, &stream);
        } else {
            continue;
        }
        return DROPEFFECT_COPY;
    }
    return DROPEFFECT_NONE;
}

namespace {

// A write may take only part of the buffer, so pointer and length move on by what was written: 10
// bytes with 4 taken leave 6. An interrupted call is repeated; a result of 0 counts as failure,
// which keeps the loop from spinning.
bool writeAll(int fd, const char *buffer, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, buffer, size_t(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        buffer += written;
        length -= written;
    }
    return true;
}

} // namespace

namespace {

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Writes a new file through a private file beside it: the target name is
// taken (never replacing a file) only when the whole content is on disk.
bool commitNewFile(const QString &fileName, const std::function<bool(int fd)> &write)
{
    if (fileName.isEmpty())
        return false;
    const QFileInfo info(fileName);
    // exists() follows links and is false for a dangling one, hence the separate isSymLink test.
    if (info.exists() || info.isSymLink() || !info.dir().exists())
        return false;
    // The temporary file lies in the target's folder because a hard link cannot cross file
    // systems.
    QTemporaryFile temp(info.dir().filePath(QStringLiteral(".kvcnew-XXXXXX")));
    if (!temp.open())
        return false;
    // The content is forced to disk before the target name appears. QTemporaryFile gives access to
    // the owner alone, so the mode is then set to that of a plainly created file: a umask of 022
    // gives 0644.
    if (!write(temp.handle()) || ::fsync(temp.handle()) != 0)
        return false;
    ::fchmod(temp.handle(), 0666 & ~currentUmask());
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    // link() fails if the name exists, so checking and taking it are one step; a rename would
    // replace a file created since the check above.
    if (::link(from.constData(), to.constData()) == 0)
        return true; // the private name goes with `temp`
    if (errno == EEXIST)
        return false;
    // A file system without hard links: create exclusively and write again.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // The writer runs a second time here, so it must produce the content from the start on each
    // call. On failure the file can be removed, since O_EXCL means it was created here.
    const bool ok = write(fd) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

} // namespace

bool WriteBufferToNewFile(const QString &fileName, const char *buffer, qint64 length)
{
    if (length < 0 || (length > 0 && !buffer))
        return false;
    return commitNewFile(fileName, [&](int fd) { return writeAll(fd, buffer, length); });
}

bool CopyFileToNewFile(const QString &source, const QString &fileName)
{
    return commitNewFile(fileName, [&](int fd) {
        // The source is opened inside the writer so that a second run reads from the beginning
        // again.
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty())
            if (!writeAll(fd, chunk.constData(), chunk.size()))
                return false;
        // read() returns an empty chunk both at the end and on an error; this line tells them
        // apart.
        return in.error() == QFileDevice::NoError && in.atEnd();
    });
}

bool CopyFileToArchive(const QString &source, const QString &baseFolder, double date, QString &archived)
{
    archived.clear();
    const QFileInfo info(source);
    if (!info.isFile() || !info.isReadable())
        return false;
    // A name such as .profile has an empty base name, so the whole file name is used. For a.tar.gz
    // the base is a.tar and the suffix gz.
    const QString name = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    // The proposed name can be taken by others before the copy claims it. If the copy fails and
    // the target exists, a name is asked for again, with 100 attempts in all; archived stays empty
    // unless a copy succeeded.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString target;
        MakeArchiveFileName(baseFolder, 0, info.suffix(), target, name, date);
        if (target.isEmpty())
            return false;
        if (CopyFileToNewFile(source, target)) {
            archived = target;
            return true;
        }
        if (!QFileInfo::exists(target))
            return false; // not a name taken meanwhile: the copy itself failed
    }
    return false;
}

void AnswerDrag(QDropEvent *event, bool accept)
{
    if (accept) {
        // Copy is set even when the source proposes a move, so that it is not told to remove its
        // original.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TkvcStdDropTargetEvents::DataDragEnter(QObject *control, QDropEvent *event)
{
    const TkvcMimeDropData data(event->mimeData());
    AnswerDrag(event, StdDragEnter(control, m_dropTarget, data) == DROPEFFECT_COPY);
}

void TkvcStdDropTargetEvents::DragMove(QDropEvent *event, bool accepting, bool fileDrag)
{
    AnswerDrag(event, accepting && (fileDrag || StdDragOver(m_dropTarget) == DROPEFFECT_COPY));
}

void TkvcStdDropTargetEvents::Drop(QWidget *owner, QDropEvent *event,
                                   const std::function<bool(const QStringList &)> &dropFiles)
{
    try {
        const QStringList files = DroppedFilesOf(event->mimeData());
        const TkvcMimeDropData data(event->mimeData());
        // A mail program offers a message both as its bytes and as a
        // temporary file, which may be gone by the time it is dropped: then
        // the bytes are taken.
        const bool fileGone =
            std::any_of(files.begin(), files.end(), [](const QString &f) { return !QFileInfo::exists(f); });
        bool taken = false;
        // Files that all exist go straight to dropFiles. If one is missing or there are none, the
        // recorded formats are tried first; when they take nothing, a non-empty file list still
        // goes to dropFiles.
        if (files.isEmpty() || fileGone)
            taken = StdDrop(m_dropTarget, data) != DROPEFFECT_NONE;
        if (!taken && !files.isEmpty())
            taken = dropFiles(files);
        AnswerDrag(event, taken);
    } catch (const Exception &e) {
        event->ignore();
        MessageDlg(e.Message(), mtError, mbOK, QString(), owner);
    }
}
