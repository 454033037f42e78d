#pragma once
// The one context menu that every data window shows on its controls. It is
// assembled once from the handlers that framework units register; each
// handler decides, every time the menu pops up, which of its items apply to
// the control under the mouse.
#include "platform/vcl/Menus.h"
#include "platform/widgets/DBCtrls.h"

#include <QString>
#include <functional>
#include <memory>

class TkvcPopupMenuHandler
{
public:
    virtual ~TkvcPopupMenuHandler() = default;
    virtual void AddItems(TPopupMenu *menu) = 0;
    virtual void UpdateItems(TPopupMenu *menu) = 0;
    virtual void TranslateItems() {}
};

// A handler class: makes one instance (the registry creates them).
using TkvcPopupMenuHandlerClass = std::unique_ptr<TkvcPopupMenuHandler> (*)();
template <class H> std::unique_ptr<TkvcPopupMenuHandler> MakePopupMenuHandler()
{
    return std::make_unique<H>();
}

void RegisterPopupMenuHandler(TkvcPopupMenuHandlerClass handlerClass);
void UnregisterPopupMenuHandler(TkvcPopupMenuHandlerClass handlerClass);
int PopupMenuHandlerCount();

TPopupMenu *GetStdPopupMenu();
// Gives the shared menu to every control directly owned by `owner` that has none.
void AssignStdPopupMenu(QObject *owner);
void TranslateStdPopupMenu();
// Creates a menu item under a popup menu or a menu item; std::bad_cast for any other parent.
TMenuItem *AddPopupMenuItem(QObject *parent, const QString &caption, std::function<void(TMenuItem *)> onClick, int tag,
                            const QString &name, int imageIndex);
// The item's tag (0 when none).
int MenuItemTag(const TMenuItem *item);

void utlStdPopupMenu_Initialize();
void utlStdPopupMenu_Finalize();
