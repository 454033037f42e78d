#pragma once
// What the Schaeffler and DeLong windows share: reading the three columns of
// entries (an entry that is no content in per cent, 0 to 100, is marked like
// any calculator field, without a message, and its column is neither shown
// nor drawn), the nickel and chromium equivalents of both diagrams, and the
// two drawing routines. The routines draw through the diagram's drawing interface only,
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

// The contents of one column (per cent).
struct TDiagramAnalysis
{
    double C = 0, Si = 0, Mn = 0, Cr = 0, Mo = 0, Ni = 0, Nb = 0, Ti = 0, N = 0;
};
double SchaefflerNickelEquivalent(const TDiagramAnalysis &a);   // Ni + 30 C + 0.5 Mn
double SchaefflerChromiumEquivalent(const TDiagramAnalysis &a); // Cr + 1.5 Si + Mo + 0.5 Nb + 2 Ti
double DeLongNickelEquivalent(const TDiagramAnalysis &a);       // Ni + 30 C + 30 N + 0.5 Mn
double DeLongChromiumEquivalent(const TDiagramAnalysis &a);     // Cr + Mo + 1.5 Si + 0.5 Nb

// The six numbers a diagram shows; a negative one is not computed: it is
// neither shown nor drawn.
struct TDiagramEquivalents
{
    double CrMax = -1, NiMax = -1, CrMin = -1, NiMin = -1, CrAct = -1, NiAct = -1;
};

// The chromium (x) and nickel (y) equivalents a diagram holds: the box is
// drawn only where it lies inside, the dot only when it does.
struct TDiagramRange
{
    double xMin, xMax, yMin, yMax;
    bool Holds(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};
inline constexpr TDiagramRange kSchaefflerRange{0, 40, 0, 30};
inline constexpr TDiagramRange kDeLongRange{16, 27, 10, 21};

// The equivalents of the three columns (actual, minimum, maximum) by a
// diagram's formulas, and the six result fields that show them.
using TDiagramEquivalentFormula = double (*)(const TDiagramAnalysis &);
TDiagramEquivalents DiagramEquivalents(const TDiagramAnalysis (&columns)[3], TDiagramEquivalentFormula nickel,
                                       TDiagramEquivalentFormula chromium);
// The entries of a diagram window in the order C, Si, Mn, Cr, Mo, Ni, Nb and
// the diagram's eighth element (`eighth`: Ti or N), for a column 0 to 2.
using TDiagramEntry = std::function<QLineEdit *(int element, int column)>;
// Reads all entries (each marked or cleared) and computes the columns whose
// eight entries are contents; the others stay at -1.
TDiagramEquivalents ReadDiagramEquivalents(const TDiagramEntry &entry, double TDiagramAnalysis::*eighth,
                                           TDiagramEquivalentFormula nickel, TDiagramEquivalentFormula chromium);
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
