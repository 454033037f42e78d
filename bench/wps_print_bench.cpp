// The print of one WPS with 30 passes in both layouts: the report made,
// its pages generated from the database and written to a PDF file, against a
// bare print doing the same work with the bare libraries: the WPS row and its
// passes read with SQLite's C API and drawn with QPainter on a QPdfWriter, a
// head of every WPS field and a table of the printed pass columns, on as many pages
// as the report has. "ratio" is print time / bare time, measured in turn.
// The report engine's own 100-page list shows what the engine costs per page.
#include "BenchData.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"
#include "welding/wps/r_tz_wps_iso15609_1.h"
#include "welding/wps/r_tz_wps_kavlin.h"

#include "platform/jet/JetEngine.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// PrintDatabase creates a database with one WPS and its passes, and database() and dataModule()
// each keep one object for the run, made on the first call. printWps() makes a report on that data
// and exports it, while printBare() reads the same rows over its own connection and paints them
// directly. printVsBare() joins the two: it prints the report once to learn its page count and
// gives that number to the bare side. printList() uses generated rows and takes only the output
// folder from the database object. The PDF files have fixed names there, so each print replaces
// the one before.
constexpr int kPasses = 30;
// The inserts below spell this id out as 500 in their SQL text, so both have to change together.
constexpr int kWpsId = 500;
const QString kKey = QStringLiteral("Wq5Zt8mKx3v");

// The path is taken from the source tree named at build time, so that tree has to be there when
// the benchmark runs.
QString sourceText(const QString &relative)
{
    QFile f(QDir(QStringLiteral(TESSARO_SOURCE_DIR)).filePath(relative));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

struct PrintDatabase
{
    QTemporaryDir dir;
    // Initialised from dir, so it has to stay declared after it.
    QString path = dir.filePath(QStringLiteral("Tessaro.mdb"));
    PrintDatabase()
    {
        JetDatabase db;
        db.open(path, kKey, true);
        db.executeNative(sourceText(QStringLiteral("welding/shell/schema/tessaro.sql")));
        db.executeNative(sourceText(QStringLiteral("welding/shell/schema/delivered.sql")));
        // The materials, gas and filler come first because the seam and the passes refer to them
        // by id. Order 1 is not inserted here, yet the head statement in printBare() joins
        // qs_auftr on it, so that statement gives a row only if the order exists.
        db.executeNative(QStringLiteral(
            "INSERT INTO qs_stoff (werkstoff_id, bezeichnung, werkstoff_nr) VALUES (1, 'S355J2', '1.0577');"
            "INSERT INTO qs_stoff (werkstoff_id, bezeichnung, werkstoff_nr) VALUES (2, 'P265GH', '1.0425');"
            "INSERT INTO qs_gas (gas_id, din_bezeichnung, klassifizierung) VALUES (1, 'ISO 14175', 'M21-ArC-18');"
            "INSERT INTO qs_szw (szw_id, herstellerbez) VALUES (1, 'Union K 52');"
            "INSERT INTO qs_naht (naht_id, auftrag_id, werkstoff_1, werkstoff_2, durchmesser_1, wanddicke_1,"
            " plattierung_1, wanddicke_2) VALUES (500, 1, 1, 2, 323.9, 16, 3, 12);"
            "INSERT INTO qs_wps (wps_id, naht_id, wps_nr, revision, wps_type, nahtart, wb_vw_temp_von,"
            " wb_vw_temp_bis, erstellt_durch) VALUES (500, 500, 'WPS-135-030', 0, 'STANDARD_ELECTRIC', 'BW', 100,"
            " 150, 'Meier');"));
        db.beginImmediate();
        // Three values are bound: the layer's id, its name and its order number. The WPS id is
        // fixed in the text.
        JetStatement row = db.prepareNative(QStringLiteral(
            "INSERT INTO qs_wpsna (wps_nahtaufb_id, wps_id, nahtaufbau, ordnungszahl) VALUES (?,500,?,?)"));
        // Four values are bound: pass id, layer id and the two current limits. The other columns
        // are the same for every pass.
        JetStatement pass = db.prepareNative(QStringLiteral(
            "INSERT INTO qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, prozess, schwposition, durchmesser, strom_von,"
            " strom_bis, spannung_von, spannung_bis, geschw_von, geschw_bis, drahtvorschub_v, drahtvorschub_b,"
            " schutzgas, schutzgasfl_v, schutzgasfl_b, szw_id, polaritaet, impulsstrom_von, impulsstrom_bis)"
            " VALUES (?,?,'MAG-Schweißen','PC','1,2',?,?,22,28,15,30,8,11,1,12,16,1,'DC+',180,220)"));
        // Layer i and pass i share their number, one pass to a layer, so the join in printBare()
        // gives 30 rows.
        for (int i = 1; i <= kPasses; ++i) {
            row.reset();
            row.bindInt64(0, i);
            row.bindText(1, i == 1 ? QStringLiteral("Wurzellage") : QStringLiteral("Fülllage %1").arg(i));
            // Order numbers run 10, 20 and so on to 300; the bare statement sorts by them.
            row.bindInt64(2, i * 10);
            row.execute();
            pass.reset();
            pass.bindInt64(0, i);
            pass.bindInt64(1, i);
            // The current limits differ from pass to pass: pass 1 has 101 to 151, pass 30 has 130
            // to 180.
            pass.bindInt64(2, 100 + i);
            pass.bindInt64(3, 150 + i);
            pass.execute();
        }
        db.commit();
        db.close();
    }
    QString connectionString() const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
               + QStringLiteral(";Jet OLEDB:Database Password=") + kKey;
    }
};

// Made on the first call and kept to the end of the program, together with its temporary folder.
PrintDatabase &database()
{
    static PrintDatabase db;
    return db;
}

// Called for its effect only: the first call initialises the program's units and makes the data
// module, later calls do nothing.
void dataModule()
{
    static TDataMod *dm = [] {
        weldingInitialise();
        return new TDataMod(nullptr, {QStringLiteral("bench"), QStringLiteral("-cs"), database().connectionString()},
                            database().dir.filePath(QStringLiteral("bench")));
    }();
    (void)dm;
}

// One print: the report made, its pages generated and written to PDF; the page count.
template <class Report> int printWps(quint16 language)
{
    dataModule();
    Report report;
    // Language and WPS id are set before Prepare(), which generates the pages from them.
    report.SetReportLanguage(language);
    report.WpsId = kWpsId;
    report.qrpt_WPS->Prepare();
    QRExportPdf(report.qrpt_WPS->Pages(), database().dir.filePath(QStringLiteral("wps.pdf")),
                report.qrpt_WPS->ReportTitle);
    return report.qrpt_WPS->PageCount();
}

// The engine's own list: 5000 rows on 100 pages, generated and written to PDF.
int printList()
{
    TQRMemoryDataSource data{QStringLiteral("qry")};
    data.SetColumns({QStringLiteral("nr"), QStringLiteral("name")});
    for (int i = 1; i <= 5000; ++i)
        data.AppendRow({i, QStringLiteral("Schweisser %1").arg(i)});
    // Declared after data and so destroyed before it, as the report and its fields hold pointers
    // to data.
    TQuickRep rep;
    rep.DataSet = &data;
    auto *detail = new TQRBand(&rep, rbDetail);
    // 5,000 rows on 100 pages make 50 rows a page, or 1,000 units of band height.
    detail->Height = 20;
    auto *nr = new TQRDBText(detail);
    nr->DataSet = &data;
    // Field names have to match those given to SetColumns.
    nr->DataField = QStringLiteral("nr");
    // Top 2 and height 16 end at 18, inside the band's 20; the name column starts at 80, clear of
    // the number's 60.
    nr->SetBounds(0, 2, 60, 16);
    auto *name = new TQRDBText(detail);
    name->DataSet = &data;
    name->DataField = QStringLiteral("name");
    name->SetBounds(80, 2, 300, 16);
    rep.Prepare();
    QRExportPdf(rep.Pages(), database().dir.filePath(QStringLiteral("list.pdf")), QStringLiteral("Liste"));
    return rep.PageCount();
}

// The bare print: the same rows read bare, every value drawn in its cell.
int printBare(int pages)
{
    // Opened on the first call and kept, so later calls measure reading and drawing without
    // opening the file again.
    static JetDatabase *db = [] {
        auto *jet = new JetDatabase;
        jet->open(database().path, kKey, false);
        return jet;
    }();
    sqlite3 *h = db->handle();
    // Runs a statement whose one parameter is the WPS id and returns every value as text.
    auto rows = [h](const char *sql) {
        std::vector<QStringList> out;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        // SQLite counts parameters from 1, whereas the JetStatement binds above count from 0.
        sqlite3_bind_int(st, 1, kWpsId);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            // A null column gives a null pointer, which fromUtf8 turns into an empty string, so
            // the cell keeps its place in the row.
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    };
    const std::vector<QStringList> head =
        rows("SELECT W.*, N.*, A.* FROM qs_wps W, qs_naht N, qs_auftr A WHERE W.naht_id = N.naht_id"
             " AND N.auftrag_id = A.auftrag_id AND W.wps_id = ?");
    // Returns 25 columns for each pass, ordered by layer and then by pass id.
    const std::vector<QStringList> passes =
        rows("SELECT N.nahtaufbau, N.ordnungszahl, F.prozess, F.schwposition, F.durchmesser, F.strom_von,"
             " F.strom_bis, F.spannung_von, F.spannung_bis, F.geschw_von, F.geschw_bis, F.drahtvorschub_v,"
             " F.drahtvorschub_b, F.schutzgas, F.polaritaet, F.lagenanzahl, F.pendelbreite, F.szw_id,"
             " F.tropfenuebergang, F.trocknung, F.ausfugen, F.badsicherung, F.formiergas, F.formiergasfl_v,"
             " F.formiergasfl_b FROM qs_wpsna N INNER JOIN qs_wpsfl F ON N.wps_nahtaufb_id = F.wps_nahtaufb_id"
             " WHERE N.wps_id = ? ORDER BY N.ordnungszahl, F.wps_swfolge_id");
    QPdfWriter pdf(database().dir.filePath(QStringLiteral("bare.pdf")));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    QPainter painter(&pdf);
    painter.setFont(QFont(QStringLiteral("Sans"), 7));
    // Read after page size and resolution are set, since the width in dots depends on both.
    const int width = pdf.width();
    // 40 dots at 300 dpi are about 3.4 mm; the 7 point font is about 29 dots high.
    const int line = 40;
    // Every page repeats the same head and passes; only the number of pages follows the report.
    for (int page = 0; page < pages; ++page) {
        // The writer starts on its first page, so a new page is needed only between pages: two
        // pages take one call.
        if (page > 0)
            pdf.newPage();
        int y = 100;
        // The head: every field of the WPS, its seam and order in a cell.
        const QStringList values = head.empty() ? QStringList() : head.front();
        for (int i = 0; i < values.size(); ++i) {
            // Six cells to a row: value 8 lands in column 2 of the second row. Multiplying before
            // dividing keeps the rounding from adding up across the row.
            const QRect cell((i % 6) * width / 6, y + (i / 6) * line, width / 6, line);
            painter.drawRect(cell);
            painter.drawText(cell.left() + 4, cell.bottom() - 8, values[i]);
        }
        // Leaves at least one empty line below the head: 20 values fill 4 rows and move y by 5, 18
        // values fill 3 rows and also move it by 5.
        y += (int(values.size()) / 6 + 2) * line;
        // The passes: a row each, every column in a cell.
        for (const QStringList &pass : passes) {
            const int columns = int(pass.size());
            for (int c = 0; c < columns; ++c) {
                // The columns share the full width evenly, so adding one to the statement narrows
                // them all.
                const QRect cell(c * width / columns, y, width / columns, line);
                painter.drawRect(cell);
                painter.drawText(cell.left() + 2, cell.bottom() - 8, pass[c]);
            }
            y += line;
        }
    }
    // Ends the document here, so that finishing the PDF counts towards the bare time.
    painter.end();
    return pages;
}

void BM_IsoPrintGerman(benchmark::State &state)
{
    int pages = 0;
    dataModule(); // the database is made once, outside the measured prints
    for (auto _ : state)
        pages = printWps<Trpt_tz_wps_iso15609_1>(7);
    // The page count of the last print; it shows when a change to the layout alters the amount of
    // work measured.
    state.counters["pages"] = benchmark::Counter(pages);
}
BENCHMARK(BM_IsoPrintGerman)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OwnPrintEnglish(benchmark::State &state)
{
    int pages = 0;
    dataModule();
    for (auto _ : state)
        pages = printWps<Trpt_tz_wps_kavlin>(9);
    state.counters["pages"] = benchmark::Counter(pages);
}
BENCHMARK(BM_OwnPrintEnglish)->Unit(benchmark::kMillisecond)->Iterations(5);

// Both sides have to print the same number of pages for the ratio to mean anything, so the count
// comes from a real print of the same report and language.
template <class Report> void printVsBare(benchmark::State &state, quint16 language)
{
    dataModule();
    const int pages = printWps<Report>(language);
    printBare(pages); // its connection opened (the key derived) outside the measure, as the data module's is
    // The bare print is the first function and the report the second, matching t.first and
    // t.second below.
    const BenchTimesInTurn t = TimeInTurn(
        state, [pages] { return printBare(pages); }, [language] { return printWps<Report>(language); });
    state.counters["pages"] = benchmark::Counter(pages);
    state.counters["bare_ms"] = benchmark::Counter(1000.0 * t.first);
    state.counters["print_ms"] = benchmark::Counter(1000.0 * t.second);
    state.counters["ratio"] = benchmark::Counter(t.medianRatio());
}

void BM_IsoPrintVsBareRatio(benchmark::State &state)
{
    printVsBare<Trpt_tz_wps_iso15609_1>(state, 7);
}
BENCHMARK(BM_IsoPrintVsBareRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OwnPrintVsBareRatio(benchmark::State &state)
{
    printVsBare<Trpt_tz_wps_kavlin>(state, 9);
}
BENCHMARK(BM_OwnPrintVsBareRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

// Needs no data module, because the rows are made in memory. They are built anew on each pass, so
// filling the data source is part of the time.
void BM_EngineList100Pages(benchmark::State &state)
{
    int pages = 0;
    for (auto _ : state)
        pages = printList();
    state.counters["pages"] = benchmark::Counter(pages);
}
BENCHMARK(BM_EngineList100Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
