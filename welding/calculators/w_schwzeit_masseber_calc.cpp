/*
 * Works out the texts for a butt weld, a fillet weld and several steel masses straight from the
 * numbers passed in, keeping nothing between calls. Each weld routine goes from cross-section to
 * weld mass and from there to electrodes and times, so a change to the area moves the results
 * after it. The mass functions each evaluate one volume formula times the density of steel.
 * Numbers stay unrounded until f turns them into text, except the proposed throats of the fillet
 * weld.
 */
#include "welding/calculators/w_schwzeit_masseber_calc.h"

#include "welding/calculators/calc_numbers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926535897932385;
constexpr double kPiQuarter = 0.78539816339744830962;
// Needed by MassBend, where one pi comes from the pipe's circumference and the other from the arc
// of the bend.
constexpr double kPiSquared = 9.869604401089358619;

// A part that thin plates would make negative (cap mass, electrodes, time)
// does not exist: it counts as 0.
double notNegative(double v)
{
    // NaN fails the comparison and becomes 0 too, while infinity passes through and ends as an
    // empty text in f.
    return v > 0 ? v : 0;
}

QString f(double v, int decimals, const TFormatSettings &fs)
{
    // A division or tangent that ran out of range shows as an empty field instead of "inf" or
    // "nan".
    if (!std::isfinite(v))
        return QString();
    return CalcFormatFixed(v, decimals, fs);
}

} // namespace

TButtWeldTexts CalcButtWeldTimes(double t, double c, double b, double alpha, double L, const QString &position,
                                 const TFormatSettings &fs)
{
    // The test below is written with negations so that NaN also ends here, with all texts empty.
    TButtWeldTexts r;
    // Without a plate thickness above the root face there is no groove.
    if (!(t > 0) || !(t - c > 0))
        return r;
    // alpha / 360 * pi is half the included angle in radians. The two flanks form a triangle above
    // the root face and the gap adds a rectangle: t = 10, c = 2, b = 2, alpha = 60 gives 0.577 *
    // 64 + 16 = 52.95 mm2.
    const double A = alpha > 0 ? std::tan(alpha / 360 * kPi) * (t - c) * (t - c) + (t - c) * b : 0;
    r.C12 = f(A, 2, fs);
    // Solves the trapezium's area for its upper side: 2 * 52.95 / 8 - 2 = 11.24 mm in the example
    // above.
    const double opening = (t > 0 && alpha > 0) ? 2 * A / (t - c) - b : 0;
    r.C9 = f(opening, 2, fs);
    // 1 mm2 over 1 m is 1 cm3, so area times length in m times 7.85 is already in grams.
    const double G = L != 0 ? 7.85 * A * L : 0;
    r.C13 = f(G, 2, fs);
    r.E13 = f(G / 1000, 2, fs);

    double d = 0, Gw = 0, mw = 0;
    if (t != 0 && L != 0) {
        const double half = std::tan(alpha / 360 * kPi);
        // The root run is the same groove filled to a height of 3.5 mm (3.5 squared is 12.25) or,
        // on thicker plate, 4 mm.
        if (t < 9.9) {
            d = 2.5;
            Gw = (half * 12.25 + 3.5 * b) * 7.85 / 1000 * L * 1000;
        } else {
            d = 3.2;
            Gw = (half * 16 + 4 * b) * 7.85 / 1000 * L * 1000;
        }
        // Mass of a 300 mm steel rod of diameter d: 2.5 mm gives 11.56 g.
        mw = kPiQuarter * d * d * 300 * 7.85 / 1000;
    }
    // On a thin plate the root run's formula gives more than the whole
    // groove holds: the root is at most the weld.
    Gw = std::min(notNegative(Gw), notNegative(G));
    r.E17 = f(d, 1, fs);
    r.C18 = f(mw, 2, fs);
    r.C19 = f(Gw, 2, fs);
    // The piece count stays a fraction here; only its text is rounded, so the kilograms below
    // match the root mass.
    const double nw = mw > 0 ? Gw / mw : 0;
    r.C17 = f(nw, 0, fs);
    r.E18 = f(mw * nw / 1000, 2, fs);

    double dc = 0, mc = 0, Gc = 0;
    if (L != 0 && t != 0) {
        double used = 400;
        if (t < 3)
            dc = 2.5;
        else if (t <= 10) {
            dc = 3.2;
            used = 300;
        } else if (t < 20)
            dc = 4;
        else
            dc = 5;
        mc = kPiQuarter * dc * dc * used * 7.85 / 1000;
        // The cap gets what the root leaves of the weld, plus a fixed 2 g. Where the root takes
        // the whole weld, those 2 g are all that remains.
        Gc = notNegative(G + 2 - Gw);
    }
    r.E20 = f(dc, 1, fs);
    r.C21 = f(mc, 2, fs);
    r.C22 = f(Gc, 2, fs);
    const double nc = (Gc == 0 || mc == 0) ? 0 : Gc / mc;
    r.C20 = f(nc, 0, fs);
    r.E21 = f(mc * nc / 1000, 2, fs);

    const bool pa = position == QLatin1String("PA");
    // Grams over grams per hour times 60 are minutes, then doubled: 90 g give 12 min.
    const double Tr = 60 * Gw / 900 * 2;
    r.C23 = f(Tr, 0, fs);
    double Tc = 0;
    if (L != 0) {
        double R;
        // Comparing doubles exactly works because dc was assigned from these same literals; a
        // diameter changed above must be changed here as well.
        if (dc == 2.5)
            R = pa ? 600 : 300;
        else if (dc == 3.2)
            R = pa ? 900 : 450;
        else if (dc == 4)
            R = pa ? 1500 : 750;
        else
            R = pa ? 2000 : 1000;
        Tc = 60 * Gc / R * 2;
    }
    r.C24 = f(Tc, 1, fs);
    // Totals add the unrounded parts and can differ by one from the sum of the minutes shown.
    r.C25 = f(Tr + Tc, 0, fs);
    r.C26 = f((Tr + Tc) / 60, 1, fs);

    const double Mr = 60 * Gw / 600;
    const double Mc = pa ? 60 * Gc / 2500 * 2 : 60 * Gc / 1500 * 2;
    r.C27 = f(Mr, 0, fs);
    r.C28 = f(Mc, 0, fs);
    r.C29 = f(Mr + Mc, 0, fs);
    r.C30 = f((Mr + Mc) / 60, 1, fs);

    r.E27 = QStringLiteral("1.2");
    // Below 18 kg one spool is stated, even for no wire; from there on 15 kg count per spool, so
    // 20 kg need 2. The tiny deduction keeps binary noise from adding a spool at 30 kg.
    const double wire = G / 1000;
    r.E28 = f(wire, 2, fs);
    // Whole spools: what is left over needs a spool of its own.
    const double spools = wire < 18 ? 1 : std::ceil(wire / 15 - 1e-9);
    r.E29 = f(spools, 0, fs);
    return r;
}

TFilletWeldTexts CalcFilletWeldTimes(double t, double a, double L, const QString &position, const TFormatSettings &fs)
{
    TFilletWeldTexts r;
    if (!(t > 0))
        return r;
    // Both limits are rounded to one decimal before the leg lengths are derived: t = 10 gives 2.7
    // and 7.0, hence legs of 3.82 and 9.90.
    const double aMin = CalcRoundHalfEven(std::sqrt(t) - 0.5, 1);
    const double aMax = CalcRoundHalfEven(0.7 * t, 1);
    r.C38 = f(aMin, 2, fs);
    r.C39 = f(std::sqrt(2.0) * aMin, 2, fs);
    r.F38 = f(aMax, 2, fs);
    r.F39 = f(std::sqrt(2.0) * aMax, 2, fs);
    r.F40 = f(std::sqrt(2.0) * notNegative(a), 2, fs);
    // A right-angled fillet with equal legs and throat a has legs of a times root 2, and so an
    // area of a squared.
    const double A = a > 0 ? a * a : 0;
    r.C41 = f(A, 2, fs);
    const double G = L != 0 ? 7.85 * A / 1000 * L * 1000 : 0;
    r.C43 = f(G, 2, fs);

    const bool pb = position == QLatin1String("PB");
    double T;
    // The first matching band wins, so the limits must rise. For a = 4 and L = 1 in PB: 125.6 g *
    // 60 / 900 * 2 = 16.7 min. The 180 further down is 60 times a factor of 3.
    if (a <= 3.5)
        T = 60 * G / (pb ? 600 : 300) * 2;
    else if (a <= 4)
        T = 60 * G / (pb ? 900 : 450) * 2;
    else if (a <= 5)
        T = 60 * G / (pb ? 1500 : 750) * 2;
    else if (a <= 7)
        T = 180 * G / (pb ? 900 : 450);
    else
        T = 180 * G / (pb ? 1500 : 750);
    // A negative length makes G negative, and with it the time.
    T = notNegative(T);
    r.C47 = f(T, 1, fs);
    r.C48 = f(T / 60, 1, fs);

    double M;
    if (pb)
        M = a < 5 ? 60 * G / 1500 : a <= 7 ? 60 * G / 2500 * 1.5 : 60 * G / 2500 * 2;
    else
        M = a < 6 ? 60 * G / 1500 : 60 * G / 1500 * 2;
    M = notNegative(M);
    r.C49 = f(M, 0, fs);
    r.C50 = f(M / 60, 1, fs);

    // The first three limits repeat those of the time bands above and have to move with them.
    if (a <= 3.5)
        r.E47 = f(2.5, 1, fs);
    else if (a <= 4)
        r.E47 = f(3.2, 1, fs);
    else if (a <= 5)
        r.E47 = QStringLiteral("3x") + f(3.2, 1, fs);
    else
        r.E47 = QStringLiteral("3x4");
    r.E49 = QStringLiteral("1.2");
    return r;
}

QString MassPipePerMetre(double D, double s, const TFormatSettings &fs)
{
    return f(notNegative(D * kPi * s * 0.00785), 2, fs);
}

QString MassPipe(double D, double s, double length, const TFormatSettings &fs)
{
    // The outside diameter stands for the mean diameter, as the tables do.
    return f(notNegative(D * kPi * s * length * 7.85e-6), 2, fs);
}

QString MassBend(double D, double bendDiameter, double s, double angle, const TFormatSettings &fs)
{
    // Circumference D * pi times wall s times the arc pi * bendDiameter * angle / 360, all in mm.
    return f(notNegative(D * kPiSquared * bendDiameter * s * angle * 7.85e-6 / 360), 2, fs);
}

QString MassBendSegment(double D, double longSide, double shortSide, double s, const TFormatSettings &fs)
{
    // A mitred segment weighs as much as a straight pipe of the mean of its long and short side.
    return f(notNegative(D * kPi / 2 * (longSide + shortSide) * s * 7.85e-6), 2, fs);
}

QString MassPlate(double width, double thickness, double length, const TFormatSettings &fs)
{
    return f(notNegative(width * thickness * length * 7.85e-6), 2, fs);
}

QString MassCone(double d1, double d2, double s, double sideLength, double taperLength, const TFormatSettings &fs)
{
    // Exactly one of the two lengths may be given; both or neither leave the mass at 0. The taper
    // length is turned into the slant length first: diameters 100 and 160 with a taper of 40 give
    // the root of 900 + 1600, which is 50. 3.925e-6 is half the density, as the mean diameter is
    // half the sum.
    double m = 0;
    if (sideLength != 0 && taperLength == 0)
        m = sideLength * kPi * (d1 + d2) * s * 3.925e-6;
    else if (taperLength != 0 && sideLength == 0)
        m = s * std::sqrt((d2 - d1) * (d2 - d1) / 4 + taperLength * taperLength) * kPi * (d1 + d2) * 3.925e-6;
    return f(notNegative(m), 2, fs);
}

QString ScaleLength(double drawn, double scale, const TFormatSettings &fs)
{
    return f(drawn * scale, 0, fs);
}
