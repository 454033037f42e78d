// The Schaeffler diagram window: its equivalents, the ordered drawing of the
// diagram, entries that are no number, the two pages and their settings, the
// language switch, the picture and the printout through the report runner.
#include "DiagramFixture.h"
#include "support/ScriptedMessageBoxes.h"

#include "welding/calculators/calc_fields.h"
#include "welding/calculators/calc_numbers.h"
#include "welding/calculators/r_schaeffler_diagram2.h"
#include "welding/calculators/u_constitution_diagrams.h"
#include "welding/calculators/w_schaeffler_diagram2.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include "common/utlStdForm.h"
#include "common2/diagram/kvcGraph.h"
#include "common2/diagram/kvcQRGraph.h"

#include <QAction>
#include <QImageReader>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>
#include <memory>

namespace {

// Row numbers for Entry(page, row, column). Column 0 holds the actual analysis and, on the first
// page, column 2 the maximum.
enum { eC, eSi, eMn, eCr, eMo, eNi, eNb, eTi };

class SchaefflerWindow : public DiagramFixture
{
protected:
    void TearDown() override
    {
        // The global pointer is a QPointer, so it is null once a test has closed or deleted the
        // window, and deleting null does nothing. The window has to go before the base fixture is
        // torn down.
        delete w_schaeffler_diagram_form.data();
        DiagramFixture::TearDown();
    }
    Tw_schaeffler_diagram_form *open()
    {
        Tw_schaeffler_diagram_form *f = ShowSchaefflerDiagramForm();
        f->resize(1200, 800);
        // Lets the layout settle, so that tests can measure widgets and grab the diagram right
        // away.
        QApplication::processEvents();
        return f;
    }
    // Enters an analysis into the actual column of the first page.
    void enter(Tw_schaeffler_diagram_form *f, double c, double si, double mn, double cr, double mo, double ni,
               double nb, double ti)
    {
        // The order must match the enum above, because the index serves as the row.
        const double v[] = {c, si, mn, cr, mo, ni, nb, ti};
        for (int e = 0; e < 8; ++e)
            type(f->Entry(0, e, 0), CalcFormatFixed(v[e], 3));
    }
};

QLineEdit *edit(QWidget *f, const char *name)
{
    // Gives null for an unknown name, and the callers do not check, so the name must match the
    // form's object name.
    return f->findChild<QLineEdit *>(QLatin1String(name));
}
TkvcGraph *graph(QWidget *f)
{
    return f->findChild<TkvcGraph *>(QStringLiteral("kvcGraph1"));
}

// The value of a line of the diagram at x.
double lineAt(double x, double x1, double y1, double x2, double y2)
{
    // Linear interpolation, which also extends the line beyond its end points. x1 and x2 must
    // differ, so a vertical line cannot be passed.
    return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

TEST_F(SchaefflerWindow, DesignDefaultsGiveTheEquivalents)
{
    Tw_schaeffler_diagram_form *f = open();
    EXPECT_EQ(f->Entry(0, eC, 0)->text(), "0,021");
    EXPECT_EQ(f->Entry(0, eSi, 2)->text(), "1,000");
    EXPECT_EQ(f->Entry(1, eCr, 0)->text(), "17,0");
    EXPECT_EQ(edit(f, "e_ne")->text(), "9,26");
    EXPECT_EQ(edit(f, "e_ce")->text(), "18,65");
    EXPECT_EQ(edit(f, "e_ne_min")->text(), "8,00");
    EXPECT_EQ(edit(f, "e_ce_min")->text(), "17,50");
    EXPECT_EQ(edit(f, "e_ne_max")->text(), "11,90");
    EXPECT_EQ(edit(f, "e_ce_max")->text(), "21,00");
    EXPECT_NEAR(f->Equivalents().NiAct, 9.26, 1e-9);
    // The structure keeps the full value 18.654, and only the text in e_ce is rounded to 18,65.
    EXPECT_NEAR(f->Equivalents().CrAct, 18.654, 1e-9);
    EXPECT_EQ(f->Caption(), "Schaeffler Diagramm");
}

TEST_F(SchaefflerWindow, EntriesStayNarrowAndTheDiagramTakesTheRoom)
{
    Tw_schaeffler_diagram_form *f = open();
    f->show();
    f->resize(1400, 900);
    QApplication::processEvents();
    EXPECT_LE(f->Entry(0, eC, 0)->width(), 72);
    EXPECT_GT(graph(f)->width(), f->width() / 2);
    // The element names stand beside their rows.
    QLabel *carbon = f->findChild<QLabel *>("Label2");
    // Both positions are mapped to the window, since y values relative to different parents could
    // not be compared.
    const int labelY = carbon->mapTo(f, QPoint(0, 0)).y();
    const int rowY = f->Entry(0, eC, 0)->mapTo(f, QPoint(0, 0)).y();
    EXPECT_EQ(labelY, rowY);
}

TEST_F(SchaefflerWindow, DiagramDrawsItsLinesAndLabelsInOrder)
{
    TDiagramEquivalents v;
    v.CrMin = 17.5;
    v.NiMin = 8;
    v.CrMax = 21;
    v.NiMax = 11.9;
    v.CrAct = 18.65;
    v.NiAct = 9.26;
    TRecordingCanvas c;
    PaintSchaefflerDiagram(c, v);
    // Ten black lines, seven ferrite labels, ten field labels, four sides of the box and one dot.
    // The blocks below address the calls by position, starting at 0, 10, 17 and 27, so a wrong
    // count has to stop the test here.
    ASSERT_EQ(c.calls.size(), 10u + 7 + 10 + 4 + 1);

    // End points as x1, y1, x2, y2, with the chromium equivalent on x and the nickel equivalent on
    // y. The sixth and seventh rows are the 0 % and 5 % ferrite lines that the stainless steel
    // test uses again.
    const double lines[10][4] = {
        {7.5, 0, 34.5, 30},  {13.5, 0, 40, 9.4},    {0, 7, 2.5, 0},    {0, 25.4, 26.4, 4.8}, {0, 19, 20.5, 2.7},
        {14.6, 7.3, 37, 30}, {15.2, 6.9, 40, 28.9}, {16, 6.1, 40, 24}, {17.6, 5, 40, 20},    {18.7, 4.2, 40, 14.7},
    };
    for (int i = 0; i < 10; ++i) {
        const TRecordedCall &l = c.calls[size_t(i)];
        EXPECT_EQ(l.kind, TRecordedCall::Line) << i;
        EXPECT_EQ(l.color, clBlack);
        EXPECT_EQ(l.width, 2);
        EXPECT_DOUBLE_EQ(l.x1, lines[i][0]) << i;
        EXPECT_DOUBLE_EQ(l.y1, lines[i][1]) << i;
        EXPECT_DOUBLE_EQ(l.x2, lines[i][2]) << i;
        EXPECT_DOUBLE_EQ(l.y2, lines[i][3]) << i;
    }
    const struct
    {
        const char *text;
        double x, y;
    } ferrite[] = {
        {"Ferrit 0%", 30, 26}, {"5%", 32, 25.5}, {"10%", 32, 22.3}, {"20%", 32, 18.3},
        {"40%", 32, 15},       {"80%", 32, 11},  {"100%", 32, 7},
    };
    for (int i = 0; i < 7; ++i) {
        const TRecordedCall &t = c.calls[size_t(10 + i)];
        EXPECT_EQ(t.kind, TRecordedCall::Text);
        EXPECT_EQ(t.text, QLatin1String(ferrite[i].text));
        EXPECT_EQ(t.color, clGray);
        EXPECT_EQ(t.angle, 55);
        EXPECT_TRUE(t.transparent);
        EXPECT_EQ(t.flags, 0);
        EXPECT_DOUBLE_EQ(t.x1, ferrite[i].x);
        EXPECT_DOUBLE_EQ(t.y1, ferrite[i].y);
    }
    const struct
    {
        const char *text;
        double x, y;
        int angle;
    } fields[] = {
        {"Martensit", 5, 8, 0},
        {"F+M", 0, 0.5, 0},
        {"A+M", 5, 16, 0},
        {"M+F", 12, 2, 0},
        {"A+M+F", 18, 7.2, 0},
        {"A+F", 27, 13, 0},
        {"Austenit", 15, 21, 0},
        {"Chromium Äquivalent %Cr + %Mo + 1,5 * %Si + 0,5 * %Nb (Cb) + 2 * %Ti", 9, -3, 0},
        {"Nickel Äquivalent %Ni + 30 * %C + 0,5 * Mn", -4, 8, 90},
        {"Ferrit", 31, 3, 0},
    };
    for (int i = 0; i < 10; ++i) {
        const TRecordedCall &t = c.calls[size_t(17 + i)];
        // The equivalent labels contain an umlaut, so this table is read as UTF-8, whereas the
        // plain ASCII ferrite labels can do with Latin-1.
        EXPECT_EQ(t.text, QString::fromUtf8(fields[i].text)) << i;
        EXPECT_EQ(t.color, clTeal);
        EXPECT_EQ(t.angle, fields[i].angle);
        EXPECT_DOUBLE_EQ(t.x1, fields[i].x);
        EXPECT_DOUBLE_EQ(t.y1, fields[i].y);
    }
    // The box runs from minimum chromium and nickel to maximum chromium, then up, back and down.
    // Each side starts where the last one ended.
    const double box[4][4] = {{17.5, 8, 21, 8}, {21, 8, 21, 11.9}, {21, 11.9, 17.5, 11.9}, {17.5, 11.9, 17.5, 8}};
    for (int i = 0; i < 4; ++i) {
        const TRecordedCall &l = c.calls[size_t(27 + i)];
        EXPECT_EQ(l.kind, TRecordedCall::Line);
        EXPECT_EQ(l.color, clRed);
        EXPECT_EQ(l.width, 2);
        EXPECT_DOUBLE_EQ(l.x1, box[i][0]);
        EXPECT_DOUBLE_EQ(l.y1, box[i][1]);
        EXPECT_DOUBLE_EQ(l.x2, box[i][2]);
        EXPECT_DOUBLE_EQ(l.y2, box[i][3]);
    }
    // The dot comes last, so that nothing drawn earlier can cover it.
    const TRecordedCall &dot = c.calls.back();
    EXPECT_EQ(dot.kind, TRecordedCall::Dot);
    EXPECT_EQ(dot.color, clGreen);
    EXPECT_DOUBLE_EQ(dot.x1, 18.65);
    EXPECT_DOUBLE_EQ(dot.y1, 9.26);

    // In English the same drawing speaks English.
    SetCurrentLanguage(9);
    // The canvas collects its calls, so the English run needs one of its own for the indexes to
    // start at 0 again.
    TRecordingCanvas en;
    PaintSchaefflerDiagram(en, v);
    EXPECT_EQ(en.calls[10].text, "Ferrite 0%");
    EXPECT_EQ(en.calls[17].text, "Martensite");
    EXPECT_EQ(en.calls[25].text, "Nickel equivalent %Ni + 30 * %C + 0,5 * %Mn");
}

// An entry that is no content in per cent (no number, not finite, below 0 or
// above 100) is marked as in every calculator, and its column is neither
// shown nor drawn: no "inf", no 300-digit equivalent, no dot at a guess.
TEST_F(SchaefflerWindow, AnEntryThatIsNoContentIsMarkedAndItsColumnNotDrawn)
{
    ScriptedMessageBoxes boxes; // none may be asked
    Tw_schaeffler_diagram_form *f = open();
    // Under the German format the point in "0.05" is no decimal separator. "1e307" and "1e300" are
    // finite but far above 100, and "-1" and "100,5" lie just beyond the two limits.
    for (const char *bad : {"abc", "", "0.05", "1,2,3", "inf", "nan", "1e307", "1e300", "-1", "100,5"}) {
        type(f->Entry(0, eC, 0), QString::fromLatin1(bad));
        EXPECT_TRUE(CalcFieldMarked(f->Entry(0, eC, 0))) << bad;
        EXPECT_TRUE(red(f->Entry(0, eC, 0))) << bad;
        EXPECT_TRUE(edit(f, "e_ne")->text().isEmpty()) << bad << ": " << edit(f, "e_ne")->text().toStdString();
        // Carbon counts only towards the nickel equivalent, yet the chromium equivalent goes too:
        // one bad entry voids its whole column.
        EXPECT_TRUE(edit(f, "e_ce")->text().isEmpty()) << bad;
        EXPECT_FALSE(edit(f, "e_ne_min")->text().isEmpty()) << bad; // the other columns stay
        TRecordingCanvas c;
        PaintSchaefflerDiagram(c, f->Equivalents());
        EXPECT_TRUE(c.of(TRecordedCall::Dot).empty()) << bad;
        // Ten lines of the diagram and the four sides of the box.
        EXPECT_EQ(c.of(TRecordedCall::Line).size(), 14u) << bad; // the box of minimum and maximum stays
    }
    // The mark belongs to the single field, not to its column.
    EXPECT_FALSE(CalcFieldMarked(f->Entry(0, eSi, 0)));
    // One mark for all calculators: the red text, the background untouched.
    EXPECT_EQ(f->Entry(0, eC, 0)->palette().color(QPalette::Base),
              f->Entry(0, eSi, 0)->palette().color(QPalette::Base));
    type(f->Entry(0, eC, 0), QStringLiteral("0,021"));
    EXPECT_FALSE(CalcFieldMarked(f->Entry(0, eC, 0)));
    EXPECT_FALSE(red(f->Entry(0, eC, 0)));
    EXPECT_EQ(edit(f, "e_ne")->text(), "9,26");
    TRecordingCanvas c;
    PaintSchaefflerDiagram(c, f->Equivalents());
    EXPECT_EQ(c.of(TRecordedCall::Dot).size(), 1u);
    // The limits of a content are contents.
    type(f->Entry(0, eNb, 0), QStringLiteral("100"));
    // The upper limit itself is allowed: 100 passes, while 100,5 was marked above.
    EXPECT_FALSE(CalcFieldMarked(f->Entry(0, eNb, 0)));
    EXPECT_EQ(boxes.count(), 0);
}

// A box reaching beyond the diagram (chromium up to 100 %) is drawn only
// inside it; a dot outside is not drawn at all.
TEST_F(SchaefflerWindow, BoxAndDotStayInsideTheDiagram)
{
    Tw_schaeffler_diagram_form *f = open();
    type(f->Entry(0, eCr, 2), QStringLiteral("100"));
    // 100 % chromium and 1.5 times the default maximum of 1 % silicon make 101.5.
    EXPECT_EQ(edit(f, "e_ce_max")->text(), "101,50");
    TRecordingCanvas c;
    PaintSchaefflerDiagram(c, f->Equivalents());
    const auto box = c.of(TRecordedCall::Line);
    // The box spans 17.5 to 101.5 in chromium. Its left side stays whole, the bottom and top are
    // cut at 40, and the right side at 101.5 disappears.
    ASSERT_EQ(box.size(), 10u + 3); // the right side lies beyond 40
    for (size_t i = 10; i < box.size(); ++i) {
        EXPECT_LE(box[i].x1, 40) << i;
        EXPECT_LE(box[i].x2, 40) << i;
    }
    // 45 % chromium alone puts the dot beyond the right edge at 40. Unlike the sides of the box,
    // it is dropped and not moved to the edge.
    type(f->Entry(0, eCr, 0), QStringLiteral("45"));
    TRecordingCanvas outside;
    PaintSchaefflerDiagram(outside, f->Equivalents());
    EXPECT_TRUE(outside.of(TRecordedCall::Dot).empty());
}

// The diagrams round as every calculator does: the decimal value half up.
TEST_F(SchaefflerWindow, EquivalentsRoundTheDecimalValueHalfUp)
{
    Tw_schaeffler_diagram_form *f = open();
    // As a double, 2.675 lies slightly below its decimal value, so plain binary rounding would
    // give 2,67. With the other elements at 0, both equivalents equal the entered number.
    enter(f, 0, 0, 0, 2.675, 0, 2.675, 0, 0);
    EXPECT_EQ(edit(f, "e_ne")->text(), "2,68");
    EXPECT_EQ(edit(f, "e_ce")->text(), "2,68");
}

TEST_F(SchaefflerWindow, SecondPageDrawsItsColumns)
{
    Tw_schaeffler_diagram_form *f = open();
    // Equivalents() follows the page in front, so switching tabs changes what is drawn without any
    // input.
    f->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
    // Mat. 1: Ni 1 + 1.2 + 0.25; Cr 17 + 0.75 + 2 + 0.5.
    EXPECT_NEAR(f->Equivalents().NiAct, 2.45, 1e-9);
    EXPECT_NEAR(f->Equivalents().CrAct, 20.25, 1e-9);
    EXPECT_NEAR(f->Equivalents().NiMin, 12.5 + 0.6 + 0.5, 1e-9);
    // On this page the columns are materials and not limits, so Max need not be the largest: CrMax
    // is 8.7 here while CrAct is 20.25.
    EXPECT_NEAR(f->Equivalents().CrMax, 3 + 3 + 2.7, 1e-9);
    type(f->Entry(1, eNi, 0), QStringLiteral("2"));
    // Only the nickel entry rose by 1, so 2 + 1.2 + 0.25 = 3.45.
    EXPECT_NEAR(f->Equivalents().NiAct, 3.45, 1e-9);
    f->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(0);
    // The edit on the second page has left the first page's values alone.
    EXPECT_NEAR(f->Equivalents().NiAct, 9.26, 1e-9);
}

TEST_F(SchaefflerWindow, FirstPageIsKeptAndSecondPageIsNot)
{
    Tw_schaeffler_diagram_form *f = open();
    type(f->Entry(0, eC, 0), QStringLiteral("0,05"));
    type(f->Entry(0, eTi, 2), QStringLiteral("0,4"));
    type(f->Entry(1, eC, 0), QStringLiteral("0,1"));
    // The entries have to be in the program state once the window is destroyed, so the stored text
    // is read after this.
    delete f;
    ASSERT_TRUE(w_schaeffler_diagram_form.isNull());
    QString stored;
    ASSERT_TRUE(ReadPrgStateStr(QStringLiteral("~\\DiagramCrNi\\C"), QStringLiteral("Current"), stored));
    EXPECT_EQ(stored, "0,05");

    f = open();
    EXPECT_EQ(f->Entry(0, eC, 0)->text(), "0,05");
    EXPECT_EQ(f->Entry(0, eTi, 2)->text(), "0,4");
    // The second page opens with its design value again and not with the 0,1 typed before.
    EXPECT_EQ(f->Entry(1, eC, 0)->text(), "0,040");
    // Nickel 8.05, 30 * 0.05 = 1.5 from the restored carbon and 0.58 from manganese give 10.13.
    EXPECT_EQ(edit(f, "e_ne")->text(), CalcFormatFixed(8.05 + 1.5 + 0.58, 2));
}

TEST_F(SchaefflerWindow, OneWindowAtATime)
{
    Tw_schaeffler_diagram_form *f = open();
    EXPECT_EQ(ShowSchaefflerDiagramForm(), f);
    f->close();
    QApplication::processEvents();
    // processEvents() does not deliver deferred deletions posted at the same event loop level, so
    // they are sent explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w_schaeffler_diagram_form.isNull());
}

TEST_F(SchaefflerWindow, LanguageSwitchRepaintsTheDiagramAtOnce)
{
    Tw_schaeffler_diagram_form *f = open();
    f->show();
    QApplication::processEvents();
    const QImage german = graph(f)->grab().toImage();
    // Counts paint events and returns false, so that the diagram still receives them and really
    // paints.
    struct Counter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    // Installed after the German picture was taken, because grab() paints the widget itself and
    // would be counted.
    graph(f)->installEventFilter(&counter);
    switchLanguage(f, 9);
    QApplication::processEvents();
    // Has to be checked before the second grab() below, which would raise the count even if the
    // switch had caused no repaint.
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(f->Caption(), "Schaeffler diagram");
    EXPECT_EQ(f->findChild<QLabel *>("Label4")->text(), "Chromium - Cr");
    EXPECT_NE(graph(f)->grab().toImage(), german);
    switchLanguage(f, 7);
}

TEST_F(SchaefflerWindow, FontFollowsTheDiagramSize)
{
    EXPECT_EQ(DiagramTextPointSize(2000, 1000), 12);
    EXPECT_EQ(DiagramTextPointSize(400, 300), 8);
    EXPECT_EQ(DiagramTextPointSize(2400, 2000), 20);
    Tw_schaeffler_diagram_form *f = open();
    f->show();
    f->resize(2000, 1150);
    QApplication::processEvents();
    TkvcGraph *g = graph(f);
    const int large = g->FontOfText().pointSize();
    // The size follows the graph's own width and height, not those of the window around it.
    EXPECT_EQ(large, DiagramTextPointSize(g->width(), g->height()));
    // Makes sure the large window is above the lower limit of 8 points; otherwise the check after
    // shrinking would prove nothing.
    EXPECT_GT(large, 8);
    f->resize(600, 500);
    QApplication::processEvents();
    EXPECT_EQ(g->FontOfText().pointSize(), 8);
}

TEST_F(SchaefflerWindow, StainlessSteelLiesBetweenTheZeroAndFivePerCentFerriteLines)
{
    Tw_schaeffler_diagram_form *f = open();
    f->show();
    // An 18/8 stainless steel.
    enter(f, 0.05, 0.5, 1.5, 18, 0, 8, 0, 0);
    const double cr = f->Equivalents().CrAct, ni = f->Equivalents().NiAct;
    // 18 + 1.5 * 0.5 = 18.75 for chromium and 8 + 30 * 0.05 + 0.5 * 1.5 = 10.25 for nickel.
    EXPECT_NEAR(cr, 18.75, 1e-9);
    EXPECT_NEAR(ni, 10.25, 1e-9);
    // Below the line of 0 % ferrite, above that of 5 %.
    EXPECT_LT(ni, lineAt(cr, 14.6, 7.3, 37, 30));
    // At 18.75 the 0 % line stands at about 11.51 and the 5 % line at about 10.05, so 10.25 lies
    // between them.
    EXPECT_GT(ni, lineAt(cr, 15.2, 6.9, 40, 28.9));

    // The picture, written to PNG and read back, has the green dot there.
    QApplication::processEvents();
    const QString png = tmp.file(QStringLiteral("schaeffler.png"));
    ASSERT_TRUE(graph(f)->grab().save(png, "PNG"));
    QImageReader reader(png);
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull());
    // The picture is in device pixels, while XToPixel and YToPixel count widget pixels. On a
    // display scaled by 2 the factor is 2.
    const double dpr = img.width() / double(graph(f)->width());
    const QColor at = img.pixelColor(int(graph(f)->XToPixel(cr) * dpr), int(graph(f)->YToPixel(ni) * dpr));
    EXPECT_EQ(at, QColor(0, 0x80, 0));
}

TEST_F(SchaefflerWindow, PrintsOnePageThroughTheReportRunner)
{
    ScriptedMessageBoxes boxes;
    Tw_schaeffler_diagram_form *f = open();
    enter(f, 0.05, 0.5, 1.5, 18, 0, 8, 0, 0);
    f->PrintDiagram();
    // The preview counter runs on through the test, so the second printout below has to bring it
    // to 2.
    EXPECT_EQ(previews, 1);
    // After printing, the runner must be idle again and the report form gone, or the next printout
    // would meet leftovers.
    EXPECT_FALSE(ReportState().Running);
    EXPECT_EQ(r_schaeffler_diagram_form, nullptr);
    QPdfDocument doc;
    const QStringList pages = pdfPages(doc);
    // Stops the test when there is no page, since the checks below read pages[0].
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("Schaeffler Diagramm")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("Martensit"));
    EXPECT_TRUE(pages[0].contains("Austenit"));
    EXPECT_LT(doc.pagePointSize(0).width(), doc.pagePointSize(0).height()); // portrait
    EXPECT_EQ(boxes.count(), 0);

    // The print menu item prints the same; in English the report speaks English.
    switchLanguage(f, 9);
    // Triggers the menu action instead of calling PrintDiagram(), so the connection between the
    // two is tested as well.
    f->findChild<QAction *>("mnu_Extras_PrintDetail")->trigger();
    EXPECT_EQ(previews, 2);
    QPdfDocument en;
    const QStringList english = pdfPages(en);
    ASSERT_EQ(english.size(), 1);
    EXPECT_TRUE(english[0].contains("Schaeffler diagram")) << english[0].toStdString();
    EXPECT_TRUE(english[0].contains("Martensite"));
    switchLanguage(f, 7);
}

TEST_F(SchaefflerWindow, ReportDiagramDrawsThroughTheWindowsRoutine)
{
    Tr_schaeffler_diagram_form report;
    TkvcQRGraph *g = report.kvcQRGraph1;
    // 185.2 mm by 138.4 mm, margins 20, 4, 20, 20 per cent, ranges 0..32 and 0..27.
    g->RecalcScales();
    // The margins come on top of the diagram's 100 per cent: 20 + 20 makes 140 across and 4 + 20
    // makes 124 down. A width of 1400 would leave 1000 for 32 units, or 31.25 per unit.
    EXPECT_NEAR(g->Axes().XScale, g->Width * 100.0 / (32 * 140), 1e-9);
    EXPECT_NEAR(g->Axes().YScale, g->Height * 100.0 / (27 * 124), 1e-9);
    TDiagramEquivalents v;
    // The handler keeps a reference to v, so v has to live until Prepare() has painted the page.
    g->OnPaint = [&v](QObject *, IkvcCanvas &c) { PaintSchaefflerDiagram(c, v); };
    report.qr_schaeffler_diagram->Prepare();
    ASSERT_EQ(report.qr_schaeffler_diagram->PageCount(), 1);
    int teal = 0;
    // Counts the field labels by their colour on the prepared page. The assertion on the page
    // count above makes first() valid.
    for (const auto &item : report.qr_schaeffler_diagram->Pages().first()->Items())
        if (item.kind == TQRPageItem::Text && item.textColor == ColorToQColor(clTeal))
            ++teal;
    EXPECT_EQ(teal, 9); // the tenth field label is the rotated one, in the text font's colour
}

TEST_F(SchaefflerWindow, OpensFromTheAccessoriesPage)
{
    ScriptedMessageBoxes boxes;
    DeliveredDatabase delivered;
    // The key file has to exist before the data module is created with this program file.
    delivered.writeKeyFile();
    std::unique_ptr<TMainForm> main(CreateForm<TMainForm>());
    auto dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
    ASSERT_TRUE(dm->Connected());
    main->LoadDesktopSettings();
    main->show();
    QToolButton *button = main->ModuleButton(QStringLiteral("lob_schaeffler"));
    // The click below does nothing on a disabled button, so this is asserted first.
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_FALSE(w_schaeffler_diagram_form.isNull());
    QPointer<Tw_schaeffler_diagram_form> first = w_schaeffler_diagram_form;
    EXPECT_EQ(first->MDISubWindow() != nullptr, true);
    EXPECT_EQ(first->MainImageIndex(), 16);
    button->click();
    // A second click brings up the window that is already open and creates no other.
    EXPECT_EQ(w_schaeffler_diagram_form, first);
    main->SetAskOnClose(false);
    // Order matters: first the diagram window, then the main window, then the data module. Left to
    // the end of the scope, the data module would go before the main window, because locals are
    // destroyed in reverse order.
    delete first.data();
    main.reset();
    dm.reset();
}

} // namespace
