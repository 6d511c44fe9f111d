#include "core/state/VaultLock.h"

#include "core/clipboard/ClipboardClearState.h"
#include "core/state/AppContext.h"
#include "core/state/BridgeControl.h"
#include "core/vault/VaultRecord.h"
#include "platform/Log.h"

namespace tamsora {

bool lockVault(AppContext* context)
{
    OpenVault::clear();
    notifyBridgeVaultLocked();
    if (context && context->clearItemLists)
        context->clearItemLists();
    else
        logError(QStringLiteral("锁定保险库失败: 找不到项目列表状态"));
    if (context && context->clipboardClearState) {
        // Started, not awaited; the wipe logs its own failures.
        clearClipboardAsync(*context->clipboardClearState);
    }
    return true;
}

QCoro::Task<void> clearClipboardAsync(ClipboardClearState& state) { co_await state.clearClipboard(); }

}  // namespace tamsora
