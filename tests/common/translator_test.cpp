// Translation of windows from their translation tables: the three encodings
// of a table, empty and missing texts, the standard controls' properties, the
// pack plug-ins, TranslateText and the collection of missing keys.
#include "CommonFixture.h"
#include "common/utlStdForm.h"
#include "common/utlTranslatorLngXMLRes.h"
#include "common/utlTranslatorPacks.h"
#include "common/utlTranslatorStd.h"
#include "common/utlTranslatorTQR.h"
#include "common/utlTranslatorTkvc.h"
#include "common/utlTranslatorTww.h"
#include "common2/core/utlStdLib.h"
#include "platform/data/DBClient.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/PackControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
// A dialog with one control of each kind the tables name.
class TTestForm : public TkvcEachForm
{
public:
    // The given name goes into vclClassName, and the tests use it to pick a translation table, so
    // one C++ class can stand for several windows. The constructor makes no controls; that is left
    // to LoadResource.
    explicit TTestForm(const QString &className)
    {
        setProperty("vclClassName", className);
        setObjectName(QStringLiteral("TestForm"));
    }

    // The pointers stay null until LoadResource has run. They own nothing: each control, action,
    // dataset and field hangs on the form or on one of its children and goes with it.
    QLabel *Label1 = nullptr, *lblEmptyEn = nullptr, *lblEmptyDesign = nullptr;
    QPushButton *btnSave = nullptr, *btnQuote = nullptr;
    TPanel *Panel1 = nullptr;
    QCheckBox *chkActive = nullptr;
    QGroupBox *rgKind = nullptr;
    QRadioButton *rbFirst = nullptr, *rbSecond = nullptr;
    QComboBox *cbChoice = nullptr;
    QTabWidget *pages = nullptr;
    QWidget *tab_List = nullptr;
    QTreeWidget *lvItems = nullptr;
    QMenu *mnu_File = nullptr;
    QAction *mnu_File_Close = nullptr, *separator = nullptr;
    QPlainTextEdit *memNotes = nullptr;
    TfcBitBtn *fcApply = nullptr;
    TRxLabel *rxSize = nullptr;
    QLineEdit *edtName = nullptr;
    TClientDataSet *wqry_Data = nullptr;
    TField *fldName = nullptr, *fldKey = nullptr, *fldLookup = nullptr;

protected:
    // Without a parent the new control becomes a child of the form and is put into the form's
    // layout. With a parent it is only created and named, and the caller has to place it, as is
    // done for the radio buttons and the list on the tab page.
    template <class W> W *add(const char *name, QWidget *parent = nullptr)
    {
        W *w = new W(parent ? parent : this);
        w->setObjectName(QLatin1String(name));
        if (!parent)
            layout()->addWidget(w);
        return w;
    }

    void LoadResource() override
    {
        // The layout has to come first, because add() calls layout()->addWidget() for each control
        // made without a parent and would otherwise dereference a null layout.
        new QVBoxLayout(this);
        SetCaption(QStringLiteral("Testfenster"));
        auto *bar = add<QMenuBar>("MainMenu");
        mnu_File = bar->addMenu(QStringLiteral("Datei"));
        mnu_File->setObjectName(QStringLiteral("mnu_File"));
        mnu_File_Close = new QAction(QStringLiteral("Schließen"), this);
        mnu_File_Close->setObjectName(QStringLiteral("mnu_File_Close"));
        separator = new QAction(this);
        separator->setSeparator(true);
        separator->setObjectName(QStringLiteral("mnu_Sep1"));
        mnu_File->addAction(mnu_File_Close);
        mnu_File->addAction(separator);
        Label1 = add<QLabel>("Label1");
        Label1->setText(QStringLiteral("Bezeichnung"));
        lblEmptyEn = add<QLabel>("lblEmptyEn");
        lblEmptyEn->setText(QStringLiteral("Nur deutsch"));
        // No setText follows here. This label is the case of an empty design text, while
        // lblEmptyEn above has a German text and serves the case of an empty English one.
        lblEmptyDesign = add<QLabel>("lblEmptyDesign");
        btnSave = add<QPushButton>("btnSave");
        btnSave->setText(QStringLiteral("Speichern"));
        btnSave->setToolTip(QStringLiteral("Datensatz speichern"));
        btnQuote = add<QPushButton>("btnQuote");
        btnQuote->setText(QStringLiteral("Jetzt nicht"));
        Panel1 = add<TPanel>("Panel1");
        // Caption and object name are equal on purpose, so that the caption counts as a
        // placeholder and not as text. The hint differs from the name and still has to be
        // translated.
        Panel1->setCaption(QStringLiteral("Panel1"));
        Panel1->setToolTip(QStringLiteral("Hinweis"));
        chkActive = add<QCheckBox>("chkActive");
        chkActive->setText(QStringLiteral("Aktiv"));
        rgKind = add<QGroupBox>("rgKind");
        // The group has its texts in two places, the title of the box and the text of each button
        // inside it. The buttons are children of the box, so they are reached only by going
        // through it.
        rgKind->setProperty("vclClassName", QStringLiteral("TRadioGroup"));
        rgKind->setTitle(QStringLiteral("Art"));
        auto *rgLayout = new QVBoxLayout(rgKind);
        rbFirst = add<QRadioButton>("rbFirst", rgKind);
        rbFirst->setText(QStringLiteral("Erste"));
        rbSecond = add<QRadioButton>("rbSecond", rgKind);
        rbSecond->setText(QStringLiteral("Zweite"));
        rgLayout->addWidget(rbFirst);
        rgLayout->addWidget(rbSecond);
        cbChoice = add<QComboBox>("cbChoice");
        cbChoice->addItems({QStringLiteral("Eins"), QStringLiteral("Zwei")});
        pages = add<QTabWidget>("pcMain");
        // The page is created without a parent, since addTab makes the tab widget its owner. Its
        // object name is set apart from the tab's title: the name belongs to the page, the title
        // is kept by the tab widget.
        tab_List = new QWidget;
        tab_List->setObjectName(QStringLiteral("tab_List"));
        pages->addTab(tab_List, QStringLiteral("Liste"));
        // A control on a page is reached through its parents.
        auto *onPage = new QVBoxLayout(tab_List);
        lvItems = add<QTreeWidget>("lvItems", tab_List);
        lvItems->setHeaderLabels({QStringLiteral("Spalte"), QStringLiteral("Zweite Spalte")});
        onPage->addWidget(lvItems);
        memNotes = add<QPlainTextEdit>("memNotes");
        memNotes->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
        fcApply = add<TfcBitBtn>("fcApply");
        fcApply->setCaption(QStringLiteral("Übernehmen"));
        rxSize = add<TRxLabel>("rxSize");
        rxSize->setCaption(QStringLiteral("Größe"));
        edtName = add<QLineEdit>("edtName");
        edtName->setText(QStringLiteral("Vorgabe"));
        // A dataset owned by the window, with a category lookup field.
        wqry_Data = new TClientDataSet(this);
        wqry_Data->setObjectName(QStringLiteral("wqry_Data"));
        // Makes a field with the form as its owner and ties it to wqry_Data. Name and kind are set
        // before the field joins the dataset. No display label is given, so a label that differs
        // from the field name later must come from the translation.
        const auto field = [this](TFieldType type, const char *name, TFieldKind kind) {
            TField *f = CreateFieldOfType(type, this);
            f->SetFieldName(QLatin1String(name));
            f->SetFieldKind(kind);
            f->SetDataSet(wqry_Data);
            return f;
        };
        fldName = field(ftString, "NAME", fkData);
        fldKey = field(ftString, "WERKSTOFF", fkData);
        fldLookup = field(ftString, "WERKSTOFF_CAT", fkLookup);
        // This ties the lookup field to the key field it stands for. With it the test can tell the
        // two labels apart: WERKSTOFF_CAT becomes "Material", WERKSTOFF keeps its own name.
        fldLookup->SetLookupKeyFields(QStringLiteral("WERKSTOFF"));
    }
};

class TranslatorTest : public CommonFixture
{
protected:
    // Hands out the registered translator as its concrete class, which the tests use to set and
    // read the capture folder. Tests that merely translate ask GetTranslator for the interface
    // themselves.
    TkvcLngXmlResourceTranslator *translator()
    {
        IKvcTranslator *t = nullptr;
        EXPECT_TRUE(GetTranslator(t));
        return dynamic_cast<TkvcLngXmlResourceTranslator *>(t);
    }
};

struct Shown
{
    // The order of these members is binding, because shownTexts fills them by position. They are
    // all QString, so a member inserted or moved on one side only would still compile and then
    // compare the wrong texts.
    QString caption, label, button, hint, quote, panel, panelHint, emptyEn, emptyDesign, check, radioTitle, radio1,
        radio2, combo2, tab, column1, menu, menuItem, memo, fc, rx, edit, field, keyField, lookupField;
};

// Takes copies of the texts as they are at this moment. After a change of language it has to be
// called again; an older Shown keeps the earlier texts. Lists are sampled at one place each: the
// second combo entry, the first tab and the first column.
Shown shownTexts(TTestForm &f)
{
    return Shown{f.Caption(),
                 f.Label1->text(),
                 f.btnSave->text(),
                 f.btnSave->toolTip(),
                 f.btnQuote->text(),
                 f.Panel1->caption(),
                 f.Panel1->toolTip(),
                 f.lblEmptyEn->text(),
                 f.lblEmptyDesign->text(),
                 f.chkActive->text(),
                 f.rgKind->title(),
                 f.rbFirst->text(),
                 f.rbSecond->text(),
                 f.cbChoice->itemText(1),
                 f.pages->tabText(0),
                 f.lvItems->headerItem()->text(0),
                 f.mnu_File->title(),
                 f.mnu_File_Close->text(),
                 f.memNotes->toPlainText(),
                 f.fcApply->caption(),
                 f.rxSize->caption(),
                 f.edtName->text(),
                 f.fldName->DisplayLabel(),
                 f.fldKey->DisplayLabel(),
                 f.fldLookup->DisplayLabel()};
}
}

// The three class names lead to three tables with the same content, so one set of expectations
// serves them all, and SCOPED_TRACE tells which one failed.
TEST_F(TranslatorTest, EveryEncodingOfATableGivesTheSameEnglishWindow)
{
    for (const char *cls : {"TTestFormU8", "TTestFormLE", "TTestFormBE"}) {
        SCOPED_TRACE(cls);
        // The language is set before the form is created, so the form comes up in English without
        // a call of its own SetLanguage. The check of Language() below confirms that it took the
        // setting over.
        SetCurrentLanguage(9);
        std::unique_ptr<TTestForm> form(CreateForm<TTestForm>(QString::fromLatin1(cls)));
        EXPECT_EQ(form->Language(), 9);
        const Shown s = shownTexts(*form);
        EXPECT_EQ(s.caption, "Test window");
        EXPECT_EQ(s.label, "Description");
        EXPECT_EQ(s.button, "Save");
        EXPECT_EQ(s.hint, "Save the record");
        EXPECT_EQ(s.quote, "Don't");
        // A panel showing its own Name is not looked up; its hint is.
        EXPECT_EQ(s.panel, "Panel1");
        EXPECT_EQ(s.panelHint, "Panel hint");
        // An empty English text keeps the German one.
        EXPECT_EQ(s.emptyEn, "Nur deutsch");
        // An empty design text is never translated.
        EXPECT_EQ(s.emptyDesign, "");
        EXPECT_EQ(s.check, "Active");
        EXPECT_EQ(s.radioTitle, "Kind");
        EXPECT_EQ(s.radio1, "First");
        // The second button stays German although the title and the first button of the same group
        // are translated. Each text is decided by itself, and one without a translation does not
        // hold back its neighbours.
        EXPECT_EQ(s.radio2, "Zweite");
        EXPECT_EQ(s.combo2, "Two");
        EXPECT_EQ(s.tab, "List");
        EXPECT_EQ(s.column1, "Column");
        EXPECT_EQ(s.menu, "File");
        EXPECT_EQ(s.menuItem, "Close");
        // A memo is translated as one text with its line breaks, so both lines have to arrive and
        // in the same order.
        EXPECT_EQ(s.memo, "Line 1\nLine 2");
        EXPECT_EQ(s.fc, "Apply");
        EXPECT_EQ(s.rx, "Size");
        EXPECT_EQ(s.edit, "Default");
        // Field labels; the lookup field's key field keeps its own.
        EXPECT_EQ(s.field, "Name (en)");
        EXPECT_EQ(s.keyField, "WERKSTOFF");
        EXPECT_EQ(s.lookupField, "Material");

        // Back to German: the German texts of the table return.
        form->SetLanguage(7);
        const Shown g = shownTexts(*form);
        EXPECT_EQ(g.caption, "Testfenster");
        EXPECT_EQ(g.label, "Bezeichnung");
        EXPECT_EQ(g.hint, "Datensatz speichern");
        EXPECT_EQ(g.menuItem, "Schließen");
        EXPECT_EQ(g.memo, "Zeile 1\nZeile 2");
        EXPECT_EQ(g.fc, "Übernehmen");
        EXPECT_EQ(g.rx, "Größe");
        EXPECT_EQ(g.emptyEn, "Nur deutsch");
        EXPECT_EQ(form->Language(), 7);
    }
}

namespace {
// A control whose own reload fails at every language switch (as a category
// box whose read of the database fails), placed before the other controls.
class ThrowingRetranslate : public QWidget, public IKvcTranslatable
{
public:
    using QWidget::QWidget;
    // Counted before the exception is thrown, so the number shows that the control was reached
    // even though its reload never finishes.
    int calls = 0;
    void Retranslate() override
    {
        ++calls;
        throw std::runtime_error("the list could not be read");
    }
    void SetLanguage(quint16) override {}
};

class TFormWithFailingControl : public TTestForm
{
public:
    using TTestForm::TTestForm;
    ThrowingRetranslate *failing = nullptr;

protected:
    void LoadResource() override
    {
        // Created with plain new because add() needs the layout, which exists only after
        // TTestForm::LoadResource. Qt keeps children in the order they were added, so this control
        // comes ahead of the others and its exception would stop a walk before any text was
        // changed.
        failing = new ThrowingRetranslate(this);
        failing->setObjectName(QStringLiteral("cbFailing"));
        TTestForm::LoadResource();
    }
};
}

TEST_F(TranslatorTest, AControlWhoseRetranslateThrowsIsPassedOverAndTheWalkGoesOn)
{
    SetCurrentLanguage(7);
    std::unique_ptr<TFormWithFailingControl> form(
        CreateForm<TFormWithFailingControl>(QStringLiteral("TTestFormU8")));
    // Creating the form may already have called Retranslate. Only the growth after this point
    // shows that the switch to English reached the control.
    const int before = form->failing->calls;
    // The exception has to be caught inside this call. If it came through, the test would end here
    // and the texts behind the failing control would never be compared.
    form->SetLanguage(9);
    EXPECT_GT(form->failing->calls, before);
    const Shown s = shownTexts(*form);
    EXPECT_EQ(s.caption, "Test window");
    EXPECT_EQ(s.label, "Description");
    EXPECT_EQ(s.memo, "Line 1\nLine 2");
    EXPECT_EQ(s.field, "Name (en)");
    EXPECT_EQ(form->Language(), 9);
}

TEST_F(TranslatorTest, WindowWithoutTableStaysGermanAndWritesNoCaptureFile)
{
    // The folder is named but not created. The check at the end therefore proves two things at
    // once: no capture file was written for these windows, and the folder was not made on the way.
    translator()->SetCaptureFolder(temp.file(QStringLiteral("lng")));
    for (const char *cls : {"TNoTableForm", "TBrokenForm"}) {
        SCOPED_TRACE(cls);
        SetCurrentLanguage(9);
        std::unique_ptr<TTestForm> form(CreateForm<TTestForm>(QString::fromLatin1(cls)));
        EXPECT_EQ(form->Caption(), "Testfenster");
        EXPECT_EQ(form->Label1->text(), "Bezeichnung");
        IKvcTranslator *t = nullptr;
        ASSERT_TRUE(GetTranslator(t));
        // With no usable table the call answers false and the design texts stay as they are.
        // TranslateText behaves in the same spirit and gives back the key it was asked for.
        EXPECT_FALSE(t->TranslateForm(form.get(), 9, 7, 2));
        QString text;
        t->TranslateText(QStringLiteral("fldName.DisplayLabel"), form.get(), 9, 0, text);
        EXPECT_EQ(text, "fldName.DisplayLabel");
    }
    EXPECT_FALSE(QDir(temp.file(QStringLiteral("lng"))).exists());
}

// Three outcomes are kept apart: an entry with text gives the text, an entry whose text is empty
// gives an empty string, and a missing entry or language 0 gives the key. For example
// wqry_Data.DisplayLabel is "Daten" in 7 and empty in 9, not replaced by the German text.
TEST_F(TranslatorTest, TranslateTextAnswersTextEmptyTextOrTheKey)
{
    TTestForm owner(QStringLiteral("TTestFormU8"));
    IKvcTranslator *t = nullptr;
    ASSERT_TRUE(GetTranslator(t));
    struct Case
    {
        const char *key;
        quint16 lang;
        const char *expected;
    } cases[] = {
        {"fldName.DisplayLabel", 9, "Name (en)"},
        {"fldName.DisplayLabel", 7, "Name"},
        {"wqry_Data.DisplayLabel", 9, ""},
        {"wqry_Data.DisplayLabel", 7, "Daten"},
        {"missing.DisplayLabel", 9, "missing.DisplayLabel"},
        {"fldName.DisplayLabel", 0, "fldName.DisplayLabel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The buffer starts with a text that no case expects, so the call has to write it each
        // time. Without this, the case that expects an empty answer would also pass if the call
        // left the buffer alone.
        QString text = QStringLiteral("junk");
        t->TranslateText(QString::fromLatin1(c.key), &owner, c.lang, 0, text);
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
    }
}

TEST_F(TranslatorTest, MissingKeysAreCollectedInTheFolderOfTheSwitch)
{
    const QString folder = temp.file(QStringLiteral("lng"));
    // The folder has to be there beforehand; the test for windows without a table shows that
    // naming one does not create it by itself.
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("TTestFormU8.lng.xml"));
    // The capture file already holds the label of a lookup field's key field.
    {
        // The surrounding block ends the life of this QFile and so flushes and closes it before
        // the translator reads the same file.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<properties>\r\n"
                "<entry key=\"qry.WERKSTOFF.DisplayLabel\"><text xml:lang=\"de\">Werkstoff</text>"
                "<text xml:lang=\"en\">Material</text></entry>\r\n</properties>\r\n");
    }
    translator()->SetCaptureFolder(folder);
    TTestForm owner(QStringLiteral("TTestFormU8"));
    IKvcTranslator *t = nullptr;
    ASSERT_TRUE(GetTranslator(t));

    QString text;
    // The key is not in the table, so the answer is the key itself. Its new entry is not left
    // empty, though: dropping _CAT leads to qry.WERKSTOFF.DisplayLabel, whose texts "Werkstoff"
    // and "Material" are copied into it, as the checks on the file show.
    t->TranslateText(QStringLiteral("qry.WERKSTOFF_CAT.DisplayLabel"), &owner, 9, 0, text);
    EXPECT_EQ(text, "qry.WERKSTOFF_CAT.DisplayLabel");
    // No related entry exists for this key, so it is collected with empty texts. The first answer
    // is still the key; the same request right after finds the entry and answers with an empty
    // string.
    t->TranslateText(QStringLiteral("qry.NEW.DisplayLabel"), &owner, 9, 0, text);
    EXPECT_EQ(text, "qry.NEW.DisplayLabel");
    // A second request finds the collected (empty) entry.
    t->TranslateText(QStringLiteral("qry.NEW.DisplayLabel"), &owner, 9, 0, text);
    EXPECT_EQ(text, "");

    // The file is read back while the translator is still in use, so each collected key has to be
    // on disk as soon as TranslateText returns and not only when the program ends.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(f.readAll()));
    EXPECT_EQ(doc.documentElement().tagName(), "properties");
    QString de, en;
    ASSERT_TRUE(LngXmlEntryText(doc, QStringLiteral("qry.WERKSTOFF_CAT.DisplayLabel"), QStringLiteral("de"), de));
    ASSERT_TRUE(LngXmlEntryText(doc, QStringLiteral("qry.WERKSTOFF_CAT.DisplayLabel"), QStringLiteral("en"), en));
    EXPECT_EQ(de, "Werkstoff");
    EXPECT_EQ(en, "Material");
    ASSERT_TRUE(LngXmlEntryText(doc, QStringLiteral("qry.NEW.DisplayLabel"), QStringLiteral("de"), de));
    ASSERT_TRUE(LngXmlEntryText(doc, QStringLiteral("qry.NEW.DisplayLabel"), QStringLiteral("en"), en));
    EXPECT_EQ(de, "");
    EXPECT_EQ(en, "");
    // One entry was there at the start and two were collected. The third request repeated a known
    // key and must not add another entry, which the lookups by key above would not reveal.
    EXPECT_EQ(doc.documentElement().elementsByTagName(QStringLiteral("entry")).count(), 3);
}

TEST_F(TranslatorTest, TheSwitchOnTheCommandLineNamesTheCaptureFolder)
{
    const QString folder = temp.file(QStringLiteral("from switch"));
    QDir().mkpath(folder);
    // Switch and folder form a single argument with nothing between them. The folder's name
    // contains a space, so the value has to be taken up to the end of the argument. The first
    // element stands for the program's name.
    SetCommandLineArguments({QStringLiteral("Tessaro"), QStringLiteral("-lngDir") + folder});
    TTestForm owner(QStringLiteral("TTestFormBE"));
    IKvcTranslator *t = nullptr;
    ASSERT_TRUE(GetTranslator(t));
    QString text;
    t->TranslateText(QStringLiteral("btnNew.Caption"), &owner, 9, 0, text);
    // The arguments are cleared before the remaining checks, so a failing ASSERT cannot leave them
    // set for later tests. CaptureFolder() must still give the folder, which shows that the
    // translator keeps it once it has been read.
    SetCommandLineArguments({});
    EXPECT_EQ(translator()->CaptureFolder(), folder);
    QFile f(QDir(folder).filePath(QStringLiteral("TTestFormBE.lng.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<entry key=\"btnNew.Caption\">"));
}

TEST_F(TranslatorTest, ComponentHolderTranslatesItsDatasets)
{
    // A holder that is no window (a data module, a report holder).
    QObject holder;
    // The holder has no window class to go by, so this property alone leads to the table. The
    // dataset and its field hang on the holder in the same way as they do on the form.
    holder.setProperty("vclClassName", QStringLiteral("TTestFormLE"));
    auto *dataSet = new TClientDataSet(&holder);
    dataSet->setObjectName(QStringLiteral("wqry_Data"));
    TField *name = CreateFieldOfType(ftString, &holder);
    name->SetFieldName(QStringLiteral("NAME"));
    name->SetDataSet(dataSet);
    IKvcTranslator *t = nullptr;
    ASSERT_TRUE(GetTranslator(t));
    EXPECT_TRUE(t->TranslateComponent(&holder, 9, 0, 0));
    EXPECT_EQ(name->DisplayLabel(), "Name (en)");
    // Language 0 as the target has no texts, so nothing is translated and the answer is false,
    // with the same holder that succeeded a moment before.
    EXPECT_FALSE(t->TranslateComponent(&holder, 0, 9, 0));
}

// The callback notes each property it is asked for and answers false, so no control changes and
// the notes show exactly what would be looked up. A caption equal to the object name, an empty
// caption and an action's status tip are not asked for.
TEST(TranslateControl, AsksOnlyTheTextPropertiesOfEachControl)
{
    QWidget host;
    auto *panel = new TPanel(&host);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setCaption(QStringLiteral("Panel2"));
    panel->setToolTip(QStringLiteral("tip"));
    auto *menuItem = new QAction(QString(), &host);
    menuItem->setStatusTip(QStringLiteral("tip"));
    auto *button = new QPushButton(QStringLiteral("Los"), &host);
    button->setToolTip(QStringLiteral("tip"));
    auto *action = new QAction(QStringLiteral("Neu"), &host);
    // Data-aware and pack controls are no standard controls: they show data
    // or are left to their plug-ins (none is registered here).
    auto *dataEdit = new TDBEdit(&host);
    dataEdit->setText(QStringLiteral("Daten"));
    auto *dataMemo = new TDBMemo(&host);
    dataMemo->setPlainText(QStringLiteral("Daten"));
    auto *packCombo = new TwwDBComboBox(&host);
    packCombo->addItem(QStringLiteral("Eins"));
    auto *tree = new QTreeWidget(&host);
    tree->setHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    struct Case
    {
        // The names in asked and the numbers in flags run in parallel: the flag at a position
        // belongs to the name at the same position. An action's caption is asked with 1, the other
        // properties in this list with 0. Tree columns are named from one, so two headers give co1
        // and co2.
        QObject *component;
        QStringList asked;
        QList<int> flags;
    } cases[] = {
        {panel, {"Hint"}, {0}},
        {menuItem, {}, {}},
        {button, {"Caption", "Hint"}, {0, 0}},
        {action, {"Caption"}, {1}},
        {tree, {"co1", "co2"}, {0, 0}},
        {dataEdit, {}, {}},
        {dataMemo, {}, {}},
        {packCombo, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ClassNameOf(c.component).toStdString());
        QStringList asked;
        QList<int> flags;
        TranslateControl(c.component, [&](const QString &name, const QString &, int flag, int &, int, QString &) {
            asked << name;
            flags << flag;
            return false;
        });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(flags, c.flags);
    }
}

// The limit lies between the two lengths. A text of 1023 characters is taken over; one of 1024 is
// dropped whole and the button keeps "Los", rather than showing a shortened text.
TEST(TranslateControl, TextsThatDoNotFitTheBufferAreIgnored)
{
    QPushButton button(QStringLiteral("Los"));
    for (int length : {1023, 1024}) {
        // The text is reset in each pass. Otherwise the second pass would begin with the 1023
        // characters of the first, and an ignored text could not be recognised by "Los".
        button.setText(QStringLiteral("Los"));
        const QString text(length, QLatin1Char('x'));
        TranslateControl(&button, [&](const QString &name, const QString &, int, int &len, int size, QString &buf) {
            if (name != QLatin1String("Caption"))
                return false;
            // The callback reports the full length but fills the buffer with at most size - 1
            // characters. The difference between the two is what tells the caller that the text
            // did not fit.
            len = int(text.size());
            buf = text.left(size - 1);
            return true;
        });
        EXPECT_EQ(button.text(), length < 1024 ? text : QStringLiteral("Los")) << length;
    }
}

namespace {
// The plug-ins below are free functions without state of their own, so they note their calls here.
// The list outlives a test and has to be cleared before it is used.
QStringList g_pluginCalls;
// Claims only the object named "claimed". Answering true ends the questioning, answering false
// passes the object on to the next plug-in; secondPlugin takes whatever reaches it.
bool firstPlugin(QObject *c, const TTranslatorPropertyProc &)
{
    g_pluginCalls << QStringLiteral("first:") + c->objectName();
    return c->objectName() == QLatin1String("claimed");
}
bool secondPlugin(QObject *c, const TTranslatorPropertyProc &)
{
    g_pluginCalls << QStringLiteral("second:") + c->objectName();
    return true;
}

class Retranslatable : public QObject, public IKvcTranslatable
{
public:
    int retranslated = 0;
    void Retranslate() override { ++retranslated; }
    void SetLanguage(quint16) override {}
};
}

TEST(TranslatorPlugins, AreAskedInRegistrationOrderAndRemovedByHandler)
{
    // The plug-in list is shared by the whole program and may already have entries. The test
    // compares with this copy instead of expecting an empty list.
    const QList<TTranslatorPluginProc> before = TranslatorPlugins();
    RegisterTranslatorPlugin(0, firstPlugin);
    RegisterTranslatorPlugin(0, secondPlugin);
    Retranslatable claimed, other;
    claimed.setObjectName(QStringLiteral("claimed"));
    other.setObjectName(QStringLiteral("other"));
    const auto cb = [](const QString &, const QString &, int, int &, int, QString &) { return false; };
    g_pluginCalls.clear();
    EXPECT_TRUE(TranslateControl(&claimed, cb));
    EXPECT_TRUE(TranslateControl(&other, cb));
    EXPECT_EQ(g_pluginCalls, QStringList({"first:claimed", "first:other", "second:other"}));
    // Retranslation comes last, also without a callback.
    EXPECT_EQ(claimed.retranslated, 1);
    // Without a callback nothing can be translated and the answer is false, yet Retranslate still
    // runs and the count goes from 1 to 2.
    EXPECT_FALSE(TranslateControl(&other, nullptr));
    EXPECT_EQ(other.retranslated, 2);

    UnregisterTranslatorPlugin(firstPlugin);
    UnregisterTranslatorPlugin(firstPlugin); // not in the list: nothing changes
    QList<TTranslatorPluginProc> expected = before;
    expected << secondPlugin;
    EXPECT_EQ(TranslatorPlugins(), expected);
    // The second plug-in has to go as well. It claims every object it is asked about, and another
    // test compares the whole list with the program's own plug-ins.
    UnregisterTranslatorPlugin(secondPlugin);
    EXPECT_EQ(TranslatorPlugins(), before);
}

TEST(TranslatorPlugins, GridColumnTitlesFallBackFromCategoryFields)
{
    // A column is a line of parts separated by tabs: field name, width, title and, where present,
    // a flag and a group title. WERKSTOFF_CAT has no entry of its own, so WERKSTOFF supplies
    // "Material" and WERKSTOFF-groupname supplies "Group". OTHER has no entry and keeps "Anders";
    // SHORT has no title part and gets none.
    const QHash<QString, QString> table = {{"NAME", "Name (en)"},
                                           {"WERKSTOFF", "Material"},
                                           {"WERKSTOFF-groupname", "Group"},
                                           {"Hint", "Find"}};
    const TTranslatorPropertyProc cb = [&](const QString &name, const QString &, int, int &length, int size,
                                           QString &buffer) {
        if (!table.contains(name))
            return false;
        length = int(table[name].size());
        buffer = table[name].left(size - 1);
        return true;
    };
    TwwDBGrid grid;
    grid.SetSelected(
        QStringList({"NAME\t10\tName\tF", "WERKSTOFF_CAT\t20\tWerkstoff\tF\tGruppe", "OTHER\t5\tAnders", "SHORT\t5"}));
    EXPECT_TRUE(TranslateWwPlugin(&grid, cb));
    EXPECT_EQ(grid.Selected(), QStringList({"NAME\t10\tName (en)\tF", "WERKSTOFF_CAT\t20\tMaterial\tF\tGroup",
                                            "OTHER\t5\tAnders", "SHORT\t5"}));
    // The field name is matched without regard to case, so "other" finds OTHER. Only the title
    // part is replaced; name and width stay.
    EXPECT_TRUE(SetGridColumnTitle(&grid, QStringLiteral("other"), QStringLiteral("Else")));
    EXPECT_EQ(grid.Selected().at(2), "OTHER\t5\tElse");

    QObject lookup;
    // A plain QObject is enough here, because the plug-in recognises the control by its class name
    // property and reads and writes the texts as properties. Parts behind the title, such as
    // "rest", have to survive the rewriting.
    lookup.setProperty("vclClassName", QStringLiteral("TwwDBLookupComboDlg"));
    lookup.setProperty("toolTip", QStringLiteral("Suchen"));
    lookup.setProperty("Selected", QStringList({"NAME\t10\tName\tF\trest", "NAME\t10"}));
    EXPECT_TRUE(TranslateWwPlugin(&lookup, cb));
    EXPECT_EQ(lookup.property("toolTip").toString(), "Find");
    EXPECT_EQ(lookup.property("Selected").toStringList(), QStringList({"NAME\t10\tName (en)\tF\trest", "NAME\t10"}));

    QObject intl, plain;
    intl.setProperty("vclClassName", QStringLiteral("TwwIntl"));
    // True means that the plug-in claims the object, even if there is no text in it to change. An
    // object of no known class is left to others with false, and it has no columns whose title
    // could be set.
    EXPECT_TRUE(TranslateWwPlugin(&intl, cb));
    EXPECT_FALSE(TranslateWwPlugin(&plain, cb));
    EXPECT_FALSE(SetGridColumnTitle(&plain, QStringLiteral("NAME"), QStringLiteral("x")));
}

TEST_F(TranslatorTest, FrameworkComponentsArePassedOverAndPluginsRunInUnitOrder)
{
    // The comparison covers the order too, since the first plug-in that answers true keeps an
    // object from those behind it.
    EXPECT_EQ(TranslatorPlugins(),
              QList<TTranslatorPluginProc>({TranslateQRComponent, TranslateCategPlugin, TranslateRxPlugin,
                                            TranslateFcPlugin, TranslateLookOutPlugin, TranslateWwPlugin}));
    TkvcFramework framework;
    QObject internal;
    internal.setProperty("vclClassName", QStringLiteral("TNEinternalComponent"));
    Retranslatable categ;
    categ.setProperty("vclClassName", QStringLiteral("TwwCateg"));
    categ.setProperty("toolTip", QStringLiteral("Kategorie"));
    QStringList asked;
    const TTranslatorPropertyProc cb = [&](const QString &name, const QString &, int, int &length, int,
                                           QString &buffer) {
        asked << name;
        buffer = QStringLiteral("Category");
        length = int(buffer.size());
        return true;
    };
    // Both calls answer true although the callback is never asked: the components count as dealt
    // with, one by its C++ class, the other by its class name property. The shared list asked must
    // still be empty before the category control is translated.
    EXPECT_TRUE(TranslateControl(&framework, cb));
    EXPECT_TRUE(TranslateControl(&internal, cb));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(TranslateControl(&categ, cb));
    EXPECT_EQ(asked, QStringList({"Hint"}));
    EXPECT_EQ(categ.property("toolTip").toString(), "Category");
    // The plug-in reloads its texts, and the last step of every translation too.
    EXPECT_EQ(categ.retranslated, 2);
}
