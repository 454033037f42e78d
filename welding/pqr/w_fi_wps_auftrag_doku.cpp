/*
 * Manages the documents that belong to one order: a list, detail fields and a viewer all work on
 * the current row of one document query, which depends on the order query. ShowAuftragDokuForm
 * creates or reuses the single window and hands it an order through SetAuftrag. Files, mails and
 * scans become records by appending to that query, whose events supply the keys and write the
 * changes out. Row, path and tab changes all lead to ShowCurrentDocument, which m_busy silences
 * while records are added in bulk or a scan is running. The edit controller NE decides whether
 * changes are allowed, and UpdateScanActions carries that over to the scan commands.
 */
#include "welding/pqr/w_fi_wps_auftrag_doku.h"
#include "ui_w_fi_wps_auftrag_doku.h"

#include "welding/masterdata/w_qs_man_base.h"
#include "welding/pqr/w_qs_man_skizze_iso9692.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include "common/Tdlg_com_scan_ien.h"
#include "common/Tf_com_viewer_frame.h"
#include "common/kvcDBFilenameEdit.h"
#include "common/u_com_viewer_cfg.h"
#include "common/utlDocViewHandler.h"
#include "common/utlNavButtons.h"
#include "common/utlStdDataSets.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlCopy.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/ADODB.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/win/MessageBoxService.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>

// Holds the one open window. As a QPointer it turns null when the form is destroyed, so
// ShowAuftragDokuForm then builds a new one.
QPointer<Tw_qs_wps_auftrag_doku_form> w_qs_wps_auftrag_doku_form;

namespace {

// The button names are lookup keys: setUpMenuAndNavigator, FormCreate and UpdateScanActions find
// their buttons through them. A name changed only here leaves its button without the handler,
// because onClick skips a name that it cannot find.
const TkvcNavButtonDef kNavButtons[] = {
    {nbsFirst, "navb_First", "Erster Datensatz"},
    {nbsPrior, "navb_Prior", "Vorheriger Datensatz"},
    {nbsNext, "navb_Next", "Nächster Datensatz"},
    {nbsLast, "navb_Last", "Letzter Datensatz"},
    {nbsCustom, "navb_Break1_______", ""},
    {nbsInsert, "navb_Insert", "Datensatz einfügen"},
    {nbsCustom, "navb_CopyRow", "Datensatz kopieren"},
    {nbsDelete, "navb_Delete", "Datensatz löschen"},
    {nbsEdit, "navb_Edit", "Bearbeiten zulassen"},
    {nbsPost, "navb_Post", "Änderungen speichern"},
    {nbsCancel, "navb_Cancel", "Änderungen verwerfen"},
    {nbsRefresh, "navb_Refresh", "Daten aktualisieren"},
    {nbsCustom, "navb_Break2_______", ""},
    {nbsCustom, "navb_Scan", "Scannen"},
    {nbsCustom, "navb_Preview", "Vorschau der Dokumente"},
    {nbsCustom, "navb_Break3_______", ""},
    {nbsCustom, "navb_CloseWindow", "Fenster schließen"},
};

// ExecTransaction: apply the query's pending updates.
constexpr quint8 kApplyUpdates = 2;
// The copy's "may the row be left" question: no No while inserting.
constexpr quint8 kCopyQuerySave = qsfNoNoWhileInserting;
// The scan dialog's options while editing is allowed and while it is not.
constexpr quint16 kScanDialogEditable = 381;
constexpr quint16 kScanDialogReadOnly = 377;
// The main window's "show all records".
constexpr int kShowAllRecords = kcmFilterRemove;
// The key and the name are used twice, for reading in setUpList and for writing in the destructor.
// Both places have to keep the same pair or the user's chosen list view is not found again.
const QString kViewStyleKey = QStringLiteral("~\\view");
const QString kViewStyleIdent = QStringLiteral("Spezifikation view style");
const QString kMailFormatName = QStringLiteral("Internet Message (rfc822/rfc1522)");

TField *field(TDataSet *ds, const char *name)
{
    return ds->FieldByName(QLatin1String(name));
}

// A null date gives an empty cell; converting it without the check would print a date that was
// never entered.
QString dateText(TField *f)
{
    return f->IsNull() ? QString() : DateToStr(f->AsDateTime());
}

} // namespace

// The widgets do not exist yet after construction. They are created in LoadResource, so ui must
// not be used here.
Tw_qs_wps_auftrag_doku_form::Tw_qs_wps_auftrag_doku_form(QWidget *parent) : TkvcStdForm(parent)
{
    setObjectName(QStringLiteral("w_qs_wps_auftrag_doku_form"));
    InitSketchResources();
    SetFormStyle(fsMDIChild);
    OldCreateOrder = true;
}

Tw_qs_wps_auftrag_doku_form::~Tw_qs_wps_auftrag_doku_form()
{
    // ui is null when the form is destroyed before LoadResource has run, for example after a
    // failed creation, and then there is no view style to store.
    if (ui && ui->dlc_Doku)
        WritePrgStateInt(kViewStyleKey, kViewStyleIdent, ViewStyleToInteger(ui->dlc_Doku->ViewStyle()));
    if (NE.IsSetUp())
        NEFormClose(NE);
    // The comparison keeps a different instance that is registered in the global pointer from
    // being cleared by this one.
    if (w_qs_wps_auftrag_doku_form == this)
        w_qs_wps_auftrag_doku_form = nullptr;
}

TkvcDBListControl *Tw_qs_wps_auftrag_doku_form::List() const
{
    return ui->dlc_Doku;
}

Tf_com_viewer_frame *Tw_qs_wps_auftrag_doku_form::Viewer() const
{
    return ui->f_viewer;
}

// The order of the steps matters: the list and the navigator are bound to data sources made in
// setUpData, and the menu's handlers use the viewer. The signals are connected last, so filling
// the widgets during setup does not already call ShowCurrentDocument.
void Tw_qs_wps_auftrag_doku_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_wps_auftrag_doku_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Auftragsdokuverwaltung"));
    setUpData();
    setUpList();
    setUpViewer();
    setUpMenuAndNavigator();

    const QString unit = objectName();
    connect(ui->btn_FilterApply, &QPushButton::clicked, this, GuardedSlot(unit, [this] { ApplyFilter(); }));
    connect(ui->btn_FilterClear, &QPushButton::clicked, this, GuardedSlot(unit, [this] { ClearFilter(); }));
    connect(ui->btn_FieldsClear, &QPushButton::clicked, this, GuardedSlot(unit, [this] { ClearSearchFields(); }));
    connect(ui->pc_doku, &QTabWidget::currentChanged, this, GuardedSlot(unit, [this] { ShowCurrentDocument(); }));
    connect(ui->fne_pfad, &QLineEdit::textChanged, this, GuardedSlot(unit, [this] { ShowCurrentDocument(); }));
}

void Tw_qs_wps_auftrag_doku_form::setUpData()
{
    qry_auftr = MakeQuery(this, QStringLiteral("qry_auftr"),
                          QStringLiteral("SELECT auftrag_id, auftrags_nr, benennung, kennwort, kunde, pqr_nr, "
                                         "zeichnungs_nr, eingabedatum FROM kv.qs_auftr qs_auftr"));
    // The order restriction is part of the base statement. The search conditions are set
    // separately with SetWhere2, so clearing them still shows the documents of this order only.
    qry_auftr_doku = MakeQuery(
        this, QStringLiteral("qry_auftr_doku"),
        QStringLiteral("SELECT auftr_doku_id, auftrag_id, sprache, titel, revision, erstellt_durch, erstellt_am, "
                       "revidiert_durch, revidiert_am, geprueft_durch, geprueft_am, pfad, bemerkung, bereich, gruppe, "
                       "dokument FROM kv.qs_auftr_doku qs_auftr_doku WHERE auftrag_id=:auftrag_id ORDER BY titel"));
    if (DataMod) {
        qry_auftr->SetConnection(DataMod->db_ADO);
        qry_auftr_doku->SetConnection(DataMod->db_ADO);
    }
    AddKey(qry_auftr, QStringLiteral("auftrag_id"));
    AddText(qry_auftr, QStringLiteral("auftrags_nr"), 20, QStringLiteral("Auftrags-Nr."));
    AddText(qry_auftr, QStringLiteral("benennung"), 30, QStringLiteral("Benennung"));
    AddText(qry_auftr, QStringLiteral("kennwort"), 40, QStringLiteral("Kennwort"));
    AddText(qry_auftr, QStringLiteral("kunde"), 20, QStringLiteral("Kunde"));
    AddText(qry_auftr, QStringLiteral("pqr_nr"), 40, QStringLiteral("PQR-Nr."));
    AddText(qry_auftr, QStringLiteral("zeichnungs_nr"), 40, QStringLiteral("Zeichnungs-Nr."));
    AddFieldOfType(qry_auftr, ftDateTime, QStringLiteral("eingabedatum"), 0, QStringLiteral("Datum"));
    ds_auftr = MakeSource(this, QStringLiteral("ds_auftr"), qry_auftr, false);

    AddKey(qry_auftr_doku, QStringLiteral("auftr_doku_id"))->SetVisible(true);
    AddFieldOfType(qry_auftr_doku, ftInteger, QStringLiteral("auftrag_id"), 0, QString())->SetVisible(false);
    AddText(qry_auftr_doku, QStringLiteral("sprache"), 2, QStringLiteral("Sprache"));
    AddText(qry_auftr_doku, QStringLiteral("titel"), 100, QStringLiteral("Titel"));
    AddFieldOfType(qry_auftr_doku, ftSmallint, QStringLiteral("revision"), 0, QStringLiteral("Revision"));
    // Adds six fields in pairs, from erstellt_durch and erstellt_am to geprueft_am. The names are
    // put together here and have to match the columns in the SELECT above.
    for (const char *who : {"erstellt", "revidiert", "geprueft"}) {
        AddText(qry_auftr_doku, QLatin1String(who) + QStringLiteral("_durch"), 20, QString());
        AddFieldOfType(qry_auftr_doku, ftDateTime, QLatin1String(who) + QStringLiteral("_am"), 0, QString());
    }
    AddText(qry_auftr_doku, QStringLiteral("pfad"), 250, QStringLiteral("Verzeichnis"));
    AddText(qry_auftr_doku, QStringLiteral("bemerkung"), 200, QStringLiteral("Bemerkung"));
    AddText(qry_auftr_doku, QStringLiteral("bereich"), 40, QStringLiteral("Bereich"));
    AddText(qry_auftr_doku, QStringLiteral("gruppe"), 40, QStringLiteral("Gruppe"));
    AddText(qry_auftr_doku, QStringLiteral("dokument"), 40, QStringLiteral("Dokument"));
    // The document query takes its :auftrag_id parameter from the current order row through this
    // link, so the order query has to be open with its row before the documents can be read.
    qry_auftr_doku->SetDataSource(ds_auftr);
    ds_auftr_doku = MakeSource(this, QStringLiteral("ds_auftr_doku"), qry_auftr_doku, false);
    // A second source on the same query: the navigator and the edit controller use this one, the
    // list and the detail fields use ds_auftr_doku. Both follow the same current row.
    ActiveDataSource = MakeSource(this, QStringLiteral("ActiveDataSource"), qry_auftr_doku, false);

    // A document cannot exist without an order. This check covers every way of inserting, whether
    // by navigator, drop or scan, since they all end in an insert on this query; Abort raises the
    // silent exception that stops the insert.
    qry_auftr_doku->BeforeInsert = [this](TDataSet *) {
        if (m_auftragId > 0 && qry_auftr->Active() && !qry_auftr->IsEmpty())
            return;
        MessageDlg(LangText(QStringLiteral("Geben Sie zuerst einen Auftrag ein!"),
                            QStringLiteral("Please enter an order no!")),
                   mtWarning, TMsgDlgButtons(mbOK));
        Abort();
    };
    qry_auftr_doku->OnNewRecord = [this](TDataSet *ds) {
        // The key is fetched when the record is started, not when it is posted, so the list can
        // identify the row by auftr_doku_id from the beginning.
        field(ds, "auftr_doku_id")->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_auftr_doku"), ds));
        field(ds, "auftrag_id")->SetAsInteger(m_auftragId);
        field(ds, "erstellt_am")->SetAsDateTime(Date());
    };
    // Post and delete share this handler, so each single change is written out at once. When
    // DropFiles posts several records, every one of them passes through here on its own.
    auto applied = [this](TDataSet *) { ExecTransaction({qry_auftr_doku}, kApplyUpdates); };
    qry_auftr_doku->AfterPost = applied;
    qry_auftr_doku->AfterDelete = applied;
    // Moving to another row brings the viewer up to date. While m_busy is set the call returns
    // without loading, which spares a reload for every row appended in a loop.
    qry_auftr_doku->AfterScroll = [this](TDataSet *) { RunGuarded(objectName(), [this] { ShowCurrentDocument(); }); };

    // The header shows the order, read only; the details edit the current document.
    for (QWidget *w : ui->pnl_header->findChildren<QWidget *>())
        if (auto *control = dynamic_cast<TDBControlBase *>(w)) {
            // The cast picks the data-bound controls out of all child widgets, so a control added
            // to this panel in the form design is connected without a change here.
            control->setDataSourceObject(ds_auftr);
            w->setProperty("ReadOnly", true);
        }
    for (QWidget *w : ui->tab_Details->findChildren<QWidget *>())
        if (auto *control = dynamic_cast<TDBControlBase *>(w))
            control->setDataSourceObject(ds_auftr_doku);
    // The key comes from OnNewRecord; typing over it would break the link between the list's items
    // and their records.
    ui->dbe_auftr_doku_id->setProperty("ReadOnly", true);
    ui->fne_pfad->SetDataSource(ds_auftr_doku);
    ui->fne_pfad->SetDataField(QStringLiteral("pfad"));
    ui->fne_pfad->kvcDataDirectory = GetDocScanDir();
}

void Tw_qs_wps_auftrag_doku_form::setUpList()
{
    TkvcDBListControl *list = ui->dlc_Doku;
    // One column for the title and seven for the texts that listItem supplies. A new column needs
    // a header, a width and an entry in listItem at the same position.
    list->setColumnCount(8);
    list->setHeaderLabels({QStringLiteral("Titel"), QStringLiteral("Revision"), QStringLiteral("Bereich"),
                           QStringLiteral("Gruppe"), QStringLiteral("Datum"), QStringLiteral("Bemerkung"),
                           QStringLiteral("Dokument"), QStringLiteral("Verzeichnis")});
    int column = 0;
    // Multiplying before dividing keeps the integer result exact: 150 becomes 225 and 250 becomes
    // 375.
    for (int width : {100, 80, 100, 100, 80, 150, 100, 250})
        list->setColumnWidth(column++, width * 3 / 2);
    list->SetkvcKeyFieldName(QStringLiteral("auftr_doku_id"));
    list->SetDataSource(ds_auftr_doku);
    list->SetkvcFlags(dblOpenFileDlgOnInsert | dblDeleteOnDel | dblOpenOnEnter | dblPMenuInsert | dblPMenuDelete
                      | dblPMenuOpen | dblEnableUpdateLCDS | dblEnableDataLink | dblAcceptFiles);
    list->SetViewStyle(vsReport);
    list->kvcAddListControlItemProc = [this](TListItem *item, TDataSet *ds, TAddListControlItemProcContext context,
                                             QString &fileName) { listItem(item, ds, context, fileName); };
    // Only the wording of the question is set here, with the title of the record about to go in
    // place of %1.
    list->kvcBeforeDeleteListControlItemProc = [](TListItem *, TDataSet *ds, TBeforeDeleteLCItemAction &action,
                                                  QString &message) {
        action = bdiMessage;
        message = LangText(QStringLiteral("Wollen Sie wirklich das Dokument \"%1\" entfernen ?"),
                           QStringLiteral("Do you really want to delete document \"%1\" ?"))
                      .arg(field(ds, "titel")->AsString());
    };
    list->OnDblClick = [this](QObject *) { RunGuarded(objectName(), [this] { OpenCurrentDocument(); }); };
    list->SetkvcGetClipboardFormatProc(
        [this](QObject *, const TkvcGetClipboardFormatEnumProc &add, void *data) { registerMailFormat(add, data); });
    list->SetkvcOnDropTargetHGlobalProc([this](QObject *, int format, const char *data, int length) {
        // The format number is 0 until registerMailFormat has run. Without the second test a drop
        // with format 0 would then be taken for a mail.
        if (format == m_mailFormat && m_mailFormat != 0)
            RunGuarded(objectName(), [&] { DropMail(data, length); });
    });
    list->Loaded();
    int style = 0;
    // Without a stored value the report view set above stays in force.
    if (ReadPrgStateInt(kViewStyleKey, kViewStyleIdent, style))
        list->SetViewStyle(IntegerToViewStyle(style));
}

// Moves data between a list item and a record, and the context gives the direction. For a dropped
// or inserted file the title and path are written to the record first and then shown in the item;
// for alcUpdateDS the text edited in the list goes back into the title and nothing else is
// touched.
void Tw_qs_wps_auftrag_doku_form::listItem(TListItem *item, TDataSet *ds, TAddListControlItemProcContext context,
                                           QString &fileName)
{
    if (context == alcDropFiles || context == alcInsert) {
        field(ds, "titel")->SetAsString(QFileInfo(fileName).fileName());
        field(ds, "pfad")->SetAsString(fileName);
    }
    if (context == alcUpdateDS) {
        field(ds, "titel")->SetAsString(item->text(0));
        return;
    }
    // The path is read through the path editor, which is bound to the current row of the document
    // query, not through ds. The item is therefore correct only while ds stands on that same row.
    const QString path = ui->fne_pfad->GetFieldFileName();
    if (context == alcDBEnum)
        fileName = path;
    // Sub-items count from the second column: index 0 is Revision, and index 3, the creation date,
    // lands under "Datum", the fifth header. The order here has to match the header labels in
    // setUpList.
    const QStringList texts = {field(ds, "revision")->AsString(),
                               field(ds, "bereich")->AsString(),
                               field(ds, "gruppe")->AsString(),
                               dateText(field(ds, "erstellt_am")),
                               field(ds, "bemerkung")->AsString(),
                               field(ds, "dokument")->AsString(),
                               path};
    item->setText(0, field(ds, "titel")->AsString());
    for (int i = 0; i < texts.size(); ++i)
        ListItemSetSubItem(item, i, texts[i]);
}

void Tw_qs_wps_auftrag_doku_form::setUpViewer()
{
    Tf_com_viewer_frame *viewer = ui->f_viewer;
    viewer->setKvcEnabledDocTypes(DocTypeBit(kvdStd) | DocTypeBit(kvdMulti) | DocTypeBit(kvdText) | DocTypeBit(kvdHTML)
                                  | DocTypeBit(kvdDXF) | DocTypeBit(kvdSVG) | DocTypeBit(kvdPDF) | DocTypeBit(kvdRTF));
    // PreviewDocuments passes this same function on to the scan dialog, so both recognise file
    // types alike.
    viewer->kvcGetKnownTypeFile = [](QObject *, const QString &file, TkvcGetKnownTypeFileFunContext context,
                                     QString &newFile, QString &extension) {
        return ViewHandlerGetKnownTypeFile(file, context == gdvIsServed ? 0 : 2, newFile, extension);
    };
    viewer->SetkvcOnDropFiles(
        [this](QObject *, QStringList &files) { RunGuarded(objectName(), [&] { DropFiles(files); }); });
    viewer->SetkvcGetClipboardFormatProc(
        [this](QObject *, const TkvcGetClipboardFormatEnumProc &add, void *data) { registerMailFormat(add, data); });
    viewer->SetkvcOnDropTargetHGlobalProc([this](QObject *, int format, const char *data, int length) {
        if (format == m_mailFormat && m_mailFormat != 0)
            RunGuarded(objectName(), [&] { DropMail(data, length); });
    });
    ApplyViewerSettings();
}

// The list and the viewer both register through this method and share m_mailFormat, which their
// drop handlers compare with. TYMED_HGLOBAL asks for the message as one memory block, the form in
// which DropMail receives it.
void Tw_qs_wps_auftrag_doku_form::registerMailFormat(const TkvcGetClipboardFormatEnumProc &add, void *data)
{
    m_mailFormat = add(data, 0, kMailFormatName, TYMED_HGLOBAL);
}

void Tw_qs_wps_auftrag_doku_form::setUpMenuAndNavigator()
{
    const QString unit = objectName();
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mnu_doku"));
    QMenu *extras = bar->addMenu(QStringLiteral("E&xtras"));
    extras->setObjectName(QStringLiteral("mnu_Extras"));
    auto add = [&](QMenu *menu, const char *name, const QString &text, std::function<void()> handler) {
        QAction *item = menu->addAction(text);
        item->setObjectName(QLatin1String(name));
        if (handler)
            connect(item, &QAction::triggered, this, GuardedSlot(unit, handler));
        return item;
    };
    mnu_Extras_SelectSource = add(extras, "mnu_Extras_SelectSource", QStringLiteral("&Quelle auswählen"),
                                  [this] { ui->f_viewer->SelectAcquireSource(); });
    mnu_Extras_Scan = extras->addMenu(QStringLiteral("&Scannen"));
    mnu_Extras_Scan->setObjectName(QStringLiteral("mnu_Extras_Scan"));
    m_scanPopup = new QMenu(this);
    m_scanPopup->setObjectName(QStringLiteral("pm_Scan"));
    // The same three commands are built twice, for the main menu and for the popup under the
    // navigator's scan button. Only the main menu's actions are kept in members; UpdateScanActions
    // reaches the others through the popup's own action list.
    for (QMenu *menu : {mnu_Extras_Scan, m_scanPopup}) {
        const bool main = menu == mnu_Extras_Scan;
        QAction *scanNew = add(menu, main ? "mnu_Extras_ScanNew" : "pm_ScanNew",
                               QStringLiteral("Neues Dokument scannen"), [this] { ScanNewDocument(); });
        QAction *replace =
            add(menu, main ? "mnu_Extras_ScanReplace" : "pm_ScanReplace",
                QStringLiteral("Neues Dokument scannen und aktuelles ersetzen"), [this] { ScanAndReplaceDocument(); });
        QAction *append =
            add(menu, main ? "mnu_Extras_ScanAppend" : "pm_ScanAppend",
                QStringLiteral("Neues Dokument scannen und als neue Seite an aktuelles Dokument anhängen"),
                [this] { ScanNextPage(); });
        append->setVisible(false);
        if (main) {
            mnu_Extras_ScanNew = scanNew;
            mnu_Extras_ScanReplace = replace;
            mnu_Extras_ScanAppend = append;
        }
    }
    mnu_Extras_Preview =
        add(extras, "mnu_Extras_Preview", QStringLiteral("Vorschau der Dokumente..."), [this] { PreviewDocuments(); });
    QMenu *exportMenu = extras->addMenu(QStringLiteral("aktuelle Liste ausgeben in"));
    exportMenu->setObjectName(QStringLiteral("mnu_Extras_Export"));
    for (const char *name : {"mnu_Extras_Export_MSExcel", "mnu_Extras_Export_MSWord", "mnu_Extras_Export_MSAccess"})
        add(exportMenu, name, QString::fromLatin1(name + 17).replace(QLatin1String("MS"), QLatin1String("MS ")), {});
    if (layout())
        layout()->setMenuBar(bar);

    TwwDBNavigator *navigator = ui->DBNavigator1;
    AddNavButtons(navigator, kNavButtons);
    navigator->SetDataSource(ActiveDataSource);
    // The unit name and the handler are captured by value because the click comes long after this
    // function has returned and its local variables are gone.
    auto onClick = [navigator, unit](const char *name, std::function<void()> handler) {
        if (TwwNavButton *b = navigator->ButtonByName(QLatin1String(name)))
            b->OnClick = [unit, handler](QObject *) { RunGuarded(unit, handler); };
    };
    // A new document starts from its file: the list's dialog appends one per chosen file.
    onClick("navb_Insert", [this] {
        // The permission is asked before the file dialog opens, so the user does not pick files
        // that could not be added afterwards.
        if (NECanInsert(NE, qry_auftr_doku))
            ui->dlc_Doku->InsertFilesFromDialog();
    });
    onClick("navb_CopyRow", [this] { CopyDocument(); });
    onClick("navb_Refresh", [this] { NERefreshData(NE, 2); });
    onClick("navb_Scan", [this, navigator] {
        if (TwwNavButton *b = navigator->ButtonByName(QStringLiteral("navb_Scan")))
            m_scanPopup->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    onClick("navb_Preview", [this] { PreviewDocuments(); });
    onClick("navb_CloseWindow", [this] { close(); });
}

// Does the part of the setup that needs the edit controller. NE has to be initialised before its
// handlers are replaced and before EditingAllowed is read for the list and the viewer.
void Tw_qs_wps_auftrag_doku_form::FormCreate()
{
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework && framework->defaultImageList()) {
        ui->DBNavigator1->SetImages(framework->defaultImageList());
        if (auto *bar = findChild<QMenuBar *>(QStringLiteral("mnu_doku")))
            SetMenuImages(bar, framework->defaultImageList());
    }
    InitEditController(TNEoptions(), ActiveDataSource);
    NESetButtonImage(NE, ui->DBNavigator1->ButtonByName(QStringLiteral("navb_CloseWindow")), kpicClose, false);
    NESetButtonImage(NE, ui->DBNavigator1->ButtonByName(QStringLiteral("navb_Scan")), kpicScan, false);
    // The handler that is already installed is kept and called first, since assigning a new one
    // would otherwise switch off what it does.
    TNEChangeEvent previousChange = NE.OnChange;
    NE.OnChange = [this, previousChange](TNEresources *resources, quint8 reason) {
        if (previousChange)
            previousChange(resources, reason);
        // The list and the viewer take changes only while editing is allowed.
        ui->dlc_Doku->SetEditable(NE.EditingAllowed);
        ui->f_viewer->SetAcceptFiles(NE.EditingAllowed);
        UpdateScanActions();
    };
    NE.OnCommand = [this](int command, TMessageEvent &) {
        if (command == kShowAllRecords) {
            // Drops the search conditions as ClearFilter does, but leaves the current tab and the
            // order restriction alone.
            qry_auftr_doku->SetWhere2(QString());
            reopenDocuments();
        }
        return false;
    };
    for (TDataSource *source : {ds_auftr, ds_auftr_doku, ActiveDataSource}) {
        // Each source keeps its own earlier handler in the capture. The order source is included
        // because the scan commands also depend on whether an order is loaded.
        TNotifyEvent previous = source->OnStateChange;
        source->OnStateChange = [this, previous](QObject *sender) {
            if (previous)
                previous(sender);
            UpdateScanActions();
        };
    }
    // The change handler runs only on later changes, so the starting state is applied once by
    // hand.
    ui->dlc_Doku->SetEditable(NE.EditingAllowed);
    ui->f_viewer->SetAcceptFiles(NE.EditingAllowed);
    if (MainForm && MainForm->WPSImagesList)
        SetFormImage(MainForm->WPSImagesList, 9);
    ui->pc_doku->setCurrentWidget(ui->tab_Liste);
    UpdateScanActions();
    SetWindowState(wsMaximized);
}

void Tw_qs_wps_auftrag_doku_form::closeEvent(QCloseEvent *event)
{
    // The edit controller settles unsaved changes first. If it refuses, the event is ignored and
    // the window stays open with the record untouched.
    if (!NEQuerySave(NE, 0)) {
        event->ignore();
        return;
    }
    TkvcStdForm::closeEvent(event);
}

void Tw_qs_wps_auftrag_doku_form::SetAuftrag(int auftragId)
{
    // The id is stored before the queries open because BeforeInsert and OnNewRecord rely on it,
    // and not on the order row, for the new record's auftrag_id.
    m_auftragId = auftragId;
    qry_auftr->Close();
    qry_auftr->SetWhere3(QStringLiteral("auftrag_id=%1").arg(auftragId));
    // The order is opened before the documents, since its row supplies their parameter. Only then
    // are the list, the scan commands and the viewer refreshed from the new data.
    OpenDataSet(qry_auftr);
    OpenDataSet(qry_auftr_doku);
    ui->dlc_Doku->RefreshItems();
    UpdateScanActions();
    ShowCurrentDocument();
}

void Tw_qs_wps_auftrag_doku_form::SetOrderCaption(const QString &caption)
{
    m_orderCaption = caption;
    SetCaption(caption);
}

void Tw_qs_wps_auftrag_doku_form::SetLanguage(quint16 language)
{
    // The order's caption is set again after the base class has switched the language, so the
    // window still names its order. With no caption stored, the base class's result stands.
    TkvcStdForm::SetLanguage(language);
    if (!m_orderCaption.isEmpty())
        SetCaption(m_orderCaption);
}

void Tw_qs_wps_auftrag_doku_form::ApplyViewerSettings()
{
    ui->f_viewer->SetMonitorSize(GetViewerMonitorSize());
    ui->f_viewer->setKvcScaleKind(GetViewerStartScale());
}

// Makes the name for a new file in the AUFTRAG folder below the scan directory, for scans and
// mails alike. The extension may come with or without a dot: ".pdf" and "pdf" give the same
// result, and an empty one becomes "tiff".
QString Tw_qs_wps_auftrag_doku_form::ScanFileName(const QString &extension)
{
    QString ext = extension;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (ext.isEmpty())
        ext = QStringLiteral("tiff");
    QString file;
    MakeArchiveFileName(GetDocScanDir() + QStringLiteral("/AUFTRAG"), 0, ext, file, QStringLiteral("scan"), Date());
    return file;
}

bool Tw_qs_wps_auftrag_doku_form::viewerPageShown() const
{
    return ui->pc_doku->currentWidget() == ui->tab_Ansicht;
}

void Tw_qs_wps_auftrag_doku_form::ShowCurrentDocument()
{
    // Nothing is loaded while the viewer's tab is hidden. Switching to that tab calls this method
    // again, so the document is loaded when it is first needed.
    if (m_busy || !viewerPageShown() || !qry_auftr_doku->Active())
        return;
    // With no record there is no file, and the empty path clears the viewer. A record just being
    // inserted into an empty list is the exception, because its path may already be filled in.
    const QString path =
        qry_auftr_doku->IsEmpty() && qry_auftr_doku->State() != dsInsert ? QString() : ui->fne_pfad->GetFieldFileName();
    ui->f_viewer->LoadFile(path);
}

// Scanning needs both a loaded order and permission to edit. The result depends on the query and
// on NE, so this has to run again after a change to either; the handlers set in FormCreate and the
// call in SetAuftrag see to that.
void Tw_qs_wps_auftrag_doku_form::UpdateScanActions()
{
    const bool allowed = qry_auftr->Active() && !qry_auftr->IsEmpty() && NE.EditingAllowed;
    for (QAction *item : {mnu_Extras_ScanNew, mnu_Extras_ScanReplace, mnu_Extras_ScanAppend})
        if (item)
            item->setEnabled(allowed);
    if (mnu_Extras_Scan)
        mnu_Extras_Scan->setEnabled(allowed);
    for (QAction *item : m_scanPopup->actions())
        item->setEnabled(allowed);
    if (TwwNavButton *b = ui->DBNavigator1->ButtonByName(QStringLiteral("navb_Scan")))
        b->setEnabled(allowed);
}

void Tw_qs_wps_auftrag_doku_form::DropFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    TDataSet *ds = qry_auftr_doku;
    // One file for the document being written that has no file yet: its path.
    if (files.size() == 1 && (ds->State() == dsEdit || ds->State() == dsInsert)
        && field(ds, "pfad")->AsString().isEmpty()) {
        // Only the path is set; a title already typed is kept and the record stays open for
        // editing.
        ui->fne_pfad->SetFieldFileName(files.first());
        return;
    }
    // A record still being edited has to be settled before others are appended. If that or the
    // insert is refused, none of the dropped files is taken.
    if (!QuerySaveDataSet(ds, 0) || !NECanInsert(NE, ds))
        return;
    {
        // Every append and path change would otherwise load a file into the viewer. The guard
        // resets the flag even when an insert is aborted by an exception.
        m_busy = true;
        const auto idle = qScopeGuard([this] { m_busy = false; });
        for (const QString &file : files) {
            ds->Append();
            ui->fne_pfad->SetFieldFileName(file);
            field(ds, "titel")->SetAsString(QFileInfo(file).fileName());
            // Three dropped files give three posted records, each titled with its file name. A
            // single file leaves its record open so that the user can complete the details before
            // saving.
            if (files.size() > 1)
                ds->Post();
        }
    }
    // This has to stay outside the block above: while m_busy is set the call would return without
    // showing anything.
    ShowCurrentDocument();
}

void Tw_qs_wps_auftrag_doku_form::DropMail(const char *data, int length)
{
    // Both questions come before the message is written, so a refused insert leaves no stray file
    // in the archive folder.
    if (!QuerySaveDataSet(qry_auftr_doku, 0) || !NECanInsert(NE, qry_auftr_doku))
        return;
    const QString file = ScanFileName(QStringLiteral("eml"));
    // A message that is not on disk makes no document.
    if (!WriteBufferToNewFile(file, data, length)) {
        MessageDlg(LangText(QStringLiteral("Die E-Mail kann nicht in der Datei \"%1\" gespeichert werden. Es wurde "
                                           "kein Dokument angelegt."),
                            QStringLiteral("The e-mail cannot be stored in the file \"%1\". No document was created."))
                       .arg(file),
                   mtError, TMsgDlgButtons(mbOK));
        return;
    }
    QString title;
    std::unique_ptr<TkvcDocViewHandler> handler;
    // The subject of the stored message becomes the title. If no handler can be made, or the
    // subject is missing or blank, the file name takes its place.
    if (CreateViewHandler(file, handler) && handler)
        handler->GetDescription(QStringLiteral("Subject"), QString(), title);
    title = title.trimmed();
    if (title.isEmpty())
        title = QFileInfo(file).fileName();
    qry_auftr_doku->Append();
    ui->fne_pfad->SetFieldFileName(file);
    // The titel field is defined with 100 characters, so a longer subject is cut to fit.
    field(qry_auftr_doku, "titel")->SetAsString(title.left(100));
}

void Tw_qs_wps_auftrag_doku_form::ScanNewDocument()
{
    Tf_com_viewer_frame *viewer = ui->f_viewer;
    // The scanner is checked first, so without a usable one the user is not asked to save
    // anything.
    if (!viewer->InitAcquire())
        return;
    if (!QuerySaveDataSet(qry_auftr_doku, 0) || !NECanInsert(NE, qry_auftr_doku))
        return;
    const QString file = ScanFileName(GetAcquireDefaultExt());
    // The tab changes before m_busy is set, so the current document may still be loaded here; from
    // then on the viewer is left to the scan.
    ui->pc_doku->setCurrentWidget(ui->tab_Ansicht);
    bool scanned = false;
    {
        m_busy = true;
        const auto idle = qScopeGuard([this] { m_busy = false; });
        scanned = viewer->AcquireDocument(file);
        // The record is appended only after a successful scan, so a cancelled one leaves no empty
        // document behind.
        if (scanned) {
            qry_auftr_doku->Append();
            ui->fne_pfad->SetFieldFileName(file);
        }
    }
}

void Tw_qs_wps_auftrag_doku_form::ScanAndReplaceDocument()
{
    Tf_com_viewer_frame *viewer = ui->f_viewer;
    if (!viewer->InitAcquire() || qry_auftr_doku->IsEmpty())
        return;
    // Declared before the busy guard and therefore run after it: m_busy is false again when the
    // tab changes, and ShowCurrentDocument can load the result. It also runs when the user answers
    // No.
    const auto showPage = qScopeGuard([this] { ui->pc_doku->setCurrentWidget(ui->tab_Ansicht); });
    const QString path = ui->fne_pfad->GetFieldFileName();
    if (!path.isEmpty()) {
        const QString title = field(qry_auftr_doku, "titel")->AsString();
        const QString question =
            QFileInfo::exists(path)
                ? QStringLiteral("Current document \"%1\" has linked file \"%2\"\r\nDiscard old file ?")
                : QStringLiteral("Current document \"%1\" has linked unrecognized file \"%2\"\r\nDiscard old file ?");
        // The two-argument form replaces both markers in one pass, so a title that itself contains
        // "%2" is not filled with the path.
        if (MessageDlg(question.arg(title, path), mtWarning, TMsgDlgButtons(mbYes) | mbNo) != mrYes)
            return;
    }
    const QString file = ScanFileName(GetAcquireDefaultExt());
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    // After a failed or cancelled scan the record has not been put into edit mode and still points
    // to its previous file.
    if (!viewer->AcquireDocument(file))
        return;
    EditIfBrowsing(qry_auftr_doku);
    // The old file stays on disk.
    ui->fne_pfad->SetFieldFileName(file);
}

void Tw_qs_wps_auftrag_doku_form::ScanNextPage()
{
    Tf_com_viewer_frame *viewer = ui->f_viewer;
    if (!viewer->InitAcquire())
        return;
    viewer->AcquireNextPage();
    ui->pc_doku->setCurrentWidget(ui->tab_Ansicht);
}

void Tw_qs_wps_auftrag_doku_form::PreviewDocuments()
{
    Tf_com_viewer_frame *viewer = ui->f_viewer;
    // An .xls file is unloaded from the viewer before the dialog opens. The suffix is compared in
    // upper case, so "xls" and "XLS" match, while "xlsx" does not.
    if (QFileInfo(viewer->LoadedFileName()).suffix().toUpper() == QLatin1String("XLS"))
        viewer->LoadFile(QString());
    const int page = ui->pc_doku->indexOf(ui->tab_Ansicht);
    // With its tab hidden the viewer page is not current, so ShowCurrentDocument loads nothing
    // while the dialog moves through the records. The guard shows the tab again however the dialog
    // ends.
    ui->pc_doku->setTabVisible(page, false);
    const auto back = qScopeGuard([this, page] {
        ui->pc_doku->setTabVisible(page, true);
        ShowCurrentDocument();
    });
    const QString number = qry_auftr->Active() ? field(qry_auftr, "auftrags_nr")->AsString() : QString();
    // The dialog works on the form's own document query, not on a copy, so a move or change made
    // there applies to this window's records. New files get their names from ScanFileName, as
    // scans made in the window do.
    ShowScanDialog(
        this, qry_auftr_doku, QStringLiteral("auftr_doku_id"), QStringLiteral("titel"), QStringLiteral("dokument"),
        QStringLiteral("pfad"), GetDocScanDir(),
        LangText(QStringLiteral("Eingescannte Dokumente: für %1"), QStringLiteral("Scanned documents: for %1"))
            .arg(number),
        NE.EditingAllowed ? kScanDialogEditable : kScanDialogReadOnly,
        [](const QString &extension, QString &fileName) { fileName = ScanFileName(extension); }, GetViewerMonitorSize(),
        viewer->kvcGetKnownTypeFile, nullptr, nullptr);
}

void Tw_qs_wps_auftrag_doku_form::reopenDocuments()
{
    // A changed condition takes effect only when the query is opened again; the list items are
    // then rebuilt from the new rows.
    qry_auftr_doku->Close();
    OpenDataSet(qry_auftr_doku);
    ui->dlc_Doku->RefreshItems();
}

// Joins the filled search fields with AND: id 12 and a title text give "auftr_doku_id=12 AND"
// followed by the title condition. If all fields are empty the condition is empty too, and every
// document of the order is listed.
void Tw_qs_wps_auftrag_doku_form::ApplyFilter()
{
    QStringList conditions;
    const QString id = ui->se_auftr_doku_id->text().trimmed();
    if (!id.isEmpty()) {
        // The key is compared as a number; anything else is refused before it reaches the query.
        bool isNumber = false;
        // toInt also fails for a number beyond the int range, so that gets the same message as
        // letters do. The method then returns before SetWhere2, leaving the previous filter and
        // list in place.
        const int key = id.toInt(&isNumber);
        if (!isNumber) {
            MessageDlg(LangText(QStringLiteral("Die Dokument-Id \"%1\" ist keine Zahl."),
                                QStringLiteral("The document id \"%1\" is not a number."))
                           .arg(id),
                       mtWarning, TMsgDlgButtons(mbOK));
            ui->se_auftr_doku_id->setFocus();
            return;
        }
        conditions << QStringLiteral("auftr_doku_id=%1").arg(key);
    }
    const struct
    {
        QLineEdit *edit;
        const char *column;
    } texts[] = {{ui->se_titel, "titel"},
                 {ui->se_bereich, "bereich"},
                 {ui->se_gruppe, "gruppe"},
                 {ui->se_dokument, "dokument"}};
    for (const auto &t : texts)
        if (!t.edit->text().isEmpty())
            conditions << SQLCondLike(t.edit->text(), QLatin1String(t.column)).trimmed();
    qry_auftr_doku->SetWhere2(conditions.join(QStringLiteral(" AND ")));
    reopenDocuments();
    ui->pc_doku->setCurrentWidget(ui->tab_Liste);
}

// Lifts the filter but keeps the typed search texts, so they can be applied again.
// ClearSearchFields is the counterpart: it empties the fields and leaves the listed documents
// alone until the next ApplyFilter.
void Tw_qs_wps_auftrag_doku_form::ClearFilter()
{
    qry_auftr_doku->SetWhere2(QString());
    reopenDocuments();
    ui->pc_doku->setCurrentWidget(ui->tab_Liste);
}

void Tw_qs_wps_auftrag_doku_form::ClearSearchFields()
{
    for (QLineEdit *edit : {ui->se_auftr_doku_id, ui->se_titel, ui->se_bereich, ui->se_gruppe, ui->se_dokument})
        edit->clear();
}

void Tw_qs_wps_auftrag_doku_form::CopyDocument()
{
    // Source and target of the copy are the same query, so an edit in progress has to be settled
    // first. If that is refused, nothing is copied.
    if (!QuerySaveDataSet(qry_auftr_doku, kCopyQuerySave))
        return;
    // The data source stays connected: the list and the details follow the copy.
    CopyRecord(qry_auftr_doku, qry_auftr_doku, QStringLiteral("-auftr_doku_id"), nullptr, {}, {},
               TkvcCopyOptions(cpoAllFields | cpoPatterns));
}

bool Tw_qs_wps_auftrag_doku_form::OpenCurrentDocument()
{
    if (!qry_auftr_doku->Active() || qry_auftr_doku->IsEmpty())
        return false;
    const QString path = ui->fne_pfad->GetFieldFileName();
    const QFileInfo info(path);
    // A path that leads to a folder exists but is not a file, so it is refused with the same
    // message as a missing one.
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        MessageDlg(LangText(QStringLiteral("Die Datei \"%1\" ist nicht vorhanden."),
                            QStringLiteral("The file \"%1\" does not exist."))
                       .arg(path),
                   mtWarning, TMsgDlgButtons(mbOK));
        return false;
    }
    return OpenDocumentFile(info.absoluteFilePath());
}

Tw_qs_wps_auftrag_doku_form *ShowAuftragDokuForm(int auftragId, const QString &auftragsNr)
{
    // At most one window is open. A later call for another order reuses it and only changes its
    // caption and data.
    if (!w_qs_wps_auftrag_doku_form) {
        try {
            w_qs_wps_auftrag_doku_form = CreateForm<Tw_qs_wps_auftrag_doku_form>();
        } catch (const std::exception &e) {
            // A form that cannot be created is reported here and null is returned, so callers have
            // to test the result before using it.
            ReportMasterFormFailure(e, Tw_qs_wps_auftrag_doku_form::staticMetaObject.className());
            return nullptr;
        }
    }
    Tw_qs_wps_auftrag_doku_form *form = w_qs_wps_auftrag_doku_form;
    form->SetOrderCaption(QStringLiteral("Dokumente zum Auftrag ") + auftragsNr);
    form->SetAuftrag(auftragId);
    ActivateMasterForm(form);
    // The window bar and the main window's title show the order too.
    if (MainForm)
        MainForm->WindowBarFormChanged(form);
    return form;
}
