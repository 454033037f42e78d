#pragma once
// Where a report goes once it is made: the preview, or (with graphic output
// switched on) picture files per page (BMP, JPEG, GIF, TIFF) or a PDF file;
// one file set per record of a dataset when asked. Also the export filter
// module whose filters the preview's save dialog offers.
#include "common/utlStdForm.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
class TQuickRep;
class TQRCompositeReport;
class QRadioButton;
class QLineEdit;

// Output kinds.
enum : quint8 {
    rokNone = 0,
    rokPreview = 1,
    rokPdf = 2,
    rokBmp = 3,
    rokJpeg = 4,
    rokGif = 5,
    rokTiff = 6,
    rokPdfGs = 8,
    rokPdfPs = 9,
    rokPdfWp = 10
};
// Output flags.
enum : quint8 { rofDisableControls = 2, rofMonochrome = 4, rofPerRecord = 8 };

using TReportFileNameProc = std::function<void(QString &fileName)>;

void SetReportNormalOutput(bool normal);
void SetReportGraphicOutput(bool on);
bool IsReportGraphicOutput();

// report: a TQuickRep or a TQRCompositeReport.
void OutputReport(QObject *report, quint16 allowedKinds, quint8 kind, quint8 flags,
                  const TReportFileNameProc &fileNameProc, TDataSet *dataSet);
void PrepareReportOutputKinds(QObject *report, quint16 &allowedKinds, quint8 &kind);
void CreateExportFilterModule();
// Unit start (normal output) and end (frees the export filter module).
void utlBitMap_Initialize();
void utlBitMap_Finalize();
void GetReportFileFilter(quint8 kind, QString &filter);
bool AskGraphicOutput(quint16 allowedKinds, quint8 &kind, QString &fileName, quint8 &flags);
// Writes the report in a kind (3 to 10) under a file name.
void WriteReportFile(QObject *report, quint8 kind, quint8 flags, const QString &fileName);

void ExportReportBmp(TQuickRep *report, bool mono, const QString &fileName);
void ExportReportJpeg(TQuickRep *report, bool mono, const QString &fileName);
void ExportReportGif(TQuickRep *report, bool mono, const QString &fileName);
void ExportReportTiff(TQuickRep *report, const QString &fileName);
void ExportReportPdfPs(TQuickRep *report, const QString &fileName);
void ExportReportPdfWp(TQuickRep *report, const QString &fileName);
void ExportCompositeBmp(TQRCompositeReport *report, bool mono, const QString &fileName);
void ExportCompositeJpeg(TQRCompositeReport *report, bool mono, const QString &fileName);
void ExportCompositeGif(TQRCompositeReport *report, bool mono, const QString &fileName);
void ExportCompositeTiff(TQRCompositeReport *report, const QString &fileName);
void ExportCompositePdfPs(TQRCompositeReport *report, const QString &fileName);
void ExportCompositePdfWp(TQRCompositeReport *report, const QString &fileName);

// Removes a known ending (or, with none given, the last one); True when removed.
bool StripFileExt(QString &fileName, const QStringList &extensions, QString *found);

// The dialog of graphic output (German texts only).
class TSetBitMapForm : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit TSetBitMapForm(quint16 allowedKinds, QWidget *parent = nullptr);
    QLineEdit *fne = nullptr;
    QList<QRadioButton *> FormatItems;
    QRadioButton *rbMono = nullptr;
    QRadioButton *rbColor = nullptr;
    // The kind of each format item.
    QList<quint8> Kinds;
    // The kind of the selected item, 1 when none is selected.
    quint8 SelectedKind() const;
    void SelectFormat(const QString &format);
    void Print(); // "&Drucken": clears the selection and closes with OK

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void updateFilter();
    QString m_filter;
};
