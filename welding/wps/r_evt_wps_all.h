#pragma once
// The all-WPS report of an order: "Liste über alle existierenden WPS" ["List
// of all existing WPSs"], one line per WPS of the order with its material
// number, number, weld type, processes, whether a filler is used ("mit" /
// "ohne"), whether it is heat-treated ("ja" / "nein", both printed so in
// either language) and its range of qualification (diameter, then thickness
// on a second line).
#include "welding/masterdata/r_qs_man_list.h"

class Tevt_wps_all_Rep : public TMasterListReport
{
    Q_OBJECT
public:
    Tevt_wps_all_Rep();
    // The report's own query of the WPS, narrowed to one order before it prints.
    TDataSet *wps_QE = nullptr;
    // The last choice of the shapes' line widths.
    quint8 LastPenChoice = 0;
};

// The report while it runs (BeginReport to EndReport).
extern QObject *evt_wps_all_Rep;

// Prints every WPS of the order for the owner window, in the interface language.
void PrintAllWPS(QWidget *owner, int auftragId);
