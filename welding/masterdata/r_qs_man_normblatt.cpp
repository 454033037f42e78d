/*
 * Names the titles and columns of the standards list in a static table, and hands the report class
 * with its global reference to PrintMasterList, which runs the printing.
 */
#include "welding/masterdata/r_qs_man_normblatt.h"

#include "common/utlStdReport.h"

QObject *r_qs_man_normblatt_form = nullptr;

namespace {

// The widths add up to 700 report pixels: 200 + 90 + 410.
const TListColumnDef kColumns[] = {
    {"normblatt_name", "normblatt_name", "Norm", "Standard", 200},
    {"datum", "datum", "Datum", "Date", 90},
    {"titel", "titel", "Titel", "Title", 410},
};

} // namespace

Tr_qs_man_normblatt_form::Tr_qs_man_normblatt_form()
    : TMasterListReport("Liste der Werkstoffnormen", "List of material standards", kColumns)
{
    setObjectName(QStringLiteral("r_qs_man_normblatt_form"));
}

void PrintNormblattList(QWidget *owner, TDataSet *dataSet)
{
    PrintMasterList(ReportClassOf<Tr_qs_man_normblatt_form>(), r_qs_man_normblatt_form, owner, dataSet, 0);
}
