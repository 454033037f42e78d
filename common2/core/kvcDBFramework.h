#pragma once
// TkvcDBFramework: the framework component that the application places once
// on its data module. It names the database vendor and derives from it the
// vendor's SQL properties, holds the date format of the database, the default
// table owner and the names of the framework's own tables, the default grid
// options, the login method, and the events through which the application
// answers database questions. Every database routine finds "its" DB framework
// through GetKvcDBFramework. The unit also writes the date and date-and-time
// literals of SQL texts in the form the database expects.
//
// Datasets, connections and forms are handed around as QObject pointers here:
// the core does not know their classes; the layers above pass theirs.
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlAbstractDBTypes.h"
#include "common2/core/utlAbstractUserPermTypes.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/wwGridOptions.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>

struct TDataPosition;

// --- vendors and their properties ---------------------------------------------------

enum TDatabaseVendor : quint8 {
    dvSybase,
    dvPervasive,
    dvOracle,
    dvOracle8,
    dvParadox,
    dvInterBase,
    dvMSSQL,
    dvSAP,
    dvDB2,
    dvMySQL,
    dvABAP,
    dvMSJet,
};
constexpr int kvcDatabaseVendorCount = int(dvMSJet) + 1;

// A set of vendors.
class TDatabaseVendors
{
public:
    constexpr TDatabaseVendors() = default;
    constexpr TDatabaseVendors(std::initializer_list<TDatabaseVendor> vendors)
    {
        for (TDatabaseVendor v : vendors)
            m_bits |= bit(v);
    }
    constexpr bool contains(TDatabaseVendor v) const { return (m_bits & bit(v)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr void include(TDatabaseVendor v) { m_bits |= bit(v); }
    constexpr void exclude(TDatabaseVendor v) { m_bits &= ~bit(v); }
    constexpr void setContains(TDatabaseVendor v, bool on) { on ? include(v) : exclude(v); }
    // The members of this set that are not in `other`.
    constexpr TDatabaseVendors without(TDatabaseVendors other) const { return fromBits(m_bits & ~other.m_bits); }
    constexpr quint16 bits() const { return m_bits; }
    static constexpr TDatabaseVendors fromBits(quint16 bits)
    {
        TDatabaseVendors s;
        s.m_bits = bits;
        return s;
    }
    constexpr bool operator==(const TDatabaseVendors &o) const { return m_bits == o.m_bits; }
    constexpr bool operator!=(const TDatabaseVendors &o) const { return m_bits != o.m_bits; }

private:
    static constexpr quint16 bit(TDatabaseVendor v) { return quint16(1u << unsigned(v)); }
    quint16 m_bits = 0;
};

enum TDatabaseProperty : quint32 {
    dprNestedQuery = 1u << 0,
    dprProcedures = 1u << 1,
    dprFunctions = 1u << 2,
    dprUpperCaseTablename = 1u << 3,
    dprCaseSensitiveTablename = 1u << 4,
    dprCaseSensitiveData = 1u << 5,
    dprNoOwner = 1u << 6,
    dprNoNullNumeric = 1u << 7,
    dprNoNullDate = 1u << 8,
    dprNo0Date = 1u << 9,
    dprDateDatabase = 1u << 10,
    dprDateTimeDatabase = 1u << 11,
    dprWhereAsString = 1u << 12,
    dprWhereStringAsString = 1u << 13,
    dprUpdateDateAsString = 1u << 14,
    dprUpdateAllAsString = 1u << 15,
    dprUseSysUserPermTable = 1u << 16,
};
Q_DECLARE_FLAGS(TDatabaseProperties, TDatabaseProperty)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDatabaseProperties)

enum TkvcDBFrameworkOption : quint32 {
    fwdbUseWinUser = 1u << 0,
    fwdbDefaultInsertOnInsert = 1u << 1,
    fwdbCaseSensitiveDatabase = 1u << 2,
    fwdbNoCheckDeleteRestrict = 1u << 3,
    fwdbWhereAsString4kvcUO = 1u << 4,
    fwdbEnableTTables4NEdit = 1u << 5,
    fwdbEnableTDBGrids4NEdit = 1u << 6,
    fwdbSavePosOnRefresh = 1u << 7,
    fwdbRemoveOwner = 1u << 8,
    fwdbEnablePermission = 1u << 9,
    fwdbEnablePermDlg = 1u << 10,
    fwdbUseX_userpr = 1u << 11,
    fwdbUseX_categ = 1u << 12,
    fwdbDefaultDisableInsertCateg = 1u << 13,
    fwdbDefaultDisableInsertCateg4UnboundTwwCateg = 1u << 14,
    fwdbDefaultDisableModifyOnScrollGrid4TwwCateg = 1u << 15,
    fwdbDefaultEnableCategFavorities = 1u << 16,
    fwdbPrivateCategFavorities = 1u << 17,
    fwdbCategFavShowCurrentValue = 1u << 18,
    fwdbCategFavShowDBValue = 1u << 19,
    fwdbForceStdNavigatorIcons = 1u << 20,
    fwdbDisableStdNavigatorIcons = 1u << 21,
    fwdbHideNextPageNavigatorButton = 1u << 22,
    fwdbCloseFormWhenNoPermission = 1u << 23,
    fddbForceSizeColumnOnDblClick = 1u << 24,
    fwdbForceDefaultDatabase = 1u << 25,
    fwdbUseSysUserPermTable = 1u << 26,
};
Q_DECLARE_FLAGS(TkvcDBFrameworkOptions, TkvcDBFrameworkOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcDBFrameworkOptions)

enum TkvcDBLoginMethod { floUseWinUser, floLoginPrompt, floConnect, floChipcard, floIntegrated };

enum THidePopupMenuFlag : quint8 {
    hpHideEditCategPopupMenu = 1u << 0,
    hpHideSortCategPopupMenu = 1u << 1,
};
Q_DECLARE_FLAGS(THidePopupMenuMask, THidePopupMenuFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(THidePopupMenuMask)

class TkvcDBFramework;

// --- events ---------------------------------------------------------------------------

using TGetPrimaryKeyFunction = std::function<int(const QString &tableName)>;
// Key columns of an owner-qualified table.
using TGetPFKColsFunction = std::function<bool(const QString &tableName, QStringList &keyColumns)>;
using TDataSetBoolFunction = std::function<bool(QObject *dataSet)>;
using TIsRestrictedDeleteFuncEx = std::function<bool(QObject *dataSet, QString &message)>;
using TGetQueryFunction = std::function<bool(QObject *&query, TGetQueryOptions options, QObject *owner)>;
using TGetReferenceDescrFunction =
    std::function<bool(const QString &tableOwner, const QString &tableName, QObject *query, TDataPosition &position)>;
using TAssignSQLFunction = std::function<bool(QObject *query, TSQLStringType kind, const QString &sql)>;
using TAssignParamFunction = std::function<bool(QObject *query, const QString &paramName, QVariant &value)>;
using TOpenDataSetFunction = std::function<bool(QObject *dataSet, TkvcOpenOptions options)>;
using TDateToStrDBFunction = std::function<bool(TDateTime date, TDatabaseVendor vendor, QString &text)>;
using TSetDBVendorFunction = std::function<bool(TDatabaseVendor vendor, TkvcDBFramework *dbFramework)>;
using TLimitAuthoritiesProc = std::function<void(QObject *form, QObject *query, TAuthorities &rights)>;
using TLimitAuthoritiesExProc = std::function<void(QObject *form, QObject *dataSet, const QString &tableName,
                                                   bool &globalCheckEnabled, TAuthorities &rights)>;
using TChangeFieldnameProc = std::function<bool(const QString &tableName, quint16 languageId, QString &fieldName)>;
using TDescribeExceptionFunc = std::function<QString(const std::exception &e)>;
using TDataSetNotifyProc = std::function<void(QObject *dataSet)>;

// --- the component ----------------------------------------------------------------------

class TkvcDBFramework : public QObject
{
    Q_OBJECT
public:
    explicit TkvcDBFramework(QObject *owner = nullptr);
    ~TkvcDBFramework() override;

    // Called once after the properties are set: hands the GetCategoryListTable
    // event to the database-side hook record.
    void Loaded();
    bool IsLoaded() const { return m_loaded; }
    // While designing, Loaded does nothing.
    bool Designing = false;

    // --- datasets and the connection (cleared when they are freed) ----------------
    QObject *CategTable() const { return m_categTable; }
    void SetCategTable(QObject *dataSet) { m_categTable = dataSet; }
    QObject *defaultDatabase() const { return m_defaultDatabase; }
    void SetDefaultDatabase(QObject *connection) { m_defaultDatabase = connection; }
    QObject *defaultQuery() const { return m_defaultQuery; }
    void SetDefaultQuery(QObject *query) { m_defaultQuery = query; }

    // --- table names, read through QualifyTableName --------------------------------
    QString CategTableName() const { return QualifyTableName(m_categTableName); }
    void SetCategTableName(const QString &name);
    QString UserPermTableName() const { return QualifyTableName(m_userPermTableName); }
    void SetUserPermTableName(const QString &name);
    QString UserProhibitionTableName() const { return QualifyTableName(m_userProhibitionTableName); }
    void SetUserProhibitionTableName(const QString &name);
    QString KeySvTableName() const { return QualifyTableName(m_keySvTableName); }
    void SetKeySvTableName(const QString &name) { m_keySvTableName = name; }
    QString ConfigTableName() const { return QualifyTableName(m_configTableName); }
    void SetConfigTableName(const QString &name) { m_configTableName = name; }
    QString FieldsSelectTableName() const { return QualifyTableName(m_fieldsSelectTableName); }
    void SetFieldsSelectTableName(const QString &name) { m_fieldsSelectTableName = name; }
    QString LogoTableName() const { return QualifyTableName(m_logoTableName); }
    void SetLogoTableName(const QString &name) { m_logoTableName = name; }
    QString LogoBlobTableName() const { return QualifyTableName(m_logoBlobTableName); }
    void SetLogoBlobTableName(const QString &name) { m_logoBlobTableName = name; }
    QString LogoAssignTableName() const { return QualifyTableName(m_logoAssignTableName); }
    void SetLogoAssignTableName(const QString &name) { m_logoAssignTableName = name; }
    QString AssistantTableName() const { return QualifyTableName(m_assistantTableName); }
    void SetAssistantTableName(const QString &name) { m_assistantTableName = name; }
    QString BlobTableName() const { return QualifyTableName(m_blobTableName); }
    void SetBlobTableName(const QString &name) { m_blobTableName = name; }
    QString LocationsTableName() const { return QualifyTableName(m_locationsTableName); }
    void SetLocationsTableName(const QString &name) { m_locationsTableName = name; }
    // With fwdbUseSysUserPermTable on Sybase these two name the system tables.
    QString UsersTableName() const;
    void SetUsersTableName(const QString &name) { m_usersTableName = name; }
    QString GroupMembersTableName() const;
    void SetGroupMembersTableName(const QString &name) { m_groupMembersTableName = name; }

    // --- plain settings --------------------------------------------------------------
    QString defaultDatabaseDir;
    QString defaultCategErrMissing;
    int defaultFloatPrecision = 2;
    QChar defaultDecimalSeparator = QLatin1Char('.');
    THidePopupMenuMask HidePopupMenuMask;

    QString defaultTableOwner() const { return m_defaultTableOwner; }
    void SetDefaultTableOwner(const QString &owner);

    // --- vendor, options, properties ------------------------------------------------
    TDatabaseVendor DatabaseVendor() const { return m_vendor; }
    void SetDatabaseVendor(TDatabaseVendor vendor);
    TkvcDBFrameworkOptions Options() const { return m_options; }
    void SetOptions(TkvcDBFrameworkOptions options);
    TkvcDBLoginMethod DatabaseLoginMethod() const { return m_loginMethod; }
    void SetDatabaseLoginMethod(TkvcDBLoginMethod method);
    TDatabaseProperties DatabaseProperties() const { return m_properties; }
    void SetDatabaseProperties(TDatabaseProperties properties);

    // Only "dd-MMM-yy", "dd-mm-yy", "yyyy-mm-dd", "TO_DATE()", "dd.mm.yyyy" and
    // the empty text are taken (compared without regard to case, stored as
    // given); any other value leaves the old one.
    QString DateFormatDB() const { return m_dateFormatDB; }
    void SetDateFormatDB(const QString &format);

    TDatabaseVendors forceDateDatebases4kvcFd() const { return m_forceDate; }
    void SetForceDateDatebases4kvcFd(TDatabaseVendors vendors);
    TDatabaseVendors forceDateTimeDatebases4kvcFd() const { return m_forceDateTime; }
    void SetForceDateTimeDatebases4kvcFd(TDatabaseVendors vendors);
    TDatabaseVendors forceNoNullDateDatabases4kvcFd() const { return m_forceNoNullDate; }
    void SetForceNoNullDateDatabases4kvcFd(TDatabaseVendors vendors);
    TDatabaseVendors forceNo0DateDatabases4kvcFd() const { return m_forceNo0Date; }
    void SetForceNo0DateDatabases4kvcFd(TDatabaseVendors vendors);
    TDatabaseVendors forceNoNullNumericDatabases4kvcFd() const { return m_forceNoNullNumeric; }
    void SetForceNoNullNumericDatabases4kvcFd(TDatabaseVendors vendors);

    TwwDBGridOptions defaultSetGridOptions() const { return m_setGridOptions; }
    void SetDefaultSetGridOptions(TwwDBGridOptions options);
    TwwDBGridOptions defaultClearGridOptions() const { return m_clearGridOptions; }
    void SetDefaultClearGridOptions(TwwDBGridOptions options);

    // --- events ------------------------------------------------------------------------
    TGetPrimaryKeyFunction GetPrimaryKeyFunction;
    TGetPFKColsFunction getPKColsFunction;
    TDataSetBoolFunction IsRestrictedDeleteFunction;
    TIsRestrictedDeleteFuncEx IsRestrictedDeleteFuncEx;
    TDataSetBoolFunction IsRestrictedDelCatFunction;
    TDataSetBoolFunction OnDeleteCascadeProc;
    TGetQueryFunction GetSysQueryFunction;
    TGetQueryFunction GetStdQueryFunction;
    TGetReferenceDescrFunction GetReferenceDescrFunction;
    TAssignSQLFunction AssignSQLFunction;
    TAssignParamFunction AssignParamFunction;
    TOpenDataSetFunction OpenDataSetFunction;
    TDateToStrDBFunction DateToStrDBFunction;
    TSetDBVendorFunction SetDBVendorFunction;
    TLimitAuthoritiesProc LimitAuthoritiesProc;
    TLimitAuthoritiesExProc LimitAuthoritiesExProc;
    TChangeFieldnameProc ChangeFieldnameProc;
    TDescribeExceptionFunc DescribeExceptionFunc;
    TDataSetNotifyProc defaultOnNewRecord;
    TGetCategoryListTableEvent GetCategoryListTable; // copied into the hook record by Loaded

    // --- services --------------------------------------------------------------------
    // The table name as the database wants it: owner cut or put in front after
    // the vendor's properties, then upper or lower case.
    QString QualifyTableName(const QString &name) const;
    // Derives the vendor's properties; runs after every change of vendor,
    // table owner, options or properties.
    void UpdateDatabaseProperties();
    // The date-literal hook for the filter dialog: for MySQL and MS Jet the
    // unquoted literal of the date (empty for the date 0); other vendors
    // leave the text as it is.
    void FilterDateToText(TDatabaseVendor vendor, QString &text, TDateTime date) const;

private:
    void recomputeUseX();

    QPointer<QObject> m_categTable;
    QPointer<QObject> m_defaultDatabase;
    QPointer<QObject> m_defaultQuery;
    QString m_categTableName, m_userPermTableName, m_userProhibitionTableName, m_keySvTableName, m_configTableName,
        m_fieldsSelectTableName, m_logoTableName, m_logoBlobTableName, m_logoAssignTableName, m_assistantTableName,
        m_blobTableName, m_locationsTableName, m_usersTableName, m_groupMembersTableName;
    QString m_defaultTableOwner;
    TDatabaseVendor m_vendor = dvSybase;
    TkvcDBFrameworkOptions m_options;
    TkvcDBLoginMethod m_loginMethod = floUseWinUser;
    TDatabaseProperties m_properties;
    QString m_dateFormatDB;
    TDatabaseVendors m_forceDate, m_forceDateTime, m_forceNoNullDate, m_forceNo0Date, m_forceNoNullNumeric;
    TwwDBGridOptions m_setGridOptions, m_clearGridOptions;
    bool m_loaded = false;
};

// --- routines of the unit -----------------------------------------------------------------

// The owner-qualified table name for SQL after the component's DB framework.
void JoinOwnerTable(const QString &owner, const QString &table, QObject *component, QString &text);
QString JoinOwnerTable(const QString &owner, const QString &table, QObject *component);
// "Sybase", "Pervasive", ... "MSJet".
void DatabaseVendorName(TDatabaseVendor vendor, QString &text);
QString DatabaseVendorName(TDatabaseVendor vendor);
// The vendor and properties of the component's DB framework (dvSybase and []
// when there is none).
TDatabaseVendor GetDatabaseVendor(QObject *component);
TDatabaseProperties GetDatabaseProperties(QObject *component);

// The date (and date-and-time) literal for SQL after the dataset's DB
// framework, quoted when asked (a TO_DATE form never is).
void DateToStrDB(bool quote, QObject *dataSet, QString &text, TDateTime date);
QString DateToStrDB(bool quote, QObject *dataSet, TDateTime date);
void DateTimeToStrDB(bool quote, QObject *dataSet, QString &text, TDateTime dateTime);
QString DateTimeToStrDB(bool quote, QObject *dataSet, TDateTime dateTime);

// False when the dataset's kvcOptions switch the test off; else the
// IsRestrictedDeleteFunction of its DB framework; False without one.
bool IsDeleteRestricted(QObject *dataSet);
// Calls the OnDeleteCascadeProc of the dataset's DB framework when set.
void DoDeleteCascade(QObject *dataSet);
