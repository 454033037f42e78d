/*
 * Works out what a welding test under one of three standards qualifies and writes it to the fields
 * whose names begin with gb_, together with a designation text. Calculate drives the whole:
 * CheckHeader settles the standard, product form and material group, then CalcRanges and
 * BuildDesignation run for the first test piece and, if the second input names a process, once
 * more for the second. The rules are constant tables and static functions, while m_standard,
 * m_productForm and m_joint carry state between the steps. CheckHeader must run first, since it
 * replaces the product form by its code, and CalcRanges before BuildDesignation, since it sets the
 * joint.
 */
#include "welding/qualification/TGeltungCalculator9606_3_4.h"

#include "common2/core/utlStdLib.h"
#include "common2/db/utlFloatText.h"

#include <algorithm>

namespace {

// Makes the flat cell list of a table, row after row. Rows are marked by nothing but their length,
// so a cell left out would shift all that follow; an empty cell has to be written as "".
QStringList cells(std::initializer_list<const char *> list)
{
    QStringList t;
    for (const char *c : list)
        t << QString::fromLatin1(c);
    return t;
}

// EN ISO 9606-4: tested group, qualified groups, an unused third column.
const QStringList &groupsISO9606_4()
{
    // Built at the first call and kept, so the returned reference stays valid. W41 is qualified by
    // a test on W41 alone: a test on W42 gives W42 to W47 and W11.
    static const QStringList table = [] {
        QStringList t;
        t << cells({"W41", "W41, W42, W43, W44, W45, W46, W47, W11", ""});
        for (const char *g : {"W42", "W43", "W44", "W45", "W46", "W47"})
            t << cells({g, "W42, W43, W44, W45, W46, W47, W11", ""});
        // A higher number does not take in all lower ones: W04 qualifies W01 and W02 but not W03.
        t << cells({"W01", "W01", "", "W02", "W01, W02", "", "W03", "W01, W02, W03", "", "W04", "W01, W02, W04", "",
                    "W11", "W11", ""});
        return t;
    }();
    return table;
}

// EN ISO 9606-5: every group qualifies all six.
const QStringList &groupsISO9606_5()
{
    static const QStringList table = [] {
        QStringList t;
        for (const char *g : {"W51", "W52", "W53", "W54", "W61", "W62"})
            t << cells({g, "W51, W52, W53, W54, W61, W62", ""});
        return t;
    }();
    return table;
}

// EN ISO 9606-3: tested group, qualified groups.
const QStringList &groupsISO9606_3()
{
    // Rows of two cells, hence LookupTextPair and not FindTextTriple. Coverage is not mutual: W31
    // qualifies W33, but W33 qualifies only itself.
    static const QStringList table = cells({"W31", "W31, W33, W34, W35", "W32", "W32, W36", "W33", "W33", "W34",
                                            "W34, W35", "W35", "W34, W35", "W36", "W32, W36"});
    return table;
}

// Filler type, qualified filler types.
const QStringList &fillerTypes()
{
    // R, RB, RC and RR have no row of their own; FillerRange deals with them after this table has
    // given nothing.
    static const QStringList table =
        cells({"A", "A, RA", "RA", "A, RA", "B", "A, B, R, RA, RB, RC, RR", "C", "C", "S", "S", "nm", "nm"});
    return table;
}

// One position allowed in a test. plate false stands for a pipe and butt false for a fillet weld;
// range is the list that goes into gb_schwposition.
struct PositionRow
{
    bool plate;
    bool butt;
    const char *tested;
    const char *range;
    // True for the PG and J-L045 rows, which PositionRange passes over under the other two
    // standards.
    bool iso4Only;
};

// Each combination of form, joint and position occurs once, so the order of the rows has no
// effect. A missing row means "not allowed": PE is listed for butt welds on plates but not for
// fillet welds on plates, and is refused there.
const PositionRow kPositions[] = {
    {true, true, "PA", "PA, PB", false},
    {true, true, "PC", "PA, PB, PC", false},
    {true, true, "PG", "PG", true},
    {true, true, "PF", "PA, PB, PF", false},
    {true, true, "PE", "PA, PB, PC, PD, PE, PF", false},
    {true, false, "PA", "PA", false},
    {true, false, "PB", "PA, PB", false},
    {true, false, "PG", "PG", true},
    {true, false, "PF", "PA, PB, PF", false},
    {true, false, "PD", "PA, PB, PD, PF", false},
    {false, true, "PA", "PA, PB", false},
    {false, true, "PG", "PG", true},
    {false, true, "PF", "PA, PB, PD, PE, PF", false},
    {false, true, "PC", "PA, PB, PC", false},
    {false, true, "J-L045", "PG, J-L045", true},
    {false, true, "H-L045", "PA, PB, PC, PD, PE, PF, H-L045", false},
    {false, false, "PA", "PA", false},
    {false, false, "PB", "PA, PB", false},
    {false, false, "PF", "PA, PB, PD, PF", false},
    {false, false, "PG", "PG", true},
};

// Compares the whole value, not a part of it, so surrounding blanks must be trimmed before.
bool inList(const QString &value, std::initializer_list<const char *> list, Qt::CaseSensitivity cs)
{
    for (const char *item : list)
        if (value.compare(QLatin1String(item), cs) == 0)
            return true;
    return false;
}

// For the German error messages: one decimal after a comma, so 12.5 reads 12,5.
QString germanFixed1(double value)
{
    return FloatToTextF(value, TkvcFloatFormat::Fixed, 15, 1, QLatin1Char(','));
}

} // namespace

// --- the standard -------------------------------------------------------------------------------

bool TGeltungCalculator9606_3_4::IsISO9606_3(const QString &standard)
{
    // A search within the text, so "DIN EN ISO 9606-3" is recognised as well, while a blank in
    // place of the hyphen is not.
    return standard.contains(QLatin1String("9606-3"));
}

bool TGeltungCalculator9606_3_4::IsISO9606_4(const QString &standard)
{
    return standard.contains(QLatin1String("9606-4"));
}

bool TGeltungCalculator9606_3_4::IsISO9606_5(const QString &standard)
{
    return standard.contains(QLatin1String("9606-5"));
}

// The first hit wins: a text naming both 9606-3 and 9606-5 is calculated after 9606-3.
TRuleSet9606 TGeltungCalculator9606_3_4::RuleSetOf(const QString &standard)
{
    if (IsISO9606_3(standard))
        return TRuleSet9606::ISO9606_3;
    if (IsISO9606_4(standard))
        return TRuleSet9606::ISO9606_4;
    if (IsISO9606_5(standard))
        return TRuleSet9606::ISO9606_5;
    return TRuleSet9606::None;
}

// --- the rule tables ------------------------------------------------------------------------------

bool TGeltungCalculator9606_3_4::LookupMaterialGroup(TRuleSet9606 rules, const QString &group, QString &qualified)
{
    // The pair lookup counts as successful when its result is not empty, the triple lookup by its
    // own return value. The latter is given the index of the last cell, not the number of cells:
    // 17 for the 18 cells of EN ISO 9606-5.
    const QString key = group.trimmed();
    QString unused;
    switch (rules) {
    case TRuleSet9606::ISO9606_3: LookupTextPair(groupsISO9606_3(), key, qualified); return !qualified.isEmpty();
    case TRuleSet9606::ISO9606_4:
        return FindTextTriple(groupsISO9606_4(), int(groupsISO9606_4().size()) - 1, key, qualified, unused);
    case TRuleSet9606::ISO9606_5:
        return FindTextTriple(groupsISO9606_5(), int(groupsISO9606_5().size()) - 1, key, qualified, unused);
    case TRuleSet9606::None: break;
    }
    // Emptied so that no text from an earlier lookup survives a failed one.
    qualified.clear();
    return false;
}

// The table is asked first, then the fixed range for R, RB, RC and RR applies, whatever their
// case. Any other text gets the general wording for similar filler metals, and an empty one an
// empty range. No filler type is refused here.
QString TGeltungCalculator9606_3_4::FillerRange(const QString &fillerType)
{
    QString range;
    LookupTextPair(fillerTypes(), fillerType, range);
    if (!range.isEmpty())
        return range;
    if (inList(fillerType, {"R", "RB", "RC", "RR"}, Qt::CaseInsensitive))
        return QStringLiteral("A, R, RA, RB, RC, RR");
    return fillerType.isEmpty() ? QString() : QStringLiteral("gleichartige Schweißzusätze");
}

// Takes one process at a time: "141/111" would fail, which is why CalcRanges splits the text and
// asks for each half.
bool TGeltungCalculator9606_3_4::IsAllowedProcess(const QString &process)
{
    return inList(process, {"111", "114", "121", "131", "135", "136", "137", "141", "15", "311"}, Qt::CaseSensitive);
}

bool TGeltungCalculator9606_3_4::PositionRange(TRuleSet9606 rules, const QString &productForm, const QString &joint,
                                               const QString &position, QString &range)
{
    // False means that the position is not allowed. True with an empty range means that the form
    // or the joint is itself unknown; CheckHeader and CalcRanges report those, and an error for
    // each position would only repeat it.
    range.clear();
    const bool plate = IsPlateForm(productForm);
    const bool butt = IsButtWeldJoint(joint);
    if ((!plate && !IsPipeForm(productForm)) || (!butt && !IsFilletWeldJoint(joint)))
        return true;
    for (const PositionRow &r : kPositions) {
        if (r.plate != plate || r.butt != butt || position != QLatin1String(r.tested))
            continue;
        // Skipping lets the loop run out, so PG under EN ISO 9606-3 ends in false like a position
        // without a row.
        if (r.iso4Only && rules != TRuleSet9606::ISO9606_4)
            continue;
        range = QString::fromLatin1(r.range);
        return true;
    }
    return false;
}

bool TGeltungCalculator9606_3_4::WeldDetailsAllowed(const QString &productForm, const QString &details)
{
    // Pipes accept only the entries beginning with ss, plates those with bs too. Both spellings,
    // with blank and with hyphen, are listed because the comparison covers the whole text.
    if (IsPlateForm(productForm))
        return inList(details.trimmed(), {"ss mb", "ss-mb", "ss nb", "ss-nb", "bs gg", "bs-gg", "bs ng", "bs-ng"},
                      Qt::CaseInsensitive);
    if (IsPipeForm(productForm))
        return inList(details.trimmed(), {"ss mb", "ss-mb", "ss nb", "ss-nb"}, Qt::CaseInsensitive);
    return false;
}

void TGeltungCalculator9606_3_4::ThicknessRange(TRuleSet9606 rules, double t, bool gasWelding, double maxThickness,
                                                double &from, double &to)
{
    // 0 in `to` stands for "no upper bound", so the branches without a limit set only `from`.
    from = 0;
    to = 0;
    switch (rules) {
    case TRuleSet9606::ISO9606_4:
        // The limits 3 and 12 belong to the lower branch: 3 gives 3 to 6, 3.5 gives 3 to 7, 12
        // gives 3 to 24, and 12.5 gives 5 upwards.
        if (t <= 3) {
            from = t;
            to = 2 * t;
        } else if (t <= 12) {
            from = 3;
            to = 2 * t;
        } else {
            from = 5;
        }
        break;
    case TRuleSet9606::ISO9606_5:
        // 2 gives 2 to 5, while 4 gives 3 upwards.
        if (t <= 3) {
            from = t;
            to = 2.5 * t;
        } else {
            from = 3;
        }
        break;
    case TRuleSet9606::ISO9606_3:
        // With gas welding the caller must have made sure that maxThickness is not below t.
        // Without it, 10 gives 5 to 15.
        if (gasWelding) {
            from = t;
            to = maxThickness;
        } else {
            from = 0.5 * t;
            to = 1.5 * t;
        }
        break;
    case TRuleSet9606::None: break;
    }
}

void TGeltungCalculator9606_3_4::DiameterRange(double d, double &from, double &to)
{
    // 25 gives 25 to 50. Above that there is no upper bound, and the lower one is half the
    // diameter but not less than 25: 40 gives 25, 100 gives 50.
    if (d <= 25) {
        from = d;
        to = 2 * d;
    } else {
        from = std::max(0.5 * d, 25.0);
        to = 0;
    }
}

// --- the calculation ---------------------------------------------------------------------------

void TGeltungCalculator9606_3_4::CheckHeader()
{
    // Replaces the text by its short form. That still contains the number, so RuleSet() gives the
    // same answer afterwards; a text that names none of the three stays as it is.
    switch (RuleSet()) {
    case TRuleSet9606::ISO9606_3: m_standard = QStringLiteral("EN ISO 9606-3"); break;
    case TRuleSet9606::ISO9606_4: m_standard = QStringLiteral("EN ISO 9606-4"); break;
    case TRuleSet9606::ISO9606_5: m_standard = QStringLiteral("EN ISO 9606-5"); break;
    case TRuleSet9606::None: break;
    }
    const TRuleSet9606 rules = RuleSet();

    // Product form.
    m_productFormTerm = m_productForm;
    const QString fForm = QStringLiteral("halbzeug");
    if (m_productForm.isEmpty()) {
        AddError(QStringLiteral("Geben Sie ein Halbzeug ein!"), fForm);
    } else {
        // The entered term has been kept in m_productFormTerm for messages and designation. From
        // here on m_productForm holds the code, on which IsPlate, IsPipe and the position table
        // depend.
        QString code;
        Translate(m_productForm, kCategHalbzeug, kLangEN287, fForm, code);
        m_productForm = code;
        if (!IsPlate() && !IsPipe())
            AddError(QStringLiteral("Eingabe %1 ist für das Halbzeug nicht zulässig!\r\nBerechnung abgebrochen.")
                         .arg(m_productFormTerm),
                     fForm);
    }
    // Must follow the translation, as it works on the code. The range is kept because Calculate
    // writes it again for the second test piece.
    m_productFormRange = ProductFormRange(m_productForm);
    WriteString(QStringLiteral("gb_halbzeug"), m_productFormRange);

    // Material group.
    const QString fGroup = QStringLiteral("werkstoff_gruppe");
    QString qualified;
    // Also kept for the second test piece, since the header is checked only once.
    if (LookupMaterialGroup(rules, FieldText(fGroup), qualified)) {
        m_materialRange = qualified;
        WriteString(QStringLiteral("gb_werkstoffgr"), qualified);
    } else if (rules == TRuleSet9606::ISO9606_4) {
        AddError(QStringLiteral("Für die Schweißerprüfung nach EN ISO 9606-4\r\ndürfen nur Werkstoffe aus der Gruppe "
                                "W 41 bis W 47 oder W 01 bis W 04 oder W 11 gewählt werden."),
                 fGroup);
    } else if (rules == TRuleSet9606::ISO9606_3) {
        AddError(QStringLiteral("Für die Schweißerprüfung nach EN ISO 9606-3\r\ndürfen nur Werkstoffe aus der Gruppe "
                                "W 31 bis W 36 gewählt werden."),
                 fGroup);
    } else {
        AddError(QStringLiteral("Für die Schweißerprüfung nach EN ISO 9606-5\r\ndürfen nur Werkstoffe aus der Gruppe "
                                "W 51 bis W 54 oder W 61, W 62 gewählt werden."),
                 fGroup);
    }
}

bool TGeltungCalculator9606_3_4::Calculate()
{
    // The page is 0 during the header check, then 1 or 2 for the test piece being calculated, and
    // m_piece follows it from 1 to 2. Both must be set before CalcRanges reads its fields.
    m_page = 0;
    m_piece = 1;
    try {
        CheckHeader();

        m_page = 1;
        // A false return leaves out the designation and the second piece. Errors that CalcRanges
        // only records do not stop it; they make the final HasErrors test fail.
        if (!CalcRanges())
            return false;
        BuildDesignation();

        // A second test piece counts as present only when it has a process. Form and material
        // ranges are written again for its page before CalcRanges, which may replace the form
        // range with "P, T".
        if (m_input2 && !FieldTextOf(m_input2, QStringLiteral("prozess")).isEmpty()) {
            m_page = 2;
            m_piece = 2;
            if (!m_materialRange.isEmpty())
                WriteString(QStringLiteral("gb_werkstoffgr"), m_materialRange);
            WriteString(QStringLiteral("gb_halbzeug"), m_productFormRange);
            if (!CalcRanges())
                return false;
            BuildDesignation();
        }
    } catch (const std::exception &e) {
        // An exception from any step becomes an error entry, so callers see a failed calculation
        // instead of the exception.
        AddAbortError(e);
        return false;
    }
    return !HasErrors();
}

bool TGeltungCalculator9606_3_4::CalcRanges()
{
    const TRuleSet9606 rules = RuleSet();

    // 1. Joint of this test piece.
    {
        // m_joint is set anew for each test piece; positions, weld details and designation all use
        // it.
        QString form;
        SplitNahtart(FieldText(QStringLiteral("zeugnis_nahtart")), FieldText(QStringLiteral("halbzeug")), form,
                     m_joint);
    }

    // 2. Process; written as translated whatever the checks find.
    const QString fProzess = QStringLiteral("prozess");
    QString process1, process2;
    bool twoProcesses = false;
    const QString prozess = FieldText(fProzess);
    if (prozess.isEmpty()) {
        AddError(QStringLiteral("Geben Sie ein Schweißverfahren ein!"), fProzess);
    } else {
        // Split at the first slash: "141/111" gives 141 and 111, "141/" gives an empty second half
        // and the message about a missing process. Each half is checked by itself, so one entry
        // can cause two errors.
        QString code;
        Translate(prozess, kCategProzess, kLangEN287, fProzess, code);
        const int slash = code.indexOf(QLatin1Char('/'));
        twoProcesses = slash >= 0;
        process1 = (twoProcesses ? code.left(slash) : code).trimmed();
        if (twoProcesses)
            process2 = code.mid(slash + 1).trimmed();
        const QString missing = QStringLiteral("Es fehlt eine Bezeichnung des Schweißverfahren nach EN 287 !");
        const QString notCovered = QStringLiteral("Für das Schweißverfahren %1 ist die Norm nicht ausgelegt!");
        if (process1.isEmpty())
            AddError(missing, fProzess);
        else if (!IsAllowedProcess(process1))
            AddError(notCovered.arg(process1), fProzess);
        if (twoProcesses && process2.isEmpty())
            AddError(missing, fProzess);
        else if (twoProcesses && !IsAllowedProcess(process2))
            AddError(notCovered.arg(process2), fProzess);
    }
    WriteString(QStringLiteral("gb_prozess"), twoProcesses ? process1 + QLatin1Char('/') + process2 : process1);
    // 311 in either half is enough to make the thickness rule that of gas welding.
    const bool gasWelding = process1 == QLatin1String("311") || (twoProcesses && process2 == QLatin1String("311"));

    // 3. Joint.
    const QString fNaht = QStringLiteral("zeugnis_nahtart");
    // Only recorded, without a return, so that the user also learns of errors in the positions.
    if (m_joint.isEmpty())
        AddError(QStringLiteral("Geben Sie eine Nahtart ein!"), fNaht);
    else if (IsButtWeld() || IsFilletWeld())
        WriteString(QStringLiteral("gb_nahtart"), JointRange(m_joint));
    else
        AddError(
            QStringLiteral("Eingabe %1 ist für die Nahtart nicht zulässig!\r\nBerechnung abgebrochen.").arg(m_joint),
            fNaht);

    // 4. Positions.
    const QString fPosition = QStringLiteral("schwposition");
    const QString positions = FieldText(fPosition);
    if (positions.trimmed().isEmpty()) {
        AddError(QStringLiteral("Geben Sie eine Schweißposition ein!"), fPosition);
    } else {
        // The ranges of all tested positions are united. For a plate butt weld PC gives "PA, PB,
        // PC" and PF gives "PA, PB, PF", so both together cover PA, PB, PC and PF. A refused
        // position is reported and left out, and the others still count.
        QString result;
        for (const QString &pos : SplitPositions(positions)) {
            QString range;
            if (!PositionRange(rules, m_productForm, m_joint, pos, range)) {
                AddError(QStringLiteral("Die Schweißposition %1 ist für die Nahtart %2 und das Halbzeug %3 nicht "
                                        "zulässig!")
                             .arg(pos, m_joint, m_productForm),
                         fPosition);
                continue;
            }
            // Merged into a separate string because result is also an input of the merge.
            QString merged;
            MergeRangeList(result, range, merged);
            result = merged;
        }
        WriteString(QStringLiteral("gb_schwposition"), result);
    }

    // 5. Filler types.
    WriteString(QStringLiteral("gb_szw_1"), FillerRange(FieldText(QStringLiteral("szw_gruppe")).trimmed()));

    // 6. Weld details.
    const QString fDetails = QStringLiteral("badsicherung");
    const QString details = FieldText(fDetails).trimmed();
    // Both joints need an entry, but only that of a butt weld is checked against the allowed list.
    // A failure ends the calculation before the thickness.
    if (IsFilletWeld() || IsButtWeld()) {
        if (details.isEmpty()) {
            AddError(QStringLiteral("Geben Sie Schweißnahteinzelheiten ein!"), fDetails);
            return false;
        }
        if (IsButtWeld() && !WeldDetailsAllowed(m_productForm, details)) {
            AddError(QStringLiteral("Die Schweißnahteinzelheiten %1 sind für die Nahtart %2 und das Halbzeug %3 "
                                    "nicht zulässig!")
                         .arg(details, m_joint, m_productForm),
                     fDetails);
            return false;
        }
    }
    // Fillet welds get no range here. Lower case is passed on because the check above accepts any
    // case.
    if (!IsFilletWeld()) {
        QString range;
        WeldDetailsRange(details.toLower(), range);
        WriteString(QStringLiteral("gb_badsicherung"), range);
    }

    // 7. Thickness.
    const QString fThickness = QStringLiteral("dicke");
    double t = 0;
    if (!ReadFloat(fThickness, t)) {
        AddError(QStringLiteral("Sie haben keinen Wert für die Dicke eingegeben!"), fThickness);
        return false;
    }
    // The maximum is required only where ThicknessRange uses it, for gas welding under EN ISO
    // 9606-3; otherwise it stays 0 and is ignored.
    const bool byMaximum = rules == TRuleSet9606::ISO9606_3 && gasWelding;
    double maxThickness = 0;
    if (byMaximum && !ReadFloat(QStringLiteral("dicke_max"), maxThickness)) {
        AddError(QStringLiteral("Sie haben keinen Wert für die maximale Dicke eingegeben!"),
                 QStringLiteral("dicke_max"));
        return false;
    }
    // Zero and negative values would give meaningless bounds, and an upper bound of 0 would read
    // as unlimited.
    if (t <= 0) {
        AddError(QStringLiteral("Eingabe %1 ist für die Dicke nicht zulässig!").arg(germanFixed1(t)), fThickness);
        return false;
    }
    // A maximum below the tested thickness would store an inverted range.
    if (byMaximum && maxThickness < t) {
        AddError(QStringLiteral("Die maximale Dicke %1 darf nicht kleiner als die Dicke %2 sein!")
                     .arg(germanFixed1(maxThickness), germanFixed1(t)),
                 QStringLiteral("dicke_max"));
        return false;
    }
    double from = 0, to = 0;
    ThicknessRange(rules, t, gasWelding, maxThickness, from, to);
    // `from` is still 0 when no rule set applied; then no lower bound is written.
    if (from > 0)
        WriteFloat(QStringLiteral("gb_dicke_von"), from);
    WriteUpperBound(QStringLiteral("gb_dicke_bis"), to);

    // 8. Pipes.
    if (IsPipe()) {
        // Needs t from the step before, as a pipe cannot be thinner across than its wall.
        const QString fDiameter = QStringLiteral("durchmesser");
        double d = 0;
        if (!ReadFloat(fDiameter, d)) {
            AddError(QStringLiteral("Sie haben keinen Wert für die Durchmesser eingegeben!"), fDiameter);
            return false;
        }
        if (d < t) {
            AddError(QStringLiteral("Durchmesser soll größer als die Dicke sein!"), fDiameter);
            return false;
        }
        double dFrom = 0, dTo = 0;
        DiameterRange(d, dFrom, dTo);
        WriteFloat(QStringLiteral("gb_durchm_von"), dFrom);
        WriteUpperBound(QStringLiteral("gb_durchm_bis"), dTo);
    }

    // 9. A butt-welded plate qualifies large pipes too.
    if (IsPlate() && IsButtWeld()) {
        // Replaces the form range written before CalcRanges. The pipes covered have a lower
        // diameter, taken from the tested positions, and no upper one, so gb_durchm_bis is
        // cleared.
        WriteString(QStringLiteral("gb_halbzeug"), QStringLiteral("P, T"));
        ClearField(QStringLiteral("gb_durchm_bis"));
        WriteFloat(QStringLiteral("gb_durchm_von"), PlatePipeDiameter(positions));
    }
    return true;
}

void TGeltungCalculator9606_3_4::BuildDesignation()
{
    // The order of the parts is the order in the designation. The fields are read again, but the
    // joint comes from m_joint, where CalcRanges left it.
    QStringList parts;
    parts << m_standard;
    QString text;
    Translate(FieldText(QStringLiteral("prozess")), kCategProzess, kLangEN287, QString(), text);
    parts << text;
    // Starts from the entered term, because m_productForm already holds the code.
    Translate(m_productFormTerm, kCategHalbzeug, kLangEN287, QString(), text);
    parts << text;
    parts << m_joint;
    parts << FieldText(QStringLiteral("werkstoff_gruppe")).trimmed();
    const QString filler = FieldText(QStringLiteral("szw_gruppe")).trimmed();
    // Without a filler type the designation says nm.
    parts << (filler.isEmpty() ? QStringLiteral("nm") : filler);
    double t = 0;
    ReadFloat(QStringLiteral("dicke"), t);
    parts << QStringLiteral("t") + DesignationNumber(t);
    if (IsPipe()) {
        double d = 0;
        ReadFloat(QStringLiteral("durchmesser"), d);
        parts << QStringLiteral("D") + DesignationNumber(d);
    }
    // The last parts are the position and, for a fillet weld, lagenaufbau or, for a butt weld,
    // badsicherung. Empty ones are dropped so that no stray blanks end the text.
    for (const QString &value :
         {FieldText(QStringLiteral("schwposition")), IsFilletWeld() ? FieldText(QStringLiteral("lagenaufbau"))
                                                     : IsButtWeld() ? FieldText(QStringLiteral("badsicherung"))
                                                                    : QString()})
        if (!value.isEmpty())
            parts << value;
    // Cut to at most 60 characters, so a long designation loses its end, where position and weld
    // details stand.
    WriteString(QStringLiteral("zeugnis_bez"), parts.join(QLatin1Char(' ')).left(60));
}
