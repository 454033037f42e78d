/*
 * Turns columns of alloy contents into nickel and chromium equivalents and paints them into the
 * Schaeffler or DeLong diagram. ReadDiagramEquivalents reads the entries, applies the formulas
 * passed to it and leaves -1 for a column it cannot use; ShowDiagramEquivalents and the paint
 * routines take a negative value as nothing to show. The paint routines work in diagram units,
 * chromium across and nickel up, and keep no state between calls. SetUpDiagramBars and
 * InstallDiagramFontRule equip the window around the graph.
 */
#include "welding/calculators/u_constitution_diagrams.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/diagram/kvcGraph.h"
#include "platform/widgets/DBNavigator.h"
#include "welding/calculators/calc_fields.h"
#include "welding/calculators/calc_numbers.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The rise comes first, as in atan2: degrees(11, 7.8) is 54.7 rounded to 55, and a falling line
// such as degrees(-4.5, 5.34) gives -40. The slope is that of diagram units, not of pixels.
int degrees(double y, double x)
{
    return int(std::lround(std::atan2(y, x) * 180.0 / std::numbers::pi));
}

// The box of minimum and maximum as far as it lies inside the diagram, and
// the dot of the actual analysis when it lies inside.
void paintBoxAndDot(IkvcCanvas &c, const TDiagramEquivalents &v, const TDiagramRange &r)
{
    // A side of the box (parallel to an axis) only where it is inside.
    auto side = [&c, &r](double x1, double y1, double x2, double y2) {
        // The constant coordinate decides first. A side at Ni 8 in the DeLong range, which starts
        // at 10, is dropped and not moved to the border; the upright sides that start at 8 are
        // shortened to begin at 10.
        if ((x1 == x2 && (x1 < r.xMin || x1 > r.xMax)) || (y1 == y2 && (y1 < r.yMin || y1 > r.yMax)))
            return;
        const double cx1 = std::clamp(x1, r.xMin, r.xMax), cx2 = std::clamp(x2, r.xMin, r.xMax);
        const double cy1 = std::clamp(y1, r.yMin, r.yMax), cy2 = std::clamp(y2, r.yMin, r.yMax);
        const bool clipped = cx1 != x1 || cx2 != x2 || cy1 != y1 || cy2 != y2;
        // A side that misses the range along its length collapses to one point, as Cr 28 to 30
        // becomes 27 to 27. Testing `clipped` as well keeps a side that had no length to begin
        // with, where minimum and maximum are equal.
        if (clipped && cx1 == cx2 && cy1 == cy2)
            return; // wholly outside
        c.DrawLine(clRed, 2, cx1, cy1, cx2, cy2);
    };
    // The box needs both the minimum and the maximum column, whereas the dot depends on the actual
    // column alone.
    if (v.CrMin >= 0 && v.NiMin >= 0 && v.CrMax >= 0 && v.NiMax >= 0) {
        side(v.CrMin, v.NiMin, v.CrMax, v.NiMin);
        side(v.CrMax, v.NiMin, v.CrMax, v.NiMax);
        side(v.CrMax, v.NiMax, v.CrMin, v.NiMax);
        side(v.CrMin, v.NiMax, v.CrMin, v.NiMin);
    }
    if (v.CrAct >= 0 && v.NiAct >= 0 && r.Holds(v.CrAct, v.NiAct))
        c.DrawDot(clGreen, v.CrAct, v.NiAct);
}

} // namespace

TFormatSettings DiagramFormatSettings()
{
    return TFormatSettings();
}

// The decimals come with the value because a double cannot keep a trailing zero, as in 0.110 with
// three places.
QString DiagramDefaultText(const TDiagramDefault &d)
{
    return CalcFormatFixed(d.value, d.decimals, DiagramFormatSettings());
}

double SchaefflerNickelEquivalent(const TDiagramAnalysis &a)
{
    return a.Ni + 30 * a.C + 0.5 * a.Mn;
}
double SchaefflerChromiumEquivalent(const TDiagramAnalysis &a)
{
    return a.Cr + 1.5 * a.Si + a.Mo + 0.5 * a.Nb + 2 * a.Ti;
}
// Nitrogen counts here as strongly as carbon, while Schaeffler's formula leaves it out. Ni 8.05, C
// 0.021, N 0.05 and Mn 1.16 give 8.05 + 0.63 + 1.5 + 0.58 = 10.76.
double DeLongNickelEquivalent(const TDiagramAnalysis &a)
{
    return a.Ni + 30 * a.C + 30 * a.N + 0.5 * a.Mn;
}
double DeLongChromiumEquivalent(const TDiagramAnalysis &a)
{
    return a.Cr + a.Mo + 1.5 * a.Si + 0.5 * a.Nb;
}

// The divisions are whole-number ones: 1200 by 800 gives min(15, 10) = 10, and 600 by 400 gives 5,
// which is raised to 8.
int DiagramTextPointSize(int width, int height)
{
    return std::clamp(std::min(width / 80, height / 80), 8, 20);
}

void PaintSchaefflerDiagram(IkvcCanvas &c, const TDiagramEquivalents &v)
{
    // The field boundaries and the lines of equal ferrite content.
    const double lines[][4] = {
        {7.5, 0, 34.5, 30},  {13.5, 0, 40, 9.4},    {0, 7, 2.5, 0},    {0, 25.4, 26.4, 4.8}, {0, 19, 20.5, 2.7},
        {14.6, 7.3, 37, 30}, {15.2, 6.9, 40, 28.9}, {16, 6.1, 40, 24}, {17.6, 5, 40, 20},    {18.7, 4.2, 40, 14.7},
    };
    for (const auto &l : lines)
        c.DrawLine(clBlack, 2, l[0], l[1], l[2], l[3]);

    const int angle = degrees(11, 7.8);
    c.DrawText(LangText(QStringLiteral("Ferrit 0%"), QStringLiteral("Ferrite 0%")), clGray, 30, 26, true, angle, 0);
    const struct
    {
        const char *text;
        double y;
    } ferrite[] = {
        {"5%", 25.5}, {"10%", 22.3}, {"20%", 18.3}, {"40%", 15}, {"80%", 11}, {"100%", 7},
    };
    for (const auto &f : ferrite)
        c.DrawText(QString::fromLatin1(f.text), clGray, 32, f.y, true, angle, 0);

    // Both languages are kept because LangText chooses at every paint, so a repaint is enough
    // after a change of language. The axis titles lie outside the range, at y = -3 and x = -4, to
    // stand beside the axes.
    const struct
    {
        const char *de, *en;
        double x, y;
        int angle;
    } fields[] = {
        {"Martensit", "Martensite", 5, 8, 0},
        {"F+M", "F+M", 0, 0.5, 0},
        {"A+M", "A+M", 5, 16, 0},
        {"M+F", "M+F", 12, 2, 0},
        {"A+M+F", "A+M+F", 18, 7.2, 0},
        {"A+F", "A+F", 27, 13, 0},
        {"Austenit", "Austenite", 15, 21, 0},
        {"Chromium Äquivalent %Cr + %Mo + 1,5 * %Si + 0,5 * %Nb (Cb) + 2 * %Ti",
         "Chromium equivalent %Cr + %Mo + 1,5 * %Si + 0,5 * %Nb (Cb) + 2 * %Ti", 9, -3, 0},
        {"Nickel Äquivalent %Ni + 30 * %C + 0,5 * Mn", "Nickel equivalent %Ni + 30 * %C + 0,5 * %Mn", -4, 8, 90},
        {"Ferrit", "Ferrite", 31, 3, 0},
    };
    for (const auto &f : fields)
        c.DrawText(LangText(QString::fromUtf8(f.de), QString::fromUtf8(f.en)), clTeal, f.x, f.y, true, f.angle, 0);

    // Comes last so that the box and the dot are painted over the lines and labels.
    paintBoxAndDot(c, v, kSchaefflerRange);
}

void PaintDeLongDiagram(IkvcCanvas &c, const TDiagramEquivalents &v)
{
    const double lines[][4] = {
        {16, 10, 23.8, 21},     {16.49, 10, 24.48, 21}, {17, 10, 25.15, 21},   {17.51, 10, 25.76, 21},
        {18, 10, 26.3, 21},     {18.4, 10, 26.9, 21},   {18.8, 10, 27, 20.2},  {19.23, 10, 27, 19.5},
        {19.72, 10, 27, 19.05}, {20.15, 10, 27, 18.4},  {16, 14.5, 21.34, 10},
    };
    for (const auto &l : lines)
        c.DrawLine(clBlue, 2, l[0], l[1], l[2], l[3]);

    // The slope of the 0 % line: 11 up over 7.8 across.
    const int angle = degrees(11, 7.8);
    c.DrawText(LangText(QStringLiteral("Ferrit 0%"), QStringLiteral("Ferrite 0%")), clGray, 19.5, 14.8, true, angle, 0);
    // These labels share y = 15 and follow the lines through x alone; the ferrite numbers further
    // down do the same at y = 18.
    const struct
    {
        const char *text;
        double x;
    } percent[] = {
        {"2%", 20.2},   {"4%", 20.9},    {"6%", 21.4},    {"7,6%", 21.9},
        {"9,2%", 22.4}, {"10,7%", 22.9}, {"12,3%", 23.4}, {"13,8%", 23.8},
    };
    for (const auto &p : percent)
        c.DrawText(QString::fromLatin1(p.text), clGray, p.x, 15, true, angle, 0);

    c.DrawText(LangText(QStringLiteral("Ferritzahl 0"), QStringLiteral("Ferrite number")), clGray, 21.7, 18, true,
               angle, 0);
    const struct
    {
        const char *text;
        double x;
    } number[] = {
        {"2", 22.4},  {"4", 23},    {"6", 23.6},   {"8", 24.1},  {"10", 24.6},
        {"12", 25.3}, {"14", 25.8}, {"16", 26.25}, {"18", 26.7},
    };
    for (const auto &n : number)
        c.DrawText(QString::fromLatin1(n.text), clGray, n.x, 18, true, angle, 0);

    // The label of the A + M line starts where that line does, at (16, 14.5), and falls with it:
    // 4.5 down over 5.34 across.
    const struct
    {
        const char *de, *en;
        double x, y;
        bool transparent;
        int angle;
        quint8 flags;
    } fields[] = {
        {"A Austenite", "A austentite", 18, 17.5, false, 0, 0},
        {"Schaeffler A + M Linie", "Schaeffler A + M Line", 16, 14.5, true, degrees(-4.5, 5.34), 0},
        {"Austenit + Ferrite", "Austenite + ferrite", 23.5, 12.5, false, 0, 0},
        {"Chromium Äquivalente %Cr + % Ma + 1.5 * %Si + 0.5 * %Nb (Cb)",
         "Chromium equivalent %Cr + % Ma + 1.5 * %Si + 0.5 * %Nb (Cb)", 21.5, 9, true, 0, 1},
        {"Nickel Äquivalente %Ni + 30 * %C + 30 %N + 0.5 * %Mn", "Nickel equivalent %Ni + 30 * %C + 30 %N + 0.5 * %Mn",
         15, 15.5, true, 90, 1},
    };
    for (const auto &f : fields)
        c.DrawText(LangText(QString::fromUtf8(f.de), QString::fromUtf8(f.en)), clTeal, f.x, f.y, f.transparent, f.angle,
                   f.flags);

    paintBoxAndDot(c, v, kDeLongRange);
}

// --- the windows' shared parts ---------------------------------------------------------------------------

void SetUpDiagramBars(QWidget *form, TwwDBNavigator *navigator, QAction *printItem, const QString &printHint,
                      const std::function<void()> &print)
{
    // Stays null without a framework or image list; the buttons then take standard icons from the
    // widget style.
    TImageList *images = nullptr;
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework)
        images = framework->defaultImageList();
    if (images)
        navigator->SetImages(images);
    TwwNavButton *printButton = navigator->AddButton(nbsCustom, QStringLiteral("navb_PrintDetail"));
    printButton->setToolTip(printHint);
    TwwNavButton *closeButton = navigator->AddButton(nbsCustom, QStringLiteral("navb_CloseWindow"));
    closeButton->setToolTip(QStringLiteral("Fenster schließen"));
    if (images) {
        printButton->SetImageIndex(80);
        closeButton->SetImageIndex(14);
    } else {
        printButton->setIcon(form->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        closeButton->setIcon(form->style()->standardIcon(QStyle::SP_DialogCloseButton));
    }
    // The handlers hold copies of `print`, so the caller's function object may end with the call.
    // What it captures has to live as long as the window.
    printButton->OnClick = [print](QObject *) { print(); };
    // Going through close() lets the window's closeEvent still refuse.
    closeButton->OnClick = [form](QObject *) { form->close(); };

    auto *bar = new QMenuBar(form);
    bar->setObjectName(QStringLiteral("mnu_bar"));
    QMenu *extras = bar->addMenu(QStringLiteral("E&xtras"));
    extras->setObjectName(QStringLiteral("mnu_Extras"));
    extras->addAction(printItem);
    QObject::connect(printItem, &QAction::triggered, form, [print] { print(); });
    // A plain QWidget has no place of its own for a menu bar, so the layout takes it. The form
    // therefore needs its layout before this function is called.
    if (form->layout())
        form->layout()->setMenuBar(bar);
}

void InstallDiagramFontRule(TkvcGraph *graph)
{
    // Occupies the graph's OnResize, so a handler assigned later would end the rule. The font is
    // changed as a copy and has to be set back, and its point size replaces any pixel size set
    // before.
    graph->OnResize = [](TkvcGraph *g) {
        QFont f = g->FontOfText();
        f.setPointSize(DiagramTextPointSize(g->width(), g->height()));
        g->SetFontOfText(f);
    };
}

// The columns are taken as actual, minimum, maximum. Nothing is validated here; the caller decides
// which results count.
TDiagramEquivalents DiagramEquivalents(const TDiagramAnalysis (&columns)[3], TDiagramEquivalentFormula nickel,
                                       TDiagramEquivalentFormula chromium)
{
    TDiagramEquivalents v;
    v.NiAct = nickel(columns[0]);
    v.NiMin = nickel(columns[1]);
    v.NiMax = nickel(columns[2]);
    v.CrAct = chromium(columns[0]);
    v.CrMin = chromium(columns[1]);
    v.CrMax = chromium(columns[2]);
    return v;
}

TDiagramEquivalents ReadDiagramEquivalents(const TDiagramEntry &entry, double TDiagramAnalysis::*eighth,
                                           TDiagramEquivalentFormula nickel, TDiagramEquivalentFormula chromium)
{
    // The order has to match the element numbers that `entry` understands, or a content would land
    // in the wrong member.
    double TDiagramAnalysis::*const fields[8] = {
        &TDiagramAnalysis::C,  &TDiagramAnalysis::Si, &TDiagramAnalysis::Mn, &TDiagramAnalysis::Cr,
        &TDiagramAnalysis::Mo, &TDiagramAnalysis::Ni, &TDiagramAnalysis::Nb, eighth};
    const TFormatSettings fs = DiagramFormatSettings();
    TDiagramAnalysis columns[3];
    bool readable[3] = {true, true, true};
    // CalcReadField stands left of && so that it runs for every entry even after a failure in the
    // same column. The other way round, the remaining entries would not be read or marked.
    for (int c = 0; c < 3; ++c)
        for (int e = 0; e < 8; ++e)
            readable[c] = CalcReadField(entry(e, c), columns[c].*fields[e], kCalcContent, fs) && readable[c];
    // A column with an unreadable entry is computed too, but its figures are not copied below. One
    // bad minimum thus removes the box and leaves the dot.
    const TDiagramEquivalents all = DiagramEquivalents(columns, nickel, chromium);
    TDiagramEquivalents v;
    if (readable[0]) {
        v.NiAct = all.NiAct;
        v.CrAct = all.CrAct;
    }
    if (readable[1]) {
        v.NiMin = all.NiMin;
        v.CrMin = all.CrMin;
    }
    if (readable[2]) {
        v.NiMax = all.NiMax;
        v.CrMax = all.CrMax;
    }
    return v;
}

void ShowDiagramEquivalents(const TDiagramEquivalents &v, QLineEdit *ne, QLineEdit *neMin, QLineEdit *neMax,
                            QLineEdit *ce, QLineEdit *ceMin, QLineEdit *ceMax)
{
    const TFormatSettings fs = DiagramFormatSettings();
    // Zero is a valid result and is shown. A negative value empties the field, which also removes
    // the result of an earlier calculation.
    auto show = [&fs](QLineEdit *edit, double value) {
        edit->setText(value >= 0 ? CalcFormatFixed(value, 2, fs) : QString());
    };
    show(ne, v.NiAct);
    show(neMin, v.NiMin);
    show(neMax, v.NiMax);
    show(ce, v.CrAct);
    show(ceMin, v.CrMin);
    show(ceMax, v.CrMax);
}
