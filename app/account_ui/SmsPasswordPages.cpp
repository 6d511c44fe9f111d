#include "account_ui/SmsPasswordPages.h"

#include "account_ui/AccountPassword.h"
#include "account_ui/OtherLoginMethods.h"
#include "account_ui/PhoneField.h"
#include "platform/Log.h"
#include "shell/app/Routes.h"
#include "shell/design/LayoutMetrics.h"
#include "shell/design/PageFrame.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsora {

SmsPasswordPage::SmsPasswordPage(const Texts& texts, bool withOtherMethods, QWidget* parent)
    : QWidget(parent), countdown_(new SmsCountdownRunner(this))
{
    card_ = new SurfaceCard(QMargins(24, 24, 24, 24));
    column_ = card_->contentLayout();
    auto* title = new TextLabel(texts.title, AppTypography::titleLarge);
    auto* subtitle = new TextLabel(texts.subtitle, AppTypography::bodyMedium);
    subtitle->setWordWrap(true);
    column_->addWidget(title);
    column_->addSpacing(4);
    column_->addWidget(subtitle);
    column_->addSpacing(24);
    // The form goes here.
    column_->addSpacing(24);

    const QPointer<SmsPasswordPage> self(this);
    mainButton_ = new QPushButton(texts.button);
    mainButton_->setObjectName(QStringLiteral("mainButton"));
    stylePrimaryButton(mainButton_);
    mainButton_->setFixedHeight(48);
    connect(mainButton_, &QPushButton::clicked, this, [self] {
        if (self)
            self->submit();
    });
    column_->addWidget(mainButton_);
    // The other sign-in methods take no space unless the platform has them; the gaps stay.
    column_->addSpacing(24);
    if (withOtherMethods) {
        otherMethods_ = new OtherLoginMethods([self](const QString& route) {
            if (self)
                self->openRoute(route);
        });
        column_->addWidget(otherMethods_);
    }
    column_->addSpacing(16);
    loginLink_ = new QPushButton(QStringLiteral("已有账号？去登录"));
    loginLink_->setObjectName(QStringLiteral("loginLink"));
    styleTextButton(loginLink_);
    connect(loginLink_, &QPushButton::clicked, this, [self] {
        if (self)
            self->openRoute(kLoginRouteName);
    });
    column_->addWidget(loginLink_, 0, Qt::AlignHCenter);

    ScrollPageFrameOptions options;
    options.showTopBar = false;
    options.paddingFor = &SmsPasswordPage::paddingFor;
    // The card itself may be as wide as dialogWidth.
    options.maxWidthIncludesPadding = false;
    frame_ = new ScrollPageFrame(card_, options);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    connect(countdown_, &SmsCountdownRunner::changed, this, [this](const SmsCodeCountdown& countdown) {
        if (form_)
            form_->setCountdown(countdown);
    });
}

SmsPasswordPage::~SmsPasswordPage() = default;

QMargins SmsPasswordPage::paddingFor(const LayoutMetrics& m)
{
    const int h = static_cast<int>(2 * m.pagePadding.horizontal);
    const int v = static_cast<int>(2 * m.pagePadding.vertical);
    return {h, v, h, 40};
}

const SmsCodeCountdown& SmsPasswordPage::countdown() const { return countdown_->countdown(); }

void SmsPasswordPage::setForm(SmsPasswordForm* form)
{
    form_ = form;
    // After the title, the 4 gap, the subtitle and the 24 gap.
    column_->insertWidget(4, form_);
    form_->setCountdown(countdown_->countdown());
}

void SmsPasswordPage::setBusy(bool busy)
{
    busy_ = busy;
    setButtonBusy(mainButton_, busy);
}

void SmsPasswordPage::openRoute(const QString& route) { openRouteWith(routeOpener_, route); }

bool SmsPasswordPage::passes(std::initializer_list<Check> checks)
{
    for (const Check& check : checks) {
        if (check.failed) {
            showToast(this, check.message, ToastType::warn);
            focusFieldAtFault(check.field);
            return false;
        }
    }
    return true;
}

QCoro::Task<void> SmsPasswordPage::sendCode(QString phone)
{
    if (!countdown_->countdown().mayRequest())
        co_return;
    if (phone.isEmpty()) {
        showToast(this, QStringLiteral("请输入手机号"), ToastType::warn);
        focusFieldAtFault(form_ ? form_->phoneField() : nullptr);
        co_return;
    }
    const QPointer<SmsPasswordPage> self(this);
    countdown_->set(countdown_->countdown().withSending(true));
    ToastCallback toast = [self](const QString& message, ToastType type) {
        if (self)
            showToast(self, message, type);
    };
    QCoro::Task<SmsCodeCountdown> requesting = requestSmsCode(std::move(phone), std::move(toast));
    const SmsCodeCountdown next = co_await std::move(requesting);
    if (!self)
        co_return;
    countdown_->set(next);
}

RegisterPage::RegisterPage(QWidget* parent)
    : SmsPasswordPage({QStringLiteral("注册"), QStringLiteral("创建账号并启用安全密码保险库"), QStringLiteral("注册")},
                      true, parent)
{
    setObjectName(QStringLiteral("registerPage"));
    const QPointer<RegisterPage> self(this);
    form_ = new RegisterForm(
        values_, [this](const RegisterFormValues& values) { values_ = values; },
        [self] {
            if (self)
                self->submitRegister();
        },
        countdown(),
        [self] {
            if (self)
                self->sendRegisterCode();
        });
    setForm(form_);
}

QCoro::Task<void> RegisterPage::sendRegisterCode()
{
    QCoro::Task<void> sending = sendCode(values_.phone);
    co_await std::move(sending);
}

QCoro::Task<void> RegisterPage::submitRegister()
{
    // Return in a field while a registration runs would start a second one.
    if (isBusy())
        co_return;
    const RegisterFormValues v = values_;
    // The same text is checked, compared and sent: the trimmed one, as the sign-in sends it.
    const QString password = accountPasswordText(v.password);
    const QString confirmation = accountPasswordText(v.confirmation);
    if (!passes({{v.phone.isEmpty(), QStringLiteral("请输入手机号"), form_->phoneField()},
                 {v.code.isEmpty(), QStringLiteral("请输入验证码"), form_->codeField()},
                 {v.password.isEmpty(), QStringLiteral("请输入密码"), form_->passwordField()},
                 {v.confirmation.isEmpty(), QStringLiteral("请确认密码"), form_->confirmationField()},
                 {!v.agreed, QStringLiteral("请阅读并同意用户协议和隐私政策")},
                 {!isAccountPasswordValid(password), accountPasswordRuleText(), form_->passwordField()},
                 {password != confirmation, QStringLiteral("两次密码输入不一致"), form_->confirmationField()}}))
        co_return;

    const QPointer<RegisterPage> self(this);
    setBusy(true);
    const QString phone = v.phone.trimmed();
    const QString code = v.code.trimmed();
    QCoro::Task<AccountResult<LoginResponseData>> registering = registerAccount(phone, code, password);
    AccountResult<LoginResponseData> registered = co_await std::move(registering);
    if (!self)
        co_return;
    if (!registered) {
        showToast(this, shownFailureText(registered.failureText()), ToastType::error);
        setBusy(false);
        co_return;
    }

    std::function<void(const QString&)> message = [self](const QString& text) {
        if (self)
            showToast(self, text, ToastType::success);
    };
    std::function<void()> navigate = [self] {
        if (self)
            self->openRoute(kVaultRouteName);
    };
    QCoro::Task<AccountStatus> finishing =
        finishRegister(registered.value(), currentSessionStore(), std::move(message), std::move(navigate));
    const AccountStatus done = co_await std::move(finishing);
    if (!self)
        co_return;
    setBusy(false);
    if (!done) {
        // The account exists now: a second press would only hear that the phone is taken.
        // The user signs in with the password just chosen instead.
        const QString text =
            QStringLiteral("账号已创建，但自动登录失败，请登录: ") + shownFailureText(done.failureText());
        logError(text);
        showToast(this, text, ToastType::error);
        openRoute(kLoginRouteName);
    }
}

ResetPasswordPage::ResetPasswordPage(QWidget* parent)
    : SmsPasswordPage(
        {QStringLiteral("找回密码"), QStringLiteral("通过手机号验证码重置保险库登录密码"), QStringLiteral("重置密码")},
        false, parent)
{
    setObjectName(QStringLiteral("resetPasswordPage"));
    const QPointer<ResetPasswordPage> self(this);
    form_ = new ResetPasswordForm(
        values_, [this](const ResetPasswordFormValues& values) { values_ = values; },
        [self] {
            if (self)
                self->submitResetPassword();
        },
        countdown(),
        [self] {
            if (self)
                self->sendResetCode();
        });
    setForm(form_);
}

QCoro::Task<void> ResetPasswordPage::sendResetCode()
{
    QCoro::Task<void> sending = sendCode(values_.phone);
    co_await std::move(sending);
}

QCoro::Task<void> ResetPasswordPage::submitResetPassword()
{
    if (isBusy())
        co_return;
    const ResetPasswordFormValues v = values_;
    const QString password = accountPasswordText(v.newPassword);
    const QString confirmation = accountPasswordText(v.confirmation);
    if (!passes({{v.phone.isEmpty(), QStringLiteral("请输入手机号"), form_->phoneField()},
                 {v.code.isEmpty(), QStringLiteral("请输入验证码"), form_->codeField()},
                 {v.newPassword.isEmpty(), QStringLiteral("请输入新密码"), form_->passwordField()},
                 {v.confirmation.isEmpty(), QStringLiteral("请确认新密码"), form_->confirmationField()},
                 {!isAccountPasswordValid(password), accountPasswordRuleText(), form_->passwordField()},
                 {password != confirmation, QStringLiteral("两次密码输入不一致"), form_->confirmationField()}}))
        co_return;

    const QPointer<ResetPasswordPage> self(this);
    setBusy(true);
    const QString phone = v.phone.trimmed();
    const QString code = v.code.trimmed();
    QCoro::Task<AccountStatus> resetting = resetAccountPassword(phone, code, password);
    const AccountStatus reset = co_await std::move(resetting);
    if (!self)
        co_return;
    setBusy(false);
    if (!reset) {
        showToast(this, shownFailureText(reset.failureText()), ToastType::error);
        co_return;
    }
    showToast(this, QStringLiteral("密码重置成功，请登录"), ToastType::success);
    openRoute(kLoginRouteName);
}

}  // namespace tamsora
