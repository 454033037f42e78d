// The XML description tree and its generator: DTD, CSS and XSL texts of a
// small tree, the label/value tables of a page, heading escapes, and reading
// a DTD back into a data set's field list.
#include "comXML/utlXMLclasses.h"
#include "platform/data/DB.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A welder record with an ID attribute and two child elements, and below it
// the certificates with a required attribute and a hidden column.
struct Tree
{
    // The fields and data sets are made before the nodes, because each FieldList holds plain
    // pointers to fields that must exist already. No data set is opened and no row is filled in:
    // the generators tested with this tree work from names, labels, field types and Tag bits.
    Tree()
    {
        welders = new TDataSet(&owner);
        certs = new TDataSet(&owner);
        id = field<TIntegerField>(welders, "persn_id", "Nr.", xftID);
        name = field<TStringField>(welders, "name", "Name & Vorname", 0);
        born = field<TDateField>(welders, "geburtsdatum", "Geburtsdatum", 0);
        certNo = field<TStringField>(certs, "zeugnis_nr", "Zeugnis", xftAttribute | xftRequired);
        valid = field<TDateTimeField>(certs, "gueltig_bis", "Gültig bis", 0);
        thick = field<TFloatField>(certs, "dicke", "Dicke €", 0);
        hidden = field<TBooleanField>(certs, "archiv", "Archiv", xftHidden);

        doc = std::make_unique<TXMLDocClass>(4, QStringLiteral("!WeldData"), QStringLiteral("weld_data"),
                                             QStringLiteral("weld-cert-data"), nullptr);
        // The first argument places a node in the tree: welder hangs below the document and cert
        // below welder. This nesting is what turns up later as `welder*` and `cert*` in the DTD.
        welder = new TXMLDataSetClass(doc.get(), QStringLiteral("welder"), welders);
        // The order of this list is the order of the generated elements and columns, so the exact
        // texts expected below depend on it.
        welder->FieldList = {id, name, born};
        cert = new TXMLDataSetClass(welder, QStringLiteral("cert"), certs);
        cert->FieldList = {certNo, valid, thick, hidden};
    }
    template <class F> F *field(TDataSet *ds, const char *name, const char *label, int tag)
    {
        auto *f = new F(&owner);
        // Names and labels are decoded as UTF-8 because the labels hold characters such as the
        // umlaut and the euro sign, which the escape checks rely on.
        f->SetFieldName(QString::fromUtf8(name));
        f->SetDisplayLabel(QString::fromUtf8(label));
        f->SetTag(tag);
        f->SetDataSet(ds);
        return f;
    }

    // Declared ahead of doc and so destroyed after it: members go in reverse order, and whatever
    // hangs on owner outlives the document whose nodes point at it.
    QObject owner;
    TDataSet *welders, *certs;
    TField *id, *name, *born, *certNo, *valid, *thick, *hidden;
    std::unique_ptr<TXMLDocClass> doc;
    TXMLDataSetClass *welder, *cert;
};

// Tells whether the text parses to its end as XML. It does not compare the text with a DTD, but an
// entity that is not declared counts as an error. The error text is written only on failure and
// may be left out.
bool wellFormed(const QString &text, QString *error = nullptr)
{
    QXmlStreamReader r(text);
    // The reader reports atEnd() after an error too, so the loop also ends on broken input.
    while (!r.atEnd())
        r.readNext();
    if (r.hasError() && error)
        *error = r.errorString() + QStringLiteral(" at line ") + QString::number(r.lineNumber());
    return !r.hasError();
}

} // namespace

TEST(XMLDocClass, CreateSetsNamesFilesAndDefaults)
{
    // The leading exclamation mark does not become part of the base name: `!WeldData` gives
    // `WeldData`. The XSL and DTD file names follow that base name, while the CSS file takes its
    // name from the third argument.
    TXMLDocClass doc(4, QStringLiteral("!WeldData"), QStringLiteral("weld_data"), QStringLiteral("d"), nullptr);
    EXPECT_EQ(doc.BaseName, "WeldData");
    EXPECT_EQ(doc.XslFile, "WeldData.xsl");
    EXPECT_EQ(doc.DtdFile, "WeldData.dtd");
    EXPECT_EQ(doc.CssFile, "weld_data.css");
    EXPECT_EQ(doc.Encoding, "ISO-8859-1");
    EXPECT_EQ(doc.Options, 4);
    EXPECT_TRUE(doc.XslProlog.contains("http://www.w3.org/TR/WD-xsl"));
    EXPECT_TRUE(doc.HeaderImage.contains("vorlane.jpg"));

    // A long name is cut at 100 characters, here from 120.
    TXMLDocClass longName(0, QString(120, QLatin1Char('a')), QStringLiteral("s"), QString(), nullptr);
    EXPECT_EQ(longName.BaseName.size(), 100);
}

TEST(XMLDocClass, DTDOfTheTree)
{
    Tree t;
    QString dtd;
    t.doc->GetDTD(dtd, true);
    // The Tag bits decide where a field lands: xftID makes an ID attribute, xftAttribute with
    // xftRequired a required CDATA attribute, and the others become child elements in list order,
    // followed by the child nodes with a star. The hidden archiv is still declared, since hiding
    // concerns the page and not the data.
    EXPECT_EQ(dtd.toStdString(), "<!ELEMENT WeldData (welder*)>\r\n"
                                 "<!--//kvc::TXMLDataSetClass: welder-->\r\n"
                                 "<!ELEMENT welder (name,geburtsdatum,cert*)>\r\n"
                                 "<!ATTLIST welder persn_id ID #REQUIRED >\r\n"
                                 "<!--//kvc::TXMLDataSetClass: cert-->\r\n"
                                 "<!ELEMENT cert (gueltig_bis,dicke,archiv)>\r\n"
                                 "<!ATTLIST cert zeugnis_nr CDATA #REQUIRED >\r\n");

    // Bit 6 of the document: no DTD for the children.
    t.doc->Options |= 0x40;
    // The string still holds the first text, and the exact comparison shows that the call replaces
    // it. The element line goes on naming `welder*`; just the blocks of the nodes below are gone.
    t.doc->GetDTD(dtd, true);
    EXPECT_EQ(dtd.toStdString(), "<!ELEMENT WeldData (welder*)>\r\n");
}

TEST(XMLDocClass, DataSetWithoutFieldsHasTextContent)
{
    TXMLDocClass doc(0, QStringLiteral("D"), QStringLiteral("s"), QString(), nullptr);
    QObject owner;
    // The node gets neither fields nor children. A DTD element still needs a content model, so it
    // is declared as plain text.
    auto *node = new TXMLDataSetClass(&doc, QStringLiteral("empty"), new TDataSet(&owner));
    QString dtd;
    node->GetDTD(dtd, true);
    EXPECT_EQ(dtd.toStdString(), "<!ELEMENT empty (#PCDATA)>\r\n");
}

TEST(XMLDocClass, TextEventsAddAtTheirPlaces)
{
    Tree t;
    std::vector<int> positions;
    t.cert->OnText = [&](TXMLWithChildrenClass *, int zero, int position, QString &text) {
        EXPECT_EQ(zero, 0);
        // The handler runs at each place where text may be added, and what it appends lands there
        // unchanged. That is why `,extra` brings its own comma: it goes straight behind the last
        // name in the content list.
        positions.push_back(position);
        if (position == xtpDTDContent)
            text += QStringLiteral(",extra");
    };
    QString dtd;
    t.cert->GetDTD(dtd, true);
    EXPECT_TRUE(dtd.startsWith("<!ELEMENT cert (gueltig_bis,dicke,archiv,extra)>"));
    QString css;
    t.cert->GetCSS(css, true);
    QString xsl;
    t.cert->GetXSL(xsl);
    // The order is part of the check: two calls come from GetDTD, one from GetCSS and three from
    // GetXSL. A new place, or a call made twice, changes this list.
    EXPECT_EQ(positions, (std::vector<int>{xtpDTDContent, xtpDTDAfterElement, xtpCSSAfterRules, xtpHeadEnd,
                                           xtpBodyStart, xtpBodyEnd}));
}

TEST(XMLDocClass, CSSRulesWithTheirColoursAndTexts)
{
    Tree t;
    QString css;
    t.doc->GetCSS(css, true);
    const QStringList lines = css.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 + 5); // body and list table, then the child's heading and four cell rules
    // Asked for its rules, the document writes body and table for itself, and heading and cells
    // under the class prefix of its child welder. Rules for cert appear only when welder is asked,
    // further down.
    EXPECT_EQ(lines[0].toStdString(),
              "body.WeldData-body {background-color:\"#90a0c0\";font-size:10pt;font-family:\"arial\"}");
    EXPECT_EQ(lines[1].toStdString(),
              "table.WeldData-table {background-color:\"#8090b0\";font-size:10pt;font-family:\"arial\"}");
    EXPECT_EQ(lines[2].toStdString(),
              "th.welder-th {color:\"#ffffff\";background-color:\"#7080a0\";font-size:9pt;font-weight:normal;"
              "border-width=\"7\";border-color:\"green\"}");
    EXPECT_EQ(lines[3].toStdString(),
              "td.welder-int {color:\"#000000\";background-color:\"#b0c0d8\";font-size:9pt;text-align:\"right\";"
              "padding-left=\"4pt\";padding-right=\"4pt\"}");
    EXPECT_TRUE(lines[6].startsWith("td.welder-str {"));

    t.welder->GetCSS(css, true);
    EXPECT_TRUE(
        css.contains("td.welder-val {color:\"#008000\";background-color:\"#90a0c0\";font-family:\"helvetica\""));
    EXPECT_TRUE(css.contains("th.cert-th {"));
    // A colour is kept the platform's way round (BGR) and written as RGB.
    t.welder->Css().Colors[TXMLCss::cssBody] = 0x0000ff; // red
    t.welder->GetCSS(css, true);
    // 0x0000ff has only its lowest byte set, which is red in BGR order. Written as RGB it becomes
    // ff0000.
    EXPECT_TRUE(css.startsWith("body.welder-body {background-color:\"#ff0000\""));
    EXPECT_EQ(TXMLCss::ColorName(4), QString::fromUtf8("Schriftfarbe für Datenfelder im Kopf"));
}

TEST(XMLDocClass, StylesheetsAreWellFormedAndListTheShownColumns)
{
    Tree t;
    QString xsl, error;
    t.doc->GetXSL(xsl);
    // An assertion, because searching a broken text for fragments would say little. Both the
    // parser's message and the whole text are printed on failure.
    ASSERT_TRUE(wellFormed(xsl, &error)) << error.toStdString() << "\n" << xsl.toStdString();
    EXPECT_TRUE(xsl.contains("<title>test KVC</title>"));
    EXPECT_TRUE(xsl.contains("href=\"weld_data.css\""));
    EXPECT_TRUE(xsl.contains("<body class=\"WeldData-body\">"));
    // The ID is no column; the heading's ampersand is escaped.
    EXPECT_FALSE(xsl.contains(">Nr.<"));
    EXPECT_TRUE(xsl.contains("<th class=\"welder-th\">Name &#x26; Vorname</th>"));
    // The cell class follows the kind of the field: a date gets `-std`, a string `-str` and a
    // number `-int`, as the certificate columns below show.
    EXPECT_TRUE(xsl.contains("<td class=\"welder-std\"><xsl:value-of select=\"geburtsdatum\"/></td>"));

    t.welder->Navigation = true;
    // Asked directly, the node makes a page of its own, titled with its own name instead of the
    // document's title. The earlier text in xsl is replaced; two stylesheets in one string would
    // not be well-formed.
    t.welder->GetXSL(xsl);
    ASSERT_TRUE(wellFormed(xsl, &error)) << error.toStdString() << "\n" << xsl.toStdString();
    EXPECT_TRUE(xsl.contains("<title>welder</title>"));
    EXPECT_TRUE(xsl.contains("goprev.gif"));
    EXPECT_TRUE(xsl.contains("<xsl:value-of select=\"//kvcnextdoc\"/>"));
    // The certificates' columns: attribute, kinds, hidden left out, € as its code point.
    EXPECT_TRUE(xsl.contains("<th class=\"cert-th\">Dicke &#x20AC;</th>"));
    // The certificate number is an attribute, so its select path needs the at sign; child elements
    // are selected by their bare name.
    EXPECT_TRUE(xsl.contains("<td class=\"cert-str\"><xsl:value-of select=\"@zeugnis_nr\"/></td>"));
    EXPECT_TRUE(xsl.contains("<td class=\"cert-int\"><xsl:value-of select=\"dicke\"/></td>"));
    EXPECT_FALSE(xsl.contains("archiv"));
    EXPECT_TRUE(xsl.contains("<xsl:template match=\"welder\">"));
}

TEST(XMLDocClass, PagesSplitMoreThanFourFieldsIntoTwoTables)
{
    struct Case
    {
        int fields;
        int tables;
        int rows;
    };
    // Up to four fields share one table. Five are split 3 and 2, and the shorter table is filled
    // up with an empty row, so 3 + 3 = 6 rows are counted; six fields split evenly into the same 6
    // rows.
    for (const Case c : {Case{4, 1, 4}, Case{5, 2, 6}, Case{6, 2, 6}}) {
        QObject owner;
        auto *ds = new TDataSet(&owner);
        TXMLDocClass doc(0, QStringLiteral("D"), QStringLiteral("s"), QString(), nullptr);
        auto *node = new TXMLDataSetClass(&doc, QStringLiteral("n"), ds);
        // FieldList is filled by hand: joining the data set alone is not what the tests rely on to
        // make a field a column.
        for (int i = 0; i < c.fields; ++i) {
            auto *f = new TStringField(&owner);
            f->SetFieldName(QStringLiteral("f%1").arg(i));
            f->SetDataSet(ds);
            node->FieldList.push_back(f);
        }
        QString xsl;
        node->GetXSL(xsl);
        ASSERT_TRUE(wellFormed(xsl)) << xsl.toStdString();
        EXPECT_EQ(xsl.count("<table class=\"n-data\">"), c.tables) << c.fields;
        EXPECT_EQ(xsl.count("<td class=\"n-param\">"), c.rows) << c.fields;
        if (c.fields == 5) {
            // The first table holds the larger half; the second gets the empty row.
            const qsizetype second =
                xsl.indexOf("<table class=\"n-data\">", xsl.indexOf("<table class=\"n-data\">") + 1);
            // `second` is searched from one character behind the first table's start, so
            // everything left of it belongs to the first table: three of the five fields.
            EXPECT_EQ(xsl.left(second).count("<td class=\"n-param\">"), 3);
            // XML itself does not define nbsp, so the stylesheet has to declare it, or the check
            // for well-formed text above would fail.
            EXPECT_TRUE(xsl.mid(second).contains("<td class=\"n-param\">&nbsp;</td>"));
        }
    }
}

TEST(XMLDocClass, HeadingEscapes)
{
    // Letters, digits, blanks and the few signs shown here pass unchanged. The other characters
    // tested below become hexadecimal references of their code point, even the ampersand, which is
    // 0x26.
    EXPECT_EQ(XMLEscapeHeading(QStringLiteral("A-Z 0_9 (x) %")), "A-Z 0_9 (x) %");
    EXPECT_EQ(XMLEscapeHeading(QStringLiteral("a&b")), "a&#x26;b");
    EXPECT_EQ(XMLEscapeHeading(QStringLiteral("<")), "&#x3C;");
    EXPECT_EQ(XMLEscapeHeading(QString::fromUtf8("Größe")), "Gr&#xF6;&#xDF;e");
    EXPECT_EQ(XMLEscapeHeading(QString::fromUtf8("€")), "&#x20AC;");
    // This character takes two UTF-16 units in a QString. They must be joined into one code point
    // first, since XML does not allow references to single surrogates.
    EXPECT_EQ(XMLEscapeHeading(QString::fromUtf8("\U0001F600")), "&#x1F600;");
}

TEST(XMLDocClass, ApplyDTDReadsTheFieldListBack)
{
    Tree t;
    QString dtd;
    t.doc->GetDTD(dtd, true);
    // Both lists are emptied so that whatever they hold afterwards comes from the DTD text. The
    // one call on the document has to reach welder and cert below it.
    t.welder->FieldList.clear();
    t.cert->FieldList.clear();
    ASSERT_TRUE(t.doc->ApplyDTD(dtd));
    // The ID comes first again although its ATTLIST line stands behind the ELEMENT line in the
    // text.
    EXPECT_EQ(t.welder->FieldList, (std::vector<TField *>{t.id, t.name, t.born}));
    EXPECT_EQ(t.id->Tag(), 11); // an attribute that is the data set's first field
    // The hidden archiv comes back as well, because the DTD declares it like the other elements.
    EXPECT_EQ(t.cert->FieldList, (std::vector<TField *>{t.certNo, t.valid, t.thick, t.hidden}));
    EXPECT_EQ(t.certNo->Tag(), 11);

    // A field the dataset lacks, or no element of the node: False.
    EXPECT_FALSE(t.cert->ApplyDTD(QStringLiteral("<!ELEMENT cert (gueltig_bis,fehlt)>\r\n")));
    EXPECT_FALSE(t.cert->ApplyDTD(QStringLiteral("<!ELEMENT other (x)>\r\n")));
    // A style sheet changes no colour of the nodes, and says so.
    EXPECT_FALSE(t.cert->ApplyCSS(QStringLiteral("td.cert-val {color=\"#ff0000\"}")));
}
