#pragma once
// The column wizard of the spreadsheet export: a modal dialog in which the
// user chooses which fields of the dataset become columns, in which order and
// under which header. "Ausgewählte Felder" lists the columns in their order,
// "Übrige Felder" the fields offered but not chosen; the buttons move the
// current or all fields between them, drag and drop moves and reorders,
// editing a caption in place renames a column (an empty caption is refused),
// and the popup's "Discard field" takes a field out of the offer for good.
//
// Tw_wiz_form is the wizard base: a page step (0 next, 1 back, 2 finish,
// 3 cancel) and the modal run that maps the result (0 finished, 1 retry,
// 3 cancelled). The export's wizard has only its field page; the caller's
// own page and a database target page are not offered by any caller.
#include "common/utlStdForm.h"

#include <QPointer>
#include <QTreeWidget>

class TutlSimplyGenerator;
class TField;
class QMenu;
namespace Ui {
class w_wiz_select_excel_field;
}

class Tw_wiz_form : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit Tw_wiz_form(QWidget *parent = nullptr);
    ~Tw_wiz_form() override;

    virtual void PageStep(int direction) = 0;
    // 0 finished (OK or Yes), 1 Retry, 3 cancelled (anything else).
    virtual int RunModal();
};

// A list of the field page; drops land on the wizard's drag state.
class TExcelFieldList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TExcelFieldList(QWidget *parent = nullptr);
    std::function<void(TExcelFieldList *list)> OnDragStart;
    std::function<void(TExcelFieldList *list, QTreeWidgetItem *before)> OnDrop;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class Tw_wiz_select_excel_field : public Tw_wiz_form
{
    Q_OBJECT
public:
    explicit Tw_wiz_select_excel_field(QWidget *parent = nullptr);
    ~Tw_wiz_select_excel_field() override;

    // Kind flags: 1 Excel, 2 Word, 4 Access, 0x20 a save file name is wanted.
    void SetupFor(TutlSimplyGenerator *generator, quint8 kindFlags);
    void PageStep(int direction) override;

    // The image of a field's type: 3 text, 2 date/time, 1 yes/no, 0 other.
    static int TypeImage(TField *field);
    // The role under which an item carries its image number (marked: + 4).
    static constexpr int ImageRole = Qt::UserRole + 2;

    QTreeWidget *SelectedList() const;
    QTreeWidget *RestList() const;
    QString FileName() const { return m_fileName; }
    int PageIndex() const { return m_pageIndex; }

    // The buttons and the popup's items.
    void AddCurrent();
    void AddAll();
    void RemoveAll();
    void RemoveCurrent();
    void DiscardItem(QTreeWidget *list, QTreeWidgetItem *item);
    // 0 small icons, 1 list, 2 details.
    void SetViewStyle(QTreeWidget *list, int style);
    // Drag and drop: the item picked up in a list, then the drop before an
    // item of a list (nullptr: at its end).
    void DragStart(QTreeWidget *list, QTreeWidgetItem *item);
    void DropBefore(QTreeWidget *list, QTreeWidgetItem *before);

    void NavigationClick(int direction);
    // A double click on a chosen column toggles its field's mark (not when
    // the field's tag locks it) and redraws its image.
    void ToggleMark(QTreeWidgetItem *item);
    // The browse button of the save file: asks for the workbook's name.
    void BrowseFile();

protected:
    void LoadResource() override;

private:
    void fillFieldPage();
    void leavePage();
    void moveItems(QTreeWidget *from, QTreeWidget *to, bool all);
    QTreeWidgetItem *makeItem(TField *field);
    void showImage(QTreeWidgetItem *item);
    static TField *fieldOf(const QTreeWidgetItem *item);
    void captionEdited(QTreeWidgetItem *item, int column);
    void popup(QTreeWidget *list, const QPoint &pos);
    void applyLanguageTexts();
    bool pageAvailable(int page) const;

    std::unique_ptr<Ui::w_wiz_select_excel_field> ui;
    TutlSimplyGenerator *m_gen = nullptr;
    quint8 m_flags = 1;
    QString m_fileName;
    int m_pageIndex = 0;
    static constexpr int kPageCount = 3;
    static constexpr int kFieldPage = 1;
    int m_dragSource = 0; // 0 none, 1 the selected list, 2 the other list
    QTreeWidgetItem *m_dragItem = nullptr;
    bool m_filling = false;
};
