/*
 * Prints the employers' address list: the constructor gives titles and columns to the shared
 * report, and the print function leaves the run to PrintMasterList.
 */
#include "welding/masterdata/r_tuv_man_firma.h"

#include "common/utlStdReport.h"

QObject *r_tuv_man_firma_form = nullptr;

namespace {

// The columns share 700 report pixels: 200 + 170 + 70 + 160 + 100.
const TListColumnDef kColumns[] = {
    {"name", "name", "Name", "Name ", 200},   {"strasse", "strasse", "Straße", "Street", 170},
    {"plz", "plz", "PLZ", "Post code", 70},   {"ort", "ort", "Ort", "City/Town", 160},
    {"land", "land", "Land", "Country", 100},
};

} // namespace

Tr_tuv_man_firma_form::Tr_tuv_man_firma_form() : TMasterListReport("Arbeitgeber", "Employer", kColumns)
{
    setObjectName(QStringLiteral("r_tuv_man_firma_form"));
}

void PrintFirmaList(QWidget *owner, TDataSet *dataSet)
{
    PrintMasterList(ReportClassOf<Tr_tuv_man_firma_form>(), r_tuv_man_firma_form, owner, dataSet, 0);
}
