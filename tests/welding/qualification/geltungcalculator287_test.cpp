// The rules of EN 287-1 (1992/1997), EN 287-2 and the older national rules
// as tables of cases: rule sets, material groups with their AD column,
// processes, positions by edition, weld details, thickness and diameter.
#include "welding/qualification/TGeltungCalculator287.h"

#include <gtest/gtest.h>

using C = TGeltungCalculator287;
using R = TRuleSet287;

namespace {
// The unnamed namespace keeps this helper local to its file, so tests that define the same name
// can be linked into one program.
std::string s(const QString &q)
{
    return q.toStdString();
}
}

TEST(Rules287Standards, RuleSetFromTheStandardText)
{
    struct Case
    {
        const char *standard;
        R expected;
    };
    // The number 1156 is enough for VdTUEV1156, with or without "VdTÜV" before it. For AD HP 3
    // even "HP3" alone is enough, but "ADxxHP" without the 3 isn't.
    const Case cases[] = {
        {"EN 287-1", R::EN287_1},
        {"EN287-1:1992", R::EN287_1},
        {"EN 287-1 / AD HP 3", R::EN287_1}, // EN 287-1 wins
        {"EN 287-2", R::EN287_2},
        {"DIN EN 287-2:1992", R::EN287_2},
        {"VdTÜV 1156", R::VdTUEV1156},
        {"Merkblatt 1156", R::VdTUEV1156},
        {"AD HP3", R::ADHP3},
        {"AD-HP 3", R::ADHP3},
        {"ad-hp 3", R::ADHP3}, // letters without regard to case
        {"HP3", R::ADHP3},
        {"AD 2000 HP 3", R::AD2000},
        {"AD2000", R::AD2000},
        {"AD-2000 HP3", R::AD2000}, // AD 2000 before AD HP 3
        {"ADxxHP", R::None},
        {"EN 1418", R::None},
        {"", R::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(C::RuleSetOf(QString::fromUtf8(c.standard)), c.expected) << c.standard;

    // The predicates as they stand on their own.
    EXPECT_TRUE(C::ContainsADHP3("AD 2000 HP3"));
    // The predicates overlap. IsADHP3 refuses "AD 2000 HP3" with a blank but accepts "AD2000 HP3"
    // without one, although RuleSetOf takes such texts as AD 2000. The order of the questions in
    // RuleSetOf therefore matters, and IsADHP3 alone can't tell the two rule sets apart.
    EXPECT_FALSE(C::IsADHP3("AD 2000 HP3"));
    EXPECT_TRUE(C::IsADHP3("AD2000 HP3"));
    EXPECT_TRUE(C::IsAD2000("ad 2000"));
    EXPECT_FALSE(C::IsAD2000("AD  2000"));
}

// A lookup gives two texts, the qualified groups and the AD column, and they needn't agree: W04
// qualifies "W01, W02, W04" but has "W01, W04" in the AD column.
TEST(Rules287Materials, GroupsWithTheirAdColumn)
{
    struct Case
    {
        R rules;
        const char *tested;
        bool found;
        const char *qualified, *ad;
    };
    // AD2000 changes only the AD column. W02 qualifies "W01, W02" under EN287_1 and AD2000 alike,
    // but its AD text is the long one with the starred entries under the first and "W01,W02" under
    // the second. Blanks around a key are ignored. The groups of EN287_2 leave the AD column
    // empty.
    const Case cases[] = {
        {R::EN287_1, "W01", true, "W01", "W01"},
        {R::EN287_1, "W02", true, "W01, W02", "W01,W02,W03*;W02+01,W03*+01,W03*+02"},
        {R::ADHP3, "W03", true, "W01, W02, W03", "W01, W02, W03"},
        {R::VdTUEV1156, "W04", true, "W01, W02, W04", "W01, W04"},
        {R::EN287_1, "w11", true, "W11", "W11"}, // keys without regard to case
        {R::EN287_1, " W11 ", true, "W11", "W11"},
        {R::AD2000, "W02", true, "W01, W02", "W01,W02"},
        {R::AD2000, "W03", true, "W01, W02, W03", "W01, W03"},
        {R::AD2000, "W11", true, "W11", "W11"},
        {R::EN287_2, "W21", true, "W21, W22", ""},
        {R::EN287_2, "W22", true, "W21, W22", ""},
        {R::EN287_2, "W23", true, "W21, W22, W23", ""},
        {R::EN287_2, "W01", false, "", ""},
        {R::EN287_1, "W21", false, "", ""},
        {R::EN287_1, "1.2", false, "", ""},
    };
    for (const Case &c : cases) {
        QString q, ad;
        SCOPED_TRACE(c.tested);
        EXPECT_EQ(C::LookupMaterialGroup(c.rules, c.tested, q, ad), c.found);
        EXPECT_EQ(s(q), c.qualified);
        EXPECT_EQ(s(ad), c.ad);
    }
}

TEST(Rules287Processes, AllowedNumbers)
{
    for (const char *p : {"111", "114", "121", "131", "135", "136", "137", "141", "15", "311"})
        EXPECT_TRUE(C::IsAllowedProcess(p)) << p;
    // Unlike the material keys, the process isn't trimmed, so "15 " is refused. 125 is refused as
    // well, though TGeltungCalculator2004 allows it.
    for (const char *p : {"", "125", "112", "15 ", "135/141"})
        EXPECT_FALSE(C::IsAllowedProcess(p)) << p;
}

TEST(Rules287Positions, TableByEdition)
{
    struct Case
    {
        const char *edition, *form, *joint, *pos;
        bool known;
        const char *range;
    };
    // Plate and pipe can differ for the same position: a fillet weld in PD gives "PA, PB, PD, PF"
    // on plate but only "PD" on pipe. The 1992 rows show that J-L045 and PA on a pipe fillet weld
    // come with the later edition, while PB is known in both.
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
        {"1997", "P", "FW", "PC", false, ""},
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
        {"1992", "T", "FW", "PB", true, "PA, PB"},
        // Cladding counts as a butt weld, also as the joint column stores it.
        {"1997", "P", "Pa = Panze", "PF", true, "PA, PB, PF"},
        {"1997", "P", "Pa = Panzerung", "PF", true, "PA, PB, PF"},
        {"1997", "P", "pa = panzerung", "PE", true, "PA, PB, PC, PD, PE, PF"},
        {"1997", "X", "BW", "PA", false, ""}, // neither plate nor pipe
        {"1997", "P", "XW", "PA", true, ""},  // another joint: an empty range
        {"1997", "Blech", "Stumpfnaht", "PC", true, "PA, PB, PC"},
    };
    for (const Case &c : cases) {
        QString range;
        SCOPED_TRACE(std::string(c.edition) + " " + c.form + " " + c.joint + " " + c.pos);
        // The return value and the range are checked separately because true can come with an
        // empty range, as for the joint "XW". Callers have to look at both.
        EXPECT_EQ(C::PositionRange(c.edition, c.form, c.joint, c.pos, range), c.known);
        EXPECT_EQ(s(range), c.range);
    }
}

// The joint column holds ten characters: cladding is stored as "Pa = Panze".
TEST(Rules287Joints, CladdingIsKnownByItsStoredPrefix)
{
    // Leading blanks and case don't matter, and "Pa" alone is enough. What follows counts, though:
    // "Pax" and "Panzer" go on with a letter and are refused, so a plain test for the first two
    // letters would accept too much.
    for (const char *joint : {"Pa = Panzerung", "Pa = Panze", "Pa =", "Pa", " pa = panzerung"})
        EXPECT_TRUE(C::IsCladding(QString::fromUtf8(joint))) << joint;
    for (const char *joint : {"P BW", "BW", "FW", "Pb = x", "Panzer", "", "Pax"})
        EXPECT_FALSE(C::IsCladding(QString::fromUtf8(joint))) << joint;
}

// One-sided details starting with "ss" are allowed on plates and pipes, two-sided ones starting
// with "bs" on plates only.
TEST(Rules287WeldDetails, AllowedOnPlatesAndPipes)
{
    for (const char *d : {"ss mb", "ss-mb", "ss nb", "ss-nb", "ss gb", "ss-gb", "SS NB", " ss nb "}) {
        EXPECT_TRUE(C::WeldDetailsAllowed("P", d)) << d;
        EXPECT_TRUE(C::WeldDetailsAllowed("T", d)) << d;
    }
    for (const char *d : {"bs gg", "bs-gg", "bs ng", "BS-NG"}) {
        EXPECT_TRUE(C::WeldDetailsAllowed("P", d)) << d;
        EXPECT_FALSE(C::WeldDetailsAllowed("T", d)) << d;
    }
    // Blanks at the ends are ignored, but a doubled blank inside, as in "ss  nb", isn't reduced
    // and the text is refused. "bs" without its second part isn't enough either.
    for (const char *d : {"", "bs", "sl", "ml", "ss  nb"})
        EXPECT_FALSE(C::WeldDetailsAllowed("P", d)) << d;
    EXPECT_FALSE(C::WeldDetailsAllowed("X", "ss nb"));
}

// There is no joint argument here, unlike in TGeltungCalculator2004, so the range depends only on
// rule set, thickness and gas welding.
TEST(Rules287Thickness, RangesPerRuleSet)
{
    struct Case
    {
        R rules;
        double t;
        bool gas;
        double from, to;
    };
    // EN287_2 uses 0.7 to 2.5 times the thickness up to 6, so 6 gives 4.2 to 15. Then 6.1 to 15
    // give 6 to 40, and 20 gives no range at all, written as 0 and 0. The other rule sets double
    // the thickness, or take 1.5 times with gas: 3 gives 3 to 6 or 3 to 4.5. From 12.5 on the
    // range starts at 5 and is open, whether gas or not.
    const Case cases[] = {
        {R::EN287_2, 2, false, 1.4, 5},     {R::EN287_2, 6, false, 4.2, 15}, {R::EN287_2, 6.1, false, 6, 40},
        {R::EN287_2, 10, false, 6, 40},     {R::EN287_2, 15, false, 6, 40},  {R::EN287_2, 20, false, 0, 0},
        {R::EN287_1, 2, false, 2, 4},       {R::EN287_1, 3, false, 3, 6},    {R::EN287_1, 3, true, 3, 4.5},
        {R::EN287_1, 8, false, 3, 16},      {R::EN287_1, 12, false, 3, 24},  {R::AD2000, 12, true, 3, 18},
        {R::VdTUEV1156, 12.5, false, 5, 0}, {R::ADHP3, 30, true, 5, 0},
    };
    for (const Case &c : cases) {
        double from = -1, to = -1;
        C::ThicknessRange(c.rules, c.t, c.gas, from, to);
        EXPECT_DOUBLE_EQ(from, c.from) << c.t;
        EXPECT_DOUBLE_EQ(to, c.to) << c.t;
    }
}

TEST(Rules287Diameter, RangesOfPipes)
{
    struct Case
    {
        R rules;
        double d;
        double from, to;
    };
    // EN287_2 runs from half to twice the diameter, so 60 gives 30 to 120. The other rule sets
    // keep the diameter itself as the lower limit up to 25 and never go below 25 after that: 40
    // gives 25 to 80. At 200 the upper limit falls away and is written as 0, while 150 still ends
    // at 300.
    const Case cases[] = {
        {R::EN287_2, 60, 30, 120},  {R::EN287_2, 125, 62.5, 250}, {R::EN287_2, 200, 100, 0},
        {R::EN287_1, 20, 20, 40},   {R::EN287_1, 25, 25, 50},     {R::EN287_1, 40, 25, 80},
        {R::EN287_1, 100, 50, 200}, {R::EN287_1, 150, 75, 300},   {R::ADHP3, 200, 100, 0},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows that the 0 of an open upper limit was written by the call and not
        // left over.
        double from = -1, to = -1;
        C::DiameterRange(c.rules, c.d, from, to);
        EXPECT_DOUBLE_EQ(from, c.from) << c.d;
        EXPECT_DOUBLE_EQ(to, c.to) << c.d;
    }
}
