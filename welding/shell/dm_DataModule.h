#pragma once
// The data module: the one database connection, the framework's database
// component, the lookups that many windows share, the picture tables, and
// the framework's answers from the table catalogue. Created once right after
// the main window; lives as long as the program.
#include "common2/db/utlDatabaseDescr.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <vector>

class TADOConnection;
class TADOQuery;
class TADOTable;
class TDataSet;
class TkvcDBFramework;
class TmmADOQuery;

// The file that holds the database key of this installation: beside the
// program when it is there (a portable install), else in the machine-wide
// settings folder when it is there; with neither, beside a program whose
// folder is writable, else the machine-wide one. It is readable only by the
// program's users; the key is never compiled in, shown, logged or written to
// the user's settings.
QString DeploymentKeyFile(const QString &programDir);
// The key from that file; empty when there is none.
QString ReadDeploymentKey(const QString &programDir);

// The value of the item "Data Source" of a connection string (items split at
// ";", trimmed); empty when there is none. Nothing else of the text, which
// may hold the password, is ever shown.
QString ExtractDataSource(const QString &connectionString);

// Where a connection string came from, for ConnectionStringWithKey.
enum TConnectionStringSource { cssCommandLine, cssSettings };

// The connection string the program opens: the items of `text` with the
// deployment key as the database password. A string given on the command
// line that holds a password of its own keeps it; a string read from the
// settings never supplies the key: a password found in it is dropped (and
// `ignoredPassword` set, so the caller can log that it was ignored).
QString ConnectionStringWithKey(const QString &text, const QString &key, TConnectionStringSource source,
                                bool *ignoredPassword = nullptr);
// The connection string without any password item (what may be kept or read back).
QString ConnectionStringWithoutPassword(const QString &text);

// The value of the command-line switch `cs`: "-cs<text>", "/cs<text>" or
// "-cs <text>"; empty when none is given.
QString CommandLineConnectionString(const QStringList &arguments);

// The name this program's settings are kept under: the customer its main
// window's framework carries.
QString ProgramCustomer();

// The shared material and gas descriptions of the lookups.
QString MaterialDescription(const QString &group, const QString &number, const QString &designation);
QString GasDescription(const QString &dinName, const QString &classification);

class TDataMod : public QObject
{
    Q_OBJECT
public:
    // Builds the connection string for the program file `programFile`
    // (its extension becomes ".mdb"), takes the `cs` switch of `arguments`
    // or the settings instead, connects and opens the shared datasets.
    explicit TDataMod(QObject *owner = nullptr, const QStringList &arguments = QStringList(),
                      const QString &programFile = QString());
    ~TDataMod() override;

    // The program's start in two steps. BeginStart works out the connection
    // string as the constructor does, with the settings kept under
    // `customer` (the main window, whose framework carries that name, is made
    // after it), and opens and keys the database on a worker thread while the
    // caller makes the splash and the main window. FinishStart waits for that
    // open and does the rest of the start: the first reads, or the message of
    // an open that failed. Until then the connection is not connected and
    // nothing reaches its database.
    static std::unique_ptr<TDataMod> BeginStart(const QStringList &arguments, const QString &programFile,
                                                const QString &customer);
    void FinishStart();

    bool Connected() const;
    // The built connection string, without the connection string given or read.
    static QString BuildConnectionString(const QString &programFile, const QString &key);

    // After the rows of the database were replaced as a whole (the old-data
    // takeover): the shared lookups read the file again, the other lists of
    // the module are closed until they are needed again.
    void ReloadSharedData();

    // Raises the key table's counters to the highest keys in use.
    void CheckKeySvTable();

    // The framework's answers from the table catalogue.
    bool IsRestrictedDelete(QObject *dataSet);
    bool GetPKCols(const QString &tableName, QStringList &columns);
    bool GetReferenceDescr(const QString &owner, const QString &table, QObject *query, TDataPosition &position);

    TADOConnection *db_ADO = nullptr;
    TADOQuery *qry_temp = nullptr;
    TkvcDBFramework *kvcDBFramework = nullptr;
    TmmADOQuery *wqry_man_werkstoff = nullptr;
    TmmADOQuery *wqry_man_gas = nullptr;
    TmmADOQuery *wqry_man_pulver = nullptr;
    TmmADOQuery *wqry_man_szw = nullptr;
    TmmADOQuery *wqry_man_schweisser = nullptr;
    TmmADOQuery *wqry_man_normblatt = nullptr;
    TmmADOQuery *wqry_man_firma = nullptr;
    TmmADOQuery *wqry_pqr = nullptr;
    TmmADOQuery *wqry_man_skizze = nullptr;
    TmmADOQuery *wqry_man_sklage = nullptr;
    TADOTable *wtbl_blob_skizze = nullptr;
    TADOTable *wtbl_blob_sklage = nullptr;
    TADOTable *wtbl_blob_logo = nullptr;

private:
    struct TBackground
    {};
    TDataMod(const TBackground &, const QStringList &arguments, const QString &programFile, const QString &customer);
    void createComponents();
    // The connection string from the command line or the settings (of the
    // framework's customer, or of `customer` when given), with the key.
    void prepareConnection(const QStringList &arguments, const QString &programFile, const QString *customer);
    // Connects and opens the shared lookups; a failure is shown.
    void connectDatabase();
    // The lookups every window shares, opened at the start in this order.
    std::vector<TDataSet *> sharedDataSets() const;
    bool describeWpsRow(const QString &table, TDataSet *ds, TDataPosition &position);

    bool m_settingsPasswordIgnored = false;
    std::exception_ptr m_prepareError;
    bool m_startPending = false;
};

// The one data module while it exists.
extern TDataMod *DataMod;
