// The application's category definitions: their lengths, flags and
// descriptions in both languages, the properties hook and the category list.
#include "support/DeliveredDatabase.h"

#include "welding/shell/u_qs_categ.h"

#include "common2/core/utlLocalize.h"
#include "platform/data/DB.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// Remembers the interface language when it is made and puts it back when it goes out of scope. The
// language is global, so a test that switches it would otherwise change the texts seen by later
// tests; the destructor also runs when an ASSERT leaves the test early.
class LanguageGuard
{
public:
    LanguageGuard() : m_language(GetCurrentLanguage()) {}
    ~LanguageGuard() { SetCurrentLanguage(m_language); }

private:
    quint16 m_language;
};

// The values handed to SetCurrentLanguage. Under 7 the definitions give their German descriptions,
// under 9 the English ones.
constexpr quint16 German = 7;
constexpr quint16 English = 9;

} // namespace

// Compares the definitions with the table row by row, so it fixes their order as well as their
// lengths. A definition added to CategoryDefs needs a row at the same position here.
TEST(CategoryDefs, EveryDefinitionReportsItsLength)
{
    struct Case
    {
        const char *key;
        int length;
    };
    const Case cases[] = {{"K_AUFTRAGSBENENNUNG", 30},
                          {"K_CERT_NAHTAUSF_BW", 20},
                          {"K_CERT_PRFGRUNDL_2004", 40},
                          {"K_CERT_PRFGRUNDL_EN1418", 40},
                          {"K_CERT_PRUEFSTELLE", 100},
                          {"K_CERT_ROBOTER", 20},
                          {"K_CERT_SCHWEINRICHTUNG", 50},
                          {"K_LEGITIMATIONSART", 30},
                          {"K_PQR_ABKUEHLUNG", 30},
                          {"K_PQR_ABNAHME", 30},
                          {"K_PQR_AUSFUEHRUNG", 30},
                          {"K_PQR_AUSFUEHRUNGSART", 20},
                          {"K_PQR_ERSTELLER", 20},
                          {"K_PQR_GLUEHART", 30},
                          {"K_PQR_GUELTIG_DURCH", 20},
                          {"K_PQR_HALBZEUG", 40},
                          {"K_PQR_NAHT_TYP", 20},
                          {"K_PQR_NAHTART", 40},
                          {"K_PQR_PROZESS", 20},
                          {"K_PQR_PRUEFER", 20},
                          {"K_PQR_REGELWERK", 40},
                          {"K_PQR_REVISOR", 20},
                          {"K_PQR_STATUS", 20},
                          {"K_PROZESS", 20},
                          {"K_SCHWEISSERSTATUS", 20},
                          {"K_SCHWEISSPOSITION", 20},
                          {"K_SKIZZE_BEZEICHNUNG", 40},
                          {"K_SKIZZE_LAGENAUFBAU", 40},
                          {"K_SKIZZE_NAHTVORBEREITUNG", 50},
                          {"K_SKIZZE_NORM", 40},
                          {"K_TEIL_HALBZEUG", 20},
                          {"K_UMHUELLUNGSTYP", 10},
                          {"K_WPS_ABNAHMEGESELLSCHAFT", 40},
                          {"K_WPS_ABNAHMEVORSCHRIFT", 40},
                          {"K_WPS_AUSFUEHRUNG", 20},
                          {"K_WPS_AUSFUGEN", 40},
                          {"K_WPS_BADSICHERUNG", 40},
                          {"K_WPS_BEWERTUNGSGRUPPE", 30},
                          {"K_WPS_ERSTELLER", 20},
                          {"K_WPS_HERSTELLER", 50},
                          {"K_WPS_LAGE", 20},
                          {"K_WPS_LICHTBOGENTYP", 40},
                          {"K_WPS_NAHTART", 30},
                          {"K_WPS_NAHTOBERFLBEARB", 30},
                          {"K_WPS_NAHTVORBEREITUNG", 40},
                          {"K_WPS_PENDELBREITE", 0},
                          {"K_WPS_POLARITAET", 30},
                          {"K_WPS_PRUEFER", 20},
                          {"K_WPS_SCHWEISSERPRUEFUNG", 20},
                          {"K_WPS_STATUS", 20},
                          {"K_WPS_TEMPUEBERWACHUNG", 20},
                          {"K_WPS_TROCKNUNG", 50},
                          {"K_WPS_TROPFENUEBERGANG", 40},
                          {"K_WPS_VPVORSCHRIFT", 20},
                          {"K_WPS_WAERMEEINBRINGUNG", 30},
                          {"K_WPS_WB_ZEIT", 20},
                          {"K_WPS_WOLFRAMELEKTRODETYP", 20},
                          {"K_WPS_WURZELBEARBEITUNG", 30},
                          {"K_WST_GRUPPE_EN2004", 5},
                          {"K_WSTNORM_GRUPPE", 20}};
    // This has to be an ASSERT: the loop reads both arrays with one counter, and with different
    // counts it would run past the end of the shorter one.
    ASSERT_EQ(int(std::size(cases)), CategoryDefCount);
    for (int i = 0; i < CategoryDefCount; ++i) {
        EXPECT_STREQ(CategoryDefs[i].key, cases[i].key);
        EXPECT_EQ(CategoryDefLength(CategoryDefs[i]), cases[i].length) << cases[i].key;
        EXPECT_EQ(CategoryDefs[i].categoryTable, nullptr);
        EXPECT_EQ(CategoryDefScale(CategoryDefs[i]), 0);
    }
}

// Checks the answer of each lookup together with the properties it leaves behind. "K_PROZESS" is
// found with length 20, while "k_prozess", different only in case, is not found and has length 0.
// Flags hold kcfMultiLang even for the keys that are not found; K_WST_GRUPPE_EN2004 is the one
// case with kcfNoMultiLang.
TEST(CategoryDefs, PropertiesHookAddsMultiLangAndComparesKeysExactly)
{
    struct Case
    {
        const char *key;
        bool found;
        int length;
        quint32 flags;
    };
    const Case cases[] = {
        {"K_PQR_PROZESS", true, 20, kcfMultiLang}, {"K_WST_GRUPPE_EN2004", true, 5, kcfNoMultiLang},
        {"K_PROZESS", true, 20, kcfMultiLang},     {"K_WPS_PENDELBREITE", true, 0, kcfMultiLang},
        {"k_prozess", false, 0, kcfMultiLang},     {"K_SPRACHE", false, 0, kcfMultiLang},
    };
    for (const Case &c : cases) {
        // Made anew for each key, so that a length or flag left by the lookup before cannot pass
        // for a result of this one.
        TkvcCategoryProperties p;
        EXPECT_EQ(GetCategoryDefProperties(c.key, nullptr, p), c.found) << c.key;
        EXPECT_EQ(p.Length, c.length) << c.key;
        EXPECT_EQ(p.Flags, c.flags) << c.key;
    }
}

TEST(CategoryDefs, DescriptionsFollowTheInterfaceLanguage)
{
    LanguageGuard guard;
    struct Case
    {
        const char *key;
        const char *german;
        const char *english;
    };
    const Case cases[] = {
        {"K_PROZESS", "Prozeßbezeichnung", "Process"},
        {"K_WPS_POLARITAET", "Polarität", "Polarity"},
        {"K_CERT_PRFGRUNDL_2004", "Prüfgrundlage für Schweißer nach 287-1/2004",
         "Standard for welder as in 287-1/2004"},
    };
    for (const Case &c : cases) {
        // Stays null when no definition has the key, and the ASSERT then ends the test before the
        // pointer is used. The keys are compared by their characters, not by their addresses.
        const TkvcCategoryResEx *def = nullptr;
        for (const TkvcCategoryResEx &d : CategoryDefs)
            if (qstrcmp(d.key, c.key) == 0)
                def = &d;
        ASSERT_NE(def, nullptr) << c.key;
        // The same definition is asked twice with only the language changed in between, so
        // description() has to pick the text at the time of the call.
        SetCurrentLanguage(German);
        EXPECT_EQ(def->description(), QString::fromUtf8(c.german));
        SetCurrentLanguage(English);
        EXPECT_EQ(def->description(), QString::fromUtf8(c.english));
    }
}

TEST(CategoryDefs, ListIsSortedByTheDescriptionsOfTheLanguage)
{
    LanguageGuard guard;
    for (quint16 language : {German, English}) {
        SetCurrentLanguage(language);
        // BuildCategoryListTable puts a new data set into this pointer and leaves it to the
        // caller. The unique_ptr frees it at the end of each pass, before the next language builds
        // its own list.
        TDataSet *ds = nullptr;
        ASSERT_TRUE(BuildCategoryListTable(ds, nullptr));
        std::unique_ptr<TDataSet> owner(ds);
        EXPECT_EQ(ds->RecordCount(), CategoryDefCount);
        QStringList seen;
        // Proves that the loop met the category. Without it the check for the empty length would
        // pass unnoticed if the row were missing.
        bool pendelFound = false;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            seen << ds->FieldByName("uebersetzung")->AsString();
            if (ds->FieldByName("begriff")->AsString() == "K_WPS_PENDELBREITE") {
                pendelFound = true;
                // A definition of length 0 appears in the list as an empty field, not as the
                // number 0; K_WST_GRUPPE_EN2004 below shows its 5 as a number.
                EXPECT_TRUE(ds->FieldByName("length_")->IsNull());
            }
            if (ds->FieldByName("begriff")->AsString() == "K_WST_GRUPPE_EN2004") {
                EXPECT_EQ(ds->FieldByName("nomultilang")->AsInteger(), 1);
                EXPECT_EQ(ds->FieldByName("length_")->AsInteger(), 5);
            }
        }
        EXPECT_TRUE(pendelFound);
        // Sorts a copy without regard to case and expects the list to have been in that order
        // already.
        QStringList sorted = seen;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(seen, sorted);
        // Each line checks two things: the text is in the list of its own language and absent from
        // the other one.
        EXPECT_EQ(seen.contains("Process"), language == English);
        EXPECT_EQ(seen.contains("Prozeßbezeichnung"), language == German);
    }
}

TEST(CategoryDefs, UnitInstallsAndClearsTheHooks)
{
    {
        // The application's unit chain starts the unit with every layer below it.
        WeldingUnits units;
        EXPECT_TRUE(bool(AbstractDBProcedures.CategoryPropertiesProc3));
        TkvcCategoryProperties p;
        EXPECT_TRUE(AbstractDBProcedures.CategoryPropertiesProc3("K_PROZESS", nullptr, p));
        EXPECT_EQ(p.Length, 20);
    }
    // The hooks live only as long as the units: leaving the block above has destroyed them and
    // cleared the hook again. From here on the unit is started and ended alone, and ending it
    // leaves no hook behind for later tests.
    EXPECT_FALSE(bool(AbstractDBProcedures.CategoryPropertiesProc3));
    u_qs_categInitialise();
    EXPECT_TRUE(bool(AbstractDBProcedures.GetCategoryListTableProc));
    EXPECT_TRUE(bool(AbstractDBProcedures.CategoryPropertiesProc3));
    u_qs_categFinalise();
    EXPECT_FALSE(bool(AbstractDBProcedures.GetCategoryListTableProc));
    EXPECT_FALSE(bool(AbstractDBProcedures.CategoryPropertiesProc3));
}
