/*
 * Gives the calculators their common ground: Init stores the rows and splits the joint text, the
 * read and write helpers then work on whichever test piece m_piece selects, and errors gather
 * until GetErrors hands them out. Check-only mode is enforced inside the write helpers, so range
 * code need not ask for it. The static range routines turn a tested value into the text of its
 * range and touch no member. Translations are cached in the object; Init resets neither them nor
 * the errors, so one object serves one calculation.
 */
#include "welding/qualification/TGeltungCalculator.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlFloatText.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"

#include <cmath>

// Both outputs are emptied first, so a blank text leaves no old values behind. In "T FW" the
// second character is a blank, which gives "T" and "FW"; only two characters are taken for the
// joint, so text after them is dropped.
void SplitNahtart(const QString &nahtart, const QString &halbzeug, QString &productForm, QString &joint)
{
    const QString text = nahtart.trimmed();
    productForm.clear();
    joint.clear();
    if (text.isEmpty())
        return;
    // Has to come before the split below, which would read a bare "BW" as product form "B".
    if (text.compare(QLatin1String("BW"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("FW"), Qt::CaseInsensitive) == 0) {
        productForm = halbzeug.trimmed();
        joint = text;
        return;
    }
    productForm = text.left(1);
    if (text.size() > 1 && text.at(1) == QLatin1Char(' '))
        joint = text.mid(2, 2).trimmed();
    else
        joint = text;
}

int RoundFieldNumber(double value)
{
    // The cast alone would cut 2.9 down to 2, so the rounding comes first.
    return int(std::round(value));
}

QString DesignationNumber(double value)
{
    QString text = FloatToTextF(value, TkvcFloatFormat::Fixed, 15, 1, QLatin1Char(','));
    // The text is already rounded to one decimal here, so 12.96 arrives as "13,0" and loses its
    // ending. Testing the number itself for a whole value would miss this case.
    if (text.endsWith(QLatin1String(",0")))
        text.chop(2);
    // A small negative value such as -0.04 can round to "-0,0"; the sign shows up alone only after
    // the ending has been cut, hence the order.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QStringList SplitPositions(const QString &positions)
{
    QStringList result;
    for (const QString &p : positions.split(QLatin1Char('/'))) {
        const QString t = p.trimmed();
        // "PA/ PF/" gives "PA" and "PF"; the empty piece behind the last slash is dropped.
        if (!t.isEmpty())
            result << t;
    }
    return result;
}

namespace {

// The position table of the older rules (EN 287-1 of 1992/1997 and the AD
// rules); `not1992` rows do not exist in the 1992 edition.
struct OldPositionRow
{
    // False stands for pipe, just as false in `butt` stands for a fillet weld.
    bool plate;
    bool butt;
    const char *tested;
    const char *range;
    bool not1992;
};

// Plate or pipe, butt or fillet and the tested position together form the key, and no key occurs
// twice, so the order of the rows does not matter. A second row with the same key would be reached
// only if the first is skipped for the 1992 edition.
const OldPositionRow kOldPositions[] = {
    {true, true, "PA", "PA, PB", false},
    {true, true, "PC", "PA, PB, PC", false},
    {true, true, "PG", "PG", false},
    {true, true, "PF", "PA, PB, PF", false},
    {true, true, "PE", "PA, PB, PC, PD, PE, PF", false},
    {true, false, "PA", "PA", false},
    {true, false, "PB", "PA, PB", false},
    {true, false, "PG", "PG", false},
    {true, false, "PF", "PA, PB, PF", false},
    {true, false, "PD", "PA, PB, PD, PF", false},
    {false, true, "PA", "PA, PB", false},
    {false, true, "PG", "PG", false},
    {false, true, "PF", "PA, PB, PD, PE, PF", false},
    {false, true, "PC", "PA, PB, PC", false},
    {false, true, "H-L045", "PA, PB, PC, PD, PE, PF, H-L045", false},
    {false, true, "J-L045", "PG, J-L045", true},
    {false, false, "PB", "PA, PB", false},
    {false, false, "PG", "PG", false},
    {false, false, "PF", "PA, PB, PD, PF", false},
    {false, false, "PD", "PD", false},
    {false, false, "PA", "PA", true},
};

} // namespace

TGeltungCalculator::TGeltungCalculator() = default;
TGeltungCalculator::~TGeltungCalculator() = default;

void TGeltungCalculator::Init(TDataSet *input1, TDataSet *output1, TDataSet *input2, TDataSet *output2, bool withFlux,
                              bool checkOnly)
{
    m_input1 = input1;
    m_output1 = output1;
    m_input2 = input2;
    m_output2 = output2;
    m_withFlux = withFlux;
    m_checkOnly = checkOnly;
    // Has to be set, together with the datasets, before the fields are read below: FieldText goes
    // through CurrentInput, which picks the row by m_piece. The standard, product form and joint
    // therefore come from test piece 1; a calculator that moves on to piece 2 has to split that
    // row's text itself.
    m_piece = 1;
    m_page = 0;
    m_standard = FieldText(QStringLiteral("zeug_regelwerk"));
    SplitNahtart(FieldText(QStringLiteral("zeugnis_nahtart")), FieldText(QStringLiteral("halbzeug")), m_productForm,
                 m_joint);
}

// False has two meanings: the query did not open, and the three texts are untouched, or the
// material has no group, and its number and name are filled in all the same for use in a message.
bool TGeltungCalculator::LoadMaterialGroups(int materialId, QString &group, QString &number, QString &name)
{
    TDataSet *q = nullptr;
    if (!OpenNewQuery(
            q, nullptr,
            QStringLiteral("SELECT gruppe_en287,werkstoff_nr,bezeichnung FROM kv.qs_stoff WHERE werkstoff_id=")
                + QString::number(materialId),
            nullptr, kooReraise))
        return false;
    // OpenNewQuery hands over a raw pointer; taking ownership at once frees the query on each
    // return and when a field access throws.
    std::unique_ptr<TDataSet> owned(q);
    group = q->FieldByName(QStringLiteral("gruppe_en287"))->AsString();
    number = q->FieldByName(QStringLiteral("werkstoff_nr"))->AsString();
    name = q->FieldByName(QStringLiteral("bezeichnung"))->AsString();
    return !group.isEmpty();
}

// The list is created with the first error, so a null list means none so far. The first field that
// is named stays the error field, even if earlier messages had none; page -1 leaves the page as it
// is.
void TGeltungCalculator::AddError(const QString &message, const QString &field, int page)
{
    if (!m_errors)
        m_errors = std::make_unique<QStringList>();
    m_errors->append(message);
    if (m_errorField.isEmpty() && !field.isEmpty())
        m_errorField = field;
    if (page != -1)
        m_page = page;
}

void TGeltungCalculator::GetErrors(QString &text, QString &field, int &page) const
{
    text = m_errors ? m_errors->join(QStringLiteral("\r\n")) : QString();
    field = m_errorField;
    page = m_page;
}

// --- product form and joint ------------------------------------------------------------

bool TGeltungCalculator::IsPlateForm(const QString &productForm)
{
    // The form may be the single character cut from the joint text or the header's longer
    // `halbzeug` text, hence the three spellings. Unlike the joint, they are compared with regard
    // to case.
    return productForm == QLatin1String("P") || productForm == QLatin1String("Blech")
           || productForm == QLatin1String("P=Blech");
}

bool TGeltungCalculator::IsPipeForm(const QString &productForm)
{
    return productForm == QLatin1String("T") || productForm == QLatin1String("Rohr")
           || productForm == QLatin1String("T=Rohr");
}

bool TGeltungCalculator::IsButtWeldJoint(const QString &joint)
{
    return joint.compare(QLatin1String("BW"), Qt::CaseInsensitive) == 0
           || joint.compare(QLatin1String("Stumpfnaht"), Qt::CaseInsensitive) == 0;
}

bool TGeltungCalculator::IsFilletWeldJoint(const QString &joint)
{
    return joint.compare(QLatin1String("FW"), Qt::CaseInsensitive) == 0
           || joint.compare(QLatin1String("Kehlnaht"), Qt::CaseInsensitive) == 0;
}

// --- fields ---------------------------------------------------------------------------------

TField *TGeltungCalculator::InputField(const QString &name) const
{
    TDataSet *ds = CurrentInput();
    return ds ? ds->FindField(name) : nullptr;
}

TField *TGeltungCalculator::OutputField(const QString &name) const
{
    TDataSet *ds = CurrentOutput();
    return ds ? ds->FindField(name) : nullptr;
}

bool TGeltungCalculator::ReadString(const QString &name, QString &value) const
{
    // A null or missing field leaves `value` alone, so a caller can set a default beforehand and
    // ignore the result.
    TField *f = InputField(name);
    if (!f || f->IsNull())
        return false;
    value = f->AsString();
    return true;
}

bool TGeltungCalculator::ReadInteger(const QString &name, int &value) const
{
    TField *f = InputField(name);
    if (!f || f->IsNull())
        return false;
    // A column of a floating type is rounded by the rule of RoundFieldNumber, so 3.5 reads as 4
    // and does not depend on how AsInteger would convert it.
    if (IsFloatFieldType(f->DataType()))
        value = RoundFieldNumber(f->AsFloat());
    else
        value = f->AsInteger();
    return true;
}

bool TGeltungCalculator::ReadFloat(const QString &name, double &value) const
{
    TField *f = InputField(name);
    if (!f || f->IsNull())
        return false;
    value = f->AsFloat();
    return true;
}

QString TGeltungCalculator::FieldText(const QString &name) const
{
    QString text;
    ReadString(name, text);
    return text;
}

void TGeltungCalculator::WriteString(const QString &name, const QString &value)
{
    if (m_checkOnly)
        return;
    TField *f = OutputField(name);
    if (!f)
        return;
    // A text longer than the column is cut here, before it reaches the field: at width 10 a text
    // of 14 characters loses its last 4. Size 0 counts as no known width, and the text is then
    // written whole.
    if (IsStringFieldType(f->DataType()) && f->Size() > 0 && value.size() > f->Size())
        f->SetAsString(value.left(f->Size()));
    else
        f->SetAsString(value);
}

void TGeltungCalculator::WriteFloat(const QString &name, double value)
{
    if (m_checkOnly)
        return;
    if (TField *f = OutputField(name))
        f->SetAsFloat(value);
}

void TGeltungCalculator::ClearField(const QString &name)
{
    if (m_checkOnly)
        return;
    if (TField *f = OutputField(name))
        f->Clear();
}

void TGeltungCalculator::WriteUpperBound(const QString &name, double value)
{
    if (value > 0)
        WriteFloat(name, value);
    else
        ClearField(name);
}

QString TGeltungCalculator::FieldTextOf(TDataSet *dataSet, const QString &name)
{
    TField *f = dataSet ? dataSet->FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

QString TGeltungCalculator::AbortMessage(const std::exception &e)
{
    // The library's Exception is tried first because it carries its message as a QString and knows
    // its class name; other exceptions offer only what(), read as UTF-8.
    QString text;
    if (const auto *pe = dynamic_cast<const Exception *>(&e))
        text = pe->Message().trimmed().isEmpty() ? pe->ClassName() : pe->Message();
    else
        text = QString::fromUtf8(e.what());
    if (text.trimmed().isEmpty())
        text = QStringLiteral("unbekannter Fehler");
    return QStringLiteral("Berechnung abgebrochen: ") + text;
}

void TGeltungCalculator::AddAbortError(const std::exception &e)
{
    const QString message = AbortMessage(e);
    WriteLog(message, 1);
    // No field and no page are given, so those of an earlier error remain in force.
    AddError(message, QString());
}

bool TGeltungCalculator::FieldExists(const QString &name) const
{
    // Asks the output row of the current piece, not the input row, so it tells whether a write can
    // land.
    return OutputField(name) != nullptr;
}

namespace {

// Every note a calculator writes into the remark.
const QStringList &calculatedNotes()
{
    // Notes are recognised in stored remarks by these very texts, double blanks included. If a
    // wording changes, remarks written with the former one are no longer cleaned unless that text
    // stays in the list.
    static const QStringList notes = {
        QStringLiteral("AD HP schließt nicht die Werkstoffgruppen  4, 5, 6, 9.1  ein."),
        QStringLiteral("AD HP schließt W-Gruppe 9.2 und 9.3 nur ein, wenn SZW der W-Gruppen 8 oder 10 genutzt werden."),
        QStringLiteral("Werkstoffeinschränkung siehe Pkt. 3.1.2.2 des AD-Merkblattes HP 3 (05/96)."),
    };
    return notes;
}

const QString kHintField = QStringLiteral("hinweis");
// A note cut at the column's width is still recognised by this many
// characters of its beginning.
constexpr int kShortestCutNote = 10;

} // namespace

QString TGeltungCalculator::WithoutCalculatedNote(const QString &hint)
{
    for (const QString &note : calculatedNotes()) {
        // Tries the whole note first and then ever shorter beginnings, because a narrow column may
        // have cut it. "Kunde AD HP schli" matches at length 11, "Kunde " remains, and the
        // separating blank is taken off to give "Kunde". The longest match has to win, or part of
        // the note would be left in the user's text.
        for (int length = note.size(); length >= kShortestCutNote; --length) {
            if (!hint.endsWith(QStringView(note).left(length)))
                continue;
            const QString before = hint.left(hint.size() - length);
            // The note stands alone or after the user's text and a blank.
            if (before.isEmpty() || before.endsWith(QLatin1Char(' ')))
                return before.trimmed().isEmpty() ? QString() : before.chopped(1);
            // A full note is taken out even when the text ran into it.
            if (length == note.size())
                return before;
        }
    }
    return hint;
}

void TGeltungCalculator::AppendCalculatedNote(const QString &note)
{
    if (m_checkOnly || note.isEmpty())
        return;
    TField *f = OutputField(kHintField);
    if (!f)
        return;
    // The former note is stripped before the new one is added, so repeated calculations do not
    // pile up notes.
    const QString own = WithoutCalculatedNote(f->IsNull() ? QString() : f->AsString());
    if (own.isEmpty()) {
        WriteString(kHintField, note);
        return;
    }
    // Too little room behind the user's text for a recognisable note: the
    // user's text wins.
    if (IsStringFieldType(f->DataType()) && f->Size() > 0 && f->Size() - own.size() - 1 < kShortestCutNote)
        return;
    // One character goes to the blank between the texts. In a column of 40, a user text of 29
    // leaves exactly the 10 characters needed and the note is written, cut by WriteString; with 30
    // only 9 are left and nothing is written.
    WriteString(kHintField, own + QLatin1Char(' ') + note);
}

void TGeltungCalculator::RemoveCalculatedNote(TDataSet *output)
{
    TField *f = output ? output->FindField(kHintField) : nullptr;
    if (!f || f->IsNull())
        return;
    const QString hint = f->AsString();
    const QString own = WithoutCalculatedNote(hint);
    // Compared before the row is put into edit mode, so a remark without a note does not open an
    // edit.
    if (own == hint)
        return;
    if (!output->IsEditing())
        output->Edit();
    // A remark that held nothing but the note becomes null again, not an empty text.
    if (own.isEmpty())
        f->Clear();
    else
        f->SetAsString(own);
}

// --- range routines ---------------------------------------------------------------------

QString TGeltungCalculator::JointRange(const QString &joint)
{
    // A butt weld also covers fillet welds, but not the other way round. Other joints give an
    // empty text.
    if (IsButtWeldJoint(joint))
        return QStringLiteral("BW, FW");
    if (IsFilletWeldJoint(joint))
        return QStringLiteral("FW");
    return QString();
}

QString TGeltungCalculator::ProductFormRange(const QString &productForm)
{
    if (IsPlateForm(productForm))
        return QStringLiteral("P");
    // A pipe covers plate as well, while a plate covers only plate here; PlatePipeDiameter
    // supplies the diameter from which a plate reaches pipes.
    if (IsPipeForm(productForm))
        return QStringLiteral("P, T");
    return QString();
}

// Each detail is known in two spellings, with a blank or a hyphen, and both lead to the same
// range. For an unknown detail the result is false and `range` keeps its former value.
bool TGeltungCalculator::WeldDetailsRange(const QString &details, QString &range)
{
    struct Row
    {
        const char *a, *b, *range;
    };
    static const Row rows[] = {
        {"ss mb", "ss-mb", "ss mb, bs gg"}, {"ss nb", "ss-nb", "ss mb, ss nb, bs gg, bs ng"},
        {"bs gg", "bs-gg", "ss mb, bs gg"}, {"bs ng", "bs-ng", "ss mb, bs gg, bs ng"},
        {"ss gb", "ss-gb", "ss gb"},
    };
    for (const Row &r : rows)
        if (details == QLatin1String(r.a) || details == QLatin1String(r.b)) {
            range = QString::fromLatin1(r.range);
            return true;
        }
    return false;
}

QString TGeltungCalculator::GasRange(const QString &gas)
{
    // Only this exact text has a range of its own; other gases get the general wording, and no gas
    // gives no range.
    if (gas == QLatin1String("DIN 32526"))
        return QStringLiteral("R,I");
    return gas.isEmpty() ? QString() : QStringLiteral("gleichartige Schutzgase");
}

QString TGeltungCalculator::FluxRange(const QString &flux)
{
    return flux.isEmpty() ? QString() : QStringLiteral("gleichartige Pulver");
}

QString TGeltungCalculator::AuxiliariesRange(const QString &auxiliaries)
{
    return auxiliaries.isEmpty() ? QString() : QStringLiteral("gleichartige Hilfsstoffe");
}

void TGeltungCalculator::MergeRangeList(const QString &accumulated, const QString &added, QString &result)
{
    result = accumulated;
    if (!added.isEmpty())
        for (const QString &item : added.split(QStringLiteral(", ")))
            if (!accumulated.contains(item))
                result += QStringLiteral(", ") + item;
    // With nothing accumulated, the first item added brings its separator along: "PA, PB" is built
    // as ", PA, PB" and loses the first two characters here.
    if (result.startsWith(QStringLiteral(", ")))
        result.remove(0, 2);
}

// Each branch sets all three outputs, so nothing is left over from an earlier call. The code may
// differ from the type: "RB" gives code "A". Only "B" carries a separate root note, and "S" leaves
// the text with the root note empty. An unknown type gets the general wording in all three, the
// code included.
void TGeltungCalculator::FillerRangeAD(const QString &type, QString &range, QString &rangeWithRoot, QString &code)
{
    if (type == QLatin1String("A") || type == QLatin1String("RA")) {
        range = rangeWithRoot = QStringLiteral("A, RA");
        code = QStringLiteral("A");
    } else if (type == QLatin1String("B")) {
        range = QStringLiteral("A, B, R, RA, RB, RC, RR");
        rangeWithRoot = QStringLiteral("Wurzel: B; Rest: A,B,R,RA,RB,RC,RR");
        code = QStringLiteral("B");
    } else if (type == QLatin1String("C")) {
        range = rangeWithRoot = code = QStringLiteral("C");
    } else if (type == QLatin1String("R") || type == QLatin1String("RB") || type == QLatin1String("RC")
               || type == QLatin1String("RR")) {
        range = rangeWithRoot = QStringLiteral("A, R, RA, RB, RC, RR");
        code = QStringLiteral("A");
    } else if (type == QLatin1String("S")) {
        range = code = QStringLiteral("S");
        rangeWithRoot.clear();
    } else if (type == QLatin1String("nm")) {
        range = rangeWithRoot = code = QStringLiteral("nm");
    } else if (!type.isEmpty()) {
        range = rangeWithRoot = code = QStringLiteral("gleichartige Schweißzusätze");
    } else {
        range.clear();
        rangeWithRoot.clear();
        code.clear();
    }
}

// False means that the product form is neither plate nor pipe or that the position has no row. A
// joint that is neither butt nor fillet returns true with an empty range, so callers have to look
// at both. One position is expected per call: "PA/PF" matches no row and has to be split first.
bool TGeltungCalculator::PositionRangeOld(const QString &edition, const QString &productForm, const QString &joint,
                                          const QString &position, QString &range)
{
    range.clear();
    const bool plate = IsPlateForm(productForm);
    if (!plate && !IsPipeForm(productForm))
        return false;
    const bool butt = IsButtWeldJoint(joint);
    if (!butt && !IsFilletWeldJoint(joint))
        return true;
    const bool is1992 = edition == QLatin1String("1992");
    for (const OldPositionRow &r : kOldPositions) {
        if (r.plate != plate || r.butt != butt || position != QLatin1String(r.tested))
            continue;
        // "J-L045" on a butt-welded pipe is thus not found for "1992", while another edition gets
        // "PG, J-L045".
        if (r.not1992 && is1992)
            continue;
        range = QString::fromLatin1(r.range);
        return true;
    }
    return false;
}

double TGeltungCalculator::PlatePipeDiameter(const QString &positions)
{
    const QStringList tested = SplitPositions(positions);
    // Without this test an empty list would pass the loop unchallenged and get the smaller limit
    // of 150. "PA/PC" gives 150, while "PA/PF" stops at PF with 500.
    if (tested.isEmpty())
        return 500;
    for (const QString &p : tested)
        if (p != QLatin1String("PA") && p != QLatin1String("PC"))
            return 500;
    return 150;
}

// --- translation --------------------------------------------------------------------------

QString TGeltungCalculator::CategoryDescription(const QString &category)
{
    // This key has two parts where Translate uses three, so both can share one cache.
    const QString key = QStringLiteral("K_KATEGORIE\x1F") + category;
    auto it = m_translations.constFind(key);
    if (it != m_translations.constEnd())
        return it->text;
    TkvcDBFramework *fw = nullptr;
    QString text;
    if (GetKvcDBFramework(fw, nullptr) && fw)
        GetSQLString(QStringLiteral("SELECT uebersetzung FROM ") + fw->CategTableName()
                         + QStringLiteral(" WHERE begriff=") + SQLStr(category)
                         + QStringLiteral(" AND sprache='DE' AND kategorie='K_KATEGORIE'"),
                     text, scoReraise);
    // An installation without the description row still names the category.
    if (text.isEmpty())
        text = category;
    // The fallback is stored too, so a category without a description is queried only once.
    m_translations.insert(key, {text, true});
    return text;
}

bool TGeltungCalculator::Translate(const QString &term, const QString &category, const QString &language,
                                   const QString &errorField, QString &result)
{
    result.clear();
    // An empty term has nothing to translate and counts as success, so optional fields cause no
    // error.
    if (term.isEmpty())
        return true;
    // The separator keeps the parts from running together, so that "AB" with "C" and "A" with "BC"
    // stay different keys.
    const QString key = category + QLatin1Char('\x1F') + language + QLatin1Char('\x1F') + term;
    auto it = m_translations.constFind(key);
    // Holds a copy, not a reference into the hash, because CategoryDescription may insert into the
    // same hash later on.
    TTranslation t;
    if (it != m_translations.constEnd()) {
        t = *it;
    } else {
        TkvcDBFramework *fw = nullptr;
        if (GetKvcDBFramework(fw, nullptr) && fw)
            t.found =
                GetSQLString(QStringLiteral("SELECT uebersetzung FROM ") + fw->CategTableName()
                                 + QStringLiteral(" WHERE begriff=") + SQLStr(term) + QStringLiteral(" AND sprache=")
                                 + SQLStr(language) + QStringLiteral(" AND kategorie=") + SQLStr(category),
                             t.text, scoReraise);
        // Misses are cached as well, which also covers a framework that could not be obtained. If
        // the query throws, this line is not reached and nothing is stored.
        m_translations.insert(key, t);
    }
    if (t.found) {
        result = t.text;
        return true;
    }
    result = term;
    // The message depends on the call and not on the cache: each miss with an error field adds
    // one, so a repeated question for the same term should leave the field empty. The arguments
    // are filled in together, so a "%3" inside a term is not replaced again.
    if (!errorField.isEmpty())
        AddError(QStringLiteral("Es fehlt eine %1-Bezeichnung für %2!\r\nBitte den Eintrag unter Kennzeichenpflege "
                                "in der Kategorie %3 ergänzen.")
                     .arg(language, term, CategoryDescription(category)),
                 errorField);
    return false;
}
