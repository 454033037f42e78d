// Reading 100,000 rows through the engine's cursor against a bare
// sqlite3_step loop over the same file; "ratio" is cursor time / bare time.
#include "BenchData.h"
#include "platform/jet/JetEngine.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;
const char *const kSelect = "SELECT id, name, weight, born FROM people";

// The database file, made on first use and shared by every benchmark.
const QString &benchPath()
{
    static const BenchTableFile file(
        QStringLiteral("bench.db"),
        QStringLiteral("CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(40) COLLATE JETTEXT,"
                       " weight DOUBLE, born DATETIME)"),
        QStringLiteral("INSERT INTO people VALUES (?, ?, ?, ?)"), kRows, [](JetStatement &st, int row) {
            const int i = row - 1;
            st.bindInt64(0, i);
            st.bindText(1, QStringLiteral("Müller-Lüdenscheidt %1").arg(i));
            st.bindDouble(2, 60.0 + i % 40);
            st.bindDateTime(3, 30000.0 + i % 20000);
        });
    return file.path;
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
    db.open(benchPath(), QString(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(db.handle()));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BareSqliteStep)->Unit(benchmark::kMillisecond);

void BM_JetCursor(benchmark::State &state)
{
    JetDatabase db;
    db.open(benchPath(), QString(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(cursorRead(db));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_JetCursor)->Unit(benchmark::kMillisecond);

void BM_JetCursorQString(benchmark::State &state)
{
    JetDatabase db;
    db.open(benchPath(), QString(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(cursorReadQString(db));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_JetCursorQString)->Unit(benchmark::kMillisecond);

// Both loops in every iteration, so that the ratio compares like with like.
void BM_CursorVsBareRatio(benchmark::State &state)
{
    JetDatabase db;
    db.open(benchPath(), QString(), false);
    const BenchTimesInTurn t = TimeInTurn(
        state, [&] { return bareRead(db.handle()); }, [&] { return cursorRead(db); });
    state.counters["ratio"] = t.ratio();
}
BENCHMARK(BM_CursorVsBareRatio)->Unit(benchmark::kMillisecond);

// Sorting the 100,000 names (all of them with umlauts) in the engine's German
// order against SQLite's byte order; "ratio" is German / bytes.
long long sortedRead(JetDatabase &db, const char *sql)
{
    JetStatement st = db.prepare(QString::fromLatin1(sql));
    long long sum = 0;
    while (st.step())
        sum += st.textUtf8(0).size();
    return sum;
}

void BM_OrderByGermanVsBytesRatio(benchmark::State &state)
{
    JetDatabase db;
    db.open(benchPath(), QString(), false);
    const BenchTimesInTurn t = TimeInTurn(
        state, [&] { return sortedRead(db, "SELECT name FROM people ORDER BY name COLLATE BINARY"); },
        [&] { return sortedRead(db, "SELECT name FROM people ORDER BY name"); });
    state.counters["german_ms"] = 1000.0 * t.second;
    state.counters["bytes_ms"] = 1000.0 * t.first;
    state.counters["ratio"] = t.ratio();
}
BENCHMARK(BM_OrderByGermanVsBytesRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

// Translating one statement of many parameters: the time grows with the
// statement's length, not with its square ("per_1000" stays flat).
void BM_TranslateManyParameters(benchmark::State &state)
{
    const int count = int(state.range(0));
    QString sql = QStringLiteral("SELECT * FROM people WHERE id IN (");
    for (int i = 0; i < count; ++i)
        sql += (i ? QStringLiteral(",") : QString()) + QStringLiteral("UCASE(:p%1)").arg(i);
    sql += QLatin1Char(')');
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(TranslateJetSql(sql).parameters.size());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (state.iterations() > 0)
        state.counters["ms_per_1000"] = 1000.0 * seconds / double(state.iterations()) / (count / 1000.0);
}
BENCHMARK(BM_TranslateManyParameters)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
