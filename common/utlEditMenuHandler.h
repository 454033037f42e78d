#pragma once
// The edit commands of the shared context menu: Undo, Cut, Copy, Paste,
// Delete and Select all, shown for edits and memos.
#include "common/utlStdPopupMenu.h"

#include <QPointer>

class TkvcEditPopupMenuHandler : public TkvcPopupMenuHandler
{
public:
    void AddItems(TPopupMenu *menu) override;
    void UpdateItems(TPopupMenu *menu) override;
    void TranslateItems() override;
    void ItemClick(TMenuItem *item);

    QPointer<TMenuItem> Undo, Cut, Copy, Paste, Delete, SelectAll;
};

// True for the controls the edit commands serve (line edits and text edits).
bool IsCustomEdit(const QObject *component);

void utlEditMenuHandler_Initialize();
void utlEditMenuHandler_Finalize();
