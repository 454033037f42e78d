/*
 * Turns a certificate XML file into rows for companies, welders, certificates, test pieces and
 * prolongations. The field tables tie columns to elements, and the builders for key conditions,
 * updates and inserts work from them. ImportFile drives the run: it parses the file, reads a tree
 * of nodes while matching each against the database, lets the user adjust the actions in the
 * dialog, then applies the tree from company down to certificate. Each level needs the key its
 * parent got, so the order must stay. The m_at members carry the current position along for
 * failure messages.
 */
#include "welding/qualification/m_qs_xml_cert.h"

#include "comXML/utlOpenXML.h"
#include "comXML/utlXMLImport.h"
#include "comXML/utlXMLclasses.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/jet/JetEngine.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/MessageBoxService.h"
#include "welding/qualification/d_mr_cert_import.h"
#include "welding/shell/dm_DataModule.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlAbstractProgress.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

#include <cmath>
#include <unordered_map>

namespace {

const QString kUnit = QStringLiteral("m_qs_xml_cert");
// Compared trimmed and without regard to case in readCompany. A company with this name gets no row
// of its own, and its welders are written without a firma_id.
const QString kNoCompany = QStringLiteral("ohne Angabe");
// Goes into the description together with the prefix "vorlane", which also stands literally in the
// paths and attribute names looked up further down, such as "vorlane:type". The two must be
// changed together.
const QString kNamespaceURI = QStringLiteral("urn:tessaro:vorlane:weld-cert-data");
// A certificate file is a few megabytes at most; anything far larger is refused
// before it is read, so that a hostile file cannot exhaust memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// Marks a field that takes part in the key condition by which an existing row is found.
// readCertificate takes this bit off pruef_nr for a moment, so the tag is read at run time and not
// fixed here.
constexpr int K = xftKey;
// Sets the name kind to 1 in the tag bits above the shift. Elements of such fields are the ones
// looked up elsewhere with the prefix, for example "vorlane:schweisser_nr" and "vorlane:hinweis".
constexpr int P = 1 << xftNameKindShift;

// One persistent field of a description: column, element (Origin), type
// ('s' text, 'i' integer, 'f' number, 'd' date and time), column width, role.
struct FieldDescr
{
    const char *column;
    // A path below the row's element, with a backslash between levels as in "FillerMetal\\Type".
    // Empty where the column is filled by separate code.
    const char *origin;
    // A letter other than 'i', 'f' or 'd' ends up as a text field in describe().
    char type;
    // Used for text fields alone. It is the limit checkWidth holds a text against, so it must
    // agree with the width of the database column.
    int size;
    // K, P or 0. The two occupy different bits of the field's tag.
    int tag;
};

// The name is the sole key here: a company is found again by its Employer text, and a change of
// address in the file does not make it a new one.
const FieldDescr kOrganization[] = {
    {"name", "Employer", 's', 70, K},   {"ort", "ort", 's', 40, P},
    {"land", "land", 's', 5, P},        {"plz", "plz", 's', 10, P},
    {"strasse", "strasse", 's', 40, P}, {"telefon", "telefon", 's', 20, P},
    {"telefax", "telefax", 's', 20, P}, {"bemerkung", "bemerkung", 's', 100, P},
};

// readWelder does not match by these key marks; it runs its own query over surname, first name and
// birth date. The columns firma_id, legitimation_nr and legitimationart are missing here because
// applyWelder adds them by hand.
const FieldDescr kPerson[] = {
    {"vorname", "FirstName", 's', 20, K},
    {"nachname", "SurName", 's', 20, K},
    {"geburtsdatum", "DateOfBirth", 'd', 0, K},
    {"geburtsort", "PlaceOfBirth", 's', 40, 0},
    {"schweisser_nr", "schweisser_nr", 's', 10, P},
    {"personal_nr", "personal_nr", 's', 10, P},
    {"schwr_status", "schwr_status", 's', 20, P},
    {"abteilung", "abteilung", 's', 20, P},
    {"kostenstelle", "kostenstelle", 's', 10, P},
    {"beschaeftigt", "beschaeftigt", 's', 100, P},
    {"schwaufsicht_jn", "schwaufsicht_jn", 'i', 0, P},
    {"einsatz_ort", "einsatz_ort", 's', 50, P},
    {"wohnort", "wohnort", 's', 40, P},
    {"plz", "plz", 's', 10, P},
    {"telefon", "telefon", 's', 20, P},
    {"telefax", "telefax", 's', 20, P},
    {"mobiltelefon", "mobiltelefon", 's', 20, P},
    {"strasse", "strasse", 's', 40, P},
    {"bemerkung", "bemerkung", 's', 100, P},
};

// Two kinds of column get special treatment by name in applyCertificate: integer columns
// containing "_jn" are read as yes/no marks, and pruefer, fachpruefung and pruef_nr have rules of
// their own. Renaming a column here without looking there changes what is stored.
const FieldDescr kCertificate[] = {
    {"zeugnis_nr", "Designation", 's', 20, K},
    {"pruef_nr", "TestNumber", 's', 50, K},
    {"schwanw_nr", "WPSNumber", 's', 40, 0},
    {"pruefstelle", "Authority", 's', 100, 0},
    {"beleg_nr", "ReferenceNumber", 's', 20, 0},
    {"zeug_regelwerk", "Standard", 's', 40, 0},
    {"fachpruefung", "Knowledge", 's', 20, 0},
    {"sichtprf_jn", "VisualInspection", 'i', 0, 0},
    {"dp_jn", "Radiography", 'i', 0, 0},
    {"mp_jn", "MagneticInspection", 'i', 0, 0},
    {"fe_jn", "PenetrantInspection", 'i', 0, 0},
    {"makroschliff_jn", "MacroSection", 'i', 0, 0},
    {"bruchprf_jn", "FractureTest", 'i', 0, 0},
    {"biegeprf_jn", "BendTest", 'i', 0, 0},
    {"zusatzprf_jn", "AdditionalTest", 'i', 0, 0},
    {"ort", "Location", 's', 20, 0},
    {"pruefdatum", "DateOfTest", 'd', 0, 0},
    {"gueltig_max", "ValidityUntil", 'd', 0, 0},
    {"gueltig_ab", "DateIssue", 'd', 0, 0},
    {"pruefer", "Signature", 's', 40, 0},
    {"zusatzbemerkung", "Comments", 's', 250, 0},
    {"werkstoff_1", "w", 'i', 0, 0},
    {"gueltig_aktuell", "gueltig_aktuell", 'd', 0, P},
    {"ausgabedatum", "ausgabedatum", 'd', 0, P},
    {"int_zg_kennung", "int_zg_kennung", 's', 10, P},
    {"kontrollzeichen", "kontrollzeichen", 's', 10, P},
    {"schwanw_herst", "schwanw_herst", 's', 20, P},
    {"aktenzeichen", "aktenzeichen", 's', 20, P},
    {"halbzeug", "halbzeug", 's', 10, P},
    {"mikroschliff_jn", "mikroschliff", 'i', 0, P},
    {"kerbschlag_jn", "kerbschlag", 'i', 0, P},
    {"muster_jn", "muster_jn", 'i', 0, P},
};

// These columns and those of kQualifiedRange go into one row of kv.qs_z_prf, so a column name must
// not occur in both tables.
const FieldDescr kTestValues[] = {
    {"prozess", "Process", 's', 20, 0},
    {"zeugnis_nahtart", "Joint", 's', 10, 0},
    {"szw_1", "szw_1", 'i', 0, 0},
    {"dicke", "Thickness", 'f', 0, 0},
    {"durchmesser", "PipeDiameter", 'f', 0, 0},
    {"schwposition", "Position", 's', 20, 0},
    {"badsicherung", "Backing", 's', 20, 0},
    {"zeugnis_bez", "zeugnis_bez", 's', 60, P},
    {"hinweis", "hinweis", 's', 100, P},
    {"dicke_max", "dicke_max", 'f', 0, P},
    {"stromart", "stromart", 's', 2, P},
    {"lagenaufbau", "lagenaufbau", 's', 2, P},
    {"szw_gruppe", "FillerMetal\\Type", 's', 10, 0},
};

// Read from the QualifiedRange element inside a test piece, and joined to the columns of that
// piece before the insert.
const FieldDescr kQualifiedRange[] = {
    {"gb_halbzeug", "QPlateOrTube", 's', 20, 0},
    {"gb_nahtart", "QJoint", 's', 20, 0},
    {"gb_werkstoffgr", "QMetalGroup", 's', 50, 0},
    {"gb_szw_1", "QFillerMetal", 's', 50, 0},
    {"gb_schutzgas", "QGas", 's', 50, 0},
    {"gb_hilfsstoff", "QAuxiliaries", 's', 50, 0},
    {"gb_schwposition", "QPosition", 's', 50, 0},
    {"gb_badsicherung", "QBacking", 's', 50, 0},
    {"gb_prozess", "QProcess", 's', 20, 0},
    {"gb_dicke_von", "gb_dicke_von", 'f', 0, 0},
    {"gb_durchm_von", "gb_durchm_von", 'f', 0, 0},
    {"gb_pulver", "gb_pulver", 's', 50, P},
    {"gb_durchm2_von", "gb_durchm2_von", 'f', 0, P},
    {"gb_durchm2_bis", "gb_durchm2_bis", 'f', 0, P},
    {"gb_durchm_rem", "gb_durchm_rem", 's', 20, P},
    {"gb_durchm2_rem", "gb_durchm2_rem", 's', 20, P},
    {"gb_dicke_rem", "gb_dicke_rem", 's', 20, P},
    // Written from QThickness\Max and QPipeDiameter\Max (no element of their own).
    {"gb_dicke_bis", "", 'f', 0, 0},
    {"gb_durchm_bis", "", 'f', 0, 0},
};

// Rows for kv.qs_z_tat. TitleProlongation is a text here, while the authority's table takes the
// element of the same name as a number.
const FieldDescr kProlongationEmployer[] = {
    {"bestaetig_am", "DateProlongation", 'd', 0, 0},
    {"bestaetiger", "SignatureProlongation", 's', 20, 0},
    {"dienststellung", "TitleProlongation", 's', 20, 0},
    {"beleg_nr", "beleg_nr", 's', 20, P},
    {"kommission", "kommission", 's', 20, P},
    {"auftrags_nr", "auftrags_nr", 's', 20, P},
    {"kennwort", "kennwort", 's', 20, P},
    {"zeichnung_nr", "zeichnung_nr", 's', 20, P},
    {"naht_nr", "naht_nr", 's', 10, P},
    {"schweissdatum", "schweissdatum", 'd', 0, P},
    {"abmessung", "abmessung", 's', 20, P},
    {"verlaengert_um", "verlaengert_um", 'i', 0, P},
    {"gueltig_von", "gueltig_von", 'd', 0, P},
    {"gueltig_bis", "gueltig_bis", 'd', 0, P},
    {"einsatz_von", "einsatz_von", 'd', 0, P},
    {"einsatz_bis", "einsatz_bis", 'd', 0, P},
    {"ort", "ort", 's', 20, P},
    {"handfertig_jn", "handfertig_jn", 'i', 0, P},
    {"druckteile_jn", "druckteile_jn", 'i', 0, P},
    {"bemerkung", "bemerkung", 's', 100, P},
};

// Rows for kv.qs_z_vrl. Since verlaengert_um is an integer fed from TitleProlongation,
// applyCertificate reads it through a source that drops titles which are not numbers.
const FieldDescr kProlongationAuthority[] = {
    {"bestaetigt_am", "DateProlongation", 'd', 0, 0},
    {"bestaetiger", "SignatureProlongation", 's', 20, 0},
    {"verlaengert_um", "TitleProlongation", 'i', 0, 0},
    {"verlaengert_von", "verlaengert_von", 'd', 0, P},
    {"verlaengert_bis", "verlaengert_bis", 'd', 0, P},
    {"pruefstelle", "pruefstelle", 's', 20, P},
    {"beleg_nr", "beleg_nr", 's', 20, P},
    {"bemerkung", "bemerkung", 's', 100, P},
};

// Master data the format can carry; described for completeness, not read.
const FieldDescr kMaterial[] = {{"werkstoff_nr", "werkstoff_nr", 's', 20, K},
                                {"bezeichnung", "bezeichnung", 's', 40, 0}};
const FieldDescr kFiller[] = {{"bezeichnung", "bezeichnung", 's', 40, K}};
const FieldDescr kGas[] = {{"kurzbezeichnung", "kurzbezeichnung", 's', 20, K}};
const FieldDescr kFlux[] = {{"herstellerbez", "herstellerbez", 's', 40, K}};
const FieldDescr kStandard[] = {{"bezeichnung", "bezeichnung", 's', 40, K}};

// Builds a dataset that serves as a description: its fields carry column, element path, type,
// width and key marks to the XML builders. The array length is deduced, so a table can grow
// without a count to maintain.
template <size_t N> TDataSet *describe(QObject *owner, const char *name, const FieldDescr (&fields)[N])
{
    auto *ds = new TDataSet(owner);
    ds->setObjectName(QString::fromLatin1(name));
    for (const FieldDescr &d : fields) {
        TField *f = nullptr;
        switch (d.type) {
        case 'i': f = new TIntegerField(owner); break;
        case 'f': f = new TFloatField(owner); break;
        case 'd': f = new TDateTimeField(owner); break;
        default: {
            auto *s = new TWideStringField(owner);
            s->SetSize(d.size);
            f = s;
            break;
        }
        }
        // The dataset's name is put in front because columns such as "ort" or "bemerkung" occur in
        // several descriptions: "wqry_person" and "plz" give "wqry_personplz".
        f->setObjectName(QString::fromLatin1(name) + QString::fromLatin1(d.column));
        f->SetFieldName(QString::fromLatin1(d.column));
        f->SetOrigin(QString::fromLatin1(d.origin));
        f->SetTag(d.tag);
        // Attaches the field to its description, which is how FieldByName and the walk over
        // Fields() in the constructor reach it later.
        f->SetDataSet(ds);
    }
    return ds;
}

// Texts longer than their column would be cut by the database or refused
// statement by statement; the import refuses the file as a whole instead.
void checkWidth(const TField *f, const QString &text)
{
    // Numbers and dates have no text width, so they pass without a check.
    if (f->DataType() != ftWideString && f->DataType() != ftString)
        return;
    // A text that fills the column exactly is accepted: with size 20, 20 characters pass and 21
    // throw. A size of 0 means no limit.
    if (f->Size() > 0 && text.size() > f->Size())
        throw EConvertError(LangText(QStringLiteral("Der Text für %1 ist länger als %2 Zeichen: \"%3...\""),
                                     QStringLiteral("The text for %1 is longer than %2 characters: \"%3...\""))
                                .arg(f->FieldName())
                                .arg(f->Size())
                                .arg(text.left(30)));
}

// The dimensions of the format (thicknesses and diameters in mm) are far
// below this; a larger number is a fault of the file, not a test piece.
constexpr double kMaxDimension = 100000.0;

// A dimension of the file as its column takes it; throws naming the value.
double dimensionValue(const TXMLDocClass *doc, const TField *f, const QDomElement &e, const QString &text)
{
    // The document description supplies the separators, so "12.5" is read with the point as
    // decimal sign whatever the locale of the machine.
    const double value = XMLNumberValue(doc, f, e, text).toDouble();
    // The bound holds for both signs and is itself allowed: 100000 passes, 100000.5 and -100001
    // throw. The element goes into the exception so that the message can name the line of the
    // file.
    if (std::fabs(value) > kMaxDimension)
        throw EXMLValueError(LangText(QStringLiteral("Der Wert \"%1\" für %2 liegt außerhalb des Wertebereichs der "
                                                     "Spalte."),
                                      QStringLiteral("The value \"%1\" for %2 is out of the column's range."))
                                 .arg(text.trimmed().left(40), f->FieldName()),
                             e);
    return value;
}

// The columns that refer to master data, with the table that holds the rows.
struct Reference
{
    const char *column;
    int table; // 0 materials, 1 filler metals
    const char *german;
    const char *english;
};
// Positions in this array are what m_references stores for a field, so they must not change while
// a Tm_qs_xml_cert_dm exists. The table number is also the index into its cached master keys.
const Reference kReferences[] = {
    {"werkstoff_1", 0, "Werkstoff", "Material"},
    {"werkstoff_2", 0, "Werkstoff", "Material"},
    {"szw_1", 1, "Schweißzusatz", "Filler metal"},
    {"szw_2", 1, "Schweißzusatz", "Filler metal"},
};
// Gives the position in kReferences for a field's column name, or -1 for a column that refers to
// no master data. The constructor calls it once per field and keeps the result.
int referenceIndex(const TField *f)
{
    for (int i = 0; i < int(std::size(kReferences)); ++i)
        if (f->FieldName() == QLatin1String(kReferences[i].column))
            return i;
    return -1;
}

// The bounds of a range: their elements, and the columns they are written to.
const struct
{
    // Relative to the QualifiedRange element, not to the test piece.
    const char *path;
    // Must name a field of kQualifiedRange, because the constructor looks each one up there to
    // fill m_rangeBounds in the same order.
    const char *column;
} kRangeBounds[] = {{"QThickness\\Min", "gb_dicke_von"},
                    {"QThickness\\Max", "gb_dicke_bis"},
                    {"QPipeDiameter\\Min", "gb_durchm_von"},
                    {"QPipeDiameter\\Max", "gb_durchm_bis"}};

// The database the framework's default connection reaches.
JetDatabase &importDatabase()
{
    TkvcDBFramework *fw = nullptr;
    TADOConnection *connection = nullptr;
    // The cast gives null for a default database that is not an ADO connection, which then ends in
    // the same exception as a missing or closed connection.
    if (GetKvcDBFramework(fw, nullptr) && fw)
        connection = qobject_cast<TADOConnection *>(fw->defaultDatabase());
    if (!connection || !connection->Connected())
        throw EDatabaseError(QStringLiteral("No database connection for the certificate import"));
    return connection->Engine();
}

// The element of a path of plain child names ("Qualification\\Welding"): every
// path of the format is one, and looking them up is most of reading a
// certificate, so they are walked here without the path syntax's selectors.
QDomElement child(const QDomElement &element, const QString &path)
{
    // Walks one level per name and takes the first child that matches. For
    // "Qualification\\Welding" that is the first Qualification and then the first Welding in it; a
    // second Qualification is not tried when the first has no Welding.
    QDomElement current = element;
    for (const QStringView name : QStringView(path).tokenize(QLatin1Char('\\'))) {
        // A null start element or a level that was not found ends the walk with a null element, so
        // callers may chain lookups and test just the result.
        if (current.isNull())
            break;
        QDomElement e = current.firstChildElement();
        // The tag name is compared as written, prefix included, which is why paths to prefixed
        // elements spell out "vorlane:".
        while (!e.isNull() && e.tagName() != name)
            e = e.nextSiblingElement();
        current = e;
    }
    return current;
}

// Gives an empty string both for a missing element and for an empty one. Where the difference
// counts, the callers test child(...).isNull() or use ReadXMLPath instead.
QString text(const QDomElement &element, const QString &path)
{
    const QDomElement found = child(element, path);
    return found.isNull() ? QString() : GetElementText(found);
}

// Lists direct children alone, in document order. applyCertificate numbers the test pieces by this
// order.
QList<QDomElement> childElements(const QDomElement &parent, const QString &name)
{
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name))
        list << e;
    return list;
}

// Whether a stored test number is the file's number with "_1", "_2", ...
// appended, as the import makes a number unique.
bool isSuffixed(const QString &stored, const QString &number)
{
    // At least two more characters are needed, the underscore and one digit. For the number "A12",
    // the stored "A12_1" passes this test, while "A12_" is too short and "A127" lacks the
    // underscore.
    if (stored.size() < number.size() + 2 || !stored.startsWith(number)
        || stored.at(number.size()) != QLatin1Char('_'))
        return false;
    // After the underscore there may be digits only, so "A12_1" counts as the same number and
    // "A12_1b" as a different one. The comparison respects case.
    for (qsizetype i = number.size() + 1; i < stored.size(); ++i)
        if (stored.at(i) < QLatin1Char('0') || stored.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

// Tells whether the query yields a usable key and hands it out. A key of 0 counts as not found, in
// line with the rest of the import, where id 0 stands for a row that does not exist.
bool existsKey(const QString &sql, int &key)
{
    key = 0;
    return GetSQLInteger(sql, key, scoReraise) && key != 0;
}

// Runs a statement given as finished text. The updates and the key table go this way; the row
// inserts use TBoundInserts.
void exec(const QString &sql)
{
    ExecSQLEx(sql, sqlInsertExec, kooReraise);
}

// Appends a column and its value to the insert lists.
void addColumn(QStringList &columns, QVariantList &values, const QString &column, const QVariant &value)
{
    // Both lists must grow together, since the values are later bound to the columns purely by
    // position.
    columns << column;
    values << value;
}

// Ends the import when a tree node has no element and none can be found for it in the document.
// The exception reaches ImportFile, which reports it and restores the tree.
[[noreturn]] void notFound(const QString &what)
{
    throw EAssertionFailed(QStringLiteral("element not found: ") + what + QStringLiteral(" (") + kUnit
                           + QLatin1Char(')'));
}

} // namespace

// The inserts of the apply step, as statements with bound values: one
// statement per table and column list, translated and prepared once and run
// again for every row that has the same columns.
class TBoundInserts
{
public:
    // Keeps a reference to the database, which therefore has to outlive this object and the
    // statements in it.
    explicit TBoundInserts(JetDatabase &db) : m_db(db) {}
    // Inserts one row. Columns and values must have the same length and order. Two rows with the
    // same columns in a different order get two statements, which costs a preparation but gives
    // the same result.
    void run(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        // Found again by the table and its columns: most rows of a file share a few shapes.
        m_key = table;
        // Builds a key such as "kv.qs_firma,firma_id,name".
        for (const QString &column : columns) {
            m_key += QLatin1Char(',');
            m_key += column;
        }
        auto it = m_statements.find(m_key);
        if (it == m_statements.end()) {
            // For that key the text becomes "INSERT INTO kv.qs_firma (firma_id,name) VALUES
            // (?,?)". The values stay out of the text, so quotes in a name need no escaping.
            QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                          + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (");
            for (qsizetype i = 0; i < columns.size(); ++i)
                sql += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
            sql += QLatin1Char(')');
            it = m_statements.emplace(m_key, m_db.prepare(sql)).first;
        }
        JetStatement &st = it->second;
        // A statement found in the map has run before and must be reset before it takes new
        // values.
        st.reset();
        // Parameters count from 0 here, matching the positions in the list.
        for (qsizetype i = 0; i < values.size(); ++i)
            st.bindValue(int(i), values.at(i));
        st.execute();
    }

private:
    JetDatabase &m_db;
    QString m_key;
    // Holds the prepared statements until this object goes, which is at the end of apply().
    std::unordered_map<QString, JetStatement> m_statements;
};

// Works on the caller's tree by reference, so the results are visible there afterwards. With
// applyOnly the reading and the dialog are skipped and the tree is taken as it comes.
Tm_qs_xml_cert_dm::Tm_qs_xml_cert_dm(QObject *owner, TCardXMLImport &root, bool applyOnly)
    : QObject(owner), m_root(root), m_applyOnly(applyOnly)
{
    setObjectName(QStringLiteral("m_qs_xml_cert_dm"));
    wqry_organization = describe(this, "wqry_organization", kOrganization);
    wqry_person = describe(this, "wqry_person", kPerson);
    wqry_certificate287 = describe(this, "wqry_certificate287", kCertificate);
    wqry_testvalues = describe(this, "wqry_testvalues", kTestValues);
    wqry_qualifiedrange = describe(this, "wqry_qualifiedrange", kQualifiedRange);
    wqry_prolongationemployer = describe(this, "wqry_prolongationemployer", kProlongationEmployer);
    wqry_prolongationauthority = describe(this, "wqry_prolongationauthority", kProlongationAuthority);
    wqry_qs_stoff = describe(this, "wqry_qs_stoff", kMaterial);
    wqry_qs_szw = describe(this, "wqry_qs_szw", kFiller);
    wqry_qs_gas = describe(this, "wqry_qs_gas", kGas);
    wqry_qs_pulvr = describe(this, "wqry_qs_pulvr", kFlux);
    wqry_qs_blatt = describe(this, "wqry_qs_blatt", kStandard);
    // The reference columns, found once: every insert asks for every field.
    for (TDataSet *description : {wqry_certificate287, wqry_testvalues})
        for (TField *f : *description->Fields())
            if (const int i = referenceIndex(f); i >= 0) {
                // Keyed by the field itself, so checked() finds the reference by one lookup per
                // field rather than by comparing column names.
                m_references.insert(f, i);
                // The same fields again as a list, for listDroppedReferences, which walks them in
                // the order of the descriptions.
                m_referenceFields.push_back(f);
            }
    // The bounds of a range, written from their elements of every certificate.
    static_assert(std::size(kRangeBounds) == std::extent_v<decltype(m_rangeBounds)>);
    // Resolved once here, in the order of kRangeBounds; applyCertificate uses the same index for
    // both arrays.
    for (int i = 0; i < int(std::size(kRangeBounds)); ++i)
        m_rangeBounds[i] = wqry_qualifiedrange->FieldByName(QLatin1String(kRangeBounds[i].column));
}

Tm_qs_xml_cert_dm::~Tm_qs_xml_cert_dm() = default;

// Lets the user pick the file, starting in the folder of the one chosen last time, and passes it
// to ImportFile. Cancelling changes nothing, not even the remembered file.
void Tm_qs_xml_cert_dm::SelectAndImport()
{
    QString last;
    ReadPrgStateStr(QStringLiteral("~\\CertWizard"), QStringLiteral("ImportXML"), last);
    QFileDialog dlg(DialogOwner, QApplication::applicationDisplayName(), QFileInfo(last).absolutePath(),
                    QStringLiteral("XML (*.xml)"));
    dlg.setObjectName(QStringLiteral("dlg_import_xml"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setDefaultSuffix(QStringLiteral("xml"));
    dlg.setSizeGripEnabled(true);
    if (!last.isEmpty())
        dlg.selectFile(last);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString name = dlg.selectedFiles().first();
    if (name.isEmpty())
        return;
    ImportFile(name);
    // Remembered whatever came of the import, so after a refused file the dialog opens at the same
    // place and the corrected file is quickly chosen again.
    WritePrgStateStr(QStringLiteral("~\\CertWizard"), QStringLiteral("ImportXML"), name);
}

// Returns true only when the apply step has gone through. A refused file, a failure and a
// cancelled dialog give false; for refusals and failures the user has then seen a message.
bool Tm_qs_xml_cert_dm::ImportFile(const QString &fileName)
{
    // Must exist before reading starts, because key conditions, number conversion and element
    // names are worked out from it.
    m_description = std::make_unique<TXMLDocClass>(4, QStringLiteral("weld-cert-data"), QStringLiteral("weld_data"),
                                                   QStringLiteral("WeldData"), nullptr);
    // With these three settings the file is read the same on every machine: a date such as
    // 2020-03-15 and a number such as 12.5, with no separator between thousands.
    m_description->DateFormat = QStringLiteral("yyyy-mm-dd");
    m_description->DecimalSeparator = QStringLiteral(".");
    m_description->ThousandSeparator.clear();
    m_description->NamespacePrefix = QStringLiteral("vorlane");
    m_description->NamespaceURI = kNamespaceURI;

    // The file: readable, of a sane size, well-formed XML without external
    // entities (the parser never loads them), with companies in it.
    m_fileName = fileName;
    QFile file(fileName);
    const QString shortName = QFileInfo(fileName).fileName();
    const QString nothing = LangText(QStringLiteral("Es wurde nichts importiert."), QStringLiteral("Nothing was imported."));
    // Shows the reason with the remark that nothing was imported and returns false, so that each
    // check can end with "return refuse(...)". That remark is true because the calls come either
    // before the apply step or after it has failed.
    const auto refuse = [&](const QString &what) {
        MessageDlg(what + QStringLiteral("\n\n") + nothing, mtError, {mbOK});
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return refuse(LangText(QStringLiteral("Die Datei %1 kann nicht gelesen werden."),
                               QStringLiteral("The file %1 cannot be read."))
                          .arg(shortName));
    // The limit itself is still allowed: 64 * 1024 * 1024 = 67108864 bytes pass, one byte more is
    // refused. This must stand before readAll, which takes the whole file into memory.
    if (file.size() > kMaxFileSize)
        return refuse(LangText(QStringLiteral("Die Datei %1 ist zu groß für eine Zeugnisdatei."),
                               QStringLiteral("The file %1 is too large for a certificate file."))
                          .arg(shortName));
    QString parseError;
    if (!ParseXMLDocument(file.readAll(), m_document, &parseError))
        return refuse(LangText(QStringLiteral("Die Datei %1 ist keine lesbare XML-Datei:\n%2"),
                               QStringLiteral("The file %1 is no readable XML file:\n%2"))
                          .arg(shortName, parseError));
    file.close();
    const QDomElement root = m_document.documentElement();
    // Looks directly below the root element. A well-formed XML file of some other kind is turned
    // away here, before a progress bar or a query is started.
    if (root.firstChildElement(QStringLiteral("Organization")).isNull())
        return refuse(LangText(QStringLiteral("Die Datei %1 enthält keine Firma (Organization) mit Zeugnissen."),
                               QStringLiteral("The file %1 holds no company (Organization) with certificates."))
                          .arg(shortName));

    // The object can import more than one file. Without this, a failure early in the second run
    // would name the welder or certificate of the first.
    m_atWelder.clear();
    m_atCertificate.clear();
    m_atElement = QDomElement();
    try {
        // A prepared tree was read and decided on before, so it goes straight to the apply step.
        if (!m_applyOnly) {
            m_root.droppedReferences.clear();
            startProgress();
            for (const QDomElement &org : childElements(root, QStringLiteral("Organization")))
                readCompany(org);
            // Takes the progress display away before the modal dialog opens. The apply step starts
            // a new one from zero.
            m_progress.reset();
            if (m_root.companies.empty())
                return false;
            // Runs after the whole tree has been read, since the default actions follow from the
            // states found there. The dialog then changes these defaults.
            InitImportActions(m_root);
            GetImportSummary(m_root, m_root.summary);
            int mode = 0, numberSource = 0;
            QWidget *owner = DialogOwner ? DialogOwner : QApplication::activeWindow();
            // A cancelled dialog ends the run without a message, and at this point nothing has
            // been written.
            if (!ShowCertImportDlg(owner, m_root, 0, mode, numberSource))
                return false;
        }
        // All or nothing: one write transaction over the whole apply step.
        TAbstractDBComponets *services = GetDefaultDBComponents();
        // apply() writes keys, states, actions and flags into the tree as it goes. This copy is
        // taken first so that they can be undone together with the rows.
        const TCardXMLImport before = m_root;
        try {
            startProgress();
            if (services)
                services->RunInWriteTransaction([this] { apply(); });
            else
                apply();
            m_progress.reset();
        } catch (...) {
            // The progress display goes first, so that it does not stand beside the message box
            // shown further out.
            m_progress.reset();
            // The tree says what was written; nothing was.
            m_root = before;
            // Passed on to the handlers below, which log it and tell the user.
            throw;
        }
        // Computed again because the apply step has changed the states the first summary was based
        // on.
        GetImportSummary(m_root, m_root.summary);
        // Comes after the transaction has ended, so the reopened lookups read the rows as they
        // finally are.
        refreshLookups();
        return true;
    } catch (const EAbort &) {
        // An abort ends the import quietly, with neither log entry nor message. Handlers are tried
        // in order, so this one must stay ahead of the one for Exception.
        return false;
    } catch (const EXMLValueError &e) {
        WriteLog(QStringLiteral("Zeugnisimport abgebrochen: ") + e.Message(), lcException);
        // This exception carries the very element with the bad value, so the message can name its
        // line. The handlers below know just the company, person or certificate being worked on.
        return refuse(failureMessage(e.Message(), e.Element()));
    } catch (const Exception &e) {
        WriteLog(QStringLiteral("Zeugnisimport abgebrochen: ") + e.Message(), lcException);
        return refuse(failureMessage(e.Message(), m_atElement));
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Zeugnisimport abgebrochen: ") + QString::fromUtf8(e.what()), lcException);
        return refuse(failureMessage(QString::fromUtf8(e.what()), m_atElement));
    }
}

// Puts the reason first, then the welder, the certificate and the line in the file, leaving out
// what is not known. A failure in a welder's own data, for example, names no certificate, because
// the position is cleared when a welder begins.
QString Tm_qs_xml_cert_dm::failureMessage(const QString &what, const QDomElement &where) const
{
    QStringList lines{what};
    if (!m_atWelder.isEmpty())
        lines << LangText(QStringLiteral("Schweißer: %1"), QStringLiteral("Welder: %1")).arg(m_atWelder);
    if (!m_atCertificate.isEmpty())
        lines << LangText(QStringLiteral("Zeugnis (Prüfnummer): %1"), QStringLiteral("Certificate (test number): %1"))
                     .arg(m_atCertificate);
    // Zero stands for an unknown line and is not shown.
    qint64 line = 0;
    QFile file(m_fileName);
    // The file is read a second time, since the line is looked up in its text. If it can no longer
    // be opened, the message simply goes without the line.
    if (!where.isNull() && file.open(QIODevice::ReadOnly))
        line = XMLElementLine(file.readAll(), where);
    if (line > 0)
        lines << LangText(QStringLiteral("Datei %1, Zeile %2"), QStringLiteral("File %1, line %2"))
                     .arg(QFileInfo(m_fileName).fileName())
                     .arg(line);
    return lines.join(QLatin1Char('\n'));
}

// Called once for reading and once for applying. It counts in the document and not in the tree,
// which is still empty on the first call. One person with three certificates and another with one
// give 4 steps.
void Tm_qs_xml_cert_dm::startProgress()
{
    // One step per certificate, read or written.
    m_steps = 0;
    m_done = 0;
    for (const QDomElement &org : childElements(m_document.documentElement(), QStringLiteral("Organization")))
        for (const QDomElement &person : childElements(org, QStringLiteral("Person")))
            m_steps += int(
                childElements(child(person, QStringLiteral("Qualification\\Welding")), QStringLiteral("Certificate287"))
                    .size());
    CreateProgress(m_progress, m_steps);
}

// Must be called exactly once per certificate in each phase, also for a certificate that is passed
// over, or the display does not reach its end.
void Tm_qs_xml_cert_dm::step()
{
    ++m_done;
    if (m_progress)
        m_progress->SetPosition(m_done);
}

void Tm_qs_xml_cert_dm::refreshLookups()
{
    // The windows show companies and welders through the shared lookups:
    // what the import wrote must be there at once, not after a restart.
    if (!DataMod)
        return;
    // Pairs each lookup with the flag that says whether rows of its kind were inserted. Updates of
    // existing rows do not set these flags.
    const struct
    {
        bool written;
        TDataSet *lookup;
    } lookups[] = {{m_root.companyInserted, DataMod->wqry_man_firma},
                   {m_root.welderInserted, DataMod->wqry_man_schweisser}};
    for (const auto &l : lookups) {
        if (!l.written || !l.lookup)
            continue;
        // Marks the query as changed also when it is closed at the moment; the reopening below
        // applies to open ones.
        MarkLookupQueryChanged(l.lookup);
        if (l.lookup->Active()) {
            // Closing and opening again runs the query anew, which brings in the inserted rows.
            l.lookup->Close();
            l.lookup->Open();
        }
    }
}

// Tells whether a master row with this key exists. The first question about a table reads its
// whole key column into a set, so a file with many test pieces costs two queries at most and not
// one per value.
bool Tm_qs_xml_cert_dm::masterRowExists(int table, qint64 key)
{
    if (!m_masterKeysRead[table]) {
        m_masterKeysRead[table] = true;
        TDataSet *rows = nullptr;
        const QString key = table == 0 ? QStringLiteral("werkstoff_id") : QStringLiteral("szw_id");
        const QString sql = QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ")
                            + (table == 0 ? QStringLiteral("kv.qs_stoff") : QStringLiteral("kv.qs_szw"));
        if (OpenNewQuery(rows, this, sql, nullptr, kooReraise)) {
            // Takes over the query so that it is freed at the end of the block, also when reading
            // throws.
            std::unique_ptr<TDataSet> owned(rows);
            TField *f = rows->FieldByName(key);
            for (rows->First(); !rows->Eof(); rows->Next())
                m_masterKeys[table].insert(f->AsLargeInt());
        }
    }
    // Asked with table 0 for materials and 1 for filler metals, the numbers given in kReferences.
    return m_masterKeys[table].contains(key);
}

// Wraps a value source with the rules that hold for each insert: references must exist, dimensions
// must be in range and texts must fit. A returned true settles the field, with an untouched value
// meaning that nothing is stored; false leaves the conversion to the builder.
TXMLTypedValueSource Tm_qs_xml_cert_dm::checked(const TXMLTypedValueSource &more)
{
    return [this, more](TField *f, const QDomElement &e, QVariant &value) {
        // The special rules come first and end the matter when they return true. The checks below
        // are then skipped, so a source that settles a text must call checkWidth itself, as the
        // certificate's source does.
        if (more && more(f, e, value))
            return true;
        const QString text = GetElementText(e);
        if (const auto it = m_references.constFind(f); it != m_references.constEnd()) {
            const Reference *r = &kReferences[it.value()];
            // A reference the master data lacks is stored empty (the dialog listed it).
            if (text.trimmed().isEmpty())
                return true;
            // If the file gives 700 and the master data has row 700, then 700 is stored. If not,
            // the value stays unset while the field still counts as settled, so the dangling
            // number does not come back through the builder's own conversion.
            const qint64 key = XMLNumberValue(m_description.get(), f, e, text).toLongLong();
            if (masterRowExists(r->table, key))
                value = key;
            return true;
        }
        // An empty dimension is settled without a value, so it is not taken for zero.
        if (f->DataType() == ftFloat) {
            if (!text.trimmed().isEmpty())
                value = dimensionValue(m_description.get(), f, e, text);
            return true;
        }
        // Reached by the fields not settled so far. This step can throw but never supplies a
        // value; the conversion is left to the builder.
        checkWidth(f, text);
        return false;
    };
}

// Collects for the dialog the references that checked() will later leave out. It repeats the same
// test on the certificate and each of its test pieces, so a change of the rule there has to be
// made here too.
void Tm_qs_xml_cert_dm::listDroppedReferences(const TCardWelder &welder, const TCardCertificate &cert)
{
    const auto check = [&](TDataSet *description, const QDomElement &element) {
        for (const TField *f : m_referenceFields) {
            // Fields of both descriptions are in the one list, so those that do not belong to the
            // element at hand are passed over.
            if (f->DataSet() != description || element.isNull())
                continue;
            const Reference *r = &kReferences[m_references.value(f)];
            // The description works out the element's name for the field, so that it agrees with
            // the one the builders use.
            const QDomElement e = child(element, XMLNameOfField(f, m_description.get()));
            const QString value = GetElementText(e).trimmed();
            if (e.isNull() || value.isEmpty())
                continue;
            const qint64 key = XMLNumberValue(m_description.get(), f, e, value).toLongLong();
            // A certificate with number T5 that refers to the missing material 77 gives the line
            // "T5 (welder's name): Material 77".
            if (!masterRowExists(r->table, key))
                m_root.droppedReferences << QStringLiteral("%1 (%2): %3 %4")
                                                .arg(cert.testNumber, welder.name,
                                                     LangText(QString::fromUtf8(r->german),
                                                              QString::fromUtf8(r->english)))
                                                .arg(key);
        }
    };
    check(wqry_certificate287, cert.element);
    for (const QDomElement &piece : childElements(cert.element, QStringLiteral("TestValues")))
        check(wqry_testvalues, piece);
}

// --- reading ---------------------------------------------------------------------------

void Tm_qs_xml_cert_dm::readCompany(const QDomElement &organization)
{
    TCardFirm company;
    company.element = organization;
    // The position is set at the start of each level, so that a failure in the company's own data
    // is not blamed on the last welder of the company before.
    m_atWelder.clear();
    m_atCertificate.clear();
    m_atElement = organization;
    company.name = text(organization, QStringLiteral("Employer"));
    // Such a company has no row to look for. Its id stays 0, and applyWelder reads the state to
    // leave firma_id out of the welder's row.
    if (company.name.trimmed().compare(kNoCompany, Qt::CaseInsensitive) == 0) {
        company.state = cstNoCompany;
        company.firma_id = 0;
        m_root.found |= cffNoCompany;
    } else {
        QString cond;
        BuildXMLKeyCondition(m_description.get(), wqry_organization, organization, cond);
        int key = 0;
        // An empty condition means that the file gives no key value. The query is then skipped, as
        // its WHERE would have nothing after it, and the company counts as new.
        if (!cond.isEmpty() && existsKey(QStringLiteral("SELECT firma_id FROM kv.qs_firma WHERE ") + cond, key)) {
            company.state = cstFound;
            company.firma_id = key;
            m_root.found |= cffCompany;
        } else {
            company.state = cstNew;
        }
    }
    m_root.companies.push_back(company);
    // The welders are added to the copy inside the tree, not to the local one. The reference stays
    // valid because no further company is added while this one is being read.
    TCardFirm &stored = m_root.companies.back();
    for (const QDomElement &person : childElements(organization, QStringLiteral("Person")))
        readWelder(stored, person);
}

// Finds out who a person of the file is in the database, records the answer as state and doubt,
// and then reads the certificates. Doubtful cases are marked for the user and not decided here.
void Tm_qs_xml_cert_dm::readWelder(TCardFirm &company, const QDomElement &person)
{
    TCardWelder welder;
    welder.element = person;
    const QString surname = text(person, QStringLiteral("SurName")).trimmed();
    const QString firstName = text(person, QStringLiteral("FirstName")).trimmed();
    const QDomElement birthElement = child(person, QStringLiteral("DateOfBirth"));
    const QString birth = GetElementText(birthElement).trimmed();
    // The outer trim removes the blank that remains when one of the two names is missing.
    welder.name = (surname + QLatin1Char(' ') + firstName).trimmed();
    m_atWelder = welder.name;
    m_atCertificate.clear();
    m_atElement = person;
    TDateTime birthDate = 0;
    // An unreadable birth date stops the whole import. Going on without it would widen the search
    // below and could match another person of the same name.
    if (!birth.isEmpty() && !StrToDateISO(birth, birthDate, false))
        throw EXMLValueError(LangText(QStringLiteral("Der Wert \"%1\" für geburtsdatum ist kein Datum."),
                                      QStringLiteral("The value \"%1\" for geburtsdatum is not a date."))
                                 .arg(birth.left(40)),
                             birthElement);
    if (surname.isEmpty()) {
        // Without a surname nobody can be told apart: never matched, never written.
        welder.state = cstNew | cstAmbiguous;
        // applyWelder tests this value and refuses to write such a welder, whatever action was
        // chosen in the dialog.
        welder.doubt = cwdNoSurname;
    } else if (company.state & cstNew) {
        welder.state = cstNew; // a new company has no welders yet
    } else {
        // The surname, and the first name and birth date where the file has them.
        QString where = CombineConditions(SQLCondInt(company.firma_id, QStringLiteral("firma_id")),
                                          SQLCondStr(surname, QStringLiteral("nachname")));
        // A part missing from the file is left out of the condition rather than compared with an
        // empty value, so that a person stored with full data can still be found.
        if (!firstName.isEmpty())
            where = CombineConditions(where, SQLCondStr(firstName, QStringLiteral("vorname")));
        if (!birth.isEmpty())
            where = CombineConditions(where, SQLCondDateTime(QStringLiteral("geburtsdatum"), birthDate));
        QList<int> keys;
        JetStatement rows = importDatabase().prepare(QStringLiteral("SELECT schweisser_id FROM kv.qs_persn WHERE ")
                                                     + where + QStringLiteral(" ORDER BY schweisser_id"));
        while (rows.step())
            keys << int(rows.int64(0));
        // A surname alone is too weak to identify somebody, even if just one row fits.
        const bool surnameOnly = firstName.isEmpty() && birth.isEmpty();
        // One fitting row for surname and birth date means found. Two rows give cwdSeveral with 2
        // candidates. One row for the surname alone gives cwdSurnameOnly with 1 candidate, and no
        // row at all means new, whatever the file had to offer.
        if (keys.isEmpty()) {
            welder.state = cstNew;
        } else if (keys.size() > 1 || surnameOnly) {
            // The user says whether this is a new welder; none of them is guessed.
            welder.state = cstNew | cstAmbiguous;
            welder.doubt = keys.size() > 1 ? cwdSeveral : cwdSurnameOnly;
            welder.candidates = int(keys.size());
        } else {
            welder.state = cstFound;
            // Set for a clear match alone. In the other cases no id is taken over, and
            // readCertificate then looks for no stored certificates.
            welder.schweisser_id = keys.first();
            m_root.found |= cffWelder;
        }
    }
    company.welders.push_back(welder);
    TCardWelder &stored = company.welders.back();
    for (const QDomElement &cert :
         childElements(child(person, QStringLiteral("Qualification\\Welding")), QStringLiteral("Certificate287")))
        readCertificate(stored, cert);
}

// Works out the certificate's type, looks for it among those stored for the welder and adds it to
// the tree. Nothing is written to the database here.
void Tm_qs_xml_cert_dm::readCertificate(TCardWelder &welder, const QDomElement &certificate)
{
    TCardCertificate cert;
    cert.element = certificate;
    cert.testNumber = text(certificate, QStringLiteral("TestNumber"));
    cert.standard = text(certificate, QStringLiteral("Standard"));
    m_atCertificate = cert.testNumber;
    m_atElement = certificate;
    // An attribute that is present but empty still counts as a type given, and is then refused as
    // unknown. The guess by CertificationTask is for files that lack the attribute.
    const bool typed = certificate.hasAttribute(QStringLiteral("vorlane:type"));
    if (typed)
        cert.certType = certificate.attribute(QStringLiteral("vorlane:type")).trimmed();
    else
        cert.certType = certificate.firstChildElement(QStringLiteral("CertificationTask")).isNull()
                            ? QStringLiteral("CERT")
                            : QStringLiteral("DGR");
    // The type names the kind of certificate; only known kinds are stored.
    static const QStringList kTypes = {
        QStringLiteral("CERT"), QStringLiteral("CERT2004"), QStringLiteral("PLAN"), QStringLiteral("PLAN2004"),
        QStringLiteral("DGR"),  QStringLiteral("DGR2004"),  QStringLiteral("OPER"), QStringLiteral("OPER2004")};
    // An unknown type throws and so stops the whole file, not just this certificate.
    if (!kTypes.contains(cert.certType, Qt::CaseInsensitive))
        throw EConvertError(LangText(QStringLiteral("Unbekannte Zeugnisart \"%1\" beim Zeugnis %2."),
                                     QStringLiteral("Unknown certificate type \"%1\" of certificate %2."))
                                .arg(cert.certType.left(20), cert.testNumber.left(50)));
    // Replaces the file's spelling by that of the list, so "dgr2004" is stored and searched as
    // "DGR2004". The test above guarantees that the index is valid.
    cert.certType = kTypes[kTypes.indexOf(cert.certType.toUpper())];

    cert.state = cstNew;
    // Certificates are searched within one welder. A new or doubtful welder has id 0, so his
    // certificates stay new without a query.
    if (welder.schweisser_id != 0) {
        // The test number is matched apart: an imported certificate whose number
        // was taken already was stored with "_1", "_2", ... appended, and must be
        // found again by the number the file gives.
        TField *testNumber = wqry_certificate287->FieldByName(QStringLiteral("pruef_nr"));
        const int tag = testNumber->Tag();
        // The condition is built from the fields with the key mark, so taking the mark off keeps
        // the exact test number out of it. The field is shared with the other certificates and
        // with the insert, hence the tag is put back on the normal way as well as when building
        // throws.
        testNumber->SetTag(tag & ~xftKey);
        QString cond;
        try {
            BuildXMLKeyCondition(m_description.get(), wqry_certificate287, certificate, cond);
        } catch (...) {
            testNumber->SetTag(tag);
            throw;
        }
        testNumber->SetTag(tag);
        QString number;
        // Tells a missing TestNumber from an empty one. Missing means the number is not compared
        // at all; empty means that the stored number must be empty too.
        const bool hasNumber = ReadXMLPath(certificate, QStringLiteral("TestNumber"), number);
        QString where = QStringLiteral("schweisser_id=") + QString::number(welder.schweisser_id);
        // A type that was merely guessed must not narrow the search, as the stored certificate may
        // well be of another kind.
        if (typed)
            where += QStringLiteral(" AND cert_type=") + SQLStr(cert.certType);
        where = CombineConditions(where, cond);
        // With neither a condition nor a number, the first certificate of the welder would be
        // taken for this one.
        if (!cond.isEmpty() || hasNumber) {
            JetStatement rows = importDatabase().prepare(
                QStringLiteral("SELECT zeugnis_id, pruef_nr, cert_type FROM kv.qs_z_287 WHERE ") + where
                + QStringLiteral(" ORDER BY zeugnis_id"));
            while (rows.step()) {
                const QString stored = rows.text(1);
                // For the number "77" in the file, "77" and "77_2" fit, while "771" is passed
                // over. An empty number is handled apart because isSuffixed would accept a stored
                // "_1" for it.
                if (hasNumber && stored != number && !(number.isEmpty() ? stored.isEmpty() : isSuffixed(stored, number)))
                    continue;
                cert.state = cstFound;
                cert.zeugnis_id = int(rows.int64(0));
                m_root.found |= cffCertificate;
                const QString storedType = rows.text(2);
                // The stored type is better than the guess made above, so it replaces it when the
                // file named none.
                if (!typed && !storedType.isEmpty())
                    cert.certType = storedType;
                // The first fit in the order of zeugnis_id is taken, that is the one with the
                // lowest key.
                break;
            }
        }
    }
    // References are listed for new certificates only, since a certificate that was found is not
    // inserted again.
    if (cert.state & cstNew)
        listDroppedReferences(welder, cert);
    welder.certificates.push_back(cert);
    step();
}

// --- applying ---------------------------------------------------------------------------

void Tm_qs_xml_cert_dm::apply()
{
    // The test numbers already stored, read once: the apply step holds the
    // write lock, so only its own inserts add to them.
    m_testNumbers.clear();
    TDataSet *rows = nullptr;
    if (OpenNewQuery(rows, this, QStringLiteral("SELECT pruef_nr FROM kv.qs_z_287 WHERE pruef_nr IS NOT NULL"), nullptr,
                     kooReraise)) {
        std::unique_ptr<TDataSet> owned(rows);
        TField *f = rows->FieldByName(QStringLiteral("pruef_nr"));
        // Folded in the same way as in uniqueTestNumber. The two must agree, or a taken number
        // would look free.
        for (rows->First(); !rows->Eof(); rows->Next())
            m_testNumbers.insert(f->AsString().toCaseFolded());
    }
    // Keys counted in an earlier run may have been rolled back or used since, so counting starts
    // afresh from the key table.
    m_lastKeys.clear();
    TBoundInserts inserts(importDatabase());
    m_inserts = &inserts;
    // The inserter is local to this method. The guard clears the pointer also when an exception
    // leaves it, so that it never points to an object that is gone.
    const auto done = qScopeGuard([this] { m_inserts = nullptr; });
    for (TCardFirm &company : m_root.companies)
        applyCompany(company);
    // Comes last because the final keys are known only now. If something throws before, this is
    // not reached, and ImportFile restores the tree.
    storeLastKeys();
}

// Writes a company as its action says and then goes on to its welders. They are visited also when
// the company itself has nothing to do, since a known company can have new welders.
void Tm_qs_xml_cert_dm::applyCompany(TCardFirm &company)
{
    // A prepared tree may come without elements. The first company of the document is then taken.
    if (company.element.isNull()) {
        company.element = m_document.documentElement().firstChildElement(QStringLiteral("Organization"));
        if (company.element.isNull())
            notFound(QStringLiteral("Organization"));
    }
    if (!(company.state & cstNoCompany)) {
        if (company.action & cacUpdate) {
            QString set;
            // Without a column to set there is no statement to run, as an UPDATE with an empty
            // list would be an error.
            if (BuildXMLUpdateList(m_description.get(), wqry_organization, company.element, nullptr, set))
                exec(QStringLiteral("UPDATE kv.qs_firma SET ") + set + QStringLiteral(" WHERE firma_id=")
                     + QString::number(company.firma_id));
            company.state |= cstUpdated;
        }
        if (company.action & cacInsert) {
            QStringList columns;
            QVariantList values;
            if (!BuildXMLInsertValues(m_description.get(), wqry_organization, company.element, checked(), columns,
                                      values))
                return; // nothing to write: the company and its welders are skipped
            // Taken only once it is clear that there is something to write, so an empty company
            // uses up no number.
            company.firma_id = nextKey(QStringLiteral("kv.qs_firma"));
            // The key goes to the front of both lists, which keeps columns and values in step.
            columns.prepend(QStringLiteral("firma_id"));
            values.prepend(company.firma_id);
            m_inserts->run(QStringLiteral("kv.qs_firma"), columns, values);
            m_root.companyInserted = true;
            company.state |= cstInserted;
        }
    }
    for (TCardWelder &welder : company.welders)
        applyWelder(company, welder);
}

// Writes a welder as his action says and then his certificates. It runs after the company has been
// written, because the new row needs the company's final firma_id.
void Tm_qs_xml_cert_dm::applyWelder(TCardFirm &company, TCardWelder &welder)
{
    if (welder.element.isNull()) {
        welder.element = company.element.firstChildElement(QStringLiteral("Person"));
        if (welder.element.isNull())
            notFound(QStringLiteral("Person"));
    }
    m_atWelder = welder.name;
    m_atCertificate.clear();
    m_atElement = welder.element;
    // Without a surname a welder cannot be told apart from others: never written.
    if (welder.doubt == cwdNoSurname) {
        welder.action = cacNothing;
        for (TCardCertificate &c : welder.certificates) {
            c.action = cacNothing;
            // These certificates never reach applyCertificate, so their progress steps are counted
            // here.
            step();
        }
        return;
    }
    if (welder.action & cacUpdate) {
        QString set;
        if (BuildXMLUpdateList(m_description.get(), wqry_person, welder.element, nullptr, set))
            exec(QStringLiteral("UPDATE kv.qs_persn SET ") + set + QStringLiteral(" WHERE schweisser_id=")
                 + QString::number(welder.schweisser_id));
        welder.state |= cstUpdated;
    }
    if (welder.action & cacInsert) {
        QStringList columns;
        QVariantList values;
        // A welder with nothing to write is left here together with his certificates, which would
        // have no schweisser_id to refer to.
        if (!BuildXMLInsertValues(m_description.get(), wqry_person, welder.element, checked(), columns, values))
            return;
        welder.schweisser_id = nextKey(QStringLiteral("kv.qs_persn"));
        // The identification and the stamp stand in the certificate in this format, but in the
        // welder's row in the database. The first certificate supplies them.
        const QDomElement first = child(welder.element, QStringLiteral("Qualification\\Welding\\Certificate287"));
        // Adds a text column unless it is empty. The width is passed in because legitimation_nr
        // and legitimationart have no field in the description that checkWidth could ask.
        const auto addText = [&](const char *column, const QString &value, int width) {
            if (value.isEmpty())
                return;
            if (value.size() > width)
                throw EConvertError(LangText(QStringLiteral("Der Text für %1 ist länger als %2 Zeichen."),
                                             QStringLiteral("The text for %1 is longer than %2 characters."))
                                        .arg(QLatin1String(column))
                                        .arg(width));
            addColumn(columns, values, QLatin1String(column), value);
        };
        addText("legitimation_nr", text(first, QStringLiteral("Identification")), 20);
        addText("legitimationart", text(first, QStringLiteral("MethodIdentification")), 30);
        // The welder's own number wins over the stamp. The test also keeps schweisser_nr from
        // being named twice in the insert, as the builder handles the element when it is there.
        if (child(welder.element, QStringLiteral("vorlane:schweisser_nr")).isNull())
            addText("schweisser_nr", text(first, QStringLiteral("Stamp")), 10);
        // A new company that was not written leaves its welder without company.
        if (!(company.state & cstNoCompany) && company.firma_id != 0
            && !((company.state & cstNew) && !(company.state & cstInserted)))
            addColumn(columns, values, QStringLiteral("firma_id"), company.firma_id);
        columns.prepend(QStringLiteral("schweisser_id"));
        values.prepend(welder.schweisser_id);
        m_inserts->run(QStringLiteral("kv.qs_persn"), columns, values);
        // Makes refreshLookups reload the list of welders after the import.
        m_root.welderInserted = true;
        welder.state |= cstInserted;
    }
    for (TCardCertificate &cert : welder.certificates)
        applyCertificate(welder, cert);
}

// Writes one certificate with its test pieces and prolongations. The row of the certificate goes
// first, since the others carry its zeugnis_id.
void Tm_qs_xml_cert_dm::applyCertificate(TCardWelder &welder, TCardCertificate &cert)
{
    if (cert.element.isNull()) {
        // For a prepared tree without elements the certificate is looked up by its test number.
        // The comparison is exact, and the first one that fits is taken.
        for (const QDomElement &e : childElements(child(welder.element, QStringLiteral("Qualification\\Welding")),
                                                  QStringLiteral("Certificate287")))
            if (text(e, QStringLiteral("TestNumber")) == cert.testNumber) {
                cert.element = e;
                break;
            }
        if (cert.element.isNull())
            notFound(QStringLiteral("Certificate287 ") + cert.testNumber);
    }
    m_atWelder = welder.name;
    m_atCertificate = cert.testNumber;
    m_atElement = cert.element;
    // Stands before the early returns, so that skipped certificates count in the progress as well.
    step();
    if (cert.action & cacUpdate) {
        // For a certificate the database has already, only its type is noted for the caller. No
        // row is changed here.
        AddImportedCertType(m_root, cert);
        return;
    }
    if (!(cert.action & cacInsert))
        return;
    // A certificate of a welder that was not written has nowhere to go.
    if (welder.schweisser_id == 0)
        return;

    const QDomElement &e = cert.element;
    // The examiner of the task (of the certification task for pressure-equipment
    // certificates) wins over a plain signature.
    const bool dgr = cert.certType.contains(QLatin1String("DGR"), Qt::CaseInsensitive);
    // Empty when the task has no signature; the plain Signature element is then used through the
    // description.
    const QString signature =
        text(e, dgr ? QStringLiteral("CertificationTask\\Signature") : QStringLiteral("ExaminingTask\\Signature"));
    // The rules for single columns of the certificate, run by checked() before its general ones.
    // The signature is captured by value, so the source does not depend on the local variable.
    const TXMLTypedValueSource certificateSource = [this, signature](TField *f, const QDomElement &fieldElement,
                                                                     QVariant &value) {
        const QString name = f->FieldName();
        if (name == QLatin1String("pruefer") && !signature.isEmpty()) {
            value = signature;
            return true;
        }
        if (name == QLatin1String("fachpruefung")) {
            // The attribute is preferred to the element's text. The values true and false are
            // turned into the German words the column holds, and other texts are kept as they are.
            QString v = fieldElement.attribute(QStringLiteral("vorlane:value"));
            if (v.isEmpty())
                v = GetElementText(fieldElement);
            if (v == QLatin1String("true"))
                v = QStringLiteral("bestanden");
            else if (v == QLatin1String("false"))
                v = QString::fromUtf8("nicht geprüft");
            // Checked after the translation, so that the text which is really stored is the one
            // measured.
            checkWidth(f, v);
            if (!v.isEmpty())
                value = v;
            return true;
        }
        if (name == QLatin1String("pruef_nr")) {
            QString v = GetElementText(fieldElement);
            // Measures the number as the file gives it. uniqueTestNumber below receives the same
            // width of 50 and stays within it when it appends a suffix.
            checkWidth(f, v);
            if (v.isEmpty())
                return true;
            // This also reserves the number, so it must run once for each certificate inserted. A
            // second call for the same number would give the next suffix.
            value = uniqueTestNumber(v);
            return true;
        }
        // Yes/no columns hold 1 for "X" and 0 for any other text.
        if (f->DataType() == ftInteger && name.contains(QLatin1String("_jn"))) {
            const QString v = GetElementText(fieldElement).trimmed();
            // An empty mark is not taken for "no": returning false passes it on to the general
            // rules, so that it does not become a 0 here.
            if (v.isEmpty())
                return false;
            // Capital "X" gives 1; "x" and "1" give 0.
            value = v == QLatin1String("X") ? 1 : 0;
            return true;
        }
        return false;
    };
    QStringList columns;
    QVariantList values;
    if (!BuildXMLInsertValues(m_description.get(), wqry_certificate287, e, checked(certificateSource), columns,
                              values))
        return;
    cert.zeugnis_id = nextKey(QStringLiteral("kv.qs_z_287"));
    // Adds the signature of the task where the builder produced no pruefer column. Without the
    // test the column could stand in the insert twice.
    if (!signature.isEmpty() && !columns.contains(QStringLiteral("pruefer"))) {
        checkWidth(wqry_certificate287->FieldByName(QStringLiteral("pruefer")), signature);
        addColumn(columns, values, QStringLiteral("pruefer"), signature);
    }
    // The certificate's row holds one material group, and the first test piece supplies it.
    const QString group = text(e.firstChildElement(QStringLiteral("TestValues")), QStringLiteral("ParentMetal\\Group"));
    if (!group.isEmpty()) {
        if (group.size() > 10)
            throw EConvertError(LangText(QStringLiteral("Die Werkstoffgruppe \"%1\" ist zu lang."),
                                         QStringLiteral("The material group \"%1\" is too long."))
                                    .arg(group.left(20)));
        addColumn(columns, values, QStringLiteral("werkstoff_gruppe"), group);
    }
    // The type stored is the one settled in readCertificate, not the raw attribute. The three
    // columns here and the three values below must keep the same order.
    columns = QStringList{QStringLiteral("zeugnis_id"), QStringLiteral("schweisser_id"), QStringLiteral("cert_type")}
              + columns;
    values = QVariantList{cert.zeugnis_id, welder.schweisser_id, cert.certType} + values;
    m_inserts->run(QStringLiteral("kv.qs_z_287"), columns, values);

    // Test pieces, each with its range of qualification.
    const QStringList hints = text(e, QStringLiteral("AddInform")).split(QLatin1Char('|'));
    // Counts the test pieces from 1 and is stored as zeugnis_teil_nr. A piece that yields no
    // columns is skipped but still counted, so the numbers agree with the positions in the file.
    int n = 0;
    for (const QDomElement &piece : childElements(e, QStringLiteral("TestValues"))) {
        ++n;
        QStringList pc;
        QVariantList pv;
        // The result is not needed here: a piece without values of its own can still get a row
        // from its range or its hint, and the test for empty columns comes further down.
        BuildXMLInsertValues(m_description.get(), wqry_testvalues, piece, checked(), pc, pv);
        const QDomElement range = piece.firstChildElement(QStringLiteral("QualifiedRange"));
        if (!range.isNull()) {
            // The Min/Max elements, where given, stand for the plain lower bounds.
            const TXMLTypedValueSource rangeSource = [](TField *f, const QDomElement &fe, QVariant &value) {
                // From the field's element back to its parent, so that one source serves the
                // ranges of different pieces.
                const QDomElement parent = fe.parentNode().toElement();
                if (f->FieldName() == QLatin1String("gb_dicke_von")
                    && !child(parent, QStringLiteral("QThickness\\Min")).isNull()) {
                    // Settles the field without a value, so the loop over the bounds below is the
                    // one to add gb_dicke_von. Otherwise the column would appear twice in the
                    // insert.
                    value.clear();
                    return true;
                }
                if (f->FieldName() == QLatin1String("gb_durchm_von")
                    && !child(parent, QStringLiteral("QPipeDiameter\\Min")).isNull()) {
                    value.clear();
                    return true;
                }
                return false;
            };
            QStringList rc;
            QVariantList rv;
            if (BuildXMLInsertValues(m_description.get(), wqry_qualifiedrange, range, checked(rangeSource), rc,
                                     rv)) {
                // The range has no row of its own; its columns are joined to those of the test
                // piece.
                pv += rv;
                pc += rc;
                // A QThickness with Min 3 and Max 12 adds gb_dicke_von 3 and gb_dicke_bis 12. A
                // bound that is missing or blank adds no column.
                for (int i = 0; i < int(std::size(kRangeBounds)); ++i) {
                    const QDomElement bound = child(range, QLatin1String(kRangeBounds[i].path));
                    const QString v = GetElementText(bound);
                    if (bound.isNull() || v.trimmed().isEmpty())
                        continue;
                    const TField *f = m_rangeBounds[i];
                    addColumn(pc, pv, f->FieldName(), dimensionValue(m_description.get(), f, bound, v));
                }
            }
        }
        // AddInform holds hints separated by "|", so "a|b" gives "a" to the first piece and "b" to
        // the second. A piece with its own vorlane:hinweis keeps that one, and the comparison with
        // the size keeps the index within the list.
        if (child(piece, QStringLiteral("vorlane:hinweis")).isNull() && n <= hints.size()) {
            const QString hint = hints[n - 1].trimmed();
            // Hints are handed to the first two pieces at most; further parts of the text are not
            // used.
            if (!hint.isEmpty() && n <= 2) {
                checkWidth(wqry_testvalues->FieldByName(QStringLiteral("hinweis")), hint);
                addColumn(pc, pv, QStringLiteral("hinweis"), hint);
            }
        }
        if (pc.isEmpty())
            continue;
        pc = QStringList{QStringLiteral("zeugnis_id"), QStringLiteral("zeugnis_teil_nr")} + pc;
        pv = QVariantList{cert.zeugnis_id, n} + pv;
        m_inserts->run(QStringLiteral("kv.qs_z_prf"), pc, pv);
    }

    // Prolongations by the employer and by the authority.
    const TXMLTypedValueSource titleAsNumber = [](TField *f, const QDomElement &fe, QVariant &value) {
        // A title that is no number has no place in the integer column: it is left out.
        if (f->FieldName() == QLatin1String("verlaengert_um") && fe.tagName() == QLatin1String("TitleProlongation")) {
            bool ok = false;
            // "6" is stored as 6, while a job title or "6 months" does not convert and the column
            // stays without a value.
            const int v = GetElementText(fe).trimmed().toInt(&ok);
            if (ok)
                value = v;
            // True in both cases, so that the builder does not try to convert the title itself and
            // stumble over it.
            return true;
        }
        return false;
    };
    // The two kinds differ in element, description, value rules, table and key column, and the
    // loop below treats them alike.
    const struct
    {
        const char *element;
        TDataSet *description;
        TXMLTypedValueSource source;
        const char *table;
        const char *key;
    } prolongations[] = {
        {"ProlongationEmployer", wqry_prolongationemployer, checked(), "kv.qs_z_tat", "taetigkeit_id"},
        {"ProlongationAuthority", wqry_prolongationauthority, checked(titleAsNumber), "kv.qs_z_vrl",
         "verlaeng_id"},
    };
    for (const auto &kind : prolongations)
        for (const QDomElement &p : childElements(e, QLatin1String(kind.element))) {
            QStringList c;
            QVariantList v;
            if (!BuildXMLInsertValues(m_description.get(), kind.description, p, kind.source, c, v))
                continue;
            const QString table = QLatin1String(kind.table);
            c = QStringList{QLatin1String(kind.key), QStringLiteral("zeugnis_id")} + c;
            // The braces evaluate from left to right, and nextKey is reached only after the test
            // for empty rows, so a prolongation without values uses up no key.
            v = QVariantList{nextKey(table), cert.zeugnis_id} + v;
            m_inserts->run(table, c, v);
        }
    // Set after the last row of the certificate, so the state speaks for the pieces and
    // prolongations too.
    cert.state |= cstInserted;
    AddImportedCertType(m_root, cert);
}

// Hands out consecutive keys per table. If the key table gives 41 for the first row, the next ones
// are 42 and 43 without a further query, and storeLastKeys then records 43.
int Tm_qs_xml_cert_dm::nextKey(const QString &table)
{
    // The first key of a table comes from the key table as always; the apply
    // step holds the write lock, so the following ones are counted on and the
    // key table is brought up to the last one when the step ends.
    auto it = m_lastKeys.find(table);
    if (it == m_lastKeys.end())
        it = m_lastKeys.insert(table, GetPrimaryKey(table));
    else
        ++it.value();
    return it.value();
}

// Brings the key table up to the highest keys handed out, so that the next key taken from it does
// not collide with a row of this import.
void Tm_qs_xml_cert_dm::storeLastKeys()
{
    for (auto it = m_lastKeys.cbegin(); it != m_lastKeys.cend(); ++it) {
        QString owner, name;
        // The key table is searched by the table's name without its owner, whereas m_lastKeys is
        // keyed by the full name.
        SplitTableName(it.key(), owner, name);
        // The condition on maxid only lets the stored number rise. A table whose counter already
        // stands at or above the value is left alone.
        exec(QStringLiteral("UPDATE kv.qs_keysv SET maxid=") + QString::number(it.value())
             + QStringLiteral(" WHERE table_name=") + SQLStr(name) + QStringLiteral(" AND maxid<")
             + QString::number(it.value()));
    }
    m_lastKeys.clear();
}

// Gives a number that is in use neither in the database nor earlier in this file, and reserves it
// at once, before the row is written.
QString Tm_qs_xml_cert_dm::uniqueTestNumber(const QString &number)
{
    // As the database compares: without regard to case. The number itself when
    // free, else "_1", "_2", ... appended while the result fits the column.
    constexpr int kWidth = 50;
    constexpr int kMaxTries = 100000;
    QString candidate = number;
    for (int tries = 0; tries < kMaxTries; ++tries) {
        if (!m_testNumbers.contains(candidate.toCaseFolded())) {
            // Without this, two certificates with the same number in one file would both find it
            // free.
            m_testNumbers.insert(candidate.toCaseFolded());
            return candidate;
        }
        // Happens once, on the first collision. With "77" taken, the candidate becomes "77_0" and
        // is raised at once to "77_1", then to "77_2" and so on. A number too long for the suffix
        // goes on to the increment without it.
        if (tries == 0 && candidate.size() + 2 < kWidth)
            candidate += QStringLiteral("_0");
        // Receives the column's width as its limit. When it reports that it cannot go on, the
        // search ends in the exception below.
        if (!IncTrailingNumber(candidate, kWidth))
            break;
    }
    throw EDatabaseError(LangText(QStringLiteral("Für die Prüfnummer %1 ist keine freie Nummer mehr zu finden."),
                                  QStringLiteral("No free test number can be found for %1."))
                             .arg(number.left(kWidth)));
}

// Entry point of the import. With a file name that file is read directly, without one the user is
// asked. The types of the certificates handled are returned in types, and the result says whether
// there were any.
bool ImportCertificatesXML(QWidget *owner, const QString &certType, TCardXMLImport *prepared, quint8 options,
                           const QString &fileName, QStringList &types)
{
    // Stands in when the caller passes no tree of its own. With a prepared tree the results stay
    // visible to the caller afterwards.
    TCardXMLImport fresh;
    TCardXMLImport &root = prepared ? *prepared : fresh;
    // The dialog is skipped only for a prepared tree, and only when the option does not ask for
    // it.
    const bool applyOnly = prepared && !(options & ciShowDialogForPrepared);
    root.requestedType = certType;
    root.options = options;
    Tm_qs_xml_cert_dm dm(nullptr, root, applyOnly);
    dm.DialogOwner = owner;
    if (fileName.isEmpty())
        dm.SelectAndImport();
    else
        dm.ImportFile(fileName);
    // Success is read from the types collected in the tree and not from ImportFile's result. An
    // import that ran through but handled no certificate therefore gives false.
    types = root.importedTypes;
    return !types.isEmpty();
}
