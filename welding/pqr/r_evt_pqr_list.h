#pragma once
// The list of the procedure qualification records the PQR window shows (its
// order and search condition included): an A4 landscape page per block of
// records with the company logo, the column titles, one band per record
// whose height follows its tallest cell, and the page number of the total.
#include "platform/widgets/Forms.h"

#include <QHash>

class TDataSet;
class TQuickRep;
class TQRBand;
class TQRImage;
class TQRLabel;

class Tevt_pqr_list_Rep : public TForm
{
    Q_OBJECT
public:
    explicit Tevt_pqr_list_Rep(QWidget *parent = nullptr);

    void SetDataSet(TDataSet *dataSet);
    TDataSet *ReportDataSet() const { return m_dataSet; }
    TQRLabel *Cell(const QString &name) const { return m_cells.value(name); }

    TQuickRep *evt_pqr_list_QRep = nullptr;
    TQRBand *DetailBand1 = nullptr;
    TQRImage *qi_Logo = nullptr;
    TQRLabel *ql_qrl_PageNumber__de = nullptr;
    // The page count of the preparation pass, and the highest page seen.
    int TotalPages = 0;
    int HighestPage = 0;

private:
    void fillRow();
    QHash<QString, TQRLabel *> m_cells;
    TDataSet *m_dataSet = nullptr;
};

extern QObject *evt_pqr_list_Rep;

// Prints the window's list; every failure goes to the report runner's
// handler and the report is always ended.
void PrintPqrList(QWidget *owner, TDataSet *dataSet);
