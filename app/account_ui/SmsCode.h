#pragma once
// The SMS code request of the account screens and its 60-second countdown before another:
// the countdown record, the button that shows it, the runner that ticks it once a second
// (ended with the screen that owns it) and the request that turns a send into the next
// countdown. The registration, the password reset and the new-device dialog share them.

#include "shell/design/Toast.h"

#include <QObject>
#include <QPushButton>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>

class QHBoxLayout;

namespace tamsora {

// Where a code request stands: sending while the request runs, then secondsLeft from 60 down
// before the next one may go out.
struct SmsCodeCountdown {
    static constexpr int kSeconds = 60;

    bool sending = false;
    int secondsLeft = 0;
    bool canSend = true;

    static SmsCodeCountdown idle() { return {false, 0, true}; }
    static SmsCodeCountdown justSent() { return {false, kSeconds, false}; }

    // Copies that replace sending or secondsLeft and keep canSend.
    SmsCodeCountdown withSending(bool value) const
    {
        SmsCodeCountdown copy = *this;
        copy.sending = value;
        return copy;
    }
    SmsCodeCountdown withSecondsLeft(int value) const
    {
        SmsCodeCountdown copy = *this;
        copy.secondsLeft = value;
        return copy;
    }
    // The value one second later: idle after the last second, else one second less.
    SmsCodeCountdown next() const { return secondsLeft <= 1 ? idle() : withSecondsLeft(secondsLeft - 1); }
    // Whether a request may start now.
    bool mayRequest() const { return canSend && !sending; }

    bool operator==(const SmsCodeCountdown&) const = default;
};

// Holds a screen's countdown and ticks it once a second while seconds are left. It is a child
// of the screen, so the countdown ends with it.
class SmsCountdownRunner : public QObject {
    Q_OBJECT
public:
    explicit SmsCountdownRunner(QObject* parent);

    const SmsCodeCountdown& countdown() const { return countdown_; }
    // Replaces the countdown; ticking starts when seconds are left and stops when none are.
    void set(const SmsCodeCountdown& countdown);

    // The step of every countdown made from now on and of the running ones (one second);
    // tests make it shorter. A value of 0 or less restores one second.
    static void setTickIntervalMs(int ms);
    static int tickIntervalMs();

signals:
    void changed(const tamsora::SmsCodeCountdown& countdown);

private:
    void tick();

    SmsCodeCountdown countdown_;
    QTimer timer_;
};

// "发送验证码" (or the given idle text) while secondsLeft is below 1, else the seconds
// followed by " s"; enabled only while a request may start.
QString smsCodeButtonText(const SmsCodeCountdown& countdown, const QString& idleText);

// The send button of the registration and reset forms: 118 x 48, outlined without inner
// padding, bold label on one line with an ellipsis.
class SmsCodeButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 118;
    static constexpr int kHeight = 48;

    explicit SmsCodeButton(QWidget* parent = nullptr);

    void setCountdown(const SmsCodeCountdown& countdown);
    const SmsCodeCountdown& countdown() const { return countdown_; }
    // The label in full; the button shows it elided to its width.
    QString fullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showText();

    SmsCodeCountdown countdown_;
    QString fullText_;
};

// The row of a code field and its send button, 12 apart; the field takes the width left.
QHBoxLayout* smsCodeRow(QWidget* codeField, QWidget* sendButton);

using ToastCallback = std::function<void(const QString& message, ToastType type)>;

// Sends a code to the phone (trimmed). Success: the toast "验证码已发送" and just sent;
// failure: the failure's text as an error toast and idle. Never fails itself.
QCoro::Task<SmsCodeCountdown> requestSmsCode(QString phone, ToastCallback toast);

}  // namespace tamsora
