#pragma once
// A printable table of equal cells on a report band: columns of cells, each
// cell divided into sub-columns, an optional header band above the rows,
// frame lines and row lines. The grid does not know what a cell holds: for
// every cell it calls its owner's PrintGridLineFunction, which usually writes
// with PrintCellText. Cells are counted from a dataset (one record per cell,
// or per Divider cells) or from a fixed count.
//
// Every position inside the grid is in design pixels of the element; the
// grid maps it onto the page when it prints. Pen widths are in the engine's
// page units (about one dot of a 300 dpi printer): on paper a width w is drawn
// as w, in the preview as (w + 2) div 3, in the design view as (w + 3) div 3.
#include "platform/data/DB.h"
#include "platform/qr/QRReport.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QPainter;
class TQRCanvas;
class TkvcQRGrid;

// The switches of a grid, one bit each in this order.
enum TkvcQRGridOption : int {
    kqoHasHLines = 1 << 0, // a line under every row (with a dataset: every row with data)
    kqoHasFrame = 1 << 1,  // column, sub-column, top, header and bottom lines
    kqoHasHeader = 1 << 2, // a header band of HeaderHeight above the rows
    kqoClip = 1 << 3,      // PrintCellText with width 0 clips to its sub-column
    kqoCenterJustify = 1 << 4,
    kqoRightJustify = 1 << 5,           // wins over centring
    kqoDefaultJustify = 1 << 6,         // no effect
    kqoGoVertically = 1 << 7,           // fill column by column
    kqoDrawFramesForUsedCells = 1 << 8, // lines only around the cells in use
    kqoDisVertLinesInHeader = 1 << 9,   // sub-column lines start below the header
    kqoMultiplePages = 1 << 10          // with a dataset, each page prints the next MaxRows x Columns records
};
using TkvcQRGridOptions = int;

// Which line a CalcFrameFunction is asked about.
enum TCalcFrameContextItem : int {
    cfcVLine = 1 << 0,
    cfcHLine = 1 << 1,
    cfcTopHeaderFrame = 1 << 2,
    cfcTopFrame = 1 << 3,
    cfcLeftFrame = 1 << 4,
    cfcRightFrame = 1 << 5,
    cfcBottomFrame = 1 << 6
};
using TCalcFrameContext = int;

// x, y: the cell's top-left corner in design pixels; i: the cell's number from 0.
using TkvcPrintGridLineFunction = std::function<void(TQRCanvas *canvas, int x, int y, int i, TkvcQRGrid *grid)>;
// x: the column's left edge; y: the grid's column count.
using TkvcBeforePrintFunction = std::function<void(TQRCanvas *canvas, int x, int y, TkvcQRGrid *grid)>;
using TkvcBeforePrintExFunction = std::function<void(TQRCanvas *canvas, int x, int y, int i, TkvcQRGrid *grid)>;
using TkvcAfterPrintFunction = std::function<void(TQRCanvas *canvas, int x, int y, TkvcQRGrid *grid)>;
// May move a line's ends, change its pen width for this line, or suppress it.
using TkvcCalcFrameFunction = std::function<void(TQRCanvas *canvas, int &x1, int &y1, int &x2, int &y2, int &penWidth,
                                                 int index, TCalcFrameContext context, bool &enable, TkvcQRGrid *grid)>;

class TkvcQRGrid : public TQRPrintable
{
    Q_OBJECT
    Q_PROPERTY(int Options READ Options WRITE SetOptions)
    Q_PROPERTY(QString VertLinesDes READ VertLinesDes WRITE SetVertLinesDes)
    Q_PROPERTY(int HeaderHeight READ HeaderHeight WRITE SetHeaderHeight)
    Q_PROPERTY(int CellHeight READ CellHeight WRITE SetCellHeight)
    Q_PROPERTY(int CellWidth READ CellWidth WRITE SetCellWidth)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(int MaxRows READ MaxRows WRITE SetMaxRows)
    Q_PROPERTY(int FramePenWidth READ FramePenWidth WRITE SetFramePenWidth)
    Q_PROPERTY(int CellsCount READ CellsCount WRITE SetCellsCount)
    Q_PROPERTY(int Divider MEMBER Divider)
    Q_PROPERTY(QString EmptyText MEMBER EmptyText)
public:
    static constexpr int DefaultFramePenWidth = 5;

    explicit TkvcQRGrid(QObject *parent = nullptr);
    ~TkvcQRGrid() override;

    // Copies Columns, CellHeight, CellWidth, HeaderHeight, MaxRows, the fonts and Options.
    void Assign(const TkvcQRGrid &source);

    TkvcQRGridOptions Options() const { return m_options; }
    void SetOptions(TkvcQRGridOptions options);
    TDataSet *DataSet() const { return m_dataSet; }
    // Setting a dataset sets CellsCount to 0; a dataset that is destroyed is dropped.
    void SetDataSet(TDataSet *dataSet);
    // The widths of a cell's sub-columns, comma-separated; a text that is
    // not a list of numbers leaves no sub-columns.
    QString VertLinesDes() const;
    void SetVertLinesDes(const QString &text);
    const std::vector<int> &VertLines() const { return m_vertLines; }
    int HeaderHeight() const { return m_headerHeight; }
    void SetHeaderHeight(int value);
    int CellHeight() const { return m_cellHeight; }
    void SetCellHeight(int value); // 0 or less is ignored
    int CellWidth() const { return m_cellWidth; }
    void SetCellWidth(int value); // 0 or less is ignored
    int Columns() const { return m_columns; }
    void SetColumns(int value); // 0 or less is ignored
    int MaxRows() const { return m_maxRows; }
    void SetMaxRows(int value);
    int FramePenWidth() const { return m_framePenWidth; }
    void SetFramePenWidth(int value) { m_framePenWidth = value; }
    // A stored report keeps the width unless it is the default 5 (so a 2 reads back as 2).
    bool FramePenWidthStored() const { return m_framePenWidth != DefaultFramePenWidth; }
    int CellsCount() const { return m_cellsCount; }
    // A non-zero count removes the dataset.
    void SetCellsCount(int value);

    QFont DefaultFont = QRDefaultFont();
    QFont HeaderFont = QRDefaultFont();
    int Divider = 1;
    QString EmptyText;

    TkvcPrintGridLineFunction PrintGridLineFunction;
    TkvcBeforePrintFunction BeforePrintFunction;
    TkvcBeforePrintExFunction BeforePrintExFunction;
    TkvcAfterPrintFunction AfterPrintFunction;
    TkvcCalcFrameFunction CalcFrameFunction;

    // While loading stored values the setters leave the element's size alone.
    void SetLoading(bool loading) { m_loading = loading; }
    bool Loading() const { return m_loading; }
    // The report designer's view: Columns then derives CellWidth from the width.
    void SetDesigning(bool designing) { m_designing = designing; }
    bool Designing() const { return m_designing; }

    // The header height in effect: HeaderHeight with kqoHasHeader, else 0.
    int EffectiveHeaderHeight() const { return m_header; }
    // Offset and width of sub-column k inside a cell (design pixels).
    int SubColumnOffset(int k) const;
    int SubColumnWidth(int k) const;
    // The current cell's top-left corner (design pixels) and the header mode
    // (on while the header and after-print callbacks run).
    int CellLeft() const { return m_cellLeft; }
    int CellTop() const { return m_cellTop; }
    bool HeaderMode() const { return m_headerMode; }
    // The cells this page prints (set during Print).
    int PageCellCount() const { return m_pageCells; }

    // Writes a text into sub-column `column` of the current cell, DX, DY design
    // pixels from the sub-column's left edge and the cell's top; Width 0 with
    // kqoClip clips to the sub-column. Color clNone keeps the canvas colour.
    void PrintCellText(const QString &text, int column, int dx, int dy, int width, TkvcQRGridOptions options,
                       TColor color);

    void Print(double ofsX, double ofsY) override;
    // The design view: cells numbered in their fill order, the frame, the
    // class and component name; drawn in design pixels from (0, 0).
    void Paint(QPainter &painter);

    // The pen width a design width becomes on the current output.
    int OutputPenWidth(int width) const;

private:
    struct UsedCells
    {
        int A = 0, B = 0, C = 0, D = 0;
    };
    UsedCells usedCells(int n) const;
    void recalcHeader();
    void adjustHeight();
    double pageX(double px) const;
    double pageY(double py) const;
    void line(int x1, int y1, int x2, int y2, int width);
    void calcLine(int x1, int y1, int x2, int y2, int index, TCalcFrameContext context);
    void printHeaderCallbacks(int columns, bool after);
    void printCells();
    void printFrame(bool hasDataSet);
    void printFrameForUsedCells();
    bool openDataSet() const { return m_dataSet && m_dataSet->Active(); }
    int rows() const { return m_maxRows > 0 ? m_maxRows : 0; }

    TkvcQRGridOptions m_options = kqoHasHLines | kqoHasFrame;
    QPointer<TDataSet> m_dataSet;
    std::vector<int> m_vertLines;
    int m_headerHeight = 36;
    int m_cellHeight = 18;
    int m_cellWidth = 0;
    int m_columns = 1;
    int m_maxRows = 4;
    int m_framePenWidth = DefaultFramePenWidth;
    int m_cellsCount = 0;
    int m_header = 0;
    bool m_loading = false;
    bool m_designing = false;

    // State of a print.
    TQRCanvas *m_canvas = nullptr;
    double m_ofsX = 0, m_ofsY = 0;
    bool m_previewing = true;
    int m_cellLeft = 0, m_cellTop = 0;
    int m_pageCells = 0;
    bool m_headerMode = false;
};
