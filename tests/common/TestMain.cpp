// Test entry: a QApplication (offscreen unless a display is chosen) so that timers,
// sockets, coroutines and widgets have their event loop.
#include <QApplication>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Log.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read what is logged; standard error stays quiet unless asked for.
    tamsora::appLogger().setWritesToStderr(qEnvironmentVariableIsSet("TAMSORA_TEST_LOG"));
    const int failed = RUN_ALL_TESTS();
    tamsora::test::runTestProgramExitWork();
    return failed;
}
