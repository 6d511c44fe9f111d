// The Linux host program `tamsora`: creates the QApplication and the hidden main window,
// registers the platform services, runs the application library's entry and the event loop.
#include "app.h"
#include "platform/DeviceAuthenticator.h"
#include "platform/DeviceInfo.h"
#include "platform/KeychainSecureStore.h"
#include "platform/KeychainStore.h"
#include "shell/app/HostProgram.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Tray.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

using namespace tamsora;

namespace {

int signalSockets[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C) end the program the way the tray's
// exit does, so that the bridge stops and a pending clipboard wipe runs. The handler only
// writes a byte; the event loop does the rest.
void exitOnTerminationSignals(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalSockets[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalSockets[0], &byte, 1);
        exitApplication();
        // Before start-up has put up the window, or once it is gone, there is nothing to
        // destroy: end the loop directly.
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!displayAvailable()) {
        std::fputs("tamsora: 没有可用的显示 (DISPLAY 或 WAYLAND_DISPLAY 未设置)\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    prepareApplication(app);
    registerScreens();
    loadConfiguration(QApplication::arguments());

    auto* window = new MainWindow;
    registerPlatformServices(window, {.secureStore = std::make_shared<KeychainSecureStore>(),
                                      .localUserVerification = std::make_shared<UnavailableDeviceAuthenticator>(),
                                      .deviceInfo = createSystemDeviceInfo(),
                                      .keychainStore = createSystemKeychainStore()});

    exitOnTerminationSignals(app);
    const int code = runApplication(app, window);
    releasePlatformServices();
    return code;
}
