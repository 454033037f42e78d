#include "common/utlNavButtons.h"

const TkvcNavButtonDef kDataWindowNavButtons[18] = {
    {nbsFirst, "navb_First", "Erster Datensatz"},
    {nbsPriorPage, "navb_PriorPage", "Vorherige Seite"},
    {nbsPrior, "navb_Prior", "Vorheriger Datensatz"},
    {nbsNext, "navb_Next", "Nächster Datensatz"},
    {nbsNextPage, "navb_NextPage", "Nächste Seite"},
    {nbsLast, "navb_Last", "Letzter Datensatz"},
    {nbsSaveBookmark, "navb_SaveBookmark", "Position merken"},
    {nbsRestoreBookmark, "navb_RestoreBookmark", "Zur gemerkten Position"},
    {nbsCustom, "navb_Break1_______", ""},
    {nbsInsert, "navb_Insert", "Datensatz einfügen"},
    {nbsCustom, "navb_CopyRow", "Datensatz kopieren"},
    {nbsDelete, "navb_Delete", "Datensatz löschen"},
    {nbsEdit, "navb_Edit", "Bearbeiten zulassen"},
    {nbsPost, "navb_Post", "Änderungen speichern"},
    {nbsCancel, "navb_Cancel", "Änderungen verwerfen"},
    {nbsRefresh, "navb_Refresh", "Daten aktualisieren"},
    {nbsCustom, "navb_Break2_______", ""},
    {nbsCustom, "navb_CloseWindow", "Fenster schließen"},
};

const TkvcNavButtonDef kBrowseNavButtons[6] = {
    {nbsFirst, "navb_First", "Erster Datensatz"},        {nbsPriorPage, "navb_PriorPage", "10 Datensätze zurück"},
    {nbsPrior, "navb_Prior", "Vorheriger Datensatz"},    {nbsNext, "navb_Next", "Nächster Datensatz"},
    {nbsNextPage, "navb_NextPage", "10 Datensätze vor"}, {nbsLast, "navb_Last", "Letzter Datensatz"},
};

TwwNavButton *AddNavButtons(TwwDBNavigator *navigator, std::span<const TkvcNavButtonDef> buttons)
{
    TwwNavButton *last = nullptr;
    for (const TkvcNavButtonDef &b : buttons) {
        last = navigator->AddButton(b.Style, QString::fromLatin1(b.Name));
        last->setToolTip(QString::fromUtf8(b.Hint));
    }
    // After all are added: adding a button updates the states of the others.
    for (const TkvcNavButtonDef &b : buttons)
        if (b.Style == nbsCustom && !*b.Hint)
            if (TwwNavButton *separator = navigator->ButtonByName(QString::fromLatin1(b.Name)))
                separator->setEnabled(false);
    return last;
}

void PutNavButtonsFirstInFocusChain(TwwDBNavigator *navigator)
{
    if (!navigator)
        return;
    // Moving a grid (a widget with children in the chain) behind a button
    // does not work in every Qt version; moving the buttons, which have no
    // children, behind the navigator does. The navigator takes part in the
    // chain only while the buttons are placed.
    const Qt::FocusPolicy policy = navigator->focusPolicy();
    navigator->setFocusPolicy(Qt::TabFocus);
    QWidget *previous = navigator;
    for (TwwNavButton *b : navigator->Buttons()) {
        QWidget::setTabOrder(previous, b);
        previous = b;
    }
    navigator->setFocusPolicy(policy);
}
