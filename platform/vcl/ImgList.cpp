/*
 * Keeps icons in insertion order; single images are not removed, so an index holds until Clear.
 */
#include "platform/vcl/ImgList.h"

int TImageList::Add(const QIcon &icon)
{
    m_icons.append(icon);
    return int(m_icons.size()) - 1;
}

QIcon TImageList::Icon(int index) const
{
    return (index >= 0 && index < m_icons.size()) ? m_icons.at(index) : QIcon();
}

void TImageList::Clear()
{
    m_icons.clear();
}
