/*
 * Works out what a welder's qualification test covers under EN 287-1, EN 287-2, the two AD rule
 * sets and VdTÜV 1156, and writes the ranges and the designation text into the certificate fields.
 * Calculate drives it: CheckHeader settles standard, edition, product form and material group,
 * then CalcRanges and BuildDesignation run once per test piece. They share members, so the header
 * must come first, and CalcRanges must set the joint before the designation is built. The rule
 * routines depend on their arguments alone. Most input errors are collected while the work goes
 * on, so fields may have been written although the result is false.
 */
#include "welding/qualification/TGeltungCalculator287.h"

#include "common2/core/utlStdLib.h"
#include "common2/db/utlFloatText.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/DB.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Builds a flat list that is read in steps of three, so each table below must hold a multiple of
// three cells; one dropped cell would shift every row after it.
QStringList triples(std::initializer_list<const char *> cells)
{
    QStringList t;
    for (const char *c : cells)
        t << QString::fromUtf8(c);
    return t;
}

// Tested group, qualified groups, AD column.
const QStringList &groupsEN287_1()
{
    // Also serves AD HP 3 and VdTÜV 1156, see LookupMaterialGroup. For W02 the second cell gives
    // "W01, W02", while the third holds the longer AD text. The list is built on the first call
    // and the returned reference stays valid.
    static const QStringList table = triples({
        "W01",
        "W01",
        "W01",
        "W02",
        "W01, W02",
        "W01,W02,W03*;W02+01,W03*+01,W03*+02",
        "W03",
        "W01, W02, W03",
        "W01, W02, W03",
        "W04",
        "W01, W02, W04",
        "W01, W04",
        "W11",
        "W11",
        "W11",
    });
    return table;
}

const QStringList &groupsAD2000()
{
    // Differs from the EN 287-1 table only in the third cells of W02 and W03, and that third cell
    // is the one CheckHeader takes for AD 2000.
    static const QStringList table = triples({
        "W01",
        "W01",
        "W01",
        "W02",
        "W01, W02",
        "W01,W02",
        "W03",
        "W01, W02, W03",
        "W01, W03",
        "W04",
        "W01, W02, W04",
        "W01, W04",
        "W11",
        "W11",
        "W11",
    });
    return table;
}

const QStringList &groupsEN287_2()
{
    // The third cells are empty because this rule set takes its range from the second cell; they
    // must stay to keep the step of three.
    static const QStringList table = triples({
        "W21",
        "W21, W22",
        "",
        "W22",
        "W21, W22",
        "",
        "W23",
        "W21, W22, W23",
        "",
    });
    return table;
}

bool inList(const QString &value, std::initializer_list<const char *> list, Qt::CaseSensitivity cs)
{
    // Compares whole values, not prefixes, and does not trim, so callers pass trimmed text. The
    // items are read as Latin-1 and should stay plain ASCII.
    for (const char *item : list)
        if (value.compare(QLatin1String(item), cs) == 0)
            return true;
    return false;
}

QString germanFixed1(double value)
{
    // One decimal and a comma for the German messages: -2.5 becomes "-2,5".
    return FloatToTextF(value, TkvcFloatFormat::Fixed, 15, 1, QLatin1Char(','));
}

// Both AD rule sets share the filler columns and the compulsory tests in CalcRanges; their
// material tables and designations differ.
bool isAD(TRuleSet287 rules)
{
    return rules == TRuleSet287::ADHP3 || rules == TRuleSet287::AD2000;
}

} // namespace

// --- the rule set ------------------------------------------------------------------------------

bool TGeltungCalculator287::IsEN287_1(const QString &standard)
{
    // A substring test, so a text with an edition such as "EN 287-1:1992" matches as well.
    return standard.contains(QLatin1String("EN 287-1")) || standard.contains(QLatin1String("EN287-1"));
}

bool TGeltungCalculator287::IsEN287_2(const QString &standard)
{
    return standard.contains(QLatin1String("EN 287-2"));
}

bool TGeltungCalculator287::IsVdTUEV1156(const QString &standard)
{
    // The number alone is enough, which also catches texts that spell the association differently.
    // The umlaut needs a QStringLiteral, as QLatin1String would misread the UTF-8 bytes.
    return standard.contains(QStringLiteral("VdTÜV 1156")) || standard.contains(QLatin1String("1156"));
}

bool TGeltungCalculator287::ContainsADHP3(const QString &standard)
{
    // The dot stands for exactly one character, so "AD-HP 3" and "ad hp 3" match. A text without
    // "AD" must contain "HP3" in capitals and without a blank.
    static const QRegularExpression re(QStringLiteral("AD.HP"), QRegularExpression::CaseInsensitiveOption);
    return standard.contains(QLatin1String("HP3")) || re.match(standard).hasMatch();
}

bool TGeltungCalculator287::IsADHP3(const QString &standard)
{
    // Excludes only the spelling with a blank; "AD2000 HP3" would pass here, but RuleSetOf asks
    // for AD 2000 first and never gets this far with it.
    return ContainsADHP3(standard) && !standard.contains(QLatin1String("AD 2000"));
}

bool TGeltungCalculator287::ContainsAD2000(const QString &standard)
{
    // The separator is optional: "AD 2000", "AD-2000" and "AD2000" all match.
    static const QRegularExpression re(QStringLiteral("AD.?2000"), QRegularExpression::CaseInsensitiveOption);
    return re.match(standard).hasMatch();
}

bool TGeltungCalculator287::IsAD2000(const QString &standard)
{
    return ContainsAD2000(standard);
}

TRuleSet287 TGeltungCalculator287::RuleSetOf(const QString &standard)
{
    // The order decides when a text names several rules: "EN 287-1 / AD 2000" yields EN287_1. AD
    // 2000 must stay ahead of AD HP 3, since a text like "AD2000 HP3" satisfies both tests.
    if (IsEN287_1(standard))
        return TRuleSet287::EN287_1;
    if (IsEN287_2(standard))
        return TRuleSet287::EN287_2;
    if (IsVdTUEV1156(standard))
        return TRuleSet287::VdTUEV1156;
    if (IsAD2000(standard))
        return TRuleSet287::AD2000;
    if (IsADHP3(standard))
        return TRuleSet287::ADHP3;
    return TRuleSet287::None;
}

TRuleSet287 TGeltungCalculator287::RuleSet() const
{
    // Falls back to EN 287-1, so the calculation can go on after an empty or unknown standard. To
    // detect an unknown standard, call RuleSetOf instead, as CheckHeader does.
    const TRuleSet287 rules = RuleSetOf(m_standard);
    return rules == TRuleSet287::None ? TRuleSet287::EN287_1 : rules;
}

// --- the rule tables ------------------------------------------------------------------------------

bool TGeltungCalculator287::LookupMaterialGroup(TRuleSet287 rules, const QString &group, QString &qualified,
                                                QString &adColumn)
{
    // Rule sets without a table of their own use the EN 287-1 one. The search gets the last index,
    // not the size, and returns the second and third cell of the matching row.
    const QStringList &table = rules == TRuleSet287::EN287_2  ? groupsEN287_2()
                               : rules == TRuleSet287::AD2000 ? groupsAD2000()
                                                              : groupsEN287_1();
    return FindTextTriple(table, int(table.size()) - 1, group.trimmed(), qualified, adColumn);
}

bool TGeltungCalculator287::IsAllowedProcess(const QString &process)
{
    // The whole code must match, so "15" does not admit "151". A pair like "141/111" must be split
    // before the call.
    return inList(process, {"111", "114", "121", "131", "135", "136", "137", "141", "15", "311"}, Qt::CaseSensitive);
}

bool TGeltungCalculator287::IsCladding(const QString &joint)
{
    // The joint column holds ten characters, so "Pa = Panzerung" is stored
    // cut ("Pa = Panze"): the prefix "Pa" before a blank or "=" decides.
    const QString text = joint.trimmed();
    // The prefix is accepted in either case; what follows it then separates the cladding entry
    // from other words starting with the same letters.
    if (!text.startsWith(QLatin1String("Pa"), Qt::CaseInsensitive))
        return false;
    // "Pa = Panze" leaves "= Panze" and passes, a bare "Pa" leaves nothing and passes, "Panzer"
    // leaves "nzer" and is refused.
    const QString rest = text.mid(2).trimmed();
    return rest.isEmpty() || rest.startsWith(QLatin1Char('='));
}

bool TGeltungCalculator287::PositionRange(const QString &edition, const QString &productForm, const QString &joint,
                                          const QString &position, QString &range)
{
    // Cladding is looked up as a butt weld, so it gets the butt weld's positions.
    return PositionRangeOld(edition, productForm, IsCladding(joint) ? QStringLiteral("BW") : joint, position, range);
}

bool TGeltungCalculator287::WeldDetailsAllowed(const QString &productForm, const QString &details)
{
    // Each detail is accepted with a blank or a hyphen, in either case. The "bs" entries are for
    // plates only: "bs ng" on a pipe is refused, and so is every detail on any other product form.
    if (IsPlateForm(productForm))
        return inList(details.trimmed(),
                      {"ss mb", "ss-mb", "ss nb", "ss-nb", "ss gb", "ss-gb", "bs gg", "bs-gg", "bs ng", "bs-ng"},
                      Qt::CaseInsensitive);
    if (IsPipeForm(productForm))
        return inList(details.trimmed(), {"ss mb", "ss-mb", "ss nb", "ss-nb", "ss gb", "ss-gb"}, Qt::CaseInsensitive);
    return false;
}

void TGeltungCalculator287::ThicknessRange(TRuleSet287 rules, double t, bool gasWelding, double &from, double &to)
{
    // Up to 6 mm the bounds scale with the tested thickness: 4 mm gives 2.8 to 10. Above that, up
    // to 15 mm, they are fixed, so 10 mm gives 6 to 40.
    if (rules == TRuleSet287::EN287_2) {
        if (t <= 6) {
            from = 0.7 * t;
            to = 2.5 * t;
        } else if (t <= 15) {
            from = 6;
            to = 40;
        } else {
            from = 0;
            to = 0;
        }
        return;
    }
    // Gas welding narrows the upper bound: 10 mm gives 3 to 15 instead of 3 to 20.
    const double factor = gasWelding ? 1.5 : 2.0;
    // Both limits belong to the lower step: 3 mm gives 3 to 6 and 12 mm gives 3 to 24. Above 12 mm
    // the range starts at 5, and the upper bound 0 stands for none.
    if (t <= 3) {
        from = t;
        to = factor * t;
    } else if (t <= 12) {
        from = 3;
        to = factor * t;
    } else {
        from = 5;
        to = 0;
    }
}

void TGeltungCalculator287::DiameterRange(TRuleSet287 rules, double d, double &from, double &to)
{
    // 100 mm gives 50 to 200. Above 125 mm the upper bound is 0, meaning none.
    if (rules == TRuleSet287::EN287_2) {
        from = 0.5 * d;
        to = d <= 125 ? 2 * d : 0;
        return;
    }
    // 25 mm gives 25 to 50, and 200 mm gives 100 with no upper bound.
    if (d <= 25) {
        from = d;
        to = 2 * d;
    } else if (d <= 150) {
        // The floor of 25 takes effect below 50 mm: 40 mm gives 25 to 80, not 20 to 80, while 60
        // mm gives 30 to 120.
        from = std::max(0.5 * d, 25.0);
        to = 2 * d;
    } else {
        from = 0.5 * d;
        to = 0;
    }
}

// --- database look-ups ---------------------------------------------------------------------------

QString TGeltungCalculator287::LookupText(const QString &sql) const
{
    QString text;
    // A query that yields nothing gives an empty text, which callers treat as "no entry".
    if (!GetSQLString(sql, text, scoReraise))
        text.clear();
    return text.trimmed();
}

QString TGeltungCalculator287::FillerTypeOf(int filler) const
{
    int id = 0;
    // Every value other than 2 reads the first filler. The key is read as an integer, so only
    // digits are appended to the query.
    if (!ReadInteger(filler == 2 ? QStringLiteral("szw_2") : QStringLiteral("szw_1"), id))
        return QString();
    return LookupText(QStringLiteral("SELECT umhuellungstyp FROM kv.qs_szw WHERE szw_id=") + QString::number(id));
}

QString TGeltungCalculator287::FillerType(int filler) const
{
    int id = 0;
    const QString field = filler == 2 ? QStringLiteral("szw_2") : QStringLiteral("szw_1");
    // A filler chosen by key wins, even if its type turns out empty. Only the first filler can
    // fall back to the group typed into the certificate; a second one without a key stays empty.
    if (ReadInteger(field, id) && id != 0)
        return FillerTypeOf(filler);
    return filler == 1 ? FieldText(QStringLiteral("szw_gruppe")).trimmed() : QString();
}

// --- the calculation ---------------------------------------------------------------------------

bool TGeltungCalculator287::CheckHeader()
{
    // Most errors here are only recorded, so that the user sees several at once. False, which
    // stops the calculation, is returned for a product form that is neither plate nor pipe and for
    // a second material without a group or with a differing one.
    const QString fStandard = QStringLiteral("zeug_regelwerk");
    if (m_standard.isEmpty()) {
        AddError(QStringLiteral("Geben Sie ein Regelwerk ein!"), fStandard);
    } else {
        const int colon = m_standard.indexOf(QLatin1Char(':'));
        // "EN 287-1:1992" gives the edition "1992", the only one kept as entered. Any other
        // edition is reported and replaced by 1997, which is also used when no colon is present.
        // PositionRange receives the result.
        if (colon >= 0) {
            m_edition = m_standard.mid(colon + 1).trimmed();
            if (m_edition != QLatin1String("1992")) {
                AddError(QStringLiteral("Die Ausgabe %1 ist in der Berechnungsvorschrift nicht berücksichtigt!")
                             .arg(m_edition),
                         fStandard);
                m_edition = QStringLiteral("1997");
            }
        } else {
            m_edition = QStringLiteral("1997");
        }
        // Must follow the reading of the edition, because the text after the colon is lost here.
        // The short form is what BuildDesignation prints; AD and VdTÜV texts stay as entered.
        if (IsEN287_1(m_standard)) {
            m_standard = QStringLiteral("EN 287-1");
        } else if (IsEN287_2(m_standard)) {
            m_standard = QStringLiteral("EN 287-2");
        } else if (RuleSetOf(m_standard) == TRuleSet287::None) {
            AddError(QStringLiteral("Eingabe %1 ist für das Regelwerk nicht zulässig!\r\nBerechnung wird nach "
                                    "EN 287-1 fortgeführt.")
                         .arg(m_standard),
                     fStandard);
            m_standard = QStringLiteral("EN 287-1");
        }
    }
    // Taken only now, because RuleSet derives its answer from m_standard, which the lines above
    // may have replaced.
    const TRuleSet287 rules = RuleSet();

    // Product form.
    m_productFormTerm = m_productForm;
    const QString fForm = QStringLiteral("halbzeug");
    if (m_productForm.isEmpty()) {
        AddError(QStringLiteral("Geben Sie ein Halbzeug ein!"), fForm);
    } else {
        QString code;
        // VdTÜV 1156 has its own list of product forms. The code replaces m_productForm, while
        // m_productFormTerm keeps the entered text, which BuildDesignation translates again.
        Translate(m_productForm,
                  rules == TRuleSet287::VdTUEV1156 ? QStringLiteral("K_CERT_HALBZEUG_PA") : kCategHalbzeug, kLangEN287,
                  fForm, code);
        m_productForm = code;
        if (!IsPlate() && !IsPipe()) {
            AddError(QStringLiteral("Eingabe %1 ist für das Halbzeug nicht zulässig!\r\nBerechnung abgebrochen.")
                         .arg(m_productFormTerm),
                     fForm);
            return false;
        }
        m_productFormRange = ProductFormRange(m_productForm);
        WriteString(QStringLiteral("gb_halbzeug"), m_productFormRange);
    }

    // Base material 1. Without one, the group entered with the certificate
    // stands for it (the welders' window records the group, not the material).
    const QString fMaterial1 = QStringLiteral("werkstoff_1");
    // Remembers where the group came from, so that a group the table refuses is reported at the
    // field the user filled in.
    QString groupField = fMaterial1;
    int material1 = 0;
    ReadInteger(fMaterial1, material1);
    if (material1 == 0) {
        m_group1 = FieldText(QStringLiteral("werkstoff_gruppe")).trimmed();
        groupField = QStringLiteral("werkstoff_gruppe");
        if (m_group1.isEmpty())
            AddError(QStringLiteral("Wählen Sie einen Werkstoff  aus!"), fMaterial1);
    } else {
        QString number, name;
        if (!LoadMaterialGroups(material1, m_group1, number, name)) {
            m_group1.clear();
            AddError(QStringLiteral("Dem Werkstoff %1/%2 wurde keine EN-Werkstoffgruppe zugeordnet!").arg(number, name),
                     fMaterial1);
        }
    }
    if (!m_group1.isEmpty()) {
        QString qualified, adColumn;
        if (LookupMaterialGroup(rules, m_group1, qualified, adColumn)) {
            // For W02 under AD HP 3 this picks the third cell, under EN 287-1 the second, "W01,
            // W02". VdTÜV 1156 gets a fixed text, but the group must still be found in the table.
            switch (rules) {
            case TRuleSet287::ADHP3:
            case TRuleSet287::AD2000: m_materialRange = adColumn; break;
            case TRuleSet287::VdTUEV1156: m_materialRange = QStringLiteral("Werkstoffgruppen nach VdTÜV 1156"); break;
            default: m_materialRange = qualified; break;
            }
            WriteString(QStringLiteral("gb_werkstoffgr"), m_materialRange);
            if (rules == TRuleSet287::ADHP3) {
                m_adMaterialRange = adColumn;
                if (m_group1.compare(QLatin1String("W02"), Qt::CaseInsensitive) == 0)
                    AppendCalculatedNote(
                        QStringLiteral("Werkstoffeinschränkung siehe Pkt. 3.1.2.2 des AD-Merkblattes HP 3 "
                                       "(05/96)."));
            }
            // Written under every rule set, but this method fills the member only for AD HP 3.
            // Calculate writes the same member for the second piece.
            WriteString(QStringLiteral("gb_adhp_werkstoffgr"), m_adMaterialRange);
        } else if (rules == TRuleSet287::EN287_2) {
            AddError(QStringLiteral("Für die Schweißerprüfung nach EN 287-2\r\ndürfen nur Werkstoffe aus der Gruppe "
                                    "W 21 bis W 23 gewählt werden."),
                     groupField);
        } else {
            AddError(QStringLiteral("Für die Schweißerprüfung nach ") + m_standard
                         + QStringLiteral("\r\ndürfen nur Werkstoffe aus der Gruppe W 01 - W 04 oder W 11 gewählt "
                                          "werden."),
                     groupField);
        }
    }

    // Base material 2 must be of the same group.
    int material2 = 0;
    ReadInteger(QStringLiteral("werkstoff_2"), material2);
    // A second material is optional, and 0 means none was chosen.
    if (material2 != 0) {
        const QString fMaterial2 = QStringLiteral("werkstoff_2");
        QString group2, number, name;
        if (!LoadMaterialGroups(material2, group2, number, name)) {
            AddError(QStringLiteral("Dem Werkstoff %1/%2 wurde keine EN-Werkstoffgruppe zugeordnet!").arg(number, name),
                     fMaterial2);
            return false;
        }
        // The first group may come from the material or from the typed group field. If it is
        // empty, any named second group counts as different.
        if (group2.trimmed().compare(m_group1, Qt::CaseInsensitive) != 0) {
            AddError(QStringLiteral("Beide Werkstoffe müssen zur gleichen Werkstoffgruppe gehören."), fMaterial2);
            m_page = 0;
            return false;
        }
    }
    return true;
}

bool TGeltungCalculator287::Calculate()
{
    m_page = 0;
    m_piece = 1;
    try {
        // Everything from here on runs inside the try block, so a standard exception from any step
        // becomes an abort error and a false result.
        if (!CheckHeader())
            return false;

        m_page = 1;
        if (!CalcRanges())
            return false;
        BuildDesignation();

        // A second piece counts only when its row exists and names a process; otherwise the result
        // rests on the first piece alone.
        if (m_input2 && !FieldTextOf(m_input2, QStringLiteral("prozess")).isEmpty()) {
            m_page = 2;
            // Switched before the writes below, since neither they nor CalcRanges take a piece as
            // argument.
            m_piece = 2;
            // One base material for both pieces: the second gets the first one's material range.
            if (!m_materialRange.isEmpty())
                WriteString(QStringLiteral("gb_werkstoffgr"), m_materialRange);
            WriteString(QStringLiteral("gb_adhp_werkstoffgr"), m_adMaterialRange);
            // Has to precede CalcRanges, which replaces this value by "P, T" for a butt-welded
            // plate. The member still holds the range from CheckHeader, whatever the first piece
            // ended with.
            WriteString(QStringLiteral("gb_halbzeug"), m_productFormRange);
            if (!CalcRanges())
                return false;
            BuildDesignation();
        }
    } catch (const std::exception &e) {
        AddAbortError(e);
        return false;
    }
    // Errors that did not stop the work still make the result false here.
    return !HasErrors();
}

bool TGeltungCalculator287::CalcRanges()
{
    const TRuleSet287 rules = RuleSet();
    const bool ad = isAD(rules);

    // 1. Joint of this test piece.
    {
        QString form;
        // The joint is read anew for each piece and must be set first, as the weld type tests and
        // the position rules below rely on it. The product form split off here is not used; the
        // one from CheckHeader holds for both pieces.
        SplitNahtart(FieldText(QStringLiteral("zeugnis_nahtart")), FieldText(QStringLiteral("halbzeug")), form,
                     m_joint);
    }
    const bool cladding = IsCladding(m_joint);

    // 2. Process.
    const QString fProzess = QStringLiteral("prozess");
    QString process1, process2;
    bool twoProcesses = false;
    const QString prozess = FieldText(fProzess);
    if (prozess.isEmpty()) {
        AddError(QStringLiteral("Geben Sie ein Schweißverfahren ein!"), fProzess);
    } else {
        QString code;
        bool ok = Translate(prozess, kCategProzess, kLangEN287, fProzess, code);
        // "141/111" gives process 141 and process 111. "141/" still counts as two processes, with
        // the second missing, and is reported below.
        const int slash = code.indexOf(QLatin1Char('/'));
        twoProcesses = slash >= 0;
        process1 = (twoProcesses ? code.left(slash) : code).trimmed();
        if (twoProcesses)
            process2 = code.mid(slash + 1).trimmed();
        if (process1.isEmpty() || (twoProcesses && process2.isEmpty())) {
            AddError(QStringLiteral("Es fehlt eine Bezeichnung des Schweißverfahren nach EN 287 !"), fProzess);
            ok = false;
        }
        for (const QString &p : {process1, process2})
            if (!p.isEmpty() && !IsAllowedProcess(p)) {
                AddError(QStringLiteral("Für das Schweißverfahren %1 ist die Norm nicht ausgelegt!").arg(p), fProzess);
                ok = false;
            }
        // Written only if translation, split and permission all succeeded. After an error the
        // codes still serve the later steps.
        if (ok)
            WriteString(QStringLiteral("gb_prozess"), twoProcesses ? process1 + QLatin1Char('/') + process2 : process1);
    }
    // True when either process is in the list, so one matching half of a pair is enough for the AD
    // tests, the flux and the gas welding factor.
    auto anyProcess = [&](std::initializer_list<const char *> list) {
        return inList(process1, list, Qt::CaseSensitive) || (twoProcesses && inList(process2, list, Qt::CaseSensitive));
    };

    // 3. Joint.
    const QString fNaht = QStringLiteral("zeugnis_nahtart");
    if (m_joint.isEmpty())
        AddError(QStringLiteral("Geben Sie eine Nahtart ein!"), fNaht);
    else if (IsButtWeld() || IsFilletWeld() || cladding)
        WriteString(QStringLiteral("gb_nahtart"), JointRange(m_joint));
    else
        AddError(
            QStringLiteral("Eingabe %1 ist für die Nahtart nicht zulässig!\r\nBerechnung abgebrochen.").arg(m_joint),
            fNaht);

    // 4. The AD rules make the root and fracture tests compulsory for the gas-shielded processes.
    if (ad && IsButtWeld() && anyProcess({"135", "131", "311"})) {
        for (const auto &[field, test] : {std::pair{"dp_jn", "DS-Prüfung"}, std::pair{"bruchprf_jn", "Bruchprüfung"}}) {
            // Reset for each test, so a field that cannot be read counts as not done, just like a
            // value below 1.
            int done = 0;
            ReadInteger(QString::fromLatin1(field), done);
            if (done < 1) {
                // The page moves to 3 only while no error field is recorded; an earlier error
                // keeps its page.
                if (m_errorField.isEmpty())
                    m_page = 3;
                AddError(QStringLiteral("Wenn AD HP3 -Zeugnis und Schweißverfahren %1 ist die %2 Pflicht!")
                             .arg(process1, QString::fromUtf8(test)),
                         QString::fromLatin1(field));
            }
        }
    }

    // 5. Positions.
    const QString fPosition = QStringLiteral("schwposition");
    const QString positions = FieldText(fPosition);
    // Without a position there is nothing to derive a range from, so the piece ends here, as it
    // does for a position the rules refuse.
    if (positions.trimmed().isEmpty()) {
        AddError(QStringLiteral("Geben Sie eine Schweißposition ein!"), fPosition);
        return false;
    }
    QString positionRange;
    for (const QString &pos : SplitPositions(positions)) {
        QString range;
        if (!PositionRange(m_edition, m_productForm, m_joint, pos, range)) {
            AddError(QStringLiteral("Die Schweißposition %1 ist für die Nahtart %2 und das Halbzeug %3 nicht "
                                    "zulässig!")
                         .arg(pos, m_joint, m_productForm),
                     fPosition);
            return false;
        }
        QString merged;
        // Each tested position adds its range to the list gathered so far, and the result goes
        // through a separate variable. The field is written after the loop, so a refused position
        // leaves it untouched.
        MergeRangeList(positionRange, range, merged);
        positionRange = merged;
    }
    WriteString(QStringLiteral("gb_schwposition"), positionRange);

    // 6. Filler metals.
    for (int filler = 1; filler <= 2; ++filler) {
        // Both fillers are always handled, so the fields of an absent second filler are written as
        // well and keep no stale range.
        const QString type = FillerType(filler);
        QString range, withRoot, code;
        FillerRangeAD(type, range, withRoot, code);
        const QString field = QStringLiteral("gb_szw_%1").arg(filler);
        const QString adField = QStringLiteral("gb_adhp_szw_%1").arg(filler);
        if (ad) {
            // With the extra AD field, the general field takes the code and the AD field the range
            // with root. Without it, the range with root goes into the general field, so that it
            // is not lost.
            if (FieldExists(adField)) {
                WriteString(field, code);
                WriteString(adField, withRoot);
            } else {
                WriteString(field, withRoot);
            }
        } else {
            WriteString(field, range);
            // Empties an AD range that an earlier calculation under other rules may have left.
            ClearField(adField);
        }
    }

    // 7. Weld details.
    const QString fDetails = QStringLiteral("badsicherung");
    const QString details = FieldText(fDetails).trimmed();
    if (IsFilletWeld() || IsButtWeld() || cladding) {
        // Fillet welds need an entry too, but only butt welds and cladding have it checked against
        // the product form and turned into a range.
        if (details.isEmpty()) {
            AddError(QStringLiteral("Geben Sie Schweißnahteinzelheiten ein!"), fDetails);
        } else if (!IsFilletWeld()) {
            if (!WeldDetailsAllowed(m_productForm, details)) {
                AddError(QStringLiteral("Die Schweißnahteinzelheiten %1 sind für die Nahtart %2 und das Halbzeug %3 "
                                        "nicht zulässig!")
                             .arg(details, m_joint, m_productForm),
                         fDetails);
            } else {
                QString range;
                // The check above ignores case, so the text is brought to lower case before the
                // range is looked up.
                WeldDetailsRange(details.toLower(), range);
                WriteString(QStringLiteral("gb_badsicherung"), range);
            }
        }
    }

    // 8.-10. Shielding gas, flux and auxiliaries.
    auto designationOf = [this](const char *field, const char *sql) {
        int id = 0;
        // No key means an empty designation. It still goes through the range routine, so the
        // target field is written in that case too.
        if (!ReadInteger(QString::fromLatin1(field), id) || id == 0)
            return QString();
        return LookupText(QString::fromLatin1(sql) + QString::number(id));
    };
    WriteString(QStringLiteral("gb_schutzgas"),
                GasRange(designationOf("schutzgas", "SELECT din_bezeichnung FROM kv.qs_gas WHERE gas_id=")));
    // Flux matters for process 121 or when m_withFlux is set; otherwise gb_pulver is left as it
    // is.
    if (anyProcess({"121"}) || m_withFlux)
        WriteString(QStringLiteral("gb_pulver"),
                    FluxRange(designationOf("pulver", "SELECT normbezeichnung FROM kv.qs_pulvr WHERE schwpulver_id=")));
    WriteString(QStringLiteral("gb_hilfsstoff"),
                AuxiliariesRange(designationOf("hilfsstoff", "SELECT din_bezeichnung FROM kv.qs_gas WHERE gas_id=")));

    // 11. Thickness.
    double t = 0;
    if (!ReadFloat(QStringLiteral("dicke"), t)) {
        AddError(QStringLiteral("Sie haben keinen Wert für die Dicke eingegeben!"), QStringLiteral("dicke"));
        return false;
    }
    // The rules multiply the thickness, so zero or a negative value would give a meaningless
    // range.
    if (t <= 0) {
        AddError(QStringLiteral("Eingabe %1 ist für die Dicke nicht zulässig!").arg(germanFixed1(t)),
                 QStringLiteral("dicke"));
        return false;
    }
    double from = 0, to = 0;
    // In a pair such as "141/311" the one gas welding process applies the smaller factor to the
    // whole piece.
    ThicknessRange(rules, t, anyProcess({"311"}), from, to);
    WriteFloat(QStringLiteral("gb_dicke_von"), from);
    WriteUpperBound(QStringLiteral("gb_dicke_bis"), to);

    // 12. Pipes.
    if (IsPipe()) {
        double d = 0;
        if (!ReadFloat(QStringLiteral("durchmesser"), d)) {
            AddError(QStringLiteral("Sie haben keinen Wert für die Durchmesser eingegeben!"),
                     QStringLiteral("durchmesser"));
            return false;
        }
        // Equal values pass; only a diameter below the wall thickness stops the piece. The
        // thickness range has already been written by then.
        if (d < t) {
            AddError(QStringLiteral("Durchmesser soll größer als die Dicke sein!"), QStringLiteral("durchmesser"));
            return false;
        }
        double dFrom = 0, dTo = 0;
        DiameterRange(rules, d, dFrom, dTo);
        WriteFloat(QStringLiteral("gb_durchm_von"), dFrom);
        WriteUpperBound(QStringLiteral("gb_durchm_bis"), dTo);
    }

    // 13. A butt-welded plate qualifies large pipes too.
    if (IsPlate() && IsButtWeld() && rules != TRuleSet287::EN287_2) {
        // Replaces the product form range written earlier. The lower pipe diameter depends on the
        // tested positions, and the upper bound is cleared because there is none.
        WriteString(QStringLiteral("gb_halbzeug"), QStringLiteral("P, T"));
        ClearField(QStringLiteral("gb_durchm_bis"));
        WriteFloat(QStringLiteral("gb_durchm_von"), PlatePipeDiameter(positions));
    }
    return true;
}

void TGeltungCalculator287::BuildDesignation()
{
    const QString field = QStringLiteral("zeugnis_bez");
    const TRuleSet287 rules = RuleSet();
    if (rules == TRuleSet287::VdTUEV1156) {
        // Writing an empty text, rather than just returning, removes a designation left from
        // another rule set.
        WriteString(field, QString());
        return;
    }
    // Without a material group the designation would have a gap, so the field stays as it is.
    if (m_group1.isEmpty())
        return;
    // The parts are joined by blanks in a fixed order, for example "EN 287-1 141 T BW W01 nm t05
    // D060 PA ss nb".
    QStringList parts;
    // AD HP 3 certificates carry the EN 287-1 name, while AD 2000 ones show the standard as
    // entered.
    parts << (rules == TRuleSet287::ADHP3 ? QStringLiteral("EN 287-1") : m_standard);
    QString text;
    const QString prozess = FieldText(QStringLiteral("prozess"));
    Translate(prozess, kCategProzess, kLangEN287, QString(), text);
    parts << text;
    // Starts from the entered term, because m_productForm already holds a code.
    Translate(m_productFormTerm, kCategHalbzeug, kLangEN287, QString(), text);
    parts << text;
    parts << m_joint;
    parts << m_group1;

    QString filler = FillerType(1);
    // "nm" stands in when no filler type is known, so that the parts after it keep their place.
    if (filler.isEmpty())
        filler = QStringLiteral("nm");
    int second = 0;
    // The second type is added only for a process pair with a second filler chosen, giving for
    // instance "nm/nm" if neither has a type.
    if (prozess.contains(QLatin1Char('/')) && ReadInteger(QStringLiteral("szw_2"), second) && second != 0) {
        const QString type2 = FillerTypeOf(2);
        filler += QLatin1Char('/') + (type2.isEmpty() ? QStringLiteral("nm") : type2);
    }
    parts << filler;

    int t = 0;
    // Padded to two digits: 5 becomes "t05" and 12 stays "t12". An unreadable value leaves the
    // bare letter.
    parts << (ReadInteger(QStringLiteral("dicke"), t)
                  ? QStringLiteral("t") + QString::number(t).rightJustified(2, QLatin1Char('0'))
                  : QStringLiteral("t"));
    int d = 0;
    // Pipes only, padded to three digits: 60 becomes "D060".
    if (IsPipe() && ReadInteger(QStringLiteral("durchmesser"), d))
        parts << QStringLiteral("D") + QString::number(d).rightJustified(3, QLatin1Char('0'));

    // The position comes first, then the layer structure for fillet welds or the weld details for
    // butt welds. Cladding adds neither, and empty values are skipped so that no double blanks
    // arise.
    for (const QString &value :
         {FieldText(QStringLiteral("schwposition")), IsFilletWeld() ? FieldText(QStringLiteral("lagenaufbau"))
                                                     : IsButtWeld() ? FieldText(QStringLiteral("badsicherung"))
                                                                    : QString()})
        if (!value.isEmpty())
            parts << value;
    // Cut to 60 characters, so an overlong text loses its end, where position and weld details
    // stand.
    WriteString(field, parts.join(QLatin1Char(' ')).left(60));
}
