// geltung: works out the range of qualification of one welder's certificate
// and prints the range fields it writes and the messages of the calculation.
//
//   geltung <database file> name=value ... [2.name=value ...]
//
// The names are the certificate's fields (zeug_regelwerk, cert_type,
// zeugnis_nahtart, prozess, werkstoff_gruppe, szw_gruppe, dicke, durchmesser,
// schwposition, badsicherung, ...; for the older standards also the ids
// werkstoff_1, werkstoff_2, szw_1, szw_2, schutzgas, pulver, hilfsstoff, and
// dicke_max for gas welding after EN ISO 9606-3); "2." in front of a name
// gives a value of the second test piece. The standard and the certificate
// type choose the calculator as the welders' window does. Process and product-form terms are translated with
// the category rows of the database, so the file must be the program's
// database. Its key is taken from the environment variable GELTUNG_KEY or
// from the key file beside the database, never from the command line.
//
// Exit status: 0 the range was worked out, 1 the calculation recorded
// errors, 2 wrong arguments, 3 the database cannot be opened.
#include "common/kvcCommonUnits.h"
#include "common2/core/utlPrgState.h"
#include "welding/qualification/CalcGeltungsbereich.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"

#include "platform/data/ADODB.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/MessageBoxService.h"

#include <QApplication>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

void out(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
}
void err(const QString &text)
{
    std::fprintf(stderr, "geltung: %s\n", text.toUtf8().constData());
}

const char *const kColumnsSql =
    "SELECT Qs_z_prf.*, Qs_z_287.zeug_regelwerk, Qs_z_287.cert_type, Qs_z_287.werkstoff_gruppe, "
    "Qs_z_287.halbzeug, Qs_z_287.bruchprf_jn, Qs_z_287.dp_jn, Qs_z_287.werkstoff_1, Qs_z_287.werkstoff_2 "
    "FROM qs_z_287 Qs_z_287 INNER JOIN qs_z_prf Qs_z_prf ON Qs_z_287.zeugnis_id = Qs_z_prf.zeugnis_id "
    "WHERE 1=0";

// An empty certificate row with the columns (names, types and widths) of the database.
std::unique_ptr<TDataSet> certificateRow(TADOConnection *connection)
{
    TADOQuery columns;
    columns.SetConnection(connection);
    columns.SetSQLText(QString::fromLatin1(kColumnsSql));
    columns.Open();
    auto row = std::make_unique<TDataSet>();
    for (int i = 0; i < columns.FieldCount(); ++i) {
        const TField *f = columns.Fields()->Fields(i);
        row->AddFieldDef(f->FieldName(), f->DataType(), f->Size());
    }
    row->CreateDataSet();
    row->Append();
    return row;
}

bool setValue(TDataSet *row, const QString &name, const QString &value)
{
    TField *f = row->FindField(name);
    if (!f) {
        err(QStringLiteral("there is no certificate field \"%1\"").arg(name));
        return false;
    }
    if (value.isEmpty()) {
        f->Clear();
        return true;
    }
    if (IsFloatFieldType(f->DataType()) || IsIntegerFieldType(f->DataType())) {
        bool ok = false;
        const double number = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) {
            err(QStringLiteral("\"%1\" is no number for the field %2").arg(value, name));
            return false;
        }
        if (IsFloatFieldType(f->DataType()))
            f->SetAsFloat(number);
        else
            f->SetAsInteger(int(number));
        return true;
    }
    f->SetAsString(value);
    return true;
}

void printRanges(TDataSet *row, const QString &prefix)
{
    for (int i = 0; i < row->FieldCount(); ++i) {
        const TField *f = row->Fields()->Fields(i);
        const QString name = f->FieldName();
        if (!(name.startsWith(QLatin1String("gb_")) || name == QLatin1String("zeugnis_bez")
              || name == QLatin1String("hinweis"))
            || f->IsNull())
            continue;
        const QString value = IsFloatFieldType(f->DataType()) ? FloatToStr(f->AsFloat()) : f->AsString();
        if (value.isEmpty())
            continue;
        out(prefix + name + QStringLiteral(" = ") + value);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A tool without windows: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro"));
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "usage: geltung <database file> name=value ... [2.name=value ...]\n"
                     "example: geltung Tessaro.mdb zeug_regelwerk=\"EN 287-1\" cert_type=CERT2004 "
                     "prozess=MAG-Schweißen zeugnis_nahtart=\"P BW\" werkstoff_gruppe=1.2 szw_gruppe=S dicke=10 "
                     "schwposition=PA/PF badsicherung=\"ss nb\"\n"
                     "         geltung Tessaro.mdb zeug_regelwerk=\"EN 287-1:1992\" cert_type=CERT werkstoff_1=12 "
                     "szw_1=4 prozess=E-Handschweißen zeugnis_nahtart=\"T BW\" dicke=8 durchmesser=114.3 "
                     "schwposition=PF badsicherung=\"ss nb\"\n"
                     "The database key is read from GELTUNG_KEY or from the key file beside the database.\n");
        return 2;
    }
    QMap<QString, QString> piece1, piece2;
    for (int i = 2; i < args.size(); ++i) {
        const int eq = args.at(i).indexOf(QLatin1Char('='));
        if (eq <= 0) {
            err(QStringLiteral("\"%1\" is no name=value pair").arg(args.at(i)));
            return 2;
        }
        const QString name = args.at(i).left(eq).trimmed();
        const QString value = args.at(i).mid(eq + 1);
        if (name.startsWith(QLatin1String("2.")))
            piece2.insert(name.mid(2), value);
        else
            piece1.insert(name, value);
    }

    // Boxes of the lower layers (the connection error) go to the error output.
    MessageBoxService::setHandler([](const MessageBoxRequest &r) {
        err(r.text);
        return mbOK;
    });
    const QFileInfo file(args.at(1));
    if (!file.exists()) {
        err(QStringLiteral("the database %1 does not exist").arg(args.at(1)));
        return 3;
    }
    QString key = qEnvironmentVariable("GELTUNG_KEY");
    if (key.isEmpty())
        key = ReadDeploymentKey(file.absolutePath());
    const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file.absoluteFilePath()
                       + QStringLiteral(";Jet OLEDB:Database Password=") + key;

    int status = 0;
    // The tool keeps no settings of its own: the settings document lives in a
    // folder of the run, never beside the tool or the program.
    const QTemporaryDir settings;
    commonInitialise();
    PrgStateXMLFile = settings.filePath(QStringLiteral("geltung.cfg.xml"));
    weldingInitialise();
    {
        TDataMod dm(nullptr, {QStringLiteral("geltung"), QStringLiteral("-cs"), cs},
                    file.absolutePath() + QStringLiteral("/geltung"));
        if (!dm.Connected()) {
            status = 3;
        } else {
            try {
                std::unique_ptr<TDataSet> row1 = certificateRow(dm.db_ADO);
                std::unique_ptr<TDataSet> row2;
                bool ok = true;
                for (auto it = piece1.cbegin(); it != piece1.cend(); ++it)
                    ok = setValue(row1.get(), it.key(), it.value()) && ok;
                if (!piece2.isEmpty()) {
                    row2 = certificateRow(dm.db_ADO);
                    // The header's fields are those of the first piece unless given.
                    for (const char *h : {"zeug_regelwerk", "cert_type", "werkstoff_gruppe", "halbzeug", "bruchprf_jn",
                                          "dp_jn", "werkstoff_1", "werkstoff_2"})
                        row2->FieldByName(QString::fromLatin1(h))
                            ->SetValue(row1->FieldByName(QString::fromLatin1(h))->Value());
                    for (auto it = piece2.cbegin(); it != piece2.cend(); ++it)
                        ok = setValue(row2.get(), it.key(), it.value()) && ok;
                }
                if (!ok) {
                    status = 2;
                } else {
                    QString errors, field;
                    int page = 0;
                    const bool calculated = CalcGeltungsbereichEx(row1.get(), row1.get(), row2.get(), row2.get(), false,
                                                                  false, errors, field, page);
                    printRanges(row1.get(), row2 ? QStringLiteral("1.") : QString());
                    if (row2)
                        printRanges(row2.get(), QStringLiteral("2."));
                    if (!calculated) {
                        out(QString());
                        out(QStringLiteral("Meldungen (Feld %1, Seite %2):")
                                .arg(field.isEmpty() ? QStringLiteral("-") : field)
                                .arg(page));
                        for (const QString &line : errors.split(QStringLiteral("\r\n")))
                            out(QStringLiteral("  ") + line);
                        status = 1;
                    }
                }
            } catch (const std::exception &e) {
                err(QString::fromUtf8(e.what()));
                status = 3;
            }
        }
    }
    weldingFinalise();
    return status;
}
