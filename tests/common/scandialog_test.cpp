// The scan dialog on a real table and SANE's "test" scanner: new documents,
// further pages, replacing, the scan menu, and the viewer's settings.
#include "GridFixture.h"
#include "common/Tdlg_com_scan_ien.h"
#include "common/u_com_viewer_cfg.h"
#include "support/ScriptedMessageBoxes.h"

#include "common2/core/utlStdLib.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/win/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>

namespace {
// Each test gets an open query from the grid fixture and its own empty scan folder. Tests either
// build the dialog with makeDialog and call its methods without showing it, or let ShowScanDialog
// run it modally.
class ScanDialogTest : public GridFixture
{
protected:
    // Set once before the suite's first test, so the variable is in place before a scan opens the
    // "test:0" device.
    static void SetUpTestSuite() { qputenv("SANE_CONFIG_DIR", QByteArray(TESSARO_SOURCE_DIR "/tests/common/sane")); }
    void SetUp() override
    {
        // The base comes first because the lines below use its query and temp. A failed ASSERT in
        // SetUp keeps the test body from running.
        GridFixture::SetUp();
        query->Open();
        scanFolder = temp.file(QStringLiteral("Scans"));
        ASSERT_TRUE(QDir().mkpath(scanFolder));
    }
    void TearDown() override
    {
        // The dialog works on the query and was created on the form, so it goes before the base
        // tears those down. If it is already gone, the QPointer is null and the delete does
        // nothing.
        delete dialog;
        GridFixture::TearDown();
    }
    // The name is returned through the reference argument. The lambda holds this, so it must not
    // be called after the fixture is gone.
    TScanNewFileNameEvent namer()
    {
        return [this](const QString &, QString &name) {
            name = Tf_com_viewer_frame::MakeScanFileName(scanFolder, QStringLiteral("scan"), 1, QStringLiteral("tiff"));
        };
    }
    // Overwrites the dialog pointer without deleting what it held, so a test that calls this twice
    // deletes the first dialog itself.
    void makeDialog(quint16 options, const QString &titleField = QStringLiteral("name"))
    {
        dialog = CreateForm<Tdlg_com_scan_ien>(form.get());
        dialog->Viewer()->ScanDevice = QStringLiteral("test:0");
        dialog->SetupScanDialog(query, titleField, QString(), QStringLiteral("bemerkung"), QString(),
                                QStringLiteral("Dokumente"), options, namer(), 0, nullptr, nullptr,
                                [this](const QString &, const QString &, int context) { contexts << context; });
    }
    // Reads from the current record, so the result depends on where the query stands.
    QString field(const char *name) const { return query->FieldByName(QString::fromLatin1(name))->AsString(); }

    QString scanFolder;
    QPointer<Tdlg_com_scan_ien> dialog;
    QList<int> contexts;
};
} // namespace

TEST_F(ScanDialogTest, ScanBecomesNewDocumentThenFurtherPageAndDatasetReturns)
{
    query->First();
    // Starting off the first record lets the id check at the end tell a restored position from a
    // plain jump to the start.
    query->Next(); // the second record is current
    const int before = query->RecordCount();
    QString scanned;
    int pages = 0;
    QList<int> seen;
    // Registered before ShowScanDialog, because that call returns only after the dialog closes.
    // The lambda runs in between and passes its results out through the captured locals.
    WhenModalShown(QStringLiteral("Tdlg_com_scan_ien"), [&](QWidget *w) {
        auto *d = qobject_cast<Tdlg_com_scan_ien *>(w);
        ASSERT_EQ(d, Tdlg_com_scan_ien::Instance());
        d->Viewer()->ScanDevice = QStringLiteral("test:0");
        d->UpdateScanMenu();
        EXPECT_TRUE(d->ScanNewAction()->isEnabled());
        EXPECT_TRUE(d->ScanNewDocument());
        // Read while the new record is current; once the dialog has closed, the query stands on
        // the second record again.
        scanned = query->FieldByName(QStringLiteral("bemerkung"))->AsString();
        EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("new document"));
        d->UpdateScanMenu();
        EXPECT_TRUE(d->ScanAppendAction()->isEnabled());
        EXPECT_TRUE(d->ScanNextPage());
        pages = d->Viewer()->PageCount();
        // Ends the modal run, so that ShowScanDialog returns and the checks below it can start.
        d->close();
    });
    ShowScanDialog(form.get(), query, QStringLiteral("id"), QStringLiteral("name"), QString(),
                   QStringLiteral("bemerkung"), QString(), QStringLiteral("Scan"), 381, namer(), 0, nullptr, nullptr,
                   [&](const QString &, const QString &, int context) { seen << context; });
    EXPECT_EQ(Tdlg_com_scan_ien::Instance(), nullptr);
    EXPECT_TRUE(scanned.startsWith(scanFolder + QStringLiteral("/scan"))) << qPrintable(scanned);
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(seen.contains(1));
    EXPECT_TRUE(seen.contains(2));
    // The new record is stored and the dataset is back on the second record.
    EXPECT_EQ(query->RecordCount(), before + 1);
    EXPECT_EQ(field("id"), QStringLiteral("2"));
    bool found = false;
    // This search moves the cursor, so it has to come after the check that the query is back on id
    // 2.
    for (query->First(); !query->Eof(); query->Next())
        found = found || field("bemerkung") == scanned;
    EXPECT_TRUE(found);
    EXPECT_GT(QFileInfo(scanned).size(), 0);
}

TEST_F(ScanDialogTest, ScanMenuFollowsEditableStateAndDataset)
{
    makeDialog(sdoEditable);
    dialog->UpdateScanMenu();
    // The record's stored text is no image file: nothing can be appended.
    EXPECT_TRUE(dialog->ScanNewAction()->isEnabled());
    EXPECT_TRUE(dialog->ScanReplaceAction()->isEnabled());
    EXPECT_FALSE(dialog->ScanAppendAction()->isEnabled());

    dialog->SetScanEditable(false);
    dialog->UpdateScanMenu();
    EXPECT_FALSE(dialog->ScanNewAction()->isEnabled());
    EXPECT_FALSE(dialog->ScanReplaceAction()->isEnabled());
    EXPECT_FALSE(dialog->ScanAppendAction()->isEnabled());
    // Called directly, past the disabled action: the method itself must also refuse when the
    // dialog is not editable.
    EXPECT_FALSE(dialog->ScanNewDocument());

    delete dialog;
    query->Close();
    // The condition selects no records. A new document is still possible then, but there is
    // nothing to replace or append to.
    query->SetSQLText(QStringLiteral("SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht WHERE id < 0"));
    query->Open();
    makeDialog(sdoEditable);
    dialog->UpdateScanMenu();
    EXPECT_TRUE(dialog->ScanNewAction()->isEnabled());
    EXPECT_FALSE(dialog->ScanReplaceAction()->isEnabled());
    EXPECT_FALSE(dialog->ScanAppendAction()->isEnabled());

    delete dialog;
    makeDialog(sdoEditable | sdoNoReplace);
    dialog->UpdateScanMenu();
    EXPECT_FALSE(dialog->ScanReplaceAction()->isEnabled());
}

TEST_F(ScanDialogTest, ReplacingAsksFirstAndNoChangesNothing)
{
    makeDialog(sdoEditable);
    query->First();
    const QString old = field("bemerkung");
    {
        // The scripted No answers the question. The unchanged field and the empty folder then show
        // that nothing was scanned to disk before the answer.
        ScriptedMessageBoxes boxes({mbNo});
        EXPECT_FALSE(dialog->ScanReplaceDocument());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("has linked unrecognized file \"%1\"").arg(old)));
    }
    EXPECT_EQ(field("bemerkung"), old);
    EXPECT_TRUE(QDir(scanFolder).entryList(QDir::Files).isEmpty());
    {
        ScriptedMessageBoxes boxes({mbYes});
        EXPECT_TRUE(dialog->ScanReplaceDocument());
    }
    EXPECT_TRUE(field("bemerkung").startsWith(scanFolder));
    EXPECT_EQ(field("id"), QStringLiteral("1"));
    // With an empty list this is value(-1), which yields 0, so a missing callback fails the
    // comparison instead of reading out of bounds.
    EXPECT_EQ(contexts.value(contexts.size() - 1), 1);
}

TEST_F(ScanDialogTest, FailedScanChangesNothingAndLeavesNoFile)
{
    makeDialog(sdoEditable);
    // Replaces the working device set by makeDialog. The failure must give one message and leave
    // neither an extra record, a dataset in insert state nor a file.
    dialog->Viewer()->ScanDevice = QStringLiteral("nosuchbackend:0");
    const int before = query->RecordCount();
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(dialog->ScanNewDocument());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(query->RecordCount(), before);
    EXPECT_NE(query->State(), dsInsert);
    EXPECT_TRUE(QDir(scanFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(ScanDialogTest, EmptyTitleFieldHidesTheEditAndGivesNoTitle)
{
    makeDialog(sdoEditable, QString());
    // isHidden is used because the dialog is never shown: isVisible would be false for every
    // child, hidden on purpose or not.
    EXPECT_TRUE(dialog->findChild<QWidget *>(QStringLiteral("wde_titel"))->isHidden());
    ASSERT_TRUE(dialog->ScanNewDocument());
    EXPECT_TRUE(query->FieldByName(QStringLiteral("name"))->IsNull());
    // Discards the unposted record, so nothing is pending when TearDown deletes the dialog.
    query->Cancel();
}

TEST_F(ScanDialogTest, ViewerSettingsAreKept)
{
    ResetViewerMonitorSizeCache();
    EXPECT_EQ(GetAcquireDefaultExt(), QStringLiteral("tiff"));
    EXPECT_TRUE(SetAcquireDefaultExt(QStringLiteral("gif")));
    EXPECT_EQ(GetAcquireDefaultExt(), QStringLiteral("gif"));

    EXPECT_EQ(GetViewerStartScale(), sk100);
    // sk100 comes last, so the loop also tests switching back to the initial value and ends on it.
    for (TScaleKind kind : {skVertically, skHorizontally, sk2frame, sk100}) {
        EXPECT_TRUE(SetViewerStartScale(kind));
        EXPECT_EQ(GetViewerStartScale(), kind);
    }

    // Pairs of stored and read size: 12 and 13 both come back as 14, while 17 and 21 come back
    // unchanged.
    const struct
    {
        int stored;
        int read;
    } sizes[] = {{17, 17}, {12, 14}, {13, 14}, {21, 21}};
    for (const auto &c : sizes) {
        SetViewerMonitorSize(c.stored);
        ResetViewerMonitorSizeCache(); // as in the next run
        EXPECT_EQ(GetViewerMonitorSize(), c.read) << c.stored;
    }
    // Written past the setter to get text that is no number into the setting; reading it gives 14,
    // like the sizes that are too small.
    WritePrgStateStr(QStringLiteral("Viewer\\Monitor"), QStringLiteral("Size"), QStringLiteral("big"));
    ResetViewerMonitorSizeCache();
    EXPECT_EQ(GetViewerMonitorSize(), 14);
}

TEST_F(ScanDialogTest, PrintAndSaveButtonsFollowTheShownDocument)
{
    makeDialog(sdoEditable);
    const QString pdf = temp.file(QStringLiteral("two.pdf"));
    {
        // The block ends the painter and then the writer, which completes the PDF before the
        // viewer loads it.
        QPdfWriter writer(pdf);
        QPainter p(&writer);
        p.drawText(100, 100, QStringLiteral("one"));
        writer.newPage();
        p.drawText(100, 100, QStringLiteral("two"));
    }
    TwwNavButton *print = dialog->Navigator()->ButtonByName(QStringLiteral("navb_print"));
    TwwNavButton *saveAs = dialog->Navigator()->ButtonByName(QStringLiteral("navb_saveas"));
    dialog->Viewer()->LoadFile(pdf);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_FALSE(saveAs->isEnabled());

    // Printing goes through the viewer's print dialog: both pages here.
    const QString out = temp.file(QStringLiteral("printed.pdf"));
    TPrintRange asked;
    // Stands in for the print dialog, so the click needs no user. The range is copied before it is
    // changed, so asked keeps what the viewer offered, and the output goes to a PDF file whose
    // pages can be counted.
    SetAskPrintRangeHandler([&](QPrinter &printer, TPrintRange &range, QWidget *) {
        asked = range;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        range.Range = prkAll;
        return true;
    });
    print->click();
    // The handler refers to locals of this test, so it is removed before they go out of scope.
    SetAskPrintRangeHandler(nullptr);
    EXPECT_EQ(asked.MaxPage, 2);
    QPdfDocument printed;
    ASSERT_EQ(printed.load(out), QPdfDocument::Error::None);
    EXPECT_EQ(printed.pageCount(), 2);

    const QString txt = temp.file(QStringLiteral("n.txt"));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    // Closing flushes the buffered byte to disk before the viewer opens the file.
    f.close();
    dialog->Viewer()->LoadFile(txt);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(saveAs->isEnabled());
}

TEST_F(ScanDialogTest, TheDefaultScanNameIsMadeInAFreshProcess)
{
    // The process's temporary folder does not exist yet, as after a start.
    SetUserTempPathOverride(temp.file(QStringLiteral("frisch")));
    ASSERT_FALSE(QFileInfo::exists(ProcessTempDir()));
    dialog = CreateForm<Tdlg_com_scan_ien>(form.get());
    // No naming callback is passed here, so NewScanFileName has to make up the name itself.
    dialog->SetupScanDialog(query, QStringLiteral("name"), QString(), QStringLiteral("bemerkung"), QString(),
                            QStringLiteral("Dokumente"), 0, nullptr, 0, nullptr, nullptr, nullptr);
    ScriptedMessageBoxes boxes;
    const QString name = dialog->NewScanFileName();
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_FALSE(name.isEmpty());
    // No scan has run, yet the file exists: asking for the name creates both the missing folder
    // and the file.
    EXPECT_TRUE(QFileInfo(name).isFile());
    EXPECT_EQ(QFileInfo(name).absolutePath(), ProcessTempDir());
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("SCANNED_")));
    // The override is not part of the fixture and would carry over into later tests.
    SetUserTempPathOverride(QString());
}
