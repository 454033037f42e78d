// The XML document behind the settings file: names, paths, reading,
// writing, and saving with its backup copy.
#include "comXML/utlOpenXML.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Failures are recorded with EXPECT_TRUE because ASSERT_TRUE needs a function without a return
// value; the test goes on after a literal that does not parse.
QDomElement rootOf(QDomDocument &doc, const char *xml)
{
    EXPECT_TRUE(ParseXMLDocument(QByteArray(xml), doc));
    return doc.documentElement();
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
    return f.readAll();
}

// A failed ASSERT_TRUE leaves only this helper, not the test that called it.
void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Writes the low byte first and no byte-order mark: "a" becomes 61 00. A character beyond U+FFFF
// is two code units and so four bytes. Tests that want a mark put FF FE in front themselves.
QByteArray utf16le(const QString &text)
{
    QByteArray b;
    for (QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

} // namespace

// --- names -------------------------------------------------------------------

TEST(XMLNames, EncodeAndDecodeGiveTheNameBack)
{
    struct Case
    {
        QString name;
        QString encoded;
    };
    // The underscore starts an escape and is therefore doubled itself. "_x" takes exactly two hex
    // digits and "_u" exactly four, which keeps the escape apart from what follows: in "a_x20b"
    // the b is a letter of the name although it is a hex digit, and "_x232" is "#" (0x23) followed
    // by "2". A digit is valid inside a name but not at its start, so "1st" only gets an
    // underscore in front.
    const Case cases[] = {
        {"a:b", "a_x3Ab"},
        {"my_name", "my__name"},
        {"1st", "_1st"},
        {"a@b", "a_x40b"},
        {"a\\b", "a_x5Cb"},
        {"Size", "Size"},
        {"a b", "a_x20b"},
        {"-x", "_x2Dx"},
        {"x-y.z", "x-y.z"},
        {"#2", "_x232"},
        {QString::fromUtf8("Größe"), QString::fromUtf8("Größe")},
        {QString::fromUtf8("a→b"), "a_u2192b"},
        // beyond the reader's tables: escaped half by half
        {QString::fromUtf8("x😀"), "x_uD83D_uDE00"},
    };
    for (const Case &c : cases) {
        const QString enc = EncodeXMLName(c.name);
        EXPECT_EQ(enc, c.encoded) << qPrintable(c.name);
        EXPECT_TRUE(IsValidXMLName(enc)) << qPrintable(enc);
        // Decoding has to give the exact name back, or a key written to the file could not be
        // found again under its own name.
        EXPECT_EQ(DecodeXMLName(enc), c.name) << qPrintable(enc);
    }
}

TEST(XMLNames, NamesTheReaderRefusesAreEscapedAndReadBack)
{
    // Allowed by the newer name rules, refused by the reader: escaped, never written as they stand.
    for (const QString &name : {QString::fromUtf8("€"), QString::fromUtf8("Preis€"), QString::fromUtf8("a€b"),
                                QString::fromUtf8("x\u2070y"), QString::fromUtf8("Größe")}) {
        // The last name, "Größe", is the counterpart: its letters are accepted by the reader, so
        // it has to pass without an escape.
        const QString enc = EncodeXMLName(name);
        EXPECT_TRUE(IsValidXMLName(enc)) << qPrintable(enc);
        EXPECT_EQ(DecodeXMLName(enc), name) << qPrintable(enc);
        QDomDocument doc;
        const QString xml = QStringLiteral("<cfg><%1>v</%1></cfg>").arg(enc);
        // The encoded name also goes through the real parser, which ties IsValidXMLName to what
        // the reader accepts.
        EXPECT_TRUE(ParseXMLDocument(xml.toUtf8(), doc)) << qPrintable(xml);
    }
    // The sign is refused at the start and further on, as the two positions follow different rules
    // in XML.
    EXPECT_FALSE(IsValidXMLName(QString::fromUtf8("€")));
    EXPECT_FALSE(IsValidXMLName(QString::fromUtf8("a€")));
    EXPECT_TRUE(IsValidXMLName(QString::fromUtf8("Größe")));
}

TEST(XMLNames, EmptyNameAndStrayUnderscores)
{
    // The empty name is the one that does not come back: "_empty" decodes to "empty".
    EXPECT_EQ(EncodeXMLName(""), "_empty");
    EXPECT_EQ(DecodeXMLName("_empty"), "empty");
    // An underscore that starts no complete escape is dropped and the rest is kept: "q" is no
    // escape letter, and "_x4" has one digit where two are needed. At the very end the underscore
    // stays.
    EXPECT_EQ(DecodeXMLName("a_qb"), "aqb");
    EXPECT_EQ(DecodeXMLName("a_x4"), "ax4");
    EXPECT_EQ(DecodeXMLName("a_"), "a_");
}

TEST(XMLNames, EncodePathEscapesEveryPart)
{
    EXPECT_EQ(EncodeXMLPath(""), "");
    // The parts are trimmed before they are encoded; otherwise the blanks around "a:b" would turn
    // into "_x20".
    EXPECT_EQ(EncodeXMLPath(" Viewer \\ a:b "), "Viewer\\a_x3Ab");
    // Two separators in a row enclose an empty part, which gets the name for empty. An entirely
    // empty path has no parts and stays empty.
    EXPECT_EQ(EncodeXMLPath("a\\\\b"), "a\\_empty\\b");
}

TEST(XMLNames, HelperRoutines)
{
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('c'), 12);
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('g'), -1);
    // The value chooses the form: up to two hex digits use "_x", and 0x2192 needs the four digits
    // of "_u".
    EXPECT_EQ(XMLHexEscape(0x3A), "_x3A");
    EXPECT_EQ(XMLHexEscape(0x2192), "_u2192");
    EXPECT_FALSE(IsValidXMLName(""));
    EXPECT_FALSE(IsValidXMLName("b#2"));
    EXPECT_FALSE(IsValidXMLName("1a"));
    EXPECT_TRUE(IsValidXMLName("a1"));
    struct P
    {
        const char *path;
        bool absolute;
    };
    // Both paths of two characters count as relative, "C:" as well as a backslash with one letter,
    // while the longer path with a leading backslash counts as absolute.
    for (const P &p : {P{"\\x.dtd", true}, P{"C:\\x.dtd", true}, P{"/etc/x", true}, P{"x.dtd", false}, P{"C:", false},
                       P{"\\a", false}})
        EXPECT_EQ(IsAbsolutePathW(p.path), p.absolute) << p.path;
}

// --- paths ---------------------------------------------------------------------

TEST(XMLPaths, ReadSelectsBySegmentSyntax)
{
    QDomDocument doc;
    // The three items differ in id and text, and only the second has a kind, so each selector
    // below can be seen to pick the right one. Size is present but empty, to compare with an
    // attribute that is missing.
    const QDomElement root =
        rootOf(doc, "<cfg>"
                    "<values><Scale/><Name>anna</Name></values>"
                    "<Reports Size=\"\" Mode=\"A4\"/>"
                    "<item id=\"1\">one</item><item id=\"2\" kind=\"x\">two</item><item id=\"3\">three</item>"
                    "</cfg>");
    struct Case
    {
        const char *path;
        bool ok;
        const char *value;
    };
    // A refused read has two forms. If the element is not found, the value keeps its "?"; if the
    // element is there but the attribute is empty or missing, the value becomes empty. An empty
    // element, by contrast, is a successful read of "". The number after "#" counts from 1 among
    // the elements that match the rest of the selector, "=*" takes any value of the attribute, and
    // "!" compares the text. Conditions add up, so "item@id=1!two" finds nothing.
    const Case cases[] = {
        {"values\\Scale", true, ""},
        {"values\\Name", true, "anna"},
        {" values \\ Name ", true, "anna"},
        {"missing\\Scale", false, "?"},
        {"values\\missing", false, "?"},
        {"Reports\\:Size", false, ""},
        {"Reports\\:Mode", true, "A4"},
        {"Reports\\@Mode", true, "A4"},
        {"Reports\\:None", false, ""},
        {"item", true, "one"},
        {"item#2", true, "two"},
        {"item#4", false, "?"},
        {"item@id=3", true, "three"},
        {"item:id=2", true, "two"},
        {"item@kind=*", true, "two"},
        {"item@id=*#3", true, "three"},
        {"item!three", true, "three"},
        {"item@id=1!two", false, "?"},
        {"*", true, ""},
        {"*\\Name", true, "anna"},
        {"..", false, "?"},
        {"values\\\\Name", false, "?"},
    };
    for (const Case &c : cases) {
        // The preset shows whether a failed read touched the variable.
        QString value = "?";
        EXPECT_EQ(ReadXMLPath(root, c.path, value), c.ok) << c.path;
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.path;
    }
    QString own;
    // An empty path means the starting element itself.
    EXPECT_TRUE(ReadXMLPath(root.firstChildElement("item"), "", own));
    EXPECT_EQ(own, "one");
}

TEST(XMLPaths, FindWithoutAndWithCreate)
{
    QDomDocument doc;
    const QDomElement root = rootOf(doc, "<cfg><a><b/></a></cfg>");
    QDomElement found;
    EXPECT_TRUE(FindXMLPath(root, "a\\b", found));
    EXPECT_EQ(found.tagName(), "b");
    // ".." goes back up to the parent, so this ends at a again.
    EXPECT_TRUE(FindXMLPath(root, "a\\b\\..", found));
    EXPECT_EQ(found.tagName(), "a");
    EXPECT_FALSE(FindXMLPath(root, "a\\c", found));
    // A miss clears the result, so the element of the previous call is not mistaken for a find.
    EXPECT_TRUE(found.isNull());

    // An existing path is found but nothing is created: the answer is False.
    const QString before = doc.toString();
    EXPECT_FALSE(FindXMLPath(root, "a\\b", found, ':', true));
    EXPECT_EQ(found.tagName(), "b");
    EXPECT_EQ(doc.toString(), before);

    // With create set, True means that something was made: here c and d are both missing and both
    // are added.
    EXPECT_TRUE(FindXMLPath(root, "a\\c\\d", found, ':', true));
    EXPECT_EQ(found.tagName(), "d");
    EXPECT_EQ(found.parentNode().toElement().tagName(), "c");

    // The attribute selector creates its element with the attribute set.
    EXPECT_TRUE(FindXMLPath(root, "a\\col:name=Width", found, ':', true));
    EXPECT_EQ(found.tagName(), "col");
    EXPECT_EQ(found.attribute("name"), "Width");
    // The repeated call finds the element made before and answers False instead of adding a second
    // one.
    EXPECT_FALSE(FindXMLPath(root, "a\\col:name=Width", found, ':', true));
    // The fourth argument is the sign that introduces an attribute; with "|" the path has to use
    // that sign too.
    EXPECT_TRUE(FindXMLPath(root, "a\\col|name=Height", found, '|', true));
    EXPECT_EQ(found.attribute("name"), "Height");
    // One element for Width and one for Height; the repeated call added none.
    EXPECT_EQ(root.firstChildElement("a").elementsByTagName("col").size(), 2);
}

TEST(XMLPaths, InvalidNamesAreNeverCreated)
{
    QDomDocument doc;
    const QDomElement root = rootOf(doc, "<cfg><a><b>1</b></a></cfg>");
    const QString before = doc.toString();
    QDomElement found;
    // Each path fails for its own reason: a position that does not exist, a name starting with a
    // digit or holding a blank, an empty part, a step up while creating, a bad attribute name. In
    // "a\x\b#2" the part x would be valid and missing, yet it must not be left behind when a later
    // part fails.
    for (const char *path : {"a\\b#2", "a\\x\\b#2", "a\\1st", "a\\x y", "a\\", "a\\x\\..\\y", "a\\c:1=v"}) {
        EXPECT_FALSE(FindXMLPath(root, path, found, ':', true)) << path;
        EXPECT_TRUE(found.isNull()) << path;
        EXPECT_FALSE(WriteXMLPath(root, path, "v")) << path;
        // Compared after each path, so that a half-created branch is reported with the path that
        // caused it.
        EXPECT_EQ(doc.toString(), before) << path;
    }
    EXPECT_FALSE(WriteXMLPath(root, "a\\:bad name", "v"));
    // A lone attribute sign names no attribute at all.
    EXPECT_FALSE(WriteXMLPath(root, ":", "v"));
    // Characters XML cannot carry would make the saved file unreadable.
    EXPECT_FALSE(WriteXMLPath(root, "a\\b", QString("x") + QChar(1)));
    EXPECT_FALSE(WriteXMLPath(root, "a\\:k", QString("x") + QChar(0xFFFF)));
    // Half of a surrogate pair is no character. A complete pair is accepted, as the emoji saved
    // further below shows.
    EXPECT_FALSE(WriteXMLPath(root, "a\\b", QString(QChar(0xD800))));
    EXPECT_EQ(doc.toString(), before);
}

TEST(XMLPaths, WriteTextAndAttributes)
{
    QDomDocument doc;
    const QDomElement root = rootOf(doc, "<cfg><a><b>old<c/></b></a></cfg>");
    EXPECT_TRUE(WriteXMLPath(root, "a\\b", "new"));
    QString v;
    EXPECT_TRUE(ReadXMLPath(root, "a\\b", v));
    EXPECT_EQ(v, "new");
    // Writing text replaces the whole content of the element, so the child c is gone along with
    // the old text.
    EXPECT_TRUE(root.firstChildElement("a").firstChildElement("b").firstChildElement().isNull());

    // Writing creates the missing element and the attribute in one call.
    EXPECT_TRUE(WriteXMLPath(root, "Reports\\:Size", "12"));
    EXPECT_EQ(root.firstChildElement("Reports").attribute("Size"), "12");
    EXPECT_TRUE(WriteXMLPath(root, "Reports\\@Mode", "A4"));
    EXPECT_EQ(root.firstChildElement("Reports").attribute("Mode"), "A4");
    // Without an element part the attribute belongs to the starting element.
    EXPECT_TRUE(WriteXMLPath(root, ":version", "2"));
    EXPECT_EQ(root.attribute("version"), "2");
    // The value is passed as plain text; a caller must not escape markup characters itself, or the
    // escapes would become part of the value.
    EXPECT_TRUE(WriteXMLPath(root, "x\\y", "<&\"'>"));
    EXPECT_TRUE(ReadXMLPath(root, "x\\y", v));
    EXPECT_EQ(v, "<&\"'>");
}

TEST(XMLPaths, ElementTextStopsAtOtherNodes)
{
    QDomDocument doc;
    QDomElement root = rootOf(doc, "<r><a>one<!--c-->two</a></r>");
    // The comment splits the text into two nodes, and reading stops at the first node that is not
    // text.
    EXPECT_EQ(GetElementText(root.firstChildElement("a")), "one");
    QDomElement e = doc.createElement("e");
    e.appendChild(doc.createTextNode("x"));
    // The five predefined entities are added as reference nodes by hand, because a parser usually
    // delivers the characters themselves. Each must be read as its character without ending the
    // text.
    for (const char *name : {"lt", "gt", "amp", "apos", "quot"})
        e.appendChild(doc.createEntityReference(name));
    e.appendChild(doc.createElement("stop"));
    e.appendChild(doc.createTextNode("after"));
    EXPECT_EQ(GetElementTextW(e), "x<>&'\"");
}

// --- parsing -----------------------------------------------------------------------

TEST(XMLParsing, ExternalEntitiesAndDTDsAreNeverLoaded)
{
    TempFolder tmp;
    writeBytes(tmp.file("secret.txt"), "SECRET");
    // The DTD would leave a trace in two ways if it were loaded: through the entity e and through
    // a default value for the attribute k.
    writeBytes(tmp.file("evil.dtd"), "<!ENTITY e SYSTEM \"secret.txt\"><!ATTLIST a k CDATA \"SECRET\">");
    const QString abs = tmp.file("secret.txt");
    // Four ways to reach another file: an entity with a relative path, one with an absolute file
    // URL, an external DTD, and a parameter entity that pulls the DTD in.
    const QByteArray docs[] = {
        "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"secret.txt\">]><r><a>x&xxe;y</a></r>",
        QByteArray("<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file://") + abs.toUtf8() + "\">]><r><a>x&xxe;y</a></r>",
        "<!DOCTYPE r SYSTEM \"evil.dtd\"><r><a>xy</a></r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"evil.dtd\"> %p;]><r><a>xy</a></r>",
    };
    for (const QByteArray &xml : docs) {
        const QString file = tmp.file("doc.xml");
        writeBytes(file, xml);
        TutlOpenXML x;
        ASSERT_TRUE(x.OpenFile(file, "de", "")) << xml.constData();
        QString v;
        EXPECT_TRUE(x.ReadValue("a", v));
        // A reference to an external entity is dropped and the text around it joined: "x&xxe;y"
        // reads as "xy". The document as a whole is still accepted.
        EXPECT_EQ(v, "xy") << xml.constData();
        QString attr;
        EXPECT_FALSE(x.ReadValue("a\\:k", attr));
        // The whole document is searched, since the content could also turn up outside the element
        // that was read.
        EXPECT_FALSE(x.Document().toString().contains("SECRET"));
    }
}

TEST(XMLParsing, InternalEntitiesWhitespaceAndEncodings)
{
    QDomDocument doc;
    QDomElement root =
        rootOf(doc, "<!DOCTYPE r [<!ENTITY co \"Firma\">]>\n<r>\n  <a>&co; &amp; Co</a>\n  <b> </b>\n</r>\n");
    QString v;
    EXPECT_TRUE(ReadXMLPath(root, "a", v));
    EXPECT_EQ(v, "Firma & Co");
    // A blank that is the only content of an element is a value and is kept, unlike the line
    // breaks and indents between elements.
    EXPECT_TRUE(ReadXMLPath(root, "b", v));
    EXPECT_EQ(v, " ");
    EXPECT_TRUE(root.firstChild().isElement()) << "layout whitespace is dropped";

    const QString text = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><a>Größe</a></r>");
    // The declaration has to name the encoding of the bytes, so the UTF-8 variant gets its own.
    const QByteArray utf8 = QString(text).replace("UTF-16", "UTF-8").toUtf8();
    // UTF-16 is recognised with and without a byte-order mark.
    for (const QByteArray &bytes : {utf16le(text), QByteArray("\xFF\xFE") + utf16le(text), utf8}) {
        QDomDocument d;
        QString value;
        ASSERT_TRUE(ParseXMLDocument(bytes, d));
        EXPECT_TRUE(ReadXMLPath(d.documentElement(), "a", value));
        EXPECT_EQ(value, QString::fromUtf8("Größe"));
    }
    QDomDocument bad;
    QString error;
    EXPECT_FALSE(ParseXMLDocument("<r><a></r>", bad, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ParseXMLDocument("", bad));
    // An entity that was not declared is an error, whereas a declared external one is only left
    // out.
    EXPECT_FALSE(ParseXMLDocument("<r>&undeclared;</r>", bad));
}

TEST(XMLParsing, DocumentsBeyondTheBoundsAreRefusedWithLineAndColumn)
{
    // A short document can expand to a very long text: 9000 references of three bytes each stand
    // for 36 million characters.
    const QByteArray entity = "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'a') + "\">]>\n";
    // The root counts as a level, so nested(256) is one r with 255 elements a inside.
    auto nested = [](int depth) { return QByteArray("<r>\n") + QByteArray("<a>").repeated(depth - 1) + "x" +
                                         QByteArray("</a>").repeated(depth - 1) + "</r>"; };
    struct Case
    {
        const char *name;
        QByteArray xml;
        bool accepted;
        const char *says;
    };
    // Each bound is met with its own message. 10001 references are one more than allowed, while
    // 9000 stay below that count and fail by the length of the text alone.
    const Case cases[] = {
        {"entities used within the bound", entity + "<r>" + QByteArray("&e;").repeated(100) + "</r>", true, ""},
        {"entities used beyond the bound", entity + "<r>" + QByteArray("&e;").repeated(10001) + "</r>", false,
         "more than 10000 times"},
        {"text beyond the bound", entity + "<r>" + QByteArray("&e;").repeated(9000) + "</r>", false,
         "characters of text"},
        {"nesting within the bound", nested(kMaxXMLDepth), true, ""},
        {"nesting beyond the bound", nested(kMaxXMLDepth + 1), false, "nested deeper than 256"},
        {"malformed", "<r>\n  <a>\n</r>", false, "line 3, column"},
    };
    for (const Case &c : cases) {
        QDomDocument doc;
        QString error;
        EXPECT_EQ(ParseXMLDocument(c.xml, doc, &error), c.accepted) << c.name;
        // An empty expectation is contained in any message, so accepted cases pass here.
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << c.name << ": " << error.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(error.contains(QLatin1String("line "))) << c.name;
            // A refused document leaves no partial tree that a caller could go on using.
            EXPECT_TRUE(doc.documentElement().isNull()) << c.name;
        }
    }
    // A text joined from many expanded entities is whole.
    QDomDocument doc;
    ASSERT_TRUE(ParseXMLDocument(entity + "<r>x" + QByteArray("&e;").repeated(50) + "y</r>", doc));
    // The x and the y plus 50 times 4000 characters: 200002.
    EXPECT_EQ(doc.documentElement().text().size(), 2 + 50 * 4000);
}

TEST(XMLParsing, TheLineOfAnElementIsFoundAgainInTheText)
{
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<r>\n <a/>\n <b>\n  <c>1</c>\n </b>\n <c>2</c>\n</r>\n";
    QDomDocument doc;
    ASSERT_TRUE(ParseXMLDocument(xml, doc));
    const QDomElement r = doc.documentElement();
    EXPECT_EQ(XMLElementLine(xml, r), 2);
    EXPECT_EQ(XMLElementLine(xml, r.firstChildElement("b").firstChildElement("c")), 5);
    EXPECT_EQ(XMLElementLine(xml, r.lastChildElement("c")), 7);
    // Lines count from 1, so 0 is free to mean that there is no such element.
    EXPECT_EQ(XMLElementLine(xml, QDomElement()), 0);
}

TEST(XMLParsing, LoadFromStream)
{
    TutlOpenXML x;
    QBuffer good;
    good.setData("<t><k>v</k></t>");
    // The buffer is handed over without having been opened by the test.
    EXPECT_TRUE(x.LoadFromStream(&good));
    QString v;
    EXPECT_TRUE(x.ReadValue("k", v));
    EXPECT_EQ(v, "v");
    QBuffer bad;
    bad.setData("<t>");
    // A failed load also discards the document loaded before. Reads and writes then answer False
    // instead of working on the old content.
    EXPECT_FALSE(x.LoadFromStream(&bad));
    EXPECT_FALSE(x.HasDocument());
    EXPECT_FALSE(x.ReadValue("k", v));
    QDomElement e;
    EXPECT_FALSE(x.GetDocumentElement(e));
    EXPECT_FALSE(x.WriteValue("k", "v"));
}

TEST(XMLParsing, LoadTextFileW)
{
    TempFolder tmp;
    QString text;
    writeBytes(tmp.file("w.txt"), QByteArray("\xFF\xFE") + utf16le("ab"));
    ASSERT_TRUE(LoadTextFileW(tmp.file("w.txt"), text));
    // The byte-order mark stays in the text as its first character; a caller that does not want it
    // has to remove it.
    EXPECT_EQ(text, QString(QChar(0xFEFF)) + "ab");
    // Without a mark the bytes are read as 8-bit text. E4 alone is not valid UTF-8 and still has
    // to give "ä".
    writeBytes(tmp.file("a.txt"), "a\xE4");
    ASSERT_TRUE(LoadTextFileW(tmp.file("a.txt"), text));
    EXPECT_EQ(text, QString::fromUtf8("aä"));
    EXPECT_FALSE(LoadTextFileW(tmp.file("missing.txt"), text));
}

// --- open and save -------------------------------------------------------------------

class XMLSaving : public ::testing::Test
{
protected:
    // Declared first because members are initialised in this order and the two paths below call
    // tmp.file.
    TempFolder tmp;
    QString file = tmp.file("x.cfg.xml");
    // The tilde goes in front of the last extension, so the backup keeps the ending ".xml".
    QString backup = tmp.file("x.cfg~.xml");
};

TEST_F(XMLSaving, MissingOrUnreadableFileGivesNewDocument)
{
    TutlOpenXML none;
    // Without a root name no new document can be made for a missing file. Tests that pass "cfg"
    // get one instead.
    EXPECT_FALSE(none.OpenFile(file, "de", ""));
    EXPECT_FALSE(none.HasDocument());

    writeBytes(file, "not xml at all");
    TutlOpenXML x;
    ASSERT_TRUE(x.OpenFile(file, "de", "cfg"));
    EXPECT_TRUE(x.IsNew());
    // A new document counts as changed, which is why the plain Save(0) below writes it.
    EXPECT_TRUE(x.Modified());
    EXPECT_EQ(x.FileName(), file);
    EXPECT_EQ(x.Language(), "de");
    QDomElement root;
    ASSERT_TRUE(x.GetDocumentElement(root));
    EXPECT_EQ(root.tagName(), "cfg");
    // kept aside under a name the backup rotation never touches
    EXPECT_EQ(x.DamagedFileName(), file + ".damaged");
    EXPECT_EQ(readAll(file + ".damaged"), "not xml at all");
    ASSERT_TRUE(x.Save(0));
    TutlOpenXML again;
    ASSERT_TRUE(again.OpenFile(file, "de", "cfg"));
    EXPECT_FALSE(again.IsNew());
    EXPECT_TRUE(again.DamagedFileName().isEmpty());
    // Two saves are needed: the first moves the repaired file to the backup, the second replaces
    // that backup. A damaged copy kept under the backup name would be lost by then.
    ASSERT_TRUE(again.Save(xsfAlways));
    ASSERT_TRUE(again.Save(xsfAlways));
    EXPECT_EQ(readAll(file + ".damaged"), "not xml at all") << "still there after two saves";
}

TEST_F(XMLSaving, UTF16SaveWithBackupAndReopen)
{
    {
        TutlOpenXML x;
        ASSERT_TRUE(x.OpenFile(file, "de", "cfg"));
        ASSERT_TRUE(x.WriteValue("values\\Name", QString::fromUtf8("Jürgen")));
        ASSERT_TRUE(x.Save(xsfUTF16 | xsfAlways));
    }
    const QByteArray first = readAll(file);
    ASSERT_GE(first.size(), 4);
    // The length is given explicitly, since the literal holds zero bytes and would otherwise end
    // after "<".
    EXPECT_EQ(first.left(4), QByteArray("<\0?\0", 4)) << "UTF-16 code units without a byte-order mark";
    // The first save found no earlier file, so there was nothing to back up.
    EXPECT_FALSE(QFile::exists(backup));
    {
        TutlOpenXML x;
        ASSERT_TRUE(x.OpenFile(file, "de", "cfg"));
        EXPECT_FALSE(x.IsNew());
        QString v;
        ASSERT_TRUE(x.ReadValue("values\\Name", v));
        EXPECT_EQ(v, QString::fromUtf8("Jürgen"));
        ASSERT_TRUE(x.WriteValue("values\\Name", "Eva"));
        ASSERT_TRUE(x.Save(xsfUTF16 | xsfAlways));
    }
    // The backup must be the earlier file byte for byte, not the old content written anew.
    EXPECT_EQ(readAll(backup), first) << "the previous content is the backup";
    TutlOpenXML x;
    ASSERT_TRUE(x.OpenFile(file, "de", "cfg"));
    QString v;
    ASSERT_TRUE(x.ReadValue("values\\Name", v));
    EXPECT_EQ(v, "Eva");
}

TEST_F(XMLSaving, EightBitSaveAndWhitespaceValues)
{
    TutlOpenXML x;
    ASSERT_TRUE(x.OpenFile(file, "de", "cfg"));
    // A value of a single blank looks like layout and must still survive the round trip.
    ASSERT_TRUE(x.WriteValue("a\\b", " "));
    ASSERT_TRUE(x.WriteValue("a\\c", "\t two words \n"));
    // XML readers turn a raw CR LF into LF, and in attributes tabs and line breaks into blanks.
    // Getting these values back unchanged means that the writer has to escape them.
    ASSERT_TRUE(x.WriteValue("a\\d", QString::fromUtf8("line 1\r\nline 2 😀")));
    ASSERT_TRUE(x.WriteValue("a\\:k", "tab\there\r\n"));
    ASSERT_TRUE(x.Save(0));
    EXPECT_TRUE(readAll(file).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    TutlOpenXML y;
    ASSERT_TRUE(y.OpenFile(file, "de", "cfg"));
    QString v;
    ASSERT_TRUE(y.ReadValue("a\\b", v));
    EXPECT_EQ(v, " ");
    ASSERT_TRUE(y.ReadValue("a\\c", v));
    EXPECT_EQ(v, "\t two words \n");
    ASSERT_TRUE(y.ReadValue("a\\d", v));
    EXPECT_EQ(v, QString::fromUtf8("line 1\r\nline 2 😀"));
    ASSERT_TRUE(y.ReadValue("a\\:k", v));
    EXPECT_EQ(v, "tab\there\r\n");
}

TEST_F(XMLSaving, SaveWritesOnlyWhenChangedOrAsked)
{
    writeBytes(file, "<cfg/>");
    TutlOpenXML x;
    ASSERT_TRUE(x.OpenFile(file, "de", "cfg"));
    // Changing the file behind the reader's back makes an unwanted write visible: Save(0) on an
    // unchanged document answers True and leaves the file alone.
    writeBytes(file, "<cfg>changed elsewhere</cfg>");
    EXPECT_TRUE(x.Save(0));
    EXPECT_EQ(readAll(file), "<cfg>changed elsewhere</cfg>");
    QDomElement e;
    // An element created while searching counts as a change, just like a written value.
    EXPECT_TRUE(x.FindElement("new", e, ':', true));
    EXPECT_TRUE(x.Modified());
    EXPECT_TRUE(x.Save(0));
    EXPECT_FALSE(x.Modified());
    EXPECT_TRUE(readAll(file).contains("<new/>"));
    // Even a forced save is refused for a name without an extension.
    EXPECT_FALSE(x.Save(xsfAlways, tmp.file("noextension")));
}

TEST_F(XMLSaving, InterruptedSaveLeavesTheOldFile)
{
    writeBytes(file, "<cfg><v>old</v></cfg>");
    TutlOpenXML x;
    ASSERT_TRUE(x.OpenFile(file, "de", "cfg"));
    ASSERT_TRUE(x.WriteValue("v", "new"));
    // The hook runs before the old file is replaced, and False makes the save fail at that point.
    TutlOpenXML::SetBeforeReplaceHook([](const QString &) { return false; });
    EXPECT_FALSE(x.Save(xsfUTF16 | xsfAlways));
    // The hook is shared by all readers; left in place, it would stop the saves of later tests.
    TutlOpenXML::SetBeforeReplaceHook(nullptr);
    EXPECT_EQ(readAll(file), "<cfg><v>old</v></cfg>");
    // Hidden files are counted too, so a leftover whose name starts with a dot would show.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file is left";
    // After the failure the same object still holds the new value and can be saved again.
    EXPECT_TRUE(x.Save(xsfUTF16 | xsfAlways));
    TutlOpenXML y;
    ASSERT_TRUE(y.OpenFile(file, "de", "cfg"));
    QString v;
    ASSERT_TRUE(y.ReadValue("v", v));
    EXPECT_EQ(v, "new");
}

TEST_F(XMLSaving, AutomaticSaveWhenDestroyed)
{
    {
        // The inner block ends the reader's life before the checks, so the file can only come from
        // its destructor.
        TutlOpenXML x;
        ASSERT_TRUE(x.OpenFile(file, "de", "cfg"));
        x.SetAutoSaveFlags(xsfAutoSave);
        QDomElement e;
        ASSERT_TRUE(x.FindElement("a", e, ':', true));
    }
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(readAll(file).contains("<a/>"));
}
