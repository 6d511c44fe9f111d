// One instance per user: the first start takes the lock and answers focus requests, a later
// start hands over and ends with 0. Checked in-process and with two real processes of the
// built program.
#include "shell/app/SingleInstance.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tamsora;
using namespace std::chrono_literals;

namespace {

TEST(SingleInstance, TheFirstStartWinsAndALaterOneAsksItToFocus)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    SingleInstance second(folder.path());
    ASSERT_TRUE(first.isFirstInstance());
    EXPECT_TRUE(first.isListening());
    EXPECT_FALSE(second.isFirstInstance());
    EXPECT_FALSE(second.isFirstInstance());  // the same answer when asked again

    QSignalSpy focus(&first, &SingleInstance::focusRequested);
    EXPECT_EQ(test::await(second.requestFocus(3s)), std::nullopt);
    EXPECT_EQ(focus.size(), 1);
}

TEST(SingleInstance, AFreedLockGoesToTheNextStart)
{
    QTemporaryDir folder;
    auto first = std::make_unique<SingleInstance>(folder.path());
    ASSERT_TRUE(first->isFirstInstance());
    first.reset();
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.isFirstInstance());
    EXPECT_TRUE(next.isListening());
}

TEST(SingleInstance, ALockLeftByADeadProgramIsTakenOver)
{
    QTemporaryDir folder;
    // What QLockFile writes, for a process id that runs nothing.
    QFile lock(QDir(folder.path()).filePath(QStringLiteral("tamsora-instance.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("999999999\n" + QCoreApplication::applicationName().toUtf8() + '\n'
               + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
               + QSysInfo::bootUniqueId() + '\n');
    lock.close();

    SingleInstance instance(folder.path());
    EXPECT_TRUE(instance.isFirstInstance());
}

TEST(SingleInstance, AHandOverWithNobodyListeningFailsInTime)
{
    QTemporaryDir folder;
    SingleInstance holder(folder.path());
    ASSERT_TRUE(holder.isFirstInstance());
    // The holder stops listening but keeps the lock.
    QLocalServer::removeServer(holder.serverName());
    SingleInstance later(folder.path());
    ASSERT_FALSE(later.isFirstInstance());
    const auto failure = test::await(later.requestFocus(300ms));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith(QStringLiteral("无法连接正在运行的实例")));
}

TEST(SingleInstance, AnythingButTheFocusRequestIsRefused)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.isFirstInstance());
    QSignalSpy focus(&first, &SingleInstance::focusRequested);

    for (const QByteArray& message : {QByteArray("hello\n"), QByteArray("tamsora:focus-window"),
                                      QByteArray("tamsora:focus-window\nmore"), QByteArray(4096, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(first.serverName());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(message);
        socket.flush();
        // The server answers nothing and hangs up (an incomplete line after its time limit).
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000))
            << message.left(30).toStdString();
        EXPECT_TRUE(socket.readAll().isEmpty());
    }
    EXPECT_EQ(focus.size(), 0);
}

#ifdef TAMSORA_PROGRAM_PATH
// Two real starts of the program with a private home and runtime folder.
TEST(SingleInstanceProgram, ASecondStartFocusesTheFirstAndEndsWithZero)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TAMSORA_CONFIG"), home.filePath(QStringLiteral("none.json")));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(TAMSORA_PROGRAM_PATH), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    const QString socket = home.filePath(QStringLiteral("run/tamsora-instance.sock"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 15000)) << "the first start never listened";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(TAMSORA_PROGRAM_PATH), {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardOutput().contains("调起现有实例失败"));

    // The first one heard the request and keeps running.
    QByteArray firstLog;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            firstLog += first.readAllStandardError();
            return firstLog.contains("另一次启动请求显示窗口");
        },
        5000));
    EXPECT_EQ(first.state(), QProcess::Running);

    // SIGTERM ends it like the tray's exit: cleanly, with its lock given back.
    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished(5000);
        FAIL() << "the first start did not end on SIGTERM";
    }
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("run/tamsora-instance.lock"))));
}
#endif

}  // namespace
