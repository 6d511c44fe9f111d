// The application library: the host programs link it and call its entry.
#include "app.h"

#include "account_ui/AccountRoutes.h"
#include "account_ui/settings/SettingsSheet.h"
#include "bridge/BridgeManager.h"
#include "shell/app/VaultTransfer.h"
#include "transfer/export/VaultExport.h"
#include "transfer/flow/ImportFlow.h"
#include "vault_ui/gate/VaultGateRoute.h"
#include "vault_ui/workspace/VaultWorkspace.h"

namespace tamsora {

void registerScreens()
{
    registerAccountRoutes();
    registerVaultGateRoute();
    // The workspace's "设置" opens the sheet of the settings screens.
    setSettingsSheetOpener([](QWidget* context) { SettingsSheet::openOver(context); });
    // The settings' vault page starts these; each runs on its own until it ends.
    installImportFlow([](QWidget* context) { importFromOtherManager(context); });
    installExportFlow([](QWidget* context) { exportVault(context); });
    // The bridge is there before start-up first tries to start it (its server is made then).
    installBridge();
}

}  // namespace tamsora
