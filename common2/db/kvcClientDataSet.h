#pragma once
// TkvcClientDataSet: the framework's client dataset. Its command text is held
// in SQL parts exactly like the framework's query, it keeps the same
// operation-state word, applies its changes to the database right after each
// post and delete (with kgoExecTransaction), and can reload itself whenever
// its master record changes. TkvcMasterDataLink is the master link it uses in
// place of the platform's own: it can drop data events by a mask.
#include "common2/db/kvcSQLParts.h"
#include "common2/db/utlKvcDataSetInterfaces.h"
#include "common2/db/utlKvcQueryExtra.h"
#include "platform/data/DBClient.h"

#include <functional>

enum TkvcProviderType { ptDefault, ptQuery, ptTable, ptData };

class TkvcMasterDataLink : public TMasterDataLink, public IKvcDataEventMask
{
public:
    explicit TkvcMasterDataLink(TDataSet *detail) : TMasterDataLink(detail) {}

    // An event numbered 15 or less whose bit is set is dropped.
    void DataEvent(TDataEvent event, qintptr info) override;

    quint16 GetDataEventMask() override { return m_mask; }
    void SetDataEventMask(quint16 mask) override { m_mask = mask; }
    void SendDataEvent(TDataEvent event, qintptr info) override { DataEvent(event, info); }
    TDataSet *GetEventDataSet() override { return Detail(); }
    bool AcceptsDataEvents() override { return true; }

private:
    quint16 m_mask = 0;
};

class TkvcClientDataSet : public TClientDataSet,
                          public TkvcSQLPartsOwner,
                          public IKvcQueryState,
                          public IKvcDataSetDescription,
                          public IKvcDataEventMask
{
    Q_OBJECT
public:
    explicit TkvcClientDataSet(QObject *owner = nullptr);
    ~TkvcClientDataSet() override;

    TkvcQueryOptions kvcOptions() const { return m_kvcOptions; }
    void SetkvcOptions(TkvcQueryOptions options) override { m_kvcOptions = options; }
    TkvcCDSOptions kvcCDSOptions() const { return m_cdsOptions; }
    void SetkvcCDSOptions(TkvcCDSOptions options) { m_cdsOptions = options; }
    // The text is split into parts on opening only for ptDefault and ptQuery.
    TkvcProviderType kvcProviderType() const { return m_providerType; }
    void SetkvcProviderType(TkvcProviderType type) { m_providerType = type; }
    TkvcBeforeFilterShowProc kvcBeforeFilterShowProc() const { return m_beforeFilterShow; }
    void SetkvcBeforeFilterShowProc(const TkvcBeforeFilterShowProc &proc) { m_beforeFilterShow = proc; }

    // IKvcQueryState
    quint32 GetOperationState() const override { return m_state; }
    TkvcQueryOptions GetkvcOptions() const override { return m_kvcOptions; }
    void RecalcBufferFields() override {}

    // IKvcDataSetDescription
    void GetDescription(QString &text) override;

    // IKvcDataEventMask: the mask of the master link.
    quint16 GetDataEventMask() override;
    void SetDataEventMask(quint16 mask) override;
    void SendDataEvent(TDataEvent event, qintptr info) override { DataEvent(event, info); }
    TDataSet *GetEventDataSet() override { return this; }
    bool AcceptsDataEvents() override { return true; }

    TkvcMasterDataLink *kvcMasterLink() const;

    // The command text; when it is empty, the services' SELECT for the dataset.
    virtual void GetSQLText(QString &text);
    // Runs before every open: splits the text into parts, or ends the open
    // with a silent abort when the dataset has neither a provider nor data.
    virtual void PrepareSQL();

protected:
    QString SQLPartsSourceText() override;
    void SQLPartsAssign(const QString &sql) override;

    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;
    void DoBeforePost() override;
    void DoAfterPost() override;

    // Can the dataset open at all: a provider to fetch from, or data of its own.
    bool CanFetchOrHoldsData() const;
    void execTransaction();

    quint32 m_state = 0;

private:
    void masterChanged();
    void logParameters();
    void prepareMasterParams();

    TkvcQueryOptions m_kvcOptions;
    TkvcCDSOptions m_cdsOptions;
    TkvcProviderType m_providerType = ptDefault;
    bool m_insertOperation = false;
    std::function<void()> m_platformMasterChange;
};
