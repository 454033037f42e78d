/*
 * Describes the gas window to its base class through three tables: the query with its key, the
 * fields, and the grid columns. LoadResource builds the controls and passes the tables to
 * SetUpMaster. The base then runs the editing and calls back here for the list print and for the
 * shared lookup it marks as changed.
 */
#include "welding/masterdata/w_qs_man_gas.h"
#include "ui_w_qs_man_gas.h"

#include "welding/masterdata/r_qs_man_gas.h"
#include "welding/shell/dm_DataModule.h"

#include "common2/adodb/mmADOQuery.h"

QPointer<Tw_qs_man_gas_form> w_qs_man_gas_form;

namespace {

const TMasterWindowDef kWindow = {
    "wqry_qs_gas",
    "wds_qs_gas",
    "qs_gas",
    "gas_id",
    "SELECT gas_id, kurzbezeichnung, din_bezeichnung, klassifizierung FROM kv.qs_gas ORDER BY kurzbezeichnung",
    7,
    true};

const TMasterFieldDef kFields[] = {
    {"gas_id", 0, nullptr},
    {"kurzbezeichnung", 20, "Bezeichnung"},
    {"din_bezeichnung", 40, "EN-Norm"},
    {"klassifizierung", 20, "Klassifizierung"},
};

// The grid's columns: field, width in characters, title.
const QStringList kColumns = {
    QStringLiteral("kurzbezeichnung\t20\tBezeichnung"),
    QStringLiteral("din_bezeichnung\t25\tEN-Norm"),
    QStringLiteral("klassifizierung\t20\tKlassifizierung"),
};

} // namespace

Tw_qs_man_gas_form::Tw_qs_man_gas_form(QWidget *parent) : TMasterDataForm(kWindow, parent)
{
    setObjectName(QStringLiteral("w_qs_man_gas_form"));
}

Tw_qs_man_gas_form::~Tw_qs_man_gas_form()
{
    // Leaves the reference alone when it points to another window.
    if (w_qs_man_gas_form == this)
        w_qs_man_gas_form = nullptr;
}

void Tw_qs_man_gas_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_man_gas_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Technische Gase"));
    // Comes after setupUi, because SetUpMaster searches the window's existing children for data
    // controls to bind.
    SetUpMaster(ui->wwDBNavigator1, ui->gasgrid, kFields, kColumns);
}

TDataSet *Tw_qs_man_gas_form::SharedLookup() const
{
    return DataMod ? DataMod->wqry_man_gas : nullptr;
}

void Tw_qs_man_gas_form::PrintListReport()
{
    PrintGasList(this, Query());
}
