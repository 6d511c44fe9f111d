#pragma once
// Ending the user's session: the settings' sign-out entry and the handling of a 401 reply.

#include <qcoro/qcorotask.h>

#include <functional>

namespace tamsora {

struct AppContext;

// Locks the vault (lockVault), then starts, without waiting for them, the clearing of the
// stored user session and the forgetting of the account's vault list (cache and last opened
// vault included), so that the next account sees nothing of this one, and removes the item
// cache files of every vault. Always true; when it completes the vault is locked and the
// cache files are gone, while the user session may still be on its way out.
QCoro::Task<bool> signOut(AppContext* context);

// The vault gate's "退出登录" once the user confirmed it: the same steps, but it completes
// only when the stored session, the account's vault list and the item cache files are gone,
// so that the sign-in page that follows (and the next start of the program) finds nothing
// of this account.
// The vault is locked too: one the browser extension opened in the meantime must not
// outlive the session of its account.
QCoro::Task<void> logOutAndWait(AppContext* context);

// The settings' "注销退出": signOut, then, unless `stillShown` answers false, the sign-in
// page as the only route (the settings sheet, the workspace and every other route go). No
// question and no message.
QCoro::Task<void> signOutFromSettings(AppContext* context, std::function<bool()> stillShown = {});

}  // namespace tamsora
