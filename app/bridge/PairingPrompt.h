#pragma once
// The question a new origin raises before it may use the bridge, drawn in the window: the
// origin as plain text, a warning, "拒绝" and "允许". Neither button is the default one, so
// Enter never answers and Escape only closes it (which refuses this request alone). It
// closes by itself after its time-out, 30 s unless told otherwise.

#include "bridge/OriginPairing.h"
#include "shell/design/OverlayDialog.h"

#include <QTimer>

#include <functional>

class QPushButton;

namespace tamsora {

class TextLabel;

class PairingPrompt : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;
    static constexpr int kDeniedCode = 2;
    static constexpr int kTimedOutCode = 3;
    static constexpr int kDefaultTimeoutMs = 30000;

    PairingPrompt(const QString& origin, QWidget* context, int timeoutMs = kDefaultTimeoutMs);

    TextLabel* textLabel() const { return text_; }
    QPushButton* denyButton() const { return deny_; }
    QPushButton* allowButton() const { return allow_; }

    // The answer a finished prompt's result code stands for.
    static ConsentAnswer answerOf(int resultCode);

public Q_SLOTS:
    // What the time-out does: closes the prompt as a refusal.
    void timeOut();

private:
    TextLabel* text_;
    QPushButton* deny_;
    QPushButton* allow_;
    QTimer timer_;
};

// Asks in a PairingPrompt over the window that `window` gives (shown and raised first).
// Without a window or a mounted navigator the origin is refused without asking.
class PromptConsentAsker final : public ConsentAsker {
public:
    explicit PromptConsentAsker(std::function<QWidget*()> window, int timeoutMs = PairingPrompt::kDefaultTimeoutMs);
    QCoro::Task<ConsentAnswer> ask(QString origin) override;

private:
    std::function<QWidget*()> window_;
    int timeoutMs_;
};

}  // namespace tamsora
