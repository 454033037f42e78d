/*
 * Derives a QAction's icon from its own image index and its menu's image list. Setting either of
 * them recomputes the icon, but adding images to the list does not, so fill the list before
 * assigning it or the indexes.
 */
#include "platform/vcl/Menus.h"

#include "platform/vcl/ImgList.h"

#include <QMenu>
#include <QPointer>
#include <QVariant>

namespace {

const char *const kImageIndex = "ImageIndex";
const char *const kImages = "Images";

void refreshIcon(TMenuItem *item)
{
    const int index = MenuItemImageIndex(item);
    TImageList *images = MenuImages(MenuOfItem(item));
    item->setIcon(images && index >= 0 ? images->Icon(index) : QIcon());
}

} // namespace

int MenuItemImageIndex(const TMenuItem *item)
{
    if (!item)
        return -1;
    const QVariant v = item->property(kImageIndex);
    return v.isValid() ? v.toInt() : -1;
}

void SetMenuItemImageIndexValue(TMenuItem *item, int index)
{
    if (!item)
        return;
    item->setProperty(kImageIndex, index);
    refreshIcon(item);
}

QObject *MenuOfItem(const TMenuItem *item)
{
    if (!item)
        return nullptr;
    for (QObject *o : item->associatedObjects())
        if (qobject_cast<QMenu *>(o))
            return o;
    return item->parent();
}

TImageList *MenuImages(const QObject *menu)
{
    if (!menu)
        return nullptr;
    return qobject_cast<TImageList *>(menu->property(kImages).value<QObject *>());
}

void SetMenuImages(QObject *menu, TImageList *images)
{
    if (!menu)
        return;
    // Stored as a plain QObject pointer because MenuImages reads that type back before casting.
    menu->setProperty(kImages, QVariant::fromValue(static_cast<QObject *>(images)));
    if (auto *m = qobject_cast<QMenu *>(menu)) {
        // Items without an index are passed over, so an icon set on them directly survives. A null
        // list clears the icons of the others.
        for (QAction *a : m->actions())
            if (MenuItemImageIndex(a) >= 0)
                refreshIcon(a);
    }
}
