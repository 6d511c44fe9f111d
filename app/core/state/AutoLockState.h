#pragma once
// Locking the open vault after a chosen idle time, or when the user comes back to the window
// after being away at least that long, and showing the vault gate. Pointer events and typing
// inside the window count as activity. The choice is kept in the preferences under
// "session_timeout_option" as its index.
//
// The checks run whether or not a vault is open, but the lock only acts on an open vault:
// with none open (the sign-in page, the vault gate) the window stays where it is.

#include "core/util/StoredChoice.h"
#include "platform/PlatformResult.h"

#include <QDateTime>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tamsora {

class AppNavigatorKey;
class PreferencesStore;

// Stored as its zero-based index; names and order are fixed.
enum class SessionTimeoutOption { oneMinute, tenMinutes, thirtyMinutes, oneHour, fourHours, never, onRestart };

inline constexpr SessionTimeoutOption kDefaultSessionTimeoutOption = SessionTimeoutOption::thirtyMinutes;
inline constexpr char kSessionTimeoutOptionKey[] = "session_timeout_option";

// "1分钟", "10分钟", "30分钟", "1小时", "4小时", "从不", "重启时".
QString sessionTimeoutOptionLabel(SessionTimeoutOption option);
// The idle limit; none for `never` and `onRestart`, which lock by no time at all (the vault
// is closed at every start of the program anyway).
std::optional<std::chrono::seconds> sessionTimeoutLimit(SessionTimeoutOption option);
// The member of a stored index, none outside 0..6.
std::optional<SessionTimeoutOption> sessionTimeoutOptionFromIndex(int index);
int sessionTimeoutOptionIndex(SessionTimeoutOption option);

// The application's lifecycle as the auto-lock sees it. Qt's application states map onto it:
// active -> resumed, inactive -> inactive, hidden -> hidden, suspended -> paused.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// A periodic timer on the event loop, behind an interface so that tests run its ticks by hand.
class PeriodicTimer {
public:
    virtual ~PeriodicTimer() = default;
    // Runs `onTick` every `period` until stopped; a new start replaces the old one.
    virtual void start(std::chrono::milliseconds period, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The real timer (QTimer).
std::unique_ptr<PeriodicTimer> makeQtPeriodicTimer();

// The local date and time now; tests give their own.
using LocalClock = std::function<QDateTime()>;

class AutoLockState : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kIdleCheckPeriod{30};

    // Starts reading the stored option without waiting for it (until then the default
    // applies), watches the application's lifecycle and every pointer and key event of the
    // application, and starts the idle check every 30 s. `preferences` and `navigatorKey`
    // must outlive the object; without a navigator key the application's one is used, and
    // without a clock or a timer the system's local time and a QTimer.
    explicit AutoLockState(PreferencesStore& preferences, AppNavigatorKey* navigatorKey = nullptr,
                           LocalClock clock = {}, std::unique_ptr<PeriodicTimer> timer = nullptr,
                           QObject* parent = nullptr);
    ~AutoLockState() override;

    SessionTimeoutOption sessionTimeout() const { return sessionTimeout_.value(); }
    QDateTime lastActivity() const { return lastActivity_; }
    // When the application last went away, none while it is in front.
    std::optional<QDateTime> pausedAt() const { return pausedAt_; }

    // Sets the option and notifies (also for an unchanged value), then stores its index and
    // waits for the write. A failed write is logged and returned; the new value stays. The
    // idle time counted so far is kept: the new limit applies from the next check.
    QCoro::Task<StoreStatus> setSessionTimeout(SessionTimeoutOption option);

    // A pointer or key event inside the window: the idle time starts again.
    void recordActivity();
    void onAppLifecycleChange(AppLifecycleState state);
    // The idle timer's check: locks once the idle limit has passed since the last activity.
    void checkIdleTimeout();
    // With a vault open: locks it with the navigator's current context (skipped while there
    // is none), shows the vault gate ("/vault") as the only route (skipped without a
    // navigator), and notifies. With no vault open it does nothing.
    void lockAndShowVaultGate();

    // Stops the idle timer, the pointer hook and the lifecycle watch, and lets go of every
    // listener. Nothing locks after it. The destructor runs it too.
    void disposeAutoLock();

    // Whether an event of this type is activity: pointer (press, release, double click, move,
    // hover, scroll, touch, stylus) or typing (key press and release, input-method text).
    static bool isActivityEvent(QEvent::Type type);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> loadSessionTimeout();
    QDateTime now() const;

    PreferencesStore& preferences_;
    AppNavigatorKey& navigatorKey_;
    LocalClock clock_;
    std::unique_ptr<PeriodicTimer> timer_;
    QMetaObject::Connection lifecycleConnection_;
    StoredChoice<SessionTimeoutOption> sessionTimeout_;
    QDateTime lastActivity_;
    std::optional<QDateTime> pausedAt_;
    bool disposed_ = false;
};

}  // namespace tamsora
