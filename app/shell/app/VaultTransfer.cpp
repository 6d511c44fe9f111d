#include "shell/app/VaultTransfer.h"

#include <utility>

namespace tamsora {
namespace {
VaultTransferFlow& importFlow()
{
    static VaultTransferFlow flow;
    return flow;
}
VaultTransferFlow& exportFlow()
{
    static VaultTransferFlow flow;
    return flow;
}
bool start(const VaultTransferFlow& flow, QWidget* context)
{
    if (!flow)
        return false;
    flow(context);
    return true;
}
}  // namespace

void installImportFlow(VaultTransferFlow flow) { importFlow() = std::move(flow); }
void installExportFlow(VaultTransferFlow flow) { exportFlow() = std::move(flow); }
bool startImportFlow(QWidget* context) { return start(importFlow(), context); }
bool startExportFlow(QWidget* context) { return start(exportFlow(), context); }

}  // namespace tamsora
