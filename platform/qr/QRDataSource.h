#pragma once
// What the report engine needs of a dataset: walk its records and read its
// fields by name. Detail bands, sub-details, data texts, data images and
// expressions all read through this interface, so the engine does not depend
// on one dataset class; an adapter over the platform's datasets implements it.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class IQRDataSource
{
public:
    virtual ~IQRDataSource() = default;
    // The name expressions use to qualify a field ("cert_QE.nachname").
    virtual QString Name() const = 0;
    virtual bool IsActive() const = 0;
    // Moves to the first record; Eof() is true at once when there is none.
    virtual void First() = 0;
    // Moves on; past the last record Eof() becomes true and the last record stays current.
    virtual void Next() = 0;
    // Moves back one record; false when the source cannot or is at its first record.
    virtual bool Prior() { return false; }
    virtual bool Eof() const = 0;
    virtual bool IsEmpty() const = 0;
    // Number of records, or -1 when the source does not know it.
    virtual int RecordCount() const = 0;
    // Number of the current record counted from 1, 0 when there is none.
    virtual int RecNo() const = 0;
    virtual bool HasField(const QString &name) const = 0;
    // The value of a field of the current record; an invalid (null) QVariant
    // for a null value. Throws Exception for an unknown field.
    virtual QVariant FieldValue(const QString &name) const = 0;
    // The field's display text as a grid would show it.
    virtual QString FieldText(const QString &name) const = 0;
};

// An in-memory table: named columns and rows of values. Serves tests, the
// benchmarks and reports that print generated rows (a page table).
class TQRMemoryDataSource : public IQRDataSource
{
public:
    explicit TQRMemoryDataSource(QString name = QString(), QStringList columns = QStringList());

    void SetColumns(const QStringList &columns);
    const QStringList &Columns() const { return m_columns; }
    void AppendRow(const QList<QVariant> &values);
    void Clear();
    void SetActive(bool active) { m_active = active; }

    QString Name() const override { return m_name; }
    bool IsActive() const override { return m_active; }
    void First() override;
    void Next() override;
    bool Prior() override;
    bool Eof() const override;
    bool IsEmpty() const override { return m_rows.isEmpty(); }
    int RecordCount() const override { return int(m_rows.size()); }
    int RecNo() const override;
    bool HasField(const QString &name) const override;
    QVariant FieldValue(const QString &name) const override;
    QString FieldText(const QString &name) const override;

private:
    int columnIndex(const QString &name) const;

    QString m_name;
    QStringList m_columns;
    QList<QList<QVariant>> m_rows;
    int m_cursor = 0;
    bool m_eof = true;
    bool m_active = true;
};

// Display text of a value the way the program shows it: German number and
// date format, dates without a time of day when they have none.
QString QRDisplayText(const QVariant &value);
