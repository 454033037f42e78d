/*
 * Describes a small schema as constant tables and builds a matching database for a test. Text
 * functions, key column lists and reference lists come first because the table array at the end
 * points to them and repeats their lengths as plain numbers. The fixture then creates the tables
 * and rows through a separate engine on the test database's file. It also remembers the current
 * language and puts it back afterwards, so a test may switch it freely.
 */
#pragma once
// A small table catalogue of materials, WPS and seams over a real database
// file, shared by the tests of the restricted delete, the key-table
// synchronisation and the record copying.
#include "support/AdoTestDatabase.h"

#include "common2/core/utlLocalize.h"
#include "common2/db/utlDatabaseDescr.h"
#include "platform/jet/JetEngine.h"

#include <gtest/gtest.h>

namespace catalogue {

// The descriptions hold pointers to these functions instead of finished strings, so a text is
// produced when it is asked for, not when the arrays are initialised.
inline QString materialModule()
{
    return LangText(QStringLiteral("Stammdaten"), QStringLiteral("Master data"));
}
inline QString materialWindow()
{
    return LangText(QStringLiteral("Werkstoffe"), QStringLiteral("Materials"));
}
inline QString materialRecord()
{
    return LangText(QStringLiteral("Werkstoff"), QStringLiteral("Material"));
}
inline QString wpsModule()
{
    return QStringLiteral("WPS");
}
inline QString wpsWindow()
{
    return LangText(QStringLiteral("Schweißanweisungen"), QStringLiteral("Welding procedures"));
}
inline QString wpsRecord()
{
    return QStringLiteral("WPS");
}
inline QString orderModule()
{
    return LangText(QStringLiteral("Aufträge"), QStringLiteral("Orders"));
}
inline QString orderUpWindow()
{
    return LangText(QStringLiteral("Auftrag"), QStringLiteral("Order"));
}
inline QString seamWindow()
{
    return LangText(QStringLiteral("Nähte"), QStringLiteral("Seams"));
}

inline const char *const kMaterialKey[] = {"werkstoff_id"};
inline const char *const kWpsKey[] = {"wps_id"};
inline const char *const kSeamKey[] = {"naht_id"};
inline const char *const kPairKey[] = {"a", "b"};
inline const char *const kNameKey[] = {"name"};
inline const char *const kFkMaterial[] = {"werkstoff_id"};
inline const char *const kFkMaterial2[] = {"werkstoff2_id"};
inline const char *const kFkWps[] = {"wps_id"};

// Both material columns of qs_wps are listed separately, so a WPS can refer to one material twice.
// With the fixture's rows, material 1 is found once through werkstoff_id, twice through
// werkstoff2_id and once in qs_naht.
inline const TDBReferenceDescr kMaterialRefs[] = {
    {"kv", "qs_wps", kFkMaterial, 1, "fk_wps_werkstoff"},
    {"kv", "qs_wps", kFkMaterial2, 1, "fk_wps_werkstoff2"},
    {"kv", "qs_naht", kFkMaterial, 1, "fk_naht_werkstoff"},
};
inline const TDBReferenceDescr kWpsRefs[] = {
    {"kv", "qs_naht", kFkWps, 1, "fk_naht_wps"},
};

// The number after each key or reference list must equal that array's length, here 3 for
// kMaterialRefs and 1 for kWpsRefs. Nothing checks it at compile time.
inline const TDBTableDescr kCatalogue[] = {
    {"kv", "qs_werkstoff", nullptr, materialModule, nullptr, materialWindow, materialRecord, "name", kMaterialKey, 1,
     kMaterialRefs, 3},
    {"kv", "qs_wps", nullptr, wpsModule, nullptr, wpsWindow, wpsRecord, "wps_nr", kWpsKey, 1, kWpsRefs, 1},
    {"kv", "qs_naht", nullptr, orderModule, orderUpWindow, seamWindow, nullptr, nullptr, kSeamKey, 1, nullptr, 0},
    {"kv", "qs_pair", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kPairKey, 2, nullptr, 0},
    {"kv", "qs_lage", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kNameKey, 1, nullptr, 0},
};
inline constexpr int kCount = int(sizeof(kCatalogue) / sizeof(kCatalogue[0]));

} // namespace catalogue

// The database of the catalogue: a material used by two WPS (one of them
// through both of its material columns) and by a seam, which also uses WPS 1.
class CatalogueDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ALTER statements need qs_wps to exist already, and they must run before the inserts
        // that fill the new columns. WPS 2 is used by no seam, and the seam's pos stays NULL.
        native(QStringLiteral(
            "CREATE TABLE qs_werkstoff (werkstoff_id INTEGER PRIMARY KEY, name TEXT(40) COLLATE JETTEXT);"
            "ALTER TABLE qs_wps ADD COLUMN werkstoff_id INTEGER;"
            "ALTER TABLE qs_wps ADD COLUMN werkstoff2_id INTEGER;"
            "CREATE TABLE qs_naht (naht_id INTEGER PRIMARY KEY, naht_nr TEXT(20) COLLATE JETTEXT, wps_id INTEGER,"
            " werkstoff_id INTEGER, pos INTEGER);"
            "CREATE TABLE qs_lage (name TEXT(20) COLLATE JETTEXT PRIMARY KEY);"
            "INSERT INTO qs_werkstoff VALUES (1, 'S235');"
            "INSERT INTO qs_werkstoff VALUES (2, 'S355');"
            "INSERT INTO qs_wps (wps_id, wps_nr, werkstoff_id, werkstoff2_id) VALUES (1, 'W-1', 1, 1);"
            "INSERT INTO qs_wps (wps_id, wps_nr, werkstoff_id, werkstoff2_id) VALUES (2, 'W-2', 2, 1);"
            "INSERT INTO qs_naht (naht_id, naht_nr, wps_id, werkstoff_id) VALUES (1, 'N-1', 1, 1);"));
        m_language = GetCurrentLanguage();
    }
    void TearDown() override { SetCurrentLanguage(m_language); }

    void native(const QString &sql) const
    {
        // The engine is local, so this second access to the file ends with the call.
        JetDatabase engine;
        engine.open(db.fileName(), QString(), false);
        engine.executeNative(sql);
    }

    AdoTestDatabase db;

private:
    quint16 m_language = 7;
};
