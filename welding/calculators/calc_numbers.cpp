#include "welding/calculators/calc_numbers.h"

#include <cmath>
#include <cstdio>

namespace {

// Rounds the decimal digits of |value| (taken with 17 significant digits
// for long double, 15 for double, so binary noise below them does not decide
// a half) at `decimals` places, half away from zero.
QString formatDigits(long double value, int decimals, int significant, const TFormatSettings &fs)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 18)
        decimals = 18;
    if (std::isnan(value) || std::isinf(value))
        return QString(); // a value that is no number has no text
    const bool negative = value < 0;
    const long double magnitude = negative ? -value : value;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", significant - 1, magnitude);
    // buffer: d.ddddde[+-]xx
    QByteArray digits;
    int exponent = 0;
    {
        const char *p = buffer;
        for (; *p && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9')
                digits.append(*p);
        if (*p == 'e')
            exponent = std::atoi(p + 1);
    }
    // The decimal point lies after digit number exponent + 1.
    int pointAt = exponent + 1;
    if (pointAt <= 0) {
        digits.prepend(QByteArray(1 - pointAt, '0'));
        pointAt = 1;
    }
    const int keep = pointAt + decimals;
    if (digits.size() < keep + 1)
        digits.append(QByteArray(keep + 1 - digits.size(), '0'));
    const bool roundUp = digits.at(keep) >= '5';
    digits.truncate(keep);
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                digits[i] = char(digits[i] + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend('1');
            ++pointAt;
        }
    }
    // Leading zeros of the integer part go, one stays.
    int lead = 0;
    while (lead < pointAt - 1 && digits.at(lead) == '0')
        ++lead;
    QString text = QString::fromLatin1(digits.mid(lead, pointAt - lead));
    if (decimals > 0)
        text += fs.DecimalSeparator + QString::fromLatin1(digits.mid(pointAt, decimals));
    bool zero = true;
    for (const char c : digits)
        if (c != '0') {
            zero = false;
            break;
        }
    if (negative && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace

QString CalcFormatFixed(double value, int decimals, const TFormatSettings &fs)
{
    return formatDigits(value, decimals, 15, fs);
}

QString CalcFormatFixedL(long double value, int decimals, const TFormatSettings &fs)
{
    return formatDigits(value, decimals, 17, fs);
}

QString CalcFormatPlain(double value, const TFormatSettings &fs)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    QString text = FloatToStr(value, fs);
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

double CalcRoundHalfEven(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // The scaled value is taken with 15 significant digits, so that a value
    // meant as an exact half (3,25) counts as one.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value * scale);
    const double scaled = std::strtod(buffer, nullptr);
    return std::nearbyint(scaled) / scale; // the default rounding mode: halves to even
}

bool CalcReadNumber(const QString &text, double &value, const TFormatSettings &fs)
{
    double v = 0;
    if (!TryStrToFloat(text, v, fs) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

int CalcClampIndex(int index, int count, int fallback)
{
    if (count <= 0)
        return 0;
    if (index < 0 || index >= count)
        return (fallback >= 0 && fallback < count) ? fallback : 0;
    return index;
}
