#pragma once
// What the benchmarks share: a database file filled with generated rows, the
// query that reads it, and a main() for programs that need a QApplication.
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

// Creates the database `path` with the table of `createSql` and fills `rows`
// rows through `insertSql`; `bindRow` binds the values of row i (from 1).
inline void MakeBenchTable(const QString &path, const QString &createSql, const QString &insertSql, int rows,
                           const std::function<void(JetStatement &, int)> &bindRow)
{
    JetDatabase db;
    db.open(path, QString(), true);
    db.executeNative(createSql);
    db.beginImmediate();
    JetStatement st = db.prepareNative(insertSql);
    for (int i = 1; i <= rows; ++i) {
        st.reset();
        bindRow(st, i);
        st.execute();
    }
    db.commit();
    db.close();
}

// A database file `fileName` in a temporary folder of its own, made by
// MakeBenchTable and removed with the object.
struct BenchTableFile
{
    QTemporaryDir dir;
    QString path;
    BenchTableFile(const QString &fileName, const QString &createSql, const QString &insertSql, int rows,
                   const std::function<void(JetStatement &, int)> &bindRow)
        : path(dir.filePath(fileName))
    {
        MakeBenchTable(path, createSql, insertSql, rows, bindRow);
    }
};

// A query with its own connection to the database `path`, not yet open.
inline TADOQuery *MakeBenchQuery(QObject *owner, const QString &path, const QString &sql)
{
    auto *conn = new TADOConnection(owner);
    conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
    auto *q = new TADOQuery(owner);
    q->SetConnection(conn);
    q->SetSQLText(sql);
    return q;
}

// Mean seconds of one run of each of two loops timed in turn.
struct BenchTimesInTurn
{
    double first = 0, second = 0;
    // second / first, 0 while the first took no time.
    double ratio() const { return first > 0 ? second / first : 0; }
};

// Runs `first` then `second` in every iteration of `state`, so that a ratio
// of the two compares like with like.
template <typename First, typename Second>
BenchTimesInTurn TimeInTurn(benchmark::State &state, First &&first, Second &&second)
{
    using Clock = std::chrono::steady_clock;
    BenchTimesInTurn times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(first());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(second());
        const auto t2 = Clock::now();
        times.first += std::chrono::duration<double>(t1 - t0).count();
        times.second += std::chrono::duration<double>(t2 - t1).count();
    }
    if (state.iterations() > 0) {
        times.first /= double(state.iterations());
        times.second /= double(state.iterations());
    }
    return times;
}

// Runs the benchmarks inside a QApplication, offscreen unless a platform is set.
inline int RunBenchmarksWithQApplication(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
