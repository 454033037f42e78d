#pragma once
// Data-aware controls of the class library and the grid pack on Qt: edits,
// a memo, combo boxes, a date-time picker, a check box and a radio group,
// each bound to one field of a data source through a field data link.
//
// What the framework reads of a control without knowing its class is
// published as Qt properties under the platform's names: "DataSource"
// (a QObject *), "DataField", "ReadOnly" and "Color" (a BGR colour number).
// The mouse-down event, the popup menu and the colours of the controls live
// in small helpers below, shared by every control.
#include "platform/data/DB.h"

#include "platform/vcl/Colors.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QRadioButton;

// --- colours ------------------------------------------------------------------------------
// TColor and its constants: platform/vcl/Colors.h.

// The brush and font colour that cell-drawing handlers set.
struct TBrush
{
    TColor Color = clWindow;
};
struct TFont
{
    TColor Color = clWindowText;
    bool Bold = false;
};

// --- mouse and keyboard ----------------------------------------------------------------------
enum TMouseButton { mbLeft, mbRight, mbMiddle };
// The shift state as a set of bits.
enum TShiftStateBit : int {
    ssShift = 0x1,
    ssAlt = 0x2,
    ssCtrl = 0x4,
    ssLeft = 0x8,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40
};
using TShiftState = int;
using TMouseEvent = std::function<void(QObject *sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(QObject *sender, int &key, TShiftState shift)>;
// The shift state of a Qt mouse event (buttons held and modifiers).
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool doubleClick);
// The platform's virtual key of a Qt key (letters, digits, the keys the framework asks for).
int VirtualKeyOf(int qtKey);
constexpr int VK_INSERT = 45;
constexpr int VK_ADD = 107;

// A control that offers the platform's OnMouseDown event.
class IMouseDownControl
{
public:
    virtual ~IMouseDownControl() = default;
    TMouseEvent OnMouseDown;
};
// Installs the mouse-press filter that calls a control's OnMouseDown.
void HookMouseDown(QWidget *control, IMouseDownControl *events);

// --- popup menus -----------------------------------------------------------------------------
// The platform's popup menu: a QMenu that knows the control it pops up for
// and tells its OnPopup handler before it shows.
class TPopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget *parent = nullptr);
    QObject *PopupComponent() const { return m_popupComponent; }
    void SetPopupComponent(QObject *component) { m_popupComponent = component; }
    // The items in order.
    QList<QAction *> Items() const { return actions(); }
    // Prepares the menu for a control without showing it (PopupComponent, OnPopup).
    void PreparePopup(QObject *component);
    // Prepares and shows it at a screen position.
    void Popup(QObject *component, const QPoint &globalPos);

    std::function<void(QObject *sender)> OnPopup;

private:
    QPointer<QObject> m_popupComponent;
};
// The popup menu of a control (its "PopupMenu" property), nullptr when none.
TPopupMenu *PopupMenuOf(const QWidget *control);
// Gives the control its popup menu (nullptr takes it away); a right click shows it.
void SetPopupMenu(QWidget *control, TPopupMenu *menu);

// --- the component's owner -----------------------------------------------------------------
// The component that owns a component as the platform counts it: the dynamic
// property "Owner" when set, else the nearest ancestor that is a window (the
// form holds every control laid out in it), else the parent.
QObject *ComponentOwner(const QObject *component);
// The components whose owner is `owner`, in the order of Qt's object tree.
QList<QObject *> OwnedComponents(QObject *owner);

// --- the data controls -----------------------------------------------------------------------
// The field link and mouse event every data control carries.
class TDBControlBase : public IMouseDownControl
{
public:
    TDBControlBase();
    virtual ~TDBControlBase();
    TFieldDataLink &DataLink() { return *m_link; }
    const TFieldDataLink &DataLink() const { return *m_link; }
    TDataSource *DataSourceValue() const { return m_link->DataSource(); }
    TField *Field() const { return m_link->Field(); }

    // What the published properties DataSource, DataField and Color read and write.
    QObject *dataSourceObject() const { return DataSourceValue(); }
    void setDataSourceObject(QObject *source);
    QString dataField() const { return m_link->FieldName(); }
    void setDataField(const QString &name) { m_link->SetFieldName(name); }
    int color() const { return m_color; }
    // Keeps the colour and paints the base of the link's Control with it.
    void setColor(int c);

protected:
    std::unique_ptr<TFieldDataLink> m_link;
    int m_color = clWindow;
};

// A data edit of the class library (TDBEdit); the grid pack's TwwDBEdit derives from it.
class TDBEdit : public QLineEdit, public TDBControlBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject WRITE setDataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool ReadOnly READ readOnlyValue WRITE setReadOnlyValue)
    Q_PROPERTY(int Color READ color WRITE setColor)
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    bool readOnlyValue() const { return m_readOnly; }
    void setReadOnlyValue(bool v);
    // Writes the typed text into the field (throws what the field throws).
    void UpdateRecord();
    bool Modified() const { return m_link->Modified(); }
    void SetModified(bool v);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showField();
    bool m_readOnly = false;
    bool m_typing = false;
};

class TwwDBEdit : public TDBEdit
{
    Q_OBJECT
public:
    explicit TwwDBEdit(QWidget *parent = nullptr) : TDBEdit(parent) {}
};

// A data memo (TDBMemo): the whole text of a memo or string field.
class TDBMemo : public QPlainTextEdit, public TDBControlBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject WRITE setDataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool ReadOnly READ readOnlyValue WRITE setReadOnlyValue)
    Q_PROPERTY(int Color READ color WRITE setColor)
public:
    explicit TDBMemo(QWidget *parent = nullptr);
    bool readOnlyValue() const { return isReadOnly(); }
    void setReadOnlyValue(bool v) { setReadOnly(v); }

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
    bool m_showing = false;
};

// The grid pack's data combo box: items "display text" or "display text<TAB>stored value".
class TwwDBComboBox : public QComboBox, public TDBControlBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject WRITE setDataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool ReadOnly READ readOnlyValue WRITE setReadOnlyValue)
    Q_PROPERTY(int Color READ color WRITE setColor)
public:
    explicit TwwDBComboBox(QWidget *parent = nullptr);
    bool readOnlyValue() const { return m_readOnly; }
    void setReadOnlyValue(bool v) { m_readOnly = v; }
    QStringList ItemList() const { return m_items; }
    void SetItemList(const QStringList &items);

private:
    void showField();
    void picked(int index);
    QStringList m_items;
    bool m_readOnly = false, m_showing = false;
};

// The grid pack's date-time picker on a date or date-time field.
class TwwDBDateTimePicker : public QDateTimeEdit, public TDBControlBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject WRITE setDataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool ReadOnly READ readOnlyValue WRITE setReadOnlyValue)
    Q_PROPERTY(int Color READ color WRITE setColor)
public:
    explicit TwwDBDateTimePicker(QWidget *parent = nullptr);
    bool readOnlyValue() const { return isReadOnly(); }
    void setReadOnlyValue(bool v) { setReadOnly(v); }

private:
    void showField();
    void changed(const QDateTime &value);
    bool m_showing = false;
};

// The class library's data check box. ValueChecked and ValueUnchecked are
// ";"-separated lists: the first value is written, every value is read as that state.
class TDBCheckBox : public QCheckBox, public TDBControlBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject WRITE setDataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool ReadOnly READ readOnlyValue WRITE setReadOnlyValue)
    Q_PROPERTY(int Color READ color WRITE setColor)
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    bool readOnlyValue() const { return m_readOnly; }
    void setReadOnlyValue(bool v) { m_readOnly = v; }
    bool AllowGrayed() const { return isTristate(); }
    void SetAllowGrayed(bool v) { setTristate(v); }
    QString ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &v);
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &v);
    // The state the field's value stands for.
    Qt::CheckState StateOfField() const;
    // Shows the field's value again.
    void RefreshState() { showField(); }

protected:
    // The platform's toggle: the next state is written to the field at once.
    virtual void Toggle();
    // Sets the state and writes it to the field (the dataset goes into edit state).
    void WriteState(Qt::CheckState state);
    void checkStateSet() override;
    void nextCheckState() override;
    void showField();
    bool m_showing = false;

private:
    QString m_valueChecked = QStringLiteral("True"), m_valueUnchecked = QStringLiteral("False");
    bool m_readOnly = false;
};

// The class library's data radio group: Items are the captions, Values the
// stored values (the captions themselves when Values is empty).
class TDBRadioGroup : public QGroupBox, public TDBControlBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject WRITE setDataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool ReadOnly READ readOnlyValue WRITE setReadOnlyValue)
    Q_PROPERTY(int Color READ color WRITE setColor)
public:
    explicit TDBRadioGroup(QWidget *parent = nullptr);
    bool readOnlyValue() const { return m_readOnly; }
    void setReadOnlyValue(bool v) { m_readOnly = v; }
    // The group keeps the colour only; its buttons stay as they are.
    void setColor(int c) { m_color = c; }
    QStringList Items() const { return m_items; }
    void SetItems(const QStringList &items);
    QStringList Values() const { return m_values; }
    void SetValues(const QStringList &values);
    int ItemIndex() const;
    // Picks an item as the user does (nothing while read-only).
    void ClickItem(int index);

private:
    void showField();
    QStringList m_items, m_values;
    QList<QRadioButton *> m_buttons;
    bool m_readOnly = false, m_showing = false;
};
