/*
 * Builds the connection, the framework settings and the lookup queries that the windows share, and
 * opens them at the start of the program. Both ways of starting run createComponents,
 * prepareConnection and connectDatabase in that order; the background start returns after
 * BeginOpen and leaves connectDatabase to FinishStart. An error met while the connection string is
 * prepared is kept in m_prepareError and reported by connectDatabase. The free functions work out
 * the key file and the connection string. The later methods answer the framework's callbacks about
 * keys and references, with qry_temp as the one query their helper lookups share.
 */
#include "welding/shell/dm_DataModule.h"

#include "welding/shell/SchemaIndexes.h"
#include "welding/shell/TableCatalogue.h"

#include "common/utlStdDataSets.h"

#include "common2/adodb/mmADOQuery.h"
#include "common2/adodb/mmStdADODB.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlCheckKeySvTable.h"
#include "common2/db/utlRestrictDelete.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/win/KeyStore.h"
#include "platform/win/MessageBoxService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

// Set at the start of both constructors, before the components exist, so a non-null pointer does
// not mean that the database is connected; Connected() tells that.
TDataMod *DataMod = nullptr;

namespace {

const QString kKeyFileName = QStringLiteral("Tessaro.key");

// Runs the queued events in the middle of a long start so that windows can repaint. Event handlers
// may therefore run while some of the lookups are still closed.
void pumpMessages()
{
    QCoreApplication::processEvents();
}

// A column the data set does not have gives an empty text, so a description can be built from a
// row that selects fewer columns.
QString fieldText(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// The row's term `bezeichnung` of the category in the interface language.
QString categoryTerm(TDataSet *ds, const QString &category)
{
    const QString term = fieldText(ds, "bezeichnung");
    QString german, english;
    TranslateBegriff(term, category, QStringLiteral("DE"), ds, german);
    TranslateBegriff(term, category, QStringLiteral("EN"), ds, english);
    return LangText(german, english);
}

// The sketch and layer lookups show their term translated, and a description
// of that term and the row's own number.
void setSketchTexts(TDataSet *ds, const QString &category, const char *numberField)
{
    // With the translated term "Naht" and the number 12, Calc_bezeichnung becomes "Naht" and
    // Calc_Descr "Naht / 12". Both calculated fields have to be declared on the data set before
    // this runs.
    const QString term = categoryTerm(ds, category);
    ds->FieldByName(QStringLiteral("Calc_bezeichnung"))->SetAsString(term);
    ds->FieldByName(QStringLiteral("Calc_Descr"))
        ->SetAsString(term + QStringLiteral(" / ") + fieldText(ds, numberField));
}

} // namespace

// --- deployment key -----------------------------------------------------------------------------

QString DeploymentKeyFile(const QString &programDir)
{
    // A key beside the program is a portable install's. Without one, the
    // machine-wide key serves; only when there is neither does a writable
    // program folder count as portable (where the build puts its key). The
    // writability alone decides nothing for root, who may write everywhere.
    const QString beside = programDir.isEmpty() ? QString() : QDir(programDir).filePath(kKeyFileName);
    // An empty programDir leaves the path beside the program empty too, and both tests that could
    // return it check for that. The machine path is then the only possible result.
    const QString machine = QDir(KeyStore::MachineFolder()).filePath(kKeyFileName);
    if (!beside.isEmpty() && QFileInfo::exists(beside))
        return beside;
    if (QFileInfo::exists(machine))
        return machine;
    // Reached only when neither key file exists, so the path returned from here on names a file
    // still to be made; ReadDeploymentKey then finds nothing to open.
    const QFileInfo dir(programDir);
    if (!programDir.isEmpty() && dir.isDir() && dir.isWritable())
        return beside;
    return machine;
}

// A file that cannot be opened and an empty file both give an empty key, for which
// ConnectionStringWithKey adds no password item. The trimming keeps a line end after the key from
// becoming part of it.
QString ReadDeploymentKey(const QString &programDir)
{
    QFile f(DeploymentKeyFile(programDir));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Gives only the file path, so messages can name the database without showing the rest of the
// connection string.
QString ExtractDataSource(const QString &connectionString)
{
    return JetConnectionString::parse(connectionString).dataSource;
}

namespace {

// Compares whole names without regard to case: "PWD" matches, while "Persist Security Info" does
// not and stays in the string. ConnectionStringWithKey and ConnectionStringWithoutPassword both
// rely on this list, so another spelling of the password item has to be added here.
bool isPasswordItem(const QString &name)
{
    return name.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0;
}

// A value that holds a semicolon or a quote, or that begins or ends with a blank, is put in double
// quotes, with inner double quotes doubled. So a;b becomes "a;b" and a"b becomes "a""b"; a plain
// path comes back unchanged.
QString quotedValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\''))
        && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// Writes the items in list order with a semicolon between them and none at the end. Names are
// written as they are; only the values pass through quotedValue.
QString joinItems(const QList<QPair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &item : items)
        parts << item.first + QLatin1Char('=') + quotedValue(item.second);
    return parts.join(QLatin1Char(';'));
}

} // namespace

// A command-line string with a password of its own is returned untouched and the key is not used.
// Otherwise the password items are dropped and the key is appended: "Data Source=a.mdb;Pwd=x" with
// the key k becomes "Data Source=a.mdb;Jet OLEDB:Database Password=k". With an empty key the
// result holds no password item. ignoredPassword may be null; if given, it is reset first, so it
// tells only about this call.
QString ConnectionStringWithKey(const QString &text, const QString &key, TConnectionStringSource source,
                                bool *ignoredPassword)
{
    if (ignoredPassword)
        *ignoredPassword = false;
    const JetConnectionString cs = JetConnectionString::parse(text);
    if (source == cssCommandLine && !cs.password.isEmpty())
        return text;
    QList<QPair<QString, QString>> items;
    for (const auto &item : cs.items) {
        if (isPasswordItem(item.first)) {
            // Only a password with text counts as ignored. The default string of prepareConnection
            // carries an empty password item, which must not lead to the warning in the log.
            if (!item.second.isEmpty() && ignoredPassword)
                *ignoredPassword = true;
            continue;
        }
        items.append(item);
    }
    if (!key.isEmpty())
        items.append({QStringLiteral("Jet OLEDB:Database Password"), key});
    return joinItems(items);
}

// Drops the same items as ConnectionStringWithKey but appends nothing. The string is put together
// again from its parsed items, so its quoting can differ from the input even where no password was
// present.
QString ConnectionStringWithoutPassword(const QString &text)
{
    QList<QPair<QString, QString>> items;
    for (const auto &item : JetConnectionString::parse(text).items)
        if (!isPasswordItem(item.first))
            items.append(item);
    return joinItems(items);
}

// Returns an empty string when the switch is absent or has no value, which prepareConnection takes
// as the sign to use the settings. A value attached to the switch itself comes before one given as
// the next argument.
QString CommandLineConnectionString(const QStringList &arguments)
{
    QString value;
    if (!GetCmdLineSwitchValue(arguments, QStringLiteral("cs"), value))
        return QString();
    // An empty value here means that the switch was found without attached text. The search below
    // starts at 1 because argument 0 is the program, and it stops one short of the end, so a "-cs"
    // in last place gives an empty result.
    if (!value.isEmpty())
        return value;
    // "-cs <text>": the connection string is the next argument.
    for (int i = 1; i + 1 < arguments.size(); ++i)
        if (arguments.at(i).compare(QLatin1String("-cs"), Qt::CaseInsensitive) == 0
            || arguments.at(i).compare(QLatin1String("/cs"), Qt::CaseInsensitive) == 0)
            return arguments.at(i + 1);
    return QString();
}

// Group 8.1, number 1.4301 and designation X5CrNi18-10 give "1.4301 (8.1) (X5CrNi18-10)". Without
// a number the designation takes its place in front of the group, and a number equal to the
// designation is written once. A group equal to the number is left out, which also covers the case
// where both are empty.
QString MaterialDescription(const QString &group, const QString &number, const QString &designation)
{
    const QString s = group == number ? QString() : QStringLiteral(" (") + group + QStringLiteral(") ");
    if (number.isEmpty())
        return designation + s;
    if (number != designation)
        return number + s + QLatin1Char('(') + designation + QLatin1Char(')');
    return number + s;
}

QString GasDescription(const QString &dinName, const QString &classification)
{
    return dinName + QLatin1Char(' ') + classification;
}

// --- the module -----------------------------------------------------------------------------------

QString ProgramCustomer()
{
    return QStringLiteral("Kavlin");
}

// The whole start in one call: when the constructor returns, the connection has been made or its
// error shown. An empty argument list or program path is replaced by that of the running process.
// The null customer makes prepareConnection use InitConnection.
TDataMod::TDataMod(QObject *owner, const QStringList &arguments, const QString &programFile) : QObject(owner)
{
    setObjectName(QStringLiteral("DataMod"));
    DataMod = this;
    createComponents();
    prepareConnection(arguments.isEmpty() ? QCoreApplication::arguments() : arguments,
                      programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile, nullptr);
    connectDatabase();
}

// Takes the arguments, path and customer as given, without falling back to those of the process.
// BeginOpen is skipped after a failed preparation, since the connection string may then be
// incomplete; FinishStart reports that failure. The customer's address is used only during
// prepareConnection, so the reference need not outlive the constructor.
TDataMod::TDataMod(const TBackground &, const QStringList &arguments, const QString &programFile,
                   const QString &customer)
    : QObject(nullptr)
{
    setObjectName(QStringLiteral("DataMod"));
    DataMod = this;
    createComponents();
    prepareConnection(arguments, programFile, &customer);
    m_startPending = true;
    if (!m_prepareError)
        db_ADO->BeginOpen();
}

// The module has no QObject parent, so the returned pointer is its only owner. The lookups stay
// closed until FinishStart has been called.
std::unique_ptr<TDataMod> TDataMod::BeginStart(const QStringList &arguments, const QString &programFile,
                                               const QString &customer)
{
    return std::unique_ptr<TDataMod>(new TDataMod(TBackground(), arguments, programFile, customer));
}

// The flag is cleared before connecting, so a second call does nothing, even one that arrives
// through the events connectDatabase lets run.
void TDataMod::FinishStart()
{
    if (!std::exchange(m_startPending, false))
        return;
    connectDatabase();
}

TDataMod::~TDataMod()
{
    // Closing the last connection writes the journal into the file and
    // removes it: the database file alone then holds everything saved.
    if (db_ADO)
        db_ADO->Close();
    // Another module may have been created since and taken over the global pointer; only the one
    // it still points to may clear it.
    if (DataMod == this)
        DataMod = nullptr;
}

bool TDataMod::Connected() const
{
    return db_ADO && db_ADO->Connected();
}

// Names the database after the program: /opt/app/tess.exe gives /opt/app/tess.mdb.
// completeBaseName cuts only the last ending, so a.b.exe gives a.b.mdb.
QString TDataMod::BuildConnectionString(const QString &programFile, const QString &key)
{
    const QFileInfo fi(programFile);
    const QString dataSource = QDir(fi.absolutePath()).filePath(fi.completeBaseName() + QStringLiteral(".mdb"));
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dataSource
           + QStringLiteral(";Persist Security Info=False") + QStringLiteral(";Jet OLEDB:Database Password=") + key
           + QStringLiteral(";Jet OLEDB:Encrypt Database=True");
}

// Creates the parts in the order they need each other: the connection, qry_temp on that
// connection, the framework with both as its defaults, then the lookups. The data sets get this
// module as their owner, and ReloadSharedData finds them by walking its direct children.
void TDataMod::createComponents()
{
    db_ADO = MakeNamed<TADOConnection>(this, QStringLiteral("db_ADO"));
    db_ADO->SetLoginPrompt(false);
    qry_temp = MakeNamed<TADOQuery>(this, QStringLiteral("qry_temp"));
    qry_temp->SetConnection(db_ADO);

    kvcDBFramework = MakeNamed<TkvcDBFramework>(this, QStringLiteral("kvcDBFramework"));
    kvcDBFramework->SetDefaultTableOwner(QStringLiteral("kv"));
    kvcDBFramework->SetCategTableName(QStringLiteral("kv.qs_kateg"));
    kvcDBFramework->SetUserPermTableName(QStringLiteral("kv.qs_userpr"));
    // The same table as for the permissions, so the two names have to be changed together.
    kvcDBFramework->SetUserProhibitionTableName(QStringLiteral("kv.qs_userpr"));
    kvcDBFramework->SetKeySvTableName(QStringLiteral("kv.qs_keysv"));
    kvcDBFramework->SetConfigTableName(QStringLiteral("kv.qs_config"));
    kvcDBFramework->SetLogoTableName(QStringLiteral("kv.qs_logo"));
    kvcDBFramework->SetLogoBlobTableName(QStringLiteral("kv.qs_loblb"));
    kvcDBFramework->SetAssistantTableName(QStringLiteral("kv.qs_help"));
    kvcDBFramework->SetDefaultDatabase(db_ADO);
    // OpenStdQuery delivers its row in this query, where GetReferenceDescr and describeWpsRow read
    // it. Each further OpenStdQuery replaces that row, so values needed later must be copied out
    // first.
    kvcDBFramework->SetDefaultQuery(qry_temp);
    kvcDBFramework->SetOptions(TkvcDBFrameworkOptions(fwdbEnablePermission) | fwdbEnablePermDlg | fwdbUseX_userpr
                               | fwdbHideNextPageNavigatorButton);
    kvcDBFramework->SetDefaultSetGridOptions(TwwDBGridOptions(dgDblClickColSizing));
    kvcDBFramework->SetDefaultClearGridOptions(TwwDBGridOptions());
    kvcDBFramework->SetDatabaseLoginMethod(floConnect);
    kvcDBFramework->SetDatabaseProperties(TDatabaseProperties(dprDateDatabase));
    kvcDBFramework->SetForceDateDatebases4kvcFd(TDatabaseVendors{dvSybase});
    kvcDBFramework->SetForceDateTimeDatebases4kvcFd(TDatabaseVendors{dvOracle, dvMSSQL, dvMSJet});
    // The three callbacks capture this and lead to the methods at the end of the module. They may
    // be called only while the module lives, which holds because the framework is created as its
    // child.
    kvcDBFramework->IsRestrictedDeleteFunction = [this](QObject *ds) { return IsRestrictedDelete(ds); };
    kvcDBFramework->getPKColsFunction = [this](const QString &t, QStringList &c) { return GetPKCols(t, c); };
    kvcDBFramework->GetReferenceDescrFunction = [this](const QString &o, const QString &t, QObject *q,
                                                       TDataPosition &p) { return GetReferenceDescr(o, t, q, p); };

    // Shared lookups.
    wqry_man_werkstoff = MakeQuery(this, "wqry_man_werkstoff",
                                   QStringLiteral("SELECT werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en2004 "
                                                  "FROM kv.qs_stoff ORDER BY bezeichnung"));
    AddKey(wqry_man_werkstoff, "werkstoff_id");
    AddText(wqry_man_werkstoff, "werkstoff_nr", 20, QStringLiteral("Werkstoff-Nr."));
    AddText(wqry_man_werkstoff, "bezeichnung", 40, QStringLiteral("EN-Kurzbezeichnung"));
    AddText(wqry_man_werkstoff, "gruppe_en2004", 5, QStringLiteral("CR ISO 15608"));
    // Not a column of the SELECT: OnCalcFields below fills it for the row at hand from the group,
    // number and designation, so those three columns must stay in the query.
    AddCalc(wqry_man_werkstoff, "Calc_Descr");
    wqry_man_werkstoff->OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Calc_Descr"))
            ->SetAsString(MaterialDescription(fieldText(ds, "gruppe_en2004"), fieldText(ds, "werkstoff_nr"),
                                              fieldText(ds, "bezeichnung")));
    };

    wqry_man_gas = MakeQuery(this, "wqry_man_gas",
                             QStringLiteral("SELECT gas_id, kurzbezeichnung, din_bezeichnung, klassifizierung "
                                            "FROM kv.qs_gas"));
    AddKey(wqry_man_gas, "gas_id");
    AddText(wqry_man_gas, "kurzbezeichnung", 20, QStringLiteral("Bezeichnung"));
    // Calc_Descr is put together from this column and klassifizierung, so both have to stay in the
    // SELECT.
    AddText(wqry_man_gas, "din_bezeichnung", 40, QStringLiteral("EN-Norm"), false);
    AddText(wqry_man_gas, "klassifizierung", 20, QStringLiteral("Klassifizierung"));
    AddCalc(wqry_man_gas, "Calc_Descr");
    wqry_man_gas->OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Calc_Descr"))
            ->SetAsString(GasDescription(fieldText(ds, "din_bezeichnung"), fieldText(ds, "klassifizierung")));
    };

    wqry_man_pulver = MakeQuery(this, "wqry_man_pulver",
                                QStringLiteral("SELECT schwpulver_id, herstellerbez, hersteller FROM kv.qs_pulvr"));
    AddKey(wqry_man_pulver, "schwpulver_id");
    AddText(wqry_man_pulver, "herstellerbez", 40, QStringLiteral("Herstellerbezeichnung"));
    AddText(wqry_man_pulver, "hersteller", 20, QStringLiteral("Hersteller"));

    wqry_man_szw = MakeQuery(this, "wqry_man_szw",
                             QStringLiteral("SELECT szw_id, werkstoff_nr, herstellerbez, din_bezeichnung, prozess, "
                                            "umhuellungstyp FROM kv.qs_szw ORDER BY herstellerbez"));
    AddKey(wqry_man_szw, "szw_id");
    AddText(wqry_man_szw, "werkstoff_nr", 20, QStringLiteral("Werkstoff-Nr."));
    AddText(wqry_man_szw, "herstellerbez", 40, QStringLiteral("Handelsname"));
    AddText(wqry_man_szw, "din_bezeichnung", 40, QStringLiteral("EN-Bezeichnung"));
    AddText(wqry_man_szw, "prozess", 20, QStringLiteral("Prozeß"));
    AddText(wqry_man_szw, "umhuellungstyp", 10, QStringLiteral("Umhüllungstyp"));

    wqry_man_schweisser = MakeQuery(this, "wqry_man_schweisser",
                                    QStringLiteral("SELECT schweisser_id, schweisser_nr, nachname, vorname, firma_id, "
                                                   "legitimationart, legitimation_nr, geburtsdatum "
                                                   "FROM kv.qs_persn ORDER BY nachname"));
    AddKey(wqry_man_schweisser, "schweisser_id");
    AddText(wqry_man_schweisser, "schweisser_nr", 10, QStringLiteral("Nr."));
    AddText(wqry_man_schweisser, "nachname", 20, QStringLiteral("Nachname"));
    AddText(wqry_man_schweisser, "vorname", 20, QStringLiteral("Vorname"));
    AddField<TIntegerField>(wqry_man_schweisser, "firma_id", QString());
    AddText(wqry_man_schweisser, "legitimationart", 30, QString(), false);
    AddText(wqry_man_schweisser, "legitimation_nr", 20, QString(), false);
    AddField<TDateTimeField>(wqry_man_schweisser, "geburtsdatum", QString(), false);

    wqry_man_normblatt =
        MakeQuery(this, "wqry_man_normblatt",
                  QStringLiteral("SELECT normblatt_id, normblatt_name, ausgabedatum, revision, status, "
                                 "bemerkung FROM kv.qs_blatt"));
    AddKey(wqry_man_normblatt, "normblatt_id");
    AddText(wqry_man_normblatt, "normblatt_name", 80, QStringLiteral("Name"));
    AddField<TDateTimeField>(wqry_man_normblatt, "ausgabedatum", QString());
    AddText(wqry_man_normblatt, "revision", 10, QStringLiteral("Revision"));
    AddText(wqry_man_normblatt, "status", 10, QString(), false);
    AddText(wqry_man_normblatt, "bemerkung", 100, QString(), false);

    wqry_man_firma =
        MakeQuery(this, "wqry_man_firma",
                  QStringLiteral("SELECT firma_id, name, ort, plz, strasse FROM kv.qs_firma ORDER BY name"));
    AddKey(wqry_man_firma, "firma_id");
    AddText(wqry_man_firma, "name", 70, QStringLiteral("Firma"));
    AddText(wqry_man_firma, "ort", 40, QStringLiteral("Ort"));
    AddText(wqry_man_firma, "plz", 10, QString(), false);
    AddText(wqry_man_firma, "strasse", 40, QStringLiteral("Straße"));

    // The outer join keeps a PQR whose werkstoff1 is empty or matches no material; its two
    // material columns are then null. An inner join would drop such a PQR from the lookup.
    wqry_pqr = MakeQuery(this, "wqry_pqr",
                         QStringLiteral("SELECT Qs_pqr.pqr_id, Qs_pqr.pqr_nr, Qs_pqr.pqr_revision, Qs_pqr.interne_nr, "
                                        "Qs_pqr.datum_gueltig, Qs_stoff.werkstoff_nr, Qs_stoff.bezeichnung "
                                        "FROM kv.qs_pqr Qs_pqr LEFT OUTER JOIN kv.qs_stoff Qs_stoff "
                                        "ON Qs_stoff.werkstoff_id = Qs_pqr.werkstoff1 ORDER BY Qs_pqr.pqr_nr"));
    AddKey(wqry_pqr, "pqr_id");
    AddText(wqry_pqr, "pqr_nr", 20, QStringLiteral("PQR-Nr."));
    AddField<TIntegerField>(wqry_pqr, "pqr_revision", QStringLiteral("Revision"));
    AddText(wqry_pqr, "interne_nr", 20, QStringLiteral("Interne-Nr."));
    AddField<TDateTimeField>(wqry_pqr, "datum_gueltig", QString());
    AddText(wqry_pqr, "werkstoff_nr", 20, QStringLiteral("Werkstoff-Nr."));
    AddText(wqry_pqr, "bezeichnung", 40, QStringLiteral("Werkstoff-Bezeichnung"));

    // Sketches and layer build-ups are opened by the windows that show them.
    wqry_man_skizze = MakeQuery(this, "wqry_man_skizze",
                                QStringLiteral("SELECT skizze_id, bild_nr, norm, bezeichnung, kennzahl, abm_a, abm_b, "
                                               "abm_c, abm_d, abm_e, abm_f, abm_g, abm_h, abm_i, abm_j "
                                               "FROM kv.qs_skizz ORDER BY bild_nr"));
    AddKey(wqry_man_skizze, "skizze_id");
    AddText(wqry_man_skizze, "bild_nr", 20, QStringLiteral("Bild-Nr."));
    AddText(wqry_man_skizze, "norm", 40, QStringLiteral("Norm"));
    AddText(wqry_man_skizze, "bezeichnung", 40, QString(), false);
    AddText(wqry_man_skizze, "kennzahl", 10, QStringLiteral("Kennzahl"));
    // These names have to match the abm_ columns of the SELECT above; a dimension added to one
    // belongs in the other as well.
    for (const char *n : {"abm_a", "abm_b", "abm_c", "abm_d", "abm_e", "abm_f", "abm_g", "abm_h", "abm_i", "abm_j"})
        AddText(wqry_man_skizze, n, 20, QString(), false);
    AddCalc(wqry_man_skizze, "Calc_bezeichnung", QStringLiteral("Bezeichnung"));
    AddCalc(wqry_man_skizze, "Calc_Descr");
    // Sketches take their term from another category than the layer build-ups below, so the same
    // text in bezeichnung can be translated differently in the two lookups.
    wqry_man_skizze->OnCalcFields = [](TDataSet *ds) {
        setSketchTexts(ds, QStringLiteral("K_SKIZZE_BEZEICHNUNG"), "bild_nr");
    };

    wqry_man_sklage = MakeQuery(this, "wqry_man_sklage",
                                QStringLiteral("SELECT sklage_id, skizze_id, bezeichnung, variante FROM kv.qs_sklage"));
    AddKey(wqry_man_sklage, "sklage_id");
    AddField<TIntegerField>(wqry_man_sklage, "skizze_id", QString(), false);
    AddText(wqry_man_sklage, "bezeichnung", 40, QString(), false);
    AddText(wqry_man_sklage, "variante", 20, QStringLiteral("Variante"));
    AddCalc(wqry_man_sklage, "Calc_bezeichnung", QStringLiteral("Bezeichnung"));
    AddCalc(wqry_man_sklage, "Calc_Descr");
    wqry_man_sklage->OnCalcFields = [](TDataSet *ds) {
        setSketchTexts(ds, QStringLiteral("K_SKIZZE_LAGENAUFBAU"), "variante");
    };

    // The pictures lie in tables of their own, found by the key named here. The sketch and layer
    // queries above therefore list their rows without loading image data.
    wtbl_blob_skizze = MakeBlobTable(this, "wtbl_blob_skizze", "kv.qs_skblb", "skizze_id", "bild");
    wtbl_blob_sklage = MakeBlobTable(this, "wtbl_blob_sklage", "kv.qs_sklageblb", "sklage_id", "bild");
    wtbl_blob_logo = MakeBlobTable(this, "wtbl_blob_logo", "kv.qs_loblb", "logo_id", "logo");

    // Comes last, when the table names, options, callbacks and default query set above are all in
    // place.
    kvcDBFramework->Loaded();
}

namespace {

// A file made before the schema had its secondary indexes (or one of them)
// gets them once, on a read-write open; a read-only open reads it as it is.
void createMissingIndexes(JetDatabase &db)
{
    // The indexes made and the failure are reported separately, and both lines can be written in
    // one run when some were created before another failed. A failure reported in this text is
    // only logged, and the start goes on.
    QString failure;
    const QStringList made = CreateMissingIndexes(db, DeliveredIndexes(), &failure);
    if (!made.isEmpty())
        WriteLog(QStringLiteral("The database file lacked %1 of its indexes; they were created: %2")
                     .arg(made.size())
                     .arg(made.join(QStringLiteral(", "))),
                 lcDatasetOpen);
    if (!failure.isEmpty())
        WriteLog(failure, lcException);
}

} // namespace

// Only settles the connection string and opens nothing, so it can run ahead of the connection in
// both kinds of start. The string that belongs to the program file is set first, as the starting
// point which the command line replaces or the settings may change.
void TDataMod::prepareConnection(const QStringList &arguments, const QString &programFile, const QString *customer)
{
    kvcDBFramework->SetDatabaseVendor(dvMSJet);
    const QString programDir = QFileInfo(programFile).absolutePath();
    const QString key = ReadDeploymentKey(programDir);
    // The string beside the program holds no password: whatever password the
    // settings add is theirs, and only the deployment key opens the database.
    db_ADO->SetConnectionString(BuildConnectionString(programFile, QString()));
    // Exceptions of whatever type are caught and kept, because the background start has to return
    // to its caller. connectDatabase throws the kept one again inside its own try block, where an
    // Exception ends in the usual message.
    try {
        const QString given = CommandLineConnectionString(arguments);
        if (!given.isEmpty()) {
            // A string on the command line replaces the settings entirely: neither InitConnection
            // nor InitConnectionForCustomer is called.
            db_ADO->SetConnectionString(ConnectionStringWithKey(given, key, cssCommandLine));
        } else {
            if (customer)
                InitConnectionForCustomer(db_ADO, *customer);
            else
                InitConnection(db_ADO);
            // Reads the string back from the connection because the settings may just have changed
            // it. Their password is replaced by the key, and m_settingsPasswordIgnored remembers
            // that there was one until connectDatabase can log it.
            db_ADO->SetConnectionString(
                ConnectionStringWithKey(db_ADO->ConnectionString(), key, cssSettings, &m_settingsPasswordIgnored));
        }
    } catch (...) {
        // Shown where the connection is made, as a failed connection is.
        m_prepareError = std::current_exception();
    }
}

// Opens the database, brings an older file up to date and then opens the shared lookups. An
// Exception from one of these steps that is not handled on the spot ends in one message and a
// closed connection, so callers must ask Connected() instead of expecting an exception.
void TDataMod::connectDatabase()
{
    try {
        // The exchange empties the member before the error is thrown, so the same failure is not
        // reported again by a later call.
        if (m_prepareError)
            std::rethrow_exception(std::exchange(m_prepareError, nullptr));
        if (m_settingsPasswordIgnored)
            WriteLog(QStringLiteral("The connection string of the settings holds a password; it is ignored, "
                                    "the database is opened with the deployment key"),
                     1);
        if (!InitDatabase(db_ADO))
            return; // the framework has shown the connection error
        pumpMessages();
        // The settings-table column fix: a file it cannot be applied to is
        // logged and the program goes on with the column as it is (the next
        // start tries again), without a message at every start.
        try {
            ExecSQLEx(QStringLiteral("ALTER TABLE qs_config ALTER COLUMN config_key VARCHAR(250) NOT NULL"), sqlRawExec,
                      kooReraise);
        } catch (const Exception &e) {
            WriteLog(
                FrameworkExceptionText(e, QStringLiteral("ALTER TABLE qs_config ALTER COLUMN config_key"), QString()),
                lcException);
        }
        // Runs after the connection is open and before the lookups are, so that the tables are not
        // yet held by the module's own data sets while their indexes are built.
        createMissingIndexes(db_ADO->Engine());
        // In groups, the window kept alive between them.
        const std::vector<TDataSet *> shared = sharedDataSets();
        // The events run after positions 2, 5 and 10 of the eleven data sets: the three picture
        // tables, the next three lookups, and the remaining five. A change to the order in
        // sharedDataSets moves these breaks.
        for (size_t i = 0; i < shared.size(); ++i) {
            OpenDataSet(shared[i]);
            if (i == 2 || i == 5 || i + 1 == shared.size())
                pumpMessages();
        }
    } catch (const Exception &e) {
        // The message names only the file taken from the connection string, as the full string can
        // hold the key. A write-access problem gets its own text, and the technical message is
        // added only when the debug option is on.
        const QString dataSource = ExtractDataSource(db_ADO->ConnectionString());
        QString text = CannotWriteDatabase(e, dataSource)
                           ? WriteAccessErrorText(dataSource)
                           : QStringLiteral("Fehler bei der Erstellung der Verbindung zur Datenbank.\r\n"
                                            "Kontrollieren Sie die ADO-Konfiguration für '%1'.")
                                 .arg(dataSource);
        if (GetDebugOptions() & doEnable)
            text += QStringLiteral("\r\n\r\n") + e.Message();
        MessageDlg(text, mtError, mbOK);
        // One lookup that fails to open also ends here, after others were opened. Closing the
        // connection leaves a plain unconnected state instead of a half-opened module.
        db_ADO->Close();
    }
}

// The order counts, since connectDatabase opens the data sets in this sequence and places its
// breaks by position. wqry_man_skizze and wqry_man_sklage are left out because their windows open
// them; a new lookup that should be open from the start has to be added here.
std::vector<TDataSet *> TDataMod::sharedDataSets() const
{
    return {wtbl_blob_skizze,   wtbl_blob_sklage,   wtbl_blob_logo, wqry_man_schweisser,
            wqry_man_szw,       wqry_man_werkstoff, wqry_man_gas,   wqry_man_pulver,
            wqry_man_normblatt, wqry_man_firma,     wqry_pqr};
}

// For use after the tables have changed underneath the open data sets. The shared lookups are read
// again and stay open, while the other active ones, qry_temp and the sketch queries among them,
// are closed and wait for their next user. Data sets that are not active are left as they are.
void TDataMod::ReloadSharedData()
{
    const std::vector<TDataSet *> shared = sharedDataSets();
    for (TDataSet *ds : findChildren<TDataSet *>(Qt::FindDirectChildrenOnly)) {
        if (!ds->Active())
            continue;
        if (std::find(shared.begin(), shared.end(), ds) != shared.end())
            RefreshDataSet(ds);
        else
            ds->Close();
    }
}

// Passes the same table catalogue that the delete check and the primary key lookup use, so all
// three work from one description of the schema.
void TDataMod::CheckKeySvTable()
{
    SyncKeySvTable(TableCatalogue, TableCatalogueCount, this);
}

bool TDataMod::IsRestrictedDelete(QObject *dataSet)
{
    // The leading :: is needed: without it the name would find this member, which takes one
    // argument, and not the free function with three.
    return ::IsRestrictedDelete(TableCatalogue, TableCatalogueCount, dataSet);
}

bool TDataMod::GetPKCols(const QString &tableName, QStringList &columns)
{
    return GetPrimaryKeyColumns(TableCatalogue, TableCatalogueCount, tableName, columns);
}

// Turns a referencing row into the module, window and record text shown to the user. False means
// that the owner or the data set does not fit. True can come with fields of position left as the
// caller passed them, when the row behind the reference is not found. Tables without a branch of
// their own are described from the catalogue at the end.
bool TDataMod::GetReferenceDescr(const QString &owner, const QString &table, QObject *query, TDataPosition &position)
{
    if (owner.compare(QLatin1String("kv"), Qt::CaseInsensitive) != 0)
        return false;
    auto *ds = qobject_cast<TDataSet *>(query);
    if (!ds)
        return false;
    // The branches compare with lower-case names, so the caller's spelling does not matter; the
    // catalogue lookup at the end still receives the name as it was passed.
    const QString t = table.toLower();
    // Rows described by their own fields. The multi-argument arg() fills the text in one pass,
    // so a value that holds "%2" is not replaced again.
    const auto describe = [&position](const QString &module, const QString &window, const QString &text) {
        position.Module = module;
        position.Window = window;
        position.RecordText = text;
        return true;
    };
    if (t == QLatin1String("qs_persn"))
        return describe(QStringLiteral("Zeugnisse"), QStringLiteral("Schweißpersonal"),
                        QStringLiteral("Schweißer-Nr.: '%1'  Nachname: %2  Vorname: %3")
                            .arg(fieldText(ds, "schweisser_nr"), fieldText(ds, "nachname"), fieldText(ds, "vorname")));
    if (t == QLatin1String("qs_tempverl"))
        return describe(
            QStringLiteral("Stammdaten"), QStringLiteral("Temperaturverlauf-Wärmerführung"),
            QStringLiteral("Bild-Nr: '%1'  Variante: %2").arg(fieldText(ds, "bild_nr"), fieldText(ds, "variante")));
    if (t == QLatin1String("qs_stoff"))
        return describe(QStringLiteral("Stammdaten"), QStringLiteral("Werkstoffe"),
                        QStringLiteral("Werkstoff-Nr: '%1'  Bezeichnung: '%2'")
                            .arg(fieldText(ds, "werkstoff_nr"), fieldText(ds, "bezeichnung")));
    if (t == QLatin1String("qs_pqr"))
        return describe(
            QStringLiteral("PQR"), QStringLiteral("Verfahrens- Prüfungen"),
            QStringLiteral("PQR-Nr.: '%1'  Rev.: %2").arg(fieldText(ds, "pqr_nr"), fieldText(ds, "pqr_revision")));
    if (t == QLatin1String("qs_wb")) {
        position.Module = QStringLiteral("Stammdaten");
        position.Window = QStringLiteral("Wärmbehandlung");
        // The heat treatment row holds only the material's number, so the designation is fetched
        // from qs_stoff. When the number is null or finds no row, the text ends in an empty pair
        // of quotes and the module and window are still given.
        QString designation;
        if (TField *f = ds->FindField(QStringLiteral("werkstoff_id"));
            f && !f->IsNull()
            && OpenStdQuery(
                QStringLiteral("SELECT bezeichnung FROM kv.qs_stoff WHERE werkstoff_id = %1").arg(f->AsInteger())))
            designation = fieldText(qry_temp, "bezeichnung");
        position.RecordText = QStringLiteral("Werkstoff-Bezeichnung: '") + designation + QLatin1Char('\'');
        return true;
    }
    // Rows of these four tables all carry zeugnis_id, and the certificate's number, type and
    // welder are read through it from qs_z_287. The outer join still finds a certificate whose
    // welder is missing; the name is then blank.
    if (t == QLatin1String("qs_z_287") || t == QLatin1String("qs_z_tat") || t == QLatin1String("qs_z_vrl")
        || t == QLatin1String("qs_z_prf")) {
        position.Module = QStringLiteral("Zeugnisse");
        TField *id = ds->FindField(QStringLiteral("zeugnis_id"));
        // Without a usable id or a matching certificate the result is still True, with only the
        // module filled in.
        if (!id || id->IsNull()
            || !OpenStdQuery(QStringLiteral("SELECT Qs_z_287.zeugnis_nr, Qs_z_287.cert_type, Qs_persn.vorname, "
                                            "Qs_persn.nachname FROM kv.qs_z_287 Qs_z_287 LEFT OUTER JOIN "
                                            "kv.qs_persn Qs_persn ON Qs_persn.schweisser_id = "
                                            "Qs_z_287.schweisser_id WHERE Qs_z_287.zeugnis_id = %1")
                                 .arg(id->AsInteger())))
            return true;
        // CERT and PLAN select the window; with another type the window stays as the caller passed
        // it, while the record text is filled in either way.
        const QString type = fieldText(qry_temp, "cert_type");
        if (type == QLatin1String("CERT"))
            position.Window = QStringLiteral("EN-Zeugnisse");
        else if (type == QLatin1String("PLAN"))
            position.Window = QStringLiteral("Prüf- / Probenplan");
        position.RecordText = QStringLiteral("Zeugnis-Nr.: '") + fieldText(qry_temp, "zeugnis_nr")
                              + QStringLiteral("'   für ") + fieldText(qry_temp, "vorname") + QLatin1Char(' ')
                              + fieldText(qry_temp, "nachname");
        return true;
    }
    if (t == QLatin1String("qs_wps") || t == QLatin1String("qs_wpsfl") || t == QLatin1String("qs_naht"))
        return describeWpsRow(t, ds, position);
    return GetDataPosition(TableCatalogue, TableCatalogueCount, owner, position, ds, table);
}

// Expects one of the three tables tested by GetReferenceDescr; a different name would be handled
// like qs_naht, the last case of both choices below. It returns True on all paths, even when no
// WPS was found.
bool TDataMod::describeWpsRow(const QString &table, TDataSet *ds, TDataPosition &position)
{
    // The WPS is found by its own key, through the build-up row of a pass, or through the seam.
    const char *keyName = table == QLatin1String("qs_wps")     ? "wps_id"
                          : table == QLatin1String("qs_wpsfl") ? "wps_nahtaufb_id"
                                                               : "naht_id";
    TField *key = ds->FindField(QString::fromLatin1(keyName));
    // Empty when the column is missing or null, which skips the query below. Otherwise it holds
    // only the digits of a whole number, so it can go into the SQL text without quotes.
    const QString keyText = key && !key->IsNull() ? QString::number(key->AsInteger()) : QString();
    // The three statements select the same five columns, so the code after them need not know
    // which one ran. A pass with wps_nahtaufb_id 12 goes through the qs_wpsna row 12 to its wps_id
    // and from there to the WPS.
    QString sql;
    if (table == QLatin1String("qs_wps"))
        sql = QStringLiteral("SELECT wps_id, wps_nr, revision, wps_type, naht_id FROM kv.qs_wps WHERE wps_id = %1");
    else if (table == QLatin1String("qs_wpsfl"))
        sql = QStringLiteral("SELECT Qs_wps.wps_id, Qs_wps.wps_nr, Qs_wps.revision, Qs_wps.wps_type, Qs_wps.naht_id "
                             "FROM kv.qs_wps Qs_wps, kv.qs_wpsna Qs_wpsna WHERE Qs_wpsna.wps_id = Qs_wps.wps_id "
                             "AND Qs_wpsna.wps_nahtaufb_id = %1");
    else
        sql = QStringLiteral("SELECT wps_id, wps_nr, revision, wps_type, naht_id FROM kv.qs_wps WHERE naht_id = %1");
    if (keyText.isEmpty() || !OpenStdQuery(sql.arg(keyText))) {
        if (table == QLatin1String("qs_naht")) {
            position.RecordText = QStringLiteral("/*used in kv.qs_naht without kv.qs_wps where naht_id=") + keyText
                                  + QStringLiteral("*/");
            position.State = 1;
        }
        return true;
    }
    // Type and seam are copied now, and the record text is built before the order is looked up,
    // because the second OpenStdQuery below replaces the row in qry_temp.
    const QString type = fieldText(qry_temp, "wps_type");
    const QString seam = fieldText(qry_temp, "naht_id");
    position.Module = QStringLiteral("WPS");
    position.RecordText = QStringLiteral(" WPS-Nr.: '") + fieldText(qry_temp, "wps_nr") + QStringLiteral("'  Rev.: ")
                          + fieldText(qry_temp, "revision");
    // Only the type ELECTRIC goes on to the customer window and the order lookup; all other types,
    // an empty one included, are shown as a standard WPS.
    if (type != QLatin1String("ELECTRIC")) {
        position.Window = QStringLiteral("Standard WPS");
        return true;
    }
    position.UpWindow = QStringLiteral("Kunden-WPS");
    position.Window = QStringLiteral("WPS");
    bool seamIsNumber = false;
    // An empty naht_id does not convert, so a WPS without a seam skips the order query and keeps
    // the text that names only the WPS.
    const int seamId = seam.toInt(&seamIsNumber);
    // A found order goes in front of the WPS text: order A1 of customer B with WPS 5 begins with
    // "Auftrag-Nr.: 'A1'  Kunde: 'B'" and then names the WPS and its revision. If the seam has no
    // matching order, the WPS text stands alone.
    if (seamIsNumber
        && OpenStdQuery(QStringLiteral("SELECT Qs_auftr.auftrags_nr, Qs_auftr.kunde FROM kv.qs_naht Qs_naht, "
                                       "kv.qs_auftr Qs_auftr WHERE Qs_auftr.auftrag_id = Qs_naht.auftrag_id "
                                       "AND Qs_naht.naht_id = %1")
                            .arg(seamId)))
        position.RecordText = QStringLiteral("Auftrag-Nr.: '") + fieldText(qry_temp, "auftrags_nr")
                              + QStringLiteral("'  Kunde: '") + fieldText(qry_temp, "kunde") + QStringLiteral("'  ")
                              + position.RecordText;
    return true;
}
