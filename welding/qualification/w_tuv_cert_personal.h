#pragma once
// The document window "Schweißpersonal": the company's welders with their
// personal data, their welders' certificates (header and test pieces in one
// row each) and operators' certificates, the employer's confirmations of
// every certificate and the documents of a welder; drawn in the colours of
// their validity, filtered by the search mask, with the range of
// qualification of the current certificate worked out by the button. One
// instance; the welding-task search brings it forward at one certificate
// through LocateCert.
//
// The certificate dataset carries every column the range calculators read
// and write, so every standard calculates from this window; a test piece is
// written back by its certificate and its piece number, so the two pieces of
// a double certificate stay apart.
#include "common/utlStdKvcForm.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui {
class Tw_tuv_cert_personal_form;
}

class QComboBox;
class TDataSetProvider;
class TkvcStdDBClientDataSet;
class TkvcStdDBUpdateObject;
class TwwCateg;
class TmmADOQuery;

class Tw_tuv_cert_personal_form : public TkvcStdForm
{
    Q_OBJECT
public:
    explicit Tw_tuv_cert_personal_form(QWidget *parent = nullptr);
    ~Tw_tuv_cert_personal_form() override;

    // Brings the window to one certificate: the welder, the certificates
    // page, the certificate's first row. A missing one leaves the position.
    void LocateCert(int schweisserId, int zeugnisId);
    void SetLanguage(quint16 language) override;

    // Works out the range of qualification of the current certificate row.
    void cmdCalcCertClick();
    // The validity filter of the search page, and its removal.
    void BuildSearchFilter();
    void ClearFilter();
    void RefreshPageData();
    // Opens the datasets of `page` for `welder` where needed; answers whether any was (re)opened.
    bool refreshPageDatasets(QWidget *page, const QVariant &welder);
    // Refuses (with its message) to delete a welder who still has certificates.
    void CheckWelderDelete();
    // Adds test piece 2 to the current certificate, unless it has one.
    void CreateDoubleCert();
    // The welder list as the window lists it, and the current welder's card.
    void PrintWelderList();
    void PrintWelderCard();
    // Copies the current record of the active dataset into a new one of the
    // same dataset (welders, certificates, confirmations), with new keys.
    void CopyActiveRecord();
    // Empties every criterion of the search mask (the validity stays).
    void ClearSearchFields();
    // Opens the current document's file with the desktop's handler, only
    // when its path names an existing regular file.
    bool OpenCurrentDocument();

    // The employer's text of a welder: name, country-postcode and town, at most 100 characters.
    static QString EmployerText(const QString &name, const QString &land, const QString &plz, const QString &ort);
    // The material-group category of a certificate after its standard, and
    // the backing category after its joint type.
    static QString MaterialGroupCategory(const QString &standard);
    static QString BackingCategory(const QString &jointType);
    // The derived fields of an operator's certificate that follow the edited field.
    void DeriveMachineFields(TField *field);

    // The date the colours and filters count from (the system date unless set).
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    std::unique_ptr<Ui::Tw_tuv_cert_personal_form> ui;
    TmmADOQuery *wqry_qs_persn = nullptr;
    TmmADOQuery *qry_cert = nullptr;
    TDataSetProvider *dsp_cert = nullptr;
    TkvcStdDBClientDataSet *wqry_cert = nullptr;
    TkvcStdDBUpdateObject *ruo_cert = nullptr;
    TDataSource *wds_qs_persn = nullptr;
    TDataSource *wds_cert = nullptr;
    TmmADOQuery *wqry_prolong_6m = nullptr; // confirmations of the current certificate
    TDataSource *wds_prolong_6m = nullptr;
    TmmADOQuery *qry_mach = nullptr;
    TDataSetProvider *dsp_mach = nullptr;
    TkvcStdDBClientDataSet *wqry_mach = nullptr;
    TkvcStdDBUpdateObject *ruo_mach = nullptr;
    TDataSource *wds_mach = nullptr;
    TmmADOQuery *qry_mach_prolong = nullptr; // confirmations of the current operator's certificate
    TDataSource *wds_mach_prolong = nullptr;
    TmmADOQuery *qry_doku = nullptr;
    TDataSource *wds_doku = nullptr;
    TDataSource *ActiveDataSource = nullptr;
    QAction *mnu_Extras_ImportXML = nullptr;
    QAction *mnu_Extras_DoubleCert = nullptr; // present and hidden
    QAction *mnu_Extras_PrintList = nullptr;
    QAction *mnu_Extras_PrintAusweis = nullptr;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void labelWelderFields();
    void openWelders();
    static int countRows(const QString &sql, const QVariant &key);
    void loadEarliestValidity();
    void updateEditCommands();
    QString welderSql() const;
    QString certSql() const;
    QString machSql() const;
    static QString welderFilter(int welder, const QString &condition);
    void openDetail(TDataSet *confirmations);
    void setActive(TDataSet *dataSet);
    void saveLayouts();
    void bindControls();
    void setUpDocumentList();
    bool checkRequiredWelderFields();
    void employerChanged();
    void loadCriterionTerms(QComboBox *box, const QString &category);
    void switchCategoryOnEntry(QObject *watched);
    void switchCategory(TwwCateg *box, const QString &category);

    QString m_welderCondition;
    QString m_certCondition;   // header and test-piece conditions of the search mask
    QString m_headerCondition; // the header conditions alone (operators' certificates)
    QString m_openCertCondition;
    QVariant m_openCertWelder;
    QString m_openMachCondition;
    QVariant m_openMachWelder;
    QVariant m_openDokuWelder;
    bool m_certGridRestored = false, m_machGridRestored = false;
    QHash<QObject *, TDataSet *> m_activeOnFocus; // entering the widget makes the dataset active
    bool m_derivingMachine = false;
    quint8 m_validityState = 5;
    QHash<int, QDate> m_earliest; // earliest current validity per welder
    bool m_destroying = false;
};

extern QPointer<Tw_tuv_cert_personal_form> w_tuv_cert_personal_form;

void ShowCertPersonalForm();
