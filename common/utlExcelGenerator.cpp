/*
 * Exports the records of a dataset to an Excel workbook, with the columns the user picks in a
 * wizard. The generator first derives headers and hidden fields from the dataset, then applies the
 * choice saved in an XML file, lets the wizard change it and saves it back. The workbook is built
 * in a temporary folder, cell by cell according to field type, and copied over the target only
 * when complete. Rows or characters that do not fit are counted on the way and told to the user at
 * the end. Setup, preparation and loading must run in that order before the rest.
 */
#include "common/utlExcelGenerator.h"

#include "comXML/utlOpenXML.h"
#include "common/utlExcelWizard.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlAbstractProgress.h"
#include "common2/core/utlLocalize.h"
#include "modules/xlsx/XlsxModule.h"
#include "platform/win/MessageBoxService.h"
#include "platform/win/Shell.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {
// Overrides set through the functions below. While they are empty, the program's own folder, the
// user's application data folder and the system's temporary folder are used.
QString g_programFolder;
QString g_userFolder;
QString g_exportFolder;

const QString kRoot = QStringLiteral("excelwizard");
const QString kFields = QStringLiteral("fields");

QString tr2(const char *de, const char *en)
{
    // Language 9 gets the English text; any other language gets the German one.
    return QString::fromUtf8(GetCurrentLanguage() == 9 ? en : de);
}

QString programFolder()
{
    return g_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_programFolder;
}

QString userFolder()
{
    return g_userFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : g_userFolder;
}

QString programBaseName()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

QString applicationTitle()
{
    QString title = QGuiApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    return title;
}

// The element's own text, without that of its child elements.
QString ownText(const QDomElement &e)
{
    // A header element can hold its text and one child element per language. QDomElement::text()
    // would run all of them together, so only the direct text nodes are joined.
    QString text;
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isText())
            text += n.nodeValue();
    return text;
}

void setOwnText(QDomElement &e, const QString &text)
{
    for (QDomNode n = e.firstChild(); !n.isNull();) {
        // Taken before the removal, because a removed node no longer has a next sibling.
        QDomNode next = n.nextSibling();
        if (n.isText())
            e.removeChild(n);
        n = next;
    }
    // The text goes in front of the child elements, which stay as they are. In an empty element
    // firstChild() is null and the text becomes the only child.
    e.insertBefore(e.ownerDocument().createTextNode(text), e.firstChild());
}

QDomElement childOf(QDomElement &parent, const QString &name, bool create)
{
    QDomElement child = parent.firstChildElement(name);
    if (child.isNull() && create) {
        child = parent.ownerDocument().createElement(name);
        parent.appendChild(child);
    }
    return child;
}

// Names stand in the file as they are; only one that XML cannot carry is escaped.
QString xmlName(const QString &name)
{
    return IsValidXMLName(name) ? name : EncodeXMLName(name);
}

bool isFloatType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}
bool isIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}
bool isDateType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}
bool isStringType(TFieldType t)
{
    // Memos are texts for the user too: their contents go into the sheet.
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar || t == ftGuid || t == ftMemo
           || t == ftWideMemo || t == ftFmtMemo;
}

// One cell holds at most this many characters.
constexpr int kMaxCellText = 32767;
lxw_row_t g_rowLimit = LXW_ROW_MAX;
// Widths of fitted columns, in characters.
constexpr double kMinWidth = 4, kMaxWidth = 80;
} // namespace

// --- file names -------------------------------------------------------------------------------

void SetExcelWizardFolders(const QString &programFolder, const QString &userFolder)
{
    g_programFolder = programFolder;
    g_userFolder = userFolder;
}

void SetExcelRowLimit(int rows)
{
    // The limit includes the header row: 5 leaves room for four records. Zero, negative or too
    // large values restore the format's own maximum.
    g_rowLimit = rows > 0 && rows < int(LXW_ROW_MAX) ? lxw_row_t(rows) : LXW_ROW_MAX;
}

void SetExcelExportFolder(const QString &folder)
{
    g_exportFolder = folder;
}

// For reading, the user's own file wins over the one beside the program. For writing, the shared
// file is used only while it can be replaced and the user has no own file yet; once a personal
// file exists, it is both read and written, so the two never drift apart for that user.
QString GetExcelWizardFileName(bool forWriting)
{
    const QDir program(programFolder());
    QString besideProgram = program.filePath(QStringLiteral("excelwizard.cfg.xml"));
    if (!QFileInfo::exists(besideProgram)) {
        const QString named = program.filePath(programBaseName() + QStringLiteral(".xls.xml"));
        if (QFileInfo::exists(named))
            besideProgram = named;
    }
    const QString perUser = QDir(userFolder()).filePath(applicationTitle() + QStringLiteral(".xls.xml"));
    if (!forWriting)
        return QFileInfo::exists(perUser) ? perUser : besideProgram;
    // Written beside the program when that can be done, else for this user.
    const QFileInfo target(besideProgram);
    // An existing file needs write access to itself and to its folder; a new one needs the folder
    // only.
    const bool writable = target.exists() ? target.isWritable() && QFileInfo(program.path()).isWritable()
                                          : QFileInfo(program.path()).isWritable();
    if (writable && !QFileInfo::exists(perUser))
        return besideProgram;
    // Made now, so that the caller can save to the returned name without checking the folder.
    QDir().mkpath(userFolder());
    return perUser;
}

QString ExcelProgressText(int done, int count)
{
    // The record count may be too low or unknown, so the total never falls below the records done:
    // 3 of -1 reads as 100% (3 / 3), and 50 of 200 as 25%. The product is taken in 64 bits, as 32
    // would overflow beyond about 21 million records.
    const int total = std::max(count, done);
    const int percent = total > 0 ? int(qint64(done) * 100 / total) : 100;
    return tr2("%1% kopiert (%2 / %3)", "%1% copied (%2 / %3)").arg(percent).arg(done).arg(total);
}

void QuoteFormulaText(const QString &text, QString &result)
{
    // "=A1" becomes "'=A1"; a text that does not start with an equals sign is passed on unchanged.
    result = text.startsWith(QLatin1Char('=')) ? QLatin1Char('\'') + text : text;
}

QString ExcelSheetName(const QString &title)
{
    // Applies Excel's rules for sheet names: none of the characters below, no apostrophe at either
    // end, at most 31 characters and not blank. "Q1/Q2: 'Sales'" ends up as "Q1Q2 'Sales".
    QString name = title.isEmpty() ? applicationTitle() : title;
    for (const QChar bad : QStringLiteral(":\\/?*[]"))
        name.remove(bad);
    // A name may not begin or end with an apostrophe.
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    name = name.left(31);
    // Done after the shortening, since cutting at 31 characters can put an apostrophe at the end.
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Tabelle1");
    return name;
}

// --- the generator -----------------------------------------------------------------------------

TutlSimplyGenerator::TutlSimplyGenerator() = default;

TutlSimplyGenerator::~TutlSimplyGenerator()
{
    // Covers an export that was left by an exception: the window's controls must not stay
    // disconnected from the dataset.
    if (m_controlsDisabled)
        EndExport();
}

void TutlSimplyGenerator::Setup(QWidget *form, TDataSet *dataSet, quint8 options, const QString &language, quint8 kind)
{
    m_form = form;
    m_dataSet = dataSet;
    m_options = options;
    // The language doubles as the element name of the headers in the settings file, so it may not
    // be empty.
    m_language = language.isEmpty() ? QStringLiteral("de") : language;
    m_kind = kind;
}

// Needs Setup first and starts afresh each time, so headers and discards from an earlier run are
// dropped. LoadFieldConfig then builds on the result, because it passes over fields discarded
// here.
void TutlSimplyGenerator::PrepareExportDataSet()
{
    // The headers are kept here, beside the source fields, so the export
    // changes nothing of the window's own fields.
    m_headers.clear();
    m_discarded.clear();
    m_marked.clear();
    if (!m_dataSet)
        return;
    // A dataset without persistent fields has its fields once it is open.
    if (m_dataSet->FieldCount() == 0 && !m_dataSet->Active())
        m_dataSet->Open();
    // Translated headers belong to the export's own copy of the fields; on
    // the dataset itself each header is the field's display name.
    IKvcTranslator *translator = nullptr;
    const bool translate = (m_options & egoCloneDataSet) && GetTranslator(translator) && translator;
    // A lookup field already shows the readable value, so the key fields behind it are not
    // offered. KeyFields of "cust_id; Art_ID" hides both; names are trimmed and lowered because
    // field names are compared without regard to case.
    QSet<QString> lookupKeys;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        TField *f = m_dataSet->Fields()->Fields(i);
        if (f->FieldKind() == fkLookup)
            for (const QString &k : f->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts))
                lookupKeys.insert(k.trimmed().toLower());
    }
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        TField *f = m_dataSet->Fields()->Fields(i);
        QString header = f->DisplayName();
        if (translate && !f->objectName().isEmpty()) {
            // The translator answers the key itself when its table has no entry.
            const QString key = f->objectName() + QStringLiteral(".DisplayLabel");
            QString text = key;
            translator->TranslateText(key, m_form, GetCurrentLanguage(), 0, text);
            if (!text.isEmpty() && text != key)
                header = text;
        }
        // Stored for discarded fields too, so Header() answers the same way for the whole dataset.
        m_headers.insert(f, header);
        if (f->Tag() & kFieldTagMarked)
            m_marked.insert(f);
        if (!f->Visible() || f->DisplayLabel().isEmpty() || (f->Tag() & kFieldTagDiscarded)
            || lookupKeys.contains(f->FieldName().toLower()))
            m_discarded.insert(f);
    }
}

// Gives the place of this export in the settings file. With the form class option, a form of class
// OrderForm and a dataset qryOrders give "OrderForm\qryOrders_EXCEL"; otherwise the object name of
// the dataset's parent comes first, and "form" stands in when there is none. Renaming any of these
// makes the saved selection unreachable.
QString TutlSimplyGenerator::ConfigPath() const
{
    QString owner;
    if ((m_options & egoFormClassPath) && m_form)
        owner = QString::fromLatin1(m_form->metaObject()->className());
    else if (m_dataSet && m_dataSet->parent())
        owner = m_dataSet->parent()->objectName();
    const QString dataSetName = (m_dataSet ? m_dataSet->objectName() : QString()) + QStringLiteral("_EXCEL");
    return xmlName(owner.isEmpty() ? QStringLiteral("form") : owner) + QLatin1Char('\\') + xmlName(dataSetName);
}

std::vector<TField *> TutlSimplyGenerator::OfferedFields() const
{
    std::vector<TField *> out;
    if (m_dataSet)
        for (int i = 0; i < m_dataSet->FieldCount(); ++i)
            if (TField *f = m_dataSet->Fields()->Fields(i); !IsDiscarded(f))
                out.push_back(f);
    return out;
}

bool TutlSimplyGenerator::IsDiscarded(TField *field) const
{
    // An empty header also counts as discarded, so clearing a header through SetHeader takes the
    // field out of the offer.
    return m_discarded.contains(field) || Header(field).isEmpty();
}

void TutlSimplyGenerator::Discard(TField *field)
{
    m_discarded.insert(field);
    // The selection must not keep a discarded field, or it would still become a column. The other
    // fields keep their order.
    SelectedFields.erase(std::remove(SelectedFields.begin(), SelectedFields.end(), field), SelectedFields.end());
}

QString TutlSimplyGenerator::Header(TField *field) const
{
    // A stored header wins even when it is empty; the display name serves only fields that were
    // never entered.
    return m_headers.contains(field) ? m_headers.value(field) : (field ? field->DisplayName() : QString());
}

void TutlSimplyGenerator::SetHeader(TField *field, const QString &header)
{
    m_headers.insert(field, header);
}

void TutlSimplyGenerator::SetMarked(TField *field, bool marked)
{
    if (marked)
        m_marked.insert(field);
    else
        m_marked.remove(field);
}

// Rebuilds the selection from the saved settings. The document stays open in m_xml, because
// SaveFieldConfig changes that same document and keeps whatever else is in it.
void TutlSimplyGenerator::LoadFieldConfig(const QString &fileName)
{
    SelectedFields.clear();
    m_xml = std::make_unique<TutlOpenXML>();
    // A missing or unreadable file gives a new empty document.
    m_xml->OpenFile(fileName, m_language, kRoot);
    QDomElement fields;
    if (!m_xml->FindElement(ConfigPath() + QLatin1Char('\\') + kFields, fields) || !m_dataSet) {
        return;
    }
    const bool perLanguage = m_options & egoLanguageHeaders;
    std::vector<std::pair<int, TField *>> keyed;
    for (QDomElement e = fields.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // The tag is tried as written first, as names are escaped only when XML cannot carry them;
        // the decoded form finds the others.
        TField *f = m_dataSet->FindField(e.tagName());
        if (!f)
            f = m_dataSet->FindField(DecodeXMLName(e.tagName()));
        if (!f || m_discarded.contains(f))
            continue;
        // If a field appears twice among the enabled entries, the first one decides its position.
        if (std::any_of(keyed.begin(), keyed.end(), [f](const auto &p) { return p.second == f; }))
            continue;
        QString header;
        // Headers fall back in steps: the text for this language, the element's plain text, then
        // the field's display name.
        if (perLanguage)
            header = ownText(e.firstChildElement(m_language));
        if (header.isEmpty())
            header = ownText(e);
        if (header.trimmed().isEmpty())
            header = f->DisplayName();
        m_headers.insert(f, header);
        if (e.attribute(QStringLiteral("discard")) == QLatin1String("yes")) {
            m_discarded.insert(f);
            continue;
        }
        // Not preselected, but still offered in the wizard under the saved header; a discarded
        // field is not offered at all.
        if (e.attribute(QStringLiteral("enabled")) == QLatin1String("not"))
            continue;
        bool ok = false;
        const int index = e.attribute(QStringLiteral("index")).toInt(&ok);
        // An entry without a usable index is put behind those numbered below 100. If two fields
        // were taken before it, its key is 102, so such entries keep their order among themselves.
        const int key = ok && index >= 0 ? index : 100 + int(keyed.size());
        keyed.emplace_back(key, f);
    }
    // Stable: equal keys keep their order in the file.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &p : keyed)
        SelectedFields.push_back(p.second);
    if (m_options & egoSaveToFile)
        m_xml->ReadValue(ConfigPath()
                             + (m_kind == egkWord ? QStringLiteral("\\lastWordDoc") : QStringLiteral("\\lastExcelDoc")),
                         SaveFileName);
}

bool TutlSimplyGenerator::RunWizard(QWidget *owner)
{
    // The wizard gets the kind as a bit, 1 for Excel, 2 for Word and 4 for Access, with 0x20 added
    // when a file name is to be asked for.
    quint8 flags = m_kind == egkWord ? 2 : m_kind == egkAccess ? 4 : 1;
    if (m_options & egoSaveToFile)
        flags |= 0x20;
    std::unique_ptr<Tw_wiz_select_excel_field> wizard(CreateForm<Tw_wiz_select_excel_field>(owner));
    wizard->SetupFor(this, flags);
    // Result 3 is the one that stops the export; ExportDataSet then neither saves the selection
    // nor writes a file.
    return wizard->RunModal() != 3;
}

void TutlSimplyGenerator::SaveFieldConfig(const QString &fileName)
{
    // Needs the document opened by LoadFieldConfig. An empty selection is not saved, so the
    // previous choice survives.
    if (SelectedFields.empty() || !m_xml || !m_xml->HasDocument() || !m_dataSet)
        return;
    if (m_options & egoSaveToFile)
        m_xml->WriteValue(
            ConfigPath() + (m_kind == egkWord ? QStringLiteral("\\lastWordDoc") : QStringLiteral("\\lastExcelDoc")),
            SaveFileName);
    QDomElement fields;
    // FindElement with creation answers True only for elements it made.
    const QString fieldsPath = ConfigPath() + QLatin1Char('\\') + kFields;
    if (!m_xml->FindElement(fieldsPath, fields) && !m_xml->FindElement(fieldsPath, fields, QLatin1Char(':'), true))
        return;
    const bool perLanguage = m_options & egoLanguageHeaders;
    auto writeHeader = [&](QDomElement &e, TField *f) {
        if (perLanguage) {
            // Only the child for this language is written; the headers of other languages are left
            // alone.
            QDomElement lang = childOf(e, m_language, true);
            setOwnText(lang, Header(f));
        } else {
            setOwnText(e, Header(f));
        }
    };
    for (size_t i = 0; i < SelectedFields.size(); ++i) {
        TField *f = SelectedFields[i];
        QDomElement e = childOf(fields, xmlName(f->FieldName()), true);
        writeHeader(e, f);
        // The field may have been switched off or discarded when last saved. Old marks would win
        // over the new index at the next load, so they are removed.
        e.removeAttribute(QStringLiteral("discard"));
        e.removeAttribute(QStringLiteral("enabled"));
        e.setAttribute(QStringLiteral("index"), int(i));
    }
    // Fields left out are recorded as well, so that the next load can tell a field the user
    // discarded from one that is merely not selected.
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        TField *f = m_dataSet->Fields()->Fields(i);
        if (std::find(SelectedFields.begin(), SelectedFields.end(), f) != SelectedFields.end())
            continue;
        QDomElement e = childOf(fields, xmlName(f->FieldName()), true);
        if (IsDiscarded(f)) {
            e.setAttribute(QStringLiteral("discard"), QStringLiteral("yes"));
        } else {
            writeHeader(e, f);
            e.removeAttribute(QStringLiteral("index"));
            e.setAttribute(QStringLiteral("enabled"), QStringLiteral("not"));
        }
    }
    m_xml->SetModified(true);
    m_xml->Save(quint8(xsfAlways | (perLanguage ? xsfUTF16 : 0)), fileName);
}

void TutlSimplyGenerator::BeginExport()
{
    // The flag keeps disabling and enabling in pairs: a repeated call here disables nothing
    // further, and EndExport without a matching begin does nothing.
    if (m_dataSet && !m_controlsDisabled) {
        m_dataSet->DisableControls();
        m_controlsDisabled = true;
    }
}

void TutlSimplyGenerator::EndExport()
{
    if (m_dataSet && m_controlsDisabled) {
        // Cleared first, so the destructor does not enable the controls again should this call
        // throw.
        m_controlsDisabled = false;
        m_dataSet->EnableControls();
    }
}

bool TutlSimplyGenerator::Execute(const QString &title)
{
    const QString t = title.isEmpty() ? applicationTitle() : title;
    // Only the Excel kind writes something here; the others report false without a message.
    if (m_kind != egkExcel)
        return false;
    return ExportToExcel(t);
}

// Gives the text of a cell. Null becomes empty, and booleans use the yes and no texts as soon as
// one of them is set. With the integer option the same holds for integer fields whose names end in
// "_jn": with "Ja" as YesText, a 1 in "aktiv_jn" reads "Ja". If only one text is set, the opposite
// value gives an empty cell.
void TutlSimplyGenerator::GetFieldText(TField *field, QString &text) const
{
    text.clear();
    if (!field || field->IsNull())
        return;
    const bool hasYesNo = !YesText.isEmpty() || !NoText.isEmpty();
    if (hasYesNo && field->DataType() == ftBoolean) {
        text = field->AsBoolean() ? YesText : NoText;
        return;
    }
    if (hasYesNo && (m_options & egoYesNoInts) && isIntegerType(field->DataType())
        && field->FieldName().endsWith(QLatin1String("_jn"), Qt::CaseInsensitive)) {
        text = field->AsInteger() != 0 ? YesText : NoText;
        return;
    }
    text = (m_options & egoDisplayTexts) ? field->DisplayText() : field->AsString();
}

bool TutlSimplyGenerator::ExportToExcel(const QString &title)
{
    const QString sheetName = ExcelSheetName(title);
    QString target = (m_options & egoSaveToFile) ? SaveFileName : QString();
    if (target.isEmpty()) {
        // Like a new workbook that the user saves where wanted: a file of its own,
        // named after the sheet and the moment, that the desktop then opens.
        QString base = sheetName;
        // Makes the sheet name usable as a file name: "Q1 Q2" becomes "Q1_Q2".
        for (QChar &c : base)
            if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
                c = QLatin1Char('_');
        const QString folder = g_exportFolder.isEmpty() ? QDir::tempPath() : g_exportFolder;
        QDir().mkpath(folder);
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        target = QDir(folder).filePath(base + QLatin1Char('-') + stamp + QStringLiteral(".xlsx"));
        // Two exports of the same sheet within one second would share a name, so "-2", "-3" and so
        // on is added until the name is free.
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = QDir(folder).filePath(base + QLatin1Char('-') + stamp + QLatin1Char('-') + QString::number(n)
                                           + QStringLiteral(".xlsx"));
    } else if (QFileInfo(target).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) {
        // The ending is added, not exchanged: "list.xls" becomes "list.xls.xlsx".
        target += QStringLiteral(".xlsx");
    }
    TExcelCuts cuts;
    bool written = false;
    QString why;
    try {
        written = writeWorkbook(target, sheetName, cuts);
    } catch (const EModuleNotLoaded &e) {
        // A missing workbook module is told in the same box as a failed write; other exceptions go
        // on to the caller.
        why = QStringLiteral("\n\n") + e.Message();
    }
    if (!written) {
        MessageDlg(tr2("Die Excel-Datei konnte nicht geschrieben werden:\n", "The Excel file could not be written:\n")
                       + QDir::toNativeSeparators(target) + why,
                   mtError, TMsgDlgButtons(mbOK));
        return false;
    }
    // Set only once the file is in place, so it does not name a workbook that failed.
    WrittenFileName = target;
    // One box: where the workbook is, what of the list the sheet could not
    // hold, and whether a program could be found to open it.
    const bool cut = cuts.missingRows > 0 || cuts.cutCells > 0;
    QString text = ExcelWrittenText(target, cuts);
    if (!(m_options & egoSaveToFile) && !ShellOpen(target))
        text += QStringLiteral("\n\n")
                + tr2("Auf diesem Rechner ist kein Programm eingerichtet, das die Datei öffnen kann.",
                      "No program on this computer is set up to open the file.");
    MessageDlg(text, cut ? mtWarning : mtInformation, TMsgDlgButtons(mbOK));
    return true;
}

QString ExcelWrittenText(const QString &fileName, const TExcelCuts &cuts)
{
    // Numbers are grouped as the message's language does it: 40,000 in English and 40.000 in
    // German.
    const QLocale locale = GetCurrentLanguage() == LANG_ENGLISH ? QLocale(QLocale::English) : QLocale(QLocale::German);
    QString text = tr2("Die Excel-Datei wurde geschrieben:\n", "The Excel file was written:\n")
                   + QDir::toNativeSeparators(fileName);
    if (cuts.missingRows > 0)
        text += QStringLiteral("\n\n")
                + tr2("%1 Datensätze fehlen: ein Tabellenblatt hat höchstens %2 Zeilen. Der erste fehlende ist "
                      "Datensatz %3.",
                      "%1 records are missing: a worksheet holds at most %2 rows. The first one missing is record %3.")
                      .arg(locale.toString(cuts.missingRows), locale.toString(qint64(g_rowLimit)),
                           locale.toString(cuts.firstMissingRecord));
    if (cuts.cutCells > 0)
        text += QStringLiteral("\n\n")
                + tr2("%1 Zellen sind nach %2 Zeichen abgeschnitten (mehr fasst eine Zelle nicht), zuerst in Spalte "
                      "\"%3\", Zeile %4.",
                      "%1 cells are cut after %2 characters (a cell holds no more), the first in column \"%3\", "
                      "row %4.")
                      .arg(locale.toString(cuts.cutCells), locale.toString(kMaxCellText), cuts.firstCutColumn,
                           locale.toString(cuts.firstCutRow));
    return text;
}

bool TutlSimplyGenerator::writeWorkbook(const QString &fileName, const QString &sheetName, TExcelCuts &cuts)
{
    cuts = TExcelCuts();
    // The half-built workbook lives here and disappears with the folder on every way out.
    QTemporaryDir dir;
    if (!dir.isValid() || !m_dataSet)
        return false;
    const QString tmpName = dir.filePath(QStringLiteral("book.xlsx"));
    const QByteArray tmpPath = QFile::encodeName(tmpName);
    const TXlsxModule &xl = XlsxModule();
    lxw_workbook *book = xl.workbook_new(tmpPath.constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = xl.workbook_add_worksheet(book, sheetName.toUtf8().constData());
    // If the library refuses the name, the sheet gets the library's default name and the export
    // goes on.
    if (!sheet)
        sheet = xl.workbook_add_worksheet(book, nullptr);
    if (!sheet) {
        // Closing also frees the workbook, so it is needed on this way out too.
        xl.workbook_close(book);
        return false;
    }
    lxw_format *headerFormat = xl.workbook_add_format(book);
    xl.format_set_bold(headerFormat);
    xl.format_set_pattern(headerFormat, LXW_PATTERN_SOLID);
    // Red 255, green 221, blue 119.
    xl.format_set_bg_color(headerFormat, 0xFFDD77);
    lxw_format *textFormat = xl.workbook_add_format(book);
    // Excel's format code for text: what is typed into such a cell later stays text as well.
    xl.format_set_num_format(textFormat, "@");
    lxw_format *dateFormat = xl.workbook_add_format(book);
    xl.format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format *timeFormat = xl.workbook_add_format(book);
    xl.format_set_num_format(timeFormat, "hh:mm:ss");
    lxw_format *dateTimeFormat = xl.workbook_add_format(book);
    xl.format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm");

    struct Column
    {
        TField *field;
        TFieldType type;
        lxw_format *format = nullptr; // a caller's number format for the column
        double width = 0;
    };
    std::vector<Column> columns;
    for (TField *f : SelectedFields) {
        Column c{f, f->DataType()};
        // The caller is asked once per column, and only for decimal and date fields. An empty
        // answer keeps the standard format.
        if (OnNumberFormat && (isFloatType(c.type) || isDateType(c.type))) {
            const QString nf = OnNumberFormat(this, f);
            if (!nf.isEmpty()) {
                c.format = xl.workbook_add_format(book);
                xl.format_set_num_format(c.format, nf.toUtf8().constData());
            }
        }
        columns.push_back(c);
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        const QString header = Header(columns[i].field);
        xl.worksheet_write_string(sheet, 0, lxw_col_t(i), header.left(kMaxCellText).toUtf8().constData(), headerFormat);
        // A starting width in characters, with some room to spare: a header of 10 characters gives
        // 13.5. Wider cells raise it during the walk.
        columns[i].width = header.size() * 1.15 + 2;
    }

    if (!m_dataSet->Active())
        m_dataSet->Open();
    // The walk leaves the window on the record it was on.
    const TBookmark current = m_dataSet->GetBookmark();
    // Runs on each return and on exceptions. The bookmark is checked first, because its record may
    // no longer exist after the walk.
    const auto backToCurrent = qScopeGuard([&] {
        if (!current.isEmpty() && m_dataSet->BookmarkValid(current))
            m_dataSet->GotoBookmark(current);
    });
    // Used for the progress and the count of missing records only; the walk itself ends at Eof, so
    // a wrong count loses no record.
    const int count = m_dataSet->RecordCount();
    std::unique_ptr<IKvcProgress> progress;
    CreateProgress(progress, count);
    IKvcProgressText *progressText = progress ? progress->QueryInterface<IKvcProgressText>() : nullptr;
    const bool displayTexts = m_options & egoDisplayTexts;
    // Rows count from zero and row 0 holds the headers, so this index is one less than the row
    // number seen in Excel.
    lxw_row_t row = 1;
    int done = 0;
    QString text;
    QByteArray utf8;
    m_dataSet->First();
    bool cancelled = false;
    while (!m_dataSet->Eof() && row < g_rowLimit) {
        for (size_t i = 0; i < columns.size(); ++i) {
            Column &c = columns[i];
            TField *f = c.field;
            const lxw_col_t col = lxw_col_t(i);
            double width = 0;
            if (f->IsNull()) {
                // A null text still gets a formatted blank, so later entries in that cell stay
                // text. Nulls of other types leave the cell untouched.
                if (isStringType(c.type))
                    xl.worksheet_write_blank(sheet, row, col, textFormat);
                continue;
            }
            // Numbers are written as numbers so that the sheet can calculate with them. With
            // display texts wanted, or for "_jn" integers that have yes and no texts, they fall
            // through to the text branch below.
            if ((isFloatType(c.type) || isIntegerType(c.type)) && !displayTexts
                && !(isIntegerType(c.type) && (m_options & egoYesNoInts) && (!YesText.isEmpty() || !NoText.isEmpty())
                     && f->FieldName().endsWith(QLatin1String("_jn"), Qt::CaseInsensitive))) {
                const double v = f->AsFloat();
                // A cell cannot hold NaN or infinity, so it stays empty for them.
                if (std::isfinite(v)) {
                    xl.worksheet_write_number(sheet, row, col, v, c.format);
                    width = QString::number(v, 'g', 12).size();
                }
            } else if (isDateType(c.type)) {
                // Excel counts a 29 February 1900 that never existed as day 60. From 61, which is
                // 1 March 1900, its serials agree with the field's values; a smaller value is
                // written as the field's display text instead.
                const double v = f->AsFloat();
                // Serial days since 30 Dec 1899 are the sheet's own; earlier days it cannot show.
                if (v >= 61) {
                    // The caller's format comes first. A date-time without a fraction is shown as
                    // a plain date: 45000.0 gets no time, 45000.5 shows 12:00.
                    lxw_format *fmt = c.format           ? c.format
                                      : c.type == ftDate ? dateFormat
                                      : c.type == ftTime ? timeFormat
                                                         : (v == std::floor(v) ? dateFormat : dateTimeFormat);
                    xl.worksheet_write_number(sheet, row, col, v, fmt);
                    width = fmt == dateTimeFormat ? 16 : 10;
                } else {
                    text = f->DisplayText();
                    utf8 = text.toUtf8();
                    xl.worksheet_write_string(sheet, row, col, utf8.constData(), textFormat);
                    width = text.size();
                }
            } else if (isStringType(c.type) || isFloatType(c.type) || isIntegerType(c.type) || c.type == ftBoolean) {
                // Field types that match none of the branches, such as binary data, leave their
                // cells empty.
                GetFieldText(f, text);
                if (text.size() > kMaxCellText) {
                    text.truncate(kMaxCellText);
                    // The counter is tested before it rises, so column and row are noted for the
                    // first cut only. The row is the one the user sees: index 1 is row 2.
                    if (cuts.cutCells++ == 0) {
                        cuts.firstCutColumn = Header(f);
                        cuts.firstCutRow = int(row) + 1;
                    }
                }
                utf8 = text.toUtf8();
                // Written as a string in a text-formatted cell, a text that
                // begins with "=" stays a text: never a formula, also when edited.
                xl.worksheet_write_string(sheet, row, col, utf8.constData(), textFormat);
                width = text.size();
            }
            // Two characters of space around the widest content; the limits of 4 and 80 are
            // applied after the walk.
            if (width + 2 > c.width)
                c.width = width + 2;
        }
        ++row;
        ++done;
        if (progress)
            progress->SetPosition(done);
        if (progressText) {
            progressText->SetText(ExcelProgressText(done, count));
            // Stopped by the user: the rows copied so far make the workbook.
            if (progressText->Cancelled()) {
                // Keeps the check below from reporting the rest as missing, since the user chose
                // to stop. The current row is already counted.
                cancelled = true;
                break;
            }
        }
        m_dataSet->Next();
    }
    if (!cancelled && !m_dataSet->Eof()) {
        // The sheet is full: the records after it are not in the workbook.
        cuts.firstMissingRecord = done + 1;
        // With a limit of 5 and 10 records, four are written, the first missing one is record 5
        // and six are missing. At least one is reported, because a record is still waiting even if
        // the count is too low.
        cuts.missingRows = std::max(count - done, 1);
    }
    // Only now are the final widths known, after all rows have been measured.
    for (size_t i = 0; i < columns.size(); ++i)
        xl.worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), std::clamp(columns[i].width, kMinWidth, kMaxWidth),
                                nullptr);
    // The handler gets the next free row as Excel numbers it: after three records that is 5. The
    // dataset still stands where the walk ended, as its old position is restored only on return.
    if (OnAfterExport)
        OnAfterExport(this, m_dataSet, int(row) + 1);
    // The library writes the file when it closes the workbook, so a full disk or similar trouble
    // shows up here.
    if (xl.workbook_close(book) != LXW_NO_ERROR)
        return false;
    // The finished workbook replaces the target in one step.
    QFile built(tmpName);
    if (!built.open(QIODevice::ReadOnly))
        return false;
    // Until the commit the old target stays as it was; a failure on the way leaves it whole.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = built.readAll();
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// --- entry points ----------------------------------------------------------------------------------

bool ExportDataSetByMenu(QWidget *form, TDataSet *dataSet, TMenuItem *item, quint8 options)
{
    // The menu caption decides: an item whose text contains "Word" asks for Word, and everything
    // else, a missing item included, for Excel.
    quint8 kind = egkExcel;
    if (item && item->text().contains(QLatin1String("Word")))
        kind = egkWord;
    return ExportDataSet(form, dataSet, kind, options);
}

// Runs a whole export in its required order. False can mean no dataset, no permission, a stopped
// wizard or a failed write; of these, only the failed Excel write shows a message from this code.
bool ExportDataSet(QWidget *form, TDataSet *dataSet, quint8 kind, quint8 options)
{
    if (!dataSet)
        return false;
    if (!IsActionAllowed(form, dataSet, kind, 0))
        return false;
    TutlExcelGenerator generator;
    QString language;
    GetDefaultLanguage(language);
    // The three lowest option bits are switched on whatever the caller passes.
    generator.Setup(form, dataSet, quint8(options | 7), language, kind);
    generator.PrepareExportDataSet();
    generator.LoadFieldConfig(GetExcelWizardFileName(false));
    if (!generator.RunWizard(form))
        return false;
    // Saved before the writing starts, so the user's choice is kept even if the export fails.
    generator.SaveFieldConfig(GetExcelWizardFileName(true));
    // With the controls disabled, the walk through the records does not make the window follow
    // each one. Should Execute throw, the generator's destructor enables them again.
    generator.BeginExport();
    const bool ok = generator.Execute(QString());
    generator.EndExport();
    return ok;
}
