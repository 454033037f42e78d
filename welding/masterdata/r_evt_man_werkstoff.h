#pragma once
// The list report of the materials window: "Liste der Werkstoffe" ["List of materials"].
#include "welding/masterdata/r_qs_man_list.h"

class Tr_evt_man_werkstoff_form : public TMasterListReport
{
    Q_OBJECT
public:
    Tr_evt_man_werkstoff_form();
};

// The report while it runs (BeginReport to EndReport).
extern QObject *r_evt_man_werkstoff_form;

// Prints the list of `dataSet` (the window's query) for the owner window.
void PrintWerkstoffList(QWidget *owner, TDataSet *dataSet);
