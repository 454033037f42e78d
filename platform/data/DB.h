#pragma once
// Datasets of the class library: fields by type with their text forms,
// dataset states and navigation, editing with before/after events,
// bookmarks, locate and lookup, filters, calculated and lookup fields,
// parameters, data sources and data links.
//
// Events are std::function members named like the platform's events; a
// derived class overrides the matching protected Do... handler instead (and
// calls the inherited one), as the platform's descendants do.
//
// The rows live in a typed column store (RowStore.h); a grid reads them by
// position (rowCount(), valueAt(), displayTextAt()) without moving the cursor.
#include "platform/data/RowStore.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TDataSet;
class TDataSource;
class TDataLink;
class TField;
class TFields;

using TObject = QObject;

// In the platform's order: code and settings may hold the numbers.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo
};

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

// Numbers 0..14 in the platform's order (event masks are bit sets of them).
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange
};

// Provider flags: a set of bits.
enum TProviderFlag { pfInUpdate = 0x1, pfInWhere = 0x2, pfInKey = 0x4, pfHidden = 0x8 };
using TProviderFlags = int;

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TDataAction { daFail, daAbort, daRetry };
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// Locate options and filter options: sets of bits.
enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
using TLocateOptions = int;
enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
using TFilterOptions = int;

// A bookmark names one record; empty means none.
using TBookmark = QByteArray;

using TNotifyEvent = std::function<void(TObject *sender)>;
using TDataSetNotifyEvent = std::function<void(TDataSet *dataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet *dataSet, EDatabaseError &error, TDataAction &action)>;
using TFilterRecordEvent = std::function<void(TDataSet *dataSet, bool &accept)>;
using TFieldNotifyEvent = std::function<void(TField *field)>;
using TFieldGetTextEvent = std::function<void(TField *field, QString &text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField *field, const QString &text)>;
using TDataChangeEvent = std::function<void(TObject *sender, TField *field)>;

// True for the types that hold text, whole numbers, blobs.
bool IsStringFieldType(TFieldType type);
bool IsIntegerFieldType(TFieldType type);
bool IsFloatFieldType(TFieldType type);
bool IsDateFieldType(TFieldType type);
bool IsBlobFieldType(TFieldType type);
TStoreKind StoreKindOf(TFieldType type);
// The platform's name of a field type ("ftInteger").
QString FieldTypeName(TFieldType type);

// =====================================================================================
// Fields
// =====================================================================================
class TField : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TField(QObject *owner = nullptr);
    ~TField() override;

    // The dataset the field belongs to; setting it adds the field to the
    // dataset's fields (the dataset must be closed).
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name) { m_fieldName = name; }
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &text) { m_displayLabel = text; }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    bool Required() const { return m_required; }
    void SetRequired(bool v) { m_required = v; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    // A number the program gives the field's role by (the XML description reads its bits).
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // "table.column" of the database column the field shows.
    QString Origin() const { return m_origin; }
    void SetOrigin(const QString &origin) { m_origin = origin; }
    TProviderFlags ProviderFlags() const { return m_providerFlags; }
    void SetProviderFlags(TProviderFlags flags) { m_providerFlags = flags; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind) { m_fieldKind = kind; }
    bool Calculated() const { return m_fieldKind == fkCalculated || m_fieldKind == fkInternalCalc; }
    bool Lookup() const { return m_fieldKind == fkLookup; }
    bool IsDataField() const { return m_fieldKind == fkData; }
    TFieldType DataType() const { return m_dataType; }
    int FieldNo() const { return m_column + 1; } // 0 for calculated and lookup fields
    int Index() const;
    // Moves the field to `index` in the dataset's field list (clamped to the
    // list); the dataset must be closed.
    void SetIndex(int index);
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &f) { m_displayFormat = f; }
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &f) { m_editFormat = f; }
    QString DefaultExpression() const { return m_defaultExpression; }
    void SetDefaultExpression(const QString &e) { m_defaultExpression = e; }
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment a) { m_alignment = a; }

    // Lookup fields: KeyFields of this dataset find the LookupKeyFields row of
    // LookupDataSet, whose LookupResultField is the value.
    QString KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &v) { m_keyFields = v; }
    TDataSet *LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(TDataSet *ds) { m_lookupDataSet = ds; }
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &v) { m_lookupKeyFields = v; }
    QString LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &v) { m_lookupResultField = v; }

    // Values of the current record.
    bool IsNull() const { return GetIsNull(); }
    QVariant AsVariant() const { return GetAsVariant(); }
    QVariant Value() const { return GetAsVariant(); }
    QString AsString() const { return GetAsString(); }
    int AsInteger() const { return GetAsInteger(); }
    qint64 AsLargeInt() const { return GetAsLargeInt(); }
    double AsFloat() const { return GetAsFloat(); }
    double AsCurrency() const { return GetAsFloat(); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    bool AsBoolean() const { return GetAsBoolean(); }
    QByteArray AsBytes() const { return GetAsBytes(); }
    QString DisplayText() const;
    QString Text() const;
    void SetValue(const QVariant &v) { SetAsVariant(v); }
    void SetText(const QString &text);
    virtual void SetAsVariant(const QVariant &v);
    virtual void SetAsString(const QString &v);
    virtual void SetAsInteger(int v);
    virtual void SetAsLargeInt(qint64 v);
    virtual void SetAsFloat(double v);
    void SetAsCurrency(double v) { SetAsFloat(v); }
    virtual void SetAsDateTime(TDateTime v);
    virtual void SetAsBoolean(bool v);
    virtual void SetAsBytes(const QByteArray &v);
    virtual void Clear();

    // The value before the record was changed (the original of a client
    // dataset's change log), the value now stored, and the edited value.
    QVariant OldValue() const;
    QVariant CurValue() const;
    QVariant NewValue() const;
    void SetNewValue(const QVariant &v) { SetAsVariant(v); }

    virtual int GetDataSize() const;
    bool CanModify() const;
    void FocusControl();
    bool IsBlob() const { return IsBlobFieldType(m_dataType); }

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // The data type; fields made for a column take the column's type.
    void SetDataType(TFieldType t) { m_dataType = t; }

protected:
    friend class TDataSet;
    friend class TFields;
    const TFormatSettings &Settings() const;

    // The raw value of the current record (or of the row a grid reads) and the
    // store behind it; these go straight to the typed store where they can.
    QVariant GetData() const;
    void SetData(const QVariant &v);
    // True when the value can be read straight from the store (a data field
    // of a browsing dataset); `row` is then the store row, -1 without a record.
    bool DirectRow(int &row) const;
    const TRowStore &Store() const;
    // The value as a number, straight from the store where it can; 0 when null.
    double StoredDouble() const;

    virtual bool GetIsNull() const;
    virtual QVariant GetAsVariant() const;
    virtual QString GetAsString() const;
    virtual int GetAsInteger() const;
    virtual qint64 GetAsLargeInt() const;
    virtual double GetAsFloat() const;
    virtual TDateTime GetAsDateTime() const;
    virtual bool GetAsBoolean() const;
    virtual QByteArray GetAsBytes() const;
    // The text for display (displayText) or for editing.
    virtual QString GetText(bool displayText) const;
    // Converts a value to the field's own type (throws EConvertError on bad input).
    virtual QVariant ConvertValue(const QVariant &v) const;
    [[noreturn]] void ConversionError(const QString &typeName) const;

    TDataSet *m_dataSet = nullptr;
    int m_column = -1;    // column of the row store; -1 for calculated and lookup fields
    int m_calcIndex = -1; // slot among the calculated values
    TFieldType m_dataType = ftUnknown;

private:
    QString m_fieldName, m_displayLabel, m_origin, m_displayFormat, m_editFormat, m_defaultExpression;
    QString m_keyFields, m_lookupKeyFields, m_lookupResultField;
    QPointer<TDataSet> m_lookupDataSet;
    int m_displayWidth = -1;
    int m_size = 0;
    int m_tag = 0;
    bool m_visible = true, m_readOnly = false, m_required = false;
    TProviderFlags m_providerFlags = pfInUpdate | pfInWhere;
    TFieldKind m_fieldKind = fkData;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

class TStringField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TStringField(QObject *owner = nullptr);

protected:
    QString GetAsString() const override;
    int GetAsInteger() const override;
    double GetAsFloat() const override;
    bool GetAsBoolean() const override;
    TDateTime GetAsDateTime() const override;
    QVariant ConvertValue(const QVariant &v) const override;
};

class TWideStringField : public TStringField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TWideStringField(QObject *owner = nullptr);
};

class TGuidField : public TStringField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGuidField(QObject *owner = nullptr);
};

class TNumericField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TNumericField(QObject *owner = nullptr);
};

class TIntegerField : public TNumericField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TIntegerField(QObject *owner = nullptr);

protected:
    QString GetAsString() const override;
    int GetAsInteger() const override;
    qint64 GetAsLargeInt() const override;
    double GetAsFloat() const override;
    bool GetAsBoolean() const override;
    QString GetText(bool displayText) const override;
    QVariant ConvertValue(const QVariant &v) const override;
    QVariant GetAsVariant() const override;
};

class TSmallintField : public TIntegerField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSmallintField(QObject *owner = nullptr);

protected:
    QVariant ConvertValue(const QVariant &v) const override;
};

class TWordField : public TIntegerField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TWordField(QObject *owner = nullptr);

protected:
    QVariant ConvertValue(const QVariant &v) const override;
};

class TAutoIncField : public TIntegerField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAutoIncField(QObject *owner = nullptr);
};

class TLargeintField : public TIntegerField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLargeintField(QObject *owner = nullptr);

protected:
    QVariant GetAsVariant() const override;
};

class TBooleanField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBooleanField(QObject *owner = nullptr);
    // "true text;false text"; empty gives "True" and "False".
    QString DisplayValues() const { return m_displayValues; }
    void SetDisplayValues(const QString &values);

protected:
    QString GetAsString() const override;
    bool GetAsBoolean() const override;
    int GetAsInteger() const override;
    QVariant GetAsVariant() const override;
    QString GetText(bool displayText) const override;
    QVariant ConvertValue(const QVariant &v) const override;

private:
    QString m_displayValues, m_true = QStringLiteral("True"), m_false = QStringLiteral("False");
};

class TFloatField : public TNumericField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFloatField(QObject *owner = nullptr);
    bool Currency() const { return m_currency; }
    void SetCurrency(bool v) { m_currency = v; }
    int Precision() const { return m_precision; }
    void SetPrecision(int p) { m_precision = p; }

protected:
    QString GetAsString() const override;
    int GetAsInteger() const override;
    double GetAsFloat() const override;
    QVariant GetAsVariant() const override;
    QString GetText(bool displayText) const override;
    QVariant ConvertValue(const QVariant &v) const override;
    bool m_currency = false;
    int m_precision = 15;
};

class TCurrencyField : public TFloatField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCurrencyField(QObject *owner = nullptr);
};

class TBCDField : public TFloatField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBCDField(QObject *owner = nullptr);
};

class TFMTBCDField : public TFloatField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFMTBCDField(QObject *owner = nullptr);
};

class TDateTimeField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDateTimeField(QObject *owner = nullptr);

protected:
    QString GetAsString() const override;
    TDateTime GetAsDateTime() const override;
    double GetAsFloat() const override;
    QVariant GetAsVariant() const override;
    QString GetText(bool displayText) const override;
    QVariant ConvertValue(const QVariant &v) const override;
    // The text of a value after the field's kind (date, time or both).
    virtual QString FormatValue(TDateTime v, const QString &format) const;
};

class TDateField : public TDateTimeField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDateField(QObject *owner = nullptr);

protected:
    QString FormatValue(TDateTime v, const QString &format) const override;
};

class TTimeField : public TDateTimeField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTimeField(QObject *owner = nullptr);

protected:
    QString FormatValue(TDateTime v, const QString &format) const override;
};

class TBlobField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBlobField(QObject *owner = nullptr);
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;
    void LoadFromStream(QIODevice &stream);
    void SaveToStream(QIODevice &stream) const;
    int BlobSize() const { return int(GetAsBytes().size()); }

protected:
    QString GetAsString() const override;
    QByteArray GetAsBytes() const override;
    QString GetText(bool displayText) const override;
    QVariant ConvertValue(const QVariant &v) const override;
    // The name shown for the field in grids: "(BLOB)" or "(Blob)" when empty.
    virtual QString BlobTypeName() const { return QStringLiteral("Blob"); }
};

class TMemoField : public TBlobField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMemoField(QObject *owner = nullptr);

protected:
    QString GetAsString() const override;
    QVariant GetAsVariant() const override;
    QVariant ConvertValue(const QVariant &v) const override;
    QString BlobTypeName() const override { return QStringLiteral("Memo"); }
};

class TWideMemoField : public TMemoField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TWideMemoField(QObject *owner = nullptr);

protected:
    QString BlobTypeName() const override { return QStringLiteral("WideMemo"); }
};

class TGraphicField : public TBlobField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphicField(QObject *owner = nullptr);

protected:
    QString BlobTypeName() const override { return QStringLiteral("Graphic"); }
};

// Makes the field class that the platform uses for a type.
TField *CreateFieldOfType(TFieldType type, QObject *owner);

// The fields of a dataset in their order.
class TFields
{
public:
    explicit TFields(TDataSet *dataSet) : m_dataSet(dataSet) {}
    int Count() const { return int(m_list.size()); }
    TField *Fields(int index) const;
    TField *operator[](int index) const { return Fields(index); }
    TField *FindField(const QString &name) const;   // without regard to case; nullptr when none
    TField *FieldByName(const QString &name) const; // throws EDatabaseError when none
    int IndexOf(const TField *field) const;
    TDataSet *DataSet() const { return m_dataSet; }
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    friend class TDataSet;
    friend class TField;
    TDataSet *m_dataSet;
    std::vector<TField *> m_list;
};

// =====================================================================================
// Parameters
// =====================================================================================
class TParam
{
public:
    explicit TParam(const QString &name = QString(), TFieldType type = ftUnknown, TParamType paramType = ptUnknown)
        : m_name(name), m_dataType(type), m_paramType(paramType)
    {}
    QString Name() const { return m_name; }
    void SetName(const QString &n) { m_name = n; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType t) { m_dataType = t; }
    TParamType ParamType() const { return m_paramType; }
    void SetParamType(TParamType t) { m_paramType = t; }
    // The ADO name of the parameter type.
    TParamType Direction() const { return m_paramType; }
    void SetDirection(TParamType t) { m_paramType = t; }
    int Size() const { return m_size; }
    void SetSize(int s) { m_size = s; }

    QVariant Value() const { return m_value; }
    // Assigning a value gives an unknown type the value's type.
    void SetValue(const QVariant &v);
    bool IsNull() const { return !m_value.isValid() || m_value.isNull(); }
    bool Bound() const { return m_value.isValid(); }
    void Clear() { m_value = QVariant(); }
    QString AsString() const { return m_value.toString(); }
    int AsInteger() const { return m_value.toInt(); }
    double AsFloat() const { return m_value.toDouble(); }
    bool AsBoolean() const { return m_value.toBool(); }
    TDateTime AsDateTime() const { return m_value.toDouble(); }
    void SetAsString(const QString &v)
    {
        m_dataType = ftString;
        m_value = v;
    }
    void SetAsWideString(const QString &v)
    {
        m_dataType = ftWideString;
        m_value = v;
    }
    void SetAsInteger(int v)
    {
        m_dataType = ftInteger;
        m_value = v;
    }
    void SetAsSmallInt(int v)
    {
        m_dataType = ftSmallint;
        m_value = v;
    }
    void SetAsLargeInt(qint64 v)
    {
        m_dataType = ftLargeint;
        m_value = qlonglong(v);
    }
    void SetAsFloat(double v)
    {
        m_dataType = ftFloat;
        m_value = v;
    }
    void SetAsCurrency(double v)
    {
        m_dataType = ftCurrency;
        m_value = v;
    }
    void SetAsBoolean(bool v)
    {
        m_dataType = ftBoolean;
        m_value = v;
    }
    void SetAsDate(TDateTime v)
    {
        m_dataType = ftDate;
        m_value = v;
    }
    void SetAsDateTime(TDateTime v)
    {
        m_dataType = ftDateTime;
        m_value = v;
    }
    void SetAsBlob(const QByteArray &v)
    {
        m_dataType = ftBlob;
        m_value = v;
    }
    // Takes the field's type and value.
    void AssignField(const TField *field);
    void AssignFieldValue(const TField *field, const QVariant &value);
    void Assign(const TParam &other);

private:
    QString m_name;
    TFieldType m_dataType;
    TParamType m_paramType;
    QVariant m_value;
    int m_size = 0;
};

class TParams
{
public:
    TParams() = default;
    TParams(const TParams &other) { Assign(other); }
    TParams &operator=(const TParams &other)
    {
        Assign(other);
        return *this;
    }
    int Count() const { return int(m_items.size()); }
    TParam *Items(int index) const { return m_items.at(size_t(index)).get(); }
    TParam *operator[](int index) const { return Items(index); }
    TParam *FindParam(const QString &name) const;   // without regard to case
    TParam *ParamByName(const QString &name) const; // throws EDatabaseError when none
    TParam *CreateParam(TFieldType type, const QString &name, TParamType paramType);
    TParam *AddParameter() { return CreateParam(ftUnknown, QString(), ptUnknown); }
    void Clear() { m_items.clear(); }
    bool IsEmpty() const { return m_items.empty(); }
    void Assign(const TParams &other);
    // Copies the values (and types) of the parameters of the same names.
    void AssignValues(const TParams &other);
    // Rebuilds the list from the ":name" parameters of an SQL text, keeping
    // the values and types of names that stay. Literals and quoted names are skipped.
    void ParseSQL(const QString &sql, bool doCreate = true);
    QVariant ParamValues(const QString &name) const { return ParamByName(name)->Value(); }
    void SetParamValues(const QString &name, const QVariant &v) { ParamByName(name)->SetValue(v); }
    // The parameter names of an SQL text in order of first appearance, without ':'.
    static QStringList ParamNamesOf(const QString &sql);

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};

// =====================================================================================
// Data sources and links
// =====================================================================================
class TDataLink
{
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    // Puts the dataset into edit state when the source allows it; true when editing.
    bool Edit();
    void UpdateRecord();
    // Passes one data event of the dataset on to the callbacks below.
    virtual void DataEvent(TDataEvent event, qintptr info);

protected:
    friend class TDataSource;
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // A step that moved nothing (it only found the end or the start) changes
    // no record: only the links that show the end, as a navigator, follow it.
    virtual void DataSetScrolled(int distance)
    {
        if (distance != 0)
            DataSetChanged();
    }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField * /*field*/) {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    virtual void FocusControl(TField ** /*field*/) {}
    void UpdateState();
    // For a link that did its work for an opening when the state changed
    // (MarkOpenFollowed(true) there): the layout change the same opening
    // sends next repeats it. Answers that once, and forgets the mark.
    void MarkOpenFollowed(bool followed) { m_followedOpen = followed; }
    bool LayoutRepeatsOpen();

private:
    TDataSource *m_dataSource = nullptr;
    bool m_followedOpen = false;
    bool m_active = false, m_editing = false, m_readOnly = false, m_updating = false;
};

class TDataSource : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDataSource(QObject *owner = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    // The dataset's state, dsInactive while the source is disabled or has no dataset.
    TDataSetState State() const { return m_state; }
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool v) { m_autoEdit = v; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    // Puts the dataset into edit state when AutoEdit allows it.
    void Edit();
    bool IsLinkedTo(const TDataSet *dataSet) const;
    int LinkCount() const { return int(m_links.size()); }

    TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnUpdateData;

protected:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, qintptr info);
    void NotifyLinks(TDataEvent event, qintptr info);
    void SetState(TDataSetState state);

private:
    QPointer<TDataSet> m_dataSet;
    TDataSetState m_state = dsInactive;
    bool m_autoEdit = true, m_enabled = true;
    std::vector<TDataLink *> m_links;
};

// The link of a data-aware control to one field.
class TFieldDataLink : public TDataLink
{
public:
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    TField *Field() const { return m_field; }
    bool Modified() const { return m_modified; }
    void Modify() { m_modified = true; }
    void Reset();
    bool CanModify() const;

    TNotifyEvent OnDataChange, OnEditingChange, OnUpdateData, OnActiveChange;
    QObject *Control = nullptr; // the sender of the callbacks

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void EditingChanged() override;
    void UpdateData() override;
    void FocusControl(TField **field) override;

private:
    void UpdateField();
    QString m_fieldName;
    QPointer<TField> m_field;
    bool m_modified = false;
};

// The link through which a detail dataset follows its master.
class TMasterDataLink : public TDataLink
{
public:
    explicit TMasterDataLink(TDataSet *detail) : m_detail(detail) {}
    TDataSet *Detail() const { return m_detail; }
    // The master fields the detail follows, ";"-separated; empty follows every change.
    QString FieldNames() const { return m_fieldNames; }
    void SetFieldNames(const QString &names);
    std::vector<TField *> Fields() const;

    std::function<void()> OnMasterChange;
    std::function<void()> OnMasterDisable;

protected:
    void ActiveChanged() override;
    void RecordChanged(TField *field) override;
    void LayoutChanged() override;
    void CheckBrowseMode() override;

private:
    TDataSet *m_detail;
    QString m_fieldNames;
};

// =====================================================================================
// Dataset
// =====================================================================================
// A column of the store as the dataset describes it to its fields.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
    bool ReadOnly = false;
    bool AutoIncrement = false;
    bool InKey = false;
    QString Origin;     // "table.column" of a base column, empty for an expression
    QString BaseTable;  // table the column comes from
    QString BaseColumn; // its name there
    TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;
};

// The part of a result not yet read: a dataset that reads its rows as they
// are needed holds one and asks it for the next rows when it runs out.
class TRowCursor
{
public:
    virtual ~TRowCursor() = default;
    // Appends up to maxRows rows of the result to the store (whose columns
    // are the result's); answers how many.
    virtual int ReadRows(TRowStore &store, int maxRows) = 0;
    // True once the last row is read.
    virtual bool AtEnd() const = 0;
    // The dataset the rows go to.
    TDataSet *Owner() const { return m_owner; }

private:
    friend class TDataSet;
    TDataSet *m_owner = nullptr;
};

class TDataSet : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    // --- opening --------------------------------------------------------------------
    bool Active() const { return m_state != dsInactive; }
    // True while an opening sends its layout change, after its new state.
    bool AnnouncingOpen() const { return m_announcingOpen; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // Opens an empty in-memory dataset with the columns of the field defs or
    // the persistent data fields.
    void CreateDataSet();
    TDataSetState State() const { return m_state; }
    // Closes and opens again, keeping the current record when it still exists.
    virtual void Refresh();

    // --- fields -------------------------------------------------------------------------
    TFields *Fields() const { return m_fields.get(); }
    int FieldCount() const { return m_fields->Count(); }
    TField *FieldByName(const QString &name) const { return m_fields->FieldByName(name); }
    TField *FindField(const QString &name) const { return m_fields->FindField(name); }
    std::vector<TFieldDef> &FieldDefs() { return m_fieldDefs; }
    const std::vector<TFieldDef> &FieldDefs() const { return m_fieldDefs; }
    // Adds a column description for CreateDataSet.
    void AddFieldDef(const QString &name, TFieldType type, int size = 0, bool required = false);
    // Values of several fields (";"-separated names) as one value or a list.
    QVariant FieldValues(const QString &fieldNames) const;
    void SetFieldValues(const QString &fieldNames, const QVariant &values);
    // Fields of a ";"-separated list, throwing for an unknown name.
    std::vector<TField *> GetFieldList(const QString &fieldNames) const;
    bool DefaultFields() const { return m_defaultFields; }
    const TFormatSettings &FormatSettings() const { return m_formatSettings; }
    void SetFormatSettings(const TFormatSettings &fs) { m_formatSettings = fs; }

    // --- navigation -------------------------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    // 1-based position of the current record; 0 without one (or while inserting).
    int RecNo() const;
    void SetRecNo(int recNo);
    // All the records: the rest of the result is read first.
    int RecordCount() const;
    bool IsEmpty() const;

    // --- rows read on demand ------------------------------------------------------------
    // Rows a dataset reads on opening and each time it needs more; 0 or less
    // reads the whole result on opening. Navigation, Locate, RecordCount and
    // the rows' accessors read on as far as they need.
    int PacketRecords() const { return m_packetRecords; }
    void SetPacketRecords(int rows) { m_packetRecords = rows; }
    // True while part of the result is still to be read.
    bool HasMoreRows() const { return m_cursor != nullptr; }
    // Reads up to `rows` more records of the result; answers how many came.
    int FetchRows(int rows) const;
    // Reads the rest of the result.
    void FetchAll() const;
    // Reads on until `rows` records are visible or the result is read. When
    // that comes within a packet of the rows read so far, the next packet is
    // read once the event loop is idle, so that the next step on (a grid's
    // next page) finds its rows read.
    void EnsureRows(int rows) const
    {
        if (m_cursor && qint64(m_order.size()) < qint64(rows) + ReadPacketRows())
            ReadOnUntil(rows);
    }
    // The rest of the result, read on demand (nullptr: all of it is read): a
    // provider hands it over with the rows read so far (TakeStore).
    void SetRowCursor(std::unique_ptr<TRowCursor> cursor);
    std::unique_ptr<TRowCursor> TakeRowCursor();

    // --- editing ----------------------------------------------------------------------
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    void UpdateRecord();
    bool Modified() const { return m_modified; }
    bool IsEditing() const { return m_state == dsEdit || m_state == dsInsert; }
    bool CanModify() const { return !m_readOnly && CanModifyData(); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool v) { m_autoCalcFields = v; }
    void ClearFields();
    // Creates a stream on a blob field of the current record; writing ends
    // when the stream is closed or destroyed.
    virtual std::unique_ptr<QIODevice> CreateBlobStream(TField *field, TBlobStreamMode mode);

    // --- bookmarks, locate, lookup ---------------------------------------------------
    TBookmark GetBookmark() const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void GotoBookmark(const TBookmark &bookmark); // throws EDatabaseError when the record is gone
    void SetBookmark(const TBookmark &bookmark) { GotoBookmark(bookmark); }
    bool BookmarkValid(const TBookmark &bookmark) const;
    void FreeBookmark(TBookmark &bookmark) { bookmark.clear(); }
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) const;
    // Moves to the first record whose fields (";"-separated) hold the values
    // (one value, or a QVariantList for several fields).
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = 0);
    // The result fields of the first matching record, without moving; null when none.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // --- controls ---------------------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    // Sends a data event to the data sources (and detail datasets).
    void DataEvent(TDataEvent event, qintptr info = 0);
    bool IsLinkedTo(const TDataSource *source) const;

    // --- filter -----------------------------------------------------------------------
    QString Filter() const { return m_filter; }
    void SetFilter(const QString &text);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool v);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions o);
    // Builds the visible record list again (after a change of the filter event).
    void Resync();

    // --- rows for grids ---------------------------------------------------------------
    // Records in their present order, readable by position without moving
    // (these read on as far as the position asked for; rowCount() reads all).
    int rowCount() const
    {
        FetchAll();
        return int(m_order.size());
    }
    // The records read so far, without reading on (a grid's view grows with it).
    int loadedRowCount() const { return int(m_order.size()); }
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    // Position of the current record among the rows; -1 without one.
    int currentRow() const { return m_cur; }
    // Where the record being inserted shows among the rows: before the row it
    // was inserted at, or after the last when appended; -1 outside insert
    // state. The rows themselves stay as stored until it is posted.
    int insertRow() const;
    const TRowStore &store() const { return m_store; }
    // Hands the rows to a reader that closes the dataset right afterwards (a
    // provider filling its client), so that they are not copied once more;
    // the dataset's store is empty after it.
    TRowStore TakeStore()
    {
        TRowStore rows = std::move(m_store);
        m_store.clear();
        return rows;
    }
    // The store row the fields read now (the current record, or the row a grid reads); -1 when none.
    int currentStoreRow() const;
    // The store row of a position among the rows.
    int storeRowAt(int position) const
    {
        EnsureRows(position + 1);
        return m_order.at(size_t(position));
    }

    // --- master ------------------------------------------------------------------------
    // The data source of the master a detail follows (queries: their DataSource).
    TDataSource *MasterSource() const;

    // --- update status (client datasets keep a change log) --------------------------
    virtual TUpdateStatus UpdateStatus() const { return usUnmodified; }
    // The value of a store cell before the record was changed: the stored
    // value here, the change log's original in a client dataset.
    virtual QVariant OriginalValue(int column, int row) const;

    // --- events ---------------------------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;
    TFilterRecordEvent OnFilterRecord;

protected:
    friend class TField;
    friend class TDataSource;
    friend class TMasterDataLink;

    void timerEvent(QTimerEvent *event) override;

    // Handlers that descendants override (each calls the event of its name).
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeRefresh();
    virtual void DoAfterRefresh();
    virtual void DoOnNewRecord();
    virtual void DoOnCalcFields();

    // The work behind Open/Close/Post/Delete. InternalOpen fills the field defs
    // and the store; the base makes an empty store from the field defs.
    virtual void InternalOpen();
    virtual void InternalClose() {}
    // Writes the edited record. `row` is the store row (a new row for an
    // insert, already holding the new values); `oldValues` the values before
    // the edit (empty for an insert); `changed` marks the edited columns.
    virtual void InternalPost(int row, bool inserted, const std::vector<QVariant> &oldValues,
                              const std::vector<bool> &changed);
    // Removes the current record. The base takes it out of the rows.
    virtual void InternalDelete();
    virtual void InternalCancel() {}
    // Reads the rows again and places the cursor; the base keeps its rows.
    virtual void InternalRefresh();
    virtual bool CanModifyData() const { return true; }
    // A deleted row stays in the store (change logs); the base drops it from the order.
    void RemoveCurrentFromOrder();
    // Drops the edit buffers after a post or cancel and goes back to browsing.
    void leaveEditState();
    virtual bool RowIsVisible(int row) const;
    // Gives a new record its values before OnNewRecord (defaults).
    virtual void InternalInitRecord() {}
    // Called while the dataset opens, before the persistent fields are bound.
    virtual void CreateFields();

    // The first store row among all rows (in their order) that matches,
    // reading on until one does; -1 when none.
    int FindLoadedRow(const std::function<bool(int row)> &match) const;

    // Access for descendants.
    TRowStore &mutableStore() { return m_store; }
    std::vector<int> &allRows() { return m_all; }
    void SetState(TDataSetState state);
    void RebuildOrder(int keepRow = -1);
    void BindFields();
    void SetCurrentPosition(int position);
    const std::vector<QVariant> &EditBuffer() const { return m_buffer; }
    void InvalidateCalcCache() { m_calcCache.clear(); }
    // The master change of a detail: parameters or range follow the master.
    virtual void MasterChanged();
    virtual void MasterDisabled() {}
    TMasterDataLink *masterLinkInternal() const { return m_masterLink.get(); }
    void ReplaceMasterLinkInternal(std::unique_ptr<TMasterDataLink> link);
    // Lets the fields read another store row (or -1: the current record) until
    // the previous row is given back; answers the previous one.
    int PushReadRow(int row) const
    {
        const int old = m_readRow;
        m_readRow = row;
        return old;
    }
    void PopReadRow(int previous) const { m_readRow = previous; }
    void CheckActive() const;
    void CheckInactive() const;
    [[noreturn]] void DatabaseError(const QString &message) const;
    void DoInternalPost();
    // Takes the current record back into the state it was posted from, when
    // writing it failed afterwards: a new record leaves the rows and is being
    // inserted again at its place, a changed one is edited again against its
    // old values (the store gets them back). Its values stay what was typed.
    void ResumeEditing(bool inserted, const std::vector<QVariant> &oldValues, const std::vector<bool> &changed);

    TFormatSettings m_formatSettings;

private:
    friend class TFields;
    void AddField(TField *field);
    void RemoveField(TField *field);
    void OpenCursor();
    void CloseCursor();
    void Scroll(int newPosition);
    void BeginInsertAppend(bool append);
    void CalculateFields(int row, std::vector<QVariant> &values);
    const std::vector<QVariant> &CalcValuesFor(int row) const;
    QVariant LookupValue(const TField *field, int row) const;
    bool MatchesFilter(int row) const;
    bool RecordMatches(int row, const std::vector<TField *> &fields, const QVariantList &values,
                       TLocateOptions options) const;
    int FindRow(const QString &keyFields, const QVariant &keyValues, TLocateOptions options) const;
    QVariant FieldValueAt(const TField *field, int row) const;
    void SetFieldValue(TField *field, const QVariant &value);
    void NotifySources(TDataEvent event, qintptr info);
    void ReadOnUntil(int rows) const;
    // `deferFailure`: a failure to read is kept for the next read on demand,
    // which reports it, instead of being thrown (a read while idle).
    int ReadPacket(int rows, bool deferFailure = false);
    int ReadPacketRows() const { return m_packetRecords > 0 ? m_packetRecords : 256; }
    void ReadAhead();
    // Forgets what is to be read ahead, and a failure of it, with the cursor it was for.
    void ForgetReadAhead();

    std::unique_ptr<TFields> m_fields;
    std::vector<TFieldDef> m_fieldDefs;
    std::vector<TDataSource *> m_sources;
    TRowStore m_store;
    std::vector<int> m_all;   // every live row in dataset order
    std::vector<int> m_order; // the visible rows (filter, range)
    int m_cur = -1;           // position in m_order
    bool m_bof = true, m_eof = true;
    TDataSetState m_state = dsInactive;
    TDataSetState m_savedState = dsInactive;
    bool m_modified = false, m_readOnly = false, m_autoCalcFields = true, m_defaultFields = false;
    int m_disableCount = 0;
    TDataEvent m_enableEvent = deDataSetChange;
    // Edit buffer: the values of the record being edited or inserted.
    std::vector<QVariant> m_buffer;
    std::vector<bool> m_changed;
    std::vector<QVariant> m_oldValues;
    std::vector<QVariant> m_calcBuffer; // calculated values of the record being edited
    int m_insertPos = -1;               // position in m_all where a new record goes
    int m_editRow = -1;                 // store row being edited
    mutable int m_readRow = -1;         // row a grid or filter reads (-1: the current record)
    mutable bool m_readBuffer = false;  // read the edit buffer
    mutable std::unordered_map<int, std::vector<QVariant>> m_calcCache;
    int m_calcCount = 0;
    bool m_inCalc = false;
    QString m_filter;
    bool m_filtered = false;
    TFilterOptions m_filterOptions = 0;
    struct FilterExpr;
    std::shared_ptr<FilterExpr> m_filterExpr;
    std::unique_ptr<TMasterDataLink> m_masterLink;
    bool m_opening = false;
    // True while the layout change of an opening is sent (after its new state).
    bool m_announcingOpen = false;
    std::unique_ptr<TRowCursor> m_cursor;
    int m_packetRecords = 0;
    // The read while idle: as far as it reads, and a failure it met.
    QBasicTimer m_readAheadTimer;
    int m_readAheadTo = 0;
    std::exception_ptr m_readAheadFailure;
};

// The store-reading paths of the fields run once per field and row: kept
// inline, as they are read in every loop over a result.
inline int TDataSet::currentStoreRow() const
{
    if (m_readRow >= 0)
        return m_readRow;
    if (m_cur < 0 || m_cur >= int(m_order.size()))
        return -1;
    return m_order[size_t(m_cur)];
}

inline bool TField::DirectRow(int &row) const
{
    if (!m_dataSet || m_column < 0 || !m_dataSet->Active())
        return false;
    if (m_dataSet->m_readRow >= 0) {
        row = m_dataSet->m_readRow;
        return true;
    }
    const TDataSetState st = m_dataSet->m_state;
    if (st == dsEdit || st == dsInsert || m_dataSet->m_readBuffer)
        return false;
    row = m_dataSet->currentStoreRow();
    return true;
}

inline const TRowStore &TField::Store() const
{
    return m_dataSet->m_store;
}

// Splits a ";"-separated list of field names.
QStringList SplitFieldNames(const QString &names);
