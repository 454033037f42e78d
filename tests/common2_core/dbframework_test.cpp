// The database framework component: the properties derived from the vendor,
// table names, date literals after the database's date format, the setters
// that keep options and properties in step, registration and hooks.
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlKvcQueryState.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// EncodeDate counts the month from 1, so 6 is June and matches the "JUN" and "06" in the expected
// texts.
const TDateTime kJune15 = EncodeDate(2004, 6, 15);
// The date is the whole part and the time the fraction of a day, so the sum is 13:45:30 on the
// same day as kJune15.
const TDateTime kJune15Afternoon = EncodeDate(2004, 6, 15) + EncodeTime(13, 45, 30, 0);

class DBFramework : public ::testing::Test
{
protected:
    void SetUp() override { fw = std::make_unique<TkvcDBFramework>(); }
    void TearDown() override
    {
        // The framework goes first, while the hooks are still in place. The hooks are global and
        // would otherwise carry one test's dialect into the next.
        fw.reset();
        AbstractDBProcedures.DateToSQLProc = nullptr;
        AbstractDBProcedures.DateTimeToSQLProc = nullptr;
    }
    // Sets the owner before the vendor, so that it is already known when the vendor's properties
    // and options are derived. Tests call it repeatedly on one framework to switch between
    // vendors.
    void use(TDatabaseVendor vendor, const QString &owner = QStringLiteral("kv"))
    {
        fw->SetDefaultTableOwner(owner);
        fw->SetDatabaseVendor(vendor);
    }
    std::unique_ptr<TkvcDBFramework> fw;
};

// A dataset stand-in that offers the operation-state interface.
class StatefulDataSet : public QObject, public IKvcQueryState
{
public:
    quint32 GetOperationState() const override { return 0; }
    TkvcQueryOptions GetkvcOptions() const override { return options; }
    void SetkvcOptions(TkvcQueryOptions o) override { options = o; }
    void RecalcBufferFields() override {}
    TkvcQueryOptions options;
};

} // namespace

TEST_F(DBFramework, StartValuesAndRegistration)
{
    // Constructing the framework is enough to register it in FrameworkGlobals. Destroying it
    // clears the entry, after which the free functions fall back to dvSybase and an empty property
    // set.
    EXPECT_EQ(FrameworkGlobals.DBFramework, fw.get());
    EXPECT_EQ(fw->DatabaseVendor(), dvSybase);
    EXPECT_EQ(fw->defaultDecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(fw->defaultFloatPrecision, 2);
    EXPECT_EQ(fw->DatabaseProperties(), TDatabaseProperties());
    EXPECT_EQ(fw->Options(), TkvcDBFrameworkOptions());
    fw.reset();
    EXPECT_EQ(FrameworkGlobals.DBFramework, nullptr);
    EXPECT_EQ(GetDatabaseVendor(nullptr), dvSybase);
    EXPECT_EQ(GetDatabaseProperties(nullptr), TDatabaseProperties());
}

TEST_F(DBFramework, PropertiesDerivedFromTheVendor)
{
    // The flags in "on" must be set and those in "off" must be clear; a flag in neither is not
    // checked. For dvOracle8, for example, upper case must be on and dprNoOwner off, while
    // dprNo0Date is left open.
    struct Case
    {
        TDatabaseVendor vendor;
        TDatabaseProperties on;
        TDatabaseProperties off;
        bool removeOwner;
    };
    const TDatabaseProperties upper(dprUpperCaseTablename);
    const TDatabaseProperties noOwner(dprNoOwner);
    const Case cases[] = {
        {dvSybase, {}, upper | noOwner, false},
        {dvParadox, {}, upper | noOwner, false},
        {dvMSSQL, {}, upper | noOwner, false},
        {dvPervasive, noOwner, upper, true},
        {dvMSJet, noOwner, upper, true},
        {dvOracle, upper | dprNo0Date | dprWhereStringAsString, noOwner, false},
        {dvSAP, upper | dprNo0Date | dprWhereStringAsString, noOwner, false},
        {dvDB2, upper | dprNo0Date | dprWhereStringAsString, noOwner, false},
        {dvOracle8, upper, noOwner, false},
        {dvInterBase, upper | noOwner, {}, true},
        {dvMySQL, noOwner | dprUpdateDateAsString, upper, true},
        {dvABAP, upper | dprCaseSensitiveTablename | dprCaseSensitiveData | noOwner, {}, true},
    };
    for (const Case &c : cases) {
        // A fresh framework for each vendor keeps flags derived for the previous one from hiding a
        // missing or surplus flag.
        fw = std::make_unique<TkvcDBFramework>();
        use(c.vendor);
        const TDatabaseProperties p = fw->DatabaseProperties();
        // Masking with c.on leaves only the demanded flags, so the comparison fails if one of
        // several is missing, not just if all are.
        EXPECT_EQ(p & c.on, c.on) << DatabaseVendorName(c.vendor).toStdString();
        EXPECT_EQ(p & c.off, TDatabaseProperties()) << DatabaseVendorName(c.vendor).toStdString();
        EXPECT_EQ(fw->Options().testFlag(fwdbRemoveOwner), c.removeOwner) << DatabaseVendorName(c.vendor).toStdString();
    }
    // Without an owner there is nothing to remove.
    fw = std::make_unique<TkvcDBFramework>();
    use(dvMSJet, QString());
    EXPECT_FALSE(fw->Options().testFlag(fwdbRemoveOwner));
}

TEST_F(DBFramework, VendorNames)
{
    // The order is that of the TDatabaseVendor values, starting at 0. The loop runs to
    // kvcDatabaseVendorCount, so a new vendor needs its name here at the matching position.
    const char *const names[] = {"Sybase", "Pervasive", "Oracle", "OracleODBC", "Paradox",  "Interbase",
                                 "MSSQL",  "SAP",       "DB2",    "MySQL",      "SAP ABAP", "MSJet"};
    for (int v = 0; v < kvcDatabaseVendorCount; ++v) {
        QString text;
        DatabaseVendorName(TDatabaseVendor(v), text);
        EXPECT_EQ(text, QString::fromLatin1(names[v]));
    }
}

TEST_F(DBFramework, QualifiedTableNames)
{
    struct Case
    {
        TDatabaseVendor vendor;
        const char *owner;
        const char *name;
        const char *expected;
    };
    // Jet and ABAP drop the owner, while Oracle and Sybase add the default one only if the name
    // has none. "qs_kateg" becomes "KV.QS_KATEG" on Oracle, but "other.qs_kateg" keeps its own
    // owner. Case follows the vendor as well: upper for Oracle and ABAP, lower for the others. An
    // empty name stays empty.
    const Case cases[] = {
        {dvMSJet, "kv", "kv.qs_kateg", "qs_kateg"},
        {dvMSJet, "kv", "KV.QS_Kateg", "qs_kateg"},
        {dvMSJet, "kv", "qs_kateg", "qs_kateg"},
        {dvMSJet, "kv", "", ""},
        {dvOracle, "kv", "qs_kateg", "KV.QS_KATEG"},
        {dvOracle, "kv", "other.qs_kateg", "OTHER.QS_KATEG"},
        {dvSybase, "kv", "qs_kateg", "kv.qs_kateg"},
        {dvSybase, "", "QS_Kateg", "qs_kateg"},
        {dvSybase, "kv", "Other.QS_Kateg", "other.qs_kateg"},
        {dvABAP, "kv", "kv.qs_kateg", "QS_KATEG"},
    };
    for (const Case &c : cases) {
        // One framework serves all the cases, so the lower-case Sybase results after Oracle also
        // show that a vendor change takes back the upper-case property.
        use(c.vendor, QString::fromLatin1(c.owner));
        EXPECT_EQ(fw->QualifyTableName(QString::fromLatin1(c.name)), QString::fromLatin1(c.expected)) << c.name;
    }
    // Case-sensitive names keep their case; a long name is never cut.
    use(dvSybase, QStringLiteral("kv"));
    // Set after use(), because choosing the vendor derives the properties anew.
    fw->SetDatabaseProperties(dprCaseSensitiveTablename);
    EXPECT_EQ(fw->QualifyTableName(QStringLiteral("Other.QS_Kateg")), QStringLiteral("Other.QS_Kateg"));
    use(dvMSJet);
    const QString longName = QString(150, QLatin1Char('t'));
    EXPECT_EQ(fw->QualifyTableName(QStringLiteral("kv.") + longName), longName);

    // The names go in with their owner and are read back in the form the current vendor wants,
    // here without "kv.".
    fw->SetCategTableName(QStringLiteral("kv.qs_kateg"));
    fw->SetKeySvTableName(QStringLiteral("kv.qs_keysv"));
    fw->SetConfigTableName(QStringLiteral("kv.qs_config"));
    EXPECT_EQ(fw->CategTableName(), QStringLiteral("qs_kateg"));
    EXPECT_EQ(fw->KeySvTableName(), QStringLiteral("qs_keysv"));
    EXPECT_EQ(fw->ConfigTableName(), QStringLiteral("qs_config"));
}

TEST_F(DBFramework, SystemUserTablesOnSybase)
{
    use(dvSybase);
    fw->SetUsersTableName(QStringLiteral("qs_users"));
    fw->SetGroupMembersTableName(QStringLiteral("qs_groups"));
    EXPECT_EQ(fw->UsersTableName(), QStringLiteral("kv.qs_users"));
    // On Sybase this option puts the system tables in place of the configured names, without
    // touching what was configured: after the change to Jet the user table reads "qs_users" again,
    // now without its owner.
    fw->SetOptions(fwdbUseSysUserPermTable);
    EXPECT_EQ(fw->UsersTableName(), QStringLiteral("SYS.SYSUSERPERM"));
    EXPECT_EQ(fw->GroupMembersTableName(), QStringLiteral("SYS.SYSGROUP"));
    use(dvMSJet);
    EXPECT_EQ(fw->UsersTableName(), QStringLiteral("qs_users"));
}

TEST_F(DBFramework, JoinOwnerTable)
{
    use(dvMSJet);
    // Jet drops even an owner that is passed explicitly. On Sybase a passed owner beats the
    // default one, and an empty one is filled from the framework.
    EXPECT_EQ(JoinOwnerTable(QStringLiteral("kv"), QStringLiteral("qs_wps"), nullptr), QStringLiteral("qs_wps"));
    use(dvSybase);
    EXPECT_EQ(JoinOwnerTable(QString(), QStringLiteral("qs_wps"), nullptr), QStringLiteral("kv.qs_wps"));
    EXPECT_EQ(JoinOwnerTable(QStringLiteral("x"), QStringLiteral("qs_wps"), nullptr), QStringLiteral("x.qs_wps"));
    use(dvSybase, QString());
    EXPECT_EQ(JoinOwnerTable(QString(), QStringLiteral("qs_wps"), nullptr), QStringLiteral("qs_wps"));
    fw.reset();
    // With no framework registered there is no default owner and no vendor rule, so the parts are
    // simply joined, and an empty owner adds no dot.
    EXPECT_EQ(JoinOwnerTable(QString(), QStringLiteral("t"), nullptr), QStringLiteral("t"));
    EXPECT_EQ(JoinOwnerTable(QStringLiteral("o"), QStringLiteral("t"), nullptr), QStringLiteral("o.t"));
}

TEST_F(DBFramework, DateFormatSetterTakesOnlyTheKnownFormats)
{
    // Known formats are recognised in upper or lower case and kept as spelled. An unknown one such
    // as "dd/mm/yyyy" leaves the previous value standing, whereas an empty string is accepted and
    // clears it.
    fw->SetDateFormatDB(QStringLiteral("DD-MMM-YY"));
    EXPECT_EQ(fw->DateFormatDB(), QStringLiteral("DD-MMM-YY"));
    fw->SetDateFormatDB(QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(fw->DateFormatDB(), QStringLiteral("DD-MMM-YY"));
    fw->SetDateFormatDB(QStringLiteral("to_date()"));
    EXPECT_EQ(fw->DateFormatDB(), QStringLiteral("to_date()"));
    fw->SetDateFormatDB(QString());
    EXPECT_EQ(fw->DateFormatDB(), QString());
}

TEST_F(DBFramework, DateLiteralsByFormat)
{
    struct Case
    {
        TDatabaseVendor vendor;
        const char *format;
        bool withTime;
        bool quote;
        const char *expected;
    };
    // A set format decides the text, and an empty one leaves it to the vendor: Oracle writes
    // 15-JUN-04, Oracle8 a TO_DATE call, Sybase and Jet the ISO form. Two rows with time stand
    // out: "dd.mm.yyyy" falls back to ISO, and TO_DATE() loses the time. The TO_DATE text brings
    // its own inner quotes and gets none around it.
    const Case cases[] = {
        {dvSybase, "dd-MMM-yy", false, false, "15-JUN-04"},
        {dvSybase, "dd-MMM-yy", false, true, "'15-JUN-04'"},
        {dvSybase, "dd-mm-yy", false, false, "15-06-04"},
        {dvSybase, "yyyy-mm-dd", false, true, "'2004-06-15'"},
        {dvSybase, "dd.mm.yyyy", false, false, "15.06.2004"},
        {dvSybase, "TO_DATE()", false, true, "TO_DATE('2004-06-15','YYYY-MM-DD')"},
        {dvSybase, "", false, false, "2004-06-15"},
        {dvSybase, "", false, true, "'2004-06-15'"},
        {dvOracle, "", false, true, "'15-JUN-04'"},
        {dvOracle8, "", false, true, "TO_DATE('2004-06-15','YYYY-MM-DD')"},
        {dvSybase, "dd-MMM-yy", true, false, "15-JUN-04 13:45:30"},
        {dvSybase, "dd-mm-yy", true, true, "'15-06-04 13:45:30'"},
        {dvSybase, "yyyy-mm-dd", true, false, "2004-06-15 13:45:30"},
        {dvSybase, "dd.mm.yyyy", true, false, "2004-06-15 13:45:30"},
        {dvSybase, "TO_DATE()", true, true, "TO_DATE('2004-06-15','YYYY-MM-DD')"},
        {dvOracle, "", true, false, "15-JUN-04 13:45:30"},
        {dvOracle8, "", true, true, "TO_DATE('2004-06-15','YYYY-MM-DD')"},
        {dvMSJet, "", true, true, "'2004-06-15 13:45:30'"},
    };
    for (const Case &c : cases) {
        use(c.vendor);
        fw->SetDateFormatDB(QString::fromLatin1(c.format));
        // The null argument names no dataset, so the vendor and format come from the registered
        // framework.
        const QString text =
            c.withTime ? DateTimeToStrDB(c.quote, nullptr, kJune15Afternoon) : DateToStrDB(c.quote, nullptr, kJune15);
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.format << " " << c.withTime << c.quote;
    }
    // December and a year of the new century.
    use(dvSybase);
    fw->SetDateFormatDB(QStringLiteral("dd-MMM-yy"));
    // Day and year keep their leading zeros: day 1 gives "01" and 2009 gives "09".
    EXPECT_EQ(DateToStrDB(false, nullptr, EncodeDate(2009, 12, 1)), QStringLiteral("01-DEC-09"));
}

TEST_F(DBFramework, DateLiteralsFromTheDialectAndTheEvent)
{
    // The dialect's hook decides the empty format (and a date with time under
    // "dd.mm.yyyy"); its text is never quoted again.
    AbstractDBProcedures.DateToSQLProc = [](bool quote, QObject *, QString &text, TDateTime) {
        // The marker differs with the quote flag, so the checks show that the flag reaches the
        // hook and that the caller adds no quotes of its own.
        text = quote ? QStringLiteral("#D#") : QStringLiteral("D");
    };
    AbstractDBProcedures.DateTimeToSQLProc = [](bool quote, QObject *, QString &text, TDateTime) {
        text = quote ? QStringLiteral("#DT#") : QStringLiteral("DT");
    };
    use(dvMSJet);
    EXPECT_EQ(DateToStrDB(true, nullptr, kJune15), QStringLiteral("#D#"));
    EXPECT_EQ(DateTimeToStrDB(false, nullptr, kJune15), QStringLiteral("DT"));
    fw->SetDateFormatDB(QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(DateToStrDB(true, nullptr, kJune15), QStringLiteral("'15.06.2004'"));
    EXPECT_EQ(DateTimeToStrDB(true, nullptr, kJune15), QStringLiteral("#DT#"));

    // The application's event comes first; its text is quoted when asked.
    fw->DateToStrDBFunction = [](TDateTime, TDatabaseVendor vendor, QString &text) {
        // Returning true claims the text. The format is still "dd.mm.yyyy" and the dialect's hook
        // is still set, so getting EV shows that the event outranks both.
        text = vendor == dvMSJet ? QStringLiteral("EV") : QString();
        return vendor == dvMSJet;
    };
    EXPECT_EQ(DateToStrDB(true, nullptr, kJune15), QStringLiteral("'EV'"));
    EXPECT_EQ(DateToStrDB(false, nullptr, kJune15), QStringLiteral("EV"));

    // Without a framework the dialect decides everything, else the ISO form.
    fw.reset();
    // The hook lives in the global AbstractDBProcedures and not in the framework, so it still
    // answers after the framework is gone.
    EXPECT_EQ(DateToStrDB(true, nullptr, kJune15), QStringLiteral("#D#"));
    AbstractDBProcedures.DateToSQLProc = nullptr;
    EXPECT_EQ(DateToStrDB(false, nullptr, kJune15), QStringLiteral("2004-06-15"));
    EXPECT_EQ(DateToStrDB(true, nullptr, kJune15), QStringLiteral("'2004-06-15'"));
}

TEST_F(DBFramework, FilterDateText)
{
    use(dvMSJet);
    QString text = QStringLiteral("unchanged");
    // The vendor passed in decides, not the framework's own, which stays Jet throughout. Jet gets
    // the ISO date, a zero date gives empty text under MySQL, and Oracle leaves the text alone.
    fw->FilterDateToText(dvMSJet, text, kJune15);
    EXPECT_EQ(text, QStringLiteral("2004-06-15"));
    fw->FilterDateToText(dvMySQL, text, 0);
    EXPECT_EQ(text, QString());
    // The call before emptied the text, so the marker is put back to make an untouched result
    // visible.
    text = QStringLiteral("unchanged");
    fw->FilterDateToText(dvOracle, text, kJune15);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
}

TEST_F(DBFramework, PropertiesSetterLetsTheNewlySwitchedOnWin)
{
    use(dvSybase);
    // Date and date-time exclude each other. With date already on, asking for both makes date-time
    // the new one, and it pushes date out.
    fw->SetDatabaseProperties(dprDateDatabase);
    fw->SetDatabaseProperties(dprDateDatabase | dprDateTimeDatabase);
    EXPECT_EQ(fw->DatabaseProperties() & (dprDateDatabase | dprDateTimeDatabase),
              TDatabaseProperties(dprDateTimeDatabase));
    // Starting from nothing makes all four flags below new at once. The tie then goes to
    // dprDateDatabase over dprDateTimeDatabase and to dprNoNullDate over dprNo0Date.
    fw->SetDatabaseProperties(TDatabaseProperties());
    fw->SetDatabaseProperties(dprDateDatabase | dprDateTimeDatabase | dprNoNullDate | dprNo0Date);
    EXPECT_TRUE(fw->DatabaseProperties().testFlag(dprDateDatabase));
    EXPECT_FALSE(fw->DatabaseProperties().testFlag(dprDateTimeDatabase));
    EXPECT_TRUE(fw->DatabaseProperties().testFlag(dprNoNullDate));
    EXPECT_FALSE(fw->DatabaseProperties().testFlag(dprNo0Date));
    // The vendor's membership of the force sets mirrors the properties.
    EXPECT_TRUE(fw->forceDateDatebases4kvcFd().contains(dvSybase));
    EXPECT_FALSE(fw->forceDateTimeDatebases4kvcFd().contains(dvSybase));
    EXPECT_TRUE(fw->forceNoNullDateDatabases4kvcFd().contains(dvSybase));
    // dprWhereAsString and fwdbWhereAsString4kvcUO follow each other.
    fw->SetDatabaseProperties(dprWhereAsString);
    EXPECT_TRUE(fw->Options().testFlag(fwdbWhereAsString4kvcUO));
    // Emptying the options must take the property away too, which tests the link in the other
    // direction.
    fw->SetOptions(TkvcDBFrameworkOptions());
    EXPECT_FALSE(fw->DatabaseProperties().testFlag(dprWhereAsString));
}

TEST_F(DBFramework, ForceSetsDecideTheVendorsDateProperties)
{
    // The sets are filled while the vendor is still dvSybase, so they show in the properties only
    // once use() selects dvMSJet. Further down dvMSJet is current, and there the setters change
    // its properties at once.
    fw->SetForceDateTimeDatebases4kvcFd({dvMSJet, dvOracle});
    fw->SetForceNoNullNumericDatabases4kvcFd({dvMSJet});
    fw->SetForceNo0DateDatabases4kvcFd({dvMSJet});
    use(dvMSJet);
    EXPECT_TRUE(fw->DatabaseProperties().testFlag(dprDateTimeDatabase));
    EXPECT_TRUE(fw->DatabaseProperties().testFlag(dprNoNullNumeric));
    EXPECT_TRUE(fw->DatabaseProperties().testFlag(dprNo0Date));
    // The date and date-time sets exclude each other.
    fw->SetForceDateDatebases4kvcFd({dvMSJet});
    // Only the vendor named in the other set is moved: dvMSJet leaves the date-time set, and
    // dvOracle stays in it.
    EXPECT_FALSE(fw->forceDateTimeDatebases4kvcFd().contains(dvMSJet));
    EXPECT_TRUE(fw->forceDateTimeDatebases4kvcFd().contains(dvOracle));
    EXPECT_TRUE(fw->DatabaseProperties().testFlag(dprDateDatabase));
    EXPECT_FALSE(fw->DatabaseProperties().testFlag(dprDateTimeDatabase));
    fw->SetForceNoNullDateDatabases4kvcFd({dvMSJet});
    // The same exclusion holds between the no-null-date and no-0-date sets, and again the set
    // assigned last wins.
    EXPECT_FALSE(fw->forceNo0DateDatabases4kvcFd().contains(dvMSJet));
    EXPECT_TRUE(fw->DatabaseProperties().testFlag(dprNoNullDate));
    // The vendor event hears of every change.
    TDatabaseVendor told = dvSybase;
    fw->SetDBVendorFunction = [&told](TDatabaseVendor v, TkvcDBFramework *) {
        told = v;
        return true;
    };
    // The event's variable starts as dvSybase and the framework stands on dvMSJet, so dvMySQL can
    // only have come from this call.
    fw->SetDatabaseVendor(dvMySQL);
    EXPECT_EQ(told, dvMySQL);
}

TEST_F(DBFramework, OptionsAndLoginMethodStayInStep)
{
    // The flag and floUseWinUser imply each other. Clearing the flag falls back to floLoginPrompt,
    // and choosing another method, here floIntegrated, clears the flag.
    fw->SetOptions(fwdbUseWinUser);
    EXPECT_EQ(fw->DatabaseLoginMethod(), floUseWinUser);
    fw->SetOptions(TkvcDBFrameworkOptions());
    EXPECT_EQ(fw->DatabaseLoginMethod(), floLoginPrompt);
    fw->SetDatabaseLoginMethod(floUseWinUser);
    EXPECT_TRUE(fw->Options().testFlag(fwdbUseWinUser));
    fw->SetDatabaseLoginMethod(floIntegrated);
    EXPECT_FALSE(fw->Options().testFlag(fwdbUseWinUser));

    // Of the two navigator icon options the newly switched on one wins.
    fw->SetOptions(fwdbForceStdNavigatorIcons);
    fw->SetOptions(fwdbForceStdNavigatorIcons | fwdbDisableStdNavigatorIcons);
    EXPECT_FALSE(fw->Options().testFlag(fwdbForceStdNavigatorIcons));
    EXPECT_TRUE(fw->Options().testFlag(fwdbDisableStdNavigatorIcons));
    // From an empty start both options are new, so neither is the later one, and the forcing
    // option wins the tie.
    fw->SetOptions(TkvcDBFrameworkOptions());
    fw->SetOptions(fwdbForceStdNavigatorIcons | fwdbDisableStdNavigatorIcons);
    EXPECT_TRUE(fw->Options().testFlag(fwdbForceStdNavigatorIcons));
    EXPECT_FALSE(fw->Options().testFlag(fwdbDisableStdNavigatorIcons));
}

TEST_F(DBFramework, SharedUserAndCategoryTables)
{
    use(dvMSJet);
    // The two flags come from comparing table names in their qualified form, so "kv.qs_kateg",
    // "qs_kateg" and "KV.QS_KATEG" count as one table under Jet.
    fw->SetCategTableName(QStringLiteral("kv.qs_kateg"));
    EXPECT_FALSE(fw->Options().testFlag(fwdbUseX_categ));
    fw->SetUserPermTableName(QStringLiteral("qs_kateg"));
    EXPECT_TRUE(fw->Options().testFlag(fwdbUseX_categ));
    EXPECT_FALSE(fw->Options().testFlag(fwdbUseX_userpr));
    fw->SetUserProhibitionTableName(QStringLiteral("KV.QS_KATEG"));
    EXPECT_TRUE(fw->Options().testFlag(fwdbUseX_userpr));
    // The prohibition table still has the category table's name, yet both flags go. Each of them
    // therefore depends on the permission table.
    fw->SetUserPermTableName(QString());
    EXPECT_FALSE(fw->Options().testFlag(fwdbUseX_userpr));
    EXPECT_FALSE(fw->Options().testFlag(fwdbUseX_categ));
}

TEST_F(DBFramework, GridOptions)
{
    // An option cannot be in both sets, and the setter called last wins. dgEditing starts in the
    // clear set and moves to the set options, which leaves dgTabs behind; dgCancelOnExit is not
    // kept at all. Clearing dgRowSelect afterwards takes it out again, so only dgEditing remains.
    fw->SetDefaultClearGridOptions(dgEditing | dgTabs);
    fw->SetDefaultSetGridOptions(dgEditing | dgCancelOnExit | dgRowSelect);
    EXPECT_EQ(fw->defaultSetGridOptions(), dgEditing | dgRowSelect);
    EXPECT_EQ(fw->defaultClearGridOptions(), TwwDBGridOptions(dgTabs));
    fw->SetDefaultClearGridOptions(dgRowSelect);
    EXPECT_EQ(fw->defaultSetGridOptions(), TwwDBGridOptions(dgEditing));
}

TEST_F(DBFramework, ComponentsAreClearedWhenFreedAndLoadedFillsTheHook)
{
    auto *categ = new QObject;
    auto *query = new QObject;
    // The framework does not own these objects. It must notice their deletion and null just the
    // matching pointer, which is why the query is checked again after the category table has gone.
    fw->SetCategTable(categ);
    fw->SetDefaultQuery(query);
    delete categ;
    EXPECT_EQ(fw->CategTable(), nullptr);
    EXPECT_EQ(fw->defaultQuery(), query);
    delete query;
    EXPECT_EQ(fw->defaultQuery(), nullptr);

    fw->GetCategoryListTable = [](TDataSet *&ds, QObject *) {
        ds = nullptr;
        return true;
    };
    // In design mode Loaded must leave the global hook empty; a later call outside design mode
    // fills it. Destroying the framework has to empty it again, or the hook would outlive the
    // object it belongs to.
    fw->Designing = true;
    fw->Loaded();
    EXPECT_FALSE(AbstractDBProcedures.GetCategoryListTableEvent);
    fw->Designing = false;
    fw->Loaded();
    EXPECT_TRUE(AbstractDBProcedures.GetCategoryListTableEvent);
    fw.reset();
    EXPECT_FALSE(AbstractDBProcedures.GetCategoryListTableEvent);
}

TEST_F(DBFramework, RestrictedDeleteAndCascade)
{
    StatefulDataSet ds;
    QObject plain;
    // With no function installed nothing is restricted.
    EXPECT_FALSE(IsDeleteRestricted(&plain));
    int cascades = 0;
    fw->IsRestrictedDeleteFunction = [](QObject *) { return true; };
    fw->OnDeleteCascadeProc = [&cascades](QObject *) {
        ++cascades;
        return true;
    };
    EXPECT_TRUE(IsDeleteRestricted(&plain));
    EXPECT_TRUE(IsDeleteRestricted(&ds));
    // This option overrules the function, which still returns true. It can only be read from a
    // dataset offering IKvcQueryState, so for the plain object the function alone decides.
    ds.options = kqoDisableCheckDeleteRestrict;
    EXPECT_FALSE(IsDeleteRestricted(&ds));
    // The cascade runs although the restriction check is disabled on this dataset, because that
    // option does not cover it.
    DoDeleteCascade(&ds);
    EXPECT_EQ(cascades, 1);
    fw.reset();
    EXPECT_FALSE(IsDeleteRestricted(&plain));
    DoDeleteCascade(&plain);
    // Without a framework DoDeleteCascade does nothing, so the counter stays at the 1 from the
    // earlier call.
    EXPECT_EQ(cascades, 1);
}
