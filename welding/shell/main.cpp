// The program's entry: starts the units, begins the data module's start,
// shows the splash, creates the main window, finishes the data module's
// start, and runs the message loop when the database connection stands.
// Without a connection the error has been shown and the program ends
// without asking.
#include "welding/shell/Intro.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"
#include "welding/shell/m_qs_images.h"
#include "welding/shell/m_qs_main.h"

#include "common/utlStdForm.h"
#include "platform/widgets/Forms.h"

#include <QApplication>
#include <QEvent>
#include <cstdio>
#include <memory>

namespace {

// A start measured from outside the process (bench/startup_bench) is told
// when the main window has been painted: one line "painted" on standard
// output, after which the program ends as if closed.
class FirstPaintReport : public QObject
{
public:
    explicit FirstPaintReport(TMainForm *form) : QObject(form), m_form(form) { form->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_form && event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    std::fputs("painted\n", stdout);
                    std::fflush(stdout);
                    m_form->SetAskOnClose(false);
                    QApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    TMainForm *m_form;
    bool m_done = false;
};

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QApplication::setWindowIcon(ApplicationIcon());
    weldingInitialise();

    int result = 0;
    {
        // The database is opened and keyed on a worker while the splash and
        // the main window are made (the key derivation is the slow part of
        // the start); the data module's first reads, or the message of a
        // failed open, wait for it before the main window is shown.
        auto dataMod =
            TDataMod::BeginStart(QApplication::arguments(), QApplication::applicationFilePath(), ProgramCustomer());
        // The main window's pictures are drawn meanwhile too.
        BeginDrawingImageSets();
        auto intro = std::make_unique<TIntroForm>();
        intro->show();
        QApplication::processEvents();
        WaitWithSplash(3000);
        QApplication::setApplicationDisplayName(QStringLiteral("Tessaro"));

        auto mainForm = std::unique_ptr<TMainForm>(CreateForm<TMainForm>());
        dataMod->FinishStart();
        const bool connected = dataMod->Connected();
        if (connected) {
            mainForm->LoadDesktopSettings();
            if (qEnvironmentVariableIsSet("TESSARO_REPORT_FIRST_PAINT"))
                new FirstPaintReport(mainForm.get());
            mainForm->showMaximized();
        } else {
            mainForm->SetAskOnClose(false);
        }
        intro.reset();
        if (connected)
            result = app.exec();
        // The windows go first, while the data they show is still there; the
        // data module then closes the database, so that its journal is
        // written into the file and removed.
        mainForm.reset();
        dataMod.reset();
    }
    weldingFinalise();
    return result;
}
