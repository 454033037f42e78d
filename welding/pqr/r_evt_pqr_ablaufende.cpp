/*
 * Builds and prints a list of the procedure records whose validity has ended or ends within a
 * month. PrintPqrAblaufende has the report runner create the form, whose constructor lays out the
 * bands and attaches the query, and then shows the report. The query is opened only when a print
 * run starts, because its date limit is worked out at that moment. The cells bound to query fields
 * fill themselves, while the status cell is written by the detail band's handler from the current
 * row.
 */
#include "welding/pqr/r_evt_pqr_ablaufende.h"

#include "welding/masterdata/r_qs_man_list.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/wps/u_qs_report_texts.h"

#include "common/utlStdDataSets.h"
#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlDateUtils.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRReport.h"

#include <QScopeGuard>

QObject *pqr_ablaufende_Rep = nullptr;
// Read in the constructor for the date in the title and again at the start of a print run for the
// limit, so a replacement has to be set before the form is created.
std::function<QDate()> Tpqr_ablaufende_Rep::Today = [] { return QDate::currentDate(); };

namespace {

struct TColumnDef
{
    // A null field marks a column without a bound field; it gets a plain label that code fills.
    const char *name, *field;
    int width;
    const char *german, *english;
};
const TColumnDef kColumns[] = {
    {"PqrNr", "pqr_nr", 120, "WPAR-Nr.", "WPAR no."},
    {"Revision", "pqr_revision", 60, "Revision", "Revision"},
    {"Datum", "rev_datum", 80, "Datum", "Date"},
    {"Status", nullptr, 90, "Status", "State"},
    {"GueltigBis", "datum_gueltig", 80, "Gültig bis", "Valid until"},
    {"TuevNr", "tuev_nr", 100, "TÜV-Nr.", "TÜV no."},
    {"Prozess", "pqr_prozess", 180, "Schweißverfahren", "Welding procedure"},
};

} // namespace

Tpqr_ablaufende_Rep::Tpqr_ablaufende_Rep(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("pqr_ablaufende_Rep"));
    pqr_QE = MakeQuery(this, QStringLiteral("pqr_QE"),
                       QStringLiteral("SELECT pqr_nr, pqr_revision, pqr_status, rev_datum, datum_gueltig, tuev_nr,"
                                      " interne_nr, kunde, pqr_prozess FROM kv.qs_pqr WHERE datum_gueltig < :a_datum"));
    if (DataMod)
        pqr_QE->SetConnection(DataMod->db_ADO);
    pqr_ablaufende_QRep = new TQuickRep(this);
    pqr_ablaufende_QRep->setObjectName(QStringLiteral("pqr_ablaufende_QRep"));
    pqr_ablaufende_QRep->Page.SetPaperSize(A4);
    pqr_ablaufende_QRep->ReportTitle = QStringLiteral("Liste der ablaufenden Verfahrensprüfungen");
    IQRDataSource *source = QRDataSourceOf(pqr_QE);
    pqr_ablaufende_QRep->DataSet = source;
    pqr_ablaufende_QRep->BeforePrint = [this](TQuickRep *, bool &) {
        // The limit is today plus one month and the query compares with "less than": with today at
        // 15 March, a record valid until 14 April is listed and one valid until 15 April is not.
        const QDate limit = DateTimeToQDateTime(IncDateYMD(0, 1, 0, QDateToDateTime(Today()))).date();
        // Bound as a date (a date number would compare as a plain number).
        AssignParam(pqr_QE, QStringLiteral("a_datum"), QDateTime(limit, QTime(0, 0)));
        // A query still open from an earlier run is closed first, so that the new limit takes
        // effect.
        pqr_QE->Close();
        OpenDataSet(pqr_QE, kooReraise);
    };

    const TFormatSettings fs = ReportFormatSettings(GetCurrentLanguage());
    auto *title = new TQRBand(pqr_ablaufende_QRep, rbTitle);
    title->setObjectName(QStringLiteral("TitleBand1"));
    title->Height = 36;
    AddReportLabelPair(title, QStringLiteral("Title"), "ablaufende Verfahrensprüfungen", "Expiring WPQR", 0, 6, 400, 24,
                       true, 14);
    auto *date = new TQRLabel(title);
    date->setObjectName(QStringLiteral("qr_Today"));
    date->SetBounds(560, 10, 150, 20);
    date->AutoSize = false;
    date->Alignment = taRightJustify;
    date->Caption = DateToStr(QDateToDateTime(Today()), fs);
    title->BeforePrint = [this](TQRCustomBand *, bool &) { AdjustReportShapes(this, pqr_ablaufende_QRep, nullptr); };

    auto *columns = new TQRBand(pqr_ablaufende_QRep, rbColumnHeader);
    columns->setObjectName(QStringLiteral("ColumnHeaderBand1"));
    columns->Height = 22;
    auto *detail = new TQRBand(pqr_ablaufende_QRep, rbDetail);
    detail->setObjectName(QStringLiteral("DetailBand1"));
    detail->Height = 18;
    int left = 0;
    // Header label and cell of a column share left edge and width, and left moves on by the full
    // column width: 0, 120, 180, 260 and so on up to 710, which is then the length of the header
    // line. The four pixels taken off each width keep neighbouring texts apart.
    for (const TColumnDef &c : kColumns) {
        AddReportLabelPair(columns, QString::fromLatin1(c.name), c.german, c.english, left, 2, c.width - 4, 17, true);
        TQRCustomLabel *cell = nullptr;
        if (c.field) {
            auto *t = new TQRDBText(detail);
            t->DataSet = source;
            t->DataField = QLatin1String(c.field);
            // Matches rev_datum and datum_gueltig, which then print in the short date format of
            // the report language.
            if (QLatin1String(c.field).contains(QLatin1String("datum")))
                t->Mask = fs.ShortDateFormat;
            cell = t;
        } else {
            qr_Status = new TQRLabel(detail);
            cell = qr_Status;
        }
        cell->setObjectName(QStringLiteral("qr_") + QLatin1String(c.name));
        cell->SetBounds(left, 1, c.width - 4, 17);
        cell->AutoSize = false;
        left += c.width;
    }
    auto *line = new TQRShape(columns);
    line->setObjectName(QStringLiteral("qs_HeaderLine"));
    line->Shape = qrsHorLine;
    line->SetBounds(0, 19, left, 2);
    detail->BeforePrint = [this](TQRCustomBand *, bool &) {
        // The record holds a status code, so its text is looked up for each row; language 9 gives
        // English and every other one German.
        TranslateBegriff(pqr_QE->FieldByName(QStringLiteral("pqr_status"))->AsString(), QStringLiteral("K_PQR_STATUS"),
                         GetCurrentLanguage() == 9 ? QStringLiteral("EN") : QStringLiteral("DE"), nullptr,
                         qr_Status->Caption);
    };

    auto *footer = new TQRBand(pqr_ablaufende_QRep, rbPageFooter);
    footer->setObjectName(QStringLiteral("PageFooterBand1"));
    footer->Height = 24;
    ql_qrl_PageNumber__de = new TQRLabel(footer);
    ql_qrl_PageNumber__de->setObjectName(QStringLiteral("ql_qrl_PageNumber__de"));
    ql_qrl_PageNumber__de->SetBounds(0, 4, 300, 17);
    footer->BeforePrint = [this](TQRCustomBand *, bool &) {
        FormatReportPageNumber(pqr_ablaufende_QRep, PageCounter, 0, 0, ql_qrl_PageNumber__de->Caption);
    };
}

void PrintPqrAblaufende(QWidget *owner)
{
    // Declared outside the try block, so the report is ended after a failure has been handled and
    // also on the early returns. The lambda reads the global only at that point, not here, where
    // the form does not exist yet.
    auto end = qScopeGuard([] { EndReport(pqr_ablaufende_Rep); });
    try {
        if (!BeginReport(ReportClassOf<Tpqr_ablaufende_Rep>(), pqr_ablaufende_Rep, nullptr, owner, 1, 0))
            return;
        auto *form = dynamic_cast<Tpqr_ablaufende_Rep *>(pqr_ablaufende_Rep);
        if (!form)
            return;
        ShowReportEx(form->pqr_ablaufende_QRep, nullptr, 0, {}, true, 0);
    } catch (const std::exception &e) {
        HandleReportException(e);
    }
}
