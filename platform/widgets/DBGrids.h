#pragma once
// The grid pack's data grid (TwwDBGrid) on a QTableView over a model of the
// dataset. The model reads cells by position without moving the dataset's
// cursor and hands rows to the view in batches as it scrolls, so that a
// grid over a large result opens at once and only the rows shown are read.
//
// The grid's columns are its Selected list in the pack's format: one line
// per column, fields separated by TAB, the field name first, then the
// display width in characters, then the title. Title buttons, title images,
// multi-select and the cells' colours follow the pack's events.
#include "platform/data/DB.h"
#include "platform/vcl/ImgList.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/wwGridOptions.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <map>
#include <memory>
#include <set>

class TwwDBGrid;

// The draw state of a cell: a set of bits.
enum TGridDrawStateBit : int { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
using TGridDrawState = int;

using TTitleButtonClickEvent = std::function<void(QObject *sender, const QString &fieldName)>;
using TCalcTitleImageEvent = std::function<void(QObject *sender, TField *field, int &imageIndex)>;
// Colours of one cell (the record being drawn is DrawingRow of the grid).
using TCalcCellColorsEvent = std::function<void(QObject *sender, TField *field, TGridDrawState state, bool highlight,
                                                TBrush &brush, TFont &font)>;
// Makes the editor of a cell of the column: a data-aware control the maker
// binds to the grid's data source (it writes the current record itself), or
// nullptr when the cell is not to be edited now.
using TwwColumnEditorFactory = std::function<QWidget *(QWidget *parent, TField *field)>;

class TwwDBGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TwwDBGridModel(TwwDBGrid *grid);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Rows handed to the view so far, and the rows of the dataset (all of
    // them: the rest of its result is read).
    int FetchedRows() const { return m_fetched; }
    int DataSetRows() const;
    // The rows the dataset has read so far; the view never gets more.
    int LoadedRows() const;
    // Hands rows to the view until the row is among them.
    void FetchUpTo(int row);
    // Rows handed to the view at a time.
    static constexpr int BatchSize = 256;

    void Reset();
    // The record indicator now stands on this view row (-1: none); answers
    // the row it stood on.
    int IndicatorMoved(int row);
    void RowChanged(int row);
    void HeaderChanged();

private:
    friend class TwwDBGrid;
    // The field a cell shows: none outside the rows read or without an open dataset.
    TField *cellField(const QModelIndex &index) const;
    // The text a cell of the field shows in the dataset row (-1: the new record).
    QString cellText(TField *field, int dataRow) const;

    TwwDBGrid *m_grid;
    int m_fetched = 0;
    int m_indicatorRow = -1; // the view row whose title shows the indicator
};

class TwwDBGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject WRITE setDataSourceObject)
    Q_PROPERTY(int Color READ color WRITE setColor)
public:
    explicit TwwDBGrid(QWidget *parent = nullptr);
    ~TwwDBGrid() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QObject *dataSourceObject() const;
    void setDataSourceObject(QObject *source);
    TDataSet *DataSet() const;
    int color() const { return m_color; }
    void setColor(int c) { m_color = c; }

    // --- columns --------------------------------------------------------------------
    // The column list (see above). Setting it rebuilds the columns.
    QStringList Selected() const { return m_selected; }
    void SetSelected(const QStringList &lines);
    // With UseTFields the columns follow the dataset's visible fields and
    // Selected is ignored.
    bool UseTFields() const { return m_useTFields; }
    void SetUseTFields(bool v);
    // Rebuilds the columns from Selected (or the fields).
    void ApplySelected();
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int v) { m_fixedCols = v; }
    // Columns as the pack counts them: the indicator column (dgIndicator) and the data columns.
    int ColCount() const;
    int DataColumnCount() const { return int(m_columns.size()); }
    QString ColumnFieldName(int column) const;
    QString ColumnTitle(int column) const;
    int ColumnDisplayWidth(int column) const;
    TField *ColumnField(int column) const;
    // The field of the current column (nullptr when none).
    TField *SelectedField() const;
    void SetSelectedColumn(int column);
    // Fits the grid columns from..to (pack numbering, with the indicator) to their contents.
    void FitColumns(int fromCol, int toCol);
    // Keeps the display widths of the columns after the user dragged them.
    void TakeColumnWidths();

    // The pack's control types: lines "field;CheckBox;checked;unchecked" and the like.
    QStringList ControlType;
    // True: the control types are read from the dataset's property "ControlType".
    bool ControlInfoInDataSet = false;
    QStringList EffectiveControlType() const;
    // Sets the check-box values of a field ("field;CheckBox;checked;unchecked").
    void SetCheckBoxValues(const QString &fieldName, const QString &checked, const QString &unchecked);
    // The checked and unchecked values of a check-box column (false: the column has no check box).
    bool CheckBoxValues(const QString &fieldName, QString &checked, QString &unchecked) const;

    // --- cell editors ---------------------------------------------------------------
    // A column edits in the grid only through an editor of its own (a double
    // click, F2 or a click on the current cell opens it) and a check-box
    // column by a click on its box; the other columns are only shown. Cells
    // edit in the current record only, and only while CellEditing is on.
    void SetColumnEditor(const QString &fieldName, TwwColumnEditorFactory factory);
    bool HasColumnEditor(const QString &fieldName) const;
    bool CellEditing() const { return m_cellEditing; }
    void SetCellEditing(bool on);
    // The open cell editor (nullptr when none), and ending it: an editor
    // that is done (a dialog closed) ends itself through this.
    QWidget *CellEditor() const;
    void CloseCellEditor(QWidget *editor);

    // --- options and events ---------------------------------------------------------
    TwwDBGridOptions Options = TwwDBGridOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines
                                                | dgTabs | dgConfirmDelete | dgCancelOnExit);
    bool TitleButtons() const { return m_titleButtons; }
    void SetTitleButtons(bool v) { m_titleButtons = v; }
    TImageList *TitleImageList() const { return m_titleImages; }
    void SetTitleImageList(TImageList *list);

    TTitleButtonClickEvent OnTitleButtonClick;
    TCalcTitleImageEvent OnCalcTitleImage;
    TCalcCellColorsEvent OnCalcCellColors;
    TMouseEvent OnMouseDown;
    TKeyEvent OnKeyDown;

    // --- multi-select ---------------------------------------------------------------
    // The record the grid is drawing now, else the current one (-1: none).
    // A record being inserted is read from the fields (-1), as it has no row yet.
    int DrawingRow() const;
    void SelectRecord();
    void UnselectRecord();
    void UnselectAll();
    bool IsSelectedRecord() const;
    int SelectedCount() const { return int(m_selectedRows.size()); }

    TwwDBGridModel *Model() const { return m_model; }
    // The grid shows a record being inserted as a row of its own, in
    // addition to the stored rows: view rows and dataset rows differ by it.
    // The dataset row of a view row (-1 for the new record's row).
    int DataRowOf(int viewRow) const;
    // The view row of a dataset row, and of the current record.
    int ViewRowOf(int dataRow) const;
    int CurrentViewRow() const;
    // Refreshes what the grid shows of the titles (images after a re-sort).
    void InvalidateTitles();

protected:
    void paintEvent(QPaintEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class TwwDBGridModel;
    friend class TwwDBGridDelegate;
    class Link;
    struct PlainCells;
    // Draws a cell that is one plain line of text (see PlainCells); false:
    // the cell is left to the style.
    bool paintPlainCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    // Draws the solid grid lines where the table view draws them, over the
    // cells of `region` (viewport coordinates).
    void paintGridLines(const QRegion &region);
    QWidget *makeCellEditor(QWidget *parent, const QModelIndex &index);
    bool setCellChecked(const QModelIndex &index, bool checked);
    void closeOpenEditor();
    struct Column
    {
        QString fieldName;
        QString title;
        int width = 10;
        QPointer<TField> field;
    };
    void activeChanged();
    void dataSetChanged();
    void dataSetScrolled();
    void recordChanged();
    void syncCurrent();
    int pixelsOfWidth(int chars) const;

    std::unique_ptr<Link> m_link;
    TwwDBGridModel *m_model = nullptr;
    QStringList m_selected;
    std::vector<Column> m_columns;
    std::set<int> m_selectedRows; // store rows, stable while the dataset is open
    QPointer<TImageList> m_titleImages;
    bool m_useTFields = true;
    bool m_titleButtons = false;
    bool m_syncing = false;
    int m_fixedCols = 0;
    int m_color = clWindow;
    bool m_cellEditing = false;
    std::map<QString, TwwColumnEditorFactory> m_editors; // by field name in lower case
    QPointer<QWidget> m_cellEditor;
    mutable int m_drawingRow = -1;
    PlainCells *m_plainCells = nullptr; // while the cells are painted

public:
    // Set while the grid reads one cell's colours; -1 otherwise.
    void SetDrawingRow(int row) const { m_drawingRow = row; }
};

// Gives a field without a label of its own the caption the window shows for
// it (a column title, a label's text; "~", "&" and a closing ":" dropped),
// and follows that caption when it changes, as with the language: the
// export's column wizard, its workbook and the field messages then name the
// field as the user sees it, not by its database name.
void LabelFieldByCaption(TField *field, const QString &caption);
