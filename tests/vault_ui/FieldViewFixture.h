#pragma once
// What the field row tests share: an application context whose clipboard state writes to a
// recording clipboard and runs its wipe after a thousandth of the chosen delay, mounted on the
// navigator key while it lives, and a record of the toasts shown.

#include "core/clipboard/ClipboardClearState.h"
#include "core/state/AppContext.h"
#include "fakes/FakePreferencesStore.h"
#include "shell/design/Toast.h"

#include "ContextNavigator.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tamsora::test {

struct ClipboardRecord {
    QStringList writes;
    QString current;
    bool refuse = false;
    std::optional<std::chrono::milliseconds> requestedDelay;
};

class RecordingClipboard final : public ClipboardWriter {
public:
    explicit RecordingClipboard(ClipboardRecord& record) : record_(record) {}
    StoreStatus writeText(const QString& text) override
    {
        record_.writes << text;
        if (record_.refuse)
            return StoreStatus::failed(QStringLiteral("剪贴板被占用"));
        record_.current = text;
        return StoreStatus::ok();
    }

private:
    ClipboardRecord& record_;
};

// A real timer that waits a thousandth of the delay it is asked for, so a test sees the
// wipe happen on its own without waiting 30 seconds.
class ShortTimer final : public OneShotTimer {
public:
    explicit ShortTimer(ClipboardRecord& record) : record_(record)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto run = std::exchange(onTimeout_, nullptr))
                run();
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override
    {
        record_.requestedDelay = delay;
        onTimeout_ = std::move(onTimeout);
        timer_.start(static_cast<int>(delay.count() / 1000));
    }
    void stop() override
    {
        timer_.stop();
        onTimeout_ = nullptr;
    }
    bool isActive() const override { return timer_.isActive(); }

private:
    ClipboardRecord& record_;
    QTimer timer_;
    std::function<void()> onTimeout_;
};

class ClipboardContext {
public:
    ClipboardContext()
        : clearState(std::make_unique<ClipboardClearState>(preferences, std::make_unique<RecordingClipboard>(clipboard),
                                                           std::make_unique<ShortTimer>(clipboard)))
    {
        context.clipboardClearState = clearState.get();
        appNavigatorKey().mount(std::make_shared<ContextNavigator>(&context));
        toastOverlay().clear();
        previousTiming_ = toastOverlay().timing();
        toastOverlay().setTiming({.showMs = 5, .fadeMs = 0});
        QObject::connect(&toastOverlay(), &ToastOverlay::toastShown, &receiver_,
                         [this](const QString& message) { toasts << message; });
    }
    ~ClipboardContext()
    {
        appNavigatorKey().unmount();
        toastOverlay().clear();
        toastOverlay().setTiming(previousTiming_);
    }
    ClipboardContext(const ClipboardContext&) = delete;
    ClipboardContext& operator=(const ClipboardContext&) = delete;

    ClipboardRecord clipboard;
    fakes::FakePreferencesStore preferences;
    std::unique_ptr<ClipboardClearState> clearState;
    AppContext context;
    QStringList toasts;

private:
    QObject receiver_;
    ToastOverlay::Timing previousTiming_;
};

}  // namespace tamsora::test
