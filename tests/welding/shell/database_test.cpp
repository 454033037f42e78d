// The delivered database: every table of the program, every catalogue entry
// with its key and referring columns, the delivered rows, and the engine's
// case-insensitive text columns.
#include "support/DeliveredDatabase.h"

#include "welding/shell/TableCatalogue.h"
#include "welding/shell/u_qs_categ.h"

#include "platform/jet/JetEngine.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Gives the names in lower case, so what is looked up in the set has to be in lower case too.
QSet<QString> columnsOf(const JetDatabase &db, const QString &table)
{
    QSet<QString> names;
    for (const JetColumnInfo &c : db.columns(table))
        names.insert(c.name.toLower());
    return names;
}

// Opens the delivered file with its key for each test. The connection is declared after the
// database files and so is destroyed, and closed, before them.
class DeliveredDb : public ::testing::Test
{
protected:
    void SetUp() override { db.open(delivered.fileName(), delivered.key(), false); }
    DeliveredDatabase delivered;
    JetDatabase db;
};

} // namespace

TEST_F(DeliveredDb, HoldsEveryTableOfTheProgram)
{
    const QStringList expected = {"qs_config",
                                  "qs_kateg",
                                  "qs_katkl",
                                  "qs_keysv",
                                  "qs_userpr",
                                  "qs_logo",
                                  "qs_loblb",
                                  "qs_help",
                                  "qs_stoff",
                                  "qs_blatt",
                                  "qs_gas",
                                  "qs_pulvr",
                                  "qs_szw",
                                  "qs_skizz",
                                  "qs_skblb",
                                  "qs_sklage",
                                  "qs_sklageblb",
                                  "qs_firma",
                                  "qs_tempverl",
                                  "qs_tempvblb",
                                  "qs_wb",
                                  "qs_ntabm",
                                  "qs_man_prfstelle",
                                  "qs_man_rem",
                                  "qs_pruefer",
                                  "qs_auftr",
                                  "qs_auftr_doku",
                                  "qs_naht",
                                  "qs_wps",
                                  "qs_wpsna",
                                  "qs_wpsfl",
                                  "qs_pqr",
                                  "qs_pqr_doku",
                                  "qs_pqrwp",
                                  "qs_persn",
                                  "qs_peblb",
                                  "qs_persn_doku",
                                  "qs_z_287",
                                  "qs_z_prf",
                                  "qs_z_mch",
                                  "qs_z_tat",
                                  "qs_z_vrl",
                                  "qs_z_proben",
                                  "qs_asme",
                                  "qs_asme_prf",
                                  "qs_asme_tat",
                                  "qs_wpar",
                                  "qs_wpar_anlage",
                                  "qs_wpar_erg_biege",
                                  "qs_wpar_erg_kerb",
                                  "qs_wpar_erg_zug",
                                  "qs_wpar_schw",
                                  "qs_wpar_verl",
                                  "qs_bewert",
                                  "qs_bewert_prf"};
    // Guards the list itself against a lost or added line, so that the number at the end can be
    // trusted as the number of names.
    ASSERT_EQ(expected.size(), 55);
    QStringList tables = db.tableNames();
    for (QString &t : tables)
        t = t.toLower();
    for (const QString &t : expected)
        EXPECT_TRUE(tables.contains(t)) << t.toStdString();
    // Together with the loop above this makes the match exact: all 55 names are there, so with 55
    // tables in total there is no room for another one.
    EXPECT_EQ(tables.size(), 55);
}

// Walks through the catalogue and compares each entry with the real tables, in both directions for
// the key. A wrong entry would otherwise show up only when the program uses it, for example to
// find the rows that refer to one that is to be deleted.
TEST_F(DeliveredDb, EveryCatalogueEntryMatchesTheTables)
{
    ASSERT_EQ(TableCatalogueCount, 44);
    QSet<QString> seen;
    for (const TDBTableDescr &entry : TableCatalogue) {
        const QString table = QString::fromLatin1(entry.table);
        SCOPED_TRACE(table.toStdString());
        EXPECT_STREQ(entry.owner, "kv");
        EXPECT_EQ(entry.keyTable, nullptr);
        EXPECT_EQ(entry.captionField, nullptr);
        // Each table may have only one entry in the catalogue.
        EXPECT_FALSE(seen.contains(table));
        seen.insert(table);
        ASSERT_TRUE(db.tableExists(table));
        QSet<QString> keyCols;
        for (const JetColumnInfo &c : db.columns(table))
            if (c.primaryKey)
                keyCols.insert(c.name.toLower());
        ASSERT_GT(entry.keyColumnCount, 0);
        for (int i = 0; i < entry.keyColumnCount; ++i) {
            EXPECT_TRUE(keyCols.contains(QString::fromLatin1(entry.keyColumns[i]))) << entry.keyColumns[i];
        }
        // The loop showed that each named column belongs to the primary key; the equal number
        // shows that the key has no further column the entry leaves out.
        EXPECT_EQ(keyCols.size(), entry.keyColumnCount);
        for (int r = 0; r < entry.referenceCount; ++r) {
            const TDBReferenceDescr &ref = entry.references[r];
            ASSERT_TRUE(db.tableExists(QString::fromLatin1(ref.table))) << ref.table;
            // A reference needs one column for each column of the key it points to. This is an
            // ASSERT because a differing count makes the column checks below meaningless.
            ASSERT_EQ(ref.fkColumnCount, entry.keyColumnCount);
            const QSet<QString> refCols = columnsOf(db, QString::fromLatin1(ref.table));
            for (int c = 0; c < ref.fkColumnCount; ++c)
                EXPECT_TRUE(refCols.contains(QString::fromLatin1(ref.fkColumns[c])))
                    << ref.table << "." << ref.fkColumns[c];
        }
    }
}

TEST_F(DeliveredDb, OrdersAreReferredToByTheirSeamsAndDocuments)
{
    const TDBTableDescr *order = nullptr;
    for (const TDBTableDescr &entry : TableCatalogue)
        if (qstrcmp(entry.table, "qs_auftr") == 0)
            order = &entry;
    ASSERT_NE(order, nullptr);
    QStringList referring;
    // Orders have a key of one column, so the first referring column is enough to identify the
    // reference, as in "qs_naht.auftrag_id".
    for (int r = 0; r < order->referenceCount; ++r)
        referring << QString::fromLatin1(order->references[r].table) + "." + order->references[r].fkColumns[0];
    EXPECT_TRUE(referring.contains("qs_naht.auftrag_id"));
    EXPECT_TRUE(referring.contains("qs_auftr_doku.auftrag_id"));
}

TEST_F(DeliveredDb, DeliversTheKeyTableTheSampleOrderAndTheProcesses)
{
    // One key-table row for every catalogue table with one "_id" key.
    int idTables = 0;
    // Counts the entries whose key is a single column ending in "_id". Tables with a compound key
    // or another kind of key are left out, as they have no row in qs_keysv.
    for (const TDBTableDescr &entry : TableCatalogue)
        if (entry.keyColumnCount == 1 && QString::fromLatin1(entry.keyColumns[0]).endsWith("_id"))
            ++idTables;
    JetStatement st = db.prepare("SELECT COUNT(*) FROM qs_keysv");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), idTables);

    JetStatement order = db.prepare("SELECT auftrags_nr FROM qs_auftr WHERE auftrag_id = 1");
    ASSERT_TRUE(order.step());
    EXPECT_EQ(order.text(0), "Muster");
    JetStatement maxid = db.prepare("SELECT maxid FROM qs_keysv WHERE table_name = 'qs_auftr'");
    ASSERT_TRUE(maxid.step());
    // The counter matches the highest key delivered: the sample order has auftrag_id 1 and maxid
    // is 1. A lower counter would let a new order collide with the sample.
    EXPECT_EQ(maxid.int64(0), 1);

    // The processes' numbers for the standards, found without regard to case.
    JetStatement p = db.prepare("SELECT uebersetzung FROM qs_kateg WHERE kategorie = 'k_prozess' "
                                "AND sprache = 'en287' AND begriff = 'wig-schweißen'");
    ASSERT_TRUE(p.step());
    // The query spells the category, language and term in lower case on purpose, while the lists
    // below name the same category K_PROZESS.
    EXPECT_EQ(p.text(0), "141");

    // The users table is empty: the first start creates the administrator.
    JetStatement users = db.prepare("SELECT COUNT(*) FROM qs_userpr");
    ASSERT_TRUE(users.step());
    EXPECT_EQ(users.int64(0), 0);
}

TEST_F(DeliveredDb, DeliversThePickListsTheProgramReliesOn)
{
    auto term = [this](const char *category, const char *language, const char *begriff) {
        JetStatement st =
            db.prepare(QStringLiteral("SELECT uebersetzung FROM qs_kateg WHERE kategorie = '%1' "
                                      "AND sprache = '%2' AND begriff = '%3'")
                           .arg(QLatin1String(category), QLatin1String(language), QString::fromUtf8(begriff)));
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    };
    // The languages of the category maintenance's language list, named in both languages.
    struct Case
    {
        const char *category, *language, *begriff, *uebersetzung;
    } cases[] = {
        {"K_SPRACHE", "DE", "DE", "Deutsch"},
        {"K_SPRACHE", "EN", "DE", "German"},
        {"K_SPRACHE", "DE", "EN", "Englisch"},
        {"K_SPRACHE", "EN", "EN", "English"},
        {"K_SPRACHE", "DE", "EN287", "Kurzzeichen der Normen (EN 287)"},
        // Product forms with the codes the range-of-qualification calculation tests.
        {"K_CERT_HALBZEUG", "EN287", "Blech", "P"},
        {"K_CERT_HALBZEUG", "EN287", "Rohr", "T"},
        {"K_CERT_HALBZEUG", "EN", "Rohr", "Pipe"},
        {"K_CERT_HALBZEUG_PA", "EN287", "Blech", "P"},
        {"K_CERT_NAHTAUSF_BW", "DE", "ss nb", "ss nb"},
        {"K_CERT_NAHTAUSF_FW", "DE", "ml", "ml"},
        {"K_SCHWEISSPOSITION", "DE", "H-L045", "H-L045"},
        {"K_PROZESS", "EN287", "MIG mit Fülldraht", "137"},
        {"K_WST_GRUPPE_STAHL", "DE", "9.1", "9.1"},
        {"K_WST_GRUPPE_ALU", "DE", "22.4", "22.4"},
        {"K_WST_GRUPPE_EN2004", "DE", "11.2", "11.2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(term(c.category, c.language, c.begriff), QString::fromUtf8(c.uebersetzung))
            << c.category << " " << c.language << " " << c.begriff;
    // Returns -1 if the query yields no row, which differs from a true count of 0.
    auto count = [this](const QString &sql) {
        JetStatement st = db.prepare(sql);
        return st.step() ? st.int64(0) : -1;
    };
    // The exact numbers catch a lost or doubled group, which the single samples above would miss.
    EXPECT_EQ(count("SELECT COUNT(*) FROM qs_kateg WHERE kategorie = 'K_WST_GRUPPE_STAHL' AND sprache = 'DE'"), 41);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qs_kateg WHERE kategorie = 'K_WST_GRUPPE_ALU' AND sprache = 'DE'"), 14);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qs_kateg WHERE kategorie = 'K_WST_GRUPPE_KUPFER' AND sprache = 'DE'"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qs_kateg WHERE kategorie = 'K_WST_GRUPPE_NICKEL' AND sprache = 'DE'"), 12);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qs_kateg WHERE kategorie = 'K_WST_GRUPPE_TITAN' AND sprache = 'DE'"), 6);
    EXPECT_EQ(term("K_UMHUELLUNGSTYP", "DE", "RB"), QStringLiteral("RB"));
    // Every allowed process has its number for the standards.
    EXPECT_EQ(count("SELECT COUNT(*) FROM qs_kateg WHERE kategorie = 'K_PROZESS' AND sprache = 'EN287' AND "
                    "uebersetzung IN ('111','114','121','125','131','135','136','137','141','15','311')"),
              11);
    // Every translated term has its German master row; the standards' codes
    // (language EN287) also translate the codes a joint text begins with.
    EXPECT_EQ(count("SELECT COUNT(*) FROM qs_kateg t WHERE t.sprache NOT IN ('DE', 'EN287') AND NOT EXISTS (SELECT 1 "
                    "FROM qs_kateg d WHERE d.kategorie = t.kategorie AND d.begriff = t.begriff AND d.sprache = 'DE')"),
              0);
    // Here the code translates to itself: "P" gives "P" just as "Blech" does above, so a text that
    // already starts with the code is understood as well.
    EXPECT_EQ(term("K_CERT_HALBZEUG", "EN287", "P"), QStringLiteral("P"));
    EXPECT_EQ(term("K_CERT_HALBZEUG", "EN287", "T"), QStringLiteral("T"));
}

// Works in two steps: first the smallest length of the columns that store each category, then a
// check of each delivered row against it. If a term is stored in columns of 40 and 20 characters,
// the limit is 20, and a term of 25 characters is reported as too long.
TEST_F(DeliveredDb, EveryDeliveredTermFitsTheColumnsThatStoreIt)
{
    // The narrowest column of each category that stores its terms.
    QHash<QString, int> narrowest;
    // Columns without a positive length set no limit. A category that has only such columns does
    // not get into the table, and its terms are not checked below.
    for (const TkvcCategoryResEx &def : CategoryDefs)
        for (int i = 0; i < def.columnCount; ++i)
            if (def.columns[i].length > 0) {
                const QString key = QLatin1String(def.key);
                narrowest[key] = narrowest.contains(key) ? std::min(narrowest[key], def.columns[i].length)
                                                         : def.columns[i].length;
            }
    QStringList tooLong;
    JetStatement st = db.prepare(QStringLiteral("SELECT kategorie, sprache, begriff, uebersetzung FROM qs_kateg"));
    int rows = 0;
    while (st.step()) {
        ++rows;
        const QString category = st.text(0), language = st.text(1), term = st.text(2), text = st.text(3);
        // The term is what gets stored in the columns, so it is measured against them; the
        // translation is only shown and has its own limit of 50.
        if (narrowest.contains(category) && term.size() > narrowest[category])
            tooLong << QStringLiteral("%1 %2 (%3 > %4)").arg(category, term).arg(term.size()).arg(narrowest[category]);
        // The lists show the texts in fields of 50 characters.
        if (text.size() > 50)
            tooLong << QStringLiteral("%1 %2 text %3 (%4 > 50)").arg(category, language, text).arg(text.size());
    }
    // Without a row the list of faults would be empty too and the test would pass for nothing.
    EXPECT_GT(rows, 0);
    // Comparing with an empty list prints all the terms that are too long at once, instead of
    // stopping at the first.
    EXPECT_EQ(tooLong, QStringList());
}

TEST_F(DeliveredDb, TheProgramsOwnDefaultsAndTheStandardsOfItsRulesAreInTheirLists)
{
    // Requires exactly one German row for the term, so a doubled entry fails just like a missing
    // one.
    auto listed = [this](const char *category, const char *term) {
        JetStatement st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM qs_kateg WHERE kategorie = '%1' AND "
                                                    "sprache = 'DE' AND begriff = '%2'")
                                         .arg(QLatin1String(category), QString::fromUtf8(term)));
        return st.step() && st.int64(0) == 1;
    };
    const struct
    {
        const char *category, *term;
    } cases[] = {
        // What a new certificate fills in itself.
        {"K_CERT_PRFGRUNDL_2004", "EN 287-1"},
        {"K_CERT_PRFGRUNDL_EN1418", "EN 1418"},
        // The standards the range-of-qualification calculators tell apart.
        {"K_CERT_PRFGRUNDL_2004", "EN ISO 9606-2"},
        {"K_CERT_PRFGRUNDL_2004", "EN ISO 9606-3"},
        {"K_CERT_PRFGRUNDL_2004", "EN ISO 9606-4"},
        {"K_CERT_PRFGRUNDL_2004", "EN ISO 9606-5"},
        {"K_CERT_PRFGRUNDL_2004", "EN 287-2"},
        {"K_CERT_PRFGRUNDL_2004", "AD-HP 3"},
        {"K_CERT_PRFGRUNDL_2004", "VdTÜV 1156"},
        // Weld details, joints and product forms as the rules name them.
        {"K_CERT_NAHTAUSF_BW", "bs gg"},
        {"K_CERT_NAHTAUSF_BW", "bs ng"},
        {"K_CERT_NAHTAUSF_BW", "ss gb"},
        {"K_WPS_NAHTART", "Stumpfnaht"},
        {"K_WPS_NAHTART", "Kehlnaht"},
        {"K_PQR_NAHTART", "Stumpfnaht"},
        {"K_TEIL_HALBZEUG", "Blech"},
        {"K_TEIL_HALBZEUG", "Rohr"},
        // The layers of a build-up.
        {"K_WPS_LAGE", "Wurzellage"},
        {"K_WPS_LAGE", "Fülllage"},
        {"K_WPS_LAGE", "Decklage"},
        // Lists a WPS needs from the first day.
        {"K_WPS_POLARITAET", "DC (+)"},
        {"K_WPS_TROPFENUEBERGANG", "Sprühlichtbogen"},
        {"K_WPS_STATUS", "freigegeben"},
        {"K_PQR_STATUS", "freigegeben"},
        {"K_SCHWEISSERSTATUS", "aktiv"},
        {"K_WPS_ABNAHMEVORSCHRIFT", "EN ISO 15614-1"},
        {"K_PQR_REGELWERK", "EN ISO 15614-1"},
        // Every process under a name that fits the process columns.
        {"K_PROZESS", "E-Handschweißen"},
        {"K_PROZESS", "MAG mit Fülldraht"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(listed(c.category, c.term)) << c.category << " " << c.term;
}

// Checks the declared types and then what the comparison does: the row is written as 'X5CrNi18-10'
// and found as 'x5crni18-10'.
TEST_F(DeliveredDb, TextColumnsKeepTheirLengthsAndCompareWithoutCase)
{
    QHash<QString, QString> types;
    for (const JetColumnInfo &c : db.columns("qs_stoff"))
        types.insert(c.name, c.declType.toUpper());
    EXPECT_EQ(types.value("bezeichnung"), "VARCHAR(40)");
    EXPECT_EQ(types.value("werkstoff_id"), "INTEGER");
    for (const JetColumnInfo &c : db.columns("qs_config"))
        if (c.name == "config_key") {
            EXPECT_EQ(c.declType.toUpper(), "VARCHAR(250)");
            EXPECT_TRUE(c.notNull);
        }
    db.execute("INSERT INTO qs_stoff (werkstoff_id, bezeichnung) VALUES (1, 'X5CrNi18-10')");
    JetStatement st = db.prepare("SELECT COUNT(*) FROM qs_stoff WHERE bezeichnung = 'x5crni18-10'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 1);
}

TEST_F(DeliveredDb, DateColumnsCompareAsDatesAndTextsInGermanOrder)
{
    // Prepared once and used for all rows. The parameters are numbered from 0, and reset() makes
    // the statement ready for the next row.
    JetStatement ins = db.prepare("INSERT INTO qs_blatt (normblatt_id, ausgabedatum, norm) VALUES (?, ?, ?)");
    const struct
    {
        int id;
        QDate date;
        const char *norm;
    } rows[] = {{1, QDate(2004, 6, 15), "Zulassung"},
                {2, QDate(2004, 6, 16), "Änderung"},
                {3, QDate(2003, 1, 2), "Anhang"}};
    for (const auto &r : rows) {
        ins.reset();
        ins.bindInt64(0, r.id);
        ins.bindValue(1, r.date);
        ins.bindText(2, QString::fromUtf8(r.norm));
        ins.execute();
    }
    // Collects the first column of the result in the order it arrives, so the same helper checks
    // both the filter and the sorting.
    auto ids = [this](const char *sql) {
        QStringList out;
        JetStatement st = db.prepare(QString::fromUtf8(sql));
        while (st.step())
            out << st.text(0);
        return out;
    };
    // The column is bound as a date, yet a plain date text has to match it. Row 1 is equal to it,
    // row 2 is one day later and row 3 lies in the year before, so "=" gives 1 and ">" gives 2.
    EXPECT_EQ(ids("SELECT normblatt_id FROM qs_blatt WHERE ausgabedatum = '2004-06-15'"), QStringList{"1"});
    EXPECT_EQ(ids("SELECT normblatt_id FROM qs_blatt WHERE ausgabedatum > '2004-06-15' ORDER BY 1"), QStringList{"2"});
    // German order treats Ä like A: "Änderung" comes before "Anhang" because d comes before h.
    // Sorted by character codes, Ä would land after Z and give 3, 1, 2.
    EXPECT_EQ(ids("SELECT normblatt_id FROM qs_blatt ORDER BY norm"),
              (QStringList{"2", "3", "1"})); // Änderung, Anhang, Zulassung
}

TEST(DeliveredDbKey, TheFileOpensOnlyWithItsKey)
{
    DeliveredDatabase delivered;
    JetDatabase db;
    try {
        db.open(delivered.fileName(), QStringLiteral("wrong-key"), false);
        // Reached only if open() accepted the wrong key. The exception is caught by hand, and not
        // with EXPECT_THROW, because its message is checked as well.
        FAIL() << "opened with a wrong key";
    } catch (const EJetError &e) {
        // The message may end up in a log or on the screen and must not repeat the key that was
        // tried.
        EXPECT_FALSE(e.Message().contains("wrong-key"));
    }
    EXPECT_THROW(db.open(delivered.fileName(), QString(), false), EJetError);
}

TEST_F(DeliveredDb, TakeoverOnlyTablesCarryTheColumnsTheProgramReads)
{
    // The old-data takeover copies these tables whole, matching columns by
    // name; the program itself reads only these columns of them.
    const struct
    {
        const char *table;
        QStringList columns;
    } cases[] = {
        {"qs_tempverl", {"tempverlauf_id", "bild_nr", "variante"}},
        {"qs_tempvblb", {"tempverlauf_id"}},
        {"qs_wb", {"wb_id", "werkstoff_1", "werkstoff_2", "werkstoff_id"}},
        {"qs_ntabm", {"naht_abm_id"}},
        {"qs_man_prfstelle", {"prfstelle_id"}},
        {"qs_man_rem", {"rem_id"}},
        {"qs_pruefer", {"pruefer_id"}},
        {"qs_pqrwp", {"wps_revision", "pqr_id"}},
        {"qs_z_proben", {"z_probe_id", "schweisser_id", "werkstoff_1", "werkstoff_2", "szw_1", "szw_2"}},
        {"qs_asme", {"asme_id", "schweisser_id", "werkstoff_1", "werkstoff_2"}},
        {"qs_asme_prf", {"asme_id", "zeugnis_teil_nr", "schutzgas", "szw_1", "szw_2", "szw_3"}},
        {"qs_asme_tat", {"asme_tat_id"}},
    };
    // Only the presence of the named columns is checked. The tables may have more, which the
    // takeover copies along when the old table has a column of the same name.
    for (const auto &c : cases) {
        const QSet<QString> have = columnsOf(db, QLatin1String(c.table));
        for (const QString &column : c.columns)
            EXPECT_TRUE(have.contains(column)) << c.table << "." << column.toStdString();
    }
}

namespace {

// The column each index of a table leads with, by the engine's own account.
QSet<QString> leadingIndexColumns(JetDatabase &db, const QString &table)
{
    // Asks SQLite for the indexes of the table, whose names are in column 1 of the list, and then
    // for the columns of each index. The row with position 0 holds the first one. An index over
    // wps_nr and revision thus gives only wps_nr, because a search by revision alone could not use
    // it.
    QSet<QString> leading;
    JetStatement list = db.prepareNative("PRAGMA index_list(" + table + ")");
    while (list.step()) {
        JetStatement info = db.prepareNative("PRAGMA index_info(" + list.text(1) + ")");
        while (info.step())
            if (info.int64(0) == 0)
                leading.insert(info.text(2).toLower());
    }
    return leading;
}

} // namespace

// A child list, a lookup and the check before a delete find their rows through
// an index instead of reading the whole table.
TEST_F(DeliveredDb, EveryReferringColumnLeadsAnIndex)
{
    // For a reference of several columns only the first one is checked, as it decides whether an
    // index can be used to find the rows.
    for (const TDBTableDescr &entry : TableCatalogue)
        for (int r = 0; r < entry.referenceCount; ++r) {
            const TDBReferenceDescr &ref = entry.references[r];
            EXPECT_TRUE(
                leadingIndexColumns(db, QString::fromLatin1(ref.table)).contains(QString::fromLatin1(ref.fkColumns[0])))
                << ref.table << "." << ref.fkColumns[0];
        }
    // The child lists of the windows, which the catalogue does not name.
    const std::pair<const char *, const char *> children[] = {
        {"qs_wpsna", "wps_id"},     {"qs_wpsfl", "wps_nahtaufb_id"}, {"qs_wps", "naht_id"},
        {"qs_z_tat", "zeugnis_id"}, {"qs_z_vrl", "zeugnis_id"},      {"qs_persn_doku", "schweisser_id"},
        {"qs_pqr_doku", "pqr_id"},  {"qs_sklage", "skizze_id"},      {"qs_pqrwp", "pqr_id"},
        {"qs_asme_tat", "asme_id"}, {"qs_bewert_prf", "bewert_id"},
    };
    for (const auto &[table, column] : children)
        EXPECT_TRUE(leadingIndexColumns(db, QString::fromLatin1(table)).contains(QLatin1String(column)))
            << table << "." << column;
}

// Guards the speed of the lists. A changed ORDER BY needs an index with the same columns in the
// same order, or SQLite sorts the rows itself and the test names the query.
TEST_F(DeliveredDb, TheWindowsListsAreOrderedThroughAnIndex)
{
    // The engine's plan for the order of a list names an index, not a sort of its own.
    const char *const lists[] = {
        "SELECT * FROM qs_wps ORDER BY wps_nr, revision",
        // The WPS window's list of one kind and order: the WPS of the kind in
        // their order, not every seam of the order sorted afterwards.
        "SELECT N.naht_id, W.wps_nr FROM qs_naht N INNER JOIN qs_wps W ON N.naht_id = W.naht_id"
        " WHERE N.auftrag_id = 1 AND W.wps_type = 'S' ORDER BY W.wps_nr, W.revision",
        "SELECT * FROM qs_pqr ORDER BY pqr_nr, pqr_revision",
        "SELECT * FROM qs_persn ORDER BY nachname, vorname, schweisser_nr",
        "SELECT * FROM qs_auftr ORDER BY auftrags_nr",
        "SELECT P.schweisser_id, (SELECT MIN(Z.gueltig_aktuell) FROM qs_z_287 Z"
        " WHERE Z.schweisser_id = P.schweisser_id) FROM qs_persn P",
    };
    for (const char *sql : lists) {
        JetStatement plan = db.prepareNative(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(sql));
        QStringList steps;
        // Column 3 of the plan holds the readable description of each step; the steps are joined
        // so that both checks see the whole plan.
        while (plan.step())
            steps << plan.text(3);
        const QString text = steps.join(QStringLiteral(" | "));
        EXPECT_TRUE(text.contains(QLatin1String("INDEX"))) << sql << ": " << text.toStdString();
        // SQLite names a temporary B-tree in the plan when it has to sort the rows itself. An
        // index may be used for the search and the result still be sorted, so finding "INDEX"
        // alone would not be enough.
        EXPECT_FALSE(text.contains(QLatin1String("TEMP B-TREE"))) << sql << ": " << text.toStdString();
    }
}
