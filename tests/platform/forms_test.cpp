// The platform's forms and application object: an exception that escapes an
// event handler is reported and the program goes on; a document window and
// its MDI frame can go in either order.
#include "support/ScriptedMessageBoxes.h"

#include "platform/vcl/SysUtils.h"
#include "platform/widgets/Forms.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Throws from its event handler what the test asks for.
class Thrower : public QObject
{
public:
    int kind = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (kind == 0)
            throw std::runtime_error("Duplicate key in qs_kateg");
        if (kind == 1)
            Abort();
        throw 42;
    }
};

TEST(ApplicationGuard, AnExceptionFromAHandlerGoesToTheExceptionRoutineAndTheLoopGoesOn)
{
    ASSERT_NE(qobject_cast<TApplication *>(qApp), nullptr);
    QStringList reported;
    Application::SetExceptionHandler([&](const std::exception &e) { reported << QString::fromUtf8(e.what()); });
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&thrower);
    // EAbort is the silent end of an action.
    thrower.kind = 1;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&thrower);
    thrower.kind = 2;
    QEvent direct(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &direct);
    Application::SetExceptionHandler(nullptr);
    EXPECT_EQ(reported, QStringList({"Duplicate key in qs_kateg", "Unknown exception"}));

    // Without a handler the message shows in a plain error box.
    ScriptedMessageBoxes boxes{mbOK};
    thrower.kind = 0;
    QCoreApplication::sendEvent(&thrower, &direct);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().type, mtError);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Duplicate key in qs_kateg"));
}

TEST(ApplicationGuard, AFaultWhileReportingAFaultGetsThePlainBox)
{
    ScriptedMessageBoxes boxes{mbOK};
    int calls = 0;
    Application::SetExceptionHandler([&](const std::exception &) {
        ++calls;
        Application::HandleException(std::runtime_error("inner"));
        throw std::runtime_error("the routine itself failed");
    });
    EXPECT_FALSE(Application::Guarded([] { throw std::runtime_error("outer"); }));
    EXPECT_TRUE(Application::Guarded([] {}));
    Application::SetExceptionHandler(nullptr);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("inner"));
}

class DocumentWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        Application::SetMainForm(main.get());
        main->show();
    }
    void TearDown() override
    {
        Application::SetMainForm(nullptr);
        main.reset();
    }
    TForm *document()
    {
        auto *form = new TForm;
        form->SetFormStyle(fsMDIChild);
        form->show();
        EXPECT_NE(form->MDISubWindow(), nullptr);
        return form;
    }
    std::unique_ptr<QMainWindow> main;
    QMdiArea *area = nullptr;
};

TEST_F(DocumentWindows, TheFrameAndItsFormGoInEitherOrder)
{
    // The form first: its frame goes with it.
    QPointer<TForm> first = document();
    QPointer<QMdiSubWindow> firstFrame = first->MDISubWindow();
    delete first.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstFrame.isNull());
    // The frame first, as when the main window is destroyed with its windows open.
    QPointer<TForm> second = document();
    delete second->MDISubWindow();
    EXPECT_TRUE(second.isNull());
    QPointer<TForm> third = document();
    QPointer<TForm> fourth = document();
    main.reset();
    EXPECT_TRUE(third.isNull());
    EXPECT_TRUE(fourth.isNull());
}

} // namespace
