#pragma once
// The unit converter's arithmetic: eleven quantity groups, each with two to
// six units, the factors that carry a value typed into one unit's field into
// the other fields of its group, and the output decimals of each group. The
// factors are the converter's own (some are rounded engineering values, not
// the exact definitions) and are computed in extended precision.
#include "platform/vcl/SysUtils.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

constexpr int kCalcGroupCount = 11;
constexpr int kCalcFieldCount = 6;

// Quantity group of each button position (but1 .. but11).
extern const std::array<int, 16> GroupOfButton;

struct TCalcGroup
{
    const char *germanCaption;
    const char *englishCaption; // empty: the German caption serves both
    QStringList units;          // the unit labels of fields 1 .. n
    int decimals;               // output format %6.<decimals>f
};

// The group 0 .. 10 (nullptr outside).
const TCalcGroup *CalcGroup(int group);
// The number of fields of a group, 0 for any other number.
int CalcFieldCount(int group);

// The values that a value x in field `source` (1 .. 6) gives the other fields
// of the group; index 0 is field 1. Fields left unwritten are empty; all are
// empty for a source of 0 or beyond the group's fields.
using TCalcResults = std::array<std::optional<long double>, kCalcFieldCount>;
TCalcResults CalcConvert(int group, int source, long double x);

// The texts to write: each converted value in the group's format.
std::array<QString, kCalcFieldCount> CalcConvertTexts(int group, int source, const QString &sourceText,
                                                      const TFormatSettings &fs = TFormatSettings());
