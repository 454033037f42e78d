#pragma once
// The common part of a drop target for data dragged from other programs.
// A control keeps one StdDropTargetData and forwards Qt's drag events to the
// routines here, which accept only the formats that the control's owner
// declared and hand the dropped bytes over as a memory block or as a stream.
//
// Formats are numbered as clipboard formats: a name given when declaring is
// registered once per process and answers its number; each registered name
// stands for one or more MIME types of the drag (an e-mail dragged from a
// mail program arrives as "message/rfc822" or in the mail program's form).
#include <QByteArray>
#include <QDropEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QIODevice;
class QMimeData;

// Storage bits of a format: 1 memory block, 4 stream.
constexpr int TYMED_HGLOBAL = 1;
constexpr int TYMED_ISTREAM = 4;

// Drop effects.
constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;

// The enumeration procedure handed to the declaring event: (data, format
// number, format name, storage mask) -> the number, registered from the name
// when one is given.
using TkvcGetClipboardFormatEnumProc = std::function<int(void *data, int format, const QString &name, int storage)>;
using TkvcGetClipboardFormatProc =
    std::function<void(QObject *control, const TkvcGetClipboardFormatEnumProc &enumProc, void *data)>;
// The dropped bytes as one memory block, valid during the call.
using TkvcOnDropTargetHGlobalProc = std::function<void(QObject *control, int format, const char *data, int length)>;
using TkvcOnDropTargetStreamProc = std::function<void(QObject *control, int format, QIODevice *stream)>;

// What a drag offers: formats with their storage, and the bytes of one.
class TkvcDropDataObject
{
public:
    struct Offer
    {
        int format = 0;
        int storage = TYMED_HGLOBAL;
    };
    virtual ~TkvcDropDataObject() = default;
    virtual std::vector<Offer> Formats() const = 0;
    // False when the data cannot be fetched.
    virtual bool Fetch(int format, QByteArray &bytes) const = 0;
};

// The formats of Qt's drag data: every registered format whose MIME types the
// drag carries, offered as a memory block.
class TkvcMimeDropData : public TkvcDropDataObject
{
public:
    explicit TkvcMimeDropData(const QMimeData *mime) : m_mime(mime) {}
    std::vector<Offer> Formats() const override;
    bool Fetch(int format, QByteArray &bytes) const override;

private:
    const QMimeData *m_mime;
};

struct StdDropTargetData
{
    struct FormatPair
    {
        int format = 0;
        int storage = 0;
    };
    QPointer<QObject> control;
    TkvcGetClipboardFormatProc kvcGetClipboardFormatProc;
    TkvcOnDropTargetHGlobalProc kvcOnDropTargetHGlobalProc;
    TkvcOnDropTargetStreamProc kvcOnDropTargetStreamProc;
    std::vector<FormatPair> formats;
    bool formatsAsked = false;
    int effect = DROPEFFECT_NONE;
};

// Set and get of the three drop-target events of a control.
class IKvcDropTargetEvents
{
public:
    virtual ~IKvcDropTargetEvents() = default;
    virtual void SetkvcGetClipboardFormatProc(const TkvcGetClipboardFormatProc &proc) = 0;
    virtual TkvcGetClipboardFormatProc GetkvcGetClipboardFormatProc() const = 0;
    virtual void SetkvcOnDropTargetHGlobalProc(const TkvcOnDropTargetHGlobalProc &proc) = 0;
    virtual TkvcOnDropTargetHGlobalProc GetkvcOnDropTargetHGlobalProc() const = 0;
    virtual void SetkvcOnDropTargetStreamProc(const TkvcOnDropTargetStreamProc &proc) = 0;
    virtual TkvcOnDropTargetStreamProc GetkvcOnDropTargetStreamProc() const = 0;
};

// The three events kept in the control's drop-target record: the one
// implementation for every control that takes data drops.
class TkvcStdDropTargetEvents : public IKvcDropTargetEvents
{
public:
    void SetkvcGetClipboardFormatProc(const TkvcGetClipboardFormatProc &proc) override
    {
        m_dropTarget.kvcGetClipboardFormatProc = proc;
    }
    TkvcGetClipboardFormatProc GetkvcGetClipboardFormatProc() const override
    {
        return m_dropTarget.kvcGetClipboardFormatProc;
    }
    void SetkvcOnDropTargetHGlobalProc(const TkvcOnDropTargetHGlobalProc &proc) override
    {
        m_dropTarget.kvcOnDropTargetHGlobalProc = proc;
    }
    TkvcOnDropTargetHGlobalProc GetkvcOnDropTargetHGlobalProc() const override
    {
        return m_dropTarget.kvcOnDropTargetHGlobalProc;
    }
    void SetkvcOnDropTargetStreamProc(const TkvcOnDropTargetStreamProc &proc) override
    {
        m_dropTarget.kvcOnDropTargetStreamProc = proc;
    }
    TkvcOnDropTargetStreamProc GetkvcOnDropTargetStreamProc() const override
    {
        return m_dropTarget.kvcOnDropTargetStreamProc;
    }

protected:
    // A drag of data (no files) entering the control: taken as a copy when
    // the owner declared one of its formats.
    void DataDragEnter(QObject *control, QDropEvent *event);
    // A drag moving over the control: a file drag already taken, or data in
    // a declared format, while `accepting`.
    void DragMove(QDropEvent *event, bool accepting, bool fileDrag);
    // A drop: files go to `dropFiles` (False: refused), data to the owner's
    // events; the drop is answered, and a failure shown over `owner`.
    void Drop(QWidget *owner, QDropEvent *event, const std::function<bool(const QStringList &)> &dropFiles);

    StdDropTargetData m_dropTarget;
};

// Answers a drag or drop: a copy when `accept`, else refused.
void AnswerDrag(QDropEvent *event, bool accept);

// The number of a clipboard format name, the same for the process's life
// (numbers from 0xC000); names are compared without regard to case.
int RegisterClipboardFormat(const QString &name);
// The MIME types that stand for a registered format. "Internet Message
// (rfc822/rfc1522)" stands for "message/rfc822" and the mail programs' forms;
// any other name for itself as a MIME type and Qt's form of a foreign format.
QStringList ClipboardFormatMimeTypes(int format);

// The enumeration procedure: appends the pair to the record (data) and
// answers the number, registered from the name when one is given.
int AddClipboardFormat(void *data, int format, const QString &name, int storage);

// Keeps the control in the record and lets its window take drops.
void RegisterStdDropTarget(QObject *control, StdDropTargetData &data);
void RevokeStdDropTarget(StdDropTargetData &data);

int StdDragEnter(QObject *control, StdDropTargetData &data, const TkvcDropDataObject &dataObject);
int StdDragOver(const StdDropTargetData &data);
void StdDragLeave(StdDropTargetData &data);
int StdDrop(StdDropTargetData &data, const TkvcDropDataObject &dataObject);

// Creates the file only when it does not exist yet and writes the bytes;
// False when it exists, its folder is missing, access is denied or not every
// byte could be written (no part of a file stays behind then).
bool WriteBufferToNewFile(const QString &fileName, const char *buffer, qint64 length);

// Copies the file to a new file of that name, under the same rules as
// WriteBufferToNewFile: an existing file is never replaced, and a failed or
// short copy leaves nothing behind.
bool CopyFileToNewFile(const QString &source, const QString &fileName);
// Copies the file into the archive below the base folder (year and month
// folders, the file's own name, "-01" and on while a name is taken); the
// copy's name in `archived`. False when the file cannot be read or written.
bool CopyFileToArchive(const QString &source, const QString &baseFolder, double date, QString &archived);
