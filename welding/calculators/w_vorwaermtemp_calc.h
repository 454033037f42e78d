#pragma once
// The preheat estimate from a steel's composition: the carbon equivalent CET
// of fine-grained structural steels with the approximate preheat temperature
// Tp = 750 CET - 150 and the limit thickness above which preheating is
// needed, and the carbon equivalent CEV with its preheat range and verdict on
// weldability; each checked against the maximum contents for which the
// formula holds. Texts in German or English as asked.
#include "platform/vcl/SysUtils.h"

#include <QString>

struct TCetInput
{
    double C = 0, Mn = 0, Cr = 0, Mo = 0, Ni = 0, Cu = 0, V = 0, Si = 0;
};
struct TCevInput
{
    double C = 0, Mn = 0, Cr = 0, Mo = 0, V = 0, Ni = 0, Cu = 0, t = 0;
};

// The nickel limit of the CEV formula's range, as its limits picture shows it.
constexpr double kCevNickelLimit = 5.38;

double CetValue(const TCetInput &in);
double CevValue(const TCevInput &in);
bool CetWithinLimits(const TCetInput &in);
bool CevWithinLimits(const TCevInput &in);

struct TPreheatTexts
{
    QString equivalent, preheat, third;
};

TPreheatTexts CetTexts(const TCetInput &in, bool english, const TFormatSettings &fs = TFormatSettings());
TPreheatTexts CevTexts(const TCevInput &in, bool english, const TFormatSettings &fs = TFormatSettings());

// The fixed guide table: header and four rows of three columns.
QString PreheatTableText(int row, int column, bool english);
