#pragma once
// The edit controller of the data windows. Every data window shows its
// records through the same named components: a navigator whose buttons are
// named navb_Insert, navb_CopyRow, navb_Delete, navb_Edit, navb_Post,
// navb_Cancel, navb_Refresh, menu items named mnu_Edit_InsertRow and its kin,
// grids, datasets and data sources. The controller finds them by name and
// class, reads the user's rights for the window's datasets, decides per
// dataset whether records may be inserted, copied, deleted and changed, keeps
// buttons, menu items, grids and data controls in step with that, and keeps
// editing locked until the user unlocks it with the editing toggle.
//
// The controller is a record (TNEresources) that the window holds, plus free
// routines taking it as first argument. Windows call NEInit in their creation
// handler, NECheckState from the main data source's OnStateChange,
// NEQuerySave(res, 0) before closing and NEFormClose when they close, and
// hand message 2424 to NEDispatchCommand.
#include "common2/core/utlAbstractUserPermTypes.h"
#include "platform/data/DB.h"
#include "platform/vcl/Menus.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBNavigator.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

class TwwDBGrid;
class TNEinternalComponent;
class TMessageEvent;

// The command message from the main window to its active data window.
constexpr int WM_KVC_COMMAND = 2424;
// Its commands (wParam); NEDispatchCommand carries them out.
enum TkvcCommand : int {
    kcmFirst = 501,
    kcmPriorPage = 502,
    kcmPrior = 503,
    kcmNext = 504,
    kcmNextPage = 505,
    kcmLast = 506,
    kcmSaveBookmark = 507,
    kcmRestoreBookmark = 508,
    kcmFilterEdit = 509,
    kcmFilterRemove = 510,
    kcmNone = 511,
    kcmRecordCount = 512,
    kcmRelations = 513,
    kcmNavigationState = 550,
    kcmInsert = 601,
    kcmCopy = 602,
    kcmDelete = 603,
    kcmEditToggle = 604,
    kcmPost = 605,
    kcmCancel = 606,
    kcmRefresh = 607,
    kcmButtonStates = 650
};
// The notice that a data window switched its active dataset (also the language message).
constexpr int WM_KVC_ACTIVEDATASET = 2440;
// The notice (posted to the main window) that a controller worked its states
// out anew: the main window's record and edit items, and with them their
// shortcuts, follow the active window's states.
constexpr int WM_KVC_NESTATESCHANGED = 2441;

// Elements of the controller's option set.
enum TNEoption : int {
    neoGridLayouts = 0,
    neoGridSort = 1,
    neoSaveFilters = 2,
    neoOpenDataSets = 3,
    neoOpenLookups = 4,
    neoNoPrint = 5,
    neoControlsBySource = 7,
    neoReadOnly = 8,
    neoFixedRecords = 9,
    neoNoCopy = 10,
    neoNoInsert = 11,
    neoNoDelete = 12,
    neoNoUpdate = 13,
    neoLockExisting = 14,
    neoDisabled = 15,
    neoCustomInsert = 16,
    neoNotEditable = 17,
    neoNoFilterButton = 18,
    neoNoDeleteCheck = 19,
    neoInsertOnInsert = 20,
    neoAppendOnInsert = 21,
    neoEndEditOnSwitch = 22,
    neoNoRadioRefresh = 23,
    neoRadioRefresh = 24,
    neoAllDataSets = 25,
    neoGridDataSets = 26,
    neoFieldLists = 27,
    neoIgnoreEmptyMaster = 29,
    neoNoInsertWhileMasterInserts = 30,
    neoCustomDelete = 31,
    neoRightsFlag = 32,
    neoNoDisableControls = 33,
};

// A set of up to 40 options (element 0 in the lowest bit).
class TNEoptions
{
public:
    constexpr TNEoptions() = default;
    constexpr TNEoptions(std::initializer_list<TNEoption> elements)
    {
        for (TNEoption e : elements)
            m_bits |= quint64(1) << e;
    }
    static constexpr TNEoptions FromBits(quint64 bits)
    {
        TNEoptions o;
        o.m_bits = bits & kMask;
        return o;
    }
    constexpr quint64 Bits() const { return m_bits; }
    constexpr bool Contains(TNEoption e) const { return (m_bits >> e) & 1u; }
    constexpr bool ContainsAny(TNEoptions other) const { return (m_bits & other.m_bits) != 0; }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    constexpr TNEoptions operator+(TNEoptions o) const { return FromBits(m_bits | o.m_bits); }
    constexpr TNEoptions operator-(TNEoptions o) const { return FromBits(m_bits & ~o.m_bits); }
    constexpr bool operator==(const TNEoptions &o) const = default;

private:
    static constexpr quint64 kMask = (quint64(1) << 40) - 1;
    quint64 m_bits = 0;
};

// Offered by every standard data window and by the main window: pending
// edits and the editing lock, without knowing the window's class.
class IKvcEditableForm
{
public:
    virtual ~IKvcEditableForm() = default;
    virtual bool HasPendingEdits() = 0;
    virtual bool PostEdits() = 0;
    virtual bool DiscardEdits() = 0;
    virtual bool GetEditingAllowed() = 0;
    virtual void SetEditingAllowed(bool allow) = 0;
};

// A data source that buffers edits of its own offers this; the save
// question then saves or discards them like a dataset's.
class IKvcPendingEdits
{
public:
    virtual ~IKvcPendingEdits() = default;
    virtual bool HasPendingEdits() = 0;
    virtual void SavePendingEdits() = 0;
    virtual void DiscardPendingEdits() = 0;
};

struct TNEresources;

// Operation codes asked of the check event.
constexpr quint16 neopInsert = 1;
constexpr quint16 neopCopy = 2;
constexpr quint16 neopDelete = 4;
constexpr quint16 neopChange = 256;

// Bits of the state word.
constexpr quint16 nesInsert = 0x0001;
constexpr quint16 nesCopy = 0x0002;
constexpr quint16 nesDelete = 0x0004;
constexpr quint16 nesToggle = 0x0008;
constexpr quint16 nesEditing = 0x0010;
constexpr quint16 nesPost = 0x0020;
constexpr quint16 nesCancel = 0x0040;
constexpr quint16 nesRefresh = 0x0080;
constexpr quint16 nesPrint = 0x0200;

// Flags of the save question.
constexpr quint8 qsfNoNo = 0x01;
constexpr quint8 qsfNoCancel = 0x02;
constexpr quint8 qsfNoNoWhileInserting = 0x04;
constexpr quint8 qsfReportOnly = 0x10;
constexpr quint8 qsfSaveAll = 0x20;
constexpr quint8 qsfDiscardAll = 0x40;

using TNEChangeEvent = std::function<void(TNEresources *resources, quint8 reason)>;
using TNECheckEvent = std::function<void(TDataSet *dataSet, quint16 operations, quint16 &allowed)>;
using TNEButtonEvent = std::function<bool(TDataSource *source, TwwNavButton *button, bool &enabled)>;
using TNEFieldEvent = std::function<void(TField *field, bool &flag)>;
// A window's own part of NEDispatchCommand: asked first with the command
// (wParam of message 2424); True when the window has carried it out (or
// refuses it), so that the standard action does not run.
using TNECommandEvent = std::function<bool(int command, TMessageEvent &message)>;

// The controller's record of one managed dataset.
struct TDataSetNEoptions
{
    QPointer<TDataSet> DataSet;
    QPointer<TDataSource> DataSource;
    TNEoptions Options;
    quint8 Flags = 0; // bit 0: field lists have been applied
    std::vector<TField *> EditableFields;
    std::vector<TField *> ReadOnlyFields;
    QStringList ReadOnlyFieldNames;
    QStringList MoreReadOnlyFieldNames;
    QStringList EditableFieldNames;
    TNEFieldEvent FieldEvent;
    TDataSetNotifyEvent SavedBeforeDelete;
    bool BeforeDeleteHooked = false;
};

struct TNEGridRecord
{
    QPointer<TwwDBGrid> Grid;
    TKeyEvent SavedKeyDown;
};

constexpr quint32 neMarker1 = 0xA7680CFEu;
constexpr quint32 neMarker2 = 0x01324549u;

struct TNEresources
{
    QPointer<TMenuItem> InsertItem, CopyItem, DeleteItem, EditItem, PrintListItem, PrintItem;
    QPointer<TwwNavButton> InsertButton, CopyButton, DeleteButton, EditButton, PrintListButton, PrintButton;
    // The picture the edit toggle was last given here (none yet: -2).
    int EditButtonImage = -2;
    std::vector<QPointer<TDataSet>> DataSets;
    std::vector<QPointer<TDataSource>> DataSources;
    std::vector<QPointer<TwwDBGrid>> Grids;
    std::vector<TDataSetNEoptions> DataSetRecords;
    std::vector<TNEGridRecord> GridRecords;
    QPointer<TDataSource> MainSource;
    QPointer<QWidget> Form;
    TNEoptions InitialOptions;
    TNEoptions DefaultOptions;
    QPointer<TwwDBNavigator> Navigator;
    QPointer<TDataSet> SingleDataSet;
    QPointer<TwwNavButton> FilterButton;
    QPointer<TwwNavButton> PostButton, CancelButton, RefreshButton;
    bool EditingAllowed = false;
    quint32 SetupMarker[2] = {0, 0};
    quint32 ArraysMarker[2] = {0, 0};
    bool Updating = false;
    quint16 States = 0;
    TDataSetPermissions Rights;
    QPointer<TNEinternalComponent> Internal;
    TNEChangeEvent OnChange;
    bool Computing = false;
    TNECheckEvent OnCheck;
    TNEButtonEvent OnButton;
    TNECommandEvent OnCommand;

    bool IsSetUp() const { return SetupMarker[0] == neMarker1 && SetupMarker[1] == neMarker2; }
    bool HasArrays() const { return ArraysMarker[0] == neMarker1 && ArraysMarker[1] == neMarker2; }
    TDataSet *MainDataSet() const { return MainSource ? MainSource->DataSet() : nullptr; }
};

// Installs the controller's reactions on the navigator, grids and datasets;
// owned by the window, freed by NEDone.
class TNEinternalComponent : public QObject
{
    Q_OBJECT
public:
    TNEinternalComponent(QWidget *form, TNEresources *resources);
    ~TNEinternalComponent() override;

    bool NavButtonEnabled(TwwNavButton *button, bool &enabled);
    bool NavButtonAction(TwwNavButton *button);
    void GridKeyDown(TwwDBGrid *grid, int &key, TShiftState shift);
    void DataSetBeforeDelete(TDataSet *dataSet);
    void FilterButtonClick(QObject *sender);

private:
    void unhook();
    TNEresources *m_res;
};

// --- set-up, rights, states -----------------------------------------------------------------
void NEInit(QWidget *form, TNEresources &res, const TNEoptions &options, TDataSource *mainSource = nullptr,
            TDataSet *dataSet = nullptr);
void NEDone(TNEresources &res);
void NEReinit(TNEresources &res);
bool NEIsDataSetIncluded(const TNEresources &res, TDataSet *dataSet);
bool NEFindDataSource(const TNEresources &res, TDataSet *dataSet, TDataSource *&source);
void NELoadRights(TNEresources &res);
TAuthorities NEDataSetRights(const TNEresources &res, TDataSet *dataSet);
TDataSetNEoptions *NEFindRecord(TNEresources &res, TDataSet *dataSet);
TNEoptions NEOptionsOf(const TNEresources &res, TDataSet *dataSet);

bool NECanInsert(TNEresources &res, TDataSet *dataSet = nullptr);
bool NECanCopy(TNEresources &res, TDataSet *dataSet = nullptr);
bool NECanDelete(TNEresources &res, TDataSet *dataSet = nullptr);
bool NECanUpdate(TNEresources &res, TDataSet *dataSet = nullptr);
bool NECanModify(TNEresources &res, TDataSet *dataSet, quint8 flags, TField *field);
bool NEMasterAllowsChange(TNEresources &res, TDataSet *dataSet);
bool NEIsFieldEditable(TNEresources &res, TField *field);
bool NEAnyDataSetChangeable(TNEresources &res);

void NEUpdateState(TNEresources &res, bool quiet);
bool NECheckState(TNEresources &res, bool quiet);
void NESetEditingAllowed(TNEresources &res, bool allow);
void NEChangeOptions(TNEresources &res, const TNEoptions &add, const TNEoptions &remove, TDataSet *dataSet, bool force);
void NESetActiveDataSet(TNEresources &res, TDataSet *dataSet, const QString &name, const TNEoptions &add,
                        const TNEoptions &remove);
quint16 NEGetButtonStates(const TNEresources &res);
void NESetEditMenuItems(quint16 states, TMenuItem *insert, TMenuItem *copy, TMenuItem *del, TMenuItem *editToggle,
                        TMenuItem *post, TMenuItem *cancel, TMenuItem *refresh);
quint16 NEGetNavigationState(TwwDBNavigator *navigator, bool filterActive);
quint16 NEGetNavigationState(TwwDBNavigator *navigator);
void NESetNavMenuItems(quint16 states, TMenuItem *first, TMenuItem *priorPage, TMenuItem *prior, TMenuItem *next,
                       TMenuItem *nextPage, TMenuItem *last, TMenuItem *saveBookmark, TMenuItem *restoreBookmark,
                       TMenuItem *filterEdit, TMenuItem *filterDelete, TMenuItem *extra);
void NESetButtonImage(TNEresources &res, QObject *component, int imageIndex, bool force);

// --- commands and save questions ---------------------------------------------------------------
int QuerySaveButtons(quint8 flags, TDataSetState state);
bool NEQuerySave(TNEresources &res, quint8 flags);
bool QuerySaveDataSet(TDataSet *dataSet, quint8 flags);
bool QuerySaveDataSource(TDataSource *source, quint8 flags);
void NEToggleEditing(TNEresources &res);
void NERefreshData(TNEresources &res, int flags);
void NEFormClose(TNEresources &res);
void NEDispatchCommand(TNEresources &res, TMessageEvent &message);
void NEShowRecordCount(TDataSet *dataSet);
void NEShowRelations(TDataSet *dataSet);
void NEClickNavButton(TNEresources &res, TwwNavButtonStyle style);
bool NEAppendOnInsert(TNEresources &res, TDataSet *dataSet);

// The first navigator button of the style among the window's components.
TwwNavButton *NEFindNavButton(QWidget *form, TwwNavButtonStyle style);
