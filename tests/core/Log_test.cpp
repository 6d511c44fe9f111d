/*
 * Sends messages through the logging helpers and compares what a capture received; the logger is
 * shared, so it is switched on again after the silent part.
 */
#include "TestSupport.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

using namespace tamsora;

TEST(AppLogger, SinksSeeLevelAndTextAndSilenceStopsEverything)
{
    test::LogCapture capture;
    logInfo(QStringLiteral("a"));
    logError(QStringLiteral("读取失败: x"));
    appLogger().setEnabled(false);
    logError(QStringLiteral("hidden"));
    appLogger().setEnabled(true);
    EXPECT_EQ(capture.lines(), (QStringList{QStringLiteral("INFO a"), QStringLiteral("ERROR 读取失败: x")}));
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
}
