/*
 * Implements a dataset over an in-memory column store. Store rows keep their numbers; m_all lists
 * them in base order, m_order holds those that pass the filter, and m_cur is an index into
 * m_order. Opening builds columns, then fields, then their bindings, then the visible order;
 * further rows come in packets from m_cursor, on demand or while the event loop is idle. An edit
 * works on m_buffer and reaches the store only in DoInternalPost, after which leaveEditState drops
 * the buffers. Reads of another row are redirected through m_readRow, which FieldValueAt consults,
 * and changes go to the linked sources through DataEvent.
 */
#include "platform/data/DB.h"
#include "platform/data/DBFilter.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The store row goes in lowest byte first: row 258 becomes the bytes 2, 1, 0, 0. A bookmark names
// a store row, not a position in m_order, so it still finds its record after the filter has
// changed the positions.
QByteArray encodeBookmark(int row)
{
    QByteArray b(4, '\0');
    b[0] = char(row & 0xff);
    b[1] = char((row >> 8) & 0xff);
    b[2] = char((row >> 16) & 0xff);
    b[3] = char((row >> 24) & 0xff);
    return b;
}

// Reverses encodeBookmark. A value of another length, such as the empty bookmark GetBookmark
// returns when there is no record, gives -1, which callers treat as no row.
int decodeBookmark(const QByteArray &b)
{
    if (b.size() != 4)
        return -1;
    // Each byte passes through quint8 first, since a plain char of 0x80 or more may be negative
    // and its sign bits would spread over the higher bytes.
    return int(quint8(b[0])) | (int(quint8(b[1])) << 8) | (int(quint8(b[2])) << 16) | (int(quint8(b[3])) << 24);
}

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

double dateNumberOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateToDateTime(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return QDateTimeToDateTime(v.toDateTime());
    return v.toDouble();
}

// Compares a stored value with a wanted one the way Locate and Lookup do.
bool valuesMatch(const TField *field, const QVariant &stored, const QVariant &wanted, TLocateOptions options)
{
    const bool n1 = isNullVariant(stored), n2 = isNullVariant(wanted);
    // A null matches only another null, so a search for 0 does not find records without a value.
    if (n1 || n2)
        return n1 && n2;
    const TFieldType t = field->DataType();
    if (IsStringFieldType(t) || t == ftMemo || t == ftWideMemo) {
        const QString s = stored.toString(), w = wanted.toString();
        const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options & loPartialKey)
            return s.startsWith(w, cs);
        return s.compare(w, cs) == 0;
    }
    // Dates are compared as numbers with a small tolerance, so rounding in the conversion does not
    // hide a match.
    if (IsDateFieldType(t))
        return std::fabs(dateNumberOf(stored) - dateNumberOf(wanted)) < 1e-9;
    if (t == ftBoolean)
        return stored.toBool() == wanted.toBool();
    if (IsIntegerFieldType(t) || IsFloatFieldType(t)) {
        bool ok = false;
        // Text is accepted when it reads as a number, so a wanted "12" finds 12 while "abc"
        // matches nothing. A wanted true counts as 1 and false as 0.
        const double w = wanted.typeId() == QMetaType::QString ? wanted.toString().toDouble(&ok) : wanted.toDouble(&ok);
        if (!ok && wanted.typeId() != QMetaType::Bool)
            return false;
        return std::fabs(stored.toDouble() - (wanted.typeId() == QMetaType::Bool ? (wanted.toBool() ? 1.0 : 0.0) : w))
               < 1e-9;
    }
    return stored == wanted;
}

// The value of one field, or the list of the values of several.
QVariant valuesOf(const std::vector<TField *> &fields)
{
    // One field gives its bare value and several give a list, the same shape FindRow and
    // SetFieldValues expect for their input.
    if (fields.size() == 1)
        return fields.front()->AsVariant();
    QVariantList l;
    for (TField *f : fields)
        l << f->AsVariant();
    return l;
}

// Runs a write step; when it fails with a database error the handler may ask
// for the step again, turn the failure into an abort, or let it go on.
template <class F> void runWithErrorAction(TDataSet *dataSet, const TDataSetErrorEvent &onError, F step)
{
    // Only EDatabaseError reaches the handler; other exceptions leave at once. Without a handler
    // the action stays daFail and the same exception goes on. daRetry runs the whole step from its
    // start.
    for (;;) {
        try {
            step();
            return;
        } catch (EDatabaseError &e) {
            TDataAction action = daFail;
            if (onError)
                onError(dataSet, e, action);
            if (action == daRetry)
                continue;
            if (action == daAbort)
                Abort();
            throw;
        }
    }
}

} // namespace

// =====================================================================================
// Field types
// =====================================================================================
bool IsStringFieldType(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar || t == ftGuid;
}
bool IsIntegerFieldType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}
bool IsFloatFieldType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}
bool IsDateFieldType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}
bool IsBlobFieldType(TFieldType t)
{
    return t == ftBlob || t == ftMemo || t == ftGraphic || t == ftFmtMemo || t == ftWideMemo || t == ftTypedBinary
           || t == ftParadoxOle || t == ftDBaseOle || t == ftOraBlob || t == ftOraClob;
}

// Chooses the storage column for a field type. Booleans are kept as integers and dates as doubles;
// whatever no test claims, memo types and ftUnknown included, is kept as text.
TStoreKind StoreKindOf(TFieldType t)
{
    if (IsIntegerFieldType(t) || t == ftBoolean)
        return TStoreKind::Int;
    if (IsFloatFieldType(t) || IsDateFieldType(t))
        return TStoreKind::Double;
    if (t == ftBlob || t == ftGraphic || t == ftBytes || t == ftVarBytes || t == ftTypedBinary || t == ftParadoxOle
        || t == ftDBaseOle || t == ftOraBlob)
        return TStoreKind::Blob;
    return TStoreKind::Text;
}

QString FieldTypeName(TFieldType t)
{
    // The table is indexed by the numeric value of TFieldType, so its order has to follow the
    // enum. A number outside the table gives ftUnknown.
    static const char *names[] = {
        "ftUnknown",     "ftString",    "ftSmallint",  "ftInteger",       "ftWord",     "ftBoolean",    "ftFloat",
        "ftCurrency",    "ftBCD",       "ftDate",      "ftTime",          "ftDateTime", "ftBytes",      "ftVarBytes",
        "ftAutoInc",     "ftBlob",      "ftMemo",      "ftGraphic",       "ftFmtMemo",  "ftParadoxOle", "ftDBaseOle",
        "ftTypedBinary", "ftCursor",    "ftFixedChar", "ftWideString",    "ftLargeint", "ftADT",        "ftArray",
        "ftReference",   "ftDataSet",   "ftOraBlob",   "ftOraClob",       "ftVariant",  "ftInterface",  "ftIDispatch",
        "ftGuid",        "ftTimeStamp", "ftFMTBcd",    "ftFixedWideChar", "ftWideMemo"};
    const int i = int(t);
    if (i < 0 || i >= int(sizeof(names) / sizeof(names[0])))
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(names[i]);
}

QStringList SplitFieldNames(const QString &names)
{
    // Blanks around a name and empty parts are dropped: "A; B;;" gives A and B.
    QStringList out;
    for (const QString &part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// =====================================================================================
// TFields
// =====================================================================================
TField *TFields::Fields(int index) const
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_list[size_t(index)];
}

TField *TFields::FindField(const QString &name) const
{
    // The comparison ignores case, and with duplicate names the first field in the list wins.
    for (TField *f : m_list)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

// The throwing counterpart of FindField, for callers that cannot go on without the field; the
// result is never null.
TField *TFields::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f) {
        const QString ds = m_dataSet ? m_dataSet->objectName() : QString();
        throw EDatabaseError(ds.isEmpty() ? QStringLiteral("Field '%1' not found").arg(name)
                                          : QStringLiteral("%1: Field '%2' not found").arg(ds, name));
    }
    return f;
}

int TFields::IndexOf(const TField *field) const
{
    for (size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i] == field)
            return int(i);
    return -1;
}

// =====================================================================================
// TDataSet
// =====================================================================================
TDataSet::TDataSet(QObject *owner)
    : QObject(owner), m_fields(std::make_unique<TFields>(this)), m_masterLink(std::make_unique<TMasterDataLink>(this))
{
    // The callbacks capture this, which holds because the dataset owns the link and releases it in
    // its destructor.
    m_masterLink->OnMasterChange = [this] { MasterChanged(); };
    m_masterLink->OnMasterDisable = [this] { MasterDisabled(); };
}

TDataSet::~TDataSet()
{
    // The row cursor goes first, so nothing below can read further rows. A call made from a
    // destructor reaches no override of a derived class, whose part is already destroyed.
    m_cursor.reset();
    // Closing quietly: the owner of the events may already be gone.
    if (m_state != dsInactive) {
        try {
            CloseCursor();
        } catch (...) {
        }
        m_state = dsInactive;
    }
    m_masterLink.reset();
    // The sources hear nothing more: their owners may be going away too.
    for (TDataSource *s : m_sources) {
        s->m_dataSet = nullptr;
        s->m_state = dsInactive;
    }
    m_sources.clear();
    // Fields may outlive this point, for instance children that QObject's destructor deletes
    // later, so their pointer back to the dataset is cleared before the list is emptied.
    for (TField *f : m_fields->m_list)
        f->m_dataSet = nullptr;
    m_fields->m_list.clear();
}

void TDataSet::CheckActive() const
{
    if (m_state == dsInactive)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (m_state != dsInactive)
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

// Always throws, with the object name in front when there is one. Callers rely on it not returning
// and have no code for the case after it.
void TDataSet::DatabaseError(const QString &message) const
{
    if (objectName().isEmpty())
        throw EDatabaseError(message);
    throw EDatabaseError(objectName() + QStringLiteral(": ") + message);
}

void TDataSet::AddField(TField *field)
{
    if (m_fields->IndexOf(field) < 0)
        m_fields->m_list.push_back(field);
}

void TDataSet::RemoveField(TField *field)
{
    auto &l = m_fields->m_list;
    l.erase(std::remove(l.begin(), l.end(), field), l.end());
}

void TDataSet::AddFieldDef(const QString &name, TFieldType type, int size, bool required)
{
    TFieldDef d;
    d.Name = name;
    d.DataType = type;
    d.Size = size;
    d.Required = required;
    m_fieldDefs.push_back(d);
}

// Opens or closes the dataset; asking for the state it already has does nothing and fires no
// events. BeforeOpen runs outside the try, so an exception there leaves the dataset closed as it
// was.
void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        DoBeforeOpen();
        // While this is set DataEvent returns at once, so the sources hear nothing of rows and
        // fields that are only half built.
        m_opening = true;
        try {
            m_state = dsOpening;
            OpenCursor();
        } catch (...) {
            m_opening = false;
            m_state = dsInactive;
            // What was partly opened is cleared again. A second failure during that is swallowed
            // so that the first one, which tells why the opening failed, reaches the caller.
            try {
                CloseCursor();
            } catch (...) {
            }
            throw;
        }
        // Has to be cleared before SetState, or DataEvent would swallow the news that the dataset
        // is open.
        m_opening = false;
        m_state = dsInactive;
        SetState(dsBrowse);
        {
            // The flag is set only for the duration of this event and falls back even when a
            // handler throws.
            const QScopedValueRollback<bool> announcing(m_announcingOpen, true);
            DataEvent(deLayoutChange);
        }
        DoAfterOpen();
        // An empty result has no record to scroll to.
        if (!m_order.empty())
            DoAfterScroll();
    } else {
        // Closing discards a pending edit; a caller who wants it kept has to post first.
        if (m_state == dsEdit || m_state == dsInsert)
            Cancel();
        DoBeforeClose();
        // The sources are told while the rows and fields still exist, because CloseCursor then
        // deletes the fields that were made at opening.
        SetState(dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

void TDataSet::CreateDataSet()
{
    CheckInactive();
    // Definitions already present win. Only when there are none are they derived from the data
    // fields; calculated and lookup fields need no column and are passed over.
    if (m_fieldDefs.empty()) {
        for (TField *f : m_fields->m_list)
            if (f->IsDataField()) {
                TFieldDef d;
                d.Name = f->FieldName();
                d.DataType = f->DataType();
                d.Size = f->Size();
                d.Required = f->Required();
                m_fieldDefs.push_back(d);
            }
    }
    Open();
}

void TDataSet::OpenCursor()
{
    // The order of the steps matters: InternalOpen sets up the columns, CreateFields needs the
    // definitions, BindFields needs the fields, and RebuildOrder may run a filter that reads
    // values through bound fields.
    ForgetReadAhead();
    m_store.clear();
    m_all.clear();
    m_order.clear();
    m_calcCache.clear();
    m_cur = -1;
    InternalOpen();
    CreateFields();
    BindFields();
    RebuildOrder();
    m_cur = m_order.empty() ? -1 : 0;
    // A freshly opened dataset stands on its first record with m_bof set; m_eof is set as well
    // only when nothing is visible.
    m_bof = true;
    m_eof = m_order.empty();
}

void TDataSet::CloseCursor()
{
    m_cursor.reset();
    ForgetReadAhead();
    InternalClose();
    m_buffer.clear();
    m_changed.clear();
    m_oldValues.clear();
    m_calcBuffer.clear();
    m_calcCache.clear();
    m_store.clear();
    m_all.clear();
    m_order.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_modified = false;
    // Only fields that CreateFields made are removed. Fields the program set up itself stay, and
    // so do calculated ones, for the next opening.
    if (m_defaultFields) {
        // Fields made for the columns go with the open cursor.
        std::vector<TField *> made;
        // Collected into a list of their own first, because RemoveField changes the list being
        // walked here.
        for (TField *f : m_fields->m_list)
            if (f->parent() == this && f->IsDataField())
                made.push_back(f);
        for (TField *f : made) {
            RemoveField(f);
            f->m_dataSet = nullptr;
            delete f;
        }
        m_defaultFields = false;
    }
}

void TDataSet::InternalOpen()
{
    // Column i of the store belongs to field definition i; BindFields relies on this when it uses
    // the index of a definition as m_column.
    std::vector<TStoreKind> kinds;
    for (const TFieldDef &d : m_fieldDefs)
        kinds.push_back(StoreKindOf(d.DataType));
    m_store.setColumns(kinds);
}

void TDataSet::CreateFields()
{
    bool anyData = false;
    // One data field set up beforehand is enough to suppress the automatic ones. Calculated or
    // lookup fields alone do not, so they can be combined with automatic data fields.
    for (TField *f : m_fields->m_list)
        if (f->IsDataField())
            anyData = true;
    if (anyData)
        return;
    for (const TFieldDef &d : m_fieldDefs) {
        TField *f = CreateFieldOfType(d.DataType, this);
        f->SetFieldName(d.Name);
        f->setObjectName(objectName() + d.Name);
        if (d.Size > 0)
            f->SetSize(d.Size);
        // An auto-increment column is not marked required, otherwise Post would reject a new
        // record whose number is still empty.
        f->SetRequired(d.Required && !d.AutoIncrement);
        f->SetOrigin(d.Origin);
        f->SetProviderFlags(d.ProviderFlags | (d.InKey ? int(pfInKey) : 0));
        if (d.ReadOnly)
            f->SetReadOnly(true);
        f->m_dataSet = this;
        m_fields->m_list.push_back(f);
    }
    m_defaultFields = true;
}

void TDataSet::BindFields()
{
    // Gives each data field its store column and each other field a slot in the calculation
    // buffer. With a data field, a calculated field and a lookup field in that order, the last two
    // get the slots 0 and 1 and m_calcCount ends at 2.
    m_calcCount = 0;
    for (TField *f : m_fields->m_list) {
        f->m_column = -1;
        f->m_calcIndex = -1;
        if (!f->IsDataField()) {
            f->m_calcIndex = m_calcCount++;
            continue;
        }
        int col = -1;
        for (size_t i = 0; i < m_fieldDefs.size(); ++i)
            if (m_fieldDefs[i].Name.compare(f->FieldName(), Qt::CaseInsensitive) == 0) {
                col = int(i);
                break;
            }
        // A data field without a matching definition makes the opening fail; SetActive then cleans
        // up and passes the exception on.
        if (col < 0)
            DatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
        f->m_column = col;
        const TFieldDef &d = m_fieldDefs[size_t(col)];
        // Definitions only fill gaps: a type, size or origin already set on the field is kept.
        if (f->DataType() == ftUnknown)
            f->SetDataType(d.DataType);
        if (f->Size() == 0 && d.Size > 0)
            f->SetSize(d.Size);
        if (f->Origin().isEmpty())
            f->SetOrigin(d.Origin);
    }
}

void TDataSet::SetState(TDataSetState state)
{
    // Nothing is sent when the state stays the same. Each real change clears m_modified, so a new
    // edit starts out as unmodified.
    if (m_state == state)
        return;
    m_state = state;
    m_modified = false;
    DataEvent(deUpdateState);
}

void TDataSet::Refresh()
{
    // A pending edit is posted or cancelled before anything is read again.
    CheckBrowseMode();
    DoBeforeRefresh();
    m_calcCache.clear();
    InternalRefresh();
    // Cleared a second time because a filter run during InternalRefresh may have cached calculated
    // values meanwhile.
    m_calcCache.clear();
    DataEvent(deDataSetChange);
    DoAfterRefresh();
}

void TDataSet::InternalRefresh()
{
    // The argument is worked out before RebuildOrder empties m_order, so the current record is
    // found again if it is still visible.
    RebuildOrder(currentStoreRow());
}

// --- visible rows -----------------------------------------------------------------------
bool TDataSet::RowIsVisible(int row) const
{
    // Only the filter decides here. RebuildOrder and ReadPacket also ask this method when there is
    // a master source but no filter.
    return !m_filtered || MatchesFilter(row);
}

bool TDataSet::MatchesFilter(int row) const
{
    if (!m_filterExpr && !OnFilterRecord)
        return true;
    // From here on field reads go to the stored values of this row, not to the edit buffer. The
    // guards put row, buffer flag and state back even when the handler throws, and the state is
    // set directly, so no event is sent.
    QScopedValueRollback<int> rowGuard(m_readRow, row);
    QScopedValueRollback<bool> bufGuard(m_readBuffer, false);
    TDataSet *self = const_cast<TDataSet *>(this);
    QScopedValueRollback<TDataSetState> stateGuard(self->m_state, dsFilter);
    // The expression is tested first; OnFilterRecord is asked only about rows that pass it, and a
    // row needs the consent of both.
    if (m_filterExpr && !m_filterExpr->Evaluate(*this, m_filterOptions))
        return false;
    if (OnFilterRecord) {
        bool accept = true;
        OnFilterRecord(self, accept);
        return accept;
    }
    return true;
}

void TDataSet::RebuildOrder(int keepRow)
{
    // Rebuilds the visible list from m_all and looks for keepRow in it. With visible rows 1 and 3,
    // keeping row 3 gives m_cur 1; keeping the hidden row 2 falls back to m_cur 0. No event is
    // sent, so callers have to announce the change.
    m_order.clear();
    m_order.reserve(m_all.size());
    const bool all = !m_filtered && !MasterSource();
    for (int row : m_all)
        if (all || RowIsVisible(row))
            m_order.push_back(row);
    // Without a visible row yet, read on to the first one (or the end).
    EnsureRows(1);
    m_cur = -1;
    if (keepRow >= 0) {
        auto it = std::find(m_order.begin(), m_order.end(), keepRow);
        if (it != m_order.end())
            m_cur = int(it - m_order.begin());
    }
    if (m_cur < 0 && !m_order.empty())
        m_cur = 0;
    m_bof = m_cur <= 0;
    m_eof = m_order.empty();
}

// --- rows read on demand ------------------------------------------------------------------
void TDataSet::SetRowCursor(std::unique_ptr<TRowCursor> cursor)
{
    m_readAheadFailure = nullptr;
    // The old cursor loses its pointer to the dataset before the assignment destroys it.
    if (m_cursor)
        m_cursor->m_owner = nullptr;
    m_cursor = std::move(cursor);
    if (m_cursor)
        m_cursor->m_owner = this;
}

std::unique_ptr<TRowCursor> TDataSet::TakeRowCursor()
{
    // What was read ahead, or failed, belongs to the cursor that goes.
    ForgetReadAhead();
    // Ownership passes to the caller and m_cursor is left null, so later demands for rows find
    // nothing more to read.
    if (m_cursor)
        m_cursor->m_owner = nullptr;
    return std::move(m_cursor);
}

// Reads one packet into the store and adds the new rows to m_all and, when visible, to m_order.
// The result counts rows read, not rows shown: with 100 read and 97 filtered out it is still 100.
int TDataSet::ReadPacket(int rows, bool deferFailure)
{
    if (m_readAheadFailure) {
        // A read while idle failed: the demand for rows reports it, and the
        // rest cannot be read any more.
        const std::exception_ptr failure = std::exchange(m_readAheadFailure, nullptr);
        m_cursor.reset();
        std::rethrow_exception(failure);
    }
    if (!m_cursor || rows <= 0)
        return 0;
    // New rows are numbered on from here, so the range from first to first + got is exactly what
    // this packet brought.
    const int first = m_store.rowCount();
    std::exception_ptr failure;
    try {
        m_cursor->ReadRows(m_store, rows);
    } catch (...) {
        failure = std::current_exception();
    }
    // What was read before a failure stays, and shows.
    const int got = m_store.rowCount() - first;
    // The cursor goes at the end of the result or on a failure reported now. With a deferred
    // failure it has to stay: ReadOnUntil and FetchAll loop only while a cursor exists, and it is
    // that loop which brings the stored failure to the caller.
    if (failure ? !deferFailure : m_cursor->AtEnd())
        m_cursor.reset();
    // The rows come after every row read before (a record appended by the
    // program reads the whole result first, so nothing of its own is behind them).
    const bool all = !m_filtered && !MasterSource();
    // Room for the rows at once, still growing by at least half each time.
    const auto makeRoom = [got](std::vector<int> &v) {
        // With 1000 entries in a capacity of 1000 and 100 new ones, 1500 is reserved rather than
        // 1100. Reserving just what is needed would copy the whole list again with every packet.
        const size_t need = v.size() + size_t(got);
        if (v.capacity() < need)
            v.reserve(std::max(need, v.capacity() + v.capacity() / 2));
    };
    makeRoom(m_all);
    if (all)
        makeRoom(m_order);
    // Both lists are extended only at their ends, so positions already handed out stay valid while
    // more rows arrive.
    for (int r = first; r < first + got; ++r) {
        m_all.push_back(r);
        if (all || RowIsVisible(r))
            m_order.push_back(r);
    }
    if (failure) {
        if (!deferFailure)
            std::rethrow_exception(failure);
        m_readAheadFailure = failure;
    }
    return got;
}

// Reads until at least `rows` visible rows are there or the cursor is used up. With a packet of
// 50, 200 rows wanted and 120 visible, it asks for 80; if the filter hides some of those, the loop
// asks again.
void TDataSet::ReadOnUntil(int rows) const
{
    auto *self = const_cast<TDataSet *>(this);
    const int packet = ReadPacketRows();
    while (self->m_cursor && int(m_order.size()) < rows)
        self->ReadPacket(std::max(packet, rows - int(m_order.size())));
    // Within a packet of the end of what is read: the next packet is read
    // when the event loop is idle (a zero-time timer runs once the pending
    // events, a grid's painting among them, are handled). Only in a thread
    // whose event loop runs the timer.
    if (!self->m_cursor)
        return;
    // The idle target lies one packet beyond the demand and never shrinks: 40 rows wanted with a
    // packet of 50 give 90. The sum is formed in 64 bits and capped to the range of int.
    self->m_readAheadTo =
        int(std::max<qint64>(m_readAheadTo, std::min<qint64>(qint64(rows) + packet, std::numeric_limits<int>::max())));
    if (!m_readAheadTimer.isActive() && thread() == QThread::currentThread()
        && QAbstractEventDispatcher::instance(thread()))
        self->m_readAheadTimer.start(0, self);
}

void TDataSet::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_readAheadTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // The timer would fire again and again; stopping it first makes each start worth one packet.
    m_readAheadTimer.stop();
    ReadAhead();
}

// Has to run whenever the rows or their cursor are replaced. A failure kept from an idle read is
// dropped here without being reported.
void TDataSet::ForgetReadAhead()
{
    m_readAheadTimer.stop();
    m_readAheadTo = 0;
    m_readAheadFailure = nullptr;
}

void TDataSet::ReadAhead()
{
    // A record being edited or inserted is left alone; the next step reads on demand.
    if (!m_cursor || m_state != dsBrowse || m_readAheadFailure)
        return;
    // With a target of 90 and 40 visible rows, 50 are missing. Only one packet is read, even if
    // the filter hides part of it; the next demand reads on.
    const qint64 missing = qint64(m_readAheadTo) - qint64(m_order.size());
    if (missing <= 0)
        return;
    // Nothing may leave the event loop from here: a failure (also one of a
    // filter's handler) is kept for the next read on demand.
    try {
        // The second argument makes ReadPacket keep a read failure instead of throwing it into the
        // event loop.
        ReadPacket(int(std::max<qint64>(missing, ReadPacketRows())), true);
    } catch (...) {
        if (!m_readAheadFailure)
            m_readAheadFailure = std::current_exception();
    }
}

int TDataSet::FetchRows(int rows) const
{
    return const_cast<TDataSet *>(this)->ReadPacket(rows);
}

void TDataSet::FetchAll() const
{
    auto *self = const_cast<TDataSet *>(this);
    // Ends because ReadPacket drops the cursor at the end of the result and throws on a failure,
    // one kept from an idle read included.
    while (self->m_cursor)
        self->ReadPacket(std::numeric_limits<int>::max());
}

// Searches every row read so far, hidden ones included, and reads on packet by packet. The result
// is a store row, not a position in m_order, or -1.
int TDataSet::FindLoadedRow(const std::function<bool(int row)> &match) const
{
    const int packet = ReadPacketRows();
    // Works with an index and asks for the size each time, since FetchRows makes m_all grow and
    // may move its contents.
    for (size_t i = 0;; ++i) {
        if (i >= m_all.size() && (!m_cursor || FetchRows(packet) == 0))
            return -1;
        if (i < m_all.size() && match(m_all[i]))
            return m_all[i];
    }
}

bool TDataSet::IsEmpty() const
{
    EnsureRows(1);
    // A record being inserted counts, so a dataset without rows is not empty while its first
    // record is typed in.
    return m_order.empty() && m_state != dsInsert;
}

// Applies a changed filter to the rows already read. The current record is kept if it is still
// visible, otherwise the first one becomes current.
void TDataSet::Resync()
{
    if (!Active())
        return;
    m_calcCache.clear();
    RebuildOrder(currentStoreRow());
    DataEvent(deDataSetChange);
}

void TDataSet::SetFilter(const QString &text)
{
    if (text == m_filter)
        return;
    // The new text is parsed before anything is stored, so if parsing throws, the old filter and
    // its text both remain in force. Blank text leaves the expression null, which means no
    // condition.
    std::shared_ptr<FilterExpr> e;
    if (!text.trimmed().isEmpty())
        e = FilterExpr::Parse(text);
    m_filter = text;
    m_filterExpr = e;
    if (m_filtered && Active()) {
        CheckBrowseMode();
        Resync();
        DoAfterScroll();
    }
}

void TDataSet::SetFiltered(bool v)
{
    if (v == m_filtered)
        return;
    // Comes before the switch so that a pending edit is still posted under the old setting; if
    // that fails, the setting is unchanged.
    if (Active())
        CheckBrowseMode();
    m_filtered = v;
    if (Active()) {
        // Switching the filter on or off always ends on the first record, whereas a new filter
        // text tries to keep the current one.
        Resync();
        First();
    }
}

void TDataSet::SetFilterOptions(TFilterOptions o)
{
    if (o == m_filterOptions)
        return;
    m_filterOptions = o;
    if (m_filtered && Active())
        Resync();
}

// --- reading values -----------------------------------------------------------------------

QVariant TDataSet::FieldValueAt(const TField *field, int row) const
{
    // The edit buffer is used only when no other row has been selected through m_readRow. Code
    // that wants the stored values of a row during an edit therefore sets m_readRow first.
    const bool fromBuffer = m_readRow < 0
                            && (m_readBuffer || m_state == dsEdit || m_state == dsInsert
                                || (m_state == dsCalcFields && m_editRow != -2 && m_readBuffer));
    if (!field->IsDataField()) {
        // During a calculation for this row the half-filled buffer is returned. OnCalcFields can
        // thus read lookup values and earlier results, and the read does not start the same
        // calculation again.
        if (m_inCalc && m_readRow == row)
            return m_calcBuffer.size() > size_t(field->m_calcIndex) ? m_calcBuffer[size_t(field->m_calcIndex)]
                                                                    : QVariant();
        if (fromBuffer)
            return size_t(field->m_calcIndex) < m_calcBuffer.size() ? m_calcBuffer[size_t(field->m_calcIndex)]
                                                                    : QVariant();
        if (row < 0 || field->m_calcIndex < 0)
            return QVariant();
        // Calculated values of a stored row are worked out at the first request and then come from
        // the cache.
        const auto &vals = CalcValuesFor(row);
        return size_t(field->m_calcIndex) < vals.size() ? vals[size_t(field->m_calcIndex)] : QVariant();
    }
    if (field->m_column < 0)
        return QVariant();
    if (fromBuffer)
        return size_t(field->m_column) < m_buffer.size() ? m_buffer[size_t(field->m_column)] : QVariant();
    if (row < 0)
        return QVariant();
    return m_store.variantAt(field->m_column, row);
}

// The reference points into m_calcCache and must not be used after the cache is cleared, which
// DataEvent does on a data or layout change. Edit therefore takes a copy.
const std::vector<QVariant> &TDataSet::CalcValuesFor(int row) const
{
    auto it = m_calcCache.find(row);
    if (it != m_calcCache.end())
        return it->second;
    std::vector<QVariant> values(static_cast<size_t>(m_calcCount));
    // The values are cached only after the calculation has succeeded, so a handler that throws
    // leaves no incomplete entry.
    const_cast<TDataSet *>(this)->CalculateFields(row, values);
    return m_calcCache.emplace(row, std::move(values)).first->second;
}

// Takes the key values from the given row and searches the lookup dataset for them. The result is
// null when that dataset is missing or closed, or when one of the keys is null.
QVariant TDataSet::LookupValue(const TField *field, int row) const
{
    TDataSet *lds = field->LookupDataSet();
    if (!lds || !lds->Active())
        return QVariant();
    const QStringList keys = SplitFieldNames(field->KeyFields());
    QVariantList values;
    {
        QScopedValueRollback<int> rowGuard(m_readRow, row);
        for (const QString &k : keys) {
            const TField *kf = FieldByName(k);
            values << FieldValueAt(kf, row);
        }
    }
    for (const QVariant &v : values)
        if (isNullVariant(v))
            return QVariant();
    // A single key is passed as its bare value and several as a list, the two forms FindRow tells
    // apart by the number of fields.
    return lds->Lookup(field->LookupKeyFields(), values.size() == 1 ? values.first() : QVariant(values),
                       field->LookupResultField());
}

void TDataSet::CalculateFields(int row, std::vector<QVariant> &values)
{
    if (m_calcCount == 0)
        return;
    // Calculated values of another row are worked out into `values`; the
    // record being edited uses its own buffer.
    std::vector<QVariant> saved;
    // A negative row means the record being edited, whose results stay in m_calcBuffer. For any
    // other row that buffer is set aside and put back, so showing row 5 does not disturb the
    // calculated values of row 2 under edit.
    const bool forBuffer = row < 0;
    if (!forBuffer)
        saved.swap(m_calcBuffer);
    m_calcBuffer.assign(size_t(m_calcCount), QVariant());
    {
        QScopedValueRollback<int> rowGuard(m_readRow, row);
        QScopedValueRollback<bool> bufGuard(m_readBuffer, forBuffer);
        QScopedValueRollback<bool> calcGuard(m_inCalc, true);
        QScopedValueRollback<TDataSetState> stateGuard(m_state, dsCalcFields);
        try {
            // Lookup fields are filled before OnCalcFields runs, so the handler can build on their
            // values.
            for (TField *f : m_fields->m_list)
                if (f->Lookup())
                    m_calcBuffer[size_t(f->m_calcIndex)] = LookupValue(f, row);
            DoOnCalcFields();
        } catch (...) {
            // Without this the edited record would be left with the calculated values of another
            // row after an exception.
            if (!forBuffer) {
                values = m_calcBuffer;
                m_calcBuffer.swap(saved);
            }
            throw;
        }
    }
    if (!forBuffer) {
        values = m_calcBuffer;
        m_calcBuffer.swap(saved);
    }
}

QVariant TDataSet::valueAt(int row, int fieldIndex) const
{
    // Here row is a position in m_order, not a store row. Rows up to it are read if needed; a
    // position beyond the end gives an invalid value.
    EnsureRows(row + 1);
    if (row < 0 || row >= int(m_order.size()))
        return QVariant();
    TField *f = m_fields->Fields(fieldIndex);
    const int storeRow = m_order[size_t(row)];
    // The current record under edit shows its buffer; the others are read from the store.
    if (row == m_cur && m_state == dsEdit)
        return f->AsVariant();
    QScopedValueRollback<int> rowGuard(m_readRow, storeRow);
    QScopedValueRollback<bool> bufGuard(m_readBuffer, false);
    return f->AsVariant();
}

int TDataSet::insertRow() const
{
    if (m_state != dsInsert)
        return -1;
    // A record to be added at the end is shown after the last row, any other in front of the
    // current one.
    if (m_cur < 0 || m_insertPos >= int(m_all.size()))
        return rowCount();
    return m_cur;
}

QString TDataSet::displayTextAt(int row, int fieldIndex) const
{
    EnsureRows(row + 1);
    if (row < 0 || row >= int(m_order.size()))
        return QString();
    TField *f = m_fields->Fields(fieldIndex);
    // The record being changed shows its changes; a record being inserted
    // is a row of its own (insertRow), the stored row keeps its values.
    if (row == m_cur && m_state == dsEdit)
        return f->DisplayText();
    QScopedValueRollback<int> rowGuard(m_readRow, m_order[size_t(row)]);
    QScopedValueRollback<bool> bufGuard(m_readBuffer, false);
    return f->DisplayText();
}

QVariant TDataSet::FieldValues(const QString &fieldNames) const
{
    return valuesOf(GetFieldList(fieldNames));
}

void TDataSet::SetFieldValues(const QString &fieldNames, const QVariant &values)
{
    const auto fields = GetFieldList(fieldNames);
    if (fields.size() == 1) {
        fields.front()->SetAsVariant(values);
        return;
    }
    // Missing values become null and surplus ones are ignored: for "A;B;C" and a list of 1 and 2,
    // C is set to null.
    const QVariantList l = values.toList();
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetAsVariant(i < size_t(l.size()) ? l[qsizetype(i)] : QVariant());
}

std::vector<TField *> TDataSet::GetFieldList(const QString &fieldNames) const
{
    std::vector<TField *> out;
    for (const QString &n : SplitFieldNames(fieldNames))
        out.push_back(FieldByName(n));
    return out;
}

// --- writing values -------------------------------------------------------------------------
void TDataSet::SetFieldValue(TField *field, const QVariant &value)
{
    // Within a calculation only non-data fields may be written. The value goes straight into
    // m_calcBuffer, without conversion or events and without an edit state.
    if (m_inCalc) {
        if (field->IsDataField())
            DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
        m_calcBuffer[size_t(field->m_calcIndex)] = value;
        return;
    }
    if (!IsEditing())
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly() && field->IsDataField())
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    const QVariant converted = field->ConvertValue(value);
    if (!field->IsDataField()) {
        m_calcBuffer[size_t(field->m_calcIndex)] = converted;
        DataEvent(deFieldChange, qintptr(field));
        return;
    }
    // The new value is already in the buffer when OnValidate runs, so the handler can read it from
    // the field. If it throws, the old value returns and the record is not marked as changed.
    QVariant &slot = m_buffer[size_t(field->m_column)];
    const QVariant old = slot;
    slot = converted;
    if (field->OnValidate) {
        try {
            field->OnValidate(field);
        } catch (...) {
            slot = old;
            throw;
        }
    }
    m_changed[size_t(field->m_column)] = true;
    m_modified = true;
    // Calculated fields are brought up to date before OnChange and the event, so both already see
    // results that fit the new value.
    if (m_autoCalcFields && m_calcCount > 0) {
        std::vector<QVariant> dummy;
        CalculateFields(-1, dummy);
    }
    if (field->OnChange)
        field->OnChange(field);
    DataEvent(deFieldChange, qintptr(field));
}

void TDataSet::ClearFields()
{
    if (!IsEditing())
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Read-only and calculated fields keep their values. OnValidate and OnChange are not called;
    // one event covers the whole record.
    for (TField *f : m_fields->m_list)
        if (f->IsDataField() && !f->ReadOnly()) {
            m_buffer[size_t(f->m_column)] = QVariant();
            m_changed[size_t(f->m_column)] = true;
        }
    m_modified = true;
    DataEvent(deRecordChange);
}

// --- navigation ----------------------------------------------------------------------------
int TDataSet::RecNo() const
{
    // Record numbers start at 1; 0 stands for no current record and for a record being inserted.
    if (m_state == dsInsert || m_cur < 0)
        return 0;
    return m_cur + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    EnsureRows(recNo);
    // A number out of range or that of the current record is ignored without events.
    if (recNo < 1 || recNo > int(m_order.size()) || recNo - 1 == m_cur)
        return;
    DoBeforeScroll();
    const int old = m_cur;
    m_cur = recNo - 1;
    m_bof = m_eof = false;
    DataEvent(deDataSetScroll, m_cur - old);
    DoAfterScroll();
}

// Counts visible records, and reads the whole result to do so, which can be slow on a large one.
int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    FetchAll();
    return int(m_order.size());
}

void TDataSet::SetCurrentPosition(int position)
{
    // Moves without events and leaves m_bof and m_eof alone; a position out of range goes to the
    // nearest record.
    m_cur = m_order.empty() ? -1 : std::clamp(position, 0, int(m_order.size()) - 1);
}

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    const int old = m_cur;
    m_cur = m_order.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_order.empty();
    // When the position stays the same a general change is sent, so the sources update even though
    // there is no distance to scroll.
    DataEvent(old == m_cur ? deDataSetChange : deDataSetScroll, m_cur - old);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    // The last record is known only once everything has been read. For an empty result the
    // position below becomes -1.
    FetchAll();
    DoBeforeScroll();
    const int old = m_cur;
    m_cur = int(m_order.size()) - 1;
    m_eof = true;
    m_bof = m_order.empty();
    DataEvent(old == m_cur ? deDataSetChange : deDataSetScroll, m_cur - old);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    // A step beyond an end already reached does nothing, which ends loops that call Next until
    // m_eof.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    if (distance > 0)
        EnsureRows(int(std::min<qint64>(qint64(m_cur) + distance + 1, std::numeric_limits<int>::max())));
    DoBeforeScroll();
    const int old = m_cur;
    const bool wasBof = m_bof, wasEof = m_eof;
    const int target = m_cur + distance;
    m_bof = m_eof = false;
    // From position 8 of 10 records, a move by 5 stops at position 9, sets m_eof and returns 1.
    // Landing exactly on the last record leaves m_eof off; only a step past it sets the flag.
    if (target >= int(m_order.size())) {
        m_cur = int(m_order.size()) - 1;
        m_eof = true;
    } else if (target < 0) {
        m_cur = m_order.empty() ? -1 : 0;
        m_bof = true;
    } else {
        m_cur = target;
    }
    if (m_order.empty())
        m_bof = m_eof = true;
    const int moved = m_cur - old;
    // A step that found the end without moving still tells the links: the
    // navigator's Next and Last (or First and Prior) go grey at the end.
    if (moved != 0 || m_bof != wasBof || m_eof != wasEof)
        DataEvent(deDataSetScroll, moved);
    DoAfterScroll();
    return moved;
}

void TDataSet::Next()
{
    MoveBy(1);
}
void TDataSet::Prior()
{
    MoveBy(-1);
}

void TDataSet::Scroll(int newPosition)
{
    // The new position has to be a valid index into m_order; nothing is checked here. Both end
    // flags go off, even on the first record.
    DoBeforeScroll();
    const int old = m_cur;
    m_cur = newPosition;
    m_bof = m_eof = false;
    DataEvent(deDataSetScroll, m_cur - old);
    DoAfterScroll();
}

// --- bookmarks, locate, lookup ---------------------------------------------------------------
TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || m_state == dsInsert)
        return TBookmark();
    const int row = currentStoreRow();
    return row < 0 ? TBookmark() : encodeBookmark(row);
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    const int row = decodeBookmark(bookmark);
    // Only rows already read and visible now are valid, so a filter can make a bookmark invalid
    // for a while.
    return Active() && row >= 0 && std::find(m_order.begin(), m_order.end(), row) != m_order.end();
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckBrowseMode();
    // The position is looked up after CheckBrowseMode, because posting a pending edit may rebuild
    // m_order.
    const int row = decodeBookmark(bookmark);
    auto it = std::find(m_order.begin(), m_order.end(), row);
    if (row < 0 || it == m_order.end())
        DatabaseError(QStringLiteral("Record not found"));
    Scroll(int(it - m_order.begin()));
}

int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const
{
    // Orders by position in m_order, not by store row: with visible rows 5 and 2 in that order,
    // the bookmark of 5 comes first. One that cannot be decoded sorts before a valid one, and a
    // hidden row after the visible ones.
    const int ra = decodeBookmark(a), rb = decodeBookmark(b);
    if (ra == rb)
        return 0;
    if (ra < 0)
        return -1;
    if (rb < 0)
        return 1;
    auto ia = std::find(m_order.begin(), m_order.end(), ra);
    auto ib = std::find(m_order.begin(), m_order.end(), rb);
    return ia < ib ? -1 : 1;
}

bool TDataSet::RecordMatches(int row, const std::vector<TField *> &fields, const QVariantList &values,
                             TLocateOptions options) const
{
    // Stored values are compared even while a record is under edit. Every field has to match, and
    // a field without a wanted value has to be null.
    QScopedValueRollback<int> rowGuard(m_readRow, row);
    QScopedValueRollback<bool> bufGuard(m_readBuffer, false);
    for (size_t i = 0; i < fields.size(); ++i) {
        const QVariant wanted = i < size_t(values.size()) ? values[qsizetype(i)] : QVariant();
        if (!valuesMatch(fields[i], FieldValueAt(fields[i], row), wanted, options))
            return false;
    }
    return true;
}

int TDataSet::FindRow(const QString &keyFields, const QVariant &keyValues, TLocateOptions options) const
{
    if (!Active())
        return -1;
    const auto fields = GetFieldList(keyFields);
    QVariantList values;
    // With one key field the value is taken whole; with several, a list in the order of the fields
    // is expected.
    if (fields.size() == 1)
        values << keyValues;
    else
        values = keyValues.toList();
    // Rows not read yet are read on until one matches.
    for (size_t pos = 0;; ++pos) {
        EnsureRows(int(pos) + 1);
        if (pos >= m_order.size())
            return -1;
        if (RecordMatches(m_order[pos], fields, values, options))
            return int(pos);
    }
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    // Searched after CheckBrowseMode, so a record just posted is taken into account. Without a
    // match the current record stays and no scroll events occur.
    const int pos = FindRow(keyFields, keyValues, options);
    if (pos < 0)
        return false;
    Scroll(pos);
    return true;
}

// Finds the first visible record with exactly these keys and returns its result fields without
// moving the current record. No match gives an invalid value.
QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    const int pos = FindRow(keyFields, keyValues, 0);
    if (pos < 0)
        return QVariant();
    const int row = m_order[size_t(pos)];
    QScopedValueRollback<int> rowGuard(m_readRow, row);
    QScopedValueRollback<bool> bufGuard(m_readBuffer, false);
    return valuesOf(GetFieldList(resultFields));
}

// --- editing ----------------------------------------------------------------------------------
void TDataSet::Edit()
{
    if (IsEditing())
        return;
    CheckActive();
    // With no record to edit, a new one is started instead.
    if (m_order.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    DoBeforeEdit();
    m_editRow = currentStoreRow();
    // The buffer is a copy and the store stays unchanged until Post. m_oldValues keeps the start
    // values, for InternalPost and for putting the row back if posting fails.
    m_buffer = m_store.rowValues(m_editRow);
    m_oldValues = m_buffer;
    m_changed.assign(m_buffer.size(), false);
    if (m_calcCount > 0) {
        m_calcBuffer = CalcValuesFor(m_editRow);
    }
    // The buffers have to be filled first, because from this state on FieldValueAt reads from them
    // while the sources react.
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::BeginInsertAppend(bool append)
{
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // A record appended goes after the last one: the rest is read first.
    if (append || m_cur < 0)
        FetchAll();
    DoBeforeInsert();
    DoBeforeScroll();
    if (append || m_cur < 0) {
        m_insertPos = int(m_all.size());
    } else {
        // The position refers to m_all, hidden rows included. With m_all 4, 5, 7 and only 4 and 7
        // visible, inserting at record 7 gives 2, directly in front of it.
        const int row = currentStoreRow();
        auto it = std::find(m_all.begin(), m_all.end(), row);
        m_insertPos = it == m_all.end() ? int(m_all.size()) : int(it - m_all.begin());
    }
    m_editRow = -1;
    m_buffer.assign(size_t(m_store.columnCount()), QVariant());
    m_oldValues.clear();
    m_changed.assign(m_buffer.size(), false);
    m_calcBuffer.assign(size_t(m_calcCount), QVariant());
    SetState(dsInsert);
    // Start values come from InternalInitRecord and OnNewRecord. If one of them throws, the insert
    // is undone and the dataset is back in browse state on the record it had.
    try {
        InternalInitRecord();
        DoOnNewRecord();
        if (m_calcCount > 0) {
            std::vector<QVariant> dummy;
            CalculateFields(-1, dummy);
        }
    } catch (...) {
        m_buffer.clear();
        m_changed.clear();
        m_calcBuffer.clear();
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        throw;
    }
    // Start values do not count as a change, so CheckBrowseMode cancels a new record the user has
    // not touched instead of posting it.
    m_modified = false;
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert()
{
    CheckActive();
    BeginInsertAppend(false);
}
void TDataSet::Append()
{
    CheckActive();
    BeginInsertAppend(true);
}

void TDataSet::UpdateRecord()
{
    if (!IsEditing())
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Lets the sources write pending input into the fields before the buffer is checked and
    // posted.
    DataEvent(deUpdateRecord);
}

void TDataSet::DoInternalPost()
{
    if (m_state == dsInsert) {
        // The new row goes at the end of the store and only its entry in m_all goes to the insert
        // position, so existing row numbers and bookmarks stay valid.
        const int row = m_store.appendRow();
        m_store.setRowValues(row, m_buffer);
        InternalPost(row, true, std::vector<QVariant>(), m_changed);
        const int pos = std::clamp(m_insertPos, 0, int(m_all.size()));
        m_all.insert(m_all.begin() + pos, row);
        m_calcCache.erase(row);
        RebuildOrder(row);
        // A new record stays visible until the next refresh, as the user just made it.
        if (currentStoreRow() != row) {
            // Counts the visible rows in front of the new one. With m_all 0, 1, 9, 2 and visible
            // rows 0 and 2, the hidden new row 9 gets position 1, giving 0, 9, 2.
            int orderPos = 0;
            for (int r : m_all) {
                if (r == row)
                    break;
                if (std::find(m_order.begin(), m_order.end(), r) != m_order.end())
                    ++orderPos;
            }
            m_order.insert(m_order.begin() + orderPos, row);
            m_cur = orderPos;
            m_eof = m_bof = false;
        }
    } else {
        const int row = m_editRow;
        // The store is written before InternalPost and put back if that throws, while m_buffer
        // keeps the input. The visible order is not rebuilt, so an edited record that no longer
        // fits the filter stays until the next rebuild.
        m_store.setRowValues(row, m_buffer);
        try {
            InternalPost(row, false, m_oldValues, m_changed);
        } catch (...) {
            m_store.setRowValues(row, m_oldValues);
            throw;
        }
        m_calcCache.erase(row);
    }
}

// Does nothing here, so records live only in the store. The parameters are the store row, whether
// it is new, the old values (empty for a new row) and one changed flag per column; an exception
// rejects the record.
void TDataSet::InternalPost(int, bool, const std::vector<QVariant> &, const std::vector<bool> &) {}

// Takes the current record, already posted, back into the edit or insert state with its values in
// the buffer, undoing what DoInternalPost did to the lists or the store.
void TDataSet::ResumeEditing(bool inserted, const std::vector<QVariant> &oldValues, const std::vector<bool> &changed)
{
    const int row = currentStoreRow();
    if (row < 0 || IsEditing())
        return;
    // Read before the store gets the old values back, since these are the values the user goes on
    // editing.
    std::vector<QVariant> values = m_store.rowValues(row);
    if (inserted) {
        // The place in m_all has to be found before RemoveCurrentFromOrder takes the row out; a
        // later Post inserts the record there again.
        auto it = std::find(m_all.begin(), m_all.end(), row);
        m_insertPos = it == m_all.end() ? int(m_all.size()) : int(it - m_all.begin());
        RemoveCurrentFromOrder();
        m_editRow = -1;
        m_oldValues.clear();
    } else {
        m_editRow = row;
        m_oldValues = oldValues;
        m_store.setRowValues(row, oldValues);
    }
    m_calcCache.erase(row);
    m_buffer = std::move(values);
    m_changed = changed;
    m_changed.resize(m_buffer.size(), false);
    m_calcBuffer.assign(size_t(m_calcCount), QVariant());
    m_modified = true;
    SetState(inserted ? dsInsert : dsEdit);
    if (m_calcCount > 0) {
        std::vector<QVariant> dummy;
        CalculateFields(-1, dummy);
    }
    DataEvent(deDataSetChange);
}

void TDataSet::Post()
{
    CheckActive();
    if (!IsEditing())
        return;
    UpdateRecord();
    // Sources finish their input before BeforePost runs, so its handler sees the final values.
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    // Checked after BeforePost, which may still fill the missing values.
    for (TField *f : m_fields->m_list)
        if (f->IsDataField() && f->Required() && !f->ReadOnly() && f->IsNull()) {
            // The exception leaves the dataset in its edit state with the buffer intact, so the
            // user can fill the field and post again.
            f->FocusControl();
            DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
        }
    // leaveEditState runs only after success; when the step fails the exception passes it by and
    // the input is kept.
    runWithErrorAction(this, OnPostError, [this] { DoInternalPost(); });
    leaveEditState();
    DoAfterPost();
}

void TDataSet::Cancel()
{
    if (!IsEditing())
        return;
    // Noted now, because leaveEditState changes the state. After a cancelled insert the previous
    // record is current again, hence the scroll event at the end.
    const bool wasInsert = m_state == dsInsert;
    DataEvent(deCheckBrowseMode);
    DoBeforeCancel();
    // The store was never touched by the edit, so dropping the buffers is all the undoing the
    // dataset itself needs.
    InternalCancel();
    leaveEditState();
    DoAfterCancel();
    if (wasInsert)
        DoAfterScroll();
}

void TDataSet::leaveEditState()
{
    m_buffer.clear();
    m_changed.clear();
    m_oldValues.clear();
    m_calcBuffer.clear();
    m_editRow = -1;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
}

void TDataSet::RemoveCurrentFromOrder()
{
    const int row = currentStoreRow();
    if (row < 0)
        return;
    // The row leaves both lists but stays in the store, so the numbers of the other rows, and with
    // them their bookmarks, do not shift.
    m_all.erase(std::remove(m_all.begin(), m_all.end(), row), m_all.end());
    const int pos = m_cur;
    m_order.erase(m_order.begin() + pos);
    m_calcCache.erase(row);
    if (m_order.empty()) {
        m_cur = -1;
        m_bof = m_eof = true;
    } else {
        // The following record moves into the place of the removed one. If the last of three goes,
        // the position falls from 2 to 1.
        m_cur = std::min(pos, int(m_order.size()) - 1);
        m_bof = m_cur == 0;
        m_eof = false;
    }
}

void TDataSet::InternalDelete()
{
    RemoveCurrentFromOrder();
}

void TDataSet::Delete()
{
    CheckActive();
    // A record not yet posted exists only in the buffer, so deleting it means cancelling the
    // insert.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_order.empty())
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    DataEvent(deCheckBrowseMode);
    DoBeforeDelete();
    DoBeforeScroll();
    runWithErrorAction(this, OnDeleteError, [this] { InternalDelete(); });
    // Deleting a record under edit discards its changes without a Post.
    if (m_state != dsBrowse)
        SetState(dsBrowse);
    DataEvent(deDataSetChange);
    DoAfterDelete();
    DoAfterScroll();
}

// Every operation that leaves the current record calls this first. Afterwards the dataset is in
// browse state, or an exception has stopped the operation.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (IsEditing()) {
        // Has to come before the test of m_modified, because input still held by a source may only
        // now become a change.
        UpdateRecord();
        if (m_modified) {
            Post();
            // A record that could not be written stays in its edit state (the
            // failure has been shown): nothing may move away from it.
            if (IsEditing())
                Abort();
        } else {
            Cancel();
        }
    }
}

// --- blob streams ----------------------------------------------------------------------------
namespace {

// Writes what was written into it back to the field when it is closed.
class TBlobStream : public QBuffer
{
public:
    TBlobStream(TField *field, TBlobStreamMode mode) : m_field(field), m_mode(mode)
    {
        // Starts with the present contents of the field, so read and read-write streams see them;
        // pure writing starts empty. The buffer is attached before opening because QBuffer does
        // not accept another one while open.
        m_data = field->AsBytes();
        setBuffer(&m_data);
        if (mode == bmWrite)
            m_data.clear();
        open(mode == bmRead ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    }
    // Closes here while m_data and m_field still exist; the destructor of QBuffer runs later and
    // would not reach this override.
    ~TBlobStream() override { TBlobStream::close(); }
    void close() override
    {
        // Writes back once, however often close is called. If the field has been deleted in the
        // meantime the QPointer is null and the bytes are dropped.
        if (isOpen() && m_mode != bmRead && m_field && !m_written) {
            m_written = true;
            m_field->SetAsBytes(m_data);
        }
        QBuffer::close();
    }

private:
    QPointer<TField> m_field;
    TBlobStreamMode m_mode;
    QByteArray m_data;
    bool m_written = false;
};

} // namespace

std::unique_ptr<QIODevice> TDataSet::CreateBlobStream(TField *field, TBlobStreamMode mode)
{
    // The edit state is needed when the stream is created, but the field changes only when it is
    // closed, so the stream has to be closed or destroyed before Post.
    if (mode != bmRead && !IsEditing())
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    return std::make_unique<TBlobStream>(field, mode);
}

// --- controls and events ---------------------------------------------------------------------
void TDataSet::DisableControls()
{
    // Calls may be nested. The first one presets the event that EnableControls sends at the end;
    // DataEvent raises it to a layout change when needed.
    if (m_disableCount == 0)
        m_enableEvent = deDataSetChange;
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    // A surplus call is ignored, so the count cannot become negative.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        m_calcCache.clear();
        // The controls missed whatever happened meanwhile: they read it all again.
        NotifySources(deUpdateState, 0);
        if (Active())
            NotifySources(m_enableEvent, 0);
    }
}

bool TDataSet::IsLinkedTo(const TDataSource *source) const
{
    return std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end();
}

void TDataSet::NotifySources(TDataEvent event, qintptr info)
{
    // A handler may detach a source meanwhile: iterate over a copy.
    const std::vector<TDataSource *> sources = m_sources;
    for (TDataSource *s : sources)
        if (std::find(m_sources.begin(), m_sources.end(), s) != m_sources.end())
            s->DataEvent(event, info);
}

void TDataSet::DataEvent(TDataEvent event, qintptr info)
{
    if (m_opening)
        return;
    // The calculated values of other rows stay valid on a scroll.
    if (event == deDataSetChange || event == deLayoutChange)
        m_calcCache.clear();
    if (m_disableCount == 0) {
        NotifySources(event, info);
    } else if ((event == deUpdateState && m_state == dsInactive) || event == deLayoutChange) {
        // Other events are dropped while controls are disabled. Closing or a new layout is
        // remembered, since the sources then have to rebuild their columns and not just read the
        // values again.
        m_enableEvent = deLayoutChange;
    }
}

TDataSource *TDataSet::MasterSource() const
{
    return m_masterLink ? m_masterLink->DataSource() : nullptr;
}

void TDataSet::ReplaceMasterLinkInternal(std::unique_ptr<TMasterDataLink> link)
{
    // Read first, because detaching the old link loses it; the new link then takes over the same
    // source. The callbacks set in the constructor belong to the old link, so the new one has to
    // bring its own.
    TDataSource *source = MasterSource();
    if (m_masterLink)
        m_masterLink->SetDataSource(nullptr);
    m_masterLink = std::move(link);
    if (m_masterLink)
        m_masterLink->SetDataSource(source);
}

// Does nothing here, so moving the master does not change the rows by itself.
void TDataSet::MasterChanged() {}

QVariant TDataSet::OriginalValue(int column, int row) const
{
    // Reads the store and not the edit buffer, so during an edit it gives the value from before
    // the change.
    if (row < 0 || column < 0 || column >= m_store.columnCount())
        return QVariant();
    return m_store.variantAt(column, row);
}

// --- default handlers -------------------------------------------------------------------------
#define TESSARO_DATASET_HANDLER(Name, Event)                                                                           \
    void TDataSet::Name()                                                                                              \
    {                                                                                                                  \
        if (Event)                                                                                                     \
            Event(this);                                                                                               \
    }
// Each method calls its event only when a handler is assigned. The Before events run ahead of the
// change they announce, so a handler that throws stops the operation with the stored records
// untouched.
TESSARO_DATASET_HANDLER(DoBeforeOpen, BeforeOpen)
TESSARO_DATASET_HANDLER(DoAfterOpen, AfterOpen)
TESSARO_DATASET_HANDLER(DoBeforeClose, BeforeClose)
TESSARO_DATASET_HANDLER(DoAfterClose, AfterClose)
TESSARO_DATASET_HANDLER(DoBeforeInsert, BeforeInsert)
TESSARO_DATASET_HANDLER(DoAfterInsert, AfterInsert)
TESSARO_DATASET_HANDLER(DoBeforeEdit, BeforeEdit)
TESSARO_DATASET_HANDLER(DoAfterEdit, AfterEdit)
TESSARO_DATASET_HANDLER(DoBeforePost, BeforePost)
TESSARO_DATASET_HANDLER(DoAfterPost, AfterPost)
TESSARO_DATASET_HANDLER(DoBeforeCancel, BeforeCancel)
TESSARO_DATASET_HANDLER(DoAfterCancel, AfterCancel)
TESSARO_DATASET_HANDLER(DoBeforeDelete, BeforeDelete)
TESSARO_DATASET_HANDLER(DoAfterDelete, AfterDelete)
TESSARO_DATASET_HANDLER(DoBeforeScroll, BeforeScroll)
TESSARO_DATASET_HANDLER(DoAfterScroll, AfterScroll)
TESSARO_DATASET_HANDLER(DoBeforeRefresh, BeforeRefresh)
TESSARO_DATASET_HANDLER(DoAfterRefresh, AfterRefresh)
TESSARO_DATASET_HANDLER(DoOnNewRecord, OnNewRecord)
TESSARO_DATASET_HANDLER(DoOnCalcFields, OnCalcFields)
#undef TESSARO_DATASET_HANDLER
