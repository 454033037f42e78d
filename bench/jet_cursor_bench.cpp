// Reading 100,000 rows through the engine's cursor against a bare
// sqlite3_step loop over the same file; "ratio" is cursor time / bare time.
#include "platform/jet/JetEngine.h"

#include <sqlite3.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kRows = 100000;
const char *const kSelect = "SELECT id, name, weight, born FROM people";

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = dir.filePath(QStringLiteral("bench.db"));
        JetDatabase db;
        db.open(path);
        db.executeNative(QStringLiteral(
            "CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(40) COLLATE JETTEXT, weight DOUBLE, born DATETIME)"));
        db.beginImmediate();
        JetStatement ins = db.prepare(QStringLiteral("INSERT INTO people VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < kRows; ++i) {
            ins.reset();
            ins.bindInt64(0, i);
            ins.bindText(1, QStringLiteral("Müller-Lüdenscheidt %1").arg(i));
            ins.bindDouble(2, 60.0 + i % 40);
            ins.bindDateTime(3, 30000.0 + i % 20000);
            ins.execute();
        }
        db.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The bare loop: column values as the C API hands them out.
long long bareRead(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
    long long sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0);
        sum += sqlite3_column_bytes(st, 1) + (sqlite3_column_text(st, 1) ? 1 : 0);
        sum += static_cast<long long>(sqlite3_column_double(st, 2));
        sum += sqlite3_column_bytes(st, 3) + (sqlite3_column_text(st, 3) ? 1 : 0);
    }
    sqlite3_finalize(st);
    return sum;
}

// The same through the cursor, texts as bytes.
long long cursorRead(JetDatabase &db)
{
    JetStatement st = db.prepare(QString::fromLatin1(kSelect));
    long long sum = 0;
    while (st.step()) {
        sum += st.int64(0);
        sum += st.textUtf8(1).size() + 1;
        sum += static_cast<long long>(st.toDouble(2));
        sum += st.textUtf8(3).size() + 1;
    }
    return sum;
}

// The cursor with texts made into QString, as datasets show them.
long long cursorReadQString(JetDatabase &db)
{
    JetStatement st = db.prepare(QString::fromLatin1(kSelect));
    long long sum = 0;
    while (st.step()) {
        sum += st.int64(0);
        sum += st.text(1).size();
        sum += static_cast<long long>(st.toDouble(2));
        sum += st.text(3).size();
    }
    return sum;
}

void BM_BareSqliteStep(benchmark::State &state)
{
    JetDatabase db;
    db.open(fixture().path, QString(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(db.handle()));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BareSqliteStep)->Unit(benchmark::kMillisecond);

void BM_JetCursor(benchmark::State &state)
{
    JetDatabase db;
    db.open(fixture().path, QString(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(cursorRead(db));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_JetCursor)->Unit(benchmark::kMillisecond);

void BM_JetCursorQString(benchmark::State &state)
{
    JetDatabase db;
    db.open(fixture().path, QString(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(cursorReadQString(db));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_JetCursorQString)->Unit(benchmark::kMillisecond);

// Both loops in every iteration, so that the ratio compares like with like.
void BM_CursorVsBareRatio(benchmark::State &state)
{
    JetDatabase db;
    db.open(fixture().path, QString(), false);
    using Clock = std::chrono::steady_clock;
    double bare = 0, cursor = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(bareRead(db.handle()));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(cursorRead(db));
        auto t2 = Clock::now();
        bare += std::chrono::duration<double>(t1 - t0).count();
        cursor += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = bare > 0 ? cursor / bare : 0;
}
BENCHMARK(BM_CursorVsBareRatio)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
