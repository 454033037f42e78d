/*
 * Runs the program's main window around its document windows. The window bar holds one button per
 * document, bound to its form: a click on a button brings the form forward, and an activated or
 * renamed form updates its button, the caption and the large image. While input is locked, a
 * filter on the application swallows mouse and keyboard events meant for the main window and
 * reports them to the busy handler. Questions about edits, rights and language are passed on to
 * the open documents. The free functions keep window position, active tab pages and help file in
 * the program state, and let reports lock the main window.
 */
#include "common/utlStdMainForm.h"

#include "common/utlStdReport.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTabWidget>

namespace {
// Without a framework the options come back empty, so no debug switch counts as set.
TDebugOptions debugOptions()
{
    TkvcFramework *fw = nullptr;
    return GetKvcFramework(fw) && fw ? fw->DebugOptions() : TDebugOptions();
}

// A snapshot of the open MDI forms as plain widgets. Callers find out with dynamic_cast which
// interfaces a window offers, and skip windows without the one they need.
QList<QWidget *> documentWindows()
{
    QList<QWidget *> list;
    for (TForm *f : Application::MDIChildren())
        list << f;
    return list;
}

// The form a control lies on (its owner in the platform's sense).
QWidget *ownerForm(QWidget *control)
{
    // The search starts at the parent, so a form passed in is never reported as its own owner.
    for (QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (qobject_cast<TForm *>(w))
            return w;
    return nullptr;
}
} // namespace

TkvcMainForm::TkvcMainForm(QWidget *parent) : TkvcEachForm(parent)
{
    LeftRightFirst = true;
}

TkvcMainForm::~TkvcMainForm()
{
    if (m_filterInstalled)
        qApp->removeEventFilter(this);
}

void TkvcMainForm::InitDefaults()
{
    SetLanguage(GetCurrentLanguage());
}

// Until this has run there is no event filter, and WindowBarAddForm throws. A further call takes
// over the new controls but leaves the filter as it is.
void TkvcMainForm::InitWindowBar(TfcButtonGroup *group, TLookOutButton *button, QLabel *caption)
{
    m_group = group;
    m_lookOut = button;
    m_caption = caption;
    m_inputEnabled = true;
    if (!m_filterInstalled) {
        qApp->installEventFilter(this);
        m_filterInstalled = true;
    }
    if (group)
        group->OnChange = [this](QObject *, TfcButtonGroupItem *b) { WindowBarButtonClick(b); };
}

// The bound form is the only link between button and window. The answer is null for a form that
// was not added, and also before InitWindowBar.
TfcButtonGroupItem *TkvcMainForm::WindowBarButton(QWidget *form) const
{
    if (!m_group || !form)
        return nullptr;
    for (TfcButtonGroupItem *b : m_group->Buttons())
        if (b->Bound() == form)
            return b;
    return nullptr;
}

void TkvcMainForm::setButtonTexts(TfcButtonGroupItem *button, QWidget *form)
{
    auto *kvc = qobject_cast<TkvcForm *>(form);
    // A TkvcForm supplies its own caption for the button, while the tooltip shows the window
    // title; for other widgets both are the title.
    button->setText(kvc ? kvc->GetWindowCaption() : form->windowTitle());
    button->setToolTip(form->windowTitle());
    // The glyph: the window's form image, else its main image, else its icon.
    QIcon icon;
    if (kvc && kvc->FormImageList() && kvc->FormImageIndex() >= 0)
        icon = kvc->FormImageList()->Icon(kvc->FormImageIndex());
    else if (kvc && kvc->MainImageList() && kvc->MainImageIndex() >= 0)
        icon = kvc->MainImageList()->Icon(kvc->MainImageIndex());
    // An image list can return an empty icon for its index, so the window icon and then the
    // program icon step in here as well.
    if (icon.isNull())
        icon = form->windowIcon();
    if (icon.isNull())
        icon = QApplication::windowIcon();
    button->setIcon(icon);
}

// A form without a main image list leaves the large image as it was, so the picture of the form
// before it stays.
void TkvcMainForm::showFormImage(QWidget *form)
{
    auto *kvc = qobject_cast<TkvcForm *>(form);
    if (m_lookOut && kvc && kvc->MainImageList()) {
        m_lookOut->SetLargeImages(kvc->MainImageList());
        m_lookOut->SetImageIndex(kvc->MainImageIndex());
    }
}

void TkvcMainForm::WindowBarAddForm(QWidget *form)
{
    if (!m_group)
        throw EAssertionFailed(QStringLiteral("the window bar is not initialised (utlStdMainForm, line 612)"));
    TfcButtonGroupItem *button = m_group->AddButton();
    button->SetBound(form);
    // Selecting the new button can fire the group's OnChange, and WindowBarButtonClick would then
    // try to bring forward a window that is still being added. The flag blocks that, and the scope
    // guard clears it even if an exception leaves the method.
    m_adding = true;
    const auto added = qScopeGuard([this] { m_adding = false; });
    m_group->SetSelected(button);
    setButtonTexts(button, form);
}

void TkvcMainForm::WindowBarRemoveForm(QWidget *form)
{
    if (m_group)
        m_group->RemoveButton(WindowBarButton(form));
}

// Caption and large image follow the active window even when it has no button in the bar. The
// button texts are set again because the title may have changed since the last activation.
void TkvcMainForm::WindowBarFormActivated(QWidget *form)
{
    if (!form)
        return;
    if (m_caption)
        m_caption->setText(form->windowTitle());
    showFormImage(form);
    if (TfcButtonGroupItem *button = WindowBarButton(form)) {
        button->setChecked(true);
        setButtonTexts(button, form);
    }
}

void TkvcMainForm::WindowBarFormChanged(QWidget *form)
{
    if (TfcButtonGroupItem *button = WindowBarButton(form))
        showFormTitle(button, form);
}

// Caption and large image belong to the selected window only, so a title change in a background
// window touches just its own button.
void TkvcMainForm::showFormTitle(TfcButtonGroupItem *button, QWidget *form)
{
    const bool selected = button->isChecked();
    if (selected && m_caption)
        m_caption->setText(form->windowTitle());
    setButtonTexts(button, form);
    if (selected)
        showFormImage(form);
}

void TkvcMainForm::SetLanguage(quint16 language)
{
    TkvcEachForm::SetLanguage(language);
    // The language can be set before the window bar exists, for example through InitDefaults;
    // there are no buttons to relabel then.
    if (!m_group)
        return;
    for (TfcButtonGroupItem *b : m_group->Buttons())
        if (auto *form = qobject_cast<QWidget *>(b->Bound()))
            showFormTitle(b, form);
}

void TkvcMainForm::WindowBarButtonClick(TfcButtonGroupItem *button)
{
    // Covers the selection made by WindowBarAddForm and a change that leaves no button selected.
    if (m_adding || !button)
        return;
    auto *form = qobject_cast<QWidget *>(button->Bound());
    if (!form)
        return;
    auto *tform = qobject_cast<TForm *>(form);
    // A document inside the MDI area is activated through its frame, a free-standing window by
    // itself. In both cases a minimized window is restored first, since activating alone would
    // leave it minimized.
    if (QMdiSubWindow *frame = tform ? tform->MDISubWindow() : nullptr) {
        if (frame->isMinimized())
            frame->showNormal();
        frame->show();
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    } else {
        if (form->isMinimized())
            form->showNormal();
        form->show();
        form->activateWindow();
    }
}

QWidget *TkvcMainForm::ActiveDocumentForm() const
{
    QMdiArea *area = findChild<QMdiArea *>();
    QMdiSubWindow *frame = area ? area->activeSubWindow() : nullptr;
    // Qt reports no active subwindow while another application has the focus; currentSubWindow
    // still names the document that was last in use, so commands keep their target.
    if (!frame && area && !area->subWindowList().isEmpty())
        frame = area->currentSubWindow();
    return frame ? frame->widget() : nullptr;
}

// Returns the answer of the document's message handler; 0 also stands for no open document.
qintptr TkvcMainForm::SendCommandToActiveForm(int code)
{
    QWidget *form = ActiveDocumentForm();
    return form ? SendMessage(form, WM_KVC_COMMAND, code, 0) : 0;
}

void TkvcMainForm::SetInputEnabled(bool enabled, TNotifyEvent busy)
{
    // Stored before the comparison below, so a second call with the same state still replaces the
    // busy handler.
    m_busy = std::move(busy);
    if (enabled == m_inputEnabled)
        return;
    m_inputEnabled = enabled;
    if (!enabled) {
        // Only what was enabled is disabled, so unlocking gives back the
        // state each control had before.
        m_disabled.clear();
        // The documents come before the main window's own children. Disabling the parent area
        // first would make each document report itself as disabled, and it would not be recorded.
        // With documents A, B and children X, Y, all enabled, the list becomes B, A, Y, X.
        QList<QWidget *> targets = documentWindows();
        std::reverse(targets.begin(), targets.end());
        QList<QWidget *> controls = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        std::reverse(controls.begin(), controls.end());
        targets << controls;
        for (QWidget *w : targets)
            if (w->isEnabled()) {
                w->setEnabled(false);
                m_disabled << w;
            }
    } else {
        // Runs backwards, so the containers are enabled before the documents in them: for the list
        // B, A, Y, X the order is X, Y, A, B.
        for (int i = m_disabled.size() - 1; i >= 0; --i)
            if (m_disabled[i])
                m_disabled[i]->setEnabled(true);
        m_disabled.clear();
    }
}

// Installed on the application, so it sees the events of all objects and must return quickly while
// input is not locked. True swallows an event, False lets it go on.
bool TkvcMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (m_inputEnabled || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // isAncestorOf holds only within one window, so a separate dialog opened over the locked main
    // window still gets its input.
    if (w != this && !isAncestorOf(w))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonRelease:
        // Swallowed at its first receiver, so the busy event runs once per message.
        if (m_busy)
            m_busy(this);
        return true;
    // Pointer movement and wheel are dropped without calling the busy handler, which would
    // otherwise run for every small move of the mouse.
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::Enter:
    case QEvent::Leave: return true;
    // Painting, timers, resizing and the like go on, so the locked window still redraws itself.
    default: return false;
    }
}

// Stops at the first window that reports pending edits; with no documents open the answer is
// False.
bool TkvcMainForm::HasPendingEdits()
{
    for (QWidget *w : documentWindows())
        if (auto *e = dynamic_cast<IKvcEditableForm *>(w))
            if (e->HasPendingEdits())
                return true;
    return false;
}

bool TkvcMainForm::PostEdits()
{
    bool result = true;
    for (QWidget *w : documentWindows())
        if (auto *e = dynamic_cast<IKvcEditableForm *>(w))
            result = e->PostEdits();
    return result;
}

bool TkvcMainForm::DiscardEdits()
{
    bool result = true;
    for (QWidget *w : documentWindows())
        if (auto *e = dynamic_cast<IKvcEditableForm *>(w))
            result = e->DiscardEdits();
    return result;
}

// The value is also kept in the main window, since only the documents open at this moment are
// told.
void TkvcMainForm::SetEditingAllowed(bool allow)
{
    m_editingAllowed = allow;
    for (QWidget *w : documentWindows())
        if (auto *e = dynamic_cast<IKvcEditableForm *>(w))
            e->SetEditingAllowed(allow);
}

// The first window that sets allowed to False ends the round and later ones are not asked. With no
// documents the caller's value is unchanged.
void TkvcMainForm::QueryAllowed(bool &allowed)
{
    for (QWidget *w : documentWindows()) {
        if (!allowed)
            return;
        if (auto *n = dynamic_cast<IKvcFormNotify *>(w))
            n->QueryAllowed(allowed);
    }
}

// A TkvcStdForm may answer by closing itself. The loop runs over a copy of the list, and such a
// window is freed with deleteLater, so its pointer holds until the loop is over.
void TkvcMainForm::PermissionsChanged()
{
    for (QWidget *w : documentWindows())
        if (auto *n = dynamic_cast<IKvcFormNotify *>(w))
            n->PermissionsChanged();
}

// A refusal does not stop the round: if the second of three windows refuses, the first and third
// are still closed and the result is False.
bool TkvcMainForm::CloseDocumentWindows()
{
    const QList<TForm *> forms = Application::MDIChildren();
    bool allClosed = true;
    // MDIChildren lists the topmost first: the last opened closes first.
    for (TForm *form : forms) {
        // An MDI document is closed through its frame, so that the frame does not stay behind
        // empty.
        QPointer<QWidget> frame =
            form->MDISubWindow() ? static_cast<QWidget *>(form->MDISubWindow()) : static_cast<QWidget *>(form);
        if (frame && !frame->close())
            allClosed = false;
    }
    return allClosed;
}

// A main window that is not a TkvcMainForm is enabled or disabled as a whole, and the busy handler
// is not used then.
void SetMainFormEnabled(bool enabled, TNotifyEvent busy)
{
    QWidget *main = Application::MainForm();
    if (auto *kvc = qobject_cast<TkvcMainForm *>(main))
        kvc->SetInputEnabled(enabled, std::move(busy));
    else if (main)
        main->setEnabled(enabled);
}

// =====================================================================================
// Persistence
// =====================================================================================
void SaveMainFormPosition(QWidget *form)
{
    if (!form)
        return;
    const TDebugOptions debug = debugOptions();
    // Either of the two switches is enough to keep the position from being written.
    if (debug.testFlag(doDisableReg) || debug.testFlag(doDisableXMLReg))
        return;
    const QString key = QStringLiteral("~\\position");
    QString state = QStringLiteral("Normal");
    if (form->isMinimized())
        state = QStringLiteral("Minimized");
    else if (form->isMaximized())
        state = QStringLiteral("Maximized");
    // For a maximized or minimized window this is the rectangle it returns to. A window at 100, 50
    // sized 800 x 600 and then maximized is stored as Maximized with those four numbers, not with
    // the size of the screen.
    const QRect r = form->normalGeometry().isValid() ? form->normalGeometry() : form->geometry();
    WritePrgStateStr(key, QStringLiteral("WindowState"), state);
    WritePrgStateInt(key, QStringLiteral("Left"), r.left());
    WritePrgStateInt(key, QStringLiteral("Top"), r.top());
    WritePrgStateInt(key, QStringLiteral("Width"), r.width());
    WritePrgStateInt(key, QStringLiteral("Height"), r.height());
}

void RestoreMainFormPosition() {}

// The key is built from object names: a tab widget pgcMain on the form frmOrder gives
// PageControls\frmOrder\pgcMain. Renaming either one loses the stored page.
static QString pageControlKey(QTabWidget *pageControl)
{
    QWidget *owner = ownerForm(pageControl);
    return QStringLiteral("PageControls\\") + (owner ? owner->objectName() : QString()) + QLatin1Char('\\')
           + pageControl->objectName();
}

void SavePageControlState(QTabWidget *pageControl)
{
    if (!pageControl || !pageControl->currentWidget())
        return;
    // The page is stored by object name rather than index, so it is found again after pages are
    // added or moved. A page needs an object name for this to work.
    WritePrgStateStr(pageControlKey(pageControl), QStringLiteral("ActivePage"),
                     pageControl->currentWidget()->objectName());
}

// True only if a stored page was found and selected. If nothing is stored or the page no longer
// exists, the current page stays.
bool RestorePageControlState(QTabWidget *pageControl)
{
    if (!pageControl)
        return false;
    QString name;
    if (!ReadPrgStateStr(pageControlKey(pageControl), QStringLiteral("ActivePage"), name) || name.isEmpty())
        return false;
    for (int i = 0; i < pageControl->count(); ++i)
        if (pageControl->widget(i)->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            pageControl->setCurrentIndex(i);
            return true;
        }
    return false;
}

QString DefaultHelpFileName(const QString &programPath)
{
    const QFileInfo info(programPath);
    // Only the last suffix is cut off: tool.v2.exe becomes tool.v2.hlp in the same directory, and
    // a program file without a suffix just gets .hlp added.
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".hlp"));
}

// A help file stored under the customer's key wins over fileName. Otherwise an empty name gives
// the default beside the program, a name with a directory part is taken as it is, and a bare name
// is looked for in the program's directory.
void InitHelpFile(const QString &fileName)
{
    const bool noReg = debugOptions().testFlag(doDisableReg);
    TkvcFramework *fw = nullptr;
    const QString customer = GetKvcFramework(fw) && fw ? fw->Customer : QString();
    const QString program = QCoreApplication::applicationFilePath();
    QString help;
    if (!noReg && ReadPrgStateStr(QStringLiteral(".\\") + customer, QStringLiteral("HelpFile"), help)
        && !help.isEmpty()) {
        Application::SetHelpFile(help);
    } else {
        if (fileName.isEmpty())
            help = DefaultHelpFileName(program);
        else if (QFileInfo(fileName).fileName() != fileName)
            help = fileName;
        else
            help = QFileInfo(program).dir().filePath(fileName);
        Application::SetHelpFile(help);
    }
    // Written after the help file is settled, so the entry holds the file really in use. With
    // doDisableReg set, nothing is read above and nothing is written here.
    if (!noReg) {
        WritePrgStateStr(QStringLiteral("."), QStringLiteral("ApplicationExeFile"), program);
        WritePrgStateStr(QStringLiteral("."), QStringLiteral("ApplicationHlpFile"), Application::HelpFile());
        WritePrgStateStr(QStringLiteral("."), QString(), Application::Title());
    }
}

void utlStdMainForm_Initialize()
{
    SetReportMainFormEnabler([](bool enabled, const std::function<void()> &busy) {
        // An empty busy function must become an empty event. Wrapped in the lambda it would look
        // set, pass the test in eventFilter and throw when called on the first key press or click.
        SetMainFormEnabled(enabled, busy ? TNotifyEvent([busy](TObject *) { busy(); }) : TNotifyEvent());
    });
}

// Takes the hook out again, so that reports no longer call into this code after shut-down.
void utlStdMainForm_Finalize()
{
    SetReportMainFormEnabler(nullptr);
}
