#pragma once
// The list report of the technical gas window: "Liste der Gase" ["List of gases"].
#include "welding/masterdata/r_qs_man_list.h"

class Tr_qs_man_gas_form : public TMasterListReport
{
    Q_OBJECT
public:
    Tr_qs_man_gas_form();
};

// The report while it runs (BeginReport to EndReport).
extern QObject *r_qs_man_gas_form;

// Prints the list of `dataSet` (the window's query) for the owner window.
void PrintGasList(QWidget *owner, TDataSet *dataSet);
