// The database engine against real database files in a temporary folder.
#include "platform/jet/JetEngine.h"
#include "support/TempFolder.h"

// The SQLCipher header declares sqlite3_key only when this is defined, so it has to stand before
// the include.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Gives each test its own folder and a newly made database, already open, with one empty table.
// Only nachname has the JETTEXT collation, so the tests on text order and case work on that
// column.
class JetEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = tmp.file(QStringLiteral("test.db"));
        db.open(path);
        // The collation is named outright in this native SQL. Tables made through execute get the
        // same text order without naming it, which ColumnsMadeThroughJetSqlCompareAsTheEngine
        // checks.
        db.executeNative(QStringLiteral(
            "CREATE TABLE qs_persn (schweisser_id INTEGER PRIMARY KEY, nachname VARCHAR(20) COLLATE JETTEXT,"
            " geburtsdatum DATETIME, foto BLOB, gewicht DOUBLE)"));
    }

    // Runs a query to its end and gathers one column as text. A NULL and an empty text look alike
    // in the result, so tests that must tell them apart count with IS NULL instead.
    QStringList column(const QString &jetSql, int col = 0)
    {
        QStringList out;
        JetStatement st = db.prepare(jetSql);
        while (st.step())
            out << st.text(col);
        return out;
    }

    void insertNames(const QStringList &names)
    {
        // One prepared statement serves all names, so it is reset before each new value is bound.
        // The kv. prefix is accepted and leads to the same table that other tests read without it.
        JetStatement st = db.prepare(QStringLiteral("INSERT INTO kv.qs_persn (nachname) VALUES (:n)"));
        for (const QString &n : names) {
            st.reset();
            st.bindValue(QStringLiteral("n"), n);
            st.execute();
        }
    }

    // Members are destroyed in reverse order, so db closes its file before tmp goes away. Keep db
    // declared after tmp.
    TempFolder tmp;
    QString path;
    JetDatabase db;
};

TEST_F(JetEngine, BindsAndReadsEveryType)
{
    JetStatement ins = db.prepare(QStringLiteral(
        "INSERT INTO kv.qs_persn (schweisser_id, nachname, geburtsdatum, foto, gewicht) VALUES (?, ?, ?, ?, ?)"));
    ASSERT_EQ(ins.parameterCount(), 5);
    // Parameters count from 0 here, while SQLite's own bind functions count from 1.
    ins.bindInt64(0, 7);
    ins.bindText(1, QStringLiteral("Jürgens"));
    ins.bindValue(2, QDateTime(QDate(1970, 3, 4), QTime(5, 6, 7)));
    // The length is given because the blob starts with a zero byte, which would end a plain C
    // string at once.
    ins.bindBlob(3, QByteArray("\x00\x01\x02", 3));
    ins.bindDouble(4, 81.5);
    EXPECT_EQ(ins.execute(), 1);
    // An INTEGER PRIMARY KEY is SQLite's row id itself, so the bound 7 comes back as the last
    // inserted id.
    EXPECT_EQ(db.lastInsertRowId(), 7);

    JetStatement st = db.prepare(QStringLiteral("SELECT * FROM qs_persn"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnCount(), 5);
    EXPECT_EQ(st.columnName(1), "nachname");
    EXPECT_EQ(st.columnDeclType(1), "VARCHAR(20)");
    EXPECT_EQ(st.columnTableName(1), "qs_persn");
    EXPECT_EQ(st.columnIndex(QStringLiteral("GEWICHT")), 4);
    EXPECT_EQ(st.columnType(0), JetType::Integer);
    EXPECT_EQ(st.int64(0), 7);
    EXPECT_EQ(st.text(1), QStringLiteral("Jürgens"));
    EXPECT_EQ(st.textUtf8(1), QByteArrayView(QStringLiteral("Jürgens").toUtf8()));
    EXPECT_EQ(st.text(2), "1970-03-04 05:06:07");
    EXPECT_EQ(st.blob(3).toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_DOUBLE_EQ(st.toDouble(4), 81.5);
    EXPECT_EQ(st.value(4), QVariant(81.5));
    EXPECT_FALSE(st.step());
}

TEST_F(JetEngine, ExecuteAnswersTheRowsItChanged)
{
    insertNames({"a", "b", "c"});
    // The condition ignores case, so 'A' equals the stored a, and only b and c are changed: 2
    // rows.
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE qs_persn SET gewicht=1 WHERE nachname<>'A'")), 2);
    EXPECT_EQ(db.changes(), 2);
    // SQLite's change counter keeps the 2 of the last UPDATE. A SELECT or CREATE must still answer
    // 0 and not pass on that old number.
    EXPECT_EQ(db.execute(QStringLiteral("SELECT * FROM qs_persn")), 0);
    EXPECT_EQ(db.execute(QStringLiteral("CREATE TABLE x (a INTEGER)")), 0);
    EXPECT_EQ(db.execute(QStringLiteral("DELETE FROM qs_persn WHERE nachname=:n"), {QStringLiteral("B")}), 1);
}

TEST_F(JetEngine, EmptyTextIsNotNull)
{
    // The first row holds a text and a blob that are empty but not null, the second a null value.
    // Each count below must find exactly one of them, so the binding has to keep the two apart.
    db.execute(QStringLiteral("INSERT INTO qs_persn (nachname, foto) VALUES (?, ?)"), {QString(""), QByteArray("")});
    db.execute(QStringLiteral("INSERT INTO qs_persn (nachname) VALUES (?)"), {QVariant()});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM qs_persn WHERE nachname IS NULL")), QStringList{"1"});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM qs_persn WHERE nachname = ''")), QStringList{"1"});
}

TEST_F(JetEngine, TextComparesIgnoreCaseWithUmlauts)
{
    insertNames({"Müller", "ÖZTÜRK", "Straße", "ärger", "Zander", "adler", "Bauer"});
    // Each condition is tried on the seven names above. Equality, LIKE and ranges must share one
    // idea of case and umlauts: BETWEEN 'a' AND 'b' takes in ärger but not Bauer, because a longer
    // text sorts after its own start 'b'.
    struct
    {
        const char *condition;
        QStringList expected;
    } cases[] = {
        {"nachname='MÜLLER'", {"Müller"}},
        {"nachname='öztürk'", {"ÖZTÜRK"}},
        {"nachname='ÄRGER'", {"ärger"}},
        {"nachname='STRASSE'", {}}, // ß stays ß
        {"nachname='straße'", {"Straße"}},
        {"nachname LIKE 'mü%'", {"Müller"}},
        {"nachname LIKE 'M_LLER'", {"Müller"}},
        {"nachname LIKE '*TÜR*'", {"ÖZTÜRK"}},
        {"nachname LIKE 'b?uer'", {"Bauer"}},
        {"nachname LIKE 'bau'", {}},
        {"nachname > 'z'", {"Zander"}},
        {"nachname BETWEEN 'a' AND 'b'", {"adler", "ärger"}},
        {"nachname >= 'o' AND nachname < 't'", {"ÖZTÜRK", "Straße"}},
    };
    for (const auto &c : cases) {
        const QString sql = QStringLiteral("SELECT nachname FROM qs_persn WHERE %1 ORDER BY nachname")
                                .arg(QString::fromUtf8(c.condition));
        EXPECT_EQ(column(sql), c.expected) << c.condition;
    }
    // a pattern from a parameter or a column is read afresh for every value
    JetStatement like = db.prepare(QStringLiteral("SELECT count(*) FROM qs_persn WHERE nachname LIKE :p"));
    // The same statement runs with three patterns, so a pattern kept from the run before would
    // give a wrong count. "%E%" finds 6 of the 7 names; only ÖZTÜRK has no e.
    for (const auto &[pattern, count] : {std::pair{"m%", 1}, std::pair{"%E%", 6}, std::pair{"%", 7}}) {
        like.reset();
        like.bindValue(QStringLiteral("p"), QString::fromUtf8(pattern));
        ASSERT_TRUE(like.step());
        EXPECT_EQ(like.int64(0), count) << pattern;
    }
    // Here the pattern changes from row to row inside one query. Each name matches only itself, so
    // the 49 pairs give 7.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM qs_persn a, qs_persn b WHERE a.nachname LIKE b.nachname")),
              QStringList{"7"});
    // Sorting puts upper and lower case together and an umlaut with its base letter.
    EXPECT_EQ(column(QStringLiteral("SELECT nachname FROM qs_persn ORDER BY nachname")),
              (QStringList{"adler", "ärger", "Bauer", "Müller", "ÖZTÜRK", "Straße", "Zander"}));
    // The limit must apply after the sorting. Taken before it, the two rows would be the first
    // ones found and not the last two names.
    EXPECT_EQ(column(QStringLiteral("SELECT TOP 2 nachname FROM qs_persn ORDER BY nachname DESC")),
              (QStringList{"Zander", "Straße"}));
}

TEST_F(JetEngine, CollationOrdersMixedTexts)
{
    struct
    {
        const char *a, *b;
        // The sign of a compared with b. Base letters decide first: "Äpfel" comes before "Aq"
        // because p is before q, and the umlaut counts only in a tie, as with "Apfel". Digits
        // compare one by one and not as a number, so "Naht 10" comes before "Naht 9".
        int expected;
    } cases[] = {
        {"ab", "abä", -1},
        {"ABÄ", "abä", 0},
        {"abä", "ab", 1},
        {"Zebra", "äpfel", 1},
        {"Ölfass", "ölfass", 0},
        {"", "a", -1},
        {"x1", "X1", 0},
        {"straße", "STRASSE", 1},
        // German order: an umlaut with its base letter, after it only where all else is equal
        {"Äpfel", "Apfel", 1},
        {"Äpfel", "Aq", -1},
        {"Ärger", "Arm", -1},
        {"Öl", "Ol", 1},
        {"Öl", "Om", -1},
        {"Übel", "Zebra", -1},
        {"Müller", "Mueller", 1},
        {"Müller", "Mz", -1},
        // "ß" sorts as "ss"
        {"Straße", "Strasse", 1},
        {"Straße", "Strassf", -1},
        {"Straße", "Strast", -1},
        // plain texts: the same order as the mixed ones, punctuation and digits before letters
        {"a b", "ab", -1},
        {"a-b", "ab", -1},
        {"Naht 10", "Naht 9", -1},
        {"_x", "a", -1},
        {"Z", "ä", 1},
        {"abc", "ABD", -1},
        {"x\u0308", "x", 1},
    };
    for (const auto &c : cases) {
        // Parameters bring no collation of their own, so both comparisons name it. The four places
        // are filled a, b, a, b by the even and odd index below, and the CASE turns the order into
        // -1, 0 or 1.
        const QString sql = QStringLiteral(
            "SELECT CASE WHEN ? < ? COLLATE JETTEXT THEN -1 WHEN ? = ? COLLATE JETTEXT THEN 0 ELSE 1 END");
        JetStatement st = db.prepare(sql);
        for (int i = 0; i < 4; ++i)
            st.bindText(i, QString::fromUtf8(i % 2 ? c.b : c.a));
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.int64(0), c.expected) << c.a << " / " << c.b;
    }
}

TEST_F(JetEngine, LikeKnowsCharacterListsAndTheDigitWildcard)
{
    insertNames({"Öztürk", "Ärger", "adler", "Bauer", "Clausen", "Müller", "Naht 12", "Naht 7", "Naht 1a", "Dix"});
    // The expected names stand in sorted order, as the query returns them. "#" takes exactly one
    // digit, so "Naht #" finds Naht 7 but not Naht 12, and "[!M]*" leaves out only Müller of the
    // ten names. "[[]*" is a list holding just '[', with which no name begins.
    struct
    {
        const char *pattern;
        QStringList expected;
    } cases[] = {
        {"[ÄÖÜ]*", {"Ärger", "Öztürk"}},
        {"[äöü]%", {"Ärger", "Öztürk"}}, // with the same case folding as the rest
        {"[a-c]*", {"adler", "Bauer", "Clausen"}},
        {"[A-C]*", {"adler", "Bauer", "Clausen"}},
        {"[!M]*", {"adler", "Ärger", "Bauer", "Clausen", "Dix", "Naht 12", "Naht 1a", "Naht 7", "Öztürk"}},
        {"Naht ##", {"Naht 12"}},
        {"Naht #", {"Naht 7"}},
        {"Naht [0-9]*", {"Naht 12", "Naht 1a", "Naht 7"}},
        {"Naht #[a-z]", {"Naht 1a"}},
        {"*[xz]*", {"Dix", "Öztürk"}},
        {"[[]*", {}},
        {"[*", {}}, // no closing ']': the '[' stands for itself
    };
    for (const auto &c : cases) {
        JetStatement st =
            db.prepare(QStringLiteral("SELECT nachname FROM qs_persn WHERE nachname LIKE :p ORDER BY nachname"));
        st.bindValue(QStringLiteral("p"), QString::fromUtf8(c.pattern));
        QStringList got;
        while (st.step())
            got << st.text(0);
        EXPECT_EQ(got, c.expected) << c.pattern;
    }
    // Inside a list a wildcard stands for itself, so this pattern matches a real star.
    EXPECT_TRUE(JetLike(u"[*]x", u"*x"));
    // A ']' directly after the opening bracket belongs to the list and does not close it.
    EXPECT_TRUE(JetLike(u"a[]]b", u"a]b"));
    // The list has to use up both UTF-16 units of the character. If it took only one, half a
    // character would be left over and the match would fail.
    EXPECT_TRUE(JetLike(u"[!a-c]", u"\U0001F600")); // a surrogate pair is one character
}

TEST_F(JetEngine, PlusAndAmpersandJoinTexts)
{
    db.execute(
        QStringLiteral("CREATE TABLE kv.qs_name (id INTEGER PRIMARY KEY, vorname VARCHAR(20), nachname VARCHAR(20),"
                       " nr INTEGER, dicke DOUBLE, code VARCHAR(5))"));
    db.execute(QStringLiteral("INSERT INTO qs_name VALUES (1, 'Anna', 'Berg', 4, 1.5, '12')"));
    // "+" adds or joins depending on its operands, while "&" joins even when one side is a number:
    // nachname & nr is Berg4. For nr + code the text '12' counts as a number, so 4 + 12 = 16. A
    // NULL operand makes the sum NULL, which reads as an empty text.
    struct
    {
        const char *expression;
        const char *expected;
    } cases[] = {
        {"vorname + nachname", "AnnaBerg"},
        {"vorname + ' ' + nachname", "Anna Berg"},
        {"vorname & ' ' & nachname", "Anna Berg"},
        {"q.vorname + q.nachname", "AnnaBerg"},
        {"nachname & nr", "Berg4"},
        {"nr + nr", "8"},
        {"nr + dicke", "5.5"},
        {"nr + code", "16"}, // a text that is a number adds
        {"nr + nr * 2", "12"},
        {"vorname + NULL", ""},
        {"vorname + :p", "AnnaX"},
    };
    for (const auto &c : cases) {
        JetStatement st = db.prepare(QStringLiteral("SELECT %1 FROM qs_name q").arg(QString::fromUtf8(c.expression)));
        // Only the last expression has a parameter, so the others must not be given a value.
        if (st.parameterCount() > 0)
            st.bindValue(0, QStringLiteral("X"));
        ASSERT_TRUE(st.step()) << c.expression;
        EXPECT_EQ(st.text(0), QString::fromUtf8(c.expected)) << c.expression;
    }
    // never a silent 0: a text that is no number refuses to be added
    EXPECT_THROW(column(QStringLiteral("SELECT nachname + nr FROM qs_name")), EJetError);
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCTROW nachname FROM qs_name")), QStringList{"Berg"});
}

TEST_F(JetEngine, ColumnsMadeThroughJetSqlCompareAsTheEngine)
{
    // No collation is named here, and the COUNTER column is left out of the inserts below. The
    // comparisons that follow show that name, and bem added later, still ignore case and sort
    // umlauts with their base letters.
    db.execute(
        QStringLiteral("CREATE TABLE kv.qs_neu (id COUNTER PRIMARY KEY, name VARCHAR(30) NOT NULL, datum DATETIME)"));
    db.execute(QStringLiteral("ALTER TABLE kv.qs_neu ADD COLUMN bem VARCHAR(30)"));
    JetStatement ins = db.prepare(QStringLiteral("INSERT INTO qs_neu (name, bem, datum) VALUES (?, ?, ?)"));
    const QStringList names{"Zeh", "ärger", "Ober", "Öl", "apfel"};
    // bem gets the name in capitals, so a match on it with small letters proves that case is
    // ignored. The dates run from 11 June for Zeh to 15 June for apfel, which lets each date
    // condition below pick known rows.
    for (int i = 0; i < names.size(); ++i) {
        ins.reset();
        ins.bindText(0, names[i]);
        ins.bindText(1, names[i].toUpper());
        ins.bindValue(2, QDateTime(QDate(2004, 6, 11 + i), QTime(0, 0)));
        ins.execute();
    }
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM qs_neu WHERE name='ÄRGER' OR bem='zeh' ORDER BY name")),
              (QStringList{"ärger", "Zeh"}));
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM qs_neu ORDER BY bem")),
              (QStringList{"apfel", "ärger", "Ober", "Öl", "Zeh"}));
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM qs_neu WHERE bem BETWEEN 'a' AND 'b' ORDER BY name")),
              (QStringList{"apfel", "ärger"}));
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM qs_neu WHERE name > 'n' ORDER BY name")),
              (QStringList{"Ober", "Öl", "Zeh"}));
    // a quoted date finds its stored midnight date; dates compare as dates
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM qs_neu WHERE datum = '2004-06-15'")), QStringList{"apfel"});
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM qs_neu WHERE datum = '2004-06-15 00:00'")), QStringList{"apfel"});
    // Öl has the 14th and apfel the 15th, so the bound itself must be included.
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM qs_neu WHERE datum >= '2004-06-14' ORDER BY datum")),
              (QStringList{"Öl", "apfel"}));
    // A date between # signs is read month first, so 6/15/2004 is 15 June.
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM qs_neu WHERE datum = #6/15/2004#")), QStringList{"apfel"});
}

TEST_F(JetEngine, InvalidDatesBindAsNull)
{
    JetStatement ins = db.prepare(QStringLiteral("INSERT INTO qs_persn (nachname, geburtsdatum) VALUES (?, ?)"));
    // The first two are null dates. The third is a valid QDate, but its year has five digits and
    // it must be stored as NULL too.
    const QVariant values[] = {QVariant(QDateTime()), QVariant(QDate()), QVariant(QDate(12000, 1, 1))};
    for (const QVariant &v : values) {
        ins.reset();
        ins.bindText(0, QStringLiteral("x"));
        ins.bindValue(1, v);
        ins.execute();
    }
    // The same rule holds for a date given as a number: not a number, infinite and far out of
    // range all become NULL.
    for (double d : {std::nan(""), std::numeric_limits<double>::infinity(), 1e12}) {
        ins.reset();
        ins.bindText(0, QStringLiteral("x"));
        ins.bindDateTime(1, d);
        ins.execute();
    }
    // Three values from each loop make 6 rows. None may be refused or stored as some made-up date.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM qs_persn WHERE geburtsdatum IS NULL")), QStringList{"6"});
}

TEST(JetText, TheShortcutsGiveTheCollatorsOwnOrder)
{
    // Plain texts go through a weight table and an identical start is
    // skipped; both must agree with the German collator on every pair, or an
    // index would hold its rows in an order the lookups do not expect.
    QCollator reference{QLocale(QLocale::German, QLocale::Germany)};
    // The reference has to ignore case as the engine's comparison does, or pairs such as "a" and
    // "A" would differ.
    reference.setCaseSensitivity(Qt::CaseInsensitive);
    // The characters mix plain letters, umlauts, ß, digits and punctuation with the combining
    // diaeresis U+0308, so both the short way and the full comparison are taken, also within one
    // pair.
    const QString alphabet = QString::fromUtf8("aAbBäÄöÖüßsSzZé -_.1 9#\u0308x");
    // A fixed seed gives the same 5000 pairs on each run, so a failing pair can be met again.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so the higher ones are used.
        // The result lies between 0 and 32767.
        return (seed >> 16) & 0x7fff;
    };
    auto randomText = [&] {
        QString t;
        // Lengths run from 0 to 6, so empty texts are compared as well.
        const int length = int(next() % 7);
        for (int i = 0; i < length; ++i)
            t += alphabet.at(int(next() % alphabet.size()));
        return t;
    };
    // Only the direction of two comparisons can be matched, since their sizes carry no meaning.
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (int i = 0; i < 5000; ++i) {
        // Every third pair gets a shared start, to reach the code that skips it. That start may
        // end right before a combining mark, which belongs to the letter in front of it, so
        // skipping up to that point must not change the order.
        const QString common = (i % 3 == 0) ? randomText() : QString();
        const QString a = common + randomText(), b = common + randomText();
        ASSERT_EQ(sign(JetCompareText(a, b)), sign(reference.compare(a, b)))
            << a.toStdString() << " / " << b.toStdString();
    }
}

TEST(JetText, CompareAndLike)
{
    EXPECT_EQ(JetCompareText(u"Ärger", u"ärger"), 0);
    EXPECT_LT(JetCompareText(u"abc", u"ABD"), 0);
    EXPECT_NE(JetCompareText(u"Straße", u"STRASSE"), 0);
    EXPECT_TRUE(JetLike(u"%ÜR%", u"Öztürk"));
    EXPECT_TRUE(JetLike(u"a*b?c", u"AxxxBzC"));
    // "_" needs one character between b and c. The "%" may match nothing, but this one may not.
    EXPECT_FALSE(JetLike(u"a%b_c", u"abc"));
    // With '!' as the escape character the "%" after it is a plain percent sign. The next line
    // would match if it were still a wildcard.
    EXPECT_TRUE(JetLike(u"100!%", u"100%", QLatin1Char('!')));
    EXPECT_FALSE(JetLike(u"100!%", u"1000", QLatin1Char('!')));
    // An empty pattern matches the empty text and nothing longer.
    EXPECT_TRUE(JetLike(u"", u""));
    EXPECT_FALSE(JetLike(u"", u"x"));
}

TEST_F(JetEngine, DateLiteralFindsItsRow)
{
    db.execute(QStringLiteral("INSERT INTO qs_persn (nachname, geburtsdatum) VALUES ('a', ?)"),
               {QDateTime(QDate(2024, 6, 5), QTime(0, 0))});
    // Blanks may fill up single digits, so this literal means 1 January 2025, 09:05:07.
    db.execute(QStringLiteral("INSERT INTO qs_persn (nachname, geburtsdatum) VALUES ('b', # 1/ 1/2025  9: 5: 7#)"));
    // The row was bound as 5 June, so finding it proves that the month comes first and that
    // literal and bound value end up in the same stored form.
    EXPECT_EQ(column(QStringLiteral("SELECT nachname FROM qs_persn WHERE geburtsdatum=# 6/ 5/2024#")),
              QStringList{"a"});
    EXPECT_EQ(column(QStringLiteral("SELECT nachname FROM qs_persn WHERE geburtsdatum>=# 1/ 1/2025#")),
              QStringList{"b"});
    // DATE() without arguments means today. Both stored dates must lie before it, so the test
    // relies on a system clock that is past 1 January 2025.
    EXPECT_EQ(column(QStringLiteral("SELECT nachname FROM qs_persn WHERE geburtsdatum < DATE() ORDER BY 1")),
              (QStringList{"a", "b"}));
    // NOW gives the canonical form too
    const QString now = column(QStringLiteral("SELECT Now()")).value(0);
    TDateTime parsed = 0;
    EXPECT_TRUE(JetParseDateTime(now, parsed)) << now.toStdString();
}

TEST(JetDates, CanonicalTextRoundTrips)
{
    // Day 0 is 30 December 1899 and the fraction is the time of day. Below zero the fraction still
    // counts forward: -1.25 is day -1, the 29th, plus a quarter day, so 06:00, and not 18:00 on
    // the 28th.
    struct
    {
        TDateTime value;
        const char *text;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {45448.0, "2024-06-05 00:00:00"},
        {45658.0 + (9 * 3600 + 5 * 60 + 7) / 86400.0, "2025-01-01 09:05:07"},
        {-1.25, "1899-12-29 06:00:00"},
        {45448.0 + 0.9999999, "2024-06-06 00:00:00"}, // rounds to the next second
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JetDateTimeText(c.value), QString::fromLatin1(c.text)) << c.value;
        // The round trip is compared as text, because a day number built from seconds need not
        // come back bit for bit.
        TDateTime back = 0;
        ASSERT_TRUE(JetParseDateTime(QString::fromLatin1(c.text), back));
        EXPECT_EQ(JetDateTimeText(back), QString::fromLatin1(c.text));
    }
    // Milliseconds are rounded to the nearest second, and the carry may run through to the year:
    // 600 ms after 23:59:59 gives 1 January, while 400 ms stays in the old year.
    EXPECT_EQ(JetDateTimeText(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 600))), "2025-01-01 00:00:00");
    EXPECT_EQ(JetDateTimeText(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 400))), "2024-12-31 23:59:59");
    EXPECT_EQ(JetDateTimeText(QDate(2024, 2, 29)), "2024-02-29 00:00:00");
    QDateTime dt;
    EXPECT_TRUE(JetParseDateTime(u"2024-06-05", dt));
    EXPECT_EQ(dt, QDateTime(QDate(2024, 6, 5), QTime(0, 0)));
    // Reading keeps the fraction of a second, unlike writing: ".5" becomes 500 ms. A T between
    // date and time is accepted as well as a blank.
    EXPECT_TRUE(JetParseDateTime(u"2024-06-05T10:11:12.5", dt));
    EXPECT_EQ(dt.time(), QTime(10, 11, 12, 500));
    // These are refused as a whole and not read in part: an empty text, a date with the day first,
    // 30 February, hour 25, and a good date with a letter behind it.
    for (const char16_t *bad : {u"", u"5.6.2024", u"2024-02-30", u"2024-06-05 25:00", u"2024-06-05x"})
        EXPECT_FALSE(JetParseDateTime(QStringView(bad), dt));
}

TEST_F(JetEngine, JetFormsRunOnTheEngine)
{
    insertNames({"a", "b", "c"});
    // The first 1 is the row limit and the second the selected constant, so the limit must take
    // one number only.
    EXPECT_EQ(column(QStringLiteral("SELECT TOP 1 1  FROM kv.qs_persn WHERE nachname='B'")), QStringList{"1"});
    EXPECT_EQ(column(QStringLiteral("SELECT IIF(nachname='a', 'first', 'other') FROM qs_persn ORDER BY nachname")),
              (QStringList{"first", "other", "other"}));
    // CHAR(0x22) is the double quote, and the hexadecimal number must be understood. The three
    // parts join to x"c.
    EXPECT_EQ(column(QStringLiteral("SELECT 'x'+CHAR(0x22)+nachname FROM qs_persn WHERE nachname='c'")),
              QStringList{"x\"c"});
    // The parts are A, äb and the three letters from position 2, bcd. MID counts from 1.
    EXPECT_EQ(column(QStringLiteral("SELECT UCASE(nachname) + LCASE('ÄB') + MID('abcdef', 2, 3), LEN('äöü') + 1 FROM "
                                    "qs_persn WHERE nachname='a'")),
              QStringList{"Aäbbcd"});
    // LEN counts characters and not bytes: the three umlauts take six bytes in UTF-8 but give 3,
    // and 3 + 1 = 4.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT LEN('äöü') + 1, MID('abc', 2), Nz(NULL, 'leer') FROM qs_persn WHERE nachname='a'")),
              QStringList{"4"});
    // Without a length MID runs to the end of the text.
    EXPECT_EQ(column(QStringLiteral(
                         "SELECT LEN('äöü') + 1, MID('abc', 2), Nz(NULL, 'leer') FROM qs_persn WHERE nachname='a'"),
                     1),
              QStringList{"bc"});
    // The third column shows Nz putting its second argument in place of a NULL.
    EXPECT_EQ(column(QStringLiteral(
                         "SELECT LEN('äöü') + 1, MID('abc', 2), Nz(NULL, 'leer') FROM qs_persn WHERE nachname='a'"),
                     2),
              QStringList{"leer"});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM qs_persn WHERE True")), QStringList{"3"});
    // The blanks inside count( * ) must be accepted. Column 1 is the highest id, 3 after three
    // inserts into an empty table.
    EXPECT_EQ(
        column(QStringLiteral("SELECT count( * ) AS x1f4countRow, max(schweisser_id) AS x1f4maxRow FROM kv.qs_persn"),
               1),
        QStringList{"3"});
}

TEST_F(JetEngine, TransactionsRollBack)
{
    db.beginImmediate();
    EXPECT_TRUE(db.inTransaction());
    insertNames({"x"});
    db.rollback();
    EXPECT_FALSE(db.inTransaction());
    // The insert was made inside the transaction, so the rollback has to take it away again.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM qs_persn")), QStringList{"0"});
    db.begin();
    insertNames({"y"});
    db.commit();
    EXPECT_EQ(column(QStringLiteral("SELECT nachname FROM qs_persn")), QStringList{"y"});
}

TEST_F(JetEngine, ErrorsNameTheDataSource)
{
    // A message is of use only if it tells which file and which object failed, so both must be in
    // it, and lastError must repeat the same text.
    try {
        db.execute(QStringLiteral("SELECT * FROM no_such_table"));
        FAIL() << "no error";
    } catch (const EJetError &e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
        EXPECT_TRUE(e.Message().contains(QLatin1String("no_such_table"))) << e.what();
        EXPECT_EQ(db.lastError(), e.Message());
    }
    // execute takes one statement only and must not drop the second in silence. Scripts go through
    // executeNative, as in SetUp.
    EXPECT_THROW(db.execute(QStringLiteral("SELECT 1; SELECT 2")), EJetError);
    // Two values for one parameter are an error and not cut down to fit.
    EXPECT_THROW(db.execute(QStringLiteral("SELECT :a"), {1, 2}), EJetError);
    JetStatement st = db.prepare(QStringLiteral("SELECT :a"));
    EXPECT_THROW(st.bindValue(QStringLiteral("b"), 1), EJetError);
    // The statement has one parameter, so 0 is the only valid index.
    EXPECT_THROW(st.bindInt64(1, 1), EJetError);
}

TEST(JetConnection, ParsesJetConnectionStrings)
{
    // The quoted password contains a semicolon, which must not end the entry, and a doubled quote,
    // which stands for one.
    const JetConnectionString cs = JetConnectionString::parse(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/Tessaro.mdb;Persist Security Info=False;"
                       "Jet OLEDB:Database Password=\"se;cr\"\"et\";Jet OLEDB:Encrypt Database=True"));
    EXPECT_EQ(cs.provider, "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(cs.dataSource, "/data/Tessaro.mdb");
    EXPECT_EQ(cs.password, "se;cr\"et");
    // Entries without a field of their own are still found by name, in any case.
    EXPECT_EQ(cs.value(QStringLiteral("jet oledb:encrypt database")), "True");
    EXPECT_FALSE(cs.readOnly);
    EXPECT_EQ(JetConnectionString::parse(QStringLiteral("Provider=x")).dataSource, QString());
    // Blanks around the name and the value are cut off, while the blank inside the value stays.
    EXPECT_EQ(JetConnectionString::parse(QStringLiteral(" data source = a b ;Mode=Read")).dataSource, "a b");
    EXPECT_TRUE(JetConnectionString::parse(QStringLiteral("Data Source=a;Mode=Read")).readOnly);
}

TEST(JetConnection, KeyedDatabaseOpensOnlyWithItsKey)
{
    TempFolder tmp;
    const QString file = tmp.file(QStringLiteral("keyed.mdb"));
    // The key holds both kinds of quotes and a semicolon, so it is spoiled if a step on its way to
    // the engine quotes it wrongly. The connection string below writes the same key, with its
    // single quote doubled.
    const QString secret = QStringLiteral("geh'eim\"11;");
    {
        JetDatabase db;
        db.openConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"
                                               "Jet OLEDB:Database Password='geh''eim\"11;'")
                                    .arg(file),
                                /*create*/ true);
        db.executeNative(QStringLiteral("CREATE TABLE t (a TEXT COLLATE JETTEXT); INSERT INTO t VALUES ('ok')"));
    }
    // the file is encrypted: the plain text does not appear in it
    QFile f(file);
    // SQLite stores the text of CREATE TABLE in the file, so a plain database would contain these
    // words.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("CREATE TABLE"));
    f.close();

    // A wrong key and no key at all must both fail in open itself, not at the first query later
    // on.
    for (const QString &wrong : {QStringLiteral("falsch"), QString()}) {
        JetDatabase db;
        try {
            db.open(file, wrong, false);
            FAIL() << "opened with a wrong key";
        } catch (const EJetError &e) {
            EXPECT_TRUE(e.Message().contains(file)) << e.what();
            EXPECT_FALSE(e.Message().contains(QLatin1String("eim"))) << e.what();
            // A failed open leaves the object closed, not half open with an unusable file.
            EXPECT_FALSE(db.isOpen());
        }
    }
    JetDatabase db;
    db.open(file, secret, false);
    JetStatement st = db.prepare(QStringLiteral("SELECT a FROM t"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "ok");
}

// Sets the library's process-wide cipher defaults, as another library version would have them.
void setCipherDefaults(int pageSize, int kdfIter)
{
    // The database in memory serves only to run the two settings. They belong to the process and
    // stay in force after the handle is closed.
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &h), SQLITE_OK);
    const QByteArray sql = QStringLiteral("PRAGMA cipher_default_page_size = %1; PRAGMA cipher_default_kdf_iter = %2;")
                               .arg(pageSize)
                               .arg(kdfIter)
                               .toUtf8();
    EXPECT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
}

TEST(JetConnection, PinnedCipherSettingsOpenFilesUnderOtherLibraryDefaults)
{
    TempFolder tmp;
    const QString made = tmp.file(QStringLiteral("made.mdb"));
    const QString pinned = tmp.file(QStringLiteral("pinned.mdb"));
    {
        JetDatabase db;
        db.open(made, QStringLiteral("s3cret"), true);
        db.executeNative(QStringLiteral("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (42)"));
    }
    {
        // A file written with the settings named outright, as the delivered files are.
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(pinned.toUtf8().constData(), &h), SQLITE_OK);
        // The order matters to SQLCipher: first the key, then page size and iteration count, and
        // only then the first access to the file.
        ASSERT_EQ(sqlite3_key(h, "s3cret", 6), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h,
                               "PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000;"
                               "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (7)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    // An encrypted file opens only with the page size and iteration count it was written with.
    // These values differ from the 1024 and 64000 used above, so a connection relying on the
    // defaults could not read either file.
    setCipherDefaults(4096, 4000);
    // A failed ASSERT returns from the test at once. The destructor puts the defaults back on that
    // way out too, so later tests in this process are not affected.
    struct RestoreDefaults
    {
        ~RestoreDefaults() { setCipherDefaults(1024, 64000); }
    } restore;
    // Both files must open under the changed defaults: the one the engine made and the one written
    // directly through the library.
    for (const auto &[path, value] : {std::pair{made, 42}, std::pair{pinned, 7}}) {
        JetDatabase db;
        ASSERT_NO_THROW(db.open(path, QStringLiteral("s3cret"), false)) << path.toStdString();
        JetStatement st = db.prepare(QStringLiteral("SELECT a FROM t"));
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.int64(0), value);
    }
    // a file made now takes the pinned settings too, whatever the defaults
    const QString fresh = tmp.file(QStringLiteral("fresh.mdb"));
    {
        JetDatabase db;
        db.open(fresh, QStringLiteral("s3cret"), true);
        db.executeNative(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    }
    // With the defaults back at 1024 and 64000, a bare library handle that names no settings can
    // read the new file only if it was written with exactly these.
    setCipherDefaults(1024, 64000);
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(fresh.toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_key(h, "s3cret", 6);
    // sqlite3_key does not check the key against the file. The first read of a table is what shows
    // that key and settings fit.
    EXPECT_EQ(sqlite3_exec(h, "SELECT count(*) FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
}

TEST(JetConnection, IndexesBuiltWithAnOlderTextOrderAreRebuilt)
{
    TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("old.mdb"));
    {
        // An index in plain byte order stands for one built with an older order.
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
        // The collation has the name the engine uses but another order, so the index is stored in
        // an order that the engine's own comparison contradicts.
        sqlite3_create_collation(h, "JETTEXT", SQLITE_UTF8, nullptr,
                                 [](void *, int n1, const void *a, int n2, const void *b) {
                                     // The common length is compared first, and in a tie the
                                     // shorter text comes first. By bytes the index runs Apfel,
                                     // Zeh, berg, ärger: capitals before small letters, and the ä,
                                     // whose first byte is above the letters, at the end.
                                     const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
                                     return c != 0 ? c : n1 - n2;
                                 });
        ASSERT_EQ(sqlite3_exec(h,
                               "CREATE TABLE t (name VARCHAR(20) COLLATE JETTEXT); CREATE INDEX t_name ON t (name);"
                               "INSERT INTO t VALUES ('Zeh'), ('ärger'), ('Apfel'), ('berg')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    JetDatabase db;
    db.open(path, QString(), false);
    QStringList found;
    // A search for this range through the old index could stop at Zeh or miss ärger. All three
    // names come back in German order only if the index agrees with the collation in use.
    JetStatement st = db.prepare(QStringLiteral("SELECT name FROM t WHERE name >= 'a' AND name < 'c' ORDER BY name"));
    while (st.step())
        found << st.text(0);
    EXPECT_EQ(found, (QStringList{"Apfel", "ärger", "berg"}));
    // The check compares the index with its table under the current collation, so an entry left in
    // the old order would be reported.
    JetStatement check = db.prepareNative(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), "ok");
}

TEST_F(JetEngine, StatementsRefuseToRunAfterClose)
{
    JetStatement st = db.prepare(QStringLiteral("SELECT * FROM qs_persn"));
    db.close();
    EXPECT_FALSE(db.isOpen());
    // A statement that outlives its connection has to fail with an error and not reach into a
    // closed database.
    EXPECT_THROW(st.step(), EJetError);
    st = JetStatement();
    db.open(path, QString(), false); // the file is free again
    // The name is given in capitals although the table was made in small letters.
    EXPECT_TRUE(db.tableExists(QStringLiteral("QS_PERSN")));
}

TEST(JetConnection, MissingFileIsNotCreatedUnlessAsked)
{
    TempFolder tmp;
    JetDatabase db;
    const QString file = tmp.file(QStringLiteral("missing.mdb"));
    // SQLite creates a missing file by default, so a mistyped path would otherwise give an empty
    // database. The failed open must leave no file behind either.
    EXPECT_THROW(db.open(file, QString(), false), EJetError);
    EXPECT_FALSE(QFile::exists(file));
    // A connection string without a data source names no file to open and is an error.
    EXPECT_THROW(db.openConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0")), EJetError);
    // Both opens above failed, so the object is still closed and must refuse to run SQL.
    EXPECT_THROW(db.execute(QStringLiteral("SELECT 1")), EJetError);
}

// Adds a table with a text key, an index on its second column and two rows, so that a changed
// column can be checked for the loss of data, index or text order.
class JetAlterColumn : public JetEngine
{
protected:
    void SetUp() override
    {
        // The base class opens the database, so it has to run before the table is created.
        JetEngine::SetUp();
        db.executeNative(
            QStringLiteral("CREATE TABLE qs_config (config_key VARCHAR(50) COLLATE JETTEXT PRIMARY KEY, config_value "
                           "VARCHAR(255) COLLATE JETTEXT);"
                           "CREATE INDEX ix_value ON qs_config (config_value);"
                           "INSERT INTO qs_config VALUES ('KV_DOKUSCANDIR', '/scan'), ('Sprache', 'DE');"));
    }
    // Looks up the present definition of config_key. If the column is gone an empty description
    // comes back, and the comparisons in the test fail on it.
    JetColumnInfo key()
    {
        for (const JetColumnInfo &c : db.columns(QStringLiteral("qs_config")))
            if (c.name == QLatin1String("config_key"))
                return c;
        return {};
    }
    // Asks for a longer text and for NOT NULL, neither of which the column has at first.
    const QString startUp = QStringLiteral("ALTER TABLE qs_config ALTER COLUMN config_key VARCHAR(250) NOT NULL");
};

TEST_F(JetAlterColumn, RebuildsWhenTheColumnDoesNotFitAndKeepsTheRows)
{
    // SQLite allows NULL in a primary key that is not an INTEGER one, so the key starts out as
    // nullable.
    EXPECT_FALSE(key().notNull);
    db.execute(startUp);
    const JetColumnInfo c = key();
    EXPECT_EQ(c.declType, "VARCHAR(250)");
    EXPECT_TRUE(c.notNull);
    EXPECT_TRUE(c.primaryKey);
    // The key was stored in capitals and is found in small letters, so both the row and the
    // collation of the column have survived the change.
    EXPECT_EQ(column(QStringLiteral("SELECT config_value FROM kv.qs_config WHERE config_key='kv_dokuscandir'")),
              QStringList{"/scan"});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM qs_config")), QStringList{"2"});
    // An index goes with its table when that is dropped, so it has to be there again afterwards.
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name='ix_value'")),
              QStringList{"ix_value"});
    // still case-insensitive as a key
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO qs_config VALUES ('SPRACHE', 'EN')")), EJetError);
    // The key is left out and would be NULL, which the altered column now refuses.
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO qs_config (config_value) VALUES ('x')")), EJetError);
}

TEST_F(JetAlterColumn, SucceedsWithoutChangeWhenTheColumnFits)
{
    db.execute(startUp);
    // The stored CREATE text serves as a fingerprint of the table: it must read the same after the
    // two further requests.
    const QString before = column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='qs_config'")).value(0);
    // False says that nothing had to be done. Table and column are found although they are written
    // in capitals.
    EXPECT_FALSE(db.alterColumn(QStringLiteral("QS_CONFIG"), QStringLiteral("CONFIG_KEY"),
                                QStringLiteral("VARCHAR(250) NOT NULL")));
    // A prepared statement takes the same request and must succeed too, with 0 changed rows.
    JetStatement again = db.prepare(startUp);
    EXPECT_EQ(again.execute(), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='qs_config'")).value(0), before);
}

TEST_F(JetAlterColumn, FailureLeavesTheTableAsItWas)
{
    // This row has no value in config_value, so the NOT NULL asked for below cannot be met by the
    // rows present.
    db.executeNative(QStringLiteral("INSERT INTO qs_config VALUES ('x', NULL)"));
    EXPECT_THROW(db.alterColumn(QStringLiteral("qs_config"), QStringLiteral("config_value"),
                                QStringLiteral("VARCHAR(255) NOT NULL")),
                 EJetError);
    // The failed change must not leave a transaction open, or the next begin on this connection
    // would fail.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM qs_config")), QStringList{"3"});
    // The exact list shows that no helper table is left over and that the original still has its
    // name.
    EXPECT_EQ(db.tableNames(), (QStringList{"qs_config", "qs_persn"}));
    // An unknown table and, below, an unknown column are errors, unlike a column that already
    // fits.
    EXPECT_THROW(db.alterColumn(QStringLiteral("qs_nothing"), QStringLiteral("a"), QStringLiteral("INTEGER")),
                 EJetError);
    EXPECT_THROW(db.alterColumn(QStringLiteral("qs_config"), QStringLiteral("nothing"), QStringLiteral("INTEGER")),
                 EJetError);
}

} // namespace
