// Start-up with fake window and tray services: the tray icon, tooltip and menu, close to the
// tray, the tray's clicks and menu entries, the exit that stops the bridge, and a bridge
// that cannot start.
#include "core/state/BridgeControl.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeTrayService.h"
#include "fakes/FakeWindowManager.h"
#include "shell/app/AppRoot.h"
#include "shell/app/BridgeLifecycle.h"
#include "shell/app/Diagnostics.h"
#include "shell/app/MainWindow.h"
#include "shell/app/StartApp.h"
#include "shell/app/SystemBrightness.h"
#include "shell/app/Tray.h"
#include "shell/platform/QtWindowManager.h"

#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

// Stands in for the bridge with a coroutine that finishes without suspending. Setting failure
// before the start makes the attempt count in starts but leaves running false.
class FakeBridge final : public BridgeControl {
public:
    bool isServerRunning() const override { return running; }
    QCoro::Task<std::optional<QString>> startBridge() override
    {
        ++starts;
        if (failure)
            co_return failure;
        running = true;
        co_return std::nullopt;
    }
    bool running = false;
    int starts = 0;
    std::optional<QString> failure;
};

class StartAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These registrations are global, so each one made here has its counterpart in TearDown; a
        // leftover stopper would call into a destroyed fixture through its captured this.
        PlatformServices::registerWindowManager(windows_);
        PlatformServices::registerTray(tray_);
        installBridgeControl(bridge_);
        installBridgeStopper([this]() -> std::optional<QString> {
            // Storing the number of window calls instead of a plain counter lets a test prove
            // order as well as count: an entry of 0 means the bridge was stopped before any
            // recorded window call.
            stops_ << windows_->calls().size();
            return stopFailure_;
        });
        setSystemBrightnessFactory([] { return std::make_unique<FixedBrightnessSource>(); });
    }
    void TearDown() override
    {
        installBridgeStopper({});
        installBridgeControl(nullptr);
        setSystemBrightnessFactory({});
        PlatformServices::registerWindowManager(nullptr);
        PlatformServices::registerTray(nullptr);
    }

    // Runs the whole start-up and then forgets the window calls it made, so that the exact call
    // lists in the tests hold only what the later event caused.
    void start()
    {
        test::await(startApp(window_, nullptr));
        windows_->clearCalls();
    }

    fakes::FakePlatform platform_;
    std::shared_ptr<fakes::FakeWindowManager> windows_ = std::make_shared<fakes::FakeWindowManager>();
    std::shared_ptr<fakes::FakeTrayService> tray_ = std::make_shared<fakes::FakeTrayService>();
    std::shared_ptr<FakeBridge> bridge_ = std::make_shared<FakeBridge>();
    // Built together with the other members, before SetUp registers the fake window and tray
    // services.
    MainWindow window_;
    QList<qsizetype> stops_;  // how many window calls had been made at each stop
    std::optional<QString> stopFailure_;
    DiagnosticCapture diagnostics_;
};

TEST_F(StartAppTest, SetsUpTheTrayTheWindowAndTheRoot)
{
    test::await(startApp(window_, nullptr));
    EXPECT_EQ(bridge_->starts, 1);
    EXPECT_TRUE(tray_->isIconShown());
    EXPECT_EQ(tray_->icon(), trayIconPath());
    EXPECT_EQ(tray_->toolTip(), QStringLiteral("Tamsora"));

    const QList<TrayMenuItem>& menu = tray_->menu();
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu[0].key, QStringLiteral("show_window"));
    EXPECT_EQ(menu[0].label, QStringLiteral("显示主窗体"));
    EXPECT_EQ(menu[0].type, TrayMenuItemType::normal);
    EXPECT_FALSE(menu[0].disabled);
    EXPECT_EQ(menu[1].type, TrayMenuItemType::separator);
    EXPECT_TRUE(menu[1].disabled);
    EXPECT_EQ(menu[2].key, QStringLiteral("exit_app"));
    EXPECT_EQ(menu[2].label, QStringLiteral("退出"));
    // The tray reports a click by id, as clickItem() does below, so entries sharing an id could
    // not be told apart. The separator needs its own as well.
    EXPECT_NE(menu[0].id, menu[1].id);
    EXPECT_NE(menu[1].id, menu[2].id);
    EXPECT_NE(menu[0].id, menu[2].id);
    EXPECT_EQ(trayMenu(), menu);

    // Without this flag a close request would end the window directly and the hide into the tray
    // could not happen.
    EXPECT_TRUE(windows_->isPreventClose());
    EXPECT_EQ(windows_->listenerCount(), 1u);
    EXPECT_EQ(tray_->listenerCount(), 1u);
    ASSERT_NE(runningAppRoot(), nullptr);
    EXPECT_EQ(window_.content(), runningAppRoot());
    EXPECT_TRUE(diagnostics_.lines().isEmpty());
}

TEST_F(StartAppTest, ABridgeThatCannotStartIsPrintedAndStartUpGoesOn)
{
    bridge_->failure = QStringLiteral("端口 63987 已被占用");
    test::await(startApp(window_, nullptr));
    // The failure text follows a fixed prefix on one diagnostic line, and the checks after it show
    // that tray, close handling and root are still set up.
    EXPECT_EQ(diagnostics_.lines(), QStringList{"HTTP 服务初始化失败: 端口 63987 已被占用"});
    EXPECT_EQ(tray_->menu().size(), 3);
    EXPECT_TRUE(windows_->isPreventClose());
    EXPECT_NE(runningAppRoot(), nullptr);
}

TEST_F(StartAppTest, ClosingTheWindowHidesItIntoTheTray)
{
    start();
    // Puts the fake into the visible state without adding to calls(), so hide is the only entry
    // expected.
    windows_->setVisible(true);
    windows_->requestClose();
    EXPECT_EQ(windows_->calls(), QStringList{"hide"});
    EXPECT_FALSE(windows_->isDestroyed());
    EXPECT_TRUE(tray_->isIconShown());
    EXPECT_TRUE(stops_.isEmpty());
}

TEST_F(StartAppTest, WithoutATrayClosingTheWindowEndsTheProgram)
{
    start();
    // The tray goes away after start-up, so the test passes only if availability is looked up when
    // the close request comes, not remembered from the start.
    tray_->setAvailable(false);
    windows_->requestClose();
    EXPECT_EQ(stops_.size(), 1);
    EXPECT_TRUE(windows_->isDestroyed());
}

TEST_F(StartAppTest, OtherWindowNotificationsAreIgnored)
{
    start();
    // Close is left out on purpose, being the one notification that the tests above expect a
    // reaction to.
    for (WindowEvent e : {WindowEvent::focus, WindowEvent::blur, WindowEvent::maximize, WindowEvent::minimize,
                          WindowEvent::restore, WindowEvent::resize, WindowEvent::move, WindowEvent::enterFullScreen})
        windows_->send(e);
    EXPECT_TRUE(windows_->calls().isEmpty());
}

TEST_F(StartAppTest, TheTrayIconBringsBackTheWindowAndOpensTheMenu)
{
    start();
    windows_->minimize();
    tray_->press(TrayMouseEvent::leftButtonDown);
    // Order matters in this list: the window is shown, which also ends the minimized state, and
    // only then given the focus.
    EXPECT_EQ(windows_->calls(), (QStringList{"show", "focus"}));
    EXPECT_TRUE(windows_->isVisible());
    EXPECT_FALSE(windows_->isMinimized());
    EXPECT_TRUE(windows_->isFocused());

    windows_->clearCalls();
    // A full click sends down and up. Only the down event acts, otherwise one click would show the
    // window or open the menu twice.
    tray_->press(TrayMouseEvent::leftButtonUp);
    tray_->press(TrayMouseEvent::rightButtonUp);
    EXPECT_TRUE(windows_->calls().isEmpty());
    EXPECT_EQ(tray_->popUps(), 0);

    tray_->press(TrayMouseEvent::rightButtonDown);
    EXPECT_EQ(tray_->popUps(), 1);
    EXPECT_FALSE(tray_->lastPopUpBroughtToFront());
    EXPECT_TRUE(windows_->calls().isEmpty());
}

TEST_F(StartAppTest, MenuEntriesActByTheirKey)
{
    start();
    tray_->clickItem(tray_->idOf(kShowWindowKey));
    EXPECT_EQ(windows_->calls(), (QStringList{"show", "focus"}));

    windows_->clearCalls();
    // Clicks that match no action, whether on an existing id or an unknown one, must neither touch
    // the window nor stop the bridge.
    tray_->clickItem(tray_->menu()[1].id);  // the separator
    tray_->clickItem(9999);  // no such entry
    EXPECT_TRUE(windows_->calls().isEmpty());
    EXPECT_TRUE(stops_.isEmpty());

    // The calls were cleared above, so the expected 0 means that no window call came before the
    // stop; had destroy gone first, the entry would be 1.
    tray_->clickItem(tray_->idOf(kExitAppKey));
    // The bridge stops before the window goes.
    EXPECT_EQ(stops_, QList<qsizetype>{0});
    EXPECT_EQ(windows_->calls(), QStringList{"destroy"});
    EXPECT_FALSE(tray_->isIconShown());
}

TEST_F(StartAppTest, AFailingBridgeStopDoesNotStopTheExit)
{
    start();
    stopFailure_ = QStringLiteral("服务器未响应");
    tray_->clickItem(tray_->idOf(kExitAppKey));
    // The error is reported but does not hold up the exit, or a bridge that never answers would
    // keep the user from quitting.
    EXPECT_EQ(diagnostics_.lines(), QStringList{"停止 HTTP 服务失败: 服务器未响应"});
    EXPECT_TRUE(windows_->isDestroyed());
}

TEST_F(StartAppTest, ExitWithoutABridgeDestroysTheWindow)
{
    // SetUp has installed both, so they are taken out again before start() to let start-up and
    // exit run with neither present.
    installBridgeStopper({});
    installBridgeControl(nullptr);
    start();
    tray_->clickItem(tray_->idOf(kExitAppKey));
    EXPECT_TRUE(windows_->isDestroyed());
    EXPECT_TRUE(diagnostics_.lines().isEmpty());
}

// The Qt window service over a real widget.
TEST(QtWindowManager, PreventCloseReportsTheRequestInsteadOfClosing)
{
    struct Recorder final : WindowListener {
        void onWindowEvent(WindowEvent e) override { events << e; }
        QList<WindowEvent> events;
    };
    // QPointer does not own the widget; it turns null once the widget is deleted, which is how the
    // end of this test sees that destroy() really freed it.
    QPointer<QWidget> window = new QWidget;
    QtWindowManager manager(window);
    manager.ensureInitialized();
    auto recorder = std::make_shared<Recorder>();
    manager.addListener(recorder);

    manager.show();
    EXPECT_TRUE(window->isVisible());
    manager.setPreventClose(true);
    // QWidget::close() returns false when the close event was ignored, so the widget stays open
    // while the listener still learns of the request.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(recorder->events.contains(WindowEvent::close));

    // A minimized window still counts as visible for Qt, so show() has to lift the minimized state
    // too and not just the hidden one.
    window->showMinimized();
    manager.show();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());

    manager.hide();
    EXPECT_FALSE(manager.isVisible());

    manager.removeListener(recorder.get());
    // Emptied after the removal, so that anything found below could only have come through a
    // listener that is no longer registered.
    recorder->events.clear();
    window->close();
    EXPECT_TRUE(recorder->events.isEmpty());

    manager.destroy();
    // A deletion put off with deleteLater() waits for the event loop, which does not run here, so
    // its event is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

}  // namespace
