/*
 * Shows weld sketches as a master list with the layer build-ups of the current sketch as detail,
 * and lets the user attach one picture or OLE object to each record of either. LoadResource
 * creates the second query and wires its events; FormCreate then opens the blob tables and the
 * detail query. Moving in a query or turning the page leads to showSketchBlob or showLayerBlob,
 * which remember what they found in m_sketchKind and m_layerKind: 0 for nothing, 1 for an OLE
 * object, 2 for a picture. The picture commands choose their record, blob table and controls by
 * the page in front, whereas storing an edited OLE object goes by the container that was left.
 */
#include "welding/pqr/w_qs_man_skizze_iso9692.h"
#include "ui_w_qs_man_skizze_iso9692.h"

#include "welding/pqr/r_qs_man_skizze_iso9692.h"
#include "welding/shell/dm_DataModule.h"

#include "common/KvCustomDiagEdit.h"
#include "common/kvcDBListControl.h"
#include "common/utlNavButtons.h"
#include "common/utlOleBlob.h"
#include "common/utlStdDataSets.h"
#include "common/utlStdGrid.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common/ww/wwCateg.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/win/MessageBoxService.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>

// Null while no window exists; the destructor clears it for the window it refers to.
QPointer<Tw_qs_man_skizze_iso9692_form> w_qs_man_skizze_iso9692_form;

namespace {

// The SELECT names the same columns as kFields, in the same order, so a column added to one has to
// be added to the other as well.
const TMasterWindowDef kWindow = {
    "wqry_qs_skizz",
    "wds_qs_skizz",
    "qs_skizz",
    "skizze_id",
    "SELECT skizze_id, bild_nr, variante, bezeichnung, bemerkung, bemerkung_en, abm_a, abm_b, abm_c, abm_d, abm_e, "
    "abm_f, abm_g, abm_h, abm_i, abm_j, t_von, t_bis, nahtvorbereitung, alfa_von, alfa_bis, beta_von, beta_bis, "
    "b_von, b_bis, c_von, c_bis, h, prozess, kennzahl, norm FROM kv.qs_skizz",
    4,
    false};

// The number is the length of a text field and 0 for the number fields, which name their type
// where it is ftSmallint. The key has no title.
const TMasterFieldDef kFields[] = {
    {"skizze_id", 0, nullptr},
    {"bild_nr", 20, "Bild-Nr."},
    {"variante", 20, "Variante"},
    {"bezeichnung", 40, "Bezeichnung"},
    {"bemerkung", 150, "Bemerkung"},
    {"bemerkung_en", 150, "Bemerkung (englisch)"},
    {"abm_a", 20, "Abmessung A"},
    {"abm_b", 20, "Abmessung B"},
    {"abm_c", 20, "Abmessung C"},
    {"abm_d", 20, "Abmessung D"},
    {"abm_e", 20, "Abmessung E"},
    {"abm_f", 20, "Abmessung F"},
    {"abm_g", 20, "Abmessung G"},
    {"abm_h", 20, "Abmessung H"},
    {"abm_i", 20, "Abmessung I"},
    {"abm_j", 20, "Abmessung J"},
    {"t_von", 0, "Werkstückdicke t von", ftSmallint},
    {"t_bis", 0, "Werkstückdicke t bis", ftSmallint},
    {"nahtvorbereitung", 50, "Nahtvorbereitung"},
    {"alfa_von", 0, "Winkel Alfa von", ftSmallint},
    {"alfa_bis", 0, "Winkel Alfa bis", ftSmallint},
    {"beta_von", 0, "Winkel Beta von", ftSmallint},
    {"beta_bis", 0, "Winkel Beta bis", ftSmallint},
    {"b_von", 0, "Spalt b von", ftSmallint},
    {"b_bis", 0, "Spalt b bis", ftSmallint},
    {"c_von", 0, "Steghöhe c von", ftSmallint},
    {"c_bis", 0, "Steghöhe c bis", ftSmallint},
    {"h", 20, "Flankenhöhe h [mm]"},
    {"prozess", 40, "Empfohlener Schweißprozess"},
    {"kennzahl", 10, "Kennzahl Nr."},
    {"norm", 40, "Norm"},
};

// The grid has no group titles over columns: each range column names its
// group and its end.
const QStringList kColumns = {
    QStringLiteral("bild_nr\t10\tBild-Nr."),
    QStringLiteral("norm\t16\tNorm"),
    QStringLiteral("bezeichnung\t22\tBezeichnung"),
    QStringLiteral("kennzahl\t12\tKennzahl Nr."),
    QStringLiteral("t_von\t26\tWerkstückdicke t [mm] von"),
    QStringLiteral("t_bis\t26\tWerkstückdicke t [mm] bis"),
    QStringLiteral("alfa_von\t15\tWinkel Alfa von"),
    QStringLiteral("alfa_bis\t15\tWinkel Alfa bis"),
    QStringLiteral("beta_von\t15\tWinkel Beta von"),
    QStringLiteral("beta_bis\t15\tWinkel Beta bis"),
    QStringLiteral("b_von\t17\tSpalt b [mm] von"),
    QStringLiteral("b_bis\t17\tSpalt b [mm] bis"),
    QStringLiteral("c_von\t20\tSteghöhe c [mm] von"),
    QStringLiteral("c_bis\t20\tSteghöhe c [mm] bis"),
    QStringLiteral("h\t19\tFlankenhöhe h [mm]"),
    QStringLiteral("prozess\t26\tEmpfohlener Schweißprozess"),
};

// Each entry holds field, width and title separated by tabs: "variante\t14\tVariante" is the field
// variante, 14 wide, under the title "Variante". kColumns is built the same way.
const QStringList kLayerColumns = {
    QStringLiteral("bezeichnung\t30\tBezeichnung"),
    QStringLiteral("variante\t14\tVariante"),
};

// Pictures and objects above this size are refused by the blob services.
constexpr int kBlobSizeLimit = 600000;
// ExecTransaction: apply the query's pending updates.
constexpr quint8 kApplyUpdates = 2;

// Used by InsertOleObject when ChooseObjectFile is not set. A cancelled dialog gives an empty
// string, on which the caller stops.
QString chooseObjectFile()
{
    return QFileDialog::getOpenFileName(nullptr, QString(), QString());
}

} // namespace

// The base constructor cannot reach this class's LoadResource, so the resources registered here
// are in place before the user interface is built.
Tw_qs_man_skizze_iso9692_form::Tw_qs_man_skizze_iso9692_form(QWidget *parent) : TMasterDataForm(kWindow, parent)
{
    setObjectName(QStringLiteral("w_qs_man_skizze_iso9692_form"));
    InitSketchResources();
}

Tw_qs_man_skizze_iso9692_form::~Tw_qs_man_skizze_iso9692_form()
{
    // The comparison keeps a window that is being destroyed from clearing the pointer to another
    // one. Clearing it here means that the base class's teardown already finds it null.
    if (w_qs_man_skizze_iso9692_form == this)
        w_qs_man_skizze_iso9692_form = nullptr;
}

// Gives null without a data module, so a caller has to test the result.
TDataSet *Tw_qs_man_skizze_iso9692_form::SharedLookup() const
{
    return DataMod ? DataMod->wqry_man_skizze : nullptr;
}

// The order matters: the widgets must exist before SetUpMaster binds them, the layer query needs
// Source() as its master, and the popup menus can be attached only after the menu items have been
// created.
void Tw_qs_man_skizze_iso9692_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_man_skizze_iso9692_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Skizzen"));
    ui->lcat_norm->SetCatergory(QStringLiteral("K_SKIZZE_NORM"));
    ui->lcat_bezeichnung->SetCatergory(QStringLiteral("K_SKIZZE_BEZEICHNUNG"));
    ui->lcat_lage_bezeichnung->SetCatergory(QStringLiteral("K_SKIZZE_LAGENAUFBAU"));
    SetUpMaster(ui->wwDBNavigator1, ui->wdgr_skizze, kFields, kColumns);
    const QString unit = objectName();
    if (DataMod)
        Query()->SetPictureTable(DataMod->wtbl_blob_skizze, QStringLiteral("skizze_id"));

    // The layer build-ups of the current sketch.
    auto *layers = new TMasterQuery(this);
    layers->setObjectName(QStringLiteral("qry_lagen"));
    layers->SetSQLText(QStringLiteral(
        "SELECT sklage_id, skizze_id, bezeichnung, variante FROM kv.qs_sklage WHERE skizze_id=:skizze_id"));
    qry_lagen = layers;
    if (DataMod) {
        qry_lagen->SetConnection(DataMod->db_ADO);
        layers->SetPictureTable(DataMod->wtbl_blob_sklage, QStringLiteral("sklage_id"));
    }
    // The master source supplies :skizze_id, so the query holds just the build-ups of the current
    // sketch. With sketch 12 current it reads the rows WHERE skizze_id=12.
    qry_lagen->SetDataSource(Source());
    AddKey(qry_lagen, QStringLiteral("sklage_id"));
    AddFieldOfType(qry_lagen, ftInteger, QStringLiteral("skizze_id"), 0, QString())->SetVisible(false);
    AddText(qry_lagen, QStringLiteral("bezeichnung"), 40, QStringLiteral("Bezeichnung"));
    AddText(qry_lagen, QStringLiteral("variante"), 20, QStringLiteral("Variante"));
    ds_lagen = MakeSource(this, QStringLiteral("ds_lagen"), qry_lagen, false);
    ActiveDataSource = MakeSource(this, QStringLiteral("ActiveDataSource"), Query(), false);
    Navigator()->SetDataSource(ActiveDataSource);
    qry_lagen->BeforeInsert = [this](TDataSet *) {
        // A build-up belongs to a stored sketch.
        if (Query()->State() == dsInsert)
            Query()->Post();
    };
    // Runs after BeforeInsert, which has posted a new sketch by then, so the skizze_id copied here
    // belongs to a stored record. The build-up's own key is requested under the table name
    // qs_sklage.
    qry_lagen->OnNewRecord = [this](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("sklage_id"))->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_sklage"), ds));
        ds->FieldByName(QStringLiteral("skizze_id"))
            ->SetAsInteger(Query()->FieldByName(QStringLiteral("skizze_id"))->AsInteger());
    };
    // The pending updates are applied first and the shared lookup is marked as changed afterwards,
    // so that whoever reads the lookup again finds the new state in the database. Posting and
    // deleting share this handler.
    auto layerChanged = [this](TDataSet *) {
        ExecTransaction({qry_lagen}, kApplyUpdates);
        if (DataMod)
            MarkLookupQueryChanged(DataMod->wqry_man_sklage);
    };
    qry_lagen->AfterPost = layerChanged;
    qry_lagen->AfterDelete = layerChanged;
    qry_lagen->AfterScroll = [this](TDataSet *) { RunGuarded(objectName(), [this] { showLayerBlob(); }); };
    // Opening the query shows the first build-up's picture through the same handler. This is a
    // copy: replacing AfterScroll later leaves AfterOpen as it is.
    qry_lagen->AfterOpen = qry_lagen->AfterScroll;

    // The layer page shows the build-ups, the symbol edits the sketch's dimensions.
    for (QWidget *w : ui->tab_Lagen->findChildren<QWidget *>())
        if (auto *control = dynamic_cast<TDBControlBase *>(w))
            control->setDataSourceObject(ds_lagen);
    for (TKvDBDiagEdit *edit : ui->tab_Fugen->findChildren<TKvDBDiagEdit *>()) {
        edit->SetDataSource(Source());
        edit->SetDataField(edit->objectName().mid(4)); // "dde_abm_a" shows abm_a
    }
    ui->wdgr_lagen->SetUseTFields(false);
    ui->wdgr_lagen->SetSelected(kLayerColumns);
    ui->wdgr_lagen->SetTitleButtons(true);
    ui->wdgr_lagen->SetDataSource(ds_lagen);
    ui->wdgr_lagen->OnTitleButtonClick = [this](QObject *, const QString &fieldName) {
        RunGuarded(objectName(), [&] {
            // A pending edit is settled before the grid is sorted. If NEQuerySave returns false,
            // the order stays as it was.
            if (NEQuerySave(NE, 0))
                GridSortByField(ui->wdgr_lagen, fieldName, -1, gsfStoreAfterToggle | gsfKeepRecord);
        });
    };

    // Before the sketch moves the layer's picture goes; after it the sketch's is shown.
    Query()->BeforeScroll = [this](TDataSet *) { clearLayerPicture(); };
    Query()->AfterScroll = [this](TDataSet *) {
        // PrintListReport hands this same query to the report, so moves made while printing must
        // not load a picture for each sketch passed.
        if (!m_printing)
            RunGuarded(objectName(), [this] { showSketchBlob(); });
    };
    Source()->OnStateChange = [this](QObject *) { UpdatePictureActions(); };
    ds_lagen->OnStateChange = [this](QObject *) { UpdatePictureActions(); };

    // The picture items of the menu, the navigator and the two popup menus.
    auto *bar = findChild<QMenuBar *>(QStringLiteral("mnu_man"));
    // Without the menu bar or its Extras menu no items are created, which is why
    // UpdatePictureActions tests each one for null.
    QMenu *extras = bar ? bar->findChild<QMenu *>(QStringLiteral("mnu_Extras")) : nullptr;
    QAction *print = findChild<QAction *>(QStringLiteral("mnu_Extras_PrintList"));
    if (extras) {
        auto add = [&](const char *name, const QString &text, void (Tw_qs_man_skizze_iso9692_form::*handler)()) {
            auto *item = new QAction(text, extras);
            item->setObjectName(QLatin1String(name));
            // Each item goes directly before the print item, so the calls below appear in the menu
            // in the order they are made. If there is no print item, Qt appends them at the end.
            extras->insertAction(print, item);
            // The handler is captured by value because the lambda outlives this call of add; a
            // reference would dangle by the time the item is chosen.
            connect(item, &QAction::triggered, this, GuardedSlot(unit, [this, handler] { (this->*handler)(); }));
            return item;
        };
        mnu_Extras_ImageNew =
            add("mnu_Extras_ImageNew", QStringLiteral("&Grafikdatei (bmp, gif, jpg, wmf) einfügen..."),
                &Tw_qs_man_skizze_iso9692_form::InsertPictureFile);
        mnu_Extras_OLENew = add("mnu_Extras_OLENew", QStringLiteral("OLE-Objekt &einfügen..."),
                                &Tw_qs_man_skizze_iso9692_form::InsertOleObject);
        mnu_Extras_ImageOpen =
            add("mnu_Extras_ImageOpen", QStringLiteral("Grafik öffnen.."), &Tw_qs_man_skizze_iso9692_form::OpenPicture);
        mnu_Extras_OLEEdit = add("mnu_Extras_OLEEdit", QStringLiteral("Grafik als Datei speichern..."),
                                 &Tw_qs_man_skizze_iso9692_form::SavePictureAsFile);
        mnu_Extras_OLEDelete = add("mnu_Extras_OLEDelete", QStringLiteral("Grafik &löschen"),
                                   &Tw_qs_man_skizze_iso9692_form::DeletePicture);
        extras->insertSeparator(print);
        QMenu *exportMenu = extras->addMenu(QStringLiteral("aktuelle Liste ausgeben in"));
        exportMenu->setObjectName(QStringLiteral("mnu_Extras_Export"));
        for (const auto &[name, text] :
             {std::pair{"mnu_Extras_Export_MSExcel", "MS Excel"}, std::pair{"mnu_Extras_Export_MSWord", "MS Word"},
              std::pair{"mnu_Extras_Export_MSAccess", "MS Access"}}) {
            QAction *item = exportMenu->addAction(QLatin1String(text));
            item->setObjectName(QLatin1String(name));
        }
    }
    if (TwwDBNavigator *nav = Navigator()) {
        TwwNavButton *button = nav->AddButton(nbsCustom, QStringLiteral("navb_NewImage"));
        button->setToolTip(QStringLiteral("Grafikdatei (bmp, gif, jpg, wmf) einfügen"));
        button->OnClick = [this, unit](QObject *) { RunGuarded(unit, [this] { InsertPictureFile(); }); };
        button->SetCaption(QStringLiteral("Grafik"));
        // It stands before the list print, as on the menu.
        if (auto *box = qobject_cast<QBoxLayout *>(nav->layout()))
            if (TwwNavButton *printButton = nav->ButtonByName(QStringLiteral("navb_PrintList"))) {
                // The button is taken out before the print button's index is read, so the index
                // already fits the shortened layout. With print at 5 and the new button at 8, the
                // button is inserted at 5 and print moves to 6.
                box->removeWidget(button);
                box->insertWidget(box->indexOf(printButton), button);
            }
    }
    // Both pairs of controls share the same actions. Which picture a chosen item acts on is
    // decided in its handler by OnLayerPage, not by the control whose menu was opened.
    AttachOleBlobMenu(ui->ole_skizze, ui->img_skizze, mnu_Extras_ImageNew, mnu_Extras_OLENew, mnu_Extras_OLEEdit,
                      mnu_Extras_OLEDelete, mnu_Extras_ImageOpen);
    AttachOleBlobMenu(ui->ole_lage, ui->img_lage, mnu_Extras_ImageNew, mnu_Extras_OLENew, mnu_Extras_OLEEdit,
                      mnu_Extras_OLEDelete, mnu_Extras_ImageOpen);
    for (TImage *image : {ui->img_skizze, ui->img_lage}) {
        image->Stretch = true;
        image->Proportional = true;
        image->Center = true;
    }
    // An object changed in its own program is stored when its container is left.
    for (TOleContainer *container : {ui->ole_skizze, ui->ole_lage})
        container->installEventFilter(this);

    // Entering a grid or choosing a page makes its dataset the active one.
    connect(ui->pc_skizze, &QTabWidget::currentChanged, this, GuardedSlot(unit, [this] { pageChanged(); }));
    // The grids are watched for FocusIn only; eventFilter then turns to the page that belongs to
    // the grid.
    ui->wdgr_skizze->installEventFilter(this);
    ui->wdgr_lagen->installEventFilter(this);
    bindRemark();
}

// The one test by which the picture commands choose between sketch and build-up. It reads the tab
// widget directly, so there is no second state to keep in step.
bool Tw_qs_man_skizze_iso9692_form::OnLayerPage() const
{
    return ui->pc_skizze->currentWidget() == ui->tab_Lagen;
}

// An actual change of page emits currentChanged and so runs pageChanged, which makes the matching
// query active. Asking for the page already in front triggers nothing.
void Tw_qs_man_skizze_iso9692_form::ShowLayerPage(bool layers)
{
    ui->pc_skizze->setCurrentWidget(layers ? ui->tab_Lagen : ui->tab_Fugen);
}

void Tw_qs_man_skizze_iso9692_form::FormCreate()
{
    // Reset before the base call, because the scroll handlers are already set: a picture shown
    // during that call stores its kind, and a later reset would wipe it out.
    m_sketchKind = 0;
    m_layerKind = 0;
    m_printing = false;
    TMasterDataForm::FormCreate();
    NESetButtonImage(NE, Navigator()->ButtonByName(QStringLiteral("navb_NewImage")), kpicInsertGraphic, false);
    if (DataMod) {
        // The blob tables have to be open before qry_lagen is, since opening that query
        // immediately looks up the first build-up's picture in wtbl_blob_sklage.
        OpenDataSet(DataMod->wtbl_blob_skizze);
        OpenDataSet(DataMod->wtbl_blob_sklage);
    }
    NESetActiveDataSet(NE, Query(), QString(), TNEoptions(), TNEoptions());
    // The handler installed earlier is kept and called first, so this window adds its own reaction
    // without cutting off the existing one. Plain assignment to OnChange would lose it.
    TNEChangeEvent previousChange = NE.OnChange;
    NE.OnChange = [this, previousChange](TNEresources *resources, quint8 reason) {
        if (previousChange)
            previousChange(resources, reason);
        UpdatePictureActions();
    };
    OpenDataSet(qry_lagen);
    // If the sketch page is already in front, no page change is signalled, so the picture and the
    // actions are brought up to date explicitly below.
    ShowLayerPage(false);
    showSketchBlob();
    UpdatePictureActions();
}

bool Tw_qs_man_skizze_iso9692_form::editable() const
{
    return NE.EditingAllowed;
}

// Called after every event that can alter the right to edit or the record state. Opening a picture
// and saving it as a file are left out of the list, as neither changes the record.
void Tw_qs_man_skizze_iso9692_form::UpdatePictureActions()
{
    const bool allowed = editable();
    for (QAction *item : {mnu_Extras_ImageNew, mnu_Extras_OLENew, mnu_Extras_OLEDelete})
        if (item)
            item->setEnabled(allowed);
    if (Navigator())
        if (TwwNavButton *b = Navigator()->ButtonByName(QStringLiteral("navb_NewImage")))
            b->setEnabled(allowed);
    SetOleBlobMenuEnabled(this, allowed);
}

void Tw_qs_man_skizze_iso9692_form::pageChanged()
{
    // The layer's picture is loaded again on entering the page because clearLayerPicture empties
    // it whenever the sketch moves.
    if (OnLayerPage()) {
        NESetActiveDataSet(NE, qry_lagen, QString(), TNEoptions(), TNEoptions());
        showLayerBlob();
    } else {
        // A build-up still being edited is posted before the sketch query becomes active;
        // otherwise the edit would stay pending in a query the navigator no longer serves.
        PostIfEditing(qry_lagen);
        NESetActiveDataSet(NE, Query(), QString(), TNEoptions(), TNEoptions());
    }
    UpdatePictureActions();
}

// Does nothing until the query is open, so early scroll events do no harm. With no sketch in the
// list the kind becomes 0, and OpenPicture and SavePictureAsFile then have nothing to act on.
void Tw_qs_man_skizze_iso9692_form::showSketchBlob()
{
    if (!DataMod || !Query()->Active())
        return;
    QString name;
    m_sketchKind = Query()->IsEmpty()
                       ? 0
                       : ShowBlobPicture(ui->ole_skizze, ui->img_skizze, DataMod->wtbl_blob_skizze,
                                         QStringLiteral("skizze_id"), QStringLiteral("bild"),
                                         Query()->FieldByName(QStringLiteral("skizze_id"))->AsVariant(), name);
}

// Destroying the object matters beyond the display: storeLeftContainer skips an empty container,
// so an object of the previous sketch's build-up cannot be stored under a build-up of the next
// one.
void Tw_qs_man_skizze_iso9692_form::clearLayerPicture()
{
    ui->ole_lage->DestroyObject();
    ui->img_lage->ClearPicture();
    m_layerKind = 0;
}

void Tw_qs_man_skizze_iso9692_form::showLayerBlob()
{
    if (!DataMod || !qry_lagen->Active())
        return;
    QString name;
    // A sketch without build-ups has no key to look up. Both controls are hidden as well as
    // emptied, so no blank frame suggests a record.
    if (qry_lagen->IsEmpty()) {
        clearLayerPicture();
        ui->img_lage->hide();
        ui->ole_lage->hide();
        return;
    }
    m_layerKind =
        ShowBlobPicture(ui->ole_lage, ui->img_lage, DataMod->wtbl_blob_sklage, QStringLiteral("sklage_id"),
                        QStringLiteral("bild"), qry_lagen->FieldByName(QStringLiteral("sklage_id"))->AsVariant(), name);
}

// Stores a chosen picture file with the current record of the page in front. The file is chosen
// first, so cancelling leaves the data untouched; then the record is made sure of, the picture
// loaded and saved, and finally read back from the blob table.
void Tw_qs_man_skizze_iso9692_form::InsertPictureFile()
{
    if (!DataMod || !editable())
        return;
    QString file;
    // ChoosePictureFile, when set, takes the place of the standard dialog. Either one returns
    // false to end the command.
    if (!(ChoosePictureFile ? ChoosePictureFile(file) : SelectPictureFile(file)))
        return;
    const bool layers = OnLayerPage();
    TDataSet *ds = layers ? static_cast<TDataSet *>(qry_lagen) : Query();
    // On the layer page a picture may come before any build-up exists, so one is created for it.
    // Append runs BeforeInsert and OnNewRecord, which store a new sketch and give the build-up its
    // keys. A record already being inserted is used instead of adding another.
    if (layers && qry_lagen->IsEmpty() && qry_lagen->State() != dsInsert)
        qry_lagen->Append();
    // The blob row is filed under the record's key, so the record itself must be stored first. For
    // a build-up, posting also applies the update to the database through layerChanged.
    if (ds->State() == dsInsert)
        ds->Post();
    if (ds->IsEmpty())
        return;
    TOleContainer *container = layers ? ui->ole_lage : ui->ole_skizze;
    TImage *image = layers ? ui->img_lage : ui->img_skizze;
    container->hide();
    container->AutoVerbMenu = false;
    // By now the container is hidden and the image may have changed, so after a failed load the
    // stored picture is shown again and the blob table stays as it was.
    if (!LoadPictureFile(image, file)) {
        MessageDlg(LangText(QStringLiteral("Die Datei \"%1\" enthält kein lesbares Bild.").arg(file),
                            QStringLiteral("The file \"%1\" holds no readable picture.").arg(file)),
                   mtError, TMsgDlgButtons(mbOK));
        if (layers)
            showLayerBlob();
        else
            showSketchBlob();
        return;
    }
    const QString key = layers ? QStringLiteral("sklage_id") : QStringLiteral("skizze_id");
    int &kind = layers ? m_layerKind : m_sketchKind;
    SavePictureToBlob(image, layers ? DataMod->wtbl_blob_sklage : DataMod->wtbl_blob_skizze, key, kind, kBlobSizeLimit,
                      ds->FieldByName(key)->AsVariant(), QStringLiteral("bild"));
    // A picture refused for its size is not shown as if it were stored.
    if (layers)
        showLayerBlob();
    else
        showSketchBlob();
    UpdatePictureActions();
}

// Works like InsertPictureFile but for any file, embedded as an OLE object. It appends no
// build-up: with an empty list it ends before the file dialog opens.
void Tw_qs_man_skizze_iso9692_form::InsertOleObject()
{
    if (!DataMod || !editable())
        return;
    const bool layers = OnLayerPage();
    TDataSet *ds = layers ? static_cast<TDataSet *>(qry_lagen) : Query();
    // A new record is posted before its key is used for the blob row.
    if (ds->State() == dsInsert)
        ds->Post();
    if (ds->IsEmpty())
        return;
    const QString file = ChooseObjectFile ? ChooseObjectFile() : chooseObjectFile();
    if (file.isEmpty())
        return;
    TOleContainer *container = layers ? ui->ole_lage : ui->ole_skizze;
    container->CreateObjectFromFile(file);
    container->show();
    (layers ? ui->img_lage : ui->img_skizze)->hide();
    const QString key = layers ? QStringLiteral("sklage_id") : QStringLiteral("skizze_id");
    int &kind = layers ? m_layerKind : m_sketchKind;
    SaveOleToBlob(container, layers ? DataMod->wtbl_blob_sklage : DataMod->wtbl_blob_skizze, key, kind, kBlobSizeLimit,
                  ds->FieldByName(key)->AsVariant(), QStringLiteral("bild"));
    UpdatePictureActions();
}

// Writes an OLE object back after it may have been edited in its own program. The record follows
// from the container and not from the page, because leaving a container can be the result of a
// page change, when OnLayerPage already answers for the other page.
void Tw_qs_man_skizze_iso9692_form::storeLeftContainer(TOleContainer *container)
{
    // Each container belongs to its own record: the layer's object never
    // lands on the sketch, nor the other way round.
    if (!DataMod || !container->HasObject() || !editable())
        return;
    const bool layer = container == ui->ole_lage;
    TDataSet *ds = layer ? static_cast<TDataSet *>(qry_lagen) : Query();
    if (ds->IsEmpty())
        return;
    const QString key = layer ? QStringLiteral("sklage_id") : QStringLiteral("skizze_id");
    TADOTable *table = layer ? DataMod->wtbl_blob_sklage : DataMod->wtbl_blob_skizze;
    // Leaving is frequent, as moving the mouse out counts too, so the bytes are compared and an
    // unchanged object causes no write. If there is no blob row yet, the comparison is skipped and
    // the object is saved.
    if (LocateBlobRow(table, key, ds->FieldByName(key)->AsVariant())
        && table->FieldByName(QStringLiteral("bild"))->AsBytes() == container->SaveToBytes())
        return; // unchanged
    int &kind = layer ? m_layerKind : m_sketchKind;
    SaveOleToBlob(container, table, key, kind, kBlobSizeLimit, ds->FieldByName(key)->AsVariant(),
                  QStringLiteral("bild"));
}

bool Tw_qs_man_skizze_iso9692_form::eventFilter(QObject *watched, QEvent *event)
{
    // FocusOut covers the keyboard and clicks elsewhere, Leave the mouse pointer moving out. The
    // cast below is valid because watched has just been compared with the two containers.
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Leave) {
        if (watched == ui->ole_skizze || watched == ui->ole_lage)
            RunGuarded(objectName(), [&] { storeLeftContainer(static_cast<TOleContainer *>(watched)); });
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == ui->wdgr_skizze && OnLayerPage())
            ShowLayerPage(false);
        else if (watched == ui->wdgr_lagen && !OnLayerPage())
            ShowLayerPage(true);
    }
    // The event is passed on in every case, so the grids and containers still handle it
    // themselves.
    return TMasterDataForm::eventFilter(watched, event);
}

void Tw_qs_man_skizze_iso9692_form::OpenPicture()
{
    const bool layers = OnLayerPage();
    // Only a picture, kind 2, can be opened this way; an OLE object is opened through
    // SavePictureAsFile.
    if (!DataMod || (layers ? m_layerKind : m_sketchKind) != 2)
        return;
    TDataSet *ds = layers ? static_cast<TDataSet *>(qry_lagen) : Query();
    const QString key = layers ? QStringLiteral("sklage_id") : QStringLiteral("skizze_id");
    TADOTable *table = layers ? DataMod->wtbl_blob_sklage : DataMod->wtbl_blob_skizze;
    // Finding the row also moves the blob table to it. The "bild" field read below belongs to this
    // record only because of that, so the lookup must stay in front.
    if (!LocateBlobRow(table, key, ds->FieldByName(key)->AsVariant()))
        return;
    QString file;
    // The temporary file is named after the build-up's bezeichnung or the sketch's bild_nr, passed
    // through EncodeFileName because these are free texts. The document is opened only if the blob
    // was written.
    GetTempPathFile(
        EncodeFileName(ds->FieldByName(layers ? QStringLiteral("bezeichnung") : QStringLiteral("bild_nr"))->AsString()),
        file);
    int type = 0;
    if (SaveBlobToTempFile(table->FieldByName(QStringLiteral("bild")), file, type))
        OpenDocumentFile(file);
}

// What happens depends on the stored kind: an OLE object is opened in its own program, a picture
// is written to a file, and with nothing stored the command has no effect.
void Tw_qs_man_skizze_iso9692_form::SavePictureAsFile()
{
    const bool layers = OnLayerPage();
    if (!DataMod)
        return;
    const int kind = layers ? m_layerKind : m_sketchKind;
    TOleContainer *container = layers ? ui->ole_lage : ui->ole_skizze;
    if (kind == 1) {
        if (container->HasObject())
            container->DoVerbOpen();
        return;
    }
    if (kind != 2)
        return;
    TDataSet *ds = layers ? static_cast<TDataSet *>(qry_lagen) : Query();
    const QString key = layers ? QStringLiteral("sklage_id") : QStringLiteral("skizze_id");
    TADOTable *table = layers ? DataMod->wtbl_blob_sklage : DataMod->wtbl_blob_skizze;
    if (!LocateBlobRow(table, key, ds->FieldByName(key)->AsVariant()))
        return;
    SaveBlobToFile(
        table->FieldByName(QStringLiteral("bild")),
        EncodeFileName(
            ds->FieldByName(layers ? QStringLiteral("bezeichnung") : QStringLiteral("bild_nr"))->AsString()));
}

// Removes the picture only; the sketch or build-up itself remains. The question names which of the
// two is meant, following the page in front.
void Tw_qs_man_skizze_iso9692_form::DeletePicture()
{
    if (!DataMod || !editable())
        return;
    const bool layers = OnLayerPage();
    const QString question = layers ? QStringLiteral("Die aktuelle Skizze zum Lagenaufbau löschen?")
                                    : QStringLiteral("Die aktuelle Skizze zur Fugenvorbereitung löschen?");
    if (MessageDlg(question, mtConfirmation, TMsgDlgButtons(mbYes) | mbNo) == mrNo)
        return;
    TDataSet *ds = layers ? static_cast<TDataSet *>(qry_lagen) : Query();
    const QString key = layers ? QStringLiteral("sklage_id") : QStringLiteral("skizze_id");
    TADOTable *table = layers ? DataMod->wtbl_blob_sklage : DataMod->wtbl_blob_skizze;
    // Delete acts on the row the table stands on, so it runs only after the lookup has found this
    // record's row. Otherwise another record's picture would go.
    if (!ds->IsEmpty() && LocateBlobRow(table, key, ds->FieldByName(key)->AsVariant()))
        table->Delete();
    TOleContainer *container = layers ? ui->ole_lage : ui->ole_skizze;
    TImage *image = layers ? ui->img_lage : ui->img_skizze;
    // The controls are emptied even if no row was stored. An object left in the container would be
    // written back by storeLeftContainer as soon as the mouse left it.
    container->DestroyObject();
    image->ClearPicture();
    (layers ? m_layerKind : m_sketchKind) = 0;
    UpdatePictureActions();
}

void Tw_qs_man_skizze_iso9692_form::PrintListReport()
{
    m_printing = true;
    // The guard resets the flag on every way out, including an exception from the report. If it
    // stayed set, the sketch pictures would no longer follow the list.
    const auto restore = qScopeGuard([this] { m_printing = false; });
    PrintSkizzen(this, Query());
}

// Language 9 selects bemerkung_en, every other value bemerkung. This sets the field once while the
// window is built; later changes come through SetLanguage.
void Tw_qs_man_skizze_iso9692_form::bindRemark()
{
    // The remark in the interface's language.
    ui->dbm_bemerkung->setDataField(Language() == 9 ? QStringLiteral("bemerkung_en") : QStringLiteral("bemerkung"));
}

void Tw_qs_man_skizze_iso9692_form::SetLanguage(quint16 language)
{
    TMasterDataForm::SetLanguage(language);
    // Uses the language passed in, so the result does not depend on what the base class has
    // stored. It needs ui and therefore can run only after LoadResource.
    ui->dbm_bemerkung->setDataField(language == 9 ? QStringLiteral("bemerkung_en") : QStringLiteral("bemerkung"));
}

// Stands outside any namespace because Q_INIT_RESOURCE declares a global function and would not
// link from within one. The explicit call is what registers resources that are linked in from a
// static library.
void InitSketchResources()
{
    Q_INIT_RESOURCE(sketches);
}
