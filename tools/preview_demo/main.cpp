// preview_demo [--print] [ROWS]: a list report of ROWS welds (default 60) printed through
// the report runner into the program's preview, as the data windows print:
// paging, zoom, thumbnails, print (with its message where no printer can be
// opened), save, export and load. With --print the preview's print button is
// pressed once it shows.
#include "common/kvcCommonUnits.h"
#include "common/utlQRPrevDlg.h"
#include "common/utlStdReport.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

namespace {

// Builds the report's layout in its constructor: title, column header, one detail band for the
// rows and a page footer. The rows come from the data member, which starts empty; main fills it
// before the report is shown.
class TDemoListReport : public QObject
{
public:
    TDemoListReport()
    {
        setObjectName(QStringLiteral("rpt_demo"));
        rep = new TQuickRep(this);
        rep->ReportTitle = QStringLiteral("Schweißnähte");
        rep->PreviewWidth = 1400;
        rep->PreviewHeight = 900;
        auto *title = new TQRBand(rep, rbTitle);
        title->Height = 60;
        auto *caption = new TQRLabel(title);
        caption->Caption = QStringLiteral("Schweißnähte – Übersicht „Auftrag 4711“");
        caption->Font.setPointSize(16);
        caption->Font.setBold(true);
        auto *header = new TQRBand(rep, rbColumnHeader);
        header->Height = 24;
        for (const auto &[text, left] : {std::pair{"Naht", 0}, {"Prozess", 200}, {"Länge (mm)", 420}, {"Datum", 600}}) {
            auto *l = new TQRLabel(header);
            l->Caption = QString::fromUtf8(text);
            l->Left = left;
            l->Font.setBold(true);
        }
        detail = new TQRBand(rep, rbDetail);
        detail->Height = 22;
        rep->DataSet = &data;
        // AppendRow in main gives its values in this column order.
        data.SetColumns(
            {QStringLiteral("naht"), QStringLiteral("prozess"), QStringLiteral("laenge"), QStringLiteral("datum")});
        // Running left edge of the fields: 0, 200, 420 and 620, as "prozess" moves it on by 220
        // and the others by 200.
        int left = 0;
        for (const char *field : {"naht", "prozess", "laenge", "datum"}) {
            auto *t = new TQRDBText(detail);
            t->DataSet = &data;
            t->DataField = QLatin1String(field);
            t->Left = left;
            t->Width = 180;
            left += field == QLatin1String("prozess") ? 220 : 200;
        }
        auto *footer = new TQRBand(rep, rbPageFooter);
        footer->Height = 24;
        auto *page = new TQRSysData(footer);
        page->Data = qrsPageNumber;
        page->Left = 600;
    }
    TQuickRep *rep;
    TQRBand *detail;
    TQRMemoryDataSource data{QStringLiteral("qry_demo")};
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    commonInitialise();
    utlQRPrevDlg_Initialize();
    QStringList args = app.arguments().mid(1);
    // Removing the switch leaves the row count as first argument, wherever the switch stood. Text
    // that is no number gives 0 rows.
    const bool print = args.removeAll(QStringLiteral("--print")) > 0;
    const int rows = !args.isEmpty() ? args.first().toInt() : 60;
    if (print)
        QTimer::singleShot(1500, [] {
            if (auto *preview = qobject_cast<TkvcQRStandardPreview *>(ReportPreviewForm()))
                preview->Button(QStringLiteral("Print"))->click();
        });
    QObject *report = nullptr;
    if (!BeginReport([](QObject *) -> QObject * { return new TDemoListReport; }, report, nullptr, nullptr, 1, 0))
        return 1;
    // The cast holds because the factory passed to BeginReport makes exactly this type.
    auto *demo = static_cast<TDemoListReport *>(report);
    const char *processes[] = {"111", "135", "141", "121"};
    // Row 1 reads N-001, 135, 107,5 and 02.12.2026. The process repeats every four rows; the day
    // stays within 1 to 28, so row 28 gets 01 again.
    for (int i = 1; i <= rows; ++i)
        demo->data.AppendRow({QStringLiteral("N-%1").arg(i, 3, 10, QLatin1Char('0')), QLatin1String(processes[i % 4]),
                              QStringLiteral("%1,5").arg(100 + i * 7),
                              QStringLiteral("%1.12.2026").arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
    try {
        ShowReport(demo->rep, 0);
    } catch (const std::exception &e) {
        HandleReportException(e);
    }
    // Runs after a failed report as well, since the exception is handled above. The demo pointer
    // is not used from here on.
    EndReport(report);
    commonFinalise();
    return 0;
}
