#include "common/utlExcelWizard.h"

#include "common/utlExcelGenerator.h"
#include "common2/core/utlLocalize.h"
#include "platform/win/MessageBoxService.h"
#include "ui_utlExcelWizard.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>

// The dialog's translation table, linked in from a static library.
static void initExcelWizardResources()
{
    Q_INIT_RESOURCE(utlExcelWizard);
}

namespace {
const QString kFieldMime = QStringLiteral("application/x-tessaro-excel-field");
constexpr int kFieldRole = Qt::UserRole + 1;

bool english()
{
    return GetCurrentLanguage() == 9;
}
} // namespace

// --- wizard base ----------------------------------------------------------------------------------

Tw_wiz_form::Tw_wiz_form(QWidget *parent) : TkvcEachForm(parent)
{
    SetPosition(poMainFormCenter);
}

Tw_wiz_form::~Tw_wiz_form() = default;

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
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

void TExcelFieldList::startDrag(Qt::DropActions)
{
    // The wizard moves the item itself; the drag only carries the notice.
    if (!currentItem())
        return;
    if (OnDragStart)
        OnDragStart(this);
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(kFieldMime, QByteArray());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void TExcelFieldList::dragEnterEvent(QDragEnterEvent *event)
{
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
    static const bool resources = (initExcelWizardResources(), true);
    (void)resources;
}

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
    connect(ui->b_back, &QPushButton::clicked, this, [this] { NavigationClick(1); });
    connect(ui->b_next, &QPushButton::clicked, this, [this] { NavigationClick(0); });
    connect(ui->b_finish, &QPushButton::clicked, this, [this] { NavigationClick(2); });
    connect(ui->b_cancel, &QPushButton::clicked, this, [this] { NavigationClick(3); });
    for (TExcelFieldList *list : {ui->lv_fields, ui->lv_rest}) {
        list->OnDragStart = [this](TExcelFieldList *l) { DragStart(l, l->currentItem()); };
        list->OnDrop = [this](TExcelFieldList *l, QTreeWidgetItem *before) { DropBefore(l, before); };
        connect(list, &QTreeWidget::itemChanged, this, &Tw_wiz_select_excel_field::captionEdited);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint &pos) { popup(list, pos); });
    }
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
    m_fileName = generator ? generator->SaveFileName : QString();
    m_pageIndex = -1;
    PageStep(0);
}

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

TField *Tw_wiz_select_excel_field::fieldOf(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<TField *>(item->data(0, kFieldRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem *Tw_wiz_select_excel_field::makeItem(TField *field)
{
    auto *item = new QTreeWidgetItem({m_gen->Header(field), field->DisplayLabel()});
    item->setData(0, kFieldRole, QVariant::fromValue(quintptr(field)));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    return item;
}

void Tw_wiz_select_excel_field::fillFieldPage()
{
    m_filling = true;
    ui->lv_fields->clear();
    ui->lv_rest->clear();
    m_dragSource = 0;
    m_dragItem = nullptr;
    if (m_gen) {
        const std::vector<TField *> offered = m_gen->OfferedFields();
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
    QString name = ui->fe_xlsfilename->text();
    if (name.startsWith(QLatin1Char('"'))) {
        name.remove(0, 1);
        if (!name.isEmpty())
            name.chop(1);
    }
    m_fileName = name;
    m_gen->SaveFileName = name;
    m_gen->SelectedFields.clear();
    for (int i = 0; i < ui->lv_fields->topLevelItemCount(); ++i)
        if (TField *f = fieldOf(ui->lv_fields->topLevelItem(i)))
            m_gen->SelectedFields.push_back(f);
}

void Tw_wiz_select_excel_field::NavigationClick(int direction)
{
    if (direction == 3) {
        SetModalResult(mrCancel);
        return;
    }
    leavePage();
    PageStep(direction);
    if (direction == 2)
        SetModalResult(mrYes);
}

void Tw_wiz_select_excel_field::moveItems(QTreeWidget *from, QTreeWidget *to, bool all)
{
    std::vector<QTreeWidgetItem *> moving;
    for (int i = 0; i < from->topLevelItemCount(); ++i)
        if (all || from->topLevelItem(i)->isSelected())
            moving.push_back(from->topLevelItem(i));
    if (moving.empty() && !all && from->currentItem())
        moving.push_back(from->currentItem());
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
    m_dragSource = list == ui->lv_fields ? 1 : list == ui->lv_rest ? 2 : 0;
    m_dragItem = m_dragSource ? item : nullptr;
}

void Tw_wiz_select_excel_field::DropBefore(QTreeWidget *list, QTreeWidgetItem *before)
{
    QTreeWidget *from = m_dragSource == 1 ? ui->lv_fields : m_dragSource == 2 ? ui->lv_rest : nullptr;
    QTreeWidgetItem *item = m_dragItem;
    m_dragSource = 0;
    m_dragItem = nullptr;
    if (!from || !item || item == before || from->indexOfTopLevelItem(item) < 0)
        return;
    from->takeTopLevelItem(from->indexOfTopLevelItem(item));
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
    m_gen->SetHeader(f, text);
}

void Tw_wiz_select_excel_field::DiscardItem(QTreeWidget *list, QTreeWidgetItem *item)
{
    TField *f = fieldOf(item);
    if (!f || !m_gen)
        return;
    m_gen->Discard(f);
    delete list->takeTopLevelItem(list->indexOfTopLevelItem(item));
}

void Tw_wiz_select_excel_field::SetViewStyle(QTreeWidget *list, int style)
{
    // Small icons and list show the headers alone; details adds the column
    // of the program's field names and the list's header bar.
    list->setHeaderHidden(style != 2);
    list->setColumnHidden(1, style != 2);
}

void Tw_wiz_select_excel_field::popup(QTreeWidget *list, const QPoint &pos)
{
    QTreeWidgetItem *item = list->itemAt(pos);
    QMenu menu(this);
    menu.addAction(ui->mnu_SmallIcons);
    menu.addAction(ui->mnu_List);
    menu.addAction(ui->mnu_Details);
    menu.addSeparator();
    menu.addAction(ui->mnu_Discard);
    ui->mnu_Discard->setEnabled(item != nullptr);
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
