// The route table, the navigator the core and the screens navigate through, and the root
// that owns the shared state objects, mounts the navigator and follows the theme.
#include "core/state/AutoLockState.h"
#include "core/state/ThemeState.h"
#include "fakes/FakePlatform.h"
#include "shell/app/AppRoot.h"
#include "shell/app/Navigator.h"
#include "shell/app/Routes.h"
#include "shell/app/StartGate.h"
#include "shell/app/SystemBrightness.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/DesignShowcasePage.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"

#include "TestSupport.h"

#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tamsora;
using namespace std::chrono_literals;

namespace {

TEST(AppRoutes, HoldsTheSevenNamedScreens)
{
    QStringList names;
    for (const AppRoute& route : appRoutes())
        names << route.name;
    // The lists are compared in order, so adding, removing or moving a route means changing this
    // one as well.
    EXPECT_EQ(names, (QStringList{"/login", "/vault", "/design", "/register", "/reset-password", "/huawei-login",
                                  "/wechat-login"}));
    for (const AppRoute& route : appRoutes()) {
        // Each use makes a screen of its own.
        std::unique_ptr<QWidget> a(route.build());
        // The second screen is built while the first still lives, so their addresses can be
        // compared. Neither has a parent, which is why the test owns both.
        std::unique_ptr<QWidget> b(route.build());
        ASSERT_TRUE(a && b) << route.name.toStdString();
        EXPECT_NE(a.get(), b.get());
        // The object name equals the route name. Other tests here rely on that to tell which
        // screen is on top.
        EXPECT_EQ(a->objectName(), route.name);
    }
    // An unknown or empty name gives an empty builder, which tests as false; callers have to check
    // it before calling it.
    EXPECT_FALSE(routeBuilder(QStringLiteral("/nowhere")));
    EXPECT_FALSE(routeBuilder(QString()));
}

// A navigator over a bare stack, with one home screen.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_.resize(800, 600);
        stack_ = new QStackedWidget(&window_);
        navigator_ = std::make_shared<RouteNavigator>(stack_, &context_);
        auto* home = new QWidget;
        home_ = home;
        // The home screen is pushed like any other, so each test starts at depth 1 with "/" as the
        // only route.
        navigator_->push(home, QStringLiteral("/"));
    }
    // Screens taken off the stack go on the next turn of the event loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Members are destroyed from the last to the first, so the navigator goes before the context
    // and before the window that owns its stack.
    QWidget window_;
    AppContext context_;
    QStackedWidget* stack_ = nullptr;
    std::shared_ptr<RouteNavigator> navigator_;
    QPointer<QWidget> home_;
};

TEST_F(NavigatorTest, PushAndPopNamedRoutes)
{
    // The navigation calls return nullopt for success and a text with the reason for a failure.
    EXPECT_EQ(navigator_->pushNamed(QStringLiteral("/design")), std::nullopt);
    EXPECT_EQ(navigator_->topRouteName(), QStringLiteral("/design"));
    EXPECT_EQ(stack_->currentWidget(), navigator_->top());
    EXPECT_EQ(navigator_->depth(), 2);

    // The guarded pointer turns null once the screen is destroyed, which shows that pop deletes
    // the screen and does not merely hide it.
    QPointer<QWidget> design = navigator_->top();
    EXPECT_TRUE(navigator_->pop());
    settle();
    EXPECT_TRUE(design.isNull());
    EXPECT_EQ(navigator_->routeNames(), QStringList{"/"});
    EXPECT_EQ(stack_->currentWidget(), home_.data());
    // The last screen stays.
    EXPECT_FALSE(navigator_->pop());
    EXPECT_EQ(navigator_->depth(), 1);
}

TEST_F(NavigatorTest, NavigateAndClearLeavesOnlyTheNamedRoute)
{
    navigator_->pushNamed(QStringLiteral("/register"));
    navigator_->pushNamed(QStringLiteral("/reset-password"));
    // The home screen goes too, unlike with pop, which keeps the last one: "/", "/register" and
    // "/reset-password" all give way to "/login".
    EXPECT_EQ(navigator_->navigateAndClear(QStringLiteral("/login")), std::nullopt);
    settle();
    EXPECT_EQ(navigator_->routeNames(), QStringList{"/login"});
    EXPECT_TRUE(home_.isNull());
    EXPECT_EQ(stack_->currentWidget()->objectName(), QStringLiteral("/login"));
}

TEST_F(NavigatorTest, ReplacingTheTopKeepsWhatIsBelow)
{
    navigator_->pushNamed(QStringLiteral("/vault"));
    EXPECT_EQ(navigator_->replaceTopWithWorkspace(), std::nullopt);
    // The depth stays 2 because the workspace takes the place of the vault screen; a push would
    // have made it 3.
    EXPECT_EQ(navigator_->depth(), 2);
    EXPECT_EQ(navigator_->top()->objectName(), QStringLiteral("workspace"));
    EXPECT_EQ(navigator_->replaceNamed(QStringLiteral("/design")), std::nullopt);
    EXPECT_EQ(navigator_->routeNames(), (QStringList{"/", "/design"}));
}

TEST_F(NavigatorTest, AnUnknownRouteChangesNothing)
{
    // All three ways of navigating must look the route up before they touch the stack. If
    // navigateAndClear cleared first, a wrong name would leave the user without any screen.
    for (const auto& go : {std::function([this] { return navigator_->pushNamed(QStringLiteral("/x")); }),
                           std::function([this] { return navigator_->replaceNamed(QStringLiteral("/x")); }),
                           std::function([this] { return navigator_->navigateAndClear(QStringLiteral("/x")); })}) {
        const auto failure = go();
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->contains(QStringLiteral("/x")));
        EXPECT_EQ(navigator_->routeNames(), QStringList{"/"});
    }
}

TEST_F(NavigatorTest, AClosedStackRefusesToNavigate)
{
    // Deleting the stack takes it out of its parent window, so the window does not delete it
    // again. The navigator has to notice that the stack is gone: it then reports a failure and a
    // depth of 0 instead of using the old pointer.
    delete stack_;
    EXPECT_TRUE(navigator_->navigateAndClear(QStringLiteral("/login")).has_value());
    EXPECT_TRUE(navigator_->replaceTopWithWorkspace().has_value());
    EXPECT_EQ(navigator_->depth(), 0);
}

TEST_F(NavigatorTest, CloseTakesOffTheScreenThatHoldsTheWidget)
{
    navigator_->pushNamed(QStringLiteral("/design"));
    auto* page = qobject_cast<DesignShowcasePage*>(navigator_->top());
    ASSERT_NE(page, nullptr);
    // The widget passed is the page's body, not the page itself: close looks for the screen that
    // contains it, so a control deep inside a screen can close that screen.
    EXPECT_TRUE(navigator_->close(page->body()));
    EXPECT_EQ(navigator_->routeNames(), QStringList{"/"});
    // A widget of no screen, and the last screen, stay.
    QWidget stray;
    EXPECT_FALSE(navigator_->close(&stray));
    EXPECT_FALSE(navigator_->close(home_));
}

TEST_F(NavigatorTest, DialogsGiveTheirResultAndAVanishedDialogIsARejection)
{
    auto* accepted = new QDialog;
    // The dialog is also the timer's context, so the call is dropped if the dialog goes first. The
    // code 7 is neither Accepted nor Rejected and shows that the result is passed on unchanged.
    QTimer::singleShot(0, accepted, [accepted] { accepted->done(7); });
    EXPECT_EQ(test::await(navigator_->showDialog(accepted)), 7);

    auto* vanishing = new QDialog;
    // The dialog is deleted without ever being finished. The wait must still end, or whoever
    // awaits the answer would hang, and it ends as if the user had declined.
    QTimer::singleShot(0, vanishing, [vanishing] { delete vanishing; });
    EXPECT_EQ(test::await(navigator_->showDialog(vanishing)), QDialog::Rejected);
}

// The whole root with fake platform services and a fixed system brightness.
class AppRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be in place before a test makes its AppRoot. The source is handed
        // over to the caller, and the raw pointer kept here lets a test change the system
        // brightness; it may be used only while that source lives.
        setSystemBrightnessFactory([this] {
            auto source = std::make_unique<FixedBrightnessSource>(ThemeBrightness::light);
            brightness_ = source.get();
            return source;
        });
        currentTheme().setPalette(AppPalette::light());
    }
    void TearDown() override
    {
        // The factory captures this fixture, so it is taken out before the fixture is destroyed.
        // The roots are local to the test bodies and are already gone by now.
        setSystemBrightnessFactory({});
        currentTheme().setPalette(AppPalette::light());
    }

    // Until the theme shows `dark` (the transition takes 200 ms).
    static bool waitForTheme(bool dark)
    {
        // The palette must match exactly, so the blended colours in the middle of a transition do
        // not count as arrived. After 3000 ms the wait gives up and returns false.
        return QTest::qWaitFor(
            [dark] { return currentTheme().palette() == (dark ? AppPalette::dark() : AppPalette::light()); }, 3000);
    }

    fakes::FakePlatform platform_;
    FixedBrightnessSource* brightness_ = nullptr;
};

TEST_F(AppRootTest, OwnsTheSharedStatesAndMountsTheNavigatorWhileItLives)
{
    {
        // The root lives in an inner scope so that its destructor has run before the last check,
        // which expects the navigator key to be empty again.
        AppRoot root;
        AppContext* context = appNavigatorKey().currentContext();
        ASSERT_EQ(context, root.context());
        // Addresses are compared, not values: the context must point at the root's own state
        // objects, so that a change made through one is seen through the other.
        EXPECT_EQ(context->itemListState, &root.itemListState());
        EXPECT_EQ(context->userState, &root.userState());
        EXPECT_EQ(context->themeState, &root.themeState());
        EXPECT_EQ(context->autoLockState, &root.autoLockState());
        EXPECT_EQ(context->clipboardClearState, &root.clipboardClearState());
        EXPECT_EQ(context->vaultListState, &root.vaultListState());
        EXPECT_TRUE(static_cast<bool>(context->clearItemLists));
        EXPECT_EQ(root.navigator().routeNames(), QStringList{"/"});
        ASSERT_NE(root.startGate(), nullptr);
        // The start gate, with an empty store, settles on the sign-in page.
        StartGate* gate = root.startGate();
        // The gate starts in the checking stage and leaves it on the event loop. The ASSERT stops
        // the test if that takes over 5000 ms, since the content is only meaningful after the
        // check has finished.
        ASSERT_TRUE(QTest::qWaitFor([gate] { return gate->stage() != StartGate::Stage::checking; }, 5000));
        EXPECT_EQ(root.startGate()->content()->objectName(), QStringLiteral("/login"));
    }
    EXPECT_EQ(appNavigatorKey().navigator(), nullptr);
}

TEST_F(AppRootTest, TheCoreNavigatesThroughTheMountedNavigator)
{
    AppRoot root;
    // This is the navigator found through the shared key, as code without access to the root would
    // get it. Its effects are then read from the root, which shows that both act on the same
    // stack.
    const auto navigator = appNavigatorKey().navigator();
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(navigator->navigateAndClear(kVaultRoute), std::nullopt);
    EXPECT_EQ(root.navigator().routeNames(), QStringList{"/vault"});
    EXPECT_EQ(navigator->replaceTopWithWorkspace(), std::nullopt);
    EXPECT_EQ(root.navigator().top()->objectName(), QStringLiteral("workspace"));
}

TEST_F(AppRootTest, APageFrameBackButtonClosesItsScreen)
{
    AppRoot root;
    root.resize(800, 600);
    root.show();
    // The design page is reached by name only and goes back with its own top bar.
    ASSERT_EQ(root.navigator().pushNamed(kDesignRouteName), std::nullopt);
    auto* design = qobject_cast<DesignShowcasePage*>(root.navigator().top());
    ASSERT_NE(design, nullptr);
    auto* designBar = design->findChild<PageTopBar*>();
    ASSERT_NE(designBar, nullptr);
    // The button knows nothing of the route: the click must reach the navigator and take this
    // screen off, leaving only "/".
    designBar->backButton()->click();
    EXPECT_EQ(root.navigator().routeNames(), QStringList{"/"});

    ASSERT_EQ(root.navigator().pushNamed(kRegisterRouteName), std::nullopt);
    auto* frame = qobject_cast<PageFrame*>(root.navigator().top());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->topBar(), nullptr);
    // Whether the back button shows is settled after the push, so the event loop gets a turn
    // before it is checked.
    QTest::qWait(0);
    EXPECT_TRUE(frame->topBar()->backButton()->isVisible());
    frame->topBar()->backButton()->click();
    EXPECT_EQ(root.navigator().routeNames(), QStringList{"/"});

    // A screen that replaced the whole stack has nothing to go back to.
    ASSERT_EQ(root.navigator().navigateAndClear(kLoginRouteName), std::nullopt);
    auto* login = qobject_cast<PageFrame*>(root.navigator().top());
    ASSERT_NE(login, nullptr);
    QTest::qWait(10);
    // A child of a hidden page is never visible, so without this check the next one would also
    // pass on a page that is not shown at all.
    EXPECT_TRUE(login->isVisible());
    EXPECT_FALSE(login->topBar()->backButton()->isVisible());
}

TEST_F(AppRootTest, TheThemeFollowsTheChosenModeAndTheSystemWhileFollowingIt)
{
    AppRoot root;
    EXPECT_EQ(currentTheme().palette(), AppPalette::light());
    ASSERT_EQ(root.navigator().pushNamed(kDesignRouteName), std::nullopt);
    QPointer<QWidget> open = root.navigator().top();

    test::await(root.themeState().setThemeMode(AppThemeMode::dark));
    // Storing the mode has finished here, but the colours are still on their way: the change
    // starts a transition instead of switching at once.
    EXPECT_TRUE(currentTheme().isAnimating());
    EXPECT_TRUE(waitForTheme(true));
    // The open screen is the same one, not built again.
    EXPECT_EQ(root.navigator().top(), open.data());
    EXPECT_EQ(root.navigator().routeNames(), (QStringList{"/", "/design"}));

    // Following the system: the system is light here, then turns dark.
    test::await(root.themeState().setThemeMode(AppThemeMode::system));
    EXPECT_TRUE(waitForTheme(false));
    // Nothing is called on the root here. While the mode follows the system, the source's own
    // change has to be enough to start the transition.
    brightness_->set(ThemeBrightness::dark);
    EXPECT_TRUE(waitForTheme(true));

    // A chosen mode ignores the system.
    test::await(root.themeState().setThemeMode(AppThemeMode::light));
    EXPECT_TRUE(waitForTheme(false));
    // The source was left dark, so setting dark alone would change nothing. Going to light and
    // back makes real changes that the chosen mode has to ignore.
    brightness_->set(ThemeBrightness::light);
    brightness_->set(ThemeBrightness::dark);
    // The wait is longer than the 200 ms transition, so a change started by mistake would have
    // reached the palette before it is compared.
    QTest::qWait(300);
    EXPECT_EQ(currentTheme().palette(), AppPalette::light());
}

TEST_F(AppRootTest, TheStoredThemeAppliesAtStart)
{
    // The value is stored before the root exists, as it is at a real start. The system source is
    // light here, so a dark palette can only come from the stored mode.
    platform_.preferences->setEntry(QString::fromLatin1(kAppThemeModeKey), 2);
    AppRoot root;
    // The stored mode arrives on the event loop.
    EXPECT_TRUE(waitForTheme(true));
}

}  // namespace
