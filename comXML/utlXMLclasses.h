#pragma once
// A tree of descriptions of how datasets map to an XML document: a document
// node, and below it data-set nodes whose fields become child elements or
// attributes of one element per record. The XML import reads the document's
// settings (namespace prefix, date format, decimal separator); the generator
// writes from the tree an XSL stylesheet that shows such a document as HTML
// pages, a DTD of the document and a CSS style sheet, and reads a DTD back
// into a data-set node's field list.
//
// Field roles are bits of the platform field's Tag (shared with utlXMLImport):
// attribute, ID (attribute + bit 1), excluded, required, hidden, link field,
// key for matching, and the name kind in bits 12 to 15.
#include "comXML/utlXMLCoreClasses.h"
#include "comXML/utlXMLcss.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TXMLDocClass;
class TXMLWithChildrenClass;

// Field roles in TField::Tag.
enum : int {
    xftAttribute = 0x0001,
    xftID = 0x0003, // both bits: an ID attribute
    xftExcluded = 0x0004,
    xftRequired = 0x0008,
    xftHidden = 0x0010,
    xftLink = 0x0020,
    xftKey = 0x0100,
    xftNameKindShift = 12, // bits 12..15; 1: the name carries the namespace prefix
};
bool XMLFieldIsAttribute(const TField *field);
bool XMLFieldIsID(const TField *field);
int XMLFieldNameKind(const TField *field);
// "str", "int", "bool" or "std": the class suffix of a column cell.
QString XMLCellKind(const TField *field);
// Text for a heading: every character that is not an ASCII letter or digit,
// CR, LF, a blank or one of -'()+,./:=?;!*#@$_% becomes "&#x" + its code
// point in upper-case hex (at least two digits) + ";".
QString XMLEscapeHeading(const QString &text);

// Places in the output where the owner may add text through OnText.
enum TXMLTextPosition {
    xtpHeadEnd = 3,
    xtpNavigation = 4,
    xtpBodyStart = 5,
    xtpBodyEnd = 6,
    xtpDTDContent = 7,
    xtpDTDAfterElement = 8,
    xtpCSSAfterRules = 9
};

// Answers QueryValue when the node's own value event gives nothing.
class IXMLQueryValue
{
public:
    virtual ~IXMLQueryValue() = default;
    virtual bool QueryValue(TXMLDocClass *document, QString &value) = 0;
};

class TXMLPageClass : public TXMLNodeClass
{
public:
    using TXMLNodeClass::TXMLNodeClass;
    // `begin` starts the text anew; without it the text is appended to.
    virtual void GetXSL(QString &text) = 0;
    virtual void GetDTD(QString &text, bool begin) = 0;
    virtual void GetCSS(QString &text, bool begin) = 0;
    virtual bool ApplyDTD(const QString &text) = 0;
    virtual bool ApplyCSS(const QString &text) = 0;
};

class TXMLWithChildrenClass : public TXMLPageClass
{
public:
    using TextEvent = std::function<void(TXMLWithChildrenClass *sender, int zero, int position, QString &text)>;
    using ValueEvent = std::function<bool(TXMLWithChildrenClass *sender, QString &value)>;

    explicit TXMLWithChildrenClass(TXMLNodeClass *parent = nullptr, const QString &name = QString());

    void GetXSL(QString &text) override { text.clear(); }
    void GetDTD(QString &text, bool begin) override;
    void GetCSS(QString &text, bool begin) override;
    bool ApplyDTD(const QString &text) override;
    bool ApplyCSS(const QString &text) override;
    // The node's value event first; when it gives nothing, the document's companion.
    virtual bool QueryValue(TXMLDocClass *document, QString &value);

    TXMLCss &Css() { return *m_css; }
    TextEvent OnText;
    ValueEvent OnValue;
    // Bit 0: on a data set the master data set, on the document "pages have a
    // master data set"; bit 6 on the document: no DTD for the child nodes.
    int Options = 0;

    // The first document node up the parents (this node when it is one).
    TXMLDocClass *Document() const;
    // The master data set: none unless the document's bit 0 is set; else the
    // first data-set node with bit 0 along the record-node links.
    class TXMLDataSetClass *MasterDataSet() const;
    bool HasDataSetChildren() const;
    // Whether a child appears on this node's page.
    bool IsChildShown(const TXMLNodeClass *child) const;

protected:
    // Lets the owner add text at a numbered place.
    void DoText(int position, QString &text);
    // The head of a page: template for "/", html, head with title and style
    // sheet, body with the header image.
    void BeginPage(QString &text, const QString &title, const QString &prefix);
    void EndPage(QString &text);
    // `tag`.`prefix``suffix` {color:..;background-color:..<text>}
    void CssRule(QString &text, const QString &tag, const QString &cls, int textColor, int backColor,
                 int textIndex) const;
    // The heading and the four cell rules of each child data set.
    void ChildCellRules(QString &text);
    void ChildDTDs(QString &text);

private:
    std::unique_ptr<TXMLCss> m_css;
};

class TXMLDataSetClass : public TXMLWithChildrenClass
{
public:
    explicit TXMLDataSetClass(TXMLNodeClass *parent = nullptr, const QString &name = QString(),
                              TDataSet *dataSet = nullptr);

    void GetXSL(QString &text) override;
    void GetDTD(QString &text, bool begin) override;
    void GetCSS(QString &text, bool begin) override;
    bool ApplyDTD(const QString &text) override;

    TDataSet *DataSet = nullptr;
    std::vector<TField *> FieldList;
    // The page gets links to the parent, previous and next document.
    bool Navigation = false;

    // Fields that are neither ID nor hidden.
    int ShownFieldCount() const;
    // The heading and row cells this data set adds to a list table.
    void HeadingCells(QString &text) const;
    void RowCells(QString &text) const;

private:
    bool IsMaster() const;
    TField *LinkField() const;
    QString ValueSelect(const TField *field) const;
};

class TXMLDocClass : public TXMLWithChildrenClass
{
public:
    TXMLDocClass(int options, const QString &baseName, const QString &styleName, const QString &description,
                 IXMLQueryValue *companion);

    void GetXSL(QString &text) override;
    void GetDTD(QString &text, bool begin) override;
    void GetCSS(QString &text, bool begin) override;
    bool ApplyDTD(const QString &text) override;

    QString BaseName; // without a leading "!", at most 100 characters
    QString XslFile, DtdFile, CssFile;
    QString Description;
    QString Encoding;
    QString XslProlog;
    QString HeaderImage;
    QString Footer;
    QString DateFormat;
    QString DecimalSeparator;
    QString ThousandSeparator;
    QString NamespaceURI;
    QString NamespacePrefix;
    IXMLQueryValue *Companion = nullptr;
};
