#include "comXML/utlOpenXML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QtDebug>

#include <type_traits>

namespace {

std::function<bool(const QString &)> &beforeReplaceHook()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}

// --- XML names (XML 1.0, fifth edition) ------------------------------------------

bool isNameStartCode(uint c)
{
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6)
           || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
           || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
           || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
           || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCode(uint c)
{
    return isNameStartCode(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
           || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Does the XML reader the settings are read back with accept the code point
// in a name (at its start, or after it)? Its tables are older than the
// fifth edition's ranges, so a name the rules allow ("€") may be refused at
// the next start; the answer is asked of the reader itself, once per code.
bool readerAcceptsCode(uint c, bool start)
{
    if (c < 0x80)
        return true; // the ASCII rules are the same everywhere
    static QMutex mutex;
    static QHash<quint64, bool> cache;
    const quint64 key = (quint64(c) << 1) | (start ? 1 : 0);
    QMutexLocker lock(&mutex);
    const auto known = cache.constFind(key);
    if (known != cache.constEnd())
        return known.value();
    const char32_t code = char32_t(c);
    const QString name = (start ? QString() : QStringLiteral("a")) + QString::fromUcs4(&code, 1);
    QXmlStreamReader reader(QLatin1Char('<') + name + QStringLiteral("/>"));
    bool ok = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ok = reader.name() == name;
    }
    ok = ok && !reader.hasError();
    cache.insert(key, ok);
    return ok;
}

// The code points of a text; an unpaired surrogate stays a code of its own.
QList<uint> codePoints(const QString &text)
{
    QList<uint> codes;
    codes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codes.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            codes.append(c.unicode());
        }
    }
    return codes;
}

// --- path segments ---------------------------------------------------------------

struct Segment
{
    QString name;
    bool byAttr = false;
    QString attrName;
    QString attrValue;
    int index = 1; // the N-th match, from 1
    bool byText = false;
    QString text;
};

// Splits a segment "name[(sep)attr=value][#N][!text]". The attribute
// selector is recognised only with the separator followed later by "=".
Segment parseSegment(const QString &part, QChar separator)
{
    Segment seg;
    QString rest = part;
    const qsizetype bang = rest.indexOf(QLatin1Char('!'));
    if (bang >= 0) {
        seg.byText = true;
        seg.text = rest.mid(bang + 1);
        rest.truncate(bang);
    }
    const qsizetype hash = rest.lastIndexOf(QLatin1Char('#'));
    if (hash >= 0) {
        bool ok = false;
        const QString digits = rest.mid(hash + 1);
        const int n = digits.toInt(&ok);
        if (ok && !digits.isEmpty() && digits.at(0).isDigit()) {
            seg.index = n;
            rest.truncate(hash);
        }
    }
    const qsizetype sep = rest.indexOf(separator);
    const qsizetype eq = sep >= 0 ? rest.indexOf(QLatin1Char('='), sep + 1) : -1;
    if (sep >= 0 && eq > sep) {
        seg.byAttr = true;
        seg.name = rest.left(sep);
        seg.attrName = rest.mid(sep + 1, eq - sep - 1);
        seg.attrValue = rest.mid(eq + 1);
    } else {
        seg.name = rest;
    }
    return seg;
}

// The separator of the segment syntax: "@" when the part holds one, else ":".
QChar defaultSeparator(const QString &part)
{
    return part.contains(QLatin1Char('@')) ? QLatin1Char('@') : QLatin1Char(':');
}

bool matches(const QDomElement &child, const Segment &seg)
{
    if (seg.name != QLatin1String("*") && child.tagName() != seg.name)
        return false;
    if (seg.byAttr) {
        if (!child.hasAttribute(seg.attrName))
            return false;
        if (seg.attrValue != QLatin1String("*") && child.attribute(seg.attrName) != seg.attrValue)
            return false;
    }
    if (seg.byText && GetElementText(child) != seg.text)
        return false;
    return true;
}

bool selectChild(const QDomElement &parent, const Segment &seg, QDomElement &child)
{
    if (seg.name.isEmpty() || seg.index < 1)
        return false;
    int found = 0;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (matches(e, seg) && ++found == seg.index) {
            child = e;
            return true;
        }
    }
    return false;
}

QStringList splitPath(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('\\'));
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

// --- parsing -----------------------------------------------------------------------

bool isWhitespaceText(const QString &text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    return true;
}

// Text in UTF-16 (with or without its byte-order mark) is decoded here, so
// that an encoding named by the declaration cannot contradict the bytes.
bool decodeUtf16(const QByteArray &data, QString &text)
{
    if (data.size() < 2)
        return false;
    const uchar b0 = uchar(data.at(0)), b1 = uchar(data.at(1));
    bool little;
    qsizetype skip = 0;
    if (b0 == 0xFF && b1 == 0xFE) {
        little = true;
        skip = 2;
    } else if (b0 == 0xFE && b1 == 0xFF) {
        little = false;
        skip = 2;
    } else if (b0 == '<' && b1 == 0)
        little = true;
    else if (b0 == 0 && b1 == '<')
        little = false;
    else
        return false;
    const qsizetype units = (data.size() - skip) / 2;
    text.resize(units);
    const auto *p = reinterpret_cast<const uchar *>(data.constData()) + skip;
    for (qsizetype i = 0; i < units; ++i, p += 2)
        text[i] = QChar(little ? ushort(p[0] | (p[1] << 8)) : ushort((p[0] << 8) | p[1]));
    return true;
}

// An empty document that nodes can be appended to (a default-constructed
// QDomDocument is a null node until something is created in it).
QDomDocument emptyDocument()
{
    QDomDocument doc = QDomImplementation().createDocument(QString(), QStringLiteral("x"), QDomDocumentType());
    doc.removeChild(doc.documentElement());
    return doc;
}

void dropLayoutWhitespace(QDomNode element)
{
    if (element.firstChildElement().isNull())
        return;
    QDomNode n = element.firstChild();
    while (!n.isNull()) {
        QDomNode next = n.nextSibling();
        if (n.nodeType() == QDomNode::TextNode && isWhitespaceText(n.toText().data()))
            element.removeChild(n);
        n = next;
    }
}

} // namespace

// --- free functions ----------------------------------------------------------------

namespace {

// The references in the text to the entities the document declares itself:
// the parser expands each of them in place, so their count bounds how much
// a small file can grow into.
template <typename Text, typename Char>
qsizetype countEntityReferences(const Text &text, const QSet<QString> &names, Char amp, Char semicolon)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(amp); at >= 0; at = text.indexOf(amp, at + 1)) {
        const qsizetype end = text.indexOf(semicolon, at + 1);
        if (end < 0)
            break;
        if (end - at - 1 > 0 && end - at - 1 <= 256) {
            const auto name = text.mid(at + 1, end - at - 1);
            if constexpr (std::is_same_v<Text, QString>) {
                if (names.contains(name))
                    ++count;
            } else if (names.contains(QString::fromUtf8(name))) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

bool ParseXMLDocument(const QByteArray &data, QDomDocument &document, QString *errorMessage)
{
    document = QDomDocument();
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    QString wide;
    const bool utf16 = decodeUtf16(data, wide);
    if (utf16)
        reader.addData(wide);
    else
        reader.addData(data);

    QDomDocument doc = emptyDocument();
    QDomNode current = doc;
    int depth = 0;
    qint64 textSize = 0;
    // The document's own text, counted as it is built: entities may make it
    // far larger than the file, and all of it is held in memory.
    const auto addText = [&](qsizetype size) {
        textSize += size;
        if (textSize > kMaxXMLTextSize && !reader.hasError())
            reader.raiseError(QStringLiteral("The document holds more than %1 characters of text")
                                  .arg(kMaxXMLTextSize));
        return !reader.hasError();
    };
    QString pending;
    const auto flushText = [&] {
        if (pending.isEmpty())
            return;
        if (current.lastChild().nodeType() == QDomNode::TextNode) {
            QDomText t = current.lastChild().toText();
            t.setData(t.data() + pending);
        } else {
            current.appendChild(doc.createTextNode(pending));
        }
        pending.clear();
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token != QXmlStreamReader::Characters) {
            // Layout whitespace before a child element, or before the end of
            // an element that has one, is dropped before it becomes a node.
            if (!pending.isEmpty() && isWhitespaceText(pending)
                && (token == QXmlStreamReader::StartElement
                    || (token == QXmlStreamReader::EndElement && !current.firstChildElement().isNull())))
                pending.clear();
            flushText();
        }
        switch (token) {
        case QXmlStreamReader::StartElement: {
            // No file of this program nests nearly as deep; building a far
            // deeper tree costs time that grows with the square of the depth.
            if (++depth > kMaxXMLDepth) {
                reader.raiseError(QStringLiteral("The elements are nested deeper than %1 levels").arg(kMaxXMLDepth));
                break;
            }
            const QString name = reader.qualifiedName().toString();
            if (!addText(name.size()))
                break;
            QDomElement e = doc.createElement(name);
            const QXmlStreamAttributes attrs = reader.attributes();
            for (const QXmlStreamAttribute &a : attrs) {
                if (!addText(a.qualifiedName().size() + a.value().size()))
                    break;
                e.setAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            current.appendChild(e);
            current = e;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            dropLayoutWhitespace(current);
            current = current.parentNode();
            break;
        case QXmlStreamReader::Characters: {
            if (!addText(reader.text().size()))
                break;
            if (reader.isCDATA()) {
                flushText();
                current.appendChild(doc.createCDATASection(reader.text().toString()));
            } else if (current.isElement()) {
                // The pieces of one text (entities expanded, character
                // references) are joined before they become its node.
                pending += reader.text();
            }
            // (whitespace outside the document element is dropped)
            break;
        }
        case QXmlStreamReader::Comment:
            if (addText(reader.text().size()))
                current.appendChild(doc.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (addText(reader.processingInstructionData().size()))
                current.appendChild(doc.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                                    reader.processingInstructionData().toString()));
            break;
        case QXmlStreamReader::EntityReference:
            // An entity the document does not define itself (an external one):
            // never fetched, left out.
            break;
        case QXmlStreamReader::DTD: {
            // The document type is not kept: its internal entities are
            // expanded in place, and an external subset is never read. The
            // references to them are counted before any is expanded.
            QSet<QString> names;
            for (const QXmlStreamEntityDeclaration &d : reader.entityDeclarations())
                if (!d.value().isEmpty())
                    names.insert(d.name().toString());
            if (names.isEmpty())
                break;
            const qsizetype references = utf16 ? countEntityReferences(wide, names, QLatin1Char('&'), QLatin1Char(';'))
                                               : countEntityReferences(data, names, '&', ';');
            if (references > kMaxXMLEntityReferences)
                reader.raiseError(QStringLiteral("The document refers to its entities more than %1 times")
                                      .arg(kMaxXMLEntityReferences));
            break;
        }
        default: break;
        }
    }
    if (reader.hasError() || doc.documentElement().isNull()) {
        if (errorMessage)
            *errorMessage = reader.hasError() ? QStringLiteral("%1 (line %2, column %3)")
                                                    .arg(reader.errorString())
                                                    .arg(reader.lineNumber())
                                                    .arg(reader.columnNumber())
                                              : QStringLiteral("The document has no root element");
        return false;
    }
    document = doc;
    return true;
}

qint64 XMLElementLine(const QByteArray &data, const QDomElement &element)
{
    if (element.isNull())
        return 0;
    // The element's place among all elements in document order: the parser
    // above keeps every element, so the same place in the text is its line.
    const QDomElement root = element.ownerDocument().documentElement();
    qint64 place = 0;
    bool found = false;
    QDomElement e = root;
    while (!e.isNull()) {
        ++place;
        if (e == element) {
            found = true;
            break;
        }
        const QDomElement child = e.firstChildElement();
        if (!child.isNull()) {
            e = child;
            continue;
        }
        while (!e.isNull() && e != root && e.nextSiblingElement().isNull())
            e = e.parentNode().toElement();
        e = (e.isNull() || e == root) ? QDomElement() : e.nextSiblingElement();
    }
    if (!found)
        return 0;
    QXmlStreamReader reader;
    QString wide;
    if (decodeUtf16(data, wide))
        reader.addData(wide);
    else
        reader.addData(data);
    qint64 seen = 0;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && ++seen == place)
            return reader.lineNumber();
    return 0;
}

QString SerializeXMLDocument(const QDomDocument &document, const QString &encodingName)
{
    QString body = document.toString(1);
    if (body.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = body.indexOf(QLatin1String("?>"));
        body.remove(0, end + 2);
        while (body.startsWith(QLatin1Char('\n')))
            body.remove(0, 1);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(encodingName) + body;
}

bool FindChildElement(const QDomElement &parent, const QString &name, QDomElement &child)
{
    Segment seg;
    seg.name = name;
    return selectChild(parent, seg, child);
}

bool FindChildElementByAttr(const QDomElement &parent, const QString &name, const QString &attrName,
                            const QString &attrValue, QDomElement &child)
{
    Segment seg;
    seg.name = name;
    seg.byAttr = true;
    seg.attrName = attrName;
    seg.attrValue = attrValue;
    return selectChild(parent, seg, child);
}

bool ReadXMLPath(const QDomElement &element, const QString &path, QString &value)
{
    if (element.isNull())
        return false;
    if (path.isEmpty()) {
        value = GetElementText(element);
        return true;
    }
    QDomElement current = element;
    for (const QString &part : splitPath(path)) {
        if (part.startsWith(QLatin1Char(':')) || part.startsWith(QLatin1Char('@'))) {
            value = current.attribute(part.mid(1));
            return !value.isEmpty();
        }
        QDomElement child;
        if (!selectChild(current, parseSegment(part, defaultSeparator(part)), child))
            return false;
        current = child;
    }
    value = GetElementText(current);
    return true;
}

bool ReadXMLPathW(const QDomElement &element, const QString &path, QString &value)
{
    return ReadXMLPath(element, path, value);
}

bool FindXMLPath(const QDomElement &element, const QString &path, QDomElement &result, QChar separator, bool create)
{
    result = QDomElement();
    if (element.isNull())
        return false;
    if (path.isEmpty()) {
        result = element;
        return true;
    }
    const QStringList parts = splitPath(path);
    auto segmentOf = [separator](const QString &part, bool &byGivenSeparator) {
        const qsizetype sep = part.indexOf(separator);
        byGivenSeparator = sep >= 0 && part.indexOf(QLatin1Char('='), sep + 1) > sep;
        return parseSegment(part, byGivenSeparator ? separator : defaultSeparator(part));
    };

    QDomElement current = element;
    qsizetype i = 0;
    for (; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part == QLatin1String("..")) {
            const QDomElement parent = current.parentNode().toElement();
            if (parent.isNull())
                return false;
            current = parent;
            continue;
        }
        bool byAttr = false;
        QDomElement child;
        if (!selectChild(current, segmentOf(part, byAttr), child))
            break;
        current = child;
    }
    if (i == parts.size()) {
        result = current;
        return !create;
    }
    if (!create)
        return false;

    // Every element still missing must get a valid name before any is made,
    // so that a failed call leaves the document as it was and a saved file
    // always parses again.
    struct Pending
    {
        QString name;
        QString attrName;
        QString attrValue;
        bool withAttr;
    };
    QList<Pending> pending;
    for (qsizetype j = i; j < parts.size(); ++j) {
        const QString &part = parts.at(j);
        if (part == QLatin1String(".."))
            return false;
        bool byAttr = false;
        const Segment seg = segmentOf(part, byAttr);
        Pending p;
        p.withAttr = byAttr;
        if (byAttr) {
            p.name = seg.name;
            p.attrName = seg.attrName;
            p.attrValue = seg.attrValue == QLatin1String("*") ? QString() : seg.attrValue;
            if (!IsValidXMLName(p.attrName))
                return false;
        } else {
            p.name = part;
        }
        if (!IsValidXMLName(p.name))
            return false;
        pending.append(p);
    }
    QDomDocument doc = element.ownerDocument();
    for (const Pending &p : pending) {
        QDomElement e = doc.createElement(p.name);
        if (p.withAttr)
            e.setAttribute(p.attrName, p.attrValue);
        current.appendChild(e);
        current = e;
    }
    result = current;
    return true;
}

bool WriteXMLPath(const QDomElement &element, const QString &path, const QString &value)
{
    if (element.isNull())
        return false;
    QString elementPath = path;
    QString attrName;
    bool toAttr = false;
    if (path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1Char('@'))) {
        elementPath.clear();
        attrName = path.mid(1).trimmed();
        toAttr = true;
    } else {
        qsizetype at = path.indexOf(QLatin1String("\\:"));
        const qsizetype at2 = path.indexOf(QLatin1String("\\@"));
        if (at < 0 || (at2 >= 0 && at2 < at))
            at = at2;
        if (at >= 0) {
            elementPath = path.left(at);
            attrName = path.mid(at + 2).trimmed();
            toAttr = true;
        }
    }
    if ((toAttr && !IsValidXMLName(attrName)) || !IsValidXMLText(value))
        return false;
    QDomElement target;
    FindXMLPath(element, elementPath, target, QLatin1Char(':'), true);
    if (target.isNull())
        return false;
    if (toAttr) {
        target.setAttribute(attrName, value);
    } else {
        while (!target.firstChild().isNull())
            target.removeChild(target.firstChild());
        target.appendChild(target.ownerDocument().createTextNode(value));
    }
    return true;
}

bool IsValidXMLName(const QString &name)
{
    const QList<uint> codes = codePoints(name);
    if (codes.isEmpty() || !isNameStartCode(codes.first()) || !readerAcceptsCode(codes.first(), true))
        return false;
    for (qsizetype i = 1; i < codes.size(); ++i)
        if (!isNameCode(codes.at(i)) || !readerAcceptsCode(codes.at(i), false))
            return false;
    return true;
}

bool IsValidXMLText(const QString &text)
{
    for (uint c : codePoints(text)) {
        const bool ok = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
                        || (c >= 0x10000 && c <= 0x10FFFF);
        if (!ok)
            return false;
    }
    return true;
}

QString XMLHexEscape(uint code)
{
    if (code <= 0xFF)
        return QLatin1String("_x") + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    // A surrogate pair's halves are escaped one by one.
    return QLatin1String("_u") + QString::number(code & 0xFFFF, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

int HexDigitValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QString EncodeXMLName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("_empty");
    const QList<uint> codes = codePoints(name);
    QString out;
    out.reserve(name.size() + 8);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const uint c = codes.at(i);
        if (c == '_') {
            out += QLatin1String("__");
        } else if (c == ':' || c == '@' || c == '\\') {
            out += XMLHexEscape(c);
        } else if (i == 0 && c >= '0' && c <= '9') {
            out += QLatin1Char('_');
            out += QChar(char16_t(c));
        } else if ((i == 0 ? isNameStartCode(c) : isNameCode(c)) && readerAcceptsCode(c, i == 0)) {
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        } else if (c > 0xFFFF) {
            const QString pair = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
            for (QChar half : pair)
                out += XMLHexEscape(half.unicode());
        } else {
            out += XMLHexEscape(c);
        }
    }
    return out;
}

QString EncodeXMLPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QStringList parts = splitPath(path);
    for (QString &p : parts)
        p = EncodeXMLName(p);
    return parts.join(QLatin1Char('\\'));
}

QString DecodeXMLName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c != QLatin1Char('_') || i + 1 >= name.size()) {
            out += c;
            continue;
        }
        const QChar next = name.at(i + 1);
        if (next == QLatin1Char('_')) {
            out += QLatin1Char('_');
            ++i;
        } else if (next == QLatin1Char('x') && i + 3 < name.size() && HexDigitValue(name.at(i + 2)) >= 0
                   && HexDigitValue(name.at(i + 3)) >= 0) {
            out += QChar(char16_t(HexDigitValue(name.at(i + 2)) * 16 + HexDigitValue(name.at(i + 3))));
            i += 3;
        } else if (next == QLatin1Char('u') && i + 5 < name.size() && HexDigitValue(name.at(i + 2)) >= 0
                   && HexDigitValue(name.at(i + 3)) >= 0 && HexDigitValue(name.at(i + 4)) >= 0
                   && HexDigitValue(name.at(i + 5)) >= 0) {
            int v = 0;
            for (int k = 2; k <= 5; ++k)
                v = v * 16 + HexDigitValue(name.at(i + k));
            out += QChar(char16_t(v));
            i += 5;
        } else {
            // a "_" before any other character is dropped
        }
    }
    return out;
}

QString GetElementText(const QDomElement &element)
{
    QString text;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.nodeType() == QDomNode::TextNode) {
            text += n.toText().data();
        } else if (n.nodeType() == QDomNode::EntityReferenceNode) {
            const QString name = n.nodeName();
            if (name == QLatin1String("lt"))
                text += QLatin1Char('<');
            else if (name == QLatin1String("gt"))
                text += QLatin1Char('>');
            else if (name == QLatin1String("amp"))
                text += QLatin1Char('&');
            else if (name == QLatin1String("apos"))
                text += QLatin1Char('\'');
            else
                text += QLatin1Char('"');
        } else {
            break;
        }
    }
    return text;
}

QString GetElementTextW(const QDomElement &element)
{
    return GetElementText(element);
}

bool LoadTextFileW(const QString &fileName, QString &text)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    if (bytes.size() >= 2 && uchar(bytes.at(0)) == 0xFF && uchar(bytes.at(1)) == 0xFE) {
        const qsizetype units = bytes.size() / 2;
        text.resize(units);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(ushort(uchar(bytes.at(2 * i)) | (uchar(bytes.at(2 * i + 1)) << 8)));
    } else {
        text = QString::fromLatin1(bytes);
    }
    return true;
}

bool IsAbsolutePathW(const QString &path)
{
    if (path.size() < 3)
        return false;
    return path.at(0) == QLatin1Char('\\') || path.at(0) == QLatin1Char('/') || path.at(1) == QLatin1Char(':');
}

// --- TutlOpenXML ---------------------------------------------------------------------

TutlOpenXML::TutlOpenXML(QObject *owner) : QObject(owner) {}

TutlOpenXML::~TutlOpenXML()
{
    if (m_autoSaveFlags & xsfAutoSave)
        Save(m_autoSaveFlags);
}

void TutlOpenXML::SetBeforeReplaceHook(std::function<bool(const QString &)> hook)
{
    beforeReplaceHook() = std::move(hook);
}

void TutlOpenXML::FreeDocument()
{
    m_document = QDomDocument();
    m_hasDocument = false;
}

bool TutlOpenXML::parse(const QByteArray &data)
{
    QDomDocument doc;
    if (!ParseXMLDocument(data, doc))
        return false;
    m_document = doc;
    m_hasDocument = true;
    return true;
}

bool TutlOpenXML::OpenFile(const QString &fileName, const QString &language, const QString &rootName)
{
    m_fileName = fileName;
    m_language = language;
    m_modified = false;
    m_new = false;
    m_damagedFile.clear();
    FreeDocument();
    QFile f(fileName);
    const bool exists = f.exists();
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray data = f.readAll();
        if (f.error() == QFileDevice::NoError && parse(data))
            return true;
    }
    f.close();
    if (rootName.isEmpty() || !IsValidXMLName(rootName))
        return false;
    if (exists) {
        // A file that cannot be read is kept aside under a name the backup
        // rotation never touches, before a new document takes its place.
        const QString aside = fileName + QLatin1String(".damaged");
        QFile::remove(aside);
        if (QFile::rename(fileName, aside) || QFile::copy(fileName, aside))
            m_damagedFile = aside;
        else
            qWarning("The unreadable file %s could not be kept aside", qPrintable(fileName));
    }
    m_document = emptyDocument();
    m_document.appendChild(m_document.createElement(rootName));
    m_hasDocument = true;
    m_new = true;
    m_modified = true;
    return true;
}

bool TutlOpenXML::LoadFromStream(QIODevice *stream)
{
    FreeDocument();
    if (!stream)
        return false;
    if (!stream->isOpen() && !stream->open(QIODevice::ReadOnly))
        return false;
    return parse(stream->readAll());
}

bool TutlOpenXML::GetDocumentElement(QDomElement &element) const
{
    if (!m_hasDocument)
        return false;
    for (QDomNode n = m_document.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement()) {
            element = n.toElement();
            return true;
        }
    }
    return false;
}

bool TutlOpenXML::ReadValue(const QString &path, QString &value) const
{
    QDomElement root;
    return GetDocumentElement(root) && ReadXMLPath(root, path, value);
}

bool TutlOpenXML::FindElement(const QString &path, QDomElement &element, QChar separator, bool create)
{
    QDomElement root;
    if (!GetDocumentElement(root))
        return false;
    const bool result = FindXMLPath(root, path, element, separator, create);
    if (create && result)
        m_modified = true;
    return result;
}

bool TutlOpenXML::WriteValue(const QString &path, const QString &value)
{
    QDomElement root;
    return GetDocumentElement(root) && WriteXMLPath(root, path, value);
}

QString TutlOpenXML::BackupFileName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return fileName + QLatin1Char('~');
    return fileName.left(dot) + QLatin1Char('~') + fileName.mid(dot);
}

bool TutlOpenXML::writeFile(const QString &fileName, const QByteArray &bytes, bool keepBackup)
{
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // The new text goes to a temporary file beside the old one and replaces
    // it in one rename: whatever happens, a complete settings file remains.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    if (keepBackup && info.exists()) {
        QFile::remove(fileName + QLatin1String(".old.xml"));
        const QString backup = BackupFileName(fileName);
        QFile::remove(backup);
        if (!QFile::copy(fileName, backup))
            qWarning("Could not keep a backup copy of %s", qPrintable(fileName));
    }
    if (beforeReplaceHook() && !beforeReplaceHook()(fileName)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool TutlOpenXML::Save(quint8 flags, const QString &fileName)
{
    if (!m_modified && !m_new && !(flags & xsfAlways))
        return true;
    if (!m_hasDocument)
        return false;
    const QString target = fileName.isEmpty() ? m_fileName : fileName;
    if (!QFileInfo(target).fileName().contains(QLatin1Char('.'))) {
        qWarning("TutlOpenXML::Save: the file name %s has no extension", qPrintable(target));
        return false;
    }
    QByteArray bytes;
    if (flags & xsfUTF16) {
        const QString text = SerializeXMLDocument(m_document, QStringLiteral("UTF-16"));
        bytes.resize(text.size() * 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const ushort u = text.at(i).unicode();
            bytes[2 * i] = char(u & 0xFF);
            bytes[2 * i + 1] = char(u >> 8);
        }
    } else {
        bytes = SerializeXMLDocument(m_document, QStringLiteral("UTF-8")).toUtf8();
    }
    // The previous file is kept as the backup, also when it could not be read.
    if (!writeFile(target, bytes, true))
        return false;
    m_modified = false;
    m_new = false;
    return true;
}
