#include "shell/app/Routes.h"

#include "shell/app/Navigator.h"
#include "shell/design/DesignShowcasePage.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHash>
#include <QTimer>

namespace tamsora {

namespace {

// Shows the frame's back button only when there is a screen to go back to.
class BackButtonVisibility final : public QObject {
public:
    explicit BackButtonVisibility(PageFrame* frame) : QObject(frame), frame_(frame) { frame->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == frame_ && event->type() == QEvent::Show && frame_->topBar()) {
            update();
            // Again once the navigation that showed the frame is over: a navigation that
            // clears the stack shows the new screen before it takes the old ones off.
            QTimer::singleShot(0, this, [this] { update(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void update()
    {
        const auto navigator = shellNavigator();
        frame_->topBar()->backButton()->setVisible(navigator && navigator->canPop());
    }

    PageFrame* frame_;
};

QHash<QString, ScreenBuilder>& registeredBuilders()
{
    static QHash<QString, ScreenBuilder> builders;
    return builders;
}

ScreenBuilder& registeredWorkspaceBuilder()
{
    static ScreenBuilder builder;
    return builder;
}

ScreenBuilder& registeredSignInEntry()
{
    static ScreenBuilder builder;
    return builder;
}

}  // namespace

QWidget* placeholderScreen(const QString& title, const QString& routeName)
{
    PageFrameOptions options;
    options.title = title;
    auto* frame = new PageFrame(new QWidget, options);
    frame->setObjectName(routeName);
    new BackButtonVisibility(frame);
    return frame;
}

const QList<AppRoute>& appRoutes()
{
    static const QList<AppRoute> routes = {
        {kLoginRouteName, [] { return placeholderScreen(QStringLiteral("登录"), kLoginRouteName); }},
        {kVaultRouteName, [] { return placeholderScreen(QStringLiteral("保险库"), kVaultRouteName); }},
        {kDesignRouteName,
         [] {
             auto* page = new DesignShowcasePage;
             page->setObjectName(kDesignRouteName);
             return page;
         }},
        {kRegisterRouteName, [] { return placeholderScreen(QStringLiteral("注册"), kRegisterRouteName); }},
        {kResetPasswordRouteName,
         [] { return placeholderScreen(QStringLiteral("重置密码"), kResetPasswordRouteName); }},
        {kHuaweiLoginRouteName,
         [] { return placeholderScreen(QStringLiteral("华为账号登录"), kHuaweiLoginRouteName); }},
        {kWechatLoginRouteName, [] { return placeholderScreen(QStringLiteral("微信登录"), kWechatLoginRouteName); }},
    };
    return routes;
}

void registerRouteBuilder(const QString& name, ScreenBuilder build)
{
    registeredBuilders().insert(name, std::move(build));
}

void registerWorkspaceBuilder(ScreenBuilder build) { registeredWorkspaceBuilder() = std::move(build); }

void registerSignInEntryBuilder(ScreenBuilder build) { registeredSignInEntry() = std::move(build); }

ScreenBuilder signInEntryBuilder()
{
    if (const ScreenBuilder& build = registeredSignInEntry())
        return build;
    return routeBuilder(kLoginRouteName);
}

ScreenBuilder routeBuilder(const QString& name)
{
    if (const auto found = registeredBuilders().constFind(name); found != registeredBuilders().constEnd() && *found)
        return *found;
    for (const AppRoute& route : appRoutes())
        if (route.name == name)
            return route.build;
    return {};
}

QWidget* buildWorkspaceScreen()
{
    if (const ScreenBuilder& build = registeredWorkspaceBuilder())
        return build();
    return placeholderScreen(QStringLiteral("密码库"), QStringLiteral("workspace"));
}

}  // namespace tamsora
