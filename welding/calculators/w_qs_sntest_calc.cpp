/*
 * Turns weld dimensions into the display texts of a filler-metal estimate. SntestCalculate picks
 * an area formula by joint type, adds the cap worked out by Overfill, and derives the masses and
 * then the consumables from the sum. Overfill writes its texts straight into the result while it
 * returns an area, so a fault found afterwards has to hand back a fresh, empty result. The
 * consumables are chained through rounded texts, so their order matters.
 */
#include "welding/calculators/w_qs_sntest_calc.h"

#include "welding/calculators/calc_numbers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926535897932385;
constexpr double kDegree = 0.017453292519943295769;
const double kElectrodes[kSntestElectrodeCount] = {1.6, 2.0, 2.4, 2.5, 3.2, 4, 5};
const double kElectrodeLengths[kSntestElectrodeLengthCount] = {250, 350, 450, 1000};
const double kWires[kSntestWireCount] = {0.8, 1, 1.2, 1.4, 1.6, 2, 2.4};

double tanDeg(double degrees)
{
    return std::tan(degrees * kDegree);
}

double triangleArea(double h, double angle)
{
    // Covers both halves of a symmetric V: depth 10 at 60 degrees gives 100 * 0.577 = 57.7.
    return h * h * tanDeg(angle / 2);
}

// A depth that the other dimensions leave below zero contributes nothing
// (a negative depth squared would add area that is not there).
double depthOrZero(double h)
{
    return h > 0 ? h : 0;
}

struct Overfill
{
    double k = 0, ownHeight = 0;
    bool doubled = false;
    TSntestTexts *out = nullptr;
    const TFormatSettings *fs = nullptr;

    // Takes the cap over a groove of depth x, included angle y and gap z as two thirds of width
    // times height. For 10, 60 and 2 the width is 13.55; factor 0.1 makes the height 2.35 and the
    // area 21.3.
    double area(double x, double y, double z)
    {
        if (k == 0) {
            out->ownHeightText = QStringLiteral("0");
            out->ownHeightWritten = true;
            return 0;
        }
        const double width = 2 * x * tanDeg(y / 2) + z;
        double h = 1 + k * width;
        if (h > 1.5 + 35 * k)
            h = 1.5 + 35 * k;
        // Must follow the limit above: with k = -1 the class formulas yield no usable height, and
        // the typed one replaces it here.
        if (k == kSntestOwnHeight)
            h = ownHeight;
        out->width = CalcFormatFixed(width, 2, *fs);
        double a = width * h * 2 / 3;
        if (k != kSntestOwnHeight) {
            out->classHeight = CalcFormatFixed(h, 1, *fs) + QStringLiteral("mm");
            out->ownHeightText = CalcFormatFixed(h, 1, *fs);
            out->ownHeightWritten = true;
        }
        out->overfillShown = true;
        if (doubled)
            a *= 2;
        return a;
    }
};

bool readBack(const QString &text, double &value, const TFormatSettings &fs)
{
    return CalcReadNumber(text, value, fs);
}

} // namespace

double SntestOverfillFactor(int classIndex)
{
    switch (classIndex) {
    case 1: return 0.1;
    case 2: return 0.15;
    case 3: return 0.25;
    // Class 0 and unknown indexes alike; a factor of 0 makes Overfill::area return 0.
    default: return 0;
    }
}

bool SntestReadGeometry(const QString &text, double &value, const TFormatSettings &fs)
{
    value = 0;
    if (!(text > QLatin1String("0")))
        return true;
    return CalcReadNumber(text, value, fs);
}

QString SntestRingLength(double diameter, const TFormatSettings &fs)
{
    return CalcFormatFixed(diameter * kPi, 2, fs);
}

TSntestTexts SntestCalculate(const TSntestInput &in, const TFormatSettings &fs)
{
    TSntestTexts out;
    // Without a thickness (or throat) there is no weld to compute.
    if (!(in.thickness > 0))
        return out;
    Overfill over;
    over.k = in.overfillFactor;
    over.ownHeight = in.ownHeight;
    over.out = &out;
    over.fs = &fs;
    const double S = in.thickness, b = in.gap;
    double A = 0;
    switch (in.type) {
    case swtSquareOneSided:
    case swtSquareDoubleSided:
        over.doubled = in.type == swtSquareDoubleSided;
        A = S * b + over.area(S, 30, b);
        break;
    case swtSingleV: {
        const double h = depthOrZero(S - in.c1);
        A = triangleArea(h, in.angle1) + over.area(h, in.angle1, b) + S * b;
        // The width shown is the one the excess weld metal spans.
        if (out.overfillShown)
            out.width = CalcFormatFixed(b + 2 * h * tanDeg(in.angle1 / 2), 2, fs);
        break;
    }
    case swtDoubleV: {
        const double d = depthOrZero(in.depth);
        // What the other side and the root face leave over: S 20, depth 6 and c1 2 give h = 12.
        const double h = depthOrZero(S - in.depth - in.c1);
        A = triangleArea(d, in.angle2) + over.area(d, in.angle2, b) + triangleArea(h, in.angle1)
            + over.area(h, in.angle1, b) + b * S;
        break;
    }
    case swtSingleU: {
        const double R = in.c1 + in.c2, beta = in.angle1, c = in.depth;
        const double D = 180 - 2 * beta;
        // The rounded root is a circular segment with arc angle D, height H and chord W1. R 6 and
        // beta 10 give D 160, H 4.96 and W1 11.82.
        const double H = R * (1 - std::cos(D / 2 * kDegree));
        const double W1 = 2 * R * std::sin(D / 2 * kDegree);
        const double h = depthOrZero(S - c - H);
        const double segment = R * R / 2 * (D * 0.017444444444444444445 - std::sin(D * kDegree));
        const double tb = tanDeg(beta);
        // tb is a divisor below; the fresh result leaves computed false.
        if (tb == 0 || !std::isfinite(tb))
            return TSntestTexts();
        // Overfill knows only depth, angle and gap, so the depth passed is chosen to make its
        // width come out as W1 + b + 2 * h * tb.
        A = segment + triangleArea(h, 2 * beta) + W1 * h + over.area((W1 + b + 2 * h * tb) / tb / 2, 2 * beta, 0)
            + S * b;
        break;
    }
    case swtFillet: A = triangleArea(S, in.angle1) + over.area(S, in.angle1, 0); break;
    default: return TSntestTexts();
    }
    if (!std::isfinite(A))
        return TSntestTexts();
    out.computed = true;
    out.area = CalcFormatFixed(A, 2, fs);
    // One mm2 over a metre is one cm3, so area times density is grams per metre: 100 mm2 * 7.86 =
    // 786.
    const double perMetre = A * in.density;
    out.mass = CalcFormatFixed(perMetre, 2, fs);
    out.ringMass = CalcFormatFixed(in.ringDiameter * (perMetre * kPi) / 1000, 2, fs);

    // The consumables follow from the cross-section as shown.
    double shown = 0;
    // A text comparison: a negative area starts with "-", which sorts before "0", and ends the
    // calculation with the masses alone.
    if (!(out.area > QLatin1String("0")) || !readBack(out.area, shown, fs))
        return out;
    if (in.electrode < 0 || in.electrode >= kSntestElectrodeCount || in.electrodeLength < 0
        || in.electrodeLength >= kSntestElectrodeLengthCount || in.wire < 0 || in.wire >= kSntestWireCount)
        return out;
    const double e = kElectrodes[in.electrode];
    const double used = kElectrodeLengths[in.electrodeLength] - 50;
    const double volume = e * e * 0.785 * used;
    // Area 100 with a 3.2 x 350 electrode at 80 per cent: volume 10.24 * 0.785 * 300 = 2411.5, so
    // n = 100000 / 1929.2 = 51.8. A utilisation of 0 makes n non-finite and leaves the consumables
    // empty.
    const double n = shown * 1000 / (volume * in.utilisation / 100);
    if (!std::isfinite(n))
        return out;
    out.electrodes = CalcFormatFixed(n, 1, fs);
    out.tigLength = SntestRingLength(in.ringDiameterTig, fs);
    out.electrodesRing = CalcFormatFixed(in.ringDiameterTig * kPi / 1000 * n, 1, fs);
    const double w = kWires[in.wire];
    out.wireLength = CalcFormatFixed(shown / (w * w * 0.785), 1, fs);
    double wireBack = 0, minutesBack = 0;
    // Time and gas continue from the rounded texts: 88.5 m of 1.2 wire at 3.8 m/min is 23.3 min,
    // and 23.3 * 1.2 * 10 = 279.6 gas.
    readBack(out.wireLength, wireBack, fs);
    if (!(in.feed > 0))
        return out;
    out.minutes = CalcFormatFixed(wireBack / in.feed, 1, fs);
    readBack(out.minutes, minutesBack, fs);
    out.gas = CalcFormatPlain(minutesBack * w * 10, fs);
    return out;
}
