// Start-up of the program to its main window on the delivered database, as
// the main block runs it without the splash's wait: the main window, the data
// module with its connection and shared lookups, the desktop settings, and
// the first paint. The bare measure opens the same encrypted file with the
// engine, reads one row and shows an empty frame window; the "ratio" counter
// is start-up time / bare time, measured in the same run.
#include "BenchData.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"
#include "welding/shell/m_qs_main.h"

#include "common/utlStdForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

const QString kKey = QStringLiteral("Bq4tW8nLz2e");

// The delivered database in a temporary program folder, with the key file
// of a portable install beside it.
struct Delivered
{
    QTemporaryDir dir;
    QString program, database;
    Delivered()
    {
        program = dir.filePath(QStringLiteral("Tessaro"));
        database = dir.filePath(QStringLiteral("Tessaro.mdb"));
        JetDatabase db;
        db.open(database, kKey, true);
        db.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/tessaro.sql")));
        db.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/delivered.sql")));
        db.close();
        QFile key(DeploymentKeyFile(dir.path()));
        if (key.open(QIODevice::WriteOnly)) {
            key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            key.write(kKey.toUtf8() + "\n");
        }
    }
};

Delivered &delivered()
{
    static Delivered d;
    return d;
}

double startUp()
{
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<TMainForm> form(CreateForm<TMainForm>());
    auto dm = std::make_unique<TDataMod>(nullptr, QStringList{QStringLiteral("Tessaro")}, delivered().program);
    if (!dm->Connected()) {
        form->SetAskOnClose(false);
        return -1;
    }
    form->LoadDesktopSettings();
    form->show();
    QApplication::processEvents();
    const auto t1 = std::chrono::steady_clock::now();
    form->SetAskOnClose(false);
    form.reset();
    dm.reset();
    return std::chrono::duration<double>(t1 - t0).count();
}

double bare()
{
    const auto t0 = std::chrono::steady_clock::now();
    JetDatabase db;
    db.open(delivered().database, kKey, false);
    JetStatement st = db.prepareNative(QStringLiteral("SELECT count(*) FROM qs_config"));
    st.step();
    QMainWindow window;
    window.setCentralWidget(new QMdiArea(&window));
    window.show();
    QApplication::processEvents();
    db.close();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StartUpToMainWindow(benchmark::State &state)
{
    weldingInitialise();
    delivered();
    double program = 0, baseline = 0;
    for (auto _ : state) {
        const double s = startUp();
        if (s < 0) {
            state.SkipWithError("the delivered database did not open");
            break;
        }
        state.SetIterationTime(s);
        program += s;
        state.PauseTiming();
        baseline += bare();
        state.ResumeTiming();
    }
    weldingFinalise();
    const double n = double(state.iterations());
    state.counters["startup_ms"] = program / n * 1000.0;
    state.counters["bare_ms"] = baseline / n * 1000.0;
    state.counters["ratio"] = baseline > 0 ? program / baseline : 0;
}
BENCHMARK(BM_StartUpToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
