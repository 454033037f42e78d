// The rules of EN 287-1:2004, EN ISO 9606-2 and AD 2000 as tables of cases:
// rule sets, material groups, processes, product forms, fillers, positions
// with the pipe bands, weld details, thickness and diameter.
#include "welding/qualification/TGeltungCalculator2004.h"

#include <gtest/gtest.h>

using C = TGeltungCalculator2004;
using R = TRuleSet2004;

namespace {
// QString::toStdString returns UTF-8, so results with umlauts such as "gleichartige
// Schweißzusätze" compare byte for byte with the narrow literals in the tables. Failure messages
// then show readable text.
std::string s(const QString &q)
{
    return q.toStdString();
}
}

// A text may name several standards, and the order in which RuleSetOf asks decides. EN 287-1 comes
// before both EN ISO 9606-2 and AD 2000, so "EN 287-1 AD 2000" must give EN287_1.
TEST(Rules2004Standards, RuleSetFromTheStandardText)
{
    struct Case
    {
        const char *standard;
        R expected;
    };
    // Between "AD" and "2000" there may be no character or one, as in "ad2000" and "AD-2000".
    // Loosening the pattern would turn the row with two blanks from None into AD2000.
    const Case cases[] = {
        {"EN 287-1", R::EN287_1},
        {"EN287-1:2004", R::EN287_1},
        {"DIN EN 287-1 / EN ISO 9606-2", R::EN287_1}, // EN 287-1 wins
        {"EN 287-1 AD 2000", R::EN287_1},
        {"EN ISO 9606-2", R::ISO9606_2},
        {"9606-2:2005", R::ISO9606_2},
        {"AD 2000 HP 3", R::AD2000},
        {"ad2000", R::AD2000},
        {"AD-2000", R::AD2000},
        {"AD  2000", R::None}, // two characters between
        {"EN 1418", R::None},
        {"", R::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(C::RuleSetOf(QString::fromUtf8(c.standard)), c.expected) << c.standard;
}

// LookupMaterialGroup needs the rule set as well as the group: "21" is found under ISO9606_2 but
// not under EN287_1, and "1.1" the other way round.
TEST(Rules2004Materials, GroupsOfCrIso15608AndOfIso9606_2)
{
    struct Case
    {
        R rules;
        const char *tested;
        bool found;
        // This is the complete text, so the order of the groups and the ", " between them count as
        // part of the result.
        const char *qualified;
    };
    // Subgroups of one main group can lead to different rows. 1.1, 1.2 and 1.4 qualify only one
    // another, while 1.3 reaches "1, 2, 3, 9.1, 11". In the same way 9.1 and 9.2 part, so a lookup
    // by the number before the dot would be wrong.
    const Case cases[] = {
        {R::EN287_1, "1.1", true, "1.1, 1.2, 1.4"},
        {R::EN287_1, "1.2", true, "1.1, 1.2, 1.4"},
        {R::EN287_1, "1.4", true, "1.1, 1.2, 1.4"},
        {R::EN287_1, "1.3", true, "1, 2, 3, 9.1, 11"},
        {R::EN287_1, "3.3", true, "1, 2, 3, 9.1, 11"},
        {R::EN287_1, "9.1", true, "1, 2, 3, 9.1, 11"},
        {R::EN287_1, "5.1", true, "1, 2, 3, 4, 5, 6, 7, 9.1, 11"},
        {R::EN287_1, "7.3", true, "1, 2, 3, 4, 5, 6, 7, 9.1, 11"},
        {R::EN287_1, "8.1", true, "8, 9.2, 9.3, 10"},
        {R::EN287_1, "10.2", true, "8, 9.2, 9.3, 10"},
        {R::EN287_1, "9.2", true, "1.1, 1.2, 1.4, 9.2, 9.3"},
        {R::EN287_1, "11.2", true, "1, 11"}, // the last row of the table is found
        {R::AD2000, "6.4", true, "1, 2, 3, 4, 5, 6, 7, 9.1, 11"},
        {R::EN287_1, "21", false, ""},
        {R::EN287_1, "", false, ""},
        {R::ISO9606_2, "21", true, "21, 22"},
        {R::ISO9606_2, "22.4", true, "21, 22"},
        {R::ISO9606_2, "23.2", true, "21, 22, 23"},
        {R::ISO9606_2, "25", true, "24, 25"},
        {R::ISO9606_2, "26", true, "24, 25, 26"},
        {R::ISO9606_2, "1.1", false, ""},
    };
    for (const Case &c : cases) {
        // Both strings are new for each row, so a result can't be carried over from the row
        // before. Rows that aren't found expect q to be empty. The call requires the second
        // output, but this test doesn't compare it.
        QString q, second;
        EXPECT_EQ(C::LookupMaterialGroup(c.rules, c.tested, q, second), c.found) << c.tested;
        EXPECT_EQ(s(q), c.qualified) << c.tested;
    }
}

// The number is compared as a whole: "15" passes, but "15 " with a trailing blank and the pair
// "135/141" don't. A caller has to trim the text and split combined processes first.
TEST(Rules2004Processes, AllowedNumbers)
{
    // 125 is accepted here, whereas TGeltungCalculator287 and TGeltungCalculator9606_3_4 refuse
    // it. The three lists can't be merged into one without changing results.
    for (const char *p : {"111", "114", "121", "125", "131", "135", "136", "137", "141", "15", "311"})
        EXPECT_TRUE(C::IsAllowedProcess(p)) << p;
    for (const char *p : {"", "112", "138", "142", "15 ", "MAG-Schweißen", "135/141"})
        EXPECT_FALSE(C::IsAllowedProcess(QString::fromUtf8(p))) << p;
}

// Under EN287_1 and ISO9606_2 a pipe also qualifies plates once its diameter is above 25: 25 gives
// "T", 26 gives "T, P". Under AD2000 the pipe rows give "P, T" even at diameter 10.
TEST(Rules2004ProductForms, RangeByDiameter)
{
    struct Case
    {
        R rules;
        const char *form;
        int d;
        const char *expected;
    };
    // The order of the letters differs by rule set and is compared too: a pipe of 60 gives "T, P"
    // under ISO9606_2 but "P, T" under AD2000. The words "Blech" and "Rohr" count as P and T, and
    // the unknown form X gives an empty text.
    const Case cases[] = {
        {R::EN287_1, "P", 0, "P"},      {R::EN287_1, "T", 25, "T"},       {R::EN287_1, "T", 26, "T, P"},
        {R::ISO9606_2, "P", 0, "P, T"}, {R::ISO9606_2, "T", 25, "T"},     {R::ISO9606_2, "T", 60, "T, P"},
        {R::AD2000, "P", 0, "P"},       {R::AD2000, "T", 10, "P, T"},     {R::AD2000, "T", 60, "P, T"},
        {R::EN287_1, "Blech", 0, "P"},  {R::EN287_1, "Rohr", 40, "T, P"}, {R::EN287_1, "X", 40, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(C::ProductFormRangeByDiameter(c.rules, c.form, c.d)), c.expected) << c.form << " " << c.d;
}

// The same filler type can have another range under another process. S gives "S, M" with 131, "S,
// M, nm" with 141 and "S, nm" with 311. "nm" keeps its own range even with the unknown process
// 999.
TEST(Rules2004Fillers, En287ByProcess)
{
    struct Case
    {
        const char *type;
        const char *process;
        const char *expected;
    };
    // A type without a rule for its process falls back to "gleichartige Schweißzusätze" instead of
    // an empty text. M shows this: with 136 it gives "S, M", with 135 the fallback. Only the empty
    // type gives an empty range.
    const Case cases[] = {
        {"nm", "135", "nm"},
        {"nm", "999", "nm"},
        {"RB", "111", "A, RA, RB, RC, RR, R"},
        {"rb", "111", "A, RA, RB, RC, RR, R"}, // type lists without regard to case
        {"A", "111", "A, RA, RB, RC, RR, R"},
        {"B", "111", "B, A, RA, RB, RC, RR, R"},
        {"b", "111", "gleichartige Schweißzusätze"}, // single types exactly
        {"C", "111", "C"},
        {"W", "114", "R, P, V, W, Y, Z"},
        {"S", "131", "S, M"},
        {"S", "135", "S, M"},
        {"M", "135", "gleichartige Schweißzusätze"},
        {"M", "136", "S, M"},
        {"B", "136", "B, R, P, V, W, Y, Z"},
        {"Z", "136", "R, P, V, W, Y, Z"},
        {"S", "141", "S, M, nm"},
        {"m", "141", "S, M, nm"},
        {"S", "311", "S, nm"},
        {"X", "111", "gleichartige Schweißzusätze"},
        {"", "111", ""},
    };
    // The third argument tells whether a filler type is given. It is true when the first character
    // isn't the terminating zero, so only the last row passes false.
    for (const Case &c : cases)
        EXPECT_EQ(s(C::FillerRange287(c.type, c.process, *c.type != 0)), c.expected) << c.type << " " << c.process;
}

TEST(Rules2004Fillers, Iso9606_2AndAd2000)
{
    // Here the range depends on the type alone, without a process. S and nm qualify only
    // themselves, M gets the fallback text, and the empty type passed with false gives an empty
    // range.
    EXPECT_EQ(s(C::FillerRange9606_2("S", true)), "S");
    EXPECT_EQ(s(C::FillerRange9606_2("nm", true)), "nm");
    EXPECT_EQ(s(C::FillerRange9606_2("M", true)), "gleichartige Schweißzusätze");
    EXPECT_EQ(s(C::FillerRange9606_2("", false)), "");

    struct Case
    {
        // FillerRangeAD fills three texts in one call: the general range, the range with the root
        // stated separately, and a short code. The test compares them one by one because they can
        // differ within a row.
        const char *type, *range, *withRoot, *code;
    };
    // For B the text with the root separates "Wurzel: B" from the rest and lists that rest without
    // blanks after the commas. For S it is empty although the plain range is "S". The code groups
    // types: R and RR both give "A", the same as A and RA.
    const Case cases[] = {
        {"A", "A, RA", "A, RA", "A"},
        {"RA", "A, RA", "A, RA", "A"},
        {"B", "A, B, R, RA, RB, RC, RR", "Wurzel: B; Rest: A,B,R,RA,RB,RC,RR", "B"},
        {"C", "C", "C", "C"},
        {"R", "A, R, RA, RB, RC, RR", "A, R, RA, RB, RC, RR", "A"},
        {"RR", "A, R, RA, RB, RC, RR", "A, R, RA, RB, RC, RR", "A"},
        {"S", "S", "", "S"},
        {"nm", "nm", "nm", "nm"},
        {"Q", "gleichartige Schweißzusätze", "gleichartige Schweißzusätze", "gleichartige Schweißzusätze"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        QString range, withRoot, code;
        C::FillerRangeAD(c.type, range, withRoot, code);
        EXPECT_EQ(s(range), c.range) << c.type;
        EXPECT_EQ(s(withRoot), c.withRoot) << c.type;
        EXPECT_EQ(s(code), c.code) << c.type;
    }
}

// PositionRange returns whether the position is known and writes three texts. The two bands are
// filled for plates only; the pipe rows expect both to be empty.
TEST(Rules2004Positions, TableWithTheBandsForPipes)
{
    struct Case
    {
        R rules;
        const char *form, *joint, *pos;
        bool known;
        // In the plate rows each band is a part of the full range, but the two needn't add up to
        // it. For a PE butt weld under EN287_1 they hold PA, PB, PC and PF, so PD and PE appear
        // only in the full range.
        const char *range, *p150, *p500;
    };
    // The rule set mainly changes the second band. A PF butt weld on plate has "PF" there under
    // ISO9606_2 and nothing under EN287_1, with the same full range. J-L045 is known only under
    // EN287_1. A joint that is neither butt nor fillet still returns true with an empty range, so
    // a true result doesn't promise any positions.
    const Case cases[] = {
        {R::EN287_1, "P", "BW", "PA", true, "PA, PB", "PA, PB", ""},
        {R::EN287_1, "P", "BW", "PC", true, "PA, PB, PC", "PA, PB, PC", ""},
        {R::ISO9606_2, "P", "BW", "PE", true, "PA, PB, PC, PD, PE, PF", "PA, PB, PC", "PD, PE, PF"},
        {R::EN287_1, "P", "BW", "PE", true, "PA, PB, PC, PD, PE, PF", "PA, PB, PC", "PF"},
        {R::ISO9606_2, "P", "BW", "PF", true, "PA, PB, PF", "PA, PB", "PF"},
        {R::EN287_1, "P", "BW", "PF", true, "PA, PB, PF", "PA, PB", ""},
        {R::ISO9606_2, "P", "BW", "PG", true, "PG", "", "PG"},
        {R::EN287_1, "P", "BW", "PG", true, "PG", "", ""},
        {R::EN287_1, "P", "BW", "PB", false, "", "", ""},
        {R::EN287_1, "P", "FW", "PA", true, "PA, PB", "PA, PB", ""},
        {R::EN287_1, "P", "FW", "PB", true, "PA, PB", "PA, PB", ""},
        {R::EN287_1, "P", "FW", "PC", true, "PA, PC", "PA, PC", ""},
        {R::EN287_1, "P", "FW", "PD", true, "PA, PB, PC, PD, PE, PF", "PA, PB", "PD, PF"},
        {R::ISO9606_2, "P", "FW", "PD", true, "PA, PB, PC, PD, PE, PF", "PA, PB", "PD, PF"},
        {R::ISO9606_2, "P", "FW", "PE", true, "PA, PB, PC, PD, PE, PF", "PA, PB, PC", "PD, PE, PF"},
        {R::EN287_1, "P", "FW", "PE", true, "PA, PB, PC, PD, PE, PF", "PA, PB, PC", "PF"},
        {R::ISO9606_2, "P", "FW", "PF", true, "PA, PB, PF", "PA, PB", "PF"},
        {R::EN287_1, "P", "FW", "PF", true, "PA, PB, PF", "PA, PB", ""},
        {R::ISO9606_2, "P", "FW", "PG", true, "PG", "", "PG"},
        {R::EN287_1, "P", "FW", "PG", true, "PG", "", ""},
        {R::EN287_1, "T", "BW", "PA", true, "PA, PB", "", ""},
        {R::EN287_1, "T", "BW", "PC", true, "PA, PB, PC", "", ""},
        {R::EN287_1, "T", "BW", "PE", true, "PA, PB, PC, PD, PE, PF", "", ""},
        {R::EN287_1, "T", "BW", "PF", true, "PA, PB, PD, PE, PF", "", ""},
        {R::EN287_1, "T", "BW", "PG", true, "PG", "", ""},
        {R::EN287_1, "T", "BW", "H-L045", true, "PA, PB, PC, PD, PE, PF, H-L045", "", ""},
        {R::EN287_1, "T", "BW", "J-L045", true, "PA, PB, PC, PD, PE, PG, J-L045", "", ""},
        {R::ISO9606_2, "T", "BW", "J-L045", false, "", "", ""},
        {R::EN287_1, "T", "FW", "PA", true, "PA, PB", "", ""},
        {R::EN287_1, "T", "FW", "PB", true, "PA, PB", "", ""},
        {R::EN287_1, "T", "FW", "PC", true, "PA, PC", "", ""},
        {R::EN287_1, "T", "FW", "PD", true, "PA, PB, PD, PE, PF", "", ""},
        {R::EN287_1, "T", "FW", "PE", true, "PA, PB, PC, PD, PE, PF", "", ""},
        {R::EN287_1, "T", "FW", "PF", true, "PA, PB, PF", "", ""},
        {R::EN287_1, "T", "FW", "PG", true, "PG", "", ""},
        {R::EN287_1, "T", "FW", "H-L045", false, "", "", ""},
        {R::EN287_1, "T", "BW", "pa", false, "", "", ""},            // exact comparison
        {R::EN287_1, "X", "BW", "PA", false, "", "", ""},            // neither plate nor pipe
        {R::EN287_1, "P", "Pa = Panzerung", "PA", true, "", "", ""}, // neither joint: empty range
        {R::EN287_1, "Blech", "Stumpfnaht", "PA", true, "PA, PB", "PA, PB", ""},
    };
    for (const Case &c : cases) {
        QString range, p150, p500;
        const bool known = C::PositionRange(c.rules, c.form, c.joint, c.pos, range, p150, p500);
        // The trace adds the row to each failure message until the end of this pass of the loop.
        // The leading std::string is needed because two character pointers can't be joined with +.
        SCOPED_TRACE(std::string(c.form) + " " + c.joint + " " + c.pos + (c.rules == R::EN287_1 ? " EN" : " ISO"));
        EXPECT_EQ(known, c.known);
        EXPECT_EQ(s(range), c.range);
        EXPECT_EQ(s(p150), c.p150);
        EXPECT_EQ(s(p500), c.p500);
    }
}

// The edition is passed as text and decides whether some rows exist: J-L045 on a butt weld and PA
// on a fillet weld, both on pipes, are known for "1997" but not for "1992".
TEST(Rules2004Positions, OlderTableOfAd2000)
{
    struct Case
    {
        const char *edition, *form, *joint, *pos;
        bool known;
        const char *range;
    };
    // This table must stay apart from PositionRange. A fillet weld in PA gives only "PA" here
    // instead of "PA, PB", PE on a plate fillet weld is unknown, and PD on a pipe fillet weld
    // gives just "PD". An unknown product form returns false, but an unknown joint returns true
    // with an empty range.
    const Case cases[] = {
        {"1997", "P", "BW", "PA", true, "PA, PB"},
        {"1997", "P", "BW", "PC", true, "PA, PB, PC"},
        {"1997", "P", "BW", "PG", true, "PG"},
        {"1997", "P", "BW", "PF", true, "PA, PB, PF"},
        {"1997", "P", "BW", "PE", true, "PA, PB, PC, PD, PE, PF"},
        {"1997", "P", "FW", "PA", true, "PA"},
        {"1997", "P", "FW", "PB", true, "PA, PB"},
        {"1997", "P", "FW", "PG", true, "PG"},
        {"1997", "P", "FW", "PF", true, "PA, PB, PF"},
        {"1997", "P", "FW", "PD", true, "PA, PB, PD, PF"},
        {"1997", "P", "FW", "PE", false, ""},
        {"1997", "T", "BW", "PA", true, "PA, PB"},
        {"1997", "T", "BW", "PG", true, "PG"},
        {"1997", "T", "BW", "PF", true, "PA, PB, PD, PE, PF"},
        {"1997", "T", "BW", "PC", true, "PA, PB, PC"},
        {"1997", "T", "BW", "H-L045", true, "PA, PB, PC, PD, PE, PF, H-L045"},
        {"1997", "T", "BW", "J-L045", true, "PG, J-L045"},
        {"1992", "T", "BW", "J-L045", false, ""},
        {"1997", "T", "FW", "PB", true, "PA, PB"},
        {"1997", "T", "FW", "PG", true, "PG"},
        {"1997", "T", "FW", "PF", true, "PA, PB, PD, PF"},
        {"1997", "T", "FW", "PD", true, "PD"},
        {"1997", "T", "FW", "PA", true, "PA"},
        {"1992", "T", "FW", "PA", false, ""},
        {"1997", "X", "BW", "PA", false, ""},
        {"1997", "T", "XX", "PA", true, ""},
    };
    for (const Case &c : cases) {
        QString range;
        SCOPED_TRACE(std::string(c.edition) + " " + c.form + " " + c.joint + " " + c.pos);
        EXPECT_EQ(C::PositionRangeOld(c.edition, c.form, c.joint, c.pos, range), c.known);
        EXPECT_EQ(s(range), c.range);
    }
}

// Blank and hyphen are equal in the details, so "ss nb" and "ss-nb" give the same range. The joint
// decides which details exist: "ss nb" isn't found for FW.
TEST(Rules2004WeldDetails, MappedWithoutRegardToCase)
{
    struct Case
    {
        const char *joint, *details, *process, *layer;
        bool found;
        const char *range;
    };
    // A butt weld also qualifies fillet welds, which are added in brackets. The layer is appended
    // only for process 311: "ml" with "lw" gives "sl, ml, lw" there, but stays "sl, ml" with 135.
    const Case cases[] = {
        {"BW", "ss nb", "135", "", true, "ss nb, ss mb, bs (FW: sl, ml)"},
        {"BW", "ss-nb", "135", "", true, "ss nb, ss mb, bs (FW: sl, ml)"},
        {"BW", "SS NB", "135", "", true, "ss nb, ss mb, bs (FW: sl, ml)"},
        {"BW", "ss mb", "135", "", true, "ss mb, bs (FW: sl, ml)"},
        {"BW", "ss-mb", "111", "", true, "ss mb, bs (FW: sl, ml)"},
        {"BW", "BS", "111", "", true, "ss mb, bs (FW: sl, ml)"},
        {"BW", "sl", "111", "", true, "sl (FW: sl, ml)"},
        {"BW", "ml", "111", "", true, "sl, ml (FW: sl, ml)"},
        {"FW", "sl", "135", "", true, "sl"},
        {"FW", "ML", "135", "", true, "sl, ml"},
        {"FW", "ss nb", "135", "", false, ""},
        {"BW", "ss nb", "311", "rw", true, "ss nb, ss mb, bs (FW: sl, ml), rw"},
        {"FW", "ml", "311", "lw", true, "sl, ml, lw"},
        {"FW", "ml", "135", "lw", true, "sl, ml"},
    };
    for (const Case &c : cases) {
        QString range;
        SCOPED_TRACE(std::string(c.joint) + " " + c.details + " " + c.process + " " + c.layer);
        // The output stands fourth, before the layer, so the arguments don't follow the order of
        // the fields in Case.
        EXPECT_EQ(C::WeldDetailsRange2004(c.joint, c.details, c.process, range, c.layer), c.found);
        EXPECT_EQ(s(range), c.range);
    }
}

// An upper limit of 0 beside a lower limit above 0 means that the range is open upwards. Both at 0
// mean that there is no range, as in the AD2000 rows and for cladding.
TEST(Rules2004Thickness, RangesPerRuleSetAndJoint)
{
    struct Case
    {
        R rules;
        const char *joint;
        double t;
        bool gas;
        double from, to;
    };
    // For EN287_1 butt welds the upper limit is twice the thickness, or 1.5 times with gas: 12
    // gives 3 to 24, or 3 to 18. Below 3 the lower limit is the thickness itself, and 12.5 gives 5
    // and open. ISO9606_2 starts at half the thickness, so 6 gives 3 to 12, while 6.5 gives 6 and
    // open.
    const Case cases[] = {
        {R::EN287_1, "BW", 2, false, 2, 4},     {R::EN287_1, "BW", 2, true, 2, 3},
        {R::EN287_1, "BW", 3, false, 3, 6},     {R::EN287_1, "BW", 10, false, 3, 20},
        {R::EN287_1, "BW", 12, false, 3, 24},   {R::EN287_1, "BW", 12, true, 3, 18},
        {R::EN287_1, "BW", 12.5, false, 5, 0},  {R::EN287_1, "FW", 2, false, 2, 3},
        {R::EN287_1, "FW", 3, false, 3, 0},     {R::EN287_1, "FW", 20, false, 3, 0},
        {R::ISO9606_2, "BW", 2, false, 1, 4},   {R::ISO9606_2, "BW", 6, false, 3, 12},
        {R::ISO9606_2, "BW", 6.5, false, 6, 0}, {R::ISO9606_2, "FW", 2.5, false, 2.5, 3},
        {R::ISO9606_2, "FW", 3, false, 3, 0},   {R::AD2000, "BW", 10, false, 0, 0},
        {R::AD2000, "FW", 1, false, 0, 0},      {R::EN287_1, "Pa = Panzerung", 10, false, 0, 0},
    };
    for (const Case &c : cases) {
        // The start value -1 is no valid limit, so rows expecting 0 pass only if the function
        // really writes both outputs.
        double from = -1, to = -1;
        C::ThicknessRange(c.rules, c.joint, c.t, c.gas, from, to);
        SCOPED_TRACE(std::string(c.joint) + " t=" + std::to_string(c.t));
        EXPECT_DOUBLE_EQ(from, c.from);
        EXPECT_DOUBLE_EQ(to, c.to);
    }
}

TEST(Rules2004Diameter, RangesOfPipes)
{
    struct Case
    {
        R rules;
        const char *joint;
        double d;
        double from, to;
    };
    // Up to 25 the range runs from the diameter to twice its value, so 20 gives 20 to 40. Above
    // that it starts at half the diameter but not below 25, and is open upwards: 40 would give 20
    // and is raised to 25, 60 gives 30. AD2000 and an unknown joint give 0 and 0.
    const Case cases[] = {
        {R::EN287_1, "BW", 20, 20, 40}, {R::EN287_1, "BW", 25, 25, 50},        {R::EN287_1, "BW", 40, 25, 0},
        {R::EN287_1, "FW", 60, 30, 0},  {R::ISO9606_2, "BW", 168.3, 84.15, 0}, {R::AD2000, "BW", 60, 0, 0},
        {R::EN287_1, "XX", 60, 0, 0},
    };
    for (const Case &c : cases) {
        double from = -1, to = -1;
        C::DiameterRange(c.rules, c.joint, c.d, from, to);
        // The comparison allows for the last bits of rounding, which matters for values such as
        // half of 168.3.
        EXPECT_DOUBLE_EQ(from, c.from) << c.d;
        EXPECT_DOUBLE_EQ(to, c.to) << c.d;
    }
}

// A limit of 0 is left out of the text, which matches the open ranges of ThicknessRange: 1.5 and 0
// become ">= 1,5", and two zeros give an empty text.
TEST(Rules2004Thickness, CombinedRemarkText)
{
    EXPECT_EQ(s(C::ThicknessRangeText(3, 24)), "3 - 24");
    EXPECT_EQ(s(C::ThicknessRangeText(1.5, 0)), ">= 1,5");
    EXPECT_EQ(s(C::ThicknessRangeText(0, 6)), "<= 6");
    EXPECT_EQ(s(C::ThicknessRangeText(0, 0)), "");
    // Numbers carry a decimal comma and are rounded to four places, so 2.123456 becomes "2,1235".
    // Zeros at the end aren't padded: 12.5 stays "12,5".
    EXPECT_EQ(s(C::ThicknessRangeText(2.123456, 12.5)), "2,1235 - 12,5");
}
