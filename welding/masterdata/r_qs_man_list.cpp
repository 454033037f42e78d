/*
 * Builds a list report from a table of columns and runs it. The constructor creates header, detail
 * row and footer without any data; SetDataSet binds the rows later. PrintMasterList fixes the
 * order: begin the report, bind the data, let the caller prepare it, show it, and end it on every
 * way out. Labels are found again by their object names, so the prefixes "ql_" and "qr_" matter.
 */
#include "welding/masterdata/r_qs_man_list.h"
#include "welding/masterdata/w_qs_man_base.h"

#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRReport.h"

#include <QScopeGuard>

namespace {

constexpr int kLeftMargin = 0;
constexpr int kLineHeight = 17;

} // namespace

// Puts a German and an English label on the same spot, named with the endings "__de" and "__en".
// Only the German one starts enabled, so the two do not print over each other.
void AddReportLabelPair(QObject *band, const QString &base, const char *german, const char *english, int left, int top,
                        int width, bool bold, int pointSize, int height)
{
    for (int i = 0; i < 2; ++i) {
        auto *l = new TQRLabel(band);
        l->setObjectName(QStringLiteral("ql_") + base + (i == 0 ? QStringLiteral("__de") : QStringLiteral("__en")));
        l->Caption = QString::fromUtf8(i == 0 ? german : english);
        l->SetBounds(left, top, width, height);
        l->AutoSize = false;
        l->Font.setBold(bold);
        // A size of 0 or less keeps the label's own font size.
        if (pointSize > 0)
            l->Font.setPointSize(pointSize);
        l->Enabled = i == 0;
    }
}

TMasterListReport::TMasterListReport(const char *titleGerman, const char *titleEnglish,
                                     std::span<const TListColumnDef> columns)
{
    InitMasterDataResources();
    QuickRep1 = new TQuickRep(this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->ReportTitle = QString::fromUtf8(titleGerman);

    auto *header = new TQRBand(QuickRep1, rbPageHeader);
    header->setObjectName(QStringLiteral("PageHeaderBand1"));
    header->Height = 64;
    AddReportLabelPair(header, QStringLiteral("Title"), titleGerman, titleEnglish, kLeftMargin, 0, 700, true, 14);
    int left = kLeftMargin;
    for (const TListColumnDef &c : columns) {
        // The 4 taken off the width leave a gap to the next column: widths of 150 and 70 put the
        // labels at 0 and 150, the first ending at 146.
        AddReportLabelPair(header, QString::fromLatin1(c.Name), c.German, c.English, left, 40, c.Width - 4, true);
        left += c.Width;
    }
    auto *line = new TQRShape(header);
    line->setObjectName(QStringLiteral("qs_HeaderLine"));
    line->Shape = qrsHorLine;
    // left now stands behind the last column, so the line spans them all; it has to be drawn
    // before left is reset for the detail row.
    line->SetBounds(kLeftMargin, 58, left - kLeftMargin, 2);

    DetailBand1 = new TQRBand(QuickRep1, rbDetail);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    DetailBand1->Height = kLineHeight + 2;
    left = kLeftMargin;
    for (const TListColumnDef &c : columns) {
        TQRCustomLabel *cell = nullptr;
        // A column without a field gets an empty label, which the prepare callback of
        // PrintMasterList can fill row by row.
        if (c.Field) {
            auto *t = new TQRDBText(DetailBand1);
            t->DataField = QString::fromLatin1(c.Field);
            cell = t;
        } else {
            cell = new TQRLabel(DetailBand1);
        }
        cell->setObjectName(QStringLiteral("qr_") + QString::fromLatin1(c.Name));
        cell->SetBounds(left, 1, c.Width - 4, kLineHeight);
        cell->AutoSize = false;
        // Together with the fixed width this lets a long text grow downwards instead of into the
        // next column.
        cell->AutoStretch = true;
        left += c.Width;
    }

    auto *footer = new TQRBand(QuickRep1, rbPageFooter);
    footer->setObjectName(QStringLiteral("PageFooterBand1"));
    footer->Height = 24;
    ql_qrl_PageNumber__de = new TQRLabel(footer);
    ql_qrl_PageNumber__de->setObjectName(QStringLiteral("ql_qrl_PageNumber__de"));
    ql_qrl_PageNumber__de->SetBounds(kLeftMargin, 4, 200, kLineHeight);
    qe_PrintDate = new TQRExpr(footer);
    qe_PrintDate->setObjectName(QStringLiteral("qe_PrintDate"));
    qe_PrintDate->Expression = QStringLiteral("'gedruckt am ' +DATE");
    qe_PrintDate->SetBounds(450, 4, 250, kLineHeight);
    qe_PrintDate->Alignment = taRightJustify;
    // The page number is known only while printing, so the caption is written each time the footer
    // is about to print.
    footer->BeforePrint = [this](TQRCustomBand *, bool &) {
        FormatReportPageNumber(QuickRep1, HighestPage, 0, 0, ql_qrl_PageNumber__de->Caption);
    };
}

void TMasterListReport::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    IQRDataSource *source = QRDataSourceOf(dataSet);
    QuickRep1->DataSet = source;
    // The search goes through all levels below the report and so reaches the texts inside the
    // detail band.
    for (TQRDBText *t : findChildren<TQRDBText *>())
        t->DataSet = source;
}

TQRLabel *TMasterListReport::RowLabel(const QString &name) const
{
    // Gives null when the detail row holds no label of that name.
    return DetailBand1->findChild<TQRLabel *>(QStringLiteral("qr_") + name);
}

void PrintMasterList(const std::function<QObject *(QObject *)> &reportClass, QObject *&report, QWidget *owner,
                     TDataSet *dataSet, quint8 showFlags, const std::function<void(TMasterListReport *)> &prepare)
{
    // Set up before the try, so EndReport runs after a refused start, a failed cast and a handled
    // exception alike. The pointer is captured by reference because BeginReport fills it only
    // later.
    auto end = qScopeGuard([&report] { EndReport(report); });
    try {
        if (!BeginReport(reportClass, report, nullptr, owner, 1, 0))
            return;
        auto *form = dynamic_cast<TMasterListReport *>(report);
        if (!form)
            return;
        form->SetDataSet(dataSet);
        // Has to follow SetDataSet, since a callback may ask the report for its data set, and to
        // precede ShowReport, which prints the rows.
        if (prepare)
            prepare(form);
        ShowReport(form->QuickRep1, showFlags);
    } catch (const std::exception &e) {
        HandleReportException(e);
    }
}
