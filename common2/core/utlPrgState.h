#pragma once
// The one place through which the program reads and writes its settings.
// A setting is addressed by a key (a path) and an ident (a value name); the
// first part of the key picks the store:
//
//   "\" ...                    key store, HKEY_CURRENT_USER, the whole key
//   "HKEY_CURRENT_USER\" rest  key store, HKEY_CURRENT_USER\rest
//   "HKEY_CLASSES_ROOT\" rest  key store, HKEY_CLASSES_ROOT\rest (MIME types)
//   "HKEY_LOCAL_MACHINE\" rest key store, HKEY_LOCAL_MACHINE\rest
//   "HKEY_KVC_LM\" rest        key store, HKEY_LOCAL_MACHINE\PrgStateRegKey\rest
//   "."                        ini file on HKEY_CURRENT_USER\PrgStateRegKey
//   ".\" section               that section of the ini file
//   "HKEY_XML\" rest           (reading) the XML settings file, path rest
//   "HKEY_XML"                 (reading) nothing: empty value, success
//   anything else              the XML settings file, the key as path
//
// In XML and ini paths "~\" stands for the user's profile branch
// "Profile\<user name>\", so per-user values share one file. In the XML file
// a value lies at path\values\ident, an ident ":name" is the attribute name
// of the element path, and no ident means path\values\emptyvalue.
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <functional>

class TutlOpenXML;

// "Software\KVC\" and the program's name, fixed at initialisation.
extern QString PrgStateRegKey;
// The XML settings file: the program's name with ".cfg.xml", beside the
// program where its folder is writable, else in the user's configuration
// folder. Fixed at initialisation; may be changed before the first access.
extern QString PrgStateXMLFile;

// The user name of the profile branch; replaceable (nullptr restores the
// system's user name).
using TPrgStateUserNameFunc = std::function<QString()>;
void SetPrgStateUserNameFunc(TPrgStateUserNameFunc func);
QString PrgStateUserName();

// "~\" at the start, else the first "\~\", else the first ":~\" becomes the
// profile path (empty when the user name is empty).
QString ExpandProfilePath(const QString &key);

bool ReadPrgStateStr(const QString &key, const QString &ident, QString &value);
bool ReadPrgStateInt(const QString &key, const QString &ident, int &value);
bool WritePrgStateStr(const QString &key, const QString &ident, const QString &value);
bool WritePrgStateInt(const QString &key, const QString &ident, int value);
void DeletePrgStateKey(const QString &key);
void DeletePrgStateValue(const QString &key, const QString &ident);
// The names of the sub keys of a key under one of the three registry roots;
// 0 and an empty list for any other key or when there are none.
int GetPrgStateSubKeys(const QString &key, QStringList &list);

// Called for every value below path\values of the XML settings: its index
// from 0, its name (empty for the value without a name) and its text.
using TPrgStateEnumProc = std::function<void(int index, const QString &name, const QString &text)>;
int EnumPrgStateValues(const QString &path, const TPrgStateEnumProc &callback);
// The element path\values of the XML settings, created when asked; False
// when it does not exist (or cannot be made).
bool GetPrgStateValuesElement(const QString &path, QDomElement &element, bool create);
// Write a value below such an element (a null element is a programming fault).
void SetElementValue(QDomElement element, const QString &name, const QString &value);
void SetElementInteger(QDomElement element, const QString &name, int value);

// Values "values"\name directly below the root element; the writers save.
bool XMLReadString(const QString &name, QString &value);
bool XMLWriteString(const QString &name, const QString &value);
bool XMLReadInteger(const QString &name, int &value);
bool XMLWriteInteger(const QString &name, int value);

bool GetDeleteSettingsOnExit();
void SetKeepSettingsOnExit(bool keep);
// Removes the user's profile branch and the program's key of the user.
void ClearUserSettings();

// The settings document, created and opened at first use.
TutlOpenXML *PrgStateDocument();

// Unit start and end: the end deletes the user's settings when asked and
// always saves the XML settings file.
void InitializePrgState();
void FinalizePrgState();
// The start for another program's settings (the administrators' tool): its
// registry key and settings file as that program would compute them.
void InitializePrgStateFor(const QString &programFile);
