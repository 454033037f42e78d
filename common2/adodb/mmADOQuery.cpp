/*
 * Adds logging, master-driven parameters and an operation state to an ADO query. An open first
 * parses the SQL parts, logs the parameters when strong debugging is on, and then fills them from
 * the master's record. Around delete, cancel and post, the before hook moves m_state to a Before
 * and then a Between value, and the after hook sets the After value, so handlers can ask what is
 * under way. m_insertOperation carries the insert-or-edit answer from the before hook to the after
 * hook.
 */
#include "common2/adodb/mmADOQuery.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/db/kvcDataSetLog.h"
#include "common2/db/utlAbstractDB.h"

TmmADOQuery::TmmADOQuery(QObject *owner) : TADOQuery(owner) {}

TmmADOQuery::~TmmADOQuery() = default;

void TmmADOQuery::RecalcBufferFields()
{
    // The cached results go first, so that controls reading again on the event get fresh values. A
    // closed query has nobody to tell.
    InvalidateCalcCache();
    if (Active())
        DataEvent(deDataSetChange);
}

QString TmmADOQuery::SQLPartsSourceText()
{
    // The query's own text wins; the database services are asked only when it is empty.
    QString text = SQLText();
    if (text.isEmpty())
        GetDBComponents(this)->GetSQL(this, sqlSelect, text);
    return text;
}

void TmmADOQuery::SQLPartsAssign(const QString &sql)
{
    // SetSQLEx closes a query only when the text differs, so this closes it for an unchanged text
    // too.
    Close();
    GetDBComponents(this)->SetSQL(this, sqlSelect, sql);
}

void TmmADOQuery::GetDescription(QString &text)
{
    text = SQLText();
    const bool hide = StatementNamesUserTables(text);
    const TParams &params = Parameters();
    for (int i = 0; i < params.Count(); ++i) {
        const TParam *p = params.Items(i);
        QString value;
        // An unbound parameter gets its own word, so the log tells it apart from one bound to a
        // value.
        if (!p->Bound())
            value = QStringLiteral("UNASSIGNED");
        else
            value = LoggedParamValue(p, hide);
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
    const bool hide = StatementNamesUserTables(SQLText());
    AppendLoggedParams(list, params, hide);
    // Logging comes before prepareMasterParams, so the list above shows the parameters as they
    // were and the master's values are added separately. Without a master dataset each name is
    // logged with no field.
    if (TDataSource *source = DataSource()) {
        list += QStringLiteral("\r\n    DataSource=") + source->objectName();
        TDataSet *master = source->DataSet();
        for (int i = 0; i < params.Count(); ++i) {
            const QString name = params.Items(i)->Name();
            AppendLoggedMasterValue(list, name, master ? master->FindField(name) : nullptr, &TField::Text, hide);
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
        // The type is taken from the master's field even while the master is closed; a value needs
        // an open master.
        p->SetDataType(field->DataType());
        if (!master->Active())
            continue;
        // A null integer is passed on as an empty variant and not as 0, which could match a real
        // key.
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
    // With this option the after-scroll handlers also run for an empty result, so they must cope
    // with having no current record.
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
    // BetweenDelete is left standing on purpose: it covers the removal itself, until DoAfterDelete
    // takes over.
    KvcGuardedState(m_state, [this] {
        m_state = kvcstate::BeforeDelete;
        TADOQuery::DoBeforeDelete();
        if (m_kvcOptions & kgoSendBeforeDeleteEvent)
            DataEvent(deRecordChange, 0);
        m_state = kvcstate::BetweenDelete;
    });
}

void TmmADOQuery::DoAfterDelete()
{
    TKvcStateReset reset(m_state);
    m_state = kvcstate::AfterDelete;
    TADOQuery::DoAfterDelete();
    if (m_kvcOptions & kgoExecTransaction)
        execTransaction();
    if (m_kvcOptions & kgoSendBeforeDeleteEvent)
        DataEvent(deRecordChange, 0);
}

void TmmADOQuery::DoBeforeCancel()
{
    // After the cancel the dataset is no longer in its insert or edit state, so the question has
    // to be settled here.
    m_insertOperation = State() == dsInsert;
    KvcGuardedState(m_state, [this] {
        m_state = m_insertOperation ? kvcstate::BeforeCancelInsert : kvcstate::BeforeCancelEdit;
        TADOQuery::DoBeforeCancel();
        if (m_kvcOptions & kgoSendBeforeDeleteEvent)
            DataEvent(deRecordChange, 0);
        m_state = m_insertOperation ? kvcstate::BetweenCancelInsert : kvcstate::BetweenCancelEdit;
    });
}

void TmmADOQuery::DoAfterCancel()
{
    TKvcStateReset reset(m_state);
    m_state = m_insertOperation ? kvcstate::AfterCancelInsert : kvcstate::AfterCancelEdit;
    TADOQuery::DoAfterCancel();
    if (m_kvcOptions & kgoSendBeforeDeleteEvent)
        DataEvent(deRecordChange, 0);
}

void TmmADOQuery::DoBeforePost()
{
    m_insertOperation = State() == dsInsert;
    KvcGuardedState(m_state, [this] {
        m_state = m_insertOperation ? kvcstate::BeforePostInsert : kvcstate::BeforePostEdit;
        TADOQuery::DoBeforePost();
        m_state = m_insertOperation ? kvcstate::BetweenPostInsert : kvcstate::BetweenPostEdit;
    });
}

void TmmADOQuery::DoAfterPost()
{
    {
        // The inner block ends the After state before execTransaction runs; DoAfterDelete, by
        // contrast, runs it while AfterDelete still holds.
        TKvcStateReset reset(m_state);
        m_state = m_insertOperation ? kvcstate::AfterPostInsert : kvcstate::AfterPostEdit;
        TADOQuery::DoAfterPost();
    }
    if (m_kvcOptions & kgoExecTransaction)
        execTransaction();
}
