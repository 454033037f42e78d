/*
 * Shows the WPQR records of kv.qs_pqr in a grid and on detail pages, with the documents and the
 * WPS of the current record, and lets the user search, edit, copy, export and print them. The
 * record list is a client dataset fed by a provider; each scroll reopens the two detail queries
 * for the new key. LoadResource builds and binds everything, then FormCreate opens the list and
 * hands it to the edit controller NE. A post checks number and revision twice: once with a
 * question to the user, once more during the update. Before filtering, sorting, copying, printing
 * or closing, the window has NE settle pending edits.
 */
#include "welding/pqr/w_qs_pqr.h"

#include "ui_w_qs_pqr.h"

#include "welding/pqr/r_evt_pqr.h"
#include "welding/pqr/r_evt_pqr_ablaufende.h"
#include "welding/pqr/r_evt_pqr_list.h"
#include "welding/qualification/u_tuv_cert_validity.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include "common/kvcDBFilenameEdit.h"
#include "common/kvcDBListControl.h"
#include "common/utlDBCtrls.h"
#include "common/utlExcelGenerator.h"
#include "common/utlNavButtons.h"
#include "common/utlStdDataSets.h"
#include "common/utlStdGrid.h"
#include "common/utlStdReport.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlCopy.h"
#include "common2/db/utlCopyDB.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/Provider.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/win/MessageBoxService.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QAbstractItemView>
#include <QScopedValueRollback>
#include <QTimer>

#include <map>

QPointer<Tw_qs_pqr_form> w_qs_pqr_form;

void ShowPqrForm()
{
    ShowMDIChild(w_qs_pqr_form);
}

// Q_INIT_RESOURCE declares an external function, so Qt requires it outside any namespace. That is
// why this small function stands before the unnamed namespace and the constructor calls it,
// instead of the macro being used further down.
static void initPqrResources()
{
    Q_INIT_RESOURCE(w_qs_pqr);
}

namespace {

const QString kUnit = QStringLiteral("w_qs_pqr");

// The fields of the window come from this list. bindControls derives field names from control
// names, and the grid lines and lookup keys name fields too, so a column dropped here leaves its
// control, grid column or lookup without a field. The search condition is not part of the text;
// FilterClick adds it through SetWhere3.
const QString kPqrSelect = QStringLiteral(
    "SELECT pqr_id, pqr_nr, pqr_revision, pqr_status, pqr_regelwerk, archiv_jn, rev_datum, datum_gueltig,"
    " verlaeng_durch, pqr_abnahme, tuev_nr, interne_nr, pqr_prozess, kunde, pqr_halbzeug, pqr_nahtart,"
    " pqr_ausfuehrung, abmessung, abmessung2, tamass_von, tamass_bis, durchm_von, durchm_bis, datum_schw,"
    " werkstoff1, werkstoff2, pulver, szw1, szw2, szw3, gas1, gas2, gas3, schwpulver_id1, schwpulver_id2,"
    " schwpulver_id3, pqr_gluehart, regeltemp_von, regeltemp_bis, haltezeit, pqr_abkuehlung, pqr_position,"
    " ausfuehrungsart, gb_durchm_von, gb_durchm_bis, gb_tamass_von, gb_tamass_bis, pqr_position_gb,"
    " vorwaermung_tv, zwischenlagen_tz, pqr_prozess1, pqr_prozess2, pqr_prozess3, tamass_geschw1,"
    " tamass_geschw2, tamass_geschw3, tamass_von2, tamass_bis2, tamass_von3, tamass_bis3, pqr_naht_typ,"
    " gueltig_durch, bemerkung, wb_jn, prftemp, beam_type"
    " FROM kv.qs_pqr ORDER BY pqr_nr, pqr_revision");

// The parameter pqr_id is filled by openDetails from the current record. The order by key lists
// the documents in ascending order of the keys documentNewRecord gave them.
const QString kDocumentSelect =
    QStringLiteral("SELECT pqr_doku_id, pqr_id, sprache, titel, revision, erstellt_durch, erstell_am, revidiert_durch,"
                   " revidiert_am, geprueft_durch, geprueft_am, pfad, bemerkung FROM kv.qs_pqr_doku"
                   " WHERE pqr_id = :pqr_id ORDER BY pqr_doku_id");

// The inner join takes materials and dimensions from the seam of each WPS, so a WPS whose naht_id
// matches no seam is not listed. The result is for display: the grid over it has its edit triggers
// switched off in bindControls.
const QString kWpsSelect =
    QStringLiteral("SELECT W.wps_id, W.wps_nr, W.revision, W.dokument_nr, W.verwendung, N.werkstoff_1, N.werkstoff_2,"
                   " N.durchmesser_1, N.wanddicke_1, N.plattierung_1, N.durchmesser_2, N.wanddicke_2, N.plattierung_2,"
                   " W.erstellt_am, W.geprueft_am FROM kv.qs_naht N INNER JOIN kv.qs_wps W ON N.naht_id = W.naht_id"
                   " WHERE W.pqr_id = :pqr_id ORDER BY W.wps_nr, W.revision");

// The list grid: field, width in characters, German title.
const QStringList kPqrColumns = {
    QStringLiteral("pqr_nr\t14\tWPQR-Nr."),
    QStringLiteral("pqr_revision\t11\tRevision"),
    QStringLiteral("pqr_status\t12\tStatus"),
    QStringLiteral("pqr_regelwerk\t14\tRegelwerk"),
    QStringLiteral("archiv_jn\t4\tA"),
    QStringLiteral("rev_datum\t14\terstellt am"),
    QStringLiteral("datum_gueltig\t13\tgültig bis"),
    QStringLiteral("verlaeng_durch\t19\tverlängert durch"),
    QStringLiteral("pqr_abnahme\t12\tAbnahme"),
    QStringLiteral("tuev_nr\t10\tTÜV-Nr."),
    QStringLiteral("pqr_prozess\t19\tSchweißverfahren"),
    QStringLiteral("kunde\t12\tKunde"),
    QStringLiteral("pqr_halbzeug\t12\tHalbzeug"),
    QStringLiteral("pqr_nahtart\t12\tNahtart"),
    QStringLiteral("pqr_ausfuehrung\t13\tAusführung"),
    QStringLiteral("abmessung\t18\tAbmessung Blech"),
    QStringLiteral("abmessung2\t17\tAbmessung Rohr"),
    QStringLiteral("tamass_von\t14\tt/a-Maß von"),
    QStringLiteral("tamass_bis\t14\tt/a-Maß bis"),
    QStringLiteral("durchm_von\t14\tDurchm. von"),
    QStringLiteral("durchm_bis\t14\tDurchm. bis"),
    QStringLiteral("datum_schw\t15\tSchweißdatum"),
    QStringLiteral("lp_werkstoff_1\t16\tWerkstoff 1"),
    QStringLiteral("lp_werkstoff_nr_1\t18\tWerkstoff-Nr. 1"),
    QStringLiteral("lp_werkstoff_2\t16\tWerkstoff 2"),
    QStringLiteral("lp_werkstoff_nr_2\t18\tWerkstoff-Nr. 2"),
    QStringLiteral("lp_pulver\t14\tPulver"),
    QStringLiteral("lp_szw1\t14\tSZW 1"),
    QStringLiteral("lp_szw2\t14\tSZW 2"),
    QStringLiteral("lp_szw3\t14\tSZW 3"),
    QStringLiteral("lp_gas1\t12\tGas 1"),
    QStringLiteral("lp_gas2\t12\tGas 2"),
    QStringLiteral("lp_gas3\t12\tGas 3"),
    QStringLiteral("pqr_gluehart\t12\tGlühart"),
    QStringLiteral("regeltemp_von\t17\tRegeltemp. von"),
    QStringLiteral("regeltemp_bis\t17\tRegeltemp. bis"),
    QStringLiteral("haltezeit\t12\tHaltezeit"),
    QStringLiteral("pqr_abkuehlung\t12\tAbkühlung"),
    QStringLiteral("pqr_position\t11\tPosition"),
    QStringLiteral("ausfuehrungsart\t16\tAsführungsart"),
    QStringLiteral("gb_durchm_von\t17\tGB Durchm. von"),
    QStringLiteral("gb_durchm_bis\t17\tGB Durchm. bis"),
    QStringLiteral("gb_tamass_von\t17\tGB t/a-Maß von"),
    QStringLiteral("gb_tamass_bis\t17\tGB t/a-Maß bis"),
    QStringLiteral("pqr_position_gb\t20\tGilt für Position"),
    QStringLiteral("vorwaermung_tv\t18\tVorwärmung (TV)"),
    QStringLiteral("zwischenlagen_tz\t22\tZwischenlagen  (TZ)"),
    QStringLiteral("pqr_prozess1\t22\t1. Schweißverfahren"),
    QStringLiteral("pqr_prozess2\t22\t2. Schweißverfahren"),
    QStringLiteral("pqr_prozess3\t22\t3. Schweißverfahren"),
    QStringLiteral("tamass_geschw1\t20\t1. t/a geschweißt"),
    QStringLiteral("tamass_geschw2\t20\t2. t/a geschweißt"),
    QStringLiteral("tamass_geschw3\t20\t3. t/a geschweißt"),
    QStringLiteral("tamass_von2\t17\t2. t/a-Maß von"),
    QStringLiteral("tamass_bis2\t17\t2. t/a-Maß bis"),
    QStringLiteral("tamass_von3\t17\t3. t/a-Maß von"),
    QStringLiteral("tamass_bis3\t17\t3. t/a-Maß bis"),
    QStringLiteral("pqr_naht_typ\t11\tNaht-Typ"),
    QStringLiteral("gueltig_durch\t15\tGültig durch"),
    QStringLiteral("bemerkung\t24\tBemerkung"),
};

// Same line format as the list above: field, width, German title, separated by tabs. The two lp_
// columns are lookup fields that buildDataSets adds to the query; they turn the seam's material
// keys into names and exist only when there is a data module.
const QStringList kWpsColumns = {
    QStringLiteral("wps_nr\t14\tWPS-Nr."),
    QStringLiteral("revision\t11\tRevision"),
    QStringLiteral("dokument_nr\t17\tDokumenten-Nr."),
    QStringLiteral("verwendung\t16\tVerwendung"),
    QStringLiteral("lp_werkstoff_1\t14\tWerkstoff 1"),
    QStringLiteral("durchmesser_1\t12\tDurchm. 1"),
    QStringLiteral("wanddicke_1\t10\tDicke 1"),
    QStringLiteral("plattierung_1\t11\tDicke 1+"),
    QStringLiteral("lp_werkstoff_2\t14\tWerkstoff 2"),
    QStringLiteral("durchmesser_2\t12\tDurchm. 2"),
    QStringLiteral("wanddicke_2\t10\tDicke 2"),
    QStringLiteral("plattierung_2\t11\tDicke 2+"),
    QStringLiteral("erstellt_am\t14\terstellt am"),
    QStringLiteral("geprueft_am\t13\tgeprüft am"),
};

// The English titles of the grids' columns, by field (the German ones stand in the lists above).
const std::map<QString, QString> kEnglishTitles = {
    {QStringLiteral("pqr_nr"), QStringLiteral("WPQR no.")},
    {QStringLiteral("pqr_regelwerk"), QStringLiteral("Standard")},
    {QStringLiteral("rev_datum"), QStringLiteral("Created on")},
    {QStringLiteral("datum_gueltig"), QStringLiteral("Valid until")},
    {QStringLiteral("verlaeng_durch"), QStringLiteral("Prolonged by")},
    {QStringLiteral("pqr_abnahme"), QStringLiteral("Acceptance")},
    {QStringLiteral("tuev_nr"), QStringLiteral("TÜV no.")},
    {QStringLiteral("pqr_prozess"), QStringLiteral("Welding procedure")},
    {QStringLiteral("kunde"), QStringLiteral("Customer")},
    {QStringLiteral("pqr_halbzeug"), QStringLiteral("Product")},
    {QStringLiteral("pqr_nahtart"), QStringLiteral("Weld type")},
    {QStringLiteral("pqr_ausfuehrung"), QStringLiteral("Shape")},
    {QStringLiteral("abmessung"), QStringLiteral("Plate size")},
    {QStringLiteral("abmessung2"), QStringLiteral("Pipe size")},
    {QStringLiteral("datum_schw"), QStringLiteral("Weld date")},
    {QStringLiteral("lp_pulver"), QStringLiteral("Flux")},
    {QStringLiteral("pqr_gluehart"), QStringLiteral("Type of annealing")},
    {QStringLiteral("pqr_abkuehlung"), QStringLiteral("Cooling")},
    {QStringLiteral("ausfuehrungsart"), QStringLiteral("Type of procedure")},
    {QStringLiteral("pqr_position_gb"), QStringLiteral("Valid for position")},
    {QStringLiteral("vorwaermung_tv"), QStringLiteral("Preheating (TV)")},
    {QStringLiteral("zwischenlagen_tz"), QStringLiteral("Interpass (TZ)")},
    {QStringLiteral("pqr_naht_typ"), QStringLiteral("Weld type")},
    {QStringLiteral("gueltig_durch"), QStringLiteral("Validated by")},
    {QStringLiteral("bemerkung"), QStringLiteral("Remarks")},
    {QStringLiteral("verwendung"), QStringLiteral("Subject")},
    {QStringLiteral("tamass_von"), QStringLiteral("t/a dimension from")},
    {QStringLiteral("tamass_bis"), QStringLiteral("t/a dimension to")},
    {QStringLiteral("durchm_von"), QStringLiteral("Diameter from")},
    {QStringLiteral("durchm_bis"), QStringLiteral("Diameter to")},
    {QStringLiteral("lp_werkstoff_1"), QStringLiteral("Material 1")},
    {QStringLiteral("lp_werkstoff_nr_1"), QStringLiteral("Material no. 1")},
    {QStringLiteral("lp_werkstoff_2"), QStringLiteral("Material 2")},
    {QStringLiteral("lp_werkstoff_nr_2"), QStringLiteral("Material no. 2")},
    {QStringLiteral("lp_szw1"), QStringLiteral("Filler 1")},
    {QStringLiteral("lp_szw2"), QStringLiteral("Filler 2")},
    {QStringLiteral("lp_szw3"), QStringLiteral("Filler 3")},
    {QStringLiteral("regeltemp_von"), QStringLiteral("Control temp. from")},
    {QStringLiteral("regeltemp_bis"), QStringLiteral("Control temp. to")},
    {QStringLiteral("haltezeit"), QStringLiteral("Holding time")},
    {QStringLiteral("gb_durchm_von"), QStringLiteral("Range qual. diameter from")},
    {QStringLiteral("gb_durchm_bis"), QStringLiteral("Range qual. diameter to")},
    {QStringLiteral("gb_tamass_von"), QStringLiteral("Range qual. t/a from")},
    {QStringLiteral("gb_tamass_bis"), QStringLiteral("Range qual. t/a to")},
    {QStringLiteral("pqr_prozess1"), QStringLiteral("1. Welding procedure")},
    {QStringLiteral("pqr_prozess2"), QStringLiteral("2. Welding procedure")},
    {QStringLiteral("pqr_prozess3"), QStringLiteral("3. Welding procedure")},
    {QStringLiteral("tamass_geschw1"), QStringLiteral("1. t/a welded")},
    {QStringLiteral("tamass_geschw2"), QStringLiteral("2. t/a welded")},
    {QStringLiteral("tamass_geschw3"), QStringLiteral("3. t/a welded")},
    {QStringLiteral("tamass_von2"), QStringLiteral("2. t/a dimension from")},
    {QStringLiteral("tamass_bis2"), QStringLiteral("2. t/a dimension to")},
    {QStringLiteral("tamass_von3"), QStringLiteral("3. t/a dimension from")},
    {QStringLiteral("tamass_bis3"), QStringLiteral("3. t/a dimension to")},
    {QStringLiteral("wps_nr"), QStringLiteral("WPS no.")},
    {QStringLiteral("dokument_nr"), QStringLiteral("Document no.")},
    {QStringLiteral("durchmesser_1"), QStringLiteral("Diameter 1")},
    {QStringLiteral("wanddicke_1"), QStringLiteral("Thickness 1")},
    {QStringLiteral("plattierung_1"), QStringLiteral("Thickness 1+")},
    {QStringLiteral("durchmesser_2"), QStringLiteral("Diameter 2")},
    {QStringLiteral("wanddicke_2"), QStringLiteral("Thickness 2")},
    {QStringLiteral("plattierung_2"), QStringLiteral("Thickness 2+")},
    {QStringLiteral("erstellt_am"), QStringLiteral("Created on")},
    {QStringLiteral("geprueft_am"), QStringLiteral("Checked on")},
};

// The column lines in the language: English titles where the table has one.
QStringList columnsIn(const QStringList &lines, quint16 language)
{
    // Only language 9 gets English titles, the same test as in SetLanguage; every other language
    // gets the German lines back unchanged.
    if (language != 9)
        return lines;
    QStringList out;
    for (const QString &line : lines) {
        // A line splits into field, width and title. "pqr_nr", "14", "WPQR-Nr." becomes "pqr_nr",
        // "14", "WPQR no.", so the width survives the translation. A field without an entry, such
        // as pqr_status, keeps its title in both languages, and a line with fewer than three parts
        // passes through untouched.
        QStringList parts = line.split(QLatin1Char('\t'));
        const auto it = kEnglishTitles.find(parts.value(0));
        if (it != kEnglishTitles.end() && parts.size() > 2)
            parts[2] = it->second;
        out << parts.join(QLatin1Char('\t'));
    }
    return out;
}

// The category of each category combo box, by the field it edits.
const std::map<QString, QString> kCategories = {
    {QStringLiteral("pqr_status"), QStringLiteral("K_PQR_STATUS")},
    {QStringLiteral("pqr_regelwerk"), QStringLiteral("K_PQR_REGELWERK")},
    {QStringLiteral("pqr_abnahme"), QStringLiteral("K_PQR_ABNAHME")},
    {QStringLiteral("pqr_prozess"), QStringLiteral("K_PQR_PROZESS")},
    {QStringLiteral("pqr_prozess1"), QStringLiteral("K_PQR_PROZESS")},
    {QStringLiteral("pqr_prozess2"), QStringLiteral("K_PQR_PROZESS")},
    {QStringLiteral("pqr_prozess3"), QStringLiteral("K_PQR_PROZESS")},
    {QStringLiteral("pqr_halbzeug"), QStringLiteral("K_PQR_HALBZEUG")},
    {QStringLiteral("pqr_nahtart"), QStringLiteral("K_PQR_NAHTART")},
    {QStringLiteral("pqr_ausfuehrung"), QStringLiteral("K_PQR_AUSFUEHRUNG")},
    {QStringLiteral("pqr_gluehart"), QStringLiteral("K_PQR_GLUEHART")},
    {QStringLiteral("pqr_abkuehlung"), QStringLiteral("K_PQR_ABKUEHLUNG")},
    {QStringLiteral("pqr_position"), QStringLiteral("K_SCHWEISSPOSITION")},
    {QStringLiteral("ausfuehrungsart"), QStringLiteral("K_PQR_AUSFUEHRUNGSART")},
    {QStringLiteral("pqr_naht_typ"), QStringLiteral("K_PQR_NAHT_TYP")},
    {QStringLiteral("gueltig_durch"), QStringLiteral("K_PQR_GUELTIG_DURCH")},
    {QStringLiteral("beam_type"), QStringLiteral("K_WPS_LICHTBOGENTYP")},
    {QStringLiteral("d_erstellt_durch"), QStringLiteral("K_PQR_ERSTELLER")},
    {QStringLiteral("d_geprueft_durch"), QStringLiteral("K_PQR_PRUEFER")},
    {QStringLiteral("d_revidiert_durch"), QStringLiteral("K_PQR_REVISOR")},
};

// Turns a search text into a quoted SQL literal for LIKE. The text is taken by value because
// WildcardsToSQL changes it in place, and the quoting comes last so that it covers the text as it
// finally goes into the statement.
QString likeLiteral(QString text)
{
    WildcardsToSQL(text);
    return SQLStr(text);
}

// Shorthand for columns that must be there: callers use the result without a null check. Where a
// column may be missing, the code calls FindField and tests the result instead.
TField *field(TDataSet *ds, const char *name)
{
    return ds->FieldByName(QLatin1String(name));
}

// A lookup column of a dataset over one of the data module's shared lists.
void addLookup(TDataSet *ds, const QString &name, const QString &key, TDataSet *table, const QString &tableKey,
               const QString &result)
{
    auto *f = AddField<TWideStringField>(ds, name, QString(), true, 80);
    // A lookup field stores nothing itself. It takes the value of the key field, finds the row of
    // the table whose tableKey equals it, and shows that row's result column. For lp_gas1 the path
    // is gas1, then gas_id in the gas list, then kurzbezeichnung.
    f->SetFieldKind(fkLookup);
    f->SetKeyFields(key);
    f->SetLookupDataSet(table);
    f->SetLookupKeyFields(tableKey);
    f->SetLookupResultField(result);
    // The key is chosen in the lookups of the pages; the grid shows the name.
    f->SetReadOnly(true);
}

} // namespace

// Builds the condition for the record list from the filled parts of the mask. Each part is a
// bracketed term and the terms are joined with AND, so the OR inside one term cannot reach into
// the next. Hidden archived records plus material 7 add "((archiv_jn IS NULL) OR (archiv_jn=0))
// AND ((werkstoff1=7) OR (werkstoff2=7))". Empty parts add nothing; if none applies the result is
// empty, which means no restriction.
QString BuildPqrSearchCondition(const TPqrSearchMask &mask, const QDate &today, QObject *context)
{
    QStringList parts;
    QString validity;
    if (BuildPqrValidityFilter(mask.ValidityKind, validity, kPqrWarnMonths, kPqrWarnWeeks, kPqrWarnDays, today,
                               context)) {
        // The filter text may end with a dangling AND meant for a following condition. It is cut
        // off because the join at the end adds its own: "x>1 AND " is trimmed, loses its last
        // three characters and becomes "(x>1)".
        validity = validity.trimmed();
        if (validity.endsWith(QLatin1String("AND")))
            validity.chop(3);
        parts << QLatin1Char('(') + validity.trimmed() + QLatin1Char(')');
    }
    if (!mask.PqrNr.trimmed().isEmpty())
        parts << QStringLiteral("(pqr_nr LIKE ") + likeLiteral(mask.PqrNr.trimmed()) + QLatin1Char(')');
    // The entries hold references into the mask, not copies. That works because the table lives no
    // longer than this call, during which the mask stays alive.
    const struct
    {
        const QString &text;
        const char *column;
    } texts[] = {{mask.SeamKind, "pqr_nahtart"}, {mask.Standard, "pqr_regelwerk"}, {mask.Process, "pqr_prozess"}};
    for (const auto &t : texts)
        if (!t.text.trimmed().isEmpty())
            parts << QStringLiteral("(%1 LIKE ").arg(QLatin1String(t.column)) + likeLiteral(t.text.trimmed())
                         + QLatin1Char(')');
    // A record whose archive flag was never set counts as not archived. Testing only for 0 would
    // drop those rows, since a comparison with NULL is not true in SQL.
    if (mask.HideArchived)
        parts << QStringLiteral("((archiv_jn IS NULL) OR (archiv_jn=0))");
    // The mask holds the material's key, not its name. Empty or non-numeric text makes the
    // conversion fail and leaves the condition out; otherwise only the parsed number goes into the
    // SQL. Either side of the joint may carry the material.
    bool ok = false;
    const qint64 material = mask.Material.trimmed().toLongLong(&ok);
    if (ok)
        parts << QStringLiteral("((werkstoff1=%1) OR (werkstoff2=%1))").arg(material);
    // The bounds enclose the record's whole range: its lower value must not lie below "from", its
    // upper value not above "to". With a diameter from 20 to 100, a record for 25 to 80 is found
    // and one for 10 to 80 is not. A record with NULL in the tested column drops out as soon as
    // that bound is given.
    const struct
    {
        const QString &text;
        const char *cond;
    } numbers[] = {{mask.DiameterFrom, "(durchm_von>=%1)"},
                   {mask.DiameterTo, "(durchm_bis<=%1)"},
                   {mask.ThicknessFrom, "(tamass_von>=%1)"},
                   {mask.ThicknessTo, "(tamass_bis<=%1)"}};
    for (const auto &n : numbers) {
        double value = 0;
        // A field that does not read as a number leaves its bound out, so one side of a range can
        // be searched alone.
        if (ReadMaskNumber(n.text, value))
            parts << QString::fromLatin1(n.cond).arg(FloatToSQLStr(5, 2, context, value));
    }
    // One temperature other than 0 is enough to count as heat treated; 0 and NULL both count as no
    // value. Regeltemp. 580 with an empty upper value is found by With, while 0 with NULL is found
    // by Without. The third choice adds no condition.
    if (mask.Heat == TPqrSearchMask::With)
        parts << QStringLiteral("((regeltemp_von<>0) OR (regeltemp_bis<>0))");
    else if (mask.Heat == TPqrSearchMask::Without)
        parts << QStringLiteral("(((regeltemp_von IS NULL) OR (regeltemp_von=0)) AND "
                                "((regeltemp_bis IS NULL) OR (regeltemp_bis=0)))");
    return parts.join(QStringLiteral(" AND "));
}

// --- the window ---------------------------------------------------------------------------------

Tw_qs_pqr_form::Tw_qs_pqr_form(QWidget *parent) : TkvcStdForm(parent)
{
    // The resources are registered here so that they are available before LoadResource sets up the
    // form.
    initPqrResources();
    setObjectName(QStringLiteral("w_qs_pqr_form"));
    // Only the first window takes the global pointer. A further instance leaves it alone, and the
    // destructor clears it only when it points to the window being destroyed.
    if (!w_qs_pqr_form)
        w_qs_pqr_form = this;
}

Tw_qs_pqr_form::~Tw_qs_pqr_form()
{
    // Set before anything is released. Letting go of the datasets can still raise scroll and state
    // events, and the AfterScroll handler, openDetails and UpdatePrintActions return at once when
    // they see this flag.
    m_destroying = true;
    // Without LoadResource there is no ui and nothing to remember. The value is stored under the
    // same name that FormCreate reads, so the document list reopens in the view the user left it
    // in.
    if (ui)
        XMLWriteInteger(QStringLiteral("Test view style"), ViewStyleToInteger(ui->lc_test_doc->ViewStyle()));
    if (w_qs_pqr_form == this)
        w_qs_pqr_form = nullptr;
    // The controls let go of the sources before the datasets go.
    for (TDataSource *s : {wds_qs_pqr, wds_pqr_doku, wds_wps, ActiveDataSource})
        if (s)
            s->SetDataSet(nullptr);
}

// Can run before the form is built; then only the base class takes the language. Later it replaces
// the column lines of both grids and the header of the document list, which the code sets in
// German when it builds the window.
void Tw_qs_pqr_form::SetLanguage(quint16 language)
{
    TkvcStdForm::SetLanguage(language);
    if (!ui)
        return;
    ui->wgr_pqr->SetSelected(columnsIn(kPqrColumns, language));
    ui->wgr_wps->SetSelected(columnsIn(kWpsColumns, language));
    const bool english = language == 9;
    ui->lc_test_doc->setHeaderLabels({english ? QStringLiteral("Title") : QStringLiteral("Titel"),
                                      QStringLiteral("Revision"),
                                      english ? QStringLiteral("Path") : QStringLiteral("Pfad")});
}

// The order of these steps matters. The menus hand ActiveDataSource to the navigator, the controls
// are bound to the sources, and the events hang on the datasets, so the datasets must exist first
// and the form's controls before them. Nothing is opened here; FormCreate does that once all
// handlers are in place.
void Tw_qs_pqr_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_pqr_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Verfahrensprüfungen WPQR"));
    buildDataSets();
    buildMenus();
    bindControls();
    wireEvents();
}

// Creates the records as a chain of query, provider, client dataset and update object, and the
// documents and WPS as plain queries tied to the record source. Without a data module the queries
// get no connection and the lookup fields are not created, which is why other methods test DataMod
// as well.
void Tw_qs_pqr_form::buildDataSets()
{
    TADOConnection *connection = DataMod ? DataMod->db_ADO : nullptr;
    qry_qs_pqr = MakeQuery(this, QStringLiteral("qry_qs_pqr"), kPqrSelect);
    qry_qs_pqr->SetConnection(connection);
    dsp_qs_pqr = MakeNamed<TDataSetProvider>(this, QStringLiteral("dsp_qs_pqr"));
    dsp_qs_pqr->SetDataSet(qry_qs_pqr);
    wqry_qs_pqr = MakeNamed<TkvcStdDBClientDataSet>(this, QStringLiteral("wqry_qs_pqr"));
    wqry_qs_pqr->SetProvider(dsp_qs_pqr);
    wqry_qs_pqr->SetkvcOptions(kgoExecTransaction);
    ruo_qs_pqr = MakeNamed<TkvcStdDBUpdateObject>(this, QStringLiteral("ruo_qs_pqr"));
    ruo_qs_pqr->SetkvcUsedTables({QStringLiteral("qs_pqr,,pqr_id")});
    ruo_qs_pqr->SetkvcOptions(uoBuildWhenNeeded | uoNoInsertNulls | uoNoModifyNoModified | uoEnableSecurity);
    // pqrUpdate takes plain integers, so the action travels through a local variable and back.
    // Without the assignment at the end, the caller would not learn that pqrUpdate has already
    // carried out a delete.
    ruo_qs_pqr->kvcCustomUpdateProcedure = [this](TUpdateKind kind, TDataSet *ds, QString &,
                                                  TCustomUpdateAction &action) {
        int a = action;
        pqrUpdate(kind, ds, a);
        action = TCustomUpdateAction(a);
    };
    wqry_qs_pqr->SetUpdateObject(ruo_qs_pqr);
    // The lookup fields are added while the dataset is still closed; FormCreate opens it later.
    // Name and number of a material are two fields over the same key, so both change together when
    // another material is chosen.
    if (DataMod) {
        addLookup(wqry_qs_pqr, QStringLiteral("lp_werkstoff_1"), QStringLiteral("werkstoff1"),
                  DataMod->wqry_man_werkstoff, QStringLiteral("werkstoff_id"), QStringLiteral("bezeichnung"));
        addLookup(wqry_qs_pqr, QStringLiteral("lp_werkstoff_nr_1"), QStringLiteral("werkstoff1"),
                  DataMod->wqry_man_werkstoff, QStringLiteral("werkstoff_id"), QStringLiteral("werkstoff_nr"));
        addLookup(wqry_qs_pqr, QStringLiteral("lp_werkstoff_2"), QStringLiteral("werkstoff2"),
                  DataMod->wqry_man_werkstoff, QStringLiteral("werkstoff_id"), QStringLiteral("bezeichnung"));
        addLookup(wqry_qs_pqr, QStringLiteral("lp_werkstoff_nr_2"), QStringLiteral("werkstoff2"),
                  DataMod->wqry_man_werkstoff, QStringLiteral("werkstoff_id"), QStringLiteral("werkstoff_nr"));
        addLookup(wqry_qs_pqr, QStringLiteral("lp_pulver"), QStringLiteral("pulver"), DataMod->wqry_man_pulver,
                  QStringLiteral("schwpulver_id"), QStringLiteral("herstellerbez"));
        // The number joins the column to its key: "2" gives lp_szw2 over szw2 and lp_gas2 over
        // gas2. buildGridEditors relies on this, because it reads the key to edit from the lookup
        // field.
        for (const char *n : {"1", "2", "3"}) {
            addLookup(wqry_qs_pqr, QStringLiteral("lp_szw") + QLatin1String(n),
                      QStringLiteral("szw") + QLatin1String(n), DataMod->wqry_man_szw, QStringLiteral("szw_id"),
                      QStringLiteral("herstellerbez"));
            addLookup(wqry_qs_pqr, QStringLiteral("lp_gas") + QLatin1String(n),
                      QStringLiteral("gas") + QLatin1String(n), DataMod->wqry_man_gas, QStringLiteral("gas_id"),
                      QStringLiteral("kurzbezeichnung"));
        }
    }
    wds_qs_pqr = MakeSource(this, QStringLiteral("wds_qs_pqr"), wqry_qs_pqr, false);

    wqry_pqr_doku = MakeQuery(this, QStringLiteral("wqry_pqr_doku"), kDocumentSelect);
    wqry_pqr_doku->SetConnection(connection);
    // The record source is the master of this query. openDetails still sets the key parameter
    // itself, because it also decides when the query may be reopened.
    wqry_pqr_doku->SetDataSource(wds_qs_pqr);
    wqry_pqr_doku->SetkvcOptions(wqry_pqr_doku->kvcOptions() | kgoExecTransaction);
    wds_pqr_doku = MakeSource(this, QStringLiteral("wds_pqr_doku"), wqry_pqr_doku, false);

    wqry_wps = MakeQuery(this, QStringLiteral("wqry_wps"), kWpsSelect);
    wqry_wps->SetConnection(connection);
    wqry_wps->SetDataSource(wds_qs_pqr);
    if (DataMod)
        for (const char *side : {"1", "2"})
            addLookup(wqry_wps, QStringLiteral("lp_werkstoff_") + QLatin1String(side),
                      QStringLiteral("werkstoff_") + QLatin1String(side), DataMod->wqry_man_werkstoff,
                      QStringLiteral("werkstoff_id"), QStringLiteral("bezeichnung"));
    wds_wps = MakeSource(this, QStringLiteral("wds_wps"), wqry_wps, false);
    // A source of its own for the navigator and the edit controller. It starts on the records and
    // follows the active dataset when the documents page is entered, while the controls of the
    // pages stay on wds_qs_pqr and wds_pqr_doku. Other methods ask it whether the records or the
    // documents are active.
    ActiveDataSource = MakeSource(this, QStringLiteral("ActiveDataSource"), wqry_qs_pqr);
}

void Tw_qs_pqr_form::buildMenus()
{
    AddNavButtons(ui->DBNavigator, kDataWindowNavButtons);
    static const TkvcNavButtonDef own[] = {
        {nbsCustom, "navb_Separator_pqr", ""},
        {nbsCustom, "navb_PrintDetail", "Verfahrensprüfung drucken"},
        {nbsCustom, "navb_PrintList", "aktuelle Liste drucken"},
        {nbsCustom, "navb_PrintPQRAblaufende", "ablaufende Verfahrensprüfungen drucken"},
    };
    AddNavButtons(ui->DBNavigator, own);
    // Ties each print button to its image and its method. A button the navigator does not have is
    // skipped.
    const struct
    {
        const char *name;
        int picture;
        void (Tw_qs_pqr_form::*print)();
    } prints[] = {{"navb_PrintDetail", kpicPrint, &Tw_qs_pqr_form::PrintDetail},
                  {"navb_PrintList", kpicPrintList, &Tw_qs_pqr_form::PrintList},
                  {"navb_PrintPQRAblaufende", kpicPrintList, &Tw_qs_pqr_form::PrintExpiring}};
    for (const auto &p : prints)
        if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QLatin1String(p.name))) {
            b->SetImageIndex(p.picture);
            // The method pointer is copied out of the table, because the table ends with this
            // function while the click handler lives as long as the button.
            const auto print = p.print;
            b->OnClick = [this, print](QObject *) { RunGuarded(kUnit, [this, print] { (this->*print)(); }); };
        }
    ui->DBNavigator->SetDataSource(ActiveDataSource);
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CloseWindow")))
        b->OnClick = [this](QObject *) { close(); };

    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mnu_pqr"));
    layout()->setMenuBar(bar);
    QMenu *extras = bar->addMenu(QStringLiteral("E&xtras"));
    extras->setObjectName(QStringLiteral("mnu_Extras"));
    extras->addAction(ui->mnu_Extras_PrintDetail);
    // The item is hidden in the menu, but its action stays connected and UpdatePrintActions keeps
    // its enabled state current. The user reaches the same print through the navigator button.
    ui->mnu_Extras_PrintDetail->setVisible(false);
    extras->addAction(ui->mnu_Extras_PrintList);
    extras->addAction(ui->mnu_Extras_PrintPQRAblaufende);
    extras->addSeparator();
    QMenu *exportMenu = extras->addMenu(QStringLiteral("aktuelle Liste ausgeben in"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("mnu_Extras_Export"));
    exportMenu->addAction(ui->mnu_Extras_Export_MSExcel);
    exportMenu->addAction(ui->mnu_Extras_Export_MSWord);
    exportMenu->addAction(ui->mnu_Extras_Export_MSAccess);
    // Of the three export items only the Excel one is left visible, and it is the one FormCreate
    // connects.
    ui->mnu_Extras_Export_MSWord->setVisible(false);
    ui->mnu_Extras_Export_MSAccess->setVisible(false);
    // Opening the menu copies the buttons' enabled state to the items.
    connect(extras, &QMenu::aboutToShow, this, [this] { UpdatePrintActions(); });
    connect(ui->mnu_Extras_PrintDetail, &QAction::triggered, this, GuardedSlot(kUnit, [this] { PrintDetail(); }));
    connect(ui->mnu_Extras_PrintList, &QAction::triggered, this, GuardedSlot(kUnit, [this] { PrintList(); }));
    connect(ui->mnu_Extras_PrintPQRAblaufende, &QAction::triggered, this,
            GuardedSlot(kUnit, [this] { PrintExpiring(); }));
}

// Chooses list, key, columns and caption from the beginning of the field name: "werkstoff2" gets
// the materials, "szw1" the fillers, "gas3" the gases. Everything else falls through to the
// fluxes, which covers both "pulver" and "schwpulver_id1". A field of a new kind therefore needs
// its own branch. Source and data field are left to the caller, since the search mask uses the
// control without them.
void Tw_qs_pqr_form::setUpLookup(TkvcLookupCDlg *control, const QString &keyField) const
{
    if (!DataMod)
        return;
    static const QStringList materials = {QStringLiteral("Calc_Descr\t24\tBezeichnung"),
                                          QStringLiteral("bezeichnung\t24\tBezeichnung"),
                                          QStringLiteral("werkstoff_nr\t12\tWerkstoff-Nr."),
                                          QStringLiteral("gruppe_en287\t8\tEN 287"),
                                          QStringLiteral("gruppe_en2004\t10\tCR ISO 15608"),
                                          QStringLiteral("gruppe_en288\t8\tEN 288"),
                                          QStringLiteral("gruppe_adhp\t8\tADHP"),
                                          QStringLiteral("gruppe_asme\t8\tASME")};
    static const QStringList gases = {QStringLiteral("kurzbezeichnung\t20\tBezeichnung"),
                                      QStringLiteral("klassifizierung\t20\tKlassifizierung")};
    static const QStringList fillers = {QStringLiteral("herstellerbez\t24\tHandelsname"),
                                        QStringLiteral("werkstoff_nr\t14\tWerkstoff-Nr."),
                                        QStringLiteral("din_bezeichnung\t20\tEN-Bezeichnung")};
    static const QStringList fluxes = {QStringLiteral("herstellerbez\t24\tHerstellerbezeichnung")};
    TDataSet *table = nullptr;
    QStringList columns;
    QString key, caption;
    if (keyField.startsWith(QLatin1String("werkstoff"))) {
        table = DataMod->wqry_man_werkstoff;
        key = QStringLiteral("werkstoff_id");
        caption = QStringLiteral("Werkstoffe");
        // Columns the material list lacks are left out once it is open.
        for (const QString &m : materials)
            if (!table->Active() || table->FindField(m.section(QLatin1Char('\t'), 0, 0)))
                columns << m;
    } else if (keyField.startsWith(QLatin1String("szw"))) {
        table = DataMod->wqry_man_szw;
        key = QStringLiteral("szw_id");
        columns = fillers;
        caption = QStringLiteral("Schweißzusatzwerkstoffe");
    } else if (keyField.startsWith(QLatin1String("gas"))) {
        table = DataMod->wqry_man_gas;
        key = QStringLiteral("gas_id");
        columns = gases;
        caption = QStringLiteral("Gase");
    } else {
        table = DataMod->wqry_man_pulver;
        key = QStringLiteral("schwpulver_id");
        columns = fluxes;
        caption = QStringLiteral("Pulver");
    }
    control->SetLookupTable(table);
    control->LookupField = key;
    control->Selected = columns;
    control->Caption = caption;
}

// Makes the list that edits a key inside a grid cell. It writes to keyField of the current record,
// not to the lookup column of the cell, and the displayed name follows from the key. Without a
// data module there is no list to choose from and the result is null.
QWidget *Tw_qs_pqr_form::gridLookupEditor(QWidget *parent, const QString &objectName, const QString &keyField)
{
    if (!DataMod)
        return nullptr;
    auto *lookup = new TkvcLookupCDlg(parent);
    lookup->setObjectName(objectName);
    setUpLookup(lookup, keyField);
    lookup->SetDataSource(wds_qs_pqr);
    lookup->SetDataField(keyField);
    lookup->Loaded();
    lookup->SetEditable(true);
    // The cell's editor is the list itself: it opens at once, and the cell
    // shows the grid's text again once a row was chosen or the list cancelled.
    QTimer::singleShot(0, lookup, [this, lookup] {
        // The call is delayed until the editor has been returned to the grid; with the control as
        // the timer's context, it is dropped if the control is deleted first. While the list is
        // open the control or the form may go away, so both are tested again before the cell
        // editor is closed.
        const QPointer<TkvcLookupCDlg> guard(lookup);
        RunGuarded(kUnit, [lookup] { lookup->DropDown(); });
        if (guard && ui)
            ui->wgr_pqr->CloseCellEditor(guard);
    });
    return lookup;
}

// Category, source and field are set before Loaded is called. The combo boxes of the pages follow
// the same order, with bindControls doing the first part and FormCreate the second.
QWidget *Tw_qs_pqr_form::gridCategoryEditor(QWidget *parent, const QString &fieldName, const QString &category)
{
    auto *box = new TwwCateg(parent);
    box->setObjectName(QStringLiteral("gcat_") + fieldName);
    box->SetCatergory(category);
    box->setDataSourceObject(wds_qs_pqr);
    box->setDataField(fieldName);
    box->Loaded();
    box->SetEditable(true);
    // A narrow column would cut the terms in the list: it opens wider.
    box->view()->setMinimumWidth(box->fontMetrics().averageCharWidth() * 32);
    return box;
}

void Tw_qs_pqr_form::buildGridEditors()
{
    TwwDBGrid *grid = ui->wgr_pqr;
    // One material list serves the four material columns: a choice in a
    // column of side 1 ("_1" in its name) sets material 1, else material 2;
    // name and number follow the key.
    for (const char *column : {"lp_werkstoff_1", "lp_werkstoff_nr_1", "lp_werkstoff_2", "lp_werkstoff_nr_2"})
        grid->SetColumnEditor(QLatin1String(column), [this](QWidget *parent, TField *f) {
            // The test looks at the name alone: "lp_werkstoff_nr_1" contains "_1" and edits
            // werkstoff1, "lp_werkstoff_nr_2" does not and edits werkstoff2.
            const bool first = f->FieldName().contains(QLatin1String("_1"));
            return gridLookupEditor(parent, QStringLiteral("lwdlcd_werkstoff1"),
                                    first ? QStringLiteral("werkstoff1") : QStringLiteral("werkstoff2"));
        });
    // Flux, fillers and gases choose the key of their column in their list.
    for (const char *column : {"lp_pulver", "lp_szw1", "lp_szw2", "lp_szw3", "lp_gas1", "lp_gas2", "lp_gas3"})
        grid->SetColumnEditor(QLatin1String(column), [this](QWidget *parent, TField *f) -> QWidget * {
            // The key comes from the lookup definition, so lp_szw2 edits szw2. A field that is no
            // lookup has no key field and gets no editor from here.
            if (f->KeyFields().isEmpty())
                return nullptr;
            return gridLookupEditor(parent, QStringLiteral("lwdlcd_") + f->KeyFields(), f->KeyFields());
        });
    // The category columns edit through their category combo box.
    for (const QString &line : kPqrColumns) {
        const QString name = line.section(QLatin1Char('\t'), 0, 0);
        // Columns without a category, such as kunde, get no editor here. The category is copied
        // for the handler, which runs long after the loop has ended.
        const auto it = kCategories.find(name);
        if (it == kCategories.end())
            continue;
        const QString category = it->second;
        grid->SetColumnEditor(name, [this, category](QWidget *parent, TField *f) {
            return gridCategoryEditor(parent, f->FieldName(), category);
        });
    }
}

void Tw_qs_pqr_form::bindControls()
{
    // Each data control is named after the field it edits: dbe_/dbm_/dbc_/
    // dtp_/lcat_/lcd_/rfe_ + field, with "d_" before the field for the documents.
    auto bind = [this](const QString &objectName, TDataSource *&source) {
        // Everything after the first underscore is the field. "dbe_pqr_nr" gives pqr_nr on the
        // records; "dbe_d_titel" gives d_titel, which selects the documents and is cut to titel. A
        // record column whose own name began with "d_" could not be bound this way.
        QString f = objectName.mid(objectName.indexOf(QLatin1Char('_')) + 1);
        source = wds_qs_pqr;
        if (f.startsWith(QLatin1String("d_"))) {
            source = wds_pqr_doku;
            f = f.mid(2);
        }
        return f;
    };
    TDataSource *source = nullptr;
    // Each control of the class found on the form is bound, so a new one needs no code here, only
    // a name that follows the scheme. A wrong name leads to a wrong field name, not to an unbound
    // control.
    for (auto *e : findChildren<TDBEdit *>()) {
        const QString f = bind(e->objectName(), source);
        e->setDataSourceObject(source);
        e->setDataField(f);
    }
    for (auto *m : findChildren<TDBMemo *>()) {
        const QString f = bind(m->objectName(), source);
        m->setDataSourceObject(source);
        m->setDataField(f);
    }
    for (auto *d : findChildren<TwwDBDateTimePicker *>()) {
        const QString f = bind(d->objectName(), source);
        d->setDataSourceObject(source);
        d->setDataField(f);
    }
    ui->dbc_archiv_jn->setDataSourceObject(wds_qs_pqr);
    ui->dbc_archiv_jn->setDataField(QStringLiteral("archiv_jn"));
    ui->dbc_wb_jn->setDataSourceObject(wds_qs_pqr);
    ui->dbc_wb_jn->setDataField(QStringLiteral("wb_jn"));
    // The column holds the texts "1" and "0". pqrNewRecord writes the same "0", so a new record
    // shows as unchecked and not as undefined.
    ui->dbc_wb_jn->SetValueChecked(QStringLiteral("1"));
    ui->dbc_wb_jn->SetValueUnchecked(QStringLiteral("0"));
    ui->rfe_d_pfad->SetDataSource(wds_pqr_doku);
    ui->rfe_d_pfad->SetDataField(QStringLiteral("pfad"));
    for (auto *c : findChildren<TwwCateg *>()) {
        // Combo boxes whose name does not begin with "lcat_" belong to the search mask. They get
        // no data field, because choosing a search term must not change the current record, and
        // their categories are set after the loop.
        const bool search = !c->objectName().startsWith(QLatin1String("lcat_"));
        const QString key = search ? QString() : c->objectName().mid(5);
        // The category is looked up under the name with its "d_", while bind removes it for the
        // field. "lcat_d_geprueft_durch" therefore finds K_PQR_PRUEFER but edits geprueft_durch of
        // the document.
        const auto it = kCategories.find(key);
        if (it != kCategories.end())
            c->SetCatergory(it->second);
        if (search)
            continue;
        const QString f = bind(c->objectName(), source);
        c->setDataSourceObject(source);
        c->setDataField(f);
    }
    // The same categories as the matching fields of the record, so the mask offers the terms that
    // records are filled with.
    ui->snahtart->SetCatergory(QStringLiteral("K_PQR_NAHTART"));
    ui->sregelwerk->SetCatergory(QStringLiteral("K_PQR_REGELWERK"));
    ui->spqrprozess->SetCatergory(QStringLiteral("K_PQR_PROZESS"));

    if (DataMod) {
        for (TkvcLookupCDlg *l : {ui->lcd_werkstoff1, ui->lcd_werkstoff2, ui->lcd_szw1, ui->lcd_szw2, ui->lcd_szw3,
                                  ui->lcd_gas1, ui->lcd_gas2, ui->lcd_gas3, ui->lcd_pulver, ui->lcd_schwpulver_id1,
                                  ui->lcd_schwpulver_id2, ui->lcd_schwpulver_id3}) {
            // Cuts "lcd_" from the name: lcd_schwpulver_id2 becomes schwpulver_id2, which selects
            // the flux list and is also the field the control edits.
            setUpLookup(l, l->objectName().mid(4));
            l->SetDataSource(wds_qs_pqr);
            l->SetDataField(l->objectName().mid(4));
        }
        // The field name only selects the material list here. The control gets no source and no
        // field, and SearchMask reads the chosen key from it.
        setUpLookup(ui->swerkstoff, QStringLiteral("werkstoff1"));
    }

    // The column lines decide which columns the grid shows and how they are titled, so SetLanguage
    // can change the titles by replacing the lines.
    ui->wgr_pqr->SetUseTFields(false);
    ui->wgr_pqr->SetSelected(kPqrColumns);
    ui->wgr_pqr->SetDataSource(wds_qs_pqr);
    ui->wgr_pqr->SetCheckBoxValues(QStringLiteral("archiv_jn"), QStringLiteral("1"), QStringLiteral("0"));
    buildGridEditors();
    // A title click sorts the list by that column; the title shows the order.
    ui->wgr_pqr->SetTitleButtons(true);
    ui->wgr_pqr->OnTitleButtonClick = [this](QObject *, const QString &fieldName) {
        RunGuarded(kUnit, [&] {
            // Sorting reorders the rows, so an edit in progress is settled first. If the user
            // refuses, the order stays as it was.
            if (NEQuerySave(NE, 0))
                GridSortByField(ui->wgr_pqr, fieldName, -1, gsfStoreAfterToggle | gsfKeepRecord);
        });
    };
    ui->wgr_pqr->OnCalcTitleImage = [this](QObject *, TField *f, int &imageIndex) {
        // The image index is the sort order's number less one: order 1 selects image 0, and order
        // 0 gives -1.
        imageIndex = int(GetGridFieldSortOrder(ui->wgr_pqr, f)) - 1;
    };
    // Ctrl+Insert and Shift+click change the multi-selection.
    ui->wgr_pqr->OnKeyDown = [this](QObject *, int &key, TShiftState shift) {
        // A key the selection has used is set to 0, so that it is not handled a second time.
        if (HandleGridSelectKey(ui->wgr_pqr, key, shift))
            key = 0;
    };
    ui->wgr_pqr->OnMouseDown = [this](QObject *, TMouseButton, TShiftState shift, int, int) {
        HandleGridSelectClick(ui->wgr_pqr, shift);
    };
    ui->wgr_wps->SetUseTFields(false);
    ui->wgr_wps->SetSelected(kWpsColumns);
    ui->wgr_wps->SetDataSource(wds_wps);
    ui->wgr_wps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Extra height or width is shared two to three between the first and the second part of the
    // splitter: of 100 additional pixels the first gets 40 and the second 60.
    ui->spl_main->setStretchFactor(0, 2);
    ui->spl_main->setStretchFactor(1, 3);

    // A row in the colour of its validity; an archived row is marked.
    ui->wgr_pqr->OnCalcCellColors = [this](QObject *, TField *f, TGridDrawState state, bool highlight, TBrush &brush,
                                           TFont &font) {
        // Runs for each cell that is drawn. The values are read by row number and not through the
        // current record, because moving the cursor while painting would fire AfterScroll and
        // reopen the details. Nothing is coloured when there is no dataset, no row or no data.
        TDataSet *ds = f ? f->DataSet() : nullptr;
        const int row = ui->wgr_pqr->DrawingRow();
        if (!ds || row < 0 || ds->IsEmpty())
            return;
        TField *archived = ds->FindField(QStringLiteral("archiv_jn"));
        TField *valid = ds->FindField(QStringLiteral("datum_gueltig"));
        // An empty archive flag counts as not archived, the same rule as in the search condition.
        const QVariant a = archived ? ds->valueAt(row, archived->Index()) : QVariant();
        CalcGridCellColors(ui->wgr_pqr, state, {a.isValid() && !a.isNull() && a.toInt() != 0}, highlight, &brush,
                           nullptr);
        // Uses the same warning limits as the validity part of the search condition, so colours
        // and search results rest on the same periods.
        SetCertStatusColor(valid ? ds->valueAt(row, valid->Index()) : QVariant(), valid != nullptr, font, QString(),
                           kPqrWarnMonths, kPqrWarnWeeks, kPqrWarnDays, Today());
    };

    // The document list over the documents of the current record.
    TkvcDBListControl *list = ui->lc_test_doc;
    list->setColumnCount(3);
    list->setHeaderLabels({QStringLiteral("Titel"), QStringLiteral("Revision"), QStringLiteral("Pfad")});
    list->setColumnWidth(0, 150);
    list->setColumnWidth(2, 250);
    list->SetkvcKeyFieldName(QStringLiteral("pqr_doku_id"));
    list->SetDataSource(wds_pqr_doku);
    list->SetViewStyle(vsReport);
    list->SetkvcFlags(dblOpenFileDlgOnInsert | dblDeleteOnDel | dblOpenOnEnter | dblPMenuInsert | dblPMenuDelete
                      | dblPMenuOpen | dblEnableUpdateLCDS | dblEnableDataLink | dblAcceptFiles);
    // Moves data between a list item and its document row, with the direction given by the
    // context. For an update, the edited text of the item becomes the title and nothing else
    // happens. For a dropped or inserted file, the row is filled first and the item is then built
    // from the row, as it is for rows already stored.
    list->kvcAddListControlItemProc = [](TListItem *lvi, TDataSet *ds, TAddListControlItemProcContext context,
                                         QString &file) {
        TField *titel = ds->FieldByName(QStringLiteral("titel"));
        TField *pfad = ds->FieldByName(QStringLiteral("pfad"));
        if (context == alcUpdateDS) {
            titel->SetAsString(lvi->text(0));
            return;
        }
        if (context == alcDropFiles || context == alcInsert) {
            // The file stays where it is; the record names it.
            titel->SetAsString(QFileInfo(file).fileName().left(100));
            pfad->SetAsString(file);
        }
        lvi->setText(0, titel->AsString());
        // Sub-items are counted without the first column, so 0 is the revision and 1 the path,
        // matching the header set above.
        ListItemSetSubItem(lvi, 0, ds->FieldByName(QStringLiteral("revision"))->AsString());
        ListItemSetSubItem(lvi, 1, pfad->AsString());
        file = pfad->AsString();
    };
    list->kvcBeforeDeleteListControlItemProc = [](TListItem *, TDataSet *ds, TBeforeDeleteLCItemAction &action,
                                                  QString &msg) {
        action = bdiMessage;
        msg = LangText(QStringLiteral("Wollen Sie wirklich das Dokument \"%1\" entfernen?"),
                       QStringLiteral("Do you really want to delete document \"%1\" ?"))
                  .arg(ds->FieldByName(QStringLiteral("titel"))->AsString());
    };
    list->OnDblClick = [this](QObject *) { RunGuarded(kUnit, [this] { OpenCurrentDocument(); }); };
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunGuarded(kUnit, [this] { OpenCurrentDocument(); }); });
}

// Connects the datasets, the pages and the buttons of the search mask to their methods. It runs
// before the list is opened, so the first record already passes through these handlers.
void Tw_qs_pqr_form::wireEvents()
{
    wqry_qs_pqr->OnNewRecord = [this](TDataSet *ds) { pqrNewRecord(ds); };
    wqry_qs_pqr->BeforePost = [this](TDataSet *ds) { pqrBeforePost(ds); };
    wqry_qs_pqr->AfterPost = [this](TDataSet *) { pqrAfterChange(); };
    wqry_qs_pqr->AfterDelete = [this](TDataSet *) { pqrAfterChange(); };
    wqry_qs_pqr->AfterScroll = [this](TDataSet *) {
        // The scroll handler reopens the details, which must not happen while the window is being
        // taken down.
        if (!m_destroying)
            RunGuarded(kUnit, [this] { openDetails(); });
    };
    wqry_pqr_doku->OnNewRecord = [this](TDataSet *ds) { documentNewRecord(ds); };
    wqry_pqr_doku->BeforeInsert = [this](TDataSet *) {
        // A document belongs to a stored record: one still being inserted is posted first.
        if (wqry_qs_pqr->State() == dsInsert)
            wqry_qs_pqr->Post();
        if (currentPqrId() == 0)
            Abort();
    };
    connect(ui->PQRPageC, &QTabWidget::currentChanged, this, GuardedSlot(kUnit, [this] { pageChanged(); }));
    connect(ui->btn_FilterApply, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { FilterClick(); }));
    connect(ui->btn_FilterClear, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { ClearFilterClick(); }));
    connect(ui->btn_FieldsClear, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { ClearFieldsClick(); }));
}

// Opens the list, connects it to the edit controller and restores the view of the document list.
// Handlers the controller has already installed are kept and called first; the copy and export
// handlers are replaced, because this window has its own rules for both.
void Tw_qs_pqr_form::FormCreate()
{
    if (MainForm && MainForm->PQRImagesList)
        SetFormImage(MainForm->PQRImagesList, 0);
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework && framework->defaultImageList())
        ui->DBNavigator->SetImages(framework->defaultImageList());
    // By now the controls have their categories, tables and fields from bindControls. Those of the
    // search mask are included, because the search finds every control of the class.
    for (auto *c : findChildren<TwwCateg *>())
        c->Loaded();
    for (auto *l : findChildren<TkvcLookupCDlg *>())
        l->Loaded();
    // Returning true marks a command as handled here. Copy is reported as handled even on the
    // documents page, so that no other copy routine runs there.
    NE.OnCommand = [this](int command, TMessageEvent &) {
        if (command == kcmCopy) {
            // A copy is the next revision of the record with its WPS links;
            // on the documents page copying does nothing.
            if (ActiveDataSource->DataSet() == wqry_qs_pqr)
                CopyPqr();
            return true;
        }
        if (command == kcmFilterRemove) {
            // "Alle Datensätze anzeigen" keeps the search mask's condition.
            wqry_qs_pqr->Close();
            OpenDataSet(wqry_qs_pqr, kooReraise);
            return true;
        }
        return false;
    };
    OpenDataSet(wqry_qs_pqr, kooReraise);
    InitEditController(TNEoptions({neoGridLayouts, neoGridSort, neoAllDataSets, neoRightsFlag}), ActiveDataSource);
    NESetActiveDataSet(NE, wqry_qs_pqr, QString(), TNEoptions(), TNEoptions());
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CopyRow")))
        b->OnClick = [this](QObject *) {
            RunGuarded(kUnit, [this] {
                if (ActiveDataSource->DataSet() == wqry_qs_pqr)
                    CopyPqr();
            });
        };
    // The export always writes the list of records, whichever page has the focus.
    disconnect(ui->mnu_Extras_Export_MSExcel, &QAction::triggered, this, nullptr);
    connect(ui->mnu_Extras_Export_MSExcel, &QAction::triggered, this,
            GuardedSlot(kUnit, [this] { ExportDataSetByMenu(this, wqry_qs_pqr, ui->mnu_Extras_Export_MSExcel, 0); }));
    // The earlier handler is stored and called first, then the window adjusts its own controls.
    // Assigning a new one without this would cut off whatever the controller had set there.
    TNEChangeEvent previousChange = NE.OnChange;
    NE.OnChange = [this, previousChange](TNEresources *resources, quint8 reason) {
        if (previousChange)
            previousChange(resources, reason);
        editingToggled();
    };
    // Both sources are watched because they can show different datasets: while the documents are
    // active, a change in the records is reported by wds_qs_pqr alone. Each source keeps the
    // handler it already had.
    for (TDataSource *source : {ActiveDataSource, wds_qs_pqr}) {
        TNotifyEvent previous = source->OnStateChange;
        source->OnStateChange = [this, previous](QObject *sender) {
            if (previous)
                previous(sender);
            UpdatePrintActions();
        };
    }
    ui->PQRPageC->setCurrentWidget(ui->TabSheet_Details);
    // Set by hand, because Qt sends no currentChanged signal when the page was already the current
    // one. pageChanged needs the right starting value to recognise when the documents page is
    // entered.
    m_lastPage = ui->TabSheet_Details;
    int style = 0;
    // When no style has been stored yet, the report view from bindControls remains.
    if (XMLReadInteger(QStringLiteral("Test view style"), style))
        ui->lc_test_doc->SetViewStyle(IntegerToViewStyle(style));
    ui->lc_test_doc->Loaded();
    // Called directly, so that the details and the enabled states are right at the start whatever
    // events the opening has raised.
    openDetails();
    editingToggled();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Tw_qs_pqr_form::closeEvent(QCloseEvent *event)
{
    // The report check comes first, so the user is not asked about unsaved data when an open
    // report keeps the window from closing anyway. Ignoring the event leaves the window open.
    if (!CanCloseReportOwner(this) || !NEQuerySave(NE, 0)) {
        event->ignore();
        return;
    }
    TkvcStdForm::closeEvent(event);
}

// Returns 0 when the list is closed or empty. Callers use that as the sign for no record: the
// document insert is stopped, and openDetails queries with the key 0.
int Tw_qs_pqr_form::currentPqrId() const
{
    if (!wqry_qs_pqr->Active() || wqry_qs_pqr->IsEmpty())
        return 0;
    return wqry_qs_pqr->FieldByName(QStringLiteral("pqr_id"))->AsInteger();
}

void Tw_qs_pqr_form::openDetails()
{
    if (m_destroying || !ui)
        return;
    // The details follow the stored record; a record being inserted has none yet.
    for (TmmADOQuery *q : {wqry_pqr_doku, wqry_wps}) {
        // A document in the middle of an edit or insert is left alone, because closing its query
        // would throw the entry away. The check is made for each query separately, so the WPS list
        // can still follow the record.
        if (q->Active() && q->State() != dsBrowse)
            continue;
        q->Close();
        q->Parameters().ParamByName(QStringLiteral("pqr_id"))->SetValue(currentPqrId());
        q->Open();
    }
}

// Carries the controller's editing switch over to the controls it does not reach through its
// active dataset. With editing off, the document list and the grid cells cannot be changed, and
// typing in a document field no longer starts an edit.
void Tw_qs_pqr_form::editingToggled()
{
    if (!ui)
        return;
    const bool allowed = GetEditingAllowed();
    ui->lc_test_doc->SetEditable(allowed);
    ui->wgr_pqr->SetCellEditing(allowed);
    wds_pqr_doku->SetAutoEdit(allowed);
    UpdatePrintActions();
}

// Compares the new page with the last one, so only crossing the border of the documents page has
// an effect. Going from the details to the documents switches the controller to the documents, and
// going back returns it to the records. A change between two other pages leaves the controller
// alone.
void Tw_qs_pqr_form::pageChanged()
{
    QWidget *page = ui->PQRPageC->currentWidget();
    // Entering the documents page makes its dataset the controller's active
    // one; leaving it gives the list back.
    if (page == ui->TabSheet_Doku && m_lastPage != ui->TabSheet_Doku) {
        // The documents hang on the key of a stored record, so a record still being inserted is
        // posted before its documents become active.
        if (wqry_qs_pqr->State() == dsInsert)
            wqry_qs_pqr->Post();
        NESetActiveDataSet(NE, wqry_pqr_doku, QString(), TNEoptions(), TNEoptions());
    } else if (page != ui->TabSheet_Doku && m_lastPage == ui->TabSheet_Doku) {
        NESetActiveDataSet(NE, wqry_qs_pqr, QString(), TNEoptions(), TNEoptions());
    }
    m_lastPage = page;
    UpdatePrintActions();
}

// --- new records, the revision rule and the copy -------------------------------------------------

void Tw_qs_pqr_form::pqrNewRecord(TDataSet *ds)
{
    // The key is drawn when the insert begins and not when it is stored. The revision check can
    // therefore exclude the record itself by its key even before the first post.
    field(ds, "pqr_id")->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_pqr"), this));
    // A copy gets its revision from CopyPqr, so the start value 0 is only for records the user
    // begins.
    if (!m_copying)
        field(ds, "pqr_revision")->SetAsInteger(0);
    field(ds, "archiv_jn")->SetAsInteger(0);
    field(ds, "wb_jn")->SetAsString(QStringLiteral("0"));
}

// Makes number and revision unique before a post. It returns true when no other record has the
// pair, or when the user lets the revision be raised; false means the number has to be changed.
// With revisions 0, 1 and 4 stored, a new record with revision 1 is asked about and becomes 5,
// while one with revision 2 passes without a question.
bool Tw_qs_pqr_form::CheckPqrRevision()
{
    TDataSet *ds = wqry_qs_pqr;
    TField *rev = field(ds, "pqr_revision");
    if (rev->IsNull())
        rev->SetAsInteger(0);
    // The record's own row is excluded by its key. Without that, saving a change to a stored
    // record would clash with itself.
    const QString others = QStringLiteral("kv.qs_pqr WHERE pqr_nr=")
                           + SQLStr(field(ds, "pqr_nr")->AsString(), true, this) + QStringLiteral(" AND pqr_id<>")
                           + QString::number(field(ds, "pqr_id")->AsInteger());
    if (CountRecords(others + QStringLiteral(" AND pqr_revision=") + QString::number(rev->AsInteger()), {}, QString(),
                     this)
        == 0)
        return true;
    if (MessageDlg(LangText(QStringLiteral("PQR-Nr. existiert bereits! Wollen Sie die Revision erhöhen ?"),
                            QStringLiteral("WPQR no. already exists. Do you want to increase revision no.?")),
                   mtConfirmation, TMsgDlgButtons(mbYes | mbNo))
        == mrYes) {
        int highest = 0;
        GetMaxValue(QStringLiteral("max(pqr_revision)"), others, highest, this);
        // Takes the larger of the highest stored revision and the record's own one before adding
        // 1: max(4, 1) + 1 = 5. If the query delivers nothing, highest stays 0 and the own
        // revision still goes up by one.
        rev->SetAsInteger(std::max(highest, rev->AsInteger()) + 1);
        return true;
    }
    MessageDlg(LangText(QStringLiteral("PQR-Nr. muß geändert werden !"), QStringLiteral("PQR-no. already exists !")),
               mtWarning, TMsgDlgButtons(mbOK));
    return false;
}

// Abort ends the post without a message of its own, since CheckPqrRevision has already told the
// user. The record stays in edit mode with its entries, so the number can be corrected and posted
// again.
void Tw_qs_pqr_form::pqrBeforePost(TDataSet *)
{
    if (!CheckPqrRevision())
        Abort();
}

// Called for each change when it is written to the database. A delete is carried out completely
// here. An insert or update is only checked, and its action is left as it came, so the normal
// statement follows.
void Tw_qs_pqr_form::pqrUpdate(int kind, TDataSet *ds, int &action)
{
    if (kind == ukDelete) {
        // A deleted record takes its document rows and WPS links with it, in
        // the transaction of its own statement (the files stay where they are).
        const int pqrId = field(ds, "pqr_id")->AsInteger();
        // The dependent rows and the record go in one transaction. The helper statements raise on
        // failure, so the record's own delete is not reached when one of them fails. ExecSQLList
        // runs the statement the update object holds for the delete.
        GetDBComponents(ds)->RunInWriteTransaction([&] {
            ExecSQLEx(QStringLiteral("DELETE FROM kv.qs_pqr_doku WHERE pqr_id=%1").arg(pqrId), sqlRawExec, kooReraise,
                      this);
            ExecSQLEx(QStringLiteral("DELETE FROM kv.qs_pqrwp WHERE pqr_id=%1").arg(pqrId), sqlRawExec, kooReraise,
                      this);
            ruo_qs_pqr->ExecSQLList(ukDelete);
        });
        // The record's statement has already run inside the block; this result tells the caller
        // not to run it a second time.
        action = cuaDone;
        return;
    }
    if (kind != ukInsert && kind != ukModify)
        return;
    // Another user may have stored the same pair since the question before
    // the post: this runs inside the write transaction of the post.
    const QString from = QStringLiteral("kv.qs_pqr WHERE pqr_nr=") + SQLStr(field(ds, "pqr_nr")->AsString(), true, this)
                         + QStringLiteral(" AND pqr_revision=")
                         + QString::number(field(ds, "pqr_revision")->AsInteger()) + QStringLiteral(" AND pqr_id<>")
                         + QString::number(field(ds, "pqr_id")->AsInteger());
    // Nobody can be asked at this point, so a clash ends in an error that names number and
    // revision, and the statement of the post does not follow. CheckPqrRevision has already caught
    // the ordinary case with its question.
    if (CountRecords(from, TkvcCountOptions(cnoReraise), QString(), this) > 0)
        throw EDatabaseError(LangText(QStringLiteral("WPQR-Nr. %1 mit Revision %2 ist bereits vergeben."),
                                      QStringLiteral("WPQR no. %1 with revision %2 already exists."))
                                 .arg(field(ds, "pqr_nr")->AsString())
                                 .arg(field(ds, "pqr_revision")->AsInteger()));
}

// Runs after each post and each delete of a record. The data module keeps its own list of WPQR for
// other windows to choose from, and marking it as changed keeps them from working on with the old
// rows.
void Tw_qs_pqr_form::pqrAfterChange()
{
    if (DataMod && DataMod->wqry_pqr)
        MarkLookupQueryChanged(DataMod->wqry_pqr);
    UpdatePrintActions();
}

// Copies the current record as the next revision of its number, stores it at once and then copies
// its WPS links. The documents stay with the old record. Pending edits are settled first, so the
// copy starts from stored values.
void Tw_qs_pqr_form::CopyPqr()
{
    if (!HasCurrentRecord(wqry_qs_pqr) || !NEQuerySave(NE, 0))
        return;
    // Key and number are read before copying, because afterwards the new record is the current
    // one. The old key is needed again for the links.
    const int oldId = currentPqrId();
    const QString number = field(wqry_qs_pqr, "pqr_nr")->AsString();
    {
        // The flag tells pqrNewRecord not to set the revision to 0. The rollback object resets it
        // on each way out of the block, including the early return, so later inserts start at
        // revision 0 again.
        const QScopedValueRollback<bool> copying(m_copying, true);
        // Every stored column but the key; the lookups follow their keys.
        if (!CopyRecord(wqry_qs_pqr, wqry_qs_pqr, QStringLiteral("*,-pqr_id,-lp_*"), nullptr, {}, {},
                        TkvcCopyOptions(cpoSkipReadOnly))
            || wqry_qs_pqr->State() != dsInsert)
            return;
    }
    // The copy is the next revision of its number, so the revision rule finds no clash.
    int highest = 0;
    // The highest revision is taken from the database over all records of the number, not from the
    // copied record. Copying revision 1 of a number that already has revisions 0 to 3 gives 4.
    GetMaxValue(QStringLiteral("max(pqr_revision)"),
                QStringLiteral("kv.qs_pqr WHERE pqr_nr=") + SQLStr(number, true, this), highest, this);
    field(wqry_qs_pqr, "pqr_revision")->SetAsInteger(highest + 1);
    wqry_qs_pqr->Post();
    // A post can end without an exception and still leave the change unapplied. Going on in that
    // case would insert links for a record the database does not have.
    if (wqry_qs_pqr->IsEditing() || wqry_qs_pqr->ChangeCount() > 0) {
        // The apply failed and has said why: nothing of the copy stays.
        wqry_qs_pqr->CancelUpdates();
        return;
    }
    const int newId = currentPqrId();
    // The WPS links of the record come along.
    ExecSQLEx(QStringLiteral("INSERT INTO kv.qs_pqrwp (wps_revision, pqr_id) SELECT wps_revision, %1 FROM kv.qs_pqrwp"
                             " WHERE pqr_id=%2")
                  .arg(newId)
                  .arg(oldId),
              sqlRawExec, kooReraise, this);
    openDetails();
}

// --- documents ------------------------------------------------------------------------------------

void Tw_qs_pqr_form::documentNewRecord(TDataSet *ds)
{
    field(ds, "pqr_doku_id")->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_pqr_doku"), this));
    // The BeforeInsert handler has already made sure that there is a stored record, so the key is
    // not 0 here.
    field(ds, "pqr_id")->SetAsInteger(currentPqrId());
}

void Tw_qs_pqr_form::OpenCurrentDocument()
{
    TListItem *item = ui->lc_test_doc->currentItem();
    // In Qt an item can remain the current one after the selection has been cleared. Testing the
    // selection keeps such a leftover item from being opened.
    if (!item || !item->isSelected())
        return;
    TkvcLCDataExtra *extra = TkvcDBListControl::ItemData(item);
    // The path comes from the item's extra data, not from the visible column. An item without that
    // data or with an empty path opens nothing and shows no message.
    const QString path = extra ? extra->fileName.trimmed() : QString();
    if (path.isEmpty())
        return;
    // Only a document that is there opens, with the desktop's handler:
    // folders, devices and missing files are not handed on.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        MessageDlg(LangText(QStringLiteral("Die Datei \"%1\" existiert nicht."),
                            QStringLiteral("The file \"%1\" does not exist."))
                       .arg(path),
                   mtWarning, TMsgDlgButtons(mbOK));
        return;
    }
    // (When the desktop has no program for it, the opening says so itself.)
    if (!IsOpenableDocument(info.absoluteFilePath()))
        MessageDlg(LangText(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden."),
                            QStringLiteral("The file \"%1\" cannot be opened."))
                       .arg(path),
                   mtWarning, TMsgDlgButtons(mbOK));
    else
        OpenDocumentFile(info.absoluteFilePath());
}

// --- the search mask ------------------------------------------------------------------------------

TPqrSearchMask Tw_qs_pqr_form::SearchMask() const
{
    TPqrSearchMask mask;
    // The numbers are the kinds BuildPqrValidityFilter expects, and they are not consecutive. 5 is
    // used when none of the three named buttons is on, which is the case when all records are
    // wanted.
    mask.ValidityKind = ui->rb_v_valid->isChecked()      ? 0
                        : ui->rb_v_expiring->isChecked() ? 1
                        : ui->rb_v_expired->isChecked()  ? 3
                                                         : 5;
    mask.PqrNr = ui->spqr_nr->text();
    mask.SeamKind = ui->snahtart->currentText();
    mask.Standard = ui->sregelwerk->currentText();
    mask.Process = ui->spqrprozess->currentText();
    mask.HideArchived = ui->rb_a_hide->isChecked();
    // Delivers the key of the chosen material, for example "7", and not its name.
    // BuildPqrSearchCondition relies on that when it converts the text to a number.
    mask.Material = ui->swerkstoff->LookupValue();
    mask.DiameterFrom = ui->sdurchm_von->text();
    mask.DiameterTo = ui->sdurchm_bis->text();
    mask.ThicknessFrom = ui->stamass_von->text();
    mask.ThicknessTo = ui->stamass_bis->text();
    mask.Heat = ui->rb_wb_with->isChecked()      ? TPqrSearchMask::With
                : ui->rb_wb_without->isChecked() ? TPqrSearchMask::Without
                                                 : TPqrSearchMask::All;
    return mask;
}

// Settles pending edits, then rebuilds the condition from the mask and reopens the list with it.
// The dataset is closed while its condition changes, and the details are reopened for whatever
// record is current afterwards. If the user refuses to save, the old condition stays in force.
void Tw_qs_pqr_form::FilterClick()
{
    if (!NEQuerySave(NE, 0))
        return;
    m_filter = BuildPqrSearchCondition(SearchMask(), Today(), this);
    wqry_qs_pqr->Close();
    wqry_qs_pqr->SetWhere3(m_filter);
    OpenDataSet(wqry_qs_pqr, kooReraise);
    openDetails();
}

// Removes the condition from the list but leaves the entries of the mask, so the same search can
// be applied again. ClearFieldsClick does the opposite: it empties the mask and leaves the list as
// it is until the next search.
void Tw_qs_pqr_form::ClearFilterClick()
{
    if (!NEQuerySave(NE, 0))
        return;
    m_filter.clear();
    wqry_qs_pqr->Close();
    wqry_qs_pqr->SetWhere3(QString());
    OpenDataSet(wqry_qs_pqr, kooReraise);
    openDetails();
}

void Tw_qs_pqr_form::ClearFieldsClick()
{
    for (QLineEdit *e : {ui->spqr_nr, ui->sdurchm_von, ui->sdurchm_bis, ui->stamass_von, ui->stamass_bis})
        e->clear();
    for (TwwCateg *c : {ui->snahtart, ui->sregelwerk, ui->spqrprozess}) {
        // Both calls are needed: the index removes a chosen term, and the empty text removes one
        // that was typed and is in no list. SearchMask reads the visible text, so a leftover would
        // still restrict the search.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    ui->swerkstoff->SetLookupValue(QString());
    ui->rb_v_all->setChecked(true);
    ui->rb_wb_all->setChecked(true);
    // The cleared mask still hides archived records; validity and heat treatment go back to "all".
    ui->rb_a_hide->setChecked(true);
}

// --- printing -------------------------------------------------------------------------------------

void Tw_qs_pqr_form::UpdatePrintActions()
{
    // Called from many events, some of which can come before the form is built or while it is
    // being destroyed.
    if (!ui || m_destroying)
        return;
    const bool enabled = HasCurrentRecord(wqry_qs_pqr);
    // Buttons and menu items depend on the same condition, a current record, and are set together
    // so that they cannot differ. The expiring list is included, although its print does not take
    // the record.
    for (const char *name : {"navb_PrintDetail", "navb_PrintList", "navb_PrintPQRAblaufende"})
        if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QLatin1String(name)))
            b->setEnabled(enabled);
    for (QAction *a : {ui->mnu_Extras_PrintDetail, ui->mnu_Extras_PrintList, ui->mnu_Extras_PrintPQRAblaufende})
        a->setEnabled(enabled);
}

void Tw_qs_pqr_form::PrintDetail()
{
    // The report receives only key and revision, so changes still on the screen have to be stored
    // before it can show them. The record test follows, since settling the edits can leave the
    // list without a current record.
    if (!NEQuerySave(NE, 8) || !HasCurrentRecord(wqry_qs_pqr))
        return;
    PrintPqrDetail(this, currentPqrId(), field(wqry_qs_pqr, "pqr_revision")->AsInteger());
}

void Tw_qs_pqr_form::PrintList()
{
    if (!NEQuerySave(NE, 8))
        return;
    // Hands over the window's own dataset, so the printed list is the one the search condition has
    // left.
    PrintPqrList(this, wqry_qs_pqr);
}

void Tw_qs_pqr_form::PrintExpiring()
{
    if (!NEQuerySave(NE, 8))
        return;
    // This report is given neither the dataset nor the mask, so a search in the window is not
    // passed on to it.
    PrintPqrAblaufende(this);
}
