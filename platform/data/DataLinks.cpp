// Data sources, data links and parameters.
#include "platform/data/DB.h"

#include <algorithm>
#include <utility>

// =====================================================================================
// TDataLink
// =====================================================================================
TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    // Leaves the source's list so that its next notification does not reach a destroyed link. No
    // state update runs here: in a destructor the virtual callbacks would no longer reach the
    // derived class.
    if (m_dataSource) {
        auto &l = m_dataSource->m_links;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
        m_dataSource = nullptr;
    }
}

TDataSet *TDataLink::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

// Keeps both sides in step: a link stands in the list of exactly the source it points to. The list
// holds plain pointers and owns nothing. UpdateState comes last because it reads the state of the
// new source.
void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSource) {
        auto &l = m_dataSource->m_links;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    }
    m_dataSource = source;
    if (m_dataSource)
        m_dataSource->m_links.push_back(this);
    UpdateState();
}

void TDataLink::SetReadOnly(bool v)
{
    if (m_readOnly == v)
        return;
    m_readOnly = v;
    UpdateState();
}

bool TDataLink::LayoutRepeatsOpen()
{
    // Reading the flag also clears it, so one opening can suppress one layout event at most, and a
    // later layout change is handled normally.
    const bool followed = std::exchange(m_followedOpen, false);
    return followed && DataSet() && DataSet()->AnnouncingOpen();
}

// Recomputes both flags from the source and raises a callback only on a difference, so repeated
// calls are harmless. The flags are stored before the callback, which may query them. When
// activity flips, ActiveChanged stands for both changes: a link attached to a source already in
// dsEdit gets no separate EditingChanged.
void TDataLink::UpdateState()
{
    const bool active = m_dataSource && m_dataSource->State() != dsInactive;
    const bool editing =
        active && !m_readOnly && (m_dataSource->State() == dsEdit || m_dataSource->State() == dsInsert);
    if (active != m_active) {
        m_active = active;
        m_editing = editing;
        ActiveChanged();
        return;
    }
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

bool TDataLink::Edit()
{
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    // The answer is the flag that UpdateState sets while the dataset announces its new state, not
    // the result of the request. If the source has auto-edit off, this stays false.
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    // While the flag is set, DataEvent drops field and record changes. Otherwise the control's own
    // write to the field would come back as a RecordChanged in the middle of UpdateData. The catch
    // block clears the flag too, or a failed write would leave the link deaf to later changes.
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

// The meaning of info depends on the event: a field pointer for changes and focus, where null
// means the whole record, and a number for scrolling. The state event is not tested against
// m_active, since it is what sets that flag.
void TDataLink::DataEvent(TDataEvent event, qintptr info)
{
    switch (event) {
    case deUpdateState: UpdateState(); break;
    case deFieldChange:
    case deRecordChange:
        if (!m_updating && m_active)
            RecordChanged(reinterpret_cast<TField *>(info));
        break;
    case deDataSetChange:
        if (m_active)
            DataSetChanged();
        break;
    case deDataSetScroll:
        if (m_active)
            DataSetScrolled(int(info));
        break;
    case deLayoutChange:
        if (m_active)
            LayoutChanged();
        break;
    case deUpdateRecord:
        if (m_active)
            UpdateRecord();
        break;
    case deCheckBrowseMode:
        if (m_active)
            CheckBrowseMode();
        break;
    case deFocusControl: {
        TField *f = reinterpret_cast<TField *>(info);
        // The callee gets the address of a local copy, so clearing the pointer there does not
        // carry over to other links.
        FocusControl(&f);
        break;
    }
    default: break;
    }
}

// =====================================================================================
// TDataSource
// =====================================================================================
TDataSource::TDataSource(QObject *owner) : QObject(owner) {}

TDataSource::~TDataSource()
{
    if (m_dataSet) {
        auto &l = m_dataSet->m_sources;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    }
    // Links can outlive their source. Without this their destructors would reach into the list of
    // a destroyed object.
    for (TDataLink *link : m_links)
        link->m_dataSource = nullptr;
    m_links.clear();
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        auto &l = m_dataSet->m_sources;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    }
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_sources.push_back(this);
    // The source mirrors the dataset's state only while it is enabled; a disabled source or one
    // without a dataset counts as dsInactive. Disabling therefore looks to the links just like
    // closing the dataset.
    SetState(m_dataSet && m_enabled ? m_dataSet->State() : dsInactive);
}

void TDataSource::SetEnabled(bool v)
{
    if (v == m_enabled)
        return;
    m_enabled = v;
    SetState(m_dataSet && m_enabled ? m_dataSet->State() : dsInactive);
}

// Looks at the direct links only: a detail of a detail is not found. Links that are not master
// links are passed over.
bool TDataSource::IsLinkedTo(const TDataSet *dataSet) const
{
    for (TDataLink *link : m_links) {
        if (auto *ml = dynamic_cast<TMasterDataLink *>(link))
            if (ml->Detail() == dataSet)
                return true;
    }
    return false;
}

void TDataSource::Edit()
{
    // Only browsing leads to an edit. In dsEdit or dsInsert the record is already open for
    // changes, and the call does nothing.
    if (m_autoEdit && m_dataSet && m_state == dsBrowse)
        m_dataSet->Edit();
}

void TDataSource::SetState(TDataSetState state)
{
    if (state == m_state) {
        // Links are told even when the state is unchanged. Each compares with its own flags in
        // UpdateState, so a link that is up to date stays quiet.
        NotifyLinks(deUpdateState, 0);
        return;
    }
    const TDataSetState old = m_state;
    // Stored before the links are told, because they read State() to work out their flags. The
    // links come before the handlers, so a handler finds them already updated.
    m_state = state;
    NotifyLinks(deUpdateState, 0);
    if (OnStateChange)
        OnStateChange(this);
    // Opening shows a whole new dataset.
    if (old == dsInactive && state != dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::NotifyLinks(TDataEvent event, qintptr info)
{
    // A callback may attach, detach or destroy links, which would invalidate an iteration over
    // m_links itself. The loop walks a copy and looks each link up in the live list before calling
    // it. Links added meanwhile wait for the next event.
    const std::vector<TDataLink *> links = m_links;
    for (TDataLink *link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, qintptr info)
{
    if (event == deUpdateState) {
        SetState(m_dataSet && m_enabled ? m_dataSet->State() : dsInactive);
        return;
    }
    // A disabled source stops here, so its links and handlers hear nothing of scrolling or edits.
    // State events were handled above, because they are what brings it back to life.
    if (m_state == dsInactive)
        return;
    // Links are served before the source's own handlers. On deUpdateRecord the controls have thus
    // written their contents to the fields before OnUpdateData runs.
    NotifyLinks(event, info);
    switch (event) {
    case deDataSetScroll:
        // A step that only found the end shows no other record.
        if (info == 0)
            break;
        [[fallthrough]];
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, event == deFieldChange ? reinterpret_cast<TField *>(info) : nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default: break;
    }
}

// =====================================================================================
// TFieldDataLink
// =====================================================================================
void TFieldDataLink::SetFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    UpdateField();
}

// Looks the field up again by name after opening, closing or a layout change, as the old pointer
// may no longer be valid. A closed dataset or an unknown name gives null. The control is told only
// when the pointer differs, and an unsaved modification mark is dropped with the old field.
void TFieldDataLink::UpdateField()
{
    TField *f = nullptr;
    if (Active() && !m_fieldName.isEmpty() && DataSet())
        f = DataSet()->FindField(m_fieldName);
    if (f != m_field) {
        m_field = f;
        m_modified = false;
        if (OnDataChange)
            OnDataChange(Control);
    }
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && m_field && m_field->CanModify();
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange(Control);
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField *field)
{
    // A null field means the whole record changed and concerns every link; otherwise only a change
    // of the link's own field counts. The control then shows the field's value again, so its
    // modification mark is cleared first.
    if (!field || field == m_field) {
        m_modified = false;
        if (OnDataChange)
            OnDataChange(Control);
    }
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange(Control);
}

void TFieldDataLink::UpdateData()
{
    // Only a control marked as modified writes back. The mark is cleared after the handler
    // returns, so if the handler throws, the input still counts as unsaved.
    if (m_modified) {
        if (m_field && OnUpdateData)
            OnUpdateData(Control);
        m_modified = false;
    }
}

void TFieldDataLink::FocusControl(TField **) {}

// =====================================================================================
// TMasterDataLink
// =====================================================================================
void TMasterDataLink::SetFieldNames(const QString &names)
{
    m_fieldNames = names;
}

// Returns the master fields in the order of the names. Names the master does not have are left
// out, so the result can be shorter than the list; a closed master gives an empty one.
std::vector<TField *> TMasterDataLink::Fields() const
{
    std::vector<TField *> out;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return out;
    for (const QString &n : SplitFieldNames(m_fieldNames))
        if (TField *f = ds->FindField(n))
            out.push_back(f);
    return out;
}

void TMasterDataLink::ActiveChanged()
{
    // The mark is cleared first and set only after OnMasterChange has returned. If the handler
    // throws, the layout event that follows is not skipped.
    MarkOpenFollowed(false);
    if (Active()) {
        if (OnMasterChange) {
            OnMasterChange();
            MarkOpenFollowed(true);
        }
    } else if (OnMasterDisable) {
        OnMasterDisable();
    }
}

void TMasterDataLink::RecordChanged(TField *field)
{
    MarkOpenFollowed(false);
    // While the master is in dsSetKey its fields hold search values rather than a record, so the
    // detail must not follow them.
    if (!DataSource() || DataSource()->State() == dsSetKey || !OnMasterChange)
        return;
    if (field) {
        // A change of a field the detail does not follow leaves the detail alone.
        const auto fields = Fields();
        // With no field names set, a change of any master field refreshes the detail. With "Id"
        // set, a change of Name leaves it as it is.
        if (!m_fieldNames.isEmpty() && std::find(fields.begin(), fields.end(), field) == fields.end())
            return;
    }
    OnMasterChange();
}

void TMasterDataLink::LayoutChanged()
{
    // An opening master announces its new state and then its layout; the
    // detail has read its rows for the first already, so it is not read twice.
    if (LayoutRepeatsOpen())
        return;
    RecordChanged(nullptr);
}

void TMasterDataLink::CheckBrowseMode()
{
    // Passes the check on to an open detail, so that its pending edit is dealt with before the
    // master goes on.
    if (m_detail && m_detail->Active())
        m_detail->CheckBrowseMode();
}

// =====================================================================================
// TParam, TParams
// =====================================================================================
namespace {

// An invalid variant gives ftUnknown, which leaves the type of a parameter open until a real value
// arrives.
TFieldType typeOfVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QByteArray: return ftBlob;
    case QMetaType::QString: return ftWideString;
    default: return ftUnknown;
    }
}

} // namespace

void TParam::SetValue(const QVariant &v)
{
    // The first typed value fixes the type, later ones do not change it: after 5 and then "abc"
    // the parameter is still ftInteger.
    if (m_dataType == ftUnknown)
        m_dataType = typeOfVariant(v);
    m_value = v;
}

void TParam::AssignField(const TField *field)
{
    if (!field)
        return;
    // A parameter only carries a value to compare or store, so an auto-increment field is treated
    // as a plain integer. A null field still passes on its type, with an invalid variant as the
    // value.
    m_dataType = field->DataType() == ftAutoInc ? ftInteger : field->DataType();
    m_value = field->IsNull() ? QVariant() : field->AsVariant();
    if (IsDateFieldType(m_dataType) && !field->IsNull())
        m_value = field->AsDateTime();
}

// Takes the type from the field but the value from the caller, for instance an earlier value of
// that field. Without a field the type stays as it was.
void TParam::AssignFieldValue(const TField *field, const QVariant &value)
{
    if (field)
        m_dataType = field->DataType() == ftAutoInc ? ftInteger : field->DataType();
    m_value = value;
}

void TParam::Assign(const TParam &other)
{
    m_name = other.m_name;
    m_dataType = other.m_dataType;
    m_paramType = other.m_paramType;
    m_value = other.m_value;
    m_size = other.m_size;
}

// Accepts "Id" and ":id" alike: one leading colon is dropped and case is ignored. With duplicate
// names the first one wins. The list keeps ownership of the result.
TParam *TParams::FindParam(const QString &name) const
{
    QString n = name;
    if (n.startsWith(QLatin1Char(':')))
        n = n.mid(1);
    for (const auto &p : m_items)
        if (p->Name().compare(n, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam *TParams::ParamByName(const QString &name) const
{
    TParam *p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p;
}

TParam *TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType)
{
    // Duplicates are not checked. The pointer stays valid when the list grows, since the vector
    // moves only the owning pointers, but it dies with its entry in Assign or ParseSQL.
    m_items.push_back(std::make_unique<TParam>(name, type, paramType));
    return m_items.back().get();
}

void TParams::Assign(const TParams &other)
{
    // Clearing the list would destroy the source when both are the same object.
    if (&other == this)
        return;
    m_items.clear();
    for (const auto &p : other.m_items) {
        auto copy = std::make_unique<TParam>();
        copy->Assign(*p);
        m_items.push_back(std::move(copy));
    }
}

void TParams::AssignValues(const TParams &other)
{
    for (const auto &p : m_items)
        if (TParam *o = other.FindParam(p->Name())) {
            // The type is set before the value, otherwise SetValue could derive one from the
            // variant. Parameters missing from the other list keep what they have.
            p->SetDataType(o->DataType());
            p->SetValue(o->Value());
        }
}

// Collects the names after a ':' in order of appearance, each once regardless of case: "a = :x OR
// b = :X OR c = :y" gives x and y. Text in quotes, brackets and line comments is skipped.
QStringList TParams::ParamNamesOf(const QString &sql)
{
    QStringList names;
    const int n = int(sql.size());
    int i = 0;
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('#') || c == QLatin1Char('[')
            || c == QLatin1Char('`')) {
            // Skip a literal or quoted name; a '#' starts a date literal only
            // where a value can begin, which a closing '#' on the line confirms.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int end = int(sql.indexOf(close, i + 1));
            if (c == QLatin1Char('#')) {
                const int eol = int(sql.indexOf(QLatin1Char('\n'), i + 1));
                if (end < 0 || (eol >= 0 && end > eol)) {
                    ++i;
                    continue;
                }
            }
            // An unclosed quote swallows the rest of the text, so no parameters are looked for
            // after it. A doubled quote needs no special case: 'it''s' is read as two literals
            // side by side.
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int eol = int(sql.indexOf(QLatin1Char('\n'), i));
            i = eol < 0 ? n : eol + 1;
            continue;
        }
        if (c == QLatin1Char(':')) {
            // A double colon is stepped over as a whole, or its second half would start a
            // parameter.
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                i += 2;
                continue;
            }
            const bool afterName = i > 0 && isNameChar(sql[i - 1]);
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A colon right after a name character or before a digit starts no parameter, so 12:30
            // yields none. The scan still moves past the characters read.
            if (!afterName && j > i + 1 && !sql[i + 1].isDigit()) {
                const QString name = sql.mid(i + 1, j - i - 1);
                bool seen = false;
                for (const QString &e : names)
                    if (e.compare(name, Qt::CaseInsensitive) == 0)
                        seen = true;
                if (!seen)
                    names << name;
            }
            i = j;
            continue;
        }
        ++i;
    }
    return names;
}

void TParams::ParseSQL(const QString &sql, bool doCreate)
{
    const QStringList names = ParamNamesOf(sql);
    if (!doCreate)
        return;
    std::vector<std::unique_ptr<TParam>> next;
    for (const QString &n : names) {
        std::unique_ptr<TParam> p;
        // Reuses a parameter of the same name so that its type and value survive a change of the
        // SQL. With a = 1 and b = 2, a text using :B and :c gives B = 2 and a new, untyped c,
        // while a is destroyed. Entries already moved out are null, hence the test of old.
        for (auto &old : m_items)
            if (old && old->Name().compare(n, Qt::CaseInsensitive) == 0) {
                p = std::move(old);
                break;
            }
        if (!p)
            p = std::make_unique<TParam>(n, ftUnknown, ptInput);
        p->SetName(n);
        next.push_back(std::move(p));
    }
    m_items = std::move(next);
}
