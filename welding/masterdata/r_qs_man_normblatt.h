#pragma once
// The list report of the material standards window: "Liste der Werkstoffnormen" ["List of material standards"].
#include "welding/masterdata/r_qs_man_list.h"

class Tr_qs_man_normblatt_form : public TMasterListReport
{
    Q_OBJECT
public:
    Tr_qs_man_normblatt_form();
};

// The report while it runs (BeginReport to EndReport).
extern QObject *r_qs_man_normblatt_form;

// Prints the list of `dataSet` (the window's query) for the owner window.
void PrintNormblattList(QWidget *owner, TDataSet *dataSet);
