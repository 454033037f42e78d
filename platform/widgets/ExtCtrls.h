#pragma once
// The class library's picture control (TImage) and the OLE container on Qt.
// Linux has no OLE: the container keeps the bytes of a stored object as they
// are and shows a placeholder; a new object is the embedded file with its
// type, shown by its preview where Qt can read it and opened with the
// desktop's handler.
#include "platform/vcl/Graphics.h"

#include <QByteArray>
#include <QLabel>

class TImage : public QLabel
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);
    TPicture &Picture() { return m_picture; }
    const TPicture &Picture() const { return m_picture; }
    // The picture with the bytes of its file and the file format ("BMP",
    // "JPEG", ...): stored back unchanged. Without bytes the picture is
    // written as a bitmap.
    void SetPicture(const QImage &image, const QByteArray &fileBytes = QByteArray(), const QString &format = QString());
    void ClearPicture();
    QByteArray PictureBytes() const { return m_bytes; }
    QString PictureFormat() const { return m_format; }
    // The picture in its own file format (a bitmap when it came without one).
    QByteArray SavePictureData() const;
    bool Stretch = false;
    bool Proportional = false;
    bool Center = false;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    TPicture m_picture;
    QByteArray m_bytes;
    QString m_format;
};

class TOleContainer : public QLabel
{
    Q_OBJECT
public:
    explicit TOleContainer(QWidget *parent = nullptr);
    // False when it holds no object.
    bool HasObject() const { return !m_data.isEmpty(); }
    // The object's class name: the embedded file's type ("pdf"), the text
    // "OLE" for an object of the old format.
    QString OleClassName() const;
    // Loads the stored bytes (throws EOleError for an empty stream).
    void LoadFromBytes(const QByteArray &data);
    QByteArray SaveToBytes() const { return m_data; }
    // Embeds a file (throws EOleError when it cannot be read).
    void CreateObjectFromFile(const QString &fileName);
    // True for an object that this program embedded (not one kept from before).
    bool IsEmbeddedFile() const;
    // The embedded file's name and content (empty for an old object).
    QString EmbeddedFileName() const;
    QByteArray EmbeddedContent() const;
    void DestroyObject();
    // Opens the embedded file with the desktop's handler from a private folder
    // of its own; False for an old object and for a program or script.
    bool DoVerbOpen();
    bool AutoVerbMenu = true;

    // The first bytes of an object this program embeds.
    static QByteArray EmbeddedSignature();

private:
    void refresh();
    QByteArray m_data;
};
