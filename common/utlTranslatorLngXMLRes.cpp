/*
 * Translates windows and their components from XML tables in the program's resources, one table
 * per class, loaded on first use and then kept. translateObject chooses the table and language,
 * stores them in members and walks the object tree; for each component TranslateControl calls back
 * into LookupTableText, which reads those members. TranslateText looks up single keys instead.
 * When a capture folder is set, it adds keys without a text to a file per table, where they can be
 * filled in.
 */
#include "common/utlTranslatorLngXMLRes.h"
#include "common2/core/utlStdLib.h"
#include "platform/vcl/Classes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

namespace {
const QString kRoot = QStringLiteral("properties");
const QString kEntry = QStringLiteral("entry");
const QString kText = QStringLiteral("text");
const QString kKey = QStringLiteral("key");
const QString kLang = QStringLiteral("xml:lang");

// The resource of a table, its name compared without regard to case.
QString findTableResource(const QString &className)
{
    // Resource paths are case-sensitive, so the exact name is tried first and the directory is
    // listed only when that fails.
    const QString exact = QStringLiteral(":/LNGXML/") + className;
    if (QFile::exists(exact))
        return exact;
    const QDir dir(QStringLiteral(":/LNGXML"));
    const QStringList names = dir.entryList(QDir::Files);
    for (const QString &name : names)
        if (name.compare(className, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return QString();
}

// Searches the document itself and not an index, because capture documents gain entries while the
// program runs. The first entry with the key wins.
QDomElement findEntry(const QDomDocument &document, const QString &key)
{
    for (QDomElement e = document.documentElement().firstChildElement(kEntry); !e.isNull();
         e = e.nextSiblingElement(kEntry))
        if (e.attribute(kKey) == key)
            return e;
    return QDomElement();
}

// On false the text is left unchanged. An element that exists but is empty counts as found and
// gives an empty text, so callers that need a real text must test for that.
bool entryText(const QDomElement &entry, const QString &langCode, QString &text)
{
    if (entry.isNull())
        return false;
    for (QDomElement t = entry.firstChildElement(kText); !t.isNull(); t = t.nextSiblingElement(kText))
        if (t.attribute(kLang) == langCode) {
            text = t.text();
            return true;
        }
    return false;
}

void indexTable(TkvcTranslations &entry)
{
    for (QDomElement e = entry.table.documentElement().firstChildElement(kEntry); !e.isNull();
         e = e.nextSiblingElement(kEntry)) {
        const QString key = e.attribute(kKey);
        // The first of several entries with one key is kept, the same choice findEntry makes. The
        // stored elements are handles to nodes of entry.table, not copies of their texts.
        if (!entry.index.contains(key))
            entry.index.insert(key, e);
    }
}

QString langCodeOf(quint16 lang)
{
    QString code;
    LangIdToLangCode(lang, code);
    return code;
}

// A window of its own inside the one being translated (a dialog it owns, a
// document window in its MDI area): it translates with its own table.
bool isOtherWindow(QObject *object)
{
    // Qt counts a popup menu as a window too, but its texts belong to the window that owns it, so
    // menus are let through here.
    if (!object->isWidgetType() || object->inherits("QMenu"))
        return false;
    return static_cast<QWidget *>(object)->isWindow() || InheritsFromClass(object, "TForm")
           || object->inherits("QMdiSubWindow");
}

QDomElement newTextElement(QDomDocument &doc, const QString &lang, const QString &value)
{
    QDomElement t = doc.createElement(kText);
    t.setAttribute(kLang, lang);
    if (!value.isEmpty())
        t.appendChild(doc.createTextNode(value));
    return t;
}
}

bool LngXmlEntryText(const QDomDocument &document, const QString &key, const QString &langCode, QString &text)
{
    return entryText(findEntry(document, key), langCode, text);
}

TkvcLngXmlResourceTranslator::TkvcLngXmlResourceTranslator() = default;
TkvcLngXmlResourceTranslator::~TkvcLngXmlResourceTranslator() = default;

// Texts without an owner share one table named "shared".
QString TkvcLngXmlResourceTranslator::TableNameOf(const QObject *owner)
{
    return owner ? ClassNameOf(owner) : QStringLiteral("shared");
}

TkvcTranslations *TkvcLngXmlResourceTranslator::LoadClassTable(const QObject *owner)
{
    const QString name = TableNameOf(owner);
    // Each table has its own allocation, so pointers handed out here stay valid when more tables
    // are added. Failed loads are not remembered, and the next call searches again.
    for (const auto &entry : m_tables)
        if (entry->className == name)
            return entry.get();
    try {
        const QString resource = findTableResource(name);
        if (resource.isEmpty())
            return nullptr;
        QFile file(resource);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        auto entry = std::make_unique<TkvcTranslations>();
        entry->className = name;
        // The reader takes the encoding from the byte-order mark or the declaration.
        if (!entry->table.setContent(file.readAll()) || entry->table.documentElement().tagName() != kRoot)
            return nullptr;
        indexTable(*entry);
        m_tables.push_back(std::move(entry));
        return m_tables.back().get();
    } catch (...) {
        return nullptr;
    }
}

QString TkvcLngXmlResourceTranslator::CaptureFileName(const QString &className) const
{
    return QDir(m_captureFolder).filePath(className + QStringLiteral(".lng.xml"));
}

void TkvcLngXmlResourceTranslator::OpenCaptureDocument(TkvcTranslations &entry)
{
    auto doc = std::make_unique<QDomDocument>();
    QFile file(CaptureFileName(entry.className));
    bool parsed = false;
    // An earlier capture file is continued, so its entries and any texts filled in since then are
    // kept.
    if (file.open(QIODevice::ReadOnly))
        parsed = doc->setContent(file.readAll()) && doc->documentElement().tagName() == kRoot;
    if (!parsed) {
        doc = std::make_unique<QDomDocument>();
        doc->appendChild(doc->createProcessingInstruction(QStringLiteral("xml"),
                                                          QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        doc->appendChild(doc->createElement(kRoot));
    }
    entry.capture = std::move(doc);
}

QDomDocument *TkvcLngXmlResourceTranslator::GetCaptureDocument(const QObject *owner)
{
    // The command line is asked again on each call until a folder is known. Without one, capturing
    // stays off and callers get a null pointer.
    if (m_captureFolder.isEmpty()) {
        QString folder;
        if (GetCmdLineSwitchValue(QStringLiteral("lngDir"), folder))
            m_captureFolder = folder;
    }
    if (m_captureFolder.isEmpty())
        return nullptr;
    // The capture document is held by the table's entry, so a class without a resource table
    // cannot capture anything.
    TkvcTranslations *entry = LoadClassTable(owner);
    if (!entry)
        return nullptr;
    if (!entry->capture)
        OpenCaptureDocument(*entry);
    return entry->capture.get();
}

bool TkvcLngXmlResourceTranslator::SaveCaptureDocument(const TkvcTranslations &entry) const
{
    if (!entry.capture)
        return false;
    QDir().mkpath(m_captureFolder);
    // QSaveFile writes to a temporary file and replaces the real one only in commit, so a failed
    // write leaves the previous capture intact.
    QSaveFile file(CaptureFileName(entry.className));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An indent of -1 adds no white space at all; the line breaks in the file are the text nodes
    // that TranslateText appends after each entry.
    QByteArray bytes = entry.capture->toByteArray(-1);
    file.write(bytes);
    return file.commit();
}

void TkvcLngXmlResourceTranslator::TranslateText(const QString &key, QObject *owner, quint16 lang, quint8,
                                                 QString &text)
{
    // The key itself is the fallback: it is returned for language 0, for an owner without a table
    // and when no lookup finds a text.
    text = key;
    if (lang == 0)
        return;
    TkvcTranslations *table = LoadClassTable(owner);
    if (!table)
        return;
    const QString code = langCodeOf(lang);
    if (entryText(table->index.value(key), code, text))
        return;
    text = key;

    QDomDocument *capture = GetCaptureDocument(owner);
    if (!capture)
        return;
    if (LngXmlEntryText(*capture, key, code, text))
        return;
    text = key;

    QDomElement root = capture->documentElement();
    QDomElement entry = capture->createElement(kEntry);
    entry.setAttribute(kKey, key);
    QString de, en;
    static const QString catLabel = QStringLiteral("_CAT.DisplayLabel");
    // For "City_CAT.DisplayLabel" the twin is "City.DisplayLabel". It is looked for only in the
    // capture document; if it is not there, both texts stay empty.
    if (key.endsWith(catLabel)) {
        // The label of a category lookup field takes the texts of its twin,
        // the label of the field it looks up.
        const QString twin = key.left(key.size() - catLabel.size()) + QStringLiteral(".DisplayLabel");
        const QDomElement twinEntry = findEntry(*capture, twin);
        entryText(twinEntry, QStringLiteral("de"), de);
        entryText(twinEntry, QStringLiteral("en"), en);
    }
    entry.appendChild(newTextElement(*capture, QStringLiteral("de"), de));
    entry.appendChild(newTextElement(*capture, QStringLiteral("en"), en));
    root.appendChild(entry);
    root.appendChild(capture->createTextNode(QStringLiteral("\r\n")));
    // GetCaptureDocument returns only the document, so its table entry is found again by comparing
    // pointers. Saving after each new key keeps the file current even if the program ends early.
    for (const auto &t : m_tables)
        if (t->capture.get() == capture) {
            SaveCaptureDocument(*t);
            break;
        }
}

// The key is the component's name, a dot and the property. Length reports the full text while the
// buffer holds at most bufferSize - 1 characters: a text of 12 with size 10 gives length 12 and 9
// characters. An empty table text is reported as not found.
bool TkvcLngXmlResourceTranslator::LookupTableText(const QString &propertyName, int &length, int bufferSize,
                                                   QString &buffer)
{
    if (!m_currentTable)
        return false;
    QString text;
    const QString key = m_currentComponentName + QLatin1Char('.') + propertyName;
    if (!entryText(m_currentTable->index.value(key), m_currentLangCode, text) || text.isEmpty())
        return false;
    length = int(text.size());
    buffer = text.left(qMax(0, bufferSize - 1));
    return true;
}

void TkvcLngXmlResourceTranslator::TranslateOneComponent(QObject *component)
{
    // LookupTableText builds its keys from this name, so it must be set before TranslateControl
    // starts calling back.
    m_currentComponent = component;
    m_currentComponentName = component->objectName();
    // Parts that Qt makes inside a control have no name of their own (or a
    // "qt_" one): they are no components and have no texts in a table.
    if (m_currentComponentName.isEmpty() || m_currentComponentName.startsWith(QLatin1String("qt_")))
        return;
    TranslateControl(component, [this](const QString &property, const QString &, int, int &length, int size,
                                       QString &buffer) { return LookupTableText(property, length, size, buffer); });
}

// Translates a control and then the controls inside it, stopping at windows that have their own
// table. Exceptions are caught for each control, so one failure does not keep its children or
// siblings from being translated.
void TkvcLngXmlResourceTranslator::TranslateControlTree(QObject *control)
{
    try {
        TranslateOneComponent(control);
    } catch (...) {
    }
    // The loop runs over a copy of the list, because translating a child may change the parent's
    // own list.
    const QObjectList children = control->children();
    for (QObject *child : children) {
        if (!child->isWidgetType() || isOtherWindow(child))
            continue;
        try {
            TranslateControlTree(child);
        } catch (...) {
        }
    }
}

// Covers what the control tree leaves out: objects that are not widgets. It still descends through
// widgets, since these may own such objects, but does not translate them a second time.
void TkvcLngXmlResourceTranslator::TranslateOwnedComponents(QObject *owner)
{
    const QObjectList children = owner->children();
    for (QObject *child : children) {
        if (isOtherWindow(child))
            continue;
        try {
            if (!child->isWidgetType())
                TranslateOneComponent(child);
            TranslateOwnedComponents(child);
        } catch (...) {
        }
    }
}

// Returns true when a table was found and the walk finished, which does not mean that a text
// changed. Language 0, a null object or a class without a table gives false and changes nothing.
bool TkvcLngXmlResourceTranslator::translateObject(QObject *object, quint16 newLang)
{
    if (newLang == 0 || !object)
        return false;
    TkvcTranslations *table = LoadClassTable(object);
    if (!table)
        return false;
    // Both members must be set before the walk, as the lookups take their language and table from
    // here.
    m_currentLangCode = langCodeOf(newLang);
    m_currentTable = table;
    if (object->isWidgetType()) {
        TranslateControlTree(object);
        TranslateOwnedComponents(object);
    } else {
        // An object that is no widget has no control tree of its own, so the walk starts from its
        // direct children.
        const QObjectList children = object->children();
        for (QObject *child : children) {
            try {
                if (!child->isWidgetType()) {
                    TranslateOneComponent(child);
                    TranslateOwnedComponents(child);
                } else if (!static_cast<QWidget *>(child)->parentWidget()) {
                    TranslateControlTree(child);
                }
            } catch (...) {
            }
        }
    }
    // With the table cleared, a lookup outside a translation finds nothing instead of using the
    // last window's texts.
    m_currentTable = nullptr;
    m_currentComponent = nullptr;
    m_currentComponentName.clear();
    return true;
}

// The two unnamed arguments are ignored: the keys do not depend on the language shown before, so a
// window can be switched from any language.
bool TkvcLngXmlResourceTranslator::TranslateForm(QObject *form, quint16 newLang, quint16, quint8)
{
    return translateObject(form, newLang);
}

bool TkvcLngXmlResourceTranslator::TranslateComponent(QObject *component, quint16 newLang, quint16, quint8)
{
    return translateObject(component, newLang);
}

void utlTranslatorLngXMLRes_Initialize()
{
    RegisterTranslatorClass<TkvcLngXmlResourceTranslator>();
}

void utlTranslatorLngXMLRes_Finalize()
{
    SetTranslatorClass(nullptr);
}
