/*
 * Runs one range calculation from start to finish: the output rows are emptied, the standard text
 * and the certificate type choose a calculator, and that object lives for this one run. Init has
 * to come before Calculate, and the messages are fetched only after Calculate has failed. An
 * exception derived from std::exception ends here as a logged message, so the caller sees a plain
 * false.
 */
#include "welding/qualification/CalcGeltungsbereich.h"

#include "welding/qualification/TGeltungCalculator2004.h"
#include "welding/qualification/TGeltungCalculator287.h"
#include "welding/qualification/TGeltungCalculator9606_3_4.h"

#include "common2/core/kvcCommonComp.h"
#include "platform/data/DB.h"
#include "platform/win/MessageBoxService.h"

#include <memory>

bool Contains9606_3(const QString &standard)
{
    return standard.contains(QLatin1String("9606-3"));
}
bool Contains9606_4(const QString &standard)
{
    return standard.contains(QLatin1String("9606-4"));
}
bool Contains9606_5(const QString &standard)
{
    return standard.contains(QLatin1String("9606-5"));
}

// Parts 3, 4 and 5 of 9606 win over the type: "EN ISO 9606-4" with "CERT2004" gives Calc9606_3_4.
// Types are compared exactly, and whatever is left, an empty type included, falls to Calc287.
TGeltungCalculatorKind ChooseGeltungCalculator(const QString &standard, const QString &certType)
{
    if (Contains9606_3(standard) || Contains9606_4(standard) || Contains9606_5(standard))
        return TGeltungCalculatorKind::Calc9606_3_4;
    if (certType == QLatin1String("CERT2004") || certType == QLatin1String("PLAN2004")
        || certType == QLatin1String("DGR2004"))
        return TGeltungCalculatorKind::Calc2004;
    return TGeltungCalculatorKind::Calc287;
}

namespace {

std::unique_ptr<TGeltungCalculator> createCalculator(TGeltungCalculatorKind kind)
{
    switch (kind) {
    case TGeltungCalculatorKind::Calc2004: return std::make_unique<TGeltungCalculator2004>();
    case TGeltungCalculatorKind::Calc9606_3_4: return std::make_unique<TGeltungCalculator9606_3_4>();
    case TGeltungCalculatorKind::Calc287: break;
    }
    // Calc287 leaves the switch by break, so this return serves it and no path ends without an
    // object.
    return std::make_unique<TGeltungCalculator287>();
}

// Empties the range fields ("gb_*" and the designation) of the output row
// and takes the calculated note out of its remark.
// Done here rather than through the framework's field lists, whose failures
// go to the exception dialog: the calculation opens no window.
void clearRanges(TDataSet *output)
{
    if (!output)
        return;
    if (!output->IsEditing())
        output->Edit();
    const TFields *fields = output->Fields();
    for (int i = 0; i < fields->Count(); ++i) {
        TField *f = fields->Fields(i);
        const QString name = f->FieldName();
        // Calculated and lookup fields are passed over; the names match in either case.
        if (f->IsDataField()
            && (name.startsWith(QLatin1String("gb_"), Qt::CaseInsensitive)
                || name.compare(QLatin1String("zeugnis_bez"), Qt::CaseInsensitive) == 0))
            f->Clear();
    }
    // The note of the last calculation goes too; the user's remark stays.
    TGeltungCalculator::RemoveCalculatedNote(output);
}

} // namespace

bool CalcGeltungsbereichEx(TDataSet *input1, TDataSet *output1, TDataSet *input2, TDataSet *output2, bool withFlux,
                           bool checkOnly, QString &errorText, QString &errorField, int &page)
{
    errorText.clear();
    errorField.clear();
    page = 0;
    try {
        if (!checkOnly) {
            clearRanges(output1);
            clearRanges(output2);
        }
        // Read after the clearing, so a row without a standard ends with empty ranges instead of
        // those of the last run. In check-only mode the old ranges stay.
        const QString standard = TGeltungCalculator::FieldTextOf(input1, QStringLiteral("zeug_regelwerk"));
        if (standard.isEmpty()) {
            errorText = QStringLiteral("Geben Sie ein Regelwerk ein!");
            errorField = QStringLiteral("zeug_regelwerk");
            return false;
        }
        std::unique_ptr<TGeltungCalculator> calculator = createCalculator(
            ChooseGeltungCalculator(standard, TGeltungCalculator::FieldTextOf(input1, QStringLiteral("cert_type"))));
        calculator->Init(input1, output1, input2, output2, withFlux, checkOnly);
        if (calculator->Calculate())
            return true;
        calculator->GetErrors(errorText, errorField, page);
        return false;
    } catch (const std::exception &e) {
        // Fields cleared or written before the exception keep that state; the edit is not
        // cancelled here.
        errorText = TGeltungCalculator::AbortMessage(e);
        WriteLog(errorText, 1);
        return false;
    }
}

// The second piece serves as input and output at once, and check-only is off, so the rows are
// changed. A silent caller gets the field and the page but not the text.
bool CalcGeltungsbereich(TDataSet *input, TDataSet *output, TDataSet *secondPiece, bool withFlux, QString &errorField,
                         int &page, bool silent)
{
    QString errorText;
    const bool ok =
        CalcGeltungsbereichEx(input, output, secondPiece, secondPiece, withFlux, false, errorText, errorField, page);
    if (!ok && !silent)
        ShowMessage(errorText);
    return ok;
}
