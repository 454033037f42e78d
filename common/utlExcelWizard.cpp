/*
 * Runs the dialog in which the user picks, orders and renames the columns of an export. Two tree
 * lists hold the chosen and the remaining fields, and each item carries its TField pointer, so
 * moving an item moves the field. SetupFor takes the generator and fills the lists through
 * PageStep. Header edits, marks and discards reach the generator at once, while the column order
 * and the file name are written back by leavePage, which NavigationClick calls for every button
 * but cancel. m_filling marks changes made by the code, so that captionEdited does not take them
 * for the user's.
 */
#include "common/utlExcelWizard.h"

#include "common/utlExcelGenerator.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/kvcOrQuery.h"
#include "platform/widgets/Dialogs.h"
#include "platform/win/MessageBoxService.h"
#include "ui_utlExcelWizard.h"

#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

// The dialog's translation table, linked in from a static library.
static void initExcelWizardResources()
{
    // The macro declares an external function, so it has to be expanded outside any namespace;
    // that is why this helper stands apart from the anonymous one below.
    Q_INIT_RESOURCE(utlExcelWizard);
}

namespace {
// The drag is recognised by this format name alone, its data being empty; drags without it are
// refused by both lists.
const QString kFieldMime = QStringLiteral("application/x-tessaro-excel-field");
// Holds the TField pointer as a quintptr in column 0; makeItem writes it and fieldOf reads it.
constexpr int kFieldRole = Qt::UserRole + 1;

bool english()
{
    // Any other language gets the German texts.
    return GetCurrentLanguage() == 9;
}

// A file name pasted with its quotes: the first and the last character go.
QString unquotedFileName(QString name)
{
    // Without a leading quote the name passes unchanged; a lone quote gives an empty name.
    if (name.startsWith(QLatin1Char('"'))) {
        name.remove(0, 1);
        if (!name.isEmpty())
            name.chop(1);
    }
    return name;
}

// The type images, drawn once: 0 other (a number), 1 yes/no (a ticked box),
// 2 date/time (a calendar sheet), 3 text (letters); a marked field's image
// stands on an orange tile.
QIcon typeIcon(int image, bool marked)
{
    static QIcon cache[8];
    // Slots 0 to 3 are the plain images and 4 to 7 the marked ones. The mask also drops the 4 that
    // showImage has already added: a marked text arrives as 7, becomes 3, and lands in slot 7
    // again.
    QIcon &icon = cache[(image & 3) + (marked ? 4 : 0)];
    if (!icon.isNull())
        return icon;
    QPixmap pm(16, 16);
    // A new pixmap starts with undefined content, so it is cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (marked) {
        p.setPen(QPen(QColor(230, 140, 0), 1));
        p.setBrush(QColor(255, 226, 170));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    }
    const QColor ink(40, 40, 40);
    switch (image & 3) {
    case 1: {
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(QColor(20, 120, 40), 2));
        QPainterPath tick;
        tick.moveTo(4.5, 8);
        tick.lineTo(7, 10.5);
        tick.lineTo(11.5, 5);
        // The white brush of the box is still set and would fill the open tick path as an area.
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        break;
    }
    case 2:
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.fillRect(QRectF(2, 3, 12, 3), QColor(200, 50, 50));
        // Six dots at x 3.5, 7 and 10.5 and y 7.5 and 11, which keeps them below the red band that
        // ends at 6.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.fillRect(QRectF(3.5 + c * 3.5, 7.5 + r * 3.5, 2, 2), ink);
        break;
    default: {
        QFont f;
        f.setPixelSize((image & 3) == 3 ? 10 : 11);
        f.setBold(true);
        p.setFont(f);
        p.setPen((image & 3) == 3 ? QColor(30, 70, 160) : QColor(120, 70, 20));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter,
                   (image & 3) == 3 ? QStringLiteral("ab") : QStringLiteral("12"));
        break;
    }
    }
    // Painting has to end before the icon takes its copy of the pixmap.
    p.end();
    icon = QIcon(pm);
    return icon;
}
} // namespace

// --- wizard base ----------------------------------------------------------------------------------

Tw_wiz_form::Tw_wiz_form(QWidget *parent) : TkvcEachForm(parent)
{
    SetPosition(poMainFormCenter);
}

Tw_wiz_form::~Tw_wiz_form() = default;

// Turns the modal result into a step code: 0 for done, 1 for retry, 3 for anything else.
// NavigationClick sets mrYes or mrCancel, so finishing the field wizard gives 0 and cancelling it
// gives 3.
int Tw_wiz_form::RunModal()
{
    const int result = ShowModal();
    if (result == mrOk || result == mrYes)
        return 0;
    if (result == mrRetry)
        return 1;
    return 3;
}

// --- the lists ----------------------------------------------------------------------------------------

TExcelFieldList::TExcelFieldList(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A double click is left out as an edit trigger because it toggles the mark in the list of
    // chosen columns.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Needed for customContextMenuRequested, from which the wizard opens its popup.
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

void TExcelFieldList::startDrag(Qt::DropActions)
{
    // The wizard moves the item itself; the drag only carries the notice.
    if (!currentItem())
        return;
    // Must come before exec, which does not return until the drop is over: DropBefore reads the
    // source list and item noted here.
    if (OnDragStart)
        OnDragStart(this);
    // Qt deletes the drag object itself once the drag has ended, and the drag owns the mime data.
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(kFieldMime, QByteArray());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void TExcelFieldList::dragEnterEvent(QDragEnterEvent *event)
{
    // The base view would judge the drag by its model's own mime types, which do not include this
    // one.
    if (event->mimeData() && event->mimeData()->hasFormat(kFieldMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TExcelFieldList::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(kFieldMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TExcelFieldList::dropEvent(QDropEvent *event)
{
    if (!event->mimeData() || !event->mimeData()->hasFormat(kFieldMime)) {
        event->ignore();
        return;
    }
    // Null when the drop lands below the last row; DropBefore then appends the item.
    QTreeWidgetItem *before = itemAt(event->position().toPoint());
    if (OnDrop)
        OnDrop(this, before);
    // Moved already: the view must not remove anything itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// --- the field wizard ---------------------------------------------------------------------------------

Tw_wiz_select_excel_field::Tw_wiz_select_excel_field(QWidget *parent) : Tw_wiz_form(parent)
{
    // The static's initialiser runs once per process, with the first dialog; the comma expression
    // only gives it a value to hold.
    static const bool resources = (initExcelWizardResources(), true);
    (void)resources;
}

// Defined here, where the included ui header makes the form class complete, as deleting it
// requires.
Tw_wiz_select_excel_field::~Tw_wiz_select_excel_field() = default;

QTreeWidget *Tw_wiz_select_excel_field::SelectedList() const
{
    return ui->lv_fields;
}
QTreeWidget *Tw_wiz_select_excel_field::RestList() const
{
    return ui->lv_rest;
}

void Tw_wiz_select_excel_field::LoadResource()
{
    ui = std::make_unique<Ui::w_wiz_select_excel_field>();
    ui->setupUi(this);
    connect(ui->b_add, &QPushButton::clicked, this, [this] { AddCurrent(); });
    connect(ui->b_addall, &QPushButton::clicked, this, [this] { AddAll(); });
    connect(ui->b_removeall, &QPushButton::clicked, this, [this] { RemoveAll(); });
    connect(ui->b_remove, &QPushButton::clicked, this, [this] { RemoveCurrent(); });
    // The codes passed to NavigationClick: 0 next, 1 back, 2 finish, 3 cancel.
    connect(ui->b_back, &QPushButton::clicked, this, [this] { NavigationClick(1); });
    connect(ui->b_next, &QPushButton::clicked, this, [this] { NavigationClick(0); });
    connect(ui->b_finish, &QPushButton::clicked, this, [this] { NavigationClick(2); });
    connect(ui->b_cancel, &QPushButton::clicked, this, [this] { NavigationClick(3); });
    for (TExcelFieldList *list : {ui->lv_fields, ui->lv_rest}) {
        // A drag takes the current item alone, even when several are selected; the buttons move
        // the whole selection.
        list->OnDragStart = [this](TExcelFieldList *l) { DragStart(l, l->currentItem()); };
        list->OnDrop = [this](TExcelFieldList *l, QTreeWidgetItem *before) { DropBefore(l, before); };
        // This signal also fires for changes made by the code, hence the m_filling check in
        // captionEdited.
        connect(list, &QTreeWidget::itemChanged, this, &Tw_wiz_select_excel_field::captionEdited);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint &pos) { popup(list, pos); });
        list->setIconSize(QSize(16, 16));
    }
    connect(ui->lv_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { ToggleMark(item); });
    QAction *browse = ui->fe_xlsfilename->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                    QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("act_xlsbrowse"));
    connect(browse, &QAction::triggered, this, [this] { BrowseFile(); });
    // SetupFor repeats this once it has the flags that choose the first column's title.
    applyLanguageTexts();
}

void Tw_wiz_select_excel_field::applyLanguageTexts()
{
    const bool en = english();
    const QString first = (m_flags & 1) ? (en ? QStringLiteral("Excel column") : QStringLiteral("Excelspalte"))
                                        : (en ? QStringLiteral("Column") : QStringLiteral("Spalte"));
    const QString second = en ? QStringLiteral("Column") : QStringLiteral("Programmspalte");
    for (QTreeWidget *list : {static_cast<QTreeWidget *>(ui->lv_fields), static_cast<QTreeWidget *>(ui->lv_rest)})
        list->setHeaderLabels({first, second});
}

bool Tw_wiz_select_excel_field::pageAvailable(int page) const
{
    // The caller's own page needs its callback and the database page the
    // Access kind; neither is offered, so only the field page remains.
    return page == kFieldPage;
}

void Tw_wiz_select_excel_field::SetupFor(TutlSimplyGenerator *generator, quint8 kindFlags)
{
    m_gen = generator;
    m_flags = kindFlags;
    if (!(m_flags & 1))
        SetCaption(english() ? QStringLiteral("Wizard") : QStringLiteral("Assistent"));
    applyLanguageTexts();
    const bool wantsFile = m_flags & 0x20;
    ui->lbl_xlsfilename->setVisible(wantsFile);
    ui->fe_xlsfilename->setVisible(wantsFile);
    // fillFieldPage puts this into the edit even when the edit is hidden, so leavePage hands the
    // kept name back instead of an empty one.
    m_fileName = generator ? generator->SaveFileName : QString();
    // Standing before the first page lets the forward step below find page 0 onwards. Generator,
    // flags and file name must be set by now, because that step fills the page.
    m_pageIndex = -1;
    PageStep(0);
}

// Goes to the nearest available page, forward for 0 and back for 1; any other value just refreshes
// the buttons. When no page is found the index stays and the lists are not refilled, so the user's
// arrangement is kept.
void Tw_wiz_select_excel_field::PageStep(int direction)
{
    if (direction == 0 || direction == 1) {
        const int step = direction == 0 ? 1 : -1;
        for (int p = m_pageIndex + step; p >= 0 && p < kPageCount; p += step)
            if (pageAvailable(p)) {
                m_pageIndex = p;
                if (p == kFieldPage)
                    fillFieldPage();
                break;
            }
    }
    // Back and next are enabled if an available page lies on that side, and finish when none
    // follows. With the field page alone, back and next are off and finish is on.
    bool before = false, after = false;
    for (int p = 0; p < kPageCount; ++p)
        if (pageAvailable(p)) {
            before |= p < m_pageIndex;
            after |= p > m_pageIndex;
        }
    ui->b_back->setEnabled(before);
    ui->b_next->setEnabled(after);
    ui->b_finish->setEnabled(!after);
}

// Gives null for a null item and for one without a stored field, so callers test the result and
// not the item. The item does not own the field.
TField *Tw_wiz_select_excel_field::fieldOf(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<TField *>(item->data(0, kFieldRole).value<quintptr>()) : nullptr;
}

int Tw_wiz_select_excel_field::TypeImage(TField *field)
{
    if (!field)
        return 0;
    switch (field->DataType()) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
        return 3;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return 2;
    case ftBoolean:
        return 1;
    default:
        break;
    }
    // Yes/no values may also be kept in integer fields; their data type does not tell, the field's
    // option does.
    if (auto *k = qobject_cast<TkvcIntegerField *>(field); k && (k->kvcOptions() & kfoBoolean))
        return 1;
    return 0;
}

QTreeWidgetItem *Tw_wiz_select_excel_field::makeItem(TField *field)
{
    // Column 0 is the header that goes into the workbook and can be renamed; column 1 shows the
    // field's own label for reference. m_gen must be set.
    auto *item = new QTreeWidgetItem({m_gen->Header(field), field->DisplayLabel()});
    item->setData(0, kFieldRole, QVariant::fromValue(quintptr(field)));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    showImage(item);
    return item;
}

void Tw_wiz_select_excel_field::showImage(QTreeWidgetItem *item)
{
    TField *f = fieldOf(item);
    const bool marked = f && m_gen && m_gen->IsMarked(f);
    const int image = TypeImage(f) + (marked ? 4 : 0);
    // Restored rather than set to false, because fillFieldPage calls this through makeItem with
    // the flag already on and needs it to stay on.
    const bool was = m_filling;
    // A new image is no edit of the caption.
    m_filling = true;
    item->setData(0, ImageRole, image);
    item->setIcon(0, typeIcon(image, marked));
    m_filling = was;
}

void Tw_wiz_select_excel_field::ToggleMark(QTreeWidgetItem *item)
{
    TField *f = fieldOf(item);
    // Marks can be toggled in the list of chosen columns only; an item of the other list has no
    // index here.
    if (!f || !m_gen || ui->lv_fields->indexOfTopLevelItem(item) < 0 || (f->Tag() & kFieldTagMarkLocked))
        return;
    m_gen->SetMarked(f, !m_gen->IsMarked(f));
    showImage(item);
}

void Tw_wiz_select_excel_field::BrowseFile()
{
    const bool en = english();
    TSaveDialog dialog(this);
    dialog.Title = en ? QStringLiteral("Excel document") : QStringLiteral("Excel-Dokument");
    // The export writes the workbook format of today's spreadsheets.
    dialog.Filter = en ? QStringLiteral("Excel sheet|*.xlsx") : QStringLiteral("Excel Arbeitsmappe|*.xlsx");
    dialog.DefaultExt = QStringLiteral("xlsx");
    dialog.FileName = unquotedFileName(ui->fe_xlsfilename->text());
    // A cancelled dialog leaves the edit as it was. The new name reaches the generator in
    // leavePage.
    if (dialog.Execute(this))
        ui->fe_xlsfilename->setText(QDir::toNativeSeparators(dialog.FileName));
}

void Tw_wiz_select_excel_field::fillFieldPage()
{
    m_filling = true;
    ui->lv_fields->clear();
    ui->lv_rest->clear();
    // clear() has deleted the items, so a remembered drag item would point to freed memory.
    m_dragSource = 0;
    m_dragItem = nullptr;
    if (m_gen) {
        const std::vector<TField *> offered = m_gen->OfferedFields();
        // An earlier choice sets the content and order of the first list, and the offered fields
        // outside it go to the second. With A, B, C offered and C, A selected, the lists show C, A
        // and B. Without a choice, the unselected bit in each field's tag decides.
        if (!m_gen->SelectedFields.empty()) {
            for (TField *f : m_gen->SelectedFields)
                ui->lv_fields->addTopLevelItem(makeItem(f));
            for (TField *f : offered)
                if (std::find(m_gen->SelectedFields.begin(), m_gen->SelectedFields.end(), f)
                    == m_gen->SelectedFields.end())
                    ui->lv_rest->addTopLevelItem(makeItem(f));
        } else {
            for (TField *f : offered)
                ((f->Tag() & kFieldTagUnselected) ? ui->lv_rest : ui->lv_fields)->addTopLevelItem(makeItem(f));
        }
    }
    ui->fe_xlsfilename->setText(m_fileName);
    for (QTreeWidget *list : {static_cast<QTreeWidget *>(ui->lv_fields), static_cast<QTreeWidget *>(ui->lv_rest)}) {
        list->resizeColumnToContents(0);
        list->resizeColumnToContents(1);
    }
    m_filling = false;
}

void Tw_wiz_select_excel_field::leavePage()
{
    if (m_pageIndex != kFieldPage || !m_gen)
        return;
    const QString name = unquotedFileName(ui->fe_xlsfilename->text());
    m_fileName = name;
    m_gen->SaveFileName = name;
    // Rebuilt from the rows from top to bottom, so the list order becomes the column order of the
    // export.
    m_gen->SelectedFields.clear();
    for (int i = 0; i < ui->lv_fields->topLevelItemCount(); ++i)
        if (TField *f = fieldOf(ui->lv_fields->topLevelItem(i)))
            m_gen->SelectedFields.push_back(f);
}

void Tw_wiz_select_excel_field::NavigationClick(int direction)
{
    // Cancel returns before leavePage, so the generator keeps its previous selection and file
    // name.
    if (direction == 3) {
        SetModalResult(mrCancel);
        return;
    }
    leavePage();
    // For finish, code 2, this moves to no page.
    PageStep(direction);
    if (direction == 2)
        SetModalResult(mrYes);
}

void Tw_wiz_select_excel_field::moveItems(QTreeWidget *from, QTreeWidget *to, bool all)
{
    // Collected first, since taking items out while walking the list would shift the indexes still
    // to be visited.
    std::vector<QTreeWidgetItem *> moving;
    for (int i = 0; i < from->topLevelItemCount(); ++i)
        if (all || from->topLevelItem(i)->isSelected())
            moving.push_back(from->topLevelItem(i));
    // With nothing selected, the add and remove buttons fall back to the current item.
    if (moving.empty() && !all && from->currentItem())
        moving.push_back(from->currentItem());
    // Stays fixed during the loop: moving A and C into a list of two puts C at 2, then A at 2,
    // which pushes C to 3.
    const int at = to->topLevelItemCount();
    // From the last to the first, each inserted at the old end: the order stays.
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
        QTreeWidgetItem *item = from->takeTopLevelItem(from->indexOfTopLevelItem(*it));
        item->setSelected(false);
        to->insertTopLevelItem(at, item);
    }
}

void Tw_wiz_select_excel_field::AddCurrent()
{
    moveItems(ui->lv_rest, ui->lv_fields, false);
}
void Tw_wiz_select_excel_field::AddAll()
{
    moveItems(ui->lv_rest, ui->lv_fields, true);
}
void Tw_wiz_select_excel_field::RemoveAll()
{
    moveItems(ui->lv_fields, ui->lv_rest, true);
}
void Tw_wiz_select_excel_field::RemoveCurrent()
{
    moveItems(ui->lv_fields, ui->lv_rest, false);
}

void Tw_wiz_select_excel_field::DragStart(QTreeWidget *list, QTreeWidgetItem *item)
{
    // 1 is the list of chosen columns, 2 the list of the rest, 0 no drag that DropBefore would act
    // on.
    m_dragSource = list == ui->lv_fields ? 1 : list == ui->lv_rest ? 2 : 0;
    m_dragItem = m_dragSource ? item : nullptr;
}

void Tw_wiz_select_excel_field::DropBefore(QTreeWidget *list, QTreeWidgetItem *before)
{
    QTreeWidget *from = m_dragSource == 1 ? ui->lv_fields : m_dragSource == 2 ? ui->lv_rest : nullptr;
    QTreeWidgetItem *item = m_dragItem;
    // Cleared before the checks, so a refused drop also ends the drag and a later one cannot reuse
    // the item.
    m_dragSource = 0;
    m_dragItem = nullptr;
    if (!from || !item || item == before || from->indexOfTopLevelItem(item) < 0)
        return;
    from->takeTopLevelItem(from->indexOfTopLevelItem(item));
    // Looked up after the item is taken out, so the index is right within one list too. In A, B,
    // C, D with A dropped on C, C is then at 1 and the result is B, A, C, D.
    const int at = before ? list->indexOfTopLevelItem(before) : -1;
    list->insertTopLevelItem(at < 0 ? list->topLevelItemCount() : at, item);
    list->setCurrentItem(item);
}

void Tw_wiz_select_excel_field::captionEdited(QTreeWidgetItem *item, int column)
{
    if (m_filling || column != 0 || !m_gen)
        return;
    TField *f = fieldOf(item);
    if (!f)
        return;
    const QString text = item->text(0).trimmed();
    if (text.isEmpty()) {
        // A column needs a header: the old one comes back.
        m_filling = true;
        item->setText(0, m_gen->Header(f));
        m_filling = false;
        return;
    }
    // Stored for fields of either list, so a column renamed among the rest keeps its header when
    // it is added later.
    m_gen->SetHeader(f, text);
}

void Tw_wiz_select_excel_field::DiscardItem(QTreeWidget *list, QTreeWidgetItem *item)
{
    TField *f = fieldOf(item);
    if (!f || !m_gen)
        return;
    m_gen->Discard(f);
    // takeTopLevelItem passes ownership to the caller, so the item has to be deleted here.
    delete list->takeTopLevelItem(list->indexOfTopLevelItem(item));
}

void Tw_wiz_select_excel_field::SetViewStyle(QTreeWidget *list, int style)
{
    // Small icons and list show the headers alone; details adds the column
    // of the program's field names and the list's header bar.
    list->setHeaderHidden(style != 2);
    // Style 2 is details; 0 and 1 give the same view.
    list->setColumnHidden(1, style != 2);
}

void Tw_wiz_select_excel_field::popup(QTreeWidget *list, const QPoint &pos)
{
    // Null on the empty area below the rows; the view styles can still be chosen there, and
    // discard is disabled.
    QTreeWidgetItem *item = list->itemAt(pos);
    QMenu menu(this);
    menu.addAction(ui->mnu_SmallIcons);
    menu.addAction(ui->mnu_List);
    menu.addAction(ui->mnu_Details);
    menu.addSeparator();
    menu.addAction(ui->mnu_Discard);
    ui->mnu_Discard->setEnabled(item != nullptr);
    // Returns null when the menu is dismissed, and then no branch below applies. The actions
    // belong to the form and outlive this local menu.
    QAction *chosen = menu.exec(list->viewport()->mapToGlobal(pos));
    if (chosen == ui->mnu_SmallIcons)
        SetViewStyle(list, 0);
    else if (chosen == ui->mnu_List)
        SetViewStyle(list, 1);
    else if (chosen == ui->mnu_Details)
        SetViewStyle(list, 2);
    else if (chosen == ui->mnu_Discard && item)
        DiscardItem(list, item);
}
