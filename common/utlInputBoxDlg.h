#pragma once
// The one-line input box behind InputBoxEx. Options: the value 1 shows the
// cancel button and the close box, the value 2 hides the typed characters.
// It has no translation table: its texts stay German.
#include "common/utlStdForm.h"
#include "common2/core/utlAbstractProcedures.h"

namespace Ui {
class InputBoxExDlg;
}

constexpr quint8 ibCancel = 1;
constexpr quint8 ibPassword = 2;

class TInputBoxExDlg : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit TInputBoxExDlg(QWidget *parent = nullptr);
    ~TInputBoxExDlg() override;

    // Builds the dialog for a caption, a prompt and a value (the platform's CreateEx).
    static TInputBoxExDlg *CreateEx(QWidget *owner, const QString &caption, const QString &prompt, const QString &value,
                                    int maxLength, const TInputBoxExValidateEvent &validate, quint8 options);

    QString Value() const;
    QString Prompt() const;
    int OKCount() const { return m_okCount; }

    void Edit1Change();
    void OKBtnClick();

protected:
    void LoadResource() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Arrange();

    std::unique_ptr<Ui::InputBoxExDlg> ui;
    int m_okCount = 0;
    TInputBoxExValidateEvent m_validate;
    quint8 m_options = 0;
    bool m_arranging = false;
};

// The input box hook: True (value = the edited text) when closed with OK.
bool ShowInputBoxEx(QWidget *owner, const QString &caption, const QString &prompt, QString &value, int maxLength,
                    const TInputBoxExValidateEvent &validate, quint8 options);

void utlInputBoxDlg_Initialize();
void utlInputBoxDlg_Finalize();
