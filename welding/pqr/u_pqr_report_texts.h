#pragma once
// The cell texts of the PQR reports that are worked out from a record's
// values: the number without its leading zero, the product cell with its
// dimensions wrapped, the filler blocks and the processes beside them, the
// thickness and diameter ranges, and the band height for a row of cells.
//
// Plain functions on values (no database, no report), so the list report and
// the tests call them alike. Lines are separated by a carriage return, as the
// report's labels print them; numbers use the format settings handed in.
#include "platform/vcl/SysUtils.h"

#include <QList>
#include <QString>

// "0815" prints as "815", "0042" as "042": one leading zero goes.
QString PqrListNumberText(const QString &number);
// A dimension longer than 12 characters wraps after its first "/" (which
// stays on the first line) or, without one, after the 12th character; the
// rest is trimmed on the next line.
QString PqrWrappedDimension(const QString &dimension);
// The product cell: the translated product form, the wrapped plate
// dimension, and the pipe dimension on its own line when given.
QString PqrProductText(const QString &productForm, const QString &dimension, const QString &dimension2);

// "lower - upper", "<= upper", ">= lower" or empty (general format, 5 digits).
QString PqrRangeText(double lower, double upper, const TFormatSettings &fs);
// The diameter form: "lower - upper", "< upper", "> lower" or empty.
QString PqrDiameterRangeText(double lower, double upper, const TFormatSettings &fs);

// One filler metal of a record, as the list prints it (empty trade name: none).
struct TPqrFillerText
{
    QString TradeName;
    QString Designation; // the EN designation
    QString MaterialNo;
    QString GasText; // empty when the process has no gas
};
// The filler column: one block per given filler; `threeLines` tells for
// blocks 1 and 2 whether they took three lines (the process and thickness
// columns keep their lines level with them).
QString PqrFillerColumnText(const TPqrFillerText fillers[3], bool threeLines[2]);
// The processes beside the filler blocks.
QString PqrProcessColumnText(const QString processes[3], const bool threeLines[2]);

struct TPqrThicknessInput
{
    QString SeamKind; // pqr_nahtart: "Kehlnaht" makes the prefix "a", else "s"
    QString Process2, Process3;
    double Tested[3][2] = {}; // tamass_von/bis, von2/bis2, von3/bis3
    double RangeLower = 0, RangeUpper = 0;       // gb_tamass_von/bis
    double DiameterLower = 0, DiameterUpper = 0; // gb_durchm_von/bis
};
// The range-of-qualification column of the list.
QString PqrThicknessColumnText(const TPqrThicknessInput &in, const bool threeLines[2], const TFormatSettings &fs);

// The number of printed lines of a cell text (1 + carriage returns).
int PqrLineCount(const QString &text);
