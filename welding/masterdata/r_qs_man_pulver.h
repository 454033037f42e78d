#pragma once
// The list report of the welding flux window: "Liste der Schweißpulver" ["List of welding fluxes"].
#include "welding/masterdata/r_qs_man_list.h"

class Tr_qs_man_pulver_form : public TMasterListReport
{
    Q_OBJECT
public:
    Tr_qs_man_pulver_form();
};

// The report while it runs (BeginReport to EndReport).
extern QObject *r_qs_man_pulver_form;

// Prints the list of `dataSet` (the window's query) for the owner window.
void PrintPulverList(QWidget *owner, TDataSet *dataSet);
