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

// Results r[1..6] (r[0] unused) from source s; the operations run from left
// to right as the converter has always done them.
void convert(int g, int s, L x, std::array<std::optional<L>, 7> &r)
{
    const L fiveNinths = 0.55555555555555555556L;
    switch (g) {
    case 0:
        if (s == 1) {
            r[2] = x * 1.8L + 32;
            r[3] = x + 273.15L;
        } else if (s == 2) {
            r[1] = (x - 32) * fiveNinths;
            r[3] = (x - 32) * fiveNinths + 273.15L;
        } else if (s == 3) {
            r[1] = x - 273.15L;
            r[2] = (x - 273.15L) * 1.8L + 32;
        }
        break;
    case 1:
        if (s == 1) {
            r[2] = x * 14.5038L;
            r[3] = x * 100;
        } else if (s == 2) {
            r[1] = x * 0.0689476L;
            r[3] = x * 6.89476L;
        } else if (s == 3) {
            r[1] = x / 100;
            r[2] = x / 100 * 14.5038L;
        }
        break;
    case 2:
        if (s == 1) {
            r[2] = x * 0.001L;
            r[3] = x / 25.4L;
            r[4] = x / 25.4L / 36;
            r[5] = x / 25.4L / 12;
        } else if (s == 2) {
            r[1] = x * 1000;
            r[3] = x * 39.370078740157480313L;
            r[4] = x * 1.0936132983377077865L;
            r[5] = x * 3.2808398950131233594L;
        } else if (s == 3) {
            r[1] = x * 25.4L;
            r[2] = x * 0.0254L;
            r[4] = x / 36;
            r[5] = x / 12;
        } else if (s == 4) {
            r[1] = x * 36 * 25.4L;
            r[2] = x * 36 * 25.4L / 1000;
            r[3] = x * 36;
            r[5] = x * 3;
        } else if (s == 5) {
            r[1] = x * 12 * 25.4L;
            r[2] = x * 12 * 25.4L / 1000;
            r[3] = x * 12;
            r[4] = x / 3;
        }
        break;
    case 3:
        if (s == 1) {
            r[2] = x * 61.02398242509306L * 1000;
            r[3] = x * 35.31447540346788L;
            r[4] = x * 264.1704670890488L;
        } else if (s == 2) {
            r[1] = x * 0.0254L * 0.0254L * 0.0254L;
            r[3] = x / 12 / 12 / 12;
            r[4] = x * 4.328961444188243L / 1000;
        } else if (s == 3) {
            r[1] = x * 0.028317L;
            r[2] = x * 1.7280161103313602L * 1000;
            r[4] = x * 7.480515116560595L;
        } else if (s == 4) {
            r[1] = x * 0.0037854345L;
            r[2] = x * 0.23100228839934095L * 1000;
            r[3] = x * 0.13368063354168874L;
        }
        break;
    case 4:
        if (s == 1)
            r[2] = x * 2.2046226218487756L;
        else if (s == 2)
            r[1] = x * 0.45359237L;
        break;
    case 5:
        if (s == 1) {
            r[2] = x * 0.1019716L;
            r[3] = x * 0.2248089L;
            r[4] = x * 7.2330115L;
        } else if (s == 2) {
            r[1] = x * 9.80665L;
            r[3] = x * 2.204622199L;
            r[4] = x * 70.931635284L;
        } else if (s == 3) {
            r[1] = x * 4.448222L;
            r[2] = x * 0.4535923144L;
            r[4] = x * 32.17404L;
        } else if (s == 4) {
            r[1] = x * 0.138255L;
            r[2] = x * 0.014098L;
            r[3] = x * 0.03108095L;
        }
        break;
    case 6:
        if (s == 1) {
            r[2] = x / 1000;
            r[3] = x * 0.73756L;
            r[4] = x * 0.0009478L;
            r[5] = x / 3.6L / 1000 / 1000;
        } else if (s == 2) {
            r[1] = x * 1000;
            r[3] = x * 737.56L;
            r[4] = x * 0.9478L;
            r[5] = x / 3.6L / 1000;
        } else if (s == 3) {
            r[1] = x * 1.35582L;
            r[2] = x * 0.00135582L;
            r[4] = x * 0.001285046196L;
            r[5] = x * 0.00135582L / 3.6L / 1000;
        } else if (s == 4) {
            r[1] = x * 1055.0749L;
            r[2] = x * 1.0550749L;
            r[3] = x * 778.1811L;
            r[5] = x * 0.2930763611111111111L / 1000;
        } else if (s == 5) {
            r[1] = x * 3600 * 1000;
            r[2] = x * 3600;
            r[3] = x * 2655.216L * 1000;
            r[4] = x * 3.4120800000000000001L * 1000;
        }
        break;
    case 7:
        if (s == 1) {
            r[2] = x * 8.850748L;
            r[3] = x * 0.737562L;
        } else if (s == 2) {
            r[1] = x * 0.1129848L;
            r[3] = x * 0.08333329505760001L;
        } else if (s == 3) {
            r[1] = x * 1.355818L;
            r[2] = x * 12.000003451863998L;
        }
        break;
    case 8:
        // Three independent pairs: a field writes only its partner.
        if (s == 1)
            r[2] = x * 0.2388459L;
        else if (s == 2)
            r[1] = x / 0.2388459L;
        else if (s == 3)
            r[4] = x * 0.5778343L;
        else if (s == 4)
            r[3] = x / 0.5778343L;
        else if (s == 5)
            r[6] = x * 0.1761246L;
        else if (s == 6)
            r[5] = x / 0.1761246L;
        break;
    case 9:
        if (s == 1) {
            r[2] = x / 1000;
            r[3] = x * 0.7375661L;
            r[4] = x * 0.001341L;
            r[5] = x * 0.0009478L;
            r[6] = x / 735.498L;
        } else if (s == 2) {
            r[1] = x * 1000;
            r[3] = x * 737.5661L;
            r[4] = x * 1.341L;
            r[5] = x * 0.9478L;
            r[6] = x / 735.498L * 1000;
        } else if (s == 3) {
            r[1] = x * 1.35582L;
            r[2] = x * 0.00135582L;
            r[4] = x * 0.00181812L;
            r[5] = x * 0.001285L;
            r[6] = x * 1.35582L / 735.498L;
        } else if (s == 4) {
            r[1] = x * 745.6935L;
            r[2] = x * 0.7456935L;
            r[3] = x * 549.99447L;
            r[5] = x / 1.4149062L;
            r[6] = x * 745.6935L / 735.498L;
        } else if (s == 5) {
            r[1] = x * 1055.1128L;
            r[2] = x * 1.0551128L;
            r[3] = x * 778.21005188L;
            r[4] = x * 1.4149062L;
            r[6] = x * 1055.1128L / 735.498L;
        } else if (s == 6) {
            r[1] = x * 735.498L;
            r[2] = x * 735.498L / 1000;
            r[3] = x * 542.4783914178L;
            r[4] = x * 0.986302818L;
            r[5] = x * 0.69710500439999999997L;
        }
        break;
    case 10:
        if (s == 1) {
            r[2] = x / 6.895L;
            r[3] = x;
        } else if (s == 2) {
            r[1] = x * 6.895L;
            r[3] = x * 6.895L;
        } else if (s == 3) {
            r[1] = x;
            r[2] = x / 6.895L;
        }
        break;
    default: break;
    }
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
