// Device, install and login ids over fake platform services.

#include "core/identity/DeviceIdentity.h"

#include "core/crypto/SecureRandom.h"
#include "fakes/FakePlatform.h"
#include "platform/PlatformServices.h"

#include "TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tamsora;
using tamsora::test::await;

namespace {

// The install id's diagnostics go to Qt's message output, not to the leveled log.
class DiagnosticCapture {
public:
    // Qt takes a plain function pointer as handler, which cannot carry an object, so the lines are
    // kept in a static list. The handler returned here is the one to put back.
    DiagnosticCapture() { previous_ = qInstallMessageHandler(&DiagnosticCapture::handle); }
    ~DiagnosticCapture()
    {
        qInstallMessageHandler(previous_);
        // The list outlives the object, so lines left in it would satisfy a contains() check in a
        // later test.
        lines().clear();
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static bool contains(const QString& text)
    {
        for (const QString& l : lines())
            if (l.contains(text))
                return true;
        return false;
    }

private:
    // Messages are not passed on to the previous handler, so they do not show in the test output
    // while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    QtMessageHandler previous_ = nullptr;
};

const QString kKey = QString::fromLatin1(kInstallIdKey);

bool isFallbackInstallId(const QString& id)
{
    // 32 bytes make ten groups of three, 40 characters, and the two bytes left over make three
    // more and one "=": 43 characters and the padding.
    static const QRegularExpression shape(QStringLiteral("^fallback-[A-Za-z0-9_-]{43}=$"));
    return shape.match(id).hasMatch();
}

// GoogleTest builds a new fixture for each test, so the store's read and write counts belong to
// one test alone.
class DeviceIdentityTest : public ::testing::Test {
protected:
    fakes::FakePlatform platform_;
    DiagnosticCapture diagnostics_;
};

TEST_F(DeviceIdentityTest, TheDeviceIdIsTheMachineIdentifierAndStaysTheSame)
{
    platform_.deviceInfo->setMachineIdentifier(QStringLiteral("fa0a9324f247fc4c"));
    const QString first = await(deviceId());
    EXPECT_EQ(first, QStringLiteral("linux_fa0a9324f247fc4c"));
    EXPECT_EQ(await(deviceId()), first);
    EXPECT_EQ(await(loginDeviceId()), first);
    // With a machine identifier at hand the stored install id is not even looked up.
    EXPECT_EQ(platform_.secureStore->reads(), 0);
}

TEST_F(DeviceIdentityTest, WithoutAMachineIdentifierAFallbackInstallIdIsMadeOnceAndKept)
{
    platform_.deviceInfo->setMachineIdentifierUnreadable();
    const QString first = await(deviceId());
    EXPECT_TRUE(isFallbackInstallId(first)) << first.toStdString();
    EXPECT_EQ(platform_.secureStore->entry(kKey), first);

    EXPECT_EQ(await(deviceId()), first);
    EXPECT_EQ(await(loginDeviceId()), first);
    // One write for three calls: the later two, the login id among them, found the stored id
    // instead of drawing another.
    EXPECT_EQ(platform_.secureStore->writes(), 1);
}

TEST_F(DeviceIdentityTest, TheInstallIdIsUrlSafeBase64WithPaddingOf32RandomBytes)
{
    // The bits of fb ff bf split into 62, 63, 62, 63, which are "-" and "_" in the URL-safe
    // alphabet, so the plain alphabet would fail here. Cut to 32 bytes, the data ends in fb ff,
    // which gives "-_8=".
    const QByteArray pattern = QByteArray::fromHex("fbffbf");
    ScopedRandomSourceForTesting random([&](int count) { return pattern.repeated(count / 3 + 1).left(count); });
    EXPECT_EQ(await(installId(QStringLiteral("ohos"))),
              QStringLiteral("ohos--_-_-_-_-_-_-_-_-_-_-_-_-_-_-_-_-_-_-_-_-_8="));
}

TEST_F(DeviceIdentityTest, AStoredIdIsReturnedAsItIsWhateverItsPrefix)
{
    platform_.deviceInfo->setMachineIdentifierUnreadable();
    // The prefix passed in counts only when a new id is made. A stored one is not checked for
    // shape either, as "x" shows.
    for (const QString& stored : {QStringLiteral("ohos-QUJD"), QStringLiteral("fallback-WFla"), QStringLiteral("x")}) {
        platform_.secureStore->setEntry(kKey, stored);
        EXPECT_EQ(await(installId(QStringLiteral("fallback"))), stored);
        EXPECT_EQ(await(deviceId()), stored);
    }
    EXPECT_EQ(platform_.secureStore->writes(), 0);
}

TEST_F(DeviceIdentityTest, AnEmptyStoredIdIsReplacedByANewOne)
{
    platform_.secureStore->setEntry(kKey, QString());
    const QString id = await(installId(QStringLiteral("fallback")));
    EXPECT_TRUE(isFallbackInstallId(id));
    EXPECT_EQ(platform_.secureStore->entry(kKey), id);
}

TEST_F(DeviceIdentityTest, AReadErrorNeverCreatesOrOverwritesTheStoredId)
{
    platform_.secureStore->setEntry(kKey, QStringLiteral("ohos-keep"));
    // A failed read does not tell whether an id exists. Writing a new one then could replace the
    // id this installation already has, so each call returns a temporary one and stores nothing.
    platform_.secureStore->setFailReads(true);

    const QString a = await(installId(QStringLiteral("fallback")));
    const QString b = await(installId(QStringLiteral("fallback")));
    EXPECT_TRUE(isFallbackInstallId(a));
    EXPECT_TRUE(isFallbackInstallId(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(platform_.secureStore->writes(), 0);
    EXPECT_EQ(platform_.secureStore->entry(kKey), QStringLiteral("ohos-keep"));
    EXPECT_TRUE(DiagnosticCapture::contains(QStringLiteral("读取本机安装标识失败: ")));

    // No secure store at all is a read error too.
    PlatformServices::registerSecureStore(nullptr);
    EXPECT_TRUE(isFallbackInstallId(await(installId(QStringLiteral("fallback")))));
}

TEST_F(DeviceIdentityTest, WhenTheStoreCannotBeWrittenEachCallGivesANewId)
{
    platform_.deviceInfo->setMachineIdentifierUnreadable();
    platform_.secureStore->setFailWrites(true);
    const QString a = await(deviceId());
    const QString b = await(deviceId());
    EXPECT_TRUE(isFallbackInstallId(a));
    EXPECT_TRUE(isFallbackInstallId(b));
    EXPECT_NE(a, b);
    // Nothing was kept, so the second call found no entry and had to draw again, hence the two
    // different ids.
    EXPECT_FALSE(platform_.secureStore->entry(kKey).has_value());
    EXPECT_TRUE(DiagnosticCapture::contains(QStringLiteral("保存本机安装标识失败: ")));
}

TEST_F(DeviceIdentityTest, TheLoginFallbackIdIsMadeAfreshWhenNoDeviceIdCanBeHad)
{
    platform_.deviceInfo->setMachineIdentifierUnreadable();
    // The install id's draw fails (a source that gives the wrong length is a generator
    // failure); the login id's draw of 16 bytes works.
    ScopedRandomSourceForTesting random(
        [](int count) { return count == 32 ? QByteArray() : QByteArray(count, '\xff'); });
    // A failed draw gives an empty device id, not an exception, and the login id takes that as its
    // cue to make its own.
    EXPECT_EQ(await(deviceId()), QString());
    EXPECT_TRUE(DiagnosticCapture::contains(QStringLiteral("生成本机安装标识失败: ")));

    const QString login = await(loginDeviceId());
    // 16 bytes of ff are 128 one bits: 21 characters "_" use 126 of them, and the last two, padded
    // with zeros, give "w". With the underscore of the prefix that makes 22 in a row.
    EXPECT_EQ(login, QStringLiteral("device______________________w=="));
    EXPECT_EQ(login.size(), 31);
    EXPECT_FALSE(platform_.secureStore->entry(kKey).has_value());
}

TEST_F(DeviceIdentityTest, LoginFallbackIdsDifferAndAreNeverStored)
{
    platform_.deviceInfo->setMachineIdentifierUnreadable();
    // Each 16-byte draw is filled with the next number, so two ids can differ only if each call
    // draws anew. The 32-byte draws for the install id keep failing.
    int draws = 0;
    ScopedRandomSourceForTesting random(
        [&](int count) { return count == 32 ? QByteArray() : QByteArray(count, char(++draws)); });
    const QString a = await(loginDeviceId());
    const QString b = await(loginDeviceId());
    static const QRegularExpression shape(QStringLiteral("^device_[A-Za-z0-9_-]{22}==$"));
    EXPECT_TRUE(shape.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(platform_.secureStore->writes(), 0);
}

TEST_F(DeviceIdentityTest, WithNoSecureRandomSourceTheLoginIdFailsLoudlyButDoesNotThrow)
{
    platform_.deviceInfo->setMachineIdentifierUnreadable();
    ScopedRandomSourceForTesting random([](int) { return QByteArray(); });
    // The login id's failure is an error in the leveled log, which the fixture's capture of Qt
    // messages does not see.
    test::LogCapture log;
    EXPECT_EQ(await(loginDeviceId()), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR 获取设备ID失败: ")));
}

}  // namespace
