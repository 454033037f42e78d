/*
 * Turns a steel's contents into a carbon equivalent and picks the advice that belongs to it.
 * CetTexts and CevTexts follow the same path: check the limits, compute the value, stop at zero,
 * then choose a band through reaches, which allows for binary noise at the limits. A dash stands
 * for advice that cannot be given. PreheatTableText is independent of this and only looks up fixed
 * texts.
 */
#include "welding/calculators/w_vorwaermtemp_calc.h"

#include "welding/calculators/calc_numbers.h"

namespace {

// The literals hold umlauts and degree signs, so they are decoded as UTF-8.
QString lang(bool english, const char *german, const char *englishText)
{
    return english ? QString::fromUtf8(englishText) : QString::fromUtf8(german);
}

// An equivalent reaches a band limit when it does so within the binary noise
// of its sum: 0,18 + 1,60 / 10 shows as 0,34 and must get the advice of 0,34,
// though the double lies a hair below.
constexpr double kLimitTolerance = 1e-9;
bool reaches(double value, double limit)
{
    return value >= limit - kLimitTolerance;
}

} // namespace

double CetValue(const TCetInput &in)
{
    // V and Si do not enter the sum; they count only in CetWithinLimits. C 0.20, Mn 1.5 and Mo 0.5
    // give 0.20 + 0.20 = 0.40.
    return in.C + (in.Mn + in.Mo) / 10 + (in.Cr + in.Cu) / 20 + in.Ni / 40;
}

double CevValue(const TCevInput &in)
{
    return in.C + in.Mn / 6 + (in.Cr + in.Mo + in.V) / 5 + (in.Ni + in.Cu) / 15;
}

bool CetWithinLimits(const TCetInput &in)
{
    // A content exactly at its maximum is still accepted; a single one above it withholds the
    // whole result.
    return in.C <= 0.32 && in.Mn <= 1.9 && in.Cr <= 1.5 && in.Mo <= 0.75 && in.Ni <= 2.5 && in.Cu <= 0.7 && in.V <= 0.18
           && in.Si <= 0.8;
}

bool CevWithinLimits(const TCevInput &in)
{
    return in.C <= 0.31 && in.Mn <= 1.56 && in.Mo <= 1.73 && in.V <= 0.14 && in.Ni <= kCevNickelLimit && in.Cu <= 0.65;
}

TPreheatTexts CetTexts(const TCetInput &in, bool english, const TFormatSettings &fs)
{
    TPreheatTexts r;
    if (!CetWithinLimits(in)) {
        r.equivalent = lang(english, "Höchstwerte überschritten", "Max. values exceeded");
        r.preheat = r.third = QStringLiteral("-");
        return r;
    }
    const double cet = CetValue(in);
    r.equivalent = CalcFormatFixed(cet, 2, fs);
    // With nothing entered that counts, the formula below would give -150, so dashes are shown
    // instead.
    if (cet == 0) {
        r.preheat = r.third = QStringLiteral("-");
        return r;
    }
    // A CET of 0.40 gives 750 * 0.40 - 150 = 150.
    r.preheat = CalcFormatFixed(750 * cet - 150, 0, fs);
    struct Band
    {
        double from;
        const char *de, *en;
    };
    // Must stay sorted from the highest limit down, because the loop takes the first one reached:
    // 0.35 misses 0.40 and 0.38 and stops at 0.34, "from 20mm".
    static const Band bands[] = {
        {0.40, "ab 8mm", "from 8mm"},   {0.38, "ab 12mm", "from 12mm"}, {0.34, "ab 20mm", "from 20mm"},
        {0.31, "ab 30mm", "from 30mm"}, {0.26, "ab 40mm", "from 40mm"}, {0.22, "ab 50mm", "from 50mm"},
    };
    // Stays in place when the CET is below the lowest limit, 0.22.
    r.third = lang(english, "ab 60mm", "from 60mm");
    for (const Band &b : bands)
        if (reaches(cet, b.from)) {
            r.third = lang(english, b.de, b.en);
            break;
        }
    return r;
}

TPreheatTexts CevTexts(const TCevInput &in, bool english, const TFormatSettings &fs)
{
    TPreheatTexts r;
    if (!CevWithinLimits(in)) {
        r.equivalent = QStringLiteral("Höchstwerte überschritten");
        r.preheat = r.third = QStringLiteral("-");
        return r;
    }
    const double cev = CevValue(in);
    r.equivalent = CalcFormatFixed(cev, 2, fs);
    if (cev == 0) {
        r.preheat = r.third = QStringLiteral("-");
        return r;
    }
    // C 0.20 and Mn 1.5 give 0.20 + 0.25 = 0.45, which already belongs to the middle band. The
    // plate thickness matters only below that: from 20 on, a preheat range is given instead of
    // none.
    if (!reaches(cev, 0.45)) {
        r.preheat = in.t >= 20 ? QStringLiteral("100 °C ... 150 °C")
                               : lang(english, "keine Vorwärmung nötig", "No pre-heating necessary");
        r.third = lang(english, "Gute Schweißeignung", "Highly suitable");
    } else if (!reaches(cev, 0.6)) {
        r.preheat = QStringLiteral("150 °C ... 250 °C");
        r.third = lang(english, "Bedingte Schweißeignung", "Limited suitablity");
    } else {
        r.preheat = QStringLiteral("250 °C ... 370 °C");
        r.third = lang(english, "Nicht gewährleistete Schweißeignung", "Suitability for welding not ensured");
    }
    return r;
}

QString PreheatTableText(int row, int column, bool english)
{
    struct Cell
    {
        const char *de, *en;
    };
    static const Cell cells[5][3] = {
        {{"CEV %", "CEV %"},
         {"empfohlene Vorwärmung", "Recommended Tp"},
         {"Empfehlung für Elektrodentyp", "Recommended electrode"}},
        {{"0    ... 0,40", "0    ... 0,40"}, {"keine", "none"}, {"alle Typen", "All types"}},
        {{"0,40 ... 0,45", "0,40 ... 0,45"},
         {"100 ... 150 °C", "100 ... 150 °C"},
         {"basischer Typ mit niedrigem H2-Gehalt", "Alkaline type with low H2 content"}},
        {{"0,45 ... 0,60", "0,45 ... 0,60"},
         {"100 ... 250 °C", "100 ... 250 °C"},
         {"Basisch, austenitischer Typ mit niedrigem H2-Gehalt", "Alkaline, austenitic type with low H2 content"}},
        {{"über 0,60", "Over 0,60"},
         {"250 ... 370 °C", "250 ... 370 °C"},
         {"Basisch, austenitischer Typ mit niedrigem H2-Gehalt", "Alkaline, austenitic type with low H2 content"}},
    };
    // Checked before the array is touched; a position outside the table gives an empty text.
    if (row < 0 || row > 4 || column < 0 || column > 2)
        return QString();
    return lang(english, cells[row][column].de, cells[row][column].en);
}
