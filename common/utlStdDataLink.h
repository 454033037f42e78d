#pragma once
// A data link for framework controls that are not built on a platform data
// control: it hands every event of its data source to the control through
// TkvcStdDataLinkInterface, so the control need not derive from a link.
#include "platform/data/DB.h"

#include <QPointer>

class TkvcStdDataLinkInterface
{
public:
    virtual ~TkvcStdDataLinkInterface() = default;
    virtual void ActiveChanged() = 0;
    virtual void DataSetChanged() = 0;
    virtual void DataSetScrolled(int distance) = 0;
    virtual void EditingChanged() = 0;
    virtual void LayoutChanged() = 0;
    virtual void RecordChanged(TField *field) = 0;
    virtual void UpdateData() = 0;
    virtual void FocusControl(TField **field) = 0;
    virtual void DataEvent(TDataEvent event, qintptr info, bool &handled) = 0;
};

class TkvcStdDataLink : public TDataLink
{
public:
    // The control must implement TkvcStdDataLinkInterface (std::invalid_argument otherwise).
    explicit TkvcStdDataLink(QObject *control);
    ~TkvcStdDataLink() override;

    QObject *Control() const { return m_control; }
    bool VisualControl() const { return true; }
    bool InEvent() const { return m_inEvent; }
    // The control calls this first in its destructor: no event reaches it afterwards.
    void ControlDestroying() { m_destroying = true; }

    void DataEvent(TDataEvent event, qintptr info) override;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void UpdateData() override;

private:
    bool gone() const { return m_destroying || !m_control; }
    QPointer<QObject> m_control;
    TkvcStdDataLinkInterface *m_interface = nullptr;
    bool m_inEvent = false;
    bool m_destroying = false;
    QMetaObject::Connection m_destroyedConnection;
};
