// The options dialog on the delivered database: what it shows is what is
// stored, OK stores what it shows, Cancel stores nothing, and the menu item
// of the main window opens it.
#include "support/DeliveredDatabase.h"
#include "support/ModalWindows.h"

#include "welding/shell/dlgKonfiguration.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include "common/u_com_viewer_cfg.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Looks up a child of the dialog by object name and widget type. A miss is a non-fatal failure
// that prints the name, and null is still returned, so an object name changed in the dialog has to
// be changed in these tests too.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// Gives each test a data module connected to the delivered database. Dialogs are locals of the
// test bodies, so they are gone before TearDown releases the data module they were used with.
class OptionsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delivered.writeKeyFile();
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which
        // copes with that because resetting an empty pointer does nothing.
        ASSERT_TRUE(dm->Connected());
        // The monitor size is held in a cache that outlives the fixture; without the reset here
        // and in TearDown, a size from one test could answer in the next.
        ResetViewerMonitorSizeCache();
    }
    void TearDown() override
    {
        dm.reset();
        ResetViewerMonitorSizeCache();
    }
    // Builds a dialog filled from the stored settings without showing it, so tests can read the
    // controls and call the OK handler directly, with no modal loop. The caller owns the result.
    std::unique_ptr<TDLG_Konfiguration> loaded()
    {
        auto dlg = std::make_unique<TDLG_Konfiguration>();
        dlg->initialise();
        dlg->LoadSettings();
        return dlg;
    }

    // Members are destroyed in reverse order, so the database goes before the units; the data
    // module has already been released in TearDown by then.
    WeldingUnits units;
    DeliveredDatabase delivered;
    std::unique_ptr<TDataMod> dm;
};

TEST_F(OptionsDialog, OkWithoutChangeKeepsEverySetting)
{
    // Both values are run, so a check box stuck at one state fails in one of the two rounds.
    for (bool keep : {false, true}) {
        SetKeepSettingsOnExit(keep);
        ASSERT_TRUE(SetDocScanDir(QStringLiteral("/srv/scans")));
        ASSERT_TRUE(SetViewerMonitorSize(19));
        // Drops the cached size so that the dialog has to read the stored 19 again; the reset
        // after OK does the same for the final check.
        ResetViewerMonitorSizeCache();
        ASSERT_TRUE(SetAcquireDefaultExt(QStringLiteral("png")));
        ASSERT_TRUE(SetViewerStartScale(skHorizontally));
        auto dlg = loaded();
        EXPECT_EQ(child<QCheckBox>(dlg.get(), "cbxSaveToReg")->isChecked(), keep);
        EXPECT_EQ(child<QLineEdit>(dlg.get(), "dire_scan")->text(), QStringLiteral("/srv/scans"));
        EXPECT_EQ(child<QComboBox>(dlg.get(), "cbx_MonitorSize")->currentText(), QStringLiteral("19'"));
        EXPECT_EQ(child<QComboBox>(dlg.get(), "cob_acquireext")->currentText(), QStringLiteral("png"));
        // The combo box position stands for the scale: skHorizontally is shown as index 2.
        EXPECT_EQ(child<QComboBox>(dlg.get(), "cob_scale")->currentIndex(), 2);
        dlg->bbnOKClick();
        ResetViewerMonitorSizeCache();
        // The box says "keep" while this getter says "delete", so the expected value is the
        // inverse: keep true must read back as false.
        EXPECT_EQ(GetDeleteSettingsOnExit(), !keep);
        EXPECT_EQ(GetDocScanDir(), QStringLiteral("/srv/scans"));
        EXPECT_EQ(GetViewerMonitorSize(), 19);
        EXPECT_EQ(GetAcquireDefaultExt(), QStringLiteral("png"));
        EXPECT_EQ(GetViewerStartScale(), skHorizontally);
    }
}

TEST_F(OptionsDialog, ChoicesRoundTripThroughTheSettings)
{
    auto dlg = loaded();
    child<QCheckBox>(dlg.get(), "cbxSaveToReg")->setChecked(false);
    child<QLineEdit>(dlg.get(), "dire_scan")->setText(QStringLiteral("/data/gescannt"));
    // findText gives -1 when the entry is missing, which clears the selection; OK would then store
    // 17, and the check for 21' below would fail.
    child<QComboBox>(dlg.get(), "cbx_MonitorSize")
        ->setCurrentIndex(child<QComboBox>(dlg.get(), "cbx_MonitorSize")->findText(QStringLiteral("21'")));
    child<QComboBox>(dlg.get(), "cob_acquireext")
        ->setCurrentIndex(child<QComboBox>(dlg.get(), "cob_acquireext")->findText(QStringLiteral("tiff")));
    child<QComboBox>(dlg.get(), "cob_scale")->setCurrentIndex(3);
    dlg->bbnOKClick();
    ResetViewerMonitorSizeCache();
    // A second dialog reads the settings afresh, so the values checked here have passed through
    // storage and not just stayed in the first dialog's controls.
    auto again = loaded();
    EXPECT_FALSE(child<QCheckBox>(again.get(), "cbxSaveToReg")->isChecked());
    EXPECT_TRUE(GetDeleteSettingsOnExit());
    EXPECT_EQ(child<QLineEdit>(again.get(), "dire_scan")->text(), QStringLiteral("/data/gescannt"));
    EXPECT_EQ(child<QComboBox>(again.get(), "cbx_MonitorSize")->currentText(), QStringLiteral("21'"));
    EXPECT_EQ(child<QComboBox>(again.get(), "cob_acquireext")->currentText(), QStringLiteral("tiff"));
    EXPECT_EQ(child<QComboBox>(again.get(), "cob_scale")->currentIndex(), 3);
    // The format list is the viewer's image formats.
    EXPECT_GE(child<QComboBox>(again.get(), "cob_acquireext")->findText(QStringLiteral("jpeg")), 0);
    // The cleared check box has left deletion on exit switched on; this turns keeping back on for
    // whatever runs afterwards.
    SetKeepSettingsOnExit(true);
}

// A stored size of 16 has no entry, so the combo box stands at -1, Qt's value for no selection. OK
// then writes 17, which means that confirming the dialog unchanged does replace such a size.
TEST_F(OptionsDialog, MonitorSizeNotInTheListSelectsNothingAndOkStores17)
{
    ASSERT_TRUE(SetViewerMonitorSize(16));
    ResetViewerMonitorSizeCache();
    auto dlg = loaded();
    EXPECT_EQ(child<QComboBox>(dlg.get(), "cbx_MonitorSize")->currentIndex(), -1);
    dlg->bbnOKClick();
    ResetViewerMonitorSizeCache();
    EXPECT_EQ(GetViewerMonitorSize(), 17);
}

TEST_F(OptionsDialog, CancelStoresNothingAndOkAnswersTrue)
{
    ASSERT_TRUE(SetDocScanDir(QStringLiteral("/before")));
    // The callback is registered before the dialog is opened, because ShowKonfigurationDlg returns
    // only once the dialog is closed. The edit comes before the click so that Cancel has a change
    // to discard.
    WhenModalShown(QStringLiteral("DLG_Konfiguration"), [](QWidget *w) {
        QWidget *dlg = w;
        child<QLineEdit>(dlg, "dire_scan")->setText(QStringLiteral("/after"));
        child<QPushButton>(dlg, "bbnCancel")->click();
    });
    EXPECT_FALSE(ShowKonfigurationDlg());
    EXPECT_EQ(GetDocScanDir(), QStringLiteral("/before"));

    // The same edit again, now with OK. The setting still holds "/before" from the first half, so
    // "/after" can only have been stored by this run.
    WhenModalShown(QStringLiteral("DLG_Konfiguration"), [](QWidget *w) {
        QWidget *dlg = w;
        child<QLineEdit>(dlg, "dire_scan")->setText(QStringLiteral("/after"));
        child<QPushButton>(dlg, "bbnOK")->click();
    });
    EXPECT_TRUE(ShowKonfigurationDlg());
    EXPECT_EQ(GetDocScanDir(), QStringLiteral("/after"));
}

TEST_F(OptionsDialog, EnglishTextsComeFromTheTranslationTable)
{
    // The language is set before the dialog is built and then passed to the dialog as well; 9
    // selects the English texts.
    SetCurrentLanguage(9);
    auto dlg = loaded();
    dlg->SetLanguage(9);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(child<QTabWidget>(dlg.get(), "PageControl1")->tabText(1), QStringLiteral("Graphic options"));
    EXPECT_EQ(child<QComboBox>(dlg.get(), "cob_scale")->itemText(1), QStringLiteral("Fit to frame"));
    EXPECT_EQ(child<QPushButton>(dlg.get(), "bbnCancel")->text(), QStringLiteral("&Cancel"));
    // The current language is not part of the fixture and would stay at 9 for later tests, so it
    // is put back to 7.
    SetCurrentLanguage(7);
}

TEST_F(OptionsDialog, TheMainWindowsItemOpensIt)
{
    std::unique_ptr<TMainForm> form(CreateForm<TMainForm>());
    QAction *item = form->Action(QStringLiteral("mnu_View_Config"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    // The flag proves that the dialog appeared; without it, a menu item that does nothing would
    // pass. Capturing it by reference works because trigger() returns after the dialog has closed,
    // while the variable is still alive.
    bool shown = false;
    WhenModalShown(QStringLiteral("DLG_Konfiguration"), [&shown](QWidget *w) {
        shown = true;
        child<QPushButton>(w, "bbnCancel")->click();
    });
    item->trigger();
    EXPECT_TRUE(shown);
    // Switched off before the form is destroyed at the end of the test, so that no question on
    // closing can hold up the run.
    form->SetAskOnClose(false);
}

} // namespace
