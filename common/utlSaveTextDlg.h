#pragma once
// The save-text dialog: shows a text in a window from which the user can save
// it to a file. It speaks German and has no translation table.
#include "common/utlStdForm.h"
#include "platform/widgets/Dialogs.h"

namespace Ui {
class SaveTextDlg;
}

class TSaveTextDlg : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit TSaveTextDlg(QWidget *parent = nullptr);
    ~TSaveTextDlg() override;

    QString SettingsKey;
    QString DefaultFileName;
    TSaveDialog *SaveDialog1 = nullptr;

    void SetText(const QString &text);
    QString Text() const;

    // The save button: asks for a file and writes the text into it.
    void copyintoClick();

protected:
    void LoadResource() override;

private:
    std::unique_ptr<Ui::SaveTextDlg> ui;
};

// The hook behind ShowSaveTextDlg: shows the dialog modally and releases it.
void ShowSaveTextDialog(QWidget *owner, const QString &caption, const QString &text, const QString &defaultFileName,
                        const QString &settingsKey);

// Writes the lines of a text to a file, each ending in CR LF, replacing the
// file as a whole; False when it could not be written, with the reason in
// `error` when one is given.
bool WriteTextLinesFile(const QString &fileName, const QString &text, QString *error = nullptr);

void utlSaveTextDlg_Initialize();
void utlSaveTextDlg_Finalize();
