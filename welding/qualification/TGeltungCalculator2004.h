#pragma once
// The range of qualification after EN 287-1:2004 (steel), EN ISO 9606-2
// (aluminium) and the AD 2000 rules (AD HP 3). The rules are constant tables
// and routines of their inputs, so each rule can be checked on its own; the
// calculator applies them to the fields of the certificate row.
#include "welding/qualification/TGeltungCalculator.h"

// The rule set a standard text names; EN 287-1 wins over the other two.
enum class TRuleSet2004 { None, EN287_1, ISO9606_2, AD2000 };

class TGeltungCalculator2004 : public TGeltungCalculator
{
public:
    bool LoadMaterialGroups(int materialId, QString &group, QString &number, QString &name) override;
    bool CalcRanges() override;
    void BuildDesignation() override;
    bool Calculate() override;

    QString Edition() const { return m_edition; }
    TRuleSet2004 RuleSet() const { return RuleSetOf(m_standard); }

    // --- the rules --------------------------------------------------------------------
    static bool IsEN287_1(const QString &standard);
    static bool IsISO9606_2(const QString &standard);
    static bool IsAD2000(const QString &standard);
    static TRuleSet2004 RuleSetOf(const QString &standard);

    // The qualified groups of a tested material group (second: the table's
    // third column); False when the group is not in the rule set's table.
    static bool LookupMaterialGroup(TRuleSet2004 rules, const QString &group, QString &qualified, QString &second);
    static QString ProductFormRangeByDiameter(TRuleSet2004 rules, const QString &productForm, int diameter);
    static bool IsAllowedProcess(const QString &process);
    static QString FillerRange287(const QString &fillerType, const QString &process, bool hasType);
    static QString FillerRange9606_2(const QString &fillerType, bool hasType);
    static void FillerRangeAD(const QString &fillerType, QString &range, QString &rangeWithRoot, QString &code);
    // The qualified positions of one tested position, and the positions
    // qualified on pipes from 150 mm and from 500 mm outside diameter.
    static bool PositionRange(TRuleSet2004 rules, const QString &productForm, const QString &joint,
                              const QString &position, QString &range, QString &from150, QString &from500);
    static bool PositionRangeOld(const QString &edition, const QString &productForm, const QString &joint,
                                 const QString &position, QString &range);
    static bool WeldDetailsRange2004(const QString &joint, const QString &details, const QString &process,
                                     QString &range, const QString &layerTechnique);
    // The qualified thickness; `to` 0 when there is no upper bound.
    static void ThicknessRange(TRuleSet2004 rules, const QString &joint, double t, bool gasWelding, double &from,
                               double &to);
    // The qualified pipe diameter; `to` 0 when there is no upper bound.
    static void DiameterRange(TRuleSet2004 rules, const QString &joint, double d, double &from, double &to);
    // "a - b", ">= a", "<= b" or empty, as the combined thickness remark writes it.
    static QString ThicknessRangeText(double from, double to);

private:
    void CheckHeader();
    void WriteCombinedRemark();

    QString m_edition;
    QString m_materialRange;
    QString m_process[2];
    double m_thickFrom[2] = {0, 0};
    double m_thickTo[2] = {0, 0};
};
