#pragma once
// The framework's everyday database routines: opening queries under open
// options, scalar SQL and single statements, counting rows and testing that a
// row exists, drawing keys from the key table, writing pending edits back,
// reopening a dataset in place, and connecting the database at start-up.
//
// Wherever the database framework component offers an event for a job the
// event is asked first; otherwise the job goes to the database services
// object (utlAbstractDB). A context component serves only to find the database
// framework and the services object that belong to it; nullptr means the
// program's one database framework.
#include "common2/core/utlAbstractDBTypes.h"
#include "platform/data/DB.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TkvcDBFramework;

// --- option sets -------------------------------------------------------------------------

// Options of CountRecords and GetMaxValue (bit 0 first).
enum TkvcCountOption : quint8 {
    cnoTextHasFrom = 1u << 0, // the caller's text is a statement tail with its own FROM
    cnoRecordCount = 1u << 1,
    cnoExists = 1u << 2, // existence test instead of a count
    cnoReraise = 1u << 3,
    cnoSilent = 1u << 4,
    cnoRawExec = 1u << 5,
    cnoShowAndReraise = 1u << 6,
    cnoShowAndAbort = 1u << 7,
};
Q_DECLARE_FLAGS(TkvcCountOptions, TkvcCountOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcCountOptions)

// Options of GetSQLInteger and GetSQLString (bit 0 first).
enum TkvcScalarOption : quint8 {
    scoEnableMore = 1u << 0,
    scoUnused = 1u << 1, // read by no routine
    scoReraise = 1u << 2,
    scoSilent = 1u << 3,
    scoRawExec = 1u << 4,
    scoShowAndReraise = 1u << 5,
    scoShowAndAbort = 1u << 6,
};
Q_DECLARE_FLAGS(TkvcScalarOptions, TkvcScalarOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcScalarOptions)

TkvcOpenOptions CountOptionsToOpenOptions(TkvcCountOptions options);
TkvcOpenOptions ScalarOptionsToOpenOptions(TkvcScalarOptions options);
// The flags of HandleFrameworkException for a failure under the open options.
int OpenOptionsToExceptFlags(TkvcOpenOptions options);
// A failure under the open options: shown or logged through the framework's
// exception routine as the options ask; True when it is to be raised again.
bool OpenFailureRaises(const Exception &e, const QString &context, TkvcOpenOptions options);

// Flags of RefreshDataSet.
constexpr int rdsKeepBookmark = 1;  // keep the position by a bookmark
constexpr int rdsRelocateByKey = 2; // relocate by the key values
constexpr int rdsKeepControls = 4;  // leave the attached controls enabled
constexpr int rdsShowHourglass = 8; // show the hourglass

// Receives a dataset and a text: True when the row counts, its text then in the variable.
using TColumnTextFilter = std::function<bool(TDataSet *dataSet, QString &text)>;

// --- opening and executing --------------------------------------------------------------

// Supplies a query: the framework's GetStdQueryFunction first; else with gqoNew a
// new query owned by `owner` (or by the owner of the framework's defaultQuery),
// without it the shared defaultQuery, closed. nullptr when none can be supplied.
bool GetStdQuery(TDataSet *&dataSet, TGetQueryOptions options, QObject *owner, QObject *context = nullptr);
bool CreateTableDataSet(TDataSet *&dataSet, const QString &tableName, QObject *owner, QObject *context = nullptr);
bool AssignSQL(TDataSet *dataSet, TSQLStringType kind, const QString &sql, TkvcOpenOptions rewriteFlags = {});
// A SELECT on the shared default query; True when it returned a row. The rows
// stay open there for the caller to read.
bool OpenStdQuery(const QString &sql, TkvcOpenOptions options = {}, QObject *context = nullptr);
// A SELECT on a new query owned by `ownerForm`; True when it returned a row,
// else the query is freed and nullptr. The caller frees a returned query.
bool OpenNewQuery(TDataSet *&dataSet, QObject *ownerForm, const QString &sql, QObject *context = nullptr,
                  TkvcOpenOptions options = {});
// Opens a dataset; the services' result code (0 = success).
TkvcDBResult OpenDataSet(TDataSet *dataSet, TkvcOpenOptions options = {});
// The maximum of an expression over a FROM text; True only when rows exist.
bool GetMaxValue(const QString &expression, const QString &fromText, int &value, QObject *context = nullptr,
                 TkvcCountOptions options = {});
// The number of rows (or 1/0 for cnoExists); 0 when the query fails. The value
// of `valueField` is appended to the text as an SQL literal of its type.
int CountRecords(const QString &fromText, TkvcCountOptions options = {}, const QString &distinctColumn = QString(),
                 QObject *context = nullptr, TField *valueField = nullptr);
bool GetSQLInteger(const QString &sql, int &value, TkvcScalarOptions options = {}, QObject *context = nullptr);
int GetSQLIntegerDef(const QString &sql, TkvcScalarOptions options = {}, QObject *context = nullptr);
// The value of `valueField` (when given and not null) is appended as an SQL
// literal of its type; a null field answers an empty text and True.
bool GetSQLString(const QString &sql, QString &value, TkvcScalarOptions options = {}, QObject *context = nullptr,
                  TField *valueField = nullptr);
QString GetSQLStringDef(const QString &sql, TField *valueField = nullptr, QObject *context = nullptr);
bool ExecSQL(const QString &sql, TSQLStringType kind);
TkvcDBResult ExecSQLEx(const QString &sql, TSQLStringType kind, TkvcOpenOptions options = {},
                       QObject *context = nullptr);
int GetRecordCount(TDataSet *dataSet);
bool ExecTransaction(const QList<TDataSet *> &dataSets, quint8 flags);
bool AssignParam(TDataSet *dataSet, const QString &name, const QVariant &value, TFieldType dataType = ftUnknown);
// The next key for the table: the framework's GetPrimaryKeyFunction, else the key table.
int GetPrimaryKey(const QString &tableName, QObject *context = nullptr);
// The next key from the key table, read and written in one write transaction
// (so that two programs on one file never hand out the same key). Throws
// Exception "Cannot get primary key for " + table when no key can be made.
int GetKeySvPrimaryKey(const QString &tableName, const QString &keyTableName, const QString &owner,
                       QObject *context = nullptr);
void InitConnection(QObject *connection, const QString &defaultConnectionText = QString());
// The same with the settings of the customer named, for a connection set up
// before the framework that carries the customer's name exists.
void InitConnectionForCustomer(QObject *connection, const QString &customer);
bool InitDatabase(QObject *connection, TkvcOpenOptions options = {});

// --- dataset routines -----------------------------------------------------------------------

bool HasCurrentRecord(TDataSet *dataSet);
// The key of the current row: names joined with ";", one value or a QVariantList.
bool GetKeyValues(TDataSet *dataSet, QString &names, QVariant &values);
void RefreshDataSet(TDataSet *dataSet, int flags = 0);
bool EditIfBrowsing(TDataSet *dataSet);
bool PostIfEditing(TDataSet *dataSet);
// True when the field is missing a value, after telling the user.
bool CheckRequiredField(TField *field, const QString &displayName = QString());
QString GetFillOutFieldMessage();
void SetFloatDisplayFormats(TDataSet *dataSet, int decimals);
void DataSetColumnToText(TDataSet *dataSet, int joinFlags, const QString &separator, QString &text,
                         const QString &columnName = QString(), const TColumnTextFilter &filter = {});
void SQLColumnToText(const QString &sql, int joinFlags, const QString &separator, QString &text,
                     const TColumnTextFilter &filter = {});
void SplitTableName(const QString &qualifiedName, QString &owner, QString &table);
bool GetUsedTablesFromSQL(const QString &sql, QStringList &list);
// Makes a value that no row of the pattern's FROM text matches. False when the
// existence test fails or no free value is found within a bounded number of tries.
bool MakeUniqueValue(const QString &pattern, QString &value, const QString &suffix, int maxLength);
