#pragma once
// The grid pack's filter dialog (TwwFilterDialog): the user picks a field,
// a match type and a value (or a range) per field; the criteria filter the
// dataset of the dialog's data source. The values are compared with the
// fields' values record by record: what the user types never becomes part
// of an SQL text or a filter expression.
#include "platform/data/DB.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

enum TwwFilterMatchType { fdMatchStart, fdMatchAny, fdMatchExact, fdMatchEnd, fdMatchRange, fdMatchNone };
enum TwwFilterMethod { fdByFilter, fdByQueryModify };
enum TwwDefaultFilterBy { fdFilterByValue, fdFilterByRange };

struct TwwFieldFilter
{
    QString FieldName;
    QString DisplayLabel;
    TwwFilterMatchType MatchType = fdMatchStart;
    QString FilterValue;
    QString MinValue;
    QString MaxValue;
    bool CaseSensitive = false;
    bool NonMatching = false;
};

class TwwFilterDialog : public QObject
{
    Q_OBJECT
public:
    explicit TwwFilterDialog(QObject *owner = nullptr);
    ~TwwFilterDialog() override;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *source) { m_dataSource = source; }
    TDataSet *DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }

    // One line per offered field: the field name, optionally ";" and the label to show.
    QStringList SelectedFields;
    QString DefaultField;
    TwwDefaultFilterBy DefaultFilterBy = fdFilterByValue;
    TwwFilterMethod FilterMethod = fdByFilter;
    // What a case-insensitive SQL comparison wraps a column in (kept for the queries).
    QString SQLUpperString = QStringLiteral("UPPER");
    // Turns a date criterion into text (the database framework's date literal).
    std::function<void(QObject *sender, TField *field, TDateTime value, QString &text)> OnEncodeDateTime;

    // The criteria, one per field.
    std::vector<TwwFieldFilter> &FieldInfo() { return m_criteria; }
    const std::vector<TwwFieldFilter> &FieldInfo() const { return m_criteria; }
    TwwFieldFilter *CriterionOf(const QString &fieldName);
    // Removes every criterion (ApplyFilter then shows all records).
    void ClearFilter() { m_criteria.clear(); }
    // Filters the dataset by the criteria (none: the dialog's filter is removed).
    void ApplyFilter();
    // True when the record the dataset reads now passes every criterion.
    bool RecordMatches(TDataSet *dataSet) const;

    // Shows the dialog; True (and the filter applied) when the user confirmed.
    bool Execute(QWidget *parent = nullptr);

private:
    bool matches(TDataSet *ds, const TwwFieldFilter &c) const;
    QPointer<TDataSource> m_dataSource;
    std::vector<TwwFieldFilter> m_criteria;
    QPointer<TDataSet> m_filteredDataSet;
    TFilterRecordEvent m_previousFilter;
    bool m_previousFiltered = false;
    bool m_installed = false;
};
