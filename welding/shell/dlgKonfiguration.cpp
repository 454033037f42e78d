/*
 * Shows the stored options in the dialog's controls and writes them back when OK is clicked.
 * LoadResource creates ui and wires the buttons, while LoadSettings and bbnOKClick both
 * dereference ui, so it has to exist before either runs. ShowKonfigurationDlg keeps that order:
 * initialise, LoadSettings, then the modal loop. A value that matches no list entry shows as no
 * selection, and bbnOKClick treats each such case separately.
 */
#include "welding/shell/dlgKonfiguration.h"
#include "ui_dlgKonfiguration.h"

#include "common/Tf_com_viewer_frame.h"
#include "common/u_com_viewer_cfg.h"
#include "common2/core/utlPrgState.h"
#include "platform/win/MessageBoxService.h"

#include <QFileDialog>

// Q_INIT_RESOURCE must be expanded outside any namespace, which is why it sits in a function at
// file scope.
static void initKonfigurationResources()
{
    Q_INIT_RESOURCE(shell_dialogs);
}

TDLG_Konfiguration::TDLG_Konfiguration(QWidget *parent) : TkvcEachForm(parent)
{
    initKonfigurationResources();
    setObjectName(QStringLiteral("DLG_Konfiguration"));
    SetPosition(poMainFormCenter);
}

TDLG_Konfiguration::~TDLG_Konfiguration() = default;

void TDLG_Konfiguration::LoadResource()
{
    ui = std::make_unique<Ui::TDLG_Konfiguration>();
    ui->setupUi(this);
    ui->PageControl1->setCurrentIndex(0);
    // The values are stored before the modal result is set, so a caller that sees mrOk already
    // reads the new settings.
    connect(ui->bbnOK, &QPushButton::clicked, this, [this] {
        bbnOKClick();
        SetModalResult(mrOk);
    });
    connect(ui->bbnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(ui->btn_dire_scan, &QToolButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), ui->dire_scan->text());
        if (!folder.isEmpty())
            ui->dire_scan->setText(QDir::toNativeSeparators(folder));
    });
}

void TDLG_Konfiguration::LoadSettings()
{
    ui->cbxSaveToReg->setChecked(!GetDeleteSettingsOnExit());
    ui->dire_scan->setText(GetDocScanDir());
    // The list entries carry an inch mark: a stored 19 is looked up as 19'. Without a match
    // findText gives -1 and nothing is selected.
    ui->cbx_MonitorSize->setCurrentIndex(
        ui->cbx_MonitorSize->findText(QString::number(GetViewerMonitorSize()) + QLatin1Char('\'')));
    QStringList extensions;
    if (Tf_com_viewer_frame::GetViewerDocTypeExtensions(kvdStd, false, false, extensions)) {
        ui->cob_acquireext->clear();
        ui->cob_acquireext->addItems(extensions);
    }
    ui->cob_acquireext->setCurrentIndex(ui->cob_acquireext->findText(GetAcquireDefaultExt()));
    const int scale = int(GetViewerStartScale());
    // An out-of-range scale becomes -1, and bbnOKClick then leaves the stored scale alone.
    ui->cob_scale->setCurrentIndex(scale >= 0 && scale < ui->cob_scale->count() ? scale : -1);
}

void TDLG_Konfiguration::bbnOKClick()
{
    SetKeepSettingsOnExit(ui->cbxSaveToReg->isChecked());
    SetDocScanDir(ui->dire_scan->text());
    // Stored when no size is selected or the entry is not a number; 19' loses its mark and gives
    // 19.
    int inches = 17;
    if (ui->cbx_MonitorSize->currentIndex() >= 0) {
        QString text = ui->cbx_MonitorSize->currentText();
        if (text.endsWith(QLatin1Char('\'')))
            text.chop(1);
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok)
            inches = value;
    }
    SetViewerMonitorSize(inches);
    if (!ui->cob_acquireext->currentText().isEmpty())
        SetAcquireDefaultExt(ui->cob_acquireext->currentText());
    if (ui->cob_scale->currentIndex() >= 0)
        SetViewerStartScale(TScaleKind(ui->cob_scale->currentIndex()));
}

bool ShowKonfigurationDlg(QWidget *owner)
{
    std::unique_ptr<TDLG_Konfiguration> dlg(new TDLG_Konfiguration(owner));
    dlg->initialise();
    dlg->LoadSettings();
    return dlg->ShowModal() == mrOk;
}
