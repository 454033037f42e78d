#pragma once
// The controls of the main window's window bar: a group of buttons of which
// one is selected (1stClass TfcButtonGroup), each bound to a document window,
// and the large image button that shows the active window's picture
// (LookOut TLookOutButton).
#include "platform/vcl/ImgList.h"

#include <QButtonGroup>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>

class TfcButtonGroup;

class TfcButtonGroupItem : public QToolButton
{
    Q_OBJECT
public:
    explicit TfcButtonGroupItem(TfcButtonGroup *group);
    QObject *Bound() const { return m_bound; }
    void SetBound(QObject *object) { m_bound = object; }

private:
    QPointer<QObject> m_bound;
};

class TfcButtonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TfcButtonGroup(QWidget *parent = nullptr);

    // Adds a button at the end; it is not selected.
    TfcButtonGroupItem *AddButton();
    // Frees the button (nothing when it is not in the group).
    void RemoveButton(TfcButtonGroupItem *button);
    QList<TfcButtonGroupItem *> Buttons() const;
    TfcButtonGroupItem *Selected() const;
    // Selects the button and calls OnChange.
    void SetSelected(TfcButtonGroupItem *button);

    std::function<void(QObject *sender, TfcButtonGroupItem *selected)> OnChange;

private:
    QButtonGroup *m_group;
};

class TLookOutButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TLookOutButton(QWidget *parent = nullptr);
    TImageList *LargeImages() const { return m_images; }
    void SetLargeImages(TImageList *images);
    int ImageIndex() const { return m_index; }
    void SetImageIndex(int index);

private:
    void refresh();
    QPointer<TImageList> m_images;
    int m_index = -1;
};
