#pragma once
// The one way a window prints: creates the report, sets its language, keeps
// the caller's dataset and the main window still while the report is open,
// shows or writes it, and gives everything back afterwards. One report at a time.
#include "common/utlBitMap.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class TDataSet;
class TQuickRep;
class TQRCompositeReport;

// Makes a report object (a report window or a bare report) for an owner.
using TReportClass = std::function<QObject *(QObject *owner)>;
template <class T> TReportClass ReportClassOf()
{
    return [](QObject *) -> QObject * { return new T(); };
}

// Flags of BeginReport.
enum : quint8 {
    brfKeepHourglass = 2,
    brfNoAttach = 4,
    brfKeepMainEnabled = 8,
    brfKeepMainEnabled2 = 16,
    brfNoLanguage = 128
};

// How the main window is locked while a report is open: the main window
// installs its SetMainFormEnabled here (enabled, busy callback or none).
using TReportMainFormEnabler = std::function<void(bool enabled, const std::function<void()> &busy)>;
void SetReportMainFormEnabler(const TReportMainFormEnabler &enabler);

bool BeginReport(const TReportClass &reportClass, QObject *&report, TDataSet *dataSet, QWidget *ownerForm, quint8 flags,
                 quint16 language);
void EndReport(QObject *&report);
void ReleaseReport(QObject *&report, QObject *unused1 = nullptr, QObject *unused2 = nullptr);
void ShowReport(QObject *report, quint8 flags);
void ShowReportEx(QObject *report, TDataSet *dataSet, int fileType, const TReportFileNameProc &fileNameProc,
                  bool colour, quint8 flags);
bool CanCloseReportOwner(QWidget *form);
void ReportOwnerDestroyed(QWidget *form);
void HandleReportException(const std::exception &e);
void ShowReportDatabaseError(const QString &message, QObject *reportForm);
void SetReportPreviewForm(QWidget *form);
void RestoreReportPreview();
bool FindQuickRep(QObject *form, TQuickRep *&report);
bool FindCompositeReport(QObject *form, TQRCompositeReport *&report);

// The engine's plain preview: closed when stale, brought forward on a second print.
void CloseStaleReportPreview();
void ActivateReportPreview();

// What the runner holds (for the windows' close checks and for tests).
struct TReportState
{
    bool Running = false;
    bool Refused = false;
    bool Releasing = false;
    QPointer<QObject> Report;
    QPointer<QObject> ReportForm;
    QPointer<TQuickRep> ReportEngine;
    QPointer<QWidget> OwnerForm;
    quint8 Flags = 0;
    QPointer<TDataSet> DataSet;
    QByteArray Bookmark;
    bool HasBookmark = false;
    double LastEnd = 0;
};
const TReportState &ReportState();
void ClearReportState();
QWidget *ReportPreviewForm();
// The engine component the runner is attached to.
QObject *AttachedReport();
