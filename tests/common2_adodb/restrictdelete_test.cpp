// Refusing to delete referenced records, on a real database file with a small
// catalogue: through a query, through a joined view, and the report's texts.
#include "CatalogueFixture.h"

#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlRestrictDelete.h"
#include "platform/data/Provider.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

using namespace catalogue;

namespace {

struct ShownReport
{
    int count = 0;
    QString caption, text, fileName, settingsKey;
};

class RestrictDelete : public CatalogueDatabase
{
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        m_savedDlg = AbstractProcedures.SaveTextDlgProc;
        AbstractProcedures.SaveTextDlgProc = [this](QWidget *, const QString &caption, const QString &text,
                                                    const QString &fileName, const QString &key) {
            ++shown.count;
            shown.caption = caption;
            shown.text = text;
            shown.fileName = fileName;
            shown.settingsKey = key;
        };
        db.framework()->IsRestrictedDeleteFunction = [](QObject *dataSet) {
            return IsRestrictedDelete(kCatalogue, kCount, dataSet);
        };
        query.SetConnection(db.connection());
    }
    void TearDown() override
    {
        AbstractProcedures.SaveTextDlgProc = m_savedDlg;
        CatalogueDatabase::TearDown();
    }
    void openAt(const QString &sql, const char *keyField, int key)
    {
        query.Close();
        query.SetSQLText(sql);
        query.Open();
        ASSERT_TRUE(query.Locate(QString::fromLatin1(keyField), key));
    }

    TmmADOQuery query;
    ShownReport shown;

private:
    TSaveTextDlgProc m_savedDlg;
};

const QString kStars = QString(31, QLatin1Char('*'));

TEST_F(RestrictDelete, ReferencedMaterialThroughAQueryIsRefusedWithTheExactReport)
{
    struct Case
    {
        quint16 language;
        QString caption;
        QString text;
    };
    const Case cases[] = {
        {7, QStringLiteral("Datensatz wird verwendet und darf nicht gelöscht werden"),
         QStringLiteral("\r\nWerkstoff: S235\r\n") + kStars
             + QStringLiteral("\r\nwird verwendet in:\r\n"
                              "\r\nModul WPS:\r\n"
                              "    Fenster Schweißanweisungen:\r\n            Datensätz(e):\r\n"
                              "            WPS: W-1\r\n            WPS: W-2\r\n"
                              "\r\nModul Aufträge:\r\n"
                              "    Fenster Auftrag\r\n"
                              "        Fenster Nähte:\r\n            Datensätz(e):\r\n            N-1\r\n")},
        {9, QStringLiteral("Dataset is in use and cannot be deleted"),
         QStringLiteral("\r\nMaterial: S235\r\n") + kStars
             + QStringLiteral("\r\nis used in"
                              "\r\nModule WPS:\r\n"
                              "    Window Welding procedures:\r\n            Record(s):\r\n"
                              "            WPS: W-1\r\n            WPS: W-2\r\n"
                              "\r\nModule Orders:\r\n"
                              "    Window Order\r\n"
                              "        Window Seams:\r\n            Record(s):\r\n            N-1\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        SetCurrentLanguage(c.language);
        shown = ShownReport();
        // Tabs around the table name are white space like blanks.
        openAt(QStringLiteral("SELECT *\tFROM\tkv.qs_werkstoff\tORDER BY werkstoff_id"), "werkstoff_id", 1);
        EXPECT_TRUE(IsDeleteRestricted(&query));
        EXPECT_EQ(shown.count, 1);
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.fileName, QStringLiteral("Loeschen.txt"));
        EXPECT_EQ(shown.settingsKey, QStringLiteral("RestrictedFile"));
    }
}

TEST_F(RestrictDelete, UnreferencedRowsAndUnknownTablesAreNeverRefused)
{
    // A material nobody uses, a table without references, a table missing from the catalogue.
    native(QStringLiteral("INSERT INTO qs_werkstoff VALUES (3, 'S460')"));
    openAt(QStringLiteral("SELECT * FROM kv.qs_werkstoff"), "werkstoff_id", 3);
    EXPECT_FALSE(IsDeleteRestricted(&query));
    openAt(QStringLiteral("SELECT * FROM kv.qs_naht"), "naht_id", 1);
    EXPECT_FALSE(IsDeleteRestricted(&query));
    native(QStringLiteral("CREATE TABLE qs_other (other_id INTEGER, werkstoff_id INTEGER);"
                          "INSERT INTO qs_other VALUES (1, 1)"));
    openAt(QStringLiteral("SELECT * FROM kv.qs_other"), "other_id", 1);
    EXPECT_FALSE(IsDeleteRestricted(&query));
    EXPECT_EQ(shown.count, 0);
}

TEST_F(RestrictDelete, ReferencedRowThroughAJoinedViewIsRefused)
{
    SetCurrentLanguage(9);
    TmmADOQuery viewQuery;
    viewQuery.SetConnection(db.connection());
    viewQuery.SetSQLText(QStringLiteral("SELECT w.wps_id, w.wps_nr, w.werkstoff_id, m.name FROM kv.qs_wps w "
                                        "INNER JOIN kv.qs_werkstoff m ON w.werkstoff_id = m.werkstoff_id "
                                        "ORDER BY w.wps_id"));
    TDataSetProvider provider;
    provider.SetDataSet(&viewQuery);
    TkvcStdDBClientDataSet view;
    view.SetProvider(&provider);
    TkvcStdDBUpdateObject updateObject;
    // The material row is not deleted with the WPS, so its users do not count.
    updateObject.SetkvcUsedTables(
        {QStringLiteral("qs_wps,W,wps_id"), QStringLiteral("nodelete:qs_werkstoff,M,werkstoff_id")});
    view.SetUpdateObject(&updateObject);
    view.Open();
    ASSERT_TRUE(view.Locate(QStringLiteral("wps_id"), 1));
    EXPECT_TRUE(IsDeleteRestricted(&view));
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.text, QStringLiteral("\r\nWPS: W-1\r\n") + kStars
                              + QStringLiteral("\r\nis used in\r\nModule Orders:\r\n    Window Order\r\n"
                                               "        Window Seams:\r\n            Record(s):\r\n"
                                               "            N-1\r\n"));

    // WPS 2 is used by nobody.
    shown = ShownReport();
    ASSERT_TRUE(view.Locate(QStringLiteral("wps_id"), 2));
    EXPECT_FALSE(IsDeleteRestricted(&view));
    EXPECT_EQ(shown.count, 0);

    // Without an update object the provider's query names the table.
    view.SetUpdateObject(nullptr);
    ASSERT_TRUE(view.Locate(QStringLiteral("wps_id"), 1));
    EXPECT_TRUE(IsDeleteRestricted(&view));
}

TEST_F(RestrictDelete, AtMostTwentyRowsPerReferenceAreListed)
{
    QString sql;
    for (int i = 10; i < 35; ++i)
        sql += QStringLiteral("INSERT INTO qs_naht (naht_id, naht_nr, werkstoff_id) VALUES (%1, 'N-%1', 2);").arg(i);
    native(sql);
    openAt(QStringLiteral("SELECT * FROM kv.qs_werkstoff"), "werkstoff_id", 2);
    EXPECT_TRUE(IsDeleteRestricted(&query));
    EXPECT_EQ(shown.text.count(QStringLiteral("            N-")), 20);
    EXPECT_TRUE(shown.text.contains(QStringLiteral("N-29\r\n")));
    EXPECT_FALSE(shown.text.contains(QStringLiteral("N-30\r\n")));
}

TEST_F(RestrictDelete, RowsTheEventMarksHiddenCountButAreNotListed)
{
    SetCurrentLanguage(7);
    int asked = 0;
    db.framework()->GetReferenceDescrFunction = [&](const QString &owner, const QString &table, QObject *,
                                                    TDataPosition &position) {
        ++asked;
        EXPECT_EQ(owner, QStringLiteral("kv"));
        if (table == QLatin1String("qs_werkstoff"))
            return false; // the deleted record is described by the catalogue
        position.State = 2;
        return true;
    };
    openAt(QStringLiteral("SELECT * FROM kv.qs_werkstoff"), "werkstoff_id", 1);
    EXPECT_TRUE(IsDeleteRestricted(&query));
    EXPECT_EQ(shown.text,
              QStringLiteral("\r\nWerkstoff: S235\r\n") + kStars + QStringLiteral("\r\nwird verwendet in:\r\n"));
    EXPECT_EQ(asked, 5); // W-1 twice, W-2, N-1, and the material itself

    // A table text from the event stays when it leaves the rest to the catalogue.
    db.framework()->GetReferenceDescrFunction = [](const QString &, const QString &table, QObject *,
                                                   TDataPosition &position) {
        if (table == QLatin1String("qs_naht"))
            position.TableText = QStringLiteral("Tabelle");
        return false;
    };
    EXPECT_TRUE(IsDeleteRestricted(&query));
    EXPECT_TRUE(shown.text.contains(QStringLiteral("    Fenster Auftrag\r\n        Tabelle Nähte:\r\n")))
        << shown.text.toStdString();
}

TEST_F(RestrictDelete, ReferenceConditionAndCatalogueLookups)
{
    openAt(QStringLiteral("SELECT * FROM kv.qs_werkstoff"), "werkstoff_id", 1);
    EXPECT_EQ(BuildReferenceWhere({QStringLiteral("werkstoff2_id")}, {QStringLiteral("werkstoff_id")}, &query),
              QStringLiteral("werkstoff2_id=1"));
    try {
        BuildReferenceWhere({QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("werkstoff_id")}, &query);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("a_fkcols<>a_pkcols"));
    }

    const TDBTableDescr *entry = nullptr;
    EXPECT_TRUE(FindTableDescr(kCatalogue, kCount, QStringLiteral("KV.QS_WPS"), entry));
    EXPECT_EQ(entry, &kCatalogue[1]);
    EXPECT_TRUE(FindTableDescr(kCatalogue, kCount, QStringLiteral("qs_naht"), entry)); // default owner
    EXPECT_FALSE(FindTableDescr(kCatalogue, kCount, QStringLiteral("dbo.qs_naht"), entry));
    QStringList columns;
    EXPECT_TRUE(GetPrimaryKeyColumns(kCatalogue, kCount, QStringLiteral("kv.qs_pair"), columns));
    EXPECT_EQ(columns, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(GetPrimaryKeyColumns(kCatalogue, kCount, QStringLiteral("kv.qs_none"), columns));
}

TEST_F(RestrictDelete, DescribingARowOfATableMissingFromTheCatalogue)
{
    SetCurrentLanguage(9);
    native(QStringLiteral("CREATE TABLE qs_x (x_id INTEGER, leer TEXT(5), titel TEXT(20));"
                          "INSERT INTO qs_x VALUES (5, NULL, 'Titel');"
                          "CREATE TABLE qs_y (y_id INTEGER, leer TEXT(5));"
                          "INSERT INTO qs_y VALUES (7, NULL);"));
    openAt(QStringLiteral("SELECT * FROM kv.qs_x"), "x_id", 5);
    TDataPosition position;
    EXPECT_FALSE(GetDataPosition(kCatalogue, kCount, QStringLiteral("kv"), position, &query, QStringLiteral("qs_x")));
    EXPECT_EQ(position.Window, QStringLiteral("(using table 'qs_x')"));
    EXPECT_EQ(position.RecordText, QStringLiteral("Titel"));
    EXPECT_TRUE(position.Module.isEmpty());

    SetCurrentLanguage(7);
    openAt(QStringLiteral("SELECT * FROM kv.qs_y"), "y_id", 7);
    EXPECT_FALSE(GetDataPosition(kCatalogue, kCount, QStringLiteral("kv"), position, &query, QStringLiteral("qs_y")));
    EXPECT_EQ(position.Window, QStringLiteral("(nutze Tabelle 'qs_y')"));
    EXPECT_EQ(position.RecordText, QStringLiteral("7")); // no text field holds a value
}

TEST(SearchResultsText, GroupsWithoutDuplicatesInOrderOfFirstAddition)
{
    const quint16 saved = GetCurrentLanguage();
    SetCurrentLanguage(9);
    SearchResults results;
    QString text = QStringLiteral("head");
    EXPECT_FALSE(results.AsText(text));
    EXPECT_EQ(text, QStringLiteral("head"));
    auto add = [&](const char *module, const char *up, const char *window, const char *record) {
        TDataPosition p;
        p.Module = QString::fromLatin1(module);
        p.UpWindow = QString::fromLatin1(up);
        p.Window = QString::fromLatin1(window);
        p.RecordText = QString::fromLatin1(record);
        results.AddPosition(p);
    };
    add("B", "", "w1", "r1");
    add("A", "", "w2", "r2");
    add("B", "", "w1", "r1");
    add("B", "", "w1", "r3");
    EXPECT_TRUE(results.AsText(text));
    EXPECT_EQ(text, QStringLiteral("head\r\nModule B:\r\n    Window w1:\r\n            Record(s):\r\n"
                                   "            r1\r\n            r3\r\n"
                                   "\r\nModule A:\r\n    Window w2:\r\n            Record(s):\r\n"
                                   "            r2\r\n"));
    SetCurrentLanguage(saved);
}

} // namespace
