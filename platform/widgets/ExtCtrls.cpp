/*
 * Shows pictures and embedded files in labels while keeping their stored bytes unchanged for
 * saving. TImage holds the decoded picture beside the bytes of its file, and its refresh makes the
 * shown pixmap from them. TOleContainer holds a single byte array and decodes name, content and
 * preview from it on each request; the signature at its start tells an embedded file from another
 * object. Both have to call refresh after their data changes.
 */
#include "platform/widgets/ExtCtrls.h"

#include "platform/image/WmfDrawing.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Shell.h"
#include "platform/win/SpecialFolders.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QResizeEvent>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

TESSARO_EXCEPTION_CLASS(EOleError, Exception)

TImage::TImage(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TImage::SetPicture(const QImage &image, const QByteArray &fileBytes, const QString &format)
{
    m_picture.Assign(image);
    m_bytes = fileBytes;
    // A format without bytes would be misleading, because SavePictureData then writes a bitmap.
    m_format = fileBytes.isEmpty() ? QString() : format;
    refresh();
}

void TImage::ClearPicture()
{
    m_picture.Clear();
    m_bytes.clear();
    m_format.clear();
    refresh();
}

QByteArray TImage::SavePictureData() const
{
    // The original bytes come first: encoding the picture again could lose quality or, for a
    // metafile, its drawing commands.
    if (!m_bytes.isEmpty())
        return m_bytes;
    if (m_picture.IsEmpty())
        return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    m_picture.Image().save(&buffer, "BMP");
    return data;
}

void TImage::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // A stretched pixmap is made for one size of the label, so a new size needs a new one.
    refresh();
}

void TImage::refresh()
{
    // Stretch, Proportional and Center are plain fields, so a change to them shows only at the
    // next refresh, that is after a new picture or a resize.
    setAlignment(Center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    if (m_picture.IsEmpty()) {
        setPixmap(QPixmap());
        return;
    }
    if (Stretch && width() > 0 && height() > 0 && MetafileKindOf(m_bytes) != TMetafileKind::None) {
        // A metafile is drawn again at the size it is shown, not enlarged
        // from its picture.
        const QSize shown = Proportional ? m_picture.Image().size().scaled(size(), Qt::KeepAspectRatio) : size();
        // With Proportional, a picture of 200 by 100 in a label of 100 by 100 is drawn at 100 by
        // 50. If the drawing fails, the code below scales the decoded picture instead.
        const QImage drawn = RenderMetafile(m_bytes, shown, false);
        if (!drawn.isNull()) {
            setPixmap(QPixmap::fromImage(drawn));
            return;
        }
    }
    QPixmap pixmap = QPixmap::fromImage(m_picture.Image());
    if (Stretch && width() > 0 && height() > 0)
        pixmap =
            pixmap.scaled(size(), Proportional ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    setPixmap(pixmap);
}

// ---------------------------------------------------------------------------------------------
// An embedded file: the signature, then the file name and its content as a
// QDataStream writes them. The signature starts with "BD", as stored OLE
// objects do, so that the blob is recognised as an OLE object.
QByteArray TOleContainer::EmbeddedSignature()
{
    return QByteArrayLiteral("BDTessaroFile1");
}

TOleContainer::TOleContainer(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setWordWrap(true);
}

bool TOleContainer::IsEmbeddedFile() const
{
    return m_data.startsWith(EmbeddedSignature());
}

namespace {
bool readEmbedded(const QByteArray &data, QString &name, QByteArray &content)
{
    // The caller has to have checked the signature, since its length is cut off unseen. Name and
    // content are read in the order in which CreateObjectFromFile writes them; cut-off data leaves
    // the stream in an error state and gives false.
    QByteArray rest = data.mid(TOleContainer::EmbeddedSignature().size());
    QDataStream in(rest);
    in >> name >> content;
    return in.status() == QDataStream::Ok;
}
} // namespace

QString TOleContainer::EmbeddedFileName() const
{
    QString name;
    QByteArray content;
    if (!IsEmbeddedFile() || !readEmbedded(m_data, name, content))
        return QString();
    return name;
}

QByteArray TOleContainer::EmbeddedContent() const
{
    QString name;
    QByteArray content;
    if (!IsEmbeddedFile() || !readEmbedded(m_data, name, content))
        return QByteArray();
    return content;
}

QString TOleContainer::OleClassName() const
{
    if (!HasObject())
        return QString();
    if (IsEmbeddedFile()) {
        // "Report.PDF" gives "pdf". A name without a suffix, or one that cannot be read, gives
        // "File".
        const QString suffix = QFileInfo(EmbeddedFileName()).suffix().toLower();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix;
    }
    return QStringLiteral("OLE");
}

void TOleContainer::LoadFromBytes(const QByteArray &data)
{
    // Thrown before m_data is touched, so a failed load keeps the object held so far.
    if (data.isEmpty())
        throw EOleError(QStringLiteral("The stream holds no OLE object"));
    m_data = data;
    refresh();
}

void TOleContainer::CreateObjectFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EOleError(QStringLiteral("Cannot read %1").arg(fileName));
    QByteArray data = EmbeddedSignature();
    QByteArray tail;
    // The tail has a stream of its own so that the signature stays raw. QDataStream would write a
    // length before it, and IsEmbeddedFile would no longer find it at the start.
    QDataStream out(&tail, QIODevice::WriteOnly);
    out << QFileInfo(fileName).fileName() << file.readAll();
    m_data = data + tail;
    refresh();
}

void TOleContainer::DestroyObject()
{
    m_data.clear();
    refresh();
}

bool TOleContainer::DoVerbOpen()
{
    if (!IsEmbeddedFile())
        return false;
    // Reduces the stored name to its last part: "../a/b.pdf" becomes "b.pdf", so the file lands
    // inside the new folder.
    const QString name = QFileInfo(EmbeddedFileName()).fileName();
    const QByteArray content = EmbeddedContent();
    // A program or script in a blob is never handed to the desktop to run.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || IsRunnableFile(name, &content))
        return false;
    // A folder of its own, made at once with mode 0700 below the user's
    // private temporary folder: nobody else can place a file or a link
    // where the document is written. It stays for the handler to read.
    const QString base = UserTempPath();
    if (base.isEmpty())
        return false;
    QTemporaryDir dir(base + QStringLiteral("/ole-XXXXXX"));
    if (!dir.isValid())
        return false;
    dir.setAutoRemove(false);
    const QString path = dir.filePath(name);
    QSaveFile out(path);
    // QSaveFile puts the file in place only at commit, so the handler never sees a half-written
    // one. On failure the folder is removed by hand, as automatic removal is off.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        dir.remove();
        return false;
    }
    return ShellOpen(path);
}

void TOleContainer::refresh()
{
    setPixmap(QPixmap());
    setText(QString());
    if (!HasObject())
        return;
    if (IsEmbeddedFile()) {
        QByteArray content = EmbeddedContent();
        QBuffer buffer(&content);
        QImageReader reader(&buffer);
        QImage preview = reader.read();
        // Qt's readers are tried first, the metafile drawing after them. The minimum of 16 by 16
        // still gives a preview when the label has no size yet: 0 by 0 becomes 16 by 16.
        if (preview.isNull() && MetafileKindOf(content) != TMetafileKind::None)
            preview = RenderMetafile(content, size().expandedTo(QSize(16, 16)));
        if (!preview.isNull()) {
            setPixmap(QPixmap::fromImage(preview).scaled(size().expandedTo(QSize(16, 16)), Qt::KeepAspectRatio));
            return;
        }
        setText(EmbeddedFileName());
        return;
    }
    setText(QStringLiteral("[OLE]"));
}
