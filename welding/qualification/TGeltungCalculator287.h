#pragma once
// The range of qualification after EN 287-1 in its editions 1992 and 1997,
// EN 287-2 (aluminium) and the older national rules (VdTÜV 1156, AD HP 3 and
// AD 2000). Unlike the other calculators it takes the material group from the
// base material of the certificate and the filler type from its filler
// metal, and it also works out the ranges of shielding gas, flux and
// auxiliaries. The rules are constant tables and routines of their inputs.
#include "welding/qualification/TGeltungCalculator.h"

// The rule set a standard text names (None: none of them).
enum class TRuleSet287 { None, EN287_1, EN287_2, VdTUEV1156, ADHP3, AD2000 };

class TGeltungCalculator287 : public TGeltungCalculator
{
public:
    bool CalcRanges() override;
    void BuildDesignation() override;
    bool Calculate() override;

    QString Edition() const { return m_edition; }
    // The rule set of the (normalised) standard text; a text that names none
    // is calculated as EN 287-1.
    TRuleSet287 RuleSet() const;

    // --- the rules --------------------------------------------------------------------
    static bool IsEN287_1(const QString &standard);
    static bool IsEN287_2(const QString &standard);
    static bool IsVdTUEV1156(const QString &standard);
    // "HP3", or "AD", any one character and "HP" (letters without regard to case).
    static bool ContainsADHP3(const QString &standard);
    static bool IsADHP3(const QString &standard);
    // "AD2000", or "AD", any one character and "2000".
    static bool ContainsAD2000(const QString &standard);
    static bool IsAD2000(const QString &standard);
    // EN 287-1 and EN 287-2 first; of the AD rules AD 2000 before AD HP 3, so a
    // text such as "AD2000 HP3" is calculated after AD 2000.
    static TRuleSet287 RuleSetOf(const QString &standard);

    // The qualified groups and the AD column of a tested material group;
    // False when the group is not in the rule set's table.
    static bool LookupMaterialGroup(TRuleSet287 rules, const QString &group, QString &qualified, QString &adColumn);
    static bool IsAllowedProcess(const QString &process);
    // The joint text of cladding, which counts as a butt weld for positions
    // and weld details.
    static bool IsCladding(const QString &joint);
    static bool PositionRange(const QString &edition, const QString &productForm, const QString &joint,
                              const QString &position, QString &range);
    // The weld details allowed on butt welds and cladding of plates or pipes.
    static bool WeldDetailsAllowed(const QString &productForm, const QString &details);
    // The qualified thickness and pipe diameter; `to` 0 when there is no upper bound.
    static void ThicknessRange(TRuleSet287 rules, double t, bool gasWelding, double &from, double &to);
    static void DiameterRange(TRuleSet287 rules, double d, double &from, double &to);

    // The coating type of the filler metal in `szw_1` (1) or `szw_2` (2);
    // empty when the field is null.
    QString FillerTypeOf(int filler) const;

private:
    // Standard, edition, product form and base materials; False stops.
    bool CheckHeader();
    // The filler type of the test piece: that of its filler metal; for the
    // first filler, when no filler metal is chosen, the filler type entered
    // with the test piece (`szw_gruppe`).
    QString FillerType(int filler) const;
    QString LookupText(const QString &sql) const;

    QString m_edition;
    QString m_productFormTerm;
    QString m_productFormRange;
    QString m_group1;
    QString m_materialRange;
    QString m_adMaterialRange;
};
