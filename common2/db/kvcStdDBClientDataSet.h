#pragma once
// Editable joined views. TkvcStdDBClientDataSet reads a join through a
// provider and a query as usual, but with an update object it does not let
// the provider resolve its changes: TkvcStdDBUpdateObject knows the tables
// of the view and their key columns (kvcUsedTables) and writes each changed
// record back as one INSERT, UPDATE or DELETE per table, built from the
// dataset's fields and their origins (or taken from its hand-written lists).
// The statements of one record run in one transaction: all of them reach the
// database or none does.
#include "common2/core/utlAbstractUserPermTypes.h"
#include "common2/db/kvcClientDataSet.h"
#include "common2/db/utlKvcDataSetInterfaces.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

class TkvcStdDBUpdateObject;

// --- options and types of the update object ----------------------------------------------

enum TkvcStdDBUpdateObjectOption : quint16 {
    uoBuildWhenNeeded = 1u << 0,    // build the statements before each apply
    uoDisableBuild = 1u << 1,       // never build; run the lists as they are
    uoNoInsertNulls = 1u << 2,      // with uoBuildWhenNeeded: null fields stay out of an INSERT
    uoNoModifyNoModified = 1u << 3, // with uoBuildWhenNeeded: unchanged fields stay out of an UPDATE
    uoEnableSecurity = 1u << 4,
    uoEnableReadOnlySetting = 1u << 5,
    uoDisableFindUsedTablesWhenEmpty = 1u << 6,
    uoDisableCheckDeleteRestrict = 1u << 7,
    uoInsertOnInsert = 1u << 8,
    uoAppendOnInsert = 1u << 9,
    uoWhereAsString = 1u << 10,       // old key values as literals
    uoWhereStringAsString = 1u << 11, // old values of text keys as literals
};
Q_DECLARE_FLAGS(TkvcStdDBUpdateObjectOptions, TkvcStdDBUpdateObjectOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcStdDBUpdateObjectOptions)

// The kinds of statement list (bit per TUpdateKind); kept with the component, no effect.
enum TSQLKind : quint8 { skModify = 1u << 0, skInsert = 1u << 1, skDelete = 1u << 2 };
Q_DECLARE_FLAGS(TSQLKinds, TSQLKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSQLKinds)
using TCombineWhereClauseFunction = std::function<QString(const QString &first, const QString &second)>;

enum TCustomUpdateAction { cuaPost, cuaDone, cuaStandard };
// May edit the statements of the kind; cuaDone means the application did the work.
using TCustomUpdateProcedure =
    std::function<void(TUpdateKind kind, TDataSet *dataSet, QString &statements, TCustomUpdateAction &action)>;

// One line of kvcUsedTables:
// ["update:"]["nodelete:"][owner.]table,alias,key column[,key column...]
struct TkvcTableUpdateDescr
{
    bool UpdateLine = false; // an inserted row of the view updates this table's existing row
    bool NoDelete = false;   // deleting a row of the view leaves this table's row alone
    QString Owner;
    QString Table;
    QString Alias;
    QStringList KeyColumns;
};
// False for a line with fewer than three parts or without a key column.
bool ParseUsedTableLine(const QString &line, TkvcTableUpdateDescr &descr);
// The table and column of a field's Origin ("table.column", "owner.table.column",
// "\"owner.table\".column", optionally with a prefix and a dot before the quotes).
void SplitFieldOrigin(const QString &origin, QString &table, QString &column);

// --- interfaces ---------------------------------------------------------------------------------

// Whether the update object is writing statements now, of which kind and which.
class IKvcUpdateObjectState
{
public:
    virtual ~IKvcUpdateObjectState() = default;
    virtual bool IsApplying() const = 0;
    virtual TUpdateKind GetUpdateKind() const = 0;
    virtual QString GetCurrentSQL() const = 0;
};

// The rights the view grants after the rights of its tables.
class IKvcUpdateSecurity
{
public:
    virtual ~IKvcUpdateSecurity() = default;
    virtual TAuthorities GetTableAuthorities(const TDataSetPermission &permission) const = 0;
};

// --- the dataset --------------------------------------------------------------------------------

class TkvcStdDBClientDataSet : public TkvcClientDataSet, public IKvcUpdateObjectStatements
{
    Q_OBJECT
public:
    explicit TkvcStdDBClientDataSet(QObject *owner = nullptr);
    ~TkvcStdDBClientDataSet() override;

    TkvcStdDBUpdateObject *UpdateObject() const { return m_updateObject; }
    // Links both ways: the old object is let go, the new one leaves any other dataset.
    void SetUpdateObject(TkvcStdDBUpdateObject *updateObject);

    void GetSQLText(QString &text) override;
    void PrepareSQL() override;

    // IKvcUpdateObjectStatements
    bool HasUpdateObject() const override { return m_updateObject != nullptr; }
    void SetUpdateStatements(TUpdateKind kind, const QString &statements) override;

protected:
    // Writes the changes through the update object, each record by the kind
    // its change-log status gives, all in one transaction; a failure undoes
    // them all, leaves every change pending and reaches the caller.
    TApplyResult DoApplyUpdates(const TDelta &delta, int maxErrors) override;
    // With an update object the DELETE statements run at once, while the record
    // is still current; when they fail the record stays.
    void InternalDelete() override;

private:
    friend class TkvcStdDBUpdateObject;
    QPointer<TkvcStdDBUpdateObject> m_updateObject;
    // Store rows whose DELETE statements already ran.
    QSet<int> m_deletesWritten;
};

// --- the update object --------------------------------------------------------------------------

class TkvcStdDBUpdateObject : public QObject, public IKvcUpdateSecurity, public IKvcUpdateObjectState
{
    Q_OBJECT
public:
    explicit TkvcStdDBUpdateObject(QObject *owner = nullptr);
    ~TkvcStdDBUpdateObject() override;

    TkvcStdDBClientDataSet *DataSet() const { return m_dataSet; }

    QStringList kvcUsedTables() const { return m_usedTables; }
    void SetkvcUsedTables(const QStringList &lines) { m_usedTables = lines; }
    TkvcStdDBUpdateObjectOptions kvcOptions() const { return m_options; }
    void SetkvcOptions(TkvcStdDBUpdateObjectOptions options) { m_options = options; }
    TSQLKinds kvcUsedSQLs() const { return m_usedSQLs; }
    void SetkvcUsedSQLs(TSQLKinds kinds) { m_usedSQLs = kinds; }
    TCombineWhereClauseFunction kvcCombineWhereClauseFunction;
    TCustomUpdateProcedure kvcCustomUpdateProcedure;

    // The statement lists, by update kind.
    QStringList ModifySQL() const { return m_sql[ukModify]; }
    void SetModifySQL(const QStringList &lines) { m_sql[ukModify] = lines; }
    QStringList InsertSQL() const { return m_sql[ukInsert]; }
    void SetInsertSQL(const QStringList &lines) { m_sql[ukInsert] = lines; }
    QStringList DeleteSQL() const { return m_sql[ukDelete]; }
    void SetDeleteSQL(const QStringList &lines) { m_sql[ukDelete] = lines; }
    QStringList SQL(TUpdateKind kind) const { return m_sql[kind]; }
    void SetSQL(TUpdateKind kind, const QStringList &lines) { m_sql[kind] = lines; }
    // The line between two statements of a list.
    QString StatementSeparator() const { return m_separator; }

    // Writes the current record of the dataset (building the statements first
    // when the options ask for it).
    void Apply(TUpdateKind kind);
    // Builds the statements of one kind into its list; True when any was built.
    bool BuildSQL(TUpdateKind kind);
    // Runs the statements of the kind's list in one transaction.
    void ExecSQLList(TUpdateKind kind);
    void ExecStatement(const QString &statement);
    // Without a linked dataset: the information box.
    void CheckDataSet();

    // IKvcUpdateObjectState
    bool IsApplying() const override { return m_applying; }
    TUpdateKind GetUpdateKind() const override { return m_applyingKind; }
    QString GetCurrentSQL() const override { return m_sql[m_applyingKind].join(QStringLiteral("\r\n")); }

    // IKvcUpdateSecurity
    TAuthorities GetTableAuthorities(const TDataSetPermission &permission) const override;

private:
    friend class TkvcStdDBClientDataSet;
    TkvcStdDBUpdateObjectOptions effectiveOptions() const;
    QString tableNameOf(const TkvcTableUpdateDescr &descr) const;
    bool buildInsert(const TkvcTableUpdateDescr &descr, TkvcStdDBUpdateObjectOptions options, QString &statement);
    bool buildUpdate(const TkvcTableUpdateDescr &descr, TkvcStdDBUpdateObjectOptions options, bool insertKind,
                     QString &statement);
    QString keyCondition(const TkvcTableUpdateDescr &descr, TkvcStdDBUpdateObjectOptions options,
                         bool insertKind) const;
    QString valueLiteral(TField *field, const QString &column, TkvcStdDBUpdateObjectOptions options) const;
    // Refuses an UPDATE or DELETE whose key is not known before anything runs.
    void checkKeys(TUpdateKind kind) const;

    QPointer<TkvcStdDBClientDataSet> m_dataSet;
    QStringList m_usedTables;
    TkvcStdDBUpdateObjectOptions m_options = uoEnableSecurity;
    TSQLKinds m_usedSQLs = TSQLKinds(skModify | skInsert | skDelete);
    QStringList m_sql[3];
    QString m_separator = QStringLiteral("!");
    TUpdateKind m_applyingKind = ukModify;
    bool m_applying = false;
    // The lines whose UPDATE or DELETE statements the last build made, with
    // whether the key is compared with the current (not the old) values.
    std::vector<std::pair<TkvcTableUpdateDescr, bool>> m_keyedLines;
};
