/*
 * Shows single fields of a data set in Qt widgets and writes the user's changes back, with the
 * mouse, key, popup menu and ownership helpers that go with them. The controls hang their handlers
 * on the field data link held by the common base; a data or active change runs showField(), which
 * copies the field into the widget. The other way, a user change first asks the link's Edit().
 * Combo box, date picker, check box and radio group then set the field at once, while edit and
 * memo mark the link modified and deliver their text later. Flags such as m_showing keep a
 * control's own updates from counting as user input.
 */
#include "platform/widgets/DBCtrls.h"

#include "platform/widgets/Forms.h"
#include "platform/win/MessageBoxService.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
void applyBaseColor(QWidget *w, TColor color)
{
    QPalette pal = w->palette();
    // Qt paints text entry areas with the Base role and button-like surfaces with Button, so both
    // are set to give the different controls one background.
    pal.setColor(QPalette::Base, ColorToQColor(color));
    pal.setColor(QPalette::Button, ColorToQColor(color));
    w->setPalette(pal);
}
} // namespace

// --- mouse and keyboard ----------------------------------------------------------------------
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool doubleClick)
{
    // Modifiers and held buttons add up in one bit set: a double click with the left button while
    // Ctrl is down gives ssCtrl, ssLeft and ssDouble together.
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    if (doubleClick)
        s |= ssDouble;
    return s;
}

int VirtualKeyOf(int qtKey)
{
    // Qt numbers the letters and digits by their upper-case ASCII codes, which are also the
    // Windows virtual key codes, so they pass unchanged: Key_A is 65 in both.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    // Zero means that the key has no mapping here; callers must not take it for a key.
    default: return 0;
    }
}

namespace {
// Watches a control's mouse presses and reports them to OnMouseDown. The filter is a child of the
// control and goes with it, but it holds the events pointer without owning it, so that object must
// last as long as the control.
class MouseDownFilter : public QObject
{
public:
    MouseDownFilter(QObject *parent, IMouseDownControl *events) : QObject(parent), m_events(events) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends a double-click event in place of the second press, so both types count as mouse
        // down. The handler is looked up at each event and may therefore be set after the hook was
        // installed.
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            && m_events->OnMouseDown) {
            auto *me = static_cast<QMouseEvent *>(event);
            TMouseButton b = me->button() == Qt::RightButton    ? mbRight
                             : me->button() == Qt::MiddleButton ? mbMiddle
                                                                : mbLeft;
            // For a press, buttons() already includes the button that caused it, so the shift
            // state of a plain left click contains ssLeft.
            const TShiftState shift =
                ShiftStateOf(me->modifiers(), me->buttons(), event->type() == QEvent::MouseButtonDblClick);
            QObject *sender = parent();
            const QPoint p = me->position().toPoint();
            m_events->OnMouseDown(sender, b, shift, p.x(), p.y());
        }
        // The event is passed on after the handler has run, so the control still does its own
        // click handling.
        return QObject::eventFilter(watched, event);
    }

private:
    IMouseDownControl *m_events;
};
} // namespace

// Call this once per control: a second call would install a second filter, and OnMouseDown would
// run twice for each press. A null control or events pointer is ignored.
void HookMouseDown(QWidget *control, IMouseDownControl *events)
{
    if (!control || !events)
        return;
    control->installEventFilter(new MouseDownFilter(control, events));
}

// --- popup menus -----------------------------------------------------------------------------
TPopupMenu::TPopupMenu(QWidget *parent) : QMenu(parent) {}

void TPopupMenu::PreparePopup(QObject *component)
{
    // The component is stored before OnPopup runs, so that the handler can already tell which
    // control the menu is for and adapt its entries.
    m_popupComponent = component;
    if (OnPopup)
        OnPopup(this);
}

void TPopupMenu::Popup(QObject *component, const QPoint &globalPos)
{
    PreparePopup(component);
    // QMenu::popup() returns at once, without waiting for a choice; code after this call runs
    // while the menu is still open.
    popup(globalPos);
}

namespace {
// Holds a control's popup menu and shows it on the context-menu request.
class PopupBinding : public QObject
{
public:
    explicit PopupBinding(QWidget *control) : QObject(control)
    {
        // bindingOf() finds the binding by this name and casts without a check, so no other child
        // may carry it. The leading "__" also keeps the binding out of OwnedComponents().
        setObjectName(QStringLiteral("__popupBinding"));
        control->installEventFilter(this);
    }
    // A guarded pointer: the binding does not own the menu, and when the menu is deleted this
    // turns null and the control falls back to its own context menu handling.
    QPointer<TPopupMenu> menu;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu && menu) {
            auto *ce = static_cast<QContextMenuEvent *>(event);
            menu->Popup(watched, ce->globalPos());
            // Reports the request as handled, so the widget's built-in context menu does not open
            // as well.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

PopupBinding *bindingOf(const QWidget *control, bool create)
{
    for (QObject *c : control->children())
        if (c->objectName() == QLatin1String("__popupBinding"))
            return static_cast<PopupBinding *>(c);
    return create ? new PopupBinding(const_cast<QWidget *>(control)) : nullptr;
}
} // namespace

TPopupMenu *PopupMenuOf(const QWidget *control)
{
    if (!control)
        return nullptr;
    PopupBinding *b = bindingOf(control, false);
    return b ? b->menu.data() : nullptr;
}

void SetPopupMenu(QWidget *control, TPopupMenu *menu)
{
    if (!control)
        return;
    // A binding is made only for a real menu. With null, an existing binding is kept and merely
    // emptied, and a control that never had one gets none.
    PopupBinding *b = bindingOf(control, menu != nullptr);
    if (b)
        b->menu = menu;
}

// --- owners --------------------------------------------------------------------------------
QObject *ComponentOwner(const QObject *component)
{
    if (!component)
        return nullptr;
    // An explicit "Owner" property wins over the parent chain; the walk below is for components
    // without one.
    const QVariant owner = component->property("Owner");
    if (owner.isValid())
        return owner.value<QObject *>();
    // A document window sits inside its MDI frame and is no window of its
    // own there; it is still the owner of what it holds.
    QObject *p = component->parent();
    while (p) {
        auto *w = qobject_cast<QWidget *>(p);
        // The walk stops at the first ancestor that is no widget, is a window or is a TForm. A
        // button in a panel in a form thus belongs to the form, not to the panel.
        if (!w || w->isWindow() || qobject_cast<TForm *>(w))
            return p;
        p = p->parent();
    }
    return component->parent();
}

namespace {
// Walks the tree depth first, a component before its children. Children named with a leading "__"
// are left out together with all below them. A component with another owner is not listed, but its
// children are still searched.
void collectOwned(QObject *owner, QObject *node, QList<QObject *> &out)
{
    for (QObject *c : node->children()) {
        if (c->objectName().startsWith(QLatin1String("__")))
            continue;
        if (ComponentOwner(c) == owner)
            out.append(c);
        // A window or form below is a form of its own; its components are not ours.
        auto *w = qobject_cast<QWidget *>(c);
        // The nested form itself may already have been added above; only the descent into it is
        // cut off.
        if (!(w && (w->isWindow() || qobject_cast<TForm *>(w))))
            collectOwned(owner, c, out);
    }
}
} // namespace

QList<QObject *> OwnedComponents(QObject *owner)
{
    QList<QObject *> out;
    if (owner)
        collectOwned(owner, owner, out);
    return out;
}

// --- base ------------------------------------------------------------------------------------
TDBControlBase::TDBControlBase() : m_link(std::make_unique<TFieldDataLink>()) {}

TDBControlBase::~TDBControlBase()
{
    // The control's handlers must not run while it is being taken apart.
    m_link->OnDataChange = nullptr;
    m_link->OnEditingChange = nullptr;
    m_link->OnUpdateData = nullptr;
    m_link->OnActiveChange = nullptr;
}

void TDBControlBase::setDataSourceObject(QObject *source)
{
    // The cast gives null for null and for an object that is no TDataSource, so either one
    // detaches the control.
    m_link->SetDataSource(qobject_cast<TDataSource *>(source));
}

void TDBControlBase::setColor(int c)
{
    // The colour is kept even when the link has no widget yet; the palette is touched only once
    // Control is set.
    m_color = c;
    if (auto *control = qobject_cast<QWidget *>(m_link->Control))
        applyBaseColor(control, c);
}

// --- TDBEdit -------------------------------------------------------------------------------
TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent)
{
    m_link->Control = this;
    m_link->OnDataChange = [this](QObject *) { showField(); };
    m_link->OnActiveChange = [this](QObject *) { showField(); };
    m_link->OnEditingChange = [this](QObject *) { showField(); };
    m_link->OnUpdateData = [this](QObject *) {
        if (Field())
            Field()->SetText(text());
    };
    // textEdited comes only from user input, not from setText(), so showField() cannot set off
    // this handler.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // Going into edit state must not put the field's old text back.
        m_typing = true;
        const bool editing = m_link->Edit();
        m_typing = false;
        if (text() != typed)
            setText(typed);
        if (editing)
            m_link->Modify();
    });
    HookMouseDown(this, this);
    showField();
}

void TDBEdit::setReadOnlyValue(bool v)
{
    // The wish is stored apart from the widget's state, because an edit without a field is
    // read-only in any case; showField() combines both again when a field appears.
    m_readOnly = v;
    setReadOnly(v || !Field());
}

void TDBEdit::showField()
{
    if (m_typing)
        return;
    TField *f = Field();
    setReadOnly(m_readOnly || !f);
    const bool editing = m_link->Editing();
    // While editing, the user gets the field's plain text to work on; otherwise the text formatted
    // for display.
    const QString t = f ? (editing ? f->Text() : f->DisplayText()) : QString();
    // Equal text is not set again, since setText() would move the cursor and clear the undo
    // history.
    if (text() != t)
        setText(t);
}

void TDBEdit::UpdateRecord()
{
    // Without a pending change nothing is written. Reset() comes after SetText(), so a value the
    // field refuses with an exception does not reach it.
    if (Field() && m_link->Modified()) {
        Field()->SetText(text());
        m_link->Reset();
    }
}

void TDBEdit::SetModified(bool v)
{
    if (v)
        m_link->Modify();
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    try {
        // The library's Exception derives from std::exception, so a refused value ends here and
        // the base class still gets its focus event.
        UpdateRecord();
    } catch (const std::exception &) {
        // The text stays for the user to correct; the post reports the fault.
        m_link->Modify();
    }
    QLineEdit::focusOutEvent(event);
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape with a pending change is used up here, so it does not also reach the parent, for
    // instance to close a dialog. Without a change it takes the normal way.
    if (event->key() == Qt::Key_Escape && m_link->Modified()) {
        m_link->Reset();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- TDBMemo -------------------------------------------------------------------------------
TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    m_link->Control = this;
    m_link->OnDataChange = [this](QObject *) { showField(); };
    m_link->OnActiveChange = [this](QObject *) { showField(); };
    m_link->OnUpdateData = [this](QObject *) {
        if (Field())
            Field()->SetAsString(toPlainText());
    };
    // Unlike textEdited, textChanged also fires for setPlainText(), so m_showing must be set
    // around every change the control makes itself.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        // Going into edit state shows the record again: the text the user
        // just typed or deleted (and the cursor) must survive it, as in the
        // data edit.
        const QString typed = toPlainText();
        const int cursor = textCursor().position();
        m_showing = true;
        bool editing = false;
        try {
            editing = m_link->Edit();
        } catch (...) {
            // The flag must be down before showField(), which otherwise returns at once and leaves
            // the refused text standing.
            m_showing = false;
            showField();
            throw;
        }
        if (editing && toPlainText() != typed) {
            setPlainText(typed);
            QTextCursor c = textCursor();
            // setPlainText() puts the cursor at the start, so the saved position is restored,
            // capped at the text length. textCursor() gives a copy, which takes effect only
            // through setTextCursor().
            c.setPosition(std::min(cursor, int(typed.size())));
            setTextCursor(c);
        }
        m_showing = false;
        if (editing)
            m_link->Modify();
    });
    HookMouseDown(this, this);
}

void TDBMemo::showField()
{
    if (m_showing)
        return;
    m_showing = true;
    const QString t = Field() ? Field()->AsString() : QString();
    if (toPlainText() != t)
        setPlainText(t);
    m_showing = false;
}

void TDBMemo::focusOutEvent(QFocusEvent *event)
{
    try {
        m_link->UpdateRecord();
    } catch (const std::exception &) {
        m_link->Modify();
    }
    QPlainTextEdit::focusOutEvent(event);
}

// --- TwwDBComboBox ---------------------------------------------------------------------------
TwwDBComboBox::TwwDBComboBox(QWidget *parent) : QComboBox(parent)
{
    m_link->Control = this;
    m_link->OnDataChange = [this](QObject *) { showField(); };
    m_link->OnActiveChange = [this](QObject *) { showField(); };
    connect(this, qOverload<int>(&QComboBox::activated), this, &TwwDBComboBox::picked);
    HookMouseDown(this, this);
}

// Each line is "label, tab, value"; a line without a tab serves as both. "Open\tO" shows "Open"
// and stores "O". Clearing the list loses the selection, so the field is shown again at the end.
void TwwDBComboBox::SetItemList(const QStringList &items)
{
    m_items = items;
    m_showing = true;
    clear();
    for (const QString &line : items) {
        const int tab = int(line.indexOf(QLatin1Char('\t')));
        addItem(tab < 0 ? line : line.left(tab), tab < 0 ? line : line.mid(tab + 1));
    }
    m_showing = false;
    showField();
}

void TwwDBComboBox::showField()
{
    m_showing = true;
    const QString v = Field() ? Field()->AsString() : QString();
    // findData() gives -1 for a value that is not in the list, which leaves the box without a
    // selection and the field untouched.
    setCurrentIndex(findData(v));
    m_showing = false;
}

void TwwDBComboBox::picked(int index)
{
    if (m_showing || index < 0)
        return;
    if (m_readOnly || !Field() || !m_link->Edit()) {
        // Qt has already switched to the picked entry, so the field's value must be shown again
        // when the change is not allowed.
        showField();
        return;
    }
    // The value is taken by the picked index, not from the current selection, which Edit() may
    // have set back by showing the record.
    Field()->SetAsString(itemData(index).toString());
}

// --- TwwDBDateTimePicker -----------------------------------------------------------------------
TwwDBDateTimePicker::TwwDBDateTimePicker(QWidget *parent) : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // An empty field shows as the minimum; that shows as an empty text, not as a date.
    setSpecialValueText(QStringLiteral(" "));
    m_link->Control = this;
    m_link->OnDataChange = [this](QObject *) { showField(); };
    m_link->OnActiveChange = [this](QObject *) { showField(); };
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &TwwDBDateTimePicker::changed);
    HookMouseDown(this, this);
}

void TwwDBDateTimePicker::showField()
{
    // dateTimeChanged also fires for setDateTime(); without the flag, merely showing a record
    // would put it into edit state through changed().
    m_showing = true;
    if (Field() && !Field()->IsNull())
        setDateTime(DateTimeToQDateTime(Field()->AsDateTime()));
    else
        setDateTime(minimumDateTime());
    m_showing = false;
}

void TwwDBDateTimePicker::changed(const QDateTime &value)
{
    if (m_showing || !Field())
        return;
    if (isReadOnly() || !m_link->Edit()) {
        showField();
        return;
    }
    // Writes the signal's argument rather than the control's content. It is stored as days since
    // 30 Dec 1899, so noon on 31 Dec 1899 becomes 1.5.
    Field()->SetAsDateTime(QDateTimeToDateTime(value));
}

// --- TDBCheckBox -------------------------------------------------------------------------------
TDBCheckBox::TDBCheckBox(QWidget *parent) : QCheckBox(parent)
{
    m_link->Control = this;
    m_link->OnDataChange = [this](QObject *) { showField(); };
    m_link->OnActiveChange = [this](QObject *) { showField(); };
    HookMouseDown(this, this);
}

void TDBCheckBox::SetValueChecked(const QString &v)
{
    m_valueChecked = v;
    showField();
}

void TDBCheckBox::SetValueUnchecked(const QString &v)
{
    m_valueUnchecked = v;
    showField();
}

namespace {
// The values of a check state are a list split at semicolons and compared without regard to case.
// With "Yes;Y" as the checked list, a field text of "y" shows as checked, while checking the box
// writes "Yes", the first entry.
bool inList(const QString &list, const QString &value)
{
    for (const QString &item : list.split(QLatin1Char(';')))
        if (item.compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
QString firstValue(const QString &list)
{
    return list.section(QLatin1Char(';'), 0, 0);
}
} // namespace

// The order matters: null comes before any value, a Boolean field ignores the value lists, and the
// checked list is searched before the unchecked one. Null and unknown texts show as the grey state
// if the box has three states, else as unchecked.
Qt::CheckState TDBCheckBox::StateOfField() const
{
    TField *f = Field();
    if (!f || f->IsNull())
        return isTristate() ? Qt::PartiallyChecked : Qt::Unchecked;
    if (f->DataType() == ftBoolean)
        return f->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    const QString text = f->Text();
    if (inList(m_valueChecked, text))
        return Qt::Checked;
    if (inList(m_valueUnchecked, text))
        return Qt::Unchecked;
    return isTristate() ? Qt::PartiallyChecked : Qt::Unchecked;
}

void TDBCheckBox::showField()
{
    m_showing = true;
    setCheckState(StateOfField());
    m_showing = false;
}

void TDBCheckBox::checkStateSet()
{
    QCheckBox::checkStateSet();
}

void TDBCheckBox::nextCheckState()
{
    // The click goes through the platform's toggle, which decides the state.
    // A value the field refuses is told to the user here: nothing may pass
    // an exception through Qt's event handling.
    try {
        Toggle();
    } catch (const std::exception &e) {
        // WriteState() sets the box before it writes the field, so after a refusal the box must be
        // put back to what the field holds.
        showField();
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
}

void TDBCheckBox::Toggle()
{
    if (m_readOnly)
        return;
    // Three states run unchecked, grey, checked, unchecked; two states just alternate. A grey box
    // becomes checked in either mode.
    Qt::CheckState next = Qt::Checked;
    switch (checkState()) {
    case Qt::Unchecked: next = isTristate() ? Qt::PartiallyChecked : Qt::Checked; break;
    case Qt::Checked: next = Qt::Unchecked; break;
    case Qt::PartiallyChecked: next = Qt::Checked; break;
    }
    WriteState(next);
}

void TDBCheckBox::WriteState(Qt::CheckState state)
{
    TField *f = Field();
    if (f && DataSourceValue() && DataSourceValue()->DataSet()) {
        // When the record cannot be edited, box and field both stay as they were. The box is set
        // only after Edit(), which may show the old value again.
        if (!m_link->Edit())
            return;
        m_showing = true;
        setCheckState(state);
        m_showing = false;
        // The grey state is stored as null, matching how StateOfField() reads it.
        if (state == Qt::PartiallyChecked)
            f->Clear();
        else if (f->DataType() == ftBoolean)
            f->SetAsBoolean(state == Qt::Checked);
        else
            f->SetText(firstValue(state == Qt::Checked ? m_valueChecked : m_valueUnchecked));
        return;
    }
    // Without a field and data set the control works as a plain check box that keeps its own
    // state.
    m_showing = true;
    setCheckState(state);
    m_showing = false;
}

// --- TDBRadioGroup -----------------------------------------------------------------------------
TDBRadioGroup::TDBRadioGroup(QWidget *parent) : QGroupBox(parent)
{
    setProperty("vclClassName", QStringLiteral("TDBRadioGroup"));
    new QVBoxLayout(this);
    m_link->Control = this;
    m_link->OnDataChange = [this](QObject *) { showField(); };
    m_link->OnActiveChange = [this](QObject *) { showField(); };
    HookMouseDown(this, this);
}

void TDBRadioGroup::SetItems(const QStringList &items)
{
    // Deleting the old buttons also takes them out of the layout and ends their connections, so no
    // click with an outdated index can arrive.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        layout()->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this, i] { ClickItem(i); });
        m_buttons.append(b);
    }
    showField();
}

void TDBRadioGroup::SetValues(const QStringList &values)
{
    m_values = values;
    showField();
}

// Reads the buttons, not the field; -1 means that none is checked, as when the field's value
// matches no item.
int TDBRadioGroup::ItemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return i;
    return -1;
}

void TDBRadioGroup::showField()
{
    m_showing = true;
    const QString v = Field() ? Field()->Text() : QString();
    // Values belong to items by position. Without values the captions themselves are stored; with
    // items "Low", "High" and values "1", "2", a field text of "2" checks "High".
    const QStringList &values = m_values.isEmpty() ? m_items : m_values;
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // off while the state is set. Otherwise a value that matches no item would leave the
        // previous button checked.
        m_buttons[i]->setAutoExclusive(false);
        m_buttons[i]->setChecked(i < values.size() && values[i].compare(v, Qt::CaseInsensitive) == 0);
        m_buttons[i]->setAutoExclusive(true);
    }
    m_showing = false;
}

void TDBRadioGroup::ClickItem(int index)
{
    if (m_showing)
        return;
    const QStringList &values = m_values.isEmpty() ? m_items : m_values;
    // An item beyond the end of the value list has nothing to store, so its click is undone like
    // one on a read-only group. Edit() stands last, so the record enters edit state only when a
    // value can be written.
    if (m_readOnly || !Field() || index < 0 || index >= values.size() || !m_link->Edit()) {
        showField();
        return;
    }
    Field()->SetText(values[index]);
}
