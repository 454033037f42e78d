// Opening a data grid over 100,000 rows and scrolling it to the end, against
// reading the same rows with a bare sqlite3_step loop (every column, the
// texts' bytes and the date made its day number, as the dataset reads them
// into its store). The grid's time
// includes opening the query (which reads the result into its store); the
// grid itself reads only the rows it shows. Both run in turn in each
// iteration; the "ratio" counter is the median of the iterations' grid time /
// bare loop time, "mean_ratio" the ratio of the mean times (with the first
// iteration, which also makes the first grid of the process: its style and
// fonts). A second comparison does the same work with the bare libraries
// throughout: the rows read by the loop into a plain model, shown in a plain
// Qt table view and scrolled to the end.
#include "BenchData.h"
#include "platform/widgets/DBGrids.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;

// The database file, made on first use and shared by every run.
const QString &benchPath()
{
    static const BenchTableFile file(
        QStringLiteral("grid.mdb"),
        QStringLiteral("CREATE TABLE qs_naht (id INTEGER PRIMARY KEY, pos INTEGER,"
                       " name TEXT(50) COLLATE JETTEXT, bemerkung TEXT(100) COLLATE JETTEXT,"
                       " dicke DOUBLE, datum DATETIME)"),
        QStringLiteral("INSERT INTO qs_naht VALUES (?,?,?,?,?,?)"), kRows, [](JetStatement &st, int i) {
            st.bindInt64(0, i);
            st.bindInt64(1, i % 100);
            st.bindText(2, QStringLiteral("Naht %1").arg(i));
            st.bindText(3, QStringLiteral("Bemerkung zur Schweißnaht Nummer %1").arg(i));
            st.bindDouble(4, i * 0.25);
            st.bindDateTime(5, 45000.0 + i % 3650);
        });
    return file.path;
}

// Opens the grid, shows its first rows, then goes to the last record and shows it.
double openAndScroll(const QString &path)
{
    QObject owner;
    TADOQuery *q = MakeBenchQuery(&owner, path, QStringLiteral("SELECT * FROM qs_naht"));
    auto *source = new TDataSource(&owner);
    source->SetDataSet(q);
    q->Open();
    TwwDBGrid grid;
    grid.resize(800, 600);
    grid.SetDataSource(source);
    grid.show();
    QApplication::processEvents();
    double sum = grid.Model()->index(0, 2).data().toString().size();
    q->Last();
    grid.repaint();
    QApplication::processEvents();
    sum += grid.Model()->index(kRows - 1, 2).data().toString().size();
    return sum;
}

double bareLoop(const QString &path)
{
    sqlite3 *db = nullptr;
    // Without the library's lock, as the program opens its files.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM qs_naht", -1, &st, nullptr);
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += double(sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1));
        // The texts as the grid's dataset reads them (their UTF-8 bytes), the
        // stored date text made its day number.
        for (int c = 2; c <= 3; ++c) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            sum += sqlite3_column_bytes(st, c);
        }
        sum += sqlite3_column_double(st, 4);
        const unsigned char *date = sqlite3_column_text(st, 5);
        sum += BareStoredDayNumber(date, sqlite3_column_bytes(st, 5));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum;
}

// The rows read with a bare sqlite3_step loop, as a plain table model hands
// them to a view: the numbers and texts as text, the date as a date.
class BareRowsModel : public QAbstractTableModel
{
public:
    explicit BareRowsModel(const QString &path)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM qs_naht", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row r;
            r.id = sqlite3_column_int64(st, 0);
            r.pos = sqlite3_column_int64(st, 1);
            for (int c = 2; c <= 3; ++c) {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                (c == 2 ? r.name : r.bemerkung) = QByteArray(text, sqlite3_column_bytes(st, c));
            }
            r.dicke = sqlite3_column_double(st, 4);
            r.datum = BareStoredDayNumber(sqlite3_column_text(st, 5), sqlite3_column_bytes(st, 5));
            m_rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        const Row &r = m_rows[size_t(index.row())];
        switch (index.column()) {
        case 0: return QString::number(r.id);
        case 1: return QString::number(r.pos);
        case 2: return QString::fromUtf8(r.name);
        case 3: return QString::fromUtf8(r.bemerkung);
        case 4: return QString::number(r.dicke);
        default: return QDate(1899, 12, 30).addDays(qint64(r.datum)).toString(QStringLiteral("dd.MM.yyyy"));
        }
    }

private:
    struct Row
    {
        qint64 id = 0, pos = 0;
        QByteArray name, bemerkung;
        double dicke = 0, datum = 0;
    };
    std::vector<Row> m_rows;
};

// The same rows read bare into a plain model, shown in a plain table view of
// the grid's size and scrolled to the last row, drawn the same way.
double bareViewOpenAndScroll(const QString &path)
{
    BareRowsModel model(path);
    QTableView view;
    view.resize(800, 600);
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setFixedWidth(14);
    view.show();
    QApplication::processEvents();
    double sum = model.index(0, 2).data().toString().size();
    view.setCurrentIndex(model.index(kRows - 1, 0));
    view.repaint();
    QApplication::processEvents();
    sum += model.index(kRows - 1, 2).data().toString().size();
    return sum;
}

// The grid and a bare side in turn; `bareName` names the bare side's counter.
template <typename Bare>
void gridAgainst(benchmark::State &state, const char *bareName, Bare &&bare)
{
    const QString path = benchPath();
    const BenchTimesInTurn t = TimeInTurn(
        state, [&] { return bare(path); }, [&] { return openAndScroll(path); });
    state.counters["grid_ms"] = 1000.0 * t.second;
    state.counters[bareName] = 1000.0 * t.first;
    state.counters["ratio"] = t.medianRatio();
    state.counters["mean_ratio"] = t.ratio();
}

void BM_GridOpenAndScrollToEnd(benchmark::State &state)
{
    gridAgainst(state, "bare_ms", bareLoop);
}
BENCHMARK(BM_GridOpenAndScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

// The grid against the same work done with the bare libraries throughout:
// SQLite's loop and a plain Qt table view over a plain model.
void BM_GridVsBareTableView(benchmark::State &state)
{
    gridAgainst(state, "bare_view_ms", bareViewOpenAndScroll);
}
BENCHMARK(BM_GridVsBareTableView)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
