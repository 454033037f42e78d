/*
 * Gives a stored category field a companion lookup field that shows the translated term, and moves
 * editors and grids over to it. The window pass hands its combo boxes to AddCategLookupField,
 * which reuses a matching lookup field of the dataset or creates one; ShowCategFieldInGrids then
 * exchanges the names in the grids' column and control-type lists. The combo box ends with two
 * bindings: the display field as its data field and the stored field as its integer field. The
 * stored field's name is therefore read before the combo box is bound again.
 */
#include "common/ww/wwCategLookup.h"

#include "common/ww/wwCateg.h"
#include "platform/data/DB.h"
#include "platform/widgets/DBGrids.h"

namespace {
// The stored field's type decides the lookup column it is matched with: integer and float fields
// hold the code, other types the term in "begriff".
QString lookupKeyOf(const TField *stored)
{
    const bool numeric = IsIntegerFieldType(stored->DataType()) || IsFloatFieldType(stored->DataType());
    return numeric ? QStringLiteral("code") : QStringLiteral("begriff");
}

// A lookup field of the dataset that already shows the stored field's term.
TField *existingTwin(TDataSet *ds, const QString &keyColumn, const QString &storedName)
{
    // Both the key column and the stored field must match, so a lookup field that reaches the same
    // stored field through the other column is not reused.
    for (TField *f : *ds->Fields())
        if (f->Lookup() && f->LookupKeyFields().compare(keyColumn, Qt::CaseInsensitive) == 0
            && f->KeyFields().compare(storedName, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

// Rewrites the in-grid editor lines of a grid's control-type list.
QStringList rewriteControlTypes(const QStringList &lines, const QString &storedField, const QString &displayField,
                                bool setKey, TwwCateg *combo)
{
    // An entry is "field;type;editor" with an optional fourth part. With stored field ART and
    // display field ART_CAT, "ART;CustomEdit;cbArt;F" becomes "ART_CAT;CustomEdit;cbArt;F".
    QStringList out;
    QObject *comboOwner = ComponentOwner(combo);
    for (const QString &line : lines) {
        QStringList parts = line.split(QLatin1Char(';'));
        for (QString &p : parts)
            p = p.trimmed();
        if (parts.size() < 3) {
            out << line;
            continue;
        }
        const QString tail = parts.size() == 4 ? QStringLiteral(";") + parts.at(3) : QString();
        const QString editor = parts.at(2);
        TwwCateg *bind = nullptr;
        // An entry naming this combo box is rewritten whatever field it stands on; one with
        // another editor is rewritten only if it stands on the stored field.
        if (editor.compare(combo->objectName(), Qt::CaseInsensitive) != 0) {
            if (parts.at(0).compare(storedField, Qt::CaseInsensitive) != 0) {
                out << line;
                continue;
            }
            out << displayField + QStringLiteral(";CustomEdit;") + editor + tail;
            // The list knows the editor by name alone. If no category combo box of that name is
            // found, the entry stays rewritten but nothing is bound.
            for (QObject *c : OwnedComponents(comboOwner))
                if (c->objectName().compare(editor, Qt::CaseInsensitive) == 0) {
                    bind = qobject_cast<TwwCateg *>(c);
                    break;
                }
        } else {
            out << displayField + QStringLiteral(";CustomEdit;") + combo->objectName() + tail;
            bind = combo;
        }
        if (bind) {
            bind->setDataField(displayField);
            if (setKey)
                bind->SetDataFieldInteger(storedField);
        }
    }
    return out;
}
}

void ShowCategFieldInGrids(TDataSet *dataSet, const QString &storedField, const QString &displayField, bool setKey,
                           TwwCateg *combo)
{
    if (!dataSet || !combo)
        return;
    QObject *owner = ComponentOwner(dataSet);
    if (!owner)
        return;
    for (QObject *c : OwnedComponents(owner)) {
        auto *grid = qobject_cast<TwwDBGrid *>(c);
        if (!grid || grid->Selected().isEmpty() || !grid->DataSource() || grid->DataSource()->DataSet() != dataSet)
            continue;
        QStringList selected = grid->Selected();
        for (QString &line : selected) {
            // The field name ends at the first tab; what follows it is kept, so only the name
            // changes.
            const int tab = int(line.indexOf(QLatin1Char('\t')));
            const QString name = tab < 0 ? line : line.left(tab);
            if (name.compare(storedField, Qt::CaseInsensitive) == 0) {
                line = displayField + (tab < 0 ? QString() : line.mid(tab));
                break;
            }
        }
        grid->SetSelected(selected);
        // Grids sharing the dataset's list run this once each. A second pass changes nothing more,
        // because the rewritten entries already carry the display field.
        if (grid->ControlInfoInDataSet) {
            const QStringList lines = dataSet->property("ControlType").toStringList();
            dataSet->setProperty("ControlType", rewriteControlTypes(lines, storedField, displayField, setKey, combo));
        } else {
            grid->ControlType = rewriteControlTypes(grid->ControlType, storedField, displayField, setKey, combo);
        }
    }
}

void AddCategLookupField(TwwCateg *combo)
{
    if (!combo || combo->CatOptions().testFlag(coShowUebersetzungInLookup) || !combo->ShowsTranslation())
        return;
    TField *stored = combo->DataFieldObj();
    // A lookup field is no data field, so a combo box already bound to its twin stops here and a
    // repeated call adds no second one.
    if (!stored || !stored->IsDataField())
        return;
    TDataSet *ds = stored->DataSet();
    const QString keyColumn = lookupKeyOf(stored);
    const QString storedName = stored->FieldName();
    if (TField *twin = existingTwin(ds, keyColumn, combo->dataField())) {
        combo->setDataField(twin->FieldName());
        combo->SetDataFieldInteger(storedName);
        return;
    }
    // The lookup is loaded in any case, so that the new field can resolve.
    struct LoadAtEnd
    {
        TwwCateg *combo;
        ~LoadAtEnd()
        {
            // This also runs while an exception is leaving the function, and a destructor that
            // throws then would end the program.
            try {
                combo->Loaded();
                combo->LoadLookup(true);
            } catch (...) {
            }
        }
    } loadAtEnd{combo};
    combo->Loaded();
    QObject *owner = ComponentOwner(ds);
    auto *twin = new TStringField(owner ? owner : ds);
    twin->setObjectName((stored->objectName().isEmpty() ? storedName : stored->objectName()) + QStringLiteral("_CAT"));
    twin->SetFieldName(storedName + QStringLiteral("_CAT"));
    twin->SetFieldKind(fkLookup);
    twin->SetSize(50);
    twin->SetDisplayLabel(stored->DisplayLabel());
    twin->SetDisplayWidth(stored->DisplayWidth());
    twin->SetKeyFields(storedName);
    twin->SetLookupDataSet(combo->GetLookupDataSet());
    twin->SetLookupKeyFields(keyColumn);
    twin->SetLookupResultField(QStringLiteral("uebersetzung"));
    // The field joins the dataset once its kind and lookup settings are complete; its index is a
    // place among the dataset's fields, so it is set afterwards.
    twin->SetDataSet(ds);
    twin->SetIndex(stored->Index() + 1); // directly after the stored field
    stored->setProperty("Tag", CategFieldWithTwinTag);
    ShowCategFieldInGrids(ds, storedName, twin->FieldName(), false, combo);
    combo->setDataField(twin->FieldName());
    combo->SetDataFieldInteger(storedName);
}

void AddCategLookupFields(QObject *window)
{
    if (!window)
        return;
    for (QObject *c : OwnedComponents(window))
        if (auto *combo = qobject_cast<TwwCateg *>(c))
            AddCategLookupField(combo);
}
