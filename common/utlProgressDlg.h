#pragma once
// The progress object the framework makes for long operations: a progress
// dialog over the active window, shown once the operation has taken half a
// second. It is modal, so that the window stays responsive (it is painted and
// moved while the operation runs) but takes no other command meanwhile.
#include "common2/core/utlAbstractProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

class TProgressDlg : public IKvcProgress
{
public:
    explicit TProgressDlg(int showAfterMilliseconds = 500);
    QProgressDialog *Dialog() const { return m_dialog; }
    ~TProgressDlg() override;
    void Start(int steps) override;
    // Shows the position, and lets the window be painted, at most every few
    // dozen milliseconds however often it is called.
    void SetPosition(int position) override;

private:
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_shown;
};

// Registers the dialog as the framework's progress class when none is registered.
void utlProgressDlg_Initialize();
void utlProgressDlg_Finalize();
