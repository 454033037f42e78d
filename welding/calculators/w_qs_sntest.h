#pragma once
// The filler-metal calculator: from the geometry of a weld joint it works
// out the cross-section (with an optional excess weld metal), the weld-metal
// mass per metre and per circumferential weld, the stick electrodes or rods
// per metre and per circumferential weld, and for gas-shielded metal arc
// welding the wire length, the time and the shielding gas per metre. Every
// change recomputes at once; the inputs are kept per user in the settings.
// A document window of which one exists at a time; the main window and the
// WPS window open it through ShowSntestForm.
#include "common/utlStdForm.h"

#include <QPointer>
#include <memory>

namespace Ui {
class Tw_qs_sntest_form;
}
class QLineEdit;

class Tw_qs_sntest_form : public TkvcForm
{
    Q_OBJECT
public:
    explicit Tw_qs_sntest_form(QWidget *parent = nullptr);
    ~Tw_qs_sntest_form() override;

    void SetLanguage(quint16 language) override;

    int WeldType() const;
    void Calculate();

    std::unique_ptr<Ui::Tw_qs_sntest_form> ui;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cb_NahtChange();
    void applyTypeLayout(int type);
    void applyTypeLabels(int type);
    void rg_NahtClick(int index);
    void Edit9Enter();
    void e_dickeExit();
    void se_diameterChange();
    void PersistGeneral(bool save);
    void PersistWeldType(bool save, int type);
    QList<QLineEdit *> geometryEdits() const;
    int overfillClass() const;
    void selectOverfillClass(int index);

    double FThickness = 0;
    double FOverfillFactor = 0;
    int FPrevWeldType = -1;
    bool m_creating = true;
};

// The one filler-metal calculator (empty while it is closed).
extern QPointer<Tw_qs_sntest_form> w_qs_sntest_form;

// Opens the calculator as a document window, or brings the open one back.
void ShowSntestForm();
