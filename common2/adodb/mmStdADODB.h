#pragma once
// The database services on the platform's ADO classes: the connection is a
// TADOConnection, queries are TADOQuery, tables TADOTable, and client
// datasets sit on providers over such queries. Connection settings come from
// the settings store, every SQL text passes the vendor rewrite, the select
// right is checked before a dataset opens, and the pending changes of client
// datasets are applied one dataset after the other, each in a transaction of
// its own.
#include "common2/db/utlAbstractDB.h"

#include <QString>

class TADOConnection;
class TCustomADODataSet;
class Exception;

// Why a save failed, in the user's words: a full disk as such, every other
// failure with its own text.
QString SaveFailureReason(const Exception &error);
// The message box text of a failed save, with the reason.
QString SaveFailureText(const Exception &error);

class TADODBComponents : public TAbstractDBComponets
{
public:
    TADODBComponents() = default;

    bool IsDataSetKind(TDataSet *dataSet, quint8 kinds) override;
    int GetSQLEmptyFlags(TDataSet *dataSet) override;
    void ConfigureConnection(QObject *connection, const QString *connectionString, const QString &customer) override;
    bool Connect(QObject *connection, TkvcOpenOptions options, TkvcDBLoginMethod loginMethod) override;
    TDataSet *CreateQuery(QObject *owner, TGetQueryOptions queryOptions) override;
    TDataSet *CreateTable(const QString &tableName, QObject *owner) override;
    std::unique_ptr<QIODevice> CreateBlobStream(TField *field, TBlobStreamMode mode) override;
    bool SetSQLEx(TDataSet *dataSet, TSQLStringType kind, QString &sql, TkvcOpenOptions options) override;
    bool GetSQL(TDataSet *dataSet, TSQLStringType kind, QString &sql) override;
    bool SetParam(TDataSet *dataSet, const QString &name, const QVariant &value, TFieldType dataType) override;
    bool AssignParamsFromFields(TDataSet *query, TDataSet *source) override;
    bool CloneQuery(TDataSet *query, QObject *owner, const QString &nameSuffix, TDataSet *&newQuery) override;
    bool SetMasterSource(TDataSet *query, TDataSource *source) override;
    bool GetMasterSource(TDataSet *query, TDataSource *&source) override;
    TkvcDBResult OpenDataSet(TDataSet *&dataSet, TkvcOpenOptions options) override;
    TkvcDBResult ExecQuery(TDataSet *query, TkvcOpenOptions options) override;
    TkvcDBResult ExecSQLText(const QString &sql, TSQLStringType kind, TkvcOpenOptions options) override;
    TkvcDBResult GetSQLString(const QString &sql, QString &value, TkvcOpenOptions options) override;
    TkvcDBResult GetSQLInteger(const QString &sql, int &value, TkvcOpenOptions options) override;
    TkvcDBResult GetSQLFloat(const QString &sql, double &value, TkvcOpenOptions options) override;
    TkvcDBResult GetSQLDateTime(const QString &sql, TDateTime &value, TkvcOpenOptions options) override;
    TkvcDBResult GetPrimaryKey(const QString &tableName, int &key) override;
    bool GetUsedTables(TDataSet *dataSet, QStringList &list) override;
    bool ExecTransaction(const QList<TDataSet *> &dataSets, quint8 options) override;
    int GetRecordCount(TDataSet *dataSet) override;
    void DescribeDataSet(TDataSet *dataSet, QString &text) override;

    void RunInWriteTransaction(const std::function<void()> &work) override;
    int GetRowsAffected(TDataSet *query) override;

private:
    // Runs `work` on the first row of a new query opened on `sql`: 2 when it
    // could not be opened or returned no row, else 0.
    TkvcDBResult WithFirstRow(const QString &sql, TkvcOpenOptions options, const std::function<void(TDataSet *)> &work);
};

// The text of the connection error box for a data source (German only).
QString ConnectionErrorText(const QString &dataSourceName);
// The message for a database whose file or folder cannot be written, naming both.
QString WriteAccessErrorText(const QString &fileName);
// Whether opening the existing database file failed because it, or the place
// beside it where the journal goes, cannot be written.
bool CannotWriteDatabase(const Exception &error, const QString &fileName);

// Unit start: registers TADODBComponents as the class of the services object.
void mmStdADODBInitialise();
void mmStdADODBFinalise();
