#pragma once
// The key store in place of the Windows registry: keys are "\"-separated
// paths compared without regard to case, each holding sub keys and string
// values (the value without a name is the key's default value).
//
// One file per root:
//   HKEY_CURRENT_USER   <user folder>/HKEY_CURRENT_USER.json, mode 0600
//   HKEY_LOCAL_MACHINE  <machine folder>/HKEY_LOCAL_MACHINE.json, readable by
//                       all, written only where that file (or its folder) is
//                       writable
//   HKEY_CLASSES_ROOT   answered from the MIME database, read-only: the key
//                       ".ext" has the MIME type as its default value (and as
//                       "Content Type"), the key of a MIME type its description
// The user folder is $TESSARO_KEYSTORE_DIR, else the user's configuration
// folder + "/Tessaro"; the machine folder is $TESSARO_KEYSTORE_MACHINE_DIR,
// else the first system configuration folder + "/Tessaro" (/etc/xdg/Tessaro).
// Every call reads the file afresh and every change replaces it atomically,
// so several programs may share the store; the last writer wins.
#include <QString>
#include <QStringList>

enum class TRegRoot { CurrentUser, LocalMachine, ClassesRoot };

namespace KeyStore {

// Folders of the files (tests point them to a temporary folder); an empty
// text restores the default.
void SetUserFolder(const QString &folder);
void SetMachineFolder(const QString &folder);
QString UserFolder();
QString MachineFolder();
QString FileOfRoot(TRegRoot root);

// Parses "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT" (and
// their short forms HKCU, HKLM, HKCR), without regard to case.
bool RootFromName(const QString &name, TRegRoot &root);
QString RootName(TRegRoot root);

bool KeyExists(TRegRoot root, const QString &key);
// Creates the key with all keys on its way; False when the root is read-only
// or its file cannot be written.
bool CreateKey(TRegRoot root, const QString &key);
// Reads a value; an empty name reads the default value. False when the key or
// the value does not exist.
bool ReadString(TRegRoot root, const QString &key, const QString &name, QString &value);
// Writes a value, creating the key when missing.
bool WriteString(TRegRoot root, const QString &key, const QString &name, const QString &value);
bool ValueExists(TRegRoot root, const QString &key, const QString &name);
// Deletes one value; False when it did not exist or could not be written.
bool DeleteValue(TRegRoot root, const QString &key, const QString &name);
// Deletes the key with everything below it. An empty key (the root itself)
// is never deleted.
bool DeleteKey(TRegRoot root, const QString &key);
// The names of the key's sub keys (as they were first written); False when
// the key does not exist.
bool GetKeyNames(TRegRoot root, const QString &key, QStringList &names);
bool GetValueNames(TRegRoot root, const QString &key, QStringList &names);

} // namespace KeyStore

// The registry-backed ini file: sections are sub keys of one key, idents
// their values; an empty section means the key itself. Writes go to the
// store at once.
class TRegIniFile
{
public:
    TRegIniFile(TRegRoot root, const QString &key) : m_root(root), m_key(key) {}
    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    bool WriteString(const QString &section, const QString &ident, const QString &value);
    bool DeleteKey(const QString &section, const QString &ident);
    bool EraseSection(const QString &section);
    QString FileName() const { return m_key; }
    TRegRoot Root() const { return m_root; }

private:
    QString sectionKey(const QString &section) const;
    TRegRoot m_root;
    QString m_key;
};
