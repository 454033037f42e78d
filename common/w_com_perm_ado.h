#pragma once
// Users, their passwords and their rights in the framework's user and rights
// table: logging in, the change of one's own password, the rights a window
// gets, and the window in which the administrator manages the users.
#include "common/kvcDBListControl.h"
#include "common/utlStdForm.h"
#include "common2/core/utlAbstractUserPermTypes.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QPushButton;
class TDataSet;
class TDataSource;
class TkvcDBFramework;
class TkvcDBListControl;
namespace Ui {
class w_com_perm_form;
}

extern const QString kAdministratorName; // "Administrator"
extern const QString kLoginFormName;     // "#login"

constexpr int lsNobody = 1;
constexpr int lsAdministrator = 2;
constexpr int lsUser = 4;

// 1 nobody logged in, 2 the administrator, 4 another user.
int GetLoginState(QString &userName);
QString CurrentUserName();
void SetCurrentUserName(const QString &userName);

void GetPermMenuCaption(QString &caption);
void ShowPermissionForm(QWidget *ownerForm);
quint16 GetFormRights(const QString &name);
void PermissionHook(TkvcDBFramework *dbFramework, QObject *form, TDataSet *dataSet, TAuthorities &rights,
                    const QString &tableName);
bool UserExists(const QString &userName);
bool NoUsersYet();

// True when the password is right for the user. A hash in the older form is
// replaced by the new form in the same row after a successful check.
bool CheckUserPassword(const QString &userName, const QString &password);
// Sets the user's password when `oldPassword` is right; False otherwise.
bool ChangeUserPassword(const QString &userName, const QString &oldPassword, const QString &newPassword);
// The rights bits of the user's row (0 when there is none).
quint16 GetUserRights(const QString &userName);

// The validation callbacks of the dialogs (see utlLoginDlg).
int LoginCheck(QString &userName, QString &password, QString &confirmation, QString &hint, quint8 code);
int ChangeOwnPasswordCheck(QString &userName, QString &password, QString &confirmation, QString &hint, quint8 code);

class Tw_com_perm_form : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit Tw_com_perm_form(QWidget *parent = nullptr);
    ~Tw_com_perm_form() override;

    // The widgets of the window (owned by it, laid out by its .ui file).
    TkvcDBListControl *rlc_perm = nullptr;
    QPushButton *b_new = nullptr;
    QPushButton *b_delete = nullptr;
    QPushButton *b_password = nullptr;
    TDataSource *ds_perm = nullptr;
    TDataSet *qry_perm = nullptr;

    bool CreatingAdministrator() const { return m_creatingAdmin; }
    // The user names the list shows, in its order.
    QStringList UserNames() const;

    // The commands behind the buttons and the list.
    bool NewUser();
    bool DeleteUser(const QString &userName);
    bool ChangeSelectedPassword();
    void SelectUser(const QString &userName);
    QString SelectedUser() const;

    int NewUserCheck(QString &userName, QString &password, QString &confirmation, QString &hint, quint8 code);
    int SelectedPasswordCheck(QString &userName, QString &password, QString &confirmation, QString &hint, quint8 code);

protected:
    void LoadResource() override;
    void FormCreate() override;

private:
    void Requery();
    void OpenListQuery();
    void ListItemProc(TListItem *item, TDataSet *ds, TAddListControlItemProcContext context);
    bool AskNewUser(bool administrator, QString &userName, QString &password);
    void UpdateButtons();

    std::unique_ptr<Ui::w_com_perm_form> ui;
    bool m_creatingAdmin = false;
    QString m_selectedHash;
};

extern QPointer<Tw_com_perm_form> w_com_perm_form;

void w_com_perm_ado_Initialize();
void w_com_perm_ado_Finalize();
