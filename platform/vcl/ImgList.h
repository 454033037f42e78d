#pragma once
// The platform's image list: numbered images that buttons and menu items
// show by index. Components that keep a list hold a QPointer to it, so the
// reference is cleared when the list is freed.
#include <QIcon>
#include <QList>
#include <QObject>

class TImageList : public QObject
{
    Q_OBJECT
public:
    explicit TImageList(QObject *owner = nullptr) : QObject(owner) {}

    int Count() const { return int(m_icons.size()); }
    // Appends an image and answers its index.
    int Add(const QIcon &icon);
    // The image at the index; an empty icon outside the list.
    QIcon Icon(int index) const;
    void Clear();

    int Width = 16;
    int Height = 16;

private:
    QList<QIcon> m_icons;
};
