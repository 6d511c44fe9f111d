// Linux device information: the hashed machine id, read once, and the device name.

#include "fakes/FakeDeviceInfo.h"
#include "platform/DeviceInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

#ifndef Q_OS_WIN

class LinuxDeviceInfoTest : public ::testing::Test {
protected:
    QString writeMachineId(const QByteArray& contents)
    {
        const QString path = dir_.filePath(QStringLiteral("machine-id"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contents);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(LinuxDeviceInfoTest, TheMachineIdLeavesOnlyAsItsSha256)
{
    // Expected values from `echo -n <id> | sha256sum`.
    struct Case {
        QByteArray file;
        const char* sha256;
    };
    const Case cases[] = {
        {"b08dfa6083e7567a1921a715000001fb\n", "fa0a9324f247fc4cdac5cb8478956356d8167f363e167c1043ae3e14682cc06a"},
        {"5f2c0e0e9c3d4a0b8a3e0d1c2b3a4f5e", "8f4e8681d822419b84ee732cc0e27f7013dab8661ddb945281b40a14e6d7762f"},
    };
    for (const auto& c : cases) {
        LinuxDeviceInfo info(writeMachineId(c.file));
        const auto id = info.machineIdentifier();
        ASSERT_TRUE(id) << id.error().toStdString();
        EXPECT_EQ(id.value(), QString::fromLatin1(c.sha256));
    }
    EXPECT_EQ(machineIdPrefix(), QStringLiteral("linux_"));
}

TEST_F(LinuxDeviceInfoTest, AMissingOrEmptyMachineIdCannotBeRead)
{
    LinuxDeviceInfo missing(dir_.filePath(QStringLiteral("nothing-here")));
    EXPECT_FALSE(missing.machineIdentifier());
    // An empty id would give every such machine the same device id.
    LinuxDeviceInfo blank(writeMachineId(" \n"));
    EXPECT_FALSE(blank.machineIdentifier());
}

TEST_F(LinuxDeviceInfoTest, TheMachineIdIsReadOnceAndKeptForTheRun)
{
    const QString path = writeMachineId("b08dfa6083e7567a1921a715000001fb\n");
    int hostReads = 0;
    LinuxDeviceInfo info(path, [&] {
        ++hostReads;
        return QStringLiteral("desk");
    });
    const QString first = info.machineIdentifier().value();
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(info.machineIdentifier().value(), first);
    EXPECT_EQ(deviceName(info), QStringLiteral("Linux desk"));
    EXPECT_EQ(deviceName(info), QStringLiteral("Linux desk"));
    EXPECT_EQ(hostReads, 1);
}

TEST_F(LinuxDeviceInfoTest, WithoutAHostNameTheDeviceIsUnknown)
{
    LinuxDeviceInfo info(writeMachineId("x"), [] { return QString(); });
    EXPECT_EQ(deviceName(info), QStringLiteral("Unknown Device"));

    fakes::FakeDeviceInfo unreadable;
    unreadable.setComputerNameUnreadable();
    EXPECT_EQ(deviceName(unreadable), QStringLiteral("Unknown Device"));
}

#endif  // !Q_OS_WIN

}  // namespace
