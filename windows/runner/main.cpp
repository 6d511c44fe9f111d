// The Windows host program TamsoraWindows: the process set-up (debugger check, the parent's
// console, COM), the QApplication and the hidden main window with a title bar that follows
// the user's app theme, the platform services, start at logon through `reg`, then the
// application library's entry and the event loop. Ends with 0 when the window is destroyed,
// 1 when it cannot start.
#include "CommandLine.h"
#include "ProcessSetup.h"
#include "RegCommand.h"
#include "TitleBarTheme.h"

#include "app.h"
#include "platform/DeviceAuthenticator.h"
#include "platform/DeviceInfo.h"
#include "platform/KeychainSecureStore.h"
#include "platform/KeychainStore.h"
#include "shell/app/AutoStart.h"
#include "shell/app/HostProgram.h"
#include "shell/app/MainWindow.h"
#include "shell/app/SystemBrightness.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <windows.h>

#include <cwchar>
#include <memory>

using namespace tamsora;

namespace {

AutoStartOutcome outcomeOf(const win32::CommandResult& result)
{
    if (!result.started)
        return AutoStartOutcome::notRun(QString::fromStdString(result.launchError));
    if (result.exitCode != 0)
        return AutoStartOutcome::failure(QString::fromStdString(result.errorOutput));
    return AutoStartOutcome::ok();
}

// Start at logon: the "Tamsora" value under the current user's Run key, written and removed
// with `reg`, off the event loop.
class RunValueRegistrar final : public AutoStartRegistrar {
public:
    QString systemName() const override { return QStringLiteral("Windows"); }
    QCoro::Task<AutoStartOutcome> enable() override
    {
        const std::wstring program = win32::runningProgramPath();
        if (program.empty())
            co_return AutoStartOutcome::notRun(QStringLiteral("找不到程序文件"));
        // Named before the co_await (see the coroutine traps in api/ApiCallTask.h).
        QFuture<win32::CommandResult> running =
            QtConcurrent::run([program] { return win32::registerRunValue(program); });
        const win32::CommandResult result = co_await running;
        co_return outcomeOf(result);
    }
    QCoro::Task<AutoStartOutcome> disable() override
    {
        QFuture<win32::CommandResult> running = QtConcurrent::run([] { return win32::unregisterRunValue(); });
        const win32::CommandResult result = co_await running;
        co_return outcomeOf(result);
    }
};

// The user's app theme ("AppsUseLightTheme"), read again whenever Windows says it changed.
class AppsThemeBrightness final : public SystemBrightnessSource {
public:
    AppsThemeBrightness() { refresh(); }
    ThemeBrightness brightness() const override { return brightness_; }
    void refresh()
    {
        const auto dark = win32::titleBarIsDark(win32::readAppsUseLightTheme());
        const ThemeBrightness now = dark.value_or(false) ? ThemeBrightness::dark : ThemeBrightness::light;
        if (now == brightness_)
            return;
        brightness_ = now;
        emit changed();
    }

private:
    ThemeBrightness brightness_ = ThemeBrightness::light;
};

QPointer<AppsThemeBrightness>& brightnessSource()
{
    static QPointer<AppsThemeBrightness> source;
    return source;
}

// Follows switches of the app theme: the title bar of the window and the system brightness.
class ThemeChangeFilter final : public QAbstractNativeEventFilter {
public:
    explicit ThemeChangeFilter(QWidget* window) : window_(window) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        Q_UNUSED(eventType);
        Q_UNUSED(result);
        const MSG* msg = static_cast<const MSG*>(message);
        const bool themeChanged =
            msg->message == WM_DWMCOLORIZATIONCOLORCHANGED
            || (msg->message == WM_SETTINGCHANGE && msg->lParam
                && std::wcscmp(reinterpret_cast<const wchar_t*>(msg->lParam), L"ImmersiveColorSet") == 0);
        if (themeChanged && window_ && msg->hwnd == reinterpret_cast<HWND>(window_->winId())) {
            win32::updateTitleBarTheme(msg->hwnd);
            if (brightnessSource())
                brightnessSource()->refresh();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (win32::debuggerAttached())
        return 1;
    win32::attachParentConsole();
    const win32::ComApartment com;

    QApplication app(argc, argv);
    prepareApplication(app);
    registerScreens();
    QStringList arguments{QApplication::applicationFilePath()};
    for (const std::string& a : win32::commandLineArguments())
        arguments << QString::fromStdString(a);
    loadConfiguration(arguments);

    auto* window = new MainWindow;
    if (!window->winId()) {
        delete window;
        return 1;
    }
    win32::updateTitleBarTheme(reinterpret_cast<HWND>(window->winId()));
    registerPlatformServices(window, {.secureStore = std::make_shared<KeychainSecureStore>(),
                                      .localUserVerification = std::make_shared<UnavailableDeviceAuthenticator>(),
                                      .deviceInfo = createSystemDeviceInfo(),
                                      .keychainStore = createSystemKeychainStore()});

    setAutoStartRegistrar(std::make_shared<RunValueRegistrar>());
    setSystemBrightnessFactory([]() -> std::unique_ptr<SystemBrightnessSource> {
        auto source = std::make_unique<AppsThemeBrightness>();
        brightnessSource() = source.get();
        return source;
    });
    ThemeChangeFilter themeFilter(window);
    app.installNativeEventFilter(&themeFilter);

    const int code = runApplication(app, window);
    app.removeNativeEventFilter(&themeFilter);
    releasePlatformServices();
    return code;
}
