/*
 * Switches data-bound controls between editable and read-only, sets the stored values of check
 * boxes and radio groups to suit their field types, and writes pending edits back. The three
 * SetDBControlsEditable functions fill one or more Walk records and visit the widget tree; for
 * each widget a Binding finds the data source, and Walk::one applies the state in the way its
 * class needs. The refresh and flush functions walk the tree themselves and stop at a control they
 * have handled. A null data source generally stands for controls of any source. Child windows are
 * left out of these walks.
 */
#include "common/utlDBCtrls.h"

#include "common/kvcDBCBox.h"
#include "platform/vcl/Classes.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"

#include <QWidget>

QString BooleanTrueText()
{
    return QStringLiteral("Wahr");
}
QString BooleanFalseText()
{
    return QStringLiteral("Falsch");
}

bool IsKvcIntegerField(const TField *field)
{
    // The class is compared by name, and a null field answers false.
    return field && InheritsFromClass(field, "TkvcIntegerField");
}

bool IsKvcBooleanIntegerField(const TField *field)
{
    if (!IsKvcIntegerField(field))
        return false;
    // The options default to the yes/no flag alone.
    const QVariant options = field->property("kvcOptions");
    // Only the lowest bit counts: options of 3 mean yes/no, options of 2 do not. A field without
    // the property counts as yes/no.
    return !options.isValid() || (options.toUInt() & 1u) != 0;
}

namespace {

TDataSource *boundSource(const QObject *control)
{
    const QVariant v = control->property("DataSource");
    // A missing property and one that holds something other than a data source both give null.
    return v.isValid() ? qobject_cast<TDataSource *>(v.value<QObject *>()) : nullptr;
}

QString boundField(const QObject *control)
{
    return control->property("DataField").toString();
}

bool boundTo(const QObject *control, TDataSource *source)
{
    return !source || boundSource(control) == source;
}

bool isLookupCombo(const QObject *c)
{
    return InheritsFromClass(c, "TwwDBCustomLookupCombo") || InheritsFromClass(c, "TwwDBLookupCombo");
}

// The two flags say what suits the kind of control, the options what the caller asked for; a
// change needs both. Colour also needs a "Color" property, and an editable control gets a bold
// font.
void applyLook(QWidget *control, bool editable, int options, bool colour, bool font)
{
    if (colour && (options & dceColors) && control->property("Color").isValid())
        control->setProperty("Color", editable ? clWindow : clBtnFace);
    if (font && (options & dceFont)) {
        QFont f = control->font();
        f.setBold(editable);
        control->setFont(f);
    }
}

void setReadOnly(QObject *control, bool readOnly)
{
    // Controls without the property are passed over, since setProperty would otherwise just attach
    // a dynamic property that changes nothing.
    if (control->property("ReadOnly").isValid())
        control->setProperty("ReadOnly", readOnly);
}

TField *fieldOf(QObject *control, TDataSource *source)
{
    TDataSet *ds = source ? source->DataSet() : nullptr;
    const QString name = boundField(control);
    // The result is null without a dataset, a field name or a matching field, and IsFieldEditable
    // treats null as editable.
    return ds && !name.isEmpty() ? ds->FindField(name) : nullptr;
}

// What a control is bound to, found once per control of a walk: the
// framework's controls name their data source themselves, the others carry
// it as their "DataSource" property.
struct Binding
{
    IKvcEditableControl *editable = nullptr;
    IKvcEditableListControl *list = nullptr;
    TDataSource *source = nullptr;

    explicit Binding(QWidget *control)
    {
        // At most one of the two interface pointers is set, and the first has precedence.
        // Walk::one tests them in the same order.
        if ((editable = dynamic_cast<IKvcEditableControl *>(control))) {
            source = editable->GetDataSource();
            return;
        }
        if ((list = dynamic_cast<IKvcEditableListControl *>(control))) {
            source = list->GetDataSource();
            return;
        }
        source = boundSource(control);
    }
};

// One request to set the state, applied to a single control by one(). The records are made with
// brace lists, so the order of the members has to match those lists.
struct Walk
{
    bool editable;
    TDataSource *source;
    int options;
    bool perField;
    QStringList editableFields, readOnlyFields;

    bool stateFor(QObject *control) const
    {
        if (!perField)
            return editable;
        // Field lists need a data source to find the field. Without one the general state applies
        // to the plain controls, while framework controls know their field themselves and are
        // still checked against the lists.
        if (!source)
            return editable;
        return IsFieldEditable(fieldOf(control, source), editable, editableFields, readOnlyFields);
    }
    // With field lists, the colour and font options are dropped and only dceInterfaceOnly is kept.
    int opts() const { return perField ? (options & dceInterfaceOnly) : options; }

    // The order of the tests matters, as the first matching kind ends the method. Framework
    // controls come first, then drop targets and lookup combos; these are handled even with
    // dceInterfaceOnly, which stops the plain controls further down.
    void one(QWidget *control, const Binding &bound) const
    {
        const bool boundHere = !source || bound.source == source;
        if (IKvcEditableControl *ec = bound.editable) {
            if (!boundHere)
                return;
            const bool state =
                perField ? IsFieldEditable(ec->GetField(), editable, editableFields, readOnlyFields) : editable;
            ec->SetEditable(state);
            // Radio groups keep their colour, here as in the branch for plain ones below.
            if (!perField && (options & dceColors) && !qobject_cast<TDBRadioGroup *>(control))
                applyLook(control, state, options, true, false);
            return;
        }
        if (IKvcEditableListControl *lc = bound.list) {
            if (!boundHere)
                return;
            // A list control holds several fields, so it receives the lists and decides per field
            // itself.
            if (perField)
                lc->SetEditableFields(editable, editableFields, readOnlyFields);
            else
                lc->SetEditable(editable);
            if (!perField && (options & dceColors))
                applyLook(control, editable, options, true, false);
            return;
        }
        // Drop targets are switched only when no source is named. A request for one source
        // therefore leaves them as they are.
        if (!source) {
            if (auto *drop = dynamic_cast<IKvcDropFilesTarget *>(control)) {
                drop->SetAcceptFiles(editable);
                return;
            }
        }
        if (isLookupCombo(control)) {
            if (boundHere)
                setReadOnly(control, !stateFor(control));
            return;
        }
        if (opts() & dceInterfaceOnly)
            return;
        const int o = opts();
        if (auto *edit = qobject_cast<TDBEdit *>(control)) {
            // An edit that cannot be reached with the Tab key is left as it is, in its state as
            // well as its look.
            if ((edit->focusPolicy() & Qt::TabFocus) && boundHere) {
                const bool s = stateFor(control);
                edit->setReadOnlyValue(!s);
                applyLook(control, s, o, true, true);
            }
            return;
        }
        if (qobject_cast<TwwDBDateTimePicker *>(control)) {
            if (boundHere) {
                const bool s = stateFor(control);
                setReadOnly(control, !s);
                applyLook(control, s, o, true, true);
            }
            return;
        }
        if (auto *box = qobject_cast<TkvcDBCBox *>(control)) {
            if (boundHere) {
                const bool s = stateFor(control);
                // With field lists but no source, only the read-only value is set; in the other
                // cases the box's own SetEditable does the work.
                if (perField && !source)
                    box->setReadOnlyValue(!s);
                else
                    box->SetEditable(s);
                applyLook(control, s, o, true, true);
            }
            return;
        }
        if (qobject_cast<TDBCheckBox *>(control) || qobject_cast<TDBMemo *>(control)) {
            if (boundHere) {
                const bool s = stateFor(control);
                setReadOnly(control, !s);
                applyLook(control, s, o, true, true);
            }
            return;
        }
        if (qobject_cast<TDBRadioGroup *>(control)) {
            if (boundHere) {
                const bool s = stateFor(control);
                setReadOnly(control, !s);
                applyLook(control, s, o, false, true);
            }
            return;
        }
        // Any other control has to show both a data source and a field name before it is touched.
        // That keeps panels, labels and the like out, even when the source is null and boundHere
        // is true.
        if (bound.source && !boundField(control).isEmpty() && boundHere) {
            const bool s = stateFor(control);
            setReadOnly(control, !s);
            applyLook(control, s, o, true, false);
        }
    }
};

// Every widget inside the control (the control too), windows of their own excepted.
template<typename Visit>
void forEachControl(QWidget *control, const Visit &visit)
{
    if (!control)
        return;
    // The parent is visited before its children. The window test applies to children only, so the
    // walk may well start at a form.
    visit(control);
    for (QObject *child : control->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            forEachControl(w, visit);
}

void walk(const Walk &w, QWidget *control)
{
    forEachControl(control, [&w](QWidget *c) { w.one(c, Binding(c)); });
}

bool inList(const QStringList &list, const QString &name)
{
    for (const QString &s : list)
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The tests run in order of rank. A missing field is editable even when editable is false, and
// otherwise false locks each field. A list of editable fields, if not empty, decides alone: with
// "Name" in both lists, Name is editable and City is not. Only without that list do the read-only
// fields count.
bool IsFieldEditable(const TField *field, bool editable, const QStringList &editableFields,
                     const QStringList &readOnlyFields)
{
    if (!field)
        return true;
    if (!editable)
        return false;
    if (!editableFields.isEmpty())
        return inList(editableFields, field->FieldName());
    return !inList(readOnlyFields, field->FieldName());
}

void SetDBControlsEditable(bool editable, QWidget *control, TDataSource *dataSource, int options)
{
    walk(Walk{editable, dataSource, options, false, {}, {}}, control);
}

void SetDBControlsEditableForFields(bool editable, QWidget *control, TDataSource *dataSource,
                                    const QStringList &editableFields, const QStringList &readOnlyFields, int options)
{
    walk(Walk{editable, dataSource, options, true, editableFields, readOnlyFields}, control);
}

void SetDBControlsEditableBySource(QWidget *control, const std::vector<TDBControlsEditable> &sources, int options)
{
    std::vector<Walk> walks;
    walks.reserve(sources.size());
    // Entries without a data source are dropped, since a null source would match every control
    // instead of one source's.
    for (const TDBControlsEditable &s : sources)
        if (s.DataSource)
            walks.push_back(Walk{s.Editable, s.DataSource, options, s.PerField, s.EditableFields, s.ReadOnlyFields});
    if (walks.empty())
        return;
    // The tree is walked once for all sources, and each control's binding is found once. Controls
    // without a source are skipped, drop targets included.
    forEachControl(control, [&walks](QWidget *c) {
        const Binding bound(c);
        if (!bound.source)
            return;
        // The last entry of a source holds, as if each had walked in turn.
        for (auto it = walks.rbegin(); it != walks.rend(); ++it)
            if (it->source == bound.source) {
                it->one(c, bound);
                return;
            }
    });
}

void SetCheckBoxValues(TDBCheckBox *checkBox)
{
    if (!checkBox || checkBox->dataField().isEmpty() || !checkBox->DataSourceValue()
        || !checkBox->DataSourceValue()->DataSet())
        return;
    // The field may be null if the name is unknown; both type tests below cope with that and the
    // numeric values are used.
    TField *f = checkBox->DataSourceValue()->DataSet()->FindField(checkBox->dataField());
    const QString t = BooleanTrueText(), fa = BooleanFalseText();
    if (IsKvcBooleanIntegerField(f)) {
        // The first entry is the text the field itself shows and, by the VCL's convention for such
        // lists, the one written back. The others are accepted spellings. That is why "1" moves to
        // the front for other field types.
        checkBox->SetValueChecked(t + QStringLiteral(";true;on;wahr;1"));
        checkBox->SetValueUnchecked(fa + QStringLiteral(";false;off;falsch;0"));
    } else if (auto *b = qobject_cast<TBooleanField *>(f)) {
        b->SetDisplayValues(t + QLatin1Char(';') + fa);
        checkBox->SetValueChecked(t + QStringLiteral(";true;on;wahr;1"));
        checkBox->SetValueUnchecked(fa + QStringLiteral(";false;off;falsch;0"));
    } else {
        checkBox->SetValueChecked(QStringLiteral("1;true;on;wahr"));
        checkBox->SetValueUnchecked(QStringLiteral("0;false;off;falsch"));
    }
}

void SetGridCheckBoxValues(TwwDBGrid *grid)
{
    if (!grid)
        return;
    TDataSet *ds = grid->DataSet();
    const QStringList lines = grid->EffectiveControlType();
    for (const QString &line : lines) {
        // A line has the form "Aktiv;CheckBox;1;0", where the part before the first semicolon
        // names the field.
        if (!line.contains(QLatin1String(";CheckBox;"), Qt::CaseInsensitive))
            continue;
        const QString name = line.section(QLatin1Char(';'), 0, 0);
        QList<TField *> matches;
        // If the grid has data columns, only they are searched, and a field without a column is
        // ignored. The dataset is asked only for a grid with no columns.
        if (grid->DataColumnCount() > 0) {
            for (int c = 0; c < grid->DataColumnCount(); ++c)
                if (TField *f = grid->ColumnField(c); f && f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                    matches.append(f);
        } else if (ds) {
            if (TField *f = ds->FindField(name))
                matches.append(f);
        }
        for (TField *f : matches) {
            if (IsKvcBooleanIntegerField(f)) {
                grid->SetCheckBoxValues(f->FieldName(), BooleanTrueText(), BooleanFalseText());
            } else if (IsKvcIntegerField(f)) {
                // An integer field whose options lack the yes/no flag stores plain numbers.
                grid->SetCheckBoxValues(f->FieldName(), QStringLiteral("1"), QStringLiteral("0"));
            } else {
                switch (f->DataType()) {
                case ftSmallint:
                case ftInteger:
                case ftWord:
                case ftFloat:
                case ftAutoInc:
                case ftLargeint:
                    grid->SetCheckBoxValues(f->FieldName(), QStringLiteral("1"), QStringLiteral("0"));
                    break;
                // Other types, booleans among them, keep the values given in the control type
                // line.
                default: break;
                }
            }
        }
    }
}

void SetRadioGroupValues(TDBRadioGroup *radioGroup)
{
    // Only a two-way choice can be mapped to true and false, so a group with another number of
    // items or values stays as it is.
    if (!radioGroup || radioGroup->Items().size() != 2 || radioGroup->Values().size() != 2 || !radioGroup->Field())
        return;
    TField *f = radioGroup->Field();
    const QString first = radioGroup->Values().first();
    auto isOneOf = [&](std::initializer_list<const char *> words) {
        for (const char *w : words)
            if (first.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The first value alone tells which way round the group is. With "F" and "T" on a boolean
    // field the result is "Falsch", "Wahr", so the items keep their meaning. The words written
    // here are recognised again, so a repeated call gives the same order.
    const bool trueWord = isOneOf({"true", "wahr", "T", "1"});
    const bool falseWord = !trueWord && isOneOf({"false", "falsch", "F", "0"});
    const QString t = BooleanTrueText(), fa = BooleanFalseText();
    if (auto *b = qobject_cast<TBooleanField *>(f)) {
        b->SetDisplayValues(t + QLatin1Char(';') + fa);
        // If the first value is neither a true nor a false word, the values are emptied, and a
        // later call then ends at the size test above.
        radioGroup->SetValues(trueWord ? QStringList{t, fa} : falseWord ? QStringList{fa, t} : QStringList());
    } else if (IsIntegerFieldType(f->DataType())) {
        radioGroup->SetValues(trueWord    ? QStringList{QStringLiteral("1"), QStringLiteral("0")}
                              : falseWord ? QStringList{QStringLiteral("0"), QStringLiteral("1")}
                                          : QStringList());
    }
}

// Framework controls refresh themselves whatever the data source; the filter applies to grids and
// check boxes. The first parameter has no effect, and the recursion passes 0 for it.
void RefreshDBControlValues(quint8, QWidget *control, TDataSource *dataSource)
{
    if (!control)
        return;
    if (auto *ec = dynamic_cast<IKvcEditableControl *>(control)) {
        ec->RefreshControl();
        return;
    }
    if (auto *lc = dynamic_cast<IKvcEditableListControl *>(control)) {
        lc->RefreshControl();
        return;
    }
    if (auto *grid = qobject_cast<TwwDBGrid *>(control)) {
        if (!dataSource || grid->DataSource() == dataSource)
            SetGridCheckBoxValues(grid);
        return;
    }
    if (auto *box = qobject_cast<TDBCheckBox *>(control)) {
        if (boundTo(box, dataSource))
            SetCheckBoxValues(box);
        return;
    }
    for (QObject *child : control->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            RefreshDBControlValues(0, w, dataSource);
}

void RefreshRadioGroups(QObject *component)
{
    if (auto *rg = qobject_cast<TDBRadioGroup *>(component)) {
        SetRadioGroupValues(rg);
        return;
    }
    auto *w = qobject_cast<QWidget *>(component);
    // Other components than a radio group are searched only if they are windows, and then through
    // ownership instead of the widget tree.
    if (w && w->isWindow())
        for (QObject *c : OwnedComponents(component))
            if (auto *rg = qobject_cast<TDBRadioGroup *>(c))
                SetRadioGroupValues(rg);
}

void FlushDBEdits(QWidget *control, TDataSource *dataSource)
{
    // The lookup dialog is left out with everything inside it.
    if (!control || InheritsFromClass(control, "TkvcLookupCDlg"))
        return;
    if (auto *edit = qobject_cast<TDBEdit *>(control)) {
        if (!boundTo(edit, dataSource))
            return;
        try {
            edit->UpdateRecord();
        } catch (...) {
            // If the write fails, the user is put back into the field with its text selected, and
            // the text is marked as modified again so that it still counts as unsaved. Rethrowing
            // ends the whole walk, so edits further on are not written and the caller learns of
            // the failure.
            edit->selectAll();
            edit->setFocus();
            edit->SetModified(true);
            throw;
        }
        return;
    }
    if (qobject_cast<TwwDBDateTimePicker *>(control) || qobject_cast<TDBCheckBox *>(control))
        return;
    for (QObject *child : control->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            FlushDBEdits(w, dataSource);
}
