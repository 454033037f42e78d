// The framework's data check box, the data-control utilities and the data
// link for framework controls, on a real table.
#include "GridFixture.h"

#include "common/kvcDBCBox.h"
#include "common/utlDBCtrls.h"
#include "common/utlStdDataLink.h"
#include "platform/widgets/DBCtrls.h"

#include <QTest>

namespace {

// Binds framework data controls on the fixture's form to the shared source and query, then checks
// both sides: what the control shows and what the dataset holds or which state it is in. Each test
// opens the query first and then builds its controls, because the field-dependent helpers need a
// field to look at. User input is simulated with real mouse and key events, while the editable
// switches walk the widget tree from the form down. LinkedControl replaces a widget where only the
// events passed on by the data link matter.
class DBControlsTest : public GridFixture
{
protected:
    TkvcDBCBox *makeBox(QWidget *parent, const QString &field = QStringLiteral("aktiv"))
    {
        auto *box = new TkvcDBCBox(parent);
        box->setObjectName(QStringLiteral("cb_") + field);
        box->setDataSourceObject(source);
        box->setDataField(field);
        // Has to follow the data source and field, since the texts are chosen from the bound
        // field.
        SetCheckBoxValues(box);
        box->setText(QStringLiteral("aktiv"));
        box->setGeometry(10, 10, 120, 24);
        return box;
    }
    // Aims 8 pixels from the left edge at half the height, so a box from makeBox is hit at (8,
    // 12), on the square and not in the middle of the text.
    static void click(QWidget *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    // Reads the dataset's current record and not the box, so a value shows here before it is
    // posted. Null stands for the grayed state.
    QVariant aktiv() const { return query->FieldByName(QStringLiteral("aktiv"))->AsVariant(); }
};

TEST_F(DBControlsTest, CheckBoxWithGrayedCyclesUncheckedGrayedCheckedAndWritesAtOnce)
{
    query->Open(); // the first record has aktiv 0
    TkvcDBCBox *box = makeBox(form.get());
    box->SetAllowGrayed(true);
    form->show();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_EQ(box->ValueChecked(), QStringLiteral("1;true;on;wahr"));

    // Collects the state passed to the after event on each click, so the order of the cycle is
    // checked separately from the field's values.
    QList<Qt::CheckState> seen;
    box->kvcAfterToggle = [&](TkvcDBCBox *, Qt::CheckState s) {
        seen << s;
        return true;
    };
    // The record starts at 0, so the clicks write null, 1 and 0 in turn. The first one also puts
    // the dataset into edit state, with no Post or focus change needed.
    click(box);
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_TRUE(aktiv().isNull());
    click(box);
    EXPECT_EQ(aktiv().toInt(), 1);
    click(box);
    EXPECT_EQ(aktiv().toInt(), 0);
    EXPECT_EQ(seen, (QList<Qt::CheckState>{Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked}));
    query->Post();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
}

TEST_F(DBControlsTest, RefusedToggleChangesNothingAndSkipsTheAfterEvent)
{
    query->Open();
    TkvcDBCBox *box = makeBox(form.get());
    form->show();
    bool after = false;
    // Returning false vetoes the change. Grayed is not allowed here, so the first click asks for
    // exactly the refused step from unchecked to checked.
    box->kvcBeforeToggle = [](Qt::CheckState from, Qt::CheckState to) {
        return !(from == Qt::Unchecked && to == Qt::Checked);
    };
    box->kvcAfterToggle = [&](TkvcDBCBox *, Qt::CheckState) { return after = true; };
    click(box);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    // The veto has to come before the dataset is touched; otherwise a refused click would leave
    // the record in edit state.
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_FALSE(after);
}

TEST_F(DBControlsTest, SwitchedReadOnlyTheBoxIgnoresClicksWhileItsReadOnlyStaysOff)
{
    query->Open();
    TkvcDBCBox *box = makeBox(form.get());
    form->show();
    // With nullptr as the source the controls are not filtered by source. The switch is kept apart
    // from the box's own read-only property, which therefore still reads false while clicks have
    // no effect.
    SetDBControlsEditable(false, form.get(), nullptr);
    EXPECT_FALSE(box->readOnlyValue());
    click(box);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_EQ(query->State(), dsBrowse);
    SetDBControlsEditable(true, form.get(), nullptr);
    // The same click now writes 1, which shows that only the switch had blocked it.
    click(box);
    EXPECT_EQ(aktiv().toInt(), 1);
    query->Cancel();
}

TEST_F(DBControlsTest, CheckBoxValuesFollowTheFieldType)
{
    query->Open();
    // Lives on the stack with the form as parent. That works because it is destroyed before the
    // form and takes itself out of the form's child list.
    TDBCheckBox plain(form.get());
    plain.setDataSourceObject(source);
    plain.setDataField(QStringLiteral("aktiv"));
    // The first text of each list is the one written to the field; the others are only recognised
    // when reading. For this field that gives 1 and 0.
    SetCheckBoxValues(&plain);
    EXPECT_EQ(plain.ValueChecked(), QStringLiteral("1;true;on;wahr"));
    EXPECT_EQ(plain.ValueUnchecked(), QStringLiteral("0;false;off;falsch"));
    // The framework's integer field with its yes/no option writes the platform's texts.
    plain.setDataField(QStringLiteral("name"));
    TField *name = query->FieldByName(QStringLiteral("name"));
    // The class name property alone makes the field count as the framework's integer field. The
    // texts Wahr and Falsch then move to the front, and 1 and 0 go to the end as accepted values.
    name->setProperty("vclClassName", QStringLiteral("TkvcIntegerField"));
    SetCheckBoxValues(&plain);
    EXPECT_EQ(plain.ValueChecked(), QStringLiteral("Wahr;true;on;wahr;1"));
    EXPECT_EQ(plain.ValueUnchecked(), QStringLiteral("Falsch;false;off;falsch;0"));
}

TEST_F(DBControlsTest, WithADataSourceOnlyItsControlsAreSwitchedButChildrenAreStillVisited)
{
    query->Open();
    // A second source on the same dataset: controls must be told apart by their source, not by the
    // dataset behind it.
    TDataSource other;
    other.SetDataSet(query);
    auto *panel = new QWidget(form.get());
    auto *foreign = new TDBEdit(panel);
    foreign->setDataSourceObject(&other);
    foreign->setDataField(QStringLiteral("name"));
    // Sits below a panel that also holds a control of the other source, so the walk has to pass
    // two plain widgets to reach the matching controls.
    auto *inner = new QWidget(panel);
    auto *own = new TDBEdit(inner);
    own->setDataSourceObject(source);
    own->setDataField(QStringLiteral("name"));
    auto *memo = new TDBMemo(inner);
    memo->setDataSourceObject(source);
    memo->setDataField(QStringLiteral("bemerkung"));
    SetDBControlsEditable(false, form.get(), source, dceColors);
    EXPECT_FALSE(foreign->readOnlyValue());
    EXPECT_TRUE(own->readOnlyValue());
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(own->color(), clBtnFace);
    // Field by field: only the listed field stays editable.
    SetDBControlsEditableForFields(true, form.get(), source, {QStringLiteral("bemerkung")}, {});
    EXPECT_TRUE(own->readOnlyValue());
    EXPECT_FALSE(memo->isReadOnly());
}

TEST_F(DBControlsTest, SeveralSourcesInOneWalkEachControlTakesItsOwnSourcesState)
{
    query->Open();
    TDataSource other, untouched;
    other.SetDataSet(query);
    untouched.SetDataSet(query);
    auto *inner = new QWidget(form.get());
    // Takes the parent as an argument so that the edits can sit at different depths of the form.
    auto edit = [&](TDataSource *s, const char *field, QWidget *parent) {
        auto *e = new TDBEdit(parent);
        e->setDataSourceObject(s);
        e->setDataField(QLatin1String(field));
        return e;
    };
    TDBEdit *name = edit(source, "name", inner);
    auto *memo = new TDBMemo(inner);
    memo->setDataSourceObject(source);
    memo->setDataField(QStringLiteral("bemerkung"));
    TDBEdit *otherName = edit(&other, "name", form.get());
    TDBEdit *free = edit(&untouched, "name", form.get());
    // Set read-only beforehand, so a walk that wrongly touched it with an editable state would
    // show.
    free->setReadOnlyValue(true);

    struct Case
    {
        const char *what;
        // An entry holds the source, its editable state, whether to decide field by field, the
        // fields that stay editable and the excluded ones.
        std::vector<TDBControlsEditable> sources;
        bool nameReadOnly, memoReadOnly, otherReadOnly;
    };
    // In the second case only bemerkung is listed, so the memo is editable and name is not, while
    // the other source is editable as a whole. In the third, source comes first with true and then
    // with false, and false holds.
    const Case cases[] = {
        {"each source its own state", {{source, true, false, {}, {}}, {&other, false, false, {}, {}}}, false, false,
         true},
        {"field by field for one source",
         {{source, true, true, {QStringLiteral("bemerkung")}, {}}, {&other, true, false, {}, {}}},
         true,
         false,
         false},
        {"the later entry of a source holds",
         {{source, true, false, {}, {}}, {&other, true, false, {}, {}}, {source, false, false, {}, {}}},
         true,
         true,
         false},
    };
    // The controls are not reset between cases, so both directions are covered: otherName goes
    // from read-only in the first case back to editable in the second.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetDBControlsEditableBySource(form.get(), c.sources);
        EXPECT_EQ(name->readOnlyValue(), c.nameReadOnly);
        EXPECT_EQ(memo->isReadOnly(), c.memoReadOnly);
        EXPECT_EQ(otherName->readOnlyValue(), c.otherReadOnly);
        // A control of a source not named stays as it was.
        EXPECT_TRUE(free->readOnlyValue());
    }
}

TEST_F(DBControlsTest, IsFieldEditableRules)
{
    query->Open();
    TField *name = query->FieldByName(QStringLiteral("name"));
    // Without a field there is nothing to protect, so the answer is true even though editing is
    // off.
    EXPECT_TRUE(IsFieldEditable(nullptr, false, {}, {}));
    EXPECT_FALSE(IsFieldEditable(name, false, {}, {}));
    EXPECT_TRUE(IsFieldEditable(name, true, {}, {}));
    EXPECT_FALSE(IsFieldEditable(name, true, {QStringLiteral("dicke")}, {}));
    // Names are compared without regard to case, and a field in both lists is editable: the first
    // list wins over the second.
    EXPECT_TRUE(IsFieldEditable(name, true, {QStringLiteral("NAME")}, {QStringLiteral("name")}));
    EXPECT_FALSE(IsFieldEditable(name, true, {}, {QStringLiteral("name")}));
}

TEST_F(DBControlsTest, RadioGroupValuesFromTheFirstValue)
{
    query->Open();
    TDBRadioGroup group(form.get());
    group.setDataSourceObject(source);
    group.setDataField(QStringLiteral("aktiv"));
    group.SetItems({QStringLiteral("Ja"), QStringLiteral("Nein")});
    struct Case
    {
        QStringList values;
        QStringList expected;
    };
    // The first value decides the order: F before T becomes 0 before 1. Texts that are not known
    // as yes or no, such as Ja and Nein, leave the values empty.
    const Case cases[] = {
        {{QStringLiteral("wahr"), QStringLiteral("falsch")}, {QStringLiteral("1"), QStringLiteral("0")}},
        {{QStringLiteral("F"), QStringLiteral("T")}, {QStringLiteral("0"), QStringLiteral("1")}},
        {{QStringLiteral("Ja"), QStringLiteral("Nein")}, {}},
    };
    for (const Case &c : cases) {
        group.SetValues(c.values);
        SetRadioGroupValues(&group);
        EXPECT_EQ(group.Values(), c.expected) << c.values.join(QLatin1Char(',')).toStdString();
    }
    // The last case left the values empty, so they are set again. The record's 0 matches the
    // second value, hence index 1.
    group.SetValues({QStringLiteral("1"), QStringLiteral("0")});
    EXPECT_EQ(group.ItemIndex(), 1); // aktiv 0
    group.setReadOnlyValue(true);
    // Would choose the value 1 and start an edit if the group were not read-only.
    group.ClickItem(0);
    EXPECT_EQ(query->State(), dsBrowse);
}

TEST_F(DBControlsTest, FlushDBEditsCommitsTypedTextAndPassesAFieldErrorOn)
{
    query->Open();
    auto *edit = new TDBEdit(form.get());
    edit->setDataSourceObject(source);
    edit->setDataField(QStringLiteral("dicke"));
    form->show();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7,5"));
    // The typed text is still only in the edit, which keeps the focus. Flushing moves it into the
    // field, where 7,5 with a decimal comma is read as 7.5.
    FlushDBEdits(form.get(), source);
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("dicke"))->AsFloat(), 7.5);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("keine Zahl"));
    EXPECT_ANY_THROW(FlushDBEdits(form.get(), source));
    // After the failed conversion the edit keeps its text, marked as modified and selected, so the
    // user can correct it by typing over it.
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("keine Zahl"));
    query->Cancel();
}

// A control on the framework's data link that records what reaches it.
class LinkedControl : public QObject, public TkvcStdDataLinkInterface
{
public:
    LinkedControl() : link(this) {}
    ~LinkedControl() override
    {
        // Detaching has to happen in the destructor's body: link is declared before calls and
        // handle and so is destroyed after them, and a late event would otherwise append to a list
        // that is gone.
        link.ControlDestroying();
        link.SetDataSource(nullptr);
    }
    void ActiveChanged() override { calls << QStringLiteral("active"); }
    void DataSetChanged() override { calls << QStringLiteral("changed"); }
    void DataSetScrolled(int) override { calls << QStringLiteral("scrolled"); }
    void EditingChanged() override { calls << QStringLiteral("editing"); }
    void LayoutChanged() override { calls << QStringLiteral("layout"); }
    void RecordChanged(TField *) override { calls << QStringLiteral("record"); }
    void UpdateData() override {}
    void FocusControl(TField **) override {}
    // Is asked before the matching callback. Setting handled to true suppresses that callback, as
    // the scroll case in the next test shows.
    void DataEvent(TDataEvent event, qintptr, bool &handled) override
    {
        handled = handle.contains(event);
        if (event == deDataSetScroll && throwOnScroll)
            throw std::runtime_error("fault in the control");
    }
    TkvcStdDataLink link;
    QStringList calls;
    QList<TDataEvent> handle;
    bool throwOnScroll = false;
};

TEST_F(DBControlsTest, DataLinkHandsEventsToTheControlUnlessItHandlesThem)
{
    query->Open();
    LinkedControl control;
    control.link.SetDataSource(source);
    // Attaching to a dataset that is already open reports the active change once and nothing else.
    EXPECT_EQ(control.calls, QStringList{QStringLiteral("active")});
    control.calls.clear();
    query->Next();
    EXPECT_TRUE(control.calls.contains(QStringLiteral("scrolled")));
    control.calls.clear();
    control.handle = {deDataSetScroll};
    query->Next();
    EXPECT_FALSE(control.calls.contains(QStringLiteral("scrolled")));
    // A fault of the control never reaches the dataset.
    control.handle.clear();
    control.throwOnScroll = true;
    EXPECT_NO_THROW(query->Next());
    // The link must leave its event state even when the control throws, or it would seem to be
    // inside an event from then on.
    EXPECT_FALSE(control.link.InEvent());
}

TEST_F(DBControlsTest, DestroyedControlGetsNoFurtherEvents)
{
    query->Open();
    auto *control = new LinkedControl;
    control->link.SetDataSource(source);
    QStringList *calls = &control->calls;
    Q_UNUSED(calls);
    delete control; // its destructor detaches while the dataset stays open
    // Closing notifies whatever is still attached, so a link left behind would call into the
    // deleted control.
    EXPECT_NO_THROW(query->Close());
}

} // namespace
