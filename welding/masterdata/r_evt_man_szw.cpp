/*
 * Defines the columns of the filler materials list and hands the report class, its global pointer
 * and the window's query to PrintMasterList, which does the printing.
 */
#include "welding/masterdata/r_evt_man_szw.h"

#include "common/utlStdReport.h"

QObject *r_evt_man_szw_form = nullptr;

namespace {

// The widths add up to 700, the width of the title label; a wider column should take its room from
// another.
const TListColumnDef kColumns[] = {
    {"herstellerbez", "herstellerbez", "Handelsname", "Trade name", 150},
    {"werkstoff_nr", "werkstoff_nr", "W-Nr.", "W-Nr.", 70},
    {"din_bezeichnung", "din_bezeichnung", "EN-Bezeichnung", "EN designation", 150},
    {"hersteller", "hersteller", "Hersteller", "Manufacturer", 130},
    {"prozess", "prozess", "Prozeß", "Process", 110},
    {"umhuellungstyp", "umhuellungstyp", "Umhüllung", "Covering", 90},
};

} // namespace

Tr_evt_man_szw_form::Tr_evt_man_szw_form()
    : TMasterListReport("Liste der Schweißzusatzwerkstoffe", "List of weld filler materials", kColumns)
{
    setObjectName(QStringLiteral("r_evt_man_szw_form"));
}

void PrintSZWList(QWidget *owner, TDataSet *dataSet)
{
    PrintMasterList(ReportClassOf<Tr_evt_man_szw_form>(), r_evt_man_szw_form, owner, dataSet, 0);
}
