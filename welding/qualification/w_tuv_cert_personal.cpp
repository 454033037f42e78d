/*
 * Shows the welders with their manual certificates, operator's certificates, confirmations and
 * documents in one window, where they are edited, searched, copied and printed. LoadResource
 * builds datasets, sources and handlers; FormCreate then opens the welder list and hooks into the
 * edit controller. From there the list leads: scrolling runs RefreshPageData, which reopens only
 * what the visible page needs for the current welder. BuildSearchFilter turns the search mask into
 * three conditions that go into the statements when they are next opened. The m_open... members
 * remember what a page was last opened with, and resetting one forces a fresh read.
 */
#include "welding/qualification/w_tuv_cert_personal.h"

#include "ui_w_tuv_cert_personal.h"

#include "welding/qualification/CalcGeltungsbereich.h"
#include "welding/qualification/m_qs_xml_cert.h"
#include "welding/qualification/r_tuv_cert_ausweis2004.h"
#include "welding/qualification/r_tuv_cert_schweisser.h"
#include "welding/qualification/u_tuv_cert_validity.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include "common/kvcDBFilenameEdit.h"
#include "common/kvcDBListControl.h"
#include "common/utlExcelGenerator.h"
#include "common/utlNavButtons.h"
#include "common/utlStdDataSets.h"
#include "common/utlStdGrid.h"
#include "common/utlStdReport.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdKvcProperties.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlCopy.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/Provider.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"

#include "platform/win/MessageBoxService.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScopedValueRollback>

// A QPointer, so it turns null by itself when the window is deleted. The constructor fills it and
// the destructor compares against it.
QPointer<Tw_tuv_cert_personal_form> w_tuv_cert_personal_form;

void ShowCertPersonalForm()
{
    ShowMDIChild(w_tuv_cert_personal_form);
}

namespace {

constexpr int kWelderFormImage = 3; // of the main window's certificate images

// A field of a list found by its name once, and again only when the list
// has other fields (it was opened anew, with fields of its own making).
class TCachedField
{
public:
    explicit TCachedField(QString name) : m_name(std::move(name)) {}
    TField *in(TDataSet *ds)
    {
        // The lookup runs again when the field object has been destroyed, which empties the
        // QPointer, or when it belongs to another dataset. A name the dataset does not have stays
        // null and is looked up on each call, so callers must test the result.
        if (!m_field || m_field->DataSet() != ds)
            m_field = ds ? ds->FindField(m_name) : nullptr;
        return m_field;
    }

private:
    QString m_name;
    QPointer<TField> m_field;
};

// The unit name handed to RunGuarded and GuardedSlot with every guarded handler of this window.
const QString kUnit = QStringLiteral("w_tuv_cert_personal");
// A ready-made SQL list that is put behind "cert_type IN". The list of certificates, the delete
// check and the search share it, so a new manual type has to be added here, and also in the type
// list that PrintWelderCard passes.
const QString kManualTypes = QStringLiteral("('CERT2004','CERT','DGR','DGR2004')");

// The welder columns of the list and the personal data page.
const char *const kWelderColumns =
    "P.schweisser_id, P.schweisser_nr, P.nachname, P.vorname, P.schwr_status, P.legitimationart, "
    "P.legitimation_nr, P.geburtsdatum, P.geburtsort, P.beschaeftigt, P.wohnort, P.plz, P.telefon, P.telefax, "
    "P.mobiltelefon, P.strasse, P.firma_id, P.bemerkung, P.personal_nr, P.abteilung, P.kostenstelle";

// One row per test piece of a welder's manual certificates: the window's
// columns and every further column the range calculators read (product form,
// tests, base materials, fillers, gases, flux, maximum thickness) and write.
const char *const kCertColumns =
    "Z.zeugnis_id, Z.schweisser_id, Z.cert_type, Z.zeug_regelwerk, Z.gueltig_aktuell, Z.gueltig_max, Z.pruef_nr, "
    "Z.pruefstelle, Z.werkstoff_gruppe, Z.pruefdatum, Z.halbzeug, Z.bruchprf_jn, Z.dp_jn, Z.werkstoff_1, "
    "Z.werkstoff_2, R.zeugnis_id AS zeugnis_id_1, R.zeugnis_teil_nr, R.zeugnis_bez, R.prozess, R.zeugnis_nahtart, "
    "R.dicke, R.dicke_max, R.durchmesser, R.schwposition, R.badsicherung, R.lagenaufbau, R.stromart, R.szw_gruppe, "
    "R.szw_1, R.szw_2, R.schutzgas, R.hilfsstoff, R.pulver, R.gb_halbzeug, R.gb_nahtart, R.gb_werkstoffgr, "
    "R.gb_szw_1, R.gb_szw_1_en, R.gb_szw_2, R.gb_schutzgas, R.gb_hilfsstoff, R.gb_pulver, R.gb_dicke_von, "
    "R.gb_dicke_bis, R.gb_dicke_rem, R.gb_durchm_von, R.gb_durchm_bis, R.gb_durchm_rem, R.gb_durchm2_von, "
    "R.gb_durchm2_bis, R.gb_durchm2_rem, R.gb_schwposition, R.gb_badsicherung, R.gb_prozess";

// One row per operator's certificate: its header and its details.
const char *const kMachColumns =
    "Z.schweisser_id, Z.zeugnis_id, Z.cert_type, Z.zeug_regelwerk, Z.pruefdatum, Z.gueltig_max, Z.gueltig_aktuell, "
    "Z.pruefstelle, Z.pruef_nr, M.zeugnis_id AS zeugnis_id_1, M.art, M.prozess, M.schweinrichtung, M.nahtsensor_jn, "
    "M.raupentechnik, M.roboter, M.verfahrenprf_jn, M.fertigungprf_jn, M.stichprobprf_jn, M.funktionsprf_jn, "
    "M.dokument_nr, M.hinweis, M.gb_prozess, M.gb_schweinrichtung, M.gb_nahtsensor, M.gb_raupentechnik, M.gb_roboter";
// The counterpart for operator's certificates. CheckWelderDelete spells the same two types out in
// its own statement, so a change here has to be repeated there.
const QString kMachTypes = QStringLiteral("('MACHINE','MACH_DGR')");

// The employer's confirmations of one certificate, the newest first.
const char *const kProlongSql =
    "SELECT taetigkeit_id, zeugnis_id, bestaetig_am, bestaetiger, dienststellung FROM kv.qs_z_tat "
    "WHERE zeugnis_id = :zeugnis_id ORDER BY bestaetig_am DESC";

const char *const kDokuSql =
    "SELECT persn_doku_id, schweisser_id, sprache, titel, revision, erstellt_durch, erstellt_am, revidiert_durch, "
    "revidiert_am, geprueft_durch, geprueft_am, pfad, bemerkung FROM kv.qs_persn_doku "
    "WHERE schweisser_id = :schweisser_id ORDER BY titel";

// Each entry holds the field name, the column width and the title, separated by tabs. Both
// confirmation grids use this list, since their statements are the same.
const QStringList kProlongColumns = {QStringLiteral("bestaetig_am\t14\tbestätigt am"),
                                     QStringLiteral("bestaetiger\t20\tBestätiger"),
                                     QStringLiteral("dienststellung\t20\tDienststellung")};

// ExecTransaction: apply the dataset's pending updates.
constexpr quint8 kApplyUpdates = 2;
// The copy's "may the row be left" question: no No while inserting.
constexpr quint8 kCopyQuerySave = qsfNoNoWhileInserting;
// GridSortByField: store the order after the toggle and keep the current row.
constexpr int kTitleSortFlags = gsfStoreAfterToggle | gsfKeepRecord;

// The search mask's date pickers show nothing at their lowest date: no date set.
const QDate kNoDate(1900, 1, 1);

// The fields a calculation writes: a failed one leaves none of them behind.
bool IsRangeField(const QString &name)
{
    // Besides the "gb_" fields this includes zeugnis_bez, the designation, although its name does
    // not show that it is calculated. cmdCalcCertClick clears exactly the fields accepted here, so
    // an entered field must not match.
    return name.startsWith(QLatin1String("gb_"), Qt::CaseInsensitive)
           || name.compare(QLatin1String("zeugnis_bez"), Qt::CaseInsensitive) == 0;
}

// The warning periods: the certificate rows four weeks, the welder list one calendar month.
constexpr int kRowMonths = 0, kRowWeeks = 4, kRowDays = 0;

} // namespace

// A plain function outside any namespace, because Qt's Q_INIT_RESOURCE declares an external
// function and does not work inside one.
static void initCertPersonalResources()
{
    Q_INIT_RESOURCE(w_tuv_cert_personal);
}

Tw_tuv_cert_personal_form::Tw_tuv_cert_personal_form(QWidget *parent) : TkvcStdForm(parent)
{
    initCertPersonalResources();
    setObjectName(QStringLiteral("w_tuv_cert_personal_form"));
    // Only the first window registers itself, so a second instance does not take over the pointer
    // that ShowCertPersonalForm works with.
    if (!w_tuv_cert_personal_form)
        w_tuv_cert_personal_form = this;
}

Tw_tuv_cert_personal_form::~Tw_tuv_cert_personal_form()
{
    // Set before anything else: closing datasets and moving focus during destruction can still
    // raise events, and the handlers that test this flag then leave the half-destroyed window
    // alone.
    m_destroying = true;
    // The grids' column layouts are kept however the window goes.
    if (ui)
        saveLayouts();
    ReportOwnerDestroyed(this);
    // Cleared only by the registered instance; a second window that goes must not unregister the
    // first.
    if (w_tuv_cert_personal_form == this)
        w_tuv_cert_personal_form = nullptr;
}

// The statements are written once; the welder and the search mask's
// conditions are their filter part, so that a sort chosen by a column title
// (the order part) outlives every new filter and welder.
QString Tw_tuv_cert_personal_form::welderSql() const
{
    return QStringLiteral("SELECT ") + QLatin1String(kWelderColumns)
           + QStringLiteral(" FROM kv.qs_persn P ORDER BY P.nachname, P.vorname, P.schweisser_nr");
}

QString Tw_tuv_cert_personal_form::certSql() const
{
    // The join gives one row per test piece, so a certificate with two pieces appears twice with
    // the same header. The pair of zeugnis_id and zeugnis_teil_nr identifies a row, which is why
    // the update object and CreateDoubleCert work with both.
    return QStringLiteral("SELECT ") + QLatin1String(kCertColumns)
           + QStringLiteral(" FROM kv.qs_z_287 Z INNER JOIN kv.qs_z_prf R ON Z.zeugnis_id = R.zeugnis_id"
                            " WHERE Z.cert_type IN ")
           + kManualTypes + QStringLiteral(" ORDER BY Z.pruefdatum, Z.zeugnis_id, R.zeugnis_teil_nr");
}

QString Tw_tuv_cert_personal_form::machSql() const
{
    // The inner join leaves out a header without a row in qs_z_mch. The second key column comes
    // back as zeugnis_id_1, because zeugnis_id is already taken by the header.
    return QStringLiteral("SELECT ") + QLatin1String(kMachColumns)
           + QStringLiteral(" FROM kv.qs_z_287 Z INNER JOIN kv.qs_z_mch M ON Z.zeugnis_id = M.zeugnis_id"
                            " WHERE Z.cert_type IN ")
           + kMachTypes + QStringLiteral(" ORDER BY Z.pruefdatum, Z.zeugnis_id");
}

// The key is a number read from the database, written as a numeric literal.
QString Tw_tuv_cert_personal_form::welderFilter(int welder, const QString &condition)
{
    // The welder's key goes first and the search condition is added to it; an empty condition is
    // what ClearFilter leaves, and then the key alone selects the rows. The alias Z must exist in
    // the statement, as it does in certSql and machSql.
    return CombineConditions(QStringLiteral("Z.schweisser_id = ") + QString::number(welder), condition);
}

void Tw_tuv_cert_personal_form::LoadResource()
{
    // The order in this method matters: the datasets and sources must exist before bindControls
    // reads them, and the handlers are set before FormCreate opens the first dataset. Nothing is
    // opened here.
    ui = std::make_unique<Ui::Tw_tuv_cert_personal_form>();
    ui->setupUi(this);

    auto *bar = new QMenuBar(this);
    QMenu *extras = bar->addMenu(QStringLiteral("E&xtras"));
    extras->setObjectName(QStringLiteral("mnu_Extras"));
    mnu_Extras_ImportXML = extras->addAction(QStringLiteral("Zeugnisse aus der XML-Datei importieren"));
    mnu_Extras_ImportXML->setObjectName(QStringLiteral("mnu_Extras_ImportXML"));
    mnu_Extras_DoubleCert = extras->addAction(QStringLiteral("Doppelzeugnis anlegen"));
    mnu_Extras_DoubleCert->setObjectName(QStringLiteral("mnu_Extras_DoubleCert"));
    mnu_Extras_DoubleCert->setVisible(false);
    extras->addSeparator();
    mnu_Extras_PrintList = extras->addAction(QStringLiteral("Druckvorschau der aktuellen &Liste..."));
    mnu_Extras_PrintList->setObjectName(QStringLiteral("mnu_Extras_PrintList"));
    mnu_Extras_PrintAusweis = extras->addAction(QString::fromUtf8("Druckvorschau des Schweißer-&Ausweises..."));
    mnu_Extras_PrintAusweis->setObjectName(QStringLiteral("mnu_Extras_PrintAusweis"));
    // "aktuelle Liste ausgeben in": the welder list to the spreadsheet (the
    // window base wires the items by their names).
    QMenu *exportMenu = extras->addMenu(QStringLiteral("aktuelle Liste ausgeben in"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("mnu_Extras_Export"));
    for (const auto &[name, text] :
         {std::pair{"mnu_Extras_Export_MSExcel", "MS Excel"}, std::pair{"mnu_Extras_Export_MSWord", "MS Word"},
          std::pair{"mnu_Extras_Export_MSAccess", "MS Access"}}) {
        auto *item = new TMenuItem(QLatin1String(text), this);
        item->setObjectName(QLatin1String(name));
        exportMenu->addAction(item);
    }
    ui->lay_main->setMenuBar(bar);

    // Without the data module the datasets are created all the same, with a null connection, so
    // that the rest of the window can be built.
    TADOConnection *connection = DataMod ? DataMod->db_ADO : nullptr;
    wqry_qs_persn = MakeQuery(this, QStringLiteral("wqry_qs_persn"));
    wqry_qs_persn->SetConnection(connection);
    // AfterScroll is the event that refreshes the visible page. It is wanted for an empty list
    // too, because otherwise the page would go on showing the certificates of the welder who was
    // listed before the filter changed.
    wqry_qs_persn->SetkvcOptions(wqry_qs_persn->kvcOptions() | kgoDoAfterScrollIfEmpty);
    wqry_qs_persn->SetSQLText(welderSql());
    wds_qs_persn = MakeSource(this, QStringLiteral("wds_qs_persn"), wqry_qs_persn, false);

    // The certificates are read through a chain: the query fetches, the provider passes the rows
    // on, and the client dataset holds them for editing. The grid and the controls see only the
    // client dataset, so refreshPageDatasets closes both ends of the chain before it changes the
    // filter.
    qry_cert = MakeQuery(this, QStringLiteral("qry_cert"));
    qry_cert->SetConnection(connection);
    dsp_cert = MakeNamed<TDataSetProvider>(this, QStringLiteral("dsp_cert"));
    dsp_cert->SetDataSet(qry_cert);
    wqry_cert = MakeNamed<TkvcStdDBClientDataSet>(this, QStringLiteral("wqry_cert"));
    wqry_cert->SetProvider(dsp_cert);
    wqry_cert->SetkvcOptions(kgoExecTransaction);
    ruo_cert = MakeNamed<TkvcStdDBUpdateObject>(this, QStringLiteral("ruo_cert"));
    // A test piece is one row of its certificate: written back by both keys.
    ruo_cert->SetkvcUsedTables(
        {QStringLiteral("kv.qs_z_287,Z,zeugnis_id"), QStringLiteral("kv.qs_z_prf,R,zeugnis_id,zeugnis_teil_nr")});
    ruo_cert->SetkvcOptions(uoBuildWhenNeeded | uoNoInsertNulls | uoNoModifyNoModified | uoEnableSecurity);
    // The rows come from two joined tables. The update object is told the table, alias and key
    // columns of each, so that a change in one joined row can be written back to both tables.
    wqry_cert->SetUpdateObject(ruo_cert);
    wqry_cert->SetCommandText(certSql());
    wds_cert = MakeSource(this, QStringLiteral("wds_cert"), wqry_cert, false);

    qry_mach = MakeQuery(this, QStringLiteral("qry_mach"));
    qry_mach->SetConnection(connection);
    dsp_mach = MakeNamed<TDataSetProvider>(this, QStringLiteral("dsp_mach"));
    dsp_mach->SetDataSet(qry_mach);
    wqry_mach = MakeNamed<TkvcStdDBClientDataSet>(this, QStringLiteral("wqry_mach"));
    wqry_mach->SetProvider(dsp_mach);
    wqry_mach->SetkvcOptions(kgoExecTransaction);
    ruo_mach = MakeNamed<TkvcStdDBUpdateObject>(this, QStringLiteral("ruo_mach"));
    // An operator's certificate has exactly one detail row per key, so zeugnis_id alone identifies
    // the row in both tables; there is no part number as with the test pieces.
    ruo_mach->SetkvcUsedTables(
        {QStringLiteral("kv.qs_z_287,Z,zeugnis_id"), QStringLiteral("kv.qs_z_mch,M,zeugnis_id")});
    ruo_mach->SetkvcOptions(uoBuildWhenNeeded | uoNoInsertNulls | uoNoModifyNoModified | uoEnableSecurity);
    wqry_mach->SetUpdateObject(ruo_mach);
    wqry_mach->SetCommandText(machSql());
    wds_mach = MakeSource(this, QStringLiteral("wds_mach"), wqry_mach, false);

    // The confirmations follow their certificate through its key.
    wqry_prolong_6m = MakeQuery(this, QStringLiteral("wqry_prolong_6m"), QString::fromLatin1(kProlongSql));
    wqry_prolong_6m->SetConnection(connection);
    wqry_prolong_6m->SetDataSource(wds_cert);
    wds_prolong_6m = MakeSource(this, QStringLiteral("wds_prolong_6m"), wqry_prolong_6m, false);
    qry_mach_prolong = MakeQuery(this, QStringLiteral("qry_mach_prolong"), QString::fromLatin1(kProlongSql));
    qry_mach_prolong->SetConnection(connection);
    qry_mach_prolong->SetDataSource(wds_mach);
    wds_mach_prolong = MakeSource(this, QStringLiteral("wds_mach_prolong"), qry_mach_prolong, false);

    qry_doku = MakeQuery(this, QStringLiteral("qry_doku"), QString::fromLatin1(kDokuSql));
    qry_doku->SetConnection(connection);
    wds_doku = MakeSource(this, QStringLiteral("wds_doku"), qry_doku, false);

    // This source changes its dataset: it stands for whatever the user is working on, while the
    // wds_ sources stay with one dataset each. The navigator is attached to it, so its buttons act
    // on the active dataset.
    ActiveDataSource = MakeSource(this, QStringLiteral("ActiveDataSource"), wqry_qs_persn);

    // The prints stand between the data commands and closing the window.
    const std::span<const TkvcNavButtonDef> dataButtons(kDataWindowNavButtons);
    static const TkvcNavButtonDef printButtons[] = {
        {nbsCustom, "navb_PrintList", "Druckvorschau der aktuellen Liste"},
        {nbsCustom, "navb_PrintAusweis", "Druckvorschau des Schweißer-Ausweises"},
        {nbsCustom, "navb_Break3_______", ""},
    };
    // The standard buttons are added except for their last one, then the prints, then that last
    // one; the order of these three calls is the order on the bar.
    AddNavButtons(ui->DBNavigator, dataButtons.first(dataButtons.size() - 1));
    AddNavButtons(ui->DBNavigator, printButtons);
    AddNavButtons(ui->DBNavigator, dataButtons.last(1));
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CloseWindow")))
        b->OnClick = [this](QObject *) { close(); };
    const struct
    {
        const char *name;
        int picture;
        void (Tw_tuv_cert_personal_form::*print)();
    } prints[] = {{"navb_PrintList", kpicPrintList, &Tw_tuv_cert_personal_form::PrintWelderList},
                  {"navb_PrintAusweis", kpicPrint, &Tw_tuv_cert_personal_form::PrintWelderCard}};
    for (const auto &p : prints)
        if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QLatin1String(p.name))) {
            b->SetImageIndex(p.picture);
            // The method pointer is copied into the handler, since the table it comes from is
            // local and gone by the time of a click. RunGuarded wraps the call just as GuardedSlot
            // does for the menu items.
            b->OnClick = [this, print = p.print](QObject *) { RunGuarded(kUnit, [this, print] { (this->*print)(); }); };
        }
    connect(mnu_Extras_PrintList, &QAction::triggered, this, GuardedSlot(kUnit, [this] { PrintWelderList(); }));
    connect(mnu_Extras_PrintAusweis, &QAction::triggered, this, GuardedSlot(kUnit, [this] { PrintWelderCard(); }));
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CopyRow")))
        b->OnClick = [this](QObject *) { RunGuarded(kUnit, [this] { CopyActiveRecord(); }); };
    ui->DBNavigator->SetDataSource(ActiveDataSource);

    // Needs the sources created above: it reads their datasets to note which one becomes active
    // when a control gets the focus.
    bindControls();

    struct GridDef
    {
        TwwDBGrid *grid;
        TDataSource *source;
        QStringList columns;
    };
    const GridDef grids[] = {
        {ui->wdgr_persn,
         wds_qs_persn,
         {QStringLiteral("schweisser_nr\t14\tSchweißer-Nr."), QStringLiteral("nachname\t16\tNachname"),
          QStringLiteral("vorname\t14\tVorname"), QStringLiteral("schwr_status\t16\tSchweißerstatus")}},
        {ui->DBGrid_Zeugnis,
         wds_cert,
         {QStringLiteral("pruef_nr\t14\tPrüf-Nr."), QStringLiteral("zeugnis_bez\t36\tQualifikation"),
          QStringLiteral("pruefdatum\t12\tPrüfdatum"), QStringLiteral("gueltig_max\t12\tmax. gültig:"),
          QStringLiteral("gueltig_aktuell\t15\taktuell gültig")}},
        {ui->dbg_prolong, wds_prolong_6m, kProlongColumns},
        {ui->dbg_mach,
         wds_mach,
         {QStringLiteral("pruef_nr\t14\tPrüf-Nr."), QStringLiteral("pruefdatum\t12\tPrüfdatum"),
          QStringLiteral("gueltig_max\t12\tmax. gültig:"), QStringLiteral("gueltig_aktuell\t15\taktuell gültig"),
          QStringLiteral("zeug_regelwerk\t12\tRegelwerk"), QStringLiteral("prozess\t18\tProzess"),
          QStringLiteral("schweinrichtung\t17\tSchweinrichtung"), QStringLiteral("gb_nahtsensor\t13\tNahtsensor"),
          QStringLiteral("gb_raupentechnik\t30\tRaupentechnik"), QStringLiteral("roboter\t12\tRoboter")}},
        {ui->dbg_mach_prolong, wds_mach_prolong, kProlongColumns},
    };
    for (const GridDef &g : grids) {
        g.grid->SetUseTFields(false);
        g.grid->SetSelected(g.columns);
        g.grid->SetDataSource(g.source);
        // eventFilter looks the focused widget up in this map and makes the noted dataset the
        // active one. A new grid or control needs both the entry and the event filter to take
        // part.
        m_activeOnFocus.insert(g.grid, g.source->DataSet());
        g.grid->installEventFilter(this);
    }
    // A click on a column title of the welder or the certificates grid sorts it.
    for (TwwDBGrid *grid : {ui->wdgr_persn, ui->DBGrid_Zeugnis}) {
        grid->SetTitleButtons(true);
        // A sort reads the list again, so pending changes are settled first; if the user refuses,
        // the order stays as it is. The command state is refreshed in either case, because the
        // question itself may have ended an edit.
        grid->OnTitleButtonClick = [this, grid](QObject *, const QString &fieldName) {
            RunGuarded(kUnit, [&] {
                if (NEQuerySave(NE, 0))
                    GridSortByField(grid, fieldName, -1, kTitleSortFlags);
                updateEditCommands();
            });
        };
        grid->OnCalcTitleImage = [grid](QObject *, TField *field, int &imageIndex) {
            // Shifts the sort order to an image index: order 1 takes image 0, order 2 takes image
            // 1, and a column without order (0) gets -1, which is no image.
            imageIndex = int(GetGridFieldSortOrder(grid, field)) - 1;
        };
    }
    ui->spl_main->setStretchFactor(1, 3);
    setUpDocumentList();
    connect(ui->btn_OpenDoc, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { OpenCurrentDocument(); }));

    // The welder row by the earliest current validity of his certificates,
    // read once per opening of the list (not once per drawn cell).
    // The colour events run for every cell drawn: they find their fields by
    // name once while the list stays open.
    ui->wdgr_persn->OnCalcCellColors = [this, statusField = TCachedField(QStringLiteral("schwr_status")),
                                        keyField = TCachedField(QStringLiteral("schweisser_id"))](
                                           QObject *, TField *field, TGridDrawState, bool, TBrush &,
                                           TFont &font) mutable {
        TDataSet *ds = field ? field->DataSet() : nullptr;
        // The row being drawn is usually not the current one, so the values are read with valueAt
        // for that row. AsString on the field would return the current welder's value and paint
        // all rows alike.
        const int row = ui->wdgr_persn->DrawingRow();
        if (!ds || row < 0 || ds->IsEmpty())
            return;
        TField *status = statusField.in(ds);
        TField *key = keyField.in(ds);
        const QString statusText = status ? ds->valueAt(row, status->Index()).toString() : QString();
        const auto it = key ? m_earliest.constFind(ds->valueAt(row, key->Index()).toInt()) : m_earliest.constEnd();
        // A welder without a dated certificate has no entry in m_earliest. He is drawn black, not
        // red, because there is nothing that could have expired. An inactive welder goes on to the
        // call below and becomes fuchsia.
        if (it == m_earliest.constEnd() && !IsInactiveWelderStatus(statusText)) {
            font.Color = clBlack;
            return;
        }
        // The period is one calendar month: with today at 10 March, an earliest date of 10 April
        // is blue, 11 April is black and 9 March is red.
        font.Color = CertStatusColor(true, it == m_earliest.constEnd() ? QVariant() : QVariant(*it), statusText, 1, 0,
                                     0, Today());
    };
    // A certificate row (manual or operator's) by its current validity and the welder's status.
    for (TwwDBGrid *grid : {ui->DBGrid_Zeugnis, ui->dbg_mach}) {
        grid->OnCalcCellColors = [this, grid, validField = TCachedField(QStringLiteral("gueltig_aktuell")),
                                  statusField = TCachedField(QStringLiteral("schwr_status"))](
                                     QObject *, TField *field, TGridDrawState, bool, TBrush &, TFont &font) mutable {
            // The two dates come from different places: the validity from the drawn row, the
            // status from the current welder, to whom all rows of the page belong.
            TDataSet *ds = field ? field->DataSet() : nullptr;
            const int row = grid->DrawingRow();
            if (!ds || row < 0)
                return;
            TField *valid = validField.in(ds);
            QString status;
            if (wqry_qs_persn->Active() && !wqry_qs_persn->IsEmpty())
                if (TField *welderStatus = statusField.in(wqry_qs_persn))
                    status = welderStatus->AsString();
            // Unlike in the welder list, an empty validity is passed on as a null value and the
            // row turns red. Black for "no column" applies only when the dataset lacks the field.
            SetCertStatusColor(valid ? ds->valueAt(row, valid->Index()) : QVariant(), valid != nullptr, font, status,
                               kRowMonths, kRowWeeks, kRowDays, Today());
        };
    }

    // The link between the list and the pages: no page dataset is bound to the welder by a master
    // source, so without this handler they would keep the previous welder's rows.
    wqry_qs_persn->AfterScroll = [this](TDataSet *) {
        if (!m_destroying)
            RefreshPageData();
    };
    // New records get their keys from the key table and the defaults of their kind.
    wqry_qs_persn->OnNewRecord = [this](TDataSet *ds) {
        // The key is set as soon as the record is created, since certificates and documents
        // entered afterwards copy it from here.
        ds->FieldByName(QStringLiteral("schweisser_id"))->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_persn"), ds));
        ui->dbe_schweisser_nr->setFocus();
    };
    // Abort stops the post, so the record stays in its editing state with the entries kept and the
    // focus on the missing field.
    wqry_qs_persn->BeforePost = [this](TDataSet *) {
        if (!checkRequiredWelderFields())
            Abort();
    };
    // Used after a post and after a delete. The lookup list of welders in the data module is
    // marked as changed, so that other users of that list do not keep working with the old names.
    auto welderSaved = [this](TDataSet *ds) {
        ExecTransaction({ds}, kApplyUpdates);
        if (DataMod)
            MarkLookupQueryChanged(DataMod->wqry_man_schweisser);
    };
    wqry_qs_persn->AfterPost = welderSaved;
    wqry_qs_persn->AfterDelete = welderSaved;
    // A call without a field reports a change of the whole record, such as scrolling. Only a
    // change of the employer field itself may rewrite the employer text.
    wds_qs_persn->OnDataChange = [this](TObject *, TField *field) {
        if (field && field->FieldName().compare(QLatin1String("firma_id"), Qt::CaseInsensitive) == 0)
            employerChanged();
    };

    // A certificate or document belongs to a welder: a new welder is saved
    // first, and without any welder nothing is inserted.
    auto postWelderFirst = [this](TDataSet *) {
        // Posting runs the required-field check in BeforePost. If that aborts, the insert that led
        // here is stopped as well, and no child record without a stored welder comes about.
        if (wqry_qs_persn->State() == dsInsert)
            wqry_qs_persn->Post();
        else if (!wqry_qs_persn->Active() || wqry_qs_persn->IsEmpty())
            Abort();
    };
    wqry_cert->BeforeInsert = postWelderFirst;
    wqry_mach->BeforeInsert = postWelderFirst;
    qry_doku->BeforeInsert = postWelderFirst;
    // Shared by both kinds of certificate. It relies on postWelderFirst having run, so that the
    // current welder row exists and its key can be copied.
    auto newCertificateKeys = [this](TDataSet *ds) {
        const int key = GetPrimaryKey(QStringLiteral("qs_z_287"), ds);
        ds->FieldByName(QStringLiteral("zeugnis_id"))->SetAsInteger(key);
        // Both halves of the join get the same key. The header and the detail row are two records
        // in two tables, and they are found again by this equality when the list is next read.
        ds->FieldByName(QStringLiteral("zeugnis_id_1"))->SetAsInteger(key);
        ds->FieldByName(QStringLiteral("schweisser_id"))
            ->SetValue(wqry_qs_persn->FieldByName(QStringLiteral("schweisser_id"))->Value());
        ds->FieldByName(QStringLiteral("pruefdatum"))->SetAsDateTime(QDateToDateTime(Today()));
    };
    // The type must be one of kManualTypes, or the new certificate would vanish from the page at
    // the next opening. Part number 1 makes it the first test piece, which CreateDoubleCert can
    // later copy.
    wqry_cert->OnNewRecord = [newCertificateKeys](TDataSet *ds) {
        newCertificateKeys(ds);
        ds->FieldByName(QStringLiteral("cert_type"))->SetAsString(QStringLiteral("CERT2004"));
        ds->FieldByName(QStringLiteral("zeugnis_teil_nr"))->SetAsInteger(1);
        ds->FieldByName(QStringLiteral("zeug_regelwerk"))->SetAsString(QStringLiteral("EN 287-1"));
    };
    wqry_mach->OnNewRecord = [this, newCertificateKeys](TDataSet *ds) {
        // While this flag is set, DeriveMachineFields returns at once, so the defaults written
        // here do not set off calculations on a half-filled record. The former value returns when
        // the handler ends, even after an exception.
        const QScopedValueRollback<bool> quiet(m_derivingMachine, true);
        newCertificateKeys(ds);
        ds->FieldByName(QStringLiteral("cert_type"))->SetAsString(QStringLiteral("MACHINE"));
        ds->FieldByName(QStringLiteral("zeug_regelwerk"))->SetAsString(QStringLiteral("EN 1418"));
        // The yes/no columns start with a definite 0 and not with NULL, which matches the
        // unchecked value "0" that bindControls gives the seam sensor box.
        for (const char *name :
             {"nahtsensor_jn", "verfahrenprf_jn", "fertigungprf_jn", "stichprobprf_jn", "funktionsprf_jn"})
            ds->FieldByName(QLatin1String(name))->SetAsInteger(0);
    };
    // Each field change of the operator's certificate comes through here; the method itself
    // decides which of them lead to derived values.
    wds_mach->OnDataChange = [this](TObject *, TField *field) { DeriveMachineFields(field); };
    // A confirmation belongs to the current certificate of its page, which is saved first.
    auto confirmation = [this](TmmADOQuery *ds, TDataSet *certificate) {
        ds->BeforeInsert = [certificate](TDataSet *) {
            if (certificate->State() == dsInsert)
                certificate->Post();
            else if (!certificate->Active() || certificate->IsEmpty())
                Abort(); // a confirmation without its certificate would be lost
        };
        ds->OnNewRecord = [this, certificate](TDataSet *d) {
            d->FieldByName(QStringLiteral("taetigkeit_id"))->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_z_tat"), d));
            d->FieldByName(QStringLiteral("zeugnis_id"))
                ->SetValue(certificate->FieldByName(QStringLiteral("zeugnis_id"))->Value());
            d->FieldByName(QStringLiteral("bestaetig_am"))->SetAsDateTime(QDateToDateTime(Today()));
        };
    };
    confirmation(wqry_prolong_6m, wqry_cert);
    confirmation(qry_mach_prolong, wqry_mach);
    qry_doku->OnNewRecord = [this](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("persn_doku_id"))
            ->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_persn_doku"), ds));
        ds->FieldByName(QStringLiteral("schweisser_id"))
            ->SetValue(wqry_qs_persn->FieldByName(QStringLiteral("schweisser_id"))->Value());
    };
    // Every post or delete is written at once, each dataset on its own.
    // A saved certificate may change its welder's colour in the list.
    for (TkvcStdDBClientDataSet *ds : {wqry_cert, wqry_mach}) {
        auto saved = [this](TDataSet *d) {
            // The argument 0 allows no errors: the first row that cannot be written stops the
            // whole update. The client dataset only holds changes until this call, so without it a
            // post would not reach the database.
            static_cast<TkvcStdDBClientDataSet *>(d)->ApplyUpdates(0);
            // Read again because the new date may be the welder's earliest, or the deleted one may
            // have been. The repaint is requested separately, as the welder list itself has not
            // changed and would not redraw.
            loadEarliestValidity();
            ui->wdgr_persn->viewport()->update();
        };
        ds->AfterPost = saved;
        ds->AfterDelete = saved;
    }
    for (TmmADOQuery *ds : {wqry_prolong_6m, qry_mach_prolong, qry_doku}) {
        // These datasets work directly on their queries, so their pending updates are applied by
        // the transaction helper and not through a provider as with the certificates.
        ds->AfterPost = [](TDataSet *d) { ExecTransaction({d}, kApplyUpdates); };
        ds->AfterDelete = [](TDataSet *d) { ExecTransaction({d}, kApplyUpdates); };
    }

    connect(ui->cmdCalcCert, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { cmdCalcCertClick(); }));
    connect(ui->btn_ApplyFilter, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { BuildSearchFilter(); }));
    connect(ui->btn_DeleteFilter, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { ClearFilter(); }));
    connect(ui->btn_ClearFields, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { ClearSearchFields(); }));
    // The data is refreshed before the page's dataset becomes active, since the controller should
    // find it open. When the focus then moves, eventFilter sees the right dataset already active
    // and does nothing. A page other than the four named here keeps the active dataset.
    connect(ui->pc_personal, &QTabWidget::currentChanged, this, GuardedSlot(kUnit, [this] {
                RefreshPageData();
                QWidget *page = ui->pc_personal->currentWidget();
                if (page == ui->ts_cert) {
                    setActive(wqry_cert);
                    ui->DBGrid_Zeugnis->setFocus();
                } else if (page == ui->TabSheet_EN1418) {
                    setActive(wqry_mach);
                    ui->dbg_mach->setFocus();
                } else if (page == ui->TabSheet_Doku) {
                    setActive(qry_doku);
                    ui->lc_test_doc->setFocus();
                } else if (page == ui->ts_details) {
                    setActive(wqry_qs_persn);
                    ui->rlcd_firma_id->setFocus();
                }
                updateEditCommands();
            }));
    connect(mnu_Extras_DoubleCert, &QAction::triggered, this, GuardedSlot(kUnit, [this] { CreateDoubleCert(); }));
    connect(mnu_Extras_ImportXML, &QAction::triggered, this, GuardedSlot(kUnit, [this] {
                // Pending changes are settled before the import writes to the same tables; if that
                // question is cancelled, nothing is imported.
                if (!NEQuerySave(NE, 0))
                    return;
                QStringList types;
                if (ImportCertificatesXML(this, QStringLiteral("CERT2004"), nullptr, 0, QString(), types)) {
                    NERefreshData(NE, 0);
                    // The welder on screen may be the same as before, in which case the page would
                    // be taken as up to date. An invalid QVariant equals no key, so the
                    // certificate pages are read again and show the imported rows.
                    m_openCertWelder = QVariant();
                    m_openMachWelder = QVariant();
                    loadEarliestValidity();
                    RefreshPageData();
                }
            }));
}

void Tw_tuv_cert_personal_form::setUpDocumentList()
{
    // One item per document of the welder: the title as caption, revision
    // and path beside it; files chosen or dropped stay where they are.
    TkvcDBListControl *list = ui->lc_test_doc;
    list->setColumnCount(3);
    list->setHeaderLabels({QStringLiteral("Titel"), QStringLiteral("Revision"), QStringLiteral("Pfad")});
    list->setColumnWidth(0, 280);
    list->setColumnWidth(1, 80);
    list->SetkvcKeyFieldName(QStringLiteral("persn_doku_id"));
    list->SetDataSource(wds_doku);
    list->SetkvcFlags(dblOpenFileDlgOnInsert | dblDeleteOnDel | dblOpenOnEnter | dblPMenuInsert | dblPMenuDelete
                      | dblPMenuOpen | dblEnableUpdateLCDS | dblAcceptFiles | dblEnableDataLink);
    // One callback serves both directions. alcUpdateDS writes an edited caption back to the title;
    // alcUpdateLC refreshes an existing item; inserting and dropping fill the record from the file
    // name and then build the item; alcDBEnum builds it from a stored record.
    list->kvcAddListControlItemProc = [](TListItem *item, TDataSet *ds, TAddListControlItemProcContext context,
                                         QString &fileName) {
        TField *titel = ds->FieldByName(QStringLiteral("titel"));
        TField *revision = ds->FieldByName(QStringLiteral("revision"));
        TField *pfad = ds->FieldByName(QStringLiteral("pfad"));
        switch (context) {
        case alcUpdateDS: titel->SetAsString(item->text(0)); return;
        case alcDropFiles:
        case alcInsert:
            // The title is the file name without its folder, cut to 100 characters; the path field
            // keeps the full name, which OpenCurrentDocument needs later.
            titel->SetAsString(QFileInfo(fileName).fileName().left(100));
            pfad->SetAsString(fileName);
            break;
        case alcUpdateLC:
            item->setText(0, titel->AsString());
            // The subitems are replaced only when the item already has some; a new item gets them
            // in the lower part of this callback.
            if (ListItemSubItemCount(item) > 0) {
                ListItemSetSubItem(item, 0, revision->AsString());
                ListItemSetSubItem(item, 1, pfad->AsString());
            }
            fileName = pfad->AsString();
            return;
        case alcDBEnum: break;
        }
        item->setText(0, titel->AsString());
        ListItemClearSubItems(item);
        ListItemAddSubItem(item, revision->AsString());
        ListItemAddSubItem(item, pfad->AsString());
        // Only when the list is filled from the database does the control still need the path;
        // after an insert or a drop it is the one that supplied it.
        if (context == alcDBEnum)
            fileName = pfad->AsString();
    };
    list->kvcBeforeDeleteListControlItemProc = [](TListItem *, TDataSet *ds, TBeforeDeleteLCItemAction &action,
                                                  QString &message) {
        // The control is told to ask with the message set below, which names the document, so the
        // user sees which entry would go.
        action = bdiMessage;
        message = LangText(QStringLiteral("Wollen Sie wirklich das Dokument \"%1\" entfernen?"),
                           QStringLiteral("Do you really want to remove the document \"%1\" ?"))
                      .arg(ds->FieldByName(QStringLiteral("titel"))->AsString());
    };
    // Opening goes through the window's own check of the stored path.
    list->OnDblClick = [this](QObject *) { RunGuarded(kUnit, [this] { OpenCurrentDocument(); }); };
    m_activeOnFocus.insert(list, qry_doku);
    list->installEventFilter(this);
}

void Tw_tuv_cert_personal_form::bindControls()
{
    // The data controls are named after their field: dbe_/dbc_/dbcb_/dtp_ and
    // c_ (certificate), m_ (operator's certificate) or d_ (document) before it.
    for (QWidget *w : findChildren<QWidget *>()) {
        auto *control = dynamic_cast<TDBControlBase *>(w);
        if (!control)
            continue;
        const QString name = w->objectName();
        // The part up to the first underscore gives the kind of control and is cut off:
        // "dbe_c_pruef_nr" leaves "c_pruef_nr" and goes to the certificate, "dbe_nachname" leaves
        // "nachname" and goes to the welder. "dbe_mobiltelefon" stays with the welder too, since
        // "mobiltelefon" does not begin with "m_". A new control must follow this naming or it is
        // bound to the wrong dataset.
        const QString rest = name.mid(name.indexOf(QLatin1Char('_')) + 1);
        TDataSource *source = wds_qs_persn;
        if (rest.startsWith(QLatin1String("c_")))
            source = wds_cert;
        else if (rest.startsWith(QLatin1String("m_")))
            source = wds_mach;
        else if (rest.startsWith(QLatin1String("d_")))
            source = wds_doku;
        control->setDataSourceObject(source);
        // Bound and noted together, so that entering the control also makes its dataset the one
        // the navigator acts on.
        m_activeOnFocus.insert(w, source->DataSet());
        w->installEventFilter(this);
    }
    // The document's file is chosen in the file dialog from the edit's button,
    // or typed.
    ui->fne_d_pfad->SetDataSource(wds_doku);
    ui->fne_d_pfad->SetDataField(QStringLiteral("pfad"));
    m_activeOnFocus.insert(ui->fne_d_pfad, qry_doku);
    ui->fne_d_pfad->installEventFilter(this);
    // The category of each category box (material group and backing switch on entry).
    const std::pair<QWidget *, const char *> categories[] = {
        {ui->lcat_legitimationart, "K_LEGITIMATIONSART"},
        {ui->lcat_schwr_status, "K_SCHWEISSERSTATUS"},
        {ui->lcat_c_pruefstelle, "K_CERT_PRUEFSTELLE"},
        {ui->lcat_c_zeug_regelwerk, "K_CERT_PRFGRUNDL_2004"},
        {ui->lcat_c_prozess, "K_PROZESS"},
        {ui->lcat_c_werkstoff_gruppe, "K_WST_GRUPPE_EN2004"},
        {ui->lcat_c_szw_gruppe, "K_UMHUELLUNGSTYP"},
        {ui->lcat_c_schwposition, "K_SCHWEISSPOSITION"},
        {ui->lcat_c_badsicherung, "K_CERT_NAHTAUSF_BW"},
        {ui->lcat_m_zeug_regelwerk, "K_CERT_PRFGRUNDL_EN1418"},
        {ui->lcat_m_prozess, "K_PROZESS"},
        {ui->lcat_m_schweinrichtung, "K_CERT_SCHWEINRICHTUNG"},
        {ui->lcat_m_roboter, "K_CERT_ROBOTER"},
        {ui->lcat_d_erstellt_durch, "K_PQR_ERSTELLER"},
        {ui->lcat_d_geprueft_durch, "K_PQR_PRUEFER"},
        {ui->lcat_d_revidiert_durch, "K_PQR_REVISOR"},
    };
    // Every widget in the table must be a TwwCateg, as the cast is not checked at run time.
    for (const auto &[box, category] : categories)
        static_cast<TwwCateg *>(box)->SetCatergory(QLatin1String(category));
    // The material groups in their standard's order (1.1, 1.2, 2, ... 10, 11), not as text.
    ui->lcat_c_werkstoff_gruppe->SetSort(cssSortNr);
    // Cladding is shown whole and stored as the joint column holds it.
    ui->dbcb_c_zeugnis_nahtart->SetItemList({QStringLiteral("P BW"), QStringLiteral("P FW"), QStringLiteral("T BW"),
                                             QStringLiteral("T FW"), QStringLiteral("Pa = Panzerung\tPa = Panze")});
    ui->dbcb_c_stromart->SetItemList({QStringLiteral("AC"), QStringLiteral("DC")});
    // The lengths of the text columns: longer input is not taken. An edit
    // never gets a shorter limit than its column, as it would cut a stored
    // value when showing it (the test number holds 50 on both pages).
    const std::pair<QLineEdit *, int> lengths[] = {
        {ui->dbe_schweisser_nr, 10}, {ui->dbe_geburtsort, 40},    {ui->dbe_wohnort, 40},
        {ui->dbe_plz, 10},           {ui->dbe_strasse, 40},       {ui->dbe_beschaeftigt, 100},
        {ui->dbe_personal_nr, 10},   {ui->dbe_kostenstelle, 10},  {ui->dbe_bemerkung, 100},
        {ui->dbe_c_pruef_nr, 50},    {ui->dbe_c_zeugnis_bez, 60}, {ui->dbe_m_pruef_nr, 50},
    };
    // QLineEdit cuts text at this limit, whether typed or set by the program, which is why a limit
    // below the column's length would change stored data on display.
    for (const auto &[edit, length] : lengths)
        edit->setMaxLength(length);
    // The checkbox compares text, so the integer column's 1 and 0 are given as strings.
    // DeriveMachineFields reads the same column as a number.
    ui->dbc_m_nahtsensor_jn->SetValueChecked(QStringLiteral("1"));
    ui->dbc_m_nahtsensor_jn->SetValueUnchecked(QStringLiteral("0"));
    // Each entry shows the text before the tab and stores the number after it; 1 and 2 are the
    // values DeriveMachineFields translates into the qualified range.
    ui->dbcb_m_raupentechnik->SetItemList(
        {QStringLiteral("Einzelraupentechnik\t1"), QStringLiteral("Mehrfachraupentechnik\t2")});
    ui->dtp_geburtsdatum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ui->dtp_geburtsdatum->setCalendarPopup(true);
    // The year list of the birth date opens near the years of working people.
    ui->dtp_geburtsdatum->setDate(QDate(1960, 1, 1));
    // Phone numbers: digits, blanks, "-" and "/" (the mobile number without "/").
    const QRegularExpression phone(QStringLiteral("[0-9 /\\-]*")), mobile(QStringLiteral("[0-9 \\-]*"));
    // Validators reject a character as it is typed, while values already stored are shown as they
    // are.
    ui->dbe_telefon->setValidator(new QRegularExpressionValidator(phone, ui->dbe_telefon));
    ui->dbe_telefax->setValidator(new QRegularExpressionValidator(phone, ui->dbe_telefax));
    ui->dbe_mobiltelefon->setValidator(new QRegularExpressionValidator(mobile, ui->dbe_mobiltelefon));

    ui->rlcd_firma_id->SetDataSource(wds_qs_persn);
    ui->rlcd_firma_id->SetDataField(QStringLiteral("firma_id"));
    // Without the data module the lookup stays without a table, and the rest of the page is still
    // usable.
    if (DataMod)
        ui->rlcd_firma_id->SetLookupTable(DataMod->wqry_man_firma);
    ui->rlcd_firma_id->LookupField = QStringLiteral("firma_id");
    ui->rlcd_firma_id->Caption = QStringLiteral("Firmen");
    ui->rlcd_firma_id->Selected = {QStringLiteral("name\t30\tFirma"), QStringLiteral("ort\t20\tOrt"),
                                   QStringLiteral("strasse\t20\tStraße")};
    ui->rlcd_firma_id->SetkvcOptions(ui->rlcd_firma_id->kvcOptions() | lcdRefreshIf);
    m_activeOnFocus.insert(ui->rlcd_firma_id, wqry_qs_persn);
    // The search box is not in the focus map, because it belongs to no dataset. It needs the event
    // filter only so that switchCategoryOnEntry can fill it when it is entered.
    ui->se_badsicherung->installEventFilter(this);
    ui->rlcd_firma_id->installEventFilter(this);

    for (QDateEdit *d : ui->TabSheet_Search->findChildren<QDateEdit *>()) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // pickedDate treats this lowest date as "not set". The special text is a single blank
        // because Qt takes an empty one as having no special text and would show 01.01.1900.
        d->setMinimumDate(kNoDate);
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDate(kNoDate);
    }
}

bool Tw_tuv_cert_personal_form::eventFilter(QObject *watched, QEvent *event)
{
    // The category is switched before the active dataset: the box must have the right list by the
    // time the user opens it, whatever the controller does next.
    if (event->type() == QEvent::FocusIn && !m_destroying && ui)
        switchCategoryOnEntry(watched);
    // Before FormCreate has set up the controller there is nothing to switch. The comparison with
    // the current dataset avoids asking the controller again for each control of the same page.
    // The event is passed on, never swallowed.
    if (event->type() == QEvent::FocusIn && !m_destroying && NE.IsSetUp()) {
        const auto it = m_activeOnFocus.constFind(watched);
        if (it != m_activeOnFocus.constEnd() && ActiveDataSource->DataSet() != *it)
            RunGuarded(kUnit, [this, ds = *it] { setActive(ds); });
    }
    return TkvcStdForm::eventFilter(watched, event);
}

QString Tw_tuv_cert_personal_form::MaterialGroupCategory(const QString &standard)
{
    // The part number decides, wherever it stands in the text: "EN ISO 9606-2" gives the aluminium
    // groups. Anything else, including an empty standard or EN 287-1, falls back to steel.
    const std::pair<const char *, const char *> byStandard[] = {{"9606-2", "K_WST_GRUPPE_ALU"},
                                                                {"9606-3", "K_WST_GRUPPE_KUPFER"},
                                                                {"9606-4", "K_WST_GRUPPE_NICKEL"},
                                                                {"9606-5", "K_WST_GRUPPE_TITAN"}};
    for (const auto &[part, category] : byStandard)
        if (standard.contains(QLatin1String(part)))
            return QLatin1String(category);
    return QStringLiteral("K_WST_GRUPPE_STAHL");
}

QString Tw_tuv_cert_personal_form::BackingCategory(const QString &jointType)
{
    // Only "FW" in the joint type leads to the fillet weld list: "P FW" and "T FW" do, while "P
    // BW", cladding and an empty joint type take the butt weld list.
    return jointType.contains(QLatin1String("FW")) ? QStringLiteral("K_CERT_NAHTAUSF_FW")
                                                   : QStringLiteral("K_CERT_NAHTAUSF_BW");
}

void Tw_tuv_cert_personal_form::switchCategoryOnEntry(QObject *watched)
{
    // Gives an empty text when the certificates are closed or lack the field, and the category
    // functions then return their defaults.
    auto value = [this](const char *name) {
        TField *f = wqry_cert->Active() ? wqry_cert->FindField(QLatin1String(name)) : nullptr;
        return f ? f->AsString() : QString();
    };
    if (watched == ui->se_badsicherung) {
        // The backing criterion offers the backings of the joint-type criterion.
        const QString category = BackingCategory(ui->se_zeugnis_nahtart->text());
        // The loaded category is kept as a property on the box, so entering it again with the same
        // joint type runs no query.
        if (ui->se_badsicherung->property("category").toString() != category) {
            loadCriterionTerms(ui->se_badsicherung, category);
            ui->se_badsicherung->setProperty("category", category);
        }
    } else if (watched == ui->lcat_c_werkstoff_gruppe) {
        switchCategory(ui->lcat_c_werkstoff_gruppe, MaterialGroupCategory(value("zeug_regelwerk")));
    } else if (watched == ui->lcat_c_badsicherung) {
        switchCategory(ui->lcat_c_badsicherung, BackingCategory(value("zeugnis_nahtart")));
    }
}

void Tw_tuv_cert_personal_form::switchCategory(TwwCateg *box, const QString &category)
{
    // Only a change of the category reads the list again: the box also gets
    // the focus back when its list closes, and a reload then would show the
    // stored value again in place of the row just picked.
    if (box->Catergory() != category)
        box->SetCatergory(category);
}

void Tw_tuv_cert_personal_form::setActive(TDataSet *dataSet)
{
    // The commands are updated here as well, because what is allowed depends on the dataset that
    // has just become active.
    NESetActiveDataSet(NE, dataSet, QString(), TNEoptions(), TNEoptions());
    updateEditCommands();
}

bool Tw_tuv_cert_personal_form::checkRequiredWelderFields()
{
    // In this order; the first empty one gets the focus.
    const std::pair<const char *, QWidget *> required[] = {{"nachname", ui->dbe_nachname},
                                                           {"vorname", ui->dbe_vorname},
                                                           {"schweisser_nr", ui->dbe_schweisser_nr}};
    for (const auto &[name, control] : required) {
        TField *f = wqry_qs_persn->FindField(QLatin1String(name));
        // The message names the field as the page does: the label's text without its colon.
        // Without such a label the field name itself is used.
        QLabel *label = findChild<QLabel *>(QStringLiteral("lbl_") + QLatin1String(name));
        QString caption = label ? label->text() : QString::fromLatin1(name);
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        // CheckRequiredField returns true when the value is missing. The page is switched before
        // the focus is set, as a control on a hidden page cannot take it.
        if (f && CheckRequiredField(f, caption)) {
            ui->pc_personal->setCurrentWidget(ui->ts_details);
            control->setFocus();
            return false;
        }
    }
    return true;
}

QString Tw_tuv_cert_personal_form::EmployerText(const QString &name, const QString &land, const QString &plz,
                                                const QString &ort)
{
    const QString gap = QStringLiteral("   ");
    // Parts that are empty leave no gap behind. ("Name", "D", "12345", "Ort") gives "Name
    // D-12345   Ort"; without the country it is "Name   12345   Ort", and without the postcode
    // "Name   D   Ort".
    QString text = name;
    if (land.isEmpty() && !plz.isEmpty())
        text += gap + plz;
    if (!land.isEmpty()) {
        text += gap + land;
        if (!plz.isEmpty())
            text += QLatin1Char('-') + plz;
    }
    if (!ort.isEmpty())
        text += gap + ort;
    // The column beschaeftigt holds 100 characters, the same limit that bindControls gives its
    // edit.
    return text.left(100);
}

void Tw_tuv_cert_personal_form::employerChanged()
{
    // The text is a stored copy, so it may be written only while the record is being edited;
    // otherwise merely showing a welder would try to change him.
    if (wqry_qs_persn->State() != dsEdit && wqry_qs_persn->State() != dsInsert)
        return;
    TField *firma = wqry_qs_persn->FieldByName(QStringLiteral("firma_id"));
    // Clearing the employer, or a key without a row in qs_firma, leaves the text as it is, so a
    // hand-written employer survives.
    if (firma->IsNull())
        return;
    TmmADOQuery q;
    q.SetConnection(DataMod ? DataMod->db_ADO : nullptr);
    q.SetSQLText(QStringLiteral("SELECT name, ort, land, plz FROM kv.qs_firma WHERE firma_id = :id"));
    q.Parameters().ParamByName(QStringLiteral("id"))->SetValue(firma->Value());
    q.Open();
    if (q.IsEmpty())
        return;
    auto text = [&q](const char *n) { return q.FieldByName(QLatin1String(n))->AsString().trimmed(); };
    wqry_qs_persn->FieldByName(QStringLiteral("beschaeftigt"))
        ->SetAsString(EmployerText(text("name"), text("land"), text("plz"), text("ort")));
}

void Tw_tuv_cert_personal_form::DeriveMachineFields(TField *field)
{
    if (!field || m_derivingMachine || (wqry_mach->State() != dsEdit && wqry_mach->State() != dsInsert))
        return;
    // Writing a derived field raises the data change event again, which leads back into this
    // method. The flag ends that second call at once and is reset on leaving, even by an
    // exception.
    const QScopedValueRollback<bool> once(m_derivingMachine, true);
    const QString name = field->FieldName().toLower();
    auto set = [this](const char *target, const QVariant &value) {
        wqry_mach->FieldByName(QLatin1String(target))->SetValue(value);
    };
    if (name == QLatin1String("pruefdatum")) {
        if (field->IsNull())
            return;
        // Calendar arithmetic: the day is clipped to the length of the month.
        const QDate tested = DateTimeToQDateTime(field->AsDateTime()).date();
        // Tested on 31 August 2023, the certificate is currently valid until 29 February 2024 and
        // at most until 31 August 2025. Both dates are overwritten when the test date changes, so
        // a manual extension is lost then.
        wqry_mach->FieldByName(QStringLiteral("gueltig_aktuell"))->SetAsDateTime(QDateToDateTime(tested.addMonths(6)));
        wqry_mach->FieldByName(QStringLiteral("gueltig_max"))->SetAsDateTime(QDateToDateTime(tested.addYears(2)));
    } else if (name == QLatin1String("prozess") || name == QLatin1String("schweinrichtung")
               || name == QLatin1String("roboter")) {
        set(("gb_" + name.toLatin1()).constData(), field->Value());
    } else if (name == QLatin1String("nahtsensor_jn")) {
        set("gb_nahtsensor", field->AsInteger() != 0 ? QStringLiteral("mit") : QStringLiteral("ohne"));
    } else if (name == QLatin1String("raupentechnik")) {
        // A NULL counts as 0 and leads to an empty range. Multi-run technique (2) also covers
        // single-run, so its range names both, while 1 covers only itself.
        const int technique = field->IsNull() ? 0 : field->AsInteger();
        set("gb_raupentechnik", technique == 1   ? QStringLiteral("Einzelraupentechnik")
                                : technique == 2 ? QStringLiteral("Einzelraupen-/Mehrfachraupentechnik")
                                                 : QString());
    }
}

void Tw_tuv_cert_personal_form::FormCreate()
{
    // The main window lends the icon list; without it the form keeps its default image.
    if (MainForm && MainForm->CertImagesList)
        SetFormImage(MainForm->CertImagesList, kWelderFormImage);
    ui->pc_personal->setCurrentWidget(ui->ts_details);
    // The lookup table must be open before the employer box is loaded from it further down. It is
    // shared through the data module, so it is opened only if no other window has done so.
    if (DataMod && DataMod->wqry_man_firma && !DataMod->wqry_man_firma->Active())
        OpenDataSet(DataMod->wqry_man_firma);
    ui->rlcd_firma_id->Loaded();
    for (TwwCateg *box : findChildren<TwwCateg *>())
        box->Loaded();
    ui->lc_test_doc->Loaded();
    loadCriterionTerms(ui->se_prozess, QStringLiteral("K_PROZESS"));
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework && framework->defaultImageList())
        ui->DBNavigator->SetImages(framework->defaultImageList());
    // The stored sort order goes into the statement before the list is opened, so the list is read
    // only once. The column layout is applied to the opened grid and therefore comes after.
    RestoreGridSort(ui->wdgr_persn, false);
    openWelders();
    RestoreGridLayout(ui->wdgr_persn);
    // The controller's source follows the active dataset; the welder list keeps its own.
    InitEditController(TNEoptions(), ActiveDataSource);
    // From here on NE is set up, and eventFilter starts to follow the focus. The welder list is
    // the first active dataset, matching the details page chosen above.
    NESetActiveDataSet(NE, wqry_qs_persn, QString(), TNEoptions(), TNEoptions());
    // The export writes the welder list (as filtered and sorted), whichever
    // page's dataset the controller has active.
    if (auto *excel = findChild<TMenuItem *>(QStringLiteral("mnu_Extras_Export_MSExcel"))) {
        // The window base has already wired this item by its name. That connection is removed
        // first, otherwise a click would export twice, once with the active dataset.
        disconnect(excel, &QAction::triggered, this, nullptr);
        connect(excel, &QAction::triggered, this, GuardedSlot(kUnit, [this, excel] {
                    labelWelderFields();
                    ExportDataSetByMenu(this, wqry_qs_persn, excel, 0);
                }));
    }
    // Every way of deleting a welder runs this check before the controller's own
    // reference check and confirmation.
    TDataSetNotifyEvent controllerDelete = wqry_qs_persn->BeforeDelete;
    // This must come after InitEditController, since the handler kept in controllerDelete is the
    // one the controller installed. An Abort in the check keeps the controller from being asked at
    // all.
    wqry_qs_persn->BeforeDelete = [this, controllerDelete](TDataSet *ds) {
        CheckWelderDelete();
        if (controllerDelete)
            controllerDelete(ds);
    };
    // The controller reports every change of the editing state (toggle, rights, active dataset).
    TNEChangeEvent previousChange = NE.OnChange;
    // The earlier handler is kept and called first, so the commands are computed from the state it
    // leaves behind.
    NE.OnChange = [this, previousChange](TNEresources *resources, quint8 reason) {
        if (previousChange)
            previousChange(resources, reason);
        updateEditCommands();
    };
    // Both sources are watched because the active one may have moved to a certificate while the
    // welder list changes its state.
    for (TDataSource *source : {ActiveDataSource, wds_qs_persn}) {
        TNotifyEvent previous = source->OnStateChange;
        source->OnStateChange = [this, previous](QObject *sender) {
            if (previous)
                previous(sender);
            updateEditCommands();
        };
    }
    updateEditCommands();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Tw_tuv_cert_personal_form::loadCriterionTerms(QComboBox *box, const QString &category)
{
    // The search compares stored base terms, so a criterion offers those of
    // its category (an unbound category box would lose its text whenever
    // the lists reload). The text typed so far stays.
    const QString text = box->currentText();
    box->clear();
    TmmADOQuery q;
    q.SetConnection(DataMod ? DataMod->db_ADO : nullptr);
    // Grouping lists a term once even if it has several rows in the category. Its lowest sort
    // number decides the place, and terms with the same number follow in text order.
    q.SetSQLText(QStringLiteral("SELECT begriff, MIN(sort_nr) AS nr FROM kv.qs_kateg WHERE kategorie = :category "
                                "GROUP BY begriff ORDER BY 2, 1"));
    q.Parameters().ParamByName(QStringLiteral("category"))->SetValue(category);
    q.Open();
    for (TField *term = q.FieldByName(QStringLiteral("begriff")); !q.Eof(); q.Next())
        box->addItem(term->AsString());
    // Adding items may have selected the first one, and its text would then act as a search
    // condition. The selection is removed first, then the typed text is put back.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void Tw_tuv_cert_personal_form::closeEvent(QCloseEvent *event)
{
    // A report this window started must end before the window goes: the
    // report reads its datasets.
    if (!CanCloseReportOwner(this)) {
        event->ignore();
        return;
    }
    TkvcStdForm::closeEvent(event);
}

void Tw_tuv_cert_personal_form::saveLayouts()
{
    // A page's layout is restored when its dataset is first opened. A grid whose dataset was never
    // opened still has its default columns, and saving those would overwrite the user's stored
    // layout.
    for (TwwDBGrid *grid : {ui->wdgr_persn, ui->DBGrid_Zeugnis, ui->dbg_prolong, ui->dbg_mach, ui->dbg_mach_prolong})
        if (grid == ui->wdgr_persn || (grid->DataSet() && grid->DataSet()->Active()))
            SaveGridLayout(grid);
}

void Tw_tuv_cert_personal_form::updateEditCommands()
{
    // Calculation, import and double certificate all write to the database, so they follow the
    // same permission as editing itself.
    const bool allowed = GetEditingAllowed();
    ui->cmdCalcCert->setEnabled(allowed);
    mnu_Extras_ImportXML->setEnabled(allowed);
    mnu_Extras_DoubleCert->setEnabled(allowed);
}

int Tw_tuv_cert_personal_form::countRows(const QString &sql, const QVariant &key)
{
    // Expects a statement with the parameter :id and a number in its first column. A result
    // without any column counts as 0.
    TmmADOQuery q;
    q.SetConnection(DataMod ? DataMod->db_ADO : nullptr);
    q.SetSQLText(sql);
    q.Parameters().ParamByName(QStringLiteral("id"))->SetValue(key);
    q.Open();
    return q.Fields()->Count() > 0 ? q.Fields()->Fields(0)->AsInteger() : 0;
}

void Tw_tuv_cert_personal_form::CheckWelderDelete()
{
    const QVariant welder = wqry_qs_persn->FieldByName(QStringLiteral("schweisser_id"))->Value();
    // The two kinds are counted separately so that the message can name the page on which
    // certificates are still left. The count goes to the database and not to the page, whose list
    // may be filtered or closed.
    if (countRows(QStringLiteral("SELECT COUNT(*) FROM kv.qs_z_287 WHERE schweisser_id = :id AND cert_type IN ")
                      + kManualTypes,
                  welder)
        > 0) {
        MessageDlg(LangText(QStringLiteral("Löschen Sie zuerst alle Zeugnisse"),
                            QStringLiteral("Delete first all certificates")),
                   mtError, mbOK, QString(), this);
        // Stops the delete: BeforeDelete does not return normally, so neither the controller's
        // check nor the deletion follows.
        Abort();
    }
    if (countRows(QStringLiteral("SELECT COUNT(*) FROM kv.qs_z_287 WHERE schweisser_id = :id AND cert_type IN "
                                 "('MACHINE','MACH_DGR')"),
                  welder)
        > 0) {
        MessageDlg(LangText(QStringLiteral("Löschen Sie zuerst alle Zeugnisse EN 1418"),
                            QStringLiteral("Delete first all certificates EN 1418")),
                   mtError, mbOK, QString(), this);
        Abort();
    }
}

void Tw_tuv_cert_personal_form::CreateDoubleCert()
{
    if (!wqry_cert->Active() || wqry_cert->IsEmpty())
        return;
    // The copy is made inside the database from the stored row, so unsaved changes have to be
    // posted first or the second piece would lack them.
    if (wqry_cert->State() != dsBrowse)
        wqry_cert->Post();
    const QVariant id = wqry_cert->FieldByName(QStringLiteral("zeugnis_id"))->Value();
    // The first test handles a current row that is itself piece 2. The count finds a second piece
    // that the list does not show, for example because the search condition on test pieces leaves
    // it out.
    if (wqry_cert->FieldByName(QStringLiteral("zeugnis_teil_nr"))->AsInteger() == 2
        || countRows(QStringLiteral("SELECT COUNT(*) FROM kv.qs_z_prf WHERE zeugnis_id = :id AND zeugnis_teil_nr = 2"),
                     id)
               > 0) {
        MessageDlg(LangText(QStringLiteral("Doppelzeugnis bereits vorhanden !"),
                            QStringLiteral("Double certificate already exists !")),
                   mtWarning, mbOK, QString(), this);
        return;
    }
    // The second test piece starts as a copy of the stored first one; the
    // certificate's header is the same row of qs_z_287.
    const int piece = wqry_cert->FieldByName(QStringLiteral("zeugnis_teil_nr"))->AsInteger();
    QStringList columns;
    // The columns are taken from kCertColumns by their alias "R.", so a column added there is
    // copied too. The last one has no comma after it and needs the endsWith test. zeugnis_id does
    // not match, since " AS" follows it, and is written explicitly below along with the new part
    // number 2.
    for (TField *f : *wqry_cert->Fields()) {
        const QString name = f->FieldName();
        if (QLatin1String(kCertColumns).contains(QStringLiteral("R.") + name + QLatin1Char(','))
            || QLatin1String(kCertColumns).endsWith(QStringLiteral("R.") + name))
            if (name != QLatin1String("zeugnis_teil_nr"))
                columns << name;
    }
    TmmADOQuery q;
    q.SetConnection(DataMod ? DataMod->db_ADO : nullptr);
    q.SetSQLText(QStringLiteral("INSERT INTO kv.qs_z_prf (zeugnis_id, zeugnis_teil_nr, ") + columns.join(", ")
                 + QStringLiteral(") SELECT zeugnis_id, 2, ") + columns.join(", ")
                 + QStringLiteral(" FROM kv.qs_z_prf WHERE zeugnis_id = :id AND zeugnis_teil_nr = :piece"));
    q.Parameters().ParamByName(QStringLiteral("id"))->SetValue(id);
    // The current piece is the source. Both values are parameters, while the column names come
    // only from the constant above.
    q.Parameters().ParamByName(QStringLiteral("piece"))->SetValue(piece);
    q.ExecSQL();
    // The welder has not changed, so the remembered key is reset to make RefreshPageData read the
    // list with the new row.
    m_openCertWelder = QVariant();
    RefreshPageData();
    // Needs both keys: zeugnis_id alone would find the first piece again.
    wqry_cert->Locate(QStringLiteral("zeugnis_id;zeugnis_teil_nr"), QVariantList{id, 2});
}

void Tw_tuv_cert_personal_form::PrintWelderList()
{
    if (NEQuerySave(NE, 0))
        PrintSchweisserList(this);
}

void Tw_tuv_cert_personal_form::PrintWelderCard()
{
    // Yes or No, no Cancel: the card prints what is stored.
    if (!NEQuerySave(NE, qsfNoCancel) || !wqry_qs_persn->Active() || wqry_qs_persn->IsEmpty())
        return;
    // The card covers the manual types only, the same four as in kManualTypes, and is identified
    // by the welder's key rather than by the current list.
    PrintAusweis2004(this, wqry_qs_persn->FieldByName(QStringLiteral("schweisser_id"))->AsInteger(),
                     QStringList{QStringLiteral("CERT2004"), QStringLiteral("CERT"), QStringLiteral("DGR"),
                                 QStringLiteral("DGR2004")});
}

// The welder's fields outside the list are named as their labels on the
// welder page name them ("lbl_" and the field), in the window's language.
void Tw_tuv_cert_personal_form::labelWelderFields()
{
    // Fields without a label on the page keep the caption they have. Run before each export, so
    // the headings follow the language shown at that moment.
    for (TField *f : *wqry_qs_persn->Fields())
        if (auto *label = findChild<QLabel *>(QStringLiteral("lbl_") + f->FieldName()))
            LabelFieldByCaption(f, label->text());
}

void Tw_tuv_cert_personal_form::SetLanguage(quint16 language)
{
    TkvcStdForm::SetLanguage(language);
    // The language can be set before LoadResource has built the controls; then there is nothing to
    // switch yet.
    if (!ui)
        return;
    const bool english = language == 9;
    // The filler range is stored in two columns. The same edit is pointed at the column of the
    // language, and cmdCalcCertClick keeps both filled.
    ui->dbe_c_gb_szw_1->setDataField(english ? QStringLiteral("gb_szw_1_en") : QStringLiteral("gb_szw_1"));
    ui->lc_test_doc->setHeaderLabels(
        english ? QStringList{QStringLiteral("Title"), QStringLiteral("Revision"), QStringLiteral("Path")}
                : QStringList{QStringLiteral("Titel"), QStringLiteral("Revision"), QStringLiteral("Pfad")});
}

void Tw_tuv_cert_personal_form::loadEarliestValidity()
{
    // Built anew from the whole welder table, not only from the listed welders, so a new filter
    // finds its colours as well. Certificates of both kinds count, as the statement does not ask
    // for the type.
    m_earliest.clear();
    TmmADOQuery q;
    q.SetConnection(DataMod ? DataMod->db_ADO : nullptr);
    // One statement, one row per welder: MIN compares the column's dates as
    // dates (its collation) and hands the earliest back as the engine's date
    // text, which is read as a date here. Asked a welder at a time, the
    // engine seeks each welder's smallest date in the index on (welder,
    // validity) instead of reading every certificate as a GROUP BY over the
    // table would; the certificates of no welder are never read.
    q.SetSQLText(QStringLiteral("SELECT P.schweisser_id, (SELECT MIN(Z.gueltig_aktuell) FROM kv.qs_z_287 Z "
                                "WHERE Z.schweisser_id = P.schweisser_id) AS earliest FROM kv.qs_persn P"));
    q.Open();
    TField *id = q.FieldByName(QStringLiteral("schweisser_id"));
    TField *earliest = q.FieldByName(QStringLiteral("earliest"));
    for (; !q.Eof(); q.Next()) {
        QDateTime date;
        // A welder without certificates gives no readable date and gets no entry, which the colour
        // handler takes as "nothing to expire".
        if (!id->IsNull() && JetParseDateTime(earliest->AsString(), date))
            m_earliest.insert(id->AsInteger(), date.date());
    }
}

void Tw_tuv_cert_personal_form::openWelders()
{
    // Remembered before closing, so that the same welder is current again after the new filter,
    // provided he is still listed; if he is not, the cursor stays where opening put it.
    const QVariant current = wqry_qs_persn->Active() && !wqry_qs_persn->IsEmpty()
                                 ? wqry_qs_persn->FieldByName("schweisser_id")->Value()
                                 : QVariant();
    wqry_qs_persn->Close();
    wqry_qs_persn->SetWhere2(m_welderCondition);
    // Loaded before the list opens, because drawing starts with the opening and the first paint
    // should already have its colours.
    loadEarliestValidity();
    wqry_qs_persn->Open();
    if (current.isValid())
        wqry_qs_persn->Locate(QStringLiteral("schweisser_id"), current);
    // Called explicitly since the conditions may have changed while the welder stayed the same.
    RefreshPageData();
}

void Tw_tuv_cert_personal_form::openDetail(TDataSet *confirmations)
{
    if (!confirmations->Active())
        OpenDataSet(confirmations);
}

void Tw_tuv_cert_personal_form::RefreshPageData()
{
    if (m_destroying || !ui || !wqry_qs_persn->Active())
        return;
    // An empty list uses the key -1 in place of a welder, so the pages open with no rows and their
    // columns remain visible.
    const QVariant welder =
        wqry_qs_persn->IsEmpty() ? QVariant(-1) : wqry_qs_persn->FieldByName("schweisser_id")->Value();
    QWidget *page = ui->pc_personal->currentWidget();
    // A page's datasets close and open again for the next welder; the
    // controller's state (commands, editable controls) follows each change of
    // the active dataset's state, so it is brought up to date once, at the end.
    const bool nested = NE.Updating;
    bool reopened = true;
    try {
        const QScopedValueRollback<bool> deferred(NE.Updating, true);
        reopened = refreshPageDatasets(page, welder);
    } catch (...) {
        // The rollback object is already gone here, so Updating has its former value again and the
        // controller can take in the state that the failed opening left.
        if (!nested)
            NECheckState(NE, false);
        throw;
    }
    // Skipped when nothing was reopened, which is the usual case when only the page refresh was
    // requested twice.
    if (reopened && !nested)
        NECheckState(NE, false);
}

bool Tw_tuv_cert_personal_form::refreshPageDatasets(QWidget *page, const QVariant &welder)
{
    // Returns whether a dataset was opened, which tells the caller if the controller needs a
    // check. Only the visible page is served; the others catch up through this same comparison
    // when they are shown.
    bool reopened = false;
    if (page == ui->ts_cert) {
        // Reopened for three reasons: not open yet, another search condition, or another welder.
        // Resetting m_openCertWelder makes the third one true on purpose.
        if (!wqry_cert->Active() || m_openCertCondition != m_certCondition || m_openCertWelder != welder) {
            reopened = true;
            wqry_cert->Close();
            qry_cert->Close();
            if (!m_certGridRestored)
                RestoreGridSort(ui->DBGrid_Zeugnis, false);
            // The client dataset hands its statement to the query on every opening.
            wqry_cert->SetWhere2(welderFilter(welder.toInt(), m_certCondition));
            wqry_cert->Open();
            // Noted only after the opening succeeded. If Open throws, the old values remain and
            // the next refresh tries again.
            m_openCertCondition = m_certCondition;
            m_openCertWelder = welder;
            // Sort and layout are restored at the first opening only; later ones must not undo
            // what the user has changed since.
            if (!m_certGridRestored) {
                m_certGridRestored = true;
                RestoreGridLayout(ui->DBGrid_Zeugnis);
            }
        }
        // Opened once and then left open: the query takes its key from the certificate source, so
        // it follows the current certificate without being closed here.
        if (!wqry_prolong_6m->Active()) {
            reopened = true;
            openDetail(wqry_prolong_6m);
            RestoreGridLayout(ui->dbg_prolong);
        }
    } else if (page == ui->TabSheet_EN1418) {
        // Compared with the header condition alone, because test piece conditions use the alias R,
        // which machSql does not have.
        if (!wqry_mach->Active() || m_openMachCondition != m_headerCondition || m_openMachWelder != welder) {
            reopened = true;
            wqry_mach->Close();
            qry_mach->Close();
            wqry_mach->SetWhere2(welderFilter(welder.toInt(), m_headerCondition));
            wqry_mach->Open();
            m_openMachCondition = m_headerCondition;
            m_openMachWelder = welder;
            if (!m_machGridRestored) {
                m_machGridRestored = true;
                RestoreGridLayout(ui->dbg_mach);
            }
        }
        if (!qry_mach_prolong->Active()) {
            reopened = true;
            openDetail(qry_mach_prolong);
            RestoreGridLayout(ui->dbg_mach_prolong);
        }
    } else if (page == ui->TabSheet_Doku) {
        // The search has no document criteria, so only the welder decides. The statement takes him
        // as a parameter and needs no filter part.
        if (!qry_doku->Active() || m_openDokuWelder != welder) {
            reopened = true;
            qry_doku->Close();
            qry_doku->Parameters().ParamByName(QStringLiteral("schweisser_id"))->SetValue(welder);
            OpenDataSet(qry_doku);
            m_openDokuWelder = welder;
        }
    }
    return reopened;
}

bool Tw_tuv_cert_personal_form::OpenCurrentDocument()
{
    if (!qry_doku->Active() || qry_doku->IsEmpty())
        return false;
    const QString path = qry_doku->FieldByName(QStringLiteral("pfad"))->AsString().trimmed();
    // Only a stored path that names an existing regular file is handed to the
    // desktop; never a folder, a command or a program.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return OpenDocumentFile(path);
}

void Tw_tuv_cert_personal_form::CopyActiveRecord()
{
    // The navigator's copy command acts on whichever dataset is active, so the columns to leave
    // out depend on it.
    TDataSet *ds = ActiveDataSource->DataSet();
    QString excluded;
    // Keys are left out so that the copy keeps the new ones given by OnNewRecord. The pattern with
    // "*" also covers zeugnis_id_1; a copied confirmation keeps today's date for the same reason.
    if (ds == wqry_qs_persn)
        excluded = QStringLiteral("-schweisser_id*");
    else if (ds == wqry_cert || ds == wqry_mach)
        // A copied certificate is a certificate of its own: it starts with test piece 1.
        excluded = QStringLiteral("-zeugnis_id*,-zeugnis_teil_nr");
    else if (ds == wqry_prolong_6m || ds == qry_mach_prolong)
        excluded = QStringLiteral("-taetigkeit_id,-bestaetig_am");
    else
        return;
    // The welder is saved first in every case, as the copied child record takes its key from him.
    // A refusal at either question ends the copy before anything is inserted.
    if (!ds || !ds->Active() || ds->IsEmpty() || !QuerySaveDataSet(wqry_qs_persn, kCopyQuerySave))
        return;
    if (ds != wqry_qs_persn && !QuerySaveDataSet(ds, kCopyQuerySave))
        return;
    CopyRecord(ds, ds, excluded, nullptr, {}, {}, TkvcCopyOptions(cpoAllFields | cpoPatterns));
}

void Tw_tuv_cert_personal_form::cmdCalcCertClick()
{
    if (!wqry_cert->Active() || wqry_cert->IsEmpty())
        return;
    // The calculation writes into the current row and so needs an editing state. The row is not
    // posted here: the user sees the result and can still discard it.
    if (wqry_cert->State() == dsBrowse)
        wqry_cert->Edit();
    bool ok = false;
    QString field;
    // A failed calculation (an exception too) leaves no range field behind:
    // the calculation may have written some before it stopped.
    auto clearOnFailure = qScopeGuard([&] {
        if (ok)
            return;
        // Clearing all range fields, not just those already written, also removes results of an
        // earlier calculation that no longer fit the changed input.
        for (TField *f : *wqry_cert->Fields())
            if (IsRangeField(f->FieldName()) && !f->ReadOnly())
                f->Clear();
        // The calculation reports the field at fault by name; for a standard it cannot use, the
        // focus goes to the box where it can be corrected.
        if (field.compare(QLatin1String("zeug_regelwerk"), Qt::CaseInsensitive) == 0) {
            ui->pc_personal->setCurrentWidget(ui->ts_cert);
            ui->lcat_c_zeug_regelwerk->setFocus();
        }
    });
    int page = 0;
    // Must come after the guard is set up. An exception leaves ok at false, so the guard clears
    // the fields on that way out too.
    ok = CalcGeltungsbereich(wqry_cert, wqry_cert, nullptr, false, field, page, false);
    if (ok) {
        // The English column differs only for the one phrase that has a translation; any other
        // value, such as a designation, is copied unchanged.
        TField *de = wqry_cert->FieldByName(QStringLiteral("gb_szw_1"));
        TField *en = wqry_cert->FieldByName(QStringLiteral("gb_szw_1_en"));
        en->SetAsString(de->AsString() == QLatin1String("gleichartige Schweißzusätze") ? QStringLiteral("similar types")
                                                                                       : de->AsString());
    }
}

namespace {

// A date picker of the search mask: 0 while it shows no date.
TDateTime pickedDate(const QDateEdit *picker)
{
    // The lowest date stands for "no date" and becomes 0, the value that BuildCertValidityFilter
    // and the date loop below read as an open end.
    return picker->date() <= kNoDate ? TDateTime(0) : QDateToDateTime(picker->date());
}

// A criterion as text condition ("*" and "?" as wildcards), with its trailing AND.
void addTextTerm(QString &conditions, const QString &value, const QString &column)
{
    // An entry of blanks only adds no term, so it does not restrict the search.
    const QString text = value.trimmed();
    if (!text.isEmpty())
        conditions += QLatin1Char('(') + SQLCondLike(text, column).trimmed() + QStringLiteral(") AND ");
}

// A number criterion: only a text that reads as a number (comma or point) adds a term.
void addNumberTerm(QString &conditions, const QString &value, const QString &column)
{
    bool ok = false;
    // "12,5" and "12.5" both read as 12.5. "1.234,5" becomes "1.234.5", which is no number, so the
    // criterion is left out without a message.
    const double number = QString(value.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok)
        conditions += QLatin1Char('(') + column + QLatin1Char('=') + FloatToSQLStr(15, 4, nullptr, number)
                      + QStringLiteral(") AND ");
}

} // namespace

void Tw_tuv_cert_personal_form::BuildSearchFilter()
{
    // When none of the first four buttons is checked the state is "all", which adds no certificate
    // condition of its own.
    if (ui->rb_valid->isChecked())
        m_validityState = cvsValid;
    else if (ui->rb_expiring->isChecked())
        m_validityState = cvsExpiring;
    else if (ui->rb_expired->isChecked())
        m_validityState = cvsExpired;
    else if (ui->rb_archived->isChecked())
        m_validityState = cvsArchived;
    else
        m_validityState = cvsAll;
    // Three separate texts, split by what they refer to: welder uses P, header uses Z and fits
    // both kinds of certificate, piece uses R and fits manual certificates only.
    QString header, welder, piece;
    // This call clears header and welder before filling them, so it has to come before the text
    // terms are appended. The two date fields of the current validity are handled inside it.
    BuildCertValidityFilter(pickedDate(ui->dtp_se_gueltig_aktuell_von), pickedDate(ui->dtp_se_gueltig_aktuell_bis),
                            m_validityState, header, welder, QStringLiteral("Z"), QStringLiteral("P"), Today(),
                            wqry_qs_persn);
    addTextTerm(welder, ui->se_nachname->text(), QStringLiteral("P.nachname"));
    addTextTerm(welder, ui->se_schweisser_nr->text(), QStringLiteral("P.schweisser_nr"));

    addTextTerm(header, ui->se_zeug_regelwerk->text(), QStringLiteral("Z.zeug_regelwerk"));
    addTextTerm(header, ui->se_werkstoff_gruppe->text(), QStringLiteral("Z.werkstoff_gruppe"));
    // The current validity's two dates are the validity filter's own terms.
    const struct
    {
        QDateEdit *from, *to;
        const char *column;
    } dates[] = {{ui->dtp_se_pruefdatum_von, ui->dtp_se_pruefdatum_bis, "Z.pruefdatum"},
                 {ui->dtp_se_gueltig_max_von, ui->dtp_se_gueltig_max_bis, "Z.gueltig_max"}};
    for (const auto &d : dates) {
        // Both ends are optional, and reversed dates are swapped only when both are set, as in the
        // validity filter.
        TDateTime from = pickedDate(d.from), to = pickedDate(d.to);
        if (from != 0 && to != 0 && from > to)
            std::swap(from, to);
        if (from != 0)
            header +=
                QStringLiteral("(%1 >= %2) AND ").arg(QLatin1String(d.column), DateToStrDB(true, wqry_qs_persn, from));
        if (to != 0)
            header +=
                QStringLiteral("(%1 <= %2) AND ").arg(QLatin1String(d.column), DateToStrDB(true, wqry_qs_persn, to));
    }

    // The list holds the processes' stored base terms.
    const QString process = ui->se_prozess->currentText();
    // Compared exactly and not by pattern, since the value is chosen from the stored terms;
    // wildcards have no effect here.
    if (!process.trimmed().isEmpty())
        piece += QStringLiteral("(R.prozess=") + SQLStr(process.trimmed()) + QStringLiteral(") AND ");
    addTextTerm(piece, ui->se_zeugnis_nahtart->text(), QStringLiteral("R.zeugnis_nahtart"));
    addTextTerm(piece, ui->se_szw_gruppe->text(), QStringLiteral("R.szw_gruppe"));
    addTextTerm(piece, ui->se_schwposition->text(), QStringLiteral("R.schwposition"));
    addTextTerm(piece, ui->se_badsicherung->currentText(), QStringLiteral("R.badsicherung"));
    addNumberTerm(piece, ui->se_dicke->text(), QStringLiteral("R.dicke"));
    addNumberTerm(piece, ui->se_durchmesser->text(), QStringLiteral("R.durchmesser"));

    // Every term ends in " AND ", so the last one is removed before the texts are joined or placed
    // before a closing bracket.
    header = RemoveTrailingAnd(header);
    piece = RemoveTrailingAnd(piece);
    welder = RemoveTrailingAnd(welder);
    // Kept for the pages: the operator's page filters by the header alone, the manual page by
    // header and piece together.
    m_headerCondition = header;
    m_certCondition = CombineConditions(header, piece);

    // A welder is listed when one of his certificates meets the certificate conditions.
    const QString manual = QStringLiteral("EXISTS (SELECT 1 FROM kv.qs_z_287 Z INNER JOIN kv.qs_z_prf R ON "
                                          "Z.zeugnis_id = R.zeugnis_id WHERE Z.schweisser_id = P.schweisser_id AND "
                                          "Z.cert_type IN ")
                           + kManualTypes + QStringLiteral(" AND ");
    // With piece conditions only, manual certificates alone are searched. With header conditions
    // only, any certificate counts, whatever its type. With both, a welder is listed if a manual
    // certificate meets both, or if an operator's certificate meets the header part, since that
    // kind has no test pieces. Without either, exists stays empty and only the welder conditions
    // apply.
    QString exists;
    if (!piece.isEmpty() && header.isEmpty())
        exists = manual + piece + QLatin1Char(')');
    else if (piece.isEmpty() && !header.isEmpty())
        exists = QStringLiteral("EXISTS (SELECT 1 FROM kv.qs_z_287 Z WHERE Z.schweisser_id = P.schweisser_id AND ")
                 + header + QLatin1Char(')');
    else if (!piece.isEmpty())
        exists = QStringLiteral("(") + manual + m_certCondition
                 + QStringLiteral(") OR EXISTS (SELECT 1 FROM "
                                  "kv.qs_z_287 Z INNER JOIN kv.qs_z_mch M "
                                  "ON Z.zeugnis_id = M.zeugnis_id WHERE "
                                  "Z.schweisser_id = P.schweisser_id AND "
                                  "Z.cert_type IN ")
                 + kMachTypes + QStringLiteral(" AND ") + header + QStringLiteral("))");
    // The EXISTS text refers to P.schweisser_id and therefore fits only welderSql, where P is the
    // outer table.
    m_welderCondition = CombineConditions(welder, exists);
    ui->pc_personal->setCurrentWidget(ui->ts_cert);
    openWelders();
}

void Tw_tuv_cert_personal_form::ClearFilter()
{
    // Lifts the filter but leaves the search mask as filled in, so the same search can be applied
    // again. openWelders keeps the current welder selected in the full list.
    m_welderCondition.clear();
    m_certCondition.clear();
    m_headerCondition.clear();
    ui->pc_personal->setCurrentWidget(ui->ts_cert);
    openWelders();
}

void Tw_tuv_cert_personal_form::ClearSearchFields()
{
    // Date pickers and combo boxes contain a line edit of their own, which findChildren returns
    // too. Those are skipped here and reset through their owners below, because clearing the inner
    // text would not reset the owner's value. The filter in force and the validity buttons are not
    // touched.
    for (QLineEdit *e : ui->TabSheet_Search->findChildren<QLineEdit *>())
        if (!qobject_cast<QAbstractSpinBox *>(e->parentWidget()) && !qobject_cast<QComboBox *>(e->parentWidget()))
            e->clear();
    for (QComboBox *box : {ui->se_prozess, ui->se_badsicherung}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    for (QDateEdit *d : ui->TabSheet_Search->findChildren<QDateEdit *>())
        d->setDate(kNoDate);
}

void Tw_tuv_cert_personal_form::LocateCert(int schweisserId, int zeugnisId)
{
    // Locating is skipped when the welder is already current, which spares a reload of his page. A
    // welder left out by the current filter cannot be found this way.
    if (wqry_qs_persn->IsEmpty() || wqry_qs_persn->FieldByName("schweisser_id")->AsInteger() != schweisserId)
        wqry_qs_persn->Locate(QStringLiteral("schweisser_id"), schweisserId);
    ui->pc_personal->setCurrentWidget(ui->ts_cert);
    // Switching the page refreshes it only if the page really changes; this call covers the case
    // where it was already in front. When both run, the second finds nothing to reopen.
    RefreshPageData();
    // Finds the first listed piece of the certificate. If that certificate is already current the
    // row is kept, so a selected second piece is not left.
    if (wqry_cert->Active() && !wqry_cert->IsEmpty() && wqry_cert->FieldByName("zeugnis_id")->AsInteger() != zeugnisId)
        wqry_cert->Locate(QStringLiteral("zeugnis_id"), zeugnisId);
}
