#include "shell/app/HostProgram.h"

#include "core/config/ConfigCheck.h"
#include "platform/AppConfig.h"
#include "platform/DeviceAuthenticator.h"
#include "platform/DeviceInfo.h"
#include "platform/KeychainStore.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/PreferencesStore.h"
#include "platform/SecureStore.h"
#include "platform/WindowManager.h"
#include "shell/app/MainWindow.h"
#include "shell/app/SingleInstance.h"
#include "shell/app/StartApp.h"
#include "shell/platform/QtFileDialogs.h"
#include "shell/platform/QtScreenInfo.h"
#include "shell/platform/QtTrayService.h"
#include "shell/platform/QtUrlOpener.h"
#include "shell/platform/QtWindowManager.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace tamsora {

bool displayAvailable()
{
#if defined(Q_OS_LINUX)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

void prepareApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Tamsora"));
    QApplication::setOrganizationName(QStringLiteral("Tamsora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tamsora"));
    QApplication::setQuitOnLastWindowClosed(false);
    Q_UNUSED(app);
}

void registerPlatformServices(MainWindow* window, HostOwnServices own)
{
    QPointer<MainWindow> windowRef(window);
    // The seven platform services, in this order, then the stores the core uses besides.
    PlatformServices::registerFileDialogs(std::make_shared<QtFileDialogs>([windowRef] { return windowRef.data(); }));
    PlatformServices::registerSecureStore(std::move(own.secureStore));
    PlatformServices::registerLocalUserVerification(std::move(own.localUserVerification));
    PlatformServices::registerScreenInfo(std::make_shared<QtScreenInfo>());
    PlatformServices::registerTray(std::make_shared<QtTrayService>());
    PlatformServices::registerUrlOpener(std::make_shared<QtUrlOpener>());
    PlatformServices::registerWindowManager(std::make_shared<QtWindowManager>(window));
    PlatformServices::registerPreferences(std::make_shared<SettingsPreferencesStore>());
    PlatformServices::registerDeviceInfo(std::move(own.deviceInfo));
    PlatformServices::registerKeychainStore(std::move(own.keychainStore));
}

void releasePlatformServices() { PlatformServices::replaceAll({}); }

void loadConfiguration(const QStringList& arguments)
{
    const QString path = AppConfig::locate(arguments);
    if (auto config = AppConfig::fromFile(path))
        setAppConfig(std::move(*config));
    else
        logWarning(QStringLiteral("没有可用的配置，服务地址和密钥为空"));
    reportConfigurationProblems(appConfig());
}

int runApplication(QApplication& app, MainWindow* window)
{
    SingleInstance instance;
    QPointer<MainWindow> guard(window);
    // Destroying the window (the tray's exit) ends the program.
    QObject::connect(window, &QObject::destroyed, &app, [] { QCoreApplication::exit(0); });

    auto entry = [&instance, guard]() -> QCoro::Task<void> {
        const EntryOutcome outcome = co_await appMain(*guard, instance);
        if (outcome == EntryOutcome::handedOver) {
            QCoreApplication::exit(0);
            co_return;
        }
        if (!guard)
            co_return;
        if (const auto windows = PlatformServices::windowManager())
            windows->show();
        else
            guard->show();
    };
    QTimer::singleShot(0, &app, [&entry] { entry(); });
    const int code = app.exec();
    delete guard.data();
    return code;
}

}  // namespace tamsora
