/*
 * Prints the materials list through PrintMasterList, adding one column that the query does not
 * supply as a field. The prepare callback finds that column's label and has it filled before each
 * row is printed.
 */
#include "welding/masterdata/r_evt_man_werkstoff.h"

#include "common/utlStdReport.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"

QObject *r_evt_man_werkstoff_form = nullptr;

namespace {

// The null field of the last entry makes a plain label instead of a data-bound text. Its name must
// match the one passed to RowLabel below.
const TListColumnDef kColumns[] = {
    {"werkstoff_nr", "werkstoff_nr", "Werkstoff-Nr.", "Material no.", 130},
    {"bezeichnung", "bezeichnung", "EN-Kurzbezeichnung", "EN symbol", 200},
    {"gruppe_en2004", "gruppe_en2004", "CR ISO 15608", "CR ISO 15608", 100},
    {nullptr, "normblatt", "Werkstoffnorm", "Material standard", 270},
};

} // namespace

Tr_evt_man_werkstoff_form::Tr_evt_man_werkstoff_form()
    : TMasterListReport("Liste der Werkstoffe", "List of materials", kColumns)
{
    setObjectName(QStringLiteral("r_evt_man_werkstoff_form"));
}

void PrintWerkstoffList(QWidget *owner, TDataSet *dataSet)
{
    PrintMasterList(ReportClassOf<Tr_evt_man_werkstoff_form>(), r_evt_man_werkstoff_form, owner, dataSet, 0,
                    [](TMasterListReport *report) {
                        // The standard's name of each row, empty when the row names none or a missing one.
                        TQRLabel *standard = report->RowLabel(QStringLiteral("normblatt"));
                        TDataSet *rows = report->ReportDataSet();
                        // Runs one lookup per printed row, with the normblatt_id of the row the
                        // data set stands on at that moment.
                        report->DetailBand1->BeforePrint = [standard, rows](TQRCustomBand *, bool &) {
                            standard->Caption = GetSQLStringDef(
                                QStringLiteral("SELECT normblatt_name FROM kv.qs_blatt WHERE normblatt_id="),
                                rows->FieldByName(QStringLiteral("normblatt_id")), rows);
                        };
                    });
}
