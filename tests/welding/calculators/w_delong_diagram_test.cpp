// The DeLong diagram window: its equivalents with nitrogen, the ordered
// drawing with its ferrite numbers, entries that are no number, the settings
// of all rows, the language switch, the picture and the printout.
#include "DiagramFixture.h"
#include "support/ScriptedMessageBoxes.h"

#include "welding/calculators/calc_fields.h"
#include "welding/calculators/calc_numbers.h"
#include "welding/calculators/r_delong_diagram.h"
#include "welding/calculators/u_constitution_diagrams.h"
#include "welding/calculators/w_delong_diagram.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include "common/utlStdForm.h"
#include "common2/diagram/kvcGraph.h"
#include "common2/diagram/kvcQRGraph.h"

#include <QAction>
#include <QImageReader>
#include <QToolButton>
#include <memory>

namespace {

// Column numbers for the first argument of Entry(), in the window's order of elements. The value
// array of the picture test is laid out in the same order, so a change here has to be made there
// too. The second argument of Entry() is the row, and row 0 feeds the actual equivalents e_ne and
// e_ce.
enum { eC, eSi, eMn, eCr, eMo, eNi, eNb, eN };

// Finds an input by its object name. The result is null if no child has that name, and the tests
// use it unchecked, so a renamed field ends in a crash rather than in a failed comparison.
QLineEdit *edit(QWidget *f, const char *name)
{
    return f->findChild<QLineEdit *>(QLatin1String(name));
}
TkvcGraph *graph(QWidget *f)
{
    return f->findChild<TkvcGraph *>(QStringLiteral("kvcGraph1"));
}

class DeLongWindow : public DiagramFixture
{
protected:
    // The window belongs to no smart pointer of the fixture, so it is deleted here, before the
    // base is torn down. Deleting null does nothing, which covers the tests that open no window or
    // have deleted it themselves.
    void TearDown() override
    {
        delete w_delong_diagram_form.data();
        DiagramFixture::TearDown();
    }
    // The fixed size and the processed events settle the layout before a test grabs the graph or
    // asks for pixel positions.
    Tw_delong_diagram_form *open()
    {
        Tw_delong_diagram_form *f = ShowDeLongDiagramForm();
        f->resize(1200, 800);
        QApplication::processEvents();
        return f;
    }
};

TEST_F(DeLongWindow, DesignDefaultsGiveTheEquivalents)
{
    Tw_delong_diagram_form *f = open();
    EXPECT_EQ(f->Entry(eN, 2)->text(), "0,110");
    EXPECT_EQ(f->Entry(eSi, 2)->text(), "1");
    EXPECT_EQ(edit(f, "e_ne")->text(), "10,76");
    EXPECT_EQ(edit(f, "e_ce")->text(), "18,64");
    EXPECT_EQ(edit(f, "e_ne_min")->text(), "8,00");
    EXPECT_EQ(edit(f, "e_ce_min")->text(), "17,50");
    EXPECT_EQ(edit(f, "e_ne_max")->text(), "15,20");
    EXPECT_EQ(edit(f, "e_ce_max")->text(), "21,00");
    EXPECT_EQ(f->Caption(), "De Long Diagramm");
}

TEST_F(DeLongWindow, DiagramDrawsItsLinesAndLabelsInOrder)
{
    // These are the equivalents the window shows for its design defaults, handed straight to the
    // painter, so the drawing is tested without a form.
    TDiagramEquivalents v;
    v.CrMin = 17.5;
    v.NiMin = 8;
    v.CrMax = 21;
    v.NiMax = 15.2;
    v.CrAct = 18.64;
    v.NiAct = 10.76;
    TRecordingCanvas c;
    PaintDeLongDiagram(c, v);
    // The minimum's nickel equivalent 8 lies below the diagram (10 to 21):
    // the box's bottom side is left out and its sides start at 10.
    ASSERT_EQ(c.calls.size(), 11u + 9 + 10 + 5 + 3 + 1);
    // Each row is a line from (chromium, nickel) to (chromium, nickel). The first ten rise from
    // the bottom edge at nickel 10 and end at the top edge 21 or, from the seventh on, mostly at
    // the right edge 27. The last one falls from (16, 14.5) to the bottom and is the line
    // captioned "Schaeffler A + M Linie". The calls are checked by index: 0 to 10 the lines, 11 to
    // 29 the grey labels, 30 to 34 the captions, 35 to 37 the sides of the box, 38 the dot.
    const double lines[11][4] = {
        {16, 10, 23.8, 21},     {16.49, 10, 24.48, 21}, {17, 10, 25.15, 21},   {17.51, 10, 25.76, 21},
        {18, 10, 26.3, 21},     {18.4, 10, 26.9, 21},   {18.8, 10, 27, 20.2},  {19.23, 10, 27, 19.5},
        {19.72, 10, 27, 19.05}, {20.15, 10, 27, 18.4},  {16, 14.5, 21.34, 10},
    };
    for (int i = 0; i < 11; ++i) {
        const TRecordedCall &l = c.calls[size_t(i)];
        EXPECT_EQ(l.kind, TRecordedCall::Line);
        EXPECT_EQ(l.color, clBlue);
        EXPECT_EQ(l.width, 2);
        EXPECT_DOUBLE_EQ(l.x1, lines[i][0]) << i;
        EXPECT_DOUBLE_EQ(l.y1, lines[i][1]) << i;
        EXPECT_DOUBLE_EQ(l.x2, lines[i][2]) << i;
        EXPECT_DOUBLE_EQ(l.y2, lines[i][3]) << i;
    }
    // Nine ferrite percentages come first, then ten ferrite numbers, which all stand at nickel 18.
    // The offset 11 in the loop skips the lines drawn before them.
    const struct
    {
        const char *text;
        double x, y;
    } grey[] = {
        {"Ferrit 0%", 19.5, 14.8}, {"2%", 20.2, 15},
        {"4%", 20.9, 15},          {"6%", 21.4, 15},
        {"7,6%", 21.9, 15},        {"9,2%", 22.4, 15},
        {"10,7%", 22.9, 15},       {"12,3%", 23.4, 15},
        {"13,8%", 23.8, 15},       {"Ferritzahl 0", 21.7, 18},
        {"2", 22.4, 18},           {"4", 23, 18},
        {"6", 23.6, 18},           {"8", 24.1, 18},
        {"10", 24.6, 18},          {"12", 25.3, 18},
        {"14", 25.8, 18},          {"16", 26.25, 18},
        {"18", 26.7, 18},
    };
    for (int i = 0; i < 19; ++i) {
        const TRecordedCall &t = c.calls[size_t(11 + i)];
        EXPECT_EQ(t.kind, TRecordedCall::Text);
        EXPECT_EQ(t.text, QLatin1String(grey[i].text)) << i;
        EXPECT_EQ(t.color, clGray);
        EXPECT_EQ(t.angle, 55);
        EXPECT_TRUE(t.transparent);
        EXPECT_DOUBLE_EQ(t.x1, grey[i].x);
        EXPECT_DOUBLE_EQ(t.y1, grey[i].y);
    }
    // The two axis titles are the ones with flag 1, and their anchors lie outside the plotted
    // range: nickel 9 is below the bottom edge 10, chromium 15 left of the edge 16. The other
    // captions stand inside with flag 0.
    const struct
    {
        const char *text;
        double x, y;
        bool transparent;
        int angle;
        int flags;
    } fields[] = {
        {"A Austenite", 18, 17.5, false, 0, 0},
        {"Schaeffler A + M Linie", 16, 14.5, true, -40, 0},
        {"Austenit + Ferrite", 23.5, 12.5, false, 0, 0},
        {"Chromium Äquivalente %Cr + % Ma + 1.5 * %Si + 0.5 * %Nb (Cb)", 21.5, 9, true, 0, 1},
        {"Nickel Äquivalente %Ni + 30 * %C + 30 %N + 0.5 * %Mn", 15, 15.5, true, 90, 1},
    };
    for (int i = 0; i < 5; ++i) {
        const TRecordedCall &t = c.calls[size_t(30 + i)];
        EXPECT_EQ(t.text, QString::fromUtf8(fields[i].text)) << i;
        EXPECT_EQ(t.color, clTeal);
        EXPECT_EQ(t.transparent, fields[i].transparent) << i;
        EXPECT_EQ(t.angle, fields[i].angle) << i;
        EXPECT_EQ(t.flags, fields[i].flags) << i;
    }
    // The box of minimum and maximum is drawn right side, top, left side. Both upright sides stop
    // at nickel 10, the edge of the diagram, although the minimum is 8.
    EXPECT_EQ(c.calls[35].color, clRed);
    EXPECT_DOUBLE_EQ(c.calls[35].x1, 21);
    EXPECT_DOUBLE_EQ(c.calls[35].y1, 10);
    EXPECT_DOUBLE_EQ(c.calls[35].y2, 15.2);
    EXPECT_DOUBLE_EQ(c.calls[36].y2, 15.2);
    EXPECT_DOUBLE_EQ(c.calls[37].x1, 17.5);
    EXPECT_DOUBLE_EQ(c.calls[37].y2, 10);
    EXPECT_EQ(c.calls.back().kind, TRecordedCall::Dot);
    EXPECT_DOUBLE_EQ(c.calls.back().x1, 18.64);

    // The painter takes its texts from the language current at the time of painting, so a second
    // canvas is needed. The order of the calls stays the same: index 20 is the first ferrite
    // number (11 lines and 9 percentages before it), index 30 the first caption.
    SetCurrentLanguage(9);
    TRecordingCanvas en;
    PaintDeLongDiagram(en, v);
    EXPECT_EQ(en.calls[20].text, "Ferrite number");
    EXPECT_EQ(en.calls[30].text, "A austentite");
}

TEST_F(DeLongWindow, AnEntryThatIsNoContentIsMarkedAndItsColumnNotDrawn)
{
    ScriptedMessageBoxes boxes;
    Tw_delong_diagram_form *f = open();
    // One text for each way to fail: no number, not finite, finite but far too large, negative,
    // above 100 per cent. 1e307 matters because nitrogen counts 30 times in the nickel equivalent,
    // and 3e308 no longer fits a double.
    for (const char *bad : {"n/a", "inf", "1e307", "-0,05", "250"}) {
        type(f->Entry(eN, 0), QLatin1String(bad));
        EXPECT_TRUE(CalcFieldMarked(f->Entry(eN, 0))) << bad;
        EXPECT_TRUE(red(f->Entry(eN, 0))) << bad;
        EXPECT_TRUE(edit(f, "e_ne")->text().isEmpty()) << bad << ": " << edit(f, "e_ne")->text().toStdString();
        // A negative equivalent stands for "not computed"; the painter then leaves out the dot.
        EXPECT_LT(f->Equivalents().NiAct, 0) << bad; // not drawn
        TRecordingCanvas c;
        PaintDeLongDiagram(c, f->Equivalents());
        EXPECT_TRUE(c.of(TRecordedCall::Dot).empty()) << bad;
    }
    // A good value clears the mark and brings back the same equivalent, so nothing of the refused
    // entries remains. No message box may have come up on the way.
    type(f->Entry(eN, 0), QStringLiteral("0,05"));
    EXPECT_FALSE(CalcFieldMarked(f->Entry(eN, 0)));
    EXPECT_EQ(edit(f, "e_ne")->text(), "10,76");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DeLongWindow, AllRowsAreKept)
{
    Tw_delong_diagram_form *f = open();
    type(f->Entry(eN, 0), QStringLiteral("0,16"));
    type(f->Entry(eCr, 2), QStringLiteral("20"));
    // The entries must be stored by the time the window is gone, because the next open() builds a
    // new one that can only read them back from the settings.
    delete f;
    f = open();
    EXPECT_EQ(f->Entry(eN, 0)->text(), "0,16");
    EXPECT_EQ(f->Entry(eCr, 2)->text(), "20");
    QString stored;
    // Each element has its own settings key, and row 0 is its value "Current". The text is stored
    // as typed, with the decimal comma.
    ASSERT_TRUE(ReadPrgStateStr(QStringLiteral("~\\De Long\\N"), QStringLiteral("Current"), stored));
    EXPECT_EQ(stored, "0,16");
}

TEST_F(DeLongWindow, LanguageSwitchRepaintsTheDiagramAtOnce)
{
    Tw_delong_diagram_form *f = open();
    f->show();
    QApplication::processEvents();
    // The German picture is the reference; the later grab must differ from it without any entry
    // having been changed.
    const QImage german = graph(f)->grab().toImage();
    switchLanguage(f, 9);
    QApplication::processEvents();
    EXPECT_EQ(f->Caption(), "De Long diagram");
    EXPECT_NE(graph(f)->grab().toImage(), german);
    switchLanguage(f, 7);
}

TEST_F(DeLongWindow, PictureShowsTheStainlessSteelBetweenTheFourAndSixPerCentLines)
{
    Tw_delong_diagram_form *f = open();
    f->show();
    // In the order of the enum. Chromium equivalent: 18 + 0 + 1.5 * 0.5 + 0.5 * 0 = 18.75. Nickel
    // equivalent: 8 + 30 * 0.05 + 30 * 0.05 + 0.5 * 1.5 = 11.75.
    const double v[] = {0.05, 0.5, 1.5, 18, 0, 8, 0, 0.05};
    for (int e = 0; e < 8; ++e)
        type(f->Entry(e, 0), CalcFormatFixed(v[e], 3));
    const double cr = f->Equivalents().CrAct, ni = f->Equivalents().NiAct;
    EXPECT_NEAR(cr, 18.75, 1e-9);
    EXPECT_NEAR(ni, 11.75, 1e-9);
    // Right of the 4 % line (17, 10)-(25.15, 21), left of the 6 % one (17.51, 10)-(25.76, 21).
    auto xAt = [](double y, double x1, double y1, double x2, double y2) {
        // Solves the line through two points for chromium at a given nickel value. The lines used
        // here are never horizontal, so y2 - y1 is not zero.
        return x1 + (x2 - x1) * (y - y1) / (y2 - y1);
    };
    // At nickel 11.75 the 4 % line lies at 17 + 8.15 * 1.75 / 11 = 18.30 and the 6 % line at 17.51
    // + 8.25 * 1.75 / 11 = 18.82, so 18.75 falls between them, close to the second.
    EXPECT_GT(cr, xAt(ni, 17, 10, 25.15, 21));
    EXPECT_LT(cr, xAt(ni, 17.51, 10, 25.76, 21));
    QApplication::processEvents();
    const QString png = tmp.file(QStringLiteral("delong.png"));
    ASSERT_TRUE(graph(f)->grab().save(png, "PNG"));
    const QImage img = QImageReader(png).read();
    ASSERT_FALSE(img.isNull());
    // The graph answers in widget coordinates, but a grabbed picture has device pixels. On a
    // screen scaled by 1.5, position 100 is pixel 150, so the ratio has to be applied to both
    // coordinates.
    const double dpr = img.width() / double(graph(f)->width());
    // Dark green is the colour expected at the actual steel's point, which ties the computed
    // equivalents to what is really painted.
    EXPECT_EQ(img.pixelColor(int(graph(f)->XToPixel(cr) * dpr), int(graph(f)->YToPixel(ni) * dpr)), QColor(0, 0x80, 0));
}

TEST_F(DeLongWindow, PrintsOneLandscapePageThroughTheReportRunner)
{
    ScriptedMessageBoxes boxes;
    Tw_delong_diagram_form *f = open();
    f->findChild<QAction *>(QStringLiteral("mnu_Extras_PrintDetail"))->trigger();
    EXPECT_EQ(previews, 1);
    // The report form must be gone again once the preview has run.
    EXPECT_EQ(r_delong_diagram_form, nullptr);
    QPdfDocument doc;
    // The page count is asserted before pages[0] is read, since an empty list would make that
    // access invalid.
    const QStringList pages = pdfPages(doc);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("De Long Diagramm")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("Austenit + Ferrite"));
    EXPECT_GT(doc.pagePointSize(0).width(), doc.pagePointSize(0).height());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DeLongWindow, OpensFromTheAccessoriesPage)
{
    ScriptedMessageBoxes boxes;
    DeliveredDatabase delivered;
    // The key file is written before the main window and the data module are built on the
    // delivered database.
    delivered.writeKeyFile();
    std::unique_ptr<TMainForm> main(CreateForm<TMainForm>());
    auto dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
    ASSERT_TRUE(dm->Connected());
    main->LoadDesktopSettings();
    main->show();
    QToolButton *button = main->ModuleButton(QStringLiteral("lob_delong"));
    // A disabled button ignores click(), so without this check a missing permission would only
    // show as a window that never opened.
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_FALSE(w_delong_diagram_form.isNull());
    EXPECT_NE(w_delong_diagram_form->MDISubWindow(), nullptr);
    EXPECT_EQ(w_delong_diagram_form->MainImageIndex(), 22);
    // Without the question on closing, the main window can go unattended. The diagram window is
    // deleted first, then the main window that hosts it, and the data module last.
    main->SetAskOnClose(false);
    delete w_delong_diagram_form.data();
    main.reset();
    dm.reset();
}

} // namespace
