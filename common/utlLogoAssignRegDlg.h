#pragma once
// Report logos: which company and department logo each report prints is a
// setting of the installation kept by report name ("LOGOS\" + name, values
// ":PICTURE_FIRM" and ":PICTURE_DEPARTMENT" in the XML settings file); the
// pictures lie in the application's logo blob table (logo_id, logo).
//
// LoadReportLogo is what the application answers the framework's
// SetReportLogoFunction with; the dialog lets the user assign logos to the
// reports that the application declares through DeclareLogosProcedure and
// DeclareReportLogo. A setting that is no number, negative, or names a logo
// that is gone gives no logo; nothing here fails a print.
#include "common/utlStdForm.h"
#include "platform/vcl/Graphics.h"

#include <QPointer>
#include <QString>
#include <QVector>
#include <memory>

class QTreeWidgetItem;
class QComboBox;
class QLabel;
class TImage;
namespace Ui {
class Tw_com_logo_assign_form;
}

// Which logo of a report.
enum : int { rlCompany = 1, rlDepartment = 2 };

void WriteReportLogoId(const QString &reportName, int which, int logoId);
// The stored id; 0 when missing, not a number, negative, or which is neither 1 nor 2.
int ReadReportLogoId(const QString &reportName, int which);
// Adds the report to the open dialog (nothing when none is open); True.
bool DeclareReportLogo(const QString &title, const QString &reportName, const QString &unused, int which);
// Loads the assigned logo of the report into the picture. True when a logo
// was loaded (the picture is then to be shown); False leaves it unchanged.
bool LoadReportLogo(TPicture *picture, const QString &reportName, int which, const QString &blobTableName);
// The picture of a logo id from the blob table; False when there is none.
bool LoadLogoPicture(int logoId, const QString &blobTableName, TPicture &picture);
// Shows the dialog modally over the main window, when the framework can
// declare reports. Empty texts keep the design texts.
void ShowLogoAssignDialog(const QString &blobTableName, const QString &logoTableName, const QString &caption,
                          const QString &companyLabel, const QString &departmentLabel);

// One entry of the dialog; an id of -1: the report has no such logo.
struct TReportLogos
{
    QString Title;
    QString ReportName;
    int CompanyLogoId = -1;
    int DepartmentLogoId = -1;
};

class Tw_com_logo_assign_form : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit Tw_com_logo_assign_form(QWidget *owner = nullptr);
    ~Tw_com_logo_assign_form() override;

    void Init(const QString &blobTableName, const QString &logoTableName, const QString &caption,
              const QString &companyLabel, const QString &departmentLabel);
    void AddReport(const QString &title, const QString &reportName, int which);
    const QVector<TReportLogos> &Reports() const { return m_reports; }
    Ui::Tw_com_logo_assign_form *UI() const { return ui.get(); }
    // The chosen logo of a side (what closing the combo's drop-down does).
    void ChooseLogo(int which, int comboIndex);

protected:
    void LoadResource() override;

private:
    void selectionChanged();
    void showSide(int which, const TReportLogos *entry);
    TReportLogos *currentEntry();
    QComboBox *combo(int which) const;
    QLabel *label(int which) const;
    TImage *image(int which) const;

    std::unique_ptr<Ui::Tw_com_logo_assign_form> ui;
    QString m_blobTable;
    QString m_logoTable;
    QVector<TReportLogos> m_reports;
};

// The dialog while it is shown (for DeclareReportLogo and tests).
Tw_com_logo_assign_form *LogoAssignForm();
