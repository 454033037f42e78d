#pragma once
// The list report of the employer window: "Arbeitgeber" ["Employer"].
#include "welding/masterdata/r_qs_man_list.h"

class Tr_tuv_man_firma_form : public TMasterListReport
{
    Q_OBJECT
public:
    Tr_tuv_man_firma_form();
};

// The report while it runs (BeginReport to EndReport).
extern QObject *r_tuv_man_firma_form;

// Prints the list of `dataSet` (the window's query) for the owner window.
void PrintFirmaList(QWidget *owner, TDataSet *dataSet);
