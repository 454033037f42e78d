#pragma once
// The arithmetic of the welding time and mass calculation: the cross-section,
// weld mass, stick electrodes and welding times (stick electrode and MAG,
// non-productive times included) of a single-V butt weld and of a fillet
// weld with the proposed range of its throat, the steel masses of pipes,
// pipe bends, bend segments, plates and cones (7.85 g/cm3), and a drawing
// length through a scale. Results come back as the texts the window shows;
// an empty text is a result that does not exist for these inputs.
#include "platform/vcl/SysUtils.h"

#include <QString>

struct TButtWeldTexts
{
    QString C9, C12, C13, E13;       // opening width, area, weld mass g and kg
    QString C17, E17, C18, E18, C19; // root: pieces, diameter, g/piece, kg, root mass
    QString C20, E20, C21, E21, C22; // capping run: the same
    QString C23, C24, C25, C26;      // stick electrode: root, cap, total min, hours
    QString C27, C28, C29, C30;      // MAG: root, cap, total min, hours
    QString E27, E28, E29;           // wire diameter, wire kg, spools
};

struct TFilletWeldTexts
{
    QString C38, C39, F38, F39, F40; // a min, z min, a max, z max, z of the chosen a
    QString C41, C43;                // area, weld mass g
    QString C47, E47, C48;           // stick electrode: min, electrode, hours
    QString C49, E49, C50;           // MAG: min, wire, hours
};

// t plate thickness, c root face, b gap, alpha included angle, L length in m.
TButtWeldTexts CalcButtWeldTimes(double t, double c, double b, double alpha, double L, const QString &position,
                                 const TFormatSettings &fs = TFormatSettings());
// t plate thickness, a the chosen throat, L length in m.
TFilletWeldTexts CalcFilletWeldTimes(double t, double a, double L, const QString &position,
                                     const TFormatSettings &fs = TFormatSettings());

// Masses in kg with two decimals.
QString MassPipePerMetre(double D, double s, const TFormatSettings &fs = TFormatSettings());
QString MassPipe(double D, double s, double length, const TFormatSettings &fs = TFormatSettings());
QString MassBend(double D, double bendDiameter, double s, double angle, const TFormatSettings &fs = TFormatSettings());
QString MassBendSegment(double D, double longSide, double shortSide, double s,
                        const TFormatSettings &fs = TFormatSettings());
QString MassPlate(double width, double thickness, double length, const TFormatSettings &fs = TFormatSettings());
QString MassCone(double d1, double d2, double s, double sideLength, double taperLength,
                 const TFormatSettings &fs = TFormatSettings());
// The real length of a drawn length at the scale 1 : scale, in whole mm.
QString ScaleLength(double drawn, double scale, const TFormatSettings &fs = TFormatSettings());
