#pragma once
// The process-wide owner of the loopback bridge, installed for the vault core (its start,
// its running flag, the lock that ends its tokens) and for the shell (the stop at exit)
// when the application library loads. Its server is made at the first start, from the
// configuration, and kept for the process: the origin sets and open prompts outlive a stop.

#include "bridge/LocalBridgeServer.h"
#include "core/state/BridgeControl.h"

#include <functional>
#include <memory>

namespace tamsora {

class BridgeManager final : public BridgeControl {
public:
    using OptionsSource = std::function<std::optional<BridgeOptions>(QString* error)>;

    // Without a source the options come from the configuration, and new origins are asked
    // about in the program's window.
    explicit BridgeManager(OptionsSource source = {});
    ~BridgeManager() override;

    bool isServerRunning() const override;
    QCoro::Task<std::optional<QString>> startBridge() override;
    void vaultLocked() override;
    // Never fails; a second stop does nothing.
    void stopBridge();

    LocalBridgeServer* server() const { return server_.get(); }

private:
    OptionsSource source_;
    std::unique_ptr<LocalBridgeServer> server_;
    bool started_ = false;
};

// Installs one BridgeManager as the process's bridge.
void installBridge();

}  // namespace tamsora
