#pragma once
// One XML document read from and saved to a file, its elements, texts and
// attributes addressed by "\"-separated paths. The settings store keeps the
// XML settings file in one instance; translation tables and the
// application's own XML files are read with it too.
//
// Path segments:
//   name                 first child element of that name
//   *                    first child element
//   name@attr=value      first child of that name whose attribute equals value
//   name:attr=value      the same, when the segment holds no "@"; value "*"
//                        accepts any element that has the attribute
//   name#N               the N-th matching child (from 1), also after a selector
//   name!text            the first matching child whose text equals text
//   ..                   the parent (FindXMLPath only)
//   :attr or @attr       that attribute of the element reached so far
//
// Documents are parsed without ever loading an external DTD or entity.
#include "platform/vcl/Classes.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <functional>

class QIODevice;

// Save flags.
constexpr quint8 xsfUTF16 = 0x01;    // write UTF-16 code units (no byte-order mark)
constexpr quint8 xsfAlways = 0x02;   // write even when nothing changed
constexpr quint8 xsfAutoSave = 0x10; // (automatic save flags) save when destroyed
constexpr quint8 xsfStream = 0x20;   // the document writes itself to the file

class TutlOpenXML : public QObject
{
    Q_OBJECT
public:
    explicit TutlOpenXML(QObject *owner = nullptr);
    ~TutlOpenXML() override;

    // Opens and parses the file. On failure, with a root name a new empty
    // document with that root is made (new and modified, result True); without
    // one there is no document and the result is False. A file that exists but
    // cannot be read is first moved aside to "<file>.damaged" (DamagedFileName).
    bool OpenFile(const QString &fileName, const QString &language, const QString &rootName);
    bool LoadFromStream(QIODevice *stream);
    bool GetDocumentElement(QDomElement &element) const;
    bool ReadValue(const QString &path, QString &value) const;
    bool FindElement(const QString &path, QDomElement &element, QChar separator = QLatin1Char(':'),
                     bool create = false);
    bool WriteValue(const QString &path, const QString &value);
    // Writes the document (flags above) to the given file or the opened one,
    // keeping the previous file as the backup ("x.cfg.xml" -> "x.cfg~.xml").
    bool Save(quint8 flags, const QString &fileName = QString());

    QString FileName() const { return m_fileName; }
    QString Language() const { return m_language; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    bool IsNew() const { return m_new; }
    // Where the last OpenFile kept an unreadable file; empty when it kept none.
    QString DamagedFileName() const { return m_damagedFile; }
    quint8 AutoSaveFlags() const { return m_autoSaveFlags; }
    void SetAutoSaveFlags(quint8 flags) { m_autoSaveFlags = flags; }
    bool HasDocument() const { return m_hasDocument; }
    QDomDocument &Document() { return m_document; }
    void FreeDocument();

    // The backup name of a file: "~" before its last ".".
    static QString BackupFileName(const QString &fileName);

    // Called after the new text has been written to its temporary file and
    // before it replaces the file; answering False abandons the save (the old
    // file stays as it was). Lets a test interrupt a save at the worst moment.
    static void SetBeforeReplaceHook(std::function<bool(const QString &fileName)> hook);

private:
    bool parse(const QByteArray &data);
    bool writeFile(const QString &fileName, const QByteArray &bytes, bool keepBackup);

    QString m_fileName;
    QString m_language;
    bool m_modified = false;
    bool m_new = false;
    QString m_damagedFile;
    quint8 m_autoSaveFlags = 0;
    bool m_hasDocument = false;
    QDomDocument m_document;
};

// Bounds of a parsed document, so that a small hostile file cannot grow into
// more memory or time than any real one needs: the characters of its text in
// all (names, attribute values, texts and comments, entities expanded: 64 MB),
// the references to its own entities, and the nesting depth.
constexpr qint64 kMaxXMLTextSize = 32 * 1024 * 1024;
constexpr qint64 kMaxXMLEntityReferences = 10000;
constexpr int kMaxXMLDepth = 256;

// Parses XML text into a DOM document: whitespace between elements is
// dropped, the whitespace text of an element without child elements is kept,
// references to entities that are not defined inside the document are left
// out, and no external DTD or entity is read. False (and an empty document)
// when the text is not well-formed or exceeds the bounds above; the message
// then names the fault with its line and column.
bool ParseXMLDocument(const QByteArray &data, QDomDocument &document, QString *errorMessage = nullptr);
// The line of the text at which the element of a document parsed from it
// begins; 0 when it cannot be told.
qint64 XMLElementLine(const QByteArray &data, const QDomElement &element);
// The document as text, with an XML declaration naming the encoding.
QString SerializeXMLDocument(const QDomDocument &document, const QString &encodingName);

bool ReadXMLPath(const QDomElement &element, const QString &path, QString &value);
bool ReadXMLPathW(const QDomElement &element, const QString &path, QString &value);
bool FindXMLPath(const QDomElement &element, const QString &path, QDomElement &result,
                 QChar separator = QLatin1Char(':'), bool create = false);
// Writes a text or an attribute, creating the elements on the way. False,
// with nothing changed, when a name to create is no XML name or the value
// holds a character that an XML document cannot carry.
bool WriteXMLPath(const QDomElement &element, const QString &path, const QString &value);

// The first child element of that name ("" never matches; "*" any element).
bool FindChildElement(const QDomElement &parent, const QString &name, QDomElement &child);
// The first child element of that name whose attribute equals the value
// (value "*": any element that has the attribute).
bool FindChildElementByAttr(const QDomElement &parent, const QString &name, const QString &attrName,
                            const QString &attrValue, QDomElement &child);

// True when the text is a name that XML accepts for an element or attribute
// and that the XML reader reads back (its tables refuse some characters the
// newer rules allow, such as "€"); EncodeXMLName escapes those characters.
bool IsValidXMLName(const QString &name);
// True when every character of the text can stand in an XML 1.0 document
// (control characters other than tab, line feed and carriage return cannot).
bool IsValidXMLText(const QString &text);
QString EncodeXMLName(const QString &name);
QString EncodeXMLPath(const QString &path);
QString DecodeXMLName(const QString &name);
// "_x" and two upper-case hexadecimal digits of a code up to 0xFF; above it
// "_u" and four digits, so that every character decodes back to itself.
QString XMLHexEscape(uint code);
// 0..15 for a hexadecimal digit, -1 otherwise.
int HexDigitValue(QChar c);

QString GetElementText(const QDomElement &element);
QString GetElementTextW(const QDomElement &element);

// Reads a whole file: UTF-16 (the mark kept as the first character) when it
// starts with the UTF-16 byte-order mark, else each byte widened. False when
// the file cannot be opened or read.
bool LoadTextFileW(const QString &fileName, QString &text);
bool IsAbsolutePathW(const QString &path);
