/*
 * Shows forms as plain windows, as framed documents in the main form's MDI area or modally, and
 * catches exceptions that escape event handlers. Showing a form goes through setVisible, which
 * finishes its construction, then frames or positions it. ShowModal runs a local event loop that
 * SetModalResult ends, whether a wired button or the close box set the result.
 * TApplication::notify and Guarded both pass exceptions to HandleException. The main form pointer,
 * exception handler and terminate flag are globals shared by the Application functions.
 */
#include "platform/widgets/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/HelpIntfs.h"
#include "platform/win/MessageBoxService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <stdexcept>

// The frame of one document window in the MDI area. When the frame goes
// first (the area or the main window being destroyed), it unhooks its form
// before Qt takes its children apart, so that the form's destructor never
// reaches a frame that is no longer whole.
class TMDIFrame : public QMdiSubWindow
{
public:
    explicit TMDIFrame(TForm *form) : m_form(form) {}
    ~TMDIFrame() override
    {
        if (m_form && m_form->m_subWindow == this)
            m_form->m_subWindow = nullptr;
    }

private:
    QPointer<TForm> m_form;
};

TForm::TForm(QWidget *parent) : QWidget(parent)
{
    // A form is its own window until it is placed into an MDI area.
    setWindowFlag(Qt::Window, true);
}

TForm::~TForm()
{
    if (m_modalLoop)
        m_modalLoop->exit(0);
    // The MDI frame exists only for this form: it goes with it.
    if (m_subWindow) {
        // The link is cleared and the form taken out of the frame before the frame goes, so
        // neither destructor works on the other. The deferred delete lets an event the frame is
        // still handling finish first.
        QMdiSubWindow *frame = m_subWindow;
        m_subWindow = nullptr;
        frame->setWidget(nullptr);
        frame->deleteLater();
    }
}

TWindowState TForm::WindowState() const
{
    return m_windowState;
}

void TForm::SetWindowState(TWindowState state)
{
    // The state is kept even while the window is hidden; setVisible applies it at the next show.
    m_windowState = state;
    QWidget *frame = m_subWindow ? static_cast<QWidget *>(m_subWindow.data()) : this;
    if (!frame->isVisible())
        return;
    switch (state) {
    case wsMaximized: frame->showMaximized(); break;
    case wsMinimized: frame->showMinimized(); break;
    case wsNormal: frame->showNormal(); break;
    }
}

QWidget *TForm::ActiveControl() const
{
    // Qt's focusWidget remembers the form's last focused child even while another window is
    // active. The form itself is not its own ancestor, so focus on the form gives nullptr.
    QWidget *focus = focusWidget();
    if (!focus)
        focus = QApplication::focusWidget();
    return (focus && isAncestorOf(focus)) ? focus : nullptr;
}

void TForm::setVisible(bool visible)
{
    // This runs at each show, and ShowModal calls it as well, so an override must tolerate
    // repeated calls.
    if (visible)
        EnsureCreated();
    // The frame is built at the first show only. Without an MDI area the form falls through and
    // opens as an ordinary window.
    if (visible && m_formStyle == fsMDIChild && !m_subWindow) {
        if (QMdiArea *area = Application::MDIArea()) {
            auto *newFrame = new TMDIFrame(this);
            newFrame->setWidget(this);
            m_subWindow = area->addSubWindow(newFrame);
            m_subWindow->setAttribute(Qt::WA_DeleteOnClose, true);
            QMdiSubWindow *frame = m_subWindow;
            // The area announces every activation, with nullptr when no document is active, hence
            // the test. The captured frame is only compared, never dereferenced.
            connect(area, &QMdiArea::subWindowActivated, this, [this, frame](QMdiSubWindow *active) {
                if (active && active == frame)
                    Activate();
            });
            // The base version avoids re-entering this method; a form left hidden would stay
            // invisible inside its shown frame.
            QWidget::setVisible(true);
            switch (m_windowState) {
            case wsMaximized: frame->showMaximized(); break;
            case wsMinimized: frame->showMinimized(); break;
            case wsNormal: frame->showNormal(); break;
            }
            return;
        }
    }
    if (m_subWindow) {
        QWidget::setVisible(visible);
        m_subWindow->setVisible(visible);
        return;
    }
    // Only a hidden form is positioned, so showing a visible one again leaves it where the user
    // moved it.
    if (visible && !isVisible())
        applyPosition();
    QWidget::setVisible(visible);
    if (visible && isWindow()) {
        if (m_windowState == wsMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        else if (m_windowState == wsMinimized)
            setWindowState(windowState() | Qt::WindowMinimized);
    }
}

void TForm::applyPosition()
{
    if (!isWindow() || m_position == poDesigned)
        return;
    // Centring on the main form falls back to the primary screen when that form is missing, hidden
    // or this one. For a 1920 by 1040 area at 0,0 the centre is 959,519, so a 400 by 300 form
    // moves to 759,369.
    QRect area;
    QWidget *main = Application::MainForm();
    if (m_position == poMainFormCenter && main && main != this && main->isVisible())
        area = main->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

void TForm::wireModalButtons()
{
    const auto buttons = findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        // The mark keeps a form shown modally twice from connecting the same button twice.
        if (!button->property("modalResult").isValid() || button->property("modalResultWired").toBool())
            continue;
        button->setProperty("modalResultWired", true);
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            // The property is read at the click, so a later change counts; mrNone leaves the form
            // open.
            const int result = button->property("modalResult").toInt();
            if (result != mrNone)
                SetModalResult(result);
        });
    }
}

int TForm::ShowModal()
{
    // Construction comes first so that the buttons it creates are found by the wiring.
    EnsureCreated();
    wireModalButtons();
    // Reset before showing: a result set while the form is being shown survives, and the loop
    // below is then skipped.
    m_modalResult = mrNone;
    const Qt::WindowModality oldModality = windowModality();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_modalLoop = &loop;
    if (m_modalResult == mrNone && isVisible())
        loop.exec(QEventLoop::DialogExec);
    // The loop lives on this stack frame, so the pointer must not outlast it.
    m_modalLoop = nullptr;
    hide();
    setWindowModality(oldModality);
    return m_modalResult;
}

void TForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        m_modalLoop->exit(0);
}

void TForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

bool TForm::event(QEvent *event)
{
    // Qt sends WindowActivate to the widgets inside a window too. A framed form is therefore left
    // to the area's signal, or it would report activation whenever the main window gets it.
    if (event->type() == QEvent::WindowActivate && !m_subWindow && isWindow())
        Activate();
    return QWidget::event(event);
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        if (m_helpType == htKeyword && !m_helpKeyword.isEmpty())
            Application::HelpKeyword(m_helpKeyword);
        else
            Application::HelpContext(m_helpContext);
        return;
    }
    // Enter on the numeric keypad carries KeypadModifier. Only the first visible, enabled match is
    // clicked, and the method returns at once because the click may close the form.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        const auto buttons = findChildren<QPushButton *>();
        if (event->key() == Qt::Key_Escape) {
            for (QPushButton *button : buttons)
                if (button->property("cancel").toBool() && button->isVisible() && button->isEnabled()) {
                    button->click();
                    return;
                }
        } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            for (QPushButton *button : buttons)
                if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                    button->click();
                    return;
                }
        }
    }
    QWidget::keyPressEvent(event);
}

void TForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A result already set is kept; only a close without one becomes mrCancel.
    if (event->isAccepted() && m_modalLoop && m_modalResult == mrNone)
        SetModalResult(mrCancel);
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Application::HandleException(e);
    } catch (...) {
        Application::HandleUnknownException();
    }
    return false;
}

namespace {
Application::ExceptionHandler g_exceptionHandler;
int g_handlingException = 0;

void showExceptionBox(const QString &text)
{
    MessageBoxRequest request;
    request.text = text;
    request.type = mtError;
    request.buttons = mbOK;
    MessageBoxService::ask(QApplication::activeWindow(), request);
}

// Becomes null by itself when the main form is destroyed, so MainForm and MDIArea then answer
// nullptr.
QPointer<QWidget> g_mainForm;
QString g_helpFile;
bool g_terminated = false;
std::function<void()> g_terminateHandler;
}

namespace Application {
QWidget *MainForm()
{
    return g_mainForm;
}
void SetMainForm(QWidget *form)
{
    g_mainForm = form;
}

QMdiArea *MDIArea()
{
    return g_mainForm ? g_mainForm->findChild<QMdiArea *>() : nullptr;
}

QList<TForm *> MDIChildren()
{
    QList<TForm *> forms;
    // StackingOrder lists the topmost window last, so prepending reverses it: A, B, C with C on
    // top becomes C, B, A.
    if (QMdiArea *area = MDIArea())
        for (QMdiSubWindow *frame : area->subWindowList(QMdiArea::StackingOrder))
            if (auto *form = qobject_cast<TForm *>(frame->widget()))
                forms.prepend(form);
    return forms;
}

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}
void SetTitle(const QString &title)
{
    QGuiApplication::setApplicationDisplayName(title);
}
QString HelpFile()
{
    return g_helpFile;
}
void SetHelpFile(const QString &fileName)
{
    g_helpFile = fileName;
}

void SetExceptionHandler(ExceptionHandler handler)
{
    g_exceptionHandler = std::move(handler);
}

void HandleException(const std::exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return;
    // Counts nested reports. If the handler opens a dialog and an event in it throws, the count is
    // 2 and the plain box is used. The catch below ensures that the decrement is reached.
    ++g_handlingException;
    try {
        // A fault while a fault is being reported gets the plain box.
        if (g_exceptionHandler && g_handlingException == 1)
            g_exceptionHandler(e);
        else
            showExceptionBox(QString::fromUtf8(e.what()));
    } catch (...) {
        // The routine itself may abort (its Abort button): the action ends here.
    }
    --g_handlingException;
}

void HandleUnknownException()
{
    HandleException(std::runtime_error("Unknown exception"));
}

// A silent EAbort also gives False, since the action did not complete.
bool Guarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        HandleException(e);
    } catch (...) {
        HandleUnknownException();
    }
    return false;
}

void Terminate()
{
    // The flag is set first so that a handler already sees Terminated as true. An installed
    // handler replaces the queued quit entirely.
    g_terminated = true;
    if (g_terminateHandler)
        g_terminateHandler();
    else
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool Terminated()
{
    return g_terminated;
}
void SetTerminateHandler(std::function<void()> handler)
{
    g_terminateHandler = std::move(handler);
}
void ResetTerminated()
{
    g_terminated = false;
}
}
