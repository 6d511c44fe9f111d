// Test entry: a QApplication (offscreen unless a display is chosen) so that timers,
// sockets, coroutines and widgets have their event loop, and a data folder of its own for
// each test process (test cases run in parallel, and the item caches are files there).
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Log.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dataFolder;
    if (dataFolder.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read what is logged; standard error stays quiet unless asked for.
    tamsora::appLogger().setWritesToStderr(qEnvironmentVariableIsSet("TAMSORA_TEST_LOG"));
    const int failed = RUN_ALL_TESTS();
    tamsora::test::runTestProgramExitWork();
    return failed;
}
