/*
 * Holds a fixed catalogue of category keys, each with a German and English description, flags and
 * the database columns that use it, and answers two kinds of question from it. For a listing, the
 * rows are copied, sorted by their description in the current language and written into a new
 * in-memory table. For a single key, the catalogue is searched and flags, length, scale and table
 * name are handed back. Length and scale are not stored with a category but derived from its
 * columns on each request. Both answers reach the rest of the program through two slots of
 * AbstractDBProcedures, which are empty until the initialise function has run and again after the
 * finalise function.
 */
#include "welding/shell/u_qs_categ.h"

#include "common2/core/utlLocalize.h"
#include "platform/data/DBClient.h"

#include <algorithm>
#include <vector>

namespace {

// Each array belongs to one row of CategoryDefs, which repeats the number of its entries by hand.
// Whoever adds or removes an entry must change that number too: too large a count makes the length
// and scale searches read past the array, too small a one hides the last entries from them.
const TkvcCategoryColumn c0[] = {{"kv.qs_auftr", "benennung", 30, 0}};
const TkvcCategoryColumn c1[] = {{"kv.qs_z_prf", "badsicherung", 20, 0}};
// An entry with null names and zero length names no column. The searches pass over it because they
// accept only values above zero, so this array yields 40 just as c3 does, although its last entry
// is empty.
const TkvcCategoryColumn c2[] = {{"kv.qs_z_287", "zeug_regelwerk", 40, 0}, {nullptr, nullptr, 0, 0}};
const TkvcCategoryColumn c3[] = {{"kv.qs_z_287", "zeug_regelwerk", 40, 0}};
const TkvcCategoryColumn c4[] = {{"kv.qs_z_287", "pruefstelle", 100, 0}};
const TkvcCategoryColumn c5[] = {{"kv.qs_z_mch", "roboter", 20, 0}};
const TkvcCategoryColumn c6[] = {{"kv.qs_z_mch", "schweinrichtung", 50, 0}};
const TkvcCategoryColumn c7[] = {{"kv.qs_persn", "legitimationart", 30, 0}};
const TkvcCategoryColumn c8[] = {{"kv.qs_pqr", "pqr_abkuehlung", 30, 0}};
const TkvcCategoryColumn c9[] = {{"kv.qs_pqr", "pqr_abnahme", 30, 0}};
const TkvcCategoryColumn c10[] = {{"kv.qs_pqr", "pqr_ausfuehrung", 30, 0}};
const TkvcCategoryColumn c11[] = {{"kv.qs_pqr", "ausfuehrungsart", 20, 0}};
// One category can serve columns of several tables. The widths agree here, so the order of the two
// entries has no effect on the derived length of 20.
const TkvcCategoryColumn c12[] = {{"kv.qs_persn_doku", "erstellt_durch", 20, 0},
                                  {"kv.qs_pqr_doku", "erstellt_durch", 20, 0}};
const TkvcCategoryColumn c13[] = {{"kv.qs_pqr", "pqr_gluehart", 30, 0}};
const TkvcCategoryColumn c14[] = {{"kv.qs_pqr", "gueltig_durch", 20, 0}};
const TkvcCategoryColumn c15[] = {{"kv.qs_pqr", "pqr_halbzeug", 40, 0}};
const TkvcCategoryColumn c16[] = {{"kv.qs_pqr", "pqr_naht_typ", 20, 0}};
const TkvcCategoryColumn c17[] = {{"kv.qs_pqr", "pqr_nahtart", 40, 0}, {nullptr, nullptr, 0, 0}};
const TkvcCategoryColumn c18[] = {{"kv.qs_pqr", "pqr_prozess", 40, 0},
                                  {"kv.qs_pqr", "pqr_prozess1", 20, 0},
                                  {"kv.qs_pqr", "pqr_prozess2", 20, 0},
                                  {"kv.qs_pqr", "pqr_prozess3", 20, 0},
                                  {nullptr, nullptr, 0, 0}};
const TkvcCategoryColumn c19[] = {{"kv.qs_persn_doku", "geprueft_durch", 20, 0},
                                  {"kv.qs_pqr_doku", "geprueft_durch", 20, 0}};
const TkvcCategoryColumn c20[] = {{"kv.qs_pqr", "pqr_regelwerk", 40, 0}, {nullptr, nullptr, 0, 0}};
const TkvcCategoryColumn c21[] = {{"kv.qs_persn_doku", "revidiert_durch", 20, 0},
                                  {"kv.qs_pqr_doku", "revidiert_durch", 20, 0}};
const TkvcCategoryColumn c22[] = {{"kv.qs_pqr", "pqr_status", 20, 0}};
// The empty entry stands in the middle, so it must not be taken for an end mark. Loops over the
// columns have to go by columnCount, here 5, to reach the two entries behind it.
const TkvcCategoryColumn c23[] = {{"kv.qs_z_prf", "prozess", 20, 0},
                                  {"kv.qs_z_mch", "prozess", 20, 0},
                                  {nullptr, nullptr, 0, 0},
                                  {"kv.qs_szw", "prozess", 20, 0},
                                  {"kv.qs_wpsfl", "prozess", 20, 0}};
const TkvcCategoryColumn c24[] = {{"kv.qs_persn", "schwr_status", 20, 0}};
const TkvcCategoryColumn c25[] = {{"kv.qs_z_prf", "schwposition", 20, 0},
                                  {nullptr, nullptr, 0, 0},
                                  {"kv.qs_wpsfl", "schwposition", 20, 0},
                                  {"kv.qs_pqr", "pqr_position", 20, 0}};
const TkvcCategoryColumn c26[] = {{"kv.qs_skizz", "bezeichnung", 40, 0}};
const TkvcCategoryColumn c27[] = {{"kv.qs_sklage", "bezeichnung", 40, 0}};
const TkvcCategoryColumn c28[] = {{"kv.qs_skizz", "nahtvorbereitung", 50, 0}};
const TkvcCategoryColumn c29[] = {{"kv.qs_skizz", "norm", 40, 0}};
const TkvcCategoryColumn c30[] = {{"kv.qs_naht", "teil_halbzeug_1", 20, 0}, {"kv.qs_naht", "teil_halbzeug_2", 20, 0}};
const TkvcCategoryColumn c31[] = {{"kv.qs_z_prf", "szw_gruppe", 10, 0},
                                  {nullptr, nullptr, 0, 0},
                                  {"kv.qs_szw", "umhuellungstyp", 10, 0}};
const TkvcCategoryColumn c32[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "abnahmegesell", 40, 0}};
const TkvcCategoryColumn c33[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "abnahmevorschr", 40, 0}};
const TkvcCategoryColumn c34[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "ausfuehrung", 20, 0}};
const TkvcCategoryColumn c35[] = {{"kv.qs_wpsfl", "ausfugen", 40, 0}};
const TkvcCategoryColumn c36[] = {{"kv.qs_wpsfl", "badsicherung", 40, 0}};
const TkvcCategoryColumn c37[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "bewertungsgr", 30, 0}};
const TkvcCategoryColumn c38[] = {{"kv.qs_wps", "erstellt_durch", 20, 0}};
const TkvcCategoryColumn c39[] = {{"kv.qs_wps", "hersteller", 50, 0}};
const TkvcCategoryColumn c40[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wpsna", "nahtaufbau", 20, 0}};
const TkvcCategoryColumn c41[] = {{"kv.qs_pqr", "beam_type", 40, 0}};
const TkvcCategoryColumn c42[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "nahtart", 30, 0}};
const TkvcCategoryColumn c43[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "nahtoberflbearb", 30, 0}};
const TkvcCategoryColumn c44[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "nahtvorbereit", 40, 0}};
// The only category without a real column. Its derived length is 0, which leaves "length_"
// unwritten in the listing and gives Length 0 in a property lookup.
const TkvcCategoryColumn c45[] = {{nullptr, nullptr, 0, 0}};
const TkvcCategoryColumn c46[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wpsfl", "polaritaet", 30, 0}};
const TkvcCategoryColumn c47[] = {{"kv.qs_wps", "geprueft_durch", 20, 0}};
const TkvcCategoryColumn c48[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "schweisserprf", 20, 0}};
const TkvcCategoryColumn c49[] = {{"kv.qs_wps", "wps_status", 20, 0}};
const TkvcCategoryColumn c50[] = {{"kv.qs_wps", "wb_za_ueberw", 20, 0},
                                  {"kv.qs_wps", "wb_ueberw", 20, 0},
                                  {"kv.qs_wps", "wb_vw_ueberw", 20, 0},
                                  {"kv.qs_wps", "wb_zl_ueberw", 20, 0}};
const TkvcCategoryColumn c51[] = {{"kv.qs_wpsfl", "trocknung", 50, 0}};
const TkvcCategoryColumn c52[] = {{"kv.qs_wpsfl", "tropfenuebergang", 40, 0}};
const TkvcCategoryColumn c53[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "verfahrensprf", 20, 0}};
const TkvcCategoryColumn c54[] = {{"kv.qs_wps", "wb_vw_waermeeinbr", 30, 0}, {"kv.qs_wps", "wb_waermeeinbr", 30, 0}};
const TkvcCategoryColumn c55[] = {{"kv.qs_wps", "wb_vw_zeit", 20, 0}};
const TkvcCategoryColumn c56[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "wolframelektr", 20, 0}};
const TkvcCategoryColumn c57[] = {{nullptr, nullptr, 0, 0}, {"kv.qs_wps", "wurzelbearb", 30, 0}};
// The widths differ here, and the later entry decides: the search from the end meets 5 first, so
// the category's length is 5 and the 10 of the first entry is not used. Reordering these entries
// would change the length.
const TkvcCategoryColumn c58[] = {{"kv.qs_z_287", "werkstoff_gruppe", 10, 0},
                                  {nullptr, nullptr, 0, 0},
                                  {"kv.qs_stoff", "gruppe_en2004", 5, 0}};
const TkvcCategoryColumn c59[] = {{"kv.qs_blatt", "gruppe", 20, 0}};

} // namespace

// The description is a function, not a text, so that LangText is called anew at each use and a
// listing built after a language switch shows the new language. Flags of 0 mean that no language
// flag was chosen; GetCategoryDefProperties then supplies kcfMultiLang. Keys must be unique,
// because a lookup stops at the first match. The order of the rows matters little, as lookups scan
// them all and the listing sorts its own copy.
const TkvcCategoryResEx CategoryDefs[CategoryDefCount] = {
    {"K_AUFTRAGSBENENNUNG", nullptr,
     [] { return LangText(QStringLiteral("Auftragsbenennung"), QStringLiteral("Order designation")); }, 0, c0, 1},
    {"K_CERT_NAHTAUSF_BW", nullptr,
     [] { return LangText(QStringLiteral("Nahtausführung BW"), QStringLiteral("Weld details BW")); }, 0, c1, 1},
    {"K_CERT_PRFGRUNDL_2004", nullptr,
     [] {
         return LangText(QStringLiteral("Prüfgrundlage für Schweißer nach 287-1/2004"),
                         QStringLiteral("Standard for welder as in 287-1/2004"));
     },
     0, c2, 2},
    {"K_CERT_PRFGRUNDL_EN1418", nullptr,
     [] {
         return LangText(QStringLiteral("Regelwerk für EN-1418 Zeugnisse"),
                         QStringLiteral("Standard for EN-1418 certificates"));
     },
     0, c3, 1},
    {"K_CERT_PRUEFSTELLE", nullptr,
     [] {
         return LangText(QStringLiteral("Prüfstelle (EN-Zeugnis)"), QStringLiteral("Examining body (EN certificates)"));
     },
     0, c4, 1},
    {"K_CERT_ROBOTER", nullptr,
     [] { return LangText(QStringLiteral("Art des Roboters"), QStringLiteral("Robotic type")); }, 0, c5, 1},
    {"K_CERT_SCHWEINRICHTUNG", nullptr,
     [] { return LangText(QStringLiteral("Schweißeinrichtung"), QStringLiteral("Equipment")); }, 0, c6, 1},
    {"K_LEGITIMATIONSART", nullptr,
     [] { return LangText(QStringLiteral("Legitimationsart"), QStringLiteral("Method of identification")); }, 0, c7, 1},
    {"K_PQR_ABKUEHLUNG", nullptr,
     [] { return LangText(QStringLiteral("Abkühlung (PQR)"), QStringLiteral("Cooling (PQR)")); }, 0, c8, 1},
    {"K_PQR_ABNAHME", nullptr,
     [] { return LangText(QStringLiteral("Abnahme (PQR)"), QStringLiteral("Acceptance (PQR)")); }, 0, c9, 1},
    {"K_PQR_AUSFUEHRUNG", nullptr,
     [] { return LangText(QStringLiteral("Ausführung (PQR)"), QStringLiteral("Execution (PQR)")); }, 0, c10, 1},
    {"K_PQR_AUSFUEHRUNGSART", nullptr,
     [] { return LangText(QStringLiteral("Ausführungsart (PQR)"), QStringLiteral("Type of procedure (PQR)")); }, 0, c11,
     1},
    {"K_PQR_ERSTELLER", nullptr,
     [] { return LangText(QStringLiteral("Ersteller (PQR)"), QStringLiteral("Created by (PQR)")); }, kcfNoMultiLang,
     c12, 2},
    {"K_PQR_GLUEHART", nullptr,
     [] { return LangText(QStringLiteral("Glühart (PQR)"), QStringLiteral("Type of annealing (PQR)")); }, 0, c13, 1},
    {"K_PQR_GUELTIG_DURCH", nullptr,
     [] { return LangText(QStringLiteral("Gültig durch (PQR)"), QStringLiteral("Validated by (PQR)")); }, 0, c14, 1},
    {"K_PQR_HALBZEUG", nullptr,
     [] { return LangText(QStringLiteral("Halbzeug (PQR)"), QStringLiteral("Semi-finished product (PQR)")); }, 0, c15,
     1},
    {"K_PQR_NAHT_TYP", nullptr,
     [] { return LangText(QStringLiteral("Naht-Typ (PQR)"), QStringLiteral("Weld type (PQR)")); }, 0, c16, 1},
    {"K_PQR_NAHTART", nullptr,
     [] { return LangText(QStringLiteral("Nahtart (PQR)"), QStringLiteral("Form of weld (PQR)")); }, 0, c17, 2},
    {"K_PQR_PROZESS", nullptr, [] { return LangText(QStringLiteral("Prozeß (PQR)"), QStringLiteral("Process (PQR)")); },
     0, c18, 5},
    {"K_PQR_PRUEFER", nullptr,
     [] { return LangText(QStringLiteral("Prüfer (PQR)"), QStringLiteral("Examiner (PQR)")); }, kcfNoMultiLang, c19, 2},
    {"K_PQR_REGELWERK", nullptr,
     [] { return LangText(QStringLiteral("Regelwerk (PQR)"), QStringLiteral("Standard (PQR)")); }, 0, c20, 2},
    {"K_PQR_REVISOR", nullptr,
     [] { return LangText(QStringLiteral("Revisor (PQR)"), QStringLiteral("Revisor (PQR)")); }, 0, c21, 2},
    {"K_PQR_STATUS", nullptr, [] { return LangText(QStringLiteral("Status (PQR)"), QStringLiteral("Status (PQR)")); },
     0, c22, 1},
    {"K_PROZESS", nullptr, [] { return LangText(QStringLiteral("Prozeßbezeichnung"), QStringLiteral("Process")); }, 0,
     c23, 5},
    {"K_SCHWEISSERSTATUS", nullptr,
     [] { return LangText(QStringLiteral("Schweißerstatus"), QStringLiteral("Welder status")); }, 0, c24, 1},
    {"K_SCHWEISSPOSITION", nullptr,
     [] { return LangText(QStringLiteral("Schweißposition"), QStringLiteral("Welding position")); }, 0, c25, 4},
    {"K_SKIZZE_BEZEICHNUNG", nullptr,
     [] {
         return LangText(QStringLiteral("Bezeichnung zu Skizzenkatalog"),
                         QStringLiteral("sketch catalog (designation)"));
     },
     0, c26, 1},
    {"K_SKIZZE_LAGENAUFBAU", nullptr,
     [] {
         return LangText(QStringLiteral("Lagenaufbau zu Skizzenkatalog"),
                         QStringLiteral("sketch catalog (buildup sequence)"));
     },
     0, c27, 1},
    {"K_SKIZZE_NAHTVORBEREITUNG", nullptr,
     [] {
         return LangText(QStringLiteral("Nahtvorbereitung zu Skizzenkatalog"),
                         QStringLiteral("sketch catalog (weldpreparation)"));
     },
     0, c28, 1},
    {"K_SKIZZE_NORM", nullptr,
     [] { return LangText(QStringLiteral("Normen zu Skizzenkatalog"), QStringLiteral("sketch catalog (standard)")); },
     0, c29, 1},
    {"K_TEIL_HALBZEUG", nullptr,
     [] { return LangText(QStringLiteral("Halbzeug"), QStringLiteral("Semi-finished product")); }, 0, c30, 2},
    {"K_UMHUELLUNGSTYP", nullptr,
     [] { return LangText(QStringLiteral("Umhüllungstyp"), QStringLiteral("Covering type")); }, 0, c31, 3},
    {"K_WPS_ABNAHMEGESELLSCHAFT", nullptr,
     [] { return LangText(QStringLiteral("Abnahmegesellschaft"), QStringLiteral("Acceptance body")); }, 0, c32, 2},
    {"K_WPS_ABNAHMEVORSCHRIFT", nullptr,
     [] { return LangText(QStringLiteral("Abnahmevorschrift"), QStringLiteral("Acceptance technical rule")); }, 0, c33,
     2},
    {"K_WPS_AUSFUEHRUNG", nullptr,
     [] { return LangText(QStringLiteral("Ausführung (WPS)"), QStringLiteral("Execution (WPS)")); }, 0, c34, 2},
    {"K_WPS_AUSFUGEN", nullptr, [] { return LangText(QStringLiteral("Ausfugen"), QStringLiteral("Back gouging")); }, 0,
     c35, 1},
    {"K_WPS_BADSICHERUNG", nullptr,
     [] { return LangText(QStringLiteral("Schweißbadsicherung"), QStringLiteral("Backing")); }, 0, c36, 1},
    {"K_WPS_BEWERTUNGSGRUPPE", nullptr,
     [] { return LangText(QStringLiteral("Bewertungsgruppe"), QStringLiteral("Quality level")); }, 0, c37, 2},
    {"K_WPS_ERSTELLER", nullptr,
     [] { return LangText(QStringLiteral("Ersteller (WPS)"), QStringLiteral("Created by (WPS)")); }, kcfNoMultiLang,
     c38, 1},
    {"K_WPS_HERSTELLER", nullptr,
     [] { return LangText(QStringLiteral("Hersteller (WPS)"), QStringLiteral("Manufacturer (WPS)")); }, 0, c39, 1},
    {"K_WPS_LAGE", nullptr, [] { return LangText(QStringLiteral("Schweißfolgenlage"), QStringLiteral("Layer")); }, 0,
     c40, 2},
    {"K_WPS_LICHTBOGENTYP", nullptr,
     [] { return LangText(QStringLiteral("Lichtbogentyp"), QStringLiteral("Arc type")); }, 0, c41, 1},
    {"K_WPS_NAHTART", nullptr, [] { return LangText(QStringLiteral("Nahtart"), QStringLiteral("Form of weld")); }, 0,
     c42, 2},
    {"K_WPS_NAHTOBERFLBEARB", nullptr,
     [] { return LangText(QStringLiteral("Oberflächenbearbeitung"), QStringLiteral("Surface processing")); }, 0, c43,
     2},
    {"K_WPS_NAHTVORBEREITUNG", nullptr,
     [] { return LangText(QStringLiteral("Nahtvorbereitung (WPS)"), QStringLiteral("Weld preparation (WPS)")); }, 0,
     c44, 2},
    {"K_WPS_PENDELBREITE", nullptr,
     [] { return LangText(QStringLiteral("Pendelbreite"), QStringLiteral("Weave width")); }, 0, c45, 1},
    {"K_WPS_POLARITAET", nullptr, [] { return LangText(QStringLiteral("Polarität"), QStringLiteral("Polarity")); }, 0,
     c46, 2},
    {"K_WPS_PRUEFER", nullptr,
     [] { return LangText(QStringLiteral("Prüfer (WPS)"), QStringLiteral("Examiner (WPS)")); }, kcfNoMultiLang, c47, 1},
    {"K_WPS_SCHWEISSERPRUEFUNG", nullptr,
     [] { return LangText(QStringLiteral("Schweißerprüfung"), QStringLiteral("Welder qualification")); }, 0, c48, 2},
    {"K_WPS_STATUS", nullptr, [] { return LangText(QStringLiteral("Status (WPS)"), QStringLiteral("Status (WPS)")); },
     0, c49, 1},
    {"K_WPS_TEMPUEBERWACHUNG", nullptr,
     [] { return LangText(QStringLiteral("Temperaturüberwachung"), QStringLiteral("Temperature control")); }, 0, c50,
     4},
    {"K_WPS_TROCKNUNG", nullptr, [] { return LangText(QStringLiteral("Trocknung"), QStringLiteral("Drying")); }, 0, c51,
     1},
    {"K_WPS_TROPFENUEBERGANG", nullptr,
     [] { return LangText(QStringLiteral("Tropfenübergang"), QStringLiteral("Metal transfer")); }, 0, c52, 1},
    {"K_WPS_VPVORSCHRIFT", nullptr,
     [] { return LangText(QStringLiteral("Verfahrensprüfungsvorschrift"), QStringLiteral("PQR standard")); }, 0, c53,
     2},
    {"K_WPS_WAERMEEINBRINGUNG", nullptr,
     [] { return LangText(QStringLiteral("Vorwärmung (WPS)"), QStringLiteral("Preheating (WPS)")); }, 0, c54, 2},
    {"K_WPS_WB_ZEIT", nullptr,
     [] { return LangText(QStringLiteral("Schweißzeit (WPS)"), QStringLiteral("Welding time (WPS)")); }, 0, c55, 1},
    {"K_WPS_WOLFRAMELEKTRODETYP", nullptr,
     [] { return LangText(QStringLiteral("Wolframelektrode"), QStringLiteral("Tungsten electrode")); }, 0, c56, 2},
    {"K_WPS_WURZELBEARBEITUNG", nullptr,
     [] { return LangText(QStringLiteral("Wurzelbearbeitung"), QStringLiteral("Root preparation")); }, 0, c57, 2},
    {"K_WST_GRUPPE_EN2004", nullptr,
     [] {
         return LangText(QStringLiteral("Werkstoffgruppe nach 287-1/2004"),
                         QStringLiteral("Material group as in 287-1/2004"));
     },
     kcfNoMultiLang, c58, 3},
    {"K_WSTNORM_GRUPPE", nullptr,
     [] { return LangText(QStringLiteral("Gruppe (Normen)"), QStringLiteral("Group (Standards)")); }, 0, c59, 1},
};

// Derives the category's length from its columns: the last column with a length above zero
// decides, not the longest one. K_PQR_PROZESS has the lengths 40, 20, 20, 20, 0; the search skips
// the 0 at index 4, stops at index 3 and returns 20.
int CategoryDefLength(const TkvcCategoryResEx &def)
{
    // With a column count of 0 the loop starts at -1 and ends at once, so the columns pointer is
    // not touched.
    for (int i = def.columnCount - 1; i >= 0; --i)
        if (def.columns[i].length > 0)
            return def.columns[i].length;
    // Zero stands for "no length known"; FillCategoryDefs relies on this and leaves the field
    // unwritten.
    return 0;
}

// Same search from the end as for the length, but made independently, so with mixed columns the
// scale may come from another column than the length. All columns of this catalogue have scale 0,
// so the result is 0 for each of its rows; other definition arrays passed to FillCategoryDefs or
// FindCategoryDef may differ.
int CategoryDefScale(const TkvcCategoryResEx &def)
{
    for (int i = def.columnCount - 1; i >= 0; --i)
        if (def.columns[i].scale > 0)
            return def.columns[i].scale;
    return 0;
}

namespace {
// Text under which a category is listed and sorted. The result depends on the language at the
// moment of the call, so it should not be kept across a language switch.
QString describe(const TkvcCategoryResEx &def)
{
    // A definition without a description function is shown by its key. The rows of CategoryDefs
    // all have one, so this serves definition arrays supplied by other callers.
    return def.description ? def.description() : QString::fromLatin1(def.key);
}
} // namespace

// Appends one record per definition to a data set that must already be open for adding records.
// Existing records are not cleared, so a second call with the same definitions adds them again.
// The arrays are passed in with their count, which lets the same routine serve the sorted copy
// made below or another catalogue. The optional perRow may be null.
bool FillCategoryDefs(TDataSet *dataSet, const TkvcCategoryResEx *defs, int count,
                      void (*perRow)(TDataSet *, const TkvcCategoryResEx &))
{
    // Pairs each flag bit with the field that shows it. A new flag needs only a new pair here,
    // plus a field of that name in those data sets that should show it.
    static const struct
    {
        quint32 flag;
        const char *field;
    } flagFields[] = {
        {kcfCode, "code"},     {kcfMultiLang, "multilang"}, {kcfNoMultiLang, "nomultilang"},
        {kcfExLang, "exlang"}, {kcfReadOnly, "readonly_"},  {kcfIsDecimal, "isdecimal"},
    };
    // Fields are looked up by name and skipped when the data set lacks them, so callers choose
    // what they get by the fields they define. The table from BuildCategoryListTable has five
    // fields; values for "multilang", "scale" or "cattablename", for instance, are dropped there
    // without an error.
    auto set = [dataSet](const char *name, const QVariant &value) {
        if (TField *f = dataSet->FindField(QString::fromLatin1(name)))
            f->SetValue(value);
    };
    for (int i = 0; i < count; ++i) {
        const TkvcCategoryResEx &def = defs[i];
        dataSet->Append();
        const QString key = QString::fromLatin1(def.key);
        set("begriff", key);
        set("uebersetzung", describe(def));
        // Only set flags are written, as 1. For the others the field stays as Append left it, so
        // readers should test for 1 and not expect an explicit 0. The flags are taken as they
        // stand in the definition, without the kcfMultiLang default that a property lookup adds.
        for (const auto &ff : flagFields)
            if (def.flags & ff.flag)
                set(ff.field, 1);
        // A length of 0 is left out, so that an unknown length does not appear as a real width of
        // zero.
        if (const int length = CategoryDefLength(def); length > 0)
            set("length_", length);
        if (const int scale = CategoryDefScale(def); scale > 0)
            set("scale", scale);
        if (def.categoryTable)
            set("cattablename", QString::fromLatin1(def.categoryTable));
        // Called after the standard fields are set and before Post, while the record can still be
        // edited, so the caller can add fields of its own or replace values written above.
        if (perRow)
            perRow(dataSet, def);
        dataSet->Post();
    }
    // The result carries no information about failures: it is true even for a count of 0, and an
    // exception from the data set passes through to the caller.
    return true;
}

// Looks a key up in the given definitions and fills four properties from the first match. On a
// miss it returns false and leaves the properties as the caller passed them, so a caller can try
// one catalogue after another with the same structure.
bool FindCategoryDef(const QString &key, TkvcCategoryProperties &properties, const TkvcCategoryResEx *defs, int count)
{
    for (int i = 0; i < count; ++i) {
        // The comparison is exact and case-sensitive: "k_prozess" does not find "K_PROZESS".
        if (key != QLatin1String(defs[i].key))
            continue;
        properties.Flags = defs[i].flags;
        properties.Length = CategoryDefLength(defs[i]);
        properties.Scale = CategoryDefScale(defs[i]);
        // The name is assigned even when the definition has no table, so that a name left over
        // from an earlier lookup in the same structure does not survive.
        properties.TableName = defs[i].categoryTable ? QString::fromLatin1(defs[i].categoryTable) : QString();
        return true;
    }
    return false;
}

// Builds the listing of this catalogue as a new table. The caller's pointer is set only after
// everything has succeeded; on failure it keeps its old value and the result is false, so the
// result must be checked before the table is used.
bool BuildCategoryListTable(TDataSet *&dataSet, QObject *owner)
{
    auto *table = new TClientDataSet(owner);
    try {
        // The fields have to be defined before CreateDataSet, which builds the table from them.
        // Their names must match those used in FillCategoryDefs, since a misspelt one would just
        // stay empty. The width of 50 leaves room for the longest description, the 43 characters
        // of the German text for K_CERT_PRFGRUNDL_2004; longer texts need a wider field.
        table->AddFieldDef(QStringLiteral("begriff"), ftWideString, 50);
        table->AddFieldDef(QStringLiteral("uebersetzung"), ftWideString, 50);
        table->AddFieldDef(QStringLiteral("nomultilang"), ftInteger);
        table->AddFieldDef(QStringLiteral("exlang"), ftInteger);
        table->AddFieldDef(QStringLiteral("length_"), ftInteger);
        table->CreateDataSet();
        // Filled in the order of the descriptions in the current language.
        std::vector<TkvcCategoryResEx> sorted(std::begin(CategoryDefs), std::end(CategoryDefs));
        // Ignoring case keeps the English texts that begin with a small "sketch catalog" among the
        // other entries with S; compared by case they would follow all the capitalised ones. Rows
        // with equal descriptions would keep their catalogue order. The comparison goes by
        // character codes and not by locale rules, so umlauts sort after z.
        std::stable_sort(sorted.begin(), sorted.end(), [](const TkvcCategoryResEx &a, const TkvcCategoryResEx &b) {
            return QString::compare(describe(a), describe(b), Qt::CaseInsensitive) < 0;
        });
        FillCategoryDefs(table, sorted.data(), int(sorted.size()));
        // Appending leaves the table on the last record; readers that walk forward from the
        // current record need to start at the first.
        table->First();
    } catch (...) {
        // A partly filled table must not reach the caller, so it is deleted here. The exception
        // ends here as well, and false is the only sign of the failure.
        delete table;
        return false;
    }
    dataSet = table;
    return true;
}

// Answers a property lookup from this catalogue alone. The object passed as second argument plays
// no part in the result.
bool GetCategoryDefProperties(const QString &key, QObject *, TkvcCategoryProperties &properties)
{
    const bool found = FindCategoryDef(key, properties, CategoryDefs, CategoryDefCount);
    // Exactly the categories without a language flag get kcfMultiLang: K_PROZESS has flags 0 and
    // comes back with kcfMultiLang, while K_WPS_PRUEFER keeps its kcfNoMultiLang. The step also
    // runs after a miss, on the flags the caller passed in, so Flags may change although the
    // result is false.
    if (!(properties.Flags & (kcfMultiLang | kcfNoMultiLang | kcfExLang)))
        properties.Flags |= kcfMultiLang;
    return found;
}

// Puts the two answers into the shared slots. It has to run before a listing or a category's
// properties are requested through them, and it replaces whatever the slots held before.
void u_qs_categInitialise()
{
    // The lambda only fits the slot's signature: its third argument is ignored, so the same full
    // listing is built whatever number is passed.
    AbstractDBProcedures.GetCategoryListTableProc = [](TDataSet *&ds, QObject *owner, int) {
        return BuildCategoryListTable(ds, owner);
    };
    AbstractDBProcedures.CategoryPropertiesProc3 = GetCategoryDefProperties;
}

// Empties both slots instead of restoring earlier contents. Tables already handed out are not
// affected, since they hold their own records.
void u_qs_categFinalise()
{
    AbstractDBProcedures.GetCategoryListTableProc = nullptr;
    AbstractDBProcedures.CategoryPropertiesProc3 = nullptr;
}
