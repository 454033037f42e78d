// A welding-task search over 100,000 certificates (1,000 welders with 100
// certificates each) and 100,000 WPS: the search window's "Filter anwenden"
// for a task with a material group, a wall thickness and a diameter, both
// result lists read to their last row, against the same two statements
// (after the engine's translation) prepared and stepped to the end on the
// bare SQLite API, every column read in its stored type. "ratio" is window
// time / bare time.
#include "BenchData.h"

#include "welding/qualification/w_tuv_schwaufgaben.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"

#include "common/ww/kvcLookupCDlg.h"
#include "common2/adodb/mmADOQuery.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <sqlite3.h>

namespace {

// Fixture writes the rows into a new encrypted database and then makes the data module on that
// file. searchWindow() builds the form once on top of it and fills in the task, and windowSearch()
// runs the filter and reads both result lists. statements() takes its SQL from the form's two
// queries after a filter run, so the bare side also needs the window before it can start.
// bareSearch() runs those texts on a separate connection from bareDatabase(). The three global
// pointers are shared by the benchmarks and freed by the function that main hands over.
constexpr int kWelders = 1000, kCertificates = 100, kWps = 100000;
const QString kKey = QStringLiteral("Tb5Rk8sWq2n");
// Picked by certificate id % 5. Group 1.2 stands in entries 0 and 3, so certificates 3, 5, 8, 10
// and so on name it, 40,000 of the 100,000.
const char *const kGroups[] = {"1.1, 1.2, 1.4", "1.1", "8, 9.2, 9.3, 10", "1.2, 1.3", "5.1, 5.2"};
const char *const kMaterialGroups[] = {"1.1", "1.2", "8.1", "1.3", "5.1"};

struct Fixture
{
    QTemporaryDir dir;
    // Initialised from dir, so it has to stay declared after it.
    QString db = dir.filePath(QStringLiteral("Tessaro.mdb"));
    // The destructor does not free this; the cleanup in main deletes it before the fixture, while
    // the folder still exists.
    TDataMod *dm = nullptr;

    Fixture()
    {
        JetDatabase jet;
        jet.open(db, kKey, true);
        jet.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/tessaro.sql")));
        jet.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/delivered.sql")));
        // One transaction holds all the inserts; without it SQLite would commit each row on its
        // own and the set-up would take far longer.
        jet.beginImmediate();
        JetStatement material = jet.prepareNative(
            QStringLiteral("INSERT INTO qs_stoff (werkstoff_id, bezeichnung, werkstoff_nr, gruppe_en2004) VALUES "
                           "(?,?,?,?)"));
        for (int m = 1; m <= 5; ++m) {
            material.reset();
            // Ids 9001 to 9005; the seams below and the lookup in searchWindow() rely on them. Id
            // 9002 gets group 1.2.
            material.bindInt64(0, 9000 + m);
            material.bindText(1, QStringLiteral("Stahl %1").arg(m));
            material.bindText(2, QStringLiteral("1.04%1").arg(m));
            material.bindText(3, QString::fromLatin1(kMaterialGroups[m - 1]));
            material.execute();
        }
        JetStatement person = jet.prepareNative(QStringLiteral(
            "INSERT INTO qs_persn (schweisser_id, schweisser_nr, nachname, vorname, schwr_status) VALUES (?,?,?,?,?)"));
        JetStatement cert = jet.prepareNative(
            QStringLiteral("INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, zeug_regelwerk, "
                           "pruefdatum, gueltig_aktuell, gueltig_max, pruef_nr) VALUES (?,?,'CERT2004','EN 287-1',"
                           "'2024-05-02 00:00:00',?,?,?)"));
        JetStatement piece = jet.prepareNative(QStringLiteral(
            "INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr, prozess, zeugnis_bez, gb_werkstoffgr, gb_dicke_von, "
            "gb_dicke_bis, gb_durchm_von, gb_durchm_bis, gb_prozess) VALUES (?,1,'MAG-Schweißen',"
            "'EN 287-1 135 P BW 1.2 S t10 PA ss nb',?,?,?,?,?,'135')"));
        // Runs on across the welders, so welder w owns certificates (w - 1) * 100 + 1 to w * 100,
        // and the test piece takes the same id as its certificate.
        int id = 0;
        for (int w = 1; w <= kWelders; ++w) {
            person.reset();
            person.bindInt64(0, w);
            person.bindText(1, QStringLiteral("S-%1").arg(w));
            person.bindText(2, QStringLiteral("Name%1").arg(w));
            person.bindText(3, QStringLiteral("Vorname"));
            // Every tenth welder is archived, 100 of the 1,000; the others keep a null status.
            if (w % 10 == 0)
                person.bindText(4, QStringLiteral("archiviert"));
            else
                person.bindNull(4);
            person.execute();
            for (int z = 0; z < kCertificates; ++z) {
                ++id;
                cert.reset();
                cert.bindInt64(0, id);
                cert.bindInt64(1, w);
                // Spreads the validity over 1,500 days: id 1 gives 2025-01-02, id 1500 comes back
                // to 2025-01-01.
                const QString valid = QDate(2025, 1, 1).addDays(id % 1500).toString("yyyy-MM-dd 00:00:00");
                cert.bindText(2, valid);
                cert.bindText(3, valid);
                cert.bindText(4, QStringLiteral("P-%1").arg(id));
                cert.execute();
                piece.reset();
                piece.bindInt64(0, id);
                piece.bindText(1, QString::fromLatin1(kGroups[id % 5]));
                // Lower bounds run from 1 to 6, all below the 12 mm searched for. Of the upper
                // bounds, id 2 gets 10 and falls short of 12, id 5 gets 13 and covers it, id 4
                // gets 0 and id 3 null.
                piece.bindDouble(2, 1 + id % 6);
                // Upper bounds bounded, open (null) and stored as 0.
                if (id % 3 == 0)
                    piece.bindNull(3);
                else
                    piece.bindDouble(3, id % 3 == 1 ? 0 : 8 + id % 30);
                // Lower diameters run from 10 to 209, so some lie above the 168.3 searched for: id
                // 158 gets 168, id 159 gets 169.
                piece.bindDouble(4, 10 + id % 200);
                // No test piece has a positive upper diameter: odd ids store null, even ids 0.
                if (id % 2)
                    piece.bindNull(5);
                else
                    piece.bindDouble(5, 0);
                piece.execute();
            }
        }
        JetStatement seam = jet.prepareNative(
            QStringLiteral("INSERT INTO qs_naht (naht_id, auftrag_id, werkstoff_1, werkstoff_2) VALUES (?,1,?,?)"));
        JetStatement wps = jet.prepareNative(
            QStringLiteral("INSERT INTO qs_wps (wps_id, naht_id, wps_type, wps_nr, revision, nahtart, gb_dicke_von, "
                           "gb_dicke_bis, gb_durchm_von, gb_durchm_bis) VALUES (?,?,'STANDARD_ELECTRIC',?,0,'BW',?,?,"
                           "?,?)"));
        for (int i = 1; i <= kWps; ++i) {
            seam.reset();
            seam.bindInt64(0, i);
            // The two materials run through all 25 pairs in every 25 seams: i = 7 gives 9003 and
            // 9002.
            seam.bindInt64(1, 9001 + i % 5);
            seam.bindInt64(2, 9001 + (i / 5) % 5);
            seam.execute();
            wps.reset();
            wps.bindInt64(0, i);
            // Each WPS has a seam of its own with the same id.
            wps.bindInt64(1, i);
            wps.bindText(2, QStringLiteral("W-%1").arg(i, 6, 10, QLatin1Char('0')));
            wps.bindDouble(3, 1 + i % 8);
            // Every fourth WPS stores 0 as its upper thickness; the others get 10 to 49, so i = 1
            // gives 11 and i = 2 gives 12.
            if (i % 4 == 0)
                wps.bindDouble(4, 0);
            else
                wps.bindDouble(4, 10 + i % 40);
            // Lower diameters end at 104 and the upper ones below are null or at least 400, so the
            // diameter of 168.3 excludes no WPS by these numbers.
            wps.bindDouble(5, 5 + i % 100);
            if (i % 2)
                wps.bindNull(6);
            else
                wps.bindDouble(6, 400 + i % 400);
            wps.execute();
        }
        // The rows are committed and this connection closed before the data module gets the file.
        jet.commit();
        jet.close();
        weldingInitialise();
        const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + db
                           + QStringLiteral(";Jet OLEDB:Database Password=") + kKey;
        // The list has the shape of a command line: program name, switch, value. The last argument
        // is a path inside the temporary folder.
        dm = new TDataMod(nullptr, {QStringLiteral("bench"), QStringLiteral("-cs"), cs}, dir.filePath("bench"));
    }
};

// Made on first use, removed (with its folder) before the program ends.
Fixture *g_fixture = nullptr;
Tw_tuv_schwaufgaben_form *g_form = nullptr;
JetDatabase *g_bare = nullptr;

// The first call fills the whole database, so a benchmark that reaches it before its loop keeps
// that cost out of the measured time.
Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = new Fixture;
    return *g_fixture;
}

// The search window with the task typed in (material of group 1.2, its group
// searched, 12 mm wall, 168.3 mm diameter).
Tw_tuv_schwaufgaben_form *searchWindow()
{
    if (!g_form) {
        // Called for its effect: the database and data module exist before the form is made.
        fixture();
        auto *f = CreateForm<Tw_tuv_schwaufgaben_form>();
        f->show();
        QApplication::processEvents();
        // Widgets are found by object name, so a rename in the form has to be repeated here.
        auto *material = f->findChild<TkvcLookupCDlg *>(QStringLiteral("crit_werkstoff"));
        material->SetLookupValue(QStringLiteral("9002"));
        // The handler is called by hand with the lookup as its argument, in place of a user
        // closing the list.
        material->kvcAfterLookupCloseUp(material);
        f->findChild<QRadioButton *>(QStringLiteral("rb_same_group"))->setChecked(true);
        f->findChild<QLineEdit *>(QStringLiteral("crit_dicke"))->setText(QStringLiteral("12"));
        f->findChild<QLineEdit *>(QStringLiteral("crit_durchm"))->setText(QStringLiteral("168,3"));
        g_form = f;
    }
    return g_form;
}

// Moves to the last row before asking for the count, so reading the list falls within the measured
// time.
long long readToEnd(TmmADOQuery *q)
{
    long long n = 0;
    q->Last();
    n += q->RecordCount();
    return n;
}

// Filters anew on each call, so every measured pass sends the search again; the result is the row
// count of both lists together.
long long windowSearch()
{
    Tw_tuv_schwaufgaben_form *f = searchWindow();
    f->FilterClick();
    return readToEnd(f->wqry_cert_en) + readToEnd(f->wqry_wps);
}

// The statements the window sent, as the engine hands them to SQLite.
const QStringList &statements()
{
    // Filled once: the filter runs first so that the queries hold the SQL for the criteria typed
    // in, and later calls return the stored texts without touching the window.
    static const QStringList texts = [] {
        Tw_tuv_schwaufgaben_form *f = searchWindow();
        f->FilterClick();
        return QStringList{JetToSqlite(f->wqry_cert_en->SQLText()), JetToSqlite(f->wqry_wps->SQLText())};
    }();
    return texts;
}

// The sum mixes row counts, values and text lengths; it only gives the reads a result that is
// used. rows is optional and is added to, not reset.
long long bareSearch(sqlite3 *db, long long *rows = nullptr)
{
    long long sum = 0;
    for (const QString &sql : statements()) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++sum;
            if (rows)
                ++*rows;
            // Each value in the type it is stored in, as the dataset reads it.
            for (int c = 0; c < columns; ++c) {
                // The type is asked before any value is read, because SQLite leaves it undefined
                // after a conversion. Nulls and blobs add nothing.
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: sum += sqlite3_column_int64(st, c); break;
                case SQLITE_FLOAT: sum += static_cast<long long>(sqlite3_column_double(st, c)); break;
                // Text adds its length in bytes plus one for the pointer: "1.1" adds 4.
                case SQLITE_TEXT: sum += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0); break;
                default: break;
                }
            }
        }
        sqlite3_finalize(st);
    }
    return sum;
}

// Kept open between calls, so the key is set up once and not for every search. Going through
// fixture() makes sure the file exists.
JetDatabase &bareDatabase()
{
    if (!g_bare) {
        g_bare = new JetDatabase;
        g_bare->open(fixture().db, kKey, false);
    }
    return *g_bare;
}

void BM_BareTaskSearch(benchmark::State &state)
{
    // Builds the fixture and the window and collects the SQL before the loop starts.
    statements();
    long long rows = 0;
    for (auto _ : state) {
        // Reset on each pass because bareSearch adds to it; the counter then shows the rows of one
        // search.
        rows = 0;
        benchmark::DoNotOptimize(bareSearch(bareDatabase().handle(), &rows));
    }
    state.counters["rows"] = benchmark::Counter(double(rows));
}
BENCHMARK(BM_BareTaskSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowTaskSearch(benchmark::State &state)
{
    long long rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = windowSearch());
    // Counts the same two lists as the bare benchmark's "rows", so the two counters can be
    // compared.
    state.counters["rows"] = benchmark::Counter(double(rows));
}
BENCHMARK(BM_WindowTaskSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowVsBareRatio(benchmark::State &state)
{
    statements();
    // The bare search goes first and the window second; the counters below read t.first and
    // t.second in that order.
    const BenchTimesInTurn t = TimeInTurn(
        state, [] { return bareSearch(bareDatabase().handle()); }, [] { return windowSearch(); });
    state.counters["bare_ms"] = benchmark::Counter(1000.0 * t.first);
    state.counters["window_ms"] = benchmark::Counter(1000.0 * t.second);
    state.counters["ratio"] = benchmark::Counter(t.ratio());
    state.counters["median_ratio"] = benchmark::Counter(t.medianRatio());
}
BENCHMARK(BM_WindowVsBareRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // The 200,000 rows are not left behind in the temporary folder.
    return RunBenchmarksWithQApplication(argc, argv, [] {
        // The order matters: the form goes before the data module, and both connections before the
        // fixture, whose temporary folder is removed with it. Deleting a null pointer does
        // nothing, but the fixture needs the check because its dm is read.
        delete g_form;
        delete g_bare;
        if (g_fixture) {
            delete g_fixture->dm;
            delete g_fixture;
        }
    });
}
