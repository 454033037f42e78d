#pragma once
// The one object for all database work of the framework. Code above it never
// names a concrete dataset or connection class for these operations: it asks
// GetDBComponents for the object and calls its virtual operations. The only
// implementation (TADODBComponents) registers its class when its unit is
// initialised.
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractDBTypes.h"
#include "platform/data/DB.h"
#include "platform/vcl/Classes.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TDataSet;
class TDataSource;
class TField;

class TAbstractDBComponets
{
public:
    virtual ~TAbstractDBComponets() = default;

    // --- slots, in order -----------------------------------------------------------
    // True when the dataset is of one of the kinds (kdkQuery, kdkTable).
    virtual bool IsDataSetKind(TDataSet *dataSet, quint8 kinds) = 0;
    // 0 query with SQL, 1 query without, 2 table with a name, 3 table without, 4 other.
    virtual int GetSQLEmptyFlags(TDataSet *dataSet) = 0;
    virtual void ConfigureConnection(QObject *connection, const QString *connectionString, const QString &customer);
    virtual bool Connect(QObject *connection, TkvcOpenOptions options, TkvcDBLoginMethod loginMethod);
    virtual TDataSet *CreateQuery(QObject *owner, TGetQueryOptions queryOptions) = 0;
    virtual void FreeQuery(TDataSet *dataSet);
    // True when the query is open with at least one row; otherwise the query
    // has been freed and is nullptr.
    virtual bool CreateAndOpenQuery(TDataSet *&query, QObject *owner, const QString &sql, TkvcOpenOptions options,
                                    TGetQueryOptions queryOptions);
    virtual TDataSet *CreateTable(const QString &tableName, QObject *owner) = 0;
    virtual std::unique_ptr<QIODevice> CreateBlobStream(TField *field, TBlobStreamMode mode) = 0;
    virtual bool SetSQL(TDataSet *dataSet, TSQLStringType kind, const QString &sql);
    // The rewritten text is handed back in `sql`.
    virtual bool SetSQLEx(TDataSet *dataSet, TSQLStringType kind, QString &sql, TkvcOpenOptions options);
    virtual bool GetSQL(TDataSet *dataSet, TSQLStringType kind, QString &sql) = 0;
    // `dataType` ftUnknown keeps the parameter's type.
    virtual bool SetParam(TDataSet *dataSet, const QString &name, const QVariant &value, TFieldType dataType) = 0;
    virtual bool AssignParamsFromFields(TDataSet *query, TDataSet *source);
    virtual bool CloneQuery(TDataSet *query, QObject *owner, const QString &nameSuffix, TDataSet *&newQuery) = 0;
    virtual bool SetMasterSource(TDataSet *query, TDataSource *source) = 0;
    virtual bool GetMasterSource(TDataSet *query, TDataSource *&source) = 0;
    virtual TkvcDBResult OpenDataSet(TDataSet *&dataSet, TkvcOpenOptions options) = 0;
    virtual TkvcDBResult ExecQuery(TDataSet *query, TkvcOpenOptions options) = 0;
    virtual TkvcDBResult ExecSQLText(const QString &sql, TSQLStringType kind, TkvcOpenOptions options);
    virtual TkvcDBResult GetSQLString(const QString &sql, QString &value, TkvcOpenOptions options);
    virtual TkvcDBResult GetSQLInteger(const QString &sql, int &value, TkvcOpenOptions options);
    virtual TkvcDBResult GetSQLFloat(const QString &sql, double &value, TkvcOpenOptions options);
    virtual TkvcDBResult GetSQLDateTime(const QString &sql, TDateTime &value, TkvcOpenOptions options);
    virtual TkvcDBResult GetPrimaryKey(const QString &tableName, int &key);
    // Fills `list` (the caller's) with the dataset's tables; True when a list was made.
    virtual bool GetUsedTables(TDataSet *dataSet, QStringList &list) = 0;
    // True when all changes were applied (options: ketSwallow, ketReraise).
    virtual bool ExecTransaction(const QList<TDataSet *> &dataSets, quint8 options);
    virtual int GetRecordCount(TDataSet *dataSet) = 0;
    virtual void DescribeDataSet(TDataSet *dataSet, QString &text);
    virtual int PrepareLookupTable(TDataSet *dataSet);

    // --- beyond the slots: what key drawing needs to be safe across programs -----
    // Runs `work` in one write transaction of the default connection, taken at
    // once, so that a read and the write that follows it are never interleaved
    // with another program's; rolled back when `work` throws. Inside a
    // transaction already open it just runs. The base runs `work` as it is.
    virtual void RunInWriteTransaction(const std::function<void()> &work);
    // Rows changed by the last execution of the query; -1 when unknown.
    virtual int GetRowsAffected(TDataSet *query);

protected:
    TAbstractDBComponets() = default;
};

// The class the services object is made of, registered by the implementing unit.
using TAbstractDBComponetsClass = std::function<std::unique_ptr<TAbstractDBComponets>()>;
void SetDBComponentsClass(TAbstractDBComponetsClass implementation);
bool HasDBComponentsClass();

// Replaceable answer of GetDBComponents (nothing in the program assigns it).
using TGetDBComponentsFunction = std::function<TAbstractDBComponets *(QObject *component)>;
extern TGetDBComponentsFunction GetDBComponentsFunction;

// The services object: the replaceable function's answer when assigned, else
// the cached object, made of the registered class on the first call. Throws
// EAssertionFailed when no class is registered.
TAbstractDBComponets *GetDBComponents(QObject *component);
TAbstractDBComponets *GetDefaultDBComponents();
