#include "vault_ui/fields/TotpView.h"

#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "vault_ui/fields/FieldValueView.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tamsora {

namespace {

constexpr TextStyle kCodeStyle{24, 32, 600, 2, &AppPalette::textPrimary, true};
constexpr TextStyle kCountdownStyle = AppTypography::bodyMedium.withWeight(700);

qint64 systemClock() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

TotpView::TotpView(QString secret, QWidget* parent) : QWidget(parent), clock_(&systemClock)
{
    setObjectName(QStringLiteral("TotpView"));
    state_.secret = std::move(secret);
    updateTotpDisplay(state_, clock_());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    codeLabel_ = new TextLabel(QString(), kCodeStyle, this);
    countdownLabel_ = new TextLabel(QString(), kCountdownStyle, this);
    column->addWidget(codeLabel_);
    column->addWidget(countdownLabel_);
    row->addLayout(column, 1);

    copyButton_ = new IconButton(icons::contentCopy, QString(), &AppPalette::primary, this);
    copyButton_->setSizes(40, 20);
    connect(copyButton_, &QAbstractButton::clicked, this, &TotpView::copyCode);
    row->addWidget(copyButton_, 0, Qt::AlignVCenter);
    showState();

    // A child of the view: it ends with the view, so no tick follows the view's removal. Each
    // tick is set for just past the next second of the clock: a steady 1 s interval started
    // mid-second would show every count up to a second after it changed.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &TotpView::refresh);
    timer_->start(nextTickDelayMs(clock_()));
}

int TotpView::nextTickDelayMs(qint64 nowMillis)
{
    const qint64 intoSecond = ((nowMillis % kTickMs) + kTickMs) % kTickMs;
    return static_cast<int>(kTickMs - intoSecond) + kTickMarginMs;
}

int TotpView::nextTickInMs() const { return timer_ ? timer_->interval() : -1; }

void TotpView::setSecret(QString secret) { state_.secret = std::move(secret); }

void TotpView::setClock(Clock clock)
{
    clock_ = clock ? std::move(clock) : Clock(&systemClock);
    refresh();
}

void TotpView::refresh()
{
    const qint64 now = clock_();
    updateTotpDisplay(state_, now);
    showState();
    if (timer_)
        timer_->start(nextTickDelayMs(now));
}

bool TotpView::canCopy() const
{
    return !state_.codeText.isEmpty() && state_.codeText != QString::fromUtf16(kInvalidTotpSecretText);
}

bool TotpView::isTicking() const { return timer_ && timer_->isActive(); }

void TotpView::copyCode()
{
    // "无效密钥" is a message, not a code: copying it would look like a code that fails.
    if (!canCopy()) {
        showToast(this, QStringLiteral("没有可复制的验证码"), ToastType::warn);
        return;
    }
    copyFieldValue(this, state_.codeText);
}

void TotpView::showState()
{
    codeLabel_->setText(state_.codeText);
    countdownLabel_->setText(QStringLiteral("有效期：%1 秒").arg(state_.secondsLeft));
    countdownLabel_->setColor(isUrgent() ? ColorRef(&AppPalette::error) : ColorRef(&AppPalette::textSecondary));
    copyButton_->setEnabled(canCopy());
}

}  // namespace tamsora
