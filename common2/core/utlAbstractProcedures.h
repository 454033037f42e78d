#pragma once
// The interface-side hook record: services that lower units ask for and that
// higher units (the input box, the about box, the save-text dialog, the
// password hash) give. Each provider fills its slot when its unit starts and
// clears it when the unit ends; callers use the wrappers below, which supply
// the default when a slot is empty.
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"

#include <QString>
#include <functional>

class QObject;
class QWidget;

// Validation of the input box: may change the text and the prompt; count is
// the number of OK presses so far (0 while typing), isOK whether OK was
// pressed. While typing the answer enables OK; on OK it decides whether the
// dialog closes.
using TInputBoxExValidateEvent = std::function<bool(QString &text, QString &prompt, int count, bool isOK)>;

// The pictures the about box shows.
struct TAboutBoxPictures
{
    TPicture *Logo = nullptr;
    TPicture *Info = nullptr;
};
// The caller's procedure that adds its own lines to the about box.
using TAboutBoxInfoProc = std::function<void(QWidget *aboutBox)>;

using TInputBoxExProc =
    std::function<bool(QWidget *owner, const QString &caption, const QString &prompt, QString &value, int maxLength,
                       const TInputBoxExValidateEvent &validate, quint8 flags)>;
using TAboutBoxProc =
    std::function<void(QWidget *form, const TAboutBoxPictures &pictures, const TAboutBoxInfoProc &infoProc)>;
using TSaveTextDlgProc = std::function<void(QWidget *owner, const QString &caption, const QString &text,
                                            const QString &defaultFileName, const QString &settingsKey)>;
using TEncodePasswordProc =
    std::function<void(const QString &password, const QString &userName, const QString &salt, QString &result)>;
using TMenuImageEvent = std::function<void(TMenuItem *item, int imageIndex)>;

struct TAbstractProcedures
{
    TInputBoxExProc InputBoxExProc;
    TAboutBoxProc AboutBoxProc;
    TSaveTextDlgProc SaveTextDlgProc;
    TEncodePasswordProc EncodePasswordProc;
    // An event: its owner is the framework component, which fills it in
    // Loaded and clears it when destroyed.
    TMenuImageEvent MenuImageEvent;
};

extern TAbstractProcedures AbstractProcedures;

void utlAbstractProceduresInitialise();
void utlAbstractProceduresFinalise();

// True when the user confirmed the input box (value then the edited text);
// False when no input box unit is present.
bool InputBoxEx(QWidget *owner, const QString &caption, const QString &prompt, QString &value, int maxLength,
                const TInputBoxExValidateEvent &validate = {}, quint8 flags = 0);
void ShowAboutBox(QWidget *form, const TAboutBoxPictures &pictures, const TAboutBoxInfoProc &infoProc = {});
void ShowSaveTextDlg(QWidget *owner, const QString &caption, const QString &text, const QString &defaultFileName,
                     const QString &settingsKey);
// Hashes a password through the installed routine; throws Exception when
// none is installed (the password never stands in for its hash).
void EncodePassword(const QString &password, const QString &userName, const QString &salt, QString &result);
// The framework's menu-image event when set, else the item's own image index.
void SetMenuItemImageIndex(TMenuItem *item, int index);
