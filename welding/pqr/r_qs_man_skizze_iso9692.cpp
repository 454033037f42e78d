/*
 * Prints a list of sketches, each with its number, standard, designation and remarks on the left
 * and its picture on the right. PrintSkizzen creates the form, binds the query, runs the report
 * once without pictures to learn the page total and then shows it with them. The text cells are
 * bound to the query's fields, while the detail band's handler loads the picture from the blob
 * table for each record. SetDataSet must come before either run, because the constructor leaves
 * the cells and the report without a source.
 */
#include "welding/pqr/r_qs_man_skizze_iso9692.h"
#include "welding/masterdata/r_qs_man_list.h"
#include "welding/pqr/w_qs_man_skizze_iso9692.h"
#include "welding/shell/dm_DataModule.h"

#include "common/utlOleBlob.h"
#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRReport.h"

#include <QScopeGuard>

QObject *r_qs_man_skizze_iso9692_form = nullptr;

namespace {

constexpr int kLineHeight = 17;
constexpr int kBandHeight = 315;
constexpr int kPictureWidth = 315;
constexpr int kPictureHeight = 213;
// Sets the picture flush with the right end of the 718 wide header line, so it starts at 403 and
// the texts have to end before that.
constexpr int kPictureLeft = 718 - kPictureWidth;

} // namespace

Tr_qs_man_skizze_iso9692_form::Tr_qs_man_skizze_iso9692_form()
{
    InitSketchResources();
    setObjectName(QStringLiteral("r_qs_man_skizze_iso9692_form"));
    QuickRep1 = new TQuickRep(this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->ReportTitle = QStringLiteral("Liste der Skizzen");

    auto *header = new TQRBand(QuickRep1, rbPageHeader);
    header->setObjectName(QStringLiteral("PageHeaderBand1"));
    header->Height = 40;
    AddReportLabelPair(header, QStringLiteral("Title"), "Liste der Skizzen", "List of sketches", 0, 0, 400,
                       kLineHeight + 8, true, 14);
    ql_PrintDate = new TQRLabel(header);
    ql_PrintDate->setObjectName(QStringLiteral("ql_PrintDate"));
    ql_PrintDate->SetBounds(468, 4, 250, kLineHeight);
    ql_PrintDate->AutoSize = false;
    ql_PrintDate->Alignment = taRightJustify;
    header->BeforePrint = [this](TQRCustomBand *, bool &) { FormatReportPrintDate(ql_PrintDate->Caption); };
    auto *line = new TQRShape(header);
    line->setObjectName(QStringLiteral("qs_HeaderLine"));
    line->Shape = qrsHorLine;
    line->SetBounds(0, 34, 718, 2);

    DetailBand1 = new TQRBand(QuickRep1, rbDetail);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    DetailBand1->Height = kBandHeight;
    // The tall remarks row has to stay last: top moves on by a fixed 25 whatever the row's height,
    // giving 8, 33, 58 and 83, so a tall row further up would run into the next one.
    const struct
    {
        const char *name, *german, *english, *field;
        int height;
    } rows[] = {
        {"bild_nr", "Bild-Nr.:", "Figure no.:", "bild_nr", kLineHeight},
        {"norm", "Norm:", "Standard", "norm", kLineHeight},
        {"bezeichnung", "Bezeichnung:", "Designation:", "bezeichnung", kLineHeight},
        {"bemerkung", "Bemerkung:", "Remarks:", "bemerkung", 120},
    };
    int top = 8;
    for (const auto &r : rows) {
        AddReportLabelPair(DetailBand1, QLatin1String(r.name), r.german, r.english, 0, top, 100, kLineHeight, true);
        auto *value = new TQRDBText(DetailBand1);
        value->setObjectName(QStringLiteral("qr_") + QLatin1String(r.name));
        value->DataField = QLatin1String(r.field);
        // The text ends at 395, eight pixels before the picture.
        value->SetBounds(104, top, kPictureLeft - 112, r.height);
        value->AutoSize = false;
        value->WordWrap = true;
        top += kLineHeight + 8;
    }
    qi_Bild = new TQRImage(DetailBand1);
    qi_Bild->setObjectName(QStringLiteral("qi_Bild"));
    qi_Bild->SetBounds(kPictureLeft, 4, kPictureWidth, kPictureHeight);
    qi_Bild->Stretch = true;
    qi_Bild->Center = true;
    DetailBand1->BeforePrint = [this](TQRCustomBand *, bool &) {
        // The image is reset for each record, so that a row without a picture, or one that returns
        // early, does not repeat the one before. It stays disabled unless ShowBlobByKey turns it
        // on.
        qi_Bild->ClearPicture();
        qi_Bild->SetBounds(kPictureLeft, 4, kPictureWidth, kPictureHeight);
        qi_Bild->Enabled = false;
        // The counting run skips the pictures. The band height is fixed, so the page count comes
        // out the same without them.
        if (Preparing || !m_dataSet || !DataMod || !DataMod->wtbl_blob_skizze)
            return;
        // A picture that cannot be drawn leaves the band without one.
        try {
            QString name;
            ShowBlobByKey(DataMod->wtbl_blob_skizze, QStringLiteral("skizze_id"), QStringLiteral("bild"),
                          m_dataSet->FieldByName(QStringLiteral("skizze_id"))->AsVariant(), qi_Bild, kPictureWidth,
                          kPictureHeight, true, name);
        } catch (const std::exception &) {
            // The load may have failed halfway, so the image is emptied and disabled again. The
            // error is not passed on, and the list continues with the next record.
            qi_Bild->ClearPicture();
            qi_Bild->Enabled = false;
        }
    };

    auto *footer = new TQRBand(QuickRep1, rbPageFooter);
    footer->setObjectName(QStringLiteral("PageFooterBand1"));
    footer->Height = 24;
    ql_qrl_PageNumber__de = new TQRLabel(footer);
    ql_qrl_PageNumber__de->setObjectName(QStringLiteral("ql_qrl_PageNumber__de"));
    ql_qrl_PageNumber__de->SetBounds(0, 4, 300, kLineHeight);
    footer->BeforePrint = [this](TQRCustomBand *, bool &) {
        FormatReportPageNumber(QuickRep1, HighestPage, 0, 0, ql_qrl_PageNumber__de->Caption);
    };
}

void Tr_qs_man_skizze_iso9692_form::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    IQRDataSource *source = QRDataSourceOf(dataSet);
    QuickRep1->DataSet = source;
    // The search goes down through the bands, so a bound text added to the constructor later is
    // covered here too.
    for (TQRDBText *t : findChildren<TQRDBText *>())
        t->DataSet = source;
}

void PrintSkizzen(QWidget *owner, TDataSet *query)
{
    // Also runs on the early returns and, after an error, only once the handler below is done.
    auto end = qScopeGuard([] { EndReport(r_qs_man_skizze_iso9692_form); });
    try {
        if (!BeginReport(ReportClassOf<Tr_qs_man_skizze_iso9692_form>(), r_qs_man_skizze_iso9692_form, nullptr, owner,
                         1, 0))
            return;
        auto *report = dynamic_cast<Tr_qs_man_skizze_iso9692_form *>(r_qs_man_skizze_iso9692_form);
        if (!report)
            return;
        report->SetDataSet(query);
        // One run without pictures gives the page total the footers print.
        report->Preparing = true;
        report->QuickRep1->Prepare();
        report->HighestPage = qMax(report->HighestPage, report->QuickRep1->PageCount());
        // Has to be off again before the report is shown, or its pages would come out without
        // pictures.
        report->Preparing = false;
        ShowReport(report->QuickRep1, 3);
    } catch (const std::exception &e) {
        HandleReportException(e);
    }
}
