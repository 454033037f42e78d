/*
 * Defines the three columns of the gas list and leaves building, showing and ending the report to
 * PrintMasterList.
 */
#include "welding/masterdata/r_qs_man_gas.h"

#include "common/utlStdReport.h"

QObject *r_qs_man_gas_form = nullptr;

namespace {

// As in the other lists, the widths sum to 700, the width of the title.
const TListColumnDef kColumns[] = {
    {"kurzbezeichnung", "kurzbezeichnung", "Bezeichnung", "Designation", 200},
    {"din_bezeichnung", "din_bezeichnung", "EN-Norm", "European Standard", 300},
    {"klassifizierung", "klassifizierung", "Klassifizierung", "Classification", 200},
};

} // namespace

Tr_qs_man_gas_form::Tr_qs_man_gas_form() : TMasterListReport("Liste der Gase", "List of gases", kColumns)
{
    setObjectName(QStringLiteral("r_qs_man_gas_form"));
}

void PrintGasList(QWidget *owner, TDataSet *dataSet)
{
    PrintMasterList(ReportClassOf<Tr_qs_man_gas_form>(), r_qs_man_gas_form, owner, dataSet, 2);
}
