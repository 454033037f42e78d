// The main window on the delivered database: it opens with its module bar
// and menus, asks before the program closes, and switches the interface
// language of its texts at run time, keeping the choice for the next start.
#include "support/DeliveredDatabase.h"
#include "support/ScriptedMessageBoxes.h"

#include "welding/dm_DataModule.h"
#include "welding/m_qs_main.h"

#include "common/utlStdForm.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The branch of the stored desktop settings. Tests write here before open() to preset the window
// and read here after closing it.
const QString kDesktop = QStringLiteral("~\\desktop");

// Runs the main window against the delivered database. SetUp() clears the stored desktop settings,
// open() builds the window and the data module in the order the window needs, and TearDown() takes
// them down again. The open step is separate so that a test can store settings first or open a
// second time.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Values left by an earlier run would decide which bars and which language the window
        // starts with, so each test begins with none stored.
        for (const char *ident : {"Language", "Show TaskBar", "Show LookOut", "Show Title"})
            DeletePrgStateValue(kDesktop, QLatin1String(ident));
        SetCurrentLanguage(7);
        delivered.writeKeyFile();
    }
    void TearDown() override
    {
        if (form)
            form->SetAskOnClose(false);
        // The window goes before the data module. Left to the destructors the order would be
        // reversed, since dm is declared last. The settings are deleted after both, so that
        // nothing the window stores survives the test.
        form.reset();
        dm.reset();
        SetCurrentLanguage(7);
        for (const char *ident : {"Language", "Show TaskBar", "Show LookOut", "Show Title"})
            DeletePrgStateValue(kDesktop, QLatin1String(ident));
    }
    void open()
    {
        form.reset(CreateForm<TMainForm>());
        // The window exists before the data module is created, and the settings are applied before
        // the first show.
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        form->LoadDesktopSettings();
        form->show();
    }

    // Declared ahead of the window and the data module, these two are constructed earlier and
    // destroyed later than both.
    WeldingUnits units;
    DeliveredDatabase delivered;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TDataMod> dm;
};

QString text(TMainForm *f, const char *action) { return f->Action(QLatin1String(action))->text(); }

} // namespace

TEST_F(MainWindow, OpensOnTheDeliveredDatabaseWithItsModuleBarAndMenus)
{
    // Installed before open() so that a message box raised during the start would be counted.
    ScriptedMessageBoxes boxes;
    open();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(MainForm, form.get());
    EXPECT_EQ(form->LookOut->count(), 3);
    EXPECT_EQ(form->LookOut->tabText(0), "Planer");
    EXPECT_EQ(form->llLookOutIconName->text(), "Tessaro");
    // Windows that are not part of the program yet are offered but disabled.
    QToolButton *wps = form->ModuleButton("lob_WpsStandard");
    ASSERT_NE(wps, nullptr);
    EXPECT_EQ(wps->text(), "Standard WPS");
    EXPECT_FALSE(wps->isEnabled());
    EXPECT_FALSE(form->ModuleButton("lob_WpsForPqr")->isVisibleTo(form.get()));
    // Without a document window the record and edit menus are hidden and Close is disabled.
    EXPECT_FALSE(form->Action("mnu_Records_Item")->isVisible());
    EXPECT_FALSE(form->Action("mnu_Edit_Item")->isVisible());
    EXPECT_FALSE(form->Action("mnu_File_Close")->isEnabled());
    EXPECT_FALSE(form->Action("mnu_View_Comments")->isVisible());
    EXPECT_EQ(form->HelpFileName(), "Tessaro.chm");
    EXPECT_EQ(form->FlagImageIndex(), 15);
}

TEST_F(MainWindow, BarsFollowTheDesktopSettingsWithAnExactYes)
{
    // Only the exact text "yes" shows a bar, so the upper-case form hides it just as "no" does.
    // Nothing is stored for the window bar, which therefore keeps its default and is visible.
    WritePrgStateStr(kDesktop, "Show LookOut", "YES");
    WritePrgStateStr(kDesktop, "Show Title", "no");
    open();
    EXPECT_FALSE(form->pnl_LookOut->isVisible());
    EXPECT_FALSE(form->pnl_Title->isVisible());
    EXPECT_TRUE(form->bg_TaskBar->isVisible());
    EXPECT_FALSE(form->Action("mnu_View_LookOut")->isChecked());
    EXPECT_TRUE(form->Action("mnu_View_TaskBar")->isChecked());
}

TEST_F(MainWindow, CloseQuestionNoKeepsTheWindowYesClosesAndSavesTheDesktop)
{
    open();
    form->Action("mnu_View_TaskBar")->trigger();   // hide the window bar
    // The answers are used in order: the first attempt to close gets No, the second Yes.
    ScriptedMessageBoxes boxes({mbNo, mbYes});
    EXPECT_FALSE(form->close());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8("Sind sie sicher, daß die Anwendung geschlossen werden soll?"));
    EXPECT_EQ(boxes.last().type, mtConfirmation);
    EXPECT_EQ(boxes.last().buttons, mbYesNo);
    EXPECT_TRUE(form->isVisible());

    // A second question has to appear; the earlier No is not remembered.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxes.count(), 2);
    QString value;
    // The hidden window bar is stored as "no" and the untouched module bar as "yes", in the lower
    // case that loading expects.
    ASSERT_TRUE(ReadPrgStateStr(kDesktop, "Show TaskBar", value));
    EXPECT_EQ(value, "no");
    ASSERT_TRUE(ReadPrgStateStr(kDesktop, "Show LookOut", value));
    EXPECT_EQ(value, "yes");
    ASSERT_TRUE(ReadPrgStateStr(kDesktop, "Language", value));
    EXPECT_EQ(value, "de");
}

TEST_F(MainWindow, LanguageSwitchTranslatesTheWindowAndIsStored)
{
    open();
    // The switch has to reach the tabs, buttons, menu texts, help file and flag of the window that
    // is already open.
    form->Action("mnu_english")->trigger();
    EXPECT_EQ(GetCurrentLanguage(), 9);
    EXPECT_EQ(form->LookOut->tabText(1), "Master data");
    EXPECT_EQ(form->ModuleButton("lob_WpsCustomer")->text(), "Customer WPS");
    EXPECT_EQ(text(form.get(), "mnu_File_Exit"), "Exit");
    EXPECT_EQ(form->HelpFileName(), "TessaroEN.chm");
    EXPECT_EQ(form->FlagImageIndex(), 17);

    {
        // The script lives only in this block, so it is gone before the window is opened again.
        ScriptedMessageBoxes boxes({mbYes});
        EXPECT_TRUE(form->close());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, "Are you sure to close application?");
    }
    QString value;
    ASSERT_TRUE(ReadPrgStateStr(kDesktop, "Language", value));
    EXPECT_EQ(value, "en");
    EXPECT_EQ(SavedLanguageCode(), "en");

    // Back to German through the flag's popup item.
    form.reset();
    // Both objects are gone before open() runs again, as at a program restart. SetUp() is not
    // repeated, so the stored "en" is still there for the new window.
    dm.reset();
    open();
    EXPECT_EQ(form->ModuleButton("lob_WpsCustomer")->text(), "Customer WPS");
    // The popup item has to do the same as the menu entry, including the texts of buttons that
    // were created in English.
    form->Action("pmnu_german")->trigger();
    EXPECT_EQ(GetCurrentLanguage(), 7);
    EXPECT_EQ(form->ModuleButton("lob_WpsCustomer")->text(), "Kunden WPS");
    EXPECT_EQ(text(form.get(), "mnu_File_Exit"), "&Beenden");
}
