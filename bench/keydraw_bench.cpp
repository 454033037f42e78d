// Keys drawn per second from the key table of a database file, each draw a
// read and a write of the key table in one write transaction, as the
// program draws them.
#include "BenchData.h"
#include "common2/adodb/kvcADOUnits.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Only the draws in the loop are timed; each run makes its own temporary directory, so the keys
// start afresh however often the function is called.
void BM_KeyDraw(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keys.db"));
    {
        // The block ends this handle's scope before the ADO connection opens the same file.
        JetDatabase db;
        db.open(path, QString(), true);
        db.executeNative(
            QStringLiteral("CREATE TABLE qs_keysv (table_name TEXT(50) COLLATE JETTEXT PRIMARY KEY, maxid INTEGER);"
                           "CREATE TABLE qs_wps (wps_id INTEGER PRIMARY KEY);"));
    }
    // Comes before the framework is made; its counterpart runs after the inner block has destroyed
    // the query, connection and framework.
    adoUnitsInitialise();
    {
        TkvcDBFramework framework;
        framework.SetDatabaseVendor(dvMSJet);
        framework.SetDefaultTableOwner(QStringLiteral("kv"));
        framework.SetKeySvTableName(QStringLiteral("kv.qs_keysv"));
        // Answers wps_id whatever table is asked for, which suffices because keys are drawn for
        // qs_wps alone.
        framework.getPKColsFunction = [](const QString &, QStringList &columns) {
            columns = QStringList{QStringLiteral("wps_id")};
            return true;
        };
        TADOConnection connection;
        connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        connection.Open();
        TADOQuery defaultQuery;
        defaultQuery.SetConnection(&connection);
        framework.SetDefaultDatabase(&connection);
        framework.SetDefaultQuery(&defaultQuery);
        framework.Loaded();

        int last = 0;
        for (auto _ : state) {
            last = GetKeySvPrimaryKey(QStringLiteral("kv.qs_wps"), QStringLiteral("kv.qs_keysv"), QStringLiteral("kv"));
            benchmark::DoNotOptimize(last);
        }
        // Both tables start empty, so the first key is 1 and the last equals the number of draws:
        // 1000 iterations must end at 1000.
        if (last != int(state.iterations()))
            state.SkipWithError("keys were not drawn one after the other");
        state.counters["keys_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
    adoUnitsFinalise();
}
// Real time makes the rate count waiting for the disk, which CPU time would leave out.
BENCHMARK(BM_KeyDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
