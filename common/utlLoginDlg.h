#pragma once
// The framework's one dialog for a user name and a password: a plain login,
// a login with a fixed name, a change of password in two steps and the entry
// of a new password with confirmation. The dialog knows nothing of users;
// every check is the caller's validation callback, asked with a code (see
// the lgc* constants) at fixed moments.
#include "common/utlStdForm.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
namespace Ui {
class KvcLoginDlg;
}

// True means: the input is not acceptable (OK disabled, or the dialog stays
// open). In waiting mode the answer to code 6 is read as a number.
using TLoginCheckEvent =
    std::function<int(QString &userName, QString &password, QString &confirmation, QString &hint, quint8 code)>;

// Option bits.
constexpr quint16 ldoConfirm = 0x0001;      // show the confirmation field
constexpr quint16 ldoUserDisabled = 0x0002; // user-name field disabled
constexpr quint16 ldoChange = 0x0004;       // change of password in two steps
constexpr quint16 ldoWaiting = 0x0008;      // OK asks code 6 and reads a number
constexpr quint16 ldoNewPassword = 0x0010;  // start in the second step
constexpr quint16 ldoAutoOK = 0x0020;       // read-only, OK pressed by itself
constexpr quint16 ldoTimer = 0x0040;        // an answer 5 starts the 10 s timer
constexpr quint16 ldoHintAsUser = 0x0080;   // the user label shows the hint
constexpr quint16 ldoCenterMain = 0x0100;   // centred on the main window
constexpr quint16 ldoUpperCase = 0x0200;
constexpr quint16 ldoLowerCase = 0x0400;

constexpr int kLoginAutoOKMessage = 2747;
constexpr int kLoginTimerId = 333;
constexpr int kLoginTimerInterval = 10000;

class TKvcLoginDlg : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit TKvcLoginDlg(QWidget *parent = nullptr);
    ~TKvcLoginDlg() override;

    static TKvcLoginDlg *CreateEx(QWidget *owner, const QString &appTitle, const QString &hint, const QString &userName,
                                  const QString &password, const TLoginCheckEvent &callback, quint16 options);

    // The widgets of the form (owned by it, laid out by its .ui file).
    QLabel *AppTitleLabel = nullptr;
    QLabel *HintLabel = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *l_password = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *AppIcon = nullptr;
    QLabel *KeyImage = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QLineEdit *UserNameEdit = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QLineEdit *Password2Edit = nullptr;

    quint16 Options() const { return m_options; }
    bool SecondStep() const { return m_secondStep; }
    bool TimerActive() const;

    void OkBtnClick();
    void EditChange();
    void TimerTick();
    // Tells the callback how the dialog closed (code 8 or 9).
    void NotifyClosed();

protected:
    void LoadResource() override;
    void showEvent(QShowEvent *event) override;

private:
    void SetHint(const QString &hint);
    // Fits the dialog to the hint and to the fields shown.
    void ArrangeHint();
    int Ask(QString &user, QString &password, QString &confirmation, QString &hint, quint8 code);
    QString ConfirmationText() const;

    std::unique_ptr<Ui::KvcLoginDlg> ui;
    quint16 m_options = 0;
    TLoginCheckEvent m_callback;
    bool m_secondStep = false;
    QString m_oldPassword;
    QTimer *m_timer = nullptr;
    bool m_autoOKPosted = false;
};

// Shows the dialog modally: True (both set to the fields' texts) on OK, else
// False with both untouched. The reserved integers are not used.
bool ShowLoginDialog(QObject *owner, const QString &appTitle, const QString &hint, QString &userName, QString &password,
                     int reserved1, int reserved2, const TLoginCheckEvent &callback, quint16 options);

// The dialog being shown (nullptr when none).
TKvcLoginDlg *CurrentLoginDlg();
