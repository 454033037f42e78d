/*
 * Finds or creates the filter dialog of a dataset, fills it with the fields the user may filter
 * on, and runs it. OpenFilterDialog is the point where the routes meet: the navigator button's
 * handler, the context-menu item and the right-click hook each end there with a data source and,
 * where known, a field name. Field labels pass through translatedLabel, which falls back to the
 * bare field name when there is no translation. Initialize registers the menu handler and the
 * navigator callback, and Finalize takes both back before it frees the shared mouse handler
 * object.
 */
#include "common/utlOpenFilterDlg.h"

#include "common/utlStdGrid.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/db/utlKvcQueryExtra.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QWidget>

namespace {
// Holds the single mouse handler object in a function-local static, so it exists from the first
// use on. OpenFilterDlgObj fills it and utlOpenFilterDlg_Finalize empties it.
std::unique_ptr<TkvcOpenFilterDlgObj> &filterObj()
{
    static std::unique_ptr<TkvcOpenFilterDlgObj> obj;
    return obj;
}

// Callers rely on a true result to cast the object to QWidget without a further check; null gives
// false.
bool isForm(QObject *o)
{
    auto *w = qobject_cast<QWidget *>(o);
    return w && w->isWindow();
}

// Climbs the parent chain, starting with the dataset itself, to the nearest window, data module or
// form, which gives the translator its context. A dataset without such an ancestor yields null,
// and the translator is then asked with a null owner.
QObject *translationOwner(TDataSet *ds)
{
    for (QObject *o = ds; o; o = o->parent())
        if (isForm(o) || InheritsFromClass(o, "TDataModule") || InheritsFromClass(o, "TForm"))
            return o;
    return nullptr;
}

// The translated label of a field; empty when the translator has none.
QString translatedLabel(TField *field, bool tryCatBase)
{
    IKvcTranslator *translator = nullptr;
    if (!field || !GetTranslator(translator) || !translator)
        return QString();
    QObject *owner = translationOwner(field->DataSet());
    // The text starts out as the key, so an answer that still equals the key counts as no
    // translation.
    auto ask = [&](const QString &key) {
        QString text = key;
        translator->TranslateText(key, owner, GetCurrentLanguage(), 0, text);
        return text == key ? QString() : text;
    };
    const QString name = field->objectName();
    if (name.isEmpty())
        return QString();
    // With tryCatBase a field object named "qryCITY_CAT" is asked for as
    // "qryCITY_CAT.DisplayLabel" first and, if that has no text, as "qryCITY.DisplayLabel"; the 4
    // is the length of "_CAT".
    QString text = ask(name + QStringLiteral(".DisplayLabel"));
    if (text.isEmpty() && tryCatBase && name.endsWith(QLatin1String("_CAT")))
        text = ask(name.left(name.size() - 4) + QStringLiteral(".DisplayLabel"));
    return text;
}

// Reads the source through Qt's property system, so it works for any control class with a
// "DataSource" property. A null object, a missing property or a value of another type gives null.
TDataSource *sourceProperty(QObject *o)
{
    const QVariant v = o ? o->property("DataSource") : QVariant();
    return v.isValid() ? qobject_cast<TDataSource *>(v.value<QObject *>()) : nullptr;
}
} // namespace

// Appends to SelectedFields without clearing it, so a second call on the same dialog would list
// the fields twice; RefreshFilterDialogFields clears the list first.
void FillFilterDialogFields(TwwFilterDialog *dialog, TDataSet *dataSet)
{
    if (!dialog || !dataSet)
        return;
    // The key fields are gathered in a pass of their own because a key may stand before its lookup
    // field in the field order.
    QStringList lookupKeys;
    for (TField *f : *dataSet->Fields())
        if (f->Lookup())
            lookupKeys.append(f->KeyFields());
    for (TField *f : *dataSet->Fields()) {
        if (!f->Visible())
            continue;
        // A label that is empty or equal to the field name means nobody gave the field a caption,
        // so it is not offered.
        const QString label = f->DisplayLabel();
        if (label.isEmpty() || label == f->FieldName())
            continue;
        // The lookup field already stands for its key, so the raw key is left out.
        if (!f->Lookup() && lookupKeys.contains(f->FieldName()))
            continue;
        const QString translated = translatedLabel(f, true);
        // An entry is "CITY;Town" when the translator knows the field, and plain "CITY" when it
        // does not.
        dialog->SelectedFields.append(translated.isEmpty() ? f->FieldName()
                                                           : f->FieldName() + QLatin1Char(';') + translated);
    }
    // Criteria already in the dialog carry their own copy of the label, so they are relabelled
    // here by reference. Those whose field is no longer found, or has no translation, keep the old
    // label.
    for (TwwFieldFilter &c : dialog->FieldInfo())
        if (TField *f = dialog->DataSet() ? dialog->DataSet()->FindField(c.FieldName) : nullptr) {
            const QString translated = translatedLabel(f, true);
            if (!translated.isEmpty())
                c.DisplayLabel = translated;
        }
}

void RefreshFilterDialogFields(TwwFilterDialog *dialog)
{
    if (!dialog || !dialog->DataSet())
        return;
    dialog->SelectedFields.clear();
    FillFilterDialogFields(dialog, dialog->DataSet());
}

// Goes through the datasets the form owns and refreshes the dialogs that are direct children of
// them, which is where OpenFilterDialog puts the ones it creates.
void UpdateFilterDialogFields(QObject *form)
{
    if (!form)
        return;
    for (QObject *c : OwnedComponents(form))
        if (auto *ds = qobject_cast<TDataSet *>(c))
            for (QObject *d : ds->children())
                if (auto *dialog = qobject_cast<TwwFilterDialog *>(d))
                    RefreshFilterDialogFields(dialog);
}

// Returns null when there is no dataset. Otherwise the result belongs to the dataset or the form,
// so the caller must not delete it. It is returned whether the user accepted or cancelled.
TwwFilterDialog *OpenFilterDialog(TDataSource *dataSource, const QString &fieldName, TwwNavButton *button)
{
    TDataSet *ds = dataSource ? dataSource->DataSet() : nullptr;
    if (!ds)
        return nullptr;
    TwwFilterDialog *dialog = nullptr;
    // The dataset's own children are searched first, then the components of the form that owns the
    // data source, so a dialog placed on the form is used before a new one is made.
    for (QObject *c : ds->children())
        if (auto *d = qobject_cast<TwwFilterDialog *>(c); d && d->DataSet() == ds) {
            dialog = d;
            break;
        }
    QObject *sourceOwner = ComponentOwner(dataSource);
    if (!dialog && sourceOwner && isForm(sourceOwner))
        for (QObject *c : OwnedComponents(sourceOwner))
            if (auto *d = qobject_cast<TwwFilterDialog *>(c); d && d->DataSet() == ds) {
                dialog = d;
                break;
            }
    TkvcDBFramework *dbfw = nullptr;
    const bool hasDB = GetKvcDBFramework(dbfw, ds) && dbfw;
    const bool created = dialog == nullptr;
    if (created) {
        // Parenting the dialog to the dataset ties their lifetimes and lets the search above find
        // it on the next call.
        dialog = new TwwFilterDialog(ds);
        dialog->SetDataSource(dataSource);
        FillFilterDialogFields(dialog, ds);
        dialog->DefaultFilterBy = fdFilterByValue;
        if (hasDB && !dbfw->Options().testFlag(fwdbCaseSensitiveDatabase))
            dialog->SQLUpperString = QStringLiteral(" ");
        if (sourceOwner && isForm(sourceOwner)) {
            // The receiver gets a bare pointer into this local UTF-8 buffer, so it must copy the
            // name if it needs it after the message returns.
            const QByteArray name = fieldName.toUtf8();
            SendMessage(sourceOwner, WM_KVC_FILTERDIALOG_CREATED, qintptr(dialog), qintptr(name.constData()));
        }
        if (button && button->OnAfterCreateDialog)
            button->OnAfterCreateDialog(button, dialog);
    }
    if (hasDB)
        BindFilterDateEncoder(dialog, ds);
    // A dialog found again may have been opened last through another data source on the same
    // dataset, so the source is set on each call.
    dialog->SetDataSource(dataSource);
    // An empty name leaves the default field of the previous opening in place.
    if (!fieldName.isEmpty())
        dialog->DefaultField = fieldName;
    // The procedure runs before each showing; kqbCreate is added to kqbShow just for the call that
    // made the dialog, so one-time setup can be told from repeated setup.
    if (auto *extra = dynamic_cast<IKvcQueryExtra *>(ds))
        if (TkvcBeforeFilterShowProc proc = extra->GetBeforeFilterShowProc())
            proc(ds, dialog,
                 created ? TkvcBeforeFilterShowContext(kqbCreate | kqbShow) : TkvcBeforeFilterShowContext(kqbShow));
    QWidget *parent = sourceOwner && isForm(sourceOwner) ? static_cast<QWidget *>(sourceOwner) : nullptr;
    // After an accepted dialog the dataset's AfterScroll handler is called by hand, so code that
    // follows the current record runs for the filtered data too. The other branch takes one
    // override cursor off Qt's stack, which does nothing when the stack is empty.
    if (dialog->Execute(parent)) {
        if (ds->AfterScroll)
            ds->AfterScroll(ds);
    } else {
        QApplication::restoreOverrideCursor();
    }
    return dialog;
}

// Builds, for user "anna", parent "frmOrders" and dataset "qryOrders", the key
// "Profile\anna\Filters\frmOrders\qryOrders"; without a user name it starts at "\Filters". The
// parts are object names, so renaming a form or dataset loses touch with its stored criteria.
QString FilterSettingsKey(TDataSet *dataSet)
{
    const QString user = PrgStateUserName();
    const QString profile = user.isEmpty() ? QString() : QStringLiteral("Profile\\") + user;
    QObject *owner = dataSet ? dataSet->parent() : nullptr;
    return profile + QStringLiteral("\\Filters\\") + (owner ? owner->objectName() : QString()) + QLatin1Char('\\')
           + (dataSet ? dataSet->objectName() : QString());
}

void SaveFilterDialog(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    const QString key = FilterSettingsKey(dataSet);
    // The old key goes first, so criteria removed since the last save do not linger. A dataset
    // without a dialog ends with nothing stored.
    DeletePrgStateKey(key);
    TwwFilterDialog *dialog = FindFilterDialog(dataSet);
    if (!dialog)
        return;
    // The order must match the numeric values of MatchType, which index this table; the clamp
    // keeps the index within 0 to 5.
    static const char *const kMatch[] = {",s", ",a", ",e", ",x", ",r", ",0"};
    for (const TwwFieldFilter &c : dialog->FieldInfo()) {
        // A criterion labelled "Town" with match type 1, value "Ber", no range and both flags off
        // is stored as "Town,a,Ber,,,0,0". Empty parts keep their commas, so each position keeps
        // its meaning.
        const QString text = c.DisplayLabel + QString::fromLatin1(kMatch[std::clamp(int(c.MatchType), 0, 5)])
                             + QLatin1Char(',') + c.FilterValue + QLatin1Char(',') + c.MinValue + QLatin1Char(',')
                             + c.MaxValue + (c.CaseSensitive ? QStringLiteral(",c") : QStringLiteral(",0"))
                             + (c.NonMatching ? QStringLiteral(",n") : QStringLiteral(",0"));
        WritePrgStateStr(key, c.FieldName, text);
    }
}

TkvcOpenFilterDlgObj *OpenFilterDlgObj()
{
    if (!filterObj())
        filterObj() = std::make_unique<TkvcOpenFilterDlgObj>();
    return filterObj().get();
}

void HookFilterMouseDown(QObject *form)
{
    TkvcFramework *fw = nullptr;
    if (!form || !GetKvcFramework(fw) || !fw || !fw->Options.testFlag(fwOpenFilterDlgOnRightClick))
        return;
    // Controls that have their own popup menu are passed over, as are those without a data source
    // or field name, which would give the dialog nothing to open on.
    for (QObject *c : OwnedComponents(form)) {
        auto *w = qobject_cast<QWidget *>(c);
        auto *events = dynamic_cast<IMouseDownControl *>(c);
        if (!w || !events || PopupMenuOf(w) || !sourceProperty(c) || c->property("DataField").toString().isEmpty())
            continue;
        TkvcOpenFilterDlgObj *obj = OpenFilterDlgObj();
        // The right click opens the filter dialog instead of a context menu.
        w->setContextMenuPolicy(Qt::NoContextMenu);
        // The handler keeps a plain pointer to the shared object, so hooked controls must receive
        // no more clicks once utlOpenFilterDlg_Finalize has run.
        events->OnMouseDown = [obj](QObject *sender, TMouseButton b, TShiftState s, int x, int y) {
            obj->ControlMouseDown(sender, b, s, x, y);
        };
    }
}

void TkvcOpenFilterDlgObj::ControlMouseDown(QObject *sender, TMouseButton button, TShiftState shift, int, int)
{
    // ssRight is absent from the mask because the shift state may include the button being
    // pressed; Ctrl with a right click, or a double click, is ignored.
    if (button != mbRight || (shift & (ssShift | ssAlt | ssCtrl | ssLeft | ssMiddle | ssDouble)))
        return;
    // A grid shows many fields, so the selected column decides; without one the dialog opens with
    // an empty field name.
    if (auto *grid = qobject_cast<TwwDBGrid *>(sender)) {
        TField *f = grid->SelectedField();
        OpenFilterDialog(grid->DataSource(), f ? f->FieldName() : QString());
        return;
    }
    TDataSource *source = sourceProperty(sender);
    const QString field = sender ? sender->property("DataField").toString() : QString();
    if (source && !field.isEmpty())
        OpenFilterDialog(source, field);
}

// --- the context-menu item -------------------------------------------------------------------
void TkvcFilterPopupMenuHandler::AddItems(TPopupMenu *menu)
{
    Item = AddPopupMenuItem(
        menu, LangText(QStringLiteral("Filter über aktuelles Feld"), QStringLiteral("Filter on current field")),
        [this](TMenuItem *) { ItemClick(); }, 0, QString(), -1);
}

void TkvcFilterPopupMenuHandler::TranslateItems()
{
    if (Item)
        Item->setText(
            LangText(QStringLiteral("Filter über aktuelles Feld"), QStringLiteral("Filter on current field")));
}

// Records what the menu was opened on, for ItemClick to use later. The old source and name are
// cleared first, so a menu opened on an unrelated control cannot filter the previous one.
void TkvcFilterPopupMenuHandler::UpdateItems(TPopupMenu *menu)
{
    Menu = menu;
    DataSource = nullptr;
    FieldName.clear();
    QObject *target = menu ? menu->PopupComponent() : nullptr;
    if (auto *grid = qobject_cast<TwwDBGrid *>(target)) {
        DataSource = grid->DataSource();
        if (TField *f = grid->SelectedField())
            FieldName = f->FieldName();
    } else if (target) {
        DataSource = sourceProperty(target);
        FieldName = target->property("DataField").toString();
    }
    TField *field = nullptr;
    if (DataSource && DataSource->DataSet() && !FieldName.isEmpty())
        field = DataSource->DataSet()->FindField(FieldName);
    if (!Item)
        return;
    // The caption names the field when it has a real label. The translation is asked for without
    // the "_CAT" fallback, and the field's own label stands in when there is none.
    if (field && field->DisplayLabel() != field->FieldName()) {
        QString label = translatedLabel(field, false);
        if (label.isEmpty())
            label = field->DisplayLabel();
        Item->setText(LangText(QStringLiteral("Filter über %1"), QStringLiteral("Filter on %1 field")).arg(label));
    } else {
        // The German caption keeps the system's own spelling of this state.
        Item->setText(
            LangText(QStringLiteral("Filter über aktuelles Felds"), QStringLiteral("Filter on current field")));
    }
    // The item is hidden when no field was found and for blob fields.
    Item->setVisible(field && !field->IsBlob());
}

void TkvcFilterPopupMenuHandler::ItemClick()
{
    // DataSource is a QPointer, so it reads as null if the source was destroyed after the menu was
    // updated.
    if (DataSource && !FieldName.isEmpty())
        OpenFilterDialog(DataSource, FieldName);
}

void utlOpenFilterDlg_Initialize()
{
    RegisterPopupMenuHandler(&MakePopupMenuHandler<TkvcFilterPopupMenuHandler>);
    // The navigator knows no field, so it passes an empty name and the dialog keeps its default
    // field.
    TwwNavButton::SetFilterDialogHandler(
        [](TwwNavButton *button, TDataSource *source) { OpenFilterDialog(source, QString(), button); });
}

void utlOpenFilterDlg_Finalize()
{
    TwwNavButton::SetFilterDialogHandler(nullptr);
    UnregisterPopupMenuHandler(&MakePopupMenuHandler<TkvcFilterPopupMenuHandler>);
    filterObj().reset();
}
