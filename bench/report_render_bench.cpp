// The band report engine on a 100-page list: generating the pages once, then
// replaying them to images and to PDF, each against drawing the same texts
// with bare QPainter calls (the library below the engine).
#include "BenchData.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

// At the 50 rows a page that drawBarePage draws, 5000 rows fill 100 pages.
constexpr int Rows = 5000;

struct ListReport
{
    ListReport()
    {
        // These names are the link to the controls below: DataField and the expression's menge
        // must match them.
        data.SetColumns({QStringLiteral("nr"), QStringLiteral("name"), QStringLiteral("menge")});
        for (int i = 1; i <= Rows; ++i)
            data.AppendRow({i, QStringLiteral("Schweisser %1").arg(i), i * 0.25});
        rep.ReportTitle = QStringLiteral("Liste der Schweisser");
        rep.DataSet = &data;
        auto *header = new TQRBand(&rep, rbPageHeader);
        header->Height = 40;
        auto *title = new TQRLabel(header);
        title->Caption = rep.ReportTitle;
        title->Font.setPointSizeF(14);
        auto *detail = new TQRBand(&rep, rbDetail);
        detail->Height = 20;
        auto *nr = new TQRDBText(detail);
        nr->DataSet = &data;
        nr->DataField = QStringLiteral("nr");
        nr->SetBounds(0, 2, 60, 16);
        nr->Alignment = taRightJustify;
        auto *name = new TQRDBText(detail);
        name->DataSet = &data;
        name->DataField = QStringLiteral("name");
        name->SetBounds(80, 2, 300, 16);
        auto *qty = new TQRExpr(detail);
        qty->Expression = QStringLiteral("FORMATNUMERIC('#,##0.00', menge)");
        qty->SetBounds(400, 2, 100, 16);
        auto *line = new TQRShape(detail);
        line->Shape = qrsHorLine;
        line->SetBounds(0, 18, 700, 2);
        auto *footer = new TQRBand(&rep, rbPageFooter);
        footer->Height = 20;
        auto *page = new TQRSysData(footer);
        page->Data = qrsPageNumber;
        page->Text = QStringLiteral("Seite ");
        auto *count = new TQRSysData(footer);
        count->Data = qrsPageCount;
        count->Text = QStringLiteral("von ");
        count->Left = 100;
    }
    // Declared before the report, so it is destroyed after it; the report and its controls keep
    // pointers to it.
    TQRMemoryDataSource data{QStringLiteral("qry")};
    TQuickRep rep;
};

ListReport &report()
{
    // Built on the first call rather than before main, then shared by the benchmarks, so a change
    // to it in one shows in the others.
    static ListReport r;
    return r;
}

const TQRPageList &preparedPages()
{
    // The lambda returns by value, so this is a copy of the page list, made once. Its callers
    // fetch it before their loops, which keeps generating out of the drawing times.
    static const TQRPageList pages = [] {
        report().rep.Prepare();
        return report().rep.Pages();
    }();
    return pages;
}

// The same page content drawn directly: 50 rows of three texts and a line per page.
void drawBarePage(QPainter &p, int page, double scale)
{
    // writePdf uses one painter for the whole document; without save and restore the scale would
    // multiply from page to page.
    p.save();
    // Coordinates below are tenths of a millimetre on A4, 2100 wide; the caller passes dots per
    // tenth, for example 600 / 254 = 2.36 for the PDF.
    p.scale(scale, scale);
    QFont f(QStringLiteral("Arial"));
    // Qt turns points into dots by the device's dpi, and the scale then applies on top. Dividing
    // by the dpi cancels the first step: at 96 dpi 26.46 pt gives 35.28 units, at 600 dpi 4.23 pt
    // gives the same 35.28, which is 10 pt in tenths of a millimetre.
    f.setPointSizeF(10 * 254.0 / p.device()->logicalDpiY());
    p.setFont(f);
    for (int r = 0; r < 50; ++r) {
        // Pages count from 0, rows from 1: page 0 shows 1 to 50, page 99 shows 4951 to 5000.
        const int i = page * 50 + r + 1;
        // 52.9 tenths of a millimetre are 20 pixels at 96 dpi, the detail band's height. The last
        // row starts at 2742.1 and its line lies at 2792.1, still within the 2970 of the page.
        const double y = 150 + r * 52.9;
        p.drawText(QRectF(100, y, 150, 42), Qt::AlignRight | Qt::AlignTop, QString::number(i));
        p.drawText(QRectF(310, y, 790, 42), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Schweisser %1").arg(i));
        p.drawText(QRectF(1160, y, 260, 42), Qt::AlignLeft | Qt::AlignTop, QString::number(i * 0.25, 'f', 2));
        p.drawLine(QLineF(100, y + 50, 1950, y + 50));
    }
    p.restore();
}

// Writes a PDF of `pageCount` pages at 600 dpi into memory; answers its size.
template <class Draw> qint64 writePdf(int pageCount, Draw drawPage)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter w(&buffer);
    w.setResolution(600);
    QPainter p(&w);
    for (int i = 0; i < pageCount; ++i) {
        // The writer begins with a page already open, so a new one is needed only between pages;
        // calling it for the first would leave a blank sheet in front.
        if (i > 0)
            w.newPage();
        drawPage(p, i);
    }
    // Ending the painter completes the document in the buffer, so the size must be read after it.
    p.end();
    return buffer.size();
}

// Each iteration prepares the same shared report again, so building its bands and rows is not part
// of the time.
void BM_GenerateReport(benchmark::State &state)
{
    ListReport &r = report();
    for (auto _ : state) {
        r.rep.Prepare();
        benchmark::DoNotOptimize(r.rep.PageCount());
    }
    state.counters["pages"] = r.rep.PageCount();
    state.counters["rows"] = Rows;
}

void BM_RenderImages(benchmark::State &state)
{
    const TQRPageList &pages = preparedPages();
    const double dpi = 96;
    // Nanoseconds summed over the iterations; both sides run in each one, so a slow spell of the
    // machine weighs on both.
    double engine = 0, bare = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (const auto &page : pages)
            benchmark::DoNotOptimize(QRPageToImage(*page, dpi).constBits());
        engine += double(t.nsecsElapsed());
        t.restart();
        for (int i = 0; i < pages.size(); ++i) {
            // A4 at 96 dpi: 210 mm give 793.7 and 297 mm give 1122.5 pixels, rounded up. Making
            // and filling the image counts in the bare time.
            QImage img(794, 1123, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            drawBarePage(p, i, 794.0 / 2100.0);
            p.end();
            benchmark::DoNotOptimize(img.constBits());
        }
        bare += double(t.nsecsElapsed());
    }
    state.counters["pages"] = double(pages.size());
    state.counters["ratio_to_bare_qpainter"] = bare > 0 ? engine / bare : 0;
}

void BM_ExportPdf(benchmark::State &state)
{
    const TQRPageList &pages = preparedPages();
    double engine = 0, bare = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bytes = writePdf(int(pages.size()), [&](QPainter &p, int i) {
            // The target is A4 in dots, about 4961 by 7016; its 600 must agree with the resolution
            // set in writePdf.
            QRRenderPage(*pages.at(i), p, QRectF(0, 0, 210 / 25.4 * 600, 297 / 25.4 * 600));
        });
        engine += double(t.nsecsElapsed());
        t.restart();
        // The bare document's size is dropped; pdf_bytes reports the engine's file from the last
        // iteration.
        writePdf(int(pages.size()), [](QPainter &p, int i) { drawBarePage(p, i, 600.0 / 254.0); });
        bare += double(t.nsecsElapsed());
    }
    state.counters["pages"] = double(pages.size());
    state.counters["pdf_bytes"] = double(bytes);
    state.counters["ratio_to_bare_qpainter"] = bare > 0 ? engine / bare : 0;
}

BENCHMARK(BM_GenerateReport)->Unit(benchmark::kMillisecond);
// The count is fixed at two because one iteration already draws the whole list twice, once for
// each side.
BENCHMARK(BM_RenderImages)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
