/*
 * Keeps a column of checkable buttons with at most one checked, and an image button whose icon
 * follows an image list and an index. QButtonGroup holds both the membership and the checked state
 * that the other methods read. A click and SetSelected both end in OnChange.
 */
#include "platform/widgets/WindowBar.h"

#include <QVBoxLayout>

TfcButtonGroupItem::TfcButtonGroupItem(TfcButtonGroup *group) : QToolButton(group)
{
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setIconSize(QSize(16, 16));
}

TfcButtonGroup::TfcButtonGroup(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addStretch(1);
    // Reports clicks only; a click on the button already checked calls OnChange again.
    connect(m_group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) {
        if (OnChange)
            OnChange(this, static_cast<TfcButtonGroupItem *>(b));
    });
}

TfcButtonGroupItem *TfcButtonGroup::AddButton()
{
    auto *button = new TfcButtonGroupItem(this);
    auto *box = static_cast<QVBoxLayout *>(layout());
    // The stretch must stay last to keep the buttons at the top: with two buttons count() is 3, so
    // the new one goes in at index 2.
    box->insertWidget(box->count() - 1, button);
    m_group->addButton(button);
    return button;
}

void TfcButtonGroup::RemoveButton(TfcButtonGroupItem *button)
{
    if (!button || !m_group->buttons().contains(button))
        return;
    m_group->removeButton(button);
    delete button;
}

QList<TfcButtonGroupItem *> TfcButtonGroup::Buttons() const
{
    QList<TfcButtonGroupItem *> list;
    // The cast holds because AddButton alone fills the group.
    for (QAbstractButton *b : m_group->buttons())
        list << static_cast<TfcButtonGroupItem *>(b);
    return list;
}

TfcButtonGroupItem *TfcButtonGroup::Selected() const
{
    return static_cast<TfcButtonGroupItem *>(m_group->checkedButton());
}

void TfcButtonGroup::SetSelected(TfcButtonGroupItem *button)
{
    if (!button)
        return;
    // setChecked does not emit buttonClicked, so OnChange is called by hand.
    button->setChecked(true);
    if (OnChange)
        OnChange(this, button);
}

TLookOutButton::TLookOutButton(QWidget *parent) : QToolButton(parent)
{
    setIconSize(QSize(32, 32));
    setAutoRaise(true);
}

void TLookOutButton::SetLargeImages(TImageList *images)
{
    m_images = images;
    refresh();
}

void TLookOutButton::SetImageIndex(int index)
{
    m_index = index;
    refresh();
}

void TLookOutButton::refresh()
{
    // A destroyed list reads as null through the QPointer and clears the icon, as an index out of
    // range does.
    if (m_images && m_index >= 0 && m_index < m_images->Count())
        setIcon(m_images->Icon(m_index));
    else
        setIcon(QIcon());
}
