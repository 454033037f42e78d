/*
 * Supplies the flux list's titles and columns to the shared list report; the print function passes
 * the class, its report reference and the caller's dataset on to PrintMasterList.
 */
#include "welding/masterdata/r_qs_man_pulver.h"

#include "common/utlStdReport.h"

QObject *r_qs_man_pulver_form = nullptr;

namespace {

// Together the columns take 220 + 300 + 180 = 700 report pixels.
const TListColumnDef kColumns[] = {
    {"herstellerbez", "herstellerbez", "Herstellerbezeichnung", "Manufacturer designation", 220},
    {"bemerkung", "bemerkung", "Bemerkung", "Remarks", 300},
    {"hersteller", "hersteller", "Hersteller", "Manufacturer", 180},
};

} // namespace

Tr_qs_man_pulver_form::Tr_qs_man_pulver_form()
    : TMasterListReport("Liste der Schweißpulver", "List of welding fluxes", kColumns)
{
    setObjectName(QStringLiteral("r_qs_man_pulver_form"));
}

void PrintPulverList(QWidget *owner, TDataSet *dataSet)
{
    PrintMasterList(ReportClassOf<Tr_qs_man_pulver_form>(), r_qs_man_pulver_form, owner, dataSet, 0);
}
