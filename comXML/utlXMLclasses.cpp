/*
 * Writes the XSL page, the DTD and the style sheet for a tree of XML nodes, and reads a DTD back
 * into the field lists. A document node heads the tree with data-set nodes below it; the Tag bits
 * of a data set's fields decide whether a field becomes an attribute, an ID, a link or nothing on
 * the page. The DTD and CSS generators append to one string handed down the tree: `begin` true
 * clears it first, and nested calls pass false to keep what stands there. Class names are node
 * name, hyphen and suffix in both page and style sheet, so a suffix must be changed on both sides.
 */
#include "comXML/utlXMLclasses.h"

#include "platform/data/DB.h"

#include <QRegularExpression>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

} // namespace

// --- field roles -------------------------------------------------------------------------

bool XMLFieldIsAttribute(const TField *field)
{
    return field && (field->Tag() & xftAttribute);
}
bool XMLFieldIsID(const TField *field)
{
    // The whole mask has to be present: a tag that holds just a part of the bits of xftID does not
    // make an ID field.
    return field && (field->Tag() & xftID) == xftID;
}
int XMLFieldNameKind(const TField *field)
{
    // The name kind is a four-bit number (0 to 15) stored in the tag from bit xftNameKindShift
    // upwards; a null field counts as kind 0. XMLNameOfField() puts the namespace prefix before
    // the name for kind 1.
    return field ? (field->Tag() >> xftNameKindShift) & 0xf : 0;
}

// Unlike the public role tests above, this one and isLink() do not check for null: they are meant
// for entries of a FieldList.
static bool isHidden(const TField *field)
{
    return field->Tag() & xftHidden;
}
static bool isLink(const TField *field)
{
    return field->Tag() & xftLink;
}

// The result is the class suffix of a table cell. ChildCellRules() writes one style rule for each
// of the four suffixes, so a new kind returned here needs an entry there as well, or its cells
// stay unstyled.
QString XMLCellKind(const TField *field)
{
    switch (field->DataType()) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftGuid: return QStringLiteral("str");
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency: return QStringLiteral("int");
    case ftBoolean: return QStringLiteral("bool");
    default: return QStringLiteral("std"); // small integers and dates too
    }
}

QString XMLEscapeHeading(const QString &text)
{
    // Characters that pass unchanged besides ASCII letters and digits. The ampersand, the angle
    // brackets and the double quote are missing on purpose of the markup: they have to leave as
    // character references.
    static const QString kKept = QStringLiteral("\r\n -'()+,./:=?;!*#@$_%");
    QString out;
    out.reserve(text.size());
    for (const char32_t cp : text.toUcs4()) {
        const bool asciiAlnum = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
        // The test for cp < 128 must come before the narrowing to 16 bits. U+1002C, for instance,
        // would be cut to 0x2C and pass as a comma. What fails the test is written in hexadecimal
        // with at least two digits: U+00F6 gives F6 and a tab gives 09.
        if (asciiAlnum || (cp < 128 && kKept.contains(QChar(char16_t(cp))))) {
            out += QChar(char16_t(cp));
            continue;
        }
        // The whole code point, so that characters beyond Latin-1 survive.
        out += QStringLiteral("&#x") + QString::number(uint(cp), 16).toUpper().rightJustified(2, QLatin1Char('0'))
               + QLatin1Char(';');
    }
    return out;
}

// --- TXMLWithChildrenClass ---------------------------------------------------------------

TXMLWithChildrenClass::TXMLWithChildrenClass(TXMLNodeClass *parent, const QString &name)
    : TXMLPageClass(parent, name), m_css(std::make_unique<TXMLCss>())
{}

// The handler gets the string itself, not a copy, so it can rewrite what was collected so far as
// well as append to it. Without a handler the text stays as it is.
void TXMLWithChildrenClass::DoText(int position, QString &text)
{
    if (OnText)
        OnText(this, 0, position, text);
}

// Climbs from this node itself up to the nearest document node, so a document returns itself. The
// result is null for a tree without a document at its head, and the callers here have to allow for
// that.
TXMLDocClass *TXMLWithChildrenClass::Document() const
{
    for (const TXMLNodeClass *n = this; n; n = n->Parent())
        if (auto *doc = dynamic_cast<const TXMLDocClass *>(n))
            return const_cast<TXMLDocClass *>(doc);
    return nullptr;
}

// There is a master only when bit 0 of the document's Options is set. The walk begins with this
// node, so a data set whose own bit 0 is set finds itself before any linked one.
TXMLDataSetClass *TXMLWithChildrenClass::MasterDataSet() const
{
    TXMLDocClass *doc = Document();
    if (!doc || !(doc->Options & 1))
        return nullptr;
    // Follow the record-node links; a link back to a node seen already ends the walk.
    std::vector<const TXMLNodeClass *> seen;
    // RecordNode() returns the node itself when no link was set, so n does not become null at the
    // end of a chain. The list of seen nodes is what stops the loop, after one round for an
    // unlinked node.
    for (const TXMLNodeClass *n = this; n && std::find(seen.begin(), seen.end(), n) == seen.end();
         n = n->RecordNode()) {
        seen.push_back(n);
        if (auto *ds = dynamic_cast<const TXMLDataSetClass *>(n); ds && (ds->Options & 1))
            return const_cast<TXMLDataSetClass *>(ds);
    }
    return nullptr;
}

// Counts a data-set child whether or not IsChildShown() would list it, so GetXSL() writes the
// table and the record template even when no child contributes a heading.
bool TXMLWithChildrenClass::HasDataSetChildren() const
{
    for (const TXMLNodeClass *c : Children())
        if (dynamic_cast<const TXMLDataSetClass *>(c))
            return true;
    return false;
}

// Without a document, or with bit 0 of its Options clear, each child is shown. With the bit set, a
// child is shown when it is a data set that does not carry bit 0 itself; master data sets are thus
// left out of their parent's table.
bool TXMLWithChildrenClass::IsChildShown(const TXMLNodeClass *child) const
{
    const TXMLDocClass *doc = Document();
    if (!doc || !(doc->Options & 1))
        return true;
    auto *ds = dynamic_cast<const TXMLDataSetClass *>(child);
    return ds && !(ds->Options & 1);
}

// The node's own handler is asked first. If it is missing or returns false, the companion of the
// given document decides, or that of the tree's document when none was given. The companion
// receives the document, not this node. False means that nobody supplied a value.
bool TXMLWithChildrenClass::QueryValue(TXMLDocClass *document, QString &value)
{
    if (OnValue && OnValue(this, value))
        return true;
    TXMLDocClass *doc = document ? document : Document();
    return doc && doc->Companion && doc->Companion->QueryValue(doc, value);
}

void TXMLWithChildrenClass::GetDTD(QString &text, bool begin)
{
    if (begin)
        text.clear();
    // A node of this class declares no element of its own; the derived classes write theirs first
    // and then call ChildDTDs() too.
    ChildDTDs(text);
}

void TXMLWithChildrenClass::GetCSS(QString &text, bool begin)
{
    if (begin)
        text.clear();
    for (TXMLNodeClass *c : Children())
        if (auto *page = dynamic_cast<TXMLPageClass *>(c))
            page->GetCSS(text, false);
}

// Hands the same text to each data-set child, which looks up its own declaration in it. The first
// failure ends the loop, and siblings handled before it keep the field lists they have already
// taken over.
bool TXMLWithChildrenClass::ApplyDTD(const QString &text)
{
    for (TXMLNodeClass *c : Children())
        if (auto *ds = dynamic_cast<TXMLDataSetClass *>(c); ds && !ds->ApplyDTD(text))
            return false;
    return true;
}

bool TXMLWithChildrenClass::ApplyCSS(const QString &text)
{
    // The rules of this node are located (a whole word: after the start, white
    // space or a bracket) and their colour values read; the node's colours stay
    // as they are, as the generator has always done.
    const QString prefix = Name;
    static const char *const kRules[] = {"body", "data", "param", "val", "table", "th", "int"};
    for (const char *suffix : kRules) {
        const QString rule = QRegularExpression::escape(prefix + QLatin1Char('-') + QLatin1String(suffix));
        const QRegularExpression re(QStringLiteral("(?:^|[\\s\\(\\[\\{])\\w*\\.?") + rule
                                    + QStringLiteral("\\s*\\{([^}]*)\\}"));
        const QRegularExpressionMatch m = re.match(text);
        if (m.hasMatch()) {
            static const QRegularExpression value(QStringLiteral("(background-color|color):\\s*=?\\s*\"([^\"]*)\""));
            auto it = value.globalMatch(m.captured(1));
            while (it.hasNext())
                it.next();
        }
    }
    for (TXMLNodeClass *c : Children())
        if (auto *page = dynamic_cast<TXMLPageClass *>(c))
            page->ApplyCSS(text);
    // No colour was taken over: the caller must not count the style sheet as applied.
    return false;
}

// Opens the root template, the html element and the body and leaves them open; EndPage() must
// follow on the same text. Without a document the prolog, the style sheet name and the header
// image are left out. `prefix` has to be the name under which GetCSS() writes the "-body" rule.
void TXMLWithChildrenClass::BeginPage(QString &text, const QString &title, const QString &prefix)
{
    TXMLDocClass *doc = Document();
    text += doc ? doc->XslProlog : QString();
    text += QStringLiteral("<xsl:template match=\"/\">") + kCRLF;
    text += QStringLiteral("<html>") + kCRLF + QStringLiteral("<head>") + kCRLF;
    text += QStringLiteral("<title>") + title + QStringLiteral("</title>") + kCRLF;
    text += QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"") + (doc ? doc->CssFile : QString())
            + QStringLiteral("\"/>") + kCRLF;
    // The last chance for a handler to add to the head, such as a script or a further style sheet
    // link, before it is closed.
    DoText(xtpHeadEnd, text);
    text += QStringLiteral("</head>") + kCRLF;
    text += QStringLiteral("<body class=\"") + prefix + QStringLiteral("-body\">") + kCRLF;
    if (doc)
        text += doc->HeaderImage + kCRLF;
}

// Closes what BeginPage() opened, up to the root template, but not the stylesheet element:
// GetXSL() may still add the record template after this call and then closes the stylesheet
// itself. The handler's text comes before the document's footer.
void TXMLWithChildrenClass::EndPage(QString &text)
{
    DoText(xtpBodyEnd, text);
    TXMLDocClass *doc = Document();
    if (doc)
        text += doc->Footer + kCRLF;
    text += QStringLiteral("</body>") + kCRLF + QStringLiteral("</html>") + kCRLF + QStringLiteral("</xsl:template>")
            + kCRLF;
}

// A negative `textColor` leaves the colour declaration out, as the body and table rules do by
// passing -1. `backColor` and `textIndex` are used without a check and must be valid.
void TXMLWithChildrenClass::CssRule(QString &text, const QString &tag, const QString &cls, int textColor, int backColor,
                                    int textIndex) const
{
    text += tag + QLatin1Char('.') + cls + QStringLiteral(" {");
    if (textColor >= 0)
        text += QStringLiteral("color:") + m_css->ColorText(textColor) + QLatin1Char(';');
    text += QStringLiteral("background-color:") + m_css->ColorText(backColor);
    // The text is joined directly to the background colour, with no semicolon between them, so an
    // entry of Texts that adds declarations has to begin with its own.
    text += m_css->Texts[textIndex] + QLatin1Char('}') + kCRLF;
}

void TXMLWithChildrenClass::ChildCellRules(QString &text)
{
    // The order counts: the position in this list is added to TXMLCss::txtIntCell, so "int" takes
    // that entry itself and "str" the one three further on. The names are the suffixes that
    // XMLCellKind() returns.
    static const char *const kKinds[] = {"int", "bool", "std", "str"};
    for (TXMLNodeClass *c : Children()) {
        auto *ds = dynamic_cast<TXMLDataSetClass *>(c);
        if (!ds)
            continue;
        // The rules carry the child's name, not this node's, because HeadingCells() and RowCells()
        // run on the child and use its name for their classes.
        const QString p = ds->Name + QLatin1Char('-');
        CssRule(text, QStringLiteral("th"), p + QStringLiteral("th"), TXMLCss::cssHeadText, TXMLCss::cssHeadBack,
                TXMLCss::txtHead);
        for (int k = 0; k < 4; ++k)
            CssRule(text, QStringLiteral("td"), p + QLatin1String(kKinds[k]), TXMLCss::cssCellText,
                    TXMLCss::cssCellBack, TXMLCss::txtIntCell + k);
    }
}

// Appends the DTD part of each page child, headed by a comment line with its name; since GetDTD()
// of a data set calls this again, the tree is written depth first. Bit 0x40 of the document's
// Options suppresses all of it, while the content lists of the parents still name the children.
void TXMLWithChildrenClass::ChildDTDs(QString &text)
{
    TXMLDocClass *doc = Document();
    if (doc && (doc->Options & 0x40))
        return;
    for (TXMLNodeClass *c : Children()) {
        auto *page = dynamic_cast<TXMLPageClass *>(c);
        if (!page)
            continue;
        text += QStringLiteral("<!--//kvc::TXMLDataSetClass: ") + c->Name + QStringLiteral("-->") + kCRLF;
        page->GetDTD(text, false);
    }
}

// --- TXMLDataSetClass --------------------------------------------------------------------

TXMLDataSetClass::TXMLDataSetClass(TXMLNodeClass *parent, const QString &name, TDataSet *dataSet)
    : TXMLWithChildrenClass(parent, name), DataSet(dataSet)
{}

// MasterDataSet() starts its walk at this node, so the result is true exactly when bit 0 is set
// both in the document's Options and in this node's own.
bool TXMLDataSetClass::IsMaster() const
{
    return MasterDataSet() == this;
}

// The first link field in list order wins; null when there is none.
TField *TXMLDataSetClass::LinkField() const
{
    for (TField *f : FieldList)
        if (isLink(f))
            return f;
    return nullptr;
}

int TXMLDataSetClass::ShownFieldCount() const
{
    int n = 0;
    for (const TField *f : FieldList)
        if (!XMLFieldIsID(f) && !isHidden(f))
            ++n;
    return n;
}

// Gives the path of a field seen from above the record element. With the record node "order", an
// attribute "no" becomes order/@no and an element "name" becomes order/name. RowCells() needs no
// such path because its template already stands on the record.
QString TXMLDataSetClass::ValueSelect(const TField *field) const
{
    const QString record = RecordNode()->Name;
    return record + (XMLFieldIsAttribute(field) ? QStringLiteral("/@") : QStringLiteral("/")) + field->FieldName();
}

// The column order is the link field of a master, then the remaining visible fields, then the
// shown children, each handled the same way in turn. RowCells() follows the same order; change
// both together or headings and values no longer line up.
void TXMLDataSetClass::HeadingCells(QString &text) const
{
    const bool master = IsMaster();
    TField *link = master ? LinkField() : nullptr;
    if (link)
        text += QStringLiteral("<th class=\"") + Name + QStringLiteral("-th\">")
                + XMLEscapeHeading(link->DisplayLabel()) + QStringLiteral("</th>") + kCRLF;
    for (const TField *f : FieldList) {
        // Link fields are passed over here even when this node is no master, in which case they
        // have no column at all.
        if (XMLFieldIsID(f) || isLink(f) || isHidden(f))
            continue;
        text += QStringLiteral("<th class=\"") + Name + QStringLiteral("-th\">") + XMLEscapeHeading(f->DisplayLabel())
                + QStringLiteral("</th>") + kCRLF;
    }
    for (const TXMLNodeClass *c : Children())
        if (auto *ds = dynamic_cast<const TXMLDataSetClass *>(c); ds && IsChildShown(ds))
            ds->HeadingCells(text);
}

void TXMLDataSetClass::RowCells(QString &text) const
{
    if (IsMaster()) {
        if (TField *link = LinkField()) {
            // The target of the link is read from the record's kvcchilddoc element, its text from
            // the record's attribute that bears the link field's name.
            text += QStringLiteral("<td class=\"") + Name + QStringLiteral("-") + XMLCellKind(link)
                    + QStringLiteral("\"><xsl:element name=\"a\"><xsl:attribute name=\"href\">"
                                     "<xsl:value-of select=\"kvcchilddoc\"/></xsl:attribute>"
                                     "<xsl:value-of select=\"@")
                    + link->FieldName() + QStringLiteral("\"/></xsl:element></td>") + kCRLF;
        }
    }
    for (const TField *f : FieldList) {
        if (XMLFieldIsID(f) || isLink(f) || isHidden(f))
            continue;
        // The select path is relative to the record that the surrounding template matched, hence
        // the bare name, with "@" for an attribute.
        text += QStringLiteral("<td class=\"") + Name + QLatin1Char('-') + XMLCellKind(f)
                + QStringLiteral("\"><xsl:value-of select=\"")
                + (XMLFieldIsAttribute(f) ? QStringLiteral("@") : QString()) + f->FieldName()
                + QStringLiteral("\"/></td>") + kCRLF;
    }
    for (const TXMLNodeClass *c : Children())
        if (auto *ds = dynamic_cast<const TXMLDataSetClass *>(c); ds && IsChildShown(ds))
            ds->RowCells(text);
}

// Builds a complete style sheet and so clears the text itself. The page shows this node's own
// fields as label and value, then a table for its data-set children; a second template after the
// page writes one row of that table for each record element.
void TXMLDataSetClass::GetXSL(QString &text)
{
    text.clear();
    BeginPage(text, Name, Name);
    if (Navigation) {
        text += QStringLiteral("<table><tr>") + kCRLF;
        // Each pair is an element name and the picture that links to its content. The three
        // elements are those that GetDTD() adds to the content list under the same Navigation
        // flag, so the names must agree with it and with the ones ApplyDTD() skips.
        static const char *const kLinks[][2] = {{"kvcparentdoc", "goback.gif"},
                                                {"kvcprevdoc", "goprev.gif"},
                                                {"kvcnextdoc", "gonext.gif"}};
        for (const auto &l : kLinks)
            text += QStringLiteral("<td class=\"") + Name
                    + QStringLiteral("-prevdoc\"><xsl:element name=\"a\"><xsl:attribute name=\"href\">"
                                     "<xsl:value-of select=\"//")
                    + QLatin1String(l[0]) + QStringLiteral("\"/></xsl:attribute><img src=\"") + QLatin1String(l[1])
                    + QStringLiteral("\"/></xsl:element></td>") + kCRLF;
        DoText(xtpNavigation, text);
        text += QStringLiteral("</tr></table>") + kCRLF;
    }
    DoText(xtpBodyStart, text);

    // The same choice of fields as in ShownFieldCount(). Link fields are included here, unlike in
    // the child tables, where they are a column of their own or none.
    std::vector<const TField *> shown;
    for (const TField *f : FieldList)
        if (!XMLFieldIsID(f) && !isHidden(f))
            shown.push_back(f);
    // Writes one table with the fields from `from` up to but not including `to`. `padRow` adds a
    // blank row at the end.
    auto rows = [&](size_t from, size_t to, bool padRow) {
        text += QStringLiteral("<table class=\"") + Name + QStringLiteral("-data\">") + kCRLF;
        for (size_t i = from; i < to; ++i) {
            const TField *f = shown[i];
            // The non-breaking space before the value keeps the cell from being empty when the
            // field has none. The entity is declared in the document's XslProlog.
            text += QStringLiteral("<tr><td class=\"") + Name + QStringLiteral("-param\">")
                    + XMLEscapeHeading(f->DisplayLabel()) + QStringLiteral(": </td><td class=\"") + Name
                    + QStringLiteral("-val\">&nbsp;<xsl:value-of select=\"") + ValueSelect(f)
                    + QStringLiteral("\"/></td></tr>") + kCRLF;
        }
        if (padRow)
            text += QStringLiteral("<tr><td class=\"") + Name + QStringLiteral("-param\">&nbsp;</td><td class=\"")
                    + Name + QStringLiteral("-val\">&nbsp;</td></tr>") + kCRLF;
        text += QStringLiteral("</table>") + kCRLF;
    };
    // Up to four fields stay in a single table.
    if (shown.size() > 4) {
        // Two tables side by side, the first holding the larger half.
        const size_t first = (shown.size() + 1) / 2;
        text += QStringLiteral("<table><tr><td valign=\"top\">") + kCRLF;
        rows(0, first, false);
        text += QStringLiteral("</td><td valign=\"top\">") + kCRLF;
        // The blank row evens out an odd count. With 5 fields `first` is 3, so this table gets
        // fields 3 and 4 plus the blank row and both are three rows high; with 6 fields each has
        // three and no padding is needed.
        rows(first, shown.size(), shown.size() % 2 == 1);
        text += QStringLiteral("</td></tr></table>") + kCRLF;
    } else {
        rows(0, shown.size(), false);
    }

    const bool children = HasDataSetChildren();
    if (children) {
        text += QStringLiteral("<center><table class=\"") + Name + QStringLiteral("-table\">") + kCRLF
                + QStringLiteral("<tr>") + kCRLF;
        for (const TXMLNodeClass *c : Children())
            if (auto *ds = dynamic_cast<const TXMLDataSetClass *>(c); ds && IsChildShown(ds))
                ds->HeadingCells(text);
        text += QStringLiteral("</tr>") + kCRLF;
        // The double slash selects record elements at any depth of the document; the template
        // written below turns each into a table row.
        text += QStringLiteral("<xsl:apply-templates select=\"//") + RecordNode()->Name + QStringLiteral("\"/>") + kCRLF
                + QStringLiteral("</table></center>") + kCRLF;
    }
    EndPage(text);
    // The record template can be written only now: templates do not nest, and EndPage() has just
    // closed the root one. Its match name has to be the one used in the select above.
    if (children) {
        text += QStringLiteral("<xsl:template match=\"") + RecordNode()->Name + QStringLiteral("\">") + kCRLF
                + QStringLiteral("<tr>") + kCRLF;
        for (const TXMLNodeClass *c : Children())
            if (auto *ds = dynamic_cast<const TXMLDataSetClass *>(c); ds && IsChildShown(ds))
                ds->RowCells(text);
        text += QStringLiteral("</tr>") + kCRLF + QStringLiteral("</xsl:template>") + kCRLF;
    }
    text += QStringLiteral("</xsl:stylesheet>") + kCRLF;
}

// Declares the element of this node, then its attributes, then the children. Fields that are no
// attributes form the content list, followed by the navigation elements and the child names, as in
// "name,item*". Hidden fields are declared like the others; that bit matters for the page alone.
void TXMLDataSetClass::GetDTD(QString &text, bool begin)
{
    if (begin)
        text.clear();
    QStringList content;
    for (const TField *f : FieldList)
        if (!XMLFieldIsAttribute(f))
            content << f->FieldName();
    if (Navigation)
        content << QStringLiteral("kvcparentdoc,kvcprevdoc,kvcnextdoc");
    QString list = content.join(QLatin1Char(','));
    // The handler sees the list before the child names are added, so what it appends ends up
    // between the fields and the children. It must not leave a trailing comma.
    DoText(xtpDTDContent, list);
    QStringList childNames;
    for (const TXMLNodeClass *c : Children())
        childNames << c->Name + QLatin1Char('*');
    if (!childNames.isEmpty())
        list += (list.isEmpty() ? QString() : QStringLiteral(",")) + childNames.join(QLatin1Char(','));
    // An empty pair of brackets is not valid in a DTD, so an element with nothing to list is
    // declared as holding text.
    if (list.isEmpty())
        list = QStringLiteral("#PCDATA");
    text += QStringLiteral("<!ELEMENT ") + Name + QStringLiteral(" (") + list + QStringLiteral(")>") + kCRLF;
    for (const TField *f : FieldList) {
        if (!XMLFieldIsAttribute(f))
            continue;
        text += QStringLiteral("<!ATTLIST ") + Name + QLatin1Char(' ') + f->FieldName();
        // The ID test comes first: an ID field is declared with the type ID and required, whatever
        // its xftRequired bit says.
        if (XMLFieldIsID(f))
            text += QStringLiteral(" ID #REQUIRED >");
        else if (f->Tag() & xftRequired)
            text += QStringLiteral(" CDATA #REQUIRED >");
        else
            text += QStringLiteral(" CDATA #IMPLIED >");
        text += kCRLF;
    }
    DoText(xtpDTDAfterElement, text);
    ChildDTDs(text);
}

// The suffixes are the classes GetXSL() gives to the body, the two field tables, their cells and
// the children's table. Of the children just the cell rules are added, not their own page rules.
void TXMLDataSetClass::GetCSS(QString &text, bool begin)
{
    if (begin)
        text.clear();
    const QString p = Name + QLatin1Char('-');
    CssRule(text, QStringLiteral("body"), p + QStringLiteral("body"), -1, TXMLCss::cssBody, TXMLCss::txtBody);
    CssRule(text, QStringLiteral("table"), p + QStringLiteral("data"), -1, TXMLCss::cssDataBack, TXMLCss::txtData);
    CssRule(text, QStringLiteral("td"), p + QStringLiteral("param"), TXMLCss::cssParamText, TXMLCss::cssParamBack,
            TXMLCss::txtParam);
    CssRule(text, QStringLiteral("td"), p + QStringLiteral("val"), TXMLCss::cssValText, TXMLCss::cssValBack,
            TXMLCss::txtVal);
    CssRule(text, QStringLiteral("table"), p + QStringLiteral("table"), -1, TXMLCss::cssTableBack, TXMLCss::txtTable);
    DoText(xtpCSSAfterRules, text);
    ChildCellRules(text);
}

// The counterpart of GetDTD(): rebuilds FieldList from the node's declarations, attributes first
// and then the content list, each in the order of the text. It fails when the element is not
// declared, when there is no data set, or when a name matches no field.
bool TXMLDataSetClass::ApplyDTD(const QString &text)
{
    const QString name = QRegularExpression::escape(Name);
    // The declaration must begin a line, and the name must be followed by the bracket, so that
    // "order" does not match the declaration of "orders". The content is read up to the first
    // closing bracket.
    const QRegularExpression element(QStringLiteral("^<!ELEMENT\\s+") + name + QStringLiteral("\\s*\\(([^)]*)\\)"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch em = element.match(text);
    if (!em.hasMatch())
        return false;
    if (!DataSet)
        return false;
    // The failures above leave the list untouched. From here on the old list is gone, and a false
    // result leaves the fields found up to that point.
    FieldList.clear();
    // The data set's first field is taken as its ID field; position decides, not the ID type in
    // the DTD.
    TField *first = DataSet->FieldCount() > 0 ? DataSet->Fields()->Fields(0) : nullptr;

    const QRegularExpression attlist(QStringLiteral("^<!ATTLIST\\s+") + name + QStringLiteral("\\s+([^\\s>]+)"),
                                     QRegularExpression::MultilineOption);
    for (auto it = attlist.globalMatch(text); it.hasNext();) {
        TField *f = DataSet->FindField(it.next().captured(1));
        if (!f)
            return false;
        FieldList.push_back(f);
        // The tag is set as a whole, not combined with its earlier bits. 11 is the 10 given to the
        // first field further down plus the 1 that marks the other attributes.
        f->SetTag(f == first ? 11 : 1);
    }
    for (QString entry : em.captured(1).split(QLatin1Char(','))) {
        entry = entry.trimmed();
        // Child elements, the navigation links and text content name no field.
        if (entry.isEmpty() || entry.endsWith(QLatin1Char('*')) || entry == QLatin1String("#PCDATA")
            || entry == QLatin1String("kvcparentdoc") || entry == QLatin1String("kvcprevdoc")
            || entry == QLatin1String("kvcnextdoc"))
            continue;
        TField *f = DataSet->FindField(entry);
        if (!f)
            return false;
        FieldList.push_back(f);
        if (f == first)
            f->SetTag(10);
    }
    // The children then look for their own declarations in the same text, so one DTD serves the
    // whole subtree.
    return TXMLWithChildrenClass::ApplyDTD(text);
}

// --- TXMLDocClass ------------------------------------------------------------------------

TXMLDocClass::TXMLDocClass(int options, const QString &baseName, const QString &styleName, const QString &description,
                           IXMLQueryValue *companion)
    : TXMLWithChildrenClass(nullptr, QString()), Description(description), Companion(companion)
{
    Options = options;
    // A leading exclamation mark is dropped before the cut, so the limit of 100 characters applies
    // to the rest: "!orders" becomes "orders".
    BaseName = (baseName.startsWith(QLatin1Char('!')) ? baseName.mid(1) : baseName).left(100);
    Name = BaseName;
    XslFile = BaseName + QStringLiteral(".xsl");
    DtdFile = BaseName + QStringLiteral(".dtd");
    // The style sheet is named separately from the other two files, so documents with different
    // base names can refer to the same one.
    CssFile = styleName + QStringLiteral(".css");
    // Must be set before the prolog, which copies it into its text. Changing Encoding later does
    // not alter XslProlog, just as a new BaseName does not reach the Footer.
    Encoding = QStringLiteral("ISO-8859-1");
    // The two entities are declared because XML itself does not know them: the pages use nbsp and
    // the footer uses reg. The namespace is that of the XSL working draft, not of XSLT 1.0. The
    // stylesheet element stays open until GetXSL() ends.
    XslProlog = QStringLiteral("<?xml version=\"1.0\" encoding=\"") + Encoding + QStringLiteral("\"?>") + kCRLF
                + QStringLiteral("<!DOCTYPE xsl:stylesheet [") + kCRLF + QStringLiteral("<!ENTITY nbsp \"&#160;\">")
                + kCRLF + QStringLiteral("<!ENTITY reg \"&#174;\">") + kCRLF + QStringLiteral("]>") + kCRLF
                + QStringLiteral("<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/TR/WD-xsl\">") + kCRLF;
    HeaderImage = QStringLiteral("<img src=\"vorlane.jpg\"/>");
    Footer = QStringLiteral("<p class=\"") + BaseName + QStringLiteral("-body\">Tessaro&reg;</p>");
}

// The document's page has no field tables of its own, just the table of its data-set children,
// with the rows again written by a template after the page.
void TXMLDocClass::GetXSL(QString &text)
{
    text.clear();
    BeginPage(text, QStringLiteral("test KVC"), BaseName);
    DoText(xtpBodyStart, text);
    const bool children = HasDataSetChildren();
    // Used for both the select and the match below, which must name the same element. When no
    // record node was set this is the document's own name.
    const QString record = RecordNode()->Name;
    if (children) {
        text += QStringLiteral("<br/>") + kCRLF + QStringLiteral("<table class=\"") + BaseName
                + QStringLiteral("-table\">") + kCRLF + QStringLiteral("<tr>") + kCRLF;
        for (const TXMLNodeClass *c : Children())
            if (auto *ds = dynamic_cast<const TXMLDataSetClass *>(c); ds && IsChildShown(ds))
                ds->HeadingCells(text);
        text += QStringLiteral("</tr>") + kCRLF + QStringLiteral("<xsl:apply-templates select=\"//") + record
                + QStringLiteral("\"/>") + kCRLF + QStringLiteral("</table>") + kCRLF;
    }
    EndPage(text);
    if (children) {
        text += QStringLiteral("<xsl:template match=\"") + record + QStringLiteral("\">") + kCRLF
                + QStringLiteral("<tr>") + kCRLF;
        for (const TXMLNodeClass *c : Children())
            if (auto *ds = dynamic_cast<const TXMLDataSetClass *>(c))
                ds->RowCells(text);
        text += QStringLiteral("</tr>") + kCRLF + QStringLiteral("</xsl:template>") + kCRLF;
    }
    text += QStringLiteral("</xsl:stylesheet>") + kCRLF;
}

void TXMLDocClass::GetDTD(QString &text, bool begin)
{
    if (begin)
        text.clear();
    QStringList names;
    for (const TXMLNodeClass *c : Children())
        names << c->Name + QLatin1Char('*');
    QString list = names.join(QLatin1Char(','));
    // Unlike in a data set, the handler gets the list with the child names already in it. It runs
    // before the test for an empty list, so it can also supply the content of a document without
    // children.
    DoText(xtpDTDContent, list);
    if (list.isEmpty())
        list = QStringLiteral("#PCDATA");
    text += QStringLiteral("<!ELEMENT ") + BaseName + QStringLiteral(" (") + list + QStringLiteral(")>") + kCRLF;
    DoText(xtpDTDAfterElement, text);
    ChildDTDs(text);
}

void TXMLDocClass::GetCSS(QString &text, bool begin)
{
    if (begin)
        text.clear();
    const QString p = BaseName + QLatin1Char('-');
    CssRule(text, QStringLiteral("body"), p + QStringLiteral("body"), -1, TXMLCss::cssBody, TXMLCss::txtBody);
    CssRule(text, QStringLiteral("table"), p + QStringLiteral("table"), -1, TXMLCss::cssTableBack, TXMLCss::txtBody);
    DoText(xtpCSSAfterRules, text);
    ChildCellRules(text);
}

// The document's own element is not looked for; the result depends on the data-set children alone
// and is true when there are none.
bool TXMLDocClass::ApplyDTD(const QString &text)
{
    return TXMLWithChildrenClass::ApplyDTD(text);
}
