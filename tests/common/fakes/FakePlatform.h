#pragma once
// Registers a fresh fake for each platform service while it lives and puts back what was
// registered before when it ends. The UI services, which the shell defines, stay as they
// were.
//
//     tamsora::fakes::FakePlatform platform;
//     platform.secureStore->setFailWrites(true);

#include "fakes/FakeDeviceAuthenticator.h"
#include "fakes/FakeDeviceInfo.h"
#include "fakes/FakeKeychainStore.h"
#include "fakes/FakePreferencesStore.h"
#include "fakes/FakeSecureStore.h"
#include "platform/PlatformServices.h"

#include <memory>

namespace tamsora::fakes {

class FakePlatform {
public:
    FakePlatform() : previous_(PlatformServices::current())
    {
        PlatformServiceSet set = previous_;
        set.secureStore = secureStore;
        set.keychainStore = keychainStore;
        set.preferences = preferences;
        set.deviceInfo = deviceInfo;
        set.localUserVerification = authenticator;
        PlatformServices::replaceAll(std::move(set));
    }
    ~FakePlatform() { PlatformServices::replaceAll(std::move(previous_)); }
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    const std::shared_ptr<FakeSecureStore> secureStore = std::make_shared<FakeSecureStore>();
    const std::shared_ptr<FakeKeychainStore> keychainStore = std::make_shared<FakeKeychainStore>();
    const std::shared_ptr<FakePreferencesStore> preferences = std::make_shared<FakePreferencesStore>();
    const std::shared_ptr<FakeDeviceInfo> deviceInfo = std::make_shared<FakeDeviceInfo>();
    const std::shared_ptr<FakeDeviceAuthenticator> authenticator = std::make_shared<FakeDeviceAuthenticator>();

private:
    PlatformServiceSet previous_;
};

}  // namespace tamsora::fakes
