// The printable grid: its sub-columns, the lines and texts it leaves on a
// generated page (read back in design pixels), the cells it prints per page,
// and a grid written to PDF and read back with QtPdf.
#include "common2/qr/kvcQRGrid.h"
#include "platform/data/DB.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRPages.h"
#include "platform/qr/QRReport.h"
#include "platform/vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <tuple>

namespace {

// A line of the page in the grid's design pixels, with its pen width in page units.
struct GridLine
{
    int x1, y1, x2, y2;
    double width;
    bool operator==(const GridLine &o) const
    {
        // The coordinates have been rounded to whole pixels and the expected pen widths are whole
        // numbers, so exact comparison is enough, even for the double.
        return std::tie(x1, y1, x2, y2) == std::tie(o.x1, o.y1, o.x2, o.y2) && width == o.width;
    }
};

// Lets a failed EXPECT_EQ print the lines as coordinates and width; without it gtest would show
// their raw bytes.
std::ostream &operator<<(std::ostream &os, const GridLine &l)
{
    return os << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ") w" << l.width;
}

class KvcQRGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rep.Page.SetPaperSize(A4);
        band = new TQRBand(&rep, rbDetail);
        band->Height = 400;
        grid = new TkvcQRGrid(band);
        // Left and top are not 0 on purpose of the checks: px() subtracts them, so every expected
        // coordinate counts from the grid's own corner.
        grid->SetBounds(20, 10, 200, 100);
    }

    // A dataset of `count` records with the field "n" = 1 .. count.
    TDataSet *records(int count)
    {
        // The fixture owns the dataset and the caller gets a borrowed pointer. A second call
        // destroys the dataset of the first, so pointers kept from before are no longer valid.
        ds = std::make_unique<TDataSet>();
        ds->setObjectName(QStringLiteral("persons"));
        ds->AddFieldDef(QStringLiteral("n"), ftInteger);
        ds->CreateDataSet();
        for (int i = 1; i <= count; ++i) {
            ds->Append();
            // The value equals the 1-based record number, which lets the tests tell from "n" alone
            // which record the grid stood on.
            ds->FieldByName(QStringLiteral("n"))->SetAsVariant(i);
            ds->Post();
        }
        return ds.get();
    }

    int px(double pageUnits, double marginMM, int left) const
    {
        // Page units become millimetres from the paper's edge, then the margin goes off and the
        // rest becomes pixels. Rounding comes before the grid's own offset is taken away: a line
        // found near pixel 60 with Left = 20 gives 40.
        return qRound(QRMMToPixels(pageUnits / QRPageUnitsPerMM - marginMM)) - left;
    }

    // Pages count from 1 here but are stored from 0. The lines keep the order in which they were
    // drawn, and the tests compare whole vectors, so a changed drawing order fails just like a
    // changed position.
    std::vector<GridLine> lines(int page = 1)
    {
        std::vector<GridLine> out;
        for (const TQRPageItem &i : rep.Pages().at(page - 1)->Items())
            if (i.kind == TQRPageItem::Line)
                out.push_back({px(i.line.x1(), rep.Page.LeftMargin, grid->Left),
                               px(i.line.y1(), rep.Page.TopMargin, grid->Top),
                               px(i.line.x2(), rep.Page.LeftMargin, grid->Left),
                               px(i.line.y2(), rep.Page.TopMargin, grid->Top), i.penWidth});
        return out;
    }

    std::vector<TQRPageItem> texts(int page = 1)
    {
        std::vector<TQRPageItem> out;
        for (const TQRPageItem &i : rep.Pages().at(page - 1)->Items())
            if (i.kind == TQRPageItem::Text)
                out.push_back(i);
        return out;
    }

    TQuickRep rep;
    TQRBand *band = nullptr;
    TkvcQRGrid *grid = nullptr;
    // Declared after the report and therefore destroyed before it. The grid copes with that, since
    // it drops its pointer when the dataset goes.
    std::unique_ptr<TDataSet> ds;
};

TEST_F(KvcQRGridTest, SubColumnOffsetsAndWidths)
{
    grid->SetCellWidth(756);
    grid->SetVertLinesDes(QStringLiteral("288,66,232,64"));
    EXPECT_EQ(grid->VertLinesDes(), QStringLiteral("288,66,232,64"));
    struct Case
    {
        int k, offset, width;
    };
    // Four widths make five sub-columns, the last taking what is left of the cell: 288 + 66 + 232
    // + 64 = 650, and 756 - 650 = 106. An index outside 0 .. 4 gives 0 for both offset and width.
    const Case cases[] = {{-1, 0, 0}, {0, 0, 288}, {1, 288, 66}, {2, 354, 232}, {3, 586, 64}, {4, 650, 106}, {5, 0, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(grid->SubColumnOffset(c.k), c.offset) << "k=" << c.k;
        EXPECT_EQ(grid->SubColumnWidth(c.k), c.width) << "k=" << c.k;
    }
    // One bad part leaves no sub-columns at all; an empty text none either.
    grid->SetVertLinesDes(QStringLiteral("10,x,20"));
    EXPECT_TRUE(grid->VertLines().empty());
    EXPECT_EQ(grid->VertLinesDes(), QString());
    // With no sub-columns, index 0 stands for the whole cell, so its width is the cell width and
    // not 0.
    EXPECT_EQ(grid->SubColumnWidth(0), 756);
    // A valid list goes in first, so that the empty text has something to clear.
    grid->SetVertLinesDes(QStringLiteral("10,20"));
    grid->SetVertLinesDes(QString());
    EXPECT_TRUE(grid->VertLines().empty());
}

TEST_F(KvcQRGridTest, DefaultsAndSettersKeepTheElementSize)
{
    TkvcQRGrid fresh;
    EXPECT_EQ(fresh.Options(), kqoHasHLines | kqoHasFrame);
    EXPECT_EQ(fresh.HeaderHeight(), 36);
    EXPECT_EQ(fresh.CellHeight(), 18);
    EXPECT_EQ(fresh.Columns(), 1);
    EXPECT_EQ(fresh.Divider, 1);
    EXPECT_EQ(fresh.CellsCount(), 0);
    // The stated default pen width is 5, and only another width is stored.
    EXPECT_EQ(fresh.FramePenWidth(), 5);
    EXPECT_FALSE(fresh.FramePenWidthStored());
    fresh.SetFramePenWidth(2);
    EXPECT_TRUE(fresh.FramePenWidthStored());
    // The cells follow the element's size at creation (65 x 17 design pixels).
    EXPECT_EQ(fresh.CellWidth(), 65);
    // The element is 17 pixels high and a cell 18, so not even one row fits.
    EXPECT_EQ(fresh.MaxRows(), 0);

    grid->SetOptions(kqoHasFrame | kqoHasHeader);
    grid->SetHeaderHeight(30);
    grid->SetCellHeight(20);
    grid->SetMaxRows(5);
    EXPECT_EQ(grid->EffectiveHeaderHeight(), 30);
    // Header, rows and one more pixel for the closing line: 30 + 5 * 20 + 1 = 131. The width
    // follows the same rule, 3 * 50 + 1 = 151.
    EXPECT_EQ(grid->Height, 30 + 5 * 20 + 1);
    grid->SetColumns(3);
    grid->SetCellWidth(50);
    EXPECT_EQ(grid->Width, 151);
    // Values of 0 or less are ignored.
    grid->SetCellHeight(0);
    grid->SetCellWidth(-4);
    grid->SetColumns(0);
    EXPECT_EQ(grid->CellHeight(), 20);
    EXPECT_EQ(grid->CellWidth(), 50);
    EXPECT_EQ(grid->Columns(), 3);
    // Without the header option the header counts as 0.
    grid->SetOptions(kqoHasFrame);
    EXPECT_EQ(grid->EffectiveHeaderHeight(), 0);
    EXPECT_EQ(grid->Height, 101);
    // Loading leaves the size alone.
    grid->SetLoading(true);
    // The row count is stored while loading, but the height is not worked out from it: it stays at
    // 101 for 5 rows, although MaxRows is now 9.
    grid->SetMaxRows(9);
    EXPECT_EQ(grid->Height, 101);
    grid->SetLoading(false);

    TkvcQRGrid copy;
    copy.Assign(*grid);
    EXPECT_EQ(copy.Columns(), 3);
    EXPECT_EQ(copy.CellWidth(), 50);
    EXPECT_EQ(copy.MaxRows(), 9);
    EXPECT_EQ(copy.Options(), kqoHasFrame);
    // The copy's height comes from the copied settings, 9 * 20 + 1 = 181, and not from the
    // source's height, which is still 101.
    EXPECT_EQ(copy.Height, 9 * 20 + 1);
}

TEST_F(KvcQRGridTest, DataSetAndCellCountExcludeEachOther)
{
    // Each setter clears what the other one set, so the last call decides where the number of
    // cells comes from. The test goes both ways: count, dataset, count.
    grid->SetCellsCount(7);
    grid->SetDataSet(records(3));
    EXPECT_EQ(grid->CellsCount(), 0);
    grid->SetCellsCount(2);
    EXPECT_EQ(grid->DataSet(), nullptr);
    grid->SetDataSet(ds.get());
    // Destroying the dataset must reset the grid's pointer, or the next print would read freed
    // memory.
    ds.reset();
    EXPECT_EQ(grid->DataSet(), nullptr);
}

// A grid of 2 columns of 100 x 20 with one sub-column line at 40, 3 rows and a 30 high header.
class KvcQRGridFrameTest : public KvcQRGridTest
{
protected:
    void SetUp() override
    {
        // The base must run first, because it creates the grid that the following lines set up.
        KvcQRGridTest::SetUp();
        grid->SetColumns(2);
        grid->SetCellWidth(100);
        grid->SetCellHeight(20);
        grid->SetHeaderHeight(30);
        grid->SetMaxRows(3);
        grid->SetOptions(kqoHasFrame | kqoHasHLines | kqoHasHeader);
        grid->SetVertLinesDes(QStringLiteral("40"));
    }
};

TEST_F(KvcQRGridFrameTest, FrameLinesAndWidthsInPreviewAndOnPaper)
{
    // The coordinates below rest on this size: 2 * 100 + 1 wide and 30 + 3 * 20 + 1 high. If it is
    // wrong, comparing the lines would tell nothing more.
    ASSERT_EQ(grid->Width, 201);
    ASSERT_EQ(grid->Height, 91);
    struct Case
    {
        TQRDestination dest;
        double frame;
    };
    // The frame's pen is 2 in the preview and the full default of 5 on paper, while the thin lines
    // stay at 1 in both.
    for (const Case &c : {Case{qrdMetafile, 2}, Case{qrdPrinter, 5}}) {
        rep.Prepare(c.dest);
        // Drawing order: the vertical lines from left to right with the sub-column lines at 40 and
        // 100 + 40, then the top, header and bottom lines of the frame, then the row lines. Three
        // rows need only two row lines, at 30 + 20 and 30 + 40, as the bottom frame closes the
        // third.
        const std::vector<GridLine> expected = {
            {0, 0, 0, 90, c.frame},     {40, 0, 40, 90, 1},      {100, 0, 100, 90, c.frame}, {140, 0, 140, 90, 1},
            {200, 0, 200, 90, c.frame}, {0, 0, 200, 0, c.frame}, {0, 30, 200, 30, c.frame},  {0, 90, 200, 90, c.frame},
            {0, 50, 200, 50, 1},        {0, 70, 200, 70, 1}};
        EXPECT_EQ(lines(), expected) << (c.dest == qrdPrinter ? "paper" : "preview");
    }
}

TEST_F(KvcQRGridFrameTest, SubLinesBelowTheHeaderAndCalcFrameFunction)
{
    grid->SetOptions(grid->Options() | kqoDisVertLinesInHeader);
    std::vector<std::pair<int, int>> asked;
    // The position, width and enable arguments are references, and the grid draws with what the
    // callback leaves in them. It is asked about sub-column and row lines, not about the frame.
    grid->CalcFrameFunction = [&](TQRCanvas *, int &, int &y1, int &, int &, int &w, int index,
                                  TCalcFrameContext context, bool &enable, TkvcQRGrid *) {
        asked.emplace_back(context, index);
        // Drops the first row line, the one at y = 50, from the page.
        if (context == cfcHLine && index == 1)
            enable = false;
        if (context == cfcVLine)
            w = 9;
        // Only the start of the line moves, so the second row line runs from y = 71 to y = 70.
        if (context == cfcHLine)
            y1 += 1;
    };
    rep.Prepare(qrdPrinter);
    // The sub-column lines now start at 30, below the header, and have width 9. The frame lines
    // are the same as without the callback.
    const std::vector<GridLine> expected = {{0, 0, 0, 90, 5},      {40, 30, 40, 90, 9},  {100, 0, 100, 90, 5},
                                            {140, 30, 140, 90, 9}, {200, 0, 200, 90, 5}, {0, 0, 200, 0, 5},
                                            {0, 30, 200, 30, 5},   {0, 90, 200, 90, 5},  {0, 71, 200, 70, 1}};
    EXPECT_EQ(lines(), expected);
    const std::vector<std::pair<int, int>> calls = {{cfcVLine, 1}, {cfcVLine, 1}, {cfcHLine, 1}, {cfcHLine, 2}};
    EXPECT_EQ(asked, calls);
}

TEST_F(KvcQRGridFrameTest, FramesAroundTheUsedCellsOnly)
{
    grid->SetVertLinesDes(QString());
    struct Case
    {
        const char *name;
        int options;
        int cells;
        std::vector<GridLine> expected;
    };
    // The frame goes round the used cells in steps. With 3 cells in rows the frame ends at 30 + 2
    // * 20 = 70 on the left, but the right edge stops at 50. The bottom therefore runs along 70 to
    // x = 100, up to 50 and on to x = 200. Here the thin row lines also lie on the bottom edge.
    const std::vector<Case> cases = {
        // Row by row, 3 cells: one full row, one cell in the second.
        {"rows",
         0,
         3,
         {{0, 0, 0, 70, 5},
          {100, 0, 100, 70, 5},
          {200, 0, 200, 50, 5},
          {0, 0, 200, 0, 5},
          {0, 30, 200, 30, 5},
          {0, 70, 100, 70, 5},
          {100, 70, 100, 50, 5},
          {100, 50, 200, 50, 5},
          {0, 50, 200, 50, 1},
          {0, 70, 100, 70, 1}}},
        // Column by column, 4 cells: the first column full (3), one in the second.
        {"columns",
         kqoGoVertically,
         4,
         {{0, 0, 0, 90, 5},
          {100, 0, 100, 90, 5},
          {200, 0, 200, 50, 5},
          {0, 0, 200, 0, 5},
          {0, 30, 200, 30, 5},
          {0, 90, 100, 90, 5},
          {100, 90, 100, 50, 5},
          {100, 50, 200, 50, 5},
          {0, 50, 200, 50, 1},
          {0, 70, 100, 70, 1},
          {0, 90, 100, 90, 1}}},
        // Row by row, 4 cells fill two rows exactly: no step.
        {"full rows",
         0,
         4,
         {{0, 0, 0, 70, 5},
          {100, 0, 100, 70, 5},
          {200, 0, 200, 70, 5},
          {0, 0, 200, 0, 5},
          {0, 30, 200, 30, 5},
          {0, 70, 200, 70, 5},
          {0, 50, 200, 50, 1},
          {0, 70, 200, 70, 1}}},
    };
    for (const Case &c : cases) {
        grid->SetOptions(kqoHasFrame | kqoHasHLines | kqoHasHeader | kqoDrawFramesForUsedCells | c.options);
        grid->SetCellsCount(c.cells);
        std::vector<int> headerColumns;
        // Set anew in each round before Prepare, since the callback of the round before refers to
        // a vector that no longer exists.
        grid->BeforePrintExFunction = [&](TQRCanvas *, int, int, int i, TkvcQRGrid *) { headerColumns.push_back(i); };
        rep.Prepare(qrdPrinter);
        EXPECT_EQ(lines(), c.expected) << c.name;
        EXPECT_EQ(headerColumns, (std::vector<int>{0, 1})) << c.name;
    }
    // One cell: the header callbacks only for the one column in use.
    grid->SetOptions(kqoHasFrame | kqoDrawFramesForUsedCells);
    grid->SetCellsCount(1);
    std::vector<int> headerColumns;
    grid->BeforePrintExFunction = [&](TQRCanvas *, int, int y, int i, TkvcQRGrid *) {
        headerColumns.push_back(i);
        EXPECT_EQ(y, 2);
    };
    rep.Prepare(qrdPrinter);
    EXPECT_EQ(headerColumns, std::vector<int>{0});
}

TEST_F(KvcQRGridFrameTest, CellsInFillOrderAndTheHeaderMode)
{
    struct Cell
    {
        int x, y, i;
        bool operator==(const Cell &) const = default;
    };
    std::vector<Cell> seen;
    // Column and row give the position: x is the column times 100, y is the header's 30 plus the
    // row times 20. Cell 3 in row order is column 1, row 1, and so lies at (100, 50).
    grid->PrintGridLineFunction = [&](TQRCanvas *, int x, int y, int i, TkvcQRGrid *g) {
        EXPECT_FALSE(g->HeaderMode());
        seen.push_back({x, y, i});
    };
    std::vector<std::tuple<int, int, bool>> header;
    // Called once per column with HeaderMode on. The y passed in is 2, whereas CellTop gives the
    // real upper edge, 0.
    grid->BeforePrintFunction = [&](TQRCanvas *, int x, int y, TkvcQRGrid *g) {
        header.emplace_back(x, y, g->HeaderMode());
        EXPECT_EQ(g->CellLeft(), x);
        EXPECT_EQ(g->CellTop(), 0);
    };
    int after = 0;
    grid->AfterPrintFunction = [&](TQRCanvas *, int, int, TkvcQRGrid *g) { after += g->HeaderMode(); };
    // Without a dataset and a cell count every cell of the page is printed.
    rep.Prepare();
    EXPECT_EQ(seen, (std::vector<Cell>{{0, 30, 0}, {100, 30, 1}, {0, 50, 2}, {100, 50, 3}, {0, 70, 4}, {100, 70, 5}}));
    EXPECT_EQ(header, (std::vector<std::tuple<int, int, bool>>{{0, 2, true}, {100, 2, true}}));
    EXPECT_EQ(after, 2);

    // The callbacks stay attached and add to the same vectors, so the first run's cells must go.
    // The header list and counter are not cleared, and are checked only before the second run.
    seen.clear();
    grid->SetOptions(grid->Options() | kqoGoVertically);
    grid->SetCellsCount(4);
    rep.Prepare();
    // Filling by column, three rows take cells 0 to 2 and the fourth cell opens the second column
    // at its first row.
    EXPECT_EQ(seen, (std::vector<Cell>{{0, 30, 0}, {0, 50, 1}, {0, 70, 2}, {100, 30, 3}}));
}

TEST_F(KvcQRGridFrameTest, RowLinesWithADataSetStopBelowTheData)
{
    grid->SetColumns(1);
    grid->SetCellWidth(100);
    grid->SetMaxRows(6);
    grid->SetOptions(kqoHasHLines);
    grid->SetDataSet(records(2));
    rep.Prepare();
    // Two records give lines below rows 1 and 2, although there is room for six rows. The
    // sub-column at 40 is still set, but no vertical line is expected without kqoHasFrame.
    EXPECT_EQ(lines(), (std::vector<GridLine>{{0, 20, 100, 20, 1}, {0, 40, 100, 40, 1}}));
}

TEST_F(KvcQRGridTest, DividerPrintsSeveralCellsPerRecord)
{
    grid->SetColumns(2);
    grid->SetCellWidth(50);
    grid->SetMaxRows(5);
    // The grid moves to the next record only after two cells, so 5 records fill the 2 * 5 = 10
    // cells exactly.
    grid->Divider = 2;
    grid->SetDataSet(records(5));
    std::vector<int> values;
    grid->PrintGridLineFunction = [&](TQRCanvas *, int, int, int, TkvcQRGrid *) {
        // Reads the dataset directly: during the callback it stands on the record that belongs to
        // the cell.
        values.push_back(ds->FieldByName(QStringLiteral("n"))->AsInteger());
    };
    rep.Prepare();
    EXPECT_EQ(values, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
}

TEST_F(KvcQRGridTest, MultiplePagesContinueWithTheNextRecords)
{
    grid->SetColumns(1);
    grid->SetCellWidth(150);
    grid->SetMaxRows(12);
    grid->SetOptions(kqoHasFrame | kqoHasHLines | kqoMultiplePages);
    grid->SetDataSet(records(30));
    band->ForceNewPage = true;
    int more = 4; // four bands, one per page
    // The value is tested before it is counted down, so the calls answer true for 4, 3, 2 and 1
    // and then false, which makes exactly four bands.
    rep.OnNeedData = [&](QObject *, bool &m) { m = more-- > 0; };
    std::map<int, std::vector<int>> perPage;
    grid->PrintGridLineFunction = [&](TQRCanvas *, int, int, int i, TkvcQRGrid *g) {
        perPage[rep.PageNumber()].push_back(ds->FieldByName(QStringLiteral("n"))->AsInteger());
        g->PrintCellText(QString::number(i), 0, 2, 2, 0, 0, clNone);
    };
    rep.Prepare();
    // Stops here if a page is missing, because lines() and texts() below access the pages by
    // number.
    ASSERT_EQ(rep.PageCount(), 4);
    std::vector<int> page1, page2, page3;
    for (int n = 1; n <= 12; ++n)
        page1.push_back(n);
    for (int n = 13; n <= 24; ++n)
        page2.push_back(n);
    for (int n = 25; n <= 30; ++n)
        page3.push_back(n);
    EXPECT_EQ(perPage[1], page1);
    EXPECT_EQ(perPage[2], page2);
    EXPECT_EQ(perPage[3], page3);
    // Uses count() because perPage[4] would itself create the entry. All 30 records are used up by
    // page 3 (12 + 12 + 6), so the fourth band prints no cell.
    EXPECT_EQ(perPage.count(4), 0u);
    // Row lines follow the records of each page: 11 on a full page, 6 below 6 cells, none on page 4.
    auto thin = [&](int page) {
        int count = 0;
        for (const GridLine &l : lines(page))
            count += (l.y1 == l.y2 && l.width == 1);
        return count;
    };
    // With 12 rows the last line would fall on the bottom frame and is left out, which gives 11.
    // On page 3 the sixth record ends above the frame, so it has its own line.
    EXPECT_EQ(thin(1), 11);
    EXPECT_EQ(thin(3), 6);
    EXPECT_EQ(thin(4), 0);
    EXPECT_EQ(texts(3).size(), 6u);
}

TEST_F(KvcQRGridTest, GridsWithoutRowsPrintAnEmptyFrame)
{
    // A grid whose header is taller than the element leaves no rows at creation.
    struct Case
    {
        const char *name;
        int options;
        bool dataSet;
    };
    const Case cases[] = {
        {"plain", kqoHasFrame | kqoHasHLines, false},
        {"used cells by column", kqoHasFrame | kqoDrawFramesForUsedCells | kqoGoVertically, true},
        {"multiple pages", kqoHasFrame | kqoHasHLines | kqoMultiplePages, true},
        {"used cells by row", kqoHasFrame | kqoDrawFramesForUsedCells, false},
        {"negative rows", kqoHasFrame | kqoHasHLines | kqoGoVertically | kqoDrawFramesForUsedCells, true}};
    for (const Case &c : cases) {
        auto *g = new TkvcQRGrid(band);
        g->SetOptions(c.options);
        g->SetMaxRows(std::string(c.name) == "negative rows" ? -2 : 0);
        g->SetColumns(2);
        g->SetCellWidth(40);
        if (c.dataSet)
            g->SetDataSet(records(5));
        else
            g->SetCellsCount(3);
        int cells = 0;
        g->PrintGridLineFunction = [&](TQRCanvas *, int, int, int, TkvcQRGrid *) { ++cells; };
        rep.Prepare();
        // Without rows the cell callback must not run at all, even though 5 records or 3 cells are
        // waiting to be printed.
        EXPECT_EQ(cells, 0) << c.name;
        int frame = 0;
        for (const TQRPageItem &i : rep.Pages().first()->Items())
            frame += i.kind == TQRPageItem::Line;
        EXPECT_GT(frame, 0) << c.name;
        // The grid must go before the next round prints, as its callback refers to this round's
        // counter.
        delete g;
    }
    // An element smaller than one cell leaves no rows; negative rows count as none.
    TkvcQRGrid tiny(band);
    EXPECT_EQ(tiny.MaxRows(), 0);
    tiny.SetOptions(kqoHasHeader | kqoHasFrame);
    tiny.SetMaxRows(-3);
    // Only the header of 36 and the closing pixel remain; -3 rows must not make the element
    // smaller than that.
    EXPECT_EQ(tiny.Height, 36 + 1);
    rep.Prepare();
    EXPECT_EQ(rep.PageCount(), 1);
}

TEST_F(KvcQRGridTest, CellTextPositionsAndClipping)
{
    grid->SetColumns(1);
    grid->SetCellWidth(756);
    grid->SetCellHeight(18);
    grid->SetMaxRows(1);
    grid->SetOptions(0);
    grid->SetVertLinesDes(QStringLiteral("288,66,232,64"));
    grid->EmptyText = QStringLiteral("-");
    grid->DefaultFont.setPointSize(8);
    struct Case
    {
        const char *name;
        QString text;
        int column, dx, dy, width, options;
        QString shown;
        double anchor;                          // x where the text is aligned (design pixels)
        int align;                              // Qt horizontal alignment
        double clipLeft, clipRight, clipBottom; // 0: no clip
    };
    // The anchor is the sub-column's offset plus dx, or less dx from the right. Centred: 354 + 232
    // / 2 + 2 = 472. Right in a width of 40: 288 + 40 - 3 = 325. kqoClip cuts at the sub-column
    // and the cell's height. A width of its own clips even without kqoClip, from 288 + 3 = 291 to
    // 331 and down to dy + point size + 2 = 11.
    const Case cases[] = {
        {"centred in its sub-column", QStringLiteral("EN 287-1"), 2, 2, 6, 0, kqoClip | kqoCenterJustify,
         QStringLiteral("EN 287-1"), 472, Qt::AlignHCenter, 354, 586, 18},
        {"right in a width", QStringLiteral("135"), 1, 3, 1, 40, kqoRightJustify, QStringLiteral("135"), 288 + 40 - 3,
         Qt::AlignRight, 291, 331, 1 + 8 + 2},
        {"empty text", QString(), 0, 2, 2, 0, 0, QStringLiteral("-"), 2, Qt::AlignLeft, 0, 0, 0},
        {"clipped long text", QStringLiteral("a text far longer than sixty-four pixels"), 3, 1, 1, 0, kqoClip,
         QStringLiteral("a text far longer than sixty-four pixels"), 587, Qt::AlignLeft, 586, 650, 18},
    };
    for (const Case &c : cases) {
        grid->PrintGridLineFunction = [&](TQRCanvas *, int, int, int, TkvcQRGrid *g) {
            g->PrintCellText(c.text, c.column, c.dx, c.dy, c.width, c.options, clRed);
        };
        rep.Prepare();
        const auto t = texts();
        // Exactly one text is needed, as front() on an empty vector is undefined.
        ASSERT_EQ(t.size(), 1u) << c.name;
        const TQRPageItem &item = t.front();
        EXPECT_EQ(item.text, c.shown) << c.name;
        EXPECT_EQ(item.textColor, QColor(Qt::red)) << c.name;
        EXPECT_EQ(item.font.pointSize(), 8) << c.name;
        // Unlike px() these keep the fraction, since text anchors need not lie on whole pixels;
        // hence the comparison with a tolerance.
        auto toPx = [&](double pu) { return QRMMToPixels(pu / QRPageUnitsPerMM - rep.Page.LeftMargin) - grid->Left; };
        auto toPy = [&](double pu) { return QRMMToPixels(pu / QRPageUnitsPerMM - rep.Page.TopMargin) - grid->Top; };
        // The text's rectangle depends on the font's metrics, so only the edge or centre that the
        // alignment fixes can be compared.
        const double anchor = c.align == Qt::AlignLeft    ? item.rect.left()
                              : c.align == Qt::AlignRight ? item.rect.right()
                                                          : item.rect.center().x();
        EXPECT_NEAR(toPx(anchor), c.anchor, 1e-6) << c.name;
        EXPECT_NEAR(toPy(item.rect.top()), c.dy, 1e-6) << c.name;
        // A right edge of 0 marks a case without a clip; the clips expected here all end further
        // right.
        if (c.clipRight == 0) {
            EXPECT_TRUE(item.clip.isEmpty()) << c.name;
        } else {
            EXPECT_NEAR(toPx(item.clip.left()), c.clipLeft, 1e-6) << c.name;
            EXPECT_NEAR(toPx(item.clip.right()), c.clipRight, 1e-6) << c.name;
            EXPECT_NEAR(toPy(item.clip.bottom()), c.clipBottom, 1e-6) << c.name;
        }
    }
    // Nothing at all for an empty text without an empty text.
    grid->EmptyText.clear();
    grid->PrintGridLineFunction = [&](TQRCanvas *, int, int, int, TkvcQRGrid *g) {
        g->PrintCellText(QString(), 0, 0, 0, 0, 0, clNone);
    };
    rep.Prepare();
    EXPECT_TRUE(texts().empty());
}

TEST_F(KvcQRGridFrameTest, HeaderTextClipsToTheHeaderAndTheModeEndsOnAnException)
{
    grid->BeforePrintExFunction = [&](TQRCanvas *, int, int, int i, TkvcQRGrid *g) {
        // Index 1 is the sub-column from 40 to the end of the cell, so the text is clipped there
        // in each of the two header cells.
        g->PrintCellText(QStringLiteral("Prüfstück %1 / test piece").arg(i + 1), 1, 2, 2, 0, kqoClip, clNone);
    };
    rep.Prepare();
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    auto toPy = [&](double pu) { return QRMMToPixels(pu / QRPageUnitsPerMM - rep.Page.TopMargin) - grid->Top; };
    auto toPx = [&](double pu) { return QRMMToPixels(pu / QRPageUnitsPerMM - rep.Page.LeftMargin) - grid->Left; };
    // Sub-column 1 of the second column: 140 .. 200, over the header's 30 pixels.
    EXPECT_NEAR(toPx(t[1].clip.left()), 140, 1e-6);
    EXPECT_NEAR(toPx(t[1].clip.right()), 200, 1e-6);
    EXPECT_NEAR(toPy(t[1].clip.top()), 0, 1e-6);
    // In header mode the clip ends at the header's height of 30, not at the cell height of 20.
    EXPECT_NEAR(toPy(t[1].clip.bottom()), 30, 1e-6);

    grid->BeforePrintExFunction = [](TQRCanvas *, int, int, int, TkvcQRGrid *) {
        throw EConvertError(QStringLiteral("bad header"));
    };
    // The exception must reach the caller of Prepare with its type unchanged, and header mode must
    // be off again, or later cells would be treated as header.
    EXPECT_THROW(rep.Prepare(), EConvertError);
    EXPECT_FALSE(grid->HeaderMode());
}

TEST_F(KvcQRGridTest, CellTextNeedsAReport)
{
    TkvcQRGrid loose;
    // A grid made without a band has no report to print on, so the call is refused with an
    // exception.
    EXPECT_THROW(loose.PrintCellText(QStringLiteral("x"), 0, 0, 0, 0, 0, clNone), EAssertionFailed);
}

TEST_F(KvcQRGridTest, DesignViewNumbersTheCells)
{
    grid->SetColumns(2);
    grid->SetCellWidth(60);
    grid->SetMaxRows(3);
    grid->SetCellsCount(4);
    grid->setObjectName(QStringLiteral("grd_cert"));
    QImage image(grid->Width, grid->Height, QImage::Format_RGB32);
    // A new QImage has undefined contents; the search for ink below needs a known white ground.
    image.fill(Qt::white);
    QPainter painter(&image);
    grid->Paint(painter);
    painter.end();
    // The frame is green; the fifth cell (bottom right) stays unnumbered and white.
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::darkGreen));
    bool inked = false;
    // Covers y 38 .. 51 and x 62 .. 109, the inside of the right cell in the third row. The margin
    // keeps the grid's own lines out of the search.
    for (int y = 2 * 18 + 2; y < 3 * 18 - 2; ++y)
        for (int x = 62; x < 110; ++x)
            inked |= image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_FALSE(inked);
}

TEST_F(KvcQRGridTest, GridOnPdfPagesReadsBack)
{
    grid->SetColumns(2);
    grid->SetCellWidth(300);
    grid->SetCellHeight(20);
    grid->SetHeaderHeight(24);
    grid->SetMaxRows(12);
    grid->SetOptions(kqoHasFrame | kqoHasHLines | kqoHasHeader | kqoMultiplePages | kqoClip);
    grid->SetVertLinesDes(QStringLiteral("120"));
    grid->SetDataSet(records(30));
    band->ForceNewPage = true;
    // Two bands are enough: 2 columns of 12 rows take records 1 to 24, and the second page goes on
    // with 25 to 30.
    int more = 2;
    rep.OnNeedData = [&](QObject *, bool &m) { m = more-- > 0; };
    grid->BeforePrintExFunction = [&](TQRCanvas *, int, int, int i, TkvcQRGrid *g) {
        g->PrintCellText(QStringLiteral("Certificate %1").arg(i + 1), 0, 2, 4, 0, 0, clNone);
    };
    grid->PrintGridLineFunction = [&](TQRCanvas *, int, int, int, TkvcQRGrid *g) {
        const int n = ds->FieldByName(QStringLiteral("n"))->AsInteger();
        g->PrintCellText(QStringLiteral("Welder%1").arg(n), 0, 2, 3, 0, 0, clNone);
        g->PrintCellText(QStringLiteral("Valid%1").arg(n), 1, 2, 3, 0, 0, clNone);
    };
    rep.Prepare();
    ASSERT_EQ(rep.PageCount(), 2);
    // Declared before the document, so the reader lets go of the file before the folder is
    // removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid.pdf"));
    QRExportPdf(rep.Pages(), file, QStringLiteral("grid"));
    QPdfDocument doc;
    ASSERT_EQ(doc.load(file), QPdfDocument::Error::None);
    ASSERT_EQ(doc.pageCount(), 2);
    // The reader splits words where the font kerns; only the letters count.
    auto letters = [&](int page) {
        QString t = doc.getAllText(page).text();
        // All white space goes, so "Certificate 1" has to be looked for as "Certificate1".
        t.remove(QRegularExpression(QStringLiteral("\\s")));
        return t;
    };
    const QString page1 = letters(0);
    const QString page2 = letters(1);
    EXPECT_TRUE(page1.contains(QStringLiteral("Certificate1"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("Certificate2")));
    EXPECT_TRUE(page1.contains(QStringLiteral("Welder1")));
    EXPECT_TRUE(page1.contains(QStringLiteral("Valid24")));
    // Together with the check for Welder24 on the second page this fixes the page break between
    // records 24 and 25, with no record printed twice.
    EXPECT_FALSE(page1.contains(QStringLiteral("Welder25")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Welder25")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Valid30")));
    EXPECT_FALSE(page2.contains(QStringLiteral("Welder24")));
}

} // namespace
