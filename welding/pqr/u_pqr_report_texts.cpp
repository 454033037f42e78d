/*
 * Builds the text of report cells so that neighbouring columns stay level line by line.
 * PqrFillerColumnText has to run first: it fills the threeLines flags that PqrProcessColumnText
 * and PqrThicknessColumnText read to push their later entries down. The range functions feed the
 * thickness column, and PqrLineCount measures a finished text. Nothing is kept between calls.
 */
#include "welding/pqr/u_pqr_report_texts.h"

#include "common2/db/utlStdDBText.h"

namespace {

const QChar kCR = QLatin1Char('\r');

} // namespace

QString PqrListNumberText(const QString &number)
{
    return number.startsWith(QLatin1Char('0')) ? number.mid(1) : number;
}

QString PqrWrappedDimension(const QString &dimension)
{
    if (dimension.size() <= 12)
        return dimension;
    // A slash decides the cut wherever it stands: "1000/2000x12,5" has 14 characters and becomes
    // "1000/" and "2000x12,5".
    const int slash = dimension.indexOf(QLatin1Char('/'));
    const int cut = slash >= 0 ? slash + 1 : 12;
    const QString rest = dimension.mid(cut).trimmed();
    // When nothing but blanks follows the cut, no carriage return is added, so PqrLineCount does
    // not count an empty second line.
    return rest.isEmpty() ? dimension.left(cut) : dimension.left(cut) + kCR + rest;
}

QString PqrProductText(const QString &productForm, const QString &dimension, const QString &dimension2)
{
    QString text = productForm + kCR + PqrWrappedDimension(dimension);
    if (!dimension2.isEmpty())
        text += kCR + dimension2;
    return text;
}

QString PqrRangeText(double lower, double upper, const TFormatSettings &fs)
{
    return FloatRangeToStr(-5, 2, lower, upper, fs);
}

QString PqrDiameterRangeText(double lower, double upper, const TFormatSettings &fs)
{
    // The same range with strict bounds for a single limit.
    QString text = PqrRangeText(lower, upper, fs);
    // Only a one-sided range starts with a comparison sign; dropping the character at index 1
    // turns "<= 60" into "< 60", while "20 - 60" stays as it is.
    if (text.startsWith(QLatin1String("<= ")) || text.startsWith(QLatin1String(">= ")))
        text.remove(1, 1);
    return text;
}

QString PqrFillerColumnText(const TPqrFillerText fillers[3], bool threeLines[2])
{
    // Both flags are reset first, so a skipped filler reports false whatever the caller's array
    // held.
    threeLines[0] = threeLines[1] = false;
    QString text;
    for (int n = 0; n < 3; ++n) {
        const TPqrFillerText &f = fillers[n];
        if (f.TradeName.isEmpty())
            continue;
        if (n > 0)
            text += kCR;
        text += f.TradeName;
        if (!f.GasText.isEmpty())
            text += QStringLiteral(" ; ") + f.GasText;
        // A material number equal to the designation would print the same text twice, so it gets
        // no line of its own.
        const bool materialLine = !f.MaterialNo.isEmpty() && f.MaterialNo != f.Designation;
        bool three = false;
        if (f.Designation != f.TradeName) {
            text += kCR + f.Designation;
            if (materialLine) {
                text += kCR + f.MaterialNo;
                three = true;
            }
        } else if (materialLine) {
            text += kCR + f.MaterialNo;
        } else if (n < 2) {
            text += kCR; // keeps the block two lines high
        }
        if (n < 2)
            threeLines[n] = three;
    }
    return text;
}

QString PqrProcessColumnText(const QString processes[3], const bool threeLines[2])
{
    QString text = processes[0];
    for (int n = 1; n < 3; ++n) {
        if (processes[n].isEmpty())
            continue;
        if (threeLines[n - 1])
            text += kCR;
        text += QString(2, kCR) + processes[n];
    }
    return text;
}

QString PqrThicknessColumnText(const TPqrThicknessInput &in, const bool threeLines[2], const TFormatSettings &fs)
{
    const QString prefix = in.SeamKind.contains(QLatin1String("Kehlnaht")) ? QStringLiteral("a") : QStringLiteral("s");
    const QString range = PqrRangeText(in.RangeLower, in.RangeUpper, fs);
    const QString diameter = PqrDiameterRangeText(in.DiameterLower, in.DiameterUpper, fs);
    // The range of qualification: thickness, then the diameter, joined only when both are given.
    QString qualification;
    if (!range.isEmpty())
        qualification = prefix + QStringLiteral(": ") + range;
    // With both ranges given this yields for example "s: 3 - 24 / D: > 25"; with the diameter
    // alone it yields "D: > 25".
    if (!diameter.isEmpty())
        qualification += (qualification.isEmpty() ? QString() : QStringLiteral(" / ")) + QStringLiteral("D: ")
                         + diameter;
    // With a single process the tested thicknesses are left out and the cell holds just the range
    // of qualification.
    if (in.Process2.isEmpty() && in.Process3.isEmpty())
        return qualification;
    QString text;
    for (int n = 0; n < 3; ++n) {
        const QString tested = PqrRangeText(in.Tested[n][0], in.Tested[n][1], fs);
        if (in.Tested[n][0] <= 0 && in.Tested[n][1] <= 0)
            continue;
        if (n > 0 && threeLines[n - 1])
            text += QString(2, kCR);
        text += prefix + QStringLiteral(": ") + tested + kCR;
    }
    if (!qualification.isEmpty())
        text += QStringLiteral("²) ") + qualification;
    return text;
}

int PqrLineCount(const QString &text)
{
    return 1 + int(text.count(kCR));
}
