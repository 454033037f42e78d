#pragma once
// The document window "Schweißaufgaben": a welding task (one or two base
// materials or their material groups, wall thickness, outside diameter,
// process) and the welders' certificates and WPS that cover it, on two result
// pages. A row's record opens in its own window ("Detailansicht"); both lists
// print. One instance, opened from the module bar.
//
// Promises: only the task's own values reach SQL, each as a literal of its
// type (ids and numbers as numbers, texts quoted, LIKE patterns escaped); an
// upper bound stored as 0 or null is an open range; a material group is
// matched as a whole item of the qualified groups or as its main group, never
// as the prefix of another group; a process is matched by its code as an item
// of the qualified processes; a WPS is listed once, whichever materials of
// its seam fall in the group, and the FROM part of the WPS list never changes.
#include "common/utlStdKvcForm.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class Tw_tuv_schwaufgaben_form;
}
class TmmADOQuery;
class QAction;

// The task as the search mask holds it.
struct TWeldingTask
{
    int Material1 = 0, Material2 = 0; // werkstoff_id, 0 when not chosen
    QString Group1, Group2;           // gruppe_en2004 of the two materials
    bool SameGroups = false;          // "gleiche Werkstoffgruppen"
    QString Thickness, Diameter;      // as typed, "," or "." as decimal sign
    QString Process;                  // the German process term (K_PROZESS)
    QString ProcessCode;              // its code after the standards ("EN287")
};

// The conditions of the certificate search, each term followed by " AND ",
// written for the aliases Qs_persn, Qs_z_287 and Qs_z_prf, and the filter
// (without a final AND) that the certificate list takes as its second WHERE.
struct TCertSearch
{
    QString WelderCondition, CertCondition, TestPieceCondition;
    QString Filter;
};
TCertSearch BuildCertSearchConditions(const TWeldingTask &task, const QDate &today, QObject *context = nullptr);

// The base FROM and WHERE of the WPS list and the filter of a task.
extern const QString kTaskWpsFrom;
extern const QString kTaskWpsWhere;
QString BuildWpsSearchCondition(const TWeldingTask &task);

// The order view of a customer WPS: opens the window that shows the order's
// WPS and moves it to the WPS.
void ShowOrderWps(int auftragId, int wpsId);

// What the certificate list of the task search prints: the search's
// conditions and the certificate type of the row that was current.
struct TTaskCertSelection
{
    QString CertType;
    QString WelderCondition;
    quint8 ValidityState = 0;
    QString SortText;
    QString TestPieceCondition;
    QString CertCondition;
};

class Tw_tuv_schwaufgaben_form : public TkvcStdForm
{
    Q_OBJECT
public:
    explicit Tw_tuv_schwaufgaben_form(QWidget *parent = nullptr);
    ~Tw_tuv_schwaufgaben_form() override;

    TWeldingTask Task() const;
    void BuildCertSearch();
    void ResetCertSearch();
    void BuildWpsSearch();
    void ResetWpsSearch();
    void FilterClick();
    void ClearFilterClick();
    void ClearFieldsClick();
    // Opens the record behind the current row of the page shown.
    void OpenDetails();
    void PrintCertList();
    void PrintWpsListOfTask();
    void SetLanguage(quint16 language) override;
    // The selection the certificate list would print now.
    TTaskCertSelection CertSelection() const;

    // The date the validity counts from (the system date unless set).
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    std::unique_ptr<Ui::Tw_tuv_schwaufgaben_form> ui;
    TmmADOQuery *wqry_cert_en = nullptr;
    TmmADOQuery *wqry_wps = nullptr;
    TDataSource *wds_cert = nullptr;
    TDataSource *wds_wps = nullptr;
    TDataSource *ActiveDataSource = nullptr;
    QAction *mnu_Extras_OpenDetails = nullptr;
    QAction *mnu_Extras_PrintList_Cert = nullptr;
    QAction *mnu_Extras_PrintList_WPS = nullptr;
    QAction *mnu_Extras_Export_MSExcel = nullptr;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void pageChanged();
    void materialChosen(int side);
    void updateCaption();
    void updateCommands();

    QString m_welderCondition, m_certCondition, m_testPieceCondition;
    quint8 m_validityState = 0;
    bool m_destroying = false;
};

extern QPointer<Tw_tuv_schwaufgaben_form> w_tuv_schwaufgaben_form;

void ShowSchwaufgabenForm();
