#pragma once
// The steps that both host programs (Linux and Windows) take around their own: preparing the
// QApplication, reading the configuration, registering the platform services, and running
// the application library's entry and the event loop until the window is destroyed.

#include <QStringList>

#include <memory>

class QApplication;

namespace tamsora {

class DeviceAuthenticator;
class DeviceInfo;
class KeychainStore;
class MainWindow;
class SecureStore;

// Whether a display can be opened (a display server, or a chosen Qt platform plugin).
bool displayAvailable();

// Application names (they pick the preferences' place), and no quitting when the last
// window closes: closing the window only hides it.
void prepareApplication(QApplication& app);

// Reads the configuration file that --config, TAMSORA_CONFIG or the user config folder names
// and makes it the program's configuration; a missing or broken file is logged and leaves
// the configuration empty.
void loadConfiguration(const QStringList& arguments);

// The platform services each host program makes for its own system.
struct HostOwnServices {
    std::shared_ptr<SecureStore> secureStore;
    std::shared_ptr<DeviceAuthenticator> localUserVerification;
    std::shared_ptr<DeviceInfo> deviceInfo;
    std::shared_ptr<KeychainStore> keychainStore;
};

// Registers the host's own services together with the ones Qt gives every system: file
// dialogs over the window (none once it is gone), screens, tray, URL opener, the window
// manager of `window`, and preferences in QSettings.
void registerPlatformServices(MainWindow* window, HostOwnServices own);
// Drops every service while the application still exists (the tray icon leaves the tray).
void releasePlatformServices();

// Runs the entry on the event loop, then the loop itself. Shows the window once start-up is
// done; a later instance ends at once. Ends with 0 when the window is destroyed.
int runApplication(QApplication& app, MainWindow* window);

}  // namespace tamsora
