/*
 * Supplies default behaviour for the database operations and hands out the one object that
 * performs them. An implementing unit registers a factory; the first GetDBComponents call that
 * needs it builds the object, and later calls reuse it. The base bodies are either neutral answers
 * or short sequences of virtual calls, so overriding CreateQuery, SetSQLEx or OpenDataSet also
 * changes what CreateAndOpenQuery does.
 */
#include "common2/db/utlAbstractDB.h"

namespace {

TAbstractDBComponetsClass g_implementation;
// Created on the first call and kept until the program ends.
std::unique_ptr<TAbstractDBComponets> g_instance;

} // namespace

TGetDBComponentsFunction GetDBComponentsFunction;

// --- base behaviour ------------------------------------------------------------------

void TAbstractDBComponets::ConfigureConnection(QObject *, const QString *, const QString &) {}

bool TAbstractDBComponets::Connect(QObject *, TkvcOpenOptions, TkvcDBLoginMethod)
{
    return false;
}

void TAbstractDBComponets::FreeQuery(TDataSet *dataSet)
{
    delete dataSet;
}

bool TAbstractDBComponets::CreateAndOpenQuery(TDataSet *&query, QObject *owner, const QString &sql,
                                              TkvcOpenOptions options, TGetQueryOptions queryOptions)
{
    query = CreateQuery(owner, queryOptions);
    if (!query)
        return false;
    try {
        QString text = sql;
        // The results of SetSQLEx and OpenDataSet are not used; the state of the query decides
        // below. OpenDataSet takes the pointer by reference and may change it, hence the repeated
        // null checks.
        SetSQLEx(query, sqlSelect, text, options);
        OpenDataSet(query, options);
    } catch (...) {
        // A query already open with rows survives the exception and stays with the caller;
        // otherwise it is freed and nulled first.
        if (query && !(query->Active() && !query->IsEmpty())) {
            FreeQuery(query);
            query = nullptr;
        }
        throw;
    }
    if (query && query->Active() && !query->Eof())
        return true;
    if (query)
        FreeQuery(query);
    query = nullptr;
    return false;
}

bool TAbstractDBComponets::SetSQL(TDataSet *dataSet, TSQLStringType kind, const QString &sql)
{
    QString text = sql;
    return SetSQLEx(dataSet, kind, text, TkvcOpenOptions());
}

// SetSQL and SetSQLEx forward to each other here, so an implementation has to override at least
// one, or the calls never end. This direction drops the options and leaves sql as passed in.
bool TAbstractDBComponets::SetSQLEx(TDataSet *dataSet, TSQLStringType kind, QString &sql, TkvcOpenOptions)
{
    return SetSQL(dataSet, kind, sql);
}

bool TAbstractDBComponets::AssignParamsFromFields(TDataSet *, TDataSet *)
{
    return false;
}

TkvcDBResult TAbstractDBComponets::ExecSQLText(const QString &, TSQLStringType, TkvcOpenOptions)
{
    return kdbNotSupported;
}

TkvcDBResult TAbstractDBComponets::GetSQLString(const QString &, QString &, TkvcOpenOptions)
{
    return kdbNotSupported;
}

// The caller's value stays untouched, so the result must be checked before value is read.
TkvcDBResult TAbstractDBComponets::GetSQLInteger(const QString &, int &, TkvcOpenOptions)
{
    return kdbNotSupported;
}

TkvcDBResult TAbstractDBComponets::GetSQLFloat(const QString &, double &, TkvcOpenOptions)
{
    return kdbNotSupported;
}

TkvcDBResult TAbstractDBComponets::GetSQLDateTime(const QString &, TDateTime &, TkvcOpenOptions)
{
    return kdbNotSupported;
}

TkvcDBResult TAbstractDBComponets::GetPrimaryKey(const QString &, int &)
{
    return kdbNotSupported;
}

bool TAbstractDBComponets::ExecTransaction(const QList<TDataSet *> &, quint8)
{
    return true;
}

void TAbstractDBComponets::DescribeDataSet(TDataSet *dataSet, QString &text)
{
    text = QLatin1Char('(') + ClassNameOf(dataSet) + QLatin1Char(')') + (dataSet ? dataSet->objectName() : QString());
}

int TAbstractDBComponets::PrepareLookupTable(TDataSet *)
{
    return 0;
}

void TAbstractDBComponets::RunInWriteTransaction(const std::function<void()> &work)
{
    work();
}

int TAbstractDBComponets::GetRowsAffected(TDataSet *)
{
    return -1;
}

// --- registry --------------------------------------------------------------------------

void SetDBComponentsClass(TAbstractDBComponetsClass implementation)
{
    // The first registration stands; the class is never unregistered.
    if (!g_implementation)
        g_implementation = std::move(implementation);
}

bool HasDBComponentsClass()
{
    return bool(g_implementation);
}

TAbstractDBComponets *GetDBComponents(QObject *component)
{
    // The replaceable function is asked on each call and its answer is not cached. Only it sees
    // component; the cached object is the same for all components.
    if (GetDBComponentsFunction)
        return GetDBComponentsFunction(component);
    if (g_instance)
        return g_instance.get();
    if (!g_implementation)
        throw EAssertionFailed(
            QStringLiteral("\r\nImplementation module utlStd*DB is not in project\r\n (utlAbstractDB)"));
    g_instance = g_implementation();
    return g_instance.get();
}

TAbstractDBComponets *GetDefaultDBComponents()
{
    return GetDBComponents(nullptr);
}
