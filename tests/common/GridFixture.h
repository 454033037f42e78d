/*
 * Builds a small window in which a grid shows rows from a database file, so that tests can drive
 * the grid against real data. Data flows from the connection through the query and the data source
 * into the grid, and the objects are linked in that order. The form owns all of these except the
 * connection, which must therefore outlive it.
 */
#pragma once
// A data window over a real database file: a form "w_naht" with the query
// "wqry_naht", its data source and the grid "wgr_naht", and the database
// services of the ADO layer in place.
#include "CommonFixture.h"

#include "common2/adodb/mmStdADODB.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlMSJetBase.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/widgets/DBGrids.h"

#include <QVBoxLayout>
#include <memory>

class GridFixture : public CommonFixture
{
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        utlAbstractUserPermInitialise();
        utlAbstractBaseInitialise();
        utlMSJetBaseInitialise();
        mmStdADODBInitialise();
        path = temp.file(QStringLiteral("naht.mdb"));
        JetDatabase db;
        db.open(path, QString(), true);
        db.executeNative(
            QStringLiteral("CREATE TABLE qs_naht (id INTEGER PRIMARY KEY, name TEXT(50) COLLATE JETTEXT, dicke DOUBLE,"
                           " bemerkung MEMO, aktiv INTEGER)"));
        const char *names[] = {"Kehlnaht", "Stumpfnaht", "Ecknaht", "O'Brien-Naht", "Wurzel"};
        // Thickness falls as the id rises and the names are unsorted, so ordering by id, name or
        // thickness gives different sequences. For i = 3 the row is 4, 'O''Brien-Naht', 7, 'Bem
        // 4', 1: the apostrophe is doubled for SQL, and %1 fills both the id and the remark.
        for (int i = 0; i < 5; ++i)
            db.executeNative(QStringLiteral("INSERT INTO qs_naht VALUES (%1, '%2', %3, 'Bem %1', %4)")
                                 .arg(i + 1)
                                 .arg(QString::fromUtf8(names[i]).replace(QLatin1Char('\''), QStringLiteral("''")))
                                 .arg(10 - i)
                                 .arg(i % 2));
        db.close();
        conn = std::make_unique<TADOConnection>();
        conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        conn->Open();
        makeForm();
    }
    void TearDown() override
    {
        // Deletes query, source and grid while the connection they depend on still exists.
        form.reset();
        conn.reset();
        mmStdADODBFinalise();
        utlMSJetBaseFinalise();
        utlAbstractBaseFinalise();
        utlAbstractUserPermFinalise();
        CommonFixture::TearDown();
    }

    void
    makeForm(const QString &sql = QStringLiteral("SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht ORDER BY id"))
    {
        // A test may call this again with its own SQL; the old form and its children are deleted,
        // so query, source and grid must be read afresh. The query is not opened here.
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("w_naht"));
        query = new TADOQuery(form.get());
        query->setObjectName(QStringLiteral("wqry_naht"));
        query->SetConnection(conn.get());
        query->SetSQLText(sql);
        source = new TDataSource(form.get());
        source->setObjectName(QStringLiteral("ds_naht"));
        source->SetDataSet(query);
        auto *layout = new QVBoxLayout(form.get());
        grid = new TwwDBGrid(form.get());
        grid->setObjectName(QStringLiteral("wgr_naht"));
        layout->addWidget(grid);
        grid->SetDataSource(source);
        form->resize(700, 400);
    }
    // Reads the display text from the grid's model, by its row and column indexes, without needing
    // the window on screen.
    QString shown(int row, int col) const { return grid->Model()->index(row, col).data().toString(); }

    QString path;
    std::unique_ptr<TADOConnection> conn;
    std::unique_ptr<QWidget> form;
    TADOQuery *query = nullptr;
    TDataSource *source = nullptr;
    TwwDBGrid *grid = nullptr;
};
