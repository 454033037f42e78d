/*
 * Runs the login dialog, with optional confirmation, password change and timed waiting, and puts
 * its decisions to a callback. ShowLoginDialog has CreateEx build the dialog from the option
 * flags, runs it modally, reports the end through NotifyClosed and copies name and password out
 * after OK. Typing, the OK button and the timer lead to EditChange, OkBtnClick and TimerTick,
 * which reach the callback through Ask with a code for the occasion. m_options and m_secondStep
 * decide which code is sent.
 */
#include "common/utlLoginDlg.h"

#include "common2/core/kvcCommonComp.h"
#include "platform/win/MessageBoxService.h"
#include "ui_utlLoginDlg.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

namespace {
// Becomes null by itself when the dialog is destroyed, so it cannot dangle if ShowLoginDialog is
// left by an exception.
QPointer<TKvcLoginDlg> g_loginDlg;

void setReadOnlyFormColour(QLineEdit *edit)
{
    edit->setReadOnly(true);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    edit->setPalette(pal);
}
}

// The dialog's translation table lives in the library's resources.
static void initLoginResources()
{
    // This macro must not be used inside a namespace, so the function stands outside the unnamed
    // one above.
    Q_INIT_RESOURCE(utlLoginDlg);
}

TKvcLoginDlg *CurrentLoginDlg()
{
    return g_loginDlg;
}

TKvcLoginDlg::TKvcLoginDlg(QWidget *parent) : TkvcEachForm(parent)
{
    setObjectName(QStringLiteral("KvcLoginDlg"));
}

TKvcLoginDlg::~TKvcLoginDlg() = default;

void TKvcLoginDlg::LoadResource()
{
    // The static makes the registration run once, at the first dialog, however many are created.
    static const bool resources = (initLoginResources(), true);
    Q_UNUSED(resources);
    ui = std::make_unique<Ui::KvcLoginDlg>();
    ui->setupUi(this);
    AppIcon = ui->AppIcon;
    KeyImage = ui->KeyImage;
    AppTitleLabel = ui->AppTitleLabel;
    HintLabel = ui->HintLabel;
    Label1 = ui->Label1;
    l_password = ui->l_password;
    Label3 = ui->Label3;
    UserNameEdit = ui->UserNameEdit;
    PasswordEdit = ui->PasswordEdit;
    Password2Edit = ui->Password2Edit;
    OkBtn = ui->OkBtn;
    CancelBtn = ui->CancelBtn;
    // The pictures follow the font: a larger font gets larger pictures.
    const int iconSize = qMax(32, fontMetrics().height() * 2);
    AppIcon->setMinimumSize(iconSize, iconSize);
    KeyImage->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(iconSize, iconSize));
    // An empty hint keeps its line, so the fields do not jump while typing.
    HintLabel->setMinimumHeight(fontMetrics().height());
    for (QLineEdit *edit : {UserNameEdit, PasswordEdit, Password2Edit})
        connect(edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    // The timer is only set up here; OkBtnClick starts it when a waiting check answers 5.
    m_timer = new QTimer(this);
    m_timer->setInterval(kLoginTimerInterval);
    m_timer->setObjectName(QStringLiteral("Timer%1").arg(kLoginTimerId));
    connect(m_timer, &QTimer::timeout, this, [this] { TimerTick(); });
}

bool TKvcLoginDlg::TimerActive() const
{
    return m_timer && m_timer->isActive();
}

TKvcLoginDlg *TKvcLoginDlg::CreateEx(QWidget *owner, const QString &appTitle, const QString &hint,
                                     const QString &userName, const QString &password, const TLoginCheckEvent &callback,
                                     quint16 options)
{
    std::unique_ptr<TKvcLoginDlg> dlg(new TKvcLoginDlg(owner));
    // Options and callback are stored before initialise() connects the fields, whose handlers read
    // both.
    dlg->m_options = options;
    dlg->m_callback = callback;
    dlg->initialise();
    dlg->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                        | Qt::WindowCloseButtonHint);
    dlg->SetCaption(QApplication::applicationName());
    dlg->AppTitleLabel->setText(appTitle);

    QString shownHint = hint;
    if (callback) {
        QString user = userName, pass = password, conf = password, cbHint;
        // Code 0 checks the starting values, and a nonzero answer starts the dialog with OK
        // disabled. A hint from the callback takes precedence over the caller's.
        dlg->OkBtn->setEnabled(!dlg->Ask(user, pass, conf, cbHint, 0));
        if (!cbHint.isEmpty())
            shownHint = cbHint;
        QString c1 = dlg->Label1->text(), c2 = dlg->l_password->text(), c3 = dlg->Label3->text(), h2;
        // Code 1 passes the three captions in place of the entries, so the callback can reword
        // them; its answer and its hint are dropped.
        dlg->Ask(c1, c2, c3, h2, 1);
        dlg->Label1->setText(c1);
        dlg->l_password->setText(c2);
        dlg->Label3->setText(c3);
        if (!userName.isEmpty())
            dlg->PasswordEdit->setFocus();
    }
    if (options & ldoHintAsUser)
        dlg->Label1->setText(hint);

    {
        // Without the blockers, filling the fields would run EditChange and call the callback
        // while the dialog is still being built.
        const QSignalBlocker b1(dlg->UserNameEdit), b2(dlg->PasswordEdit);
        dlg->UserNameEdit->setText(userName);
        dlg->PasswordEdit->setText(password);
    }
    if (options & ldoUserDisabled)
        dlg->UserNameEdit->setEnabled(false);
    if (options & ldoAutoOK) {
        setReadOnlyFormColour(dlg->UserNameEdit);
        setReadOnlyFormColour(dlg->PasswordEdit);
        dlg->m_autoOKPosted = true;
    }
    // Starts directly in the second step of a password change. ldoChange is added to m_options
    // only, so the later handlers see it while the local options stay as passed.
    if (options & ldoNewPassword) {
        dlg->m_options |= ldoChange;
        dlg->m_secondStep = true;
        setReadOnlyFormColour(dlg->UserNameEdit);
    } else if (!(options & (ldoChange | ldoConfirm))) {
        dlg->Label3->hide();
        dlg->Password2Edit->hide();
    }
    dlg->SetHint(shownHint);

    if (options & ldoCenterMain) {
        dlg->SetPosition(poMainFormCenter);
    } else if (QScreen *screen = QApplication::primaryScreen()) {
        // The lower edge lies 164 below the middle of the screen whatever the height: with 1080
        // lines and a dialog 200 high, y is 540 + 164 - 200 = 504 and the edge is at 704. The hint
        // is set before this because it settles the size.
        const QRect area = screen->geometry();
        dlg->move((area.width() - dlg->width()) / 2, area.height() / 2 + 164 - dlg->height());
    }
    // The program's icon; a program without one gets the style's desktop
    // picture here only, its own icon stays as it is.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = dlg->style()->standardIcon(QStyle::SP_DesktopIcon);
    const int iconSize = dlg->AppIcon->minimumWidth();
    dlg->AppIcon->setPixmap(icon.pixmap(iconSize, iconSize));
    return dlg.release();
}

void TKvcLoginDlg::showEvent(QShowEvent *event)
{
    TkvcEachForm::showEvent(event);
    if (m_autoOKPosted) {
        // Cleared first, so that showing the dialog again does not press OK a second time.
        m_autoOKPosted = false;
        // Shown first, then pressed, as the posted message does.
        QTimer::singleShot(0, this, [this] {
            // Draws the window at once, since the check started by the next line may keep the
            // event loop busy.
            repaint();
            OkBtnClick();
        });
    }
}

// The callback may change the four texts in place; 0 means accepted, and the callers read other
// values as a refusal or as a special answer. Codes: 0 and 1 while building, 2, 4 or 5 while
// typing, 3 for a plain OK, 6 for a waiting check or the first step of a change, 7 for its second
// step, 10 for the timer, 8 and 9 after closing. Without a callback the answer is 0.
int TKvcLoginDlg::Ask(QString &user, QString &password, QString &confirmation, QString &hint, quint8 code)
{
    if (!m_callback)
        return 0;
    try {
        return m_callback(user, password, confirmation, hint, code);
    } catch (const std::exception &e) {
        // A check that could not run (the database is gone, say) never
        // counts as passed; the dialog stays open and the fault is reported.
        HandleFrameworkException(e, QStringLiteral("Login"), QString(), 0);
        return 1;
    }
}

QString TKvcLoginDlg::ConfirmationText() const
{
    // Without a confirmation field the password stands in for it, so a callback comparing the two
    // finds them equal.
    return (m_options & (ldoConfirm | ldoChange)) ? Password2Edit->text() : PasswordEdit->text();
}

void TKvcLoginDlg::SetHint(const QString &hint)
{
    HintLabel->setText(hint);
    ArrangeHint();
}

void TKvcLoginDlg::ArrangeHint()
{
    // The hint keeps its lines as given: a longer line widens the dialog, more
    // lines push the fields down. The layout's fixed-size constraint makes the
    // dialog exactly as large as what it shows, the confirmation row included
    // only while it is visible.
    HintLabel->setWordWrap(false);
    layout()->invalidate();
    layout()->activate();
}

void TKvcLoginDlg::EditChange()
{
    if (!m_callback)
        return;
    QString user = UserNameEdit->text(), pass = PasswordEdit->text(), conf = ConfirmationText(),
            hint = HintLabel->text();
    quint8 code = 2;
    // A password change sends 4 in its first step and 5 in its second; a waiting dialog sends 4,
    // any other 2.
    if (m_options & ldoChange)
        code = m_secondStep ? 5 : 4;
    else if (m_options & ldoWaiting)
        code = 4;
    if (m_options & ldoUpperCase)
        user = user.toUpper();
    else if (m_options & ldoLowerCase)
        user = user.toLower();
    // Taken from the field, not from the converted name, so a change of case alone also counts as
    // a difference: typed "anna" with ldoUpperCase becomes "ANNA" and is written back.
    const QString before = UserNameEdit->text();
    OkBtn->setEnabled(!Ask(user, pass, conf, hint, code));
    // The writes below would otherwise emit textChanged and enter this method again.
    const QSignalBlocker b1(UserNameEdit), b2(PasswordEdit), b3(Password2Edit);
    if (user != before) {
        // setText drops the selection and moves the cursor to the end, so both are saved first.
        // selectionStart() is -1 when nothing is selected, and then the cursor is restored
        // instead.
        const int start = UserNameEdit->selectionStart(), length = UserNameEdit->selectionLength();
        const int cursor = UserNameEdit->cursorPosition();
        UserNameEdit->setText(user);
        if (start >= 0)
            UserNameEdit->setSelection(start, length);
        else
            UserNameEdit->setCursorPosition(cursor);
    }
    if (PasswordEdit->text() != pass)
        PasswordEdit->setText(pass);
    // Only when the dialog uses the second field; otherwise conf was merely a copy of the
    // password.
    if ((m_options & (ldoConfirm | ldoChange)) && Password2Edit->text() != conf)
        Password2Edit->setText(conf);
    SetHint(hint);
}

void TKvcLoginDlg::OkBtnClick()
{
    // The default result, which is enough without a callback. The paths below that keep the dialog
    // open take it back with mrNone.
    SetModalResult(mrOk);
    if (!m_callback)
        return;
    QString user = UserNameEdit->text(), pass = PasswordEdit->text(), conf = ConfirmationText(),
            hint = HintLabel->text();
    // Tested before ldoChange, so a waiting dialog does not go through the two steps of a password
    // change.
    if (m_options & ldoWaiting) {
        if (m_options & ldoTimer)
            m_timer->stop();
        // Both buttons are locked while the check runs; each answer that keeps the dialog open
        // enables Cancel again.
        OkBtn->setEnabled(false);
        CancelBtn->setEnabled(false);
        // The remainder drops multiples of 128, so 133 is handled as 5.
        const int answer = Ask(user, pass, conf, hint, 6) % 128;
        switch (answer) {
        case 0: SetModalResult(mrOk); break;
        case 2: SetModalResult(mrCancel); break;
        case 4:
        case 6:
            // OK stays disabled here until an edit makes EditChange ask again and the answer is 0.
            SetModalResult(mrNone);
            CancelBtn->setEnabled(true);
            break;
        case 5:
            // The one answer that starts the timer, after which TimerTick goes on asking. Answers
            // 1 and 3 enable the same buttons but leave it stopped.
            SetModalResult(mrNone);
            OkBtn->setEnabled(true);
            CancelBtn->setEnabled(true);
            if (m_options & ldoTimer)
                m_timer->start();
            break;
        case 1:
        case 3:
            SetModalResult(mrNone);
            OkBtn->setEnabled(true);
            CancelBtn->setEnabled(true);
            break;
        default: SetModalResult(mrOk); break;
        }
        SetHint(hint);
        return;
    }
    if (!(m_options & ldoChange)) {
        const bool keepOpen = Ask(user, pass, conf, hint, 3);
        // The callback's versions go into the fields even on success, because ShowLoginDialog
        // reads its results from there.
        const QSignalBlocker b1(UserNameEdit), b2(PasswordEdit), b3(Password2Edit);
        UserNameEdit->setText(user);
        PasswordEdit->setText(pass);
        if (m_options & ldoConfirm)
            Password2Edit->setText(conf);
        SetHint(hint);
        if (keepOpen)
            SetModalResult(mrNone);
        return;
    }
    if (!m_secondStep) {
        // The first step does not close the dialog: success moves on to the new password, a
        // refusal lets the user try again.
        SetModalResult(mrNone);
        OkBtn->setEnabled(false);
        if (!Ask(user, pass, conf, hint, 6)) {
            m_secondStep = true;
            // Kept before the field is cleared, because the second step hands it to the callback.
            m_oldPassword = PasswordEdit->text();
            UserNameEdit->setEnabled(false);
            {
                const QSignalBlocker b2(PasswordEdit), b3(Password2Edit);
                PasswordEdit->clear();
                Password2Edit->clear();
            }
            Label3->show();
            Password2Edit->show();
            PasswordEdit->setFocus();
        }
        OkBtn->setEnabled(true);
        SetHint(hint);
        return;
    }
    // With code 7 the confirmation argument carries the old password and the password argument the
    // new one. The repeated entry was passed with code 5 while typing.
    conf = m_oldPassword;
    if (Ask(user, pass, conf, hint, 7)) {
        SetModalResult(mrNone);
        SetHint(hint);
    } else {
        SetModalResult(mrOk);
    }
}

void TKvcLoginDlg::TimerTick()
{
    if (!(m_options & ldoWaiting) || !m_callback)
        return;
    QString user = UserNameEdit->text(), pass = PasswordEdit->text(), conf = ConfirmationText(),
            hint = HintLabel->text();
    // Any answer but 0 leaves the timer running for the next tick. Changes the callback makes to
    // the texts are dropped here.
    if (!Ask(user, pass, conf, hint, 10)) {
        m_timer->stop();
        SetModalResult(mrOk);
    }
}

void TKvcLoginDlg::NotifyClosed()
{
    m_timer->stop();
    if (!m_callback)
        return;
    QString user = UserNameEdit->text(), pass = PasswordEdit->text(), conf = ConfirmationText(),
            hint = HintLabel->text();
    // Code 8 reports a cancelled dialog, 9 any other end. The answer is ignored, as the dialog is
    // already closed.
    Ask(user, pass, conf, hint, ModalResult() == mrCancel ? 8 : 9);
}

bool ShowLoginDialog(QObject *owner, const QString &appTitle, const QString &hint, QString &userName, QString &password,
                     int, int, const TLoginCheckEvent &callback, quint16 options)
{
    // Cleared first, so CurrentLoginDlg returns null during the callback's codes 0 and 1 while the
    // dialog is being built.
    g_loginDlg = nullptr;
    std::unique_ptr<TKvcLoginDlg> dlg(
        TKvcLoginDlg::CreateEx(qobject_cast<QWidget *>(owner), appTitle, hint, userName, password, callback, options));
    g_loginDlg = dlg.get();
    const int result = dlg->ShowModal();
    // Called before the pointer is cleared, so the callback can still reach the dialog through
    // CurrentLoginDlg at codes 8 and 9.
    dlg->NotifyClosed();
    g_loginDlg = nullptr;
    if (result != mrOk)
        return false;
    userName = dlg->UserNameEdit->text();
    password = dlg->PasswordEdit->text();
    return true;
}
