/*
 * Shows and edits the WPS of one kind and one order: a list whose rows join a seam with its WPS,
 * and a second dataset with the passes of the current WPS. ShowWpsForm finds or creates the window
 * and SetMode sets the list's condition and opens it; passes and sketch pictures are loaded when
 * their page is showing. Both datasets run from query over provider and client dataset to a data
 * source, with an update object that writes both joined tables. ActiveDataSource tells which
 * dataset the navigator and the edit controller work on, and a few flags tell the field handlers
 * whether code or the user sets a value.
 */
#include "welding/wps/w_qs_wps_electric.h"

#include "ui_w_qs_wps_electric.h"

#include "welding/calculators/w_qs_sntest.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"
#include "welding/wps/r_evt_wps_list.h"
#include "welding/wps/r_tz_wps_iso15609_1.h"
#include "welding/wps/r_tz_wps_kavlin.h"
#include "welding/wps/w_qs_wps_auftrag.h"
#include "welding/wps/w_qs_wps_copy.h"

#include "common/utlExcelGenerator.h"
#include "common/utlNavButtons.h"
#include "common/utlOleBlob.h"
#include "common/utlStdDataSets.h"
#include "common/utlStdGrid.h"
#include "common/utlStdReport.h"
#include "common/ww/kvcImageLookupCDlg.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlKvcQueryExtra.h"
#include "common2/db/utlOrder.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/ADODB.h"
#include "platform/data/Provider.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Messages.h"
#include "platform/win/MessageBoxService.h"

#include <QCloseEvent>
#include <QDate>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>

#include <algorithm>
#include <map>

// Q_INIT_RESOURCE declares a function of the global namespace, so the call sits in a free function
// out here and not in the unnamed namespace or in a member.
static void initWpsResources()
{
    Q_INIT_RESOURCE(w_qs_wps_electric);
}

// One window for each kind of WPS. A QPointer becomes null when its window is deleted, and
// ShowWpsForm hands its address to the window as GlobalReference, which the destructor clears.
QPointer<Tw_qs_wps_electric_form> w_qs_wps_standard_form;
QPointer<Tw_qs_wps_electric_form> w_qs_wps_customer_form;
QPointer<Tw_qs_wps_electric_form> w_qs_wps_pqr_form;

namespace {

const QString kUnit = QStringLiteral("w_qs_wps_electric");

// The list: a seam and its WPS, one row each, sharing their key.
const QString kWpsSelect = QStringLiteral(
    "SELECT N.naht_id, N.auftrag_id, N.eingabedatum, N.naht_nr, N.werkstoff_1, N.werkstoff_2, N.durchmesser_1,"
    " N.durchmesser_2, N.wanddicke_1, N.wanddicke_2, N.plattierung_1, N.plattierung_2, N.teil_halbzeug_1,"
    " N.teil_halbzeug_2, W.wps_id, W.wps_nr, W.revision, W.wps_type, W.markiert_jn, W.naht_id AS naht_id_1,"
    " W.pqr_id, W.abnahmevorschr, W.abnahmegesell, W.schweisserprf, W.verfahrensprf, W.nahtart, W.wolframelektr,"
    " W.gb_durchm_von, W.gb_durchm_bis, W.gb_dicke_von, W.gb_dicke_bis, W.wps_status, W.arbeitsprf_jn,"
    " W.nahtvorbereit, W.wurzelbearb, W.nahtoberflbearb, W.bewertungsgr, W.ausfuehrung, W.verwendung,"
    " W.erstellt_durch, W.erstellt_am, W.geprueft_durch, W.geprueft_am, W.dokument_nr, W.skizze_1_id, W.sklage_id,"
    " W.abm_a, W.abm_b, W.abm_c, W.abm_d, W.abm_e, W.abm_f, W.abm_g, W.abm_h, W.abm_i, W.abm_j, W.wb_tempverlauf,"
    " W.wb_vw_waermeeinbr, W.wb_vw_temp_von, W.wb_vw_temp_bis, W.wb_vw_zeit, W.wb_vw_ueberw, W.wb_zl_temp_von,"
    " W.wb_zl_temp_bis, W.wb_zl_ueberw, W.wb_za_temp_von, W.wb_za_temp_bis, W.wb_za_haltezeit, W.wb_za_ueberw,"
    " W.wb_waermeeinbr, W.wb_temp, W.wb_temp_plus, W.wb_temp_minus, W.wb_haltezeit, W.wb_ueberw,"
    " W.wb_aufheizrate_jn, W.wb_aufheizrate, W.wb_abkuehl_verz_jn, W.wb_abkuehl_bis, W.wb_abkuehlrate,"
    " W.wb_abkuehl_luft_jn, W.wb_abschrecken_jn, W.wb_wassergluehen, W.skizze_bemerkung, W.wps_bemerkung,"
    " W.pqr_nr, W.hersteller, W.weitere_info, W.wps_auftrags_nr, W.wps_kunde"
    " FROM kv.qs_naht N INNER JOIN kv.qs_wps W ON N.naht_id = W.naht_id"
    " ORDER BY W.wps_nr, W.revision");

// The passes: one row per pass with its build-up row's columns.
const QString kSequenceSelect = QStringLiteral(
    "SELECT N.wps_nahtaufb_id, N.wps_id, N.nahtaufbau, N.ordnungszahl, N.muster_jn, F.wps_swfolge_id,"
    " F.wps_nahtaufb_id AS wps_nahtaufb_id_1, F.prozess, F.schwposition, F.durchmesser, F.lagenanzahl,"
    " F.strom_von, F.strom_bis, F.spannung_von, F.spannung_bis, F.geschw_von, F.geschw_bis, F.drahtvorschub_v,"
    " F.drahtvorschub_b, F.schutzgas, F.schutzgasfl_v, F.schutzgasfl_b, F.formiergas, F.formiergasfl_v,"
    " F.formiergasfl_b, F.schwpulver_id, F.szw_id, F.wolframelektr, F.pendelbreite, F.pendelfreq_von,"
    " F.pendelfreq_bis, F.impulsstrom_von, F.impulsstrom_bis, F.impulsstr_dauer, F.grundstrom_von,"
    " F.grundstrom_bis, F.grundstr_dauer, F.pulsfrequenz, F.kontaktduesenab, F.polaritaet, F.tropfenuebergang,"
    " F.trocknung, F.ausfugen, F.badsicherung"
    " FROM kv.qs_wpsna N INNER JOIN kv.qs_wpsfl F ON N.wps_nahtaufb_id = F.wps_nahtaufb_id"
    " ORDER BY N.ordnungszahl, N.wps_nahtaufb_id, F.wps_swfolge_id");

constexpr int kWpsFormImage = 1; // of the main window's WPS images

// Two tables stand behind one row of the list. naht_id and wps_id are the keys of the two, and
// wpsNewRecord gives both the same number.
const QStringList kWpsTables = {QStringLiteral("qs_naht,,naht_id"), QStringLiteral("qs_wps,,wps_id")};
// The lines of the two tables are kept apart because sequenceBeforePost and sequenceBeforeDelete
// put a prefix, "update:" or "nodelete:", before the build-up line alone, while the pass line
// stays as it is.
const QString kBuildUpLine = QStringLiteral("qs_wpsna,Kv_qs_wpsna,wps_nahtaufb_id");
const QString kPassLine = QStringLiteral("qs_wpsfl,Kv_qs_wpsfl,wps_swfolge_id");

// The list grid's columns: field, width in characters, title.
const QStringList kListColumns = {QStringLiteral("wps_nr\t20\tWPS-Nr."),
                                  QStringLiteral("dokument_nr\t16\tDokumenten-Nr."),
                                  QStringLiteral("revision\t5\tIndex"),
                                  QStringLiteral("verwendung\t24\tVerwendung"),
                                  QStringLiteral("markiert_jn\t3\tM"),
                                  QStringLiteral("Lookup_werkstoff_1\t20\tWerkstoff 1"),
                                  QStringLiteral("durchmesser_1\t8\tDurchm. 1"),
                                  QStringLiteral("wanddicke_1\t8\tWanddicke 1"),
                                  QStringLiteral("plattierung_1\t8\tPlattierung 1"),
                                  QStringLiteral("Lookup_werkstoff_2\t20\tWerkstoff 2"),
                                  QStringLiteral("durchmesser_2\t8\tDurchm. 2"),
                                  QStringLiteral("wanddicke_2\t8\tWanddicke 2"),
                                  QStringLiteral("plattierung_2\t8\tPlattierung 2"),
                                  QStringLiteral("abnahmevorschr\t16\tAbnahmevorschrift"),
                                  QStringLiteral("abnahmegesell\t16\tAbnahmegesellschaft"),
                                  QStringLiteral("schweisserprf\t14\tSchweisserprüfung"),
                                  QStringLiteral("verfahrensprf\t14\tVerfahrensprüfung"),
                                  QStringLiteral("nahtart\t12\tNahtart"),
                                  QStringLiteral("wolframelektr\t12\tWolframelektrode"),
                                  QStringLiteral("gb_durchm_von\t8\tGB Durchm. von"),
                                  QStringLiteral("gb_durchm_bis\t8\tGB Durchm. bis"),
                                  QStringLiteral("gb_dicke_von\t8\tGB Dicke von"),
                                  QStringLiteral("gb_dicke_bis\t8\tGB Dicke bis"),
                                  QStringLiteral("nahtvorbereit\t14\tNahtvorbereitung"),
                                  QStringLiteral("wurzelbearb\t14\tWurzelbearbeitung"),
                                  QStringLiteral("nahtoberflbearb\t14\tNahtoberflächebearbeitung"),
                                  QStringLiteral("bewertungsgr\t10\tBewertungsgruppe"),
                                  QStringLiteral("ausfuehrung\t10\tAusführung"),
                                  QStringLiteral("hersteller\t14\tHersteller"),
                                  QStringLiteral("erstellt_durch\t12\terstellt durch"),
                                  QStringLiteral("erstellt_am\t10\terstellt am"),
                                  QStringLiteral("geprueft_durch\t12\tgeprüft durch"),
                                  QStringLiteral("geprueft_am\t10\tgeprüft am")};

// The widths here are lower limits, because fitTitles widens a column to its title. "Strom [A]
// von" asks for 5 characters, but its title has 13, so the grid gets 13 + 2 = 15.
const QStringList kSequenceColumns = {QStringLiteral("nahtaufbau\t12\tSchweißfolge"),
                                      QStringLiteral("lagenanzahl\t6\tLagenanzahl"),
                                      QStringLiteral("prozess\t10\tSchweißprozess"),
                                      QStringLiteral("Lookup_SZW\t20\tSchweißzusatzwerkstoff"),
                                      QStringLiteral("durchmesser\t8\tDrahtdurchmesser [mm]"),
                                      QStringLiteral("polaritaet\t8\tPolarität"),
                                      QStringLiteral("schwposition\t8\tSchweißposition"),
                                      QStringLiteral("strom_von\t5\tStrom [A] von"),
                                      QStringLiteral("strom_bis\t5\tStrom [A] bis"),
                                      QStringLiteral("spannung_von\t5\tSpannung [V] von"),
                                      QStringLiteral("spannung_bis\t5\tSpannung [V] bis"),
                                      QStringLiteral("geschw_von\t5\tGeschw. [cm/min] von"),
                                      QStringLiteral("geschw_bis\t5\tGeschw. [cm/min] bis"),
                                      QStringLiteral("pendelbreite\t8\tPendelbreite"),
                                      QStringLiteral("drahtvorschub_v\t5\tDrahtvorschub [m/min] von"),
                                      QStringLiteral("drahtvorschub_b\t5\tDrahtvorschub [m/min] bis"),
                                      QStringLiteral("wolframelektr\t8\tWolframelektrode-Durchmesser"),
                                      QStringLiteral("ordnungszahl\t6\tOrdnungszahl")};

// The category of each category combo box (by the field it edits).
const std::map<QString, QString> kCategories = {
    {QStringLiteral("abnahmevorschr"), QStringLiteral("K_WPS_ABNAHMEVORSCHRIFT")},
    {QStringLiteral("abnahmegesell"), QStringLiteral("K_WPS_ABNAHMEGESELLSCHAFT")},
    {QStringLiteral("schweisserprf"), QStringLiteral("K_WPS_SCHWEISSERPRUEFUNG")},
    {QStringLiteral("verfahrensprf"), QStringLiteral("K_WPS_VPVORSCHRIFT")},
    {QStringLiteral("nahtart"), QStringLiteral("K_WPS_NAHTART")},
    {QStringLiteral("wolframelektr"), QStringLiteral("K_WPS_WOLFRAMELEKTRODETYP")},
    {QStringLiteral("nahtvorbereit"), QStringLiteral("K_WPS_NAHTVORBEREITUNG")},
    {QStringLiteral("wurzelbearb"), QStringLiteral("K_WPS_WURZELBEARBEITUNG")},
    {QStringLiteral("nahtoberflbearb"), QStringLiteral("K_WPS_NAHTOBERFLBEARB")},
    {QStringLiteral("bewertungsgr"), QStringLiteral("K_WPS_BEWERTUNGSGRUPPE")},
    {QStringLiteral("ausfuehrung"), QStringLiteral("K_WPS_AUSFUEHRUNG")},
    {QStringLiteral("wps_status"), QStringLiteral("K_WPS_STATUS")},
    {QStringLiteral("erstellt_durch"), QStringLiteral("K_WPS_ERSTELLER")},
    {QStringLiteral("geprueft_durch"), QStringLiteral("K_WPS_PRUEFER")},
    {QStringLiteral("hersteller"), QStringLiteral("K_WPS_HERSTELLER")},
    {QStringLiteral("teil_halbzeug_1"), QStringLiteral("K_TEIL_HALBZEUG")},
    {QStringLiteral("teil_halbzeug_2"), QStringLiteral("K_TEIL_HALBZEUG")},
    {QStringLiteral("wb_vw_waermeeinbr"), QStringLiteral("K_WPS_WAERMEEINBRINGUNG")},
    {QStringLiteral("wb_waermeeinbr"), QStringLiteral("K_WPS_WAERMEEINBRINGUNG")},
    {QStringLiteral("wb_vw_zeit"), QStringLiteral("K_WPS_WB_ZEIT")},
    {QStringLiteral("wb_vw_ueberw"), QStringLiteral("K_WPS_TEMPUEBERWACHUNG")},
    {QStringLiteral("wb_zl_ueberw"), QStringLiteral("K_WPS_TEMPUEBERWACHUNG")},
    {QStringLiteral("wb_za_ueberw"), QStringLiteral("K_WPS_TEMPUEBERWACHUNG")},
    {QStringLiteral("wb_ueberw"), QStringLiteral("K_WPS_TEMPUEBERWACHUNG")},
    {QStringLiteral("se_abnahmevorschr"), QStringLiteral("K_WPS_ABNAHMEVORSCHRIFT")},
    {QStringLiteral("fl_nahtaufbau"), QStringLiteral("K_WPS_LAGE")},
    {QStringLiteral("fl_prozess"), QStringLiteral("K_PROZESS")},
    {QStringLiteral("fl_schwposition"), QStringLiteral("K_SCHWEISSPOSITION")},
    {QStringLiteral("fl_polaritaet"), QStringLiteral("K_WPS_POLARITAET")},
    {QStringLiteral("fl_pendelbreite"), QStringLiteral("K_WPS_PENDELBREITE")},
    {QStringLiteral("fl_tropfenuebergang"), QStringLiteral("K_WPS_TROPFENUEBERGANG")},
    {QStringLiteral("fl_trocknung"), QStringLiteral("K_WPS_TROCKNUNG")},
    {QStringLiteral("fl_ausfugen"), QStringLiteral("K_WPS_AUSFUGEN")},
    {QStringLiteral("fl_badsicherung"), QStringLiteral("K_WPS_BADSICHERUNG")},
};

// wpsNewRecord sets these to 0, which is the unchecked value of the check boxes. A flag left out
// here would stay null in a new WPS until somebody ticks it.
const QStringList kFlags = {QStringLiteral("markiert_jn"),        QStringLiteral("arbeitsprf_jn"),
                            QStringLiteral("wb_aufheizrate_jn"),  QStringLiteral("wb_abkuehl_verz_jn"),
                            QStringLiteral("wb_abkuehl_luft_jn"), QStringLiteral("wb_abschrecken_jn")};

TField *field(TDataSet *ds, const char *name)
{
    return ds->FieldByName(QLatin1String(name));
}

// Column lines whose width keeps the title readable (the longest title line).
QStringList fitTitles(const QStringList &lines)
{
    // A line has the parts field, width and title, separated by tabs, and "~" breaks a title into
    // lines. The width part must be there because it is written back by index; a missing title
    // counts as empty.
    QStringList fitted;
    for (const QString &line : lines) {
        QStringList parts = line.split(QLatin1Char('\t'));
        int longest = 0;
        for (const QString &word : parts.value(2).split(QLatin1Char('~')))
            longest = std::max(longest, int(word.size()));
        // The two extra characters are room beside the title. "revision", width 5, title "Index":
        // the longest title line has 5 characters, so the width becomes max(5, 7) = 7.
        parts[1] = QString::number(std::max(parts[1].toInt(), longest + 2));
        fitted << parts.join(QLatin1Char('\t'));
    }
    return fitted;
}

} // namespace

// Builds the condition from the filled parts of the mask, joined with AND, and an empty mask gives
// an empty string, which means no restriction. The letters N and W are the table aliases of
// kWpsSelect, so the two have to change together. Texts go in through SQLStr and numbers only
// after they have been parsed, so that what the user typed cannot become part of the statement's
// structure.
QString BuildWpsSearchCondition(const TWpsSearchMask &mask)
{
    QStringList parts;
    if (!mask.WpsNr.isEmpty()) {
        QString value = mask.WpsNr;
        WildcardsToSQL(value);
        parts << QStringLiteral("(W.wps_nr like ") + SQLStr(value) + QStringLiteral(")");
    }
    bool ok = false;
    // The mask holds the material's key as text. A text that is no integer adds no condition; "12"
    // gives ((N.werkstoff_1=12) OR (N.werkstoff_2=12)), since arg replaces both places of %1, and
    // so finds the material on either side of the seam.
    const int material = mask.Material.trimmed().toInt(&ok);
    if (ok)
        parts << QStringLiteral("((N.werkstoff_1=%1) OR (N.werkstoff_2=%1))").arg(material);
    // The texts are references into the mask, which outlives this table. Diameter and wall
    // thickness are compared with side 1 of the seam, and both limits belong to the range.
    const struct
    {
        const QString &text;
        const char *cond;
    } numbers[] = {{mask.DiameterFrom, "(N.durchmesser_1>=%1)"},
                   {mask.DiameterTo, "(N.durchmesser_1<=%1)"},
                   {mask.ThicknessFrom, "(N.wanddicke_1>=%1)"},
                   {mask.ThicknessTo, "(N.wanddicke_1<=%1)"}};
    for (const auto &n : numbers) {
        double value = 0;
        // A text that does not read as a number adds nothing, so an empty "from" or "to" leaves
        // that end of the range open.
        if (ReadMaskNumber(n.text, value))
            parts << QString::fromLatin1(n.cond).arg(FloatToSQLStr(15, 4, nullptr, value));
    }
    if (mask.Annealed == TWpsSearchMask::With)
        parts << QStringLiteral("(W.wb_gluehtmp>0)");
    else if (mask.Annealed == TWpsSearchMask::Without)
        parts << QStringLiteral("((W.wb_gluehtmp IS NULL) OR (W.wb_gluehtmp=0))");
    if (!mask.Requirement.isEmpty())
        parts << QStringLiteral("(W.abnahmevorschr=") + SQLStr(mask.Requirement) + QStringLiteral(")");
    return parts.join(QStringLiteral(" AND "));
}

// --- the window ---------------------------------------------------------------------------------

Tw_qs_wps_electric_form::Tw_qs_wps_electric_form(QWidget *parent) : TkvcStdForm(parent)
{
    // The resources must be registered before LoadResource runs setupUi, which may ask for the
    // pictures in them.
    initWpsResources();
    setObjectName(QStringLiteral("Tw_qs_wps_electric_form"));
    SetWindowState(wsMaximized);
}

// The global pointer is cleared only while it still points to this window, so that a window opened
// in its place in the meantime is not forgotten.
Tw_qs_wps_electric_form::~Tw_qs_wps_electric_form()
{
    if (GlobalReference && GlobalReference->data() == this)
        *GlobalReference = nullptr;
    // The controls let go of the sources before the datasets go.
    if (wds_wps)
        wds_wps->SetDataSet(nullptr);
    // ActiveDataSource can point to either dataset, depending on the last page, so it has to be
    // released as well as the two fixed sources.
    if (wds_folgen)
        wds_folgen->SetDataSet(nullptr);
    if (ActiveDataSource)
        ActiveDataSource->SetDataSet(nullptr);
}

// The order matters: the menus and bindings reach into ui, buildMenus gives ActiveDataSource to
// the navigator and bindControls gives wds_wps and wds_folgen to the controls, so setupUi comes
// first and the datasets second. ShowWpsForm sets InitialCaption before this runs; without it the
// window gets the general title.
void Tw_qs_wps_electric_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_wps_electric_form>();
    ui->setupUi(this);
    SetCaption(InitialCaption.isEmpty() ? QStringLiteral("Muster-Schweißanweisungen") : InitialCaption);
    buildDataSets();
    buildMenus();
    bindControls();
    wireEvents();
}

// Builds the same chain twice, for the list and for the passes: a query, its provider, a client
// dataset that holds the rows and the pending changes, an update object that writes them back, and
// a data source for the controls. Without a data module the queries get no connection and the
// lookup fields are not created. Nothing is opened here; SetMode and OpenSequencesOfWps do that
// once they have set the condition.
void Tw_qs_wps_electric_form::buildDataSets()
{
    qry_wps = MakeQuery(this, QStringLiteral("qry_wps"), kWpsSelect);
    dsp_wps = new TDataSetProvider(this);
    dsp_wps->setObjectName(QStringLiteral("dsp_wps"));
    dsp_wps->SetDataSet(qry_wps);
    wqry_wps = new TkvcStdDBClientDataSet(this);
    wqry_wps->setObjectName(QStringLiteral("wqry_wps"));
    wqry_wps->SetProvider(dsp_wps);
    wqry_wps->SetkvcOptions(kgoExecTransaction);
    ruo_wps = new TkvcStdDBUpdateObject(this);
    ruo_wps->setObjectName(QStringLiteral("ruo_wps"));
    ruo_wps->SetkvcUsedTables(kWpsTables);
    ruo_wps->SetkvcOptions(uoBuildWhenNeeded | uoNoInsertNulls | uoNoModifyNoModified | uoEnableSecurity);
    wqry_wps->SetUpdateObject(ruo_wps);
    ruo_wps->kvcCustomUpdateProcedure = [this](TUpdateKind kind, TDataSet *ds, QString &statements,
                                               TCustomUpdateAction &action) {
        // wpsUpdate takes the action as an int, so it travels through a local variable and back.
        // Without the way back the cuaDone of a delete would be lost and the update object would
        // go on with its own statements.
        int a = action;
        wpsUpdate(kind, ds, statements, a);
        action = TCustomUpdateAction(a);
    };
    // The material names of the two sides, from the shared material lookup.
    if (DataMod)
        for (const char *side : {"1", "2"}) {
            // A lookup field is computed from another dataset and not stored. For side 1 it takes
            // werkstoff_1 of the row, finds it as werkstoff_id in the material list and shows that
            // row's bezeichnung; the grid column Lookup_werkstoff_1 relies on this name.
            auto *f = AddField<TWideStringField>(wqry_wps, QStringLiteral("Lookup_werkstoff_") + QLatin1String(side),
                                                 QString(), true, 80);
            f->SetFieldKind(fkLookup);
            f->SetKeyFields(QStringLiteral("werkstoff_") + QLatin1String(side));
            f->SetLookupDataSet(DataMod->wqry_man_werkstoff);
            f->SetLookupKeyFields(QStringLiteral("werkstoff_id"));
            f->SetLookupResultField(QStringLiteral("bezeichnung"));
        }
    wds_wps = MakeSource(this, QStringLiteral("wds_wps"), wqry_wps);

    qry_folgen = MakeQuery(this, QStringLiteral("qry_folgen"), kSequenceSelect);
    if (DataMod) {
        qry_wps->SetConnection(DataMod->db_ADO);
        qry_folgen->SetConnection(DataMod->db_ADO);
    }
    dsp_folgen = new TDataSetProvider(this);
    dsp_folgen->setObjectName(QStringLiteral("dsp_folgen"));
    dsp_folgen->SetDataSet(qry_folgen);
    wqry_folgen = new TkvcStdDBClientDataSet(this);
    wqry_folgen->setObjectName(QStringLiteral("wqry_folgen"));
    wqry_folgen->SetProvider(dsp_folgen);
    wqry_folgen->SetkvcOptions(kgoExecTransaction);
    ruo_folgen = new TkvcStdDBUpdateObject(this);
    ruo_folgen->setObjectName(QStringLiteral("ruo_folgen"));
    ruo_folgen->SetkvcUsedTables({kBuildUpLine, kPassLine});
    ruo_folgen->SetkvcOptions(uoBuildWhenNeeded | uoNoInsertNulls | uoNoModifyNoModified | uoEnableSecurity);
    wqry_folgen->SetUpdateObject(ruo_folgen);
    if (DataMod) {
        auto *f = AddField<TWideStringField>(wqry_folgen, QStringLiteral("Lookup_SZW"), QString(), true, 40);
        f->SetFieldKind(fkLookup);
        f->SetKeyFields(QStringLiteral("szw_id"));
        f->SetLookupDataSet(DataMod->wqry_man_szw);
        f->SetLookupKeyFields(QStringLiteral("szw_id"));
        f->SetLookupResultField(QStringLiteral("herstellerbez"));
    }
    wds_folgen = MakeSource(this, QStringLiteral("wds_folgen"), wqry_folgen);
    // A third source over the same two datasets. It begins on the list, and pageChanged turns it
    // to the passes and back, so the navigator's buttons always act on what the page shows.
    ActiveDataSource = MakeSource(this, QStringLiteral("ActiveDataSource"), wqry_wps);
}

// The navigator gets the common buttons first and this window's own ones after them; then each is
// looked up by name and wired, and a button that is not found is passed over. The menu bar repeats
// the commands. Handlers that can fail run in RunGuarded or GuardedSlot, so an exception, Abort
// included, ends there and does not pass through Qt's event loop.
void Tw_qs_wps_electric_form::buildMenus()
{
    AddNavButtons(ui->DBNavigator, kDataWindowNavButtons);
    static const TkvcNavButtonDef own[] = {
        {nbsCustom, "navb_Separator_wps", ""},
        {nbsCustom, "navb_PrintDetail", "Druckvorschau WPS Rev.01 "},
        {nbsCustom, "navb_PrintList", "Druckvorschau der WPS-Liste"},
        {nbsCustom, "navb_CopyWPS", "Muster-WPS kopieren"},
        {nbsCustom, "navb_CalcSZW", "Rechner für Zusatzwerkstoffe"},
    };
    AddNavButtons(ui->DBNavigator, own);
    // The prints' pictures; the single-WPS print follows the current record.
    const struct
    {
        const char *name;
        int picture;
    } pictures[] = {{"navb_PrintDetail", kpicPrint}, {"navb_PrintList", kpicPrintList}};
    for (const auto &p : pictures)
        if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QLatin1String(p.name))) {
            b->SetImageIndex(p.picture);
            // Both prints start disabled. The list print is enabled just below for good, while the
            // single print waits for UpdateExtrasState to find a current WPS.
            b->setEnabled(false);
        }
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_PrintList"))) {
        b->setEnabled(true);
        b->OnClick = [this](QObject *) { RunGuarded(kUnit, [this] { printList(); }); };
    }
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CopyWPS"))) {
        b->SetImageIndex(kpicCopyRow);
        b->OnClick = [this](QObject *) { RunGuarded(kUnit, [this] { ShowCopyDialog(); }); };
    }
    PopupMenuLanguage = new QMenu(this);
    PopupMenuLanguage->setObjectName(QStringLiteral("PopupMenuLanguage"));
    for (const char *language : {"DE", "EN"}) {
        QAction *a =
            PopupMenuLanguage->addAction(language[0] == 'D' ? QStringLiteral("deutsch") : QStringLiteral("englisch"));
        a->setObjectName(QStringLiteral("mnu_PrintLanguage_") + QLatin1String(language));
        // The lambda keeps the bare pointer. That holds because language points to a string
        // literal, which lives as long as the program, and not to a temporary.
        connect(a, &QAction::triggered, this,
                GuardedSlot(kUnit, [this, language] { PrintCurrentWps(true, QLatin1String(language)); }));
    }
    // A click prints nothing itself; it opens the language menu at the button's lower left corner,
    // and the chosen entry prints.
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_PrintDetail")))
        b->OnClick = [this, b](QObject *) { PopupMenuLanguage->popup(b->mapToGlobal(QPoint(0, b->height()))); };
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CalcSZW"))) {
        // No picture of the image list stands for the calculator: its short name does.
        b->setText(QStringLiteral("SZW"));
        b->OnClick = [](QObject *) { RunGuarded(kUnit, [] { ShowSntestForm(); }); };
    }
    ui->DBNavigator->SetDataSource(ActiveDataSource);
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CloseWindow")))
        b->OnClick = [this](QObject *) { close(); };
    // Replaces the navigator's own row copy for the same reason as the kcmCopy branch in
    // FormCreate, and both have to decide alike: on the passes page the pass is copied, otherwise
    // the WPS. The list is asked for pending edits first, because CopyCurrentWps takes the current
    // row as its source.
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CopyRow")))
        b->OnClick = [this](QObject *) {
            RunGuarded(kUnit, [this] {
                if (ActiveDataSource->DataSet() == wqry_folgen)
                    CopySequenceRow();
                else if (NECanInsert(NE, wqry_wps) && NEQuerySave(NE, qsfNoNoWhileInserting))
                    CopyCurrentWps(this);
            });
        };

    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mnu_wps"));
    layout()->setMenuBar(bar);
    QMenu *extras = bar->addMenu(QStringLiteral("E&xtras"));
    extras->setObjectName(QStringLiteral("mnu_Extras"));
    QMenu *kavlin = extras->addMenu(QStringLiteral("Druckvorschau WPS Rev. 01 "));
    kavlin->menuAction()->setObjectName(QStringLiteral("mnu_Extras_PrintWpsKavlin"));
    kavlin->addAction(ui->mnu_Extras_PrintWpsKavlin_DE);
    kavlin->addAction(ui->mnu_Extras_PrintWpsKavlin_EN);
    QMenu *iso = extras->addMenu(QStringLiteral("Druckvorschau WPS"));
    iso->menuAction()->setObjectName(QStringLiteral("mnu_Extras_PrintWpsISO1"));
    // This menu and the one for the alternatives are kept in members because UpdateExtrasState
    // enables and disables them as a whole.
    m_isoMenu = iso;
    kavlin->menuAction()->setStatusTip(QStringLiteral("Druckvorschau WPS (Kavlin Vorlage)"));
    iso->menuAction()->setStatusTip(QStringLiteral("Druckvorschau WPS nach EN ISO 15609-1:2004 (D)"));
    iso->addAction(ui->mnu_Extras_PrintWps_DE);
    iso->addAction(ui->mnu_Extras_PrintWps_EN);
    extras->addAction(ui->mnu_Extras_PrintList);
    extras->addSeparator();
    extras->addAction(ui->mnu_Extras_CopyWPS);
    extras->addAction(ui->mnu_Extras_CalcSZW);
    extras->addSeparator();
    extras->addAction(ui->mnu_Extras_SetFlag);
    extras->addAction(ui->mnu_Extras_DelFlag);
    QMenu *exportMenu = extras->addMenu(QStringLiteral("aktuelle Liste ausgeben in"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("mnu_Extras_Export"));
    exportMenu->addAction(ui->mnu_Extras_Export_MSExcel);
    QMenu *alt = extras->addMenu(QStringLiteral("Alternative Folge"));
    alt->menuAction()->setObjectName(QStringLiteral("mnu_alfolge"));
    m_altMenu = alt;
    ui->mnu_Einfgen1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    ui->mnu_Kopieren1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    alt->addAction(ui->mnu_Einfgen1);
    alt->addAction(ui->mnu_Kopieren1);

    connect(ui->mnu_Extras_PrintList, &QAction::triggered, this, GuardedSlot(kUnit, [this] { printList(); }));
    connect(ui->mnu_Extras_CopyWPS, &QAction::triggered, this, GuardedSlot(kUnit, [this] { ShowCopyDialog(); }));
    const struct
    {
        QAction *item;
        bool own;
        const char *language;
    } prints[] = {{ui->mnu_Extras_PrintWpsKavlin_DE, true, "DE"},
                  {ui->mnu_Extras_PrintWpsKavlin_EN, true, "EN"},
                  {ui->mnu_Extras_PrintWps_DE, false, "DE"},
                  {ui->mnu_Extras_PrintWps_EN, false, "EN"}};
    for (const auto &p : prints)
        connect(p.item, &QAction::triggered, this, GuardedSlot(kUnit, [this, own = p.own, language = p.language] {
                    PrintCurrentWps(own, QLatin1String(language));
                }));

    connect(ui->mnu_Extras_CalcSZW, &QAction::triggered, this, GuardedSlot(kUnit, [] { ShowSntestForm(); }));
    connect(ui->mnu_Extras_SetFlag, &QAction::triggered, this, GuardedSlot(kUnit, [this] { SetMarkedFlag(true); }));
    connect(ui->mnu_Extras_DelFlag, &QAction::triggered, this, GuardedSlot(kUnit, [this] { SetMarkedFlag(false); }));
    connect(ui->mnu_Einfgen1, &QAction::triggered, this, GuardedSlot(kUnit, [this] { InsertAlternativeSequence(); }));
    connect(ui->mnu_Kopieren1, &QAction::triggered, this, GuardedSlot(kUnit, [this] { CopyAlternativeSequence(); }));
    connect(ui->btn_FilterApply, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { ApplySearchFilter(); }));
    connect(ui->btn_FilterClear, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { ClearSearchFilter(); }));
    connect(ui->btn_FieldsClear, &QPushButton::clicked, this, [this] { ClearSearchFields(); });
}

// Ties the controls of the form to their fields by their object names, so a control renamed in the
// form changes or loses its field without a compile error. The lookups and grids then get their
// lists and columns from the tables below.
void Tw_qs_wps_electric_form::bindControls()
{
    // Each data control is named after the field it edits: dbe_/dbm_/dbc_/
    // dtp_/lcat_/lcd_ + field, and "fl_" before the field for the passes.
    auto bindName = [this](const QString &objectName, int prefixLength, TDataSource *&source) {
        // "lcat_fl_prozess" with the prefix length 5 leaves "fl_prozess"; the "fl_" sends it to
        // wds_folgen and the field is "prozess". "lcat_nahtart" has no second prefix and stays
        // with wds_wps as "nahtart".
        QString f = objectName.mid(prefixLength);
        source = wds_wps;
        if (f.startsWith(QLatin1String("fl_"))) {
            source = wds_folgen;
            f = f.mid(3);
        }
        return f;
    };
    TDataSource *source = nullptr;
    for (auto *e : findChildren<TDBEdit *>()) {
        const QString f = bindName(e->objectName(), 4, source);
        e->setDataSourceObject(source);
        e->setDataField(f);
    }
    for (auto *m : findChildren<TDBMemo *>()) {
        const QString f = bindName(m->objectName(), 4, source);
        m->setDataSourceObject(source);
        m->setDataField(f);
    }
    // Check boxes and date pickers exist for the WPS alone, so no "fl_" is looked for. The values
    // 1 and 0 are those that wpsNewRecord and SetMarkedFlag write.
    for (auto *c : findChildren<TDBCheckBox *>()) {
        c->setDataSourceObject(wds_wps);
        c->setDataField(c->objectName().mid(4));
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
    }
    for (auto *d : findChildren<TwwDBDateTimePicker *>()) {
        d->setDataSourceObject(wds_wps);
        d->setDataField(d->objectName().mid(4));
    }
    for (auto *c : findChildren<TwwCateg *>()) {
        // The category is looked up with "fl_" or "se_" still in the name, before bindName strips
        // it. That keeps equal field names of the WPS and the passes apart: "wolframelektr" has a
        // category here, while "fl_wolframelektr" would need an entry of its own.
        const QString key = c->objectName().mid(5);
        const auto it = kCategories.find(key);
        if (it != kCategories.end())
            c->SetCatergory(it->second);
        if (key.startsWith(QLatin1String("se_")))
            continue; // the search mask's combo is not bound
        const QString f = bindName(c->objectName(), 5, source);
        c->setDataSourceObject(source);
        c->setDataField(f);
    }
    // The lookups over the data module's shared lists.
    struct Lookup
    {
        TkvcLookupCDlg *control;
        TDataSet *table;
        const char *key;
        QStringList columns;
        const char *caption;
    };
    // The first column is the text the control shows for the chosen row.
    const QStringList materials = {
        QStringLiteral("Calc_Descr\t30\tBezeichnung"), QStringLiteral("bezeichnung\t24\tEN-Kurzbezeichnung"),
        QStringLiteral("werkstoff_nr\t14\tWerkstoff-Nr."), QStringLiteral("gruppe_en2004\t10\tCR ISO 15608")};
    const QStringList gases = {QStringLiteral("Calc_Descr\t30\tBezeichnung"),
                               QStringLiteral("kurzbezeichnung\t20\tBezeichnung"),
                               QStringLiteral("klassifizierung\t20\tKlassifizierung")};
    if (DataMod) {
        const Lookup lookups[] = {
            {ui->lcd_werkstoff_1, DataMod->wqry_man_werkstoff, "werkstoff_id", materials, "Werkstoffe"},
            {ui->lcd_werkstoff_2, DataMod->wqry_man_werkstoff, "werkstoff_id", materials, "Werkstoffe"},
            {ui->lcd_se_werkstoff, DataMod->wqry_man_werkstoff, "werkstoff_id", materials, "Werkstoffe"},
            {ui->lcd_pqr_id,
             DataMod->wqry_pqr,
             "pqr_id",
             {QStringLiteral("pqr_nr\t20\tPQR-Nr."), QStringLiteral("pqr_revision\t6\tRevision"),
              QStringLiteral("interne_nr\t14\tInterne-Nr."), QStringLiteral("datum_gueltig\t10\tgültig bis"),
              QStringLiteral("werkstoff_nr\t14\tWerkstoff-Nr."),
              QStringLiteral("bezeichnung\t24\tWerkstoff-Bezeichnung")},
             "Verfahrensprüfungen"},
            {ui->lcd_skizze_1_id,
             DataMod->wqry_man_skizze,
             "skizze_id",
             {QStringLiteral("Calc_Descr\t30\tBezeichnung"), QStringLiteral("bild_nr\t10\tBild-Nr."),
              QStringLiteral("norm\t14\tNorm"), QStringLiteral("bezeichnung\t30\tBezeichnung"),
              QStringLiteral("kennzahl\t10\tKennzahl")},
             "Skizzen zur Fugenvorbereitung"},
            {ui->lcd_sklage_id,
             DataMod->wqry_man_sklage,
             "sklage_id",
             {QStringLiteral("Calc_Descr\t30\tBezeichnung"), QStringLiteral("bezeichnung\t30\tBezeichnung"),
              QStringLiteral("variante\t10\tVariante")},
             "Skizzen zum Lagenaufbau"},
            {ui->lcd_fl_szw_id,
             DataMod->wqry_man_szw,
             "szw_id",
             {QStringLiteral("herstellerbez\t24\tHandelsname"), QStringLiteral("werkstoff_nr\t14\tWerkstoff-Nr."),
              QStringLiteral("prozess\t10\tProzeß"), QStringLiteral("din_bezeichnung\t20\tEN-Bezeichnung"),
              QStringLiteral("umhuellungstyp\t10\tUmhüllungstyp")},
             "Schweißzusatzwerkstoffe"},
            {ui->lcd_fl_schutzgas, DataMod->wqry_man_gas, "gas_id", gases, "Gase"},
            {ui->lcd_fl_formiergas, DataMod->wqry_man_gas, "gas_id", gases, "Gase"},
            {ui->lcd_fl_schwpulver_id,
             DataMod->wqry_man_pulver,
             "schwpulver_id",
             {QStringLiteral("herstellerbez\t24\tHerstellerbezeichnung")},
             "Pulver"},
        };
        for (const Lookup &l : lookups) {
            l.control->SetLookupTable(l.table);
            l.control->LookupField = QLatin1String(l.key);
            l.control->Selected = l.columns;
            l.control->Caption = QString::fromUtf8(l.caption);
            // The search mask's material lookup gets the list but no field: its value is read by
            // SearchMask and must not be written into the current WPS. The others take their field
            // from the name, for example "lcd_fl_szw_id" without its first 7 characters is szw_id
            // of the passes, and "lcd_pqr_id" without 4 is pqr_id of the WPS.
            if (l.control != ui->lcd_se_werkstoff) {
                const QString name = l.control->objectName();
                const bool pass = name.startsWith(QLatin1String("lcd_fl_"));
                l.control->SetDataSource(pass ? wds_folgen : wds_wps);
                l.control->SetDataField(name.mid(pass ? 7 : 4));
            }
        }
    }
    if (DataMod) {
        const struct
        {
            TkvcImageLookupCDlg *control;
            TDataSet *blobs;
            const char *key;
        } pictures[] = {{ui->lcd_skizze_1_id, DataMod->wtbl_blob_skizze, "skizze_id"},
                        {ui->lcd_sklage_id, DataMod->wtbl_blob_sklage, "sklage_id"}};
        for (const auto &p : pictures) {
            p.control->kvcBlobTable = p.blobs;
            p.control->kvcBlobFieldName = QStringLiteral("bild");
            p.control->kvcLookupTableIdFieldName = QLatin1String(p.key);
            p.control->kvcBlobTableIdFieldName = QLatin1String(p.key);
            // This replaces the options as a whole, so the loop that adds lcdHideFirstColumn must
            // come after it; the other way round the addition would be lost.
            p.control->SetkvcOptions(lcdRefreshIf | lcdDisableInsertToLookupTable);
        }
        // The sketches show their description in the edit, not in the list.
        for (TkvcLookupCDlg *l :
             {static_cast<TkvcLookupCDlg *>(ui->lcd_skizze_1_id), static_cast<TkvcLookupCDlg *>(ui->lcd_sklage_id)})
            l->SetkvcOptions(l->kvcOptions() | lcdHideFirstColumn);
        // Remembers the sketch before the list drops down. sketchChosen compares against it to
        // tell a new choice from a list that was closed without one.
        ui->lcd_skizze_1_id->kvcBeforeLookupDropDown = [this](TkvcLookupCDlg *, TkvcBeforeLookupAction &, QString &) {
            if (TField *f = wqry_wps->FindField(QStringLiteral("skizze_1_id")))
                m_sketchBeforeDropDown = f->AsVariant();
        };
        ui->lcd_skizze_1_id->kvcAfterLookupCloseUp = [this](TkvcLookupCDlg *) {
            RunGuarded(kUnit, [this] { sketchChosen(); });
        };
        // While the build-up lookup is open it lists only the build-ups of the WPS's sketch.
        ui->lcd_sklage_id->kvcModifyLookupQuery = [this](TkvcLookupCDlg *, TDataSet *query,
                                                         TkvcModifyLookupContext context) {
            // The condition is put on when the list drops down and taken off again in the later
            // contexts, so that the field can still find the text of a build-up that belongs to
            // another sketch. With sketch 7 the condition is " skizze_id = 7". mlcInitialize
            // leaves the query alone.
            auto *extra = dynamic_cast<IKvcQueryExtra *>(query);
            if (!extra || context == mlcInitialize)
                return;
            TField *sketch = wqry_wps->FindField(QStringLiteral("skizze_1_id"));
            const QString where = context == mlcDropDown && sketch
                                      ? QStringLiteral(" skizze_id = %1").arg(sketch->AsInteger())
                                      : QString();
            // The query is closed and opened again only when the condition really changes, which
            // spares a round trip for repeated calls with the same sketch.
            if (extra->GetWhere3() == where)
                return;
            query->Close();
            extra->SetWhere3(where);
            OpenDataSet(query, kooReraise);
        };
    }
    ui->wwDBGrid1->SetUseTFields(false);
    ui->wwDBGrid1->SetSelected(fitTitles(kListColumns));
    ui->wwDBGrid1->SetDataSource(wds_wps);
    SetGridTitleSort(
        ui->wwDBGrid1, [this] { return NEQuerySave(NE, 0); }, kUnit);
    ui->wdgr_folgen->SetUseTFields(false);
    ui->wdgr_folgen->SetSelected(fitTitles(kSequenceColumns));
    ui->wdgr_folgen->SetDataSource(wds_folgen);
    // All alternatives of the current layer stand out.
    ui->wdgr_folgen->OnCalcCellColors = [this](QObject *, TField *, TGridDrawState, bool, TBrush &brush, TFont &font) {
        TField *key = wqry_folgen->FindField(QStringLiteral("wps_nahtaufb_id"));
        const int row = ui->wdgr_folgen->DrawingRow();
        if (!key || row < 0 || m_currentBuildUp == 0)
            return;
        // The grid paints rows other than the current one, so the key is read from the row being
        // drawn with valueAt; the field itself would give the current record's key for each row.
        // m_currentBuildUp is 0 while there is no current pass, and then nothing is coloured.
        if (wqry_folgen->valueAt(row, key->Index()).toInt() == m_currentBuildUp) {
            brush.Color = 0xC0DFC0; // RGB(192, 223, 192)
            font.Color = 0x000000;
        }
    };
    // The order's number and customer mean something for customer WPS only; SetMode shows these
    // labels for that kind.
    ui->lbl_auftrag->setVisible(false);
    ui->lbl_auftrag_value->setVisible(false);
    ui->lbl_kunde->setVisible(false);
    ui->lbl_kunde_value->setVisible(false);
    QFont bold = ui->lbl_auftrag_value->font();
    bold.setBold(true);
    ui->lbl_auftrag_value->setFont(bold);
    ui->lbl_kunde_value->setFont(bold);
}

// Connects the datasets' events with the rules of this window. The handlers of the list guard
// number, revision and keys, those of the passes guard the keys and the order numbers, and those
// for scrolling keep the dependent page in step with the current WPS.
void Tw_qs_wps_electric_form::wireEvents()
{
    wqry_wps->BeforeInsert = [this](TDataSet *ds) { wpsBeforeInsert(ds); };
    wqry_wps->OnNewRecord = [this](TDataSet *ds) { wpsNewRecord(ds); };
    // Ends the span that wpsBeforeInsert began. In between wpsNewRecord fills the defaults, and
    // the change handlers must not take those for input of the user and start the revision check.
    wqry_wps->AfterInsert = [this](TDataSet *) { m_inserting = false; };
    wqry_wps->BeforePost = [this](TDataSet *ds) { wpsBeforePost(ds); };
    wqry_wps->AfterPost = [this](TDataSet *) { UpdateExtrasState(); };
    wqry_wps->AfterDelete = [this](TDataSet *) { UpdateExtrasState(); };
    wqry_wps->AfterOpen = [this](TDataSet *ds) { wpsAfterOpen(ds); };
    // Scrolling loads passes or pictures only when their page is visible, so that walking through
    // the list does not query the database for each row. pageChanged makes up for it when the page
    // is opened.
    wqry_wps->AfterScroll = [this](TDataSet *) {
        if (ui->pc_main->currentWidget() == ui->tab_Folgen)
            RunGuarded(kUnit, [this] { OpenSequencesOfWps(); });
        if (ui->pc_main->currentWidget() == ui->tab_Skizze)
            RunGuarded(kUnit, [this] { ShowSketchPictures(); });
    };
    wqry_folgen->BeforeInsert = [this](TDataSet *ds) { sequenceBeforeInsert(ds); };
    wqry_folgen->OnNewRecord = [this](TDataSet *ds) { sequenceNewRecord(ds); };
    wqry_folgen->BeforePost = [this](TDataSet *ds) { sequenceBeforePost(ds); };
    wqry_folgen->AfterPost = [this](TDataSet *ds) { sequenceAfterPost(ds); };
    wqry_folgen->BeforeDelete = [this](TDataSet *ds) { sequenceBeforeDelete(ds); };
    wqry_folgen->AfterOpen = [this](TDataSet *ds) {
        // Notes that the user gave a pass another order number; sequenceAfterPost then renumbers.
        // Numbers that code writes are set under m_renumbering and do not count.
        if (TField *f = ds->FindField(QStringLiteral("ordnungszahl")))
            f->OnChange = [this](TField *) {
                if (!m_renumbering)
                    m_orderChanged = true;
            };
    };
    // Moving to another pass can change the colour of rows besides the two it moved between,
    // namely the other passes of the old and the new build-up row, so the whole grid is painted
    // again.
    wqry_folgen->AfterScroll = [this](TDataSet *ds) {
        TField *key = ds->FindField(QStringLiteral("wps_nahtaufb_id"));
        m_currentBuildUp = key && !ds->IsEmpty() ? key->AsInteger() : 0;
        ui->wdgr_folgen->viewport()->update();
    };
    connect(ui->pc_main, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded(kUnit, [this, index] { pageChanged(index); }); });
    // State changes of the list, such as the start or end of editing, also decide which commands
    // are enabled.
    wds_wps->OnStateChange = [this](QObject *) { UpdateExtrasState(); };
}

// Finishes the window after LoadResource: it opens the shared lists, lets the category and lookup
// controls take up the properties that bindControls gave them, and starts the edit controller. The
// WPS list itself is not opened here, since its condition is not known before SetMode.
void Tw_qs_wps_electric_form::FormCreate()
{
    if (DataMod)
        for (TDataSet *ds :
             std::initializer_list<TDataSet *>{DataMod->wqry_man_skizze, DataMod->wtbl_blob_skizze,
                                               DataMod->wqry_man_sklage, DataMod->wtbl_blob_sklage,
                                               // The lookups show their rows' texts only from open lists.
                                               DataMod->wqry_man_werkstoff, DataMod->wqry_pqr, DataMod->wqry_man_gas,
                                               DataMod->wqry_man_pulver, DataMod->wqry_man_szw})
            if (ds && !ds->Active())
                OpenDataSet(ds);
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework && framework->defaultImageList())
        ui->DBNavigator->SetImages(framework->defaultImageList());
    // Loaded() is called by hand and after bindControls, because the controls need their category,
    // table and field names before they can set themselves up.
    for (auto *c : findChildren<TwwCateg *>())
        c->Loaded();
    for (auto *l : findChildren<TkvcLookupCDlg *>())
        l->Loaded();
    // Takes two commands of the edit controller into its own hands and returns true for them;
    // false leaves the others to the controller.
    NE.OnCommand = [this](int command, TMessageEvent &) {
        if (command == kcmFilterRemove) {
            // "Alle Datensätze anzeigen" keeps the search mask's condition.
            m_filter = BuildWpsSearchCondition(SearchMask());
            wqry_wps->SetWhere2(m_filter);
            wqry_wps->Close();
            OpenDataSet(wqry_wps, kooReraise);
            return true;
        }
        if (command == kcmCopy) {
            // A WPS is copied by the copy routines, which keep the shared key
            // and the revision rules; the controller's plain record copy
            // would not.
            if (ActiveDataSource->DataSet() == wqry_folgen)
                CopySequenceRow();
            else if (NECanInsert(NE, wqry_wps) && NEQuerySave(NE, qsfNoNoWhileInserting))
                CopyCurrentWps(this);
            return true;
        }
        return false;
    };
    InitEditController(TNEoptions({neoGridLayouts, neoAllDataSets, neoRightsFlag}), ActiveDataSource);
    // All three kinds of WPS show the WPS picture of the main window.
    if (MainForm && MainForm->WPSImagesList)
        SetFormImage(MainForm->WPSImagesList, kWpsFormImage);
    // The export writes the WPS list, whichever page has the focus.
    disconnect(ui->mnu_Extras_Export_MSExcel, &QAction::triggered, this, nullptr);
    // The disconnect before this removes every connection from the action's signal to this window,
    // so it has to stand after InitEditController and before this connect. Otherwise a connection
    // made earlier would remain, or this one would be cut too.
    connect(ui->mnu_Extras_Export_MSExcel, &QAction::triggered, this,
            GuardedSlot(kUnit, [this] { ExportDataSetByMenu(this, wqry_wps, ui->mnu_Extras_Export_MSExcel, 0); }));
    // The copy dialog follows the editing toggle.
    NE.OnChange = [this](TNEresources *, quint8) { UpdateExtrasState(); };
    ui->pc_main->setCurrentWidget(ui->tab_List);
    UpdateExtrasState();
}

// The window stays open when one of its reports or a pending edit keeps it. The reports are asked
// first, so a close that they refuse does not trouble the user with the question about saving.
void Tw_qs_wps_electric_form::closeEvent(QCloseEvent *event)
{
    if (!CanCloseReportOwner(this) || !NEQuerySave(NE, 0)) {
        event->ignore();
        return;
    }
    TkvcStdForm::closeEvent(event);
}

void Tw_qs_wps_electric_form::printList()
{
    // The list as it stands: pending edits are saved (or dropped) first.
    if (!NEQuerySave(NE, 0))
        return;
    PrintWpsList(this, wqry_wps);
}

void Tw_qs_wps_electric_form::PrintCurrentWps(bool ownLayout, const QString &language)
{
    // The save comes before the look at the current record, because dropping an unsaved new WPS
    // can leave the list empty. The ids are read after both, so the print gets the values that
    // stand in the list then.
    if (!NEQuerySave(NE, 0) || !HasCurrentRecord(wqry_wps))
        return;
    const int wpsId = currentWpsId();
    const QVariant sketch = wqry_wps->FieldByName(QStringLiteral("skizze_1_id"))->AsVariant();
    const QVariant buildUp = wqry_wps->FieldByName(QStringLiteral("sklage_id"))->AsVariant();
    if (ownLayout)
        PrintWpsKavlin(this, wpsId, sketch, buildUp, language);
    else
        PrintWpsIso15609_1(this, wpsId, sketch, buildUp, language);
}

// --- modes and entry points ----------------------------------------------------------------------

void Tw_qs_wps_electric_form::SetMode(const QString &mode, int orderId)
{
    // Turns the window to a kind and an order, also when it is already open for another one. The
    // passes belong to the old list, so they are closed and m_sequencesOf is set to -1, a value
    // that differs even from the 0 that currentWpsId gives for an empty list.
    m_mode = mode;
    m_orderId = orderId;
    wqry_folgen->Close();
    m_sequencesOf = -1;
    // The mode is one of the three kinds, the order an integer: no user text.
    const QString where = QStringLiteral(" N.auftrag_id=%1 AND W.wps_type=").arg(orderId) + SQLStr(mode);
    // Another condition needs a new query. For the same kind and order the open list stays as it
    // is, with its position.
    if (wqry_wps->GetWhere3() != where) {
        wqry_wps->Close();
        wqry_wps->SetWhere3(where);
    }
    // The user's order and columns of the list come back with its first opening.
    const bool first = !m_listRestored;
    m_listRestored = true;
    // The saved sort is restored before the list opens, so that the first query can already use
    // it, and the column layout after it. Both happen once in the life of the window, so a later
    // change of the order keeps what the user has arranged since.
    if (first)
        RestoreGridSort(ui->wwDBGrid1, false);
    if (!wqry_wps->Active())
        OpenDataSet(wqry_wps, kooReraise);
    if (first)
        RestoreGridLayout(ui->wwDBGrid1);
    const bool customer = mode == kWpsCustomer;
    for (QWidget *w : {static_cast<QWidget *>(ui->lbl_auftrag), static_cast<QWidget *>(ui->lbl_auftrag_value),
                       static_cast<QWidget *>(ui->lbl_kunde), static_cast<QWidget *>(ui->lbl_kunde_value)})
        w->setVisible(customer);
    // A customer WPS shows the number and customer of the orders window's order.
    if (customer && w_qs_wps_auftrag_form)
        SetOrderTexts(w_qs_wps_auftrag_form->CurrentAuftragsNr(), w_qs_wps_auftrag_form->CurrentKunde());
    // The passes were closed above, and no page change follows when their page is already in
    // front, so they are opened here for the new list.
    if (ui->pc_main->currentWidget() == ui->tab_Folgen)
        OpenSequencesOfWps();
    UpdateExtrasState();
}

// Makes the list's statement available outside this file, where the constant cannot be seen. A
// query built on it has the same columns and the aliases N and W.
QString Tw_qs_wps_electric_form::ListSelect()
{
    return kWpsSelect;
}

// Prepares the list for a copy: it comes to the front, which also posts a pass being edited, and
// the current WPS must have a revision of its own. Otherwise Abort leaves through the guarded
// callers and the dialog does not open.
void Tw_qs_wps_electric_form::ShowCopyDialog()
{
    // A copy writes: only while editing is allowed.
    if (!NE.EditingAllowed)
        return;
    ui->pc_main->setCurrentWidget(ui->tab_List);
    if (!CheckWpsRevision(false))
        Abort();
    // During the copy the number and revision are written by code, and the handlers would ask the
    // user about every intermediate pair. The flag comes back to its old value on an exception
    // too. checkUniqueInTransaction does not look at it and still refuses a pair that is taken.
    QScopedValueRollback<bool> suppress(m_suppressRevisionCheck, true);
    ShowWpsCopyDlg(this, wqry_wps);
}

void Tw_qs_wps_electric_form::SetOrderTexts(const QString &orderNr, const QString &customer)
{
    ui->lbl_auftrag_value->setText(orderNr);
    ui->lbl_kunde_value->setText(customer);
}

void Tw_qs_wps_electric_form::LocateWps(int wpsId)
{
    if (wqry_wps->Active())
        wqry_wps->Locate(QStringLiteral("wps_id"), wpsId);
}

// 0 stands for "no current WPS". sequenceBeforeInsert relies on it to refuse a pass that would
// have no WPS.
int Tw_qs_wps_electric_form::currentWpsId() const
{
    if (!wqry_wps->Active() || wqry_wps->IsEmpty())
        return 0;
    return wqry_wps->FieldByName(QStringLiteral("wps_id"))->AsInteger();
}

// --- the list -------------------------------------------------------------------------------------

void Tw_qs_wps_electric_form::wpsAfterOpen(TDataSet *ds)
{
    // The change handlers are attached after each opening. A null revision becomes 0 so that the
    // comparison with stored revisions has a number to work with, and only while the row is being
    // edited, because a field of a row in dsBrowse cannot be set.
    auto nullToZero = [](TField *f) {
        if (f->IsNull() && f->DataSet()->State() != dsBrowse)
            f->SetAsInteger(0);
    };
    if (TField *nr = ds->FindField(QStringLiteral("wps_nr")))
        nr->OnChange = [this, ds, nullToZero](TField *) {
            nullToZero(ds->FieldByName(QStringLiteral("revision")));
            // m_inserting covers only the filling of a new row's defaults. When the user then
            // types the number, the dataset is still in dsInsert but the flag is down, so the
            // check runs with true and raises the revision without a question; in an existing row
            // it asks.
            if (!m_suppressRevisionCheck && !m_inserting)
                CheckWpsRevision(ds->State() == dsInsert);
            UpdateExtrasState();
        };
    for (const char *picture : {"skizze_1_id", "sklage_id"})
        if (TField *f = ds->FindField(QLatin1String(picture)))
            f->OnChange = [this](TField *) {
                // While the window is being created a change of the sketch fields loads no
                // picture; Activate ends this state.
                if (!m_creating)
                    ShowSketchPictures();
            };
    if (TField *rev = ds->FindField(QStringLiteral("revision")))
        rev->OnChange = [this, nullToZero](TField *f) {
            if (m_suppressRevisionCheck)
                return;
            nullToZero(f);
            if (!m_inserting)
                CheckWpsRevision(false);
            UpdateExtrasState();
        };
}

// Sees to it that number and revision are a pair no other WPS has; the row's own wps_id is left
// out, so it does not collide with itself. With revisions 0, 1 and 2 stored under a number, a new
// row with that number goes from 0 to 3 silently. An existing row changed to revision 1 brings the
// question: Yes writes 3, No shows a warning and returns False, and the caller decides whether
// that stops it.
bool Tw_qs_wps_electric_form::CheckWpsRevision(bool inserting)
{
    TDataSet *ds = wqry_wps;
    TField *nr = field(ds, "wps_nr");
    TField *rev = field(ds, "revision");
    const QString others = QStringLiteral("kv.qs_wps WHERE wps_nr=") + SQLStr(nr->AsString(), true, this)
                           + QStringLiteral(" AND wps_id<>") + QString::number(field(ds, "wps_id")->AsInteger());
    auto writeRevision = [this, rev](int value) {
        // Writing the revision fires its change handler, which would call this check again from
        // within itself; the flag cuts that circle.
        QScopedValueRollback<bool> suppress(m_suppressRevisionCheck, true);
        rev->SetAsInteger(value);
    };
    int highest = 0;
    if (inserting) {
        // The revision is only ever raised here: a number already above the highest stored one,
        // set by the user or a copy, stays.
        if (GetMaxValue(QStringLiteral("revision"), others, highest, this) && rev->AsInteger() < highest + 1)
            writeRevision(highest + 1);
        return true;
    }
    // The count concerns this exact pair, so a revision that leaves a gap, such as 5 after 2, is
    // accepted without a question.
    if (CountRecords(others + QStringLiteral(" AND revision=") + QString::number(rev->AsInteger()), {}, QString(), this)
        == 0)
        return true;
    if (MessageDlg(QStringLiteral("Revision WPS-Nr. existiert bereits! Wollen Sie die Revision erhöhen ?"),
                   mtConfirmation, TMsgDlgButtons(mbYes | mbNo))
        == mrYes) {
        GetMaxValue(QStringLiteral("revision"), others, highest, this);
        writeRevision(highest + 1);
        return true;
    }
    MessageDlg(QStringLiteral("WPS-Nr. oder Revision muß geändert werden !"), mtWarning, TMsgDlgButtons(mbOK));
    return false;
}

// Refuses a new WPS that would have no order to belong to. The order in the orders window is
// posted first and m_orderId is looked at after that; Abort in this event stops the insert before
// a row exists.
void Tw_qs_wps_electric_form::wpsBeforeInsert(TDataSet *)
{
    // A customer WPS belongs to a stored order: a new order is posted first.
    if (m_mode == kWpsCustomer && w_qs_wps_auftrag_form && w_qs_wps_auftrag_form->IsInserting()
        && !w_qs_wps_auftrag_form->PostInsertedOrder())
        Abort();
    if (m_orderId == 0) {
        MessageDlg(QStringLiteral("Geben Sie zuerst einen Auftrag ein!"), mtWarning, TMsgDlgButtons(mbOK));
        Abort();
    }
    // Set as the last step, because an insert stopped above never reaches AfterInsert, which takes
    // the flag back; set earlier it would stay up and silence the revision check.
    m_inserting = true;
}

// Fills the keys and defaults of a new row. One number from the generator serves the seam and the
// WPS: with 812 the fields naht_id, naht_id_1 and wps_id all become 812, where naht_id_1 is the
// WPS's own naht_id. The list's join compares exactly these two, so a row with different values
// would vanish from the list at its next opening.
void Tw_qs_wps_electric_form::wpsNewRecord(TDataSet *ds)
{
    const int key = GetPrimaryKey(QStringLiteral("qs_wps"), this);
    field(ds, "naht_id")->SetAsInteger(key);
    field(ds, "naht_id_1")->SetAsInteger(key);
    field(ds, "wps_id")->SetAsInteger(key);
    // Order and kind are the two values in the condition of SetMode. They have to match it, or the
    // stored WPS would not appear in this window's list.
    field(ds, "auftrag_id")->SetAsInteger(m_orderId);
    field(ds, "wps_type")->SetAsString(m_mode);
    field(ds, "revision")->SetAsInteger(0);
    field(ds, "eingabedatum")->SetAsDateTime(Date());
    for (const QString &flag : kFlags)
        ds->FieldByName(flag)->SetAsInteger(0);
}

void Tw_qs_wps_electric_form::wpsBeforePost(TDataSet *ds)
{
    // A number of blanks counts as empty. Abort stops the post and leaves the row in editing with
    // the user's other input.
    TField *nr = field(ds, "wps_nr");
    if (nr->AsString().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Geben Sie eine WPS-Nr. ein!"), mtWarning, TMsgDlgButtons(mbOK));
        Abort();
    }
    TField *rev = field(ds, "revision");
    if (rev->IsNull()) {
        QScopedValueRollback<bool> suppress(m_suppressRevisionCheck, true);
        rev->SetAsInteger(0);
    }
    // Here the check runs with False even for a new row, so a pair that was taken since the number
    // was typed brings the question instead of a silent change at the moment of saving. A refusal
    // stops the post.
    if (!m_suppressRevisionCheck && !CheckWpsRevision(false))
        Abort();
}

// Throws instead of asking: a question would hold the transaction open while the user thinks, and
// the exception ends the post so that neither the seam nor the WPS is written.
void Tw_qs_wps_electric_form::checkUniqueInTransaction(TDataSet *ds)
{
    // Another user may have stored the same pair since the check on typing:
    // this runs inside the write transaction of the post.
    const QString from = QStringLiteral("kv.qs_wps WHERE wps_nr=") + SQLStr(field(ds, "wps_nr")->AsString(), true, this)
                         + QStringLiteral(" AND revision=") + QString::number(field(ds, "revision")->AsInteger())
                         + QStringLiteral(" AND wps_id<>") + QString::number(field(ds, "wps_id")->AsInteger());
    if (CountRecords(from, TkvcCountOptions(cnoReraise), QString(), this) > 0)
        throw EDatabaseError(LangText(QStringLiteral("WPS-Nr. %1 mit Revision %2 ist bereits vergeben."),
                                      QStringLiteral("WPS no. %1 with revision %2 already exists."))
                                 .arg(field(ds, "wps_nr")->AsString())
                                 .arg(field(ds, "revision")->AsInteger()));
}

// Runs for each changed row before the update object's own statements. For an insert or a change
// it only checks and leaves action untouched, so those statements follow as usual. What is neither
// is treated as a delete and carried out here completely.
void Tw_qs_wps_electric_form::wpsUpdate(int kind, TDataSet *ds, QString &, int &action)
{
    if (kind == ukInsert || kind == ukModify) {
        checkUniqueInTransaction(ds);
        return;
    }
    // A deleted WPS takes its passes and build-up rows with it, all in the
    // transaction of the seam's and the WPS's own statements.
    const int wpsId = field(ds, "wps_id")->AsInteger();
    GetDBComponents(ds)->RunInWriteTransaction([&] {
        // The passes go first because their statement finds them through the build-up rows of the
        // WPS. With those rows deleted before, the subselect would be empty and the passes would
        // be left behind without a parent.
        ExecSQLEx(QStringLiteral("DELETE FROM kv.qs_wpsfl WHERE wps_nahtaufb_id IN"
                                 " (SELECT wps_nahtaufb_id FROM kv.qs_wpsna WHERE wps_id=%1)")
                      .arg(wpsId),
                  sqlRawExec, kooReraise, this);
        ExecSQLEx(QStringLiteral("DELETE FROM kv.qs_wpsna WHERE wps_id=%1").arg(wpsId), sqlRawExec, kooReraise, this);
        // Runs the statements that the update object has prepared for the seam and the WPS, inside
        // the same transaction as the two deletes above.
        ruo_wps->ExecSQLList(ukDelete);
    });
    // Tells the caller that the delete is finished, so the statements do not run a second time. An
    // exception from the transaction leaves before this line.
    action = cuaDone;
}

// Sets or clears the mark in the rows selected in the grid. The grid can only say whether the
// current record is selected, so the list is walked from the first row to the last and each
// selected one is edited and posted by itself.
void Tw_qs_wps_electric_form::SetMarkedFlag(bool set)
{
    if (!QuerySaveDataSet(wqry_wps, 0))
        return;
    TwwDBGrid *grid = ui->wwDBGrid1;
    if (grid->SelectedCount() == 0) {
        MessageDlg(QStringLiteral("Markieren Sie zuerst eine oder einige Zeilen!\r\nUm eine oder einige Zeilen zu "
                                  "markieren, verwenden Sie STRG oder UMSCHALT Taste."),
                   mtWarning, TMsgDlgButtons(mbOK));
        return;
    }
    // An error stops the walk and reaches the exception routine; the
    // controls and the position come back in every case.
    const TBookmark position = wqry_wps->GetBookmark();
    // The controls are cut off during the walk so that they do not follow each step. The guard
    // below goes back to the old position first and reconnects them last, so they see one move at
    // most.
    wqry_wps->DisableControls();
    const auto restore = qScopeGuard([&] {
        if (wqry_wps->State() == dsEdit)
            wqry_wps->Cancel();
        if (wqry_wps->BookmarkValid(position))
            wqry_wps->GotoBookmark(position);
        wqry_wps->EnableControls();
    });
    wqry_wps->First();
    while (!wqry_wps->Eof()) {
        if (grid->IsSelectedRecord()) {
            wqry_wps->Edit();
            field(wqry_wps, "markiert_jn")->SetAsInteger(set ? 1 : 0);
            // The post runs wpsBeforePost like any other, so a row whose number and revision are
            // taken can bring the question here as well. A refusal aborts, and the guard above
            // then cancels the open edit.
            wqry_wps->Post();
            // The apply has shown its error and left the row being edited:
            // it goes back to what the database holds and the walk ends there.
            if (wqry_wps->IsEditing() || wqry_wps->ChangeCount() > 0) {
                wqry_wps->CancelUpdates();
                break;
            }
        }
        wqry_wps->Next();
    }
}

// --- the search mask ------------------------------------------------------------------------------

TWpsSearchMask Tw_qs_wps_electric_form::SearchMask() const
{
    TWpsSearchMask mask;
    mask.WpsNr = ui->se_wps_nr->text();
    // This is the key of the chosen material and not the text shown, which is why
    // BuildWpsSearchCondition can read it as an integer.
    mask.Material = ui->lcd_se_werkstoff->LookupValue();
    mask.DiameterFrom = ui->se_durchm_von->text();
    mask.DiameterTo = ui->se_durchm_bis->text();
    mask.ThicknessFrom = ui->se_dicke_von->text();
    mask.ThicknessTo = ui->se_dicke_bis->text();
    mask.Requirement = ui->lcat_se_abnahmevorschr->currentText();
    mask.Annealed = ui->rb_gluehen_mit->isChecked()    ? TWpsSearchMask::With
                    : ui->rb_gluehen_ohne->isChecked() ? TWpsSearchMask::Without
                                                       : TWpsSearchMask::All;
    return mask;
}

// Puts the search condition into the second condition slot of the query, while the kind and order
// of SetMode sit in the third, so a search narrows the list of the order and never leaves it.
// Pending edits are settled first because closing the list would lose them.
void Tw_qs_wps_electric_form::ApplySearchFilter()
{
    if (!QuerySaveDataSet(wqry_wps, 0))
        return;
    m_filter = BuildWpsSearchCondition(SearchMask());
    wqry_wps->Close();
    wqry_wps->SetWhere2(m_filter);
    OpenDataSet(wqry_wps, kooReraise);
    ui->pc_main->setCurrentWidget(ui->tab_List);
}

void Tw_qs_wps_electric_form::ClearSearchFilter()
{
    if (!QuerySaveDataSet(wqry_wps, 0))
        return;
    // Takes the condition off the list but leaves the texts in the mask. ClearSearchFields does
    // the opposite, and the list changes only when a filter command is given.
    m_filter.clear();
    wqry_wps->Close();
    wqry_wps->SetWhere2(QString());
    OpenDataSet(wqry_wps, kooReraise);
    ui->pc_main->setCurrentWidget(ui->tab_List);
}

void Tw_qs_wps_electric_form::ClearSearchFields()
{
    for (QLineEdit *e : {ui->se_wps_nr, ui->se_durchm_von, ui->se_durchm_bis, ui->se_dicke_von, ui->se_dicke_bis})
        e->clear();
    ui->lcd_se_werkstoff->SetLookupValue(QString());
    // SearchMask reads the combo's current text, so both the chosen entry and a text typed by hand
    // have to go.
    ui->lcat_se_abnahmevorschr->setCurrentIndex(-1);
    ui->lcat_se_abnahmevorschr->setEditText(QString());
    ui->rb_gluehen_alle->setChecked(true);
}

// The one place that decides which commands of this window are enabled. It reads the current state
// afresh and can be called at any time after ui exists; posts, deletes, state changes, page
// changes and the editing toggle all lead here.
void Tw_qs_wps_electric_form::UpdateExtrasState()
{
    if (!ui)
        return;
    const bool onList = ActiveDataSource->DataSet() == wqry_wps;
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CopyWPS")))
        b->setEnabled(NE.EditingAllowed);
    ui->mnu_Extras_CopyWPS->setEnabled(NE.EditingAllowed);
    const bool hasWps = HasCurrentRecord(wqry_wps);
    if (m_isoMenu)
        m_isoMenu->menuAction()->setEnabled(hasWps);
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_PrintDetail")))
        b->setEnabled(hasWps);
    ui->mnu_Extras_SetFlag->setEnabled(onList);
    ui->mnu_Extras_DelFlag->setEnabled(onList);
    if (m_altMenu)
        m_altMenu->menuAction()->setEnabled(!onList);
    // The two commands for alternatives need the passes page and follow the navigator's own
    // buttons, so they obey the same rights and states as inserting and copying there.
    ui->mnu_Einfgen1->setEnabled(!onList && IsNavButtonEnabled(nbsInsert));
    ui->mnu_Kopieren1->setEnabled(!onList && IsNavButtonEnabled(nbsCustom));
}

// --- the welding sequences ------------------------------------------------------------------------

void Tw_qs_wps_electric_form::Activate()
{
    // From now on a change of the sketch fields loads the pictures; see wpsAfterOpen.
    m_creating = false;
    TkvcStdForm::Activate();
}

// Loads the pictures of the joint sketch and the build-up sketch of the current WPS, and only when
// their page is in front. The table below holds references to the members that remember what is
// shown, so writing to them in the loop outlasts the call.
void Tw_qs_wps_electric_form::ShowSketchPictures()
{
    if (!DataMod || ui->pc_main->currentWidget() != ui->tab_Skizze || !wqry_wps->Active())
        return;
    const struct
    {
        const char *field;
        TDataSet *blobs;
        const char *key;
        TOleContainer *ole;
        TImage *image;
        int &shownId;
        int &shown;
    } pictures[] = {{"skizze_1_id", DataMod->wtbl_blob_skizze, "skizze_id", ui->ole_skizze, ui->img_skizze,
                     m_shownSketch, m_sketchShown},
                    {"sklage_id", DataMod->wtbl_blob_sklage, "sklage_id", ui->ole_sklage, ui->img_sklage,
                     m_shownBuildUp, m_buildUpShown}};
    for (const auto &p : pictures) {
        if (!p.blobs || !p.blobs->Active())
            continue;
        TField *f = wqry_wps->FieldByName(QLatin1String(p.field));
        const int id = f->IsNull() ? 0 : f->AsInteger();
        // The picture stays when the id is the same and it was really shown. Moving between two
        // WPS with sketch 5 loads it once; an id whose picture could not be shown has shown at 0
        // and is tried again. A null field counts as id 0, which clears the picture.
        if (id == p.shownId && p.shown > 0)
            continue;
        QString name;
        p.image->clear();
        p.ole->clear();
        p.shown = id > 0
                      ? ShowBlobPicture(p.ole, p.image, p.blobs, QLatin1String(p.key), QStringLiteral("bild"), id, name)
                      : 0;
        p.shownId = id;
    }
}

void Tw_qs_wps_electric_form::sketchChosen()
{
    // A newly chosen joint sketch brings its ten dimension texts, which the
    // user then completes.
    TField *sketch = wqry_wps->FindField(QStringLiteral("skizze_1_id"));
    // With the same sketch as before the list dropped down, the function ends here, because
    // copying the dimensions again would overwrite what the user has completed by hand.
    if (!DataMod || !sketch || sketch->IsNull() || sketch->AsVariant() == m_sketchBeforeDropDown)
        return;
    TDataSet *sketches = DataMod->wqry_man_skizze;
    if (!sketches->Active() || !sketches->Locate(QStringLiteral("skizze_id"), sketch->AsInteger()))
        return;
    EditIfBrowsing(wqry_wps);
    // The fields have the same names in the sketch list and in the WPS, abm_a to abm_j. An empty
    // dimension of the sketch is copied too, so nothing of the previous sketch remains.
    for (char c = 'a'; c <= 'j'; ++c) {
        const QString name = QStringLiteral("abm_") + QLatin1Char(c);
        wqry_wps->FieldByName(name)->SetAsVariant(sketches->FieldByName(name)->AsVariant());
    }
}

// Makes the dataset of the new page the one that is edited. For the passes the rows are opened
// before the controller and ActiveDataSource get them, and the list comes back on any other page.
// Moving between pages that both belong to the list switches nothing.
void Tw_qs_wps_electric_form::pageChanged(int)
{
    if (ui->pc_main->currentWidget() == ui->tab_Skizze)
        ShowSketchPictures();
    if (ui->pc_main->currentWidget() == ui->tab_Folgen) {
        OpenSequencesOfWps();
        NESetActiveDataSet(NE, wqry_folgen, QString(), TNEoptions(), TNEoptions());
        ActiveDataSource->SetDataSet(wqry_folgen);
    } else if (ActiveDataSource->DataSet() != wqry_wps) {
        // A pass still being edited is posted while the controller works on the passes; after the
        // switch its save question would be about the list.
        PostIfEditing(wqry_folgen);
        NESetActiveDataSet(NE, wqry_wps, QString(), TNEoptions(), TNEoptions());
        ActiveDataSource->SetDataSet(wqry_wps);
    }
    UpdateExtrasState();
}

// Loads the passes of the current WPS, unless they are already there. Both halves of the test are
// needed: the id alone would also match after the dataset was closed, and an open dataset may
// belong to another WPS.
void Tw_qs_wps_electric_form::OpenSequencesOfWps()
{
    const int wpsId = currentWpsId();
    if (wqry_folgen->Active() && m_sequencesOf == wpsId)
        return;
    wqry_folgen->Close();
    wqry_folgen->SetWhere3(QStringLiteral(" N.wps_id=%1").arg(wpsId));
    // Noted before the opening. When that fails the dataset is not active, so the test above does
    // not hold and the next call tries again.
    m_sequencesOf = wpsId;
    OpenDataSet(wqry_folgen, kooReraise);
    if (!m_passesRestored) {
        m_passesRestored = true;
        RestoreGridLayout(ui->wdgr_folgen);
    }
}

void Tw_qs_wps_electric_form::sequenceBeforeInsert(TDataSet *)
{
    // A new WPS is stored before its first pass; a refused post stops the insert.
    if (wqry_wps->State() == dsInsert)
        wqry_wps->Post();
    // Without a WPS the pass would have no parent, so the insert stops here before a row exists.
    if (currentWpsId() == 0)
        Abort();
    if (m_sequencesOf != currentWpsId())
        OpenSequencesOfWps();
}

// Gives a new pass its keys. Normally it starts a build-up row of its own, with a fresh key and
// the next order number. While m_altSource is set it joins that row instead and takes over the
// row's values: with m_altSource 40 the new pass carries 40 as its build-up key and gets only a
// pass key of its own.
void Tw_qs_wps_electric_form::sequenceNewRecord(TDataSet *ds)
{
    // The order number set below is a default and no wish of the user, so it must not set
    // m_orderChanged and start a renumbering.
    QScopedValueRollback<bool> renumbering(m_renumbering, true);
    const int wpsId = currentWpsId();
    field(ds, "wps_id")->SetAsInteger(wpsId);
    int buildUp = m_altSource;
    if (m_altSource != 0) {
        field(ds, "nahtaufbau")->SetAsString(m_altNahtaufbau);
        field(ds, "muster_jn")->SetAsVariant(m_altMuster);
        field(ds, "ordnungszahl")->SetAsInteger(m_altOrder);
    } else {
        buildUp = GetPrimaryKey(QStringLiteral("qs_wpsna"), this);
        SetNextPosition(wqry_folgen, field(ds, "ordnungszahl"),
                        QStringLiteral("kv.qs_wpsna WHERE wps_id=%1").arg(wpsId));
    }
    // Both sides of the join get the same key, the build-up row's own and the reference of the
    // pass; they are separate columns in the passes query.
    field(ds, "wps_nahtaufb_id")->SetAsInteger(buildUp);
    field(ds, "wps_nahtaufb_id_1")->SetAsInteger(buildUp);
    field(ds, "wps_swfolge_id")->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_wpsfl"), this));
}

// Decides before each post what the update object does with the build-up row. For a new
// alternative the row is already stored, and inserting it again would meet its existing key, so
// its line gets "update:". In the other cases both lines stand plain.
void Tw_qs_wps_electric_form::sequenceBeforePost(TDataSet *ds)
{
    const int buildUp = field(ds, "wps_nahtaufb_id")->AsInteger();
    field(ds, "wps_nahtaufb_id_1")->SetAsInteger(buildUp);
    QStringList lines = {kBuildUpLine, kPassLine};
    // A new pass of an existing build-up row (an alternative) updates that row.
    if (ds->State() == dsInsert
        && CountRecords(QStringLiteral("kv.qs_wpsna WHERE wps_nahtaufb_id=%1").arg(buildUp), {}, QString(), this) > 0)
        lines = {QStringLiteral("update:") + kBuildUpLine, kPassLine};
    ruo_folgen->SetkvcUsedTables(lines);
    // RenumberSequences needs to know which row was just posted when two rows have the same
    // number.
    m_postedBuildUp = buildUp;
}

void Tw_qs_wps_electric_form::sequenceAfterPost(TDataSet *ds)
{
    // The pass reaches the database before the numbers are written and the
    // view reloaded; a failed apply keeps the view's rows as they are.
    if (!ExecTransaction(QList<TDataSet *>{ds}, 2))
        return;
    // Reached only after a successful apply. When that failed, m_orderChanged stays set, so the
    // renumbering is made up for after the next post that succeeds.
    if (m_orderChanged)
        RenumberSequences();
}

// The table list of ruo_folgen stays as the last post or delete left it, so this handler and
// sequenceBeforePost both set it anew. The passes are counted in the database and not in the view,
// which may not know of a pass that somebody else has added.
void Tw_qs_wps_electric_form::sequenceBeforeDelete(TDataSet *ds)
{
    const int buildUp = field(ds, "wps_nahtaufb_id")->AsInteger();
    const int passes =
        CountRecords(QStringLiteral("kv.qs_wpsfl WHERE wps_nahtaufb_id=%1").arg(buildUp), {}, QString(), this);
    // The last pass of a build-up row takes the row with it; with other
    // alternatives left only the pass goes.
    if (passes > 1)
        ruo_folgen->SetkvcUsedTables({QStringLiteral("nodelete:") + kBuildUpLine, kPassLine});
    else
        ruo_folgen->SetkvcUsedTables({kBuildUpLine, kPassLine});
}

// Gives the build-up rows of the WPS the numbers 10, 20, 30 and so on. The gaps let the user place
// a row between two others: of the rows 10, 20 and 30 the last one is changed to 15, sorts behind
// the first, and the result is again 10, 20, 30 in the new order.
void Tw_qs_wps_electric_form::RenumberSequences()
{
    m_orderChanged = false;
    QScopedValueRollback<bool> renumbering(m_renumbering, true);
    TField *key = field(wqry_folgen, "wps_nahtaufb_id");
    TField *order = field(wqry_folgen, "ordnungszahl");
    // One number per build-up row, in the order of the numbers. Of two rows
    // with one number the row just posted goes first, as the user put it at
    // that number, unless it is a copy: a copy takes the number of the pass
    // it was copied from and follows it.
    const bool postedCopy = m_postedBuildUp != 0 && m_postedBuildUp == m_copiedBuildUp;
    // Used up with the line above, so that a later change of the number in the same row counts as
    // the user's wish and no longer as a copy.
    m_copiedBuildUp = 0;
    struct Row
    {
        int key;
        int order;
    };
    std::vector<Row> rows;
    for (int r = 0; r < wqry_folgen->RecordCount(); ++r) {
        const int k = wqry_folgen->valueAt(r, key->Index()).toInt();
        // A build-up row with several passes appears several times in the view but has one number,
        // so its key enters the list once.
        if (std::none_of(rows.begin(), rows.end(), [k](const Row &x) { return x.key == k; }))
            rows.push_back({k, wqry_folgen->valueAt(r, order->Index()).toInt()});
    }
    // Rows 10, 20, 30: setting the third to 10 gives it the first place, and the other two become
    // 20 and 30. A copy of the first row, also 10, goes behind its source and becomes 20, and the
    // others move to 30 and 40. Rows with equal numbers where neither was posted keep the order of
    // the view, because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [this, postedCopy](const Row &a, const Row &b) {
        if (a.order != b.order)
            return a.order < b.order;
        if (postedCopy)
            return b.key == m_postedBuildUp && a.key != m_postedBuildUp;
        return a.key == m_postedBuildUp && b.key != m_postedBuildUp;
    });
    GetDBComponents(wqry_folgen)->RunInWriteTransaction([&] {
        // Only rows whose number really changes are written, and in one transaction, so no mixture
        // of old and new numbers is stored.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].order != int(i + 1) * 10)
                ExecSQLEx(QStringLiteral("UPDATE kv.qs_wpsna SET ordnungszahl=%1 WHERE wps_nahtaufb_id=%2")
                              .arg(int(i + 1) * 10)
                              .arg(rows[i].key),
                          sqlRawExec, kooReraise, this);
    });
    // The numbers went to the database past the view, so the view has to be read again to show
    // them and the new order.
    RefreshDataSet(wqry_folgen);
}

// Starts an empty pass in the build-up row of the current one. The values are put aside first,
// because sequenceNewRecord runs within Append, when the new row is already the current one.
void Tw_qs_wps_electric_form::InsertAlternativeSequence()
{
    if (!HasCurrentRecord(wqry_folgen))
        return;
    m_altSource = field(wqry_folgen, "wps_nahtaufb_id")->AsInteger();
    m_altNahtaufbau = field(wqry_folgen, "nahtaufbau")->AsString();
    m_altMuster = field(wqry_folgen, "muster_jn")->AsVariant();
    m_altOrder = field(wqry_folgen, "ordnungszahl")->AsInteger();
    // m_altSource alone decides that the next new pass is an alternative. It is reset on each way
    // out, also when the insert is refused; left standing it would hang the next ordinary pass
    // onto this row.
    const auto forget = qScopeGuard([this] { m_altSource = 0; });
    wqry_folgen->Append();
}

// Like InsertAlternativeSequence, but the new pass also takes the source's own values. The work is
// done by CopySequenceRow, which recognises an alternative by m_altSource.
void Tw_qs_wps_electric_form::CopyAlternativeSequence()
{
    if (!HasCurrentRecord(wqry_folgen))
        return;
    m_altSource = field(wqry_folgen, "wps_nahtaufb_id")->AsInteger();
    m_altNahtaufbau = field(wqry_folgen, "nahtaufbau")->AsString();
    m_altMuster = field(wqry_folgen, "muster_jn")->AsVariant();
    m_altOrder = field(wqry_folgen, "ordnungszahl")->AsInteger();
    const auto forget = qScopeGuard([this] { m_altSource = 0; });
    CopySequenceRow();
}

// Copies the current pass into a new row and leaves that row unsaved for the user to change. By
// default the copy gets a build-up row of its own; with m_altSource set it joins the source's row.
void Tw_qs_wps_electric_form::CopySequenceRow()
{
    if (!HasCurrentRecord(wqry_folgen) || !QuerySaveDataSet(wqry_folgen, 4))
        return;
    // The values of the pass; the keys of the copy come from its new record.
    std::vector<std::pair<QString, QVariant>> values;
    // The values are collected before Append, because after it the fields speak for the new
    // record. Lookup fields are not stored and are passed over, and the tests for the beginning of
    // the name also catch the joined column wps_nahtaufb_id_1.
    for (TField *f : *wqry_folgen->Fields()) {
        const QString n = f->FieldName();
        if (!f->IsDataField() || n.startsWith(QLatin1String("wps_swfolge_id"))
            || n.startsWith(QLatin1String("wps_nahtaufb_id")) || n == QLatin1String("wps_id"))
            continue;
        // A copy with its own build-up row takes the source's order number and is moved behind it
        // after the post. An alternative already has the number of its row from sequenceNewRecord,
        // so it is left out.
        if (m_altSource == 0 && n == QLatin1String("ordnungszahl"))
            values.emplace_back(n, f->AsVariant());
        else if (n != QLatin1String("ordnungszahl"))
            values.emplace_back(n, f->AsVariant());
    }
    wqry_folgen->Append();
    // A copy that starts a build-up row of its own stands after its source.
    m_copiedBuildUp = m_altSource == 0 ? field(wqry_folgen, "wps_nahtaufb_id")->AsInteger() : 0;
    // For an ordinary copy the flag is down, so writing the order number sets m_orderChanged and
    // the post renumbers: a copy of row 20 starts with 20 and ends as 30, and the old 30 becomes
    // 40. For an alternative the flag is up, since no number changes.
    QScopedValueRollback<bool> renumbering(m_renumbering, m_altSource != 0);
    for (const auto &[n, v] : values)
        wqry_folgen->FieldByName(n)->SetAsVariant(v);
}

// --- the opener -----------------------------------------------------------------------------------

Tw_qs_wps_electric_form *ShowWpsForm(const QString &mode, int orderId)
{
    // A reference, so that the assignment below reaches the global pointer itself. A mode that is
    // neither customer nor PQR gets the standard window.
    QPointer<Tw_qs_wps_electric_form> &form = mode == kWpsCustomer ? w_qs_wps_customer_form
                                              : mode == kWpsPqr    ? w_qs_wps_pqr_form
                                                                   : w_qs_wps_standard_form;
    const QString caption = mode == kWpsCustomer
                                ? LangText(QStringLiteral("Kunden WPS"), QStringLiteral("Customer WPS"))
                            : mode == kWpsPqr ? QStringLiteral("WPS zur Verfahrensprüfung pWPS")
                                              : QStringLiteral("Standard WPS");
    // ShowMDIChild works on a TForm pointer, so the global goes in as a copy of that type and
    // comes back through the cast. The function passed in builds a window and sets its caption
    // text, which LoadResource reads later.
    QPointer<TForm> frame(form.data());
    const bool created = ShowMDIChild(
        [&caption](QObject *) -> TForm * {
            auto *f = new Tw_qs_wps_electric_form(nullptr);
            f->InitialCaption = caption;
            return f;
        },
        frame);
    form = qobject_cast<Tw_qs_wps_electric_form *>(frame.data());
    if (!form)
        return nullptr;
    // A new window learns where its global pointer is kept. The globals live as long as the
    // program, so this address stays valid for the window's destructor.
    if (created)
        form->GlobalReference = &form;
    // Called for a window that was already open as well, which then changes to the order asked
    // for.
    form->SetMode(mode, orderId);
    if (QMdiSubWindow *frame = form->MDISubWindow())
        frame->showMaximized();
    return form;
}
