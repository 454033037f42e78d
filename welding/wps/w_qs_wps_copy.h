#pragma once
// Copying WPS and orders. WPS are mostly written by copying an existing one:
// the dialog "Muster-WPS kopieren" lists the standard or the customer WPS of
// all orders and copies the chosen one into the WPS window's list, into its
// current row or into a new one; the WPS window's row copy duplicates its
// current WPS; the orders window duplicates an order with all its seams, WPS,
// build-up rows and passes.
//
// Promises: a copy that writes to the database runs in one transaction and
// is all done or not done at all; a failure is shown through the framework's
// exception routine and the windows show again what the database holds. A
// copied number is the source's number with "x" appended, cut to its
// column's width; a copied WPS always gets a revision that its number has
// not yet. Numbers enter SQL only as literals. The questions of a copy are
// asked before its transaction begins.
#include "common/utlStdForm.h"

#include <memory>

namespace Ui {
class Tw_qs_wps_copy_Form;
}
class TDataSet;
class TDataSource;
class TmmADOQuery;
class Tw_qs_wps_electric_form;
class Tw_qs_wps_auftrag_form;

// The modes of CopyWps.
enum TWpsCopyMode : int {
    wcmCurrentRow = 0, // into the target's current row (its number and revision stay)
    wcmNewRow = 1,     // into a new row of the target
    wcmDuplicate = 2,  // a new row of the same dataset
};

// Copies the source's current WPS (seam and WPS values, then its build-up
// rows and passes) into the target, the WPS window's list. When the source
// has no build-up rows the target row is left unsaved for the user to
// complete. True when done; False after a failure, which has been shown.
bool CopyWps(TDataSet *source, TDataSet *target, int mode, Tw_qs_wps_electric_form *form);
// The WPS window's row copy of its list: CopyWps in the mode wcmDuplicate.
bool CopyCurrentWps(Tw_qs_wps_electric_form *form);
// Duplicates the current order of the orders window. From the menu it asks
// for the new number (Cancel copies nothing); from the row copy it asks
// whether the seams and WPS are copied too.
void CopyAuftrag(Tw_qs_wps_auftrag_form *form, bool fromRowCopy);
// Opens the copy dialog over the WPS window's list; True only for an OK end,
// which no button of the dialog gives.
bool ShowWpsCopyDlg(Tw_qs_wps_electric_form *form, TDataSet *target);

class Tw_qs_wps_copy_Form : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit Tw_qs_wps_copy_Form(QWidget *parent = nullptr);
    ~Tw_qs_wps_copy_Form() override;

    // The WPS window and its list that the copies go to.
    void SetTarget(Tw_qs_wps_electric_form *form, TDataSet *target);
    // Lists the standard WPS (true) or the customer WPS (false).
    void ShowKind(bool standard);
    bool ShowsStandard() const { return m_standard; }
    // "in aktuelle Zeile" / "in neue Zeile": copies, then closes the dialog.
    void CopyInto(int mode);
    // A double click in the list: copies only when exactly one copy button is enabled.
    void ListDoubleClicked();

    std::unique_ptr<Ui::Tw_qs_wps_copy_Form> ui;
    TmmADOQuery *wqry_wps = nullptr;
    TDataSource *wds_wps = nullptr;
    TmmADOQuery *wqry_folgen = nullptr;
    TDataSource *wds_folgen = nullptr;

protected:
    void LoadResource() override;
    void FormCreate() override;

private:
    Tw_qs_wps_electric_form *m_form = nullptr;
    TDataSet *m_target = nullptr;
    bool m_standard = true;
};
