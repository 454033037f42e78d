#pragma once
// The framework's lookup control for foreign keys: an edit that shows the
// chosen row of a lookup table and opens a modal search dialog (search
// field, grid, OK and Cancel) to choose another row, one or several.
#include "common/utlDBCtrls.h"
#include "platform/data/DB.h"
#include "platform/widgets/DBGrids.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TwwDBGrid;
class TkvcLookupCDlg;

enum TkvcLookupCDlgOption : int {
    lcdRefreshIf = 1 << 0,
    lcdRefreshAlways = 1 << 1,
    lcdReadOnly = 1 << 2,
    lcdMultiselect = 1 << 3,
    lcdSelectOnClick = 1 << 4,
    lcdList = 1 << 5,
    lcdHideFirstColumn = 1 << 6,
    lcdTableAliasUsed = 1 << 7,
    lcdSortByOrigin = 1 << 8,
    lcdUseSecondQuery = 1 << 9,
    lcdDisableSortChange = 1 << 10,
    lcdDisableColumnClickAction = 1 << 11,
    lcdGetTextOnInit = 1 << 12,
    lcdDisableScrollOnKeys = 1 << 13,
    lcdEnableEdit = 1 << 14,
    lcdEnableInsertToLookupTable = 1 << 15,
    lcdDisableInsertToLookupTable = 1 << 16,
    lcdWhereAsString = 1 << 17
};
using TkvcLookupCDlgOptions = int;

enum TkvcBeforeLookupAction { bldContinue, bldDoNotOpen, bldMessageBox };
using TkvcBeforeLookupDropDown = std::function<void(TkvcLookupCDlg *, TkvcBeforeLookupAction &, QString &)>;
using TkvcAfterLookupCloseUp = std::function<void(TkvcLookupCDlg *)>;
using TAfterScrollTkvcLoookupCDlgDS = std::function<void(TkvcLookupCDlg *, TDataSet *, bool &)>;
enum TkvcModifyLookupContext { mlcInitialize, mlcDropDown, mlcCloseDlg };
using TkvcModifyLookupQuery = std::function<void(TkvcLookupCDlg *, TDataSet *, TkvcModifyLookupContext)>;
using TkvcOnNotFoundLookupEvent = std::function<void(TkvcLookupCDlg *, const QString &lookupValue, QString &text)>;

// Marks a lookup query as changed: every later drop-down of a lookup with
// lcdRefreshIf on it re-queries it. A freed dataset leaves the list.
void MarkLookupQueryChanged(TDataSet *query);
bool IsLookupQueryChanged(TDataSet *dataSet);

// The sort column of a field's Origin ("kv.qs_mat"."name" and the like).
QString SortColumnFromOrigin(const QString &origin, const QString &fieldName, bool tableAliasUsed);
// The SQL with its ORDER BY replaced by the column (and " DESC").
QString SqlWithOrderBy(const QString &sql, const QString &column, bool descending);
// The SQL with one more condition, joined by AND to a WHERE it has, and put
// before its ORDER BY.
QString SqlWithCondition(const QString &sql, const QString &condition);

// The search dialog shown while the control drops down.
class TkvcLookupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TkvcLookupDialog(QWidget *parent = nullptr);
    QLineEdit *SearchField() const { return m_search; }
    TwwDBGrid *Grid() const { return m_grid; }
    QPushButton *OKButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }
    // The label before the search field and the label that names the sort.
    QLabel *SearchCharsLabel() const { return m_searchChars; }
    QLabel *SearchByLabel() const { return m_searchBy; }
    // The search-by label stands next to the search field; shifted, it moves
    // right by half the field's width, up to the search label's top.
    void SetSearchByShifted(bool shifted);
    // OK and Cancel with pictures.
    void SetBitmapButtons(bool bitmaps);
    bool BitmapButtons() const { return m_bitmapButtons; }
    // The field the search field searches.
    QString SearchFieldName;
    // Positions the grid's dataset on the first row that starts with the text.
    void Search(const QString &text);

    // Where a subclass adds its own panel (below the grid).
    class QVBoxLayout *MainLayout() const { return m_layout; }
    // The panel for the window's own buttons (hidden until it holds some).
    QWidget *UserButtonPanel() const { return m_userPanel; }
    // Called after the dialog has laid itself out, before it is shown.
    std::function<void()> AfterLayout;
    // While browsing only: Enter chooses nothing.
    bool SwallowEnter = false;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeSearchByLabel();
    void fitWidthToColumns();
    class QVBoxLayout *m_layout;
    QLabel *m_searchChars;
    QLabel *m_searchBy;
    bool m_searchByShifted = false;
    bool m_bitmapButtons = false;
    QWidget *m_userPanel;
    QLineEdit *m_search;
    TwwDBGrid *m_grid;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

class TkvcLookupCDlg : public QWidget, public IKvcEditableControl
{
    Q_OBJECT
public:
    explicit TkvcLookupCDlg(QWidget *parent = nullptr);
    ~TkvcLookupCDlg() override;

    // --- the lookup --------------------------------------------------------------------
    TDataSet *LookupTable() const { return m_lookupTable; }
    void SetLookupTable(TDataSet *table) { m_lookupTable = table; }
    QString LookupField;
    // The dialog's columns in the grid pack's format (field TAB width TAB title).
    QStringList Selected;
    QString Caption;
    TDataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TDataSource *source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &name) { m_link->SetFieldName(name); }
    // The value of the lookup field chosen (unbound use) and the text shown.
    QString LookupValue() const { return m_lookupValue; }
    void SetLookupValue(const QString &value);
    QString Text() const;

    TkvcLookupCDlgOptions kvcOptions() const { return m_options; }
    virtual void SetkvcOptions(TkvcLookupCDlgOptions options);
    bool kvcReadOnly() const { return m_options & lcdReadOnly; }
    void SetkvcReadOnly(bool v);
    // A query the dialog shows instead of the lookup table.
    QPointer<TDataSet> kvcSecondLookupQuery;
    // The column of the lookup query that the refresh field's value filters.
    QString kvcParamFieldName;
    QPointer<TField> kvcRefreshField;
    TkvcModifyLookupQuery kvcModifyLookupQuery;
    TkvcOnNotFoundLookupEvent kvcOnNotFoundLookupEvent;
    int kvcRowHeightPercent = 100;
    TCalcCellColorsEvent kvcOnCalcCellColors;
    QString kvcSortField;
    bool kvcSortDesc = false;
    QString kvcSortText;
    QPointer<QLineEdit> kvcListEdit;
    // The grid pack's bitmapped OK and Cancel buttons in the dialog.
    bool UseBitmapButtons = false;
    // Whether the clear key (Delete, where the control passes it on) may
    // empty the value; SetEditable and kvcReadOnly set it to IsLookupEditable.
    bool AllowClearKey() const { return m_allowClearKey; }
    void SetAllowClearKey(bool allow) { m_allowClearKey = allow; }
    TkvcBeforeLookupDropDown kvcBeforeLookupDropDown;
    TkvcAfterLookupCloseUp kvcAfterLookupCloseUp;
    TAfterScrollTkvcLoookupCDlgDS kvcAfterScrollDS;
    // The window's own handlers, run after the control's.
    std::function<void(TkvcLookupCDlg *, TkvcLookupDialog *)> OnInitDialog, OnCloseDialog;

    // After the window has set the control up: remembers the lookup table
    // and shows the bound value's text.
    void Loaded();
    void RefreshLookupText();
    // The lookup table the control was set up with (LookupTable differs
    // from it while the dialog works on a second query).
    TDataSet *FirstLookupTable() const { return m_firstLookupTable; }

    bool IsLookupEditable() const;
    bool IsInsertToLookupTableAllowed() const;
    // Shows the dialog (Enter and the button do the same).
    void DropDown();
    // The dialog while it is shown (nullptr otherwise).
    TkvcLookupDialog *Dialog() const { return m_dialog; }
    // The sort state of the title clicks: 0 none, 1 ascending, 2 descending.
    int SortState() const { return m_sortState; }
    QString SortedField() const { return m_lastSortField; }
    QStringList SelectedKeys() const { return m_selectedKeys; }
    // The insert and save buttons of the open dialog (nullptr without).
    QPushButton *InsertButton() const { return m_insertButton; }
    QPushButton *SaveButton() const { return m_saveButton; }

    // IKvcEditableControl
    TDataSource *GetDataSource() override;
    void SetEditable(bool editable) override;
    bool GetEditable() override { return m_editable; }
    bool RefreshControl() override;
    TField *GetField() override;
    quint8 GetKind() override { return 1; }

protected:
    friend class TkvcImageLookupCDlg;
    virtual void InitLookupDialog(TkvcLookupDialog *dialog);
    virtual void CloseLookupDialog(TkvcLookupDialog *dialog);
    virtual void LayoutLookupDialog();
    virtual void ActivateLookupDialog();
    virtual void LookupTitleButtonClick(const QString &fieldName);
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showValue();
    bool literalFilter() const;
    void prepareLookupQuery(const QString &value);
    void switchToSecondQuery(bool requeried);
    void addRefreshFieldCondition(TDataSet *clone);
    void restoreFirstQuery();
    void copyLookupDisplayFormats();
    void closeDropDown();
    void updateSaveButton();
    void chainAfterScroll();
    void postPendingAndAccept();
    void collectSelectedKeys(TkvcLookupDialog *dialog);
    void setListEditText(const QString &text);
    void applyInitialLookupSort();
    void sortLookupByField(TField *field);
    void locateLookupValue(const QString &value);
    void stepLookup(bool down);
    void notifyCloseUp();
    QString firstColumnField(int index = 0) const;
    void writeMultiSelection(TkvcLookupDialog *dialog);
    void showSortInDialog();
    void setLookupButtonGlyph(QPushButton *button, int imageIndex);
    void clearValue();

    std::unique_ptr<TFieldDataLink> m_link;
    QPointer<TDataSet> m_lookupTable;
    QPointer<TDataSet> m_firstLookupTable;
    QPointer<TDataSource> m_dialogSource;
    QPointer<QPushButton> m_insertButton, m_saveButton;
    TDataSetNotifyEvent m_savedAfterScroll;
    bool m_afterScrollChained = false;
    bool m_hooksInstalled = false;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QPointer<TkvcLookupDialog> m_dialog;
    TkvcLookupCDlgOptions m_options = lcdRefreshIf;
    QString m_lookupValue;
    QString m_startValue;
    QStringList m_selectedKeys;
    QString m_lastSortField;
    int m_sortState = 0;
    bool m_sorting = false;
    bool m_editable = false;
    bool m_allowClearKey = false;
};

// The grid pack's text before the sorted field's name ("Search by").
QString LookupSearchByText();
