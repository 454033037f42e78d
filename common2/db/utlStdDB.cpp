/*
 * Supplies the framework's data access helpers by building SQL text and passing it, with
 * translated options, to the services object or to a framework hook. Callers' count and scalar
 * options are first turned into open options, which decide how a failure is shown, swallowed or
 * raised. Queries asked for without gqoNew share the framework's default query, so opening one
 * closes the rows the previous user left there. Key drawing runs its read and its write inside one
 * write transaction. The dataset helpers at the end act on the current row, so the key or bookmark
 * has to be taken before a dataset is closed.
 */
#include "common2/db/utlStdDB.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlKvcQueryState.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/ADODB.h"
#include "platform/win/MessageBoxService.h"
#include <QScopeGuard>

#include <algorithm>
#include <optional>

namespace {

// The exception routine's flags (HandleFrameworkException).
constexpr int kExceptSilent = 0x01;

TkvcDBFramework *dbFrameworkOf(QObject *context)
{
    // Yields nullptr when the lookup fails, so callers test the result before they read a hook
    // from it.
    TkvcDBFramework *fw = nullptr;
    if (!GetKvcDBFramework(fw, context))
        return nullptr;
    return fw;
}

TAbstractDBComponets *servicesOf(QObject *context)
{
    return GetDBComponents(context);
}

// A text literal of SQL: apostrophes doubled, as the dialects other than the
// backslash-escaping ones want it; the dialect's string hook decides when set.
QString textLiteral(const QString &value, QObject *context)
{
    return SQLStr(value, true, context);
}

// The literal of a field's current value after its type.
QString fieldValueLiteral(TField *field)
{
    // CountRecords and GetSQLString answer a null field before they get here, since a comparison
    // with NULL would match no row.
    if (!field || field->IsNull())
        return QStringLiteral("NULL");
    const TFieldType type = field->DataType();
    if (IsIntegerFieldType(type))
        return QString::number(field->AsLargeInt());
    if (type == ftBoolean)
        return field->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
    if (IsFloatFieldType(type))
        return QString::number(field->AsFloat(), 'g', 15); // never the locale's separator
    // A pure date is picked out ahead of the wider date test so that it goes through DateToStrDB
    // and not DateTimeToStrDB.
    if (type == ftDate)
        return DateToStrDB(true, field->DataSet(), field->AsDateTime());
    if (IsDateFieldType(type))
        return DateTimeToStrDB(true, field->DataSet(), field->AsDateTime());
    // The three memo types are let through because their content is text and can be quoted below;
    // other blobs have no literal form here and raise.
    if (IsBlobFieldType(type) && !(type == ftMemo || type == ftWideMemo || type == ftFmtMemo))
        throw EDatabaseError(QStringLiteral("A blob field cannot be compared in SQL: %1").arg(field->FieldName()));
    return textLiteral(field->AsString(), field->DataSet());
}

// Finds `word` in `text` bounded at both ends by the text's start or end or by
// a blank, BEL, apostrophe, double quote, "!", CR, LF or TAB; -1 when absent.
int findWord(const QString &text, const QString &word, int from = 0)
{
    // Commas and brackets are not bounds, so a word that touches one is not found.
    auto isBound = [](QChar c) {
        switch (c.unicode()) {
        case ' ':
        case 7:
        case '\'':
        case '"':
        case '!':
        case '\r':
        case '\n':
        case '\t': return true;
        default: return false;
        }
    };
    // Goes on one character after a rejected hit, so a word embedded in a longer one is skipped:
    // in "xfrom a from b" the hit at 1 fails and the one at 8 is returned.
    for (int pos = text.indexOf(word, from); pos >= 0; pos = text.indexOf(word, pos + 1)) {
        const int end = pos + word.size();
        // The tests against the start and the end come first in each pair, which keeps at() from
        // being called with an index outside the text.
        if ((pos == 0 || isBound(text.at(pos - 1))) && (end >= text.size() || isBound(text.at(end))))
            return pos;
    }
    return -1;
}

// Runs a statement on a new query and answers the rows it changed. Failures raise.
int execCounted(const QString &sql, TSQLStringType kind, QObject *context)
{
    TAbstractDBComponets *services = servicesOf(context);
    TDataSet *query = nullptr;
    GetStdQuery(query, gqoNew, nullptr, context);
    if (!query)
        throw EDatabaseError(QStringLiteral("No query can be made for: %1").arg(sql));
    // Set up after the null test, so there is a query to free on the normal return and when a call
    // below raises.
    const auto freeQuery = qScopeGuard([&] { services->FreeQuery(query); });
    QString text = sql;
    services->SetSQLEx(query, kind, text, TkvcOpenOptions());
    // With kooReraise a database error is meant to arrive with its own message; the test below
    // covers results that come back as a code instead.
    const TkvcDBResult rc = services->ExecQuery(query, kooReraise);
    if (rc != kdbOk)
        throw EDatabaseError(QStringLiteral("Statement failed: %1").arg(sql));
    // The count is read before the guard frees the query, as the return value is computed before
    // locals are destroyed.
    return services->GetRowsAffected(query);
}

// The existence test of MakeUniqueValue: True with `exists` set when the test
// ran, False when it failed (the failure has been reported).
bool existsRow(const QString &fromText, QObject *context, bool &exists)
{
    // cnoReraise matters here: without it CountRecords answers 0 for a failed query, and
    // MakeUniqueValue would take a value as free although nothing had been tested.
    int count = 0;
    try {
        count = CountRecords(fromText, TkvcCountOptions(cnoExists | cnoReraise), QString(), context, nullptr);
    } catch (const Exception &e) {
        // The exception routine decides whether the failure travels on. If not, `exists` stays
        // untouched and False stops the search.
        if (HandleFrameworkException(e, fromText, QString(), 0))
            throw;
        return false;
    }
    exists = count != 0;
    return true;
}

} // namespace

// --- option conversion ----------------------------------------------------------------

TkvcOpenOptions CountOptionsToOpenOptions(TkvcCountOptions options)
{
    // cnoTextHasFrom and cnoExists have no counterpart here because they shape the SQL text in
    // CountRecords, not the way it is run.
    TkvcOpenOptions o;
    if (options & cnoRecordCount)
        o |= kooRecordCount;
    if (options & cnoReraise)
        o |= kooReraise;
    if (options & cnoSilent)
        o |= kooSilent;
    if (options & cnoRawExec)
        o |= kooRawExec;
    if (options & cnoShowAndReraise)
        o |= kooShowAndReraise;
    if (options & cnoShowAndAbort)
        o |= kooShowAndAbort;
    return o;
}

// The bits have to be translated one by one, because the option sets number them differently:
// reraise is bit 2 here but bit 3 among the count options. A cast from one set to the other would
// change the meaning.
TkvcOpenOptions ScalarOptionsToOpenOptions(TkvcScalarOptions options)
{
    TkvcOpenOptions o;
    if (options & scoEnableMore)
        o |= kooEnableMore;
    if (options & scoReraise)
        o |= kooReraise;
    if (options & scoSilent)
        o |= kooSilent;
    if (options & scoRawExec)
        o |= kooRawExec;
    if (options & scoShowAndReraise)
        o |= kooShowAndReraise;
    if (options & scoShowAndAbort)
        o |= kooShowAndAbort;
    return o;
}

// Flags add up when several options are set. The two show options differ in the way out they leave
// open: kooShowAndReraise disables abort, kooShowAndAbort disables reraise.
int OpenOptionsToExceptFlags(TkvcOpenOptions options)
{
    int flags = 0;
    if (options & kooSilent)
        flags |= kExceptSilent;
    if (options & kooReraise)
        flags |= hfeReraiseAfterBox;
    if (options & kooShowAndReraise)
        flags |= hfeShowPlatformBox | hfeReraiseAfterBox | hfeDisableContinue | hfeDisableAbort | hfeDisableHalt;
    if (options & kooShowAndAbort)
        flags |= hfeShowPlatformBox | hfeReraiseAfterBox | hfeDisableContinue | hfeDisableReraise | hfeDisableHalt;
    return flags;
}

// --- opening and executing ---------------------------------------------------------------

bool GetStdQuery(TDataSet *&dataSet, TGetQueryOptions options, QObject *owner, QObject *context)
{
    // Cleared first, so each False return leaves the caller with nullptr and not a stale pointer.
    dataSet = nullptr;
    TkvcDBFramework *fw = dbFrameworkOf(context);
    if (!fw)
        return false;
    if (fw->GetStdQueryFunction) {
        QObject *supplied = nullptr;
        // A hook that answers True has the last word: if what it supplied is not a TDataSet, the
        // cast gives nullptr and the routine fails without trying the default query.
        if (fw->GetStdQueryFunction(supplied, options, owner)) {
            dataSet = qobject_cast<TDataSet *>(supplied);
            return dataSet != nullptr;
        }
    }
    if (options & gqoNew) {
        QObject *queryOwner = owner;
        if (!queryOwner && fw->defaultQuery())
            queryOwner = fw->defaultQuery()->parent();
        dataSet = servicesOf(context)->CreateQuery(queryOwner, options);
    } else {
        // The shared query is closed before it is handed out, so a caller must finish reading its
        // rows before anything else asks for the shared query.
        dataSet = qobject_cast<TDataSet *>(fw->defaultQuery());
        if (dataSet)
            dataSet->Close();
    }
    return dataSet != nullptr;
}

bool CreateTableDataSet(TDataSet *&dataSet, const QString &tableName, QObject *owner, QObject *context)
{
    dataSet = servicesOf(context)->CreateTable(tableName, owner);
    return dataSet != nullptr;
}

// The dataset itself serves as the context for finding the framework. A hook that answers False
// passes the job on to the services object.
bool AssignSQL(TDataSet *dataSet, TSQLStringType kind, const QString &sql, TkvcOpenOptions rewriteFlags)
{
    if (TkvcDBFramework *fw = dbFrameworkOf(dataSet); fw && fw->AssignSQLFunction)
        if (fw->AssignSQLFunction(dataSet, kind, sql))
            return true;
    QString text = sql;
    return servicesOf(dataSet)->SetSQLEx(dataSet, kind, text, rewriteFlags);
}

// To be called inside a catch block, where the caller answers True with a bare throw. The order of
// the tests sets the priority: kooSilent together with kooReraise swallows the failure, and
// neither option reaches the exception routine. kooShowAndReraise raises again whatever that
// routine answers.
bool OpenFailureRaises(const Exception &e, const QString &context, TkvcOpenOptions options)
{
    if (options & kooSilent)
        return false;
    if (options & kooReraise)
        return true;
    const bool again = HandleFrameworkException(e, context, QString(), OpenOptionsToExceptFlags(options));
    return again || (options & kooShowAndReraise);
}

// False covers three cases: no query available, a failure that was not raised, and an empty
// result. A caller that must tell them apart needs an option that raises.
bool OpenStdQuery(const QString &sql, TkvcOpenOptions options, QObject *context)
{
    TDataSet *query = nullptr;
    GetStdQuery(query, TGetQueryOptions(), nullptr, context);
    if (!query)
        return false;
    try {
        AssignSQL(query, (options & kooRawExec) ? sqlRawExec : sqlSelect, sql, options);
        query->Open();
        return !query->IsEmpty();
    } catch (const Exception &e) {
        if (OpenFailureRaises(e, sql, options))
            throw;
        return false;
    }
}

bool OpenNewQuery(TDataSet *&dataSet, QObject *ownerForm, const QString &sql, QObject *context, TkvcOpenOptions options)
{
    GetStdQuery(dataSet, gqoNew, ownerForm, context);
    if (!dataSet)
        return false;
    TAbstractDBComponets *services = servicesOf(context);
    try {
        // The options do not reach the rewriting of the statement here; they count only if opening
        // fails.
        AssignSQL(dataSet, sqlSelect, sql, TkvcOpenOptions());
        dataSet->Open();
    } catch (const Exception &e) {
        // The query is freed and the pointer cleared before the decision to raise, so an exception
        // leaves the caller nothing to free.
        services->FreeQuery(dataSet);
        dataSet = nullptr;
        if (OpenFailureRaises(e, sql, options))
            throw;
        return false;
    }
    if (!dataSet->IsEmpty())
        return true;
    // An empty result is released at once, so the caller owns a query exactly when True is
    // returned.
    services->FreeQuery(dataSet);
    dataSet = nullptr;
    return false;
}

TkvcDBResult OpenDataSet(TDataSet *dataSet, TkvcOpenOptions options)
{
    if (!dataSet)
        return kdbFailed;
    if (dataSet->Active()) {
        // A dataset that is already open counts as success and keeps its rows and position.
        // kooCloseBefore forces a fresh read.
        if (!(options & kooCloseBefore))
            return kdbOk;
        dataSet->Close();
    }
    if (TkvcDBFramework *fw = dbFrameworkOf(dataSet); fw && fw->OpenDataSetFunction)
        if (fw->OpenDataSetFunction(dataSet, options))
            return kdbOk;
    return servicesOf(dataSet)->OpenDataSet(dataSet, options);
}

bool GetMaxValue(const QString &expression, const QString &fromText, int &value, QObject *context,
                 TkvcCountOptions options)
{
    // The expression is inserted as written, so the aggregate has to be part of it: "max(id)" over
    // "orders" gives SELECT count( * ) AS x1f4countRow,max(id) AS x1f4maxRow FROM orders. The
    // count in front tells an empty table, whose maximum is NULL, from one with a real maximum.
    const QString sql = QStringLiteral("SELECT count( * ) AS x1f4countRow,") + expression
                        + QStringLiteral(" AS x1f4maxRow FROM ") + fromText;
    // Works on a copy so that the caller's value survives a failure or an empty table.
    int v = value;
    const TkvcDBResult rc =
        servicesOf(context)->GetSQLInteger(sql, v, CountOptionsToOpenOptions(options) | kooCountMax);
    if (rc != kdbOk)
        return false;
    value = v;
    return true;
}

int CountRecords(const QString &fromText, TkvcCountOptions options, const QString &distinctColumn, QObject *context,
                 TField *valueField)
{
    // A comparison with NULL matches no row, so the answer is known without a query.
    if (valueField && valueField->IsNull())
        return 0;

    QString fromPart;
    // What stands before FROM is dropped: "SELECT a FROM t" becomes "FROM t". The word must be all
    // upper or all lower case and followed by a blank; the upper-case form is looked for first.
    if (options & cnoTextHasFrom) {
        int pos = fromText.indexOf(QLatin1String("FROM "));
        if (pos < 0)
            pos = fromText.indexOf(QLatin1String("from "));
        if (pos >= 0)
            fromPart = fromText.mid(pos);
    } else {
        fromPart = QStringLiteral(" FROM ") + fromText;
    }
    // The caller's text has to end where the literal belongs: "t WHERE id=" with an integer field
    // holding 7 ends as " FROM t WHERE id= 7".
    if (valueField)
        fromPart += QLatin1Char(' ') + fieldValueLiteral(valueField);

    TkvcOpenOptions openOptions = CountOptionsToOpenOptions(options);
    QString sql;
    // Each dialect has its own way to stop at the first match. Some statements answer 1 or 0,
    // others return a row holding 1 or no row at all, which leaves the 0 set below. The distinct
    // column plays no part once such a statement is built.
    if (options & cnoExists) {
        switch (GetDatabaseVendor(context)) {
        case dvOracle:
        case dvOracle8:
            sql = QStringLiteral("SELECT CASE WHEN (EXISTS (SELECT * ") + fromPart
                  + QStringLiteral(")) THEN 1 ELSE 0 END L FROM DUAL");
            openOptions |= kooRawExec;
            break;
        case dvMSSQL:
        case dvMSJet: sql = QStringLiteral("SELECT TOP 1 1 ") + fromPart; break;
        case dvDB2: sql = QStringLiteral("SELECT 1 ") + fromPart + QStringLiteral(" FETCH FIRST ROW ONLY"); break;
        case dvMySQL: sql = QStringLiteral("SELECT 1 ") + fromPart + QStringLiteral(" LIMIT 1"); break;
        case dvInterBase:
        case dvSAP: break; // no existence statement: counted below
        case dvSybase:
        case dvPervasive:
        case dvParadox:
        case dvABAP:
            sql = QStringLiteral("SELECT IF (EXISTS (SELECT * ") + fromPart + QStringLiteral(")) THEN 1 ELSE 0 ENDIF");
            break;
        }
    }
    // Reached for plain counts and for vendors without an existence statement. For those,
    // cnoExists yields the full count, so callers should compare with 0, as existsRow does, and
    // not with 1.
    if (sql.isEmpty()) {
        if (!distinctColumn.isEmpty()) {
            // This statement returns the distinct values themselves, so kooRecordCount asks for
            // the number of rows instead of the value in the first one.
            sql = QStringLiteral("SELECT DISTINCT ") + distinctColumn + QLatin1Char(' ') + fromPart;
            openOptions |= kooRecordCount;
        } else {
            sql = QStringLiteral("SELECT count(*) AS L ") + fromPart;
        }
    }
    // A failure that is not raised looks the same as no rows; pass cnoReraise where the difference
    // matters.
    int value = 0;
    if (servicesOf(context)->GetSQLInteger(sql, value, openOptions) != kdbOk)
        return 0;
    return value;
}

bool GetSQLInteger(const QString &sql, int &value, TkvcScalarOptions options, QObject *context)
{
    return servicesOf(context)->GetSQLInteger(sql, value, ScalarOptionsToOpenOptions(options)) == kdbOk;
}

int GetSQLIntegerDef(const QString &sql, TkvcScalarOptions options, QObject *context)
{
    int value = 0;
    if (!GetSQLInteger(sql, value, options, context))
        return 0;
    return value;
}

bool GetSQLString(const QString &sql, QString &value, TkvcScalarOptions options, QObject *context, TField *valueField)
{
    QString text = sql;
    if (valueField) {
        // A null field needs no query: the text is emptied and the call counts as a success.
        if (valueField->IsNull()) {
            value.clear();
            return true;
        }
        // The literal follows directly, without the blank CountRecords inserts, so the statement
        // must end in its operator or a blank.
        text += fieldValueLiteral(valueField);
    }
    return servicesOf(context)->GetSQLString(text, value, ScalarOptionsToOpenOptions(options)) == kdbOk;
}

// A failure that is not raised and an empty value both come back as an empty string.
QString GetSQLStringDef(const QString &sql, TField *valueField, QObject *context)
{
    QString value;
    if (!GetSQLString(sql, value, scoEnableMore, context, valueField))
        return QString();
    return value;
}

// Takes no context and therefore runs on the program's default services; ExecSQLEx is the one to
// use for another connection.
bool ExecSQL(const QString &sql, TSQLStringType kind)
{
    return GetDefaultDBComponents()->ExecSQLText(sql, kind, TkvcOpenOptions()) == kdbOk;
}

TkvcDBResult ExecSQLEx(const QString &sql, TSQLStringType kind, TkvcOpenOptions options, QObject *context)
{
    return servicesOf(context)->ExecSQLText(sql, kind, options);
}

int GetRecordCount(TDataSet *dataSet)
{
    return servicesOf(dataSet)->GetRecordCount(dataSet);
}

bool ExecTransaction(const QList<TDataSet *> &dataSets, quint8 flags)
{
    // The copy keeps the list stable if the caller's own list changes while the transaction runs.
    const QList<TDataSet *> copy = dataSets;
    // The first dataset's services run the whole list, so the datasets should belong to the same
    // connection. An empty list falls back to the program's services.
    return servicesOf(copy.isEmpty() ? nullptr : copy.first())->ExecTransaction(copy, flags);
}

bool AssignParam(TDataSet *dataSet, const QString &name, const QVariant &value, TFieldType dataType)
{
    // Unlike in AssignSQL, the hook's answer is final: False does not fall back to the services,
    // and the data type is not passed on. The hook gets a copy, so the caller's value cannot
    // change.
    if (TkvcDBFramework *fw = dbFrameworkOf(dataSet); fw && fw->AssignParamFunction) {
        QVariant v = value;
        return fw->AssignParamFunction(dataSet, name, v);
    }
    return servicesOf(dataSet)->SetParam(dataSet, name, value, dataType);
}

int GetPrimaryKey(const QString &tableName, QObject *context)
{
    int key = 0;
    if (servicesOf(context)->GetPrimaryKey(tableName, key) != kdbOk)
        throw Exception(QStringLiteral("Cannot get primary key for ") + tableName);
    return key;
}

int GetKeySvPrimaryKey(const QString &tableName, const QString &keyTableName, const QString &owner, QObject *context)
{
    // Built once because the catch block below recognises this routine's own failures by comparing
    // with exactly this text.
    const QString failure = QStringLiteral("Cannot get primary key for ") + tableName;
    TkvcDBFramework *fw = dbFrameworkOf(context);
    if (!fw)
        throw Exception(failure);

    // The key table is addressed by the bare name in lower case: "DBO.Orders" with owner "dbo"
    // becomes "orders". Without this, two spellings of one table would look for different rows and
    // could draw the same key.
    QString bare = tableName;
    if (!owner.isEmpty() && bare.startsWith(owner + QLatin1Char('.'), Qt::CaseInsensitive))
        bare = bare.mid(owner.size() + 1);
    bare = bare.toLower();
    const QString nameLiteral = textLiteral(bare, context);

    TAbstractDBComponets *services = servicesOf(context);
    int key = 0;
    // The read and the write of the key table run in one write transaction
    // taken at once: another program drawing at the same moment waits for it.
    auto draw = [&] {
        int n = 0;
        // maxid holds the last key handed out: with 41 stored, 42 is written back and returned.
        // kooReraise makes a real failure an exception, so that a result other than kdbOk can be
        // read as "no row yet".
        const TkvcDBResult rc = services->GetSQLInteger(QStringLiteral("SELECT maxid FROM ") + keyTableName
                                                            + QStringLiteral(" WHERE table_name=") + nameLiteral,
                                                        n, kooReraise);
        if (rc == kdbOk) {
            const int next = n + 1;
            const int rows =
                execCounted(QStringLiteral("UPDATE ") + keyTableName + QStringLiteral(" SET maxid=")
                                + QString::number(next) + QStringLiteral(" WHERE table_name=") + nameLiteral,
                            sqlUpdateExec, context);
            // Exactly one row must change. None means the row was not there to update, several
            // mean duplicate entries for the table; either way the draw stops without a key.
            if (rows != 1)
                throw Exception(failure);
            key = next;
            return;
        }
        // No row yet: the table's largest key, plus one.
        if (!fw->getPKColsFunction)
            throw Exception(failure);
        // The first draw needs a key of exactly one column, since a composite key has no single
        // largest value to continue from.
        QStringList columns;
        if (!fw->getPKColsFunction(tableName, columns) || columns.size() != 1)
            throw Exception(failure);
        // The owner is put in front only when the name has none: "Orders" with owner "dbo" is read
        // as "dbo.Orders".
        QString qualified = tableName;
        if (!qualified.contains(QLatin1Char('.')) && !owner.isEmpty())
            qualified = owner + QLatin1Char('.') + tableName;
        int m = 0;
        const TkvcDBResult maxRc =
            services->GetSQLInteger(QStringLiteral("SELECT count( * ) AS x1f4countRow,max(") + columns.first()
                                        + QStringLiteral(") AS x1f4maxRow FROM ") + qualified,
                                    m, TkvcOpenOptions(kooCountMax | kooReraise));
        // A largest key of 57 gives 58, and a table without rows starts at 1. Any other result
        // ends the draw, because a guessed start could collide with existing rows.
        int next;
        if (maxRc == kdbOk)
            next = m + 1;
        else if (maxRc == kdbCountZero)
            next = 1;
        else
            throw Exception(failure);
        // Stores the key being handed out now, so the next draw finds 58 and takes 59.
        const int rows =
            execCounted(QStringLiteral("INSERT INTO ") + keyTableName + QStringLiteral(" (table_name,maxid) VALUES (")
                            + nameLiteral + QLatin1Char(',') + QString::number(next) + QLatin1Char(')'),
                        sqlInsertExec, context);
        if (rows != 1)
            throw Exception(failure);
        key = next;
    };
    // The order of the handlers matters: an EAbort must pass unchanged and so is caught before the
    // general Exception. The routine's own failure is passed on as it is, as wrapping it would
    // repeat the text.
    try {
        services->RunInWriteTransaction(draw);
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        // A failed query is a failure of the draw, with its cause.
        if (e.Message() == failure)
            throw;
        throw Exception(failure + QStringLiteral("\r\n") + e.Message());
    }
    // Zero stands for "no key drawn", so it is refused as a key too, for instance when the stored
    // maxid is -1.
    if (key == 0)
        throw Exception(failure);
    return key;
}

void InitConnection(QObject *connection, const QString &defaultConnectionText)
{
    QString customer;
    GetCustomer(customer);
    // An empty default text is passed as a null pointer, which lets the services tell "none given"
    // from a text.
    servicesOf(connection)
        ->ConfigureConnection(connection, defaultConnectionText.isEmpty() ? nullptr : &defaultConnectionText, customer);
}

void InitConnectionForCustomer(QObject *connection, const QString &customer)
{
    servicesOf(connection)->ConfigureConnection(connection, nullptr, customer);
}

bool InitDatabase(QObject *connection, TkvcOpenOptions options)
{
    // The connection must exist and still be closed; both breaches raise EAssertionFailed before
    // any hook has run.
    auto *conn = qobject_cast<TADOConnection *>(connection);
    if (!conn)
        throw EAssertionFailed(QStringLiteral("InitDatabase(...)\r\nNo connection (utlStdDB)"));
    if (conn->Connected())
        throw EAssertionFailed(QStringLiteral("InitDatabase(...)\r\nDatabase is just connected (utlStdDB)"));
    TkvcDBFramework *fw = dbFrameworkOf(connection);
    // The order is before-hook, connect, after-hook, and the services connect only if the connect
    // hook is absent or answers False. Without a framework no attempt is made.
    if (fw) {
        if (FrameworkGlobals.BeforeConnectProc)
            FrameworkGlobals.BeforeConnectProc(fw);
        const bool connectedByHook = FrameworkGlobals.ConnectProc && FrameworkGlobals.ConnectProc(fw);
        if (!connectedByHook)
            servicesOf(connection)->Connect(connection, options, fw->DatabaseLoginMethod());
        if (FrameworkGlobals.AfterConnectProc)
            FrameworkGlobals.AfterConnectProc(fw);
    }
    // Answers the connection's actual state, not what a hook reported.
    return conn->Connected();
}

// --- dataset routines -----------------------------------------------------------------------

bool HasCurrentRecord(TDataSet *dataSet)
{
    if (!dataSet)
        return false;
    if (dataSet->Active() && !dataSet->IsEmpty())
        return true;
    // A dataset that is closed or empty can still count as having a record if it implements
    // IKvcQueryState and reports this state bit.
    if (auto *state = dynamic_cast<IKvcQueryState *>(dataSet))
        return (state->GetOperationState() & 0x400000u) != 0;
    return false;
}

bool GetKeyValues(TDataSet *dataSet, QString &names, QVariant &values)
{
    if (!HasCurrentRecord(dataSet))
        return false;
    std::vector<TField *> keyFields;
    // Fields flagged as key win. The framework's key columns for the tables used are asked for
    // only if no field carries the flag.
    for (TField *field : *dataSet->Fields())
        if (field->ProviderFlags() & pfInKey)
            keyFields.push_back(field);
    if (keyFields.empty()) {
        TkvcDBFramework *fw = dbFrameworkOf(dataSet);
        if (fw && fw->getPKColsFunction) {
            QStringList tables;
            if (servicesOf(dataSet)->GetUsedTables(dataSet, tables)) {
                for (const QString &table : std::as_const(tables)) {
                    QStringList columns;
                    if (!fw->getPKColsFunction(table, columns))
                        continue;
                    // Two joined tables may both name a key column "id", which finds the same
                    // field twice; the check keeps it in the list once. Columns the query does not
                    // select are passed over.
                    for (const QString &column : std::as_const(columns))
                        if (TField *field = dataSet->FindField(column))
                            if (std::find(keyFields.begin(), keyFields.end(), field) == keyFields.end())
                                keyFields.push_back(field);
                }
            }
        }
    }
    if (keyFields.empty())
        return false;
    QStringList nameList;
    QVariantList valueList;
    for (TField *field : keyFields) {
        nameList << field->FieldName();
        valueList << field->AsVariant();
    }
    // Names and values run in the same order, in the form Locate takes: "id;pos" goes with the
    // list 7, 2, while a single key "id" goes with the bare value 7.
    names = nameList.join(QLatin1Char(';'));
    values = valueList.size() == 1 ? valueList.first() : QVariant(valueList);
    return true;
}

void RefreshDataSet(TDataSet *dataSet, int flags)
{
    if (!dataSet)
        return;
    // The optional lets a flag decide whether the guard exists while its lifetime spans the
    // routine. Guards end in reverse order, so controls are enabled before the hourglass goes,
    // also when reopening raises.
    std::optional<QScopeGuard<std::function<void()>>> hourglass;
    if (flags & rdsShowHourglass) {
        ShowHourglass();
        hourglass.emplace([] { HideHourglass(); });
    }
    std::optional<QScopeGuard<std::function<void()>>> controls;
    if (!(flags & rdsKeepControls)) {
        dataSet->DisableControls();
        // Enabled again whatever happens while reopening.
        controls.emplace([dataSet] { dataSet->EnableControls(); });
    }
    // Bookmark and key values have to be taken before Close, while there is still a current row to
    // read them from.
    TBookmark bookmark;
    if (flags & rdsKeepBookmark)
        bookmark = dataSet->GetBookmark();
    QString keyNames;
    QVariant keyValues;
    const bool haveKey = (flags & rdsRelocateByKey) && GetKeyValues(dataSet, keyNames, keyValues);

    dataSet->Close();
    dataSet->Open();

    if (!bookmark.isEmpty()) {
        try {
            dataSet->GotoBookmark(bookmark);
        } catch (const Exception &) {
            // The record is gone: the dataset stays on its first row.
        }
        dataSet->FreeBookmark(bookmark);
    }
    // Runs after the bookmark, so the key decides the final row when both flags are set and the
    // record is found. With neither flag the dataset stays where Open left it.
    if (haveKey)
        dataSet->Locate(keyNames, keyValues, 0);
}

// True means that this call started the edit, so the caller can tell whether ending it is its own
// job. An edit already under way is left alone.
bool EditIfBrowsing(TDataSet *dataSet)
{
    if (!dataSet || dataSet->State() == dsEdit || dataSet->State() == dsInsert)
        return false;
    dataSet->Edit();
    return true;
}

bool PostIfEditing(TDataSet *dataSet)
{
    if (!dataSet || (dataSet->State() != dsEdit && dataSet->State() != dsInsert))
        return false;
    dataSet->Post();
    return true;
}

QString GetFillOutFieldMessage()
{
    // Both wordings must keep the %s, which CheckRequiredField replaces with the field's name.
    return LangText(QStringLiteral("Im Feld \"%s\" muß ein Eintrag gemacht werden!"),
                    QStringLiteral("Please fill out the field  \"%s\""));
}

bool CheckRequiredField(TField *field, const QString &displayName)
{
    if (!field)
        return false;
    // An empty text counts as missing for string fields; for other types only null does, so a 0 in
    // a number field is a valid entry.
    const bool filled = !field->IsNull() && (!IsStringFieldType(field->DataType()) || !field->AsString().isEmpty());
    if (filled)
        return false;
    QString text = GetFillOutFieldMessage();
    text.replace(QLatin1String("%s"), displayName.isEmpty() ? field->DisplayLabel() : displayName);
    MessageDlg(text, mtError, mbOK);
    return true;
}

void SetFloatDisplayFormats(TDataSet *dataSet, int decimals)
{
    if (!dataSet)
        return;
    // Two decimals give "#.##". A negative count or one above 16 falls back to 17 places.
    auto pattern = [](int count) {
        if (count < 0 || count > 16)
            count = 17;
        return QStringLiteral("#.") + QString(count, QLatin1Char('#'));
    };
    for (TField *field : *dataSet->Fields()) {
        auto *floatField = qobject_cast<TFloatField *>(field);
        // A field that already has its own display format keeps it.
        if (!floatField || !floatField->DisplayFormat().isEmpty())
            continue;
        // A negative argument means that each field's own precision sets the number of places.
        floatField->SetDisplayFormat(pattern(decimals < 0 ? floatField->Precision() : decimals));
    }
}

void DataSetColumnToText(TDataSet *dataSet, int joinFlags, const QString &separator, QString &text,
                         const QString &columnName, const TColumnTextFilter &filter)
{
    text.clear();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    // Without a column name, or with one the dataset lacks, the loop takes the first field.
    TField *column = columnName.isEmpty() ? nullptr : dataSet->FindField(columnName);
    QStringList items;
    // Walks the dataset to its end and does not return to the former row, so callers that need the
    // position must save it.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        // With a filter given, it alone supplies the texts and the column name has no effect.
        if (filter) {
            QString item;
            if (filter(dataSet, item))
                items << item;
            continue;
        }
        if (column)
            items << column->AsString();
        else if (dataSet->FieldCount() > 0)
            items << dataSet->Fields()->Fields(0)->AsString();
    }
    // Sorting has to come before joining; the flags are then passed on whole.
    if (joinFlags & 4)
        items.sort();
    JoinStringList(items, joinFlags, separator, text);
}

void SQLColumnToText(const QString &sql, int joinFlags, const QString &separator, QString &text,
                     const TColumnTextFilter &filter)
{
    text.clear();
    TDataSet *query = nullptr;
    GetStdQuery(query, TGetQueryOptions(), nullptr, nullptr);
    if (!query)
        return;
    // The query is closed but not freed, because it was asked for without gqoNew and is shared.
    // The guard also covers a failing Open, whose exception goes on to the caller.
    const auto closeQuery = qScopeGuard([query] { query->Close(); });
    AssignSQL(query, sqlSelect, sql);
    query->Open();
    DataSetColumnToText(query, joinFlags, separator, text, QString(), filter);
}

void SplitTableName(const QString &qualifiedName, QString &owner, QString &table)
{
    // Splits at the first dot, so "a.b.c" gives owner "a" and table "b.c". A name without a dot
    // gets the framework's default owner, or an empty one when there is no framework.
    const int dot = qualifiedName.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        owner = qualifiedName.left(dot);
        table = qualifiedName.mid(dot + 1);
        return;
    }
    TkvcDBFramework *fw = dbFrameworkOf(nullptr);
    owner = fw ? fw->defaultTableOwner() : QString();
    table = qualifiedName;
}

bool GetUsedTablesFromSQL(const QString &sql, QStringList &list)
{
    list.clear();
    // The lower-case copy serves the search alone; names are cut from the original text and keep
    // their case.
    const QString lower = sql.toLower();
    const int from = findWord(lower, QStringLiteral("from"));
    if (from < 0)
        return false;
    const int start = from + 4;
    // The list ends at "where", else at "order", else at the end of the text. A "group by" needs
    // no stop, since only the first word of each item is kept.
    int end = findWord(lower, QStringLiteral("where"), start);
    if (end < 0)
        end = findWord(lower, QStringLiteral("order"), start);
    if (end < 0)
        end = sql.size();
    const QStringList items = sql.mid(start, end - start).split(QLatin1Char(','));
    auto endsWord = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
               || c.unicode() == 7;
    };
    // Takes the first word of each item and drops the alias: "Orders o, dbo.Items i" gives
    // "Orders" and "dbo.Items".
    for (const QString &item : items) {
        int i = 0;
        while (i < item.size() && endsWord(item.at(i)))
            ++i;
        int j = i;
        while (j < item.size() && !endsWord(item.at(j)))
            ++j;
        const QString name = item.mid(i, j - i);
        if (!name.isEmpty())
            list << name;
    }
    return true;
}

bool MakeUniqueValue(const QString &pattern, QString &value, const QString &suffix, int maxLength)
{
    // Every candidate costs a query; a column that has run out of values must
    // not keep the program asking for ever.
    constexpr int kMaxTries = 1000;
    QString current = value;
    bool firstPass = true;
    for (int tries = 0; tries < kMaxTries; ++tries) {
        // Apostrophes are doubled in a copy for the SQL text, so the value handed back keeps them
        // single: O'Brien is tested as O''Brien.
        QString escaped = current;
        escaped.replace(QLatin1String("'"), QLatin1String("''"));
        QString fromText = pattern;
        fromText.replace(QLatin1String("%s"), escaped);
        // Preset to taken, so that a value counts as free only after a test has said so.
        bool exists = true;
        if (!existsRow(fromText, nullptr, exists))
            return false;
        // The first candidate is the caller's own value, which comes back unchanged if it is free.
        if (!exists) {
            value = current;
            return true;
        }
        if (firstPass) {
            firstPass = false;
            // The suffix is added once, after the first clash, and only if the result stays
            // shorter than maxLength: "Plan" with "_1" has 6 characters and passes a limit of 10,
            // but not one of 6.
            if (current.size() + suffix.size() < maxLength)
                current += suffix;
        }
        // Also runs in the pass that added the suffix. When the number cannot be raised, the text
        // is cut to its first two characters and the search goes on from there, within the same
        // limit of tries.
        if (!IncTrailingNumber(current, maxLength))
            current = current.left(2);
    }
    return false;
}
