// The logo window on the delivered database: opened from the "Stammdaten"
// page, a logo's picture stored from a file, shown again when the logo
// becomes current, refused above the size limit (the old picture kept),
// written under its encoded designation, deleted after a question; a logo
// deleted together with its picture in one transaction (a refused delete
// keeps both, a failing picture delete keeps both), a copied logo without
// picture, the assignment dialog and the texts in both languages.
#include "MasterFixture.h"

#include "support/ModalWindows.h"
#include "support/TempFolder.h"

#include "welding/masterdata/w_qs_man_logo.h"

#include "common/utlLogoAssignRegDlg.h"
#include "common/utlOleBlob.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/win/SpecialFolders.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Checks the logo window against the rows of qs_logo and the pictures kept apart from them in
// qs_loblb, tied together by logo_id. The tests mostly put logos in by SQL, open the window with
// openLogos(), make a logo current with Locate() and then press buttons or hand in a bitmap file.
// Results are read on the screen through BlobKind() and Image(), and in the database through
// helpers that bypass the window's query. Pictures and temporary files stay in the fixture's own
// folder. TearDown destroys the window before the base fixture goes down.
class LogoWindow : public MasterFixture
{
protected:
    void SetUp() override
    {
        MasterFixture::SetUp();
        // Set before a test opens the window, so WritePictureToTempFile() writes into a folder
        // that belongs to this test.
        SetUserTempPathOverride(temp.path() + QStringLiteral("/tmp"));
    }
    void TearDown() override
    {
        // Deleting the MDI frame takes the form inside it along; the check covers a test in which
        // no window came up.
        if (w_qs_man_logo_form)
            delete w_qs_man_logo_form->MDISubWindow();
        // Carries out pending deleteLater() calls now, while the database and main window of the
        // base fixture still stand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetUserTempPathOverride(QString());
        MasterFixture::TearDown();
    }
    Tw_qs_man_logo_form *openLogos()
    {
        QToolButton *b = form->ModuleButton(QStringLiteral("lob_ManLogo"));
        EXPECT_TRUE(b && b->isEnabled());
        if (b)
            b->click();
        Tw_qs_man_logo_form *w = w_qs_man_logo_form;
        // Editing is unlocked here because click() insists on enabled buttons. If the window did
        // not open, null goes back to the caller, which asserts on it.
        if (w)
            NESetEditingAllowed(w->NE, true);
        return w;
    }
    static void logo(int id, const QString &name)
    {
        // SQLStr() makes an SQL literal of the name. The row bypasses the window's own key
        // handling, so the copy test calls CheckKeySvTable() before it takes a new key.
        exec(QStringLiteral("INSERT INTO kv.qs_logo (logo_id, bezeichnung) VALUES (%1, %2)").arg(id).arg(SQLStr(name)));
    }
    // A bitmap of the size given, in a file of the test's folder.
    QString bitmap(const QString &name, int width, int height, QColor colour = Qt::darkBlue)
    {
        // Three bytes per pixel and no alpha channel; since the BMP is uncompressed, its file size
        // follows from width and height.
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(colour);
        const QString file = temp.path() + QLatin1Char('/') + name + QStringLiteral(".bmp");
        EXPECT_TRUE(image.save(file, "BMP"));
        return file;
    }
    static QByteArray fileBytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The stored picture of a logo, read straight from the file.
    static QByteArray storedPicture(int id)
    {
        // Goes to the engine itself, where the table carries no kv. prefix, unlike in the SQL run
        // through GetSQLIntegerDef().
        JetStatement st = DataMod->db_ADO->Engine().prepareNative(
            QStringLiteral("SELECT logo FROM qs_loblb WHERE logo_id = %1").arg(id));
        // A logo without a picture row gives an empty array, so a lost picture fails the
        // comparison with its file's bytes.
        return st.step() ? st.blob(0).toByteArray() : QByteArray();
    }
    static int pictureRows(int id)
    {
        return GetSQLIntegerDef(QStringLiteral("SELECT COUNT(*) FROM kv.qs_loblb WHERE logo_id = %1").arg(id));
    }
    static int logoRows(int id)
    {
        return GetSQLIntegerDef(QStringLiteral("SELECT COUNT(*) FROM kv.qs_logo WHERE logo_id = %1").arg(id));
    }
    // Used to create and drop triggers, which are written in the engine's own SQL.
    static void native(const QString &sql) { DataMod->db_ADO->Engine().executeNative(sql); }
    static void click(Tw_qs_man_logo_form *w, const char *name)
    {
        TwwNavButton *b = w->Navigator()->ButtonByName(QLatin1String(name));
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->Click();
    }
    // Null when the window has no such item, which lets a test tell a missing item from a hidden
    // one.
    static QAction *item(QWidget *w, const char *name) { return w->findChild<QAction *>(QLatin1String(name)); }

    TempFolder temp;
};

TEST_F(LogoWindow, OpensOnceWithItsButtonsAndMenu)
{
    ScriptedMessageBoxes boxes;
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Logo"));
    EXPECT_TRUE(w->Query()->Active());
    EXPECT_EQ(w->MainImageIndex(), 3);
    for (const char *name : {"navb_Insert", "navb_CopyRow", "navb_Delete", "navb_Refresh", "navb_NewImage",
                             "navb_LogoDialog", "navb_CloseWindow"})
        EXPECT_NE(w->Navigator()->ButtonByName(QLatin1String(name)), nullptr) << name;
    // A logo window has no list report.
    EXPECT_EQ(w->Navigator()->ButtonByName(QStringLiteral("navb_PrintList")), nullptr);
    EXPECT_EQ(item(w, "mnu_Extras_PrintList"), nullptr);
    EXPECT_FALSE(item(w, "mnu_Extras_OLENew")->isVisible());
    EXPECT_TRUE(item(w, "mnu_Extras_Export_MSExcel")->isEnabled());
    EXPECT_FALSE(item(w, "mnu_Extras_Export_MSWord")->isVisible());
    EXPECT_FALSE(item(w, "mnu_Extras_Export_MSAccess")->isVisible());
    EXPECT_FALSE(w->Image()->isVisible());
    form->ModuleButton(QStringLiteral("lob_ManLogo"))->click();
    // A second press brings back the form opened first instead of building another.
    EXPECT_EQ(w_qs_man_logo_form.data(), w);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LogoWindow, APictureIsStoredAndShownWhenItsLogoIsCurrent)
{
    ScriptedMessageBoxes boxes;
    logo(1, QStringLiteral("Firma"));
    logo(2, QStringLiteral("Werk"));
    dm->CheckKeySvTable();
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), 1, 0));
    EXPECT_TRUE(w->Navigator()->ButtonByName(QStringLiteral("navb_NewImage"))->isEnabled());
    // The sides differ from each other and from the second picture's 30 by 30, so the size checks
    // would notice swapped sides or the wrong picture.
    const QString file = bitmap(QStringLiteral("firma"), 40, 20);
    ASSERT_TRUE(w->InsertPictureFile(file));
    // In these tests kind 2 goes with a stored bitmap and kind 0 with a logo that has none.
    EXPECT_EQ(w->BlobKind(), 2);
    EXPECT_TRUE(w->Image()->isVisible());
    // Byte for byte: the file is stored as it is, neither re-encoded nor wrapped.
    EXPECT_EQ(storedPicture(1), fileBytes(file));
    EXPECT_TRUE(item(w, "mnu_Extras_OLEDelete")->isEnabled());
    EXPECT_TRUE(item(w, "mnu_Extras_ImageOpen")->isEnabled());

    // The other logo has none; coming back shows it again.
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), 2, 0));
    // Moving to another row is enough to update kind, image and menu items; nothing is refreshed
    // by hand.
    EXPECT_EQ(w->BlobKind(), 0);
    EXPECT_FALSE(w->Image()->isVisible());
    EXPECT_FALSE(item(w, "mnu_Extras_ImageOpen")->isEnabled());
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), 1, 0));
    EXPECT_EQ(w->BlobKind(), 2);
    EXPECT_EQ(w->Image()->Picture().Image().size(), QSize(40, 20));

    // What a report assigned this logo prints.
    TPicture printed;
    // Reads the picture by logo_id from the table, independently of the window.
    EXPECT_TRUE(LoadLogoPicture(1, QStringLiteral("kv.qs_loblb"), printed));
    EXPECT_EQ(printed.Image().size(), QSize(40, 20));

    // A new picture replaces the old one in the same row.
    const QString other = bitmap(QStringLiteral("firma2"), 30, 30, Qt::red);
    ASSERT_TRUE(w->InsertPictureFile(other));
    // The count guards against a second row for the same logo_id, which the comparison of the
    // bytes alone might not reveal.
    EXPECT_EQ(pictureRows(1), 1);
    EXPECT_EQ(storedPicture(1), fileBytes(other));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LogoWindow, ANewLogoIsPostedBeforeItsPictureIsStored)
{
    ScriptedMessageBoxes boxes;
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    click(w, "navb_Insert");
    ASSERT_EQ(w->Query()->State(), dsInsert);
    // The key is already given while the row is unsaved; it is kept here to find both rows
    // afterwards.
    const int key = w->Query()->FieldByName(QStringLiteral("logo_id"))->AsInteger();
    w->Query()->FieldByName(QStringLiteral("bezeichnung"))->SetAsString(QStringLiteral("Neu"));
    // No Post is clicked: storing the picture posts the pending logo itself, as the return to
    // dsBrowse shows, so the picture never belongs to a logo that is not saved.
    ASSERT_TRUE(w->InsertPictureFile(bitmap(QStringLiteral("neu"), 10, 10)));
    EXPECT_EQ(w->Query()->State(), dsBrowse);
    EXPECT_EQ(logoRows(key), 1);
    EXPECT_EQ(pictureRows(key), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LogoWindow, APictureAboveTheLimitIsRefusedAndTheOldOneKept)
{
    logo(1, QStringLiteral("Firma"));
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), 1, 0));
    const QString small = bitmap(QStringLiteral("klein"), 20, 20);
    ASSERT_TRUE(w->InsertPictureFile(small));
    // 500 pixels of 3 bytes make 1500 bytes a line, and 420 lines make 630000 bytes plus the
    // header. The message names 586 kB, about 600000 bytes, so the file lies just above the limit.
    // The assertion below guards this if the limit is ever raised.
    const QString big = bitmap(QStringLiteral("gross"), 500, 420);
    ASSERT_GT(QFileInfo(big).size(), Tw_qs_man_logo_form::kPictureSizeLimit);
    {
        // Each block scripts its own answers, so the count covers just the one refusal made inside
        // it.
        ScriptedMessageBoxes boxes({mbOK});
        EXPECT_FALSE(w->InsertPictureFile(big));
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("max. 586 kB"))) << boxes.last().text.toStdString();
    }
    EXPECT_EQ(storedPicture(1), fileBytes(small));
    // The screen keeps the old picture as well, not only the table.
    EXPECT_EQ(w->BlobKind(), 2);
    EXPECT_EQ(w->Image()->Picture().Image().size(), QSize(20, 20));

    // A file that is no picture is refused with a message and changes nothing.
    const QString text = temp.path() + QStringLiteral("/kein.bmp");
    {
        // The braces close the file before the window reads it; until then its text could still
        // sit in the buffer.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kein Bild");
    }
    {
        ScriptedMessageBoxes boxes({mbOK});
        EXPECT_FALSE(w->InsertPictureFile(text));
        EXPECT_EQ(boxes.count(), 1);
    }
    EXPECT_EQ(storedPicture(1), fileBytes(small));
}

TEST_F(LogoWindow, DeletingALogoDeletesItsPictureAndItsReportsPrintNone)
{
    logo(1, QStringLiteral("Firma"));
    logo(2, QStringLiteral("Werk"));
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), 1, 0));
    ASSERT_TRUE(w->InsertPictureFile(bitmap(QStringLiteral("firma"), 16, 16)));
    WriteReportLogoId(QStringLiteral("r_qs_wps"), rlCompany, 1);
    TPicture before;
    // Shows that the report finds the logo while it exists, so the failure after the delete can
    // only come from the delete.
    ASSERT_TRUE(LoadReportLogo(&before, QStringLiteral("r_qs_wps"), rlCompany, QStringLiteral("kv.qs_loblb")));
    {
        ScriptedMessageBoxes boxes({mbOK});
        click(w, "navb_Delete");
        EXPECT_EQ(boxes.count(), 1);
    }
    EXPECT_EQ(logoRows(1), 0);
    EXPECT_EQ(pictureRows(1), 0);
    // Logo and picture go in one transaction; one left open would catch the statements of later
    // work.
    EXPECT_FALSE(DataMod->db_ADO->InTransaction());
    // The report's setting stays; the report prints no logo.
    EXPECT_EQ(ReadReportLogoId(QStringLiteral("r_qs_wps"), rlCompany), 1);
    TPicture after;
    EXPECT_FALSE(LoadReportLogo(&after, QStringLiteral("r_qs_wps"), rlCompany, QStringLiteral("kv.qs_loblb")));
    // The other logo is current and shows no picture of the deleted one.
    EXPECT_EQ(w->Query()->FieldByName(QStringLiteral("logo_id"))->AsInteger(), 2);
    EXPECT_EQ(w->BlobKind(), 0);
    EXPECT_EQ(logoRows(2), 1);
}

TEST_F(LogoWindow, ARefusedDeleteKeepsTheLogoAndItsPicture)
{
    logo(1, QStringLiteral("Firma"));
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), 1, 0));
    const QString file = bitmap(QStringLiteral("firma"), 16, 16);
    ASSERT_TRUE(w->InsertPictureFile(file));

    // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open. In the
    // second case the logo's row has already been deleted by then, so it comes back only when the
    // whole transaction is rolled back.
    struct Case
    {
        const char *name;
        const char *trigger;
    } cases[] = {
        // The database refuses the logo's own delete.
        {"logo", "CREATE TRIGGER refuse BEFORE DELETE ON qs_logo BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        // The logo's row went, then its picture's delete fails: the logo comes back.
        {"picture", "CREATE TRIGGER refuse BEFORE DELETE ON qs_loblb BEGIN SELECT RAISE(ABORT, 'refused'); END"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        native(QString::fromLatin1(c.trigger));
        {
            // The delete question, then the failure's report in the exception dialog.
            ScriptedMessageBoxes boxes({mbOK});
            QString report;
            // Registered before the click, because the dialog runs inside it; pressing b_continue
            // is what lets click() return.
            WhenModalShown(QStringLiteral("utlExceptMesForm"), [&](QWidget *dlg) {
                for (QPlainTextEdit *memo : dlg->findChildren<QPlainTextEdit *>())
                    report += memo->toPlainText();
                dlg->findChild<QPushButton *>(QStringLiteral("b_continue"))->click();
            });
            click(w, "navb_Delete");
            EXPECT_EQ(boxes.count(), 1);
            // The trigger's own text must reach the user, which proves that the delete failed for
            // the reason set up here.
            EXPECT_TRUE(report.contains(QStringLiteral("refused"))) << report.toStdString();
        }
        // Both cases name their trigger "refuse", so it has to go before the next one is created,
        // and before the final delete.
        native(QStringLiteral("DROP TRIGGER refuse"));
        EXPECT_FALSE(DataMod->db_ADO->InTransaction());
        EXPECT_EQ(logoRows(1), 1);
        EXPECT_EQ(storedPicture(1), fileBytes(file));
        // Located again, since the query's position after a failed delete is not taken for
        // granted.
        ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), 1, 0));
        EXPECT_EQ(w->BlobKind(), 2);
    }
    // Without the triggers both go.
    {
        // The same window can still delete after two failures, so neither left it in a state that
        // blocks it.
        ScriptedMessageBoxes boxes({mbOK});
        click(w, "navb_Delete");
    }
    EXPECT_EQ(logoRows(1), 0);
    EXPECT_EQ(pictureRows(1), 0);
}

TEST_F(LogoWindow, ACopiedLogoHasTheDesignationButNoPicture)
{
    ScriptedMessageBoxes boxes;
    logo(1, QStringLiteral("Firma"));
    dm->CheckKeySvTable();
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), 1, 0));
    ASSERT_TRUE(w->InsertPictureFile(bitmap(QStringLiteral("firma"), 16, 16)));
    click(w, "navb_CopyRow");
    ASSERT_EQ(w->Query()->State(), dsInsert);
    const int key = w->Query()->FieldByName(QStringLiteral("logo_id"))->AsInteger();
    EXPECT_NE(key, 1);
    // The source's picture disappears as soon as the copy is begun, before anything is posted.
    EXPECT_FALSE(w->Image()->isVisible());
    click(w, "navb_Post");
    EXPECT_EQ(GetSQLIntegerDef(QStringLiteral("SELECT COUNT(*) FROM kv.qs_logo WHERE bezeichnung='Firma'")), 2);
    // Looked up under the copy's own key: the picture stays with logo 1 and is not duplicated.
    EXPECT_EQ(pictureRows(key), 0);
    EXPECT_EQ(w->BlobKind(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LogoWindow, APictureIsWrittenUnderItsEncodedDesignation)
{
    ScriptedMessageBoxes boxes;
    // One designation holds characters that separate folders or are barred from Windows file
    // names; the other, taken as a path, would name the parent folder.
    logo(1, QStringLiteral("Werk 2/Halle: A"));
    logo(2, QStringLiteral(".."));
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), id, 0));
        // An empty name is the answer for a logo without a picture, and callers must expect it.
        EXPECT_TRUE(w->WritePictureToTempFile().isEmpty()); // no picture yet
        const QString file = bitmap(QStringLiteral("p%1").arg(id), 12, 12);
        ASSERT_TRUE(w->InsertPictureFile(file));
        const QString written = w->WritePictureToTempFile();
        ASSERT_FALSE(written.isEmpty());
        // In the temporary folder itself, whatever the designation holds.
        EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(UserTempPath()).absoluteFilePath());
        EXPECT_EQ(QFileInfo(written).suffix(), QStringLiteral("bmp"));
        EXPECT_FALSE(QFileInfo(written).completeBaseName().contains(QLatin1Char('/')));
        EXPECT_EQ(fileBytes(written), fileBytes(file));
    }
    // The loop ended on logo 2. For logo 1 the slash becomes %2F and the colon %3A while spaces
    // stay, which turns "Werk 2/Halle: A" into "Werk 2%2FHalle%3A A.bmp".
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), 1, 0));
    EXPECT_EQ(QFileInfo(w->WritePictureToTempFile()).fileName(), QStringLiteral("Werk 2%2FHalle%3A A.bmp"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LogoWindow, DeletingAPictureAsksFirst)
{
    logo(1, QStringLiteral("Firma"));
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Query()->Locate(QStringLiteral("logo_id"), 1, 0));
    ASSERT_TRUE(w->InsertPictureFile(bitmap(QStringLiteral("firma"), 16, 16)));
    {
        // Answering no must leave both the row and the shown picture as they were.
        ScriptedMessageBoxes boxes({mbNo});
        item(w, "mnu_Extras_OLEDelete")->trigger();
        EXPECT_EQ(boxes.last().text, QStringLiteral("Das aktuelle Logo löschen?"));
    }
    EXPECT_EQ(pictureRows(1), 1);
    EXPECT_EQ(w->BlobKind(), 2);
    {
        ScriptedMessageBoxes boxes({mbYes});
        item(w, "mnu_Extras_OLEDelete")->trigger();
    }
    EXPECT_EQ(pictureRows(1), 0);
    // Only the picture goes; the logo's row remains, unlike with navb_Delete.
    EXPECT_EQ(logoRows(1), 1);
    EXPECT_EQ(w->BlobKind(), 0);
    EXPECT_FALSE(w->Image()->isVisible());
    EXPECT_FALSE(item(w, "mnu_Extras_OLEDelete")->isEnabled());
}

TEST_F(LogoWindow, TheAssignmentDialogOpensFromTheNavigator)
{
    ScriptedMessageBoxes boxes;
    logo(1, QStringLiteral("Firma"));
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    // Set inside the handler, so that a dialog which never opens fails the test instead of
    // silently skipping the checks made there.
    bool shown = false;
    WhenModalShown(QStringLiteral("w_com_logo_assign_form"), [&](QWidget *dialog) {
        shown = true;
        EXPECT_NE(LogoAssignForm(), nullptr);
        if (LogoAssignForm()) {
            EXPECT_FALSE(LogoAssignForm()->Reports().isEmpty());
        }
        // The dialog is modal, so click() does not return until it is closed.
        dialog->close();
    });
    click(w, "navb_LogoDialog");
    EXPECT_TRUE(shown);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LogoWindow, TextsFollowTheInterfaceLanguage)
{
    ScriptedMessageBoxes boxes;
    Tw_qs_man_logo_form *w = openLogos();
    ASSERT_NE(w, nullptr);
    // Switched through the main window's menu with the logo window already open, so its labels,
    // menu items and button hints have to change in place.
    form->Action(QStringLiteral("pmnu_english"))->trigger();
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Designation:"));
    EXPECT_EQ(item(w, "Logozuordnen1")->text(), QStringLiteral("Allocate logo..."));
    EXPECT_EQ(item(w, "mnu_Extras_OLEDelete")->text(), QStringLiteral("Delete graphic"));
    EXPECT_EQ(w->Navigator()->ButtonByName(QStringLiteral("navb_LogoDialog"))->toolTip(),
              QStringLiteral("Allocate logo..."));
    // Switching back checks the other direction and also leaves German set at the end of the test.
    form->Action(QStringLiteral("pmnu_german"))->trigger();
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Bezeichnung:"));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
