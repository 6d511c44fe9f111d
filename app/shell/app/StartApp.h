#pragma once
// The entry of the application library. The first instance sets up everything that lives
// outside the screens (the bridge, the window service, the tray icon with its tooltip and
// menu, close-to-tray, the tray and window listeners) and then the root of the UI with the
// shared state objects; a later instance asks the running one to bring its window to the
// front and ends.

#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace tamsora {

class AppRoot;
class MainWindow;
class SingleInstance;
struct TrayMenuItem;

enum class EntryOutcome {
    running,  // the first instance: start-up is done and the program runs
    handedOver,  // a later instance: the running one was asked to come to the front; end with 0
};

// The library's entry: the host runs it once its window and services exist.
QCoro::Task<EntryOutcome> appMain(MainWindow& window, SingleInstance& instance);

// Start-up of the first instance. `instance` (may be null) routes its focus requests to the
// window.
QCoro::Task<void> startApp(MainWindow& window, SingleInstance* instance);

// The root of the running UI, null before start-up and after the window is gone.
AppRoot* runningAppRoot();
// The tray menu that start-up set.
const QList<TrayMenuItem>& trayMenu();

}  // namespace tamsora
