// Reading 100,000 rows through TADOQuery (open, then walk every row reading
// every field by its type: numbers, texts as strings, the date as its day
// number) against a bare sqlite3_step loop over the same file that reads the
// same eight columns with the same conversions: the numbers as they are
// stored, the texts made strings from their UTF-8 bytes, the stored date text
// made a day number. Both run in turn in each iteration; the "ratio" counter
// is the median of the iterations' dataset time / bare time (wall time);
// "mean_ratio" is the ratio of the mean times. "cpu_ratio" is the median for
// the CPU time of the thread, reported beside it.
#include "BenchData.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;

// The database file, made on first use and shared by every benchmark.
const QString &benchPath()
{
    static const BenchTableFile file(
        QStringLiteral("bench.mdb"),
        QStringLiteral("CREATE TABLE qs_bench (id INTEGER PRIMARY KEY, pos INTEGER, anzahl INTEGER,"
                       " name TEXT(50) COLLATE JETTEXT, bemerkung TEXT(100) COLLATE JETTEXT,"
                       " dicke DOUBLE, gewicht DOUBLE, datum DATETIME)"),
        QStringLiteral("INSERT INTO qs_bench VALUES (?,?,?,?,?,?,?,?)"), kRows, [](JetStatement &st, int i) {
            st.bindInt64(0, i);
            st.bindInt64(1, i % 100);
            st.bindInt64(2, i * 7);
            st.bindText(3, QStringLiteral("Naht %1").arg(i));
            st.bindText(4, QStringLiteral("Bemerkung zur Schweißnaht Nummer %1").arg(i));
            st.bindDouble(5, i * 0.25);
            st.bindDouble(6, 1000.0 / i);
            st.bindDateTime(7, 45000.0 + i % 3650);
        });
    return file.path;
}

// Open and walk through the dataset layer; answers a checksum.
double readDataset(const QString &path)
{
    QObject owner;
    TADOQuery *q = MakeBenchQuery(&owner, path, QStringLiteral("SELECT * FROM qs_bench"));
    q->Open();
    TField *id = q->FieldByName(QStringLiteral("id"));
    TField *pos = q->FieldByName(QStringLiteral("pos"));
    TField *anzahl = q->FieldByName(QStringLiteral("anzahl"));
    TField *name = q->FieldByName(QStringLiteral("name"));
    TField *bemerkung = q->FieldByName(QStringLiteral("bemerkung"));
    TField *dicke = q->FieldByName(QStringLiteral("dicke"));
    TField *gewicht = q->FieldByName(QStringLiteral("gewicht"));
    TField *datum = q->FieldByName(QStringLiteral("datum"));
    double sum = 0;
    q->DisableControls();
    while (!q->Eof()) {
        sum += id->AsInteger() + pos->AsInteger() + anzahl->AsInteger();
        sum += name->AsString().size() + bemerkung->AsString().size();
        sum += dicke->AsFloat() + gewicht->AsFloat() + datum->AsDateTime();
        q->Next();
    }
    q->EnableControls();
    q->Close();
    return sum;
}

// The bare loop: steps and reads every column as the dataset hands it out.
double readSqlite(const QString &path)
{
    sqlite3 *db = nullptr;
    // Without the library's lock, as the program opens its files.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM qs_bench", -1, &st, nullptr);
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += double(sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 2));
        for (int c = 3; c <= 4; ++c) {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            sum += QString::fromUtf8(text, sqlite3_column_bytes(st, c)).size();
        }
        sum += sqlite3_column_double(st, 5) + sqlite3_column_double(st, 6);
        const unsigned char *date = sqlite3_column_text(st, 7);
        sum += BareStoredDayNumber(date, sqlite3_column_bytes(st, 7));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum;
}

void BM_DatasetRead(benchmark::State &state)
{
    const QString path = benchPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(readDataset(path));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DatasetRead)->Unit(benchmark::kMillisecond);

void BM_SqliteStep(benchmark::State &state)
{
    const QString path = benchPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(readSqlite(path));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SqliteStep)->Unit(benchmark::kMillisecond);

// Both in turn within each iteration, so that the ratio compares like with like.
void BM_DatasetVsSqliteRatio(benchmark::State &state)
{
    const QString path = benchPath();
    const BenchTimesInTurn t = TimeInTurn(
        state, [&] { return readSqlite(path); }, [&] { return readDataset(path); });
    state.counters["dataset_ms"] = benchmark::Counter(1000.0 * t.second);
    state.counters["sqlite_ms"] = benchmark::Counter(1000.0 * t.first);
    state.counters["ratio"] = benchmark::Counter(t.medianRatio());
    state.counters["mean_ratio"] = benchmark::Counter(t.ratio());
    state.counters["dataset_cpu_ms"] = benchmark::Counter(1000.0 * t.secondCpu);
    state.counters["sqlite_cpu_ms"] = benchmark::Counter(1000.0 * t.firstCpu);
    state.counters["cpu_ratio"] = benchmark::Counter(t.medianCpuRatio());
}
BENCHMARK(BM_DatasetVsSqliteRatio)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

BENCHMARK_MAIN();
