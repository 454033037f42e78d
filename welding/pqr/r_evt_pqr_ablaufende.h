#pragma once
// The list of procedure qualification records whose validity ends before
// one month from today (the expired ones included; records without a
// validity date are not listed): A4 portrait with title, column titles, one
// line per record and the page number.
#include "platform/widgets/Forms.h"

#include <QDate>
#include <functional>

class TmmADOQuery;
class TQuickRep;
class TQRBand;
class TQRLabel;

class Tpqr_ablaufende_Rep : public TForm
{
    Q_OBJECT
public:
    explicit Tpqr_ablaufende_Rep(QWidget *parent = nullptr);

    TQuickRep *pqr_ablaufende_QRep = nullptr;
    TmmADOQuery *pqr_QE = nullptr;
    TQRLabel *qr_Status = nullptr;
    TQRLabel *ql_qrl_PageNumber__de = nullptr;
    int PageCounter = 0;

    // The day the list counts from (tests set it).
    static std::function<QDate()> Today;
};

extern QObject *pqr_ablaufende_Rep;

// Prints the expiring records; every failure goes to the report runner's
// handler and the report is always ended.
void PrintPqrAblaufende(QWidget *owner);
