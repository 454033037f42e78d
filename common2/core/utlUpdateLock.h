#pragma once
// Locks a window's updates for a scope and lifts the lock however the scope
// ends, so that opening or arranging windows paints once, not for each step.
#include <QPointer>
#include <QWidget>

class TUpdateLock
{
public:
    explicit TUpdateLock(QWidget *w) : m_widget(w), m_wasEnabled(w && w->updatesEnabled())
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(false);
    }
    ~TUpdateLock()
    {
        if (m_widget && m_wasEnabled)
            m_widget->setUpdatesEnabled(true);
    }
    TUpdateLock(const TUpdateLock &) = delete;
    TUpdateLock &operator=(const TUpdateLock &) = delete;

private:
    QPointer<QWidget> m_widget;
    bool m_wasEnabled;
};
