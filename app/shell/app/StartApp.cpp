#include "shell/app/StartApp.h"

#include "core/state/BridgeControl.h"
#include "core/state/CoreSessionHooks.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/TrayService.h"
#include "platform/WindowManager.h"
#include "shell/app/AppRoot.h"
#include "shell/app/Diagnostics.h"
#include "shell/app/MainWindow.h"
#include "shell/app/SingleInstance.h"
#include "shell/app/Tray.h"

#include <QObject>

#include <exception>

namespace tamsora {

namespace {

QPointer<AppRoot>& rootHolder()
{
    static QPointer<AppRoot> root;
    return root;
}

QList<TrayMenuItem>& menuHolder()
{
    static QList<TrayMenuItem> menu;
    return menu;
}

// Starts the bridge; a failure is printed and start-up goes on without it.
QCoro::Task<void> startBridgeForStartUp()
{
    std::optional<QString> failure;
    try {
        failure = co_await startBridge();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure)
        printDiagnostic(QStringLiteral("HTTP 服务初始化失败: ") + *failure);
}

}  // namespace

AppRoot* runningAppRoot() { return rootHolder(); }

const QList<TrayMenuItem>& trayMenu() { return menuHolder(); }

QCoro::Task<EntryOutcome> appMain(MainWindow& window, SingleInstance& instance)
{
    // The toolkit is up once the host made its QApplication; the window service next.
    if (const auto windows = PlatformServices::windowManager())
        windows->ensureInitialized();
    if (instance.isFirstInstance()) {
        co_await startApp(window, &instance);
        co_return EntryOutcome::running;
    }
    if (const auto failure = co_await instance.requestFocus())
        printDiagnostic(QStringLiteral("调起现有实例失败: ") + *failure);
    co_return EntryOutcome::handedOver;
}

QCoro::Task<void> startApp(MainWindow& window, SingleInstance* instance)
{
    QPointer<MainWindow> guard(&window);
    co_await startBridgeForStartUp();
    if (!guard)
        co_return;

    const auto windows = PlatformServices::windowManager();
    const auto tray = PlatformServices::tray();
    if (windows)
        windows->ensureInitialized();
    if (tray) {
        initShellResources();
        tray->setIcon(trayIconPath());
        tray->setToolTip(kTrayToolTip);
        menuHolder() = makeTrayMenu(*tray);
        tray->setContextMenu(menuHolder());
    }
    if (windows)
        windows->setPreventClose(true);
    if (tray)
        tray->addListener(std::make_shared<TrayEventHandler>(menuHolder()));
    if (windows)
        windows->addListener(std::make_shared<WindowEventHandler>());
    if (instance)
        QObject::connect(instance, &SingleInstance::focusRequested, &window, [] {
            logInfo(QStringLiteral("另一次启动请求显示窗口"));
            showAndFocusWindow();
        });

    // The service calls of the state objects carry the session from their first request on.
    installCoreSessionHooks();
    auto* root = new AppRoot;
    rootHolder() = root;
    window.setContent(root);
}

}  // namespace tamsora
