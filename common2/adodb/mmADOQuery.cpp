#include "common2/adodb/mmADOQuery.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/db/utlAbstractDB.h"

namespace {

// Resets the state word to 0 when a handler fails, then lets the failure go on.
template <class F> void guarded(quint32 &state, F work)
{
    try {
        work();
    } catch (...) {
        state = 0;
        throw;
    }
}

// Sets the state word to 0 when the scope ends, whatever happens.
class StateReset
{
public:
    explicit StateReset(quint32 &state) : m_state(state) {}
    ~StateReset() { m_state = 0; }
    StateReset(const StateReset &) = delete;
    StateReset &operator=(const StateReset &) = delete;

private:
    quint32 &m_state;
};

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

TmmADOQuery::TmmADOQuery(QObject *owner) : TADOQuery(owner) {}

TmmADOQuery::~TmmADOQuery() = default;

void TmmADOQuery::RecalcBufferFields()
{
    InvalidateCalcCache();
    if (Active())
        DataEvent(deDataSetChange);
}

QString TmmADOQuery::SQLPartsSourceText()
{
    QString text = SQLText();
    if (text.isEmpty())
        GetDBComponents(this)->GetSQL(this, sqlSelect, text);
    return text;
}

void TmmADOQuery::SQLPartsAssign(const QString &sql)
{
    Close();
    GetDBComponents(this)->SetSQL(this, sqlSelect, sql);
}

void TmmADOQuery::GetDescription(QString &text)
{
    text = SQLText();
    const TParams &params = Parameters();
    for (int i = 0; i < params.Count(); ++i) {
        const TParam *p = params.Items(i);
        QString value;
        if (!p->Bound())
            value = QStringLiteral("UNASSIGNED");
        else if (p->IsNull())
            value = QStringLiteral("NULL");
        else
            value = p->AsString();
        text += QStringLiteral("\r\n   Parameters[") + QString::number(i) + QStringLiteral("]= :") + p->Name()
                + QLatin1Char('=') + value;
    }
}

// --- opening -----------------------------------------------------------------------------------

void TmmADOQuery::logParameters()
{
    QString description;
    GetDBComponents(this)->DescribeDataSet(this, description);
    QString list;
    const TParams &params = Parameters();
    for (int i = 0; i < params.Count(); ++i) {
        const TParam *p = params.Items(i);
        list += QStringLiteral("\r\n    ") + p->Name();
        if (p->ParamType() == ptUnknown)
            list += QStringLiteral(" ParamType=ptUnknown");
        else if (p->DataType() == ftUnknown)
            list += QStringLiteral(" DataType=ftUnknown");
        else if (p->IsNull())
            list += QStringLiteral("=NULL");
        else if (IsStringFieldType(p->DataType()))
            list += QLatin1Char('=') + quoted(p->AsString());
        else
            list += QLatin1Char('=') + p->AsString();
    }
    if (TDataSource *source = DataSource()) {
        list += QStringLiteral("\r\n    DataSource=") + source->objectName();
        TDataSet *master = source->DataSet();
        for (int i = 0; i < params.Count(); ++i) {
            const TParam *p = params.Items(i);
            list += QStringLiteral("\r\n    ") + p->Name();
            TField *field = master ? master->FindField(p->Name()) : nullptr;
            if (!field)
                list += QStringLiteral(" not found");
            else if (field->IsNull())
                list += QStringLiteral("=NULL");
            else if (IsStringFieldType(field->DataType()))
                list += QLatin1Char('=') + quoted(field->Text());
            else
                list += QLatin1Char('=') + field->Text();
        }
    }
    WriteLog(QStringLiteral("Openning.. ") + description + list, lcDatasetOpen);
}

void TmmADOQuery::prepareMasterParams()
{
    TDataSource *source = DataSource();
    TDataSet *master = source ? source->DataSet() : nullptr;
    if (!master)
        return;
    TParams &params = Parameters();
    for (int i = 0; i < params.Count(); ++i) {
        TParam *p = params.Items(i);
        if (p->ParamType() == ptUnknown)
            p->SetParamType(ptInput);
        TField *field = master->FindField(p->Name());
        if (!field)
            continue;
        p->SetDataType(field->DataType());
        if (!master->Active())
            continue;
        if (IsStringFieldType(field->DataType()))
            p->SetValue(field->AsString());
        else if (field->DataType() == ftSmallint || field->DataType() == ftInteger || field->DataType() == ftWord)
            p->SetValue(field->IsNull() ? QVariant() : QVariant(field->AsInteger()));
    }
}

void TmmADOQuery::DoBeforeOpen()
{
    ParseSQLParts();
    if (GetDebugOptions() & doStrongDebug)
        logParameters();
    prepareMasterParams();
    TADOQuery::DoBeforeOpen();
}

void TmmADOQuery::DoAfterOpen()
{
    TADOQuery::DoAfterOpen();
    if (IsEmpty() && (m_kvcOptions & kgoDoAfterScrollIfEmpty))
        DoAfterScroll();
}

// --- operation states ---------------------------------------------------------------------------

void TmmADOQuery::execTransaction()
{
    GetDBComponents(this)->ExecTransaction(QList<TDataSet *>{this}, 2);
}

void TmmADOQuery::DoBeforeDelete()
{
    guarded(m_state, [this] {
        m_state = kvcstate::BeforeDelete;
        TADOQuery::DoBeforeDelete();
        if (m_kvcOptions & kgoSendBeforeDeleteEvent)
            DataEvent(deRecordChange, 0);
        m_state = kvcstate::BetweenDelete;
    });
}

void TmmADOQuery::DoAfterDelete()
{
    StateReset reset(m_state);
    m_state = kvcstate::AfterDelete;
    TADOQuery::DoAfterDelete();
    if (m_kvcOptions & kgoExecTransaction)
        execTransaction();
    if (m_kvcOptions & kgoSendBeforeDeleteEvent)
        DataEvent(deRecordChange, 0);
}

void TmmADOQuery::DoBeforeCancel()
{
    m_insertOperation = State() == dsInsert;
    guarded(m_state, [this] {
        m_state = m_insertOperation ? kvcstate::BeforeCancelInsert : kvcstate::BeforeCancelEdit;
        TADOQuery::DoBeforeCancel();
        if (m_kvcOptions & kgoSendBeforeDeleteEvent)
            DataEvent(deRecordChange, 0);
        m_state = m_insertOperation ? kvcstate::BetweenCancelInsert : kvcstate::BetweenCancelEdit;
    });
}

void TmmADOQuery::DoAfterCancel()
{
    StateReset reset(m_state);
    m_state = m_insertOperation ? kvcstate::AfterCancelInsert : kvcstate::AfterCancelEdit;
    TADOQuery::DoAfterCancel();
    if (m_kvcOptions & kgoSendBeforeDeleteEvent)
        DataEvent(deRecordChange, 0);
}

void TmmADOQuery::DoBeforePost()
{
    m_insertOperation = State() == dsInsert;
    guarded(m_state, [this] {
        m_state = m_insertOperation ? kvcstate::BeforePostInsert : kvcstate::BeforePostEdit;
        TADOQuery::DoBeforePost();
        m_state = m_insertOperation ? kvcstate::BetweenPostInsert : kvcstate::BetweenPostEdit;
    });
}

void TmmADOQuery::DoAfterPost()
{
    {
        StateReset reset(m_state);
        m_state = m_insertOperation ? kvcstate::AfterPostInsert : kvcstate::AfterPostEdit;
        TADOQuery::DoAfterPost();
    }
    if (m_kvcOptions & kgoExecTransaction)
        execTransaction();
}
