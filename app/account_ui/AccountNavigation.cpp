#include "account_ui/AccountNavigation.h"

#include "core/state/AppContext.h"
#include "core/state/UserState.h"
#include "platform/Log.h"
#include "shell/app/Navigator.h"

namespace tamsora {

namespace {

QCoro::Task<StoreStatus> noUserState() { co_return StoreStatus::failed(QStringLiteral("找不到用户状态")); }

}  // namespace

void openAccountRoute(const QString& route)
{
    std::optional<QString> problem;
    if (const std::shared_ptr<RouteNavigator> shell = shellNavigator()) {
        problem = route == kVaultRoute ? shell->navigateAndClear(route) : shell->replaceNamed(route);
    } else if (const std::shared_ptr<AppNavigator> navigator = appNavigatorKey().navigator()) {
        problem = navigator->navigateAndClear(route);
    } else {
        problem = QStringLiteral("没有可用的导航");
    }
    if (problem)
        logError(QStringLiteral("打开页面失败: ") + *problem);
}

void openRouteWith(const RouteOpener& opener, const QString& route)
{
    if (opener)
        opener(route);
    else
        openAccountRoute(route);
}

SessionStore currentSessionStore()
{
    AppContext* context = appNavigatorKey().currentContext();
    UserState* userState = context ? context->userState : nullptr;
    if (userState)
        return [userState](QString token) { return userState->saveLoginSession(std::move(token)); };
    return [](QString) { return noUserState(); };
}

}  // namespace tamsora
