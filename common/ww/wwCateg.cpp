/*
 * Implements an editable combo box over one category of a term table: it loads the category's
 * rows, shows the text that belongs to a bound field, and writes the picked or typed term back as
 * term, number or code. LoadLookup fills a lookup dataset through a category manager, or with an
 * own select, and SetupColumns and fillItems copy its rows into the drop-down grid, after which
 * showField matches the field with a row. User input passes through picked, the key handlers or
 * CheckText and ends mostly in StoreLookupRow. The flag m_filling keeps these paths from answering
 * their own changes. Popup menus and decimal rules complete the unit.
 */
#include "common/ww/wwCateg.h"

#include "common/utlAbstractCategManager.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlKvcQueryState.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Messages.h"
#include "platform/win/MessageBoxService.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>

namespace {
// Bits tested in the category's property flags. Multilingual asks for the first two only after the
// control's own options, and cpMultilang before cpNoMultilang, so it wins when both are set.
constexpr quint32 cpMultilang = 0x02, cpNoMultilang = 0x04, cpIsDecimal = 0x20;
}

// Builds the control with the grid as its view and hooks it to the data link. Loading of terms
// does not start here: m_lookup is created in Loaded(), and until then the setters merely record
// their values.
TwwCateg::TwwCateg(QWidget *parent) : QComboBox(parent)
{
    // Must come first: a combo box has a line edit and a completer only once it is editable, and
    // the calls to lineEdit() below use the edit without a null test.
    setEditable(true);
    // Without this policy Enter in the edit would append the typed text to the item list, and the
    // rows would no longer run parallel to the lookup dataset.
    setInsertPolicy(QComboBox::NoInsert);
    // The drop-down list is a grid: the display column, and beside it the
    // translation, the number or the favourite mark when the control shows them.
    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("DropDownGrid"));
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // From here the combo box owns the grid, so the destructor does not delete it.
    setView(grid);
    // The open grid sits in a popup container of its own, so the control is not simply its parent.
    // comboOfGrid reads this property to get back from the grid to the control.
    grid->setProperty("CategCombo", QVariant::fromValue<QObject *>(this));
    // Both objects need the filter: key events arrive at the grid itself, mouse events at its
    // viewport.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    lineEdit()->installEventFilter(this);
    m_link->Control = this;
    // The field is remembered so that the activation handler below can tell that its content has
    // already been shown.
    m_link->OnDataChange = [this](QObject *) {
        m_shownField = m_link->Field();
        showField();
    };
    m_link->OnActiveChange = [this](QObject *) {
        // The field of an opening dataset has just been shown as its data change.
        const bool shown = m_link->Active() && m_shownField && m_shownField == m_link->Field();
        // Cleared in either case, so that a later activation without a preceding data change shows
        // the field again.
        m_shownField = nullptr;
        if (!shown)
            showField();
    };
    // The signal activated comes from the user's choice and not from setCurrentIndex, so showing a
    // field does not run into picked. In the same way textEdited is not sent for setEditText.
    connect(this, qOverload<int>(&QComboBox::activated), this, &TwwCateg::picked);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TwwCateg::textTyped);
    SetSeqSearchOptions(m_seqSearch);
}

void TwwCateg::SetSeqSearchOptions(TwwSeqSearchOptions options)
{
    m_seqSearch = options;
    // The edit's own completion follows the same rule as the list's search.
    if (QCompleter *c = completer())
        c->setCaseSensitivity(options.testFlag(ssoCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Detaches the filters and gives up the lookup dataset. The view and the edit are destroyed later,
// in the base class, and events they cause then must not be routed through this object any more.
TwwCateg::~TwwCateg()
{
    if (QTableView *grid = DropDownGrid()) {
        grid->removeEventFilter(this);
        grid->viewport()->removeEventFilter(this);
    }
    if (lineEdit())
        lineEdit()->removeEventFilter(this);
    // With a manager the dataset goes back to it for release, as Loaded() had the manager create
    // it; without one it is the control's own query and is deleted here.
    if (m_lookup) {
        if (IKvcCategManager *m = manager())
            m->ReleaseLookupDataSet(this, m_lookup);
        else
            delete m_lookup.data();
    }
}

// Null when another kind of view has been set, which is why the callers test the result.
QTableView *TwwCateg::DropDownGrid() const
{
    return qobject_cast<QTableView *>(view());
}

// A component without the manager interface is ignored and the former one stays. Null is accepted
// and makes manager() fall back to the program-wide manager.
void TwwCateg::SetkvcCategManagerComp(QObject *component)
{
    if (component && !dynamic_cast<IKvcCategManager *>(component))
        return;
    m_managerComp = component;
}

// Zero or a negative length means no limit; 32767 is the line edit's own default. Loaded() sets a
// length itself only while m_maxLength is still 0.
void TwwCateg::SetMaxLength(int length)
{
    m_maxLength = length;
    if (lineEdit())
        lineEdit()->setMaxLength(length > 0 ? length : 32767);
}

// An object that is no TDataSource becomes null through the cast and thereby detaches the link.
void TwwCateg::setDataSourceObject(QObject *source)
{
    m_link->SetDataSource(qobject_cast<TDataSource *>(source));
}

void TwwCateg::setDataField(const QString &name)
{
    m_link->SetFieldName(name);
    showField();
}

// The component set on the control goes before the program-wide manager. A null answer is a normal
// case: the control then reads and writes the category table with its own statements.
IKvcCategManager *TwwCateg::manager() const
{
    if (m_managerComp)
        if (auto *own = dynamic_cast<IKvcCategManager *>(m_managerComp.data()))
            return own;
    TAbstractCategManager *m = nullptr;
    return GetCategManager(m) ? m : nullptr;
}

// The data source serves as the context for finding the framework. An empty name, when there is no
// framework, makes LoadLookup refuse to load.
QString TwwCateg::categTable() const
{
    TkvcDBFramework *db = nullptr;
    if (GetKvcDBFramework(db, DataSourceValue() ? static_cast<QObject *>(DataSourceValue()) : nullptr) && db)
        return db->CategTableName();
    return QString();
}

// The properties are reset before the call and again when it fails, so that neither the former
// category's flags and lengths nor half-filled values stay in force. Before Loaded() has run there
// is no lookup to reload.
void TwwCateg::SetCatergory(const QString &category)
{
    m_category = category;
    m_props = TkvcCategoryProperties();
    if (!category.isEmpty() && !GetCategoryProperties(category, this, m_props))
        m_props = TkvcCategoryProperties();
    if (m_lookup)
        LoadLookup(true);
}

void TwwCateg::SetCatOptions(TCatOptions options)
{
    const TCatOptions old = m_options;
    // The rules come before the reload, since the request is built from m_options, and they may
    // also change m_sort, which is passed by reference.
    m_options = ApplyCatOptionRules(old, options, m_sort);
    if (m_lookup && CatOptionsNeedReload(old, options))
        LoadLookup(true);
    else if (m_loaded)
        SetupColumns();
}

void TwwCateg::SetkvcLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    if (m_lookup)
        LoadLookup(true);
}

void TwwCateg::SetSort(TwwSortStyl sort)
{
    // While the number is shown the requested order is replaced by cssSortNr, so a choice from the
    // menu cannot change it.
    if (ShowsNumber())
        sort = cssSortNr;
    if (sort == m_sort)
        return;
    m_sort = sort;
    if (m_lookup)
        LoadLookup(true);
}

// --- derived conditions ------------------------------------------------------------------

TField *TwwCateg::DataFieldObj() const
{
    TDataSource *src = DataSourceValue();
    if (m_link->FieldName().isEmpty() || !src || !src->DataSet())
        return nullptr;
    return src->DataSet()->FindField(m_link->FieldName());
}

// When this field exists it holds the stored value, and the data field beside it the shown text.
// showField, fillItems and StoreLookupRow therefore take it as their target before the data field.
TField *TwwCateg::KeyField() const
{
    TDataSource *src = DataSourceValue();
    if (m_dataFieldInteger.isEmpty() || !src || !src->DataSet())
        return nullptr;
    return src->DataSet()->FindField(m_dataFieldInteger);
}

bool TwwCateg::NumericField() const
{
    TField *f = DataFieldObj();
    return f && (IsIntegerFieldType(f->DataType()) || IsFloatFieldType(f->DataType()));
}

bool TwwCateg::ShowsNumber() const
{
    return NumericField() && m_options.testFlag(coShowNumber);
}

// Needs both the option and a floating-point data field. A category flagged cpIsDecimal on a text
// field is not decimal here, though GetLanguage and GetRequestFlags treat its list as one.
bool TwwCateg::IsDecimal() const
{
    TField *f = DataFieldObj();
    return m_options.testFlag(coValuesAreDecimal) && f && IsFloatFieldType(f->DataType());
}

// True when the row's code and not its term is stored. That is so for a numeric data field without
// coShowNumber that is not decimal, and for a non-numeric data field with an integer key field
// beside it. In the first case a field holding 7 shows the term whose code is 7.
bool TwwCateg::IsCodeValue() const
{
    TField *key = KeyField();
    return (NumericField() && !m_options.testFlag(coShowNumber) && !IsDecimal())
           || (!NumericField() && DataFieldObj() && key && IsIntegerFieldType(key->DataType()));
}

bool TwwCateg::ShowsTranslation() const
{
    return m_options.testFlag(coShowUebersetzung) || Multilingual();
}

// The first level that has an opinion decides: the control's options, then the category's flags,
// then the framework's general switch. With coNoShowMultilang set, for instance, cpMultilang in
// the category has no effect.
bool TwwCateg::Multilingual() const
{
    if (m_options.testFlag(coShowMultilang))
        return true;
    if (m_options.testFlag(coNoShowMultilang))
        return false;
    if (m_props.Flags & cpMultilang)
        return true;
    if (m_props.Flags & cpNoMultilang)
        return false;
    TkvcFramework *fw = nullptr;
    return GetKvcFramework(fw) && fw && fw->Options.testFlag(fwForceMultilanguage);
}

// The control's options decide before the framework's default; without a framework favourites are
// on.
bool TwwCateg::FavoritesEnabled() const
{
    if (m_options.testFlag(coEnableFavorities))
        return true;
    if (m_options.testFlag(coDisableFavorities))
        return false;
    TkvcDBFramework *db = nullptr;
    if (!GetKvcDBFramework(db, DataSourceValue()) || !db)
        return true;
    return db->Options().testFlag(fwdbDefaultEnableCategFavorities);
}

// --- IKvcCategControl ----------------------------------------------------------------------

void TwwCateg::GetLanguage(QString &code)
{
    // Decimal terms are read from the German rows whatever language is set, so this test comes
    // before m_language.
    if (IsDecimal() || (m_props.Flags & cpIsDecimal)) {
        code = QStringLiteral("DE");
        return;
    }
    if (!m_language.isEmpty()) {
        code = m_language.toUpper();
        return;
    }
    // Without a framework component the terms are German.
    TkvcFramework *fw = nullptr;
    // The result is never empty: a missing framework or an empty default language ends in DE. SQL
    // conditions and LoadLookup rely on having a language.
    code = (GetKvcFramework(fw) && fw) ? fw->defaultLanguage().toUpper() : QStringLiteral("DE");
    if (code.isEmpty())
        code = QStringLiteral("DE");
}

// Translates the control's state into the request a manager gets. A decimal list takes no other
// content flag; the favourites flags are added to either kind. An integer field without
// coShowNumber, for example, asks for crfCodeFirst and crfCodeAfterSort, and for crfTranslate as
// well when the list is multilingual.
quint16 TwwCateg::GetRequestFlags()
{
    quint16 flags = 0;
    if (IsDecimal() || (m_props.Flags & cpIsDecimal)) {
        flags = crfDecimal;
    } else {
        if (m_options.testFlag(coShowUebersetzungInLookup))
            flags |= crfShowTranslation;
        if (ShowsTranslation())
            flags |= crfTranslate;
        if (ShowsNumber())
            flags |= crfShowNumber;
        if (IsCodeValue())
            flags |= crfCodeFirst | crfCodeAfterSort;
        if (m_options.testFlag(coIsIntegerCategory))
            flags |= crfCodeAfterSort;
        if (m_options.testFlag(coUseNumbers))
            flags |= crfUseNumbers;
    }
    if (FavoritesEnabled()) {
        flags |= crfFavorites;
        TkvcDBFramework *db = nullptr;
        if (GetKvcDBFramework(db, DataSourceValue()) && db) {
            if (db->Options().testFlag(fwdbPrivateCategFavorities))
                flags |= crfPrivateFavorites;
            flags |= crfFavEditText | crfFavStoredValue;
        }
    }
    return flags;
}

// Answers the value the record had before the current edit. A record being inserted, an empty
// dataset and a closed one have none, so the text stays empty. When the field offers no old value,
// its present one is taken.
void TwwCateg::GetStoredValue(QString &text)
{
    text.clear();
    TField *f = DataFieldObj();
    if (!f || !f->DataSet() || !f->DataSet()->Active() || f->DataSet()->State() == dsInsert || f->DataSet()->IsEmpty())
        return;
    QVariant v = f->OldValue();
    if (!v.isValid())
        v = f->AsVariant();
    text = v.isNull() ? QString() : v.toString();
}

// With keyRestriction a closed list on a control that cannot be modified forbids typing at once.
// The permitting options are tested before coNoInsert: coUseNumbers brings coNoInsert and
// coEnableEdit together, and digits must still be typable.
bool TwwCateg::MayType(bool keyRestriction) const
{
    if (keyRestriction && !view()->isVisible() && !Modifiable())
        return false;
    if (m_options.testFlag(coEnableInsert) || m_options.testFlag(coEnableEdit)
        || m_options.testFlag(coEnableDataNotFromTable))
        return true;
    if (m_options.testFlag(coNoInsert))
        return false;
    return MayAddTerms();
}

// The disabling option wins over the enabling one, and the framework's default counts only when
// neither is set. A permission still depends on Modifiable().
bool TwwCateg::MayChangeByScroll() const
{
    if (m_options.testFlag(coDisableModifyOnScrollGrid))
        return false;
    TkvcDBFramework *db = nullptr;
    if (m_options.testFlag(coEnableModifyOnScrollGrid) || !GetKvcDBFramework(db, DataSourceValue()) || !db
        || !db->Options().testFlag(fwdbDefaultDisableModifyOnScrollGrid4TwwCateg))
        return Modifiable();
    return false;
}

// --- loading ----------------------------------------------------------------------------

void TwwCateg::Loaded()
{
    m_errMissing.clear();
    // The lookup dataset is created once; a repeated call must not replace the one the grid has
    // been filled from.
    if (m_lookup)
        return;
    IKvcCategManager *m = manager();
    TDataSet *ds = nullptr;
    if (m) {
        if (m->CreateLookupDataSet(this, ds) && ds)
            m_lookup = ds;
    } else if (GetStdQuery(ds, gqoNew, this, this) && ds) {
        // Without a manager the control reads the category table itself.
        ds->setObjectName(QStringLiteral("ds4") + objectName());
        m_lookup = ds;
    }
    if (!m_lookup)
        return;
    // The number is the shown column here, so the list starts in its order. m_sort is set
    // directly, because SetSort would turn the value into cssSortNr.
    if (!IsDecimal() && ShowsNumber())
        m_sort = cssCode;
    TField *key = KeyField();
    // Loads at once where the shown text can differ from the stored value or a typed term may have
    // to be added. In the other cases the first drop-down, key step or search loads the list.
    if (ShowsTranslation() || IsCodeValue() || (key && IsStringFieldType(key->DataType())) || (!m && MayAddTerms()))
        LoadLookup(false);
    if (FavoritesEnabled())
        SetPopupMenu(DropDownGrid(), CatGridPopupMenu());
    // An explicitly set length is left alone. With translations the limit is the size of the
    // lookup text field, or 50 when that is unknown; otherwise it is the category's term length,
    // if it has one.
    if (m_maxLength == 0 && MayType(false) && !NumericField()) {
        if (ShowsTranslation())
            SetMaxLength(AbstractDBProcedures.CategoryLookupFieldSize > 0 ? AbstractDBProcedures.CategoryLookupFieldSize
                                                                          : 50);
        else if (m_props.Length > 0)
            SetMaxLength(m_props.Length);
    }
}

// Reads the rows and rebuilds the grid. Set reopen to force fresh reading, codeSearch when a code
// is looked for, and forDropDown when the list is about to open, because a load for a closed list
// does not apply the favourites filter. The answer is false when nothing was loaded.
bool TwwCateg::LoadLookup(bool reopen, bool codeSearch, bool forDropDown)
{
    // m_filling stops a load that is started from within a load or a fill, m_inFilterEvent one
    // that the OnCatGetFilter handler starts. Either would change the rows under the running loop.
    if (!m_lookup || m_filling || m_inFilterEvent)
        return false;
    QString language;
    const QString sort = SortColumnOf(m_sort);
    GetLanguage(language);
    if (categTable().isEmpty() || m_category.isEmpty() || sort.isEmpty() || language.isEmpty())
        return false;
    IKvcCategManager *m = manager();
    bool ok = false;
    {
        m_filling = true;
        // Clears the flag also when the load throws; otherwise the control would refuse to load or
        // show anything afterwards. The block must end before SetupColumns, since fillItems
        // finishes with showField, which returns at once while m_filling is set.
        struct EndFill
        {
            bool &flag;
            ~EndFill() { flag = false; }
        } endFill{m_filling};
        if (m) {
            quint16 flags = GetRequestFlags();
            if (codeSearch)
                flags |= crfSearchByCode | crfFavEditText;
            // An already open grid counts as a drop-down even if the caller did not say so, so a
            // refresh under the user's eyes keeps the favourites filter.
            if (!forDropDown && !view()->isVisible())
                flags |= crfNotDropDown;
            if (reopen)
                flags |= crfCloseFirst;
            // Remembers whether the rows are narrowed to favourites. showField, PositionLookup,
            // typedNumber and writeValidText use it to decide whether a value missing from the
            // list may merely be hidden.
            m_favFilterActive = (flags & crfFavorites) && !(flags & crfNotDropDown) && m_favoritesOnly;
            // The condition of an earlier load is removed first, or it would narrow the new rows
            // before the handler has been asked again.
            m_lookup->SetFiltered(false);
            m_lookup->SetFilter(QString());
            ok = m->OpenLookupDataSet(this, m_lookup, flags);
            if (ok)
                applyFilterEvent();
        } else {
            m_favFilterActive = false;
            ok = loadOwnSelect(reopen, language, sort);
        }
    }
    // After an unsuccessful load m_loaded is false, so the next use tries again. The three values
    // that follow let loadOwnSelect recognise an unchanged request.
    m_loaded = ok;
    m_lastCategory = m_category;
    m_lastSort = sort;
    m_lastLanguage = language;
    SetupColumns();
    return ok;
}

bool TwwCateg::loadOwnSelect(bool reopen, const QString &language, const QString &sort)
{
    // Spares the query when category, order and language are those of the last load. With a filter
    // handler the shortcut is not taken, since its condition may differ from call to call.
    if (!reopen && !OnCatGetFilter && m_loaded && m_lookup->Active() && m_category == m_lastCategory
        && sort == m_lastSort && language == m_lastLanguage)
        return true;
    QString columns;
    if (IsDecimal())
        columns = QStringLiteral("SELECT begriff,kategorie");
    else if (IsCodeValue())
        columns = QStringLiteral("SELECT code,begriff,sprache,kategorie,uebersetzung");
    else if (m_options.testFlag(coUseNumbers) || m_options.testFlag(coIsIntegerCategory))
        columns = QStringLiteral("SELECT begriff,sprache,kategorie,uebersetzung,code");
    else
        columns = QStringLiteral("SELECT begriff,sprache,kategorie,uebersetzung");
    // The application's condition has to stand between the WHERE part and ORDER BY, so the
    // statement is assembled by a function that can be called once with it and once without.
    const auto select = [&](const QString &filter) {
        return columns + QStringLiteral(" FROM ") + categTable() + QStringLiteral(" WHERE sprache=")
               + SQLStr(language, true, this) + QStringLiteral(" AND kategorie=") + SQLStr(m_category, true, this)
               + filter + QStringLiteral(" ORDER BY ") + sort;
    };
    QString filter;
    if (OnCatGetFilter) {
        // While the handler runs, a reload it asks for is refused by LoadLookup; the struct ends
        // that state also on an exception.
        m_inFilterEvent = true;
        struct EndFilter
        {
            bool &flag;
            ~EndFilter() { flag = false; }
        } endFilter{m_inFilterEvent};
        QString condition;
        OnCatGetFilter(this, condition);
        if (!condition.isEmpty())
            filter = QStringLiteral(" AND ") + condition;
    }
    m_lookup->Close();
    AssignSQL(m_lookup, sqlSelect, select(filter));
    try {
        OpenDataSet(m_lookup, kooReraise);
    } catch (const std::exception &) {
        // The application's condition may not fit the table: the list is
        // read once more without it; a second failure reaches the caller.
        if (filter.isEmpty())
            throw;
        m_lookup->Close();
        AssignSQL(m_lookup, sqlSelect, select(QString()));
        OpenDataSet(m_lookup, kooReraise);
    }
    return true;
}

// The application's condition also narrows a list that a manager filled:
// the rows the manager read are filtered by it. A condition the list's
// filter cannot read leaves the list whole, as the own select does when the
// condition does not fit the table.
void TwwCateg::applyFilterEvent()
{
    if (!OnCatGetFilter || !m_lookup)
        return;
    QString condition;
    {
        // The flag covers only the handler's call and is lifted before the filter is set on the
        // dataset.
        m_inFilterEvent = true;
        struct EndFilter
        {
            bool &flag;
            ~EndFilter() { flag = false; }
        } endFilter{m_inFilterEvent};
        OnCatGetFilter(this, condition);
    }
    if (condition.trimmed().isEmpty())
        return;
    try {
        m_lookup->SetFilter(condition.trimmed());
        m_lookup->SetFiltered(true);
    } catch (const std::exception &) {
        m_lookup->SetFiltered(false);
        m_lookup->SetFilter(QString());
    }
}

// Names the lookup column whose value each grid item carries and StoreLookupRow writes. A code is
// stored both for code values and for a shown number; a decimal list stores from the term.
QString TwwCateg::storedColumn() const
{
    if (IsCodeValue() || ShowsNumber())
        return QStringLiteral("code");
    return QStringLiteral("begriff");
}

// The answer -1 means that the mark is not shown, and the mouse handling then treats clicks as
// ordinary picks.
int TwwCateg::favoriteColumn() const
{
    for (int i = 0; i < m_selected.size(); ++i)
        if (m_selected.at(i).section(QLatin1Char('\t'), 0, 0) == QLatin1String("fav"))
            return i;
    return -1;
}

namespace {
// The text of a list cell; a translation column the dataset lacks (the
// joined select of another language) is read from the language's column
// with the German fallback.
QString cellText(TDataSet *ds, const QString &field, const QString &language)
{
    if (TField *f = ds->FindField(field))
        return f->AsString();
    if (field != QLatin1String("uebersetzung"))
        return QString();
    QString text;
    // For the language EN the column UEN is tried first and then Ude; a column that is missing or
    // empty passes on to the next step.
    if (TField *f = ds->FindField(QStringLiteral("U") + language))
        text = f->AsString();
    if (text.isEmpty())
        if (TField *f = ds->FindField(QStringLiteral("Ude")))
            text = f->AsString();
    return text;
}
}

// Chooses the shown columns and the one that supplies the edit's text. A line holds the field, the
// width in characters and the title, separated by tabs. The tests run from the strongest rule
// down: a decimal list ignores the number and translation options, and the number hides the
// translation.
void TwwCateg::SetupColumns()
{
    QStringList lines;
    if (IsDecimal()) {
        lines << QStringLiteral("begriff\t25\tnumber\tF");
        m_displayColumn = QStringLiteral("begriff");
    } else if (m_options.testFlag(coShowNumber)) {
        lines << QStringLiteral("code\t12\tnumber\tF");
        m_displayColumn = QStringLiteral("code");
    } else if (m_options.testFlag(coShowUebersetzungInLookup)) {
        lines << QStringLiteral("begriff\t8\tbegriff\tF") << QStringLiteral("uebersetzung\t25\tuebersetzung\tF");
        m_displayColumn = QStringLiteral("begriff");
    } else if (ShowsTranslation()) {
        lines << QStringLiteral("uebersetzung\t25\tuebersetzung\tF");
        m_displayColumn = QStringLiteral("uebersetzung");
    } else {
        lines << QStringLiteral("begriff\t25\tbegriff\tF");
        m_displayColumn = QStringLiteral("begriff");
    }
    if (m_options.testFlag(coUseNumbers))
        lines << QStringLiteral("code") + QStringLiteral("\t3\tnumber\tF");
    m_controlType.clear();
    // The mark column is left out while only favourites are listed, and also when the dataset does
    // not deliver it.
    if (FavoritesEnabled() && !m_favoritesOnly && m_lookup && m_lookup->FindField(QStringLiteral("fav"))) {
        lines << QStringLiteral("fav") + QStringLiteral("\t2\tFavorite\tF");
        m_controlType << QStringLiteral("fav;CheckBox;1;0");
    }
    m_selected = lines;
    fillItems();
}

// Copies the lookup dataset into the item model, one row per record in the same order. Item row i
// stands for record i + 1, and PositionLookup, ToggleFavorite and the item searches depend on
// that.
void TwwCateg::fillItems()
{
    const bool oldFilling = m_filling;
    // The former value is kept and put back instead of a plain false, because the fill can be part
    // of a larger operation that has the flag set.
    m_filling = true;
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    // Clearing also drops the columns and headers, so they are set again below before rows are
    // added.
    model->clear();
    QStringList fields, titles;
    for (const QString &line : m_selected) {
        fields << line.section(QLatin1Char('\t'), 0, 0);
        titles << line.section(QLatin1Char('\t'), 2, 2);
    }
    // A display column that is not among the fields gives -1 from the search and is taken as
    // column 0.
    const int displayIndex = qMax(0, int(fields.indexOf(m_displayColumn)));
    model->setColumnCount(int(fields.size()));
    model->setHorizontalHeaderLabels(titles);
    setModelColumn(displayIndex);
    if (m_lookup && m_lookup->Active() && m_lookup->FindField(storedColumn())) {
        QString language;
        GetLanguage(language);
        TField *stored = m_lookup->FindField(storedColumn());
        TField *begriff = m_lookup->FindField(QStringLiteral("begriff"));
        TField *typed = m_lookup->FindField(QStringLiteral("typed"));
        TField *fav = m_lookup->FindField(QStringLiteral("fav"));
        TField *key = KeyField();
        TField *target = key ? key : DataFieldObj();
        // The loop moves the dataset's record; it is put back afterwards if the list still has
        // that many rows.
        const int keep = m_lookup->RecNo();
        for (m_lookup->First(); !m_lookup->Eof(); m_lookup->Next()) {
            const QString term = begriff ? begriff->AsString() : QString();
            // Typed values dark blue; terms that are no favourite grey; red
            // when the term does not fit the field that will store it.
            int color = -1;
            if (typed && typed->AsBoolean()) {
                // A TColor has blue in its high byte and red in its low byte: 0xAF0000 is dark
                // blue, 0x0000FF is red. A typed row skips the other tests, and red replaces the
                // grey of a non-favourite.
                color = 0xAF0000;
            } else {
                if (fav && !fav->AsBoolean())
                    color = 0x808080;
                // Numeric targets are tested against the category's length and scale, text targets
                // against the field's size. A term of 12 characters for a field of size 10 turns
                // red; a size of 0 means that nothing is checked.
                if (target && (IsIntegerFieldType(target->DataType()) || IsFloatFieldType(target->DataType()))) {
                    if (AbstractDBProcedures.CategoryDecimalTooLongProc
                        && AbstractDBProcedures.CategoryDecimalTooLongProc(term, m_props.Length, m_props.Scale))
                        color = 0x0000FF;
                } else if (target && IsStringFieldType(target->DataType()) && target->Size() > 0
                           && term.length() > target->Size()) {
                    color = 0x0000FF;
                }
            }
            QList<QStandardItem *> row;
            for (const QString &field : fields) {
                auto *item = new QStandardItem;
                if (field == QLatin1String("fav")) {
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                    item->setData(fav && fav->AsBoolean() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                } else {
                    QString text = cellText(m_lookup, field, language);
                    // A term without a translation would be an empty line in the list, so its own
                    // text stands in.
                    if (text.isEmpty() && field == m_displayColumn)
                        text = term;
                    item->setText(text);
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                }
                // The value goes on each cell of the row because itemData() reads the cell of the
                // current model column, and that column changes with the options.
                item->setData(stored->AsVariant(), Qt::UserRole);
                item->setData(color, Qt::UserRole + 2);
                if (color >= 0)
                    item->setData(QBrush(ColorToQColor(TColor(color))), Qt::ForegroundRole);
                row << item;
            }
            model->appendRow(row);
        }
        if (keep > 0 && keep <= m_lookup->RecordCount())
            m_lookup->SetRecNo(keep);
    }
    if (QTableView *grid = DropDownGrid()) {
        // The widths are given in characters; eight pixels are reckoned for each, so 25 becomes
        // 200.
        for (int i = 0; i < m_selected.size(); ++i)
            grid->setColumnWidth(i, m_selected.at(i).section(QLatin1Char('\t'), 1, 1).toInt() * 8);
    }
    // The order matters: showField does nothing while m_filling is set, and the cleared model has
    // lost the current row.
    m_filling = oldFilling;
    showField();
    // An open list stays on the row of the value.
    if (QTableView *grid = DropDownGrid(); grid && grid->isVisible() && currentIndex() >= 0)
        grid->setCurrentIndex(model->index(currentIndex(), modelColumn()));
}

// Answers the row's colour as put there by fillItems, or -1 for the normal colour and for a row
// outside the list.
int TwwCateg::RowColor(int row) const
{
    if (row < 0 || row >= count())
        return -1;
    const QVariant v = model()->index(row, 0).data(Qt::UserRole + 2);
    return v.isValid() ? v.toInt() : -1;
}

// --- what is shown and stored --------------------------------------------------------------

namespace {
// A decimal term as a number: both separators are read as the point.
bool decimalOfTerm(QString term, double &value)
{
    // "2,50" gives 2.5. A text with both separators such as "1.234,5" turns into "1.234.5" and is
    // refused.
    term.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = term.trimmed().toDouble(&ok);
    return ok;
}
}

// Brings the edit and the current row into line with the field. The value is looked for among the
// items; when it is absent, its text is read from the table by TranslateCode or TranslateTerm. A
// null value, a closed dataset or no field leaves the box empty.
void TwwCateg::showField()
{
    if (m_filling)
        return;
    const bool oldFilling = m_filling;
    m_filling = true;
    // A display field (with its key field) shows the key's text.
    TField *key = KeyField();
    TField *f = key ? key : DataFieldObj();
    if (!f || !f->DataSet() || !f->DataSet()->Active() || f->IsNull()) {
        setCurrentIndex(-1);
        setEditText(QString());
    } else {
        QString v = f->AsVariant().toString();
        // The number is brought into the form in which terms are written, because it is compared
        // with them as text. With scale 2 and a decimal comma, 2.5 becomes "2,5" and finds that
        // term.
        if (IsDecimal() && !key) {
            QString text;
            if (AbstractDBProcedures.FormatCategoryDecimalProc
                && AbstractDBProcedures.FormatCategoryDecimalProc(m_props.Scale, text, f->AsFloat()))
                v = text;
        }
        int index = -1;
        // Codes and terms are compared as text, so the variant types of the field and of the
        // lookup column need not agree. The first equal row is taken.
        for (int i = 0; i < count(); ++i)
            if (itemData(i).toString() == v) {
                index = i;
                break;
            }
        if (index < 0 && m_favFilterActive && FavoritesEnabled()) {
            // A value hidden by the favourites filter: the list shows every
            // term and the value is positioned; the reload shows it again.
            const bool byCode = storedColumn() == QLatin1String("code");
            bool exists = false;
            try {
                exists = FindValue(v, byCode, !byCode);
            } catch (const std::exception &) {
                // An unreadable table: the value is shown as it is.
            }
            if (exists) {
                // The flag is put back before the reload, as LoadLookup refuses to run under it.
                // The reload ends in showField again; m_favFilterActive is off by then, so this
                // branch is not entered a second time.
                m_filling = oldFilling;
                reloadAllTerms(byCode);
                return;
            }
        }
        setCurrentIndex(index);
        // With index -1 the combo box clears its edit, so the text has to be set after
        // setCurrentIndex.
        if (index < 0) {
            QString text;
            if (ShowsNumber() || (IsDecimal() && !key))
                text = v;
            else if (IsCodeValue())
                TranslateCode(f, text);
            else
                TranslateTerm(f, text);
            setEditText(text);
        }
    }
    // Text that comes from the field does not count as typed; otherwise leaving the control would
    // make CheckText validate it.
    if (lineEdit())
        lineEdit()->setModified(false);
    m_filling = oldFilling;
}

// An empty dataset has no record to edit, so one is inserted. The dataset may refuse the change,
// hence the answer is its real state and not simply true.
bool TwwCateg::bringIntoEdit(TDataSet *ds)
{
    if (!ds->IsEditing()) {
        if (ds->IsEmpty())
            ds->Insert();
        else
            ds->Edit();
    }
    return ds->IsEditing();
}

// Takes over a list row as the value. True means that the row is now shown and its value stored or
// already there; false means that it could not be used, after which the callers generally show the
// field again. In an unbound control the row is merely shown.
bool TwwCateg::StoreLookupRow(int index)
{
    if (index < 0 || index >= count())
        return false;
    const QVariant value = itemData(index);
    const QString shown = itemText(index);
    TField *f = DataFieldObj();
    const auto showRow = [&] {
        // Setting the row and the text must not be taken for user input, and the edit must not
        // stay marked as typed.
        const bool oldFilling = m_filling;
        m_filling = true;
        setCurrentIndex(index);
        setEditText(shown);
        if (lineEdit())
            lineEdit()->setModified(false);
        m_filling = oldFilling;
    };
    if (!f) {
        showRow(); // unbound: the edit shows the row
        return true;
    }
    TField *key = KeyField();
    TField *target = key ? key : f;
    QVariant stored = value;
    // Decimals are compared as numbers: the term "2,50" for a field holding 2.5 is no change and
    // does not put the dataset into edit mode.
    if (IsDecimal() && !key) {
        double number = 0;
        if (!decimalOfTerm(value.toString(), number))
            return false;
        stored = number;
        if (!target->IsNull() && target->AsFloat() == number) {
            showRow();
            return true;
        }
    } else if (target->AsVariant().toString() == value.toString() && !target->IsNull()) {
        showRow();
        return true;
    }
    // Checked before the dataset is brought into edit mode, so that a refusal leaves the record
    // untouched. The shown text is named as well when it differs from the value that is too long.
    if (key && IsStringFieldType(key->DataType()) && key->Size() > 0 && value.toString().length() > key->Size()) {
        const QString text =
            shown != value.toString()
                ? QStringLiteral("Internal value \"%1\" for value \"%2\" is to long").arg(value.toString(), shown)
                : QStringLiteral("Value \"%1\" is to long").arg(value.toString());
        MessageDlg(text, mtError, mbOK);
        return false;
    }
    if (!bringIntoEdit(f->DataSet()))
        return false;
    target->SetAsVariant(stored);
    // The display field takes the text only where it is an ordinary field; a lookup or calculated
    // field gets its content from the dataset.
    if (key && !f->Lookup() && !f->Calculated())
        f->SetAsString(shown);
    // Comes last, because the assignments above can return through the link's OnDataChange and let
    // showField replace the row or the text.
    showRow();
    return true;
}

void TwwCateg::picked(int index)
{
    if (m_filling || index < 0)
        return;
    // By now the combo box has already moved to the chosen row, so a control that cannot be
    // modified has to show its stored value again.
    if (!Modifiable()) {
        showField();
        return;
    }
    if (!StoreLookupRow(index))
        showField();
}

// --- searching and positioning the list ---------------------------------------------------------

namespace {
bool digitsOnly(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}
}

// Finds the first row that equals the value or begins with it, following the case rule of the
// search options. The shown column is searched in the items, another one in the dataset, whose
// record moves with the search. An empty value is refused, as it would be a prefix of the first
// row.
int TwwCateg::rowOfValue(const QString &field, const QString &value, bool prefix) const
{
    if (value.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = m_seqSearch.testFlag(ssoCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto fits = [&](const QString &cell) {
        return prefix ? cell.startsWith(value, cs) : cell.compare(value, cs) == 0;
    };
    if (field == m_displayColumn) {
        for (int i = 0; i < count(); ++i)
            if (fits(itemText(i)))
                return i;
        return -1;
    }
    TField *f = m_lookup && m_lookup->Active() ? m_lookup->FindField(field) : nullptr;
    if (!f)
        return -1;
    int i = 0;
    for (m_lookup->First(); !m_lookup->Eof() && i < count(); m_lookup->Next(), ++i)
        if (!f->IsNull() && fits(f->AsString()))
            return i;
    return -1;
}

void TwwCateg::reloadAllTerms(bool codeSearch)
{
    // One load with the favourites-only switch off lists every term; the
    // switch itself stays as the user set it.
    const bool favoritesOnly = m_favoritesOnly;
    m_favoritesOnly = false;
    // Puts the user's switch back also when the load throws.
    struct Restore
    {
        bool &flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_favoritesOnly, favoritesOnly};
    LoadLookup(true, codeSearch, view()->isVisible());
    m_favFilterActive = false;
}

// Looks in the loaded rows first. If favourites hide the others, the table is asked whether the
// value exists, and the list is reloaded with all terms only in that case, so that an unknown text
// costs no reload.
int TwwCateg::PositionLookup(const QString &field, const QString &value, bool prefix)
{
    int row = rowOfValue(field, value, prefix);
    if (row < 0 && !value.isEmpty() && FavoritesEnabled() && m_favFilterActive) {
        const bool byCode = field == QLatin1String("code");
        bool exists = false;
        try {
            exists = FindValue(value, byCode, !byCode);
        } catch (const std::exception &) {
            // An unreadable table: the value counts as absent.
        }
        if (exists) {
            reloadAllTerms(byCode);
            row = rowOfValue(field, value, prefix);
        }
    }
    if (row >= 0) {
        // Records count from 1 and rows from 0: row 0 is record 1.
        if (m_lookup && m_lookup->Active() && row < m_lookup->RecordCount())
            m_lookup->SetRecNo(row + 1);
        if (QTableView *grid = DropDownGrid(); grid && grid->isVisible())
            grid->setCurrentIndex(model()->index(row, modelColumn()));
    }
    m_searchRow = row;
    return row;
}

// Moves the list to the first row that fits the text typed so far, and does not store anything.
// Answers the row or -1.
int TwwCateg::IncrementalSearch(const QString &text)
{
    if (!m_seqSearch.testFlag(ssoEnabled) || text.isEmpty()) {
        m_searchRow = -1;
        return -1;
    }
    // A reload shows the stored value: the typed text stays in the edit, with
    // the cursor where the typing left it (taken before the first load, which
    // empties an empty box's edit and would put the cursor before the typed
    // character).
    QLineEdit *edit = lineEdit();
    const int cursor = edit->text() == text ? edit->cursorPosition() : int(text.size());
    if (!m_loaded)
        LoadLookup(false, false, view()->isVisible());
    // With coUseNumbers a text of digits is looked for among the codes. As the search takes
    // prefixes, "12" stops at code 12 or at 120, whichever comes first.
    const bool byCode =
        m_options.testFlag(coUseNumbers) && digitsOnly(text) && m_lookup && m_lookup->FindField(QStringLiteral("code"));
    const int row = PositionLookup(byCode ? QStringLiteral("code") : m_displayColumn, text, true);
    // A reload has replaced the typed text. It is put back and marked as modified again, since
    // setText clears that mark and CheckText would then skip the text when the control is left.
    if (edit->text() != text) {
        const bool oldFilling = m_filling;
        m_filling = true;
        edit->setText(text);
        edit->setCursorPosition(cursor);
        edit->setModified(true);
        m_filling = oldFilling;
    }
    return row;
}

void TwwCateg::textTyped(const QString &text)
{
    if (m_filling || m_validating || !Modifiable())
        return;
    try {
        IncrementalSearch(text);
    } catch (const std::exception &) {
        // Searching never stops the typing.
        m_searchRow = -1;
    }
}

// --- texts read without the list -------------------------------------------------------------

void TwwCateg::TranslateTerm(TField *keyField, QString &text)
{
    text.clear();
    if (!keyField || keyField->IsNull())
        return;
    QString language;
    GetLanguage(language);
    CategTranslateTerm(this, categTable(), m_category, language, keyField->AsString(), ShowsTranslation(), text);
}

void TwwCateg::TranslateCode(TField *keyField, QString &text)
{
    text.clear();
    if (!keyField)
        return;
    QString language;
    GetLanguage(language);
    CategTranslateCode(this, categTable(), m_category, language, keyField->AsVariant(), ShowsTranslation(), text);
}

void TwwCateg::TermOfText(const QString &text, QString &term)
{
    QString language;
    GetLanguage(language);
    CategTermOfText(this, categTable(), m_category, language, text, term);
}

// Finds the term behind the text in the edit. Without translations the text is the term itself.
// With them it is looked for among the translations, and an unknown text gives an empty term
// unless the list shows terms beside the translations.
void TwwCateg::GetBegriffOfText(QString &term)
{
    const QString text = currentText();
    term.clear();
    if (text.isEmpty())
        return;
    if (!ShowsTranslation()) {
        term = text;
        return;
    }
    QString language;
    GetLanguage(language);
    const QString t = categTable();
    const QString cat = SQLStr(m_category, true, this);
    const QString lit = SQLStr(text, true, this);
    const QString german = QStringLiteral("SELECT begriff FROM ") + t + QStringLiteral(" WHERE sprache='DE'")
                           + QStringLiteral(" AND kategorie=") + cat + QStringLiteral(" AND ")
                           + QStringLiteral("uebersetzung") + QStringLiteral("=") + lit;
    if (!IsGermanLanguage(language)) {
        const QString lang = SQLStr(language, true, this);
        // Accepts a row of the language, or a German row whose term has no row in that language.
        // In EN, a term that exists just in German is thus found by its German text.
        term = GetSQLStringDef(
            QStringLiteral("SELECT begriff FROM ") + t + QStringLiteral(" K") + QStringLiteral(" WHERE K.kategorie=")
                + cat + QStringLiteral(" AND K.") + QStringLiteral("uebersetzung") + QStringLiteral("=") + lit
                + QStringLiteral(" AND ((K.sprache=") + lang + QStringLiteral(")")
                + QStringLiteral(" OR (K.sprache='DE' AND NOT EXISTS(SELECT 1 FROM ") + t + QStringLiteral(" K2")
                + QStringLiteral(" WHERE K2.kategorie=K.kategorie AND K2.begriff=K.begriff AND K2.sprache=") + lang
                + QStringLiteral(")))"),
            nullptr, this);
        // A term whose row in the language has no text shows its German
        // text: that text finds it among the German rows.
        if (term.isEmpty())
            term = GetSQLStringDef(german, nullptr, this);
    } else {
        term = GetSQLStringDef(german, nullptr, this);
    }
    // With this option the edit shows the term column, so a text that matches no translation may
    // itself be the term.
    if (term.isEmpty() && m_options.testFlag(coShowUebersetzungInLookup))
        term = text;
}

// Asks the table, not the loaded rows, whether the value exists in the category, so that rows
// hidden by the favourites filter are found too. The value is a code, a term or a shown text,
// depending on the two switches; byCode goes first.
bool TwwCateg::FindValue(const QString &value, bool byCode, bool byTerm)
{
    QString language;
    GetLanguage(language);
    if (IKvcCategManager *m = manager()) {
        quint16 flags = GetRequestFlags();
        // For a term the translation flag is taken away, so that the manager does not compare the
        // value with translations.
        if (byCode)
            flags |= crfSearchByCode;
        else if (byTerm)
            flags &= quint16(~crfTranslate);
        return m->LocateValue(this, m_lookup, m_category, language, value, flags);
    }
    QString condition;
    if (byCode) {
        bool ok = false;
        const qint64 number = value.trimmed().toLongLong(&ok);
        if (!ok)
            return false; // typed text is never put into a statement as a number
        condition = QStringLiteral("code") + QStringLiteral("=") + QString::number(number);
    } else {
        condition =
            (byTerm ? QStringLiteral("begriff") : m_displayColumn) + QStringLiteral("=") + SQLStr(value, true, this);
    }
    // Exactly one row has to fit: a shown text that occurs twice does not identify a term and
    // counts as not found.
    return GetSQLIntegerDef(QStringLiteral("SELECT count(*) cnt FROM ") + categTable()
                                + QStringLiteral(" WHERE kategorie=") + SQLStr(m_category, true, this)
                                + QStringLiteral(" AND sprache=") + SQLStr(language, true, this)
                                + QStringLiteral(" AND ") + condition,
                            {}, this)
           == 1;
}

// --- language --------------------------------------------------------------------------------

void TwwCateg::Retranslate()
{
    SetLanguage(GetCurrentLanguage());
}

// The first call merely records the language, as the control has no earlier one to change from.
// Later calls reload a multilingual list; decimal and single-language lists do not depend on it.
void TwwCateg::SetLanguage(quint16 language)
{
    if (!m_hasRecordedLanguage) {
        m_hasRecordedLanguage = true;
        m_recordedLanguage = language;
        return;
    }
    m_recordedLanguage = language;
    if (IsDecimal() || !Multilingual())
        return;
    LoadLookup(true);
    TField *f = DataFieldObj();
    // The values of a lookup field are buffered in the dataset and still carry the old language,
    // so they are recalculated. The edit's text is then read from the key field directly.
    if (f && f->Lookup() && f->DataSet() && f->DataSet()->Active()) {
        if (auto *state = dynamic_cast<IKvcQueryState *>(f->DataSet()))
            state->RecalcBufferFields();
        QString text;
        TField *key = KeyField();
        if (key && IsIntegerFieldType(key->DataType()))
            TranslateCode(key, text);
        else if (key)
            TranslateTerm(key, text);
        if (key)
            setEditText(text);
    }
}

// --- typed text --------------------------------------------------------------------------------

bool TwwCateg::MayAddTerms() const
{
    if (m_options.testFlag(coEnableInsert))
        return true;
    if (m_options.testFlag(coNoInsert))
        return false;
    TkvcDBFramework *db = nullptr;
    if (!GetKvcDBFramework(db, DataSourceValue()) || !db)
        return true;
    // The framework has separate defaults for bound and unbound controls. They count only when
    // neither option decides, and without a framework adding is allowed.
    return !db->Options().testFlag(DataFieldObj() ? fwdbDefaultDisableInsertCateg
                                                  : fwdbDefaultDisableInsertCateg4UnboundTwwCateg);
}

// Compares exactly, case included, in contrast to the search while typing: the result is used for
// storing.
int TwwCateg::itemOfText(const QString &text) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == text)
            return i;
    return -1;
}

// Searches the term column of the dataset, as the items may show translations instead. The search
// leaves the dataset on the row it found.
int TwwCateg::itemOfTerm(const QString &term) const
{
    if (!m_lookup || !m_lookup->Active())
        return -1;
    TField *begriff = m_lookup->FindField(QStringLiteral("begriff"));
    if (!begriff)
        return -1;
    int i = 0;
    for (m_lookup->First(); !m_lookup->Eof() && i < count(); m_lookup->Next(), ++i)
        if (begriff->AsString() == term)
            return i;
    return -1;
}

namespace {
// A row without a code matches no number, not even 0.
int itemOfCode(TDataSet *lookup, int rows, int code)
{
    TField *codeField = lookup ? lookup->FindField(QStringLiteral("code")) : nullptr;
    if (!codeField || !lookup->Active())
        return -1;
    int i = 0;
    for (lookup->First(); !lookup->Eof() && i < rows; lookup->Next(), ++i)
        if (!codeField->IsNull() && codeField->AsInteger() == code)
            return i;
    return -1;
}
}

// A number of at most four digits picks the term of that code.
bool TwwCateg::typedNumber(const QString &text, bool &isNumber)
{
    // The result says that the text has been dealt with; isNumber says that it was a number. False
    // with isNumber set means an unknown number, for which the callers open the list. "0012" picks
    // code 12, while "12345" is treated as text.
    isNumber = false;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return false;
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    isNumber = true;
    const int code = t.toInt();
    try {
        const bool loadedNow = !m_loaded;
        if (loadedNow)
            LoadLookup(false);
        int index = itemOfCode(m_lookup, count(), code);
        // A term hidden by the favourites filter is still a term.
        if (index < 0 && !loadedNow && FavoritesEnabled() && m_favFilterActive && FindValue(t, true, false)) {
            // The list is opened for a code search and not as a drop-down, so that the favourites
            // filter is off while the grid is closed.
            LoadLookup(true, true);
            index = itemOfCode(m_lookup, count(), code);
        }
        if (index >= 0)
            return StoreLookupRow(index);
    } catch (const std::exception &) {
        // An unreadable table: the number counts as unknown.
    }
    // For an unknown number the options decide: an emptied edit, the old text, or, with neither
    // set, the answer false and with it the open list.
    if (m_options.testFlag(coZeroWrongNumber)) {
        setEditText(QString());
        return true;
    }
    if (m_options.testFlag(coSetOldValueOnWrongNumber)) {
        // The stored value was not changed: showing it brings the old text back.
        TField *f = DataFieldObj();
        if (f && f->DataSet() && f->DataSet()->State() != dsInsert)
            showField();
        else
            setEditText(QString());
        return true;
    }
    return false;
}

// Validates the typed text before the control is left or the list opens. True means that this call
// opened the list itself, so showPopup and focusOutEvent must stop there. Without force only text
// that the user has changed is checked.
bool TwwCateg::CheckText(bool force)
{
    QLineEdit *edit = lineEdit();
    const bool modified = edit && edit->isModified();
    if ((!force && !modified) || !Modifiable() || currentText().isEmpty() || !DataFieldObj() || m_validating)
        return false;
    bool openList = false;
    {
        m_validating = true;
        // A message box shown during the check takes the focus and brings focusOutEvent back here;
        // m_validating ends that second call. The struct lifts the flag and the edit's mark also
        // on an exception, and its block closes before the list is opened.
        struct EndValidation
        {
            bool &flag;
            QLineEdit *edit;
            ~EndValidation()
            {
                flag = false;
                if (edit)
                    edit->setModified(false);
            }
        } endValidation{m_validating, edit};
        if (m_options.testFlag(coUseNumbers)) {
            bool isNumber = false;
            if (typedNumber(currentText(), isNumber))
                return false;
            openList = isNumber;
        }
        if (!openList)
            validateText();
    }
    if (!openList)
        return false;
    // A number that is no term: the user picks from the list.
    LoadLookup(false, false, true);
    // Calls the base class, because the control's own showPopup would check the same text again.
    QComboBox::showPopup();
    return true;
}

// Tells whether the text stands for a term of the category. The parameter works in both
// directions: where the manager knows a display text for the input, it replaces the text and the
// edit.
bool TwwCateg::isValidText(QString &text)
{
    if (m_options.testFlag(coEnableDataNotFromTable))
        return true;
    QString language;
    GetLanguage(language);
    if (IKvcCategManager *m = manager()) {
        if (m->LocateValue(this, m_lookup, m_category, language, text, GetRequestFlags()))
            return true;
        TField *f = DataFieldObj();
        QString shown = text;
        if ((!f || (f->DataSet() && f->DataSet()->IsEditing())) && m->GetDisplayText(this, m_lookup, shown)) {
            text = shown;
            setEditText(shown);
            return true;
        }
        return false;
    }
    const QString head = QStringLiteral("SELECT count(*) cnt FROM ") + categTable()
                         + QStringLiteral(" WHERE kategorie=") + SQLStr(m_category, true, this);
    // A decimal term may be stored with a point or a comma, so both spellings are looked for in
    // the German rows: "2,5" also finds "2.5". Both may exist, hence the test for more than none.
    if (IsDecimal()) {
        QString point = text, comma = text;
        point.replace(QLatin1Char(','), QLatin1Char('.'));
        comma.replace(QLatin1Char('.'), QLatin1Char(','));
        return GetSQLIntegerDef(head + QStringLiteral(" AND sprache='DE'") + QStringLiteral(" AND (begriff=")
                                    + SQLStr(point, true, this) + QStringLiteral(" OR begriff=")
                                    + SQLStr(comma, true, this) + QStringLiteral(")"),
                                {}, this)
               > 0;
    }
    return GetSQLIntegerDef(head + QStringLiteral(" AND sprache=") + SQLStr(language, true, this)
                                + QStringLiteral(" AND ") + m_displayColumn + QStringLiteral("=")
                                + SQLStr(text, true, this),
                            {}, this)
           == 1;
}

// Stores a text that has passed the check, either as free text or as the list row that shows it.
// If no row can be stored, the field's value is shown again.
void TwwCateg::writeValidText(const QString &text)
{
    TField *f = DataFieldObj();
    TField *key = KeyField();
    TDataSet *ds = f ? f->DataSet() : nullptr;
    // A display field over an integer key cannot take free text, since the key needs the code of a
    // real row.
    const bool numericKeyDisplay = key && !f->IsDataField() && IsIntegerFieldType(key->DataType());
    if (m_options.testFlag(coEnableEdit) && ds && ds->IsEditing() && !IsDecimal() && !NumericField()
        && !numericKeyDisplay && itemOfText(text) < 0) {
        // Free text: stored as the term that shows it, or as typed.
        if (key) {
            QString term;
            TermOfText(text, term);
            // Fields are assigned only when they differ, so that an unchanged text does not mark
            // the record as changed.
            if (f->IsDataField() && f->AsString() != text)
                f->SetAsString(text);
            if (key->AsString() != term)
                key->SetAsString(term);
        } else {
            QString value = text;
            if (ShowsTranslation())
                TermOfText(text, value);
            if (f->AsString() != value)
                f->SetAsString(value);
        }
        if (lineEdit())
            lineEdit()->setModified(false);
        return;
    }
    int index = itemOfText(text);
    if (index < 0 && m_favFilterActive) {
        // The term is hidden by the favourites filter: list every term.
        LoadLookup(true);
        index = itemOfText(text);
    }
    // With translations in the list the user may have typed the term itself, which the items do
    // not show.
    if (index < 0)
        index = itemOfTerm(text);
    if (index < 0 || !StoreLookupRow(index))
        showField();
}

// Brings the text into its normal form, checks it, and stores it or offers to add it as a new
// term. The caller has made sure that there is a data field.
void TwwCateg::validateText()
{
    TField *f = DataFieldObj();
    TDataSet *ds = f->DataSet();
    QString text = currentText();
    const bool editing = ds && ds->IsEditing();
    const auto normalise = [&](QString &t) {
        // Plain text is merely trimmed. A decimal is rewritten to the category's scale and
        // separator and is refused when it is no number.
        if (!IsDecimal()) {
            t = t.trimmed();
            return true;
        }
        return AbstractDBProcedures.NormalizeCategoryDecimalProc
                   ? AbstractDBProcedures.NormalizeCategoryDecimalProc(t, m_props.Scale)
                   : NormalizeCategoryDecimal(t, m_props.Scale, QLatin1Char('.'), QLatin1Char(','));
    };
    if (editing) {
        QString normalised = text;
        if (!normalise(normalised)) {
            ShowMessage(QStringLiteral("%1 is invalid").arg(text));
            return;
        }
        if (normalised != text) {
            text = normalised;
            setEditText(text);
        }
        double number = 0;
        // The number is compared as a number, so another spelling of the same value does not
        // change the field. The edit is set again afterwards, as the assignment can come back
        // through the link and redraw it.
        if (IsDecimal() && decimalOfTerm(text, number) && (f->IsNull() || f->AsFloat() != number)) {
            f->SetAsFloat(number);
            setEditText(text);
        }
    }
    if (!MayAddTerms()) {
        if (isValidText(text)) {
            writeValidText(text);
        } else {
            setEditText(QString());
            showField();
        }
        return;
    }
    if (isValidText(text)) {
        writeValidText(text);
        return;
    }
    const QString question =
        LangText(QStringLiteral("Der Text \"%1\", den Sie eingeben, muß einem Eintrag in der Liste entsprechen!\r\nIn "
                                "die Liste jetzt hinzufügen ?"),
                 QStringLiteral(
                     "The text \"%1\" you entered has to correspond to text in the list.\r\nAdd to the list now ?"))
            .arg(text);
    if (MessageDlg(question, mtInformation, mbOKCancel) != mrOk) {
        setEditText(QString());
        return;
    }
    // Repeated here because the first normalisation is skipped when the dataset is not being
    // edited, and the new term must be stored in its normal form.
    if (!normalise(text) || !AddTermFromText(text))
        return;
    // Searched by term and not by shown text; the row also supplies the code for StoreLookupRow.
    const int index = itemOfTerm(text);
    if (index < 0)
        return;
    StoreLookupRow(index);
}

// Adds the term to the category and reloads the list; the caller then stores the new row. The
// manager does the writing if there is one, otherwise the rows are inserted here. False means that
// the term was not added or the list could not be loaded.
bool TwwCateg::AddTermFromText(const QString &term)
{
    if (!m_lookup || term.isEmpty())
        return false;
    QString language;
    GetLanguage(language);
    // While this is set, Refresh keeps the typed text in the edit. It covers the whole method,
    // including the notification at its end, which may lead back to this control.
    m_insertingTerm = true;
    struct EndInsert
    {
        bool &flag;
        ~EndInsert() { flag = false; }
    } endInsert{m_insertingTerm};
    if (IKvcCategManager *m = manager()) {
        if (!m->AddTerm(this, m_lookup, m_category, language, term))
            return false;
        LoadLookup(true);
        setEditText(term);
        return m_loaded;
    }
    const QString t = categTable();
    const QString cat = SQLStr(m_category, true, this);
    const bool withCode =
        (IsCodeValue() || m_options.testFlag(coIsIntegerCategory)) && m_lookup->FindField(QStringLiteral("code"));
    // A term always has its German row: another language's row alone would
    // not be listed anywhere but in that language.
    QStringList languages{language};
    if (!IsGermanLanguage(language))
        languages << QStringLiteral("DE");
    try {
        auto work = [&] {
            // The next code is one above the highest of the category, so 7 is followed by 8, and a
            // category without a code starts at 1. It is drawn once, outside the language loop, so
            // that the rows of one term share it.
            int code = 1, max = 0;
            if (withCode
                && GetSQLInteger(QStringLiteral("SELECT max(code) FROM %1 WHERE kategorie=%2").arg(t, cat), max,
                                 scoReraise, this))
                code = max + 1;
            for (const QString &rowLanguage : languages) {
                const QString lang = SQLStr(rowLanguage, true, this);
                // Sort numbers advance in tens per language, which leaves room for later rows
                // between them: 30 is followed by 40, and the first row gets 10.
                int sort = 10;
                if (GetSQLInteger(QStringLiteral("SELECT max(sort_nr) FROM %1 WHERE kategorie=%2 AND sprache=%3")
                                      .arg(t, cat, lang),
                                  max, scoReraise, this))
                    sort = max + 10;
                const QString literal = SQLStr(term, true, this);
                QString columns = QStringLiteral("begriff,sprache,kategorie,uebersetzung,sort_nr");
                // The new term serves as its own translation until somebody enters one.
                QString values = literal + QStringLiteral(",") + lang + QStringLiteral(",") + cat + QStringLiteral(",")
                                 + literal + QStringLiteral(",") + QString::number(sort);
                if (withCode) {
                    columns += QStringLiteral(",code");
                    values += QStringLiteral(",") + QString::number(code);
                }
                ExecSQLEx(QStringLiteral("INSERT INTO ") + t + QStringLiteral("(") + columns
                              + QStringLiteral(") VALUES (") + values + QStringLiteral(")"),
                          sqlInsertExec, kooReraise, this);
            }
        };
        // Code and rows in one write transaction: no two users draw the same
        // code, and a failing row leaves no half term behind.
        if (TAbstractDBComponets *services = GetDBComponents(this))
            services->RunInWriteTransaction(work);
        else
            work();
    } catch (const std::exception &e) {
        HandleFrameworkException(e, QStringLiteral("AddTerm"), term, OpenOptionsToExceptFlags({}));
        return false;
    }
    NotifyCategoryChanged(QCoreApplication::instance(), m_category, language);
    LoadLookup(true);
    setEditText(term);
    return true;
}

bool TwwCateg::Refresh()
{
    if (!m_insertingTerm)
        return LoadLookup(true);
    // While it adds a term itself the typed text stays in the edit.
    const QString kept = currentText();
    const bool ok = LoadLookup(true);
    if (currentText() != kept)
        setEditText(kept);
    return ok;
}

void TwwCateg::ReloadForCategory(const QString &category)
{
    // A list that has not been loaded yet needs no refresh, because its first load reads the
    // changed table anyway.
    if (category == m_category && m_loaded)
        Refresh();
}

// --- drop-down, favourites, menus ------------------------------------------------------------

void TwwCateg::showPopup()
{
    // During validation the list stays closed; CheckText opens it itself when an unknown number
    // calls for it.
    if (m_validating)
        return;
    if (CheckText(true))
        return;
    // The reload shows the stored value; a text the check left (or emptied)
    // stays in the edit.
    const QString text = currentText();
    LoadLookup(false, false, true);
    if (currentText() != text)
        setEditText(text);
    QComboBox::showPopup();
}

void TwwCateg::SetFavoritesOnlyAndShow(bool value)
{
    // The reload below runs with the grid closed, and thus without the favourites filter;
    // showPopup then loads as a drop-down and applies the new switch.
    if (view()->isVisible())
        hidePopup();
    m_favoritesOnly = value;
    if (auto *favorites = dynamic_cast<IKvcCategFavorites *>(manager()))
        favorites->SaveFavoritesOnly(this, value);
    LoadLookup(true);
    showPopup();
}

// Works on the dataset record that belongs to the grid row; the manager's favourites interface
// does the writing. Without that interface, or without a mark column, nothing happens.
void TwwCateg::ToggleFavorite(int row)
{
    auto *favorites = dynamic_cast<IKvcCategFavorites *>(manager());
    if (!favorites || !m_lookup || !m_lookup->Active() || row < 0 || row >= m_lookup->RecordCount())
        return;
    m_lookup->SetRecNo(row + 1);
    TField *fav = m_lookup->FindField(QStringLiteral("fav"));
    if (!fav)
        return;
    // The mark may be a boolean or a number; for a number, 0 means no favourite.
    bool value = fav->DataType() == ftBoolean ? !fav->AsBoolean() : fav->AsInteger() == 0;
    favorites->SetFavorite(this, fav, value);
}

void TwwCateg::ItemClick(TMenuItem *item)
{
    // The numbers are the tags given to the menu items in TkvcCatGridMenuLocalObject and
    // TwwCategPopupMenuHandler; both menus end here, so a new tag has to be unique across the two.
    switch (MenuItemTag(item)) {
    case 0: {
        // The main window opens the category window at this category and
        // has done so when the call returns.
        const QString key = m_category;
        // WM_USER is 1024, so the message is 1024 + 1399 = 2423, the value of WM_KVC_EDITCATEGORY.
        // The local copy of the key keeps the UTF-16 text alive while the receiver reads it
        // through the pointer.
        SendMessage(Application::MainForm(), WM_USER + 1399, 0, reinterpret_cast<qintptr>(key.utf16()));
        break;
    }
    case 1: SetSort(cssBegriff); break;
    case 2: SetSort(cssSortNr); break;
    case 3: SetSort(cssUebersetzung); break;
    case 4: SetSort(cssCode); break;
    case 10: SetFavoritesOnlyAndShow(true); break;
    case 11: SetFavoritesOnlyAndShow(false); break;
    case 12: hidePopup(); break;
    default: break;
    }
}

// --- keys ----------------------------------------------------------------------------------

void TwwCateg::fireCloseUp(bool modified)
{
    if (OnCloseUp) {
        TField *f = DataFieldObj();
        OnCloseUp(this, m_lookup, f ? f->DataSet() : nullptr, modified);
    }
}

void TwwCateg::restoreOldValue()
{
    TField *f = DataFieldObj();
    // Outside an edit there is nothing to take back.
    if (!f || !f->DataSet() || !f->DataSet()->IsEditing())
        return;
    const auto restore = [](TField *field) {
        // An old value that is missing or null is restored by clearing the field, not by assigning
        // an empty variant.
        const QVariant old = field->OldValue();
        if (!old.isValid() || old.isNull())
            field->Clear();
        else
            field->SetAsVariant(old);
    };
    if (TField *key = KeyField(); key && !f->IsDataField())
        restore(key);
    else if (f->IsDataField())
        restore(f);
    showField();
}

void TwwCateg::stepByKey(bool down)
{
    // The load may show the stored value again, so the current row is read after it.
    LoadLookup(false, false, true);
    const int rows = count();
    if (rows == 0)
        return;
    int index = currentIndex();
    // From an empty box Down starts at the first row and Up at the last. Otherwise the step stops
    // at the ends: with 5 rows, Down on index 4 stays at 4.
    if (index < 0 || currentText().isEmpty())
        index = down ? 0 : rows - 1;
    else
        index = down ? qMin(index + 1, rows - 1) : qMax(index - 1, 0);
    if (DataFieldObj()) {
        if (!StoreLookupRow(index))
            return;
    } else {
        setCurrentIndex(index);
    }
    fireCloseUp(true);
}

void TwwCateg::clearByKey()
{
    TField *f = DataFieldObj();
    if (!f) {
        setEditText(QString());
        return;
    }
    TField *key = KeyField();
    const bool hasValue = !f->IsNull() || (key && !key->IsNull());
    // A field that is already null does not put the dataset into edit mode.
    if (!hasValue || !bringIntoEdit(f->DataSet()))
        return;
    if (f->IsDataField())
        f->Clear();
    if (key && !f->IsDataField())
        key->Clear();
    showField();
    fireCloseUp(true);
}

// Sorts the keys by state: a control that cannot be modified, an open list, then a closed list.
// What remains goes to the base class as typing, provided that typing is allowed.
void TwwCateg::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool listOpen = view()->isVisible();
    // Enter still opens the list for reading. Other keys are swallowed, so that the base class
    // cannot change the row or the text.
    if (!Modifiable()) {
        if (enter) {
            if (listOpen) {
                QComboBox::keyPressEvent(event);
            } else {
                LoadLookup(false, false, true);
                QComboBox::showPopup();
            }
        }
        event->accept();
        return;
    }
    if (listOpen) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && event->modifiers().testFlag(Qt::AltModifier)) {
        // Alt with an arrow drops the list, as in every combo box; the plain
        // arrows step through the terms.
        showPopup();
        event->accept();
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_options.testFlag(coUseNumbers) && DataFieldObj() && !currentText().isEmpty() && !m_validating) {
            bool isNumber = false;
            bool handled = false;
            {
                // Held during the number search, because storing a row can show a message that
                // takes the focus and would start CheckText.
                m_validating = true;
                struct EndValidation
                {
                    bool &flag;
                    ~EndValidation() { flag = false; }
                } endValidation{m_validating};
                handled = typedNumber(currentText(), isNumber);
            }
            if (handled) {
                // The number has been dealt with, so leaving the control must not check it again.
                lineEdit()->setModified(false);
                event->accept();
                return;
            }
            if (isNumber) {
                // A number that is no term: the user picks from the list.
                LoadLookup(false, false, true);
                QComboBox::showPopup();
                event->accept();
                return;
            }
        }
        // Other input goes through showPopup, which validates the text before it opens the list.
        showPopup();
        event->accept();
        return;
    case Qt::Key_Escape:
        restoreOldValue();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!m_options.testFlag(coDisableScrollOnKeys))
            stepByKey(key == Qt::Key_Down);
        event->accept();
        return;
    case Qt::Key_Delete:
        // Where terms may be typed, Delete edits the text as usual; elsewhere it clears the stored
        // value.
        if (MayType(true) && MayAddTerms())
            break;
        clearByKey();
        event->accept();
        return;
    default: break;
    }
    // Only keys that change the text are blocked. Cursor keys carry no printable text and still
    // reach the edit.
    const bool typing = !event->text().isEmpty() && (event->text().at(0).isPrint() || key == Qt::Key_Backspace);
    if ((typing || key == Qt::Key_Delete) && !MayType(true) && !MayAddTerms()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TwwCateg::focusOutEvent(QFocusEvent *event)
{
    // When the check has opened the list, the base class is not told of the focus loss, as the
    // user is still working in this control.
    if (!CheckText(false))
        QComboBox::focusOutEvent(event);
}

// Handles what the combo box does not see itself: the edit's context menu, the keys of the open
// grid, and clicks on the favourite mark in its viewport. True stops the event there.
bool TwwCateg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::ContextMenu) {
        // The edit's menu is the control's (the shared menu of the window).
        if (TPopupMenu *menu = PopupMenuOf(this)) {
            menu->Popup(this, static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        return false;
    }
    QTableView *grid = DropDownGrid();
    if (grid && watched == grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            // Escape closes the open list taking its row.
            const int row = grid->currentIndex().row();
            // The row is read before the list closes and stored afterwards; a row that cannot be
            // stored gives way to the field's value.
            hidePopup();
            if (row >= 0 && Modifiable() && !StoreLookupRow(row))
                showField();
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && count() > 0) {
            // Moving through the open list by keys changes the value where
            // that is allowed; the mouse passing over it never does.
            const int current = grid->currentIndex().row();
            // The step stops at the first and the last row. With no current row, -1, Down goes to
            // row 0 and Up as well.
            const int row = key == Qt::Key_Down ? qMin(current + 1, count() - 1) : qMax(current - 1, 0);
            grid->setCurrentIndex(model()->index(row, modelColumn()));
            if (MayChangeByScroll())
                StoreLookupRow(row);
            return true;
        }
    }
    if (grid && watched == grid->viewport()) {
        const QEvent::Type t = event->type();
        // Press, release and double click on the mark are all swallowed, or the combo box would
        // take one of them as a pick and close the list. The mark itself changes on the release,
        // once per click.
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QModelIndex index = grid->indexAt(me->position().toPoint());
            const int favColumn = favoriteColumn();
            if (me->button() == Qt::LeftButton && index.isValid() && favColumn >= 0 && index.column() == favColumn) {
                // A click on the mark toggles the favourite; the list stays open.
                if (t == QEvent::MouseButtonRelease)
                    ToggleFavorite(index.row());
                return true;
            }
        }
    }
    return QComboBox::eventFilter(watched, event);
}

// --- the shared popup menu's entries and the menu of the open list -------------------------------

namespace {
QString captionOf(const char *german, const char *english)
{
    return LangText(QString::fromUtf8(german), QString::fromUtf8(english));
}

// The menu may have been opened on the grid or on its viewport, so the parent is tried too. The
// result is never null: any other component raises the exception.
TwwCateg *comboOfGrid(QObject *component)
{
    auto *grid = qobject_cast<QTableView *>(component);
    if (!grid && component && component->parent())
        grid = qobject_cast<QTableView *>(component->parent()); // its viewport
    auto *combo = grid ? qobject_cast<TwwCateg *>(grid->property("CategCombo").value<QObject *>()) : nullptr;
    if (!combo)
        throw EAssertionFailed(
            QStringLiteral("the menu's component is no drop-down list of a category combo box (wwCateg, line 466)"));
    return combo;
}

// One menu serves the drop-down lists of the category boxes. It keeps no reference to a control;
// the click and popup handlers find the control through the menu's popup component at that moment.
class TkvcCatGridMenuLocalObject
{
public:
    ~TkvcCatGridMenuLocalObject() { delete menu; }
    TPopupMenu *Menu()
    {
        // Built at the first request and reused afterwards.
        if (menu)
            return menu;
        menu = new TPopupMenu(nullptr);
        const auto click = [this](TMenuItem *item) {
            if (TwwCateg *combo = comboOfGrid(menu->PopupComponent()))
                combo->ItemClick(item);
        };
        showFavorites =
            AddPopupMenuItem(menu, captionOf("Favoriten anzeigen", "Show favorites"), click, 10, QString(), -1);
        showAll = AddPopupMenuItem(menu, captionOf("Alle anzeigen", "Show all"), click, 11, QString(), -1);
        close = AddPopupMenuItem(menu, captionOf("Schließen", "Close"), click, 12, QString(), -1);
        // The state is set anew at each opening, since the next list may have another favourites
        // switch. The entry that matches the present state is disabled.
        menu->OnPopup = [this](QObject *) {
            TwwCateg *combo = comboOfGrid(menu->PopupComponent());
            showFavorites->setVisible(true);
            showAll->setVisible(true);
            showFavorites->setEnabled(!combo->GetFavoritesOnly());
            showAll->setEnabled(combo->GetFavoritesOnly());
        };
        return menu;
    }
    TPopupMenu *menu = nullptr;
    TMenuItem *showFavorites = nullptr, *showAll = nullptr, *close = nullptr;
};

// Holding the object in a function's static variable makes it independent of the order in which
// units are initialised.
std::unique_ptr<TkvcCatGridMenuLocalObject> &gridMenuObject()
{
    static std::unique_ptr<TkvcCatGridMenuLocalObject> object;
    return object;
}
}

TPopupMenu *CatGridPopupMenu()
{
    if (!gridMenuObject()) {
        gridMenuObject() = std::make_unique<TkvcCatGridMenuLocalObject>();
        // A menu must not outlive the application object.
        static bool routineAdded = false;
        // The routine is registered once, although the menu itself can be freed and created again.
        if (!routineAdded) {
            routineAdded = true;
            qAddPostRoutine(FreeCatGridPopupMenu);
        }
    }
    return gridMenuObject()->Menu();
}

void FreeCatGridPopupMenu()
{
    gridMenuObject().reset();
}

// Adds the category entries to the shared menu and keeps pointers to them for later updates. The
// captions come from TranslateItems, and the control is looked up at the click, so one set of
// entries serves different boxes.
void TwwCategPopupMenuHandler::AddItems(TPopupMenu *menu)
{
    m_menu = menu;
    const auto click = [this](TMenuItem *item) {
        if (auto *combo = qobject_cast<TwwCateg *>(m_menu ? m_menu->PopupComponent() : nullptr))
            combo->ItemClick(item);
    };
    m_showFavorites = AddPopupMenuItem(menu, QString(), click, 10, QString(), -1);
    m_showAll = AddPopupMenuItem(menu, QString(), click, 11, QString(), -1);
    m_separator = AddPopupMenuItem(menu, QStringLiteral("-"), {}, 0, QString(), -1);
    m_edit = AddPopupMenuItem(menu, QString(), click, 0, QString(), -1);
    m_arrange = AddPopupMenuItem(menu, QString(), {}, -1, QString(), -1);
    m_byTerm = AddPopupMenuItem(m_arrange, QString(), click, 1, QString(), -1);
    m_byTranslation = AddPopupMenuItem(m_arrange, QString(), click, 3, QString(), -1);
    m_byCode = AddPopupMenuItem(m_arrange, QString(), click, 4, QString(), -1);
    m_bySortNo = AddPopupMenuItem(m_arrange, QString(), click, 2, QString(), -1);
    for (TMenuItem *item : {m_byTerm, m_byTranslation, m_byCode, m_bySortNo})
        item->setCheckable(true);
    TranslateItems();
}

void TwwCategPopupMenuHandler::TranslateItems()
{
    // Before AddItems has run there are no entries to name.
    if (!m_edit)
        return;
    m_showFavorites->setText(captionOf("Favoriten anzeigen", "Show favorities"));
    m_showAll->setText(captionOf("Alle anzeigen", "Show all"));
    m_edit->setText(captionOf("Bearbeiten", "Edit"));
    m_arrange->setText(captionOf("Sortieren", "Arrange"));
    m_byTerm->setText(captionOf("Begriff", "Term"));
    m_byTranslation->setText(captionOf("Übersetzung", "Translation"));
    m_byCode->setText(captionOf("Code", "Code"));
    m_bySortNo->setText(captionOf("Sort Nr.", "Sort No."));
}

// Fits the entries to the component the menu opens on. For a component that is no category box
// combo is null, and the entries are hidden. The framework's mask can hide editing and sorting in
// addition to the control's own options.
void TwwCategPopupMenuHandler::UpdateItems(TPopupMenu *menu)
{
    auto *combo = qobject_cast<TwwCateg *>(menu->PopupComponent());
    THidePopupMenuMask mask;
    TkvcDBFramework *db = nullptr;
    if (combo && GetKvcDBFramework(db, combo->dataSourceObject()) && db)
        mask = db->HidePopupMenuMask;
    m_edit->setVisible(combo && !combo->CatOptions().testFlag(coHideEditPopupMenu)
                       && !mask.testFlag(hpHideEditCategPopupMenu));
    m_arrange->setVisible(combo && !combo->ShowsNumber() && !combo->CatOptions().testFlag(coHideSortPopupMenu)
                          && !mask.testFlag(hpHideSortCategPopupMenu));
    m_byTerm->setVisible(combo);
    m_bySortNo->setVisible(combo);
    m_byTranslation->setVisible(combo && !combo->IsDecimal());
    // Sorting by code is offered only where codes are the stored values; a decimal list has
    // neither this order nor the one by translation.
    m_byCode->setVisible(combo && !combo->IsDecimal() && combo->IsCodeValue());
    const TwwSortStyl sort = combo ? combo->Sort() : cssBegriff;
    m_byTerm->setChecked(combo && sort == cssBegriff);
    m_bySortNo->setChecked(combo && sort == cssSortNr);
    m_byTranslation->setChecked(combo && sort == cssUebersetzung);
    m_byCode->setChecked(combo && sort == cssCode);
    const bool favorites = combo && combo->FavoritesEnabled();
    m_showFavorites->setVisible(favorites);
    m_showAll->setVisible(favorites);
    m_showFavorites->setEnabled(favorites && !combo->GetFavoritesOnly());
    m_showAll->setEnabled(favorites && combo->GetFavoritesOnly());
    // Must come last, because it asks for the visibility set above: the line is needed only with
    // favourites above it and an entry below it.
    m_separator->setVisible(favorites && (m_edit->isVisible() || m_arrange->isVisible()));
}

// --- rules that stand on their own ------------------------------------------------------------

namespace {
QChar localSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

// The text as a number when it is a plain decimal number with `separator`.
bool readDecimal(const QString &text, QChar separator, double &value)
{
    QString s = text.trimmed();
    s.replace(separator, QLatin1Char('.'));
    // Accepts an optional sign, digits and one point, so "12", "5." and ".5" pass, while "1.2.3"
    // and "1e5" do not. The conversion alone would let the exponent through.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!plain.match(s).hasMatch())
        return false;
    bool ok = false;
    value = s.toDouble(&ok);
    return ok;
}

bool has(TCatOptions set, TCatOption o)
{
    return set.testFlag(o);
}

// Drops the zeros after the decimal point, and the point when nothing follows it.
void dropTrailingZeros(QString &s, QChar point)
{
    // Without a decimal point the zeros belong to the number: "100" must not become "1". With one,
    // "2.50" becomes "2.5" and "3.00" becomes "3".
    if (!s.contains(point))
        return;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(point))
        s.chop(1);
}
}

QString SortColumnOf(TwwSortStyl style)
{
    switch (style) {
    case cssSortNr: return QStringLiteral("sort_nr");
    case cssUebersetzung: return QStringLiteral("uebersetzung");
    case cssCode: return QStringLiteral("code");
    case cssBegriff: break;
    }
    return QStringLiteral("begriff");
}

// Resolves contradictions between the options in favour of what has just been switched. The rules
// run in sequence on v, and "newly" looks at the running value, so an option set by one rule can
// trigger a later one. From an empty set, coZeroWrongNumber brings coUseNumbers, which in turn
// brings coNoInsert and coEnableEdit. Moving a rule changes the result.
TCatOptions ApplyCatOptionRules(TCatOptions old, TCatOptions value, TwwSortStyl &sort)
{
    TCatOptions v = value;
    auto newly = [&](TCatOption o) { return has(v, o) && !has(old, o); };
    auto removed = [&](TCatOption o) { return has(old, o) && !has(v, o); };
    if (newly(coShowUebersetzungInLookup))
        v &= ~TCatOptions(coShowUebersetzung);
    else if (newly(coShowUebersetzung))
        v &= ~TCatOptions(coShowUebersetzungInLookup);
    // Covers the case in which both options were set before, so that neither is new: the
    // translation beside the term wins.
    if (has(v, coShowUebersetzung) && has(v, coShowUebersetzungInLookup))
        v &= ~TCatOptions(coShowUebersetzung);
    if (newly(coNoInsert))
        v &= ~TCatOptions(coEnableInsert);
    // Both options make sense only with an editable text and go with it.
    if (removed(coEnableEdit))
        v &= ~(TCatOptions(coEnableDataNotFromTable) | coEnableInsert);
    // Stands after the rule for coNoInsert and before those for numbers. If coNoInsert is new as
    // well, coEnableInsert has already been dropped; if coUseNumbers is new as well, it is dropped
    // here.
    if (newly(coEnableInsert)) {
        v |= coEnableEdit;
        v &= ~(TCatOptions(coNoInsert) | coEnableDataNotFromTable | coUseNumbers);
    }
    // Otherwise the rule for coEnableDataNotFromTable below would set coNoInsert again at once.
    if (removed(coNoInsert))
        v &= ~TCatOptions(coEnableDataNotFromTable);
    if (newly(coZeroWrongNumber)) {
        v |= coUseNumbers;
        v &= ~TCatOptions(coSetOldValueOnWrongNumber);
    }
    if (newly(coSetOldValueOnWrongNumber)) {
        v |= coUseNumbers;
        v &= ~TCatOptions(coZeroWrongNumber);
    }
    if (newly(coUseNumbers)) {
        v |= TCatOptions(coNoInsert) | coEnableEdit;
        v &= ~(TCatOptions(coEnableDataNotFromTable) | coEnableInsert);
    }
    // Applies whenever the option is set, not only when it is new, so its companions cannot be
    // switched off singly.
    if (has(v, coEnableDataNotFromTable)) {
        v |= TCatOptions(coEnableEdit) | coNoInsert;
        v &= ~(TCatOptions(coEnableInsert) | coShowUebersetzung);
    }
    if (newly(coEnableFavorities))
        v &= ~TCatOptions(coDisableFavorities);
    if (newly(coDisableFavorities))
        v &= ~TCatOptions(coEnableFavorities);
    if (newly(coEnableModifyOnScrollGrid))
        v &= ~TCatOptions(coDisableModifyOnScrollGrid);
    if (newly(coDisableModifyOnScrollGrid))
        v &= ~TCatOptions(coEnableModifyOnScrollGrid);
    // The number takes the place of the texts in the list, so the translation and number-typing
    // options go, and the caller's order changes to the code.
    if (newly(coShowNumber)) {
        sort = cssCode;
        v &= ~(TCatOptions(coShowUebersetzungInLookup) | coShowUebersetzung | coUseNumbers | coZeroWrongNumber);
    }
    return v;
}

// Compares only the options that change which rows or columns are requested; for the others,
// rebuilding the grid's columns is enough.
bool CatOptionsNeedReload(TCatOptions old, TCatOptions value)
{
    const TCatOptions watched = TCatOptions(coShowUebersetzungInLookup) | coShowUebersetzung | coShowMultilang
                                | coNoShowMultilang | coUseNumbers | coEnableFavorities | coDisableFavorities;
    return (old & watched) != (value & watched);
}

bool FormatCategoryDecimal(int scale, QString &text, double value, QChar local, QChar category)
{
    // Fixed notation with 15 significant digits, then rounded to the scale
    // when the number has another number of decimals.
    const int intDigits = value == 0 ? 1 : std::max(1, int(std::floor(std::log10(std::fabs(value)))) + 1);
    QString s = QString::number(value, 'f', std::max(0, 15 - intDigits));
    dropTrailingZeros(s, QLatin1Char('.'));
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(s.size() - point - 1);
    if (decimals != scale)
        s = QString::number(value, 'f', std::max(0, scale));
    s.replace(QLatin1Char('.'), local);
    // Needed again, because rounding to the scale has filled up with zeros: 1234.5 at scale 2 has
    // become "1234.50".
    dropTrailingZeros(s, local);
    if (!category.isNull() && local != category)
        s.replace(local, category);
    text = s;
    return true;
}

// Rewrites a typed number in the category's form; the text is changed only on success, and an
// empty text is valid. With scale 2, a local point and a decimal comma in the category, " 02,50"
// becomes "2,5".
bool NormalizeCategoryDecimal(QString &text, int scale, QChar local, QChar category)
{
    if (text.isEmpty())
        return true;
    QString s = text;
    // Both characters are read as the decimal separator, so thousands separators are not
    // understood: "1.234,5" then contains two separators and is refused.
    s.replace(QLatin1Char(','), local);
    s.replace(QLatin1Char('.'), local);
    double value = 0;
    if (!readDecimal(s, local, value))
        return false;
    return FormatCategoryDecimal(scale, text, value, local, category);
}

// Tells whether the integer part needs more places than length minus scale. With length 6 and
// scale 2 there are 4: "12345.6" is too long, "0012.5" is not. Length 0 means no limit, and a text
// that is no longer than the integer places passes without being read.
bool CategoryDecimalTooLong(const QString &text, int length, int scale)
{
    if (text.isEmpty() || length == 0)
        return false;
    if (length - scale >= text.size())
        return false;
    QString s = text;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    double value = 0;
    if (!readDecimal(s, QLatin1Char('.'), value))
        return true;
    QString digits = s.trimmed();
    // Neither the sign nor leading zeros take up a place; a single zero is kept as the integer
    // part.
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? digits : digits.left(point);
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    return integer.size() > length - scale;
}

namespace {
// The first value of `head` + language condition + `tail`, in the language
// and then in German; an empty value counts as none, as a missing row does.
bool firstInLanguageThenGerman(QObject *context, const QString &head, const QString &language, const QString &tail,
                               QString &value)
{
    // For German the list has one entry, so the same query is not sent twice. When nothing is
    // found, value stays as it was, and the callers use the false result for their own fallback.
    QStringList languages{language};
    if (!IsGermanLanguage(language))
        languages << QStringLiteral("DE");
    for (const QString &lang : languages) {
        QString found;
        if (GetSQLString(head + QStringLiteral(" AND sprache=") + SQLStr(lang, true, context) + tail, found,
                         scoEnableMore, context)
            && !found.isEmpty()) {
            value = found;
            return true;
        }
    }
    return false;
}

QString whereCategory(const QString &table, const QString &column, const QString &category)
{
    // The WHERE clause is left open at its end, so that the callers can attach the language and
    // their own condition with AND.
    return QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE kategorie=")
           + SQLStr(category);
}
}

void CategTermOfText(QObject *context, const QString &table, const QString &category, const QString &language,
                     const QString &text, QString &term)
{
    term.clear();
    if (text.isEmpty())
        return;
    // An unknown text is answered with itself, so the caller can store it as a new term.
    if (!firstInLanguageThenGerman(context, whereCategory(table, QStringLiteral("begriff"), category), language,
                                   QStringLiteral(" AND uebersetzung=") + SQLStr(text, true, context), term))
        term = text;
}

void CategTranslateTerm(QObject *context, const QString &table, const QString &category, const QString &language,
                        const QString &value, bool translated, QString &text)
{
    text.clear();
    if (value.isEmpty())
        return;
    // Without translation no query is sent. A term without a translated text in either language is
    // shown as it is.
    if (!translated
        || !firstInLanguageThenGerman(context, whereCategory(table, QStringLiteral("uebersetzung"), category), language,
                                      QStringLiteral(" AND begriff=") + SQLStr(value, true, context), text))
        text = value;
}

void CategTranslateCode(QObject *context, const QString &table, const QString &category, const QString &language,
                        const QVariant &code, bool translated, QString &text)
{
    text.clear();
    bool ok = false;
    // The code goes into the statement only as a number that has been converted here, not as the
    // field's text.
    const qint64 number = code.isNull() ? 0 : code.toString().trimmed().toLongLong(&ok);
    // Null, unreadable input and 0 count as no code and give an empty text. A code without a row
    // also leaves it empty, whereas CategTranslateTerm falls back to the value.
    if (!ok || number == 0)
        return;
    const QString column = translated ? QStringLiteral("uebersetzung") : QStringLiteral("begriff");
    firstInLanguageThenGerman(context, whereCategory(table, column, category), language,
                              QStringLiteral(" AND code=") + QString::number(number), text);
}

// Registers the menu entries and publishes the decimal rules through AbstractDBProcedures. While
// these hooks are null, showField shows the plain field value, fillItems marks no numeric term as
// too long, and validateText uses the rule directly with point and comma.
void wwCateg_Initialize()
{
    RegisterPopupMenuHandler(&MakePopupMenuHandler<TwwCategPopupMenuHandler>);
    AbstractDBProcedures.FormatCategoryDecimalProc = [](int scale, QString &text, double value) {
        // The separators are read at each call, so a category separator set later takes effect
        // without registering again.
        return FormatCategoryDecimal(scale, text, value, localSeparator(),
                                     AbstractDBProcedures.CategoryDecimalSeparator);
    };
    AbstractDBProcedures.NormalizeCategoryDecimalProc = [](QString &text, int scale) {
        return NormalizeCategoryDecimal(text, scale, localSeparator(), AbstractDBProcedures.CategoryDecimalSeparator);
    };
    AbstractDBProcedures.CategoryDecimalTooLongProc = [](const QString &text, int length, int scale) {
        return CategoryDecimalTooLong(text, length, scale);
    };
}

void wwCateg_Finalize()
{
    // The handler is identified by the same template instance that was registered. Afterwards the
    // grid menu is freed and the hooks are emptied, so that they do not point into a unit that has
    // been shut down.
    UnregisterPopupMenuHandler(&MakePopupMenuHandler<TwwCategPopupMenuHandler>);
    FreeCatGridPopupMenu();
    AbstractDBProcedures.FormatCategoryDecimalProc = nullptr;
    AbstractDBProcedures.NormalizeCategoryDecimalProc = nullptr;
    AbstractDBProcedures.CategoryDecimalTooLongProc = nullptr;
}
