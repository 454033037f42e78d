/*
 * Exports the fixture's query to Excel workbooks and reads the files back, so the checks see what
 * a spreadsheet reader sees. A test usually inserts rows, takes a prepared generator, chooses its
 * fields and calls Execute, which writes the workbook, reports in a message box and may hand the
 * file on for opening. The answers for the boxes have to be scripted before Execute runs.
 * Language, row limit, progress class and translator are set for the whole process, not per
 * generator. Further tests cover the stored field configuration and the names of sheets.
 */
#include "ExcelFixture.h"

#include "comXML/utlOpenXML.h"
#include "common/utlTranslatorLngXMLRes.h"
#include "support/MissingModules.h"
#include "support/ScriptedMessageBoxes.h"

#include <QFileInfo>

namespace {
// Joins the names in list order, so one string comparison checks both which fields are chosen and
// their sequence.
QString fieldsOf(const std::vector<TField *> &fields)
{
    QStringList names;
    for (TField *f : fields)
        names << f->FieldName();
    return names.join(QLatin1Char(','));
}

// A progress display that keeps what it was shown and stops after a number of records.
class ShownProgress : public IKvcProgress, public IKvcProgressText
{
public:
    // Static because the export creates the display itself through ProgressClass, and the test
    // never holds the object. The contents survive from one run to the next, so a test has to
    // clear them first.
    static inline QStringList texts;
    // A list is never -1 long, so the starting value means that nothing is stopped.
    static inline int stopAfter = -1;
    void Start(int) override {}
    void SetPosition(int) override {}
    void SetText(const QString &text) override { texts << text; }
    // Compares for equality with the number of texts shown: with stopAfter = 2 the export is told
    // to stop once the second text has been displayed.
    bool Cancelled() override { return texts.size() == stopAfter; }
};

// Answers one key of a window's table, as the translation unit would.
class OneKeyTranslator : public IKvcTranslator
{
public:
    // For other keys the text is left as it came in, so the caller's default remains.
    void TranslateText(const QString &key, QObject *, quint16, quint8, QString &text) override
    {
        if (key == QLatin1String("wqry_werkstoffdicke.DisplayLabel"))
            text = QStringLiteral("Wanddicke");
    }
    bool TranslateForm(QObject *, quint16, quint16, quint8) override { return true; }
    bool TranslateComponent(QObject *, quint16, quint16, quint8) override { return true; }
};
} // namespace

class ExcelGeneratorTest : public ExcelFixture
{
protected:
    // A generator over the window's query, set up as ExportDataSet does.
    std::unique_ptr<TutlExcelGenerator> generator(quint8 options = 0)
    {
        auto gen = std::make_unique<TutlExcelGenerator>();
        // The three lowest option bits are set for every generator made here, whatever the test
        // passes. A test that needs one of them off must call Setup itself. The cast is needed
        // because the | yields an int.
        gen->Setup(form.get(), query, quint8(options | 7), QStringLiteral("de"), egkExcel);
        gen->PrepareExportDataSet();
        return gen;
    }
    // Copies the offered fields in their order; fields that the generator doesn't offer are thus
    // left out here as well.
    void selectAll(TutlSimplyGenerator &gen) { gen.SelectedFields = gen.OfferedFields(); }
    // A file of that name with older contents.
    QString olderFile(const QString &name)
    {
        const QString file = temp.file(name);
        QFile old(file);
        // An EXPECT, since ASSERT can't be used in a function that returns a value. The file is
        // closed, and its text flushed, when old goes out of scope on return.
        EXPECT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
        return file;
    }
    // A generator of every field that saves to the target.
    std::unique_ptr<TutlExcelGenerator> savingTo(const QString &target)
    {
        // The option makes the export write to SaveFileName; without a name set below there would
        // be no target.
        auto gen = generator(egoSaveToFile);
        selectAll(*gen);
        gen->SaveFileName = target;
        return gen;
    }
};

TEST_F(ExcelGeneratorTest, WritesHeaderNumbersDatesAndFormulaTextsAsASpreadsheetReaderSeesThem)
{
    // The second record has a text that looks like a formula, a date with a time of day and a
    // NULL; the third has a long name, two NULLs and another formula-like text. The first is the
    // ordinary case.
    insertRows({QStringLiteral("1, 'S235JR', 10.5, '2024-03-15 00:00:00', 'Baustahl'"),
                QStringLiteral("2, '=SUMME(A1:A2)', 2, '2023-12-01 08:30:00', NULL"),
                QStringLiteral("3, 'Ein sehr langer Werkstoffname für die Spaltenbreite', NULL, NULL, '=1+2'")});
    auto gen = generator();
    selectAll(*gen);
    // The column numbers used further down depend on this order: id is 0, name 1, dicke 2, datum 3
    // and bemerkung 4.
    ASSERT_EQ(fieldsOf(gen->SelectedFields), QStringLiteral("id,name,dicke,datum,bemerkung"));
    // A header set by hand replaces the field's name in this column; the other four keep theirs.
    gen->SetHeader(query->FieldByName(QStringLiteral("dicke")), QStringLiteral("Dicke [mm]"));
    const QString title = QStringLiteral("Werkstoffe der Schweißaufsicht und des Labors"); // 45 characters
    ScriptedMessageBoxes boxes({mbOK});
    ASSERT_TRUE(gen->Execute(title));
    // The user is told where the workbook went; nothing was cut.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().type, mtInformation);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("Die Excel-Datei wurde geschrieben:\n") + QDir::toNativeSeparators(gen->WrittenFileName));

    ASSERT_EQ(opened.size(), 1u);
    // The path handed on for opening is the same one the generator reports.
    EXPECT_EQ(opened.front(), gen->WrittenFileName);
    EXPECT_EQ(QFileInfo(gen->WrittenFileName).dir().entryList(QDir::Files).size(), 1)
        << "only the finished workbook stands in the folder";
    const QJsonObject book = readWorkbook(gen->WrittenFileName);
    ASSERT_FALSE(book.isEmpty());
    // A sheet name may have at most 31 characters, so the 45 of the title are cut.
    EXPECT_EQ(book.value(QStringLiteral("sheets")).toArray().at(0).toString(), title.left(31));
    // Three records and the header row.
    EXPECT_EQ(book.value(QStringLiteral("max_row")).toInt(), 4);

    const QStringList headers = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("Dicke [mm]"),
                                 QStringLiteral("datum"), QStringLiteral("bemerkung")};
    for (int c = 0; c < headers.size(); ++c) {
        // Rows and columns count from 0 here, so row 0 is the header and row 1 the first record.
        const QJsonObject h = cell(book, 0, c);
        EXPECT_EQ(h.value(QStringLiteral("value")).toString(), headers[c]);
        EXPECT_TRUE(h.value(QStringLiteral("bold")).toBool());
        // The last six digits are compared, which leaves out an alpha value that may stand before
        // the colour.
        EXPECT_TRUE(h.value(QStringLiteral("fill")).toString().endsWith(QLatin1String("FFDD77")))
            << h.value(QStringLiteral("fill")).toString().toStdString();
    }
    // Numbers are numbers.
    EXPECT_EQ(cell(book, 1, 0).value(QStringLiteral("type")).toString(), QStringLiteral("n"));
    EXPECT_EQ(cell(book, 1, 0).value(QStringLiteral("value")).toDouble(), 1.0);
    EXPECT_EQ(cell(book, 1, 2).value(QStringLiteral("type")).toString(), QStringLiteral("n"));
    EXPECT_DOUBLE_EQ(cell(book, 1, 2).value(QStringLiteral("value")).toDouble(), 10.5);
    // Dates in their format.
    EXPECT_TRUE(cell(book, 1, 3).value(QStringLiteral("date")).toBool());
    // The format follows the value: a time of midnight gives the plain date, while 08:30 in the
    // next record adds hours and minutes.
    EXPECT_EQ(cell(book, 1, 3).value(QStringLiteral("value")).toString(), QStringLiteral("2024-03-15T00:00:00"));
    EXPECT_EQ(cell(book, 1, 3).value(QStringLiteral("format")).toString(), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(cell(book, 2, 3).value(QStringLiteral("value")).toString(), QStringLiteral("2023-12-01T08:30:00"));
    EXPECT_EQ(cell(book, 2, 3).value(QStringLiteral("format")).toString(), QStringLiteral("dd.mm.yyyy hh:mm"));
    // Texts that begin with "=" stay texts, in text-formatted cells.
    for (const auto &[row, col, text] : {std::tuple{2, 1, "=SUMME(A1:A2)"}, std::tuple{3, 4, "=1+2"}}) {
        const QJsonObject t = cell(book, row, col);
        // Type "s" is a string; a formula would be reported differently. The value must come back
        // without any added apostrophe, and "@" is the spreadsheet's format for text, which keeps
        // the cell a text when it is edited.
        EXPECT_EQ(t.value(QStringLiteral("type")).toString(), QStringLiteral("s"));
        EXPECT_EQ(t.value(QStringLiteral("value")).toString(), QString::fromUtf8(text));
        EXPECT_EQ(t.value(QStringLiteral("format")).toString(), QStringLiteral("@"));
    }
    EXPECT_EQ(cell(book, 1, 1).value(QStringLiteral("value")).toString(), QStringLiteral("S235JR"));
    // Empty values leave empty cells.
    EXPECT_TRUE(cell(book, 3, 2).value(QStringLiteral("value")).isNull());
    // Widths fitted: the long name's column is wide, the id column narrow.
    const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
    // Widths are counted in characters, and the longest name has 51. Column B is the name, column
    // A the id with its single digits.
    EXPECT_GT(widths.value(QStringLiteral("B")).toDouble(), 45);
    EXPECT_LT(widths.value(QStringLiteral("A")).toDouble(), 10);
    // The dataset's controls were handed back.
    EXPECT_FALSE(query->ControlsDisabled());
}

TEST_F(ExcelGeneratorTest, AnEmptyDatasetGivesOnlyTheHeaderRow)
{
    auto gen = generator();
    selectAll(*gen);
    ScriptedMessageBoxes boxes({mbOK});
    // No record is no error: the export succeeds, even with an empty title, and the headers come
    // from the fields alone.
    ASSERT_TRUE(gen->Execute(QString()));
    const QJsonObject book = readWorkbook(gen->WrittenFileName);
    EXPECT_EQ(book.value(QStringLiteral("max_row")).toInt(), 1);
    EXPECT_EQ(cell(book, 0, 1).value(QStringLiteral("value")).toString(), QStringLiteral("name"));
}

TEST_F(ExcelGeneratorTest, WhatASheetCannotHoldIsToldWithItsCountAndFirstExample)
{
    // Longer than the 32,767 characters that a cell holds.
    const QString longText(40000, QLatin1Char('x'));
    // The long texts belong to records 2 and 3. With the header in row 1, record 2 stands in row
    // 3, which is the row the messages name.
    insertRows({QStringLiteral("1, 'A', 1, NULL, NULL"), QStringLiteral("2, 'B', 2, NULL, '%1'").arg(longText),
                QStringLiteral("3, 'C', 3, NULL, '%1'").arg(longText), QStringLiteral("4, 'D', 4, NULL, NULL"),
                QStringLiteral("5, 'E', 5, NULL, NULL")});
    struct Case
    {
        const char *name;
        int rowLimit; // rows of the sheet, the header's included; 0: the format's own
        quint16 language;
        QStringList expected; // lines after the file's name
        int rowsWritten;      // data rows in the workbook
    };
    // With a limit of 4 rows the header leaves room for three records, so of five records two are
    // missing and number 4 is the first. Both long texts lie within the rows written, so the count
    // of cut cells stays 2. Missing records are told before cut cells.
    const Case cases[] = {
        {"cut cells only",
         0,
         LANG_GERMAN,
         {"2 Zellen sind nach 32.767 Zeichen abgeschnitten (mehr fasst eine Zelle nicht), zuerst in Spalte "
          "\"bemerkung\", Zeile 3."},
         5},
        {"a full sheet too",
         4,
         LANG_ENGLISH,
         {"2 records are missing: a worksheet holds at most 4 rows. The first one missing is record 4.",
          "2 cells are cut after 32,767 characters (a cell holds no more), the first in column \"bemerkung\", "
          "row 3."},
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetCurrentLanguage(c.language);
        SetExcelRowLimit(c.rowLimit);
        auto gen = generator();
        selectAll(*gen);
        ScriptedMessageBoxes boxes({mbOK});
        const bool ok = gen->Execute(QStringLiteral("Liste"));
        // Taken back before the assertion: ASSERT leaves the test at once, and the limit would
        // stay in force for later ones.
        SetExcelRowLimit(0);
        ASSERT_TRUE(ok);
        ASSERT_EQ(boxes.count(), 1);
        // Anything left out or cut turns the notice into a warning.
        EXPECT_EQ(boxes.last().type, mtWarning);
        const QStringList parts = boxes.last().text.split(QStringLiteral("\n\n"));
        // The first paragraph names the file, and one more follows for each loss. The size is
        // asserted because the loop below indexes the parts.
        ASSERT_EQ(parts.size(), c.expected.size() + 1) << boxes.last().text.toStdString();
        EXPECT_TRUE(parts.front().endsWith(QDir::toNativeSeparators(gen->WrittenFileName)));
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(parts[i + 1], c.expected[i]);
        const QJsonObject book = readWorkbook(gen->WrittenFileName);
        // One row more than the records, for the header: 6 in the first case, and 4, exactly the
        // limit, in the second.
        EXPECT_EQ(book.value(QStringLiteral("max_row")).toInt(), c.rowsWritten + 1);
        // Row 2, column 4 is the remark of record 2, cut to exactly the limit.
        EXPECT_EQ(cell(book, 2, 4).value(QStringLiteral("value")).toString().size(), 32767);
    }
    SetCurrentLanguage(LANG_GERMAN);
}

TEST_F(ExcelGeneratorTest, TheWindowStaysOnItsRecord)
{
    insertRows({QStringLiteral("1, 'A', 1, NULL, NULL"), QStringLiteral("2, 'B', 2, NULL, NULL"),
                QStringLiteral("3, 'C', 3, NULL, NULL")});
    query->Open();
    // The cursor is put on the middle record, so a cursor left at either end after the export
    // would be noticed.
    ASSERT_TRUE(query->Locate(QStringLiteral("id"), 2));
    auto gen = generator();
    selectAll(*gen);
    ScriptedMessageBoxes boxes({mbOK});
    ASSERT_TRUE(gen->Execute(QString()));
    EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("B"));
    // All three records are there besides the header, so the export doesn't start from the record
    // the window stands on.
    EXPECT_EQ(readWorkbook(gen->WrittenFileName).value(QStringLiteral("max_row")).toInt(), 4);
}

TEST_F(ExcelGeneratorTest, SheetNamesLoseWhatASheetCannotCarry)
{
    EXPECT_EQ(ExcelSheetName(QString(40, QLatin1Char('x'))), QString(31, QLatin1Char('x')));
    // Exactly 31 characters is still allowed and stays uncut.
    EXPECT_EQ(ExcelSheetName(QString(31, QLatin1Char('y'))), QString(31, QLatin1Char('y')));
    // Brackets, slash, colon and question mark are dropped without a replacement, so "[1/2]:"
    // becomes "12"; the spaces stay.
    EXPECT_EQ(ExcelSheetName(QStringLiteral("WPS [1/2]: Liste?")), QStringLiteral("WPS 12 Liste"));
    // When nothing is left after dropping, a default name is used, because a sheet can't be
    // nameless.
    EXPECT_EQ(ExcelSheetName(QStringLiteral("[]")), QStringLiteral("Tabelle1"));
    QString quoted;
    QuoteFormulaText(QStringLiteral("=A1"), quoted);
    EXPECT_EQ(quoted, QStringLiteral("'=A1"));
    // An "=" counts only at the beginning. The variable still holds the result from before, so
    // this also shows that an unchanged text is written to it.
    QuoteFormulaText(QStringLiteral("A=1"), quoted);
    EXPECT_EQ(quoted, QStringLiteral("A=1"));
}

TEST_F(ExcelGeneratorTest, AFailedWriteLeavesNoFileAndSaysSo)
{
    insertRows({QStringLiteral("1, 'S235JR', 10.5, NULL, NULL")});
    // The target's folder is a file: nothing can be written there.
    QFile blocker(temp.file(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto gen = generator(egoSaveToFile);
    selectAll(*gen);
    // The path leads through a regular file, which fails regardless of the user's rights.
    gen->SaveFileName = temp.file(QStringLiteral("blocked/liste.xlsx"));
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(gen->Execute(QStringLiteral("Liste")));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QLatin1String("konnte nicht geschrieben werden")));
    // After a failure nothing is handed on for opening and no file name is reported, so a caller
    // can't mistake an unfinished path for a workbook.
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(gen->WrittenFileName.isEmpty());
}

TEST_F(ExcelGeneratorTest, WithoutTheWorkbookModuleTheUserIsToldAndTheFileStaysAsItWas)
{
    insertRows({QStringLiteral("1, 'S235JR', 10.5, NULL, NULL")});
    const QString target = olderFile(QStringLiteral("liste.xlsx"));
    auto gen = savingTo(target);
    // Set up after the generator, so the module is missing when Execute needs it, not while the
    // fields are prepared. It stays in force until the test ends.
    MissingModules missing;
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(gen->Execute(QStringLiteral("Liste")));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QLatin1String("konnte nicht geschrieben werden")));
    // The message carries the cause, with the library's name, besides the general sentence.
    EXPECT_TRUE(boxes.last().text.contains(QLatin1String("\"libtessaro_xlsx.so\" is missing")))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(gen->WrittenFileName.isEmpty());
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old contents are unchanged, so the target isn't emptied before the new workbook exists.
    EXPECT_EQ(old.readAll(), QByteArray("an older file"));
}

TEST_F(ExcelGeneratorTest, SavingToAFileReplacesItWholeAndOpensNothing)
{
    insertRows({QStringLiteral("1, 'S235JR', 10.5, NULL, NULL")});
    const QString target = olderFile(QStringLiteral("liste.xlsx"));
    auto gen = savingTo(target);
    ScriptedMessageBoxes boxes({mbOK});
    ASSERT_TRUE(gen->Execute(QStringLiteral("Liste")));
    EXPECT_TRUE(boxes.last().text.endsWith(QDir::toNativeSeparators(target)));
    // With a target chosen by the user the file is saved and reported, but not opened.
    EXPECT_TRUE(opened.empty());
    // The target held plain text before; that it reads as a workbook now shows that nothing of the
    // old contents remained in it.
    const QJsonObject book = readWorkbook(target);
    EXPECT_EQ(cell(book, 1, 1).value(QStringLiteral("value")).toString(), QStringLiteral("S235JR"));
}

TEST_F(ExcelGeneratorTest, TheFieldConfigurationRoundTripsThroughTheWizardsFile)
{
    // The argument tells what the name is for: true asks where to write the configuration, false
    // where to read it.
    const QString file = GetExcelWizardFileName(true);
    EXPECT_EQ(file, temp.file(QStringLiteral("program/excelwizard.cfg.xml")));
    {
        auto gen = generator();
        // A file that doesn't exist yet is no error; the selection just stays empty.
        gen->LoadFieldConfig(GetExcelWizardFileName(false));
        EXPECT_TRUE(gen->SelectedFields.empty()) << "no configuration yet";
        TField *name = query->FieldByName(QStringLiteral("name"));
        TField *id = query->FieldByName(QStringLiteral("id"));
        // Deliberately not the table's order, in which id comes first, so the check after loading
        // shows that the sequence was stored too.
        gen->SelectedFields = {name, id};
        gen->SetHeader(name, QStringLiteral("Werkstoff"));
        // Discarding goes further than not selecting: the field is no longer offered at all. The
        // field dicke is neither selected nor discarded, which gives the third state to store.
        gen->Discard(query->FieldByName(QStringLiteral("bemerkung")));
        gen->SaveFieldConfig(file);
    }
    ASSERT_TRUE(QFileInfo::exists(file));
    // A new generator, so the values checked from here on can come from nowhere but the file.
    auto gen = generator();
    gen->LoadFieldConfig(GetExcelWizardFileName(false));
    EXPECT_EQ(fieldsOf(gen->SelectedFields), QStringLiteral("name,id"));
    EXPECT_EQ(gen->Header(query->FieldByName(QStringLiteral("name"))), QStringLiteral("Werkstoff"));
    EXPECT_TRUE(gen->IsDiscarded(query->FieldByName(QStringLiteral("bemerkung"))));
    // The discarded field is gone, and the rest is offered in the table's order, not in the stored
    // one.
    EXPECT_EQ(fieldsOf(gen->OfferedFields()), QStringLiteral("id,name,dicke,datum"));
    // The file's layout: below the window class, the dataset, its fields.
    TutlOpenXML xml;
    ASSERT_TRUE(xml.OpenFile(file, QStringLiteral("de"), QString()));
    QString value;
    // Backslashes separate the levels and "@" marks an attribute. The dataset's level is its name
    // with "_EXCEL" appended.
    const QString base = QStringLiteral("QWidget\\wqry_werkstoff_EXCEL\\fields\\");
    // The header is stored per language, below the field, so a header set under "de" leaves room
    // for others.
    ASSERT_TRUE(xml.ReadValue(base + QStringLiteral("name\\de"), value));
    EXPECT_EQ(value, QStringLiteral("Werkstoff"));
    ASSERT_TRUE(xml.ReadValue(base + QStringLiteral("name\\@index"), value));
    // The index is the position in the selection, counted from 0; name was selected first.
    EXPECT_EQ(value, QStringLiteral("0"));
    ASSERT_TRUE(xml.ReadValue(base + QStringLiteral("dicke\\@enabled"), value));
    // Neither selected nor discarded: the field stays in the file, marked as switched off.
    EXPECT_EQ(value, QStringLiteral("not"));
    ASSERT_TRUE(xml.ReadValue(base + QStringLiteral("bemerkung\\@discard"), value));
    EXPECT_EQ(value, QStringLiteral("yes"));
}

TEST_F(ExcelGeneratorTest, StoredFieldsWithoutIndexFollowAndUnknownOnesAreIgnored)
{
    QFile f(temp.file(QStringLiteral("program/excelwizard.cfg.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each entry is a case of its own: datum has no index, gone is no field of the query,
    // bemerkung has an index that is no number, and id is switched off. The elements are out of
    // sequence, so sorting by index has to put name before dicke.
    f.write("<?xml version=\"1.0\"?><excelwizard><QWidget><wqry_werkstoff_EXCEL><fields>"
            "<datum>Datum</datum>"
            "<gone index=\"0\">Alt</gone>"
            "<dicke index=\"1\"><de>Dicke</de></dicke>"
            "<bemerkung index=\"x\">Notiz</bemerkung>"
            "<name index=\"0\">Name</name>"
            "<id enabled=\"not\">Nr</id>"
            "</fields></wqry_werkstoff_EXCEL></QWidget></excelwizard>");
    f.close();
    auto gen = generator();
    gen->LoadFieldConfig(GetExcelWizardFileName(false));
    // The indexed fields come first, then datum and bemerkung. The unknown field's index 0 doesn't
    // push name aside, and id is left out.
    EXPECT_EQ(fieldsOf(gen->SelectedFields), QStringLiteral("name,dicke,datum,bemerkung"));
    EXPECT_EQ(gen->Header(query->FieldByName(QStringLiteral("dicke"))), QStringLiteral("Dicke"));
    // The header is the element's own text when it has no entry for the language; dicke above has
    // such an entry.
    EXPECT_EQ(gen->Header(query->FieldByName(QStringLiteral("datum"))), QStringLiteral("Datum"));
}

TEST_F(ExcelGeneratorTest, AnUnreadableConfigurationCountsAsNone)
{
    QFile f(temp.file(QStringLiteral("program/excelwizard.cfg.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Both elements are left open, so the file isn't well-formed XML.
    f.write("<excelwizard><QWidget>");
    f.close();
    auto gen = generator();
    gen->LoadFieldConfig(GetExcelWizardFileName(false));
    EXPECT_TRUE(gen->SelectedFields.empty());
    gen->SelectedFields = {query->FieldByName(QStringLiteral("id"))};
    // Saving over the damaged file has to work as well; otherwise the user could never get rid of
    // it. The third generator reads the result back.
    gen->SaveFieldConfig(GetExcelWizardFileName(true));
    auto again = generator();
    again->LoadFieldConfig(GetExcelWizardFileName(false));
    EXPECT_EQ(fieldsOf(again->SelectedFields), QStringLiteral("id"));
}

TEST_F(ExcelGeneratorTest, TheConfigurationIsWrittenPerUserWhenTheProgramsFolderCannotBe)
{
    // The program's own name + ".xls.xml" is read when excelwizard.cfg.xml is missing.
    const QString named = temp.file(QStringLiteral("program/"))
                          + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                          + QStringLiteral(".xls.xml");
    // An empty file will do, because the lookup goes by existence and doesn't read the contents.
    QFile f(named);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(GetExcelWizardFileName(false), named);
    // Writing goes to the file that is already in use instead of creating excelwizard.cfg.xml
    // beside it.
    EXPECT_EQ(GetExcelWizardFileName(true), named);
    // A program folder that cannot be written to: the user's own copy, read from then on.
    SetExcelWizardFolders(temp.file(QStringLiteral("missing")), temp.file(QStringLiteral("user")));
    const QString perUser = GetExcelWizardFileName(true);
    EXPECT_TRUE(perUser.startsWith(temp.file(QStringLiteral("user/"))));
    EXPECT_TRUE(perUser.endsWith(QLatin1String(".xls.xml")));
    QFile u(perUser);
    // Asking for the name is followed by creating the file here, so that the next lookup has a
    // copy to find.
    ASSERT_TRUE(u.open(QIODevice::WriteOnly));
    u.close();
    SetExcelWizardFolders(temp.file(QStringLiteral("program")), temp.file(QStringLiteral("user")));
    // The program's folder is back, and its own file from above still exists, yet the user's copy
    // is preferred.
    EXPECT_EQ(GetExcelWizardFileName(false), perUser);
}

TEST_F(ExcelGeneratorTest, HiddenUnlabelledAndLookupKeyFieldsAreNeverOffered)
{
    query->Open();
    // Two separate ways to keep a field out: bemerkung is made invisible and dicke carries the
    // discard tag. Both are set before the generator prepares its fields.
    query->FieldByName(QStringLiteral("bemerkung"))->SetVisible(false);
    query->FieldByName(QStringLiteral("dicke"))->SetTag(kFieldTagDiscarded);
    auto gen = generator();
    EXPECT_EQ(fieldsOf(gen->OfferedFields()), QStringLiteral("id,name,datum"));
}

TEST_F(ExcelGeneratorTest, ARefusedActionExportsNothing)
{
    // The hook is asked through ExportDataSet, which the tests that drive a generator directly
    // don't go through.
    AbstractDBProcedures.IsActionAllowedProc = [](QWidget *, TDataSet *, quint8, quint8) { return false; };
    EXPECT_FALSE(ExportDataSet(form.get(), query, egkExcel));
    // The hook is global; left in place it would refuse the exports of later tests.
    AbstractDBProcedures.IsActionAllowedProc = nullptr;
    EXPECT_TRUE(opened.empty());
    // The refusal comes before the field configuration is written, so no file appears for it
    // either.
    EXPECT_FALSE(QFileInfo::exists(GetExcelWizardFileName(true)));
}

TEST_F(ExcelGeneratorTest, TheProgressShowsWhatIsCopiedAndAStopKeepsTheRowsSoFar)
{
    insertRows({QStringLiteral("1, 'A', 1, NULL, NULL"), QStringLiteral("2, 'B', 2, NULL, NULL"),
                QStringLiteral("3, 'C', 3, NULL, NULL")});
    ShownProgress::texts.clear();
    ShownProgress::stopAfter = 2;
    // The export creates its display through this factory. It is reset right after Execute, before
    // the first assertion can leave the test.
    ProgressClass = []() -> TkvcInterfacedObject * { return new ShownProgress; };
    auto gen = generator();
    selectAll(*gen);
    ScriptedMessageBoxes boxes({mbOK});
    const bool ok = gen->Execute(QString());
    ProgressClass = nullptr;
    // A stop by the user counts as success: the workbook is finished with what was copied so far.
    ASSERT_TRUE(ok);
    // Percentages are cut, not rounded: 2 of 3 gives 66. No text follows the second one, because
    // the stop takes effect there.
    EXPECT_EQ(ShownProgress::texts.join(QLatin1Char('|')), QStringLiteral("33% kopiert (1 / 3)|66% kopiert (2 / 3)"));
    const QJsonObject book = readWorkbook(gen->WrittenFileName);
    EXPECT_EQ(book.value(QStringLiteral("max_row")).toInt(), 3) << "the header and the two rows copied";
    // Record 2, at whose text the stop was requested, is still in the sheet.
    EXPECT_EQ(cell(book, 2, 1).value(QStringLiteral("value")).toString(), QStringLiteral("B"));

    SetCurrentLanguage(9);
    EXPECT_EQ(ExcelProgressText(3, 3), QStringLiteral("100% copied (3 / 3)"));
    // A count that the dataset could not tell never shows more than all.
    EXPECT_EQ(ExcelProgressText(5, -1), QStringLiteral("100% copied (5 / 5)"));
}

TEST_F(ExcelGeneratorTest, HeadersAreTranslatedOnlyForTheExportsOwnFields)
{
    query->Open();
    // The translator's key is this object name followed by ".DisplayLabel", which is the one key
    // that OneKeyTranslator answers.
    query->FieldByName(QStringLiteral("dicke"))->setObjectName(QStringLiteral("wqry_werkstoffdicke"));
    // The label that must show when the translator isn't asked.
    query->FieldByName(QStringLiteral("dicke"))->SetDisplayLabel(QStringLiteral("Dicke"));
    SetTranslatorClass([]() -> TkvcInterfacedObject * { return new OneKeyTranslator; });
    struct Case
    {
        quint8 options;
        const char *header;
    };
    // The first two differ in more than one bit, but the last two both lack the lowest bit that 7
    // has, and both keep the display label. So the lowest bit decides whether the translator is
    // asked.
    const Case cases[] = {{7, "Wanddicke"}, {6 | egoDisplayNames, "Dicke"}, {6, "Dicke"}};
    for (const Case &c : cases) {
        // Set up by hand, since the fixture's helper would switch the lowest bit on and make the
        // cases with 6 meaningless.
        TutlExcelGenerator gen;
        gen.Setup(form.get(), query, c.options, QStringLiteral("de"), egkExcel);
        gen.PrepareExportDataSet();
        EXPECT_EQ(gen.Header(query->FieldByName(QStringLiteral("dicke"))), QString::fromUtf8(c.header))
            << int(c.options);
        // The options change the headers, not the fields on offer.
        EXPECT_EQ(fieldsOf(gen.OfferedFields()), QStringLiteral("id,name,dicke,datum,bemerkung")) << int(c.options);
    }
    // The translator class is registered for the whole process, so the unit's own initialisation
    // runs again once the cases are done.
    utlTranslatorLngXMLRes_Initialize();
}

// The workbook is written whether or not a program opens it: when the desktop
// has none for it, the user is told where it lies.
TEST_F(ExcelGeneratorTest, SaysWhereTheWorkbookLiesWhenNoProgramOpensIt)
{
    // Returning false stands for a desktop that found no program for the file.
    SetShellOpenHandler([](const QUrl &) { return false; });
    auto gen = generator();
    selectAll(*gen);
    ScriptedMessageBoxes boxes({mbOK});
    // Failing to open doesn't make the export fail.
    ASSERT_TRUE(gen->Execute(QStringLiteral("Liste")));
    ASSERT_EQ(boxes.count(), 1);
    const QFileInfo written(gen->WrittenFileName);
    ASSERT_TRUE(written.isFile());
    // File name and folder are looked for separately, so the message may name them in one path or
    // apart.
    EXPECT_TRUE(boxes.last().text.contains(written.fileName())) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(written.absolutePath())));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("kein Programm"))) << boxes.last().text.toStdString();
}
