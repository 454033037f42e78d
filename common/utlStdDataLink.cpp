/*
 * Passes data source events on to a control through an interface pointer obtained by a cast at
 * construction. Each handler first asks gone(), since that raw pointer does not notice the
 * control's end.
 */
#include "common/utlStdDataLink.h"

#include <stdexcept>

TkvcStdDataLink::TkvcStdDataLink(QObject *control) : m_control(control)
{
    m_interface = dynamic_cast<TkvcStdDataLinkInterface *>(control);
    if (!m_interface)
        throw std::invalid_argument("TkvcStdDataLink: the control does not implement TkvcStdDataLinkInterface");
    m_destroyedConnection = QObject::connect(control, &QObject::destroyed, [this] { m_destroying = true; });
}

TkvcStdDataLink::~TkvcStdDataLink()
{
    m_destroying = true;
    m_interface = nullptr;
    // The lambda captures this link, so the connection must not outlive it.
    QObject::disconnect(m_destroyedConnection);
}

void TkvcStdDataLink::ActiveChanged()
{
    if (!gone())
        m_interface->ActiveChanged();
}

void TkvcStdDataLink::DataSetChanged()
{
    if (!gone())
        m_interface->DataSetChanged();
}

void TkvcStdDataLink::DataSetScrolled(int distance)
{
    if (!gone())
        m_interface->DataSetScrolled(distance);
}

void TkvcStdDataLink::EditingChanged()
{
    if (!gone())
        m_interface->EditingChanged();
}

void TkvcStdDataLink::LayoutChanged()
{
    if (!gone())
        m_interface->LayoutChanged();
}

void TkvcStdDataLink::RecordChanged(TField *field)
{
    if (!gone())
        m_interface->RecordChanged(field);
}

void TkvcStdDataLink::UpdateData()
{
    if (!gone())
        m_interface->UpdateData();
}

// An event raised while another is being handled here is dropped, not queued. The base class gets
// the event only if the control left handled false, and gone() is asked again because the control
// may end during its own handler.
void TkvcStdDataLink::DataEvent(TDataEvent event, qintptr info)
{
    if (m_inEvent || gone())
        return;
    m_inEvent = true;
    try {
        bool handled = false;
        m_interface->DataEvent(event, info, handled);
        if (!handled && !gone())
            TDataLink::DataEvent(event, info);
    } catch (...) {
        // A control's fault in handling a data event never reaches the dataset.
    }
    m_inEvent = false;
}
