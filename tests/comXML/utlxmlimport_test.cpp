// Writing XML elements into tables: the match condition, the SET list and the
// INSERT lists built from a describing query, and the statements they make
// run on a real database file with hostile values in the element.
#include "comXML/utlOpenXML.h"
#include "comXML/utlXMLImport.h"
#include "comXML/utlXMLclasses.h"
#include "platform/data/DB.h"
#include "platform/jet/JetEngine.h"
#include "platform/vcl/SysUtils.h"
#include "support/TempFolder.h"

#include <QDomDocument>
#include <QScopeGuard>

#include <cmath>
#include <ctime>

#include <gtest/gtest.h>

namespace {

// Without a database framework the date literals take their plain ISO form.
class XMLImport : public ::testing::Test
{
protected:
    // The query merely describes columns: each test adds the fields it needs, and no table stands
    // behind them. The test framework builds a new fixture for each test, so fields of one test do
    // not reach another.
    XMLImport() : doc(4, QStringLiteral("WeldData"), QStringLiteral("weld_data"), QStringLiteral("d"), nullptr)
    {
        doc.NamespacePrefix = QStringLiteral("vorlane");
        query = new TDataSet(&owner);
    }
    // Column and origin are two different names. The column name goes into the SQL text, the
    // origin names the XML element that is read: a field `persn_id` with origin `id` turns
    // `<id>7</id>` into `persn_id=7`.
    template <class F> F *add(const char *column, const char *origin, int tag)
    {
        auto *f = new F(&owner);
        f->SetFieldName(QString::fromUtf8(column));
        f->SetOrigin(QString::fromUtf8(origin));
        f->SetTag(tag);
        f->SetDataSet(query);
        return f;
    }
    // Parses into the member dom, so the document stays alive behind the returned element. The
    // next call fills the same dom again; use an element before asking for another one.
    QDomElement element(const char *xml)
    {
        QString error;
        // This must be an EXPECT: the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(ParseXMLDocument(QByteArray(xml), dom, &error)) << error.toStdString();
        return dom.documentElement();
    }

    QObject owner;
    TXMLDocClass doc;
    TDataSet *query;
    QDomDocument dom;
};

} // namespace

TEST_F(XMLImport, NameOfFieldTakesThePrefixForNameKindOne)
{
    auto *plain = add<TStringField>("ort", "ort", 0);
    // The name kind is stored in the Tag from bit xftNameKindShift upwards, so it can stand beside
    // the other flags. Kind 1 puts the document's NamespacePrefix and a colon before the origin.
    auto *prefixed = add<TStringField>("ort2", "ort", 1 << xftNameKindShift);
    // Without an origin there is no element name, and such a field adds nothing to the SET list
    // below.
    auto *none = add<TStringField>("x", "", 0);
    EXPECT_EQ(XMLNameOfField(plain, &doc), "ort");
    EXPECT_EQ(XMLNameOfField(prefixed, &doc), "vorlane:ort");
    EXPECT_EQ(XMLNameOfField(none, &doc), "");

    // A prefixed field is read from the child element of that full name.
    QString set;
    ASSERT_TRUE(
        BuildXMLUpdateList(&doc, query, element("<w><vorlane:ort>Kiel</vorlane:ort><ort>Ulm</ort></w>"), nullptr, set));
    // The list follows the order of the query's fields, not that of the elements: Kiel stands
    // first in the XML, yet ort with Ulm comes first here.
    EXPECT_EQ(set.toStdString(), "ort='Ulm',ort2='Kiel'");
}

TEST_F(XMLImport, KeyCondition)
{
    add<TIntegerField>("persn_id", "id", xftID);
    add<TStringField>("name", "name", xftKey);
    add<TDateTimeField>("geb", "geb", xftKey);
    add<TIntegerField>("nr", "nr", xftKey);
    // Excluded wins over key: the case with an `<ex>` element must not show it in the condition.
    add<TStringField>("ex", "ex", xftKey | xftExcluded);
    struct Case
    {
        const char *xml;
        const char *condition;
    };
    // An absent element adds nothing, while an empty one asks for rows without a value: a text
    // matches NULL or the empty string, a number just NULL. Parts are joined with AND, quotes are
    // doubled, and a date without a time in a date-time field is taken as midnight.
    const Case cases[] = {
        // The ID alone, even with keys present.
        {"<w><id>7</id><name>Max</name></w>", "persn_id=7"},
        {"<w><name>O'Neil</name><nr>3</nr><ex>x</ex></w>", "name='O''Neil' AND nr=3"},
        {"<w><name></name></w>", "(name IS NULL OR name='')"},
        {"<w><nr></nr></w>", "nr IS NULL"},
        {"<w><geb>2004-06-15</geb></w>", "geb='2004-06-15 00:00:00'"},
        {"<w><other>1</other></w>", ""},
    };
    // The last case gives an empty condition because no key element is present. A caller has to
    // check for that before building a WHERE clause, as nothing would then narrow down the rows.
    for (const Case &c : cases) {
        QString cond;
        BuildXMLKeyCondition(&doc, query, element(c.xml), cond);
        EXPECT_EQ(cond.toStdString(), c.condition) << c.xml;
    }
}

TEST_F(XMLImport, UpdateListByType)
{
    add<TIntegerField>("id", "id", xftID);
    add<TStringField>("name", "name", xftKey); // keys are not updated
    add<TStringField>("ort", "ort", 0);
    add<TFloatField>("dicke", "dicke", 0);
    add<TIntegerField>("anzahl", "anzahl", 0);
    add<TDateField>("datum", "datum", 0);
    add<TBooleanField>("aktiv", "aktiv", 0);
    add<TStringField>("geheim", "geheim", xftExcluded);
    struct Case
    {
        const char *xml;
        const char *set;
    };
    // Only elements that are present appear in the list. An empty text is stored as an empty
    // string, an empty number or date as NULL, and a flag that is not recognised as yes, such as
    // `nein`, as 0.
    const Case cases[] = {
        {"<w><name>a</name><ort>Köln</ort><dicke>12.5</dicke><anzahl>-3</anzahl></w>",
         "ort='Köln',dicke=12.5,anzahl=-3"},
        {"<w><dicke/><anzahl/><ort/></w>", "ort='',dicke=NULL,anzahl=NULL"},
        {"<w><datum>2004-06-15</datum><aktiv>Yes</aktiv></w>", "datum='2004-06-15',aktiv=1"},
        {"<w><datum></datum><aktiv>nein</aktiv></w>", "datum=NULL,aktiv=0"},
        // Without a thousands separator a comma is a decimal comma, as in every number field.
        {"<w><dicke>2,5</dicke></w>", "dicke=2.5"},
        {"<w><geheim>x</geheim></w>", ""},
    };
    for (const Case &c : cases) {
        QString set;
        // The return value tells whether the list has an entry, so it must be true exactly where
        // the expected text is not empty.
        EXPECT_EQ(BuildXMLUpdateList(&doc, query, element(c.xml), nullptr, set), *c.set != 0) << c.xml;
        EXPECT_EQ(set.toStdString(), c.set) << c.xml;
    }

    // The converter sees each literal but not the NULL of a missing date.
    QStringList seen;
    QString set;
    BuildXMLUpdateList(
        &doc, query, element("<w><ort>x</ort><datum></datum></w>"),
        [&](TField *f, QString &text) {
            // The text arrives as a finished literal with its quotes, and what the converter
            // leaves in it goes into the statement as it stands. A replacement must therefore be
            // valid SQL with quotes of its own.
            seen << f->FieldName() + "=" + text;
            text = "'y'";
        },
        set);
    EXPECT_EQ(seen, QStringList{"ort='x'"});
    EXPECT_EQ(set.toStdString(), "ort='y',datum=NULL");
}

TEST_F(XMLImport, InsertListsByType)
{
    // A key column is written on insert, unlike in the update list, which leaves keys out.
    add<TIntegerField>("id", "id", xftKey);
    add<TStringField>("ort", "ort", 0);
    add<TFloatField>("dicke", "dicke", 0);
    add<TDateTimeField>("zeit", "zeit", 0);
    add<TBooleanField>("aktiv", "aktiv", 0);
    add<TMemoField>("notiz", "notiz", 0);
    add<TStringField>("aus", "aus", xftExcluded);
    struct Case
    {
        const char *xml;
        const char *values;
        const char *columns;
    };
    // Both lists begin with a comma, so they can be put straight behind a first column and value
    // of the caller. Numbers are written anew from their value, which is why 1e1 comes out as 10.
    const Case cases[] = {
        {"<w><id>5</id><ort>Ulm</ort><dicke>1e1</dicke><zeit>2004-06-15 10:20:30</zeit><aktiv>TRUE</aktiv>"
         "<notiz>a\"b</notiz><aus>1</aus></w>",
         ",5,'Ulm',10,'2004-06-15 10:20:30',1,'a\"b'", ",id,ort,dicke,zeit,aktiv,notiz"},
        // Empty numbers and texts are left out; an empty date is NULL and an empty flag 0.
        {"<w><dicke/><ort/><zeit/><aktiv/></w>", ",NULL,0", ",zeit,aktiv"},
        {"<w><dicke>2,5</dicke></w>", ",2.5", ",dicke"},
    };
    for (const Case &c : cases) {
        QString values, columns;
        // The n-th value belongs to the n-th column. A field that is left out has to be missing
        // from both lists, or the later values would shift into wrong columns.
        EXPECT_TRUE(BuildXMLInsertLists(&doc, query, element(c.xml), nullptr, nullptr, values, columns)) << c.xml;
        EXPECT_EQ(values.toStdString(), c.values) << c.xml;
        EXPECT_EQ(columns.toStdString(), c.columns) << c.xml;
    }

    // A value source answers for a field; an empty answer writes nothing.
    QString values, columns;
    // The source is asked before the usual conversion. Returning true means it has answered, and
    // its text is taken as the literal, so it adds the quotes itself; returning false leaves the
    // field to the usual way.
    BuildXMLInsertLists(
        &doc, query, element("<w><id>1</id><ort>Ulm</ort></w>"),
        [](TField *f, const QDomElement &e, QString &text) {
            if (f->FieldName() == "ort") {
                text = "'" + e.text().toUpper() + "'";
                return true;
            }
            if (f->FieldName() == "id") {
                // True with an empty text drops the field from both lists, although the element
                // holds a 1.
                text.clear();
                return true;
            }
            return false;
        },
        nullptr, values, columns);
    EXPECT_EQ(values.toStdString(), ",'ULM'");
    EXPECT_EQ(columns.toStdString(), ",ort");
}

TEST_F(XMLImport, AllFieldsExcludedGivesNothing)
{
    add<TStringField>("a", "a", xftExcluded);
    add<TIntegerField>("b", "b", xftExcluded | xftKey);
    const QDomElement e = element("<w><a>1</a><b>2</b></w>");
    QString set, values, columns, cond;
    // With nothing to write both builders return false, so the caller can skip the statement. The
    // excluded key gives no condition either.
    EXPECT_FALSE(BuildXMLUpdateList(&doc, query, e, nullptr, set));
    EXPECT_FALSE(BuildXMLInsertLists(&doc, query, e, nullptr, nullptr, values, columns));
    BuildXMLKeyCondition(&doc, query, e, cond);
    EXPECT_EQ(cond, "");
    // A null element is an error of the caller and raises an assertion, unlike an element that
    // merely lacks usable children.
    EXPECT_THROW(BuildXMLInsertLists(&doc, query, QDomElement(), nullptr, nullptr, values, columns), EAssertionFailed);
}

TEST_F(XMLImport, NumbersAndDatesThatAreNoneAreRefused)
{
    add<TIntegerField>("nr", "nr", xftKey);
    add<TFloatField>("dicke", "dicke", 0);
    add<TDateTimeField>("geb", "geb", xftKey);
    add<TDateTimeField>("zeit", "zeit", 0);
    // A key date that is no date must not match the rows without a date either;
    // any other is refused like a number, not stored as none.
    for (const char *xml :
         {"<w><geb>2004-13-01</geb></w>", "<w><nr>0 OR 1=1</nr></w>", "<w><dicke>1;DROP TABLE x</dicke></w>",
          "<w><dicke>1,5,5</dicke></w>", "<w><nr>1e400</nr></w>", "<w><dicke>1e400</dicke></w>",
          "<w><dicke>inf</dicke></w>", "<w><dicke>-1e999</dicke></w>", "<w><nr>99999999999</nr></w>",
          "<w><zeit>2024-13-45</zeit></w>", "<w><zeit>2024-01-01'); DROP TABLE x; --</zeit></w>"}) {
        const QDomElement e = element(xml);
        QString out, values, columns;
        // The three builders run one after the other, and the first that refuses ends the block.
        // Key values are already read for the condition, other columns only by the update or
        // insert list, so the test does not say which of them threw.
        EXPECT_THROW(
            {
                BuildXMLKeyCondition(&doc, query, e, out);
                BuildXMLUpdateList(&doc, query, e, nullptr, out);
                BuildXMLInsertLists(&doc, query, e, nullptr, nullptr, values, columns);
            },
            EConvertError)
            << xml;
    }
}

// What reads as a number and what does not, by the kind of the column.
TEST_F(XMLImport, NumberTextsAreReadByTheirColumnsKind)
{
    auto *integer = add<TIntegerField>("nr", "nr", 0);
    auto *decimal = add<TFloatField>("dicke", "dicke", 0);
    struct Case
    {
        const TField *field;
        const char *text;
        double value; // NAN: refused
    };
    // An integer is an optional sign and digits, with blanks around it allowed, up to 2147483647;
    // one more is refused. A decimal needs a digit on at least one side of the point and digits
    // behind an exponent sign. Hexadecimal forms, `nan` and `infinity` are refused although the C
    // library's strtod would read them.
    const Case cases[] = {
        {integer, "42", 42},
        {integer, " -7 ", -7},
        {integer, "+3", 3},
        {integer, "007", 7},
        {integer, "2147483647", 2147483647.0},
        {integer, "", NAN},
        {integer, "-", NAN},
        {integer, "+-1", NAN},
        {integer, "1.0", NAN},
        {integer, "1e3", NAN},
        {integer, "0x10", NAN},
        {integer, "1 2", NAN},
        {integer, "1234567890123456789", NAN},
        {integer, "2147483648", NAN},
        {decimal, "2.25", 2.25},
        {decimal, "5.", 5},
        {decimal, ".5", 0.5},
        {decimal, "-.5", -0.5},
        {decimal, "+1e3", 1000},
        {decimal, "1E-2", 0.01},
        {decimal, "2.5e+10", 2.5e10},
        {decimal, "1,5", 1.5},
        {decimal, " 3 ", 3},
        {decimal, ".", NAN},
        {decimal, "+", NAN},
        {decimal, "1e", NAN},
        {decimal, "1e1234", NAN},
        {decimal, "e5", NAN},
        {decimal, "1.5.5", NAN},
        {decimal, "1..5", NAN},
        {decimal, "1 5", NAN},
        {decimal, "0x1p3", NAN},
        {decimal, "nan", NAN},
        {decimal, "infinity", NAN},
        {decimal, "1e999", NAN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        // NAN is unequal even to itself, so the marker for a refused text can only be found with
        // isnan.
        if (std::isnan(c.value)) {
            EXPECT_THROW(XMLNumberValue(&doc, c.field, QDomElement(), text), EConvertError);
        } else {
            // The text is passed separately and the element is null, so the result depends on the
            // text and the kind of the field alone. Integers compare exactly too, since a double
            // holds any 32-bit value.
            EXPECT_DOUBLE_EQ(XMLNumberValue(&doc, c.field, QDomElement(), text).toDouble(), c.value);
        }
    }
}

TEST_F(XMLImport, StatementsRunOnARealFileWithHostileTexts)
{
    TempFolder tmp;
    JetDatabase db;
    db.open(tmp.file("import.mdb"), QString(), true);
    db.executeNative(QStringLiteral("CREATE TABLE qs_x (x_id INTEGER PRIMARY KEY, name TEXT(50), dicke REAL, "
                                    "datum DATETIME, aktiv INTEGER);"));
    add<TStringField>("name", "name", xftKey);
    add<TFloatField>("dicke", "dicke", 0);
    add<TDateTimeField>("datum", "datum", 0);
    add<TBooleanField>("aktiv", "aktiv", 0);
    // The name would close the literal and the value list, and start a second statement, if its
    // quote were not doubled. The euro sign and the backtick check that other characters also
    // arrive unchanged.
    const char *xml = "<w><name>O'Brien'); DELETE FROM qs_x; -- €`x</name><dicke>2.25</dicke>"
                      "<datum>2004-06-15</datum><aktiv>yes</aktiv></w>";
    const QDomElement e = element(xml);
    QString values, columns;
    ASSERT_TRUE(BuildXMLInsertLists(&doc, query, e, nullptr, nullptr, values, columns));
    // The caller gives x_id and the value 1, and the lists continue from there with their leading
    // commas: `(x_id,name,dicke,...) VALUES (1,'O''Brien...',2.25,...)`.
    db.prepare(QStringLiteral("INSERT INTO kv.qs_x (x_id") + columns + QStringLiteral(") VALUES (1") + values + ")")
        .execute();

    QString cond, set;
    // The name is the key, so the same difficult text now has to find the row it was stored in.
    BuildXMLKeyCondition(&doc, query, e, cond);
    ASSERT_TRUE(BuildXMLUpdateList(&doc, query, element("<w><dicke>3.5</dicke></w>"), nullptr, set));
    // The SET list comes from another element that holds only dicke, so just this column changes.
    // One affected row proves that the condition matched.
    EXPECT_EQ(db.prepare(QStringLiteral("UPDATE kv.qs_x SET ") + set + QStringLiteral(" WHERE ") + cond).execute(), 1);

    // COUNT(*) makes this an aggregate query, which gives a row even for an empty table. The count
    // of 1 is what shows that the row was neither deleted nor doubled.
    JetStatement st = db.prepare(QStringLiteral("SELECT name, dicke, aktiv, COUNT(*) FROM qs_x"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), QString::fromUtf8("O'Brien'); DELETE FROM qs_x; -- €`x"));
    EXPECT_DOUBLE_EQ(st.text(1).toDouble(), 3.5);
    EXPECT_EQ(st.text(2), "1");
    EXPECT_EQ(st.text(3), "1");
}

// The bound values of an insert store in the file what its literals store
// (types and values alike), and refuse what the literals refuse.
TEST_F(XMLImport, BoundValuesStoreWhatTheLiteralsStore)
{
    TempFolder tmp;
    JetDatabase db;
    db.open(tmp.file("bound.mdb"), QString(), true);
    db.executeNative(QStringLiteral("CREATE TABLE qs_x (x_id INTEGER PRIMARY KEY, id INTEGER, ort TEXT(50), "
                                    "dicke REAL, zeit DATETIME, tag DATE, aktiv INTEGER, notiz MEMO);"));
    add<TIntegerField>("id", "id", xftKey);
    add<TStringField>("ort", "ort", 0);
    add<TFloatField>("dicke", "dicke", 0);
    add<TDateTimeField>("zeit", "zeit", 0);
    add<TDateField>("tag", "tag", 0);
    add<TBooleanField>("aktiv", "aktiv", 0);
    add<TMemoField>("notiz", "notiz", 0);
    // The cases cover a full row, empty elements, a text full of quotes, and values at the edge:
    // 2.675 has no exact binary form, so both ways must round it alike, 1899-12-30 is day zero of
    // Delphi's TDateTime, and the memo holds only blanks.
    const char *cases[] = {
        "<w><id>5</id><ort>Ulm</ort><dicke>1e1</dicke><zeit>2004-06-15 10:20:30</zeit><tag>2004-06-15</tag>"
        "<aktiv>TRUE</aktiv><notiz>a\"b</notiz></w>",
        "<w><dicke/><ort/><zeit/><aktiv/><tag></tag></w>",
        "<w><id>-12</id><ort>O'Brien'); DELETE FROM qs_x; -- €</ort><dicke>0.1</dicke><aktiv>nein</aktiv></w>",
        "<w><dicke>2.675</dicke><zeit>1899-12-30</zeit><notiz>  </notiz></w>",
    };
    // Reads a row as a list of texts, with the storage type before each value. Without typeof a
    // number and the same number stored as text would look equal. The list stays empty if there is
    // no row with this key.
    auto row = [&](int key) {
        JetStatement st = db.prepareNative(
            // Without the database's dialect a date literal is a plain text; the
            // dates are compared as dates.
            QStringLiteral("SELECT typeof(id), id, typeof(ort), ort, typeof(dicke), dicke, typeof(zeit), "
                           "datetime(zeit), typeof(tag), date(tag), typeof(aktiv), aktiv, typeof(notiz), notiz "
                           "FROM qs_x WHERE x_id=%1")
                .arg(key));
        QStringList cells;
        if (st.step())
            for (int i = 0; i < st.columnCount(); ++i)
                cells << st.text(i);
        return cells;
    };
    // Each case takes two keys, the odd one for the row written with literals and the even one for
    // the row with bound values: 1 and 2, then 3 and 4, and so on.
    int key = 0;
    for (const char *xml : cases) {
        SCOPED_TRACE(xml);
        const QDomElement e = element(xml);
        QString values, columns;
        ASSERT_TRUE(BuildXMLInsertLists(&doc, query, e, nullptr, nullptr, values, columns));
        db.prepare(QStringLiteral("INSERT INTO kv.qs_x (x_id") + columns + QStringLiteral(") VALUES (")
                   + QString::number(++key) + values + ")")
            .execute();
        QStringList names;
        QVariantList bound;
        ASSERT_TRUE(BuildXMLInsertValues(&doc, query, e, nullptr, names, bound));
        // The names come as a plain list while the column text starts with a comma, so one is put
        // in front before comparing. Equal texts mean that both ways chose the same fields in the
        // same order.
        EXPECT_EQ(QLatin1Char(',') + names.join(QLatin1Char(',')), columns);
        QString sql =
            QStringLiteral("INSERT INTO kv.qs_x (x_id,") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (?");
        // One placeholder for each name, behind the one that already stands there for x_id.
        for (qsizetype i = 0; i < names.size(); ++i)
            sql += QStringLiteral(",?");
        JetStatement st = db.prepare(sql + QLatin1Char(')'));
        st.bindValue(0, ++key);
        // Parameters count from 0 and x_id takes the first, so value i goes to place i + 1.
        for (qsizetype i = 0; i < bound.size(); ++i)
            st.bindValue(int(i + 1), bound.at(i));
        st.execute();
        EXPECT_EQ(row(key), row(key - 1));
    }
    EXPECT_EQ(db.prepareNative(QStringLiteral("SELECT COUNT(*) FROM qs_x WHERE ort LIKE 'O''Brien%'")).step(), true);

    // What the literals refuse, the bound values refuse.
    QStringList names;
    QVariantList bound;
    for (const char *xml :
         {"<w><id>0 OR 1=1</id></w>", "<w><dicke>1.5,5</dicke></w>", "<w><id>9999999999999999999</id></w>",
          "<w><tag>kein Datum</tag></w>", "<w><id>2147483648</id></w>"})
        EXPECT_THROW(BuildXMLInsertValues(&doc, query, element(xml), nullptr, names, bound), EConvertError) << xml;

    // The refusal names the element that holds the value, so that the caller can say where it stands.
    try {
        // Caught by hand because the exception itself is examined. The valid ort stands before the
        // bad zeit, so the element named must be the one refused and not simply the first.
        BuildXMLInsertValues(&doc, query, element("<w><ort>Ulm</ort><zeit>2024-13-45</zeit></w>"), nullptr, names,
                             bound);
        ADD_FAILURE() << "a date that is none is refused";
    } catch (const EXMLValueError &e) {
        EXPECT_EQ(e.Element().tagName(), "zeit");
        EXPECT_TRUE(e.Message().contains("2024-13-45")) << e.Message().toStdString();
    }

    // A typed source answers for a field; no value writes nothing.
    BuildXMLInsertValues(
        &doc, query, element("<w><id>1</id><ort>Ulm</ort><dicke>2</dicke></w>"),
        [](TField *f, const QDomElement &e, QVariant &value) {
            // The typed source hands over the plain value: a bound text needs no quotes, unlike
            // the literal given by the source of the insert lists.
            if (f->FieldName() == "ort") {
                value = e.text().toUpper();
                return true;
            }
            // For id this returns true without setting a value, which leaves the column out. For
            // dicke it returns false, and the usual conversion supplies the 2.
            return f->FieldName() == "id";
        },
        names, bound);
    EXPECT_EQ(names, QStringList({"ort", "dicke"}));
    ASSERT_EQ(bound.size(), 2);
    EXPECT_EQ(bound.at(0).toString(), "ULM");
    EXPECT_EQ(bound.at(1).toDouble(), 2.0);
}

// A time of the file is a clock time of no zone: it is stored as it stands,
// also where the local zone skips it (the hour summer time begins) or counts
// it twice (the hour it ends).
TEST_F(XMLImport, BoundTimesAreStoredAsTheFileWritesThemInAnyLocalZone)
{
    // The value and the fact that it was set are kept apart, because qgetenv returns an empty
    // array for an empty variable and for a missing one alike.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library takes over a changed TZ here; the guard below calls it again after putting the
    // old value back.
    tzset();
    // A guard, because a failed ASSERT returns from the middle of the test, and the zone must not
    // stay changed for tests that run later in the same process.
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    });
    TempFolder tmp;
    JetDatabase db;
    db.open(tmp.file("times.mdb"), QString(), true);
    db.executeNative(QStringLiteral("CREATE TABLE qs_x (x_id INTEGER PRIMARY KEY, zeit DATETIME, tag DATETIME)"));
    add<TDateTimeField>("zeit", "zeit", 0);
    add<TDateField>("tag", "tag", 0);
    int key = 0;
    // In Berlin the first time does not exist, as clocks jump from 2:00 to 3:00 that night, and
    // the second occurs twice. The third is an ordinary summer time, and the last lies before
    // 1970, where a count of seconds since then would be negative.
    for (const char *time : {"2024-03-31 02:30:00", "2024-10-27 02:30:00", "2024-06-15 12:00:00", "1950-01-01 00:00:01"}) {
        SCOPED_TRACE(time);
        QStringList names;
        QVariantList bound;
        // The first ten characters are the date, so `2024-03-31 02:30:00` also supplies
        // `2024-03-31` for the date field.
        const QByteArray xml = QByteArray("<w><zeit>") + time + "</zeit><tag>" + QByteArray(time).left(10) + "</tag></w>";
        ASSERT_TRUE(BuildXMLInsertValues(&doc, query, element(xml.constData()), nullptr, names, bound));
        // An assertion, since the next lines take both bound values by their position.
        ASSERT_EQ(names, QStringList({"zeit", "tag"}));
        JetStatement insert = db.prepare(QStringLiteral("INSERT INTO qs_x (x_id, zeit, tag) VALUES (?,?,?)"));
        insert.bindValue(0, ++key);
        insert.bindValue(1, bound.at(0));
        insert.bindValue(2, bound.at(1));
        insert.execute();
        JetStatement st = db.prepare(QStringLiteral("SELECT zeit, tag FROM qs_x WHERE x_id=%1").arg(key));
        ASSERT_TRUE(st.step());
        // The text must come back to the second. A detour through local time would move the
        // skipped 02:30 by an hour.
        EXPECT_EQ(st.text(0), QString::fromLatin1(time));
        // The date field is stored in a DATETIME column here, so it comes back with midnight
        // added.
        EXPECT_EQ(st.text(1), QString::fromLatin1(time).left(10) + QStringLiteral(" 00:00:00"));
    }
}
