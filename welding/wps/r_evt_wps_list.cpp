/*
 * Lays out a list of welding procedures in code and prints it from a dataset supplied by the
 * caller. PrintWpsList creates the form, connects the dataset through SetDataSet and shows the
 * report; the bands' BeforePrint handlers then fill the captions from the current row. These
 * handlers share m_dataSet, so SetDataSet has to come before the report is shown. Fields are read
 * through small helpers that turn a missing dataset or field into an empty text or zero.
 */
#include "welding/wps/r_evt_wps_list.h"

#include "welding/wps/u_qs_report_texts.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRReport.h"

#include <QScopeGuard>

namespace {

// Height of one text line. The detail band holds two of them plus 4 units, 2 * 16 + 4 = 36, and a
// second head line runs from 56 to 72, just above the rule at 74.
constexpr int kLine = 16;

struct TColumn
{
    // Base of the object names: "nahtart" gives "ql_nahtart__de" and "ql_nahtart__en" in the
    // header and "qr_nahtart" in the detail band.
    const char *Name;
    const char *German1;
    const char *German2;
    const char *English1;
    const char *English2;
    // Each column starts where the one before it ends, for example 90 + 120 = 210, and the last
    // ends at 565 + 155 = 720, the width of the title and the header rule. Widening one column
    // means moving those after it.
    int Left, Width;
};

// The column heads, each a bilingual pair (a second line where the head has one).
const TColumn kColumns[] = {
    {"werkstoff_nr", "Werkstoff-Nr.", "", "Material no.", "", 0, 90},
    {"wps_nr", "WPS-Nr.", "", "WPS no.", "", 90, 120},
    {"nahtart", "Nahtart", "", "Weld type", "", 210, 75},
    {"prozesse", "Schweißverfahren", "", "Welding procedure", "", 285, 150},
    {"szw", "SZW", "", "Filler", "", 435, 50},
    {"waermebeh", "Wärme-", "behandlung", "Heat-", "treatment", 485, 80},
    {"geltung", "Geltungsbereich", "", "Range of qualification", "", 565, 155},
};

// Shared by all bands. A pointSize of 0 leaves the font size of the new label as it is.
TQRLabel *label(QObject *band, const QString &name, const QString &caption, int left, int top, int width,
                bool bold = false, int pointSize = 0)
{
    auto *l = new TQRLabel(band);
    l->setObjectName(name);
    l->Caption = caption;
    l->SetBounds(left, top, width, kLine);
    l->AutoSize = false;
    l->Font.setBold(bold);
    if (pointSize > 0)
        l->Font.setPointSize(pointSize);
    return l;
}

// A German label and its English partner, which the runner copies over it for English.
void labelPair(QObject *band, const QString &base, const char *german, const char *english, int left, int top,
               int width)
{
    // Both labels get the same bounds, so the language can change without moving the layout.
    label(band, QStringLiteral("ql_") + base + QStringLiteral("__de"), QString::fromUtf8(german), left, top, width,
          true);
    // The English label starts disabled; otherwise the two texts would print on top of each other.
    label(band, QStringLiteral("ql_") + base + QStringLiteral("__en"), QString::fromUtf8(english), left, top, width,
          true)
        ->Enabled = false;
}

QString text(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QLatin1String(name)) : nullptr;
    return f ? f->AsString() : QString();
}

// A null field counts as 0.0, just like a missing one, so an open range limit reaches
// FloatRangeToText as zero.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Returns 0 for a missing or null key, and the lookups in detailBeforePrint are called with that
// 0.
int key(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

Twps_list_Rep::Twps_list_Rep(QWidget *parent) : TkvcForm4QReport(parent)
{
    setObjectName(QStringLiteral("wps_list_Rep"));
    wps_list_QRep = new TQuickRep(this);
    wps_list_QRep->setObjectName(QStringLiteral("wps_list_QRep"));
    wps_list_QRep->ReportTitle = QStringLiteral("Liste der Schweißanweisungen");
    wps_list_QRep->Options = FirstPageHeader | LastPageFooter;

    ColumnHeaderBand1 = new TQRBand(wps_list_QRep, rbColumnHeader);
    ColumnHeaderBand1->setObjectName(QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->Height = 78;
    // The caption stays empty here because the title depends on the data and is set when the
    // header prints.
    ql_Title = label(ColumnHeaderBand1, QStringLiteral("qr_Title"), QString(), 0, 0, 720, true, 14);
    // The 14 point title needs more than the 16 units that label() gives.
    ql_Title->Height = 24;
    for (const TColumn &c : kColumns) {
        // The 4 units taken off the width keep a gap to the next column: a column of 90 gets a
        // label of 86.
        labelPair(ColumnHeaderBand1, QLatin1String(c.Name), c.German1, c.English1, c.Left, 40, c.Width - 4);
        // Tests the first character, so a head with one line needs an empty string in the table,
        // not nullptr. The German text alone decides whether the second pair is created.
        if (*c.German2)
            labelPair(ColumnHeaderBand1, QLatin1String(c.Name) + QStringLiteral("2"), c.German2, c.English2, c.Left,
                      40 + kLine, c.Width - 4);
    }
    auto *line = new TQRShape(ColumnHeaderBand1);
    line->setObjectName(QStringLiteral("qs_HeaderLine"));
    line->Shape = qrsHorLine;
    line->SetBounds(0, 74, 720, 2);
    ColumnHeaderBand1->BeforePrint = [this](TQRCustomBand *, bool &) { columnHeaderBeforePrint(); };

    DetailBand1 = new TQRBand(wps_list_QRep, rbDetail);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    DetailBand1->Height = 2 * kLine + 4;
    // The order must match kColumns, as the loop pairs both by position. The last column,
    // "geltung", goes to qr_durchm.
    TQRLabel **cells[] = {&qr_werkstoff_nr, &qr_wps_nr, &qr_nahtart, &qr_prozesse, &qr_szw, &qr_waermebeh, &qr_durchm};
    int i = 0;
    for (const TColumn &c : kColumns) {
        // Keeps a column added to the table from writing past the end of this array.
        if (i < int(std::size(cells))) {
            *cells[i] = label(DetailBand1, QStringLiteral("qr_") + QLatin1String(c.Name), QString(), c.Left, 2,
                              c.Width - 4);
            (*cells[i])->AutoStretch = true;
        }
        ++i;
    }
    // The loop named this label "qr_geltung" after its column; here it takes the name of its
    // member.
    qr_durchm->setObjectName(QStringLiteral("qr_durchm"));
    // Index 6 is the "geltung" column and has to follow if columns are inserted before it. The
    // label runs from 18 to 34 and so fits into the band's 36 units.
    qr_dicke = label(DetailBand1, QStringLiteral("qr_dicke"), QString(), kColumns[6].Left, 2 + kLine,
                     kColumns[6].Width - 4);
    DetailBand1->BeforePrint = [this](TQRCustomBand *, bool &) { detailBeforePrint(); };

    PageFooterBand1 = new TQRBand(wps_list_QRep, rbPageFooter);
    PageFooterBand1->setObjectName(QStringLiteral("PageFooterBand1"));
    PageFooterBand1->Height = 24;
    ql_PrintDate = label(PageFooterBand1, QStringLiteral("qr_PrintDate"), QString(), 0, 4, 300);
    ql_PageNumber = label(PageFooterBand1, QStringLiteral("qr_PageNumber"), QString(), 420, 4, 300);
    ql_PageNumber->Alignment = taRightJustify;
    PageFooterBand1->BeforePrint = [this](TQRCustomBand *, bool &) {
        FormatReportPrintDate(ql_PrintDate->Caption);
        FormatReportPageNumber(wps_list_QRep, HighestPage, 0, 0, ql_PageNumber->Caption);
    };
}

// Keeps the pointer for the handlers, so the dataset must stay alive while the report prints. The
// German report title from the constructor is replaced by one in the current language.
void Twps_list_Rep::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    wps_list_QRep->DataSet = QRDataSourceOf(dataSet);
    wps_list_QRep->ReportTitle =
        LangText(QStringLiteral("Liste der Schweißanweisungen"), QStringLiteral("List of welding procedure specifications"));
}

void Twps_list_Rep::columnHeaderBeforePrint()
{
    AdjustReportShapes(this, wps_list_QRep, &LastPenChoice);
    // The row on which the dataset stands when the header prints decides the title for the whole
    // list.
    if (text(m_dataSet, "wps_type") == kWpsStandard)
        ql_Title->Caption = LangText(QStringLiteral("Liste der Standard-Schweißanweisungen"),
                                     QStringLiteral("List of standard Welding Procedure Specifications"));
    else
        ql_Title->Caption =
            LangText(QStringLiteral("Liste Schweißanweisungen"), QStringLiteral("List of Welding Procedure Specifications"));
}

void Twps_list_Rep::detailBeforePrint()
{
    TDataSet *ds = m_dataSet;
    GetWerkstoffNr(key(ds, "werkstoff_1"), qr_werkstoff_nr->Caption);
    // Any text in the field counts as heat-treated; its content is not looked at.
    qr_waermebeh->Caption = text(ds, "wb_waermeeinbr").isEmpty() ? LangText(QStringLiteral("nein"), QStringLiteral("no"))
                                                                 : LangText(QStringLiteral("ja"), QStringLiteral("yes"));
    qr_wps_nr->Caption = text(ds, "wps_nr");
    qr_nahtart->Caption = text(ds, "nahtart");
    const int wps = key(ds, "wps_id");
    GetWpsProzesse(wps, qr_prozesse->Caption);
    GetWpsFillerUsed(wps, qr_szw->Caption);
    const TFormatSettings fs = ReportFormatSettings(ReportLanguage());
    // Diameter and thickness have a label each, so an empty diameter leaves its line blank and the
    // thickness does not move up.
    qr_durchm->Caption = FloatRangeToText(QStringLiteral("mm"), QString(), -5, number(ds, "gb_durchm_von"),
                                          number(ds, "gb_durchm_bis"), fs);
    qr_dicke->Caption = FloatRangeToText(QStringLiteral("mm"), QString(), -5, number(ds, "gb_dicke_von"),
                                         number(ds, "gb_dicke_bis"), fs);
}

void PrintWpsList(QWidget *owner, TDataSet *dataSet)
{
    QObject *report = nullptr;
    // Declared outside the try block, so EndReport also runs after the early returns and after the
    // handler below. The reference lets it see the pointer that BeginReport stores later; if none
    // was stored, it receives nullptr.
    auto end = qScopeGuard([&report] { EndReport(report); });
    try {
        if (!BeginReport(ReportClassOf<Twps_list_Rep>(), report, dataSet, owner, 1, 0))
            return;
        auto *form = dynamic_cast<Twps_list_Rep *>(report);
        if (!form)
            return;
        // Must precede ShowReportEx, as the band handlers read the dataset set here.
        form->SetDataSet(dataSet);
        form->HighestPage = 0;
        form->LastPenChoice = 0;
        ShowReportEx(form->wps_list_QRep, dataSet, -1, {}, false, 0);
    } catch (const std::exception &e) {
        // Errors derived from std::exception end here, so the caller is not told that printing
        // failed.
        HandleReportException(e);
    }
}
