#pragma once
// Locking the open vault: by hand, by the auto-lock, by a 403 reply, by leaving the vault in
// the settings and at sign-out.

#include <qcoro/qcorotask.h>

namespace tamsora {

struct AppContext;
class ClipboardClearState;

// Forgets the open vault (its record, key and session id together), tells the bridge (which
// forgets the tokens it issued), empties the item and tag lists of the context's item list
// state without notifying, and starts the clipboard wipe without waiting for it. The stored session of the vault stays, so the next unlock
// of the same vault reuses it. Does not navigate: each caller replaces the route stack
// itself. A context without an item list state is logged; the vault is locked all the same.
// Always true.
bool lockVault(AppContext* context);

// Completes when the state's clipboard wipe has finished.
QCoro::Task<void> clearClipboardAsync(ClipboardClearState& state);

}  // namespace tamsora
