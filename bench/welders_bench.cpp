// The welders and certificates window on 10,000, 100,000 and 1,000,000
// certificates (100 certificates of one test piece each a welder), against
// the same statements stepped through bare with SQLite's C API on a
// connection of its own:
// - BM_WindowOpen: the window made and shown, the welder list read, the
//   earliest validity of every welder found and the visible rows coloured;
//   bare: the welder list statement and the earliest-validity statement
//   stepped to their ends.
// - BM_NextWelder: with the certificates page open, one step to the next
//   welder, whose certificates are read and their visible rows coloured;
//   bare: that welder's certificate statement stepped to its end.
// The "ratio" counters are window time / bare time, measured in turn.
#include "BenchData.h"

#include "welding/qualification/w_tuv_cert_personal.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"

#include "common2/adodb/mmADOQuery.h"
#include "platform/widgets/DBGrids.h"

#include <QTabWidget>

#include <map>
#include <memory>

#include <sqlite3.h>

namespace {

constexpr int kCertificatesPerWelder = 100;
const QString kKey = QStringLiteral("Wq4Lm7xZp3k");

// The window's statements, as it sends them.
const QString kWelderList = QStringLiteral(
    "SELECT P.schweisser_id, P.schweisser_nr, P.nachname, P.vorname, P.schwr_status, P.legitimationart, "
    "P.legitimation_nr, P.geburtsdatum, P.geburtsort, P.beschaeftigt, P.wohnort, P.plz, P.telefon, P.telefax, "
    "P.mobiltelefon, P.strasse, P.firma_id, P.bemerkung, P.personal_nr, P.abteilung, P.kostenstelle "
    "FROM qs_persn P ORDER BY P.nachname, P.vorname, P.schweisser_nr");
const QString kEarliest = QStringLiteral(
    "SELECT P.schweisser_id, (SELECT MIN(Z.gueltig_aktuell) FROM qs_z_287 Z WHERE Z.schweisser_id = P.schweisser_id) "
    "AS earliest FROM qs_persn P");
// The same earliest validity as a GROUP BY over the certificates, which reads
// every one of them (BM_EarliestValidity shows the difference).
const QString kEarliestGrouped = QStringLiteral("SELECT schweisser_id, MIN(gueltig_aktuell) AS earliest FROM qs_z_287 "
                                                "WHERE gueltig_aktuell IS NOT NULL GROUP BY schweisser_id");
const QString kWelderCertificates = QStringLiteral(
    "SELECT Z.zeugnis_id, Z.schweisser_id, Z.cert_type, Z.zeug_regelwerk, Z.gueltig_aktuell, Z.gueltig_max, "
    "Z.pruef_nr, Z.pruefstelle, Z.werkstoff_gruppe, Z.pruefdatum, Z.halbzeug, Z.bruchprf_jn, Z.dp_jn, "
    "Z.werkstoff_1, Z.werkstoff_2, R.* FROM qs_z_287 Z INNER JOIN qs_z_prf R ON Z.zeugnis_id = R.zeugnis_id "
    "WHERE Z.cert_type IN ('CERT2004','CERT','DGR','DGR2004') AND Z.schweisser_id = ? "
    "ORDER BY Z.pruefdatum, Z.zeugnis_id, R.zeugnis_teil_nr");

struct Certificates
{
    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("Tessaro.mdb"));
    int welders = 0;

    explicit Certificates(int certificates) : welders(certificates / kCertificatesPerWelder)
    {
        JetDatabase jet;
        jet.open(db, kKey, true);
        jet.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/tessaro.sql")));
        jet.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/delivered.sql")));
        jet.beginImmediate();
        JetStatement person = jet.prepareNative(QStringLiteral(
            "INSERT INTO qs_persn (schweisser_id, schweisser_nr, nachname, vorname, schwr_status) VALUES (?,?,?,?,?)"));
        JetStatement cert = jet.prepareNative(QStringLiteral(
            "INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, zeug_regelwerk, werkstoff_gruppe, "
            "pruefdatum, gueltig_aktuell, pruef_nr) VALUES (?,?,'CERT2004','EN 287-1','1.2','2024-05-02 "
            "00:00:00',?,?)"));
        JetStatement piece = jet.prepareNative(QStringLiteral(
            "INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr, prozess, zeugnis_nahtart, dicke, schwposition, "
            "zeugnis_bez) VALUES (?,1,'MAG-Schweißen','P BW',10,'PA','EN 287-1 135 P BW 1.2 S t10 PA ss nb')"));
        int id = 0;
        for (int w = 1; w <= welders; ++w) {
            person.reset();
            person.bindInt64(0, w);
            person.bindText(1, QStringLiteral("S-%1").arg(w));
            person.bindText(2, QStringLiteral("Name%1").arg(w, 6, 10, QLatin1Char('0')));
            person.bindText(3, QStringLiteral("Vorname"));
            if (w % 10 == 0)
                person.bindText(4, QStringLiteral("archiviert"));
            else
                person.bindNull(4);
            person.execute();
            for (int z = 0; z < kCertificatesPerWelder; ++z) {
                ++id;
                cert.reset();
                cert.bindInt64(0, id);
                cert.bindInt64(1, w);
                cert.bindText(2, QDate(2025, 1, 1).addDays(id % 900).toString("yyyy-MM-dd 00:00:00"));
                cert.bindText(3, QStringLiteral("P-%1").arg(id));
                cert.execute();
                piece.reset();
                piece.bindInt64(0, id);
                piece.execute();
            }
        }
        jet.commit();
        jet.close();
    }
    QString connectionString() const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + db
               + QStringLiteral(";Jet OLEDB:Database Password=") + kKey;
    }
};

// The databases stay for the run; one data module at a time (the program has
// one), made anew when a benchmark of another size comes.
struct Current
{
    int size = 0;
    std::map<int, std::unique_ptr<Certificates>> files;
    std::unique_ptr<TDataMod> dm;
    JetDatabase bare; // the bare side's own connection (key, collations)
    Certificates &data() { return *files.at(size); }
};

Current &current()
{
    static Current c;
    return c;
}

Current &at(int certificates)
{
    Current &cur = current();
    if (cur.size != certificates) {
        cur.bare.close();
        cur.dm.reset();
        auto &file = cur.files[certificates];
        if (!file)
            file = std::make_unique<Certificates>(certificates);
        static const bool initialised = [] {
            weldingInitialise();
            return true;
        }();
        (void)initialised;
        cur.dm = std::make_unique<TDataMod>(
            nullptr, QStringList{QStringLiteral("bench"), QStringLiteral("-cs"), file->connectionString()},
            file->dir.filePath(QStringLiteral("bench")));
        cur.bare.open(file->db, kKey, false);
        cur.size = certificates;
    }
    return cur;
}

int colourVisibleRows(TwwDBGrid *grid)
{
    int n = 0;
    const int rows = qMin(grid->model()->rowCount(), 60);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            n += grid->model()->data(grid->model()->index(r, c), Qt::ForegroundRole).isValid() ? 1 : 0;
    return n;
}

// Steps a statement to its end, reading every column as the engine hands it over.
qint64 stepToEnd(sqlite3_stmt *st)
{
    qint64 bytes = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c) {
            sqlite3_column_text(st, c);
            bytes += sqlite3_column_bytes(st, c);
        }
    sqlite3_reset(st);
    return bytes;
}

struct Bare
{
    sqlite3_stmt *welders = nullptr, *earliest = nullptr, *certificates = nullptr;
    explicit Bare(JetDatabase &db)
    {
        auto prepare = [&](const QString &sql, sqlite3_stmt **st) {
            const QByteArray text = sql.toUtf8();
            sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), st, nullptr);
        };
        prepare(kWelderList, &welders);
        prepare(kEarliest, &earliest);
        prepare(kWelderCertificates, &certificates);
    }
    ~Bare()
    {
        sqlite3_finalize(welders);
        sqlite3_finalize(earliest);
        sqlite3_finalize(certificates);
    }
    qint64 open() { return stepToEnd(welders) + stepToEnd(earliest); }
    qint64 welder(int id)
    {
        sqlite3_bind_int(certificates, 1, id);
        return stepToEnd(certificates);
    }
};

Tw_tuv_cert_personal_form *openWindow()
{
    auto *form = CreateForm<Tw_tuv_cert_personal_form>();
    form->show();
    QApplication::processEvents();
    colourVisibleRows(form->findChild<TwwDBGrid *>(QStringLiteral("wdgr_persn")));
    return form;
}

void showCertificatesPage(Tw_tuv_cert_personal_form *form)
{
    auto *pages = form->findChild<QTabWidget *>(QStringLiteral("pc_personal"));
    pages->setCurrentWidget(form->findChild<QWidget *>(QStringLiteral("ts_cert")));
    QApplication::processEvents();
    colourVisibleRows(form->findChild<TwwDBGrid *>(QStringLiteral("DBGrid_Zeugnis")));
}

// One step of the window's side, kept out of line so that a profile of the
// benchmark can be narrowed to it (callgrind --toggle-collect=*stepToNextWelder*).
[[gnu::noinline]] int stepToNextWelder(TDataSet *welders, TwwDBGrid *grid)
{
    welders->Next();
    if (welders->Eof())
        welders->First();
    QApplication::processEvents();
    return colourVisibleRows(grid);
}

void BM_WindowOpen(benchmark::State &state)
{
    Current &c = at(int(state.range(0)));
    Bare bare(c.bare);
    const BenchTimesInTurn t = TimeInTurn(
        state, [&] { return bare.open(); },
        [&] {
            auto *form = openWindow();
            const int rows = form->wqry_qs_persn->RecordCount();
            delete form;
            return rows;
        });
    state.counters["bare_ms"] = benchmark::Counter(1000.0 * t.first);
    state.counters["window_ms"] = benchmark::Counter(1000.0 * t.second);
    state.counters["ratio"] = benchmark::Counter(t.medianRatio());
    state.counters["welders"] = benchmark::Counter(c.data().welders);
}
BENCHMARK(BM_WindowOpen)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NextWelder(benchmark::State &state)
{
    Current &c = at(int(state.range(0)));
    Bare bare(c.bare);
    auto *form = openWindow();
    showCertificatesPage(form);
    auto *grid = form->findChild<TwwDBGrid *>(QStringLiteral("DBGrid_Zeugnis"));
    TDataSet *welders = form->wqry_qs_persn;
    int welder = 1;
    const BenchTimesInTurn t = TimeInTurn(
        state, [&] { return bare.welder(welder % c.data().welders + 1); },
        [&] {
            ++welder;
            return stepToNextWelder(welders, grid);
        });
    delete form;
    state.counters["bare_ms"] = benchmark::Counter(1000.0 * t.first);
    state.counters["window_ms"] = benchmark::Counter(1000.0 * t.second);
    state.counters["ratio"] = benchmark::Counter(t.medianRatio());
}
// The earliest validity of every welder, bare, in both forms of the statement:
// as a GROUP BY over the certificates, and a welder at a time as the window asks.
void BM_EarliestValidity(benchmark::State &state)
{
    Current &c = at(int(state.range(0)));
    sqlite3_stmt *grouped = nullptr, *perWelder = nullptr;
    const QByteArray a = kEarliestGrouped.toUtf8(), b = kEarliest.toUtf8();
    sqlite3_prepare_v2(c.bare.handle(), a.constData(), int(a.size()), &grouped, nullptr);
    sqlite3_prepare_v2(c.bare.handle(), b.constData(), int(b.size()), &perWelder, nullptr);
    const BenchTimesInTurn t = TimeInTurn(
        state, [&] { return stepToEnd(grouped); }, [&] { return stepToEnd(perWelder); });
    sqlite3_finalize(grouped);
    sqlite3_finalize(perWelder);
    state.counters["group_by_ms"] = benchmark::Counter(1000.0 * t.first);
    state.counters["per_welder_ms"] = benchmark::Counter(1000.0 * t.second);
}
BENCHMARK(BM_EarliestValidity)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_NextWelder)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv, [] {
        current().bare.close();
        current().dm.reset();
    });
}
