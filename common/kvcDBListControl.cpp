/*
 * Implements a tree-based list whose items stand for the records of a dataset, and for the
 * document files those records name. An item carries its record's key, and that key links both
 * directions: moving in the list locates the record, and scrolling the dataset finds or adds the
 * item. The owner's kvcAddListControlItemProc fills items and writes records, told by a context
 * value which of the two is wanted. m_updating is the shared guard: while it is set, the list's
 * own changes are not taken for user input. Setters called before Loaded only store values; Loaded
 * applies the flag rules, creates the data link and fills the list.
 */
#include "kvcDBListControl.h"

#include "common/utlDropFiles.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlStdDB.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/MessageBoxService.h"
#include "platform/win/Shell.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QScopeGuard>
#include <QScopedValueRollback>

// --- items ---------------------------------------------------------------------------------

namespace {

// An item of the list with the record data it carries; the tree owns it.
class TkvcLCItem : public QTreeWidgetItem
{
public:
    // UserType marks the item as one of this class, so that ItemData and onItemChanged can check
    // the type before they cast.
    TkvcLCItem() : QTreeWidgetItem(QTreeWidgetItem::UserType) {}
    TkvcLCDataExtra extra;
    QString caption; // the caption as last set or seen, to tell edits apart
    // Position in the image lists, or -1 while there is none; SetViewStyle uses it to fetch the
    // icon again in the other size.
    int imageIndex = -1;
};

// A function-local static is built on first use, so the handler can be set or asked for at any
// time during start-up.
TOpenFilesDialogHandler &openFilesHandler()
{
    static TOpenFilesDialogHandler handler;
    return handler;
}

// Strips outer blanks and then one pair of quotes, so that a name pasted as "C:/a b.pdf" with its
// quotes becomes C:/a b.pdf. Blanks inside the quotes stay.
QString normalisedFileName(QString name)
{
    name = name.trimmed();
    // The size check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

} // namespace

// The number of sub items is kept as data of column 0, because a tree item does not tell a column
// never set from one set to an empty text. An item without that data, or a null item, counts as 0.
int ListItemSubItemCount(const TListItem *item)
{
    return item ? item->data(0, Qt::UserRole + 7).toInt() : 0;
}

// Sub items are counted from 0 but column 0 holds the caption, so sub item n stands in column n +
// 1. With two sub items present, the new one goes to column 3 and the count becomes 3.
void ListItemAddSubItem(TListItem *item, const QString &text)
{
    if (!item)
        return;
    const int count = ListItemSubItemCount(item);
    item->setText(count + 1, text);
    item->setData(0, Qt::UserRole + 7, count + 1);
}

// Fills the gap with empty sub items first. Setting index 3 on an item that has one sub item adds
// 1, 2 and 3 as empty texts and then writes column 4.
void ListItemSetSubItem(TListItem *item, int index, const QString &text)
{
    if (!item || index < 0)
        return;
    while (ListItemSubItemCount(item) <= index)
        ListItemAddSubItem(item, QString());
    item->setText(index + 1, text);
}

// An index outside the counted sub items gives an empty string, even if that column holds a text
// set by other means.
QString ListItemSubItem(const TListItem *item, int index)
{
    if (!item || index < 0 || index >= ListItemSubItemCount(item))
        return QString();
    return item->text(index + 1);
}

void ListItemClearSubItems(TListItem *item)
{
    if (!item)
        return;
    // The count must still be the old one while the columns are emptied; it is reset to 0 only
    // after the loop.
    for (int i = 1; i <= ListItemSubItemCount(item); ++i)
        item->setText(i, QString());
    item->setData(0, Qt::UserRole + 7, 0);
}

int ViewStyleToInteger(TViewStyle style)
{
    return int(style);
}

// Values outside 0 to 3 fall back to vsIcon, so 7 or -1 still gives a usable style.
TViewStyle IntegerToViewStyle(int value)
{
    return value >= 0 && value <= 3 ? TViewStyle(value) : vsIcon;
}

void SetOpenFilesDialogHandler(TOpenFilesDialogHandler handler)
{
    openFilesHandler() = std::move(handler);
}

// --- icons ---------------------------------------------------------------------------------

QIcon FileTypeIcon(const QString &fileName)
{
    // Static, so that the MIME database is set up once and not for each icon.
    static QMimeDatabase db;
    const QFileInfo info(fileName);
    // For an existing file the database may look at the contents as well; for a missing one only
    // the extension can tell the type.
    const QMimeType type =
        info.exists() ? db.mimeTypeForFile(info) : db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // Falls back in steps: the exact type's theme icon, the generic one of its family, then the
    // plain file or folder icon of the platform. The last step matters where no icon theme is
    // installed.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) {
        static QFileIconProvider provider;
        icon = provider.icon(info.exists() && info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    return icon;
}

TkvcAssociatedIconsList::TkvcAssociatedIconsList(QObject *owner) : QObject(owner) {}

// The list size is forced to 32 by 32 here and to 16 by 16 for the small images. Null takes the
// list away.
void TkvcAssociatedIconsList::SetLargeImages(TImageList *images)
{
    m_large = images;
    if (images)
        images->Width = images->Height = 32;
}

void TkvcAssociatedIconsList::SetSmallImages(TImageList *images)
{
    m_small = images;
    if (images)
        images->Width = images->Height = 16;
}

// Returns the image index for a file name, adding an icon the first time a key is met. 0 is the
// answer for an empty name, a name without a dot or when no image list is set; -1 means that no
// icon was found. For "Report.PDF" the key is "t.pdf", which later PDF files find again.
int TkvcAssociatedIconsList::GetIconIndex(const QString &fileName)
{
    if (fileName.isEmpty() || (!m_large && !m_small))
        return 0;
    // The default types take the first places in m_keys. A known key's position is returned as its
    // image index, so the image lists must hold the default images in this same order before
    // others are added.
    if (!m_defaultsCopied) {
        m_defaultsCopied = true;
        for (const QString &ext : defaultAssociations)
            m_keys << QStringLiteral("t.") + ext;
    }
    const QString name = normalisedFileName(fileName);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    const QString ext = name.mid(dot + 1);
    // Every program keeps its own icon; other files share the icon of their type.
    const bool program = ext == QLatin1String("exe");
    // A program is keyed by its whole name, a type by the prefix "t." and its extension in lower
    // case, the same form as the defaults above.
    const QString key = program ? name : QStringLiteral("t.") + ext.toLower();
    const int known = m_keys.indexOf(key);
    if (known >= 0)
        return known;
    QIcon icon;
    if (program) {
        // A program's icon needs the file itself, so a missing one or one on a network path gives
        // -1. No key is stored then, and the next call tries again.
        const QFileInfo info(name);
        if (!info.exists() || name.startsWith(QLatin1String("//")) || name.startsWith(QLatin1String("\\\\")))
            return -1;
        icon = FileTypeIcon(name);
    } else {
        // The type's icon comes from the MIME database, whether or not the file exists.
        icon = FileTypeIcon(name);
    }
    if (icon.isNull())
        return -1;
    // The icon goes into both lists, and one index serves both, so the two must be filled in step.
    // With both set, the small list's index is the one returned.
    int index = -1;
    if (m_large)
        index = m_large->Add(icon);
    if (m_small)
        index = m_small->Add(icon);
    // Stored only after the icon was added, because the key's position has to match the new
    // image's index.
    m_keys << key;
    return index;
}

// --- opening documents ---------------------------------------------------------------------

bool IsOpenableDocument(const QString &fileName)
{
    const QString name = normalisedFileName(fileName);
    // A folder, a pipe or a device is no document; a program renamed to a
    // document's name is told by its first bytes.
    QByteArray head;
    // The order counts: the first call fills head, which the last test reads. The name is tested
    // before the contents, and a file that cannot be read as a regular file is refused at once.
    return ReadRegularFileHead(name, head) && !IsRunnableFile(name) && !IsRunnableFile(name, &head);
}

// Returns false without a message when the file is not an openable document; a failed start is
// reported by OpenWithDesktop. The path is made absolute, so that it does not depend on the
// working folder.
bool OpenDocumentFile(const QString &fileName)
{
    if (!IsOpenableDocument(fileName))
        return false;
    return OpenWithDesktop(QFileInfo(normalisedFileName(fileName)).absoluteFilePath());
}

// Starts the program set up for the file. On failure it tells the user itself, so callers need no
// message of their own.
bool OpenWithDesktop(const QString &fileName)
{
    if (ShellOpen(fileName))
        return true;
    const QFileInfo info(fileName);
    MessageDlg(LangText(QStringLiteral("Auf diesem Rechner ist kein Programm eingerichtet, das die Datei \"%1\" "
                                       "öffnen kann.\nSie liegt im Ordner \"%2\"."),
                        QStringLiteral("No program on this computer is set up to open the file \"%1\".\n"
                                       "It is in the folder \"%2\"."))
                   .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath())),
               mtInformation, TMsgDlgButtons(mbOK));
    return false;
}

// --- the control ---------------------------------------------------------------------------

TkvcDBListControl::TkvcDBListControl(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setColumnCount(1);
    connect(this, &QTreeWidget::currentItemChanged, this, &TkvcDBListControl::onCurrentItemChanged);
    connect(this, &QTreeWidget::itemChanged, this, &TkvcDBListControl::onItemChanged);
}

// m_updating is set first so that changes during the teardown start no work on the dataset. The
// link is told that the control is going and is freed while the control's members still exist.
TkvcDBListControl::~TkvcDBListControl()
{
    m_updating = true;
    if (m_dataLink) {
        m_dataLink->ControlDestroying();
        m_dataLink.reset();
    }
}

// Null for a null item and for items of another type, so callers can pass currentItem() unchecked.
TkvcLCDataExtra *TkvcDBListControl::ItemData(TListItem *item)
{
    if (!item || item->type() != QTreeWidgetItem::UserType)
        return nullptr;
    return &static_cast<TkvcLCItem *>(item)->extra;
}

void TkvcDBListControl::SetkvcDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    if (!m_loading)
        BindFields();
}

// While loading, the source is only stored and the data link flag is set; Loaded then creates the
// link.
void TkvcDBListControl::SetDataSource(TDataSource *source)
{
    if (m_loading) {
        m_dataSource = source;
        m_flags |= dblEnableDataLink;
        return;
    }
    // At run time a data source only counts for a list that already follows one.
    if (!(m_flags & dblEnableDataLink))
        return;
    m_dataSource = source;
    if (m_dataLink)
        m_dataLink->SetDataSource(source);
    if (source && source->DataSet())
        m_dataSet = source->DataSet();
    BindFields();
}

void TkvcDBListControl::SetkvcKeyFieldName(const QString &name)
{
    m_keyFieldName = name;
    if (!m_loading)
        BindFields();
}

void TkvcDBListControl::SetkvcCaptionFieldName(const QString &name)
{
    m_captionFieldName = name;
    if (!m_loading)
        BindFields();
}

void TkvcDBListControl::SetkvcAssociatedIcons(TkvcAssociatedIconsList *icons)
{
    m_icons = icons;
}

// Brings the flags into a consistent state once loading is over. The data link bit cannot be
// changed any more, and a linked list also allows title edits. If both ways of inserting are
// given, the file dialog wins. If neither is given, the menu's insert entry goes too.
void TkvcDBListControl::SetkvcFlags(TkvcDBLCFlags flags)
{
    if (!m_loading) {
        flags = (flags & ~dblEnableDataLink) | (m_flags & dblEnableDataLink);
        if (flags & dblEnableDataLink)
            flags |= dblEnableUpdateLCDS;
        if (flags & dblOpenFileDlgOnInsert)
            flags &= ~dblInsertItemOnInsert;
        if (!(flags & (dblOpenFileDlgOnInsert | dblInsertItemOnInsert)))
            flags &= ~dblPMenuInsert;
    }
    m_flags = flags;
    if (!m_loading)
        updateAcceptDrops();
}

void TkvcDBListControl::SetShowFileExistence(bool show)
{
    if (m_showFileExistence == show)
        return;
    m_showFileExistence = show;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        TListItem *item = topLevelItem(i);
        // The file system is asked only for items whose state is not known yet, so switching the
        // display off and on again does not check those files a second time.
        if (TkvcLCDataExtra *extra = ItemData(item)) {
            if (show && !extra->fileStateKnown) {
                extra->fileState = quint8(GetPathKind(extra->fileName));
                extra->fileStateKnown = true;
            }
            applyFileState(item);
        }
    }
    viewport()->update();
}

// Chooses 32 pixel icons for vsIcon and 16 pixel ones for the other styles, and shows the header
// only for vsReport. Setting an icon raises itemChanged, which onItemChanged ignores because the
// caption is the same.
void TkvcDBListControl::SetViewStyle(TViewStyle style)
{
    m_viewStyle = style;
    const int size = style == vsIcon ? 32 : 16;
    setIconSize(QSize(size, size));
    setHeaderHidden(style != vsReport);
    TImageList *images = style == vsIcon ? m_largeImages.data() : m_smallImages.data();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto *item = static_cast<TkvcLCItem *>(topLevelItem(i));
        if (item->imageIndex >= 0 && images)
            item->setIcon(0, images->Icon(item->imageIndex));
    }
}

// Ends the loading phase and does its work once; a second call returns at once. The steps build on
// each other: dataset, link, flags, images, then fields and items.
void TkvcDBListControl::Loaded()
{
    if (!m_loading)
        return;
    // An open choice between the two is settled here: the dataset of the data source replaces one
    // set directly.
    if (m_dataSource && m_dataSource->DataSet())
        m_dataSet = m_dataSource->DataSet();
    if (m_flags & dblEnableDataLink) {
        m_flags |= dblEnableUpdateLCDS;
        m_dataLink = std::make_unique<TkvcStdDataLink>(this);
        m_dataLink->SetDataSource(m_dataSource);
    }
    // Must be cleared before SetkvcFlags, which applies its rules and updates the drop setting
    // only when not loading.
    m_loading = false;
    // The rules of the flags hold from now on.
    const TkvcDBLCFlags flags = m_flags;
    SetkvcFlags(flags);
    // Image lists set on the control itself are kept; the shared icon object only fills the gaps.
    if (m_icons) {
        if (!m_largeImages)
            m_largeImages = m_icons->LargeImages();
        if (!m_smallImages)
            m_smallImages = m_icons->SmallImages();
    }
    if (m_flags & dblEnableUpdateLCDS)
        setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    else
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    RegisterStdDropTarget(this, m_dropTarget);
    BindFields();
    RefreshItems();
}

bool TkvcDBListControl::acceptsInput() const
{
    return m_editable;
}

// File drops need three things together: the flag, a handler that can fill the new record and an
// editable list.
bool TkvcDBListControl::acceptsFileDrops() const
{
    return (m_flags & dblAcceptFiles) && kvcAddListControlItemProc && m_editable;
}

// A drop appends records, so a dataset that is closed or in some other state than browse, edit or
// insert takes none.
bool TkvcDBListControl::dataSetTakesDrops() const
{
    if (!m_dataSet)
        return false;
    const TDataSetState state = m_dataSet->State();
    return state == dsBrowse || state == dsEdit || state == dsInsert;
}

void TkvcDBListControl::updateAcceptDrops()
{
    // The window takes drops for files (while editable) and for the owner's
    // declared formats; each drag is checked on entry.
    setAcceptDrops(!m_loading);
}

void TkvcDBListControl::SetEditable(bool editable)
{
    m_editable = editable;
    updateAcceptDrops();
}

// --- binding and building --------------------------------------------------------------------

void TkvcDBListControl::BindFields()
{
    // Cleared first, because field pointers from an earlier opening of the dataset must not be
    // used after it closed.
    m_keyField = nullptr;
    m_captionField = nullptr;
    if (!m_dataSet || !m_dataSet->Active())
        return;
    TField *key = m_dataSet->FindField(m_keyFieldName);
    if (!key)
        return;
    if (IsIntegerFieldType(key->DataType())) {
        m_keyField = key;
        m_captionField = m_dataSet->FindField(m_captionFieldName);
    } else if (IsStringFieldType(key->DataType())) {
        m_captionField = key;
    }
}

// With dblUseGetText the caption is the field's display text, otherwise its plain value. Keys are
// read with AsString in either case.
QString TkvcDBListControl::GetFieldCaption(TField *field) const
{
    if (!field)
        return QString();
    return (m_flags & dblUseGetText) ? field->DisplayText() : field->AsString();
}

TListItem *TkvcDBListControl::addItem()
{
    auto *item = new TkvcLCItem;
    if (m_flags & dblEnableUpdateLCDS)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    addTopLevelItem(item);
    return item;
}

// Copies the current record's key and caption into the item. With an integer key the caller can
// ask for a placeholder caption, as a newly appended record has no title yet; with a text key that
// request has no effect. The stored caption is set before the text, so that onItemChanged finds no
// difference.
void TkvcDBListControl::setItemKeysFromRecord(TListItem *item, bool integerCaption, const QString &integerCaptionText)
{
    auto *lc = static_cast<TkvcLCItem *>(item);
    if (m_keyField) {
        lc->extra.intKey = m_keyField->AsInteger();
        if (integerCaption) {
            lc->caption = integerCaptionText;
            item->setText(0, integerCaptionText);
        } else if (m_captionField) {
            lc->caption = GetFieldCaption(m_captionField);
            item->setText(0, lc->caption);
        }
    } else if (m_captionField) {
        lc->extra.strKey = m_captionField->AsString();
        lc->caption = GetFieldCaption(m_captionField);
        item->setText(0, lc->caption);
    }
}

void TkvcDBListControl::callHandler(TListItem *item, TAddListControlItemProcContext context, QString &fileName)
{
    if (!kvcAddListControlItemProc)
        return;
    kvcAddListControlItemProc(item, m_dataSet, context, fileName);
    // The handler may have changed the caption; taking it over as the last seen one keeps it from
    // being treated as a user's edit later.
    if (item)
        static_cast<TkvcLCItem *>(item)->caption = item->text(0);
}

// Rebuilds the list by walking through the whole dataset. It runs only in browse state, since
// moving the dataset would disturb a record being edited. The handler gets alcDBEnum for each
// record and may name a file, which then sets the icon and the file state.
void TkvcDBListControl::RefreshItems()
{
    if (m_updating || !m_dataSet || m_dataSet->State() != dsBrowse || !kvcAddListControlItemProc)
        return;
    // Fields exist only while the dataset is open: a list set up before it
    // opened (or whose fields went with a reopening) binds now.
    if (!m_keyField && !m_captionField)
        BindFields();
    {
        // Declared before the guard for the controls, so it is released after it: notifications
        // that EnableControls sends still find m_updating set and do not start another refresh.
        const QScopedValueRollback<bool> updating(m_updating, true);
        m_dataSet->DisableControls();
        const auto controls = qScopeGuard([this] { m_dataSet->EnableControls(); });
        // Every record of the dataset becomes an item, however many there
        // are; the dataset comes back to the record it stood on.
        const TBookmark position = m_dataSet->GetBookmark();
        // Without a data link the list is built anew. With one the items are reused by position,
        // so the loop below overwrites their keys and sub items.
        if (!m_dataLink)
            clear();
        int index = 0;
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next(), ++index) {
            TListItem *item = index < topLevelItemCount() ? topLevelItem(index) : addItem();
            auto *lc = static_cast<TkvcLCItem *>(item);
            // Both keys are reset because a reused item still carries those of the record it
            // showed before.
            lc->extra.intKey = 0;
            lc->extra.strKey.clear();
            setItemKeysFromRecord(item, false, QString());
            ListItemClearSubItems(item);
            QString file;
            callHandler(item, alcDBEnum, file);
            if (!file.isEmpty())
                SetItemFile(item, file);
        }
        // Removes the surplus from the end: with 5 items left from before and 3 records read, the
        // items at positions 4 and 3 go.
        while (topLevelItemCount() > index)
            delete takeTopLevelItem(topLevelItemCount() - 1);
        // The record may be gone by now, so the bookmark is tested first; if the jump fails all
        // the same, the dataset stays where the walk left it.
        if (!position.isEmpty() && m_dataSet->BookmarkValid(position)) {
            try {
                m_dataSet->GotoBookmark(position);
            } catch (const EDatabaseError &) {
            }
        }
    }
    // Called after the inner block has ended, because SyncToCurrentRecord returns at once while
    // m_updating is set.
    SyncToCurrentRecord();
}

void TkvcDBListControl::UpdateItem(TListItem *item)
{
    // Without the guard, a caption set by the handler would come back through onItemChanged and be
    // written to the record.
    const QScopedValueRollback<bool> updating(m_updating, true);
    QString file;
    callHandler(item, alcUpdateLC, file);
    if (!file.isEmpty())
        SetItemFile(item, file);
}

// Finds the item of the dataset's current record, refreshes it and makes it current; a record
// without an item gets a new one. Returns null when there is nothing to show. Making the item
// current calls onCurrentItemChanged, but the record already matches the key, so the dataset is
// not moved again.
TListItem *TkvcDBListControl::SyncToCurrentRecord()
{
    if (!m_dataSet || !kvcAddListControlItemProc || m_updating || !m_dataSet->Active())
        return nullptr;
    if (m_keyField) {
        const qint32 key = m_keyField->AsInteger();
        // The focused item is tried first, which saves the search while the fields of one record
        // change.
        TListItem *focused = currentItem();
        if (focused && ItemData(focused) && ItemData(focused)->intKey == key) {
            UpdateItem(focused);
            return focused;
        }
        for (int i = 0; i < topLevelItemCount(); ++i) {
            TListItem *item = topLevelItem(i);
            if (ItemData(item) && ItemData(item)->intKey == key) {
                UpdateItem(item);
                setCurrentItem(item);
                if (!MultiSelect())
                    item->setSelected(true);
                return item;
            }
        }
        // A key of 0 that no item carries is taken as a record without a key yet, and no item is
        // added for it.
        if (key == 0)
            return nullptr;
        TListItem *item;
        {
            const QScopedValueRollback<bool> updating(m_updating, true);
            item = addItem();
            static_cast<TkvcLCItem *>(item)->extra.intKey = key;
            // A placeholder until UpdateItem below lets the handler fill in the title.
            static_cast<TkvcLCItem *>(item)->caption = QStringLiteral("unknown");
            item->setText(0, QStringLiteral("unknown"));
            // Gives the item one empty sub item for each further column, three for a list of four
            // columns, so the handler can set them by index.
            for (int c = 1; c < columnCount(); ++c)
                ListItemAddSubItem(item, QString());
        }
        UpdateItem(item);
        setCurrentItem(item);
        return item;
    }
    if (m_captionField) {
        const QString key = m_captionField->AsString();
        for (int i = 0; i < topLevelItemCount(); ++i) {
            TListItem *item = topLevelItem(i);
            if (ItemData(item) && ItemData(item)->strKey == key) {
                UpdateItem(item);
                // NoUpdate moves only the focus and leaves the selection as the user made it.
                setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
                return item;
            }
        }
        // An empty text key that no item carries adds no item, like the key 0 above.
        if (key.isEmpty())
            return nullptr;
        TListItem *item;
        {
            const QScopedValueRollback<bool> updating(m_updating, true);
            item = addItem();
            setItemKeysFromRecord(item, false, QString());
        }
        UpdateItem(item);
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        return item;
    }
    return nullptr;
}

// Moves the dataset to the item's record and tells whether it stands there. If the key already
// matches, nothing is posted or moved, which also ends the circle between scrolling and focusing.
// Database errors pass through to the caller.
bool TkvcDBListControl::locateItemRecord(TListItem *item)
{
    TkvcLCDataExtra *extra = ItemData(item);
    if (!extra || !m_dataSet || !m_dataSet->Active())
        return false;
    if (m_keyField) {
        if (m_keyField->AsInteger() == extra->intKey)
            return true;
        // Pending changes are posted before the dataset leaves their record.
        PostIfEditing(m_dataSet);
        return m_dataSet->Locate(m_keyField->FieldName(), extra->intKey);
    }
    if (m_captionField) {
        if (m_captionField->AsString() == extra->strKey)
            return true;
        PostIfEditing(m_dataSet);
        return m_dataSet->Locate(m_captionField->FieldName(), extra->strKey);
    }
    return false;
}

void TkvcDBListControl::onCurrentItemChanged(TListItem *current, TListItem *)
{
    if (m_updating || !current)
        return;
    // An error from posting or locating is shown here, as an exception must not travel through
    // Qt's signal delivery.
    try {
        locateItemRecord(current);
    } catch (const Exception &e) {
        MessageDlg(e.Message(), mtError, mbOK, QString(), this);
    }
    if (kvcOnFocus)
        kvcOnFocus(this, current, true);
}

// Takes a title edited by the user into the record. Qt raises this signal for other item data too,
// such as the sub item count in column 0, so the text is compared with the last seen caption
// first.
void TkvcDBListControl::onItemChanged(TListItem *item, int column)
{
    if (m_updating || column != 0 || !item || item->type() != QTreeWidgetItem::UserType)
        return;
    auto *lc = static_cast<TkvcLCItem *>(item);
    if (lc->caption == item->text(0))
        return; // an icon or colour, not the caption
    const QString oldCaption = lc->caption;
    lc->caption = item->text(0);
    if (!(m_flags & dblEnableUpdateLCDS) || !kvcAddListControlItemProc || !m_dataSet)
        return;
    // Stands outside the try block, so that it still holds while the catch block below puts the
    // old title back.
    const QScopedValueRollback<bool> updating(m_updating, true);
    try {
        QString file;
        // An editable list puts the record into edit state and has the handler write it with
        // alcUpdateDS; posting is not done here. Otherwise the handler is called with a context
        // for the list instead.
        if (m_editable) {
            locateItemRecord(item);
            if (!m_dataSet->IsEditing())
                m_dataSet->Edit();
            callHandler(item, alcUpdateDS, file);
        } else {
            callHandler(item, ListItemSubItemCount(item) > 0 ? alcUpdateLC : alcDBEnum, file);
        }
        if (!file.isEmpty())
            SetItemFile(item, file);
    } catch (const std::exception &e) {
        // A title the record does not take: the item shows the record's
        // title again, and the user learns why.
        try {
            if (m_dataSet->State() == dsEdit)
                m_dataSet->Cancel();
        } catch (...) {
        }
        lc->caption = oldCaption;
        item->setText(0, oldCaption);
        MessageDlg(LangText(QStringLiteral("Der Titel wurde nicht übernommen:\n%1"),
                            QStringLiteral("The title was not taken:\n%1"))
                       .arg(QString::fromUtf8(e.what())),
                   mtError, mbOK, QString(), this);
    }
}

// --- files of items --------------------------------------------------------------------------

int TkvcDBListControl::FileStateColor(quint8 state)
{
    // The values are in TColor order, with blue in the high byte: 0xFF0000 is blue and 0x0000FF is
    // red. -1 stands for no colour of its own.
    switch (state) {
    case 2: return 0xFF0000;
    case 3: return 0x0000FF;
    case 4: return 0x808080;
    case 5: return 0xC0C0C0;
    default: return -1;
    }
}

void TkvcDBListControl::applyFileState(TListItem *item)
{
    TkvcLCDataExtra *extra = ItemData(item);
    if (!extra)
        return;
    const int colour = m_showFileExistence && extra->fileStateKnown ? FileStateColor(extra->fileState) : -1;
    const QScopedValueRollback<bool> updating(m_updating, true);
    // An empty variant removes the item's own colour, so it follows the palette again.
    if (colour < 0)
        item->setData(0, Qt::ForegroundRole, QVariant());
    else
        item->setForeground(0, ColorToQColor(TColor(colour)));
}

// Stores the file of an item and updates its icon and, if shown, its state. A name that differs
// only in case counts as the same once the state is known, which spares the file system on each
// refresh.
void TkvcDBListControl::SetItemFile(TListItem *item, const QString &fileName)
{
    TkvcLCDataExtra *extra = ItemData(item);
    if (!extra)
        return;
    if (extra->fileStateKnown && extra->fileName.compare(fileName, Qt::CaseInsensitive) == 0)
        return;
    SetItemIcon(item, fileName);
    extra->fileName = fileName;
    if (m_showFileExistence) {
        extra->fileState = quint8(GetPathKind(fileName));
        extra->fileStateKnown = true;
        applyFileState(item);
    }
}

void TkvcDBListControl::SetItemIcon(TListItem *item, const QString &fileName)
{
    auto *lc = static_cast<TkvcLCItem *>(item);
    int index = -1;
    if (m_icons) {
        index = m_icons->GetIconIndex(fileName);
    } else {
        // Only the name without its folder is looked up here, so the icon normally follows from
        // the extension.
        const QIcon icon = FileTypeIcon(QFileInfo(normalisedFileName(fileName)).fileName());
        if (icon.isNull())
            return;
        if (m_largeImages)
            index = m_largeImages->Add(icon);
        if (m_smallImages)
            index = m_smallImages->Add(icon);
        // With no image list at all the icon is set directly. imageIndex stays as it was, so the
        // item has no list image that a change of view could fetch.
        if (!m_largeImages && !m_smallImages) {
            const QScopedValueRollback<bool> updating(m_updating, true);
            item->setIcon(0, icon);
            return;
        }
    }
    lc->imageIndex = index;
    TImageList *images = m_viewStyle == vsIcon ? m_largeImages.data() : m_smallImages.data();
    const QScopedValueRollback<bool> updating(m_updating, true);
    item->setIcon(0, images && index >= 0 ? images->Icon(index) : QIcon());
}

// --- commands --------------------------------------------------------------------------------

void TkvcDBListControl::InsertItems()
{
    if (m_flags & dblInsertItemOnInsert) {
        if (!m_dataSet || !kvcAddListControlItemProc)
            return;
        TListItem *item;
        {
            const QScopedValueRollback<bool> updating(m_updating, true);
            m_dataSet->Append();
            item = addItem();
            setItemKeysFromRecord(item, true, QStringLiteral("unknown"));
            QString file;
            callHandler(item, alcInsert, file);
        }
        // An empty caption after the handler has run means that nothing was entered; with this
        // flag the insertion is then undone.
        if ((m_flags & dblDisableInsertEmpty) && item->text(0).isEmpty()) {
            // Its record goes with it: left in insert state it would be
            // posted later as an empty document.
            dropInsertedItem(item);
        } else {
            // Outside the guarded block on purpose, so that the focus change reaches
            // onCurrentItemChanged and the owner's kvcOnFocus.
            setCurrentItem(item);
            item->setSelected(true);
        }
    } else if (m_flags & dblOpenFileDlgOnInsert) {
        InsertFilesFromDialog();
    }
}

// Appends one record and item for each chosen file. A handler set with SetOpenFilesDialogHandler
// answers in place of the dialog. Failures are collected and reported together at the end, so that
// one bad file does not stop the rest.
void TkvcDBListControl::InsertFilesFromDialog()
{
    QStringList files;
    if (openFilesHandler()) {
        files = openFilesHandler()(this);
    } else {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (dialog.exec() == QDialog::Accepted)
            files = dialog.selectedFiles();
    }
    if (files.isEmpty() || !m_dataSet || !kvcAddListControlItemProc)
        return;
    QStringList failed;
    for (const QString &file : files) {
        // Stays null if Append itself fails; dropInsertedItem copes with that.
        TListItem *item = nullptr;
        try {
            const QScopedValueRollback<bool> updating(m_updating, true);
            m_dataSet->Append();
            item = addItem();
            static_cast<TkvcLCItem *>(item)->caption = QStringLiteral("?");
            item->setText(0, QStringLiteral("?"));
            SetItemIcon(item, file);
            QString fileName = file;
            callHandler(item, alcInsert, fileName);
            auto *lc = static_cast<TkvcLCItem *>(item);
            // The key is read after the handler has run, because the handler may be what gives the
            // record its key.
            if (m_keyField)
                lc->extra.intKey = m_keyField->AsInteger();
            else if (m_captionField) {
                lc->extra.strKey = m_captionField->AsString();
                lc->caption = GetFieldCaption(m_captionField);
                item->setText(0, lc->caption);
            }
        } catch (const std::exception &e) {
            dropInsertedItem(item);
            failed << fileFailure(file, QString::fromUtf8(e.what()));
            continue;
        }
        setCurrentItem(item);
        item->setSelected(true);
    }
    SyncToCurrentRecord();
    reportFailedFiles(failed);
}

// Appends a record for each dropped file. An unsuitable state or an empty list returns silently,
// while a dataset that cannot be modified raises an exception for the caller to show.
void TkvcDBListControl::DropFiles(const QStringList &files)
{
    if (!m_editable || !kvcAddListControlItemProc || !dataSetTakesDrops() || files.isEmpty())
        return;
    if (!m_dataSet->CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    TListItem *last = nullptr;
    QStringList failed;
    {
        // The guard covers the whole loop and the final focusing, so the dataset stays on the last
        // new record and kvcOnFocus is not called for the items.
        const QScopedValueRollback<bool> updating(m_updating, true);
        for (const QString &file : files) {
            // One file that cannot be taken leaves no record behind and does
            // not stop the others.
            if (!QFileInfo(file).isFile()) {
                // isFile is false for folders as well, so a dropped folder is listed here too.
                failed << fileFailure(file, LangText(QStringLiteral("nicht gefunden"), QStringLiteral("not found")));
                continue;
            }
            TListItem *item = nullptr;
            try {
                m_dataSet->Append();
                item = addItem();
                setItemKeysFromRecord(item, true, QStringLiteral("?"));
                SetItemIcon(item, file);
                QString fileName = file;
                callHandler(item, alcDropFiles, fileName);
                last = item;
            } catch (const std::exception &e) {
                dropInsertedItem(item);
                failed << fileFailure(file, QString::fromUtf8(e.what()));
            }
        }
        if (last) {
            setCurrentItem(last);
            last->setSelected(true);
        }
    }
    reportFailedFiles(failed);
}

QString TkvcDBListControl::fileFailure(const QString &file, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), reason);
}

// Undoes a half-finished insertion. Only a record still in insert state is cancelled; one the
// handler has already posted stays. Errors are swallowed because this runs inside catch blocks,
// where the first error is the one to report.
void TkvcDBListControl::dropInsertedItem(TListItem *item)
{
    try {
        if (m_dataSet && m_dataSet->State() == dsInsert)
            m_dataSet->Cancel();
    } catch (...) {
    }
    if (item)
        removeItem(item);
}

void TkvcDBListControl::reportFailedFiles(const QStringList &failed)
{
    if (failed.isEmpty())
        return;
    MessageDlg(LangText(QStringLiteral("Diese Dateien wurden nicht übernommen:\n%1"),
                        QStringLiteral("These files were not added:\n%1"))
                   .arg(failed.join(QLatin1Char('\n'))),
               mtError, mbOK, QString(), this);
}

void TkvcDBListControl::removeItem(TListItem *item)
{
    // Taking out the current item makes another one current. Without the guard that would move the
    // dataset to the other item's record.
    const QScopedValueRollback<bool> updating(m_updating, true);
    delete takeTopLevelItem(indexOfTopLevelItem(item));
}

// Deletes the current item's record and item, after asking the owner. Without a dataset only the
// item goes. With one, the record must be found first, otherwise an exception is raised and
// nothing is deleted.
void TkvcDBListControl::DeleteFocusedItem()
{
    TListItem *item = currentItem();
    if (!item)
        return;
    // The record deleted (and named by the veto's question) is the item's
    // own, wherever the dataset stood.
    if (m_dataSet && (!m_dataSet->Active() || (!m_keyField && !m_captionField) || !locateItemRecord(item)))
        throw EDatabaseError(QStringLiteral("The record of the document \"%1\" was not found").arg(item->text(0)));
    TBeforeDeleteLCItemAction action = bdiDelete;
    QString msg;
    if (kvcBeforeDeleteListControlItemProc)
        kvcBeforeDeleteListControlItemProc(item, m_dataSet, action, msg);
    // bdiMessage turns the decision over to the user with the handler's text: Yes changes the
    // action to bdiDelete, and another answer leaves it as it is, so the check below returns.
    if (action == bdiMessage) {
        MessageBoxRequest request;
        request.caption = QCoreApplication::applicationName();
        request.text = msg;
        request.type = mtWarning;
        request.buttons = mbYesNo;
        if (MessageBoxService::ask(this, request) == mbYes)
            action = bdiDelete;
    }
    if (action != bdiDelete)
        return;
    if (!m_dataSet) {
        removeItem(item);
        return;
    }
    if (!item->isSelected()) {
        const QScopedValueRollback<bool> updating(m_updating, true);
        item->setSelected(true);
    }
    m_dataSet->Delete();
    // With a data link the dataset's notification has refreshed the list by now, so the item may
    // be gone and must not be touched. Without one it is removed by hand.
    if (!m_dataLink)
        removeItem(item);
}

// An assigned OnDblClick replaces the built-in opening, for Enter and the menu as well.
void TkvcDBListControl::OpenFocusedItem()
{
    if (OnDblClick) {
        OnDblClick(this);
        return;
    }
    if (TkvcLCDataExtra *extra = ItemData(currentItem()))
        OpenDocumentFile(extra->fileName);
}

void TkvcDBListControl::PrintFocusedItem()
{
    if (kvcOnPrint && currentItem() && m_dataSet)
        kvcOnPrint(currentItem(), m_dataSet);
}

void TkvcDBListControl::EmailFocusedItem()
{
    if (kvcOnEmail && currentItem() && m_dataSet)
        kvcOnEmail(currentItem(), m_dataSet);
}

// --- the data link ---------------------------------------------------------------------------

void TkvcDBListControl::ActiveChanged()
{
    if (m_dataLink && m_dataLink->Active() && m_dataSource)
        m_dataSet = m_dataSource->DataSet();
    BindFields();
    RefreshItems();
}

void TkvcDBListControl::DataSetChanged()
{
    RefreshItems();
}
void TkvcDBListControl::LayoutChanged()
{
    RefreshItems();
}
// Needs no rebuild: the current record is matched to its item, which costs one search in the list
// at most.
void TkvcDBListControl::DataSetScrolled(int)
{
    SyncToCurrentRecord();
}
// Also works while a record is being edited, when RefreshItems does nothing, so the item follows
// the fields as they change.
void TkvcDBListControl::RecordChanged(TField *)
{
    SyncToCurrentRecord();
}

// --- keys, menu, mouse, drops ------------------------------------------------------------------

void TkvcDBListControl::keyPressEvent(QKeyEvent *event)
{
    try {
        switch (event->key()) {
        case Qt::Key_Tab:
        // Tab is taken and dropped here, so it moves neither the focus nor the current cell.
        case Qt::Key_Backtab: event->accept(); return;
        case Qt::Key_Insert:
            if ((m_flags & (dblOpenFileDlgOnInsert | dblInsertItemOnInsert)) && m_editable) {
                InsertItems();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // While a title is being edited, Enter belongs to the editor and goes on to the base
            // class instead of opening the document.
            if (currentItem() && (m_flags & dblOpenOnEnter) && state() != QAbstractItemView::EditingState) {
                OpenFocusedItem();
                return;
            }
            break;
        case Qt::Key_Delete:
            if (currentItem() && (m_flags & dblDeleteOnDel) && m_editable) {
                DeleteFocusedItem();
                return;
            }
            break;
        default: break;
        }
    } catch (const Exception &e) {
        // Shown here because Qt does not support exceptions leaving an event handler.
        MessageDlg(e.Message(), mtError, mbOK, QString(), this);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TkvcDBListControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this);
}

namespace {

// The handlers of the shared popup menu; the menu acts on the list it pops up over.
class TLCMenuLocalObject : public QObject
{
public:
    // A QPointer, as the menu is shared and outlives single lists; it turns null when the list is
    // destroyed, and the actions then do nothing.
    QPointer<TkvcDBListControl> list;
};

TLCMenuLocalObject *&menuLocalObject()
{
    static TLCMenuLocalObject *object = nullptr;
    return object;
}

QMenu *&sharedMenu()
{
    static QMenu *menu = nullptr;
    return menu;
}

} // namespace

// Builds the one menu on first use and returns the same one afterwards. The texts are therefore
// fixed in the language that was set at that time.
QMenu *TkvcDBListControl::SharedListPopupMenu()
{
    if (sharedMenu())
        return sharedMenu();
    auto *menu = new QMenu;
    menu->setObjectName(QStringLiteral("kvcDBListControlMenu"));
    auto *handler = new TLCMenuLocalObject;
    // As a child of the menu the handler is destroyed with it, and the connections made with it as
    // context end too.
    handler->setParent(menu);
    menuLocalObject() = handler;
    sharedMenu() = menu;
    // Clears both pointers when the menu goes, so the next call builds a new one instead of using
    // a dead object.
    QObject::connect(menu, &QObject::destroyed, [] {
        sharedMenu() = nullptr;
        menuLocalObject() = nullptr;
    });
    // Frees the menu when the application object is destroyed, since widgets must not outlive it;
    // deleting null does nothing.
    qAddPostRoutine([] { delete sharedMenu(); });
    // The order is fixed: PrepareSharedPopupMenu addresses the actions by position, and each
    // position equals the tag. The separator takes position 4, which is why tag 4 is left out.
    // Tags 0 to 3 are cast directly to TViewStyle.
    const struct
    {
        const char *german, *english;
        int tag;
    } entries[] = {{"Große Icons", "Large icons", 0},
                   {"Kleine Icons", "Small icons", 1},
                   {"Liste", "List", 2},
                   {"Details", "Details", 3},
                   {"-", "-", -1},
                   {"Öffnen", "Open", 5},
                   {"Einfügen", "Insert", 6},
                   {"Löschen", "Delete", 7},
                   {"Drucken", "Print", 8},
                   {"Email", "E-mail", 9}};
    for (const auto &entry : entries) {
        if (entry.tag < 0) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(LangText(QString::fromUtf8(entry.german), QString::fromUtf8(entry.english)));
        action->setData(entry.tag);
        const int tag = entry.tag;
        QObject::connect(action, &QAction::triggered, handler, [handler, tag] {
            TkvcDBListControl *list = handler->list;
            if (!list)
                return;
            try {
                switch (tag) {
                case 0:
                case 1:
                case 2:
                case 3: list->SetViewStyle(TViewStyle(tag)); break;
                case 5: list->OpenFocusedItem(); break;
                case 6: list->InsertItems(); break;
                case 7: list->DeleteFocusedItem(); break;
                case 8: list->PrintFocusedItem(); break;
                case 9: list->EmailFocusedItem(); break;
                default: break;
                }
            } catch (const Exception &e) {
                MessageDlg(e.Message(), mtError, mbOK, QString(), list);
            }
        });
    }
    return menu;
}

// Ties the shared menu to this list and sets its entries from the flags, the focus and the
// editable state. It has to run before each popup, because the menu still shows the state of the
// list it last served.
void TkvcDBListControl::PrepareSharedPopupMenu(QMenu *menu)
{
    if (menuLocalObject())
        menuLocalObject()->list = this;
    const QList<QAction *> actions = menu->actions();
    // A menu with fewer entries than the shared one is left alone, as the positions used below
    // would not exist.
    if (actions.size() < 10)
        return;
    const bool focused = currentItem() != nullptr;
    // Position 4 is the separator; it shows only if at least one of the open, insert and delete
    // entries does.
    actions[4]->setVisible(m_flags & (dblPMenuInsert | dblPMenuDelete | dblPMenuOpen));
    actions[5]->setVisible(m_flags & dblPMenuOpen);
    actions[5]->setEnabled(focused);
    actions[6]->setVisible(m_flags & dblPMenuInsert);
    actions[6]->setEnabled(m_editable);
    actions[7]->setVisible(m_flags & dblPMenuDelete);
    actions[7]->setEnabled(m_editable && focused);
    const bool printing = kvcOnPrint || kvcOnEmail;
    actions[8]->setVisible(printing);
    actions[8]->setEnabled(focused);
    actions[9]->setVisible(printing);
    actions[9]->setEnabled(focused);
}

void TkvcDBListControl::contextMenuEvent(QContextMenuEvent *event)
{
    // A policy set by the owner takes precedence over the shared menu, and there is no menu before
    // Loaded.
    if (contextMenuPolicy() != Qt::DefaultContextMenu || m_loading) {
        QTreeWidget::contextMenuEvent(event);
        return;
    }
    QMenu *menu = SharedListPopupMenu();
    PrepareSharedPopupMenu(menu);
    // popup returns at once, so the chosen action runs later and finds the list through the stored
    // pointer.
    menu->popup(event->globalPos());
    event->accept();
}

void TkvcDBListControl::dragEnterEvent(QDragEnterEvent *event)
{
    // Cleared for each drag that enters, so the answer given to an earlier one does not carry over
    // to dragMoveEvent.
    m_fileDrag = false;
    if (!acceptsInput()) {
        event->ignore();
        return;
    }
    if (event->mimeData()->hasUrls() && !DroppedFilesOf(event->mimeData()).isEmpty()) {
        m_fileDrag = acceptsFileDrops() && dataSetTakesDrops() && m_dataSet->CanModify();
        // The same drag may carry data too (a mail as its bytes beside its
        // temporary file), which the drop takes when the file is gone.
        const TkvcMimeDropData data(event->mimeData());
        // Asked even if the files alone would be accepted, so the data of the same drag is checked
        // too; either one is enough to accept it.
        const bool dataTaken = StdDragEnter(this, m_dropTarget, data) == DROPEFFECT_COPY;
        AnswerDrag(event, m_fileDrag || dataTaken);
        return;
    }
    DataDragEnter(this, event);
}

void TkvcDBListControl::dragMoveEvent(QDragMoveEvent *event)
{
    // Repeats the result found on entry instead of checking the files again with each mouse
    // movement.
    DragMove(event, acceptsInput(), m_fileDrag);
}

void TkvcDBListControl::dragLeaveEvent(QDragLeaveEvent *event)
{
    StdDragLeave(m_dropTarget);
    QTreeWidget::dragLeaveEvent(event);
}

void TkvcDBListControl::dropEvent(QDropEvent *event)
{
    Drop(this, event, [this](const QStringList &files) {
        // Checked again at the drop, since the list may have changed after the drag entered; false
        // says that the files were not taken.
        if (!acceptsFileDrops())
            return false;
        DropFiles(files);
        return true;
    });
}
