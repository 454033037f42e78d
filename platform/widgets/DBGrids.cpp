#include "platform/widgets/DBGrids.h"

#include "platform/win/MessageBoxService.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

// =====================================================================================
// The grid's link to its data source
// =====================================================================================
class TwwDBGrid::Link : public TDataLink
{
public:
    explicit Link(TwwDBGrid *grid) : m_grid(grid) {}
    bool destroying = false;

protected:
    void ActiveChanged() override
    {
        if (destroying)
            return;
        m_grid->activeChanged();
        MarkOpenFollowed(DataSet() && DataSet()->Active());
    }
    void DataSetChanged() override
    {
        if (!destroying)
            m_grid->dataSetChanged();
    }
    void DataSetScrolled(int distance) override
    {
        if (!destroying && distance != 0)
            m_grid->dataSetScrolled();
    }
    void LayoutChanged() override
    {
        // An opening dataset sends its new state and then its layout: the
        // columns and rows built for the state are not built (and the grid
        // not reset and repainted) a second time for the same opening.
        if (LayoutRepeatsOpen() || destroying)
            return;
        m_grid->activeChanged();
    }
    void RecordChanged(TField *) override
    {
        if (!destroying)
            m_grid->recordChanged();
    }
    void EditingChanged() override
    {
        if (!destroying)
            m_grid->recordChanged();
    }

private:
    TwwDBGrid *m_grid;
};

// =====================================================================================
// Model
// =====================================================================================
TwwDBGridModel::TwwDBGridModel(TwwDBGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

int TwwDBGridModel::DataSetRows() const
{
    TDataSet *ds = m_grid->DataSet();
    if (!ds || !ds->Active())
        return 0;
    return ds->rowCount() + (ds->insertRow() >= 0 ? 1 : 0);
}

int TwwDBGridModel::LoadedRows() const
{
    TDataSet *ds = m_grid->DataSet();
    if (!ds || !ds->Active())
        return 0;
    // The rows read so far: the rest of the result is read as the view asks for more.
    return ds->loadedRowCount() + (ds->insertRow() >= 0 ? 1 : 0);
}

int TwwDBGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::min(m_fetched, LoadedRows());
}

int TwwDBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid->DataColumnCount();
}

bool TwwDBGridModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid())
        return false;
    TDataSet *ds = m_grid->DataSet();
    return m_fetched < LoadedRows() || (ds && ds->Active() && ds->HasMoreRows());
}

void TwwDBGridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    TDataSet *ds = m_grid->DataSet();
    if (ds && ds->Active())
        ds->EnsureRows(m_fetched + BatchSize);
    const int total = LoadedRows();
    if (m_fetched >= total)
        return;
    const int more = std::min(BatchSize, total - m_fetched);
    beginInsertRows(QModelIndex(), m_fetched, m_fetched + more - 1);
    m_fetched += more;
    endInsertRows();
}

void TwwDBGridModel::FetchUpTo(int row)
{
    TDataSet *ds = m_grid->DataSet();
    if (ds && ds->Active())
        ds->EnsureRows(row + 1);
    const int total = LoadedRows();
    if (row < m_fetched || m_fetched >= total)
        return;
    // Whole batches, so that scrolling on from there stays smooth.
    int target = std::min(total, ((row / BatchSize) + 1) * BatchSize);
    beginInsertRows(QModelIndex(), m_fetched, target - 1);
    m_fetched = target;
    endInsertRows();
}

void TwwDBGridModel::Reset()
{
    beginResetModel();
    TDataSet *ds = m_grid->DataSet();
    const int total = LoadedRows();
    int want = std::max(m_fetched, BatchSize);
    const int current = ds ? m_grid->CurrentViewRow() : -1;
    if (current >= want)
        want = ((current / BatchSize) + 1) * BatchSize;
    m_fetched = std::min(total, want);
    m_indicatorRow = current;
    endResetModel();
}

int TwwDBGridModel::IndicatorMoved(int row)
{
    const int old = m_indicatorRow;
    m_indicatorRow = row;
    return old;
}

void TwwDBGridModel::RowChanged(int row)
{
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TwwDBGridModel::HeaderChanged()
{
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

namespace {
// The colours the grid's colour event gives a cell: one call answers both
// the background and the text colour.
bool cellColours(TwwDBGrid *grid, const QModelIndex &index, TField *field, int dataRow, QColor &background,
                 QColor &foreground)
{
    if (!grid->OnCalcCellColors)
        return false;
    TGridDrawState state = 0;
    if (index.row() == grid->CurrentViewRow()) {
        state |= gdSelected;
        if (index.column() == grid->currentIndex().column() && grid->hasFocus())
            state |= gdFocused;
    }
    TBrush brush;
    TFont font;
    grid->SetDrawingRow(dataRow);
    const auto drawn = qScopeGuard([grid] { grid->SetDrawingRow(-1); });
    grid->OnCalcCellColors(grid, field, state, true, brush, font);
    background = ColorToQColor(brush.Color);
    foreground = ColorToQColor(font.Color);
    return true;
}
} // namespace

TField *TwwDBGridModel::cellField(const QModelIndex &index) const
{
    TDataSet *ds = m_grid->DataSet();
    if (!index.isValid() || !ds || !ds->Active() || index.row() >= LoadedRows())
        return nullptr;
    return m_grid->ColumnField(index.column());
}

QString TwwDBGridModel::cellText(TField *field, int dataRow) const
{
    // The new record has no row yet: its fields show it.
    return dataRow < 0 ? field->DisplayText() : m_grid->DataSet()->displayTextAt(dataRow, field->Index());
}

QVariant TwwDBGridModel::data(const QModelIndex &index, int role) const
{
    TField *field = cellField(index);
    if (!field)
        return QVariant();
    const int dataRow = m_grid->DataRowOf(index.row());
    const auto cellText = [&] { return this->cellText(field, dataRow); };
    // A check-box column ("field;CheckBox;checked;unchecked") shows its state as a box.
    QString checkedValues, uncheckedValues;
    const auto checkColumn = [&] {
        return m_grid->CheckBoxValues(field->FieldName(), checkedValues, uncheckedValues);
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return checkColumn() ? QVariant() : QVariant(cellText());
    case Qt::CheckStateRole:
        if (!checkColumn())
            return QVariant();
        return cellText().compare(checkedValues, Qt::CaseInsensitive) == 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: return int(field->Alignment() | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        QColor background, foreground;
        if (!cellColours(m_grid, index, field, dataRow, background, foreground))
            return QVariant();
        return role == Qt::BackgroundRole ? background : foreground;
    }
    default: return QVariant();
    }
}

void TwwDBGridModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    // A painted cell asks for all its roles at once: the colour event then
    // runs once for both colours instead of once for each.
    bool coloured = false, hasColours = false;
    QColor background, foreground;
    for (QModelRoleData &roleData : roleDataSpan) {
        const int role = roleData.role();
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole) {
            roleData.setData(data(index, role));
            continue;
        }
        if (!coloured) {
            coloured = true;
            TField *field = cellField(index);
            hasColours =
                field && cellColours(m_grid, index, field, m_grid->DataRowOf(index.row()), background, foreground);
        }
        roleData.setData(!hasColours ? QVariant() : role == Qt::BackgroundRole ? background : foreground);
    }
}

Qt::ItemFlags TwwDBGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    TField *field = index.isValid() ? m_grid->ColumnField(index.column()) : nullptr;
    if (!field || !m_grid->CellEditing())
        return f;
    QString checked, unchecked;
    if (m_grid->CheckBoxValues(field->FieldName(), checked, unchecked))
        return f | Qt::ItemIsUserCheckable;
    if (m_grid->HasColumnEditor(field->FieldName()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TwwDBGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Editors write their fields themselves; only the check boxes come here.
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    return m_grid->setCellChecked(index, value.toInt() == Qt::Checked);
}

QVariant TwwDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) {
            TDataSet *ds = m_grid->DataSet();
            return ds && section == m_grid->CurrentViewRow() ? QStringLiteral("\u25B6") : QString();
        }
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return m_grid->ColumnTitle(section);
    if (role == Qt::DecorationRole && m_grid->OnCalcTitleImage && m_grid->TitleImageList()) {
        int image = -1;
        m_grid->OnCalcTitleImage(m_grid, m_grid->ColumnField(section), image);
        if (image >= 0)
            return m_grid->TitleImageList()->Icon(image);
    }
    return QVariant();
}

// =====================================================================================
// Cell editors: the column's own data-aware control stands in the cell
// =====================================================================================
class TwwDBGridDelegate : public QStyledItemDelegate
{
public:
    explicit TwwDBGridDelegate(TwwDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return m_grid->makeCellEditor(parent, index);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_grid->paintPlainCell(painter, option, index))
            QStyledItemDelegate::paint(painter, option, index);
    }
    // The editor is bound to the field: nothing to hand over either way.
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

private:
    TwwDBGrid *m_grid;
};

// The record indicator column. It has a fixed width, which is its size
// hint: QHeaderView would otherwise measure the texts of up to 200 rows
// after every reset and every move of the record, for a width that the
// fixed column does not take.
class TwwDBGridIndicator : public QHeaderView
{
public:
    explicit TwwDBGridIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}
    QSize sizeHint() const override
    {
        if (minimumWidth() == maximumWidth())
            return QSize(maximumWidth(), defaultSectionSize());
        return QHeaderView::sizeHint();
    }
};

// =====================================================================================
// Plain cells
// =====================================================================================
// Most cells of a grid are one line of text that fits. The style lays every
// cell's text out for its place, its fit and its drawing (three text layouts
// a cell, most of the time a grid takes to paint). For the styles whose item
// cells are drawn as below (the background or the selection over the whole
// cell, the text in its alignment within the style's text margin, clipped to
// the cell), such a cell is drawn with one measure and one drawText in the
// colours and font the style would take. Everything else goes to the style:
// check boxes, the focused, hovered or edited cell, texts that do not fit
// (the style then cuts them at a word), line breaks and control characters,
// right-to-left text, characters the grid's font lacks, and style sheets.
struct TwwDBGrid::PlainCells
{
    explicit PlainCells(const TwwDBGrid &grid)
        : font(grid.font()), metrics(font), intMetrics(font), ascent(metrics.ascent()),
          lineHeight(int(std::ceil(metrics.ascent() + metrics.descent())))
    {
        const QStyle *style = grid.style();
        const QString name = style->name();
        usable = !grid.testAttribute(Qt::WA_StyleSheet) && !style->inherits("QStyleSheetStyle")
                 && grid.layoutDirection() == Qt::LeftToRight
                 && (name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
                     || name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0);
        if (!usable)
            return;
        margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        enabled = grid.isEnabled();
        columns.resize(size_t(std::max(0, grid.DataColumnCount())));
    }

    struct Column
    {
        bool known = false;
        TField *field = nullptr; // nullptr: the column is not plain
        Qt::Alignment alignment;
    };
    // The column's field and alignment, found once a paint.
    const Column *column(const TwwDBGrid &grid, int c)
    {
        if (c < 0 || size_t(c) >= columns.size())
            return nullptr;
        Column &col = columns[size_t(c)];
        if (!col.known) {
            col.known = true;
            TField *field = grid.ColumnField(c);
            QString checked, unchecked;
            if (field && !grid.CheckBoxValues(field->FieldName(), checked, unchecked)) {
                col.alignment = QStyle::visualAlignment(Qt::LeftToRight, field->Alignment() | Qt::AlignVCenter);
                if (!(col.alignment & Qt::AlignJustify))
                    col.field = field;
            }
        }
        return col.field ? &col : nullptr;
    }

    // True when the text is one line the grid's font draws as it stands;
    // `latin1` tells whether all its characters are of Latin-1.
    bool plainLine(const QString &text, bool &latin1)
    {
        latin1 = true;
        if (text.isEmpty())
            return true;
        if (text.back() == QLatin1Char(' ') || text.front() == QLatin1Char(' '))
            return false;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u < 0x20 || (u >= 0x7F && u < 0xA0))
                return false;
            if (u >= 0x100) {
                latin1 = false;
                if (ch.isSurrogate() || ch.isSpace() || (u >= 0x0590 && u < 0x0900) || (u >= 0xFB1D && u < 0xFE00)
                    || (u >= 0xFE70 && u < 0xFF00))
                    return false;
            }
            if (!inFont(u))
                return false;
        }
        return true;
    }

    bool inFont(char16_t u)
    {
        if (u < 0x100) {
            if (!latin1Known[u]) {
                latin1Known[u] = true;
                latin1InFont[u] = intMetrics.inFont(QChar(u));
            }
            return latin1InFont[u];
        }
        for (const auto &[c, in] : fontHas)
            if (c == u)
                return in;
        const bool in = intMetrics.inFont(QChar(u));
        fontHas.emplace_back(u, in);
        return in;
    }

    // True when a text of this many Latin-1 characters surely fits the
    // width without measuring it: each character at most the widest
    // Latin-1 character of the font, and a pixel more for the pairs the font
    // moves apart.
    bool surelyFits(qsizetype length, int width)
    {
        if (widestLatin1 < 0) {
            widestLatin1 = 0;
            for (char16_t u = 0x20; u < 0x100; ++u)
                if (u < 0x7F || u >= 0xA0)
                    widestLatin1 = std::max(widestLatin1, metrics.horizontalAdvance(QChar(u)));
        }
        return qreal(length) * (widestLatin1 + 1) <= width;
    }

    bool usable = false;
    bool enabled = true;
    int margin = 0;
    QFont font;
    QFontMetricsF metrics;
    QFontMetrics intMetrics;
    qreal ascent;
    int lineHeight;
    std::vector<Column> columns;
    std::vector<std::pair<char16_t, bool>> fontHas;
    bool latin1Known[256] = {};
    bool latin1InFont[256] = {};
    qreal widestLatin1 = -1;
    const QPainter *fontSetOn = nullptr;
};

void TwwDBGrid::paintEvent(QPaintEvent *event)
{
    {
        PlainCells cells(*this);
        m_plainCells = &cells;
        const auto painted = qScopeGuard([this] { m_plainCells = nullptr; });
        QTableView::paintEvent(event);
    }
    // The grid's own grid style (no pen for the table view) stands for solid
    // lines it draws itself; another style set on it is the table view's.
    if (showGrid() && gridStyle() == Qt::NoPen)
        paintGridLines(event->region());
}

// The table view draws its grid lines with the pen, which the raster engine
// strokes one pixel after the other: a fifth to a quarter of the
// instructions of a drawing of a grid went to its lines. An opaque line is one rectangle filled, in the
// same pixels: the row lines across each painted rectangle at the bottom
// of each row, the column lines down it at the right of each column (the
// left in right-to-left), as the table view places them.
void TwwDBGrid::paintGridLines(const QRegion &region)
{
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *cols = horizontalHeader();
    if (rows->count() == 0 || cols->count() == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rightToLeft = isRightToLeft();
    const bool filled = colour.alpha() == 255;
    const bool alwaysFirstLines = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    QPainter painter(viewport());
    painter.setPen(QPen(colour, 1, Qt::SolidLine));
    const auto line = [&](int x1, int y1, int x2, int y2) {
        if (filled)
            painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colour);
        else
            painter.drawLine(QLineF(x1, y1, x2, y2).translated(0.5, 0.5));
    };
    const int lastX = cols->length() - cols->offset() - (rightToLeft ? 0 : 1);
    const int lastY = rows->length() - rows->offset() - 1;
    for (QRect area : region) {
        area.setBottom(std::min(area.bottom(), lastY));
        if (rightToLeft)
            area.setLeft(std::max(area.left(), viewport()->width() - lastX));
        else
            area.setRight(std::min(area.right(), lastX));
        if (!area.isValid())
            continue;
        int left = cols->visualIndexAt(area.left());
        int right = cols->visualIndexAt(area.right());
        if (rightToLeft)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = cols->count() - 1;
        int bottom = rows->visualIndexAt(area.bottom());
        if (bottom == -1)
            bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(area.top());
        if (top == -1 || top > bottom)
            continue;
        while (bottom > 0 && rows->isSectionHidden(rows->logicalIndex(bottom)))
            --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row))
                continue;
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            line(area.left(), y, area.right(), y);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int col = cols->logicalIndex(visual);
            if (cols->isSectionHidden(col))
                continue;
            const int x = columnViewportPosition(col) + (rightToLeft ? 0 : columnWidth(col) - 1);
            line(x, area.top(), x, area.bottom());
        }
        // Styles that want them draw the lines before the first row and
        // column when their titles are hidden.
        if (alwaysFirstLines && cols->isHidden() && !rows->isSectionHidden(rows->logicalIndex(top))) {
            const int y = rowViewportPosition(rows->logicalIndex(top));
            line(area.left(), y, area.right(), y);
        }
        if (alwaysFirstLines && rows->isHidden() && !cols->isSectionHidden(cols->logicalIndex(left))) {
            const int col = cols->logicalIndex(left);
            const int x = columnViewportPosition(col) + (rightToLeft ? 0 : columnWidth(col) - 1);
            line(x, area.top(), x, area.bottom());
        }
    }
}

bool TwwDBGrid::paintPlainCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    PlainCells *cells = m_plainCells;
    constexpr QStyle::State special = QStyle::State_HasFocus | QStyle::State_Editing | QStyle::State_MouseOver;
    if (!cells || !cells->usable || (option.state & special) || option.direction != Qt::LeftToRight)
        return false;
    const PlainCells::Column *column = cells->column(*this, index.column());
    TDataSet *ds = DataSet();
    if (!column || !ds || !ds->Active() || index.row() >= m_model->LoadedRows())
        return false;
    const int dataRow = DataRowOf(index.row());
    QString text = m_model->cellText(column->field, dataRow);
    bool latin1 = true;
    if (!cells->plainLine(text, latin1))
        return false;
    const QRect textRect = option.rect.adjusted(cells->margin, 0, -cells->margin, 0);
    // A text on the left needs no measure when it surely fits.
    const bool left = !(column->alignment & (Qt::AlignRight | Qt::AlignHCenter));
    qreal width = 0;
    if (!text.isEmpty()) {
        if (textRect.width() <= 0 || cells->lineHeight > textRect.height())
            return false;
        if (!left || !latin1 || !cells->surelyFits(text.size(), textRect.width()))
            width = cells->metrics.horizontalAdvance(text);
        if (width > textRect.width()) {
            // A text that wraps is cut by the style at a word.
            if (option.features & QStyleOptionViewItem::WrapText)
                return false;
            text = cells->intMetrics.elidedText(text, option.textElideMode, textRect.width());
            width = cells->metrics.horizontalAdvance(text);
            if (text.isEmpty() || width > textRect.width())
                return false;
        }
    }
    QColor background, foreground;
    const bool coloured = cellColours(this, index, column->field, dataRow, background, foreground);
    if (coloured && (!background.isValid() || !foreground.isValid()))
        return false;

    // The colour groups as the style takes them: the fill by the grid's
    // state, the text by the cell's.
    const bool active = option.state & QStyle::State_Active;
    const QPalette::ColorGroup fillGroup = !cells->enabled ? QPalette::Disabled
                                           : active        ? QPalette::Normal
                                                           : QPalette::Inactive;
    const QPalette::ColorGroup textGroup = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : active                                ? QPalette::Normal
                                                                                   : QPalette::Inactive;
    // A selected cell shows the highlight over the whole cell. One that lets
    // through is laid by the style over the cell's row and background in
    // layers of its own: such a cell is left to the style.
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        const QBrush &highlight = option.palette.brush(fillGroup, QPalette::Highlight);
        if (!highlight.isOpaque())
            return false;
        painter->fillRect(option.rect, highlight);
    } else if (coloured) {
        painter->fillRect(option.rect, background);
    }
    if (text.isEmpty())
        return true;

    const QColor pen = selected   ? option.palette.color(textGroup, QPalette::HighlightedText)
                       : coloured ? foreground
                                  : option.palette.color(textGroup, QPalette::Text);
    if (cells->fontSetOn != painter) {
        painter->setFont(cells->font);
        cells->fontSetOn = painter;
    }
    if (painter->pen().color() != pen || painter->pen().style() != Qt::SolidLine)
        painter->setPen(pen);
    // The line's place as the style's text layout finds it: aligned within
    // the text rectangle by its advance (halves in the layout's 1/64 pixel
    // steps), the line's height rounded up for the vertical alignment.
    qreal x = textRect.x();
    const qreal free = textRect.width() - width;
    if (column->alignment & Qt::AlignRight)
        x += free;
    else if (column->alignment & Qt::AlignHCenter)
        x += qreal(qRound64(free * 64) / 2) / 64;
    const int top =
        QStyle::alignedRect(Qt::LeftToRight, column->alignment, QSize(0, cells->lineHeight), textRect).top();
    painter->drawText(QPointF(x, top + cells->ascent), text);
    return true;
}

// =====================================================================================
// Grid
// =====================================================================================
TwwDBGrid::TwwDBGrid(QWidget *parent) : QTableView(parent), m_link(std::make_unique<Link>(this))
{
    m_model = new TwwDBGridModel(this);
    setModel(m_model);
    setItemDelegate(new TwwDBGridDelegate(this));
    auto *indicator = new TwwDBGridIndicator(this);
    indicator->setSectionsClickable(true);
    indicator->setHighlightSections(true);
    setVerticalHeader(indicator);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Solid lines, drawn by the grid (see paintGridLines).
    setGridStyle(Qt::NoPen);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_titleButtons && OnTitleButtonClick)
            OnTitleButtonClick(this, ColumnFieldName(section));
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (!m_syncing)
            TakeColumnWidths();
    });
}

TwwDBGrid::~TwwDBGrid()
{
    m_link->destroying = true;
}

TDataSource *TwwDBGrid::DataSource() const
{
    return m_link->DataSource();
}

void TwwDBGrid::SetDataSource(TDataSource *source)
{
    m_link->SetDataSource(source);
    activeChanged();
}

QObject *TwwDBGrid::dataSourceObject() const
{
    return DataSource();
}
void TwwDBGrid::setDataSourceObject(QObject *source)
{
    SetDataSource(qobject_cast<TDataSource *>(source));
}
TDataSet *TwwDBGrid::DataSet() const
{
    return m_link->DataSet();
}

void TwwDBGrid::SetSelected(const QStringList &lines)
{
    m_selected = lines;
    ApplySelected();
}

void TwwDBGrid::SetUseTFields(bool v)
{
    if (m_useTFields == v)
        return;
    m_useTFields = v;
    ApplySelected();
}

void LabelFieldByCaption(TField *field, const QString &caption)
{
    static const char *const kLabelFromCaption = "labelFromCaption";
    // A field whose label is its name has no label of its own.
    if (!field || (field->DisplayLabel() != field->FieldName() && !field->property(kLabelFromCaption).toBool()))
        return;
    QString label = caption;
    // A title broken after a hyphen joins again there.
    label.replace(QStringLiteral("-~"), QStringLiteral("-"));
    label.replace(QLatin1Char('~'), QLatin1Char(' '));
    label.remove(QLatin1Char('&'));
    label = label.simplified();
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    label = label.trimmed();
    if (label.isEmpty() || label == field->FieldName())
        return;
    field->SetDisplayLabel(label);
    field->setProperty(kLabelFromCaption, true);
}

int TwwDBGrid::pixelsOfWidth(int chars) const
{
    return std::max(20, chars * fontMetrics().averageCharWidth() + 8);
}

void TwwDBGrid::ApplySelected()
{
    TDataSet *ds = DataSet();
    std::vector<Column> cols;
    if (!m_useTFields && !m_selected.isEmpty()) {
        for (const QString &line : m_selected) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            Column c;
            c.fieldName = parts.value(0);
            bool ok = false;
            const int w = parts.value(1).toInt(&ok);
            c.width = ok && w > 0 ? w : 10;
            c.title = parts.size() > 2 ? parts[2] : QString();
            cols.push_back(c);
        }
    } else if (ds && ds->Active()) {
        // The column list then describes the fields' columns.
        QStringList lines;
        for (TField *f : *ds->Fields()) {
            if (!f->Visible())
                continue;
            Column c;
            c.fieldName = f->FieldName();
            c.width = std::max(1, f->DisplayWidth());
            c.title = f->DisplayLabel();
            lines << c.fieldName + QLatin1Char('\t') + QString::number(c.width) + QLatin1Char('\t') + c.title;
            cols.push_back(c);
        }
        if (m_useTFields || m_selected.isEmpty())
            m_selected = lines;
    }
    for (Column &c : cols) {
        c.field = ds && ds->Active() ? ds->FindField(c.fieldName) : nullptr;
        if (c.title.isEmpty() && c.field)
            c.title = c.field->DisplayLabel();
        if (c.title.isEmpty())
            c.title = c.fieldName;
        LabelFieldByCaption(c.field, c.title);
    }
    m_columns = std::move(cols);
    m_model->Reset();
    m_syncing = true;
    // A column is never narrower than its title: a width in characters of
    // the cells' font can fall short of the title's font, its margins and the
    // sort picture, and a cut title no longer says what the column holds.
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const int title = Options.testFlag(dgTitles) ? horizontalHeader()->sectionSizeHint(i) : 0;
        setColumnWidth(i, std::max(pixelsOfWidth(m_columns[size_t(i)].width), title));
    }
    m_syncing = false;
    verticalHeader()->setVisible(Options.testFlag(dgIndicator));
    horizontalHeader()->setVisible(Options.testFlag(dgTitles));
    syncCurrent();
}

int TwwDBGrid::ColCount() const
{
    return DataColumnCount() + (Options.testFlag(dgIndicator) ? 1 : 0);
}

QString TwwDBGrid::ColumnFieldName(int column) const
{
    return column >= 0 && column < DataColumnCount() ? m_columns[size_t(column)].fieldName : QString();
}

QString TwwDBGrid::ColumnTitle(int column) const
{
    return column >= 0 && column < DataColumnCount() ? m_columns[size_t(column)].title : QString();
}

int TwwDBGrid::ColumnDisplayWidth(int column) const
{
    return column >= 0 && column < DataColumnCount() ? m_columns[size_t(column)].width : 0;
}

TField *TwwDBGrid::ColumnField(int column) const
{
    return column >= 0 && column < DataColumnCount() ? m_columns[size_t(column)].field.data() : nullptr;
}

TField *TwwDBGrid::SelectedField() const
{
    const int col = currentIndex().isValid() ? currentIndex().column() : (DataColumnCount() > 0 ? 0 : -1);
    return ColumnField(col);
}

int TwwDBGrid::DrawingRow() const
{
    if (m_drawingRow >= 0)
        return m_drawingRow;
    TDataSet *ds = DataSet();
    if (!ds || ds->insertRow() >= 0)
        return -1;
    return ds->currentRow();
}

int TwwDBGrid::DataRowOf(int viewRow) const
{
    TDataSet *ds = DataSet();
    const int inserted = ds ? ds->insertRow() : -1;
    if (inserted < 0 || viewRow < inserted)
        return viewRow;
    return viewRow == inserted ? -1 : viewRow - 1;
}

int TwwDBGrid::ViewRowOf(int dataRow) const
{
    TDataSet *ds = DataSet();
    const int inserted = ds ? ds->insertRow() : -1;
    return inserted >= 0 && dataRow >= inserted ? dataRow + 1 : dataRow;
}

int TwwDBGrid::CurrentViewRow() const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return -1;
    const int inserted = ds->insertRow();
    return inserted >= 0 ? inserted : ds->currentRow();
}

void TwwDBGrid::SetSelectedColumn(int column)
{
    TDataSet *ds = DataSet();
    const int row = ds && CurrentViewRow() >= 0 ? CurrentViewRow() : 0;
    if (column >= 0 && column < DataColumnCount() && row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, column));
}

void TwwDBGrid::FitColumns(int fromCol, int toCol)
{
    const int offset = Options.testFlag(dgIndicator) ? 1 : 0;
    for (int c = fromCol; c <= toCol; ++c) {
        const int col = c - offset;
        if (col >= 0 && col < DataColumnCount())
            resizeColumnToContents(col);
    }
    TakeColumnWidths();
}

void TwwDBGrid::TakeColumnWidths()
{
    const int charW = std::max(1, fontMetrics().averageCharWidth());
    for (int i = 0; i < DataColumnCount(); ++i) {
        const int chars = std::max(1, (columnWidth(i) - 8 + charW / 2) / charW);
        m_columns[size_t(i)].width = chars;
        if (i < m_selected.size() && !m_useTFields) {
            QStringList parts = m_selected[i].split(QLatin1Char('\t'));
            if (parts.size() > 1 && parts[0] == m_columns[size_t(i)].fieldName) {
                parts[1] = QString::number(chars);
                m_selected[i] = parts.join(QLatin1Char('\t'));
            }
        }
    }
}

QStringList TwwDBGrid::EffectiveControlType() const
{
    if (ControlInfoInDataSet && DataSet())
        return DataSet()->property("ControlType").toStringList();
    return ControlType;
}

void TwwDBGrid::SetCheckBoxValues(const QString &fieldName, const QString &checked, const QString &unchecked)
{
    const QString line = fieldName + QStringLiteral(";CheckBox;") + checked + QLatin1Char(';') + unchecked;
    QStringList list = EffectiveControlType();
    bool found = false;
    for (QString &l : list)
        if (l.section(QLatin1Char(';'), 0, 0).compare(fieldName, Qt::CaseInsensitive) == 0) {
            l = line;
            found = true;
        }
    if (!found)
        list.append(line);
    if (ControlInfoInDataSet && DataSet())
        DataSet()->setProperty("ControlType", list);
    else
        ControlType = list;
}

bool TwwDBGrid::CheckBoxValues(const QString &fieldName, QString &checked, QString &unchecked) const
{
    bool found = false;
    for (const QString &line : EffectiveControlType())
        if (line.section(QLatin1Char(';'), 0, 0).compare(fieldName, Qt::CaseInsensitive) == 0
            && line.section(QLatin1Char(';'), 1, 1).compare(QLatin1String("CheckBox"), Qt::CaseInsensitive) == 0) {
            found = true;
            checked = line.section(QLatin1Char(';'), 2, 2);
            unchecked = line.section(QLatin1Char(';'), 3, 3);
        }
    return found;
}

// --- cell editors ------------------------------------------------------------------------
void TwwDBGrid::SetColumnEditor(const QString &fieldName, TwwColumnEditorFactory factory)
{
    if (factory)
        m_editors[fieldName.toLower()] = std::move(factory);
    else
        m_editors.erase(fieldName.toLower());
}

bool TwwDBGrid::HasColumnEditor(const QString &fieldName) const
{
    return m_editors.count(fieldName.toLower()) > 0;
}

void TwwDBGrid::SetCellEditing(bool on)
{
    if (m_cellEditing == on)
        return;
    m_cellEditing = on;
    if (!on)
        closeOpenEditor();
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
    viewport()->update();
}

QWidget *TwwDBGrid::CellEditor() const
{
    // A reset of the rows lets go of the editor before it is deleted.
    return state() == QAbstractItemView::EditingState ? m_cellEditor.data() : nullptr;
}

void TwwDBGrid::CloseCellEditor(QWidget *editor)
{
    if (editor && editor == CellEditor())
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TwwDBGrid::closeOpenEditor()
{
    if (QWidget *editor = CellEditor())
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QWidget *TwwDBGrid::makeCellEditor(QWidget *parent, const QModelIndex &index)
{
    TDataSet *ds = DataSet();
    TField *field = ColumnField(index.column());
    // Only the record the fields show can be edited: the current one.
    if (!m_cellEditing || !ds || !ds->Active() || !field || index.row() != CurrentViewRow())
        return nullptr;
    const auto it = m_editors.find(field->FieldName().toLower());
    if (it == m_editors.end())
        return nullptr;
    QWidget *editor = nullptr;
    try {
        editor = it->second(parent, field);
    } catch (const std::exception &e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK, QString(), this);
        return nullptr;
    }
    m_cellEditor = editor;
    return editor;
}

bool TwwDBGrid::setCellChecked(const QModelIndex &index, bool checked)
{
    TDataSet *ds = DataSet();
    TField *field = ColumnField(index.column());
    QString on, off;
    if (!m_cellEditing || !ds || !ds->Active() || !field || index.row() != CurrentViewRow()
        || !CheckBoxValues(field->FieldName(), on, off))
        return false;
    try {
        if (ds->State() != dsEdit && ds->State() != dsInsert) {
            if (ds->IsEmpty())
                return false;
            ds->Edit();
        }
        field->SetAsString(checked ? on : off);
    } catch (const std::exception &e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK, QString(), this);
        return false;
    }
    m_model->RowChanged(index.row());
    return true;
}

void TwwDBGrid::SetTitleImageList(TImageList *list)
{
    m_titleImages = list;
    InvalidateTitles();
}

void TwwDBGrid::InvalidateTitles()
{
    m_model->HeaderChanged();
    horizontalHeader()->viewport()->update();
}

// --- multi-select ----------------------------------------------------------------------
void TwwDBGrid::SelectRecord()
{
    TDataSet *ds = DataSet();
    const int row = DrawingRow();
    if (ds && row >= 0 && row < ds->loadedRowCount()) {
        m_selectedRows.insert(ds->storeRowAt(row));
        m_model->RowChanged(ViewRowOf(row));
    }
}

void TwwDBGrid::UnselectRecord()
{
    TDataSet *ds = DataSet();
    const int row = DrawingRow();
    if (ds && row >= 0 && row < ds->loadedRowCount()) {
        m_selectedRows.erase(ds->storeRowAt(row));
        m_model->RowChanged(ViewRowOf(row));
    }
}

void TwwDBGrid::UnselectAll()
{
    m_selectedRows.clear();
    viewport()->update();
}

bool TwwDBGrid::IsSelectedRecord() const
{
    TDataSet *ds = DataSet();
    const int row = DrawingRow();
    return ds && row >= 0 && row < ds->loadedRowCount() && m_selectedRows.count(ds->storeRowAt(row)) > 0;
}

// --- following the dataset ----------------------------------------------------------------
void TwwDBGrid::activeChanged()
{
    m_selectedRows.clear();
    ApplySelected();
}

void TwwDBGrid::dataSetChanged()
{
    for (Column &c : m_columns)
        if (!c.field && DataSet() && DataSet()->Active())
            c.field = DataSet()->FindField(c.fieldName);
    m_model->Reset();
    syncCurrent();
}

void TwwDBGrid::dataSetScrolled()
{
    // An open editor shows the record it was opened on.
    closeOpenEditor();
    if (CurrentViewRow() >= m_model->FetchedRows())
        m_model->FetchUpTo(CurrentViewRow());
    syncCurrent();
    // Only the titles of the row the indicator leaves and of the row it goes
    // to change, and not in size (the title column has a fixed width): they
    // are drawn again. Telling the view that row titles changed would have
    // it measure them anew and draw every cell once more.
    const int row = CurrentViewRow();
    const int old = m_model->IndicatorMoved(row);
    QHeaderView *titles = verticalHeader();
    const auto drawTitle = [titles](int r) {
        if (r >= 0 && r < titles->count())
            titles->viewport()->update(0, titles->sectionViewportPosition(r), titles->viewport()->width(),
                                       titles->sectionSize(r));
    };
    if (old != row)
        drawTitle(old);
    drawTitle(row);
}

void TwwDBGrid::recordChanged()
{
    if (DataSet())
        m_model->RowChanged(CurrentViewRow());
}

void TwwDBGrid::syncCurrent()
{
    TDataSet *ds = DataSet();
    const int current = CurrentViewRow();
    if (!ds || current < 0 || DataColumnCount() == 0)
        return;
    if (current >= m_model->rowCount())
        m_model->FetchUpTo(current);
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex idx = m_model->index(current, col);
    if (idx != currentIndex()) {
        m_syncing = true;
        setCurrentIndex(idx);
        m_syncing = false;
    }
}

void TwwDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || current.row() == CurrentViewRow())
        return;
    m_syncing = true;
    try {
        int target = current.row();
        if (const int inserted = ds->insertRow(); inserted >= 0) {
            // Leaving the new record posts it (or drops it when untouched):
            // posted, it takes its place among the rows the view shows;
            // dropped, the rows below it move up by one.
            const int rowsBefore = ds->loadedRowCount();
            ds->CheckBrowseMode();
            if (ds->loadedRowCount() == rowsBefore && target > inserted)
                --target;
        }
        ds->MoveBy(target - ds->currentRow());
    } catch (const std::exception &e) {
        // The record cannot be left (a refused post): the grid stays on it.
        m_syncing = false;
        syncCurrent();
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK, QString(), this);
        return;
    }
    m_syncing = false;
    syncCurrent();
}

void TwwDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown) {
        int key = VirtualKeyOf(event->key());
        if (event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier))
            key = VK_ADD;
        const TShiftState shift = ShiftStateOf(event->modifiers(), Qt::NoButton, false);
        const int before = key;
        if (key)
            OnKeyDown(this, key, shift);
        if (before && key == 0) {
            event->accept();
            return;
        }
    }
    TDataSet *ds = DataSet();
    if (ds && ds->Active() && (event->modifiers() & Qt::ControlModifier)) {
        if (event->key() == Qt::Key_End) {
            ds->Last();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Home) {
            ds->First();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TwwDBGrid::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    if (OnMouseDown) {
        TMouseButton b = event->button() == Qt::RightButton    ? mbRight
                         : event->button() == Qt::MiddleButton ? mbMiddle
                                                               : mbLeft;
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, b, ShiftStateOf(event->modifiers(), event->buttons(), false), p.x(), p.y());
    }
}
