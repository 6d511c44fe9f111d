#include "platform/PlatformServices.h"

#include "platform/DeviceAuthenticator.h"
#include "platform/DeviceInfo.h"
#include "platform/FileDialogs.h"
#include "platform/KeychainStore.h"
#include "platform/PreferencesStore.h"
#include "platform/ScreenInfo.h"
#include "platform/SecureStore.h"
#include "platform/TrayService.h"
#include "platform/UrlOpener.h"
#include "platform/WindowManager.h"

#include <mutex>
#include <utility>

namespace tamsora {

namespace {

std::mutex registryMutex;

PlatformServiceSet& registry()
{
    // Never destroyed: services may still be asked for from static destructors.
    static auto* services = new PlatformServiceSet;
    return *services;
}

template <typename T>
std::shared_ptr<T> get(std::shared_ptr<T> PlatformServiceSet::*slot)
{
    std::lock_guard lock(registryMutex);
    return registry().*slot;
}

template <typename T>
void put(std::shared_ptr<T> PlatformServiceSet::*slot, std::shared_ptr<T> service)
{
    std::shared_ptr<T> previous;
    {
        std::lock_guard lock(registryMutex);
        previous = std::exchange(registry().*slot, std::move(service));
    }
    // `previous` is released here, outside the lock.
}

}  // namespace

std::shared_ptr<WindowManager> PlatformServices::windowManager() { return get(&PlatformServiceSet::windowManager); }
std::shared_ptr<TrayService> PlatformServices::tray() { return get(&PlatformServiceSet::tray); }
std::shared_ptr<SecureStore> PlatformServices::secureStore() { return get(&PlatformServiceSet::secureStore); }
std::shared_ptr<DeviceAuthenticator> PlatformServices::localUserVerification()
{
    return get(&PlatformServiceSet::localUserVerification);
}
std::shared_ptr<UrlOpener> PlatformServices::urlOpener() { return get(&PlatformServiceSet::urlOpener); }
std::shared_ptr<FileDialogs> PlatformServices::fileDialogs() { return get(&PlatformServiceSet::fileDialogs); }
std::shared_ptr<ScreenInfo> PlatformServices::screenInfo() { return get(&PlatformServiceSet::screenInfo); }
std::shared_ptr<PreferencesStore> PlatformServices::preferences() { return get(&PlatformServiceSet::preferences); }
std::shared_ptr<DeviceInfo> PlatformServices::deviceInfo() { return get(&PlatformServiceSet::deviceInfo); }
std::shared_ptr<KeychainStore> PlatformServices::keychainStore() { return get(&PlatformServiceSet::keychainStore); }

void PlatformServices::registerWindowManager(std::shared_ptr<WindowManager> s)
{
    put(&PlatformServiceSet::windowManager, std::move(s));
}
void PlatformServices::registerTray(std::shared_ptr<TrayService> s) { put(&PlatformServiceSet::tray, std::move(s)); }
void PlatformServices::registerSecureStore(std::shared_ptr<SecureStore> s)
{
    put(&PlatformServiceSet::secureStore, std::move(s));
}
void PlatformServices::registerLocalUserVerification(std::shared_ptr<DeviceAuthenticator> s)
{
    put(&PlatformServiceSet::localUserVerification, std::move(s));
}
void PlatformServices::registerUrlOpener(std::shared_ptr<UrlOpener> s)
{
    put(&PlatformServiceSet::urlOpener, std::move(s));
}
void PlatformServices::registerFileDialogs(std::shared_ptr<FileDialogs> s)
{
    put(&PlatformServiceSet::fileDialogs, std::move(s));
}
void PlatformServices::registerScreenInfo(std::shared_ptr<ScreenInfo> s)
{
    put(&PlatformServiceSet::screenInfo, std::move(s));
}
void PlatformServices::registerPreferences(std::shared_ptr<PreferencesStore> s)
{
    put(&PlatformServiceSet::preferences, std::move(s));
}
void PlatformServices::registerDeviceInfo(std::shared_ptr<DeviceInfo> s)
{
    put(&PlatformServiceSet::deviceInfo, std::move(s));
}
void PlatformServices::registerKeychainStore(std::shared_ptr<KeychainStore> s)
{
    put(&PlatformServiceSet::keychainStore, std::move(s));
}

PlatformServiceSet PlatformServices::current()
{
    std::lock_guard lock(registryMutex);
    return registry();
}

void PlatformServices::replaceAll(PlatformServiceSet services)
{
    {
        std::lock_guard lock(registryMutex);
        std::swap(registry(), services);
    }
    // The previous set is released here, outside the lock.
}

}  // namespace tamsora
