// Splitting a SELECT into parts and building it again.
#include "common2/db/kvcSQLParts.h"

#include <gtest/gtest.h>

namespace {

// One input text with the parts expected from it. A clause that is absent is given as "", which
// compares equal to a null QString, so these cases don't tell an empty part from a null one.
struct ParseCase
{
    const char *text;
    // The select part keeps its keyword in the spelling of the input, while the other parts come
    // without FROM, WHERE, GROUP BY or ORDER BY.
    const char *select, *from, *where, *groupBy, *orderBy;
    // True where DESC ends a single sort column, and the word is then gone from the order text.
    // With "a DESC, b" it belongs to one column of several, so it stays in the text and the flag
    // is false.
    bool descending;
};

class SQLPartsParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(SQLPartsParse, FindsKeywordsAsWholeWordsOutsideBracketsAndLiterals)
{
    const ParseCase &c = GetParam();
    TkvcSQLParts parts;
    parts.Parse(QString::fromUtf8(c.text));
    EXPECT_EQ(parts.Select, QString::fromUtf8(c.select));
    EXPECT_EQ(parts.From, QString::fromUtf8(c.from));
    EXPECT_EQ(parts.Where, QString::fromUtf8(c.where));
    EXPECT_EQ(parts.GroupBy, QString::fromUtf8(c.groupBy));
    EXPECT_EQ(parts.OrderBy, QString::fromUtf8(c.orderBy));
    EXPECT_EQ(parts.Descending, c.descending);
}

// The near misses matter most: "descr" must not lose its first four letters to DESC, "nowhere"
// holds no WHERE, and "where(x=1)" is a keyword without a blank behind it. HAVING has no field of
// its own and stays in the group part.
INSTANTIATE_TEST_SUITE_P(
    Cases, SQLPartsParse,
    ::testing::Values(
        ParseCase{"SELECT a, b FROM t WHERE x=1 ORDER BY a DESC", "SELECT a, b", "t", "x=1", "", "a", true},
        ParseCase{"SELECT a, b FROM t ORDER BY a DESC, b", "SELECT a, b", "t", "", "", "a DESC, b", false},
        ParseCase{"SELECT descr FROM t ORDER BY descr", "SELECT descr", "t", "", "", "descr", false},
        ParseCase{"select a from t where(x=1) order by a desc", "select a", "t", "(x=1)", "", "a", true},
        ParseCase{"SELECT nowhere, x FROM t", "SELECT nowhere, x", "t", "", "", "", false},
        ParseCase{"SELECT a FROM t WHERE nowhere=1", "SELECT a", "t", "nowhere=1", "", "", false},
        ParseCase{"SELECT a, count(*) FROM t WHERE x=1 GROUP BY a HAVING count(*)>1 ORDER BY a", "SELECT a, count(*)",
                  "t", "x=1", "a HAVING count(*)>1", "a", false},
        ParseCase{"SELECT a FROM t GROUP BY a", "SELECT a", "t", "", "a", "", false},
        ParseCase{"SELECT a, (SELECT max(b) FROM u WHERE u.k=t.k) AS m FROM t WHERE x=1",
                  "SELECT a, (SELECT max(b) FROM u WHERE u.k=t.k) AS m", "t", "x=1", "", "", false},
        ParseCase{"SELECT 'from' AS f FROM t WHERE n='where x ORDER BY y'", "SELECT 'from' AS f", "t",
                  "n='where x ORDER BY y'", "", "", false},
        ParseCase{"SELECT a FROM kv.qs_naht n INNER JOIN kv.qs_wps w ON n.wps_id = w.wps_id\r\nWHERE n.x=1", "SELECT a",
                  "kv.qs_naht n INNER JOIN kv.qs_wps w ON n.wps_id = w.wps_id", "n.x=1", "", "", false},
        ParseCase{"SELECT 1", "SELECT 1", "", "", "", "", false}));

TEST(SQLParts, LongConditionsAreKeptWhole)
{
    // 1608 characters in all: 6 for the opening, 800 times 2 for the list and 2 for the end. A
    // length limit on a part would show here.
    const QString condition = QStringLiteral("x IN (") + QStringLiteral("1,").repeated(800) + QStringLiteral("2)");
    TkvcSQLParts parts;
    parts.Parse(QStringLiteral("SELECT a FROM t WHERE ") + condition);
    EXPECT_EQ(parts.Where, condition);
    parts.Parse(QStringLiteral("SELECT a FROM t ORDER BY ") + condition);
    EXPECT_EQ(parts.OrderBy, condition);
}

TEST(SQLParts, BuildsConditionsGroupAndOrderOnLinesOfTheirOwn)
{
    TkvcSQLParts parts;
    parts.Parse(QStringLiteral("SELECT a, b FROM t WHERE x=1 ORDER BY a DESC"));
    // Build puts brackets round the condition and writes DESC back from the flag, so the result is
    // equivalent to the input but not the same text.
    EXPECT_EQ(parts.Build(), QStringLiteral("SELECT a, b FROM t\r\nWHERE (x=1)\r\nORDER BY a DESC"));
    // The fields may be changed between Parse and Build, as Build works from their current values.
    parts.Where2 = QStringLiteral("y=2");
    parts.Where3 = QStringLiteral("z=3");
    parts.GroupBy = QStringLiteral("a, b");
    EXPECT_EQ(parts.Build(), QStringLiteral("SELECT a, b FROM t\r\nWHERE (x=1)\r\nAND (y=2)\r\nAND (z=3)\r\n"
                                            "GROUP BY a, b\r\nORDER BY a DESC"));
    // With the first condition gone, the next one that has text must take over WHERE in place of
    // its AND.
    parts.Where.clear();
    parts.Descending = false;
    EXPECT_EQ(parts.Build(), QStringLiteral("SELECT a, b FROM t\r\nWHERE (y=2)\r\nAND (z=3)\r\n"
                                            "GROUP BY a, b\r\nORDER BY a"));
    EXPECT_EQ(parts.OrderByClause(), QStringLiteral("a"));
    // A direction without a column must not leave a lone DESC behind.
    parts.OrderBy.clear();
    parts.Descending = true;
    EXPECT_EQ(parts.OrderByClause(), QString());
}

TEST(SQLParts, TextWithoutFromIsAllSelectAndRebuildsWithoutFrom)
{
    TkvcSQLParts parts;
    parts.Parse(QStringLiteral("  SELECT 1 + 2  "));
    EXPECT_EQ(parts.Select, QStringLiteral("SELECT 1 + 2"));
    EXPECT_EQ(parts.Build(), QStringLiteral("SELECT 1 + 2"));
    // Where1 is a field apart from Where, and it gets the same brackets and keyword even where
    // there is no FROM.
    parts.Where1 = QStringLiteral("1=1");
    EXPECT_EQ(parts.Build(), QStringLiteral("SELECT 1 + 2\r\nWHERE (1=1)"));
}

TEST(SQLParts, NormalisesConditions)
{
    // A leading WHERE goes, in upper or lower case, but just as a whole word: "whereabouts=3" is
    // kept. A leading AND is not touched.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"  x=1  ", "x=1"},
        {"WHERE y=2", "y=2"},
        {"where(y=2)", "(y=2)"},
        {"  Where   y=2", "y=2"},
        {"whereabouts=3", "whereabouts=3"},
        {"AND z=1", "AND z=1"},
        {"WHERE", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(NormaliseSQLCondition(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
