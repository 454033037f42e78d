// The WPS window on databases of 10,000, 100,000 and 1,000,000 standard WPS.
// Each size runs in a process of its own (the program starts itself once per
// size) and the first process prints the sizes table at the end:
// - open_ms: creating the window, opening its list (SetMode) and showing it
//   painted; rss_mb: what that adds to the process's resident memory, and
//   above_empty_mb the same less what it adds on an empty table;
// - page_ms: one page of the grid scrolled and painted, at 40 places spread
//   over the whole list (the median and the slowest of them);
// - read_ratio: the list read to its end (Last, with the grid there) against
//   a bare loop of SQLite's C API over the same statement on the same
//   connection handle (sqlite3_prepare_v2, sqlite3_step and every column
//   read by its storage type), both from their first rows on (the list has
//   read its first packet on opening, the bare loop its first row: the
//   statement's sorting is behind both); read_ms and bare_ms are the times.
// The list's statement sorts the whole table before its first row (an
// ORDER BY no index serves), which open_ms includes.
#include "BenchData.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/widgets/DBGrids.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kKey = QStringLiteral("Wq5Zt8mKx3v");
const char *const kRowsVariable = "TESSARO_WPS_BENCH_ROWS";

int wpsRows()
{
    return qEnvironmentVariableIntValue(kRowsVariable);
}

struct WpsDatabase
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Tessaro.mdb"));
    explicit WpsDatabase(int rows)
    {
        JetDatabase db;
        db.open(path, kKey, true);
        db.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/tessaro.sql")));
        db.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/delivered.sql")));
        db.beginImmediate();
        JetStatement seam = db.prepareNative(QStringLiteral(
            "INSERT INTO qs_naht (naht_id, auftrag_id, durchmesser_1, wanddicke_1, durchmesser_2, wanddicke_2)"
            " VALUES (?,1,?,?,?,?)"));
        JetStatement wps = db.prepareNative(QStringLiteral(
            "INSERT INTO qs_wps (wps_id, naht_id, wps_nr, revision, wps_type, markiert_jn, verwendung, dokument_nr,"
            " abnahmevorschr, nahtart, erstellt_durch) VALUES (?,?,?,?,'STANDARD_ELECTRIC',0,?,?,"
            "'EN ISO 15614-1','BW','Müller')"));
        for (int i = 1; i <= rows; ++i) {
            seam.reset();
            seam.bindInt64(0, i);
            seam.bindDouble(1, 20 + i % 500);
            seam.bindDouble(2, 2 + i % 30);
            seam.bindDouble(3, 20 + i % 500);
            seam.bindDouble(4, 2 + i % 30);
            seam.execute();
            wps.reset();
            wps.bindInt64(0, i);
            wps.bindInt64(1, i);
            wps.bindText(2, QStringLiteral("WPS-%1").arg(i, 7, 10, QLatin1Char('0')));
            wps.bindInt64(3, i % 3);
            wps.bindText(4, QStringLiteral("Rohrleitung %1").arg(i % 40));
            wps.bindText(5, QStringLiteral("QS-%1").arg(i));
            wps.execute();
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

WpsDatabase &database()
{
    static WpsDatabase db(wpsRows());
    return db;
}

TDataMod &dataModule()
{
    static TDataMod *dm = [] {
        weldingInitialise();
        return new TDataMod(nullptr, {QStringLiteral("bench"), QStringLiteral("-cs"), database().connectionString()},
                            database().dir.filePath(QStringLiteral("bench")));
    }();
    return *dm;
}

double residentMb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

Tw_qs_wps_electric_form *openWindow()
{
    dataModule();
    auto *f = CreateForm<Tw_qs_wps_electric_form>();
    f->resize(1366, 768);
    f->SetMode(kWpsStandard, kSampleOrderId);
    f->show();
    QApplication::processEvents();
    return f;
}

TwwDBGrid *listGrid(Tw_qs_wps_electric_form *f)
{
    return f->findChild<TwwDBGrid *>(QStringLiteral("wwDBGrid1"));
}

// The statement the window's list reads, as the engine runs it (translated).
QString listStatement()
{
    static const QString sql = [] {
        Tw_qs_wps_electric_form *f = openWindow();
        QString text;
        f->wqry_wps->GetSQLText(text);
        delete f;
        return dataModule().db_ADO->Engine().prepare(text).sql();
    }();
    return sql;
}

// The bare loop over the same statement on the same handle, timed from its
// first row on (as the window's list stands on its first rows when it is
// read to the end, the statement's own sorting behind it): answers the ms.
double bareReadToEnd()
{
    sqlite3 *db = dataModule().db_ADO->Engine().handle();
    const QByteArray sql = listStatement().toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    const int cols = sqlite3_column_count(st);
    // The date columns (by their declared type, as the dataset finds them):
    // their stored text is made a day number, as the dataset stores it.
    std::vector<char> isDate(size_t(cols), 0);
    for (int c = 0; c < cols; ++c) {
        const QByteArray decl = QByteArray(sqlite3_column_decltype(st, c)).trimmed().toUpper();
        const QByteArray first = decl.left(decl.indexOf('(') < 0 ? decl.size() : decl.indexOf('(')).split(' ').value(0);
        isDate[size_t(c)] = first == "DATETIME" || first == "DATE" || first == "TIME" || first == "TIMESTAMP";
    }
    double sum = 0;
    int rc = sqlite3_step(st);
    const auto t0 = std::chrono::steady_clock::now();
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sum += double(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: sum += sqlite3_column_double(st, c); break;
            case SQLITE_TEXT:
                if (isDate[size_t(c)]) {
                    sum += BareStoredDayNumber(sqlite3_column_text(st, c), sqlite3_column_bytes(st, c));
                    break;
                }
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                sum += sqlite3_column_bytes(st, c);
                break;
            case SQLITE_BLOB:
                benchmark::DoNotOptimize(sqlite3_column_blob(st, c));
                sum += sqlite3_column_bytes(st, c);
                break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Figures
{
    double openMs = 0, rssMb = 0, pageMedianMs = 0, pageMaxMs = 0, readMs = 0, bareMs = 0;
};
Figures figures;

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_WindowOpen(benchmark::State &state)
{
    delete openWindow(); // the first window makes what every window shares
    std::vector<double> times, memory;
    for (auto _ : state) {
        const double rss0 = residentMb();
        const auto t0 = std::chrono::steady_clock::now();
        Tw_qs_wps_electric_form *f = openWindow();
        times.push_back(msSince(t0));
        memory.push_back(residentMb() - rss0);
        delete f;
    }
    std::sort(times.begin(), times.end());
    figures.openMs = times[times.size() / 2];
    figures.rssMb = *std::max_element(memory.begin(), memory.end());
    state.counters["open_ms"] = figures.openMs;
    state.counters["rss_mb"] = figures.rssMb;
}
BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollAPage(benchmark::State &state)
{
    Tw_qs_wps_electric_form *f = openWindow();
    TwwDBGrid *grid = listGrid(f);
    QScrollBar *bar = grid->verticalScrollBar();
    const int rows = wpsRows();
    std::vector<double> pages;
    for (auto _ : state) {
        pages.clear();
        for (int place = 0; place < 40 && rows > 0; ++place) {
            // To the place first (the rows up to it are read there), then one page on.
            f->wqry_wps->SetRecNo(std::max(1, int(qint64(rows) * place / 40)));
            QApplication::processEvents();
            grid->viewport()->repaint();
            const auto t0 = std::chrono::steady_clock::now();
            bar->setValue(bar->value() + bar->pageStep());
            grid->viewport()->repaint();
            pages.push_back(msSince(t0));
        }
    }
    delete f;
    if (pages.empty())
        return;
    std::sort(pages.begin(), pages.end());
    figures.pageMedianMs = pages[pages.size() / 2];
    figures.pageMaxMs = pages.back();
    state.counters["page_median_ms"] = figures.pageMedianMs;
    state.counters["page_max_ms"] = figures.pageMaxMs;
}
BENCHMARK(BM_ScrollAPage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadToEndVsBare(benchmark::State &state)
{
    listStatement();
    std::vector<double> read, bare;
    for (auto _ : state) {
        Tw_qs_wps_electric_form *f = openWindow();
        TwwDBGrid *grid = listGrid(f);
        const auto t0 = std::chrono::steady_clock::now();
        f->wqry_wps->Last();
        grid->viewport()->repaint();
        read.push_back(msSince(t0));
        delete f;
        bare.push_back(bareReadToEnd());
    }
    std::sort(read.begin(), read.end());
    std::sort(bare.begin(), bare.end());
    figures.readMs = read[read.size() / 2];
    figures.bareMs = bare[bare.size() / 2];
    state.counters["read_ms"] = figures.readMs;
    state.counters["bare_ms"] = figures.bareMs;
    state.counters["read_ratio"] = figures.bareMs > 0 ? figures.readMs / figures.bareMs : 0;
}
BENCHMARK(BM_ReadToEndVsBare)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first process: runs itself for each size and prints the table.
int runSizes(int argc, char **argv)
{
    const QList<int> sizes = {0, 10000, 100000, 1000000};
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QStringList lines;
    double emptyRss = 0;
    for (int rows : sizes) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRowsVariable), QString::number(rows));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromLocal8Bit(argv[0]), args);
        child.waitForFinished(-1);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        std::fputs(out.toUtf8().constData(), stdout);
        for (const QString &line : out.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("wps_window "))) {
                const QStringList v = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (v.size() < 8)
                    continue;
                if (rows == 0) {
                    emptyRss = v[3].toDouble();
                    continue;
                }
                lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 / %6 | %7 / %8 = %9 |")
                             .arg(rows)
                             .arg(v[2])
                             .arg(v[3])
                             .arg(v[3].toDouble() - emptyRss, 0, 'f', 1)
                             .arg(v[4], v[5], v[6], v[7])
                             .arg(v[7].toDouble() > 0 ? v[6].toDouble() / v[7].toDouble() : 0.0, 0, 'f', 2);
            }
    }
    std::printf("\n| WPS | open ms | rss MB | above empty MB | page ms median / max | read to end ms / bare ms |\n"
                "|---|---|---|---|---|---|\n");
    for (const QString &l : lines)
        std::printf("%s\n", l.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty(kRowsVariable)) {
        QCoreApplication app(argc, argv);
        return runSizes(argc, argv);
    }
    return RunBenchmarksWithQApplication(argc, argv, [] {
        std::printf("wps_window %d %.1f %.1f %.2f %.2f %.1f %.1f\n", wpsRows(), figures.openMs, figures.rssMb,
                    figures.pageMedianMs, figures.pageMaxMs, figures.readMs, figures.bareMs);
        std::fflush(stdout);
    });
}
