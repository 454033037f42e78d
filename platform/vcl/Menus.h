#pragma once
// Menu items of the platform on Qt: a menu item is a QAction. What Qt lacks,
// the image index and the image list of a menu, is kept in dynamic
// properties ("ImageIndex" on the item, "Images" on the menu) and turned
// into the item's icon.
#include <QAction>

class TImageList;
using TMenuItem = QAction;

// The item's image index; -1 when it has none.
int MenuItemImageIndex(const TMenuItem *item);
// Sets the image index and shows the image of the menu's list (none outside it).
void SetMenuItemImageIndexValue(TMenuItem *item, int index);
// The menu the item belongs to (the first QMenu or menu bar showing it, else its parent).
QObject *MenuOfItem(const TMenuItem *item);
TImageList *MenuImages(const QObject *menu);
// Gives the menu its image list and refreshes the icons of its items.
void SetMenuImages(QObject *menu, TImageList *images);
