// The vendor rewrite of table names in SELECT, INSERT, UPDATE and DELETE
// statements, for MS Jet (owner cut), Oracle (upper case), MSSQL (alias in
// FROM lists) and Sybase (owner put in front).
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlMultiDB.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The converters take neither vendor nor owner as arguments; both reach them through state shared
// with the framework object. A test that depends on a vendor therefore calls use() first and keeps
// fw alive while it converts.
class MultiDB : public ::testing::Test
{
protected:
    // Each call makes a fresh framework, so nothing set for one vendor carries over to the next.
    // The new object is built before the assignment destroys the old one; owner and vendor are set
    // only after that.
    void use(TDatabaseVendor vendor, const QString &owner = QStringLiteral("kv"))
    {
        fw = std::make_unique<TkvcDBFramework>();
        fw->SetDefaultTableOwner(owner);
        fw->SetDatabaseVendor(vendor);
    }
    void TearDown() override { fw.reset(); }

    // Checks the return value along the way and hands back the text. For an unchanged statement
    // the result is still filled, with a copy of the input, so callers can compare it in both
    // cases.
    static QString select(const QString &sql, bool expectChanged = true)
    {
        QString result;
        EXPECT_EQ(ConvertSelectSQL(sql, result), expectChanged) << sql.toStdString();
        return result;
    }

    std::unique_ptr<TkvcDBFramework> fw;
};

// An entry is a table name with an optional owner in front and an optional alias behind it.
// ConvertTableName rewrites it in place, and changed is the return value expected from it.
struct EntryCase
{
    TDatabaseVendor vendor;
    const char *entry;
    bool inFromList;
    const char *expected;
    bool changed;
};

} // namespace

TEST_F(MultiDB, TableEntriesPerVendor)
{
    // Jet and InterBase cut the owner, InterBase also turning the name to upper case. Sybase and
    // Oracle put the default owner before a bare name, but a foreign owner such as "other." stays.
    // MSSQL adds the table name as alias, "kv.qs_wps qs_wps", only inside a FROM list and only if
    // the entry has no alias of its own.
    const EntryCase cases[] = {
        {dvMSJet, "kv.qs_wps", true, "qs_wps", true},
        {dvMSJet, "kv.qs_wps w", true, "qs_wps w", true},
        {dvMSJet, "qs_wps", true, "qs_wps", false},
        {dvMSJet, "", true, "", false},
        {dvSybase, "qs_wps", false, "kv.qs_wps", true},
        {dvSybase, "other.qs_wps", false, "other.qs_wps", false},
        {dvOracle, "kv.qs_wps w", true, "KV.QS_WPS W", true},
        {dvOracle, "qs_wps", false, "KV.QS_WPS", true},
        {dvMSSQL, "kv.qs_wps", true, "kv.qs_wps qs_wps", true},
        {dvMSSQL, "kv.qs_wps", false, "kv.qs_wps", false},
        {dvMSSQL, "kv.qs_wps w", true, "kv.qs_wps w", false},
        {dvInterBase, "kv.qs_wps", true, "QS_WPS", true},
    };
    for (const EntryCase &c : cases) {
        use(c.vendor);
        QString entry = QString::fromLatin1(c.entry);
        EXPECT_EQ(ConvertTableName(entry, c.inFromList), c.changed) << c.entry;
        EXPECT_EQ(entry, QString::fromLatin1(c.expected)) << c.entry;
    }
    // Without an owner nothing is put in front of a bare name.
    use(dvSybase, QString());
    QString bare = QStringLiteral("qs_wps");
    EXPECT_FALSE(ConvertTableName(bare, false));
    EXPECT_EQ(bare, QStringLiteral("qs_wps"));
}

TEST_F(MultiDB, SplitFindsTheKeywordsOutsideBracketsAndLiterals)
{
    QString s, f, w, o;
    // Three FROMs occur, but only the second splits the statement: the first stands inside
    // brackets and the third, along with a WHERE, inside a string literal.
    ASSERT_TRUE(SplitSelectSQL(QStringLiteral("SELECT a, (SELECT MAX(x) FROM kv.t2) m FROM kv.t1 t "
                                              "WHERE t.a='FROM x WHERE' ORDER BY a"),
                               s, f, w, o));
    // The select part keeps the blank before FROM, while the other parts come back without outer
    // blanks. Conversion later adds its own blank, which explains the double one in converted
    // statements.
    EXPECT_EQ(s, QStringLiteral("SELECT a, (SELECT MAX(x) FROM kv.t2) m "));
    EXPECT_EQ(f, QStringLiteral("kv.t1 t"));
    EXPECT_EQ(w, QStringLiteral("WHERE t.a='FROM x WHERE'"));
    EXPECT_EQ(o, QStringLiteral("ORDER BY a"));

    // Keywords are found in lower case and with more than one blank between "order" and "by". The
    // missing WHERE must also empty w, which still holds the text of the call before.
    ASSERT_TRUE(SplitSelectSQL(QStringLiteral("select * from kv.t order  by b desc"), s, f, w, o));
    EXPECT_EQ(f, QStringLiteral("kv.t"));
    EXPECT_EQ(w, QString());
    EXPECT_EQ(o, QStringLiteral("order  by b desc"));

    EXPECT_FALSE(SplitSelectSQL(QStringLiteral("SELECT 1"), s, f, w, o));
    // FROM counts only as a whole word, so neither the column qs_from_date nor FROMX is a place to
    // split.
    EXPECT_FALSE(SplitSelectSQL(QStringLiteral("SELECT qs_from_date FROMX"), s, f, w, o));
}

TEST_F(MultiDB, FromListsOfEveryJoinForm)
{
    use(dvMSJet);
    struct Case
    {
        const char *list;
        const char *expected;
    };
    // Only table entries change; join words, ON conditions and white space including line breaks
    // stay as written. Commas inside a literal or inside the brackets of IIF(a.x, 1, 2) do not
    // start a new entry, but a comma after a finished ON condition does, so the kv.e at the end of
    // that case loses its owner.
    const Case cases[] = {
        {"a, kv.b LEFT OUTER JOIN kv.c ON b.x=c.x", "a, b LEFT OUTER JOIN c ON b.x=c.x"},
        {"kv.a INNER JOIN kv.b ON a.x=b.x LEFT OUTER JOIN kv.c ON b.y=c.y",
         "a INNER JOIN b ON a.x=b.x LEFT OUTER JOIN c ON b.y=c.y"},
        {"kv.a a JOIN kv.b b ON a.x=b.x", "a a JOIN b b ON a.x=b.x"},
        {"kv.a LEFT JOIN kv.b ON a.x=b.x RIGHT OUTER JOIN kv.c ON c.y=b.y RIGHT JOIN kv.d ON d.z=c.z",
         "a LEFT JOIN b ON a.x=b.x RIGHT OUTER JOIN c ON c.y=b.y RIGHT JOIN d ON d.z=c.z"},
        {"((kv.a a INNER JOIN kv.b b ON a.x=b.x) LEFT JOIN kv.c c ON (b.y=c.y AND c.k=1)) INNER JOIN kv.d d ON d.z=a.z",
         "((a a INNER JOIN b b ON a.x=b.x) LEFT JOIN c c ON (b.y=c.y AND c.k=1)) INNER JOIN d d ON d.z=a.z"},
        {"kv.a\r\nINNER JOIN\r\n  kv.b ON a.x=b.x", "a\r\nINNER JOIN\r\n  b ON a.x=b.x"},
        {"kv.a INNER JOIN kv.b ON a.n='kv.b, kv.c' AND IIF(a.x, 1, 2)=b.y, kv.e",
         "a INNER JOIN b ON a.n='kv.b, kv.c' AND IIF(a.x, 1, 2)=b.y, e"},
        {"kv.qs_wps w,kv.qs_pqr p , kv.qs_man", "qs_wps w,qs_pqr p , qs_man"},
    };
    for (const Case &c : cases) {
        QString list = QString::fromLatin1(c.list);
        EXPECT_TRUE(ConvertFromList(list)) << c.list;
        EXPECT_EQ(list, QString::fromLatin1(c.expected));
    }
    QString plain = QStringLiteral("a, b INNER JOIN c ON a.x=c.x");
    EXPECT_FALSE(ConvertFromList(plain));
    EXPECT_EQ(plain, QStringLiteral("a, b INNER JOIN c ON a.x=c.x"));
}

TEST_F(MultiDB, FromListsForOracleAndMSSQL)
{
    use(dvOracle);
    // The entry before INNER JOIN is converted together with its alias, so x becomes X. Before ON
    // only the table name is converted and the alias y keeps its case.
    QString list = QStringLiteral("kv.a x INNER JOIN kv.b y ON x.k=y.k");
    EXPECT_TRUE(ConvertFromList(list));
    EXPECT_EQ(list, QStringLiteral("KV.A X INNER JOIN KV.B y ON x.k=y.k"));

    use(dvMSSQL);
    // Entries that end at a comma or at a join word get the alias, but kv.c, which ends at ON, is
    // expected without one.
    list = QStringLiteral("kv.a, kv.b INNER JOIN kv.c ON b.k=c.k");
    EXPECT_TRUE(ConvertFromList(list));
    EXPECT_EQ(list, QStringLiteral("kv.a a, kv.b b INNER JOIN kv.c ON b.k=c.k"));
    // An alias given with AS counts as the entry's own, so only kv.b gets one added.
    list = QStringLiteral("kv.a AS x, kv.b");
    EXPECT_TRUE(ConvertFromList(list));
    EXPECT_EQ(list, QStringLiteral("kv.a AS x, kv.b b"));

    use(dvSybase);
    list = QStringLiteral("qs_a a INNER JOIN qs_b b ON a.k=b.k");
    EXPECT_TRUE(ConvertFromList(list));
    EXPECT_EQ(list, QStringLiteral("kv.qs_a a INNER JOIN kv.qs_b b ON a.k=b.k"));
}

TEST_F(MultiDB, SelectStatementsWithExistsSubselects)
{
    use(dvMSJet);
    EXPECT_EQ(select(QStringLiteral("SELECT * FROM kv.qs_wps w WHERE NOT EXISTS (SELECT * FROM kv.qs_pqr p "
                                    "WHERE p.id=w.id) ORDER BY w.nr")),
              QStringLiteral("SELECT *  FROM qs_wps w WHERE NOT EXISTS (SELECT *  FROM qs_pqr p WHERE p.id=w.id ) "
                             "ORDER BY w.nr"));
    // EXISTS( without a blank, and one nested in another.
    EXPECT_EQ(
        select(QStringLiteral("SELECT a FROM t WHERE EXISTS(SELECT 1 FROM kv.u WHERE EXISTS (SELECT 2 FROM kv.v))")),
        QStringLiteral("SELECT a  FROM t WHERE EXISTS(SELECT 1  FROM u WHERE EXISTS (SELECT 2  FROM v  ) ) "));
    // A text that only looks like EXISTS is left alone.
    EXPECT_EQ(select(QStringLiteral("SELECT a FROM t WHERE b='EXISTS (SELECT 1 FROM kv.u)'"), false),
              QStringLiteral("SELECT a FROM t WHERE b='EXISTS (SELECT 1 FROM kv.u)'"));
    EXPECT_EQ(select(QStringLiteral("SELECT 1"), false), QStringLiteral("SELECT 1"));
    // A converted statement is put together again from its parts with a blank before FROM, WHERE
    // and ORDER BY. Empty parts leave their blanks behind, hence the two at the end here.
    EXPECT_EQ(select(QStringLiteral("SELECT * FROM kv.a")), QStringLiteral("SELECT *  FROM a  "));

    // ConvertSelectFrom works in place and changes only the outer FROM list. The subselect keeps
    // kv.b, unlike with ConvertSelectSQL, which also goes into EXISTS.
    QString from = QStringLiteral("SELECT x FROM kv.a WHERE EXISTS (SELECT 1 FROM kv.b)");
    EXPECT_TRUE(ConvertSelectFrom(from));
    EXPECT_EQ(from, QStringLiteral("SELECT x  FROM a WHERE EXISTS (SELECT 1 FROM kv.b) "));
}

TEST_F(MultiDB, AnUnclosedExistsBracketRaises)
{
    use(dvMSJet);
    // The bracket pair around 1 is closed, so the one left open is that of EXISTS. A search that
    // took the first closing bracket as its end would miss this.
    QString where = QStringLiteral("WHERE NOT EXISTS (SELECT * FROM kv.t WHERE a=(1)");
    try {
        ConvertExistsSubselects(where);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("lack of ')' in \"WHERE NOT EXISTS (SELECT * FROM kv.t WHERE a=(1)\""));
    }
    QString result;
    // The exception has to pass through ConvertSelectSQL to its caller; a statement cut off in the
    // middle must not come back as a result.
    EXPECT_THROW(ConvertSelectSQL(QStringLiteral("SELECT a FROM kv.t WHERE EXISTS (SELECT 1 FROM kv.u"), result),
                 Exception);
}

TEST_F(MultiDB, SingleStatements)
{
    struct Case
    {
        TDatabaseVendor vendor;
        char kind;
        const char *sql;
        const char *expected;
        bool rebuilt;
    };
    // The return value tells whether the statement had the expected form and was rebuilt, not
    // whether its text changed: "UPDATE qs_wps SET a=1" gives true with the same text. INSERT
    // needs INTO and DELETE needs WHERE; without them the input is returned as it was, owner
    // included. Rebuilding also puts a blank between table and column list, so t(a) becomes kv.t
    // (a).
    const Case cases[] = {
        {dvMSJet, 'U', "UPDATE kv.qs_wps SET a=1 WHERE id=2", "UPDATE qs_wps SET a=1 WHERE id=2", true},
        {dvMSJet, 'U', "UPDATE qs_wps SET a=1", "UPDATE qs_wps SET a=1", true},
        {dvMSJet, 'U', "SELECT 1", "SELECT 1", false},
        {dvMSJet, 'U', "", "", false},
        {dvOracle, 'U', "UPDATE kv.qs_wps SET a='x'", "UPDATE KV.QS_WPS SET a='x'", true},
        {dvMSJet, 'I', "INSERT INTO kv.qs_wps (a,b) VALUES (1,'(')", "INSERT INTO qs_wps (a,b) VALUES (1,'(')", true},
        {dvMSJet, 'I', "INSERT INTO kv.t VALUES (1)", "INSERT INTO t VALUES (1)", true},
        {dvSybase, 'I', "INSERT INTO t(a) VALUES (1)", "INSERT INTO kv.t (a) VALUES (1)", true},
        {dvMSJet, 'I', "INSERT kv.t (a)", "INSERT kv.t (a)", false},
        {dvMSJet, 'D', "DELETE FROM kv.t WHERE id=1", "DELETE FROM t WHERE id=1", true},
        {dvMSJet, 'D', "DELETE FROM kv.t", "DELETE FROM kv.t", false},
        {dvOracle, 'D', "delete from kv.t where id=1", "DELETE FROM KV.T where id=1", true},
    };
    for (const Case &c : cases) {
        use(c.vendor);
        QString result;
        const QString sql = QString::fromLatin1(c.sql);
        const bool rebuilt = c.kind == 'U'   ? ConvertUpdateSQL(sql, result)
                             : c.kind == 'I' ? ConvertInsertSQL(sql, result)
                                             : ConvertDeleteSQL(sql, result);
        EXPECT_EQ(rebuilt, c.rebuilt) << c.sql;
        EXPECT_EQ(result, QString::fromLatin1(c.expected));
    }
}

TEST_F(MultiDB, StatementLists)
{
    use(dvMSJet);
    // The lists are split at this separator, but the result is joined with a line break before it
    // as well. Blanks around the single statements are dropped.
    const QString sep = QStringLiteral("!\r\n");
    QString result;
    EXPECT_TRUE(ConvertUpdateSQLList(QStringLiteral("UPDATE kv.a SET x=1!\r\nUPDATE kv.b SET y=2"), result, sep));
    EXPECT_EQ(result, QStringLiteral("UPDATE a SET x=1\r\n!\r\nUPDATE b SET y=2"));
    EXPECT_TRUE(ConvertDeleteSQLList(QStringLiteral("DELETE FROM kv.a WHERE k=1 !\r\n DELETE FROM kv.b WHERE k=2"),
                                     result, sep));
    EXPECT_EQ(result, QStringLiteral("DELETE FROM a WHERE k=1\r\n!\r\nDELETE FROM b WHERE k=2"));
    // With an empty separator the whole text is taken as one statement.
    EXPECT_TRUE(ConvertInsertSQLList(QStringLiteral("INSERT INTO kv.a (k) VALUES (1)"), result, QString()));
    EXPECT_EQ(result, QStringLiteral("INSERT INTO a (k) VALUES (1)"));
    // An empty list must also clear the result, which still holds the INSERT from the call before.
    EXPECT_FALSE(ConvertUpdateSQLList(QString(), result, sep));
    EXPECT_EQ(result, QString());
    // False means that no statement was rebuilt, yet the list is still joined anew: the result has
    // a line break before the exclamation mark that the input lacks.
    EXPECT_FALSE(ConvertDeleteSQLList(QStringLiteral("DELETE FROM kv.a!\r\nDELETE FROM kv.b"), result, sep));
    EXPECT_EQ(result, QStringLiteral("DELETE FROM kv.a\r\n!\r\nDELETE FROM kv.b"));
}

TEST_F(MultiDB, LongStatementsAreNeverCut)
{
    use(dvMSJet);
    // The loop adds 4000 numbers with their commas, 18890 characters, and the closing "0)" follows
    // the last comma. Apart from the owner and the usual blank before FROM, all of it must come
    // back unchanged.
    QString longWhere = QStringLiteral("WHERE a IN (");
    for (int i = 0; i < 4000; ++i)
        longWhere += QString::number(i) + QLatin1Char(',');
    longWhere += QStringLiteral("0)");
    const QString sql = QStringLiteral("SELECT a FROM kv.t ") + longWhere + QStringLiteral(" ORDER BY a");
    EXPECT_EQ(select(sql), QStringLiteral("SELECT a  FROM t ") + longWhere + QStringLiteral(" ORDER BY a"));

    QString longSet = QStringLiteral("SET note='") + QString(20000, QLatin1Char('x')) + QStringLiteral("' WHERE k=1");
    QString result;
    EXPECT_TRUE(ConvertUpdateSQL(QStringLiteral("UPDATE kv.t ") + longSet, result));
    EXPECT_EQ(result, QStringLiteral("UPDATE t ") + longSet);
    // The long text stands in a string literal behind the column list, so this also checks that
    // the part after the table name is carried over in full.
    QString values = QStringLiteral("(k, note) VALUES (1, '") + QString(15000, QLatin1Char('y')) + QStringLiteral("')");
    EXPECT_TRUE(ConvertInsertSQL(QStringLiteral("INSERT INTO kv.t ") + values, result));
    EXPECT_EQ(result, QStringLiteral("INSERT INTO t ") + values);
}
