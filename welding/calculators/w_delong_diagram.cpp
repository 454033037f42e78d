/*
 * Runs the DeLong window from its entry fields to the diagram and the printout. LoadResource
 * creates the widgets with their defaults; FormCreate, which needs them, puts saved texts over the
 * defaults and connects the entries. After that a changed entry leads to Recalculate, which stores
 * the equivalents in m_values, shows them and requests a repaint. The graph's paint handler reads
 * m_values, and PrintDiagram lends the same handler to the report.
 */
#include "welding/calculators/w_delong_diagram.h"

#include "ui_w_delong_diagram.h"
#include "welding/calculators/r_delong_diagram.h"

#include "common/utlStdReport.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlPrgState.h"
#include "common2/diagram/kvcGraph.h"
#include "common2/diagram/kvcQRGraph.h"
#include "platform/qr/QRReport.h"
#include "welding/calculators/calc_fields.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

QPointer<Tw_delong_diagram_form> w_delong_diagram_form;

namespace {

// The order is shared by kElementNames, kDefaults and the member list in ReadDiagramEquivalents,
// where nitrogen is the eighth element.
enum { eC, eSi, eMn, eCr, eMo, eNi, eNb, eN, kElements };
// The names also form the entries' object names and the settings keys, so changing one breaks the
// lookup in Entry and loses the saved values.
const char *const kElementNames[kElements] = {"C", "Si", "Mn", "Cr", "Mo", "Ni", "Nb", "N"};

// The design texts per element: actual, minimum, maximum.
const TDiagramDefault kDefaults[kElements][3] = {
    {{0.021, 3}, {0, 0}, {0.03, 2}},    {{0.342, 3}, {0, 0}, {1, 0}},    {{1.16, 2}, {0, 0}, {2, 0}},
    {{17.71, 2}, {17.5, 1}, {19.5, 1}}, {{0.407, 3}, {0, 0}, {0, 0}},    {{8.05, 2}, {8, 0}, {10, 0}},
    {{0.02, 2}, {0, 0}, {0, 0}},        {{0.05, 2}, {0, 0}, {0.110, 3}},
};
const char *const kSettingsValues[3] = {"Current", "Min", "Max"};

QString settingsKey(int element)
{
    return QStringLiteral("~\\De Long\\") + QLatin1String(kElementNames[element]);
}

} // namespace

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares a function that must be
// found at global scope.
static void initResources()
{
    Q_INIT_RESOURCE(w_diagrams);
}

Tw_delong_diagram_form::Tw_delong_diagram_form(QWidget *parent)
    : TkvcForm(parent), ui(std::make_unique<Ui::Tw_delong_diagram_form>())
{
    initResources();
    OldCreateOrder = true;
    SetWindowState(wsMaximized);
}

// Saving works here because the child widgets are destroyed only later, by the base class. The
// check matters since saveSettings uses the entries without testing for null.
Tw_delong_diagram_form::~Tw_delong_diagram_form()
{
    if (Initialised())
        saveSettings();
    if (w_delong_diagram_form == this)
        w_delong_diagram_form = nullptr;
}

// Element 3 in column 1 becomes "e_Cr_min"; column 0 has no suffix. The result is null until
// setupUi has created the fields.
QLineEdit *Tw_delong_diagram_form::Entry(int element, int column) const
{
    static const char *const suffix[3] = {"", "_min", "_max"};
    return findChild<QLineEdit *>(QStringLiteral("e_") + QLatin1String(kElementNames[element])
                                  + QLatin1String(suffix[column]));
}

void Tw_delong_diagram_form::LoadResource()
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("w_delong_diagram_form"));
    SetUpDiagramBars(this, ui->DBNavigator, ui->mnu_Extras_PrintDetail, QStringLiteral("De Long Diagramm drucken"),
                     [this] { PrintDiagram(); });
    for (int e = 0; e < kElements; ++e)
        for (int c = 0; c < 3; ++c)
            Entry(e, c)->setText(DiagramDefaultText(kDefaults[e][c]));
    for (QLineEdit *r : {ui->e_ne, ui->e_ne_min, ui->e_ne_max, ui->e_ce, ui->e_ce_min, ui->e_ce_max}) {
        QPalette pal = r->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        r->setPalette(pal);
    }

    TkvcGraph *g = ui->kvcGraph1;
    g->SetkvcOptions(TkvcGraphOptions(kgoGridLines | kgoShowRuller | kgoXAutosize | kgoYAutosize | kgoXmarginproc
                                      | kgoYmarginproc | kgoValues | kgoXGridLines | kgoYGridLines));
    g->SetXMin(kDeLongRange.xMin);
    g->SetXMax(kDeLongRange.xMax);
    g->SetYMin(kDeLongRange.yMin);
    g->SetYMax(kDeLongRange.yMax);
    g->SetMargins(20, 8, 8, 20);
    g->SetColorOfGraph(clWindow);
    g->SetColorOfAxis(clBlack);
    g->SetColorOfBackground(kDiagramBackgroundColor);
    g->SetColorOfRuler(kDiagramRulerColor);
    g->SetColorOfGrid(clBlack);
    QFont text(QStringLiteral("Courier New"));
    text.setPixelSize(13);
    g->SetFontOfText(text);
    QFont descr(QStringLiteral("Arial"));
    descr.setPixelSize(11);
    g->SetFontOfDescr(descr);
    // Reads m_values when painting, not now. The report's graph gets a copy of this handler, so it
    // must draw on the canvas it is given and not on the window's graph.
    g->OnPaint = [this](QObject *, IkvcCanvas &canvas) { PaintDeLongDiagram(canvas, m_values); };
    InstallDiagramFontRule(g);
}

void Tw_delong_diagram_form::FormCreate()
{
    SetWindowState(wsMaximized);
    m_values = TDiagramEquivalents();
    // Comes before the connections, as otherwise each restored text would start a calculation of
    // its own; one call at the end covers them all.
    loadSettings();
    for (int e = 0; e < kElements; ++e)
        for (int c = 0; c < 3; ++c)
            connect(Entry(e, c), &QLineEdit::textChanged, this, [this] { Recalculate(); });
    Recalculate();
}

void Tw_delong_diagram_form::loadSettings()
{
    for (int e = 0; e < kElements; ++e)
        for (int c = 0; c < 3; ++c) {
            QString value;
            // An entry without a saved value keeps the default from LoadResource.
            if (ReadPrgStateStr(settingsKey(e), QLatin1String(kSettingsValues[c]), value))
                Entry(e, c)->setText(value);
        }
}

void Tw_delong_diagram_form::saveSettings()
{
    // The texts are stored as typed, readable or not, so they return unchanged.
    for (int e = 0; e < kElements; ++e)
        for (int c = 0; c < 3; ++c)
            WritePrgStateStr(settingsKey(e), QLatin1String(kSettingsValues[c]), Entry(e, c)->text());
}

void Tw_delong_diagram_form::Recalculate()
{
    // With the default actual column this gives Ni 10.76 and Cr 18.64, a dot inside the range.
    m_values = ReadDiagramEquivalents([this](int e, int c) { return Entry(e, c); }, &TDiagramAnalysis::N,
                                      DeLongNickelEquivalent, DeLongChromiumEquivalent);
    ShowDiagramEquivalents(m_values, ui->e_ne, ui->e_ne_min, ui->e_ne_max, ui->e_ce, ui->e_ce_min, ui->e_ce_max);
    ui->kvcGraph1->update();
}

void Tw_delong_diagram_form::PrintDiagram()
{
    PrintDiagramReport(r_delong_diagram_form, this, ui->kvcGraph1, &Tr_delong_diagram_form::qr_delong_diagram,
                       &Tr_delong_diagram_form::kvcQRGraph1);
}

void Tw_delong_diagram_form::SetLanguage(quint16 language)
{
    TkvcForm::SetLanguage(language);
    // The diagram's labels choose their language while painting. The pointer is still null if the
    // language is set before LoadResource.
    if (ui->kvcGraph1)
        ui->kvcGraph1->update();
}

void Tw_delong_diagram_form::closeEvent(QCloseEvent *event)
{
    // A refusal keeps the window open, since a report's paint handler still refers to it.
    if (!CanCloseReportOwner(this)) {
        event->ignore();
        return;
    }
    TkvcForm::closeEvent(event);
    CalcFreeOnClose(this, event);
}

Tw_delong_diagram_form *ShowDeLongDiagramForm()
{
    // The QPointer turns null when the window is destroyed, so the next call creates a new one;
    // otherwise the existing window is brought forward.
    if (!w_delong_diagram_form) {
        try {
            w_delong_diagram_form = CreateForm<Tw_delong_diagram_form>();
        } catch (const std::exception &e) {
            HandleFrameworkException(e, QStringLiteral("w_delong_diagram_form"), QString(), 0);
            return nullptr;
        }
    }
    Tw_delong_diagram_form *form = w_delong_diagram_form;
    form->show();
    if (QMdiSubWindow *frame = form->MDISubWindow()) {
        frame->raise();
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    }
    return form;
}
