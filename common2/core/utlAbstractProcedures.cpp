/*
 * Routes requests for dialogs, password hashing and menu images through one global record of
 * replaceable functions. What an empty slot means differs by wrapper: the input box counts as not
 * confirmed, the about box and save dialog do nothing, the menu image has a direct fallback, and
 * hashing throws.
 */
#include "common2/core/utlAbstractProcedures.h"

#include "platform/vcl/SysUtils.h"

TAbstractProcedures AbstractProcedures;

void utlAbstractProceduresInitialise() {}

void utlAbstractProceduresFinalise()
{
    // Drops the functions still stored in any slot, so none can be called after the shut-down.
    AbstractProcedures = TAbstractProcedures();
}

bool InputBoxEx(QWidget *owner, const QString &caption, const QString &prompt, QString &value, int maxLength,
                const TInputBoxExValidateEvent &validate, quint8 flags)
{
    // The caller's value stays untouched on this path.
    if (!AbstractProcedures.InputBoxExProc)
        return false;
    return AbstractProcedures.InputBoxExProc(owner, caption, prompt, value, maxLength, validate, flags);
}

void ShowAboutBox(QWidget *form, const TAboutBoxPictures &pictures, const TAboutBoxInfoProc &infoProc)
{
    if (AbstractProcedures.AboutBoxProc)
        AbstractProcedures.AboutBoxProc(form, pictures, infoProc);
}

void ShowSaveTextDlg(QWidget *owner, const QString &caption, const QString &text, const QString &defaultFileName,
                     const QString &settingsKey)
{
    if (AbstractProcedures.SaveTextDlgProc)
        AbstractProcedures.SaveTextDlgProc(owner, caption, text, defaultFileName, settingsKey);
}

void EncodePassword(const QString &password, const QString &userName, const QString &salt, QString &result)
{
    // Without a hashing routine there is nothing safe to answer: the password
    // itself must never stand in for its hash.
    result.clear();
    if (!AbstractProcedures.EncodePasswordProc)
        throw Exception(QStringLiteral("No password hashing routine is installed"));
    // The result was emptied above, so if the routine throws before writing, the caller holds no
    // old hash.
    AbstractProcedures.EncodePasswordProc(password, userName, salt, result);
}

void SetMenuItemImageIndex(TMenuItem *item, int index)
{
    if (!item)
        return;
    // A set event takes over completely: the item's own index is not changed here, so the handler
    // must apply the image itself.
    if (AbstractProcedures.MenuImageEvent)
        AbstractProcedures.MenuImageEvent(item, index);
    else
        SetMenuItemImageIndexValue(item, index);
}
