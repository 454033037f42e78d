#pragma once
// The welding time and mass calculation: welding times, weld mass and stick
// electrodes of a single-V butt weld and of a fillet weld (with the proposed
// range of its throat), the steel masses of pipes, pipe bends, bend
// segments, plates and cones, and a drawing length through a scale. Every
// change recomputes its panel; the inputs are kept per user, as typed.
#include "common/utlStdForm.h"

#include <QPointer>
#include <memory>

namespace Ui {
class Tw_schwzeit_masseber_form;
}
class QLineEdit;

class Tw_schwzeit_masseber_form : public TkvcForm
{
    Q_OBJECT
public:
    explicit Tw_schwzeit_masseber_form(QWidget *parent = nullptr);
    ~Tw_schwzeit_masseber_form() override;

    void CalcButtWeldTimes();
    void CalcFilletWeldTimes();
    void e_B2_B4Change();
    void e_B9_B12Change();
    void e_B16_B19Change();
    void e_F2_F4Change();
    void e_F8_F12Change();
    void e_L1_J2Change();

    std::unique_ptr<Ui::Tw_schwzeit_masseber_form> ui;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Reads the inputs of a panel (each coloured); False when one is no number.
    bool readInputs(std::initializer_list<std::pair<QLineEdit *, double *>> inputs);
    void clear(std::initializer_list<QLineEdit *> results);

    bool FLoading = false;
};

extern QPointer<Tw_schwzeit_masseber_form> w_schwzeit_masseber_form;

void ShowSchwzeitMasseberForm();
