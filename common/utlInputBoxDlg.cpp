/*
 * Runs a one-line input box whose text and prompt a validation callback can check and rewrite.
 * ShowInputBoxEx, installed as a hook, has CreateEx build the dialog, runs it modally and copies
 * the text out after OK. Meanwhile a text change leads to Edit1Change and the OK button to
 * OKBtnClick; both hand the callback copies of text and prompt and write back what it made of
 * them. Arrange fits the window to the number of lines in the prompt.
 */
#include "common/utlInputBoxDlg.h"
#include "platform/win/MessageBoxService.h"
#include "ui_utlInputBoxDlg.h"

#include <QCloseEvent>

namespace {
// Height of one further prompt line.
constexpr int kLineStep = 14;
// The client height of the dialog is its outer height less the platform's
// title bar and borders (115 outer for a client area of 91).
constexpr int kFrameHeight = 24;
}

TInputBoxExDlg::TInputBoxExDlg(QWidget *parent) : TkvcEachForm(parent)
{
    SetPosition(poMainFormCenter);
}

TInputBoxExDlg::~TInputBoxExDlg() = default;

void TInputBoxExDlg::LoadResource()
{
    ui = std::make_unique<Ui::InputBoxExDlg>();
    ui->setupUi(this);
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

TInputBoxExDlg *TInputBoxExDlg::CreateEx(QWidget *owner, const QString &caption, const QString &prompt,
                                         const QString &value, int maxLength, const TInputBoxExValidateEvent &validate,
                                         quint8 options)
{
    std::unique_ptr<TInputBoxExDlg> dlg(new TInputBoxExDlg(owner));
    dlg->m_options = options;
    // The widgets are created in here, through LoadResource, so ui must not be touched earlier.
    dlg->initialise();
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;
    if (options & ibCancel)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    else
        flags |= Qt::CustomizeWindowHint;
    dlg->setWindowFlags(flags);
    dlg->SetCaption(caption);
    dlg->ui->Label1->setText(prompt);
    dlg->ui->Label1->adjustSize();
    // The dialog is only ever widened here: a label 300 wide at x 10 needs 330, and a dialog
    // already wider keeps its width.
    const int minWidth = dlg->ui->Label1->width() + 3 * dlg->ui->Label1->x();
    if (dlg->width() < minWidth)
        dlg->resize(minWidth, dlg->height());
    dlg->ui->Edit1->blockSignals(true);
    dlg->ui->Edit1->setText(value);
    dlg->ui->Edit1->blockSignals(false);
    // A limit of 0 or less means 32767 characters. A starting value longer than the limit is cut.
    dlg->ui->Edit1->setMaxLength(maxLength > 0 ? maxLength : 32767);
    // Set only now, because Edit1Change returns at once without it and so the callback does not
    // run on a half-built box. The call of Edit1Change below then checks the starting value and
    // sets the OK button to match.
    dlg->m_validate = validate;
    dlg->Arrange();
    dlg->ui->Edit1->setFocus();
    dlg->Edit1Change();
    dlg->ui->b_cancel->setVisible(options & ibCancel);
    if (options & ibPassword)
        dlg->ui->Edit1->setEchoMode(QLineEdit::Password);
    return dlg.release();
}

QString TInputBoxExDlg::Value() const
{
    return ui->Edit1->text();
}
QString TInputBoxExDlg::Prompt() const
{
    return ui->Label1->text();
}

void TInputBoxExDlg::Arrange()
{
    const QString prompt = ui->Label1->text();
    int lines = 0;
    // A line break as the very first character is not counted. One line gives shift 0 (edit at 26,
    // client height 91), two lines give 14 (40 and 105), and an empty prompt gives -14 (12 and
    // 77).
    if (!prompt.isEmpty())
        lines = 1 + int(prompt.mid(1).count(QLatin1Char('\n')));
    const int shift = kLineStep * (lines - 1);
    ui->Edit1->move(ui->Edit1->x(), 26 + shift);
    ui->OKBtn->move(ui->OKBtn->x(), 56 + shift);
    ui->b_cancel->move(ui->b_cancel->x(), ui->OKBtn->y());
    ui->Label1->adjustSize();
    resize(width(), 115 + shift - kFrameHeight);
}

void TInputBoxExDlg::Edit1Change()
{
    if (!m_validate)
        return;
    QString text = ui->Edit1->text();
    QString prompt = ui->Label1->text();
    // Count 0 and false mark a check while typing, as against a press of OK.
    const bool ok = m_validate(text, prompt, 0, false);
    ui->OKBtn->setEnabled(ok);
    // Written back only when changed, since setText moves the cursor to the end. The blocker keeps
    // textChanged from calling this method again.
    if (text != ui->Edit1->text()) {
        const QSignalBlocker block(ui->Edit1);
        ui->Edit1->setText(text);
    }
    ui->Label1->setText(prompt);
    Arrange();
}

void TInputBoxExDlg::OKBtnClick()
{
    if (!m_validate) {
        SetModalResult(mrOk);
        return;
    }
    // Counted before the call, so the callback gets 1 at the first press and 2 at the second.
    ++m_okCount;
    QString text = ui->Edit1->text();
    QString prompt = ui->Label1->text();
    const bool ok = m_validate(text, prompt, m_okCount, true);
    {
        const QSignalBlocker block(ui->Edit1);
        // Done before closing too, so that Value() returns the text as the callback left it.
        ui->Edit1->setText(text);
    }
    ui->Label1->setText(prompt);
    if (ok) {
        SetModalResult(mrOk);
        return;
    }
    // A refusal keeps the box open, and the prompt may now have another number of lines.
    SetModalResult(mrNone);
    Arrange();
}

void TInputBoxExDlg::closeEvent(QCloseEvent *event)
{
    // Without the cancel option the box has no close box: only OK ends it.
    if (!(m_options & ibCancel) && ModalResult() == mrNone && IsModal()) {
        // Once OKBtnClick has set a result, this branch is not taken and the close goes through.
        event->ignore();
        return;
    }
    TkvcEachForm::closeEvent(event);
}

bool ShowInputBoxEx(QWidget *owner, const QString &caption, const QString &prompt, QString &value, int maxLength,
                    const TInputBoxExValidateEvent &validate, quint8 options)
{
    std::unique_ptr<TInputBoxExDlg> dlg(
        TInputBoxExDlg::CreateEx(owner, caption, prompt, value, maxLength, validate, options));
    // The caller's value stays untouched unless the box ends with OK.
    if (dlg->ShowModal() != mrOk)
        return false;
    value = dlg->Value();
    return true;
}

void utlInputBoxDlg_Initialize()
{
    AbstractProcedures.InputBoxExProc = ShowInputBoxEx;
}

void utlInputBoxDlg_Finalize()
{
    AbstractProcedures.InputBoxExProc = nullptr;
}
