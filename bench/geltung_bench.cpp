// Recalculating the range of qualification of 100,000 certificates of a
// database (open the certificate rows, edit, calculate, post) against plain
// code on SQLite's C API doing the same reading and writing: the same
// statement stepped, the same input columns read, and the same range columns
// written by a prepared UPDATE per row, in one transaction, on a connection
// of its own. The "ratio" counter is calculation time / bare time, measured
// in the same run; the goal is at most 3. BM_DatasetReadWrite does the plain
// work through the program's own dataset, to show what the layer costs.
#include "BenchData.h"

#include "welding/qualification/CalcGeltungsbereich.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"

#include "platform/data/ADODB.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// The rows get the ids 1 to this number, one header row and one test piece each, so one pass of a
// walk handles exactly this many rows.
constexpr int kCertificates = 100000;
const QString kKey = QStringLiteral("Bq4Zt8mKx2w");

// Both sides run this same text. The star brings the piece's key (zeugnis_id, zeugnis_teil_nr) and
// its range columns along, which the bare side needs to address its UPDATE; the header table adds
// only the columns named one by one.
const char *const kCertSql =
    "SELECT Qs_z_prf.*, Qs_z_287.zeug_regelwerk, Qs_z_287.cert_type, Qs_z_287.werkstoff_gruppe, "
    "Qs_z_287.halbzeug, Qs_z_287.bruchprf_jn "
    "FROM qs_z_287 Qs_z_287 INNER JOIN qs_z_prf Qs_z_prf ON Qs_z_287.zeugnis_id = Qs_z_prf.zeugnis_id";

// The delivered database with the certificates,
// made on first use and shared by every benchmark.
struct CertificateDatabase
{
    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    QString path = dir.filePath(QStringLiteral("Tessaro.mdb"));
    CertificateDatabase()
    {
        JetDatabase db;
        db.open(path, kKey, true);
        db.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/tessaro.sql")));
        db.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/delivered.sql")));
        // One pattern of certificate. A d of 0 stands for a piece without a diameter and is stored
        // as null.
        struct Kind
        {
            const char *standard, *group, *process, *nahtart, *filler, *positions, *details;
            double t, d;
        };
        const Kind kinds[] = {
            {"EN 287-1", "1.2", "MAG-Schweißen", "P BW", "S", "PA/PF", "ss nb", 10, 0},
            {"EN 287-1", "8.1", "WIG-Schweißen", "T BW", "S", "PF/PC", "ss nb", 3.5, 60.3},
            {"EN 287-1", "1.1", "Lichtbogenhandschweißen", "P FW", "B", "PB", "ml", 12, 0},
            {"EN ISO 9606-2", "22.1", "WIG-Schweißen", "P BW", "S", "PE", "ss mb", 4, 0},
            {"EN ISO 9606-2", "23", "MIG-Schweißen", "T FW", "S", "PF", "sl", 6, 114.3},
        };
        // One transaction around all the inserts; without it each of the 200,000 would be
        // committed on its own.
        db.beginImmediate();
        JetStatement header = db.prepareNative(QStringLiteral(
            "INSERT INTO qs_z_287 (zeugnis_id, zeug_regelwerk, cert_type, werkstoff_gruppe) VALUES (?,?,?,?)"));
        // The part number is the constant 1 in the statement, so the eight bound values are the id
        // and the seven columns after the part number.
        JetStatement piece = db.prepareNative(QStringLiteral(
            "INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr, prozess, zeugnis_nahtart, szw_gruppe, schwposition,"
            " badsicherung, dicke, durchmesser) VALUES (?,1,?,?,?,?,?,?,?)"));
        for (int i = 1; i <= kCertificates; ++i) {
            // The patterns take turns: certificate 1 uses kinds[1], certificate 5 uses kinds[0],
            // and each pattern serves 20,000 certificates.
            const Kind &k = kinds[i % 5];
            header.reset();
            header.bindInt64(0, i);
            header.bindText(1, QString::fromUtf8(k.standard));
            header.bindText(2, QStringLiteral("CERT2004"));
            header.bindText(3, QString::fromUtf8(k.group));
            header.execute();
            piece.reset();
            piece.bindInt64(0, i);
            piece.bindText(1, QString::fromUtf8(k.process));
            piece.bindText(2, QString::fromUtf8(k.nahtart));
            piece.bindText(3, QString::fromUtf8(k.filler));
            piece.bindText(4, QString::fromUtf8(k.positions));
            piece.bindText(5, QString::fromUtf8(k.details));
            // Spreads each pattern over seven thicknesses. Certificate 13 uses kinds[3] with t =
            // 4, and 13 % 7 = 6 adds 3, which gives 7.
            piece.bindDouble(6, k.t + (i % 7) * 0.5);
            if (k.d > 0)
                piece.bindDouble(7, k.d);
            else
                piece.bindNull(7);
            piece.execute();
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

CertificateDatabase &database()
{
    // Filling happens on the first call, so whoever calls first bears its cost.
    static CertificateDatabase db;
    return db;
}

// The program's data module over the benchmark's database, made once.
TDataMod &dataModule()
{
    // Held through a pointer, so no static destructor runs for the module after main() has
    // returned and the QApplication is gone. Asking for the connection string creates the database
    // file if it does not exist yet.
    static TDataMod *dm = [] {
        weldingInitialise();
        return new TDataMod(nullptr, {QStringLiteral("bench"), QStringLiteral("-cs"), database().connectionString()},
                            database().dir.filePath(QStringLiteral("bench")));
    }();
    return *dm;
}

// Walks every certificate row in one transaction, editing and posting each.
template <typename PerRow> double walkCertificates(PerRow &&perRow)
{
    // perRow gets the dataset standing on a row in edit state and answers a number for the sum. It
    // must neither move the cursor nor post, as the loop does both.
    TDataMod &dm = dataModule();
    TADOQuery q;
    q.SetConnection(dm.db_ADO);
    q.SetSQLText(QString::fromLatin1(kCertSql));
    q.Open();
    double sum = 0;
    // Keeps the dataset from notifying attached controls at every step of the walk.
    q.DisableControls();
    // The posts of the whole walk share this transaction, to match the single one of bareWalk.
    dm.db_ADO->BeginTrans();
    while (!q.Eof()) {
        q.Edit();
        sum += perRow(q);
        q.Post();
        q.Next();
    }
    dm.db_ADO->CommitTrans();
    q.EnableControls();
    q.Close();
    return sum;
}

// None of these is also an output below, so a pass leaves its own inputs unchanged and the next
// one reads the same values.
const char *const kInputs[] = {"zeug_regelwerk", "cert_type",        "zeugnis_nahtart", "halbzeug",
                               "prozess",        "werkstoff_gruppe", "szw_gruppe",      "schwposition",
                               "badsicherung",   "lagenaufbau",      "stromart"};
// The order counts in bareWalk: these become parameters 1 to 9 of the UPDATE and the float columns
// 10 to 13.
const char *const kTextOutputs[] = {"gb_werkstoffgr",  "gb_halbzeug",     "gb_nahtart",    "gb_prozess", "gb_szw_1",
                                    "gb_schwposition", "gb_badsicherung", "gb_durchm_rem", "zeugnis_bez"};
const char *const kFloatOutputs[] = {"gb_dicke_von", "gb_dicke_bis", "gb_durchm_von", "gb_durchm_bis"};

// The plain work of a row through the dataset: the same fields read and the range fields written.
double bareRow(TDataSet &q)
{
    QString joined;
    for (const char *name : kInputs)
        joined += q.FieldByName(QString::fromLatin1(name))->AsString();
    const double t = q.FieldByName(QStringLiteral("dicke"))->AsFloat();
    const double d = q.FieldByName(QStringLiteral("durchmesser"))->AsFloat();
    const int fracture = q.FieldByName(QStringLiteral("bruchprf_jn"))->AsInteger();
    // The value only has to cost a write, it is no real range. Certificate 5 gives "EN
    // 287-1CERT2004P BW", exactly 20 characters, in every text column.
    for (const char *name : kTextOutputs)
        q.FieldByName(QString::fromLatin1(name))->SetAsString(joined.left(20));
    // Certificate 1 has thickness 3.5 + 0.5 = 4 and diameter 60.3, so all four columns get 64.3.
    for (const char *name : kFloatOutputs)
        q.FieldByName(QString::fromLatin1(name))->SetAsFloat(t + d);
    return joined.size() + fracture;
}

// The bare side: the statement stepped with sqlite3_step, the inputs read,
// and the range columns written by a prepared statement, all in one transaction.
double bareWalk()
{
    // Opened on the first call and kept for the later ones, so only the first walk pays for
    // opening.
    static JetDatabase *db = [] {
        auto *jet = new JetDatabase;
        jet->open(database().path, kKey, false);
        return jet;
    }();
    sqlite3 *h = db->handle();
    QString set;
    for (const char *name : kTextOutputs)
        set += QLatin1String(name) + QStringLiteral(" = ?, ");
    for (const char *name : kFloatOutputs)
        set += QLatin1String(name) + QStringLiteral(" = ?, ");
    // Cuts the ", " left behind the last column.
    set.chop(2);
    const QByteArray updateSql =
        (QStringLiteral("UPDATE qs_z_prf SET ") + set + QStringLiteral(" WHERE zeugnis_id = ? AND zeugnis_teil_nr = ?"))
            .toUtf8();
    sqlite3_stmt *select = nullptr, *update = nullptr;
    sqlite3_prepare_v2(h, kCertSql, -1, &select, nullptr);
    sqlite3_prepare_v2(h, updateSql.constData(), int(updateSql.size()), &update, nullptr);
    // Finds a result column by its exact name, or -1. The lookups run once before the loop, since
    // the positions hold for every row.
    auto column = [select](const char *name) {
        for (int c = 0; c < sqlite3_column_count(select); ++c)
            if (qstrcmp(sqlite3_column_name(select, c), name) == 0)
                return c;
        return -1;
    };
    std::vector<int> inputs;
    for (const char *name : kInputs)
        inputs.push_back(column(name));
    const int thickness = column("dicke"), diameter = column("durchmesser"), fracture = column("bruchprf_jn");
    const int certificate = column("zeugnis_id"), piece = column("zeugnis_teil_nr");
    constexpr int kTexts = int(std::size(kTextOutputs)), kFloats = int(std::size(kFloatOutputs));
    double sum = 0;
    // Begun before the first step, so reading and writing share one transaction. The UPDATE runs
    // while the select is still open on the same table, but it changes neither the key nor the
    // join column.
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        std::string joined;
        // A null column yields a null pointer, which a std::string cannot take, so it adds
        // nothing.
        for (int c : inputs)
            if (const unsigned char *text = sqlite3_column_text(select, c))
                joined += reinterpret_cast<const char *>(text);
        // SQLite reads a null diameter as 0, so certificate 5 writes its thickness 10 + 2.5 = 12.5
        // alone.
        const double t = sqlite3_column_double(select, thickness), d = sqlite3_column_double(select, diameter);
        const std::string range = joined.substr(0, 20);
        // Parameters count from 1, result columns from 0. SQLite copies the bytes, so the binding
        // does not depend on range, which ends with the row.
        for (int i = 0; i < kTexts; ++i)
            sqlite3_bind_text(update, i + 1, range.c_str(), int(range.size()), SQLITE_TRANSIENT);
        for (int i = 0; i < kFloats; ++i)
            sqlite3_bind_double(update, kTexts + i + 1, t + d);
        // The key follows the 9 + 4 values as parameters 14 and 15.
        sqlite3_bind_int64(update, kTexts + kFloats + 1, sqlite3_column_int64(select, certificate));
        sqlite3_bind_int64(update, kTexts + kFloats + 2, sqlite3_column_int64(select, piece));
        sqlite3_step(update);
        // A statement must be reset before it can be bound again for the next row.
        sqlite3_reset(update);
        // Counts UTF-8 bytes where bareRow counts UTF-16 units, so an "ß" adds 2 here and 1 there;
        // the two sums are not meant to be compared.
        sum += double(joined.size()) + sqlite3_column_int(select, fracture);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(select);
    sqlite3_finalize(update);
    return sum;
}

// The same dataset serves as both the first and the second argument. Answering 1 for each success
// makes the sum of the walk the number of rows calculated; field and page are dropped.
double calculateRow(TDataSet &q)
{
    QString field;
    int page = 0;
    return CalcGeltungsbereich(&q, &q, nullptr, false, field, page, true) ? 1 : 0;
}

void BM_BareReadWrite(benchmark::State &state)
{
    // Makes the file and the data module before the loop, outside the measured time.
    dataModule();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareWalk());
    state.SetItemsProcessed(state.iterations() * kCertificates);
}
BENCHMARK(BM_BareReadWrite)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DatasetReadWrite(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(walkCertificates(bareRow));
    state.SetItemsProcessed(state.iterations() * kCertificates);
}
BENCHMARK(BM_DatasetReadWrite)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Recalculate(benchmark::State &state)
{
    // Overwritten by each iteration, so the counter shows the last pass alone: 100,000 if every
    // row was calculated.
    double ok = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ok = walkCertificates(calculateRow));
    state.counters["calculated"] = benchmark::Counter(ok);
    state.SetItemsProcessed(state.iterations() * kCertificates);
}
BENCHMARK(BM_Recalculate)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RecalculateVsBareRatio(benchmark::State &state)
{
    dataModule();
    // The bare walk has to come first, because ratio() divides the second time by the first.
    const BenchTimesInTurn t = TimeInTurn(
        state, [] { return bareWalk(); }, [] { return walkCertificates(calculateRow); });
    state.counters["bare_ms"] = benchmark::Counter(1000.0 * t.first);
    state.counters["calc_ms"] = benchmark::Counter(1000.0 * t.second);
    // The ratio of the mean times: 200 ms bare and 500 ms calculated would give 2.5.
    state.counters["ratio"] = benchmark::Counter(t.ratio());
}
BENCHMARK(BM_RecalculateVsBareRatio)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// The database and the data module are made on first use inside a benchmark, hence after the
// QApplication has been constructed.
int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
