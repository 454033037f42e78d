#pragma once
// What the benchmarks share: a database file filled with generated rows, the
// query that reads it, and a main() for programs that need a QApplication.
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/vcl/OptionalModules.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

// A text file of the source tree (the schema, the delivered rows), read whole.
inline QString BenchSourceText(const QString &relative)
{
    QFile f(QDir(QStringLiteral(TESSARO_SOURCE_DIR)).filePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The bare sides' reading of a stored date ("yyyy-MM-dd" or "yyyy-MM-dd
// hh:mm:ss", as the file holds it) to the day number the datasets hand out
// (days since 1899-12-30, the time as the fraction); 0 for any other text.
inline double BareStoredDayNumber(const unsigned char *text, int bytes)
{
    if (!text || (bytes != 10 && bytes != 19))
        return 0;
    auto number = [text](int from, int digits) {
        int n = 0;
        for (int i = from; i < from + digits; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    const qint64 days = QDate(number(0, 4), number(5, 2), number(8, 2)).toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    if (bytes == 10)
        return double(days);
    return double(days) + (number(11, 2) * 3600 + number(14, 2) * 60 + number(17, 2)) / 86400.0;
}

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

// Mean seconds of one run of each of two loops timed in turn: wall time and
// the CPU time of the thread that ran them.
struct BenchTimesInTurn
{
    double first = 0, second = 0;
    double firstCpu = 0, secondCpu = 0;
    // second / first of each iteration, wall and CPU time.
    std::vector<double> ratios, cpuRatios;
    // second / first, 0 while the first took no time.
    double ratio() const { return first > 0 ? second / first : 0; }
    double cpuRatio() const { return firstCpu > 0 ? secondCpu / firstCpu : 0; }
    // The median of the iterations' ratios: one slow moment of a loaded
    // machine moves it less than the ratio of the means.
    double medianRatio() const { return median(ratios); }
    double medianCpuRatio() const { return median(cpuRatios); }

private:
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
};

// CPU seconds the calling thread has used so far.
inline double BenchThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs `first` then `second` in every iteration of `state`, so that a ratio
// of the two compares like with like.
template <typename First, typename Second>
BenchTimesInTurn TimeInTurn(benchmark::State &state, First &&first, Second &&second)
{
    using Clock = std::chrono::steady_clock;
    BenchTimesInTurn times;
    for (auto _ : state) {
        const double c0 = BenchThreadCpuSeconds();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(first());
        const auto t1 = Clock::now();
        const double c1 = BenchThreadCpuSeconds();
        benchmark::DoNotOptimize(second());
        const auto t2 = Clock::now();
        const double c2 = BenchThreadCpuSeconds();
        times.first += std::chrono::duration<double>(t1 - t0).count();
        times.second += std::chrono::duration<double>(t2 - t1).count();
        times.firstCpu += c1 - c0;
        times.secondCpu += c2 - c1;
        const double wallFirst = std::chrono::duration<double>(t1 - t0).count();
        if (wallFirst > 0)
            times.ratios.push_back(std::chrono::duration<double>(t2 - t1).count() / wallFirst);
        if (c1 - c0 > 0)
            times.cpuRatios.push_back((c2 - c1) / (c1 - c0));
    }
    if (state.iterations() > 0) {
        times.first /= double(state.iterations());
        times.second /= double(state.iterations());
        times.firstCpu /= double(state.iterations());
        times.secondCpu /= double(state.iterations());
    }
    return times;
}

// Runs the benchmarks inside a QApplication, offscreen unless a platform is
// set; `beforeExit` frees what they made while the application still stands.
inline int RunBenchmarksWithQApplication(int argc, char **argv, const std::function<void()> &beforeExit = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The modules the program loads on first use lie beside the program.
    SetOptionalModuleFolder(QStringLiteral(TESSARO_MODULE_DIR));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}
