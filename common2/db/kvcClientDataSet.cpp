/*
 * Hooks the opening, posting and deleting of a client dataset. Before an open it splits the SQL
 * text, optionally logs the parameters and then fills them from the master record; a master scroll
 * can bring this about by closing and reopening the detail. Posts and deletes move m_state through
 * before, between and after values, and m_insertOperation carries the kind of post from
 * DoBeforePost to DoAfterPost. With kgoExecTransaction the after hooks also run the transaction
 * that applies the change.
 */
#include "common2/db/kvcClientDataSet.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/db/kvcDataSetLog.h"
#include "common2/db/utlAbstractDB.h"

// --- TkvcMasterDataLink --------------------------------------------------------------------------

void TkvcMasterDataLink::DataEvent(TDataEvent event, qintptr info)
{
    // Bit n of the mask stands for event number n, so a mask of 4 drops event 2. The mask has 16
    // bits; higher event numbers pass through, and testing the range first keeps the shift valid.
    const int number = int(event);
    if (number <= 15 && (m_mask & (1u << number)))
        return;
    TMasterDataLink::DataEvent(event, info);
}

// --- TkvcClientDataSet ---------------------------------------------------------------------------

TkvcClientDataSet::TkvcClientDataSet(QObject *owner) : TClientDataSet(owner)
{
    // Only the master change is wired to the new link: when the master closes,
    // this dataset is not told and keeps its records.
    m_platformMasterChange = MasterLink()->OnMasterChange;
    // The platform's handler has to be copied before this replacement, since masterChanged falls
    // back on it. The new link gets its own handler before ownership passes to the dataset; the
    // local pointer is empty after the move.
    auto link = std::make_unique<TkvcMasterDataLink>(this);
    link->OnMasterChange = [this] { masterChanged(); };
    SetMasterLink(std::move(link));
}

TkvcClientDataSet::~TkvcClientDataSet() = default;

TkvcMasterDataLink *TkvcClientDataSet::kvcMasterLink() const
{
    // Gives null when the current link is of another kind. The mask accessors rely on that:
    // reading then returns 0 and setting does nothing.
    return dynamic_cast<TkvcMasterDataLink *>(MasterLink());
}

quint16 TkvcClientDataSet::GetDataEventMask()
{
    TkvcMasterDataLink *link = kvcMasterLink();
    return link ? link->GetDataEventMask() : 0;
}

void TkvcClientDataSet::SetDataEventMask(quint16 mask)
{
    if (TkvcMasterDataLink *link = kvcMasterLink())
        link->SetDataEventMask(mask);
}

void TkvcClientDataSet::masterChanged()
{
    if ((m_cdsOptions & kcoRefreshOnMasterScroll) && Active()) {
        // An open detail is read again for the new master record; an edit is
        // posted first, and changes not yet applied are never thrown away.
        CheckBrowseMode();
        // CheckBrowseMode can post, and posting can apply the change at once, so the count is
        // taken only afterwards. Changes still pending keep the dataset open and send control to
        // the platform's handler below.
        if (ChangeCount() == 0 && !IsEditing()) {
            Close();
            // Opening again runs DoBeforeOpen, where prepareMasterParams picks up the new master
            // record's values.
            Open();
            return;
        }
    }
    if (m_platformMasterChange)
        m_platformMasterChange();
}

void TkvcClientDataSet::GetDescription(QString &text)
{
    text = CommandText();
    // Decided once from the statement and used for all parameters. A null parameter is not masked,
    // so it can still be told apart from a hidden value.
    const bool hide = StatementNamesUserTables(text);
    const TParams &params = Params();
    for (int i = 0; i < params.Count(); ++i) {
        const TParam *p = params.Items(i);
        text += QStringLiteral("\r\n   Params[") + QString::number(i) + QStringLiteral("]= :") + p->Name()
                + QLatin1Char('=') + (hide && !p->IsNull() ? QStringLiteral("***") : p->AsString());
    }
}

void TkvcClientDataSet::GetSQLText(QString &text)
{
    text = CommandText();
    if (text.isEmpty())
        GetDBComponents(this)->GetSQL(this, sqlSelect, text);
}

QString TkvcClientDataSet::SQLPartsSourceText()
{
    QString text;
    GetSQLText(text);
    return text;
}

void TkvcClientDataSet::SQLPartsAssign(const QString &sql)
{
    // Closed before the statement changes, so that open records do not belong to a different
    // SELECT.
    SetActive(false);
    GetDBComponents(this)->SetSQL(this, sqlSelect, sql);
}

bool TkvcClientDataSet::CanFetchOrHoldsData() const
{
    return Provider() != nullptr || HasData() || !FieldDefs().empty();
}

void TkvcClientDataSet::PrepareSQL()
{
    if (!CanFetchOrHoldsData())
        Abort();
    if (m_providerType == ptDefault || m_providerType == ptQuery)
        ParseSQLParts();
}

void TkvcClientDataSet::logParameters()
{
    QString description;
    GetDBComponents(this)->DescribeDataSet(this, description);
    QString list;
    TParams &params = Params();
    QString sql;
    GetSQLText(sql);
    const bool hide = StatementNamesUserTables(sql);
    AppendLoggedParams(list, params, hide);
    // Done after the list is built, because AppendLoggedParams reports an unset parameter type and
    // would otherwise find ptInput everywhere.
    for (int i = 0; i < params.Count(); ++i)
        params.Items(i)->SetParamType(ptInput);
    TDataSource *source = MasterSource();
    if (source && !MasterFields().isEmpty()) {
        list += QStringLiteral("\r\n    MasterSource=") + source->objectName();
        TDataSet *master = source->DataSet();
        // Without a master dataset the fields are still listed, as " not found", which shows in
        // the log that the link is incomplete.
        for (const QString &name : SplitFieldNames(MasterFields()))
            AppendLoggedMasterValue(list, name, master ? master->FindField(name) : nullptr, &TField::AsString, hide);
    }
    WriteLog(QStringLiteral("Openning.. ") + description + list, lcDatasetOpen);
}

void TkvcClientDataSet::prepareMasterParams()
{
    TDataSource *source = MasterSource();
    TDataSet *master = source ? source->DataSet() : nullptr;
    if (!master)
        return;
    TParams &params = Params();
    for (int i = 0; i < params.Count(); ++i) {
        TParam *p = params.Items(i);
        // An unset type becomes ptInput even when the master is closed or has no field of that
        // name; just the value is then left as it was.
        if (p->ParamType() == ptUnknown)
            p->SetParamType(ptInput);
        TField *field = master->FindField(p->Name());
        if (!field || !master->Active())
            continue;
        // Strings are copied as text, and the three integer types bring their data type along.
        // Parameters matching a field of another type keep their present value.
        if (IsStringFieldType(field->DataType())) {
            p->SetValue(field->AsString());
        } else if (field->DataType() == ftSmallint || field->DataType() == ftInteger || field->DataType() == ftWord) {
            p->SetDataType(field->DataType());
            // A null master field must give a null parameter; AsInteger alone would turn it into a
            // number and could match real detail rows.
            p->SetValue(field->IsNull() ? QVariant() : QVariant(field->AsInteger()));
        }
    }
}

void TkvcClientDataSet::DoBeforeOpen()
{
    // Comes first because it may abort the open, in which case nothing is logged and no parameter
    // changes. The log is written before the master's values are copied, so it shows the
    // parameters as they stood until then.
    PrepareSQL();
    if (GetDebugOptions() & doStrongDebug)
        logParameters();
    prepareMasterParams();
    TClientDataSet::DoBeforeOpen();
}

void TkvcClientDataSet::DoAfterOpen()
{
    TClientDataSet::DoAfterOpen();
    // Lets code that reacts to scrolling also run for an empty result, for instance to clear what
    // it displayed for the previous record.
    if (IsEmpty() && (m_kvcOptions & kgoDoAfterScrollIfEmpty))
        DoAfterScroll();
}

void TkvcClientDataSet::execTransaction()
{
    GetDBComponents(this)->ExecTransaction(QList<TDataSet *>{this}, 2);
}

void TkvcClientDataSet::DoBeforeDelete()
{
    // On success the state stays at BetweenDelete until DoAfterDelete resets it; an exception in a
    // handler puts it back to 0 and cancels the operation.
    KvcGuardedState(m_state, [this] {
        m_state = kvcstate::BeforeDelete;
        TClientDataSet::DoBeforeDelete();
        if (m_kvcOptions & kgoSendBeforeDeleteEvent)
            DataEvent(deRecordChange, 0);
        m_state = kvcstate::BetweenDelete;
    });
}

void TkvcClientDataSet::DoAfterDelete()
{
    // Declared first so that the state returns to 0 even when a handler or the transaction throws.
    // The transaction runs before the event, so a failed one also keeps the event from being sent.
    TKvcStateReset reset(m_state);
    m_state = kvcstate::AfterDelete;
    TClientDataSet::DoAfterDelete();
    if (m_kvcOptions & kgoExecTransaction)
        execTransaction();
    if (m_kvcOptions & kgoSendBeforeDeleteEvent)
        DataEvent(deRecordChange, 0);
}

void TkvcClientDataSet::DoBeforePost()
{
    // Remembered here because the dataset has left dsInsert by the time DoAfterPost runs, and that
    // method must still tell an insert from an edit.
    m_insertOperation = State() == dsInsert;
    KvcGuardedState(m_state, [this] {
        m_state = m_insertOperation ? kvcstate::BeforePostInsert : kvcstate::BeforePostEdit;
        TClientDataSet::DoBeforePost();
        m_state = m_insertOperation ? kvcstate::BetweenPostInsert : kvcstate::BetweenPostEdit;
    });
}

void TkvcClientDataSet::DoAfterPost()
{
    TKvcStateReset reset(m_state);
    m_state = m_insertOperation ? kvcstate::AfterPostInsert : kvcstate::AfterPostEdit;
    TClientDataSet::DoAfterPost();
    if (m_kvcOptions & kgoExecTransaction)
        execTransaction();
}
