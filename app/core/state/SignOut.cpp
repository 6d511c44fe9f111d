#include "core/state/SignOut.h"

#include "core/state/AppContext.h"
#include "core/state/ItemCaches.h"
#include "core/state/SerialSecureStore.h"
#include "core/state/UserState.h"
#include "core/state/VaultListState.h"
#include "core/state/VaultLock.h"
#include "core/vault/VaultRecord.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/SecureStore.h"

namespace tamsora {

namespace {

// Without a vault list state the stored list and last vault go all the same.
QCoro::Task<void> forgetStoredVaults()
{
    const std::shared_ptr<SecureStore> store = serialised(PlatformServices::secureStore());
    if (!store)
        co_return;
    const StoreStatus cache = co_await store->remove(QString::fromLatin1(kVaultListCacheKey));
    if (!cache)
        logError(QStringLiteral("清除保险库缓存失败: ") + cache.error());
    const StoreStatus lastId = co_await store->remove(QString::fromLatin1(kLastVaultIdKey));
    if (!lastId)
        logError(QStringLiteral("清除上次登录的保险库 id 失败: ") + lastId.error());
}

}  // namespace

QCoro::Task<bool> signOut(AppContext* context)
{
    lockVault(context);
    // The next account sees nothing of this one's vaults: their cache files go too.
    QCoro::Task<void> removingCaches = removeItemCaches(std::nullopt);
    // Started, not awaited.
    if (context && context->userState)
        context->userState->clearUserSession();
    else
        logError(QStringLiteral("退出登录失败: 找不到用户状态"));
    if (context && context->vaultListState)
        context->vaultListState->forgetAccountVaults();
    else
        forgetStoredVaults();
    co_await std::move(removingCaches);
    co_return true;
}

QCoro::Task<void> logOutAndWait(AppContext* context)
{
    lockVault(context);
    QCoro::Task<void> removingCaches = removeItemCaches(std::nullopt);
    if (context && context->userState) {
        QCoro::Task<void> clearing = context->userState->clearUserSession();
        co_await std::move(clearing);
    } else {
        logError(QStringLiteral("退出登录失败: 找不到用户状态"));
    }
    if (context && context->vaultListState) {
        QCoro::Task<void> forgetting = context->vaultListState->forgetAccountVaults();
        co_await std::move(forgetting);
    } else {
        QCoro::Task<void> forgetting = forgetStoredVaults();
        co_await std::move(forgetting);
    }
    co_await std::move(removingCaches);
}

QCoro::Task<void> signOutFromSettings(AppContext* context, std::function<bool()> stillShown)
{
    QCoro::Task<bool> signingOut = signOut(context);
    co_await std::move(signingOut);
    if (stillShown && !stillShown())
        co_return;
    if (const auto navigator = appNavigatorKey().navigator()) {
        if (const auto failure = navigator->navigateAndClear(kLoginRoute))
            logError(QStringLiteral("返回登录页面失败: ") + *failure);
    } else {
        logError(QStringLiteral("返回登录页面失败: 没有可用的导航"));
    }
}

}  // namespace tamsora
