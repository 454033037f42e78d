// Help topics of windows and controls, and the help viewer opening pages of
// the help folder in the desktop's browser.
#include "CommonFixture.h"
#include "common/utlChmHelp.h"
#include "common/utlStdForm.h"
#include "platform/win/Shell.h"
#include "support/ScriptedMessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A small window whose controls sit at different depths: edtName inside pnlDetail on the second
// page, edtOther outside the pages. Each lookup thus ends at another level of the topic table.
class THelpForm : public TkvcEachForm
{
public:
    THelpForm()
    {
        // The topic table names the window by this class name and not by THelpForm.
        setProperty("vclClassName", QStringLiteral("Tw_qs_wps_form"));
        setObjectName(QStringLiteral("w_qs_wps_form"));
    }
    QTabWidget *pcMain = nullptr;
    QWidget *tab_List = nullptr, *tab_Detail = nullptr, *pnlDetail = nullptr;
    QLineEdit *edtName = nullptr, *edtOther = nullptr;

protected:
    // Builds the controls in code. The pointers above are null until this has run, so the tests
    // use them only on a form returned by CreateForm.
    void LoadResource() override
    {
        auto *layout = new QVBoxLayout(this);
        pcMain = new QTabWidget(this);
        pcMain->setObjectName(QStringLiteral("pcMain"));
        layout->addWidget(pcMain);
        tab_List = new QWidget;
        tab_List->setObjectName(QStringLiteral("tab_List"));
        tab_Detail = new QWidget;
        tab_Detail->setObjectName(QStringLiteral("tab_Detail"));
        pcMain->addTab(tab_List, QStringLiteral("Liste"));
        pcMain->addTab(tab_Detail, QStringLiteral("Detail"));
        auto *detailLayout = new QVBoxLayout(tab_Detail);
        pnlDetail = new QWidget(tab_Detail);
        pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
        detailLayout->addWidget(pnlDetail);
        auto *panelLayout = new QVBoxLayout(pnlDetail);
        edtName = new QLineEdit(pnlDetail);
        edtName->setObjectName(QStringLiteral("edtName"));
        // A child of the form itself, so no parent on its way up has a topic and only the window's
        // entry is left.
        edtOther = new QLineEdit(this);
        edtOther->setObjectName(QStringLiteral("edtOther"));
        panelLayout->addWidget(edtName);
        layout->addWidget(edtOther);
    }
};

// Keys are a window class, optionally followed by "::" and a control name. Case does not matter,
// as the first key shows, and of two equal keys the first one wins. A topic may be a bare name or
// a finished path.
const THelpTopicEntry kTopics[] = {
    {QStringLiteral("TW_QS_WPS_FORM::tab_List"), QStringLiteral("WPS_Liste")},
    {QStringLiteral("Tw_qs_wps_form::pnlDetail"), QStringLiteral("/wps/detail.htm")},
    {QStringLiteral("Tw_qs_wps_form"), QStringLiteral("WPS")},
    {QStringLiteral("Tw_qs_wps_form"), QStringLiteral("second entry never used")},
};

class HelpTest : public CommonFixture
{
protected:
    // Catches the addresses that would go to the desktop's browser. Returning true reports them as
    // opened.
    void SetUp() override
    {
        CommonFixture::SetUp();
        SetShellOpenHandler([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture and must not outlive it. The help file is
        // application-wide too and is emptied for the next test.
        SetShellOpenHandler(nullptr);
        Application::SetHelpFile(QString());
        CommonFixture::TearDown();
    }
    // Creates the pages in a folder "Tessaro" and names "Tessaro.chm" beside it as the help file.
    // That file itself is never created, because only its name without the extension is used to
    // find the folder.
    QString makeHelpFolder()
    {
        const QString folder = temp.file(QStringLiteral("Tessaro"));
        QDir().mkpath(folder + QStringLiteral("/wps"));
        for (const char *page : {"index.htm", "Logo.htm", "WPS.htm", "wps/detail.htm"}) {
            QFile f(folder + QLatin1Char('/') + QLatin1String(page));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<html></html>");
        }
        Application::SetHelpFile(temp.file(QStringLiteral("Tessaro.chm")));
        return folder;
    }
    // In the order of opening, repeated addresses included.
    QList<QUrl> opened;
};
}

TEST(HelpTopics, TopicToPath)
{
    EXPECT_EQ(TopicToPath(QString()), "");
    EXPECT_EQ(TopicToPath(QStringLiteral("Logo")), "/Logo.htm");
    EXPECT_EQ(TopicToPath(QStringLiteral("/Logo.htm")), "/Logo.htm");
    // A text without ".htm" gets both the slash and the extension, even if it already begins with
    // a slash.
    EXPECT_EQ(TopicToPath(QStringLiteral("/Logo")), "//Logo.htm");
    EXPECT_EQ(HelpFolderOf(QStringLiteral("/opt/t/TessaroEN.chm")), "/opt/t/TessaroEN");
}

TEST_F(HelpTest, FindHelpTopicPrefersPageThenNearestParentThenWindow)
{
    std::unique_ptr<THelpForm> form(CreateForm<THelpForm>());
    struct Case
    {
        const char *what;
        std::function<QObject *()> control;
        int page;
        const char *topic;
    } cases[] = {
        {"active page with an entry", [&] { return form->pcMain; }, 0, "/WPS_Liste.htm"},
        {"control inside an entry's parent", [&] { return form->edtName; }, 1, "/wps/detail.htm"},
        {"control without any entry", [&] { return form->edtOther; }, 1, "/WPS.htm"},
        {"page without an entry", [&] { return form->pcMain; }, 1, "/WPS.htm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the lookup, because for the page control the active page decides: the same
        // pcMain gives the page's topic on page 0 and the window's on page 1.
        form->pcMain->setCurrentIndex(c.page);
        // A preset text shows whether the lookup wrote a topic at all.
        QString topic = QStringLiteral("unchanged");
        EXPECT_TRUE(FindHelpTopic(form.get(), c.control(), kTopics, int(std::size(kTopics)), topic));
        EXPECT_EQ(topic, QString::fromLatin1(c.topic));
    }
    QString topic = QStringLiteral("unchanged");
    // With an empty table not even the window's entry is found: the result is false and the topic
    // stays as passed in.
    EXPECT_FALSE(FindHelpTopic(form.get(), form->edtOther, kTopics, 0, topic));
    EXPECT_EQ(topic, "unchanged");
}

TEST_F(HelpTest, ContextHelpOpensTheMappedPageOfTheActiveWindow)
{
    const QString folder = makeHelpFolder();
    TkvcFramework framework;
    // The result can be ignored, since a failed lookup leaves the topic unchanged.
    framework.OnMapHelpProc = [](QWidget *form, int, const QString &, QObject *control, QString &topic) {
        FindHelpTopic(form, control, kTopics, int(std::size(kTopics)), topic);
    };
    std::unique_ptr<THelpForm> form(CreateForm<THelpForm>());
    Application::SetMainForm(form.get());
    ASSERT_NE(ChmHelpViewer(), nullptr);
    // F1 on the window asks for its help context (1: the window had none).
    EXPECT_EQ(form->HelpContext(), 1);
    QTest::keyClick(form.get(), Qt::Key_F1);
    // Taken back before the ASSERT below, which would leave the test at once and destroy the form
    // while it is still the main form.
    Application::SetMainForm(nullptr);
    ASSERT_EQ(opened.size(), 1);
    // No control has the focus: the window's own entry decides.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QDir(folder).canonicalPath() + QStringLiteral("/WPS.htm")));
}

TEST_F(HelpTest, TopicsAndTheStartPageOpenFromTheHelpFolder)
{
    const QString folder = QDir(makeHelpFolder()).canonicalPath();
    TkvcChmHelpViewer *viewer = ChmHelpViewer();
    ASSERT_NE(viewer, nullptr);
    viewer->DisplayTopic(QStringLiteral("Logo"));
    viewer->DisplayTopic(QStringLiteral("/Logo.htm"));
    // The keyword is not looked up; the start page index.htm opens for it.
    viewer->ShowHelp(QStringLiteral("any keyword"));
    EXPECT_EQ(viewer->GetViewerName(), "Html Help Viewer");
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(folder + "/Logo.htm"), QUrl::fromLocalFile(folder + "/Logo.htm"),
                                   QUrl::fromLocalFile(folder + "/index.htm")}));
}

TEST_F(HelpTest, NoPageWhenTheHelpExEventDeclinesOrTheFolderIsMissing)
{
    TkvcFramework framework;
    bool mapped = false;
    framework.OnMapHelpProc = [&](QWidget *, int, const QString &, QObject *, QString &) { mapped = true; };
    // Returns true to say it handled the request and clears callHelp to decline it. The topic
    // mapping is then not asked any more.
    framework.OnFormHelpExFunction = [](QWidget *, QObject *, bool &callHelp) {
        callHelp = false;
        return true;
    };
    std::unique_ptr<THelpForm> form(CreateForm<THelpForm>());
    Application::SetMainForm(form.get());
    // The pages exist, so nothing but the declining event can be the reason that none opens.
    makeHelpFolder();
    ChmHelpViewer()->DisplayHelpByContext(1, QString());
    EXPECT_FALSE(mapped);
    EXPECT_TRUE(opened.isEmpty());

    // A missing folder is said plainly, in the interface language.
    Application::SetHelpFile(temp.file(QStringLiteral("Missing.chm")));
    ScriptedMessageBoxes boxes({mbOK});
    // Returns 0 when no page was opened. The message names the folder it looked for.
    EXPECT_EQ(HtmlHelpShowTopic(QStringLiteral("/Logo.htm")), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Die Hilfe wurde nicht gefunden")));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Missing")));
    // A topic cannot lead out of the help folder.
    makeHelpFolder();
    // The folder is back, so this refusal is due to the path and not to a missing folder. The
    // further OK answers a message box of the call below.
    boxes.answer(mbOK);
    EXPECT_EQ(HtmlHelpShowTopic(QStringLiteral("/../../etc/passwd#x.htm")), 0);
    EXPECT_TRUE(opened.isEmpty());
    // The form is destroyed at the end of the test and must not remain the main form.
    Application::SetMainForm(nullptr);
}
