#pragma once
// Every message box of the program goes through this one service. In the
// program it shows a modal QMessageBox; tests install a script of answers so
// that no test ever blocks on a modal box, and read back what was asked.
#include <QString>
#include <QStringList>
#include <functional>

class QMessageBox;
class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons, combinable as flags; the answer of a box is one of them.
enum TMsgDlgBtn : int {
    mbNone = 0,
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400
};
using TMsgDlgButtons = int;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// The platform's modal results, as the Parts name them.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};
TModalResult ModalResultOf(TMsgDlgBtn button);

// What one box asked: kept so tests can read the exact texts.
struct MessageBoxRequest
{
    QString caption;
    QString text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons = mbOK;
    TMsgDlgBtn defaultButton = mbNone;
};

class MessageBoxService
{
public:
    using Handler = std::function<TMsgDlgBtn(const MessageBoxRequest &)>;

    // Shows the box (or asks the installed handler) and answers the button pressed.
    static TMsgDlgBtn ask(QWidget *parent, const MessageBoxRequest &request);
    // Installs a handler in place of the real boxes (tests); an empty one restores them.
    static void setHandler(Handler handler);
    static bool hasHandler();

    // The texts of the boxes in the interface language, installed by the
    // language unit: the caption of a box asked without one (by its type;
    // a box of type mtCustom takes the application's name) and the button
    // texts. Empty providers leave Qt's own texts.
    using CaptionProvider = std::function<QString(TMsgDlgType)>;
    using ButtonTextProvider = std::function<QString(TMsgDlgBtn)>;
    static void setTextProviders(CaptionProvider captions, ButtonTextProvider buttons);
    // The caption a box of this type gets when it is asked without one.
    static QString defaultCaption(TMsgDlgType type);
    // The text of a button; empty when no provider is installed.
    static QString buttonText(TMsgDlgBtn button);
    // Builds the real box for a request without showing it (the boxes shown
    // are built this way; tests read their texts).
    static void prepareBox(QMessageBox &box, const MessageBoxRequest &request);
};

// The platform's MessageDlg: caption from the type in the interface language
// is the caller's business; here the caption is given or empty.
TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                        const QString &caption = QString(), QWidget *parent = nullptr);
// A plain information box with OK (the platform's ShowMessage).
void ShowMessage(const QString &text, QWidget *parent = nullptr);
