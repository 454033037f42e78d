// The category combo box over a real category table: what it shows of a
// stored term or code in German and English, what a pick stores, and the
// "_CAT" display twins that show translations in the window's grids.
#include "CategFixture.h"

#include "common/ww/wwCategCombo.h"
#include "common/ww/wwCategLookup.h"
#include "common2/core/kvcFramework.h"
#include "support/ScriptedMessageBoxes.h"

#include <QLineEdit>
#include <QTest>
#include "platform/widgets/DBGrids.h"

#include <QWidget>

namespace
{

class CategCombo : public CategFixture
{
protected:
    void SetUp() override
    {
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
        window.reset();
        CategFixture::TearDown();
    }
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
        auto *c = new TwwCateg(window.get());
        c->setObjectName(name);
        c->SetCatergory(category);
        c->SetkvcLanguage(language);
        c->SetCatOptions(options);
        c->setDataSourceObject(source);
        c->setDataField(field);
        return c;
    }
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
    struct Case { const char *stored, *language; TCatOptions options; const char *shown; } cases[] = {
        {"Wannenlage", "EN", coShowUebersetzung, "flat"},
        {"Steig", "EN", coShowUebersetzung, "Steigend"},         // empty English text: the German one
        {"Quer", "EN", coShowUebersetzung, "Querposition"},      // no English row
        {"Wannenlage", "DE", coShowUebersetzung, "Wannenlage"},
        {"Quer", "DE", coShowUebersetzung, "Querposition"},
        {"Wannenlage", "EN287", coShowUebersetzung, "PA"},
        {"Quer", "EN", coNoShowMultilang, "Quer"},              // no translation: the term itself
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + "/" + c.language);
        data->Close();
        openWith(QString::fromLatin1(c.stored), 1);
        TwwCateg *box = combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                              c.options, QString::fromLatin1(c.language));
        box->Loaded();
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.shown));
        delete box;
    }
}

TEST_F(CategCombo, APickStoresTheGermanTerm)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                          coShowUebersetzung, QStringLiteral("EN"));
    box->Loaded();
    ASSERT_TRUE(box->IsLoaded());
    const int quer = indexOf(box, QStringLiteral("Querposition"));
    ASSERT_GE(quer, 0);
    // The English row of a term without German row is not listed.
    EXPECT_EQ(indexOf(box, QStringLiteral("orphan")), -1);
    emit box->activated(quer);
    EXPECT_TRUE(data->IsEditing());
    EXPECT_EQ(position->AsString(), QStringLiteral("Quer"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Querposition"));
}

TEST_F(CategCombo, ANumericFieldStoresTheCodeAndShowsTheTermOrTheNumber)
{
    openWith(QStringLiteral("Quer"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_naht"), QStringLiteral("K_NAHT"), QStringLiteral("naht"),
                          coShowUebersetzung, QStringLiteral("EN"));
    box->Loaded();
    EXPECT_EQ(box->currentText(), QStringLiteral("fillet weld"));
    const int stumpf = indexOf(box, QStringLiteral("Stumpfnaht"));
    ASSERT_GE(stumpf, 0);
    emit box->activated(stumpf);
    EXPECT_EQ(naht->AsInteger(), 2);

    TwwCateg *number = combo(QStringLiteral("cat_nahtnr"), QStringLiteral("K_NAHT"), QStringLiteral("naht"),
                             coShowNumber, QStringLiteral("EN"));
    number->Loaded();
    EXPECT_EQ(number->currentText(), QStringLiteral("2"));
    EXPECT_EQ(number->Sort(), cssCode);
}

TEST_F(CategCombo, AReadOnlyControlStoresNothing)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                          coShowUebersetzung, QStringLiteral("EN"));
    box->Loaded();
    box->SetEditable(false);
    emit box->activated(indexOf(box, QStringLiteral("Querposition")));
    EXPECT_FALSE(data->IsEditing());
    EXPECT_EQ(position->AsString(), QStringLiteral("Wannenlage"));
    EXPECT_EQ(box->currentText(), QStringLiteral("flat"));
}

TEST_F(CategCombo, ATermOfTypedTextReachesSqlOnlyAsALiteral)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                          coShowUebersetzung, QStringLiteral("EN"));
    QString term;
    box->TermOfText(QStringLiteral("flat"), term);
    EXPECT_EQ(term, QStringLiteral("Wannenlage"));
    box->TermOfText(QStringLiteral("x' OR '1'='1"), term);
    EXPECT_EQ(term, QStringLiteral("x' OR '1'='1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg")), 15);
}

TEST_F(CategCombo, AMultilingualControlReloadsWhenTheLanguageChanges)
{
    TkvcFramework framework;
    framework.Loaded();
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                          coShowMultilang, QString());
    box->Loaded();
    EXPECT_EQ(box->currentText(), QStringLiteral("Wannenlage"));
    box->Retranslate();   // the first call only records the language
    framework.SetDefaultLanguage(QStringLiteral("en"));
    SetCurrentLanguage(9);
    box->Retranslate();
    EXPECT_EQ(box->currentText(), QStringLiteral("flat"));
    EXPECT_GE(indexOf(box, QStringLiteral("Querposition")), 0);
    EXPECT_EQ(position->AsString(), QStringLiteral("Wannenlage"));
}

// Types into the edit and presses Enter.
void typeAndEnter(TwwCateg *box, const QString &text)
{
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
    QTest::keyClick(box, Qt::Key_Return);
}

TEST_F(CategCombo, TypedTextOfATermStoresTheTerm)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                          coShowUebersetzung, QStringLiteral("EN"));
    box->Loaded();
    ScriptedMessageBoxes boxes;
    typeAndEnter(box, QStringLiteral("Querposition"));
    EXPECT_EQ(position->AsString(), QStringLiteral("Quer"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CategCombo, AnUnknownTypedTextIsAddedOnlyAfterTheQuestion)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                          coShowUebersetzung | coEnableInsert, QStringLiteral("EN"));
    box->Loaded();
    {
        ScriptedMessageBoxes boxes{mbCancel};
        typeAndEnter(box, QStringLiteral("Ne'u"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Der Text \"Ne'u\", den Sie eingeben, muß einem Eintrag in der Liste "
                                                    "entsprechen!\r\nIn die Liste jetzt hinzufügen ?"));
        EXPECT_EQ(box->currentText(), QString());
        EXPECT_EQ(position->AsString(), QStringLiteral("Wannenlage"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg WHERE begriff='Ne''u'")), 0);
    }
    ScriptedMessageBoxes boxes{mbOK};
    typeAndEnter(box, QStringLiteral("Ne'u"));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg WHERE kategorie='K_POSITION' AND begriff='Ne''u'")), 2);
    EXPECT_EQ(position->AsString(), QStringLiteral("Ne'u"));
}

TEST_F(CategCombo, AnUnknownTextIsEmptiedWhenTermsMayNotBeAdded)
{
    openWith(QStringLiteral("Wannenlage"), 1);
    TwwCateg *box = combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                          coShowUebersetzung | coNoInsert, QStringLiteral("EN"));
    box->Loaded();
    ScriptedMessageBoxes boxes;
    typeAndEnter(box, QStringLiteral("x' OR '1'='1"));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(position->AsString(), QStringLiteral("Wannenlage"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_kateg")), 15);
}

TEST_F(CategCombo, TypedNumbersPickTermsByCode)
{
    struct Case { const char *typed; TCatOptions options; int stored; const char *shown; } cases[] = {
        {"2", coUseNumbers, 2, "Stumpfnaht"},
        {" 1 ", coUseNumbers, 1, "Kehlnaht"},
        {"7", coZeroWrongNumber, 2, ""},            // no term: the text is emptied
        {"7", coSetOldValueOnWrongNumber, 2, "Stumpfnaht"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        data->Close();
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
        g->SetSelected({QStringLiteral("proz\t5\tProz\tF"), QStringLiteral("position\t20\tPosition\tF"),
                        QStringLiteral("naht\t8\tNaht\tF")});
        g->ControlType = {QStringLiteral("position;CustomEdit;cat_other;F"), QStringLiteral("naht;CheckBox;1;0"),
                          QStringLiteral("x;y")};
        return g;
    }
};

TEST_F(CategLookupFields, ATwinShowsTheTranslationInTheGrid)
{
    TwwDBGrid *g = grid();
    TwwCateg *box = combo(QStringLiteral("cat_position"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
                          coShowUebersetzung, QStringLiteral("EN"));
    TwwCateg *other = combo(QStringLiteral("cat_other"), QStringLiteral("K_POSITION"), QString(),
                            coShowUebersetzung, QStringLiteral("EN"));
    AddCategLookupFields(window.get());

    TField *twin = data->FindField(QStringLiteral("position_CAT"));
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->Lookup());
    EXPECT_EQ(twin->objectName(), QStringLiteral("qryNahtposition_CAT"));
    EXPECT_EQ(twin->LookupKeyFields(), QStringLiteral("begriff"));
    EXPECT_EQ(twin->KeyFields(), QStringLiteral("position"));
    EXPECT_EQ(twin->DisplayLabel(), QStringLiteral("Position"));
    EXPECT_EQ(position->property("Tag").toInt(), 4);
    EXPECT_EQ(box->dataField(), QStringLiteral("position_CAT"));
    EXPECT_EQ(box->DataFieldInteger(), QStringLiteral("position"));
    EXPECT_EQ(g->Selected(), (QStringList{QStringLiteral("proz\t5\tProz\tF"), QStringLiteral("position_CAT\t20\tPosition\tF"),
                                          QStringLiteral("naht\t8\tNaht\tF")}));
    EXPECT_EQ(g->ControlType, (QStringList{QStringLiteral("position_CAT;CustomEdit;cat_other;F"),
                                           QStringLiteral("naht;CheckBox;1;0"), QStringLiteral("x;y")}));
    EXPECT_EQ(other->dataField(), QStringLiteral("position_CAT"));

    openWith(QStringLiteral("Wannenlage"), 1);
    g->ApplySelected();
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
    EXPECT_EQ(data->FindField(QStringLiteral("naht_CAT"))->LookupKeyFields(), QStringLiteral("code"));
    EXPECT_EQ(data->FieldCount(), 3);
    EXPECT_EQ(first->dataField(), QStringLiteral("naht_CAT"));
    EXPECT_EQ(second->dataField(), QStringLiteral("naht_CAT"));
    EXPECT_EQ(second->DataFieldInteger(), QStringLiteral("naht"));
}

TEST_F(CategLookupFields, CombosThatShowNoTranslationGetNoTwin)
{
    combo(QStringLiteral("cat_a"), QStringLiteral("K_POSITION"), QStringLiteral("position"),
          coShowUebersetzung | coShowUebersetzungInLookup, QStringLiteral("EN"));
    combo(QStringLiteral("cat_b"), QStringLiteral("K_NAHT"), QStringLiteral("naht"), coNoShowMultilang,
          QStringLiteral("EN"));
    AddCategLookupFields(window.get());
    EXPECT_EQ(data->FieldCount(), 2);
    EXPECT_EQ(position->property("Tag").toInt(), 0);
}

}
