/*
 * Runs the window of the orders: a grid and a detail panel over one query, with commands to open
 * an order's WPS and documents, copy it and print all its WPS. LoadResource builds the controls,
 * the query and the menus; FormCreate then opens the query and starts the edit controller. From
 * then on every move to another order goes through AfterScroll to FollowCurrentOrder, which
 * carries the order id to the two dependent windows and updates the button pictures. The flag
 * Copying holds this back while an order is being copied.
 */
#include "welding/wps/w_qs_wps_auftrag.h"

#include "ui_w_qs_wps_auftrag.h"

#include "welding/masterdata/w_qs_man_base.h"
#include "welding/pqr/w_fi_wps_auftrag_doku.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"
#include "welding/wps/r_evt_wps_all.h"
#include "welding/wps/w_qs_wps_copy.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common/utlNavButtons.h"
#include "common/utlStdDataSets.h"
#include "common/utlStdGrid.h"
#include "common/utlStdReport.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/vcl/Menus.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>

// Q_INIT_RESOURCE has to be used outside any namespace, which is why it sits in a global function
// of its own. The constructor calls it before LoadResource sets up the controls that may use the
// pictures.
static void initOrderResources()
{
    Q_INIT_RESOURCE(w_qs_wps_auftrag);
}

QPointer<Tw_qs_wps_auftrag_form> w_qs_wps_auftrag_form;

namespace {

const QString kUnit = QStringLiteral("w_qs_wps_auftrag");

// The order "Muster" holds the standard and preliminary WPS; it never shows here.
const char *const kOrderSelect =
    "SELECT auftrag_id, auftrags_nr, benennung, kennwort, kunde, pqr_nr, zeichnungs_nr, eingabedatum, bemerkung"
    " FROM kv.qs_auftr WHERE ((auftrags_nr <> 'Muster') OR (auftrags_nr IS NULL)) ORDER BY auftrags_nr";

// One field of the order query. Size is used for text fields only, and a Label of nullptr leaves
// the field without a caption.
struct TOrderField
{
    const char *Name;
    int Size;
    const char *Label;
    TFieldType Type = ftWideString;
};
const TOrderField kFields[] = {
    {"auftrag_id", 0, nullptr, ftInteger},
    {"auftrags_nr", 20, "Auftrags-Nr."},
    {"benennung", 30, "Auftragsbenennung"},
    {"kennwort", 40, "Kennwort"},
    {"kunde", 20, "Kunde"},
    {"pqr_nr", 40, "PQR-Nr.:"},
    {"zeichnungs_nr", 40, "Zeichnungs-Nr.:"},
    {"eingabedatum", 0, "Eingabedatum", ftDateTime},
    {"bemerkung", 200, "Bemerkung"},
};

// Each entry holds field name, column width and title, separated by tabs. The field names must
// match those in kFields.
const QStringList kColumns = {
    QStringLiteral("auftrags_nr\t14\tAuftrags-Nr."),  QStringLiteral("benennung\t22\tAuftragsbenennung"),
    QStringLiteral("kennwort\t16\tKennwort"),         QStringLiteral("kunde\t18\tKunde"),
    QStringLiteral("pqr_nr\t14\tPQR-Nr.:"),           QStringLiteral("zeichnungs_nr\t16\tZeichnungs-Nr.:"),
    QStringLiteral("eingabedatum\t14\tEingabedatum"), QStringLiteral("bemerkung\t40\tBemerkung")};

// The names are the link to the code: buildMenus attaches the click handlers by them and
// setPicture finds the buttons by them, so a renamed button has to be changed in those places too.
const TkvcNavButtonDef kOwnButtons[] = {
    {nbsCustom, "navb_Separator_auftrag", ""},
    {nbsCustom, "navb_OpenWPSElectric", "Schweißanweisungen zum aktuellen Auftrag"},
    {nbsCustom, "navb_OpenDoku", "Dokumente zum aktuellen Auftrag"},
};

// The pictures of the two buttons, for an order with and without entries.
// (The framework list's picture 62 is the scan dialog's "no border".)
enum TOrderPicture : int {
    kpicOrderWithoutWps = 122,
    kpicOrderWithWps = 123,
    kpicOrderWithoutDocuments = 124,
    kpicOrderWithDocuments = 125,
};

// The window's icon in the main window's WPS pictures.
constexpr int kOrderFormImage = 4;
// The save question before copying: no No while inserting.
constexpr quint8 kCopyQuerySave = qsfNoNoWhileInserting;
constexpr int kTitleSortFlags = gsfStoreAfterToggle | gsfKeepRecord;
// ExecTransaction: apply the query's pending updates.
constexpr quint8 kApplyUpdates = 2;

} // namespace

// Sets only the window's kind and name. The controls do not exist until LoadResource has run, so
// ui is still null after construction.
Tw_qs_wps_auftrag_form::Tw_qs_wps_auftrag_form(QWidget *parent) : TkvcStdForm(parent)
{
    initOrderResources();
    setObjectName(QStringLiteral("Tw_qs_wps_auftrag_form"));
    SetFormStyle(fsMDIChild);
    OldCreateOrder = true;
}

Tw_qs_wps_auftrag_form::~Tw_qs_wps_auftrag_form()
{
    // Cleared by hand because the QPointer empties itself only in the base class destructors;
    // until then the calls below could still reach this half-destroyed window through it.
    if (w_qs_wps_auftrag_form == this)
        w_qs_wps_auftrag_form = nullptr;
    // ui is null when the window goes before LoadResource ran; then there is no grid whose layout
    // could be saved.
    if (ui)
        SaveGridLayout(ui->wwDBGrid1);
    ReportOwnerDestroyed(this);
    // The customer WPS belong to this window's orders: their window goes with it.
    if (w_qs_wps_customer_form)
        w_qs_wps_customer_form->close();
    if (w_qs_wps_auftrag_doku_form)
        w_qs_wps_auftrag_doku_form->close();
    // The controller is set up late in FormCreate, so a window destroyed earlier has nothing to
    // close here.
    if (NE.IsSetUp())
        NEFormClose(NE);
    // Takes the grid and the panel's controls off the query while all of them still exist; they
    // are destroyed only after this body.
    if (wds_qs_auftr)
        wds_qs_auftr->SetDataSet(nullptr);
}

// The order matters: buildDataSet binds controls that setupUi creates, and buildMenus needs both
// the actions from ui and the data source.
void Tw_qs_wps_auftrag_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_wps_auftrag_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Aufträge"));
    buildDataSet();
    buildMenus();
}

void Tw_qs_wps_auftrag_form::buildDataSet()
{
    wqry_qs_auftr = MakeQuery(this, QStringLiteral("wqry_qs_auftr"), QString::fromUtf8(kOrderSelect));
    if (DataMod)
        wqry_qs_auftr->SetConnection(DataMod->db_ADO);
    // Chooses the helper by type: the integer becomes the key field, texts get their size, and the
    // one remaining type, the date, is added without a size.
    for (const TOrderField &f : kFields) {
        const QString name = QString::fromLatin1(f.Name);
        const QString label = f.Label ? QString::fromUtf8(f.Label) : QString();
        if (f.Type == ftInteger)
            AddKey(wqry_qs_auftr, name);
        else if (f.Type == ftWideString)
            AddText(wqry_qs_auftr, name, f.Size, label);
        else
            AddFieldOfType(wqry_qs_auftr, f.Type, name, 0, label);
    }
    wds_qs_auftr = MakeSource(this, QStringLiteral("wds_qs_auftr"), wqry_qs_auftr);

    wqry_qs_auftr->OnNewRecord = [this](TDataSet *ds) { orderNewRecord(ds); };
    wqry_qs_auftr->BeforePost = [this](TDataSet *ds) { orderBeforePost(ds); };
    // Posting and deleting leave their change pending in the query, so each is followed at once by
    // the call that applies it to the database.
    wqry_qs_auftr->AfterPost = [](TDataSet *ds) { ExecTransaction({ds}, kApplyUpdates); };
    wqry_qs_auftr->AfterDelete = [](TDataSet *ds) { ExecTransaction({ds}, kApplyUpdates); };
    // A copy can move through several records; the dependent windows and counts are left alone
    // meanwhile, and CopyOrder brings them up to date once at its end.
    wqry_qs_auftr->AfterScroll = [this](TDataSet *) {
        if (!Copying)
            RunGuarded(kUnit, [this] { FollowCurrentOrder(); });
    };

    // Each data control of the panel is named after its field.
    for (QWidget *w : ui->pnl_Details->findChildren<QWidget *>())
        if (auto *control = dynamic_cast<TDBControlBase *>(w)) {
            control->setDataSourceObject(wds_qs_auftr);
            // Cuts the four-character prefix: "dbe_kunde" is bound to "kunde" and "cat_benennung"
            // to "benennung". A data control in this panel must therefore keep a prefix of that
            // length and the exact field name.
            control->setDataField(w->objectName().mid(4));
        }
    ui->cat_benennung->SetCatergory(QStringLiteral("K_AUFTRAGSBENENNUNG"));

    TwwDBGrid *grid = ui->wwDBGrid1;
    // With this off, the grid takes widths and titles from kColumns instead of from the fields'
    // own settings.
    grid->SetUseTFields(false);
    grid->SetSelected(kColumns);
    grid->SetTitleButtons(true);
    grid->SetDataSource(wds_qs_auftr);
    grid->OnTitleButtonClick = [this](QObject *, const QString &fieldName) {
        RunGuarded(kUnit, [&] {
            // Sorting can reload the rows, so an edit in progress is settled first; if the user
            // cancels, the sort order stays as it was.
            if (QuerySaveDataSource(wds_qs_auftr, 0))
                GridSortByField(ui->wwDBGrid1, fieldName, -1, kTitleSortFlags);
        });
    };
    grid->OnCalcTitleImage = [this](QObject *, TField *field, int &imageIndex) {
        // Moves the sort order value down to a picture index that starts at 0; the value 0 becomes
        // -1, which stands for no picture.
        imageIndex = int(GetGridFieldSortOrder(ui->wwDBGrid1, field)) - 1;
    };
}

void Tw_qs_wps_auftrag_form::buildMenus()
{
    TwwDBNavigator *nav = ui->DBNavigator;
    AddNavButtons(nav, kDataWindowNavButtons);
    AddNavButtons(nav, kOwnButtons);
    nav->SetDataSource(wds_qs_auftr);
    // Attaches a guarded handler to a button found by name and passes over a name the navigator
    // does not have. The handler is captured by copy because the parameter is gone when the click
    // comes.
    auto onClick = [nav](const char *name, std::function<void()> handler) {
        if (TwwNavButton *b = nav->ButtonByName(QLatin1String(name)))
            b->OnClick = [handler](QObject *) { RunGuarded(kUnit, handler); };
    };
    onClick("navb_OpenWPSElectric", [this] { OpenWpsElectric(); });
    // The row copy button and the kcmCopy command pass true, the Extras item passes false; the
    // value goes on unchanged to CopyAuftrag.
    onClick("navb_CopyRow", [this] { CopyOrder(true); });
    onClick("navb_CloseWindow", [this] { close(); });
    onClick("navb_OpenDoku", [this] { showOrderDocuments(); });

    auto *bar = new QMenuBar(this);
    // FormCreate finds the menu bar by this name to give it its pictures.
    bar->setObjectName(QStringLiteral("mnu_auftrag"));
    layout()->setMenuBar(bar);
    QMenu *extras = bar->addMenu(QStringLiteral("E&xtras"));
    extras->setObjectName(QStringLiteral("mnu_Extras"));
    extras->addAction(ui->mnu_Extras_OpenWPSElectric);
    extras->addAction(ui->mnu_Extras_OpenDoku);
    extras->addSeparator();
    extras->addAction(ui->mnu_Extras_CopyOrder);
    extras->addAction(ui->mnu_Extras_PrintAllWPS);
    QMenu *exportMenu = extras->addMenu(QStringLiteral("aktuelle Liste ausgeben in"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("mnu_Extras_Export"));
    exportMenu->addAction(ui->mnu_Extras_Export_MSExcel);
    exportMenu->addAction(ui->mnu_Extras_Export_MSWord);
    exportMenu->addAction(ui->mnu_Extras_Export_MSAccess);
    extras->addAction(ui->mnu_GenerateXML1);
    ui->mnu_GenerateXML1->setVisible(false);
    // Copying an order writes: only while editing is allowed.
    connect(extras, &QMenu::aboutToShow, this, [this] { ui->mnu_Extras_CopyOrder->setEnabled(NE.EditingAllowed); });

    connect(ui->mnu_Extras_OpenWPSElectric, &QAction::triggered, this,
            GuardedSlot(kUnit, [this] { OpenWpsElectric(); }));
    connect(ui->mnu_Extras_OpenDoku, &QAction::triggered, this, GuardedSlot(kUnit, [this] { showOrderDocuments(); }));
    connect(ui->mnu_Extras_CopyOrder, &QAction::triggered, this, GuardedSlot(kUnit, [this] { CopyOrder(false); }));
    connect(ui->mnu_Extras_PrintAllWPS, &QAction::triggered, this, GuardedSlot(kUnit, [this] { PrintAllWps(); }));
}

void Tw_qs_wps_auftrag_form::FormCreate()
{
    Copying = false;
    // The stored sort is restored before the query is opened and the column layout afterwards, so
    // the rows are first loaded with the sort already set.
    RestoreGridSort(ui->wwDBGrid1, false);
    OpenDataSet(wqry_qs_auftr);
    RestoreGridLayout(ui->wwDBGrid1);
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework && framework->defaultImageList()) {
        ui->DBNavigator->SetImages(framework->defaultImageList());
        if (auto *bar = findChild<QMenuBar *>(QStringLiteral("mnu_auftrag")))
            SetMenuImages(bar, framework->defaultImageList());
    }
    // Runs after buildDataSet has named the category and the query is open, so the category boxes
    // can fill themselves.
    for (auto *c : findChildren<TwwCateg *>())
        c->Loaded();
    // Returning true reports the command as done; every command other than kcmCopy returns false
    // and is left to the controller.
    NE.OnCommand = [this](int command, TMessageEvent &) {
        if (command == kcmCopy) {
            CopyOrder(true);
            return true;
        }
        return false;
    };
    InitEditController(TNEoptions(), wds_qs_auftr);
    NESetButtonImage(NE, ui->DBNavigator->ButtonByName(QStringLiteral("navb_CloseWindow")), kpicClose, false);
    if (MainForm && MainForm->WPSImagesList)
        SetFormImage(MainForm->WPSImagesList, kOrderFormImage);
    SetWindowState(wsMaximized);
    // Sets the pictures for the order the window starts on. With an empty list the id is 0 and
    // both buttons show their "without" picture.
    FollowCurrentOrder();
}

// The conditions are tested from left to right: a report that forbids closing leaves both
// dependent windows open, and the document window is asked only after the customer WPS window has
// agreed to close. One refusal keeps this window open.
void Tw_qs_wps_auftrag_form::closeEvent(QCloseEvent *event)
{
    // A report of this window reads its orders; pending edits of the
    // customer WPS are asked about before their window goes with this one.
    if (!CanCloseReportOwner(this) || (w_qs_wps_customer_form && !w_qs_wps_customer_form->close())
        || (w_qs_wps_auftrag_doku_form && !w_qs_wps_auftrag_doku_form->close())) {
        event->ignore();
        return;
    }
    TkvcStdForm::closeEvent(event);
}

// --- the current order ----------------------------------------------------------------------------

int Tw_qs_wps_auftrag_form::CurrentAuftragId() const
{
    // An insert into an empty list is let through, so the new order's id is already returned
    // before its first post. In the other empty or closed cases the result is 0, which the callers
    // take as "no order".
    if (!wqry_qs_auftr || !wqry_qs_auftr->Active() || (wqry_qs_auftr->IsEmpty() && !IsInserting()))
        return 0;
    return wqry_qs_auftr->FieldByName(QStringLiteral("auftrag_id"))->AsInteger();
}

QString Tw_qs_wps_auftrag_form::CurrentAuftragsNr() const
{
    // The test also covers a closed query, so the field below is read only when there is a current
    // record.
    if (CurrentAuftragId() == 0)
        return QString();
    return wqry_qs_auftr->FieldByName(QStringLiteral("auftrags_nr"))->AsString();
}

QString Tw_qs_wps_auftrag_form::CurrentKunde() const
{
    if (CurrentAuftragId() == 0)
        return QString();
    return wqry_qs_auftr->FieldByName(QStringLiteral("kunde"))->AsString();
}

bool Tw_qs_wps_auftrag_form::IsInserting() const
{
    return wqry_qs_auftr && wqry_qs_auftr->State() == dsInsert;
}

bool Tw_qs_wps_auftrag_form::PostInsertedOrder()
{
    if (!IsInserting())
        return true;
    // Post runs orderBeforePost, which aborts when a required field is empty. The abort leaves
    // this method as an exception, so false is not the only sign of a failed post.
    wqry_qs_auftr->Post();
    return !IsInserting();
}

void Tw_qs_wps_auftrag_form::LocateAuftrag(int auftragId)
{
    if (wqry_qs_auftr->Active())
        wqry_qs_auftr->Locate(QStringLiteral("auftrag_id"), auftragId);
}

void Tw_qs_wps_auftrag_form::orderNewRecord(TDataSet *ds)
{
    // The key is drawn when the insert starts, not at the post, so CurrentAuftragId can name the
    // new order straight away.
    ds->FieldByName(QStringLiteral("auftrag_id"))->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_auftr"), ds));
    ds->FieldByName(QStringLiteral("eingabedatum"))->SetAsDateTime(Date());
}

void Tw_qs_wps_auftrag_form::orderBeforePost(TDataSet *ds)
{
    // The number first, then the customer: the message names the field and
    // its edit gets the focus.
    const struct
    {
        const char *field;
        QWidget *edit;
    } required[] = {{"auftrags_nr", ui->dbe_auftrags_nr}, {"kunde", ui->dbe_kunde}};
    for (const auto &r : required) {
        TField *f = ds->FieldByName(QLatin1String(r.field));
        // Turns a value of blanks only into null, so that the required check below treats "   "
        // like an empty field. A field that is null already is not touched.
        if (f->AsString().trimmed().isEmpty() && !f->IsNull())
            f->Clear();
        if (CheckRequiredField(f)) {
            // The focus is moved only to an edit that is on screen; the post is stopped in either
            // case.
            if (r.edit->isVisible())
                r.edit->setFocus();
            Abort();
        }
    }
}

// Gives the navigator button and its menu item the same picture, so the two never show different
// states of the order.
void Tw_qs_wps_auftrag_form::setPicture(const char *button, QAction *item, int picture)
{
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QLatin1String(button)))
        b->SetImageIndex(picture);
    SetMenuItemImageIndexValue(item, picture);
}

// Called after a scroll, at the end of FormCreate and after a copy. The dependent windows are
// updated only if open, and they also get id 0, so they do not go on showing an order that is no
// longer current.
void Tw_qs_wps_auftrag_form::FollowCurrentOrder()
{
    const int id = CurrentAuftragId();
    if (w_qs_wps_customer_form)
        w_qs_wps_customer_form->SetMode(kWpsCustomer, id);
    if (w_qs_wps_auftrag_doku_form) {
        w_qs_wps_auftrag_doku_form->SetAuftrag(id);
        w_qs_wps_auftrag_doku_form->SetOrderCaption(QStringLiteral("Dokumente zum Auftrag ") + CurrentAuftragsNr());
        if (MainForm)
            MainForm->WindowBarFormChanged(w_qs_wps_auftrag_doku_form);
    }
    // A WPS is tied to its order through the seam in kv.qs_naht, hence the join. With id 0 the
    // count is 0 without asking the database.
    const int wps = id == 0 ? 0
                            : CountRecords(QStringLiteral("kv.qs_naht N, kv.qs_wps W WHERE N.naht_id=W.naht_id AND "
                                                          "N.auftrag_id=%1")
                                               .arg(id));
    setPicture("navb_OpenWPSElectric", ui->mnu_Extras_OpenWPSElectric,
               wps > 0 ? kpicOrderWithWps : kpicOrderWithoutWps);
    // The picture of the documents button: whether the order has documents.
    const int documents = id == 0 ? 0 : CountRecords(QStringLiteral("kv.qs_auftr_doku WHERE auftrag_id=%1").arg(id));
    setPicture("navb_OpenDoku", ui->mnu_Extras_OpenDoku,
               documents > 0 ? kpicOrderWithDocuments : kpicOrderWithoutDocuments);
}

// --- commands -------------------------------------------------------------------------------------

Tw_qs_wps_electric_form *Tw_qs_wps_auftrag_form::OpenWpsElectric()
{
    // Painting is held back while the WPS window opens; the guard turns it on again even when
    // opening throws, as this window would otherwise stay frozen.
    setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
    Tw_qs_wps_electric_form *wps = ShowWpsForm(kWpsCustomer, CurrentAuftragId());
    // The caption of the kind, also where the window's translation has put its own.
    if (wps)
        wps->SetCaption(LangText(QStringLiteral("Kunden WPS"), QStringLiteral("Customer WPS")));
    return wps;
}

void Tw_qs_wps_auftrag_form::showOrderDocuments()
{
    setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
    // The number goes along with the id because the document window shows it in its caption.
    ShowAuftragDokuForm(CurrentAuftragId(), CurrentAuftragsNr());
}

// The right to insert is tested before the save question, so a user who may not copy is not asked
// to save first.
void Tw_qs_wps_auftrag_form::CopyOrder(bool fromRowCopy)
{
    // A copy writes a new order: only where the user may insert one.
    if (!NECanInsert(NE, wqry_qs_auftr) || !NEQuerySave(NE, kCopyQuerySave))
        return;
    {
        // The rollback restores the flag at the end of the block, also when the copy throws; were
        // it left at true, the window would stop following the current order.
        QScopedValueRollback<bool> copying(Copying, true);
        CopyAuftrag(this, fromRowCopy);
    }
    // Also after a copy that failed: the windows show the current order.
    FollowCurrentOrder();
}

void Tw_qs_wps_auftrag_form::PrintAllWps()
{
    // Pending edits are settled first because the print reads the orders from the database; if the
    // user cancels, nothing is printed.
    if (!NEQuerySave(NE, 0))
        return;
    PrintAllWPS(this, CurrentAuftragId());
}

// --- the opener -----------------------------------------------------------------------------------

Tw_qs_wps_auftrag_form *ShowAuftragForm()
{
    // Hands over the global pointer itself, the same one the destructor clears, so after a close
    // the next call starts from an empty pointer.
    return ShowMasterForm(w_qs_wps_auftrag_form);
}
