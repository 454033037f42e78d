/*
 * Wraps a QProgressDialog as the progress object that ProgressClass creates. Start sets the range
 * and SetPosition moves the bar, dropping updates that follow too closely. Initialize registers
 * the factory if none is set, and Finalize removes just what was registered here.
 */
#include "common/utlProgressDlg.h"

#include "common2/core/utlLocalize.h"

#include <QApplication>
#include <QProgressDialog>

namespace {
constexpr int kRepaintMilliseconds = 40;
bool registeredHere = false;
} // namespace

TProgressDlg::TProgressDlg(int showAfterMilliseconds)
{
    QWidget *owner = QApplication::activeWindow();
    m_dialog = new QProgressDialog(owner);
    m_dialog->setObjectName(QStringLiteral("dlg_progress"));
    m_dialog->setWindowTitle(QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                                              : QApplication::applicationDisplayName());
    m_dialog->setLabelText(LangText(QStringLiteral("Bitte warten..."), QStringLiteral("Please wait...")));
    m_dialog->setCancelButton(nullptr);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(showAfterMilliseconds);
    // Without these two settings Qt would reset and hide the dialog on reaching the maximum, while
    // the operation may still be running.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
}

TProgressDlg::~TProgressDlg()
{
    // The parent window may already have deleted the dialog; the QPointer is then null and the
    // delete does nothing.
    delete m_dialog.data();
}

void TProgressDlg::Start(int steps)
{
    if (!m_dialog)
        return;
    // A range of 0 to 0 would show Qt's busy indicator, so zero steps become one.
    m_dialog->setRange(0, qMax(1, steps));
    m_dialog->setValue(0);
    m_shown.start();
}

void TProgressDlg::SetPosition(int position)
{
    // The final position passes even within the 40 ms, so the bar reaches its end.
    if (!m_dialog || (m_shown.isValid() && m_shown.elapsed() < kRepaintMilliseconds && position < m_dialog->maximum()))
        return;
    m_shown.start();
    // A modal progress dialog lets the events through while it is set.
    m_dialog->setValue(qBound(m_dialog->minimum(), position, m_dialog->maximum()));
}

void utlProgressDlg_Initialize()
{
    if (ProgressClass)
        return;
    ProgressClass = []() -> TkvcInterfacedObject * { return new TProgressDlg; };
    registeredHere = true;
}

void utlProgressDlg_Finalize()
{
    if (registeredHere)
        ProgressClass = nullptr;
    registeredHere = false;
}
