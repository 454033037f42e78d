#pragma once
// A real database file in the test's temporary folder with the framework set
// up over it (MS Jet dialect, ADO services, one connection and default query),
// and small helpers that read and write it on a connection of their own,
// beside the code under test.
#include "CommonFixture.h"

#include "common2/adodb/mmStdADODB.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlMSJetBase.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"

#include <functional>
#include <memory>

class DatabaseFixture : public CommonFixture
{
protected:
    // Makes `fileName` with `schema` run on it and connects the framework;
    // `configure` sets the table names and options a suite needs.
    void SetUpDatabase(const QString &fileName, const QString &schema,
                       const std::function<void(TkvcDBFramework &)> &configure)
    {
        utlAbstractUserPermInitialise();
        utlAbstractBaseInitialise();
        utlMSJetBaseInitialise();
        mmStdADODBInitialise();
        path = temp.file(fileName);
        {
            JetDatabase db;
            db.open(path, QString(), true);
            db.executeNative(schema);
            db.close();
        }
        dbf = std::make_unique<TkvcDBFramework>();
        dbf->SetDatabaseVendor(dvMSJet);
        dbf->SetDefaultTableOwner(QStringLiteral("kv"));
        dbf->SetKeySvTableName(QStringLiteral("kv.qs_keysv"));
        configure(*dbf);
        dbf->SetDatabaseLoginMethod(floConnect);
        conn = std::make_unique<TADOConnection>();
        conn->setObjectName(QStringLiteral("ADOConnection"));
        conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        conn->Open();
        query = std::make_unique<TADOQuery>();
        query->setObjectName(QStringLiteral("defaultQuery"));
        query->SetConnection(conn.get());
        dbf->SetDefaultDatabase(conn.get());
        dbf->SetDefaultQuery(query.get());
        dbf->Loaded();
    }
    void TearDown() override
    {
        query.reset();
        conn.reset();
        dbf.reset();
        mmStdADODBFinalise();
        utlMSJetBaseFinalise();
        utlAbstractBaseFinalise();
        utlAbstractUserPermFinalise();
        CommonFixture::TearDown();
    }

    int scalar(const QString &sql) const
    {
        JetDatabase db;
        db.open(path, QString(), false);
        JetStatement st = db.prepare(sql);
        return st.step() ? int(st.int64(0)) : -1;
    }
    QString text(const QString &sql) const
    {
        JetDatabase db;
        db.open(path, QString(), false);
        JetStatement st = db.prepare(sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }
    void exec(const QString &sql) const
    {
        JetDatabase db;
        db.open(path, QString(), false);
        db.execute(sql);
    }

    QString path;
    std::unique_ptr<TkvcDBFramework> dbf;
    std::unique_ptr<TADOConnection> conn;
    std::unique_ptr<TADOQuery> query;
};
