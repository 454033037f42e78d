/*
 * Lays out one welding procedure specification on A4 portrait and prints it, in an ISO layout or,
 * with m_own set, an extended one. The constructor creates the queries, bands and labels once.
 * Each run then starts in beforePrint, which points both queries at WpsId and opens them, after
 * which the band handlers fill captions: title and summary from the WPS row, detail once per pass.
 * Building and printing meet through object names, and translation works through tags, so a
 * renamed label or changed tag breaks its link without an error. FillWpsReport must set WpsId
 * before ShowReport.
 */
#include "welding/wps/r_tz_wps_iso15609_1.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/wps/u_qs_report_texts.h"

#include "common/utlOleBlob.h"
#include "common/utlStdDataSets.h"
#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/ADODB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRReport.h"

#include <QScopeGuard>
#include <algorithm>
#include <memory>

// The report instance of PrintWpsIso15609_1: BeginReport fills it, and the scope guard there hands
// it to EndReport when the function is left.
QObject *rpt_tz_wps_iso15609_1 = nullptr;

namespace {

// The English captions of the labelled design texts of this layout.
const TrecTransl kIsoCaptions[] = {
    {100, "Welding Procedure Specification (WPS)"},
    {110, "Order:"},
    {111, "Welding Procedure Specification:"},
    {112, "WPQR No.:"},
    {113, "Manufacturer:"},
    {114, "Mode of metal transfer:"},
    {115, "Joint Type and Weld Type:"},
    {120, "Customer:"},
    {121, "Method of Preparation and Cleaning:"},
    {122, "Parent Metal Designation:"},
    {123, "Material thickness:"},
    {124, "Outside Diameter:"},
    {125, "Welding Position:"},
    {200, "Joint Design"},
    {201, "Welding Sequences"},
    {202, "Dimensions"},
    {300, "Welding Details"},
    {310, "Run"},
    {311, nullptr},
    {320, "Welding"},
    {321, "Process"},
    {330, "Size of"},
    {331, "Filler"},
    {332, "Material"},
    {340, "Current"},
    {350, "Voltage"},
    {360, "Type of"},
    {361, "curent/"},
    {362, "Polarity"},
    {370, "Wire Feed"},
    {371, "Speed"},
    {380, "Run out"},
    {381, "length/Travel"},
    {382, "Speed"},
    {390, "Heat"},
    {391, "input"},
    {401, "Filler material designation and make:"},
    {402, "Any Special Backing or Drying:"},
    {403, "Designation Gas/Flux:"},
    {404, "-Shielding:"},
    {405, "-Backing:"},
    {406, "Gas Flow Rate:"},
    {407, "-Shielding:"},
    {408, "-Backing:"},
    {410, "Tungsten Electrode Type/Size:"},
    {411, "Details of Back Gouging:"},
    {412, "Details of Backing:"},
    {413, "Preheat Temperature:"},
    {414, "Interpass Temperature:"},
    {415, "Post-heating:"},
    {416, "Post-Weld Heat treatment and/or Ageing:"},
    {417, "Time, Temperatur, Method:"},
    {418, "Heating and Cooling Rates:"},
    {450, "Other information:"},
    {460, "Manufacturer"},
    {461, "name, signature, date"},
};

// The columns of the WPS query; the own layout also reads the order key.
const char *const kWpsColumns =
    "SELECT A.auftrags_nr, A.kennwort, A.kunde, W.wps_id, W.wps_nr, W.revision, W.wps_type, W.markiert_jn,"
    " W.pqr_id, W.nahtart, W.nahtvorbereit, W.wurzelbearb, W.nahtoberflbearb, W.abnahmevorschr, W.abnahmegesell,"
    " W.schweisserprf, W.verfahrensprf, W.bewertungsgr, W.ausfuehrung, W.wolframelektr, W.gb_durchm_von,"
    " W.gb_durchm_bis, W.gb_dicke_von, W.gb_dicke_bis, W.wps_status, W.arbeitsprf_jn, W.verwendung,"
    " W.erstellt_durch, W.erstellt_am, W.geprueft_durch, W.geprueft_am, W.dokument_nr, W.skizze_1_id,"
    " W.sklage_id, W.abm_a, W.abm_b, W.abm_c, W.abm_d, W.abm_e, W.abm_f, W.abm_g, W.abm_h, W.abm_i, W.abm_j,"
    " W.wb_tempverlauf, W.wb_vw_waermeeinbr, W.wb_vw_temp_von, W.wb_vw_temp_bis, W.wb_vw_zeit, W.wb_vw_ueberw,"
    " W.wb_zl_temp_von, W.wb_zl_temp_bis, W.wb_zl_ueberw, W.wb_za_temp_von, W.wb_za_temp_bis, W.wb_za_haltezeit,"
    " W.wb_za_ueberw, W.wb_waermeeinbr, W.wb_temp, W.wb_temp_plus, W.wb_temp_minus, W.wb_haltezeit, W.wb_ueberw,"
    " W.wb_aufheizrate_jn, W.wb_aufheizrate, W.wb_abkuehl_verz_jn, W.wb_abkuehl_bis, W.wb_abkuehlrate,"
    " W.wb_abkuehl_luft_jn, W.wb_abschrecken_jn, W.wb_wassergluehen, W.skizze_bemerkung, W.wps_bemerkung,"
    " W.pqr_nr, W.hersteller, W.weitere_info, N.eingabedatum, N.naht_nr, N.werkstoff_1, N.werkstoff_2,"
    " N.durchmesser_1, N.durchmesser_2, N.wanddicke_1, N.wanddicke_2, N.plattierung_1, N.plattierung_2,"
    " N.teil_halbzeug_1, N.teil_halbzeug_2";
// Ends inside the WHERE clause on purpose: beforePrint appends " AND W.wps_id=...", so an ORDER BY
// or a closing semicolon here would break the statement. The joins are inner, so a WPS without its
// seam or order row yields no record.
const char *const kWpsFrom = " FROM kv.qs_auftr A, kv.qs_naht N, kv.qs_wps W"
                             " WHERE W.naht_id = N.naht_id AND N.auftrag_id = A.auftrag_id";

// Drives the detail band, one printed row per record. The inner join drops a build-up entry
// without a welding sequence, and the ORDER BY keeps the passes in welding order: first by
// build-up entry, then by sequence within it.
const char *const kPassesSql =
    "SELECT N.nahtaufbau, N.ordnungszahl, F.prozess, F.schwposition, F.durchmesser, F.strom_von, F.strom_bis,"
    " F.spannung_von, F.spannung_bis, F.geschw_von, F.geschw_bis, F.drahtvorschub_v, F.drahtvorschub_b,"
    " F.schutzgas, F.polaritaet, F.lagenanzahl, F.pendelbreite, F.szw_id, F.tropfenuebergang, F.trocknung,"
    " F.ausfugen, F.badsicherung, F.formiergas, F.formiergasfl_v, F.formiergasfl_b"
    " FROM kv.qs_wpsna N INNER JOIN kv.qs_wpsfl F ON N.wps_nahtaufb_id = F.wps_nahtaufb_id"
    " WHERE N.wps_id = :a_wps_id ORDER BY N.ordnungszahl, F.wps_swfolge_id";

// The widths in kPassColumns must add up to this value, and the boxes and the middle lines at
// kBandWidth / 2 = 359 derive from it.
constexpr int kBandWidth = 718; // A4 inside 10 mm margins, in design pixels
constexpr int kRow = 16;    // a row of the title block
constexpr int kSumRow = 15; // a row of the summary
// Moves the heading of the own layout down. The logo stays at the top edge, so the header box does
// not move by the full amount; see boxTop in buildTitle.
constexpr int kOwnTitleDrop = 40;

// The pass table's columns: width and header lines (tag, German caption;
// tag 0 for a unit label, which keeps its design text).
struct TPassColumn
{
    // Part of three object names: "qr_fl_" for the detail cell, "qs_PassHead_" for the separator
    // and "qt_unit_" for the unit label. printDetail finds its cells by the first, so a change
    // here needs the same change there.
    const char *Name;
    int Width;
    // Index is the vertical position in the heading. A null Text creates no label but keeps the
    // gap, which is why the units stand at index 3 and line up across the columns.
    struct
    {
        int Tag;
        const char *Text;
    } Lines[4];
};
// The widths add up to 72+110+70+70+60+80+70+90+96 = 718, the band width, so the last cell ends on
// the box edge. The blank third line of "polaritaet" is needed although it shows nothing in
// German: it creates the label of tag 362 that receives "Polarity" in English.
const TPassColumn kPassColumns[] = {
    {"lage", 72, {{310, "Schweiß-"}, {311, "raupe"}}},
    {"prozess", 110, {{320, "Schweiß-"}, {321, "prozess"}}},
    {"durchmesser", 70, {{330, "Abmessung"}, {331, "des Zusatz-"}, {332, "werkstoffes"}, {0, "ø mm"}}},
    {"strom", 70, {{340, "Stromstärke"}, {0, nullptr}, {0, nullptr}, {0, "A"}}},
    {"spannung", 60, {{350, "Spannung"}, {0, nullptr}, {0, nullptr}, {0, "V"}}},
    {"polaritaet", 80, {{360, "Stromart/"}, {361, "Polung"}, {362, " "}}},
    {"drahtvorschub", 70, {{370, "Draht-"}, {371, "vorschub"}, {0, nullptr}, {0, "m/min"}}},
    {"geschw", 90, {{380, "Ausziehlänge/"}, {381, "Vorschubge-"}, {382, "schwindigkeit"}, {0, "cm/min"}}},
    {"waermeeinbr", 96, {{390, "Wärmeein-"}, {391, "bringung"}, {0, nullptr}, {0, "KJ"}}},
};

// Creates a label with a fixed box. The name is what Value() searches for later and the tag what
// SetReportLanguage translates by; tag 0 marks labels whose text is not switched. AutoSize and
// WordWrap are off so that a longer English caption or a long value cannot change the grid.
TQRLabel *addLabel(QObject *band, const QString &name, int tag, const QString &caption, int left, int top, int width,
                   int height = 16, int pointSize = 8, bool bold = false)
{
    auto *l = new TQRLabel(band);
    l->setObjectName(name);
    l->Tag = tag;
    l->Caption = caption;
    l->SetBounds(left, top, width, height);
    l->AutoSize = false;
    l->WordWrap = false;
    l->Font.setPointSize(pointSize);
    l->Font.setBold(bold);
    return l;
}

// The brush is off so that a frame does not paint over its contents; buildSummary adds its boxes
// after the labels they surround.
void addBox(QObject *band, const QString &name, int left, int top, int width, int height)
{
    auto *s = new TQRShape(band);
    s->setObjectName(name);
    s->Shape = qrsRectangle;
    s->Brush.Style = Qt::NoBrush;
    s->SetBounds(left, top, width, height);
}

// The length runs along the line's direction; the other extent is fixed at one pixel.
void addLine(QObject *band, const QString &name, bool vertical, int left, int top, int length)
{
    auto *s = new TQRShape(band);
    s->setObjectName(name);
    s->Shape = vertical ? qrsVertLine : qrsHorLine;
    if (vertical)
        s->SetBounds(left, top, 1, length);
    else
        s->SetBounds(left, top, length, 1);
}

// A null dataset, a missing column and a NULL value all give an empty string, so callers can read
// columns without checking first. A misspelt column name therefore shows as a blank on paper and
// not as an error.
QString fieldText(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}
// Missing and NULL values become 0, so the text helpers that take these numbers cannot tell "not
// entered" from a stored 0.
double fieldFloat(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0;
}
qint64 fieldInt(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}
// Keeps an empty value empty, so that no unit prints alone: "20" with " °C" gives "20 °C", ""
// stays "".
QString withUnit(const QString &value, const char *unit)
{
    return value.isEmpty() ? value : value + QString::fromUtf8(unit);
}

// Empty when both are 0, the non-zero one alone, one value when equal, else "min - max".
QString intFromToText(qint64 from, qint64 to)
{
    // 0 stands for "not entered" throughout, which matches fieldInt returning 0 for NULL.
    // Examples: (0, 0) gives "", (0, 5) gives "5", (5, 5) gives "5", (5, 0) gives "5" and (5, 8)
    // gives "5 - 8".
    if (from == 0 && to == 0)
        return QString();
    if (from == 0 || from == to)
        return QString::number(to == 0 ? from : to);
    if (to == 0)
        return QString::number(from);
    return QString::number(from) + QStringLiteral(" - ") + QString::number(to);
}

} // namespace

// A report created without arguments gets the ISO layout; the own layout has to be asked for with
// true.
Trpt_tz_wps_iso15609_1::Trpt_tz_wps_iso15609_1() : Trpt_tz_wps_iso15609_1(false) {}

// The layout is fixed here for the life of the object, because build() creates different labels
// for each one. m_own has to be set before build() runs, which reads it for the SQL, the title
// offset and the extra summary block.
Trpt_tz_wps_iso15609_1::Trpt_tz_wps_iso15609_1(bool ownLayout) : m_own(ownLayout)
{
    setObjectName(ownLayout ? QStringLiteral("rpt_tz_wps_kavlin") : QStringLiteral("rpt_tz_wps_iso15609_1"));
    build();
}

// The own layout's extra column goes between the select list and the FROM clause. This works
// because kWpsColumns ends without a comma and the inserted text brings its own.
QString Trpt_tz_wps_iso15609_1::BaseWpsSql(bool ownLayout)
{
    return QLatin1String(kWpsColumns) + (ownLayout ? QStringLiteral(", N.auftrag_id") : QString())
         + QLatin1String(kWpsFrom);
}

std::span<const TrecTransl> Trpt_tz_wps_iso15609_1::CaptionTable() const
{
    return kIsoCaptions;
}

// Tells "print nothing" from "not in the table": an entry with a null text, such as 311, returns
// true with an empty string and blanks the label, while an unknown tag returns false and leaves
// text as it was.
bool Trpt_tz_wps_iso15609_1::FindTagText(int tag, QString &text) const
{
    for (const TrecTransl &e : CaptionTable())
        if (e.Tag == tag) {
            text = e.Text ? QString::fromUtf8(e.Text) : QString();
            return true;
        }
    return false;
}

// Needs the labels to exist, so it can only take effect after build(). English texts overwrite the
// German captions in place, and a later call with another language changes m_lang but does not
// bring the German captions back. m_lang also selects the number and date format and the target
// language of translated().
void Trpt_tz_wps_iso15609_1::SetReportLanguage(quint16 language)
{
    // Any language other than 9 (English) is treated as 7 (German), so the rest of the class needs
    // to compare with 9 alone.
    m_lang = language == 9 ? 9 : 7;
    if (language != 9)
        return;
    // Collects the labels of all bands in one pass. Tag 0 covers values and units; labels whose
    // tag is missing from CaptionTable() keep their German caption, as 501 to 508 do with
    // kIsoCaptions.
    for (TQRPrintable *c : findChildren<TQRPrintable *>()) {
        if (c->Tag == 0)
            continue;
        QString text;
        if (auto *label = qobject_cast<TQRLabel *>(c); label && FindTagText(c->Tag, text))
            label->Caption = text;
    }
}

// Searches the whole report by object name and returns null when there is no such label. The print
// methods build on that: their set helpers skip a missing label, so a name that differs between
// the build and the print side leaves the field blank.
TQRLabel *Trpt_tz_wps_iso15609_1::Value(const QString &name) const
{
    return findChild<TQRLabel *>(name);
}

void Trpt_tz_wps_iso15609_1::build()
{
    qrpt_WPS = new TQuickRep(this);
    qrpt_WPS->setObjectName(QStringLiteral("qrpt_WPS"));
    qrpt_WPS->ReportTitle = QStringLiteral("Bericht Schweißanweisung");
    qrpt_WPS->Page.SetPaperSize(A4);
    qrpt_WPS->Page.Orientation = poPortrait;
    qrpt_WPS->Options = FirstPageHeader | LastPageFooter;
    // The preview opens large enough to read a whole portrait page.
    qrpt_WPS->PreviewWidth = 1000;
    qrpt_WPS->PreviewHeight = 1000;

    // The SQL set here lacks the WPS condition; beforePrint replaces it with the complete
    // statement before the query is opened.
    qry_wps = MakeQuery(this, QStringLiteral("qry_wps"), BaseWpsSql(m_own));
    folgen_QE = MakeQuery(this, QStringLiteral("folgen_QE"), QLatin1String(kPassesSql));
    // Without a data module the queries stay without a connection, yet the layout can still be
    // built.
    if (DataMod) {
        qry_wps->SetConnection(DataMod->db_ADO);
        folgen_QE->SetConnection(DataMod->db_ADO);
    }
    // The report runs over the passes, not over the WPS record. qry_wps is never moved during a
    // run, so title and summary read the same row.
    qrpt_WPS->DataSet = QRDataSourceOf(folgen_QE);
    // Opening the queries hangs on the report and not on the caller, so printing again from the
    // preview reads the data afresh.
    qrpt_WPS->BeforePrint = [this](TQuickRep *, bool &) { beforePrint(); };

    buildTitle();
    buildDetail();
    buildSummary();
}

void Trpt_tz_wps_iso15609_1::buildTitle()
{
    TitleBand = new TQRBand(qrpt_WPS, rbTitle);
    TitleBand->setObjectName(QStringLiteral("TitleBand"));
    QObject *b = TitleBand;
    const int top = m_own ? kOwnTitleDrop : 0;

    addLabel(b, QStringLiteral("ql_100"), 100, QStringLiteral("Schweißanweisung (WPS)"), 0, top + 8, 500, 26, 14,
             true);
    QRImage1 = new TQRImage(b);
    QRImage1->setObjectName(QStringLiteral("QRImage1"));
    // Uses 0 and not top, so the logo keeps its place in both layouts and ends at y = 56.
    QRImage1->SetBounds(kBandWidth - 160, 0, 160, 56);
    QRImage1->Stretch = false;
    QRImage1->Center = true;

    // The header: order, WPS, PQR, maker, transfer and joint left; customer,
    // preparation, parent metal, thickness, diameter and position right.
    const int boxTop = std::max(top + 40, 62); // below the title and the logo
    const int half = kBandWidth / 2;
    const int rows = 6;
    addBox(b, QStringLiteral("qs_HeaderBox"), 0, boxTop, kBandWidth, rows * kRow + 4);
    addLine(b, QStringLiteral("qs_HeaderMiddle"), true, half, boxTop, rows * kRow + 4);
    // Both arrays need at least as many entries as rows, since the loop below reads them by the
    // same index. Value is the object name that printTitle fills.
    struct
    {
        int Tag;
        const char *Caption;
        const char *Value;
    } const left[] = {{110, "Auftrag:", "qr_auftrag"},
                      {111, "Schweißanweisung:", "qr_wps_nr"},
                      {112, "WPQR Nr.: ", "qr_pqr"},
                      {113, "Hersteller:", "qr_hersteller"},
                      {114, "Art des Tropfenübergangs:", "qr_tropfenuebergang"},
                      {115, "Verbindungsart und Nahtart:", "qr_nahtart"}},
      right[] = {{120, "Kunde:", "qr_kunde"},
                 {121, "Art der Vorbereitung und Reinigung:", "qr_vorbereitung"},
                 {122, m_own ? "Grundwerkstoff:" : "Bezeichnung des Grundwerkstoffs:", "qr_grundwerkstoff"},
                 {123, "Werkstückdicke:", "qr_dicke"},
                 {124, "Außendurchmesser:", "qr_durchmesser"},
                 {125, "Schweißposition:", "qr_position"}};
    for (int i = 0; i < rows; ++i) {
        // Row i starts at boxTop + 3 + 16 * i. The left value ends at 168 + 187 = 355, just before
        // the middle line at 359; the right one ends at 539 + 175 = 714, inside the band.
        const int y = boxTop + 3 + i * kRow;
        addLabel(b, QStringLiteral("ql_%1").arg(left[i].Tag), left[i].Tag, QString::fromUtf8(left[i].Caption), 4, y,
                 160);
        addLabel(b, QLatin1String(left[i].Value), 0, QString(), 168, y, half - 172, 16, 8, true);
        addLabel(b, QStringLiteral("ql_%1").arg(right[i].Tag), right[i].Tag, QString::fromUtf8(right[i].Caption),
                 half + 4, y, 172);
        addLabel(b, QLatin1String(right[i].Value), 0, QString(), half + 180, y, half - 184, 16, 8, true);
        // The first row needs no line because the box edge lies above it.
        if (i > 0)
            addLine(b, QStringLiteral("qs_HeaderRow%1").arg(i), false, 0, y - 2, kBandWidth);
    }

    // The two sketches with the dimensions under them.
    const int sketchTop = boxTop + rows * kRow + 8;
    const int sketchHeight = 20 + 152 + 6;
    addBox(b, QStringLiteral("qs_SketchBox"), 0, sketchTop, kBandWidth, sketchHeight);
    addLine(b, QStringLiteral("qs_SketchMiddle"), true, half, sketchTop, sketchHeight);
    addLabel(b, QStringLiteral("ql_200"), 200, QStringLiteral("Gestaltung der Verbindung "), 4, sketchTop + 3, 300, 16,
             8, true);
    addLabel(b, QStringLiteral("ql_201"), 201, QStringLiteral("Schweißfolgen"), half + 4, sketchTop + 3, 300, 16, 8,
             true);
    // Bounds 301 x 152 are repeated as literals in FillWpsReport and must change together with it.
    // Centred in its half: (359 - 301) / 2 = 29. It starts disabled, and without a sketch id
    // FillWpsReport does not touch it, so it stays that way.
    QRImage_1 = new TQRImage(b);
    QRImage_1->setObjectName(QStringLiteral("QRImage_1"));
    QRImage_1->SetBounds((half - 301) / 2, sketchTop + 22, 301, 152);
    QRImage_1->Center = true;
    QRImage_1->Enabled = false;
    // Same arrangement as the first image with 298 x 152, at 359 + (359 - 298) / 2 = 389.
    QRImage_2 = new TQRImage(b);
    QRImage_2->setObjectName(QStringLiteral("QRImage_2"));
    QRImage_2->SetBounds(half + (half - 298) / 2, sketchTop + 22, 298, 152);
    QRImage_2->Center = true;
    QRImage_2->Enabled = false;

    const int dimTop = sketchTop + sketchHeight;
    addBox(b, QStringLiteral("qs_DimensionBox"), 0, dimTop, kBandWidth, 2 * kRow + 6);
    addLabel(b, QStringLiteral("ql_202"), 202, QStringLiteral("Abmessungen"), 4, dimTop + 4, 100, 16, 8, true);
    // Ten dimensions a to j in two rows of five. For i = 7 the letter is h, x = 110 + 2 * 121 =
    // 352 and y is one row down. The names "qr_abm_a" and so on must match what printTitle forms
    // from "qr_" and the column name.
    for (int i = 0; i < 10; ++i) {
        const QChar letter = QLatin1Char(char('a' + i));
        const int x = 110 + (i % 5) * 121;
        const int y = dimTop + 4 + (i / 5) * kRow;
        addLabel(b, QStringLiteral("qt_abm_") + letter, 0, QString(letter) + QStringLiteral(" ="), x, y, 22);
        addLabel(b, QStringLiteral("qr_abm_") + letter, 0, QString(), x + 22, y, 96, 16, 8, true);
    }

    // The pass table's heading and column headers.
    const int detailsTop = dimTop + 2 * kRow + 10;
    addLabel(b, QStringLiteral("ql_300"), 300, QStringLiteral("Einzelheiten für das Schweißen"), 0, detailsTop, 400,
             20, 10, true);
    const int headTop = detailsTop + 22;
    // Four header lines of 12 pixels plus 3 above and below, 54 in all. A fifth line in
    // kPassColumns would need this height and the loop limit changed too.
    const int headHeight = 4 * 12 + 6;
    addBox(b, QStringLiteral("qs_PassHeadBox"), 0, headTop, kBandWidth, headHeight);
    int x = 0;
    for (const TPassColumn &c : kPassColumns) {
        if (x > 0)
            addLine(b, QStringLiteral("qs_PassHead_") + QLatin1String(c.Name), true, x, headTop, headHeight);
        for (int line = 0; line < 4; ++line) {
            if (!c.Lines[line].Text)
                continue;
            // Unit labels share tag 0, so "ql_0" would not be unique; they take their name from
            // the column instead. The tag also decides the weight: captions are bold, units are
            // not.
            const int tag = c.Lines[line].Tag;
            const QString name = tag ? QStringLiteral("ql_%1").arg(tag)
                                     : QStringLiteral("qt_unit_") + QLatin1String(c.Name);
            TQRLabel *l = addLabel(b, name, tag, QString::fromUtf8(c.Lines[line].Text), x + 2, headTop + 3 + line * 12,
                                   c.Width - 4, 12, 7, tag != 0);
            l->Alignment = taCenter;
        }
        x += c.Width;
    }
    // The heading box ends exactly at the band's lower edge, so the first detail row joins it
    // without a gap. ISO layout: 408 + 54 = 462; own layout: 480.
    TitleBand->Height = headTop + headHeight;
    TitleBand->BeforePrint = [this](TQRCustomBand *, bool &) { printTitle(); };
}

void Trpt_tz_wps_iso15609_1::buildDetail()
{
    DetailBand = new TQRBand(qrpt_WPS, rbDetail);
    DetailBand->setObjectName(QStringLiteral("DetailBand"));
    // Equals the height of the cells, so consecutive rows touch and the vertical lines run
    // through.
    DetailBand->Height = 17;
    int x = 0;
    for (const TPassColumn &c : kPassColumns) {
        // The cells overlap by one pixel so that neighbouring frames share their line.
        const int width = x + c.Width >= kBandWidth ? c.Width : c.Width + 1;
        TQRLabel *l = addLabel(DetailBand, QStringLiteral("qr_fl_") + QLatin1String(c.Name), 0, QString(), x, 0, width,
                               17);
        l->Alignment = taCenter;
        // No top line is drawn: it comes from the heading box or from the bottom line of the row
        // before.
        l->Frame.DrawLeft = true;
        l->Frame.DrawRight = true;
        l->Frame.DrawBottom = true;
        x += c.Width;
    }
    DetailBand->BeforePrint = [this](TQRCustomBand *, bool &) { printDetail(); };
}

void Trpt_tz_wps_iso15609_1::buildSummary()
{
    SummaryBand = new TQRBand(qrpt_WPS, rbSummary);
    SummaryBand->setObjectName(QStringLiteral("SummaryBand"));
    QObject *b = SummaryBand;
    const int half = kBandWidth / 2;
    struct
    {
        int Tag;
        const char *Caption;
        const char *Value; // nullptr: a heading row
        int Indent;
    } const rows[] = {
        {401, "Schweißzusatzbezeichnung und Fabrikat:", "qr_szw", 0},
        {402, "Sondervorschriften für Trocknung:", "qr_trocknung", 0},
        {403, "Schutzgas/Schweißpulverbezeichnung:", nullptr, 0},
        {404, "- Schutzgas:", "qr_schutzgas", 12},
        {405, "- Wurzelschutz:", "qr_formiergas", 12},
        {406, "Gasdurchflussmenge", nullptr, 0},
        {407, "- Schutzgas:", "qr_schutzgasfl", 12},
        {408, "- Wurzelschutz:", "qr_formiergasfl", 12},
        {410, "Wolframelektrodenart/Durchmesser:", "qr_wolframelektr", 0},
        {411, "Einzelheiten über Ausfugen:", "qr_ausfugen", 0},
        {412, "Schweißbadsicherung:", "qr_badsicherung", 0},
        {413, "Vorwärmtemperatur:", "qr_vorwaermtemp", 0},
        {414, "Zwischenlagentemperatur:", "qr_zwischenlagentemp", 0},
        {415, "Wasserstoffarmglühen:", "qr_wassergluehen", 0},
        {416, "Wärmenachbehandlung und/oder Aushärten:", "qr_waermenachbeh", 0},
        {417, "Zeit, Temperatur, Verfahren:", "qr_zeit_temp", 0},
        {418, "Aufheiz- und Abkühlungsraten:", "qr_raten", 0},
    };
    constexpr int labelWidth = 250;
    int y = 6;
    const int boxTop = y;
    // A row without a value is a heading: its caption is bold and no value label is created. The
    // indent moves the caption right and narrows it by the same amount, so it still ends at the
    // middle line.
    for (const auto &r : rows) {
        addLabel(b, QStringLiteral("ql_%1").arg(r.Tag), r.Tag, QString::fromUtf8(r.Caption), 4 + r.Indent, y + 1,
                 labelWidth - 4 - r.Indent, 14, 8, r.Value == nullptr);
        if (r.Value)
            addLabel(b, QLatin1String(r.Value), 0, QString(), labelWidth + 4, y + 1, kBandWidth - labelWidth - 8, 14, 8,
                     true);
        // Advances before drawing, so that the line lies under the row. After 17 rows y is 6 + 17
        // * 15 = 261, which gives the height of the box and the middle line.
        y += kSumRow;
        addLine(b, QStringLiteral("qs_SumRow%1").arg(r.Tag), false, 0, y, kBandWidth);
    }
    addLine(b, QStringLiteral("qs_SumMiddle"), true, labelWidth, boxTop, y - boxTop);
    addBox(b, QStringLiteral("qs_SummaryBox"), 0, boxTop, kBandWidth, y - boxTop);

    // These labels exist in the own layout alone, which is why printSummary returns early for the
    // ISO layout.
    if (m_own) {
        // Pulsed and weaving welding: two pairs per row.
        struct
        {
            int Tag;
            const char *Caption;
            const char *Value;
        } const pairs[] = {{501, "Pendelfrequenz:", "qr_pendelfreq"},    {504, "Pendelbreite:", "qr_pendelbreite"},
                           {502, "Impulsstrom:", "qr_impulsstrom"},      {505, "Impulsstromdauer:", "qr_impulsdauer"},
                           {503, "Grundstrom:", "qr_grundstrom"},        {506, "Grundstromdauer:", "qr_grunddauer"},
                           {507, "Pulsfrequenz:", "qr_pulsfrequenz"}, {508, "Kontaktdüsenabstand:", "qr_kontaktduese"}};
        const int pulseTop = y + 6;
        // Even entries go left, odd ones right. Entry 3, for example, lands at px = 359 and py =
        // pulseTop + 15. The separating line is drawn once per row, by the left entry, and not
        // above the first row.
        for (int i = 0; i < 8; ++i) {
            const int px = (i % 2) * half;
            const int py = pulseTop + (i / 2) * kSumRow;
            addLabel(b, QStringLiteral("ql_%1").arg(pairs[i].Tag), pairs[i].Tag, QString::fromUtf8(pairs[i].Caption),
                     px + 4, py + 1, 160, 14);
            addLabel(b, QLatin1String(pairs[i].Value), 0, QString(), px + 168, py + 1, half - 172, 14, 8, true);
            if (i % 2 == 0 && i > 0)
                addLine(b, QStringLiteral("qs_PulseRow%1").arg(i), false, 0, py, kBandWidth);
        }
        addLine(b, QStringLiteral("qs_PulseMiddle"), true, half, pulseTop, 4 * kSumRow);
        addBox(b, QStringLiteral("qs_PulseBox"), 0, pulseTop, kBandWidth, 4 * kSumRow);
        y = pulseTop + 4 * kSumRow;
    }

    // Other information, then the creator and the signature.
    y += 6;
    addLabel(b, QStringLiteral("ql_450"), 450, QStringLiteral("Weitere Informationen:"), 4, y + 2, 240, 16, 8, true);
    // Kept in a member because printSummary writes it through SetText and not through a label
    // caption as with the other values.
    m_otherInfo = new TQRRichText(b);
    m_otherInfo->setObjectName(QStringLiteral("qr_weitere_info"));
    m_otherInfo->SetBounds(4, y + 18, kBandWidth - 8, 40);
    m_otherInfo->Font.setPointSize(8);
    addBox(b, QStringLiteral("qs_InfoBox"), 0, y, kBandWidth, 60);
    y += 60 + 8;
    addBox(b, QStringLiteral("qs_SignBox"), 0, y, half, 60);
    addLabel(b, QStringLiteral("ql_460"), 460, QStringLiteral("Ersteller"), 4, y + 3, 200, 16, 8, true);
    addLabel(b, QStringLiteral("qr_ersteller"), 0, QString(), 4, y + 22, half - 8, 16);
    addLine(b, QStringLiteral("qs_SignLine"), false, 4, y + 42, half - 8);
    addLabel(b, QStringLiteral("ql_461"), 461, QStringLiteral("Name, Datum und Unterschrift"), 4, y + 44, half - 8, 14, 7);
    // Follows from y, so it adapts to the extra block: 335 + 62 = 397 in the ISO layout and 401 +
    // 62 = 463 in the own one.
    SummaryBand->Height = y + 60 + 2;
    SummaryBand->BeforePrint = [this](TQRCustomBand *, bool &) { printSummary(); };
}

// --- the run ------------------------------------------------------------------------------------

void Trpt_tz_wps_iso15609_1::beforePrint()
{
    // Both queries are closed before their statement or parameter changes; a second run finds them
    // still open from the first.
    qry_wps->Close();
    folgen_QE->Close();
    // The condition is put after the base statement on every run: a run from
    // the preview must not find it twice.
    qry_wps->SetSQLText(BaseWpsSql(m_own) + QStringLiteral(" AND W.wps_id=") + QString::number(WpsId));
    // The statement of folgen_QE stays as built and takes the id as a parameter. Both queries must
    // receive the same WpsId, otherwise the title and the passes would belong to different WPS.
    folgen_QE->Parameters().ParamByName(QStringLiteral("a_wps_id"))->SetValue(WpsId);
    OpenDataSet(qry_wps);
    OpenDataSet(folgen_QE);
    // State that printDetail hands to AdjustReportShapes for each row; it starts from 0 on every
    // run.
    m_shapeChoice = 0;
}

// Builds a query over the passes of the current WPS with the aliases N for the build-up and F for
// the sequence. The text in more lands before WHERE and so can add joins that refer to F. The
// result ends with the condition, so a caller may append an ORDER BY.
QString Trpt_tz_wps_iso15609_1::passesSql(const QString &select, const QString &more) const
{
    return QStringLiteral("SELECT ") + select
         + QStringLiteral(" FROM kv.qs_wpsna N INNER JOIN kv.qs_wpsfl F ON N.wps_nahtaufb_id = F.wps_nahtaufb_id")
         + more + QStringLiteral(" WHERE N.wps_id=") + QString::number(WpsId);
}

// Joins the distinct values of one column over all passes with "; ". The column needs its alias,
// as in "F.trocknung". Two passes with the same entry give it once.
QString Trpt_tz_wps_iso15609_1::distinctPassTexts(const QString &column) const
{
    QString text;
    SQLColumnToText(passesSql(QStringLiteral("DISTINCT ") + column), 3, QStringLiteral("; "), text);
    return text;
}

// Looks the term up in the given category for the report language, German included. A term without
// a translation is printed as stored, so no entry disappears from the report.
QString Trpt_tz_wps_iso15609_1::translated(const QString &term, const char *category) const
{
    if (term.isEmpty())
        return term;
    QString text;
    TranslateBegriff(term, QLatin1String(category), m_lang == 9 ? QStringLiteral("EN") : QStringLiteral("DE"), nullptr,
                     text);
    return text.isEmpty() ? term : text;
}

void Trpt_tz_wps_iso15609_1::printTitle()
{
    AssignLogos(QRImage1, QStringLiteral("qrpt_WPS"), 1);
    TDataSet *w = qry_wps;
    const TFormatSettings fs = ReportFormatSettings(m_lang);
    // An unknown name is ignored, which lets both layouts share this method.
    const auto set = [this](const char *name, const QString &text) {
        if (TQRLabel *l = Value(QLatin1String(name)))
            l->Caption = text;
    };

    // A standard WPS is not tied to an order: the order and customer captions and values are
    // switched off and the values emptied. Enabled is set in both cases, so a report object used
    // again for another WPS shows them again.
    const bool standard = fieldText(w, "wps_type") == QLatin1String("STANDARD_ELECTRIC");
    for (const char *name : {"ql_110", "qr_auftrag", "ql_120", "qr_kunde"})
        if (TQRLabel *l = Value(QLatin1String(name)))
            l->Enabled = !standard;
    set("qr_auftrag", standard ? QString() : fieldText(w, "auftrags_nr"));
    set("qr_kunde", standard ? QString() : fieldText(w, "kunde"));
    if (m_lang != 9) {
        // The German captions line up with the PQR row.
        TQRLabel *pqrLabel = Value(QStringLiteral("ql_112"));
        // Both labels come from buildTitle and are used below without a null check, so their names
        // have to stay as they are there.
        TQRLabel *pqrValue = Value(QStringLiteral("qr_pqr"));
        for (const char *name : {"ql_110", "ql_111"})
            if (TQRLabel *l = Value(QLatin1String(name)))
                l->Width = pqrLabel->Width;
        for (const char *name : {"qr_auftrag", "qr_wps_nr"})
            if (TQRLabel *l = Value(QLatin1String(name))) {
                l->Left = pqrValue->Left;
                l->Width = pqrValue->Width;
            }
    }

    set("qr_wps_nr", fieldText(w, "wps_nr"));
    QString pqr;
    GetPqrNrText(int(fieldInt(w, "pqr_id")), pqr);
    set("qr_pqr", pqr);
    set("qr_hersteller", fieldText(w, "hersteller"));

    if (m_own) {
        // Each distinct transfer mode translated on its own.
        QStringList parts;
        TDataSet *q = nullptr;
        if (OpenNewQuery(q, nullptr,
                         passesSql(QStringLiteral("DISTINCT F.tropfenuebergang")) +
                             QStringLiteral(" ORDER BY F.tropfenuebergang"))) {
            // The caller owns the dataset once OpenNewQuery has succeeded; the pointer frees it at
            // the end of the block.
            std::unique_ptr<TDataSet> owned(q);
            for (; !q->Eof(); q->Next()) {
                const QString term = fieldText(q, "tropfenuebergang");
                if (!term.isEmpty())
                    parts << translated(term, "K_WPS_TROPFENUEBERGANG");
            }
        }
        // DISTINCT works on the stored terms. Two different terms can still have the same
        // translation, which would otherwise print twice.
        parts.removeDuplicates();
        set("qr_tropfenuebergang", parts.join(QStringLiteral("; ")));
    } else {
        set("qr_tropfenuebergang", translated(distinctPassTexts(QStringLiteral("F.tropfenuebergang")),
                                              "K_WPS_TROPFENUEBERGANG"));
    }
    set("qr_nahtart", translated(fieldText(w, "nahtart"), "K_WPS_NAHTART"));
    set("qr_vorbereitung", translated(fieldText(w, "nahtvorbereit"), "K_WPS_NAHTVORBEREITUNG"));

    // The material is passed on as a variant, with an invalid one for a missing column or NULL, so
    // that WpsParentMetalText can tell "no material" from a value. The numeric fields below go
    // through fieldFloat and lose that difference.
    TField *m1 = w->FindField(QStringLiteral("werkstoff_1"));
    TField *m2 = w->FindField(QStringLiteral("werkstoff_2"));
    set("qr_grundwerkstoff", WpsParentMetalText(m_own, m1 && !m1->IsNull() ? m1->AsVariant() : QVariant(),
                                                m2 && !m2->IsNull() ? m2->AsVariant() : QVariant()));
    set("qr_dicke", WpsThicknessText(m_own, fieldFloat(w, "wanddicke_1"), fieldFloat(w, "plattierung_1"),
                                     fieldFloat(w, "wanddicke_2"), fieldFloat(w, "plattierung_2"), fs));
    set("qr_durchmesser", WpsDiameterText(m_own, fieldFloat(w, "durchmesser_1"), fieldFloat(w, "durchmesser_2"), fs));
    QString positions;
    GetWpsPositions(WpsId, positions);
    set("qr_position", positions);

    // Column names that double as the last part of the label names: "abm_c" is read from the WPS
    // and written to "qr_abm_c".
    static const char *const dims[] = {"abm_a", "abm_b", "abm_c", "abm_d", "abm_e",
                                       "abm_f", "abm_g", "abm_h", "abm_i", "abm_j"};
    for (const char *d : dims)
        set((QByteArray("qr_") + d).constData(), fieldText(w, d));
}

// Runs once per detail row and reads the record on which the report has placed folgen_QE; it must
// not move that dataset itself.
void Trpt_tz_wps_iso15609_1::printDetail()
{
    AdjustReportShapes(this, qrpt_WPS, &m_shapeChoice);
    TDataSet *f = folgen_QE;
    const TFormatSettings fs = ReportFormatSettings(m_lang);
    // Searches the detail band alone, unlike the helpers of the title and summary, which go
    // through the whole report.
    const auto set = [this](const char *name, const QString &text) {
        if (TQRLabel *l = DetailBand->findChild<TQRLabel *>(QLatin1String(name)))
            l->Caption = text;
    };
    set("qr_fl_lage", translated(fieldText(f, "nahtaufbau"), "K_WPS_LAGE"));
    set("qr_fl_prozess", translated(fieldText(f, "prozess"), "K_PROZESS"));
    set("qr_fl_durchmesser", fieldText(f, "durchmesser"));
    set("qr_fl_strom", IntRangeToStr(fieldInt(f, "strom_von"), fieldInt(f, "strom_bis")));
    set("qr_fl_spannung", IntRangeToStr(fieldInt(f, "spannung_von"), fieldInt(f, "spannung_bis")));
    set("qr_fl_geschw", IntRangeToStr(fieldInt(f, "geschw_von"), fieldInt(f, "geschw_bis")));
    set("qr_fl_polaritaet", fieldText(f, "polaritaet"));
    set("qr_fl_drahtvorschub", WpsWireFeedText(fieldFloat(f, "drahtvorschub_v"), fieldFloat(f, "drahtvorschub_b"), fs));
    set("qr_fl_waermeeinbr",
        WpsHeatInputText(fieldFloat(f, "strom_von"), fieldFloat(f, "strom_bis"), fieldFloat(f, "spannung_von"),
                         fieldFloat(f, "spannung_bis"), fieldFloat(f, "geschw_von"), fieldFloat(f, "geschw_bis"), fs));
}

// Condenses all passes into single lines. It runs its own queries because folgen_QE drives the
// detail band and holds one pass at a time, and because several columns needed here are not in
// kPassesSql.
void Trpt_tz_wps_iso15609_1::printSummary()
{
    TDataSet *w = qry_wps;
    const auto set = [this](const char *name, const QString &text) {
        if (TQRLabel *l = Value(QLatin1String(name)))
            l->Caption = text;
    };
    // The minimum of a "from" and the maximum of a "to" column over the passes.
    const auto minMax = [this](const char *from, const char *to, qint64 &low, qint64 &high) {
        // Both are reset first, so a query that cannot be opened leaves 0 and not the values of
        // the call before. No passes, or nothing but NULL, also end as 0 through fieldInt. The two
        // bounds can come from different passes: 8 to 10 and 12 to 15 give 8 and 15.
        low = high = 0;
        TDataSet *q = nullptr;
        if (OpenNewQuery(q, nullptr,
                         passesSql(QStringLiteral("MIN(F.%1) AS lo, MAX(F.%2) AS hi")
                                       .arg(QLatin1String(from), QLatin1String(to))))) {
            std::unique_ptr<TDataSet> owned(q);
            low = fieldInt(q, "lo");
            high = fieldInt(q, "hi");
        }
    };
    // "din_bezeichnung klassifizierung" of the passes' gases in the column, each once.
    const auto gasTexts = [this](const char *column) {
        // The inner join on the gas table leaves out passes without a gas. A gas with one of the
        // two parts empty prints the other without a stray blank because the joined text is
        // trimmed.
        QStringList texts;
        TDataSet *q = nullptr;
        if (OpenNewQuery(q, nullptr,
                         passesSql(QStringLiteral("DISTINCT G.din_bezeichnung, G.klassifizierung"),
                                   QStringLiteral(" INNER JOIN kv.qs_gas G ON G.gas_id = F.") + QLatin1String(column)))) {
            std::unique_ptr<TDataSet> owned(q);
            for (; !q->Eof(); q->Next()) {
                const QString t = (fieldText(q, "din_bezeichnung") + QLatin1Char(' ') + fieldText(q, "klassifizierung"))
                                      .trimmed();
                if (!t.isEmpty())
                    texts << t;
            }
        }
        // Rows that differ in the database can become equal after trimming, so they are reduced
        // once more here.
        texts.removeDuplicates();
        return texts.join(QStringLiteral("; "));
    };

    QString fillers;
    SQLColumnToText(passesSql(QStringLiteral("DISTINCT S.herstellerbez"),
                              QStringLiteral(" INNER JOIN kv.qs_szw S ON S.szw_id = F.szw_id")),
                    3, QStringLiteral("; "), fillers);
    set("qr_szw", fillers);
    set("qr_trocknung", distinctPassTexts(QStringLiteral("F.trocknung")));
    // The line serves gas and welding powder alike. The powder names are queried only when no pass
    // has a shielding gas, so with both present the gas alone prints.
    QString shielding = gasTexts("schutzgas");
    if (shielding.isEmpty())
        SQLColumnToText(passesSql(QStringLiteral("DISTINCT P.herstellerbez"),
                                  QStringLiteral(" INNER JOIN kv.qs_pulvr P ON P.schwpulver_id = F.schwpulver_id")),
                        3, QStringLiteral("; "), shielding);
    set("qr_schutzgas", shielding);
    set("qr_formiergas", gasTexts("formiergas"));
    // Shared by the calls below and, by reference, by the range helper; each minMax call
    // overwrites both, so a result has to be used before the next call.
    qint64 low = 0, high = 0;
    minMax("schutzgasfl_v", "schutzgasfl_b", low, high);
    set("qr_schutzgasfl", withUnit(IntRangeToStr(low, high), " l/min"));
    minMax("formiergasfl_v", "formiergasfl_b", low, high);
    set("qr_formiergasfl", withUnit(IntRangeToStr(low, high), " l/min"));

    // Two columns share this name: the WPS record gives the part before the slash, the distinct
    // values of the passes the part after it. Without pass values the slash is left out too.
    QString tungsten = fieldText(w, "wolframelektr");
    const QString sizes = distinctPassTexts(QStringLiteral("F.wolframelektr"));
    if (!sizes.isEmpty())
        tungsten += QStringLiteral(" / ") + sizes;
    set("qr_wolframelektr", tungsten);
    set("qr_ausfugen", distinctPassTexts(QStringLiteral("F.ausfugen")));
    set("qr_badsicherung", distinctPassTexts(QStringLiteral("F.badsicherung")));
    set("qr_vorwaermtemp", withUnit(IntRangeToStr(fieldInt(w, "wb_vw_temp_von"), fieldInt(w, "wb_vw_temp_bis")), " °C"));
    set("qr_zwischenlagentemp",
        withUnit(IntRangeToStr(fieldInt(w, "wb_zl_temp_von"), fieldInt(w, "wb_zl_temp_bis")), " °C"));
    set("qr_wassergluehen", fieldText(w, "wb_wassergluehen"));
    set("qr_waermenachbeh", fieldText(w, "wb_waermeeinbr"));
    // The temperature is read as text so that a missing one stays empty and gets no unit. 600 with
    // a holding time of 60 gives "600 °C / 60 min"; a holding time of 0 or NULL adds nothing.
    QString timeTemp = withUnit(fieldText(w, "wb_temp"), " °C");
    if (fieldInt(w, "wb_haltezeit") > 0)
        timeTemp += QStringLiteral(" / ") + QString::number(fieldInt(w, "wb_haltezeit")) + QStringLiteral(" min");
    set("qr_zeit_temp", timeTemp);
    // Blank when both rates are below 1. If one is set, both print so that their order stays
    // readable: 100 and 0 give "100 / 0 K/h".
    const qint64 heating = fieldInt(w, "wb_aufheizrate"), cooling = fieldInt(w, "wb_abkuehlrate");
    set("qr_raten", heating < 1 && cooling < 1
                        ? QString()
                        : QString::number(heating) + QStringLiteral(" / ") + QString::number(cooling)
                              + QStringLiteral(" K/h"));
    m_otherInfo->SetText(fieldText(w, "weitere_info"));
    QString created = fieldText(w, "erstellt_durch");
    TField *createdOn = w->FindField(QStringLiteral("erstellt_am"));
    created += QStringLiteral("; ");
    if (createdOn && !createdOn->IsNull())
        created += DateToStr(createdOn->AsDateTime(), ReportFormatSettings(m_lang));
    set("qr_ersteller", created);

    if (!m_own)
        return;
    // Spans all passes, and withUnit drops the unit when there is no value. Pulse currents of 80
    // to 100 and 90 to 120 in two passes give "80 - 120 A".
    const auto range = [&](const char *name, const char *from, const char *to, const char *unit) {
        minMax(from, to, low, high);
        set(name, withUnit(intFromToText(low, high), unit));
    };
    range("qr_pendelfreq", "pendelfreq_von", "pendelfreq_bis", " Hz");
    range("qr_impulsstrom", "impulsstrom_von", "impulsstrom_bis", " A");
    range("qr_grundstrom", "grundstrom_von", "grundstrom_bis", " A");
    set("qr_pendelbreite", distinctPassTexts(QStringLiteral("F.pendelbreite")));
    // A column with a single value per pass is passed as both bounds. Passes with 40 and 60 print
    // "40 - 60 %", equal ones a single number.
    range("qr_impulsdauer", "impulsstr_dauer", "impulsstr_dauer", " %");
    range("qr_grunddauer", "grundstr_dauer", "grundstr_dauer", " %");
    range("qr_pulsfrequenz", "pulsfrequenz", "pulsfrequenz", " Hz");
    range("qr_kontaktduese", "kontaktduesenab", "kontaktduesenab", " mm");
}

// --- printing -----------------------------------------------------------------------------------

void FillWpsReport(Trpt_tz_wps_iso15609_1 *report, const QVariant &sketchId, const QVariant &buildUpId,
                   const QString &language, int wpsId)
{
    // Everything except "EN" becomes "DE", the same rule that PrintWpsIso15609_1 applies to the
    // language number.
    report->LanguageText = language == QLatin1String("EN") ? QStringLiteral("EN") : QStringLiteral("DE");
    QString name;
    if (DataMod) {
        // A WPS without a sketch has a null or invalid id; the image is then left as buildTitle
        // made it. The size passed on must equal the bounds set there.
        if (!sketchId.isNull() && sketchId.isValid())
            ShowBlobByKeyRef(DataMod->wtbl_blob_skizze, QStringLiteral("skizze_id"), QStringLiteral("bild"), sketchId,
                             report->QRImage_1, 301, 152, true, name);
        if (!buildUpId.isNull() && buildUpId.isValid())
            ShowBlobByKeyRef(DataMod->wtbl_blob_sklage, QStringLiteral("sklage_id"), QStringLiteral("bild"),
                             buildUpId, report->QRImage_2, 298, 152, true, name);
    }
    // Set even without a data module or sketches. beforePrint and passesSql read it during the
    // run, so it has to be in place before the report is shown.
    report->WpsId = wpsId;
}

// Order matters: BeginReport creates the instance, FillWpsReport gives it the WPS and pictures,
// and ShowReport starts the run that reads them.
void PrintWpsIso15609_1(QWidget *owner, int wpsId, const QVariant &sketchId, const QVariant &buildUpId,
                        const QString &language)
{
    // Declared outside the try block, so EndReport runs on each way out: after printing, after the
    // early return when BeginReport refuses, and after an exception has been handled.
    auto end = qScopeGuard([] { EndReport(rpt_tz_wps_iso15609_1); });
    try {
        if (!BeginReport(ReportClassOf<Trpt_tz_wps_iso15609_1>(), rpt_tz_wps_iso15609_1, nullptr, owner, 0,
                         language == QLatin1String("EN") ? 9 : 7))
            return;
        // The cast is valid because BeginReport was given this very class for the global pointer.
        auto *report = static_cast<Trpt_tz_wps_iso15609_1 *>(rpt_tz_wps_iso15609_1);
        FillWpsReport(report, sketchId, buildUpId, language, wpsId);
        ShowReport(report->qrpt_WPS, 1);
    } catch (const std::exception &e) {
        HandleReportException(e);
    }
}
