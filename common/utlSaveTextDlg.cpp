#include "common/utlSaveTextDlg.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlPrgState.h"
#include "ui_utlSaveTextDlg.h"

#include <QPointer>
#include <QSaveFile>

namespace
{
// The dialog being shown, while it is shown.
QPointer<TSaveTextDlg> g_saveTextDlg;
}

bool WriteTextLinesFile(const QString &fileName, const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList list = lines.split(QLatin1Char('\n'));
    if (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    QByteArray bytes;
    for (const QString &line : list)
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

TSaveTextDlg::TSaveTextDlg(QWidget *parent) : TkvcEachForm(parent)
{
    SetPosition(poScreenCenter);
}

TSaveTextDlg::~TSaveTextDlg() = default;

void TSaveTextDlg::LoadResource()
{
    ui = std::make_unique<Ui::SaveTextDlg>();
    ui->setupUi(this);
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->DefaultExt = QStringLiteral("txt");
    SaveDialog1->Filter = QStringLiteral("Text files(*.txt)|*.txt|All files|*.*");
    SaveDialog1->Options = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofEnableSizing;
    connect(ui->copyinto, &QPushButton::clicked, this, [this] { copyintoClick(); });
}

void TSaveTextDlg::SetText(const QString &text)
{
    ui->Memo1->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

QString TSaveTextDlg::Text() const
{
    return ui->Memo1->toPlainText();
}

void TSaveTextDlg::copyintoClick()
{
    QString proposed = DefaultFileName;
    if (!SettingsKey.isEmpty()) {
        QString stored;
        if (XMLReadString(SettingsKey, stored) && !stored.isEmpty())
            proposed = stored;
    }
    SaveDialog1->FileName = proposed;
    if (!SaveDialog1->Execute(this))
        return;
    // A file that cannot be written leaves the dialog open, and the
    // remembered name as it was.
    try {
        if (!WriteTextLinesFile(SaveDialog1->FileName, Text()))
            return;
        if (!SettingsKey.isEmpty())
            XMLWriteString(SettingsKey, SaveDialog1->FileName);
    } catch (...) {
    }
}

void ShowSaveTextDialog(QWidget *owner, const QString &caption, const QString &text, const QString &defaultFileName,
                        const QString &settingsKey)
{
    std::unique_ptr<TSaveTextDlg> dialog(CreateForm<TSaveTextDlg>(owner));
    g_saveTextDlg = dialog.get();
    dialog->SetCaption(caption);
    dialog->SetText(text);
    dialog->DefaultFileName = defaultFileName;
    dialog->SettingsKey = settingsKey;
    dialog->ShowModal();
}

void utlSaveTextDlg_Initialize()
{
    AbstractProcedures.SaveTextDlgProc = ShowSaveTextDialog;
}

void utlSaveTextDlg_Finalize()
{
    AbstractProcedures.SaveTextDlgProc = nullptr;
}
