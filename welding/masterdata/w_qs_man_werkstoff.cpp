/*
 * Sets up the materials window and joins each material to its standard. A material row stores only
 * normblatt_id; LoadResource adds a lookup field that turns this key into the standard's name for
 * the grid, and a lookup box that uses the same key for choosing one. Both read the data module's
 * shared standards dataset, which FormCreate opens if it is still closed.
 */
#include "welding/masterdata/w_qs_man_werkstoff.h"
#include "ui_w_qs_man_werkstoff.h"

#include "welding/masterdata/r_evt_man_werkstoff.h"
#include "welding/shell/dm_DataModule.h"

#include "common/utlStdDataSets.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/db/utlStdDB.h"
#include "platform/widgets/DBCtrls.h"

QPointer<Tw_qs_man_werkstoff_form> w_qs_man_werkstoff_form;

namespace {

const TMasterWindowDef kWindow = {"wqry_qs_stoff",
                                  "wds_qs_stoff",
                                  "qs_stoff",
                                  "werkstoff_id",
                                  "SELECT werkstoff_id, werkstoff_nr, bezeichnung, normblatt_id, bemerkung, "
                                  "gruppe_en2004 FROM kv.qs_stoff ORDER BY bezeichnung",
                                  5,
                                  false};

// Describes the six stored columns. Lookup_Werkstoffnorm is absent because it is not in the table;
// LoadResource adds it to the query separately.
const TMasterFieldDef kFields[] = {
    {"werkstoff_id", 0, nullptr},
    {"werkstoff_nr", 20, "Werkstoff-Nr."},
    {"bezeichnung", 40, "EN-Kurzbezeichnung"},
    {"normblatt_id", 0, "Werkstoffnorm", ftInteger},
    {"bemerkung", 100, "Bemerkung"},
    {"gruppe_en2004", 5, "CR ISO 15608"},
};

// The grid's columns: field, width in characters, title.
const QStringList kColumns = {
    QStringLiteral("bezeichnung\t27\tEN-Kurzbezeichnung"),
    QStringLiteral("werkstoff_nr\t20\tWerkstoff-Nr."),
    QStringLiteral("gruppe_en2004\t14\tCR ISO 15608"),
    QStringLiteral("Lookup_Werkstoffnorm\t30\tWerkstoffnorm"),
    QStringLiteral("bemerkung\t50\tBemerkung"),
};

} // namespace

Tw_qs_man_werkstoff_form::Tw_qs_man_werkstoff_form(QWidget *parent) : TMasterDataForm(kWindow, parent)
{
    setObjectName(QStringLiteral("w_qs_man_werkstoff_form"));
}

Tw_qs_man_werkstoff_form::~Tw_qs_man_werkstoff_form()
{
    if (w_qs_man_werkstoff_form == this)
        w_qs_man_werkstoff_form = nullptr;
}

void Tw_qs_man_werkstoff_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_man_werkstoff_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Werkstoffe"));
    ui->lcat_gruppe_en2004->SetCatergory(QStringLiteral("K_WST_GRUPPE_EN2004"));
    // The groups in their standard's order (1.1, 1.2, 2, ... 10, 11), not as text.
    ui->lcat_gruppe_en2004->SetSort(cssSortNr);
    // The column list passed here already names Lookup_Werkstoffnorm, so the field added below
    // must keep exactly that name.
    SetUpMaster(ui->wwDBNavigator1, ui->werkstoffgrid, kFields, kColumns);
    // The grid shows the standard's name that the row's key points to.
    TDataSet *standards = DataMod ? DataMod->wqry_man_normblatt : nullptr;
    // A material with normblatt_id 7 shows the normblatt_name of the standards row whose
    // normblatt_id is 7. The first key setting names the field in this query, the second the field
    // searched in the standards.
    auto *name = AddText(Query(), QStringLiteral("Lookup_Werkstoffnorm"), 50, QStringLiteral("Werkstoffnorm"));
    name->SetFieldKind(fkLookup);
    name->SetKeyFields(QStringLiteral("normblatt_id"));
    name->SetLookupDataSet(standards);
    name->SetLookupKeyFields(QStringLiteral("normblatt_id"));
    name->SetLookupResultField(QStringLiteral("normblatt_name"));
    // The box edits normblatt_id itself, but its list shows name, issue date and revision, so that
    // editions of the same standard can be told apart.
    SetUpLookup(ui->lcd_normblatt_id, QStringLiteral("normblatt_id"), standards, QStringLiteral("normblatt_id"),
                QStringLiteral("Werkstoffnormen"),
                {QStringLiteral("normblatt_name\t40\tName"), QStringLiteral("ausgabedatum\t12\tAusgabedatum"),
                 QStringLiteral("revision\t10\tRevision")});
}

TDataSet *Tw_qs_man_werkstoff_form::SharedLookup() const
{
    // Other windows look up materials here; the standards that this window looks up come from
    // wqry_man_normblatt instead.
    return DataMod ? DataMod->wqry_man_werkstoff : nullptr;
}

void Tw_qs_man_werkstoff_form::PrintListReport()
{
    PrintWerkstoffList(this, Query());
}

// Opens the standards before the base class runs its own creation steps. An already open dataset
// is left as it is, so windows sharing it are not disturbed.
void Tw_qs_man_werkstoff_form::FormCreate()
{
    // The lookup of the standards is shared; it opens with the first window that shows it.
    if (DataMod && !DataMod->wqry_man_normblatt->Active())
        OpenDataSet(DataMod->wqry_man_normblatt);
    TMasterDataForm::FormCreate();
}

// The focus stays where it was when the number box, or a parent of it, is hidden.
void Tw_qs_man_werkstoff_form::NewRecord(TDataSet *)
{
    // A new material starts with its number.
    if (ui->dbe_werkstoff_nr->isVisible())
        ui->dbe_werkstoff_nr->setFocus();
}
