#pragma once
// The certificate list of the welding-task search: one block per welder
// found (name, number, personnel number `personal_nr`) with the list of his certificates'
// test pieces under it; a block that runs over a page is continued on the
// next one under the welder's name with "(Fortsetzung)".
#include "platform/widgets/Forms.h"

#include <QString>

class TDataSet;
class TmmADOQuery;
class TQRBand;
class TQRChildBand;
class TQRLabel;
class TQRSubDetail;
class TQuickRep;

class Tcert_en_list_Rep : public TForm
{
    Q_OBJECT
public:
    Tcert_en_list_Rep();
    ~Tcert_en_list_Rep() override;

    // Builds and opens the welder and certificate queries. The conditions are
    // SQL terms of the search (each ending in " AND ") for the aliases
    // Qs_persn, Qs_z_287 and Qs_z_prf; the certificate type is a value and
    // reaches the SQL as a literal; the sort text only picks a known column.
    // A query that cannot be opened throws.
    void SetSelection(const QString &certType, const QString &welderCondition, quint8 validityState,
                      const QString &sortText, const QString &pieceCondition, const QString &certCondition);
    void Preview();

    // The orders of the welder and the certificate query after the search
    // grid's order-by text ("Qs_z_287.gueltig_max DESC, ..."): its first
    // column, when it is one of the list's, with its direction; the orders
    // stay as they are for any other text.
    static void SortOrders(const QString &sortText, QString &welderOrder, QString &certOrder);

    QString WelderSql() const;
    QString CertificateSql() const;

    TQuickRep *cert_en_list_QRep = nullptr;
    TmmADOQuery *cert_QE = nullptr;
    TmmADOQuery *cert2_QE = nullptr;
    TQRBand *ColumnHeaderBand1 = nullptr;
    TQRChildBand *ChildBand_Welder = nullptr;
    TQRBand *DetailBand1 = nullptr;
    TQRSubDetail *QRSubDetail1 = nullptr;
    TQRBand *PageFooterBand1 = nullptr;
    TQRLabel *l_gueltigkeit = nullptr;
    TQRLabel *he_cf_date = nullptr;
    TQRLabel *he_cf_page = nullptr;
    TQRLabel *he_schweissername = nullptr;
    TQRLabel *he_qd_schweisser_schweisser_nr = nullptr;
    TQRLabel *he_qd_schweisser_kostenstelle = nullptr;
    TQRLabel *QRLabel1 = nullptr;
    TQRLabel *cb_schweissername = nullptr;
    TQRLabel *cb_schweisser_nr = nullptr;
    TQRLabel *cb_kostenstelle = nullptr;
    TQRLabel *cb_continuation = nullptr;

    void TitleBand1BeforePrint(bool &printBand);
    void DetailBand1BeforePrint(bool &printBand);
    void QRSubDetail1BeforePrint(bool &printBand);
    void ChildBand_WelderBeforePrint(bool &printBand);
    void cert_en_list_QRepStartPage();
    void cert_en_list_QRepEndPage();

private:
    QString welderName() const;
    int currentWelder() const;

    int m_bandCount = 0;
    int m_pageCount = 0;
    quint8 m_printMode = 0;
    int m_blockWelder = -1;    // the welder whose block printed last
    int m_lastPageWelder = -1; // ... as the previous page ended
};

// The report while it runs (BeginReport to EndReport).
extern QObject *cert_en_list_Rep;

// Previews the certificate list for the owner window: `dataSet` is the
// window's list (kept at its row while the report is open).
void PrintCertEnList(QWidget *owner, TDataSet *dataSet, const QString &certType, const QString &welderCondition,
                     quint8 validityState, const QString &sortText, const QString &pieceCondition,
                     const QString &certCondition);
