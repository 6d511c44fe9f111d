#pragma once
// The live one-time code of a TOTP field: the current code in large monospace digits, the
// seconds until it changes (in the error colour for the last five), refreshed every second,
// and a button that copies the code shown (never the secret).

#include "core/otp/Totp.h"

#include <QString>
#include <QWidget>

#include <functional>

class QTimer;

namespace tamsora {

class IconButton;
class TextLabel;

class TotpView : public QWidget {
    Q_OBJECT
public:
    // Milliseconds since 1970; tests fix it, the program reads the system clock.
    using Clock = std::function<qint64()>;

    static constexpr int kTickMs = 1000;
    // Ticks land this long after a second of the clock begins, so a timer that fires a little
    // early still reads the new second.
    static constexpr int kTickMarginMs = 10;
    // How long from `nowMillis` until the next tick: just past the next whole second.
    static int nextTickDelayMs(qint64 nowMillis);
    // At or below this many seconds left the countdown turns to the error colour.
    static constexpr int kUrgentSeconds = 5;

    explicit TotpView(QString secret, QWidget* parent = nullptr);

    // The next tick reads the new secret, so it shows within a second.
    void setSecret(QString secret);
    QString secret() const { return state_.secret; }

    // Replaces the clock and refreshes at once.
    void setClock(Clock clock);
    // Recomputes the code and the countdown from the clock, as every tick does.
    void refresh();

    QString codeText() const { return state_.codeText; }
    int secondsLeft() const { return state_.secondsLeft; }
    bool isUrgent() const { return state_.secondsLeft <= kUrgentSeconds; }
    // False while there is no code to copy (no secret, or "无效密钥").
    bool canCopy() const;
    bool isTicking() const;
    int nextTickInMs() const;

    TextLabel* codeLabel() const { return codeLabel_; }
    TextLabel* countdownLabel() const { return countdownLabel_; }
    IconButton* copyButton() const { return copyButton_; }

    // Copies the code shown, with the clipboard's scheduled wipe and "已复制".
    void copyCode();

private:
    void showState();

    TotpViewState state_;
    Clock clock_;
    QTimer* timer_ = nullptr;
    TextLabel* codeLabel_ = nullptr;
    TextLabel* countdownLabel_ = nullptr;
    IconButton* copyButton_ = nullptr;
};

}  // namespace tamsora
