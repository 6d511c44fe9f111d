#include "shell/app/HostProgram.h"

#include "core/config/ConfigCheck.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/WindowManager.h"
#include "shell/app/MainWindow.h"
#include "shell/app/SingleInstance.h"
#include "shell/app/StartApp.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace tamsora {

bool displayAvailable()
{
#if defined(Q_OS_LINUX)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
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
