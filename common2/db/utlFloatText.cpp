/*
 * Writes a double as text by working on its decimal digits instead of on the binary value. The
 * value is first split into at most 15 digits and an exponent, the digits are rounded to what the
 * format asks for, and the text is then laid out from digits and exponent. The sign is left out
 * until the end, so rounding and layout deal with magnitudes only.
 */
#include "common2/db/utlFloatText.h"

#include <QtGlobal>
#include <cmath>

namespace {

// The value's first 15 significant digits and its decimal exponent
// (value = 0.d1d2... * 10^(exponent+1), i.e. d1 stands at 10^exponent).
void decimalDigits(double value, QString &digits, int &exponent)
{
    // Format 'e' with 14 decimals gives 15 digits: 0.15 becomes "1.50000000000000e-01", so the
    // digits are "150000000000000" and the exponent is -1.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const int ePos = int(sci.indexOf(QLatin1Char('e')));
    digits = sci.left(ePos);
    digits.remove(QLatin1Char('.'));
    exponent = sci.mid(ePos + 1).toInt();
}

// Keeps `count` digits of `digits`, rounding half away from zero; a carry
// that adds a digit in front raises the exponent. count <= 0 keeps nothing
// unless the first dropped digit rounds up to a new leading 1.
void roundDigits(QString &digits, int &exponent, int count)
{
    if (count >= digits.size())
        return;
    if (count < 0) {
        digits.clear();
        return;
    }
    const bool up = digits.at(count).unicode() >= '5';
    digits.truncate(count);
    if (!up)
        return;
    // Nines turn to zeros until a digit can take the carry. With "996" and count 2, "99" becomes
    // "00" and then "100" with the exponent raised, so after such a carry the string is one digit
    // longer than count.
    int i = count - 1;
    for (; i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            break;
        }
    }
    if (i < 0) {
        digits.prepend(QLatin1Char('1'));
        ++exponent;
    }
}

bool allZero(const QString &digits)
{
    for (QChar c : digits)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// Expects digits already rounded. The mantissa is either padded with zeros to mantissaDigits or
// stripped of its trailing zeros; the sign of a negative exponent is written in both cases, a plus
// only on request.
QString exponentText(const QString &digits, int exponent, QChar sep, int minExpDigits, bool plusSign, bool padMantissa,
                     int mantissaDigits)
{
    QString mant = digits;
    if (padMantissa)
        while (mant.size() < mantissaDigits)
            mant += QLatin1Char('0');
    else
        while (mant.size() > 1 && mant.endsWith(QLatin1Char('0')))
            mant.chop(1);
    if (mant.isEmpty())
        mant = QStringLiteral("0");
    QString out = mant.left(1);
    if (mant.size() > 1) {
        out += sep;
        out += mant.mid(1);
    }
    out += QLatin1Char('E');
    if (exponent < 0)
        out += QLatin1Char('-');
    else if (plusSign)
        out += QLatin1Char('+');
    QString e = QString::number(std::abs(exponent));
    while (e.size() < minExpDigits)
        e.prepend(QLatin1Char('0'));
    return out + e;
}

} // namespace

QString FloatToTextF(double value, TkvcFloatFormat format, int precision, int digits, QChar sep)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    precision = qBound(1, precision, 15);
    digits = qBound(0, digits, 18);

    QString d;
    int exp = 0;
    if (value == 0.0) {
        d = QStringLiteral("0");
        exp = 0;
    } else {
        decimalDigits(value, d, exp);
    }
    const bool negative = value < 0;

    QString body;
    switch (format) {
    case TkvcFloatFormat::Exponent: {
        // 1234.5 with precision 3 and 2 exponent digits keeps "123" at exponent 3 and gives
        // "1.23E+03".
        roundDigits(d, exp, precision);
        body = exponentText(d, value == 0.0 ? 0 : exp, sep, qMin(digits, 4), true, true, precision);
        break;
    }
    case TkvcFloatFormat::General: {
        roundDigits(d, exp, precision);
        while (d.size() > 1 && d.endsWith(QLatin1Char('0')))
            d.chop(1);
        if (value == 0.0 || allZero(d)) {
            body = QStringLiteral("0");
            break;
        }
        // Tested after rounding, because a carry can raise the exponent to the limit. 0.00001 has
        // exponent -5 and stays in fixed form, 0.000001 becomes "1E-6".
        if (exp >= precision || exp < -5) {
            body = exponentText(d, exp, sep, 0, false, false, 0);
            break;
        }
        if (exp < 0) {
            body = QStringLiteral("0") + sep + QString(-exp - 1, QLatin1Char('0')) + d;
        } else if (d.size() <= exp + 1) {
            // The digits lost their trailing zeros above, so whole numbers get them back here:
            // 1200 is held as "12" with exponent 3 and needs two zeros.
            body = d + QString(exp + 1 - int(d.size()), QLatin1Char('0'));
        } else {
            body = d.left(exp + 1) + sep + d.mid(exp + 1);
        }
        break;
    }
    case TkvcFloatFormat::Fixed: {
        if (value != 0.0 && exp >= precision) {
            // More integer digits than the precision holds: scientific form.
            roundDigits(d, exp, precision);
            body = exponentText(d, exp, sep, 0, true, false, 0);
            break;
        }
        // Significant digits kept: no more than the precision, and none
        // beyond the last decimal asked for.
        const int keep = qMin(precision, exp + 1 + digits);
        if (value == 0.0) {
            d.clear();
        } else if (keep <= 0) {
            // Only the rounding of the first digit can leave something.
            const bool up = keep == 0 && d.at(0).unicode() >= '5';
            // With one decimal, 0.06 has keep 0 and rounds up to a 1 one place higher, giving
            // "0.1"; 0.04 leaves nothing and gives "0.0".
            d = up ? QStringLiteral("1") : QString();
            exp = up ? exp + 1 : exp;
        } else {
            roundDigits(d, exp, keep);
        }
        // Lay the kept digits out on the positions 10^exp downwards.
        QString intPart, fracPart;
        if (d.isEmpty() || allZero(d)) {
            intPart = QStringLiteral("0");
            fracPart = QString(digits, QLatin1Char('0'));
        } else {
            // The digit for 10^pos has index exp - pos, and positions outside the kept digits read
            // as 0. For 9.96 with one decimal the digits are "100" at exponent 1, which gives "10"
            // and "0", so "10.0".
            for (int pos = qMax(exp, 0); pos >= 0; --pos) {
                const int idx = exp - pos;
                intPart += (idx >= 0 && idx < d.size()) ? d.at(idx) : QLatin1Char('0');
            }
            for (int k = 1; k <= digits; ++k) {
                const int idx = exp + k;
                fracPart += (idx >= 0 && idx < d.size()) ? d.at(idx) : QLatin1Char('0');
            }
        }
        body = digits > 0 ? intPart + sep + fracPart : intPart;
        // The test runs on the rounded text, so -0.04 with one decimal comes out as "0.0".
        if (allZero(QString(body).remove(sep)))
            return body; // no "-0"
        break;
    }
    }
    return negative ? QLatin1Char('-') + body : body;
}
