#pragma once
// The document window "Verfahrensprüfungen WPQR": the company's procedure
// qualification records (kv.qs_pqr), the documents attached to each record
// (kv.qs_pqr_doku, files referenced by path, dropped files taken as
// documents) and, read-only, the WPS that name the current record. Rows are
// drawn in the colours of their validity; one record, the current list and
// the expiring records are printed through the PQR reports.
//
// Promises: a number and revision pair exists once (asked before the post
// and checked again inside the posting transaction); a copy is always the
// next revision of its number and takes the record's WPS links with it; the
// search mask's values reach SQL only as quoted literals or numbers; a
// document opens only when its path names an existing regular file.
#include "common/utlStdKvcForm.h"

#include <QDate>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui {
class Tw_qs_pqr_form;
}
class TDataSetProvider;
class TkvcLookupCDlg;
class TkvcStdDBClientDataSet;
class TkvcStdDBUpdateObject;
class TmmADOQuery;

// The values of the search mask, as the user typed or chose them.
struct TPqrSearchMask
{
    int ValidityKind = 5; // 0 valid, 1 expiring, 3 expired, 5 all
    QString PqrNr, SeamKind, Standard, Process;
    bool HideArchived = true;
    QString Material; // the material key chosen in the lookup
    QString DiameterFrom, DiameterTo, ThicknessFrom, ThicknessTo;
    enum HeatTreatment { With, Without, All } Heat = All;
};

// The warning period of a PQR's validity: the one of the certificates, one
// calendar month.
constexpr int kPqrWarnMonths = 1, kPqrWarnWeeks = 0, kPqrWarnDays = 0;

// The condition of the mask (empty when nothing is asked), for the table
// alias of the window's query. Texts become SQL literals with "*" and "?" as
// wildcards; numbers that cannot be read leave their part out.
QString BuildPqrSearchCondition(const TPqrSearchMask &mask, const QDate &today, QObject *context = nullptr);

class Tw_qs_pqr_form : public TkvcStdForm
{
    Q_OBJECT
public:
    explicit Tw_qs_pqr_form(QWidget *parent = nullptr);
    ~Tw_qs_pqr_form() override;

    // True when the row may be posted; may raise the revision after asking.
    bool CheckPqrRevision();
    // The next revision of the current record's number, posted, with its WPS links.
    void CopyPqr();
    TPqrSearchMask SearchMask() const;
    void FilterClick();
    void ClearFilterClick();
    void ClearFieldsClick();
    // The three prints; each settles pending edits first.
    void PrintDetail();
    void PrintList();
    void PrintExpiring();
    void UpdatePrintActions();
    // Opens the document of the list's current item (double click, Enter).
    void OpenCurrentDocument();
    void SetLanguage(quint16 language) override;

    // The date the colours and the validity filter count from.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    std::unique_ptr<Ui::Tw_qs_pqr_form> ui;
    TmmADOQuery *qry_qs_pqr = nullptr;
    TDataSetProvider *dsp_qs_pqr = nullptr;
    TkvcStdDBClientDataSet *wqry_qs_pqr = nullptr;
    TkvcStdDBUpdateObject *ruo_qs_pqr = nullptr;
    TDataSource *wds_qs_pqr = nullptr;
    TmmADOQuery *wqry_pqr_doku = nullptr;
    TDataSource *wds_pqr_doku = nullptr;
    TmmADOQuery *wqry_wps = nullptr;
    TDataSource *wds_wps = nullptr;
    TDataSource *ActiveDataSource = nullptr;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildDataSets();
    void buildMenus();
    void bindControls();
    // A lookup over the list that holds the keys of `keyField` (material, filler, gas, flux).
    void setUpLookup(TkvcLookupCDlg *control, const QString &keyField) const;
    // The list grid's cell editors.
    void buildGridEditors();
    QWidget *gridLookupEditor(QWidget *parent, const QString &objectName, const QString &keyField);
    QWidget *gridCategoryEditor(QWidget *parent, const QString &fieldName, const QString &category);
    void wireEvents();
    void pqrNewRecord(TDataSet *ds);
    void pqrBeforePost(TDataSet *ds);
    void pqrAfterChange();
    void pqrUpdate(int kind, TDataSet *ds, int &action);
    void documentNewRecord(TDataSet *ds);
    void pageChanged();
    void openDetails();
    void editingToggled();
    int currentPqrId() const;

    bool m_destroying = false;
    bool m_copying = false;
    QString m_filter;
    QWidget *m_lastPage = nullptr;
};

extern QPointer<Tw_qs_pqr_form> w_qs_pqr_form;

// Opens the window (or brings the open one back).
void ShowPqrForm();
