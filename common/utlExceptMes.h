#pragma once
// The exception dialog: the framework's exception routine shows an exception
// in it when its debug option doEnable is set, and the user decides whether
// to continue, raise the exception again, abort the action or end the program.
// The dialog speaks English only.
#include "common/utlStdForm.h"
#include "platform/vcl/SysUtils.h"

#include <QList>
#include <exception>

namespace Ui {
class utlExceptMesForm;
}

// One error of the database engine's error stack.
struct TDBEngineErrorItem
{
    int ErrorCode = 0;
    int Category = 0;
    int SubCode = 0;
    int NativeError = 0;
    QString Message;
};

// An error of the database engine of the older database, with its stack of
// engine errors (the engine reports several at once).
class EDBEngineError : public EDatabaseError
{
public:
    EDBEngineError(QString message, QList<TDBEngineErrorItem> errors)
        : EDatabaseError(std::move(message)), m_errors(std::move(errors))
    {}
    const QList<TDBEngineErrorItem> &Errors() const { return m_errors; }
    QString ClassName() const override { return QStringLiteral("EDBEngineError"); }
    Exception *Clone() const override { return new EDBEngineError(*this); }
    [[noreturn]] void Raise() const override { throw *this; }

private:
    QList<TDBEngineErrorItem> m_errors;
};

// Flags of the caller: buttons to disable.
constexpr int emDisableContinue = 0x10;
constexpr int emDisableReraise = 0x20;
constexpr int emDisableAbort = 0x40;
constexpr int emDisableHalt = 0x80;

class TutlExceptMesForm : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit TutlExceptMesForm(QWidget *parent = nullptr);
    ~TutlExceptMesForm() override;

    // Fills the window for one exception (steps before it is shown).
    void Prepare(const std::exception &e, const QString &text, const QString &context, int flags);

protected:
    void LoadResource() override;

private:
    std::unique_ptr<Ui::utlExceptMesForm> ui;
};

// The hook: True when the caller is to raise the exception again. Abort
// leaves through the silent abort exception; Halt asks the program to end.
bool ShowExceptionDialog(const std::exception &e, const QString &text, const QString &context, int flags);

// The text of the first label for an exception (class and message).
QString ExceptionDialogLabelText(const std::exception &e);

void utlExceptMes_Initialize();
void utlExceptMes_Finalize();
