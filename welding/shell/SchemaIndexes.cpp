/*
 * Reads index statements out of the schema text and creates those a database file lacks.
 * DeliveredIndexes loads the built-in text and parses it with SchemaIndexes; its list goes to
 * CreateMissingIndexes, which compares names with the file's own list before it writes.
 */
#include "welding/shell/SchemaIndexes.h"

#include "platform/jet/JetEngine.h"

#include <QFile>
#include <QSet>

static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
}

QList<TSchemaIndex> SchemaIndexes(const QString &schemaText)
{
    QList<TSchemaIndex> indexes;
    const QLatin1String head("CREATE INDEX ");
    for (QStringView line : QStringView(schemaText).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.startsWith(head, Qt::CaseInsensitive) || !line.endsWith(QLatin1Char(';')))
            continue;
        const QStringView rest = line.mid(head.size()).trimmed();
        // For "CREATE INDEX ix_a ON t(x);" the rest starts at "ix_a", the space is at 4, and the
        // entry becomes "ix_a" plus the whole line without its semicolon.
        const qsizetype end = rest.indexOf(QLatin1Char(' '));
        if (end <= 0)
            continue;
        indexes.append({rest.left(end).toString(), line.chopped(1).toString()});
    }
    return indexes;
}

QList<TSchemaIndex> DeliveredIndexes()
{
    initSchemaResources();
    QFile f(QStringLiteral(":/schema/tessaro.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return SchemaIndexes(QString::fromUtf8(f.readAll()));
}

QStringList CreateMissingIndexes(JetDatabase &db, const QList<TSchemaIndex> &indexes, QString *failure)
{
    if (failure)
        failure->clear();
    if (!db.isOpen() || indexes.isEmpty() || db.isReadOnly())
        return {};
    // Names are compared in lower case on both sides. The inner block ends the reading statement
    // before the write transaction starts.
    QSet<QString> present;
    {
        JetStatement st = db.prepareNative(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type='index'"));
        while (st.step())
            present.insert(st.text(0));
    }
    QList<TSchemaIndex> missing;
    for (const TSchemaIndex &index : indexes)
        if (!present.contains(index.name.toLower()))
            missing.append(index);
    if (missing.isEmpty())
        return {};

    QStringList made, failed;
    try {
        db.beginImmediate();
        for (const TSchemaIndex &index : missing) {
            // A failed statement undoes only itself: the others stand.
            try {
                db.executeNative(index.sql);
                made.append(index.name);
            } catch (const EJetError &e) {
                failed.append(index.name + QStringLiteral(": ") + e.Message());
            }
        }
        db.commit();
    } catch (const EJetError &e) {
        // beginImmediate itself may have failed, in which case there is no transaction to roll
        // back.
        if (db.inTransaction())
            db.rollback();
        if (failure)
            *failure =
                QStringLiteral("The missing indexes of the database file could not be created now: ") + e.Message();
        // The names gathered in made are dropped, since the rollback undid those indexes too.
        return {};
    }
    if (failure && !failed.isEmpty())
        *failure = QStringLiteral("Indexes this database file cannot have: ") + failed.join(QStringLiteral("; "));
    return made;
}
