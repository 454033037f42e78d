// The category managers over a real category table: the selects they send,
// the lookup tables they fill (German fallback, typed values, favourites),
// checking, translating and adding terms.
#include "CategFixture.h"

#include "common/utlDBCategManager3.h"
#include "common/utlDBwFavCategManager3.h"
#include "common2/core/utlPrgState.h"
#include "common2/db/utlAbstractDB.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

// One line per row: begriff|uebersetzung|sort_nr[|code][|fav][|typed].
QStringList rowsOf(TDataSet *ds)
{
    // Row text is built from the columns by name, so the order of fields in the set has no
    // influence on it. The walk ends at Eof and leaves the cursor there; a test that wants a
    // certain row afterwards has to call First or Locate again.
    QStringList rows;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QString line = ds->FieldByName(QStringLiteral("begriff"))->AsString() + QLatin1Char('|')
                       + ds->FieldByName(QStringLiteral("uebersetzung"))->AsString() + QLatin1Char('|')
                       + ds->FieldByName(QStringLiteral("sort_nr"))->AsString();
        // These columns exist only after certain fills and are skipped when FindField returns
        // null. A fourth part is therefore the code in "Stumpfnaht|Stumpfnaht|20|2" but the
        // favourite flag in "E|Lichtbogenhand|30|True".
        for (const char *name : {"code", "fav", "typed"})
            if (TField *f = ds->FindField(QLatin1String(name)))
                line += QLatin1Char('|') + f->AsString();
        rows << line;
    }
    return rows;
}

// Fixture with one fake control, one favourites manager and one lookup table that the fill calls
// of a test share. Tests change the control's category, language or typed values and call fill
// again to see the new rows.
class CategManagers : public CategFixture
{
protected:
    void SetUp() override
    {
        CategFixture::SetUp();
        control = std::make_unique<FakeCategControl>(QStringLiteral("cb_prozess"));
    }
    void TearDown() override
    {
        // The control goes while the base fixture still stands, in the reverse order of SetUp.
        control.reset();
        CategFixture::TearDown();
    }
    // A filled lookup table of the favourites manager for the control.
    TDataSet *fill(quint16 flags)
    {
        // The flags are put on the control as well as passed to the open call, so that both
        // sources agree during a fill.
        control->flags = flags;
        // The table is made on the first call only; later calls refill the same one. What is read
        // at creation, such as the favourites-only switch, is therefore not read again. The checks
        // are EXPECT because gtest's ASSERT macros need a function that returns void.
        if (!table) {
            EXPECT_TRUE(fav.CreateLookupDataSet(control.get(), table));
            control->lookup = table;
        }
        EXPECT_TRUE(fav.OpenLookupDataSet(control.get(), table, flags));
        return table;
    }

    std::unique_ptr<FakeCategControl> control;
    TDBwFavCategManager3 fav;
    // Null until the first fill; tests that search the database directly pass nullptr and leave it
    // so.
    TDataSet *table = nullptr;
};

TEST_F(CategManagers, BuildsTheSelectsOfEachKind)
{
    // Only the SQL text is compared here; no select is sent. Category, language and sort column
    // come from the arguments, not from the control.
    TDBCategManager3 db;
    FakeCategControl *c = control.get();
    // The framework's table name carries no owner for this vendor.
    ASSERT_EQ(dbf->CategTableName(), QStringLiteral("qs_kateg"));
    // "DE" and "de" both give the plain German select, with the spelling kept in the literal.
    // Another language joins its rows to the German ones with a left join, so a German term
    // without a translation stays in the list and has its German text in Ude. crfDecimal drops the
    // text column, the join and the ORDER BY, even with crfTranslate set and a sort column given.
    struct Case
    {
        const char *language;
        quint16 flags;
        const char *sql;
    } cases[] = {
        {"DE", 0,
         "SELECT begriff,sprache,kategorie,uebersetzung,sort_nr FROM qs_kateg WHERE sprache='DE'"
         " AND kategorie='K_NAHT' ORDER BY sort_nr"},
        {"de", crfCodeFirst,
         "SELECT code,begriff,sprache,kategorie,uebersetzung,sort_nr FROM qs_kateg WHERE sprache='de'"
         " AND kategorie='K_NAHT' ORDER BY sort_nr"},
        {"EN", crfUseNumbers,
         "SELECT DE.code,DE.begriff,DE.sprache,DE.kategorie,EN.uebersetzung AS UEN,DE.uebersetzung AS Ude,DE.sort_nr"
         " FROM qs_kateg DE LEFT OUTER JOIN qs_kateg EN ON (DE.kategorie=EN.kategorie AND DE.begriff=EN.begriff"
         " AND EN.sprache='EN') WHERE DE.sprache='DE' AND DE.kategorie='K_NAHT' ORDER BY DE.sort_nr"},
        {"EN", crfDecimal | crfTranslate,
         "SELECT begriff,sprache,kategorie,sort_nr FROM qs_kateg WHERE sprache='DE' AND kategorie='K_NAHT'"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(db.BuildCategorySelect(c, nullptr, QStringLiteral("K_NAHT"), QLatin1String(k.language),
                                         QStringLiteral("sort_nr"), k.flags, true)
                      .toStdString(),
                  std::string(k.sql))
            << k.language << " " << k.flags;

    // A typed value is split at "=" into term and text: "*=alle" gives '*' and 'alle', while "O'X"
    // has no text part, so its text is empty and its quote is doubled. The sort column has to be
    // given by position in the union: uebersetzung is the fourth column, hence ORDER BY 4.
    c->typed = {QStringLiteral("*=alle"), QStringLiteral("O'X")};
    EXPECT_EQ(db.BuildCategorySelect(c, nullptr, QStringLiteral("K_NAHT"), QStringLiteral("DE"),
                                     QStringLiteral("uebersetzung"), 0, true)
                  .toStdString(),
              std::string("SELECT '*' AS begriff,'DE' AS sprache,'K_NAHT' AS kategorie,'alle' AS uebersetzung,"
                          "1 AS sort_nr,1 AS typed\r\nUNION ALL\r\n"
                          "SELECT 'O''X' AS begriff,'DE' AS sprache,'K_NAHT' AS kategorie,'' AS uebersetzung,"
                          "1 AS sort_nr,1 AS typed\r\nUNION ALL\r\n"
                          "SELECT begriff,sprache,kategorie,uebersetzung,sort_nr,0 AS typed FROM qs_kateg"
                          " WHERE sprache='DE' AND kategorie='K_NAHT' ORDER BY 4"));
    // Without typed values wanted the list is the plain select.
    EXPECT_TRUE(db.BuildCategorySelect(c, nullptr, QStringLiteral("K_NAHT"), QStringLiteral("DE"),
                                       QStringLiteral("begriff"), 0, false)
                    .startsWith(QStringLiteral("SELECT begriff,sprache,kategorie,uebersetzung,sort_nr FROM")));

    // A table named by the category's properties replaces the category table.
    AbstractDBProcedures.CategoryPropertiesProc3 = [](const QString &cat, QObject *, TkvcCategoryProperties &p) {
        // The name is filled in for whatever category is asked, but the hook answers true for
        // K_OWN only. The expected select uses the name as given, with its owner prefix.
        p.TableName = QStringLiteral("kv.qs_other");
        return cat == QStringLiteral("K_OWN");
    };
    EXPECT_TRUE(db.BuildCategorySelect(c, nullptr, QStringLiteral("K_OWN"), QStringLiteral("DE"),
                                       QStringLiteral("sort_nr"), 0, false)
                    .contains(QStringLiteral(" FROM kv.qs_other WHERE")));
    // The hook is global and would otherwise stay in force for tests that run later in the same
    // process.
    AbstractDBProcedures.CategoryPropertiesProc3 = nullptr;
}

TEST_F(CategManagers, FillsWithTheGermanFallback)
{
    control->language = QStringLiteral("EN");
    // K_PROZESS has no English rows, so with EN the three texts are all the German ones, as
    // "Lichtbogenhand" shows.
    control->category = QStringLiteral("K_PROZESS");
    EXPECT_EQ(rowsOf(fill(crfTranslate)), QStringList({QStringLiteral("MAG|MAG|10"), QStringLiteral("WIG|WIG|20"),
                                                       QStringLiteral("E|Lichtbogenhand|30")}));
    // The name is a prefix plus the control's name; the plain database manager uses "dscm4"
    // instead of "dsfcm4".
    EXPECT_EQ(table->objectName(), QStringLiteral("dsfcm4cb_prozess"));

    // Missing and empty English rows show the German text; an English row
    // without a German row is not listed.
    control->category = QStringLiteral("K_POSITION");
    // Wannenlage has the English text "flat", Quer has no English row and Steig has an empty one,
    // so the last two fall back. The category changes on a table that is already open, here with
    // crfCloseFirst; the fills below change the language without that flag and must deliver new
    // rows too.
    EXPECT_EQ(rowsOf(fill(crfTranslate | crfCloseFirst)),
              QStringList({QStringLiteral("Wannenlage|flat|10"), QStringLiteral("Quer|Querposition|20"),
                           QStringLiteral("Steig|Steigend|30")}));
    // A variant code translates like a language.
    control->language = QStringLiteral("EN287");
    EXPECT_EQ(rowsOf(fill(crfTranslate)).first(), QStringLiteral("Wannenlage|PA|10"));
    control->language = QStringLiteral("DE");
    EXPECT_EQ(rowsOf(fill(0)).first(), QStringLiteral("Wannenlage|Wannenlage|10"));

    // Fields of the table are read-only between fills.
    EXPECT_TRUE(table->FieldByName(QStringLiteral("begriff"))->ReadOnly());
}

TEST_F(CategManagers, NumberedAndDecimalCategories)
{
    control->category = QStringLiteral("K_NAHT");
    control->language = QStringLiteral("EN");
    // crfCodeFirst moves the code to field 0, which is checked by index. rowsOf still prints it
    // last, as it reads by name.
    fill(crfCodeFirst | crfTranslate);
    EXPECT_EQ(table->Fields()->Fields(0)->FieldName(), QStringLiteral("code"));
    EXPECT_EQ(rowsOf(table),
              QStringList({QStringLiteral("Kehlnaht|fillet weld|10|1"), QStringLiteral("Stumpfnaht|Stumpfnaht|20|2")}));

    // A second control gets its own table, because the fixture's table belongs to cb_prozess. It
    // is released by hand while the control still exists.
    FakeCategControl dicke(QStringLiteral("cb_dicke"));
    dicke.category = QStringLiteral("K_DICKE");
    dicke.language = QStringLiteral("EN");
    TDataSet *t = nullptr;
    ASSERT_TRUE(fav.CreateLookupDataSet(&dicke, t));
    ASSERT_TRUE(fav.OpenLookupDataSet(&dicke, t, crfDecimal));
    // A decimal term serves as its own text, and "2,5" keeps its comma although the control's
    // language is EN.
    EXPECT_EQ(rowsOf(t), QStringList({QStringLiteral("2,5|2,5|10"), QStringLiteral("4|4|20")}));
    fav.ReleaseLookupDataSet(&dicke, t);
}

TEST_F(CategManagers, TermsWithoutSortNumberOrCodeAreListed)
{
    // Both columns may be empty in the table (terms added by hand or by an import).
    conn->Execute(
        QString::fromUtf8("INSERT INTO kv.qs_kateg VALUES ('K_NAHT','DE','Bördelnaht','Bördelnaht',NULL,NULL)"));
    control->category = QStringLiteral("K_NAHT");
    control->language = QStringLiteral("DE");
    // A NULL sort number and a NULL code both read as empty strings, which gives the two bars at
    // the end. The check is contains, so the place of such a row in the list is left open.
    EXPECT_TRUE(rowsOf(fill(crfCodeFirst)).contains(QString::fromUtf8("Bördelnaht|Bördelnaht||")));
}

TEST_F(CategManagers, TypedValuesComeFirstAndKeepTheirFavouriteFlag)
{
    control->category = QStringLiteral("K_NAHT");
    // In the lookup table a typed value without "=" shows itself as its text, so "?" reads "?|?",
    // whereas the select of the database manager leaves that text empty.
    control->typed = {QStringLiteral("*=alle"), QStringLiteral("?")};
    fill(crfUseNumbers | crfFavorites);
    const QStringList rows = rowsOf(table);
    // Two typed values plus the two terms of K_NAHT. Typed rows get the sort numbers 1 and 2 and
    // count their codes down from -1, apart from the codes 1 and 2 of the table rows.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringLiteral("*|alle|1|-1|True|True"));
    EXPECT_EQ(rows[1], QStringLiteral("?|?|2|-2|True|True"));
    EXPECT_EQ(rows[2], QStringLiteral("Kehlnaht|Kehlnaht|10|1|True|False"));

    // rowsOf has left the cursor at the end; First puts it on the typed row "*". SetFavorite works
    // on the row under the cursor and refuses a typed one, so its flag stays True.
    table->First();
    bool off = false;
    EXPECT_FALSE(fav.SetFavorite(control.get(), table->FieldByName(QStringLiteral("fav")), off));
    EXPECT_TRUE(table->FieldByName(QStringLiteral("fav"))->AsBoolean());
}

TEST_F(CategManagers, FavouritesOnlyListsMarkedTermsAndTheCurrentOnes)
{
    control->category = QStringLiteral("K_PROZESS");
    const quint16 flags = crfFavorites | crfFavEditText | crfFavStoredValue;
    // Never toggled: every term counts as favourite (the switch is read
    // when the lookup table is made, off when never saved).
    fill(flags);
    EXPECT_FALSE(control->favoritesOnly);
    // Set after the first fill on purpose: creating the table reads the saved switch into the
    // control, and a value set before that would be overwritten.
    control->favoritesOnly = true;
    EXPECT_EQ(rowsOf(fill(flags)).size(), 3);

    // Unmark two terms: the setting is written and the controls reload.
    for (const char *term : {"MAG", "WIG"}) {
        // Locate chooses the term that SetFavorite will change, since the call gets only the field
        // and takes the term from its row.
        ASSERT_TRUE(table->Locate(QStringLiteral("begriff"), QLatin1String(term)));
        bool off = false;
        EXPECT_TRUE(fav.SetFavorite(control.get(), table->FieldByName(QStringLiteral("fav")), off));
    }
    QString value;
    EXPECT_TRUE(ReadPrgStateStr(QStringLiteral("Favorities\\K_PROZESS"), QStringLiteral("MAG"), value));
    EXPECT_EQ(value, QStringLiteral("no"));
    // One refresh for each of the two changed terms; the control was attached when its lookup
    // table was made.
    EXPECT_EQ(control->refreshes, 2);

    // MAG and WIG are now marked "no", which leaves E as the only favourite.
    EXPECT_EQ(rowsOf(fill(flags)), QStringList({QStringLiteral("E|Lichtbogenhand|30|True")}));
    // The term typed and the stored term are listed still, ignoring case.
    control->editText = QStringLiteral("mag");
    // "mag" brings back MAG through crfFavEditText and the stored value brings back WIG through
    // crfFavStoredValue; with E that makes three rows.
    control->storedValue = QStringLiteral("WIG");
    EXPECT_EQ(rowsOf(fill(flags)).size(), 3);
    // Both values are cleared so that the three rows of the next fill can come from crfNotDropDown
    // alone.
    control->editText.clear();
    control->storedValue.clear();
    // A load that is not for the drop-down list lists every term.
    EXPECT_EQ(rowsOf(fill(flags | crfNotDropDown)).size(), 3);
    // Switched off: all terms, with their flags.
    control->favoritesOnly = false;
    EXPECT_EQ(rowsOf(fill(flags)).first(), QStringLiteral("MAG|MAG|10|False"));

    // The favourites-only switch is saved and read back by a new lookup table.
    bool on = true;
    fav.SaveFavoritesOnly(control.get(), on);
    EXPECT_TRUE(ReadPrgStateStr(QStringLiteral("Favorities\\K_PROZESS\\show"), QStringLiteral("show"), value));
    EXPECT_EQ(value, QStringLiteral("yes"));
    // The switch is saved under the category, not under the control. A control with another name
    // but the same category therefore starts with favourites only.
    FakeCategControl other(QStringLiteral("cb_other"));
    other.category = QStringLiteral("K_PROZESS");
    TDataSet *t = nullptr;
    ASSERT_TRUE(fav.CreateLookupDataSet(&other, t));
    EXPECT_TRUE(other.favoritesOnly);
    fav.ReleaseLookupDataSet(&other, t);

    // Private favourites live under the user's profile.
    EXPECT_EQ(TDBwFavCategManager3::FavoritesKey(QStringLiteral("K_X"), crfPrivateFavorites),
              QStringLiteral("~\\Favorities\\K_X"));
}

TEST_F(CategManagers, LocatesValuesByCount)
{
    // With nullptr as data set the manager counts the matching rows in the database, and exactly
    // one match means found. With crfTranslate the value is compared with the text shown in that
    // language, so "flat" is found and "Wannenlage" is not. With the number flags it is compared
    // with the code: " 2 " is trimmed and finds code 2.
    struct Case
    {
        const char *category, *language, *value;
        quint16 flags;
        bool found;
    } cases[] = {
        {"K_PROZESS", "DE", "WIG", 0, true},
        {"K_PROZESS", "DE", "wig", 0, true}, // text compares as the database does, without case
        {"K_PROZESS", "DE", "TIG", 0, false},
        {"K_POSITION", "EN", "flat", crfTranslate, true},
        {"K_POSITION", "EN", "Querposition", crfTranslate, true}, // German row stands in
        {"K_POSITION", "EN", "Wannenlage", crfTranslate, false},
        {"K_NAHT", "DE", "2", crfShowNumber, true},
        {"K_NAHT", "DE", " 2 ", crfSearchByCode, true},
        {"K_NAHT", "DE", "2 OR 1=1", crfShowNumber, false}, // no number: never reaches SQL as one
        {"K_NAHT", "DE", "x'", 0, false},
    };
    for (const Case &k : cases)
        EXPECT_EQ(fav.LocateValue(control.get(), nullptr, QLatin1String(k.category), QLatin1String(k.language),
                                  QLatin1String(k.value), k.flags),
                  k.found)
            << k.category << " " << k.value;
    // A value found twice is no answer.
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_PROZESS','DE','MAG2','WIG',40,NULL)"));
    // MAG2 was added with the text WIG, so that text now belongs to two terms and the count is 2.
    EXPECT_FALSE(fav.LocateValue(control.get(), nullptr, QStringLiteral("K_PROZESS"), QStringLiteral("DE"),
                                 QStringLiteral("WIG"), crfTranslate));
}

TEST_F(CategManagers, TranslatesTermsWithTheGermanFallback)
{
    control->category = QStringLiteral("K_POSITION");
    control->language = QStringLiteral("EN");
    control->flags = crfTranslate;
    // The string goes in as the term and comes out as its text. When the call answers false it is
    // left as it was, as "Nix" shows below.
    QString s = QStringLiteral("Wannenlage");
    EXPECT_TRUE(fav.GetDisplayText(control.get(), nullptr, s));
    EXPECT_EQ(s, QStringLiteral("flat"));
    s = QStringLiteral("Quer");
    EXPECT_TRUE(fav.GetDisplayText(control.get(), nullptr, s));
    EXPECT_EQ(s, QStringLiteral("Querposition"));
    s = QStringLiteral("Nix");
    EXPECT_FALSE(fav.GetDisplayText(control.get(), nullptr, s));
    EXPECT_EQ(s, QStringLiteral("Nix"));
    // German controls and controls that show numbers are not translated.
    control->language = QStringLiteral("DE");
    s = QStringLiteral("Quer");
    EXPECT_FALSE(fav.GetDisplayText(control.get(), nullptr, s));
    control->language = QStringLiteral("EN");
    // crfShowNumber wins over crfTranslate when both are set.
    control->flags = crfTranslate | crfShowNumber;
    EXPECT_FALSE(fav.GetDisplayText(control.get(), nullptr, s));
}

TEST_F(CategManagers, FavouritesManagerAddsTheLanguageRowAndTheGermanRow)
{
    control->category = QStringLiteral("K_NEU");
    control->language = QStringLiteral("EN");
    // K_NEU has no rows yet, so the table opens empty. This is the starting case for the
    // numbering: with no maximum to build on, the first term gets code 1 and sort number 10.
    fill(crfUseNumbers | crfTranslate);
    EXPECT_TRUE(fav.AddTerm(control.get(), table, QStringLiteral("K_NEU"), QStringLiteral("EN"), QStringLiteral("X")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg WHERE kategorie='K_NEU'")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg WHERE kategorie='K_NEU' AND code=1 AND sort_nr=10"
                                    " AND begriff='X' AND uebersetzung='X' AND sprache IN ('EN','DE')")),
              2);
    // The open lookup table takes both language rows as well, without another fill by the test.
    EXPECT_EQ(table->RecordCount(), 2);
    // Two rows were written, but the control is told once for the whole term.
    EXPECT_EQ(control->refreshes, 1);

    // Next term: code max+1, sort max+10; a quote stays inside its literal.
    EXPECT_TRUE(
        fav.AddTerm(control.get(), table, QStringLiteral("K_NEU"), QStringLiteral("EN"), QStringLiteral("O'Y")));
    EXPECT_EQ(text(QStringLiteral("SELECT code || '/' || sort_nr FROM qs_kateg WHERE begriff='O''Y' AND sprache='DE'")),
              QStringLiteral("2/20"));

    // A control that shows numbers takes only whole numbers other than 0.
    control->flags = crfShowNumber;
    FakeCategControl nums(QStringLiteral("cb_num"));
    nums.category = QStringLiteral("K_NAHT");
    nums.flags = crfShowNumber;
    TDataSet *t = nullptr;
    ASSERT_TRUE(fav.CreateLookupDataSet(&nums, t));
    ASSERT_TRUE(fav.OpenLookupDataSet(&nums, t, crfShowNumber));
    // "0" is refused although it is a number, and text with anything behind the number is not cut
    // down to its leading 1.
    for (const char *bad : {"abc", "0", "1; DROP TABLE qs_kateg"})
        EXPECT_FALSE(fav.AddTerm(&nums, t, QStringLiteral("K_NAHT"), QStringLiteral("DE"), QLatin1String(bad))) << bad;
    // The number is normalised before it is stored: "007" becomes the term '7'. Its code is the
    // number itself, 7, and not the next free one, which would be 3 after the codes 1 and 2.
    EXPECT_TRUE(fav.AddTerm(&nums, t, QStringLiteral("K_NAHT"), QStringLiteral("DE"), QStringLiteral("007")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT code FROM qs_kateg WHERE kategorie='K_NAHT' AND begriff='7'")), 7);
    fav.ReleaseLookupDataSet(&nums, t);
}

TEST_F(CategManagers, AFailedRowLeavesNoHalfTerm)
{
    // The German row exists already: the English row must not stay alone.
    control->category = QStringLiteral("K_PROZESS");
    control->language = QStringLiteral("EN");
    fill(crfTranslate);
    // Answers are laid in for up to three messages; how many appear is not checked.
    ScriptedMessageBoxes boxes({mbOK, mbOK, mbOK});
    EXPECT_FALSE(
        fav.AddTerm(control.get(), table, QStringLiteral("K_PROZESS"), QStringLiteral("EN"), QStringLiteral("MAG")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg WHERE kategorie='K_PROZESS' AND sprache='EN'")), 0);
    // The lookup table must not keep a row of the failed term either: it still has the three terms
    // it was filled with.
    EXPECT_EQ(table->RecordCount(), 3);
}

TEST_F(CategManagers, DBManagerOpensLocatesTranslatesAndAdds)
{
    TDBCategManager3 db;
    control->category = QStringLiteral("K_POSITION");
    control->language = QStringLiteral("EN");
    control->flags = crfTranslate;
    TDataSet *ds = nullptr;
    ASSERT_TRUE(db.CreateLookupDataSet(control.get(), ds));
    EXPECT_EQ(ds->objectName(), QStringLiteral("dscm4cb_prozess"));
    ASSERT_TRUE(db.OpenLookupDataSet(control.get(), ds, crfTranslate));
    EXPECT_EQ(ds->RecordCount(), 3);
    // Given an open data set, LocateValue also moves its cursor to the match; the term is read
    // from that row below.
    EXPECT_TRUE(db.LocateValue(control.get(), ds, control->category, QStringLiteral("EN"), QStringLiteral("flat"),
                               crfTranslate));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("begriff"))->AsString(), QStringLiteral("Wannenlage"));
    EXPECT_TRUE(db.LocateValue(control.get(), ds, control->category, QStringLiteral("EN"),
                               QStringLiteral("Querposition"), crfTranslate));
    EXPECT_FALSE(db.LocateValue(control.get(), ds, control->category, QStringLiteral("EN"), QStringLiteral("x"), 0));
    QString s = QStringLiteral("Steig");
    EXPECT_TRUE(db.GetDisplayText(control.get(), ds, s));
    EXPECT_EQ(s, QStringLiteral("Steigend"));

    // Steps of one, German row first; the change reaches the attached control.
    EXPECT_TRUE(
        db.AddTerm(control.get(), ds, QStringLiteral("K_POSITION"), QStringLiteral("EN"), QStringLiteral("Ueber")));
    // 31 is one above 30, the highest sort number among the listed German terms. The English row
    // gets a number of its own, whereas the favourites manager gives both rows the same one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT sort_nr FROM qs_kateg WHERE begriff='Ueber' AND sprache='DE'")), 31);
    EXPECT_EQ(scalar(QStringLiteral("SELECT sort_nr FROM qs_kateg WHERE begriff='Ueber' AND sprache='EN'")), 41);
    // Again one refresh for the pair of rows. After the release below the count has to stay at 1,
    // while CategoryChanged still answers true with no control attached.
    EXPECT_EQ(control->refreshes, 1);
    db.ReleaseLookupDataSet(control.get(), ds);
    // Released controls are told nothing more.
    EXPECT_TRUE(db.CategoryChanged(nullptr, QStringLiteral("K_POSITION"), QString()));
    EXPECT_EQ(control->refreshes, 1);
}

TEST_F(CategManagers, TheFavouritesManagerIsTheRegisteredOne)
{
    TAbstractCategManager *m = nullptr;
    ASSERT_TRUE(GetCategManager(m));
    EXPECT_NE(dynamic_cast<TDBwFavCategManager3 *>(m), nullptr);
    // Both calls must return one shared object, since the list of attached controls hangs on it.
    // Callers do not delete it.
    TAbstractCategManager *again = nullptr;
    GetCategManager(again);
    EXPECT_EQ(m, again);

    // The category change goes through the manager to attached controls of
    // that category and language only.
    FakeCategControl en(QStringLiteral("cb_en"));
    en.category = QStringLiteral("K_PROZESS");
    en.language = QStringLiteral("EN");
    TDataSet *t = nullptr;
    // Creating the lookup table is what attaches a control; it need not be opened to receive
    // notifications.
    m->CreateLookupDataSet(control.get(), t);
    TDataSet *t2 = nullptr;
    m->CreateLookupDataSet(&en, t2);
    control->category = QStringLiteral("K_PROZESS");
    // A named language reaches only controls of that language, so the EN control stays at 0. The
    // empty language in the second call reaches it as well.
    NotifyCategoryChanged(nullptr, QStringLiteral("K_PROZESS"), QStringLiteral("DE"));
    EXPECT_EQ(control->refreshes, 1);
    EXPECT_EQ(en.refreshes, 0);
    NotifyCategoryChanged(nullptr, QStringLiteral("K_PROZESS"), QString());
    EXPECT_EQ(en.refreshes, 1);
    // The manager outlives this test, so both controls are detached before they are destroyed.
    m->ReleaseLookupDataSet(&en, t2);
    m->ReleaseLookupDataSet(control.get(), t);
}

}

#include "common/ww/wwCateg.h"

namespace {

TEST_F(CategManagers, TextsOfStoredValuesFallBackToGerman)
{
    const QString t = dbf->CategTableName();
    QObject *ctx = control.get();
    // One output string serves every call, so an expected empty result also proves that the old
    // content was overwritten.
    QString s;
    // The way back from a shown text to its term. A text that matches nothing comes back
    // unchanged; the quoted case would return some real term if it were run as a condition instead
    // of compared as a literal.
    struct TermCase
    {
        const char *language, *text, *term;
    } terms[] = {
        {"EN", "flat", "Wannenlage"},
        {"EN", "Querposition", "Quer"}, // no English row: the German text finds the term
        {"EN", "Steigend", "Steig"},    // empty English text: likewise
        {"DE", "Querposition", "Quer"},
        {"EN", "no such", "no such"}, // the text itself
        {"EN", "x' OR 'a'='a", "x' OR 'a'='a"},
        {"EN", "", ""},
    };
    for (const TermCase &c : terms) {
        CategTermOfText(ctx, t, QStringLiteral("K_POSITION"), QLatin1String(c.language), QLatin1String(c.text), s);
        EXPECT_EQ(s, QLatin1String(c.term)) << c.text;
    }
    CategTranslateTerm(ctx, t, QStringLiteral("K_POSITION"), QStringLiteral("EN"), QStringLiteral("Wannenlage"), true,
                       s);
    EXPECT_EQ(s, QStringLiteral("flat"));
    CategTranslateTerm(ctx, t, QStringLiteral("K_POSITION"), QStringLiteral("EN"), QStringLiteral("Steig"), true, s);
    EXPECT_EQ(s, QStringLiteral("Steigend"));
    // With the flag false the term itself is returned, "Steig" instead of "Steigend".
    CategTranslateTerm(ctx, t, QStringLiteral("K_POSITION"), QStringLiteral("EN"), QStringLiteral("Steig"), false, s);
    EXPECT_EQ(s, QStringLiteral("Steig"));
    CategTranslateTerm(ctx, t, QStringLiteral("K_POSITION"), QStringLiteral("EN"), QStringLiteral("Neu"), true, s);
    EXPECT_EQ(s, QStringLiteral("Neu"));

    // The code is a QVariant because it may arrive as a number, a string or null. Unlike an
    // unknown term, a code that is 0, null or not a number gives an empty text. Code 2 has no
    // English text and falls back to "Stumpfnaht"; code 1 with the flag false gives the German
    // "Kehlnaht".
    struct CodeCase
    {
        QVariant code;
        bool translated;
        const char *text;
    } codes[] = {
        {1, true, "fillet weld"},
        {2, true, "Stumpfnaht"},
        {1, false, "Kehlnaht"},
        {QStringLiteral("2"), true, "Stumpfnaht"},
        {0, true, ""},
        {QVariant(), true, ""},
        {QStringLiteral("1 OR 1=1"), true, ""},
    };
    for (const CodeCase &c : codes) {
        CategTranslateCode(ctx, t, QStringLiteral("K_NAHT"), QStringLiteral("EN"), c.code, c.translated, s);
        EXPECT_EQ(s, QLatin1String(c.text)) << c.code.toString().toStdString();
    }
}

}

namespace {

TEST_F(CategManagers, WithoutAManagerTheControlsOfTheCategoryReload)
{
    // No manager registered: the notification walks the windows.
    utlAbstractCategManager_Finalize();
    // Finalize drops the existing manager, and clearing the class keeps a new one from being made
    // on demand. The class is a global, so it is kept here and put back at the end for the other
    // tests.
    const TCategManagerClass registered = CategManagerClass;
    CategManagerClass = nullptr;
    // The controls are children of this window because nothing attaches them without a manager;
    // the walk finds them through the widget tree.
    QWidget window;
    auto *prozess = new FakeCategControl(QStringLiteral("cb_a"), &window);
    prozess->category = QStringLiteral("K_PROZESS");
    auto *naht = new FakeCategControl(QStringLiteral("cb_b"), &window);
    naht->category = QStringLiteral("K_NAHT");
    TADOQuery categTable;
    categTable.SetConnection(conn.get());
    categTable.SetSQLText(QStringLiteral("SELECT * FROM qs_kateg"));
    categTable.Open();
    // The table is opened before the insert below, so it can show the new row only if the
    // notification reloads it.
    dbf->SetCategTable(&categTable);
    exec(QStringLiteral("INSERT INTO qs_kateg VALUES ('K_PROZESS','DE','UP','UP',40,NULL)"));

    NotifyCategoryChanged(nullptr, QStringLiteral("K_PROZESS"), QString());
    EXPECT_EQ(prozess->refreshes, 1);
    EXPECT_EQ(naht->refreshes, 0);
    EXPECT_TRUE(categTable.Active());
    // 16 includes the row UP that was inserted after the table was opened.
    EXPECT_EQ(categTable.RecordCount(), 16);
    // Below another root only that tree is walked.
    NotifyCategoryChanged(naht, QStringLiteral("K_NAHT"), QString());
    // The root is part of its own tree: the control passed in is itself refreshed.
    EXPECT_EQ(naht->refreshes, 1);
    // The table is a local object, so the framework must let go of it before the test ends.
    dbf->SetCategTable(nullptr);
    CategManagerClass = registered;
}

}
