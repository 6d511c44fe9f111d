#include "account_ui/AccountRoutes.h"

#include "account_ui/HuaweiLogin.h"
#include "account_ui/LoginPage.h"
#include "account_ui/SmsPasswordPages.h"
#include "account_ui/WeChatLogin.h"
#include "shell/app/Routes.h"

namespace tamsora {

void registerAccountRoutes()
{
    // Spelled out: this runs while the library loads, perhaps before the route name constants
    // of other files are made.
    registerRouteBuilder(QStringLiteral("/login"), [] { return new LoginPage; });
    registerRouteBuilder(QStringLiteral("/register"), [] { return new RegisterPage; });
    registerRouteBuilder(QStringLiteral("/reset-password"), [] { return new ResetPasswordPage; });
    registerRouteBuilder(QStringLiteral("/huawei-login"), [] { return new HuaweiLoginPage; });
    // Nothing links to it.
    registerRouteBuilder(QStringLiteral("/wechat-login"), [] { return new WeChatLoginEntry; });
    // The start gate's sign-in: the Huawei sign-in on HarmonyOS, "/login" elsewhere.
    registerSignInEntryBuilder(&loginEntry);
}

}  // namespace tamsora
