#pragma once
// Numbers as text in the platform's float formats, with the decimal separator
// given by the caller: nothing here reads or changes a global setting.
#include <QChar>
#include <QString>

enum class TkvcFloatFormat {
    General,  // shortest of fixed and scientific, `precision` significant digits
    Exponent, // d.dddE+dd with `precision` digits, at least `digits` exponent digits
    Fixed,    // ddd.ddd with `digits` decimals, rounded to `precision` significant digits
};

// The value as the platform's float-to-text conversion writes it. Precision is
// held to 1..15 significant digits (what a double carries), decimals to 0..18.
// Halves are rounded away from zero after the value has been taken to 15
// significant digits, so 0.15 with one decimal is "0.2".
QString FloatToTextF(double value, TkvcFloatFormat format, int precision, int digits,
                     QChar decimalSeparator = QLatin1Char('.'));
