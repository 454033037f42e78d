#pragma once
// The list report of the filler materials window: "Liste der Schweißzusatzwerkstoffe" ["List of weld filler
// materials"].
#include "welding/masterdata/r_qs_man_list.h"

class Tr_evt_man_szw_form : public TMasterListReport
{
    Q_OBJECT
public:
    Tr_evt_man_szw_form();
};

// The report while it runs (BeginReport to EndReport).
extern QObject *r_evt_man_szw_form;

// Prints the list of `dataSet` (the window's query) for the owner window.
void PrintSZWList(QWidget *owner, TDataSet *dataSet);
