/*
 * Prints a grid of equally sized cells on a report page and paints a numbered sketch of it for the
 * designer. The setters keep cell size, header and outer size in step, in design pixels. Print()
 * estimates the cells in use, runs the header callbacks, calls the cell callback cell by cell
 * while stepping through the dataset, and draws the lines last, over the cell contents. Callbacks
 * can write through PrintCellText(), which relies on the cell position, header mode and page
 * offset that the running print keeps in members.
 */
#include "common2/qr/kvcQRGrid.h"

#include "platform/qr/QRPages.h"
#include "platform/vcl/SysUtils.h"

#include <QPainter>
#include <algorithm>

namespace {

// Without a dataset and without a cell count every cell of the page is
// printed; this stands for "no limit".
constexpr int kAllCells = 999;

// Rounds up for a non-negative count: 10 cells over 4 columns need 3 rows. A divisor of 0 or less
// gives 0 instead of a division by zero.
int ceilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

} // namespace

TkvcQRGrid::TkvcQRGrid(QObject *parent) : TQRPrintable(parent)
{
    // Must come first, because the row count below is worked out from the height left under the
    // header.
    recalcHeader();
    // Outside the designer the cells follow the element's size until stored values replace them.
    if (!m_designing) {
        m_cellWidth = std::max(0, Width / m_columns);
        m_maxRows = std::max(0, (Height - m_header) / m_cellHeight);
    }
}

TkvcQRGrid::~TkvcQRGrid() = default;

// The order matters. In the designer SetColumns() derives a cell width from the current Width, so
// the source's cell width has to be set after it, and SetCellWidth() in turn needs the new column
// count to compute Width.
void TkvcQRGrid::Assign(const TkvcQRGrid &source)
{
    SetColumns(source.Columns());
    SetCellHeight(source.CellHeight());
    SetCellWidth(source.CellWidth());
    SetHeaderHeight(source.HeaderHeight());
    SetMaxRows(source.MaxRows());
    DefaultFont = source.DefaultFont;
    HeaderFont = source.HeaderFont;
    SetOptions(source.Options());
}

// The configured height stays in m_headerHeight, so switching the header option off and on again
// brings the old height back.
void TkvcQRGrid::recalcHeader()
{
    m_header = (m_options & kqoHasHeader) ? m_headerHeight : 0;
}

// The extra pixel holds the closing line: a header of 20 and 10 rows of 15 give a Height of 171,
// with the bottom line at y = 170. While loading, Height is left alone so that the stored value is
// not overwritten.
void TkvcQRGrid::adjustHeight()
{
    recalcHeader();
    if (!m_loading)
        Height = m_header + rows() * m_cellHeight + 1;
}

void TkvcQRGrid::SetOptions(TkvcQRGridOptions options)
{
    m_options = options;
    adjustHeight();
}

// Dataset and fixed cell count exclude each other. Setting a dataset clears the count, and
// SetCellsCount() with a nonzero value drops the dataset; passing null here leaves the count as it
// is.
void TkvcQRGrid::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    if (dataSet)
        m_cellsCount = 0;
}

QString TkvcQRGrid::VertLinesDes() const
{
    QStringList parts;
    for (int w : m_vertLines)
        parts << QString::number(w);
    return parts.join(QLatin1Char(','));
}

// The old list is cleared first and the new one is built aside, so a single part that is not a
// number leaves no sub-columns at all: "10,20,x" gives an empty list, not 10 and 20. Blanks around
// a number are accepted.
void TkvcQRGrid::SetVertLinesDes(const QString &text)
{
    m_vertLines.clear();
    if (text.isEmpty())
        return;
    std::vector<int> widths;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int w = part.trimmed().toInt(&ok);
        if (!ok)
            return;
        widths.push_back(w);
    }
    m_vertLines = std::move(widths);
}

void TkvcQRGrid::SetHeaderHeight(int value)
{
    m_headerHeight = value;
    adjustHeight();
}

void TkvcQRGrid::SetCellHeight(int value)
{
    if (value <= 0)
        return;
    m_cellHeight = value;
    adjustHeight();
}

// Width follows with one pixel for the right border: 4 columns of 50 give 201. Values of 0 or less
// are ignored, which keeps the old width.
void TkvcQRGrid::SetCellWidth(int value)
{
    if (value <= 0)
        return;
    m_cellWidth = value;
    if (!m_loading)
        Width = m_cellWidth * m_columns + 1;
}

// Zero is refused because the column count is used as a divisor. In the designer the element keeps
// its Width and the cells are refitted, the reverse of SetCellWidth(): 201 pixels and 4 columns
// give 50. The division drops any remainder.
void TkvcQRGrid::SetColumns(int value)
{
    if (value <= 0)
        return;
    m_columns = value;
    if (m_designing && !m_loading)
        m_cellWidth = (Width - 1) / m_columns;
}

void TkvcQRGrid::SetMaxRows(int value)
{
    m_maxRows = value;
    adjustHeight();
}

void TkvcQRGrid::SetCellsCount(int value)
{
    m_cellsCount = value;
    if (value != 0)
        m_dataSet = nullptr;
}

// Sums the first k widths, which is the left edge of sub-column k within its cell. With widths 10
// and 20, k = 1 gives 10 and k = 2 gives 30; k = 0 and values out of range give 0.
int TkvcQRGrid::SubColumnOffset(int k) const
{
    if (k < 1 || k > int(m_vertLines.size()))
        return 0;
    int sum = 0;
    for (int j = 0; j < k; ++j)
        sum += m_vertLines[size_t(j)];
    return sum;
}

// There is one sub-column more than there are stored widths, and the last takes what remains of
// the cell: a cell of 100 with widths 10 and 20 gives 70 for k = 2. Without stored widths, k = 0
// is the whole cell.
int TkvcQRGrid::SubColumnWidth(int k) const
{
    const int count = int(m_vertLines.size());
    if (k < 0 || k > count)
        return 0;
    if (k == count)
        return m_cellWidth - SubColumnOffset(k);
    return m_vertLines[size_t(k)];
}

// The printer gets the width unchanged, while preview and designer get about a third of it, never
// less than 1 for a positive width. A width of 3 becomes 1 in the preview and 2 in the designer.
int TkvcQRGrid::OutputPenWidth(int width) const
{
    if (m_designing)
        return (width + 3) / 3;
    return m_previewing ? (width + 2) / 3 : width;
}

// Describes the used area as two blocks: the first B columns reach down D rows, the columns from B
// to C only A rows. Ten cells filled row by row into 4 columns give A = 2, B = 2, C = 4, D = 3;
// twelve cells filled downwards into 5 rows give A = 2, B = 2, C = 3, D = 5. A count of 0, or the
// option being off, yields the whole grid.
TkvcQRGrid::UsedCells TkvcQRGrid::usedCells(int n) const
{
    UsedCells u;
    const int rowCount = rows();
    // A grid without rows has no used cells to count (and nothing to divide by).
    if (n > 0 && (m_options & kqoDrawFramesForUsedCells) && rowCount > 0) {
        if (m_options & kqoGoVertically) {
            u.A = n % rowCount;
            u.B = n / rowCount;
            u.C = u.B + (u.A > 0 ? 1 : 0);
            u.D = std::min(rowCount, n);
        } else {
            u.A = n / m_columns;
            u.B = n - u.A * m_columns;
            u.C = std::min(m_columns, n);
            u.D = ceilDiv(n, m_columns);
        }
    } else {
        u.A = u.D = rowCount;
        u.B = u.C = m_columns;
    }
    return u;
}

// Offset and element position are added in millimetres, so the pixel value has to be converted
// before the sum and the sum converted to page units afterwards.
double TkvcQRGrid::pageX(double px) const
{
    return QRMMToPageUnits(m_ofsX + SizeLeft() + QRPixelsToMM(px));
}

double TkvcQRGrid::pageY(double py) const
{
    return QRMMToPageUnits(m_ofsY + SizeTop() + QRPixelsToMM(py));
}

void TkvcQRGrid::line(int x1, int y1, int x2, int y2, int width)
{
    // A step of no length (a used-cells outline without a last partial row) draws nothing.
    if (x1 == x2 && y1 == y2)
        return;
    m_canvas->Pen.Width = OutputPenWidth(width);
    m_canvas->Line(pageX(x1), pageY(y1), pageX(x2), pageY(y2));
}

// Draws an inner line after asking CalcFrameFunction, which can change its width or suppress it.
// Without a callback the line is drawn with width 1.
void TkvcQRGrid::calcLine(int x1, int y1, int x2, int y2, int index, TCalcFrameContext context)
{
    int width = 1;
    bool enable = true;
    if (CalcFrameFunction)
        CalcFrameFunction(m_canvas, x1, y1, x2, y2, width, index, context, enable, this);
    if (enable)
        line(x1, y1, x2, y2, width);
}

// Writes text relative to the cell whose callback is running, taking its position from m_cellLeft
// and m_cellTop. There are three cases: clipping to a sub-column, plain output when no width is
// given, and clipping to an explicit width. Options passed in are added to the grid's own, so a
// call can switch an option on but not off.
void TkvcQRGrid::PrintCellText(const QString &text, int column, int dx, int dy, int width, TkvcQRGridOptions options,
                               TColor color)
{
    TQRPrinter *printer = QRPrinter();
    if (!ParentReport() || !printer)
        throw EAssertionFailed(QStringLiteral("Assertion fehlges (kvcQRGrid)"));
    TQRCanvas *canvas = m_canvas ? m_canvas : printer->Canvas();
    const QString value = text.isEmpty() ? EmptyText : text;
    if (value.isEmpty() || !canvas)
        return;
    // The colour stays in force for later texts of the same print; clNone keeps the current one.
    if (color != clNone)
        canvas->FontColor = color;
    const TkvcQRGridOptions opts = options | m_options;
    const int subLeft = m_cellLeft + SubColumnOffset(column);
    const int top = m_cellTop + dy;
    QRect clip;
    // Clipping applies to the full height of the cell, or of the header while header callbacks
    // run, and does not shift with dx or dy. The sub-column's width then also serves as the width
    // for justification.
    if ((opts & kqoClip) && width == 0 && column >= 0) {
        const int h = m_headerMode ? m_header : m_cellHeight;
        width = SubColumnWidth(column);
        clip = QRect(QPoint(subLeft, m_cellTop), QPoint(subLeft + width, m_cellTop + h));
    } else if (width == 0) {
        // With no width there is nothing to justify against, so the text starts at dx whatever the
        // justify options say.
        canvas->TextOut(pageX(subLeft + dx), pageY(top), value);
        return;
    } else {
        const int fontPt = canvas->Font.pointSize() > 0 ? canvas->Font.pointSize() : 0;
        clip = QRect(QPoint(subLeft + dx, top), QPoint(subLeft + dx + width, top + fontPt + 2));
    }
    // A QRect built from two corner points returns those same points from right() and bottom(), so
    // the converted area keeps the full width and height.
    const QRectF pageClip(QPointF(pageX(clip.left()), pageY(clip.top())),
                          QPointF(pageX(clip.right()), pageY(clip.bottom())));
    // A sub-column of zero or negative width leaves no room, and the text is dropped.
    if (pageClip.isEmpty())
        return;
    const double textWidth = canvas->TextWidth(value);
    const double textHeight = canvas->TextHeight(value);
    double x = 0;
    int flags = Qt::AlignTop;
    QRectF box;
    // Right justification wins over centring if both are set. For a sub-column at 100 with width
    // 60 and dx 2, text ends at 158, is centred on 132, or starts at 102.
    if (opts & kqoRightJustify) {
        x = pageX(subLeft + width - dx);
        box = QRectF(x - textWidth, pageY(top), textWidth, textHeight);
        flags |= Qt::AlignRight;
    } else if (opts & kqoCenterJustify) {
        x = pageX(subLeft + dx + width / 2);
        box = QRectF(x - textWidth / 2, pageY(top), textWidth, textHeight);
        flags |= Qt::AlignHCenter;
    } else {
        x = pageX(subLeft + dx);
        box = QRectF(x, pageY(top), textWidth, textHeight);
        flags |= Qt::AlignLeft;
    }
    canvas->DrawText(box, flags, value, pageClip);
}

// Runs the header callbacks column by column with the cell position set to the top of each column,
// so that PrintCellText() works there as in a cell. BeforePrintFunction finishes its columns
// before BeforePrintExFunction starts; the latter also receives the column index.
void TkvcQRGrid::printHeaderCallbacks(int columns, bool after)
{
    struct HeaderMode
    {
        bool &flag;
        // Resetting in the destructor ends header mode even if a callback throws; otherwise later
        // cells would be clipped to the header height.
        ~HeaderMode() { flag = false; }
    } guard{m_headerMode};
    m_headerMode = true;
    auto each = [&](const auto &call) {
        for (int c = 0; c < columns; ++c) {
            m_cellLeft = c * m_cellWidth;
            m_cellTop = 0;
            call(c);
        }
    };
    if (after) {
        if (AfterPrintFunction)
            each([&](int c) { AfterPrintFunction(m_canvas, c * m_cellWidth, m_columns, this); });
        return;
    }
    if (BeforePrintFunction)
        each([&](int c) { BeforePrintFunction(m_canvas, c * m_cellWidth, m_columns, this); });
    if (BeforePrintExFunction)
        each([&](int c) { BeforePrintExFunction(m_canvas, c * m_cellWidth, m_columns, c, this); });
}

// Determines how many cells this page gets, stores that for the frame, and then calls
// PrintGridLineFunction for them in filling order.
void TkvcQRGrid::printCells()
{
    const int rowCount = rows();
    TDataSet *ds = openDataSet() ? m_dataSet.data() : nullptr;
    int n = 0;
    if (ds && (m_options & kqoMultiplePages)) {
        const qint64 r = ds->RecordCount();
        int p = QRPrinter()->PageNumber();
        if (p == 0)
            p = 1;
        // The dataset is rewound on the first page only; later pages go on from the record where
        // the previous one stopped.
        if (p == 1)
            ds->First();
        // K is the capacity of a page. With 10 rows, 2 columns and 45 records, pages 1 and 2 take
        // 20 each, page 3 takes (45 - 1) % 20 + 1 = 5 and page 4 none. Subtracting 1 before the
        // modulo makes an exactly filled last page give 20 and not 0. The 64-bit type keeps the
        // products from overflowing.
        const qint64 K = qint64(rowCount) * m_columns;
        // A grid without rows takes no records from any page.
        if (K <= 0 || r <= 0)
            n = 0;
        else if (p * K < r)
            n = int(K);
        else if ((p - 1) * K < r)
            n = int((r - 1) % K + 1);
        else
            n = 0;
    } else if (ds) {
        n = ds->RecordCount();
        // Each record spans Divider cells here: 4 records with a Divider of 3 fill 12 cells. The
        // result is capped at the largest int.
        if (Divider > 1)
            n = int(std::min<qint64>(qint64(n) * Divider, std::numeric_limits<int>::max()));
        ds->First();
    } else {
        n = m_cellsCount > 0 ? m_cellsCount : kAllCells;
    }
    // Stored before the early return, since the frame needs the count even when no cell callback
    // is set.
    m_pageCells = n;
    if (!PrintGridLineFunction || rowCount == 0)
        return;
    m_canvas->Font = DefaultFont;
    int i = 0;
    const bool vertical = m_options & kqoGoVertically;
    const int outer = vertical ? m_columns : rowCount;
    const int inner = vertical ? rowCount : m_columns;
    // Stops at the edge of the grid or after n cells, whichever comes first, so the "no limit"
    // count simply fills the page.
    for (int o = 0; o < outer && i < n; ++o) {
        for (int in = 0; in < inner && i < n; ++in) {
            const int row = vertical ? in : o;
            const int col = vertical ? o : in;
            m_cellLeft = col * m_cellWidth;
            m_cellTop = m_header + row * m_cellHeight;
            PrintGridLineFunction(m_canvas, m_cellLeft, m_cellTop, i, this);
            // Moves on after the callback, so the callback sees the record belonging to its cell.
            // With a Divider of 3 the step follows cells 2, 5, 8 and so on, counted from 0.
            if (ds && (Divider <= 1 || (i + 1) % Divider == 0))
                ds->Next();
            ++i;
        }
    }
}

// Frames the whole grid, whether or not its cells are filled. Sub-column and row lines go through
// calcLine() and can be altered by the callback; the frame lines cannot.
void TkvcQRGrid::printFrame(bool hasDataSet)
{
    const int rowCount = rows();
    const int bottom = m_header + rowCount * m_cellHeight;
    if (m_options & kqoHasFrame) {
        const int subTop = (m_options & kqoDisVertLinesInHeader) ? m_header : 0;
        for (int b = 0; b <= m_columns; ++b) {
            const int x = b * m_cellWidth;
            line(x, 0, x, Height - 1, m_framePenWidth);
            if (b == m_columns)
                break;
            for (int k = 1; k <= int(m_vertLines.size()); ++k) {
                const int sx = x + SubColumnOffset(k);
                calcLine(sx, subTop, sx, Height - 1, k, cfcVLine);
            }
        }
        line(0, 0, Width - 1, 0, m_framePenWidth);
        if (m_options & kqoHasHeader)
            line(0, m_header, Width - 1, m_header, m_framePenWidth);
        line(0, bottom, Width - 1, bottom, m_framePenWidth);
    }
    if (m_options & kqoHasHLines) {
        // Line k lies below row k, so the last one is left to the frame's bottom line. With a
        // dataset, the lines also stop after the filled rows: 5 cells in 2 columns give at most 3
        // lines.
        int last = rowCount - 1;
        if (hasDataSet)
            last = std::min(last, ceilDiv(m_pageCells, m_columns));
        for (int k = 1; k <= last; ++k) {
            const int y = m_header + k * m_cellHeight;
            calcLine(0, y, Width - 1, y, k, cfcHLine);
        }
    }
}

// Draws a stepped outline around the two blocks from usedCells(). For 10 cells in 4 columns filled
// row by row, the left two columns end below row 3 and the right two below row 2. Inner lines are
// drawn directly here, without CalcFrameFunction.
void TkvcQRGrid::printFrameForUsedCells()
{
    const UsedCells u = usedCells(m_pageCells);
    const int fullBottom = m_header + u.D * m_cellHeight;
    const int stepBottom = m_header + u.A * m_cellHeight;
    if (m_options & kqoHasFrame) {
        const int subTop = (m_options & kqoDisVertLinesInHeader) ? m_header : 0;
        // Boundary `from` is drawn only when `first`: the one between the
        // two parts belongs to the longer columns on its left.
        auto columnLines = [&](int from, int to, int bottom, bool first) {
            for (int b = from; b <= to; ++b) {
                const int x = b * m_cellWidth;
                if (b > from || first)
                    line(x, 0, x, bottom, m_framePenWidth);
                if (b == to)
                    break;
                for (int k = 1; k <= int(m_vertLines.size()); ++k) {
                    const int sx = x + SubColumnOffset(k);
                    line(sx, subTop, sx, bottom, 1);
                }
            }
        };
        columnLines(0, u.B, fullBottom, true);
        if (u.C > u.B)
            columnLines(u.B, u.C, stepBottom, false);
        const int right = u.C * m_cellWidth;
        line(0, 0, right, 0, m_framePenWidth);
        if (m_options & kqoHasHeader)
            line(0, m_header, right, m_header, m_framePenWidth);
        line(0, fullBottom, u.B * m_cellWidth, fullBottom, m_framePenWidth);
        if (u.C > u.B) {
            // The step: up or down along the boundary between the blocks, then on to the right
            // edge. It has no length when both blocks end at the same row, and line() skips it.
            line(u.B * m_cellWidth, fullBottom, u.B * m_cellWidth, stepBottom, m_framePenWidth);
            line(u.B * m_cellWidth, stepBottom, right, stepBottom, m_framePenWidth);
        }
    }
    if (m_options & kqoHasHLines) {
        // Down to row A the lines span both blocks; the rows below that exist in the left block
        // only.
        for (int k = 1; k <= u.A; ++k) {
            const int y = m_header + k * m_cellHeight;
            line(0, y, u.C * m_cellWidth, y, 1);
        }
        for (int k = u.A + 1; k <= u.D; ++k) {
            const int y = m_header + k * m_cellHeight;
            line(0, y, u.B * m_cellWidth, y, 1);
        }
    }
}

// Sets up the state the callbacks and drawing helpers depend on, then prints header, cells and
// lines in that order. Without a printer or canvas it does nothing.
void TkvcQRGrid::Print(double ofsX, double ofsY)
{
    TQRPrinter *printer = QRPrinter();
    TQRCanvas *canvas = Canvas();
    if (!printer || !canvas)
        return;
    m_canvas = canvas;
    m_ofsX = ofsX;
    m_ofsY = ofsY;
    m_previewing = printer->IsPreviewing();
    recalcHeader();
    const TQRPen oldPen = canvas->Pen;
    const QFont oldFont = canvas->Font;
    const TColor oldFontColor = canvas->FontColor;
    // Puts pen, font and colour back on every way out, including an exception from a callback, and
    // clears m_canvas last because the restoring itself goes through it.
    struct Restore
    {
        TkvcQRGrid *g;
        TQRPen pen;
        QFont font;
        TColor color;
        ~Restore()
        {
            g->m_canvas->Pen = pen;
            g->m_canvas->Font = font;
            g->m_canvas->FontColor = color;
            g->m_canvas = nullptr;
            g->m_headerMode = false;
        }
    } restore{this, oldPen, oldFont, oldFontColor};

    QFont font = DefaultFont;
    if (font.pointSizeF() > 0)
        font.setPointSize(qRound(font.pointSizeF()));
    canvas->Font = font;
    canvas->Pen.Width = OutputPenWidth(1);
    canvas->Pen.Color = clBlack;
    canvas->Pen.Style = Qt::SolidLine;

    const bool hasDataSet = openDataSet();
    // A first count, needed because the header callbacks run before printCells() works out the
    // real number for this page and replaces it.
    m_pageCells = hasDataSet ? m_dataSet->RecordCount() : m_cellsCount;
    const UsedCells before = usedCells(m_pageCells);
    const int headerColumns = (m_options & kqoDrawFramesForUsedCells) ? before.C : m_columns;

    canvas->Font = HeaderFont;
    printHeaderCallbacks(headerColumns, false);

    printCells();

    // Cell callbacks may have left another text colour behind.
    canvas->FontColor = clBlack;
    printHeaderCallbacks(m_columns, true);

    // The "no limit" count turns into 0 here, which usedCells() reads as the whole grid.
    if (m_pageCells >= kAllCells)
        m_pageCells = 0;
    canvas->Pen.Color = clBlack;
    if (m_options & kqoDrawFramesForUsedCells)
        printFrameForUsedCells();
    else
        printFrame(hasDataSet);
}

// Shows each cell's index in filling order, so the effect of the direction option is visible in
// the designer. Line positions match the printed grid, but no callbacks are called and no records
// are read.
void TkvcQRGrid::Paint(QPainter &painter)
{
    const bool designing = m_designing;
    // OutputPenWidth() chooses by this flag, so it is set just for the call to get the designer's
    // width and put back at once.
    m_designing = true;
    const int frameWidth = OutputPenWidth(m_framePenWidth);
    m_designing = designing;
    recalcHeader();
    const int rowCount = rows();
    painter.save();
    painter.setFont(QRPrintFont(DefaultFont));
    const QColor green(Qt::darkGreen);
    const QFontMetrics fm(painter.font());
    int i = 0;
    const bool vertical = m_options & kqoGoVertically;
    const int outer = vertical ? m_columns : rowCount;
    const int inner = vertical ? rowCount : m_columns;
    for (int o = 0; o < outer; ++o) {
        for (int in = 0; in < inner; ++in) {
            // Leaves the inner loop only; the remaining outer passes then end at once, as i no
            // longer grows.
            if (m_cellsCount > 0 && i >= m_cellsCount)
                break;
            const int row = vertical ? in : o;
            const int col = vertical ? o : in;
            const QString number = QString::number(i);
            const QRect box(col * m_cellWidth + 1, m_header + row * m_cellHeight + 1, fm.horizontalAdvance(number),
                            fm.height());
            painter.fillRect(box, Qt::white);
            painter.setPen(green);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, number);
            ++i;
        }
    }
    if (m_options & kqoHasFrame) {
        const QPen thick(green, frameWidth);
        const QPen thin(green, 1);
        for (int b = 0; b <= m_columns; ++b) {
            const int x = b * m_cellWidth;
            painter.setPen(thick);
            painter.drawLine(x, 0, x, Height - 1);
            if (b == m_columns)
                break;
            painter.setPen(thin);
            for (int k = 1; k <= int(m_vertLines.size()); ++k)
                painter.drawLine(x + SubColumnOffset(k), 0, x + SubColumnOffset(k), Height - 1);
        }
        painter.setPen(thick);
        painter.drawLine(0, 0, Width - 1, 0);
        if (m_options & kqoHasHeader)
            painter.drawLine(0, m_header, Width - 1, m_header);
        for (int k = 1; k <= rowCount; ++k) {
            painter.setPen(k == rowCount ? thick : thin);
            const int y = m_header + k * m_cellHeight;
            painter.drawLine(0, y, Width - 1, y);
        }
    }
    // Fills a box of the text's own size first, so that the label stays readable over numbers and
    // lines drawn before it.
    auto label = [&](int x, int y, const QString &text) {
        const QRect box(x, y, painter.fontMetrics().horizontalAdvance(text), painter.fontMetrics().height());
        painter.fillRect(box, Qt::cyan);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    };
    label(5, m_header + 2,
          QStringLiteral("(") + QString::fromLatin1(metaObject()->className()) + QStringLiteral(") ") + objectName());
    // This label sits in the second row, so it needs a grid of more than one row.
    if (m_maxRows > 1 && m_dataSet)
        label(5, m_header + 2 + m_cellHeight, QStringLiteral("Dataset=") + m_dataSet->objectName());
    if (m_options & kqoHasHeader) {
        painter.setFont(QRPrintFont(HeaderFont));
        label(5, 2, QStringLiteral("Header"));
    }
    painter.restore();
}
