/*
 * Describes the employer table to the base master window and connects its navigator and grid. As
 * with the other master windows, the constructor passes the definition and LoadResource the field
 * and column lists, after the controls have been created. The list report receives the window's
 * query.
 */
#include "welding/masterdata/w_tuv_man_firma.h"
#include "ui_w_tuv_man_firma.h"

#include "welding/masterdata/r_tuv_man_firma.h"
#include "welding/shell/dm_DataModule.h"

#include "common2/adodb/mmADOQuery.h"

QPointer<Tw_tuv_man_firma_form> w_tuv_man_firma_form;

namespace {

// The SELECT has no ORDER BY, so the statement itself promises no row order.
const TMasterWindowDef kWindow = {
    "wqry_qs_firma",
    "wds_qs_firma",
    "qs_firma",
    "firma_id",
    "SELECT firma_id, name, ort, land, plz, strasse, telefon, telefax, bemerkung, email FROM kv.qs_firma",
    12,
    false,
    true};

// All stored fields except the key are text. bemerkung is described here but has no grid column.
const TMasterFieldDef kFields[] = {
    {"firma_id", 0, nullptr},   {"name", 70, "Name"},       {"ort", 40, "Ort"},
    {"land", 5, "Land"},        {"plz", 10, "PLZ"},         {"strasse", 40, "Straße"},
    {"telefon", 20, "Telefon"}, {"telefax", 20, "Telefax"}, {"bemerkung", 100, "Bemerkung"},
    {"email", 40, "Email"},
};

// The grid's columns: field, width in characters, title.
const QStringList kColumns = {
    QStringLiteral("name\t33\tName"),       QStringLiteral("ort\t26\tOrt"),
    QStringLiteral("land\t8\tLand"),        QStringLiteral("plz\t10\tPLZ"),
    QStringLiteral("strasse\t25\tStraße"),  QStringLiteral("telefon\t20\tTelefon"),
    QStringLiteral("telefax\t20\tTelefax"), QStringLiteral("email\t20\tEmail"),
};

} // namespace

Tw_tuv_man_firma_form::Tw_tuv_man_firma_form(QWidget *parent) : TMasterDataForm(kWindow, parent)
{
    setObjectName(QStringLiteral("w_tuv_man_firma_form"));
}

Tw_tuv_man_firma_form::~Tw_tuv_man_firma_form()
{
    // Compares first, so that closing an older window does not drop the pointer to a newer one.
    if (w_tuv_man_firma_form == this)
        w_tuv_man_firma_form = nullptr;
}

void Tw_tuv_man_firma_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_tuv_man_firma_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Arbeitgeber"));
    SetUpMaster(ui->wwDBNavigator1, ui->firmagrid, kFields, kColumns);
}

TDataSet *Tw_tuv_man_firma_form::SharedLookup() const
{
    // The shared employer list is reached through the data module and is null without it.
    return DataMod ? DataMod->wqry_man_firma : nullptr;
}

void Tw_tuv_man_firma_form::PrintListReport()
{
    PrintFirmaList(this, Query());
}
