#pragma once
// The range of qualification after EN ISO 9606-3 (copper), EN ISO 9606-4
// (nickel) and EN ISO 9606-5 (titanium and zirconium). The three differ in
// their material groups, their thickness rules and two welding positions.
// The rules are constant tables and routines of their inputs.
#include "welding/qualification/TGeltungCalculator.h"

// The standard a text names; EN ISO 9606-3 is tested first, then -4 and -5.
enum class TRuleSet9606 { None, ISO9606_3, ISO9606_4, ISO9606_5 };

class TGeltungCalculator9606_3_4 : public TGeltungCalculator
{
public:
    bool CalcRanges() override;
    void BuildDesignation() override;
    bool Calculate() override;

    TRuleSet9606 RuleSet() const { return RuleSetOf(m_standard); }

    // --- the rules --------------------------------------------------------------------
    static bool IsISO9606_3(const QString &standard);
    static bool IsISO9606_4(const QString &standard);
    static bool IsISO9606_5(const QString &standard);
    static TRuleSet9606 RuleSetOf(const QString &standard);

    // The qualified groups of a tested material group; False when the
    // standard's table has none.
    static bool LookupMaterialGroup(TRuleSet9606 rules, const QString &group, QString &qualified);
    static QString FillerRange(const QString &fillerType);
    static bool IsAllowedProcess(const QString &process);
    static bool PositionRange(TRuleSet9606 rules, const QString &productForm, const QString &joint,
                              const QString &position, QString &range);
    // The weld details allowed on butt welds of plates or pipes.
    static bool WeldDetailsAllowed(const QString &productForm, const QString &details);
    // The qualified thickness; `to` 0 when there is no upper bound. Under
    // EN ISO 9606-3 gas welding qualifies up to the maximum thickness tested.
    static void ThicknessRange(TRuleSet9606 rules, double t, bool gasWelding, double maxThickness, double &from,
                               double &to);
    static void DiameterRange(double d, double &from, double &to);

private:
    void CheckHeader();

    QString m_productFormTerm;
    QString m_productFormRange;
    QString m_materialRange;
};
