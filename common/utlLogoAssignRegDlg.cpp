/*
 * Lets a user choose the company and department logo of each report and loads the chosen picture
 * for printing. The choice is kept as an id under the report's name; the picture is read from the
 * blob table by that id. ShowLogoAssignDialog publishes the form in g_form before Init runs,
 * because Init asks the application to declare its reports and each declaration comes back through
 * DeclareReportLogo to AddReport. From then on the selected row drives both sides through
 * showSide, and a choice in a combo is written at once by ChooseLogo.
 */
#include "common/utlLogoAssignRegDlg.h"
#include "ui_utlLogoAssignRegDlg.h"

#include "common/utlOleBlob.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/DB.h"
#include "platform/widgets/ExtCtrls.h"

#include <QBuffer>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTreeWidget>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call has its own function at file
// level, ahead of the anonymous namespace.
static void initLogoAssignResources()
{
    Q_INIT_RESOURCE(utlLogoAssignRegDlg);
}

namespace {

// Set only while ShowLogoAssignDialog runs. DeclareReportLogo finds the form through it, so
// outside that time a declaration has no effect.
QPointer<Tw_com_logo_assign_form> g_form;

// Gives null for anything but the two known sides. Both the reader and the writer test for it, so
// an unknown side neither reads nor writes a setting.
const char *identOf(int which)
{
    switch (which) {
    case rlCompany: return ":PICTURE_FIRM";
    case rlDepartment: return ":PICTURE_DEPARTMENT";
    default: return nullptr;
    }
}

QString keyOf(const QString &reportName)
{
    return QStringLiteral("LOGOS\\") + reportName;
}

// A logo that cannot be printed is logged with the reason, once per logo and
// run: a report prints without it, and every page would say the same again.
void logFailedLogo(int logoId, const QString &blobTableName, const QString &reason)
{
    // The key is table and id, such as "logos/12" for logo 12 of a table named logos. The reason
    // is not part of it: a second, different failure of the same logo stays out of the log.
    static QSet<QString> logged;
    const QString key = blobTableName + QLatin1Char('/') + QString::number(logoId);
    if (logged.contains(key))
        return;
    logged.insert(key);
    WriteLog(QStringLiteral("The report logo %1 (%2) cannot be loaded: %3").arg(logoId).arg(blobTableName, reason),
             lcException);
}

} // namespace

void WriteReportLogoId(const QString &reportName, int which, int logoId)
{
    if (const char *ident = identOf(which))
        WritePrgStateInt(keyOf(reportName), QLatin1String(ident), logoId);
}

int ReadReportLogoId(const QString &reportName, int which)
{
    const char *ident = identOf(which);
    if (!ident)
        return 0;
    QString text;
    if (!ReadPrgStateStr(keyOf(reportName), QLatin1String(ident), text))
        return 0;
    // A hand-edited or damaged settings file must not fail a print.
    int id = 0;
    // Text such as " 12 " gives 12. "abc" gives 0 and "-3" is turned into 0 by the next line, so
    // callers never see a negative id; the dialog relies on this, as it uses -1 for a side that a
    // report does not have.
    TryStrToIntStrict(text.trimmed(), id, 0);
    return id > 0 ? id : 0;
}

bool DeclareReportLogo(const QString &title, const QString &reportName, const QString &, int which)
{
    if (g_form)
        g_form->AddReport(title, reportName, which);
    return true;
}

bool LoadLogoPicture(int logoId, const QString &blobTableName, TPicture &picture)
{
    // Id 0 means that no logo is assigned. This is a normal case and leaves without a log entry,
    // unlike the failures below.
    if (logoId <= 0 || blobTableName.isEmpty())
        return false;
    const auto failed = [&](const QString &reason) {
        logFailedLogo(logoId, blobTableName, reason);
        return false;
    };
    try {
        TDataSet *q = nullptr;
        // The id is a number and enters the statement as one.
        if (!OpenNewQuery(q, nullptr,
                          QStringLiteral("SELECT logo FROM ") + blobTableName + QStringLiteral(" WHERE logo_id=")
                              + QString::number(logoId),
                          nullptr, kooReraise))
            return failed(QStringLiteral("no picture is stored for it"));
        std::unique_ptr<TDataSet> owned(q);
        TField *blob = q->FindField(QStringLiteral("logo"));
        if (!blob || blob->IsNull())
            return failed(QStringLiteral("the logo holds no picture"));
        // Declared after the owned dataset, so on every way out the stream is destroyed before the
        // dataset it was made from.
        std::unique_ptr<QIODevice> stream = q->CreateBlobStream(blob, bmRead);
        if (!stream)
            return failed(QStringLiteral("the picture cannot be read"));
        if (!stream->isOpen())
            stream->open(QIODevice::ReadOnly);
        // Loading goes into a local picture first. The caller's picture is assigned only after the
        // last test has passed, so it keeps its old content on each failure, including an
        // exception halfway.
        TPicture loaded;
        if (!LoadPictureFromStream(*stream, loaded)) {
            // Logos stored from newer files (PNG, TIFF) are read by their own format.
            stream->seek(0);
            const QImage image = QImage::fromData(stream->readAll());
            if (image.isNull())
                return failed(QStringLiteral("the picture is in no known format"));
            loaded.Assign(image);
        }
        if (loaded.IsEmpty())
            return failed(QStringLiteral("the picture is empty"));
        picture = loaded;
        return true;
    } catch (const std::exception &e) {
        // A report prints without its logo rather than fail.
        return failed(QString::fromUtf8(e.what()));
    }
}

bool LoadReportLogo(TPicture *picture, const QString &reportName, int which, const QString &blobTableName)
{
    if (!picture)
        return false;
    return LoadLogoPicture(ReadReportLogoId(reportName, which), blobTableName, *picture);
}

Tw_com_logo_assign_form *LogoAssignForm()
{
    return g_form;
}

void ShowLogoAssignDialog(const QString &blobTableName, const QString &logoTableName, const QString &caption,
                          const QString &companyLabel, const QString &departmentLabel)
{
    TkvcFramework *framework = nullptr;
    if (!GetKvcFramework(framework) || !framework || !framework->DeclareLogosProcedure)
        return;
    // The order matters: the form's widgets must exist before Init fills them, and g_form must be
    // set before Init, or the reports declared during Init would be dropped and the list would
    // stay empty.
    auto form = std::make_unique<Tw_com_logo_assign_form>(Application::MainForm());
    form->initialise();
    g_form = form.get();
    // Destroyed before the form, as it is declared after it, so g_form is already null when the
    // form goes. It also runs when Init or ShowModal throws.
    const auto cleared = qScopeGuard([] { g_form = nullptr; });
    form->Init(blobTableName, logoTableName, caption, companyLabel, departmentLabel);
    form->ShowModal();
}

// --- the dialog -------------------------------------------------------------------------------

Tw_com_logo_assign_form::Tw_com_logo_assign_form(QWidget *owner) : TkvcEachForm(owner)
{
    initLogoAssignResources();
    SetPosition(poMainFormCenter);
}

Tw_com_logo_assign_form::~Tw_com_logo_assign_form() = default;

void Tw_com_logo_assign_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_com_logo_assign_form>();
    ui->setupUi(this);
    setObjectName(QStringLiteral("w_com_logo_assign_form"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->ListView1->header()->resizeSection(0, 240);
    ui->ListView1->sortByColumn(0, Qt::AscendingOrder);
    for (TImage *each : {ui->p_logo1, ui->p_logo2}) {
        each->Stretch = true;
        each->Proportional = true;
        each->Center = true;
    }
    connect(ui->ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    // The activated signal comes only from a choice by the user, not from setCurrentIndex. So
    // showSide can set the combos for a newly selected report without storing anything.
    connect(ui->wwDBcbLogo1, &QComboBox::activated, this, [this](int index) { ChooseLogo(rlCompany, index); });
    connect(ui->wwDBcbLogo2, &QComboBox::activated, this, [this](int index) { ChooseLogo(rlDepartment, index); });
    connect(ui->btnClose, &QPushButton::clicked, this, [this] {
        SetModalResult(mrOk);
        close();
    });
}

QComboBox *Tw_com_logo_assign_form::combo(int which) const
{
    return which == rlCompany ? ui->wwDBcbLogo1 : ui->wwDBcbLogo2;
}
QLabel *Tw_com_logo_assign_form::label(int which) const
{
    return which == rlCompany ? ui->rxllLogo1 : ui->rxllLogo2;
}
TImage *Tw_com_logo_assign_form::image(int which) const
{
    return which == rlCompany ? ui->p_logo1 : ui->p_logo2;
}

void Tw_com_logo_assign_form::Init(const QString &blobTableName, const QString &logoTableName, const QString &caption,
                                   const QString &companyLabel, const QString &departmentLabel)
{
    m_blobTable = blobTableName;
    m_logoTable = logoTableName;
    if (!caption.isEmpty())
        SetCaption(caption);
    if (!companyLabel.isEmpty())
        ui->rxllLogo1->setText(companyLabel);
    if (!departmentLabel.isEmpty())
        ui->rxllLogo2->setText(departmentLabel);
    ui->ListView1->headerItem()->setText(0, LangText(QStringLiteral("Titel"), QStringLiteral("Title")));

    // The logos to choose from; the empty first entry clears the choice.
    for (int which : {rlCompany, rlDepartment}) {
        // Each entry carries its logo id as item data; showSide finds the entry by this id and
        // ChooseLogo reads it back. Without a logo table the combo holds just the empty entry with
        // id 0.
        QComboBox *box = combo(which);
        box->clear();
        box->addItem(QString(), 0);
        if (m_logoTable.isEmpty())
            continue;
        TDataSet *q = nullptr;
        if (OpenNewQuery(q, this,
                         QStringLiteral("SELECT bezeichnung,logo_id FROM ") + m_logoTable
                             + QStringLiteral(" ORDER BY bezeichnung"))) {
            std::unique_ptr<TDataSet> owned(q);
            for (; !q->Eof(); q->Next())
                box->addItem(q->FieldByName(QStringLiteral("bezeichnung"))->AsString(),
                             q->FieldByName(QStringLiteral("logo_id"))->AsInteger());
        }
    }

    // The list is emptied before the application declares its reports, because the call below
    // appends to it through AddReport before it returns.
    m_reports.clear();
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework && framework->DeclareLogosProcedure)
        framework->DeclareLogosProcedure(nullptr);

    ui->ListView1->clear();
    for (int i = 0; i < m_reports.size(); ++i) {
        auto *item = new QTreeWidgetItem(ui->ListView1, QStringList{m_reports[i].Title});
        // The row keeps the index of its entry in m_reports. The tree can order its rows by title,
        // so the position of a row says nothing about the entry it stands for.
        item->setData(0, Qt::UserRole, i);
    }
    // Selecting the first row reaches selectionChanged through the signal. An empty list sends
    // none, so the call is made here to hide both sides.
    if (ui->ListView1->topLevelItemCount() == 0)
        selectionChanged();
    else
        ui->ListView1->setCurrentItem(ui->ListView1->topLevelItem(0));
}

void Tw_com_logo_assign_form::AddReport(const QString &title, const QString &reportName, int which)
{
    TReportLogos entry;
    entry.Title = title;
    entry.ReportName = reportName;
    // Side 1 reads only the company logo, side 2 only the department logo, and any other value
    // reads both. A side that is not read keeps -1, which showSide takes as a reason to hide it.
    if (which != rlDepartment)
        entry.CompanyLogoId = ReadReportLogoId(reportName, rlCompany);
    if (which != rlCompany)
        entry.DepartmentLogoId = ReadReportLogoId(reportName, rlDepartment);
    m_reports.append(entry);
}

// The pointer leads into m_reports and is good only until the next append or clear of that list.
// Null when no row is selected.
TReportLogos *Tw_com_logo_assign_form::currentEntry()
{
    const QList<QTreeWidgetItem *> selected = ui->ListView1->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const int index = selected.first()->data(0, Qt::UserRole).toInt();
    return index >= 0 && index < m_reports.size() ? &m_reports[index] : nullptr;
}

void Tw_com_logo_assign_form::showSide(int which, const TReportLogos *entry)
{
    // Three cases: -1 hides label, combo and picture; 0 shows the combo on its empty entry without
    // a picture; a positive id also shows the picture.
    const int id = !entry ? -1 : which == rlCompany ? entry->CompanyLogoId : entry->DepartmentLogoId;
    label(which)->setVisible(id != -1);
    combo(which)->setVisible(id != -1);
    if (id != -1) {
        // An id whose logo is no longer in the table is not found and the combo falls back to the
        // empty entry. The stored setting is left as it is until the user makes a choice.
        const int found = combo(which)->findData(id);
        combo(which)->setCurrentIndex(found >= 0 ? found : 0);
    }
    TImage *picture = image(which);
    TPicture logo;
    if (id > 0 && LoadLogoPicture(id, m_blobTable, logo))
        picture->SetPicture(logo.Image());
    else
        picture->ClearPicture();
    picture->setVisible(id > 0);
}

void Tw_com_logo_assign_form::selectionChanged()
{
    const TReportLogos *entry = currentEntry();
    showSide(rlCompany, entry);
    showSide(rlDepartment, entry);
}

void Tw_com_logo_assign_form::ChooseLogo(int which, int comboIndex)
{
    TReportLogos *entry = currentEntry();
    if (!entry)
        return;
    // Nothing changes when the user made the choice in the combo itself; the line is for callers
    // that pass an index from code.
    combo(which)->setCurrentIndex(comboIndex);
    int id = 0;
    TryStrToIntStrict(combo(which)->itemData(comboIndex).toString(), id, 0);
    (which == rlCompany ? entry->CompanyLogoId : entry->DepartmentLogoId) = id;
    // Every choice is stored when it is made; the dialog has no cancel.
    WriteReportLogoId(entry->ReportName, which, id);
    showSide(which, entry);
}
