#pragma once
// The list of records of a dataset, one item per record: the documents
// attached to a record (one record per file, the file referenced by its path)
// and the user list of the rights window. The control builds the items,
// keeps the list's focus and the dataset's current record together, inserts
// records for files chosen in a dialog or dropped on it, deletes with a veto,
// shows an icon per file type and colours items by the state of their file.
// What a record means is the owner's business (kvcAddListControlItemProc).
#include "common/utlDBCtrls.h"
#include "common/utlStdDataLink.h"
#include "common/utlStdDropTarget.h"
#include "platform/data/DB.h"
#include "platform/vcl/ImgList.h"

#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <memory>

class QMenu;
class TkvcDBListControl;

using TListItem = QTreeWidgetItem;

enum TAddListControlItemProcContext {
    alcDBEnum = 0,
    alcDropFiles = 1,
    alcInsert = 2,
    alcUpdateLC = 3,
    alcUpdateDS = 4
};
enum TBeforeDeleteLCItemAction { bdiDelete = 0, bdiNone = 1, bdiMessage = 2 };

using TAddListControlItemProc = std::function<void(TListItem *a_lvi, TDataSet *a_ds,
                                                   TAddListControlItemProcContext a_context, QString &a_filename)>;
using TBeforeDeleteListControlItemProc =
    std::function<void(TListItem *a_lvi, TDataSet *a_ds, TBeforeDeleteLCItemAction &action, QString &msg)>;
using TkvcDBLCPrintProc = std::function<void(TListItem *a_lvi, TDataSet *a_ds)>;
using TLVSelectItemEvent = std::function<void(QObject *sender, TListItem *item, bool selected)>;

// The sub-items of an item (its texts after the caption, one per column).
int ListItemSubItemCount(const TListItem *item);
void ListItemAddSubItem(TListItem *item, const QString &text);
// Sets sub-item `index` (from 0), adding empty ones before it when missing.
void ListItemSetSubItem(TListItem *item, int index, const QString &text);
QString ListItemSubItem(const TListItem *item, int index);
void ListItemClearSubItems(TListItem *item);

// TkvcDBLCFlags: a set, in this bit order.
enum TkvcDBLCFlag : int {
    dblOpenFileDlgOnInsert = 1 << 0,
    dblDeleteOnDel = 1 << 1,
    dblOpenOnEnter = 1 << 2,
    dblPMenuInsert = 1 << 3,
    dblPMenuDelete = 1 << 4,
    dblPMenuOpen = 1 << 5,
    dblInsertItemOnInsert = 1 << 6,
    dblDisableInsertEmpty = 1 << 7,
    dblEnableUpdateLCDS = 1 << 8,
    dblEnableDataLink = 1 << 9,
    dblAcceptFiles = 1 << 10,
    dblUseGetText = 1 << 11,
};
using TkvcDBLCFlags = int;

// The list view styles, in the order the settings store keeps them.
enum TViewStyle { vsIcon = 0, vsSmallIcon = 1, vsList = 2, vsReport = 3 };
int ViewStyleToInteger(TViewStyle style);
TViewStyle IntegerToViewStyle(int value);

// What each item carries beside its texts.
struct TkvcLCDataExtra
{
    qint32 intKey = 0;
    QString strKey;
    QString fileName;
    quint8 fileState = 0; // the codes of GetPathKind
    bool fileStateKnown = false;
};

// One icon per file type for all lists of the program; image k of both
// lists is the icon of key k. Icons come from the desktop's MIME database.
class TkvcAssociatedIconsList : public QObject
{
    Q_OBJECT
public:
    explicit TkvcAssociatedIconsList(QObject *owner = nullptr);

    TImageList *LargeImages() const { return m_large; }
    void SetLargeImages(TImageList *images);
    TImageList *SmallImages() const { return m_small; }
    void SetSmallImages(TImageList *images);
    // Extensions whose icons the two lists already hold, in image order.
    QStringList defaultAssociations;

    // The image index of the file's type; 0 for an empty name, a name
    // without "." or without image lists; -1 when no icon is known.
    int GetIconIndex(const QString &fileName);

private:
    QPointer<TImageList> m_large, m_small;
    QStringList m_keys;
    bool m_defaultsCopied = false;
};

// The icon the desktop shows for a file of this name (by its type; the file
// need not exist).
QIcon FileTypeIcon(const QString &fileName);

// Opens a document with the desktop's handler for its type. Only a regular
// file (after following links) is a document; programs, scripts and
// launchers are never started, judged by their first bytes as well as by
// their names. False for them, for a missing file, and when the desktop has
// no program for the document (the user is told so, see OpenWithDesktop).
bool OpenDocumentFile(const QString &fileName);
// True for what OpenDocumentFile hands to the desktop: a regular file that
// is no program, script or launcher.
bool IsOpenableDocument(const QString &fileName);
// Opens a file the program wrote (a workbook, an exported document) with the
// desktop's handler; when the desktop has no program for it the user is told
// so, with the file's name and the folder it lies in, and False is answered.
bool OpenWithDesktop(const QString &fileName);

// The file-open dialog of the Insert command (multiple selection); tests
// install a handler that answers the chosen files (empty: cancelled).
using TOpenFilesDialogHandler = std::function<QStringList(QWidget *owner)>;
void SetOpenFilesDialogHandler(TOpenFilesDialogHandler handler);

class TkvcDBListControl : public QTreeWidget,
                          public IKvcEditableListControl,
                          public TkvcStdDropTargetEvents,
                          public TkvcStdDataLinkInterface
{
    Q_OBJECT
public:
    explicit TkvcDBListControl(QWidget *parent = nullptr);
    ~TkvcDBListControl() override;

    // --- properties -------------------------------------------------------------------
    TDataSet *kvcDataSet() const { return m_dataSet; }
    void SetkvcDataSet(TDataSet *dataSet);
    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *source);
    QString kvcKeyFieldName() const { return m_keyFieldName; }
    void SetkvcKeyFieldName(const QString &name);
    QString kvcCaptionFieldName() const { return m_captionFieldName; }
    void SetkvcCaptionFieldName(const QString &name);
    TkvcAssociatedIconsList *kvcAssociatedIcons() const { return m_icons; }
    void SetkvcAssociatedIcons(TkvcAssociatedIconsList *icons);
    TkvcDBLCFlags kvcFlags() const { return m_flags; }
    void SetkvcFlags(TkvcDBLCFlags flags);
    bool ShowFileExistence() const { return m_showFileExistence; }
    void SetShowFileExistence(bool show);
    TImageList *LargeImages() const { return m_largeImages; }
    void SetLargeImages(TImageList *images) { m_largeImages = images; }
    TImageList *SmallImages() const { return m_smallImages; }
    void SetSmallImages(TImageList *images) { m_smallImages = images; }
    TViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TViewStyle style);
    bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

    TAddListControlItemProc kvcAddListControlItemProc;
    TBeforeDeleteListControlItemProc kvcBeforeDeleteListControlItemProc;
    TLVSelectItemEvent kvcOnFocus;
    TkvcDBLCPrintProc kvcOnPrint, kvcOnEmail;
    TNotifyEvent OnDblClick;

    // Ends the set-up of the properties (the platform's Loaded): binds the
    // fields, builds the list, gives it the shared popup menu and lets it
    // take drops.
    void Loaded();
    bool IsLoading() const { return m_loading; }

    // --- operations -------------------------------------------------------------------
    void BindFields();
    void RefreshItems();
    TListItem *SyncToCurrentRecord();
    void InsertFilesFromDialog();
    void InsertItems();
    void DeleteFocusedItem();
    void OpenFocusedItem();
    void PrintFocusedItem();
    void EmailFocusedItem();
    // The drop of files from the file manager: one record and item per file.
    void DropFiles(const QStringList &files);

    TListItem *FocusedItem() const { return currentItem(); }
    static TkvcLCDataExtra *ItemData(TListItem *item);
    // The item's foreground colour by its file state (BGR); -1 for the normal colour.
    static int FileStateColor(quint8 state);

    // --- IKvcEditableListControl -------------------------------------------------------
    TDataSource *GetDataSource() override { return m_dataSource; }
    void SetEditable(bool editable) override;
    bool GetEditable() override { return m_editable; }
    bool RefreshControl() override { return true; }
    TField *GetField() override { return nullptr; }
    quint8 GetKind() override { return 7; }
    void SetEditableFields(bool editable, const QStringList &, const QStringList &) override { SetEditable(editable); }

    // The shared popup menu of all lists (created on first use).
    static QMenu *SharedListPopupMenu();
    // Shows or hides and enables the menu's entries for this list (before it pops up).
    void PrepareSharedPopupMenu(QMenu *menu);

protected:
    // TkvcStdDataLinkInterface
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override {}
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void UpdateData() override {}
    void FocusControl(TField **) override {}
    void DataEvent(TDataEvent, qintptr, bool &) override {}

    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool acceptsInput() const;
    bool acceptsFileDrops() const;
    bool dataSetTakesDrops() const;
    void updateAcceptDrops();
    TListItem *addItem();
    void setItemKeysFromRecord(TListItem *item, bool integerCaption, const QString &integerCaptionText);
    void callHandler(TListItem *item, TAddListControlItemProcContext context, QString &fileName);
    void UpdateItem(TListItem *item);
    void SetItemFile(TListItem *item, const QString &fileName);
    void SetItemIcon(TListItem *item, const QString &fileName);
    void applyFileState(TListItem *item);
    QString GetFieldCaption(TField *field) const;
    bool locateItemRecord(TListItem *item);
    void onCurrentItemChanged(TListItem *current, TListItem *previous);
    void onItemChanged(TListItem *item, int column);
    void removeItem(TListItem *item);
    // Cancels the record an item was inserted for and removes the item.
    void dropInsertedItem(TListItem *item);
    static QString fileFailure(const QString &file, const QString &reason);
    void reportFailedFiles(const QStringList &failed);

    QPointer<TDataSet> m_dataSet;
    QPointer<TDataSource> m_dataSource;
    QString m_keyFieldName, m_captionFieldName;
    QPointer<TkvcAssociatedIconsList> m_icons;
    QPointer<TImageList> m_largeImages, m_smallImages;
    TkvcDBLCFlags m_flags = 0;
    bool m_showFileExistence = false;
    TViewStyle m_viewStyle = vsReport;
    QPointer<TField> m_keyField, m_captionField;
    bool m_updating = false;
    bool m_editable = true;
    bool m_loading = true;
    std::unique_ptr<TkvcStdDataLink> m_dataLink;
    bool m_fileDrag = false;
};
