// Exporting 100,000 rows of a dataset to a workbook (the spreadsheet export's
// own writer: dataset walk, types, text formats, fitted widths, temporary
// file renamed into place) against a bare loop that steps the same rows with
// sqlite3_step and writes the same cells with libxlsxwriter (same formats,
// one file, no width fitting, no rename; the date column written as the
// date its text holds). Both run in turn in each iteration;
// "ratio" is the median of export time / bare time (wall time), the goal is
// at most 2; "mean_ratio" is the ratio of the mean times.
#include "BenchData.h"

#include "common/utlExcelGenerator.h"
#include "common2/core/utlLocalize.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>

namespace {

constexpr int kRows = 100000;

const QString &benchPath()
{
    static const BenchTableFile file(
        QStringLiteral("excel.mdb"),
        QStringLiteral("CREATE TABLE qs_bench (id INTEGER PRIMARY KEY, pos INTEGER, name TEXT(50) COLLATE JETTEXT,"
                       " bemerkung TEXT(100) COLLATE JETTEXT, dicke DOUBLE, datum DATETIME)"),
        QStringLiteral("INSERT INTO qs_bench VALUES (?,?,?,?,?,?)"), kRows, [](JetStatement &st, int i) {
            st.bindInt64(0, i);
            st.bindInt64(1, i % 100);
            st.bindText(2, QStringLiteral("Naht %1").arg(i));
            st.bindText(3, QStringLiteral("Bemerkung zur Schweißnaht Nummer %1").arg(i));
            st.bindDouble(4, i * 0.25);
            st.bindDateTime(5, 45000.0 + i % 3650);
        });
    return file.path;
}

QTemporaryDir &outDir()
{
    static QTemporaryDir dir;
    return dir;
}

double exportDataset(const QString &path)
{
    QObject owner;
    TADOQuery *q = MakeBenchQuery(&owner, path, QStringLiteral("SELECT * FROM qs_bench"));
    q->setObjectName(QStringLiteral("wqry_bench"));
    q->Open();
    TutlExcelGenerator gen;
    gen.Setup(nullptr, q, egoSaveToFile | 7, QStringLiteral("de"), egkExcel);
    gen.PrepareExportDataSet();
    gen.SelectedFields = gen.OfferedFields();
    gen.SaveFileName = QDir(outDir().path()).filePath(QStringLiteral("export.xlsx"));
    gen.BeginExport();
    const bool ok = gen.Execute(QStringLiteral("Bench"));
    gen.EndExport();
    q->Close();
    return ok ? double(QFile(gen.SaveFileName).size()) : 0;
}

// The bare loop: the same cells through libxlsxwriter straight from sqlite.
double exportBare(const QString &path)
{
    const QByteArray file = QFile::encodeName(QDir(outDir().path()).filePath(QStringLiteral("bare.xlsx")));
    lxw_workbook *book = workbook_new(file.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Bench");
    lxw_format *header = workbook_add_format(book);
    format_set_bold(header);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_bg_color(header, 0xFFDD77);
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    const char *names[] = {"id", "pos", "name", "bemerkung", "dicke", "datum"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), names[c], header);
    sqlite3 *db = nullptr;
    // Without the library's lock, as the program opens its files.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM qs_bench", -1, &st, nullptr);
    lxw_row_t row = 1;
    while (sqlite3_step(st) == SQLITE_ROW) {
        worksheet_write_number(sheet, row, 0, double(sqlite3_column_int64(st, 0)), nullptr);
        worksheet_write_number(sheet, row, 1, double(sqlite3_column_int64(st, 1)), nullptr);
        worksheet_write_string(sheet, row, 2, reinterpret_cast<const char *>(sqlite3_column_text(st, 2)), text);
        worksheet_write_string(sheet, row, 3, reinterpret_cast<const char *>(sqlite3_column_text(st, 3)), text);
        worksheet_write_number(sheet, row, 4, sqlite3_column_double(st, 4), nullptr);
        // The column holds the engine's date text ("yyyy-mm-dd hh:mm:ss"): written as that date.
        lxw_datetime when{};
        double seconds = 0;
        const char *stamp = reinterpret_cast<const char *>(sqlite3_column_text(st, 5));
        if (stamp
            && std::sscanf(stamp, "%d-%d-%d %d:%d:%lf", &when.year, &when.month, &when.day, &when.hour, &when.min,
                           &seconds)
                   >= 3) {
            when.sec = seconds;
            worksheet_write_datetime(sheet, row, 5, &when, date);
        }
        ++row;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    workbook_close(book);
    return double(QFile(QString::fromLocal8Bit(file)).size());
}

void BM_ExcelExport(benchmark::State &state)
{
    const QString path = benchPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(exportDataset(path));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExcelExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareXlsxwriter(benchmark::State &state)
{
    const QString path = benchPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(exportBare(path));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BareXlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportVsBareRatio(benchmark::State &state)
{
    const QString path = benchPath();
    const BenchTimesInTurn t = TimeInTurn(
        state, [&] { return exportBare(path); }, [&] { return exportDataset(path); });
    state.counters["export_ms"] = benchmark::Counter(1000.0 * t.second);
    state.counters["bare_ms"] = benchmark::Counter(1000.0 * t.first);
    state.counters["ratio"] = benchmark::Counter(t.medianRatio());
    state.counters["mean_ratio"] = benchmark::Counter(t.ratio());
}
BENCHMARK(BM_ExportVsBareRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
