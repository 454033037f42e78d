/*
 * Works out what a welder's qualification test covers under EN 287-1, EN ISO 9606-2 or AD 2000,
 * and writes the ranges back to the certificate fields. Static rule functions turn one tested
 * value into a qualified range using tables and formulas, while the member functions read fields,
 * call those rules and report errors. Calculate drives a run: CheckHeader settles standard,
 * product form and material group, then CalcRanges and BuildDesignation run for the first test
 * piece and, if a second one names a process, again for that. The member functions share m_page,
 * m_piece, the joint, the material range and the thickness limits of both pieces, so they depend
 * on this order. A thickness or diameter limit of 0 means that no limit is set on that side.
 */
#include "welding/qualification/TGeltungCalculator2004.h"

#include "common2/core/utlStdLib.h"
#include "common2/db/utlFloatText.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/DB.h"
#include "platform/vcl/SysUtils.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Tested group, qualified groups, the third column (a copy of the second).
const QStringList &groupsISO15608()
{
    // Built once on the first call and then kept for the life of the program, so the returned
    // reference stays valid for callers.
    static const QStringList table = [] {
        struct Block
        {
            // Each of these groups gets a row of its own with the same qualified text, so
            // subgroups must be listed one by one. A bare "1" or "9" has no row and is therefore
            // not found.
            QStringList tested;
            const char *qualified;
        };
        const Block blocks[] = {
            {{"1.1", "1.2", "1.4"}, "1.1, 1.2, 1.4"},
            {{"1.3", "2", "2.1", "2.2", "3", "3.1", "3.2", "3.3", "9.1"}, "1, 2, 3, 9.1, 11"},
            {{"4", "4.1", "4.2", "5", "5.1", "5.2", "5.3", "5.4", "6", "6.1", "6.2", "6.3", "6.4", "7", "7.1", "7.2",
              "7.3"},
             "1, 2, 3, 4, 5, 6, 7, 9.1, 11"},
            {{"8", "8.1", "8.2", "8.3", "10", "10.1", "10.2"}, "8, 9.2, 9.3, 10"},
            {{"9.2", "9.3"}, "1.1, 1.2, 1.4, 9.2, 9.3"},
            {{"11", "11.1", "11.2"}, "1, 11"},
        };
        // The blocks are flattened into three consecutive strings per tested group, the layout
        // LookupMaterialGroup hands to FindTextTriple. Tested "1.2", for example, becomes "1.2",
        // "1.1, 1.2, 1.4", "1.1, 1.2, 1.4". Adding or dropping a string in this loop would shift
        // every later triple.
        QStringList t;
        for (const Block &b : blocks)
            for (const QString &g : b.tested)
                t << g << QString::fromLatin1(b.qualified) << QString::fromLatin1(b.qualified);
        return t;
    }();
    return table;
}

// The aluminium counterpart for EN ISO 9606-2, with the same three-string layout. Its groups 21 to
// 26 do not overlap the other table, so a steel group looked up here is not found and CheckHeader
// reports it.
const QStringList &groupsISO9606_2()
{
    static const QStringList table = [] {
        struct Block
        {
            QStringList tested;
            const char *qualified;
        };
        const Block blocks[] = {
            {{"21", "22", "22.1", "22.2", "22.3", "22.4"}, "21, 22"},
            {{"23", "23.1", "23.2"}, "21, 22, 23"},
            {{"24", "24.1", "24.2", "25"}, "24, 25"},
            {{"26"}, "24, 25, 26"},
        };
        // The third string stays empty here, but it must still be added to keep the step of three.
        QStringList t;
        for (const Block &b : blocks)
            for (const QString &g : b.tested)
                t << g << QString::fromLatin1(b.qualified) << QString();
        return t;
    }();
    return table;
}

// One row of the position tables. `from500Iso` is the EN ISO 9606-2 value,
// `from500En` the EN 287-1 value of the pipes-from-500-mm column.
struct PositionRow
{
    // True for a plate test piece, false for a pipe. Together with butt and tested it forms the
    // key of a row.
    bool plate;
    // True for a butt weld, false for a fillet weld.
    bool butt;
    const char *tested;
    const char *range;
    // Positions that a plate test also covers on pipes from 150 mm. CalcRanges writes them next to
    // the diameter 150. Empty in the pipe rows, where the diameter range is worked out from the
    // tested diameter instead.
    const char *from150;
    const char *from500Iso;
    const char *from500En;
    // Marks a row that counts only under EN 287-1. Under EN ISO 9606-2 PositionRange skips it, and
    // the position is then reported as not permitted.
    bool en287Only;
};

// No two rows share the same plate, butt and tested values, so the first match is the only one and
// the row order is free. A missing combination is itself a rule: there is no butt weld row for PB
// or PD, so testing a butt weld in those positions is an error.
const PositionRow kPositions[] = {
    {true, true, "PA", "PA, PB", "PA, PB", "", "", false},
    {true, true, "PC", "PA, PB, PC", "PA, PB, PC", "", "", false},
    {true, true, "PE", "PA, PB, PC, PD, PE, PF", "PA, PB, PC", "PD, PE, PF", "PF", false},
    {true, true, "PF", "PA, PB, PF", "PA, PB", "PF", "", false},
    {true, true, "PG", "PG", "", "PG", "", false},
    {true, false, "PA", "PA, PB", "PA, PB", "", "", false},
    {true, false, "PB", "PA, PB", "PA, PB", "", "", false},
    {true, false, "PC", "PA, PC", "PA, PC", "", "", false},
    {true, false, "PD", "PA, PB, PC, PD, PE, PF", "PA, PB", "PD, PF", "PD, PF", false},
    {true, false, "PE", "PA, PB, PC, PD, PE, PF", "PA, PB, PC", "PD, PE, PF", "PF", false},
    {true, false, "PF", "PA, PB, PF", "PA, PB", "PF", "", false},
    {true, false, "PG", "PG", "", "PG", "", false},
    {false, true, "PA", "PA, PB", "", "", "", false},
    {false, true, "PC", "PA, PB, PC", "", "", "", false},
    {false, true, "PE", "PA, PB, PC, PD, PE, PF", "", "", "", false},
    {false, true, "PF", "PA, PB, PD, PE, PF", "", "", "", false},
    {false, true, "PG", "PG", "", "", "", false},
    {false, true, "H-L045", "PA, PB, PC, PD, PE, PF, H-L045", "", "", "", false},
    {false, true, "J-L045", "PA, PB, PC, PD, PE, PG, J-L045", "", "", "", true},
    {false, false, "PA", "PA, PB", "", "", "", false},
    {false, false, "PB", "PA, PB", "", "", "", false},
    {false, false, "PC", "PA, PC", "", "", "", false},
    {false, false, "PD", "PA, PB, PD, PE, PF", "", "", "", false},
    {false, false, "PE", "PA, PB, PC, PD, PE, PF", "", "", "", false},
    {false, false, "PF", "PA, PB, PF", "", "", "", false},
    {false, false, "PG", "PG", "", "", "", false},
};

// Compares the whole value, not a part of it, and does not trim, so callers have to pass trimmed
// text.
bool inList(const QString &value, std::initializer_list<const char *> list, Qt::CaseSensitivity cs)
{
    for (const char *item : list)
        if (value.compare(QLatin1String(item), cs) == 0)
            return true;
    return false;
}

bool typeIn(const QString &type, std::initializer_list<const char *> list)
{
    return inList(type, list, Qt::CaseInsensitive);
}

// Fixed notation with one decimal and a decimal comma, so 2.5 becomes "2,5". Used for the rejected
// thickness in the error text.
QString germanFixed1(double value)
{
    return FloatToTextF(value, TkvcFloatFormat::Fixed, 15, 1, QLatin1Char(','));
}

// General notation with at most five significant digits and a decimal comma, for the limits in
// range texts.
QString germanGeneral5(double value)
{
    return FloatToTextF(value, TkvcFloatFormat::General, 5, 0, QLatin1Char(','));
}

// The unused slots default to null and are tested before the comparison, so one to three codes can
// be passed.
bool isOneOf(const QString &process, const char *a, const char *b = nullptr, const char *c = nullptr)
{
    return process == QLatin1String(a) || (b && process == QLatin1String(b)) || (c && process == QLatin1String(c));
}

} // namespace

// --- the rule set ------------------------------------------------------------------------------

bool TGeltungCalculator2004::IsEN287_1(const QString &standard)
{
    // A substring test, so an edition suffix as in "EN 287-1:1992" does no harm. CheckHeader
    // relies on this, because it leaves such a standard text unchanged.
    return standard.contains(QLatin1String("EN 287-1")) || standard.contains(QLatin1String("EN287-1"));
}

bool TGeltungCalculator2004::IsISO9606_2(const QString &standard)
{
    return standard.contains(QLatin1String("9606-2"));
}

bool TGeltungCalculator2004::IsAD2000(const QString &standard)
{
    // The dot with a question mark allows one arbitrary character or none between the two parts,
    // so "AD 2000", "AD-2000" and "ad2000" all match. The expression is static so that it is
    // compiled only once.
    static const QRegularExpression re(QStringLiteral("AD.?2000"), QRegularExpression::CaseInsensitiveOption);
    return re.match(standard).hasMatch();
}

// The order of the tests decides when a text names more than one standard: "AD 2000 / EN 287-1"
// counts as EN 287-1. Text that matches none gives None.
TRuleSet2004 TGeltungCalculator2004::RuleSetOf(const QString &standard)
{
    if (IsEN287_1(standard))
        return TRuleSet2004::EN287_1;
    if (IsISO9606_2(standard))
        return TRuleSet2004::ISO9606_2;
    if (IsAD2000(standard))
        return TRuleSet2004::AD2000;
    return TRuleSet2004::None;
}

// --- the rule tables -----------------------------------------------------------------------------

bool TGeltungCalculator2004::LookupMaterialGroup(TRuleSet2004 rules, const QString &group, QString &qualified,
                                                 QString &second)
{
    // Only EN ISO 9606-2 has its own table. EN 287-1, AD 2000 and None all share the ISO 15608
    // groups.
    const QStringList &table = rules == TRuleSet2004::ISO9606_2 ? groupsISO9606_2() : groupsISO15608();
    // The second argument is the index of the last string, not the number of strings or rows.
    return FindTextTriple(table, int(table.size()) - 1, group.trimmed(), qualified, second);
}

QString TGeltungCalculator2004::ProductFormRangeByDiameter(TRuleSet2004 rules, const QString &productForm, int diameter)
{
    // The diameter plays no part for plates. Under EN 287-1 the "P" given here is only
    // provisional, since CalcRanges replaces it with "P, T" in its last step.
    if (IsPlateForm(productForm))
        return rules == TRuleSet2004::ISO9606_2 ? QStringLiteral("P, T") : QStringLiteral("P");
    if (IsPipeForm(productForm)) {
        if (rules == TRuleSet2004::AD2000)
            return QStringLiteral("P, T");
        // The limit of 25 mm belongs to the small pipes: a test at 25 qualifies pipes only, a test
        // at 26 qualifies pipes and plates.
        return diameter <= 25 ? QStringLiteral("T") : QStringLiteral("T, P");
    }
    return QString();
}

// Expects a single process code. A combination such as "111/141" would fail as a whole, so
// CalcRanges splits it first and checks each side.
bool TGeltungCalculator2004::IsAllowedProcess(const QString &process)
{
    return inList(process, {"111", "114", "121", "125", "131", "135", "136", "137", "141", "15", "311"},
                  Qt::CaseSensitive);
}

// The type is matched within the branch of its process, since the same letter means different
// ranges: "B" covers the rutile and acid types under 111 but the flux-cored types under 136. The
// typeIn lists ignore case, whereas the direct comparisons need the exact spelling.
QString TGeltungCalculator2004::FillerRange287(const QString &type, const QString &process, bool hasType)
{
    // Tested before the process, because welding without filler covers only itself whatever the
    // process is.
    if (type == QLatin1String("nm"))
        return QStringLiteral("nm");
    if (process == QLatin1String("111")) {
        if (typeIn(type, {"A", "RA", "RB", "RC", "RR", "R"}))
            return QStringLiteral("A, RA, RB, RC, RR, R");
        if (type == QLatin1String("B"))
            return QStringLiteral("B, A, RA, RB, RC, RR, R");
        if (type == QLatin1String("C"))
            return QStringLiteral("C");
    } else if (process == QLatin1String("114")) {
        if (typeIn(type, {"R", "P", "V", "W", "Y", "Z"}))
            return QStringLiteral("R, P, V, W, Y, Z");
    } else if (process == QLatin1String("131") || process == QLatin1String("135")) {
        if (type == QLatin1String("S"))
            return QStringLiteral("S, M");
    } else if (process == QLatin1String("136")) {
        if (type == QLatin1String("M"))
            return QStringLiteral("S, M");
        if (type == QLatin1String("B"))
            return QStringLiteral("B, R, P, V, W, Y, Z");
        if (typeIn(type, {"R", "P", "V", "W", "Y", "Z"}))
            return QStringLiteral("R, P, V, W, Y, Z");
    } else if (process == QLatin1String("141")) {
        if (typeIn(type, {"S", "M"}))
            return QStringLiteral("S, M, nm");
    } else if (process == QLatin1String("311")) {
        if (type == QLatin1String("S"))
            return QStringLiteral("S, nm");
    }
    // Reached by every combination without a rule of its own, such as type "M" with process 131. A
    // given type then yields the general phrase for similar fillers, and no type yields an empty
    // range.
    return hasType ? QStringLiteral("gleichartige Schweißzusätze") : QString();
}

// Unlike the EN 287-1 rule this one does not depend on the process. Each known type covers only
// itself.
QString TGeltungCalculator2004::FillerRange9606_2(const QString &type, bool hasType)
{
    if (type == QLatin1String("S"))
        return QStringLiteral("S");
    if (type == QLatin1String("nm"))
        return QStringLiteral("nm");
    return hasType ? QStringLiteral("gleichartige Schweißzusätze") : QString();
}

// Returns false when the position is not permitted, which makes the caller report an error. The
// three outputs are cleared first, so they hold nothing from an earlier position when no row
// matches.
bool TGeltungCalculator2004::PositionRange(TRuleSet2004 rules, const QString &productForm, const QString &joint,
                                           const QString &position, QString &range, QString &from150, QString &from500)
{
    range.clear();
    from150.clear();
    from500.clear();
    const bool plate = IsPlateForm(productForm);
    if (!plate && !IsPipeForm(productForm))
        return false;
    const bool butt = IsButtWeldJoint(joint);
    // An unknown joint counts as success with empty ranges. CalcRanges has already reported the
    // joint by then, and false would add a misleading position error for each tested position.
    if (!butt && !IsFilletWeldJoint(joint))
        return true;
    const bool en287 = rules == TRuleSet2004::EN287_1;
    for (const PositionRow &r : kPositions) {
        if (r.plate != plate || r.butt != butt || position != QLatin1String(r.tested))
            continue;
        if (r.en287Only && !en287)
            continue;
        range = QString::fromLatin1(r.range);
        from150 = QString::fromLatin1(r.from150);
        // The one column that differs between the two standards. A plate butt weld in PE gives
        // "PD, PE, PF" for large pipes under EN ISO 9606-2, but only "PF" under EN 287-1.
        from500 = QString::fromLatin1(en287 ? r.from500En : r.from500Iso);
        return true;
    }
    return false;
}

// Returns whether the details are known for the joint. For a butt weld the range also names the
// fillet weld layers it covers: "ss nb" gives "ss nb, ss mb, bs (FW: sl, ml)".
bool TGeltungCalculator2004::WeldDetailsRange2004(const QString &joint, const QString &details, const QString &process,
                                                  QString &range, const QString &layerTechnique)
{
    // The details are checked without regard to case, so they are mapped so too.
    const QString d = details.trimmed().toLower();
    range.clear();
    bool found = false;
    if (IsButtWeldJoint(joint)) {
        if (d == QLatin1String("ss nb") || d == QLatin1String("ss-nb"))
            range = QStringLiteral("ss nb, ss mb, bs");
        else if (d == QLatin1String("ss mb") || d == QLatin1String("ss-mb") || d == QLatin1String("bs"))
            range = QStringLiteral("ss mb, bs");
        else if (d == QLatin1String("sl"))
            range = QStringLiteral("sl");
        else if (d == QLatin1String("ml"))
            range = QStringLiteral("sl, ml");
        // Taken before the process suffix is added, so that the suffix cannot make unknown details
        // look known.
        found = !range.isEmpty();
        if (found)
            range += QStringLiteral(" (FW: sl, ml)");
    } else if (IsFilletWeldJoint(joint)) {
        if (d == QLatin1String("sl"))
            range = QStringLiteral("sl");
        else if (d == QLatin1String("ml"))
            range = QStringLiteral("sl, ml");
        found = !range.isEmpty();
    }
    // For process 311 the welding direction, rw or lw, is added from the layer field. Any other
    // layer text adds nothing.
    if (process == QLatin1String("311")) {
        const QString layer = layerTechnique.trimmed().toLower();
        if (layer == QLatin1String("rw"))
            range += QStringLiteral(", rw");
        else if (layer == QLatin1String("lw"))
            range += QStringLiteral(", lw");
    }
    return found;
}

// Sets the qualified thickness range for the tested thickness t, which CalcRanges has already
// checked to be above 0. When to stays 0 the range is open upwards. Both limits stay 0 for an
// unknown joint and for the rule sets without a formula here.
void TGeltungCalculator2004::ThicknessRange(TRuleSet2004 rules, const QString &joint, double t, bool gasWelding,
                                            double &from, double &to)
{
    from = 0;
    to = 0;
    const bool butt = IsButtWeldJoint(joint);
    const bool fillet = IsFilletWeldJoint(joint);
    switch (rules) {
    case TRuleSet2004::ISO9606_2:
        if (butt) {
            // A test at 4 mm covers 2 to 8 mm. At exactly 6 mm it covers 3 to 12 mm, and above
            // that the range starts at 6 mm with no upper limit.
            if (t <= 6) {
                from = 0.5 * t;
                to = 2 * t;
            } else {
                from = 6;
            }
        } else if (fillet) {
            // A thin fillet weld covers its own thickness up to 3 mm, so 2 mm gives 2 to 3 mm.
            // From 3 mm on only the lower limit remains.
            if (t < 3) {
                from = t;
                to = 3;
            } else {
                from = 3;
            }
        }
        break;
    case TRuleSet2004::EN287_1: {
        // Gas welding gets the smaller upper limit. A 10 mm butt weld covers 3 to 20 mm, but with
        // gas welding only 3 to 15 mm. The factor has no effect on fillet welds or above 12 mm.
        const double factor = gasWelding ? 1.5 : 2.0;
        if (butt) {
            if (t < 3) {
                from = t;
                to = factor * t;
            } else if (t <= 12) {
                // The lower limit is fixed from here on, and 12 mm still belongs to this step: it
                // gives 3 to 24 mm, while 13 mm gives 5 mm and upwards.
                from = 3;
                to = factor * t;
            } else {
                from = 5;
            }
        } else if (fillet) {
            if (t < 3) {
                from = t;
                to = 3;
            } else {
                from = 3;
            }
        }
        break;
    }
    case TRuleSet2004::AD2000:
    case TRuleSet2004::None: break;
    }
}

void TGeltungCalculator2004::DiameterRange(TRuleSet2004 rules, const QString &joint, double d, double &from, double &to)
{
    from = 0;
    to = 0;
    if ((rules == TRuleSet2004::EN287_1 || rules == TRuleSet2004::ISO9606_2)
        && (IsButtWeldJoint(joint) || IsFilletWeldJoint(joint))) {
        // Small pipes cover their own diameter up to twice its size, so 20 gives 20 to 40. Above
        // 25 the range has no upper limit and to stays 0.
        if (d <= 25) {
            from = d;
            to = 2 * d;
        } else {
            // Half the diameter, but never below 25: a test at 40 starts at 25 and not at 20, a
            // test at 100 starts at 50.
            from = std::max(0.5 * d, 25.0);
        }
    }
}

// Treats 0 as a missing limit, matching ThicknessRange. Limits 2 and 8 give "2 - 8", 6 and 0 give
// ">= 6", and two zeros give an empty text.
QString TGeltungCalculator2004::ThicknessRangeText(double from, double to)
{
    if (from > 0 && to > 0)
        return germanGeneral5(from) + QStringLiteral(" - ") + germanGeneral5(to);
    if (from > 0)
        return QStringLiteral(">= ") + germanGeneral5(from);
    if (to > 0)
        return QStringLiteral("<= ") + germanGeneral5(to);
    return QString();
}

// --- the calculation ---------------------------------------------------------------------------

bool TGeltungCalculator2004::LoadMaterialGroups(int materialId, QString &group, QString &number, QString &name)
{
    TDataSet *q = nullptr;
    if (!OpenNewQuery(q, nullptr,
                      QStringLiteral("SELECT gruppe_en287,gruppe_en2004,werkstoff_nr,bezeichnung FROM ")
                          + QStringLiteral("kv.qs_stoff") + QStringLiteral(" WHERE werkstoff_id=")
                          + QString::number(materialId),
                      nullptr, kooReraise))
        return false;
    // Takes ownership of the data set, so it is freed on every way out of the function, including
    // an exception from a field access.
    std::unique_ptr<TDataSet> owned(q);
    const TRuleSet2004 rules = RuleSet();
    // The material table holds two groupings. The rule set in force at the time of the call picks
    // the column: AD 2000 uses the older one, the other two standards use gruppe_en2004.
    const bool en2004 = rules == TRuleSet2004::EN287_1 || rules == TRuleSet2004::ISO9606_2;
    group = q->FieldByName(en2004 ? QStringLiteral("gruppe_en2004") : QStringLiteral("gruppe_en287"))->AsString();
    number = q->FieldByName(QStringLiteral("werkstoff_nr"))->AsString();
    name = q->FieldByName(QStringLiteral("bezeichnung"))->AsString();
    // A material without a group counts as not found, though number and name have already been
    // filled in.
    return !group.isEmpty();
}

void TGeltungCalculator2004::CheckHeader()
{
    // Standard and edition.
    if (m_standard.isEmpty()) {
        AddError(QStringLiteral("Geben Sie ein Regelwerk ein!"), QStringLiteral("zeug_regelwerk"));
    } else {
        const int colon = m_standard.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            // The text after the colon is the edition. Only 1992 is kept; any other is reported
            // and replaced by 1997, which is also the default without a colon. CalcRanges passes
            // the edition on to PositionRangeOld for AD 2000.
            m_edition = m_standard.mid(colon + 1).trimmed();
            if (m_edition != QLatin1String("1992")) {
                AddError(QStringLiteral("Die Ausgabe %1 ist in der Berechnungsvorschrift nicht berücksichtigt!")
                             .arg(m_edition),
                         QString());
                m_edition = QStringLiteral("1997");
            }
        } else {
            m_edition = QStringLiteral("1997");
        }
        // The standard is brought to a form the later steps can classify. An unknown one is
        // reported, but the run goes on as EN 287-1, so the user still sees the remaining errors
        // and ranges.
        if (!IsEN287_1(m_standard)) {
            if (IsISO9606_2(m_standard)) {
                m_standard = QStringLiteral("EN ISO 9606-2");
            } else if (!IsAD2000(m_standard)) {
                AddError(QStringLiteral("Eingabe %1 ist für das Regelwerk nicht zulässig!\r\nBerechnung wird nach "
                                        "EN 287-1 fortgeführt.")
                             .arg(m_standard),
                         QString());
                m_standard = QStringLiteral("EN 287-1");
            }
        }
    }

    // Product form.
    if (m_productForm.isEmpty()) {
        AddError(QStringLiteral("Geben Sie ein Halbzeug ein!"), QStringLiteral("halbzeug"));
    } else {
        QString code;
        Translate(m_productForm, kCategHalbzeug, kLangEN287, QStringLiteral("halbzeug"), code);
        // From here on the member holds the translated code instead of the entered text. The plate
        // and pipe tests below and the rules called by CalcRanges work on this code.
        m_productForm = code;
        if (!IsPlate() && !IsPipe())
            AddError(QStringLiteral("Eingabe ist für das Halbzeug nicht zulässig!\r\nBerechnung abgebrochen."),
                     QStringLiteral("halbzeug"));
    }

    // Material group.
    const TRuleSet2004 rules = RuleSet();
    const QString group = FieldText(QStringLiteral("werkstoff_gruppe")).trimmed();
    QString qualified, second;
    if (LookupMaterialGroup(rules, group, qualified, second)) {
        // Kept in a member because the header is checked only once; Calculate writes the same
        // range again for the second test piece.
        m_materialRange = qualified;
        WriteString(QStringLiteral("gb_werkstoffgr"), qualified);
    } else if (rules == TRuleSet2004::ISO9606_2) {
        AddError(QStringLiteral("Für die Schweißerprüfung nach EN ISO 9606-2\r\ndürfen nur Werkstoffe aus der Gruppe "
                                "21 bis 26 gewählt werden."),
                 QStringLiteral("werkstoff_1"));
    } else {
        AddError(QStringLiteral("Für die Schweißerprüfung nach %1\r\ndürfen nur Werkstoffe aus der Gruppe 1 - 11 "
                                "gewählt werden.")
                     .arg(m_standard),
                 QStringLiteral("werkstoff_1"));
    }

    if (rules == TRuleSet2004::AD2000) {
        QString note;
        // Matches by prefix, so subgroups such as 7.1 or 10.2 get the note of their main group.
        // Other groups pass an empty note.
        if (group.startsWith(QLatin1Char('7')))
            note = QStringLiteral("AD HP schließt nicht die Werkstoffgruppen  4, 5, 6, 9.1  ein.");
        else if (group.startsWith(QLatin1Char('8')) || group.startsWith(QLatin1String("10")))
            note = QStringLiteral("AD HP schließt W-Gruppe 9.2 und 9.3 nur ein, wenn SZW der W-Gruppen 8 oder 10 "
                                  "genutzt werden.");
        AppendCalculatedNote(note);
    }
}

bool TGeltungCalculator2004::Calculate()
{
    // Page 0 stands for the header, pages 1 and 2 for the two test pieces. m_piece selects the
    // slot in which CalcRanges stores its process and thickness limits.
    m_page = 0;
    m_piece = 1;
    try {
        CheckHeader();

        m_page = 1;
        // False means that a required value was missing or not permitted, so the designation is
        // not built and the second piece is not calculated. Errors that CalcRanges can work around
        // do not stop the run here; they show up in the final HasErrors.
        if (!CalcRanges())
            return false;
        BuildDesignation();

        // The second test piece is optional and counts as present only when its process is filled
        // in.
        if (m_input2 && !FieldTextOf(m_input2, QStringLiteral("prozess")).isEmpty()) {
            m_page = 2;
            m_piece = 2;
            if (!m_materialRange.isEmpty())
                WriteString(QStringLiteral("gb_werkstoffgr"), m_materialRange);
            if (!CalcRanges())
                return false;
            BuildDesignation();
            // Has to come last, since it combines the thickness limits of both runs.
            WriteCombinedRemark();
        }
    } catch (const std::exception &e) {
        AddAbortError(e);
        return false;
    }
    // A run that reached the end still counts as failed if errors were collected on the way, even
    // though its ranges have been written.
    return !HasErrors();
}

void TGeltungCalculator2004::WriteCombinedRemark()
{
    const TRuleSet2004 rules = RuleSet();
    if (rules != TRuleSet2004::EN287_1 && rules != TRuleSet2004::ISO9606_2)
        return;
    const QString p1 = FieldTextOf(m_input1, QStringLiteral("prozess"));
    const QString p2 = FieldTextOf(m_input2, QStringLiteral("prozess"));
    // Two pieces welded with the same process get no combined remark.
    if (p1 == p2)
        return;
    // The ranges of this run, not what the output rows held before.
    const double from = std::min(m_thickFrom[0], m_thickFrom[1]);
    // A single open range makes the combined one open. Ranges of 2 to 8 and 3 to 20 give "2 - 20",
    // but if either upper limit is 0 the text becomes ">= 2". A plain maximum would wrongly close
    // the range.
    const double to = (m_thickTo[0] > 0 && m_thickTo[1] > 0) ? std::max(m_thickTo[0], m_thickTo[1]) : 0.0;
    WriteString(QStringLiteral("gb_dicke_rem"),
                p1 + QLatin1Char('/') + p2 + QStringLiteral(": ") + ThicknessRangeText(from, to));
}

// Runs the steps for the current test piece in a fixed order. Up to the filler types, errors are
// collected and the work goes on, so one run can show several of them. From the weld details on, a
// missing or wrong value returns false at once, because the later limits need it.
bool TGeltungCalculator2004::CalcRanges()
{
    const TRuleSet2004 rules = RuleSet();
    const bool en287 = rules == TRuleSet2004::EN287_1;
    const bool iso2 = rules == TRuleSet2004::ISO9606_2;
    const bool ad = rules == TRuleSet2004::AD2000;
    const int idx = m_piece == 2 ? 1 : 0;

    // 1. Joint of this test piece.
    {
        QString form;
        // Sets m_joint, which the steps for joint, positions, weld details, thickness and diameter
        // all depend on, so it has to run first.
        SplitNahtart(FieldText(QStringLiteral("zeugnis_nahtart")), FieldText(QStringLiteral("halbzeug")), form,
                     m_joint);
    }

    // 2. Process.
    QString process1, process2;
    bool twoProcesses = false;
    const QString prozess = FieldText(QStringLiteral("prozess"));
    const QString fProzess = QStringLiteral("prozess");
    if (prozess.isEmpty()) {
        AddError(QStringLiteral("Geben Sie ein Schweißverfahren ein!"), fProzess);
    } else {
        QString code;
        Translate(prozess, kCategProzess, kLangEN287, fProzess, code);
        // One piece may be welded with two processes, written as "141/111". Both sides must then
        // be filled, so "141/" is an error.
        const int slash = code.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            twoProcesses = true;
            process1 = code.left(slash).trimmed();
            process2 = code.mid(slash + 1).trimmed();
        } else {
            process1 = code.trimmed();
        }
        if (process1.isEmpty() || (twoProcesses && process2.isEmpty())) {
            AddError(QStringLiteral("Es fehlt eine Bezeichnung des Schweißverfahren nach EN 287 !"), fProzess);
        } else {
            for (const QString &p : twoProcesses ? QStringList{process1, process2} : QStringList{process1})
                if (!IsAllowedProcess(p))
                    AddError(QStringLiteral("Für das Schweißverfahren %1 ist die Norm nicht ausgelegt!").arg(p),
                             fProzess);
        }
    }
    m_process[idx] = process1;
    // Either side being gas welding is enough to apply the smaller thickness factor later.
    const bool any311 = process1 == QLatin1String("311") || process2 == QLatin1String("311");

    // 3. Product forms by the tested diameter.
    {
        // Stays 0 if no diameter can be read. That is harmless for plates, and for pipes a missing
        // diameter is reported in step 12.
        int d = 0;
        ReadInteger(QStringLiteral("durchmesser"), d);
        WriteString(QStringLiteral("gb_halbzeug"), ProductFormRangeByDiameter(rules, m_productForm, d));
    }

    // 4. Joint.
    const QString fNaht = QStringLiteral("zeugnis_nahtart");
    if (m_joint.isEmpty())
        AddError(QStringLiteral("Geben Sie eine Nahtart ein!"), fNaht);
    else if (!IsButtWeld() && !IsFilletWeld())
        AddError(
            QStringLiteral("Eingabe %1 ist für die Nahtart nicht zulässig!\r\nBerechnung abgebrochen.").arg(m_joint),
            fNaht);
    else
        WriteString(QStringLiteral("gb_nahtart"), JointRange(m_joint));

    // 5. AD 2000: the fracture test is compulsory for the gas-shielded processes.
    if (ad && IsButtWeld()) {
        const bool needsFracture =
            isOneOf(process1, "135", "131", "311") || (twoProcesses && isOneOf(process2, "135", "131", "311"));
        int fracture = 0;
        ReadInteger(QStringLiteral("bruchprf_jn"), fracture);
        if (needsFracture && fracture < 1) {
            AddError(QStringLiteral("Wenn AD HP3 -Zeugnis und Schweißverfahren %1 ist die Bruchprüfung Pflicht!")
                         .arg(process1),
                     QStringLiteral("bruchprf_jn"));
            m_page = 3;
        }
    }

    // 6. Positions; the bands for pipes merge what every tested position gives.
    const QString positions = FieldText(QStringLiteral("schwposition"));
    QString list150, list500;
    if (positions.trimmed().isEmpty()) {
        AddError(QStringLiteral("Geben Sie eine Schweißposition ein!"), QStringLiteral("schwposition"));
    } else {
        const QStringList tested = SplitPositions(positions);
        QString result;
        // Several positions may be tested on one piece, and their ranges are united. A position
        // that is not permitted is reported and left out, while the others still count.
        for (const QString &pos : tested) {
            QString range, p150, p500;
            bool known = false;
            if (en287 || iso2)
                known = PositionRange(rules, m_productForm, m_joint, pos, range, p150, p500);
            else if (ad)
                known = PositionRangeOld(m_edition, m_productForm, m_joint, pos, range);
            if (!known) {
                AddError(QStringLiteral("Die Schweißposition %1 ist für die Nahtart %2 und das Halbzeug %3 nicht "
                                        "zulässig!")
                             .arg(pos, m_joint, m_productForm),
                         QStringLiteral("schwposition"));
                continue;
            }
            QString merged;
            MergeRangeList(result, range, merged);
            result = merged;
            MergeRangeList(list150, p150, merged);
            list150 = merged;
            MergeRangeList(list500, p500, merged);
            list500 = merged;
        }
        const QSet<QString> testedSet(tested.begin(), tested.end());
        // Testing a pipe in exactly PF and PC, in either order, also qualifies the inclined
        // position. For a butt weld PF gives PA, PB, PD, PE, PF and PC adds itself, which is every
        // other position in the H-L045 row. A third tested position switches this off.
        if (testedSet == QSet<QString>{QStringLiteral("PF"), QStringLiteral("PC")} && tested.size() == 2
            && (en287 || iso2) && IsPipe())
            result += QStringLiteral(", H-L045");
        WriteString(QStringLiteral("gb_schwposition"), result);
    }

    // 7. Filler type.
    const QString fillerType = FieldText(QStringLiteral("szw_gruppe")).trimmed();

    // 8. Processes qualified.
    {
        QString g1 = process1, g2 = process2;
        if (en287) {
            const bool pair135136 = twoProcesses
                                    && ((process1 == QLatin1String("135") && process2 == QLatin1String("136"))
                                        || (process1 == QLatin1String("136") && process2 == QLatin1String("135")));
            // Solid wire under 135 and metal-cored wire under 136 qualify each other, so 135 with
            // "S" gives "135, 136 (nur M)". When the piece was welded with both, the result
            // already names both and the addition is left out.
            if (!pair135136) {
                if (process1 == QLatin1String("135") && fillerType == QLatin1String("S"))
                    g1 = QStringLiteral("135, 136 (nur M)");
                else if (process1 == QLatin1String("136") && fillerType == QLatin1String("M"))
                    g1 = QStringLiteral("136, 135 (nur S)");
            }
        } else if (iso2) {
            const QString current = FieldText(QStringLiteral("stromart")).trimmed();
            // For EN ISO 9606-2 the type of current is part of the TIG qualification, so 141 with
            // DC is written as "141 DC". Other processes stay unchanged.
            if (current == QLatin1String("AC") || current == QLatin1String("DC")) {
                if (g1 == QLatin1String("141"))
                    g1 += QLatin1Char(' ') + current;
                if (g2 == QLatin1String("141"))
                    g2 += QLatin1Char(' ') + current;
            }
        }
        WriteString(QStringLiteral("gb_prozess"), twoProcesses ? g1 + QLatin1Char('/') + g2 : g1);
    }

    // 9. Filler types qualified.
    if (en287) {
        // With two processes the filler range follows the first one.
        WriteString(QStringLiteral("gb_szw_1"), FillerRange287(fillerType, process1, !fillerType.isEmpty()));
    } else if (iso2) {
        WriteString(QStringLiteral("gb_szw_1"), FillerRange9606_2(fillerType, !fillerType.isEmpty()));
    } else if (ad) {
        QString range, withRoot, code;
        FillerRangeAD(fillerType, range, withRoot, code);
        // Of the three results only the one including the root is written.
        WriteString(QStringLiteral("gb_szw_1"), withRoot);
    }

    // 10. Weld details.
    const QString details = FieldText(QStringLiteral("badsicherung")).trimmed();
    const QString fDetails = QStringLiteral("badsicherung");
    if (details.isEmpty()) {
        AddError(QStringLiteral("Geben Sie Schweißnahteinzelheiten ein!"), fDetails);
        return false;
    }
    if (en287 || iso2) {
        // This check comes before the range is worked out, so WeldDetailsRange2004 only gets
        // details it knows for this joint.
        const bool allowed = (IsButtWeld() && typeIn(details, {"ss mb", "ss-mb", "ss nb", "ss-nb", "bs"}))
                             || (IsFilletWeld() && typeIn(details, {"sl", "ml"}));
        if (!allowed) {
            AddError(QStringLiteral("Die Schweißnahteinzelheiten %1 sind für die Nahtart %2 nicht zulässig!")
                         .arg(details, m_joint),
                     fDetails);
            return false;
        }
        QString range;
        WeldDetailsRange2004(m_joint, details, process1, range, FieldText(QStringLiteral("lagenaufbau")));
        WriteString(QStringLiteral("gb_badsicherung"), range);
    } else if (ad && IsButtWeld()) {
        // Welding from both sides is accepted for plates only; pipes are limited to the
        // single-sided entries.
        const bool allowed = IsPlate() ? typeIn(details, {"ss mb", "ss-mb", "ss nb", "ss-nb", "ss gb", "ss-gb", "bs gg",
                                                          "bs-gg", "bs ng", "bs-ng"})
                                       : typeIn(details, {"ss mb", "ss-mb", "ss nb", "ss-nb", "ss gb", "ss-gb"});
        if (!allowed) {
            AddError(QStringLiteral("Die Schweißnahteinzelheiten %1 sind für die Nahtart %2 und das Halbzeug %3 "
                                    "nicht zulässig!")
                         .arg(details, m_joint, m_productForm),
                     fDetails);
            return false;
        }
        QString range;
        WeldDetailsRange(details.toLower(), range);
        WriteString(QStringLiteral("gb_badsicherung"), range);
    } else if (ad && !IsFilletWeld()) {
        AddError(QStringLiteral("Die Schweißnahteinzelheiten %1 sind für die Nahtart %2 und das Halbzeug %3 "
                                "nicht zulässig!")
                     .arg(details, m_joint, m_productForm),
                 fDetails);
        return false;
    }

    // 11. Thickness.
    double t = 0;
    if (!ReadFloat(QStringLiteral("dicke"), t)) {
        AddError(QStringLiteral("Sie haben keinen Wert für die Dicke eingegeben!"), QStringLiteral("dicke"));
        return false;
    }
    if (t <= 0) {
        AddError(QStringLiteral("Eingabe %1 ist für die Dicke nicht zulässig!").arg(germanFixed1(t)),
                 QStringLiteral("dicke"));
        return false;
    }
    double from = 0, to = 0;
    ThicknessRange(rules, m_joint, t, any311, from, to);
    // Stored per test piece for WriteCombinedRemark.
    m_thickFrom[idx] = from;
    m_thickTo[idx] = to;
    WriteFloat(QStringLiteral("gb_dicke_von"), from);
    if (to > 0)
        WriteFloat(QStringLiteral("gb_dicke_bis"), to);

    // 12. Diameter.
    if (!IsPlate()) {
        double d = 0;
        if (!ReadFloat(QStringLiteral("durchmesser"), d)) {
            AddError(QStringLiteral("Sie haben keinen Wert für die Durchmesser eingegeben!"),
                     QStringLiteral("durchmesser"));
            return false;
        }
        // A pipe cannot be thinner than its own wall, so this catches swapped or mistyped values.
        if (d < t) {
            AddError(QStringLiteral("Durchmesser soll größer als die Dicke sein!"), QStringLiteral("durchmesser"));
            return false;
        }
        double dFrom = 0, dTo = 0;
        DiameterRange(rules, m_joint, d, dFrom, dTo);
        WriteFloat(QStringLiteral("gb_durchm_von"), dFrom);
        if (dTo > 0)
            WriteFloat(QStringLiteral("gb_durchm_bis"), dTo);
    } else if (en287 || iso2) {
        // A plate test also covers larger pipes, so this replaces the product form written in step
        // 3. The diameter fields then describe bands, each with its own positions, instead of a
        // range from a tested diameter.
        WriteString(QStringLiteral("gb_halbzeug"), QStringLiteral("P, T"));
        ClearField(QStringLiteral("gb_durchm_bis"));
        ClearField(QStringLiteral("gb_durchm_rem"));
        ClearField(QStringLiteral("gb_durchm2_bis"));
        // A band without positions is not written. Under EN ISO 9606-2 a plate tested in PG fills
        // only the 500 mm band, and under EN 287-1 it fills neither.
        if (!list150.isEmpty()) {
            WriteFloat(QStringLiteral("gb_durchm_von"), 150);
            WriteString(QStringLiteral("gb_durchm_rem"), list150);
        }
        if (!list500.isEmpty()) {
            WriteFloat(QStringLiteral("gb_durchm2_von"), 500);
            WriteString(QStringLiteral("gb_durchm2_rem"), list500);
        }
    }
    return true;
}

// Joins standard, process, product form, joint, material group, filler, thickness, diameter and
// the optional details with blanks, in that order. It needs the members that CheckHeader and
// CalcRanges have set, so it runs only after CalcRanges succeeded.
void TGeltungCalculator2004::BuildDesignation()
{
    QStringList parts;
    switch (RuleSet()) {
    // Uses the fixed name, so an edition such as ":1992" in m_standard does not get into the
    // designation. AD 2000 keeps the text as entered.
    case TRuleSet2004::EN287_1: parts << QStringLiteral("EN 287-1"); break;
    case TRuleSet2004::ISO9606_2: parts << QStringLiteral("EN ISO 9606-2"); break;
    default: parts << m_standard; break;
    }
    QString text;
    Translate(FieldText(QStringLiteral("prozess")), kCategProzess, kLangEN287, QString(), text);
    parts << text;
    Translate(m_productForm, kCategHalbzeug, kLangEN287, QString(), text);
    parts << text;
    parts << m_joint;
    parts << FieldText(QStringLiteral("werkstoff_gruppe"));
    const QString filler = FieldText(QStringLiteral("szw_gruppe"));
    // An empty filler is written as "nm", so its place in the designation is never blank.
    parts << (filler.isEmpty() ? QStringLiteral("nm") : filler);
    double t = 0;
    ReadFloat(QStringLiteral("dicke"), t);
    parts << QStringLiteral("t") + DesignationNumber(t);
    // The diameter part exists only for pieces that are not plates, which shortens the plate
    // designation by one element.
    if (!IsPlate()) {
        double d = 0;
        ReadFloat(QStringLiteral("durchmesser"), d);
        parts << QStringLiteral("D") + DesignationNumber(d);
    }
    for (const char *name : {"schwposition", "badsicherung", "lagenaufbau"}) {
        const QString value = FieldText(QString::fromLatin1(name));
        if (!value.isEmpty())
            parts << value;
    }
    // Cut to 60 characters, so a long designation loses its last parts first, beginning with the
    // layer details.
    WriteString(QStringLiteral("zeugnis_bez"), parts.join(QLatin1Char(' ')).left(60));
}
