#pragma once
// The category manager this program registers: fills an in-memory table per
// combo box, with the control's typed values first and the user's favourite
// terms kept in the settings store.
#include "common/utlDBCategManager3.h"

class TDBwFavCategManager3 : public TDBCategManager3, public IKvcCategFavorites
{
public:
    bool CreateLookupDataSet(QObject *control, TDataSet *&dataSet) override;
    bool OpenLookupDataSet(QObject *control, TDataSet *dataSet, quint16 requestFlags) override;
    bool LocateValue(QObject *control, TDataSet *dataSet, const QString &category, const QString &language,
                     const QString &value, quint16 requestFlags) override;
    bool AddTerm(QObject *control, TDataSet *dataSet, const QString &category, const QString &language,
                 const QString &term) override;
    bool GetDisplayText(QObject *control, TDataSet *dataSet, QString &text) override;

    bool SetFavorite(QObject *control, TField *favoriteField, bool &value) override;
    void SaveFavoritesOnly(QObject *control, bool &value) override;

    // The settings key of the favourites of a category.
    static QString FavoritesKey(const QString &category, quint16 requestFlags);
};

void utlDBwFavCategManager3_Initialize();
void utlDBwFavCategManager3_Finalize();
