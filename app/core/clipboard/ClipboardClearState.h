#pragma once
// The shared state that wipes the system clipboard a chosen time after a value was copied,
// on every lock of the vault, and at the latest when the program exits.

#include "core/clipboard/ClipboardWriter.h"
#include "core/clipboard/OneShotTimer.h"
#include "core/util/StoredChoice.h"
#include "platform/PlatformResult.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace tamsora {

class PreferencesStore;

// Stored as its zero-based index; names and order are fixed.
enum class ClipboardClearOption { never, tenSeconds, thirtySeconds, oneMinute };

inline constexpr ClipboardClearOption kDefaultClipboardClearOption = ClipboardClearOption::thirtySeconds;
inline constexpr char kClipboardClearOptionKey[] = "clipboard_clear_option";

// "从不", "10秒", "30秒", "1分钟".
QString clipboardClearOptionLabel(ClipboardClearOption option);
// The delay after a copy, none for `never`.
std::optional<std::chrono::milliseconds> clipboardClearDelay(ClipboardClearOption option);
// The member of a stored index, none outside 0..3.
std::optional<ClipboardClearOption> clipboardClearOptionFromIndex(int index);
int clipboardClearOptionIndex(ClipboardClearOption option);

class ClipboardClearState : public QObject {
    Q_OBJECT

public:
    // Starts reading the stored option without waiting for it; until it is read the default
    // applies. `preferences` must outlive the object. Without a writer or a timer the system
    // clipboard and a QTimer are used.
    explicit ClipboardClearState(PreferencesStore& preferences, std::unique_ptr<ClipboardWriter> clipboard = nullptr,
                                 std::unique_ptr<OneShotTimer> timer = nullptr, QObject* parent = nullptr);
    // Runs a wipe that is still pending, so that a copied secret does not outlive the program.
    ~ClipboardClearState() override;

    ClipboardClearOption clipboardClearOption() const { return option_.value(); }

    // Sets the option and notifies (also for an unchanged value), then stores its index and
    // waits for the write. A failed write is logged and returned; the new value stays.
    QCoro::Task<StoreStatus> setClipboardClearOption(ClipboardClearOption option);

    // After each copy of a value: cancels the pending wipe and, unless the option is
    // `never`, starts a new one of the option's delay.
    void scheduleClipboardClear();

    // Puts `text` on the clipboard and schedules its wipe. The write's outcome is returned;
    // the wipe is scheduled either way.
    StoreStatus copyAndScheduleClear(const QString& text);

    // Cancels the pending wipe, puts a 44-character base64 text of 32 secure-random bytes on
    // the clipboard, then the empty text, and notifies. Failures are logged, never raised.
    // Runs to its end before it returns; the task only lets callers wait for it.
    QCoro::Task<void> clearClipboard();

    bool hasPendingClear() const { return timer_->isActive(); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadClipboardClearOption();
    void wipe();
    void runPendingClearAtExit();

    PreferencesStore& preferences_;
    std::unique_ptr<ClipboardWriter> clipboard_;
    std::unique_ptr<OneShotTimer> timer_;
    StoredChoice<ClipboardClearOption> option_;
};

}  // namespace tamsora
