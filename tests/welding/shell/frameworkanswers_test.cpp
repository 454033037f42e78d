// The main window's answers to the framework: help topics by window, tab
// sheet and control; the navigator images; the window images and captions;
// and the pictures of the image lists these answers point into.
#include "support/DeliveredDatabase.h"

#include "welding/shell/m_qs_main.h"

#include "common/utlStdForm.h"
#include "common2/core/utlLocalize.h"
#include "platform/vcl/ImgList.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Puts a real main window in front of each test and calls its framework handlers directly. The
// windows they are asked about are plain forms that carry only a class name, so no data module is
// created here.
class FrameworkAnswers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the form is created, so the form starts in language 7 whatever an earlier
        // test left behind.
        SetCurrentLanguage(7);
        form.reset(CreateForm<TMainForm>());
    }
    void TearDown() override
    {
        // The question on closing is turned off while the form still exists; only then is the form
        // released. The language is restored last because the caption test switches it to 9.
        form->SetAskOnClose(false);
        form.reset();
        SetCurrentLanguage(7);
    }
    // A window that answers the given class name, as the framework reads it.
    static std::unique_ptr<TForm> window(const char *className, const char *name = "")
    {
        auto w = std::make_unique<TForm>();
        // The class name travels as a dynamic property, so a bare TForm can pose as any window the
        // handlers know.
        w->setProperty("vclClassName", QLatin1String(className));
        w->setObjectName(QLatin1String(name));
        return w;
    }
    // Builds a tab control whose sheets carry the given names as object name and title. The parent
    // owns it, and Qt makes the first sheet added the current one, which the tests rely on when
    // they set no index.
    static QTabWidget *pages(QWidget *parent, std::initializer_list<const char *> names)
    {
        auto *tabs = new QTabWidget(parent);
        tabs->setObjectName(QStringLiteral("PageControl1"));
        for (const char *n : names) {
            auto *page = new QWidget(tabs);
            page->setObjectName(QLatin1String(n));
            new QVBoxLayout(page);
            tabs->addTab(page, QLatin1String(n));
        }
        return tabs;
    }
    QString topic(QWidget *w, QObject *control, const QString &keyword = QString())
    {
        // The handler writes its answer into this variable by reference. "default" therefore comes
        // back when the handler leaves the topic alone, which tells "no answer" apart from an
        // empty one.
        QString t = QStringLiteral("default");
        form->kvcFramework1MapHelpProc(w, 0, keyword, control, t);
        return t;
    }

    WeldingUnits units;
    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST_F(FrameworkAnswers, HelpTopicOfTheActiveTabSheet)
{
    auto wps = window("Tw_qs_wps_electric_form");
    QTabWidget *tabs = pages(wps.get(), {"tab_List", "tab_Details", "tab_Folgen"});
    // Index 2 is tab_Folgen and index 0 is tab_List. Window and control stay the same between the
    // two calls, so the active sheet alone decides the topic.
    tabs->setCurrentIndex(2);
    EXPECT_EQ(topic(wps.get(), tabs), "/StandardWPS_Folgen.htm");
    tabs->setCurrentIndex(0);
    EXPECT_EQ(topic(wps.get(), tabs), "/StandardWPS_Liste.htm");
    // Without a control the window's own row answers.
    EXPECT_EQ(topic(wps.get(), nullptr), "/StandardWPS.htm");
}

TEST_F(FrameworkAnswers, HelpTopicOfAControlWalksUpToItsTabSheet)
{
    auto welders = window("Tw_tuv_cert_personal_form");
    QTabWidget *tabs = pages(welders.get(), {"ts_details", "ts_cert"});
    // The edit sits on ts_cert, the second sheet, while ts_details is still the current one. The
    // expected topic is that of ts_cert, so the sheet holding the control counts here, not the
    // active sheet.
    auto *edit = new QLineEdit(tabs->widget(1));
    edit->setObjectName(QStringLiteral("edt_zeugnis_nr"));
    EXPECT_EQ(topic(welders.get(), edit), "/SwPersonal_Zeugnisse.htm");
    // Matching ignores case and keeps the topic's own trailing blank.
    auto tasks = window("TW_TUV_SCHWAUFGABEN_FORM");
    EXPECT_EQ(topic(tasks.get(), nullptr), "/SwAufgaben .htm");
}

TEST_F(FrameworkAnswers, HelpKeywordWinsAndUnknownWindowsKeepTheDefault)
{
    auto options = window("Td_qs_konfiguration_dlg");
    // No topic is known for this class, so the preset text must come back unchanged.
    EXPECT_EQ(topic(options.get(), nullptr), "default");
    auto wps = window("Tw_qs_wps_electric_form");
    // This window has a topic of its own, "/StandardWPS.htm", as the first help test shows; a
    // keyword takes its place.
    EXPECT_EQ(topic(wps.get(), nullptr, QStringLiteral("Sonderseite")), "Sonderseite");
    EXPECT_EQ(topic(form.get(), nullptr), "/Willkommen.htm");
}

TEST_F(FrameworkAnswers, NavigatorImagesAreReplacedByTheTable)
{
    const struct
    {
        // The number asked for and the number expected back. 4111, 86 and 0 have no replacement
        // and return as they came. 86 is also the result for 4097, so a number that has already
        // been replaced passes through a second time unharmed.
        int asked, given;
    } cases[] = {
        {12, 116},   {38, 146},   {46, 127},   {62, 154},   {4097, 86},   {4101, 82}, {4104, 127},
        {4108, 14},  {4110, 36},  {4353, 137}, {4354, 23},  {4111, 4111}, {86, 86},   {0, 0},
        {4609, 161}, {4610, 160}, {4611, 162}, {4612, 163}, {4613, 164},
    };
    for (const auto &c : cases) {
        // A copy, because the handler overwrites its argument: 12 goes in and 116 comes out of the
        // same variable.
        int index = c.asked;
        form->kvcFramework1DefineNavigatorImagesProcedure(nullptr, index, nullptr);
        EXPECT_EQ(index, c.given) << "asked " << c.asked;
    }
    // Every number the table gives, and every number the navigator and the
    // edit controller use directly, has a picture in the default list.
    for (int index : {116, 146, 127, 154, 86, 90, 92, 96, 82, 131, 133, 80,  129, 33,  14,  55,  36,  137,
                      23,  6,   7,   21,  25, 27, 29, 32, 88, 94,  98,  100, 102, 160, 161, 162, 163, 164})
        EXPECT_FALSE(form->iltForNavigators->Icon(index).isNull()) << "navigator image " << index;
    // The list is also the grids' title list: 1 and 2 are the sort arrows.
    EXPECT_EQ(form->kvcFramework1->defaultGridTitleImageList(), form->iltForNavigators);
    for (int index : {1, 2})
        EXPECT_FALSE(form->iltForNavigators->Icon(index).isNull()) << "sort arrow " << index;
    // Position 0 has no picture, so a 0 that passes through the handler unchanged shows nothing.
    EXPECT_TRUE(form->iltForNavigators->Icon(0).isNull());
}

TEST_F(FrameworkAnswers, CalculatorWindowsTakeTheLargeMasterDataListForBothKinds)
{
    const struct
    {
        const char *className;
        int index;
    } cases[] = {
        {"Tw_qs_sntest_form", 13},      {"Tw_schaeffler_diagram_form", 16}, {"Tw_delong_diagram_form", 22},
        {"Tw_mag_schweissen_form", 18}, {"Tw_vorwaermtemp_form", 19},       {"Tw_schwzeit_masseber_form", 20},
    };
    // Each class is asked for the main icon and the form icon in turn, and both must give the same
    // list and index.
    for (const auto &c : cases)
        for (TDefImgProcContext kind : {dipcMainIcon, dipcFormIcon}) {
            auto w = window(c.className);
            // Null and -1 are values no row expects, so the checks pass only if the handler fills
            // in both.
            TImageList *list = nullptr;
            int index = -1;
            form->kvcFramework1DefineImageProcedure(w.get(), list, index, kind);
            EXPECT_EQ(list, form->ImageList_Stammdaten_LargeImages) << c.className;
            EXPECT_EQ(index, c.index) << c.className;
            EXPECT_FALSE(list->Icon(index).isNull()) << c.className;
        }
}

TEST_F(FrameworkAnswers, CategoryWindowGetsItsCaptionInTheLanguageAndOthersKeepTheirs)
{
    auto categories = window("Tfrm_com_categories", "frm_com_categories");
    TImageList *list = nullptr;
    int index = -1;
    // For this window the handler works through a side effect: it sets the caption and leaves list
    // and index untouched.
    form->kvcFramework1DefineImageProcedure(categories.get(), list, index, dipcMainIcon);
    EXPECT_EQ(categories->Caption(), QString::fromUtf8("DB-Pflege"));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(index, -1);
    // The window already exists when the language changes. The next call must replace "DB-Pflege"
    // with the English caption, so the text is chosen at each call and not once at creation.
    SetCurrentLanguage(9);
    form->kvcFramework1DefineImageProcedure(categories.get(), list, index, dipcFormIcon);
    EXPECT_EQ(categories->Caption(), "DB-Maintenance");

    auto other = window("Tw_qs_pqr_form");
    other->SetCaption(QStringLiteral("WPQR"));
    // List and index still hold null and -1 from the calls above, so this also shows that a window
    // without a row gets no image.
    form->kvcFramework1DefineImageProcedure(other.get(), list, index, dipcMainIcon);
    EXPECT_EQ(other->Caption(), "WPQR");
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(FrameworkAnswers, ModuleBarFlagAndTitleShowTheDrawnPictures)
{
    for (const char *name : {"lob_WpsStandard", "lob_Pqr", "lob_CertPersonal", "lob_ManKategorien", "lob_ManGas",
                             "lob_schaeffler", "lob_delong", "lob_ManEinheiten"})
        EXPECT_FALSE(form->ModuleButton(QLatin1String(name))->icon().isNull()) << name;
    EXPECT_FALSE(form->cmdFlag->icon().isNull());
    // The title picture comes from a list of its own, where index 0 is a real choice, unlike the
    // navigator list with its empty position 0.
    EXPECT_EQ(form->btnLookOutIcon->LargeImages(), form->WPSImagesList);
    EXPECT_EQ(form->btnLookOutIcon->ImageIndex(), 0);
    // The flag pictures are kept in the navigator list, so renumbering that list affects them too.
    for (int flag : {8, 15, 17})
        EXPECT_FALSE(form->iltForNavigators->Icon(flag).isNull()) << "flag " << flag;
}
