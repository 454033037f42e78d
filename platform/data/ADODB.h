#pragma once
// The ADO classes over our database engine: a connection in the Jet form,
// queries, tables and commands. A dataset reads its whole result in one pass
// into its typed store; edits, inserts and deletes are written to the base
// tables of the columns at once, as ADO's client cursor does.
#include "platform/data/DB.h"
#include "platform/jet/JetEngine.h"

#include <QHash>
#include <QPointer>

#include <memory>

class JetBackgroundOpen;
class TCustomADODataSet;
class TJetRowCursor;

// The layout of a table as the connection last read it: its columns and the
// columns of its primary key.
struct TADOTableLayout
{
    QList<JetColumnInfo> columns;
    QStringList keyColumns;
};

class TADOConnection : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TADOConnection(QObject *owner = nullptr);
    ~TADOConnection() override;

    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=...;Jet OLEDB:Database Password=..."
    // Once connected, the string read back holds no password; the connection
    // keeps it to itself for a reopen.
    QString ConnectionString() const { return m_connectionString; }
    void SetConnectionString(const QString &text);
    // The "Data Source" of the connection string: the only part ever shown.
    QString DataSourceName() const;
    // Whether a login dialog is asked for; the engine has no login of its own.
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool v) { m_loginPrompt = v; }
    bool KeepConnection() const { return m_keepConnection; }
    void SetKeepConnection(bool v) { m_keepConnection = v; }

    bool Connected() const;
    void SetConnected(bool v);
    void Open();
    void Close();
    // Starts opening the connection string on a worker thread, so that an
    // encrypted file's key derivation runs while the caller goes on. The
    // connection stays unconnected meanwhile: Open(), and so anything that
    // reaches the engine, waits for that open and takes its database over,
    // or throws its failure as Open() would have thrown it. A connection
    // string changed meanwhile is opened anew; Close() lets the open go.
    void BeginOpen();

    // Transactions nest; the answer is the new nesting level.
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return m_transLevel > 0; }
    int TransactionLevel() const { return m_transLevel; }

    // Runs one statement (Jet SQL) and answers the number of rows it changed.
    int Execute(const QString &sql, const TParams *params = nullptr);

    JetDatabase &Engine();
    int DataSetCount() const { return int(m_dataSets.size()); }
    TCustomADODataSet *DataSets(int index) const { return m_dataSets.at(size_t(index)); }

    TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

    // Reads every result still read on demand on this connection to its end
    // (before the connection writes or closes).
    void ReadOpenCursors();

    // The layout of a table (without regard to case), read once and kept
    // until the schema of the file changes (by this connection or another).
    TADOTableLayout TableLayout(const QString &table);

private:
    friend class TCustomADODataSet;
    friend class TJetRowCursor;
    void Attach(TCustomADODataSet *ds);
    void Detach(TCustomADODataSet *ds);
    QString m_connectionString;
    QString m_openString; // as set, with the password
    bool m_loginPrompt = true, m_keepConnection = true;
    int m_transLevel = 0;
    std::unique_ptr<JetDatabase> m_db;
    std::unique_ptr<JetBackgroundOpen> m_opening;
    std::vector<TCustomADODataSet *> m_dataSets;
    std::vector<TJetRowCursor *> m_cursors;
    // The table layouts read, by the table's name in lower case, and the
    // schema versions of the file (its own and the temporary one) they hold for.
    QHash<QString, TADOTableLayout> m_layouts;
    qint64 m_layoutsSchema = -1;
    std::unique_ptr<JetStatement> m_schemaVersion, m_tempSchemaVersion;
    qint64 SchemaVersion();
    void ForgetLayouts();
};

// How a column of a result is read into the store.
enum TJetReader { RInt, RBool, RDouble, RDate, RText, RBlob };

// The rest of a result on its statement, read on demand. The statement
// stays open (and with it the read snapshot it started in) until the last
// row is read; the connection has it read to its end before it writes.
class TJetRowCursor final : public TRowCursor
{
public:
    // `hasRow`: the statement stands on its first row, not yet read.
    TJetRowCursor(JetStatement &&st, std::vector<TJetReader> readers, bool hasRow, TADOConnection *connection);
    ~TJetRowCursor() override;
    int ReadRows(TRowStore &store, int maxRows) override;
    bool AtEnd() const override { return !m_pending; }
    // Lets the statement go without reading on (the connection goes away).
    void Abandon();

private:
    void Forget();
    JetStatement m_st;
    std::vector<TJetReader> m_readers;
    // The columns by their reader, in column order within each: a row is
    // read kind by kind, so that each cell's branch is the one its
    // neighbour took.
    std::vector<int> m_intColumns, m_doubleColumns, m_bytesColumns, m_dateColumns, m_otherColumns;
    bool m_pending = false;
    TADOConnection *m_connection = nullptr;
    int m_reserved = 0;
};

// Binds the parameters to a prepared statement by name (unknown names are skipped).
void BindParams(JetStatement &statement, const TParams &params);

class TCustomADODataSet : public TDataSet
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomADODataSet(QObject *owner = nullptr);
    ~TCustomADODataSet() override;

    TADOConnection *Connection() const { return m_connection; }
    void SetConnection(TADOConnection *connection);

    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString &text);
    // The parameters of the command text (":name"), kept in step with the text.
    TParams &Parameters();
    const TParams &Parameters() const { return const_cast<TCustomADODataSet *>(this)->Parameters(); }
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool v) { m_paramCheck = v; }
    int RowsAffected() const { return m_rowsAffected; }
    bool Prepared() const { return m_prepared; }
    void SetPrepared(bool v) { m_prepared = v; }
    // Closes and opens again, staying on the current record where it still exists.
    void Requery();

    // The master whose fields of the parameters' names give the parameter values.
    TDataSource *DataSource() const { return MasterSource(); }
    void SetDataSource(TDataSource *source);

    // The base table of a field, empty for an expression.
    QString BaseTableOf(const TField *field) const;

protected:
    virtual QString SelectText() const { return m_commandText; }
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost(int row, bool inserted, const std::vector<QVariant> &oldValues,
                      const std::vector<bool> &changed) override;
    void InternalDelete() override;
    void InternalRefresh() override;
    bool CanModifyData() const override;
    void MasterChanged() override;
    // Takes the values of the master's fields of the parameters' names.
    void AssignMasterParams();
    JetDatabase &Database() const;
    void SyncParams();

    QString m_commandText;
    int m_rowsAffected = -1;

private:
    friend class TADOConnection;
    const TADOTableLayout &InfoOf(const QString &table);
    // Describes the columns of the result and reads its first rows (all of
    // them unless PacketRecords asks for fewer); the rest stays on a cursor.
    void OpenResult(JetStatement &&st);
    void RereadRow(const QString &table, qint64 rowId, int row);
    void BindCell(JetStatement &st, int index, int column, const QVariant &value) const;
    QString KeyCondition(const QString &table, const std::vector<int> &columns, const std::vector<QVariant> &old,
                         std::vector<std::pair<int, QVariant>> &binds) const;

    QPointer<TADOConnection> m_connection;
    TParams m_params;
    QString m_parsedText;
    bool m_paramCheck = true, m_prepared = false;
    // The layouts of the result's tables, from the connection at the opening.
    QHash<QString, TADOTableLayout> m_tables;
};

class TADOQuery : public TCustomADODataSet
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TADOQuery(QObject *owner = nullptr);
    // The statement as lines; SetSQL closes an open query whose text changes.
    const QStringList &SQL() const { return m_sql; }
    QStringList &SQLLines() { return m_sql; }
    void SetSQL(const QStringList &lines);
    QString SQLText() const { return m_sql.join(QStringLiteral("\r\n")); }
    void SetSQLText(const QString &text);
    // Runs a statement that returns no rows; answers RowsAffected.
    int ExecSQL();

protected:
    QString SelectText() const override { return SQLText(); }

private:
    QStringList m_sql;
};

class TADOTable : public TCustomADODataSet
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TADOTable(QObject *owner = nullptr);
    QString TableName() const { return CommandText(); }
    void SetTableName(const QString &name) { SetCommandText(name); }

protected:
    QString SelectText() const override;
};

class TADODataSet : public TCustomADODataSet
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TADODataSet(QObject *owner = nullptr);
};

class TADOCommand : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TADOCommand(QObject *owner = nullptr);
    TADOConnection *Connection() const { return m_connection; }
    void SetConnection(TADOConnection *c) { m_connection = c; }
    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString &text);
    TParams &Parameters() { return m_params; }
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool v) { m_paramCheck = v; }
    // Runs the command; answers the number of rows it changed.
    int Execute();
    int RowsAffected() const { return m_rowsAffected; }

private:
    QPointer<TADOConnection> m_connection;
    QString m_commandText;
    TParams m_params;
    bool m_paramCheck = true;
    int m_rowsAffected = -1;
};

// Field type of a declared column type ("TEXT(50)", "INTEGER", "DATETIME"...), with its size.
TFieldType FieldTypeOfDeclType(const QString &declType, int &size, bool autoIncrement = false);
