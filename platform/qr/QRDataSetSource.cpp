/*
 * Lets report code walk a dataset and read its fields by passing the calls on to the dataset
 * itself. Cursor and end state live in the dataset, so a move made here moves it for its other
 * users too. The QPointer turns null once the dataset is destroyed, which is why the calls test it
 * first; a closed or missing dataset reads as empty and at its end.
 */
#include "platform/qr/QRDataSetSource.h"

TQRDataSetSource::TQRDataSetSource(TDataSet *dataSet) : QObject(dataSet), m_dataSet(dataSet) {}

QString TQRDataSetSource::Name() const
{
    return m_dataSet ? m_dataSet->objectName() : QString();
}

bool TQRDataSetSource::IsActive() const
{
    return m_dataSet && m_dataSet->Active();
}

void TQRDataSetSource::First()
{
    if (IsActive())
        m_dataSet->First();
}

void TQRDataSetSource::Next()
{
    if (IsActive())
        m_dataSet->Next();
}

bool TQRDataSetSource::Prior()
{
    if (!IsActive() || m_dataSet->IsEmpty())
        return false;
    // The record number before and after the move tells whether the cursor really went back.
    const int before = m_dataSet->RecNo();
    m_dataSet->Prior();
    return m_dataSet->RecNo() != before;
}

bool TQRDataSetSource::Eof() const
{
    return !IsActive() || m_dataSet->Eof();
}

bool TQRDataSetSource::IsEmpty() const
{
    return !IsActive() || m_dataSet->IsEmpty();
}

int TQRDataSetSource::RecordCount() const
{
    return IsActive() ? m_dataSet->RecordCount() : 0;
}

int TQRDataSetSource::RecNo() const
{
    return IsActive() ? m_dataSet->RecNo() : 0;
}

TField *TQRDataSetSource::field(const QString &name) const
{
    return m_dataSet ? m_dataSet->FindField(name) : nullptr;
}

bool TQRDataSetSource::HasField(const QString &name) const
{
    return field(name) != nullptr;
}

QVariant TQRDataSetSource::FieldValue(const QString &name) const
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("No dataset"));
    TField *f = m_dataSet->FieldByName(name);
    if (!IsActive() || f->IsNull())
        return QVariant();
    return f->AsVariant();
}

QString TQRDataSetSource::FieldText(const QString &name) const
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("No dataset"));
    TField *f = m_dataSet->FieldByName(name);
    if (!IsActive())
        return QString();
    return f->DisplayText();
}

IQRDataSource *QRDataSourceOf(TDataSet *dataSet)
{
    if (!dataSet)
        return nullptr;
    // The adapter is a direct child of its dataset, so this search finds the one an earlier call
    // made.
    if (auto *existing = dataSet->findChild<TQRDataSetSource *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TQRDataSetSource(dataSet);
}
