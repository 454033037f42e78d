#pragma once
// The base of the program's main window, the MDI frame that holds every data
// window. It adds the window bar (one button per open document window, a
// caption label and a large picture of the active window) that follows the
// windows through IKvcWindowList; the input lock that keeps the user out of
// the main window and all document windows while a long action such as a
// report preview runs; and the program-wide editing lock, through which one
// answer to "Allow editing" unlocks every open data window at once.
#include "common/utlNEdit.h"
#include "common/utlStdForm.h"
#include "platform/widgets/WindowBar.h"

#include <QLabel>
#include <QPointer>

class QTabWidget;

class TkvcMainForm : public TkvcEachForm, public IKvcWindowList, public IKvcEditableForm
{
    Q_OBJECT
public:
    explicit TkvcMainForm(QWidget *parent = nullptr);
    ~TkvcMainForm() override;

    // Hands over the window bar's controls; from now on input is filtered.
    void InitWindowBar(TfcButtonGroup *group, TLookOutButton *button, QLabel *caption);
    TfcButtonGroup *WindowBarGroup() const { return m_group; }
    TLookOutButton *WindowBarImage() const { return m_lookOut; }
    QLabel *WindowBarCaption() const { return m_caption; }
    // The bar button bound to the form; nullptr when it has none.
    TfcButtonGroupItem *WindowBarButton(QWidget *form) const;

    virtual void WindowBarFormActivated(QWidget *form);
    virtual void WindowBarFormChanged(QWidget *form);
    virtual void WindowBarAddForm(QWidget *form);
    virtual void WindowBarRemoveForm(QWidget *form);

    // The active document window; nullptr without one.
    QWidget *ActiveDocumentForm() const;
    // Sends command message 2424 to the active document window and answers its
    // result; 0 without an active window (which disables every menu item).
    qintptr SendCommandToActiveForm(int code);

    void SetInputEnabled(bool enabled, TNotifyEvent busy);
    bool InputEnabled() const { return m_inputEnabled; }

    // IKvcWindowList
    void FormActivated(QWidget *form) override { WindowBarFormActivated(form); }
    void FormChanged(QWidget *form) override { WindowBarFormChanged(form); }
    void FormCreated(QWidget *form) override { WindowBarAddForm(form); }
    void FormDestroyed(QWidget *form) override { WindowBarRemoveForm(form); }
    // IKvcEditableForm: the whole program's edits and editing lock.
    bool HasPendingEdits() override;
    bool PostEdits() override;
    bool DiscardEdits() override;
    bool GetEditingAllowed() override { return m_editingAllowed; }
    void SetEditingAllowed(bool allow) override;
    // Closes every document window, from the last to the first; each asks
    // its own questions. False when one stays open (its user kept it), and
    // then the program must stay too.
    bool CloseDocumentWindows();

    // The main window is translated after its document windows: the bar's
    // buttons and caption then take their new titles.
    void SetLanguage(quint16 language) override;

    // IKvcFormNotify
    void QueryAllowed(bool &allowed) override;
    void PermissionsChanged() override;
    void InitDefaults() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void WindowBarButtonClick(TfcButtonGroupItem *button);
    void setButtonTexts(TfcButtonGroupItem *button, QWidget *form);
    // The form's button, and the caption and image when it is the selected one.
    void showFormTitle(TfcButtonGroupItem *button, QWidget *form);
    void showFormImage(QWidget *form);

    bool m_adding = false;
    QPointer<TfcButtonGroup> m_group;
    QPointer<TLookOutButton> m_lookOut;
    QPointer<QLabel> m_caption;
    bool m_filterInstalled = false;
    bool m_inputEnabled = true;
    TNotifyEvent m_busy;
    bool m_editingAllowed = false;
    QList<QPointer<QWidget>> m_disabled;
};

// SetInputEnabled of the program's main window when it is a TkvcMainForm,
// else its Enabled.
void SetMainFormEnabled(bool enabled, TNotifyEvent busy);

// The unit's start installs SetMainFormEnabled as the report runner's lock of
// the main window; its end takes it back.
void utlStdMainForm_Initialize();
void utlStdMainForm_Finalize();

// Locks input for its lifetime and lifts the lock however the scope is left,
// also when the action inside throws.
class TkvcInputLock
{
public:
    explicit TkvcInputLock(TNotifyEvent busy = nullptr) { SetMainFormEnabled(false, std::move(busy)); }
    ~TkvcInputLock() { SetMainFormEnabled(true, nullptr); }
    TkvcInputLock(const TkvcInputLock &) = delete;
    TkvcInputLock &operator=(const TkvcInputLock &) = delete;
};

void SaveMainFormPosition(QWidget *form);
void RestoreMainFormPosition();
void SavePageControlState(QTabWidget *pageControl);
bool RestorePageControlState(QTabWidget *pageControl);
void InitHelpFile(const QString &fileName);
// The help file InitHelpFile uses without a name: the program's path with its
// extension replaced by "hlp".
QString DefaultHelpFileName(const QString &programPath);
