#pragma once
// The material standards window: the master rows of kv.qs_blatt in a grid with their
// detail panel, edited through the edit controller and printed as a list
// (r_qs_man_normblatt). What it shares with the other master windows lives in
// w_qs_man_base; its own table, controls and rules are here.
#include "welding/masterdata/w_qs_man_base.h"

#include <QPointer>

#include <memory>

namespace Ui {
class Tw_qs_man_normblatt_form;
}

class Tw_qs_man_normblatt_form : public TMasterDataForm
{
    Q_OBJECT
public:
    explicit Tw_qs_man_normblatt_form(QWidget *parent = nullptr);
    ~Tw_qs_man_normblatt_form() override;

    TDataSet *SharedLookup() const override;
    std::unique_ptr<Ui::Tw_qs_man_normblatt_form> ui;

protected:
    void LoadResource() override;
    void PrintListReport() override;
    bool OffersWordExport() const override { return true; }
};

// The open window, if any; cleared when the window is destroyed.
extern QPointer<Tw_qs_man_normblatt_form> w_qs_man_normblatt_form;
