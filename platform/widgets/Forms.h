#pragma once
// The platform's form on Qt: a top-level window or, with the style
// fsMDIChild, a document window inside the main window's MDI area. It carries
// what the framework's windows rely on: the caption, the modal loop with its
// modal result, the default and cancel buttons, the help context, the design
// visible state and the window state, and the activation notice.
//
// Buttons close a modal form with a result when they carry the dynamic
// property "modalResult" (an integer of TModalResult); a button with the
// dynamic property "cancel" set is pressed by Escape; the default push button
// (QPushButton::isDefault) is pressed by Enter.
#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

class QMdiArea;

// The program's application object. An exception that escapes an event
// handler cannot travel through Qt's event loop (Qt would end the program
// and every window's pending edits with it): it is handed to the
// application's exception routine here, and the program goes on.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum THelpType { htKeyword, htContext };
enum TFormPosition { poDesigned, poScreenCenter, poDesktopCenter, poMainFormCenter };

class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }

    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style) { m_formStyle = style; }
    TFormPosition Position() const { return m_position; }
    void SetPosition(TFormPosition position) { m_position = position; }

    // The state the window is to open in; for a document window it is applied
    // to its MDI frame when it is shown.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    // The platform's "visible" state flag of a window being built: a form
    // designed visible (every document window) is shown once it is created.
    bool VisibleStateFlag() const { return m_visibleState; }
    void SetVisibleStateFlag(bool visible) { m_visibleState = visible; }

    THelpType HelpType() const { return m_helpType; }
    void SetHelpType(THelpType type) { m_helpType = type; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }
    QString HelpKeyword() const { return m_helpKeyword; }
    void SetHelpKeyword(const QString &keyword) { m_helpKeyword = keyword; }

    // Shows the form modally and answers the modal result that closed it
    // (mrCancel when it was closed by its close box).
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    // Setting a result other than mrNone ends a running modal loop.
    void SetModalResult(int result);
    bool IsModal() const { return m_modalLoop != nullptr; }

    // The control with the focus inside the form, or nullptr.
    QWidget *ActiveControl() const;
    // The frame of a document window in the MDI area, nullptr before it is shown.
    QMdiSubWindow *MDISubWindow() const { return m_subWindow; }

    // The form's own activation handler (the platform's OnActivate).
    std::function<void(QObject *sender)> OnActivate;

    void setVisible(bool visible) override;

protected:
    // Called when the form becomes the active window (or active document window).
    virtual void Activate();
    // Called before the form is first shown: a form built in two phases
    // finishes its construction here when its creator did not.
    virtual void EnsureCreated() {}
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class TMDIFrame;
    void wireModalButtons();
    void applyPosition();

    TFormStyle m_formStyle = fsNormal;
    TFormPosition m_position = poDesigned;
    TWindowState m_windowState = wsNormal;
    THelpType m_helpType = htContext;
    int m_helpContext = 0;
    QString m_helpKeyword;
    bool m_visibleState = false;
    int m_modalResult = 0;
    class QEventLoop *m_modalLoop = nullptr;
    QPointer<QMdiSubWindow> m_subWindow;
};

// The platform's application object, as far as the framework asks for it.
namespace Application {
// The program's main window (nullptr while there is none).
QWidget *MainForm();
void SetMainForm(QWidget *form);
// The MDI area of the main window (its first QMdiArea), or nullptr.
QMdiArea *MDIArea();
// The document windows of the main window, the topmost (active) one first,
// as the platform lists them.
QList<TForm *> MDIChildren();
QString Title();
void SetTitle(const QString &title);
QString HelpFile();
void SetHelpFile(const QString &fileName);
// The application's exception routine: an EAbort stays silent, any other
// exception goes to the handler the framework installs (without one, a plain
// error box shows its message). Never throws.
using ExceptionHandler = std::function<void(const std::exception &)>;
void SetExceptionHandler(ExceptionHandler handler);
void HandleException(const std::exception &e);
// For what is not a std::exception.
void HandleUnknownException();
// Runs a user action; an exception it raises goes to HandleException.
// False when the action raised one.
bool Guarded(const std::function<void()> &action);
// Asks the program to end once the current event has been handled.
void Terminate();
bool Terminated();
// What Terminate does besides setting the flag (by default it quits the
// application's event loop once control returns to it); tests replace it.
void SetTerminateHandler(std::function<void()> handler);
void ResetTerminated();
}
