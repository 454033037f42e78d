/*
 * Shows an exception in a modal dialog and turns the button pressed into what the raising code
 * does next. The framework's exception routine comes in through the hook set by
 * utlExceptMes_Initialize, which builds the full text and calls ShowExceptionDialog. That function
 * creates the form, has Prepare fill it according to the exception's type, runs it and then acts
 * on the modal result.
 */
#include "common/utlExceptMes.h"
#include "common2/core/kvcCommonComp.h"
#include "platform/widgets/Forms.h"
#include "platform/win/MessageBoxService.h"
#include "ui_utlExceptMes.h"

namespace {
QString messageOf(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e))
        return x->Message();
    return QString::fromUtf8(e.what());
}

// The provider that raised an OLE error, where the exception class keeps it.
template <class E> QString oleSource(const E &e)
{
    // The test depends on the template parameter, so an exception class without Source() still
    // compiles and yields an empty string.
    if constexpr (requires { e.Source(); })
        return e.Source();
    else
        return QString();
}

QString displayLines(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}
}

QString ExceptionDialogLabelText(const std::exception &e)
{
    const QString className = ExceptionClassName(e);
    // The cast to unsigned makes a negative code print as its 32-bit pattern: -2147467259 becomes
    // 80004005, not a hex number with a minus sign. All four texts go into one arg() call, so a
    // percent sign in the message is not taken for a placeholder.
    if (const auto *ole = dynamic_cast<const EOleException *>(&e))
        return QStringLiteral("%1\r\n%2 ErroCode=$%3\r\n%4")
            .arg(className, oleSource(*ole), QString::number(quint32(ole->ErrorCode()), 16), ole->Message());
    return QStringLiteral("(") + className + QStringLiteral(")\r\n") + messageOf(e);
}

TutlExceptMesForm::TutlExceptMesForm(QWidget *parent) : TkvcEachForm(parent)
{
    SetPosition(poDesktopCenter);
}

TutlExceptMesForm::~TutlExceptMesForm() = default;

void TutlExceptMesForm::LoadResource()
{
    ui = std::make_unique<Ui::utlExceptMesForm>();
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void TutlExceptMesForm::Prepare(const std::exception &e, const QString &text, const QString &context, int flags)
{
    SetCaption(Application::Title());
    // A set bit disables its button: flags 0x30 (0x10 + 0x20) leave only abort and halt enabled.
    ui->b_continue->setEnabled(!(flags & emDisableContinue));
    ui->b_raise->setEnabled(!(flags & emDisableReraise));
    ui->b_abort->setEnabled(!(flags & emDisableAbort));
    ui->b_halt->setEnabled(!(flags & emDisableHalt));
    ui->Label2->setText(context.isEmpty() ? QStringLiteral("Error") : QStringLiteral("Error in ") + context);
    ui->Memo2->setVisible(false);
    // An engine error shows its stack in the memo, one line per entry, in place of the label;
    // other exceptions use the label and leave the memo hidden.
    if (const auto *engine = dynamic_cast<const EDBEngineError *>(&e)) {
        ui->Label1->setVisible(false);
        QStringList lines;
        lines << QStringLiteral("(") + engine->ClassName() + QStringLiteral(")");
        for (const TDBEngineErrorItem &item : engine->Errors())
            lines << QStringLiteral("%1 (%2/%3) %4 : %5")
                         .arg(item.ErrorCode)
                         .arg(item.Category)
                         .arg(item.SubCode)
                         .arg(item.NativeError)
                         .arg(item.Message);
        ui->Memo2->setPlainText(lines.join(QLatin1Char('\n')));
        ui->Memo2->setVisible(true);
    } else {
        ui->Label1->setVisible(true);
        ui->Label1->setText(displayLines(ExceptionDialogLabelText(e)));
    }
    ui->Memo1->setPlainText(displayLines(text));
}

bool ShowExceptionDialog(const std::exception &e, const QString &text, const QString &context, int flags)
{
    std::unique_ptr<TutlExceptMesForm> form(CreateForm<TutlExceptMesForm>(nullptr));
    form->Prepare(e, text, context, flags);
    const int result = form->ShowModal();
    // The form is destroyed before the result is acted on, so its window is gone when Abort throws
    // or the program is asked to end.
    form.reset();
    switch (result) {
    case mrYes: return true;
    // Abort leaves by an exception, so control does not run on into the mrAll case.
    case mrOk: Abort();
    case mrAll: Application::Terminate(); return false;
    default: return false;
    }
}

void utlExceptMes_Initialize()
{
    FrameworkGlobals.ExceptionMessageProc = [](const std::exception &e, const QString &context, const QString &value,
                                               int flags) {
        // The memo shows the full text the framework's exception routine builds.
        return ShowExceptionDialog(e, FrameworkExceptionText(e, context, value), context, flags);
    };
}

void utlExceptMes_Finalize()
{
    FrameworkGlobals.ExceptionMessageProc = nullptr;
}
