// Pictures and OLE objects in blob fields, on a real table: recognition of
// the content, storing and reading back, saving to files; and the file-name
// edit that stores paths with the folder macros.
#include "../platform/MetafileBuilder.h"
#include "GridFixture.h"
#include "common/kvcDBFilenameEdit.h"
#include "common/utlOleBlob.h"
#include "common2/core/kvcFramework.h"
#include "platform/qr/QRControls.h"
#include "platform/vcl/ImgList.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/PackControls.h"
#include "platform/win/Shell.h"
#include "platform/win/SpecialFolders.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// Encodes a plain red w by h image in the named Qt format, so the bytes are a real file of that
// kind. The 40 x 20 default is the size the tests later expect to read back.
QByteArray imageBytes(const char *format, int w = 40, int h = 20)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// Brings the head to exactly `size` bytes, filling with zeros or cutting off what is too long. The
// default of 120 lies above the 100 bytes below which a blob gets no type.
QByteArray padded(QByteArray head, int size = 120)
{
    head.resize(size, '\0');
    return head;
}

// Runs hand-made headers and two really encoded images through BlobPictureTypeOf. The result is
// decided by the leading bytes and the length: "BM" in 120 bytes is a BMP, the same "BM" in 99
// bytes is nothing.
TEST(BlobPictureType, RecognisedByTheFirstBytes)
{
    // Written as hex because the JPEG head contains a zero byte, at which a plain C string would
    // end.
    QByteArray jfif = padded(QByteArray::fromHex("FFD8FFE000104A464946"));
    // The C string ends at its first zero, so just the byte 01 arrives here; padded() supplies the
    // zeros after it.
    QByteArray emf = padded("\x01\x00\x00\x00");
    // In an EMF header the signature field begins at byte 40, after 8 bytes of type and size and
    // two rectangles of 16 bytes. Its letters stand at 41 to 43. Byte 40 stays zero here, and the
    // type must be found all the same.
    emf.replace(41, 3, "EMF");
    const struct
    {
        QByteArray data;
        int type;
        const char *name;
    } cases[] = {
        {padded("BM"), bptBMP, "BMP"},
        {jfif, bptJPEG, "JPEG"},
        {padded("GIF89a"), bptGIF, "GIF"},
        {padded("\xD7\xCD\xC6\x9A"), bptWMF, "WFM"},
        {emf, bptEMF, "EMF"},
        {padded("\x89PNG\r\n"), bptPNG, "PNG"},
        {padded("BDOC"), bptOle, ""},
        {padded("BM", 99), bptNone, ""}, // fewer than 100 bytes
        {padded("XYZ"), bptNone, ""},
        {imageBytes("PNG"), bptPNG, "PNG"},
        {imageBytes("BMP"), bptBMP, "BMP"},
    };
    for (const auto &c : cases) {
        // Starts with a wrong name so that the check below also proves the name is emptied for OLE
        // objects and unknown bytes, not left as it was.
        QString name = QStringLiteral("stale");
        EXPECT_EQ(BlobPictureTypeOf(c.data, name), c.type) << c.name;
        EXPECT_EQ(name, QString::fromLatin1(c.name));
    }
}

// Gives each test a fresh table with one key and one blob column, a query on it, and the two
// controls a blob can be shown in. The query is left closed: the save functions are called on it
// that way, while tests that append rows themselves open it first.
class BlobTest : public GridFixture
{
protected:
    void SetUp() override
    {
        // Has to come first, as conn and form, used below, belong to the base fixture.
        GridFixture::SetUp();
        conn->Execute(QStringLiteral("CREATE TABLE qs_loblb (logo_id INTEGER PRIMARY KEY, logo LONGBINARY)"));
        table = new TADOQuery(form.get());
        table->SetConnection(conn.get());
        table->SetSQLText(QStringLiteral("SELECT logo_id, logo FROM qs_loblb"));
        image = new TImage(form.get());
        container = new TOleContainer(form.get());
    }
    // Runs the SELECT again, so that what is checked afterwards comes from the database and not
    // from the rows the query already held. The cursor is placed anew too, hence the Locate in
    // tests that need a certain row.
    void reopen()
    {
        table->Close();
        table->Open();
    }
    TField *blob() { return table->FieldByName(QStringLiteral("logo")); }

    TADOQuery *table = nullptr;
    TImage *image = nullptr;
    TOleContainer *container = nullptr;
};

// Saves through the control and reads back through a second one, so nothing can pass by being left
// over in the first. The kind handed back is 2 for a picture, 1 for an OLE object and 0 when
// nothing was stored.
TEST_F(BlobTest, APictureIsStoredInItsOwnFormatAndReadBack)
{
    const QByteArray bmp = imageBytes("BMP");
    image->SetPicture(QImage::fromData(bmp), bmp, QStringLiteral("BMP"));
    // Starts at a value that is no valid answer, so the check proves that the call sets it.
    int kind = -1;
    SavePictureToBlob(image, table, QStringLiteral("logo_id"), kind, -1, 7, QStringLiteral("logo"));
    EXPECT_EQ(kind, 2);
    reopen();
    ASSERT_TRUE(table->Locate(QStringLiteral("logo_id"), 7));
    EXPECT_EQ(blob()->AsBytes(), bmp);

    TImage shown(form.get());
    QString name;
    EXPECT_EQ(ShowBlobPicture(container, &shown, table, QStringLiteral("logo_id"), QStringLiteral("logo"), 7, name), 2);
    EXPECT_EQ(name, QStringLiteral("BMP"));
    EXPECT_EQ(shown.Picture().Image().size(), QSize(40, 20));
    EXPECT_FALSE(shown.isHidden());

    // Stored again: the same row is replaced, no second one appended.
    const QByteArray jpeg = imageBytes("JPEG");
    image->SetPicture(QImage::fromData(jpeg), jpeg, QStringLiteral("JPEG"));
    SavePictureToBlob(image, table, QStringLiteral("logo_id"), kind, 0, 7, QStringLiteral("logo"));
    reopen();
    EXPECT_EQ(table->RecordCount(), 1);
    // No Locate is needed: the count just checked is 1, so the cursor stands on the row of key 7.
    EXPECT_EQ(GetBlobPictureType(blob(), name), bptJPEG);
}

// Saving a control without a picture must not append an empty row. The call answers 0 and hides
// the control.
TEST_F(BlobTest, AnEmptyPictureStoresNothing)
{
    int kind = -1;
    SavePictureToBlob(image, table, QStringLiteral("logo_id"), kind, 0, 1, QStringLiteral("logo"));
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(image->isHidden());
    reopen();
    EXPECT_EQ(table->RecordCount(), 0);
}

TEST_F(BlobTest, AnOldOleObjectIsKeptByteForByteAndShownAsPlaceholder)
{
    QByteArray ole = padded("BDOC\x01\x02\x03", 300);
    // Starts behind the 7 bytes of the head. As 7 is odd, the products taken modulo 256 run
    // through all 256 byte values within the 293 bytes filled, zero included (at i = 256). A
    // conversion to text or a stop at a zero byte would therefore show up in the comparison.
    for (int i = 7; i < ole.size(); ++i)
        ole[i] = char(i * 7);
    container->LoadFromBytes(ole);
    int kind = -1;
    SaveOleToBlob(container, table, QStringLiteral("logo_id"), kind, 0, 3, QStringLiteral("logo"));
    EXPECT_EQ(kind, 1);
    reopen();
    ASSERT_TRUE(table->Locate(QStringLiteral("logo_id"), 3));
    EXPECT_EQ(blob()->AsBytes(), ole);

    TOleContainer other(form.get());
    QString name;
    // The name is "OLE" here, although BlobPictureTypeOf leaves it empty for the same kind of
    // bytes.
    EXPECT_EQ(ShowBlobInControls(&other, image, blob(), name), 1);
    EXPECT_EQ(name, QStringLiteral("OLE"));
    EXPECT_EQ(other.SaveToBytes(), ole);
    EXPECT_EQ(other.text(), QStringLiteral("[OLE]"));
    EXPECT_FALSE(other.IsEmbeddedFile());
}

// A file put into the container is stored with its name and content. The content is nothing but x,
// so the type "pdf" can come from the file name alone.
TEST_F(BlobTest, ANewObjectIsTheEmbeddedFileWithItsType)
{
    const QString file = temp.file(QStringLiteral("plan.pdf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(200, 'x'));
    // Closed before the container reads the file, as buffered bytes might otherwise not be on disk
    // yet.
    out.close();
    container->CreateObjectFromFile(file);
    int kind = -1;
    SaveOleToBlob(container, table, QStringLiteral("logo_id"), kind, 0, 4, QStringLiteral("logo"));
    reopen();
    ASSERT_TRUE(table->Locate(QStringLiteral("logo_id"), 4));
    QString name;
    EXPECT_EQ(GetBlobPictureType(blob(), name), bptOle);
    TOleContainer other(form.get());
    LoadOleFromBlob(&other, blob(), &name);
    EXPECT_EQ(name, QStringLiteral("pdf"));
    EXPECT_EQ(other.EmbeddedFileName(), QStringLiteral("plan.pdf"));
    EXPECT_EQ(other.EmbeddedContent(), QByteArray(200, 'x'));
}

// The limit is a warning, not a barrier: one message appears and the row is stored nevertheless.
// With -1 as the limit the same picture is stored without a message.
TEST_F(BlobTest, SizeAboveTheLimitWarnsAndStores)
{
    QImage big(400, 125, QImage::Format_RGB32); // a 24-bit bitmap of 150 054 bytes
    big.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "BMP");
    // Each line takes 400 * 3 = 1200 bytes, which needs no padding to a multiple of four; 125
    // lines give 150000, plus 54 bytes of headers.
    ASSERT_EQ(bmp.size(), 150054);
    image->SetPicture(big, bmp, QStringLiteral("BMP"));
    ScriptedMessageBoxes boxes({mbOK});
    int kind = -1;
    SavePictureToBlob(image, table, QStringLiteral("logo_id"), kind, 102400, 1, QStringLiteral("logo"));
    ASSERT_EQ(boxes.count(), 1);
    // The text gives both sizes in units of 1024 bytes: 102400 / 1024 = 100, and 150054 / 1024 =
    // 146.5, shown as 147.
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("max. 100 kB")));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("ist 147 kB groß")));
    reopen();
    EXPECT_EQ(table->RecordCount(), 1);
    boxes.clear();
    SavePictureToBlob(image, table, QStringLiteral("logo_id"), kind, -1, 1, QStringLiteral("logo"));
    EXPECT_EQ(boxes.count(), 0);
}

// Recognition and display are separate steps: the name "PNG" is found, yet the control is hidden
// and the report image switched off.
TEST_F(BlobTest, PngIsRecognisedButNeitherShownNorPrinted)
{
    table->Open();
    table->Append();
    table->FieldByName(QStringLiteral("logo_id"))->SetAsInteger(1);
    blob()->SetAsBytes(imageBytes("PNG"));
    table->Post();
    QString name;
    EXPECT_EQ(ShowPictureInControl(image, blob(), 0, name), 0);
    EXPECT_TRUE(image->isHidden());
    TQRImage qr;
    // Switched on beforehand, so that the false expected below must have been written by the call.
    qr.Enabled = true;
    ShowBlobInImage(blob(), &qr, -1, -1, false, name);
    EXPECT_FALSE(qr.Enabled);
    EXPECT_EQ(name, QStringLiteral("PNG"));
}

// One report image is used for three keys in turn, so each call has to set its state anew: a
// picture, an OLE object, and key 99, which has no row and must switch the image off.
TEST_F(BlobTest, ReportImageKeepsProportionsAndAnOleObjectBecomesA1BitBitmap)
{
    table->Open();
    table->Append();
    table->FieldByName(QStringLiteral("logo_id"))->SetAsInteger(1);
    blob()->SetAsBytes(imageBytes("BMP", 200, 100));
    table->Post();
    table->Append();
    table->FieldByName(QStringLiteral("logo_id"))->SetAsInteger(2);
    blob()->SetAsBytes(padded("BDOC", 200));
    table->Post();
    TQRImage qr;
    QString name;
    // A 200 x 100 picture in a 300 x 100 frame: the height allows a factor of 1, the width 1.5.
    // The smaller one counts, so the width becomes 200 instead of filling the frame.
    ShowBlobByKey(table, QStringLiteral("logo_id"), QStringLiteral("logo"), 1, &qr, 300, 100, true, name);
    EXPECT_TRUE(qr.Enabled);
    EXPECT_EQ(qr.Width, 200);
    EXPECT_EQ(qr.Height, 100);
    ShowBlobByKey(table, QStringLiteral("logo_id"), QStringLiteral("logo"), 2, &qr, 120, 80, false, name);
    EXPECT_TRUE(qr.Enabled);
    EXPECT_EQ(qr.Picture().size(), QSize(120, 80));
    EXPECT_EQ(qr.Picture().depth(), 1);
    ShowBlobByKey(table, QStringLiteral("logo_id"), QStringLiteral("logo"), 99, &qr, 120, 80, false, name);
    EXPECT_FALSE(qr.Enabled);
}

TEST_F(BlobTest, SavingToAFileProposesTheExtensionAndAsksBeforeOverwriting)
{
    table->Open();
    table->Append();
    table->FieldByName(QStringLiteral("logo_id"))->SetAsInteger(1);
    const QByteArray jpeg = imageBytes("JPEG");
    blob()->SetAsBytes(jpeg);
    table->Post();
    const QString folder = temp.file(QStringLiteral("pics"));
    QDir().mkpath(folder);
    // Sets the remembered picture folder, from which the path proposed in the dialog is built.
    WritePrgStateStr(QStringLiteral("~\\Desktop"), QStringLiteral("Pictures Directory"), folder + QLatin1Char('/'));
    QString offered;
    // Takes the place of the dialog: it notes the proposed path and accepts it unchanged.
    TSaveDialog::setHandler([&](const TSaveDialog &d, QString &file) {
        offered = d.FileName;
        file = d.FileName;
        return true;
    });
    // Created without answers, since the first save goes to a new file and must not ask.
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(SaveBlobToFile(blob(), QStringLiteral("skizze")));
    EXPECT_EQ(offered, folder + QStringLiteral("/skizze.jpeg"));
    EXPECT_EQ(boxes.count(), 0);
    QFile written(offered);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), jpeg);
    written.close();

    // The same name again: the question comes, No keeps the file.
    QFile::resize(offered, 3);
    boxes.answer(mbNo);
    EXPECT_FALSE(SaveBlobToFile(blob(), QStringLiteral("skizze")));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(QFileInfo(offered).size(), 3);
    boxes.answer(mbYes);
    // This name already carries its extension, in capitals. The handler sets `offered` again, so
    // the size checked next is that of the file proposed in this call.
    EXPECT_TRUE(SaveBlobToFile(blob(), QStringLiteral("skizze.JPEG")));
    EXPECT_EQ(QFileInfo(offered).size(), jpeg.size());
    // The handler refers to local variables of this test and must not outlive them.
    TSaveDialog::setHandler(nullptr);

    QString tempName = temp.file(QStringLiteral("open"));
    int type = 0;
    // The name goes in without an extension and comes back with the one that fits the content.
    EXPECT_TRUE(SaveBlobToTempFile(blob(), tempName, type));
    EXPECT_EQ(type, bptJPEG);
    EXPECT_EQ(tempName, temp.file(QStringLiteral("open.jpeg")));
    EXPECT_TRUE(QFileInfo::exists(tempName));
}

// --- the file-name edit ------------------------------------------------------------------------

class FilenameEditTest : public GridFixture
{
protected:
    // Binds the edit to the text column bemerkung, with redirection of folders switched on and a
    // data folder below the test's own temporary one. The form is shown because the typing tests
    // need an edit that can take the focus.
    void SetUp() override
    {
        GridFixture::SetUp();
        makeForm(QStringLiteral("SELECT id, name, bemerkung FROM qs_naht ORDER BY id"));
        query->Open();
        edit = new TkvcDBFilenameEdit(form.get());
        edit->SetDataSource(source);
        edit->SetDataField(QStringLiteral("bemerkung"));
        edit->kvcOptions = kdfRedirectDir;
        edit->kvcDataDirectory = temp.file(QStringLiteral("cfg"));
        edit->SetEditable(true);
        form->show();
    }
    void TearDown() override
    {
        // The handler is set on the class, not on one edit, so it would carry over into the next
        // test.
        TkvcDBFilenameEdit::SetDialogHandler(nullptr);
        GridFixture::TearDown();
    }
    // Plays a user who clicks the button and picks `file`. The lambda holds a copy of the name,
    // because the handler stays installed after this function has returned.
    void choose(const QString &file)
    {
        TkvcDBFilenameEdit::SetDialogHandler([file](const TkvcDBFilenameEdit &, QString &name) {
            name = file;
            return true;
        });
        edit->DoClick();
    }
    QString stored() const { return query->FieldByName(QStringLiteral("bemerkung"))->AsString(); }
    TkvcDBFilenameEdit *edit = nullptr;
};

// What the field holds and what the edit shows differ on purpose. For a file below the data
// folder, the folder and the slash after it become "$(CFGDIR)\", while the rest keeps its slashes:
// docs/a.pdf gives "$(CFGDIR)\docs/a.pdf". Paths outside both folders are stored as chosen.
TEST_F(FilenameEditTest, PathsBelowTheFoldersAreStoredWithMacrosAndShownAsRealPaths)
{
    const QString cfg = edit->kvcDataDirectory + QStringLiteral("/docs/a.pdf");
    const QString exe = ProgramDir() + QStringLiteral("/scans/b.tif");
    const struct
    {
        QString chosen;
        QString stored;
    } cases[] = {
        {cfg, QStringLiteral("$(CFGDIR)\\docs/a.pdf")},
        {exe, QStringLiteral("$(EXEDIR)\\scans/b.tif")},
        {QStringLiteral("/srv/other/c.doc"), QStringLiteral("/srv/other/c.doc")},
    };
    int calls = 0;
    edit->kvcAfterDialogOK = [&](TkvcDBFilenameEdit *, const QString &) { ++calls; };
    for (const auto &c : cases) {
        choose(c.chosen);
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ(edit->text(), c.chosen);
        EXPECT_EQ(edit->GetFieldFileName(), c.chosen);
    }
    EXPECT_EQ(calls, 3);
    // The same file in other letter case changes nothing and calls no event.
    choose(QStringLiteral("/SRV/other/C.DOC"));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(stored(), QStringLiteral("/srv/other/c.doc"));
}

// Being editable opens the dialog but not the keyboard; typing needs kvcEnableEditText as well.
// Taking editability away blocks both, even with typing still enabled.
TEST_F(FilenameEditTest, TypingOnlyWhenAllowedAndNoDialogWhileNotEditable)
{
    EXPECT_TRUE(edit->isReadOnly());
    edit->SetkvcEnableEditText(true);
    EXPECT_FALSE(edit->isReadOnly());
    edit->setFocus();
    // With everything selected, the first key replaces the old text instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("/tmp/x.txt"));
    // Checked without leaving the edit: the typed text has to be in the field already.
    EXPECT_EQ(stored(), QStringLiteral("/tmp/x.txt"));
    query->Post();

    edit->SetEditable(false);
    EXPECT_TRUE(edit->isReadOnly());
    choose(QStringLiteral("/tmp/other.txt"));
    EXPECT_EQ(stored(), QStringLiteral("/tmp/x.txt"));
}

// The chosen name is in the field but not posted when Escape is pressed; both the field and the
// shown text must return to the earlier value.
TEST_F(FilenameEditTest, EscapeWritesThePreviousValueBack)
{
    const QString before = stored();
    choose(QStringLiteral("/tmp/new.txt"));
    EXPECT_EQ(stored(), QStringLiteral("/tmp/new.txt"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(edit->text(), before);
}
} // namespace

namespace {
// Each PreparePopup call adapts the items to the state of the image at that moment. The image is
// hidden first, then shown, to see the same items change.
TEST_F(BlobTest, PictureMenuFollowsTheWindowsItemsAndTheImage)
{
    auto *panel = new TPanel(form.get());
    // Done before the menu is attached, because the menu goes to the parent as well. A hidden
    // widget receives no clicks, so the panel is where the menu can still be opened.
    image->setParent(panel);
    QAction insert(QStringLiteral("ins"), nullptr), edit(QStringLiteral("ed"), nullptr),
        del(QStringLiteral("del"), nullptr), open(QStringLiteral("open"), nullptr);
    int inserted = 0;
    QObject::connect(&insert, &QAction::triggered, [&] { ++inserted; });
    AttachOleBlobMenu(nullptr, image, &insert, nullptr, &edit, &del, &open);
    TPopupMenu *menu = OleBlobPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(PopupMenuOf(panel), menu);
    EXPECT_EQ(PopupMenuOf(image), menu);
    SetOleBlobMenuEnabled(form.get(), true);
    form->show();
    image->hide();
    menu->PreparePopup(image);
    // Holds pointers to the items, so the changes made by the second PreparePopup are visible
    // through this list too.
    const QList<QAction *> items = menu->Items();
    EXPECT_EQ(items[0]->text(), QStringLiteral("Grafik einfügen"));
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isVisible()); // no container
    EXPECT_FALSE(items[2]->isEnabled()); // the image is hidden
    EXPECT_FALSE(items[4]->isEnabled());
    image->show();
    menu->PreparePopup(image);
    EXPECT_TRUE(items[2]->isEnabled());
    EXPECT_EQ(items[3]->text(), QStringLiteral("Grafik als Datei speichern"));
    items[0]->trigger();
    EXPECT_EQ(inserted, 1);
}

// Follows a picture number from the menu through the application's procedure to the image list.
// The menu asks for 4610 first, then 4609, 4611, 4612 and 4613; less 4606 this gives the pictures
// 4, 3, 5, 6 and 7.
TEST_F(BlobTest, PictureMenuItemsShowTheApplicationsPicturesForTheirNumbers)
{
    TkvcFramework framework;
    TImageList images;
    for (int i = 0; i < 8; ++i) {
        QPixmap pixmap(16, 16);
        // Hues 40 degrees apart, from 0 to 280, let a single pixel tell the eight pictures apart.
        pixmap.fill(QColor::fromHsv(i * 40, 255, 255));
        images.Add(pixmap);
    }
    framework.SetDefaultImageList(&images);
    QList<int> asked;
    // The application's table: 4609 to 4613 become pictures 3 to 7, others stay.
    framework.DefineNavigatorImagesProcedure = [&](QWidget *, int &index, QObject *) {
        asked << index;
        if (index >= 4609 && index <= 4613)
            index -= 4606;
    };
    auto *panel = new TPanel(form.get());
    image->setParent(panel);
    QAction insert, edit, del, open;
    AttachOleBlobMenu(nullptr, image, &insert, nullptr, &edit, &del, &open);
    form->show();
    OleBlobPopupMenu()->PreparePopup(image);
    EXPECT_EQ(asked, (QList<int>{4610, 4609, 4611, 4612, 4613}));
    const QList<QAction *> items = OleBlobPopupMenu()->Items();
    const int expected[5] = {4, 3, 5, 6, 7};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items[i]->icon().pixmap(16).toImage().pixelColor(8, 8),
                  images.Icon(expected[i]).pixmap(16).toImage().pixelColor(8, 8))
            << i;
    // A number the application leaves out of range gives no picture.
    for (QAction *item : items)
        item->setIcon(QIcon());
    // Leaves the number as it came, for example 4610, far beyond the eight pictures in the list.
    framework.DefineNavigatorImagesProcedure = [](QWidget *, int &, QObject *) {};
    OleBlobPopupMenu()->PreparePopup(image);
    for (QAction *item : items)
        EXPECT_TRUE(item->icon().isNull());
}

// Sketches from older databases: a placeable WMF and an EMF, each a red
// square in the middle of a white page.
QByteArray redSquareWmf()
{
    metafile::Wmf w;
    w.windowOrg(0, 0).windowExt(1000, 1000).nullPen().select(0);
    w.solidBrush(metafile::rgb(255, 0, 0)).select(1).rectangle(250, 250, 750, 750);
    // 1000 units at 1000 to the inch make one inch, which is the 96 pixels expected as the natural
    // size.
    return w.bytes(QRect(0, 0, 1000, 1000), 1000);
}

QByteArray redSquareEmf()
{
    metafile::Emf e;
    // Maps 1000 drawing units to 378 pixels, so the square from 250 to 750 lands at about 95 to
    // 283.
    e.mapMode(8).windowExt(1000, 1000).viewportExt(378, 378).nullPen();
    e.solidBrush(1, metafile::rgb(255, 0, 0)).select(1).rectangle(250, 250, 750, 750);
    // An EMF frame is given in hundredths of a millimetre: 10000 is 100 mm, or 378 pixels at 96 to
    // the inch.
    return e.bytes(QRect(0, 0, 10000, 10000));
}

// Leaves room for small colour deviations, yet rejects the white page, whose green and blue are
// far above 60.
bool isRed(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// Both formats take the same route: found by key, drawn at natural size, redrawn for a stretched
// control, then given to a report image. The original bytes must survive all drawing, so that
// saving does not turn a metafile into a bitmap.
TEST_F(BlobTest, MetafilesAreDrawnInThePictureControlAndTheReportImage)
{
    const struct
    {
        int key;
        QByteArray data;
        const char *name;
        QSize natural;
    } cases[] = {
        {1, redSquareWmf(), "WFM", QSize(96, 96)},
        {2, redSquareEmf(), "EMF", QSize(378, 378)},
    };
    table->Open();
    for (const auto &c : cases) {
        table->Append();
        table->FieldByName(QStringLiteral("logo_id"))->SetAsInteger(c.key);
        blob()->SetAsBytes(c.data);
        table->Post();
    }
    form->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TImage shown(form.get());
        QString name;
        ASSERT_EQ(
            ShowBlobPicture(container, &shown, table, QStringLiteral("logo_id"), QStringLiteral("logo"), c.key, name),
            2);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        EXPECT_FALSE(shown.isHidden());
        const QImage picture = shown.Picture().Image();
        ASSERT_EQ(picture.size(), c.natural);
        EXPECT_TRUE(isRed(picture, c.natural.width() / 2, c.natural.height() / 2));
        // Lies in the white margin: the square begins at pixel 24 in the WMF and at about 95 in
        // the EMF.
        EXPECT_FALSE(isRed(picture, 2, 2));
        EXPECT_EQ(shown.SavePictureData(), c.data); // stored back as it came

        // Stretched in the control, it is drawn again at the size shown.
        shown.Stretch = true;
        shown.Proportional = true;
        shown.resize(300, 200);
        const QImage onScreen = shown.pixmap().toImage();
        // The page is square, so 300 x 200 leaves room for 200 x 200. The red part then reaches
        // from 50 to 150: the point (52, 148) is just inside a corner and x = 45 just outside the
        // left edge.
        ASSERT_EQ(onScreen.size(), QSize(200, 200));
        EXPECT_TRUE(isRed(onScreen, 100, 100));
        EXPECT_TRUE(isRed(onScreen, 52, 148));
        EXPECT_FALSE(isRed(onScreen, 45, 100));

        TQRImage qr;
        ShowBlobByKey(table, QStringLiteral("logo_id"), QStringLiteral("logo"), c.key, &qr, 200, 100, true, name);
        EXPECT_TRUE(qr.Enabled);
        // The report image keeps the picture at natural size; fitting it into 200 x 100 changes
        // just Width and Height.
        EXPECT_EQ(qr.Picture().size(), c.natural);
        EXPECT_TRUE(isRed(qr.Picture(), c.natural.width() / 2, c.natural.height() / 2));
        EXPECT_EQ(qr.Width, 100); // square: as wide as it is high
        EXPECT_EQ(qr.Height, 100);
    }

    // Read from a stream, as a file is loaded.
    QByteArray wmf = redSquareWmf();
    QBuffer stream(&wmf);
    stream.open(QIODevice::ReadOnly);
    TPicture loaded;
    ASSERT_TRUE(LoadPictureFromStream(stream, loaded));
    EXPECT_TRUE(isRed(loaded.Image(), 48, 48));
}

TEST_F(BlobTest, AnEmbeddedMetafileIsPreviewedInTheContainer)
{
    const QString file = temp.file(QStringLiteral("skizze.emf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(redSquareEmf());
    out.close();
    // Sized before the object is created, as the preview is expected to fill exactly 100 x 100.
    // There the red square covers 25 to 75.
    container->resize(100, 100);
    container->CreateObjectFromFile(file);
    const QImage preview = container->pixmap().toImage();
    ASSERT_EQ(preview.size(), QSize(100, 100));
    EXPECT_TRUE(isRed(preview, 50, 50));
    EXPECT_TRUE(container->text().isEmpty());
}

TEST_F(BlobTest, ADamagedMetafileShowsNoPictureAndPrintsNothing)
{
    QByteArray damaged = redSquareWmf();
    // 110 bytes stay above the minimum of 100, so the failure comes from reading the records and
    // not from an unknown type.
    damaged.truncate(110); // recognised by its first bytes, the records cut off
    table->Open();
    table->Append();
    table->FieldByName(QStringLiteral("logo_id"))->SetAsInteger(1);
    blob()->SetAsBytes(damaged);
    table->Post();
    QString name;
    TPicture picture;
    EXPECT_FALSE(LoadBlobPicture(picture, blob()));
    EXPECT_TRUE(picture.IsEmpty());
    TQRImage qr;
    qr.Enabled = true;
    ShowBlobInImage(blob(), &qr, -1, -1, false, name);
    EXPECT_FALSE(qr.Enabled);
}
} // namespace

TEST_F(BlobTest, ADamagedPictureClearsTheControlAndKeepsItsBytes)
{
    // Record 7 holds a sound picture; record 8 a JPEG whose data is damaged,
    // record 9 bytes of no known kind.
    const QByteArray bmp = imageBytes("BMP");
    QByteArray damaged = imageBytes("JPEG");
    // Keeps the first 20 bytes, which are the start marker (2) and the JFIF segment (18), and
    // overwrites the rest at equal length. The blob still counts as a JPEG but cannot be decoded.
    damaged.replace(20, damaged.size() - 20, QByteArray(damaged.size() - 20, '\x11'));
    const QByteArray unknown(300, 'x');
    int kind = -1;
    for (const auto &[key, bytes] : {std::pair{7, bmp}, std::pair{8, damaged}, std::pair{9, unknown}}) {
        image->SetPicture(QImage::fromData(bmp), bytes, QStringLiteral("BMP")); // stored as the bytes stand
        SavePictureToBlob(image, table, QStringLiteral("logo_id"), kind, 0, key, QStringLiteral("logo"));
        ASSERT_EQ(kind, 2);
    }
    for (const int key : {8, 9}) {
        SCOPED_TRACE(key);
        TImage shown(form.get());
        QString name;
        // Shows the sound record first, so that there is a picture which the next call has to
        // remove.
        ShowBlobPicture(container, &shown, table, QStringLiteral("logo_id"), QStringLiteral("logo"), 7, name);
        ASSERT_FALSE(shown.Picture().IsEmpty());
        ShowBlobPicture(container, &shown, table, QStringLiteral("logo_id"), QStringLiteral("logo"), key, name);
        EXPECT_TRUE(shown.Picture().IsEmpty()) << "the picture before stays shown";
        if (key == 8) {
            EXPECT_TRUE(shown.text().contains(QStringLiteral("nicht gelesen"))
                        || shown.text().contains("cannot be read"));
        }
        // Saving the control now stores nothing: the record keeps its bytes.
        SavePictureToBlob(&shown, table, QStringLiteral("logo_id"), kind, 0, key, QStringLiteral("logo"));
        EXPECT_EQ(kind, 0);
        reopen();
        ASSERT_TRUE(table->Locate(QStringLiteral("logo_id"), key));
        EXPECT_EQ(blob()->AsBytes(), key == 8 ? damaged : unknown);
    }
}

// A field name that does not exist makes both save functions fail. The kind must then become 0, so
// the caller does not note a stored object, and no half-filled row may remain.
TEST_F(BlobTest, AFailedStoreAnswersNothingStoredAndReportsIt)
{
    const QByteArray bmp = imageBytes("BMP");
    image->SetPicture(QImage::fromData(bmp), bmp, QStringLiteral("BMP"));
    // Any existing file will do as an object; this source file is at hand.
    container->CreateObjectFromFile(QStringLiteral(TESSARO_TESTS_DIR "/common/oleblob_test.cpp"));
    ScriptedMessageBoxes boxes({mbOK, mbOK});
    for (const bool ole : {false, true}) {
        SCOPED_TRACE(ole);
        int kind = -1;
        if (ole)
            SaveOleToBlob(container, table, QStringLiteral("logo_id"), kind, 0, 3, QStringLiteral("no_such_field"));
        else
            SavePictureToBlob(image, table, QStringLiteral("logo_id"), kind, 0, 3, QStringLiteral("no_such_field"));
        EXPECT_EQ(kind, 0);
    }
    EXPECT_EQ(boxes.count(), 2); // each failure reaches the exception routine, which shows it
    reopen();
    EXPECT_EQ(table->RecordCount(), 0);
}

TEST_F(BlobTest, CameraJpegsAreRecognised)
{
    // A camera writes EXIF (APP1) where other programs write JFIF (APP0).
    QByteArray exif = imageBytes("JPEG");
    ASSERT_TRUE(exif.startsWith("\xFF\xD8\xFF\xE0"));
    // Finds the end of the JFIF segment. Its length stands in bytes 4 and 5, high byte first, and
    // counts itself: 16 gives 4 + 16 = 20. The casts keep bytes above 127 from turning negative.
    const int app0 = 4 + ((uchar(exif[4]) << 8) | uchar(exif[5]));
    // The length 0x0010 must match what follows the marker: 2 length bytes, "Exif" (4), 2 zeros,
    // "II*" (3) and 5 zeros make 16. The explicit 4 is needed because the marker text contains a
    // zero byte.
    QByteArray app1 = QByteArray("\xFF\xE1\x00\x10", 4) + "Exif" + QByteArray(2, '\0') + "II*" + QByteArray(5, '\0');
    // Keeps the start marker, puts in the new segment and continues behind the old one, so the
    // image data stay valid.
    exif = exif.left(2) + app1 + exif.mid(app0);
    ASSERT_EQ(exif.mid(6, 4), QByteArray("Exif"));
    QString name;
    EXPECT_EQ(BlobPictureTypeOf(exif, name), bptJPEG);
    EXPECT_FALSE(QImage::fromData(exif).isNull());
    QBuffer stream(&exif);
    stream.open(QIODevice::ReadOnly);
    TPicture picture;
    EXPECT_TRUE(LoadPictureFromStream(stream, picture));
}

TEST_F(BlobTest, EditingAnObjectWritesItIntoAPrivateFolderAndNeverRunsPrograms)
{
    TempFolder tmp;
    SetUserTempPathOverride(tmp.file(QStringLiteral("user-temp")));
    QStringList opened;
    // Stands in for the desktop: nothing is really opened, the paths are just noted.
    SetShellOpenHandler([&](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
    // Writes the content to a file and loads it, replacing the object the container held before.
    const auto embed = [&](const QString &name, const QByteArray &content) {
        const QString file = tmp.file(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        container->CreateObjectFromFile(file);
    };
    embed(QStringLiteral("Zeichnung.pdf"), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n");
    ASSERT_TRUE(container->DoVerbOpen());
    ASSERT_TRUE(container->DoVerbOpen());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(QFileInfo(opened[0]).absolutePath(), QFileInfo(opened[1]).absolutePath()); // a new folder each time
    for (const QString &path : opened) {
        const QFileInfo folder(QFileInfo(path).absolutePath());
        EXPECT_TRUE(folder.absoluteFilePath().startsWith(UserTempPath() + QLatin1Char('/')));
        // Access for the owner and nobody else. Qt reports the rights of the current user
        // separately, and as that user is the owner here, both groups of flags are set.
        EXPECT_EQ(folder.permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Zeichnung.pdf"));
    }
    // Programs and scripts, by name or by content, are refused.
    opened.clear();
    // notiz.txt has a harmless name and is refused for its content. Its text is split after \x7F
    // because the E that follows would be read as another hex digit.
    const struct
    {
        const char *name;
        QByteArray content;
    } programs[] = {{"setup.exe", QByteArray("MZ\x90\x00", 4) + QByteArray(60, '\0')},
                    {"start.sh", "#!/bin/sh\necho hallo\n"},
                    {"notiz.txt", QByteArray("\x7F"
                                             "ELF\x02\x01\x01",
                                             7)
                                      + QByteArray(57, '\0')},
                    {"app.desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n"}};
    for (const auto &p : programs) {
        SCOPED_TRACE(p.name);
        embed(QString::fromLatin1(p.name), p.content);
        EXPECT_FALSE(container->DoVerbOpen());
    }
    EXPECT_TRUE(opened.isEmpty());
    // The handler refers to the local list, so it has to be removed before the test ends.
    SetShellOpenHandler(nullptr);
    SetUserTempPathOverride(QString());
}
