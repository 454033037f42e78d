/*
 * Moves pictures and OLE objects between blob fields and the controls, report images and files
 * that show or keep them. A blob's leading bytes give a type number, and that number steers the
 * work: OLE content goes to a container, picture content is decoded to a QImage. Storing runs the
 * other way through one routine that finds or appends the key's row, writes the bytes and posts.
 * The second half serves the windows with one shared popup menu, which finds the clicked window's
 * local object at popup and again at click, so the window must have been attached first.
 */
#include "common/utlOleBlob.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/core/utlStdLib.h"
#include "platform/image/WmfDrawing.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/win/MessageBoxService.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

namespace {
// Shows the hourglass while it lives.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so holders may nest: ShowBlobInControls holds one
    // while LoadOleFromBlob adds a second. Each destructor takes off one entry, also when an
    // exception leaves the scope.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A missing field and a database null both become empty bytes, so the OLE paths can pass the
// result on without a test of their own.
QByteArray blobBytes(TField *field)
{
    return field && !field->IsNull() ? field->AsBytes() : QByteArray();
}

// Every type without its own case reads as BMP, so OLE, null and unknown content must be sorted
// out before this is asked. Metafiles do not come here, because readImage draws them itself.
const char *qtFormatOf(int type)
{
    switch (type) {
    case bptJPEG: return "JPEG";
    case bptGIF: return "GIF";
    case bptPNG: return "PNG";
    default: return "BMP";
    }
}

// Metafiles become a picture of their natural size; a control that shows
// them larger draws them again from the bytes.
bool readImage(const QByteArray &data, int type, QImage &image)
{
    if (type == bptEMF || type == bptWMF) {
        image = RenderMetafile(data);
        return !image.isNull();
    }
    // The reader pulls its data from the buffer while it decodes, so the buffer is declared first
    // and outlives it.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatOf(type));
    image = reader.read();
    return !image.isNull();
}

void showImage(TImage *image, bool shown)
{
    if (image)
        image->setVisible(shown);
}
void showContainer(TOleContainer *c, bool shown)
{
    if (c)
        c->setVisible(shown);
}
} // namespace

// The tests run in order and the first match wins. The name is emptied at the start and stays
// empty for OLE and unknown content, so a caller's old name does not survive a failed recognition.
int BlobPictureTypeOf(const QByteArray &data, QString &name)
{
    name.clear();
    // This length test keeps the fixed offsets below in range; the furthest byte looked at is
    // number 43. A picture of 99 bytes is therefore answered as unknown even when its signature is
    // right.
    if (data.size() < 100)
        return bptNone;
    // A plain char may be signed: 0xD7 would then read as -41 and would not equal the constant it
    // is compared with. The cast keeps the values in 0 to 255.
    auto at = [&](int i) { return quint8(data.at(i)); };
    if (data.startsWith("BD"))
        return bptOle;
    if (data.startsWith("BM")) {
        name = QStringLiteral("BMP");
        return bptBMP;
    }
    if (data.startsWith("\xFF\xD8\xFF") || data.mid(6, 2) == "JF") { // JFIF and camera (EXIF) JPEGs
        name = QStringLiteral("JPEG");
        return bptJPEG;
    }
    if (data.startsWith("GI")) {
        name = QStringLiteral("GIF");
        return bptGIF;
    }
    if (at(0) == 0xD7 && at(1) == 0xCD) {
        name = QStringLiteral("WFM");
        return bptWMF;
    }
    // An EMF header carries a space and the letters EMF from offset 40 on, so the letters
    // themselves stand at 41 to 43.
    if (data.mid(41, 3) == "EMF") {
        name = QStringLiteral("EMF");
        return bptEMF;
    }
    if (at(0) == 0x89 && data.mid(1, 3) == "PNG") {
        name = QStringLiteral("PNG");
        return bptPNG;
    }
    return bptNone;
}

// Separates a field without content (bptNull, 9) from one whose bytes are not recognised (bptNone,
// 0). An empty value that is not null has fewer than 100 bytes and so gives bptNone.
int GetBlobPictureType(TField *field, QString &name)
{
    name.clear();
    if (!field || field->IsNull())
        return bptNull;
    return BlobPictureTypeOf(field->AsBytes(), name);
}

// The first entry matters: the save functions take value(0) as the extension, so a JPEG is written
// as "jpeg" and not "jpg". An empty list makes value(0) an empty string.
QStringList BlobPictureExtensions(int type)
{
    switch (type) {
    case bptBMP: return {QStringLiteral("bmp")};
    case bptJPEG: return {QStringLiteral("jpeg"), QStringLiteral("jpg")};
    case bptGIF: return {QStringLiteral("gif")};
    case bptEMF: return {QStringLiteral("emf")};
    case bptWMF: return {QStringLiteral("wmf")};
    case bptPNG: return {QStringLiteral("png")};
    case bptTIFF: return {QStringLiteral("tiff"), QStringLiteral("tif")};
    default: return {};
    }
}

namespace {
// The type a picture of the field loads as (0: taken from its bytes), or
// bptNone when the field holds no picture that loads.
int loadableType(TField *field, int type)
{
    QString name;
    if (type == 0)
        type = GetBlobPictureType(field, name);
    // The range runs from 2 to 6, so OLE (1), PNG (7) and null (9) all end as bptNone. The field
    // is tested here as well because an explicit type skips the recognition; after any other
    // answer the callers may use the field directly.
    if (type < bptBMP || type > bptWMF || !field || field->IsNull())
        return bptNone;
    return type;
}
} // namespace

// The picture is assigned only after decoding has succeeded, so on False the caller's picture is
// unchanged.
bool LoadBlobPicture(TPicture &picture, TField *field, int type)
{
    type = loadableType(field, type);
    if (type == bptNone)
        return false;
    QImage image;
    if (!readImage(field->AsBytes(), type, image))
        return false;
    picture.Assign(image);
    return true;
}

bool LoadBlobPicture(TImage *image, TField *field, int type)
{
    type = loadableType(field, type);
    if (!image || type == bptNone)
        return false;
    QString name;
    QImage picture;
    const QByteArray data = field->AsBytes();
    if (!readImage(data, type, picture))
        return false;
    // The name is taken from the bytes even when the caller gave an explicit type, so the
    // control's name describes what the data holds, not what was asked for.
    BlobPictureTypeOf(data, name);
    image->SetPicture(picture, data, name);
    return true;
}

bool LoadPictureFromStream(QIODevice &stream, TPicture &picture)
{
    // Recognition needs the true start of the data. A sequential device such as a socket cannot
    // seek, so it is refused here.
    if (!stream.seek(0))
        return false;
    // Peeking leaves the position at 0, so the readAll below still gets the whole picture,
    // signature included. These tests are separate from BlobPictureTypeOf and have no 100 byte
    // minimum, so a very small bitmap passes here; PNG and EMF are not among them and give False.
    const QByteArray head = stream.peek(16);
    int type = bptNone;
    if (head.startsWith("BM"))
        type = bptBMP;
    else if (head.startsWith("\xFF\xD8\xFF") || head.mid(6, 2) == "JF")
        type = bptJPEG;
    else if (head.startsWith("GI"))
        type = bptGIF;
    else if (head.size() >= 2 && quint8(head.at(0)) == 0xD7 && quint8(head.at(1)) == 0xCD)
        type = bptWMF;
    if (type == bptNone)
        return false;
    QImage image;
    if (!readImage(stream.readAll(), type, image))
        return false;
    picture.Assign(image);
    return true;
}

bool LoadPictureFile(TImage *image, const QString &fileName)
{
    QFile file(fileName);
    if (!image || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    QString name;
    // The recogniser's minimum holds for files too: one under 100 bytes gives bptNone and the
    // function answers False. The image is not touched until the type and the decoding are both
    // good, so a failed load leaves its picture in place.
    const int type = BlobPictureTypeOf(data, name);
    QImage picture;
    if (type < bptBMP || type > bptPNG || !readImage(data, type, picture))
        return false;
    // A PNG is kept as a bitmap of its pixels: stored PNG bytes would be
    // recognised but never shown nor printed.
    if (type == bptPNG)
        image->SetPicture(picture);
    else
        image->SetPicture(picture, data, name);
    return true;
}

// Leaves the cursor alone when the current row already has the key, which spares a search when the
// same record is shown or stored again. A null key in the current row is not compared but goes to
// Locate.
bool LocateBlobRow(TDataSet *dataSet, const QString &keyFieldName, const QVariant &keyValue)
{
    if (!dataSet || dataSet->IsEmpty())
        return false;
    TField *key = dataSet->FindField(keyFieldName);
    if (key && !key->IsNull() && key->AsVariant() == keyValue)
        return true;
    return dataSet->Locate(keyFieldName, keyValue);
}

int ShowBlobPicture(TOleContainer *container, TImage *image, TDataSet *dataSet, const QString &keyFieldName,
                    const QString &blobFieldName, const QVariant &keyValue, QString &name)
{
    name.clear();
    // Both controls are hidden before the first early return, so a missing dataset or row leaves
    // nothing of the previous record in view.
    showImage(image, false);
    showContainer(container, false);
    if (!dataSet)
        return 0;
    if (!dataSet->Active())
        dataSet->Open();
    // A search would move the cursor off the row being edited or inserted, so nothing is located
    // or shown in these states.
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
        return 0;
    if (!LocateBlobRow(dataSet, keyFieldName, keyValue))
        return 0;
    return ShowBlobInControls(container, image, dataSet->FieldByName(blobFieldName), name);
}

int ShowBlobInControls(TOleContainer *container, TImage *image, TField *blobField, QString &name)
{
    // Hiding both first means that only the branch for the new content makes its control visible
    // again; a change from OLE to a picture cannot leave the two on top of each other.
    showContainer(container, false);
    showImage(image, false);
    WaitCursor wait;
    const int type = GetBlobPictureType(blobField, name);
    if (type == bptNone || type == bptNull) {
        if (image)
            image->ClearPicture();
        return 0;
    }
    if (type == bptOle) {
        if (container)
            LoadOleFromBlob(container, blobField, &name);
        return 1;
    }
    ShowPictureInControl(image, blobField, type, name);
    return 2;
}

int ShowPictureInControl(TImage *image, TField *blobField, int type, QString &name)
{
    // A missing or null field overrides the type the caller passed. Type 0 asks for recognition,
    // and only then is the name filled; with an explicit type it stays as the caller had it.
    if (!blobField || blobField->IsNull())
        type = bptNull;
    else if (type == 0)
        type = GetBlobPictureType(blobField, name);
    if (type < bptBMP || type > bptWMF) {
        if (image)
            image->ClearPicture();
        showImage(image, false);
        return 0;
    }
    // Made visible before loading, so that the text set after a failed read can be seen. The
    // answer is 2 in that case too.
    showImage(image, true);
    if (!LoadBlobPicture(image, blobField, type) && image) {
        // Never the record before's picture: saving it would write that
        // picture over this record's bytes. An empty control stores nothing.
        image->ClearPicture();
        image->setText(LangText(QStringLiteral("Das Bild kann nicht gelesen werden."),
                                QStringLiteral("The picture cannot be read.")));
    }
    return 2;
}

void LoadOleFromBlob(TOleContainer *container, TField *blobField, QString *name)
{
    if (!container)
        return;
    WaitCursor wait;
    // An empty blob still reaches LoadFromBytes, as zero bytes. If loading throws, the container
    // stays visible, the name is emptied and the exception goes on to the caller.
    container->setVisible(true);
    try {
        container->LoadFromBytes(blobBytes(blobField));
        if (name)
            *name = container->OleClassName();
    } catch (...) {
        if (name)
            name->clear();
        throw;
    }
}

// Adding 513 before the integer division rounds to about the nearest kB. A limit of 102400 gives
// 102913 / 1024 = 100, and a size of 150000 gives 150513 / 1024 = 146.
QString BlobSizeWarningText(int sizeLimit, int size)
{
    return QStringLiteral(
               "Die Größe von Skizzen ist auf max. %1 kB beschränkt.\r\nDie gewählte Skizze ist %2 kB groß.\r\n"
               "Versuchen Sie bitte die Skizze zu verkleinern.")
        .arg((sizeLimit + 513) / 1024)
        .arg((size + 513) / 1024);
}

namespace {
// The order counts: the row must be in edit or insert state before the blob and key are written,
// and Post comes last. The table must not be null. Any exception on the way cancels the row and is
// raised again.
void storeBlob(const QByteArray &data, TDataSet *table, const QString &keyFieldName, int sizeLimit,
               const QVariant &keyValue, const QString &blobFieldName)
{
    WaitCursor wait;
    try {
        if (!table->Active())
            table->Open();
        if (LocateBlobRow(table, keyFieldName, keyValue))
            table->Edit();
        else
            table->Append();
        TField *blob = table->FieldByName(blobFieldName);
        // The stream is closed before the row is posted. A dataset that gives no stream gets the
        // bytes through the field instead.
        if (auto stream = table->CreateBlobStream(blob, bmWrite)) {
            stream->write(data);
            stream->close();
        } else {
            blob->SetAsBytes(data);
        }
        if (sizeLimit < 0)
            sizeLimit = 0;
        // The warning comes while the row is still open for editing, and the data is posted
        // afterwards whatever its size. A limit of -1 has become 0 by now and skips the question
        // of size.
        if (sizeLimit > 0 && data.size() > sizeLimit)
            MessageDlg(BlobSizeWarningText(sizeLimit, int(data.size())), mtWarning, mbOK);
        // The key is written for a found row as well as an appended one. An auto-increment field
        // is left out, since the database gives its value.
        TField *key = table->FieldByName(keyFieldName);
        if (key->DataType() != ftAutoInc)
            key->SetAsVariant(keyValue);
        table->Post();
    } catch (...) {
        // The half-written row is dropped and the caller learns of it.
        try {
            // A failure of Cancel is swallowed in the inner block, so the throw after it raises
            // the first exception, the one that tells why storing failed.
            if (table->State() == dsEdit || table->State() == dsInsert)
                table->Cancel();
        } catch (...) {
        }
        throw;
    }
}

// A store that failed answers kind 0 and goes to the framework's exception
// routine, which raises it again where its policy says so.
void storeOrReport(const QByteArray &data, TDataSet *table, const QString &keyFieldName, int &storedKind, int sizeLimit,
                   const QVariant &keyValue, const QString &blobFieldName)
{
    try {
        storeBlob(data, table, keyFieldName, sizeLimit, keyValue, blobFieldName);
    } catch (const std::exception &e) {
        storedKind = 0;
        // A true answer raises the same exception again; otherwise the caller sees the failure
        // only in storedKind, which is already 0 in both cases.
        if (HandleFrameworkException(e, QStringLiteral("Store blob"), blobFieldName, 0))
            throw;
    }
}
} // namespace

void SaveOleToBlob(TOleContainer *container, TDataSet *table, const QString &keyFieldName, int &storedKind,
                   int sizeLimit, const QVariant &keyValue, const QString &blobFieldName)
{
    // The kind is set to success in advance, because storeOrReport changes it only on failure.
    storedKind = 1;
    if (container)
        container->setVisible(true);
    // With nothing to store, the table is not touched: a blob already in the row stays as it is,
    // and the empty container is hidden again.
    if (!container || !container->HasObject()) {
        storedKind = 0;
        if (container)
            container->setVisible(false);
        return;
    }
    storeOrReport(container->SaveToBytes(), table, keyFieldName, storedKind, sizeLimit, keyValue, blobFieldName);
}

void SavePictureToBlob(TImage *image, TDataSet *table, const QString &keyFieldName, int &storedKind, int sizeLimit,
                       const QVariant &keyValue, const QString &blobFieldName)
{
    storedKind = 2;
    if (image)
        image->setVisible(true);
    // An empty picture leaves the row's blob alone. This is what protects a record whose picture
    // could not be read: ShowPictureInControl has cleared the control, so saving it ends here.
    if (!image || image->Picture().IsEmpty()) {
        storedKind = 0;
        if (image)
            image->setVisible(false);
        return;
    }
    storeOrReport(image->SavePictureData(), table, keyFieldName, storedKind, sizeLimit, keyValue, blobFieldName);
}

// Builds the filter as text and pattern pairs parted by bars: first one entry with all patterns
// joined by semicolons, then one per extension, such as the file type's name with " (*.bmp)"
// followed by "|*.bmp". SelectPictureFile has it converted to Qt's form.
QString PictureFileFilter()
{
    const QStringList exts = {QStringLiteral("bmp"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
                              QStringLiteral("gif"), QStringLiteral("png"),  QStringLiteral("emf"),
                              QStringLiteral("wmf")};
    QStringList patterns;
    for (const QString &e : exts)
        patterns << QStringLiteral("*.") + e;
    QString filter = QStringLiteral("All supported files|") + patterns.join(QLatin1Char(';'));
    for (const QString &e : exts) {
        QString typeName;
        GetFileTypeName(e, typeName);
        filter += QStringLiteral("|") + typeName + QStringLiteral(" (*.") + e + QStringLiteral(")|*.") + e;
    }
    return filter;
}

// The name goes in as the dialog's starting point and comes out as the choice; cancelling leaves
// it unchanged.
bool SelectPictureFile(QString &fileName)
{
    const QString chosen =
        QFileDialog::getOpenFileName(nullptr, QString(), fileName, TSaveDialog::QtFilter(PictureFileFilter()));
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

namespace {
// QSaveFile writes to a temporary file and replaces the target only in commit. When opening or
// writing fails, the chain stops before commit and an existing file keeps its old content.
bool writeFile(const QString &fileName, const QByteArray &data)
{
    QSaveFile out(fileName);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
}
} // namespace

// False means that there was no picture to write or that the user declined; a failed write throws
// instead, so the two can be told apart.
bool SaveBlobToFile(TField *blobField, const QString &proposedFileName)
{
    QString name;
    const int type = GetBlobPictureType(blobField, name);
    if (type < bptBMP || type > bptPNG)
        return false;
    const QString ext = BlobPictureExtensions(type).value(0);
    QString folder;
    ReadPrgStateStr(QStringLiteral("~\\Desktop"), QStringLiteral("Pictures Directory"), folder);
    // Trailing separators are cut because one is added when folder and name are joined:
    // "D:\Bilder\" and "plan.gif" become "D:\Bilder/plan.gif".
    while (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    QString proposed = proposedFileName;
    // A name with a different extension gets the right one added, not exchanged: "plan.bmp" for a
    // GIF blob is proposed as "plan.bmp.gif". Case does not matter, so "plan.GIF" stays.
    if (!proposed.isEmpty() && QFileInfo(proposed).suffix().compare(ext, Qt::CaseInsensitive) != 0)
        proposed += QLatin1Char('.') + ext;

    TSaveDialog dialog;
    // The question before replacing a file is asked below, after the
    // default extension has been added to the confirmed name.
    dialog.Options = ofPathMustExist | ofHideReadOnly | ofEnableSizing;
    dialog.DefaultExt = ext;
    QString typeName;
    GetFileTypeName(ext, typeName);
    dialog.Filter = typeName + QStringLiteral("(*.") + ext + QStringLiteral(")|*.") + ext;
    if (!folder.isEmpty() && !proposed.isEmpty())
        dialog.FileName = folder + QLatin1Char('/') + proposed;
    else if (!folder.isEmpty())
        dialog.FileName = folder;
    else if (!proposed.isEmpty())
        dialog.FileName = proposed;
    else
        dialog.FileName = QStringLiteral("*.") + ext;
    if (!dialog.Execute())
        return false;
    const QString target = dialog.FileName;
    if (QFileInfo::exists(target)) {
        const QString text = LangText(QStringLiteral("Die Datei \"%1\" existiert bereits. Soll sie ersetzt werden?"),
                                      QStringLiteral("The file \"%1\" already exists. Replace it?"))
                                 .arg(QFileInfo(target).fileName());
        if (MessageDlg(text, mtConfirmation, mbYesNo) != mrYes)
            return false;
    }
    if (!writeFile(target, blobField->AsBytes()))
        throw EInOutError(QStringLiteral("Cannot write %1").arg(target));
    // The folder is remembered only after the file is written, so a cancelled or failed save does
    // not change where the next dialog starts.
    WritePrgStateStr(QStringLiteral("~\\Desktop"), QStringLiteral("Pictures Directory"),
                     QFileInfo(target).absolutePath() + QLatin1Char('/'));
    return true;
}

// Unlike SaveBlobToFile this asks nothing and turns every exception into False. A given name is
// used and gets an extension only if it has none; an empty one is replaced by a new temporary
// name. The type is handed back even when it is not a picture that can be written.
bool SaveBlobToTempFile(TField *blobField, QString &fileName, int &type)
{
    try {
        QString name;
        type = GetBlobPictureType(blobField, name);
        if (type < bptBMP || type > bptPNG)
            return false;
        const QString ext = BlobPictureExtensions(type).value(0);
        if (!fileName.isEmpty()) {
            if (QFileInfo(fileName).suffix().isEmpty())
                fileName += QLatin1Char('.') + ext;
        } else {
            MakeTempFileName(ext, false, QString(), fileName);
            if (fileName.isEmpty())
                return false;
        }
        return writeFile(fileName, blobField->AsBytes());
    } catch (...) {
        return false;
    }
}

void ShowBlobInImage(TField *blobField, TQRImage *image, int width, int height, bool keepProportions, QString &name)
{
    name.clear();
    const int type = GetBlobPictureType(blobField, name);
    if (width > 0)
        image->Width = width;
    if (height > 0)
        image->Height = height;
    // A width or height of 0 or less means the image's current one. The result is the frame that
    // the picture has to fit into.
    const int w = width > 0 ? width : image->Width;
    const int h = height > 0 ? height : image->Height;
    // The last test also takes in PNG (7), which lies above bptWMF (6), so such a blob disables
    // the report image.
    if (type == bptNone || type == bptNull || type > bptWMF) {
        image->Enabled = false;
        return;
    }
    if (type == bptOle) {
        // Disabled until the object is drawn, so an exception from loading leaves no enabled image
        // with an earlier picture.
        image->Enabled = false;
        TOleContainer container;
        // The qMax calls keep the sides at 1 or more; a QImage with a side of 0 would be null and
        // could not be painted on.
        container.resize(qMax(1, w), qMax(1, h));
        container.LoadFromBytes(blobBytes(blobField));
        name = container.OleClassName();
        QImage bitmap(qMax(1, w), qMax(1, h), QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        {
            // The inner block ends the painter before the bitmap is converted, so the drawing is
            // complete by then.
            QPainter painter(&bitmap);
            container.render(&painter);
        }
        image->SetPicture(bitmap.convertToFormat(QImage::Format_Mono));
        image->Enabled = true;
        image->Stretch = true;
        return;
    }
    QImage picture;
    if (!readImage(blobField->AsBytes(), type, picture)) {
        image->Enabled = false;
        return;
    }
    image->Enabled = true;
    if (type != bptBMP && type != bptJPEG)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    image->SetPicture(picture);
    if (keepProportions && picture.width() > 0 && picture.height() > 0) {
        // Shrinks one side so that the picture fits the frame. For a 200 x 100 frame, a 400 x 300
        // picture gives fitWidth 133 and the width becomes 133; a 400 x 100 picture gives 400,
        // more than 200, so the height becomes 100 * 200 / 400 = 50.
        const int fitWidth = h * picture.width() / picture.height();
        if (w < fitWidth)
            image->Height = picture.height() * w / picture.width();
        else
            image->Width = fitWidth;
    }
    image->Stretch = true;
}

// Table and image must exist, as neither is tested. A key that is not found disables the image and
// leaves the name empty; its size is then unchanged.
void ShowBlobByKey(TDataSet *table, const QString &keyFieldName, const QString &blobFieldName, const QVariant &keyValue,
                   TQRImage *image, int width, int height, bool keepProportions, QString &name)
{
    name.clear();
    if (!table->Active())
        table->Open();
    if (LocateBlobRow(table, keyFieldName, keyValue))
        ShowBlobInImage(table->FieldByName(blobFieldName), image, width, height, keepProportions, name);
    else
        image->Enabled = false;
}

void ShowBlobByKeyRef(TDataSet *table, const QString &keyFieldName, const QString &blobFieldName,
                      const QVariant &keyValue, TQRImage *image, int width, int height, bool keepProportions,
                      QString &name)
{
    ShowBlobByKey(table, keyFieldName, blobFieldName, keyValue, image, width, height, keepProportions, name);
}

// --- the picture menu --------------------------------------------------------------------------
#include "common2/core/kvcFramework.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/PackControls.h"

namespace {
// Holding the pointer inside a function lets every user share one menu that is built at the first
// attach. After utlOleBlob_Finalize it is null again, and a later attach would build a new one.
std::unique_ptr<TPopupMenu> &sharedMenu()
{
    static std::unique_ptr<TPopupMenu> menu;
    return menu;
}

void setItem(QAction *item, const QString &caption, bool enabled)
{
    item->setText(caption);
    item->setToolTip(caption);
    item->setStatusTip(caption);
    item->setEnabled(enabled);
}

// Runs before each popup, because the same five items serve every attached window and still carry
// the state of the last one. The item positions are the numbers itemClicked gets, so both must
// keep the same order.
void preparePopup(TPopupMenu *menu)
{
    QObject *component = menu->PopupComponent();
    auto *widget = qobject_cast<QWidget *>(component);
    TOBMenuLocalObject *local = widget ? OleBlobMenuLocalObject(widget->window()) : nullptr;
    const QList<QAction *> items = menu->Items();
    if (!local || items.size() < 5)
        return;
    local->Source = (local->Container && component == local->Container.data()) ? 1 : 2;
    const bool oleShown = local->Container && local->Container->isVisible();
    const bool imageShown = local->Image && local->Image->isVisible();
    items[1]->setVisible(local->Container != nullptr);
    items[2]->setVisible(local->Open != nullptr);
    setItem(items[0], LangText(QStringLiteral("Grafik einfügen"), QStringLiteral("Insert graphic")), local->Editable);
    setItem(items[1], LangText(QStringLiteral("OLE-Objekt einfügen"), QStringLiteral("Insert OLE object")),
            local->Editable);
    setItem(items[2], LangText(QStringLiteral("Grafik öffnen"), QStringLiteral("Open image")), imageShown);
    // Item 3 edits an OLE object but only saves a picture to a file, which changes no data. So
    // with editing locked and a picture shown it stays enabled while item 4, delete, is disabled.
    const bool canEdit = (oleShown && local->Editable) || imageShown;
    const bool canDelete = local->Editable && (oleShown || imageShown);
    if (oleShown) {
        setItem(items[3], LangText(QStringLiteral("OLE-Objekt bearbeiten"), QStringLiteral("Edit OLE object")),
                canEdit);
        setItem(items[4], LangText(QStringLiteral("OLE-Objekt &löschen"), QStringLiteral("Delete OLE object")),
                canDelete);
    } else {
        setItem(items[3],
                LangText(QStringLiteral("Grafik als Datei speichern"), QStringLiteral("Save graphic to file")),
                canEdit);
        setItem(items[4], LangText(QStringLiteral("Grafik &löschen"), QStringLiteral("Delete graphic")), canDelete);
    }
    // The pictures the application gives for the items' image numbers.
    TkvcFramework *fw = nullptr;
    if (!GetKvcFramework(fw) || !fw || !fw->DefineNavigatorImagesProcedure || !fw->defaultImageList())
        return;
    TImageList *images = fw->defaultImageList();
    const int codes[5] = {4610, 4609, 4611, oleShown ? 4611 : 4612, 4613};
    for (int i = 0; i < 5; ++i) {
        int index = codes[i];
        fw->DefineNavigatorImagesProcedure(widget->window(), index, items[i]);
        // The range is tested after the application's procedure has run. A code it leaves as it
        // was, such as 4610, is above 254 and sets no icon.
        if (index >= 0 && index <= 254 && index < images->Count())
            items[i]->setIcon(images->Icon(index));
    }
}

// Finds the window's object afresh from the control the menu was opened on and triggers that
// window's own action. An action the window did not supply is null, and the click then does
// nothing.
void itemClicked(int index)
{
    TPopupMenu *menu = sharedMenu().get();
    auto *widget = menu ? qobject_cast<QWidget *>(menu->PopupComponent()) : nullptr;
    TOBMenuLocalObject *local = widget ? OleBlobMenuLocalObject(widget->window()) : nullptr;
    if (!local)
        return;
    QAction *target = nullptr;
    switch (index) {
    case 0: target = local->InsertGraphic; break;
    case 1: target = local->InsertOle; break;
    case 2: target = local->Open; break;
    case 3: target = local->Edit; break;
    default: target = local->Delete; break;
    }
    if (target)
        target->trigger();
}
} // namespace

TPopupMenu *OleBlobPopupMenu()
{
    return sharedMenu().get();
}

// Looks only among the window's direct children, which is where AttachOleBlobMenu puts the object.
TOBMenuLocalObject *OleBlobMenuLocalObject(QWidget *window)
{
    return window ? window->findChild<TOBMenuLocalObject *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void AttachOleBlobMenu(TOleContainer *container, TImage *image, QAction *insertGraphic, QAction *insertOle,
                       QAction *edit, QAction *deleteItem, QAction *open)
{
    if (!image)
        return;
    if (!sharedMenu()) {
        sharedMenu() = std::make_unique<TPopupMenu>();
        for (int i = 0; i < 5; ++i) {
            QAction *item = sharedMenu()->addAction(QString());
            QObject::connect(item, &QAction::triggered, [i] { itemClicked(i); });
        }
        TPopupMenu *menu = sharedMenu().get();
        menu->OnPopup = [menu](QObject *) { preparePopup(menu); };
    }
    // The window owns the object and deletes it with itself. The image must already sit in its
    // final window, since window() decides here where the later lookups find it; one attach per
    // window fits a lookup that answers a single object.
    auto *local = new TOBMenuLocalObject(image->window());
    local->Container = container;
    local->Image = image;
    local->InsertGraphic = insertGraphic;
    local->InsertOle = insertOle;
    local->Edit = edit;
    local->Delete = deleteItem;
    local->Open = open;
    if (!container && insertOle)
        insertOle->setVisible(false);
    // Controls get the menu only when the image stands on a TPanel. A menu that the image or
    // container already has is kept, while the panel's is replaced.
    if (auto *panel = qobject_cast<TPanel *>(image->parentWidget())) {
        TPopupMenu *menu = sharedMenu().get();
        if (!PopupMenuOf(image))
            SetPopupMenu(image, menu);
        SetPopupMenu(panel, menu);
        if (container && !PopupMenuOf(container))
            SetPopupMenu(container, menu);
    }
}

// Brings the window's own actions in line with the rules preparePopup uses for the shared items.
// It goes by what is visible now, so call it again after another record is shown; Qt also reports
// a control as not visible while its window is hidden.
void SetOleBlobMenuEnabled(QWidget *window, bool editable)
{
    TOBMenuLocalObject *local = OleBlobMenuLocalObject(window);
    if (!local)
        return;
    local->Editable = editable;
    const bool imageShown = local->Image && local->Image->isVisible();
    if (local->InsertGraphic)
        local->InsertGraphic->setEnabled(editable);
    if (local->InsertOle)
        local->InsertOle->setEnabled(editable);
    const bool oleShown = local->Container && local->Container->isVisible();
    if (local->Edit)
        local->Edit->setEnabled((editable && oleShown) || imageShown);
    if (local->Open)
        local->Open->setEnabled(imageShown);
    if (local->Delete)
        local->Delete->setEnabled(editable && (oleShown || imageShown));
    if (local->Container)
        local->Container->AutoVerbMenu = editable && oleShown;
    if (local->Edit)
        local->Edit->setText(
            oleShown ? LangText(QStringLiteral("OLE-Objekt bearbeiten"), QStringLiteral("Edit OLE object"))
                     : LangText(QStringLiteral("Grafik als Datei speichern"), QStringLiteral("Save graphic to file")));
    if (local->Delete)
        local->Delete->setText(
            oleShown ? LangText(QStringLiteral("OLE-Objekt &löschen"), QStringLiteral("Delete OLE object"))
                     : LangText(QStringLiteral("Grafik &löschen"), QStringLiteral("Delete graphic")));
}

// Deletes the menu with its five items at a chosen moment; otherwise it would live until static
// objects are destroyed after main has returned. A second call does nothing.
void utlOleBlob_Finalize()
{
    sharedMenu().reset();
}
