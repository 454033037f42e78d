/*
 * Runs the window around the CET and CEV calculations: it restores the typed inputs, recomputes a
 * page whenever one of its fields changes and stores the inputs again on destruction. LoadResource
 * has to come before FormCreate, since it creates the ui that the latter fills. FLoading is shared
 * by loading and by both change handlers and stops the edits' signals from starting a calculation
 * inside another. The arithmetic and the texts come from CetTexts, CevTexts and PreheatTableText.
 */
#include "welding/calculators/w_vorwaermtemp.h"

#include "ui_w_vorwaermtemp.h"

#include "welding/calculators/calc_fields.h"
#include "welding/calculators/w_vorwaermtemp_calc.h"

#include "common/utlStdMainForm.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QScopedValueRollback>

QPointer<Tw_vorwaermtemp_form> w_vorwaermtemp_form;

namespace {
// Loading and storing share these keys; with a changed spelling, inputs stored earlier are no
// longer found.
const QString kCetKey = QStringLiteral("~\\Worwaermtemp\\CET");
const QString kCevKey = QStringLiteral("~\\Worwaermtemp\\CEV");
// Position i here, in cetEdits and in the values list of e_CET_Change must mean the same element.
// The CEV lists form a second such set in a different order, with the plate thickness last.
const char *const kCetNames[] = {"C", "Mn", "Cr", "Mo", "Ni", "Cu", "V", "Si"};
const char *const kCevNames[] = {"C", "Mn", "Cr", "Mo", "V", "Ni", "Cu", "t"};
const TFormatSettings kFs;
bool english()
{
    // Every language other than 9 gets the German texts.
    return GetCurrentLanguage() == 9;
}
} // namespace

void ShowVorwaermtempForm()
{
    ShowMDIChild(w_vorwaermtemp_form);
}

// Q_INIT_RESOURCE must be used outside any namespace, hence this plain function at file level.
static void initVorwaermResources()
{
    Q_INIT_RESOURCE(calc_tables);
}

Tw_vorwaermtemp_form::Tw_vorwaermtemp_form(QWidget *parent) : TkvcForm(parent)
{
    initVorwaermResources();
    setObjectName(QStringLiteral("w_vorwaermtemp_form"));
    // Only the first window takes the global pointer; a further one leaves it alone, and the
    // destructor clears it only for its holder.
    if (!w_vorwaermtemp_form)
        w_vorwaermtemp_form = this;
}

Tw_vorwaermtemp_form::~Tw_vorwaermtemp_form()
{
    // Without LoadResource there are no edits to read. The edits are still alive here, because Qt
    // deletes child widgets only after this body has run.
    if (ui) {
        const QList<QLineEdit *> cet = cetEdits(), cev = cevEdits();
        for (int i = 0; i < 8; ++i) {
            CalcStoreText(kCetKey, QLatin1String(kCetNames[i]), cet[i]);
            CalcStoreText(kCevKey, QLatin1String(kCevNames[i]), cev[i]);
        }
        SavePageControlState(ui->PageControl1);
    }
    if (w_vorwaermtemp_form == this)
        w_vorwaermtemp_form = nullptr;
}

QList<QLineEdit *> Tw_vorwaermtemp_form::cetEdits() const
{
    return {ui->e_CET_C,  ui->e_CET_Mn, ui->e_CET_Cr, ui->e_CET_Mo,
            ui->e_CET_Ni, ui->e_CET_Cu, ui->e_CET_V,  ui->e_CET_Si};
}

QList<QLineEdit *> Tw_vorwaermtemp_form::cevEdits() const
{
    return {ui->e_CEV_C, ui->e_CEV_Mn, ui->e_CEV_Cr, ui->e_CEV_Mo,
            ui->e_CEV_V, ui->e_CEV_Ni, ui->e_CEV_Cu, ui->e_CEV_t};
}

void Tw_vorwaermtemp_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_vorwaermtemp_form>();
    ui->setupUi(this);
    ui->sg_vorwaerm->horizontalHeader()->hide();
    ui->sg_vorwaerm->verticalHeader()->hide();
    ui->sg_vorwaerm->setColumnWidth(0, 75);
    ui->sg_vorwaerm->setColumnWidth(1, 120);
    ui->sg_vorwaerm->setColumnWidth(2, 313);
    connect(ui->navb_CloseWindow, &QToolButton::clicked, this, [this] { close(); });
    // textChanged also fires when code sets a text, which is why the handlers check FLoading.
    for (QLineEdit *e : cetEdits())
        connect(e, &QLineEdit::textChanged, this, [this] { e_CET_Change(); });
    for (QLineEdit *e : cevEdits())
        connect(e, &QLineEdit::textChanged, this, [this] { e_CEV_Change(); });
}

void Tw_vorwaermtemp_form::FormCreate()
{
    {
        // Otherwise each restored field would start a calculation with the rest still unloaded.
        // The block ends before the calls below, which would return at once with the flag still
        // set.
        const QScopedValueRollback<bool> loading(FLoading, true);
        const QList<QLineEdit *> cet = cetEdits(), cev = cevEdits();
        for (int i = 0; i < 8; ++i)
            CalcLoadStoredText(kCetKey, QLatin1String(kCetNames[i]), cet[i], kFs);
        for (int i = 0; i < 8; ++i)
            CalcLoadStoredText(kCevKey, QLatin1String(kCevNames[i]), cev[i], kFs);
        RestorePageControlState(ui->PageControl1);
    }
    e_CET_Change();
    e_CEV_Change();
    FillPreheatTable();
}

void Tw_vorwaermtemp_form::e_CET_Change()
{
    if (FLoading || !ui)
        return;
    const QScopedValueRollback<bool> busy(FLoading, true); // an emptied field becomes "0" once
    // Clearing the results first means that an unreadable input leaves them empty rather than
    // showing values of the previous input.
    ui->e_CET->clear();
    ui->e_CET_vorwaermtemp->clear();
    ui->e_CET_dicke->clear();
    TCetInput in;
    double *values[] = {&in.C, &in.Mn, &in.Cr, &in.Mo, &in.Ni, &in.Cu, &in.V, &in.Si};
    bool ok = true;
    const QList<QLineEdit *> edits = cetEdits();
    // The read stands left of "&& ok" so that it runs for all eight fields, even after one has
    // failed.
    for (int i = 0; i < 8; ++i)
        ok = CalcReadInputField(edits[i], *values[i], kFs, kCalcContent) && ok;
    if (!ok)
        return;
    const TPreheatTexts t = CetTexts(in, english(), kFs);
    ui->e_CET->setText(t.equivalent);
    ui->e_CET_vorwaermtemp->setText(t.preheat);
    ui->e_CET_dicke->setText(t.third);
}

void Tw_vorwaermtemp_form::e_CEV_Change()
{
    if (FLoading || !ui)
        return;
    const QScopedValueRollback<bool> busy(FLoading, true);
    ui->e_CEV->clear();
    ui->e_CEV_vorwaermtemp->clear();
    ui->e_CEV_eignung->clear();
    TCevInput in;
    // Same order as cevEdits, which differs from the CET order from the fifth entry on.
    double *values[] = {&in.C, &in.Mn, &in.Cr, &in.Mo, &in.V, &in.Ni, &in.Cu, &in.t};
    bool ok = true;
    const QList<QLineEdit *> edits = cevEdits();
    for (int i = 0; i < 8; ++i) // the last one is the plate thickness
        ok = CalcReadInputField(edits[i], *values[i], kFs, i == 7 ? kCalcLength : kCalcContent) && ok;
    if (!ok)
        return;
    const TPreheatTexts t = CevTexts(in, english(), kFs);
    ui->e_CEV->setText(t.equivalent);
    ui->e_CEV_vorwaermtemp->setText(t.preheat);
    ui->e_CEV_eignung->setText(t.third);
}

void Tw_vorwaermtemp_form::FillPreheatTable()
{
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) {
            // setItem hands the item to the table, which deletes it.
            auto *item = new QTableWidgetItem(PreheatTableText(r, c, english()));
            if (r == 0) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            ui->sg_vorwaerm->setItem(r, c, item);
        }
    // The design widths, wider where the fonts of this desktop need more.
    ui->sg_vorwaerm->setWordWrap(false);
    // Measured with wrapping off, so a width fits the longest text on one line. A first column
    // needing 70 becomes 82 with the margin of 12, one needing 60 stays at 75.
    ui->sg_vorwaerm->resizeColumnsToContents();
    const int widths[] = {75, 120, 313};
    for (int c = 0; c < 3; ++c)
        ui->sg_vorwaerm->setColumnWidth(c, qMax(widths[c], ui->sg_vorwaerm->columnWidth(c) + 12));
    ui->sg_vorwaerm->resizeRowsToContents();
}

void Tw_vorwaermtemp_form::SetLanguage(quint16 language)
{
    // The verdicts and thickness texts depend on the language, so both pages are calculated again
    // once the base class has switched. The check covers a call that comes before the ui exists or
    // during loading.
    TkvcForm::SetLanguage(language);
    if (ui && !FLoading) {
        e_CET_Change();
        e_CEV_Change();
    }
}

void Tw_vorwaermtemp_form::closeEvent(QCloseEvent *event)
{
    // The base class handles the event first, so CalcFreeOnClose sees it as the base class left
    // it.
    TkvcForm::closeEvent(event);
    CalcFreeOnClose(this, event);
}
