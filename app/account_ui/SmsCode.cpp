#include "account_ui/SmsCode.h"

#include "core/service/AccountCalls.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QPointer>

namespace tamsora {

namespace {

constexpr int kSecondMs = 1000;
int gTickMs = kSecondMs;

// Every runner alive, so that a new step reaches the running countdowns too.
QList<QPointer<SmsCountdownRunner>>& runners()
{
    static QList<QPointer<SmsCountdownRunner>> list;
    return list;
}

ButtonStyle smsButtonStyle(const AppPalette& palette)
{
    ButtonStyle s = secondaryButtonStyle(palette, SmsCodeButton::kHeight);
    s.paddingHorizontal = 0;
    // The style sheet's minimum width would otherwise undo the fixed width.
    s.minimumSize = QSize(SmsCodeButton::kWidth, SmsCodeButton::kHeight);
    s.radius = 12;
    s.textStyle = AppTypography::labelLarge.withWeight(700);
    return s;
}

}  // namespace

SmsCountdownRunner::SmsCountdownRunner(QObject* parent) : QObject(parent)
{
    timer_.setInterval(gTickMs);
    connect(&timer_, &QTimer::timeout, this, &SmsCountdownRunner::tick);
    runners().removeAll(nullptr);
    runners() << QPointer<SmsCountdownRunner>(this);
}

void SmsCountdownRunner::setTickIntervalMs(int ms)
{
    gTickMs = ms > 0 ? ms : kSecondMs;
    for (const QPointer<SmsCountdownRunner>& runner : runners())
        if (runner)
            runner->timer_.setInterval(gTickMs);
}

int SmsCountdownRunner::tickIntervalMs() { return gTickMs; }

void SmsCountdownRunner::set(const SmsCodeCountdown& countdown)
{
    countdown_ = countdown;
    if (countdown_.secondsLeft > 0) {
        if (!timer_.isActive())
            timer_.start(gTickMs);
    } else {
        timer_.stop();
    }
    emit changed(countdown_);
}

void SmsCountdownRunner::tick() { set(countdown_.next()); }

QString smsCodeButtonText(const SmsCodeCountdown& countdown, const QString& idleText)
{
    return countdown.secondsLeft < 1 ? idleText : QString::number(countdown.secondsLeft) + QStringLiteral(" s");
}

SmsCodeButton::SmsCodeButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("smsCodeButton"));
    applyButtonStyle(this, smsButtonStyle);
    setFixedSize(kWidth, kHeight);
    setAutoDefault(false);
    setCountdown(SmsCodeCountdown::idle());
}

void SmsCodeButton::setCountdown(const SmsCodeCountdown& countdown)
{
    countdown_ = countdown;
    fullText_ = smsCodeButtonText(countdown_, QStringLiteral("发送验证码"));
    setEnabled(countdown_.mayRequest());
    showText();
}

void SmsCodeButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    showText();
}

void SmsCodeButton::showText()
{
    // One line: a label wider than the button ends in an ellipsis.
    setText(fontMetrics().elidedText(fullText_, Qt::ElideRight, std::max(0, width() - 8)));
}

QHBoxLayout* smsCodeRow(QWidget* codeField, QWidget* sendButton)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(codeField, 1, Qt::AlignBottom);
    row->addWidget(sendButton, 0, Qt::AlignBottom);
    return row;
}

QCoro::Task<SmsCodeCountdown> requestSmsCode(QString phone, ToastCallback toast)
{
    const AccountStatus sent = co_await sendSmsCode(phone.trimmed());
    if (sent) {
        if (toast)
            toast(QStringLiteral("验证码已发送"), ToastType::success);
        co_return SmsCodeCountdown::justSent();
    }
    if (toast)
        toast(shownFailureText(sent.failureText()), ToastType::error);
    co_return SmsCodeCountdown::idle();
}

}  // namespace tamsora
