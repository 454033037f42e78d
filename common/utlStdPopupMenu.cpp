/*
 * Builds one shared context menu from registered handler factories and gives it to the controls of
 * a form. Registering only fills a list; the first GetStdPopupMenu call turns the list into
 * handler objects and then into menu items, one group per handler in registration order. On each
 * popup the handlers update their items, and separators of groups with nothing to show are hidden.
 * Handlers must be registered before that first call, because later changes to the list do not
 * reach the handlers already created.
 */
#include "common/utlStdPopupMenu.h"

#include "common2/core/utlAbstractProcedures.h"
#include "platform/widgets/PackControls.h"

#include <QTabWidget>
#include <typeinfo>
#include <vector>

namespace {

std::vector<TkvcPopupMenuHandlerClass> &registry()
{
    static std::vector<TkvcPopupMenuHandlerClass> list;
    return list;
}

class TkvcPopupMenuLocalObject
{
public:
    TkvcPopupMenuLocalObject()
    {
        for (TkvcPopupMenuHandlerClass cls : registry())
            entries.push_back({cls(), nullptr});
    }
    ~TkvcPopupMenuLocalObject()
    {
        // Handlers are released in reverse order while the menu still exists, so a handler's
        // destructor may still reach its items.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            it->handler.reset();
        delete menu;
    }
    TPopupMenu *Menu()
    {
        if (menu)
            return menu;
        // The member is set before the handlers add their items, so a GetStdPopupMenu call from
        // inside AddItems gets this same menu instead of starting a second one.
        menu = new TPopupMenu(nullptr);
        menu->OnPopup = [this](QObject *) { MenuPopup(); };
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i > 0)
                entries[i].separator = AddPopupMenuItem(menu, QStringLiteral("-"), {}, 0, QString(), -1);
            entries[i].handler->AddItems(menu);
        }
        return menu;
    }
    void MenuPopup()
    {
        for (auto &e : entries)
            e.handler->UpdateItems(menu);
        const QList<QAction *> items = menu->actions();
        // A group runs from its separator up to the next one, or to the end of the menu. With
        // actions A, sep, B, C, sep, D the first separator looks at indexes 2 and 3, the second at
        // index 5. Entry 0 has no separator, so the loop starts at 1.
        for (size_t i = 1; i < entries.size(); ++i) {
            const int from = int(items.indexOf(entries[i].separator));
            const int to = i + 1 < entries.size() ? int(items.indexOf(entries[i + 1].separator)) : int(items.size());
            bool visible = false;
            for (int k = from + 1; k < to; ++k)
                visible = visible || items[k]->isVisible();
            entries[i].separator->setVisible(visible);
        }
    }
    struct Entry
    {
        std::unique_ptr<TkvcPopupMenuHandler> handler;
        TMenuItem *separator;
    };
    std::vector<Entry> entries;
    TPopupMenu *menu = nullptr;
};

std::unique_ptr<TkvcPopupMenuLocalObject> &localObject()
{
    static std::unique_ptr<TkvcPopupMenuLocalObject> object;
    return object;
}

TkvcPopupMenuLocalObject &local()
{
    if (!localObject())
        localObject() = std::make_unique<TkvcPopupMenuLocalObject>();
    return *localObject();
}

} // namespace

void RegisterPopupMenuHandler(TkvcPopupMenuHandlerClass handlerClass)
{
    auto &r = registry();
    if (std::find(r.begin(), r.end(), handlerClass) == r.end())
        r.push_back(handlerClass);
}

void UnregisterPopupMenuHandler(TkvcPopupMenuHandlerClass handlerClass)
{
    auto &r = registry();
    r.erase(std::remove(r.begin(), r.end(), handlerClass), r.end());
}

int PopupMenuHandlerCount()
{
    return int(registry().size());
}

TPopupMenu *GetStdPopupMenu()
{
    return local().Menu();
}

void AssignStdPopupMenu(QObject *owner)
{
    TPopupMenu *menu = GetStdPopupMenu();
    for (QObject *c : OwnedComponents(owner)) {
        auto *w = qobject_cast<QWidget *>(c);
        if (!w || w->isWindow() || qobject_cast<TPanel *>(w) || qobject_cast<QTabWidget *>(w)
            || InheritsFromClass(w, "TPageControl") || InheritsFromClass(w, "TTabSheet") || qobject_cast<QMenu *>(w))
            continue;
        // Only controls that take part in the component model: named ones.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A menu the control already has is kept, so special menus survive and a repeated call
        // changes nothing.
        if (!PopupMenuOf(w))
            SetPopupMenu(w, menu);
    }
}

void TranslateStdPopupMenu()
{
    // Without a built menu there are no items to translate, and the call must not create them.
    if (!localObject() || !localObject()->menu)
        return;
    for (auto &e : localObject()->entries)
        e.handler->TranslateItems();
}

TMenuItem *AddPopupMenuItem(QObject *parent, const QString &caption, std::function<void(TMenuItem *)> onClick, int tag,
                            const QString &name, int imageIndex)
{
    auto *asMenu = qobject_cast<QMenu *>(parent);
    auto *asItem = qobject_cast<QAction *>(parent);
    if (!asMenu && !asItem)
        throw std::bad_cast();
    auto *item = new TMenuItem(parent);
    if (caption == QLatin1String("-"))
        item->setSeparator(true);
    else
        item->setText(caption);
    item->setProperty("Tag", tag);
    if (onClick)
        QObject::connect(item, &QAction::triggered, item, [item, onClick] { onClick(item); });
    if (asItem) {
        if (!asItem->menu()) {
            // An action does not own its submenu, so the submenu is tied to the action's
            // destruction here; otherwise it would leak.
            auto *sub = new QMenu();
            QObject::connect(asItem, &QObject::destroyed, sub, &QObject::deleteLater);
            asItem->setMenu(sub);
        }
        asItem->menu()->addAction(item);
    } else {
        asMenu->addAction(item);
    }
    if (!name.isEmpty())
        item->setObjectName(name);
    if (!name.isEmpty() || imageIndex != -1)
        SetMenuItemImageIndex(item, imageIndex);
    return item;
}

int MenuItemTag(const TMenuItem *item)
{
    return item ? item->property("Tag").toInt() : 0;
}

void utlStdPopupMenu_Initialize() {}

void utlStdPopupMenu_Finalize()
{
    // The menu and handlers go together; a later GetStdPopupMenu would start again from whatever
    // is registered by then.
    localObject().reset();
    registry().clear();
}
