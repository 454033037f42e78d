#pragma once
// The printout of one procedure qualification record: an A4 page with the
// company logo, the record's data in two columns, the table of its three
// processes, the range of qualification, the heat treatment and the remarks.
// The report reads the record itself (by its key and revision); labels come
// as bilingual pairs that the report runner switches for English.
//
// A failure while the page is filled is not swallowed: it ends the report
// and is reported, so no half-filled page is shown as the record's printout.
#include "platform/widgets/Forms.h"

#include <QHash>

class TmmADOQuery;
class TQuickRep;
class TQRBand;
class TQRImage;
class TQRLabel;

class Tr_pqr_Rep : public TForm
{
    Q_OBJECT
public:
    explicit Tr_pqr_Rep(QWidget *parent = nullptr);

    // The record to print, set by the window after the report is made.
    int pqr_id = 0;
    int pqr_revision = 0;

    TQuickRep *r_pqr_QRep = nullptr;
    TQRBand *DetailBand1 = nullptr;
    TmmADOQuery *pqr_QE = nullptr;
    TQRImage *qi_Logo = nullptr;
    // The value label of a field or text, by its name ("qr_" + name).
    TQRLabel *Value(const QString &name) const { return m_values.value(name); }

private:
    void fillDetail();
    TQRLabel *addValue(const QString &name, int left, int top, int width, int height = 17);
    QHash<QString, TQRLabel *> m_values;
};

extern QObject *r_pqr_Rep;

// Prints the record through the report runner for the owner window. A
// database error is shown with the report; every other one passes on.
void PrintPqrDetail(QWidget *owner, int pqrId, int revision);
