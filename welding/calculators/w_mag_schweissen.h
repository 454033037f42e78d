#pragma once
// The MAG settings table: a reference of recommended settings for MAG
// welding of steel, for square and single-V butt welds by plate thickness
// and for fillet welds by throat thickness. A slider picks one of twenty rows
// of the chosen weld type; nothing is computed. Each page keeps its own
// slider position, within a run and from one run to the next.
#include "common/utlStdForm.h"

#include <QPointer>
#include <memory>

namespace Ui {
class Tw_mag_schweissen_form;
}

class Tw_mag_schweissen_form : public TkvcForm
{
    Q_OBJECT
public:
    explicit Tw_mag_schweissen_form(QWidget *parent = nullptr);
    ~Tw_mag_schweissen_form() override;

    void SetLanguage(quint16 language) override;
    int SliderInaht() const { return FSliderInaht; }
    int SliderKehlnaht() const { return FSliderKehlnaht; }

    std::unique_ptr<Ui::Tw_mag_schweissen_form> ui;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void pc_imagesChanging(int leaving);
    void pc_imagesChange();
    void sl_magChange();

    int FSliderInaht = 9;
    int FSliderKehlnaht = 9;
    int m_page = 0;
};

extern QPointer<Tw_mag_schweissen_form> w_mag_schweissen_form;

void ShowMagSchweissenForm();
