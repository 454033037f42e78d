#pragma once
// The welder list of the welders' window: one row per welder as the window
// lists them (filtered and sorted there) with number, name, status, cost
// centre and identification, the status and identification in the print's
// language, rows alternating white and light grey.
#include "welding/qualification/u_tuv_cert_report.h"

#include "platform/widgets/Forms.h"

#include <memory>

class TDataSet;
class TQRBand;
class TQRLabel;
class TQuickRep;
class Tw_tuv_cert_personal_form;

class Tr_tuv_cert_schweisser_form : public TForm
{
    Q_OBJECT
public:
    Tr_tuv_cert_schweisser_form();
    ~Tr_tuv_cert_schweisser_form() override;

    // The report lists a copy of the window's rows in their order, so the
    // print neither moves the window's current welder nor reloads its pages.
    void SetWelders(TDataSet *welders, quint16 language);
    TDataSet *Welders() const { return m_welders.get(); }

    TQuickRep *rpt_cert_schweisser = nullptr;
    TQRBand *PageHeaderBand1 = nullptr;
    TQRBand *ColumnHeaderBand1 = nullptr;
    TQRBand *DetailBand1 = nullptr;
    TQRBand *PageFooterBand1 = nullptr;
    TQRLabel *qrl_PrintDate = nullptr;
    TQRLabel *qrl_Page = nullptr;
    TQRLabel *qrl_name = nullptr;
    TQRLabel *qrl_status = nullptr;
    TQRLabel *qrl_legitimation = nullptr;

private:
    std::unique_ptr<TDataSet> m_welders;
    TReportCategoryTerms m_terms;
    quint16 m_language = 7;
    int m_highestPage = 0;
};

// The report while it runs (BeginReport to EndReport).
extern QObject *r_tuv_cert_schweisser_form;

// Previews the welder list of the window.
void PrintSchweisserList(Tw_tuv_cert_personal_form *form);
