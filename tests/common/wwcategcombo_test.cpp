// The category combo box over a real category table: what it shows of a
// stored term or code in German and English, what a pick stores, and the
// "_CAT" display twins that show translations in the window's grids.
#include "CategFixture.h"

#include "common/utlDBCategManager3.h"
#include "common/ww/wwCateg.h"
#include "common/ww/wwCategLookup.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlPrgState.h"
#include "platform/data/ADODB.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Messages.h"
#include "support/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QWidget>

namespace {

// Gives each test a window with a data set of two fields, the text field position and the integer
// field naht, and a data source the combo boxes bind to. A test fills one record with openWith,
// creates a control with combo or positionCombo and then calls Loaded on it.
class CategCombo : public CategFixture
{
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the window and its controls live only
        // while the base fixture is set up.
        CategFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("frmTest"));
        data = new TDataSet(window.get());
        data->setObjectName(QStringLiteral("qryNaht"));
        data->setProperty("Owner", QVariant::fromValue<QObject *>(window.get()));
        position = new TStringField(window.get());
        position->setObjectName(QStringLiteral("qryNahtposition"));
        position->SetFieldName(QStringLiteral("position"));
        position->SetSize(50);
        position->SetDisplayLabel(QStringLiteral("Position"));
        // Fields join the data set in this order, position at index 0 and naht at index 1. The
        // tests of the display twins rely on it.
        position->SetDataSet(data);
        naht = new TIntegerField(window.get());
        naht->setObjectName(QStringLiteral("qryNahtnaht"));
        naht->SetFieldName(QStringLiteral("naht"));
        naht->SetDataSet(data);
        source = new TDataSource(window.get());
        source->SetDataSet(data);
    }
    void TearDown() override
    {
        // Deletes the data set, the fields, the data source and any combo box left over, all of
        // them children of the window. The raw pointers below are not to be used after this.
        window.reset();
        CategFixture::TearDown();
    }
    // Leaves one posted record, so the data set is not in edit mode; if IsEditing is true later,
    // the control has started the edit. A data set that is already open has to be closed before
    // another call.
    void openWith(const QString &pos, const QVariant &code)
    {
        data->CreateDataSet();
        data->Append();
        position->SetAsString(pos);
        naht->SetAsVariant(code);
        data->Post();
    }
    TwwCateg *combo(const QString &name, const QString &category, const QString &field, TCatOptions options,
                    const QString &language)
    {
        // The window owns the control. Loaded is left to the caller, so that a test can still set
        // typed values, callbacks or a maximum length that have to be in place before it.
        auto *c = new TwwCateg(window.get());
        c->setObjectName(name);
        c->SetCatergory(category);
        c->SetkvcLanguage(language);
        c->SetCatOptions(options);
        c->setDataSourceObject(source);
        c->setDataField(field);
        return c;
    }
    // The position box over the "position" text field, the form most cases use.
    TwwCateg *positionCombo(TCatOptions options = coShowUebersetzung, const QString &language = QStringLiteral("EN"))
    {
        return combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QStringLiteral("position"), options,
                     language);
    }
    // The row of the first item with exactly this text, or -1. The row depends on the sort order,
    // so tests look it up instead of writing a number.
    int indexOf(TwwCateg *c, const QString &text)
    {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i) == text)
                return i;
        return -1;
    }

    std::unique_ptr<QWidget> window;
    TDataSet *data = nullptr;
    TField *position = nullptr, *naht = nullptr;
    TDataSource *source = nullptr;
};

TEST_F(CategCombo, ShowsTheTextOfAStoredTermInTheControlsLanguage)
{
    struct Case
    {
        // The stored value is the German term in every case; language and options decide only what
        // is shown. A missing or empty translation falls back to the text of the German row, not
        // to the term: Quer shows Querposition.
        const char *stored, *language;
        TCatOptions options;
        const char *shown;
    } cases[] = {
        {"Wannenlage", "EN", coShowUebersetzung, "flat"},
        {"Steig", "EN", coShowUebersetzung, "Steigend"},    // empty English text: the German one
        {"Quer", "EN", coShowUebersetzung, "Querposition"}, // no English row
        {"Wannenlage", "DE", coShowUebersetzung, "Wannenlage"},
        {"Quer", "DE", coShowUebersetzung, "Querposition"},
        {"Wannenlage", "EN287", coShowUebersetzung, "PA"},
        {"Quer", "EN", coNoShowMultilang, "Quer"}, // no translation: the term itself
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + "/" + c.language);
        // The data set has to be closed before openWith creates it anew for the next record.
        data->Close();
        openWith(QString::fromLatin1(c.stored), 1);
        TwwCateg *box = positionCombo(c.options, QString::fromLatin1(c.language));
        box->Loaded();
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.shown));
        // Removed at once, so that no control of an earlier case stays bound to the data source
        // when the next record is opened.
        delete box;
    }
}

TEST_F(CategCombo, APickStoresTheGermanTerm)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = positionCombo();
    box->Loaded();
    ASSERT_TRUE(box->IsLoaded());
    const int quer = indexOf(box, QStringLiteral("Querposition"));
    ASSERT_GE(quer, 0);
    // The English row of a term without German row is not listed.
    EXPECT_EQ(indexOf(box, QStringLiteral("orphan")), -1);
    // Emitted by hand, because QComboBox raises activated for a user's choice and not for
    // setCurrentIndex.
    emit box->activated(quer);
    // A pick starts an edit and writes the field but does not post; that stays with the user of
    // the data set.
    EXPECT_TRUE(data->IsEditing());
    EXPECT_EQ(position->AsString(), QStringLiteral("Quer"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Querposition"));
}

TEST_F(CategCombo, ANumericFieldStoresTheCodeAndShowsTheTermOrTheNumber)
{
    openWith(QStringLiteral("Quer"), 1);
    // The field is an integer, so the control finds the row by its code: 1 is shown as "fillet
    // weld". Stumpfnaht has no English text and stands in the list in German, and picking it
    // writes 2.
    TwwCateg *box = combo(QStringLiteral("cat_naht"), QStringLiteral("K_NAHT"), QStringLiteral("naht"),
                          coShowUebersetzung, QStringLiteral("EN"));
    box->Loaded();
    EXPECT_EQ(box->currentText(), QStringLiteral("fillet weld"));
    const int stumpf = indexOf(box, QStringLiteral("Stumpfnaht"));
    ASSERT_GE(stumpf, 0);
    emit box->activated(stumpf);
    EXPECT_EQ(naht->AsInteger(), 2);

    // A second control on the same field, created after the pick, so it finds the 2 just stored
    // and shows the number itself.
    TwwCateg *number = combo(QStringLiteral("cat_nahtnr"), QStringLiteral("K_NAHT"), QStringLiteral("naht"),
                             coShowNumber, QStringLiteral("EN"));
    number->Loaded();
    EXPECT_EQ(number->currentText(), QStringLiteral("2"));
    // Nobody asked for this order: it follows from coShowNumber through the option rules.
    EXPECT_EQ(number->Sort(), cssCode);
}

TEST_F(CategCombo, AReadOnlyControlStoresNothing)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = positionCombo();
    box->Loaded();
    box->SetEditable(false);
    // The control must refuse the pick by itself, since the signal arrives although the control is
    // read-only. It starts no edit and puts the shown text back to that of the stored value.
    emit box->activated(indexOf(box, QStringLiteral("Querposition")));
    EXPECT_FALSE(data->IsEditing());
    EXPECT_EQ(position->AsString(), QStringLiteral("Wannenlage"));
    EXPECT_EQ(box->currentText(), QStringLiteral("flat"));
}

TEST_F(CategCombo, ATermOfTypedTextReachesSqlOnlyAsALiteral)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = positionCombo();
    QString term;
    box->TermOfText(QStringLiteral("flat"), term);
    EXPECT_EQ(term, QStringLiteral("Wannenlage"));
    // A text without a matching row comes back unchanged. Its quotes are part of the text, so they
    // may neither end the SQL literal nor make the condition match another row.
    box->TermOfText(QStringLiteral("x' OR '1'='1"), term);
    EXPECT_EQ(term, QStringLiteral("x' OR '1'='1"));
    // The table still has the 15 rows it started with.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg")), 15);
}

TEST_F(CategCombo, TheTermOfAShownTextFallsBackToGerman)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    struct Case
    {
        // With coShowUebersetzung a text that is found neither among the English nor the German
        // texts gives an empty term. Without translations in the edit the text is the term already
        // and is returned as it is.
        const char *text;
        TCatOptions options;
        const char *term;
    } cases[] = {
        {"flat", coShowUebersetzung, "Wannenlage"},
        {"Steigend", coShowUebersetzung, "Steig"},    // the English row has no text
        {"Querposition", coShowUebersetzung, "Quer"}, // no English row
        {"x' OR 'a'='a", coShowUebersetzung, ""},
        {"nix", coShowUebersetzungInLookup | coShowMultilang, "nix"},
        {"nix", coNoShowMultilang, "nix"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Bound to no field and not loaded: the term is worked out from the edit text and the
        // table alone.
        TwwCateg *box = combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QString(), c.options,
                              QStringLiteral("EN"));
        box->setEditText(QString::fromLatin1(c.text));
        // Preset, so that an empty result can be told from a term that was not written at all.
        QString term = QStringLiteral("<unset>");
        box->GetBegriffOfText(term);
        EXPECT_EQ(term, QString::fromLatin1(c.term));
        delete box;
    }
}

TEST_F(CategCombo, AMultilingualControlReloadsWhenTheLanguageChanges)
{
    TkvcFramework framework;
    framework.Loaded();
    openWith(QStringLiteral("Wannenlage"), 1);
    // The empty language makes the control follow the program's current language instead of one of
    // its own.
    TwwCateg *box = positionCombo(coShowMultilang, QString());
    box->Loaded();
    EXPECT_EQ(box->currentText(), QStringLiteral("Wannenlage"));
    box->Retranslate(); // the first call only records the language
    framework.SetDefaultLanguage(QStringLiteral("en"));
    SetCurrentLanguage(9);
    // Now the language differs from the one recorded by the first call, so the list is read again
    // and the shown text changes from Wannenlage to flat.
    box->Retranslate();
    EXPECT_EQ(box->currentText(), QStringLiteral("flat"));
    EXPECT_GE(indexOf(box, QStringLiteral("Querposition")), 0);
    // The reload changes what is shown; the record keeps the German term.
    EXPECT_EQ(position->AsString(), QStringLiteral("Wannenlage"));
}

// Types into the edit and presses Enter.
void typeAndEnter(TwwCateg *box, const QString &text)
{
    // A list left open by an earlier step is closed first, so that Enter settles the typed text
    // and not a row of the list.
    if (box->view()->isVisible())
        box->hidePopup();
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
    // Enter goes to the combo box itself, while the characters go to its line edit.
    QTest::keyClick(box, Qt::Key_Return);
}

TEST_F(CategCombo, TypedTextOfATermStoresTheTerm)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = positionCombo();
    box->Loaded();
    // No answer is scripted, because a text that belongs to a known term must be taken without a
    // question.
    ScriptedMessageBoxes boxes;
    typeAndEnter(box, QStringLiteral("Querposition"));
    EXPECT_EQ(position->AsString(), QStringLiteral("Quer"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CategCombo, AnUnknownTypedTextIsAddedOnlyAfterTheQuestion)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = positionCombo(coShowUebersetzung | coEnableInsert, QStringLiteral("EN"));
    box->Loaded();
    {
        // Lives only in this block, so the script for the second attempt starts afresh.
        ScriptedMessageBoxes boxes{mbCancel};
        typeAndEnter(box, QStringLiteral("Ne'u"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("Der Text \"Ne'u\", den Sie eingeben, muß einem Eintrag in der Liste "
                                 "entsprechen!\r\nIn die Liste jetzt hinzufügen ?"));
        // Cancel empties the edit but leaves the stored term and the table as they were.
        EXPECT_EQ(box->currentText(), QString());
        EXPECT_EQ(position->AsString(), QStringLiteral("Wannenlage"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg WHERE begriff='Ne''u'")), 0);
    }
    ScriptedMessageBoxes boxes{mbOK};
    typeAndEnter(box, QStringLiteral("Ne'u"));
    EXPECT_EQ(boxes.count(), 1);
    // Two rows for one typed term: besides the row in the control's language a German one is
    // added, since a term without a German row is not listed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg WHERE kategorie='K_POSITION' AND begriff='Ne''u'")),
              2);
    EXPECT_EQ(position->AsString(), QStringLiteral("Ne'u"));
}

TEST_F(CategCombo, AnUnknownTextIsEmptiedWhenTermsMayNotBeAdded)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = positionCombo(coShowUebersetzung | coNoInsert, QStringLiteral("EN"));
    box->Loaded();
    ScriptedMessageBoxes boxes;
    typeAndEnter(box, QStringLiteral("x' OR '1'='1"));
    // With coNoInsert there is no question: the unknown text is dropped, and neither the field nor
    // the table changes.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(position->AsString(), QStringLiteral("Wannenlage"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg")), 15);
}

TEST_F(CategCombo, TypedNumbersPickTermsByCode)
{
    struct Case
    {
        // The typed number is compared with the codes, blanks around it ignored. For the unknown 7
        // coZeroWrongNumber empties the edit and coSetOldValueOnWrongNumber shows the old term
        // again; the field keeps its 2 in both cases.
        const char *typed;
        TCatOptions options;
        int stored;
        const char *shown;
    } cases[] = {
        {"2", coUseNumbers, 2, "Stumpfnaht"},
        {" 1 ", coUseNumbers, 1, "Kehlnaht"},
        {"7", coZeroWrongNumber, 2, ""}, // no term: the text is emptied
        {"7", coSetOldValueOnWrongNumber, 2, "Stumpfnaht"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        data->Close();
        // Each case starts from code 2, so a stored 1 proves a pick and a 2 after typing 7 proves
        // that nothing was written.
        openWith(QStringLiteral("x"), 2);
        TwwCateg *box = combo(QStringLiteral("cat_naht"), QStringLiteral("K_NAHT"), QStringLiteral("naht"), c.options,
                              QStringLiteral("DE"));
        box->Loaded();
        ScriptedMessageBoxes boxes;
        typeAndEnter(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(naht->AsInteger(), c.stored);
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(boxes.count(), 0);
        delete box;
    }
}

// --- display twins -------------------------------------------------------------------------

class CategLookupFields : public CategCombo
{
protected:
    TwwDBGrid *grid()
    {
        auto *g = new TwwDBGrid(window.get());
        g->setObjectName(QStringLiteral("grdNaht"));
        g->SetDataSource(source);
        // The first part of each entry is the field name. The column proz has no field in the data
        // set and has to come through the rewriting unchanged.
        g->SetSelected({QStringLiteral("proz\t5\tProz\tF"), QStringLiteral("position\t20\tPosition\tF"),
                        QStringLiteral("naht\t8\tNaht\tF")});
        // One entry names the combo box that edits the position column, one is a check box, and
        // one is too short to describe a control. Only the first may be rewritten for the twin.
        g->ControlType = {QStringLiteral("position;CustomEdit;cat_other;F"), QStringLiteral("naht;CheckBox;1;0"),
                          QStringLiteral("x;y")};
        return g;
    }
};

TEST_F(CategLookupFields, ATwinShowsTheTranslationInTheGrid)
{
    TwwDBGrid *g = grid();
    TwwCateg *box = positionCombo();
    // Has no data field of its own; it is tied to the column only by its name in the grid's
    // ControlType.
    TwwCateg *other = combo(QStringLiteral("cat_other"), QStringLiteral("K_POSITION"), QString(), coShowUebersetzung,
                            QStringLiteral("EN"));
    // Comes before openWith, so that the twin already exists when the data set is created.
    AddCategLookupFields(window.get());

    TField *twin = data->FindField(QStringLiteral("position_CAT"));
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->Lookup());
    EXPECT_EQ(twin->objectName(), QStringLiteral("qryNahtposition_CAT"));
    EXPECT_EQ(twin->LookupKeyFields(), QStringLiteral("begriff"));
    // The twin looks the stored term up in the category rows: the value of position is searched in
    // begriff and the translation is what the twin shows.
    EXPECT_EQ(twin->KeyFields(), QStringLiteral("position"));
    EXPECT_EQ(twin->DisplayLabel(), QStringLiteral("Position"));
    EXPECT_EQ(twin->Index(), position->Index() + 1); // placed right after the stored field
    EXPECT_EQ(data->Fields()->Fields(2), naht);
    // The stored field is marked with 4 once it has a twin; a field without one keeps 0, as the
    // test of controls without a twin checks.
    EXPECT_EQ(position->property("Tag").toInt(), 4);
    // The control is bound to the twin for display, while DataFieldInteger keeps the name of the
    // stored field it writes to.
    EXPECT_EQ(box->dataField(), QStringLiteral("position_CAT"));
    EXPECT_EQ(box->DataFieldInteger(), QStringLiteral("position"));
    EXPECT_EQ(g->Selected(),
              (QStringList{QStringLiteral("proz\t5\tProz\tF"), QStringLiteral("position_CAT\t20\tPosition\tF"),
                           QStringLiteral("naht\t8\tNaht\tF")}));
    EXPECT_EQ(g->ControlType, (QStringList{QStringLiteral("position_CAT;CustomEdit;cat_other;F"),
                                           QStringLiteral("naht;CheckBox;1;0"), QStringLiteral("x;y")}));
    // The control named in the grid's entry is bound to the twin as well, although it had no field
    // before.
    EXPECT_EQ(other->dataField(), QStringLiteral("position_CAT"));

    openWith(QStringLiteral("Wannenlage"), 1);
    // The columns are built from the rewritten list, so position_CAT takes the place of position
    // under the same title.
    g->ApplySelected();
    // The column is found by its title, because its number depends on which of the selected fields
    // exist.
    int column = -1;
    for (int i = 0; i < g->Model()->columnCount(); ++i)
        if (g->Model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("Position"))
            column = i;
    ASSERT_GE(column, 0);
    EXPECT_EQ(g->Model()->data(g->Model()->index(0, column), Qt::DisplayRole).toString(), QStringLiteral("flat"));
    EXPECT_EQ(box->currentText(), QStringLiteral("flat"));

    // Picking in the bound combo box stores the German term in the stored field.
    emit box->activated(indexOf(box, QStringLiteral("Querposition")));
    EXPECT_EQ(position->AsString(), QStringLiteral("Quer"));
}

TEST_F(CategLookupFields, ASecondComboOnTheSameFieldUsesTheFirstTwin)
{
    TwwCateg *first = combo(QStringLiteral("cat_a"), QStringLiteral("K_NAHT"), QStringLiteral("naht"),
                            coShowUebersetzung, QStringLiteral("EN"));
    TwwCateg *second = combo(QStringLiteral("cat_b"), QStringLiteral("K_NAHT"), QStringLiteral("naht"),
                             coShowUebersetzung, QStringLiteral("EN"));
    AddCategLookupFields(window.get());
    ASSERT_NE(data->FindField(QStringLiteral("naht_CAT")), nullptr);
    // For an integer field the twin looks up by code instead of by begriff.
    EXPECT_EQ(data->FindField(QStringLiteral("naht_CAT"))->LookupKeyFields(), QStringLiteral("code"));
    // The two fields of the fixture and a single twin, though two controls asked for one.
    EXPECT_EQ(data->FieldCount(), 3);
    EXPECT_EQ(first->dataField(), QStringLiteral("naht_CAT"));
    EXPECT_EQ(second->dataField(), QStringLiteral("naht_CAT"));
    EXPECT_EQ(second->DataFieldInteger(), QStringLiteral("naht"));
}

TEST_F(CategLookupFields, CombosThatShowNoTranslationGetNoTwin)
{
    // With coShowUebersetzungInLookup the translation belongs to the drop-down list alone, so the
    // grid goes on showing the stored term.
    combo(QStringLiteral("cat_a"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
          coShowUebersetzung | coShowUebersetzungInLookup, QStringLiteral("EN"));
    combo(QStringLiteral("cat_b"), QStringLiteral("K_NAHT"), QStringLiteral("naht"), coNoShowMultilang,
          QStringLiteral("EN"));
    AddCategLookupFields(window.get());
    EXPECT_EQ(data->FieldCount(), 2);
    EXPECT_EQ(position->property("Tag").toInt(), 0);
}

}

// --- without a manager, favourites, menus and keys ---------------------------------------------

namespace {

// The texts of the list rows in the display column.
QStringList itemsOf(TwwCateg *c)
{
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

// The row in the present order, or -1 when the text is not listed. Looked up again after each
// toggle or filter change, because both can rebuild the list.
int rowOf(TwwCateg *c, const QString &text)
{
    return int(itemsOf(c).indexOf(text));
}

class CategComboOwnSelect : public CategCombo
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first; what it registers as manager is then taken away again,
        // both the instance and the class.
        CategCombo::SetUp();
        // No manager registered: the combo box reads the table itself.
        utlAbstractCategManager_Finalize();
        CategManagerClass = nullptr;
    }
    QString sqlOf(TwwCateg *c)
    {
        auto *q = dynamic_cast<TADOQuery *>(c->GetLookupDataSet());
        // The marker makes a failed comparison say that the data set was no query, instead of
        // showing an empty statement.
        return q ? q->SQLText() : QStringLiteral("<no query>");
    }
};

TEST_F(CategComboOwnSelect, SelectsTheTermsOfItsLanguageWithTheApplicationsFilter)
{
    openWith(QStringLiteral("MAG"), 2);
    struct Case
    {
        // The statement is compared as a whole, so the order of columns and conditions counts. An
        // integer field puts code in front; coUseNumbers on a text field puts it at the end.
        const char *category, *field;
        TCatOptions options;
        const char *language, *filter, *sql;
        // Without a manager only the rows of the control's own language are read. The English
        // K_NAHT list therefore holds just "fillet weld", where the list with a manager also
        // offers the German Stumpfnaht.
        QStringList items;
    } cases[] = {
        {"K_PROZESS",
         "position",
         coNoShowMultilang,
         "DE",
         "",
         "SELECT begriff,sprache,kategorie,uebersetzung FROM qs_kateg WHERE sprache='DE' AND kategorie='K_PROZESS'"
         " ORDER BY begriff",
         {"E", "MAG", "WIG"}},
        {"K_PROZESS",
         "position",
         coNoShowMultilang,
         "DE",
         "sort_nr>10",
         "SELECT begriff,sprache,kategorie,uebersetzung FROM qs_kateg WHERE sprache='DE' AND kategorie='K_PROZESS'"
         " AND sort_nr>10 ORDER BY begriff",
         {"E", "WIG"}},
        // A condition the table cannot answer: read again without it.
        {"K_PROZESS",
         "position",
         coNoShowMultilang,
         "DE",
         "no_such_column=1",
         "SELECT begriff,sprache,kategorie,uebersetzung FROM qs_kateg WHERE sprache='DE' AND kategorie='K_PROZESS'"
         " ORDER BY begriff",
         {"E", "MAG", "WIG"}},
        {"K_NAHT",
         "naht",
         coShowUebersetzung,
         "EN",
         "",
         "SELECT code,begriff,sprache,kategorie,uebersetzung FROM qs_kateg WHERE sprache='EN' AND kategorie='K_NAHT'"
         " ORDER BY begriff",
         {"fillet weld"}},
        {"K_NAHT",
         "position",
         coUseNumbers | coNoShowMultilang,
         "DE",
         "",
         "SELECT begriff,sprache,kategorie,uebersetzung,code FROM qs_kateg WHERE sprache='DE' AND kategorie='K_NAHT'"
         " ORDER BY begriff",
         {"Kehlnaht", "Stumpfnaht"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        TwwCateg *box = combo(QStringLiteral("cat_own"), QString::fromLatin1(c.category), QString::fromLatin1(c.field),
                              c.options, QString::fromLatin1(c.language));
        int asked = 0;
        const QString filter = QString::fromLatin1(c.filter);
        // The callback refers to variables of this loop pass, which works because the control is
        // deleted at the end of the same pass.
        box->OnCatGetFilter = [&](QObject *sender, QString &condition) {
            EXPECT_EQ(sender, box);
            ++asked;
            condition = filter;
        };
        box->Loaded();
        ASSERT_NE(box->GetLookupDataSet(), nullptr);
        EXPECT_EQ(box->GetLookupDataSet()->objectName(), QStringLiteral("ds4cat_own"));
        // Reads the list explicitly, so that the statement and the rows below are those of a
        // finished load with the filter applied.
        box->LoadLookup(false, false, true);
        EXPECT_TRUE(box->IsLoaded());
        EXPECT_EQ(sqlOf(box), QString::fromLatin1(c.sql));
        EXPECT_EQ(itemsOf(box), c.items);
        // Only a lower bound: how often a load asks for the condition is left open.
        EXPECT_GE(asked, 1);
        delete box;
    }
}

TEST_F(CategComboOwnSelect, AddsATypedTermWithItsGermanRow)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = positionCombo(coShowUebersetzung | coEnableInsert, QStringLiteral("EN"));
    box->Loaded();
    ScriptedMessageBoxes boxes{mbOK};
    typeAndEnter(box, QStringLiteral("Ne'u"));
    EXPECT_EQ(boxes.count(), 1);
    // The English and the German row get sort numbers of their own, 50 and 40, so the number is
    // not simply copied from one row to the other.
    EXPECT_EQ(scalar(QStringLiteral("SELECT sort_nr FROM qs_kateg WHERE begriff='Ne''u' AND sprache='EN'")), 50);
    EXPECT_EQ(scalar(QStringLiteral("SELECT sort_nr FROM qs_kateg WHERE begriff='Ne''u' AND sprache='DE'")), 40);
    EXPECT_EQ(position->AsString(), QStringLiteral("Ne'u"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Ne'u"));
}

// --- favourites ------------------------------------------------------------------------------

class CategComboFavorites : public CategCombo
{
protected:
    // Opens the record itself with MAG as the stored term, so a test using it must not call
    // openWith before. The control comes back with its list read and all three processes listed.
    TwwCateg *prozess()
    {
        openWith(QStringLiteral("MAG"), 1);
        TwwCateg *box = combo(QStringLiteral("cat_prozess"), QStringLiteral("K_PROZESS"), QStringLiteral("position"),
                              coEnableFavorities | coNoShowMultilang, QStringLiteral("DE"));
        box->Loaded();
        box->LoadLookup(false, false, true);
        return box;
    }
    QString favoriteSetting(const QString &term)
    {
        QString value;
        // The marker separates a term without a saved setting from one saved as "yes" or "no".
        return ReadPrgStateStr(QStringLiteral("Favorities\\K_PROZESS"), term, value) ? value : QStringLiteral("<none>");
    }
    bool checked(TwwCateg *box, int row)
    {
        // The mark stands in the second column, beside the term. The column is there only while
        // all terms are listed, not while the list shows favourites alone.
        return box->model()->index(row, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
};

TEST_F(CategComboFavorites, TheListShowsAndTogglesTheMarks)
{
    TwwCateg *box = prozess();
    // The mark column is added by coEnableFavorities and drawn as a check box, where 1 is checked
    // and 0 is not.
    EXPECT_EQ(box->Selected(),
              (QStringList{QStringLiteral("begriff\t25\tbegriff\tF"), QStringLiteral("fav\t2\tFavorite\tF")}));
    EXPECT_EQ(box->ControlType(), QStringList{QStringLiteral("fav;CheckBox;1;0")});
    ASSERT_EQ(itemsOf(box), (QStringList{QStringLiteral("E"), QStringLiteral("MAG"), QStringLiteral("WIG")}));
    // A term never toggled is a favourite.
    EXPECT_TRUE(checked(box, 2));
    // -1 means that the row has no colour of its own.
    EXPECT_EQ(box->RowColor(2), -1);

    // Row 2 is WIG. With no saved setting it counts as a favourite, so the first toggle writes
    // "no", unchecks the mark and turns the row grey.
    box->ToggleFavorite(2);
    EXPECT_EQ(favoriteSetting(QStringLiteral("WIG")), QStringLiteral("no"));
    EXPECT_FALSE(checked(box, rowOf(box, QStringLiteral("WIG"))));
    EXPECT_EQ(box->RowColor(rowOf(box, QStringLiteral("WIG"))), 0x808080);

    // A click on the mark in the open list toggles it back and keeps the list open.
    box->showPopup();
    QTableView *grid = box->DropDownGrid();
    ASSERT_TRUE(grid->isVisible());
    // The cell's place is known only once the list is visible and laid out. It is given in
    // viewport coordinates, which is why the click goes to the viewport.
    const QRect cell = grid->visualRect(box->model()->index(rowOf(box, QStringLiteral("WIG")), 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(favoriteSetting(QStringLiteral("WIG")), QStringLiteral("yes"));
    EXPECT_TRUE(checked(box, rowOf(box, QStringLiteral("WIG"))));
    EXPECT_TRUE(grid->isVisible());
    // The click on the mark is not a pick: the record keeps MAG although the row clicked was WIG.
    EXPECT_EQ(position->AsString(), QStringLiteral("MAG"));
    box->hidePopup();
}

TEST_F(CategComboFavorites, RowColoursMarkTypedValuesAndTermsTooLongForTheField)
{
    // Set before the data set is created. With two characters E fits into the field, while MAG and
    // WIG do not.
    position->SetSize(2);
    openWith(QStringLiteral("E"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_prozess"), QStringLiteral("K_PROZESS"), QStringLiteral("position"),
                          coEnableFavorities | coNoShowMultilang, QStringLiteral("DE"));
    // Values given by the application itself, not read from the table. They stand before the terms
    // of the table and are set before Loaded.
    box->SetTypedValuesList({QStringLiteral("X=Extra")});
    box->Loaded();
    box->LoadLookup(false, false, true);
    ASSERT_EQ(itemsOf(box),
              (QStringList{QStringLiteral("X"), QStringLiteral("E"), QStringLiteral("MAG"), QStringLiteral("WIG")}));
    // A typed value has one colour, a term longer than the field another, and a term that fits has
    // none.
    EXPECT_EQ(box->RowColor(0), 0xAF0000);
    EXPECT_EQ(box->RowColor(1), -1);
    EXPECT_EQ(box->RowColor(2), 0x0000FF);
    // The favourite of a typed value cannot be changed.
    box->ToggleFavorite(0);
    EXPECT_EQ(favoriteSetting(QStringLiteral("X")), QStringLiteral("<none>"));
    // The typed value goes on counting as a favourite, so the favourites filter cannot hide it.
    EXPECT_TRUE(checked(box, 0));
}

TEST_F(CategComboFavorites, FavouritesOnlyListsTheMarkedTermsAndTheCurrentOne)
{
    TwwCateg *box = prozess();
    box->ToggleFavorite(rowOf(box, QStringLiteral("WIG")));
    // After both toggles E is the only favourite left, and MAG is kept in the list just because
    // the record holds it.
    box->ToggleFavorite(rowOf(box, QStringLiteral("MAG")));

    QAction item;
    // The control reads the command from the Tag of the clicked item: 10 shows favourites only, 11
    // shows all terms and 12 closes the list. A bare action therefore stands in for the menu.
    item.setProperty("Tag", 10);
    box->ItemClick(&item);
    EXPECT_TRUE(box->GetFavoritesOnly());
    EXPECT_TRUE(box->FavoritesFilterActive());
    // Switching the filter also opens the list, so the user sees the result at once.
    EXPECT_TRUE(box->view()->isVisible());
    // MAG is no favourite but the stored value; no mark column while only favourites show.
    EXPECT_EQ(itemsOf(box), (QStringList{QStringLiteral("E"), QStringLiteral("MAG")}));
    EXPECT_EQ(box->Selected(), QStringList{QStringLiteral("begriff\t25\tbegriff\tF")});
    // The switch is saved for the whole category, not for the single control.
    QString show;
    ReadPrgStateStr(QStringLiteral("Favorities\\K_PROZESS\\show"), QStringLiteral("show"), show);
    EXPECT_EQ(show, QStringLiteral("yes"));

    // Typed text of a hidden term is still taken.
    box->hidePopup();
    // WIG is filtered out of the list, so the text has to be looked up among all terms before it
    // can be refused as unknown.
    typeAndEnter(box, QStringLiteral("WIG"));
    EXPECT_EQ(position->AsString(), QStringLiteral("WIG"));
    box->hidePopup();

    item.setProperty("Tag", 11);
    box->ItemClick(&item);
    EXPECT_FALSE(box->GetFavoritesOnly());
    // All terms are back, including WIG and MAG, which are still no favourites.
    EXPECT_EQ(itemsOf(box).size(), 3);
    item.setProperty("Tag", 12);
    box->ItemClick(&item);
    EXPECT_FALSE(box->view()->isVisible());

    // A new control of the category starts with the saved switch.
    TwwCateg *second = combo(QStringLiteral("cat_zwei"), QStringLiteral("K_PROZESS"), QStringLiteral("position"),
                             coEnableFavorities | coNoShowMultilang, QStringLiteral("DE"));
    second->Loaded();
    // Tag 11 has saved the switch as off, so the new control starts with every term.
    EXPECT_FALSE(second->GetFavoritesOnly());
}

// --- popup menus -------------------------------------------------------------------------------

// Stands in for the application's main window: keeps what message 2423 carried.
class MainWindowStub : public QWidget
{
public:
    int received = 0;
    QString category;
    bool event(QEvent *e) override
    {
        // Messages arrive as Qt events of a registered type; everything else goes on to QWidget.
        if (e->type() == TMessageEvent::EventType()) {
            auto *m = static_cast<TMessageEvent *>(e);
            if (m->Msg == 2423) {
                ++received;
                EXPECT_EQ(m->WParam, 0);
                // LParam carries the address of a zero-terminated UTF-16 text. It is copied into
                // the string here, so nothing depends on that address once the message is handled.
                category = QString::fromUtf16(reinterpret_cast<const char16_t *>(m->LParam));
                return true;
            }
        }
        return QWidget::event(e);
    }
};

class CategComboMenus : public CategComboFavorites
{
protected:
    void SetUp() override
    {
        CategComboFavorites::SetUp();
        // The menus are shared by the controls of the program, so they are created once here and
        // removed in TearDown.
        wwCateg_Initialize();
        Application::SetMainForm(&mainWindow);
    }
    void TearDown() override
    {
        // The main form is withdrawn before the stub window is destroyed with the fixture. The
        // rest is undone in the reverse order of SetUp.
        Application::SetMainForm(nullptr);
        wwCateg_Finalize();
        CategComboFavorites::TearDown();
    }
    // The visible items of a menu as "caption[+ when enabled]", separators as "-".
    static QStringList visibleItems(const QList<QAction *> &items)
    {
        // Hidden items are left out, so one comparison covers visibility, order, captions and the
        // enabled state.
        QStringList out;
        for (QAction *a : items)
            if (a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-")
                                         : a->text() + (a->isEnabled() ? QString() : QStringLiteral("(off)")));
        return out;
    }
    QAction *itemNamed(const QList<QAction *> &items, const QString &caption)
    {
        // Finds hidden items as well, since it looks at the caption alone; nullptr when there is
        // none.
        for (QAction *a : items)
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    MainWindowStub mainWindow;
};

TEST_F(CategComboMenus, TheSharedMenuOpensTheCategoryWindowAndOrdersTheList)
{
    TwwCateg *box = prozess();
    TPopupMenu *menu = GetStdPopupMenu();
    // Adapts the shared menu to the control it is about to open for. It has to be repeated after
    // each change of the control, because the items keep the state of the last call.
    menu->PreparePopup(box);
    const QList<QAction *> items = menu->Items();
    const QStringList shown = visibleItems(items);
    for (const char *caption : {"Favoriten anzeigen", "Alle anzeigen(off)", "-", "Bearbeiten", "Sortieren"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(caption)))
            << caption << " in " << shown.join(QLatin1Char('|')).toStdString();
    QAction *arrange = itemNamed(items, QStringLiteral("Sortieren"));
    ASSERT_TRUE(arrange && arrange->menu());
    // Code only for a control that stores codes.
    EXPECT_EQ(visibleItems(arrange->menu()->actions()),
              (QStringList{QStringLiteral("Begriff"), QString::fromUtf8("Übersetzung"), QStringLiteral("Sort Nr.")}));
    // The checked entry is the current sort order, here by term.
    EXPECT_TRUE(itemNamed(arrange->menu()->actions(), QStringLiteral("Begriff"))->isChecked());

    // A right click into the edit shows the control's menu for the control.
    SetPopupMenu(box, menu);
    // Sent to the line edit, which is the child a user really hits, yet the menu has to treat the
    // combo box as its control.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(box->lineEdit(), &click);
    EXPECT_EQ(menu->PopupComponent(), box);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // Choosing the item does not open a window itself: it sends the main window a message with the
    // category, which the stub counts and keeps.
    itemNamed(items, QStringLiteral("Bearbeiten"))->trigger();
    EXPECT_EQ(mainWindow.received, 1);
    EXPECT_EQ(mainWindow.category, QStringLiteral("K_PROZESS"));

    itemNamed(arrange->menu()->actions(), QStringLiteral("Sort Nr."))->trigger();
    EXPECT_EQ(box->Sort(), cssSortNr);
    // By sort number MAG comes first, where the order by term was E, MAG, WIG. The list is read
    // again at once.
    EXPECT_EQ(itemsOf(box), (QStringList{QStringLiteral("MAG"), QStringLiteral("WIG"), QStringLiteral("E")}));

    // English captions after a language switch.
    SetCurrentLanguage(9);
    // Changes the captions of the existing items; the submenu fetched before is still the same
    // object and shows the English texts as well.
    TranslateStdPopupMenu();
    menu->PreparePopup(box);
    for (const char *caption : {"Show favorities", "Show all", "Edit", "Arrange"})
        EXPECT_NE(itemNamed(menu->Items(), QString::fromUtf8(caption)), nullptr) << caption;
    EXPECT_EQ(visibleItems(arrange->menu()->actions()),
              (QStringList{QStringLiteral("Term"), QStringLiteral("Translation"), QStringLiteral("Sort No.")}));
}

TEST_F(CategComboMenus, EditIsHiddenWhereTheFrameworkOrTheControlHidesIt)
{
    TwwCateg *box = prozess();
    TPopupMenu *menu = GetStdPopupMenu();
    // A mask of the framework, which hides the entry for all controls; the options set further
    // down do it for this one alone.
    dbf->HidePopupMenuMask = hpHideEditCategPopupMenu;
    menu->PreparePopup(box);
    EXPECT_FALSE(visibleItems(menu->Items()).contains(QStringLiteral("Bearbeiten")));
    EXPECT_TRUE(visibleItems(menu->Items()).contains(QStringLiteral("Sortieren")));
    // Cleared, so that what is hidden next is due to the options of the control.
    dbf->HidePopupMenuMask = {};
    box->SetCatOptions(box->CatOptions() | coHideEditPopupMenu | coHideSortPopupMenu);
    menu->PreparePopup(box);
    EXPECT_FALSE(visibleItems(menu->Items()).contains(QStringLiteral("Bearbeiten")));
    EXPECT_FALSE(visibleItems(menu->Items()).contains(QStringLiteral("Sortieren")));
    // Another control under the menu sees none of the entries.
    QLineEdit other;
    // The entries act on a category combo box, so under any other control they have to disappear
    // instead of working on the one shown last.
    menu->PreparePopup(&other);
    for (const char *caption : {"Favoriten anzeigen", "Alle anzeigen", "Alle anzeigen(off)", "Bearbeiten", "Sortieren"})
        EXPECT_FALSE(visibleItems(menu->Items()).contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(mainWindow.received, 0);
}

TEST_F(CategComboMenus, TheListsMenuSwitchesFavouritesAndCloses)
{
    TwwCateg *box = prozess();
    // The drop-down list has a menu of its own, different from the one shown on the edit.
    EXPECT_EQ(PopupMenuOf(box->DropDownGrid()), CatGridPopupMenu());
    TPopupMenu *menu = CatGridPopupMenu();
    box->showPopup();
    menu->PreparePopup(box->DropDownGrid());
    EXPECT_EQ(visibleItems(menu->Items()),
              (QStringList{QStringLiteral("Favoriten anzeigen"), QStringLiteral("Alle anzeigen(off)"),
                           QString::fromUtf8("Schließen")}));
    // The chosen entry becomes the disabled one: what the list shows already cannot be chosen
    // again.
    itemNamed(menu->Items(), QStringLiteral("Favoriten anzeigen"))->trigger();
    EXPECT_TRUE(box->GetFavoritesOnly());
    menu->PreparePopup(box->DropDownGrid());
    EXPECT_EQ(visibleItems(menu->Items()),
              (QStringList{QStringLiteral("Favoriten anzeigen(off)"), QStringLiteral("Alle anzeigen"),
                           QString::fromUtf8("Schließen")}));
    itemNamed(menu->Items(), QString::fromUtf8("Schließen"))->trigger();
    EXPECT_FALSE(box->view()->isVisible());
    QLineEdit other;
    // This menu belongs to the list of a category combo box. Another widget is treated as a
    // programming error, where the shared menu just hides its entries.
    EXPECT_THROW(menu->PreparePopup(&other), EAssertionFailed);
}

// --- keys ------------------------------------------------------------------------------------

TEST_F(CategComboFavorites, ArrowsStepThroughTheTermsWithoutWrapping)
{
    // Starts from an empty value, so the first Down takes the first term.
    openWith(QString(), 1);
    TwwCateg *box = combo(QStringLiteral("cat_prozess"), QStringLiteral("K_PROZESS"), QStringLiteral("position"),
                          coNoShowMultilang | coDisableFavorities, QStringLiteral("DE"));
    box->Loaded();
    int closeUps = 0;
    // Called for each step, even one that stays at the end of the list: seven keys give seven
    // calls. The list itself stays closed meanwhile.
    box->OnCloseUp = [&](QObject *, TDataSet *lookup, TDataSet *fill, bool) {
        ++closeUps;
        EXPECT_EQ(lookup, box->GetLookupDataSet());
        EXPECT_EQ(fill, data);
    };
    struct Step
    {
        // Down stops at WIG and Up stops at E; a repeated key there leaves the value as it is.
        Qt::Key key;
        const char *stored;
    } steps[] = {
        {Qt::Key_Down, "E"}, {Qt::Key_Down, "MAG"}, {Qt::Key_Down, "WIG"}, {Qt::Key_Down, "WIG"},
        {Qt::Key_Up, "MAG"}, {Qt::Key_Up, "E"},     {Qt::Key_Up, "E"},
    };
    for (const Step &s : steps) {
        QTest::keyClick(box, s.key);
        EXPECT_EQ(position->AsString(), QString::fromLatin1(s.stored));
        EXPECT_EQ(box->currentText(), QString::fromLatin1(s.stored));
    }
    EXPECT_EQ(closeUps, 7);
    EXPECT_FALSE(box->view()->isVisible());

    // In the open list the arrows move the value along; Escape closes it taking the row.
    box->showPopup();
    // The list opened on E, the stored term, so one step down is MAG, written at once.
    QTest::keyClick(box->DropDownGrid(), Qt::Key_Down);
    EXPECT_EQ(position->AsString(), QStringLiteral("MAG"));
    box->SetCatOptions(box->CatOptions() | coDisableModifyOnScrollGrid);
    // With coDisableModifyOnScrollGrid the row moves on to WIG without being stored.
    QTest::keyClick(box->DropDownGrid(), Qt::Key_Down);
    EXPECT_EQ(position->AsString(), QStringLiteral("MAG"));
    // Back to MAG before Escape, because closing the list takes the row it stands on.
    QTest::keyClick(box->DropDownGrid(), Qt::Key_Up);
    QTest::keyClick(box->DropDownGrid(), Qt::Key_Escape);
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_EQ(position->AsString(), QStringLiteral("MAG"));

    // Escape brings the value back that the record had; Delete clears it.
    data->Post();
    // MAG has just been posted, so it is the old value of the record during the edit that starts
    // here.
    data->Edit();
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(position->AsString(), QStringLiteral("E"));
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(position->AsString(), QStringLiteral("MAG"));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(position->AsString(), QStringLiteral("MAG")); // the value the record was posted with
    // Now the value differs from the posted one when Escape comes: Up stores E and Escape brings
    // MAG back.
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(position->AsString(), QStringLiteral("MAG"));
    EXPECT_EQ(box->currentText(), QStringLiteral("MAG"));
    box->SetCatOptions(box->CatOptions() | coNoInsert);
    QTest::keyClick(box, Qt::Key_Delete);
    // Delete leaves the field null, not filled with an empty text.
    EXPECT_TRUE(position->IsNull());
    EXPECT_EQ(box->currentText(), QString());
    // With coDisableScrollOnKeys the arrows change nothing.
    box->SetCatOptions(box->CatOptions() | coDisableScrollOnKeys);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_TRUE(position->IsNull());
}

TEST_F(CategComboFavorites, AReadOnlyControlOnlyOpensAndClosesItsList)
{
    openWith(QStringLiteral("MAG"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_prozess"), QStringLiteral("K_PROZESS"), QStringLiteral("position"),
                          coNoShowMultilang | coDisableFavorities, QStringLiteral("DE"));
    box->Loaded();
    box->SetEditable(false);
    // Keys that would step, clear, restore or type in an editable control; here neither the record
    // nor the edit may change.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Delete, Qt::Key_Escape, Qt::Key_X})
        QTest::keyClick(box, key);
    EXPECT_EQ(position->AsString(), QStringLiteral("MAG"));
    EXPECT_EQ(box->currentText(), QStringLiteral("MAG"));
    // Enter opens the list for reading, and closing it again takes no row.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box->view()->isVisible());
    box->hidePopup();
    EXPECT_EQ(position->AsString(), QStringLiteral("MAG"));
}

TEST_F(CategComboMenus, TypedDecimalsAreNormalisedAndCheckedAgainstTheCategory)
{
    // The separator of the category texts, used for the list and the edit alike: 2.5 is listed as
    // "2,5".
    AbstractDBProcedures.CategoryDecimalSeparator = QLatin1Char(',');
    AbstractDBProcedures.CategoryPropertiesProc3 = [](const QString &category, QObject *, TkvcCategoryProperties &p) {
        // Returning false leaves every other category without number properties.
        if (category != QLatin1String("K_DICKE"))
            return false;
        p.Flags = 0x20;
        p.Length = 15;
        p.Scale = 2;
        return true;
    };
    struct ClearProperties
    {
        // Takes the callback out again even when a failed ASSERT leaves the test early; other
        // tests would otherwise get these properties.
        ~ClearProperties() { AbstractDBProcedures.CategoryPropertiesProc3 = nullptr; }
    } clear;
    // The third field of the data set, added before openWith creates it.
    auto *dicke = new TFloatField(window.get());
    dicke->SetFieldName(QStringLiteral("dicke"));
    dicke->SetDataSet(data);
    openWith(QStringLiteral("x"), 1);
    // openWith fills only the two fields of the fixture, so the thickness is written in an edit of
    // its own and posted. The edit started afterwards stays open for the control.
    data->Edit();
    dicke->SetAsFloat(4);
    data->Post();
    data->Edit();
    TwwCateg *box = combo(QStringLiteral("cat_dicke"), QStringLiteral("K_DICKE"), QStringLiteral("dicke"),
                          coValuesAreDecimal | coNoInsert | coDisableFavorities, QStringLiteral("EN"));
    box->Loaded();
    box->LoadLookup(false, false, true);
    EXPECT_EQ(itemsOf(box), (QStringList{QStringLiteral("2,5"), QStringLiteral("4")}));
    EXPECT_EQ(box->currentText(), QStringLiteral("4"));
    // The single answer is meant for the text that is no number; the valid entry before it must
    // not ask anything, or the count of 1 below would not hold.
    ScriptedMessageBoxes boxes{mbOK};
    // Typed with a point and a trailing zero: the field gets 2.5 and the edit shows the text in
    // the category's form.
    typeAndEnter(box, QStringLiteral("2.50"));
    EXPECT_DOUBLE_EQ(dicke->AsFloat(), 2.5);
    EXPECT_EQ(box->currentText(), QStringLiteral("2,5"));
    box->hidePopup();
    typeAndEnter(box, QStringLiteral("zwei"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("zwei is invalid"));
    // The refused text does not reach the field, which keeps the value of the entry before.
    EXPECT_DOUBLE_EQ(dicke->AsFloat(), 2.5);
    box->hidePopup();
}

TEST_F(CategCombo, MaxLengthFollowsWhatTheControlShows)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *shown = combo(QStringLiteral("cat_a"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                            coShowUebersetzung | coEnableEdit, QStringLiteral("EN"));
    shown->Loaded();
    // Taken from the size of the text field and passed on to the line edit.
    EXPECT_EQ(shown->MaxLength(), 50);
    EXPECT_EQ(shown->lineEdit()->maxLength(), 50);
    TwwCateg *number = combo(QStringLiteral("cat_b"), QStringLiteral("K_NAHT"), QStringLiteral("naht"),
                             coShowUebersetzung | coEnableEdit, QStringLiteral("EN"));
    number->Loaded();
    // An integer field has no size to take over, so the length stays 0 although the term shown is
    // longer than the code.
    EXPECT_EQ(number->MaxLength(), 0);
    TwwCateg *given = combo(QStringLiteral("cat_c"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                            coShowUebersetzung | coEnableEdit, QStringLiteral("EN"));
    // A length given before Loaded is kept and not replaced by the 50 of the field.
    given->SetMaxLength(12);
    given->Loaded();
    EXPECT_EQ(given->MaxLength(), 12);
}

// A component of the window that serves its combo boxes itself.
class ManagerComponent : public QObject, public TDBCategManager3
{};

TEST_F(CategCombo, AManagerComponentServesTheControl)
{
    openWith(QStringLiteral("Quer"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_x"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                          coNoShowMultilang, QStringLiteral("DE"));
    // A component that is no category manager is not accepted, and the property stays empty.
    QObject plain;
    box->SetkvcCategManagerComp(&plain);
    EXPECT_EQ(box->kvcCategManagerComp(), nullptr);
    {
        // Ends with the inner block, before the control does, to show that the control forgets it.
        ManagerComponent own;
        box->SetkvcCategManagerComp(&own);
        EXPECT_EQ(box->kvcCategManagerComp(), &own);
        box->Loaded();
        // The prefix dscm4 tells a data set supplied by the manager from the control's own, which
        // is named ds4.
        EXPECT_EQ(box->GetLookupDataSet()->objectName(), QStringLiteral("dscm4cat_x"));
        box->LoadLookup(true);
        EXPECT_EQ(itemsOf(box),
                  (QStringList{QStringLiteral("Quer"), QStringLiteral("Steig"), QStringLiteral("Wannenlage")}));
        EXPECT_EQ(box->currentText(), QStringLiteral("Quer"));
        // The data set is handed back before the manager is destroyed, so the control is not left
        // with one that has gone.
        own.ReleaseLookupDataSet(box, nullptr);
    }
    // Cleared when the component goes.
    EXPECT_EQ(box->kvcCategManagerComp(), nullptr);
}

}

// --- typing searches the list ------------------------------------------------------------------

namespace {

TEST_F(CategCombo, TypingSearchesTheCodeOrTheShownColumn)
{
    struct Case
    {
        const char *typed;
        TCatOptions options;
        // No options at all switch the search off, and ssoCaseSensitive makes "ke" miss Kehlnaht
        // while "Ke" finds it.
        TwwSeqSearchOptions search;
        const char *found; // nullptr: no row
    };
    const TwwSeqSearchOptions plain = ssoEnabled, exact = ssoEnabled | ssoCaseSensitive;
    const Case cases[] = {
        {"2", coUseNumbers, plain, "Stumpfnaht"},  // digits: the code
        {"St", coUseNumbers, plain, "Stumpfnaht"}, // else the shown column
        {"ke", coUseNumbers, plain, "Kehlnaht"},
        {"ke", coUseNumbers, exact, nullptr},
        {"Ke", coUseNumbers, exact, "Kehlnaht"},
        {"9", coUseNumbers, plain, nullptr},
        {"1", coNoShowMultilang, plain, nullptr}, // without coUseNumbers digits are text
        {"St", coUseNumbers, TwwSeqSearchOptions(), nullptr},
    };
    openWith(QStringLiteral("x"), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        TwwCateg *box = combo(QStringLiteral("cat_naht"), QStringLiteral("K_NAHT"), QStringLiteral("naht"), c.options,
                              QStringLiteral("DE"));
        // The search options are separate from the options of the control and are set before it is
        // loaded.
        box->SetSeqSearchOptions(c.search);
        box->Loaded();
        box->LoadLookup(false);
        // Gives the row whose text or code fits the typed text, or -1.
        const int row = box->IncrementalSearch(QString::fromLatin1(c.typed));
        if (!c.found) {
            EXPECT_EQ(row, -1);
        } else {
            ASSERT_GE(row, 0);
            EXPECT_EQ(box->itemText(row), QString::fromLatin1(c.found));
            // A hit also moves the lookup data set to the same row, so code that reads it gets the
            // term found.
            EXPECT_EQ(box->GetLookupDataSet()->FieldByName(QStringLiteral("begriff"))->AsString(),
                      QString::fromLatin1(c.found));
        }
        delete box;
    }

    // Typing into the edit runs the search and leaves the typed text.
    TwwCateg *box = combo(QStringLiteral("cat_naht"), QStringLiteral("K_NAHT"), QStringLiteral("naht"), coUseNumbers,
                          QStringLiteral("DE"));
    box->Loaded();
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("2"));
    // Typing remembers the row that was found without completing the text: the edit goes on
    // showing "2", not Stumpfnaht.
    EXPECT_EQ(box->SearchRow(), indexOf(box, QStringLiteral("Stumpfnaht")));
    EXPECT_EQ(box->currentText(), QStringLiteral("2"));
    EXPECT_EQ(naht->AsInteger(), 1); // searching stores nothing
}

// The first keystroke into an empty box whose list is not read yet reads it;
// the keystrokes after it still land behind the first.
TEST_F(CategCombo, TypingIntoAnEmptyBoxKeepsTheKeystrokesInOrder)
{
    // Once without and once with translations, since the two load their lists differently.
    for (const TCatOptions options : {TCatOptions(coNoShowMultilang), TCatOptions(coShowUebersetzung)}) {
        SCOPED_TRACE(int(options));
        data->Close();
        // An empty value, so the edit is empty and the first key is what reads the list.
        openWith(QString(), 1);
        TwwCateg *box = positionCombo(options, QStringLiteral("DE"));
        box->Loaded();
        box->setFocus();
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(box->lineEdit(), QStringLiteral("Wurzel"));
        EXPECT_EQ(box->currentText(), QStringLiteral("Wurzel"));
        // Behind all six letters. Had the load moved the cursor or selected the text, a later key
        // would have landed in front of the first or replaced it.
        EXPECT_EQ(box->lineEdit()->cursorPosition(), 6);
        delete box;
    }
}

TEST_F(CategCombo, ErrMissingIsEmptiedWhenTheControlIsLoaded)
{
    openWith(QStringLiteral("MAG"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_prozess"), QStringLiteral("K_PROZESS"), QStringLiteral("position"),
                          coNoShowMultilang, QStringLiteral("DE"));
    box->SetErrMissing(QStringLiteral("Fehlt"));
    EXPECT_EQ(box->ErrMissing(), QStringLiteral("Fehlt"));
    box->Loaded();
    // The text is there until Loaded runs and empty afterwards; one set in advance is not kept.
    EXPECT_TRUE(box->ErrMissing().isEmpty());
}

TEST_F(CategComboFavorites, AValueHiddenByTheFavouritesFilterListsEveryTermAndIsPositioned)
{
    TwwCateg *box = prozess();
    box->ToggleFavorite(rowOf(box, QStringLiteral("WIG")));
    box->ToggleFavorite(rowOf(box, QStringLiteral("MAG")));
    QAction item;
    item.setProperty("Tag", 10);
    box->ItemClick(&item);
    // E is the only favourite and MAG is listed as the stored value; WIG is the term the filter
    // hides.
    ASSERT_EQ(itemsOf(box), (QStringList{QStringLiteral("E"), QStringLiteral("MAG")}));
    ASSERT_TRUE(box->FavoritesFilterActive());

    // No term of that name: nothing is reloaded.
    EXPECT_EQ(box->PositionLookup(QStringLiteral("begriff"), QStringLiteral("XYZ")), -1);
    // An empty text counts as not found as well, so the filter stays on and the two rows remain.
    EXPECT_EQ(box->PositionLookup(QStringLiteral("begriff"), QString()), -1);
    EXPECT_TRUE(box->FavoritesFilterActive());
    EXPECT_EQ(itemsOf(box).size(), 2);

    // A term of the table: every term is listed and the list stands on it.
    const int row = box->PositionLookup(QStringLiteral("begriff"), QStringLiteral("WIG"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(box->itemText(row), QStringLiteral("WIG"));
    EXPECT_EQ(itemsOf(box).size(), 3);
    // The grid of the drop-down list has to stand on the same row as the one returned.
    EXPECT_EQ(box->DropDownGrid()->currentIndex().row(), row);
    EXPECT_FALSE(box->FavoritesFilterActive());
    EXPECT_TRUE(box->GetFavoritesOnly()); // the user's switch stays
    // Positioning moves the list alone; the record keeps MAG.
    EXPECT_EQ(position->AsString(), QStringLiteral("MAG"));
    box->hidePopup();

    // A record whose value the open list hides: the list is loaded with every
    // term and shows it.
    box->SetFavoritesOnlyAndShow(true);
    // The switch turned the filter on again, so WIG is hidden before the new record asks for it.
    ASSERT_EQ(itemsOf(box).size(), 2);
    // The record changes while the list is open and the new one holds the hidden WIG, so the
    // control has to react to the data set and not to a key or a pick.
    data->Append();
    position->SetAsString(QStringLiteral("WIG"));
    data->Post();
    EXPECT_EQ(box->currentText(), QStringLiteral("WIG"));
    // The text alone would not prove it: the control also has to stand on a real row of the list.
    EXPECT_GE(box->currentIndex(), 0);
    EXPECT_EQ(itemsOf(box).size(), 3);
    box->hidePopup();
}

}
