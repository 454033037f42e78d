// Every test program runs with the program's own application object on the
// offscreen platform, so that widgets can be created, clicked and read without
// a display, and an exception escaping a handler is reported as in the program.
//
// The user's and the machine's key stores and configuration folders point at
// a temporary folder of the test program's own, so that running the tests
// never changes a user's settings (a test may still point them elsewhere).
// The program's modules are loaded from the build's program folder.
#include "platform/vcl/OptionalModules.h"
#include "platform/widgets/Forms.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void pointAt(const char *variable, const QString &folder)
{
    QDir().mkpath(folder);
    qputenv(variable, QFile::encodeName(folder));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tessaro-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    pointAt("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
    pointAt("XDG_CONFIG_DIRS", home.filePath(QStringLiteral("xdg")));
    pointAt("XDG_DATA_HOME", home.filePath(QStringLiteral("data")));
    pointAt("XDG_STATE_HOME", home.filePath(QStringLiteral("state")));
    pointAt("TESSARO_KEYSTORE_DIR", home.filePath(QStringLiteral("config/Tessaro")));
    pointAt("TESSARO_KEYSTORE_MACHINE_DIR", home.filePath(QStringLiteral("xdg/Tessaro")));
    // The modules the program loads on first use lie beside the program, not the tests.
    SetOptionalModuleFolder(QStringLiteral(TESSARO_MODULE_DIR));
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
