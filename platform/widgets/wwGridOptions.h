#pragma once
// Options of the data grids, as bits of one set. The grid reads them; the
// database framework component keeps the options that every data grid gets
// set or cleared when it is set up.
#include <QFlags>
#include <QtGlobal>

enum TwwDBGridOption : quint32 {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
    dgWordWrap = 1u << 13,
    dgPerfectRowFit = 1u << 14,
    dgShowFooter = 1u << 15,
    dgFooter3DCells = 1u << 16,
    dgNoLimitColSize = 1u << 17,
    dgTrailingEllipsis = 1u << 18,
    dgShowCellHint = 1u << 19,
    dgTabExitsOnLastCol = 1u << 20,
    dgFixedResizable = 1u << 21,
    dgFixedEditable = 1u << 22,
    dgProportionalColResize = 1u << 23,
    dgFixedProportionalResize = 1u << 24,
    dgDblClickColSizing = 1u << 25,
    dgRowResize = 1u << 26,
};
Q_DECLARE_FLAGS(TwwDBGridOptions, TwwDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TwwDBGridOptions)
