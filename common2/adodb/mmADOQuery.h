#pragma once
// TmmADOQuery: the framework's ADO query. Its SELECT is held in parts that
// forms, filters, sort commands and lookup dialogs change one at a time;
// every change rebuilds the text and hands it to the database services,
// which pass it through the vendor rewrite. The query tells other code which
// data operation is under way through its operation-state word, and can
// write its parameters to the log before it opens.
#include "common2/db/kvcSQLParts.h"
#include "common2/db/utlKvcDataSetInterfaces.h"
#include "common2/db/utlKvcQueryExtra.h"
#include "platform/data/ADODB.h"

class TmmADOQuery : public TADOQuery,
                    public TkvcSQLPartsOwner,
                    public IKvcQueryState,
                    public IKvcDataSetDescription,
                    public IKvcDataEventMask
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmmADOQuery(QObject *owner = nullptr);
    ~TmmADOQuery() override;

    TkvcQueryOptions kvcOptions() const { return m_kvcOptions; }
    void SetkvcOptions(TkvcQueryOptions options) override { m_kvcOptions = options; }
    // Acted on by the client dataset only; the query just keeps it.
    TkvcCDSOptions kvcCDSOptions() const { return m_cdsOptions; }
    void SetkvcCDSOptions(TkvcCDSOptions options) { m_cdsOptions = options; }
    TkvcBeforeFilterShowProc kvcBeforeFilterShowProc() const { return m_beforeFilterShow; }
    void SetkvcBeforeFilterShowProc(const TkvcBeforeFilterShowProc &proc) { m_beforeFilterShow = proc; }

    // IKvcQueryState
    quint32 GetOperationState() const override { return m_state; }
    TkvcQueryOptions GetkvcOptions() const override { return m_kvcOptions; }
    // Works out the calculated fields of every record again.
    void RecalcBufferFields() override;

    // IKvcDataSetDescription: the statement and its parameter values.
    void GetDescription(QString &text) override;

    // IKvcDataEventMask: the query has no mask.
    quint16 GetDataEventMask() override { return 0; }
    void SetDataEventMask(quint16) override {}
    void SendDataEvent(TDataEvent event, qintptr info) override { DataEvent(event, info); }
    TDataSet *GetEventDataSet() override { return this; }
    bool AcceptsDataEvents() override { return true; }

protected:
    QString SQLPartsSourceText() override;
    void SQLPartsAssign(const QString &sql) override;

    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;
    void DoBeforeCancel() override;
    void DoAfterCancel() override;
    void DoBeforePost() override;
    void DoAfterPost() override;

private:
    void logParameters();
    void prepareMasterParams();
    void execTransaction();

    TkvcQueryOptions m_kvcOptions;
    TkvcCDSOptions m_cdsOptions;
    quint32 m_state = 0;
    bool m_insertOperation = false;
};
