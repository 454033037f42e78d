#pragma once
// What the framework adds to the data grids: sorting by a click on a column
// title (ascending, descending, unsorted in turn) with the order kept per
// user, the user's column layout, multi-select by keyboard and mouse, the
// cell colours from one table, and finding and counting under a dataset's
// filter dialog.
//
// Per-user settings lie under "~\Grids\" + owner name + "\" + grid name:
// FIELD_ORDER, ORDER, Columns, Column<n>, ColumnLength<n>, FixedCols.
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/FilterDialog.h"

#include <QString>
#include <functional>
#include <initializer_list>

// Flags of GridSortByField.
constexpr int gsfStoreAfterToggle = 1;
constexpr int gsfStoreAlways = 2;
constexpr int gsfNoOpen = 4;
constexpr int gsfAnyFieldName = 8;
constexpr int gsfKeepRecord = 16;

// The save question asked before a re-sort: True to go on. The edit
// controller installs its own; the default agrees when the dataset is not
// being edited and otherwise asks "Änderungen in Datenbanken speichern?".
using TGridQuerySaveFunc = std::function<bool(TDataSource *source, int flags)>;
void SetGridQuerySaveFunc(TGridQuerySaveFunc func);
bool GridQuerySaveDataSource(TDataSource *source, int flags);

// The settings key of a grid ("~\Grids\<owner>\<grid>").
QString GridSettingsKey(const TwwDBGrid *grid);

bool GridSortByField(TwwDBGrid *grid, const QString &fieldName, int mode, int flags,
                     const QString &defaultOrder = QString());
void RestoreGridSort(TwwDBGrid *grid, bool openDataSet);
// Title clicks sort the grid's dataset by the clicked column in turn
// (ascending, descending, its own order), kept for the user and keeping the
// current row; the titles show the order. `mayLeaveRow` (the window's save
// question) runs first and stops the sort when it answers False; a failure
// is reported under `unit`.
void SetGridTitleSort(TwwDBGrid *grid, const std::function<bool()> &mayLeaveRow, const QString &unit);
quint8 GetGridFieldSortOrder(TwwDBGrid *grid, TField *field);
// Rewrites the ORDER BY of a plain query's SQL text; State: -1, 1 or 2.
void SetSQLOrderBy(TDataSet *dataSet, const QString &fieldName, int &state, int mode);
// The position of the statement's own ORDER BY: the last one outside
// brackets and string literals; -1 when there is none.
int FindOrderByPos(const QString &sql);

void SaveGridLayout(TwwDBGrid *grid, const QString &key = QString());
void RestoreGridLayout(TwwDBGrid *grid, const QString &key = QString());

bool HandleGridSelectKey(TwwDBGrid *grid, int key, TShiftState shift);
bool HandleGridSelectClick(TwwDBGrid *grid, TShiftState shift);
// The colour of the table for the index bits (see CalcGridCellColors).
TColor GridCellColor(int index);
bool CalcGridCellColors(TwwDBGrid *grid, TGridDrawState state, std::initializer_list<bool> flags, bool highlight,
                        TBrush *brush, TFont *font);

TwwFilterDialog *FindFilterDialog(TDataSet *dataSet);
// Gives the dialog the database framework's date encoder when the dataset has one.
void BindFilterDateEncoder(TwwFilterDialog *dialog, TDataSet *dataSet);
void RemoveFilter(TDataSet *dataSet);
int CountRecords(TDataSet *dataSet);
void FitGridColumns(TwwDBGrid *grid);
