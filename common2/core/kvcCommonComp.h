#pragma once
// The framework globals: the hook record through which lower framework units
// reach the two framework components and the services that only higher units
// give (the exception dialog, the log writer, the per-user rights), and the
// framework services every window uses (open-or-activate of a document
// window, the shut-down question, the exception policy and the log file).
//
// The framework component itself is TkvcFramework (kvcFramework.h); the
// database framework component is TkvcDBFramework (kvcDBFramework.h).
#include "common2/core/utlAbstractUserPermTypes.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"

#include <QFlags>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

class QWidget;
class TDataSet;
class TForm;
class TkvcFramework;
class TkvcDBFramework;

// --- option types of the framework component ------------------------------------

enum TkvcFrameworkOption : quint32 {
    fwRefreshLookupAlways = 1u << 0,
    fwOpenFilterDlgOnRightClick = 1u << 1,
    fwDisableGridSortLoadOnOpen = 1u << 2,
    fwDisableGridSort = 1u << 3,
    fwDisableGridSortEnable = 1u << 4,
    fwTranslateCompLangOnInit = 1u << 5,
    fwForceDefaultLanguage = 1u << 6,
    fwForceStdOnHelpProc = 1u << 7,
    fwDisableStdOnHelpProc = 1u << 8,
    fwWinCfgProfile = 1u << 9,
    fwForceMultilanguage = 1u << 10,
    fwForceDefineImageProc = 1u << 11,
    fwDisableReadDebugOptFromReg = 1u << 12,
    fwForceEnableInsertToLookupTable = 1u << 13,
};
Q_DECLARE_FLAGS(TkvcFrameworkOptions, TkvcFrameworkOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcFrameworkOptions)

enum TDebugOption : quint32 {
    doEnable = 1u << 0, // the exception dialog instead of the policy
    doDesignPhase = 1u << 1,
    doShowBefore = 1u << 2,
    doWriteLog = 1u << 3,    // write the log file
    doStrongDebug = 1u << 4, // implies doWriteLog
    doDisableReg = 1u << 5,
    doDisableXMLReg = 1u << 6,
    doDisableConnectDB = 1u << 7,
    doDisableOpenDataset = 1u << 8,
    doDisableOpenMDIChld = 1u << 9,
    doUseStdPassword = 1u << 10,
};
Q_DECLARE_FLAGS(TDebugOptions, TDebugOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDebugOptions)

enum TOpenWindowOption { wooMaximize, wooNormal, wooReg, wooAsPrevious };
enum TActionOnException { aoeContinue, aoeTerminate, aoeAbort, aoeReRaise, aoeShowException };

enum TFormsOption : quint8 {
    foOneEditFlag = 1u << 0,
    foMainFormIsOwner4MDIChildren = 1u << 1,
};
Q_DECLARE_FLAGS(TFormsOptions, TFormsOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFormsOptions)

enum TReportOption : quint8 {
    koShowGoToPage = 1u << 0,
    koShowFindText = 1u << 1,
};
Q_DECLARE_FLAGS(TReportOptions, TReportOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReportOptions)

// --- the framework globals ---------------------------------------------------------

// True when the caller is to raise the exception again.
using TExceptionMessageProc =
    std::function<bool(const std::exception &e, const QString &context, const QString &value, int flags)>;
using TDBFrameworkProc = std::function<void(TkvcDBFramework *dbFramework)>;
// True: the connection is made and must not be made again.
using TConnectProc = std::function<bool(TkvcDBFramework *dbFramework)>;
using TPermissionProc = std::function<void(TkvcDBFramework *dbFramework, QObject *form, TDataSet *dataSet,
                                           TAuthorities &rights, const QString &tableName)>;
// True when the text is handled and the log file need not be written.
using TWriteLogProc = std::function<bool(const QString &text, TDebugOptions debugOptions, int context)>;
using TFrameworkLoadedProc = std::function<void(TkvcFramework *framework)>;
using TGetDBFrameworkProc = std::function<bool(TkvcDBFramework *&dbFramework, QObject *component)>;

struct TkvcFrameworkGlobals
{
    TkvcFramework *Framework = nullptr;
    TkvcDBFramework *DBFramework = nullptr;
    TExceptionMessageProc ExceptionMessageProc;
    TDBFrameworkProc BeforeConnectProc;
    TConnectProc ConnectProc;
    TDBFrameworkProc AfterConnectProc;
    TPermissionProc PermissionProc;
    TWriteLogProc WriteLogProc;
    TFrameworkLoadedProc FrameworkLoadedProc;
    TGetDBFrameworkProc GetDBFrameworkProc;
};

extern TkvcFrameworkGlobals FrameworkGlobals;

// Unit start and end (see kvcUnits): the end empties the record.
void kvcCommonCompInitialise();
void kvcCommonCompFinalise();

// --- accessors --------------------------------------------------------------------

bool GetKvcFramework(TkvcFramework *&framework);
// The database framework of a component: the component itself when it is
// one (for a data source, its dataset is asked instead), else the framework's
// GetKvcDBFrameworkFunc event, then FrameworkGlobals.GetDBFrameworkProc, else
// the registered one; False when there is none.
bool GetKvcDBFramework(TkvcDBFramework *&dbFramework, QObject *component);
// The same two as pointers, for the many callers that only test for nullptr:
// the framework component, and the database framework of a component (nullptr:
// the registered one); nullptr when there is none.
TkvcFramework *KvcFramework();
TkvcDBFramework *KvcDBFramework(QObject *component);
void GetCustomer(QString &text);
// The name of the user logged on to the system.
void GetWindowsUserName(QString &text);
void GetDefaultLanguage(QString &text);
bool IsDebugEnabled();
TDebugOptions GetDebugOptions();

// --- windows ------------------------------------------------------------------------

// Makes a form for ShowMDIChild with the given owner (nullptr: the application).
using TFormFactory = std::function<TForm *(QObject *owner)>;

// Opens a document window once and brings it back later. Creates the form
// when `form` is empty (True); otherwise restores and activates the existing
// one (False), or does nothing for a window that is being destroyed (False).
bool ShowMDIChild(const TFormFactory &formClass, QPointer<TForm> &form, QObject *owner = nullptr);
// The same for a form class F (made without a Qt parent; its owner is kept
// as FormOwner and frees it when the owner goes).
template <class F> bool ShowMDIChild(QPointer<F> &form, QObject *owner = nullptr)
{
    QPointer<TForm> f(form.data());
    const bool created = ShowMDIChild([](QObject *) -> TForm * { return new F(nullptr); }, f, owner);
    form = dynamic_cast<F *>(f.data());
    return created;
}

// A form that answers the shut-down question (its close-query handler).
class IKvcCloseQueryHandler
{
public:
    virtual ~IKvcCloseQueryHandler() = default;
    // False when the form has no close-query handler (it is then not asked).
    virtual bool HasCloseQueryHandler() const = 0;
    // The handler: leaves canClose True to agree, sets it False to refuse.
    virtual void CloseQueryHandler(QObject *sender, bool &canClose) = 0;
};

// The logical owner of a form: the owner it was created with by ShowMDIChild
// (a document window in an MDI area is a child of its frame in Qt's tree).
QObject *FormOwner(const QWidget *form);
void SetFormOwner(QWidget *form, QObject *owner);

// Asks every form owned by `owner` (nullptr: the application) except the
// main window; False as soon as one refuses.
bool FormsCloseQuery(QObject *owner);
// True only when the forms of the application and of the main window agree.
bool CanCloseAllForms();

// --- exceptions and the log --------------------------------------------------------

// Flags of HandleFrameworkException.
constexpr int hfeReraiseAfterBox = 0x02;
constexpr int hfeShowPlatformBox = 0x04;
constexpr int hfeAbortAfterBox = 0x08;
constexpr int hfeDisableContinue = 0x10;
constexpr int hfeDisableReraise = 0x20;
constexpr int hfeDisableAbort = 0x40;
constexpr int hfeDisableHalt = 0x80;

// Log contexts.
constexpr int lcDatasetOpen = 1;
constexpr int lcException = 4;

// The class name of an exception as texts print it ("EDatabaseError").
QString ExceptionClassName(const std::exception &e);
// The text " Exception (%s) %s\r\n%s\r\n%s\r\n%s" of class name, error code,
// message, context and value.
QString FrameworkExceptionText(const std::exception &e, const QString &context, const QString &value);
// Applies the exception policy; True when the caller is to raise it again.
// May throw EAbort (a silent abort) under flag 8 or the policy aoeAbort.
bool HandleFrameworkException(const std::exception &e, const QString &context, const QString &value, int flags);
// Writes one entry to the log (or hands it to WriteLogProc); True when written or handled.
bool WriteLog(const QString &text, int context);
// The log file: beside the program under its name with the extension "log".
QString LogFileName();
// Tests and tools may point the log elsewhere; an empty name restores the default.
void SetLogFileName(const QString &fileName);
