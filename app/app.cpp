// The application library: the host programs link it and call its entry.
#include "account_ui/AccountRoutes.h"
#include "account_ui/settings/SettingsSheet.h"
#include "bridge/BridgeManager.h"
#include "shell/app/Routes.h"
#include "shell/app/VaultTransfer.h"
#include "transfer/export/VaultExport.h"
#include "transfer/flow/ImportFlow.h"
#include "vault_ui/gate/VaultGateRoute.h"
#include "vault_ui/workspace/VaultWorkspace.h"

namespace tamsora {
namespace {
void registerScreens()
{
    registerAccountRoutes();
    registerVaultGateRoute();
    // The workspace's "设置" opens the sheet of the settings screens.
    setSettingsSheetOpener([](QWidget* context) { SettingsSheet::openOver(context); });
}
// The settings' vault page starts these; each runs on its own until it ends. The hooks are
// function-local objects of the shell, so they may be set while this library loads.
void installTransferFlows()
{
    installImportFlow([](QWidget* context) { importFromOtherManager(context); });
    installExportFlow([](QWidget* context) { exportVault(context); });
}
// The screens above the shell take their routes before the first screen is built. The
// registration itself waits until then: the route names are globals of other libraries,
// which need not have their values yet while this library loads.
[[maybe_unused]] const bool screensRegistered = (addScreenRegistrar(&registerScreens), true);
[[maybe_unused]] const bool transferFlowsInstalled = (installTransferFlows(), true);
// The bridge is there before start-up first tries to start it (its server is made then).
[[maybe_unused]] const bool bridgeInstalled = (installBridge(), true);
}  // namespace

int applicationLibraryVersion() { return 1; }
}
