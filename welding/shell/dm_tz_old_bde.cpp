/*
 * Moves the contents of an older database, reached over ODBC, into the program's own database
 * table by table. Two order functions, both fed by one array, tell a caller in which sequence to
 * empty the target tables and in which to fill them. Connect must succeed before CopyTable is
 * called, whereas ClearTable works on the target connection alone. CopyTable pulls rows through
 * the optional ODBC module and writes them with one prepared insert; failures it detects surface
 * as EDatabaseError.
 */
#include "welding/shell/dm_tz_old_bde.h"

#include "common2/core/utlLocalize.h"
#include "modules/odbc/OdbcModule.h"
#include "platform/data/ADODB.h"
#include "platform/vcl/OptionalModules.h"
#include "platform/vcl/SysUtils.h"

#include <QDateTime>
#include <QSet>

namespace {

// TakeoverCopyOrder is derived from this list too, so a table added or moved here changes both the
// emptying and the filling.
const char *const kDeleteOrder[] = {"qs_bewert_prf",    "qs_persn_doku",
                                    "qs_sklageblb",     "qs_z_mch",
                                    "qs_z_proben",      "qs_wpar_verl",
                                    "qs_wpar_schw",     "qs_wpar_erg_zug",
                                    "qs_wpar_erg_kerb", "qs_wpar_erg_biege",
                                    "qs_wpar_anlage",   "qs_wpar",
                                    "qs_asme_tat",      "qs_asme_prf",
                                    "qs_asme",          "qs_z_vrl",
                                    "qs_z_tat",         "qs_z_prf",
                                    "qs_z_287",         "qs_wpsfl",
                                    "qs_wpsna",         "qs_wps",
                                    "qs_peblb",         "qs_persn",
                                    "qs_sklage",        "qs_pqr_doku",
                                    "qs_auftr_doku",    "qs_pruefer",
                                    "qs_bewert",        "qs_man_rem",
                                    "qs_man_prfstelle", "qs_userpr",
                                    "qs_firma",         "qs_wb",
                                    "qs_tempvblb",      "qs_tempverl",
                                    "qs_skblb",         "qs_skizz",
                                    "qs_pqrwp",         "qs_pqr",
                                    "qs_pulvr",         "qs_szw",
                                    "qs_ntabm",         "qs_naht",
                                    "qs_stoff",         "qs_loblb",
                                    "qs_logo",          "qs_keysv",
                                    "qs_kateg",         "qs_config",
                                    "qs_gas",           "qs_blatt",
                                    "qs_auftr"};

} // namespace

// unixODBC and its drivers stay out of the program until the takeover connects.
struct Tdm_tz_old_bde_datamod::Odbc
{
    // Stays null until Connect has loaded the module, so it may be used only behind a check of the
    // connection.
    const TOdbcModule *module = nullptr;
    void *connection = nullptr;
};

QString OldDataSourceName()
{
    return QStringLiteral("Kavlin Tessaro");
}

QStringList TakeoverDeleteOrder()
{
    QStringList list;
    for (const char *t : kDeleteOrder)
        list << QLatin1String(t);
    return list;
}

QStringList TakeoverCopyOrder()
{
    // The delete order reversed, with the documents of a person right after
    // its pictures and the key table last, so that keys drawn afterwards go
    // on from the old counters.
    QStringList list = TakeoverDeleteOrder();
    std::reverse(list.begin(), list.end());
    list.removeAll(QStringLiteral("qs_persn_doku"));
    list.removeAll(QStringLiteral("qs_keysv"));
    // The position is looked up after both removals, because they shift the indexes. In the
    // reversed list qs_persn comes before qs_peblb, which gives qs_persn, qs_peblb, qs_persn_doku.
    list.insert(list.indexOf(QStringLiteral("qs_peblb")) + 1, QStringLiteral("qs_persn_doku"));
    list.append(QStringLiteral("qs_keysv"));
    return list;
}

// Nothing is loaded or connected yet. The target is a borrowed pointer that is never deleted here,
// so it must outlive every clearing and copying call.
Tdm_tz_old_bde_datamod::Tdm_tz_old_bde_datamod(TADOConnection *target, QObject *owner)
    : QObject(owner), m_odbc(std::make_unique<Odbc>()), m_target(target), m_dataSourceName(OldDataSourceName())
{
    setObjectName(QStringLiteral("dm_tz_old_bde_datamod"));
}

Tdm_tz_old_bde_datamod::~Tdm_tz_old_bde_datamod()
{
    Disconnect();
}

void Tdm_tz_old_bde_datamod::Connect()
{
    // A second call first closes the earlier connection, whose handle would otherwise be
    // overwritten and lost.
    Disconnect();
    Odbc &o = *m_odbc;
    const QString what = LangText(QStringLiteral("Keine Verbindung zur ODBC-Datenquelle \"%1\""),
                                  QStringLiteral("Cannot connect to the ODBC data source \"%1\""))
                             .arg(m_dataSourceName);
    try {
        // A module that cannot be loaded is reported as EDatabaseError, so callers meet the same
        // exception type as for a refused connection.
        o.module = &OptionalModule<TOdbcModule>(TESSARO_ODBC_MODULE, TESSARO_ODBC_ENTRY);
    } catch (const EModuleNotLoaded &e) {
        throw EDatabaseError(what + QStringLiteral(":\n") + e.Message());
    }
    QString message, state;
    if (o.module->Connect(m_dataSourceName, &o.connection, &message, &state) != kModuleDone) {
        // The module's own message wins; without one the general text is used, with the state
        // added when there is one, for example "... (IM002)".
        if (!message.isEmpty())
            throw EDatabaseError(message);
        throw EDatabaseError(state.isEmpty() ? what : what + QStringLiteral(" (") + state + QLatin1Char(')'));
    }
}

bool Tdm_tz_old_bde_datamod::Connected() const
{
    return m_odbc->connection != nullptr;
}

void Tdm_tz_old_bde_datamod::Disconnect()
{
    Odbc &o = *m_odbc;
    if (o.connection)
        o.module->Disconnect(o.connection);
    // Clearing the handle makes Connected() false and a repeated call, such as the destructor's,
    // harmless.
    o.connection = nullptr;
}

void Tdm_tz_old_bde_datamod::ClearTable(const QString &table)
{
    if (Log)
        Log(LangText(QStringLiteral("Entfernen von Daten aus %1 ..."), QStringLiteral("removing data from %1 ..."))
                .arg(table));
    m_target->Execute(QStringLiteral("DELETE FROM ") + table);
}

void Tdm_tz_old_bde_datamod::CopyTable(const QString &table)
{
    if (Log)
        Log(LangText(QStringLiteral("kopiere %1 ...").arg(table), QStringLiteral("copying ...")));
    // Must come before the module is used, since its pointer is null until the first Connect.
    if (!Connected())
        throw EDatabaseError(QStringLiteral("The old database is not connected"));
    Odbc &o = *m_odbc;
    void *rows = nullptr;
    QStringList columns;
    QString message;
    if (o.module->OpenTable(o.connection, table, &rows, &columns, &message) != kModuleDone)
        throw EDatabaseError(message);
    // Closes the old table on every way out: the early return, a failed fetch, or an exception
    // from BeforeRow or the insert.
    struct Rows
    {
        const TOdbcModule *module;
        void *rows;
        ~Rows() { module->CloseTable(rows); }
    } open{o.module, rows};

    JetDatabase &db = m_target->Engine();
    QHash<QString, QString> targetColumns; // lower case -> as named
    for (const JetColumnInfo &c : db.columns(table))
        targetColumns.insert(c.name.toLower(), c.name);
    // Both lists grow together: old columns ID, OLD, Name against target columns id, name give
    // sources 0, 2 and names id, name.
    QList<int> sources;
    QStringList names;
    for (int i = 0; i < columns.size(); ++i) {
        const auto found = targetColumns.constFind(columns.at(i).toLower());
        if (found == targetColumns.constEnd())
            continue; // the new table has no such column
        sources.append(i);
        names << found.value();
    }
    // With no common column there is nothing to insert; the table is passed over without an error.
    if (names.isEmpty())
        return;
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    // Prepared once for all rows; the names id and name give "(id,name) VALUES (?,?)".
    JetStatement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    int row = 0;
    QVariantList values;
    for (;;) {
        bool more = false;
        if (o.module->Fetch(rows, sources, &values, &more, &message) != kModuleDone)
            throw EDatabaseError(message);
        // The end of the rows is told apart from a failure, which throws above; an empty table
        // ends here on the first pass.
        if (!more)
            break;
        // Counted before the hook runs, so the first row is 1 and an exception from the hook keeps
        // that row from being inserted.
        ++row;
        if (BeforeRow)
            BeforeRow(table, row);
        insert.reset();
        // Values are bound by position, so they must arrive in the order of sources, which is also
        // the order of the column names.
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        insert.execute();
    }
}
