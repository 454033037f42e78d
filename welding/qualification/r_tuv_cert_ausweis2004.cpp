/*
 * Prints a welder's card on landscape A4, twelve test pieces to a page, with a legend under the
 * grid. Two data sets work side by side: mt_pages has one row for each card page and moves the
 * report on, while cert_QE holds the test pieces and feeds the grid, whose lines printCell draws.
 * Fill loads the welder and his rows and has to run before the report is shown. preparePages turns
 * the row count into page rows, at the end of Fill and again at the start of each run.
 */
#include "welding/qualification/r_tuv_cert_ausweis2004.h"

#include "welding/qualification/u_tuv_cert_report.h"
#include "welding/qualification/w_tuv_cert_personal.h"
#include "welding/shell/dm_DataModule.h"

#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDBText.h"
#include "common2/qr/kvcQRGrid.h"
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRReport.h"

#include <QScopeGuard>

#include <algorithm>

QObject *cert_ausweis2004_Rep = nullptr;

// Kept out of the unnamed namespace below, because Q_INIT_RESOURCE declares a function that must
// be found at global scope.
static void initCardResources()
{
    Q_INIT_RESOURCE(r_tuv_cert_reports);
}

namespace {

// Serves both as the report's object name and as the name under which Fill asks for the logo, so
// the two cannot drift apart.
const QString kReportName = QStringLiteral("cert_ausweis2004_QRep");

// Where the grid stands on the card, and its two hand-filled neighbours.
constexpr int kLogoWidth = 165, kLogoHeight = 82;
constexpr int kGridLeft = 0;
// Leaves a gap of 10 below the logo box, which is 82 high.
constexpr int kGridTop = 92;
constexpr int kHeaderHeight = 29;
constexpr int kCellHeight = 25;
constexpr int kCellWidth = 756;
constexpr int kRowsPerPage = 12;
// 29 + 12 * 25 = 329, so the grid ends at 92 + 329 = 421 and the legend starts at 431. More rows
// on a page push the legend down inside a band whose height is fixed.
constexpr int kGridHeight = kHeaderHeight + kRowsPerPage * kCellHeight;
constexpr int kExtraWidth = 72;
constexpr int kLegendTop = kGridTop + kGridHeight + 10;

// A missing field and a null date both give an empty text, so the card shows a blank and not some
// default date.
QString dateText(TField *field)
{
    if (!field || field->IsNull())
        return QString();
    return DateTimeToQDateTime(field->AsDateTime()).date().toString(QStringLiteral("dd.MM.yyyy"));
}

QFont arial(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    return font;
}

// A caption of the grid's header over a column: line 0 alone in the middle,
// lines 1 and 2 stacked.
void headerCaption(QObject *band, const QString &name, const QString &caption, int left, int width, int line)
{
    // Two stacked lines of 13 at 3 and 15 end at 28, just inside the header height of 29. A single
    // line is set at 8 to stand in the middle.
    const int top = line == 0 ? 8 : line == 1 ? 3 : 15;
    TQRLabel *l = AddReportLabel(band, name, caption, left + 2, kGridTop + top, width - 4, 13, 8);
    l->Alignment = taCenter;
}

TQRShape *box(QObject *band, const QString &name, int left, int top, int width, int height)
{
    auto *shape = new TQRShape(band);
    shape->setObjectName(name);
    shape->Shape = qrsRectangle;
    shape->Pen.Width = 2;
    shape->SetBounds(left, top, width, height);
    return shape;
}

// The texts are UTF-8 and are decoded by lines(). The number of spaces after a group number varies
// with its length, which lines the texts up in a proportional font.
const char *const kMaterialGroups[] = {
    "1.1  Stähle mit einer festgelegten Mindeststreckgrenze ReH ≤ 275 N/mm²",
    "1.2  Stähle mit 275 N/mm² < ReH ≤ 360 N/mm²",
    "1.3  Normalgeglühte Feinkornbaustähle mit ReH > 360 N/mm²",
    "1.4  Stähle mit verbesserter atmosphärischer Korrosionsbeständigkeit",
    "2     Thermomechanisch behandelte Feinkornbaustähle und Stahlguss mit ReH > 360 N/mm²",
    "3     Vergütete und ausscheidungsgehärtete Feinkornbaustähle (nicht rostfrei) mit ReH > 360 N/mm²",
    "4     Niedrig vanadiumlegierte Cr-Mo-(Ni)-Stähle mit Mo ≤ 0,7 % und V ≤ 0,1 %",
    "5     Vanadiumfreie Cr-Mo-Stähle mit C ≤ 0,35 %",
    "6     Hoch vanadiumlegierte Cr-Mo-(Ni)-Stähle",
    "7     Ferritische, martensitische oder ausscheidungsgehärtete nichtrostende Stähle",
    "8     Austenitische nichtrostende Stähle",
    "9.1  Nickellegierte Stähle mit Ni ≤ 3 %",
    "9.2  Nickellegierte Stähle mit 3 % < Ni ≤ 8 %",
    "9.3  Nickellegierte Stähle mit 8 % < Ni ≤ 10 %",
    "10   Austenitisch-ferritische nichtrostende Stähle (Duplex)",
    "11   Stähle wie Gruppe 1, jedoch mit 0,25 % < C ≤ 0,5 %",
};

const char *const kProcesses[] = {
    "111  Lichtbogenhandschweißen",
    "114  Metall-Lichtbogenschweißen mit Fülldraht ohne Schutzgas",
    "121  Unterpulverschweißen mit Massivdrahtelektrode",
    "131  Metall-Inertgasschweißen (MIG)",
    "135  Metall-Aktivgasschweißen (MAG)",
    "136  MAG-Schweißen mit Fülldrahtelektrode",
    "141  Wolfram-Inertgasschweißen (WIG)",
    "15    Plasmaschweißen",
    "311  Gasschweißen mit Sauerstoff-Acetylen-Flamme",
    "Andere Schmelzschweißprozesse nach Vereinbarung",
};

// The number of rows in this and the next table decides where the tables after them stand, as the
// constructor works out their places from it.
const char *const kTable4[] = {
    "t < 3:  t bis 2 t a)",
    "3 ≤ t ≤ 12:  3 bis 2 t b)",
    "t > 12:  ≥ 5",
    "a) b) Für Gasschweißen (311): t bis 1,5 t bzw. 3 bis 1,5 t",
};
const char *const kTable5[] = {
    "D ≤ 25:  D bis 2 D",
    "D > 25:  ≥ 0,5 D (mindestens 25 mm)",
    "Für Hohlprofile ist D die kleinere Seitenlänge.",
};
const char *const kTable6[] = {
    "t < 3:  t bis 3",
    "t ≥ 3:  ≥ 3",
};

// Taking the array by reference lets the compiler find N, so a row added to a legend needs no
// count changed elsewhere. fromUtf8 is needed for characters such as ≤ and ß.
template <size_t N> QStringList lines(const char *const (&texts)[N])
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace

Tcert_ausweis2004_Rep::Tcert_ausweis2004_Rep()
{
    initCardResources();
    setObjectName(QStringLiteral("cert_ausweis2004_Rep"));
    TADOConnection *connection = DataMod ? DataMod->db_ADO : nullptr;
    person_QE = new TmmADOQuery(this);
    person_QE->setObjectName(QStringLiteral("person_QE"));
    person_QE->SetConnection(connection);
    // The key is a parameter, so this text is set once. The text of cert_QE depends on the types
    // and the day and is built anew in Fill.
    person_QE->SetSQLText(QStringLiteral("SELECT nachname, vorname, schweisser_nr, geburtsdatum, geburtsort "
                                         "FROM kv.qs_persn WHERE schweisser_id = :a_schweisser_id"));
    cert_QE = new TmmADOQuery(this);
    cert_QE->setObjectName(QStringLiteral("cert_QE"));
    cert_QE->SetConnection(connection);
    // A table in memory whose only column is the number of the card page.
    mt_pages = new TDataSet(this);
    mt_pages->setObjectName(QStringLiteral("mt_pages"));
    mt_pages->AddFieldDef(QStringLiteral("id"), ftInteger);
    mt_pages->CreateDataSet();

    cert_ausweis2004_QRep = new TQuickRep(this);
    cert_ausweis2004_QRep->setObjectName(kReportName);
    cert_ausweis2004_QRep->Page.SetPaperSize(A4);
    cert_ausweis2004_QRep->Page.Orientation = poLandscape;
    cert_ausweis2004_QRep->Units = MM;
    cert_ausweis2004_QRep->ReportTitle = QString::fromUtf8("Schweißer-Ausweis");
    // The report goes through the pages and not through cert_QE. With the certificates as its data
    // set, the detail band, and with it the whole card, would come once for each of them.
    cert_ausweis2004_QRep->DataSet = QRDataSourceOf(mt_pages);
    // A second run of the same object, such as printing after the preview, has to begin at the
    // first page row again.
    cert_ausweis2004_QRep->BeforePrint = [this](TQuickRep *, bool &) { preparePages(); };

    DetailBand1 = new TQRBand(cert_ausweis2004_QRep, rbDetail);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    // 189 mm of the 210 mm that A4 has in landscape: two such bands cannot share a page, so each
    // row of mt_pages gets a page of its own.
    DetailBand1->Height = int(QRMMToPixels(189));
    QObject *band = DetailBand1;

    QRImage_Logo = new TQRImage(band);
    QRImage_Logo->setObjectName(QStringLiteral("QRImage_Logo"));
    QRImage_Logo->SetBounds(0, 0, kLogoWidth, kLogoHeight);

    AddReportLabel(band, QStringLiteral("qrl_Title"), QStringLiteral("Schweißer - Ausweis"), 180, 0, 420, 28, 16, true);
    AddReportLabel(band, QStringLiteral("qrl_Name"), QStringLiteral("Name:"), 180, 38, 80, 16, 10);
    qrl_name_value = AddReportLabel(band, QStringLiteral("qrl_name_value"), QString(), 262, 38, 330, 16, 10, true);
    AddReportLabel(band, QStringLiteral("qrl_Geburtsdatum"), QStringLiteral("geb. am:"), 600, 38, 95, 16, 10);
    qrl_geburtsdatum = AddReportLabel(band, QStringLiteral("qrl_geburtsdatum"), QString(), 697, 38, 90, 16, 10);
    AddReportLabel(band, QStringLiteral("qrl_In"), QStringLiteral("in:"), 795, 38, 30, 16, 10);
    qrl_geburtsort = AddReportLabel(band, QStringLiteral("qrl_geburtsort"), QString(), 827, 38, 220, 16, 10);
    AddReportLabel(band, QStringLiteral("qrl_SchwNr"), QStringLiteral("Schw.-Nr.:"), 180, 60, 80, 16, 10);
    qrl_schweisser_nr = AddReportLabel(band, QStringLiteral("qrl_schweisser_nr"), QString(), 262, 60, 200, 16, 10);
    qrl_page = AddReportLabel(band, QStringLiteral("qrl_page"), QString(), 847, 0, 200, 16, 9);
    qrl_page->Alignment = taRightJustify;

    // The grid is bound to cert_QE, apart from the report's own data set. With kqoMultiplePages it
    // goes on through the rows from one card page to the next.
    rg_ausweis = new TkvcQRGrid(band);
    rg_ausweis->setObjectName(QStringLiteral("rg_ausweis"));
    rg_ausweis->SetLoading(true);
    rg_ausweis->SetOptions(kqoHasHLines | kqoHasFrame | kqoHasHeader | kqoMultiplePages);
    // Four widths that add up to 650 split the cell of 756 into five sub-columns, leaving 106 for
    // the last one.
    rg_ausweis->SetVertLinesDes(QStringLiteral("288,66,232,64"));
    rg_ausweis->SetHeaderHeight(kHeaderHeight);
    rg_ausweis->SetCellHeight(kCellHeight);
    rg_ausweis->SetCellWidth(kCellWidth);
    rg_ausweis->SetColumns(1);
    // preparePages reads this limit back to work out the number of pages, so grid and page rows
    // stay in step.
    rg_ausweis->SetMaxRows(kRowsPerPage);
    rg_ausweis->SetLoading(false);
    rg_ausweis->SetBounds(kGridLeft, kGridTop, kCellWidth, kGridHeight);
    rg_ausweis->DefaultFont = arial(8);
    rg_ausweis->HeaderFont = arial(8);
    rg_ausweis->SetDataSet(cert_QE);
    // A welder without a currently valid certificate still gets his card,
    // which says so where the certificates would stand.
    qrl_no_cert = AddReportLabel(band, QStringLiteral("qrl_no_cert"), QString::fromUtf8("Keine gültige Prüfbescheinigung"),
                                 kGridLeft + 4, kGridTop + kHeaderHeight + 6, kCellWidth - 8, 16, 10, true);
    // Stays off until preparePages finds that cert_QE has no rows.
    qrl_no_cert->Enabled = false;
    rg_ausweis->PrintGridLineFunction = [this](TQRCanvas *, int x, int y, int, TkvcQRGrid *grid) {
        printCell(x, y, grid);
    };

    // The captions over the grid's five sub-columns.
    auto columnLeft = [this](int k) { return kGridLeft + rg_ausweis->SubColumnOffset(k); };
    // Offsets and widths are asked of the grid, so the captions follow a change of the widths. The
    // grid therefore has to be set up before the captions are placed.
    auto columnWidth = [this](int k) { return rg_ausweis->SubColumnWidth(k); };
    TQRLabel *first = AddReportLabel(band, QStringLiteral("qrl_h_Pruefung"), QString::fromUtf8("Schweißerprüfung"),
                                     columnLeft(0) + 4, kGridTop + 8, columnWidth(0) - 8, 13, 8, true);
    first->Alignment = taLeftJustify;
    headerCaption(band, QStringLiteral("qrl_h_Maximal1"), QStringLiteral("maximal"), columnLeft(1), columnWidth(1), 1);
    headerCaption(band, QStringLiteral("qrl_h_Maximal2"), QString::fromUtf8("gültig bis"), columnLeft(1),
                  columnWidth(1), 2);
    headerCaption(band, QStringLiteral("qrl_h_PruefNr"), QString::fromUtf8("Prüf-Nr."), columnLeft(2), columnWidth(2),
                  0);
    headerCaption(band, QStringLiteral("qrl_h_Erstellt"), QStringLiteral("erstellt am"), columnLeft(3), columnWidth(3),
                  0);
    headerCaption(band, QStringLiteral("qrl_h_Stelle1"), QStringLiteral("Eintragende Stelle"), columnLeft(4),
                  columnWidth(4), 1);
    headerCaption(band, QStringLiteral("qrl_h_Stelle2"), QStringLiteral("Stempel/Unterschrift"), columnLeft(4),
                  columnWidth(4), 2);
    // Two columns beside the grid that the registering body fills in by hand.
    const int extra = kGridLeft + kCellWidth;
    // The boxes start at 756 and 828 and end at 900. Each has a header of 29 and a body of 300,
    // like the grid beside it, but they are separate shapes that printCell does not reach.
    box(band, QStringLiteral("qs_Werkstoff_Header"), extra, kGridTop, kExtraWidth, kHeaderHeight);
    box(band, QStringLiteral("qs_Werkstoff_Body"), extra, kGridTop + kHeaderHeight, kExtraWidth,
        kGridHeight - kHeaderHeight);
    box(band, QStringLiteral("qs_ADHP_Header"), extra + kExtraWidth, kGridTop, kExtraWidth, kHeaderHeight);
    box(band, QStringLiteral("qs_ADHP_Body"), extra + kExtraWidth, kGridTop + kHeaderHeight, kExtraWidth,
        kGridHeight - kHeaderHeight);
    headerCaption(band, QStringLiteral("qrl_h_Werkstoff1"), QStringLiteral("Werkstoff-"), extra, kExtraWidth, 1);
    headerCaption(band, QStringLiteral("qrl_h_Werkstoff2"), QStringLiteral("nummer"), extra, kExtraWidth, 2);
    headerCaption(band, QStringLiteral("qrl_h_ADHP3"), QStringLiteral("AD-HP 3"), extra + kExtraWidth, kExtraWidth, 0);

    // The legend of the standard.
    AddReportLabel(band, QStringLiteral("qrl_Werkstoffgruppen"),
                   QString::fromUtf8("Werkstoffgruppen  des Grundwerkstoffs entsprechend CR ISO 15608"), 0, kLegendTop,
                   470, 13, 7.5, true);
    // The height is enough for 20 lines of 11 while there are 16 texts, which leaves room for some
    // that wrap at 470.
    AddReportMemo(band, QStringLiteral("qm_Werkstoffgruppen"), lines(kMaterialGroups), 0, kLegendTop + 15, 470,
                  20 * 11);
    AddReportLabel(band, QStringLiteral("qrl_Prozesse"), QString::fromUtf8("Prozeßbezeichnungen"), 480, kLegendTop, 265,
                   13, 7.5, true);
    AddReportMemo(band, QStringLiteral("qm_Prozesse"), lines(kProcesses), 480, kLegendTop + 15, 265, 14 * 11);
    // Moves down with each table: 25 for the title, 11 for each row and a gap of 8. From 431 the
    // four rows of the first put the second at 508, and its three rows put the third at 574. The
    // order of the calls is thus the order on the card.
    int top = kLegendTop;
    // The table titles may take two lines (the English ones do).
    auto table = [&](const char *name, const char *title, const QStringList &rows) {
        TQRLabel *caption = AddReportLabel(band, QStringLiteral("qrl_") + QLatin1String(name), QString::fromUtf8(title),
                                           757, top, 290, 24, 7.5, true);
        caption->WordWrap = true;
        AddReportMemo(band, QStringLiteral("qm_") + QLatin1String(name), rows, 757, top + 25, 290,
                      int(rows.size()) * 11 + 12);
        top += 25 + int(rows.size()) * 11 + 8;
    };
    table("Tabelle4", "Tabelle 4 - Geltungsbereich der Werkstoffdicke für Stumpfnähte", lines(kTable4));
    table("Tabelle5", "Tabelle 5 - Geltungsbereich für Rohraußendurchmesser", lines(kTable5));
    table("Tabelle6", "Tabelle 6 - Geltungsbereich der Werkstoffdicke für Kehlnähte", lines(kTable6));

    // Runs for each card page. The name is put together here and not in Fill, so person_QE has to
    // stay open until the last page has printed; if it is closed or empty, the name is blank.
    DetailBand1->BeforePrint = [this](TQRCustomBand *, bool &) {
        AdjustReportShapes(this, cert_ausweis2004_QRep, &m_shapeChoice);
        QString name = person_QE->Active() && !person_QE->IsEmpty()
                           ? person_QE->FieldByName(QStringLiteral("nachname"))->AsString()
                           : QString();
        const QString given = person_QE->Active() && !person_QE->IsEmpty()
                                  ? person_QE->FieldByName(QStringLiteral("vorname"))->AsString()
                                  : QString();
        if (!given.isEmpty())
            name += QStringLiteral(", ") + given;
        qrl_name_value->Caption = name;
        // The card page is this row of mt_pages: the band is asked before the
        // engine moves on to the page it will print on.
        m_highestPage = m_cardPages;
        // The page number is the id of the current row and the total comes from m_cardPages, so no
        // report is passed along to be asked for them.
        FormatReportPageNumber(nullptr, m_highestPage, 2, mt_pages->FieldByName(QStringLiteral("id"))->AsInteger(),
                               qrl_page->Caption);
    };
}

Tcert_ausweis2004_Rep::~Tcert_ausweis2004_Rep() = default;

// Loads the card of one welder. A certificate has to be valid on the day given in today. The
// queries are closed before they get new values, so the method can be called again on the same
// object.
void Tcert_ausweis2004_Rep::Fill(int schweisserId, const std::optional<QStringList> &types, const QDate &today)
{
    SetReportLogo(QRImage_Logo, kReportName, 1);
    // The logo keeps its proportions inside its box, whatever its size.
    if (QRImage_Logo->HasPicture()) {
        // A logo of 400 by 100 is limited by the width of 165 and becomes 165 by 41. A tall one is
        // limited by the height of 82 instead.
        const QSize fitted = QRImage_Logo->Picture().size().scaled(kLogoWidth, kLogoHeight, Qt::KeepAspectRatio);
        QRImage_Logo->Stretch = true;
        // A very flat picture can be scaled to a height of 0: 1000 by 2 gives 165 by 0. The lower
        // limit of 1 keeps the box from vanishing.
        QRImage_Logo->SetBounds(0, 0, std::max(1, fitted.width()), std::max(1, fitted.height()));
    }

    person_QE->Close();
    person_QE->Parameters().ParamByName(QStringLiteral("a_schweisser_id"))->SetValue(schweisserId);
    person_QE->Open();
    // When the key has no row, the captions are set to empty texts, so nothing of a welder loaded
    // earlier remains on the card.
    const bool found = !person_QE->IsEmpty();
    qrl_geburtsdatum->Caption = found ? dateText(person_QE->FieldByName(QStringLiteral("geburtsdatum"))) : QString();
    qrl_geburtsort->Caption = found ? person_QE->FieldByName(QStringLiteral("geburtsort"))->AsString() : QString();
    qrl_schweisser_nr->Caption =
        found ? person_QE->FieldByName(QStringLiteral("schweisser_nr"))->AsString() : QString();

    // The welder's key is a number and every type a quoted literal.
    QString sql = QStringLiteral("SELECT Z.gueltig_max, P.zeugnis_bez, Z.pruefdatum, Z.gueltig_ab, Z.pruefer, "
                                 "Z.pruef_nr, Z.zeug_regelwerk, Z.werkstoff_1 FROM kv.qs_z_287 Z INNER JOIN "
                                 "kv.qs_z_prf P ON Z.zeugnis_id = P.zeugnis_id WHERE Z.schweisser_id = ")
                  + QString::number(schweisserId);
    // No value and an empty list both mean that certificates of every type are taken. The empty
    // list has to be caught here because IN () is not valid SQL.
    if (types && !types->isEmpty()) {
        QStringList literals;
        for (const QString &t : *types)
            literals << SQLStr(t, true, cert_QE);
        sql += QStringLiteral(" AND Z.cert_type IN (") + literals.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // A certificate whose gueltig_aktuell is today still counts. One without that date drops out,
    // because a comparison with null is not true. Sorting by zeugnis_id after gueltig_max keeps
    // the parts of one certificate together when several share the same date.
    sql += QStringLiteral(" AND Z.gueltig_aktuell >= ") + DateToStrDB(true, cert_QE, QDateToDateTime(today))
           + QStringLiteral(" ORDER BY Z.gueltig_max, Z.zeugnis_id, P.zeugnis_teil_nr");
    cert_QE->Close();
    cert_QE->SetSQLText(sql);
    cert_QE->Open();
    preparePages();
}

// Derives the page rows from the rows of cert_QE. These are test pieces, as the query joins them
// to the certificates, so a certificate in two parts takes two lines of the card.
void Tcert_ausweis2004_Rep::preparePages()
{
    const int rows = cert_QE->Active() ? cert_QE->RecordCount() : 0;
    const int perPage = rg_ausweis->MaxRows() > 0 ? rg_ausweis->MaxRows() : kRowsPerPage;
    // Rounds up: 12 rows give 23 / 12 = 1 page and 25 rows give 36 / 12 = 3. No rows give 11 / 12
    // = 0, which is raised to 1 so that a card is printed all the same.
    m_cardPages = std::max(1, (rows + perPage - 1) / perPage);
    qrl_no_cert->Enabled = rows == 0;
    // Created anew so that the page rows of the call before do not add to the new ones.
    mt_pages->Close();
    mt_pages->CreateDataSet();
    for (int i = 1; i <= m_cardPages; ++i) {
        mt_pages->Append();
        mt_pages->FieldByName(QStringLiteral("id"))->SetAsInteger(i);
        mt_pages->Post();
    }
    // After the loop the table stands on its last row, but the report has to start with page 1.
    mt_pages->First();
    // A card of a single page carries no page number.
    qrl_page->Enabled = m_cardPages > 1;
    // The detail band hands this to AdjustReportShapes by address, so each run starts from 0 and
    // not from what the last one left.
    m_shapeChoice = 0;
}

// Draws one line of the grid from the row cert_QE stands on; moving to the next row is left to the
// grid. The position is not needed, since PrintCellText is given the number of the sub-column, 0
// to 4 in the order of the header captions.
void Tcert_ausweis2004_Rep::printCell(int, int, TkvcQRGrid *grid)
{
    // Without a current row there is nothing to read, so lines after the last test piece stay
    // blank.
    if (!cert_QE->Active() || cert_QE->Eof())
        return;
    const TColor keep = clNone;
    // The designation keeps to its column, like the centred texts after it.
    grid->PrintCellText(cert_QE->FieldByName(QStringLiteral("zeugnis_bez"))->AsString(), 0, 4, 6, 0, kqoClip, keep);
    const int centred = kqoClip | kqoCenterJustify;
    grid->PrintCellText(dateText(cert_QE->FieldByName(QStringLiteral("gueltig_max"))), 1, 0, 6, 0, centred, keep);
    grid->PrintCellText(cert_QE->FieldByName(QStringLiteral("pruef_nr"))->AsString(), 2, 0, 6, 0, centred, keep);
    grid->PrintCellText(dateText(cert_QE->FieldByName(QStringLiteral("pruefdatum"))), 3, 0, 6, 0, centred, keep);
    grid->PrintCellText(cert_QE->FieldByName(QStringLiteral("pruefer"))->AsString(), 4, 0, 6, 0, centred, keep);
}

void PrintAusweis2004(Tw_tuv_cert_personal_form *form, int schweisserId, const std::optional<QStringList> &types)
{
    // Stands outside the try block, so EndReport also runs after an early return and after an
    // error has been handled.
    auto end = qScopeGuard([] { EndReport(cert_ausweis2004_Rep); });
    try {
        if (!BeginReport(ReportClassOf<Tcert_ausweis2004_Rep>(), cert_ausweis2004_Rep, nullptr, form, 1,
                         GetCurrentLanguage()))
            return;
        auto *report = dynamic_cast<Tcert_ausweis2004_Rep *>(cert_ausweis2004_Rep);
        if (!report)
            return;
        // The day comes from the window when there is one, so the card goes by the same date as
        // that window; otherwise it is the current date. Fill has to come before ShowReportEx, as
        // the report only prints what it has loaded.
        report->Fill(schweisserId, types, form ? form->Today() : QDate::currentDate());
        ShowReportEx(report->cert_ausweis2004_QRep, nullptr, -1, nullptr, false, 0);
    } catch (const EDatabaseError &e) {
        // Database and OLE errors end in a message here. An exception of another kind goes on to
        // the caller, and the guard still ends the report on the way.
        HandleReportException(e);
    } catch (const EOleException &e) {
        HandleReportException(e);
    }
}
