#pragma once
// What the Schaeffler and DeLong windows share: reading a calculator entry
// (a text that is no number is marked red and counts as 0, without a message),
// the nickel and chromium equivalents of both diagrams, and the two drawing
// routines. The routines draw through the diagram's drawing interface only,
// so that one routine draws the window's diagram and the printed one.
#include "common/utlStdReport.h"
#include "common2/diagram/kvcGraph.h"
#include "common2/diagram/kvcGraphTypes.h"
#include "common2/diagram/kvcQRGraph.h"
#include "platform/qr/QRReport.h"
#include "platform/vcl/SysUtils.h"

#include <QString>
#include <functional>

class QLineEdit;

// The number format of the calculators' entries and results (decimal comma).
TFormatSettings DiagramFormatSettings();
// The entry's number; a text that is no number (an empty one too) counts as 0
// and marks the edit red until it holds a number again.
double ReadDiagramEdit(QLineEdit *edit);
// True while the edit is marked as holding no number.
bool DiagramEditMarked(const QLineEdit *edit);
// A number with a fixed count of decimals and the calculators' separator.
QString FormatDiagramNumber(double value, int decimals);

// The contents of one column (per cent).
struct TDiagramAnalysis
{
    double C = 0, Si = 0, Mn = 0, Cr = 0, Mo = 0, Ni = 0, Nb = 0, Ti = 0, N = 0;
};
double SchaefflerNickelEquivalent(const TDiagramAnalysis &a);   // Ni + 30 C + 0.5 Mn
double SchaefflerChromiumEquivalent(const TDiagramAnalysis &a); // Cr + 1.5 Si + Mo + 0.5 Nb + 2 Ti
double DeLongNickelEquivalent(const TDiagramAnalysis &a);       // Ni + 30 C + 30 N + 0.5 Mn
double DeLongChromiumEquivalent(const TDiagramAnalysis &a);     // Cr + Mo + 1.5 Si + 0.5 Nb

// The six numbers a diagram shows; a negative one is not drawn.
struct TDiagramEquivalents
{
    double CrMax = -1, NiMax = -1, CrMin = -1, NiMin = -1, CrAct = -1, NiAct = -1;
};

// The equivalents of the three columns (actual, minimum, maximum) by a
// diagram's formulas, and the six result fields that show them.
using TDiagramEquivalentFormula = double (*)(const TDiagramAnalysis &);
TDiagramEquivalents DiagramEquivalents(const TDiagramAnalysis (&columns)[3], TDiagramEquivalentFormula nickel,
                                       TDiagramEquivalentFormula chromium);
void ShowDiagramEquivalents(const TDiagramEquivalents &v, QLineEdit *ne, QLineEdit *neMin, QLineEdit *neMax,
                            QLineEdit *ce, QLineEdit *ceMin, QLineEdit *ceMax);

void PaintSchaefflerDiagram(IkvcCanvas &canvas, const TDiagramEquivalents &values);
void PaintDeLongDiagram(IkvcCanvas &canvas, const TDiagramEquivalents &values);

// The point size of a diagram's text font for its size: the smaller of
// width / 80 and height / 80, kept within 8 to 20.
int DiagramTextPointSize(int width, int height);

// A design default of an entry: a number with the decimals it shows.
struct TDiagramDefault
{
    double value;
    int decimals;
};
QString DiagramDefaultText(const TDiagramDefault &d);

// --- the windows' shared parts ---------------------------------------------------------------------------

class QAction;
class QWidget;
class TkvcGraph;
class TwwDBNavigator;

// The colours of the window diagrams' background and rulers (the inactive
// caption colours of the desktop).
inline constexpr TColor kDiagramBackgroundColor = int(0xFF000003u);
inline constexpr TColor kDiagramRulerColor = int(0xFF00001Cu);

// The navigator's print and close buttons and the window's "Extras" menu
// with the print item; print runs `print`, close closes the window.
void SetUpDiagramBars(QWidget *form, TwwDBNavigator *navigator, QAction *printItem, const QString &printHint,
                      const std::function<void()> &print);
// Keeps the diagram's text font at the point size of DiagramTextPointSize.
void InstallDiagramFontRule(TkvcGraph *graph);

// Prints a diagram window's picture through its report in the runner's order
// (begin, show, end in every case): the window's own paint routine draws the
// report's diagram, so screen and paper show the same.
template <class TReport> void PrintDiagramReport(QObject *&reportVariable, QWidget *owner, TkvcGraph *graph,
                                                 TQuickRep *TReport::*quickRep, TkvcQRGraph *TReport::*printable)
{
    try {
        if (BeginReport(ReportClassOf<TReport>(), reportVariable, nullptr, owner, 1, 0)) {
            auto *report = qobject_cast<TReport *>(reportVariable);
            (report->*printable)->OnPaint = graph->OnPaint;
            ShowReport(report->*quickRep, 0);
        }
    } catch (const std::exception &e) {
        HandleReportException(e);
    }
    try {
        EndReport(reportVariable);
    } catch (const std::exception &e) {
        HandleReportException(e);
    }
}
