// The application library: the host programs link it and call its entry.
#include "account_ui/AccountRoutes.h"
#include "bridge/BridgeManager.h"
#include "shell/app/Routes.h"
#include "vault_ui/gate/VaultGateRoute.h"

namespace tamsora {
namespace {
void registerScreens()
{
    registerAccountRoutes();
    registerVaultGateRoute();
}
// The screens above the shell take their routes before the first screen is built. The
// registration itself waits until then: the route names are globals of other libraries,
// which need not have their values yet while this library loads.
[[maybe_unused]] const bool screensRegistered = (addScreenRegistrar(&registerScreens), true);
// The bridge is there before start-up first tries to start it (its server is made then).
[[maybe_unused]] const bool bridgeInstalled = (installBridge(), true);
}  // namespace

int applicationLibraryVersion() { return 1; }
}
