// The shared context menu with its filter and edit items, and the filter
// dialog opened on the current field.
#include "GridFixture.h"

#include "common/utlEditMenuHandler.h"
#include "common/utlOpenFilterDlg.h"
#include "common/utlStdGrid.h"
#include "common/utlStdPopupMenu.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/PackControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the shared popup menu and the filter dialog against an open query and checks both from
// the outside. SetUp gives three fields labels that differ from their names and binds an edit and
// a memo to two of them. The menu tests hand a control to PreparePopup and then read the items by
// index, so the item order is part of what they rely on. The dialog tests register a handler with
// WhenModalShown before the call that opens the dialog, because that call does not return until
// the handler has closed it. Records are counted afterwards to see what the filter did.
class PopupFilterTest : public GridFixture
{
protected:
    // The query is opened first so that the labels go to the fields it then holds. The labels
    // matter to the tests below: a field whose label equals its name gets the general menu caption
    // and is not offered in the dialog.
    void SetUp() override
    {
        GridFixture::SetUp();
        query->Open();
        query->FieldByName(QStringLiteral("name"))->SetDisplayLabel(QStringLiteral("Bezeichnung"));
        query->FieldByName(QStringLiteral("dicke"))->SetDisplayLabel(QStringLiteral("Dicke"));
        query->FieldByName(QStringLiteral("bemerkung"))->SetDisplayLabel(QStringLiteral("Bemerkung"));
        edit = new TDBEdit(form.get());
        edit->setObjectName(QStringLiteral("ed_name"));
        edit->setDataSourceObject(source);
        edit->setDataField(QStringLiteral("name"));
        memo = new TDBMemo(form.get());
        memo->setObjectName(QStringLiteral("mm_bemerkung"));
        memo->setDataSourceObject(source);
        memo->setDataField(QStringLiteral("bemerkung"));
        menu = GetStdPopupMenu();
    }
    // Indexes follow the full item list, hidden items included: 0 filter, 1 separator, 2 undo, 3
    // cut, 4 copy, 5 paste, 6 delete, 7 select all.
    QAction *item(int i) const { return menu->Items().at(i); }
    // Separators come out as "-", so one list comparison covers texts, order and the place of the
    // separator.
    QStringList visibleTexts() const
    {
        QStringList out;
        for (QAction *a : menu->Items())
            if (a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    TDBEdit *edit = nullptr;
    TDBMemo *memo = nullptr;
    TPopupMenu *menu = nullptr;
};

TEST_F(PopupFilterTest, MenuShowsTheFilterItemASeparatorAndTheEditItemsForABoundEdit)
{
    // An assertion that stops the test, since the item() calls with indexes up to 7 would
    // otherwise reach past the end of a shorter list.
    ASSERT_EQ(menu->Items().size(), 8);
    menu->PreparePopup(edit);
    EXPECT_EQ(visibleTexts(),
              (QStringList{QStringLiteral("Filter über Bezeichnung"), QStringLiteral("-"), QStringLiteral("Rückgängig"),
                           QStringLiteral("Ausschneiden"), QStringLiteral("Kopieren"), QStringLiteral("Einfügen"),
                           QStringLiteral("Löschen"), QStringLiteral("Alles markieren")}));
    EXPECT_EQ(item(4)->objectName(), QStringLiteral("pmi_edit_copy"));

    // A memo field hides the filter item; a control that is no edit hides the edit group and its separator.
    menu->PreparePopup(memo);
    // The separator goes with the edit group, not with the filter item: for the memo item 0 is
    // gone while item 1 stays.
    EXPECT_FALSE(item(0)->isVisible());
    EXPECT_TRUE(item(1)->isVisible());
    QCheckBox plain(form.get());
    menu->PreparePopup(&plain);
    EXPECT_TRUE(visibleTexts().isEmpty());

    // A field whose label is its name keeps the general caption.
    query->FieldByName(QStringLiteral("name"))->SetDisplayLabel(QString());
    menu->PreparePopup(edit);
    EXPECT_EQ(item(0)->text(), QStringLiteral("Filter über aktuelles Felds"));
    EXPECT_TRUE(item(0)->isVisible());
}

// Cut, paste and delete need a field that may be changed, so auto edit off and read-only both
// disable them. Copy and select all need just some text. With an empty text the picture turns
// round: paste is the one item of the five left enabled.
TEST_F(PopupFilterTest, EditItemsFollowTextReadOnlyAndAutoEdit)
{
    struct Case
    {
        const char *what;
        bool autoEdit;
        bool readOnly;
        bool empty;
        // Expected enabled state of items 3 to 7, in that order.
        bool cut, copy, paste, del, all;
    };
    const Case cases[] = {
        {"editable", true, false, false, true, true, true, true, true},
        {"auto edit off", false, false, false, false, true, false, false, true},
        {"read-only", true, true, false, false, true, false, false, true},
        {"empty", true, false, true, false, false, true, false, false},
    };
    for (const Case &c : cases) {
        // Leaves an edit state the case before may have started; on a row still being edited,
        // "auto edit off" could look editable.
        query->Cancel();
        source->SetAutoEdit(c.autoEdit);
        edit->setReadOnlyValue(c.readOnly);
        if (c.empty)
            edit->setText(QString());
        else
            edit->setText(QStringLiteral("Kehlnaht"));
        menu->PreparePopup(edit);
        EXPECT_FALSE(item(2)->isEnabled()) << c.what; // nothing to undo
        EXPECT_EQ(item(3)->isEnabled(), c.cut) << c.what;
        EXPECT_EQ(item(4)->isEnabled(), c.copy) << c.what;
        EXPECT_EQ(item(5)->isEnabled(), c.paste) << c.what;
        EXPECT_EQ(item(6)->isEnabled(), c.del) << c.what;
        EXPECT_EQ(item(7)->isEnabled(), c.all) << c.what;
    }
}

// Three characters of "Stumpfnaht" are selected, yet the delete item empties the whole text. The
// line edit has no data source, so the edit items are shown to work for unbound edits too.
TEST_F(PopupFilterTest, DeleteEmptiesTheWholeTextAndLanguageSwitchRecaptions)
{
    QLineEdit line(form.get());
    line.setText(QStringLiteral("Stumpfnaht"));
    line.setSelection(0, 3);
    menu->PreparePopup(&line);
    item(6)->trigger();
    EXPECT_EQ(line.text(), QString());

    // Language 9 brings the English captions. The items are recaptioned by the second call,
    // without another PreparePopup.
    SetCurrentLanguage(9);
    TranslateStdPopupMenu();
    EXPECT_EQ(item(0)->text(), QStringLiteral("Filter on current field"));
    EXPECT_EQ(item(7)->text(), QStringLiteral("Select all"));
}

TEST_F(PopupFilterTest, AssignGivesTheMenuOnlyToControlsOfTheOwnerWithoutOne)
{
    auto *panel = new TPanel(form.get());
    panel->setObjectName(QStringLiteral("pnl_kopf"));
    auto *inPanel = new QLineEdit(panel);
    inPanel->setObjectName(QStringLiteral("ed_panel"));
    // Makes the panel the owner of this edit. It still lies inside the form as a widget, but
    // AssignStdPopupMenu goes by owner and must pass it by.
    inPanel->setProperty("Owner", QVariant::fromValue<QObject *>(panel));
    auto *own = new TPopupMenu(form.get());
    auto *withMenu = new QLineEdit(form.get());
    withMenu->setObjectName(QStringLiteral("ed_own"));
    SetPopupMenu(withMenu, own);
    AssignStdPopupMenu(form.get());
    EXPECT_EQ(PopupMenuOf(edit), menu);
    EXPECT_EQ(PopupMenuOf(grid), menu);
    EXPECT_EQ(PopupMenuOf(panel), nullptr);
    EXPECT_EQ(PopupMenuOf(inPanel), nullptr);
    EXPECT_EQ(PopupMenuOf(withMenu), own);

    // The count is taken before the repeated registration. That it stays the same shows both that
    // the handler was registered already and that a duplicate is not added.
    const int count = PopupMenuHandlerCount();
    RegisterPopupMenuHandler(&MakePopupMenuHandler<TkvcEditPopupMenuHandler>);
    EXPECT_EQ(PopupMenuHandlerCount(), count);
}

// The typed value holds an apostrophe and is in lower case, yet must find "O'Brien-Naht". It
// therefore has to reach the condition as a quoted value, matched without regard to case and
// against part of the text.
TEST_F(PopupFilterTest, RightClickOnAHookedEditFiltersOnItsFieldWithTheTypedValueAsAValue)
{
    TkvcFramework framework;
    framework.Options |= fwOpenFilterDlgOnRightClick;
    form->show();
    HookFilterMouseDown(form.get());

    // With Ctrl held nothing opens.
    QTest::mouseClick(edit, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(FindFilterDialog(query), nullptr);

    // Filled inside the modal handler and compared after the click has returned, so it is declared
    // outside the lambda that captures it.
    QStringList offered;
    WhenModalShown(QStringLiteral("wwFilterDlg"), [&](QWidget *dlg) {
        auto *fields = dlg->findChild<QListWidget *>(QStringLiteral("lbFields"));
        for (int i = 0; i < fields->count(); ++i)
            offered << fields->item(i)->text();
        EXPECT_EQ(fields->currentItem()->text(), QStringLiteral("Bezeichnung"));
        QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("edValue")), QStringLiteral("o'brien"));
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    QTest::mouseClick(edit, Qt::RightButton);
    // Only fields whose label differs from their name are offered.
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("Bezeichnung"), QStringLiteral("Dicke"), QStringLiteral("Bemerkung")}));
    EXPECT_EQ(query->RecordCount(), 1);
    EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("O'Brien-Naht"));
    EXPECT_EQ(CountRecords(query), 1);

    // The dialog is reused; cancelling leaves the filter as it was.
    TwwFilterDialog *dialog = FindFilterDialog(query);
    ASSERT_NE(dialog, nullptr);
    WhenModalShown(QStringLiteral("wwFilterDlg"), [](QWidget *dlg) {
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    // Returning the same pointer shows that the query keeps one dialog, even when it is opened on
    // another field.
    EXPECT_EQ(OpenFilterDialog(source, QStringLiteral("dicke")), dialog);
    EXPECT_EQ(query->RecordCount(), 1);

    // Closing the window writes the criteria; removing the filter shows all records again.
    SaveFilterDialog(query);
    // The entry is stored under the field name "name", while its text begins with the label
    // "Bezeichnung". The typed value stands in it as typed, with a single apostrophe.
    QString saved;
    ASSERT_TRUE(ReadPrgStateStr(FilterSettingsKey(query), QStringLiteral("name"), saved));
    EXPECT_EQ(saved, QStringLiteral("Bezeichnung,s,o'brien,,,0,0"));
    RemoveFilter(query);
    EXPECT_EQ(query->RecordCount(), 5);
    // Saving without a criterion deletes the stored entry, so the removed filter cannot come back
    // from the settings.
    SaveFilterDialog(query);
    EXPECT_FALSE(ReadPrgStateStr(FilterSettingsKey(query), QStringLiteral("name"), saved));
}

// Uses a query of its own, which has no dialog yet. The first opening must report create and show
// together, the second show alone, because the dialog is kept after cancelling.
TEST_F(PopupFilterTest, BeforeShowProcedureLearnsWhetherTheDialogWasJustCreated)
{
    auto *parts = new TmmADOQuery(form.get());
    parts->setObjectName(QStringLiteral("wqry_parts"));
    parts->SetConnection(conn.get());
    parts->SetSelectList(QStringLiteral("SELECT id, name"));
    parts->SetFrom(QStringLiteral("qs_naht"));
    QList<TkvcBeforeFilterShowContext> contexts;
    parts->SetkvcBeforeFilterShowProc([&](TDataSet *, TComponent *dialog, TkvcBeforeFilterShowContext context) {
        EXPECT_NE(qobject_cast<TwwFilterDialog *>(dialog), nullptr);
        contexts << context;
    });
    TDataSource partsSource;
    partsSource.SetDataSet(parts);
    parts->Open();
    for (int i = 0; i < 2; ++i) {
        WhenModalShown(QStringLiteral("wwFilterDlg"), [](QWidget *dlg) {
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        OpenFilterDialog(&partsSource, QStringLiteral("name"));
    }
    ASSERT_EQ(contexts.size(), 2);
    EXPECT_EQ(contexts[0], TkvcBeforeFilterShowContext(kqbCreate | kqbShow));
    EXPECT_EQ(contexts[1], TkvcBeforeFilterShowContext(kqbShow));
}

TEST_F(PopupFilterTest, OfferedFieldsCarryTheirTranslatedLabelsAndFollowALanguageSwitch)
{
    form->setProperty("vclClassName", QStringLiteral("TNahtForm"));
    query->FieldByName(QStringLiteral("name"))->setObjectName(QStringLiteral("fld_name"));
    // A category lookup field without an entry of its own takes that of its base name.
    query->FieldByName(QStringLiteral("dicke"))->setObjectName(QStringLiteral("fld_kat_CAT"));
    WhenModalShown(QStringLiteral("wwFilterDlg"), [](QWidget *dlg) {
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    TwwFilterDialog *dialog = OpenFilterDialog(source, QStringLiteral("name"));
    ASSERT_NE(dialog, nullptr);
    // Entries have the form "field;label". The field "bemerkung" appears without a label part, as
    // no translated label was found for it, although its display label is set.
    EXPECT_EQ(dialog->SelectedFields, (QStringList{QStringLiteral("name;Nahtname"), QStringLiteral("dicke;Kategorie"),
                                                   QStringLiteral("bemerkung")}));
    SetCurrentLanguage(9);
    // The existing dialog is brought up to date in place; its list is read again without opening
    // it.
    UpdateFilterDialogFields(form.get());
    EXPECT_EQ(dialog->SelectedFields.first(), QStringLiteral("name;Seam name"));
    menu->PreparePopup(edit);
    EXPECT_EQ(item(0)->text(), QStringLiteral("Filter on Seam name field"));
}

// The dialog is used without being shown. The bounds 7 and "8,5" (decimal comma) select
// thicknesses 7 and 8, so the lower bound is inclusive. NonMatching turns the same criterion
// round: 5 records less 2 leaves 3.
TEST_F(PopupFilterTest, FilterByRangeOnANumberField)
{
    TwwFilterDialog dialog(query);
    dialog.SetDataSource(source);
    TwwFieldFilter c;
    c.FieldName = QStringLiteral("dicke");
    c.MatchType = fdMatchRange;
    c.MinValue = QStringLiteral("7");
    c.MaxValue = QStringLiteral("8,5");
    dialog.FieldInfo().push_back(c);
    dialog.ApplyFilter();
    EXPECT_EQ(query->RecordCount(), 2); // 8 and 7
    dialog.FieldInfo()[0].NonMatching = true;
    dialog.ApplyFilter();
    EXPECT_EQ(query->RecordCount(), 3);
}

} // namespace
