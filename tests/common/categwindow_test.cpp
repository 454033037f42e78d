// The category maintenance window over a real category table: the lists it
// shows in German and English, the statements it sends, renaming a term in
// every language, terms and translation rows inserted and deleted, numbered
// and decimal categories, and the translation of a term for reports.
#include "CategFixture.h"

#include "common/ww/w_com_categories_ado_deen.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/PackControls.h"
#include "support/ScriptedMessageBoxes.h"

#include "common2/db/utlAbstractUserPerm.h"
#include "platform/widgets/DBCtrls.h"
#include <QColor>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Returns the text the grid shows, since it asks the model for the display role and not the data
// set for the stored value. Row and column count from 0; a cell without data gives an empty
// string.
QString cell(TwwDBGrid *grid, int row, int column)
{
    return grid->Model()->data(grid->Model()->index(row, column), Qt::DisplayRole).toString();
}

// Fixture of the window tests. It adds a second term table and an in-memory category list to what
// the base fixture provides, and hands the list to the window through the hook record. Hooks,
// language and the open window are global state, so what SetUp and a test switch on has to be
// undone in TearDown. Tests change the data through the window's data sets and then read the table
// back with rowsOf or scalar.
class CategWindow : public CategFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: qs_kateg is not created here, yet rows are inserted into it
        // below.
        CategFixture::SetUp();
        // The key spans category, language and term, so a term has one row per language and a
        // second insert for the same language fails.
        exec(QStringLiteral("CREATE TABLE qs_werk (kategorie TEXT(50) NOT NULL, sprache TEXT(5) NOT NULL,"
                            " begriff TEXT(50) NOT NULL, uebersetzung TEXT(50), sort_nr INTEGER, code INTEGER,"
                            " PRIMARY KEY (kategorie, sprache, begriff))"));
        exec(QStringLiteral("INSERT INTO qs_werk VALUES ('K_WERK','DE','S235','S235',10,NULL)"));
        exec(QStringLiteral("INSERT INTO qs_werk VALUES ('K_WERK','DE','S355','S355',20,NULL)"));
        // The same term in the framework's table, which deleting in qs_werk must not touch.
        exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_WERK','DE','S235','S235',10,NULL)"));
        // The units are initialised before a test opens a window or calls TranslateBegriff,
        // because their hooks are expected to be in place by then. TearDown finalises them in the
        // opposite order.
        wwCateg_Initialize();
        w_com_categories_ado_deen_Initialize();
        framework = std::make_unique<TkvcFramework>();
        list = std::make_unique<TDataSet>();
        // The fields are declared before CreateDataSet. The key of a category stands in begriff
        // here, the same field name the term table uses for a term; that is why the window's term
        // statement reads kategorie=:begriff.
        list->AddFieldDef(QStringLiteral("begriff"), ftString, 50);
        list->AddFieldDef(QStringLiteral("uebersetzung"), ftString, 50);
        list->AddFieldDef(QStringLiteral("code"), ftInteger);
        list->AddFieldDef(QStringLiteral("nomultilang"), ftInteger);
        list->AddFieldDef(QStringLiteral("isdecimal"), ftInteger);
        list->AddFieldDef(QStringLiteral("length_"), ftInteger);
        list->AddFieldDef(QStringLiteral("scale"), ftInteger);
        list->AddFieldDef(QStringLiteral("cattablename"), ftString, 50);
        list->AddFieldDef(QStringLiteral("readonly_"), ftInteger);
        list->CreateDataSet();
        // The numbered category names its table with the owner, as the
        // program's SQL does: its statement lists reach the engine so.
        const struct
        {
            // The columns decide how the window treats a category: code makes it numbered,
            // nomultilang hides the translations, decimal with scale makes its terms numbers,
            // length limits a term. K_DICKE, for instance, takes decimals with 1 place, and K_NAHT
            // takes terms of up to 30 characters.
            const char *key, *name;
            int code, nomultilang, decimal, length, scale;
            const char *table;
        } rows[] = {
            {"K_PROZESS", "Prozess", 0, 1, 0, 0, 0, nullptr},  {"K_POSITION", "Position", 0, 0, 0, 0, 0, nullptr},
            {"K_NAHT", "Naht", 1, 0, 0, 30, 0, "kv.qs_kateg"}, {"K_DICKE", "Dicke", 0, 1, 1, 5, 1, nullptr},
            {"K_NORM", "Norm", 0, 0, 0, 0, 0, nullptr},        {"K_WERK", "Werkstoff", 0, 1, 0, 0, 0, "kv.qs_werk"},
        };
        for (const auto &r : rows) {
            list->Append();
            list->FieldByName(QStringLiteral("begriff"))->SetAsString(QLatin1String(r.key));
            list->FieldByName(QStringLiteral("uebersetzung"))->SetAsString(QLatin1String(r.name));
            list->FieldByName(QStringLiteral("code"))->SetAsInteger(r.code);
            list->FieldByName(QStringLiteral("nomultilang"))->SetAsInteger(r.nomultilang);
            list->FieldByName(QStringLiteral("isdecimal"))->SetAsInteger(r.decimal);
            list->FieldByName(QStringLiteral("length_"))->SetAsInteger(r.length);
            list->FieldByName(QStringLiteral("scale"))->SetAsInteger(r.scale);
            // Without a table name the field stays unset, and the window then works on qs_kateg,
            // as the statements expected for K_POSITION show.
            if (r.table)
                list->FieldByName(QStringLiteral("cattablename"))->SetAsString(QLatin1String(r.table));
            // qstrcmp gives 0 for equal strings, so K_NORM gets 1 and the other categories 0.
            list->FieldByName(QStringLiteral("readonly_"))->SetAsInteger(qstrcmp(r.key, "K_NORM") == 0 ? 1 : 0);
            list->Post();
        }
        // Appending leaves the cursor on the last row, so it is put back to the start before a
        // window gets the list.
        list->First();
        // The hook lends the raw pointer and the fixture keeps ownership. useList is read at the
        // time of the call, so a test can clear it after SetUp as long as it does so before
        // opening the window. Returning false makes the window list the K_KATEGORIE rows of the
        // table instead.
        AbstractDBProcedures.GetCategoryListTableProc = [this](TDataSet *&ds, QObject *, int) {
            if (!useList)
                return false;
            ds = list.get();
            return true;
        };
    }
    void TearDown() override
    {
        // The pointer is tested because a test may have deleted its window or never opened one.
        // The window has to go before the list and the framework it works with are released
        // further down.
        if (frm_com_categories) {
            frm_com_categories->FreeOnClose = false;
            delete frm_com_categories.data();
        }
        // Deletions that were only posted are carried out now, while the list and the framework
        // still exist; otherwise they would wait for an event loop that a test does not run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This hook has captured the fixture, and the save hook of one test holds references to
        // that test's local variables. Neither may stay in the global record once the test is
        // over.
        AbstractDBProcedures.GetCategoryListTableProc = nullptr;
        AbstractDBProcedures.SaveCategoryProc = nullptr;
        w_com_categories_ado_deen_Finalize();
        wwCateg_Finalize();
        list.reset();
        framework.reset();
        // english() changes the global language, so German is put back for the next test, which
        // relies on starting in it.
        SetCurrentLanguage(7);
        CategFixture::TearDown();
    }

    // Switches the interface language and the framework's default language together. Call it
    // before open to get an English window; a window that is already open changes over only when
    // its SetLanguage is called as well.
    void english()
    {
        SetCurrentLanguage(9);
        framework->SetDefaultLanguage(QStringLiteral("en"));
    }
    // Opens the window, or moves the open one to the category, and allows editing so that a test
    // can call Edit, Append and Delete on the data sets straight away. The check is an EXPECT
    // because gtest's ASSERT macros need a function returning void. A null result therefore
    // reaches the caller, which asserts it before going on.
    Tfrm_com_categories *open(const QString &category)
    {
        Tfrm_com_categories *f = ShowCategoriesForm(category);
        EXPECT_TRUE(f);
        if (f)
            NESetEditingAllowed(f->NE, true);
        return f;
    }
    // Collects one field over all rows in the order of the data set. Rows are addressed by number
    // without a First or Next, so the record a test has located is not given up. A null value
    // gives an empty string.
    QStringList column(TDataSet *ds, const char *name)
    {
        QStringList values;
        for (int row = 0; row < ds->rowCount(); ++row)
            values << ds->valueAt(row, ds->FieldByName(QLatin1String(name))->Index()).toString();
        return values;
    }
    // Reads the stored rows of a term over a connection of its own, so the answer is what reached
    // the database file and not what the window still holds as a change. Rows are joined as
    // language=text, with #code where a code is set, for example "DE=Kehlnaht#7 EN=fillet weld#7".
    // No row gives an empty string, while a row with an empty text still shows, as in "EN=". Just
    // qs_kateg is read, so terms of K_WERK in qs_werk need a query of their own.
    QString rowsOf(const QString &category, const QString &term)
    {
        JetDatabase db;
        db.open(path, QString(), false);
        JetStatement st =
            db.prepare(QStringLiteral("SELECT sprache, uebersetzung, code FROM qs_kateg WHERE kategorie='%1'"
                                      " AND begriff='%2' ORDER BY sprache")
                           .arg(category, term));
        QStringList out;
        while (st.step())
            out << st.text(0) + QLatin1Char('=') + st.text(1)
                       + (st.text(2).isEmpty() ? QString() : QLatin1Char('#') + st.text(2));
        return out.join(QLatin1Char(' '));
    }
    TDataSet *items(Tfrm_com_categories *f) { return f->wqry_items; }
    TField *field(TDataSet *ds, const char *name) { return ds->FieldByName(QLatin1String(name)); }

    std::unique_ptr<TkvcFramework> framework;
    // Owned here and lent to the window, so it must outlive the window.
    std::unique_ptr<TDataSet> list;
    // Set to false before opening to test the window without an application's category list.
    bool useList = true;
};

TEST_F(CategWindow, OpensOnceAtTheCategoryTheComboBoxNames)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CategoryList()->objectName(), QStringLiteral("m_qry_categories"));
    EXPECT_EQ(f->CurrentCategory(), QStringLiteral("K_POSITION"));
    EXPECT_EQ(f->Caption(), QStringLiteral("Kennzeichenpflege"));

    const QString key = QStringLiteral("K_NAHT");
    // The message carries the address of the key's UTF-16 text as a number, so key has to stay
    // alive and unchanged until the call has returned. The window answers twice, as the return
    // value and in the message's Result.
    TMessageEvent message(WM_KVC_EDITCATEGORY, 0, reinterpret_cast<qintptr>(key.utf16()));
    // The window is open already, so the same object comes back, moved from K_POSITION to K_NAHT;
    // no second one is made.
    EXPECT_EQ(ShowCategoriesForm(nullptr, 0, &message, nullptr), f);
    EXPECT_EQ(message.Result, reinterpret_cast<qintptr>(f));
    EXPECT_EQ(f->CurrentCategory(), QStringLiteral("K_NAHT"));
    EXPECT_TRUE(f->Numbered());
}

TEST_F(CategWindow, WithoutAnApplicationListTheCategoryRowsOfTheTableAreListed)
{
    useList = false;
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_KATEGORIE','DE','K_PROZESS','Prozesse',10,NULL)"));
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_KATEGORIE','DE','K_NAHT','Nahtarten',20,NULL)"));
    // A row of K_KATEGORIE that names K_KATEGORIE itself. The statement excludes it, so the list
    // of categories does not contain itself.
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_KATEGORIE','DE','K_KATEGORIE','Kategorien',0,NULL)"));
    Tfrm_com_categories *f = open(QString());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CategorySelect(),
              QStringLiteral("SELECT begriff,uebersetzung FROM qs_kateg WHERE kategorie = 'K_KATEGORIE'"
                             " AND begriff <> 'K_KATEGORIE' AND sprache='DE' ORDER BY uebersetzung"));
    // Ordered by the displayed name: Nahtarten comes before Prozesse although its sort number 20
    // is the higher one. With no category asked for, the window then stands on the first row,
    // K_NAHT.
    EXPECT_EQ(column(f->CategoryList(), "uebersetzung"), QStringList({"Nahtarten", "Prozesse"}));
    EXPECT_EQ(f->CurrentCategory(), QStringLiteral("K_NAHT"));
}

TEST_F(CategWindow, GermanInterfaceListsTheGermanRowsAndTheOtherLanguagesBelow)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    // The :begriff of this statement is the key of the current category, taken from the category
    // list. In the translation statement below, :begriff is the current term. Both fields have the
    // same name, so the two statements must not be mixed up.
    EXPECT_EQ(f->TermSelect(), QStringLiteral("SELECT kategorie,sprache,begriff,uebersetzung,sort_nr FROM qs_kateg"
                                              " WHERE kategorie=:begriff AND sprache='DE' ORDER BY begriff"));
    EXPECT_EQ(f->TranslationSelect(),
              QStringLiteral("SELECT kategorie,sprache,begriff,uebersetzung,sort_nr FROM qs_kateg"
                             " WHERE kategorie=:kategorie AND begriff=:begriff AND sprache<>'DE' ORDER BY begriff"));
    EXPECT_EQ(column(items(f), "begriff"), QStringList({"Quer", "Steig", "Wannenlage"}));
    EXPECT_TRUE(f->p_translation->isVisibleTo(f));
    // Moving to a term is what makes the lower data set follow to that term's other languages.
    ASSERT_TRUE(items(f)->Locate(QStringLiteral("begriff"), QStringLiteral("Wannenlage")));
    QStringList languages = column(f->wqry_translation, "sprache");
    // Sorted here because the statement orders by term, which is the same in all these rows, so
    // the order of the languages is left open.
    languages.sort();
    EXPECT_EQ(languages, QStringList({"EN", "EN287"}));

    // A German-only category hides the translations.
    ASSERT_TRUE(f->LocateCategory(QStringLiteral("K_PROZESS")));
    EXPECT_FALSE(f->TranslationsShown());
    EXPECT_FALSE(f->p_translation->isVisibleTo(f));
    EXPECT_EQ(column(items(f), "begriff"), QStringList({"E", "MAG", "WIG"}));
}

TEST_F(CategWindow, EnglishInterfaceListsEveryGermanTermWithItsEnglishText)
{
    english();
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ItemLanguage(), QStringLiteral("EN"));
    // The German rows lead and the English ones are joined to them, so a term without an English
    // row is still listed. The language is a constant in the select list, because the joined row
    // that would supply it may be missing.
    EXPECT_EQ(f->TermSelect(),
              QStringLiteral("SELECT DE.kategorie,'EN' AS sprache,DE.begriff,EN.uebersetzung,EN.sort_nr"
                             " FROM qs_kateg DE LEFT OUTER JOIN qs_kateg EN ON (DE.kategorie=EN.kategorie"
                             " AND DE.begriff=EN.begriff AND EN.sprache='EN') WHERE DE.kategorie=:begriff"
                             " AND DE.sprache='DE' ORDER BY DE.begriff"));
    EXPECT_EQ(column(items(f), "begriff"), QStringList({"Quer", "Steig", "Wannenlage"}));
    // Two different cases look alike here: Quer has no English row at all, while Steig has one
    // whose text is empty.
    EXPECT_EQ(column(items(f), "uebersetzung"), QStringList({"", "", "flat"}));
    // The German row shows below.
    ASSERT_TRUE(items(f)->Locate(QStringLiteral("begriff"), QStringLiteral("Quer")));
    EXPECT_EQ(column(f->wqry_translation, "sprache"), QStringList({"DE"}));
    // An extra column beside the stored language code; the lower grid shows the language's name
    // through it.
    EXPECT_EQ(column(f->wqry_translation, "sprache_CCAT").size(), 1);
}

TEST_F(CategWindow, RenamingATermReachesEveryLanguage)
{
    english();
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    TDataSet *ds = items(f);
    ASSERT_TRUE(ds->Locate(QStringLiteral("begriff"), QStringLiteral("Wannenlage")));
    ds->Edit();
    // The blanks around the term are entered on purpose: the stored term is expected without them.
    field(ds, "begriff")->SetAsString(QStringLiteral("  Wanne "));
    field(ds, "uebersetzung")->SetAsString(QStringLiteral("flat position"));
    ds->Post();
    // One save sends two statements, parted by a line with an exclamation mark. The first changes
    // the row of the interface language with its text; the second carries just the new term to the
    // other languages. Both search by the OLD_ values, since the term is part of the key and is
    // itself being changed.
    EXPECT_EQ(f->ruo_items->ModifySQL().join(QStringLiteral("\r\n")),
              QStringLiteral("UPDATE qs_kateg SET  begriff = :begriff, uebersetzung = :uebersetzung,"
                             " sort_nr = :sort_nr WHERE kategorie=:OLD_kategorie AND sprache=:OLD_sprache"
                             " AND begriff=:OLD_begriff\r\n!\r\n"
                             "UPDATE qs_kateg SET begriff=:begriff WHERE kategorie=:OLD_kategorie"
                             " AND sprache<>'EN' AND begriff=:OLD_begriff"));
    // Every language has the new term, but the texts stay apart: the German one is still
    // Wannenlage, the English one has the new text and EN287 keeps PA.
    EXPECT_EQ(rowsOf(QStringLiteral("K_POSITION"), QStringLiteral("Wanne")),
              QStringLiteral("DE=Wannenlage EN=flat position EN287=PA"));
    EXPECT_EQ(rowsOf(QStringLiteral("K_POSITION"), QStringLiteral("Wannenlage")), QString());
    EXPECT_EQ(field(ds, "begriff")->AsString(), QStringLiteral("Wanne"));
}

TEST_F(CategWindow, RenamingANumberedTermInGermanKeepsTheCodeInStep)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_NAHT"));
    ASSERT_TRUE(f);
    TDataSet *ds = items(f);
    EXPECT_EQ(f->TableName(), QStringLiteral("kv.qs_kateg"));
    EXPECT_EQ(f->TermSelect(),
              QStringLiteral("SELECT kategorie,sprache,begriff,uebersetzung,sort_nr,code FROM kv.qs_kateg"
                             " WHERE kategorie=:begriff AND sprache='DE' ORDER BY begriff"));
    EXPECT_EQ(f->TermLength(), 30);
    ASSERT_TRUE(ds->Locate(QStringLiteral("begriff"), QStringLiteral("Kehlnaht")));
    ds->Edit();
    field(ds, "begriff")->SetAsString(QStringLiteral("Kehl"));
    field(ds, "code")->SetAsInteger(7);
    ds->Post();
    // For a numbered category the code is set in both statements. If the second one left it out,
    // the German row would get 7 and the English row would keep its old code. As the window is
    // German, the second statement excludes DE this time.
    EXPECT_EQ(f->ruo_items->ModifySQL().join(QStringLiteral("\r\n")),
              QStringLiteral("UPDATE kv.qs_kateg SET  begriff = :begriff, uebersetzung = :uebersetzung,"
                             " sort_nr = :sort_nr,code=:code WHERE kategorie=:OLD_kategorie AND sprache=:OLD_sprache"
                             " AND begriff=:OLD_begriff\r\n!\r\n"
                             "UPDATE kv.qs_kateg SET begriff=:begriff,code=:code WHERE kategorie=:OLD_kategorie"
                             " AND sprache<>'DE' AND begriff=:OLD_begriff"));
    EXPECT_EQ(rowsOf(QStringLiteral("K_NAHT"), QStringLiteral("Kehl")),
              QStringLiteral("DE=Kehlnaht#7 EN=fillet weld#7"));
}

TEST_F(CategWindow, AnEnglishTextIsInsertedWhenEnteredAndDeletedWhenCleared)
{
    english();
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    TDataSet *ds = items(f);
    ASSERT_TRUE(ds->Locate(QStringLiteral("begriff"), QStringLiteral("Quer")));
    // Quer has no English row yet, so what looks like an edit in the grid has to become an insert
    // in the table.
    ds->Edit();
    field(ds, "uebersetzung")->SetAsString(QStringLiteral("horizontal"));
    ds->Post();
    EXPECT_EQ(rowsOf(QStringLiteral("K_POSITION"), QStringLiteral("Quer")),
              QStringLiteral("DE=Querposition EN=horizontal"));

    // The term is located again rather than assumed to be still the current record after the post.
    ASSERT_TRUE(ds->Locate(QStringLiteral("begriff"), QStringLiteral("Quer")));
    ds->Edit();
    field(ds, "uebersetzung")->SetAsString(QString());
    ds->Post();
    // Clearing the text removes the English row itself, not just its content: a row left behind
    // would show as "EN=" here. The German row stays, so the term remains in the list.
    EXPECT_EQ(rowsOf(QStringLiteral("K_POSITION"), QStringLiteral("Quer")), QStringLiteral("DE=Querposition"));
}

TEST_F(CategWindow, ANewNumberedTermGetsTheNextCodeAndSortNumberInOneTransaction)
{
    english();
    Tfrm_com_categories *f = open(QStringLiteral("K_NAHT"));
    ASSERT_TRUE(f);
    TDataSet *ds = items(f);
    ds->Append();
    // The new record is filled in before anything is typed: the next free code and sort number,
    // and the category and language of the window.
    EXPECT_EQ(field(ds, "code")->AsInteger(), 3);
    EXPECT_EQ(field(ds, "sort_nr")->AsInteger(), 30);
    EXPECT_EQ(field(ds, "kategorie")->AsString(), QStringLiteral("K_NAHT"));
    EXPECT_EQ(field(ds, "sprache")->AsString(), QStringLiteral("EN"));
    field(ds, "begriff")->SetAsString(QStringLiteral("Ecknaht"));
    field(ds, "uebersetzung")->SetAsString(QStringLiteral("corner weld"));
    // Someone else takes code 3 meanwhile: the code is drawn again on saving.
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_NAHT','DE','Bördelnaht','Bördelnaht',25,3)"));
    ds->Post();
    // Code 3 was proposed but is taken by the time of the post, so 4 is stored, in both rows
    // alike. The German row is created along with the English one and has the term as its text.
    EXPECT_EQ(rowsOf(QStringLiteral("K_NAHT"), QStringLiteral("Ecknaht")),
              QStringLiteral("DE=Ecknaht#4 EN=corner weld#4"));
}

TEST_F(CategWindow, AFailingInsertLeavesNoRowOfTheTerm)
{
    english();
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    // The German row exists already (the English row does not): the second statement fails.
    exec(QStringLiteral("DELETE FROM qs_kateg WHERE kategorie='K_POSITION' AND begriff='Steig' AND sprache='EN'"));
    // Planted behind the window's back, so the German row that goes with the new term runs into
    // the primary key.
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_POSITION','DE','Neu','Neu',50,NULL)"));
    ScriptedMessageBoxes boxes;
    TDataSet *ds = items(f);
    ds->Append();
    field(ds, "begriff")->SetAsString(QStringLiteral("Neu"));
    field(ds, "uebersetzung")->SetAsString(QStringLiteral("new"));
    // The refusal reaches the action that posted (which reports it); the
    // term stays among the window's unsaved changes to be corrected.
    EXPECT_ANY_THROW(ds->Post());
    // The row left is the planted one. An "EN=new" beside it would mean that the first statement
    // had been kept although the second failed.
    EXPECT_EQ(rowsOf(QStringLiteral("K_POSITION"), QStringLiteral("Neu")), QStringLiteral("DE=Neu"));
    EXPECT_GT(f->wqry_items->ChangeCount(), 0);
    EXPECT_TRUE(ds->Locate(QStringLiteral("begriff"), QStringLiteral("Neu")));
    // Closing the window asks about it; No drops it.
    boxes.answer(mbNo);
    // True means that closing may go on. After No, the pending term is dropped and no change is
    // left.
    EXPECT_TRUE(NEQuerySave(f->NE, 0));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(f->wqry_items->ChangeCount(), 0);
}

TEST_F(CategWindow, DeletingATermAsksNamingCategoryAndTermAndNoKeepsIt)
{
    // The German question names the term alone. The English one names the English text first and
    // adds the term in brackets, because the two differ there.
    struct Case
    {
        quint16 language;
        const char *question;
    } cases[] = {
        {7, "Den Begriff \"Wannenlage\" der Kategorie \"Position\" in allen Sprachen löschen?"},
        {9, "Delete the term \"flat\" (\"Wannenlage\") of the category \"Position\" in every language?"},
    };
    for (const Case &c : cases) {
        if (c.language == 9)
            english();
        Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
        ASSERT_TRUE(f);
        TDataSet *ds = items(f);
        ASSERT_TRUE(ds->Locate(QStringLiteral("begriff"), QStringLiteral("Wannenlage")));
        // Made anew in each round, so the count of 1 below refers to this window's question alone.
        ScriptedMessageBoxes boxes({mbNo});
        // The navigator's button, as the user deletes.
        TwwNavButton *del = f->DBNavigator->ButtonByName(QStringLiteral("navb_Delete"));
        // A click on a disabled button does nothing in Qt, so the button's state is checked first;
        // otherwise a missing question would be hard to explain.
        ASSERT_TRUE(del && del->isEnabled());
        del->click();
        ASSERT_EQ(boxes.count(), 1);
        // Compared from the start only, as the message may go on after the question.
        EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(c.question))) << boxes.last().text.toStdString();
        EXPECT_EQ(boxes.last().type, mtConfirmation);
        EXPECT_EQ(boxes.last().defaultButton, mbNo);
        EXPECT_EQ(rowsOf(QStringLiteral("K_POSITION"), QStringLiteral("Wannenlage")),
                  QStringLiteral("DE=Wannenlage EN=flat EN287=PA"));
        // The window is removed before the next round. If it stayed open, ShowCategoriesForm would
        // return this German window instead of building an English one.
        f->FreeOnClose = false;
        delete f;
    }
}

TEST_F(CategWindow, DeletingATermDeletesItInEveryLanguage)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    TDataSet *ds = items(f);
    ASSERT_TRUE(ds->Locate(QStringLiteral("begriff"), QStringLiteral("Wannenlage")));
    ScriptedMessageBoxes boxes({mbYes});
    // Deleting through the data set asks as well, not just the navigator's button, so the Yes
    // scripted above is needed. The rows of all three languages go with it.
    ds->Delete();
    EXPECT_EQ(rowsOf(QStringLiteral("K_POSITION"), QStringLiteral("Wannenlage")), QString());
    EXPECT_EQ(column(ds, "begriff"), QStringList({"Quer", "Steig"}));
}

TEST_F(CategWindow, TheGermanRowCannotBeDeletedBelow)
{
    english();
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(items(f)->Locate(QStringLiteral("begriff"), QStringLiteral("Steig")));
    ScriptedMessageBoxes boxes({mbOK});
    TDataSet *tr = f->wqry_translation;
    // In an English window the German row is one of the translations below. It is also the row
    // from which the English list of terms is built, so losing it would take the term out of the
    // list.
    ASSERT_TRUE(tr->Locate(QStringLiteral("sprache"), QStringLiteral("DE")));
    EXPECT_THROW(tr->Delete(), EAbort);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Deleting german text is not allowed"));
    // Both rows are still there; "EN=" is the English row of Steig with its empty text.
    EXPECT_EQ(rowsOf(QStringLiteral("K_POSITION"), QStringLiteral("Steig")), QStringLiteral("DE=Steigend EN="));
}

TEST_F(CategWindow, ADecimalCategoryRefusesLettersAndAValueThatExistsWithTheOtherSeparator)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_DICKE"));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Decimal());
    // A decimal category has no text column, since a number needs no translation, and the
    // statement leaves the order open.
    EXPECT_EQ(f->TermSelect(), QStringLiteral("SELECT kategorie,sprache,begriff,sort_nr FROM qs_kateg"
                                              " WHERE kategorie=:begriff AND sprache='DE'"));
    TDataSet *ds = items(f);
    ds->Append();
    // A letter is refused as soon as the value is assigned, before any post.
    EXPECT_THROW(field(ds, "begriff")->SetAsString(QStringLiteral("2a")), Exception);
    // A valid number, but one that is in the list already in the other spelling, so the comparison
    // has to be by value and not by text. The record stays in insert state and can be corrected in
    // place.
    field(ds, "begriff")->SetAsString(QStringLiteral("2.5"));
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_THROW(ds->Post(), EAbort);
    EXPECT_TRUE(boxes.last().text.endsWith(QStringLiteral(" is already in list"))) << boxes.last().text.toStdString();
    EXPECT_EQ(ds->State(), dsInsert);
    field(ds, "begriff")->SetAsString(QStringLiteral("3.25"));
    ds->Post();
    // K_DICKE keeps 1 decimal place, so 3.25 is stored rounded as 3.3. The query accepts comma and
    // point, because the separator is not what is being tested.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM qs_kateg WHERE kategorie='K_DICKE' AND sprache='DE'"
                                    " AND (begriff='3,3' OR begriff='3.3')")),
              1);
}

TEST_F(CategWindow, AnEmptyTermIsRefusedWithTheRequiredFieldMessage)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_PROZESS"));
    ASSERT_TRUE(f);
    TDataSet *ds = items(f);
    ds->Append();
    EXPECT_EQ(field(ds, "sort_nr")->AsInteger(), 40);
    ScriptedMessageBoxes boxes({mbOK});
    // The refusal is a message followed by EAbort, and the record stays in insert state, so the
    // same record is completed and posted below.
    EXPECT_THROW(ds->Post(), EAbort);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(ds->State(), dsInsert);
    // German text follows the term.
    field(ds, "begriff")->SetAsString(QStringLiteral("Laser"));
    EXPECT_EQ(field(ds, "uebersetzung")->AsString(), QStringLiteral("Laser"));
    ds->Post();
    EXPECT_EQ(rowsOf(QStringLiteral("K_PROZESS"), QStringLiteral("Laser")), QStringLiteral("DE=Laser"));
}

TEST_F(CategWindow, TranslateBegriffAnswersTheRowOfTheLanguageOrTheTerm)
{
    // The translation needs no open window; the hook is there from SetUp on.
    ASSERT_TRUE(AbstractDBProcedures.TranslateBegriffProc);
    const struct
    {
        const char *term, *category, *language, *expected;
    } cases[] = {
        {"Wannenlage", "K_POSITION", "EN", "flat"},
        {"Wannenlage", "K_POSITION", "DE", "Wannenlage"},
        {"Quer", "K_POSITION", "EN", "Quer"},       // no English row: no German fallback, the term
        {"Quer", "K_POSITION", "", "Querposition"}, // the interface language
        {"", "K_POSITION", "EN", ""},
        {"O'Brien", "K_POSITION", "EN", "O'Brien"}, // a quote stays a literal
    };
    for (const auto &c : cases) {
        // Starts with a text that no case expects, so a call that leaves it untouched is noticed,
        // above all for the empty term, whose answer is an empty string.
        QString text = QStringLiteral("x");
        TranslateBegriff(QString::fromUtf8(c.term), QLatin1String(c.category), QLatin1String(c.language), nullptr,
                         text);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.term << " " << c.language;
    }
}

} // namespace

namespace {

TEST_F(CategWindow, TheUserRenamesATermInTheEnglishWindow)
{
    english();
    // Called directly instead of through open, so editing is not switched on beforehand and the
    // test has to go through the navigator as a user does.
    Tfrm_com_categories *f = ShowCategoriesForm(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("DB-Maintenance"));
    EXPECT_EQ(f->DBNavigator->ButtonByName(QStringLiteral("navb_First"))->toolTip(), QStringLiteral("First record"));
    EXPECT_EQ(f->DBGrid_Items->ColumnTitle(0), QStringLiteral("Term"));
    EXPECT_EQ(cell(f->DBGrid_Items, 2, 0), QStringLiteral("Wannenlage"));
    EXPECT_EQ(cell(f->DBGrid_Items, 2, 1), QStringLiteral("flat"));

    f->DBGrid_Items->setFocus();
    // Row 2 is Wannenlage, third in the order of the terms. Choosing it in the grid must move the
    // data set too, which the next check makes sure of before anything is edited.
    f->DBGrid_Items->setCurrentIndex(f->DBGrid_Items->Model()->index(2, 0));
    EXPECT_EQ(field(items(f), "begriff")->AsString(), QStringLiteral("Wannenlage"));
    f->DBNavigator->ButtonByName(QStringLiteral("navb_Edit"))->Click();
    auto *edit = f->findChild<TDBEdit *>(QStringLiteral("dbe_begriff"));
    ASSERT_TRUE(edit);
    edit->setFocus();
    // With the old term selected, the first key typed replaces it; otherwise the new letters would
    // be added to Wannenlage.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Wanne"));
    EXPECT_TRUE(items(f)->IsEditing());
    f->DBNavigator->ButtonByName(QStringLiteral("navb_Post"))->Click();
    EXPECT_FALSE(items(f)->IsEditing());
    EXPECT_EQ(rowsOf(QStringLiteral("K_POSITION"), QStringLiteral("Wanne")),
              QStringLiteral("DE=Wannenlage EN=flat EN287=PA"));
    // The renamed term keeps its row, since Wanne still sorts after Quer and Steig.
    EXPECT_EQ(cell(f->DBGrid_Items, 2, 0), QStringLiteral("Wanne"));
}

TEST_F(CategWindow, ATranslationRowIsAddedBelow)
{
    // The rows of K_SPRACHE supply the names of the languages: the term is the code and the text
    // is the name shown.
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_SPRACHE','DE','DE','Deutsch',10,NULL)"));
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_SPRACHE','DE','EN','Englisch',20,NULL)"));
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_SPRACHE','DE','FR','Französisch',30,NULL)"));
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(items(f)->Locate(QStringLiteral("begriff"), QStringLiteral("Quer")));
    TDataSet *tr = f->wqry_translation;
    EXPECT_TRUE(tr->IsEmpty());
    tr->Append();
    // A new translation takes category and term from the current record of the upper grid, so the
    // user has just language and text to enter.
    EXPECT_EQ(field(tr, "kategorie")->AsString(), QStringLiteral("K_POSITION"));
    EXPECT_EQ(field(tr, "begriff")->AsString(), QStringLiteral("Quer"));
    {
        ScriptedMessageBoxes boxes({mbOK});
        EXPECT_THROW(tr->Post(), EAbort); // no language yet
        EXPECT_EQ(boxes.count(), 1);
    }
    // The language is picked by its name and stored as its code.
    ASSERT_TRUE(f->lcat_sprache->LoadLookup(true));
    QStringList offered;
    for (int i = 0; i < f->lcat_sprache->count(); ++i)
        offered << f->lcat_sprache->itemText(i);
    // The interface language has its row in the grid above: it is not offered.
    EXPECT_EQ(offered, QStringList({QStringLiteral("Englisch"), QStringLiteral("Französisch")}));
    // The local variable hides the fixture's english() for the rest of this test. indexOf gives -1
    // for a missing name, which the assertion below catches before it is used as a row.
    const int english = int(offered.indexOf(QStringLiteral("Englisch")));
    ASSERT_GE(english, 0) << offered.join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(f->lcat_sprache->StoreLookupRow(english));
    EXPECT_EQ(field(tr, "sprache")->AsString(), QStringLiteral("EN"));
    field(tr, "uebersetzung")->SetAsString(QStringLiteral("horizontal"));
    tr->Post();
    // The grid shows the language's name and the translation, not the row's keys.
    QStringList columns;
    for (int c = 0; c < f->DBGrid_Translation->DataColumnCount(); ++c)
        columns << f->DBGrid_Translation->ColumnFieldName(c);
    EXPECT_EQ(columns, QStringList({QStringLiteral("sprache_CCAT"), QStringLiteral("uebersetzung")}));
    EXPECT_EQ(cell(f->DBGrid_Translation, 0, 0), QStringLiteral("Englisch"));
    EXPECT_EQ(rowsOf(QStringLiteral("K_POSITION"), QStringLiteral("Quer")),
              QStringLiteral("DE=Querposition EN=horizontal"));
}

TEST_F(CategWindow, ALanguageSwitchRebuildsTheWindowAtTheSameCategory)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    // This changes the global settings only; the open window is rebuilt by the SetLanguage call
    // that follows.
    english();
    f->SetLanguage(9);
    EXPECT_EQ(f->CurrentCategory(), QStringLiteral("K_POSITION"));
    EXPECT_EQ(f->ItemLanguage(), QStringLiteral("EN"));
    // The statement has to be put together again, not just the captions: the English window reads
    // through the join, where the German one read a single set of rows.
    EXPECT_TRUE(f->TermSelect().startsWith(QStringLiteral("SELECT DE.kategorie,'EN' AS sprache")));
    EXPECT_EQ(column(items(f), "uebersetzung"), QStringList({"", "", "flat"}));
    // The editing controls must be set up again after the rebuild.
    EXPECT_TRUE(f->NE.IsSetUp());
}

TEST_F(CategWindow, TheCategoryListIsTitledInTheInterfaceLanguage)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->DBGrid_Categories->ColumnTitle(0), QStringLiteral("Kategorie"));
    english();
    f->SetLanguage(9);
    EXPECT_EQ(f->DBGrid_Categories->ColumnTitle(0), QStringLiteral("Category"));
    // Going back must restore the German title, so the first title may not be lost when the
    // English one replaces it.
    f->SetLanguage(7);
    EXPECT_EQ(f->DBGrid_Categories->ColumnTitle(0), QStringLiteral("Kategorie"));
}

TEST_F(CategWindow, NoRightsOnTheMainWindowOpenNothing)
{
    // The hook returns an empty set of rights. The window is then not created at all, so the
    // global pointer stays null as well as the result.
    dbf->LimitAuthoritiesProc = [](QObject *, QObject *, TAuthorities &rights) { rights = TAuthorities(); };
    EXPECT_EQ(ShowCategoriesForm(QStringLiteral("K_POSITION")), nullptr);
    EXPECT_FALSE(frm_com_categories);
    // TearDown does not clear this hook, so the test does it. The checks above are EXPECTs, so
    // this line is reached even when one of them fails.
    dbf->LimitAuthoritiesProc = nullptr;
}

TEST_F(CategWindow, TheCommandMessageMovesThroughTheActiveList)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_PROZESS"));
    ASSERT_TRUE(f);
    // The commands act on the data set named here, so it is set before the first message is sent.
    f->SetActiveDataSet(items(f));
    items(f)->First();
    // The terms are E, MAG and WIG, so one step from the first record leads to MAG.
    SendMessage(f, WM_KVC_COMMAND, kcmNext, 0);
    EXPECT_EQ(field(items(f), "begriff")->AsString(), QStringLiteral("MAG"));
    SendMessage(f, WM_KVC_COMMAND, kcmLast, 0);
    EXPECT_EQ(field(items(f), "begriff")->AsString(), QStringLiteral("WIG"));
    SendMessage(f, WM_KVC_COMMAND, kcmCopy, 0); // copying does nothing
    EXPECT_EQ(items(f)->State(), dsBrowse);
    // The same kind of command as a direct call, without a message.
    f->ExecuteCommand(kcmFirst, 0);
    EXPECT_EQ(field(items(f), "begriff")->AsString(), QStringLiteral("E"));
}

TEST_F(CategWindow, AReadOnlyCategoryCannotBeEditedInEitherGrid)
{
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_NORM','DE','EN 287','EN 287',10,NULL)"));
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    // Checked first, so that the refusal further down can be put down to the category and not to
    // editing being off in general.
    EXPECT_TRUE(NECanUpdate(f->NE, items(f)));
    ASSERT_TRUE(f->LocateCategory(QStringLiteral("K_NORM")));
    EXPECT_EQ(column(items(f), "begriff"), QStringList({"EN 287"}));
    // The cast gives both entries the same pointer type, which the list in the loop needs for its
    // type to be deduced.
    for (TDataSet *ds : {items(f), static_cast<TDataSet *>(f->wqry_translation)}) {
        EXPECT_FALSE(NECanUpdate(f->NE, ds)) << ds->objectName().toStdString();
        EXPECT_FALSE(NECanInsert(f->NE, ds)) << ds->objectName().toStdString();
    }
    // The lock belongs to the category: moving on to another one lifts it again.
    ASSERT_TRUE(f->LocateCategory(QStringLiteral("K_POSITION")));
    EXPECT_TRUE(NECanUpdate(f->NE, items(f)));
}

TEST_F(CategWindow, TheSaveHookSeesTheOldAndNewTermAndMayChangeOrCancelIt)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_PROZESS"));
    ASSERT_TRUE(f);
    TkvcSaveCategoryContext seen;
    bool allow = true;
    // The hook copies the context before changing it, so seen holds the text as the user entered
    // it while the window goes on with the changed one. allow is captured by reference, so setting
    // it to false later works without installing the hook again.
    AbstractDBProcedures.SaveCategoryProc = [&](QWidget *, TkvcSaveCategoryContext &context, void *, int &) {
        seen = context;
        context.NewTranslation = context.NewTranslation.toUpper();
        return allow;
    };
    TDataSet *ds = items(f);
    ASSERT_TRUE(ds->Locate(QStringLiteral("begriff"), QStringLiteral("E")));
    ds->Edit();
    field(ds, "uebersetzung")->SetAsString(QStringLiteral("Handschweißen"));
    ds->Post();
    EXPECT_EQ(seen.Setting1, QStringLiteral("K_PROZESS"));
    EXPECT_EQ(seen.Setting2, QStringLiteral("DE"));
    EXPECT_EQ(seen.OldTranslation, QStringLiteral("Lichtbogenhand"));
    EXPECT_EQ(seen.NewTranslation, QStringLiteral("Handschweißen"));
    // The hook's text is what gets stored. Upper case turns ß into SS, so the stored word has 14
    // letters where 13 were entered.
    EXPECT_EQ(rowsOf(QStringLiteral("K_PROZESS"), QStringLiteral("E")), QStringLiteral("DE=HANDSCHWEISSEN"));

    allow = false;
    ds->Edit();
    field(ds, "uebersetzung")->SetAsString(QStringLiteral("nichts"));
    EXPECT_THROW(ds->Post(), EAbort);
    // The edit is given up only once queued events have run, so they are processed before the
    // state is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(rowsOf(QStringLiteral("K_PROZESS"), QStringLiteral("E")), QStringLiteral("DE=HANDSCHWEISSEN"));
}

TEST_F(CategWindow, ATermLongerThanTheCategoryAllowsShowsRed)
{
    // Both rows are written to the table directly, since the window would refuse the longer term.
    // They start with E and so come before Kehlnaht, in rows 0 and 1; the shorter one sorts first
    // because the longer one begins with it.
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_NAHT','DE','Eine sehr lange Naht mit Namen','x',30,3)"));
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_NAHT','DE','Eine sehr lange Naht mit Namen!','x',40,4)"));
    Tfrm_com_categories *f = open(QStringLiteral("K_NAHT"));
    ASSERT_TRUE(f);
    // Reads the text colour the model gives for the term's cell. A cell without a colour of its
    // own gives an invalid QColor, which also differs from red.
    auto colour = [f](int row) {
        return f->DBGrid_Items->Model()
            ->data(f->DBGrid_Items->Model()->index(row, 0), Qt::ForegroundRole)
            .value<QColor>();
    };
    EXPECT_EQ(cell(f->DBGrid_Items, 0, 0), QStringLiteral("Eine sehr lange Naht mit Namen"));
    EXPECT_NE(colour(0), QColor(Qt::red)); // exactly 30
    EXPECT_EQ(cell(f->DBGrid_Items, 1, 0).size(), 31);
    EXPECT_EQ(colour(1), QColor(Qt::red)); // 31
}

TEST_F(CategWindow, ATermLongerThanTheCategoryAllowsIsRefusedWithAMessageNotCut)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_NAHT")); // 30 characters
    ASSERT_TRUE(f);
    TDataSet *ds = items(f);
    const QString tooLong = QStringLiteral("Eine sehr lange Naht mit Namen!");
    ASSERT_EQ(tooLong.size(), 31);
    ds->Append();
    field(ds, "begriff")->SetAsString(tooLong);
    EXPECT_EQ(field(ds, "begriff")->AsString(), tooLong); // nothing cut while typing
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_THROW(ds->Post(), EAbort);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("30"))) << boxes.last().text.toStdString();
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_EQ(field(ds, "begriff")->AsString(), tooLong);
    EXPECT_EQ(rowsOf(QStringLiteral("K_NAHT"), tooLong), QString());
    // The first 30 characters are looked up too, to show that no shortened term was stored without
    // a word.
    EXPECT_EQ(rowsOf(QStringLiteral("K_NAHT"), tooLong.left(30)), QString());
    // Thirty characters are taken.
    field(ds, "begriff")->SetAsString(tooLong.left(30));
    field(ds, "uebersetzung")->SetAsString(tooLong.left(30));
    ds->Post();
    // Still the one message from the refused post: a term of exactly 30 characters raises none.
    EXPECT_EQ(boxes.count(), 1);
    // Just the beginning is compared, because a numbered category adds a code that does not matter
    // here.
    EXPECT_TRUE(rowsOf(QStringLiteral("K_NAHT"), tooLong.left(30)).startsWith(QStringLiteral("DE=")));
}

TEST_F(CategWindow, ACategoryInATableOfItsOwnIsReadAndWrittenThere)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->LocateCategory(QStringLiteral("K_WERK")));
    // Moving to the category is enough to change the table; the window stays the same.
    EXPECT_EQ(f->TableName(), QStringLiteral("kv.qs_werk"));
    EXPECT_EQ(column(items(f), "begriff"), QStringList({"S235", "S355"}));
    ASSERT_TRUE(items(f)->Locate(QStringLiteral("begriff"), QStringLiteral("S235")));
    ScriptedMessageBoxes boxes({mbYes});
    items(f)->Delete();
    // The same category and term stand in both tables, so the two counts together show which one
    // the delete went to: 0 left in qs_werk, 1 still in qs_kateg.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM qs_werk WHERE begriff='S235'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM qs_kateg WHERE begriff='S235'")), 1);
}

TEST_F(CategWindow, ATermTheApplicationStillUsesIsNotDeleted)
{
    Tfrm_com_categories *f = open(QStringLiteral("K_PROZESS"));
    ASSERT_TRUE(f);
    TDataSet *asked = nullptr;
    // Returning true says that the term is in use. The hook gets the data set as a QObject; the
    // cast would give null for any other kind of object, so asked also shows what was passed.
    dbf->IsRestrictedDelCatFunction = [&](QObject *ds) {
        asked = qobject_cast<TDataSet *>(ds);
        return true;
    };
    ASSERT_TRUE(items(f)->Locate(QStringLiteral("begriff"), QStringLiteral("MAG")));
    EXPECT_THROW(items(f)->Delete(), EAbort);
    EXPECT_EQ(asked, items(f));
    EXPECT_EQ(rowsOf(QStringLiteral("K_PROZESS"), QStringLiteral("MAG")), QStringLiteral("DE=MAG"));
    // The hook refers to a local variable of this test and must not outlive it.
    dbf->IsRestrictedDelCatFunction = nullptr;
}

} // namespace

namespace {

TEST_F(CategWindow, TheLanguageListLeavesOutTheEnglishInterfaceLanguage)
{
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_SPRACHE','DE','DE','Deutsch',10,NULL)"));
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_SPRACHE','DE','EN','Englisch',20,NULL)"));
    // English has a name in both languages, German just its German one, so the list has to fall
    // back to Deutsch for it.
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_SPRACHE','EN','EN','English',20,NULL)"));
    english();
    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->lcat_sprache->LoadLookup(true));
    QStringList offered;
    for (int i = 0; i < f->lcat_sprache->count(); ++i)
        offered << f->lcat_sprache->itemText(i);
    // German is offered because an English window treats it as one of the languages below; in a
    // German window it is the one left out.
    EXPECT_EQ(offered, QStringList{QStringLiteral("Deutsch")});
}

TEST_F(CategWindow, TheHookRecordOffersTheWindowWhileTheUnitLives)
{
    ASSERT_TRUE(AbstractDBProcedures.ShowCategoriesFormProc);
    const QString key = QStringLiteral("K_NAHT");
    TMessageEvent message(WM_KVC_EDITCATEGORY, 0, reinterpret_cast<qintptr>(key.utf16()));
    // Called through the record, as code that does not know the window's class would do it, and
    // the result is a plain QWidget.
    QWidget *w = AbstractDBProcedures.ShowCategoriesFormProc(nullptr, 0, &message, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(w, frm_com_categories.data());
    EXPECT_EQ(frm_com_categories->CurrentCategory(), QStringLiteral("K_NAHT"));
    // Finalising takes the hook out of the record and closes the window that is still open.
    w_com_categories_ado_deen_Finalize();
    EXPECT_FALSE(AbstractDBProcedures.ShowCategoriesFormProc);
    EXPECT_FALSE(frm_com_categories);
    // Initialised again so that TearDown's call finds the unit as it expects it.
    w_com_categories_ado_deen_Initialize();
}

TEST_F(CategWindow, ShowingAnOpenWindowMakesItTheActiveDocumentWindow)
{
    QWidget main;
    main.setObjectName(QStringLiteral("MainForm"));
    auto *layout = new QVBoxLayout(&main);
    auto *area = new QMdiArea(&main);
    layout->addWidget(area);
    main.resize(800, 600);
    // The per-user rights would ask for a login on the main window.
    const TPermissionProc permission = FrameworkGlobals.PermissionProc;
    FrameworkGlobals.PermissionProc = nullptr;
    Application::SetMainForm(&main);
    main.show();
    // Undoes the two global settings when the test is left, including the early return of a failed
    // ASSERT. It is declared after main and so destroyed before it, which means the application
    // never keeps a main form that is already gone.
    struct Reset
    {
        TPermissionProc permission;
        ~Reset()
        {
            Application::SetMainForm(nullptr);
            FrameworkGlobals.PermissionProc = permission;
        }
    } reset{permission};

    Tfrm_com_categories *f = open(QStringLiteral("K_POSITION"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->MDISubWindow());
    QMdiSubWindow *other = area->addSubWindow(new QWidget);
    other->show();
    area->setActiveSubWindow(other);
    // The other window has to be active first, or the check below would pass without the window
    // having been brought forward.
    ASSERT_EQ(area->activeSubWindow(), other);

    EXPECT_EQ(ShowCategoriesForm(QStringLiteral("K_NAHT")), f);
    EXPECT_EQ(area->activeSubWindow(), f->MDISubWindow());
    EXPECT_EQ(f->CurrentCategory(), QStringLiteral("K_NAHT"));
    // The window sits inside main, which dies at the end of this function and so before TearDown.
    // It is therefore deleted here, and posted deletions are carried out while the area still
    // exists.
    delete f;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}
