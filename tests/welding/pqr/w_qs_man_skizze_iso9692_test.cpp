// The joint sketches window on the delivered database, opened from the
// "Stammdaten" page: a PNG and a placeable WMF sketch stored, shown and
// printed (the PDF read back and drawn), a delete refused for a sketch a WPS
// still uses keeping its picture while a free sketch takes its picture with
// it, a layer picture on a sketch without build-ups creating one, a copy
// without the picture, and the remark edited in the interface's language.
#include "../../platform/MetafileBuilder.h"
#include "support/DeliveredDatabase.h"
#include "support/ModalWindows.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include "welding/pqr/r_qs_man_skizze_iso9692.h"
#include "welding/pqr/w_qs_man_skizze_iso9692.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include "common/utlOleBlob.h"
#include "common/utlStdReport.h"
#include "common/w_com_perm_ado.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/ADODB.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/ExtCtrls.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Draws a red square from 250 to 750 inside a 1000 by 1000 window, a quarter of the area. Two
// calls give the same bytes, which the layer test relies on when it compares a stored blob with a
// fresh call.
QByteArray redSquareWmf()
{
    metafile::Wmf w;
    // A metafile selects objects by the order of their creation, so the pen is 0 and the brush
    // below is 1. The null pen keeps an outline of another colour off the square.
    w.windowOrg(0, 0).windowExt(1000, 1000).nullPen().select(0);
    w.solidBrush(metafile::rgb(255, 0, 0)).select(1).rectangle(250, 250, 750, 750);
    return w.bytes(QRect(0, 0, 1000, 1000), 1000);
}

// Looks a widget up by type and object name. A wrong name is recorded as a failure that prints the
// name, and null is returned.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Counts clearly red points, so a test can tell that a picture was really drawn without comparing
// images exactly.
int redPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. Pure red (255, 0, 0) counts, while an edge point half
            // mixed with white, about (255, 128, 128), does not, because its green is not below
            // 80.
            n += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return n;
}

// Runs the sketch window as a user reaches it, through the main form and with the data module
// connected to a delivered database. The language, the user name, the report state and the preview
// handler are shared by the whole process, so SetUp gives the first three a known start and
// TearDown takes back what a test may have left behind.
class SketchWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Language 7 shows the German texts that several tests compare. It is set before the forms
        // are created, and TearDown sets it again because one test switches to 9.
        SetCurrentLanguage(7);
        delivered.writeKeyFile();
        form.reset(CreateForm<TMainForm>());
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        form->show();
        SetCurrentUserName(kAdministratorName);
        SetReportNormalOutput(true);
        // The report state outlives a single test. Clearing it here lets the print test read
        // Running as the result of its own print.
        ClearReportState();
    }
    // Takes things down from the outside in: the sketch window, then the main form, then the data
    // module whose tables and queries the window works on.
    void TearDown() override
    {
        // The print test's handler refers to that test's local variables, which no longer exist at
        // this point.
        SetQRPreviewHandler(nullptr);
        if (w_qs_man_skizze_iso9692_form) {
            // Opened from the main form, the window sits in an MDI frame that owns it. Deleting
            // the frame deletes both, whereas deleting the form alone would leave an empty frame.
            if (QWidget *frame = w_qs_man_skizze_iso9692_form->MDISubWindow())
                delete frame;
            else
                delete w_qs_man_skizze_iso9692_form.data();
        }
        // Objects waiting for a deferred delete are destroyed now, while the main form and the
        // data module still exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetCurrentUserName(QString());
        if (form)
            form->SetAskOnClose(false);
        form.reset();
        dm.reset();
        SetCurrentLanguage(7);
    }
    // Opens the window by clicking its module button and switches editing on for it. It uses
    // EXPECT because ASSERT cannot leave a function that returns a value, so callers check the
    // pointer for null themselves.
    Tw_qs_man_skizze_iso9692_form *open()
    {
        QToolButton *b = form->ModuleButton(QStringLiteral("lob_ManSkizze"));
        EXPECT_TRUE(b && b->isEnabled());
        if (b)
            b->click();
        Tw_qs_man_skizze_iso9692_form *w = w_qs_man_skizze_iso9692_form;
        EXPECT_NE(w, nullptr);
        if (w)
            NESetEditingAllowed(w->NE, true);
        return w;
    }
    // A failing statement is reported with its text. ASSERT ends just this helper, and the calling
    // test continues.
    static void exec(const QString &sql) { ASSERT_TRUE(ExecSQL(sql, sqlInsertExec)) << sql.toStdString(); }
    // The argument is whatever follows FROM, so a caller can add its own WHERE clause.
    static int count(const QString &from) { return GetSQLIntegerDef(QStringLiteral("SELECT COUNT(*) FROM ") + from); }
    static void insertSketch(int id, const QString &figure)
    {
        // The two remarks differ, 'deutsch' and 'english', so the language test can tell which
        // column is shown. Tests insert before opening the window, or refresh it afterwards,
        // because the row is written past the window's query.
        exec(QStringLiteral("INSERT INTO kv.qs_skizz (skizze_id, bild_nr, norm, bezeichnung, bemerkung, bemerkung_en) "
                            "VALUES (%1, %2, 'ISO 9692-1', 'V-Naht', 'deutsch', 'english')")
                 .arg(id)
                 .arg(SQLStr(figure)));
    }
    // Stores the file as the current record's picture through the window's own action.
    static void insertPicture(Tw_qs_man_skizze_iso9692_form *w, const QString &file)
    {
        // The file name is captured by value because the function stays on the window after this
        // helper returns. Returning true stands for a file having been chosen.
        w->ChoosePictureFile = [file](QString &name) {
            name = file;
            return true;
        };
        w->InsertPictureFile();
    }
    QString pngFile()
    {
        // A plain red image of 60 by 40 points. A second call in the same test writes the same
        // file again.
        QImage png(60, 40, QImage::Format_RGB32);
        png.fill(Qt::red);
        const QString file = temp.file(QStringLiteral("skizze.png"));
        EXPECT_TRUE(png.save(file, "PNG"));
        return file;
    }
    QString wmfFile()
    {
        const QString file = temp.file(QStringLiteral("skizze.wmf"));
        // The file object closes at the end of this function, so the bytes are on disk before the
        // caller uses the name.
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(redSquareWmf());
        return file;
    }
    TwwNavButton *button(Tw_qs_man_skizze_iso9692_form *w, const char *name)
    {
        return w->Navigator()->ButtonByName(QLatin1String(name));
    }

    // Members are destroyed in reverse order, so the database and the units declared first outlive
    // the forms and the data module.
    WeldingUnits units;
    DeliveredDatabase delivered;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TDataMod> dm;
    TempFolder temp;
};

// Takes one sketch of each format through the whole path: stored from a file, read back when its
// record becomes current, and printed in the list. Both pictures are red, so counting red points
// serves the window and the PDF alike.
TEST_F(SketchWindow, PngAndMetafileSketchesAreStoredShownAndPrinted)
{
    ScriptedMessageBoxes boxes;
    insertSketch(7001, QStringLiteral("Bild-PNG"));
    insertSketch(7002, QStringLiteral("Bild-WMF"));
    Tw_qs_man_skizze_iso9692_form *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MainImageIndex(), 4);
    const struct
    {
        int id;
        QString file;
        const char *format;
        const char *stored; // a PNG's pixels are kept as a bitmap, which every reader shows
    } cases[] = {{7001, pngFile(), "PNG", "BMP"}, {7002, wmfFile(), "WMF", "WFM"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        // A picture is stored for the current record, so the right sketch has to be located first.
        ASSERT_TRUE(w->Query()->Locate(QStringLiteral("skizze_id"), c.id, 0));
        insertPicture(w, c.file);
        EXPECT_EQ(w->SketchBlobKind(), 2);
        EXPECT_EQ(count(QStringLiteral("kv.qs_skblb WHERE skizze_id=%1").arg(c.id)), 1);
        // Pictures live in a table of their own, keyed by the sketch. That table is positioned
        // separately from the window's query before its field is read.
        ASSERT_TRUE(LocateBlobRow(DataMod->wtbl_blob_skizze, QStringLiteral("skizze_id"), c.id));
        QString name;
        GetBlobPictureType(DataMod->wtbl_blob_skizze->FieldByName(QStringLiteral("bild")), name);
        EXPECT_EQ(name, QLatin1String(c.stored));
    }
    // Moving back to each sketch shows its own picture from the database.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        // Leaving through the first record makes the second sketch be reached by a record change,
        // so its picture has to be loaded again.
        w->Query()->First();
        ASSERT_TRUE(w->Query()->Locate(QStringLiteral("skizze_id"), c.id, 0));
        EXPECT_EQ(w->SketchBlobKind(), 2);
        EXPECT_TRUE(child<TImage>(w, "img_skizze")->isVisibleTo(w));
        EXPECT_GT(redPixels(child<TImage>(w, "img_skizze")->Picture().Image()), 0);
    }

    // The list print: both sketches with their texts and their red pictures.
    const QString pdf = temp.file(QStringLiteral("skizzen.pdf"));
    int previews = 0;
    // The handler receives the finished pages in place of a preview on screen and writes them to a
    // PDF. It holds references to the locals here, which stay valid until the print below has
    // returned.
    SetQRPreviewHandler([&](TQRPrinter *printer) {
        ++previews;
        QRExportPdf(printer->Pages(), pdf, QStringLiteral("Skizzen"));
    });
    TwwNavButton *print = button(w, "navb_PrintList");
    ASSERT_TRUE(print && print->isEnabled());
    print->Click();
    // Asserted before the PDF is loaded, since without a preview there would be no file to read.
    ASSERT_EQ(previews, 1);
    EXPECT_FALSE(ReportState().Running);
    QPdfDocument doc;
    ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
    QString text;
    int red = 0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        text += doc.getAllText(i).text() + QLatin1Char('\n');
        // At 595 by 842 an A4 page is drawn with about one pixel per point, the size the limit for
        // red points below is meant for.
        red += redPixels(doc.render(i, QSize(595, 842)));
    }
    for (const char *expected :
         {"Liste der Skizzen", "Bild-PNG", "Bild-WMF", "Bild-Nr.:", "ISO 9692-1", "gedruckt am", "Seite"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // Two pictures of a few thousand red points each at this size.
    EXPECT_GT(red, 2000);
    // Printing loaded no picture into the window: it still shows the current sketch's.
    EXPECT_EQ(w->SketchBlobKind(), 2);
}

// Covers three outcomes of a delete: refused because of a reference, carried out together with the
// picture, and failed because the sketch row is already gone. In the first and the last the
// picture row has to survive.
TEST_F(SketchWindow, ARefusedDeleteKeepsThePictureAndADeleteTakesIt)
{
    insertSketch(7101, QStringLiteral("Benutzt"));
    insertSketch(7102, QStringLiteral("Frei"));
    // This reference is what makes 7101 undeletable, while nothing here refers to 7102.
    exec(QStringLiteral("INSERT INTO kv.qs_wps (wps_id, skizze_1_id) VALUES (7100, 7101)"));
    Tw_qs_man_skizze_iso9692_form *w = open();
    ASSERT_NE(w, nullptr);
    for (int id : {7101, 7102}) {
        ASSERT_TRUE(w->Query()->Locate(QStringLiteral("skizze_id"), id, 0));
        // The script lives for one round of the loop. With no answers given, storing a picture is
        // expected to ask nothing.
        ScriptedMessageBoxes boxes;
        insertPicture(w, pngFile());
    }
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("skizze_id"), 7101, 0));
    {
        ScriptedMessageBoxes boxes({mbOK});
        // Armed before the click, because the click does not return while the modal window with
        // the refusal is open.
        WhenModalShown(QStringLiteral("SaveTextDlg"), [](QWidget *dialog) { dialog->close(); });
        button(w, "navb_Delete")->Click();
    }
    EXPECT_EQ(count(QStringLiteral("kv.qs_skizz WHERE skizze_id=7101")), 1);
    EXPECT_EQ(count(QStringLiteral("kv.qs_skblb WHERE skizze_id=7101")), 1);
    // The window still shows the picture too, not just the database row.
    EXPECT_EQ(w->SketchBlobKind(), 2);

    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("skizze_id"), 7102, 0));
    {
        ScriptedMessageBoxes boxes({mbOK});
        button(w, "navb_Delete")->Click();
    }
    EXPECT_EQ(count(QStringLiteral("kv.qs_skizz WHERE skizze_id=7102")), 0);
    EXPECT_EQ(count(QStringLiteral("kv.qs_skblb WHERE skizze_id=7102")), 0);
    // The data module's own table must have lost the row as well, beside the count read by a
    // separate query.
    EXPECT_FALSE(LocateBlobRow(DataMod->wtbl_blob_skizze, QStringLiteral("skizze_id"), 7102));
    // The lookup list of sketches is marked as changed, so users of that list can learn that a
    // sketch has gone.
    EXPECT_TRUE(IsLookupQueryChanged(DataMod->wqry_man_skizze));
    // The other sketch's picture is untouched.
    EXPECT_EQ(count(QStringLiteral("kv.qs_skblb WHERE skizze_id=7101")), 1);

    // A sketch another user has deleted meanwhile: the delete fails and the
    // picture stays with nothing else changed.
    insertSketch(7103, QStringLiteral("Weg"));
    // The row was inserted past the open window, so its data is refreshed before the sketch can be
    // located.
    NERefreshData(w->NE, 2);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("skizze_id"), 7103, 0));
    {
        ScriptedMessageBoxes boxes;
        insertPicture(w, pngFile());
    }
    // Removes the row behind the window's back, while the window still holds it as its current
    // record.
    exec(QStringLiteral("DELETE FROM kv.qs_skizz WHERE skizze_id=7103"));
    {
        ScriptedMessageBoxes boxes({mbOK, mbOK});
        QString reported;
        WhenModalShown(QStringLiteral("utlExceptMesForm"), [&](QWidget *dialog) {
            reported = QStringLiteral("shown");
            dialog->close();
        });
        // The failure may or may not reach the caller as an exception, and both are accepted. What
        // counts is the message window noted in the variable above.
        try {
            button(w, "navb_Delete")->Click();
        } catch (const std::exception &) {
        }
        EXPECT_FALSE(reported.isEmpty()); // the failure is reported, not passed over
    }
    EXPECT_EQ(count(QStringLiteral("kv.qs_skblb WHERE skizze_id=7103")), 1);
    EXPECT_TRUE(LocateBlobRow(DataMod->wtbl_blob_skizze, QStringLiteral("skizze_id"), 7103));
}

// The same insert action serves both pages. With the sketch page shown it stores under the sketch,
// with the layer page shown under a layer, and it adds that layer first when the sketch has none.
TEST_F(SketchWindow, ALayerPictureOnASketchWithoutBuildUpsCreatesOne)
{
    ScriptedMessageBoxes boxes;
    insertSketch(7201, QStringLiteral("Lagen"));
    Tw_qs_man_skizze_iso9692_form *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("skizze_id"), 7201, 0));
    insertPicture(w, wmfFile());
    w->ShowLayerPage(true);
    EXPECT_TRUE(w->qry_lagen->IsEmpty());
    insertPicture(w, pngFile());
    EXPECT_EQ(count(QStringLiteral("kv.qs_sklage WHERE skizze_id=7201")), 1);
    // The new layer gets its key from the program, so the test reads it back before looking for
    // the picture.
    const int layer = GetSQLIntegerDef(QStringLiteral("SELECT sklage_id FROM kv.qs_sklage WHERE skizze_id=7201"));
    EXPECT_EQ(count(QStringLiteral("kv.qs_sklageblb WHERE sklage_id=%1").arg(layer)), 1);
    EXPECT_EQ(w->LayerBlobKind(), 2);
    EXPECT_TRUE(IsLookupQueryChanged(DataMod->wqry_man_sklage));
    // The sketch keeps its own metafile.
    ASSERT_TRUE(LocateBlobRow(DataMod->wtbl_blob_skizze, QStringLiteral("skizze_id"), 7201));
    // Byte equality shows that the metafile was stored unconverted and that the PNG inserted on
    // the layer page did not replace it.
    EXPECT_EQ(DataMod->wtbl_blob_skizze->FieldByName(QStringLiteral("bild"))->AsBytes(), redSquareWmf());

    // Deleting the layer's picture asks first and removes only that picture.
    boxes.answer(mbYes);
    w->DeletePicture();
    EXPECT_EQ(boxes.last().text, QStringLiteral("Die aktuelle Skizze zum Lagenaufbau löschen?"));
    EXPECT_EQ(count(QStringLiteral("kv.qs_sklageblb WHERE sklage_id=%1").arg(layer)), 0);
    EXPECT_EQ(count(QStringLiteral("kv.qs_skblb WHERE skizze_id=7201")), 1);
}

// Guards two separate things: an object that is merely looked at must not be written back in
// another form, and an object on the layer page must end up in the layer table.
TEST_F(SketchWindow, AnOldObjectIsKeptByteForByteAndTheLayersObjectStaysWithTheLayer)
{
    ScriptedMessageBoxes boxes;
    insertSketch(7501, QStringLiteral("Alt"));
    // The layer has the same number as its sketch, but the two are keys of different tables, so
    // the checks below read each table by its own key.
    exec(QStringLiteral("INSERT INTO kv.qs_sklage (sklage_id, skizze_id, bezeichnung) VALUES (7501, 7501, 'Lage')"));
    // An object of the older program: its bytes are all the program has of it.
    QByteArray old("BDOC");
    // The four letters are filled up to 400 bytes with one repeated value, which makes any change
    // in length or content visible.
    old.resize(400, '\x5A');
    TADOTable *sketches = DataMod->wtbl_blob_skizze;
    OpenDataSet(sketches);
    sketches->Append();
    sketches->FieldByName(QStringLiteral("skizze_id"))->SetAsInteger(7501);
    sketches->FieldByName(QStringLiteral("bild"))->SetAsBytes(old);
    // Posted through the data module's table before the window opens, so the window meets the
    // object as existing data.
    sketches->Post();
    Tw_qs_man_skizze_iso9692_form *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("skizze_id"), 7501, 0));
    // The tests tell the kinds apart by number: 1 for an embedded object, 2 for a picture and 0
    // for neither.
    EXPECT_EQ(w->SketchBlobKind(), 1);
    auto *sketchObject = child<TOleContainer>(w, "ole_skizze");
    EXPECT_TRUE(sketchObject->isVisibleTo(w));
    QEvent leave(QEvent::Leave);
    // Leaving the container is the moment at which a changed object is stored. Nothing was changed
    // here, so the bytes must come back as they were.
    QApplication::sendEvent(sketchObject, &leave);
    ASSERT_TRUE(LocateBlobRow(sketches, QStringLiteral("skizze_id"), 7501));
    EXPECT_EQ(sketches->FieldByName(QStringLiteral("bild"))->AsBytes(), old);

    // An object embedded on the layer page and left there is stored under
    // the layer; the sketch's old object does not change.
    w->ShowLayerPage(true);
    const QString file = temp.file(QStringLiteral("lage.pdf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 Lagenaufbau");
    }
    w->ChooseObjectFile = [file] { return file; };
    w->InsertOleObject();
    EXPECT_EQ(w->LayerBlobKind(), 1);
    auto *layerObject = child<TOleContainer>(w, "ole_lage");
    // Creating the object again changes the container without storing it. The leave event that
    // follows has to bring the new content into the layer's row.
    layerObject->CreateObjectFromFile(file); // changed in its own program
    QApplication::sendEvent(layerObject, &leave);
    ASSERT_TRUE(LocateBlobRow(DataMod->wtbl_blob_sklage, QStringLiteral("sklage_id"), 7501));
    EXPECT_EQ(DataMod->wtbl_blob_sklage->FieldByName(QStringLiteral("bild"))->AsBytes(), layerObject->SaveToBytes());
    ASSERT_TRUE(LocateBlobRow(sketches, QStringLiteral("skizze_id"), 7501));
    EXPECT_EQ(sketches->FieldByName(QStringLiteral("bild"))->AsBytes(), old);
    // Counted without a condition, so a layer object stored by mistake in the sketches' table
    // would show up as a second row.
    EXPECT_EQ(count(QStringLiteral("kv.qs_skblb")), 1);
}

// The copy is first an unsaved insert with the fields filled in, and becomes a second row with its
// own key on posting. The picture has its own row and is not carried over.
TEST_F(SketchWindow, ACopyHasEveryFieldButNoPicture)
{
    ScriptedMessageBoxes boxes;
    insertSketch(7301, QStringLiteral("Original"));
    Tw_qs_man_skizze_iso9692_form *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("skizze_id"), 7301, 0));
    insertPicture(w, pngFile());
    button(w, "navb_CopyRow")->Click();
    // The key is not checked until the post is done, since up to then the copy exists just in the
    // window.
    ASSERT_EQ(w->Query()->State(), dsInsert);
    EXPECT_EQ(w->Query()->FieldByName(QStringLiteral("bild_nr"))->AsString(), QStringLiteral("Original"));
    w->Query()->Post();
    const int copy = w->Query()->FieldByName(QStringLiteral("skizze_id"))->AsInteger();
    EXPECT_NE(copy, 7301);
    EXPECT_EQ(count(QStringLiteral("kv.qs_skizz WHERE bild_nr='Original'")), 2);
    EXPECT_EQ(count(QStringLiteral("kv.qs_skblb WHERE skizze_id=%1").arg(copy)), 0);
    EXPECT_EQ(w->SketchBlobKind(), 0);
}

// One memo shows bemerkung or bemerkung_en, depending on the language. Switching there and back
// must change what is shown without mixing the two columns.
TEST_F(SketchWindow, TheRemarkFollowsTheInterfaceLanguage)
{
    ScriptedMessageBoxes boxes;
    insertSketch(7401, QStringLiteral("Sprache"));
    Tw_qs_man_skizze_iso9692_form *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("skizze_id"), 7401, 0));
    EXPECT_EQ(child<QPlainTextEdit>(w, "dbm_bemerkung")->toPlainText(), QStringLiteral("deutsch"));
    w->SetLanguage(9);
    EXPECT_EQ(child<QPlainTextEdit>(w, "dbm_bemerkung")->toPlainText(), QStringLiteral("english"));
    EXPECT_EQ(child<QTabWidget>(w, "pc_skizze")->tabText(1), QStringLiteral("Layer technique"));
    w->SetLanguage(7);
    EXPECT_EQ(child<QPlainTextEdit>(w, "dbm_bemerkung")->toPlainText(), QStringLiteral("deutsch"));
}

} // namespace
