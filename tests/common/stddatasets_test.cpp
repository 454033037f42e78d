// The makers of a window's non-visual components: persistent fields as a
// window declares them, declared again for a new statement, and the picture
// table of the data module.
#include "common/utlStdDataSets.h"
#include "common2/adodb/mmADOQuery.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
QStringList fieldNames(TDataSet *ds)
{
    QStringList names;
    for (TField *f : *ds->Fields())
        names << f->FieldName();
    return names;
}
} // namespace

TEST(StdDataSets, FieldsStandInTheOrderTheWindowDeclaresThem)
{
    TDataSet ds;
    AddKey(&ds, QStringLiteral("id"));
    TField *name = AddText(&ds, QStringLiteral("name"), 40, QStringLiteral("Bezeichnung"));
    TField *hidden = AddText(&ds, QStringLiteral("kurz"), 10, QString(), false);
    TField *calc = AddCalc(&ds, QStringLiteral("Calc_Descr"));
    EXPECT_EQ(fieldNames(&ds), QStringList({"id", "name", "kurz", "Calc_Descr"}));
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("id"))->Visible());
    EXPECT_EQ(name->DisplayLabel(), QStringLiteral("Bezeichnung"));
    EXPECT_EQ(name->Size(), 40);
    EXPECT_FALSE(hidden->Visible());
    EXPECT_EQ(calc->FieldKind(), fkCalculated);
    EXPECT_EQ(calc->Size(), 40);
}

TEST(StdDataSets, ClearingFreesOnlyTheFieldsTheDataSetOwns)
{
    TDataSet ds;
    AddFieldOfType(&ds, ftString, QStringLiteral("begriff"), 50, QStringLiteral("Begriff"));
    AddFieldOfType(&ds, ftInteger, QStringLiteral("sort_nr"));
    // A field another component made and handed to the dataset stays its owner's.
    QObject owner;
    TField *foreign = CreateFieldOfType(ftString, &owner);
    foreign->SetFieldName(QStringLiteral("fremd"));
    foreign->SetDataSet(&ds);
    ClearFields(&ds);
    EXPECT_EQ(fieldNames(&ds), QStringList({"fremd"}));
    // The window declares its fields again for the next statement.
    AddFieldOfType(&ds, ftString, QStringLiteral("begriff"), 20);
    EXPECT_EQ(fieldNames(&ds), QStringList({"fremd", "begriff"}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("begriff"))->Size(), 20);
}

TEST(StdDataSets, QueriesSourcesAndPictureTablesAreNamedComponents)
{
    QObject owner;
    TmmADOQuery *q = MakeQuery(&owner, QStringLiteral("wqry_x"), QStringLiteral("SELECT 1"));
    EXPECT_EQ(q->objectName(), QStringLiteral("wqry_x"));
    EXPECT_EQ(q->parent(), &owner);
    TDataSource *s = MakeSource(&owner, QStringLiteral("wds_x"), q, false);
    EXPECT_EQ(s->DataSet(), q);
    EXPECT_FALSE(s->AutoEdit());
    TADOTable *t = MakeBlobTable(&owner, QStringLiteral("wtbl_blob"), QStringLiteral("kv.qs_skblb"),
                                 QStringLiteral("skizze_id"), QStringLiteral("bild"));
    EXPECT_EQ(t->TableName(), QStringLiteral("kv.qs_skblb"));
    EXPECT_TRUE(t->FieldByName(QStringLiteral("skizze_id"))->Required());
    EXPECT_EQ(t->FieldByName(QStringLiteral("bild"))->DataType(), ftBlob);
}
