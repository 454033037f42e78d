#pragma once
// The program's main window: the MDI frame with the module bar from which the
// user opens the data windows and calculators, the menus that forward record
// and edit commands to the active document window, the title panel with the
// language flag, the window bar and a status bar for hints. It switches the
// interface language of the whole program, keeps the desktop settings of the
// current user, and asks before the program closes.
#include "common/utlStdMainForm.h"
#include "common2/core/kvcFramework.h"

#include <QHash>
#include <memory>

class QAction;
class QUrl;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QWidget;
class TImageList;

namespace Ui {
class TMainForm;
}

// The interface language read from "~\desktop" "Language" ("de" when absent).
QString SavedLanguageCode();

// The address of one of the help menu's web pages, from the deployment's
// settings ("HKEY_KVC_LM\\Web", the value named); invalid when it is not set
// or is no http(s) address.
QUrl WebPageAddress(const QString &settingName);
// True when the administrator is logged in, after asking for the
// administrator's login when needed (another user's login stays when it fails).
bool AdministratorLoggedIn();

enum TWindowArrangement { waTileHorizontal, waTileVertical, waArrangeIcons };
// Unit start: takes the saved interface language when there is one.
void m_qs_mainInitialise();

class TMainForm : public TkvcMainForm
{
    Q_OBJECT
public:
    // "Horizontal anordnen", "Vertikal anordnen", "Symbole anordnen" of the window menu.
    void ArrangeDocumentWindows(TWindowArrangement arrangement);
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Applies the language and the visibility of the bars once the
    // connection stands.
    void LoadDesktopSettings();
    // Switches the whole program to 7 (German) or 9 (English).
    void SwitchLanguage(int tag);
    // Without it the window closes without the question (start-up failed).
    void SetAskOnClose(bool ask) { m_askOnClose = ask; }
    // The help file chosen for the current language.
    QString HelpFileName() const { return m_helpFile; }
    int FlagImageIndex() const { return m_flagImage; }

    QAction *Action(const QString &name) const { return m_actions.value(name); }
    QToolButton *ModuleButton(const QString &name) const;

    TkvcFramework *kvcFramework1 = nullptr;
    QWidget *pnl_Title = nullptr;
    QLabel *llLookOutIconName = nullptr;
    TLookOutButton *btnLookOutIcon = nullptr;
    QToolButton *cmdFlag = nullptr;
    QWidget *pnl_LookOut = nullptr;
    QTabWidget *LookOut = nullptr;
    TfcButtonGroup *bg_TaskBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QMdiArea *MDIClient = nullptr;
    QMenu *PopupLang = nullptr;

    // Master-data and calculator images, small and large; the planner's
    // windows; the navigator and menu images (the framework's default list).
    TImageList *ImageList_Stammdaten = nullptr;
    TImageList *ImageList_Stammdaten_LargeImages = nullptr;
    TImageList *WPSImagesList = nullptr;
    TImageList *PQRImagesList = nullptr;
    TImageList *CertImagesList = nullptr;
    TImageList *iltForNavigators = nullptr;

    // The answers to the framework component's questions.
    void kvcFramework1MapHelpProc(QWidget *form, int helpContext, const QString &helpKeyword, QObject *activeControl,
                                  QString &topic);
    void kvcFramework1DefineNavigatorImagesProcedure(QWidget *form, int &imageIndex, QObject *button);
    void kvcFramework1DefineImageProcedure(QWidget *form, TImageList *&imageList, int &imageIndex,
                                           TDefImgProcContext context);
    void kvcFramework1TranslateFormProc(QWidget *form, quint16 languageId, quint16 oldLanguageId,
                                        TTranslateFormProcContext context);
    // The logo of a report from the logo blob table; the reports that carry a logo.
    bool kvcFramework1SetReportLogoFunction(TPicture *picture, const QString &reportName, int which);
    void kvcFramework1DeclareLogosProcedure(QWidget *form);

    // Besides the program-wide switch, re-captions the shared popup menu.
    void SetLanguage(quint16 language) override;
    // The category maintenance window gets its picture before its button.
    void WindowBarAddForm(QWidget *form) override;

protected:
    void LoadResource() override;
    bool event(QEvent *event) override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void collectActionsAndButtons();
    void buildMenus();
    void buildModuleBar();
    void UpdateMenus();
    void layoutCalculatorButtons();
    void wrapModuleCaptions();
    void updateLanguageChecks();
    void sendCommand(int code);
    void updateRecordItems(bool edit);
    // Enables the "Datensätze" and "Bearbeiten" items by the active window's states.
    void UpdateRecordAndEditItems();
    void setLanguageState(const QString &code);
    void saveDesktopSettings();
    void showFlagPopup();
    void buildImageLists();
    void unhookApplication();
    void showCategories(const QString &category);
    void updateWebItems();
    void listOpenWindows(QMenu *menu);
    void showUnitConverter();

    // The menus, title panel, module bar, document area and status bar (laid out by the .ui file).
    std::unique_ptr<Ui::TMainForm> ui;
    QMetaObject::Connection m_activeFormHook;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QToolButton *> m_buttons;
    QMenu *m_mnuRecords = nullptr;
    QMenu *m_mnuEdit = nullptr;
    QMenu *m_mnuView = nullptr;
    QMenu *m_mnuLanguage = nullptr;
    bool m_askOnClose = true;
    bool m_closing = false;
    QString m_helpFile;
    int m_flagImage = 15;
};

extern TMainForm *MainForm;
