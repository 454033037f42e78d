#pragma once
// The preheat temperature window: a fixed guide of preheat temperatures and
// electrodes by CEV; the carbon equivalent CET of fine-grained structural
// steels with the approximate preheat temperature and limit thickness; and
// the carbon equivalent CEV with a preheat range and a verdict on
// weldability. Every change recomputes its page; the inputs are kept per
// user in the settings, as typed.
#include "common/utlStdForm.h"

#include <QPointer>
#include <memory>

namespace Ui {
class Tw_vorwaermtemp_form;
}
class QLineEdit;

class Tw_vorwaermtemp_form : public TkvcForm
{
    Q_OBJECT
public:
    explicit Tw_vorwaermtemp_form(QWidget *parent = nullptr);
    ~Tw_vorwaermtemp_form() override;

    void SetLanguage(quint16 language) override;
    void e_CET_Change();
    void e_CEV_Change();

    std::unique_ptr<Ui::Tw_vorwaermtemp_form> ui;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FillPreheatTable();
    QList<QLineEdit *> cetEdits() const;
    QList<QLineEdit *> cevEdits() const;

    bool FLoading = false;
};

extern QPointer<Tw_vorwaermtemp_form> w_vorwaermtemp_form;

void ShowVorwaermtempForm();
