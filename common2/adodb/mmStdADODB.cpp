/*
 * Carries out the framework's database calls on ADO and client datasets: it sets up and opens the
 * connection, makes queries, gives them their SQL, opens or executes them and writes client
 * changes back. Statement text passes through the vendor conversion unless it is marked raw, and
 * an ADO dataset without a connection gets the default one before it runs. The single-value calls
 * open a temporary query, read from its first row and free it. Database failures end in a result
 * code, a message or a renewed exception, as the options say. mmStdADODBInitialise must register
 * the class before the services are used.
 */
#include "common2/adodb/mmStdADODB.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlKvcDataSetInterfaces.h"
#include "common2/db/utlMultiDB.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBClient.h"
#include "platform/jet/JetEngine.h"
#include "platform/win/MessageBoxService.h"
#include <QScopeGuard>

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <unistd.h>

#include <optional>

namespace {

const QString kUnit = QStringLiteral("mmStdADODB");

// Reports a mistake of the calling code, not of the database. In the open, execute and connect
// methods these checks stand before the try block, so such a mistake is not turned into an
// ordinary failure result.
[[noreturn]] void programmingFault(const QString &what)
{
    throw EAssertionFailed(what + QStringLiteral(" (") + kUnit + QLatin1Char(')'));
}

// Asking with no component gives the global framework. The result can be null, and
// defaultConnection checks for that.
TkvcDBFramework *globalFramework()
{
    TkvcDBFramework *fw = nullptr;
    GetKvcDBFramework(fw, nullptr);
    return fw;
}

TkvcDBFramework *requireFramework(QObject *component)
{
    TkvcDBFramework *fw = nullptr;
    if (!GetKvcDBFramework(fw, component) || !fw)
        programmingFault(QStringLiteral("No database framework"));
    return fw;
}

// Null when there is no framework or its default database is not an ADO connection. CreateQuery
// then makes a query without a connection, and OpenDataSet and ExecQuery try again just before
// they run it.
TADOConnection *defaultConnection()
{
    TkvcDBFramework *fw = globalFramework();
    return fw ? qobject_cast<TADOConnection *>(fw->defaultDatabase()) : nullptr;
}

// Parameters after a select text is assigned: an unknown type becomes the type
// of the dataset's field of the same name or ftInteger, no direction an input.
void prepareParams(TDataSet *dataSet, TParams &params)
{
    // Types and directions already set are kept. A parameter ID still of unknown type becomes
    // ftInteger if the dataset has no field ID.
    for (int i = 0; i < params.Count(); ++i) {
        TParam *p = params.Items(i);
        if (p->DataType() == ftUnknown) {
            TField *field = dataSet->FindField(p->Name());
            p->SetDataType(field ? field->DataType() : ftInteger);
        }
        if (p->ParamType() == ptUnknown)
            p->SetParamType(ptInput);
    }
}

// The list still belongs to the dataset. Null means a kind without parameters, which SetParam
// answers with false.
TParams *paramsOf(TDataSet *dataSet)
{
    if (auto *client = qobject_cast<TClientDataSet *>(dataSet))
        return &client->Params();
    if (auto *ado = qobject_cast<TCustomADODataSet *>(dataSet))
        return &ado->Parameters();
    return nullptr;
}

// The check goes by class name, so this unit needs no declaration of that class.
bool isStdDBClientDataSet(const TDataSet *dataSet)
{
    return dataSet && InheritsFromClass(dataSet, "TkvcStdDBClientDataSet");
}

// How a failure of an open or execution goes on: True when it is raised again.

bool readDateTime(TField *field, TDateTime &value)
{
    // For a null field the value stays as the caller had it. A text column is parsed, and text
    // that is no date gives false, which GetSQLDateTime reports as kdbFailed.
    if (field->IsNull())
        return false;
    if (IsStringFieldType(field->DataType()))
        return JetParseDateTime(field->AsString(), value);
    value = field->AsDateTime();
    return true;
}

} // namespace

QString ConnectionErrorText(const QString &dataSourceName)
{
    return QStringLiteral("Fehler bei der Erstellung der Verbindung zur Datenbank\r\n"
                          "Kontrollieren Sie die ADO-Konfiguration für '%1'")
        .arg(dataSourceName);
}

QString WriteAccessErrorText(const QString &fileName)
{
    // Both values go into one arg call, which replaces the markers in a single pass. With two
    // chained calls a file name containing "%2" would be filled with the folder.
    const QString folder = QFileInfo(fileName).absolutePath();
    return LangText(QStringLiteral("Die Datenbank '%1' kann nicht geöffnet werden: die Datei oder ihr Ordner '%2' "
                                   "kann nicht beschrieben werden.\r\n"
                                   "Das Programm braucht Schreibrecht auf die Datei und auf den Ordner, in dem es "
                                   "neben der Datei sein Journal ('%1-wal') anlegt."),
                    QStringLiteral("The database '%1' cannot be opened: the file or its folder '%2' cannot be "
                                   "written.\r\n"
                                   "The program needs the right to write the file and its folder, where it keeps "
                                   "its journal ('%1-wal') beside the file."))
        .arg(fileName, folder);
}

bool CannotWriteDatabase(const Exception &error, const QString &fileName)
{
    constexpr int kSqliteReadOnly = 8, kSqliteCantOpen = 14; // the engine's primary result codes
    const QFileInfo file(fileName);
    // A data source that is not an existing file cannot be judged by file rights, so Connect falls
    // back to the general connection text.
    if (fileName.isEmpty() || !file.isFile())
        return false;
    const QByteArray path = QFile::encodeName(file.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    // The folder counts as much as the file, because the journal is created beside it; creating a
    // file there needs both write and search rights on the folder.
    if (::access(path.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK | X_OK) != 0)
        return true;
    const auto *engine = dynamic_cast<const EJetError *>(&error);
    // Extended result codes keep the primary code in their low byte: 1544 is 6 * 256 + 8, so the
    // mask gives 8, read-only. An exception of another class gives 0 and matches neither code.
    const int code = engine ? engine->ResultCode() & 0xff : 0;
    return code == kSqliteReadOnly || code == kSqliteCantOpen;
}

// --- kinds ------------------------------------------------------------------------------------

bool TADODBComponents::IsDataSetKind(TDataSet *dataSet, quint8 kinds)
{
    // The kinds are bits and may be combined; a dataset qualifies as soon as one requested kind
    // fits. The standard client dataset counts as a query here.
    if ((kinds & kdkQuery) && (qobject_cast<TADOQuery *>(dataSet) || isStdDBClientDataSet(dataSet)))
        return true;
    if ((kinds & kdkTable) && qobject_cast<TADOTable *>(dataSet))
        return true;
    return false;
}

int TADODBComponents::GetSQLEmptyFlags(TDataSet *dataSet)
{
    // For queries and tables bit 0 means an empty text and bit 1 means a table: 0 or 1 for a
    // query, 2 or 3 for a table. Other datasets give 4.
    if (auto *query = qobject_cast<TADOQuery *>(dataSet))
        return query->SQL().isEmpty() ? 1 : 0;
    if (auto *table = qobject_cast<TADOTable *>(dataSet))
        return table->CommandText().isEmpty() ? 3 : 2;
    return 4;
}

// --- connection -----------------------------------------------------------------------------

void TADODBComponents::ConfigureConnection(QObject *connection, const QString *connectionString,
                                           const QString &customer)
{
    auto *conn = qobject_cast<TADOConnection *>(connection);
    if (!conn)
        programmingFault(QStringLiteral("mmStdADODB expects ADO DB components"));
    // A null pointer keeps the connection string already set, while an empty string replaces it.
    // The stored settings below can still override either.
    if (connectionString)
        conn->SetConnectionString(*connectionString);
    TkvcDBFramework *fw = nullptr;
    if (!GetKvcDBFramework(fw, connection) || !fw)
        return;
    const QString vendor = DatabaseVendorName(fw->DatabaseVendor());
    // Each key may override the ones before it.
    const QStringList keys = {
        QStringLiteral("HKEY_KVC_LM\\") + vendor,
        QStringLiteral("HKEY_KVC_LM\\") + customer,
        QStringLiteral("HKEY_KVC_LM\\") + customer + QLatin1Char('\\') + vendor,
        QStringLiteral(".\\") + vendor,
        QStringLiteral(".\\") + customer,
        QStringLiteral(".\\") + customer + QLatin1Char('\\') + vendor,
    };
    // The two settings are looked up separately, so a key may give one and leave the other to an
    // earlier key. For vendor V and customer C, a connection string under ".\C\V" wins over one
    // under "HKEY_KVC_LM\V".
    for (const QString &key : keys) {
        QString value;
        if (ReadPrgStateStr(key, QStringLiteral("ConnectionString"), value))
            conn->SetConnectionString(value);
        if (ReadPrgStateStr(key, QStringLiteral("DateFormatDB"), value))
            if (FrameworkGlobals.DBFramework)
                FrameworkGlobals.DBFramework->SetDateFormatDB(value);
    }
}

bool TADODBComponents::Connect(QObject *connection, TkvcOpenOptions options, TkvcDBLoginMethod loginMethod)
{
    auto *conn = qobject_cast<TADOConnection *>(connection);
    if (!conn)
        programmingFault(QStringLiteral("mmStdADODB expects ADO DB components"));
    conn->SetLoginPrompt(loginMethod == floLoginPrompt || loginMethod == floChipcard);
    try {
        conn->Open();
        return conn->Connected();
    } catch (const Exception &e) {
        // Silent is tested before reraise, so with both options set the caller gets false and no
        // exception.
        if (options & kooSilent)
            return false;
        if (options & kooReraise)
            throw;
        // Only the data source is ever shown, never the rest of the connection string.
        const QString dataSource = conn->DataSourceName();
        // A file or folder that cannot be written gets its own text, since advice to check the ADO
        // configuration would not help there.
        QString text =
            CannotWriteDatabase(e, dataSource) ? WriteAccessErrorText(dataSource) : ConnectionErrorText(dataSource);
        if (GetDebugOptions() & doEnable)
            text += QStringLiteral("\r\n") + dataSource + QStringLiteral("\r\n") + e.Message();
        MessageDlg(text, mtError, mbOK);
        return false;
    }
}

// --- making datasets --------------------------------------------------------------------------

TDataSet *TADODBComponents::CreateQuery(QObject *owner, TGetQueryOptions)
{
    // Without an owner the query belongs to the caller, who has to free it, as ExecSQLText does
    // through its guard.
    auto *query = new TADOQuery(owner);
    query->SetConnection(defaultConnection());
    return query;
}

TDataSet *TADODBComponents::CreateTable(const QString &tableName, QObject *owner)
{
    auto *table = new TADOTable(owner);
    table->SetConnection(defaultConnection());
    table->SetTableName(tableName);
    return table;
}

std::unique_ptr<QIODevice> TADODBComponents::CreateBlobStream(TField *field, TBlobStreamMode mode)
{
    if (!field || !field->DataSet())
        programmingFault(QStringLiteral("CreateBlobStream needs a field of a dataset"));
    return field->DataSet()->CreateBlobStream(field, mode);
}

// --- SQL texts ---------------------------------------------------------------------------------

bool TADODBComponents::SetSQLEx(TDataSet *dataSet, TSQLStringType kind, QString &sql, TkvcOpenOptions options)
{
    // "!\r\n" between statements marks a list of them. The list conversions below get that
    // separator, or an empty one when the text does not contain it.
    const QString separator = sql.contains(QLatin1String("!\r\n")) ? QStringLiteral("!\r\n") : QString();
    auto *query = qobject_cast<TADOQuery *>(dataSet);
    auto *client = qobject_cast<TClientDataSet *>(dataSet);
    QString text = sql;
    bool result = true;

    switch (kind) {
    case sqlSelect: {
        ConvertSelectFrom(text);
        if (client) {
            // The comparison uses the converted text, the form in which it is stored. Setting the
            // same select again therefore leaves an open dataset open and its parameter values in
            // place.
            if (client->CommandText() != text) {
                client->Close();
                client->SetCommandText(text);
                prepareParams(client, client->Params());
            }
        } else if (query) {
            if (query->SQLText() != text) {
                query->Close();
                query->SetSQLText(text);
                // This has to follow the new text, because it completes the parameters that belong
                // to that text.
                prepareParams(query, query->Parameters());
            }
        } else {
            programmingFault(QStringLiteral("SetSQLEx(sqlSelect) expects a TADOQuery or a client dataset"));
        }
        break;
    }
    case sqlInsert:
    case sqlUpdate:
    case sqlDelete: {
        // A plain query takes no companion statements: the text is accepted, left unconverted and
        // reported as success. GetSQL in turn has nothing to return for these three kinds.
        if (query)
            break;
        auto *target = dynamic_cast<IKvcUpdateObjectStatements *>(dataSet);
        if (!target)
            programmingFault(QStringLiteral("SetSQLEx expects a TkvcStdDBClientDataSet"));
        if (!(options & kooRawExec)) {
            QString converted;
            if (kind == sqlInsert)
                ConvertInsertSQLList(sql, converted, separator);
            else if (kind == sqlUpdate)
                ConvertUpdateSQLList(sql, converted, separator);
            else
                ConvertDeleteSQLList(sql, converted, separator);
            text = converted;
        }
        // Without an update object the statement is not stored and the result is false, yet the
        // caller still gets the converted text back at the end.
        if (!target->HasUpdateObject()) {
            result = false;
            break;
        }
        target->SetUpdateStatements(kind == sqlInsert ? ukInsert : kind == sqlUpdate ? ukModify : ukDelete, text);
        break;
    }
    // Statements to be executed go to a query alone. They are converted one at a time, and their
    // parameter types are not filled in here as they are for a select.
    case sqlInsertExec:
    case sqlUpdateExec:
    case sqlDeleteExec: {
        QString converted;
        if (kind == sqlInsertExec)
            ConvertInsertSQL(sql, converted);
        else if (kind == sqlUpdateExec)
            ConvertUpdateSQL(sql, converted);
        else
            ConvertDeleteSQL(sql, converted);
        text = converted;
        if (!query)
            programmingFault(QStringLiteral("SetSQLEx expects a TADOQuery"));
        query->SetSQLText(text);
        break;
    }
    case sqlUnknownType: {
        QString converted;
        // With the kind unknown, the insert conversion is tried first; its false result sends the
        // text on to the update conversion.
        if (!ConvertInsertSQL(sql, converted))
            ConvertUpdateSQL(sql, converted);
        text = converted;
        if (client)
            client->SetCommandText(text);
        else if (query)
            query->SetSQLText(text);
        else
            programmingFault(QStringLiteral("SetSQLEx expects a TADOQuery or a client dataset"));
        break;
    }
    case sqlRawExec:
        if (!query)
            programmingFault(QStringLiteral("SetSQLEx expects a TADOQuery"));
        query->SetSQLText(text);
        break;
    }
    // The caller's string is replaced by the text after conversion, so it can differ from what was
    // passed in.
    sql = text;
    return result;
}

bool TADODBComponents::GetSQL(TDataSet *dataSet, TSQLStringType kind, QString &sql)
{
    auto *query = qobject_cast<TADOQuery *>(dataSet);
    auto *client = qobject_cast<TClientDataSet *>(dataSet);
    switch (kind) {
    case sqlSelect:
    case sqlUnknownType:
    case sqlRawExec:
        if (client) {
            // What comes back is the text as the dataset holds it, after conversion, not the text
            // once given to SetSQLEx.
            sql = client->CommandText();
            return true;
        }
        if (!query)
            programmingFault(QStringLiteral("GetSQL expects a TADOQuery or a client dataset"));
        sql = query->SQLText();
        return true;
    case sqlInsertExec:
    case sqlUpdateExec:
    case sqlDeleteExec:
        if (!query)
            programmingFault(QStringLiteral("GetSQL expects a TADOQuery"));
        sql = query->SQLText();
        return true;
    case sqlInsert:
    case sqlUpdate:
    case sqlDelete: break;
    }
    // Companion statements cannot be read back: the string is emptied and false tells the caller
    // that nothing was found.
    sql.clear();
    return false;
}

bool TADODBComponents::SetParam(TDataSet *dataSet, const QString &name, const QVariant &value, TFieldType dataType)
{
    // Failures in here, an unknown parameter name among them, come back as false, so a caller has
    // to check the result.
    try {
        if (!dataSet)
            return false;
        // The dataset is closed even if the parameter then turns out to be missing. A new value
        // takes effect with the next open.
        dataSet->Close();
        TParams *params = paramsOf(dataSet);
        if (!params)
            return false;
        TParam *param = params->ParamByName(name);
        // The caller's type is set first, the vendor's date rule may then change it, and the value
        // comes last so that it meets the final type.
        if (dataType != ftUnknown)
            param->SetDataType(dataType);
        TkvcDBFramework *fw = nullptr;
        if (GetKvcDBFramework(fw, dataSet) && fw) {
            const TDatabaseVendor vendor = fw->DatabaseVendor();
            // The else matters for a vendor in both lists: an ftDate parameter becomes ftDateTime
            // and is not turned back by the second rule.
            if (param->DataType() == ftDate && fw->forceDateTimeDatebases4kvcFd().contains(vendor))
                param->SetDataType(ftDateTime);
            else if (param->DataType() == ftDateTime && fw->forceDateDatebases4kvcFd().contains(vendor))
                param->SetDataType(ftDate);
        }
        param->SetValue(value);
        return true;
    } catch (...) {
        return false;
    }
}

bool TADODBComponents::AssignParamsFromFields(TDataSet *query, TDataSet *source)
{
    auto *ado = qobject_cast<TADOQuery *>(query);
    if (!ado || !source)
        programmingFault(QStringLiteral("AssignParamsFromFields expects a TADOQuery"));
    TParams &params = ado->Parameters();
    for (int i = 0; i < params.Count(); ++i) {
        TParam *p = params.Items(i);
        // A field of exactly the parameter's name goes first, so a real field OLD_NAME gives its
        // present value. Otherwise OLD_NAME loses its four leading characters and takes the old
        // value of NAME. A parameter matching neither keeps what it had.
        if (TField *field = source->FindField(p->Name())) {
            p->SetValue(field->AsVariant());
        } else if (p->Name().startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            if (TField *oldField = source->FindField(p->Name().mid(4)))
                p->SetValue(oldField->OldValue());
        }
    }
    return true;
}

bool TADODBComponents::CloneQuery(TDataSet *query, QObject *owner, const QString &nameSuffix, TDataSet *&newQuery)
{
    auto *source = qobject_cast<TADOQuery *>(query);
    if (!source)
        programmingFault(QStringLiteral("CloneQuery expects a TADOQuery"));
    // A class of the query's own kind when it can be made by name, else the platform's.
    TADOQuery *clone = qobject_cast<TADOQuery *>(source->metaObject()->newInstance(Q_ARG(QObject *, owner)));
    // Qt can make an object by its meta-object only through a constructor marked Q_INVOKABLE, as
    // TmmADOQuery's is. For other classes it returns null.
    if (!clone)
        clone = new TADOQuery(owner);
    // Without a suffix the clone gets no name here, which avoids two components of the same name
    // under one owner.
    if (!nameSuffix.isEmpty())
        clone->setObjectName(source->objectName() + nameSuffix);
    clone->SetConnection(source->Connection());
    clone->SetSQL(source->SQL());
    clone->SetDataSource(source->DataSource());
    // The parameters follow the SQL, since setting the text builds the list anew and would drop
    // values copied earlier. The clone is handed over without being opened.
    clone->Parameters() = source->Parameters();
    newQuery = clone;
    return true;
}

bool TADODBComponents::SetMasterSource(TDataSet *query, TDataSource *source)
{
    auto *ado = qobject_cast<TADOQuery *>(query);
    if (!ado)
        programmingFault(QStringLiteral("SetMasterSource expects a TADOQuery"));
    ado->SetDataSource(source);
    return true;
}

bool TADODBComponents::GetMasterSource(TDataSet *query, TDataSource *&source)
{
    auto *ado = qobject_cast<TADOQuery *>(query);
    if (!ado)
        programmingFault(QStringLiteral("GetMasterSource expects a TADOQuery"));
    source = ado->DataSource();
    return true;
}

// --- opening and executing ------------------------------------------------------------------------

TkvcDBResult TADODBComponents::OpenDataSet(TDataSet *&dataSet, TkvcOpenOptions options)
{
    if (!dataSet)
        programmingFault(QStringLiteral("OpenDataSet without a dataset"));
    TkvcDBFramework *fw = requireFramework(dataSet);
    QString description;
    try {
        if (fw->DatabaseVendor() == dvInterBase)
            SetFloatDisplayFormats(dataSet, fw->defaultFloatPrecision);
        if (dataSet->Active() && (options & kooCloseBefore))
            dataSet->Close();
        // The text is converted only while the dataset is closed. One that is already open and was
        // not asked to close keeps its statement and rows.
        if (!dataSet->Active()) {
            if (auto *table = qobject_cast<TADOTable *>(dataSet)) {
                QString name;
                ConvertTableNameTo(table->CommandText(), name);
                table->SetCommandText(name);
            } else if (auto *query = qobject_cast<TADOQuery *>(dataSet)) {
                QString converted;
                // The text is set again only when the conversion changed it, so an unchanged
                // statement keeps its parameters as they are. Parameter checking is switched on
                // first so that the new text is searched for them.
                if (ConvertSelectSQL(query->SQLText(), converted) && converted != query->SQLText()) {
                    query->SetParamCheck(true);
                    query->SetSQLText(converted);
                }
            } else if (auto *client = qobject_cast<TClientDataSet *>(dataSet)) {
                QString converted;
                if (ConvertSelectSQL(client->CommandText(), converted) && converted != client->CommandText())
                    client->SetCommandText(converted);
            }
        }
        // Without the select right the dataset stays closed: that is a failure
        // for the caller, not a dataset that opened empty.
        if (!(options & kooAuthorityPassed) && !CheckAuthorities(nullptr, dataSet, atSelect))
            return kdbFailed;
        if (GetDebugOptions() & doStrongDebug) {
            DescribeDataSet(dataSet, description);
            WriteLog(QStringLiteral("OpenDataSet.. ") + description, lcDatasetOpen);
        }
        // Supplying the connection this late also covers datasets made before the framework had a
        // default one.
        if (auto *ado = qobject_cast<TCustomADODataSet *>(dataSet); ado && !ado->Connection())
            ado->SetConnection(defaultConnection());
        dataSet->Open();
        return kdbOk;
    } catch (const Exception &e) {
        // The description may already exist from the debug log above. Otherwise it is made now, so
        // the failure report can name the statement.
        if (description.isEmpty())
            DescribeDataSet(dataSet, description);
        // OpenFailureRaises decides from the options whether the failure goes on. The bare throw
        // keeps the exception's original class, which a new throw of e would cut down to
        // Exception.
        if (OpenFailureRaises(e, description, options))
            throw;
        return kdbFailed;
    }
}

TkvcDBResult TADODBComponents::ExecQuery(TDataSet *query, TkvcOpenOptions options)
{
    auto *ado = qobject_cast<TADOQuery *>(query);
    if (!ado)
        programmingFault(QStringLiteral("ExecQuery expects a TADOQuery"));
    try {
        if (!ado->Connection())
            ado->SetConnection(defaultConnection());
        ado->ExecSQL();
        return kdbOk;
    } catch (const Exception &e) {
        // The same decision as in OpenDataSet, but with the bare SQL text as the description,
        // without parameter values.
        if (OpenFailureRaises(e, ado->SQLText(), options))
            throw;
        return kdbFailed;
    }
}

TkvcDBResult TADODBComponents::ExecSQLText(const QString &sql, TSQLStringType kind, TkvcOpenOptions options)
{
    // The range test relies on the execute kinds standing together in the enumeration, from
    // sqlInsertExec to sqlRawExec. A kind added outside that range would be refused here.
    if (kind < sqlInsertExec || kind > sqlRawExec)
        programmingFault(QStringLiteral("ExecSQLText expects a statement kind"));
    TDataSet *query = nullptr;
    // The framework may provide the query; a plain one without an owner is made when it does not.
    GetStdQuery(query, gqoNew, nullptr, nullptr);
    if (!query)
        query = CreateQuery(nullptr, gqoNew);
    // The guard frees the query on each way out, including an exception from SetSQL or one that
    // ExecQuery raises again.
    const auto freeQuery = qScopeGuard([&] { FreeQuery(query); });
    SetSQL(query, kind, sql);
    return ExecQuery(query, options);
}

TkvcDBResult TADODBComponents::WithFirstRow(const QString &sql, TkvcOpenOptions options,
                                            const std::function<void(TDataSet *)> &work)
{
    TDataSet *query = nullptr;
    // If the query cannot be made and opened, the work is not called, so the single-value methods
    // leave the caller's variable as it was.
    if (!CreateAndOpenQuery(query, nullptr, sql, options, gqoNew))
        return kdbFailed;
    // An exception out of the work passes through to the caller, and the query is still freed on
    // the way.
    const auto freeQuery = qScopeGuard([&] { FreeQuery(query); });
    work(query);
    return kdbOk;
}

TkvcDBResult TADODBComponents::GetSQLString(const QString &sql, QString &value, TkvcOpenOptions options)
{
    return WithFirstRow(sql, options, [&](TDataSet *q) { value = q->Fields()->Fields(0)->AsString(); });
}

TkvcDBResult TADODBComponents::GetSQLInteger(const QString &sql, int &value, TkvcOpenOptions options)
{
    TkvcDBResult result = kdbOk;
    const TkvcDBResult rc = WithFirstRow(sql, options, [&](TDataSet *q) {
        if (options & kooRecordCount) {
            value = q->RecordCount();
        } else if (options & kooCountMax) {
            // The statement must give a count first and a maximum second. A row of 5 and 17 sets
            // the value to 17; a row of 0 and null gives kdbCountZero and leaves the value alone,
            // so an empty table is not taken for a maximum of 0.
            if (q->Fields()->Fields(0)->AsInteger() == 0)
                result = kdbCountZero;
            else
                value = q->Fields()->Fields(1)->AsInteger();
        } else {
            value = q->Fields()->Fields(0)->AsInteger();
        }
    });
    // A failed open takes precedence; the count's own result matters only once the query has run.
    return rc != kdbOk ? rc : result;
}

TkvcDBResult TADODBComponents::GetSQLFloat(const QString &sql, double &value, TkvcOpenOptions options)
{
    return WithFirstRow(sql, options, [&](TDataSet *q) { value = q->Fields()->Fields(0)->AsFloat(); });
}

TkvcDBResult TADODBComponents::GetSQLDateTime(const QString &sql, TDateTime &value, TkvcOpenOptions options)
{
    bool read = false;
    const TkvcDBResult rc =
        WithFirstRow(sql, options, [&](TDataSet *q) { read = readDateTime(q->Fields()->Fields(0), value); });
    // Success needs a readable date as well as an opened query: a null field or text that cannot
    // be parsed also gives kdbFailed.
    return rc == kdbOk && read ? kdbOk : kdbFailed;
}

TkvcDBResult TADODBComponents::GetPrimaryKey(const QString &tableName, int &key)
{
    TkvcDBFramework *fw = requireFramework(nullptr);
    // A key function installed in the framework replaces the key table altogether; the table is
    // used only when no function is set.
    if (fw->GetPrimaryKeyFunction)
        key = fw->GetPrimaryKeyFunction(tableName);
    else
        key = GetKeySvPrimaryKey(tableName, fw->KeySvTableName(), fw->defaultTableOwner(), nullptr);
    return kdbOk;
}

bool TADODBComponents::GetUsedTables(TDataSet *dataSet, QStringList &list)
{
    // For a table component the command text is the table's name itself, so nothing has to be
    // parsed. Client datasets are not handled here: they give false and leave the list as it was.
    if (auto *table = qobject_cast<TADOTable *>(dataSet)) {
        list = QStringList{table->CommandText()};
        return true;
    }
    if (auto *query = qobject_cast<TADOQuery *>(dataSet))
        return GetUsedTablesFromSQL(query->SQLText(), list);
    return false;
}

// --- applying the changes of client datasets ---------------------------------------------------------

QString SaveFailureReason(const Exception &error)
{
    constexpr int kSqliteFull = 13; // the engine's primary result code of a full disk
    const auto *engine = dynamic_cast<const EJetError *>(&error);
    // The message is searched too, because an exception of another class carries no result code
    // even if a full disk was the cause.
    if ((engine && (engine->ResultCode() & 0xff) == kSqliteFull)
        || error.Message().contains(QLatin1String("database or disk is full")))
        return LangText(QStringLiteral("Kein Platz mehr auf dem Datenträger"),
                        QStringLiteral("No space left on the disk"));
    if (engine) {
        // The engine's own words, without the step and the file they came
        // from and without the statement the writer added after them.
        QString message = error.Message();
        // Turns 'step (database "a.db"): disk I/O error' into 'disk I/O error': the cut skips the
        // four characters of the mark. The opening ' (database "' must come before it, so that a
        // message which merely contains the mark stays whole.
        const qsizetype cut = message.indexOf(QLatin1String("\"): "));
        if (cut >= 0 && message.left(cut).contains(QLatin1String(" (database \"")))
            message = message.mid(cut + 4);
        const qsizetype lineEnd = message.indexOf(QLatin1Char('\n'));
        // A message that begins with a line break is left whole, as cutting there would leave
        // nothing. Trimming removes a carriage return before the break.
        if (lineEnd > 0)
            message = message.left(lineEnd).trimmed();
        return message;
    }
    return error.Message();
}

QString SaveFailureText(const Exception &error)
{
    // The box's caption says "Fehler" already.
    return LangText(QStringLiteral("Das Sichern der Änderungen schlug fehl!"),
                    QStringLiteral("The changes could not be saved!"))
           + QStringLiteral("\r\n") + SaveFailureReason(error);
}

bool TADODBComponents::ExecTransaction(const QList<TDataSet *> &dataSets, quint8 options)
{
    enum TExTransStatus { etNone, etOk, etErr };
    struct Entry
    {
        TClientDataSet *dataSet;
        TExTransStatus status;
    };
    // Every client dataset with a pending change takes part, wherever its
    // current record stands.
    std::vector<Entry> entries;
    // Datasets of other kinds and those without changes are passed over silently, so a list with
    // nothing to save succeeds.
    for (TDataSet *ds : dataSets)
        if (auto *client = qobject_cast<TClientDataSet *>(ds); client && client->ChangeCount() > 0)
            entries.push_back({client, etNone});

    // Names the dataset being applied for the error report. The pointer stays valid because the
    // vector no longer grows once the loop has begun.
    Entry *current = nullptr;
    try {
        for (Entry &entry : entries) {
            current = &entry;
            std::optional<EReconcileError> recorded;
            TReconcileErrorEvent saved = entry.dataSet->OnReconcileError;
            // The dataset's own handler is wrapped: the error is recorded and the action set to
            // abort, and then the former handler is called, which can still change the action. If
            // it is called more than once, the last error is the one kept.
            entry.dataSet->OnReconcileError = [&recorded, saved](TClientDataSet *ds, EReconcileError &error,
                                                                 TUpdateKind kind, TReconcileAction &action) {
                recorded = error;
                action = raAbort;
                if (saved)
                    saved(ds, error, kind, action);
            };
            // Failed until the apply has come back without a failure, also
            // when the apply throws.
            entry.status = etErr;
            int failed = 0;
            {
                // The former handler must be back before this round ends, also after an exception:
                // the temporary one holds a reference to recorded, which is gone by then.
                const auto restore = qScopeGuard([&] { entry.dataSet->OnReconcileError = saved; });
                // No error allowed: a dataset's changes reach the file all together or not at all.
                failed = entry.dataSet->ApplyUpdates(0);
            }
            // The recorded error is preferred for its reason; with a mere count the text is built,
            // such as "3 change(s) of cdsA could not be applied". The throw ends the loop, so
            // later datasets stay etNone with their changes pending while earlier ones remain
            // saved.
            if (recorded || failed > 0) {
                // A change that did not reach the database is a failure, not a success.
                throw recorded ? *recorded
                               : EReconcileError(QStringLiteral("%1 change(s) of %2 could not be applied")
                                                     .arg(failed)
                                                     .arg(entry.dataSet->objectName()));
            }
            entry.status = etOk;
        }
        return true;
    } catch (const Exception &e) {
        // Swallow comes before reraise and before the messages: the caller gets true, no text is
        // shown, and the failed record is not taken back into its edit state here.
        if (options & ketSwallow)
            return true;
        if (options & ketReraise)
            throw;
        if (GetDebugOptions() & doEnable) {
            // In debug mode the framework's handler takes the place of the message box. When it
            // asks for the exception to go on, the clean-up below is skipped and the caller has to
            // deal with the dataset.
            if (HandleFrameworkException(e, current ? current->dataSet->objectName() : QString(),
                                         QStringLiteral("ExecTransaction()"), 0))
                throw;
        } else {
            if (GetDebugOptions() & doWriteLog)
                WriteLog(e.Message(), lcException);
            MessageDlg(SaveFailureText(e), mtError, mbOK);
        }
        // Nothing of a failed dataset reached the file: the record being
        // posted goes back to its insert or edit state with what was typed,
        // so that the view shows only what is stored and nothing is lost.
        for (Entry &entry : entries)
            if (entry.status == etErr && !entry.dataSet->ResumeFailedPost())
                RefreshDataSet(entry.dataSet, 0);
        return false;
    }
}

int TADODBComponents::GetRecordCount(TDataSet *dataSet)
{
    if (!qobject_cast<TCustomADODataSet *>(dataSet) && !qobject_cast<TClientDataSet *>(dataSet))
        programmingFault(QStringLiteral("GetRecordCount expects an ADO dataset"));
    return dataSet->RecordCount();
}

void TADODBComponents::DescribeDataSet(TDataSet *dataSet, QString &text)
{
    // The interface goes first because it tells more: a TmmADOQuery is also a TADOQuery, but here
    // it gives its parameter values along with the statement. The tests below yield the bare text.
    if (auto *described = dynamic_cast<IKvcDataSetDescription *>(dataSet)) {
        described->GetDescription(text);
        return;
    }
    if (auto *client = qobject_cast<TClientDataSet *>(dataSet)) {
        text = client->CommandText();
        return;
    }
    if (auto *query = qobject_cast<TADOQuery *>(dataSet)) {
        text = query->SQLText();
        return;
    }
    if (auto *table = qobject_cast<TADOTable *>(dataSet)) {
        text = table->CommandText();
        return;
    }
    TAbstractDBComponets::DescribeDataSet(dataSet, text);
}

// --- beyond the slots ---------------------------------------------------------------------------------

void TADODBComponents::RunInWriteTransaction(const std::function<void()> &work)
{
    TADOConnection *conn = defaultConnection();
    // Without an open default connection there is nothing to begin a transaction on, so the work
    // runs by itself and a failure in it undoes nothing here.
    if (!conn || !conn->Connected()) {
        work();
        return;
    }
    // At the outermost level this takes the write lock at once (BEGIN IMMEDIATE).
    conn->BeginTrans();
    try {
        work();
    } catch (...) {
        // A rollback that fails as well is swallowed, so that the throw below still raises the
        // work's own exception.
        try {
            conn->RollbackTrans();
        } catch (...) {
            // The original failure is the one to report.
        }
        throw;
    }
    conn->CommitTrans();
}

int TADODBComponents::GetRowsAffected(TDataSet *query)
{
    // A dataset that is not an ADO one, or a null pointer, gives -1, which differs from 0 for a
    // statement that touched no rows.
    auto *ado = qobject_cast<TCustomADODataSet *>(query);
    return ado ? ado->RowsAffected() : -1;
}

// --- unit ---------------------------------------------------------------------------------------------

void mmStdADODBInitialise()
{
    // What is registered is a way to make the services object, not the object itself. The ADO unit
    // table calls this at start-up, after the database layer's units.
    SetDBComponentsClass([] { return std::make_unique<TADODBComponents>(); });
}

void mmStdADODBFinalise()
{
    // The class stays registered and the services object lives until the program ends.
}
