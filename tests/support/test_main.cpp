// Every test program runs with the program's own application object on the
// offscreen platform, so that widgets can be created, clicked and read without
// a display, and an exception escaping a handler is reported as in the program.
#include "platform/widgets/Forms.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
