/*
 * Ties a data window to its edit controller NE and turns the questions, commands and events of the
 * rest of the program into calls on that controller. InitEditController has to run first: it fills
 * NE with the window's buttons and menu items, and the later methods read them from there. Menu
 * clicks go through ExecuteCommand and outside commands arrive as WM_KVC_COMMAND in event(), and
 * both end in NEDispatchCommand. Closing runs the save question first, then releases the
 * controller, then frees the window.
 */
#include "common/utlStdKvcForm.h"

#include "common/utlDBCtrls.h"
#include "common/utlExcelGenerator.h"
#include "common/utlNavButtons.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlGuardedSlot.h"
#include "platform/widgets/Messages.h"

#include "platform/widgets/Forms.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

TkvcStdForm::TkvcStdForm(QWidget *parent) : TkvcForm(parent) {}

// NEFormClose runs only from closeEvent, so a window destroyed without being closed still gives up
// its controller here.
TkvcStdForm::~TkvcStdForm()
{
    NEDone(NE);
}

// Meant to run once per window: the menu items are connected without a check for an earlier
// connection, so a second call would run each command twice per click.
void TkvcStdForm::InitEditController(const TNEoptions &options, TDataSource *mainSource)
{
    // Must come first, because the button and menu pointers tested below are filled by it. A
    // window that lacks one of the controls simply goes without that wiring.
    NEInit(this, NE, options, mainSource, nullptr);
    if (NE.EditButton)
        NE.EditButton->OnClick = [this](QObject *) { NEToggleEditing(NE); };
    if (NE.RefreshButton)
        NE.RefreshButton->OnClick = [this](QObject *) { NERefreshData(NE, 2); };
    // A command that fails (a post refused by the database) is reported; the
    // window and its edits stay.
    auto wire = [this](TMenuItem *item, int command) {
        if (item)
            connect(item, &QAction::triggered, this,
                    GuardedSlot(objectName(), [this, command] { ExecuteCommand(command, 0); }));
    };
    wire(NE.InsertItem, kcmInsert);
    wire(NE.CopyItem, kcmCopy);
    wire(NE.DeleteItem, kcmDelete);
    if (NE.EditItem)
        connect(NE.EditItem, &QAction::triggered, this, GuardedSlot(objectName(), [this] { NEToggleEditing(NE); }));
    WireExportMenu();
    if (TDataSource *main = NE.MainSource) {
        // OnStateChange holds a single handler, so the one already set is kept and called first;
        // otherwise the window's own handler would be lost.
        TNotifyEvent previous = main->OnStateChange;
        main->OnStateChange = [this, previous](QObject *sender) {
            if (previous)
                previous(sender);
            NECheckState(NE, false);
        };
    }
}

void TkvcStdForm::WireExportMenu()
{
    // "Export current list to": the spreadsheet for every data window; the
    // Word and Access items have no export behind them and stay hidden.
    for (TMenuItem *item : findChildren<TMenuItem *>()) {
        const QString name = item->objectName();
        if (name.compare(QLatin1String("mnu_Extras_Export_MSExcel"), Qt::CaseInsensitive) == 0) {
            item->setEnabled(true);
            // The main dataset is looked up at the click, not here, so a main source that gets
            // another dataset later is still exported correctly.
            connect(item, &QAction::triggered, this,
                    GuardedSlot(objectName(), [this, item] { ExportDataSetByMenu(this, NE.MainDataSet(), item, 0); }));
        } else if (name.compare(QLatin1String("mnu_Extras_Export_MSWord"), Qt::CaseInsensitive) == 0
                   || name.compare(QLatin1String("mnu_Extras_Export_MSAccess"), Qt::CaseInsensitive) == 0) {
            item->setVisible(false);
        }
    }
}

void TkvcStdForm::SetLanguage(quint16 language)
{
    // Setting the language already in use ends here and spares the refresh of the database
    // controls below.
    if (language == Language())
        return;
    TkvcForm::SetLanguage(language);
    RefreshDBControlValues(1, this, nullptr);
}

// Loads the rights anew before they are tested. The window closes only if the select right is
// missing, a database framework is found and that framework has fwdbCloseFormWhenNoPermission set;
// in every other case just the state of the controls is updated.
void TkvcStdForm::PermissionsChanged()
{
    NELoadRights(NE);
    TkvcDBFramework *db = nullptr;
    const bool hasDB = NE.MainSource && GetKvcDBFramework(db, NE.MainSource) && db;
    if (NE.Rights.DefaultAuthorities.testFlag(atSelect) || !hasDB
        || !db->Options().testFlag(fwdbCloseFormWhenNoPermission))
        NEUpdateState(NE, false);
    else
        close();
}

bool TkvcStdForm::IsNavButtonEnabled(TwwNavButtonStyle style) const
{
    // NEFindNavButton takes a window that is not const; the cast is only for the search and
    // nothing is changed.
    TwwNavButton *b = NEFindNavButton(const_cast<TkvcStdForm *>(this), style);
    return b && b->isEnabled();
}

void TkvcStdForm::ClickNavButton(TwwNavButtonStyle style)
{
    if (TwwNavButton *b = NEFindNavButton(this, style))
        b->Click();
}

// This and the next two methods put different flags to the same NEQuerySave. All three answer
// False while the controller is not set up, so False from PostEdits can also mean that there was
// no controller to ask.
bool TkvcStdForm::HasPendingEdits()
{
    return NE.IsSetUp() && NEQuerySave(NE, qsfReportOnly);
}
bool TkvcStdForm::PostEdits()
{
    return NE.IsSetUp() && NEQuerySave(NE, qsfSaveAll);
}
bool TkvcStdForm::DiscardEdits()
{
    return NE.IsSetUp() && NEQuerySave(NE, qsfDiscardAll);
}
bool TkvcStdForm::GetEditingAllowed()
{
    return NE.EditingAllowed;
}
void TkvcStdForm::SetEditingAllowed(bool allow)
{
    NESetEditingAllowed(NE, allow);
}

// Packs the buttons into one word, a bit for each enabled button; a missing button counts as
// disabled. With insert and edit enabled and editing switched on, the word is 0x01 + 0x08 + 0x10 =
// 0x19.
quint16 TkvcStdForm::GetButtonStates()
{
    auto on = [](TwwNavButton *b) { return b && b->isEnabled(); };
    quint16 s = 0;
    if (on(NE.InsertButton))
        s |= 0x01;
    if (on(NE.CopyButton))
        s |= 0x02;
    if (on(NE.DeleteButton))
        s |= 0x04;
    if (on(NE.EditButton))
        s |= 0x08;
    // This bit tells the editing mode, read from the picture the edit button shows, and does not
    // depend on the button being enabled.
    if (NE.EditButton && NE.EditButton->ImageIndex() == kpicEditingAllowed)
        s |= 0x10;
    if (on(NE.PostButton))
        s |= 0x20;
    if (on(NE.CancelButton))
        s |= 0x40;
    if (on(NE.RefreshButton))
        s |= 0x80;
    return s;
}

quint16 TkvcStdForm::GetNavigationState()
{
    // The position in this table is the bit number in the result, so the order must not change:
    // nbsFirst gives 0x0001, nbsLast at index 5 gives 0x0020.
    static const TwwNavButtonStyle styles[] = {nbsFirst,    nbsPriorPage, nbsPrior,        nbsNext,
                                               nbsNextPage, nbsLast,      nbsSaveBookmark, nbsRestoreBookmark};
    quint16 s = 0;
    for (int i = 0; i < 8; ++i)
        if (IsNavButtonEnabled(styles[i]))
            s |= quint16(1u << i);
    if (NE.FilterButton && NE.FilterButton->isEnabled())
        s |= 0x0100;
    if (NE.Navigator) {
        const quint16 nav = NEGetNavigationState(NE.Navigator);
        // Only this one bit is taken from the navigator's own word; the others are worked out here
        // from the buttons.
        s |= nav & 0x0200;
    }
    TkvcDBFramework *db = nullptr;
    if (NE.MainSource && GetKvcDBFramework(db, NE.MainSource) && db
        && db->Options().testFlag(fwdbHideNextPageNavigatorButton))
        s |= 0x0C00;
    // Set when the first or the last button is enabled. With only first and prior enabled, the
    // word goes from 0x0001 + 0x0004 = 0x0005 to 0x1005.
    if (s & (0x0001 | 0x0020))
        s |= 0x1000;
    return s;
}

void TkvcStdForm::ExecuteCommand(int code, int /*param*/)
{
    // The two query codes answer with a word in the message result, which this method cannot hand
    // back, so there is nothing to run. Callers use GetButtonStates and GetNavigationState
    // instead.
    if (code == kcmNavigationState || code == kcmButtonStates)
        return;
    TMessageEvent message(WM_KVC_COMMAND, code, 0);
    NEDispatchCommand(NE, message);
}

bool TkvcStdForm::CanInsert(TDataSet *dataSet)
{
    return NECanInsert(NE, dataSet);
}
bool TkvcStdForm::CanUpdate(TDataSet *dataSet)
{
    return NECanUpdate(NE, dataSet);
}
bool TkvcStdForm::CanChangeAny()
{
    return NEAnyDataSetChangeable(NE);
}
bool TkvcStdForm::CanCopy(TDataSet *dataSet)
{
    return NECanCopy(NE, dataSet);
}
bool TkvcStdForm::CanDelete(TDataSet *dataSet)
{
    return NECanDelete(NE, dataSet);
}
bool TkvcStdForm::CanModify(TDataSet *dataSet, TField *field)
{
    return NECanModify(NE, dataSet, 0, field);
}
bool TkvcStdForm::CanEditField(TField *field)
{
    return NEIsFieldEditable(NE, field);
}
TDataSet *TkvcStdForm::GetMainDataSet()
{
    return NE.MainDataSet();
}

// The answer is True whatever dataset is passed; it does not tell whether the controller accepted
// it.
bool TkvcStdForm::SetActiveDataSet(TDataSet *dataSet)
{
    NESetActiveDataSet(NE, dataSet, QString(), TNEoptions(), TNEoptions());
    return true;
}

TDataSet *TkvcStdForm::GetDataSet(TDataSet *dataSet)
{
    return dataSet;
}

// The dataset is made the active one first, since the command itself names no dataset. The next
// three methods work the same way, and their True means that the command was sent, not that it
// succeeded.
bool TkvcStdForm::InsertInto(TDataSet *dataSet)
{
    SetActiveDataSet(dataSet);
    SendMessage(this, WM_KVC_COMMAND, kcmInsert, 0);
    return true;
}

bool TkvcStdForm::ToggleEditingFor(TDataSet *dataSet)
{
    SetActiveDataSet(dataSet);
    SendMessage(this, WM_KVC_COMMAND, kcmEditToggle, 0);
    return true;
}

bool TkvcStdForm::CopyIn(TDataSet *dataSet)
{
    SetActiveDataSet(dataSet);
    SendMessage(this, WM_KVC_COMMAND, kcmCopy, 0);
    return true;
}

bool TkvcStdForm::DeleteFrom(TDataSet *dataSet)
{
    SetActiveDataSet(dataSet);
    SendMessage(this, WM_KVC_COMMAND, kcmDelete, 0);
    return true;
}

bool TkvcStdForm::event(QEvent *event)
{
    if (event->type() == TMessageEvent::EventType()) {
        auto *message = static_cast<TMessageEvent *>(event);
        if (message->Msg == WM_KVC_COMMAND) {
            // A failing command is caught here, so the exception does not travel through Qt's
            // event delivery; the message counts as handled either way.
            Application::Guarded([this, message] { NEDispatchCommand(NE, *message); });
            return true;
        }
    }
    return TkvcForm::event(event);
}

// Can only turn canClose to False, never back to True, so a refusal made earlier by the caller
// stands.
void TkvcStdForm::CloseQueryHandler(QObject *, bool &canClose)
{
    bool saved = false;
    // An exception during saving counts as a refusal, which keeps the window and its unsaved
    // edits.
    if (!Application::Guarded([this, &saved] { saved = NEQuerySave(NE, 0); }))
        saved = false;
    canClose = canClose && saved;
}

void TkvcStdForm::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    // Without a controller there is nothing to save, and the window closes without a question.
    if (NE.IsSetUp())
        CloseQueryHandler(this, canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    // Comes after the save question, which still needs the controller working.
    NEFormClose(NE);
    TkvcForm::closeEvent(event);
    // The base class may still refuse the event, so it is checked again before anything is freed.
    // In an MDI area the frame is deleted and takes the window with it; deleteLater is needed
    // because this handler is still running inside the window.
    if (event->isAccepted() && FreeOnClose) {
        if (QMdiSubWindow *frame = MDISubWindow())
            frame->deleteLater();
        else
            deleteLater();
    }
}
