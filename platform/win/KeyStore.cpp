/*
 * Stores registry-like keys and string values in one JSON file per writable root, and answers the
 * classes root from the MIME database. A read loads the whole file into a Node tree and searches
 * it. A change goes through modify, which loads the tree, runs a callback on it and saves only if
 * the callback reports a changed tree. No tree is kept between calls; the only lasting state is
 * the two folder overrides. TRegIniFile maps sections and idents onto these same functions.
 */
#include "platform/win/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <vector>

namespace {

// Being local to the function, the static exists on first use, even when that happens during the
// start-up of another source file.
QString &userFolderOverride()
{
    static QString folder;
    return folder;
}

QString &machineFolderOverride()
{
    static QString folder;
    return folder;
}

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Empty parts are dropped, so "\A\\B\" and "A\B" name the same key, and an empty text gives no
// parts, which means the root.
QStringList keyParts(const QString &key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// One key of the tree: its values and sub keys, in the order first written.
struct Node
{
    QString name;
    std::vector<std::pair<QString, QString>> values;
    std::vector<Node> keys;

    // The pointer returned here, like that of value(), points into the vector and is valid only
    // until that vector grows or shrinks.
    Node *child(const QString &n)
    {
        for (Node &k : keys)
            if (sameName(k.name, n))
                return &k;
        return nullptr;
    }
    std::pair<QString, QString> *value(const QString &n)
    {
        for (auto &v : values)
            if (sameName(v.first, n))
                return &v;
        return nullptr;
    }
};

// Walks down from the root one part at a time. With no parts it answers the root itself, so the
// result is null only when a part is missing and `create` is false.
Node *findNode(Node &root, const QStringList &parts, bool create)
{
    Node *n = &root;
    for (const QString &p : parts) {
        Node *c = n->child(p);
        if (!c) {
            if (!create)
                return nullptr;
            n->keys.push_back(Node{p, {}, {}});
            // Taken after the push_back, since growing the vector may move its elements. The node
            // `n` lives in its parent's vector, which stays untouched here.
            c = &n->keys.back();
        }
        n = c;
    }
    return n;
}

// --- file form -----------------------------------------------------------------

QJsonObject toJson(const Node &n)
{
    // QJsonObject sorts its members by name, so a tree read back lists its keys and values in that
    // order. Empty groups are left out, and a key without content becomes {}.
    QJsonObject values;
    for (const auto &v : n.values)
        values.insert(v.first, v.second);
    QJsonObject keys;
    for (const Node &k : n.keys)
        keys.insert(k.name, toJson(k));
    QJsonObject o;
    if (!values.isEmpty())
        o.insert(QStringLiteral("values"), values);
    if (!keys.isEmpty())
        o.insert(QStringLiteral("keys"), keys);
    return o;
}

void fromJson(const QJsonObject &o, Node &n)
{
    const QJsonObject values = o.value(QStringLiteral("values")).toObject();
    // Keeps names unique without regard to case: if a file holds both "Size" and "size", the first
    // one met wins. A JSON value that is not a string is read as an empty text.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!n.value(it.key()))
            n.values.emplace_back(it.key(), it.value().toString());
    const QJsonObject keys = o.value(QStringLiteral("keys")).toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // Sub keys that differ only in case are merged into one node instead of being dropped.
        Node *c = n.child(it.key());
        if (!c) {
            n.keys.push_back(Node{it.key(), {}, {}});
            c = &n.keys.back();
        }
        fromJson(it.value().toObject(), *c);
    }
}

enum class LoadResult { Ok, Missing, Damaged };

// Fills `tree` from the root's file. Unless the result is Ok the tree is empty, and the result
// tells save whether there is an unreadable file to set aside. A file that exists but cannot be
// opened counts as Damaged too.
LoadResult load(TRegRoot root, Node &tree)
{
    tree = Node();
    QFile f(KeyStore::FileOfRoot(root));
    if (!f.exists())
        return LoadResult::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return LoadResult::Damaged;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return LoadResult::Damaged;
    fromJson(doc.object().value(QStringLiteral("key")).toObject(), tree);
    return LoadResult::Ok;
}

bool save(TRegRoot root, const Node &tree, LoadResult loaded)
{
    const QString file = KeyStore::FileOfRoot(root);
    const QFileInfo info(file);
    QDir dir(info.absolutePath());
    if (!dir.exists()) {
        if (!QDir().mkpath(dir.absolutePath()))
            return false;
        // Only a folder made here is restricted to its owner; one that was already there keeps its
        // permissions.
        if (root == TRegRoot::CurrentUser)
            QFile::setPermissions(dir.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A file that could not be read is kept aside rather than overwritten.
    if (loaded == LoadResult::Damaged) {
        // QFile::copy does not overwrite, so an earlier ".damaged" copy has to go first.
        QFile::remove(file + QLatin1String(".damaged"));
        QFile::copy(file, file + QLatin1String(".damaged"));
    }
    QJsonObject top;
    top.insert(QStringLiteral("root"), KeyStore::RootName(root));
    top.insert(QStringLiteral("key"), toJson(tree));
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);
    // QSaveFile writes to a temporary file and replaces the real one in commit(). Leaving before
    // that keeps the old file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Set before any content is written, so that the data does not lie in the temporary file under
    // wider permissions.
    if (root == TRegRoot::CurrentUser)
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    else
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// What a change did to the tree: nothing to be done (it fails), the tree as
// it was (a value written again, a key that is there), or a changed tree.
enum class Changed { Failed, Nothing, Tree };

// Runs a change on the tree of a writable root and saves the tree when it
// changed. Settings are written again and again with the values they hold
// (the program's own place at every start, a window's layout at every
// close); the file is rewritten and synced only when something differs.
template <typename Change> bool modify(TRegRoot root, Change change)
{
    // This is what makes the classes root read-only for WriteString, DeleteValue and DeleteKey.
    if (root == TRegRoot::ClassesRoot)
        return false;
    Node tree;
    const LoadResult loaded = load(root, tree);
    switch (change(tree)) {
    case Changed::Failed: return false;
    // Success without touching the file: writing "5" over "5" answers true even where the file is
    // not writable.
    case Changed::Nothing: return true;
    case Changed::Tree: break;
    }
    return save(root, tree, loaded);
}

// A key found, or made and so a change of the tree.
Changed ensureKey(Node &tree, const QStringList &parts, Node *&key)
{
    // Looks without creating first, to tell a key that was there from one just made. An empty path
    // finds the root and so never counts as a change.
    key = findNode(tree, parts, false);
    if (key)
        return Changed::Nothing;
    key = findNode(tree, parts, true);
    return Changed::Tree;
}

// Reads the tree of a root into `tree` and finds the key in it; nullptr when
// the key is not there.
Node *loadKey(TRegRoot root, const QString &key, Node &tree)
{
    // The load result is ignored on purpose of reading: a missing or damaged file acts as an empty
    // tree, in which only the root is found. The answer points into `tree`, so the caller must
    // keep that alive while using it.
    load(root, tree);
    return findNode(tree, keyParts(key), false);
}

// --- HKEY_CLASSES_ROOT from the MIME database -------------------------------------

bool classesValue(const QString &key, const QString &name, QString &value)
{
    // Keys here are one level deep. The root has no values, and a longer path does not exist.
    const QStringList parts = keyParts(key);
    if (parts.size() != 1)
        return false;
    static const QMimeDatabase db;
    const QString k = parts.first().toLower();
    if (k.startsWith(QLatin1Char('.'))) {
        const QString suffix = k.mid(1);
        if (suffix.isEmpty())
            return false;
        // The database matches file names, so a name is made up for the suffix: ".PNG" becomes
        // ".png", then "x.png", which gives image/png. An unknown suffix gives an empty list and
        // so no key.
        const QList<QMimeType> types = db.mimeTypesForFileName(QStringLiteral("x.") + suffix);
        if (types.isEmpty())
            return false;
        if (name.isEmpty() || sameName(name, QStringLiteral("Content Type"))) {
            value = types.first().name();
            return true;
        }
        return false;
    }
    // Without a leading dot the key is taken as the name of a MIME type. The slash in "image/png"
    // is no separator, so the name arrives as one part. Such a key has a default value only.
    const QMimeType type = db.mimeTypeForName(k);
    if (!type.isValid() || !name.isEmpty())
        return false;
    value = type.comment();
    return true;
}

bool classesKeyExists(const QString &key)
{
    const QStringList parts = keyParts(key);
    if (parts.isEmpty())
        return true;
    QString dummy;
    // A key exists here exactly when it has a default value, so reading that one is the test.
    return classesValue(key, QString(), dummy);
}

} // namespace

namespace KeyStore {

void SetUserFolder(const QString &folder)
{
    userFolderOverride() = folder;
}
void SetMachineFolder(const QString &folder)
{
    machineFolderOverride() = folder;
}

QString UserFolder()
{
    // The override set by the program goes before the environment, and the environment before the
    // configuration folder. This is decided anew at each call, so a change takes effect with the
    // next read or write.
    if (!userFolderOverride().isEmpty())
        return userFolderOverride();
    const QString env = qEnvironmentVariable("TESSARO_KEYSTORE_DIR");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tessaro");
}

QString MachineFolder()
{
    if (!machineFolderOverride().isEmpty())
        return machineFolderOverride();
    const QString env = qEnvironmentVariable("TESSARO_KEYSTORE_MACHINE_DIR");
    if (!env.isEmpty())
        return env;
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The list of locations includes the user's own folder as well; skipping it leaves the first
    // system folder. The fixed path below serves when there is no other.
    for (const QString &folder : all)
        if (folder != user)
            return folder + QStringLiteral("/Tessaro");
    return QStringLiteral("/etc/xdg/Tessaro");
}

QString FileOfRoot(TRegRoot root)
{
    switch (root) {
    case TRegRoot::CurrentUser: return UserFolder() + QStringLiteral("/HKEY_CURRENT_USER.json");
    case TRegRoot::LocalMachine: return MachineFolder() + QStringLiteral("/HKEY_LOCAL_MACHINE.json");
    case TRegRoot::ClassesRoot: break;
    }
    // The classes root has no file. The callers in this namespace branch off for it before they
    // reach load or save.
    return QString();
}

// An unknown name answers false and leaves `root` as it was.
bool RootFromName(const QString &name, TRegRoot &root)
{
    if (sameName(name, QStringLiteral("HKEY_CURRENT_USER")) || sameName(name, QStringLiteral("HKCU")))
        root = TRegRoot::CurrentUser;
    else if (sameName(name, QStringLiteral("HKEY_LOCAL_MACHINE")) || sameName(name, QStringLiteral("HKLM")))
        root = TRegRoot::LocalMachine;
    else if (sameName(name, QStringLiteral("HKEY_CLASSES_ROOT")) || sameName(name, QStringLiteral("HKCR")))
        root = TRegRoot::ClassesRoot;
    else
        return false;
    return true;
}

QString RootName(TRegRoot root)
{
    switch (root) {
    case TRegRoot::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case TRegRoot::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case TRegRoot::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    }
    return QString();
}

bool KeyExists(TRegRoot root, const QString &key)
{
    if (root == TRegRoot::ClassesRoot)
        return classesKeyExists(key);
    Node tree;
    return loadKey(root, key, tree) != nullptr;
}

bool CreateKey(TRegRoot root, const QString &key)
{
    // Nothing can be created here, but asking for a key that exists succeeds, as it does for the
    // other roots.
    if (root == TRegRoot::ClassesRoot)
        return classesKeyExists(key);
    return modify(root, [&](Node &tree) {
        Node *n = nullptr;
        return ensureKey(tree, keyParts(key), n);
    });
}

// `value` is assigned only on success; on false it keeps what the caller had in it.
bool ReadString(TRegRoot root, const QString &key, const QString &name, QString &value)
{
    if (root == TRegRoot::ClassesRoot)
        return classesValue(key, name, value);
    Node tree;
    Node *n = loadKey(root, key, tree);
    if (!n)
        return false;
    const auto *v = n->value(name);
    if (!v)
        return false;
    value = v->second;
    return true;
}

bool WriteString(TRegRoot root, const QString &key, const QString &name, const QString &value)
{
    return modify(root, [&](Node &tree) {
        Node *n = nullptr;
        // A key just made has no values, so finding the value below means the key was there and
        // `changed` is Nothing. Returning it then skips the save.
        Changed changed = ensureKey(tree, keyParts(key), n);
        if (auto *v = n->value(name)) {
            if (v->second == value)
                return changed;
            // Only the text is replaced. The name was matched without regard to case and keeps its
            // first spelling.
            v->second = value;
        } else {
            n->values.emplace_back(name, value);
        }
        return Changed::Tree;
    });
}

bool ValueExists(TRegRoot root, const QString &key, const QString &name)
{
    QString value;
    return ReadString(root, key, name, value);
}

bool DeleteValue(TRegRoot root, const QString &key, const QString &name)
{
    return modify(root, [&](Node &tree) {
        Node *n = findNode(tree, keyParts(key), false);
        if (!n)
            return Changed::Failed;
        for (auto it = n->values.begin(); it != n->values.end(); ++it) {
            if (sameName(it->first, name)) {
                n->values.erase(it);
                // Must leave the loop at once, as erase invalidates the iterator. One match is
                // enough because names are unique without regard to case.
                return Changed::Tree;
            }
        }
        return Changed::Failed;
    });
}

bool DeleteKey(TRegRoot root, const QString &key)
{
    QStringList parts = keyParts(key);
    if (parts.isEmpty())
        return false;
    // The search stops at the parent, since that is where the node is erased: for "A\B\C" it finds
    // A\B and removes C there. Nodes hold their sub keys by value, so everything below goes with
    // it.
    const QString last = parts.takeLast();
    return modify(root, [&](Node &tree) {
        Node *parent = findNode(tree, parts, false);
        if (!parent)
            return Changed::Failed;
        for (auto it = parent->keys.begin(); it != parent->keys.end(); ++it) {
            if (sameName(it->name, last)) {
                parent->keys.erase(it);
                return Changed::Tree;
            }
        }
        return Changed::Failed;
    });
}

bool GetKeyNames(TRegRoot root, const QString &key, QStringList &names)
{
    names.clear();
    if (root == TRegRoot::ClassesRoot) {
        // Classes keys have no sub keys: an existing one answers true with an empty list.
        if (!keyParts(key).isEmpty())
            return classesKeyExists(key);
        const QMimeDatabase db;
        // Lists suffix keys only; keys named after MIME types can be read but do not appear.
        // Several types may share a suffix, hence the check for duplicates.
        for (const QMimeType &t : db.allMimeTypes())
            for (const QString &s : t.suffixes())
                if (!names.contains(QLatin1Char('.') + s, Qt::CaseInsensitive))
                    names.append(QLatin1Char('.') + s);
        return true;
    }
    Node tree;
    Node *n = loadKey(root, key, tree);
    if (!n)
        return false;
    for (const Node &k : n->keys)
        names.append(k.name);
    return true;
}

bool GetValueNames(TRegRoot root, const QString &key, QStringList &names)
{
    names.clear();
    if (root == TRegRoot::ClassesRoot) {
        // The root exists but has no values, so it answers true with an empty list; an unknown key
        // answers false.
        if (!classesKeyExists(key) || keyParts(key).isEmpty())
            return classesKeyExists(key);
        // The empty name stands for the default value. Suffix keys answer the same text under
        // "Content Type" too.
        names.append(QString());
        if (keyParts(key).first().startsWith(QLatin1Char('.')))
            names.append(QStringLiteral("Content Type"));
        return true;
    }
    Node tree;
    Node *n = loadKey(root, key, tree);
    if (!n)
        return false;
    for (const auto &v : n->values)
        names.append(v.first);
    return true;
}

} // namespace KeyStore

// --- TRegIniFile ---------------------------------------------------------------------

QString TRegIniFile::sectionKey(const QString &section) const
{
    // Key "A" and section "B" give "A\B". A section may itself hold backslashes and then reaches
    // deeper keys. With an empty m_key the result starts with a backslash, which keyParts drops.
    return section.isEmpty() ? m_key : m_key + QLatin1Char('\\') + section;
}

QString TRegIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    QString value;
    if (KeyStore::ReadString(m_root, sectionKey(section), ident, value))
        return value;
    // Only a missing key or value leads here; a value stored as an empty text is returned as such.
    return defaultValue;
}

bool TRegIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    return KeyStore::WriteString(m_root, sectionKey(section), ident, value);
}

bool TRegIniFile::DeleteKey(const QString &section, const QString &ident)
{
    // Removes one value, despite the name; whole keys go through EraseSection.
    return KeyStore::DeleteValue(m_root, sectionKey(section), ident);
}

bool TRegIniFile::EraseSection(const QString &section)
{
    // An empty section maps to m_key itself, so going on would delete the whole key with all its
    // sections.
    if (section.isEmpty())
        return false;
    return KeyStore::DeleteKey(m_root, sectionKey(section));
}
