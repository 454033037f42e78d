#pragma once
// The category maintenance window: the categories on the left, the terms of
// the selected category in the interface language (or German) with their sort
// numbers and codes at the top right, and below them the rows of the other
// languages of the selected term. One such window exists at a time.
// The layout is w_com_categories_ado_deen.ui; the datasets and sources behind
// it are made in LoadResource.
//
// The unit also gives the program the translation of a category term
// (TranslateBegriff of the database-side hook record).
#include "common/utlStdKvcForm.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <memory>

class QAction;
class QObject;
class QWidget;
class TDataSet;
class TDataSetProvider;
class TDataSource;
class TField;
class TkvcDBFramework;
class TkvcStdDBClientDataSet;
class TkvcStdDBUpdateObject;
class TMessageEvent;
class TmmADOQuery;
class TPanel;
class TwwCateg;
class TwwDBGrid;
class TwwDBNavigator;
namespace Ui {
class Tfrm_com_categories;
}

// The message a category combo box sends to the main window to open this
// window at its category. lParam: the address of the category key as a
// null-terminated UTF-16 text (QString::utf16()), or 0.
constexpr int WM_KVC_EDITCATEGORY = 2423;

class Tfrm_com_categories : public TkvcStdForm
{
    Q_OBJECT
public:
    // `listMode` bit 0: categories are identified by `source_name`, not `begriff`.
    // `dbContext` finds the database framework (nullptr: the global one).
    explicit Tfrm_com_categories(QWidget *parent = nullptr, int listMode = 0, QObject *dbContext = nullptr);
    ~Tfrm_com_categories() override;

    TwwDBNavigator *DBNavigator = nullptr;
    TDataSource *ActiveDataSource = nullptr;
    TwwDBGrid *DBGrid_Categories = nullptr;
    TwwDBGrid *DBGrid_Items = nullptr;
    TwwDBGrid *DBGrid_Translation = nullptr;
    TPanel *p_translation = nullptr;
    TDataSource *wds_categories = nullptr;
    TDataSource *wds_items = nullptr;
    TDataSource *wds_translation = nullptr;
    TmmADOQuery *qry_items = nullptr;
    TkvcStdDBClientDataSet *wqry_items = nullptr;
    TDataSetProvider *dsp_items = nullptr;
    TkvcStdDBUpdateObject *ruo_items = nullptr;
    TmmADOQuery *wqry_translation = nullptr;
    TwwCateg *lcat_sprache = nullptr;
    QAction *mnu_cat = nullptr;

    // The dataset of the left grid ("m_qry_categories").
    TDataSet *CategoryList() const { return m_categories; }
    // The key of the selected category.
    QString CurrentCategory() const { return m_currentCategory; }
    // Positions the category list on the key (by the key column); False when absent.
    bool LocateCategory(const QString &key);
    QString ItemLanguage() const;
    QString InterfaceLanguageCode() const { return m_languageCode; }
    QString TableName() const { return m_table; }
    bool Numbered() const { return m_numbered; }
    bool Decimal() const { return m_decimal; }
    int TermLength() const { return m_termLength; }
    int Scale() const { return m_scale; }
    bool TranslationsShown() const { return m_translationsShown; }
    // The statements as the window hands them to the database services.
    QString CategorySelect() const { return m_categorySelect; }
    QString TermSelect() const { return m_termSelect; }
    QString TranslationSelect() const { return m_translationSelect; }

    void SetLanguage(quint16 language) override;

protected:
    void LoadResource() override;
    void FormCreate() override;

private:
    TkvcDBFramework *dbFramework() const;
    void Prepare();
    void BuildCategoryList();
    void ReadCategoryRow();
    void BuildTermSelect();
    void BuildTranslationSelect();
    void MakeTermFields(TDataSet *dataSet);
    void MakeTranslationFields();
    void SelectCategory();
    void SelectTerm();
    void SetKeyParam();
    int LengthFromList() const;
    QVariantMap DrawCodeInTransaction(TDataSet *dataSet);
    void ApplyReadOnly();
    void UpdateItemColumns();
    void TermNewRecord(TDataSet *dataSet);
    void TermDataChange(TField *field);
    void TermBeforePost(TDataSet *dataSet);
    void TermBeforeDelete(TDataSet *dataSet);
    void TermAfterChange(TDataSet *dataSet, bool posted);
    void TranslationNewRecord(TDataSet *dataSet);
    void TranslationBeforePost(TDataSet *dataSet);
    void TranslationBeforeDelete(TDataSet *dataSet);
    void TranslationAfterChange(TDataSet *dataSet);
    void TranslationCalcFields(TDataSet *dataSet);
    void EnterCategoryGrid();
    void EnterDataGrid(TDataSet *dataSet);
    quint32 TermColour(const QString &text) const;

    std::unique_ptr<Ui::Tfrm_com_categories> ui;
    int m_listMode = 0;
    QPointer<QObject> m_dbContext;
    QString m_defaultTable, m_table, m_languageCode, m_currentCategory;
    QString m_keyColumn = QStringLiteral("begriff");
    bool m_numbered = false, m_decimal = false, m_translationsShown = true;
    int m_termLength = 50, m_scale = 2;
    bool m_deletingItself = false;
    bool m_translationSelectBuilt = false;
    bool m_preparing = false;
    bool m_followingTerm = false;
    int m_drawnCode = 0;
    QString m_categorySelect, m_termSelect, m_translationSelect;
    QPointer<TDataSet> m_categories;
    bool m_categoriesOwned = false;
};

extern QPointer<Tfrm_com_categories> frm_com_categories;

// Opens the window (once) when the current user has rights on the main
// window, positions it on the category key the message carries in lParam,
// puts the window into the message's Result and shows it. Answers the window,
// or nullptr when the user may not open it.
Tfrm_com_categories *ShowCategoriesForm(QObject *application, int listMode, TMessageEvent *message, QObject *dbContext);
// The same for a category key given directly (empty: no positioning).
Tfrm_com_categories *ShowCategoriesForm(const QString &categoryKey, QObject *dbContext = nullptr);

// The translation of a category term in a language ("DE", "EN"; empty: the
// interface language); the term itself when there is no row for it.
void CategoriesTranslateBegriff(const QString &term, const QString &category, const QString &language, QObject *context,
                                QString &text);

void w_com_categories_ado_deen_Initialize();
void w_com_categories_ado_deen_Finalize();
