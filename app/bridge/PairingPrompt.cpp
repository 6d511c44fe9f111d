/*
 * Shows the pairing question and turns the way its dialog closes into a ConsentAnswer.
 * PromptConsentAsker::ask brings the window up, opens a PairingPrompt and waits for its result
 * code. The buttons, the timer or a plain close end the dialog with a code, which answerOf
 * translates.
 */
#include "bridge/PairingPrompt.h"

#include "core/state/AppContext.h"
#include "platform/Log.h"
#include "shell/app/Tray.h"
#include "shell/design/AppTypography.h"
#include "shell/design/DialogAwait.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsora {

namespace {

QPushButton* answerButton(const QString& label)
{
    auto* button = new QPushButton(label);
    // No default button: Enter must never answer for the user.
    button->setAutoDefault(false);
    button->setDefault(false);
    // Reachable with Tab, but a click does not move the focus here.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

PairingPrompt::PairingPrompt(const QString& origin, QWidget* context, int timeoutMs)
    : OverlayDialog(context, kMaxWidth, false)
{
    setObjectName(QStringLiteral("pairingPrompt"));
    const QString title = QStringLiteral("浏览器扩展连接请求");
    setWindowTitle(title);
    setCardPadding(QMargins(24, 24, 24, 16));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(16);
    auto* heading = new TextLabel(title, AppTypography::titleMedium);
    heading->setWordWrap(true);
    column->addWidget(heading);
    text_ = new TextLabel(QStringLiteral("来源：") + origin + QStringLiteral("\n\n")
                              + QStringLiteral("该来源请求访问本机密码库。只有在你正在浏览器中主动使用 Tamsora "
                                               "扩展时才应允许；其他扩展或程序可能是恶意的。"),
                          AppTypography::bodyMedium, ColorRef(&AppPalette::textSecondary));
    text_->setWordWrap(true);
    column->addWidget(text_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch(1);
    deny_ = answerButton(QStringLiteral("拒绝"));
    styleTextButton(deny_);
    allow_ = answerButton(QStringLiteral("允许"));
    stylePrimaryButton(allow_);
    row->addWidget(deny_);
    row->addSpacing(8);
    row->addWidget(allow_);
    column->addLayout(row);
    // Denying needs a code of its own: QDialog uses 0 for a plain close and 1 for accept, and only
    // 2 leads to a stored refusal.
    connect(deny_, &QPushButton::clicked, this, [this] { done(kDeniedCode); });
    connect(allow_, &QPushButton::clicked, this, &QDialog::accept);

    timer_.setSingleShot(true);
    timer_.setInterval(timeoutMs);
    connect(&timer_, &QTimer::timeout, this, &PairingPrompt::timeOut);
    // Once the dialog has finished, the time-out must not fire and replace the answer given.
    connect(this, &QDialog::finished, &timer_, &QTimer::stop);
    // The time runs from construction, not from the moment the prompt is shown.
    timer_.start();
}

void PairingPrompt::timeOut()
{
    // A hidden prompt that already carries a code such as 1 or 2 keeps it; one still at 0 is
    // closed as timed out.
    if (isVisible() || result() == 0)
        done(kTimedOutCode);
}

ConsentAnswer PairingPrompt::answerOf(int resultCode)
{
    // 1 is allowed and 2 is denied; 0, 3 and any unknown code refuse this request without a
    // lasting effect.
    switch (resultCode) {
    case QDialog::Accepted:
        return ConsentAnswer::allowed;
    case kDeniedCode:
        return ConsentAnswer::denied;
    default:
        return ConsentAnswer::refused;
    }
}

PromptConsentAsker::PromptConsentAsker(std::function<QWidget*()> window, int timeoutMs)
    : window_(std::move(window)), timeoutMs_(timeoutMs)
{}

QCoro::Task<ConsentAnswer> PromptConsentAsker::ask(QString origin)
{
    // The window is fetched anew for each question, so it may be created or replaced after this
    // asker.
    QWidget* window = window_ ? window_() : nullptr;
    if (!window || !appNavigatorKey().currentContext()) {
        logWarning(QStringLiteral("无法获取界面上下文，拒绝未授权的来源: ") + loggableText(origin));
        co_return ConsentAnswer::refused;
    }
    // The window may be hidden in the tray: the question must be seen to be answered.
    showAndFocusWindow();
    // The prompt may be destroyed while the answer is awaited; the QPointer then reads null and
    // the deletion below is skipped.
    QPointer<PairingPrompt> prompt = new PairingPrompt(origin, window, timeoutMs_);
    const int result = co_await openAndAwait(prompt.data());
    if (prompt)
        prompt->deleteLater();
    co_return PairingPrompt::answerOf(result);
}

}  // namespace tamsora
