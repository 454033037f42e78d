#include "welding/masterdata/w_qs_man_base.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include "common/utlExcelGenerator.h"
#include "common/utlNavButtons.h"
#include "common/utlOleBlob.h"
#include "common/utlStdDataSets.h"
#include "common/utlStdGrid.h"
#include "common/utlStdReport.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlCopy.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/vcl/Menus.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

// The translation tables of the master windows and their reports.
void InitMasterDataResources()
{
    Q_INIT_RESOURCE(masterdata);
}

namespace {

// The navigator of a master window: the data window's moves and edit
// commands with the filter dialog and the list print added before closing.
const TkvcNavButtonDef kMasterNavButtons[] = {
    {nbsFirst, "navb_First", "Erster Datensatz"},
    {nbsPriorPage, "navb_PriorPage", "Vorherige Seite"},
    {nbsPrior, "navb_Prior", "Vorheriger Datensatz"},
    {nbsNext, "navb_Next", "Nächster Datensatz"},
    {nbsNextPage, "navb_NextPage", "Nächste Seite"},
    {nbsLast, "navb_Last", "Letzter Datensatz"},
    {nbsSaveBookmark, "navb_SaveBookmark", "Position merken"},
    {nbsRestoreBookmark, "navb_RestoreBookmark", "Zur gemerkten Position"},
    {nbsFilterDialog, "navb_FilterDialog", "Filter"},
    {nbsCustom, "navb_Break1_______", ""},
    {nbsInsert, "navb_Insert", "Datensatz einfügen"},
    {nbsCustom, "navb_CopyRow", "Datensatz kopieren"},
    {nbsDelete, "navb_Delete", "Datensatz löschen"},
    {nbsEdit, "navb_Edit", "Bearbeiten zulassen"},
    {nbsPost, "navb_Post", "Änderungen speichern"},
    {nbsCancel, "navb_Cancel", "Änderungen verwerfen"},
    {nbsRefresh, "navb_Refresh", "Daten aktualisieren"},
    {nbsCustom, "navb_Break2_______", ""},
    {nbsCustom, "navb_PrintList", "Druckvorschau der aktuellen Liste"},
    {nbsCustom, "navb_Break3_______", ""},
    {nbsCustom, "navb_CloseWindow", "Fenster schließen"},
};

// The save question's flags of the list print: Yes or No, no Cancel.
constexpr quint8 kPrintQuerySave = 8;
// The copy's "may the row be left" question: no No while inserting.
constexpr quint8 kCopyQuerySave = qsfNoNoWhileInserting;
// ExecTransaction: apply the query's pending updates.
constexpr quint8 kApplyUpdates = 2;

TField *addField(TDataSet *ds, const TMasterFieldDef &f, bool key)
{
    const QString name = QString::fromLatin1(f.Name);
    const QString label = f.Label ? QString::fromUtf8(f.Label) : QString();
    if (key)
        return AddKey(ds, name);
    if (f.Type == ftWideString || f.Type == ftString)
        return AddText(ds, name, f.Size, label);
    return AddFieldOfType(ds, f.Type, name, 0, label);
}

} // namespace

void TMasterQuery::SetPictureTable(TADOTable *table, const QString &keyFieldName)
{
    m_pictures = table;
    m_pictureKey = keyFieldName;
}

void TMasterQuery::InternalDelete()
{
    if (!m_pictures || !m_pictures->Active()) {
        TmmADOQuery::InternalDelete();
        return;
    }
    const QVariant key = FieldByName(m_pictureKey)->AsVariant();
    bool pictureGone = false;
    try {
        // One transaction, so the picture's delete holds only with the row's
        // own. The row's delete comes last: when either is refused, nothing
        // has been taken out of the window's list yet.
        GetDBComponents(this)->RunInWriteTransaction([&] {
            if (LocateBlobRow(m_pictures, m_pictureKey, key)) {
                m_pictures->Delete();
                pictureGone = true;
            }
            TmmADOQuery::InternalDelete();
        });
    } catch (...) {
        // The transaction is rolled back: the picture is in the file again
        // and the table reads it back.
        if (pictureGone)
            m_pictures->Requery();
        throw;
    }
}

TMasterDataForm::TMasterDataForm(const TMasterWindowDef &def, QWidget *parent) : TkvcStdForm(parent), m_def(def)
{
    InitMasterDataResources();
    SetFormStyle(fsMDIChild);
    OldCreateOrder = true;
}

TMasterDataForm::~TMasterDataForm()
{
    if (m_grid)
        SaveGridLayout(m_grid);
    ReportOwnerDestroyed(this);
    if (NE.IsSetUp())
        NEFormClose(NE);
}

TNEoptions TMasterDataForm::ControllerOptions() const
{
    if (m_def.OpenedByController)
        return TNEoptions{neoGridLayouts, neoGridSort, neoOpenDataSets};
    return TNEoptions();
}

void TMasterDataForm::SetUpMaster(TwwDBNavigator *navigator, TwwDBGrid *grid, std::span<const TMasterFieldDef> fields,
                                  const QStringList &columns)
{
    m_navigator = navigator;
    m_grid = grid;
    const QString unit = objectName();

    m_query = new TMasterQuery(this);
    m_query->setObjectName(QString::fromLatin1(m_def.QueryName));
    m_query->SetSQLText(QString::fromUtf8(m_def.Sql));
    if (DataMod)
        m_query->SetConnection(DataMod->db_ADO);
    for (const TMasterFieldDef &f : fields)
        addField(m_query, f, qstrcmp(f.Name, m_def.KeyField) == 0);
    m_source = MakeSource(this, QString::fromLatin1(m_def.SourceName), m_query);

    m_query->OnNewRecord = [this](TDataSet *ds) {
        ds->FieldByName(QString::fromLatin1(m_def.KeyField))
            ->SetAsInteger(GetPrimaryKey(QString::fromLatin1(m_def.Table), ds));
        NewRecord(ds);
    };
    m_query->AfterPost = [this](TDataSet *) { afterChange(); };
    m_query->AfterDelete = [this](TDataSet *) { afterChange(); };

    // Every data control of the panel shows the window's source.
    for (QWidget *w : findChildren<QWidget *>())
        if (auto *control = dynamic_cast<TDBControlBase *>(w))
            control->setDataSourceObject(m_source);

    grid->SetUseTFields(false);
    grid->SetSelected(columns);
    grid->SetDataSource(m_source);
    SetGridTitleSort(grid, [this] { return NEQuerySave(NE, 0); }, unit);

    AddNavButtons(navigator, NavButtons());
    navigator->SetDataSource(m_source);
    auto onClick = [navigator, unit](const char *name, std::function<void()> handler) {
        if (TwwNavButton *b = navigator->ButtonByName(QLatin1String(name)))
            b->OnClick = [unit, handler](QObject *) { RunGuarded(unit, handler); };
    };
    onClick("navb_CopyRow", [this] { CopyRow(); });
    onClick("navb_PrintList", [this] { PrintList(); });
    onClick("navb_CloseWindow", [this] { close(); });

    // The window's own menu: the list print (the edit controller finds the
    // item by its name and enables it with the print state).
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mnu_man"));
    QMenu *extras = bar->addMenu(QStringLiteral("E&xtras"));
    extras->setObjectName(QStringLiteral("mnu_Extras"));
    AddExtrasItems(extras);
    if (layout())
        layout()->setMenuBar(bar);
}

std::span<const TkvcNavButtonDef> TMasterDataForm::NavButtons() const
{
    return kMasterNavButtons;
}

void TMasterDataForm::AddExtrasItems(QMenu *extras)
{
    QAction *print = extras->addAction(QStringLiteral("Druckvorschau der aktuellen &Liste..."));
    print->setObjectName(QStringLiteral("mnu_Extras_PrintList"));
    connect(print, &QAction::triggered, this, GuardedSlot(objectName(), [this] { PrintList(); }));
    extras->addSeparator();
    // The edit controller wires the spreadsheet item and hides the other two.
    QMenu *exportMenu = extras->addMenu(QStringLiteral("aktuelle Liste ausgeben in"));
    exportMenu->setObjectName(QStringLiteral("mnu_Extras_Export"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("mnu_Extras_Export"));
    for (const auto &[name, caption] :
         {std::pair{"mnu_Extras_Export_MSExcel", "MS Excel"}, std::pair{"mnu_Extras_Export_MSWord", "MS Word"},
          std::pair{"mnu_Extras_Export_MSAccess", "MS Access"}})
        exportMenu->addAction(QLatin1String(caption))->setObjectName(QLatin1String(name));
}

void TMasterDataForm::SetUpLookup(TkvcLookupCDlg *lookup, const QString &field, TDataSet *table,
                                  const QString &lookupField, const QString &caption, const QStringList &columns)
{
    lookup->SetDataSource(m_source);
    lookup->SetDataField(field);
    lookup->SetLookupTable(table);
    lookup->LookupField = lookupField;
    lookup->Caption = caption;
    lookup->Selected = columns;
    // A lookup list that another window has changed is read again.
    lookup->SetkvcOptions(lookup->kvcOptions() | lcdRefreshIf);
    lookup->Loaded();
}

void TMasterDataForm::FormCreate()
{
    if (!m_def.OpenedByController) {
        if (m_def.RestoreSort)
            RestoreGridSort(m_grid, false);
        OpenDataSet(m_query);
        RestoreGridLayout(m_grid);
    }
    // The category boxes of the panel make their lists now that the form is
    // built: without that step a box drops no list and takes no typed term.
    for (auto *box : findChildren<TwwCateg *>())
        box->Loaded();
    // The navigator and the menu show the framework's pictures, which the
    // edit controller sets by their numbers.
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework && framework->defaultImageList()) {
        m_navigator->SetImages(framework->defaultImageList());
        if (auto *bar = findChild<QMenuBar *>(QStringLiteral("mnu_man")))
            SetMenuImages(bar, framework->defaultImageList());
    }
    InitEditController(ControllerOptions(), ControllerSource());
    if (OffersWordExport())
        if (auto *word = findChild<QAction *>(QStringLiteral("mnu_Extras_Export_MSWord"))) {
            word->setVisible(true);
            connect(word, &QAction::triggered, this,
                    GuardedSlot(objectName(), [this, word] { ExportDataSetByMenu(this, m_query, word, 0); }));
        }
    NESetButtonImage(NE, m_navigator->ButtonByName(QStringLiteral("navb_CloseWindow")), kpicClose, false);
    if (MainForm && MainForm->ImageList_Stammdaten_LargeImages)
        SetFormImage(MainForm->ImageList_Stammdaten_LargeImages, m_def.ImageIndex);
    SetWindowState(wsMaximized);
}

void TMasterDataForm::closeEvent(QCloseEvent *event)
{
    // A report this window started must end before the window goes: the
    // report reads its query.
    if (!CanCloseReportOwner(this)) {
        event->ignore();
        return;
    }
    TkvcStdForm::closeEvent(event);
}

void TMasterDataForm::afterChange()
{
    ExecTransaction({m_query}, kApplyUpdates);
    MarkLookupQueryChanged(SharedLookup());
}

void TMasterDataForm::CopyRow()
{
    if (!QuerySaveDataSet(m_query, kCopyQuerySave))
        return;
    CopyRecord(m_query, m_query, QStringLiteral("-") + QString::fromLatin1(m_def.KeyField), nullptr, {}, {},
               TkvcCopyOptions(cpoAllFields | cpoPatterns));
}

void TMasterDataForm::PrintList()
{
    if (NEQuerySave(NE, kPrintQuerySave))
        PrintListReport();
}

void ReportMasterFormFailure(const std::exception &e, const char *className)
{
    HandleFrameworkException(e, QString::fromLatin1(className), QString(), 0);
}

void ActivateMasterForm(QWidget *form)
{
    if (!form)
        return;
    form->show();
    if (auto *f = qobject_cast<TkvcForm *>(form))
        if (QMdiSubWindow *frame = f->MDISubWindow()) {
            frame->raise();
            if (QMdiArea *area = frame->mdiArea())
                area->setActiveSubWindow(frame);
        }
}
