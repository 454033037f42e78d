// The rules of EN ISO 9606-3, -4 and -5 as tables of cases: the standard,
// material groups, filler types, processes, positions, weld details,
// thickness (with the maximum thickness of gas welding) and diameter.
#include "welding/qualification/TGeltungCalculator9606_3_4.h"

#include <gtest/gtest.h>

using C = TGeltungCalculator9606_3_4;
using R = TRuleSet9606;

namespace {
std::string s(const QString &q)
{
    return q.toStdString();
}
}

// The order of the questions decides, not the order in the text: "EN ISO 9606-4 / 9606-3" gives
// ISO9606_3 although part 4 is named first.
TEST(Rules9606Standards, FirstMatchInTheOrderThreeFourFive)
{
    struct Case
    {
        const char *standard;
        R expected;
    };
    const Case cases[] = {
        {"EN ISO 9606-3", R::ISO9606_3},
        {"EN ISO 9606-4:1999", R::ISO9606_4},
        {"ISO 9606-5", R::ISO9606_5},
        {"EN ISO 9606-4 / 9606-3", R::ISO9606_3},
        {"EN ISO 9606-5 / 9606-4", R::ISO9606_4},
        {"EN ISO 9606-2", R::None},
        {"", R::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(C::RuleSetOf(c.standard), c.expected) << c.standard;
}

// Groups are looked up only within their own standard: W41 is found under ISO9606_4 but not under
// ISO9606_3, and nothing is found under None.
TEST(Rules9606Materials, GroupsOfEachStandard)
{
    struct Case
    {
        R rules;
        const char *tested;
        bool found;
        const char *qualified;
    };
    // Qualification isn't always mutual. W41 includes W42 to W47, but W42 doesn't include W41. W31
    // includes W33, W34 and W35, yet W33 covers only itself. W34 and W35 cover each other, as do
    // W32 and W36.
    const Case cases[] = {
        {R::ISO9606_4, "W41", true, "W41, W42, W43, W44, W45, W46, W47, W11"},
        {R::ISO9606_4, "W42", true, "W42, W43, W44, W45, W46, W47, W11"},
        {R::ISO9606_4, "W47", true, "W42, W43, W44, W45, W46, W47, W11"},
        {R::ISO9606_4, "W01", true, "W01"},
        {R::ISO9606_4, "W02", true, "W01, W02"},
        {R::ISO9606_4, "W03", true, "W01, W02, W03"},
        {R::ISO9606_4, "W04", true, "W01, W02, W04"},
        {R::ISO9606_4, "w11", true, "W11"}, // the last row, without regard to case
        {R::ISO9606_4, "W48", false, ""},
        {R::ISO9606_4, "W31", false, ""},
        {R::ISO9606_5, "W51", true, "W51, W52, W53, W54, W61, W62"},
        {R::ISO9606_5, "W62", true, "W51, W52, W53, W54, W61, W62"},
        {R::ISO9606_5, "W55", false, ""},
        {R::ISO9606_3, "W31", true, "W31, W33, W34, W35"},
        {R::ISO9606_3, "W32", true, "W32, W36"},
        {R::ISO9606_3, "W33", true, "W33"},
        {R::ISO9606_3, "W34", true, "W34, W35"},
        {R::ISO9606_3, "w35", true, "W34, W35"},
        {R::ISO9606_3, "W36", true, "W32, W36"},
        {R::ISO9606_3, "W41", false, ""},
        {R::ISO9606_3, "", false, ""},
        {R::None, "W01", false, ""},
    };
    for (const Case &c : cases) {
        // The output starts with a text that no row expects. Rows that aren't found therefore pass
        // only if LookupMaterialGroup empties it, and callers may reuse one string for several
        // lookups.
        QString q = "stale";
        SCOPED_TRACE(c.tested);
        EXPECT_EQ(C::LookupMaterialGroup(c.rules, c.tested, q), c.found);
        EXPECT_EQ(s(q), c.qualified);
    }
}

// The type alone decides, without a process. Case is ignored and the result has its fixed
// spelling, so "NM" gives "nm" and "ra" gives "A, RA". A type without a row, such as M, gets the
// fallback text, and an empty type gives an empty range.
TEST(Rules9606Fillers, PairsAndTheRutileTypes)
{
    struct Case
    {
        const char *type, *expected;
    };
    // The basic type B includes the rutile types, but not the reverse: B lists itself among seven
    // types, while R, RB, RC and RR share a list without B.
    const Case cases[] = {
        {"A", "A, RA"},
        {"RA", "A, RA"},
        {"ra", "A, RA"},
        {"B", "A, B, R, RA, RB, RC, RR"},
        {"C", "C"},
        {"S", "S"},
        {"nm", "nm"},
        {"NM", "nm"},
        {"R", "A, R, RA, RB, RC, RR"},
        {"RB", "A, R, RA, RB, RC, RR"},
        {"RC", "A, R, RA, RB, RC, RR"},
        {"rr", "A, R, RA, RB, RC, RR"},
        {"M", "gleichartige Schweißzusätze"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(C::FillerRange(c.type)), c.expected) << c.type;
}

TEST(Rules9606Processes, AllowedNumbers)
{
    for (const char *p : {"111", "114", "121", "131", "135", "136", "137", "141", "15", "311"})
        EXPECT_TRUE(C::IsAllowedProcess(p)) << p;
    // 125 is refused here as in TGeltungCalculator287; only TGeltungCalculator2004 accepts it.
    for (const char *p : {"", "125", "142"})
        EXPECT_FALSE(C::IsAllowedProcess(p)) << p;
}

// PG and J-L045 depend on the rule set: the rows know them under ISO9606_4 and refuse them under
// ISO9606_3 and ISO9606_5. H-L045 is known under ISO9606_5 as well.
TEST(Rules9606Positions, PgAndJL045OnlyUnderNickel)
{
    struct Case
    {
        R rules;
        const char *form, *joint, *pos;
        bool known;
        const char *range;
    };
    // An unknown product form returns true with an empty range here, whereas PositionRange in
    // TGeltungCalculator287 returns false for it. PD on a pipe fillet weld is unknown here but
    // known there. Code shared between the calculators must not level out these differences.
    const Case cases[] = {
        {R::ISO9606_3, "P", "BW", "PA", true, "PA, PB"},
        {R::ISO9606_3, "P", "BW", "PC", true, "PA, PB, PC"},
        {R::ISO9606_4, "P", "BW", "PG", true, "PG"},
        {R::ISO9606_3, "P", "BW", "PG", false, ""},
        {R::ISO9606_5, "P", "BW", "PF", true, "PA, PB, PF"},
        {R::ISO9606_5, "P", "BW", "PE", true, "PA, PB, PC, PD, PE, PF"},
        {R::ISO9606_3, "P", "FW", "PA", true, "PA"},
        {R::ISO9606_3, "P", "FW", "PB", true, "PA, PB"},
        {R::ISO9606_4, "P", "FW", "PG", true, "PG"},
        {R::ISO9606_5, "P", "FW", "PG", false, ""},
        {R::ISO9606_3, "P", "FW", "PF", true, "PA, PB, PF"},
        {R::ISO9606_3, "P", "FW", "PD", true, "PA, PB, PD, PF"},
        {R::ISO9606_3, "T", "BW", "PA", true, "PA, PB"},
        {R::ISO9606_4, "T", "BW", "PG", true, "PG"},
        {R::ISO9606_3, "T", "BW", "PF", true, "PA, PB, PD, PE, PF"},
        {R::ISO9606_3, "T", "BW", "PC", true, "PA, PB, PC"},
        {R::ISO9606_4, "T", "BW", "J-L045", true, "PG, J-L045"},
        {R::ISO9606_3, "T", "BW", "J-L045", false, ""},
        {R::ISO9606_5, "T", "BW", "J-L045", false, ""},
        {R::ISO9606_5, "T", "BW", "H-L045", true, "PA, PB, PC, PD, PE, PF, H-L045"},
        {R::ISO9606_3, "T", "FW", "PA", true, "PA"},
        {R::ISO9606_3, "T", "FW", "PB", true, "PA, PB"},
        {R::ISO9606_3, "T", "FW", "PF", true, "PA, PB, PD, PF"},
        {R::ISO9606_4, "T", "FW", "PG", true, "PG"},
        {R::ISO9606_3, "T", "FW", "PD", false, ""},
        {R::ISO9606_3, "T", "BW", "pa", false, ""}, // exact comparison
        {R::ISO9606_3, "X", "BW", "PA", true, ""},  // another product form: an empty range
        {R::ISO9606_3, "P", "XW", "PA", true, ""},  // another joint: an empty range
    };
    for (const Case &c : cases) {
        QString range;
        SCOPED_TRACE(std::string(c.form) + " " + c.joint + " " + c.pos);
        // A false result comes with an empty range, but an empty range can also come with true, so
        // both are compared.
        EXPECT_EQ(C::PositionRange(c.rules, c.form, c.joint, c.pos, range), c.known);
        EXPECT_EQ(s(range), c.range);
    }
}

TEST(Rules9606WeldDetails, AllowedOnButtWelds)
{
    for (const char *d : {"ss mb", "ss-mb", "ss nb", "SS-NB"}) {
        EXPECT_TRUE(C::WeldDetailsAllowed("P", d)) << d;
        EXPECT_TRUE(C::WeldDetailsAllowed("T", d)) << d;
    }
    // Two-sided details are allowed on plates only, and blank and hyphen are equal, as with the
    // one-sided ones above.
    for (const char *d : {"bs gg", "bs-gg", "bs ng", "bs-ng"}) {
        EXPECT_TRUE(C::WeldDetailsAllowed("P", d)) << d;
        EXPECT_FALSE(C::WeldDetailsAllowed("T", d)) << d;
    }
    // "ss gb" is refused here although TGeltungCalculator287 allows it, so the two lists of
    // details have to stay separate.
    for (const char *d : {"ss gb", "ss-gb", "bs", "sl"})
        EXPECT_FALSE(C::WeldDetailsAllowed("P", d)) << d;
}

TEST(Rules9606Thickness, RangesPerStandard)
{
    struct Case
    {
        R rules;
        double t;
        bool gas;
        // The largest thickness for gas welding; 0 stands in the rows that give none.
        double max;
        double from, to;
    };
    // ISO9606_4 doubles the thickness, so 4 gives 3 to 8, and at 13 the range is 5 and open.
    // ISO9606_5 takes 2.5 times the thickness, so 3 gives 3 to 7.5, and 4 is already open from 3.
    // ISO9606_3 gives 2 to 6 at 4; with gas its upper limit here equals the maximum of 6. In the
    // last row gas and a maximum of 10 leave the 3 to 8 of ISO9606_4 unchanged.
    const Case
        cases[] =
            {
                {R::ISO9606_4, 2, false, 0, 2, 4},   {R::ISO9606_4, 3, false, 0, 3, 6},
                {R::ISO9606_4, 4, false, 0, 3, 8},   {R::ISO9606_4, 12, false, 0, 3, 24},
                {R::ISO9606_4, 13, false, 0, 5, 0},  {R::ISO9606_5, 2, false, 0, 2, 5},
                {R::ISO9606_5, 3, false, 0, 3, 7.5}, {R::ISO9606_5, 4, false, 0, 3, 0},
                {R::ISO9606_3, 2, true, 6, 2, 6},    {R::ISO9606_3, 4, false, 0, 2, 6},
                {R::ISO9606_3, 4, false, 10, 2, 6}, // the maximum counts for gas welding only
                {R::ISO9606_4, 4, true, 10, 3, 8},
            };
    for (const Case &c : cases) {
        // No row expects -1, so an output that the call left untouched would fail, also where the
        // upper limit is 0 for an open range.
        double from = -1, to = -1;
        C::ThicknessRange(c.rules, c.t, c.gas, c.max, from, to);
        EXPECT_DOUBLE_EQ(from, c.from) << c.t;
        EXPECT_DOUBLE_EQ(to, c.to) << c.t;
    }
}

// DiameterRange takes no rule set, so one table serves all three standards.
TEST(Rules9606Diameter, RangesOfPipes)
{
    struct Case
    {
        double d, from, to;
    };
    // Up to 25 the range is the diameter to its double: 10 gives 10 to 20. Above that it is half
    // the diameter, at least 25, and open: 40 gives 25 instead of 20, 60 gives 30. Each entry has
    // to name Case, because the loop can't deduce a type from bare inner braces.
    for (const Case &c :
         {Case{10, 10, 20}, Case{25, 25, 50}, Case{40, 25, 0}, Case{60, 30, 0}, Case{168.3, 84.15, 0}}) {
        double from = -1, to = -1;
        C::DiameterRange(c.d, from, to);
        EXPECT_DOUBLE_EQ(from, c.from) << c.d;
        EXPECT_DOUBLE_EQ(to, c.to) << c.d;
    }
}
