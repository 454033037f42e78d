/*
 * Supplies the base master window with what it needs to show and edit the material standards:
 * table and SELECT, field list, grid columns and controls. The constructor hands kWindow to
 * TMasterDataForm; LoadResource later builds the form and passes the two lists to SetUpMaster.
 * Field names tie these parts together, so a renamed column has to change in the SELECT, in
 * kFields and, where the grid shows it, in kColumns.
 */
#include "welding/masterdata/w_qs_man_normblatt.h"
#include "ui_w_qs_man_normblatt.h"

#include "welding/masterdata/r_qs_man_normblatt.h"
#include "welding/shell/dm_DataModule.h"

#include "common2/adodb/mmADOQuery.h"

QPointer<Tw_qs_man_normblatt_form> w_qs_man_normblatt_form;

namespace {

const TMasterWindowDef kWindow = {"wqry_qs_blatt",
                                  "wds_qs_blatt",
                                  "qs_blatt",
                                  "normblatt_id",
                                  "SELECT normblatt_id, normblatt_name, ausgabedatum, revision, status, bemerkung, "
                                  "norm, nummer, teil, gruppe, titel, datum FROM kv.qs_blatt ORDER BY normblatt_name",
                                  6,
                                  true};

// Names the same twelve columns as the SELECT. The key has no title; ausgabedatum states its type
// because it is a date, while datum is text of 10 characters.
const TMasterFieldDef kFields[] = {
    {"normblatt_id", 0, nullptr}, {"normblatt_name", 80, "Name"}, {"ausgabedatum", 0, "Ausgabedatum", ftDateTime},
    {"revision", 10, "Revision"}, {"status", 10, "Status"},       {"bemerkung", 100, "Bemerkung"},
    {"norm", 30, "Norm"},         {"nummer", 15, "Nummer"},       {"teil", 30, "Teil"},
    {"gruppe", 20, "Gruppe"},     {"titel", 255, "Titel"},        {"datum", 10, "Datum"},
};

// The grid's columns: field, width in characters, title.
const QStringList kColumns = {
    QStringLiteral("normblatt_name\t21\tName"), QStringLiteral("status\t11\tStatus"),
    QStringLiteral("norm\t30\tNorm"),           QStringLiteral("nummer\t15\tNummer"),
    QStringLiteral("teil\t30\tTeil"),           QStringLiteral("gruppe\t20\tGruppe"),
    QStringLiteral("titel\t60\tTitel"),         QStringLiteral("datum\t10\tDatum"),
};

} // namespace

Tw_qs_man_normblatt_form::Tw_qs_man_normblatt_form(QWidget *parent) : TMasterDataForm(kWindow, parent)
{
    setObjectName(QStringLiteral("w_qs_man_normblatt_form"));
}

Tw_qs_man_normblatt_form::~Tw_qs_man_normblatt_form()
{
    // Another window may have been registered since, so the pointer is cleared only while it still
    // names this one.
    if (w_qs_man_normblatt_form == this)
        w_qs_man_normblatt_form = nullptr;
}

void Tw_qs_man_normblatt_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_man_normblatt_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Werkstoffnormen"));
    ui->lcat_gruppe->SetCatergory(QStringLiteral("K_WSTNORM_GRUPPE"));
    // Navigator and grid exist only once setupUi has run, so this call has to follow it.
    SetUpMaster(ui->wwDBNavigator1, ui->normblattgrid, kFields, kColumns);
}

TDataSet *Tw_qs_man_normblatt_form::SharedLookup() const
{
    return DataMod ? DataMod->wqry_man_normblatt : nullptr;
}

void Tw_qs_man_normblatt_form::PrintListReport()
{
    PrintNormblattList(this, Query());
}
