#pragma once
// The employer window: the master rows of kv.qs_firma in a grid with their
// detail panel, edited through the edit controller and printed as a list
// (r_tuv_man_firma). What it shares with the other master windows lives in
// w_qs_man_base; its own table, controls and rules are here.
#include "welding/masterdata/w_qs_man_base.h"

#include <QPointer>

#include <memory>

namespace Ui {
class Tw_tuv_man_firma_form;
}

class Tw_tuv_man_firma_form : public TMasterDataForm
{
    Q_OBJECT
public:
    explicit Tw_tuv_man_firma_form(QWidget *parent = nullptr);
    ~Tw_tuv_man_firma_form() override;

    TDataSet *SharedLookup() const override;
    std::unique_ptr<Ui::Tw_tuv_man_firma_form> ui;

protected:
    void LoadResource() override;
    void PrintListReport() override;
};

// The open window, if any; cleared when the window is destroyed.
extern QPointer<Tw_tuv_man_firma_form> w_tuv_man_firma_form;
