/*
 * Shows a text in a modal window and writes it to a file the user picks. The unit's start puts
 * ShowSaveTextDialog into a global hook and its end takes it out; that function fills the window
 * with the text, the default name and the settings key before showing it. A click on the button
 * then runs the file dialog, writes the lines and, only after a successful write, stores the
 * chosen name under the key.
 */
#include "common/utlSaveTextDlg.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlPrgState.h"
#include "ui_utlSaveTextDlg.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"
#include "platform/win/MessageBoxService.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>

namespace {
// The dialog being shown, while it is shown.
QPointer<TSaveTextDlg> g_saveTextDlg;
}

// CR LF is first folded to LF so that both kinds of line end split alike. A closing line end
// leaves an empty last entry, which is dropped: "a\nb\n" splits into a, b and an empty string and
// is written as two lines. The text "a" gains a line end, and an empty text gives an empty file.
bool WriteTextLinesFile(const QString &fileName, const QString &text, QString *error)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList list = lines.split(QLatin1Char('\n'));
    if (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    QByteArray bytes;
    for (const QString &line : list)
        bytes += line.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure before
    // that leaves an existing file as it was.
    QSaveFile file(fileName);
    const auto fail = [&] {
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return fail();
    }
    if (!file.commit())
        return fail();
    return true;
}

TSaveTextDlg::TSaveTextDlg(QWidget *parent) : TkvcEachForm(parent)
{
    SetPosition(poScreenCenter);
}

// Defined here because the unique_ptr needs the full Ui type to delete it, and the header only
// declares that type.
TSaveTextDlg::~TSaveTextDlg() = default;

// Creates ui and SaveDialog1, which are null until then, so SetText, Text and copyintoClick may
// only be called afterwards.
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
    // A non-empty name stored under the key wins over the default; without a key nothing is read
    // or stored.
    QString proposed = DefaultFileName;
    if (!SettingsKey.isEmpty()) {
        QString stored;
        if (XMLReadString(SettingsKey, stored) && !stored.isEmpty())
            proposed = stored;
    }
    SaveDialog1->FileName = proposed;
    if (!SaveDialog1->Execute(this))
        return;
    // A file that cannot be written is reported and leaves the dialog open,
    // and the remembered name as it was.
    const QString fileName = SaveDialog1->FileName;
    QString error;
    if (!WriteTextLinesFile(fileName, Text(), &error)) {
        MessageDlg(LangText(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden:\r\n%2"),
                            QStringLiteral("The file \"%1\" could not be written:\r\n%2"))
                       .arg(QDir::toNativeSeparators(fileName), error),
                   mtError, mbOK, QString(), this);
        return;
    }
    try {
        if (!SettingsKey.isEmpty())
            XMLWriteString(SettingsKey, fileName);
    } catch (const std::exception &e) {
        // The text is saved; only the remembered name is lost.
        HandleFrameworkException(e, QStringLiteral("TSaveTextDlg"), fileName, 0);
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
