// Start-up measured from outside the process: the program launched on the
// delivered database (without the splash's wait) until its main window has
// been painted, against a bare Qt Widgets main window (startup_bare)
// launched and measured the same way. Each launch ends once it has said
// "painted", and the time is taken from before the launch to that line.
// "ratio" is the median of program / bare window; "ratio_with_db" compares
// against the bare window that first opens the same encrypted file with
// SQLite's C API. Both run in turn in each iteration.
#include "BenchData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

const QString kKey = QStringLiteral("Bq4tW8nLz2e");

// The delivered database, and a home of its own for the launched programs'
// settings.
struct Delivered
{
    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("Tessaro.mdb"));
    Delivered()
    {
        JetDatabase db;
        db.open(database, kKey, true);
        db.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/tessaro.sql")));
        db.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/delivered.sql")));
        db.close();
    }
};

Delivered &delivered()
{
    static Delivered d;
    return d;
}

// Seconds from before the launch to the line "painted"; -1 when it never came.
double launch(const QString &program, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = delivered().dir.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("TESSARO_KEYSTORE_MACHINE_DIR"), home + QStringLiteral("/machine"));
    env.insert(QStringLiteral("TESSARO_NO_SPLASH_WAIT"), QStringLiteral("1"));
    env.insert(QStringLiteral("TESSARO_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    p.start(program, arguments);
    double seconds = -1;
    QByteArray out;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        if (!p.waitForReadyRead(20000) && p.bytesAvailable() == 0)
            break;
        out += p.readAll();
        if (out.contains("painted\n")) {
            seconds = double(clock.nsecsElapsed()) / 1e9;
            break;
        }
    }
    if (!p.waitForFinished(20000))
        p.kill();
    return seconds;
}

double program()
{
    const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + delivered().database
                       + QStringLiteral(";Jet OLEDB:Database Password=") + kKey;
    return launch(QStringLiteral(TESSARO_PROGRAM), {QStringLiteral("-cs"), cs});
}

double bareWindow()
{
    return launch(QStringLiteral(STARTUP_BARE), {});
}

double bareWindowWithDatabase()
{
    return launch(QStringLiteral(STARTUP_BARE), {QStringLiteral("--database"), delivered().database, kKey});
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_StartUpFromOutside(benchmark::State &state)
{
    delivered();
    // One launch of each first: the program files come into the page cache.
    program();
    bareWindow();
    std::vector<double> programs, bares, baresWithDb, ratios, ratiosWithDb;
    for (auto _ : state) {
        const double b = bareWindow(), bd = bareWindowWithDatabase(), s = program();
        if (s < 0 || b < 0 || bd < 0) {
            state.SkipWithError("a launched program did not report its painted window");
            break;
        }
        state.SetIterationTime(s);
        programs.push_back(s);
        bares.push_back(b);
        baresWithDb.push_back(bd);
        ratios.push_back(s / b);
        ratiosWithDb.push_back(s / bd);
    }
    state.counters["startup_ms"] = 1000.0 * median(programs);
    state.counters["bare_window_ms"] = 1000.0 * median(bares);
    state.counters["bare_window_db_ms"] = 1000.0 * median(baresWithDb);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_with_db"] = median(ratiosWithDb);
}
BENCHMARK(BM_StartUpFromOutside)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
