#pragma once
// The document window "Schweißpersonal": the company's welders with their
// personal data and their welders' certificates (header and test pieces in
// one row each), drawn in the colours of their validity, filtered by a
// validity state, with the range of qualification of the current certificate
// worked out by the button. One instance; the welding-task search brings it
// forward at one certificate through LocateCert.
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

class TDataSetProvider;
class TkvcStdDBClientDataSet;
class TkvcStdDBUpdateObject;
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
    // Refuses (with its message) to delete a welder who still has certificates.
    void CheckWelderDelete();
    // Adds test piece 2 to the current certificate, unless it has one.
    void CreateDoubleCert();
    // The welder list as the window lists it, and the current welder's card.
    void PrintWelderList();
    void PrintWelderCard();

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
    TDataSource *ActiveDataSource = nullptr;
    QAction *mnu_Extras_ImportXML = nullptr;
    QAction *mnu_Extras_DoubleCert = nullptr; // present and hidden
    QAction *mnu_Extras_PrintList = nullptr;
    QAction *mnu_Extras_PrintAusweis = nullptr;

protected:
    void LoadResource() override;
    void FormCreate() override;

private:
    void openWelders();
    static int countRows(const QString &sql, const QVariant &key);
    void loadEarliestValidity();
    void updateEditCommands();
    QString welderSql() const;
    // The key is a number read from the database, written as a numeric literal.
    QString certSql(int welder) const;

    QString m_welderCondition;
    QString m_certCondition;
    QString m_openCertCondition;
    QVariant m_openCertWelder;
    quint8 m_validityState = 5;
    QHash<int, QDate> m_earliest; // earliest current validity per welder
    bool m_destroying = false;
};

extern QPointer<Tw_tuv_cert_personal_form> w_tuv_cert_personal_form;

void ShowCertPersonalForm();
