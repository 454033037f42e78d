#pragma once
// The grid pack's navigator bar (TwwDBNavigator): one button per command,
// each a component of its own named as the windows expect it ("navb_First",
// "navb_Insert", "navb_Post" and so on), with a style that decides what a
// click does, an image and the enabled state that follows the dataset.
#include "platform/data/DB.h"
#include "platform/vcl/ImgList.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

class TwwDBNavigator;

enum TwwNavButtonStyle {
    nbsFirst,
    nbsPrior,
    nbsNext,
    nbsLast,
    nbsInsert,
    nbsDelete,
    nbsEdit,
    nbsPost,
    nbsCancel,
    nbsRefresh,
    nbsPriorPage,
    nbsNextPage,
    nbsSaveBookmark,
    nbsRestoreBookmark,
    nbsFilterDialog,
    nbsSearchDialog,
    nbsCustom
};

class TwwNavButton : public QToolButton
{
    Q_OBJECT
public:
    TwwNavButton(TwwDBNavigator *navigator, TwwNavButtonStyle style);
    TwwNavButtonStyle Style() const { return m_style; }
    // A new style also changes the standard image.
    void SetStyle(TwwNavButtonStyle style);
    TwwDBNavigator *Navigator() const { return m_navigator; }
    int ImageIndex() const { return m_imageIndex; }
    // Shows the image of the navigator's list (a standard image without one).
    void SetImageIndex(int index);
    // Runs the button's command as a click does.
    void Click();
    // The text shown when the button has no picture (a custom style without
    // an image from the navigator's list); without one, its hint.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);

    // Replaces the command of the style when assigned.
    std::function<void(QObject *sender)> OnClick;
    // Receives the filter dialog a filter button has just created.
    std::function<void(QObject *sender, QObject *dialog)> OnAfterCreateDialog;

    // What the filter-dialog style does (the framework installs it):
    // (button, the navigator's data source).
    using FilterDialogHandler = std::function<void(TwwNavButton *button, TDataSource *source)>;
    static void SetFilterDialogHandler(FilterDialogHandler handler);
    static const FilterDialogHandler &GetFilterDialogHandler();

protected:
    bool event(QEvent *event) override;

private:
    void runStyle();
    void showCaptionWithoutPicture();
    TwwDBNavigator *m_navigator;
    TwwNavButtonStyle m_style;
    int m_imageIndex = -1;
    QString m_caption;
};

class TwwDBNavigator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject WRITE setDataSourceObject)
public:
    explicit TwwDBNavigator(QWidget *parent = nullptr);
    ~TwwDBNavigator() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QObject *dataSourceObject() const;
    void setDataSourceObject(QObject *source) { SetDataSource(qobject_cast<TDataSource *>(source)); }
    TDataSet *DataSet() const;

    // Adds a button named `name` (objectName) at the end of the bar.
    TwwNavButton *AddButton(TwwNavButtonStyle style, const QString &name);
    // The standard set: navb_First, navb_Prior, navb_Next, navb_Last, navb_Insert,
    // navb_Delete, navb_Edit, navb_Post, navb_Cancel, navb_Refresh, navb_FilterDialog.
    void AddStandardButtons();
    QList<TwwNavButton *> Buttons() const { return m_buttons; }
    TwwNavButton *ButtonByName(const QString &name) const;

    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    // Enables the buttons after the dataset's state and position.
    void UpdateButtons();

    // With it set (the default) the delete button asks before it deletes.
    bool ConfirmDelete = true;
    // Asks the delete question (confirmation, OK and Cancel) through the
    // message-box service; True when the delete is to go ahead (at once
    // without ConfirmDelete). An empty question is "Delete record?".
    bool ConfirmDeleteRecord(const QString &question = QString()) const;

    // Asked per button with the navigator's own answer, which it may change;
    // answers True when it decided.
    std::function<bool(TwwNavButton *button, bool &enabled)> OnButtonEnabled;
    // Called before a button performs the action of its style; answers True
    // when it performed the action itself.
    std::function<bool(TwwNavButton *button)> OnButtonAction;

private:
    class Link;
    std::unique_ptr<Link> m_link;
    QList<TwwNavButton *> m_buttons;
    QPointer<TImageList> m_images;
};
