#pragma once
// The category manager that reads and writes the category table through
// framework queries.
#include "common/utlAbstractCategManager.h"

class TkvcDBFramework;

class TDBCategManager3 : public TAbstractCategManager2
{
public:
    bool CreateLookupDataSet(QObject *control, TDataSet *&dataSet) override;
    void ReleaseLookupDataSet(QObject *control, TDataSet *dataSet) override;
    bool OpenLookupDataSet(QObject *control, TDataSet *dataSet, quint16 requestFlags) override;
    bool LocateValue(QObject *control, TDataSet *dataSet, const QString &category, const QString &language,
                     const QString &value, quint16 requestFlags) override;
    bool AddTerm(QObject *control, TDataSet *dataSet, const QString &category, const QString &language,
                 const QString &term) override;
    bool CategoryChanged(TDataSet *dataSet, const QString &category, const QString &language) override;
    bool GetDisplayText(QObject *control, TDataSet *dataSet, QString &text) override;

    virtual QString BuildCategorySelect(QObject *control, TDataSet *dataSet, const QString &category,
                                        const QString &language, const QString &sortField, quint16 requestFlags,
                                        bool withTypedValues);

protected:
    // CategTableName of the DB framework that serves the control.
    static QString CategTableOf(QObject *control);
    // The category's own table when its properties name one, else CategTableOf.
    static QString TableOfCategory(QObject *control, const QString &category);
    // The display text of the current row: uebersetzung, else the column of
    // the language, falling back to the German text.
    static QString DisplayTextOfRow(TDataSet *dataSet, const QString &language);
    // Whether the current row matches the value as LocateValue compares.
    static bool RowMatches(TDataSet *dataSet, const QString &language, const QString &value, quint16 flags);
};

void utlDBCategManager3_Initialize();
void utlDBCategManager3_Finalize();
