#include "core/state/AutoLockState.h"

#include "core/state/AppContext.h"
#include "core/state/VaultLock.h"
#include "core/vault/VaultRecord.h"
#include "platform/Log.h"
#include "platform/PreferencesStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace tamsora {

using namespace std::chrono_literals;

namespace {

class QtPeriodicTimer final : public PeriodicTimer {
public:
    QtPeriodicTimer()
    {
        timer_.setSingleShot(false);
        timer_.setTimerType(Qt::CoarseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (onTick_)
                onTick_();
        });
    }

    void start(std::chrono::milliseconds period, std::function<void()> onTick) override
    {
        onTick_ = std::move(onTick);
        timer_.start(period);
    }

    void stop() override
    {
        timer_.stop();
        onTick_ = nullptr;
    }

    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> onTick_;
};

std::optional<AppLifecycleState> lifecycleOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<PeriodicTimer> makeQtPeriodicTimer() { return std::make_unique<QtPeriodicTimer>(); }

QString sessionTimeoutOptionLabel(SessionTimeoutOption option)
{
    switch (option) {
    case SessionTimeoutOption::oneMinute:
        return QStringLiteral("1分钟");
    case SessionTimeoutOption::tenMinutes:
        return QStringLiteral("10分钟");
    case SessionTimeoutOption::thirtyMinutes:
        return QStringLiteral("30分钟");
    case SessionTimeoutOption::oneHour:
        return QStringLiteral("1小时");
    case SessionTimeoutOption::fourHours:
        return QStringLiteral("4小时");
    case SessionTimeoutOption::never:
        return QStringLiteral("从不");
    case SessionTimeoutOption::onRestart:
        return QStringLiteral("重启时");
    }
    return {};
}

std::optional<std::chrono::seconds> sessionTimeoutLimit(SessionTimeoutOption option)
{
    switch (option) {
    case SessionTimeoutOption::oneMinute:
        return 60s;
    case SessionTimeoutOption::tenMinutes:
        return 600s;
    case SessionTimeoutOption::thirtyMinutes:
        return 1800s;
    case SessionTimeoutOption::oneHour:
        return 3600s;
    case SessionTimeoutOption::fourHours:
        return 14400s;
    case SessionTimeoutOption::never:
    case SessionTimeoutOption::onRestart:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SessionTimeoutOption> sessionTimeoutOptionFromIndex(int index)
{
    if (index < 0 || index > static_cast<int>(SessionTimeoutOption::onRestart))
        return std::nullopt;
    return static_cast<SessionTimeoutOption>(index);
}

int sessionTimeoutOptionIndex(SessionTimeoutOption option) { return static_cast<int>(option); }

bool AutoLockState::isActivityEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    // Someone typing a long note never touches the mouse; text composed through an input
    // method arrives as InputMethod events.
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

AutoLockState::AutoLockState(PreferencesStore& preferences, AppNavigatorKey* navigatorKey, LocalClock clock,
                             std::unique_ptr<PeriodicTimer> timer, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      navigatorKey_(navigatorKey ? *navigatorKey : appNavigatorKey()),
      clock_(clock ? std::move(clock) : LocalClock([] { return QDateTime::currentDateTime(); })),
      timer_(timer ? std::move(timer) : makeQtPeriodicTimer()),
      sessionTimeout_(kSessionTimeoutOptionKey, kDefaultSessionTimeoutOption, sessionTimeoutOptionFromIndex,
                      sessionTimeoutOptionIndex, QStringLiteral("读取自动锁定设置失败: "),
                      QStringLiteral("保存自动锁定设置失败: "))
{
    lastActivity_ = now();
    loadSessionTimeout();

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        lifecycleConnection_ =
            connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (const auto lifecycle = lifecycleOf(state))
                    onAppLifecycleChange(*lifecycle);
            });
    }
    // Installed on the application, the filter sees every pointer and key event of every window
    // before its widget does; it never consumes one.
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);

    timer_->start(kIdleCheckPeriod, [this] { checkIdleTimeout(); });
}

AutoLockState::~AutoLockState() { disposeAutoLock(); }

QDateTime AutoLockState::now() const { return clock_(); }

QCoro::Task<void> AutoLockState::loadSessionTimeout()
{
    QPointer<AutoLockState> self(this);
    const std::optional<int> stored = co_await sessionTimeout_.read(preferences_);
    if (self && !disposed_ && sessionTimeout_.adopt(stored))
        Q_EMIT changed();
}

QCoro::Task<StoreStatus> AutoLockState::setSessionTimeout(SessionTimeoutOption option)
{
    sessionTimeout_.choose(option);
    Q_EMIT changed();
    return sessionTimeout_.store(preferences_, option);
}

void AutoLockState::recordActivity()
{
    if (disposed_)
        return;
    lastActivity_ = now();
}

bool AutoLockState::eventFilter(QObject* watched, QEvent* event)
{
    if (event && isActivityEvent(event->type()))
        recordActivity();
    return QObject::eventFilter(watched, event);
}

void AutoLockState::onAppLifecycleChange(AppLifecycleState state)
{
    if (disposed_)
        return;
    switch (state) {
    case AppLifecycleState::inactive:
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
        pausedAt_ = now();
        return;
    case AppLifecycleState::resumed: {
        const QDateTime current = now();
        lastActivity_ = current;
        const auto limit = sessionTimeoutLimit(sessionTimeout_.value());
        const bool awayTooLong =
            pausedAt_ && limit && pausedAt_->msecsTo(current) >= std::chrono::milliseconds(*limit).count();
        pausedAt_.reset();
        if (awayTooLong)
            lockAndShowVaultGate();
        return;
    }
    case AppLifecycleState::detached:
        return;
    }
}

void AutoLockState::checkIdleTimeout()
{
    if (disposed_)
        return;
    const auto limit = sessionTimeoutLimit(sessionTimeout_.value());
    if (!limit)
        return;
    const QDateTime current = now();
    if (lastActivity_.msecsTo(current) < std::chrono::milliseconds(*limit).count())
        return;
    lastActivity_ = current;
    lockAndShowVaultGate();
}

void AutoLockState::lockAndShowVaultGate()
{
    // Nothing to lock: the sign-in page or the vault gate must not turn into the gate.
    if (disposed_ || !OpenVault::isOpen())
        return;
    if (AppContext* context = navigatorKey_.currentContext())
        lockVault(context);
    if (const std::shared_ptr<AppNavigator> navigator = navigatorKey_.navigator()) {
        if (const auto failure = navigator->navigateAndClear(kVaultRoute))
            logError(QStringLiteral("自动锁定后显示保险库页面失败: ") + *failure);
    }
    Q_EMIT changed();
}

void AutoLockState::disposeAutoLock()
{
    if (disposed_)
        return;
    disposed_ = true;
    timer_->stop();
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    disconnect(lifecycleConnection_);
    disconnect(this, &AutoLockState::changed, nullptr, nullptr);
}

}  // namespace tamsora
