#pragma once
// Number texts of the welding calculators: fixed-point output rounded half
// away from zero in the decimal sense (2,675 gives 2,68 though the binary
// double lies a hair below), the locale's decimal separator, no group
// separator and never a negative zero ("-0,00" is shown as "0,00"); the
// banker's rounding that the fillet-weld proposal uses; and reading a typed
// number after the same settings.
#include "platform/vcl/SysUtils.h"

#include <QString>

// The value with exactly `decimals` decimals (0 to 18), half away from zero.
// A value that is not finite (NaN, an infinity) gives an empty text: it is
// never shown as a number.
QString CalcFormatFixed(double value, int decimals, const TFormatSettings &fs = TFormatSettings());
// The same in long double, for the converter's extended results.
QString CalcFormatFixedL(long double value, int decimals, const TFormatSettings &fs = TFormatSettings());
// The shortest text of the value with up to 15 significant digits (a number
// written "without a fixed format"), never "-0"; empty when not finite.
QString CalcFormatPlain(double value, const TFormatSettings &fs = TFormatSettings());
// value * 10^n rounded to the nearest integer, halves to the even one, / 10^n.
double CalcRoundHalfEven(double value, int decimals);
// Reads a number typed with the settings' decimal separator; blanks around
// it are allowed, group separators and a second separator are not, and a
// text that reads as an infinity or NaN is no number.
bool CalcReadNumber(const QString &text, double &value, const TFormatSettings &fs = TFormatSettings());
// Clamps a stored index into [0, count - 1]; `fallback` when it lies outside.
int CalcClampIndex(int index, int count, int fallback = 0);
