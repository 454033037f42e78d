#pragma once
// The report engine's data source over a platform dataset: bands walk the
// dataset itself (First/Next), data texts show its fields' display texts.
#include "platform/data/DB.h"
#include "platform/qr/QRDataSource.h"

#include <QObject>
#include <QPointer>

class TQRDataSetSource : public QObject, public IQRDataSource
{
    Q_OBJECT
public:
    // The adapter lives as a child of the dataset and is freed with it.
    explicit TQRDataSetSource(TDataSet *dataSet);

    TDataSet *DataSet() const { return m_dataSet; }

    QString Name() const override;
    bool IsActive() const override;
    void First() override;
    void Next() override;
    bool Prior() override;
    bool Eof() const override;
    bool IsEmpty() const override;
    int RecordCount() const override;
    int RecNo() const override;
    bool HasField(const QString &name) const override;
    QVariant FieldValue(const QString &name) const override;
    QString FieldText(const QString &name) const override;

private:
    TField *field(const QString &name) const;
    QPointer<TDataSet> m_dataSet;
};

// The data source of a dataset (made once, owned by the dataset); nullptr for none.
IQRDataSource *QRDataSourceOf(TDataSet *dataSet);
