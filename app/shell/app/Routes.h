#pragma once
// The named routes of the application. Each builder ignores arguments and makes a fresh
// screen; the navigator owns what it makes. "/design" is reached by name only.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace tamsora {

using ScreenBuilder = std::function<QWidget*()>;

struct AppRoute {
    QString name;
    ScreenBuilder build;
};

inline const QString kLoginRouteName = QStringLiteral("/login");
inline const QString kRegisterRouteName = QStringLiteral("/register");
inline const QString kResetPasswordRouteName = QStringLiteral("/reset-password");
inline const QString kHuaweiLoginRouteName = QStringLiteral("/huawei-login");
inline const QString kWechatLoginRouteName = QStringLiteral("/wechat-login");
inline const QString kVaultRouteName = QStringLiteral("/vault");
inline const QString kDesignRouteName = QStringLiteral("/design");

// "/login", "/vault", "/design", "/register", "/reset-password", "/huawei-login",
// "/wechat-login".
const QList<AppRoute>& appRoutes();
// The builder of a named route, or an empty one for a name the table does not hold.
ScreenBuilder routeBuilder(const QString& name);
// Screen libraries above the shell put their screen in place of a route's placeholder (the
// application library's registerScreens() does this once, before the first screen is built).
void registerRouteBuilder(const QString& name, ScreenBuilder build);

// The sign-in screen the start gate shows without a stored session: the one a screen library
// registers (the platform's sign-in page), else the "/login" route's.
void registerSignInEntryBuilder(ScreenBuilder build);
ScreenBuilder signInEntryBuilder();

// The screen of an open vault, which a successful unlock (and a re-login after a lost
// session) puts on top. It is not a named route.
QWidget* buildWorkspaceScreen();
// Puts the workspace screen of a library above the shell in place of its placeholder.
void registerWorkspaceBuilder(ScreenBuilder build);

// A screen that is not built yet: its page frame with its title and an empty body. The
// route name is kept as the object name, so that tests and screenshots can tell them apart.
QWidget* placeholderScreen(const QString& title, const QString& routeName);

}  // namespace tamsora
