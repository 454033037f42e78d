/*
 * Connects the panels of a calculation window to free functions that do the arithmetic and return
 * finished texts. Each panel follows the same path: clear its results, read its inputs through
 * readInputs, stop if one is unreadable, then write the new texts. FLoading is the shared switch
 * that keeps programmatic text changes from starting calculations. FormCreate loads the stored
 * inputs under that switch and then computes each panel once. The destructor writes the same
 * inputs back through the table they were loaded from.
 */
#include "welding/calculators/w_schwzeit_masseber.h"

#include "ui_w_schwzeit_masseber.h"

#include "welding/calculators/calc_fields.h"
#include "welding/calculators/w_schwzeit_masseber_calc.h"

#include "common/utlStdMainForm.h"
#include "common2/core/kvcCommonComp.h"

#include <QCloseEvent>
#include <QScopedValueRollback>

QPointer<Tw_schwzeit_masseber_form> w_schwzeit_masseber_form;

namespace {

// One set of formats for reading and writing, so the number style of the inputs and results
// agrees.
const TFormatSettings kFs;

// Ties a settings section and value name to the object name of a field. Loading and saving both
// walk this table, so an input needs just one row here to be kept.
struct Stored
{
    // The strings are lookup keys in the user's settings. They stay exactly as spelled, oddities
    // included, or values already stored would no longer be found.
    const char *key;
    const char *ident;
    const char *edit;
};
// Settings of the inputs, in the order they load.
const Stored kStored[] = {
    {"~\\Schweisszeit-Masseberechnung", "Blechdicke", "e_blechdicke"},
    {"~\\Schweisszeit-Masseberechnung", "Steghöhe", "e_steghoehe"},
    {"~\\Schweisszeit-Masseberechnung", "Wurzelspalt", "e_wurzelspalt"},
    {"~\\Schweisszeit-Masseberechnung", "Offnungswinkel", "e_offnungswinkel"},
    {"~\\Schweisszeit-Masseberechnung", "Lange der Naht", "e_lage"},
    {"~\\Berechnung-Schweisszeit2", "Blechdicke", "e_2blechdicke"},
    {"~\\Berechnung-Schweisszeit2", "gewaehlt", "e_2gewaehlt"},
    {"~\\Berechnung-Schweisszeit2", "Lange der Naht", "e_2lage"},
    {"~\\Massenberechnung\\Rohre", "Aussen", "e_B2"},
    {"~\\Massenberechnung\\Rohre", "Wandicke", "e_B3"},
    {"~\\Massenberechnung\\Rohre", "Laenge", "e_B4"},
    {"~\\Massenberechnung\\Rohrbogen", "Aussen", "e_B9"},
    {"~\\Massenberechnung\\Rohrbogen", "Bogen", "e_B10"},
    {"~\\Massenberechnung\\Rohrbogen", "Wandicke", "e_B11"},
    {"~\\Massenberechnung\\Rohrbogen", "Bogenwinkel", "e_B12"},
    {"~\\Massenberechnung\\Kruemmersegment", "Aussen", "e_B16"},
    {"~\\Massenberechnung\\Kruemmersegment", "lange Seite", "e_B17"},
    {"~\\Massenberechnung\\Kruemmersegment", "kurze Seite", "e_B18"},
    {"~\\Massenberechnung\\Kruemmersegment", "Wanddicke", "e_B19"},
    {"~\\Massenberechnung\\Bleche", "Breite", "e_F2"},
    {"~\\Massenberechnung\\Bleche", "Wanddicke", "e_F3"},
    {"~\\Massenberechnung\\Bleche", "Laenge", "e_F4"},
    {"~\\Massenberechnung\\Konus", "klainer", "e_F8"},
    {"~\\Massenberechnung\\Konus", "grosser", "e_F9"},
    {"~\\Massenberechnung\\Konus", "Wanddicke", "e_F10"},
    {"~\\Massenberechnung\\Konus", "Seiten", "e_F11"},
    {"~\\Massenberechnung\\Konus", "Konus", "e_F12"},
};

// What each input can hold: the included angle of the groove stays below
// 180 degrees, a bend's arc angle within a full turn, every other input is a
// length (or a scale) and is not negative.
TCalcRange rangeOf(const QLineEdit *edit)
{
    // Chosen by object name, so renaming one of the two angle fields in the form would silently
    // give it the length range.
    const QString name = edit->objectName();
    if (name == QLatin1String("e_offnungswinkel"))
        return kCalcOpeningAngle;
    if (name == QLatin1String("e_B12"))
        return kCalcArcAngle;
    return kCalcLength;
}

} // namespace

void ShowSchwzeitMasseberForm()
{
    ShowMDIChild(w_schwzeit_masseber_form);
}

// Stands outside the unnamed namespace, where Q_INIT_RESOURCE would not work.
static void initSchwzeitResources()
{
    Q_INIT_RESOURCE(calc_tables);
}

Tw_schwzeit_masseber_form::Tw_schwzeit_masseber_form(QWidget *parent) : TkvcForm(parent)
{
    initSchwzeitResources();
    setObjectName(QStringLiteral("w_schwzeit_masseber_form"));
    // The first window keeps the global pointer; the destructor clears it only if it still refers
    // to the window being destroyed.
    if (!w_schwzeit_masseber_form)
        w_schwzeit_masseber_form = this;
}

Tw_schwzeit_masseber_form::~Tw_schwzeit_masseber_form()
{
    // ui is created in LoadResource, so a window destroyed before that has no fields to store.
    if (ui) {
        // The child fields are still alive in this body. fromUtf8 is needed because names such as
        // "Steghöhe" are not plain ASCII.
        for (const Stored &s : kStored)
            CalcStoreText(QString::fromUtf8(s.key), QString::fromUtf8(s.ident),
                          findChild<QLineEdit *>(QLatin1String(s.edit)));
        SavePageControlState(ui->PageControl1);
    }
    if (w_schwzeit_masseber_form == this)
        w_schwzeit_masseber_form = nullptr;
}

void Tw_schwzeit_masseber_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_schwzeit_masseber_form>();
    ui->setupUi(this);
    connect(ui->navb_CloseWindow, &QToolButton::clicked, this, [this] { close(); });
    // Connects a group of fields to one panel's calculation. The handler tests FLoading when the
    // text changes, not when it is connected, so one flag silences all the groups.
    auto wire = [this](std::initializer_list<QLineEdit *> edits, void (Tw_schwzeit_masseber_form::*calc)()) {
        for (QLineEdit *e : edits)
            connect(e, &QLineEdit::textChanged, this, [this, calc] {
                if (!FLoading)
                    (this->*calc)();
            });
    };
    wire({ui->e_blechdicke, ui->e_steghoehe, ui->e_wurzelspalt, ui->e_offnungswinkel, ui->e_lage},
         &Tw_schwzeit_masseber_form::CalcButtWeldTimes);
    wire({ui->e_2blechdicke, ui->e_2gewaehlt, ui->e_2lage}, &Tw_schwzeit_masseber_form::CalcFilletWeldTimes);
    wire({ui->e_B2, ui->e_B3, ui->e_B4}, &Tw_schwzeit_masseber_form::e_B2_B4Change);
    wire({ui->e_B9, ui->e_B10, ui->e_B11, ui->e_B12}, &Tw_schwzeit_masseber_form::e_B9_B12Change);
    wire({ui->e_B16, ui->e_B17, ui->e_B18, ui->e_B19}, &Tw_schwzeit_masseber_form::e_B16_B19Change);
    wire({ui->e_F2, ui->e_F3, ui->e_F4}, &Tw_schwzeit_masseber_form::e_F2_F4Change);
    wire({ui->e_F8, ui->e_F9, ui->e_F10, ui->e_F11, ui->e_F12}, &Tw_schwzeit_masseber_form::e_F8_F12Change);
    // These two fields have no row in kStored, so they start with the form's own texts each time.
    wire({ui->e_L1, ui->e_J2}, &Tw_schwzeit_masseber_form::e_L1_J2Change);
    // The welding position enters the calculation as the selected text, so a new selection has to
    // recompute just like an edited number.
    connect(ui->cb_schwpos, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            CalcButtWeldTimes();
    });
    connect(ui->cb_2schwposition, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            CalcFilletWeldTimes();
    });
}

void Tw_schwzeit_masseber_form::FormCreate()
{
    {
        // The inner block ends the loading state before the calculations below. While it lasts,
        // each loaded text would otherwise recompute a panel whose other fields are still unread.
        const QScopedValueRollback<bool> loading(FLoading, true);
        // U+00D8 is the diameter sign, written as an escape so that it does not depend on the
        // source encoding.
        for (QLabel *l : {ui->m_e_E17, ui->m_e_E20, ui->m_e_E27, ui->m_e_E47, ui->m_e_E49})
            l->setText(QStringLiteral("\u00d8"));
        for (const Stored &s : kStored)
            CalcLoadStoredText(QString::fromUtf8(s.key), QString::fromUtf8(s.ident),
                               findChild<QLineEdit *>(QLatin1String(s.edit)), kFs);
        RestorePageControlState(ui->PageControl1);
    }
    // Nothing was computed while loading, so each panel is brought up to date once here.
    CalcButtWeldTimes();
    CalcFilletWeldTimes();
    e_B2_B4Change();
    e_B9_B12Change();
    e_B16_B19Change();
    e_F2_F4Change();
    e_F8_F12Change();
    e_L1_J2Change();
}

// Stores each number through its pointer and returns whether all could be read. The rollback
// restores the earlier flag on leaving, so a call made during loading does not switch the handlers
// back on.
bool Tw_schwzeit_masseber_form::readInputs(std::initializer_list<std::pair<QLineEdit *, double *>> inputs)
{
    // An emptied field becomes "0" without a second pass of the calculation.
    const QScopedValueRollback<bool> quiet(FLoading, true);
    bool ok = true;
    // The read stands before "&& ok" so that short-circuiting cannot skip it: after a bad first
    // field the others are still read and coloured.
    for (const auto &[edit, value] : inputs)
        ok = CalcReadInputField(edit, *value, kFs, rangeOf(edit)) && ok;
    return ok;
}

void Tw_schwzeit_masseber_form::clear(std::initializer_list<QLineEdit *> results)
{
    for (QLineEdit *e : results)
        e->clear();
}

void Tw_schwzeit_masseber_form::CalcButtWeldTimes()
{
    auto *u = ui.get();
    // The order matters: the texts further down are assigned by position, so both lists must keep
    // the same 25 entries in the same sequence.
    const std::initializer_list<QLineEdit *> results = {
        u->e_C9,  u->e_C12, u->e_C13, u->e_E13, u->e_C17, u->e_E17, u->e_C18, u->e_E18, u->e_C19,
        u->e_C20, u->e_E20, u->e_C21, u->e_E21, u->e_C22, u->e_C23, u->e_C24, u->e_C25, u->e_C26,
        u->e_C27, u->e_C28, u->e_C29, u->e_C30, u->e_E27, u->e_E28, u->e_E29};
    // Cleared before reading, so an unreadable input leaves empty results rather than those of the
    // previous values.
    clear(results);
    double t = 0, c = 0, b = 0, alpha = 0, L = 0;
    if (!readInputs({{u->e_blechdicke, &t},
                     {u->e_steghoehe, &c},
                     {u->e_wurzelspalt, &b},
                     {u->e_offnungswinkel, &alpha},
                     {u->e_lage, &L}}))
        return;
    // The leading :: selects the free function; without it the name would find this member
    // function.
    const TButtWeldTexts r = ::CalcButtWeldTimes(t, c, b, alpha, L, u->cb_schwpos->currentText(), kFs);
    const QString texts[] = {r.C9,  r.C12, r.C13, r.E13, r.C17, r.E17, r.C18, r.E18, r.C19, r.C20, r.E20, r.C21, r.E21,
                             r.C22, r.C23, r.C24, r.C25, r.C26, r.C27, r.C28, r.C29, r.C30, r.E27, r.E28, r.E29};
    int i = 0;
    // The result fields are not wired to any calculation, so writing them cannot start another
    // pass.
    for (QLineEdit *e : results)
        e->setText(texts[i++]);
}

void Tw_schwzeit_masseber_form::CalcFilletWeldTimes()
{
    auto *u = ui.get();
    // Paired by position with the 13 texts below, in the same way as for the butt weld.
    const std::initializer_list<QLineEdit *> results = {u->e_C38, u->e_C39, u->e_F38, u->e_F39, u->e_F40,
                                                        u->e_C41, u->e_C43, u->e_C47, u->e_E47, u->e_C48,
                                                        u->e_C49, u->e_E49, u->e_C50};
    clear(results);
    double t = 0, a = 0, L = 0;
    if (!readInputs({{u->e_2blechdicke, &t}, {u->e_2gewaehlt, &a}, {u->e_2lage, &L}}))
        return;
    // The thickness, the chosen throat and the length go in together with the position; :: again
    // avoids the member of the same name.
    const TFilletWeldTexts r = ::CalcFilletWeldTimes(t, a, L, u->cb_2schwposition->currentText(), kFs);
    const QString texts[] = {r.C38, r.C39, r.F38, r.F39, r.F40, r.C41, r.C43, r.C47, r.E47, r.C48, r.C49, r.E49, r.C50};
    int i = 0;
    for (QLineEdit *e : results)
        e->setText(texts[i++]);
}

void Tw_schwzeit_masseber_form::e_B2_B4Change()
{
    clear({ui->e_B5, ui->e_B6});
    double D = 0, s = 0, l = 0;
    if (!readInputs({{ui->e_B2, &D}, {ui->e_B3, &s}, {ui->e_B4, &l}}))
        return;
    // The mass per metre does not use the length, yet an unreadable length blanks it too, because
    // readInputs accepts the panel only as a whole.
    ui->e_B5->setText(MassPipePerMetre(D, s, kFs));
    ui->e_B6->setText(MassPipe(D, s, l, kFs));
}

void Tw_schwzeit_masseber_form::e_B9_B12Change()
{
    clear({ui->e_B13});
    double D = 0, Db = 0, s = 0, angle = 0;
    if (!readInputs({{ui->e_B9, &D}, {ui->e_B10, &Db}, {ui->e_B11, &s}, {ui->e_B12, &angle}}))
        return;
    // The fourth input is the one rangeOf limits as an arc angle; the other three are read as
    // lengths.
    ui->e_B13->setText(MassBend(D, Db, s, angle, kFs));
}

void Tw_schwzeit_masseber_form::e_B16_B19Change()
{
    clear({ui->e_B20});
    double D = 0, l1 = 0, l2 = 0, s = 0;
    if (!readInputs({{ui->e_B16, &D}, {ui->e_B17, &l1}, {ui->e_B18, &l2}, {ui->e_B19, &s}}))
        return;
    ui->e_B20->setText(MassBendSegment(D, l1, l2, s, kFs));
}

void Tw_schwzeit_masseber_form::e_F2_F4Change()
{
    clear({ui->e_F5});
    double w = 0, s = 0, l = 0;
    if (!readInputs({{ui->e_F2, &w}, {ui->e_F3, &s}, {ui->e_F4, &l}}))
        return;
    ui->e_F5->setText(MassPlate(w, s, l, kFs));
}

void Tw_schwzeit_masseber_form::e_F8_F12Change()
{
    clear({ui->e_F13});
    double d1 = 0, d2 = 0, s = 0, side = 0, taper = 0;
    // The variables are filled in field order, e_F8 to e_F12, and handed to MassCone in that same
    // order.
    if (!readInputs({{ui->e_F8, &d1}, {ui->e_F9, &d2}, {ui->e_F10, &s}, {ui->e_F11, &side}, {ui->e_F12, &taper}}))
        return;
    ui->e_F13->setText(MassCone(d1, d2, s, side, taper, kFs));
}

void Tw_schwzeit_masseber_form::e_L1_J2Change()
{
    clear({ui->e_L2});
    double scale = 0, drawn = 0;
    if (!readInputs({{ui->e_L1, &scale}, {ui->e_J2, &drawn}}))
        return;
    // The drawn length goes first and the scale second, the reverse of the reading order. Both are
    // doubles, so a swap would compile unnoticed.
    ui->e_L2->setText(ScaleLength(drawn, scale, kFs));
}

void Tw_schwzeit_masseber_form::closeEvent(QCloseEvent *event)
{
    // The base class handles the event first; CalcFreeOnClose then receives the same event with
    // the outcome already set.
    TkvcForm::closeEvent(event);
    CalcFreeOnClose(this, event);
}
