#include "core/state/CoreSessionHooks.h"

#include "core/state/AppContext.h"
#include "core/state/SignOut.h"
#include "core/state/UserState.h"
#include "core/state/VaultLock.h"

namespace tamsora {

namespace {

UserState* currentUserState()
{
    AppContext* context = appNavigatorKey().currentContext();
    return context ? context->userState : nullptr;
}

}  // namespace

bool CoreSessionHooks::hasNavigatorContext() const { return appNavigatorKey().currentContext() != nullptr; }

bool CoreSessionHooks::hasNavigator() const { return appNavigatorKey().navigator() != nullptr; }

bool CoreSessionHooks::isRestoring() const
{
    const UserState* user = currentUserState();
    return user && user->isRestoring();
}

QString CoreSessionHooks::accessToken() const
{
    const UserState* user = currentUserState();
    return user ? user->accessToken() : QString();
}

QCoro::Task<void> CoreSessionHooks::signOut() { co_await tamsora::signOut(appNavigatorKey().currentContext()); }

void CoreSessionHooks::lockVault() { tamsora::lockVault(appNavigatorKey().currentContext()); }

std::optional<QString> CoreSessionHooks::navigateAndClear(const QString& route)
{
    const std::shared_ptr<AppNavigator> navigator = appNavigatorKey().navigator();
    if (!navigator)
        return QStringLiteral("没有挂载的导航器");
    return navigator->navigateAndClear(route);
}

void installCoreSessionHooks()
{
    setSessionHooks(std::make_shared<CoreSessionHooks>());
    installApiInterceptors();
}

}  // namespace tamsora
