#pragma once
// What the bands of every report share: page number and print date texts,
// shape line widths for screen and paper, logos, and the bilingual labels
// ("ql_" + base name + "__" + language suffix) switched to English.
#include <QList>
#include <QString>

class QObject;
class TQRLabel;
class TQRImage;
class TQuickRep;

// Language codes of bilingual labels besides the language ids.
constexpr qint16 ReportLabelCodeEF = -5;  // "EF": two parts "a / b"
constexpr qint16 ReportLabelCodeGEF = -6; // "GEF": three parts "a / b / c"

struct TReportLabelSwitchStep
{
    qint16 FromCode = 0;
    qint16 ToCode = 0;
    quint8 Mode = 0; // 0 copy, otherwise exchange
};
constexpr int MaxReportLabelSwitchSteps = 100;

bool ParseReportLabelName(const TQRLabel *label, QString &baseName, qint16 &languageCode);
bool IsReportLabelPartner(const TQRLabel *label, const QString &baseName, qint16 languageCode);
void SplitCaptionInTwo(const QString &text, QString &first, QString &second);
void SplitCaptionInThree(const QString &text, QString &first, QString &second, QString &third);
// Count 0 runs the default steps (German to English and to EF, GEF reordered).
void SwitchReportLabels(QObject *component, const QList<TReportLabelSwitchStep> &steps, int count);

// The page text of a page footer; `highest` keeps the largest page count seen.
void FormatReportPageNumber(TQuickRep *report, int &highest, quint8 flags, int offset, QString &text);
void FormatReportPrintDate(QString &text);

// Shape line widths: thin for the screen, design widths (or "_Hnn") for paper.
void SetReportShapeWidths(QObject *form, bool forPrinting);
// lastChoice: 2 printing widths, 1 thin; nullptr sets the widths at once.
void AdjustReportShapes(QObject *form, TQuickRep *report, quint8 *lastChoice);

// Asks the framework's logo event to load a report image (which 1 company, 2 department).
void SetReportLogo(TQRImage *image, const QString &reportName, int which);
