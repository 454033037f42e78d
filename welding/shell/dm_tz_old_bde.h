#pragma once
// The older database of the old-data takeover, reached through the ODBC data
// source of the alias's name (unixODBC; its odbc.ini holds server and
// credentials, which this program never reads, shows or logs), and the copy
// of its tables into the program's database.
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class TADOConnection;

// The ODBC data source the old database is reached through.
QString OldDataSourceName();

class Tdm_tz_old_bde_datamod : public QObject
{
    Q_OBJECT
public:
    // target: the program's database connection.
    explicit Tdm_tz_old_bde_datamod(TADOConnection *target, QObject *owner = nullptr);
    ~Tdm_tz_old_bde_datamod() override;

    // The ODBC data source connected to: OldDataSourceName() unless set otherwise.
    QString DataSourceName() const { return m_dataSourceName; }
    void SetDataSourceName(const QString &name) { m_dataSourceName = name; }

    // Connects the old database; throws with a text that names only the data source.
    void Connect();
    bool Connected() const;
    void Disconnect();

    // "DELETE FROM" the table on the program's database.
    void ClearTable(const QString &table);
    // Every row of the old table into the table of the same name; columns
    // are matched by name, those the target lacks are skipped.
    void CopyTable(const QString &table);

    // Where the log lines go.
    std::function<void(const QString &)> Log;
    // Tests: called before each copied row (table, row number from 1).
    std::function<void(const QString &, int)> BeforeRow;

private:
    struct Odbc;
    std::unique_ptr<Odbc> m_odbc;
    TADOConnection *m_target;
    QString m_dataSourceName;
};

// The tables in the order they are emptied and in the order they are filled.
QStringList TakeoverDeleteOrder();
QStringList TakeoverCopyOrder();
