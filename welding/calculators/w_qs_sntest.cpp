/*
 * Collects the geometry of a weld, its consumables and its excess weld metal, passes them to
 * SntestCalculate and shows the texts it returns. Nearly every input leads to Calculate, which
 * first empties its result fields and fills them again only when the entries can be read. The
 * geometry edits are shared by all weld types, so a change of type saves them under the old type,
 * rearranges the form and loads those of the new one. FOverfillFactor holds the chosen excess
 * class or the marker for an own height. LoadResource must have built the ui before FormCreate
 * loads into it.
 */
#include "welding/calculators/w_qs_sntest.h"

#include "ui_w_qs_sntest.h"

#include "welding/calculators/calc_fields.h"
#include "welding/calculators/calc_numbers.h"
#include "welding/calculators/w_qs_sntest_calc.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QRadioButton>

QPointer<Tw_qs_sntest_form> w_qs_sntest_form;

namespace {

const QString kKey = QStringLiteral("~\\SZW");
// Indexed by weld type, like the sketches below, so the order must follow the type numbers. The
// texts are part of the settings path; a changed one no longer finds the values stored under it.
const char *const kTypeKeys[kSntestTypeCount] = {"INahtEinseitig", "VNaht",    "DHVNaht",
                                                 "UNaht",          "Kehlnaht", "INahtZweiseitig"};
const char *const kSketches[kSntestTypeCount] = {"I", "V", "X", "U", "fillet", "I"};

// The value names of the geometry edits per type (empty: not stored).
struct StoredEdit
{
    // The object name of the edit in the form. PersistWeldType uses the edit it finds by this name
    // without a null check.
    const char *edit;
    const char *names[kSntestTypeCount];
};
// One edit can mean different things per type. The edit e_c1 is stored as "steghoehe" for type 1
// but as "Radius1" for type 3, where the "Steghoehe" is in e_d.
const StoredEdit kStored[] = {
    {"e_dicke", {"dicke", "dicke", "dicke", "dicke", "dicke", "dicke"}},
    {"e_oewinkel1", {"", "oewinkel1", "oewinkel1", "winkel", "oewinkel", ""}},
    {"e_oewinkel2", {"", "", "oewinkel2", "", "", ""}},
    {"e_wurzelspalt", {"wurzelspalt", "wurzelspalt", "wurzelspalt", "wurzelspalt", "", "wurzelspalt"}},
    {"e_c1", {"", "steghoehe", "c1", "Radius1", "", ""}},
    {"e_c2", {"", "", "c2", "Radius2", "", ""}},
    {"e_d", {"", "", "d", "Steghoehe", "", ""}},
};

// Which geometry edits a type shows (type 5 lays out as type 0).
bool shown(const QString &edit, int type)
{
    // Type 3, for example, shows every geometry edit except e_oewinkel2, while type 4 shows only
    // e_dicke and e_oewinkel1.
    const int t = type == swtSquareDoubleSided ? swtSquareOneSided : type;
    if (edit == QLatin1String("e_dicke"))
        return true;
    if (edit == QLatin1String("e_oewinkel1"))
        return t >= 1 && t <= 4;
    if (edit == QLatin1String("e_oewinkel2"))
        return t == 2;
    if (edit == QLatin1String("e_wurzelspalt"))
        return t <= 3;
    if (edit == QLatin1String("e_c1"))
        return t >= 1 && t <= 3;
    if (edit == QLatin1String("e_c2"))
        return t == 3;
    if (edit == QLatin1String("e_d"))
        return t == 2 || t == 3;
    return false;
}

const TFormatSettings kFs;

} // namespace

void ShowSntestForm()
{
    // The calculator opens maximised, whatever the program's opening mode.
    if (ShowMDIChild(w_qs_sntest_form) && w_qs_sntest_form)
        if (QMdiSubWindow *frame = w_qs_sntest_form->MDISubWindow())
            frame->showMaximized();
}

static void initSntestResources()
{
    Q_INIT_RESOURCE(calc_tables);
}

Tw_qs_sntest_form::Tw_qs_sntest_form(QWidget *parent) : TkvcForm(parent)
{
    initSntestResources();
    setObjectName(QStringLiteral("w_qs_sntest_form"));
    SetWindowState(wsMaximized);
    if (!w_qs_sntest_form)
        w_qs_sntest_form = this;
}

// Types left earlier were saved by cb_NahtChange, so only the values of the current type remain to
// be written. The child widgets still exist here, as the base class deletes them later.
Tw_qs_sntest_form::~Tw_qs_sntest_form()
{
    if (ui) {
        PersistGeneral(true);
        WritePrgStateInt(kKey, QStringLiteral("Naht"), WeldType());
        WritePrgStateInt(kKey, QStringLiteral("Page"), ui->pc_main->currentIndex());
        PersistWeldType(true, WeldType());
    }
    if (w_qs_sntest_form == this)
        w_qs_sntest_form = nullptr;
}

// The order is a contract with Calculate, which pairs the edits by position with the input fields
// and treats the second and third as angles. A new or moved edit needs the same change there.
QList<QLineEdit *> Tw_qs_sntest_form::geometryEdits() const
{
    return {ui->e_dicke, ui->e_oewinkel1, ui->e_oewinkel2, ui->e_wurzelspalt, ui->e_c1, ui->e_c2, ui->e_d};
}

void Tw_qs_sntest_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_sntest_form>();
    ui->setupUi(this);
    for (QAbstractSpinBox *s : std::initializer_list<QAbstractSpinBox *>{ui->Wichte, ui->se_diameter, ui->Ausnutz,
                                                                         ui->se_diameter_wig, ui->Vorschub})
        CalcGermanSpinBox(s);
    connect(ui->navb_CloseWindow, &QToolButton::clicked, this, [this] { close(); });
    connect(ui->cb_Naht, &QComboBox::currentIndexChanged, this, [this] { cb_NahtChange(); });
    const QList<QRadioButton *> classes = {ui->rb_ohne, ui->rb_niedrig, ui->rb_mittel, ui->rb_hoch};
    // A switch between two buttons emits toggled twice, off for the old one and on for the new
    // one. Reacting only to on gives one calculation per choice.
    for (int i = 0; i < classes.size(); ++i)
        connect(classes[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                rg_NahtClick(i);
        });
    for (QLineEdit *e : geometryEdits()) {
        e->installEventFilter(this);
        // The thickness has no such connection: it is calculated when the edit loses the focus,
        // through eventFilter and e_dickeExit.
        if (e != ui->e_dicke)
            connect(e, &QLineEdit::textChanged, this, [this, e] {
                // Only typing recalculates: loading values does not.
                if (e->hasFocus())
                    Calculate();
            });
    }
    ui->Edit9->installEventFilter(this);
    connect(ui->Edit9, &QLineEdit::textChanged, this, [this] {
        if (ui->Edit9->hasFocus())
            Calculate();
    });
    ui->Nahtbreite->installEventFilter(this);
    for (QGroupBox *g : {ui->rg_Elektroden, ui->rg_Elektrodenlaenge, ui->rg_Draht})
        for (QRadioButton *r : g->findChildren<QRadioButton *>())
            connect(r, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    Calculate();
            });
    connect(ui->Wichte, &QDoubleSpinBox::valueChanged, this, [this] { Calculate(); });
    connect(ui->Ausnutz, &QSpinBox::valueChanged, this, [this] { Calculate(); });
    connect(ui->Vorschub, &QDoubleSpinBox::valueChanged, this, [this] { Calculate(); });
    connect(ui->se_diameter_wig, &QDoubleSpinBox::valueChanged, this, [this] { Calculate(); });
    connect(ui->se_diameter, &QDoubleSpinBox::valueChanged, this, [this] { se_diameterChange(); });
}

void Tw_qs_sntest_form::FormCreate()
{
    // While this is set, cb_NahtChange does not move the focus to the thickness.
    m_creating = true;
    FThickness = 0;
    FOverfillFactor = 0;
    // With −1 the first cb_NahtChange saves nothing. Otherwise the still unloaded edits would
    // overwrite the stored values.
    FPrevWeldType = -1;
    PersistGeneral(false);
    ui->pc_main->setCurrentIndex(CalcLoadIndex(kKey, QStringLiteral("Page"), ui->pc_main->count(), 0));
    int type = 0;
    if (ReadPrgStateInt(kKey, QStringLiteral("Naht"), type))
        type = CalcClampIndex(type, kSntestTypeCount, 0);
    {
        // The signal is blocked because cb_NahtChange is called directly below. That call is
        // needed anyway, as selecting the index that is already current emits nothing.
        const QSignalBlocker block(ui->cb_Naht);
        ui->cb_Naht->setCurrentIndex(type);
    }
    cb_NahtChange();
    // Calculate does not write this length. It is set here because loading a diameter equal to the
    // spin box's initial value emits no change.
    ui->e_nahtlaenge->setText(SntestRingLength(ui->se_diameter->value(), kFs));
    m_creating = false;
}

// The result indexes the sketch and settings tables, in applyTypeLayout without a further check,
// so the combo box index is clamped first.
int Tw_qs_sntest_form::WeldType() const
{
    return CalcClampIndex(ui->cb_Naht->currentIndex(), kSntestTypeCount);
}

namespace {
// The index is the position in the order of findChildren, the same order indexOf counts in. Stored
// choices depend on it, so reordering the buttons in the form changes what a stored number
// selects. An index outside the group gives null.
QRadioButton *itemOf(QGroupBox *group, int index)
{
    const QList<QRadioButton *> items = group->findChildren<QRadioButton *>();
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}
// Gives −1 when no button is checked; the callers turn that into 0, the first entry.
int indexOf(QGroupBox *group)
{
    const QList<QRadioButton *> items = group->findChildren<QRadioButton *>();
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}
} // namespace

void Tw_qs_sntest_form::PersistGeneral(bool save)
{
    const struct
    {
        const char *name;
        QGroupBox *group;
    } groups[] = {{"Elektroden", ui->rg_Elektroden},
                  {"Elektrodenlänge", ui->rg_Elektrodenlaenge},
                  {"Draht", ui->rg_Draht}};
    for (const auto &g : groups) {
        const int count = int(g.group->findChildren<QRadioButton *>().size());
        if (save) {
            WritePrgStateInt(kKey, QLatin1String(g.name), qMax(0, indexOf(g.group)));
        } else if (QRadioButton *r = itemOf(g.group, CalcLoadIndex(kKey, QString::fromUtf8(g.name), count, 0))) {
            r->setChecked(true);
        }
    }
    const struct
    {
        const char *name;
        QAbstractSpinBox *spin;
    } spins[] = {{"Wichte", ui->Wichte},
                 {"Ausnutz", ui->Ausnutz},
                 {"Vorschub", ui->Vorschub},
                 {"Durchmesser", ui->se_diameter}};
    for (const auto &s : spins) {
        if (save) {
            WritePrgStateStr(kKey, QLatin1String(s.name), s.spin->text());
        } else if (auto *d = qobject_cast<QDoubleSpinBox *>(s.spin)) {
            CalcLoadSpinText(kKey, QLatin1String(s.name), d, kFs);
        } else if (auto *i = qobject_cast<QSpinBox *>(s.spin)) {
            QString stored;
            int v = 0;
            // A missing text or one that is no whole number leaves the spin box at its present
            // value.
            if (ReadPrgStateStr(kKey, QLatin1String(s.name), stored) && TryStrToInt(stored.trimmed(), v))
                i->setValue(v);
        }
    }
}

void Tw_qs_sntest_form::PersistWeldType(bool save, int type)
{
    // Guards the table lookups below, where the type is used as an index.
    if (type < 0 || type >= kSntestTypeCount)
        return;
    // Each type has its own branch below the common key, for example kKey followed by \VNaht for
    // type 1.
    const QString key = kKey + QLatin1Char('\\') + QLatin1String(kTypeKeys[type]);
    // With an own height no class is checked, so overfillClass gives −1 and 0 is stored. The type
    // then comes back with the first class selected.
    if (save)
        WritePrgStateInt(key, QStringLiteral("Nahtbreite"), qMax(0, overfillClass()));
    else {
        int index = 0;
        // Selecting a class already runs Calculate, at this point with the edits not yet loaded.
        // The Calculate at the end of cb_NahtChange replaces that interim result.
        if (ReadPrgStateInt(key, QStringLiteral("Nahtbreite"), index))
            selectOverfillClass(CalcClampIndex(index, 4, 0));
    }
    for (const StoredEdit &s : kStored) {
        const char *name = s.names[type];
        // An empty name means that the type does not use this edit.
        if (!*name)
            continue;
        auto *edit = findChild<QLineEdit *>(QLatin1String(s.edit));
        if (save) {
            WritePrgStateStr(key, QLatin1String(name), edit->text());
        } else {
            QString stored;
            // Where nothing is stored the edit keeps its text, so a value typed for the previous
            // type can carry over.
            if (ReadPrgStateStr(key, QLatin1String(name), stored)) {
                // A stored text that is no number comes back as "0".
                double v = 0;
                if (!stored.trimmed().isEmpty() && !CalcReadNumber(stored, v, kFs))
                    stored = QStringLiteral("0");
                const QSignalBlocker block(edit);
                edit->setText(stored);
            }
        }
    }
}

int Tw_qs_sntest_form::overfillClass() const
{
    const QRadioButton *items[] = {ui->rb_ohne, ui->rb_niedrig, ui->rb_mittel, ui->rb_hoch};
    for (int i = 0; i < 4; ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}

// The index must be 0 to 3, as it is used unchecked. A button that is already checked emits no
// toggled signal, so its handler is called directly to set the factor again.
void Tw_qs_sntest_form::selectOverfillClass(int index)
{
    QRadioButton *items[] = {ui->rb_ohne, ui->rb_niedrig, ui->rb_mittel, ui->rb_hoch};
    if (items[index]->isChecked())
        rg_NahtClick(index); // selecting acts like a click
    else
        items[index]->setChecked(true);
}

void Tw_qs_sntest_form::rg_NahtClick(int index)
{
    FOverfillFactor = SntestOverfillFactor(index);
    Calculate();
}

// Entering the own height replaces the class selection. Nothing is calculated yet; that follows
// when the text changes. The three class heights are cleared here because Calculate leaves them
// alone while the own height is in use.
void Tw_qs_sntest_form::Edit9Enter()
{
    QRadioButton *items[] = {ui->rb_ohne, ui->rb_niedrig, ui->rb_mittel, ui->rb_hoch};
    for (QRadioButton *r : items) {
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is
        // switched off for the moment of unchecking.
        r->setAutoExclusive(false);
        const QSignalBlocker block(r);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    FOverfillFactor = kSntestOwnHeight;
    ui->Edit6->clear();
    ui->Edit7->clear();
    ui->Edit8->clear();
}

void Tw_qs_sntest_form::e_dickeExit()
{
    double v = 0;
    // FThickness is the thickness of the last calculation whose geometry could be read, or 0 after
    // a failed one. After a result for 10, leaving the edit with 10 does nothing, while 12
    // calculates again.
    const bool ok = SntestReadGeometry(ui->e_dicke->text(), v, kFs);
    // Also a cleared or zero thickness recalculates, so no stale result stays.
    if (!ok || v != FThickness)
        Calculate();
}

void Tw_qs_sntest_form::se_diameterChange()
{
    ui->e_nahtlaenge->setText(SntestRingLength(ui->se_diameter->value(), kFs));
    Calculate();
}

// Touches only label texts, so SetLanguage can call it without disturbing entries or results.
void Tw_qs_sntest_form::applyTypeLabels(int type)
{
    const int t = type == swtSquareDoubleSided ? swtSquareOneSided : type;
    ui->l_dicke->setText(t == swtFillet
                             ? LangText(QStringLiteral("Nahtdicke [a]"), QStringLiteral("Throat thickness [a]"))
                             : LangText(QStringLiteral("Dicke [S]"), QStringLiteral("Thickness [S]")));
    ui->l_oewinkel->setText(t == swtSingleU
                                ? LangText(QStringLiteral("Winkel"), QStringLiteral("Angle"))
                                : LangText(QStringLiteral("Öffnungswinkel"), QStringLiteral("Included angle")));
    ui->l_oewinkel2->setText(LangText(QStringLiteral("Öffnungswinkel"), QStringLiteral("Included angle")));
    ui->l_alpha1->setText(t == swtDoubleV   ? QStringLiteral("\u03b11")
                          : t == swtSingleU ? QStringLiteral("\u03b2")
                                            : QStringLiteral("\u03b1"));
    // Other types do not show this label, so its text may stay as it was.
    if (t == swtSingleV)
        ui->l_c1->setText(LangText(QStringLiteral("Steghöhe [C]"), QStringLiteral("Depth of root face [C]")));
    else if (t == swtDoubleV)
        ui->l_c1->setText(QStringLiteral("c"));
    else if (t == swtSingleU)
        ui->l_c1->setText(LangText(QStringLiteral("Radius [R]:"), QStringLiteral("Radius [R]")));
    ui->l_c2->setText(QStringLiteral("[f]:"));
    if (t == swtDoubleV)
        ui->l_d->setText(QStringLiteral("d"));
    else if (t == swtSingleU)
        ui->l_d->setText(LangText(QStringLiteral("Steghöhe [C]:"), QStringLiteral("Depth of root face [C]")));
}

void Tw_qs_sntest_form::applyTypeLayout(int type)
{
    // Forgets the thickness of the previous type, so that leaving the edit with the same number
    // calculates again.
    FThickness = 0;
    ui->img_Naht->setDrawing(QLatin1String(kSketches[type]));
    for (QLineEdit *e : geometryEdits()) {
        const bool on = shown(e->objectName(), type);
        e->setVisible(on);
        const QString n = e->objectName();
        // Labels are found by name: e_c1 belongs to l_c1 and its unit to u_e_c1. Only e_oewinkel1
        // departs from this, with l_oewinkel. A name without a widget is skipped, so a renamed
        // label would just stop following its edit.
        const QString labelName =
            n == QLatin1String("e_oewinkel1") ? QStringLiteral("l_oewinkel") : QStringLiteral("l_") + n.mid(2);
        if (QWidget *l = findChild<QWidget *>(labelName))
            l->setVisible(on);
        if (QWidget *u = findChild<QWidget *>(QStringLiteral("u_") + n))
            u->setVisible(on);
    }
    ui->l_alpha1->setVisible(shown(QStringLiteral("e_oewinkel1"), type));
    ui->l_alpha2->setVisible(type == swtDoubleV);
    applyTypeLabels(type);
    ui->Edit6->clear();
    ui->Edit7->clear();
    ui->Edit8->clear();
    ui->Nahtquerschnitt->clear();
    ui->Nahtmasse->clear();
    {
        const QSignalBlocker block(ui->Edit9);
        ui->Edit9->setText(QStringLiteral("0"));
    }
    // The own height and the width stay hidden until Calculate gets a result with overfillShown
    // set.
    ui->Edit9->hide();
    ui->l_Edit9->hide();
    ui->LabelNahtbreit->hide();
    ui->Nahtbreite->hide();
}

void Tw_qs_sntest_form::cb_NahtChange()
{
    const int type = WeldType();
    // The combo box already shows the new type, so the old one comes from FPrevWeldType. Saving
    // must come first: loading overwrites the shared edits, and Calculate clears those the new
    // type does not show.
    if (FPrevWeldType >= 0)
        PersistWeldType(true, FPrevWeldType);
    applyTypeLayout(type);
    if (!m_creating)
        ui->e_dicke->setFocus();
    PersistWeldType(false, type);
    FPrevWeldType = type;
    Calculate();
}

void Tw_qs_sntest_form::Calculate()
{
    if (!ui)
        return;
    const int type = WeldType();
    // Reset before any early return, so that a failed reading leaves 0 and e_dickeExit calculates
    // again.
    FThickness = 0;
    // Cleared before the entries are checked, so an early return leaves these fields blank instead
    // of showing results of older input.
    for (QLineEdit *e : {ui->Nahtmasse, ui->Nahtquerschnitt, ui->Elektrodenverbrauch, ui->Elektrodenverbrauch_RN,
                         ui->DVerbrauch, ui->Min_m, ui->GVerbrauch, ui->e_Nahtmassegr, ui->e_nahtlaenge_wig})
        e->clear();
    if (FOverfillFactor != kSntestOwnHeight) {
        ui->Edit6->clear();
        ui->Edit7->clear();
        ui->Edit8->clear();
    }
    // Hidden edits are read below like the visible ones, so text left in them would enter the
    // calculation. For type 2, for instance, e_c2 has a stored name but is not shown, and what was
    // loaded into it is removed here.
    for (QLineEdit *e : geometryEdits())
        if (!shown(e->objectName(), type) && !e->text().isEmpty()) {
            const QSignalBlocker block(e);
            e->clear();
        }
    TSntestInput in;
    in.type = type;
    // Same order as geometryEdits: entry i receives the number of edit i.
    double *values[] = {&in.thickness, &in.angle1, &in.angle2, &in.gap, &in.c1, &in.c2, &in.depth};
    bool allRead = true;
    const QList<QLineEdit *> edits = geometryEdits();
    for (int i = 0; i < edits.size(); ++i) {
        // The two angles (second and third) close the groove at 180 degrees.
        const TCalcRange range = (i == 1 || i == 2) ? kCalcOpeningAngle : kCalcAnyNumber;
        // The loop continues after a bad entry, so every wrong field is marked in one pass and
        // corrected ones lose their mark.
        const bool ok = SntestReadGeometry(edits[i]->text(), *values[i], kFs) && range.Holds(*values[i]);
        CalcMarkField(edits[i], !ok);
        allRead = allRead && ok;
    }
    if (!allRead)
        return;
    FThickness = in.thickness;
    in.overfillFactor = FOverfillFactor;
    double own = 0;
    // An empty own height counts as 0. The text only matters while the own height is chosen; with
    // a class selected an unreadable text is neither marked nor a reason to stop, and 0 is passed
    // on.
    const bool ownOk =
        ui->Edit9->text().isEmpty() || (CalcReadNumber(ui->Edit9->text(), own, kFs) && kCalcLength.Holds(own));
    CalcMarkField(ui->Edit9, FOverfillFactor == kSntestOwnHeight && !ownOk);
    if (FOverfillFactor == kSntestOwnHeight && !ownOk)
        return;
    in.ownHeight = ownOk ? own : 0;
    in.density = ui->Wichte->value();
    in.ringDiameter = ui->se_diameter->value();
    in.electrode = qMax(0, indexOf(ui->rg_Elektroden));
    in.electrodeLength = qMax(0, indexOf(ui->rg_Elektrodenlaenge));
    in.wire = qMax(0, indexOf(ui->rg_Draht));
    in.utilisation = ui->Ausnutz->value();
    in.ringDiameterTig = ui->se_diameter_wig->value();
    in.feed = ui->Vorschub->value();
    const TSntestTexts t = SntestCalculate(in, kFs);
    // The field is not rewritten while the user types in it, which would replace the text under
    // the cursor.
    if (t.ownHeightWritten && !ui->Edit9->hasFocus()) {
        const QSignalBlocker block(ui->Edit9);
        ui->Edit9->setText(t.ownHeightText);
    }
    if (t.overfillShown) {
        // The exact comparison relies on SntestOverfillFactor returning these same literals. A
        // computed value such as 0.1 + 0.05 differs from 0.15 in its last bits and would fill none
        // of the three fields.
        if (FOverfillFactor == 0.1)
            ui->Edit6->setText(t.classHeight);
        else if (FOverfillFactor == 0.15)
            ui->Edit7->setText(t.classHeight);
        else if (FOverfillFactor == 0.25)
            ui->Edit8->setText(t.classHeight);
        ui->Nahtbreite->setText(t.width);
        ui->Edit9->show();
        ui->l_Edit9->show();
        ui->LabelNahtbreit->show();
        ui->Nahtbreite->show();
    } else {
        // Only the text goes; once shown, the fields remain visible until applyTypeLayout hides
        // them at the next change of type.
        ui->Nahtbreite->clear();
    }
    ui->Nahtquerschnitt->setText(t.area);
    ui->Nahtmasse->setText(t.mass);
    ui->e_Nahtmassegr->setText(t.ringMass);
    ui->Elektrodenverbrauch->setText(t.electrodes);
    // Without a length from the calculation, the ring length is worked out from the diameter
    // alone, so the field is still filled.
    ui->e_nahtlaenge_wig->setText(t.tigLength.isEmpty() ? SntestRingLength(in.ringDiameterTig, kFs) : t.tigLength);
    ui->Elektrodenverbrauch_RN->setText(t.electrodesRing);
    ui->DVerbrauch->setText(t.wireLength);
    ui->Min_m->setText(t.minutes);
    ui->GVerbrauch->setText(t.gas);
}

// The filter sees an event before the widget does. Focus events are passed on after their handler,
// so the edit still reacts normally; only Return and Enter in a geometry edit are consumed, after
// moving to the next field.
bool Tw_qs_sntest_form::eventFilter(QObject *watched, QEvent *event)
{
    if (ui) {
        if (watched == ui->e_dicke && event->type() == QEvent::FocusOut)
            e_dickeExit();
        else if (watched == ui->Edit9 && event->type() == QEvent::FocusIn)
            Edit9Enter();
        else if (watched == ui->Nahtbreite && event->type() == QEvent::FocusIn)
            focusNextChild();
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter)
                && geometryEdits().contains(qobject_cast<QLineEdit *>(watched))) {
                focusNextChild();
                return true;
            }
        }
    }
    return TkvcForm::eventFilter(watched, event);
}

void Tw_qs_sntest_form::SetLanguage(quint16 language)
{
    TkvcForm::SetLanguage(language);
    // Before LoadResource has run there are no labels to set. The new language reaches the labels
    // without a new calculation.
    if (ui)
        applyTypeLabels(WeldType());
}

void Tw_qs_sntest_form::closeEvent(QCloseEvent *event)
{
    // The base class handles the event first, so CalcFreeOnClose gets it in the state the base
    // class left it.
    TkvcForm::closeEvent(event);
    CalcFreeOnClose(this, event);
}
