#pragma once
// Routines that treat all data controls of a window alike: switching them
// editable or read-only (optionally only those of one data source, or field
// by field), filling the checked and unchecked values of check boxes, grid
// check-box columns and two-button radio groups from the field type,
// refreshing what the controls show, and committing typed text before a post.
//
// The framework's own data controls are reached through IKvcEditableControl
// (and the list control through IKvcEditableListControl), so these routines
// need not know their classes.
#include "platform/data/DB.h"

#include <QObject>
#include <QStringList>

#include <vector>

class QWidget;
class TwwDBGrid;
class TDBCheckBox;
class TDBRadioGroup;

class IKvcEditableControl
{
public:
    virtual ~IKvcEditableControl() = default;
    virtual TDataSource *GetDataSource() = 0;
    virtual void SetEditable(bool editable) = 0;
    virtual bool GetEditable() = 0;
    // Refreshes what the control shows from its data; the answer is not used.
    virtual bool RefreshControl() = 0;
    virtual TField *GetField() = 0;
    virtual quint8 GetKind() = 0;
};

// The attached-documents list: the same first six methods, and the field lists.
class IKvcEditableListControl
{
public:
    virtual ~IKvcEditableListControl() = default;
    virtual TDataSource *GetDataSource() = 0;
    virtual void SetEditable(bool editable) = 0;
    virtual bool GetEditable() = 0;
    virtual bool RefreshControl() = 0;
    virtual TField *GetField() = 0;
    virtual quint8 GetKind() = 0;
    virtual void SetEditableFields(bool editable, const QStringList &editableFields,
                                   const QStringList &readOnlyFields) = 0;
};

// The document viewer frame, which takes dropped files while editable.
class IKvcDropFilesTarget
{
public:
    virtual ~IKvcDropFilesTarget() = default;
    virtual void SetAcceptFiles(bool accept) = 0;
};

// Option bits of SetDBControlsEditable.
constexpr int dceInterfaceOnly = 1;
constexpr int dceColors = 4;
constexpr int dceFont = 8;

// The platform's texts for true and false.
QString BooleanTrueText();
QString BooleanFalseText();
// True for the framework's integer field with its yes/no option on.
bool IsKvcBooleanIntegerField(const TField *field);
bool IsKvcIntegerField(const TField *field);

void SetDBControlsEditable(bool editable, QWidget *control, TDataSource *dataSource, int options = 0);
void SetDBControlsEditableForFields(bool editable, QWidget *control, TDataSource *dataSource,
                                    const QStringList &editableFields, const QStringList &readOnlyFields,
                                    int options = 0);
// One data source's part of SetDBControlsEditableBySource: its controls
// editable or not, or (PerField) field by field as SetDBControlsEditableForFields.
struct TDBControlsEditable
{
    TDataSource *DataSource = nullptr;
    bool Editable = false;
    bool PerField = false;
    QStringList EditableFields, ReadOnlyFields;
};
// The controls of several data sources set in one walk over the control and
// its children, each as SetDBControlsEditable (or ...ForFields) with its
// source would set it; where a source comes twice, the later entry holds.
// Controls bound to none of the sources stay as they are.
void SetDBControlsEditableBySource(QWidget *control, const std::vector<TDBControlsEditable> &sources,
                                   int options = 0);
bool IsFieldEditable(const TField *field, bool editable, const QStringList &editableFields,
                     const QStringList &readOnlyFields);
void RefreshDBControlValues(quint8 reserved, QWidget *control, TDataSource *dataSource);
void RefreshRadioGroups(QObject *component);
void SetCheckBoxValues(TDBCheckBox *checkBox);
void SetRadioGroupValues(TDBRadioGroup *radioGroup);
void SetGridCheckBoxValues(TwwDBGrid *grid);
// Commits the typed text of the data edits; a field's error goes on to the
// caller after the focus is put on the offending edit.
void FlushDBEdits(QWidget *control, TDataSource *dataSource);
