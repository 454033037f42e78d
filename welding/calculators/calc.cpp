/*
 * Runs the converter window as a loop of signals around one driving field, the one that last
 * received the focus. LoadResource builds and connects the widgets and must run before FormCreate,
 * which sets up the first group. A pressed button leads through fcButtonGroup2Change to
 * SetupGroup, and a text change leads to Recalculate, which writes the other fields. Two flags
 * break the feedback: m_recalculating silences the signals of the form's own writes, and
 * m_settingUp keeps focus moves during a group change from choosing a new driving field.
 */
#include "welding/calculators/calc.h"

#include "ui_calc.h"

#include "welding/calculators/calc_conversion.h"
#include "welding/calculators/calc_sketches.h"

#include "common/kvEdit.h"

#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QScopedValueRollback>
#include <QToolButton>

QPointer<Tcalc_form> calc_form;

static void initCalcResources()
{
    // Registers resources that a static library would otherwise leave unlinked. The macro declares
    // a function, so it has to be used outside any namespace.
    Q_INIT_RESOURCE(calc_tables);
}

Tcalc_form::Tcalc_form(QWidget *parent) : TkvcEachForm(parent)
{
    initCalcResources();
    setObjectName(QStringLiteral("calc_form"));
}

Tcalc_form::~Tcalc_form()
{
    // Clears the global only when it refers to this form, so destroying another instance leaves it
    // alone.
    if (calc_form == this)
        calc_form = nullptr;
}

void Tcalc_form::LoadResource()
{
    ui = std::make_unique<Ui::Tcalc_form>();
    ui->setupUi(this);
    QFont title = ui->RxTitle->font();
    title.setFamily(QStringLiteral("Arial"));
    title.setPixelSize(16);
    title.setBold(true);
    ui->RxTitle->setFont(title);
    ui->RxTitle->setStyleSheet(QStringLiteral("QLabel { color: white; background: palette(dark); padding: 4px; }"));
    ui->RxTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *shadow = new QGraphicsDropShadowEffect(ui->RxTitle);
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(2);
    shadow->setColor(Qt::black);
    ui->RxTitle->setGraphicsEffect(shadow);
    // Positions count from 0 but button names from 1: i = 0 is but1, and GroupOfButton[0] = 6
    // gives it the picture of group 6.
    for (int i = 0; i < 11; ++i) {
        QToolButton *b = findChild<QToolButton *>(QStringLiteral("but%1").arg(i + 1));
        b->setIcon(QIcon(CalcGroupPicture(GroupOfButton[i])));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setIconSize(QSize(24, 24));
        // The button that goes up emits toggled too; without the test its old group would be set
        // up as well.
        connect(b, &QToolButton::toggled, this, [this, i](bool on) {
            if (on)
                fcButtonGroup2Change(i);
        });
    }
    for (int f = 1; f <= kCalcFieldCount; ++f) {
        TkvSuperEdit *e = Edit(f);
        e->installEventFilter(this);
        // Converts from the driving field, whichever field changed. Group and source are read when
        // the signal fires, so the connection stays valid across group changes.
        connect(e, &QLineEdit::textChanged, this, [this] { Recalculate(FGroup, FSourceField); });
    }
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { close(); });
}

void Tcalc_form::FormCreate()
{
    FGroup = GroupOfButton[0];
    SetupGroup(FGroup, 0);
    updateButtonFonts();
}

TkvSuperEdit *Tcalc_form::Edit(int field) const
{
    return findChild<TkvSuperEdit *>(QStringLiteral("kvSuperEdit%1").arg(field));
}

QLabel *Tcalc_form::UnitLabel(int field) const
{
    return findChild<QLabel *>(QStringLiteral("Label%1").arg(field));
}

void Tcalc_form::fcButtonGroup2Change(int position)
{
    // GroupOfButton has 16 entries but only the first 11 belong to buttons, so the array size is
    // no substitute for this check.
    if (position < 0 || position >= 11)
        return;
    FGroup = GroupOfButton[position];
    FPosition = position;
    SetupGroup(FGroup, position);
    updateButtonFonts();
}

void Tcalc_form::updateButtonFonts()
{
    for (int i = 1; i <= 11; ++i)
        if (auto *b = findChild<QToolButton *>(QStringLiteral("but%1").arg(i))) {
            QFont f = b->font();
            f.setBold(b->isChecked());
            b->setFont(f);
        }
}

void Tcalc_form::SetupGroup(int group, int picture)
{
    ui->ImHeder->setPixmap(CalcGroupPicture(GroupOfButton[qBound(0, picture, 10)]));
    showTitle(picture);
    // Hiding a field with the focus would hand the focus to another field and
    // make that one the driving field: the focus goes to the group's button.
    const QScopedValueRollback<bool> setup(m_settingUp, true);
    for (int f = 1; f <= kCalcFieldCount; ++f)
        if (Edit(f)->hasFocus())
            if (auto *b = findChild<QToolButton *>(QStringLiteral("but%1").arg(picture + 1)))
                b->setFocus(Qt::OtherFocusReason);
    ui->Bevel2->hide();
    ui->Bevel3->hide();
    for (int f = 1; f <= kCalcFieldCount; ++f) {
        Edit(f)->hide();
        UnitLabel(f)->hide();
    }
    {
        // Every field starts at "0"; the conversion below fills the group
        // from the driving field once, as the writes would one by one.
        const QScopedValueRollback<bool> quiet(m_recalculating, true);
        for (int f = 1; f <= kCalcFieldCount; ++f)
            Edit(f)->setText(QStringLiteral("0"));
    }
    // The quiet scope must have ended by now, or the Recalculate below would return at once. For
    // an unknown group all fields stay hidden.
    const TCalcGroup *g = CalcGroup(group);
    if (!g)
        return;
    for (int f = 1; f <= int(g->units.size()); ++f) {
        Edit(f)->show();
        UnitLabel(f)->show();
        UnitLabel(f)->setText(g->units[f - 1]);
    }
    // Group 8 consists of three independent pairs (fields 1-2, 3-4 and 5-6); the bevels appear
    // only for it.
    if (group == 8) {
        ui->Bevel2->show();
        ui->Bevel3->show();
    }
    // Needed because zero does not always convert to zero: in group 0 with source 1, 0 ºC gives 32
    // ºF and 273.15 K.
    Recalculate(group, FSourceField);
}

void Tcalc_form::showTitle(int position)
{
    if (auto *b = findChild<QToolButton *>(QStringLiteral("but%1").arg(position + 1)))
        ui->RxTitle->setText(b->text());
}

void Tcalc_form::SetLanguage(quint16 language)
{
    // The base class goes first so that the title copies the button's new text. Before
    // LoadResource there is no ui and so no title to set.
    TkvcEachForm::SetLanguage(language);
    if (ui)
        showTitle(FPosition);
}

void Tcalc_form::Recalculate(int group, int source)
{
    // Each setText below emits textChanged and re-enters here, where the flag stops it. A source
    // of 0 (no field focused yet) or one beyond the group, such as 5 in a group of three fields,
    // changes nothing.
    if (m_recalculating || source < 1 || source > CalcFieldCount(group))
        return;
    const QScopedValueRollback<bool> busy(m_recalculating, true);
    // Example: group 1, source 1, text "1" (bar) gives 14.50377 psi and 100.00000 kPa, with the
    // decimal separator of the settings. An empty result means that the field is not written, as
    // with the other pairs of group 8.
    const auto texts = CalcConvertTexts(group, source, Edit(source)->text());
    for (int f = 1; f <= kCalcFieldCount; ++f)
        if (f != source && !texts[f - 1].isEmpty() && Edit(f)->text() != texts[f - 1])
            Edit(f)->setText(texts[f - 1]);
}

bool Tcalc_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && !m_settingUp)
        for (int f = 1; f <= kCalcFieldCount; ++f)
            if (watched == Edit(f))
                FSourceField = f;
    // The filter only observes: the event goes on to the base class, so the field still handles
    // its focus normally.
    return TkvcEachForm::eventFilter(watched, event);
}

void Tcalc_form::closeEvent(QCloseEvent *event)
{
    // The converter lives as long as the program: closing only hides it.
    event->ignore();
    // Ignoring the event alone would leave the window open.
    hide();
}
