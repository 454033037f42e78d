#pragma once
// The interface between a category combo box and the object that serves it
// its terms (the category manager), the manager base classes, and the one
// registered manager of the program.
#include "common2/core/utlStdKvcProperties.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;
class TDataSet;
class TField;

// Request flags a control builds for its manager (a 16-bit word).
enum TkvcCategRequestFlag : quint16 {
    crfCodeFirst = 0x0001,        // the stored value is a term's code: code is the first column
    crfCodeAfterSort = 0x0002,    // code selected after sort_nr
    crfFavorites = 0x0004,        // favourites enabled: keep a fav column
    crfPrivateFavorites = 0x0008, // favourites under the user's profile
    crfUseNumbers = 0x0010,       // code selected
    crfDecimal = 0x0020,          // decimal category: German rows only
    crfTranslate = 0x0040,        // compare and display by uebersetzung
    crfShowTranslation = 0x0080,  // passed on, read by no manager
    crfShowNumber = 0x0100,       // the number itself is shown: compare by code
    crfFavEditText = 0x0200,      // favourites-only still lists the term of the edit text
    crfFavStoredValue = 0x0400,   // favourites-only still lists the term of the stored value
    crfSearchByCode = 0x0800,     // compare by code
    crfNotDropDown = 0x1000,      // not for the open drop-down list: list every term
    crfCloseFirst = 0x2000,       // close the dataset before refilling
};

// What a manager asks of a category combo box.
class IKvcCategControl
{
public:
    virtual ~IKvcCategControl() = default;
    virtual void GetLanguage(QString &code) = 0;
    virtual void GetCategory(QString &key) = 0;
    virtual bool Refresh() = 0;
    virtual void GetSortField(QString &columnName) = 0;
    virtual quint16 GetRequestFlags() = 0;
    virtual bool GetFavoritesOnly() = 0;
    virtual void SetFavoritesOnly(bool value) = 0;
    virtual TDataSet *GetLookupDataSet() = 0;
    virtual void GetEditText(QString &text) = 0;
    virtual void GetStoredValue(QString &text) = 0;
};

// Extra entries of a combo box that are not in the table, one line each:
// term "=" display text (the term when the display text is empty).
class IKvcTypedValues
{
public:
    virtual ~IKvcTypedValues() = default;
    virtual QStringList GetTypedValues() = 0;
    virtual void SetTypedValues(const QStringList &values) = 0;
};

class IKvcCategFavorites
{
public:
    virtual ~IKvcCategFavorites() = default;
    virtual bool SetFavorite(QObject *control, TField *favoriteField, bool &value) = 0;
    virtual void SaveFavoritesOnly(QObject *control, bool &value) = 0;
};

class IKvcCategManager
{
public:
    virtual ~IKvcCategManager() = default;
    virtual bool CreateLookupDataSet(QObject *control, TDataSet *&dataSet) = 0;
    virtual void ReleaseLookupDataSet(QObject *control, TDataSet *dataSet) = 0;
    virtual bool OpenLookupDataSet(QObject *control, TDataSet *dataSet, quint16 requestFlags) = 0;
    virtual bool LocateValue(QObject *control, TDataSet *dataSet, const QString &category, const QString &language,
                             const QString &value, quint16 requestFlags) = 0;
    virtual bool AddTerm(QObject *control, TDataSet *dataSet, const QString &category, const QString &language,
                         const QString &term) = 0;
    virtual bool CategoryChanged(TDataSet *dataSet, const QString &category, const QString &language) = 0;
    virtual bool GetDisplayText(QObject *control, TDataSet *dataSet, QString &text) = 0;
};

class TAbstractCategManager : public TkvcInterfacedObject, public IKvcCategManager
{
public:
    bool GetDisplayText(QObject *control, TDataSet *dataSet, QString &text) override;
};

// Keeps the controls that are attached to the manager.
class TAbstractCategManager2 : public TAbstractCategManager
{
public:
    ~TAbstractCategManager2() override;
    void AttachControl(QObject *control);
    void DetachControl(QObject *control);

protected:
    // The attached controls still alive; nullptr until the first attachment.
    QList<QPointer<QObject>> *Controls() const { return m_controls.get(); }

private:
    std::unique_ptr<QList<QPointer<QObject>>> m_controls;
};

using TCategManagerClass = std::function<std::unique_ptr<TAbstractCategManager>()>;
// The class the one manager instance is made of; set by the manager units.
extern TCategManagerClass CategManagerClass;

// The one manager instance, made on the first call from CategManagerClass.
// False and nullptr when no class is registered.
bool GetCategManager(TAbstractCategManager *&manager);

// Tells everything that shows the category that it changed; an empty
// language means every language.
void NotifyCategoryChanged(QObject *root, const QString &category, const QString &language);

void utlAbstractCategManager_Initialize();
void utlAbstractCategManager_Finalize();

// --- helpers shared by the managers -------------------------------------------------

// Whether a language code is German, the language every term has a row in.
bool IsGermanLanguage(const QString &language);
