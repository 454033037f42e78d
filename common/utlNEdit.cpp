/*
 * Controls editing in a data window: which datasets may take inserts, copies, changes and deletes,
 * and how buttons, menu items, grids and data controls show it. NEInit collects the window's
 * components in a TNEresources record, loads the rights and hooks navigator, grids and datasets;
 * NEDone gives the hooks back. The NECan functions answer from the editing flag, options, rights
 * and the window's callback, and NEUpdateState turns the answers into the look of the window.
 * Commands arrive as messages in NEDispatchCommand and often become button clicks. NEQuerySave
 * settles open edits before the user's toggle or a refresh.
 */
#include "common/utlNEdit.h"
#include "common2/core/utlGuardedSlot.h"

#include "common/utlDBCtrls.h"
#include "common/utlNavButtons.h"
#include "common/utlOpenFilterDlg.h"
#include "common/utlStdGrid.h"
#include "common/utlStdPopupMenu.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlAbstractDBTypes.h"
#include "common2/core/utlKvcQueryState.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/DBClient.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/FilterDialog.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Messages.h"
#include "platform/win/MessageBoxService.h"

#include <algorithm>

#include <QScopeGuard>

namespace {
constexpr int kVkDelete = 46;
// One option out of a set is enough to refuse the action. neoFixedRecords stands in the insert,
// copy and delete sets but not in the update set: the number of records is fixed, their content is
// not. neoLockExisting is the reverse for new records: it refuses delete and update, while insert
// and copy stay open.
const TNEoptions kInsertRefused{neoReadOnly, neoFixedRecords, neoNoInsert, neoDisabled};
const TNEoptions kCopyRefused{neoReadOnly, neoFixedRecords, neoNoCopy, neoDisabled};
const TNEoptions kDeleteRefused{neoReadOnly, neoFixedRecords, neoNoDelete, neoLockExisting, neoDisabled};
const TNEoptions kUpdateRefused{neoReadOnly, neoNoUpdate, neoLockExisting, neoDisabled};
const TNEoptions kInsertModes{neoInsertOnInsert, neoAppendOnInsert};

bool isEmptyDataSet(TDataSet *ds)
{
    // Bof and Eof together mean that there is no record. A first record just being inserted does
    // not count as empty, so a master in that state passes the test for an empty master in
    // NEMasterAllowsChange.
    return ds->Bof() && ds->Eof() && ds->State() != dsInsert;
}
bool openAndNotEmpty(TDataSet *ds)
{
    return ds && ds->Active() && !isEmptyDataSet(ds);
}

// Exclusion of the two insert modes: adding one removes the other.
void excludeInsertModes(const TNEoptions &add, TNEoptions &remove)
{
    // Callers compute (options + add) - remove, so what lands in remove wins. Adding
    // neoAppendOnInsert takes neoInsertOnInsert out; a call that adds both modes ends with
    // neither.
    if (add.Contains(neoInsertOnInsert))
        remove = remove + TNEoptions{neoAppendOnInsert};
    if (add.Contains(neoAppendOnInsert))
        remove = remove + TNEoptions{neoInsertOnInsert};
}

bool checkAllows(TNEresources &res, TDataSet *ds, quint16 code)
{
    // While NEUpdateState computes, the window is not asked for each action. It gets one call
    // there with all the allowed actions together.
    if (!res.OnCheck || res.Computing)
        return true;
    // Starts as the asked code, so a handler that leaves the value alone agrees; setting it to 0
    // refuses.
    quint16 allowed = code;
    res.OnCheck(ds, code, allowed);
    return allowed != 0;
}

// Null unless the framework runs with one editing flag for the whole program and the main form can
// hold it. With null the callers use the window's own flag in TNEresources.
IKvcEditableForm *mainEditableForm()
{
    TkvcFramework *fw = KvcFramework();
    if (!fw || !fw->FormsOptions.testFlag(foOneEditFlag))
        return nullptr;
    return dynamic_cast<IKvcEditableForm *>(Application::MainForm());
}

QStringList fieldNames(const std::vector<TField *> &fields)
{
    QStringList names;
    for (TField *f : fields)
        if (f)
            names << f->FieldName();
    return names;
}

bool filterHasCriteria(TDataSet *ds)
{
    if (!ds)
        return false;
    TwwFilterDialog *dialog = FindFilterDialog(ds);
    return dialog && !dialog->FieldInfo().empty();
}

QString saveQuestionText()
{
    return LangText(QStringLiteral("Änderungen in Datenbanken speichern?"),
                    QStringLiteral("Save all edits in database?"));
}

TModalResult askSave(QWidget *parent, const QString &text, int buttons)
{
    MessageBoxRequest request;
    request.text = text;
    request.type = mtConfirmation;
    request.buttons = buttons;
    request.defaultButton = mbYes;
    return ModalResultOf(MessageBoxService::ask(parent, request));
}

QList<QObject *> ownedComponents(QWidget *form)
{
    return form->findChildren<QObject *>();
}

void setToggleTexts(TNEresources &res, bool available)
{
    // Texts name what a click will do, the picture shows the present state. With editing allowed
    // the text offers to lock; when nothing can be changed the text offers to allow, but the
    // picture is the one for unavailable.
    const bool allowed = available && res.EditingAllowed;
    const QString hint = allowed ? LangText(QStringLiteral("Bearbeiten sperren"), QStringLiteral("Disallow editing"))
                                 : LangText(QStringLiteral("Bearbeiten zulassen"), QStringLiteral("Allow editing"));
    const QString caption = allowed
                                ? LangText(QStringLiteral("&Bearbeiten sperren"), QStringLiteral("&Disallow editing"))
                                : LangText(QStringLiteral("&Bearbeiten zulassen"), QStringLiteral("&Allow editing"));
    const int image = !available ? kpicEditingUnavailable : allowed ? kpicEditingAllowed : kpicEditingLocked;
    if (res.EditButton) {
        res.EditButton->setToolTip(hint);
        // The same picture again would give the button its icon anew, and
        // with it lay out the navigator and repaint the window below it, on
        // every step of the record.
        if (res.EditButtonImage != image) {
            res.EditButtonImage = image;
            NESetButtonImage(res, res.EditButton, image, true);
        }
    }
    if (res.EditItem) {
        res.EditItem->setText(caption);
        res.EditItem->setToolTip(hint);
        res.EditItem->setStatusTip(hint);
        NESetButtonImage(res, res.EditItem, image, true);
    }
}
} // namespace

// =====================================================================================
// Set-up
// =====================================================================================
bool NEIsDataSetIncluded(const TNEresources &res, TDataSet *dataSet)
{
    if (!dataSet)
        return false;
    if (res.DefaultOptions.Contains(neoAllDataSets))
        return true;
    // Only queries and tables count, and of these only the ones whose lowest empty-SQL flag is
    // clear. If the components of the dataset's own database cannot answer, the default ones are
    // asked; if these fail too, the dataset is not managed.
    auto ask = [dataSet](TAbstractDBComponets *db) {
        return db->IsDataSetKind(dataSet, kdkQuery | kdkTable) && (db->GetSQLEmptyFlags(dataSet) & 1) == 0;
    };
    try {
        return ask(GetDBComponents(dataSet));
    } catch (const std::exception &) {
        try {
            return ask(GetDefaultDBComponents());
        } catch (const std::exception &) {
            return false;
        }
    }
}

bool NEFindDataSource(const TNEresources &res, TDataSet *dataSet, TDataSource *&source)
{
    source = nullptr;
    // The main source is the last choice. NESetActiveDataSet points it at other datasets, so a
    // record tied to it could end up steering the controls of a different dataset; a source of its
    // own stays with its dataset.
    for (const auto &ds : res.DataSources)
        if (ds && ds != res.MainSource && ds->DataSet() == dataSet) {
            source = ds;
            return true;
        }
    if (res.MainSource && res.MainSource->DataSet() == dataSet) {
        source = res.MainSource;
        return true;
    }
    return false;
}

void NELoadRights(TNEresources &res)
{
    // Rights are asked for the collected datasets in one call, so this must run after DataSets is
    // complete. A dataset added later has no entry until it runs again.
    QList<QObject *> sets;
    for (const auto &ds : res.DataSets)
        if (ds)
            sets << ds.data();
    res.Rights = TDataSetPermissions();
    GetDataSetsAuthorities(res.Rights, res.Form, sets, res.DefaultOptions.Contains(neoRightsFlag) ? 1 : 0);
}

TAuthorities NEDataSetRights(const TNEresources &res, TDataSet *dataSet)
{
    return GetComponentAuthorities(res.Rights, dataSet);
}

TDataSetNEoptions *NEFindRecord(TNEresources &res, TDataSet *dataSet)
{
    if (!dataSet)
        return nullptr;
    for (auto &r : res.DataSetRecords)
        if (r.DataSet == dataSet)
            return &r;
    return nullptr;
}

TNEoptions NEOptionsOf(const TNEresources &res, TDataSet *dataSet)
{
    // A dataset without a record is judged by the default options. NEFindRecord gives null in the
    // same case, and NECanModify refuses on that, so such a dataset can follow the insert rules
    // but not the change rules.
    for (const auto &r : res.DataSetRecords)
        if (dataSet && r.DataSet == dataSet)
            return r.Options;
    return res.DefaultOptions;
}

void NESetButtonImage(TNEresources &res, QObject *component, int imageIndex, bool force)
{
    if (!component)
        return;
    bool use = force;
    // fwdbDisableStdNavigatorIcons ends the call before anything else, even with force set.
    // Otherwise the picture is set when it is forced, when the framework asks for standard icons,
    // or when the application has its own procedure for pictures.
    if (TkvcDBFramework *db = (res.MainSource ? KvcDBFramework(res.MainSource) : nullptr)) {
        if (db->Options().testFlag(fwdbDisableStdNavigatorIcons))
            return;
        use = force || db->Options().testFlag(fwdbForceStdNavigatorIcons);
    }
    TkvcFramework *fw = KvcFramework();
    const bool event = fw && fw->DefineNavigatorImagesProcedure;
    if (!use && !event)
        return;
    // The application's procedure goes first and the index is set on the component afterwards in
    // any case.
    if (event)
        fw->DefineNavigatorImagesProcedure(res.Form, imageIndex, component);
    if (auto *button = qobject_cast<TwwNavButton *>(component))
        button->SetImageIndex(imageIndex);
    else if (auto *item = qobject_cast<TMenuItem *>(component))
        SetMenuItemImageIndexValue(item, imageIndex);
}

void NEInit(QWidget *form, TNEresources &res, const TNEoptions &options, TDataSource *mainSource, TDataSet *dataSet)
{
    // 1. Flags of the framework.
    TkvcFramework *fw = KvcFramework();
    const bool imagesEvent = fw && fw->DefineNavigatorImagesProcedure;
    bool stdIcons = false, hidePages = false;
    if (TkvcDBFramework *db = (mainSource ? KvcDBFramework(mainSource) : nullptr)) {
        stdIcons = imagesEvent || db->Options().testFlag(fwdbForceStdNavigatorIcons);
        hidePages = db->Options().testFlag(fwdbHideNextPageNavigatorButton);
    }

    // 2. A clean record.
    if (res.Internal)
        NEDone(res);
    // These three callbacks are carried over the reset because the window assigns them before
    // NEInit, and the update at the end of NEInit already asks OnCheck. The other members return
    // to their defaults.
    const TNECheckEvent check = res.OnCheck;
    const TNEButtonEvent buttonEvent = res.OnButton;
    const TNECommandEvent commandEvent = res.OnCommand;
    res = TNEresources();
    res.OnCheck = check;
    res.OnButton = buttonEvent;
    res.OnCommand = commandEvent;
    res.Form = form;
    res.InitialOptions = options;
    res.DefaultOptions = options;
    res.MainSource = mainSource;
    const bool noPrint = options.Contains(neoNoPrint);

    // 3. The window's components by name and class.
    struct PendingImage
    {
        QPointer<QObject> component;
        int index;
    };
    // Pictures are only noted during the walk and set after it. NESetButtonImage looks at the
    // options behind the main source, and that source may first be found through a navigator later
    // in the walk.
    std::vector<PendingImage> images;
    for (QObject *c : ownedComponents(form)) {
        const QString name = c->objectName();
        if (auto *item = qobject_cast<TMenuItem *>(c)) {
            if (name.compare(QLatin1String("mnu_Edit_InsertRow"), Qt::CaseInsensitive) == 0)
                res.InsertItem = item;
            else if (name.compare(QLatin1String("mnu_Edit_CopyRow"), Qt::CaseInsensitive) == 0)
                res.CopyItem = item;
            else if (name.compare(QLatin1String("mnu_Edit_DeleteRow"), Qt::CaseInsensitive) == 0)
                res.DeleteItem = item;
            else if (name.compare(QLatin1String("mnu_Edit_EditRow"), Qt::CaseInsensitive) == 0)
                res.EditItem = item;
            else if (!noPrint && name.compare(QLatin1String("mnu_Extras_PrintList"), Qt::CaseInsensitive) == 0)
                res.PrintListItem = item;
            else if (!noPrint && name.compare(QLatin1String("mnu_Extras_Print"), Qt::CaseInsensitive) == 0)
                res.PrintItem = item;
        } else if (auto *b = qobject_cast<TwwNavButton *>(c)) {
            // Buttons are known by name first and by style second. A filter or page button
            // therefore needs no fixed name, while insert, copy, delete, edit, post, cancel and
            // refresh do.
            auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
            if (is("navb_Insert")) {
                res.InsertButton = b;
                images.push_back({b, kpicInsert});
            } else if (is("navb_CopyRow")) {
                res.CopyButton = b;
                images.push_back({b, kpicCopyRow});
            } else if (is("navb_Delete")) {
                res.DeleteButton = b;
                images.push_back({b, kpicDelete});
            } else if (is("navb_Edit")) {
                res.EditButton = b;
                // Marks the button as having no picture yet. It is left out of the noted pictures
                // because setToggleTexts chooses its picture from the state and sets it only when
                // the index differs from the one kept here.
                res.EditButtonImage = -2;
            } else if (is("navb_Post")) {
                res.PostButton = b;
                images.push_back({b, kpicPost});
            } else if (is("navb_Cancel")) {
                res.CancelButton = b;
                images.push_back({b, kpicCancel});
            } else if (is("navb_Refresh")) {
                res.RefreshButton = b;
                images.push_back({b, kpicRefresh});
            } else if (b->Style() == nbsFilterDialog) {
                res.FilterButton = b;
                images.push_back({b, kpicFilter});
            } else if (b->Style() == nbsPriorPage || b->Style() == nbsNextPage) {
                images.push_back({b, b->Style() == nbsPriorPage ? kpicPriorPage : kpicNextPage});
                if (hidePages)
                    b->setVisible(false);
            } else if (!noPrint && is("navb_PrintList")) {
                res.PrintListButton = b;
                images.push_back({b, kpicPrintList});
            } else if (!noPrint && is("navb_Print")) {
                res.PrintButton = b;
                images.push_back({b, kpicPrint});
            }
            // The print buttons are found before the moves take the standard pictures.
            else if (stdIcons) {
                int index = -1;
                switch (b->Style()) {
                case nbsFirst: index = kpicFirst; break;
                case nbsPrior: index = kpicPrior; break;
                case nbsNext: index = kpicNext; break;
                case nbsLast: index = kpicLast; break;
                case nbsSaveBookmark: index = kpicSaveBookmark; break;
                case nbsRestoreBookmark: index = kpicRestoreBookmark; break;
                default: break;
                }
                if (index >= 0)
                    images.push_back({b, index});
            }
        } else if (auto *nav = qobject_cast<TwwDBNavigator *>(c)) {
            // The first navigator found is the one that is hooked. Its data source becomes the
            // main source only when the caller passed none.
            if (!res.Navigator) {
                res.Navigator = nav;
                if (!res.MainSource)
                    res.MainSource = nav->DataSource();
            }
        } else if (auto *ds = qobject_cast<TDataSet *>(c)) {
            if (NEIsDataSetIncluded(res, ds))
                res.DataSets.push_back(ds);
        } else if (auto *grid = qobject_cast<TwwDBGrid *>(c)) {
            res.Grids.push_back(grid);
        } else if (auto *src = qobject_cast<TDataSource *>(c)) {
            res.DataSources.push_back(src);
        }
    }
    for (const auto &img : images)
        NESetButtonImage(res, img.component, img.index, false);

    // 4, 5. What every data window must have.
    if (!res.InsertButton || !res.DeleteButton || !res.EditButton)
        throw EAssertionFailed(QStringLiteral(
            "navigator buttons navb_Insert, navb_Delete and navb_Edit are required (utlNEdit, line 2657)"));
    // A lone data source is taken as the main one. With two or more there is no way to choose, and
    // the check below stops the set-up.
    if (!res.MainSource && res.DataSources.size() == 1) {
        res.MainSource = res.DataSources.front();
        if (res.Navigator && !res.Navigator->DataSource())
            res.Navigator->SetDataSource(res.MainSource);
    }
    if (!res.MainSource)
        throw EAssertionFailed(QStringLiteral("the window has no main data source (utlNEdit, line 2664)"));

    // 6, 7. Single dataset, grid records.
    res.SingleDataSet = dataSet ? dataSet : res.MainSource->DataSet();
    for (const auto &grid : res.Grids) {
        // The grid's own key handler is saved here, before the internal component replaces it.
        // GridKeyDown passes keys on to it and unhook puts it back.
        res.GridRecords.push_back({grid, grid->OnKeyDown});
        if (res.DefaultOptions.Contains(neoGridDataSets)) {
            TDataSet *ds = grid->DataSet();
            // The dataset behind a grid may belong to another owner and so be missed by the walk.
            // The search keeps a dataset shared by two grids from being listed twice.
            if (ds && NEIsDataSetIncluded(res, ds)
                && std::find(res.DataSets.begin(), res.DataSets.end(), ds) == res.DataSets.end())
                res.DataSets.push_back(ds);
        }
    }

    // 8. One record per managed dataset that has a data source on the window.
    for (const auto &ds : res.DataSets) {
        if (!ds)
            continue;
        if (!res.DefaultOptions.Contains(neoAllDataSets)) {
            try {
                if (GetDBComponents(ds)->GetSQLEmptyFlags(ds) & 1)
                    continue;
            } catch (const std::exception &) {
                continue;
            }
        }
        TDataSource *source = nullptr;
        // A dataset without a data source here gets no record. It is still opened, saved and
        // closed with the others, but NECanModify refuses it and it does not count for
        // NEAnyDataSetChangeable.
        if (!NEFindDataSource(res, ds, source))
            continue;
        TDataSetNEoptions record;
        record.DataSet = ds;
        record.DataSource = source;
        // Each record starts with a copy of the default options. From here on the two can differ,
        // as NEChangeOptions and NESetActiveDataSet change them separately.
        record.Options = res.DefaultOptions;
        res.DataSetRecords.push_back(std::move(record));
    }

    // 9. Arrays, popup menu, rights, the internal component.
    res.ArraysMarker[0] = neMarker1;
    res.ArraysMarker[1] = neMarker2;
    AssignStdPopupMenu(form);
    NELoadRights(res);
    // Must follow the filling of GridRecords and DataSetRecords, since the constructor walks both
    // to place its hooks. The form owns the component, and its destructor still reads the record,
    // so the record has to live at least as long as the component.
    res.Internal = new TNEinternalComponent(form, &res);

    // 11. Values of the data controls.
    RefreshDBControlValues(0, form, nullptr);
    if (res.DefaultOptions.Contains(neoRadioRefresh)
        || (!res.DefaultOptions.Contains(neoNoRadioRefresh) && fw && fw->Options.testFlag(fwTranslateCompLangOnInit)))
        RefreshRadioGroups(form);

    // 12. Sort orders.
    if (res.DefaultOptions.Contains(neoGridSort))
        for (const auto &grid : res.Grids)
            if (grid)
                RestoreGridSort(grid, true);

    // 13. Opening.
    if (res.DefaultOptions.Contains(neoOpenDataSets))
        for (const auto &ds : res.DataSets) {
            if (!ds || ds->Active())
                continue;
            // A dataset without the select right stays closed. The NECan functions then refuse
            // every action on it, because they all ask for an open dataset.
            if (!NEDataSetRights(res, ds).testFlag(atSelect))
                continue;
            // The right was tested just above, which the option passes on. Sort orders are
            // restored before this step and layouts after it, as the layouts are restored only for
            // open datasets.
            OpenDataSet(ds, TkvcOpenOptions(kooAuthorityPassed));
        }

    // 14. Layouts and grid options.
    for (const auto &grid : res.Grids) {
        if (!grid)
            continue;
        TDataSet *ds = grid->DataSet();
        if (res.DefaultOptions.Contains(neoGridLayouts) && ds && ds->Active())
            RestoreGridLayout(grid);
        // Bits are cleared first and set second, so a bit in both masks ends up set: options 0111
        // with clear mask 0011 and set mask 0001 give 0101. Without a framework for the dataset
        // only dgCancelOnExit is taken out.
        if (TkvcDBFramework *db = (ds ? KvcDBFramework(ds) : nullptr))
            grid->Options = (grid->Options & ~db->defaultClearGridOptions()) | db->defaultSetGridOptions();
        else
            grid->Options &= ~TwwDBGridOptions(dgCancelOnExit);
    }

    // 15. Set up; editing starts locked (or as the whole program is).
    res.SetupMarker[0] = neMarker1;
    res.SetupMarker[1] = neMarker2;
    IKvcEditableForm *main = mainEditableForm();
    // Needs the records and the rights, which is why it comes this late. Without a program-wide
    // flag the window starts locked, even for a user with all rights.
    res.EditingAllowed = main && main->GetEditingAllowed() && NEAnyDataSetChangeable(res);

    // 16, 17.
    NEUpdateState(res, true);
    // Called last, so that the application gets a record that is complete and already updated.
    if (fw && fw->CreateFormEx)
        fw->CreateFormEx(form, &res);
}

void NEDone(TNEresources &res)
{
    // Deleting comes first: the destructor calls unhook, which needs res.Internal to point to it
    // still and both record lists to be filled. Clearing them earlier would leave handlers behind
    // that lead to a deleted object.
    if (res.Internal)
        delete res.Internal.data();
    res.Internal = nullptr;
    res.DataSets.clear();
    res.DataSources.clear();
    res.Grids.clear();
    res.DataSetRecords.clear();
    res.GridRecords.clear();
    res.ArraysMarker[0] = res.ArraysMarker[1] = 0;
}

void NEReinit(TNEresources &res)
{
    QWidget *form = res.Form;
    // Copies are needed, since NEInit takes the options by reference and resets the record they
    // come from. The initial options are used because DefaultOptions may by now be those of
    // another active dataset.
    const TNEoptions options = res.InitialOptions;
    TDataSource *main = res.MainSource;
    TDataSet *single = res.SingleDataSet;
    NEDone(res);
    NEInit(form, res, options, main, single);
}

// =====================================================================================
// Permissions
// =====================================================================================
bool NEMasterAllowsChange(TNEresources &res, TDataSet *dataSet)
{
    if (!dataSet)
        return true;
    // A dataset without a master, or whose master source has no dataset, depends on nobody and may
    // change.
    TDataSource *masterSource = dataSet->MasterSource();
    TDataSet *master = masterSource ? masterSource->DataSet() : nullptr;
    if (!master)
        return true;
    const TNEoptions options = NEOptionsOf(res, dataSet);
    // Detail records need a master record to belong to, so a closed or empty master refuses. The
    // way out is neoIgnoreEmptyMaster or a master query whose operation state carries the bit
    // tested below.
    if (!options.Contains(neoIgnoreEmptyMaster) && (!master->Active() || isEmptyDataSet(master))) {
        auto *state = dynamic_cast<IKvcQueryState *>(master);
        if (!state || (state->GetOperationState() & 0x400000u) == 0)
            return false;
    }
    // A new master record counts as a record in the test above, so details may be added while it
    // is still unsaved. This option forbids that and makes the user post the master first.
    if (options.Contains(neoNoInsertWhileMasterInserts) && master->State() == dsInsert)
        return false;
    return true;
}

// A null dataset in the NECan functions means the window's main dataset.
static TDataSet *defaultDataSet(TNEresources &res, TDataSet *dataSet)
{
    return dataSet ? dataSet : res.MainDataSet();
}

bool NECanInsert(TNEresources &res, TDataSet *dataSet)
{
    if (!res.EditingAllowed)
        return false;
    TDataSet *ds = defaultDataSet(res, dataSet);
    // A closed dataset cannot take a new record.
    if (!ds || !ds->Active())
        return false;
    // From here on each test can only refuse. The window's callback is asked after the options and
    // the master, so it does not have to repeat those tests; the right comes last.
    if (NEOptionsOf(res, ds).ContainsAny(kInsertRefused))
        return false;
    if (!NEMasterAllowsChange(res, ds) || !checkAllows(res, ds, neopInsert))
        return false;
    return NEDataSetRights(res, ds).testFlag(atInsert);
}

bool NECanCopy(TNEresources &res, TDataSet *dataSet)
{
    if (!res.EditingAllowed)
        return false;
    TDataSet *ds = defaultDataSet(res, dataSet);
    // Unlike an insert, a copy needs a record to copy from. It creates a new one, so it is judged
    // by the insert right and the same master rule.
    if (!openAndNotEmpty(ds) || NEOptionsOf(res, ds).ContainsAny(kCopyRefused))
        return false;
    if (!NEMasterAllowsChange(res, ds) || !checkAllows(res, ds, neopCopy))
        return false;
    return NEDataSetRights(res, ds).testFlag(atInsert);
}

bool NECanDelete(TNEresources &res, TDataSet *dataSet)
{
    if (!res.EditingAllowed)
        return false;
    TDataSet *ds = defaultDataSet(res, dataSet);
    if (!openAndNotEmpty(ds) || NEOptionsOf(res, ds).ContainsAny(kDeleteRefused))
        return false;
    // The master is not asked here: a record that exists may be deleted whatever state its master
    // is in.
    if (!checkAllows(res, ds, neopDelete))
        return false;
    return NEDataSetRights(res, ds).testFlag(atDelete);
}

// Judges by options and right for the dataset as a whole, without asking the window's callback.
// NECanModify is the finer test, with field lists and the insert case.
bool NECanUpdate(TNEresources &res, TDataSet *dataSet)
{
    if (!res.EditingAllowed)
        return false;
    TDataSet *ds = defaultDataSet(res, dataSet);
    if (!openAndNotEmpty(ds) || NEOptionsOf(res, ds).ContainsAny(kUpdateRefused))
        return false;
    return NEDataSetRights(res, ds).testFlag(atUpdate);
}

bool NECanModify(TNEresources &res, TDataSet *dataSet, quint8 flags, TField *field)
{
    if (!res.EditingAllowed)
        return false;
    // The dataset is taken from the first source that names one: the argument, then the field,
    // then the main dataset.
    TDataSet *ds = dataSet ? dataSet : field ? field->DataSet() : res.MainDataSet();
    if (!ds || !ds->Active())
        return false;
    const TNEoptions options = NEOptionsOf(res, ds);
    if (options.ContainsAny(TNEoptions{neoReadOnly, neoNoUpdate, neoDisabled}))
        return false;
    quint16 code = neopChange;
    TAuthority right = atUpdate;
    // Typing into an empty dataset inserts; a record being inserted is the
    // user's new record: both are judged by the insert right.
    if (isEmptyDataSet(ds) || ds->State() == dsInsert) {
        if (options.ContainsAny(TNEoptions{neoFixedRecords, neoNoUpdate}) || !NEMasterAllowsChange(res, ds))
            return false;
        code = neopInsert;
        right = atInsert;
    }
    // Only datasets with a record can be modified, because the field lists live there.
    TDataSetNEoptions *record = NEFindRecord(res, ds);
    if (!checkAllows(res, ds, code) || !NEDataSetRights(res, ds).testFlag(right) || !record)
        return false;
    // Without field lists the answer is for the whole dataset. With them a given field must stand
    // in EditableFields; without a field it is enough that flags has its lowest bit set or that
    // either list has an entry.
    if (!options.Contains(neoFieldLists))
        return !options.Contains(neoLockExisting);
    if (field)
        return std::find(record->EditableFields.begin(), record->EditableFields.end(), field)
               != record->EditableFields.end();
    return (flags & 1) || !record->EditableFields.empty() || !record->ReadOnlyFields.empty();
}

bool NEIsFieldEditable(TNEresources &res, TField *field)
{
    if (!field)
        return false;
    TDataSetNEoptions *record = NEFindRecord(res, field->DataSet());
    if (!record)
        return false;
    // A filled EditableFields works as a list of the allowed fields and ReadOnlyFields is then not
    // looked at. Otherwise a field is editable unless it is listed as read-only, so two empty
    // lists allow every field.
    if (!record->EditableFields.empty())
        return std::find(record->EditableFields.begin(), record->EditableFields.end(), field)
               != record->EditableFields.end();
    return std::find(record->ReadOnlyFields.begin(), record->ReadOnlyFields.end(), field)
           == record->ReadOnlyFields.end();
}

bool NEAnyDataSetChangeable(TNEresources &res)
{
    for (const auto &r : res.DataSetRecords) {
        // The editing flag is left out on purpose of the question: the toggle must be offered
        // while the window is still locked. One dataset with one of the three rights is enough.
        if (!r.DataSet || r.Options.Contains(neoNotEditable))
            continue;
        const TAuthorities a = NEDataSetRights(res, r.DataSet);
        if (a & (atInsert | atDelete | atUpdate))
            return true;
    }
    return false;
}

// =====================================================================================
// Field lists
// =====================================================================================
static void buildFieldLists(TDataSetNEoptions &r)
{
    TDataSet *ds = r.DataSet;
    r.EditableFields.clear();
    r.ReadOnlyFields.clear();
    if (!ds)
        return;
    // The lock turns the meaning of the lists round. Without it all fields are open and exceptions
    // are named read-only; with it all are closed and exceptions are named editable.
    const bool lock = r.Options.Contains(neoLockExisting);
    auto allFields = [ds](std::vector<TField *> &list) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            list.push_back(ds->Fields()->Fields(i));
    };
    // A name the dataset does not know puts a null into the list. fieldNames leaves such entries
    // out when the names are handed to the controls.
    auto named = [ds](const QStringList &names, std::vector<TField *> &list) {
        for (const QString &n : names)
            list.push_back(ds->FindField(n));
    };
    if (r.FieldEvent) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField *f = ds->Fields()->Fields(i);
            // A flag set by the event means read-only. Without the lock the flagged fields go into
            // ReadOnlyFields; with it the fields not flagged go into EditableFields.
            bool flag = false;
            r.FieldEvent(f, flag);
            if (!lock && flag)
                r.ReadOnlyFields.push_back(f);
            else if (lock && !flag)
                r.EditableFields.push_back(f);
        }
    } else if (!lock) {
        // With names given, only ReadOnlyFields is filled and EditableFields stays empty, so that
        // the list of exceptions decides.
        if (r.ReadOnlyFieldNames.isEmpty())
            allFields(r.EditableFields);
        named(r.ReadOnlyFieldNames, r.ReadOnlyFields);
    } else if (!r.EditableFieldNames.isEmpty()) {
        // Under the lock the editable names win over both read-only lists. Without them,
        // additional read-only names turn the lock into exceptions: ReadOnlyFieldNames A and
        // MoreReadOnlyFieldNames B close A and B and leave a field C open. With neither, all
        // fields are closed.
        named(r.EditableFieldNames, r.EditableFields);
    } else if (r.MoreReadOnlyFieldNames.isEmpty()) {
        allFields(r.ReadOnlyFields);
    } else {
        named(r.ReadOnlyFieldNames, r.ReadOnlyFields);
        named(r.MoreReadOnlyFieldNames, r.ReadOnlyFields);
    }
}

static void applyFieldReadOnly(TDataSetNEoptions &r)
{
    TDataSet *ds = r.DataSet;
    if (!ds)
        return;
    bool disabled = false;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField *f = ds->Fields()->Fields(i);
        // The order is the one that buildFieldLists expects: the allowed fields first, then the
        // forbidden ones, and the lock alone when both lists are empty.
        bool readOnly;
        if (!r.EditableFields.empty())
            readOnly = std::find(r.EditableFields.begin(), r.EditableFields.end(), f) == r.EditableFields.end();
        else if (!r.ReadOnlyFields.empty())
            readOnly = std::find(r.ReadOnlyFields.begin(), r.ReadOnlyFields.end(), f) != r.ReadOnlyFields.end();
        else
            readOnly = r.Options.Contains(neoLockExisting);
        if (f->ReadOnly() == readOnly)
            continue;
        // Controls are switched off only at the first field that really changes. This runs on
        // every update, and a pass without a change must not make the controls refresh.
        if (!disabled && !r.Options.Contains(neoNoDisableControls)) {
            ds->DisableControls();
            disabled = true;
        }
        f->SetReadOnly(readOnly);
    }
    if (disabled)
        ds->EnableControls();
}

// =====================================================================================
// States
// =====================================================================================
void NEUpdateState(TNEresources &res, bool quiet)
{
    // Updating stops a second run that is started from within this one, for instance by a handler
    // or a control that reacts to the changes below. The guard resets it on an exception too, or
    // the window would never update again.
    if (!res.IsSetUp() || res.Updating)
        return;
    res.Updating = true;
    const auto updated = qScopeGuard([&res] { res.Updating = false; });

    TDataSet *main = res.MainDataSet();
    res.Computing = true;
    // Only the bits computed here are cleared, the others stay. Post, cancel and refresh are not
    // computed at all; NEGetButtonStates reads them from the buttons.
    quint16 states = res.States & ~quint16(nesInsert | nesCopy | nesDelete | nesToggle | nesEditing | nesPrint);
    if (NECanInsert(res, main))
        states |= nesInsert;
    if (NECanCopy(res, main))
        states |= nesCopy;
    if (NECanDelete(res, main))
        states |= nesDelete;
    res.Computing = false;
    // The single question to the window: the second argument holds the actions found allowed, and
    // the handler can change the states in the third.
    if (res.OnCheck)
        res.OnCheck(main, states & (nesInsert | nesCopy | nesDelete), states);

    // The style decides who acts on a click: NavButtonAction carries out nbsInsert and nbsDelete
    // itself and leaves nbsCustom to others. So a window with neoCustomInsert or neoCustomDelete
    // gets its own click.
    const bool canInsert = states & nesInsert;
    const bool canDelete = states & nesDelete;
    if (res.InsertButton)
        res.InsertButton->SetStyle(canInsert && res.DefaultOptions.Contains(neoCustomInsert) ? nbsCustom : nbsInsert);
    if (res.DeleteButton)
        res.DeleteButton->SetStyle(canDelete && !res.DefaultOptions.Contains(neoCustomDelete) ? nbsDelete : nbsCustom);
    if (res.EditButton)
        res.EditButton->SetStyle(nbsCustom);

    const bool available = NEAnyDataSetChangeable(res);
    // Toggle means that editing could be switched, editing means that it is on. With rights but a
    // locked window only the first is set.
    if (available) {
        states |= nesToggle;
        if (res.EditingAllowed)
            states |= nesEditing;
    }
    setToggleTexts(res, available);
    if (!res.DefaultOptions.Contains(neoNoPrint) && openAndNotEmpty(main))
        states |= nesPrint;
    // Must be stored before the navigator updates its buttons, because NavButtonEnabled reads the
    // edit and print states from here.
    res.States = states;

    if (res.Navigator)
        res.Navigator->UpdateButtons();

    if (res.EditItem)
        res.EditItem->setEnabled(states & nesToggle);
    if (res.InsertItem)
        res.InsertItem->setEnabled(states & nesInsert);
    if (res.CopyItem)
        res.CopyItem->setEnabled(states & nesCopy);
    if (res.DeleteItem)
        res.DeleteItem->setEnabled(states & nesDelete);
    if (!res.DefaultOptions.Contains(neoNoPrint)) {
        if (res.PrintListItem)
            res.PrintListItem->setEnabled(states & nesPrint);
        if (res.PrintItem)
            res.PrintItem->setEnabled(states & nesPrint);
    }

    for (const auto &grid : res.Grids) {
        if (!grid || !grid->DataSource())
            continue;
        // Asked with flag 1, so a dataset with field lists counts as editable even when no list
        // has an entry. For managed sources and the main source the value is written again further
        // down, and the last write counts.
        grid->DataSource()->SetAutoEdit(NECanModify(res, grid->DataSet(), 1, nullptr));
    }

    // Each managed source's controls follow its state; one walk over the
    // window's controls serves all sources (a window has many controls and
    // a dozen datasets, and this runs on every step of the main dataset).
    std::vector<TDBControlsEditable> controls;
    controls.reserve(res.DataSetRecords.size());
    const bool bySource = res.DefaultOptions.Contains(neoControlsBySource);
    for (auto &r : res.DataSetRecords) {
        if (!r.DataSource)
            continue;
        TDBControlsEditable c;
        c.DataSource = r.DataSource;
        // The bit in Flags stays set once field lists were used. If neoFieldLists is removed
        // later, the fields still go through this branch and lose the read-only state that an
        // earlier run gave them.
        if (!bySource && ((r.Flags & 1) || r.Options.Contains(neoFieldLists))) {
            r.Flags |= 1;
            // The lists decide NECanModify's answer, so they come first.
            buildFieldLists(r);
            applyFieldReadOnly(r);
            c.Editable = NECanModify(res, r.DataSet, 1, nullptr);
            c.PerField = true;
            c.EditableFields = fieldNames(r.EditableFields);
            c.ReadOnlyFields = fieldNames(r.ReadOnlyFields);
        } else {
            c.Editable = NECanModify(res, r.DataSet, 0, nullptr);
        }
        controls.push_back(std::move(c));
    }
    if (res.Form)
        SetDBControlsEditableBySource(res.Form, controls, 0);
    // AutoEdit follows the same answer as the controls, so typing starts an edit only where the
    // controls allow it.
    for (const TDBControlsEditable &c : controls)
        c.DataSource->SetAutoEdit(c.Editable);
    // Comes last because the main source may also be a managed one, and its value must then be
    // that of the active dataset.
    if (res.MainSource)
        res.MainSource->SetAutoEdit(NECanModify(res, main, 0, nullptr));

    // The code 2 reports new states. Callers that pass quiet often report their own change
    // afterwards: 1 for the editing flag and 3 for the active dataset.
    if (!quiet && res.OnChange)
        res.OnChange(&res, 2);
    // Posted, not sent: the main form reacts later from its message queue, after this update has
    // finished.
    if (QWidget *mainForm = Application::MainForm())
        PostMessage(mainForm, WM_KVC_NESTATESCHANGED, 0, 0);
}

bool NECheckState(TNEresources &res, bool quiet)
{
    NEUpdateState(res, quiet);
    return res.IsSetUp() && openAndNotEmpty(res.MainDataSet());
}

void NESetEditingAllowed(TNEresources &res, bool allow)
{
    // Allowing has no effect when nothing can be changed. Open edits are neither saved nor asked
    // about here; NEToggleEditing does that before it switches.
    const bool value = allow && NEAnyDataSetChangeable(res);
    if (value == res.EditingAllowed)
        return;
    res.EditingAllowed = value;
    NEUpdateState(res, true);
    if (res.OnChange)
        res.OnChange(&res, 1);
}

void NEChangeOptions(TNEresources &res, const TNEoptions &add, const TNEoptions &remove, TDataSet *dataSet, bool force)
{
    if (!res.HasArrays())
        return;
    TNEoptions rem = remove;
    excludeInsertModes(add, rem);
    bool changed = false;
    if (!dataSet || dataSet == res.MainDataSet()) {
        // Remove wins over add for an option in both. The defaults change only for the main
        // dataset or when none is named.
        const TNEoptions next = (res.DefaultOptions + add) - rem;
        changed = next != res.DefaultOptions;
        res.DefaultOptions = next;
    }
    // Without a dataset the first record is changed together with the defaults; the other records
    // keep their options.
    TDataSetNEoptions *record =
        dataSet ? NEFindRecord(res, dataSet) : (res.DataSetRecords.empty() ? nullptr : &res.DataSetRecords.front());
    if (record) {
        const TNEoptions next = (record->Options + add) - rem;
        changed = changed || next != record->Options;
        record->Options = next;
    }
    // A record with a field event is updated even when no option changed, since the event may now
    // give different answers for the fields.
    if (force || changed || (record && record->FieldEvent))
        NEUpdateState(res, false);
}

void NESetActiveDataSet(TNEresources &res, TDataSet *dataSet, const QString &name, const TNEoptions &add,
                        const TNEoptions &remove)
{
    if (!res.IsSetUp())
        return;
    if (!res.MainSource)
        throw EAssertionFailed(QStringLiteral(".actds is not assigned (utlNEdit, line 3259)"));
    TNEoptions rem = remove;
    excludeInsertModes(add, rem);
    // The options are changed before the test for the same dataset, so they take effect in every
    // case. Naming the present dataset with nothing to add or remove ends the call.
    for (auto &r : res.DataSetRecords)
        if (r.DataSet == dataSet)
            r.Options = (r.Options + add) - rem;
    if (dataSet == res.MainDataSet() && add.IsEmpty() && remove.IsEmpty())
        return;
    {
        // Giving the main source another dataset can set off updates while the defaults still
        // belong to the old one. They are held back here, and one update follows when everything
        // fits together.
        res.Updating = true;
        const auto updated = qScopeGuard([&res] { res.Updating = false; });
        if (res.EditingAllowed && dataSet != res.MainDataSet() && res.DefaultOptions.Contains(neoEndEditOnSwitch)
            && !NEAnyDataSetChangeable(res)) {
            // No Cancel is offered, so the question cannot stop the switch and its result needs no
            // test.
            NEQuerySave(res, qsfNoCancel);
            res.EditingAllowed = false;
        }
        res.MainSource->SetDataSet(dataSet);
    }
    // The defaults now follow the active dataset. A dataset without a record keeps the previous
    // ones, as NEOptionsOf falls back to them.
    res.DefaultOptions = NEOptionsOf(res, dataSet);
    NEUpdateState(res, true);
    if (res.OnChange)
        res.OnChange(&res, 3);
    if (QWidget *main = Application::MainForm()) {
        const QByteArray text = name.toUtf8();
        // Sent, not posted: the message carries pointers to a local text and to the record, and
        // SendMessage returns only after the receiver is done with them. The receiver must copy
        // the text if it wants to keep it.
        SendMessage(main, WM_KVC_ACTIVEDATASET, reinterpret_cast<qintptr>(text.constData()),
                    reinterpret_cast<qintptr>(&res));
    }
}

quint16 NEGetButtonStates(const TNEresources &res)
{
    quint16 states = res.States;
    // These three depend on the dataset's state from moment to moment, so the stored bits are
    // dropped and the buttons asked. A button that the window does not have counts as disabled.
    states &= ~quint16(nesPost | nesCancel | nesRefresh);
    if (res.PostButton && res.PostButton->isEnabled())
        states |= nesPost;
    if (res.CancelButton && res.CancelButton->isEnabled())
        states |= nesCancel;
    if (res.RefreshButton && res.RefreshButton->isEnabled())
        states |= nesRefresh;
    return states;
}

void NESetEditMenuItems(quint16 states, TMenuItem *insert, TMenuItem *copy, TMenuItem *del, TMenuItem *editToggle,
                        TMenuItem *post, TMenuItem *cancel, TMenuItem *refresh)
{
    if (insert)
        insert->setEnabled(states & nesInsert);
    if (copy)
        copy->setEnabled(states & nesCopy);
    if (del)
        del->setEnabled(states & nesDelete);
    if (post)
        post->setEnabled(states & nesPost);
    if (cancel)
        cancel->setEnabled(states & nesCancel);
    if (refresh)
        refresh->setEnabled(states & nesRefresh);
    if (editToggle) {
        const bool available = states & nesToggle;
        // The editing bit counts only together with the toggle bit, so a stale one cannot show
        // editing as allowed when it is unavailable.
        const bool allowed = available && (states & nesEditing);
        editToggle->setEnabled(available);
        editToggle->setText(allowed
                                ? LangText(QStringLiteral("&Bearbeiten sperren"), QStringLiteral("&Disallow editing"))
                                : LangText(QStringLiteral("&Bearbeiten zulassen"), QStringLiteral("&Allow editing")));
        editToggle->setToolTip(allowed
                                   ? LangText(QStringLiteral("Bearbeiten sperren"), QStringLiteral("Disallow editing"))
                                   : LangText(QStringLiteral("Bearbeiten zulassen"), QStringLiteral("Allow editing")));
        SetMenuItemImageIndexValue(editToggle, !available ? -1 : allowed ? kpicEditingAllowed : kpicEditingLocked);
    }
}

TwwNavButton *NEFindNavButton(QWidget *form, TwwNavButtonStyle style)
{
    if (!form)
        return nullptr;
    for (TwwNavButton *b : form->findChildren<TwwNavButton *>())
        if (b->Style() == style)
            return b;
    return nullptr;
}

quint16 NEGetNavigationState(TwwDBNavigator *navigator, bool filterActive)
{
    if (!navigator)
        return 0;
    // The buttons of the navigator's own window, not of another document window.
    QWidget *owner = navigator->window();
    for (QWidget *w = navigator->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<TForm *>(w)) {
            owner = w;
            break;
        }
    auto byName = [owner](const char *name) -> TwwNavButton * {
        return owner->findChild<TwwNavButton *>(QLatin1String(name));
    };
    auto enabled = [&byName](const char *name) {
        TwwNavButton *b = byName(name);
        return b && b->isEnabled();
    };
    // Bits 0 to 9 follow the order of the items in NESetNavMenuItems. 0x0400 and 0x0800 say that a
    // page button is missing, so its menu item is hidden and not just disabled. On the first
    // record with all page and move buttons present, next, next page and last give 0x0008 + 0x0010
    // + 0x0020 = 0x0038, and last adds 0x1000, in all 0x1038 before bookmarks and filter.
    quint16 s = 0;
    if (enabled("navb_First"))
        s |= 0x0001;
    if (!byName("navb_PriorPage"))
        s |= 0x0400;
    else if (enabled("navb_PriorPage"))
        s |= 0x0002;
    if (enabled("navb_Prior"))
        s |= 0x0004;
    if (enabled("navb_Next"))
        s |= 0x0008;
    if (!byName("navb_NextPage"))
        s |= 0x0800;
    else if (enabled("navb_NextPage"))
        s |= 0x0010;
    if (enabled("navb_Last"))
        s |= 0x0020;
    if (enabled("navb_SaveBookmark"))
        s |= 0x0040;
    if (enabled("navb_RestoreBookmark"))
        s |= 0x0080;
    if (enabled("navb_FilterDialog"))
        s |= 0x0100;
    if (filterActive)
        s |= 0x0200;
    if (s & (0x0001 | 0x0020))
        s |= 0x1000;
    return s;
}

quint16 NEGetNavigationState(TwwDBNavigator *navigator)
{
    return NEGetNavigationState(navigator, navigator && filterHasCriteria(navigator->DataSet()));
}

void NESetNavMenuItems(quint16 states, TMenuItem *first, TMenuItem *priorPage, TMenuItem *prior, TMenuItem *next,
                       TMenuItem *nextPage, TMenuItem *last, TMenuItem *saveBookmark, TMenuItem *restoreBookmark,
                       TMenuItem *filterEdit, TMenuItem *filterDelete, TMenuItem *extra)
{
    // The position in the array is the bit number: last stands at index 5 and so follows 0x0020.
    // Moving an entry would break the match with NEGetNavigationState.
    TMenuItem *items[] = {first, priorPage,    prior,           next,       nextPage,
                          last,  saveBookmark, restoreBookmark, filterEdit, filterDelete};
    for (int i = 0; i < 10; ++i)
        if (items[i])
            items[i]->setEnabled(states & (1u << i));
    if (extra)
        extra->setEnabled(states & 0x1000);
    if (priorPage)
        priorPage->setVisible(!(states & 0x0400));
    if (nextPage)
        nextPage->setVisible(!(states & 0x0800));
}

// =====================================================================================
// Save questions and commands
// =====================================================================================
int QuerySaveButtons(quint8 flags, TDataSetState state)
{
    // No is left out with qsfNoNo, or with qsfNoNoWhileInserting when a new record is open.
    // Together with qsfNoCancel only Yes remains; without any flag all three buttons are shown.
    int buttons = ((flags & qsfNoNo) || ((flags & qsfNoNoWhileInserting) && state == dsInsert)) ? mbYes : mbYesNo;
    if (!(flags & qsfNoCancel))
        buttons |= mbCancel;
    return buttons;
}

bool QuerySaveDataSet(TDataSet *dataSet, quint8 flags)
{
    // True tells the caller that it may go on, also when there was nothing to save. Only Cancel
    // gives False, and an error from Post passes through to the caller.
    if (!dataSet || !dataSet->IsEditing())
        return true;
    const TModalResult answer = askSave(nullptr, saveQuestionText(), QuerySaveButtons(flags, dataSet->State()));
    if (answer == mrCancel)
        return false;
    if (answer == mrYes)
        dataSet->Post();
    else
        dataSet->Cancel();
    return true;
}

bool QuerySaveDataSource(TDataSource *source, quint8 flags)
{
    return QuerySaveDataSet(source ? source->DataSet() : nullptr, flags);
}

bool NEQuerySave(TNEresources &res, quint8 flags)
{
    // Text still standing in a control has to reach its dataset first, or an edit just typed would
    // be missed by the tests below.
    if (res.Form)
        FlushDBEdits(res.Form, nullptr);
    std::vector<TDataSet *> editing;
    for (const auto &ds : res.DataSets)
        if (ds && ds->IsEditing())
            editing.push_back(ds);
    // Changes a client dataset holds but has not handed to the database (a
    // save that was refused) are pending edits as well; a list kept in
    // memory, without a provider to the database, has nothing to save.
    const auto unapplied = [&res] {
        // A function and not a fixed list, because it is used twice: once to decide whether there
        // is anything to ask, and again after the posts, which themselves add changes to a client
        // dataset.
        std::vector<TClientDataSet *> list;
        for (const auto &ds : res.DataSets)
            if (auto *client = qobject_cast<TClientDataSet *>(ds.data());
                client && client->Provider() && client->ChangeCount() > 0)
                list.push_back(client);
        return list;
    };
    std::vector<IKvcPendingEdits *> buffered;
    // Several records can share one data source. The search keeps its edits from being saved or
    // discarded more than once.
    for (const auto &r : res.DataSetRecords)
        if (auto *p = dynamic_cast<IKvcPendingEdits *>(r.DataSource.data()))
            if (std::find(buffered.begin(), buffered.end(), p) == buffered.end())
                buffered.push_back(p);
    // Edits held by a data source of its own count like a dataset's.
    bool bufferedPending = false;
    for (IKvcPendingEdits *p : buffered)
        bufferedPending = bufferedPending || p->HasPendingEdits();
    const bool pending = !editing.empty() || bufferedPending || !unapplied().empty();
    // With this flag the result has another meaning: True says that edits are pending, while
    // otherwise it says that the caller may go on. Nothing is asked or changed.
    if (flags & qsfReportOnly)
        return pending;

    TModalResult answer = mrNo;
    // With both flags set, saving wins. Without pending edits the answer stays No, which then
    // finds nothing to discard in the loops below.
    if (flags & qsfSaveAll)
        answer = mrYes;
    else if (flags & qsfDiscardAll)
        answer = mrNo;
    else if (pending) {
        // The state matters only for leaving out No during an insert. With several datasets no
        // single state fits, so they are treated as a plain edit.
        TDataSetState state = dsEdit;
        if (res.DataSets.size() == 1 && res.DataSets.front())
            state = res.DataSets.front()->State();
        const QString caption = res.Form ? res.Form->windowTitle() : QString();
        answer =
            askSave(res.Form, caption + QStringLiteral("\r\n") + saveQuestionText(), QuerySaveButtons(flags, state));
        if (answer == mrCancel)
            return false;
    }
    // The edits held by data sources go first, then the open records, then the changes in client
    // datasets. Each step can leave work for the next, so a post made here is still applied to the
    // database at the end.
    for (IKvcPendingEdits *p : buffered) {
        if (!p->HasPendingEdits())
            continue;
        if (answer == mrYes)
            p->SavePendingEdits();
        else if (!(flags & qsfNoNo))
            p->DiscardPendingEdits();
    }
    for (TDataSet *ds : editing) {
        // Tested again because saving the buffered edits or posting another dataset may have ended
        // this edit.
        if (!ds->IsEditing())
            continue;
        if (answer == mrYes)
            ds->Post();
        else if (!(flags & qsfNoNo))
            ds->Cancel();
    }
    for (TClientDataSet *client : unapplied()) {
        // A record still open at this point was left so by the loop above; its dataset is not
        // applied or reset under it.
        if (client->IsEditing())
            continue;
        if (answer == mrYes) {
            // A refusal travels on: the caller keeps the window and the changes.
            ExecTransaction(QList<TDataSet *>{client}, ketReraise);
        } else if (!(flags & qsfNoNo)) {
            client->CancelUpdates();
        }
    }
    return true;
}

void NEToggleEditing(TNEresources &res)
{
    if (IKvcEditableForm *main = mainEditableForm()) {
        // The flag belongs to the whole program here, so the main form's edits are settled and not
        // just those of this window. A Cancel, or a save or discard that fails, leaves the flag
        // unchanged.
        if (main->HasPendingEdits()) {
            const TModalResult answer = askSave(res.Form, saveQuestionText(), mbYesNoCancel);
            if (answer == mrCancel)
                return;
            const bool ok = answer == mrYes ? main->PostEdits() : main->DiscardEdits();
            if (!ok)
                return;
        }
        main->SetEditingAllowed(!main->GetEditingAllowed());
        return;
    }
    if (!NEQuerySave(res, 0))
        return;
    // Switching off always works, switching on only when some dataset can be changed. The edits
    // were settled above, so none stay open in a locked window.
    res.EditingAllowed = !res.EditingAllowed && NEAnyDataSetChangeable(res);
    NEUpdateState(res, true);
    if (res.OnChange)
        res.OnChange(&res, 1);
}

void NERefreshData(TNEresources &res, int flags)
{
    // Open edits are settled before the data is read again; Cancel keeps both the edits and the
    // old data.
    if (!NEQuerySave(res, 0))
        return;
    TDataSet *ds = res.DataSets.size() == 1 ? res.DataSets.front().data() : res.MainDataSet();
    if (ds)
        RefreshDataSet(ds, flags);
}

void NEFormClose(TNEresources &res)
{
    // Layouts and filters are saved while the datasets are still open; closing them is the last
    // step. It happens only with neoOpenDataSets, the option under which NEInit opens them.
    if (res.DefaultOptions.Contains(neoGridLayouts))
        for (const auto &grid : res.Grids)
            if (grid)
                SaveGridLayout(grid);
    if (res.DefaultOptions.Contains(neoSaveFilters))
        for (const auto &ds : res.DataSets)
            if (ds)
                SaveFilterDialog(ds);
    if (res.DefaultOptions.Contains(neoOpenDataSets))
        for (const auto &ds : res.DataSets)
            if (ds)
                ds->Close();
}

void NEClickNavButton(TNEresources &res, TwwNavButtonStyle style)
{
    if (TwwNavButton *b = NEFindNavButton(res.Form, style))
        b->Click();
}

void NEShowRecordCount(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    // A closed dataset is opened for the count and stays open afterwards.
    if (!dataSet->Active())
        dataSet->Open();
    int count;
    if (filterHasCriteria(dataSet))
        count = CountRecords(dataSet);
    else
        count = GetRecordCount(dataSet);
    AppMessageBox(QStringLiteral("Anzahl Datensätze: ") + QString::number(count), MB_OK | MB_ICONINFORMATION);
}

void NEShowRelations(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    if (!IsDeleteRestricted(dataSet))
        AppMessageBox(QStringLiteral("Der Datensatz hat keine Beziehungen."), MB_OK | MB_ICONINFORMATION);
}

void NEDispatchCommand(TNEresources &res, TMessageEvent &message)
{
    if (!res.IsSetUp() || !res.HasArrays())
        return;
    auto click = [](TwwNavButton *b) {
        if (b)
            b->Click();
    };
    // The command number comes in WParam. The two commands that ask for states answer in Result,
    // the rest act on the window.
    const int command = int(message.WParam);
    // The window's own commands come first.
    if (res.OnCommand && res.OnCommand(command, message))
        return;
    switch (command) {
    // Moves are found by button style. Insert, delete, edit and filter go through the stored
    // pointers, since their styles change to nbsCustom and back. Clicking also keeps the checks of
    // the button in force.
    case kcmFirst: NEClickNavButton(res, nbsFirst); break;
    case kcmPriorPage: NEClickNavButton(res, nbsPriorPage); break;
    case kcmPrior: NEClickNavButton(res, nbsPrior); break;
    case kcmNext: NEClickNavButton(res, nbsNext); break;
    case kcmNextPage: NEClickNavButton(res, nbsNextPage); break;
    case kcmLast: NEClickNavButton(res, nbsLast); break;
    case kcmSaveBookmark: NEClickNavButton(res, nbsSaveBookmark); break;
    case kcmRestoreBookmark: NEClickNavButton(res, nbsRestoreBookmark); break;
    case kcmFilterEdit: click(res.FilterButton); break;
    case kcmFilterRemove:
        if (TDataSet *ds = res.MainDataSet())
            if (TwwFilterDialog *dialog = FindFilterDialog(ds)) {
                dialog->ClearFilter();
                dialog->ApplyFilter();
            }
        break;
    case kcmRecordCount: NEShowRecordCount(res.MainDataSet()); break;
    case kcmRelations: NEShowRelations(res.MainDataSet()); break;
    case kcmNavigationState: {
        TwwDBNavigator *nav = res.EditButton ? res.EditButton->Navigator() : res.Navigator.data();
        message.Result = NEGetNavigationState(nav);
        break;
    }
    case kcmInsert: click(res.InsertButton); break;
    case kcmCopy: click(res.CopyButton); break;
    case kcmDelete: click(res.DeleteButton); break;
    case kcmEditToggle: click(res.EditButton); break;
    case kcmPost: click(res.PostButton); break;
    case kcmCancel: click(res.CancelButton); break;
    case kcmRefresh: click(res.RefreshButton); break;
    case kcmButtonStates: message.Result = NEGetButtonStates(res); break;
    default: break;
    }
}

bool NEAppendOnInsert(TNEresources &res, TDataSet *dataSet)
{
    // The first source that states a mode decides: the record's options, then the query's own
    // options, then the framework's default. If none speaks, new records are appended. A record
    // with neoInsertOnInsert therefore inserts even when the query says append.
    if (TDataSetNEoptions *r = NEFindRecord(res, dataSet)) {
        if (r->Options.Contains(neoInsertOnInsert))
            return false;
        if (r->Options.Contains(neoAppendOnInsert))
            return true;
    }
    if (auto *state = dynamic_cast<IKvcQueryState *>(dataSet)) {
        const TkvcQueryOptions o = state->GetkvcOptions();
        if (o.testFlag(kqoInsertOnInsert))
            return false;
        if (o.testFlag(kqoAppendOnInsert))
            return true;
    }
    if (TkvcDBFramework *db = (dataSet ? KvcDBFramework(dataSet) : nullptr))
        return !db->Options().testFlag(fwdbDefaultInsertOnInsert);
    return true;
}

// =====================================================================================
// The internal component
// =====================================================================================
TNEinternalComponent::TNEinternalComponent(QWidget *form, TNEresources *resources) : QObject(form), m_res(resources)
{
    setObjectName(QStringLiteral("NEinternalComponent"));
    // The record is reached through the pointer passed in; its Internal member gets this object
    // only after the constructor has returned.
    TNEresources &res = *m_res;
    if (res.Navigator) {
        res.Navigator->OnButtonEnabled = [this](TwwNavButton *b, bool &enabled) {
            return NavButtonEnabled(b, enabled);
        };
        // A refused delete aborts, a failed post throws: the button's click
        // comes from the event loop, which must never see the exception.
        res.Navigator->OnButtonAction = [this](TwwNavButton *b) {
            // Starts as handled, so that an action broken off by an exception is not taken as
            // untouched and carried out again by the navigator itself.
            bool handled = true;
            RunGuarded(m_res->Form ? m_res->Form->objectName() : QString(), [&] { handled = NavButtonAction(b); });
            return handled;
        };
    }
    for (auto &g : res.GridRecords) {
        if (!g.Grid)
            continue;
        TwwDBGrid *grid = g.Grid;
        grid->OnKeyDown = [this, grid](QObject *, int &key, TShiftState shift) { GridKeyDown(grid, key, shift); };
    }
    for (auto &r : res.DataSetRecords) {
        if (!r.DataSet || r.Options.Contains(neoNoDeleteCheck))
            continue;
        if (TkvcDBFramework *db = (r.DataSet ? KvcDBFramework(r.DataSet) : nullptr))
            if (db->Options().testFlag(fwdbNoCheckDeleteRestrict))
                continue;
        // The old handler is kept to be called from DataSetBeforeDelete and put back later. The
        // mark tells hooked datasets from those skipped above; unhook would otherwise overwrite
        // the handler of a skipped one with an empty one.
        r.SavedBeforeDelete = r.DataSet->BeforeDelete;
        r.BeforeDeleteHooked = true;
        r.DataSet->BeforeDelete = [this](TDataSet *ds) { DataSetBeforeDelete(ds); };
    }
    if (!res.DefaultOptions.Contains(neoNoFilterButton)) {
        HookFilterMouseDown(form);
        if (res.FilterButton) {
            // With the custom style the click goes to the handler below, and NavButtonEnabled uses
            // the style to recognise the button as hooked.
            res.FilterButton->SetStyle(nbsCustom);
            res.FilterButton->OnClick = [this](QObject *sender) { FilterButtonClick(sender); };
        }
    }
}

TNEinternalComponent::~TNEinternalComponent()
{
    unhook();
}

void TNEinternalComponent::unhook()
{
    TNEresources &res = *m_res;
    // If the record already names another component, the hooks in place are that one's and must
    // stay. This is why NEDone deletes before it clears the pointer.
    if (res.Internal != this)
        return;
    if (res.Navigator) {
        res.Navigator->OnButtonEnabled = nullptr;
        res.Navigator->OnButtonAction = nullptr;
    }
    for (auto &g : res.GridRecords)
        if (g.Grid)
            g.Grid->OnKeyDown = g.SavedKeyDown;
    for (auto &r : res.DataSetRecords)
        if (r.DataSet && r.BeforeDeleteHooked) {
            r.DataSet->BeforeDelete = r.SavedBeforeDelete;
            r.BeforeDeleteHooked = false;
        }
    if (res.FilterButton && !res.DefaultOptions.Contains(neoNoFilterButton))
        res.FilterButton->OnClick = nullptr;
}

bool TNEinternalComponent::NavButtonEnabled(TwwNavButton *button, bool &enabled)
{
    TNEresources &res = *m_res;
    TDataSet *ds = button->Navigator() ? button->Navigator()->DataSet() : nullptr;
    // On entry enabled holds the navigator's own answer, on return the final one. The result False
    // means that the button is none of ours and the navigator decides alone.
    bool result = enabled;
    // Buttons are compared by pointer before the style is looked at, because NEUpdateState changes
    // the styles of insert, delete and edit.
    if (button == res.EditButton)
        result = res.States & nesToggle;
    else if (button == res.InsertButton)
        result = NECanInsert(res, ds);
    else if (button == res.CopyButton)
        result = NECanCopy(res, ds);
    else if (button == res.DeleteButton)
        result = NECanDelete(res, ds);
    else if (button == res.PrintButton || button == res.PrintListButton)
        result = res.States & nesPrint;
    else if (button == res.FilterButton && button->Style() == nbsCustom)
        result = ds && (!isEmptyDataSet(ds) || filterHasCriteria(ds));
    else {
        const bool editingOrInsert = ds && ds->IsEditing();
        switch (button->Style()) {
        case nbsNext:
        case nbsLast:
        case nbsNextPage: result = enabled && ds && !ds->Eof(); break;
        case nbsFirst:
        case nbsPrior:
        case nbsPriorPage: result = enabled && ds && !ds->Bof(); break;
        case nbsInsert: result = NECanInsert(res, ds); break;
        case nbsDelete: result = NECanDelete(res, ds); break;
        case nbsPost:
        // Post and cancel need an open edit as well as the permission to modify, so both stay grey
        // on a record that is only being viewed.
        case nbsCancel: result = enabled && editingOrInsert && NECanModify(res, ds, 0, nullptr); break;
        case nbsRefresh: result = enabled; break;
        default: return false;
        }
    }
    // The window is asked only about a button that would be enabled, so its callback can switch a
    // button off but not switch on a refused one.
    if (result && res.OnButton) {
        TDataSource *source = button->Navigator() ? button->Navigator()->DataSource() : nullptr;
        res.OnButton(source, button, result);
    }
    enabled = result;
    return true;
}

bool TNEinternalComponent::NavButtonAction(TwwNavButton *button)
{
    TNEresources &res = *m_res;
    TDataSet *ds = button->Navigator() ? button->Navigator()->DataSet() : nullptr;
    // True also stands for a refused action: the navigator must then not insert or delete on its
    // own. Only styles not listed here are left to it.
    switch (button->Style()) {
    case nbsInsert:
        // The rights hold at the moment of the action, not only in the button's look.
        if (ds && NECanInsert(res, ds)) {
            if (NEAppendOnInsert(res, res.MainDataSet()))
                ds->Append();
            else
                ds->Insert();
        }
        return true;
    case nbsDelete:
        // The permission is tested before the question, so the user is never asked to confirm a
        // delete that would be refused. The dataset's own BeforeDelete can still stop it.
        if (ds && NECanDelete(res, ds)
            && button->Navigator()->ConfirmDeleteRecord(
                LangText(QStringLiteral("Datensatz löschen?"), QStringLiteral("Delete record?"))))
            ds->Delete();
        return true;
    case nbsPost:
        if (ds && ds->IsEditing())
            ds->Post();
        return true;
    case nbsCancel: {
        if (!ds || !ds->IsEditing())
            return true;
        MessageBoxRequest request;
        request.text = LangText(
            QStringLiteral(
                "Wollen Sie wirklich Änderungen\r\nim aktuellen Feld / aktuellen Datensatz\r\nrückgängig machen?"),
            QStringLiteral("Are you sure to undo all changes in this data record?"));
        request.type = mtConfirmation;
        request.buttons = mbYesNo;
        if (MessageBoxService::ask(res.Form, request) == mbYes)
            ds->Cancel();
        return true;
    }
    default: return false;
    }
}

void TNEinternalComponent::GridKeyDown(TwwDBGrid *grid, int &key, TShiftState shift)
{
    TNEresources &res = *m_res;
    const bool ctrlOnly = (shift & ssCtrl) && !(shift & (ssShift | ssAlt));
    // Ctrl and plus on the number pad fit the column widths. Column 0 is left out: a grid with
    // ColCount 5 fits columns 1 to 4, and one with a single column has nothing to fit.
    if (key == VK_ADD && ctrlOnly && grid->ColCount() > 1)
        grid->FitColumns(1, grid->ColCount() - 1);
    // A grid key never deletes unless the controller allows it.
    if (key == kVkDelete && (shift & ssCtrl) && !NECanDelete(res, grid->DataSet()))
        key = 0;
    // The grid's former handler runs last and sees the key after the test above; a refused delete
    // reaches it as key 0.
    for (auto &g : res.GridRecords)
        if (g.Grid == grid && g.SavedKeyDown) {
            g.SavedKeyDown(grid, key, shift);
            break;
        }
}

void TNEinternalComponent::DataSetBeforeDelete(TDataSet *dataSet)
{
    TNEresources &res = *m_res;
    // Abort raises an exception, so nothing after it runs and the record stays. This covers
    // deletes started from code as well as from the button or a grid key.
    TDataSetNEoptions *record = NEFindRecord(res, dataSet);
    // Without the delete right no delete goes through, whoever started it.
    if (!res.EditingAllowed || !NEDataSetRights(res, dataSet).testFlag(atDelete)
        || NEOptionsOf(res, dataSet).ContainsAny(kDeleteRefused))
        Abort();
    if (!(record && record->Options.Contains(neoNoDeleteCheck)) && IsDeleteRestricted(dataSet))
        Abort();
    if (record && record->SavedBeforeDelete)
        record->SavedBeforeDelete(dataSet);
    // Dependent records go last, once rights, restrictions and the former handler have let the
    // delete pass. Any earlier, an abort in that handler would come after they were gone.
    DoDeleteCascade(dataSet);
}

void TNEinternalComponent::FilterButtonClick(QObject *sender)
{
    TNEresources &res = *m_res;
    auto *button = qobject_cast<TwwNavButton *>(sender);
    TwwDBNavigator *nav = button ? button->Navigator() : res.Navigator.data();
    if (!nav || !nav->DataSource())
        return;
    TDataSource *source = nav->DataSource();
    TDataSet *ds = source->DataSet();
    // Another data source on the same dataset is preferred to the navigator's own, as the main
    // source can be switched to other datasets while the dialog keeps the source it was given.
    if (ds && ds->parent())
        for (TDataSource *s : ds->parent()->findChildren<TDataSource *>())
            if (s != source && s->DataSet() == ds) {
                source = s;
                break;
            }
    OpenFilterDialog(source, QString(), button);
}
