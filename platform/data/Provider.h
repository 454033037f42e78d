#pragma once
// The provider between a dataset and client datasets: it delivers the
// dataset's rows and resolves the client's changes, record by record, either
// through the application's BeforeUpdateRecord event or with statements of
// its own on the dataset's connection.
#include "platform/data/DBClient.h"

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

class TDataSetProvider;

// Asked for every changed record; setting `applied` means the record is written.
using TBeforeUpdateRecordEvent = std::function<void(TDataSetProvider *sender, TDataSet *sourceDS, const TDelta &delta,
                                                    const TDeltaRecord &record, bool &applied)>;
using TGetTableNameEvent = std::function<void(TDataSetProvider *sender, TDataSet *dataSet, QString &tableName)>;

class TDataSetProvider : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDataSetProvider(QObject *owner = nullptr);

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *ds) { m_dataSet = ds; }
    TUpdateMode UpdateMode() const { return m_updateMode; }
    void SetUpdateMode(TUpdateMode m) { m_updateMode = m; }

    // Opens the dataset with the client's parameters (and command text) and hands its rows over.
    void GetRecords(TClientDataSet *client);
    // Writes the changed records inside one transaction; past maxErrors
    // (-1: any number) the transaction is undone.
    TApplyResult ApplyUpdates(const TDelta &delta, int maxErrors, TClientDataSet *client);

    TBeforeUpdateRecordEvent BeforeUpdateRecord;
    TGetTableNameEvent OnGetTableName;

protected:
    // The default resolver: one INSERT, UPDATE or DELETE on the dataset's table.
    virtual void ResolveRecord(const TDelta &delta, const TDeltaRecord &record);
    QString TableName() const;

private:
    QPointer<TDataSet> m_dataSet;
    TUpdateMode m_updateMode = upWhereAll;
};
