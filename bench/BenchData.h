#pragma once
// What the benchmarks share: a database file filled with generated rows, the
// query that reads it, and a main() for programs that need a QApplication.
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <functional>

// Creates the database `path` with the table of `createSql` and fills `rows`
// rows through `insertSql`; `bindRow` binds the values of row i (from 1).
inline void MakeBenchTable(const QString &path, const QString &createSql, const QString &insertSql, int rows,
                           const std::function<void(JetStatement &, int)> &bindRow)
{
    JetDatabase db;
    db.open(path, QString(), true);
    db.executeNative(createSql);
    db.beginImmediate();
    JetStatement st = db.prepareNative(insertSql);
    for (int i = 1; i <= rows; ++i) {
        st.reset();
        bindRow(st, i);
        st.execute();
    }
    db.commit();
    db.close();
}

// A query with its own connection to the database `path`, not yet open.
inline TADOQuery *MakeBenchQuery(QObject *owner, const QString &path, const QString &sql)
{
    auto *conn = new TADOConnection(owner);
    conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
    auto *q = new TADOQuery(owner);
    q->SetConnection(conn);
    q->SetSQLText(sql);
    return q;
}

// Runs the benchmarks inside a QApplication, offscreen unless a platform is set.
inline int RunBenchmarksWithQApplication(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
