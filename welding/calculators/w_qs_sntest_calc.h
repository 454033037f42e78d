#pragma once
// The filler-metal calculator's arithmetic: the cross-section of a weld of
// six joint types with an optional excess weld metal on top, its mass per
// metre and per circumferential weld, stick electrodes or rods per metre and
// per circumferential weld, and for gas-shielded metal arc welding the wire
// length, the time and the shielding gas per metre. Everything comes back as
// the texts the window shows, after the given format settings.
#include "platform/vcl/SysUtils.h"

#include <QString>
#include <optional>

// Weld types in the order of the type list.
enum TSntestWeldType { swtSquareOneSided, swtSingleV, swtDoubleV, swtSingleU, swtFillet, swtSquareDoubleSided };
constexpr int kSntestTypeCount = 6;
constexpr int kSntestElectrodeCount = 7;
constexpr int kSntestElectrodeLengthCount = 4;
constexpr int kSntestWireCount = 7;

// Overfill factor of the classes "ohne", "niedrig", "mittel", "hoch"; the own
// height in the window's field stands for -1.
double SntestOverfillFactor(int classIndex);
constexpr double kSntestOwnHeight = -1;

// A geometry text counts as a number only when it sorts after "0" character
// by character (so "", "0", "-5", ",5" and " 5" count as 0); such a text that
// cannot be read is a fault (False).
bool SntestReadGeometry(const QString &text, double &value, const TFormatSettings &fs = TFormatSettings());

struct TSntestInput
{
    int type = swtSquareOneSided;
    // S (or a), alpha/alpha1/beta, alpha2, b, e_c1 (c or R), e_c2 (f), e_d (d or the U weld's c)
    double thickness = 0, angle1 = 0, angle2 = 0, gap = 0, c1 = 0, c2 = 0, depth = 0;
    double overfillFactor = 0;                        // 0, 0.1, 0.15, 0.25 or -1
    double ownHeight = 0;                             // the height typed by the user (factor -1)
    double density = 7.86;                            // g/cm3
    double ringDiameter = 100;                        // outside diameter of a circumferential weld
    int electrode = 0, electrodeLength = 0, wire = 0; // item indexes
    double utilisation = 80;                          // per cent
    double ringDiameterTig = 100;
    double feed = 3.8; // m/min
};

struct TSntestTexts
{
    bool computed = false; // false: the cross-section could not be worked out
    QString area, mass, ringMass;
    // The excess weld metal: shown at all, its width and the height of the class.
    bool overfillShown = false;
    QString width;
    QString classHeight;   // "1,6mm" beside the chosen class; empty for the own height
    QString ownHeightText; // the height field's text ("0" without excess weld metal)
    bool ownHeightWritten = false;
    QString electrodes, tigLength, electrodesRing, wireLength, minutes, gas;
};

// The weld length of a circumferential weld of this outside diameter.
QString SntestRingLength(double diameter, const TFormatSettings &fs = TFormatSettings());
TSntestTexts SntestCalculate(const TSntestInput &input, const TFormatSettings &fs = TFormatSettings());
