// Field values and their text forms by type under the German settings, and
// the rules of in-memory datasets that do not need a file.
#include "platform/data/DB.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// One row of the table in TextFormsByType: a value and the texts a field of that type must give
// for it. An invalid QVariant stands for a field that was never set and must read as null.
struct TextCase
{
    TFieldType type;
    QVariant value;
    const char *asString;
    const char *displayText;
    const char *displayFormat;
    const char *className;
};

// Keeps one dataset at a time in ds, so a test can go through several field types one after
// another.
class FieldFixture : public ::testing::Test
{
protected:
    // A one-column in-memory dataset in edit state holding the value.
    TField *fieldWith(TFieldType type, const QVariant &value, int size = 0)
    {
        // Replacing ds destroys the dataset of the previous call, so a field returned earlier must
        // not be used after the next call.
        ds = std::make_unique<TDataSet>();
        ds->AddFieldDef("f", type, size);
        ds->CreateDataSet();
        ds->Append();
        TField *f = ds->FieldByName("f");
        // An invalid value leaves the new record's field untouched, which is how the null cases
        // are made.
        if (value.isValid())
            f->SetAsVariant(value);
        // Posting ends the insert, so a test that wants to change the value calls Edit first.
        ds->Post();
        return f;
    }
    std::unique_ptr<TDataSet> ds;
};

TEST_F(FieldFixture, TextFormsByType)
{
    const TDateTime day = EncodeDate(2024, 6, 5);
    // A TDateTime counts days, with the time as a fraction, so a date and a time can be added:
    // 09:05:07 is 32707 of 86400 seconds, about 0.3786 of a day.
    const TDateTime stamp = day + EncodeTime(9, 5, 7, 0);
    // AsString ignores the display format and DisplayText applies it: 1234567 with "#,##0" stays
    // "1234567" in the first and becomes "1.234.567" in the second. Formats also round, so 0.125
    // under "0.00" shows "0,13". A currency field groups and shows two decimals without any
    // format. Memo and blob fields display a marker instead of their content, in capitals when
    // they hold a value and in mixed case when null. A date-time at midnight leaves its time out.
    const TextCase cases[] = {
        {ftWideString, "Naht", "Naht", "Naht", "", "TWideStringField"},
        {ftString, "", "", "", "", "TStringField"},
        {ftInteger, 1234567, "1234567", "1234567", "", "TIntegerField"},
        {ftInteger, 1234567, "1234567", "1.234.567", "#,##0", "TIntegerField"},
        {ftSmallint, -12, "-12", "-12", "", "TSmallintField"},
        {ftWord, 7, "7", "007", "000", "TWordField"},
        {ftAutoInc, 3, "3", "3", "", "TAutoIncField"},
        {ftLargeint, qlonglong(9000000000LL), "9000000000", "9000000000", "", "TLargeintField"},
        {ftFloat, 1.5, "1,5", "1,5", "", "TFloatField"},
        {ftFloat, 1234.5, "1234,5", "1.234,50", "#,##0.00", "TFloatField"},
        {ftFloat, 0.125, "0,125", "0,13", "0.00", "TFloatField"},
        {ftFloat, -2.0, "-2", "-2,0", "0.0", "TFloatField"},
        {ftFloat, 3.0, "3", "3 mm", "0 'mm'", "TFloatField"},
        {ftCurrency, 1234.5, "1234,5", "1.234,50", "", "TCurrencyField"},
        {ftBCD, 0.1, "0,1", "0,1", "", "TBCDField"},
        {ftBoolean, true, "True", "True", "", "TBooleanField"},
        {ftBoolean, false, "False", "False", "", "TBooleanField"},
        {ftDate, day, "05.06.2024", "05.06.2024", "", "TDateField"},
        {ftDate, day, "05.06.2024", "2024-06", "yyyy-mm", "TDateField"},
        {ftTime, EncodeTime(9, 5, 7, 0), "09:05:07", "09:05:07", "", "TTimeField"},
        {ftDateTime, stamp, "05.06.2024 09:05:07", "05.06.2024 09:05:07", "", "TDateTimeField"},
        {ftDateTime, day, "05.06.2024", "05.06.2024", "", "TDateTimeField"},
        {ftMemo, "lang\nText", "lang\nText", "(MEMO)", "", "TMemoField"},
        {ftMemo, QVariant(), "", "(Memo)", "", "TMemoField"},
        {ftWideMemo, "x", "x", "(WIDEMEMO)", "", "TWideMemoField"},
        {ftBlob, QByteArray("\x01\x02", 2), "\x01\x02", "(BLOB)", "", "TBlobField"},
        {ftGraphic, QVariant(), "", "(Graphic)", "", "TGraphicField"},
        {ftInteger, QVariant(), "", "", "#,##0", "TIntegerField"},
        {ftFloat, QVariant(), "", "", "", "TFloatField"},
        {ftDateTime, QVariant(), "", "", "", "TDateTimeField"},
    };
    for (const TextCase &c : cases) {
        // Only the two string types need a size; 20 is longer than any text in the table, so
        // nothing is cut here.
        TField *f = fieldWith(c.type, c.value, c.type == ftString || c.type == ftWideString ? 20 : 0);
        // The format is set after the value was posted, so the display text has to be built when
        // it is asked for.
        f->SetDisplayFormat(QString::fromUtf8(c.displayFormat));
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString))
            << FieldTypeName(c.type).toStdString() << " " << c.displayFormat;
        EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.displayText))
            << FieldTypeName(c.type).toStdString() << " " << c.displayFormat;
        EXPECT_EQ(ClassNameOf(f), c.className);
        // An empty string is a valid value: the ftString row has empty texts and still must not be
        // null.
        EXPECT_EQ(f->IsNull(), !c.value.isValid());
    }
}

TEST_F(FieldFixture, ConversionsAndErrors)
{
    TField *i = fieldWith(ftInteger, 42);
    EXPECT_EQ(i->AsFloat(), 42.0);
    EXPECT_TRUE(i->AsBoolean());
    EXPECT_EQ(i->AsVariant().typeId(), QMetaType::Int);
    ds->Edit();
    i->SetAsString("17");
    EXPECT_EQ(i->AsInteger(), 17);
    // Text that is no number raises a conversion error, and the 17 set before survives it.
    EXPECT_THROW(i->SetAsString("abc"), EConvertError);
    EXPECT_EQ(i->AsInteger(), 17);
    // 2 to the power of 40 is above the 32-bit limit of 2147483647. A value out of range raises
    // EDatabaseError, not the EConvertError of unreadable text.
    EXPECT_THROW(i->SetAsVariant(qlonglong(1) << 40), EDatabaseError);
    // Empty text clears a number field to null; it is neither zero nor an error.
    i->SetAsString("");
    EXPECT_TRUE(i->IsNull());
    i->SetAsFloat(2.6);
    // Storing 2.6 in an integer field rounds to 3 and does not cut to 2.
    EXPECT_EQ(i->AsInteger(), 3);
    ds->Post();

    TField *s = fieldWith(ftSmallint, 1);
    ds->Edit();
    // A smallint ends at 32767, so 40000 is refused although it fits the int parameter.
    EXPECT_THROW(s->SetAsInteger(40000), EDatabaseError);
    ds->Cancel();

    TField *f = fieldWith(ftFloat, 1.25);
    ds->Edit();
    f->SetAsString("2,75");
    EXPECT_DOUBLE_EQ(f->AsFloat(), 2.75);
    EXPECT_THROW(f->SetAsString("2.7.5"), EConvertError);
    // Still 2.75 after the refused text, and reading it as an integer rounds up to 3.
    EXPECT_EQ(f->AsInteger(), 3);
    ds->Post();

    TField *d = fieldWith(ftDateTime, QVariant());
    ds->Edit();
    // Seconds may be left out on input; they count as zero and appear in the text again.
    d->SetAsString("24.12.2025 18:30");
    EXPECT_EQ(d->AsString(), "24.12.2025 18:30:00");
    EXPECT_EQ(d->AsVariant().toDateTime(), QDateTime(QDate(2025, 12, 24), QTime(18, 30)));
    EXPECT_THROW(d->SetAsString("31.02.2025"), EConvertError);
    // A plain date is stored as midnight, so the text loses the time part the field showed before.
    d->SetAsVariant(QDate(2020, 2, 29));
    EXPECT_EQ(d->AsString(), "29.02.2020");
    ds->Post();

    TBooleanField *b = static_cast<TBooleanField *>(fieldWith(ftBoolean, true));
    // The text before the semicolon stands for true, the one after it for false. Both serve for
    // output and for input, where case does not matter: "nein" is accepted and reads back as
    // "Nein".
    b->SetDisplayValues("Ja;Nein");
    EXPECT_EQ(b->DisplayText(), "Ja");
    ds->Edit();
    b->SetAsString("nein");
    EXPECT_FALSE(b->AsBoolean());
    EXPECT_EQ(b->AsString(), "Nein");
    EXPECT_THROW(b->SetAsString("vielleicht"), EConvertError);
    ds->Post();

    TField *t = fieldWith(ftWideString, "abc", 5);
    ds->Edit();
    t->SetAsString("abcdefgh");
    EXPECT_EQ(t->AsString(), "abcde"); // cut to the column's size
    ds->Post();

    // The settings are the dataset's: an English dataset shows a decimal point.
    TField *e = fieldWith(ftFloat, 1.5);
    // Changed after the value was stored: the same field now formats with a point, so no text is
    // kept with the value.
    ds->SetFormatSettings(TFormatSettings::Invariant());
    EXPECT_EQ(e->AsString(), "1.5");
}

// One dataset runs through all the steps, so each relies on the record and state the step before
// left behind.
TEST_F(FieldFixture, EditingRules)
{
    TDataSet mem;
    mem.setObjectName("mem");
    // The last argument makes the field required, which Post checks further down.
    mem.AddFieldDef("id", ftInteger, 0, true);
    mem.AddFieldDef("txt", ftWideString, 10);
    mem.CreateDataSet();
    EXPECT_TRUE(mem.IsEmpty());
    // Record numbers start at 1; 0 means there is no current record.
    EXPECT_EQ(mem.RecNo(), 0);
    // Writing outside edit state is refused.
    EXPECT_THROW(mem.FieldByName("txt")->SetAsString("x"), EDatabaseError);
    EXPECT_THROW(mem.Delete(), EDatabaseError);
    // Edit on an empty dataset inserts.
    mem.Edit();
    EXPECT_EQ(mem.State(), dsInsert);
    mem.FieldByName("txt")->SetAsString("ohne id");
    try {
        mem.Post();
        FAIL() << "posted without the required value";
    } catch (const EDatabaseError &e) {
        // The message starts with the dataset's object name. The failed Post keeps the insert
        // open, so the missing id can be filled in and posted again.
        EXPECT_EQ(e.Message(), "mem: Field 'id' must have a value");
    }
    mem.FieldByName("id")->SetAsInteger(1);
    mem.Post();
    EXPECT_EQ(mem.RecordCount(), 1);

    // A read-only field refuses a value; the dataset's ReadOnly refuses editing.
    mem.FieldByName("id")->SetReadOnly(true);
    mem.Edit();
    // Edit itself succeeds here; the refusal comes from the field when it is given a value.
    EXPECT_THROW(mem.FieldByName("id")->SetAsInteger(2), EDatabaseError);
    mem.Cancel();
    mem.SetReadOnly(true);
    EXPECT_THROW(mem.Edit(), EDatabaseError);
    mem.SetReadOnly(false);

    // OnValidate can refuse a value; the old value stays.
    mem.FieldByName("txt")->OnValidate = [](TField *f) {
        // The handler already sees the new value through AsString. When it throws, the field goes
        // back to "ohne id".
        if (f->AsString() == "böse")
            throw EDatabaseError("nicht erlaubt");
    };
    int changes = 0;
    mem.FieldByName("txt")->OnChange = [&](TField *) { ++changes; };
    mem.Edit();
    EXPECT_THROW(mem.FieldByName("txt")->SetAsString("böse"), EDatabaseError);
    EXPECT_EQ(mem.FieldByName("txt")->AsString(), "ohne id");
    mem.FieldByName("txt")->SetAsString("gut");
    // The refused value did not fire OnChange; only the accepted one counts.
    EXPECT_EQ(changes, 1);
    // CheckBrowseMode posts a modified record.
    mem.CheckBrowseMode();
    EXPECT_EQ(mem.State(), dsBrowse);
    EXPECT_EQ(mem.FieldByName("txt")->AsString(), "gut");

    // OnPostError may retry after fixing the cause.
    mem.BeforePost = [](TDataSet *ds) {
        if (ds->FieldByName("txt")->AsString() == "fehler")
            throw EDatabaseError("kaputt");
    };
    int errors = 0;
    mem.OnPostError = [&](TDataSet *ds, EDatabaseError &, TDataAction &action) {
        ++errors;
        (void)ds;
        action = daFail;
    };
    mem.Edit();
    mem.FieldByName("txt")->SetAsString("fehler");
    EXPECT_THROW(mem.Post(), EDatabaseError);
    // A Post that fails leaves the record in edit state, so the user can correct it or cancel.
    EXPECT_EQ(mem.State(), dsEdit);
    mem.Cancel();

    // Blob streams write back when closed.
    TDataSet blobs;
    blobs.AddFieldDef("b", ftBlob);
    blobs.CreateDataSet();
    blobs.Append();
    {
        // The inner block ends the stream's life before Post, because the bytes reach the field
        // only when the stream closes.
        auto w = blobs.CreateBlobStream(blobs.FieldByName("b"), bmWrite);
        w->write("PNG-DATEN");
    }
    blobs.Post();
    auto r = blobs.CreateBlobStream(blobs.FieldByName("b"), bmRead);
    EXPECT_EQ(r->readAll(), QByteArray("PNG-DATEN"));
    // After Post the dataset is in browse state, where a stream for writing is refused like any
    // other change.
    EXPECT_THROW(blobs.CreateBlobStream(blobs.FieldByName("b"), bmWrite), EDatabaseError);
}

TEST(Params, ParsedFromTheTextKeepingValues)
{
    // Names come in order of first appearance, once each and regardless of case. A colon inside a
    // quoted text starts no parameter.
    EXPECT_EQ(TParams::ParamNamesOf("SELECT * FROM t WHERE a=:a AND b = :B AND c=':x' AND d=#1/2/2024# AND e=:a"),
              QStringList({"a", "B"}));
    // Bracketed and double-quoted names are skipped, and so is a comment up to its line end.
    // Parsing goes on after it, where the double colon gives no name either.
    EXPECT_EQ(TParams::ParamNamesOf("SELECT [x:y], \"p:q\" FROM t WHERE t.z=:Zahl1 -- :kommentar\n AND w=::v"),
              QStringList({"Zahl1"}));
    TParams p;
    p.ParseSQL("SELECT * FROM t WHERE a=:a AND b=:b");
    p.ParamByName("a")->SetAsInteger(5);
    // Parsing again takes order and spelling from the new text and matches old values without
    // regard to case: the list becomes b, A, c, and A keeps the 5 set for a.
    p.ParseSQL("SELECT * FROM t WHERE b=:b AND a=:A AND c=:c");
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p.Items(1)->Name(), "A"); // the value stays with the name
    EXPECT_EQ(p.Items(1)->AsInteger(), 5);
    EXPECT_EQ(p.Items(0)->ParamType(), ptInput);
    // A leading colon is accepted in a lookup. The name c is new in the second text, so it has no
    // value yet.
    EXPECT_TRUE(p.ParamByName(":c")->IsNull());
    TParams copy = p;
    // Copies own their values: setting 6 in the copy leaves the original at 5.
    copy.ParamByName("a")->SetAsInteger(6);
    EXPECT_EQ(p.ParamByName("a")->AsInteger(), 5);
}

} // namespace
