/*
 * Lays out the portrait page for the printed Schaeffler diagram: a report with one detail band
 * that carries a title label above a graph. The constructor settles sizes, axes, colours and fonts
 * only. The lines and labels have to come from a paint routine assigned to kvcQRGraph1's OnPaint
 * before the report is shown, as PrintDiagramReport does.
 */
#include "welding/calculators/r_schaeffler_diagram2.h"

#include "common2/diagram/kvcQRGraph.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"

// PrintDiagramReport needs exactly this type, since it binds the variable to a QObject pointer
// reference.
QObject *r_schaeffler_diagram_form = nullptr;

Tr_schaeffler_diagram_form::Tr_schaeffler_diagram_form(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("r_schaeffler_diagram_form"));
    qr_schaeffler_diagram = new TQuickRep(this);
    qr_schaeffler_diagram->setObjectName(QStringLiteral("qr_schaeffler_diagram"));
    qr_schaeffler_diagram->Page.SetPaperSize(A4);
    qr_schaeffler_diagram->Page.Orientation = poPortrait;
    qr_schaeffler_diagram->ReportTitle = QStringLiteral("Scheffler Diagramm");

    DetailBand1 = new TQRBand(qr_schaeffler_diagram, rbDetail);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    // High enough for the graph, which ends at 23.3 + 138.4 = 161.7 mm; moving or enlarging it
    // past 166 mm would take it out of the band.
    DetailBand1->Height = int(QRMMToPixels(166));

    QRLabel3 = new TQRLabel(DetailBand1);
    QRLabel3->setObjectName(QStringLiteral("QRLabel3"));
    QRLabel3->Caption = QStringLiteral("Schaeffler Diagramm");
    QRLabel3->Font = QFont(QStringLiteral("Arial"), 16);
    // The position is converted from millimetres, but the size of 400 by 30 is passed on
    // unconverted.
    QRLabel3->SetBounds(int(QRMMToPixels(1.6)), int(QRMMToPixels(8)), 400, 30);

    kvcQRGraph1 = new TkvcQRGraph(DetailBand1);
    kvcQRGraph1->setObjectName(QStringLiteral("kvcQRGraph1"));
    kvcQRGraph1->SetBounds(int(QRMMToPixels(1.6)), int(QRMMToPixels(23.3)), kvcRound(QRMMToPixels(185.2)),
                           kvcRound(QRMMToPixels(138.4)));
    kvcQRGraph1->Frame.DrawTop = true;
    kvcQRGraph1->Frame.Color = clGreen;
    kvcQRGraph1->Axes().Options = TkvcGraphOptions(kgoGridLines | kgoXAutosize | kgoYAutosize | kgoXmarginproc
                                                   | kgoYmarginproc | kgoValues | kgoXGridLines | kgoYGridLines);
    kvcQRGraph1->Axes().XMin = 0;
    kvcQRGraph1->Axes().XMax = 32;
    kvcQRGraph1->Axes().YMin = 0;
    kvcQRGraph1->Axes().YMax = 27;
    kvcQRGraph1->SetMargins(20, 4, 20, 20);
    kvcQRGraph1->ColorOfGraph = clWhite;
    kvcQRGraph1->ColorOfBackground = clWhite;
    kvcQRGraph1->ColorOfRuler = clWhite;
    kvcQRGraph1->ColorOfAxis = clBlack;
    kvcQRGraph1->ColorOfGrid = clSilver;
    // The turned texts (the nickel axis and the ferrite lines) take the text
    // font: at 8 points the axis title stays within the diagram instead of
    // running into the report's title.
    kvcQRGraph1->FontOfText = QFont(QStringLiteral("Courier New"), 8);
    kvcQRGraph1->FontOfDescr = QFont(QStringLiteral("Arial"));
    // The fractional size needs this setter, as the constructor accepts integers only.
    kvcQRGraph1->FontOfDescr.setPointSizeF(8.25);
    kvcQRGraph1->Font = QFont(QStringLiteral("Arial"), 9);
}
