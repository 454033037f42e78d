/*
 * Runs one report at a time, from its creation to its release, and keeps the main window, the
 * dataset and the preview in step with it. BeginReport locks the main window, creates and
 * translates the report, remembers the dataset position and marks the report as running; the
 * ShowReport functions pass it to OutputReport; EndReport undoes the lock, restores the dataset
 * and frees the report. All of them share g_state, with the attached components and preview in
 * g_local. A start while another report runs or is being released is refused with EAbort. Since
 * EndReport pumps events, other code can run in the middle of it and must find that state
 * consistent.
 */
#include "common/utlStdReport.h"

#include "common/utlQRunit.h"
#include "common/utlTranslReport.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlLocalize.h"
#include "platform/data/DB.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Messages.h"
#include "platform/win/MessageBoxService.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QWidget>

namespace {

TReportState g_state;
TReportMainFormEnabler g_enabler;

// The runner object: the program's preview and the attached components.
struct TReportLocalObject
{
    // These are guarded pointers: each turns null by itself when its object is destroyed, so a
    // closed preview or freed report is not reached through them.
    QPointer<QWidget> PreviewForm;
    QPointer<QObject> QuickRep;
    QPointer<TQRCompositeReport> Composite;
    void AttachQuickRep(QObject *rep) { QuickRep = rep; }
    void AttachCompositeReport(TQRCompositeReport *comp) { Composite = comp; }
};
TReportLocalObject g_local;

// Either of the two flags is enough. BeginReport and EndReport both ask this, so the lock is
// lifted under the same condition under which it was set.
bool keepsMainEnabled(quint8 flags)
{
    return flags & (brfKeepMainEnabled | brfKeepMainEnabled2);
}

void setMainFormEnabled(bool enabled, const std::function<void()> &busy)
{
    if (g_enabler)
        g_enabler(enabled, busy);
}

// Waits at least the given time while events are still handled, so timers, paints and user input
// can call back into this code before it returns. The short sleep keeps the loop from using a
// whole processor.
void pumpAndWait(int ms)
{
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    QApplication::processEvents();
}

QWidget *engineStandardPreview()
{
    // Tests the hidden state, which a minimised window does not have, so a minimised preview is
    // still found and can be restored.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("QRStandardPreview") && !w->testAttribute(Qt::WA_WState_Hidden))
            return w;
    return nullptr;
}

// Gives the class name for error messages: the report engine first, then the form around it, and a
// single blank when no report is set.
QString reportClassContext()
{
    if (g_state.ReportEngine)
        return ClassNameOf(g_state.ReportEngine);
    if (g_state.ReportForm)
        return ClassNameOf(g_state.ReportForm);
    return QStringLiteral(" ");
}

} // namespace

void SetReportMainFormEnabler(const TReportMainFormEnabler &enabler)
{
    g_enabler = enabler;
}
const TReportState &ReportState()
{
    return g_state;
}
void ClearReportState()
{
    // Only the record is reset, including LastEnd. Nothing is freed, the dataset's controls are
    // not enabled again and the main window's lock is not lifted; EndReport does those.
    g_state = TReportState();
}
QWidget *ReportPreviewForm()
{
    return g_local.PreviewForm;
}
QObject *AttachedReport()
{
    return g_local.Composite ? static_cast<QObject *>(g_local.Composite) : g_local.QuickRep.data();
}

namespace {
// Looks for the first report of the kind among the form's children; the
// pointer given stays as it was when there is none.
template <class R> bool findReportChild(QObject *form, R *&report)
{
    // findChild searches all levels below the form, not just its direct children.
    R *found = form ? form->findChild<R *>() : nullptr;
    if (found)
        report = found;
    return found != nullptr;
}
} // namespace

bool FindQuickRep(QObject *form, TQuickRep *&report)
{
    return findReportChild(form, report);
}

bool FindCompositeReport(QObject *form, TQRCompositeReport *&report)
{
    return findReportChild(form, report);
}

void CloseStaleReportPreview()
{
    // Times are in days, so 1/8640 is 86400 / 8640 = 10 seconds. A preview is left alone if the
    // last report ended 4 seconds ago and closed if it ended 15 seconds ago.
    if (Now() - g_state.LastEnd < 1.0 / 8640)
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("QRStandardPreview") && w->isVisible())
            w->close();
}

void ActivateReportPreview()
{
    if (QWidget *w = engineStandardPreview()) {
        if (w->isMinimized())
            w->showNormal();
        else
            w->raise();
    }
}

void RestoreReportPreview()
{
    // Works on the window given to SetReportPreviewForm, while ActivateReportPreview searches by
    // object name. BeginReport passes this function along with the main window's lock as its busy
    // callback.
    QWidget *w = g_local.PreviewForm;
    if (g_state.Running && w && w->isMinimized()) {
        // Brought to the front once; a window kept on top for good would
        // cover every other program's windows after the report.
        w->showNormal();
        w->raise();
        w->activateWindow();
    }
}

void SetReportPreviewForm(QWidget *form)
{
    g_local.PreviewForm = form;
}

bool BeginReport(const TReportClass &reportClass, QObject *&report, TDataSet *dataSet, QWidget *ownerForm, quint8 flags,
                 quint16 language)
{
    // Permission is checked before anything is touched, so a false result leaves the state, the
    // cursor and the caller's variable as they were.
    if (!IsActionAllowed(ownerForm, dataSet, 20, 1))
        return false;
    const quint16 lang = language == 0 ? GetCurrentLanguage() : language;
    // Refused tells a later EndReport, called with a non-null variable in the caller's cleanup, to
    // consume the flag and return instead of ending the report that is in progress.
    if (g_state.Releasing) {
        g_state.Refused = true;
        throw EAbort(QStringLiteral("Operation aborted"));
    }
    if (g_state.Running) {
        ActivateReportPreview();
        g_state.Refused = true;
        throw EAbort(QStringLiteral("Operation aborted"));
    }
    CloseStaleReportPreview();
    report = nullptr;
    // The end time survives the reset because CloseStaleReportPreview needs it at the next start.
    const double lastEnd = g_state.LastEnd;
    g_state = TReportState();
    g_state.LastEnd = lastEnd;
    g_state.Flags = flags;
    g_local.QuickRep = nullptr;
    g_local.Composite = nullptr;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool cursorSet = true;
    // With brfKeepHourglass the wait cursor stays after a successful start, and EndReport does not
    // take it back, so that is left to the caller. The failure path restores it whatever the flag
    // says.
    auto restoreCursor = [&]() {
        if (cursorSet && !(flags & brfKeepHourglass))
            QApplication::restoreOverrideCursor();
        cursorSet = false;
    };
    QObject *created = nullptr;
    bool controlsDisabled = false;
    try {
        if (!keepsMainEnabled(flags))
            setMainFormEnabled(false, RestoreReportPreview);
        created = reportClass ? reportClass(qApp) : nullptr;
        if (!created)
            throw Exception(QStringLiteral("No report class given"));
        g_state.Report = created;
        if (!(flags & brfNoLanguage)) {
            // A form of this class translates itself; other reports go through the program's
            // translator, if there is one. Language 0 has already been replaced by the current
            // language.
            if (auto *form = dynamic_cast<TkvcForm4QReport *>(created)) {
                form->SetReportLanguage(lang);
            } else {
                IKvcTranslator *translator = nullptr;
                if (GetTranslator(translator) && translator)
                    translator->TranslateComponent(created, lang, 7, 0);
                if (lang == 9)
                    SwitchReportLabels(created, {}, 0);
            }
        }
        // Exactly one of ReportEngine and ReportForm is set: the created object is either the
        // report itself or a form that holds it. The attaching step below relies on this.
        if (auto *engine = qobject_cast<TQuickRep *>(created))
            g_state.ReportEngine = engine;
        else
            g_state.ReportForm = created;
        g_state.OwnerForm = ownerForm;
        if (dataSet) {
            dataSet->DisableControls();
            // Set right after DisableControls so that the failure path calls EnableControls only
            // when there is a call to balance.
            controlsDisabled = true;
            g_state.DataSet = dataSet;
            // A closed dataset has no record to return to, so HasBookmark stays false and
            // EndReport skips the jump.
            if (dataSet->Active()) {
                g_state.Bookmark = dataSet->GetBookmark();
                g_state.HasBookmark = true;
            }
            if (!ownerForm)
                if (auto *owner = qobject_cast<QWidget *>(dataSet->parent()))
                    g_state.OwnerForm = owner->window();
        }
        if (!(flags & brfNoAttach)) {
            if (g_state.ReportForm) {
                TQRCompositeReport *comp = nullptr;
                TQuickRep *rep = nullptr;
                // A composite report is preferred, since the form may also hold the single reports
                // it is made of.
                if (FindCompositeReport(created, comp))
                    g_local.AttachCompositeReport(comp);
                else if (FindQuickRep(created, rep))
                    g_local.AttachQuickRep(rep);
            } else {
                g_local.AttachQuickRep(created);
            }
        }
        // Set last, when nothing more can fail, so a start that throws never leaves a report
        // marked as running.
        g_state.Running = true;
        report = created;
    } catch (...) {
        // Nothing of a report that could not be begun stays behind: the
        // report is freed and the dataset and the windows are given back.
        if (controlsDisabled && dataSet)
            dataSet->EnableControls();
        delete created;
        const double keep = g_state.LastEnd;
        g_state = TReportState();
        g_state.LastEnd = keep;
        g_local.QuickRep = nullptr;
        g_local.Composite = nullptr;
        if (ownerForm)
            ownerForm->setEnabled(true);
        if (!keepsMainEnabled(flags))
            setMainFormEnabled(true, nullptr);
        report = nullptr;
        if (cursorSet)
            QApplication::restoreOverrideCursor();
        cursorSet = false;
        throw;
    }
    restoreCursor();
    return true;
}

void EndReport(QObject *&report)
{
    if (!report)
        return;
    if (g_state.Refused) {
        g_state.Refused = false;
        return;
    }
    if (report != g_state.Report) {
        // A programming fault of the caller: the variable is not the running
        // report. Neither that object nor the running report is touched.
        // The given object is not looked at: it may be gone already.
        WriteLog(QStringLiteral("EndReport: the variable given is not the running report (%1); nothing ended")
                     .arg(g_state.Report ? ClassNameOf(g_state.Report) : QStringLiteral("none")),
                 1);
        return;
    }
    if (!keepsMainEnabled(g_state.Flags)) {
        setMainFormEnabled(true, nullptr);
        if (QWidget *main = Application::MainForm()) {
            main->show();
            PostMessage(main, WM_USER + 1417, 0, 0);
        }
    }
    // Set before any events are pumped: until the guard clears it, BeginReport refuses a new
    // report and CanCloseReportOwner keeps windows open.
    g_state.Releasing = true;
    // However the ending goes, the report's last events are let through and
    // the next report may start.
    const auto released = qScopeGuard([] {
        pumpAndWait(500);
        g_state.Releasing = false;
    });
    QObject *toFree = nullptr;
    if (TDataSet *ds = g_state.DataSet) {
        if (g_state.HasBookmark && ds->Active()) {
            try {
                ds->GotoBookmark(g_state.Bookmark);
            } catch (const EDatabaseError &) {
                // The record has gone meanwhile; the dataset stays where it is.
            }
        }
        ds->EnableControls();
    }
    g_state.DataSet = nullptr;
    g_state.HasBookmark = false;
    toFree = report;
    // The state and the caller's variable are cleared before the wait. Code called from the pumped
    // events then sees no running report, and a nested EndReport with the same variable returns at
    // its null check.
    g_state.Report = nullptr;
    g_state.ReportEngine = nullptr;
    g_state.ReportForm = nullptr;
    report = nullptr;
    g_state.Running = false;
    g_state.LastEnd = Now();
    g_local.QuickRep = nullptr;
    g_local.Composite = nullptr;
    pumpAndWait(500);
    if (auto *w = qobject_cast<QWidget *>(toFree)) {
        // A widget is closed and deleted later because its own event handlers may still be on the
        // call stack; any other object is deleted at once.
        w->close();
        w->deleteLater();
    } else {
        delete toFree;
    }
}

void ReleaseReport(QObject *&report, QObject *, QObject *)
{
    EndReport(report);
}

void ShowReport(QObject *report, quint8 flags)
{
    OutputReport(report, 0, rokNone, flags, nullptr, nullptr);
}

void ShowReportEx(QObject *report, TDataSet *dataSet, int fileType, const TReportFileNameProc &fileNameProc,
                  bool colour, quint8 flags)
{
    quint8 kind = rokNone;
    // File type 5, for example, gives rokPdf; a number outside 1 to 5 keeps rokNone, the kind
    // ShowReport uses.
    switch (fileType) {
    case 1: kind = rokBmp; break;
    case 2: kind = rokTiff; break;
    case 3: kind = rokGif; break;
    case 4: kind = rokJpeg; break;
    case 5: kind = rokPdf; break;
    default: break;
    }
    // These prints always write monochrome pictures, whatever the caller passes.
    Q_UNUSED(colour);
    flags |= rofMonochrome;
    OutputReport(report, 0, kind, flags, fileNameProc, dataSet);
}

bool CanCloseReportOwner(QWidget *form)
{
    // During the release every form is refused, whichever it is. While a report runs, only its
    // owner form is held back, and the preview comes forward to show why.
    if (g_state.Releasing)
        return false;
    if (g_state.Running && form && form == g_state.OwnerForm) {
        ActivateReportPreview();
        return false;
    }
    return true;
}

void ReportOwnerDestroyed(QWidget *) {}

void HandleReportException(const std::exception &e)
{
    // EAbort is a silent stop, such as the refusal thrown by BeginReport, so no error is reported
    // for it.
    if (dynamic_cast<const EAbort *>(&e))
        return;
    HandleFrameworkException(e, reportClassContext(), QString(), 0);
}

void ShowReportDatabaseError(const QString &message, QObject *reportForm)
{
    if (!reportForm)
        return;
    for (TQuickRep *rep : reportForm->findChildren<TQuickRep *>()) {
        Q_UNUSED(rep);
        // All three values go into one arg call, so a percent sign with a digit inside the message
        // is not taken for a placeholder.
        const QString text =
            QStringLiteral("Exception in (%1)%2\r\n%3").arg(ClassNameOf(reportForm), reportForm->objectName(), message);
        MessageDlg(text, mtError, mbOK);
    }
}
