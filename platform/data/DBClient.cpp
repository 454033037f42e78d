/*
 * Holds fetched rows in memory and records edits to them until they are applied, cancelled or
 * merged. Opening asks the provider for rows, which arrive through LoadData; posting and deleting
 * then add entries to m_log, keyed by store row number, while m_logOrder keeps the order of first
 * change. Delta turns that log into records for the provider, and ApplyUpdates uses the result to
 * decide which entries go, stay or are undone. Because the log refers to rows by number, replacing
 * the rows requires an empty log. A master dataset narrows the rows either through query
 * parameters and a new fetch, or through RowIsVisible on the rows already held.
 */
#include "platform/data/DBClient.h"
#include "platform/data/Provider.h"

#include <algorithm>
#include <cmath>

namespace {

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Two nulls are equal, and null differs from any real value, so null against 0 is a change. If
// either side is a double, both are compared as doubles with a small tolerance: 0.1 + 0.2 equals
// 0.3 here, so rounding noise doesn't mark a column as changed.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool na = isNullVariant(a), nb = isNullVariant(b);
    if (na || nb)
        return na == nb;
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return std::fabs(a.toDouble() - b.toDouble()) < 1e-12;
    return a == b;
}

} // namespace

// =====================================================================================
// TDelta
// =====================================================================================
int TDelta::IndexOf(const QString &fieldName) const
{
    for (size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// An invalid QVariant comes back both for an unknown field and for a record without old values,
// such as an insert, so the result alone doesn't tell these apart.
QVariant TDelta::OldValue(const TDeltaRecord &r, const QString &fieldName) const
{
    const int i = IndexOf(fieldName);
    return i >= 0 && size_t(i) < r.OldValues.size() ? r.OldValues[size_t(i)] : QVariant();
}

QVariant TDelta::NewValue(const TDeltaRecord &r, const QString &fieldName) const
{
    const int i = IndexOf(fieldName);
    return i >= 0 && size_t(i) < r.NewValues.size() ? r.NewValues[size_t(i)] : QVariant();
}

// =====================================================================================
// TClientDataSet
// =====================================================================================
TClientDataSet::TClientDataSet(QObject *owner) : TDataSet(owner) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::SetProviderName(const QString &name)
{
    if (name == m_providerName)
        return;
    CheckInactive();
    m_providerName = name;
    // A provider set directly takes precedence in Provider(), so it has to be dropped for the new
    // name to count.
    m_provider = nullptr;
}

void TClientDataSet::SetProvider(TDataSetProvider *provider)
{
    CheckInactive();
    // Passing null clears only the pointer. The name stays, and Provider() goes back to looking it
    // up.
    m_provider = provider;
    if (provider)
        m_providerName = provider->objectName();
}

// The direct pointer wins; as a QPointer it turns null when the provider is destroyed, and the
// name is used again. The name is looked up on every call, and a component of another type gives
// null.
TDataSetProvider *TClientDataSet::Provider() const
{
    if (m_provider)
        return m_provider;
    if (m_providerName.isEmpty() || !parent())
        return nullptr;
    return qobject_cast<TDataSetProvider *>(FindComponent(parent(), m_providerName));
}

void TClientDataSet::SetCommandText(const QString &text)
{
    // Unchanged text returns before ParseSQL, so setting the same command again leaves the
    // parameters alone.
    if (text == m_commandText)
        return;
    m_commandText = text;
    m_params.ParseSQL(text);
}

void TClientDataSet::SetMasterSource(TDataSource *source)
{
    if (source && source->DataSet() == this)
        DatabaseError(QStringLiteral("Circular datalinks are not allowed"));
    MasterLink()->SetDataSource(source);
    if (Active())
        MasterChanged();
}

void TClientDataSet::SetMasterFields(const QString &names)
{
    m_masterFields = names;
    MasterLink()->SetFieldNames(names);
    if (Active())
        MasterChanged();
}

void TClientDataSet::SetIndexFieldNames(const QString &names)
{
    m_indexFieldNames = names;
    if (Active())
        Resync();
}

// --- data ---------------------------------------------------------------------------------
void TClientDataSet::InternalOpen()
{
    // Entries name store rows by number, and the rows about to be loaded reuse those numbers, so
    // old entries would attach to the wrong records.
    m_log.clear();
    m_logOrder.clear();
    if (TDataSetProvider *p = Provider()) {
        if (BeforeGetRecords) {
            QVariant ownerData;
            BeforeGetRecords(this, ownerData);
        }
        // Must run before GetRecords, so that the provider sees the parameter values of the
        // current master record.
        AssignMasterParams();
        p->GetRecords(this);
        if (AfterGetRecords) {
            QVariant ownerData;
            AfterGetRecords(this, ownerData);
        }
        m_hasData = true;
        return;
    }
    if (FieldDefs().empty())
        DatabaseError(QStringLiteral("Missing data provider or data packet"));
    TDataSet::InternalOpen();
    m_hasData = true;
}

// Order lists source row numbers. The store can be moved in whole only when order is 0, 1, 2 and
// so on over all rows; with three rows, {2, 0} has to be copied row by row instead.
void TClientDataSet::LoadData(const std::vector<TFieldDef> &defs, TRowStore &&rows, const std::vector<int> &order)
{
    SetRowCursor(nullptr);
    bool identity = int(order.size()) == rows.rowCount();
    for (size_t i = 0; identity && i < order.size(); ++i)
        identity = order[i] == int(i);
    if (!identity) {
        // The cast to const selects the copying overload; without it this call could pick neither
        // a copy nor an end to the recursion.
        LoadData(defs, static_cast<const TRowStore &>(rows), order);
        return;
    }
    FieldDefs() = defs;
    mutableStore() = std::move(rows);
    std::vector<int> &all = allRows();
    all.clear();
    all.reserve(size_t(mutableStore().rowCount()));
    for (int r = 0; r < mutableStore().rowCount(); ++r)
        all.push_back(r);
}

// Rows are renumbered in the order given: with order {2, 0}, source row 2 becomes store row 0 and
// source row 0 becomes store row 1. Source rows missing from order are left out, and allRows then
// simply counts up from 0.
void TClientDataSet::LoadData(const std::vector<TFieldDef> &defs, const TRowStore &rows, const std::vector<int> &order)
{
    SetRowCursor(nullptr);
    FieldDefs() = defs;
    TRowStore &store = mutableStore();
    std::vector<int> &all = allRows();
    all.clear();
    bool identity = int(order.size()) == rows.rowCount();
    for (size_t i = 0; identity && i < order.size(); ++i)
        identity = order[i] == int(i);
    if (identity) {
        store.assign(rows);
    } else {
        std::vector<TStoreKind> kinds;
        for (int c = 0; c < rows.columnCount(); ++c)
            kinds.push_back(rows.kind(c));
        store.setColumns(kinds);
        store.reserve(int(order.size()));
        for (int src : order)
            store.appendRowFrom(rows, src);
    }
    all.reserve(size_t(store.rowCount()));
    for (int r = 0; r < store.rowCount(); ++r)
        all.push_back(r);
}

// Reopens the dataset, which also empties the change log through InternalOpen. EnableControls runs
// on the failing path too, keeping it paired with DisableControls.
void TClientDataSet::FetchData()
{
    DisableControls();
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TClientDataSet::Refresh()
{
    CheckBrowseMode();
    // A refresh replaces the stored rows while the log still points at them by number, so pending
    // changes have to be applied or cancelled first.
    if (ChangeCount() > 0)
        DatabaseError(QStringLiteral("Must apply updates before refreshing data"));
    TDataSet::Refresh();
}

void TClientDataSet::InternalRefresh()
{
    TDataSetProvider *p = Provider();
    if (!p) {
        TDataSet::InternalRefresh();
        return;
    }
    // Keep the place by the key when there is one, else by position.
    std::vector<int> keyCols;
    // FieldNo counts from 1 and store columns from 0, hence the subtraction; fields with no column
    // are passed over.
    for (TField *f : *Fields())
        if (f->IsDataField() && (f->ProviderFlags() & pfInKey) && f->FieldNo() > 0)
            keyCols.push_back(f->FieldNo() - 1);
    // Place and key values must be read before GetRecords replaces the rows.
    const int row = currentStoreRow();
    const int position = currentRow();
    std::vector<QVariant> key;
    if (row >= 0)
        for (int c : keyCols)
            key.push_back(store().variantAt(c, row));
    const std::vector<TFieldDef> defs = FieldDefs();
    AssignMasterParams();
    p->GetRecords(this);
    FieldDefs() = defs; // the fields stay bound to their columns
    InvalidateCalcCache();
    int keep = -1;
    // The key is empty when there are no key fields or no current row. Searching then would either
    // match the first row tested or read past the end of key.
    if (!key.empty())
        keep = FindLoadedRow([&](int r) {
            for (size_t i = 0; i < keyCols.size(); ++i)
                if (!sameValue(store().variantAt(keyCols[i], r), key[i]))
                    return false;
            return true;
        });
    RebuildOrder(keep);
    // Reached when the record is gone or has no key: the cursor returns to its former position
    // rather than to its former record.
    if (keep < 0 && position >= 0)
        SetCurrentPosition(position);
}

// --- master/detail --------------------------------------------------------------------------
void TClientDataSet::AssignMasterParams()
{
    // Besides finding a matching parameter, this check guarantees an active master dataset, which
    // the lines below use without testing.
    if (!MasterParamsMatch())
        return;
    // Parameters of the master fields' names follow the master record.
    TDataSet *master = MasterSource()->DataSet();
    for (const QString &n : SplitFieldNames(m_masterFields))
        if (TParam *prm = m_params.FindParam(n))
            if (TField *f = master->FindField(n))
                prm->AssignField(f);
}

// Tells the two master/detail modes apart. One parameter named like a master field is enough for
// true: the fetch then does the narrowing, and RowIsVisible doesn't compare fields.
bool TClientDataSet::MasterParamsMatch() const
{
    TDataSource *src = MasterSource();
    if (!src || !src->DataSet() || !src->DataSet()->Active() || m_masterFields.isEmpty())
        return false;
    for (const QString &n : SplitFieldNames(m_masterFields))
        if (m_params.FindParam(n))
            return true;
    return false;
}

bool TClientDataSet::RowIsVisible(int row) const
{
    if (!TDataSet::RowIsVisible(row))
        return false;
    TDataSource *src = MasterSource();
    TDataSet *master = src ? src->DataSet() : nullptr;
    if (!master || m_masterFields.isEmpty() || MasterParamsMatch())
        return true;
    // An empty master has no details, except while its first record is being inserted: that record
    // already has field values to compare.
    if (!master->Active() || (master->IsEmpty() && master->State() != dsInsert))
        return false;
    const QStringList masterNames = SplitFieldNames(m_masterFields);
    QStringList detailNames = SplitFieldNames(m_indexFieldNames);
    if (detailNames.isEmpty())
        detailNames = masterNames;
    // Makes the detail fields read from the tested row instead of the current one. PopReadRow must
    // follow on the way out, so the loop ends through match and not through a return.
    const int prev = PushReadRow(row);
    bool match = true;
    // Names pair up by position, and surplus names in the longer list are ignored. With master
    // field ID and index field CustID, master ID is compared with detail CustID.
    for (int i = 0; i < masterNames.size() && i < detailNames.size() && match; ++i) {
        const TField *mf = master->FindField(masterNames[i]);
        const TField *df = FindField(detailNames[i]);
        if (!mf || !df)
            continue;
        const QVariant mv = mf->AsVariant(), dv = df->AsVariant();
        // Unlike in sameValue, null matches nothing here, not even another null. The text
        // comparison lets a number 5 match a string "5".
        match = !isNullVariant(mv) && !isNullVariant(dv) && (sameValue(dv, mv) || dv.toString() == mv.toString());
    }
    PopReadRow(prev);
    return match;
}

void TClientDataSet::MasterChanged()
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (MasterParamsMatch() && Provider()) {
        // Fetching again would empty the change log, so with changes pending the rows already held
        // are kept and only resynchronised.
        if (ChangeCount() == 0) {
            FetchData();
            return;
        }
    }
    Resync();
    First();
}

// --- change log -------------------------------------------------------------------------------
TUpdateStatus TClientDataSet::UpdateStatus() const
{
    // A record still being inserted has not been posted, so the log has no entry for it yet.
    if (State() == dsInsert)
        return usInserted;
    const int row = currentStoreRow();
    auto it = m_log.find(row);
    return it == m_log.end() ? usUnmodified : it->second.status;
}

// An inserted row has no original, so it answers an invalid QVariant. Changed and deleted rows
// answer from the log, and rows without an entry from the base class.
QVariant TClientDataSet::OriginalValue(int column, int row) const
{
    auto it = m_log.find(row);
    if (it != m_log.end()) {
        if (it->second.status == usInserted)
            return QVariant();
        if (size_t(column) < it->second.original.size())
            return it->second.original[size_t(column)];
    }
    return TDataSet::OriginalValue(column, row);
}

void TClientDataSet::InternalPost(int row, bool inserted, const std::vector<QVariant> &oldValues,
                                  const std::vector<bool> &changed)
{
    if (!m_logChanges)
        return;
    if (inserted) {
        LogEntry e;
        e.status = usInserted;
        m_log[row] = e;
        m_logOrder.push_back(row);
        return;
    }
    // Only the first change stores originals: a price going from 10 to 12 to 15 keeps 10 as its
    // original.
    if (m_log.count(row))
        return; // an inserted or modified record keeps its status and originals
    // Posting without a real change adds no entry, so ChangeCount doesn't grow.
    if (std::none_of(changed.begin(), changed.end(), [](bool b) { return b; }))
        return;
    LogEntry e;
    e.status = usModified;
    e.original = oldValues;
    m_log[row] = e;
    m_logOrder.push_back(row);
}

void TClientDataSet::InternalDelete()
{
    const int row = currentStoreRow();
    if (m_logChanges) {
        auto it = m_log.find(row);
        if (it != m_log.end() && it->second.status == usInserted) {
            // The provider never learned of this row, so insert and delete cancel out and nothing
            // is left to send.
            ForgetEntry(row);
        } else {
            std::vector<int> &all = allRows();
            // Taken before the row leaves the order, since UndoEntry uses this index to put it
            // back.
            const int pos = int(std::find(all.begin(), all.end(), row) - all.begin());
            LogEntry e;
            e.status = usDeleted;
            // A row changed before its deletion keeps the originals from its first change, so the
            // delete carries the values as they were before any edit.
            e.original = it != m_log.end() ? it->second.original : store().rowValues(row);
            e.position = pos;
            // A row already logged keeps its earlier place in m_logOrder and must not be listed
            // twice.
            if (it == m_log.end())
                m_logOrder.push_back(row);
            m_log[row] = e;
        }
    }
    RemoveCurrentFromOrder();
}

// Keeps m_log and m_logOrder in step. It destroys the entry, so callers must undo it or copy what
// they need beforehand.
void TClientDataSet::ForgetEntry(int row)
{
    m_log.erase(row);
    m_logOrder.erase(std::remove(m_logOrder.begin(), m_logOrder.end(), row), m_logOrder.end());
}

TDelta TClientDataSet::Delta() const
{
    TDelta d;
    d.Fields = FieldDefs();
    for (TField *f : *Fields())
        if (f->IsDataField() && f->FieldNo() > 0) {
            // Settings on the field objects override those in the column definitions, so the
            // provider sees the flags and origin in force now.
            TFieldDef &def = d.Fields[size_t(f->FieldNo() - 1)];
            def.ProviderFlags = f->ProviderFlags();
            def.InKey = (f->ProviderFlags() & pfInKey) != 0;
            if (!f->Origin().isEmpty())
                def.Origin = f->Origin();
        }
    for (int row : m_logOrder) {
        auto it = m_log.find(row);
        if (it == m_log.end())
            continue;
        TDeltaRecord r;
        r.Row = row;
        const LogEntry &e = it->second;
        const int cols = store().columnCount();
        switch (e.status) {
        case usInserted:
            r.UpdateKind = ukInsert;
            r.NewValues = store().rowValues(row);
            // Columns left null in a new record count as unchanged.
            for (int c = 0; c < cols; ++c)
                r.Changed.push_back(!isNullVariant(r.NewValues[size_t(c)]));
            break;
        case usModified:
            r.UpdateKind = ukModify;
            r.OldValues = e.original;
            r.NewValues = store().rowValues(row);
            // Compares the original with the present value, not with each step between. A price
            // changed from 10 to 12 and back to 10 is still sent as a modification, but with that
            // column marked unchanged.
            for (int c = 0; c < cols; ++c)
                r.Changed.push_back(!sameValue(r.OldValues[size_t(c)], r.NewValues[size_t(c)]));
            break;
        case usDeleted:
            r.UpdateKind = ukDelete;
            r.OldValues = e.original;
            r.Changed.assign(size_t(cols), false);
            break;
        default: continue;
        }
        d.Records.push_back(std::move(r));
    }
    return d;
}

TApplyResult TClientDataSet::DoApplyUpdates(const TDelta &delta, int maxErrors)
{
    TDataSetProvider *p = Provider();
    if (!p)
        DatabaseError(QStringLiteral("Missing data provider or data packet"));
    return p->ApplyUpdates(delta, maxErrors, this);
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    CheckBrowseMode();
    if (ChangeCount() == 0)
        return 0;
    QVariant ownerData;
    if (BeforeApplyUpdates)
        BeforeApplyUpdates(this, ownerData);
    // A snapshot: error indexes refer to its records, so they stay valid while entries are removed
    // from the log below.
    const TDelta delta = Delta();
    TApplyResult result = DoApplyUpdates(delta, maxErrors);
    if (AfterApplyUpdates)
        AfterApplyUpdates(this, ownerData);

    std::vector<bool> failed(delta.Records.size(), false);
    std::vector<TReconcileAction> actions(delta.Records.size(), raSkip);
    bool aborted = false;
    for (TUpdateError &err : result.Errors) {
        if (err.RecordIndex < 0 || size_t(err.RecordIndex) >= delta.Records.size())
            continue;
        // Marked before the handler is considered, so that errors after an abort, or without a
        // handler, still keep their records pending.
        failed[size_t(err.RecordIndex)] = true;
        if (aborted || !OnReconcileError)
            continue;
        const TDeltaRecord &rec = delta.Records[size_t(err.RecordIndex)];
        TReconcileAction action = raSkip;
        // The handler reads the failing record through the fields.
        const int prev = PushReadRow(rec.Row);
        try {
            OnReconcileError(this, err.Error, rec.UpdateKind, action);
        } catch (...) {
            PopReadRow(prev);
            throw;
        }
        PopReadRow(prev);
        actions[size_t(err.RecordIndex)] = action;
        if (action == raAbort)
            aborted = true;
    }

    // Applied records leave the change log; failed ones stay pending unless
    // the handler merged or cancelled them. An undone run merges nothing.
    const int before = currentStoreRow();
    bool changedRows = false;
    for (size_t i = 0; i < delta.Records.size(); ++i) {
        const int row = delta.Records[i].Row;
        auto it = m_log.find(row);
        if (it == m_log.end())
            continue;
        if (!failed[i]) {
            // With Processed 3 out of 5 records, records 0 to 2 leave the log unless they failed,
            // while 3 and 4 stay for the next run.
            const bool reached = result.Processed < 0 || int(i) < result.Processed;
            if (!result.RolledBack && reached)
                ForgetEntry(row);
            continue;
        }
        // Merging drops the entry but keeps the present values, as though they had been applied.
        // Skip, abort and correct match neither branch, so those records remain pending.
        if (actions[i] == raMerge) {
            ForgetEntry(row);
        } else if (actions[i] == raCancel || actions[i] == raRefresh) {
            // Works on the log entry itself, so it has to come before ForgetEntry erases it.
            UndoEntry(row, it->second);
            ForgetEntry(row);
            changedRows = true;
        }
    }
    if (changedRows) {
        InvalidateCalcCache();
        RebuildOrder(before);
        DataEvent(deDataSetChange);
    }
    return int(result.Errors.size());
}

// Restores the stored values and the list of all rows only. Removing the log entry, rebuilding the
// visible order and notifying controls are left to the caller.
void TClientDataSet::UndoEntry(int row, LogEntry &entry)
{
    TRowStore &s = mutableStore();
    std::vector<int> &all = allRows();
    switch (entry.status) {
    case usModified: s.setRowValues(row, entry.original); break;
    case usInserted: all.erase(std::remove(all.begin(), all.end(), row), all.end()); break;
    case usDeleted:
        s.setRowValues(row, entry.original);
        if (std::find(all.begin(), all.end(), row) == all.end())
            all.insert(all.begin() + std::clamp(entry.position, 0, int(all.size())), row);
        break;
    default: break;
    }
}

// Accepts the present values as the new originals without sending anything to the provider.
void TClientDataSet::MergeChangeLog()
{
    m_log.clear();
    m_logOrder.clear();
}

void TClientDataSet::CancelUpdates()
{
    if (IsEditing())
        Cancel();
    const int before = currentStoreRow();
    // Newest changes first, so deleted rows return to their places.
    for (auto it = m_logOrder.rbegin(); it != m_logOrder.rend(); ++it) {
        auto e = m_log.find(*it);
        if (e != m_log.end())
            UndoEntry(*it, e->second);
    }
    // Cleared only after the loop, because erasing entries inside it would disturb the list being
    // walked.
    m_log.clear();
    m_logOrder.clear();
    if (Active()) {
        InvalidateCalcCache();
        RebuildOrder(before);
        DataEvent(deDataSetChange);
    }
}

bool TClientDataSet::ResumeFailedPost()
{
    if (!Active() || IsEditing())
        return false;
    const int row = currentStoreRow();
    auto it = m_log.find(row);
    if (it == m_log.end() || (it->second.status != usInserted && it->second.status != usModified))
        return false;
    const bool inserted = it->second.status == usInserted;
    // A copy, since ForgetEntry destroys the entry it comes from.
    const std::vector<QVariant> original = it->second.original;
    // Must precede CancelUpdates, which would otherwise undo this record too and lose the values
    // typed into it.
    ForgetEntry(row);
    // The record stays where it is; every other change goes.
    CancelUpdates();
    const std::vector<QVariant> typed = store().rowValues(row);
    std::vector<bool> changed(typed.size(), false);
    // Rebuilds the change flags for the resumed edit: for an insert the columns that hold a value,
    // for an edit those that differ from the original.
    for (size_t c = 0; c < typed.size(); ++c)
        changed[c] = inserted ? !isNullVariant(typed[c]) : c >= original.size() || !sameValue(original[c], typed[c]);
    ResumeEditing(inserted, original, changed);
    return true;
}

// An edit in progress is cancelled first, then the posted changes are undone. A pending insert
// disappears from the rows; a record without a log entry is left as it is.
void TClientDataSet::RevertRecord()
{
    if (IsEditing())
        Cancel();
    const int row = currentStoreRow();
    auto it = m_log.find(row);
    if (it == m_log.end())
        return;
    UndoEntry(row, it->second);
    ForgetEntry(row);
    InvalidateCalcCache();
    RebuildOrder(row);
    DataEvent(deDataSetChange);
}
