// Opening the welders and certificates window on 100,000 certificates (1,000
// welders with 100 certificates of one test piece each): the window made and
// shown, the welder list read, the earliest validity of every welder found,
// the certificates page opened and every visible row of both grids coloured.
#include "BenchData.h"

#include "welding/qualification/w_tuv_cert_personal.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"

#include "platform/widgets/DBGrids.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>

namespace {

constexpr int kWelders = 1000, kCertificates = 100;
const QString kKey = QStringLiteral("Wq4Lm7xZp3k");

QString sourceText(const QString &relative)
{
    QFile f(QDir(QStringLiteral(TESSARO_SOURCE_DIR)).filePath(relative));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

struct Fixture
{
    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("Tessaro.mdb"));
    TDataMod *dm = nullptr;

    Fixture()
    {
        JetDatabase jet;
        jet.open(db, kKey, true);
        jet.executeNative(sourceText(QStringLiteral("welding/shell/schema/tessaro.sql")));
        jet.executeNative(sourceText(QStringLiteral("welding/shell/schema/delivered.sql")));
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
        for (int w = 1; w <= kWelders; ++w) {
            person.reset();
            person.bindInt64(0, w);
            person.bindText(1, QStringLiteral("S-%1").arg(w));
            person.bindText(2, QStringLiteral("Name%1").arg(w));
            person.bindText(3, QStringLiteral("Vorname"));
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
        weldingInitialise();
        const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + db
                           + QStringLiteral(";Jet OLEDB:Database Password=") + kKey;
        dm = new TDataMod(nullptr, {QStringLiteral("bench"), QStringLiteral("-cs"), cs}, dir.filePath("bench"));
    }
};

int colourVisibleRows(TwwDBGrid *grid)
{
    int n = 0;
    const int rows = qMin(grid->model()->rowCount(), 60);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            n += grid->model()->data(grid->model()->index(r, c), Qt::ForegroundRole).isValid() ? 1 : 0;
    return n;
}

void BM_OpenWindowOn100kCertificates(benchmark::State &state)
{
    static Fixture *fixture = new Fixture;
    (void)fixture;
    int welders = 0;
    for (auto _ : state) {
        auto *form = CreateForm<Tw_tuv_cert_personal_form>();
        form->show();
        QApplication::processEvents();
        welders = colourVisibleRows(form->findChild<TwwDBGrid *>(QStringLiteral("wdgr_persn")));
        auto *pages = form->findChild<QTabWidget *>(QStringLiteral("pc_personal"));
        pages->setCurrentWidget(form->findChild<QWidget *>(QStringLiteral("ts_cert")));
        QApplication::processEvents();
        colourVisibleRows(form->findChild<TwwDBGrid *>(QStringLiteral("DBGrid_Zeugnis")));
        state.PauseTiming();
        delete form;
        state.ResumeTiming();
    }
    state.counters["coloured_welder_cells"] = welders;
}
BENCHMARK(BM_OpenWindowOn100kCertificates)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
