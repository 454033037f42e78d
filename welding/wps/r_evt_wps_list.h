#pragma once
// The list of WPS: one line per row of the dataset the caller hands over
// (the WPS window's current list, the WPS a welding-task search found), with
// material number, WPS number, weld type, processes, filler use, heat
// treatment and the ranges of qualification. Any dataset with the columns
// wps_id, werkstoff_1, wb_waermeeinbr, wps_nr, nahtart, wps_type and the four
// range columns gb_durchm_von/_bis, gb_dicke_von/_bis serves.
//
// The title follows the kind of the row that is current when the column
// header prints (standard WPS or any other). Column heads are bilingual
// label pairs the report runner switches for an English list.
#include "common/utlQRunit.h"

#include <QPointer>

class TDataSet;
class TQRBand;
class TQRLabel;
class TQuickRep;

class Twps_list_Rep : public TkvcForm4QReport
{
    Q_OBJECT
public:
    explicit Twps_list_Rep(QWidget *parent = nullptr);

    void SetDataSet(TDataSet *dataSet);
    TDataSet *ReportDataSet() const { return m_dataSet; }

    TQuickRep *wps_list_QRep = nullptr;
    TQRBand *ColumnHeaderBand1 = nullptr;
    TQRBand *DetailBand1 = nullptr;
    TQRBand *PageFooterBand1 = nullptr;
    TQRLabel *ql_Title = nullptr;
    TQRLabel *qr_werkstoff_nr = nullptr, *qr_wps_nr = nullptr, *qr_nahtart = nullptr, *qr_prozesse = nullptr,
             *qr_szw = nullptr, *qr_waermebeh = nullptr, *qr_durchm = nullptr, *qr_dicke = nullptr;
    TQRLabel *ql_PrintDate = nullptr, *ql_PageNumber = nullptr;
    int HighestPage = 0;
    quint8 LastPenChoice = 0;

private:
    void columnHeaderBeforePrint();
    void detailBeforePrint();
    QPointer<TDataSet> m_dataSet;
};

// Prints the list of the dataset's rows for the owner window.
void PrintWpsList(QWidget *owner, TDataSet *dataSet);
