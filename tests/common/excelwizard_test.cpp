/*
 * Drives the Excel field wizard the way a user would: through its buttons, drops, double clicks
 * and modal runs. SetUp builds a chain in which the query feeds a generator and the generator
 * feeds the wizard. The tests then change the wizard's two lists and read the result from the list
 * captions or from the generator. Modal runs need their callback registered beforehand, because
 * RunModal returns only once the window is closed. One test leaves this chain and takes the whole
 * menu export down to the written workbook.
 */
#include "ExcelFixture.h"

#include "common/utlExcelWizard.h"
#include "common2/db/kvcOrQuery.h"
#include "platform/widgets/Dialogs.h"
#include "support/ModalWindows.h"
#include "support/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>

// Every test starts with id, name, dicke and datum chosen and bemerkung set aside. The item
// indexes used in the tests count from this state.
class ExcelWizardTest : public ExcelFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: form and query, used below, belong to it.
        ExcelFixture::SetUp();
        // Opened before the first FieldByName. The tag then has to be set before the generator and
        // the wizard are set up, because the wizard fills its two lists from it.
        query->Open();
        // "bemerkung" starts among the remaining fields.
        query->FieldByName(QStringLiteral("bemerkung"))->SetTag(kFieldTagUnselected);
        gen = std::make_unique<TutlExcelGenerator>();
        gen->Setup(form.get(), query, 7, QStringLiteral("de"), egkExcel);
        gen->PrepareExportDataSet();
        // Created without an owner, so the unique_ptr alone deletes it.
        wizard.reset(CreateForm<Tw_wiz_select_excel_field>(nullptr));
        // With 1 the wizard stands on page index 1 and keeps the file name edit hidden; the browse
        // test adds 0x20 to show that edit.
        wizard->SetupFor(gen.get(), 1);
    }
    void TearDown() override
    {
        // The wizard goes first because it was given a plain pointer to the generator. Both go
        // before the base fixture takes down the form and query they were set up with.
        wizard.reset();
        gen.reset();
        ExcelFixture::TearDown();
    }
    // Joins the texts of column 0 from top to bottom, so one comparison checks both which fields a
    // list holds and their order. An empty list gives an empty string.
    static QString captions(QTreeWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out.join(QLatin1Char(','));
    }
    QPushButton *button(const char *name) { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    // Plays the enter, move and drop events of one drag straight into the viewport. It does not
    // begin the drag: DragStart has to be called before it, or the drop moves nothing.
    void drop(QTreeWidget *list, QTreeWidgetItem *onto)
    {
        // visualItemRect already gives viewport coordinates, which the events need. Without an
        // item the point lies 3 pixels above the lower edge, which is empty space as long as the
        // few rows do not fill the list.
        const QPoint at = onto ? list->visualItemRect(onto).center() : QPoint(5, list->viewport()->height() - 3);
        QMimeData mime;
        // Only the format name matters, the payload is empty: which item moves is known from
        // DragStart and not from the mime data.
        mime.setData(QStringLiteral("application/x-tessaro-excel-field"), QByteArray());
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QDropEvent event(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }

    // Declared before the wizard, so implicit destruction, in reverse order, also ends the wizard
    // first.
    std::unique_ptr<TutlExcelGenerator> gen;
    std::unique_ptr<Tw_wiz_select_excel_field> wizard;
};

TEST_F(ExcelWizardTest, WithOnlyTheFieldPageOnlyFinishIsOffered)
{
    EXPECT_EQ(wizard->PageIndex(), 1);
    EXPECT_FALSE(button("b_back")->isEnabled());
    EXPECT_FALSE(button("b_next")->isEnabled());
    EXPECT_TRUE(button("b_finish")->isEnabled());
    EXPECT_EQ(wizard->SelectedList()->headerItem()->text(0), QStringLiteral("Excelspalte"));
    EXPECT_EQ(wizard->SelectedList()->headerItem()->text(1), QStringLiteral("Programmspalte"));
    // isVisibleTo asks whether the edit would show if the wizard did. The wizard is never shown
    // here, so isVisible would be false either way and prove nothing.
    EXPECT_FALSE(wizard->findChild<QWidget *>(QStringLiteral("fe_xlsfilename"))->isVisibleTo(wizard.get()));
}

TEST_F(ExcelWizardTest, AFirstExportSelectsEveryOfferedFieldButThoseMarkedToStayAside)
{
    EXPECT_EQ(captions(wizard->SelectedList()), QStringLiteral("id,name,dicke,datum"));
    EXPECT_EQ(captions(wizard->RestList()), QStringLiteral("bemerkung"));
}

TEST_F(ExcelWizardTest, TheButtonsMoveTheCurrentOrAllFieldsKeepingTheirOrder)
{
    QTreeWidget *sel = wizard->SelectedList();
    QTreeWidget *rest = wizard->RestList();
    // Items 1 and 3 are name and datum. They leave together and are appended to the other list in
    // their old order, behind bemerkung.
    sel->topLevelItem(1)->setSelected(true);
    sel->topLevelItem(3)->setSelected(true);
    button("b_remove")->click();
    EXPECT_EQ(captions(sel), QStringLiteral("id,dicke"));
    EXPECT_EQ(captions(rest), QStringLiteral("bemerkung,name,datum"));
    // Items 0 and 2 are now bemerkung and datum. That name stays behind between them also shows
    // that moved items do not arrive selected.
    rest->topLevelItem(0)->setSelected(true);
    rest->topLevelItem(2)->setSelected(true);
    button("b_add")->click();
    EXPECT_EQ(captions(sel), QStringLiteral("id,dicke,bemerkung,datum"));
    EXPECT_EQ(captions(rest), QStringLiteral("name"));
    // The "all" buttons need no selection. They append the whole list behind what is already
    // there, so name, left aside before, comes first from here on.
    button("b_removeall")->click();
    EXPECT_EQ(captions(sel), QString());
    EXPECT_EQ(captions(rest), QStringLiteral("name,id,dicke,bemerkung,datum"));
    button("b_addall")->click();
    EXPECT_EQ(captions(sel), QStringLiteral("name,id,dicke,bemerkung,datum"));
    EXPECT_EQ(rest->topLevelItemCount(), 0);
}

TEST_F(ExcelWizardTest, DragAndDropMovesBeforeTheItemOrToTheEnd)
{
    // The list needs its real layout, because the drop points are taken from item rectangles and
    // the viewport height.
    wizard->resize(760, 460);
    wizard->show();
    QTreeWidget *sel = wizard->SelectedList();
    QTreeWidget *rest = wizard->RestList();
    // Onto an item of the other list: before it.
    wizard->DragStart(rest, rest->topLevelItem(0));
    // Item 1 is name, so bemerkung lands between id and name.
    drop(sel, sel->topLevelItem(1));
    EXPECT_EQ(captions(sel), QStringLiteral("id,bemerkung,name,dicke,datum"));
    EXPECT_EQ(rest->topLevelItemCount(), 0);
    // Onto empty space of the other list: appended.
    wizard->DragStart(sel, sel->topLevelItem(0));
    drop(rest, nullptr);
    EXPECT_EQ(captions(rest), QStringLiteral("id"));
    // Within one list: reordered.
    wizard->DragStart(sel, sel->topLevelItem(3));
    // Item 3 is datum, since the list now reads bemerkung, name, dicke, datum. Dropped on item 0
    // it becomes the first.
    drop(sel, sel->topLevelItem(0));
    EXPECT_EQ(captions(sel), QStringLiteral("datum,bemerkung,name,dicke"));
    // A drop without a drag moves nothing.
    drop(sel, sel->topLevelItem(0));
    EXPECT_EQ(captions(sel), QStringLiteral("datum,bemerkung,name,dicke"));
}

TEST_F(ExcelWizardTest, AnEmptyCaptionIsRefusedAndANewOneNamesTheColumn)
{
    QTreeWidgetItem *item = wizard->SelectedList()->topLevelItem(1);
    // Setting the text raises the tree's itemChanged signal, as an inline edit does. A caption of
    // blanks counts as empty, and the old one is back before setText returns, without any event
    // processing.
    item->setText(0, QStringLiteral("   "));
    EXPECT_EQ(item->text(0), QStringLiteral("name"));
    EXPECT_EQ(gen->Header(query->FieldByName(QStringLiteral("name"))), QStringLiteral("name"));
    item->setText(0, QStringLiteral("Werkstoff"));
    // An accepted caption reaches the generator at once, without finishing the wizard. The field
    // keeps its name, so it is still found as "name".
    EXPECT_EQ(gen->Header(query->FieldByName(QStringLiteral("name"))), QStringLiteral("Werkstoff"));
}

TEST_F(ExcelWizardTest, FinishingHandsTheChosenOrderAndDiscardsToTheGenerator)
{
    QTreeWidget *sel = wizard->SelectedList();
    // Item 2 is dicke. Discarding takes it out of the list and records it in the generator
    // immediately, while the new order is checked only after finishing.
    wizard->DiscardItem(sel, sel->topLevelItem(2));
    EXPECT_EQ(captions(sel), QStringLiteral("id,name,datum"));
    EXPECT_TRUE(gen->IsDiscarded(query->FieldByName(QStringLiteral("dicke"))));
    // With dicke gone, item 2 is datum; the drop puts it before id.
    wizard->DragStart(sel, sel->topLevelItem(2));
    drop(sel, sel->topLevelItem(0));
    // Registered before RunModal, which blocks until the callback has clicked the button.
    WhenModalShown(QStringLiteral("w_wiz_select_excel_field"),
                   [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("b_finish"))->click(); });
    // RunModal gives 0 for a finished wizard and 3 for a cancelled one, as the next test shows.
    EXPECT_EQ(wizard->RunModal(), 0);
    QStringList names;
    for (TField *f : gen->SelectedFields)
        names << f->FieldName();
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("datum,id,name"));
}

TEST_F(ExcelWizardTest, CancelIsReportedAsCancelled)
{
    WhenModalShown(QStringLiteral("w_wiz_select_excel_field"),
                   [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("b_cancel"))->click(); });
    EXPECT_EQ(wizard->RunModal(), 3);
}

TEST_F(ExcelWizardTest, TheViewStylesShowOrHideTheProgramColumn)
{
    QTreeWidget *rest = wizard->RestList();
    // Style 1 leaves only the caption column; style 2 brings back column 1, which holds the field
    // name.
    wizard->SetViewStyle(rest, 1);
    EXPECT_TRUE(rest->isColumnHidden(1));
    wizard->SetViewStyle(rest, 2);
    EXPECT_FALSE(rest->isColumnHidden(1));
}

// The whole path a window's menu item takes: wizard, configuration, workbook, desktop.
TEST_F(ExcelWizardTest, TheMenuExportRunsTheWizardStoresTheChoiceAndOpensTheWorkbook)
{
    // The menu export creates a wizard of its own, so the fixture's is removed first.
    wizard.reset();
    const QString rows[] = {QStringLiteral("1, 'S235JR', 10.5, '2024-03-15 00:00:00', 'Baustahl'")};
    insertRows({rows[0]});
    // The query was opened in SetUp, before this row existed. Closing it drops that earlier
    // result, so the export has to read the table again.
    query->Close();
    TMenuItem item(QStringLiteral("MS Excel"));
    WhenModalShown(QStringLiteral("w_wiz_select_excel_field"), [](QWidget *w) {
        // The cast relies on the window name given to WhenModalShown, which belongs to this class.
        auto *wiz = static_cast<Tw_wiz_select_excel_field *>(w);
        // Item 0 is id. Removing it makes name the first exported column, which the workbook and
        // the stored choice are checked for below.
        wiz->SelectedList()->topLevelItem(0)->setSelected(true);
        wiz->RemoveCurrent();
        w->findChild<QPushButton *>(QStringLiteral("b_finish"))->click();
    });
    {
        // Keeps an OK ready for a message box during the export; the braces end the script
        // together with it.
        ScriptedMessageBoxes boxes({mbOK});
        ASSERT_TRUE(ExportDataSetByMenu(form.get(), query, &item));
    }
    // An ASSERT, because front() on an empty container is undefined.
    ASSERT_EQ(opened.size(), 1u);
    const QJsonObject book = readWorkbook(opened.front());
    // Row 0 holds the column captions and row 1 the first record. Column 0 is name because id was
    // taken out.
    EXPECT_EQ(cell(book, 0, 0).value(QStringLiteral("value")).toString(), QStringLiteral("name"));
    EXPECT_EQ(cell(book, 1, 0).value(QStringLiteral("value")).toString(), QStringLiteral("S235JR"));
    // The next export starts from the stored choice.
    auto again = std::make_unique<TutlExcelGenerator>();
    again->Setup(form.get(), query, 7, QStringLiteral("de"), egkExcel);
    again->PrepareExportDataSet();
    // This generator shares only the form and the query with the export. A selection that starts
    // with name instead of id therefore comes from the stored configuration.
    again->LoadFieldConfig(GetExcelWizardFileName(false));
    ASSERT_FALSE(again->SelectedFields.empty());
    EXPECT_EQ(again->SelectedFields.front()->FieldName(), QStringLiteral("name"));
    for (TField *f : again->SelectedFields)
        EXPECT_NE(f->FieldName(), QStringLiteral("id")) << "taken out in the wizard";
    // Cancelling the wizard exports nothing.
    WhenModalShown(QStringLiteral("w_wiz_select_excel_field"),
                   [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("b_cancel"))->click(); });
    EXPECT_FALSE(ExportDataSetByMenu(form.get(), query, &item));
    EXPECT_EQ(opened.size(), 1u);
}
TEST_F(ExcelWizardTest, EachItemShowsTheImageOfItsFieldsType)
{
    // Looks through both lists by column 1, the field name, since the caption in column 0 can be
    // edited. A field found in neither gives -1, which no expected image equals.
    auto image = [this](const char *name) {
        for (QTreeWidget *list : {wizard->SelectedList(), wizard->RestList()})
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(1) == QLatin1String(name)) {
                    EXPECT_FALSE(list->topLevelItem(i)->icon(0).isNull()) << name;
                    return list->topLevelItem(i)->data(0, Tw_wiz_select_excel_field::ImageRole).toInt();
                }
        return -1;
    };
    // The images follow the field type: 0 for numbers, 1 for booleans, 2 for dates and 3 for
    // texts.
    EXPECT_EQ(image("id"), 0);
    EXPECT_EQ(image("name"), 3);
    EXPECT_EQ(image("dicke"), 0);
    EXPECT_EQ(image("datum"), 2);
    EXPECT_EQ(image("bemerkung"), 3);
    TBooleanField flag;
    EXPECT_EQ(Tw_wiz_select_excel_field::TypeImage(&flag), 1);
    TkvcIntegerField yesNo;
    // The options outrank the class: an integer field marked as boolean gets image 1, and without
    // the option it falls back to 0.
    yesNo.SetkvcOptions(kfoBoolean);
    EXPECT_EQ(Tw_wiz_select_excel_field::TypeImage(&yesNo), 1);
    yesNo.SetkvcOptions({});
    EXPECT_EQ(Tw_wiz_select_excel_field::TypeImage(&yesNo), 0);
}

TEST_F(ExcelWizardTest, ADoubleClickOnAChosenColumnTogglesItsMarkUnlessLocked)
{
    wizard->resize(760, 460);
    wizard->show();
    QTreeWidget *sel = wizard->SelectedList();
    QTreeWidgetItem *name = sel->topLevelItem(1);
    // Press, release and the double click, as the window system delivers them.
    const auto doubleClick = [](QTreeWidget *list, QTreeWidgetItem *item) {
        const QPointF at = list->visualItemRect(item).center();
        const QPointF global = list->viewport()->mapToGlobal(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            // Qt expects the buttons still held after the event, so a release carries none
            // although the left button caused it.
            QMouseEvent event(type, at, global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &event);
        }
    };
    doubleClick(sel, name);
    TField *nameField = query->FieldByName(QStringLiteral("name"));
    EXPECT_TRUE(gen->IsMarked(nameField));
    // A mark adds 4 to the type's image: the text image 3 becomes 7, and the second double click
    // brings it back to 3.
    EXPECT_EQ(name->data(0, Tw_wiz_select_excel_field::ImageRole).toInt(), 3 + 4);
    EXPECT_EQ(name->text(0), QStringLiteral("name")) << "a double click opens no editor";
    EXPECT_EQ(nameField->Tag() & kFieldTagMarked, 0) << "the window's field keeps its tag";
    doubleClick(sel, name);
    EXPECT_FALSE(gen->IsMarked(nameField));
    EXPECT_EQ(name->data(0, Tw_wiz_select_excel_field::ImageRole).toInt(), 3);

    // A locked field and the remaining fields keep their mark.
    TField *idField = query->FieldByName(QStringLiteral("id"));
    // The wizard is already set up at this point, so the lock is looked up at the double click and
    // not when the lists are filled.
    idField->SetTag(kFieldTagMarkLocked);
    doubleClick(sel, sel->topLevelItem(0));
    EXPECT_FALSE(gen->IsMarked(idField));
    QTreeWidget *rest = wizard->RestList();
    doubleClick(rest, rest->topLevelItem(0));
    EXPECT_FALSE(gen->IsMarked(query->FieldByName(QStringLiteral("bemerkung"))));
}

TEST_F(ExcelWizardTest, TheBrowseButtonAsksForTheWorkbookAndFillsTheEdit)
{
    // Set up a second time on the same wizard, now with 0x20 added, which shows the file name
    // edit.
    wizard->SetupFor(gen.get(), 1 | 0x20);
    auto *edit = wizard->findChild<QLineEdit *>(QStringLiteral("fe_xlsfilename"));
    ASSERT_TRUE(edit->isVisibleTo(wizard.get()));
    auto *browse = wizard->findChild<QAction *>(QStringLiteral("act_xlsbrowse"));
    ASSERT_NE(browse, nullptr);
    // The quotes around a pasted path are taken off before the dialog gets it as its start name.
    edit->setText(QStringLiteral("\"/tmp/alt.xlsx\""));
    QString asked, filter, title;
    // Chosen without an extension, so that the ".xlsx" expected below can only have been added by
    // the wizard.
    const QString chosen = temp.file(QStringLiteral("liste"));
    TSaveDialog::setHandler([&](const TSaveDialog &d, QString &file) {
        asked = d.FileName;
        filter = d.Filter;
        title = d.Title;
        file = chosen;
        return true;
    });
    browse->trigger();
    EXPECT_EQ(asked, QStringLiteral("/tmp/alt.xlsx"));
    EXPECT_EQ(title, QStringLiteral("Excel-Dokument"));
    EXPECT_EQ(filter, QStringLiteral("Excel Arbeitsmappe|*.xlsx"));
    EXPECT_EQ(edit->text(), chosen + QStringLiteral(".xlsx"));
    // Cancelling the dialog leaves the edit as it was.
    TSaveDialog::setHandler([](const TSaveDialog &, QString &) { return false; });
    browse->trigger();
    // The handler is static and would outlive this test, so it is taken back before any other code
    // can open a save dialog.
    TSaveDialog::setHandler(nullptr);
    EXPECT_EQ(edit->text(), chosen + QStringLiteral(".xlsx"));
    WhenModalShown(QStringLiteral("w_wiz_select_excel_field"),
                   [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("b_finish"))->click(); });
    EXPECT_EQ(wizard->RunModal(), 0);
    // Finishing hands the text of the edit to the generator as the file to write.
    EXPECT_EQ(gen->SaveFileName, chosen + QStringLiteral(".xlsx"));
}

TEST_F(ExcelWizardTest, TheEnglishWizardSpeaksEnglish)
{
    wizard.reset();
    // The language is set before the wizard is created again. The generator was set up with "de"
    // and stays so, which shows that the window's texts follow the interface language and not the
    // generator's.
    SetCurrentLanguage(9);
    wizard.reset(CreateForm<Tw_wiz_select_excel_field>(nullptr));
    wizard->SetupFor(gen.get(), 1);
    EXPECT_EQ(wizard->Caption(), QStringLiteral("Excel wizard"));
    EXPECT_EQ(button("b_add")->text(), QStringLiteral("Add field"));
    EXPECT_EQ(button("b_finish")->text(), QStringLiteral("Finish"));
    EXPECT_EQ(wizard->RestList()->headerItem()->text(0), QStringLiteral("Excel column"));
    EXPECT_EQ(wizard->RestList()->headerItem()->text(1), QStringLiteral("Column"));
    // Skipped in a normal run; the variable holds the file name for a picture of the window.
    if (!qEnvironmentVariableIsEmpty("EXCEL_WIZARD_SHOT")) {
        // For a look at the window: with the save file, one column marked.
        wizard->SetupFor(gen.get(), 1 | 0x20);
        wizard->ToggleMark(wizard->SelectedList()->topLevelItem(1));
        wizard->show();
        QApplication::processEvents();
        wizard->grab().save(QString::fromLocal8Bit(qgetenv("EXCEL_WIZARD_SHOT")));
        const int hold = qEnvironmentVariableIntValue("EXCEL_WIZARD_HOLD_MS");
        // The timer starts inside the loop, so events are processed at least once even when the
        // hold time is unset and reads as 0. With 2000 the window stays for about two seconds.
        for (QElapsedTimer t; !t.isValid() || t.elapsed() < hold;) {
            if (!t.isValid())
                t.start();
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
}
