/*
 * Holds the framework's shared services around one global hook record, which stays empty until
 * other code registers a framework or hooks in it. Window code opens or reactivates a document
 * form, records its logical owner and asks forms whether they may close. An exception is turned
 * into one text, logged, and then settled by the debug dialog, a box or the framework's default
 * action. Log entries are stripped of passwords first, then offered to the write hook, and reach
 * the file only if the hook declines. The accessors work without a registered framework and return
 * empty or default values.
 */
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlUpdateLock.h"

#include "common2/core/kvcFramework.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/Forms.h"
#include "platform/win/MessageBoxService.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/WinUser.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QVariant>

#include <cxxabi.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

TkvcFrameworkGlobals FrameworkGlobals;

namespace {

QString g_logFileName;

const char *const kOwnerProperty = "kvcOwner";
const char *const kOwnerSetProperty = "kvcOwnerSet";

// A form without this dynamic property yields an invalid QVariant, which toBool() reads as False,
// so only marked forms count as going away.
bool isBeingDestroyed(const QWidget *form)
{
    return form->property("kvcDestroying").toBool();
}

void showErrorBox(const QString &text)
{
    MessageBoxRequest request;
    request.text = text;
    request.type = mtError;
    request.buttons = mbOK;
    MessageBoxService::ask(QApplication::activeWindow(), request);
}

// Passwords and connection strings never reach the log: values of keys whose
// name holds "pass", "pwd", "kennwort" or "hash" (pw_hash, passwort_hash, a
// hash column) are blotted out and a connection string is replaced as a whole.
QString withoutSecrets(const QString &text)
{
    // Runs to the end of the line, because a connection string is itself a list of key=value pairs
    // that may carry credentials under other names.
    static const QRegularExpression connection(QStringLiteral("\\bProvider\\s*=[^\\r\\n]*"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The value may be quoted, so a semicolon inside quotes does not end it early; an unquoted
    // value ends at a semicolon or line end. "Password=abc;User=x" becomes "Password=***;User=x",
    // with key and spacing kept by the two captured groups.
    static const QRegularExpression password(
        QStringLiteral("\\b([\\w ]*(?:pass|pwd|kennwort|hash)\\w*)(\\s*=\\s*)(\"[^\"]*\"|'[^']*'|[^;\\r\\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(connection, QStringLiteral("[connection string]"));
    out.replace(password, QStringLiteral("\\1\\2***"));
    return out;
}

// Forms a owner may hold, in a steady order: the document windows in the
// order they were made, then the other top-level windows.
QList<TForm *> allForms()
{
    QList<TForm *> forms;
    // The three sources overlap, so the later loops skip forms already in the list; otherwise a
    // form could be asked twice whether it may close.
    if (QMdiArea *area = Application::MDIArea())
        for (QMdiSubWindow *frame : area->subWindowList(QMdiArea::CreationOrder))
            if (auto *form = qobject_cast<TForm *>(frame->widget()))
                forms.append(form);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TForm *>(w))
            if (!forms.contains(form))
                forms.append(form);
    // Forms still waiting to be shown inside another widget's tree.
    if (QWidget *main = Application::MainForm())
        for (TForm *form : main->findChildren<TForm *>())
            if (!forms.contains(form))
                forms.append(form);
    return forms;
}

} // namespace

void kvcCommonCompInitialise()
{
    // What escapes a user action goes to the framework's exception routine,
    // always with a box: the user must see why the action did not happen. The
    // action has ended already, so there is nothing to raise into or abort.
    Application::SetExceptionHandler([](const std::exception &e) {
        HandleFrameworkException(e, QString(), QString(), hfeShowPlatformBox | hfeDisableReraise | hfeDisableAbort);
    });
}

void kvcCommonCompFinalise()
{
    // The handler is removed before the record is emptied, so no exception is routed through hooks
    // that are being released.
    Application::SetExceptionHandler(nullptr);
    FrameworkGlobals = TkvcFrameworkGlobals();
}

// --- accessors --------------------------------------------------------------------

bool GetKvcFramework(TkvcFramework *&framework)
{
    framework = FrameworkGlobals.Framework;
    return framework != nullptr;
}

TkvcFramework *KvcFramework()
{
    return FrameworkGlobals.Framework;
}

void GetCustomer(QString &text)
{
    text = FrameworkGlobals.Framework ? FrameworkGlobals.Framework->Customer : QString();
}

void GetWindowsUserName(QString &text)
{
    text = WindowsUserName();
}

void GetDefaultLanguage(QString &text)
{
    // An unset language and a missing framework end alike in the German fallback, so callers never
    // receive an empty text.
    text = FrameworkGlobals.Framework ? FrameworkGlobals.Framework->defaultLanguage() : QString();
    if (text.isEmpty())
        text = QStringLiteral("de");
}

bool IsDebugEnabled()
{
    return FrameworkGlobals.Framework && FrameworkGlobals.Framework->DebugOptions().testFlag(doEnable);
}

TDebugOptions GetDebugOptions()
{
    return FrameworkGlobals.Framework ? FrameworkGlobals.Framework->DebugOptions() : TDebugOptions();
}

// --- windows ------------------------------------------------------------------------

QObject *FormOwner(const QWidget *form)
{
    if (!form)
        return nullptr;
    // The separate "set" mark tells an owner recorded as nullptr (the application) from a form
    // that never had one recorded; only the latter falls back to its Qt parent.
    if (form->property(kOwnerSetProperty).toBool())
        return form->property(kOwnerProperty).value<QObject *>();
    QObject *parent = form->parent();
    // Inside an MDI frame the form belongs to the application.
    if (qobject_cast<QMdiSubWindow *>(parent))
        return nullptr;
    return parent;
}

void SetFormOwner(QWidget *form, QObject *owner)
{
    if (!form)
        return;
    form->setProperty(kOwnerSetProperty, true);
    form->setProperty(kOwnerProperty, QVariant::fromValue(owner));
    // When the owner dies the property is reset to nullptr, so FormOwner does not hand out a
    // dangling pointer. The form is the context object, which drops the connection if the form
    // goes first.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, form, [form]() {
            form->setProperty(kOwnerProperty, QVariant::fromValue(static_cast<QObject *>(nullptr)));
        });
}

bool ShowMDIChild(const TFormFactory &formClass, QPointer<TForm> &form, QObject *owner)
{
    QWidget *main = Application::MainForm();
    TUpdateLock lock(main);

    bool created = false;
    if (!form) {
        // An owner passed by the caller wins; the main form steps in only when none was given and
        // the framework option asks for it. This decides which of the two CanCloseAllForms passes
        // will find the form.
        QObject *effectiveOwner = owner;
        if (!effectiveOwner && FrameworkGlobals.Framework
            && FrameworkGlobals.Framework->FormsOptions.testFlag(foMainFormIsOwner4MDIChildren))
            effectiveOwner = main;
        TForm *made = formClass(effectiveOwner);
        // Stored in the caller's QPointer at once, which turns null when the form is deleted, so
        // the next call creates a new one.
        form = made;
        if (!made)
            return false;
        // Must happen here because the factory may ignore the owner it is given, as the template
        // overload does by constructing with nullptr.
        SetFormOwner(made, effectiveOwner);
        // A form owned by another object goes when that object goes.
        if (effectiveOwner && effectiveOwner != made->parent())
            QObject::connect(effectiveOwner, &QObject::destroyed, made, [made]() {
                // A document window goes with its frame.
                if (QMdiSubWindow *frame = made->MDISubWindow())
                    delete frame;
                else
                    delete made;
            });
        created = true;
    } else if (isBeingDestroyed(form)) {
        return false;
    } else {
        QMdiSubWindow *frame = form->MDISubWindow();
        if (frame && frame->isMinimized()) {
            const QList<TForm *> children = Application::MDIChildren();
            const int at = int(children.indexOf(form.data()));
            // A minimized window takes its state from its neighbour in the child list: it is
            // maximized if it is the only child or the next child is maximized, otherwise shown
            // normal. The last of several children has no next one and is shown normal.
            const TForm *next = (at >= 0 && at + 1 < children.size()) ? children.at(at + 1) : nullptr;
            const bool maximize =
                children.size() <= 1 || (next && next->MDISubWindow() && next->MDISubWindow()->isMaximized());
            if (maximize)
                frame->showMaximized();
            else
                frame->showNormal();
        } else if (!frame && form->isMinimized()) {
            form->showNormal();
        }
    }

    TForm *f = form;
    f->show();
    // Looked up again after show(), as the frame is needed for both new and existing forms; a form
    // without a frame is a plain top-level window and is raised instead.
    if (QMdiSubWindow *frame = f->MDISubWindow()) {
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    } else {
        f->raise();
        f->activateWindow();
    }
    return created;
}

bool FormsCloseQuery(QObject *owner)
{
    QWidget *main = Application::MainForm();
    for (TForm *form : allForms()) {
        if (form == main || FormOwner(form) != owner)
            continue;
        // Forms that do not implement the interface, or report no handler, count as agreeing. The
        // cast goes across the class hierarchy, so TForm itself need not know the interface.
        auto *handler = dynamic_cast<IKvcCloseQueryHandler *>(form);
        if (!handler || !handler->HasCloseQueryHandler())
            continue;
        bool canClose = true;
        handler->CloseQueryHandler(form, canClose);
        if (!canClose)
            return false;
    }
    return true;
}

bool CanCloseAllForms()
{
    // Two passes, since a document window may belong to the application or to the main form. A
    // refusal in the first pass skips the second, so the user gets no further questions.
    return FormsCloseQuery(nullptr) && FormsCloseQuery(Application::MainForm());
}

// --- exceptions and the log --------------------------------------------------------

QString ExceptionClassName(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->ClassName();
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below, which also accepts
    // nullptr. If demangling fails the raw type name is used.
    char *demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    QString name = (status == 0 && demangled) ? QString::fromLatin1(demangled) : QString::fromLatin1(typeid(e).name());
    std::free(demangled);
    return name;
}

QString FrameworkExceptionText(const std::exception &e, const QString &context, const QString &value)
{
    QString errorCode;
    QString message;
    if (const auto *ole = dynamic_cast<const EOleException *>(&e))
        errorCode =
            QStringLiteral("%1 ErrorCode=$%2").arg(QString(), QString::number(quint32(ole->ErrorCode()), 16).toUpper());
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        message = ex->Message();
    else
        message = QString::fromUtf8(e.what());
    // All five values go into one arg() call, which substitutes in a single pass, so a "%1" inside
    // a message or value stays literal.
    return QStringLiteral(" Exception (%1) %2\r\n%3\r\n%4\r\n%5")
        .arg(ExceptionClassName(e), errorCode, message, context, value);
}

bool HandleFrameworkException(const std::exception &e, const QString &context, const QString &value, int flags)
{
    const QString text = FrameworkExceptionText(e, context, value);
    TkvcFramework *fw = FrameworkGlobals.Framework;
    // Without a framework there is no policy to consult: the text is shown, not logged, and the
    // caller is told not to raise again.
    if (!fw) {
        showErrorBox(text);
        return false;
    }
    // Logged before any branch, because the dialog, Abort() and Terminate() may all keep control
    // from coming back here.
    WriteLog(text, lcException);

    const bool reraise = (flags & hfeReraiseAfterBox) != 0;
    const bool abortAfter = (flags & hfeAbortAfterBox) != 0;
    if (fw->DebugOptions().testFlag(doEnable)) {
        if (FrameworkGlobals.ExceptionMessageProc) {
            int f = flags;
            // The dialog may offer to halt the program only when the configured policy is to
            // terminate.
            if (fw->defaultActionOnException != aoeTerminate)
                f |= hfeDisableHalt;
            // A copy: the dialog may be the one that clears the hook.
            const TExceptionMessageProc proc = FrameworkGlobals.ExceptionMessageProc;
            return proc(e, context, value, f);
        }
        showErrorBox(text);
        if (abortAfter)
            Abort();
        return reraise;
    }
    // This flag overrides the configured default action: the box is shown and only the two "after
    // box" flags decide what follows.
    if (flags & hfeShowPlatformBox) {
        showErrorBox(text);
        if (abortAfter)
            Abort();
        return reraise;
    }
    switch (fw->defaultActionOnException) {
    case aoeContinue: return false;
    case aoeTerminate: Application::Terminate(); return true;
    // Abort() leaves by throwing EAbort, so control does not run on into the next case.
    case aoeAbort: Abort();
    case aoeReRaise: return true;
    case aoeShowException: showErrorBox(text); return false;
    }
    return false;
}

QString LogFileName()
{
    if (!g_logFileName.isEmpty())
        return g_logFileName;
    return BesideProgram(ProgramNameWithExtension(QStringLiteral("log")), QStandardPaths::AppLocalDataLocation);
}

void SetLogFileName(const QString &fileName)
{
    g_logFileName = fileName;
}

bool WriteLog(const QString &text, int context)
{
    TkvcFramework *fw = FrameworkGlobals.Framework;
    // Cleaned before the hook is called, so a replacement log writer also receives only the masked
    // text.
    const QString clean = withoutSecrets(text);
    if (FrameworkGlobals.WriteLogProc) {
        const TWriteLogProc proc = FrameworkGlobals.WriteLogProc;
        if (proc(clean, fw ? fw->DebugOptions() : TDebugOptions(), context))
            return true;
    }
    // The context is a bit mask: lcException (4) passes a mask of 5 but not a mask of 1. Without a
    // framework neither test applies and the entry goes to the file.
    if (fw && (!fw->DebugOptions().testFlag(doWriteLog) || (quint32(context) & fw->LogContextMask) == 0))
        return false;

    const QByteArray path = QFile::encodeName(LogFileName());
    // Appended with one write per entry, so two instances may share the file;
    // a file the program makes is readable by the user alone.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const QByteArray entry = (QStringLiteral("---") + FormatDateTime(QStringLiteral("yyyy.mm.dd hh:nn:ss"), Now())
                              + QStringLiteral("\r\n") + clean + QStringLiteral("\r\n"))
                                 .toUtf8();
    qint64 written = 0;
    // write() may accept fewer bytes than asked, so the rest is sent again; an error ends the loop
    // and the size comparison below then reports False.
    while (written < entry.size()) {
        const ssize_t n = ::write(fd, entry.constData() + written, size_t(entry.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    return written == entry.size();
}
