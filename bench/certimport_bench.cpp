// Importing a certificate file of 10,000 certificates (100 companies of 10
// welders with 10 certificates each, every one with a test piece and its
// range) into an empty database, with the user's choice accepted as offered,
// against parsing the same file with a stream reader and inserting the same
// rows bare through prepared statements in one transaction. The "ratio"
// counter is the median over five rounds of import time / bare time, both
// measured in turn in the same round; the goal is at most 3. Before the
// clock runs, one round of each side checks that both leave the same rows.
#include "BenchData.h"

#include "welding/qualification/m_qs_xml_cert.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QXmlStreamReader>
#include <sqlite3.h>

namespace {

constexpr int kCompanies = 100, kWelders = 10, kCertificates = 10;
const QString kKey = QStringLiteral("Vt3Lk8qZp2w");

struct Fixture
{
    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("Tessaro.mdb"));
    QString file = dir.filePath(QStringLiteral("certificates.xml"));
    TDataMod *dm = nullptr;

    Fixture()
    {
        JetDatabase jet;
        jet.open(db, kKey, true);
        jet.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/tessaro.sql")));
        jet.executeNative(BenchSourceText(QStringLiteral("welding/shell/schema/delivered.sql")));
        jet.close();
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WeldData xmlns:vorlane=\"urn:x\">\n";
        for (int c = 0; c < kCompanies; ++c) {
            xml += "<Organization><Employer>Firma " + QByteArray::number(c)
                   + "</Employer><vorlane:ort>Kiel</vorlane:ort>\n";
            for (int w = 0; w < kWelders; ++w) {
                xml += "<Person><FirstName>Vorname" + QByteArray::number(w) + "</FirstName><SurName>Name"
                       + QByteArray::number(c) + "</SurName><DateOfBirth>1980-01-"
                       + QByteArray::number(10 + w).rightJustified(2, '0') + "</DateOfBirth><Qualification><Welding>\n";
                for (int z = 0; z < kCertificates; ++z) {
                    const QByteArray id = QByteArray::number((c * kWelders + w) * kCertificates + z);
                    xml += "<Certificate287 vorlane:type=\"CERT2004\"><Designation>Z-" + id
                           + "</Designation><TestNumber>P-" + id
                           + "</TestNumber><Standard>EN 287-1</Standard><Knowledge>true</Knowledge>"
                             "<VisualInspection>X</VisualInspection><DateOfTest>2024-05-02</DateOfTest>"
                             "<ValidityUntil>2026-05-02</ValidityUntil><TestValues><Process>MAG</Process>"
                             "<Joint>P BW</Joint><Thickness>10</Thickness><Position>PA</Position><QualifiedRange>"
                             "<QMetalGroup>1.1, 1.2</QMetalGroup><QThickness><Min>3</Min><Max>20</Max></QThickness>"
                             "</QualifiedRange></TestValues></Certificate287>\n";
                }
                xml += "</Welding></Qualification></Person>\n";
            }
            xml += "</Organization>\n";
        }
        xml += "</WeldData>\n";
        out.write(xml);
        out.close();
        weldingInitialise();
        const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + db
                           + QStringLiteral(";Jet OLEDB:Database Password=") + kKey;
        dm = new TDataMod(nullptr, {QStringLiteral("bench"), QStringLiteral("-cs"), cs}, dir.filePath("bench"));
    }

    // Empties the tables both loops fill.
    void reset()
    {
        JetDatabase jet;
        jet.open(db, kKey, false);
        jet.executeNative(
            QStringLiteral("DELETE FROM qs_firma; DELETE FROM qs_persn; DELETE FROM qs_z_287; DELETE FROM qs_z_prf; "
                           "UPDATE qs_keysv SET maxid=0 WHERE table_name IN ('qs_firma','qs_persn','qs_z_287');"));
    }

    int import()
    {
        // Accept the choice as the dialog offers it, as soon as it is shown.
        QTimer accept;
        QObject::connect(&accept, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String("d_mr_cert_import_dlg"))
                    w->findChild<QPushButton *>(QStringLiteral("b_import"))->click();
        });
        accept.start(5);
        QStringList types;
        ImportCertificatesXML(nullptr, QStringLiteral("CERT2004"), nullptr, 0, file, types);
        return int(types.size());
    }

    // The same rows parsed with a stream reader and inserted bare through
    // SQLite's prepared statements, in one transaction, with the same stored
    // values (dates as the day with its time, the yes/no and the range bounds
    // as numbers). The connection is open before the clock starts, as the
    // program's is.
    int bare(sqlite3 *db)
    {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        QXmlStreamReader r(&in);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const auto prepare = [db](const char *sql) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            return st;
        };
        sqlite3_stmt *firm = prepare("INSERT INTO qs_firma (firma_id, name, ort) VALUES (?,?,?)");
        sqlite3_stmt *person = prepare(
            "INSERT INTO qs_persn (schweisser_id, firma_id, vorname, nachname, geburtsdatum) VALUES (?,?,?,?,?)");
        sqlite3_stmt *cert =
            prepare("INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, zeugnis_nr, pruef_nr, zeug_regelwerk, "
                    "fachpruefung, sichtprf_jn, pruefdatum, gueltig_max) VALUES (?,?,?,?,?,?,?,?,?,?)");
        sqlite3_stmt *piece =
            prepare("INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr, prozess, zeugnis_nahtart, dicke, schwposition, "
                    "gb_werkstoffgr, gb_dicke_von, gb_dicke_bis) VALUES (?,1,?,?,?,?,?,?,?)");
        const auto text = [](sqlite3_stmt *st, int index, const QString &value) {
            const QByteArray utf8 = value.toUtf8();
            sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        const auto date = [&text](sqlite3_stmt *st, int index, const QString &value) {
            const QDate d = QDate::fromString(value, Qt::ISODate);
            if (d.isValid())
                text(st, index, d.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
            else
                sqlite3_bind_null(st, index);
        };
        const auto run = [](sqlite3_stmt *st) {
            sqlite3_step(st);
            sqlite3_reset(st);
        };
        static const QStringList kContainers = {"WeldData",      "Organization",   "Person",
                                                "Qualification", "Welding",        "Certificate287",
                                                "TestValues",    "QualifiedRange", "QThickness"};
        int firmId = 0, personId = 0, certId = 0;
        bool firmPending = false;
        QHash<QString, QString> v;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                const QString name = r.qualifiedName().toString();
                if (!kContainers.contains(name)) {
                    v[name] = r.readElementText();
                } else if (name == QLatin1String("Organization")) {
                    firmPending = true;
                } else if (name == QLatin1String("Person") && firmPending) {
                    firmPending = false;
                    sqlite3_bind_int64(firm, 1, ++firmId);
                    text(firm, 2, v.value("Employer"));
                    text(firm, 3, v.value("vorlane:ort"));
                    run(firm);
                } else if (name == QLatin1String("Qualification")) {
                    sqlite3_bind_int64(person, 1, ++personId);
                    sqlite3_bind_int64(person, 2, firmId);
                    text(person, 3, v.value("FirstName"));
                    text(person, 4, v.value("SurName"));
                    date(person, 5, v.value("DateOfBirth"));
                    run(person);
                } else if (name == QLatin1String("Certificate287")) {
                    v[QStringLiteral("type")] = r.attributes().value(QStringLiteral("vorlane:type")).toString();
                }
            } else if (r.isEndElement() && r.qualifiedName() == QLatin1String("Certificate287")) {
                sqlite3_bind_int64(cert, 1, ++certId);
                sqlite3_bind_int64(cert, 2, personId);
                text(cert, 3, v.value("type"));
                text(cert, 4, v.value("Designation"));
                text(cert, 5, v.value("TestNumber"));
                text(cert, 6, v.value("Standard"));
                text(cert, 7, v.value("Knowledge") == QLatin1String("true") ? QStringLiteral("bestanden")
                                                                           : v.value("Knowledge"));
                sqlite3_bind_int64(cert, 8, v.value("VisualInspection") == QLatin1String("X") ? 1 : 0);
                date(cert, 9, v.value("DateOfTest"));
                date(cert, 10, v.value("ValidityUntil"));
                run(cert);
                sqlite3_bind_int64(piece, 1, certId);
                text(piece, 2, v.value("Process"));
                text(piece, 3, v.value("Joint"));
                sqlite3_bind_double(piece, 4, v.value("Thickness").toDouble());
                text(piece, 5, v.value("Position"));
                text(piece, 6, v.value("QMetalGroup"));
                sqlite3_bind_double(piece, 7, v.value("Min").toDouble());
                sqlite3_bind_double(piece, 8, v.value("Max").toDouble());
                run(piece);
            }
        }
        for (sqlite3_stmt *st : {firm, person, cert, piece})
            sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return certId;
    }

    // Every row both sides write, as text: the two must be the same.
    QByteArray written()
    {
        JetDatabase jet;
        jet.open(db, kKey, false);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const char *sql : {"SELECT * FROM qs_firma ORDER BY firma_id", "SELECT * FROM qs_persn ORDER BY schweisser_id",
                                "SELECT * FROM qs_z_287 ORDER BY zeugnis_id",
                                "SELECT * FROM qs_z_prf ORDER BY zeugnis_id, zeugnis_teil_nr"}) {
            JetStatement st = jet.prepareNative(QString::fromLatin1(sql));
            while (st.step())
                for (int c = 0; c < st.columnCount(); ++c) {
                    hash.addData(st.isNull(c) ? QByteArrayView("\1null") : st.textUtf8(c));
                    hash.addData(QByteArrayView("\0", 1));
                }
        }
        return hash.result();
    }
};

Fixture &fixture()
{
    static Fixture *f = new Fixture;
    return *f;
}

void BM_ImportVsBareRatio(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Fixture &f = fixture();
    JetDatabase bareDb;
    bareDb.open(f.db, kKey, false);
    // One untimed round of each side first: the first rows ever written grow
    // the file, the later ones reuse the pages the reset freed. The two sides
    // must leave the same rows behind.
    f.reset();
    f.import();
    const QByteArray imported = f.written();
    f.reset();
    f.bare(bareDb.handle());
    if (f.written() != imported) {
        state.SkipWithError("the bare side writes other rows than the import");
        return;
    }
    // Each round times both sides in turn; the figures are the medians of
    // the rounds, so that a burst of load on the shared machine during one
    // side of one round does not make the ratio.
    std::vector<double> importMs, bareMs, ratios;
    int types = 0, inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
        auto t0 = Clock::now();
        types = f.import();
        importMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
        t0 = Clock::now();
        inserted = f.bare(bareDb.handle());
        bareMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ratios.push_back(importMs.back() / bareMs.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    state.counters["import_ms"] = median(importMs);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["ratio"] = median(ratios);
    state.counters["types"] = types;
    state.counters["certificates"] = inserted;
}
BENCHMARK(BM_ImportVsBareRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
