/*
 * Prints one procedure qualification record, chosen by id and revision, on a single A4 detail
 * band. The constructor places the labels; addValue files each value label in m_values under a
 * name. PrintPqrDetail sets the key and runs the report, whose BeforePrint then opens the query.
 * The band's own BeforePrint follows and calls fillDetail, which finds the labels by name and
 * writes their captions. Layout and filling are therefore tied only by these names, which have to
 * match exactly.
 */
#include "welding/pqr/r_evt_pqr.h"

#include "welding/masterdata/r_qs_man_list.h"
#include "welding/pqr/u_pqr_report_texts.h"
#include "welding/shell/dm_DataModule.h"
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
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRReport.h"

#include <QDate>
#include <QScopeGuard>

// Typed as a plain QObject, so PrintPqrDetail has to cast it before it can set the key.
QObject *r_pqr_Rep = nullptr;

namespace {

// Vertical step from one row to the next; the labels are 17 high, which leaves a gap of 3.
constexpr int kRow = 20;
// The left values end at 178 + 205 = 383, just before the right labels at 390. The right values
// end at 598 + 120 = 718, which is the full width used below.
constexpr int kLabelW = 178, kValueW = 205, kRightLabel = 390, kRightValue = 598, kRightValueW = 120;

// The two columns of record data: label base, German, English, value name.
struct TRowDef
{
    // value is the name under which addValue stores the label and fillDetail later looks it up;
    // base names only the label pair.
    const char *base, *german, *english, *value;
};
const TRowDef kLeftRows[] = {
    {"PqrNr", "WPAR-Nr.:", "WPAR-Nr.:", "pqr_nr"},
    {"Regelwerk", "Regelwerk:", "Standard:", "pqr_regelwerk"},
    {"Abnahme", "Benannte Stelle:", "Designated position:", "pqr_abnahme"},
    {"TuevNr", "TÜV-Nr.:", "TÜV-Nr.:", "tuev_nr"},
    {"Halbzeug", "Erzeugnis:", "Product:", "pqr_halbzeug"},
    {"Prozess", "Schweißverfahren:", "Welding procedure:", "pqr_prozess"},
    {"Position", "Position:", "Position:", "pqr_position"},
    {"PositionGb", "Gilt für Position:", "Valid for position:", "pqr_position_gb"},
    {"Werkstoff1", "Werkstoff 1:", "Werkstoff 1:", "werkstoff1"},
    {"Werkstoff2", "Werkstoff 2:", "Werkstoff 2:", "werkstoff2"},
    {"DatumSchw", "Datum der Schweißung:", "Date of welding:", "datum_schw"},
};
const TRowDef kRightRows[] = {
    {"Status", "Status:", "State:", "pqr_status"},
    {"GueltigDurch", "Gültig durch:", "Validated by:", "gueltig_durch"},
    {"NahtTyp", "Naht-Typ:", "Weld type:", "pqr_naht_typ"},
    {"Nahtart", "Nahtart:", "Weld type:", "pqr_nahtart"},
    {"Ausfuehrung", "Ausführung:", "Shape:", "pqr_ausfuehrung"},
    {"Ausfuehrungsart", "Ausführungsart:", "Type of procedure:", "ausfuehrungsart"},
    {"Abmessung", "Abmessung:", "Dimension:", "abmessung"},
    {"Vorwaermung", "Vorwärmung (TV) (min.):", "Preheating (TV) (min.):", "vorwaermung_tv"},
    {"Zwischenlagen", "Zwischenlagen  (TZ) (max.):", "Interpass temperature:", "zwischenlagen_tz"},
    {"Revision", "Revision:", "Revision:", "pqr_revision"},
    {"RevDatum", "Erstellt am:", "Created on:", "rev_datum"},
};

// A missing or null field gives an empty text. Otherwise the date follows the format of the
// current language.
QString dateText(TField *f)
{
    if (!f || f->IsNull())
        return QString();
    return DateToStr(f->AsDateTime(), ReportFormatSettings(GetCurrentLanguage()));
}

// Zero counts as not entered: 620 prints as "620", while 0 and null leave the label empty.
QString wholeNumber(TField *f)
{
    return f && !f->IsNull() && f->AsInteger() != 0 ? QString::number(f->AsInteger()) : QString();
}

// Also draws the frames, when qrsRectangle is passed as the shape.
TQRShape *addLine(QObject *band, const QString &name, int left, int top, int width, int height,
                  TQRShapeType shape = qrsHorLine)
{
    auto *s = new TQRShape(band);
    s->setObjectName(name);
    s->Shape = shape;
    s->SetBounds(left, top, width, height);
    return s;
}

} // namespace

Tr_pqr_Rep::Tr_pqr_Rep(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("r_pqr_Rep"));
    // Both parameters are needed, because the id alone does not say which revision to print.
    pqr_QE = MakeQuery(this, QStringLiteral("pqr_QE"),
                       QStringLiteral("SELECT * FROM kv.qs_pqr WHERE pqr_id = :a_pqr_id AND pqr_revision = :a_pqr_revision"));
    if (DataMod)
        pqr_QE->SetConnection(DataMod->db_ADO);

    r_pqr_QRep = new TQuickRep(this);
    r_pqr_QRep->setObjectName(QStringLiteral("r_pqr_QRep"));
    r_pqr_QRep->Page.SetPaperSize(A4);
    r_pqr_QRep->ReportTitle = QStringLiteral("Bericht Verfahrensprüfung");
    r_pqr_QRep->DataSet = QRDataSourceOf(pqr_QE);
    // Runs at print time because the key is set after construction. The query is closed first so
    // that it is run again with the new parameters, and kooReraise lets a failed open reach the
    // handler in PrintPqrDetail.
    r_pqr_QRep->BeforePrint = [this](TQuickRep *, bool &) {
        AssignParam(pqr_QE, QStringLiteral("a_pqr_id"), pqr_id);
        AssignParam(pqr_QE, QStringLiteral("a_pqr_revision"), pqr_revision);
        pqr_QE->Close();
        OpenDataSet(pqr_QE, kooReraise);
    };

    // Has to exist before the first addValue call, which uses DetailBand1 as the parent of its
    // labels.
    DetailBand1 = new TQRBand(r_pqr_QRep, rbDetail);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    // The last row, the print date, starts at 736, so the layout below fits with about 100 to
    // spare. Added rows use up this space.
    DetailBand1->Height = 860;
    TQRBand *band = DetailBand1;
    const int full = kRightValue + kRightValueW;

    // Header: logo, heading, sheet number.
    qi_Logo = new TQRImage(band);
    qi_Logo->setObjectName(QStringLiteral("qi_Logo"));
    qi_Logo->SetBounds(0, 0, 200, 60);
    qi_Logo->Stretch = false;
    qi_Logo->Center = true;
    AddReportLabelPair(band, QStringLiteral("Heading"), "Verfahrensprüfung", "WPQR", 230, 16, 260, 26, true, 16);
    AddReportLabelPair(band, QStringLiteral("SheetNo"), "Blatt Nr.", "Sheet No.", 540, 8, 70, 17, false);
    // The record fills one band, so sheet number and sheet count are fixed texts that fillDetail
    // does not touch.
    addValue(QStringLiteral("SheetNo"), 610, 8, 20)->Caption = QStringLiteral("1");
    AddReportLabelPair(band, QStringLiteral("SheetOf"), "von", "of", 632, 8, 30, 17, false);
    addValue(QStringLiteral("SheetCount"), 664, 8, 20)->Caption = QStringLiteral("1");
    addLine(band, QStringLiteral("qs_HeaderLine"), 0, 68, full, 2);

    int top = 80;
    for (const TRowDef &r : kLeftRows) {
        AddReportLabelPair(band, QString::fromLatin1(r.base), r.german, r.english, 0, top, kLabelW, 17, true);
        addValue(QString::fromLatin1(r.value), kLabelW, top, kValueW);
        top += kRow;
    }
    // The right column starts again at the same height as the left one and keeps its own running
    // position.
    top = 80;
    for (const TRowDef &r : kRightRows) {
        AddReportLabelPair(band, QString::fromLatin1(r.base), r.german, r.english, kRightLabel, top, 205, 17, true);
        // QLatin1String makes this a comparison of text; comparing the bare char pointers would
        // compare addresses.
        const bool degrees = r.value == QLatin1String("vorwaermung_tv") || r.value == QLatin1String("zwischenlagen_tz");
        addValue(QString::fromLatin1(r.value), kRightValue, top, degrees ? 60 : kRightValueW);
        // The value is narrowed to 60 so that the unit fits behind it at an offset of 62. The unit
        // is a fixed caption under its own name.
        if (degrees)
            addValue(QString::fromLatin1(r.value) + QStringLiteral("_unit"), kRightValue + 62, top, 30)->Caption =
                QStringLiteral("°C");
        // The second dimension has no label of its own and sits 20 / 2 + 8 = 18 below the first.
        // The row therefore advances by 36 instead of 20.
        if (r.value == QLatin1String("abmessung"))
            addValue(QStringLiteral("abmessung2"), kRightValue, top + kRow / 2 + 8, kRightValueW);
        top += r.value == QLatin1String("abmessung") ? kRow * 2 - 4 : kRow;
    }

    // The table of the three processes.
    top = 80 + kRow * 12 + 10;
    addLine(band, QStringLiteral("qs_ProcessLine"), 0, top - 6, full, 2);
    AddReportLabelPair(band, QStringLiteral("ProcessTable"), "Schweißverfahren", "Welding procedure", 0, top, 300, 20,
                       true, 11);
    top += 24;
    // These value names are stems: the loop below appends 1 to 3, giving szw1, szw2 and szw3. The
    // numbered pqr_prozess labels stay distinct from the unnumbered one above.
    const struct
    {
        const char *base, *german, *english, *value;
    } processRows[] = {{"TabProzess", "Schweißverfahren:", "Welding procedure:", "pqr_prozess"},
                       {"TabSzw", "Zusatzwerkstoff:", "Filler material:", "szw"},
                       {"TabGas", "Hilfsstoff:", "Auxiliary material:", "gas"},
                       {"TabGeschw", "t/a geschweißt:", "t/a welded:", "tamass_geschw"},
                       {"TabTamass", "t/a-Maß:", "t/a dimension:", "tamass"}};
    for (const auto &r : processRows) {
        AddReportLabelPair(band, QString::fromLatin1(r.base), r.german, r.english, 0, top, kLabelW, 17, true);
        // The columns start at 178, 358 and 538. With a width of 176 the last ends at 714, inside
        // the full width of 718.
        for (int n = 1; n <= 3; ++n) {
            TQRLabel *l = addValue(QString::fromLatin1(r.value) + QString::number(n), kLabelW + (n - 1) * 180, top, 176,
                                   r.value == QLatin1String("szw") || r.value == QLatin1String("gas") ? 34 : 17);
            // addValue switches wrapping off, so it has to be switched on afterwards. Filler and
            // gas texts get a height of 34, enough for two lines, and their rows a matching step
            // of 38.
            l->WordWrap = true;
        }
        top += r.value == QLatin1String("szw") || r.value == QLatin1String("gas") ? 38 : kRow;
    }

    // Range of qualification.
    top += 10;
    // The frame runs from 496 to 566, a height of 3 * 20 + 10 = 70. The steps below bring top to
    // 570, so the next frame, drawn 4 higher, begins exactly where this one ends.
    addLine(band, QStringLiteral("qs_RangeBox"), 0, top - 4, full, 3 * kRow + 10, qrsRectangle);
    AddReportLabelPair(band, QStringLiteral("RangeBox"), "Gültigkeitsbereich", "Range of qualification", 6, top, 300,
                       20, true, 11);
    top += 24;
    AddReportLabelPair(band, QStringLiteral("RangeTamass"), "t/a-Maß:", "t/a dimension:", 6, top, kLabelW, 17, true);
    addValue(QStringLiteral("gb_tamass"), kLabelW, top, 200);
    AddReportLabelPair(band, QStringLiteral("RangeDurchm"), "Durchmesser:", "Diameter:", kRightLabel, top, 120, 17,
                       true);
    addValue(QStringLiteral("gb_durchm"), kRightLabel + 120, top, 190);
    top += kRow + 26;

    // Heat treatment.
    addLine(band, QStringLiteral("qs_HeatBox"), 0, top - 4, full, 4 * kRow + 14, qrsRectangle);
    // Is 4 * 20 + 14 = 94 high and ends at 660, just above the remarks at 666. The height does not
    // follow the rows inside, so adding a row means changing it too.
    AddReportLabelPair(band, QStringLiteral("HeatBox"), "Wärmebehandlung", "Heat treatment", 6, top, 300, 20, true,
                       11);
    top += 24;
    AddReportLabelPair(band, QStringLiteral("HeatInput"), "Wärmeeinbringung:", "Heat input:", 6, top, kLabelW, 17, true);
    addValue(QStringLiteral("pqr_gluehart"), kLabelW, top, 200);
    AddReportLabelPair(band, QStringLiteral("HeatTemp"), "Wärmebehandlung:", "Heat treatment:", kRightLabel, top, 130,
                       17, true);
    addValue(QStringLiteral("regeltemp_von"), kRightLabel + 130, top, 50);
    AddReportLabelPair(band, QStringLiteral("HeatTo"), "bis:", "to:", kRightLabel + 182, top, 30, 17, false);
    addValue(QStringLiteral("regeltemp_bis"), kRightLabel + 214, top, 50);
    addValue(QStringLiteral("regeltemp_unit"), kRightLabel + 266, top, 30)->Caption = QStringLiteral("°C");
    top += kRow;
    AddReportLabelPair(band, QStringLiteral("HoldTime"), "Haltezeit:", "Holding time:", 6, top, kLabelW, 17, true);
    addValue(QStringLiteral("haltezeit"), kLabelW, top, 60);
    addValue(QStringLiteral("haltezeit_unit"), kLabelW + 62, top, 60)->Caption = QStringLiteral("min/mm");
    AddReportLabelPair(band, QStringLiteral("Cooling"), "Abkühlung:", "Cooling:", kRightLabel, top, 130, 17, true);
    addValue(QStringLiteral("pqr_abkuehlung"), kRightLabel + 130, top, 190);
    top += kRow + 24;

    // Remarks and the print date.
    top += 8;
    AddReportLabelPair(band, QStringLiteral("Remarks"), "Bemerkung:", "Remarks:", 0, top, kLabelW, 17, true);
    // Remarks are free text, so the label takes the remaining width and wraps within a height of
    // 60. The following step of 70 keeps the print date clear of it.
    TQRLabel *remarks = addValue(QStringLiteral("bemerkung"), kLabelW, top, full - kLabelW, 60);
    remarks->WordWrap = true;
    top += 70;
    AddReportLabelPair(band, QStringLiteral("PrintDate"), "Ausdruck vom:", "Printed on:", 0, top, 110, 17, false);
    addValue(QStringLiteral("PrintDate"), 112, top, 120);

    // The query is open by now, since the report's BeforePrint comes before that of its bands.
    // Filling here instead of in the constructor is what gives the labels the record's data.
    band->BeforePrint = [this](TQRCustomBand *, bool &) {
        AdjustReportShapes(this, r_pqr_QRep, nullptr);
        // The report is named by text here, so this has to stay the same as the object name given
        // to r_pqr_QRep above.
        SetReportLogo(qi_Logo, QStringLiteral("r_pqr_QRep"), 1);
        fillDetail();
    };
}

// Creates the label and registers it under the name without the qr_ prefix. Names have to be
// unique: a second label of the same name would replace the first in m_values, and the first would
// stay unfilled.
TQRLabel *Tr_pqr_Rep::addValue(const QString &name, int left, int top, int width, int height)
{
    auto *l = new TQRLabel(DetailBand1);
    l->setObjectName(QStringLiteral("qr_") + name);
    l->SetBounds(left, top, width, height);
    // A fixed size keeps a long text from growing into the neighbouring column.
    l->AutoSize = false;
    l->WordWrap = false;
    m_values.insert(name, l);
    return l;
}

// Writes a caption for the record's values, including empty ones, so that nothing from an earlier
// fill remains. Numbers and dates use the format of the current report language.
void Tr_pqr_Rep::fillDetail()
{
    TDataSet *q = pqr_QE;
    const TFormatSettings fs = ReportFormatSettings(GetCurrentLanguage());
    auto f = [q](const QString &name) { return q->FieldByName(name); };
    // A name without a label is skipped silently, so a misspelled name shows up only as a blank on
    // the print.
    auto set = [this](const QString &name, const QString &text) {
        if (TQRLabel *l = m_values.value(name))
            l->Caption = text;
    };
    // Stored texts, printed as stored.
    for (const char *name :
         {"pqr_nr", "tuev_nr", "pqr_position", "pqr_position_gb", "pqr_naht_typ", "ausfuehrungsart", "vorwaermung_tv",
          "zwischenlagen_tz", "gueltig_durch", "abmessung", "abmessung2", "pqr_abkuehlung", "pqr_regelwerk",
          "pqr_gluehart", "pqr_prozess", "pqr_ausfuehrung", "pqr_halbzeug", "pqr_nahtart", "pqr_status", "pqr_abnahme",
          "pqr_revision"})
        set(QLatin1String(name), f(QLatin1String(name))->AsString());
    for (int n = 1; n <= 3; ++n) {
        const QString i = QString::number(n);
        set(QStringLiteral("pqr_prozess") + i, f(QStringLiteral("pqr_prozess") + i)->AsString());
        QString text;
        // The record stores the filler material as a number, which is turned into its text here;
        // the gas below is handled the same way.
        GetSzwText(f(QStringLiteral("szw") + i)->AsInteger(), text);
        set(QStringLiteral("szw") + i, text);
        // The variable is reused, so the filler text is removed before the gas is looked up.
        text.clear();
        GetGasText(f(QStringLiteral("gas") + i)->AsInteger(), true, text);
        set(QStringLiteral("gas") + i, text);
        // Null, zero or a negative value leaves the label empty, without a lone "t =" or "mm".
        const double welded = f(QStringLiteral("tamass_geschw") + i)->AsFloat();
        set(QStringLiteral("tamass_geschw") + i,
            welded > 0 ? QStringLiteral("t = ") + FloatToStrTrimmed(TkvcFloatFormat::General, 5, 1, welded, fs)
                             + QStringLiteral(" mm")
                       : QString());
        // The first process has no digit in its range columns: n = 1 reads tamass_von, n = 2 reads
        // tamass_von2. The labels are numbered throughout, so the first result still goes to
        // tamass1.
        const QString suffix = n == 1 ? QString() : i;
        const double lower = f(QStringLiteral("tamass_von") + suffix)->AsFloat();
        // One positive limit is enough to print the range, so 0 to 10 appears while 0 to 0 stays
        // blank.
        const double upper = f(QStringLiteral("tamass_bis") + suffix)->AsFloat();
        set(QStringLiteral("tamass") + i, lower > 0 || upper > 0 ? QStringLiteral("a: ") + PqrRangeText(lower, upper, fs)
                                                                      + QStringLiteral(" mm")
                                                                : QString());
    }
    // Unlike the texts copied above, these two columns hold numbers of materials, and printing
    // them directly would show the number.
    for (const char *m : {"werkstoff1", "werkstoff2"}) {
        QString text;
        GetWerkstoffText(f(QLatin1String(m))->AsInteger(), text);
        set(QLatin1String(m), text);
    }
    set(QStringLiteral("bemerkung"), f(QStringLiteral("bemerkung"))->AsString());
    // The unit is added only to a range that has text, so an unset range prints nothing at all.
    const QString range = PqrRangeText(f(QStringLiteral("gb_tamass_von"))->AsFloat(),
                                       f(QStringLiteral("gb_tamass_bis"))->AsFloat(), fs);
    set(QStringLiteral("gb_tamass"), range.isEmpty() ? QString() : range + QStringLiteral(" mm"));
    const QString diameter = PqrRangeText(f(QStringLiteral("gb_durchm_von"))->AsFloat(),
                                          f(QStringLiteral("gb_durchm_bis"))->AsFloat(), fs);
    set(QStringLiteral("gb_durchm"), diameter.isEmpty() ? QString() : diameter + QStringLiteral(" mm"));
    // Whole numbers in which 0 means not entered, hence wholeNumber and not the plain field text.
    for (const char *name : {"regeltemp_von", "regeltemp_bis", "haltezeit"})
        set(QLatin1String(name), wholeNumber(f(QLatin1String(name))));
    set(QStringLiteral("rev_datum"), dateText(f(QStringLiteral("rev_datum"))));
    set(QStringLiteral("datum_schw"), dateText(f(QStringLiteral("datum_schw"))));
    set(QStringLiteral("PrintDate"), DateToStr(QDateToDateTime(QDate::currentDate()), fs));
}

// Prints the given revision of one record. A database error during the run is reported to the user
// and does not reach the caller; other exceptions pass through.
void PrintPqrDetail(QWidget *owner, int pqrId, int revision)
{
    // Set up before BeginReport so that EndReport runs on every way out, including the early
    // returns and an exception.
    auto end = qScopeGuard([] { EndReport(r_pqr_Rep); });
    if (!BeginReport(ReportClassOf<Tr_pqr_Rep>(), r_pqr_Rep, nullptr, owner, 1, 0))
        return;
    auto *form = dynamic_cast<Tr_pqr_Rep *>(r_pqr_Rep);
    if (!form)
        return;
    // The key has to be in place before ShowReportEx, because the report's BeforePrint reads both
    // members when it opens the query.
    form->pqr_id = pqrId;
    form->pqr_revision = revision;
    try {
        ShowReportEx(form->r_pqr_QRep, nullptr, 0, {}, true, 0);
    } catch (const EDatabaseError &e) {
        // The form still exists here and can be passed along, since the guard calls EndReport only
        // when the function is left.
        ShowReportDatabaseError(e.Message(), form);
    }
}
