// The program's entry: starts the units, shows the splash, creates the main
// window and the data module, and runs the message loop when the database
// connection stands. Without a connection the error has been shown and the
// program ends without asking.
#include "welding/shell/Intro.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/kvcWeldingUnits.h"
#include "welding/shell/m_qs_main.h"

#include "common/utlStdForm.h"
#include "platform/widgets/Forms.h"

#include <QApplication>
#include <memory>

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    weldingInitialise();

    int result = 0;
    {
        auto intro = std::make_unique<TIntroForm>();
        intro->show();
        QApplication::processEvents();
        WaitWithSplash(3000);
        QApplication::setApplicationDisplayName(QStringLiteral("Tessaro"));

        auto mainForm = std::unique_ptr<TMainForm>(CreateForm<TMainForm>());
        auto dataMod =
            std::make_unique<TDataMod>(nullptr, QApplication::arguments(), QApplication::applicationFilePath());
        const bool connected = dataMod->Connected();
        if (connected) {
            mainForm->LoadDesktopSettings();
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
