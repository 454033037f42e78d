#pragma once
// The client dataset: rows fetched through a provider and held in memory,
// every change kept in a change log (original values, update status per
// record) until the changes are applied through the provider and merged.
#include "platform/data/DB.h"

#include <unordered_map>

class TDataSetProvider;
class TClientDataSet;

enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

// The failure of one record while changes were applied.
class EReconcileError : public EDatabaseError
{
public:
    EReconcileError(QString message, QString originalClass = QString(), int errorCode = 0)
        : EDatabaseError(std::move(message)), m_originalClass(std::move(originalClass)), m_errorCode(errorCode)
    {}
    QString ClassName() const override { return QStringLiteral("EReconcileError"); }
    Exception *Clone() const override { return new EReconcileError(*this); }
    [[noreturn]] void Raise() const override { throw *this; }
    // Class name of the exception the database raised.
    QString OriginalClassName() const { return m_originalClass; }
    int ErrorCode() const { return m_errorCode; }

private:
    QString m_originalClass;
    int m_errorCode;
};

// One changed record as the resolver receives it.
struct TDeltaRecord
{
    TUpdateKind UpdateKind = ukModify;
    int Row = -1;                    // store row in the client dataset
    std::vector<QVariant> OldValues; // empty for an insert
    std::vector<QVariant> NewValues; // empty for a delete
    std::vector<bool> Changed;       // per column: the new value differs from the old
};

// The change log handed to a provider: the columns and the changed records in
// the order they were first changed.
struct TDelta
{
    std::vector<TFieldDef> Fields;
    std::vector<TDeltaRecord> Records;
    int IndexOf(const QString &fieldName) const;
    QVariant OldValue(const TDeltaRecord &r, const QString &fieldName) const;
    QVariant NewValue(const TDeltaRecord &r, const QString &fieldName) const;
};

// A record whose change failed, with the error.
struct TUpdateError
{
    int RecordIndex = -1; // index among the delta's records
    EReconcileError Error{QString()};
};

struct TApplyResult
{
    std::vector<TUpdateError> Errors;
    // The provider undid every change of the run (too many errors): nothing is merged.
    bool RolledBack = false;
    // Records looked at, from the first; the rest stay pending. -1: all of them.
    int Processed = -1;
};

using TReconcileErrorEvent = std::function<void(TClientDataSet *dataSet, EReconcileError &error, TUpdateKind updateKind,
                                                TReconcileAction &action)>;
using TRemoteEvent = std::function<void(TObject *sender, QVariant &ownerData)>;

class TClientDataSet : public TDataSet
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TClientDataSet(QObject *owner = nullptr);
    ~TClientDataSet() override;

    // The provider, by name among the components of the dataset's owner, or set directly.
    QString ProviderName() const { return m_providerName; }
    void SetProviderName(const QString &name);
    void SetProvider(TDataSetProvider *provider);
    TDataSetProvider *Provider() const;
    bool HasAppServer() const { return Provider() != nullptr; }
    // True once the dataset holds rows of its own (opened, or made by CreateDataSet).
    bool HasData() const { return m_hasData || Active(); }

    // A SELECT the provider's query runs in place of its own; empty keeps the query's.
    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString &text);
    TParams &Params() { return m_params; }
    const TParams &Params() const { return m_params; }

    // Master/detail: the detail shows the rows whose IndexFieldNames (or, without
    // them, the fields of the master fields' names) equal the master's MasterFields;
    // parameters of the master fields' names are filled and the rows fetched again.
    void SetMasterSource(TDataSource *source);
    QString MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString &names);
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names);
    TMasterDataLink *MasterLink() const { return masterLinkInternal(); }
    // Puts a link of a derived class in place of the platform's own (it keeps the master source).
    void SetMasterLink(std::unique_ptr<TMasterDataLink> link) { ReplaceMasterLinkInternal(std::move(link)); }

    // --- change log ---------------------------------------------------------------------
    bool LogChanges() const { return m_logChanges; }
    void SetLogChanges(bool v) { m_logChanges = v; }
    int ChangeCount() const { return int(m_log.size()); }
    TUpdateStatus UpdateStatus() const override;
    QVariant OriginalValue(int column, int row) const override;
    // Sends the changes through the provider; answers the number of records that failed.
    // maxErrors -1 allows any number; past maxErrors the provider undoes the whole run.
    int ApplyUpdates(int maxErrors);
    void MergeChangeLog();
    void CancelUpdates();
    // Undoes the changes of the current record.
    void RevertRecord();
    // After the changes could not be applied: the current record, when it is
    // a pending insert or change, leaves the change log and goes back into
    // the insert or edit state it was posted from, with its values; every
    // other pending change is undone. False (nothing done) otherwise.
    bool ResumeFailedPost();
    // The changes as a provider receives them.
    TDelta Delta() const;

    void Refresh() override;

    TReconcileErrorEvent OnReconcileError;
    TRemoteEvent BeforeApplyUpdates, AfterApplyUpdates, BeforeGetRecords, AfterGetRecords;

protected:
    friend class TDataSetProvider;
    // Applies the delta; the base hands it to the provider.
    virtual TApplyResult DoApplyUpdates(const TDelta &delta, int maxErrors);
    void InternalOpen() override;
    void InternalPost(int row, bool inserted, const std::vector<QVariant> &oldValues,
                      const std::vector<bool> &changed) override;
    void InternalDelete() override;
    void InternalRefresh() override;
    bool RowIsVisible(int row) const override;
    void MasterChanged() override;
    void FetchData();
    // Takes the rows and column descriptions a provider delivers.
    void LoadData(const std::vector<TFieldDef> &defs, const TRowStore &rows, const std::vector<int> &order);
    // The same with rows the caller gives up: taken over without a copy when
    // they come in their own order.
    void LoadData(const std::vector<TFieldDef> &defs, TRowStore &&rows, const std::vector<int> &order);

private:
    struct LogEntry
    {
        TUpdateStatus status = usUnmodified;
        std::vector<QVariant> original;
        int position = -1; // place among all rows when deleted
    };
    void ForgetEntry(int row);
    void UndoEntry(int row, LogEntry &entry);
    bool MasterParamsMatch() const;
    void AssignMasterParams();

    QString m_providerName;
    QPointer<TDataSetProvider> m_provider;
    QString m_commandText;
    TParams m_params;
    QString m_masterFields, m_indexFieldNames;
    bool m_logChanges = true, m_hasData = false;
    std::unordered_map<int, LogEntry> m_log;
    std::vector<int> m_logOrder;
};
