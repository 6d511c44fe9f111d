#include "account_ui/DeviceVerificationDialog.h"

#include "shell/design/AppIcons.h"
#include "shell/design/DialogAwait.h"
#include "shell/design/IconView.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsora {

namespace {

// A filled box of radius 12 around the masked phone.
class PhoneBox : public RoundedSurface {
public:
    PhoneBox(TextLabel* label, QWidget* parent = nullptr) : RoundedSurface(&AppPalette::backgroundSunken, 12, parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(8);
        row->addWidget(new IconView(icons::phone, 16, ColorRef(&AppPalette::textSecondary)), 0, Qt::AlignVCenter);
        row->addWidget(label, 1, Qt::AlignVCenter);
    }
};

// Softly filled, without an outline: the primary colour on its subtle tint.
ButtonStyle softButtonStyle(const AppPalette& p)
{
    ButtonStyle s = filledButtonStyle(p.primarySubtle, withOpacity(p.textTertiary, 0.12), p.textTertiary, p.primary,
                                      QSize(88, 48), AppTypography::labelLarge);
    s.paddingHorizontal = 16;
    return s;
}

}  // namespace

DeviceVerificationDialog::DeviceVerificationDialog(QString accessToken, QString phone, QWidget* context)
    : OverlayDialog(context, kMaxWidth, false),
      accessToken_(std::move(accessToken)),
      phone_(std::move(phone)),
      countdown_(new SmsCountdownRunner(this))
{
    setObjectName(QStringLiteral("deviceVerificationDialog"));
    setCardRadius(32);
    setCardPadding(QMargins(24, 24, 24, 24));
    QVBoxLayout* column = contentLayout();

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(12);
    titleRow->addStretch(1);
    titleRow->addWidget(new IconView(icons::security, 24, ColorRef(&AppPalette::primary)), 0, Qt::AlignVCenter);
    titleRow->addWidget(new TextLabel(QStringLiteral("设备验证"), AppTypography::titleMedium), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addSpacing(16);

    auto* notice =
        new TextLabel(QStringLiteral("检测到您在新设备上登录，请输入手机验证码进行验证"), AppTypography::bodyMedium);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignHCenter);
    column->addWidget(notice);
    column->addSpacing(24);

    phoneLabel_ = new TextLabel(maskedPhone(phone_), AppTypography::bodyMedium, ColorRef(&AppPalette::textPrimary));
    column->addWidget(new PhoneBox(phoneLabel_));
    column->addSpacing(16);

    code_ = new AppTextField(QStringLiteral("验证码"));
    code_->setPrefixIcon(icons::security);
    code_->setTextStyle(AppTypography::mono);
    code_->lineEdit()->setMaxLength(kCodeLength);
    code_->lineEdit()->setInputMethodHints(Qt::ImhNoPredictiveText);
    send_ = new QPushButton(QStringLiteral("发送"));
    send_->setObjectName(QStringLiteral("sendCodeButton"));
    applyButtonStyle(send_, softButtonStyle);
    send_->setFixedHeight(48);
    column->addLayout(smsCodeRow(code_, send_));
    column->addSpacing(24);

    cancel_ = new QPushButton(QStringLiteral("取消"));
    verify_ = new QPushButton(QStringLiteral("验证登录"));
    verify_->setObjectName(QStringLiteral("verifyButton"));
    styleSecondaryButton(cancel_);
    stylePrimaryButton(verify_);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(verify_, 1);
    column->addLayout(buttons);

    // Return in the code field confirms; it never presses "取消" or "发送".
    for (QPushButton* b : {send_, cancel_, verify_})
        b->setAutoDefault(false);
    verify_->setDefault(true);

    QPointer<DeviceVerificationDialog> self(this);
    connect(send_, &QPushButton::clicked, this, [self] {
        if (self)
            self->sendVerificationCode();
    });
    connect(verify_, &QPushButton::clicked, this, [self] {
        if (self)
            self->submitDeviceVerification();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(code_, &AppTextField::submitted, this, [self] {
        if (self)
            self->submitDeviceVerification();
    });

    connect(countdown_, &SmsCountdownRunner::changed, this, &DeviceVerificationDialog::refreshButtons);
    refreshButtons();
}

DeviceVerificationDialog::~DeviceVerificationDialog() = default;

QString DeviceVerificationDialog::maskedPhone(const QString& phone)
{
    return phone.left(3) + QStringLiteral("****") + phone.mid(7);
}

QCoro::Task<std::optional<LoginResponseData>> DeviceVerificationDialog::ask(QWidget* context, QString accessToken,
                                                                            QString phone)
{
    QPointer<DeviceVerificationDialog> dialog =
        new DeviceVerificationDialog(std::move(accessToken), std::move(phone), context);
    const int code = co_await openAndAwait(dialog);
    std::optional<LoginResponseData> result;
    if (dialog) {
        if (code == QDialog::Accepted)
            result = dialog->result();
        dialog->deleteLater();
    }
    co_return result;
}

void DeviceVerificationDialog::showEvent(QShowEvent* event)
{
    OverlayDialog::showEvent(event);
    code_->setFocus(Qt::OtherFocusReason);
    if (!sentOnOpen_) {
        // The first code goes out as the dialog opens, without a press of "发送".
        sentOnOpen_ = true;
        sendVerificationCode();
    }
}

void DeviceVerificationDialog::refreshButtons()
{
    const SmsCodeCountdown& countdown = countdown_->countdown();
    send_->setText(smsCodeButtonText(countdown, QStringLiteral("发送")));
    send_->setEnabled(countdown.mayRequest());
    cancel_->setEnabled(!verifying_);
    setButtonBusy(verify_, verifying_);
}

QCoro::Task<void> DeviceVerificationDialog::sendVerificationCode()
{
    if (!countdown_->countdown().mayRequest())
        co_return;
    const QPointer<DeviceVerificationDialog> self(this);
    countdown_->set(countdown_->countdown().withSending(true));
    const AccountStatus sent = co_await sendSmsCode(phone_);
    if (!self)
        co_return;
    if (sent) {
        countdown_->set(SmsCodeCountdown::justSent());
        showToast(this, QStringLiteral("验证码已发送"), ToastType::success);
    } else {
        // The seconds left stay as they were.
        countdown_->set(countdown_->countdown().withSending(false));
        showToast(this, shownFailureText(sent.failureText()), ToastType::error);
    }
}

QCoro::Task<void> DeviceVerificationDialog::submitDeviceVerification()
{
    if (verifying_)
        co_return;
    const QString code = code_->text().trimmed();
    if (code.isEmpty()) {
        showToast(this, QStringLiteral("请输入验证码"), ToastType::warn);
        co_return;
    }
    const QPointer<DeviceVerificationDialog> self(this);
    verifying_ = true;
    refreshButtons();
    AccountResult<LoginResponseData> verified = co_await verifyDeviceToken(accessToken_, code);
    if (!self)
        co_return;
    verifying_ = false;
    refreshButtons();
    if (verified) {
        result_ = verified.value();
        countdown_->set(SmsCodeCountdown::idle());
        accept();
        co_return;
    }
    showToast(this, shownFailureText(verified.failureText()), ToastType::error);
}

}  // namespace tamsora
