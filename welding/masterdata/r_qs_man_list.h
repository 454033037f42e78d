#pragma once
// The list report of a master-data window: a report window holding one
// report over the window's query with the title on the page header, the
// column titles, one line per row, and a page footer with the page text and
// the print date. The title and column titles are bilingual label pairs
// ("ql_" + name + "__de" / "__en") that the report runner switches when the
// list is printed in English; the print date is the expression
// "'gedruckt am ' +DATE", which each report's translation table turns into
// its English form.
//
// PrintMasterList runs the one printing order of the program: BeginReport,
// the report's dataset, ShowReport, an exception to HandleReportException,
// and EndReport in every case.
#include "platform/widgets/Forms.h"

#include <QObject>
#include <QString>

#include <functional>
#include <span>

class TDataSet;
class TQRBand;
class TQRDBText;
class TQRExpr;
class TQRLabel;
class TQuickRep;

// A bilingual pair of labels: the German one ("ql_" + base + "__de") prints,
// the English one ("__en") is its partner that the report runner copies over
// it for an English report.
void AddReportLabelPair(QObject *band, const QString &base, const char *german, const char *english, int left, int top,
                        int width, bool bold, int pointSize = 0, int height = 17);

struct TListColumnDef
{
    const char *Field;  // nullptr: a label the report fills per row
    const char *Name;   // base name of the bilingual title labels and of the cell
    const char *German; // UTF-8
    const char *English;
    int Width; // report pixels
};

class TMasterListReport : public TForm
{
    Q_OBJECT
public:
    TMasterListReport(const char *titleGerman, const char *titleEnglish, std::span<const TListColumnDef> columns);

    // The report prints `dataSet` (the window's query): the report's and every data text's.
    void SetDataSet(TDataSet *dataSet);
    TDataSet *ReportDataSet() const { return m_dataSet; }
    // The cell of a column without a field, by its base name.
    TQRLabel *RowLabel(const QString &name) const;

    TQuickRep *QuickRep1 = nullptr;
    TQRBand *DetailBand1 = nullptr;
    TQRLabel *ql_qrl_PageNumber__de = nullptr;
    TQRExpr *qe_PrintDate = nullptr;
    // The highest page count seen (the total, once known).
    int HighestPage = 0;

private:
    TDataSet *m_dataSet = nullptr;
};

// Prints the list of report class `reportClass` over `dataSet` for the owner window.
// `prepare` may fill the report further before it is shown.
void PrintMasterList(const std::function<QObject *(QObject *)> &reportClass, QObject *&report, QWidget *owner,
                     TDataSet *dataSet, quint8 showFlags, const std::function<void(TMasterListReport *)> &prepare = {});
