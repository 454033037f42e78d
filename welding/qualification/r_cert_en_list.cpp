/*
 * Prints the certificate list from two queries: cert_QE has one row for each welder found, and
 * cert2_QE holds the test pieces of the welder now being printed. SetSelection builds and opens
 * both, Preview starts the run, and during it the band handlers fill the labels and reopen
 * cert2_QE for each welder. m_blockWelder and m_lastPageWelder carry the welder across a page end,
 * so that the child band under the column header can repeat his name. PrintCertEnList takes these
 * steps in the order they need, between BeginReport and EndReport.
 */
#include "welding/qualification/r_cert_en_list.h"

#include "welding/qualification/u_tuv_cert_report.h"
#include "welding/shell/dm_DataModule.h"

#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRReport.h"

#include <QRegularExpression>
#include <QScopeGuard>

QObject *cert_en_list_Rep = nullptr;

// Q_INIT_RESOURCE has to be used outside any namespace, so this wrapper stands before the unnamed
// one and the constructor calls it.
static void initListResources()
{
    Q_INIT_RESOURCE(r_tuv_cert_reports);
}

namespace {

// The WHERE clause is left open at its last AND, so at least one more term has to follow. The join
// needs a row in both tables: a certificate without test pieces gives no line, and one with two
// pieces gives two.
const QString kCertColumns =
    QStringLiteral("SELECT PRF.zeugnis_bez,PRF.zeugnis_teil_nr,Qs_z_287.schweisser_id, Qs_z_287.zeugnis_nr, "
                   "Qs_z_287.gueltig_aktuell, Qs_z_287.gueltig_max, Qs_z_287.pruef_nr,Qs_z_287.beleg_nr,"
                   "Qs_z_287.schwanw_nr FROM kv.qs_z_prf PRF, kv.qs_z_287 Qs_z_287 WHERE (PRF.zeugnis_id = "
                   "Qs_z_287.zeugnis_id) AND ");
// Closes the WHERE clause that kCertColumns leaves open. It has no AND of its own, so further
// conditions go in front of it and only the ORDER BY may follow.
const QString kCertKey = QStringLiteral(" (Qs_z_287.schweisser_id=:schweisser_id)");

// Columns of the list: captions of the header and where the rows print them.
constexpr int kPersonalLeft = 0, kPersonalWidth = 84;
// A column starts 2 after the end of the one before: 0 + 84 + 2 = 86 here and 86 + 58 + 2 = 146
// for the name. The starts written as plain numbers have to be moved by hand when a width changes.
constexpr int kNrLeft = 86, kNrWidth = 58;
// The welder's name stands on a line of its own, so its 290 may reach over columns that share the
// same space in the lines below it.
constexpr int kNameLeft = 146, kNameWidth = 290;
// The part starts at 146 + 224 + 2 = 372 and, being 52 wide, ends at 424, exactly where the test
// number begins.
constexpr int kBezWidth = 224, kPartLeft = kNameLeft + kBezWidth + 2, kPartWidth = 52;
constexpr int kPruefLeft = 424, kPruefWidth = 96;
constexpr int kDocLeft = 522, kDocWidth = 80;
constexpr int kCurrentLeft = 604, kCurrentWidth = 56;
// Ends at 662 + 56 = 718, which is the length of the line under the header. The right-aligned date
// and page number end there too, at 468 + 250.
constexpr int kMaxLeft = 662, kMaxWidth = 56;

// A test-piece condition of the search is written for Qs_z_prf; the list's
// queries name the test pieces PRF.
QString forPieces(const QString &condition)
{
    QString text = condition;
    // Turns "Qs_z_prf.zeugnis_bez" into "PRF.zeugnis_bez" in whatever case it is written. The word
    // boundary leaves a longer name that merely ends in Qs_z_prf as it is.
    static const QRegularExpression alias(QStringLiteral("\\bQs_z_prf\\."), QRegularExpression::CaseInsensitiveOption);
    text.replace(alias, QStringLiteral("PRF."));
    return text;
}

// The default branch takes 2 and the values above 4. SetSelection relies on this when it passes 5
// for a search without conditions.
QString validityText(quint8 state)
{
    switch (state) {
    case 0: return LangText(QString::fromUtf8("Gültige"), QStringLiteral("Valid"));
    case 1: return LangText(QStringLiteral("Ablaufende"), QStringLiteral("Expiring"));
    case 3: return LangText(QStringLiteral("Abgelaufene"), QStringLiteral("Expired"));
    case 4: return LangText(QStringLiteral("Archivierte"), QStringLiteral("Archived"));
    default: return LangText(QStringLiteral("Alle"), QStringLiteral("All"));
    }
}

// Places one column of a certificate line. With AutoSize and WordWrap off the box keeps its size,
// so a long value neither widens its column nor makes the line taller. The control is returned so
// that the caller can add a date mask.
TQRDBText *dbText(QObject *band, const char *name, const char *field, int left, int width, TDataSet *dataSet)
{
    auto *t = new TQRDBText(band);
    t->setObjectName(QLatin1String(name));
    t->DataField = QLatin1String(field);
    t->DataSet = QRDataSourceOf(dataSet);
    t->AutoSize = false;
    t->WordWrap = false;
    t->Font = QFont(QStringLiteral("Arial"), 8);
    t->SetBounds(left, 1, width, 14);
    return t;
}

} // namespace

Tcert_en_list_Rep::Tcert_en_list_Rep()
{
    initListResources();
    setObjectName(QStringLiteral("cert_en_list_Rep"));
    // Without the data module the report is still built, only with no connection on its queries.
    TADOConnection *connection = DataMod ? DataMod->db_ADO : nullptr;
    cert_QE = new TmmADOQuery(this);
    cert_QE->setObjectName(QStringLiteral("cert_QE"));
    cert_QE->SetConnection(connection);
    cert2_QE = new TmmADOQuery(this);
    cert2_QE->setObjectName(QStringLiteral("cert2_QE"));
    cert2_QE->SetConnection(connection);
    // Every test piece of the welder, the one running out first at the top.
    cert2_QE->SetSQLText(kCertColumns + kCertKey + QStringLiteral(" ORDER BY Qs_z_287.gueltig_max ASC"));

    cert_en_list_QRep = new TQuickRep(this);
    cert_en_list_QRep->setObjectName(QStringLiteral("cert_en_list_QRep"));
    cert_en_list_QRep->Page.SetPaperSize(A4);
    cert_en_list_QRep->Page.Orientation = poPortrait;
    cert_en_list_QRep->ReportTitle = QStringLiteral("Bericht Zeugnisliste");
    cert_en_list_QRep->DataSet = QRDataSourceOf(cert_QE);
    cert_en_list_QRep->OnStartPage = [this](TQuickRep *) { cert_en_list_QRepStartPage(); };
    cert_en_list_QRep->OnEndPage = [this](TQuickRep *) { cert_en_list_QRepEndPage(); };
    // Each run starts with no welder remembered, so nothing from an earlier run of the same object
    // can be taken for a block carried over. -1 is also what currentWelder gives when there is no
    // row.
    cert_en_list_QRep->BeforePrint = [this](TQuickRep *, bool &) {
        m_blockWelder = -1;
        m_lastPageWelder = -1;
    };

    ColumnHeaderBand1 = new TQRBand(cert_en_list_QRep, rbColumnHeader);
    ColumnHeaderBand1->setObjectName(QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->Height = 78;
    QObject *h = ColumnHeaderBand1;
    AddReportLabel(h, QStringLiteral("he_pbLabelH1"), QString::fromUtf8("Schweißerzeugnisse"), 0, 0, 360, 26, 14, true);
    l_gueltigkeit = AddReportLabel(h, QStringLiteral("l_gueltigkeit"), QString(), 0, 28, 300, 16, 10);
    he_cf_date = AddReportLabel(h, QStringLiteral("he_cf_date"), QString(), 468, 2, 250, 14, 8);
    he_cf_date->Alignment = taRightJustify;
    he_cf_page = AddReportLabel(h, QStringLiteral("he_cf_page"), QString(), 468, 18, 250, 14, 8);
    he_cf_page->Alignment = taRightJustify;
    constexpr int top = 50;
    AddReportLabel(h, QStringLiteral("qrl_h_personal_nr"), QStringLiteral("Personal-Nr."), kPersonalLeft, top,
                   kPersonalWidth, 13, 8, true);
    AddReportLabel(h, QStringLiteral("qrl_h_st_nr"), QStringLiteral("St.Nr."), kNrLeft, top, kNrWidth, 13, 8, true);
    AddReportLabel(h, QStringLiteral("qrl_h_name"), QStringLiteral("Name"), kNameLeft, top, 100, 13, 8, true);
    AddReportLabel(h, QStringLiteral("qrl_h_zeugnis_bez"), QStringLiteral("Zeugnisbezeichnung"), kNameLeft, top + 13,
                   kBezWidth, 13, 8, true);
    AddReportLabel(h, QStringLiteral("qrl_h_pruef_nr"), QString::fromUtf8("Prüf-Nr."), kPruefLeft, top + 13,
                   kPruefWidth, 13, 8, true);
    AddReportLabel(h, QStringLiteral("qrl_h_wps_nr"), QStringLiteral("Dokumenten-/ WPS-Nr."), kDocLeft - 10, top,
                   kDocWidth + 10, 26, 8, true)
        ->WordWrap = true;
    AddReportLabel(h, QStringLiteral("qrl_h_aktuell1"), QStringLiteral("aktuell"), kCurrentLeft, top, kCurrentWidth, 13,
                   8, true);
    AddReportLabel(h, QStringLiteral("qrl_h_aktuell2"), QString::fromUtf8("gültig bis"), kCurrentLeft, top + 13,
                   kCurrentWidth, 13, 8, true);
    AddReportLabel(h, QStringLiteral("qrl_h_maximal1"), QStringLiteral("maximal"), kMaxLeft, top, kMaxWidth, 13, 8,
                   true);
    AddReportLabel(h, QStringLiteral("qrl_h_maximal2"), QString::fromUtf8("gültig bis"), kMaxLeft, top + 13, kMaxWidth,
                   13, 8, true);
    auto *line = new TQRShape(h);
    line->setObjectName(QStringLiteral("qs_HeaderLine"));
    line->Shape = qrsHorLine;
    line->Pen.Width = 2;
    line->SetBounds(0, 76, 718, 2);
    ColumnHeaderBand1->BeforePrint = [this](TQRCustomBand *, bool &print) { TitleBand1BeforePrint(print); };

    // Hangs on the column header and so comes with it on each page. Its handler never switches it
    // off: when no block is continued the labels are blank, but the height of 18 stays.
    ChildBand_Welder = new TQRChildBand(cert_en_list_QRep, ColumnHeaderBand1);
    ChildBand_Welder->setObjectName(QStringLiteral("ChildBand_Welder"));
    ChildBand_Welder->Height = 18;
    cb_kostenstelle = AddReportLabel(ChildBand_Welder, QStringLiteral("cb_kostenstelle"), QString(), kPersonalLeft, 2,
                                     kPersonalWidth, 14, 8, true);
    cb_schweisser_nr = AddReportLabel(ChildBand_Welder, QStringLiteral("cb_schweisser_nr"), QString(), kNrLeft, 2,
                                      kNrWidth, 14, 8, true);
    cb_schweissername = AddReportLabel(ChildBand_Welder, QStringLiteral("cb_schweissername"), QString(), kNameLeft, 2,
                                       kNameWidth, 14, 8, true);
    cb_continuation = AddReportLabel(ChildBand_Welder, QStringLiteral("cb_continuation"), QString(),
                                     kNameLeft + kNameWidth + 4, 2, 140, 14, 8);
    ChildBand_Welder->BeforePrint = [this](TQRCustomBand *, bool &print) { ChildBand_WelderBeforePrint(print); };

    DetailBand1 = new TQRBand(cert_en_list_QRep, rbDetail);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    DetailBand1->Height = 22;
    he_qd_schweisser_kostenstelle = AddReportLabel(DetailBand1, QStringLiteral("he_qd_schweisser_kostenstelle"),
                                                   QString(), kPersonalLeft, 5, kPersonalWidth, 14, 8, true);
    he_qd_schweisser_schweisser_nr = AddReportLabel(DetailBand1, QStringLiteral("he_qd_schweisser_schweisser_nr"),
                                                    QString(), kNrLeft, 5, kNrWidth, 14, 8, true);
    he_schweissername = AddReportLabel(DetailBand1, QStringLiteral("he_schweissername"), QString(), kNameLeft, 5,
                                       kNameWidth, 14, 8, true);
    DetailBand1->BeforePrint = [this](TQRCustomBand *, bool &print) { DetailBand1BeforePrint(print); };
    // A welder's block counts as begun only once his band has really printed. BeforePrint would be
    // too early, because it can run while the old page is still open, and that page would then end
    // with the wrong welder.
    DetailBand1->AfterPrint = [this](TQRCustomBand *, bool printed) {
        if (printed)
            m_blockWelder = currentWelder();
    };

    // Goes through cert2_QE once for each row of the master report, so DetailBand1BeforePrint must
    // have reopened that query for the welder by then.
    QRSubDetail1 = new TQRSubDetail(cert_en_list_QRep);
    QRSubDetail1->setObjectName(QStringLiteral("QRSubDetail1"));
    QRSubDetail1->Master = cert_en_list_QRep;
    QRSubDetail1->DataSet = QRDataSourceOf(cert2_QE);
    QRSubDetail1->Height = 16;
    QRSubDetail1->PrintIfEmpty = false;
    dbText(QRSubDetail1, "qd_zeugnis_bez", "zeugnis_bez", kNameLeft, kBezWidth, cert2_QE);
    QRLabel1 = AddReportLabel(QRSubDetail1, QStringLiteral("QRLabel1"), QString(), kPartLeft, 1, kPartWidth, 14, 8);
    dbText(QRSubDetail1, "qd_pruef_nr", "pruef_nr", kPruefLeft, kPruefWidth, cert2_QE);
    dbText(QRSubDetail1, "qd_schwanw_nr", "schwanw_nr", kDocLeft, kDocWidth, cert2_QE);
    dbText(QRSubDetail1, "qd_gueltig_aktuell", "gueltig_aktuell", kCurrentLeft, kCurrentWidth, cert2_QE)->Mask =
        QStringLiteral("dd.mm.yyyy");
    dbText(QRSubDetail1, "qd_gueltig_max", "gueltig_max", kMaxLeft, kMaxWidth, cert2_QE)->Mask =
        QStringLiteral("dd.mm.yyyy");
    QRSubDetail1->BeforePrint = [this](TQRCustomBand *, bool &print) { QRSubDetail1BeforePrint(print); };

    PageFooterBand1 = new TQRBand(cert_en_list_QRep, rbPageFooter);
    PageFooterBand1->setObjectName(QStringLiteral("PageFooterBand1"));
    PageFooterBand1->Height = 36;
    AddReportLabel(PageFooterBand1, QStringLiteral("qrl_Schweisstechnik"), QString::fromUtf8("Schweißtechnik"), 0, 12,
                   200, 16, 9);
    AddReportLabel(PageFooterBand1, QStringLiteral("qrl_Unterschrift"), QStringLiteral("Unterschrift:"), 380, 12, 90,
                   16, 9);
    auto *signature = new TQRShape(PageFooterBand1);
    signature->setObjectName(QStringLiteral("qs_Signature"));
    signature->Shape = qrsHorLine;
    signature->SetBounds(470, 26, 248, 2);
}

Tcert_en_list_Rep::~Tcert_en_list_Rep() = default;

// Key of the welder cert_QE stands on, or -1 when the query is closed, empty or past its end. The
// field is read only after these tests, so the band handlers may call this in any state of the
// query.
int Tcert_en_list_Rep::currentWelder() const
{
    if (!cert_QE->Active() || cert_QE->Eof() || cert_QE->IsEmpty())
        return -1;
    return cert_QE->FieldByName(QStringLiteral("schweisser_id"))->AsInteger();
}

// Joins surname and first name with a comma and no space; without a first name the surname stands
// alone, with no comma left over. It reads the current row, so cert_QE has to be open.
QString Tcert_en_list_Rep::welderName() const
{
    QString name = cert_QE->FieldByName(QStringLiteral("nachname"))->AsString();
    const QString given = cert_QE->FieldByName(QStringLiteral("vorname"))->AsString();
    if (!given.isEmpty())
        name += QStringLiteral(",") + given;
    return name;
}

QString Tcert_en_list_Rep::WelderSql() const
{
    return cert_QE->SQLText();
}

QString Tcert_en_list_Rep::CertificateSql() const
{
    return cert2_QE->SQLText();
}

// Both queries get the same certificate and piece conditions. The conditions are joined into the
// SQL as they come, so the text is valid only if AppendAnd leaves each one closed by an AND, or
// adds nothing for an empty one. certType alone passes through SQLStr as a value.
void Tcert_en_list_Rep::SetSelection(const QString &certType, const QString &welderCondition, quint8 validityState,
                                     const QString &sortText, const QString &pieceCondition,
                                     const QString &certCondition)
{
    // These orders hold when SortOrders does not know the sort text: welders by surname,
    // certificates by gueltig_max with the earliest first.
    QString welderOrder = QStringLiteral("Qs_persn.nachname");
    QString certOrder = QStringLiteral("Qs_z_287.gueltig_max ASC");
    SortOrders(sortText, welderOrder, certOrder);
    const QString pieces = forPieces(pieceCondition);
    const bool anyCondition = !welderCondition.trimmed().isEmpty() || !pieceCondition.trimmed().isEmpty()
                              || !certCondition.trimmed().isEmpty();
    // With DISTINCT, ORDER BY may name only selected columns, so each welder column that
    // SortOrders can choose has to be in this list. EXISTS keeps a welder to one row, however many
    // of his certificates match.
    QString sql = QStringLiteral("SELECT DISTINCT Qs_persn.schweisser_id, Qs_persn.schweisser_nr, Qs_persn.nachname, "
                                 "Qs_persn.vorname, Qs_persn.kostenstelle, Qs_persn.personal_nr "
                                 "FROM kv.qs_persn Qs_persn WHERE ")
                  + AppendAnd(welderCondition) + QStringLiteral(" EXISTS (SELECT * FROM kv.qs_z_287 qs_z_287");
    if (anyCondition) {
        l_gueltigkeit->Caption = validityText(validityState);
        // The piece table is joined only when a condition speaks of it. Joined without need, it
        // would drop welders whose certificates have no test pieces.
        if (!pieces.trimmed().isEmpty())
            sql += QStringLiteral(",kv.qs_z_prf PRF WHERE (Qs_persn.schweisser_id=Qs_z_287.schweisser_id)"
                                  " AND (PRF.zeugnis_id=Qs_z_287.zeugnis_id) AND ")
                   + AppendAnd(pieces);
        else
            sql += QStringLiteral(" WHERE (Qs_persn.schweisser_id=Qs_z_287.schweisser_id) AND ");
        sql += AppendAnd(certCondition);
    } else {
        l_gueltigkeit->Caption = validityText(5);
        sql += QStringLiteral(" WHERE (Qs_persn.schweisser_id=Qs_z_287.schweisser_id) AND ");
    }
    // The type test is added in both branches and closes the EXISTS clause. That is why the terms
    // before it can end in AND without leaving the SQL unfinished.
    sql += QStringLiteral(" (Qs_z_287.cert_type = ") + SQLStr(certType, true, cert_QE) + QStringLiteral(")) ORDER BY ")
           + welderOrder;
    // An earlier selection on the same object may have left the query open, so it is closed before
    // its text changes.
    cert_QE->Close();
    cert_QE->SetSQLText(sql);
    // The certificates follow the grid's order with or without conditions.
    cert2_QE->Close();
    cert2_QE->SetSQLText(kCertColumns + AppendAnd(certCondition) + AppendAnd(pieces) + kCertKey
                         + QStringLiteral(" ORDER BY ") + certOrder);
    // A query that fails to open is an error of the report, never an empty
    // list: it goes to the caller with the database's text.
    cert_QE->Open();
    // Opened with -1, the value for no welder, so that an error in the text shows up here and not
    // in the middle of the print. DetailBand1BeforePrint puts in the real key.
    cert2_QE->Parameters().ParamByName(QStringLiteral("schweisser_id"))->SetValue(-1);
    cert2_QE->Open();
}

// Changes at most one of the two orders; the other keeps what the caller set. For
// "Qs_z_287.[gueltig_max] DESC, Qs_persn.nachname" the text is cut at the comma, the name is
// reduced to gueltig_max, and certOrder becomes "Qs_z_287.gueltig_max DESC" while welderOrder
// stays as it was.
void Tcert_en_list_Rep::SortOrders(const QString &sortText, QString &welderOrder, QString &certOrder)
{
    // The grid's first sort column decides; only a column named here reaches
    // the SQL, as this list's text and never as the text handed over.
    static const struct
    {
        const char *name;
        const char *column;
        // Says which query the column can sort. The welder query has only Qs_persn in its outer
        // FROM, so an entry with another table has to be false here.
        bool welder;
    } orders[] = {
        {"schweisser_id", "Qs_persn.schweisser_id", true}, {"schweisser_nr", "Qs_persn.schweisser_nr", true},
        {"nachname", "Qs_persn.nachname", true},           {"vorname", "Qs_persn.vorname", true},
        {"kostenstelle", "Qs_persn.kostenstelle", true},   {"personal_nr", "Qs_persn.personal_nr", true},
        {"zeugnis_bez", "PRF.zeugnis_bez", false},         {"zeugnis_teil_nr", "PRF.zeugnis_teil_nr", false},
        {"zeugnis_nr", "Qs_z_287.zeugnis_nr", false},      {"pruef_nr", "Qs_z_287.pruef_nr", false},
        {"pruefdatum", "Qs_z_287.pruefdatum", false},      {"beleg_nr", "Qs_z_287.beleg_nr", false},
        {"schwanw_nr", "Qs_z_287.schwanw_nr", false},      {"gueltig_aktuell", "Qs_z_287.gueltig_aktuell", false},
        {"gueltig_max", "Qs_z_287.gueltig_max", false},
    };
    const QString first = sortText.section(QLatin1Char(','), 0, 0).trimmed();
    const QStringList words = first.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An empty text, or one that starts with a comma, leaves both orders alone.
    if (words.isEmpty())
        return;
    // Only the part after the last dot is compared. The table in front of it is ignored, since the
    // matching entry brings its own.
    QString name = words.first().section(QLatin1Char('.'), -1);
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    // No second word, or one other than DESC in any case, means ascending.
    const bool descending = words.size() > 1 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    for (const auto &o : orders)
        if (name.compare(QLatin1String(o.name), Qt::CaseInsensitive) == 0) {
            (o.welder ? welderOrder : certOrder) =
                QLatin1String(o.column) + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
            return;
        }
}

// Needs the queries that SetSelection has opened. m_printMode is handed to AdjustReportShapes by
// address and may hold a value from an earlier preview, so it starts again from 0.
void Tcert_en_list_Rep::Preview()
{
    m_pageCount = 0;
    m_printMode = 0;
    ShowReport(cert_en_list_QRep, 0);
}

// Runs with the column header, so date and page number are renewed on each page. The helpers put
// their results straight into the captions.
void Tcert_en_list_Rep::TitleBand1BeforePrint(bool &)
{
    AdjustReportShapes(this, cert_en_list_QRep, &m_printMode);
    FormatReportPrintDate(he_cf_date->Caption);
    FormatReportPageNumber(cert_en_list_QRep, m_pageCount, 0, 0, he_cf_page->Caption);
}

// If welder 7 has lines left when page 1 ends, m_lastPageWelder and currentWelder are both 7 and
// his name is repeated on page 2. If page 2 begins with welder 9, the two differ and the labels
// stay blank. The test for >= 0 keeps -1 on both sides from counting as a match.
void Tcert_en_list_Rep::ChildBand_WelderBeforePrint(bool &)
{
    // The welder at the top of this page is the one whose block the last page ended in.
    const bool continued =
        cert_en_list_QRep->PageNumber() > 1 && m_lastPageWelder >= 0 && m_lastPageWelder == currentWelder();
    if (!continued) {
        // Captions keep their text from one page to the next, so a name repeated on an earlier
        // page has to be removed here.
        cb_schweissername->Caption.clear();
        cb_schweisser_nr->Caption.clear();
        cb_kostenstelle->Caption.clear();
        cb_continuation->Caption.clear();
        return;
    }
    cb_schweissername->Caption = welderName();
    cb_schweisser_nr->Caption = cert_QE->FieldByName(QStringLiteral("schweisser_nr"))->AsString();
    cb_kostenstelle->Caption = cert_QE->FieldByName(QStringLiteral("personal_nr"))->AsString();
    cb_continuation->Caption = LangText(QStringLiteral("(Fortsetzung)"), QStringLiteral("(Continuation)"));
}

// Fills the welder's line and fetches his test pieces, one query for each welder. The reopening
// has to happen in this handler, before the sub detail band reads cert2_QE; otherwise he would be
// printed with the lines of the welder before him.
void Tcert_en_list_Rep::DetailBand1BeforePrint(bool &printBand)
{
    printBand = true;
    ++m_bandCount;
    he_schweissername->Caption = welderName();
    he_qd_schweisser_schweisser_nr->Caption = cert_QE->FieldByName(QStringLiteral("schweisser_nr"))->AsString();
    // The label takes personal_nr and not the column kostenstelle, which fits the heading
    // "Personal-Nr." above it. The child band does the same, so a change has to be made in both.
    he_qd_schweisser_kostenstelle->Caption = cert_QE->FieldByName(QStringLiteral("personal_nr"))->AsString();
    cert2_QE->Close();
    cert2_QE->Parameters().ParamByName(QStringLiteral("schweisser_id"))->SetValue(currentWelder());
    cert2_QE->Open();
}

// Only part 2 is marked. Any other number gets an empty caption, which also removes the mark left
// by the line before.
void Tcert_en_list_Rep::QRSubDetail1BeforePrint(bool &)
{
    ++m_bandCount;
    QRLabel1->Caption = cert2_QE->FieldByName(QStringLiteral("zeugnis_teil_nr"))->AsInteger() == 2
                            ? LangText(QStringLiteral("(Teil 2)"), QStringLiteral("(Part 2)"))
                            : QString();
}

void Tcert_en_list_Rep::cert_en_list_QRepStartPage()
{
    m_bandCount = 0;
}

void Tcert_en_list_Rep::cert_en_list_QRepEndPage()
{
    // The block that was printing, not the record the next band has moved to.
    m_lastPageWelder = m_blockWelder;
}

void PrintCertEnList(QWidget *owner, TDataSet *dataSet, const QString &certType, const QString &welderCondition,
                     quint8 validityState, const QString &sortText, const QString &pieceCondition,
                     const QString &certCondition)
{
    // Declared before the try block, so the report is ended on every way out: after BeginReport
    // has refused, after the preview, and after an error has been reported.
    auto end = qScopeGuard([] { EndReport(cert_en_list_Rep); });
    try {
        if (!BeginReport(ReportClassOf<Tcert_en_list_Rep>(), cert_en_list_Rep, dataSet, owner, 1, GetCurrentLanguage()))
            return;
        // BeginReport hands the report over through a plain QObject pointer, so its class is
        // checked before its own methods are used.
        auto *report = dynamic_cast<Tcert_en_list_Rep *>(cert_en_list_Rep);
        if (!report)
            return;
        // Throws when a query cannot be opened. Preview is then skipped and the database's message
        // goes to HandleReportException.
        report->SetSelection(certType, welderCondition, validityState, sortText, pieceCondition, certCondition);
        report->Preview();
    } catch (const std::exception &e) {
        HandleReportException(e);
    }
}
