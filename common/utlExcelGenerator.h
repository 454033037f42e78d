#pragma once
// The export of a window's dataset to a spreadsheet. The user chooses and
// orders the columns in the column wizard (utlExcelWizard); the choice is kept
// per window class and dataset in the wizard's XML file, so the next export
// starts from it. The workbook is an .xlsx file: a bold, filled header row,
// numbers as numbers, dates in their format, texts as texts (a text that
// begins with "=" stays a text, never a formula), fitted column widths. It is
// built in a temporary file and renamed into place, so a failed export never
// leaves a half file under the user's name; then the desktop opens it.
//
// Every data window offers the export through its menu item
// "mnu_Extras_Export_MSExcel" (wired by TkvcStdForm, see utlStdKvcForm).
#include "common2/core/utlAbstractProgress.h"
#include "platform/data/DB.h"
#include "platform/vcl/Menus.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TutlOpenXML;

// Options byte (ExportDataSet ORs the caller's byte with 7).
constexpr quint8 egoCloneDataSet = 0x01;    // headers kept apart from the source fields
constexpr quint8 egoFormClassPath = 0x02;   // XML path starts with the owning form's class
constexpr quint8 egoLanguageHeaders = 0x04; // headers stored per language
constexpr quint8 egoDisplayTexts = 0x08;    // cells take the fields' display texts
constexpr quint8 egoSaveToFile = 0x10;      // save to the file name kept in the XML
constexpr quint8 egoDisplayNames = 0x20;    // header = display name
constexpr quint8 egoYesNoInts = 0x40;       // integer "_jn" fields as yes/no texts

// Field tag bits read by the export and its wizard.
constexpr int kFieldTagMarked = 0x01;     // toggled by a double click in the wizard
constexpr int kFieldTagDiscarded = 0x04;
constexpr int kFieldTagMarkLocked = 0x08; // the mark cannot be toggled
constexpr int kFieldTagUnselected = 0x40;

// A progress display that also shows a line of text and lets the user stop.
// The export asks its progress object for it; a plain progress only moves.
class IKvcProgressText : public virtual TkvcInterfacedObject
{
public:
    virtual void SetText(const QString &text) = 0;
    // True once the user asked to stop.
    virtual bool Cancelled() = 0;
};

// Export kinds; only the spreadsheet exports anything.
constexpr quint8 egkExcel = 0;
constexpr quint8 egkWord = 1;
constexpr quint8 egkAccess = 2;

// What of a list a workbook could not hold: the records after a full sheet,
// and the texts cut to a cell's length (row numbers as the sheet counts them).
struct TExcelCuts
{
    int missingRows = 0;
    int firstMissingRecord = 0;
    int cutCells = 0;
    int firstCutRow = 0;
    QString firstCutColumn;
};
// The message after an export: where the workbook was written, and what did not fit.
QString ExcelWrittenText(const QString &fileName, const TExcelCuts &cuts);

class TutlSimplyGenerator;
using TExcelNumberFormatEvent = std::function<QString(TutlSimplyGenerator *gen, TField *field)>;
using TExcelAfterExportEvent = std::function<void(TutlSimplyGenerator *gen, TDataSet *dataSet, int nextRow)>;

class TutlSimplyGenerator
{
public:
    TutlSimplyGenerator();
    virtual ~TutlSimplyGenerator();

    void Setup(QWidget *form, TDataSet *dataSet, quint8 options, const QString &language, quint8 kind);
    void PrepareExportDataSet();
    void LoadFieldConfig(const QString &fileName);
    // Shows the column wizard; False when the user cancels.
    virtual bool RunWizard(QWidget *owner);
    void SaveFieldConfig(const QString &fileName);
    void BeginExport();
    virtual bool Execute(const QString &title);
    void EndExport();
    bool ExportToExcel(const QString &title);

    void GetFieldText(TField *field, QString &text) const;

    // The fields offered (not discarded) in dataset order.
    std::vector<TField *> OfferedFields() const;
    bool IsDiscarded(TField *field) const;
    void Discard(TField *field);
    QString Header(TField *field) const;
    void SetHeader(TField *field, const QString &header);
    // The wizard's mark of a field (from its tag at the start); kept here, so
    // the window's own field keeps its tag.
    bool IsMarked(TField *field) const { return m_marked.contains(field); }
    void SetMarked(TField *field, bool marked);

    TDataSet *DataSet() const { return m_dataSet; }
    QWidget *Form() const { return m_form; }
    quint8 Options() const { return m_options; }
    quint8 Kind() const { return m_kind; }
    QString Language() const { return m_language; }
    TutlOpenXML *XML() const { return m_xml.get(); }
    // The XML path of this window's and dataset's configuration.
    QString ConfigPath() const;

    // The ordered columns; the wizard rebuilds it.
    std::vector<TField *> SelectedFields;
    QString SaveFileName;
    // The file the last export wrote.
    QString WrittenFileName;
    TExcelNumberFormatEvent OnNumberFormat;
    TExcelAfterExportEvent OnAfterExport;
    QVariant CallerData;
    QString YesText, NoText;

private:
    bool writeWorkbook(const QString &fileName, const QString &sheetName, TExcelCuts &cuts);

    QWidget *m_form = nullptr;
    TDataSet *m_dataSet = nullptr;
    quint8 m_options = 0;
    quint8 m_kind = egkExcel;
    QString m_language;
    std::unique_ptr<TutlOpenXML> m_xml;
    QHash<TField *, QString> m_headers;
    QSet<TField *> m_discarded;
    QSet<TField *> m_marked;
    bool m_controlsDisabled = false;
};

class TutlExcelGenerator : public TutlSimplyGenerator
{
public:
    using TutlSimplyGenerator::TutlSimplyGenerator;
};

// The export through a window's menu item: a caption with "Word" asks for
// kind 1, anything else the spreadsheet.
bool ExportDataSetByMenu(QWidget *form, TDataSet *dataSet, TMenuItem *item, quint8 options = 0);
// Runs one export; True when it ran and succeeded.
bool ExportDataSet(QWidget *form, TDataSet *dataSet, quint8 kind, quint8 options = 0);

// The wizard's configuration file. Read: the per-user copy when one was
// written, else "excelwizard.cfg.xml" beside the program, else the program's
// name + ".xls.xml" there. Written: beside the program when its folder can be
// written, else the per-user copy (the application-data folder).
QString GetExcelWizardFileName(bool forWriting);
// Tests point both folders at a temporary one (empty: the real folders).
void SetExcelWizardFolders(const QString &programFolder, const QString &userFolder);
// Where workbooks without a save file name are written (empty: the temp folder).
void SetExcelExportFolder(const QString &folder);
// Tests: the rows a sheet holds, header included (0: the format's 1,048,576).
void SetExcelRowLimit(int rows);

// What a progress display shows after a record: "50% kopiert (2 / 4)".
QString ExcelProgressText(int done, int count);
// A text that begins with "=" gets a leading apostrophe (how the sheet shows it).
void QuoteFormulaText(const QString &text, QString &result);
// The worksheet name for a title: characters a sheet name cannot hold left
// out, cut to 31 characters; the application title (or "Tabelle1") when empty.
QString ExcelSheetName(const QString &title);
