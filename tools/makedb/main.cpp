// makedb: builds the delivered database file.
//
//   makedb <schema.sql> <rows.sql> <database file> <key file>
//
// The database is encrypted with the key held in the key file. When the key
// file does not exist, a random key is made and written there (mode 0600),
// so that no key is ever part of the program or its sources. An existing
// database is kept as it is once it opens with that key: it may hold the
// user's data. A new file is built beside the target and moved into place
// only when complete, so that no half-built database is ever left.
#include "platform/jet/JetEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cstdio>

namespace {

constexpr int KeyLength = 11;

void say(const QString &text)
{
    std::fprintf(stderr, "makedb: %s\n", qPrintable(text));
}

bool readText(const QString &path, QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(f.readAll());
    return true;
}

QString makeKey()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    constexpr int n = int(sizeof(alphabet) - 1);
    QString key;
    for (int i = 0; i < KeyLength; ++i)
        key += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(n)]);
    return key;
}

// The key of the key file, made when the file does not exist yet.
bool obtainKey(const QString &keyFile, QString &key)
{
    if (QFileInfo::exists(keyFile)) {
        if (!readText(keyFile, key)) {
            say(QStringLiteral("cannot read the key file %1").arg(keyFile));
            return false;
        }
        key = key.trimmed();
        if (key.isEmpty()) {
            say(QStringLiteral("the key file %1 is empty").arg(keyFile));
            return false;
        }
        return true;
    }
    key = makeKey();
    QSaveFile f(keyFile);
    if (!f.open(QIODevice::WriteOnly)) {
        say(QStringLiteral("cannot write the key file %1").arg(keyFile));
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(key.toUtf8());
    f.write("\n");
    if (!f.commit()) {
        say(QStringLiteral("cannot write the key file %1").arg(keyFile));
        return false;
    }
    return true;
}

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        say(QStringLiteral("usage: makedb <schema.sql> <rows.sql> <database file> <key file>"));
        return 2;
    }
    const QString schemaFile = args[1], rowsFile = args[2], dbFile = args[3], keyFile = args[4];
    QString schema, rows, key;
    if (!readText(schemaFile, schema) || !readText(rowsFile, rows)) {
        say(QStringLiteral("cannot read %1 or %2").arg(schemaFile, rowsFile));
        return 1;
    }
    if (!obtainKey(keyFile, key))
        return 1;

    if (QFileInfo::exists(dbFile)) {
        try {
            JetDatabase db;
            db.open(dbFile, key, false);
            db.close();
            return 0; // kept with its data
        } catch (const Exception &) {
            say(QStringLiteral("%1 exists but does not open with the key in %2; it is left untouched. "
                               "Move it away to build a new one.")
                    .arg(dbFile, keyFile));
            return 1;
        }
    }

    const QString temp = dbFile + QStringLiteral(".new");
    removeDatabaseFiles(temp);
    try {
        JetDatabase db;
        db.open(temp, key, true);
        db.beginImmediate();
        db.executeNative(schema);
        db.executeNative(rows);
        db.commit();
        db.close();
    } catch (const Exception &e) {
        removeDatabaseFiles(temp);
        say(QStringLiteral("building the database failed: %1").arg(e.Message()));
        return 1;
    }
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(temp, dbFile)) {
        removeDatabaseFiles(temp);
        say(QStringLiteral("cannot move the new database to %1").arg(dbFile));
        return 1;
    }
    return 0;
}
