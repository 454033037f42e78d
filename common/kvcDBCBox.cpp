/*
 * Works out a check box's next state from its current one and writes it at once.
 */
#include "common/kvcDBCBox.h"

TkvcDBCBox::TkvcDBCBox(QWidget *parent) : TDBCheckBox(parent) {}

void TkvcDBCBox::Toggle()
{
    if (!m_editable || readOnlyValue())
        return;
    const Qt::CheckState current = checkState();
    Qt::CheckState next = Qt::Checked;
    // With three states the cycle is unchecked, partial, checked, unchecked; with two, unchecked
    // goes straight to checked.
    switch (current) {
    case Qt::Unchecked: next = isTristate() ? Qt::PartiallyChecked : Qt::Checked; break;
    case Qt::Checked: next = Qt::Unchecked; break;
    case Qt::PartiallyChecked: next = Qt::Checked; break;
    }
    if (kvcBeforeToggle && !kvcBeforeToggle(current, next))
        return;
    WriteState(next);
    // The state is read again, since the write may leave it as it was.
    if (checkState() != current && kvcAfterToggle)
        kvcAfterToggle(this, checkState());
}
