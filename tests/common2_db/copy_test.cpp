// Copying, clearing, reading and writing fields under field lists, and the
// renumbering of position arrays and datasets, on in-memory datasets.
#include "common2/db/utlCopy.h"
#include "common2/db/utlOrder.h"
#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace {

// A WPS row joined with its seam, the fields carrying their origins.
void makeView(TDataSet &ds)
{
    struct Column
    {
        const char *name;
        TFieldType type;
        // Table patterns in the lists are compared with this text. The first table occurs in two
        // spellings, with and without the quoted prefix, so a list has to name both to reach all
        // its columns.
        const char *origin;
    };
    const Column columns[] = {
        {"wps_id", ftInteger, "qs_wps.wps_id"},
        {"wps_nr", ftWideString, "qs_wps.wps_nr"},
        {"wps_type", ftInteger, "qs_wps.wps_type"},
        {"revision", ftInteger, "qs_wps.revision"},
        {"dicke", ftFloat, "\"kv.qs_wps\".dicke"},
        {"naht_id", ftInteger, "qs_naht.naht_id"},
        {"naht_nr", ftWideString, "qs_naht.naht_nr"},
        {"auftrag_id", ftInteger, "qs_naht.auftrag_id"},
        {"bemerkung", ftWideString, "qs_other.bemerkung"},
    };
    for (const Column &c : columns)
        ds.AddFieldDef(QString::fromLatin1(c.name), c.type, c.type == ftWideString ? 40 : 0);
    // The fields exist only from here on, so the origins need a second loop. It relies on the
    // fields having the order of the table.
    ds.CreateDataSet();
    for (int i = 0; i < int(std::size(columns)); ++i)
        ds.Fields()->Fields(i)->SetOrigin(QString::fromLatin1(columns[i].origin));
}

// Fills all nine fields, so a field that is null after a copy was left out by the copy.
void fillRow(TDataSet &ds)
{
    ds.Append();
    ds.FieldByName("wps_id")->SetAsInteger(7);
    ds.FieldByName("wps_nr")->SetAsString("W-7");
    ds.FieldByName("wps_type")->SetAsInteger(1);
    ds.FieldByName("revision")->SetAsInteger(3);
    ds.FieldByName("dicke")->SetAsFloat(2.5);
    ds.FieldByName("naht_id")->SetAsInteger(11);
    ds.FieldByName("naht_nr")->SetAsString("N-11");
    ds.FieldByName("auftrag_id")->SetAsInteger(5);
    ds.FieldByName("bemerkung")->SetAsString("remark");
    ds.Post();
}

class CopyFields : public ::testing::Test
{
protected:
    // The source ends with one posted row, while the destination stands in a new, empty row that
    // is ready to be written.
    void SetUp() override
    {
        source.setObjectName("source");
        destination.setObjectName("destination");
        makeView(source);
        makeView(destination);
        fillRow(source);
        destination.Append();
    }
    // Names come in field order, not in the order of the copy list, so the expected lists follow
    // the columns.
    QStringList nonNull(const TDataSet &ds) const
    {
        QStringList names;
        for (int i = 0; i < ds.FieldCount(); ++i)
            if (!ds.Fields()->Fields(i)->IsNull())
                names << ds.Fields()->Fields(i)->FieldName();
        return names;
    }

    TDataSet source;
    TDataSet destination;
};

TEST_F(CopyFields, TheWpsCopyListTakesTheTwoTablesWithoutKeysTypeAndRevision)
{
    // A browsing destination is put into edit state first.
    destination.Cancel();
    fillRow(destination);
    // Emptying the filled row leaves a posted record with nulls only, so the values found later
    // can come only from the copy.
    destination.Edit();
    ASSERT_TRUE(ClearFieldList(&destination, "*", cpoPatterns));
    destination.Post();
    ASSERT_EQ(destination.State(), dsBrowse);
    // The table patterns take every field but bemerkung, which belongs to another table. The
    // entries with a minus then remove wps_id, naht_id, auftrag_id, wps_type and revision, leaving
    // three of the nine.
    const QString list = "\"kv.qs_wps\".*,\"kv.qs_naht\".*,qs_wps.*,qs_naht.*,-wps_id,-naht_id*,-auftrag_id*,"
                         "-wps_type,-revision";
    EXPECT_TRUE(CopyRecord(&source, &destination, list, nullptr, {}, {}, cpoPatterns | cpoEditDestination));
    EXPECT_EQ(destination.State(), dsEdit);
    EXPECT_EQ(nonNull(destination), QStringList({"wps_nr", "dicke", "naht_nr"}));
    EXPECT_EQ(destination.FieldByName("dicke")->AsFloat(), 2.5);
}

TEST_F(CopyFields, DuplicatingARecordLeavesOutTheExcludedFields)
{
    int events = 0;
    // Source and destination are the same dataset, so the values of the current row must end up in
    // a new row of it. The new row is left unposted for the caller.
    EXPECT_TRUE(CopyRecord(&source, &source, "-wps_id", nullptr, {}, {}, cpoPatterns | cpoAllFields));
    EXPECT_EQ(source.State(), dsInsert);
    // Nine fields less the excluded wps_id.
    EXPECT_EQ(nonNull(source).size(), 8);
    EXPECT_TRUE(source.FieldByName("wps_id")->IsNull());
    EXPECT_EQ(source.FieldByName("naht_nr")->AsString(), "N-11");
    // Returns to the filled row; the next copy would otherwise start from the unfinished one.
    source.Cancel();

    // The new-record event makes the record; the include list writes by name.
    void *seen = nullptr;
    int data = 0;
    EXPECT_TRUE(CopyRecord(
        &source, &source, "wps_nr,dicke", &data,
        [&](TDataSet *ds, void *userData) {
            seen = userData;
            ds->Append();
        },
        {}, cpoIncludeList));
    // The pointer given to CopyRecord reaches the event unchanged. The event has to append the
    // record itself, as does the second kind of event below, which gets no pointer.
    EXPECT_EQ(seen, &data);
    EXPECT_EQ(nonNull(source), QStringList({"wps_nr", "dicke"}));
    source.Cancel();
    EXPECT_TRUE(CopyRecord(
        &source, &source, "wps_nr", nullptr, {},
        [&](TDataSet *ds) {
            ++events;
            ds->Append();
        },
        cpoIncludeList));
    EXPECT_EQ(events, 1);
    source.Cancel();
    // The three duplicates were cancelled before posting, so only the original row remains.
    EXPECT_EQ(source.RecordCount(), 1);
}

TEST_F(CopyFields, ListsThatCopyNothing)
{
    const struct
    {
        const char *list;
        TkvcCopyOptions options;
        bool result;
    } cases[] = {
        {"-*", cpoPatterns | cpoAllFields, false},
        {"", cpoIncludeList, false},
        {"wps_nr", TkvcCopyOptions(), true}, // no kind of list: nothing copied
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        // A list that ends up selecting nothing is a failure, but a call without any kind of list
        // counts as done. In each case the destination stays empty.
        EXPECT_EQ(CopyRecord(&source, &destination, c.list, nullptr, {}, {}, c.options), c.result);
        EXPECT_TRUE(nonNull(destination).isEmpty());
    }
}

TEST_F(CopyFields, ExcludeAllAndPositionalLists)
{
    EXPECT_TRUE(
        CopyRecord(&source, &destination, "wps_id,naht_id,auftrag_id,bemerkung", nullptr, {}, {}, cpoExcludeList));
    // Nine fields less the four named ones; the origins play no part.
    EXPECT_EQ(nonNull(destination), QStringList({"wps_nr", "wps_type", "revision", "dicke", "naht_nr"}));
    // Starts a fresh empty row, so values of the first copy cannot pass for those of the second.
    destination.Cancel();
    destination.Append();
    // All fields are copied by position, which works because both datasets have the same columns
    // in the same order.
    EXPECT_TRUE(CopyRecord(&source, &destination, "", nullptr, {}, {}, cpoAllFields));
    EXPECT_EQ(nonNull(destination).size(), 9);
}

TEST_F(CopyFields, ReadOnlyAndMissingDestinationFields)
{
    destination.FieldByName("wps_nr")->SetReadOnly(true);
    {
        ScriptedMessageBoxes boxes({mbOK});
        // By default a read-only target is an error that is shown to the user and makes the copy
        // fail.
        EXPECT_FALSE(CopyRecord(&source, &destination, "wps_nr", nullptr, {}, {}, cpoIncludeList));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains("Field \"wps_nr\" is ReadOnly")) << boxes.last().text.toStdString();
    }
    EXPECT_TRUE(CopyRecord(&source, &destination, "wps_nr,dicke", nullptr, {}, {}, cpoIncludeList | cpoSkipReadOnly));
    EXPECT_EQ(nonNull(destination), QStringList({"dicke"}));
    // The flag lets the value through, yet the field must be read-only again afterwards.
    EXPECT_TRUE(CopyRecord(&source, &destination, "wps_nr", nullptr, {}, {}, cpoIncludeList | cpoWriteReadOnly));
    EXPECT_EQ(destination.FieldByName("wps_nr")->AsString(), "W-7");
    EXPECT_TRUE(destination.FieldByName("wps_nr")->ReadOnly());

    // Duplicating by position passes a read-only field over silently.
    source.FieldByName("wps_nr")->SetReadOnly(true);
    EXPECT_TRUE(CopyRecord(&source, &source, "", nullptr, {}, {}, cpoAllFields));
    EXPECT_TRUE(source.FieldByName("wps_nr")->IsNull());
    EXPECT_EQ(source.FieldByName("naht_nr")->AsString(), "N-11");
    source.Cancel();

    TDataSet narrow;
    narrow.AddFieldDef("naht_nr", ftWideString, 40);
    narrow.CreateDataSet();
    narrow.Append();
    {
        ScriptedMessageBoxes boxes({mbOK});
        // The pattern selects naht_id first, which the narrow dataset does not have. The message
        // names that field; with the ignore flag the copy goes on to naht_nr.
        EXPECT_FALSE(CopyRecord(&source, &narrow, "qs_naht.*", nullptr, {}, {}, cpoPatterns));
        EXPECT_TRUE(boxes.last().text.contains("There is not field \"naht_id\""));
    }
    EXPECT_TRUE(CopyRecord(&source, &narrow, "qs_naht.*", nullptr, {}, {}, cpoPatterns | cpoIgnoreMissing));
    EXPECT_EQ(narrow.FieldByName("naht_nr")->AsString(), "N-11");
}

TEST_F(CopyFields, ClearingAndReadingCompareExclusionsWithNamesOnly)
{
    source.Edit();
    EXPECT_TRUE(ClearFieldList(&source, "*,-qs_wps.*", cpoPatterns));
    EXPECT_TRUE(nonNull(source).isEmpty()); // the dotted exclusion has no effect here
    source.Cancel();
    source.Edit();
    // An exclusion matches the beginning of a name: "-wps*" spares three fields, and "-naht"
    // spares naht_id and naht_nr even without a star.
    EXPECT_TRUE(ClearFieldList(&source, "*,-wps*,-naht", cpoPatterns));
    EXPECT_EQ(nonNull(source), QStringList({"wps_id", "wps_nr", "wps_type", "naht_id", "naht_nr"}));
    source.Cancel();
    EXPECT_FALSE(ClearFieldList(&source, "-*", cpoPatterns));
    {
        ScriptedMessageBoxes boxes({mbOK});
        // Without the pattern flag the entries are plain names, so an unknown one is reported
        // instead of matching nothing.
        EXPECT_FALSE(ClearFieldList(&source, "nosuchfield", TkvcCopyOptions()));
        EXPECT_EQ(boxes.count(), 1);
    }

    TArrayOfVariants values;
    // Nine fields less naht_id and naht_nr give 7; the dotted exclusion again removes nothing.
    EXPECT_EQ(ReadFieldValues(&source, values, "*,-qs_wps.*,-naht", cpoPatterns), 7);
    // The array has one entry for each field, at the field's index. A field that was not read has
    // an entry without a value.
    ASSERT_EQ(values.size(), size_t(9));
    EXPECT_FALSE(values[5].has_value());
    EXPECT_EQ(values[1]->toString(), "W-7");
    EXPECT_EQ(ReadFieldValues(&source, values, "dicke,wps_nr", TkvcCopyOptions()), 2);
    // The entries follow the fields, not the list: dicke is at index 4 and wps_nr at 1, although
    // the list names them the other way round.
    EXPECT_TRUE(values[4].has_value() && values[1].has_value() && !values[0].has_value());
    EXPECT_EQ(ReadFieldValues(&source, values, "-*", cpoPatterns), 0);

    // Unassigned entries stay, a null entry clears.
    destination.FieldByName("naht_nr")->SetAsString("keep");
    destination.FieldByName("wps_nr")->SetAsString("cleared");
    // All nine entries start without a value, which means "do not touch". That differs from an
    // entry holding a null, as set in the next line.
    TArrayOfVariants written(9);
    written[1] = QVariant();
    written[4] = 9.5;
    WriteFieldValues(&destination, written);
    EXPECT_EQ(nonNull(destination), QStringList({"dicke", "naht_nr"}));

    TDataSet empty;
    makeView(empty);
    // With no record to read the result is -1, which stays distinct from the 0 of a list that
    // selects nothing.
    EXPECT_EQ(ReadFieldValues(&empty, values, "*", cpoPatterns), -1);
    EXPECT_EQ(values.size(), size_t(9)); // left alone
}

TEST_F(CopyFields, CopyFieldValuesByNameAndPrefix)
{
    destination.FieldByName("wps_type")->SetReadOnly(true);
    // The star takes all names that begin with "wps", and the read-only wps_type is written too.
    CopyFieldValues(&destination, {"wps*", "dicke"}, &source);
    EXPECT_EQ(nonNull(destination), QStringList({"wps_id", "wps_nr", "wps_type", "dicke"}));
    // Without a source dataset the named fields are cleared.
    CopyFieldValues(&destination, {"wps_nr"});
    EXPECT_TRUE(destination.FieldByName("wps_nr")->IsNull());
    EXPECT_TRUE(destination.FieldByName("wps_type")->ReadOnly());
}

TEST(NormalizePositions, RenumbersInStepsOfTen)
{
    const struct
    {
        QVector<int> positions;
        bool withKeys;
        QVector<int> expected;
        QVector<int> expectedKeys;
        bool changed;
    } cases[] = {
        {{20, 10, 10}, false, {30, 10, 20}, {}, true},
        // Only ranked entries count as changes: the duplicate set to 0 does not.
        {{20, 10, 10}, true, {20, 10, 0}, {1, 2, 0}, false},
        {{10, 20, 30}, false, {10, 20, 30}, {}, false},
        {{0, 5, 3}, true, {0, 20, 10}, {1, 2, 3}, true},
        {{0, 5, 3}, false, {10, 30, 20}, {}, true},
        {{}, false, {}, {}, false},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(index++);
        QVector<int> positions = c.positions;
        QVector<int> keys = {1, 2, 3};
        // Without keys all entries are ranked by value, with equal values in their given order: in
        // 20, 10, 10 the second gets 10, the third 20 and the first 30. With keys, 0 means
        // unranked and stays, and a repeated position is set to 0 together with its key. So 0, 5,
        // 3 becomes 0, 20, 10 with keys but 10, 30, 20 without.
        EXPECT_EQ(NormalizePositions(positions, c.withKeys ? &keys : nullptr), c.changed);
        EXPECT_EQ(positions, c.expected);
        // The keys are left out of the comparison when they were not passed, since they still hold
        // 1, 2, 3.
        if (c.withKeys) {
            EXPECT_EQ(keys, c.expectedKeys);
        }
    }
}

class Renumber : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rows.AddFieldDef("id", ftInteger);
        rows.AddFieldDef("pos", ftInteger);
        rows.CreateDataSet();
    }
    void add(int id, int pos)
    {
        rows.Append();
        rows.FieldByName("id")->SetAsInteger(id);
        rows.FieldByName("pos")->SetAsInteger(pos);
        rows.Post();
    }
    // Returns the positions in row order, not sorted. It leaves the cursor at the end, so a test
    // that depends on the current row must locate it again.
    QVector<int> positions()
    {
        QVector<int> result;
        for (rows.First(); !rows.Eof(); rows.Next())
            result << rows.FieldByName("pos")->AsInteger();
        return result;
    }
    TClientDataSet rows;
};

TEST_F(Renumber, RowsGetPositionsOfTheirOwn)
{
    add(1, 20);
    add(2, 10);
    add(3, 10);
    EXPECT_TRUE(RenumberPositions(&rows, rows.FieldByName("pos")));
    // Rows 2 and 3 share 10, and the earlier row goes first: they get 10 and 20, and row 1 moves
    // from 20 to 30.
    EXPECT_EQ(positions(), QVector<int>({30, 10, 20}));
    // The positions are already in steps of ten, so a second run has nothing to change.
    EXPECT_FALSE(RenumberPositions(&rows, rows.FieldByName("pos")));
}

TEST_F(Renumber, TheRowJustPlacedTakesItsPlaceAndNoPositionIsShared)
{
    add(1, 10);
    add(2, 20);
    add(3, 30);
    add(4, 0); // not numbered: stays
    // Row 3 is moved to position 20: it goes before row 2.
    ASSERT_TRUE(rows.Locate("id", 3));
    rows.Edit();
    rows.FieldByName("pos")->SetAsInteger(20);
    rows.Post();
    // The current row counts as the one just placed, so the cursor must be on row 3 when the
    // renumbering starts.
    ASSERT_TRUE(rows.Locate("id", 3));
    EXPECT_TRUE(RenumberPositions(&rows, rows.FieldByName("pos"), rows.FieldByName("id")));
    // Rows 2 and 3 both hold 20. The current row 3 wins the tie and keeps 20, and row 2 goes to
    // 30. Row 1 keeps 10 and row 4 its 0.
    EXPECT_EQ(positions(), QVector<int>({10, 30, 20, 0}));
    ASSERT_TRUE(rows.Locate("id", 1));
    // With no shared positions left, the choice of the current row has no effect.
    EXPECT_FALSE(RenumberPositions(&rows, rows.FieldByName("pos"), rows.FieldByName("id")));
}

} // namespace
