/*
 * Prints one order's welding procedures on top of the shared master-list form. The constructor
 * gives the base class the column table, then reshapes the header and creates the query with its
 * fixed join. PrintAllWPS hands the run to PrintMasterList together with a callback, which
 * completes the SQL for the order, opens the query, connects it and installs the handler that
 * fills the computed cells of each row. The callback extends the text the constructor set, so it
 * relies on a newly built form: a second pass over the same form would append a second condition.
 */
#include "welding/wps/r_evt_wps_all.h"

#include "welding/wps/u_qs_report_texts.h"

#include "common/utlStdDataSets.h"
#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares an external function and
// cannot be used inside a namespace.
static void initAllWpsResources()
{
    Q_INIT_RESOURCE(w_qs_wps_auftrag);
}

QObject *evt_wps_all_Rep = nullptr;

namespace {

// The text ends within its WHERE clause so that PrintAllWPS can append a further AND; an ORDER BY
// added here would break that. Joining kv.qs_naht supplies werkstoff_1 and the auftrag_id that
// narrows the list.
const char *const kWpsSelect =
    "SELECT Kv_qs_wps.wps_nr, Kv_qs_wps.wps_type, Kv_qs_wps.nahtart, Kv_qs_wps.gb_durchm_von, Kv_qs_wps.gb_durchm_bis,"
    " Kv_qs_naht.werkstoff_1, Kv_qs_wps.gb_dicke_von, Kv_qs_wps.gb_dicke_bis, Kv_qs_wps.wps_id,"
    " Kv_qs_wps.wb_waermeeinbr FROM kv.qs_naht Kv_qs_naht, kv.qs_wps Kv_qs_wps"
    " WHERE Kv_qs_wps.wps_id = Kv_qs_naht.naht_id";

// Columns that start with nullptr get their captions from the row handler in PrintAllWPS, the
// other two name a field of the query. The second entry is also part of the label names
// ("ql_wps_nr__de") and the key for RowLabel, so a renamed column must be renamed in those lookups
// too.
const TListColumnDef kColumns[] = {
    {nullptr, "werkstoff_nr", "Werkstoff-Nr.", "Material no.", 90},
    {"wps_nr", "wps_nr", "Dokumenten-/WPS-Nr.", "Documents /WPS no.", 140},
    {"nahtart", "nahtart", "Nahtart", "Weld type", 70},
    {nullptr, "prozesse", "Schweißverfahren", "Welding procedure", 125},
    {nullptr, "szw", "SZW", "Filler", 45},
    {nullptr, "waermebehandlung", "Wärme-\nbehandlung", "Heat-\nTreatment", 80},
    {nullptr, "geltungsbereich", "Geltungsbereich", "Range of qualification", 150},
};

// The heads keep their two lines.
constexpr int kHeadTop = 34;
constexpr int kHeadHeight = 34;

} // namespace

Tevt_wps_all_Rep::Tevt_wps_all_Rep()
    : TMasterListReport("Liste über alle existierenden Schweißanweisungen   ",
                        "List of all existing Welding Procedure Specifications", kColumns)
{
    initAllWpsResources();
    setObjectName(QStringLiteral("evt_wps_all_Rep"));
    QuickRep1->ReportTitle = QStringLiteral("Liste über alle existierenden WPS");
    auto *header = QuickRep1->findChild<TQRBand *>(QStringLiteral("PageHeaderBand1"));
    if (header) {
        // The band reaches 34 + 34 + 6 = 74. The rule below the heads starts at 70 and is 2 high,
        // which leaves 2 units under it.
        header->Height = kHeadTop + kHeadHeight + 6;
        for (const TListColumnDef &c : kColumns)
            for (const char *lang : {"__de", "__en"})
                if (auto *l = header->findChild<TQRLabel *>(QStringLiteral("ql_") + QLatin1String(c.Name)
                                                           + QLatin1String(lang)))
                    l->SetBounds(l->Left, kHeadTop, l->Width, kHeadHeight);
        // The title's descenders keep their room.
        for (const char *lang : {"__de", "__en"})
            if (auto *title = header->findChild<TQRLabel *>(QStringLiteral("ql_Title") + QLatin1String(lang)))
                title->SetBounds(title->Left, 0, title->Width, 26);
        if (auto *line = header->findChild<TQRShape *>(QStringLiteral("qs_HeaderLine")))
            line->SetBounds(line->Left, kHeadTop + kHeadHeight + 2, line->Width, 2);
        // LastPenChoice is passed by address, so the choice outlives the single header and is
        // still known on the next page.
        header->BeforePrint = [this](TQRCustomBand *, bool &) { AdjustReportShapes(this, QuickRep1, &LastPenChoice); };
    }
    wps_QE = MakeQuery(this, QStringLiteral("wps_QE"), QString::fromUtf8(kWpsSelect));
}

void PrintAllWPS(QWidget *owner, int auftragId)
{
    PrintMasterList(ReportClassOf<Tevt_wps_all_Rep>(), evt_wps_all_Rep, owner, nullptr, 0,
                    [auftragId](TMasterListReport *form) {
                        // The cast holds because the class passed to PrintMasterList above is this
                        // same report.
                        auto *report = static_cast<Tevt_wps_all_Rep *>(form);
                        report->HighestPage = 0;
                        report->LastPenChoice = 0;
                        // wps_QE is declared as a plain TDataSet, and the SQL text is reached
                        // through the query class. For order 57 the statement then ends in " AND
                        // Kv_qs_naht.auftrag_id=57".
                        auto *query = static_cast<TmmADOQuery *>(report->wps_QE);
                        // The order id is an integer: no text of the user reaches the statement.
                        query->SetSQLText(query->SQLText() + QStringLiteral(" AND Kv_qs_naht.auftrag_id=")
                                          + QString::number(auftragId));
                        // The statement must be complete by now, and the query is opened before
                        // the report is connected to it.
                        OpenDataSet(query, kooReraise);
                        report->SetDataSet(query);
                        const TFormatSettings fs = ReportFormatSettings(GetCurrentLanguage());
                        TDataSet *rows = query;
                        auto label = [report](const char *name) { return report->RowLabel(QLatin1String(name)); };
                        // The labels are looked up once per run; the row handler then just writes
                        // their captions.
                        TQRLabel *material = label("werkstoff_nr"), *processes = label("prozesse"),
                                 *filler = label("szw"), *heat = label("waermebehandlung"),
                                 *range = label("geltungsbereich");
                        // Captures by value, since the locals of this callback end with it while
                        // the handler stays on the band and runs for each row.
                        report->DetailBand1->BeforePrint = [=](TQRCustomBand *, bool &) {
                            auto number = [rows](const char *name) {
                                return rows->FieldByName(QLatin1String(name))->AsFloat();
                            };
                            const int wpsId = rows->FieldByName(QStringLiteral("wps_id"))->AsInteger();
                            GetWerkstoffNr(rows->FieldByName(QStringLiteral("werkstoff_1"))->AsInteger(),
                                           material->Caption);
                            GetWpsProzesse(wpsId, processes->Caption);
                            GetWpsFillerUsed(wpsId, filler->Caption);
                            // German in both languages, as the filler's "mit" / "ohne".
                            heat->Caption =
                                rows->FieldByName(QStringLiteral("wb_waermeeinbr"))->AsString().isEmpty()
                                    ? QStringLiteral("nein")
                                    : QStringLiteral("ja");
                            const QString diameter =
                                FloatRangeToText(QStringLiteral("mm"), QStringLiteral("Ø  "), -5,
                                                 number("gb_durchm_von"), number("gb_durchm_bis"), fs);
                            const QString thickness = FloatRangeToText(QStringLiteral("mm"), QString(), -5,
                                                                       number("gb_dicke_von"), number("gb_dicke_bis"), fs);
                            // Without a thickness no line break is added. With a thickness but an
                            // empty diameter the text starts with the break, so the thickness
                            // still stands on the second line.
                            range->Caption = thickness.isEmpty() ? diameter : diameter + QLatin1Char('\n') + thickness;
                        };
                    });
}
