/*
 * Runs a combo box whose items mirror a lookup dataset row by row: an item's text is what the user
 * sees, its data is what the field stores. Loading goes from LoadLookup through the category
 * manager to fillItems, which rebuilds the items and ends in showField; the data link also calls
 * showField when the record changes. The way back starts in picked or CheckText and ends in
 * StoreLookupRow, which puts the dataset into edit mode and writes the field. m_filling is the
 * shared guard: while it is set, showField, picked and LoadLookup return at once. Loaded has to
 * make the lookup dataset first, since the setters reload only when one exists.
 */
#include "common/ww/wwCategCombo.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlKvcQueryState.h"
#include "common2/core/utlLocalize.h"
#include "platform/win/MessageBoxService.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace
{
// Bits tested in the category's own property flags. They are weighed after the control's options,
// so an option set on the box overrides what the category says.
constexpr quint32 cpMultilang = 0x02, cpNoMultilang = 0x04, cpIsDecimal = 0x20;
}

TwwCateg::TwwCateg(QWidget *parent) : QComboBox(parent)
{
    // Editable so that text can be typed, but with NoInsert, because Enter would otherwise make Qt
    // append the text as an item without stored data. New terms go through AddTermFromText
    // instead.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    m_link->Control = this;
    m_link->OnDataChange = [this](QObject *) { showField(); };
    m_link->OnActiveChange = [this](QObject *) { showField(); };
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so showing a record
    // does not come back here as a pick.
    connect(this, qOverload<int>(&QComboBox::activated), this, &TwwCateg::picked);
}

TwwCateg::~TwwCateg()
{
    // A lookup made by the manager goes back to it; without a manager the box deletes it itself.
    // m_lookup is a QPointer, so a dataset that was destroyed earlier reads as null here.
    if (m_lookup) {
        if (IKvcCategManager *m = manager())
            m->ReleaseLookupDataSet(this, m_lookup);
        else
            delete m_lookup.data();
    }
}

void TwwCateg::setDataSourceObject(QObject *source)
{
    m_link->SetDataSource(qobject_cast<TDataSource *>(source));
}

void TwwCateg::setDataField(const QString &name)
{
    m_link->SetFieldName(name);
    showField();
}

// The registered manager is asked for on each call and not kept, so callers must be ready for a
// null result.
IKvcCategManager *TwwCateg::manager() const
{
    TAbstractCategManager *m = nullptr;
    return GetCategManager(m) ? m : nullptr;
}

// An empty name means that no database framework was found; LoadLookup then refuses to load.
QString TwwCateg::categTable() const
{
    TkvcDBFramework *db = nullptr;
    if (GetKvcDBFramework(db, DataSourceValue() ? static_cast<QObject *>(DataSourceValue()) : nullptr) && db)
        return db->CategTableName();
    return QString();
}

void TwwCateg::SetCatergory(const QString &category)
{
    m_category = category;
    // Reset before reading, so that an empty category does not keep the flags of the previous one.
    // A failed read resets them again, as it may have left the record partly filled.
    m_props = TkvcCategoryProperties();
    if (!category.isEmpty() && !GetCategoryProperties(category, this, m_props))
        m_props = TkvcCategoryProperties();
    if (m_lookup)
        LoadLookup(true);
}

void TwwCateg::SetCatOptions(TCatOptions options)
{
    const TCatOptions old = m_options;
    m_options = ApplyCatOptionRules(old, options, m_sort);
    // m_sort may have been changed by the rules above. Even without a reload the items are
    // rebuilt, because the options decide which column is shown and which is stored.
    if (m_lookup && CatOptionsNeedReload(old, options))
        LoadLookup(true);
    else if (m_loaded)
        fillItems();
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
    // Null while the box is unbound, that is without field name, source or dataset. The conditions
    // below build on this and answer false in that case.
    TDataSource *src = DataSourceValue();
    if (m_link->FieldName().isEmpty() || !src || !src->DataSet())
        return nullptr;
    return src->DataSet()->FindField(m_link->FieldName());
}

// The key field, when there is one, takes over from the data field: showField reads it and
// StoreLookupRow writes the row's value to it. It may be an integer or a text field, so callers
// test its type.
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

// coShowNumber counts only together with a numeric data field; on a text field or an unbound box
// it has no effect here.
bool TwwCateg::ShowsNumber() const { return NumericField() && m_options.testFlag(coShowNumber); }

// The option alone is not enough: an integer field with coValuesAreDecimal is still treated as
// holding codes.
bool TwwCateg::IsDecimal() const
{
    TField *f = DataFieldObj();
    return m_options.testFlag(coValuesAreDecimal) && f && IsFloatFieldType(f->DataType());
}

// Two layouts store a code. Either the numeric data field holds it directly, for instance 7 in an
// integer field while the box shows the term, or a non-numeric data field holds the text and an
// integer key field beside it holds the 7.
bool TwwCateg::IsCodeValue() const
{
    TField *key = KeyField();
    return (NumericField() && !m_options.testFlag(coShowNumber) && !IsDecimal())
        || (!NumericField() && DataFieldObj() && key && IsIntegerFieldType(key->DataType()));
}

// The first level that has an opinion decides: the box's options, then the category's flags, then
// the framework's default. With both coShowMultilang and coNoShowMultilang set, showing wins
// because it is tested first.
bool TwwCateg::ShowsTranslation() const
{
    if (m_options.testFlag(coShowUebersetzung) || m_options.testFlag(coShowMultilang))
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

// Same order as ShowsTranslation, but coShowUebersetzung is not asked. A box with
// coShowUebersetzung and coNoShowMultilang therefore shows translations, yet SetLanguage does not
// reload it.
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

bool TwwCateg::FavoritesEnabled() const
{
    if (m_options.testFlag(coEnableFavorities))
        return true;
    if (m_options.testFlag(coDisableFavorities))
        return false;
    TkvcDBFramework *db = nullptr;
    // Without a database framework there is no default to ask, and favourites are on.
    if (!GetKvcDBFramework(db, DataSourceValue()) || !db)
        return true;
    return db->Options().testFlag(fwdbDefaultEnableCategFavorities);
}

// --- IKvcCategControl ----------------------------------------------------------------------

void TwwCateg::GetLanguage(QString &code)
{
    // Decimal categories use the German rows whatever language is set on the box.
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
    code = (GetKvcFramework(fw) && fw) ? fw->defaultLanguage().toUpper() : QStringLiteral("DE");
    // The framework's default may be empty; falling back here means the caller gets a non-empty
    // code on each path.
    if (code.isEmpty())
        code = QStringLiteral("DE");
}

quint16 TwwCateg::GetRequestFlags()
{
    quint16 flags = 0;
    // A decimal category asks for none of the display or code flags; the favourites flags further
    // down are added to both kinds.
    if (IsDecimal() || (m_props.Flags & cpIsDecimal)) {
        flags = crfDecimal;
    } else {
        if (m_options.testFlag(coShowUebersetzungInLookup))
            flags |= crfShowTranslation;
        if (ShowsTranslation())
            flags |= crfTranslate;
        if (ShowsNumber())
            flags |= crfShowNumber;
        // A box that stores codes sets both code flags, while coIsIntegerCategory alone asks for
        // crfCodeAfterSort.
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

void TwwCateg::GetStoredValue(QString &text)
{
    text.clear();
    TField *f = DataFieldObj();
    // A record being inserted and an empty dataset have no stored value yet, so the text stays
    // empty.
    if (!f || !f->DataSet() || !f->DataSet()->Active() || f->DataSet()->State() == dsInsert || f->DataSet()->IsEmpty())
        return;
    // OldValue is preferred, so that an edit in progress does not hide what the record held. The
    // current value steps in when OldValue gives an invalid variant; a valid null yields empty
    // text.
    QVariant v = f->OldValue();
    if (!v.isValid())
        v = f->AsVariant();
    text = v.isNull() ? QString() : v.toString();
}

// --- loading ----------------------------------------------------------------------------

void TwwCateg::Loaded()
{
    // A second call does nothing once the dataset exists; after a failed creation a later call
    // tries again.
    if (m_lookup)
        return;
    TDataSet *ds = nullptr;
    if (IKvcCategManager *m = manager(); m && m->CreateLookupDataSet(this, ds) && ds)
        m_lookup = ds;
    if (!m_lookup)
        return;
    if (!IsDecimal() && ShowsNumber())
        m_sort = cssCode;
    // Load at once where the shown text can differ from the stored value, so that showField finds
    // it among the items. A plain box of German terms is left unloaded here.
    if (ShowsTranslation() || IsCodeValue() || KeyField())
        LoadLookup(false);
}

bool TwwCateg::LoadLookup(bool reopen, bool codeSearch, bool forDropDown)
{
    QString language, sort = SortColumnOf(m_sort);
    GetLanguage(language);
    IKvcCategManager *m = manager();
    // m_filling also stops a nested load, for instance one set off by a setter while the manager
    // is opening the dataset.
    if (!m_lookup || !m || m_filling || categTable().isEmpty() || m_category.isEmpty() || language.isEmpty())
        return false;
    quint16 flags = GetRequestFlags();
    if (codeSearch)
        flags |= crfSearchByCode | crfFavEditText;
    if (!forDropDown)
        flags |= crfNotDropDown;
    if (reopen)
        flags |= crfCloseFirst;
    // The dataset must not drive the box while it is being opened. The flag is cleared on an
    // exception too, since the box would otherwise ignore record changes and picks from then on.
    m_filling = true;
    bool ok = false;
    try {
        ok = m->OpenLookupDataSet(this, m_lookup, flags);
    } catch (...) {
        m_filling = false;
        throw;
    }
    // Has to be cleared before fillItems, which restores the value it finds and then calls
    // showField; with the flag still set, the field's value would not be shown again.
    m_filling = false;
    m_loaded = ok;
    m_lastCategory = m_category;
    m_lastSort = sort;
    m_lastLanguage = language;
    fillItems();
    return ok;
}

// Names the column that becomes the item data and so the value written to the field. An integer
// field gets "code", a text field without an integer key gets "begriff".
QString TwwCateg::storedColumn() const
{
    if (IsCodeValue() || ShowsNumber())
        return QStringLiteral("code");
    return QStringLiteral("begriff");
}

void TwwCateg::fillItems()
{
    // The order matters: a decimal box shows its term even with coShowNumber, and
    // coShowUebersetzungInLookup keeps the German term in the edit box even where translations are
    // otherwise shown.
    if (IsDecimal())
        m_displayColumn = QStringLiteral("begriff");
    else if (ShowsNumber())
        m_displayColumn = QStringLiteral("code");
    else if (m_options.testFlag(coShowUebersetzungInLookup))
        m_displayColumn = QStringLiteral("begriff");
    else if (ShowsTranslation())
        m_displayColumn = QStringLiteral("uebersetzung");
    else
        m_displayColumn = QStringLiteral("begriff");
    // The old state is saved because a caller may already hold the guard. Rebuilding the items
    // disturbs the current index and the edit text, which the closing showField puts right.
    const bool oldFilling = m_filling;
    m_filling = true;
    clear();
    if (m_lookup && m_lookup->Active()) {
        TField *shown = m_lookup->FindField(m_displayColumn);
        TField *stored = m_lookup->FindField(storedColumn());
        TField *begriff = m_lookup->FindField(QStringLiteral("begriff"));
        if (shown && stored) {
            // The loop below moves the lookup's cursor, so its record number is kept and set again
            // afterwards if it still exists. Record numbers start at 1.
            const int keep = m_lookup->RecNo();
            m_lookup->First();
            while (!m_lookup->Eof()) {
                QString text = shown->AsString();
                // A term without a translation is listed by its German text instead of as a blank
                // line.
                if (text.isEmpty() && begriff)
                    text = begriff->AsString();
                // One item is added per row, in dataset order, so item i belongs to row i.
                // itemOfTerm and typedNumber rely on this when they return or store a row index.
                addItem(text, stored->AsVariant());
                m_lookup->Next();
            }
            if (keep > 0 && keep <= m_lookup->RecordCount())
                m_lookup->SetRecNo(keep);
        }
    }
    m_filling = oldFilling;
    showField();
}

// --- what is shown and stored --------------------------------------------------------------

void TwwCateg::showField()
{
    if (m_filling)
        return;
    const bool oldFilling = m_filling;
    m_filling = true;
    // A display field (with its key field) shows the key's text.
    TField *key = KeyField();
    TField *f = key ? key : DataFieldObj();
    // A null value and a closed dataset both leave the box empty.
    if (!f || !f->DataSet() || !f->DataSet()->Active() || f->IsNull()) {
        setCurrentIndex(-1);
        setEditText(QString());
    } else {
        const QVariant v = f->AsVariant();
        int index = -1;
        // Values are compared as text, so an integer 7 in the field matches a code delivered as
        // "7". With duplicates the first row wins.
        for (int i = 0; i < count(); ++i)
            if (itemData(i).toString() == v.toString()) {
                index = i;
                break;
            }
        setCurrentIndex(index);
        // The value can be missing from the list, for instance when it is not loaded or shows
        // favourites only. Its text is then read from the category table, so the record still
        // displays correctly.
        if (index < 0) {
            QString text;
            if (ShowsNumber())
                text = v.toString();
            else if (IsCodeValue())
                TranslateCode(f, text);
            else
                TranslateTerm(f, text);
            // Must follow setCurrentIndex, which replaces the edit text when the index changes.
            setEditText(text);
        }
    }
    m_filling = oldFilling;
}

// True means the row is now the stored value or already was, or that the box is unbound. False
// means nothing was written, and picked and validateText answer it by showing the field's value
// again.
bool TwwCateg::StoreLookupRow(int index)
{
    if (index < 0 || index >= count())
        return false;
    const QVariant value = itemData(index);
    const QString shown = itemText(index);
    TField *f = DataFieldObj();
    if (!f)
        return true;   // unbound: the edit shows the row
    TField *key = KeyField();
    TField *target = key ? key : f;
    // Picking the value that is already stored leaves the dataset out of edit mode. Null is
    // excluded because it reads as "" and would otherwise equal a row with an empty value, which
    // then could not be stored.
    if (target->AsVariant().toString() == value.toString() && !target->IsNull()) {
        const bool oldFilling = m_filling;
        m_filling = true;
        setCurrentIndex(index);
        setEditText(shown);
        m_filling = oldFilling;
        return true;
    }
    // Checked before the dataset enters edit mode, so a refusal leaves the record untouched. With
    // a key field of size 10, a value of 12 characters gives the message and is not stored.
    if (key && IsStringFieldType(key->DataType()) && key->Size() > 0 && value.toString().length() > key->Size()) {
        const QString text = shown != value.toString()
            ? QStringLiteral("Internal value \"%1\" for value \"%2\" is to long").arg(value.toString(), shown)
            : QStringLiteral("Value \"%1\" is to long").arg(value.toString());
        MessageDlg(text, mtError, mbOK);
        return false;
    }
    TDataSet *ds = f->DataSet();
    if (!ds->IsEditing()) {
        // An empty dataset has no record to edit, so the value starts a new one.
        if (ds->IsEmpty())
            ds->Insert();
        else
            ds->Edit();
    }
    // The dataset may decline to enter edit mode; nothing is written then.
    if (!ds->IsEditing())
        return false;
    target->SetAsVariant(value);
    // With a key field the value went there, and the data field takes the text as shown. Lookup
    // and calculated fields are skipped because their content is derived.
    if (key && !f->Lookup() && !f->Calculated())
        f->SetAsString(shown);
    // The writes above can reach showField through the data link, so the chosen row is set once
    // more under the guard.
    const bool oldFilling = m_filling;
    m_filling = true;
    setCurrentIndex(index);
    setEditText(shown);
    m_filling = oldFilling;
    return true;
}

void TwwCateg::picked(int index)
{
    if (m_filling || index < 0)
        return;
    // By the time activated arrives, Qt has already put the picked text into the box, so a
    // read-only box has to restore the field's value.
    if (!Modifiable()) {
        showField();
        return;
    }
    if (!StoreLookupRow(index))
        showField();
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
    // A null code needs no test here, as CategTranslateCode answers it with empty text.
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

// --- language --------------------------------------------------------------------------------

void TwwCateg::Retranslate() { SetLanguage(GetCurrentLanguage()); }

void TwwCateg::SetLanguage(quint16 language)
{
    // The first call just records the language, so announcing the current one at start-up costs no
    // reload.
    if (!m_hasRecordedLanguage) {
        m_hasRecordedLanguage = true;
        m_recordedLanguage = language;
        return;
    }
    m_recordedLanguage = language;
    if (IsDecimal() || !Multilingual())
        return;
    // The number passed in is not used for loading; LoadLookup asks GetLanguage again for the
    // code.
    LoadLookup(true);
    TField *f = DataFieldObj();
    // A lookup field keeps its text in the record buffer, so the buffer is recalculated where the
    // dataset supports it. The edit text is then read afresh from the key: by code for an integer
    // key, by term for others.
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
    // The box's own options come first, with coEnableInsert winning over coNoInsert. After them
    // the framework's default applies, which differs for bound and unbound boxes; without a
    // framework, adding is allowed.
    if (m_options.testFlag(coEnableInsert))
        return true;
    if (m_options.testFlag(coNoInsert))
        return false;
    TkvcDBFramework *db = nullptr;
    if (!GetKvcDBFramework(db, DataSourceValue()) || !db)
        return true;
    return !db->Options().testFlag(DataFieldObj() ? fwdbDefaultDisableInsertCateg
                                                  : fwdbDefaultDisableInsertCateg4UnboundTwwCateg);
}

// The comparison is exact, including case, and the first of several equal texts is returned.
int TwwCateg::itemOfText(const QString &text) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == text)
            return i;
    return -1;
}

// Searches the German term and not the item text, since the items may show translations. It moves
// the lookup's cursor and does not put it back.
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

// A number of at most four digits picks the term of that code.
bool TwwCateg::typedNumber(const QString &text, bool &isNumber)
{
    // The two results work together: true means the text was dealt with, false with isNumber set
    // means a number that could not be stored, and false without it means ordinary text. "0012"
    // looks for code 12, while "12345" is too long and is checked as text.
    isNumber = false;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return false;
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    isNumber = true;
    if (!m_loaded)
        LoadLookup(false);
    const int code = t.toInt();
    TField *codeField = m_lookup ? m_lookup->FindField(QStringLiteral("code")) : nullptr;
    if (codeField) {
        int i = 0;
        for (m_lookup->First(); !m_lookup->Eof() && i < count(); m_lookup->Next(), ++i)
            if (!codeField->IsNull() && codeField->AsInteger() == code)
                return StoreLookupRow(i);
    }
    // Both options count as handled, so CheckText does not open the list; when both are set,
    // emptying the edit wins over restoring the old value.
    if (m_options.testFlag(coZeroWrongNumber)) {
        setEditText(QString());
        return true;
    }
    if (m_options.testFlag(coSetOldValueOnWrongNumber)) {
        showField();
        return true;
    }
    return false;
}

bool TwwCateg::CheckText(bool force)
{
    QLineEdit *edit = lineEdit();
    // Qt sets this flag for typing and clears it when text is set by code, so leaving a box that
    // merely displayed a record checks nothing.
    const bool modified = edit && edit->isModified();
    // m_validating stops recursion: the question in validateText takes the focus away, which calls
    // CheckText again through focusOutEvent.
    if ((!force && !modified) || !Modifiable() || currentText().isEmpty() || !DataFieldObj() || m_validating)
        return false;
    m_validating = true;
    // The destructor covers each way out, exceptions included. Clearing the modified flag keeps
    // the next loss of focus from checking the same text again.
    struct EndValidation { bool &flag; QLineEdit *edit; ~EndValidation() { flag = false; if (edit) edit->setModified(false); } } endValidation{m_validating, edit};
    if (m_options.testFlag(coUseNumbers)) {
        bool isNumber = false;
        if (typedNumber(currentText(), isNumber))
            return false;
        // An unknown number opens the list for the user to choose from, and the true result tells
        // the event handlers to stop there.
        if (isNumber) {
            showPopup();
            return true;
        }
    }
    validateText();
    return false;
}

void TwwCateg::validateText()
{
    const QString text = currentText().trimmed();
    int index = itemOfText(text);
    // With this option free text is accepted and no question follows. It is written only if the
    // record is already being edited and the field is non-numeric without a key field; a displayed
    // translation is first turned back into its German term.
    if (index < 0 && m_options.testFlag(coEnableDataNotFromTable)) {
        TField *f = DataFieldObj();
        if (f && f->DataSet()->IsEditing() && !NumericField() && !KeyField() && f->AsString() != text) {
            QString term = text;
            if (ShowsTranslation())
                TermOfText(text, term);
            f->SetAsString(term);
        }
        return;
    }
    if (index >= 0) {
        if (!StoreLookupRow(index))
            showField();
        return;
    }
    if (!MayAddTerms()) {
        setEditText(QString());
        showField();
        return;
    }
    const QString question = LangText(
        QStringLiteral("Der Text \"%1\", den Sie eingeben, muß einem Eintrag in der Liste entsprechen!\r\nIn die Liste jetzt hinzufügen ?"),
        QStringLiteral("The text \"%1\" you entered has to correspond to text in the list.\r\nAdd to the list now ?")).arg(text);
    if (MessageDlg(question, mtInformation, mbOKCancel) != mrOk) {
        setEditText(QString());
        return;
    }
    if (!AddTermFromText(text))
        return;
    // Looked up by term because the reloaded list may show a translation instead. If the new term
    // is not in the list, the field is not written.
    index = itemOfTerm(text);
    if (index < 0)
        return;
    StoreLookupRow(index);
}

bool TwwCateg::AddTermFromText(const QString &term)
{
    IKvcCategManager *m = manager();
    if (!m || !m_lookup || term.isEmpty())
        return false;
    QString language;
    GetLanguage(language);
    if (!m->AddTerm(this, m_lookup, m_category, language, term))
        return false;
    // The reload ends in showField, which puts the field's old value into the edit box, so the
    // typed term has to be set after it. False can also mean that the term was added but the
    // reload failed.
    LoadLookup(true);
    setEditText(term);
    return m_loaded;
}

void TwwCateg::focusOutEvent(QFocusEvent *event)
{
    // When CheckText has just opened the list, the base handling of the focus loss is skipped.
    if (!CheckText(false))
        QComboBox::focusOutEvent(event);
}

void TwwCateg::keyPressEvent(QKeyEvent *event)
{
    // A box that may not be changed swallows its keys here; accepting the event keeps them from
    // travelling on to the parent widget. Enter passes, but CheckText then leaves the text alone.
    if (!Modifiable() && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->accept();
        return;
    }
    // While the list is open, Enter belongs to QComboBox and takes the highlighted row. With the
    // list closed it checks the text and is accepted, so it does not reach the parent widget.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !view()->isVisible()) {
        if (CheckText(true))
            return;
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
