#pragma once
// What the vault core needs of the browser-extension bridge: whether its loopback server
// runs, and a way to start it. The bridge installs its manager here at start-up; until then
// (and in tests that install nothing) no server runs and starting one does nothing.

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tamsora {

class BridgeControl {
public:
    virtual ~BridgeControl() = default;

    // The server's own started flag.
    virtual bool isServerRunning() const = 0;
    // Starts the server once; a second start only logs a warning. The reason it could not
    // start, or nullopt.
    virtual QCoro::Task<std::optional<QString>> startBridge() = 0;
    // The open vault was locked (by hand, by the auto-lock, by a 403 or at sign-out): what
    // the bridge handed out for it must not outlive it.
    virtual void vaultLocked() {}
};

void installBridgeControl(std::shared_ptr<BridgeControl> control);
std::shared_ptr<BridgeControl> bridgeControl();

// False while no bridge is installed.
bool isBridgeServerRunning();
// Starts the installed bridge; nullopt at once when none is installed.
QCoro::Task<std::optional<QString>> startBridge();
// Tells the installed bridge that the vault was locked; nothing when none is installed.
void notifyBridgeVaultLocked();

}  // namespace tamsora
