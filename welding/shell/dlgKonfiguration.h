#pragma once
// The options dialog: whether the user's settings survive the end of the
// program, the folder for scanned documents (a database setting, shared by
// every workstation) and the document viewer's monitor size, default image
// format and start zoom. Nothing is stored unless it is closed with OK.
#include "common/utlStdForm.h"

#include <memory>

namespace Ui {
class TDLG_Konfiguration;
}

class TDLG_Konfiguration : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit TDLG_Konfiguration(QWidget *parent = nullptr);
    ~TDLG_Konfiguration() override;

    void LoadSettings();
    void bbnOKClick();

    std::unique_ptr<Ui::TDLG_Konfiguration> ui;

protected:
    void LoadResource() override;
};

// Shows the dialog modally; True when it was closed with OK.
bool ShowKonfigurationDlg(QWidget *owner = nullptr);
