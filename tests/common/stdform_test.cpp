// The base forms: a document window is built hidden, translated, announced to
// the main window and only then shown in its MDI area; the framework's
// translation and image events; the window state of a new document window;
// the program-wide language switch.
#include "CommonFixture.h"
#include "common/utlStdForm.h"
#include "platform/widgets/Messages.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {
// One call to the main window, copied as it happens: the tests compare caption and visibility as
// they were then, although the window has since been shown, retranslated or deleted.
struct Notice
{
    QString what;
    QString caption;
    bool visible;
};

// A main window with an MDI area that records what its document windows tell it.
class TTestMainForm : public TkvcEachForm, public IKvcWindowList
{
public:
    TTestMainForm()
    {
        setObjectName(QStringLiteral("MainForm"));
        auto *layout = new QVBoxLayout(this);
        area = new QMdiArea(this);
        layout->addWidget(area);
        resize(800, 600);
    }
    void FormActivated(QWidget *f) override { record(QStringLiteral("activated"), f); }
    void FormChanged(QWidget *f) override { record(QStringLiteral("changed"), f); }
    void FormCreated(QWidget *f) override { record(QStringLiteral("created"), f); }
    // Unlike record, this uses f only as a QWidget and leaves the caption empty, so the notice
    // does not rely on the TForm part of a window that is going away.
    void FormDestroyed(QWidget *f) override
    {
        notices.push_back({QStringLiteral("destroyed"), QString(), f->isVisible()});
    }

    QMdiArea *area = nullptr;
    std::vector<Notice> notices;

private:
    // The cast is unchecked, so a widget reported here has to be a TForm; with another QWidget the
    // read of the caption would be undefined.
    void record(const QString &what, QWidget *f)
    {
        notices.push_back({what, static_cast<TForm *>(f)->Caption(), f->isVisible()});
    }
};

// A main window without the interface: it hears the messages instead.
class TPlainMainForm : public TForm
{
public:
    TPlainMainForm()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QMdiArea(this));
    }
    QList<QPair<int, QString>> messages;

protected:
    // LParam has two meanings: the old language number for a language change, otherwise the
    // address of a QString. The message number must therefore be tested before the pointer is
    // followed. The text is copied at once, because the string belongs to the sender. A switch
    // from 7 to 9 is kept as "9 from 7".
    bool event(QEvent *e) override
    {
        if (e->type() == TMessageEvent::EventType()) {
            auto *m = static_cast<TMessageEvent *>(e);
            if (m->Msg == WM_KVC_LANGUAGECHANGED)
                messages.append({m->Msg, QStringLiteral("%1 from %2").arg(m->WParam).arg(m->LParam)});
            else
                messages.append({m->Msg, *reinterpret_cast<const QString *>(m->LParam)});
            return true;
        }
        return TForm::event(e);
    }
};

class TTestDocForm : public TkvcForm
{
public:
    // Without an image list FormCreate sets no window image, which is how most tests use this
    // form.
    explicit TTestDocForm(TImageList *ownImages = nullptr) : m_ownImages(ownImages)
    {
        setProperty("vclClassName", QStringLiteral("TTestDocForm"));
        // The translation callback of the fixture filters by this name, and the form messages
        // carry it as their text.
        setObjectName(QStringLiteral("DocForm"));
    }
    QLabel *lblInfo = nullptr;
    QStringList created;

protected:
    // The controls are built with German texts; under language 9 the tests expect "Note" and
    // "Document window" in their place.
    void LoadResource() override
    {
        auto *layout = new QVBoxLayout(this);
        lblInfo = new QLabel(QStringLiteral("Hinweis"), this);
        lblInfo->setObjectName(QStringLiteral("lblInfo"));
        layout->addWidget(lblInfo);
        SetCaption(QStringLiteral("Dokumentfenster"));
        resize(300, 200);
    }
    void FormCreate() override
    {
        // The flag is formatted as a number, so a window still hidden gives "OnCreate visible=0".
        created << QStringLiteral("OnCreate visible=%1").arg(isVisible());
        if (m_ownImages)
            SetFormImage(m_ownImages, 1);
    }

private:
    TImageList *m_ownImages;
};

// The defaulted comparison covers the three members, so comparing whole vectors checks the number
// of calls, their order and their arguments at once.
struct TranslateCall
{
    quint16 lang;
    quint16 oldLang;
    TTranslateFormProcContext context;
    bool operator==(const TranslateCall &o) const = default;
};

class StdFormTest : public CommonFixture
{
protected:
    // The framework exists before the first window, and the main window is registered and shown
    // before a test creates a document window, which looks for its MDI area there.
    void SetUp() override
    {
        CommonFixture::SetUp();
        framework = std::make_unique<TkvcFramework>();
        // Only document windows are recorded; translating the main window would otherwise add
        // calls to the lists the tests compare exactly.
        framework->TranslateFormProc = [this](QWidget *form, quint16 lang, quint16 old, TTranslateFormProcContext c) {
            if (form->objectName() == QLatin1String("DocForm"))
                calls.push_back({lang, old, c});
        };
        main = std::make_unique<TTestMainForm>();
        // The main window is constructed directly and not through CreateForm, so its second phase
        // has to be run by hand.
        main->initialise();
        Application::SetMainForm(main.get());
        main->show();
    }
    // The order is the reverse of SetUp: the main window is destroyed while the framework still
    // exists.
    void TearDown() override
    {
        main.reset();
        Application::SetMainForm(nullptr);
        framework.reset();
        CommonFixture::TearDown();
    }

    std::unique_ptr<TkvcFramework> framework;
    std::unique_ptr<TTestMainForm> main;
    std::vector<TranslateCall> calls;
};
}

TEST_F(StdFormTest, DocumentWindowShowsOnlyWhenTranslatedAndAnnounced)
{
    // The language is set before the window is created, so the translation belongs to the creation
    // and not to a later switch.
    SetCurrentLanguage(9);
    auto *doc = CreateForm<TTestDocForm>();
    // OnCreate ran while the window was hidden and still German.
    EXPECT_EQ(doc->created, QStringList({"OnCreate visible=0"}));
    ASSERT_GE(main->notices.size(), 1u);
    EXPECT_EQ(main->notices[0].what, "created");
    // Showing it activates it; it is announced once.
    for (size_t i = 1; i < main->notices.size(); ++i)
        EXPECT_EQ(main->notices[i].what, "activated");
    // English text in a window not yet visible fixes the order: translated first, then announced,
    // then shown.
    EXPECT_EQ(main->notices[0].caption, "Document window");
    EXPECT_FALSE(main->notices[0].visible);
    EXPECT_TRUE(doc->Registered());

    EXPECT_TRUE(doc->isVisible());
    ASSERT_NE(doc->MDISubWindow(), nullptr);
    EXPECT_EQ(doc->MDISubWindow()->mdiArea(), main->area);
    EXPECT_TRUE(main->area->subWindowList().contains(doc->MDISubWindow()));
    EXPECT_EQ(doc->lblInfo->text(), "Note");
    EXPECT_EQ(doc->Language(), 9);
    // The before-creation call, then one after-creation call with the translation.
    EXPECT_EQ(calls, (std::vector<TranslateCall>{{7, 7, tfcBeforeFormCreate}, {9, 7, tfcAfterFormCreate}}));
    // Help context 1 for a window without one.
    EXPECT_EQ(doc->HelpContext(), 1);

    delete doc;
    ASSERT_EQ(main->notices.size() >= 2, true);
    EXPECT_EQ(main->notices.back().what, "destroyed");
    // No event loop runs in the test, so a deletion posted for the sub-window is carried out here
    // before the area is checked for being empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->area->subWindowList().isEmpty());
}

TEST_F(StdFormTest, GermanWindowIsTranslatedLaterByTheLanguageSwitch)
{
    auto *doc = CreateForm<TTestDocForm>();
    // Both calls come even when there is nothing to translate; the equal languages 7 and 7 show
    // that, and TranslatedOnce stays false.
    EXPECT_EQ(calls, (std::vector<TranslateCall>{{7, 7, tfcBeforeFormCreate}, {7, 7, tfcAfterFormCreate}}));
    EXPECT_FALSE(doc->TranslatedOnce());
    EXPECT_EQ(doc->Caption(), "Dokumentfenster");

    calls.clear();
    SwitchApplicationLanguage(9);
    EXPECT_EQ(GetCurrentLanguage(), 9);
    EXPECT_EQ(framework->defaultLanguage(), "en");
    EXPECT_EQ(doc->Caption(), "Document window");
    EXPECT_EQ(main->Language(), 9);
    SwitchApplicationLanguage(7);
    EXPECT_EQ(doc->Caption(), "Dokumentfenster");
    EXPECT_EQ(doc->lblInfo->text(), "Hinweis");
    // The first real translation is reported with the after-creation context although it comes
    // long after the creation. The way back to 7 is an ordinary switch, with 9 as the old language
    // and tfcNone.
    EXPECT_EQ(calls, (std::vector<TranslateCall>{{9, 7, tfcAfterFormCreate}, {7, 9, tfcNone}}));

    // The same language again changes nothing; Retranslate of the base neither.
    calls.clear();
    doc->SetLanguage(7);
    doc->Retranslate();
    EXPECT_TRUE(calls.empty());
    delete doc;
}

TEST_F(StdFormTest, NewWindowOpensLikeThePreviousOne)
{
    framework->defaultOpenWindowOption = wooAsPrevious;
    auto *first = CreateForm<TTestDocForm>();
    ASSERT_NE(first->MDISubWindow(), nullptr);
    EXPECT_TRUE(first->MDISubWindow()->isMaximized());
    auto *second = CreateForm<TTestDocForm>();
    EXPECT_TRUE(second->MDISubWindow()->isMaximized());
    // The third window now follows a minimised one. That state is not passed on: it opens neither
    // maximised nor minimised.
    second->MDISubWindow()->showMinimized();
    auto *third = CreateForm<TTestDocForm>();
    EXPECT_FALSE(third->MDISubWindow()->isMaximized());
    EXPECT_FALSE(third->MDISubWindow()->isMinimized());

    // The window before the fourth is in its normal state, so a maximised fourth window comes from
    // the option and not from its predecessor.
    framework->defaultOpenWindowOption = wooMaximize;
    auto *fourth = CreateForm<TTestDocForm>();
    EXPECT_TRUE(fourth->MDISubWindow()->isMaximized());
    for (TForm *f : {static_cast<TForm *>(first), static_cast<TForm *>(second), static_cast<TForm *>(third),
                     static_cast<TForm *>(fourth)})
        delete f;
}

TEST_F(StdFormTest, ImageEventAndOnCreateDecideTheWindowImage)
{
    // The lists differ in colour and the chosen indexes differ too, 2 from the event and 1 from
    // FormCreate, so list and index each show which side decided.
    TImageList eventImages, ownImages;
    for (TImageList *list : {&eventImages, &ownImages})
        for (int i = 0; i < 3; ++i) {
            QPixmap pixmap(16, 16);
            pixmap.fill(list == &eventImages ? Qt::red : Qt::blue);
            list->Add(QIcon(pixmap));
        }
    framework->DefineImageProcedure = [&](QWidget *, TImageList *&list, int &index, TDefImgProcContext context) {
        if (context == dipcMainIcon) {
            list = &eventImages;
            index = 2;
        }
    };
    // Without the flag the image set in FormCreate stays; with it the event has the last word.
    // Each round deletes its window while both image lists still exist.
    for (bool force : {false, true}) {
        SCOPED_TRACE(force);
        framework->Options.setFlag(fwForceDefineImageProc, force);
        std::unique_ptr<TTestDocForm> doc(CreateForm<TTestDocForm>(&ownImages));
        EXPECT_EQ(doc->MainImageList(), force ? &eventImages : &ownImages);
        EXPECT_EQ(doc->MainImageIndex(), force ? 2 : 1);
        EXPECT_FALSE(doc->windowIcon().isNull());
    }
}

TEST_F(StdFormTest, ActivationIsReportedBeforeTheWindowsOwnHandler)
{
    auto *a = CreateForm<TTestDocForm>();
    // The second window is created last and takes the activation, so activating the first one
    // later is a real change.
    auto *b = CreateForm<TTestDocForm>();
    QStringList order;
    a->OnActivate = [&](QObject *) {
        order << QStringLiteral("own handler after ") + (main->notices.empty() ? QString() : main->notices.back().what);
    };
    // With the creation notices gone, an empty list in the handler means that the main window has
    // not been told yet; the text would then end after "own handler after ".
    main->notices.clear();
    main->area->setActiveSubWindow(a->MDISubWindow());
    ASSERT_FALSE(main->notices.empty());
    EXPECT_EQ(main->notices.back().what, "activated");
    EXPECT_EQ(order, QStringList({"own handler after activated"}));
    delete a;
    delete b;
}

TEST_F(StdFormTest, WindowShownWithoutTheSecondPhaseFinishesItFirst)
{
    SetCurrentLanguage(9);
    QPointer<TTestDocForm> form;
    EXPECT_TRUE(ShowMDIChild(form)); // the framework's open-or-activate with a plain factory
    TTestDocForm *doc = form.data();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->Initialised());
    EXPECT_EQ(doc->Caption(), "Document window");
    EXPECT_NE(doc->MDISubWindow(), nullptr);
    EXPECT_EQ(main->notices[0].what, "created");
    delete doc;
}

// This test uses the base fixture directly, so neither the recording main window nor the framework
// object of StdFormTest exists here.
TEST_F(CommonFixture, WithoutTheInterfaceTheMainWindowHearsMessages)
{
    TPlainMainForm plain;
    Application::SetMainForm(&plain);
    plain.show();
    auto *doc = CreateForm<TTestDocForm>();
    EXPECT_TRUE(doc->isVisible());
    // The language switch sends the window that is no framework form a message.
    SwitchApplicationLanguage(9);
    EXPECT_EQ(doc->Caption(), "Document window");
    EXPECT_TRUE(plain.messages.contains(qMakePair(WM_KVC_LANGUAGECHANGED, QStringLiteral("9 from 7"))));
    delete doc;
    // The main window lives on the stack, so the application must let go of it before the test
    // returns.
    Application::SetMainForm(nullptr);
    // Two entries are required so that the first and the last message are different ones.
    ASSERT_GE(plain.messages.size(), 2);
    EXPECT_EQ(plain.messages.first(), qMakePair(WM_KVC_FORMCREATED, QStringLiteral("DocForm")));
    EXPECT_EQ(plain.messages.last(), qMakePair(WM_KVC_FORMDESTROYED, QStringLiteral("DocForm")));
}
