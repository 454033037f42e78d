/*
 * Runs a window for maintaining category terms: a list of categories, the terms of the selected
 * one, and the translations of the selected term. Scrolling a list drives the next one down: a
 * category row leads to SelectCategory, which reopens the terms, and a term row leads to
 * SelectTerm, which reopens the translations. The SQL is put together as text from the options of
 * the category row, so m_table, m_numbered, m_decimal and m_translationsShown must be current
 * before a select is built. A term is saved in two steps: the before-post handler checks it and
 * writes its statements, and the after-post handler applies them through runStatementList. The
 * free functions at the end keep one shared window, look up single translations, and register both
 * services with AbstractDBProcedures.
 */
#include "common/ww/w_com_categories_ado_deen.h"

#include <algorithm>
#include "common2/core/utlUpdateLock.h"
#include "ui_w_com_categories_ado_deen.h"

#include "common/utlAbstractCategManager.h"
#include "common/utlNavButtons.h"
#include "common/utlStdDataSets.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlTranslLangs.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/ADODB.h"
#include "platform/data/Provider.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/PackControls.h"
#include "platform/win/MessageBoxService.h"
#include <QScopeGuard>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

// The one shared window. ShowCategoriesForm creates a window when this is null and otherwise
// reuses it; being a QPointer it also turns null by itself when the window is destroyed elsewhere.
QPointer<Tfrm_com_categories> frm_com_categories;

// The window's translation table, linked in from a static library.
static void initCategoriesResources()
{
    // Qt does not allow this macro inside a namespace, so both resource functions stand outside
    // the anonymous one below. Without the explicit call the linker may drop the table of a static
    // library.
    Q_INIT_RESOURCE(w_com_categories_ado_deen);
}
static void cleanupCategoriesResources()
{
    Q_CLEANUP_RESOURCE(w_com_categories_ado_deen);
}

namespace {
const QString kUnitName = QStringLiteral("w_com_categories_ado_deen");
// Joins the statements that TermBeforePost puts into one update list; runStatementList splits at
// the same text, so both ends must keep using this constant.
const QString kSeparator = QStringLiteral("\r\n!\r\n");

[[noreturn]] void failedAssertion(int line)
{
    throw Exception(QStringLiteral("Assertion failed (%1, line %2)").arg(kUnitName).arg(line));
}

// Upper case, because the result is compared with "DE" in the code and with the sprache column in
// the SQL.
QString interfaceLanguageCode()
{
    QString code;
    GetDefaultLanguage(code);
    return code.toUpper();
}

// Returns whether the column exists, and puts its state into value; NULL counts as false. A
// missing column leaves value untouched, so callers test the return value first and can tell "no
// such column" from "column is 0".
bool columnFlag(TDataSet *list, const char *name, bool &value)
{
    TField *f = list ? list->FindField(QLatin1String(name)) : nullptr;
    if (!f)
        return false;
    value = !f->IsNull() && f->AsInteger() != 0;
    return true;
}

// Treats a missing value, NULL and an empty string alike. TermBeforePost uses it where those three
// mean the same, and tests isNull() itself where they do not.
bool isEmptyValue(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

// A grid, navigator or panel that tells the window when it gets the focus.
class FocusWatcher : public QObject
{
public:
    FocusWatcher(QObject *parent, std::function<void()> entered) : QObject(parent), m_entered(std::move(entered)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && m_entered)
            m_entered();
        // Returning false lets the event go on to the watched widget, which still has to process
        // its own focus change.
        return false;
    }

private:
    std::function<void()> m_entered;
};

// Runs the statements of one update list of the term dataset on the window's
// own queries: a list may change any number of rows (every language of a
// term), which the update object's one-row rule for joined views does not
// allow. Only the UPDATE of the term's own row must meet exactly one row.
void runStatementList(TDataSet *dataSet, const QString &statements, const QVariantMap &overrides)
{
    // The statements arrive as one string joined with kSeparator. A list without a separator gives
    // a single statement, and blank pieces are dropped so that no empty command reaches the
    // database.
    TAbstractDBComponets *services = GetDBComponents(dataSet);
    QStringList list;
    for (const QString &part : statements.split(kSeparator)) {
        const QString s = part.trimmed();
        if (!s.isEmpty() && s != QLatin1String("!"))
            list << s;
    }
    // The whole list shares one write transaction, because the term's own row and its rows in
    // other languages must change together. An exception from any statement leaves the loop, and
    // the later ones are not run.
    services->RunInWriteTransaction([&] {
        for (const QString &statement : list) {
            TDataSet *query = services->CreateQuery(nullptr, gqoNew);
            // Frees the query on the way out of each round, also when ExecQuery or the row check
            // below throws.
            const auto release = qScopeGuard([&] { services->FreeQuery(query); });
            services->SetSQL(query, sqlRawExec, statement);
            // The fields fill the parameters first and the overrides replace them afterwards. In
            // the other order, a code drawn again by DrawCodeInTransaction would be overwritten
            // with the outdated one from the record.
            services->AssignParamsFromFields(query, dataSet);
            if (auto *ado = qobject_cast<TADOQuery *>(query))
                for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
                    if (TParam *p = ado->Parameters().FindParam(it.key()))
                        p->SetValue(it.value());
            services->ExecQuery(query, kooReraise);
            // The own row is recognised by this exact text, which TermBeforePost writes into its
            // UPDATE. The rename of the other languages says sprache<> instead and may meet any
            // number of rows. Changing the spelling or spacing there without changing it here
            // would switch the check off.
            if (statement.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive)
                && statement.contains(QLatin1String("sprache=:OLD_sprache"))) {
                const int rows = services->GetRowsAffected(query);
                // A negative count is taken as unknown and let through. Zero means that no row
                // still carries the old key, so the exception is thrown inside the transaction,
                // before the next statement runs.
                if (rows >= 0 && rows != 1)
                    throw EDatabaseError(QStringLiteral("The term was changed or deleted by someone else\r\n")
                                         + statement);
            }
        }
    });
}
} // namespace

// --- the window --------------------------------------------------------------------------------

Tfrm_com_categories::Tfrm_com_categories(QWidget *parent, int listMode, QObject *dbContext)
    : TkvcStdForm(parent), ui(std::make_unique<Ui::Tfrm_com_categories>()), m_listMode(listMode), m_dbContext(dbContext)
{
    setObjectName(QStringLiteral("frm_com_categories"));
    SetFormStyle(fsMDIChild);
    OldCreateOrder = true;
    // Bit 0 of the list mode makes source_name the key of the category list. BuildCategoryList
    // tests the same bit to select that column, and the key column's name also becomes the
    // parameter name in the term select, so the three must agree.
    if (m_listMode & 1)
        m_keyColumn = QStringLiteral("source_name");
}

Tfrm_com_categories::~Tfrm_com_categories()
{
    // Clears the shared pointer just when it points at this window.
    if (frm_com_categories == this)
        frm_com_categories = nullptr;
    if (NE.IsSetUp())
        NEFormClose(NE);
    // A list that the application lent the window outlives it.
    if (m_categories) {
        // The handler captures this window, so it has to be taken off before a lent list goes on
        // living without it.
        m_categories->AfterScroll = nullptr;
        if (m_categoriesOwned)
            delete m_categories.data();
    }
    if (wds_categories)
        wds_categories->SetDataSet(nullptr);
}

// May return null; each caller in the window tests the result before using it.
TkvcDBFramework *Tfrm_com_categories::dbFramework() const
{
    return KvcDBFramework(m_dbContext);
}

// The language in which the terms grid is read and written. With the translation panel shown it is
// the interface language, otherwise German: for an interface code of "EN" the result is "EN" with
// the panel and "DE" without it. BuildTermSelect and the save handlers branch on this value, so
// m_translationsShown must be set before they run.
QString Tfrm_com_categories::ItemLanguage() const
{
    return m_translationsShown ? m_languageCode : QStringLiteral("DE");
}

// Creates the widgets, datasets and connections between them but opens nothing. FormCreate relies
// on everything made here, and the SQL follows later, once a category is known.
void Tfrm_com_categories::LoadResource()
{
    ui->setupUi(this);
    SetCaption(LangText(QStringLiteral("Kennzeichenpflege"), QStringLiteral("DB-Maintenance")));
    SetHelpContext(1);
    DBNavigator = ui->DBNavigator;
    DBGrid_Categories = ui->DBGrid_Categories;
    DBGrid_Items = ui->DBGrid_Items;
    DBGrid_Translation = ui->DBGrid_Translation;
    p_translation = ui->p_translation;
    lcat_sprache = ui->lcat_sprache;
    mnu_cat = ui->mnu_Extras->menuAction();
    mnu_cat->setEnabled(false);

    // The datasets and sources behind the widgets.
    ActiveDataSource = MakeSource(this, QStringLiteral("ActiveDataSource"));
    // Stays without a dataset until BuildCategoryList has obtained the list, which may belong to
    // the application.
    wds_categories = MakeSource(this, QStringLiteral("wds_categories"), nullptr, false);
    // The terms pass through a chain: qry_items reads them, dsp_items provides them, and
    // wqry_items holds them for editing. Changes wait in wqry_items until TermAfterChange applies
    // them, and then go through ruo_items.
    qry_items = MakeQuery(this, QStringLiteral("qry_items"));
    dsp_items = MakeNamed<TDataSetProvider>(this, QStringLiteral("dsp_items"));
    dsp_items->SetDataSet(qry_items);
    wqry_items = MakeNamed<TkvcStdDBClientDataSet>(this, QStringLiteral("wqry_items"));
    wqry_items->SetProvider(dsp_items);
    // The statements are the window's own lists, run as they stand.
    ruo_items = MakeNamed<TkvcStdDBUpdateObject>(this, QStringLiteral("ruo_items"));
    ruo_items->SetkvcOptions(uoDisableBuild);
    wqry_items->SetUpdateObject(ruo_items);
    wds_items = MakeSource(this, QStringLiteral("wds_items"), wqry_items, false);
    // The translations are edited directly on this query, without provider or update object, so
    // the statement lists of runStatementList play no part in saving them.
    wqry_translation = MakeQuery(this, QStringLiteral("wqry_translation"));
    wds_translation = MakeSource(this, QStringLiteral("wds_translation"), wqry_translation, false);

    // Both lists ask their own, more precise delete questions.
    DBNavigator->ConfirmDelete = false;
    // The hints stand in German; the translation table gives the English ones.
    AddNavButtons(DBNavigator, kDataWindowNavButtons);
    if (TwwNavButton *b = DBNavigator->ButtonByName(QStringLiteral("navb_CopyRow")))
        b->OnClick = [](QObject *) {};
    if (TwwNavButton *b = DBNavigator->ButtonByName(QStringLiteral("navb_CloseWindow")))
        b->OnClick = [this](QObject *) { close(); };
    DBNavigator->SetDataSource(ActiveDataSource);

    DBGrid_Categories->SetUseTFields(false);
    // Each entry is field name, width and title, separated by tabs: here the field uebersetzung,
    // 50 wide, headed "Kategorie". UpdateItemColumns builds the entries of the terms grid in the
    // same form.
    DBGrid_Categories->SetSelected({QStringLiteral("uebersetzung\t50\tKategorie")});
    DBGrid_Categories->SetDataSource(wds_categories);
    DBGrid_Items->SetUseTFields(false);
    DBGrid_Items->SetDataSource(wds_items);
    DBGrid_Translation->SetDataSource(wds_translation);

    const auto bindEdit = [](TDBEdit *edit, TDataSource *source, const QString &field) {
        edit->setDataSourceObject(source);
        edit->setDataField(field);
    };
    bindEdit(ui->dbe_begriff, wds_items, QStringLiteral("begriff"));
    bindEdit(ui->dbe_uebersetzung, wds_items, QStringLiteral("uebersetzung"));
    bindEdit(ui->dbe_sort_nr, wds_items, QStringLiteral("sort_nr"));
    bindEdit(ui->dbe_code, wds_items, QStringLiteral("code"));
    bindEdit(ui->dbe_tr_uebersetzung, wds_translation, QStringLiteral("uebersetzung"));

    lcat_sprache->SetCatergory(QStringLiteral("K_SPRACHE"));
    lcat_sprache->SetCatOptions(TCatOptions(coShowUebersetzung | coShowMultilang | coNoInsert));
    lcat_sprache->setDataSourceObject(wds_translation);
    // The combo works with two fields: sprache holds the language code that is stored, and the
    // calculated sprache_CCAT holds the readable name that TranslationCalcFields derives from it.
    lcat_sprache->setDataField(QStringLiteral("sprache_CCAT"));
    lcat_sprache->SetDataFieldInteger(QStringLiteral("sprache"));
    // The interface language has its row in the grid above.
    lcat_sprache->OnCatGetFilter = [this](QObject *, QString &filter) {
        filter = QStringLiteral(" begriff<>") + SQLStr(m_languageCode, true, m_dbContext);
    };

    // Entering a grid makes its dataset the active one of the controller.
    DBGrid_Categories->installEventFilter(new FocusWatcher(this, [this] { EnterCategoryGrid(); }));
    // Each watcher is owned by the window and captures it, so it lives no longer than what it
    // calls.
    DBGrid_Items->installEventFilter(new FocusWatcher(this, [this] { EnterDataGrid(wqry_items); }));
    DBGrid_Translation->installEventFilter(new FocusWatcher(this, [this] { EnterDataGrid(wqry_translation); }));
    PutNavButtonsFirstInFocusChain(DBNavigator);

    // The order of these events carries the save: BeforePost checks the record and stores the SQL,
    // the dataset posts the row into its own buffer, and AfterPost sends it to the database. An
    // Abort() in a Before handler therefore stops the action before any statement has run.
    wqry_items->OnNewRecord = [this](TDataSet *ds) { TermNewRecord(ds); };
    wqry_items->BeforePost = [this](TDataSet *ds) { TermBeforePost(ds); };
    wqry_items->BeforeDelete = [this](TDataSet *ds) { TermBeforeDelete(ds); };
    wqry_items->AfterPost = [this](TDataSet *ds) { TermAfterChange(ds, true); };
    wqry_items->AfterDelete = [this](TDataSet *ds) { TermAfterChange(ds, false); };
    wqry_items->AfterScroll = [this](TDataSet *) { SelectTerm(); };
    wds_items->OnDataChange = [this](QObject *, TField *field) { TermDataChange(field); };
    // Shares the handler with the term source. TermDataChange ignores its argument and looks at
    // the current term record, so a call from either source has the same effect.
    wds_translation->OnDataChange = [this](QObject *, TField *field) { TermDataChange(field); };
    wqry_translation->OnNewRecord = [this](TDataSet *ds) { TranslationNewRecord(ds); };
    wqry_translation->BeforePost = [this](TDataSet *ds) { TranslationBeforePost(ds); };
    wqry_translation->BeforeDelete = [this](TDataSet *ds) { TranslationBeforeDelete(ds); };
    wqry_translation->AfterPost = [this](TDataSet *ds) { TranslationAfterChange(ds); };
    wqry_translation->AfterDelete = [this](TDataSet *ds) { TranslationAfterChange(ds); };
    wqry_translation->OnCalcFields = [this](TDataSet *ds) { TranslationCalcFields(ds); };
    DBGrid_Items->OnCalcCellColors = [this](QObject *, TField *field, TGridDrawState, bool, TBrush &, TFont &font) {
        if (!field || field->FieldName() != QLatin1String("begriff"))
            return;
        // The row being drawn, which need not be the current one.
        TDataSet *ds = field->DataSet();
        const int row = DBGrid_Items->DrawingRow();
        // Reads the value from the drawn row. If there is no dataset or no valid row number, the
        // field's current text is used instead.
        const QString text = ds && row >= 0 ? ds->valueAt(row, field->Index()).toString() : field->AsString();
        if (TermColour(text) != 0)
            font.Color = 0x0000FF;
    };
    // Called by the update object for a changed term, with the statements that the Before handlers
    // or BuildTermSelect assigned. Answering cuaDone reports the row as dealt with, so the update
    // object does not run the statements itself.
    ruo_items->kvcCustomUpdateProcedure = [this](TUpdateKind kind, TDataSet *ds, QString &statements,
                                                 TCustomUpdateAction &action) {
        QVariantMap overrides;
        // Just a new term of a numbered category can need another code; updates and deletes go on
        // with empty overrides and thus with the values of the record.
        if (kind == ukInsert && m_numbered)
            overrides = DrawCodeInTransaction(ds);
        runStatementList(ds, statements, overrides);
        action = cuaDone;
    };
}

// Returns a replacement for the code parameter, or an empty map if the proposed code can stand.
// Example: two users are both offered 8 and the first one saves; for the second, 8 is found taken,
// the maximum is now 8, and the map carries 9. The field itself is not changed; m_drawnCode tells
// TermAfterChange that the list shows an outdated number.
QVariantMap Tfrm_com_categories::DrawCodeInTransaction(TDataSet *ds)
{
    // The code proposed for a new term may have been taken by another user
    // since; drawn again here, inside the write transaction of the insert.
    QVariantMap overrides;
    TField *code = ds->FindField(QStringLiteral("code"));
    TField *kategorie = ds->FindField(QStringLiteral("kategorie"));
    TField *begriff = ds->FindField(QStringLiteral("begriff"));
    if (!code || !kategorie || !begriff)
        return overrides;
    const QString where = QStringLiteral(" WHERE kategorie=") + SQLStr(kategorie->AsString(), true, m_dbContext);
    // Rows with the same begriff are left out of the count, since the languages of one term share
    // its code and are no conflict.
    const bool taken =
        !code->IsNull()
        && CountRecords(m_table + where + QStringLiteral(" AND code=") + QString::number(code->AsInteger())
                            + QStringLiteral(" AND begriff<>") + SQLStr(begriff->AsString(), true, m_dbContext),
                        TkvcCountOptions(cnoReraise), QString(), m_dbContext)
               > 0;
    if (code->IsNull() || taken) {
        // The maximum is taken over the whole category in every language. If there is no code yet,
        // the result is not a number and the numbering starts at 1.
        const QString max =
            GetSQLStringDef(QStringLiteral("SELECT max(code) FROM ") + m_table + where, nullptr, m_dbContext);
        bool ok = false;
        const int value = max.toInt(&ok);
        m_drawnCode = ok ? value + 1 : 1;
        overrides.insert(QStringLiteral("code"), m_drawnCode);
    }
    return overrides;
}

// Brings the window to life after LoadResource, in an order that matters: table and language
// first, since the selects contain them, then the datasets through Prepare, then the edit
// controller that watches those datasets.
void Tfrm_com_categories::FormCreate()
{
    if (TkvcDBFramework *fw = dbFramework())
        m_defaultTable = fw->CategTableName();
    // A starting value for building the category list; ReadCategoryRow replaces it when the
    // selected category names a table of its own.
    m_table = m_defaultTable;
    m_languageCode = interfaceLanguageCode();
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework && framework->defaultImageList()) {
        DBNavigator->SetImages(framework->defaultImageList());
        SetMenuImages(ui->mnu_cat, framework->defaultImageList());
    }
    Prepare();
    lcat_sprache->Loaded();
    ActiveDataSource->SetDataSet(wqry_items);
    // The commands of message 2424 this window answers its own way; the
    // others are the edit controller's.
    NE.OnCommand = [this](int command, TMessageEvent &message) {
        switch (command) {
        case kcmRecordCount: NEShowRecordCount(ActiveDataSource->DataSet()); return true;
        case kcmNavigationState: message.Result = GetNavigationState(); return true;
        case kcmFilterEdit:
        case kcmFilterRemove:
        case kcmRelations:
        case kcmCopy: return true; // not offered here
        default: return false;
        }
    };
    InitEditController(TNEoptions({neoGridLayouts, neoNoCopy, neoAllDataSets, neoRightsFlag}), ActiveDataSource);
    // Prepare has already selected the category, but ApplyReadOnly does nothing until the edit
    // controller is set up. This second call applies the category's read-only state.
    SelectCategory();
    // The categories themselves are for choosing, not for editing, so their dataset is read-only
    // in the controller whatever the selected category allows.
    NEChangeOptions(NE, TNEoptions({neoReadOnly}), TNEoptions(), m_categories, false);
    SetWindowState(wsMaximized);
}

// --- preparing ---------------------------------------------------------------------------------

void Tfrm_com_categories::BuildCategoryList()
{
    if (m_categories) {
        // Taken off first, so that neither deleting the old list nor later scrolling in a lent one
        // calls back into the window.
        m_categories->AfterScroll = nullptr;
        if (m_categoriesOwned)
            delete m_categories.data();
    }
    m_categories = nullptr;
    m_categoriesOwned = false;
    TDataSet *list = nullptr;
    if (CallGetCategoryListTable(list, this, 0) && list) {
        m_categories = list;
    } else {
        const QString columns = (m_listMode & 1) ? QStringLiteral("begriff,uebersetzung,source_name")
                                                 : QStringLiteral("begriff,uebersetzung");
        // The categories are stored as terms of the category 'K_KATEGORIE', and their names are
        // that category's translations in the interface language. Its own row is left out, so it
        // does not appear among the categories offered.
        m_categorySelect = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + m_table
                           + QStringLiteral(" WHERE kategorie = 'K_KATEGORIE'")
                           + QStringLiteral(" AND begriff <> 'K_KATEGORIE'") + QStringLiteral(" AND sprache=")
                           + SQLStr(m_languageCode, true, m_dbContext) + QStringLiteral(" ORDER BY uebersetzung");
        if (!GetStdQuery(list, gqoNew, this, m_dbContext) || !list)
            throw EDatabaseError(QStringLiteral("No query can be made for the category list"));
        AssignSQL(list, sqlSelect, m_categorySelect);
        m_categories = list;
        m_categoriesOwned = true;
    }
    m_categories->setObjectName(QStringLiteral("m_qry_categories"));
    // The handler goes on before Open, so opening may already fire it. While Prepare is running,
    // m_preparing turns that early call of SelectCategory into nothing.
    wds_categories->SetDataSet(m_categories);
    m_categories->AfterScroll = [this](TDataSet *) { SelectCategory(); };
    if (!m_categories->Active())
        m_categories->Open();
}

// Takes the options of the current category from its row. The columns are optional: the window's
// own select has none of them, which gives an unnumbered, non-decimal category in the default
// table. Each option gets its default first, so nothing is carried over from the category selected
// before.
void Tfrm_com_categories::ReadCategoryRow()
{
    TDataSet *list = m_categories;
    bool flag = false;
    m_numbered = columnFlag(list, "code", flag) && flag;
    m_decimal = columnFlag(list, "isdecimal", flag) && flag;
    m_scale = 2;
    if (m_decimal)
        if (TField *f = list ? list->FindField(QStringLiteral("scale")) : nullptr)
            m_scale = f->AsInteger();
    // Reset before the column is read; otherwise a category without a table of its own would go on
    // using that of its predecessor.
    m_table = m_defaultTable;
    if (TField *f = list ? list->FindField(QStringLiteral("cattablename")) : nullptr)
        if (!f->IsNull() && !f->AsString().isEmpty())
            m_table = f->AsString();
}

// A missing, NULL, zero or negative length falls back to 15 for decimal categories and 50 for
// others. It depends on m_decimal, so ReadCategoryRow has to run first.
int Tfrm_com_categories::LengthFromList() const
{
    TField *f = m_categories ? m_categories->FindField(QStringLiteral("length_")) : nullptr;
    const int length = f && !f->IsNull() ? f->AsInteger() : 0;
    return length > 0 ? length : (m_decimal ? 15 : 50);
}

// Rebuilds everything that depends on language and category, at creation and after a change of
// language. While m_preparing is set, SelectCategory returns at once, so scroll events from
// half-built datasets are ignored. The guard clears the flag also when a step throws; without it
// the window would stop reacting to the category list.
void Tfrm_com_categories::Prepare()
{
    const auto done = qScopeGuard([this] { m_preparing = false; });
    m_preparing = true;
    BuildCategoryList();
    // On an empty list the previous value of m_currentCategory is kept here; SelectCategory at the
    // end of this method replaces it with an empty key.
    if (TField *key = m_categories->FindField(m_keyColumn); key && !m_categories->IsEmpty())
        m_currentCategory = key->AsString();
    ReadCategoryRow();
    BuildTermSelect();
    if (TkvcDBFramework *fw = dbFramework())
        qry_items->SetConnection(qobject_cast<TADOConnection *>(fw->defaultDatabase()));
    // Terms and translations use the same connection.
    wqry_translation->SetConnection(qry_items->Connection());
    // Opening can fire AfterScroll and so SelectTerm, which stays idle as long as
    // m_translationSelectBuilt is false. BuildTranslationSelect sets that flag in the next step.
    wqry_items->Open();
    BuildTranslationSelect();
    if (!wqry_items->Active())
        wqry_items->Open();
    if (m_translationsShown && !wqry_translation->Active())
        SelectTerm();
    // Cleared by hand although the guard would do it as well, because the guard runs after
    // SelectCategory, which would return at once with the flag still set.
    m_preparing = false;
    SelectCategory();
}

// Writes the term select for the current table, language and options, the matching DELETE, and
// then fields and columns to suit. The select has three forms: German joined with another
// language, decimal terms, and plain German. Both datasets are closed by it and stay closed; the
// caller opens them.
void Tfrm_com_categories::BuildTermSelect()
{
    const QString language = ItemLanguage();
    QString sql;
    if (language != QLatin1String("DE")) {
        // Starts from the German rows and joins the other language to them, under the alias EN
        // whatever language it is. The language stands in the ON clause, not in WHERE, so a term
        // without a translation still appears, with uebersetzung and sort_nr NULL. TermBeforePost
        // relies on that NULL to tell a missing row from an empty text.
        sql = QStringLiteral("SELECT DE.kategorie,") + SQLStr(language, true, m_dbContext)
              + QStringLiteral(" AS sprache") + QStringLiteral(",DE.begriff,EN.uebersetzung")
              + QStringLiteral(",EN.sort_nr") + (m_numbered ? QStringLiteral(",DE.code") : QString())
              + QStringLiteral(" FROM ") + m_table + QStringLiteral(" DE LEFT OUTER JOIN ") + m_table
              + QStringLiteral(" EN ON (DE.kategorie=EN.kategorie AND DE.begriff=EN.begriff AND EN.sprache=")
              + SQLStr(language, true, m_dbContext) + QStringLiteral(")") + QStringLiteral(" WHERE DE.kategorie=:")
              + m_keyColumn + QStringLiteral(" AND DE.sprache='DE'") + QStringLiteral(" ORDER BY DE.begriff");
    } else if (m_decimal) {
        // A decimal term is a number and has no translation, so uebersetzung is missing here, as
        // it is in MakeTermFields.
        sql = QStringLiteral("SELECT kategorie,sprache,begriff,sort_nr FROM ") + m_table
              + QStringLiteral(" WHERE kategorie=:") + m_keyColumn + QStringLiteral(" AND sprache='DE'");
    } else {
        sql = QStringLiteral("SELECT kategorie,sprache,begriff,uebersetzung,sort_nr")
              + (m_numbered ? QStringLiteral(",code") : QString()) + QStringLiteral(" FROM ") + m_table
              + QStringLiteral(" WHERE kategorie=:") + m_keyColumn + QStringLiteral(" AND sprache=")
              + SQLStr(language, true, m_dbContext) + QStringLiteral(" ORDER BY begriff");
    }
    m_termSelect = sql;
    wqry_items->Close();
    qry_items->Close();
    AssignSQL(wqry_items, sqlSelect, sql);
    SetKeyParam();
    // Deleting a term deletes it in every language, in the table of the
    // category now selected (which may differ from the one at creation).
    AssignSQL(wqry_items, sqlDelete,
              QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE kategorie = :OLD_kategorie")
                  + QStringLiteral(" AND begriff = :OLD_begriff"),
              kooRawExec);
    m_termLength = LengthFromList();
    // The reading query and the client dataset get the same fields. These must suit the columns of
    // the select above, so both are made anew whenever it changes.
    MakeTermFields(qry_items);
    MakeTermFields(wqry_items);
    // Comes after the fields, because it also sets the title of the uebersetzung field.
    UpdateItemColumns();
}

// Puts the current category into the term select. The parameter bears the name of the key column
// and is created if assigning the SQL did not produce it. The dataset must be opened afterwards to
// show the new category.
void Tfrm_com_categories::SetKeyParam()
{
    TParam *p = wqry_items->Params().FindParam(m_keyColumn);
    if (!p)
        p = wqry_items->Params().CreateParam(ftString, m_keyColumn, ptInput);
    p->SetDataType(ftString);
    p->SetValue(m_currentCategory);
}

void Tfrm_com_categories::UpdateItemColumns()
{
    const QString term = LangText(QStringLiteral("Begriff"), QStringLiteral("Term"));
    QStringList lines;
    // Field, width and title separated by tabs, with a width of at least 3: a term length of 10
    // gives "begriff", 10 and the title. This entry must stay the first, since SelectCategory
    // replaces entry 0 when just the length changes.
    lines << QStringLiteral("begriff\t%1\t%2").arg(qMax(m_termLength, 3)).arg(term);
    if (!m_decimal) {
        // With the translation panel shown, the column holds the interface language and is headed
        // with that language's name.
        const QString title = m_translationsShown
                                  ? GetLanguageName(LangCodeToLangId(m_languageCode.toLower()), GetCurrentLanguage())
                                  : LangText(QStringLiteral("Übersetzung"), QStringLiteral("Translation"));
        lines << QStringLiteral("uebersetzung\t40\t") + title;
        if (TField *f = wqry_items->FindField(QStringLiteral("uebersetzung")))
            f->SetDisplayLabel(title);
    }
    lines << QStringLiteral("sort_nr\t8\t") + LangText(QStringLiteral("Sort-Nr."), QStringLiteral("Sort-No."));
    if (m_numbered)
        lines << QStringLiteral("code\t8\tCode");
    DBGrid_Items->SetSelected(lines);
}

namespace {
int lookupSize(int termLength)
{
    const int size =
        AbstractDBProcedures.CategoryLookupFieldSize > 0 ? AbstractDBProcedures.CategoryLookupFieldSize : 50;
    return termLength < size ? size : 50;
}

// The term fields hold what the category table's column holds, more than a
// category allows: a term too long for its category is refused with a
// message when it is saved, not cut by the field while it is typed.
constexpr int kTermColumnSize = 100;
// A category length of 20 gives a field of 100, and a length of 150 gives 150. The length itself
// is enforced in TermBeforePost and marked in the grid by TermColour.
int termFieldSize(int termLength)
{
    return std::max(termLength, kTermColumnSize);
}
} // namespace

// Replaces all fields of the dataset. Fields cannot be exchanged while a dataset is open, hence
// the Close. A decimal category gets no uebersetzung field and an unnumbered one no code field, so
// other methods fetch those two with FindField and test for null.
void Tfrm_com_categories::MakeTermFields(TDataSet *ds)
{
    ds->Close();
    ClearFields(ds);
    AddFieldOfType(ds, ftString, QStringLiteral("kategorie"), 50);
    AddFieldOfType(ds, ftString, QStringLiteral("sprache"), 5);
    TField *begriff = AddFieldOfType(ds, ftString, QStringLiteral("begriff"), termFieldSize(m_termLength));
    begriff->SetDisplayLabel(LangText(QStringLiteral("Begriff"), QStringLiteral("Term")));
    if (m_decimal) {
        // A first sieve that looks at single characters and not at their order: "1-2" passes here
        // and is left to the normalising in TermBeforePost. An empty text passes too and is caught
        // there as a required field.
        begriff->OnValidate = [](TField *field) {
            for (const QChar c : field->AsString())
                if (!(c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char(',') || c == QLatin1Char('-')
                      || c == QLatin1Char('.')))
                    throw EDatabaseError(
                        LangText(QStringLiteral("'%1' ist keine Zahl"), QStringLiteral("'%1' is not a number"))
                            .arg(field->AsString()));
        };
    } else {
        TField *u = AddFieldOfType(ds, ftString, QStringLiteral("uebersetzung"), lookupSize(m_termLength));
        u->SetDisplayLabel(LangText(QStringLiteral("Übersetzung"), QStringLiteral("Translation")));
    }
    AddFieldOfType(ds, ftInteger, QStringLiteral("sort_nr"));
    if (m_numbered)
        AddFieldOfType(ds, ftInteger, QStringLiteral("code"));
}

// Gives the translation query its fields, including code if the category is numbered. It closes
// the query; SelectTerm opens it again.
void Tfrm_com_categories::MakeTranslationFields()
{
    TDataSet *ds = wqry_translation;
    ds->Close();
    ClearFields(ds);
    AddFieldOfType(ds, ftString, QStringLiteral("kategorie"), 50);
    AddFieldOfType(ds, ftString, QStringLiteral("sprache"), 5);
    // Has no column in the select: TranslationCalcFields fills it for each row from sprache.
    AddFieldOfType(ds, ftString, QStringLiteral("sprache_CCAT"), 20,
                   LangText(QStringLiteral("Sprache"), QStringLiteral("Language")))
        ->SetFieldKind(fkCalculated);
    AddFieldOfType(ds, ftString, QStringLiteral("begriff"), termFieldSize(m_termLength));
    TField *u = AddFieldOfType(ds, ftString, QStringLiteral("uebersetzung"), lookupSize(m_termLength));
    u->SetDisplayLabel(LangText(QStringLiteral("Übersetzung"), QStringLiteral("Translation")));
    AddFieldOfType(ds, ftInteger, QStringLiteral("sort_nr"));
    if (m_numbered)
        AddFieldOfType(ds, ftInteger, QStringLiteral("code"));
    // The grid shows the language by its name and the translation; the keys
    // of the row are the term's above and stay out of sight.
    for (const char *hidden : {"kategorie", "sprache", "begriff", "sort_nr", "code"})
        if (TField *f = ds->FindField(QLatin1String(hidden)))
            f->SetVisible(false);
}

// Writes the select for the translations of one term. The interface language is excluded because
// the terms grid already shows it, and the language combo leaves it out in the same way.
// SelectTerm supplies the two parameters.
void Tfrm_com_categories::BuildTranslationSelect()
{
    m_translationSelect = QStringLiteral("SELECT kategorie,sprache,begriff,uebersetzung,sort_nr")
                          + (m_numbered ? QStringLiteral(",code") : QString()) + QStringLiteral(" FROM ") + m_table
                          + QStringLiteral(" WHERE kategorie=:kategorie") + QStringLiteral(" AND begriff=:begriff")
                          + QStringLiteral(" AND sprache<>") + SQLStr(m_languageCode, true, m_dbContext)
                          + QStringLiteral(" ORDER BY begriff");
    wqry_translation->Close();
    AssignSQL(wqry_translation, sqlSelect, m_translationSelect);
    MakeTranslationFields();
    // From here on SelectCategory and SelectTerm do their work; before this they return early, as
    // there is no select to open.
    m_translationSelectBuilt = true;
}

// --- selecting ---------------------------------------------------------------------------------

void Tfrm_com_categories::SelectCategory()
{
    if (m_preparing || !m_categories)
        return;
    TField *key = m_categories->FindField(m_keyColumn);
    // An empty or closed list gives an empty key, so that no earlier category stays selected.
    m_currentCategory = key && m_categories->Active() && !m_categories->IsEmpty() ? key->AsString() : QString();
    if (!m_translationSelectBuilt)
        return;
    // All three are closed before fields and sizes change below, and before the key parameter gets
    // its new value.
    wqry_items->Close();
    qry_items->Close();
    wqry_translation->Close();

    // A nomultilang column that is 0 or NULL shows the translation panel. If it is 1 or absent, a
    // non-zero exlang still shows it. Without either column the panel stays hidden.
    bool value = false, shown = false;
    if (columnFlag(m_categories, "nomultilang", value) && !value)
        shown = true;
    else if (columnFlag(m_categories, "exlang", value) && value)
        shown = true;
    // Kept before ReadCategoryRow overwrites them, to find out afterwards whether the shape of the
    // selects has changed.
    const bool oldNumbered = m_numbered, oldDecimal = m_decimal, oldShown = m_translationsShown;
    const QString oldTable = m_table;
    if (shown != m_translationsShown) {
        // Set before the selects are rebuilt, because ItemLanguage, and with it the form of the
        // term select, depends on it.
        m_translationsShown = shown;
        p_translation->setVisible(shown);
    }
    ReadCategoryRow();
    // Table, numbering, decimal terms and the panel decide the columns and the text of the
    // selects. If none of them differs from the category before, the SQL can stay and just the
    // term length is adjusted.
    if (m_numbered != oldNumbered || m_decimal != oldDecimal || m_table != oldTable || shown != oldShown) {
        BuildTermSelect();
        BuildTranslationSelect();
    } else if (m_categories->FindField(QStringLiteral("length_"))) {
        m_termLength = LengthFromList();
        for (TDataSet *ds : std::initializer_list<TDataSet *>{qry_items, wqry_items})
            if (TField *f = ds->FindField(QStringLiteral("begriff")))
                f->SetSize(termFieldSize(m_termLength));
        QStringList lines = DBGrid_Items->Selected();
        if (!lines.isEmpty()) {
            lines[0] = QStringLiteral("begriff\t%1\t%2")
                           .arg(qMax(m_termLength, 3))
                           .arg(LangText(QStringLiteral("Begriff"), QStringLiteral("Term")));
            DBGrid_Items->SetSelected(lines);
        }
        if (m_translationsShown)
            if (TField *f = wqry_translation->FindField(QStringLiteral("begriff")))
                f->SetSize(termFieldSize(m_termLength));
    }
    // Before the datasets are opened, so that they do not appear with the rights of the previous
    // category.
    ApplyReadOnly();
    SetKeyParam();
    // A category row without a key leaves the terms closed. With an empty category list the query
    // is opened with an empty key.
    if (!m_currentCategory.isEmpty() || m_categories->IsEmpty())
        wqry_items->Open();
    // Called even if the terms stayed closed: it then looks up an empty term, so the panel does
    // not go on showing the previous translations.
    SelectTerm();
}

// Carries the category's read-only state over to the edit controller. It changes nothing if the
// list has no readonly_ column or the controller is not set up yet. Properties from
// GetCategoryProperties take precedence over the column of the list.
void Tfrm_com_categories::ApplyReadOnly()
{
    TField *column = m_categories ? m_categories->FindField(QStringLiteral("readonly_")) : nullptr;
    if (!column || !NE.IsSetUp())
        return;
    bool readOnly;
    TkvcCategoryProperties properties;
    if (GetCategoryProperties(m_currentCategory, this, properties))
        readOnly = properties.Flags & 0x10;
    else
        readOnly = !column->IsNull() && column->AsInteger() != 0;
    // The option has to be removed as well as added, because the datasets remain the same from one
    // category to the next and would keep the earlier state.
    for (TDataSet *ds : std::initializer_list<TDataSet *>{wqry_items, wqry_translation}) {
        if (readOnly)
            NEChangeOptions(NE, TNEoptions({neoReadOnly}), TNEoptions(), ds, false);
        else
            NEChangeOptions(NE, TNEoptions(), TNEoptions({neoReadOnly}), ds, false);
    }
}

// Reads the translations of the current term anew. It runs on each scroll of the terms, and
// returns at once if the panel is hidden or its select not built yet.
void Tfrm_com_categories::SelectTerm()
{
    if (!m_translationsShown || !m_translationSelectBuilt)
        return;
    TmmADOQuery *q = wqry_translation;
    q->Close();
    // Closed or empty terms give an empty begriff, which keeps the last term's translations from
    // staying on display.
    TField *begriff = wqry_items->Active() ? wqry_items->FindField(QStringLiteral("begriff")) : nullptr;
    const QString term = begriff && !wqry_items->IsEmpty() ? begriff->AsString() : QString();
    for (const auto &[name, value] :
         {std::pair{QStringLiteral("kategorie"), m_currentCategory}, std::pair{QStringLiteral("begriff"), term}})
        if (TParam *p = q->Parameters().FindParam(name)) {
            p->SetDataType(ftString);
            p->SetValue(value);
        }
    q->Open();
}

// Moves the category list to a key; the list's scroll event then selects the category. The key is
// compared with m_keyColumn, so in list mode 1 it has to be a source_name. False means an empty
// key, a closed list or no match.
bool Tfrm_com_categories::LocateCategory(const QString &key)
{
    if (!m_categories || !m_categories->Active() || key.isEmpty())
        return false;
    return m_categories->Locate(m_keyColumn, key);
}

// --- switching grids ----------------------------------------------------------------------------

void Tfrm_com_categories::EnterCategoryGrid()
{
    if (!NE.IsSetUp())
        return;
    if (NEQuerySave(NE, 0))
        NESetActiveDataSet(NE, m_categories, QString(), TNEoptions({neoFixedRecords}), TNEoptions());
    else
        DBGrid_Items->setFocus();
}

// Takes neoFixedRecords off again, which EnterCategoryGrid adds while the category list is active.
void Tfrm_com_categories::EnterDataGrid(TDataSet *ds)
{
    if (NE.IsSetUp())
        NESetActiveDataSet(NE, ds, QString(), TNEoptions(), TNEoptions({neoFixedRecords}));
}

// --- terms -------------------------------------------------------------------------------------

void Tfrm_com_categories::TermNewRecord(TDataSet *ds)
{
    ds->FieldByName(QStringLiteral("begriff"))->Clear();
    if (TField *u = ds->FindField(QStringLiteral("uebersetzung")))
        u->Clear();
    TField *key = m_categories ? m_categories->FindField(m_keyColumn) : nullptr;
    const QString category = key ? key->AsString() : m_currentCategory;
    ds->FieldByName(QStringLiteral("kategorie"))->SetAsString(category);
    ds->FieldByName(QStringLiteral("sprache"))->SetAsString(ItemLanguage());
    const QString where = QStringLiteral(" WHERE kategorie=") + SQLStr(m_currentCategory, true, m_dbContext);
    if (m_numbered) {
        bool ok = false;
        const int max =
            GetSQLStringDef(QStringLiteral("SELECT max(code) FROM ") + m_table + where, nullptr, m_dbContext)
                .toInt(&ok);
        // One above the highest code in the category, or 1 if there is none.
        ds->FieldByName(QStringLiteral("code"))->SetAsInteger(ok ? max + 1 : 1);
    }
    bool ok = false;
    const int maxSort =
        GetSQLStringDef(QStringLiteral("SELECT max(sort_nr) FROM ") + m_table + where, nullptr, m_dbContext).toInt(&ok);
    // Continues in steps of ten: after a highest value of 40 comes 50. Without a positive maximum,
    // the German terms without a number are counted, so three of them give 10 * 3 + 10 = 40 and an
    // empty category gives 10.
    int sort;
    if (ok && maxSort > 0)
        sort = maxSort + 10;
    else
        sort = 10
                   * CountRecords(m_table + where + QStringLiteral(" AND sprache='DE' AND sort_nr IS NULL"), {},
                                  QString(), m_dbContext)
               + 10;
    ds->FieldByName(QStringLiteral("sort_nr"))->SetAsInteger(sort);
}

// Copies the term into an empty translation while a German term is edited. An existing text is
// left alone, but one that the user empties is filled again as long as the term is not empty.
void Tfrm_com_categories::TermDataChange(TField *)
{
    if (m_followingTerm || !wqry_items->IsEditing() || m_decimal || ItemLanguage() != QLatin1String("DE"))
        return;
    TField *u = wqry_items->FindField(QStringLiteral("uebersetzung"));
    TField *b = wqry_items->FindField(QStringLiteral("begriff"));
    if (!u || !b || !u->AsString().isEmpty() || b->AsString().isEmpty())
        return;
    const auto reset = qScopeGuard([this] { m_followingTerm = false; });
    // Setting the field fires the data-change event again, which would lead straight back here;
    // the flag stops that second call.
    m_followingTerm = true;
    u->SetAsString(b->AsString());
}

// Checks the term and then writes the statements that will save it. Nothing of them is run here:
// they are stored with the dataset and executed when TermAfterChange applies the change. Abort()
// leaves the record in edit mode with the user's input.
void Tfrm_com_categories::TermBeforePost(TDataSet *ds)
{
    const bool inserting = ds->State() == dsInsert;
    TField *begriff = ds->FieldByName(QStringLiteral("begriff"));
    TField *uebersetzung = ds->FindField(QStringLiteral("uebersetzung"));
    TField *code = ds->FindField(QStringLiteral("code"));
    // Set just on a real difference, so that a term without outer blanks is not assigned again.
    if (begriff->AsString() != begriff->AsString().trimmed())
        begriff->SetAsString(begriff->AsString().trimmed());
    if (uebersetzung && uebersetzung->AsString() != uebersetzung->AsString().trimmed())
        uebersetzung->SetAsString(uebersetzung->AsString().trimmed());
    if (CheckRequiredField(begriff))
        Abort();
    // The columns that store the category's terms are this long: a longer
    // term would be stored cut and then match none of the category's rows.
    if (m_termLength > 0 && begriff->AsString().size() > m_termLength) {
        MessageDlg(LangText(QStringLiteral("Der Begriff \"%1\" ist %2 Zeichen lang; die Kategorie erlaubt höchstens %3 "
                                           "Zeichen.\r\nBitte kürzen Sie ihn."),
                            QStringLiteral("The term \"%1\" is %2 characters long; the category allows at most %3 "
                                           "characters.\r\nPlease shorten it."))
                       .arg(begriff->AsString())
                       .arg(begriff->AsString().size())
                       .arg(m_termLength),
                   mtError, mbOK);
        Abort();
    }
    const QString language = ItemLanguage();

    if (m_decimal) {
        QString value = begriff->AsString();
        // A decimal category cannot be saved without this procedure, so its absence is an error.
        // SaveCategoryProc further down is optional by contrast.
        if (!AbstractDBProcedures.NormalizeCategoryDecimalProc)
            failedAssertion(1008);
        // Rewrites value into its normal form for m_scale decimals, or returns false if it is not
        // a number. From here on the normalised text counts, in the field as well as in the SQL.
        if (!AbstractDBProcedures.NormalizeCategoryDecimalProc(value, m_scale)) {
            MessageDlg(LangText(QStringLiteral("'%1' ist keine Zahl"), QStringLiteral("'%1' is not a number"))
                           .arg(begriff->AsString()),
                       mtError, mbOK);
            Abort();
        }
        if (value != begriff->AsString())
            begriff->SetAsString(value);
        // An unchanged number is not looked up, since it would find its own row and be refused as
        // a duplicate.
        if (inserting || value != begriff->OldValue().toString()) {
            // The same number may be stored with a comma or a point, so both spellings are
            // searched: for "1,5" the query asks for "1.5" and "1,5".
            QString dot = value, comma = value;
            dot.replace(QLatin1Char(','), QLatin1Char('.'));
            comma.replace(QLatin1Char('.'), QLatin1Char(','));
            const int n = CountRecords(m_table + QStringLiteral(" WHERE kategorie=")
                                           + SQLStr(m_currentCategory, true, m_dbContext)
                                           + QStringLiteral(" AND sprache='DE'") + QStringLiteral(" AND (begriff=")
                                           + SQLStr(dot, true, m_dbContext) + QStringLiteral(" OR begriff=")
                                           + SQLStr(comma, true, m_dbContext) + QStringLiteral(")"),
                                       {}, QString(), m_dbContext);
            if (n > 0) {
                MessageDlg(QStringLiteral("%1 is already in list").arg(value), mtError, mbOK);
                Abort();
            }
        }
        // Decimal terms have one row each, in German and without a translation, so a single
        // statement is enough and there is nothing to rename in other languages.
        if (inserting)
            AssignSQL(ds, sqlInsert,
                      QStringLiteral("INSERT INTO ") + m_table + QStringLiteral("(kategorie,sprache,begriff,sort_nr)")
                          + QStringLiteral(" VALUES(:kategorie,'DE',") + SQLStr(value, true, m_dbContext)
                          + QStringLiteral(",:sort_nr)"),
                      kooRawExec);
        else
            AssignSQL(ds, sqlUpdate,
                      QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET") + QStringLiteral(" begriff=")
                          + SQLStr(value, true, m_dbContext) + QStringLiteral(" WHERE kategorie=:OLD_kategorie")
                          + QStringLiteral(" AND sprache='DE'") + QStringLiteral(" AND begriff=:OLD_begriff"),
                      kooRawExec);
        return;
    }

    // Just German needs a translation. In another language an empty one is allowed and means that
    // the row for that language is to go.
    if (language == QLatin1String("DE") && uebersetzung && CheckRequiredField(uebersetzung))
        Abort();
    if (m_numbered && code && CheckRequiredField(code))
        Abort();

    // Lets the application take part when an existing term is changed. It gets old and new texts
    // and can alter the new ones, refuse the change by returning false, or ask for the term to be
    // deleted through deleteFlag.
    if (!inserting && AbstractDBProcedures.SaveCategoryProc) {
        TkvcSaveCategoryContext context;
        context.Setting1 = m_currentCategory;
        context.Setting2 = language;
        context.NewTerm = begriff->AsString();
        context.NewTranslation = uebersetzung ? uebersetzung->AsString() : QString();
        context.OldTerm = begriff->OldValue().toString();
        context.OldTranslation = uebersetzung ? uebersetzung->OldValue().toString() : QString();
        TkvcCategoryProperties properties;
        properties.Length = m_termLength;
        properties.TableName = m_table;
        int deleteFlag = 0;
        if (!AbstractDBProcedures.SaveCategoryProc(this, context, &properties, deleteFlag)) {
            // The record cannot be cancelled in the middle of its own post, so this is queued
            // until Abort() has ended it. By then the editing may be over already, hence the test.
            // With the window as context, Qt drops the call if the window is gone.
            QMetaObject::invokeMethod(
                this,
                [ds] {
                    if (ds->IsEditing())
                        ds->Cancel();
                },
                Qt::QueuedConnection);
            Abort();
        }
        // The procedure may have changed the texts, and the statements below take them from the
        // fields through :begriff and :uebersetzung.
        begriff->SetAsString(context.NewTerm);
        if (uebersetzung)
            uebersetzung->SetAsString(context.NewTranslation);
        if (deleteFlag) {
            // Queued for the same reason: the post has to be over before the record can be
            // deleted. m_deletingItself keeps TermBeforeDelete from asking the user, and the guard
            // resets it even if the delete fails.
            QMetaObject::invokeMethod(
                this,
                [this, ds] {
                    if (ds->IsEditing())
                        ds->Cancel();
                    const auto reset = qScopeGuard([this] { m_deletingItself = false; });
                    m_deletingItself = true;
                    ds->Delete();
                },
                Qt::QueuedConnection);
            Abort();
        }
    }

    const QString codeColumn = m_numbered ? QStringLiteral(",code") : QString();
    const QString codeValue = m_numbered ? QStringLiteral(",:code") : QString();
    // Inserts the row of the current language. A new term uses it, and so does an existing term
    // that gets its first translation in this language.
    const QString insert = QStringLiteral("INSERT INTO ") + m_table
                           + QStringLiteral("(kategorie,sprache,begriff,uebersetzung") + QStringLiteral(",sort_nr")
                           + codeColumn + QStringLiteral(") VALUES(:kategorie,:sprache,:begriff,:uebersetzung")
                           + QStringLiteral(",:sort_nr") + codeValue + QStringLiteral(")");
    // Chooses the statement for the row of the current language. German is updated. In another
    // language, empty before and after needs nothing, an emptied text deletes the row, a text
    // where there was NULL inserts one, and the rest is an update. Example: in "EN", clearing
    // "red" gives the DELETE, and typing "red" for an untranslated term gives the INSERT.
    if (!inserting) {
        QString s;
        const QVariant oldText = uebersetzung ? uebersetzung->OldValue() : QVariant();
        const bool newEmpty = !uebersetzung || uebersetzung->AsString().isEmpty();
        if (language != QLatin1String("DE") && isEmptyValue(oldText) && newEmpty)
            s.clear();
        else if (language != QLatin1String("DE") && newEmpty)
            s = QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE kategorie=")
                + SQLStr(m_currentCategory, true, m_dbContext)
                + QStringLiteral(" AND sprache=:sprache AND begriff=:OLD_begriff");
        else if (language != QLatin1String("DE") && (!oldText.isValid() || oldText.isNull()))
            s = insert;
        else
            s = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + QStringLiteral(" begriff = :begriff,")
                + QStringLiteral(" uebersetzung = :uebersetzung,") + QStringLiteral(" sort_nr = :sort_nr")
                + (m_numbered ? QStringLiteral(",code=:code") : QString())
                + QStringLiteral(" WHERE kategorie=:OLD_kategorie") + QStringLiteral(" AND sprache=:OLD_sprache")
                + QStringLiteral(" AND begriff=:OLD_begriff");
        // Carries term and code over to the remaining languages, which are found by the old term.
        // Without it, their rows would keep the old begriff and no longer belong to the term.
        const QString rename = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET")
                               + QStringLiteral(" begriff=:begriff")
                               + (m_numbered ? QStringLiteral(",code=:code") : QString())
                               + QStringLiteral(" WHERE kategorie=:OLD_kategorie") + QStringLiteral(" AND sprache<>")
                               + SQLStr(language, true, m_dbContext) + QStringLiteral(" AND begriff=:OLD_begriff");
        AssignSQL(ds, sqlUpdate, s.isEmpty() ? rename : s + kSeparator + rename, kooRawExec);
    } else {
        // A term created in another language also gets a German row, with the term as its own
        // translation. The term select starts from the German rows, so without this one the new
        // term would not show up in the list.
        QString list = insert;
        if (language != QLatin1String("DE"))
            list += kSeparator + QStringLiteral("INSERT INTO ") + m_table
                    + QStringLiteral("(kategorie,sprache,begriff,uebersetzung") + QStringLiteral(",sort_nr")
                    + codeColumn + QStringLiteral(") VALUES(:kategorie,'DE',:begriff,:begriff")
                    + QStringLiteral(",:sort_nr") + codeValue + QStringLiteral(")");
        AssignSQL(ds, sqlInsert, list, kooRawExec);
    }
}

// Asks before a term is deleted in all languages, after the application has had the chance to
// forbid it. Abort() ends the deletion before anything is removed.
void Tfrm_com_categories::TermBeforeDelete(TDataSet *ds)
{
    // TermBeforePost starts this deletion itself at the request of SaveCategoryProc, so no
    // question is put.
    if (m_deletingItself)
        return;
    if (TkvcDBFramework *fw = dbFramework(); fw && fw->IsRestrictedDelCatFunction)
        if (fw->IsRestrictedDelCatFunction(ds))
            Abort();
    // The term goes in every language, and records that hold it keep a
    // text the category no longer has: the user says so knowingly.
    QString category = m_currentCategory;
    // The question shows the readable name of the category if the list has one, and its key
    // otherwise.
    if (TField *name = m_categories ? m_categories->FindField(QStringLiteral("uebersetzung")) : nullptr)
        if (m_categories->Active() && !m_categories->IsEmpty() && !name->AsString().isEmpty())
            category = name->AsString();
    const QString stored = ds->FieldByName(QStringLiteral("begriff"))->AsString();
    // The stored term is added in brackets if the grid shows a different text: for "rot"
    // translated as "red" the question reads "red" ("rot"). If both are equal, the term stands
    // alone.
    QString term = QStringLiteral("\"%1\"").arg(stored);
    if (TField *shown = ds->FindField(QStringLiteral("uebersetzung")))
        if (!shown->AsString().isEmpty() && shown->AsString() != stored)
            term = QStringLiteral("\"%1\" (%2)").arg(shown->AsString(), term);
    MessageBoxRequest request;
    request.text = LangText(QStringLiteral("Den Begriff %1 der Kategorie \"%2\" in allen Sprachen löschen?\r\n"
                                           "Datensätze, in denen er eingetragen ist, behalten ihn, obwohl die "
                                           "Kategorie ihn dann nicht mehr kennt."),
                            QStringLiteral("Delete the term %1 of the category \"%2\" in every language?\r\n"
                                           "Records that hold it keep it, although the category will no longer "
                                           "know it."))
                       .arg(term, category);
    request.type = mtConfirmation;
    request.buttons = mbYesNo;
    // Pressing Enter without reading must not delete the term.
    request.defaultButton = mbNo;
    if (MessageBoxService::ask(this, request) != mbYes)
        Abort();
}

// Sends the posted or deleted term to the database and then reports the category as changed. If
// applying it throws, the refresh and the notification are not reached.
void Tfrm_com_categories::TermAfterChange(TDataSet *ds, bool posted)
{
    // Category and term are read before the change is applied, since a refresh can move the
    // current record. After a delete the record is already another one, so no term is taken from
    // it.
    const QString category = ds->FindField(QStringLiteral("kategorie")) && !ds->IsEmpty()
                                 ? ds->FieldByName(QStringLiteral("kategorie"))->AsString()
                                 : m_currentCategory;
    const QString term = posted ? ds->FieldByName(QStringLiteral("begriff"))->AsString() : QString();
    // Cleared before applying, because DrawCodeInTransaction sets it during that call. A value
    // left from an earlier save would cause a needless refresh.
    m_drawnCode = 0;
    // A save the database refuses (a term that exists) is passed on to the
    // action that posted: the new term stays among the window's unsaved
    // changes for the user to correct, instead of being dropped.
    const bool applied = ExecTransaction(QList<TDataSet *>{ds}, ketReraise);
    if (posted && applied) {
        // A code drawn again inside the transaction, or rows of other
        // languages renamed with the term: the list shows what is stored.
        if (m_drawnCode != 0) {
            // The refresh brings in the code that was really stored; Locate then returns to the
            // saved term, whose position may be lost by it.
            ds->Refresh();
            ds->Locate(QStringLiteral("begriff"), term);
        }
        SelectTerm();
    }
    // The empty language goes with a change that can touch the rows of several languages.
    NotifyCategoryChanged(QCoreApplication::instance(), category, QString());
}

// Returns a colour for terms that do not fit the category and 0 for the rest; the grid just tests
// for non-zero. Decimal terms can also be too long in a way that depends on the scale, which the
// application's procedure decides if there is one.
quint32 Tfrm_com_categories::TermColour(const QString &text) const
{
    if (m_termLength <= 0)
        return 0;
    if (text.size() > m_termLength)
        return 0x0000FF;
    if (m_decimal && AbstractDBProcedures.CategoryDecimalTooLongProc
        && AbstractDBProcedures.CategoryDecimalTooLongProc(text, m_termLength, m_scale))
        return 0x0000FF;
    return 0;
}

// --- translation rows ---------------------------------------------------------------------------

void Tfrm_com_categories::TranslationNewRecord(TDataSet *ds)
{
    ds->FieldByName(QStringLiteral("kategorie"))->SetAsString(m_currentCategory);
    TField *b = wqry_items->FindField(QStringLiteral("begriff"));
    ds->FieldByName(QStringLiteral("begriff"))->SetAsString(b ? b->AsString() : QString());
}

void Tfrm_com_categories::TranslationCalcFields(TDataSet *ds)
{
    TField *calc = ds->FindField(QStringLiteral("sprache_CCAT"));
    if (!calc)
        return;
    QString text;
    lcat_sprache->TranslateTerm(ds->FindField(QStringLiteral("sprache")), text);
    calc->SetAsString(text);
}

// Requires language and text, and copies the code of the term, so that its rows carry the same
// number in each language.
void Tfrm_com_categories::TranslationBeforePost(TDataSet *ds)
{
    if (CheckRequiredField(ds->FieldByName(QStringLiteral("sprache"))))
        Abort();
    if (CheckRequiredField(ds->FieldByName(QStringLiteral("uebersetzung"))))
        Abort();
    if (m_numbered)
        if (TField *code = ds->FindField(QStringLiteral("code")))
            if (TField *termCode = wqry_items->FindField(QStringLiteral("code")))
                code->SetValue(termCode->AsVariant());
}

// The German row is the basis of the term select: without it the term would vanish from the list
// while its other languages remained. Deleting the term itself removes all of them together.
void Tfrm_com_categories::TranslationBeforeDelete(TDataSet *ds)
{
    if (ds->FieldByName(QStringLiteral("sprache"))->AsString().compare(QLatin1String("DE"), Qt::CaseInsensitive) == 0) {
        MessageDlg(QStringLiteral("Deleting german text is not allowed"), mtWarning, mbOK);
        Abort();
    }
}

// Saves the translation and reports the language of the dataset's current row, where
// TermAfterChange passes none.
void Tfrm_com_categories::TranslationAfterChange(TDataSet *ds)
{
    const QString language =
        ds->FindField(QStringLiteral("sprache")) ? ds->FieldByName(QStringLiteral("sprache"))->AsString() : QString();
    ExecTransaction(QList<TDataSet *>{ds}, ketReraise);
    NotifyCategoryChanged(QCoreApplication::instance(), m_currentCategory, language);
}

// --- language, commands, closing ------------------------------------------------------------------

void Tfrm_com_categories::SetLanguage(quint16 language)
{
    if (language == Language()) {
        TkvcStdForm::SetLanguage(language);
        return;
    }
    // The begriff of a category is the same in each language, unlike its displayed name, so it can
    // find the row again in the new list.
    TField *key = m_categories ? m_categories->FindField(QStringLiteral("begriff")) : nullptr;
    const QString kept = key ? key->AsString() : QString();
    wqry_items->Close();
    qry_items->Close();
    m_languageCode = interfaceLanguageCode();
    TkvcStdForm::SetLanguage(language);
    NEDone(NE);
    // Silences SelectTerm until Prepare has built the select with the new language; otherwise
    // opening the terms would reopen the translations with the old one.
    m_translationSelectBuilt = false;
    Prepare();
    wqry_items->Open();
    if (m_translationsShown)
        SelectTerm();
    NEReinit(NE);
    if (m_categories && !kept.isEmpty())
        m_categories->Locate(QStringLiteral("begriff"), kept);
    // Needed again once the controller is back, since ApplyReadOnly could do nothing during
    // Prepare.
    SelectCategory();
    // Prepare may have put a new dataset in place of the old list, so the read-only option is set
    // again.
    NEChangeOptions(NE, TNEoptions({neoReadOnly}), TNEoptions(), m_categories, false);
}

// --- opening -----------------------------------------------------------------------------------

Tfrm_com_categories *ShowCategoriesForm(QObject *, int listMode, TMessageEvent *message, QObject *dbContext)
{
    QWidget *main = Application::MainForm();
    const TAuthorities rights = GetDefaultAuthorities(main, nullptr, QString(), true);
    if (!rights)
        return nullptr;
    TUpdateLock lock(main);
    if (!frm_com_categories) {
        // Called from a button or a message handler: a failure is reported
        // here and leaves no half-built window behind.
        try {
            frm_com_categories = CreateForm<Tfrm_com_categories>(nullptr, listMode, dbContext);
        } catch (const std::exception &e) {
            HandleFrameworkException(e, QStringLiteral("frm_com_categories"), QString(), 0);
            return nullptr;
        }
    }
    if (message) {
        // LParam is the address of a zero-terminated UTF-16 key. It is copied here, so the caller
        // has to keep it valid just during the call. A key that is not found leaves the selection
        // where it was.
        if (message->LParam) {
            const QString key = QString::fromUtf16(reinterpret_cast<const char16_t *>(message->LParam));
            frm_com_categories->LocateCategory(key);
        }
        message->Result = reinterpret_cast<qintptr>(frm_com_categories.data());
    }
    frm_com_categories->show();
    // An open window comes to the front as the active document window.
    if (QMdiSubWindow *frame = frm_com_categories->MDISubWindow()) {
        frame->raise();
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    }
    return frm_com_categories;
}

// Packs the key into a message and uses the function above. The pointer refers to the buffer of
// categoryKey, which outlives the call because the message is handled directly and not posted.
Tfrm_com_categories *ShowCategoriesForm(const QString &categoryKey, QObject *dbContext)
{
    if (categoryKey.isEmpty())
        return ShowCategoriesForm(nullptr, 0, nullptr, dbContext);
    TMessageEvent message(WM_KVC_EDITCATEGORY, 0, reinterpret_cast<qintptr>(categoryKey.utf16()));
    return ShowCategoriesForm(nullptr, 0, &message, dbContext);
}

// --- the translation of a category term ----------------------------------------------------------

void CategoriesTranslateBegriff(const QString &term, const QString &category, const QString &language, QObject *context,
                                QString &text)
{
    text.clear();
    if (term.isEmpty())
        return;
    TkvcDBFramework *fw = KvcDBFramework(context);
    if (!fw)
        failedAssertion(1560);
    // An empty language stands for that of the interface.
    const QString code = language.isEmpty() ? interfaceLanguageCode() : language;
    text = GetSQLStringDef(QStringLiteral("SELECT uebersetzung FROM ") + fw->CategTableName()
                               + QStringLiteral(" WHERE begriff=") + SQLStr(term, true, context)
                               + QStringLiteral(" AND sprache=") + SQLStr(code, true, context)
                               + QStringLiteral(" AND kategorie=") + SQLStr(category, true, context),
                           nullptr, context);
    if (text.isEmpty())
        text = term;
}

// Makes the translation lookup and the window available through AbstractDBProcedures, so that
// other code can use them without including this window. The resources come first, because the
// window may be opened as soon as the procedures are set.
void w_com_categories_ado_deen_Initialize()
{
    initCategoriesResources();
    AbstractDBProcedures.TranslateBegriffProc = CategoriesTranslateBegriff;
    AbstractDBProcedures.ShowCategoriesFormProc = [](QObject *application, int listMode, TMessageEvent *message,
                                                     QObject *dbContext) -> QWidget * {
        return ShowCategoriesForm(application, listMode, message, dbContext);
    };
}

void w_com_categories_ado_deen_Finalize()
{
    // The procedures are withdrawn first, so that nobody can open a new window through them while
    // the old one is being removed.
    AbstractDBProcedures.TranslateBegriffProc = nullptr;
    AbstractDBProcedures.ShowCategoriesFormProc = nullptr;
    if (frm_com_categories) {
        // Turned off so that the window is freed by the delete below and not by closing as well.
        // Its destructor also clears frm_com_categories.
        frm_com_categories->FreeOnClose = false;
        delete frm_com_categories.data();
    }
    // Last, after the window that uses the translation table is gone.
    cleanupCategoriesResources();
}
