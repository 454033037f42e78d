/*
 * Describes the welding flux table to the base master window, which does the common work.
 * LoadResource creates the controls and then joins them to kFields and kColumns through
 * SetUpMaster. The list report prints from the window's own query, while SharedLookup names a
 * separate dataset in the data module.
 */
#include "welding/masterdata/w_qs_man_pulver.h"
#include "ui_w_qs_man_pulver.h"

#include "welding/masterdata/r_qs_man_pulver.h"
#include "welding/shell/dm_DataModule.h"

#include "common2/adodb/mmADOQuery.h"

QPointer<Tw_qs_man_pulver_form> w_qs_man_pulver_form;

namespace {

const TMasterWindowDef kWindow = {"wqry_qs_pulvr",
                                  "wds_qs_pulvr",
                                  "qs_pulvr",
                                  "schwpulver_id",
                                  "SELECT schwpulver_id, herstellerbez, hersteller, en_norm, tuev_kennblatt, bemerkung "
                                  "FROM kv.qs_pulvr ORDER BY herstellerbez",
                                  9,
                                  true};

// Sizes here are field lengths, not grid widths: en_norm holds 40 characters, yet its grid column
// is 20 wide.
const TMasterFieldDef kFields[] = {
    {"schwpulver_id", 0, nullptr}, {"herstellerbez", 40, "Herstellerbezeichnung"}, {"hersteller", 20, "Hersteller"},
    {"en_norm", 40, "EN-Norm"},    {"tuev_kennblatt", 40, "TÜV-Kennblatt"},        {"bemerkung", 100, "Bemerkung"},
};

// The grid's columns: field, width in characters, title.
const QStringList kColumns = {
    QStringLiteral("herstellerbez\t27\tHerstellerbezeichnung"),
    QStringLiteral("hersteller\t20\tHersteller"),
    QStringLiteral("en_norm\t20\tEN-Norm"),
    QStringLiteral("tuev_kennblatt\t20\tTÜV-Kennblatt"),
    QStringLiteral("bemerkung\t50\tBemerkung"),
};

} // namespace

Tw_qs_man_pulver_form::Tw_qs_man_pulver_form(QWidget *parent) : TMasterDataForm(kWindow, parent)
{
    setObjectName(QStringLiteral("w_qs_man_pulver_form"));
}

Tw_qs_man_pulver_form::~Tw_qs_man_pulver_form()
{
    // Clears the pointer before the controls and the base class are torn down, so it does not name
    // a half-destroyed window.
    if (w_qs_man_pulver_form == this)
        w_qs_man_pulver_form = nullptr;
}

void Tw_qs_man_pulver_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_man_pulver_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Schweißpulver"));
    SetUpMaster(ui->wwDBNavigator1, ui->pulvergrid, kFields, kColumns);
}

TDataSet *Tw_qs_man_pulver_form::SharedLookup() const
{
    // Null when no data module exists, so a caller has to be ready for a window without a shared
    // lookup.
    return DataMod ? DataMod->wqry_man_pulver : nullptr;
}

void Tw_qs_man_pulver_form::PrintListReport()
{
    PrintPulverList(this, Query());
}
