/*
 * Runs the window that turns typed element contents into the numbers plotted on the diagram.
 * Fields are found by composed object names, so the element order, the names in the form and the
 * settings keys all hang together. Recalculate is the centre: edits and page changes lead to it,
 * it fills m_values, and the graph's paint callback reads m_values when it redraws. LoadResource
 * has to build the form before FormCreate loads the settings and connects the fields. Both pages
 * share one set of result fields and one graph, so m_values belongs to the page computed last.
 */
#include "welding/calculators/w_schaeffler_diagram2.h"

#include "ui_w_schaeffler_diagram2.h"
#include "welding/calculators/r_schaeffler_diagram2.h"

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

QPointer<Tw_schaeffler_diagram_form> w_schaeffler_diagram_form;

namespace {

// These values index the names, the defaults and the label array below, so a change of order has
// to be made in all of them.
enum { eC, eSi, eMn, eCr, eMo, eNi, eNb, eTi, kElements };
// Used to build both the object names of the fields and the settings keys; another spelling would
// miss the fields and the stored values.
const char *const kElementNames[kElements] = {"C", "Si", "Mn", "Cr", "Mo", "Ni", "Nb", "Ti"};

// The design texts of both pages, per element: actual, minimum, maximum.
const TDiagramDefault kDefaults[2][kElements][3] = {
    {{{0.021, 3}, {0, 0}, {0.030, 3}},
     {{0.342, 3}, {0, 0}, {1, 3}},
     {{1.16, 2}, {0, 0}, {2, 3}},
     {{17.71, 2}, {17.5, 1}, {19.5, 1}},
     {{0.407, 3}, {0, 0}, {0, 0}},
     {{8.05, 2}, {8, 0}, {10, 0}},
     {{0.020, 3}, {0, 0}, {0, 0}},
     {{0.007, 3}, {0, 0}, {0, 0}}},
    {{{0.040, 3}, {0.020, 3}, {0.020, 3}},
     {{0.5, 3}, {1, 3}, {2, 3}},
     {{0.5, 3}, {1, 3}, {1, 3}},
     {{17, 1}, {17.5, 1}, {3, 3}},
     {{2, 3}, {2.25, 3}, {2.7, 3}},
     {{1, 3}, {12.5, 1}, {12, 1}},
     {{1, 3}, {0, 0}, {0, 0}},
     {{0, 0}, {0, 0}, {0, 0}}},
};

// The settings keep the first page in this order of the elements.
const int kSettingsOrder[kElements] = {eNi, eC, eMn, eCr, eMo, eSi, eTi, eNb};
const char *const kSettingsValues[3] = {"Current", "Min", "Max"};

QString settingsKey(int element)
{
    return QStringLiteral("~\\DiagramCrNi\\") + QLatin1String(kElementNames[element]);
}

} // namespace

// Kept outside the unnamed namespace because Q_INIT_RESOURCE does not work inside a namespace.
static void initResources()
{
    Q_INIT_RESOURCE(w_diagrams);
}

Tw_schaeffler_diagram_form::Tw_schaeffler_diagram_form(QWidget *parent)
    : TkvcForm(parent), ui(std::make_unique<Ui::Tw_schaeffler_diagram_form>())
{
    initResources();
    OldCreateOrder = true;
    SetWindowState(wsMaximized);
}

Tw_schaeffler_diagram_form::~Tw_schaeffler_diagram_form()
{
    // Saves only from a window that was fully set up. The fields still exist here, since QWidget
    // deletes its children after this body has run.
    if (Initialised())
        saveSettings();
    // Cleared before the base destructors run, so that nobody reaches a half-destroyed window
    // through the global pointer.
    if (w_schaeffler_diagram_form == this)
        w_schaeffler_diagram_form = nullptr;
}

// Composes the object name: page 1, Cr, column 2 becomes "e_Cr2_max", and page 0, C, column 0 is
// plain "e_C". The result is null if the form has no such field, and the callers here use it
// unchecked.
QLineEdit *Tw_schaeffler_diagram_form::Entry(int page, int element, int column) const
{
    static const char *const suffix[3] = {"", "_min", "_max"};
    const QString name = QStringLiteral("e_") + QLatin1String(kElementNames[element])
                         + (page ? QStringLiteral("2") : QString()) + QLatin1String(suffix[column]);
    return findChild<QLineEdit *>(name);
}

// Builds the controls and fills in the design texts. No field is connected yet, so setting the
// texts starts no calculation.
void Tw_schaeffler_diagram_form::LoadResource()
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("w_schaeffler_diagram_form"));
    SetUpDiagramBars(this, ui->DBNavigator, ui->mnu_Extras_PrintDetail, QStringLiteral("Schaeffler Diagramm drucken"),
                     [this] { PrintDiagram(); });
    for (int page = 0; page < 2; ++page)
        for (int e = 0; e < kElements; ++e)
            for (int c = 0; c < 3; ++c)
                Entry(page, e, c)->setText(DiagramDefaultText(kDefaults[page][e][c]));
    // Paints the result fields in the window colour to set them apart from the entries.
    for (QLineEdit *r : {ui->e_ne, ui->e_ne_min, ui->e_ne_max, ui->e_ce, ui->e_ce_min, ui->e_ce_max}) {
        QPalette pal = r->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        r->setPalette(pal);
    }

    TkvcGraph *g = ui->kvcGraph1;
    g->SetkvcOptions(TkvcGraphOptions(kgoGridLines | kgoShowRuller | kgoXAutosize | kgoYAutosize | kgoXmarginproc
                                      | kgoYmarginproc | kgoValues | kgoXGridLines | kgoYGridLines));
    g->SetXMin(kSchaefflerRange.xMin);
    g->SetXMax(kSchaefflerRange.xMax);
    g->SetYMin(kSchaefflerRange.yMin);
    g->SetYMax(kSchaefflerRange.yMax);
    g->SetMargins(20, 4, 20, 20);
    g->SetColorOfGraph(clWindow);
    g->SetColorOfAxis(clBlack);
    g->SetColorOfBackground(kDiagramBackgroundColor);
    g->SetColorOfRuler(kDiagramRulerColor);
    g->SetColorOfGrid(clSilver);
    QFont text(QStringLiteral("Courier New"));
    text.setPixelSize(13);
    g->SetFontOfText(text);
    QFont descr(QStringLiteral("Arial"));
    descr.setPixelSize(11);
    g->SetFontOfDescr(descr);
    // The callback reads m_values at paint time, so a new result needs only an update() of the
    // graph.
    g->OnPaint = [this](QObject *, IkvcCanvas &canvas) { PaintSchaefflerDiagram(canvas, m_values); };
    InstallDiagramFontRule(g);

    // The element names stand beside the rows of whichever page is shown.
    ui->e_C->installEventFilter(this);
    ui->e_Ti->installEventFilter(this);
    ui->PageControl1->installEventFilter(this);
}

void Tw_schaeffler_diagram_form::FormCreate()
{
    SetWindowState(wsMaximized);
    m_values = TDiagramEquivalents();
    // Comes before the connections, otherwise each loaded text would trigger a recalculation of
    // its own.
    loadSettings();
    for (int page = 0; page < 2; ++page)
        for (int e = 0; e < kElements; ++e)
            for (int c = 0; c < 3; ++c)
                connect(Entry(page, e, c), &QLineEdit::textChanged, this, [this, page] { Recalculate(page); });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        Recalculate(index);
        alignElementLabels();
    });
    Recalculate(0);
    // The page on show is computed last, because m_values and the result fields keep only the
    // latest page.
    Recalculate(ui->PageControl1->currentIndex());
}

void Tw_schaeffler_diagram_form::loadSettings()
{
    for (int e : kSettingsOrder)
        for (int c = 0; c < 3; ++c) {
            QString value;
            // When nothing is read, the field keeps the design text that LoadResource gave it.
            if (ReadPrgStateStr(settingsKey(e), QLatin1String(kSettingsValues[c]), value))
                Entry(0, e, c)->setText(value);
        }
}

void Tw_schaeffler_diagram_form::saveSettings()
{
    // Only page 0 is stored; the second page starts from its design texts in each new window.
    for (int e : kSettingsOrder)
        for (int c = 0; c < 3; ++c)
            WritePrgStateStr(settingsKey(e), QLatin1String(kSettingsValues[c]), Entry(0, e, c)->text());
}

void Tw_schaeffler_diagram_form::Recalculate(int page)
{
    // Anything but 1 counts as page 0, including the -1 a tab widget reports when it has no
    // current page.
    page = page == 1 ? 1 : 0;
    m_values = ReadDiagramEquivalents([this, page](int e, int c) { return Entry(page, e, c); }, &TDiagramAnalysis::Ti,
                                      SchaefflerNickelEquivalent, SchaefflerChromiumEquivalent);
    ShowDiagramEquivalents(m_values, ui->e_ne, ui->e_ne_min, ui->e_ne_max, ui->e_ce, ui->e_ce_min, ui->e_ce_max);
    ui->kvcGraph1->update();
}

void Tw_schaeffler_diagram_form::PrintDiagram()
{
    PrintDiagramReport(r_schaeffler_diagram_form, this, ui->kvcGraph1,
                       &Tr_schaeffler_diagram_form::qr_schaeffler_diagram, &Tr_schaeffler_diagram_form::kvcQRGraph1);
}

void Tw_schaeffler_diagram_form::SetLanguage(quint16 language)
{
    TkvcForm::SetLanguage(language);
    // The pointer is null until setupUi has run, because make_unique zero-initialises the form's
    // members.
    if (ui->kvcGraph1)
        ui->kvcGraph1->update();
}

void Tw_schaeffler_diagram_form::closeEvent(QCloseEvent *event)
{
    // Asked before the base class sees the event, so a refused close leaves the window untouched.
    if (!CanCloseReportOwner(this)) {
        event->ignore();
        return;
    }
    TkvcForm::closeEvent(event);
    CalcFreeOnClose(this, event);
}

// Watches geometry changes of the first and last fields and of the tab widget. The event is only
// observed, then passed on to the base class.
bool Tw_schaeffler_diagram_form::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::LayoutRequest)
        alignElementLabels();
    return TkvcForm::eventFilter(watched, event);
}

void Tw_schaeffler_diagram_form::alignElementLabels()
{
    // Listed in element order, since labels[e] is placed beside the row of element e; the numbers
    // in the label names do not follow it.
    QLabel *labels[kElements] = {ui->Label2, ui->Label6, ui->Label3, ui->Label4,
                                 ui->Label5, ui->Label1, ui->Label7, ui->l_Ta};
    QWidget *panel = ui->pnl_elements;
    int width = 0;
    for (QLabel *l : labels)
        width = std::max(width, l->sizeHint().width());
    // Set only on a real change, as a new minimum width starts another layout pass, whose events
    // lead back here.
    if (panel->minimumWidth() != width)
        panel->setMinimumWidth(width);
    const int page = ui->PageControl1->currentIndex() == 1 ? 1 : 0;
    for (int e = 0; e < kElements; ++e) {
        QLineEdit *row = Entry(page, e, 0);
        // Row and panel have different parents, so both positions are taken relative to the
        // window: a row at y 130 and a panel at y 40 put the label at y 90.
        const QPoint at = row->mapTo(this, QPoint(0, 0)) - panel->mapTo(this, QPoint(0, 0));
        labels[e]->setGeometry(0, at.y(), width, row->height());
    }
}

Tw_schaeffler_diagram_form *ShowSchaefflerDiagramForm()
{
    if (!w_schaeffler_diagram_form) {
        // A failure while the window is built is reported and returned as null, so callers must be
        // ready for that.
        try {
            w_schaeffler_diagram_form = CreateForm<Tw_schaeffler_diagram_form>();
        } catch (const std::exception &e) {
            HandleFrameworkException(e, QStringLiteral("w_schaeffler_diagram_form"), QString(), 0);
            return nullptr;
        }
    }
    Tw_schaeffler_diagram_form *form = w_schaeffler_diagram_form;
    form->show();
    // The frame exists only when the form sits in an MDI area; otherwise show() alone has to do.
    if (QMdiSubWindow *frame = form->MDISubWindow()) {
        frame->raise();
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    }
    return form;
}
