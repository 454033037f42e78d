/*
 * Builds the program's main window and runs it from loading to closing. LoadResource sets up the
 * form, files its actions and buttons by name in m_actions and m_buttons, makes the image lists
 * and the framework object, then wires module bar and menus. FormCreate hooks the window into the
 * application; from then on focus changes and window activations lead to UpdateMenus, which asks
 * the active document for the state of its record and edit items. The framework calls back here
 * for help topics, pictures, logos and translation. closeEvent asks, closes the documents, unhooks
 * and saves the settings.
 */
#include "welding/shell/m_qs_main.h"
#include "ui_m_qs_main.h"
#include "welding/shell/d_tz_import.h"
#include "welding/shell/dlgKonfiguration.h"

#include "welding/calculators/w_delong_diagram.h"
#include "welding/calculators/w_schaeffler_diagram2.h"
#include "welding/masterdata/w_qs_man_gas.h"
#include "welding/masterdata/w_qs_man_logo.h"
#include "welding/masterdata/w_qs_man_normblatt.h"
#include "welding/masterdata/w_qs_man_pulver.h"
#include "welding/masterdata/w_qs_man_szw.h"
#include "welding/masterdata/w_qs_man_werkstoff.h"
#include "welding/masterdata/w_tuv_man_firma.h"
#include "welding/pqr/w_fi_wps_auftrag_doku.h"
#include "welding/pqr/w_qs_man_skizze_iso9692.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_images.h"

#include "common2/core/utlGuardedSlot.h"
#include "welding/calculators/calc.h"
#include "welding/calculators/w_mag_schweissen.h"
#include "welding/calculators/w_qs_sntest.h"
#include "welding/calculators/w_schwzeit_masseber.h"
#include "welding/calculators/w_vorwaermtemp.h"
#include "welding/pqr/w_qs_pqr.h"
#include "welding/qualification/w_tuv_cert_personal.h"
#include "welding/qualification/w_tuv_schwaufgaben.h"
#include "welding/wps/w_qs_wps_auftrag.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common/utlBitMap.h"
#include "common/utlChmHelp.h"
#include "common/utlLogoAssignRegDlg.h"
#include "common/utlNEdit.h"
#include "common/utlNavButtons.h"
#include "common/utlOpenFilterDlg.h"
#include "common/utlStdPopupMenu.h"
#include "common/w_com_perm_ado.h"
#include "common/ww/w_com_categories_ado_deen.h"
#include "common/ww/wwCategLookup.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/core/utlStdLib.h"
#include "common2/core/utlTranslLangs.h"
#include "platform/vcl/ImgList.h"
#include "platform/widgets/Messages.h"
#include "platform/win/MessageBoxService.h"

#include <functional>
#include <span>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

// Set by FormCreate, not by the constructor, and cleared again by the destructor if it still
// points at the window going away.
TMainForm *MainForm = nullptr;

namespace {

// The settings section that holds the language and the three panel switches; reading at start and
// writing on close must use the same section.
const QString kDesktop = QStringLiteral("~\\desktop");
// These two ids travel as the data of the language items, are compared with GetCurrentLanguage,
// and are added to kpicFlags to find the flag picture, so they must stay equal to the framework's
// language ids.
constexpr int kLangGerman = 7;
constexpr int kLangEnglish = 9;

// Record and edit items with the command code each sends to the active window.
struct CommandItem
{
    // The object name of an action of the form. buildMenus looks it up in m_actions and uses the
    // result directly, so a name here must exist in the form.
    const char *name;
    int code;
};

const CommandItem kRecordItems[] = {
    {"mnu_Records_First", kcmFirst},           {"mnu_Records_PriorPage", kcmPriorPage},
    {"mnu_Records_Prior", kcmPrior},           {"mnu_Records_Next", kcmNext},
    {"mnu_Records_NextPage", kcmNextPage},     {"mnu_Records_Last", kcmLast},
    {"mnu_Records_Count", kcmRecordCount},     {"mnu_Records_Mark", kcmSaveBookmark},
    {"mnu_Records_Back", kcmRestoreBookmark},  {"mnu_Records_Filter", kcmFilterEdit},
    {"mnu_Records_NoFilter", kcmFilterRemove},
};

const CommandItem kEditItems[] = {
    {"mnu_Edit_Insert", kcmInsert},     {"mnu_Edit_Copy", kcmCopy}, {"mnu_Edit_Delete", kcmDelete},
    {"mnu_Edit_Toggle", kcmEditToggle}, {"mnu_Edit_Post", kcmPost}, {"mnu_Edit_Cancel", kcmCancel},
    {"mnu_Edit_Refresh", kcmRefresh},
};

// The items UpdateMenus enables only while there is a document window to act on.
const char *const kWindowItems[] = {"mnu_Window_Cascade", "mnu_Window_TileHorz", "mnu_Window_TileVert",
                                    "mnu_Window_Arrange", "mnu_Window_MinimizeAll"};

// The help menu's web pages and the settings ("HKEY_KVC_LM\\Web") that hold their addresses.
struct WebPage
{
    const char *item, *setting;
};
const WebPage kWebPages[] = {
    {"mnu_Help_Web_Publisher", "Publisher"},
    {"mnu_Help_Web_Kavlin", "Kavlin"},
    {"mnu_Help_Web_Tessaro", "Tessaro"},
    {"mnu_Help_Web_Forum", "SupportForum"},
};

// Answers whether a panel is to be shown. A setting that was never written counts as yes, so a
// first start shows everything; a stored value counts only when it is exactly "yes", so "no",
// "Yes" or an empty text all hide the panel.
bool shownSetting(const QString &ident)
{
    QString value;
    return !ReadPrgStateStr(kDesktop, ident, value) || value == QLatin1String("yes");
}

// The counterpart of shownSetting: what is written here is what that comparison expects.
QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// A categories window, new or already open, comes to the front as the active document window.
void activateCategories(QMdiArea *area, Tfrm_com_categories *window)
{
    if (window)
        if (QMdiSubWindow *frame = window->MDISubWindow())
            area->setActiveSubWindow(frame);
}

// Help topics per window class, optionally "::" and a tab sheet or control of
// that window; looked up case-insensitively, the first match wins.
const THelpTopicEntry kHelpTopics[] = {
    {QStringLiteral("Tfrm_com_categories"), QStringLiteral("Kennzeichenpflege")},
    {QStringLiteral("Tw_com_perm_form"), QStringLiteral("Administrator")},
    {QStringLiteral("Tw_wiz_select_excel_field"), QStringLiteral("Willkommen")},
    {QStringLiteral("TMainForm"), QStringLiteral("Willkommen")},
    {QStringLiteral("Tw_tuv_man_firma_form"), QStringLiteral("Arbeitgeber")},
    {QStringLiteral("Tw_qs_man_gas_form"), QStringLiteral("Gase")},
    {QStringLiteral("Tw_qs_man_logo_form"), QStringLiteral("Logo")},
    {QStringLiteral("Tw_qs_man_normblatt_form"), QStringLiteral("Werkstoffnormen")},
    {QStringLiteral("Tw_qs_man_pulver_form"), QStringLiteral("Pulver")},
    {QStringLiteral("Tw_qs_man_skizze_iso9692_form"), QStringLiteral("Skizze")},
    {QStringLiteral("Tw_qs_man_szw_form"), QStringLiteral("SZW")},
    {QStringLiteral("Tw_qs_man_werkstoff_form"), QStringLiteral("Werkstoffe")},
    {QStringLiteral("Tcalc_form"), QStringLiteral("Einheiten")},
    {QStringLiteral("Tw_qs_sntest_form"), QStringLiteral("Rechner_Zusatzwerkstoffe")},
    {QStringLiteral("Tw_schaeffler_diagram_form"), QStringLiteral("Schaeffler_Diagramm")},
    {QStringLiteral("Tw_delong_diagram_form"), QStringLiteral("De_Long_Diagramm")},
    {QStringLiteral("Tw_mag_schweissen_form"), QStringLiteral("MAG_Schweissen")},
    {QStringLiteral("Tw_vorwaermtemp_form"), QStringLiteral("Vorwaermtemperatur")},
    {QStringLiteral("Tw_schwzeit_masseber_form"), QStringLiteral("Schweisszeit_Massberechnung")},
    {QStringLiteral("Tw_qs_wps_auftrag_form"), QStringLiteral("KundenWPS")},
    {QStringLiteral("Tw_qs_wps_electric_form::tab_List"), QStringLiteral("StandardWPS_Liste")},
    {QStringLiteral("Tw_qs_wps_electric_form::tab_Details"), QStringLiteral("StandardWPS_Details")},
    {QStringLiteral("Tw_qs_wps_electric_form::tab_Skizze"), QStringLiteral("StandardWPS_Skizzen")},
    {QStringLiteral("Tw_qs_wps_electric_form::tab_Folgen"), QStringLiteral("StandardWPS_Folgen")},
    {QStringLiteral("Tw_qs_wps_electric_form::tab_WB"), QStringLiteral("StandardWPS_WB")},
    {QStringLiteral("Tw_qs_wps_electric_form::tab_suchmaske"), QStringLiteral("StandardWPS_Suchmaske")},
    {QStringLiteral("Tw_qs_wps_electric_form"), QStringLiteral("StandardWPS")},
    {QStringLiteral("Tw_qs_wps_copy_Form"), QStringLiteral("StandardWPS")},
    {QStringLiteral("Tw_tuv_schwaufgaben_form::TabSheet_CERT"), QStringLiteral("SwAufgaben_Zeugnisse")},
    {QStringLiteral("Tw_tuv_schwaufgaben_form::TabSheet_WPS"), QStringLiteral("SwAufgaben_WPS")},
    {QStringLiteral("Tw_tuv_schwaufgaben_form::TabSheet_Search"), QStringLiteral("SwAufgaben_Suchmaske")},
    {QStringLiteral("Tw_tuv_schwaufgaben_form"), QStringLiteral("SwAufgaben ")},
    {QStringLiteral("Tw_tuv_cert_personal_form::ts_details"), QStringLiteral("SwPersonal_Personaldaten")},
    {QStringLiteral("Tw_tuv_cert_personal_form::ts_cert"), QStringLiteral("SwPersonal_Zeugnisse")},
    {QStringLiteral("Tw_tuv_cert_personal_form::TabSheet_Doku"), QStringLiteral("SwPersonal_Doku")},
    {QStringLiteral("Tw_tuv_cert_personal_form::TabSheet_Search"), QStringLiteral("SwPersonal_Suchmaske")},
    {QStringLiteral("Tw_tuv_cert_personal_form"), QStringLiteral("SwPersonal")},
};

// The framework's navigator and menu image numbers and the numbers of this
// program's navigator list that stand for them.
const struct
{
    // `asked` is the number that comes in, `given` the index in iltForNavigators that replaces it:
    // a request for 4097 is answered with picture 86. A number without a row goes through
    // unchanged.
    int asked, given;
} kNavigatorImages[] = {
    {12, 116},
    {38, 146},
    {46, 127},
    {62, 154},
    {4097, 86},
    {4098, 90},
    {4099, 92},
    {4100, 96},
    {4101, 82},
    {4102, 131},
    {4103, 133},
    {4104, 127},
    {4105, 80},
    {4106, 129},
    {4107, 33},
    {4108, 14},
    {4109, 55},
    {4110, 36},
    {4353, 137},
    {4354, 23},
    // The picture menu of images in the data: insert OLE object, insert
    // graphic, open or edit, save to file, delete.
    {4609, 161},
    {4610, 160},
    {4611, 162},
    {4612, 163},
    {4613, 164},
};

// Calculator windows and their picture in the large master-data list (the
// same as on their module bar buttons), in the order they are compared.
const struct
{
    // Compared with the text ClassNameOf gives for the window, so renaming a window class means
    // changing its row here too.
    const char *className;
    int index;
} kCalculatorImages[] = {
    {"Tw_qs_sntest_form", 13},      {"Tw_schaeffler_diagram_form", 16}, {"Tw_delong_diagram_form", 22},
    {"Tw_mag_schweissen_form", 18}, {"Tw_vorwaermtemp_form", 19},       {"Tw_schwzeit_masseber_form", 20},
};

// Shared by the module bar button and by WindowBarAddForm, so the categories window carries the
// same picture as the button that opens it.
constexpr int kCategoriesImage = 10;

// The picture of each module bar button: which list, which index.
enum ImageSet { isWps, isPqr, isCert, isMaster };
const struct
{
    // The object name of a tool button inside LookOut, starting with "lob_";
    // collectActionsAndButtons files only such names, and buildModuleBar uses the button it finds
    // without asking whether there is one.
    const char *button;
    ImageSet set;
    int index;
} kModuleImages[] = {
    {"lob_WpsStandard", isWps, 0},
    {"lob_WpsCustomer", isWps, 1},
    {"lob_SchwAufgaben", isCert, 0},
    {"lob_CertPersonal", isCert, 3},
    {"lob_Pqr", isPqr, 0},
    {"lob_WpsForPqr", isWps, 2},
    {"lob_ManKategorien", isMaster, kCategoriesImage},
    {"lob_ManSkizze", isMaster, 4},
    {"lob_ManWerkstoff", isMaster, 5},
    {"lob_ManLogo", isMaster, 3},
    {"lob_ManGas", isMaster, 7},
    {"lob_ManPulver", isMaster, 9},
    {"lob_ManSZW", isMaster, 8},
    {"lob_ManNormblatt", isMaster, 6},
    {"lob_ManFirma", isMaster, 12},
    {"lob_ManEinheiten", isMaster, 14},
    {"lob_rechner_szw", isMaster, 13},
    {"lob_schaeffler", isMaster, 16},
    {"lob_mag_schweissen", isMaster, 18},
    {"lob_worwaermtemp", isMaster, 19},
    {"lob_schwzeit_masseber", isMaster, 20},
    {"lob_delong", isMaster, 22},
};

} // namespace

// A missing and an empty setting both give German. The result is therefore never empty, and
// FormCreate can pass it straight to setLanguageState.
QString SavedLanguageCode()
{
    QString code;
    if (!ReadPrgStateStr(kDesktop, QStringLiteral("Language"), code) || code.isEmpty())
        return QStringLiteral("de");
    return code;
}

// Q_INIT_RESOURCE declares a function of the global namespace and does not work inside a
// namespace, so this helper stands outside the unnamed one and is made local to the file by
// static.
static void initMainFormResources()
{
    Q_INIT_RESOURCE(m_qs_main);
}

// Sets the saved language without needing a main window. With nothing saved the current language
// stays as it is; the fallback to German comes later, when FormCreate asks SavedLanguageCode.
void m_qs_mainInitialise()
{
    QString code;
    if (ReadPrgStateStr(kDesktop, QStringLiteral("Language"), code) && !code.isEmpty())
        SetCurrentLanguage(LangCodeToLangId(code));
}

// Only registers the resources and sets basic properties. The widgets do not exist until
// LoadResource has run, which is why methods such as UpdateMenus test their pointers first.
TMainForm::TMainForm(QWidget *parent) : TkvcMainForm(parent)
{
    initMainFormResources();
    setObjectName(QStringLiteral("MainForm"));
    LeftRightFirst = true;
    SetWindowState(wsMaximized);
}

TMainForm::~TMainForm()
{
    // The children go before this object stops receiving signals: no menu
    // update may reach them while they are being destroyed.
    unhookApplication();
    // The document windows go while this window is still whole: what they
    // do on going may call the framework's procedures, which call back here.
    // After them no procedure may reach this window any more.
    if (MDIClient)
        for (QMdiSubWindow *window : MDIClient->subWindowList())
            delete window;
    // The procedures set in LoadResource are lambdas that hold this window's address. They are
    // emptied here so that a later call by the framework finds nothing to run instead of a window
    // that is gone.
    if (kvcFramework1) {
        kvcFramework1->OnMapHelpProc = nullptr;
        kvcFramework1->DefineNavigatorImagesProcedure = nullptr;
        kvcFramework1->DefineImageProcedure = nullptr;
        kvcFramework1->TranslateFormProc = nullptr;
        kvcFramework1->SetReportLogoFunction = nullptr;
        kvcFramework1->DeclareLogosProcedure = nullptr;
    }
    // Cleared only if the pointer is still this window's, so that another main window registered
    // in the meantime keeps its place.
    if (MainForm == this)
        MainForm = nullptr;
    if (Application::MainForm() == this)
        Application::SetMainForm(nullptr);
}

// Fills the two name tables that the rest of the class works with. It needs PopupLang and LookOut
// to be set, and it must run before buildModuleBar and buildMenus, which look up their items here.
void TMainForm::collectActionsAndButtons()
{
    // A submenu is reached through its item in the menu above it: the item
    // carries the submenu's name with "_Item" (the flag's popup has none).
    for (QMenu *menu : findChildren<QMenu *>())
        if (menu != PopupLang && !menu->objectName().isEmpty()) {
            // Qt makes a menu's own action a child of that menu, so the loop over this window's
            // direct children below would not find it. For mnu_Edit the entry in the table is
            // "mnu_Edit_Item".
            menu->menuAction()->setObjectName(menu->objectName() + QStringLiteral("_Item"));
            m_actions.insert(menu->menuAction()->objectName(), menu->menuAction());
        }
    // The search goes through the whole widget tree, but only actions owned by the window itself
    // are kept. That leaves out the ones widgets make for their own use.
    for (QAction *a : findChildren<QAction *>())
        if (a->parent() == this && !a->objectName().isEmpty())
            m_actions.insert(a->objectName(), a);
    for (QToolButton *b : LookOut->findChildren<QToolButton *>())
        if (b->objectName().startsWith(QLatin1String("lob_")))
            m_buttons.insert(b->objectName(), b);
}

// Answers null for a name that is not on the module bar.
QToolButton *TMainForm::ModuleButton(const QString &name) const
{
    return m_buttons.value(name);
}

// The order matters. The form comes first, then the members that point into it, then the name
// tables, then the image lists, which the framework takes as defaults, and last the module bar and
// the menus, which need all of these.
void TMainForm::LoadResource()
{
    ui = std::make_unique<Ui::TMainForm>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Tessaro"));
    // The program's icon; document windows without a picture of their own and
    // the dialogs show it too.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(ApplicationIcon());
    setWindowIcon(ApplicationIcon());
    // The form's widgets are copied into members before collectActionsAndButtons runs, because
    // that method reads LookOut and PopupLang.
    pnl_Title = ui->pnl_Title;
    btnLookOutIcon = ui->btnLookOutIcon;
    llLookOutIconName = ui->llLookOutIconName;
    cmdFlag = ui->cmdFlag;
    pnl_LookOut = ui->pnl_LookOut;
    LookOut = ui->LookOut;
    MDIClient = ui->MDIClient;
    bg_TaskBar = ui->bg_TaskBar;
    StatusBar = ui->StatusBar;
    PopupLang = ui->PopupLang;
    m_mnuRecords = ui->mnu_Records;
    m_mnuEdit = ui->mnu_Edit;
    m_mnuView = ui->mnu_View;
    m_mnuLanguage = ui->mnu_Language;
    collectActionsAndButtons();
    // The pages sit beside the bar of page tabs: the buttons follow the
    // width of the pages, not of the whole panel.
    if (auto *stack = LookOut->findChild<QStackedWidget *>())
        stack->installEventFilter(this);

    buildImageLists();
    btnLookOutIcon->SetLargeImages(WPSImagesList);
    btnLookOutIcon->SetImageIndex(0);

    // Created after buildImageLists, because iltForNavigators is handed over as its default list a
    // few lines further down. The destructor empties each procedure that is set here; one added
    // here needs a line there as well.
    kvcFramework1 = new TkvcFramework(this);
    kvcFramework1->setObjectName(QStringLiteral("kvcFramework1"));
    kvcFramework1->Options = TkvcFrameworkOptions(fwTranslateCompLangOnInit) | fwWinCfgProfile | fwForceDefineImageProc;
    kvcFramework1->SetDebugOptions(TDebugOptions(doEnable));
    kvcFramework1->Customer = ProgramCustomer();
    kvcFramework1->SetDefaultLanguage(QStringLiteral("de"));
    kvcFramework1->begriffLanguage = QStringLiteral("de");
    kvcFramework1->defaultActionOnException = aoeContinue;
    kvcFramework1->LogContextMask = 1;
    kvcFramework1->SetDefaultImageList(iltForNavigators);
    kvcFramework1->SetDefaultGridTitleImageList(iltForNavigators);
    kvcFramework1->OnMapHelpProc = [this](QWidget *form, int context, const QString &keyword, QObject *control,
                                          QString &topic) {
        kvcFramework1MapHelpProc(form, context, keyword, control, topic);
    };
    kvcFramework1->DefineNavigatorImagesProcedure = [this](QWidget *form, int &index, QObject *button) {
        kvcFramework1DefineNavigatorImagesProcedure(form, index, button);
    };
    kvcFramework1->DefineImageProcedure = [this](QWidget *form, TImageList *&list, int &index,
                                                 TDefImgProcContext context) {
        kvcFramework1DefineImageProcedure(form, list, index, context);
    };
    kvcFramework1->TranslateFormProc = [this](QWidget *form, quint16 language, quint16 old,
                                              TTranslateFormProcContext context) {
        kvcFramework1TranslateFormProc(form, language, old, context);
    };
    kvcFramework1->SetReportLogoFunction = [this](TPicture *picture, const QString &reportName, int which) {
        return kvcFramework1SetReportLogoFunction(picture, reportName, which);
    };
    kvcFramework1->DeclareLogosProcedure = [this](QWidget *form) { kvcFramework1DeclareLogosProcedure(form); };
    // Called once options, language, image lists and procedures are all in place, so whatever it
    // sets off finds the framework fully set up.
    kvcFramework1->Loaded();

    buildModuleBar();
    buildMenus();
}

// Makes the six lists as children of this window. The "master" set is loaded twice, at 16 pixels
// and at 32, because the module bar and the calculator windows show the large pictures; the flag
// comes from the small navigator list.
void TMainForm::buildImageLists()
{
    auto make = [this](const char *name, const char *set, int size) {
        auto *list = new TImageList(this);
        list->setObjectName(QLatin1String(name));
        LoadImageSet(list, QLatin1String(set), size);
        return list;
    };
    ImageList_Stammdaten = make("ImageList_Stammdaten", "master", 16);
    ImageList_Stammdaten_LargeImages = make("ImageList_Stammdaten_LargeImages", "master", 32);
    WPSImagesList = make("WPSImagesList", "wps", 32);
    PQRImagesList = make("PQRImagesList", "pqr", 32);
    CertImagesList = make("CertImagesList", "cert", 32);
    iltForNavigators = make("iltForNavigators", "nav", 16);
}

// Gives each button its picture, then connects the buttons with the windows they open. Both steps
// find the button by its object name in m_buttons.
void TMainForm::buildModuleBar()
{
    for (const auto &m : kModuleImages) {
        QToolButton *b = m_buttons.value(QLatin1String(m.button));
        // The set named in the table picks the list; isMaster is the last branch, so a set added
        // to the enum needs its own condition here or it would show master-data pictures.
        TImageList *list = m.set == isWps    ? WPSImagesList
                           : m.set == isPqr  ? PQRImagesList
                           : m.set == isCert ? CertImagesList
                                             : ImageList_Stammdaten_LargeImages;
        b->setIcon(list->Icon(m.index));
        // The icon size follows the list, so that the 32 pixel pictures are shown at the size they
        // were drawn for and are not scaled down to the style's default.
        b->setIconSize(QSize(list->Width, list->Height));
    }

    QToolButton *categories = m_buttons.value(QStringLiteral("lob_ManKategorien"));
    categories->setEnabled(true);
    // An empty category opens the window without choosing one. This button stands apart from the
    // table below because the window has to be activated in MDIClient after it is shown.
    connect(categories, &QToolButton::clicked, this, [this] { showCategories(QString()); });

    // The WPS window, the master-data windows, the calculators and the constitution diagrams.
    const struct
    {
        const char *button;
        std::function<void()> open;
    } windows[] = {
        {"lob_WpsStandard", [] { ShowWpsForm(kWpsStandard, kSampleOrderId); }},
        {"lob_WpsCustomer", [] { ShowAuftragForm(); }},
        {"lob_CertPersonal", [] { ShowCertPersonalForm(); }},
        {"lob_SchwAufgaben", [] { ShowSchwaufgabenForm(); }},
        {"lob_Pqr", [] { ShowPqrForm(); }},
        {"lob_ManWerkstoff", [] { ShowMasterForm(w_qs_man_werkstoff_form); }},
        {"lob_ManGas", [] { ShowMasterForm(w_qs_man_gas_form); }},
        {"lob_ManPulver", [] { ShowMasterForm(w_qs_man_pulver_form); }},
        {"lob_ManSZW", [] { ShowMasterForm(w_qs_man_szw_form); }},
        {"lob_ManNormblatt", [] { ShowMasterForm(w_qs_man_normblatt_form); }},
        {"lob_ManFirma", [] { ShowMasterForm(w_tuv_man_firma_form); }},
        {"lob_ManSkizze", [] { ShowMasterForm(w_qs_man_skizze_iso9692_form); }},
        {"lob_ManLogo", [] { ShowMasterForm(w_qs_man_logo_form); }},
        {"lob_rechner_szw", ShowSntestForm},
        {"lob_mag_schweissen", ShowMagSchweissenForm},
        {"lob_worwaermtemp", ShowVorwaermtempForm},
        {"lob_schwzeit_masseber", ShowSchwzeitMasseberForm},
        {"lob_schaeffler", [] { ShowSchaefflerDiagramForm(); }},
        {"lob_delong", [] { ShowDeLongDiagramForm(); }},
        {"lob_ManEinheiten", [this] { showUnitConverter(); }},
    };
    // A button is enabled in the same step that gives it something to do, so an entry in this
    // table is all a new window needs besides its picture.
    for (const auto &c : windows) {
        QToolButton *b = m_buttons.value(QLatin1String(c.button));
        b->setEnabled(true);
        // Opening a window reaches the database: a failure is reported, never let through.
        connect(b, &QToolButton::clicked, this, GuardedSlot(objectName(), c.open));
    }
}

void TMainForm::showUnitConverter()
{
    // One converter for the whole run: a window of its own that stays on top
    // of the others, made the first time and shown again later. (No update
    // lock of the main window here: a window made under it would inherit the
    // lock, and lifting it does not reach windows of their own.)
    if (!calc_form) {
        // The converter gets the main window as its owner. Qt::Window in the next step turns it
        // from a child drawn inside that window into one with its own frame, without ending the
        // ownership.
        calc_form = CreateForm<Tcalc_form>(this);
        calc_form->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
        // The window may have been made in another language than the current one. Later switches
        // reach it through SetLanguage of this class, which skips it as long as it does not exist.
        if (calc_form->Language() != GetCurrentLanguage())
            calc_form->SetLanguage(GetCurrentLanguage());
        // The size has to be settled before the move, because the centring uses it: with the main
        // window's centre at (500, 400) and the converter's own centre at (150, 100), its top left
        // corner goes to (350, 300).
        calc_form->adjustSize();
        calc_form->move(geometry().center() - calc_form->rect().center());
    }
    calc_form->show();
    // show alone does nothing for a converter that is already open; raising and activating bring
    // it forward on a second click.
    calc_form->raise();
    calc_form->activateWindow();
}

void TMainForm::showCategories(const QString &category)
{
    // The window locks the main window's drawing while it is built.
    activateCategories(MDIClient, ShowCategoriesForm(category));
}

// Connects every menu item with its action. It runs once, from LoadResource; a second run would
// connect the items twice and carry out each command twice.
void TMainForm::buildMenus()
{
    // Finds an action by its object name and gives null for an unknown one; it serves the tables,
    // while items the form names directly are reached through ui.
    auto action = [this](const char *name) { return m_actions.value(QLatin1String(name)); };

    connect(ui->mnu_File_Import, &QAction::triggered, this, [this] {
        // The document windows close first; one that refuses keeps the takeover shut.
        if (CanCloseAllForms())
            MDIClient->closeAllSubWindows();
        ShowImportDlg(this);
    });
    connect(ui->mnu_File_Close, &QAction::triggered, this, [] { CloseActiveMDIChild(); });
    QAction *graphic = ui->mnu_File_GraphicOutput;
    // triggered comes after the check mark has changed, so isChecked already tells the new state.
    // A check mark set by code does not send triggered, which is why LoadDesktopSettings sets the
    // report output itself.
    connect(graphic, &QAction::triggered, this, [graphic] { SetReportNormalOutput(!graphic->isChecked()); });
    connect(ui->mnu_File_Exit, &QAction::triggered, this, [this] { close(); });

    for (const auto &[item, target] :
         {std::pair{ui->mnu_View_LookOut, pnl_LookOut}, std::pair{ui->mnu_View_Title, pnl_Title},
          std::pair{ui->mnu_View_TaskBar, static_cast<QWidget *>(bg_TaskBar)}}) {
        QWidget *shown = target;
        // toggled also follows a setChecked from code, so the panel goes along however the item
        // changes. The panel is the context of the connection, which therefore ends when the panel
        // is destroyed.
        connect(item, &QAction::toggled, shown, [shown](bool on) { shown->setVisible(on); });
    }
    connect(ui->mnu_View_Config, &QAction::triggered, this, [this] {
        // The documents window shows with the viewer settings just chosen.
        if (ShowKonfigurationDlg(this) && w_qs_wps_auftrag_doku_form)
            w_qs_wps_auftrag_doku_form->ApplyViewerSettings();
    });
    connect(ui->mnu_View_ResetSettings, &QAction::triggered, this, [this] {
        // The settings are cleared before the message appears. The message explains why open
        // windows may still show the old ones.
        ClearUserSettings();
        MessageDlg(LangText(QStringLiteral("Beachten Sie, daß die Benutzereinstellungen bei offenen Fenstern "
                                           "beibehalten werden.\r\nWenn die Standardeinstellung gewünscht ist, "
                                           "schliessen Sie alle Masken und wiederholen Sie den Vorgang."),
                            QStringLiteral("Please note that user settings remain active as long as the "
                                           "window(s) is/are open.\r\nTo switch to standard settings, close "
                                           "all windows and repeat procedure.")),
                   mtInformation, mbOK, QString(), this);
    });
    // The language items of the menu and of the flag's popup carry the language they switch to.
    for (const auto &[item, language] :
         {std::pair{ui->mnu_english, kLangEnglish}, std::pair{ui->mnu_german, kLangGerman},
          std::pair{ui->pmnu_english, kLangEnglish}, std::pair{ui->pmnu_german, kLangGerman}}) {
        QAction *a = item;
        // The same number is read back by the click and by updateLanguageChecks, so menu and popup
        // items are told apart by their data and not by their names.
        a->setData(language);
        connect(a, &QAction::triggered, this, [this, a] { SwitchLanguage(a->data().toInt()); });
    }
    connect(m_mnuLanguage, &QMenu::aboutToShow, this, [this] { updateLanguageChecks(); });
    connect(ui->mnu_View_Permissions, &QAction::triggered, this, [this] { ShowPermissionForm(this); });
    connect(ui->mnu_View_KeyTable, &QAction::triggered, this, [] {
        // Rewrites the key table: for the administrator only, as the other maintenance items.
        if (DataMod && AdministratorLoggedIn())
            DataMod->CheckKeySvTable();
    });
    // The caption is worked out each time the menu opens. GetPermMenuCaption receives the present
    // text and may replace it, so the item can change during a run.
    connect(m_mnuView, &QMenu::aboutToShow, this, [this] {
        QString caption = ui->mnu_View_Permissions->text();
        GetPermMenuCaption(caption);
        ui->mnu_View_Permissions->setText(caption);
    });

    for (const auto &items : {std::span<const CommandItem>(kRecordItems), std::span<const CommandItem>(kEditItems)})
        for (const CommandItem &item : items) {
            QAction *a = action(item.name);
            a->setData(item.code);
            // The code is copied for the lambda, so the click does not depend on the loop
            // variable. The same number is also kept as the action's data.
            const int code = item.code;
            connect(a, &QAction::triggered, this, [this, code] { sendCommand(code); });
        }
    connect(m_mnuRecords, &QMenu::aboutToShow, this, [this] { updateRecordItems(false); });
    connect(m_mnuEdit, &QMenu::aboutToShow, this, [this] { updateRecordItems(true); });

    connect(ui->mnu_Window_Cascade, &QAction::triggered, MDIClient, &QMdiArea::cascadeSubWindows);
    connect(ui->mnu_Window_TileHorz, &QAction::triggered, this, [this] { ArrangeDocumentWindows(waTileHorizontal); });
    connect(ui->mnu_Window_TileVert, &QAction::triggered, this, [this] { ArrangeDocumentWindows(waTileVertical); });
    connect(ui->mnu_Window_Arrange, &QAction::triggered, this, [this] { ArrangeDocumentWindows(waArrangeIcons); });
    connect(ui->mnu_Window_MinimizeAll, &QAction::triggered, this, [this] {
        // This list is a copy, so reordering of the windows by MDIClient during minimising does
        // not disturb the loop.
        const QList<QMdiSubWindow *> list = MDIClient->subWindowList();
        for (int i = list.size() - 1; i >= 0; --i)
            list[i]->showMinimized();
    });
    // The open windows follow the items, the active one checked.
    QMenu *window = ui->mnu_Window;
    // The list is rebuilt on each opening, so closed windows drop out and changed captions are
    // picked up without any bookkeeping in between.
    connect(window, &QMenu::aboutToShow, this, [this, window] { listOpenWindows(window); });

    connect(ui->mnu_Help_Content, &QAction::triggered, this,
            [] { HtmlHelpShowTopic(TopicToPath(QStringLiteral("Willkommen"))); });
    connect(ui->mnu_Help_Search, &QAction::triggered, this, [] { HtmlHelpShowIndex(); });
    // The web pages: their addresses are settings of the deployment; an item
    // whose address is not set (or is no web address) stays disabled.
    for (const WebPage &page : kWebPages) {
        const QString value = QLatin1String(page.setting);
        connect(action(page.item), &QAction::triggered, this, [value] {
            // The setting is read again at the click and not remembered from updateWebItems. A
            // change made while the program runs takes effect at once, and an address that has
            // become unusable opens nothing.
            const QUrl url = WebPageAddress(value);
            if (url.isValid())
                QDesktopServices::openUrl(url);
        });
    }
    connect(ui->mnu_Help, &QMenu::aboutToShow, this, [this] { updateWebItems(); });
    updateWebItems();
    connect(ui->mnu_Help_Info, &QAction::triggered, this, [this] { ShowAboutBox(this, TAboutBoxPictures{}); });

    connect(cmdFlag, &QToolButton::clicked, this, [this] { showFlagPopup(); });
}

// Answers the address in the named setting, or an invalid QUrl when the setting is missing or not
// an http or https address with a host. Callers need to test isValid only.
QUrl WebPageAddress(const QString &settingName)
{
    QString value;
    if (!ReadPrgStateStr(QStringLiteral("HKEY_KVC_LM\\Web"), settingName, value))
        return QUrl();
    // Blanks around the text are dropped before strict parsing, which would reject them. An
    // address typed without its scheme parses as a mere path, so it has no host and is refused
    // below.
    const QUrl url(value.trimmed(), QUrl::StrictMode);
    // Only web pages: a setting must not be able to open a local program or file.
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return QUrl();
    return url;
}

// Answers at once for an administrator already logged in, without touching the current user name.
// When the login here succeeds, the administrator stays the current user after the call.
bool AdministratorLoggedIn()
{
    QString user;
    const int state = GetLoginState(user);
    if (state == lsAdministrator)
        return true;
    // Another user steps aside for the administrator's login and comes back when it fails.
    SetCurrentUserName(QString());
    if (GetFormRights(kLoginFormName) != 0 && GetLoginState(user) == lsAdministrator)
        return true;
    SetCurrentUserName(state == lsUser ? user : QString());
    return false;
}

void TMainForm::updateWebItems()
{
    for (const WebPage &page : kWebPages)
        if (QAction *a = m_actions.value(QLatin1String(page.item)))
            a->setEnabled(WebPageAddress(QLatin1String(page.setting)).isValid());
}

// Places the visible document windows: minimised ones in rows at the bottom, the others tiled over
// what is left. waArrangeIcons stops after the first part. Cascading does not come through here;
// it goes to MDIClient directly.
void TMainForm::ArrangeDocumentWindows(TWindowArrangement arrangement)
{
    const QRect area = MDIClient->viewport()->rect();
    QList<QMdiSubWindow *> open, iconic;
    // Creation order keeps every window in the same place when the command is repeated; the order
    // of activation would change with each click on a window.
    for (QMdiSubWindow *w : MDIClient->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isVisible())
            continue;
        (w->isMinimized() ? iconic : open) << w;
    }
    // Minimised windows go side by side along the bottom; the others share the rest.
    int iconRows = 0;
    if (!iconic.isEmpty()) {
        const QSize icon = iconic.first()->size();
        // Both limits keep the arithmetic valid: an icon of width 0 cannot divide, and an area
        // narrower than one icon still takes one per row.
        const int perRow = qMax(1, area.width() / qMax(1, icon.width()));
        // Rounds up to whole rows. In an area 800 wide with icons 160 wide, 5 fit in a row, and 7
        // icons need (7 + 5 - 1) / 5 = 2 rows.
        iconRows = int((iconic.size() + perRow - 1) / perRow);
        // Rows fill from the bottom upwards. With 5 per row, icon 0 stands at the left of the
        // lowest row and icon 5 at the left of the row above it. The + 1 is there because QRect's
        // bottom is the last pixel inside the rectangle, not the edge after it.
        for (int i = 0; i < iconic.size(); ++i)
            iconic[i]->move(area.left() + (i % perRow) * icon.width(),
                            area.bottom() + 1 - (i / perRow + 1) * icon.height());
    }
    if (arrangement == waArrangeIcons || open.isEmpty())
        return;
    const int iconHeight = iconic.isEmpty() ? 0 : iconRows * iconic.first()->height();
    // The height is at least 1, so the tiles still get a valid area when the icon rows take up
    // everything.
    const QRect free(area.left(), area.top(), area.width(), qMax(1, area.height() - iconHeight));
    const int n = int(open.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = open[i];
        // A maximised window is first put back to normal, because it would otherwise keep filling
        // the area and not take its tile.
        if (w->isMaximized())
            w->showNormal();
        QRect r;
        // Each edge is computed from the whole height or width, so the tiles meet without gaps and
        // rounding does not add up: a height of 100 for 3 windows gives edges 0, 33, 66 and 100,
        // so the last tile is one pixel higher.
        if (arrangement == waTileHorizontal) {
            // One above the other, each the full width.
            const int top = free.top() + i * free.height() / n, bottom = free.top() + (i + 1) * free.height() / n;
            r = QRect(free.left(), top, free.width(), bottom - top);
        } else {
            // Side by side, each the full height.
            const int left = free.left() + i * free.width() / n, right = free.left() + (i + 1) * free.width() / n;
            r = QRect(left, free.top(), right - left, free.height());
        }
        w->setGeometry(r);
    }
}

// Rewrites the tail of the window menu: takes out the entries of the last opening, then adds one
// for each visible window. The "openWindowItem" property tells these entries from the fixed items,
// so the separator carries it too.
void TMainForm::listOpenWindows(QMenu *menu)
{
    for (QAction *a : menu->actions())
        if (a->property("openWindowItem").toBool()) {
            menu->removeAction(a);
            // Taken out of the menu at once but destroyed later from the event loop, so an action
            // whose signal is still being handled is not deleted under it.
            a->deleteLater();
        }
    const QList<QMdiSubWindow *> list = MDIClient->subWindowList(QMdiArea::CreationOrder);
    int n = 0;
    for (QMdiSubWindow *w : list) {
        if (!w->isVisible() || !w->widget())
            continue;
        // The separator comes with the first window listed, so a menu without open windows does
        // not end in a line.
        if (n == 0) {
            QAction *sep = menu->addSeparator();
            sep->setProperty("openWindowItem", true);
        }
        ++n;
        const QString caption = w->widget()->windowTitle().isEmpty() ? w->windowTitle() : w->widget()->windowTitle();
        // The first nine entries get their digit as the access key: "&1 " for the first, plain "10
        // " for the tenth, since a key is a single character.
        QAction *a = menu->addAction((n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n)) + caption);
        a->setObjectName(QStringLiteral("mnu_Window_Open%1").arg(n));
        a->setProperty("openWindowItem", true);
        a->setCheckable(true);
        a->setChecked(w == MDIClient->activeSubWindow());
        // The window may be closed between the opening of the menu and the click. The guarded
        // pointer is then null and the click does nothing.
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // A minimised window is restored first; activating alone would leave it as an icon.
            if (target->isMinimized())
                target->showNormal();
            MDIClient->setActiveSubWindow(target);
        });
    }
}

// Runs after LoadResource, whose widgets, image lists and actions it uses. The event filter and
// the connections made here are undone by unhookApplication; a new hook on the application belongs
// there too.
void TMainForm::FormCreate()
{
    MainForm = this;
    Application::SetMainForm(this);
    InitWindowBar(bg_TaskBar, btnLookOutIcon, llLookOutIconName);
    qApp->installEventFilter(this);
    // The connection is kept so that unhookApplication can cut exactly this one and leave other
    // listeners of the application alone.
    m_activeFormHook = connect(qApp, &QApplication::focusChanged, this, [this] { UpdateMenus(); });
    connect(MDIClient, &QMdiArea::subWindowActivated, this, [this] { UpdateMenus(); });
    m_mnuLanguage->menuAction()->setVisible(true);
    setLanguageState(SavedLanguageCode());
    UpdateMenus();
}

// Stops events and signals that lead to menu updates. Both closeEvent and the destructor call it;
// a second call finds nothing left to remove and changes nothing.
void TMainForm::unhookApplication()
{
    if (qApp)
        qApp->removeEventFilter(this);
    disconnect(m_activeFormHook);
    // Cuts every signal from the document area to this window, the lambdas included, because they
    // were connected with this window as context.
    if (MDIClient)
        disconnect(MDIClient, nullptr, this, nullptr);
}

// Sets current language, flag and help file from a language code at start. It does not translate
// windows; that happens through SwitchApplicationLanguage, in LoadDesktopSettings and
// SwitchLanguage.
void TMainForm::setLanguageState(const QString &code)
{
    const quint16 lang = SetCurrentLanguage(LangCodeToLangId(code));
    // Only German and English add their id to reach a flag of their own. Another code shows the
    // picture at kpicFlags itself, and in the line below anything but "en" gets the German help
    // file.
    m_flagImage = (code == QLatin1String("de") || code == QLatin1String("en")) ? kpicFlags + lang : kpicFlags;
    cmdFlag->setIcon(iltForNavigators->Icon(m_flagImage));
    m_helpFile = code == QLatin1String("en") ? QStringLiteral("TessaroEN.chm") : QStringLiteral("Tessaro.chm");
    InitHelpFile(m_helpFile);
}

// Applies the saved panel switches and returns the report output to normal. It reads what
// saveDesktopSettings wrote and needs the actions, so it can only run after LoadResource.
void TMainForm::LoadDesktopSettings()
{
    SwitchApplicationLanguage(GetCurrentLanguage());
    m_actions.value(QStringLiteral("mnu_View_TaskBar"))->setChecked(shownSetting(QStringLiteral("Show TaskBar")));
    m_actions.value(QStringLiteral("mnu_View_LookOut"))->setChecked(shownSetting(QStringLiteral("Show LookOut")));
    m_actions.value(QStringLiteral("mnu_View_Title"))->setChecked(shownSetting(QStringLiteral("Show Title")));
    // Set directly as well, because toggled is sent only when a check mark changes. An item that
    // already had the saved state would otherwise leave its panel as it was.
    bg_TaskBar->setVisible(m_actions.value(QStringLiteral("mnu_View_TaskBar"))->isChecked());
    pnl_LookOut->setVisible(m_actions.value(QStringLiteral("mnu_View_LookOut"))->isChecked());
    pnl_Title->setVisible(m_actions.value(QStringLiteral("mnu_View_Title"))->isChecked());
    m_actions.value(QStringLiteral("mnu_File_GraphicOutput"))->setChecked(false);
    SetReportGraphicOutput(false);
    m_actions.value(QStringLiteral("mnu_View_Comments"))->setVisible(false);
}

// Changes the language during a run. A number other than 7 or 9 is ignored before anything is
// touched, so the flag and help file cannot get out of step with the windows.
void TMainForm::SwitchLanguage(int tag)
{
    if (tag != kLangGerman && tag != kLangEnglish)
        return;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard gives the cursor back at the end of the block, also when the translation
        // leaves it by an exception.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        SwitchApplicationLanguage(quint16(tag));
    }
    // The language id is the offset of the flag: kpicFlags + 7 for German, kpicFlags + 9 for
    // English. The popup, the menu and setLanguageState thus lead to the same pictures.
    m_flagImage = kpicFlags + tag;
    cmdFlag->setIcon(iltForNavigators->Icon(m_flagImage));
    m_helpFile = tag == kLangEnglish ? QStringLiteral("TessaroEN.chm") : QStringLiteral("Tessaro.chm");
    InitHelpFile(m_helpFile);
    UpdateMenus();
}

// Checks the items by comparing their data with the current language, in the menu and the popup
// alike. Both are brought up to date just before they open, so nothing has to be done at the
// switch itself.
void TMainForm::updateLanguageChecks()
{
    const int lang = GetCurrentLanguage();
    for (const char *n : {"mnu_english", "mnu_german", "pmnu_english", "pmnu_german"}) {
        QAction *a = m_actions.value(QLatin1String(n));
        a->setChecked(a->data().toInt() == lang);
    }
}

void TMainForm::showFlagPopup()
{
    updateLanguageChecks();
    // The popup borrows its texts from the language menu each time it opens, so it shows whatever
    // wording that menu has then.
    m_actions.value(QStringLiteral("pmnu_english"))->setText(m_actions.value(QStringLiteral("mnu_english"))->text());
    m_actions.value(QStringLiteral("pmnu_german"))->setText(m_actions.value(QStringLiteral("mnu_german"))->text());
    PopupLang->popup(cmdFlag->mapToGlobal(cmdFlag->rect().bottomLeft()));
}

// Brings menus and title into line with the document windows. It runs at every change of focus or
// active window, so it must stay quick and must not itself move the focus.
void TMainForm::UpdateMenus()
{
    if (!MDIClient)
        return;
    // Counts all document windows, hidden ones too; listOpenWindows, in contrast, lists only the
    // visible ones.
    const bool open = !MDIClient->subWindowList().isEmpty();
    m_mnuRecords->menuAction()->setVisible(open);
    m_mnuEdit->menuAction()->setVisible(open);
    m_actions.value(QStringLiteral("mnu_File_Close"))->setEnabled(open);
    for (const char *n : kWindowItems)
        m_actions.value(QLatin1String(n))->setEnabled(open);
    // The items follow the window that is active now, not only when their
    // menu opens: a disabled item's shortcut would do nothing.
    UpdateRecordAndEditItems();
    // With no document left, the title bar goes back to the program's name and the picture
    // LoadResource gave it. While one is open, title and picture are left alone here.
    if (!open) {
        llLookOutIconName->setText(QStringLiteral("Tessaro"));
        btnLookOutIcon->SetLargeImages(WPSImagesList);
        btnLookOutIcon->SetImageIndex(0);
    }
}

// The target is looked up when the command is sent, not when the menu was built. Without an active
// document the command is dropped.
void TMainForm::sendCommand(int code)
{
    if (ActiveDocumentForm())
        SendCommandToActiveForm(code);
}

void TMainForm::UpdateRecordAndEditItems()
{
    updateRecordItems(false);
    updateRecordItems(true);
}

// Asks the active window for its state with a command that returns a value, then passes that value
// on to set the items. `edit` chooses both the question and the group of items; the two must
// belong together.
void TMainForm::updateRecordItems(bool edit)
{
    const quint16 state = quint16(SendCommandToActiveForm(edit ? kcmButtonStates : kcmNavigationState));
    auto a = [this](const char *n) { return m_actions.value(QLatin1String(n)); };
    if (edit)
        NESetEditMenuItems(state, a("mnu_Edit_Insert"), a("mnu_Edit_Copy"), a("mnu_Edit_Delete"), a("mnu_Edit_Toggle"),
                           a("mnu_Edit_Post"), a("mnu_Edit_Cancel"), a("mnu_Edit_Refresh"));
    else
        NESetNavMenuItems(state, a("mnu_Records_First"), a("mnu_Records_PriorPage"), a("mnu_Records_Prior"),
                          a("mnu_Records_Next"), a("mnu_Records_NextPage"), a("mnu_Records_Last"),
                          a("mnu_Records_Mark"), a("mnu_Records_Back"), a("mnu_Records_Filter"),
                          a("mnu_Records_NoFilter"), nullptr);
}

// Serves two installations: on the page stack from LoadResource, and on the whole application from
// FormCreate. It therefore sees the events of every widget and decides by the event type first.
// Nothing is swallowed here; the base class gives the answer.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::StatusTip && StatusBar)
        StatusBar->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
    else if (event->type() == QEvent::Resize && qobject_cast<QStackedWidget *>(watched)
             && watched->parent() == LookOut) {
        // A resize of the stack can come in twice, once through each filter. The second pass costs
        // little, because wrapModuleCaptions recognises captions it has already fitted.
        layoutCalculatorButtons();
        wrapModuleCaptions();
    }
    return TkvcMainForm::eventFilter(watched, event);
}

void TMainForm::layoutCalculatorButtons()
{
    if (!pnl_LookOut)
        return;
    auto *stack = LookOut ? LookOut->findChild<QStackedWidget *>() : nullptr;
    // The margin of 12 pixels is the same as in wrapModuleCaptions and must change in both: a page
    // 200 wide gives buttons of 188, and the captions are broken for that width. Before there is a
    // stack, the panel's width serves instead.
    const int width = qMax(0, (stack ? stack->width() : pnl_LookOut->width()) - 12);
    for (const char *n : {"lob_rechner_szw", "lob_schaeffler", "lob_mag_schweissen", "lob_worwaermtemp",
                          "lob_schwzeit_masseber", "lob_delong"})
        if (QToolButton *b = m_buttons.value(QLatin1String(n)))
            b->setFixedWidth(width);
}

void TMainForm::wrapModuleCaptions()
{
    // A caption longer than its button is broken into lines between words
    // (the long German and English names of the PQR button), so nothing is
    // cut off; the text a translation set is what gets wrapped.
    if (!pnl_LookOut)
        return;
    auto *stack = LookOut ? LookOut->findChild<QStackedWidget *>() : nullptr;
    const int buttonWidth = qMax(0, (stack ? stack->width() : pnl_LookOut->width()) - 12);
    for (QToolButton *b : std::as_const(m_buttons)) {
        QString caption = b->text();
        // Text equal to the last wrapped result is our own, so the full caption is fetched back
        // from the property. Any other text was set anew, by a translation for instance, and
        // becomes the full caption. Without this, old line breaks would be taken for part of the
        // caption.
        if (caption == b->property("wrappedCaption").toString())
            caption = b->property("fullCaption").toString();
        // The pages are resized several times while the window is laid out:
        // a caption already wrapped for this room in this font stays as it is.
        const QString fontKey = b->font().key();
        if (b->text() == b->property("wrappedCaption").toString() && b->property("wrappedWidth").toInt() == buttonWidth
            && b->property("wrappedFont").toString() == fontKey && b->property("wrappedIcon").toSize() == b->iconSize())
            continue;
        const QFontMetrics fm(b->font());
        // What is left for text beside the icon, less a reserve of four average characters. A
        // button of 188 with a 32 pixel icon and characters 6 wide leaves 188 - 32 - 24 = 132.
        const int room = buttonWidth - b->iconSize().width() - 4 * fm.averageCharWidth();
        // A compound too long for a line ("Schweißzeit-Masseberechnung") may
        // also break after its hyphen, where the hyphen stays.
        QStringList lines;
        for (const QString &word : caption.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A blank joins a word to the line before it. Once the first piece of a word is placed
            // the gap is emptied, so the part after a hyphen follows without a blank.
            QString gap = QStringLiteral(" ");
            qsizetype from = 0;
            while (from < word.size()) {
                // The search starts one past the beginning, so a leading hyphen stays with its
                // word and each piece has at least one character, which guarantees that the loop
                // ends.
                const qsizetype hyphen = word.indexOf(QLatin1Char('-'), from + 1);
                // In "Schweißzeit-Masseberechnung" the hyphen is at index 11, so the first piece
                // ends at 12 and is "Schweißzeit-"; the rest forms the second piece. A hyphen at
                // the very end is no place to break.
                const qsizetype to = hyphen < 0 || hyphen == word.size() - 1 ? word.size() : hyphen + 1;
                const QString piece = word.mid(from, to - from);
                // Lines are filled greedily: a piece joins the last line if the whole still fits,
                // otherwise it starts a new one. A piece wider than the room gets a line to itself
                // and is not cut.
                if (!lines.isEmpty() && fm.horizontalAdvance(lines.last() + gap + piece) <= room)
                    lines.last() += gap + piece;
                else
                    lines << piece;
                gap.clear();
                from = to;
            }
        }
        const QString shown = fm.horizontalAdvance(caption) <= room ? caption : lines.join(QLatin1Char('\n'));
        // The properties record the result together with the conditions it was made for. They are
        // written even when the caption fits and stays on one line, so the next resize can skip
        // this button.
        b->setProperty("fullCaption", caption);
        b->setProperty("wrappedCaption", shown);
        b->setProperty("wrappedWidth", buttonWidth);
        b->setProperty("wrappedFont", fontKey);
        b->setProperty("wrappedIcon", b->iconSize());
        // Setting a text makes the button ask for a new layout, so an unchanged caption is not set
        // again.
        if (shown != b->text())
            b->setText(shown);
    }
}

// Reads the check marks and not the panels, because isVisible also answers no for a panel whose
// main window is hidden. The language is stored as a code, the form SavedLanguageCode and
// m_qs_mainInitialise expect.
void TMainForm::saveDesktopSettings()
{
    WritePrgStateStr(kDesktop, QStringLiteral("Show TaskBar"),
                     yesNo(m_actions.value(QStringLiteral("mnu_View_TaskBar"))->isChecked()));
    WritePrgStateStr(kDesktop, QStringLiteral("Show LookOut"),
                     yesNo(m_actions.value(QStringLiteral("mnu_View_LookOut"))->isChecked()));
    WritePrgStateStr(kDesktop, QStringLiteral("Show Title"),
                     yesNo(m_actions.value(QStringLiteral("mnu_View_Title"))->isChecked()));
    WritePrgStateStr(kDesktop, QStringLiteral("Language"), LangIdToLangCode(GetCurrentLanguage()));
}

// Closes in stages: the documents are asked, the user confirms, the documents close, and only then
// is anything unhooked or saved. Each refusal ignores the event and leaves the window working as
// before. Without m_askOnClose the questions and the saving are both skipped.
void TMainForm::closeEvent(QCloseEvent *event)
{
    // A further close event after the decision is accepted at once, so the questions do not come a
    // second time.
    if (m_closing) {
        event->accept();
        return;
    }
    if (m_askOnClose) {
        if (!CanCloseAllForms()) {
            event->ignore();
            return;
        }
        if (MessageDlg(LangText(QStringLiteral("Sind sie sicher, daß die Anwendung geschlossen werden soll?"),
                                QStringLiteral("Are you sure to close application?")),
                       mtConfirmation, mbYesNo, QString(), this)
            != mrYes) {
            event->ignore();
            return;
        }
        // A window that stays open (a save that failed, a question answered
        // Cancel) keeps the program with it.
        if (!CloseDocumentWindows()) {
            event->ignore();
            return;
        }
        // Comes after the last point where closing can be refused, since a window that stayed open
        // without its hooks would no longer update its menus.
        unhookApplication();
        SaveMainFormPosition(this);
        saveDesktopSettings();
    }
    m_closing = true;
    TkvcMainForm::closeEvent(event);
}

// --- the answers to the framework ----------------------------------------------------

void TMainForm::kvcFramework1MapHelpProc(QWidget *form, int, const QString &helpKeyword, QObject *activeControl,
                                         QString &topic)
{
    // A keyword given for the control goes before the table. When neither gives a topic, `topic`
    // keeps the value it came in with.
    if (!helpKeyword.isEmpty()) {
        topic = helpKeyword;
        return;
    }
    // The first matching row counts, so in kHelpTopics the rows for a window's tab sheets must
    // stand above the row for the window alone; below it they would never be reached.
    QString found;
    if (FindHelpTopic(form, activeControl, kHelpTopics, int(std::size(kHelpTopics)), found))
        topic = found;
}

bool TMainForm::kvcFramework1SetReportLogoFunction(TPicture *picture, const QString &reportName, int which)
{
    return LoadReportLogo(picture, reportName, which, QStringLiteral("kv.qs_loblb"));
}

// The names are chosen by LangText at each call, so they come in the language current at that
// moment. The table holds plain UTF-8 text in both languages, hence fromUtf8 for the umlauts.
void TMainForm::kvcFramework1DeclareLogosProcedure(QWidget *)
{
    // Each of these reports carries the company logo only.
    struct Declared
    {
        const char *report;
        const char *german;
        const char *english;
    };
    static const Declared reports[] = {
        {"cert_ausweis2004_QRep", "Schweißer-Ausweis", "Welder ID"},
        {"evt_pqr_list_QRep", "Verfahrensprüfungsliste", "List of WPQRs"},
        {"qrpt_WPS", "Schweißanweisung", "Welding Procedure Specification"},
    };
    for (const Declared &each : reports)
        DeclareReportLogo(LangText(QString::fromUtf8(each.german), QString::fromUtf8(each.english)),
                          QLatin1String(each.report), QString(), rlCompany);
}

void TMainForm::kvcFramework1DefineNavigatorImagesProcedure(QWidget *, int &imageIndex, QObject *)
{
    // Stops at the first hit, so a replaced number is not looked up again as if it had been asked
    // for.
    for (const auto &n : kNavigatorImages)
        if (n.asked == imageIndex) {
            imageIndex = n.given;
            return;
        }
}

// Changes list and index only for the calculator windows; for other windows both keep what the
// caller passed in.
void TMainForm::kvcFramework1DefineImageProcedure(QWidget *form, TImageList *&imageList, int &imageIndex,
                                                  TDefImgProcContext)
{
    if (!form)
        return;
    // Only the caption is set here. The picture of the categories window is supplied by
    // WindowBarAddForm.
    if (form->objectName() == QLatin1String("frm_com_categories")) {
        if (auto *f = qobject_cast<TForm *>(form))
            f->SetCaption(LangText(QStringLiteral("DB-Pflege"), QStringLiteral("DB-Maintenance")));
        return;
    }
    // The master-data windows set their own picture when they are created.
    const QString className = ClassNameOf(form);
    for (const auto &c : kCalculatorImages)
        if (className == QLatin1String(c.className)) {
            imageList = ImageList_Stammdaten_LargeImages;
            imageIndex = c.index;
            return;
        }
}

// The lookup fields are added before the form is created, so that they are there when it is. In
// every other context the fields of the filter dialog are brought up to date. The context is
// tested as a bit, so it may carry further flags.
void TMainForm::kvcFramework1TranslateFormProc(QWidget *form, quint16, quint16, TTranslateFormProcContext context)
{
    if (context & tfcBeforeFormCreate)
        AddCategLookupFields(form);
    else
        UpdateFilterDialogFields(form);
}

// The base class goes first, because it sets the translated button texts that wrapModuleCaptions
// then breaks into lines. The other way round, the fresh captions would stay in one piece until
// the next resize.
void TMainForm::SetLanguage(quint16 language)
{
    TkvcMainForm::SetLanguage(language);
    wrapModuleCaptions();
    // The unit converter is no document window: the switch reaches it from here.
    if (calc_form)
        calc_form->SetLanguage(language);
    // The shared popup menu is no window of its own: the switch of the
    // windows does not reach it.
    TranslateStdPopupMenu();
}

// The picture is set before the base class adds the window to the bar, so the entry can be made
// with it.
void TMainForm::WindowBarAddForm(QWidget *form)
{
    if (form && form->objectName() == QLatin1String("frm_com_categories"))
        if (auto *f = qobject_cast<TkvcForm *>(form))
            f->SetFormImage(ImageList_Stammdaten_LargeImages, kCategoriesImage);
    TkvcMainForm::WindowBarAddForm(form);
}

// Handles two of the framework's messages and reports them as done; all others go on to the base
// class. A request to edit a category opens or reuses the categories window, and a changed record
// state refreshes the menu items without waiting for a change of focus.
bool TMainForm::event(QEvent *event)
{
    if (event->type() == TMessageEvent::EventType()) {
        auto *message = static_cast<TMessageEvent *>(event);
        if (message->Msg == WM_KVC_EDITCATEGORY) {
            activateCategories(MDIClient, ShowCategoriesForm(qApp, 0, message, nullptr));
            return true;
        }
        if (message->Msg == WM_KVC_NESTATESCHANGED) {
            UpdateRecordAndEditItems();
            return true;
        }
    }
    return TkvcMainForm::event(event);
}
