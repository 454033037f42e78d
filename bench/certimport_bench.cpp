// Importing a certificate file of 10,000 certificates (100 companies of 10
// welders with 10 certificates each, every one with a test piece and its
// range) into an empty database, with the user's choice accepted as offered,
// against parsing the same file with a stream reader and inserting the same
// rows bare through prepared statements in one transaction. The "ratio"
// counter is import time / bare time, measured in the same run; the goal is
// at most 3.
#include "BenchData.h"

#include "welding/qualification/m_qs_xml_cert.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QXmlStreamReader>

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

    // The same rows parsed with a stream reader and inserted bare.
    int bare()
    {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        QXmlStreamReader r(&in);
        JetDatabase jet;
        jet.open(db, kKey, false);
        jet.beginImmediate();
        JetStatement firm =
            jet.prepareNative(QStringLiteral("INSERT INTO qs_firma (firma_id, name, ort) VALUES (?,?,?)"));
        JetStatement person = jet.prepareNative(QStringLiteral(
            "INSERT INTO qs_persn (schweisser_id, firma_id, vorname, nachname, geburtsdatum) VALUES (?,?,?,?,?)"));
        JetStatement cert = jet.prepareNative(QStringLiteral(
            "INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, zeugnis_nr, pruef_nr, zeug_regelwerk, "
            "fachpruefung, sichtprf_jn, pruefdatum, gueltig_max) VALUES (?,?,?,?,?,?,?,?,?,?)"));
        JetStatement piece = jet.prepareNative(QStringLiteral(
            "INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr, prozess, zeugnis_nahtart, dicke, schwposition, "
            "gb_werkstoffgr, gb_dicke_von, gb_dicke_bis) VALUES (?,1,?,?,?,?,?,?,?)"));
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
                    firm.reset();
                    firm.bindInt64(0, ++firmId);
                    firm.bindText(1, v.value("Employer"));
                    firm.bindText(2, v.value("vorlane:ort"));
                    firm.execute();
                } else if (name == QLatin1String("Qualification")) {
                    person.reset();
                    person.bindInt64(0, ++personId);
                    person.bindInt64(1, firmId);
                    person.bindText(2, v.value("FirstName"));
                    person.bindText(3, v.value("SurName"));
                    person.bindText(4, v.value("DateOfBirth"));
                    person.execute();
                } else if (name == QLatin1String("Certificate287")) {
                    v[QStringLiteral("type")] = r.attributes().value(QStringLiteral("vorlane:type")).toString();
                }
            } else if (r.isEndElement() && r.qualifiedName() == QLatin1String("Certificate287")) {
                cert.reset();
                cert.bindInt64(0, ++certId);
                cert.bindInt64(1, personId);
                cert.bindText(2, v.value("type"));
                cert.bindText(3, v.value("Designation"));
                cert.bindText(4, v.value("TestNumber"));
                cert.bindText(5, v.value("Standard"));
                cert.bindText(6, v.value("Knowledge") == QLatin1String("true") ? QStringLiteral("bestanden")
                                                                               : v.value("Knowledge"));
                cert.bindInt64(7, v.value("VisualInspection") == QLatin1String("X") ? 1 : 0);
                cert.bindText(8, v.value("DateOfTest"));
                cert.bindText(9, v.value("ValidityUntil"));
                cert.execute();
                piece.reset();
                piece.bindInt64(0, certId);
                piece.bindText(1, v.value("Process"));
                piece.bindText(2, v.value("Joint"));
                piece.bindDouble(3, v.value("Thickness").toDouble());
                piece.bindText(4, v.value("Position"));
                piece.bindText(5, v.value("QMetalGroup"));
                piece.bindDouble(6, v.value("Min").toDouble());
                piece.bindDouble(7, v.value("Max").toDouble());
                piece.execute();
            }
        }
        jet.commit();
        return certId;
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
    double importSeconds = 0, bareSeconds = 0;
    int imported = 0, inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
        auto t0 = Clock::now();
        imported = f.import();
        importSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
        t0 = Clock::now();
        inserted = f.bare();
        bareSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double n = double(state.iterations());
    state.counters["import_ms"] = 1000.0 * importSeconds / n;
    state.counters["bare_ms"] = 1000.0 * bareSeconds / n;
    state.counters["ratio"] = bareSeconds > 0 ? importSeconds / bareSeconds : 0;
    state.counters["types"] = imported;
    state.counters["certificates"] = inserted;
}
BENCHMARK(BM_ImportVsBareRatio)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithQApplication(argc, argv);
}
