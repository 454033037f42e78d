#pragma once
// The standard data window: a document window that carries its edit
// controller and offers it to the rest of the program through three
// interfaces, so that the main window and other code can ask any data window
// about pending edits, lock or unlock its editing, read its button states and
// send it commands without knowing its class.
//
// The command message 2424 (wParam the command code, lParam 0) drives the
// active data window from the main window's tool bar and menus; it is
// delivered synchronously (SendMessage) and the answer word comes back as the
// message result.
#include "common/utlNEdit.h"
#include "common/utlStdForm.h"

#include <QString>

// The commands of message 2424 (TkvcCommand) stand with NEDispatchCommand
// in utlNEdit.h; a window adds its own through NE.OnCommand.

class IKvcCommandForm
{
public:
    virtual ~IKvcCommandForm() = default;
    virtual quint16 GetButtonStates() = 0;
    virtual quint16 GetNavigationState() = 0;
    virtual void ExecuteCommand(int code, int param) = 0;
};

class IKvcEditRights
{
public:
    virtual ~IKvcEditRights() = default;
    virtual bool CanInsert(TDataSet *dataSet) = 0;
    virtual bool CanUpdate(TDataSet *dataSet) = 0;
    virtual bool CanChangeAny() = 0;
    virtual bool CanCopy(TDataSet *dataSet) = 0;
    virtual bool CanDelete(TDataSet *dataSet) = 0;
    virtual bool CanModify(TDataSet *dataSet, TField *field) = 0;
    virtual bool CanEditField(TField *field) = 0;
    virtual TDataSet *GetMainDataSet() = 0;
    virtual bool SetActiveDataSet(TDataSet *dataSet) = 0;
    virtual TDataSet *GetDataSet(TDataSet *dataSet) = 0;
    virtual bool InsertInto(TDataSet *dataSet) = 0;
    virtual bool ToggleEditingFor(TDataSet *dataSet) = 0;
    virtual bool CopyIn(TDataSet *dataSet) = 0;
    virtual bool DeleteFrom(TDataSet *dataSet) = 0;
};

class TkvcStdForm : public TkvcForm,
                    public IKvcEditableForm,
                    public IKvcCommandForm,
                    public IKvcEditRights,
                    public IKvcCloseQueryHandler
{
    Q_OBJECT
public:
    explicit TkvcStdForm(QWidget *parent = nullptr);
    ~TkvcStdForm() override;

    // The edit controller of the window.
    TNEresources NE;

    // NEInit on the window's controller, then the standard wiring: the editing
    // toggle (navb_Edit, mnu_Edit_EditRow), refresh (navb_Refresh), the
    // insert, copy and delete menu items, and the main data source's state
    // change. Called from the window's FormCreate.
    void InitEditController(const TNEoptions &options, TDataSource *mainSource = nullptr);
    // The menu item mnu_Extras_Export_MSExcel ("aktuelle Liste ausgeben in" /
    // "MS Excel") exports the main dataset (utlExcelGenerator); the items
    // mnu_Extras_Export_MSWord and mnu_Extras_Export_MSAccess are hidden.
    // Part of InitEditController.
    void WireExportMenu();

    void SetLanguage(quint16 language) override;
    void PermissionsChanged() override;

    bool IsNavButtonEnabled(TwwNavButtonStyle style) const;
    void ClickNavButton(TwwNavButtonStyle style);

    // With it set (the default) a closed window frees itself.
    bool FreeOnClose = true;

    // IKvcCloseQueryHandler: the shut-down asks the window's save question;
    // Cancel, or a save that fails, keeps the window and the program open.
    bool HasCloseQueryHandler() const override { return NE.IsSetUp(); }
    void CloseQueryHandler(QObject *sender, bool &canClose) override;

    // IKvcEditableForm
    bool HasPendingEdits() override;
    bool PostEdits() override;
    bool DiscardEdits() override;
    bool GetEditingAllowed() override;
    void SetEditingAllowed(bool allow) override;
    // IKvcCommandForm
    quint16 GetButtonStates() override;
    quint16 GetNavigationState() override;
    void ExecuteCommand(int code, int param) override;
    // IKvcEditRights
    bool CanInsert(TDataSet *dataSet) override;
    bool CanUpdate(TDataSet *dataSet) override;
    bool CanChangeAny() override;
    bool CanCopy(TDataSet *dataSet) override;
    bool CanDelete(TDataSet *dataSet) override;
    bool CanModify(TDataSet *dataSet, TField *field) override;
    bool CanEditField(TField *field) override;
    TDataSet *GetMainDataSet() override;
    bool SetActiveDataSet(TDataSet *dataSet) override;
    TDataSet *GetDataSet(TDataSet *dataSet) override;
    bool InsertInto(TDataSet *dataSet) override;
    bool ToggleEditingFor(TDataSet *dataSet) override;
    bool CopyIn(TDataSet *dataSet) override;
    bool DeleteFrom(TDataSet *dataSet) override;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
