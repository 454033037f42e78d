/*
 * Describes the database's tables as constant data, so that calling code can learn which columns
 * identify a row and which columns of other tables point to it. Three layers build on each other:
 * arrays of column names, reference lists whose rows point at foreign-key arrays, and the final
 * table, whose rows point at a key array and, where there is one, a reference list. A pointer does
 * not carry the length of its array, so a hand-written count follows it and must equal that
 * length. The data has static lifetime, so the pointers hold for the whole run.
 */
#include "welding/shell/TableCatalogue.h"

// Every table of the database with its key columns, and for the tables that
// other rows point to, the referring tables and their foreign-key columns.
// No entry names a key table, caption functions or a caption field of its own.

namespace {

// An array ending in _key holds the columns that identify a row of its table. One ending in _fk
// and a number holds the referring columns for the row of that number in the matching _refs list,
// counted from 0; the two rows of kqs_auftr_refs share one array.
const char *const kqs_sklageblb_key[] = {"sklage_id"};
const char *const kqs_pqr_doku_key[] = {"pqr_doku_id"};
const char *const kqs_auftr_key[] = {"auftrag_id"};
// An order may not be deleted while its seams or documents still refer to it.
const char *const kqs_auftr_fk0[] = {"auftrag_id"};
// A row gives the schema, the referring table, its foreign-key columns, how many there are, and a
// name for the reference. With auftrag_id 7, a row holding 7 in either qs_naht or qs_auftr_doku is
// enough to keep the order from being deleted. The tables with a reference list all have a
// one-column key, so the column count is 1 throughout.
const TDBReferenceDescr kqs_auftr_refs[] = {
    {"kv", "qs_naht", kqs_auftr_fk0, 1, "naht_im_auftrag"},
    {"kv", "qs_auftr_doku", kqs_auftr_fk0, 1, "doku_zum_auftrag"},
};
const char *const kqs_blatt_key[] = {"normblatt_id"};
const char *const kqs_blatt_fk0[] = {"normblatt_id"};
const char *const kqs_blatt_fk1[] = {"normblatt_id"};
// The two arrays have equal contents but stay separate, one for each referring table. qs_stoff has
// a reference list of its own further down, so references form chains: qs_blatt is pointed to by
// qs_stoff, which in turn is pointed to by qs_naht.
const TDBReferenceDescr kqs_blatt_refs[] = {
    {"kv", "qs_stoff", kqs_blatt_fk0, 1, "beschreibt_norm"},
    {"kv", "qs_szw", kqs_blatt_fk1, 1, "cat_szw_normbl"},
};
const char *const kqs_persn_doku_key[] = {"persn_doku_id"};
// qs_sklage and qs_sklageblb are both keyed by sklage_id, so one value addresses a row in each.
// The reference list belongs to qs_sklage alone.
const char *const kqs_sklage_key[] = {"sklage_id"};
const char *const kqs_sklage_fk0[] = {"sklage_id"};
const TDBReferenceDescr kqs_sklage_refs[] = {
    {"kv", "qs_wps", kqs_sklage_fk0, 1, "qs_wps_R_414"},
};
const char *const kqs_gas_key[] = {"gas_id"};
// Foreign-key columns carry the referring table's own column names, which need not resemble
// gas_id. The name schutzgas occurs three times because three different tables have a column of
// that name.
const char *const kqs_gas_fk0[] = {"gas1"};
const char *const kqs_gas_fk1[] = {"gas2"};
const char *const kqs_gas_fk2[] = {"gas3"};
const char *const kqs_gas_fk3[] = {"schutzgas"};
const char *const kqs_gas_fk4[] = {"formiergas"};
const char *const kqs_gas_fk5[] = {"schutzgas"};
const char *const kqs_gas_fk6[] = {"hilfsstoff"};
const char *const kqs_gas_fk7[] = {"schutzgas"};
// Eight references from four tables: three columns in qs_pqr, two each in qs_wpsfl and qs_z_prf,
// one in qs_asme_prf. A table that can point here through several columns needs a row for each,
// since a gas used only as gas3 would be missed by a check of gas1 and gas2. The rows run across
// the lines in pairs, so count the braces and not the lines when changing the 8 in the catalogue.
const TDBReferenceDescr kqs_gas_refs[] = {
    {"kv", "qs_pqr", kqs_gas_fk0, 1, "gas1_fuer_pqr"},     {"kv", "qs_pqr", kqs_gas_fk1, 1, "gas2_fuer_pqr"},
    {"kv", "qs_pqr", kqs_gas_fk2, 1, "gas3_fuer_pqr"},     {"kv", "qs_wpsfl", kqs_gas_fk3, 1, "folge_schutzgas"},
    {"kv", "qs_wpsfl", kqs_gas_fk4, 1, "ist_trailgas_in"}, {"kv", "qs_z_prf", kqs_gas_fk5, 1, "als_schutzgas"},
    {"kv", "qs_z_prf", kqs_gas_fk6, 1, "als_hilfsstoff"},  {"kv", "qs_asme_prf", kqs_gas_fk7, 1, "qs_asme_prf_R_381"},
};
const char *const kqs_config_key[] = {"config_key"};
// Three columns together identify a row: the same begriff may stand under another kategorie or
// sprache. The catalogue entry therefore gives 3 as its key count; a smaller number would cut the
// key short and let it match several rows.
const char *const kqs_kateg_key[] = {"kategorie", "sprache", "begriff"};
// Also a three-part key, so one kategorie can be tied to several columns of several tables.
const char *const kqs_katkl_key[] = {"kategorie", "tablename", "columnname"};
// The key is the name of a table, a text and not a number.
const char *const kqs_keysv_key[] = {"table_name"};
const char *const kqs_logo_key[] = {"logo_id"};
const char *const kqs_loblb_key[] = {"logo_id"};
const char *const kqs_stoff_key[] = {"werkstoff_id"};
// Spelling and order differ between the referring tables: qs_pqr writes werkstoff1 and werkstoff2
// without an underscore, the others with one, and several pairs list the second column first. Take
// the column from the array and not from its number: fk0 is werkstoff_2, while fk1 is werkstoff_1.
const char *const kqs_stoff_fk0[] = {"werkstoff_2"};
const char *const kqs_stoff_fk1[] = {"werkstoff_1"};
const char *const kqs_stoff_fk2[] = {"werkstoff1"};
const char *const kqs_stoff_fk3[] = {"werkstoff2"};
const char *const kqs_stoff_fk4[] = {"werkstoff_2"};
const char *const kqs_stoff_fk5[] = {"werkstoff_1"};
const char *const kqs_stoff_fk6[] = {"werkstoff_1"};
const char *const kqs_stoff_fk7[] = {"werkstoff_2"};
const char *const kqs_stoff_fk8[] = {"werkstoff_2"};
const char *const kqs_stoff_fk9[] = {"werkstoff_1"};
const char *const kqs_stoff_fk10[] = {"werkstoff_2"};
const char *const kqs_stoff_fk11[] = {"werkstoff_1"};
// Six tables refer to qs_stoff, each through two columns, which makes the twelve rows. A material
// with werkstoff_id 5 that stands only as werkstoff_2 in qs_wb is found by the fifth row alone, so
// leaving out one row of a pair would let such a material be deleted while in use.
const TDBReferenceDescr kqs_stoff_refs[] = {
    {"kv", "qs_naht", kqs_stoff_fk0, 1, "naht_werkstoff_2"},
    {"kv", "qs_naht", kqs_stoff_fk1, 1, "naht_werkstoff_1"},
    {"kv", "qs_pqr", kqs_stoff_fk2, 1, "pqr_werkstof_1"},
    {"kv", "qs_pqr", kqs_stoff_fk3, 1, "pqr_werkstoff_2"},
    {"kv", "qs_wb", kqs_stoff_fk4, 1, "wb_werkstoff_2"},
    {"kv", "qs_wb", kqs_stoff_fk5, 1, "wb_werkstoff"},
    {"kv", "qs_z_287", kqs_stoff_fk6, 1, "werkstoff_1"},
    {"kv", "qs_z_287", kqs_stoff_fk7, 1, "werkstoff_2"},
    {"kv", "qs_asme", kqs_stoff_fk8, 1, "qs_asme_R_376"},
    {"kv", "qs_asme", kqs_stoff_fk9, 1, "qs_asme_R_375"},
    {"kv", "qs_z_proben", kqs_stoff_fk10, 1, "qs_z_proben_R_384"},
    {"kv", "qs_z_proben", kqs_stoff_fk11, 1, "qs_z_proben_R_383"},
};
// qs_naht appears as a referring table in the lists of qs_auftr and qs_stoff but has no list
// itself, so the catalogue names nothing that would hold back the delete of its rows.
const char *const kqs_naht_key[] = {"naht_id"};
const char *const kqs_ntabm_key[] = {"naht_abm_id"};
const char *const kqs_persn_key[] = {"schweisser_id"};
const char *const kqs_persn_fk0[] = {"schweisser_id"};
const char *const kqs_persn_fk1[] = {"schweisser_id"};
const char *const kqs_persn_fk2[] = {"schweisser_id"};
// Here the three referring tables use the same column name as the key, schweisser_id. qs_asme has
// a reference list too, so a row of qs_persn can stand at the head of a chain that runs through
// qs_asme to qs_asme_prf.
const TDBReferenceDescr kqs_persn_refs[] = {
    {"kv", "qs_z_287", kqs_persn_fk0, 1, "en_qualifiziert"},
    {"kv", "qs_asme", kqs_persn_fk1, 1, "qs_asme_R_374"},
    {"kv", "qs_z_proben", kqs_persn_fk2, 1, "qs_z_proben_R_382"},
};
// Keyed like qs_persn, by schweisser_id, so the same value finds the row in both tables.
const char *const kqs_peblb_key[] = {"schweisser_id"};
const char *const kqs_szw_key[] = {"szw_id"};
const char *const kqs_szw_fk0[] = {"szw1"};
const char *const kqs_szw_fk1[] = {"szw2"};
const char *const kqs_szw_fk2[] = {"szw3"};
const char *const kqs_szw_fk3[] = {"szw_id"};
const char *const kqs_szw_fk4[] = {"szw_1"};
const char *const kqs_szw_fk5[] = {"szw_2"};
const char *const kqs_szw_fk6[] = {"szw_3"};
const char *const kqs_szw_fk7[] = {"szw_2"};
const char *const kqs_szw_fk8[] = {"szw_1"};
const char *const kqs_szw_fk9[] = {"szw_2"};
const char *const kqs_szw_fk10[] = {"szw_1"};
// Eleven references from five tables: three columns in qs_pqr, one in qs_wpsfl, two in qs_z_prf,
// three in qs_asme_prf and two in qs_z_proben. The rows for qs_asme_prf and qs_z_proben run from
// the highest column number down, so fk6 is szw_3 and fk8 is szw_1.
const TDBReferenceDescr kqs_szw_refs[] = {
    {"kv", "qs_pqr", kqs_szw_fk0, 1, "szw1_fuer_pqr"},
    {"kv", "qs_pqr", kqs_szw_fk1, 1, "szw2_fuer_pqr"},
    {"kv", "qs_pqr", kqs_szw_fk2, 1, "szw3_fuer_pqr"},
    {"kv", "qs_wpsfl", kqs_szw_fk3, 1, "folge_szw"},
    {"kv", "qs_z_prf", kqs_szw_fk4, 1, "szw_1"},
    {"kv", "qs_z_prf", kqs_szw_fk5, 1, "szw_2"},
    {"kv", "qs_asme_prf", kqs_szw_fk6, 1, "qs_asme_prf_R_380"},
    {"kv", "qs_asme_prf", kqs_szw_fk7, 1, "qs_asme_prf_R_379"},
    {"kv", "qs_asme_prf", kqs_szw_fk8, 1, "qs_asme_prf_R_378"},
    {"kv", "qs_z_proben", kqs_szw_fk9, 1, "qs_z_proben_R_386"},
    {"kv", "qs_z_proben", kqs_szw_fk10, 1, "qs_z_proben_R_385"},
};
const char *const kqs_pulvr_key[] = {"schwpulver_id"};
const char *const kqs_pulvr_fk0[] = {"pulver"};
const char *const kqs_pulvr_fk1[] = {"schwpulver_id1"};
const char *const kqs_pulvr_fk2[] = {"schwpulver_id2"};
const char *const kqs_pulvr_fk3[] = {"schwpulver_id3"};
const char *const kqs_pulvr_fk4[] = {"schwpulver_id"};
const char *const kqs_pulvr_fk5[] = {"pulver"};
// qs_pqr alone points here through four columns: pulver and the numbered schwpulver_id1 to
// schwpulver_id3. With one column each from qs_wpsfl and qs_z_prf that makes six rows, written two
// to a line.
const TDBReferenceDescr kqs_pulvr_refs[] = {
    {"kv", "qs_pqr", kqs_pulvr_fk0, 1, "pulver_fuer_pqr"}, {"kv", "qs_pqr", kqs_pulvr_fk1, 1, "qs_pqr_R_419"},
    {"kv", "qs_pqr", kqs_pulvr_fk2, 1, "qs_pqr_R_420"},    {"kv", "qs_pqr", kqs_pulvr_fk3, 1, "qs_pqr_R_421"},
    {"kv", "qs_wpsfl", kqs_pulvr_fk4, 1, "folge_pulver"},  {"kv", "qs_z_prf", kqs_pulvr_fk5, 1, "schweisspulver"},
};
const char *const kqs_pqr_key[] = {"pqr_id"};
const char *const kqs_pqr_fk0[] = {"pqr_id"};
const TDBReferenceDescr kqs_pqr_refs[] = {
    {"kv", "qs_wps", kqs_pqr_fk0, 1, "pqr_fuer_wps"},
};
// Both columns are needed to identify a row: one pqr_id may occur with several values of
// wps_revision. The catalogue entry gives 2 as the key count.
const char *const kqs_pqrwp_key[] = {"wps_revision", "pqr_id"};
const char *const kqs_skizz_key[] = {"skizze_id"};
const char *const kqs_skizz_fk0[] = {"skizze_1_id"};
// The referring column is skizze_1_id, not skizze_id as in the key, so it cannot be derived from
// the key's name.
const TDBReferenceDescr kqs_skizz_refs[] = {
    {"kv", "qs_wps", kqs_skizz_fk0, 1, "wps_skizze_1"},
};
const char *const kqs_skblb_key[] = {"skizze_id"};
const char *const kqs_tempverl_key[] = {"tempverlauf_id"};
const char *const kqs_tempverl_fk0[] = {"wb_tempverlauf"};
// Here too the names differ: wb_tempverlauf in qs_wps holds a tempverlauf_id.
const TDBReferenceDescr kqs_tempverl_refs[] = {
    {"kv", "qs_wps", kqs_tempverl_fk0, 1, "qs_wps_R_370"},
};
const char *const kqs_tempvblb_key[] = {"tempverlauf_id"};
const char *const kqs_wb_key[] = {"wb_id"};
// qs_wps stands on the referring side in four lists, those of qs_sklage, qs_pqr, qs_skizz and
// qs_tempverl, and has no list of its own.
const char *const kqs_wps_key[] = {"wps_id"};
const char *const kqs_wpsna_key[] = {"wps_nahtaufb_id"};
const char *const kqs_wpsfl_key[] = {"wps_swfolge_id"};
const char *const kqs_z_287_key[] = {"zeugnis_id"};
// One zeugnis_id can have several rows here, told apart by zeugnis_teil_nr: 12 with 1 and 12 with
// 2 are two different rows. qs_z_287 and qs_z_mch use zeugnis_id alone as their key.
const char *const kqs_z_prf_key[] = {"zeugnis_id", "zeugnis_teil_nr"};
const char *const kqs_z_tat_key[] = {"taetigkeit_id"};
const char *const kqs_z_vrl_key[] = {"verlaeng_id"};
const char *const kqs_asme_key[] = {"asme_id"};
const char *const kqs_asme_fk0[] = {"asme_id"};
// asme_id is only the first half of the key of qs_asme_prf, so several of its rows may point to
// one row of qs_asme; a single one is enough to match.
const TDBReferenceDescr kqs_asme_refs[] = {
    {"kv", "qs_asme_prf", kqs_asme_fk0, 1, "qs_asme_prf_R_373"},
};
const char *const kqs_asme_prf_key[] = {"asme_id", "zeugnis_teil_nr"};
const char *const kqs_asme_tat_key[] = {"asme_tat_id"};
const char *const kqs_firma_key[] = {"firma_id"};
const char *const kqs_firma_fk0[] = {"firma_id"};
const TDBReferenceDescr kqs_firma_refs[] = {
    {"kv", "qs_persn", kqs_firma_fk0, 1, "qs_persn_R_387"},
};
const char *const kqs_z_proben_key[] = {"z_probe_id"};
const char *const kqs_z_mch_key[] = {"zeugnis_id"};
const char *const kqs_man_prfstelle_key[] = {"prfstelle_id"};
const char *const kqs_man_rem_key[] = {"rem_id"};
const char *const kqs_pruefer_key[] = {"pruefer_id"};
const char *const kqs_auftr_doku_key[] = {"auftr_doku_id"};

} // namespace

// A row gives the schema and table name, six unused places, the key array with its count, and the
// reference list with its count; a table without references has a null list and 0. For qs_szw that
// means one key column and eleven references. After adding a reference, raise the last number, or
// the new row is never reached by a reader that trusts it. After adding a table, raise
// TableCatalogueCount too: more rows than that do not compile, while fewer leave zeroed rows with
// null names at the end.
const TDBTableDescr TableCatalogue[TableCatalogueCount] = {
    {"kv", "qs_sklageblb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_sklageblb_key, 1, nullptr, 0},
    {"kv", "qs_pqr_doku", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_pqr_doku_key, 1, nullptr, 0},
    {"kv", "qs_auftr", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_auftr_key, 1, kqs_auftr_refs, 2},
    {"kv", "qs_blatt", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_blatt_key, 1, kqs_blatt_refs, 2},
    {"kv", "qs_persn_doku", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_persn_doku_key, 1, nullptr, 0},
    {"kv", "qs_sklage", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_sklage_key, 1, kqs_sklage_refs, 1},
    {"kv", "qs_gas", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_gas_key, 1, kqs_gas_refs, 8},
    {"kv", "qs_config", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_config_key, 1, nullptr, 0},
    {"kv", "qs_kateg", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_kateg_key, 3, nullptr, 0},
    {"kv", "qs_katkl", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_katkl_key, 3, nullptr, 0},
    {"kv", "qs_keysv", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_keysv_key, 1, nullptr, 0},
    {"kv", "qs_logo", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_logo_key, 1, nullptr, 0},
    {"kv", "qs_loblb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_loblb_key, 1, nullptr, 0},
    {"kv", "qs_stoff", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_stoff_key, 1, kqs_stoff_refs, 12},
    {"kv", "qs_naht", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_naht_key, 1, nullptr, 0},
    {"kv", "qs_ntabm", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_ntabm_key, 1, nullptr, 0},
    {"kv", "qs_persn", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_persn_key, 1, kqs_persn_refs, 3},
    {"kv", "qs_peblb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_peblb_key, 1, nullptr, 0},
    {"kv", "qs_szw", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_szw_key, 1, kqs_szw_refs, 11},
    {"kv", "qs_pulvr", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_pulvr_key, 1, kqs_pulvr_refs, 6},
    {"kv", "qs_pqr", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_pqr_key, 1, kqs_pqr_refs, 1},
    {"kv", "qs_pqrwp", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_pqrwp_key, 2, nullptr, 0},
    {"kv", "qs_skizz", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_skizz_key, 1, kqs_skizz_refs, 1},
    {"kv", "qs_skblb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_skblb_key, 1, nullptr, 0},
    {"kv", "qs_tempverl", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_tempverl_key, 1, kqs_tempverl_refs,
     1},
    {"kv", "qs_tempvblb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_tempvblb_key, 1, nullptr, 0},
    {"kv", "qs_wb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_wb_key, 1, nullptr, 0},
    {"kv", "qs_wps", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_wps_key, 1, nullptr, 0},
    {"kv", "qs_wpsna", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_wpsna_key, 1, nullptr, 0},
    {"kv", "qs_wpsfl", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_wpsfl_key, 1, nullptr, 0},
    {"kv", "qs_z_287", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_z_287_key, 1, nullptr, 0},
    {"kv", "qs_z_prf", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_z_prf_key, 2, nullptr, 0},
    {"kv", "qs_z_tat", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_z_tat_key, 1, nullptr, 0},
    {"kv", "qs_z_vrl", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_z_vrl_key, 1, nullptr, 0},
    {"kv", "qs_asme", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_asme_key, 1, kqs_asme_refs, 1},
    {"kv", "qs_asme_prf", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_asme_prf_key, 2, nullptr, 0},
    {"kv", "qs_asme_tat", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_asme_tat_key, 1, nullptr, 0},
    {"kv", "qs_firma", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_firma_key, 1, kqs_firma_refs, 1},
    {"kv", "qs_z_proben", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_z_proben_key, 1, nullptr, 0},
    {"kv", "qs_z_mch", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_z_mch_key, 1, nullptr, 0},
    {"kv", "qs_man_prfstelle", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_man_prfstelle_key, 1, nullptr,
     0},
    {"kv", "qs_man_rem", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_man_rem_key, 1, nullptr, 0},
    {"kv", "qs_pruefer", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_pruefer_key, 1, nullptr, 0},
    {"kv", "qs_auftr_doku", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kqs_auftr_doku_key, 1, nullptr, 0},
};
