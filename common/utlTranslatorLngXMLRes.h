#pragma once
// The translator of the windows: reads the translation table of a window
// class from the program's resources and puts the window's texts into another
// language. A table is the resource ":/LNGXML/<class name>" (the name compared
// without regard to case), an XML document in UTF-16 (either byte order, with
// a byte-order mark) or UTF-8:
//   <properties>
//   <entry key="Component.Property"><text xml:lang="de">..</text><text xml:lang="en">..</text></entry>
//   </properties>
// With the command-line switch lngDir and a folder, each key that code asks
// for and that a table lacks is added to "<folder>/<class>.lng.xml", saved
// after each entry.
#include "common/utlTranslatorStd.h"
#include "common2/core/utlLocalize.h"

#include <QDomDocument>
#include <QHash>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QObject;

// The loaded table of one class, and its capture document while capture is on.
class TkvcTranslations
{
public:
    QString className; // the cache key; "shared" for texts asked without an owner
    QDomDocument table;
    std::unique_ptr<QDomDocument> capture;
    QHash<QString, QDomElement> index; // entries of the table by key
};

class TkvcLngXmlResourceTranslator : public IKvcTranslator
{
public:
    TkvcLngXmlResourceTranslator();
    ~TkvcLngXmlResourceTranslator() override;

    void TranslateText(const QString &key, QObject *owner, quint16 lang, quint8 reserved, QString &text) override;
    bool TranslateForm(QObject *form, quint16 newLang, quint16 oldLang, quint8 flags) override;
    bool TranslateComponent(QObject *component, quint16 newLang, quint16 oldLang, quint8 flags) override;

    // The folder that collects missing keys; read from the command line
    // (switch lngDir) while it is empty.
    QString CaptureFolder() const { return m_captureFolder; }
    void SetCaptureFolder(const QString &folder) { m_captureFolder = folder; }

    // The class name under which an owner's table is looked for.
    static QString TableNameOf(const QObject *owner);

private:
    TkvcTranslations *LoadClassTable(const QObject *owner);
    QDomDocument *GetCaptureDocument(const QObject *owner);
    void OpenCaptureDocument(TkvcTranslations &entry);
    bool SaveCaptureDocument(const TkvcTranslations &entry) const;
    QString CaptureFileName(const QString &className) const;
    void TranslateOneComponent(QObject *component);
    void TranslateControlTree(QObject *control);
    void TranslateOwnedComponents(QObject *owner);
    bool LookupTableText(const QString &propertyName, int &length, int bufferSize, QString &buffer);
    bool translateObject(QObject *object, quint16 newLang);

    QPointer<QObject> m_currentComponent;
    QString m_currentComponentName;
    TkvcTranslations *m_currentTable = nullptr;
    QString m_currentLangCode;
    std::vector<std::unique_ptr<TkvcTranslations>> m_tables;
    QString m_captureFolder;
};

// The text of one entry of a table document in a language, if the entry and
// the language's text element exist.
bool LngXmlEntryText(const QDomDocument &document, const QString &key, const QString &langCode, QString &text);

// Unit initialisation: registers the translator class with the language unit.
void utlTranslatorLngXMLRes_Initialize();
void utlTranslatorLngXMLRes_Finalize();
