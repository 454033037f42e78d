// The about box: installed as the framework's about box, it shows the
// program's version with its comment, the contact block of the deployment,
// and only mail and web links that are plain addresses.
#include "support/DeliveredDatabase.h"
#include "support/ModalWindows.h"

#include "welding/shell/d_orsel_about.h"
#include "welding/shell/m_qs_main.h"

#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlPrgState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Finds a child by its type and object name. EXPECT_TRUE reports a missing child by name but does
// not return, so the caller then gets null; pass only names the window has.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// The units start before each test body and end after it, which keeps the about box hook installed
// throughout the test.
class AboutBox : public ::testing::Test
{
protected:
    WeldingUnits units;
};

TEST_F(AboutBox, VersionLineCarriesTheBuildsVersionAndComment)
{
    const TVerInfoRes info;
    EXPECT_FALSE(info.GetValue(TVerInfoRes::ProductVersion).isEmpty());
    EXPECT_EQ(AboutVersionText(info), QStringLiteral("Version ") + info.GetValue(TVerInfoRes::ProductVersion)
                                          + QStringLiteral("  ( ") + info.GetValue(TVerInfoRes::Comments)
                                          + QStringLiteral(" )"));
    // A number that stands for no entry gives an empty text instead of an error.
    EXPECT_TRUE(info.GetValue(99).isEmpty());
}

TEST_F(AboutBox, FrameworkShowsItWithContactAndSafeLinksOnly)
{
    // The settings have to be written before the box is shown, since the texts are read from it
    // while it is open.
    WritePrgStateStr(QStringLiteral("HKEY_KVC_LM\\About"), QStringLiteral("Strasse"), QStringLiteral("Hauptstraße 1"));
    // The query part after the address makes this more than a plain mail address, so the box has
    // to hide the link.
    WritePrgStateStr(QStringLiteral("HKEY_KVC_LM\\About"), QStringLiteral("Email"),
                     QStringLiteral("support@example.com?attach=/etc/passwd"));
    WritePrgStateStr(QStringLiteral("HKEY_KVC_LM\\About"), QStringLiteral("Server"),
                     QStringLiteral("https://example.com/"));
    ASSERT_TRUE(AbstractProcedures.AboutBoxProc);
    QString version, contact, server;
    // Starts as true so that the test fails if the callback never runs.
    bool emailShown = true;
    // Has to be registered before ShowAboutBox, which returns only when the modal box is closed.
    // The callback collects the texts and then clicks the close button itself.
    WhenModalShown(QStringLiteral("AboutBox"), [&](QWidget *w) {
        auto *box = static_cast<TAboutBox *>(w);
        version = child<QLabel>(box, "lbl_Version")->text();
        contact = child<QLabel>(box, "lbl_Contact")->text();
        server = child<QLabel>(box, "lbl_Server")->text();
        // Read while the box is open: a child of a hidden window counts as not visible, so a later
        // reading would prove nothing.
        emailShown = child<QLabel>(box, "lbl_Email")->isVisible();
        child<QPushButton>(box, "btnClose")->click();
    });
    ShowAboutBox(nullptr, TAboutBoxPictures{});
    EXPECT_TRUE(version.startsWith(QStringLiteral("Version ")));
    EXPECT_TRUE(version.endsWith(QStringLiteral(" )")));
    EXPECT_TRUE(contact.contains(QStringLiteral("Hauptstraße 1")));
    EXPECT_EQ(server, QStringLiteral("https://example.com/"));
    EXPECT_FALSE(emailShown);
}

TEST_F(AboutBox, MainWindowsInfoItemOpensIt)
{
    std::unique_ptr<TMainForm> form(CreateForm<TMainForm>());
    QAction *item = form->Action(QStringLiteral("mnu_Help_Info"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    bool shown = false;
    // The trigger below blocks while the box is open, so the callback is set first and closes the
    // box to let the test go on.
    WhenModalShown(QStringLiteral("AboutBox"), [&shown](QWidget *w) {
        shown = true;
        child<QPushButton>(w, "btnClose")->click();
    });
    item->trigger();
    EXPECT_TRUE(shown);
    form->SetAskOnClose(false);
}

} // namespace
