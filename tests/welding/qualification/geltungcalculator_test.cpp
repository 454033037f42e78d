// The calculator base: product form and joint of the certificate text,
// number reading and the designation's numbers, the field routines on a
// dataset that may lack fields, the error list and the shared range routines.
#include "welding/qualification/TGeltungCalculator.h"

#include "platform/data/DB.h"

#include <gtest/gtest.h>

namespace {

// Gives EXPECT_EQ a std::string, so a comparison with a char literal goes by content and a failure
// prints readable text.
std::string s(const QString &q)
{
    return q.toStdString();
}

// The base with nothing to calculate, to reach its routines.
class BareCalculator : public TGeltungCalculator
{
public:
    // These two overrides do nothing, so a value a test finds in the row comes from the routine it
    // called itself.
    bool CalcRanges() override { return true; }
    void BuildDesignation() override {}
    bool Calculate() override { return !HasErrors(); }
    using TGeltungCalculator::m_piece;
};

// An in-memory certificate row with a few fields of the given types.
std::unique_ptr<TDataSet> certificateRow()
{
    // The columns left out matter as much as those defined: dicke, szw_gruppe, gb_szw_2,
    // gb_dicke_bis and hinweis are used by the tests as missing fields. Adding one of them here
    // would change what those tests prove.
    auto ds = std::make_unique<TDataSet>();
    ds->AddFieldDef("zeug_regelwerk", ftString, 40);
    ds->AddFieldDef("zeugnis_nahtart", ftString, 10);
    ds->AddFieldDef("halbzeug", ftString, 10);
    ds->AddFieldDef("durchmesser", ftFloat);
    ds->AddFieldDef("bruchprf_jn", ftInteger);
    ds->AddFieldDef("gb_prozess", ftString, 20);
    ds->AddFieldDef("gb_dicke_von", ftFloat);
    ds->CreateDataSet();
    // Opens a new row that is not posted, so the tests can set fields straight away. The fields
    // start as null, which the null checks below depend on.
    ds->Append();
    return ds;
}

} // namespace

TEST(GeltungBase, ProductFormAndJointOfTheCertificateText)
{
    struct Case
    {
        const char *nahtart, *halbzeug, *form, *joint;
    };
    // A leading P or T in the text wins over the semi-finished product: "T FW" with "Blech" gives
    // T, not Blech. Without such a letter the product supplies the form, trimmed, as in "BW" with
    // "Rohr". A text that starts with P but has no blank after it keeps its full wording as the
    // joint, so "Pa = Panzerung" gives P and the whole text. An empty text gives no form even when
    // a product is named.
    const Case cases[] = {
        {"P BW", "", "P", "BW"},      {"T FW", "Blech", "T", "FW"},
        {"P FW ", "", "P", "FW"},     {"Pa = Panzerung", "", "P", "Pa = Panzerung"},
        {"BW", "Rohr", "Rohr", "BW"}, {"fw", " Blech ", "Blech", "fw"},
        {"BW", "", "", "BW"},         {"", "Blech", "", ""},
        {"T", "", "T", "T"},
    };
    for (const Case &c : cases) {
        QString form, joint;
        SplitNahtart(c.nahtart, c.halbzeug, form, joint);
        EXPECT_EQ(s(form), c.form) << c.nahtart;
        EXPECT_EQ(s(joint), c.joint) << c.nahtart;
    }
}

TEST(GeltungBase, NumbersRoundOnTheNumber)
{
    struct Case
    {
        double value;
        int expected;
    };
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. Rounding to the even neighbour
    // would give 2 and -2, while 3.5 becomes 4 under both rules.
    const Case cases[] = {{2.5, 3}, {3.5, 4}, {2.4, 2}, {2.6, 3}, {0.5, 1}, {168.3, 168}, {-2.5, -3}, {0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(RoundFieldNumber(c.value), c.expected) << c.value;

    struct Text
    {
        double value;
        const char *expected;
    };
    // One decimal at most, with a comma, and no ",0" at the end: 12.96 rounds to 13,0 and is
    // written "13", 12.04 becomes "12". The half in 0.25 goes up to "0,3".
    const Text texts[] = {{12.96, "13"}, {12.04, "12"},    {12.5, "12,5"}, {10, "10"},
                          {0.25, "0,3"}, {168.3, "168,3"}, {2.95, "3"},    {0, "0"}};
    for (const Text &t : texts)
        EXPECT_EQ(s(DesignationNumber(t.value)), t.expected) << t.value;
}

TEST(GeltungBase, PositionsSplitAndTrimmed)
{
    // Blanks around a part are dropped and empty parts are left out, so "PA//" yields one position
    // and an empty text yields an empty list, not a list with one empty entry.
    EXPECT_EQ(SplitPositions("PA/PF"), QStringList({"PA", "PF"}));
    EXPECT_EQ(SplitPositions(" PF / PC "), QStringList({"PF", "PC"}));
    EXPECT_EQ(SplitPositions("PA//"), QStringList({"PA"}));
    EXPECT_TRUE(SplitPositions("").isEmpty());
}

TEST(GeltungBase, ReadsOfNullAndMissingFieldsLeaveTheValue)
{
    auto ds = certificateRow();
    BareCalculator calc;
    // The second pair of rows is null because this test stays on the first piece.
    calc.Init(ds.get(), ds.get(), nullptr, nullptr, false, false);

    // A start value other than 0 shows that a failed read leaves the caller's variable alone
    // instead of clearing it.
    int i = 7;
    // This column exists but is null, the next one does not exist. Both reads return false, so a
    // caller cannot tell the two apart by the result.
    EXPECT_FALSE(calc.ReadInteger("durchmesser", i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(calc.ReadInteger("no_such_field", i));
    EXPECT_EQ(i, 7);
    double d = 1.5;
    EXPECT_FALSE(calc.ReadFloat("dicke", d)); // the row has no thickness at all
    EXPECT_EQ(d, 1.5);
    QString text = "x";
    EXPECT_FALSE(calc.ReadString("szw_gruppe", text));
    EXPECT_EQ(s(text), "x");

    struct Case
    {
        double stored;
        int expected;
    };
    // A float column read as an integer follows the same rounding as RoundFieldNumber: 24.5 gives
    // 25, where rounding to even would give 24.
    for (const Case &c : {Case{2.5, 3}, Case{3.5, 4}, Case{2.4, 2}, Case{24.5, 25}}) {
        ds->FieldByName("durchmesser")->SetAsFloat(c.stored);
        EXPECT_TRUE(calc.ReadInteger("durchmesser", i));
        EXPECT_EQ(i, c.expected) << c.stored;
    }
    ds->FieldByName("bruchprf_jn")->SetAsInteger(1);
    EXPECT_TRUE(calc.ReadInteger("bruchprf_jn", i));
    EXPECT_EQ(i, 1);
}

TEST(GeltungBase, WritesAreCutToTheColumnAndSkipMissingFields)
{
    auto ds = certificateRow();
    BareCalculator calc;
    calc.Init(ds.get(), ds.get(), nullptr, nullptr, false, false);
    EXPECT_TRUE(calc.FieldExists("gb_prozess"));
    EXPECT_FALSE(calc.FieldExists("gb_szw_2"));

    // The twentieth character is the last digit of 141, so the blank and "DC" fall away and the
    // rest stays unchanged.
    calc.WriteString("gb_prozess", "135, 136 (nur M)/141 DC"); // 23 characters into 20
    EXPECT_EQ(s(ds->FieldByName("gb_prozess")->AsString()), "135, 136 (nur M)/141");
    calc.WriteString("gb_szw_2", "S, M"); // no such field: nothing happens
    calc.WriteFloat("gb_dicke_bis", 6);
    calc.ClearField("hinweis");
    // A number is stored first so that the null after ClearField is a real change. Clearing means
    // null here, not 0.
    calc.WriteFloat("gb_dicke_von", 3);
    EXPECT_EQ(ds->FieldByName("gb_dicke_von")->AsFloat(), 3.0);
    calc.ClearField("gb_dicke_von");
    EXPECT_TRUE(ds->FieldByName("gb_dicke_von")->IsNull());
}

TEST(GeltungBase, CheckOnlyWritesNothing)
{
    auto ds = certificateRow();
    BareCalculator calc;
    // The last argument switches on checking without writing. The row starts as null, so null
    // after both calls means that neither the text nor the number got through.
    calc.Init(ds.get(), ds.get(), nullptr, nullptr, false, true);
    calc.WriteString("gb_prozess", "135");
    calc.WriteFloat("gb_dicke_von", 3);
    EXPECT_TRUE(ds->FieldByName("gb_prozess")->IsNull());
    EXPECT_TRUE(ds->FieldByName("gb_dicke_von")->IsNull());
}

TEST(GeltungBase, SecondPieceUsesItsOwnRows)
{
    auto one = certificateRow();
    auto two = certificateRow();
    // The standard is set in the first row alone, while both rows carry a joint text, so each read
    // below shows which row it came from.
    one->FieldByName("zeug_regelwerk")->SetAsString("EN 287-1");
    one->FieldByName("zeugnis_nahtart")->SetAsString("T BW");
    two->FieldByName("zeugnis_nahtart")->SetAsString("T FW");
    BareCalculator calc;
    // Rows are handed over in pairs, the first pair for piece 1 and the second for piece 2.
    calc.Init(one.get(), one.get(), two.get(), two.get(), false, false);
    EXPECT_EQ(s(calc.Standard()), "EN 287-1");
    EXPECT_EQ(s(calc.ProductForm()), "T");
    // From here on both reads and writes go to the second pair. The null check on the first row
    // below guards against a write that lands in both.
    calc.m_piece = 2;
    EXPECT_EQ(s(calc.FieldText("zeugnis_nahtart")), "T FW");
    calc.WriteString("gb_prozess", "141");
    EXPECT_TRUE(one->FieldByName("gb_prozess")->IsNull());
    EXPECT_EQ(s(two->FieldByName("gb_prozess")->AsString()), "141");
}

TEST(GeltungBase, ErrorListKeepsTheFirstFieldAndTheLastPage)
{
    BareCalculator calc;
    QString text, field;
    // GetErrors has to set the page even when the list is empty, so the odd start value must turn
    // into 0.
    int page = -5;
    calc.GetErrors(text, field, page);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(page, 0);
    // This error names no field, so it does not take the place of the first field. "prozess" from
    // the second error does, and "dicke" from the third comes too late.
    calc.AddError("eins", "");
    calc.AddError("zwei", "prozess", 1);
    // A page of -1 leaves the page as it was, so the 1 of the error before it remains. The texts
    // are joined in the order they were added, with CRLF between them.
    calc.AddError("drei", "dicke", -1);
    calc.GetErrors(text, field, page);
    EXPECT_EQ(s(text), "eins\r\nzwei\r\ndrei");
    EXPECT_EQ(s(field), "prozess");
    EXPECT_EQ(page, 1);
}

TEST(GeltungBase, ProductFormAndJointTests)
{
    // The form tests respect case, so "p" and "blech" fail, while the joint tests below accept
    // "bw" and "STUMPFNAHT".
    for (const char *p : {"P", "Blech", "P=Blech"})
        EXPECT_TRUE(TGeltungCalculator::IsPlateForm(p)) << p;
    for (const char *p : {"p", "blech", "T", ""})
        EXPECT_FALSE(TGeltungCalculator::IsPlateForm(p)) << p;
    for (const char *p : {"T", "Rohr", "T=Rohr"})
        EXPECT_TRUE(TGeltungCalculator::IsPipeForm(p)) << p;
    for (const char *j : {"BW", "bw", "Stumpfnaht", "STUMPFNAHT"})
        EXPECT_TRUE(TGeltungCalculator::IsButtWeldJoint(j)) << j;
    for (const char *j : {"FW", "fw", "Kehlnaht"})
        EXPECT_TRUE(TGeltungCalculator::IsFilletWeldJoint(j)) << j;
    // The ranges run one way: a butt weld also covers a fillet weld and a pipe also covers a
    // plate, but not the reverse. An unknown value gives an empty range.
    EXPECT_EQ(s(TGeltungCalculator::JointRange("BW")), "BW, FW");
    EXPECT_EQ(s(TGeltungCalculator::JointRange("Kehlnaht")), "FW");
    EXPECT_EQ(s(TGeltungCalculator::JointRange("Pa")), "");
    EXPECT_EQ(s(TGeltungCalculator::ProductFormRange("Blech")), "P");
    EXPECT_EQ(s(TGeltungCalculator::ProductFormRange("T=Rohr")), "P, T");
    EXPECT_EQ(s(TGeltungCalculator::ProductFormRange("X")), "");
}

TEST(GeltungBase, WeldDetailsGasFluxAndAuxiliaries)
{
    struct Case
    {
        const char *details;
        bool found;
        const char *range;
    };
    // Each detail is accepted with a blank or a hyphen, and the range is written with blanks in
    // both cases. The match is exact and in lower case, so "SS MB" and the incomplete "bs" return
    // false with an empty range.
    const Case cases[] = {
        {"ss mb", true, "ss mb, bs gg"},
        {"ss-mb", true, "ss mb, bs gg"},
        {"ss nb", true, "ss mb, ss nb, bs gg, bs ng"},
        {"ss-nb", true, "ss mb, ss nb, bs gg, bs ng"},
        {"bs gg", true, "ss mb, bs gg"},
        {"bs-gg", true, "ss mb, bs gg"},
        {"bs ng", true, "ss mb, bs gg, bs ng"},
        {"bs-ng", true, "ss mb, bs gg, bs ng"},
        {"ss gb", true, "ss gb"},
        {"ss-gb", true, "ss gb"},
        {"SS MB", false, ""},
        {"bs", false, ""},
    };
    for (const Case &c : cases) {
        QString range;
        EXPECT_EQ(TGeltungCalculator::WeldDetailsRange(c.details, range), c.found) << c.details;
        EXPECT_EQ(s(range), c.range) << c.details;
    }
    EXPECT_EQ(s(TGeltungCalculator::GasRange("DIN 32526")), "R,I");
    EXPECT_EQ(s(TGeltungCalculator::GasRange("ISO 14175 M21")), "gleichartige Schutzgase");
    EXPECT_EQ(s(TGeltungCalculator::GasRange("")), "");
    EXPECT_EQ(s(TGeltungCalculator::FluxRange("SA FB 1")), "gleichartige Pulver");
    EXPECT_EQ(s(TGeltungCalculator::FluxRange("")), "");
    EXPECT_EQ(s(TGeltungCalculator::AuxiliariesRange("Formiergas")), "gleichartige Hilfsstoffe");
    EXPECT_EQ(s(TGeltungCalculator::AuxiliariesRange("")), "");
}

TEST(GeltungBase, MergingPositionRanges)
{
    struct Case
    {
        const char *acc, *added, *expected;
    };
    // The accumulated entries keep their place and new ones go to the end, without sorting: "PA,
    // PB, PF" plus "PA, PB, PC" puts PC after PF. Duplicates are dropped, and an empty side adds
    // no stray comma.
    const Case cases[] = {
        {"", "PA, PB", "PA, PB"},
        {"PA, PB", "PA, PB, PF", "PA, PB, PF"},
        {"PA, PB, PF", "PA, PB, PC", "PA, PB, PF, PC"},
        {"PA, PB", "", "PA, PB"},
        {"", "", ""},
        {"PA, PB, PC, PD, PE, PF", "PA, PB, PC, PD, PE, PF, H-L045", "PA, PB, PC, PD, PE, PF, H-L045"},
    };
    for (const Case &c : cases) {
        QString result;
        TGeltungCalculator::MergeRangeList(c.acc, c.added, result);
        EXPECT_EQ(s(result), c.expected) << c.acc << " + " << c.added;
    }
}

TEST(GeltungBase, AbortMessageIsNeverEmpty)
{
    // The exception's own text follows the prefix. When that text is empty the class name takes
    // its place, so the user still sees a cause.
    EXPECT_EQ(s(TGeltungCalculator::AbortMessage(EConvertError("'P' ist kein gültiger Integerwert"))),
              "Berechnung abgebrochen: 'P' ist kein gültiger Integerwert");
    EXPECT_EQ(s(TGeltungCalculator::AbortMessage(EDatabaseError(""))), "Berechnung abgebrochen: EDatabaseError");
    EXPECT_EQ(s(TGeltungCalculator::AbortMessage(std::exception())), "Berechnung abgebrochen: std::exception");
}

TEST(GeltungBase, PlatesQualifyPipesFrom150OnlyInPaAndPc)
{
    struct Case
    {
        const char *positions;
        double expected;
    };
    // 150 requires that all positions named are PA or PC, after splitting and trimming. One other
    // position is enough for 500, as in "PA/PF", and so are lower case and an empty text.
    const Case cases[] = {{"PA", 150},    {"PC", 150}, {" PC ", 150}, {"PA/PC", 150}, {"PC / PA", 150},
                          {"PA/PF", 500}, {"PF", 500}, {"PE", 500},   {"pa", 500},    {"", 500}};
    for (const Case &c : cases)
        EXPECT_EQ(TGeltungCalculator::PlatePipeDiameter(c.positions), c.expected) << c.positions;
}
