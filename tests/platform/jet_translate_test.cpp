// The Jet forms the program sends and the SQLite text they become.
#include "platform/jet/JetEngine.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the text handed to the translator and the exact text expected back. Blanks
// count too, so "SELECT TOP 1 1  FROM t" must keep both blanks before FROM.
struct Case
{
    const char *jet;
    const char *sqlite;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of Case.
// Without it a failing row would be described by the raw bytes of its two pointers.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.jet;
}

class JetTranslate : public ::testing::TestWithParam<Case>
{};

TEST_P(JetTranslate, GivesTheSqliteText)
{
    const Case &c = GetParam();
    // Both sides are made std::string so that the characters are compared; two C strings given to
    // EXPECT_EQ would be compared by address.
    EXPECT_EQ(JetToSqlite(QString::fromUtf8(c.jet)).toStdString(), std::string(c.sqlite)) << c.jet;
}

// The position of a row becomes the number in its test's name, so a row put in the middle
// renumbers those after it. Rows that come back unchanged matter as much as the others: they hold
// the translator back from rewriting what SQLite already takes.
const Case cases[] = {
    // date literals, blank-padded, month/day/year
    {"SELECT * FROM t WHERE d=# 6/ 5/2024#", "SELECT * FROM t WHERE d='2024-06-05 00:00:00'"},
    {"SELECT * FROM t WHERE d>=# 1/ 1/2025  9: 5: 7#", "SELECT * FROM t WHERE d>='2025-01-01 09:05:07'"},
    {"SELECT * FROM t WHERE d<#12/31/1999 23:59:59#", "SELECT * FROM t WHERE d<'1999-12-31 23:59:59'"},
    {"SELECT * FROM t WHERE d=#2024-06-05#", "SELECT * FROM t WHERE d='2024-06-05 00:00:00'"},
    {"SELECT * FROM t WHERE d=#6/5/24 9:05 PM#", "SELECT * FROM t WHERE d='2024-06-05 21:05:00'"},
    // string pieces joined by "+"
    {"UPDATE t SET s='ab'+CHAR(0xD)+CHAR(0xA)+'cd'", "UPDATE t SET s='ab'||CHAR(0xD)||CHAR(0xA)||'cd'"},
    {"INSERT INTO t (s) VALUES (CHAR(0x22))", "INSERT INTO t (s) VALUES (CHAR(0x22))"},
    {"SELECT name + ', ' + vorname FROM t", "SELECT name || ', ' || vorname FROM t"},
    // "+" between two names joins texts or adds numbers by the values; "&" joins texts
    {"SELECT a+1, b + c FROM t", "SELECT a+1, jet_plus(b, c) FROM t"},
    {"SELECT t.a + t.b * 2, x + y + :z, -a + b, (p.vorname + n) FROM t",
     "SELECT t.a + t.b * 2, jet_plus(x, y, :z), -a + b, (jet_plus(p.vorname, n)) FROM t"},
    {"SELECT name & ', ' & vorname FROM t", "SELECT name || ', ' || vorname FROM t"},
    // DISTINCTROW is DISTINCT
    {"SELECT DISTINCTROW TOP 2 a FROM t", "SELECT DISTINCT a FROM t LIMIT 2"},
    // a backquote stands doubled in a literal
    {"UPDATE t SET s='a``b' WHERE k LIKE '%``%'", "UPDATE t SET s='a`b' WHERE k LIKE '%`%'"},
    // text and date columns made through Jet SQL get the engine's collations
    {"CREATE TABLE kv.x (id COUNTER PRIMARY KEY, name VARCHAR(50) NOT NULL, bem MEMO, d DATETIME, n DOUBLE,"
     " c TEXT (5) COLLATE NOCASE, e NUMERIC(10, 2), CONSTRAINT u UNIQUE (name, d))",
     "CREATE TABLE x (id COUNTER PRIMARY KEY, name VARCHAR(50) COLLATE JETTEXT NOT NULL, bem MEMO COLLATE JETTEXT,"
     " d DATETIME COLLATE JETDATE, n DOUBLE, c TEXT (5) COLLATE NOCASE, e NUMERIC(10, 2), CONSTRAINT u UNIQUE (name, "
     "d))"},
    {"ALTER TABLE kv.t ADD COLUMN bem VARCHAR(100) NULL",
     "ALTER TABLE t ADD COLUMN bem VARCHAR(100) COLLATE JETTEXT NULL"},
    {"ALTER TABLE t ADD pruef_datum DATE", "ALTER TABLE t ADD pruef_datum DATE COLLATE JETDATE"},
    {"SELECT UCASE(a)+Chr(32)+b, LEN(a)+1 FROM t", "SELECT UCASE(a)||char(32)||b, LEN(a)+1 FROM t"},
    // TOP n
    {"SELECT TOP 1 1  FROM t WHERE x=1", "SELECT 1  FROM t WHERE x=1 LIMIT 1"},
    {"SELECT DISTINCT TOP 5 a FROM t ORDER BY a", "SELECT DISTINCT a FROM t ORDER BY a LIMIT 5"},
    {"SELECT * FROM t WHERE id IN (SELECT TOP 3 id FROM u ORDER BY id DESC) ORDER BY id",
     "SELECT * FROM t WHERE id IN (SELECT id FROM u ORDER BY id DESC LIMIT 3) ORDER BY id"},
    {"SELECT TOP 2 a FROM t;", "SELECT a FROM t LIMIT 2;"},
    {"SELECT TOP 1 a FROM t UNION SELECT TOP 2 b FROM u", "SELECT a FROM t LIMIT 1 UNION SELECT b FROM u LIMIT 2"},
    {"SELECT TOP 1 f(x), (a) FROM t WHERE (b IN (SELECT TOP 4 c FROM u))",
     "SELECT f(x), (a) FROM t WHERE (b IN (SELECT c FROM u LIMIT 4)) LIMIT 1"},
    // IIF, True/False
    {"SELECT IIF(a>1, 'x', IIF(b, 'y', 'z')) FROM t",
     "SELECT CASE WHEN a>1 THEN 'x' ELSE CASE WHEN b THEN 'y' ELSE 'z' END END FROM t"},
    {"SELECT * FROM t WHERE archiv_jn=True OR x = false", "SELECT * FROM t WHERE archiv_jn=1 OR x = 0"},
    // owner prefix
    {"SELECT w.wps_nr FROM kv.qs_wps w INNER JOIN kv.qs_naht n ON kv.qs_wps.naht_id=n.naht_id",
     "SELECT w.wps_nr FROM qs_wps w INNER JOIN qs_naht n ON qs_wps.naht_id=n.naht_id"},
    {"DELETE FROM KV.qs_config WHERE config_key='kv.x'", "DELETE FROM qs_config WHERE config_key='kv.x'"},
    // parameters: one spelling per name
    {"SELECT * FROM t WHERE a=:Id OR b=:ID OR c=:name", "SELECT * FROM t WHERE a=:Id OR b=:Id OR c=:name"},
    // Jet functions SQLite lacks
    {"SELECT * FROM t WHERE d < DATE() AND e < Now()", "SELECT * FROM t WHERE d < jet_date() AND e < Now()"},
    {"SELECT date('now')", "SELECT date('now')"},
    // nothing changes inside literals and quoted names
    {"SELECT 'TOP 1 + True #1/1/2000# kv.t :p', [kv.x], \"True\" FROM t",
     "SELECT 'TOP 1 + True #1/1/2000# kv.t :p', [kv.x], \"True\" FROM t"},
    {"SELECT 'O''Brien' + 'x'", "SELECT 'O''Brien' || 'x'"},
};

// Supplies the rows to the TEST_P above, which by itself runs nothing.
INSTANTIATE_TEST_SUITE_P(Forms, JetTranslate, ::testing::ValuesIn(cases));

TEST(JetTranslateDetails, LongStatementsTranslateInLinearTime)
{
    // Many parameters once took time growing with their square; the result stays exact.
    QString sql = QStringLiteral("SELECT * FROM t WHERE id IN (");
    // The names repeat after 15000: the uses 15000 to 19999 are p0 to p4999 again, so 20000 uses
    // give 15000 different parameters.
    for (int i = 0; i < 20000; ++i)
        sql += (i ? QStringLiteral(",") : QString()) + QStringLiteral("UCASE(:p%1)").arg(i % 15000);
    sql += QLatin1Char(')');
    const JetTranslation tr = TranslateJetSql(sql);
    // Stops the test on a wrong count, since last() may not be called on an empty list.
    ASSERT_EQ(tr.parameters.size(), 15000);
    // The list follows the first appearance: p14999 is the last new name although the text itself
    // ends with p4999.
    EXPECT_EQ(tr.parameters.last(), "p14999");
    // UCASE and the parameters need no change, so the output must equal the input. No time is
    // measured; slower growth would show only as a long run.
    EXPECT_EQ(tr.sql, sql);
}

TEST(JetTranslateDetails, NestedTopSelectsTranslateInLinearTime)
{
    // Each nested SELECT TOP once searched the rest of the text for its end.
    constexpr int depth = 80000;
    // Each piece has 14 characters, so the text is over a million characters long, and a
    // translation that called itself for each level would need 80000 levels of stack. Unclosed
    // parentheses are accepted here, unlike the unclosed literals and brackets refused further
    // down. At depth 2 the result is "SELECT (SELECT ( LIMIT 1 LIMIT 1".
    const QString open = QStringLiteral("SELECT TOP 1 (").repeated(depth);
    // Without their closing parentheses every select runs to the end of the text.
    EXPECT_EQ(TranslateJetSql(open).sql,
              QStringLiteral("SELECT (").repeated(depth) + QStringLiteral(" LIMIT 1").repeated(depth));
    // Closed: the innermost select's own list is "(1)", each LIMIT closes its select.
    const QString closed = open + QStringLiteral("1") + QString(depth, QLatin1Char(')'));
    // At depth 2, "SELECT TOP 1 (SELECT TOP 1 (1))" becomes "SELECT (SELECT (1) LIMIT 1) LIMIT 1".
    // The outermost select has no parenthesis after its LIMIT, hence depth - 1 repeats and one
    // LIMIT added alone.
    EXPECT_EQ(TranslateJetSql(closed).sql, QStringLiteral("SELECT (").repeated(depth) + QStringLiteral("1)")
                                               + QStringLiteral(" LIMIT 1)").repeated(depth - 1)
                                               + QStringLiteral(" LIMIT 1"));
}

TEST(JetTranslateDetails, ParametersInOrderOfFirstAppearance)
{
    const JetTranslation tr = TranslateJetSql(QStringLiteral("UPDATE t SET a=:a, b=:B WHERE id=:id AND a<>:A"));
    // :a and :A are one parameter, listed once in the spelling met first; B keeps its capital for
    // the same reason.
    EXPECT_EQ(tr.parameters, (QStringList{"a", "B", "id"}));
    EXPECT_FALSE(tr.isAlterColumn);
}

TEST(JetTranslateDetails, RecognisesAlterColumn)
{
    // The statement is handed back in parts, besides the flag: the table without its owner prefix,
    // the column, and everything after the column name as the type, NOT NULL included.
    const JetTranslation tr =
        TranslateJetSql(QStringLiteral("ALTER TABLE kv.qs_config ALTER COLUMN config_key VARCHAR(250) NOT NULL"));
    EXPECT_TRUE(tr.isAlterColumn);
    EXPECT_EQ(tr.alterTable, "qs_config");
    EXPECT_EQ(tr.alterColumn, "config_key");
    EXPECT_EQ(tr.alterType, "VARCHAR(250) NOT NULL");
}

TEST(JetTranslateDetails, MalformedInputIsRefused)
{
    // An unclosed string, an unclosed date, a day that February lacks, an unclosed bracket and a
    // month 13. The last one shows that month and day are not swapped to rescue a date: 13/1/2024
    // is not taken as 13 January.
    for (const char *bad : {"SELECT 'abc", "SELECT * FROM t WHERE d=#6/5/2024", "SELECT * FROM t WHERE d=#2/30/2024#",
                            "SELECT * FROM [t", "SELECT * FROM t WHERE d=#13/1/2024#"}) {
        // Only an EJetError passes; returning a text or throwing another type fails the row named
        // by bad.
        EXPECT_THROW(TranslateJetSql(QString::fromLatin1(bad)), EJetError) << bad;
    }
}

} // namespace
