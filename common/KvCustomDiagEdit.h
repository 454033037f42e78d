#pragma once
// An edit with a drop-down keypad for short texts of digits and symbols (the
// dimensions of a joint sketch), and its data-aware form. The keypad writes
// Unicode text; texts of older databases, written in the codes of a symbol
// font, are read through SymbolCodesToUnicode.
#include "common/utlDBCtrls.h"
#include "platform/data/DB.h"

#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <memory>

class QAction;
class QToolButton;
class TKvDiagEdit;

// The Unicode character of a code of the old symbol font (the code itself
// as a Latin-1 character when it has no symbol of its own).
QChar SymbolCodeToUnicode(uchar code);
QString SymbolCodesToUnicode(const QString &text);

// The font of the edit and its keypad at a point size: the symbol font
// family, plain, in the window text colour (characters the family lacks
// come from the system's fallback fonts).
QFont SymbolFont(int size);
extern const char *const SymbolFontFamily;
// The drop-down button's picture (the resource "KVCEDITBMP").
QIcon DiagEditButtonIcon();

class TPopupDiag : public QFrame
{
    Q_OBJECT
public:
    explicit TPopupDiag(TKvDiagEdit *owner);
    QString Value() const { return m_value; }
    void SetValue(const QVariant &value);
    // The keypad's buttons, in the order they are made.
    QList<QToolButton *> Buttons() const { return m_buttons; }
    void DiagButtonClick(QToolButton *button);
    // Scales the keypad from 96 pixels per inch to the screen's; its font
    // stays the symbol font at size 10.
    void ScaleToPixelsPerInch(int pixelsPerInch);

private:
    TKvDiagEdit *m_owner;
    QString m_value;
    QList<QToolButton *> m_buttons;
};

class TKvDiagEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TKvDiagEdit(QWidget *parent = nullptr);
    int SizeFont() const { return m_sizeFont; }
    void SetSizeFont(int size);
    bool ShowBord() const { return m_showBord; }
    void SetShowBord(bool v);
    TPopupDiag *Popup() const { return m_popup; }
    // The drop-down button in the edit.
    QAction *DropDownButton() const { return m_dropDownAction; }
    void DropDown();

signals:
    void Change();

protected:
    friend class TPopupDiag;
    // A keypad button changed the text.
    virtual void PopupChange();

private:
    TPopupDiag *m_popup;
    QAction *m_dropDownAction = nullptr;
    int m_sizeFont = 10;
    bool m_showBord = true;
};

class TKvDBDiagEdit : public TKvDiagEdit, public IKvcEditableControl
{
    Q_OBJECT
public:
    explicit TKvDBDiagEdit(QWidget *parent = nullptr);
    ~TKvDBDiagEdit() override;
    TDataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &name);
    bool ReadOnlyValue() const { return m_readOnly; }
    void SetReadOnlyValue(bool v);
    bool IsDiagEditable() const;

    TDataSource *GetDataSource() override { return m_link->DataSource(); }
    void SetEditable(bool editable) override;
    bool GetEditable() override { return IsDiagEditable(); }
    bool RefreshControl() override { return true; }
    TField *GetField() override { return m_link->Field(); }
    quint8 GetKind() override { return 1; }

protected:
    void PopupChange() override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dataChange();
    void updateData();
    void updateReadOnly();
    std::unique_ptr<TFieldDataLink> m_link;
    bool m_editable = true;
    bool m_readOnly = false;
    bool m_guard = false;
};
