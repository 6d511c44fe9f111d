// The auto-lock on a virtual clock with a timer ticked by hand: the idle limit of each
// option, pointer and key activity, the lock on return after time away, and the lock with
// the vault gate through a fake navigator. Each test starts with a vault open.

#include "core/state/AutoLockState.h"

#include "core/state/AppContext.h"
#include "core/vault/VaultRecord.h"
#include "fakes/FakePreferencesStore.h"

#include "GatedPreferences.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsora;
using namespace std::chrono_literals;
using tamsora::fakes::FakePreferencesStore;
using tamsora::test::await;

namespace {

// The stored value under this key is the option's index as an integer, so the load tests seed it
// with numbers such as 3 and the save tests expect 4 for four hours.
const QString kKey = QStringLiteral("session_timeout_option");

// Time stands still unless a test moves it, so `lastActivity()` and `pausedAt()` can be compared
// with `now` for exact equality.
struct Clock {
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    // Minutes and hours convert to seconds on their own, so `advance(31min)` adds 1860 s. A
    // negative step turns the clock back, which the phase-shift test below relies on.
    void advance(std::chrono::seconds by) { now = now.addSecs(by.count()); }
};

// The idle timer, ticked by the test.
struct TimerLog {
    // Empty before a start and after a stop. `tick()` fails the test in that case, while
    // `runFor()` just moves the clock on.
    std::function<void()> onTick;
    std::chrono::milliseconds period{0};
    bool active = false;
};

// The state takes ownership of its timer, so the test could not reach it afterwards. The timer
// therefore keeps what it was told in a log that the fixture owns, and that log has to outlive the
// timer.
class FakeTimer final : public PeriodicTimer {
public:
    explicit FakeTimer(TimerLog& log) : log_(log) {}
    void start(std::chrono::milliseconds period, std::function<void()> onTick) override
    {
        log_.period = period;
        log_.onTick = std::move(onTick);
        log_.active = true;
    }
    // Dropping the callback as well as the flag means that no later tick can reach a state that
    // has stopped its timer.
    void stop() override
    {
        log_.active = false;
        log_.onTick = nullptr;
    }
    bool isActive() const override { return log_.active; }

private:
    TimerLog& log_;
};

// Shows the two things a lock asks of the navigator: the context, whose item lists are emptied,
// and the change of route. A test can take the context away or make the route change fail, each
// without the other.
class FakeNavigator final : public AppNavigator {
public:
    // A null context stands for a navigator that is mounted but has nothing to offer yet; the lock
    // must cope with it.
    AppContext* context() override { return hasContext ? &appContext : nullptr; }
    // The route is recorded even when `failure` is set, so `routes` lists the attempts and not the
    // successes. An empty optional means success and a text is the reason for a failure.
    std::optional<QString> navigateAndClear(const QString& routeName) override
    {
        routes << routeName;
        return failure;
    }
    std::optional<QString> replaceTopWithWorkspace() override { return std::nullopt; }

    AppContext appContext;
    bool hasContext = true;
    QStringList routes;
    std::optional<QString> failure;
};

class AutoLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        navigator_ = std::make_shared<FakeNavigator>();
        // This hook is what `locks()` counts. The lock reaches it through the context, so the
        // count stays at 0 when there is no context or no mounted navigator.
        navigator_->appContext.clearItemLists = [this] { ++itemListClears_; };
        key_.mount(navigator_);
        state_ = makeState(preferences_);
        openSomeVault();
    }
    // The open vault is kept in static state outside the fixture and would otherwise still be open
    // when the next test starts.
    void TearDown() override { OpenVault::clear(); }

    // The clock is read through the lambda at each call, so later moves of `clock_` are seen.
    // Every state made here reports to the same `timer_`: with a second state alive, the log holds
    // whatever was started or stopped last. The preferences are passed by reference and must
    // outlive the state.
    std::unique_ptr<AutoLockState> makeState(PreferencesStore& preferences)
    {
        return std::make_unique<AutoLockState>(
            preferences, &key_, [this] { return clock_.now; }, std::make_unique<FakeTimer>(timer_));
    }

    // A failed assertion in this helper leaves only the helper, not the calling test. The option
    // is stored by the time it returns.
    void setOption(SessionTimeoutOption option) { ASSERT_TRUE(await(state_->setSessionTimeout(option)).isOk()); }

    // Moves the clock on by `by` with a tick of the idle timer every 30 s on the way.
    void runFor(std::chrono::seconds by)
    {
        // `runFor(45s)` moves 30 s, ticks, then moves 15 s without a tick. The remainder is not
        // carried over, so the next call begins a new half minute; the tests pass multiples of 30
        // s to keep the ticks evenly spaced.
        for (auto left = by; left > 0s;) {
            const auto step = std::min<std::chrono::seconds>(left, AutoLockState::kIdleCheckPeriod);
            clock_.advance(step);
            left -= step;
            // The callback is looked up again for each step, because a tick may lead to the timer
            // being stopped.
            if (step == AutoLockState::kIdleCheckPeriod && timer_.onTick)
                timer_.onTick();
        }
    }

    // Runs one idle check at the present clock time. It fails the test if the timer is not
    // running, so a case that expects no lock cannot pass merely because no check took place.
    void tick()
    {
        ASSERT_TRUE(timer_.onTick);
        timer_.onTick();
    }

    // Each lock empties the item lists once and shows the vault gate once.
    int locks() const { return itemListClears_; }

    // A lock closes the vault, and without an open vault there is no further lock. A test that
    // expects a second lock has to call this again in between.
    static void openSomeVault()
    {
        VaultRecord vault;
        vault.id = 5;
        OpenVault::set(nullptr, vault, QStringLiteral("session"));
    }

    Clock clock_;
    TimerLog timer_;
    FakePreferencesStore preferences_;
    AppNavigatorKey key_;
    std::shared_ptr<FakeNavigator> navigator_;
    int itemListClears_ = 0;
    // Declared last so that it is destroyed first: the state refers to the clock, the timer log,
    // the preferences and the navigator key above, and those must still exist while it is torn
    // down.
    std::unique_ptr<AutoLockState> state_;
};

TEST(SessionTimeoutOptionTest, LabelsLimitsAndIndices)
{
    const struct {
        SessionTimeoutOption option;
        const char* label;
        std::optional<std::chrono::seconds> limit;
    } cases[] = {
        {SessionTimeoutOption::oneMinute, "1分钟", 60s},           {SessionTimeoutOption::tenMinutes, "10分钟", 600s},
        {SessionTimeoutOption::thirtyMinutes, "30分钟", 1800s},    {SessionTimeoutOption::oneHour, "1小时", 3600s},
        {SessionTimeoutOption::fourHours, "4小时", 14400s},        {SessionTimeoutOption::never, "从不", std::nullopt},
        {SessionTimeoutOption::onRestart, "重启时", std::nullopt},
    };
    // The cases stand in the order of the indices, 0 for one minute up to 6 for on restart. These
    // are the numbers written to the preferences, so inserting or reordering options would change
    // the meaning of settings already saved.
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(sessionTimeoutOptionLabel(c.option), QString::fromUtf8(c.label));
        // Never and on restart have no limit at all, rather than a very large one, so no amount of
        // idle time can reach it.
        EXPECT_EQ(sessionTimeoutLimit(c.option), c.limit);
        EXPECT_EQ(sessionTimeoutOptionIndex(c.option), index);
        EXPECT_EQ(sessionTimeoutOptionFromIndex(index), c.option);
        ++index;
    }
    // Both neighbours of the valid range 0 to 6 give none; they are not clamped to the nearest
    // option.
    EXPECT_EQ(sessionTimeoutOptionFromIndex(7), std::nullopt);
    EXPECT_EQ(sessionTimeoutOptionFromIndex(-1), std::nullopt);
}

TEST_F(AutoLockTest, StartsWithTheDefaultAndA30SecondCheck)
{
    EXPECT_EQ(state_->sessionTimeout(), SessionTimeoutOption::thirtyMinutes);
    // Idle time starts to count when the state is made, not at the first input.
    EXPECT_EQ(state_->lastActivity(), clock_.now);
    EXPECT_EQ(state_->pausedAt(), std::nullopt);
    EXPECT_TRUE(timer_.active);
    EXPECT_EQ(timer_.period, 30s);
}

TEST_F(AutoLockTest, IdleTimeLocksOnlyOnceTheLimitHasPassed)
{
    // The limit itself already locks: at one minute, 59 s idle leaves the vault open and 60 s
    // closes it. The two options without a limit are tried with 100'000 s, well past the longest
    // limit of 14400 s.
    const struct {
        SessionTimeoutOption option;
        std::chrono::seconds idle;
        bool locked;
    } cases[] = {
        {SessionTimeoutOption::oneMinute, 59s, false},       {SessionTimeoutOption::oneMinute, 60s, true},
        {SessionTimeoutOption::tenMinutes, 599s, false},     {SessionTimeoutOption::tenMinutes, 600s, true},
        {SessionTimeoutOption::thirtyMinutes, 1799s, false}, {SessionTimeoutOption::thirtyMinutes, 1800s, true},
        {SessionTimeoutOption::oneHour, 3599s, false},       {SessionTimeoutOption::oneHour, 3600s, true},
        {SessionTimeoutOption::fourHours, 14399s, false},    {SessionTimeoutOption::fourHours, 14400s, true},
        {SessionTimeoutOption::never, 100'000s, false},      {SessionTimeoutOption::onRestart, 100'000s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << sessionTimeoutOptionLabel(c.option).toStdString() << " after "
                                        << c.idle.count() << " s");
        itemListClears_ = 0;
        navigator_->routes.clear();
        // The clock runs on from case to case and a change of option does not restart the idle
        // time. Without this the second case would stand at 59 + 60 = 119 s instead of 60 s.
        state_->recordActivity();
        setOption(c.option);
        openSomeVault();

        // One jump and one tick, so the result depends on the time since the last activity and not
        // on how many ticks have come.
        clock_.advance(c.idle);
        tick();

        EXPECT_EQ(locks(), c.locked ? 1 : 0);
        EXPECT_EQ(navigator_->routes, c.locked ? QStringList{QStringLiteral("/vault")} : QStringList{});
        EXPECT_EQ(OpenVault::isOpen(), !c.locked);
    }
}

TEST_F(AutoLockTest, LockComesAtTheFirstTickAfterTheLimitAndNotAgainBeforeAFullLimit)
{
    setOption(SessionTimeoutOption::tenMinutes);
    // Recording activity 15 s ahead and then turning the clock back leaves the last activity
    // between two ticks. At the tick after 600 s the state has been idle for 585 s, at the next
    // one for 615 s.
    clock_.advance(15s);  // the ticks fall 15 s after each half minute of activity
    state_->recordActivity();
    clock_.advance(-15s);

    runFor(600s);  // last tick at 600 s: 585 s idle
    EXPECT_EQ(locks(), 0);
    runFor(30s);  // 615 s idle
    EXPECT_EQ(locks(), 1);
    openSomeVault();

    // The lock restarts the idle count, so 570 s later it is still too early and the tick at 600 s
    // locks again. Had the old count gone on, the first tick after reopening would have locked at
    // 645 s.
    runFor(570s);
    EXPECT_EQ(locks(), 1);
    runFor(30s);
    EXPECT_EQ(locks(), 2);
}

TEST_F(AutoLockTest, PointerAndKeyEventsInTheWindowRestartTheIdleTime)
{
    // The state is never told of this widget. It has to notice input to whatever widget in the
    // application receives it.
    QWidget window;
    const QPointF at(10, 10);
    // The clock moves on before the event is sent, so a last activity equal to the new time can
    // only come from that event. For an event that does not count, the old time must still stand.
    const auto sendAndCheck = [&](const char* name, std::function<void()> send, bool counts) {
        SCOPED_TRACE(name);
        const QDateTime before = state_->lastActivity();
        clock_.advance(60s);
        send();
        EXPECT_EQ(state_->lastActivity(), counts ? clock_.now : before);
    };
    // `sendEvent` delivers at once, so the result can be checked without running an event loop.
    // Taking the event by reference keeps its real class, where a copy to `QEvent` would lose it.
    const auto send = [&](QEvent&& event) { QCoreApplication::sendEvent(&window, &event); };

    sendAndCheck(
        "move", [&] { send(QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, {}, {})); }, true);
    sendAndCheck(
        "press", [&] { send(QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {})); },
        true);
    sendAndCheck(
        "release", [&] { send(QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, {}, {})); }, true);
    sendAndCheck(
        "hover", [&] { send(QHoverEvent(QEvent::HoverMove, at, at, at)); }, true);
    sendAndCheck(
        "scroll",
        [&] { send(QWheelEvent(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false)); }, true);
    sendAndCheck(
        "key press", [&] { send(QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, QStringLiteral("a"))); }, true);
    sendAndCheck(
        "key release", [&] { send(QKeyEvent(QEvent::KeyRelease, Qt::Key_A, {}, QStringLiteral("a"))); }, true);
    sendAndCheck(
        "input method",
        [&] {
            // Text composed in an input method, as Chinese usually is, can arrive as this event
            // with no key press for the committed character. Without it someone could be locked
            // out in the middle of typing.
            QInputMethodEvent composed;
            composed.setCommitString(QStringLiteral("字"));
            send(std::move(composed));
        },
        true);
    // Focus can change without the user doing anything, so it must leave the idle time alone.
    sendAndCheck(
        "focus", [&] { send(QFocusEvent(QEvent::FocusIn)); }, false);
}

TEST_F(AutoLockTest, MovingTheMouseJustBeforeTheLimitRestartsTheCount)
{
    setOption(SessionTimeoutOption::tenMinutes);
    QWidget window;
    runFor(570s);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, {}, {});
    QCoreApplication::sendEvent(&window, &move);

    // The clock now stands at 1140 s, far beyond the ten minutes since the start, but only 570 s
    // after the move. The next tick makes it 600 s and locks.
    runFor(570s);  // 570 s since the move
    EXPECT_EQ(locks(), 0);
    runFor(30s);
    EXPECT_EQ(locks(), 1);
}

TEST_F(AutoLockTest, TypingWithoutTheMouseKeepsTheVaultOpen)
{
    setOption(SessionTimeoutOption::tenMinutes);
    QLineEdit field;
    // Forty rounds of 30 s are 1200 s, twice the limit, with no pointer event. Each tick comes
    // just before the key of its round and so finds no more than 30 s of idle time.
    for (int i = 0; i < 40; ++i) {
        runFor(30s);
        QTest::keyClick(&field, Qt::Key_X);
    }
    // All the keys arrived in the field: the state watches the input but does not swallow it.
    EXPECT_EQ(field.text(), QString(40, QLatin1Char('x')));
    EXPECT_EQ(locks(), 0);
    EXPECT_TRUE(OpenVault::isOpen());

    // Once the typing stops, the limit counts from the last key.
    runFor(570s);
    EXPECT_EQ(locks(), 0);
    runFor(30s);
    EXPECT_EQ(locks(), 1);
    EXPECT_EQ(navigator_->routes, QStringList{QStringLiteral("/vault")});
}

TEST_F(AutoLockTest, ReturningAfterTheLimitAwayLocks)
{
    const struct {
        SessionTimeoutOption option;
        AppLifecycleState away;
        std::chrono::seconds gone;
        bool locked;
    } cases[] = {
        {SessionTimeoutOption::thirtyMinutes, AppLifecycleState::inactive, 1799s, false},
        {SessionTimeoutOption::thirtyMinutes, AppLifecycleState::inactive, 1800s, true},
        {SessionTimeoutOption::thirtyMinutes, AppLifecycleState::hidden, 1860s, true},
        {SessionTimeoutOption::oneMinute, AppLifecycleState::paused, 60s, true},
        {SessionTimeoutOption::oneMinute, AppLifecycleState::paused, 59s, false},
        {SessionTimeoutOption::never, AppLifecycleState::hidden, 100'000s, false},
        {SessionTimeoutOption::onRestart, AppLifecycleState::hidden, 100'000s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << sessionTimeoutOptionLabel(c.option).toStdString() << " away "
                                        << c.gone.count() << " s");
        itemListClears_ = 0;
        openSomeVault();
        setOption(c.option);
        // Inactive, hidden and paused are all taken as leaving, and each records the moment it was
        // reported.
        state_->onAppLifecycleChange(c.away);
        EXPECT_EQ(state_->pausedAt(), clock_.now);

        // No tick is sent while the app is away, so a lock in this test comes from the return
        // alone.
        clock_.advance(c.gone);
        state_->onAppLifecycleChange(AppLifecycleState::resumed);

        EXPECT_EQ(locks(), c.locked ? 1 : 0);
        EXPECT_EQ(state_->pausedAt(), std::nullopt);
        // Coming back counts as activity whether or not it locked. That also gives the next case a
        // fresh idle time.
        EXPECT_EQ(state_->lastActivity(), clock_.now);
    }
}

TEST_F(AutoLockTest, TimeAwayCountsFromTheLatestPauseNotification)
{
    state_->onAppLifecycleChange(AppLifecycleState::inactive);
    clock_.advance(20min);
    state_->onAppLifecycleChange(AppLifecycleState::hidden);
    clock_.advance(20min);
    state_->onAppLifecycleChange(AppLifecycleState::resumed);
    // The app was left 40 minutes ago, but the second notification moved the mark, so only 20
    // minutes count against the limit of 30. Keeping the first mark would lock here.
    EXPECT_EQ(locks(), 0);
}

TEST_F(AutoLockTest, ResumingWithoutBeingAwayOrDetachingDoesNotLock)
{
    // Five hours are over the limit, but no tick checks the idle time and no departure was
    // recorded, so the return has no time away to measure.
    clock_.advance(5h);
    state_->onAppLifecycleChange(AppLifecycleState::resumed);
    state_->onAppLifecycleChange(AppLifecycleState::detached);
    EXPECT_EQ(locks(), 0);
    EXPECT_EQ(state_->pausedAt(), std::nullopt);
    EXPECT_EQ(state_->lastActivity(), clock_.now);  // the return itself is activity
}

// Away for 31 minutes with ticks running: the idle lock at the tick after 30 minutes, and
// another one when the window is shown again.
TEST_F(AutoLockTest, HiddenFor31MinutesLocksAtTheTickAndAgainOnReturn)
{
    state_->onAppLifecycleChange(AppLifecycleState::hidden);
    runFor(1770s);
    EXPECT_EQ(locks(), 0);
    runFor(30s);
    EXPECT_EQ(locks(), 1);
    openSomeVault();
    runFor(60s);
    // The idle time is only 60 s since the first lock, so this one comes from the time away: 1860
    // s since hiding. The idle lock leaves the mark of the departure in place.
    state_->onAppLifecycleChange(AppLifecycleState::resumed);
    EXPECT_EQ(locks(), 2);
    EXPECT_EQ(navigator_->routes, (QStringList{QStringLiteral("/vault"), QStringLiteral("/vault")}));
}

TEST_F(AutoLockTest, ApplicationStatesReachTheLifecycle)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The signal is emitted by hand, so no real window has to lose focus. It shows that the state
    // listens to the application itself, and that inactive and active arrive as leaving and
    // returning.
    Q_EMIT app->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(state_->pausedAt(), clock_.now);
    clock_.advance(31min);
    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(locks(), 1);
    EXPECT_EQ(state_->pausedAt(), std::nullopt);
}

TEST_F(AutoLockTest, ChangingTheOptionKeepsTheIdleTimeCountedSoFar)
{
    runFor(600s);
    EXPECT_EQ(locks(), 0);
    // Ten minutes are already used up when the shorter limit is chosen. The choice itself neither
    // locks nor restarts the count; the next check finds 600 s against the new limit and locks
    // without the clock moving.
    setOption(SessionTimeoutOption::tenMinutes);
    EXPECT_EQ(locks(), 0);
    tick();
    EXPECT_EQ(locks(), 1);
}

TEST_F(AutoLockTest, WithNoVaultOpenNothingHappens)
{
    // The sign-in page left idle, then the window left and come back to: it stays the
    // sign-in page.
    OpenVault::clear();
    QSignalSpy changed(state_.get(), &AutoLockState::changed);
    setOption(SessionTimeoutOption::oneMinute);
    // Choosing the option has notified already; the spy is emptied so that the final count covers
    // only the idle time, the return and the direct call.
    changed.clear();
    runFor(31min);
    state_->onAppLifecycleChange(AppLifecycleState::hidden);
    clock_.advance(2h);
    state_->onAppLifecycleChange(AppLifecycleState::resumed);
    // Even the direct call does nothing without an open vault, so the check belongs to the lock
    // itself and not just to the paths that lead to it.
    state_->lockAndShowVaultGate();
    EXPECT_EQ(locks(), 0);
    EXPECT_TRUE(navigator_->routes.isEmpty());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(AutoLockTest, TheLockNotifies)
{
    QSignalSpy changed(state_.get(), &AutoLockState::changed);
    state_->lockAndShowVaultGate();
    EXPECT_EQ(locks(), 1);
    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_EQ(navigator_->routes, QStringList{QStringLiteral("/vault")});
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AutoLockTest, WithoutAContextTheLockIsSkippedButTheGateShown)
{
    navigator_->hasContext = false;
    openSomeVault();
    state_->lockAndShowVaultGate();
    // Closing the vault and emptying the lists go together: without the context neither happens,
    // yet the route still changes.
    EXPECT_EQ(locks(), 0);
    EXPECT_TRUE(OpenVault::isOpen());
    EXPECT_EQ(navigator_->routes, QStringList{QStringLiteral("/vault")});
}

TEST_F(AutoLockTest, WithoutANavigatorBothStepsAreSkippedAndListenersStillHear)
{
    // The state holds the key and not the navigator, so taking the navigator off takes effect at
    // the next lock. The fixture still owns the navigator and can show that no route was asked
    // for.
    key_.unmount();
    openSomeVault();
    QSignalSpy changed(state_.get(), &AutoLockState::changed);
    state_->lockAndShowVaultGate();
    EXPECT_TRUE(OpenVault::isOpen());
    EXPECT_TRUE(navigator_->routes.isEmpty());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AutoLockTest, AFailedRouteChangeIsLogged)
{
    test::LogCapture log;
    navigator_->failure = QStringLiteral("导航器已卸载");
    state_->lockAndShowVaultGate();
    // The failed route change does not undo the lock: the lists were emptied all the same.
    EXPECT_EQ(locks(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("导航器已卸载")));
}

TEST_F(AutoLockTest, StoredOptionLoadsWithinRangeOnly)
{
    // A notification is due only when a stored option is taken over. A missing entry, an index
    // outside 0 to 6 and a text under the integer key all leave thirty minutes in place, silently.
    const struct {
        QVariant stored;
        SessionTimeoutOption option;
        int notifications;
    } cases[] = {
        {QVariant(), SessionTimeoutOption::thirtyMinutes, 0},
        {0, SessionTimeoutOption::oneMinute, 1},
        {3, SessionTimeoutOption::oneHour, 1},
        {6, SessionTimeoutOption::onRestart, 1},
        {7, SessionTimeoutOption::thirtyMinutes, 0},
        {9, SessionTimeoutOption::thirtyMinutes, 0},
        {-1, SessionTimeoutOption::thirtyMinutes, 0},
        {QStringLiteral("3"), SessionTimeoutOption::thirtyMinutes, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // The gate holds back the answer to the read that the constructor starts. This leaves time
        // to attach the spy and to look at the state before the stored option arrives.
        test::GatedPreferences preferences;
        if (c.stored.isValid())
            preferences.inner.setEntry(kKey, c.stored);
        auto state = makeState(preferences);
        QSignalSpy changed(state.get(), &AutoLockState::changed);
        ASSERT_EQ(preferences.asked(), 1);
        EXPECT_EQ(state->sessionTimeout(), SessionTimeoutOption::thirtyMinutes);  // until the read is done
        preferences.release();
        ASSERT_EQ(preferences.answered(), 1);
        EXPECT_EQ(state->sessionTimeout(), c.option);
        EXPECT_EQ(changed.count(), c.notifications);
        // A value that cannot be used is passed over but not corrected in the store.
        EXPECT_EQ(preferences.inner.writes(), 0);
    }
}

TEST_F(AutoLockTest, SettingNotifiesThenStoresTheIndex)
{
    QSignalSpy changed(state_.get(), &AutoLockState::changed);
    setOption(SessionTimeoutOption::fourHours);
    EXPECT_EQ(preferences_.entry(kKey), QVariant(4));
    setOption(SessionTimeoutOption::fourHours);
    // Choosing the same option again notifies again; the state does not compare it with the old
    // one.
    EXPECT_EQ(changed.count(), 2);

    test::LogCapture log;
    preferences_.setFailWrites(true);
    EXPECT_FALSE(await(state_->setSessionTimeout(SessionTimeoutOption::never)).isOk());
    // The choice holds for the running app although it could not be saved. The caller learns of it
    // from the status, and the log gets a line as well.
    EXPECT_EQ(state_->sessionTimeout(), SessionTimeoutOption::never);
    EXPECT_TRUE(log.contains(QStringLiteral("保存自动锁定设置失败: ")));
}

TEST_F(AutoLockTest, ASlowLoadDoesNotUndoAChoice)
{
    test::GatedPreferences preferences;
    preferences.inner.setEntry(kKey, 0);
    auto state = makeState(preferences);
    ASSERT_EQ(preferences.asked(), 1);  // the read has taken the stored one minute
    ASSERT_TRUE(await(state->setSessionTimeout(SessionTimeoutOption::never)).isOk());
    // Attached after the choice has notified, so anything it counts would come from the late
    // answer.
    QSignalSpy changed(state.get(), &AutoLockState::changed);
    preferences.release();
    ASSERT_EQ(preferences.answered(), 1);  // the late answer has reached the state
    EXPECT_EQ(state->sessionTimeout(), SessionTimeoutOption::never);
    EXPECT_EQ(changed.count(), 0);
    // Five is the index of never, so the store and the state agree on the user's choice and not on
    // the earlier 0.
    EXPECT_EQ(preferences.inner.entry(kKey), QVariant(5));
}

TEST_F(AutoLockTest, AfterDisposalNothingLocksOrListens)
{
    int heard = 0;
    QObject::connect(state_.get(), &AutoLockState::changed, [&] { ++heard; });
    // The vault stays open and the app is later away for longer than the limit, so the absence of
    // a lock further down is due to the disposal alone.
    state_->disposeAutoLock();
    EXPECT_FALSE(timer_.active);

    QWidget window;
    const QDateTime before = state_->lastActivity();
    clock_.advance(1h);
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, {}, {});
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_EQ(state_->lastActivity(), before);

    // Called directly, past the stopped timer, to show that the check itself does nothing after
    // disposal. The lifecycle call and the application signal below try the other two ways in.
    state_->checkIdleTimeout();
    state_->onAppLifecycleChange(AppLifecycleState::hidden);
    clock_.advance(1h);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(locks(), 0);
    EXPECT_EQ(heard, 0);
}

TEST(AutoLockActivityEventTest, PointerAndKeyEventsCount)
{
    for (QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseMove,
          QEvent::HoverEnter, QEvent::HoverMove, QEvent::Wheel, QEvent::TouchBegin, QEvent::TouchUpdate,
          QEvent::TouchEnd, QEvent::TabletPress, QEvent::TabletMove, QEvent::TabletRelease, QEvent::KeyPress,
          QEvent::KeyRelease, QEvent::InputMethod})
        EXPECT_TRUE(AutoLockState::isActivityEvent(type)) << type;
    // Painting and timers go on with nobody at the machine; if they counted, a blinking cursor
    // could keep the vault open for good. A shortcut override comes ahead of a key press, which
    // counts by itself.
    for (QEvent::Type type :
         {QEvent::ShortcutOverride, QEvent::FocusIn, QEvent::Paint, QEvent::Timer, QEvent::WindowActivate})
        EXPECT_FALSE(AutoLockState::isActivityEvent(type)) << type;
}

}  // namespace
