// The calculators open from the main window's accessory page: each document
// calculator once, with its picture; the unit converter as one window of its
// own that stays on top, hides when closed and follows the language switch.
#include "CalcFixture.h"

#include "welding/calculators/calc.h"
#include "welding/calculators/w_mag_schweissen.h"
#include "welding/calculators/w_qs_sntest.h"
#include "welding/calculators/w_schwzeit_masseber.h"
#include "welding/calculators/w_vorwaermtemp.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <memory>

namespace {

// Adds the main window and its data module to the calculators' fixture, so the tests open each
// window through the button a user would click.
class AccessoryPage : public CalcWindow
{
protected:
    void SetUp() override
    {
        // Must come first: it moves the settings to the temporary folder before the main window
        // and the data module are created.
        CalcWindow::SetUp();
        delivered.writeKeyFile();
        form.reset(CreateForm<TMainForm>());
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        // A failure here leaves SetUp early. GoogleTest then skips the test body but still runs
        // TearDown, which finds the form already created.
        ASSERT_TRUE(dm->Connected());
        form->LoadDesktopSettings();
        form->show();
    }
    void TearDown() override
    {
        // The list is a copy, so deleting a frame does not disturb the loop.
        for (QMdiSubWindow *w : form->MDIClient->subWindowList())
            delete w;
        form->SetAskOnClose(false);
        // Reset by hand because the members' own destruction runs in reverse order of declaration
        // and would free dm before the form.
        form.reset();
        dm.reset();
        CalcWindow::TearDown();
    }
    void click(const char *button) { form->ModuleButton(QLatin1String(button))->click(); }

    DeliveredDatabase delivered;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TDataMod> dm;
};

TEST_F(AccessoryPage, EachCalculatorOpensOnceAsADocumentWindow)
{
    struct Case
    {
        const char *button;
        // A function rather than a pointer, so the global is read after the click that fills it,
        // not when the table is built.
        std::function<TkvcForm *()> window;
        int image;
    };
    const Case cases[] = {
        {"lob_rechner_szw", [] { return w_qs_sntest_form.data(); }, 13},
        {"lob_mag_schweissen", [] { return w_mag_schweissen_form.data(); }, 18},
        {"lob_worwaermtemp", [] { return w_vorwaermtemp_form.data(); }, 19},
        {"lob_schwzeit_masseber", [] { return w_schwzeit_masseber_form.data(); }, 20},
    };
    for (const Case &c : cases) {
        click(c.button);
        TkvcForm *w = c.window();
        ASSERT_NE(w, nullptr) << c.button;
        ASSERT_NE(w->MDISubWindow(), nullptr) << c.button;
        EXPECT_EQ(w->MainImageIndex(), c.image) << c.button;
        EXPECT_EQ(form->ActiveDocumentForm(), w) << c.button;
        // Of the four windows only this one is expected to open maximized.
        if (w == w_qs_sntest_form.data()) {
            EXPECT_TRUE(w->MDISubWindow()->isMaximized());
        }
    }
    EXPECT_EQ(form->MDIClient->subWindowList().size(), 4);
    // Another window was opened last, so this click must bring the existing one to the front
    // without adding a fifth frame.
    click("lob_rechner_szw");
    EXPECT_EQ(form->MDIClient->subWindowList().size(), 4);
    EXPECT_EQ(form->ActiveDocumentForm(), w_qs_sntest_form.data());
    // The entry the WPS window calls brings the same window back.
    ShowSntestForm();
    EXPECT_EQ(form->MDIClient->subWindowList().size(), 4);
    // The window's own close button frees it with its frame.
    w_vorwaermtemp_form->findChild<QToolButton *>(QStringLiteral("navb_CloseWindow"))->click();
    // Deferred deletions wait for an event loop, which the test does not run, so they are
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w_vorwaermtemp_form.isNull());
    EXPECT_EQ(form->MDIClient->subWindowList().size(), 3);
}

TEST_F(AccessoryPage, TheUnitConverterIsOneWindowOnTopThatHidesWhenClosed)
{
    click("lob_ManEinheiten");
    ASSERT_FALSE(calc_form.isNull());
    // A guarded pointer that turns null if the window is destroyed; kept to prove that the second
    // click shows the same object.
    QPointer<Tcalc_form> first = calc_form;
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_EQ(first->MDISubWindow(), nullptr);
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(first->updatesEnabled());
    // Selects a group before closing, so that the Group() check after reopening shows the choice
    // outlived the hiding.
    first->findChild<QToolButton *>(QStringLiteral("but5"))->click();
    first->close();
    EXPECT_FALSE(first->isVisible());
    click("lob_ManEinheiten");
    EXPECT_EQ(calc_form.data(), first.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->Group(), 2);
    // The converter has no document frame, so this shows that the switch reaches windows outside
    // the MDI area as well.
    form->SwitchLanguage(9);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Conversion of technical units"));
    form->SwitchLanguage(7);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Umrechnung von technischen Einheiten"));
}

} // namespace
