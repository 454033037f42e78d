// The WPS window on a database of 100,000 standard WPS: creating the window,
// opening its list and moving to the last row with the grid scrolled there,
// against opening the same statement bare (the query the window's list reads
// through, walked to its last row). The "ratio" counter is window time / bare
// time, measured in turn in the same run.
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
#include <QScrollBar>

namespace {

constexpr int kWps = 100000;
const QString kKey = QStringLiteral("Wq5Zt8mKx3v");

QString sourceText(const QString &relative)
{
    QFile f(QDir(QStringLiteral(TESSARO_SOURCE_DIR)).filePath(relative));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

struct WpsDatabase
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Tessaro.mdb"));
    WpsDatabase()
    {
        JetDatabase db;
        db.open(path, kKey, true);
        db.executeNative(sourceText(QStringLiteral("welding/shell/schema/tessaro.sql")));
        db.executeNative(sourceText(QStringLiteral("welding/shell/schema/delivered.sql")));
        db.beginImmediate();
        JetStatement seam = db.prepareNative(QStringLiteral(
            "INSERT INTO qs_naht (naht_id, auftrag_id, durchmesser_1, wanddicke_1, durchmesser_2, wanddicke_2)"
            " VALUES (?,1,?,?,?,?)"));
        JetStatement wps = db.prepareNative(QStringLiteral(
            "INSERT INTO qs_wps (wps_id, naht_id, wps_nr, revision, wps_type, markiert_jn, verwendung, dokument_nr,"
            " abnahmevorschr, nahtart, erstellt_durch) VALUES (?,?,?,?,'STANDARD_ELECTRIC',0,?,?,"
            "'EN ISO 15614-1','BW','Müller')"));
        for (int i = 1; i <= kWps; ++i) {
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
            wps.bindText(2, QStringLiteral("WPS-%1").arg(i, 6, 10, QLatin1Char('0')));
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
    static WpsDatabase db;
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

// The statement the window's list opens with, taken from a window.
QString listStatement()
{
    static const QString sql = [] {
        dataModule();
        auto *f = CreateForm<Tw_qs_wps_electric_form>();
        f->SetMode(kWpsStandard, kSampleOrderId);
        QString text;
        f->wqry_wps->GetSQLText(text);
        delete f;
        return text;
    }();
    return sql;
}

// The bare way: the same statement on a plain query, walked to its last row.
double bareOpen()
{
    TADOQuery q;
    q.SetConnection(dataModule().db_ADO);
    q.SetSQLText(listStatement());
    q.Open();
    q.Last();
    const double last = q.FieldByName(QStringLiteral("wps_id"))->AsFloat();
    q.Close();
    return last;
}

// The window: created, its list opened by SetMode, shown, moved to the last
// row with the grid scrolled there and painted.
double windowOpen()
{
    dataModule();
    auto *f = CreateForm<Tw_qs_wps_electric_form>();
    f->resize(1400, 900);
    f->SetMode(kWpsStandard, kSampleOrderId);
    f->show();
    QApplication::processEvents();
    f->wqry_wps->Last();
    auto *grid = f->findChild<TwwDBGrid *>(QStringLiteral("wwDBGrid1"));
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->viewport()->repaint();
    QApplication::processEvents();
    const double last = f->wqry_wps->FieldByName(QStringLiteral("wps_id"))->AsFloat();
    delete f;
    return last;
}

// Scrolling the open window's grid page by page from the first to the last row.
void BM_ScrollToLast(benchmark::State &state)
{
    dataModule();
    auto *f = CreateForm<Tw_qs_wps_electric_form>();
    f->resize(1400, 900);
    f->SetMode(kWpsStandard, kSampleOrderId);
    f->show();
    QApplication::processEvents();
    auto *grid = f->findChild<TwwDBGrid *>(QStringLiteral("wwDBGrid1"));
    QScrollBar *bar = grid->verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        bar->setValue(0);
        pages = 0;
        // Forty page steps spread over the whole list, each painted.
        for (int step = 1; step <= 40; ++step) {
            bar->setValue(bar->maximum() * step / 40);
            grid->viewport()->repaint();
            ++pages;
        }
    }
    state.counters["pages"] = benchmark::Counter(pages);
    state.counters["ms_per_page"] = benchmark::Counter(double(pages) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    delete f;
}
BENCHMARK(BM_ScrollToLast)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareQueryToLast(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareOpen());
}
BENCHMARK(BM_BareQueryToLast)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowOpenToLast(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(windowOpen());
}
BENCHMARK(BM_WindowOpenToLast)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowVsBareRatio(benchmark::State &state)
{
    const BenchTimesInTurn t = TimeInTurn(
        state, [] { return bareOpen(); }, [] { return windowOpen(); });
    state.counters["bare_ms"] = benchmark::Counter(1000.0 * t.first);
    state.counters["window_ms"] = benchmark::Counter(1000.0 * t.second);
    state.counters["ratio"] = benchmark::Counter(t.ratio());
}
BENCHMARK(BM_WindowVsBareRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
