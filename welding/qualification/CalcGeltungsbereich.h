#pragma once
// The entry of the range-of-qualification calculation: clears the range
// fields, picks the calculator that the standard and the certificate type
// call for, runs it and hands back its messages.
#include <QString>

class TDataSet;

// Plain substring tests on the standard text.
bool Contains9606_3(const QString &standard);
bool Contains9606_4(const QString &standard);
bool Contains9606_5(const QString &standard);

// The calculators; the standard text decides before the certificate type.
enum class TGeltungCalculatorKind { Calc9606_3_4, Calc2004, Calc287 };
TGeltungCalculatorKind ChooseGeltungCalculator(const QString &standard, const QString &certType);

// Works out the ranges of test piece 1 (and of test piece 2 when its
// datasets are given). With `checkOnly` no field is written. False when an
// error was recorded: `errorText` then holds every message (CR LF between
// them), `errorField` the field of the first and `page` the page it belongs
// to (0 header, 1 test piece 1, 2 test piece 2, 3 the test rules). Opens no
// window; an output not yet in edit mode is put into it.
bool CalcGeltungsbereichEx(TDataSet *input1, TDataSet *output1, TDataSet *input2, TDataSet *output2, bool withFlux,
                           bool checkOnly, QString &errorText, QString &errorField, int &page);

// The same for one dataset as input and output and an optional second test
// piece; on failure the messages are shown in a message box unless `silent`.
bool CalcGeltungsbereich(TDataSet *input, TDataSet *output, TDataSet *secondPiece, bool withFlux, QString &errorField,
                         int &page, bool silent);
