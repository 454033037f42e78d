/*
 * Builds the page on which the DeLong diagram is printed. The constructor puts one detail band on
 * a report and a title label and a graph on the band, with positions converted from millimetres to
 * pixels. It draws no lines of the diagram itself: PrintDiagramReport gives kvcQRGraph1 the
 * window's OnPaint before it shows the report.
 */
#include "welding/calculators/r_delong_diagram.h"

#include "common2/diagram/kvcQRGraph.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"

// A plain QObject pointer, because PrintDiagramReport takes its report variable by reference to
// that type and casts it to the form.
QObject *r_delong_diagram_form = nullptr;

Tr_delong_diagram_form::Tr_delong_diagram_form(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("r_delong_diagram_form"));
    SetCaption(QStringLiteral("Delong_diagramm"));
    qr_delong_diagram = new TQuickRep(this);
    qr_delong_diagram->setObjectName(QStringLiteral("qr_delong_diagram"));
    qr_delong_diagram->Page.SetPaperSize(A4);
    qr_delong_diagram->Page.Orientation = poLandscape;
    // The diagram and its title fill the landscape page: narrower top and
    // bottom margins keep them on one page.
    qr_delong_diagram->Page.TopMargin = 8;
    qr_delong_diagram->Page.BottomMargin = 8;
    qr_delong_diagram->ReportTitle = QStringLiteral("Delong Diagramm");

    DetailBand1 = new TQRBand(qr_delong_diagram, rbDetail);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    // The band has to hold the graph, whose lower edge lies at 14.8 + 176 = 190.8 mm.
    DetailBand1->Height = int(QRMMToPixels(192));

    QRLabel3 = new TQRLabel(DetailBand1);
    QRLabel3->setObjectName(QStringLiteral("QRLabel3"));
    QRLabel3->Caption = QStringLiteral("De Long Diagramm");
    QRLabel3->Font = QFont(QStringLiteral("Arial"), 16);
    QRLabel3->SetBounds(int(QRMMToPixels(6.4)), int(QRMMToPixels(3)), 400, 30);

    kvcQRGraph1 = new TkvcQRGraph(DetailBand1);
    kvcQRGraph1->setObjectName(QStringLiteral("kvcQRGraph1"));
    kvcQRGraph1->SetBounds(int(QRMMToPixels(6.4)), int(QRMMToPixels(14.8)), kvcRound(QRMMToPixels(224.6)),
                           kvcRound(QRMMToPixels(176.0)));
    kvcQRGraph1->Frame.DrawTop = true;
    kvcQRGraph1->Frame.Color = clGreen;
    kvcQRGraph1->Axes().Options =
        TkvcGraphOptions(kgoGridLines | kgoShowRuller | kgoXAutosize | kgoYAutosize | kgoXmarginproc | kgoYmarginproc
                         | kgoValues | kgoXGridLines | kgoYGridLines);
    // These limits equal kDeLongRange, against which PaintDeLongDiagram cuts the box and tests the
    // dot, so the two have to change together.
    kvcQRGraph1->Axes().XMin = 16;
    kvcQRGraph1->Axes().XMax = 27;
    kvcQRGraph1->Axes().YMin = 10;
    kvcQRGraph1->Axes().YMax = 21;
    kvcQRGraph1->SetMargins(20, 4, 4, 20);
    kvcQRGraph1->ColorOfGraph = clWhite;
    kvcQRGraph1->ColorOfBackground = clWhite;
    kvcQRGraph1->ColorOfRuler = clWhite;
    kvcQRGraph1->ColorOfAxis = clTeal;
    kvcQRGraph1->ColorOfGrid = clBlack;
    kvcQRGraph1->FontOfText = QFont(QStringLiteral("MS Sans Serif"), 12);
    kvcQRGraph1->FontOfDescr = QFont(QStringLiteral("MS Sans Serif"));
    // QFont's constructor takes whole point sizes, so 8.25 is set afterwards.
    kvcQRGraph1->FontOfDescr.setPointSizeF(8.25);
    kvcQRGraph1->StdDotSize = 10;
}
