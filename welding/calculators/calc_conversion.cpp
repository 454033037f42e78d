#include "welding/calculators/calc_conversion.h"

#include "welding/calculators/calc_numbers.h"

const std::array<int, 16> GroupOfButton = {6, 1, 10, 5, 2, 9, 4, 7, 0, 3, 8, 0, 0, 0, 0, 0};

namespace {

using L = long double;

const TCalcGroup kGroups[kCalcGroupCount] = {
    {"Temperatur", "Temperature", {QStringLiteral("\u00baC"), QStringLiteral("\u00baF"), QStringLiteral("K")}, 4},
    {"Druck", "Pressure", {QStringLiteral("bar"), QStringLiteral("psi"), QStringLiteral("kPa")}, 5},
    {"Länge",
     "Length",
     {QStringLiteral("mm"), QStringLiteral("m"), QStringLiteral("in"), QStringLiteral("yd"), QStringLiteral("ft")},
     6},
    {"Volumen",
     "Volume",
     {QStringLiteral("m\u00b3"), QStringLiteral("in\u00b3"), QStringLiteral("ft\u00b3"), QStringLiteral("gal(US)")},
     8},
    {"Masse", "Mass", {QStringLiteral("kg"), QStringLiteral("lbm")}, 4},
    {"Kraft", "Force", {QStringLiteral("N"), QStringLiteral("kg f"), QStringLiteral("lb f"), QStringLiteral("pdl")}, 6},
    {"Arbeit",
     "Work",
     {QStringLiteral("J"), QStringLiteral("kJ"), QStringLiteral("ft lb"), QStringLiteral("btu"), QStringLiteral("kWh")},
     4},
    {"Moment", "", {QStringLiteral("Nm"), QStringLiteral("lbf in"), QStringLiteral("lbf ft")}, 6},
    {"Wärmeübertragung",
     "Heat transfer",
     {QStringLiteral("kJ/kg K"), QStringLiteral("btu/lb deg F"), QStringLiteral("W/m K"),
      QStringLiteral("btu/ft h deg F"), QStringLiteral("W/m\u00b2 K"), QStringLiteral("btu/ft\u00b2 h deg F")},
     4},
    {"Leistung",
     "Power",
     {QStringLiteral("W"), QStringLiteral("kW"), QStringLiteral("ft lb/s"), QStringLiteral("hp"),
      QStringLiteral("btu/s"), QStringLiteral("PS")},
     6},
    {"Festigkeit", "Strength", {QStringLiteral("N/mm\u00b2"), QStringLiteral("ksi"), QStringLiteral("MPa")}, 4},
};

// The exact definitions of the units (the inch 0.0254 m, the pound
// 0.45359237 kg, standard gravity 9.80665 m/s2, the IT British thermal unit
// 1055.05585262 J, the horsepower 550 ft lbf/s, the metric horsepower
// 75 kgf m/s, the US gallon 231 in3), so that no result carries the error of
// a factor written to fewer digits.
constexpr L kInch = 0.0254L;
constexpr L kFoot = 12 * kInch;
constexpr L kYard = 36 * kInch;
constexpr L kPound = 0.45359237L;
constexpr L kGravity = 9.80665L;
constexpr L kPoundForce = kPound * kGravity;
constexpr L kFootPound = kPoundForce * kFoot;
constexpr L kBtu = 1055.05585262L;
constexpr L kPsi = kPoundForce / (kInch * kInch);
constexpr L kCubicInch = kInch * kInch * kInch;
// A temperature difference of one degree Fahrenheit in kelvin.
constexpr L kDegreeF = 5.0L / 9.0L;

// Each field of the linear groups in the base unit of its quantity (index 0
// unused; 0 for a field the group does not have).
constexpr L kBase[kCalcGroupCount][7] = {
    {},                                                                       // temperature: offsets
    {0, 1e5L, kPsi, 1e3L},                                                    // Pa
    {0, 1e-3L, 1, kInch, kYard, kFoot},                                       // m
    {0, 1, kCubicInch, kFoot *kFoot *kFoot, 231 * kCubicInch},                // m3
    {0, 1, kPound},                                                           // kg
    {0, 1, kGravity, kPoundForce, kPound *kFoot},                             // N
    {0, 1, 1e3L, kFootPound, kBtu, 3.6e6L},                                   // J
    {0, 1, kPoundForce *kInch, kFootPound},                                   // N m
    {0, 1e3L, kBtu / kPound / kDegreeF, 1, kBtu / 3600 / kFoot / kDegreeF, 1, // three pairs:
     kBtu / 3600 / (kFoot * kFoot) / kDegreeF},                               // J/kg K, W/m K, W/m2 K
    {0, 1, 1e3L, kFootPound, 550 * kFootPound, kBtu, 75 * kGravity},          // W
    {0, 1, 1e3L * kPsi / 1e6L, 1},                                            // MPa
};

// Results r[1..6] (r[0] unused) from source s.
void convert(int g, int s, L x, std::array<std::optional<L>, 7> &r)
{
    if (g == 0) {
        const L nine5 = 1.8L;
        if (s == 1) {
            r[2] = x * nine5 + 32;
            r[3] = x + 273.15L;
        } else if (s == 2) {
            r[1] = (x - 32) * kDegreeF;
            r[3] = (x - 32) * kDegreeF + 273.15L;
        } else if (s == 3) {
            r[1] = x - 273.15L;
            r[2] = (x - 273.15L) * nine5 + 32;
        }
        return;
    }
    if (g < 1 || g >= kCalcGroupCount)
        return;
    const int n = CalcFieldCount(g);
    if (s < 1 || s > n)
        return;
    const L base = x * kBase[g][s];
    if (g == 8) {
        // Three independent pairs: a field writes only its partner.
        const int partner = s % 2 ? s + 1 : s - 1;
        r[partner] = base / kBase[g][partner];
        return;
    }
    for (int f = 1; f <= n; ++f)
        if (f != s)
            r[f] = base / kBase[g][f];
}

} // namespace

const TCalcGroup *CalcGroup(int group)
{
    return group >= 0 && group < kCalcGroupCount ? &kGroups[group] : nullptr;
}

int CalcFieldCount(int group)
{
    const TCalcGroup *g = CalcGroup(group);
    return g ? int(g->units.size()) : 0;
}

TCalcResults CalcConvert(int group, int source, long double x)
{
    TCalcResults out;
    if (source < 1 || source > CalcFieldCount(group))
        return out;
    std::array<std::optional<L>, 7> r;
    convert(group, source, x, r);
    for (int i = 0; i < kCalcFieldCount; ++i)
        if (i + 1 != source)
            out[i] = r[i + 1];
    return out;
}

std::array<QString, kCalcFieldCount> CalcConvertTexts(int group, int source, const QString &sourceText,
                                                      const TFormatSettings &fs)
{
    std::array<QString, kCalcFieldCount> texts;
    const TCalcGroup *g = CalcGroup(group);
    if (!g)
        return texts;
    double x = 0;
    if (!CalcReadNumber(sourceText, x, fs))
        x = 0; // a text that is no number counts as 0
    const TCalcResults r = CalcConvert(group, source, x);
    for (int i = 0; i < kCalcFieldCount; ++i)
        if (r[i])
            texts[i] = CalcFormatFixedL(*r[i], g->decimals, fs);
    return texts;
}
