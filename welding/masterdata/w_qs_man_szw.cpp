/*
 * Sets up the master window for welding consumables: the definition goes to the base class on
 * construction, the controls and lists in LoadResource. Two boxes on the form take their choices
 * from named categories, and the remaining fields are described by kFields. The grid shows eight
 * of the selected columns. Printing passes the window's query to the list report.
 */
#include "welding/masterdata/w_qs_man_szw.h"
#include "ui_w_qs_man_szw.h"

#include "welding/masterdata/r_evt_man_szw.h"
#include "welding/shell/dm_DataModule.h"

#include "common2/adodb/mmADOQuery.h"

QPointer<Tw_qs_man_szw_form> w_qs_man_szw_form;

namespace {

const TMasterWindowDef kWindow = {
    "wqry_qs_szw",
    "wds_qs_szw",
    "qs_szw",
    "szw_id",
    "SELECT szw_id, werkstoff_nr, herstellerbez, din_bezeichnung, prozess, umhuellungstyp, szw_art, durchmesser, "
    "laenge, sfa_nr, f_nr, aws_nr, a_nr, normblatt_id, hersteller, druckbez_1, druckbez_2, ruecktrocknung, bemerkung, "
    "tuev_kennblatt, polung, umhuellung FROM kv.qs_szw ORDER BY herstellerbez",
    8,
    true};

// Entries with a type but size 0 are the numbers: durchmesser may have decimals, laenge is whole.
// normblatt_id holds the key of a standard, not its name, and has no column in the grid.
const TMasterFieldDef kFields[] = {
    {"szw_id", 0, nullptr},
    {"werkstoff_nr", 20, "Werkstoff-Nr."},
    {"herstellerbez", 40, "Handelsname"},
    {"din_bezeichnung", 40, "EN-Bezeichnung"},
    {"prozess", 20, "Schweißprozeß"},
    {"umhuellungstyp", 10, "Umhüllungstyp"},
    {"szw_art", 30, "Art"},
    {"durchmesser", 0, "Durchmesser", ftFloat},
    {"laenge", 0, "Länge", ftInteger},
    {"sfa_nr", 20, "SFA-Nr."},
    {"f_nr", 20, "F-Nr."},
    {"aws_nr", 20, "AWS-Nr."},
    {"a_nr", 20, "A-Nr."},
    {"normblatt_id", 0, "Werkstoffnorm", ftInteger},
    {"hersteller", 40, "Hersteller"},
    {"druckbez_1", 50, "EN-Norm"},
    {"druckbez_2", 50, "Druckbezeichnung 2"},
    {"ruecktrocknung", 40, "Rücktrocknung"},
    {"bemerkung", 200, "Bemerkung"},
    {"tuev_kennblatt", 20, "TÜV-Kennblatt-Nr."},
    {"polung", 10, "Polung"},
    {"umhuellung", 2, "Umhüllung"},
};

// The grid's columns: field, width in characters, title.
const QStringList kColumns = {
    QStringLiteral("werkstoff_nr\t14\tWerkstoff-Nr."),   QStringLiteral("herstellerbez\t27\tHandelsname"),
    QStringLiteral("hersteller\t25\tHersteller"),        QStringLiteral("din_bezeichnung\t26\tEN-Bezeichnung"),
    QStringLiteral("druckbez_1\t25\tEN-Norm"),           QStringLiteral("prozess\t20\tSchweißprozeß"),
    QStringLiteral("umhuellungstyp\t13\tUmhüllungstyp"), QStringLiteral("tuev_kennblatt\t20\tTÜV-Kennblatt-Nr."),
};

} // namespace

Tw_qs_man_szw_form::Tw_qs_man_szw_form(QWidget *parent) : TMasterDataForm(kWindow, parent)
{
    setObjectName(QStringLiteral("w_qs_man_szw_form"));
}

Tw_qs_man_szw_form::~Tw_qs_man_szw_form()
{
    // If a second window has taken over the pointer, destroying this one must leave that
    // registration alone.
    if (w_qs_man_szw_form == this)
        w_qs_man_szw_form = nullptr;
}

void Tw_qs_man_szw_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_man_szw_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Schweißzusatzwerkstoffe"));
    // The category names select the lists offered for prozess and umhuellungstyp; the two must not
    // be swapped, since both fields are plain text and would accept the other's values.
    ui->lcat_prozess->SetCatergory(QStringLiteral("K_PROZESS"));
    ui->lcat_umhuellungstyp->SetCatergory(QStringLiteral("K_UMHUELLUNGSTYP"));
    SetUpMaster(ui->wwDBNavigator1, ui->szwgrid, kFields, kColumns);
}

TDataSet *Tw_qs_man_szw_form::SharedLookup() const
{
    // This dataset belongs to the data module and is separate from the query that the grid and the
    // report use.
    return DataMod ? DataMod->wqry_man_szw : nullptr;
}

void Tw_qs_man_szw_form::PrintListReport()
{
    PrintSZWList(this, Query());
}
