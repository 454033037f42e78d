/*
 * Shows the document file linked to the current dataset record in a viewer, and lets the user scan
 * a new document, replace the linked one or append a page. A change of the path edit's text, as
 * when the navigator moves to another record, makes the viewer load that file. A scan is acquired
 * into a file first and only then written to the record. Flags for setup, storing and closing hold
 * back loading while the record or the dialog is in transition. ShowScanDialog runs the dialog
 * modally, then posts pending changes and returns to the starting record.
 */
#include "common/Tdlg_com_scan_ien.h"

#include "platform/win/SpecialFolders.h"
#include "ui_Tdlg_com_scan_ien.h"

#include "common/utlNavButtons.h"
#include "common/utlStdDataSets.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlStdLib.h"
#include "platform/image/SaneScanner.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Messages.h"
#include "platform/win/MessageBoxService.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolButton>

namespace {
// The dialog constructed last, or null. It does not own the dialog.
QPointer<Tdlg_com_scan_ien> g_dialog;

const QString kTextNew = QStringLiteral("Neues Dokument scannen");
const QString kTextReplace = QStringLiteral("Neues Dokument scannen und aktuelles ersetzen");
const QString kTextAppend = QStringLiteral("Neues Dokument scannen und als neue Seite an aktuelles Dokument anhängen");

// Puts the exception's text, read as UTF-8, on a line below the message.
void ReportFailure(const QString &what, const std::exception &e, QWidget *parent)
{
    MessageDlg(what + QStringLiteral("\n") + QString::fromUtf8(e.what()), mtError, mbOK, QString(), parent);
}
} // namespace

// Only the ui structure exists after this; its widgets are made in LoadResource, which must run
// before FormCreate, Viewer or Navigator is used.
Tdlg_com_scan_ien::Tdlg_com_scan_ien(QWidget *owner) : TkvcEachForm(owner), ui(new Ui::Tdlg_com_scan_ien)
{
    setWindowFlag(Qt::Window);
    g_dialog = this;
}

Tdlg_com_scan_ien::~Tdlg_com_scan_ien()
{
    m_closing = true;
    // A newer dialog may have taken the place of this one; its entry is then left alone.
    if (g_dialog == this)
        g_dialog = nullptr;
    delete ui;
}

Tdlg_com_scan_ien *Tdlg_com_scan_ien::Instance()
{
    return g_dialog;
}

Tf_com_viewer_frame *Tdlg_com_scan_ien::Viewer() const
{
    return ui->f_viewer;
}

TwwDBNavigator *Tdlg_com_scan_ien::Navigator() const
{
    return ui->wwDBNav;
}

void Tdlg_com_scan_ien::LoadResource()
{
    ui->setupUi(this);
}

// Builds the navigator bar, the scan menu and the connections. The data fields are bound later in
// SetupScanDialog, so nothing is shown yet.
void Tdlg_com_scan_ien::FormCreate()
{
    m_source = MakeSource(this, QStringLiteral("ds_active"));
    m_buttons = new TImageList(this);
    m_buttons->setObjectName(QStringLiteral("iltButons"));

    TwwDBNavigator *nav = ui->wwDBNav;
    nav->SetDataSource(m_source);
    AddNavButtons(nav, kBrowseNavButtons);
    // Gaps in the bar are disabled custom buttons of a fixed width with an empty click handler.
    auto spacer = [nav](const QString &name, int width) {
        TwwNavButton *s = nav->AddButton(nbsCustom, name);
        s->setEnabled(false);
        s->setFixedWidth(width);
        s->setAutoRaise(true);
        s->OnClick = [](QObject *) {};
    };
    // The name is the key by which SetupScanDialog, SetScanEditable and scanFileLoaded find the
    // button again through ButtonByName, so a renamed button must be renamed there too.
    auto custom = [nav](const char *name, const QString &text, std::function<void()> action) {
        TwwNavButton *b = nav->AddButton(nbsCustom, QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(text);
        b->OnClick = [action](QObject *) { action(); };
        return b;
    };
    spacer(QStringLiteral("navb_spacer1"), 50);
    custom("navb_noborder", QStringLiteral("Rahmen"), [this] { ToggleNoBorder(); });
    spacer(QStringLiteral("navb_spacer2"), 8);
    custom("navb_printsetup", QStringLiteral("Druckereinrichtung"), [this] { ui->f_viewer->PrinterSetup(); });
    custom("navb_print", QStringLiteral("Drucken"), [this] {
        Tf_com_viewer_frame *v = ui->f_viewer;
        if (!v->CanPrint())
            return;
        // Printing errors are reported here, since an exception must not leave a handler called
        // from Qt's event processing.
        try {
            v->PrintDocument();
        } catch (const std::exception &e) {
            ReportFailure(QStringLiteral("Das Dokument konnte nicht gedruckt werden."), e, this);
        }
    });
    custom("navb_saveas", QStringLiteral("Speichern unter..."), [this] {
        Tf_com_viewer_frame *v = ui->f_viewer;
        v->SaveDocumentAs(v->DocType() == kvdMulti);
    });
    spacer(QStringLiteral("navb_spacer3"), 8);
    // The handler uses m_scanMenu, which is created further down; this works because it runs only
    // on a click. The menu opens at the button's lower left corner, or at the mouse if the button
    // is not found.
    TwwNavButton *scan = custom("navb_scan", QStringLiteral("Scannen"), [this] {
        QToolButton *b = ui->wwDBNav->ButtonByName(QStringLiteral("navb_scan"));
        UpdateScanMenu();
        m_scanMenu->popup(b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos());
    });
    spacer(QStringLiteral("navb_spacer4"), 8);
    custom("navb_close", QStringLiteral("Schließen"), [this] { close(); });

    m_scanMenu = new QMenu(this);
    m_scanMenu->setObjectName(QStringLiteral("pm_scan"));
    m_actNew = m_scanMenu->addAction(kTextNew, this, [this] { ScanNewDocument(); });
    m_actReplace = m_scanMenu->addAction(kTextReplace, this, [this] { ScanReplaceDocument(); });
    m_actAppend = m_scanMenu->addAction(kTextAppend, this, [this] { ScanNextPage(); });
    connect(m_scanMenu, &QMenu::aboutToShow, this, &Tdlg_com_scan_ien::UpdateScanMenu);
    // Stays disabled until SetScanEditable has found both editing allowed and a scan source
    // present.
    scan->setEnabled(false);

    // This is how the viewer follows the record. Before setup the fields are not fully bound, and
    // during closing nothing should load any more. While a scan is being stored, inserting a
    // record and setting its path change the text in between, which would make the viewer load
    // intermediate states; showScanned does the loading afterwards.
    connect(ui->rfe_filename, &QLineEdit::textChanged, this, [this] {
        if (m_setUp && !m_closing && !m_storing)
            ShowCurrentDocument();
    });

    // Placed at the top left; a sizeable window while debugging, otherwise
    // maximized without a border.
    move(0, 0);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen a 1024 by 768 area is assumed, giving a window of 1020 by 764, or 984 by
    // 728 while debugging. The size never falls below 400 by 300.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (GetDebugOptions() & doEnable) {
        resize(std::max(400, area.width() - 40), std::max(300, area.height() - 40));
    } else {
        resize(std::max(400, area.width() - 4), std::max(300, area.height() - 4));
        applyNoBorder(true);
    }
}

// Changing the flag hides a visible window, so a caller with the dialog on screen must show it
// again.
void Tdlg_com_scan_ien::applyNoBorder(bool noBorder)
{
    m_noBorder = noBorder;
    setWindowFlag(Qt::FramelessWindowHint, noBorder);
    SetWindowState(noBorder ? wsMaximized : wsNormal);
}

void Tdlg_com_scan_ien::ToggleNoBorder()
{
    const bool wasVisible = isVisible();
    setUpdatesEnabled(false);
    // A PDF is unloaded before the window flags change and loaded again through a posted message,
    // so that it returns only once the window is shown and events are processed again. Other
    // document types stay loaded throughout.
    const bool pdf = ui->f_viewer->DocType() == kvdPDF;
    if (pdf)
        ui->f_viewer->LoadFile(QString());
    applyNoBorder(!m_noBorder);
    if (wasVisible)
        show(); // changing the window flags hides the window
    setUpdatesEnabled(true);
    if (pdf)
        PostMessage(this, WM_SCAN_SHOWCURRENT, 0, 0);
}

// Completes the options from the framework, applies them to the navigator and viewer, and then
// binds the data. The order of the last steps matters, because the dataset may change the path
// text as soon as it is attached.
void Tdlg_com_scan_ien::SetupScanDialog(TDataSet *dataSet, const QString &titleField, const QString &numberField,
                                        const QString &pathField, const QString &dataFolder, const QString &caption,
                                        quint16 options, TScanNewFileNameEvent newFileName, double monitorSize,
                                        TkvcGetKnownTypeFile knownType, TScanFileMappingEvent fileMapping,
                                        TScanDocumentEvent documentEvent)
{
    // The options follow the framework's navigator settings.
    TkvcFramework *fw = nullptr;
    GetKvcFramework(fw);
    if (fw && fw->DefineNavigatorImagesProcedure)
        options |= sdoDefaultImages;
    TkvcDBFramework *dbfw = nullptr;
    if (GetKvcDBFramework(dbfw, this) && dbfw) {
        const auto o = dbfw->Options();
        if (o & fwdbHideNextPageNavigatorButton)
            options |= sdoHidePageButtons;
        // Disabling is applied before forcing, so when both framework flags are set the standard
        // icons are used.
        if (o & fwdbDisableStdNavigatorIcons)
            options &= ~sdoDefaultImages;
        if (o & fwdbForceStdNavigatorIcons)
            options |= sdoDefaultImages;
    }

    TwwDBNavigator *nav = ui->wwDBNav;
    // The flag alone is not enough: without a framework that supplies an image list the buttons
    // keep their texts and no glyphs are assigned.
    if ((options & sdoDefaultImages) && fw && fw->defaultImageList()) {
        nav->SetImages(fw->defaultImageList());
        const struct
        {
            const char *name;
            int index;
        } glyphs[] = {{"navb_First", kpicFirst},       {"navb_PriorPage", kpicPriorPage},
                      {"navb_Prior", kpicPrior},       {"navb_Next", kpicNext},
                      {"navb_NextPage", kpicNextPage}, {"navb_Last", kpicLast},
                      {"navb_noborder", kpicNoBorder}, {"navb_printsetup", kpicPrintSetup},
                      {"navb_print", kpicPrint},       {"navb_saveas", kpicSaveAs},
                      {"navb_scan", kpicScan},         {"navb_close", kpicClose}};
        for (const auto &g : glyphs) {
            TwwNavButton *b = nav->ButtonByName(QString::fromLatin1(g.name));
            if (!b)
                continue;
            int index = g.index;
            if (fw->DefineNavigatorImagesProcedure)
                fw->DefineNavigatorImagesProcedure(this, index, b);
            b->SetImageIndex(index);
        }
    }
    const char *pageButtons[] = {"navb_PriorPage", "navb_NextPage"};
    const char *moveButtons[] = {"navb_First", "navb_Prior", "navb_Next", "navb_Last"};
    // Page buttons disappear with either flag, while the first, prior, next and last buttons go
    // only when navigation as a whole is hidden.
    for (const char *n : pageButtons)
        if (auto *b = nav->ButtonByName(QString::fromLatin1(n)))
            b->setVisible(!(options & (sdoHideNavigation | sdoHidePageButtons)));
    for (const char *n : moveButtons)
        if (auto *b = nav->ButtonByName(QString::fromLatin1(n)))
            b->setVisible(!(options & sdoHideNavigation));

    // Zero or a negative size keeps the viewer's own setting.
    if (monitorSize > 0)
        ui->f_viewer->SetMonitorSize(monitorSize);
    // Options are only added to those the viewer already has; a missing flag does not switch one
    // off.
    TkvcViewerOptions viewerOptions = ui->f_viewer->kvcOptions();
    if (options & sdoPreferRxHighX)
        viewerOptions |= kvoPreferRxHighX;
    if (options & sdoUseRxHighX)
        viewerOptions |= kvoUseRxHighX;
    if (options & sdoUseRxViewX)
        viewerOptions |= kvoUseRxViewX;
    ui->f_viewer->setKvcOptions(viewerOptions);
    if (options & sdoRedirectDir) {
        ui->rfe_filename->kvcOptions |= kdfRedirectDir;
        ui->rfe_filename->kvcDataDirectory = dataFolder;
    }

    m_options = options;
    m_newFileName = std::move(newFileName);
    ui->f_viewer->kvcOnFileLoaded = [this](Tf_com_viewer_frame *, const QString &, TkvcViewerDocType, quint16) {
        scanFileLoaded();
    };
    ui->rfe_filename->SetDataSource(m_source);
    ui->rfe_filename->SetDataField(pathField);
    ui->wde_titel->setDataSourceObject(m_source);
    ui->wde_titel->setDataField(titleField);
    ui->wde_nr->setDataSourceObject(m_source);
    ui->wde_nr->setDataField(numberField);
    // An edit without a field name has nothing to show and is hidden.
    ui->wde_titel->setVisible(!titleField.isEmpty());
    ui->wde_nr->setVisible(!numberField.isEmpty());
    // Attached while m_setUp is still false, so the text change this causes loads nothing. The
    // first document comes from the message posted below, handled after the callbacks for known
    // types and file mapping are in place; loading earlier would show the unmapped name.
    m_source->SetDataSet(dataSet);
    m_setUp = true;
    ui->f_viewer->kvcGetKnownTypeFile = std::move(knownType);
    m_fileMapping = std::move(fileMapping);
    m_documentEvent = std::move(documentEvent);

    if (options & sdoShowCurrent)
        PostMessage(this, WM_SCAN_SHOWCURRENT, 0, 0);
    SetScanEditable(options & sdoEditable);
    SetCaption(caption);
}

bool Tdlg_com_scan_ien::hasScanSource() const
{
    return ui->f_viewer->HasTwainSource();
}

// Also called after each scan by showScanned, which checks the scan source again and restores the
// state of the edits.
void Tdlg_com_scan_ien::SetScanEditable(bool editable)
{
    m_editable = editable;
    ui->rfe_filename->SetEditable(editable);
    ui->wde_titel->setReadOnlyValue(!editable);
    ui->wde_nr->setReadOnlyValue(!editable);
    if (auto *b = ui->wwDBNav->ButtonByName(QStringLiteral("navb_scan")))
        b->setEnabled(editable && hasScanSource());
    // The viewer may store edited pictures only while the dialog is editable.
    ui->f_viewer->SetSavingAllowed(editable);
}

// Null when the path edit has no data source or the source has no dataset.
TDataSet *Tdlg_com_scan_ien::fileDataSet() const
{
    TDataSource *s = ui->rfe_filename->DataSource();
    return s ? s->DataSet() : nullptr;
}

// Gives the path stored in the record or, when mapped, the name the mapping callback makes of it
// for display (kind 1). An empty path is not passed to the callback.
QString Tdlg_com_scan_ien::recordFileName(bool mapped)
{
    QString name = ui->rfe_filename->GetFieldFileName();
    if (mapped && m_fileMapping && !name.isEmpty())
        m_fileMapping(name, 1);
    return name;
}

// Runs from a text signal and from event(), so failures end here in a message instead of passing
// through Qt.
void Tdlg_com_scan_ien::ShowCurrentDocument()
{
    try {
        ui->f_viewer->LoadFile(recordFileName(true));
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("Das Dokument konnte nicht angezeigt werden."), e, this);
    }
}

// Called by the viewer after a load; what can be printed or saved depends on the type of document
// now shown.
void Tdlg_com_scan_ien::scanFileLoaded()
{
    if (auto *b = ui->wwDBNav->ButtonByName(QStringLiteral("navb_print")))
        b->setEnabled(ui->f_viewer->CanPrint());
    if (auto *b = ui->wwDBNav->ButtonByName(QStringLiteral("navb_saveas")))
        b->setEnabled(ui->f_viewer->IsImageDocument());
    fireDocumentEvent(0);
}

// Each permission builds on the one before: appending needs replacing, and replacing needs a new
// scan to be possible. An active but empty dataset therefore offers only the new document, and
// sdoNoReplace blocks appending as well.
void Tdlg_com_scan_ien::UpdateScanMenu()
{
    TDataSet *ds = fileDataSet();
    const bool canNew = m_editable && ds && ds->Active();
    const bool canReplace = canNew && !ds->IsEmpty() && !(m_options & sdoNoReplace);
    bool canAppend = false;
    if (canReplace) {
        QString name = ui->rfe_filename->GetFieldFileName();
        // With a mapping callback, its answer to kind 2 decides whether a page can be appended;
        // otherwise the viewer judges by the file name.
        if (m_fileMapping)
            canAppend = !name.isEmpty() && m_fileMapping(name, 2);
        else
            canAppend = Tf_com_viewer_frame::IsScanImageFile(name);
    }
    m_actNew->setEnabled(canNew);
    m_actReplace->setEnabled(canReplace);
    m_actAppend->setEnabled(canAppend);
}

// An empty result means failure and has already been reported, so callers just stop.
QString Tdlg_com_scan_ien::NewScanFileName()
{
    QString name;
    // A given callback replaces the temporary folder entirely: if it supplies no name, there is no
    // second attempt.
    if (m_newFileName) {
        m_newFileName(QString(), name);
    } else {
        // The per-user temporary folder; its case is kept, since the file
        // system tells names apart by case.
        // The folder is made first: in a fresh process it does not exist yet.
        const QString folder = ProcessTempDir();
        if (!folder.isEmpty() && CreatePrivateFolder(folder))
            name = Tf_com_viewer_frame::MakeScanFileName(folder, QStringLiteral("SCANNED_"), 1, QStringLiteral("tiff"));
    }
    if (name.isEmpty())
        MessageDlg(QStringLiteral("Für das gescannte Dokument konnte keine Datei angelegt werden."), mtError, mbOK,
                   QString(), this);
    return name;
}

// Writes to the current record, so it must run after Insert. It does nothing when no title field
// is bound or the dataset lacks it.
void Tdlg_com_scan_ien::setTitleOfNewRecord()
{
    TDataSet *ds = ui->wde_titel->DataSourceValue() ? ui->wde_titel->DataSourceValue()->DataSet() : nullptr;
    const QString field = ui->wde_titel->dataField();
    if (!ds || field.isEmpty())
        return;
    if (TField *f = ds->FindField(field))
        f->SetAsString(QStringLiteral("new document"));
}

void Tdlg_com_scan_ien::showScanned(const QString &fileName)
{
    // The viewer shows the scan already unless the record's name maps elsewhere.
    const QString shown = recordFileName(true);
    // Loads only when the name differs from the one shown. If the record yields no name, the
    // scanned file itself is shown.
    if (ui->f_viewer->LoadedFileName() != shown)
        ui->f_viewer->LoadFile(shown.isEmpty() ? fileName : shown);
    SetScanEditable(m_editable);
    fireDocumentEvent(1);
}

// Passes the path as stored, unmapped, next to the name the viewer has loaded. Kind 0 follows a
// load, 1 a new or replaced document, 2 an appended page.
void Tdlg_com_scan_ien::fireDocumentEvent(int kind)
{
    if (m_documentEvent)
        m_documentEvent(ui->rfe_filename->GetFieldFileName(), ui->f_viewer->LoadedFileName(), kind);
}

namespace {
// A scan that failed leaves no empty file behind that was made for it.
void RemoveUnusedScanFile(const QString &name)
{
    // Only an empty file is removed; one that already holds data is kept.
    QFileInfo info(name);
    if (info.isFile() && info.size() == 0)
        QFile::remove(name);
}
} // namespace

// The scan comes before the insert, so a cancelled or failed scan leaves the dataset untouched. On
// success the new record is still unposted; ShowScanDialog posts it after the dialog closes if it
// is still pending.
bool Tdlg_com_scan_ien::ScanNewDocument()
{
    TDataSet *ds = fileDataSet();
    if (!m_editable || !ds)
        return false;
    const QString name = NewScanFileName();
    if (name.isEmpty())
        return false;
    if (!ui->f_viewer->AcquireDocument(name)) {
        RemoveUnusedScanFile(name);
        return false;
    }
    try {
        m_storing = true;
        ds->Insert();
        ui->rfe_filename->SetFieldFileName(name);
        setTitleOfNewRecord();
        m_storing = false;
    } catch (const std::exception &e) {
        m_storing = false;
        // Insert itself may have raised, in which case there is no new record to cancel. The
        // scanned file is kept, and the message names it so that the user can find it.
        if (ds->State() == dsInsert)
            ds->Cancel();
        ReportFailure(QStringLiteral("Das gescannte Dokument konnte nicht eingetragen werden:\n") + name, e, this);
        return false;
    }
    showScanned(name);
    return true;
}

// The record keeps its old path until the new scan has succeeded. Only the link is changed here;
// the former file is not deleted.
bool Tdlg_com_scan_ien::ScanReplaceDocument()
{
    TDataSet *ds = fileDataSet();
    if (!m_editable || !ds || ds->IsEmpty() || (m_options & sdoNoReplace))
        return false;
    const QString current = ui->rfe_filename->GetFieldFileName();
    if (!current.isEmpty()) {
        const QString text =
            QFileInfo::exists(current)
                ? QStringLiteral(" current document \"%1\" has linked file \"%2\"\r\nDiscard it?")
                : QStringLiteral(" current document \"%1\" has linked unrecognized file \"%2\"\r\nDiscard it?");
        // Both values go into one arg call, which fills the places in a single pass; with two
        // chained calls a title containing "%2" would be altered by the second.
        if (MessageDlg(text.arg(ui->wde_titel->text(), current), mtWarning, mbYesNo, QString(), this) != mrYes)
            return false;
    }
    const QString name = NewScanFileName();
    if (name.isEmpty())
        return false;
    // The user has already agreed to discard the old document, but a scan that fails here still
    // leaves the link as it was.
    if (!ui->f_viewer->AcquireDocument(name)) {
        RemoveUnusedScanFile(name);
        return false;
    }
    try {
        m_storing = true;
        ui->rfe_filename->SetFieldFileName(name);
        m_storing = false;
    } catch (const std::exception &e) {
        m_storing = false;
        ReportFailure(QStringLiteral("Das gescannte Dokument konnte nicht eingetragen werden:\n") + name, e, this);
        return false;
    }
    showScanned(name);
    return true;
}

// The page goes into the existing document, so no new file name is made and the record's path is
// not written.
bool Tdlg_com_scan_ien::ScanNextPage()
{
    if (!m_editable || ui->rfe_filename->GetFieldFileName().isEmpty())
        return false;
    if (!ui->f_viewer->AcquireNextPage())
        return false;
    fireDocumentEvent(2);
    return true;
}

// The posted message arrives once the calling code has finished. One that is still queued when the
// dialog closes is consumed without loading anything.
bool Tdlg_com_scan_ien::event(QEvent *e)
{
    if (e->type() == TMessageEvent::EventType()) {
        auto *m = static_cast<TMessageEvent *>(e);
        if (m->Msg == WM_SCAN_SHOWCURRENT) {
            if (!m_closing)
                ShowCurrentDocument();
            return true;
        }
    }
    return TkvcEachForm::event(e);
}

void Tdlg_com_scan_ien::closeEvent(QCloseEvent *e)
{
    // Set before the base class handles the closing, so that text changes from here on no longer
    // load documents.
    m_closing = true;
    TkvcEachForm::closeEvent(e);
}

void ShowScanDialog(QWidget *owner, TDataSet *dataSet, const QString & /*keyField*/, const QString &titleField,
                    const QString &numberField, const QString &pathField, const QString &dataFolder,
                    const QString &caption, quint16 options, TScanNewFileNameEvent newFileName, double monitorSize,
                    TkvcGetKnownTypeFile knownType, TScanFileMappingEvent fileMapping, TScanDocumentEvent documentEvent)
{
    // Stays empty for a missing or inactive dataset; there is then no record to return to.
    TBookmark bookmark;
    if (dataSet && dataSet->Active())
        bookmark = dataSet->GetBookmark();
    try {
        // The dialog is destroyed at the end of this block, before the dataset is posted and moved
        // below, so those changes no longer reach its edits and viewer.
        std::unique_ptr<Tdlg_com_scan_ien> dialog(CreateForm<Tdlg_com_scan_ien>(owner));
        dialog->SetupScanDialog(dataSet, titleField, numberField, pathField, dataFolder, caption, options,
                                std::move(newFileName), monitorSize, std::move(knownType), std::move(fileMapping),
                                std::move(documentEvent));
        dialog->ShowModal();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("Der Scan-Dialog wurde wegen eines Fehlers geschlossen."), e, owner);
    }
    if (!dataSet || !dataSet->Active())
        return;
    try {
        // A scanned document not yet stored is posted, so that returning
        // to the record does not drop it.
        if (dataSet->State() == dsInsert || dataSet->State() == dsEdit)
            dataSet->Post();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("Das gescannte Dokument konnte nicht gespeichert werden."), e, owner);
        // Drops the changes that could not be posted, so that the dataset leaves its edit state
        // before the move to the bookmark.
        dataSet->Cancel();
    }
    try {
        if (!bookmark.isEmpty())
            dataSet->GotoBookmark(bookmark);
    } catch (const std::exception &) {
        // The record is gone: the dataset stays where it is.
    }
}
