#pragma once
// The import and export flows live above the shell, beside the settings that start them: the
// settings' vault page starts them through these hooks, which the application library sets
// when it loads. Until a flow is installed, starting it does nothing and says so.

#include <functional>

class QWidget;

namespace tamsora {

// Starts a flow over a screen of the open vault; the flow runs on its own from there.
using VaultTransferFlow = std::function<void(QWidget* context)>;

void installImportFlow(VaultTransferFlow flow);
void installExportFlow(VaultTransferFlow flow);
// Each returns whether a flow was installed and started.
bool startImportFlow(QWidget* context);
bool startExportFlow(QWidget* context);

}  // namespace tamsora
