/*
 * Adapts SQL text to the database vendor: date literals, table names and vendor-dependent
 * behaviour flags. The component keeps vendor, properties, options and per-vendor lists in step,
 * and most setters end by deriving the dependent flags again, so the order inside them matters.
 * The free routines at the end find the framework responsible for a dataset or component and read
 * its settings, falling back to fixed defaults when there is none. Date literals pass through one
 * chain: custom function, configured format, dialect hook, then the vendor's usual form.
 */
#include "common2/core/kvcDBFramework.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlKvcQueryState.h"

namespace {

// Fixed English names, so the literal does not change with the user's locale.
const char *const kMonthAbbreviations[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The date formats of the database that the setter takes.
const char *const kDateFormats[] = {"dd-MMM-yy", "dd-mm-yy", "yyyy-mm-dd", "TO_DATE()", "dd.mm.yyyy"};

// Ignoring case cannot confuse "dd-MMM-yy" with "dd-mm-yy", as they differ in length.
bool sameFormat(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString isoDate(int y, int m, int d)
{
    // The precision pads with zeros: 5 March 2024 gives 2024-03-05.
    return QString::asprintf("%4.4d-%2.2d-%2.2d", y, m, d);
}
QString toDateForm(int y, int m, int d)
{
    return QString::asprintf("TO_DATE('%4.4d-%2.2d-%2.2d','YYYY-MM-DD')", y, m, d);
}
QString monthAbbrForm(int y, int m, int d)
{
    // 5 March 2024 gives 05-MAR-24. The month is clamped to 1..12 so the table index stays within
    // 0..11.
    return QString::asprintf("%2.2d-%s-%2.2d", d, kMonthAbbreviations[qBound(1, m, 12) - 1], y % 100);
}
QString shortForm(int y, int m, int d)
{
    return QString::asprintf("%2.2d-%2.2d-%2.2d", d, m, y % 100);
}
QString timePart(TDateTime value)
{
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(value, h, n, s, ms);
    // Starts with a blank so it can be appended straight to a date; milliseconds are dropped.
    return QString::asprintf(" %2.2d:%2.2d:%2.2d", h, n, s);
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// How a literal was made: a TO_DATE form and the dialect's own answer are
// never quoted afterwards.
enum class Made { Plain, ToDate, Dialect };

// Writes the literal into text and reports how it was made, so that literal() knows whether quotes
// are still to be added.
Made dateLiteral(bool quote, QObject *dataSet, QString &text, TDateTime value, bool withTime)
{
    const TDateToSQLProc &dialect =
        withTime ? AbstractDBProcedures.DateTimeToSQLProc : AbstractDBProcedures.DateToSQLProc;
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    const QString time = withTime ? timePart(value) : QString();

    TkvcDBFramework *fw = nullptr;
    if (!GetKvcDBFramework(fw, dataSet) || !fw) {
        // Without a framework the dialect hook is asked with no dataset; failing that, the ISO
        // form is used.
        if (dialect) {
            dialect(quote, nullptr, text, value);
            return Made::Dialect;
        }
        text = isoDate(y, m, d) + time;
        return Made::Plain;
    }
    // The custom function comes before every configured format. It may produce a TO_DATE call, yet
    // is reported as Plain, which is why literal() also looks at the start of the text.
    if (fw->DateToStrDBFunction && fw->DateToStrDBFunction(value, fw->DatabaseVendor(), text))
        return Made::Plain;

    const QString format = fw->DateFormatDB();
    if (sameFormat(format, "dd-MMM-yy")) {
        text = monthAbbrForm(y, m, d) + time;
    } else if (sameFormat(format, "dd-mm-yy")) {
        text = shortForm(y, m, d) + time;
    } else if (sameFormat(format, "yyyy-mm-dd")) {
        text = isoDate(y, m, d) + time;
    } else if (!withTime && sameFormat(format, "dd.mm.yyyy")) {
        text = QString::asprintf("%2.2d.%2.2d.%4.4d", d, m, y);
    } else if (sameFormat(format, "TO_DATE()")) {
        // The TO_DATE form carries the day only, with or without a time asked.
        text = toDateForm(y, m, d);
        return Made::ToDate;
    } else {
        // The empty format ("dd.mm.yyyy" too for a date and time): the
        // dialect decides, else the vendor's usual form.
        if (dialect) {
            // The dialect receives the quote flag and does its own quoting, so the result must not
            // be quoted a second time.
            dialect(quote, dataSet, text, value);
            return Made::Dialect;
        }
        switch (fw->DatabaseVendor()) {
        case dvOracle: text = monthAbbrForm(y, m, d) + time; break;
        case dvOracle8: text = toDateForm(y, m, d); return Made::ToDate;
        default: text = isoDate(y, m, d) + time; break;
        }
    }
    return Made::Plain;
}

void literal(bool quote, QObject *dataSet, QString &text, TDateTime value, bool withTime)
{
    const Made made = dateLiteral(quote, dataSet, text, value, withTime);
    // Quotes around a TO_DATE call would turn the function call into a string constant, so such
    // text is left bare whichever way it was made.
    if (quote && made == Made::Plain && !text.startsWith(QLatin1String("TO_DATE("), Qt::CaseInsensitive))
        text = quoted(text);
}

} // namespace

// --- the component ---------------------------------------------------------------------

TkvcDBFramework::TkvcDBFramework(QObject *owner) : QObject(owner)
{
    // Applies the rules of the initial vendor, so the flags are consistent before any setter runs.
    UpdateDatabaseProperties();
    // The framework constructed last becomes the registered one, the final fallback of
    // GetKvcDBFramework.
    FrameworkGlobals.DBFramework = this;
}

TkvcDBFramework::~TkvcDBFramework()
{
    // An instance that never installed the event in Loaded() leaves it alone.
    if (m_loaded)
        AbstractDBProcedures.GetCategoryListTableEvent = nullptr;
    // Checked so that destroying an older framework does not unregister a newer one.
    if (FrameworkGlobals.DBFramework == this)
        FrameworkGlobals.DBFramework = nullptr;
}

void TkvcDBFramework::Loaded()
{
    // At design time the global event stays untouched and m_loaded stays False, so the destructor
    // has nothing to undo.
    if (Designing)
        return;
    AbstractDBProcedures.GetCategoryListTableEvent = GetCategoryListTable;
    m_loaded = true;
}

// Imposes the vendor's fixed rules on the current properties. Only the bits named in the vendor's
// case change; the others keep their value. It is called after each change of vendor, default
// owner, options or the property set, so a caller cannot switch off a bit its vendor requires.
void TkvcDBFramework::UpdateDatabaseProperties()
{
    TDatabaseProperties p = m_properties;
    bool removeOwner = false;
    const bool hasOwner = !m_defaultTableOwner.isEmpty();
    switch (m_vendor) {
    case dvSybase:
    case dvParadox:
    case dvMSSQL: p &= ~TDatabaseProperties(dprUpperCaseTablename | dprNoOwner); break;
    case dvPervasive:
    case dvMSJet:
        p |= dprNoOwner;
        p &= ~TDatabaseProperties(dprUpperCaseTablename);
        removeOwner = hasOwner;
        break;
    case dvOracle:
    case dvSAP:
    case dvDB2:
        p |= dprUpperCaseTablename | dprNo0Date | dprWhereStringAsString;
        p &= ~TDatabaseProperties(dprNoOwner);
        break;
    case dvOracle8:
        p |= dprUpperCaseTablename;
        p &= ~TDatabaseProperties(dprNoOwner);
        break;
    case dvInterBase:
        p |= dprUpperCaseTablename | dprNoOwner;
        removeOwner = hasOwner;
        break;
    case dvMySQL:
        p |= dprNoOwner | dprUpdateDateAsString;
        p &= ~TDatabaseProperties(dprUpperCaseTablename);
        removeOwner = hasOwner;
        break;
    case dvABAP:
        p |= dprUpperCaseTablename | dprCaseSensitiveTablename | dprCaseSensitiveData | dprNoOwner;
        removeOwner = hasOwner;
        break;
    }
    m_properties = p;
    // On only for vendors that work without owners while a default owner is configured; for the
    // others it is switched off, whatever SetOptions was given.
    m_options.setFlag(fwdbRemoveOwner, removeOwner);
}

void TkvcDBFramework::SetDatabaseVendor(TDatabaseVendor vendor)
{
    // Set first, because UpdateDatabaseProperties() below reads m_vendor.
    m_vendor = vendor;
    // The per-vendor lists carry earlier choices over to the new vendor. Each pair excludes
    // itself, so setting one bit clears the other; a vendor in neither list leaves both bits as
    // they were.
    if (m_forceDateTime.contains(vendor)) {
        m_properties |= dprDateTimeDatabase;
        m_properties &= ~TDatabaseProperties(dprDateDatabase);
    } else if (m_forceDate.contains(vendor)) {
        m_properties |= dprDateDatabase;
        m_properties &= ~TDatabaseProperties(dprDateTimeDatabase);
    }
    if (m_forceNoNullDate.contains(vendor)) {
        m_properties |= dprNoNullDate;
        m_properties &= ~TDatabaseProperties(dprNo0Date);
    } else if (m_forceNo0Date.contains(vendor)) {
        m_properties |= dprNo0Date;
        m_properties &= ~TDatabaseProperties(dprNoNullDate);
    }
    if (m_forceNoNullNumeric.contains(vendor))
        m_properties |= dprNoNullNumeric;
    UpdateDatabaseProperties();
    // Called last, so the callback sees the finished properties of the new vendor.
    if (SetDBVendorFunction)
        SetDBVendorFunction(vendor, this);
}

void TkvcDBFramework::SetForceDateDatebases4kvcFd(TDatabaseVendors vendors)
{
    m_forceDate = vendors;
    // A vendor may stand in only one of the two lists, so those claimed here leave the date-time
    // list.
    m_forceDateTime = m_forceDateTime.without(vendors);
    if (vendors.contains(m_vendor)) {
        m_properties |= dprDateDatabase;
        m_properties &= ~TDatabaseProperties(dprDateTimeDatabase);
    } else {
        // Only this property is withdrawn; a date-time property already set for the current vendor
        // stays.
        m_properties &= ~TDatabaseProperties(dprDateDatabase);
    }
}

void TkvcDBFramework::SetForceDateTimeDatebases4kvcFd(TDatabaseVendors vendors)
{
    m_forceDateTime = vendors;
    // The mirror of the date setter: the list set last wins a vendor that was in both.
    m_forceDate = m_forceDate.without(vendors);
    if (vendors.contains(m_vendor)) {
        m_properties |= dprDateTimeDatabase;
        m_properties &= ~TDatabaseProperties(dprDateDatabase);
    } else {
        m_properties &= ~TDatabaseProperties(dprDateTimeDatabase);
    }
}

void TkvcDBFramework::SetForceNoNullDateDatabases4kvcFd(TDatabaseVendors vendors)
{
    m_forceNoNullDate = vendors;
    // Keeps the two null-date lists disjoint, as SetDatabaseVendor would otherwise always prefer
    // this one.
    m_forceNo0Date = m_forceNo0Date.without(vendors);
    m_properties.setFlag(dprNoNullDate, vendors.contains(m_vendor));
}

void TkvcDBFramework::SetForceNo0DateDatabases4kvcFd(TDatabaseVendors vendors)
{
    m_forceNo0Date = vendors;
    m_forceNoNullDate = m_forceNoNullDate.without(vendors);
    m_properties.setFlag(dprNo0Date, vendors.contains(m_vendor));
}

void TkvcDBFramework::SetForceNoNullNumericDatabases4kvcFd(TDatabaseVendors vendors)
{
    m_forceNoNullNumeric = vendors;
    m_properties.setFlag(dprNoNullNumeric, vendors.contains(m_vendor));
}

void TkvcDBFramework::SetDatabaseProperties(TDatabaseProperties properties)
{
    // Taken against the old properties, before settle changes the request. With dprDateDatabase
    // already on, a request for both date bits makes only dprDateTimeDatabase new, so
    // dprDateDatabase is dropped.
    const TDatabaseProperties newlyOn = properties & ~m_properties;
    // Of two properties that exclude each other the one newly switched on
    // wins; the first when both are new.
    auto settle = [&](TDatabaseProperty first, TDatabaseProperty second) {
        if (!properties.testFlag(first) || !properties.testFlag(second))
            return;
        if (newlyOn.testFlag(first) || !newlyOn.testFlag(second))
            properties &= ~TDatabaseProperties(second);
        else
            properties &= ~TDatabaseProperties(first);
    };
    settle(dprDateDatabase, dprDateTimeDatabase);
    settle(dprNoNullDate, dprNo0Date);

    m_properties = properties;
    UpdateDatabaseProperties();

    // Written back after the vendor rules have run, so the lists record the effective flags and a
    // later return to this vendor finds them again.
    m_forceNoNullNumeric.setContains(m_vendor, m_properties.testFlag(dprNoNullNumeric));
    m_forceNoNullDate.setContains(m_vendor, m_properties.testFlag(dprNoNullDate));
    m_forceNo0Date.setContains(m_vendor, m_properties.testFlag(dprNo0Date));
    m_forceDate.setContains(m_vendor, m_properties.testFlag(dprDateDatabase));
    m_forceDateTime.setContains(m_vendor, m_properties.testFlag(dprDateTimeDatabase));

    // This option and dprWhereAsString are two views of one setting; SetOptions copies it the
    // other way.
    m_options.setFlag(fwdbWhereAsString4kvcUO, m_properties.testFlag(dprWhereAsString));
}

void TkvcDBFramework::SetOptions(TkvcDBFrameworkOptions options)
{
    const TkvcDBFrameworkOptions old = m_options;
    const TkvcDBFrameworkOptions newlyOn = options & ~old;
    // Same rule as for the properties: of the two icon options the newly switched one wins, and
    // the force option wins when both or neither are new.
    if (options.testFlag(fwdbForceStdNavigatorIcons) && options.testFlag(fwdbDisableStdNavigatorIcons)) {
        if (newlyOn.testFlag(fwdbForceStdNavigatorIcons) || !newlyOn.testFlag(fwdbDisableStdNavigatorIcons))
            options &= ~TkvcDBFrameworkOptions(fwdbDisableStdNavigatorIcons);
        else
            options &= ~TkvcDBFrameworkOptions(fwdbForceStdNavigatorIcons);
    }
    // The login method follows only a change of the flag, so setting unrelated options leaves the
    // chosen method alone.
    if (old.testFlag(fwdbUseWinUser) && !options.testFlag(fwdbUseWinUser))
        m_loginMethod = floLoginPrompt;
    else if (!old.testFlag(fwdbUseWinUser) && options.testFlag(fwdbUseWinUser))
        m_loginMethod = floUseWinUser;

    // Stored before the calls below, since they write derived flags into m_options and would
    // otherwise be overwritten.
    m_options = options;
    recomputeUseX();

    m_properties.setFlag(dprWhereAsString, m_options.testFlag(fwdbWhereAsString4kvcUO));
    UpdateDatabaseProperties();
}

// Detects whether prohibitions and categories share the permission table. Names are compared in
// qualified form, so with a default owner "dbo" the names "Rights" and "dbo.rights" count as the
// same table.
void TkvcDBFramework::recomputeUseX()
{
    // Without this test two unset names would compare equal and switch the flags on.
    const bool hasPerm = !m_userPermTableName.isEmpty();
    const QString perm = QualifyTableName(m_userPermTableName);
    m_options.setFlag(fwdbUseX_userpr, hasPerm && perm == QualifyTableName(m_userProhibitionTableName));
    m_options.setFlag(fwdbUseX_categ, hasPerm && perm == QualifyTableName(m_categTableName));
}

void TkvcDBFramework::SetCategTableName(const QString &name)
{
    m_categTableName = name;
    recomputeUseX();
}

void TkvcDBFramework::SetUserPermTableName(const QString &name)
{
    m_userPermTableName = name;
    recomputeUseX();
}

void TkvcDBFramework::SetUserProhibitionTableName(const QString &name)
{
    m_userProhibitionTableName = name;
    recomputeUseX();
}

void TkvcDBFramework::SetDatabaseLoginMethod(TkvcDBLoginMethod method)
{
    m_loginMethod = method;
    // Sets the matching option directly, the counterpart of the login step in SetOptions.
    m_options.setFlag(fwdbUseWinUser, method == floUseWinUser);
}

void TkvcDBFramework::SetDefaultTableOwner(const QString &owner)
{
    m_defaultTableOwner = owner;
    // The owner decides, together with the vendor, whether fwdbRemoveOwner is on.
    UpdateDatabaseProperties();
}

void TkvcDBFramework::SetDateFormatDB(const QString &format)
{
    if (format.isEmpty()) {
        m_dateFormatDB.clear();
        return;
    }
    // An unknown format is ignored and the previous one stays. An accepted one keeps the caller's
    // spelling, which later comparisons ignore.
    for (const char *known : kDateFormats) {
        if (sameFormat(format, known)) {
            m_dateFormatDB = format;
            return;
        }
    }
}

void TkvcDBFramework::SetDefaultSetGridOptions(TwwDBGridOptions options)
{
    // dgCancelOnExit can never be a default to set. The set and clear masks are kept disjoint,
    // with the latest call winning.
    m_setGridOptions = options & ~TwwDBGridOptions(dgCancelOnExit);
    m_clearGridOptions &= ~m_setGridOptions;
}

void TkvcDBFramework::SetDefaultClearGridOptions(TwwDBGridOptions options)
{
    m_clearGridOptions = options;
    m_setGridOptions &= ~options;
}

QString TkvcDBFramework::UsersTableName() const
{
    // The system table names are returned as they stand, without owner or case treatment.
    if (m_options.testFlag(fwdbUseSysUserPermTable) && m_vendor == dvSybase)
        return QStringLiteral("SYS.SYSUSERPERM");
    return QualifyTableName(m_usersTableName);
}

QString TkvcDBFramework::GroupMembersTableName() const
{
    if (m_options.testFlag(fwdbUseSysUserPermTable) && m_vendor == dvSybase)
        return QStringLiteral("SYS.SYSGROUP");
    return QualifyTableName(m_groupMembersTableName);
}

// Brings a table name into the form the database expects: first the owner part, then the case.
// With default owner "dbo" and no flags, "Users" becomes "dbo.users"; under dprNoOwner "dbo.Users"
// becomes "users"; a name that already has a dot keeps its own owner. An empty name stays empty
// rather than becoming a bare owner.
QString TkvcDBFramework::QualifyTableName(const QString &name) const
{
    if (name.isEmpty())
        return QString();
    QString result;
    const int dot = int(name.indexOf(QLatin1Char('.')));
    if (m_properties.testFlag(dprNoOwner))
        result = dot >= 0 ? name.mid(dot + 1) : name;
    else if (dot >= 0 || m_defaultTableOwner.isEmpty())
        result = name;
    else
        result = m_defaultTableOwner + QLatin1Char('.') + name;
    // Upper case is tested first, so it wins even when dprCaseSensitiveTablename is also set, as
    // it is for dvABAP.
    if (m_properties.testFlag(dprUpperCaseTablename))
        return result.toUpper();
    if (!m_properties.testFlag(dprCaseSensitiveTablename))
        return result.toLower();
    return result;
}

void TkvcDBFramework::FilterDateToText(TDatabaseVendor vendor, QString &text, TDateTime date) const
{
    // For other vendors the caller's text is left untouched.
    if (vendor != dvMySQL && vendor != dvMSJet)
        return;
    // Zero stands for no date here and gives an empty text instead of the literal of day zero.
    if (date == 0) {
        text.clear();
        return;
    }
    DateToStrDB(false, nullptr, text, date);
}

// --- routines -----------------------------------------------------------------------------

void JoinOwnerTable(const QString &owner, const QString &table, QObject *component, QString &text)
{
    TkvcDBFramework *fw = nullptr;
    if (GetKvcDBFramework(fw, component) && fw) {
        // The table is returned as passed: unlike QualifyTableName, this neither cuts an owner
        // already in the name nor changes its case.
        if (fw->DatabaseProperties().testFlag(dprNoOwner)) {
            text = table;
            return;
        }
        // An explicit owner wins over the default one; if both are empty no dot is written.
        const QString o = owner.isEmpty() ? fw->defaultTableOwner() : owner;
        text = o.isEmpty() ? table : o + QLatin1Char('.') + table;
        return;
    }
    text = owner.isEmpty() ? table : owner + QLatin1Char('.') + table;
}

QString JoinOwnerTable(const QString &owner, const QString &table, QObject *component)
{
    QString text;
    JoinOwnerTable(owner, table, component, text);
    return text;
}

void DatabaseVendorName(TDatabaseVendor vendor, QString &text)
{
    // Indexed by the enum value, so the order must match TDatabaseVendor.
    static const char *const names[kvcDatabaseVendorCount] = {"Sybase",  "Pervasive", "Oracle",   "OracleODBC",
                                                              "Paradox", "Interbase", "MSSQL",    "SAP",
                                                              "DB2",     "MySQL",     "SAP ABAP", "MSJet"};
    const int i = int(vendor);
    text = (i >= 0 && i < kvcDatabaseVendorCount) ? QString::fromLatin1(names[i]) : QString();
}

QString DatabaseVendorName(TDatabaseVendor vendor)
{
    QString text;
    DatabaseVendorName(vendor, text);
    return text;
}

TDatabaseVendor GetDatabaseVendor(QObject *component)
{
    TkvcDBFramework *fw = nullptr;
    // dvSybase is the answer when no framework is found, so callers cannot tell that case from a
    // real Sybase setting.
    return (GetKvcDBFramework(fw, component) && fw) ? fw->DatabaseVendor() : dvSybase;
}

TDatabaseProperties GetDatabaseProperties(QObject *component)
{
    TkvcDBFramework *fw = nullptr;
    return (GetKvcDBFramework(fw, component) && fw) ? fw->DatabaseProperties() : TDatabaseProperties();
}

void DateToStrDB(bool quote, QObject *dataSet, QString &text, TDateTime date)
{
    literal(quote, dataSet, text, date, false);
}

QString DateToStrDB(bool quote, QObject *dataSet, TDateTime date)
{
    QString text;
    DateToStrDB(quote, dataSet, text, date);
    return text;
}

void DateTimeToStrDB(bool quote, QObject *dataSet, QString &text, TDateTime dateTime)
{
    // The time is written even at midnight, as " 00:00:00", where the chosen format carries one.
    literal(quote, dataSet, text, dateTime, true);
}

QString DateTimeToStrDB(bool quote, QObject *dataSet, TDateTime dateTime)
{
    QString text;
    DateTimeToStrDB(quote, dataSet, text, dateTime);
    return text;
}

bool IsDeleteRestricted(QObject *dataSet)
{
    // The dataset's own opt-out is looked at first and spares the framework's check; a dataset
    // without the interface goes straight to that check.
    if (const auto *state = dynamic_cast<const IKvcQueryState *>(dataSet))
        if (state->GetkvcOptions().testFlag(kqoDisableCheckDeleteRestrict))
            return false;
    TkvcDBFramework *fw = nullptr;
    if (GetKvcDBFramework(fw, dataSet) && fw && fw->IsRestrictedDeleteFunction)
        return fw->IsRestrictedDeleteFunction(dataSet);
    // With no framework or no check function, deleting counts as unrestricted.
    return false;
}

void DoDeleteCascade(QObject *dataSet)
{
    TkvcDBFramework *fw = nullptr;
    // Without a registered procedure nothing is cascaded and the caller gets no sign of it.
    if (GetKvcDBFramework(fw, dataSet) && fw && fw->OnDeleteCascadeProc)
        fw->OnDeleteCascadeProc(dataSet);
}
