#include "shell/app/Tray.h"

#include "platform/PlatformServices.h"
#include "shell/app/BridgeLifecycle.h"
#include "shell/app/Diagnostics.h"

namespace tamsora {

QList<TrayMenuItem> makeTrayMenu(TrayService& tray)
{
    QList<TrayMenuItem> menu;
    menu << TrayMenuItem{tray.nextMenuItemId(), kShowWindowKey, TrayMenuItemType::normal, QStringLiteral("显示主窗体"),
                         false};
    menu << TrayMenuItem{tray.nextMenuItemId(), QString(), TrayMenuItemType::separator, QString(), true};
    menu << TrayMenuItem{tray.nextMenuItemId(), kExitAppKey, TrayMenuItemType::normal, QStringLiteral("退出"), false};
    return menu;
}

QString trayIconPath() { return QStringLiteral(":/tamsora/images/app_icon.png"); }

void showAndFocusWindow()
{
    const auto window = PlatformServices::windowManager();
    if (!window)
        return;
    window->show();
    window->focus();
}

void exitApplication()
{
    if (const auto failure = stopBridge())
        printDiagnostic(QStringLiteral("停止 HTTP 服务失败: ") + *failure);
    if (const auto tray = PlatformServices::tray())
        tray->removeIcon();
    if (const auto window = PlatformServices::windowManager())
        window->destroy();
}

void onTrayMenuItem(const TrayMenuItem& item)
{
    if (item.key == kShowWindowKey)
        showAndFocusWindow();
    else if (item.key == kExitAppKey)
        exitApplication();
}

void hideOnClose()
{
    const auto tray = PlatformServices::tray();
    if (!tray || !tray->isAvailable()) {
        exitApplication();
        return;
    }
    if (const auto window = PlatformServices::windowManager())
        window->hide();
}

void TrayEventHandler::onTrayIconMouseEvent(TrayMouseEvent event)
{
    switch (event) {
    case TrayMouseEvent::leftButtonDown:
        showAndFocusWindow();
        break;
    case TrayMouseEvent::rightButtonDown:
        if (const auto tray = PlatformServices::tray())
            tray->popUpContextMenu(false);
        break;
    case TrayMouseEvent::leftButtonUp:
    case TrayMouseEvent::rightButtonUp:
        break;
    }
}

void TrayEventHandler::onTrayMenuItemClick(int id)
{
    for (const TrayMenuItem& item : menu_) {
        if (item.id == id) {
            onTrayMenuItem(item);
            return;
        }
    }
}

void WindowEventHandler::onWindowEvent(WindowEvent event)
{
    if (event == WindowEvent::close)
        hideOnClose();
}

}  // namespace tamsora
