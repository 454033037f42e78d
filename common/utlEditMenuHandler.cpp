/*
 * Adds six edit commands to the shared popup menu and applies them to the line edit or text edit
 * the menu was opened on. A small adapter hides the differences between the three Qt edit classes,
 * so the handler asks and acts through one set of operations. The items are created first; before
 * the menu shows, their visibility and enabled state are set from the target, and a click looks
 * the target up again. Captions, item references and object names are tied together by position,
 * so their order must stay the same.
 */
#include "common/utlEditMenuHandler.h"

#include "common2/core/utlLocalize.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
struct Caption
{
    const char *german;
    const char *english;
};
const Caption kCaptions[6] = {
    {"Rückgängig", "Undo"}, {"Ausschneiden", "Cut"}, {"Kopieren", "Copy"},
    {"Einfügen", "Paste"},  {"Löschen", "Delete"},   {"Alles markieren", "Select all"},
};
// The index is the position in kCaptions, which matches the item order used by the handler: 3 is
// Paste. LangText picks between the two texts, so calling this again after a language change gives
// the new caption.
QString captionOf(int i)
{
    return LangText(QString::fromUtf8(kCaptions[i].german), QString::fromUtf8(kCaptions[i].english));
}

// The edit operations over the three Qt edit classes.
struct EditOps
{
    QLineEdit *line = nullptr;
    QPlainTextEdit *plain = nullptr;
    QTextEdit *rich = nullptr;
    // The three classes do not derive from each other, so at most one pointer is set. A null
    // object or another kind of control leaves all three null, and each operation then does
    // nothing.
    explicit EditOps(QObject *o)
        : line(qobject_cast<QLineEdit *>(o)),
          plain(qobject_cast<QPlainTextEdit *>(o)),
          rich(qobject_cast<QTextEdit *>(o))
    {}
    bool valid() const { return line || plain || rich; }
    QString text() const
    {
        return line ? line->text() : plain ? plain->toPlainText() : rich ? rich->toPlainText() : QString();
    }
    bool canUndo() const
    {
        return line    ? line->isUndoAvailable()
               : plain ? plain->document()->isUndoAvailable()
                       : rich && rich->document()->isUndoAvailable();
    }
    void undo()
    {
        if (line)
            line->undo();
        else if (plain)
            plain->undo();
        else if (rich)
            rich->undo();
    }
    void cut()
    {
        if (line)
            line->cut();
        else if (plain)
            plain->cut();
        else if (rich)
            rich->cut();
    }
    void copy()
    {
        if (line)
            line->copy();
        else if (plain)
            plain->copy();
        else if (rich)
            rich->copy();
    }
    void paste()
    {
        if (line)
            line->paste();
        else if (plain)
            plain->paste();
        else if (rich)
            rich->paste();
    }
    void clear()
    {
        // As the user deletes it, so that data edits take the change.
        if (line) {
            line->selectAll();
            // Selecting and deleting goes through the normal editing path, which leaves an undo
            // step behind.
            line->del();
        } else if (plain) {
            plain->selectAll();
            // textCursor() returns a copy, but the copy works on the same document, so the removal
            // reaches the control.
            plain->textCursor().removeSelectedText();
        } else if (rich) {
            rich->selectAll();
            rich->textCursor().removeSelectedText();
        }
    }
    void selectAll()
    {
        if (line)
            line->selectAll();
        else if (plain)
            plain->selectAll();
        else if (rich)
            rich->selectAll();
    }
};

bool isReadOnly(QObject *o)
{
    // This is the control's own "ReadOnly" property, separate from Qt's "readOnly"; property()
    // gives an invalid value for a control without it, and the test moves on.
    const QVariant ro = o->property("ReadOnly");
    if (ro.isValid() && ro.toBool())
        return true;
    const EditOps ops(o);
    // A line edit that has a DataSource property is not judged by its own read-only flag here; its
    // data source decides below through AutoEdit.
    if ((ops.line && ops.line->isReadOnly() && !o->property("DataSource").isValid())
        || (ops.plain && ops.plain->isReadOnly()) || (ops.rich && ops.rich->isReadOnly()))
        return true;
    const QVariant src = o->property("DataSource");
    if (src.isValid())
        if (auto *ds = qobject_cast<TDataSource *>(src.value<QObject *>()); ds && !ds->AutoEdit())
            return true;
    return false;
}
} // namespace

bool IsCustomEdit(const QObject *component)
{
    return EditOps(const_cast<QObject *>(component)).valid();
}

void TkvcEditPopupMenuHandler::AddItems(TPopupMenu *menu)
{
    static const char *const kNames[6] = {"", "", "pmi_edit_copy", "pmi_edit_paste", "pmi_edit_delete", ""};
    // Three parallel lists meet in this loop: references, captions and object names. Inserting a
    // command means changing all of them, in the other methods as well. The click callback
    // captures this handler, so it has to outlive the items.
    QPointer<TMenuItem> *itemRefs[6] = {&Undo, &Cut, &Copy, &Paste, &Delete, &SelectAll};
    for (int i = 0; i < 6; ++i)
        *itemRefs[i] = AddPopupMenuItem(
            menu, captionOf(i), [this](TMenuItem *item) { ItemClick(item); }, 0, QString::fromLatin1(kNames[i]), -1);
}

void TkvcEditPopupMenuHandler::TranslateItems()
{
    QPointer<TMenuItem> *itemRefs[6] = {&Undo, &Cut, &Copy, &Paste, &Delete, &SelectAll};
    // A QPointer turns null when its item is deleted, so items that are gone are passed over.
    for (int i = 0; i < 6; ++i)
        if (*itemRefs[i])
            (*itemRefs[i])->setText(captionOf(i));
}

void TkvcEditPopupMenuHandler::UpdateItems(TPopupMenu *menu)
{
    QObject *target = menu ? menu->PopupComponent() : nullptr;
    const bool isEdit = target && IsCustomEdit(target);
    QPointer<TMenuItem> *itemRefs[6] = {&Undo, &Cut, &Copy, &Paste, &Delete, &SelectAll};
    for (auto *s : itemRefs)
        if (*s)
            (*s)->setVisible(isEdit);
    if (!isEdit)
        return;
    const EditOps ops(target);
    const bool readOnly = isReadOnly(target);
    const bool text = !ops.text().isEmpty();
    // Cut and Copy depend on there being text, not on a selection. A read-only memo holding "abc"
    // offers Copy and Select all, while Undo, Cut, Paste and Delete are greyed out.
    Undo->setEnabled(ops.canUndo() && !readOnly);
    Cut->setEnabled(text && !readOnly);
    Copy->setEnabled(text);
    Paste->setEnabled(!readOnly);
    Delete->setEnabled(text && !readOnly);
    SelectAll->setEnabled(text);
}

void TkvcEditPopupMenuHandler::ItemClick(TMenuItem *item)
{
    // The target comes from the menu at the moment of the click, so nothing is remembered from
    // UpdateItems. The command is told by item identity, since captions change with the language.
    auto *menu = qobject_cast<TPopupMenu *>(item ? item->parent() : nullptr);
    QObject *target = menu ? menu->PopupComponent() : nullptr;
    if (!target || !IsCustomEdit(target))
        return;
    EditOps ops(target);
    if (item == Undo)
        ops.undo();
    else if (item == Cut)
        ops.cut();
    else if (item == Copy)
        ops.copy();
    else if (item == Paste)
        ops.paste();
    else if (item == Delete)
        ops.clear();
    else if (item == SelectAll)
        ops.selectAll();
}

void utlEditMenuHandler_Initialize()
{
    RegisterPopupMenuHandler(&MakePopupMenuHandler<TkvcEditPopupMenuHandler>);
}
void utlEditMenuHandler_Finalize()
{
    // Must name the same function instance as the registration, as that pointer identifies the
    // handler.
    UnregisterPopupMenuHandler(&MakePopupMenuHandler<TkvcEditPopupMenuHandler>);
}
