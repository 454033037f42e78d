#pragma once
// The data-aware category combo box: lists the terms of one category through
// its manager component, the registered category manager or, without either,
// by reading the category table itself; stores the German term (or the
// term's code) in its data field and shows the term or its translation. Its
// drop-down list marks favourites, and two popup menus (the window's shared
// menu and the list's own) switch favourites, the order and open the
// category window.
//
// The unit also holds the box's rules that stand on their own: how its option
// set is made consistent when set, the number format of decimal categories
// (which the unit installs into the database-side hook record), and the
// texts of stored values read from the category table.
#include "common/utlAbstractCategManager.h"
#include "common/utlDBCtrls.h"
#include "common/utlStdFormIntf.h"
#include "common/utlStdPopupMenu.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "platform/widgets/DBCtrls.h"

#include <QChar>
#include <QComboBox>
#include <QFlags>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QObject;

enum TCatOption : quint32 {
    coShowUebersetzungInLookup = 0x1,
    coShowUebersetzung = 0x2,
    coShowNumber = 0x4,
    coShowMultilang = 0x8,
    coNoShowMultilang = 0x10,
    coNoInsert = 0x20,
    coEnableInsert = 0x40,
    coDisableScrollOnKeys = 0x80,
    coEnableDataNotFromTable = 0x100,
    coEnableEdit = 0x200,
    coValuesAreDecimal = 0x400,
    coUseNumbers = 0x800,
    coZeroWrongNumber = 0x1000,
    coSetOldValueOnWrongNumber = 0x2000,
    coEnableFavorities = 0x4000,
    coDisableFavorities = 0x8000,
    coIsIntegerCategory = 0x10000,
    coDisableModifyOnScrollGrid = 0x20000,
    coEnableModifyOnScrollGrid = 0x40000,
    coHideEditPopupMenu = 0x80000,
    coHideSortPopupMenu = 0x100000,
};
Q_DECLARE_FLAGS(TCatOptions, TCatOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCatOptions)

enum TwwSortStyl { cssBegriff, cssSortNr, cssUebersetzung, cssCode };

// The sort column of a style: "begriff", "sort_nr", "uebersetzung", "code".
QString SortColumnOf(TwwSortStyl style);

// The option set that is stored when `value` is set over `old`; `coShowNumber`
// newly set switches `sort` to cssCode.
TCatOptions ApplyCatOptionRules(TCatOptions old, TCatOptions value, TwwSortStyl &sort);
// Whether setting `value` over `old` changes what the lookup lists (it is
// then loaded again; otherwise only its columns are set up again).
bool CatOptionsNeedReload(TCatOptions old, TCatOptions value);

// The number of a decimal category as its term: rounded to `scale`
// decimals, trailing zeros and a trailing separator cut, and the local
// separator `localSeparator` written as `categorySeparator`.
bool FormatCategoryDecimal(int scale, QString &text, double value, QChar localSeparator, QChar categorySeparator);
// A typed number as its term; "," and "." are both read as the decimal
// separator. False for text that is no decimal number; empty text stays.
bool NormalizeCategoryDecimal(QString &text, int scale, QChar localSeparator, QChar categorySeparator);
// Whether the number has more integer digits than `length` - `scale` allow.
bool CategoryDecimalTooLong(const QString &text, int length, int scale);

// --- texts of stored values, read from the category table T --------------------
// Each looks in `language` first and then in the German rows; `context` finds
// the database framework. Texts reach SQL only as literals.

// The German term of a display text; the text itself when no term shows it,
// empty for an empty text.
void CategTermOfText(QObject *context, const QString &table, const QString &category, const QString &language,
                     const QString &text, QString &term);
// The display text of a stored term: its translation when `translated`, else
// the term; the term itself when no row shows it; empty for an empty term.
void CategTranslateTerm(QObject *context, const QString &table, const QString &category, const QString &language,
                        const QString &value, bool translated, QString &text);
// The display text of a stored code (translation or term); empty for a null
// or 0 code and for a value that is no whole number.
void CategTranslateCode(QObject *context, const QString &table, const QString &category, const QString &language,
                        const QVariant &code, bool translated, QString &text);

// --- the combo box -------------------------------------------------------------

class QTableView;

// Extra condition of the list when the control reads the table itself.
using TwwCatGetFilterEvent = std::function<void(QObject *sender, QString &a_filter)>;
// Fired when a row was taken by the keys or the text was cleared: the lookup
// table and the dataset of the data field (nullptr when unbound).
using TwwCatCloseUpEvent =
    std::function<void(QObject *sender, TDataSet *lookupTable, TDataSet *fillTable, bool modified)>;

// How typing searches the list: on at all, and whether case counts.
enum TwwSeqSearchOption { ssoEnabled = 0x1, ssoCaseSensitive = 0x2 };
Q_DECLARE_FLAGS(TwwSeqSearchOptions, TwwSeqSearchOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TwwSeqSearchOptions)

class TwwCateg : public QComboBox,
                 public TDBControlBase,
                 public IKvcCategControl,
                 public IKvcTypedValues,
                 public IKvcTranslatable,
                 public IKvcEditableControl
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject WRITE setDataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool ReadOnly READ readOnlyValue WRITE setReadOnlyValue)
public:
    explicit TwwCateg(QWidget *parent = nullptr);
    ~TwwCateg() override;

    QObject *dataSourceObject() const { return DataSourceValue(); }
    void setDataSourceObject(QObject *source);
    QString dataField() const { return m_link->FieldName(); }
    void setDataField(const QString &name);
    bool readOnlyValue() const { return m_readOnly; }
    void setReadOnlyValue(bool v) { m_readOnly = v; }

    QString Catergory() const { return m_category; }
    void SetCatergory(const QString &category);
    TCatOptions CatOptions() const { return m_options; }
    void SetCatOptions(TCatOptions options);
    QString kvcLanguage() const { return m_language; }
    void SetkvcLanguage(const QString &language);
    TwwSortStyl Sort() const { return m_sort; }
    void SetSort(TwwSortStyl sort);
    QString DataFieldInteger() const { return m_dataFieldInteger; }
    void SetDataFieldInteger(const QString &name) { m_dataFieldInteger = name; }
    TwwSeqSearchOptions SeqSearchOptions() const { return m_seqSearch; }
    void SetSeqSearchOptions(TwwSeqSearchOptions options);
    // Incremental search while typing: positions the list on the first row
    // whose "code" (coUseNumbers and digits only) or display column starts
    // with the text. Answers the row (0-based), -1 when none fits.
    int IncrementalSearch(const QString &text);
    // Positions the lookup on the row whose column `field` holds `value`
    // (starts with it when `prefix`). A value hidden by the favourites
    // filter that is a term of the table lists every term and is positioned
    // again. Answers the row, -1 when none fits (an empty value never does).
    int PositionLookup(const QString &field, const QString &value, bool prefix = false);
    // The row the last search or positioning found (-1: none).
    int SearchRow() const { return m_searchRow; }

    // Kept for stored forms; emptied when the control is loaded.
    QString ErrMissing() const { return m_errMissing; }
    void SetErrMissing(const QString &text) { m_errMissing = text; }
    QStringList TypedValues() const { return m_typedValues; }
    void SetTypedValuesList(const QStringList &values) { m_typedValues = values; }
    // A component that serves this control instead of the registered manager;
    // one that does not implement IKvcCategManager is not accepted.
    QObject *kvcCategManagerComp() const { return m_managerComp; }
    void SetkvcCategManagerComp(QObject *component);
    // 0: no limit. Set when the form is loaded from the category's length.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);

    TwwCatGetFilterEvent OnCatGetFilter;
    TwwCatCloseUpEvent OnCloseUp;

    // The lines of the drop-down list: field, tab, width, tab, title, tab, "F".
    QStringList Selected() const { return m_selected; }
    // The in-list editors ("fav;CheckBox;1;0" while favourites are shown).
    QStringList ControlType() const { return m_controlType; }
    QTableView *DropDownGrid() const;

    // Makes the lookup dataset once the form is built (the form's "loaded" step).
    void Loaded();
    // (Re)fills the lookup; False when nothing could be loaded.
    bool LoadLookup(bool reopen, bool codeSearch = false, bool forDropDown = false);
    bool IsLoaded() const { return m_loaded; }
    // The columns of the drop-down list and the display column.
    void SetupColumns();
    // Whether the value is a term of the category (by code, by term, or by
    // the display column).
    bool FindValue(const QString &value, bool byCode, bool byTerm);
    // The German term of the text in the edit box.
    void GetBegriffOfText(QString &term);

    // Derived conditions.
    TField *DataFieldObj() const;
    TField *KeyField() const;
    bool NumericField() const;
    bool ShowsNumber() const;
    bool IsDecimal() const;
    bool IsCodeValue() const;
    bool ShowsTranslation() const;
    bool Multilingual() const;
    bool FavoritesEnabled() const;
    bool Modifiable() const { return m_editable && !m_readOnly; }
    bool MayType(bool keyRestriction) const;
    bool MayChangeByScroll() const;
    bool FavoritesFilterActive() const { return m_favFilterActive; }
    QString DisplayColumn() const { return m_displayColumn; }
    // The category properties copied when the category was set.
    const TkvcCategoryProperties &CategoryProps() const { return m_props; }

    // The display text of a stored term or code, read without the list.
    void TranslateTerm(TField *keyField, QString &text);
    void TranslateCode(TField *keyField, QString &text);
    // The German term of a display text (the text itself when none shows it).
    void TermOfText(const QString &text, QString &term);

    // Takes the lookup row at `index` of the list: stores its value.
    bool StoreLookupRow(int index);

    bool MayAddTerms() const;
    // Checks the typed text against the category (on Enter and when the
    // control loses the focus): a term is taken, an unknown text is added
    // after a question or emptied. True only when it could not decide.
    bool CheckText(bool force);
    // Adds a typed text as a new term of the category and reloads.
    bool AddTermFromText(const QString &term);

    // Favourites and the menus.
    void SetFavoritesOnlyAndShow(bool value);
    // Toggles the favourite of the list row (0-based).
    void ToggleFavorite(int row);
    // The colour a list row is drawn in (BGR); -1 for the normal colour.
    int RowColor(int row) const;
    // The click routine of both popup menus, by the item's tag.
    void ItemClick(TMenuItem *item);
    void ReloadForCategory(const QString &category);

    // IKvcCategControl
    void GetLanguage(QString &code) override;
    void GetCategory(QString &key) override { key = m_category; }
    bool Refresh() override;
    void GetSortField(QString &columnName) override { columnName = SortColumnOf(m_sort); }
    quint16 GetRequestFlags() override;
    bool GetFavoritesOnly() override { return m_favoritesOnly; }
    void SetFavoritesOnly(bool value) override { m_favoritesOnly = value; }
    TDataSet *GetLookupDataSet() override { return m_lookup; }
    void GetEditText(QString &text) override { text = currentText(); }
    void GetStoredValue(QString &text) override;
    // IKvcTypedValues
    QStringList GetTypedValues() override { return m_typedValues; }
    void SetTypedValues(const QStringList &values) override { m_typedValues = values; }
    // IKvcTranslatable
    void Retranslate() override;
    void SetLanguage(quint16 language) override;
    // IKvcEditableControl
    TDataSource *GetDataSource() override { return DataSourceValue(); }
    void SetEditable(bool editable) override { m_editable = editable; }
    bool GetEditable() override { return Modifiable(); }
    bool RefreshControl() override
    {
        m_loaded = false;
        return true;
    }
    TField *GetField() override { return DataFieldObj(); }
    quint8 GetKind() override { return 1; }

    void showPopup() override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    IKvcCategManager *manager() const;
    void applyFilterEvent();
    int rowOfValue(const QString &field, const QString &value, bool prefix) const;
    void reloadAllTerms(bool codeSearch);
    void textTyped(const QString &text);
    bool loadOwnSelect(bool reopen, const QString &language, const QString &sort);
    bool isValidText(QString &text);
    void writeValidText(const QString &text);
    bool bringIntoEdit(TDataSet *ds);
    void stepByKey(bool down);
    void restoreOldValue();
    void clearByKey();
    void fireCloseUp(bool modified);
    int favoriteColumn() const;
    int itemOfText(const QString &text) const;
    int itemOfTerm(const QString &term) const;
    bool typedNumber(const QString &text, bool &isNumber);
    void validateText();
    QString categTable() const;
    void fillItems();
    void showField();
    void picked(int index);
    QString storedColumn() const;

    QString m_errMissing;
    TwwSeqSearchOptions m_seqSearch = ssoEnabled;
    int m_searchRow = -1;
    QString m_category, m_language, m_dataFieldInteger, m_displayColumn = QStringLiteral("begriff");
    TCatOptions m_options;
    TwwSortStyl m_sort = cssBegriff;
    TkvcCategoryProperties m_props;
    QStringList m_typedValues;
    QPointer<TDataSet> m_lookup;
    bool m_loaded = false, m_readOnly = false, m_editable = true, m_favoritesOnly = false;
    bool m_filling = false, m_hasRecordedLanguage = false, m_validating = false;
    // The field the box last showed as a data change: an opening dataset
    // reports its new field as a data change and then as an activation.
    const TField *m_shownField = nullptr;
    bool m_inFilterEvent = false, m_insertingTerm = false, m_favFilterActive = false;
    QPointer<QObject> m_managerComp;
    int m_maxLength = 0;
    QStringList m_selected, m_controlType;
    quint16 m_recordedLanguage = 0;
    QString m_lastCategory, m_lastSort, m_lastLanguage;
};

// The combo box's entries in the shared popup menu of the data windows:
// favourites only / all, the category window ("Edit") and the order.
class TwwCategPopupMenuHandler : public TkvcPopupMenuHandler
{
public:
    void AddItems(TPopupMenu *menu) override;
    void UpdateItems(TPopupMenu *menu) override;
    void TranslateItems() override;

private:
    TPopupMenu *m_menu = nullptr;
    TMenuItem *m_showFavorites = nullptr, *m_showAll = nullptr, *m_separator = nullptr, *m_edit = nullptr,
              *m_arrange = nullptr, *m_byTerm = nullptr, *m_byTranslation = nullptr, *m_byCode = nullptr,
              *m_bySortNo = nullptr;
};

// The one menu of the open lists (favourites only, all, close), made on first use.
TPopupMenu *CatGridPopupMenu();
void FreeCatGridPopupMenu();

// Install the three decimal procedures into the hook record, and remove them.
void wwCateg_Initialize();
void wwCateg_Finalize();
