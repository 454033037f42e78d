#pragma once
// Pictures and embedded objects in blob fields: recognised by their first
// bytes, shown in an image, an OLE container or a report image, stored with
// a size warning, and written to files.
#include "platform/data/DB.h"
#include "platform/vcl/Graphics.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "platform/widgets/ExtCtrls.h"
class TQRImage;

// Content types of a blob.
enum TBlobPictureType : int {
    bptNone = 0,
    bptOle = 1,
    bptBMP = 2,
    bptJPEG = 3,
    bptGIF = 4,
    bptEMF = 5,
    bptWMF = 6,
    bptPNG = 7,
    bptTIFF = 8,
    bptNull = 9
};

// The type of the first 100 bytes (fewer bytes give 0) and its name.
int BlobPictureTypeOf(const QByteArray &data, QString &name);
int GetBlobPictureType(TField *field, QString &name);
// The file extensions of a type, the default one first.
QStringList BlobPictureExtensions(int type);
// Loads a picture of type 2 to 6 (0: recognise it first); True when loaded.
bool LoadBlobPicture(TPicture &picture, TField *field, int type = 0);
// The same into an image control, which keeps the file bytes to store them back.
bool LoadBlobPicture(TImage *image, TField *field, int type = 0);
// A picture file (bitmap, JPEG, GIF, PNG or metafile) into the image, which
// keeps the file's bytes to store them unchanged (a PNG's pixels as a
// bitmap); False when unreadable.
bool LoadPictureFile(TImage *image, const QString &fileName);
// Bitmap, JPEG, GIF or placeable metafile from the start of the stream.
bool LoadPictureFromStream(QIODevice &stream, TPicture &picture);

// True when the dataset is on the row of the key (located when needed).
bool LocateBlobRow(TDataSet *dataSet, const QString &keyFieldName, const QVariant &keyValue);
// 0 nothing shown, 1 OLE object, 2 picture.
int ShowBlobPicture(TOleContainer *container, TImage *image, TDataSet *dataSet, const QString &keyFieldName,
                    const QString &blobFieldName, const QVariant &keyValue, QString &name);
int ShowBlobInControls(TOleContainer *container, TImage *image, TField *blobField, QString &name);
int ShowPictureInControl(TImage *image, TField *blobField, int type, QString &name);
void LoadOleFromBlob(TOleContainer *container, TField *blobField, QString *name = nullptr);
// Stores the container's object or the image's picture in the row of the
// key (appended when missing); storedKind becomes 1, 2 or 0 (nothing to
// store). A size above the limit (bytes; -1 or 0: none) only warns.
void SaveOleToBlob(TOleContainer *container, TDataSet *table, const QString &keyFieldName, int &storedKind,
                   int sizeLimit, const QVariant &keyValue, const QString &blobFieldName);
void SavePictureToBlob(TImage *image, TDataSet *table, const QString &keyFieldName, int &storedKind, int sizeLimit,
                       const QVariant &keyValue, const QString &blobFieldName);
// The size warning's text (German only).
QString BlobSizeWarningText(int sizeLimit, int size);
// The open dialog's filter and the dialog itself.
QString PictureFileFilter();
bool SelectPictureFile(QString &fileName);
// Asks for a file (starting in the last pictures folder) and writes a
// picture blob to it; an existing file is replaced only after a question.
// True when written.
bool SaveBlobToFile(TField *blobField, const QString &proposedFileName);
bool SaveBlobToTempFile(TField *blobField, QString &fileName, int &type);
// A report image of the blob (disabled when there is none).
void ShowBlobInImage(TField *blobField, TQRImage *image, int width, int height, bool keepProportions, QString &name);
void ShowBlobByKey(TDataSet *table, const QString &keyFieldName, const QString &blobFieldName, const QVariant &keyValue,
                   TQRImage *image, int width, int height, bool keepProportions, QString &name);
void ShowBlobByKeyRef(TDataSet *table, const QString &keyFieldName, const QString &blobFieldName,
                      const QVariant &keyValue, TQRImage *image, int width, int height, bool keepProportions,
                      QString &name);

// --- the picture menu --------------------------------------------------------------------------
class QAction;
class QWidget;
class TPopupMenu;

// A window's picture menu state: its controls and its own menu items.
class TOBMenuLocalObject : public QObject
{
    Q_OBJECT
public:
    explicit TOBMenuLocalObject(QObject *owner) : QObject(owner) {}
    bool Editable = false;
    int Source = 0; // of the last popup: 1 the container, 2 the image
    QPointer<TOleContainer> Container;
    QPointer<TImage> Image;
    QPointer<QAction> InsertGraphic, InsertOle, Edit, Delete, Open;
};

// Gives the image (and the container and their panel) the shared picture
// menu, whose items call the window's own items.
void AttachOleBlobMenu(TOleContainer *container, TImage *image, QAction *insertGraphic, QAction *insertOle,
                       QAction *edit, QAction *deleteItem, QAction *open);
void SetOleBlobMenuEnabled(QWidget *window, bool editable);
// The shared menu (nullptr before first use) and a window's local object.
TPopupMenu *OleBlobPopupMenu();
TOBMenuLocalObject *OleBlobMenuLocalObject(QWidget *window);
// Frees the shared picture menu.
void utlOleBlob_Finalize();
