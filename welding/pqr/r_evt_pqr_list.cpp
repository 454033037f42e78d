/*
 * Prints the procedure records of a given dataset as a ruled landscape table. PrintPqrList creates
 * the form through the report runner, binds the dataset, runs the report once to count its pages
 * and then shows it. The constructor builds the bands and one label per entry of kColumns, kept by
 * name in m_cells. For each record the detail band calls fillRow, which writes these labels from
 * the dataset's current row, looks up materials and fillers, and sizes the band to the cell with
 * the most lines. SetDataSet has to run before the first pass, since fillRow does nothing without
 * a dataset.
 */
#include "welding/pqr/r_evt_pqr_list.h"

#include "welding/masterdata/r_qs_man_list.h"
#include "welding/pqr/u_pqr_report_texts.h"
#include "welding/wps/u_qs_report_texts.h"

#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDB.h"
#include "common2/adodb/mmADOQuery.h"
#include "welding/shell/dm_DataModule.h"
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRReport.h"

#include <QDate>
#include <QScopeGuard>

QObject *evt_pqr_list_Rep = nullptr;

namespace {

constexpr int kLine = 18;

// The columns: cell name, width, header lines (German, English).
struct TColumnDef
{
    // The key in m_cells and the ending of the object names. fillRow addresses the cells by it, so
    // a rename has to be made there as well.
    const char *name;
    int width;
    const char *german, *english;
};
// The order here is the order on the page. The widths add up to 1034, just inside the right edge
// of the logo at 1040, and a carriage return in a header text starts a new line.
const TColumnDef kColumns[] = {
    {"pqr_nr", 70, "WPQR-Nr.", "WPQR no."},
    {"rev_datum", 62, "Erstellt am", "Created on"},
    {"product", 92, "Erzeugnis\rAbmess. [mm]", "Product\rDimensions. [mm]"},
    {"seam", 70, "Nahttyp", "Weld type"},
    {"materials", 132, "Werkstoff an Werkstoff\rWerkstoffgruppe an Werkstoffgruppe",
     "Material to material\rMaterial group to material group"},
    {"processes", 58, "Schweiß- verfahren", "Welding process"},
    {"fillers", 136, "Schweißzusatz\rHersteller-/ DIN EN-Bez.", "Filler material\rManu. / DIN EN designation."},
    {"prftemp", 40, "Prüf-\rtemp.", "testing-\rtemp."},
    {"tvtz", 40, "TV\rTZ [°C]", "TV\rTZ [°C]"},
    {"bemerkung", 90, "Bemerkungen", "Remarks"},
    {"pqr_position_gb", 50, "Schweiß- position", "Welding position"},
    {"range", 110, "Geltungsbereich\rAbmessung [mm]", "Range of qualification\rDimension [mm]"},
    {"wb", 26, "WB", "HT"},
    {"pqr_status", 58, "Status", "State"},
};

QString translated(TDataSet *ds, const char *column, const char *category)
{
    // Stays empty unless TranslateBegriff fills it. Language 9 selects English, any other language
    // German.
    QString text;
    TranslateBegriff(ds->FieldByName(QLatin1String(column))->AsString(), QLatin1String(category),
                     GetCurrentLanguage() == 9 ? QStringLiteral("EN") : QStringLiteral("DE"), nullptr, text);
    return text;
}

// The filler row's trade name, EN designation and material number.
TPqrFillerText fillerText(int szwId, int gasId)
{
    TPqrFillerText t;
    // A process without a filler gives an empty entry and costs no query. Its gas is not looked up
    // either: szwId 0 with gasId 5 returns no gas text. An id that has no row in the table ends
    // the same way below.
    if (szwId <= 0)
        return t;
    // Each call opens its own query, so a record with three fillers runs three of them, in both
    // the counting pass and the shown one.
    TmmADOQuery q;
    if (DataMod)
        q.SetConnection(DataMod->db_ADO);
    q.SetSQLText(QStringLiteral("SELECT herstellerbez, werkstoff_nr, din_bezeichnung FROM kv.qs_szw WHERE szw_id = :id"));
    q.Parameters().ParamByName(QStringLiteral("id"))->SetValue(szwId);
    q.Open();
    if (q.Eof())
        return t;
    t.TradeName = q.FieldByName(QStringLiteral("herstellerbez"))->AsString();
    t.MaterialNo = q.FieldByName(QStringLiteral("werkstoff_nr"))->AsString();
    t.Designation = q.FieldByName(QStringLiteral("din_bezeichnung"))->AsString();
    if (gasId > 0)
        GetGasText(gasId, true, t.GasText);
    return t;
}

} // namespace

Tevt_pqr_list_Rep::Tevt_pqr_list_Rep(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("evt_pqr_list_Rep"));
    evt_pqr_list_QRep = new TQuickRep(this);
    evt_pqr_list_QRep->setObjectName(QStringLiteral("evt_pqr_list_QRep"));
    evt_pqr_list_QRep->Page.SetPaperSize(A4);
    evt_pqr_list_QRep->Page.Orientation = poLandscape;
    evt_pqr_list_QRep->ReportTitle = QStringLiteral("Liste der Verfahrensprüfungen");

    auto *header = new TQRBand(evt_pqr_list_QRep, rbPageHeader);
    header->setObjectName(QStringLiteral("PageHeaderBand1"));
    header->Height = 50;
    qi_Logo = new TQRImage(header);
    qi_Logo->setObjectName(QStringLiteral("qi_Logo"));
    qi_Logo->SetBounds(880, 0, 160, 46);
    qi_Logo->Center = true;
    AddReportLabelPair(header, QStringLiteral("Title"), "Verfahrensprüfungsliste, Stand: ",
                       "List of WPQRs, current as of:", 0, 10, 330, 22, true, 13);
    auto *date = new TQRLabel(header);
    date->setObjectName(QStringLiteral("qr_Date"));
    date->SetBounds(334, 10, 200, 22);
    date->AutoSize = false;
    date->Font.setBold(true);
    date->Font.setPointSize(13);
    date->Caption = DateToStr(QDateToDateTime(QDate::currentDate()), ReportFormatSettings(GetCurrentLanguage()));

    auto *columns = new TQRBand(evt_pqr_list_QRep, rbColumnHeader);
    columns->setObjectName(QStringLiteral("ColumnHeaderBand1"));
    columns->Height = 3 * kLine + 6;
    DetailBand1 = new TQRBand(evt_pqr_list_QRep, rbDetail);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    DetailBand1->Height = kLine + 1;
    // The running left edge from which the header label, the vertical rule and the cell of a
    // column are all placed, so they stay aligned when a width changes. The cell is set in by two
    // pixels on either side to keep clear of the rules.
    int left = 0;
    for (const TColumnDef &c : kColumns) {
        AddReportLabelPair(columns, QString::fromLatin1(c.name), c.german, c.english, left, 2, c.width - 3, 3 * kLine,
                           true, 7);
        auto *vline = new TQRShape(DetailBand1);
        vline->setObjectName(QStringLiteral("qs_V_") + QLatin1String(c.name));
        vline->Shape = qrsVertLine;
        vline->SetBounds(left, 0, 1, kLine + 1);
        auto *cell = new TQRLabel(DetailBand1);
        cell->setObjectName(QStringLiteral("qr_") + QLatin1String(c.name));
        cell->SetBounds(left + 2, 0, c.width - 4, kLine);
        cell->AutoSize = false;
        cell->WordWrap = false;
        cell->Font.setPointSize(7);
        m_cells.insert(QLatin1String(c.name), cell);
        left += c.width;
    }
    // Each column draws only the rule on its left, so the last one needs this extra rule on its
    // right, at 1033.
    auto *closing = new TQRShape(DetailBand1);
    closing->setObjectName(QStringLiteral("qs_V_end"));
    closing->Shape = qrsVertLine;
    closing->SetBounds(left - 1, 0, 1, kLine + 1);
    auto *headerLine = new TQRShape(columns);
    headerLine->setObjectName(QStringLiteral("qs_HeaderLine"));
    headerLine->Shape = qrsHorLine;
    headerLine->SetBounds(0, 3 * kLine + 3, left, 2);
    auto *bottom = new TQRShape(DetailBand1);
    bottom->setObjectName(QStringLiteral("qs_BottomLine"));
    bottom->Shape = qrsHorLine;
    bottom->SetBounds(0, kLine - 1, left, 1);
    columns->BeforePrint = [this](TQRCustomBand *, bool &) { AdjustReportShapes(this, evt_pqr_list_QRep, nullptr); };

    auto *footer = new TQRBand(evt_pqr_list_QRep, rbPageFooter);
    footer->setObjectName(QStringLiteral("PageFooterBand1"));
    footer->Height = 24;
    ql_qrl_PageNumber__de = new TQRLabel(footer);
    ql_qrl_PageNumber__de->setObjectName(QStringLiteral("ql_qrl_PageNumber__de"));
    ql_qrl_PageNumber__de->SetBounds(0, 4, 300, 17);
    footer->BeforePrint = [this](TQRCustomBand *, bool &) {
        // Both values are 0 during the counting pass and are set by PrintPqrList after it. Taking
        // the larger one keeps the printed total from dropping.
        HighestPage = std::max(HighestPage, TotalPages);
        FormatReportPageNumber(evt_pqr_list_QRep, HighestPage, 0, 0, ql_qrl_PageNumber__de->Caption);
    };

    evt_pqr_list_QRep->BeforePrint = [this](TQuickRep *, bool &) {
        SetReportLogo(qi_Logo, QStringLiteral("evt_pqr_list_QRep"), 1);
    };
    DetailBand1->BeforePrint = [this](TQRCustomBand *, bool &) { fillRow(); };
}

void Tevt_pqr_list_Rep::SetDataSet(TDataSet *dataSet)
{
    // The stored pointer and the report's source must refer to the same dataset: the report moves
    // through the records, and fillRow reads whatever row is current.
    m_dataSet = dataSet;
    evt_pqr_list_QRep->DataSet = QRDataSourceOf(dataSet);
}

void Tevt_pqr_list_Rep::fillRow()
{
    TDataSet *ds = m_dataSet;
    if (!ds)
        return;
    const TFormatSettings fs = ReportFormatSettings(GetCurrentLanguage());
    auto f = [ds](const char *name) { return ds->FieldByName(QLatin1String(name)); };
    // Every name used here has to exist in kColumns, because an unknown one gives a null label
    // that is then dereferenced.
    auto set = [this](const char *name, const QString &text) { m_cells.value(QLatin1String(name))->Caption = text; };

    set("pqr_nr", PqrListNumberText(f("pqr_nr")->AsString()));
    set("rev_datum", f("rev_datum")->IsNull() ? QString() : DateToStr(f("rev_datum")->AsDateTime(), fs));
    set("pqr_status", translated(ds, "pqr_status", "K_PQR_STATUS"));
    set("product", PqrProductText(translated(ds, "pqr_halbzeug", "K_PQR_HALBZEUG"), f("abmessung")->AsString(),
                                  f("abmessung2")->AsString()));
    set("seam", translated(ds, "pqr_naht_typ", "K_PQR_NAHT_TYP") + QLatin1Char('\r')
                    + translated(ds, "pqr_nahtart", "K_PQR_NAHTART"));

    QString materials;
    const int m1 = f("werkstoff1")->AsInteger(), m2 = f("werkstoff2")->AsInteger();
    for (const int m : {m1, m2}) {
        // The same material on both sides is printed once: with m1 and m2 both 12, the first pass
        // writes it and the second is skipped because the text is no longer empty. Ids of zero or
        // less count as no material.
        if (m <= 0 || (m == m2 && m2 == m1 && !materials.isEmpty()))
            continue;
        QString designation, number, group;
        GetWerkstoffData(m, designation, number, group);
        if (!materials.isEmpty())
            materials += QLatin1Char('\r');
        // Each material takes two lines, the designation with its group in brackets and then the
        // number, so two different materials need four lines.
        materials += designation + QStringLiteral(" ( ") + group + QStringLiteral(" )") + QLatin1Char('\r') + number;
    }
    set("materials", materials);

    TPqrFillerText fillers[3];
    QString processes[3];
    for (int n = 0; n < 3; ++n) {
        // The field names count from 1 and the arrays from 0: fillers[0] comes from szw1 and gas1,
        // processes[0] from pqr_prozess1.
        const QString i = QString::number(n + 1);
        fillers[n] = fillerText(ds->FieldByName(QStringLiteral("szw") + i)->AsInteger(),
                                ds->FieldByName(QStringLiteral("gas") + i)->AsInteger());
        processes[n] = ds->FieldByName(QStringLiteral("pqr_prozess") + i)->AsString();
    }
    // The same two flags go to the filler text first and then to the process and range texts, so
    // anything the filler text writes into them reaches the other two columns. The order of these
    // calls therefore matters.
    bool three[2] = {false, false};
    set("fillers", PqrFillerColumnText(fillers, three));
    set("processes", PqrProcessColumnText(processes, three));
    set("prftemp", f("prftemp")->AsString());
    set("tvtz", f("vorwaermung_tv")->AsString() + QLatin1Char('\r') + f("zwischenlagen_tz")->AsString());
    set("bemerkung", f("bemerkung")->AsString());
    set("pqr_position_gb", f("pqr_position_gb")->AsString());
    TPqrThicknessInput in;
    in.SeamKind = f("pqr_nahtart")->AsString();
    in.Process2 = processes[1];
    in.Process3 = processes[2];
    // The first pair has no number in its field names, so the names are listed instead of being
    // built from the index as above.
    const char *tested[3][2] = {{"tamass_von", "tamass_bis"}, {"tamass_von2", "tamass_bis2"}, {"tamass_von3", "tamass_bis3"}};
    for (int n = 0; n < 3; ++n)
        for (int k = 0; k < 2; ++k)
            in.Tested[n][k] = f(tested[n][k])->AsFloat();
    in.RangeLower = f("gb_tamass_von")->AsFloat();
    in.RangeUpper = f("gb_tamass_bis")->AsFloat();
    in.DiameterLower = f("gb_durchm_von")->AsFloat();
    in.DiameterUpper = f("gb_durchm_bis")->AsFloat();
    set("range", PqrThicknessColumnText(in, three, fs));
    set("wb", f("wb_jn")->AsString() == QLatin1String("1") ? QStringLiteral("V") : QStringLiteral("U"));

    // The row is as high as its tallest cell; lines and labels follow.
    int lines = 1;
    // If the tallest cell has four lines, the cells become 72 high, the band and the vertical
    // rules 73, and the bottom line moves to 71. The count starts at one, so an empty row keeps a
    // line's height.
    for (const TColumnDef &c : kColumns)
        lines = std::max(lines, PqrLineCount(m_cells.value(QLatin1String(c.name))->Caption));
    for (TQRLabel *cell : m_cells)
        cell->Height = lines * kLine;
    DetailBand1->Height = lines * kLine + 1;
    // The vertical rules grow, while the bottom line, the only other shape in this band, keeps its
    // thickness and is moved. All this is set anew for each record, so a short row after a tall
    // one shrinks again.
    for (TQRShape *s : DetailBand1->findChildren<TQRShape *>())
        if (s->Shape == qrsVertLine)
            s->Height = lines * kLine + 1;
        else
            s->Top = lines * kLine - 1;
}

void PrintPqrList(QWidget *owner, TDataSet *dataSet)
{
    // Runs after the catch block as well, so an error is handled before the report is ended.
    auto end = qScopeGuard([] { EndReport(evt_pqr_list_Rep); });
    try {
        if (!BeginReport(ReportClassOf<Tevt_pqr_list_Rep>(), evt_pqr_list_Rep, dataSet, owner, 1, 0))
            return;
        auto *form = dynamic_cast<Tevt_pqr_list_Rep *>(evt_pqr_list_Rep);
        if (!form)
            return;
        form->SetDataSet(dataSet);
        // One pass to learn the number of pages for "page n of m".
        form->evt_pqr_list_QRep->Prepare();
        // The footers print the total from the first page on, so it has to be stored between the
        // counting pass and the shown one.
        form->TotalPages = form->evt_pqr_list_QRep->PageCount();
        form->HighestPage = form->TotalPages;
        ShowReportEx(form->evt_pqr_list_QRep, dataSet, 0, {}, true, 0);
    } catch (const std::exception &e) {
        HandleReportException(e);
    }
}
