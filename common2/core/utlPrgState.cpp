/*
 * Routes each setting to the registry, an ini view of the registry or an XML document, by the
 * first part of its key. classify picks the store; XML keys then pass through xmlPathOf and
 * valueAddress, which turn key and ident into escaped element paths. The document and the ini
 * object are shared by all functions and opened at first use from PrgStateXMLFile and
 * PrgStateRegKey, so an Initialize call must come first. XML writes by key and ident save the file
 * at once, while changes made through a values element wait for the next save. FinalizePrgState
 * saves, closes and clears this state, and deletes the user's settings if that was asked for.
 */
#include "common2/core/utlPrgState.h"

#include "comXML/utlOpenXML.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/KeyStore.h"
#include "platform/win/MessageBoxService.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/WinUser.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

QString PrgStateRegKey;
QString PrgStateXMLFile;

namespace {

// Longest registry path, in characters, taken from a key; the rest is cut off without an error.
constexpr int kRegistryRestLength = 250;
// Default of the ini reads: a value reading back as this text is missing.
const QString kIniMissing = QStringLiteral("@#$");
const QString kValues = QStringLiteral("values");
const QString kEmptyValue = QStringLiteral("emptyvalue");
// Stands for a "\" inside the user name while a path is split into its parts,
// so that such a user name stays one element name.
constexpr QChar kUserBackslash = QChar(0x0001);

TPrgStateUserNameFunc g_userNameFunc;
bool g_deleteSettingsOnExit = false;
// Owned here and made at first use. FinalizePrgState frees both; ClearUserSettings drops only the
// ini object.
std::unique_ptr<TutlOpenXML> g_document;
std::unique_ptr<TRegIniFile> g_ini;

QString defaultUserName()
{
    return WindowsUserName();
}

// --- key syntax ------------------------------------------------------------------

struct Target
{
    enum Kind { Registry, Ini, XML, Nothing } kind = XML;
    TRegRoot root = TRegRoot::CurrentUser;
    QString path; // registry key, ini section or (unexpanded) XML path
};

// The reading flag matters only for the two HKEY_XML forms. The order of the tests is free of
// overlap, and whatever matches none of them is an XML path.
Target classify(const QString &key, bool reading)
{
    Target t;
    auto registry = [&t](TRegRoot root, const QString &rest) {
        t.kind = Target::Registry;
        t.root = root;
        t.path = rest.left(kRegistryRestLength);
        return t;
    };
    // The leading backslash stays in the path here, while the named roots below are cut off:
    // "HKEY_CURRENT_USER\Software\X" gives "Software\X", as its prefix has 18 characters.
    if (key.startsWith(QLatin1Char('\\')))
        return registry(TRegRoot::CurrentUser, key);
    if (key.startsWith(QLatin1String("HKEY_CURRENT_USER\\")))
        return registry(TRegRoot::CurrentUser, key.mid(18));
    if (key.startsWith(QLatin1String("HKEY_CLASSES_ROOT\\")))
        return registry(TRegRoot::ClassesRoot, key.mid(18));
    if (key.startsWith(QLatin1String("HKEY_LOCAL_MACHINE\\")))
        return registry(TRegRoot::LocalMachine, key.mid(19));
    if (key.startsWith(QLatin1String("HKEY_KVC_LM\\"))) {
        // The length limit applies to the rest alone, before PrgStateRegKey is put in front, so
        // the whole path can be longer than 250.
        const QString rest = key.mid(12).left(kRegistryRestLength);
        t.kind = Target::Registry;
        t.root = TRegRoot::LocalMachine;
        t.path = rest.isEmpty() ? PrgStateRegKey : PrgStateRegKey + QLatin1Char('\\') + rest;
        return t;
    }
    if (key == QLatin1String(".")) {
        t.kind = Target::Ini;
        return t;
    }
    if (key.startsWith(QLatin1String(".\\"))) {
        t.kind = Target::Ini;
        // The profile is expanded at once for ini sections, with the user name's backslashes
        // restored. XML paths stay unexpanded until xmlPathOf, which still needs the marked form.
        t.path = ExpandProfilePath(key.mid(2));
        return t;
    }
    if (reading && key == QLatin1String("HKEY_XML")) {
        t.kind = Target::Nothing;
        return t;
    }
    t.kind = Target::XML;
    t.path = reading && key.startsWith(QLatin1String("HKEY_XML\\")) ? key.mid(9) : key;
    return t;
}

// Deleting and listing know only the three roots named in full; every other
// key is an XML path there.
bool namedRegistryRoot(const QString &key, TRegRoot &root, QString &rest)
{
    const Target t = classify(key, false);
    // classify also reports the "\" and HKEY_KVC_LM forms as registry keys, so they are turned
    // away here. The output arguments are set only when the answer is true.
    if (t.kind != Target::Registry || key.startsWith(QLatin1Char('\\'))
        || key.startsWith(QLatin1String("HKEY_KVC_LM\\")))
        return false;
    root = t.root;
    rest = t.path;
    return true;
}

// The profile expansion with the user name's "\" kept apart.
QString expandMarked(const QString &key)
{
    // For the user "DOM\anna" the profile is "Profile\DOM", the mark, then "anna\". With an empty
    // user name it is empty, and "~\Forms" becomes plain "Forms".
    const QString user = PrgStateUserName();
    const QString profile = user.isEmpty()
                                ? QString()
                                : QStringLiteral("Profile\\") + QString(user).replace(QLatin1Char('\\'), kUserBackslash)
                                      + QLatin1Char('\\');
    if (key.startsWith(QLatin1String("~\\")))
        return profile + key.mid(2);
    // Only the first match is replaced: "A\~\B" has its match at 1, so "A", a backslash, the
    // profile and "B" (from position 4) are joined.
    qsizetype at = key.indexOf(QLatin1String("\\~\\"));
    if (at >= 0)
        return key.left(at) + QLatin1Char('\\') + profile + key.mid(at + 3);
    at = key.indexOf(QLatin1String(":~\\"));
    if (at >= 0)
        return key.left(at) + QLatin1Char(':') + profile + key.mid(at + 3);
    return key;
}

// The XML path of a key: profile expanded, every part escaped into one name.
QString xmlPathOf(const QString &key)
{
    const QString expanded = expandMarked(key);
    if (expanded.isEmpty())
        return QString();
    // Split before the mark is turned back: "~\Forms" for the user "DOM\anna" gives the three
    // parts "Profile", "DOM\anna" and "Forms". Restoring the backslash first would give four parts
    // and another branch of the file.
    QStringList parts = expanded.split(QLatin1Char('\\'));
    for (QString &p : parts)
        p = EncodeXMLName(p.trimmed().replace(kUserBackslash, QLatin1Char('\\')));
    return parts.join(QLatin1Char('\\'));
}

QString joinPath(const QString &path, const QString &tail)
{
    return path.isEmpty() ? tail : path + QLatin1Char('\\') + tail;
}

// The address of a value: path\values\ident, path\:name or path\values\emptyvalue.
QString valueAddress(const QString &xmlPath, const QString &ident)
{
    // The colon is left out of the encoding because it tells the path functions that an attribute
    // follows. With an empty path the address is ":name", an attribute of the root element.
    if (ident.startsWith(QLatin1Char(':')))
        return joinPath(xmlPath, QStringLiteral(":") + EncodeXMLName(ident.mid(1)));
    // For the path "Forms\Main" the ident "Left" gives "Forms\Main\values\Left", and an empty
    // ident gives "Forms\Main\values\emptyvalue".
    return joinPath(joinPath(xmlPath, kValues), ident.isEmpty() ? kEmptyValue : EncodeXMLName(ident));
}

// A null element means that no document could be opened; callers must test for it before using a
// path.
QDomElement rootElement()
{
    QDomElement root;
    if (TutlOpenXML *doc = PrgStateDocument())
        doc->GetDocumentElement(root);
    return root;
}

bool saveDocument()
{
    TutlOpenXML *doc = PrgStateDocument();
    return doc && doc->Save(xsfUTF16 | xsfAlways);
}

TRegIniFile *iniFile()
{
    // Takes PrgStateRegKey as it stands at first use; a later change of the key has no effect
    // until g_ini is reset.
    if (!g_ini)
        g_ini = std::make_unique<TRegIniFile>(TRegRoot::CurrentUser, PrgStateRegKey);
    return g_ini.get();
}

// Removes the element of an XML path (never the root element itself).
bool removeXMLElement(const QString &xmlPath)
{
    if (xmlPath.isEmpty())
        return false;
    const QDomElement root = rootElement();
    QDomElement e;
    // A path that leads back to the root is refused, since removing the root would take every
    // setting with it.
    if (root.isNull() || !FindXMLPath(root, xmlPath, e, QLatin1Char(':'), false) || e == root)
        return false;
    e.parentNode().removeChild(e);
    return true;
}

QString profileXMLPath()
{
    // Must name the same element that xmlPathOf makes of "~\": user name trimmed, then encoded as
    // one part. An empty user name gives an empty path, which removeXMLElement refuses, so no
    // shared settings are deleted.
    const QString user = PrgStateUserName();
    if (user.isEmpty())
        return QString();
    return QStringLiteral("Profile\\") + EncodeXMLName(user.trimmed());
}

QString programFile()
{
    const QString app = ProgramFilePath();
    return app.isEmpty() ? ProgramDir() + QStringLiteral("/Tessaro") : app;
}

// The settings file "beside the program": in its folder where that folder is
// writable, else in the user's configuration folder "Tessaro" (the same for
// the program and for a tool that works on the program's settings).
QString settingsFileOf(const QString &program)
{
    const QFileInfo info(program);
    QString name = info.fileName() + QStringLiteral(".cfg.xml");
    // For "Tool.exe" an existing "Tool.exe.cfg.xml" beside the program is kept in use; otherwise
    // the name is "Tool.cfg.xml". The test looks only in the program's folder, even when the file
    // ends up in the configuration folder.
    if (!QFileInfo::exists(info.absolutePath() + QLatin1Char('/') + name) && !info.suffix().isEmpty())
        name = info.completeBaseName() + QStringLiteral(".cfg.xml");
    if (IsFolderWritable(info.absolutePath()))
        return info.absolutePath() + QLatin1Char('/') + name;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tessaro/") + name;
}

} // namespace

// --- user and profile ---------------------------------------------------------------

void SetPrgStateUserNameFunc(TPrgStateUserNameFunc func)
{
    g_userNameFunc = std::move(func);
}

QString PrgStateUserName()
{
    return g_userNameFunc ? g_userNameFunc() : defaultUserName();
}

QString ExpandProfilePath(const QString &key)
{
    return expandMarked(key).replace(kUserBackslash, QLatin1Char('\\'));
}

// --- the document ----------------------------------------------------------------------

namespace {

// Said once, when the settings file is opened: the settings start anew, and
// the unreadable file stays where the user can find it.
void reportDamagedSettings(const QString &file, const QString &aside)
{
    WriteLog(QStringLiteral("The settings file %1 could not be read; it was kept as %2 and the settings start anew.")
                 .arg(file, aside),
             lcException);
    MessageBoxRequest request;
    request.type = mtWarning;
    request.buttons = mbOK;
    request.text =
        GetCurrentLanguage() == 7
            ? QStringLiteral("Die Einstellungsdatei \"%1\" konnte nicht gelesen werden. Sie wurde als \"%2\" "
                             "aufbewahrt; das Programm beginnt mit neuen Einstellungen.")
                  .arg(file, aside)
            : QStringLiteral("The settings file \"%1\" could not be read. It was kept as \"%2\"; the program "
                             "starts with new settings.")
                  .arg(file, aside);
    MessageBoxService::ask(nullptr, request);
}

} // namespace

TutlOpenXML *PrgStateDocument()
{
    if (!g_document) {
        if (PrgStateXMLFile.isEmpty())
            return nullptr;
        // The configuration folder may not exist yet on a first start.
        QDir().mkpath(QFileInfo(PrgStateXMLFile).absolutePath());
        auto doc = std::make_unique<TutlOpenXML>();
        // The document stays local until it is open, so after a failure g_document is still empty
        // and the next access tries again.
        if (!doc->OpenFile(PrgStateXMLFile, QStringLiteral("de"), QStringLiteral("cfg")))
            return nullptr;
        // Stored before the report, so that a setting read while the message is shown finds the
        // open document instead of opening the file again.
        g_document = std::move(doc);
        if (!g_document->DamagedFileName().isEmpty())
            reportDamagedSettings(PrgStateXMLFile, g_document->DamagedFileName());
    }
    return g_document.get();
}

// --- reading and writing ----------------------------------------------------------------

bool ReadPrgStateStr(const QString &key, const QString &ident, QString &value)
{
    const Target t = classify(key, true);
    switch (t.kind) {
    case Target::Nothing: value.clear(); return true;
    case Target::Registry: {
        // A missing key leaves the value untouched and answers false.
        if (!KeyStore::KeyExists(t.root, t.path))
            return false;
        if (ident.isEmpty()) {
            QString v;
            // The result is ignored on purpose of the rule that an existing key counts as found:
            // without a default value the text is empty and the answer still true.
            KeyStore::ReadString(t.root, t.path, QString(), v);
            value = v;
            return true;
        }
        return KeyStore::ReadString(t.root, t.path, ident, value);
    }
    case Target::Ini: {
        // The default text tells a missing value from an empty one. Unlike the registry branch
        // above for a missing key, a missing ini value clears the caller's string.
        const QString v = iniFile()->ReadString(t.path, ident, kIniMissing);
        if (v == kIniMissing) {
            value.clear();
            return false;
        }
        value = v;
        return true;
    }
    case Target::XML: break;
    }
    const QDomElement root = rootElement();
    return !root.isNull() && ReadXMLPath(root, valueAddress(xmlPathOf(t.path), ident), value);
}

bool ReadPrgStateInt(const QString &key, const QString &ident, int &value)
{
    QString text;
    if (!ReadPrgStateStr(key, ident, text))
        return false;
    int v = 0;
    // The caller's value changes only on full success, so it can be preset with a default. Spaces
    // around the number are accepted: " 42 " reads as 42.
    if (!TryStrToInt(text.trimmed(), v))
        return false;
    value = v;
    return true;
}

bool WritePrgStateStr(const QString &key, const QString &ident, const QString &value)
{
    const Target t = classify(key, false);
    switch (t.kind) {
    case Target::Registry: return KeyStore::WriteString(t.root, t.path, ident, value);
    case Target::Ini: return iniFile()->WriteString(t.path, ident, value);
    // classify answers Nothing only when reading, so this case is here just to complete the
    // switch.
    case Target::Nothing:
    case Target::XML: break;
    }
    const QDomElement root = rootElement();
    if (root.isNull() || !WriteXMLPath(root, valueAddress(xmlPathOf(t.path), ident), value))
        return false;
    // The value only counts as written once it is in the file.
    return saveDocument();
}

bool WritePrgStateInt(const QString &key, const QString &ident, int value)
{
    return WritePrgStateStr(key, ident, QString::number(value));
}

void DeletePrgStateKey(const QString &key)
{
    TRegRoot root;
    QString rest;
    if (namedRegistryRoot(key, root, rest)) {
        KeyStore::DeleteKey(root, rest); // never the root itself
        return;
    }
    // The file is saved only when an element was really removed.
    if (removeXMLElement(xmlPathOf(key)))
        saveDocument();
}

void DeletePrgStateValue(const QString &key, const QString &ident)
{
    TRegRoot root;
    QString rest;
    if (namedRegistryRoot(key, root, rest)) {
        KeyStore::DeleteValue(root, rest, ident);
        return;
    }
    const QString path = xmlPathOf(key);
    // An attribute is no element of its own, so removeXMLElement cannot take it away; the owning
    // element is looked up without creating it.
    if (ident.startsWith(QLatin1Char(':'))) {
        QDomElement e;
        const QDomElement docRoot = rootElement();
        const QString attr = EncodeXMLName(ident.mid(1));
        if (!docRoot.isNull() && FindXMLPath(docRoot, path, e, QLatin1Char(':'), false) && e.hasAttribute(attr)) {
            e.removeAttribute(attr);
            saveDocument();
        }
        return;
    }
    // Only the value's element goes; its "values" parent stays, even when empty.
    if (removeXMLElement(valueAddress(path, ident)))
        saveDocument();
}

int GetPrgStateSubKeys(const QString &key, QStringList &list)
{
    list.clear();
    TRegRoot root;
    QString rest;
    if (!namedRegistryRoot(key, root, rest))
        return 0;
    if (!KeyStore::GetKeyNames(root, rest, list))
        list.clear();
    return int(list.size());
}

int EnumPrgStateValues(const QString &path, const TPrgStateEnumProc &callback)
{
    const QDomElement root = rootElement();
    QDomElement values;
    if (root.isNull() || !FindXMLPath(root, joinPath(xmlPathOf(path), kValues), values, QLatin1Char(':'), false))
        return 0;
    int index = 0;
    // The next sibling is fetched after the callback has run, so the callback must not remove the
    // element it was called for: the walk would end there. Without a callback the loop still
    // counts the values.
    for (QDomElement e = values.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++index) {
        if (callback)
            callback(index, e.tagName() == kEmptyValue ? QString() : DecodeXMLName(e.tagName()), GetElementText(e));
    }
    return index;
}

bool GetPrgStateValuesElement(const QString &path, QDomElement &element, bool create)
{
    element = QDomElement();
    TutlOpenXML *doc = PrgStateDocument();
    if (!doc)
        return false;
    // The element belongs to the shared document, and creating it does not save. It must not be
    // used after FinalizePrgState has closed the document.
    doc->FindElement(joinPath(xmlPathOf(path), kValues), element, QLatin1Char(':'), create);
    return !element.isNull();
}

void SetElementValue(QDomElement element, const QString &name, const QString &value)
{
    if (element.isNull())
        throw EAssertionFailed(QStringLiteral("SetElementValue: no element"));
    // Changes the document in memory only; the file follows with the next save, at the latest in
    // FinalizePrgState. The result of the write is not passed on.
    WriteXMLPath(element, EncodeXMLName(name), value);
}

void SetElementInteger(QDomElement element, const QString &name, int value)
{
    SetElementValue(element, name, QString::number(value));
}

bool XMLReadString(const QString &name, QString &value)
{
    const QDomElement root = rootElement();
    // The empty path makes the address "values\name" at the root, outside any profile, so these
    // values are shared by all users of the file.
    return !root.isNull() && ReadXMLPath(root, valueAddress(QString(), name), value);
}

bool XMLWriteString(const QString &name, const QString &value)
{
    const QDomElement root = rootElement();
    return !root.isNull() && WriteXMLPath(root, valueAddress(QString(), name), value) && saveDocument();
}

bool XMLReadInteger(const QString &name, int &value)
{
    QString text;
    int v = 0;
    if (!XMLReadString(name, text) || !TryStrToInt(text.trimmed(), v))
        return false;
    value = v;
    return true;
}

bool XMLWriteInteger(const QString &name, int value)
{
    return XMLWriteString(name, QString::number(value));
}

// --- deleting the user's settings ------------------------------------------------------

bool GetDeleteSettingsOnExit()
{
    return g_deleteSettingsOnExit;
}
void SetKeepSettingsOnExit(bool keep)
{
    // Stored inverted: keep = false arms the deletion that FinalizePrgState carries out.
    g_deleteSettingsOnExit = !keep;
}

void ClearUserSettings()
{
    // Takes effect at once, whatever the delete-on-exit flag says. Settings outside the profile
    // branch stay in the XML file.
    if (removeXMLElement(profileXMLPath()))
        saveDocument();
    g_ini.reset();
    // An empty key would address HKEY_CURRENT_USER itself instead of the program's branch.
    if (!PrgStateRegKey.isEmpty())
        KeyStore::DeleteKey(TRegRoot::CurrentUser, PrgStateRegKey);
}

// --- unit start and end ----------------------------------------------------------------

void InitializePrgState()
{
    InitializePrgStateFor(programFile());
}

void InitializePrgStateFor(const QString &program)
{
    // Resets the user name function and the delete flag, so both must be set after this call. A
    // document or ini object already open is not dropped here; FinalizePrgState has to run before
    // switching to another program.
    g_userNameFunc = nullptr;
    g_deleteSettingsOnExit = false;
    // "Tessaro.exe" gives "Software\KVC\Tessaro"; only the last suffix is removed.
    PrgStateRegKey = QStringLiteral("Software\\KVC\\") + QFileInfo(program).completeBaseName();
    PrgStateXMLFile = settingsFileOf(program);
}

void FinalizePrgState()
{
    if (g_deleteSettingsOnExit) {
        QString disable;
        // A yes-text in this root value overrules the deletion. It is read first, while the
        // document can still be opened.
        if (XMLReadString(QStringLiteral("DisableDeleteOnExit"), disable) && IsYesText(disable))
            g_deleteSettingsOnExit = false;
    }
    // Removed before the save below, so that one save writes the file without the profile.
    if (g_deleteSettingsOnExit)
        removeXMLElement(profileXMLPath());
    // When no setting touched the XML file during the run, no document is open and nothing is
    // written.
    if (g_document) {
        if (!g_document->Save(xsfUTF16 | xsfAlways))
            qWarning("The settings file %s could not be saved", qPrintable(PrgStateXMLFile));
        g_document.reset();
    }
    g_ini.reset();
    // Comes after the ini object on this key has been freed.
    if (g_deleteSettingsOnExit && !PrgStateRegKey.isEmpty())
        KeyStore::DeleteKey(TRegRoot::CurrentUser, PrgStateRegKey);
    g_deleteSettingsOnExit = false;
    PrgStateRegKey.clear();
    // With the file name empty, PrgStateDocument answers null, so a late access fails instead of
    // opening the settings file again.
    PrgStateXMLFile.clear();
}
