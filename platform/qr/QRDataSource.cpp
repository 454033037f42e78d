/*
 * Holds a table of rows in memory, walked with a cursor and a separate end flag, and turns variant
 * values into display text. Appending rows touches neither cursor nor flag, so First() has to be
 * called after loading and before a walk. FieldText() joins the two halves by passing the current
 * value through QRDisplayText().
 */
#include "platform/qr/QRDataSource.h"

#include "platform/vcl/SysUtils.h"

TQRMemoryDataSource::TQRMemoryDataSource(QString name, QStringList columns)
    : m_name(std::move(name)), m_columns(std::move(columns))
{}

void TQRMemoryDataSource::SetColumns(const QStringList &columns)
{
    m_columns = columns;
    // The rows were fitted to the old column count. FieldValue() indexes a row by column number,
    // so rows of another width must not stay.
    m_rows.clear();
    m_cursor = 0;
    m_eof = true;
}

void TQRMemoryDataSource::AppendRow(const QList<QVariant> &values)
{
    // With three columns, a row of two values gains a null one and a row of four loses its last.
    QList<QVariant> row = values;
    while (row.size() < m_columns.size())
        row.append(QVariant());
    row.resize(m_columns.size());
    m_rows.append(row);
}

void TQRMemoryDataSource::Clear()
{
    m_rows.clear();
    m_cursor = 0;
    m_eof = true;
}

void TQRMemoryDataSource::First()
{
    m_cursor = 0;
    m_eof = m_rows.isEmpty();
}

void TQRMemoryDataSource::Next()
{
    if (m_eof)
        return;
    // With two rows, the first call moves the cursor from 0 to 1; the second leaves it at 1 and
    // raises the end flag.
    if (m_cursor + 1 < m_rows.size())
        ++m_cursor;
    else
        m_eof = true;
}

bool TQRMemoryDataSource::Prior()
{
    // As a dataset does: from past the end as from the last record.
    if (m_rows.isEmpty() || m_cursor == 0)
        return false;
    --m_cursor;
    m_eof = false;
    return true;
}

bool TQRMemoryDataSource::Eof() const
{
    return m_eof;
}

int TQRMemoryDataSource::RecNo() const
{
    return m_rows.isEmpty() ? 0 : m_cursor + 1;
}

int TQRMemoryDataSource::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TQRMemoryDataSource::HasField(const QString &name) const
{
    return columnIndex(name) >= 0;
}

QVariant TQRMemoryDataSource::FieldValue(const QString &name) const
{
    const int c = columnIndex(name);
    if (c < 0)
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
    if (m_rows.isEmpty())
        return QVariant();
    return m_rows.at(m_cursor).at(c);
}

QString TQRMemoryDataSource::FieldText(const QString &name) const
{
    return QRDisplayText(FieldValue(name));
}

QString QRDisplayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return FloatToStr(value.toDouble());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return DateToStr(QDateToDateTime(value.toDate()));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const TDateTime d = QDateTimeToDateTime(dt);
        return dt.time() == QTime(0, 0) ? DateToStr(d) : DateTimeToStr(d);
    }
    default: return value.toString();
    }
}
