// The registry of platform services and the fakes' stand-in for it.

#include "fakes/FakePlatform.h"
#include "platform/PlatformServices.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tamsora;
using tamsora::test::await;

namespace {

TEST(PlatformServicesTest, FakesAreRegisteredWhileTheyLiveAndWhatWasThereComesBack)
{
    const auto host = std::make_shared<fakes::FakeSecureStore>();
    PlatformServices::registerSecureStore(host);
    {
        fakes::FakePlatform platform;
        EXPECT_EQ(PlatformServices::secureStore(), platform.secureStore);
        EXPECT_EQ(PlatformServices::preferences(), platform.preferences);
        EXPECT_EQ(PlatformServices::deviceInfo(), platform.deviceInfo);
        EXPECT_EQ(PlatformServices::keychainStore(), platform.keychainStore);
        EXPECT_EQ(PlatformServices::localUserVerification(), platform.authenticator);
    }
    EXPECT_EQ(PlatformServices::secureStore(), host);
    EXPECT_EQ(PlatformServices::preferences(), nullptr);
    PlatformServices::registerSecureStore(nullptr);
}

TEST(PlatformServicesTest, AServiceHeldAcrossAnAwaitOutlivesItsReplacement)
{
    auto store = std::make_shared<fakes::FakeSecureStore>();
    store->setDelay(std::chrono::milliseconds(20));
    PlatformServices::registerSecureStore(store);
    const std::weak_ptr<fakes::FakeSecureStore> watch = store;
    store.reset();

    auto write = [](std::shared_ptr<SecureStore> held) -> QCoro::Task<StoreStatus> {
        co_return co_await held->write(QStringLiteral("token"), QStringLiteral("x"));
    }(PlatformServices::secureStore());
    PlatformServices::registerSecureStore(nullptr);  // replaced while the write waits
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(await(std::move(write)));
    EXPECT_TRUE(watch.expired());
}

TEST(PlatformServicesTest, FakeStoresFailOnRequestAndNeverLoseTheirEntries)
{
    fakes::FakePlatform platform;
    auto& prefs = *platform.preferences;
    ASSERT_TRUE(await(prefs.writeInt(QStringLiteral("app_theme_mode"), 2)));
    prefs.setEntry(QStringLiteral("session_timeout_option"), QStringLiteral("2"));
    EXPECT_TRUE(await(prefs.readInt(QStringLiteral("session_timeout_option"))).isFailed());
    prefs.setFailReads(true);
    EXPECT_TRUE(await(prefs.readInt(QStringLiteral("app_theme_mode"))).isFailed());
    prefs.setFailWrites(true);
    EXPECT_FALSE(await(prefs.remove(QStringLiteral("app_theme_mode"))));
    EXPECT_EQ(prefs.entry(QStringLiteral("app_theme_mode")), QVariant(2));

    auto& keychain = *platform.keychainStore;
    ASSERT_TRUE(await(keychain.write(QStringLiteral("biometric_aes_key_vault_1"), QStringLiteral("a2V5"))));
    keychain.setAvailable(false);
    EXPECT_FALSE(keychain.available());
    EXPECT_TRUE(await(keychain.read(QStringLiteral("biometric_aes_key_vault_1"))).isFailed());
    keychain.setAvailable(true);
    EXPECT_EQ(await(keychain.read(QStringLiteral("biometric_aes_key_vault_1"))).value(), QStringLiteral("a2V5"));
}

}  // namespace
