#pragma once
// The data-aware category combo box: lists the terms of one category through
// the registered category manager, stores the German term (or the term's
// code) in its data field and shows the term or its translation.
#include "common/utlAbstractCategManager.h"
#include "common/utlDBCtrls.h"
#include "common/utlStdFormIntf.h"
#include "common/ww/wwCateg.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "platform/widgets/DBCtrls.h"

#include <QComboBox>
#include <QPointer>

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
    QStringList TypedValues() const { return m_typedValues; }
    void SetTypedValuesList(const QStringList &values) { m_typedValues = values; }

    // Makes the lookup dataset once the form is built (the form's "loaded" step).
    void Loaded();
    // (Re)fills the lookup; False when nothing could be loaded.
    bool LoadLookup(bool reopen, bool codeSearch = false, bool forDropDown = false);
    bool IsLoaded() const { return m_loaded; }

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
    QString DisplayColumn() const { return m_displayColumn; }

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

    // IKvcCategControl
    void GetLanguage(QString &code) override;
    void GetCategory(QString &key) override { key = m_category; }
    bool Refresh() override { return LoadLookup(true); }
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
    bool RefreshControl() override { m_loaded = false; return true; }
    TField *GetField() override { return DataFieldObj(); }
    quint8 GetKind() override { return 1; }

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    IKvcCategManager *manager() const;
    int itemOfText(const QString &text) const;
    int itemOfTerm(const QString &term) const;
    bool typedNumber(const QString &text, bool &isNumber);
    void validateText();
    QString categTable() const;
    void fillItems();
    void showField();
    void picked(int index);
    QString storedColumn() const;

    QString m_category, m_language, m_dataFieldInteger, m_displayColumn = QStringLiteral("begriff");
    TCatOptions m_options;
    TwwSortStyl m_sort = cssBegriff;
    TkvcCategoryProperties m_props;
    QStringList m_typedValues;
    QPointer<TDataSet> m_lookup;
    bool m_loaded = false, m_readOnly = false, m_editable = true, m_favoritesOnly = false;
    bool m_filling = false, m_hasRecordedLanguage = false, m_validating = false;
    quint16 m_recordedLanguage = 0;
    QString m_lastCategory, m_lastSort, m_lastLanguage;
};
