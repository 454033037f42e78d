/*
 * Builds the printed list of welders on A4 and shows its preview. PrintSchweisserList opens the
 * report, hands it the window's query and the current language, and closes it again on every way
 * out. SetWelders copies the rows into a data set owned by the form and binds the report to it; it
 * has to run before the preview, since the constructor only lays out bands and handlers and leaves
 * them without data. While printing, two columns come straight from that copy; the other three are
 * composed by the detail band's handler for each row.
 */
#include "welding/qualification/r_tuv_cert_schweisser.h"

#include "welding/qualification/w_tuv_cert_personal.h"

#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlLocalize.h"
#include "platform/data/DB.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRReport.h"

#include <QScopeGuard>

QObject *r_tuv_cert_schweisser_form = nullptr;

// Stands outside any namespace because Q_INIT_RESOURCE declares a function that must be found at
// global scope.
static void initCertReportResources()
{
    Q_INIT_RESOURCE(r_tuv_cert_reports);
}

namespace {

// The columns the list prints, copied from the window's welder list.
const char *const kWelderFields[] = {"schweisser_id", "schweisser_nr",   "nachname",        "vorname",
                                     "schwr_status",  "legitimationart", "legitimation_nr", "kostenstelle"};

constexpr TColor kLightGrey = 0x00EEEEEE; // RGB 238, 238, 238
constexpr int kRowHeight = 18;

struct TListColumn
{
    const char *Name;
    const char *Caption; // UTF-8
    int Left;
    int Width;
};
// The order matters: the constructor picks the column of a cell by index, 0 to 4. Columns are 5
// apart (0 + 95 = 95, the next starts at 100) and the last ends at 525 + 193 = 718, the length of
// the header line.
const TListColumn kColumns[] = {
    {"qrl_h_schweisser_nr", "Schweißer-Nr.", 0, 95},  {"qrl_h_name", "Schweißername", 100, 215},
    {"qrl_h_status", "Schweißerstatus", 320, 115},    {"qrl_h_kostenstelle", "Kostenstelle", 440, 80},
    {"qrl_h_legitimation", "Legitimation", 525, 193},
};

} // namespace

Tr_tuv_cert_schweisser_form::Tr_tuv_cert_schweisser_form()
{
    initCertReportResources();
    setObjectName(QStringLiteral("r_tuv_cert_schweisser_form"));
    rpt_cert_schweisser = new TQuickRep(this);
    rpt_cert_schweisser->setObjectName(QStringLiteral("rpt_cert_schweisser"));
    rpt_cert_schweisser->Page.SetPaperSize(A4);
    rpt_cert_schweisser->Page.Orientation = poPortrait;
    rpt_cert_schweisser->Units = MM;
    rpt_cert_schweisser->Options = FirstPageHeader | LastPageFooter;
    rpt_cert_schweisser->PrintIfEmpty = true;
    rpt_cert_schweisser->ReportTitle = QStringLiteral("Liste der Schweisser");

    PageHeaderBand1 = new TQRBand(rpt_cert_schweisser, rbPageHeader);
    PageHeaderBand1->setObjectName(QStringLiteral("PageHeaderBand1"));
    PageHeaderBand1->Height = 52;
    AddReportLabel(PageHeaderBand1, QStringLiteral("qrl_Title"), QString::fromUtf8("Liste der Schweißer"), 0, 4, 400,
                   26, 14, true);
    qrl_PrintDate = AddReportLabel(PageHeaderBand1, QStringLiteral("qrl_PrintDate"), QString(), 468, 4, 250, 16);
    qrl_PrintDate->Alignment = taRightJustify;
    qrl_Page = AddReportLabel(PageHeaderBand1, QStringLiteral("qrl_Page"), QString(), 468, 22, 250, 16);
    qrl_Page->Alignment = taRightJustify;
    PageHeaderBand1->BeforePrint = [this](TQRCustomBand *, bool &) {
        FormatReportPrintDate(qrl_PrintDate->Caption);
        FormatReportPageNumber(rpt_cert_schweisser, m_highestPage, 0, 0, qrl_Page->Caption);
    };

    ColumnHeaderBand1 = new TQRBand(rpt_cert_schweisser, rbColumnHeader);
    ColumnHeaderBand1->setObjectName(QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->Height = 24;
    for (const TListColumn &c : kColumns)
        AddReportLabel(ColumnHeaderBand1, QLatin1String(c.Name), QString::fromUtf8(c.Caption), c.Left, 3, c.Width, 16,
                       9, true);
    auto *line = new TQRShape(ColumnHeaderBand1);
    line->setObjectName(QStringLiteral("qs_HeaderLine"));
    line->Shape = qrsHorLine;
    line->SetBounds(0, 21, 718, 2);

    DetailBand1 = new TQRBand(rpt_cert_schweisser, rbDetail);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    DetailBand1->Height = kRowHeight;
    DetailBand1->Color = kLightGrey;
    // Makes one cell of the detail row in the given column. With a field name it is a database
    // text whose data set SetWelders assigns later; without one it is a plain label for the
    // handler to fill.
    auto cell = [this](const char *name, const char *field, int column) {
        const TListColumn &c = kColumns[column];
        TQRCustomLabel *l = nullptr;
        if (field) {
            auto *t = new TQRDBText(DetailBand1);
            t->DataField = QLatin1String(field);
            l = t;
        } else {
            l = new TQRLabel(DetailBand1);
        }
        l->setObjectName(QLatin1String(name));
        l->AutoSize = false;
        l->WordWrap = false;
        l->Font = QFont(QStringLiteral("Arial"), 9);
        l->SetBounds(c.Left, 2, c.Width, kRowHeight - 4);
        return l;
    };
    cell("qrdb_schweisser_nr", "schweisser_nr", 0);
    // The downcast holds because a null field makes cell create a TQRLabel; with a field name it
    // would be wrong.
    qrl_name = static_cast<TQRLabel *>(cell("qrl_name", nullptr, 1));
    qrl_status = static_cast<TQRLabel *>(cell("qrl_status", nullptr, 2));
    cell("qrdb_kostenstelle", "kostenstelle", 3);
    qrl_legitimation = static_cast<TQRLabel *>(cell("qrl_legitimation", nullptr, 4));
    DetailBand1->BeforePrint = [this](TQRCustomBand *band, bool &) {
        // The first row is white, then light grey and white in turn.
        band->Color = band->Color == kLightGrey ? clWhite : kLightGrey;
        // Fetched anew for each row instead of captured, because SetWelders replaces the copy
        // after this handler is installed.
        TDataSet *ds = m_welders.get();
        if (!ds || !ds->Active() || ds->IsEmpty()) {
            qrl_name->Caption.clear();
            qrl_status->Caption.clear();
            qrl_legitimation->Caption.clear();
            return;
        }
        auto text = [ds](const char *field) { return ds->FieldByName(QLatin1String(field))->AsString(); };
        QString name = text("nachname");
        if (!text("vorname").isEmpty())
            name += QStringLiteral(", ") + text("vorname");
        qrl_name->Caption = name;
        qrl_status->Caption = m_terms.Term(QStringLiteral("K_SCHWEISSERSTATUS"), text("schwr_status"), m_language);
        qrl_legitimation->Caption =
            m_terms.Term(QStringLiteral("K_LEGITIMATIONSART"), text("legitimationart"), m_language) + QLatin1Char(' ')
            + text("legitimation_nr");
    };
    // The detail handler flips the colour before each row, so every run has to start from grey to
    // get a white first row. Three rows end on white; without the reset the next run would begin
    // with grey.
    rpt_cert_schweisser->BeforePrint = [this](TQuickRep *, bool &) {
        DetailBand1->Color = kLightGrey;
        m_highestPage = 0;
    };

    PageFooterBand1 = new TQRBand(rpt_cert_schweisser, rbPageFooter);
    PageFooterBand1->setObjectName(QStringLiteral("PageFooterBand1"));
    PageFooterBand1->Height = 40;
    AddReportLabel(PageFooterBand1, QStringLiteral("qrl_Schweisstechnik"), QString::fromUtf8("Schweißtechnik"), 0, 14,
                   200, 16, 9);
    AddReportLabel(PageFooterBand1, QStringLiteral("qrl_Unterschrift"), QStringLiteral("Unterschrift:"), 380, 14, 90,
                   16, 9);
    auto *signature = new TQRShape(PageFooterBand1);
    signature->setObjectName(QStringLiteral("qs_Signature"));
    signature->Shape = qrsHorLine;
    signature->SetBounds(470, 28, 248, 2);
}

// Defined here, where TDataSet is complete: the header only declares it, and the unique_ptr needs
// the full type to delete it.
Tr_tuv_cert_schweisser_form::~Tr_tuv_cert_schweisser_form() = default;

void Tr_tuv_cert_schweisser_form::SetWelders(TDataSet *welders, quint16 language)
{
    m_language = language;
    m_terms.Load({QStringLiteral("K_SCHWEISSERSTATUS"), QStringLiteral("K_LEGITIMATIONSART")});
    auto copy = std::make_unique<TDataSet>();
    copy->setObjectName(QStringLiteral("mt_welders"));
    for (const char *f : kWelderFields)
        copy->AddFieldDef(QLatin1String(f),
                          QLatin1String(f) == QLatin1String("schweisser_id") ? ftInteger : ftWideString,
                          QLatin1String(f) == QLatin1String("schweisser_id") ? 0 : 100);
    copy->CreateDataSet();
    // Null or closed input leaves a copy with all fields and no rows.
    if (welders && welders->Active()) {
        std::vector<int> source;
        for (const char *f : kWelderFields) {
            // FindField yields null for a column the query lacks; -1 marks it and the copy's field
            // then stays null. Position i in source belongs to field i of the copy, both being
            // filled from kWelderFields.
            TField *field = welders->FindField(QLatin1String(f));
            source.push_back(field ? field->Index() : -1);
        }
        for (int row = 0; row < welders->RecordCount(); ++row) {
            copy->Append();
            for (size_t i = 0; i < source.size(); ++i)
                if (source[i] >= 0)
                    copy->Fields()->Fields(int(i))->SetAsVariant(welders->valueAt(row, source[i]));
            copy->Post();
        }
    }
    copy->First();
    // This frees an earlier copy, so the report and its texts are pointed at the new one right
    // after. From here on copy is null and the set has to be reached through m_welders.
    m_welders = std::move(copy);
    IQRDataSource *source = QRDataSourceOf(m_welders.get());
    rpt_cert_schweisser->DataSet = source;
    for (TQRDBText *t : findChildren<TQRDBText *>())
        t->DataSet = source;
}

void PrintSchweisserList(Tw_tuv_cert_personal_form *form)
{
    // Declared outside the try so that EndReport runs on each exit: a refused start, a wrong type,
    // the normal end, or after the handler has dealt with an exception.
    auto end = qScopeGuard([] { EndReport(r_tuv_cert_schweisser_form); });
    try {
        const quint16 language = GetCurrentLanguage();
        if (!BeginReport(ReportClassOf<Tr_tuv_cert_schweisser_form>(), r_tuv_cert_schweisser_form, nullptr, form, 1,
                         language))
            return;
        auto *report = dynamic_cast<Tr_tuv_cert_schweisser_form *>(r_tuv_cert_schweisser_form);
        if (!report)
            return;
        // Without a form the list is previewed empty.
        report->SetWelders(form ? form->wqry_qs_persn : nullptr, language);
        ShowReport(report->rpt_cert_schweisser, 0);
    } catch (const std::exception &e) {
        HandleReportException(e);
    }
}
