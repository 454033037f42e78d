// The documents window of one order on the delivered database with an order
// of the test's own: scans through SANE's test backend stored as scan.tiff
// and scan-01.tiff in AUFTRAG/yyyy/mm of the scan folder, an e-mail dragged
// onto the list stored as .eml and titled with its decoded subject (or its
// file name), an e-mail that cannot be written creating no document, dropped
// files, the search mask refusing a document id that is no number, the copy
// keeping the window's data links, and a document opened only when its path
// names an existing regular file.
#include "support/DeliveredDatabase.h"
#include "support/ModalWindows.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include "welding/pqr/w_fi_wps_auftrag_doku.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include "common/Tf_com_viewer_frame.h"
#include "common/kvcDBListControl.h"
#include "common/u_com_viewer_cfg.h"
#include "common/utlStdForm.h"
#include "common/w_com_perm_ado.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/ADODB.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/ImageWriters.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/Messages.h"
#include "platform/win/Shell.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Works the window through scans, drops, the search mask and direct calls, then compares the
// query's state, the stored rows and the files on disk. Each test starts with its own database
// holding this one order, and open() shows the window for it. A scan, a mail or a copy leaves its
// new record in insert state, so the tests post it themselves before they count rows. User, scan
// folder and shell handler are process-wide and set through global functions, which is why the
// order in SetUp and TearDown matters.
constexpr int kOrder = 50;

// Only the scanner configuration is shared by the suite; database, main window, data module and
// folders are new for each test. scans is where the program stores its files, sources holds the
// files a test drops or links.
class OrderDocuments : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // SANE reads its configuration once per process: the test backend only.
        static TempFolder config;
        // dll.conf lists the backends SANE loads, so no real scanner can turn up. A gray page of
        // 60 x 60 mm at 50 dpi is about 118 pixels a side, which keeps the scans small.
        for (const auto &[name, text] :
             {std::pair{"dll.conf", "test\n"},
              std::pair{"test.conf", "number_of_devices 1\nmode Gray\nresolution 50\ngeometry_max 100\n"
                                     "br_x 60.0\nbr_y 60.0\n"}}) {
            QFile f(config.file(QLatin1String(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        // Has to be set before the first SANE call of the process. The folder is static, so it
        // still exists when a later test scans.
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
    }
    void SetUp() override
    {
        // Set before any window is created, because the tests compare German captions and
        // messages.
        SetCurrentLanguage(7);
        delivered.writeKeyFile();
        form.reset(CreateForm<TMainForm>());
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        form->show();
        SetCurrentUserName(kAdministratorName);
        // Points the program's document folder to a temporary one, so that file names start afresh
        // at scan.tiff in each test.
        ASSERT_TRUE(SetDocScanDir(scans.path()));
        // A date between # signs is read month first in the Jet dialect: this is 1 March 2024.
        exec(QStringLiteral("INSERT INTO kv.qs_auftr (auftrag_id, auftrags_nr, benennung, kunde, kennwort, "
                            "eingabedatum) VALUES (%1, 'A-4711', 'Behälter', 'Kunde GmbH', 'Naht', #3/1/2024#)")
                 .arg(kOrder));
    }
    void TearDown() override
    {
        // The handler refers to a list local to the test that installed it, so it must not outlive
        // that test.
        SetShellOpenHandler(nullptr);
        if (w_qs_wps_auftrag_doku_form) {
            // Inside the main window the form sits in a frame that owns it. Deleting the frame
            // takes the form along; deleting only the form would leave an empty frame behind.
            if (QWidget *frame = w_qs_wps_auftrag_doku_form->MDISubWindow())
                delete frame;
            else
                delete w_qs_wps_auftrag_doku_form.data();
        }
        // Runs the deletions still waiting in the event queue while the main window and the data
        // module exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetCurrentUserName(QString());
        // Keeps the main window from asking whether to close, a question nobody would answer here.
        if (form)
            form->SetAskOnClose(false);
        form.reset();
        dm.reset();
    }
    // Tests that only read pass false and leave the window in the editing mode it opened with. A
    // null window is reported here, but the callers still have to stop on it themselves.
    Tw_qs_wps_auftrag_doku_form *open(bool editing = true)
    {
        Tw_qs_wps_auftrag_doku_form *w = ShowAuftragDokuForm(kOrder, QStringLiteral("A-4711"));
        EXPECT_NE(w, nullptr);
        if (w && editing)
            NESetEditingAllowed(w->NE, true);
        return w;
    }
    // ASSERT_TRUE leaves only this function: the test is marked as failed, yet the caller goes on.
    static void exec(const QString &sql) { ASSERT_TRUE(ExecSQL(sql, sqlInsertExec)) << sql.toStdString(); }
    // The extra condition is appended as it stands, so it has to begin with " AND".
    static int documents(const QString &where = QString())
    {
        return GetSQLIntegerDef(QStringLiteral("SELECT COUNT(*) FROM kv.qs_auftr_doku WHERE auftrag_id=%1").arg(kOrder)
                                + where);
    }
    // Follows today's date with a two-digit month, for example AUFTRAG/2024/03 in March 2024.
    QString monthFolder() const
    {
        return scans.path() + QStringLiteral("/AUFTRAG/") + QDate::currentDate().toString(QStringLiteral("yyyy/MM"));
    }
    // Reads the query's current record, including values not yet posted.
    static QString text(Tw_qs_wps_auftrag_doku_form *w, const char *field)
    {
        return w->qry_auftr_doku->FieldByName(QLatin1String(field))->AsString();
    }
    // A drag from a mail program, entered and dropped on the list.
    static bool dropOnList(Tw_qs_wps_auftrag_doku_form *w, QMimeData *mime)
    {
        // Item views receive their drag events on the viewport, not on the view itself.
        QWidget *target = w->List()->viewport();
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // As in a real drag, there is no drop when the target has refused the entry.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    // The file is closed when f goes out of scope, so the content is complete on disk before the
    // caller uses the path.
    QString sourceFile(const QString &name, const QByteArray &content)
    {
        const QString file = sources.file(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return file;
    }

    WeldingUnits units;
    // Declared before the window and the data module, so it is destroyed after both.
    DeliveredDatabase delivered;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TDataMod> dm;
    TempFolder scans, sources;
};

TEST_F(OrderDocuments, ShowsTheOrderInItsHeaderUnderItsCaption)
{
    ScriptedMessageBoxes boxes;
    Tw_qs_wps_auftrag_doku_form *w = open(false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), QStringLiteral("Dokumente zum Auftrag A-4711"));
    EXPECT_EQ(w->AuftragId(), kOrder);
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("dbe_h_kunde"))->text(), QStringLiteral("Kunde GmbH"));
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("dbe_h_auftrags_nr"))->text(), QStringLiteral("A-4711"));
    EXPECT_NE(w->MDISubWindow(), nullptr);
    // The caption keeps the order in the other language; the texts change.
    SwitchApplicationLanguage(9);
    EXPECT_EQ(w->Caption(), QStringLiteral("Dokumente zum Auftrag A-4711"));
    EXPECT_EQ(w->findChild<QTabWidget *>(QStringLiteral("pc_doku"))->tabText(0), QStringLiteral("List of documents"));
    SwitchApplicationLanguage(7);
    EXPECT_EQ(w->findChild<QTabWidget *>(QStringLiteral("pc_doku"))->tabText(0), QStringLiteral("Liste der Dokumente"));
    // A second call brings the same window.
    EXPECT_EQ(ShowAuftragDokuForm(kOrder, QStringLiteral("A-4711")), w);
}

TEST_F(OrderDocuments, TheViewerTakesTheOptionsChosenInTheMainWindow)
{
    ScriptedMessageBoxes boxes;
    Tw_qs_wps_auftrag_doku_form *w = open(false);
    ASSERT_NE(w, nullptr);
    // Starts from a scale other than the one chosen below; otherwise the final check could pass
    // without any change.
    ASSERT_TRUE(SetViewerStartScale(sk100));
    w->ApplyViewerSettings();
    ASSERT_EQ(w->Viewer()->kvcScaleKind(), sk100);
    // Registered before the menu action, because trigger() does not return until the dialog is
    // closed, and the click on OK that closes it comes from here.
    WhenModalShown(QStringLiteral("DLG_Konfiguration"), [](QWidget *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("cob_scale"))->setCurrentIndex(1);
        dialog->findChild<QPushButton *>(QStringLiteral("bbnOK"))->click();
    });
    form->Action(QStringLiteral("mnu_View_Config"))->trigger();
    EXPECT_EQ(GetViewerStartScale(), sk2frame);
    // ApplyViewerSettings is not called by the test this time: the choice in the dialog has to
    // reach the open window by itself.
    EXPECT_EQ(w->Viewer()->kvcScaleKind(), sk2frame);
}

TEST_F(OrderDocuments, TwoScansOfADayAreScanAndScan01InTheMonthFolder)
{
    ScriptedMessageBoxes boxes;
    Tw_qs_wps_auftrag_doku_form *w = open();
    ASSERT_NE(w, nullptr);
    if (!w->Viewer()->InitAcquire())
        GTEST_SKIP() << "SANE's test backend offers no scanner here (libsane1 with its test backend is needed)";
    // The first pass finds an empty folder and gets the plain name; the second finds scan.tiff
    // taken and gets the suffix -01.
    for (const char *name : {"scan.tiff", "scan-01.tiff"}) {
        SCOPED_TRACE(name);
        w->ScanNewDocument();
        ASSERT_EQ(w->qry_auftr_doku->State(), dsInsert);
        const QString expected = monthFolder() + QLatin1Char('/') + QLatin1String(name);
        EXPECT_EQ(text(w, "pfad"), expected);
        // A scan brings no title, unlike a mail or a dropped file.
        EXPECT_TRUE(text(w, "titel").isEmpty());
        EXPECT_EQ(TiffPageCount(expected), 1);
        EXPECT_EQ(w->findChild<QTabWidget *>(QStringLiteral("pc_doku"))->currentWidget()->objectName(),
                  QStringLiteral("tab_Ansicht"));
        w->qry_auftr_doku->Post();
    }
    EXPECT_EQ(documents(), 2);
    EXPECT_EQ(documents(QStringLiteral(" AND pfad LIKE '%scan-01.tiff'")), 1);

    // Replacing the current document's scan asks first and keeps the old file.
    const QString old = text(w, "pfad");
    // The answer is queued before the call, since the question comes up inside it.
    boxes.answer(mbYes);
    w->ScanAndReplaceDocument();
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Current document"))) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(old));
    // Replacing edits the current record instead of adding one, so the count further down stays at
    // 2. The new scan takes the next free name, scan-02.tiff.
    ASSERT_EQ(w->qry_auftr_doku->State(), dsEdit);
    EXPECT_EQ(text(w, "pfad"), monthFolder() + QStringLiteral("/scan-02.tiff"));
    EXPECT_TRUE(QFileInfo::exists(old));
    w->qry_auftr_doku->Post();
    EXPECT_EQ(documents(), 2);
    // No stops before anything is scanned.
    boxes.answer(mbNo);
    w->ScanAndReplaceDocument();
    EXPECT_EQ(w->qry_auftr_doku->State(), dsBrowse);
    // scan-03.tiff would have been the next free name, so its absence shows that nothing was
    // scanned.
    EXPECT_FALSE(QFileInfo::exists(monthFolder() + QStringLiteral("/scan-03.tiff")));
}

TEST_F(OrderDocuments, ADraggedEmailIsStoredAndTitledWithItsDecodedSubject)
{
    ScriptedMessageBoxes boxes;
    Tw_qs_wps_auftrag_doku_form *w = open();
    ASSERT_NE(w, nullptr);
    // The subject is a MIME encoded word. The title must show it decoded, while the stored file
    // has to keep the mail byte for byte, line ends included.
    const QByteArray mail = "From: qs@example.org\r\nTo: werk@example.org\r\n"
                            "Subject: =?UTF-8?B?UHLDvGZiZXJpY2h0IE5haHQgMw==?=\r\n"
                            "Content-Type: text/plain; charset=UTF-8\r\n\r\nIm Anhang.\r\n";
    QMimeData mime;
    mime.setData(QStringLiteral("message/rfc822"), mail);
    ASSERT_TRUE(dropOnList(w, &mime));
    EXPECT_NE(w->MailFormat(), 0);
    ASSERT_EQ(w->qry_auftr_doku->State(), dsInsert);
    EXPECT_EQ(text(w, "titel"), QStringLiteral("Prüfbericht Naht 3"));
    const QString stored = monthFolder() + QStringLiteral("/scan.eml");
    EXPECT_EQ(text(w, "pfad"), stored);
    QFile f(stored);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), mail);
    w->qry_auftr_doku->Post();
    EXPECT_EQ(documents(QStringLiteral(" AND titel='Prüfbericht Naht 3'")), 1);

    // Without a subject the file name is the title.
    QMimeData bare;
    bare.setData(QStringLiteral("message/rfc822"), "From: qs@example.org\r\n\r\nText\r\n");
    ASSERT_TRUE(dropOnList(w, &bare));
    // scan.eml is taken by the first mail, so this one becomes scan-01.eml; the title is the bare
    // name without its folder.
    EXPECT_EQ(text(w, "titel"), QStringLiteral("scan-01.eml"));
    w->qry_auftr_doku->Post();
    EXPECT_EQ(documents(), 2);
}

TEST_F(OrderDocuments, AnEmailThatCannotBeWrittenCreatesNoDocument)
{
    // The scan folder lies below a file: no folder, no file can be made there.
    const QString blocker = sourceFile(QStringLiteral("keinordner"), "x");
    // The setting is accepted although the path is a file; the failure shows only when something
    // is written below it.
    ASSERT_TRUE(SetDocScanDir(blocker));
    Tw_qs_wps_auftrag_doku_form *w = open();
    ASSERT_NE(w, nullptr);
    ScriptedMessageBoxes boxes({mbOK});
    // The length is passed along with the text: 17 characters of subject line plus two line ends
    // of 2 make 21.
    w->DropMail("Subject: Verloren\r\n\r\n", 21);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("kein Dokument"))) << boxes.last().text.toStdString();
    // Back in browse state: no half-made record is left that a later post could save.
    EXPECT_EQ(w->qry_auftr_doku->State(), dsBrowse);
    EXPECT_EQ(documents(), 0);
}

TEST_F(OrderDocuments, DroppedFilesBecomeDocumentsTitledByTheirNames)
{
    ScriptedMessageBoxes boxes;
    Tw_qs_wps_auftrag_doku_form *w = open();
    ASSERT_NE(w, nullptr);
    const QStringList files = {sourceFile(QStringLiteral("zeichnung.pdf"), "%PDF-1.4"),
                               sourceFile(QStringLiteral("notiz.txt"), "Notiz"),
                               sourceFile(QStringLiteral("foto.jpg"), "JPEG")};
    w->DropFiles(files);
    // With several files each one is posted at once, so no record is left open, unlike after a
    // scan or a mail.
    EXPECT_EQ(w->qry_auftr_doku->State(), dsBrowse);
    EXPECT_EQ(documents(), 3);
    for (const QString &f : files)
        EXPECT_EQ(documents(QStringLiteral(" AND titel=%1").arg(SQLStr(QFileInfo(f).fileName()))), 1)
            << f.toStdString();

    // One file on a new document without a file only fills its path.
    w->qry_auftr_doku->Append();
    w->qry_auftr_doku->FieldByName(QStringLiteral("titel"))->SetAsString(QStringLiteral("Eigener Titel"));
    const QString single = sourceFile(QStringLiteral("bericht.pdf"), "%PDF-1.4");
    w->DropFiles({single});
    // Here the record was opened by the user's side, so it stays open for the caller to post, and
    // a title already entered is kept.
    EXPECT_EQ(w->qry_auftr_doku->State(), dsInsert);
    EXPECT_EQ(text(w, "titel"), QStringLiteral("Eigener Titel"));
    EXPECT_EQ(QFileInfo(text(w, "pfad")).fileName(), QStringLiteral("bericht.pdf"));
    w->qry_auftr_doku->Post();
    EXPECT_EQ(documents(), 4);
}

TEST_F(OrderDocuments, TheSearchMaskTakesOnlyANumberAsDocumentId)
{
    exec(QStringLiteral("INSERT INTO kv.qs_auftr_doku (auftr_doku_id, auftrag_id, titel, bereich) VALUES "
                        "(901, %1, 'Erstes', 'QS')")
             .arg(kOrder));
    exec(QStringLiteral("INSERT INTO kv.qs_auftr_doku (auftr_doku_id, auftrag_id, titel, bereich) VALUES "
                        "(902, %1, 'Zweites', 'Fertigung')")
             .arg(kOrder));
    Tw_qs_wps_auftrag_doku_form *w = open(false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->qry_auftr_doku->RecordCount(), 2);
    auto *id = w->findChild<QLineEdit *>(QStringLiteral("se_auftr_doku_id"));
    {
        // A block of its own, so that the prepared OK answers the refusal only and the searches
        // after it run with a fresh set of boxes.
        ScriptedMessageBoxes boxes({mbOK});
        id->setText(QStringLiteral("901 OR 1=1"));
        w->findChild<QPushButton *>(QStringLiteral("btn_FilterApply"))->click();
        EXPECT_EQ(boxes.count(), 1);
        // The count alone would prove little, since this text used as a condition would also show
        // both rows; the empty filter shows that it was refused.
        EXPECT_TRUE(w->qry_auftr_doku->GetWhere2().isEmpty());
        EXPECT_EQ(w->qry_auftr_doku->RecordCount(), 2);
    }
    ScriptedMessageBoxes boxes;
    id->setText(QStringLiteral("902"));
    w->findChild<QPushButton *>(QStringLiteral("btn_FilterApply"))->click();
    ASSERT_EQ(w->qry_auftr_doku->RecordCount(), 1);
    EXPECT_EQ(text(w, "titel"), QStringLiteral("Zweites"));
    EXPECT_EQ(w->List()->topLevelItemCount(), 1);
    // Text criteria: a wildcard matches, the text passes the dialect's quoting.
    w->ClearSearchFields();
    // Q* matches the area QS and not Fertigung, which leaves record 901.
    w->findChild<QLineEdit *>(QStringLiteral("se_bereich"))->setText(QStringLiteral("Q*"));
    w->ApplyFilter();
    ASSERT_EQ(w->qry_auftr_doku->RecordCount(), 1);
    EXPECT_EQ(text(w, "titel"), QStringLiteral("Erstes"));
    // The quotes must remain part of the searched value. No area has that text, so nothing is
    // found; taken as a condition it would bring rows.
    w->findChild<QLineEdit *>(QStringLiteral("se_bereich"))->setText(QStringLiteral("QS' OR 'a'='a"));
    w->ApplyFilter();
    EXPECT_EQ(w->qry_auftr_doku->RecordCount(), 0);
    w->findChild<QPushButton *>(QStringLiteral("btn_FilterClear"))->click();
    EXPECT_TRUE(w->qry_auftr_doku->GetWhere2().isEmpty());
    EXPECT_EQ(w->qry_auftr_doku->RecordCount(), 2);
    // The main window's "show all records" also removes the window's own filter.
    w->ApplyFilter();
    // The command goes straight to the window's NE, without the main window's menu.
    TMessageEvent message(WM_KVC_COMMAND, kcmFilterRemove, 0);
    NEDispatchCommand(w->NE, message);
    EXPECT_TRUE(w->qry_auftr_doku->GetWhere2().isEmpty());
    EXPECT_EQ(w->qry_auftr_doku->RecordCount(), 2);
}

TEST_F(OrderDocuments, ACopyKeepsTheWindowsDataLinks)
{
    // The path need not exist, because copying is not expected to open the file.
    exec(QStringLiteral("INSERT INTO kv.qs_auftr_doku (auftr_doku_id, auftrag_id, titel, pfad) VALUES "
                        "(911, %1, 'Vorlage', '/tmp/vorlage.pdf')")
             .arg(kOrder));
    ScriptedMessageBoxes boxes;
    Tw_qs_wps_auftrag_doku_form *w = open();
    ASSERT_NE(w, nullptr);
    w->CopyDocument();
    ASSERT_EQ(w->qry_auftr_doku->State(), dsInsert);
    // The data source must still point to the window's own query after the copy, or the bound
    // fields, such as the title below, would no longer show the new record.
    EXPECT_EQ(w->ds_auftr_doku->DataSet(), w->qry_auftr_doku);
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("dbe_titel"))->text(), QStringLiteral("Vorlage"));
    w->qry_auftr_doku->Post();
    // The original and its copy; the list must show both once the copy is posted.
    EXPECT_EQ(documents(QStringLiteral(" AND titel='Vorlage'")), 2);
    EXPECT_EQ(w->List()->topLevelItemCount(), 2);
}

TEST_F(OrderDocuments, ADocumentIsOpenedOnlyWhenItsPathIsAnExistingRegularFile)
{
    const QString file = sourceFile(QStringLiteral("liste.pdf"), "%PDF-1.4");
    // One path for each outcome: a regular file, a folder that exists but is no file, and a name
    // that does not exist.
    const struct
    {
        int id;
        QString path;
        bool opened;
    } cases[] = {{921, file, true},
                 {922, sources.path(), false},
                 {923, sources.file(QStringLiteral("fehlt.pdf")), false}};
    for (const auto &c : cases)
        exec(QStringLiteral("INSERT INTO kv.qs_auftr_doku (auftr_doku_id, auftrag_id, titel, pfad) VALUES "
                            "(%1, %2, 'Dok %1', %3)")
                 .arg(c.id)
                 .arg(kOrder)
                 .arg(SQLStr(c.path)));
    Tw_qs_wps_auftrag_doku_form *w = open(false);
    ASSERT_NE(w, nullptr);
    QStringList opened;
    // Takes the place of the desktop's opener: it notes the file and reports success, so no
    // program is started.
    SetShellOpenHandler([&](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(w->qry_auftr_doku->Locate(QStringLiteral("auftr_doku_id"), c.id, 0));
        opened.clear();
        // A refused path brings one message that needs an OK, an accepted one none. The types are
        // written out because bare braces cannot stand in a conditional expression.
        ScriptedMessageBoxes boxes(c.opened ? std::initializer_list<TMsgDlgBtn>{}
                                            : std::initializer_list<TMsgDlgBtn>{mbOK});
        EXPECT_EQ(w->OpenCurrentDocument(), c.opened);
        EXPECT_EQ(opened, c.opened ? QStringList{file} : QStringList{});
    }
}

TEST_F(OrderDocuments, WithoutAnOrderNoDocumentIsCreated)
{
    // Order id 0 with an empty number stands for no order.
    Tw_qs_wps_auftrag_doku_form *w = ShowAuftragDokuForm(0, QString());
    ASSERT_NE(w, nullptr);
    NESetEditingAllowed(w->NE, true);
    ScriptedMessageBoxes boxes({mbOK});
    // Append may end in an exception when the record is refused; it is caught so that the message
    // and the state can still be checked.
    try {
        w->qry_auftr_doku->Append();
    } catch (const std::exception &) {
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Geben Sie zuerst einen Auftrag ein!"));
    EXPECT_NE(w->qry_auftr_doku->State(), dsInsert);
}

} // namespace
