#include "core/state/BridgeControl.h"

namespace tamsora {

namespace {

std::shared_ptr<BridgeControl>& installed()
{
    static std::shared_ptr<BridgeControl> control;
    return control;
}

}  // namespace

void installBridgeControl(std::shared_ptr<BridgeControl> control) { installed() = std::move(control); }

std::shared_ptr<BridgeControl> bridgeControl() { return installed(); }

bool isBridgeServerRunning()
{
    const auto control = installed();
    return control && control->isServerRunning();
}

QCoro::Task<std::optional<QString>> startBridge()
{
    // Kept across the wait, so that a replacement meanwhile cannot free it.
    const auto control = installed();
    if (!control)
        co_return std::nullopt;
    co_return co_await control->startBridge();
}

void notifyBridgeVaultLocked()
{
    if (const auto control = installed())
        control->vaultLocked();
}

}  // namespace tamsora
