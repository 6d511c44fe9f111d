#include "account_ui/SmsPasswordForms.h"

#include "account_ui/AccountPassword.h"
#include "account_ui/AgreementRow.h"
#include "account_ui/PhoneField.h"
#include "shell/design/AppIcons.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace tamsora {

SmsPasswordForm::SmsPasswordForm(Texts texts, bool withAgreement, const Filled& filled,
                                 const SmsCodeCountdown& countdown, Submit onSubmit, SendCode onSendCode,
                                 QWidget* parent)
    : QWidget(parent),
      onSubmit_(std::move(onSubmit)),
      onSendCode_(std::move(onSendCode)),
      phone_(new PhoneField),
      code_(new AppTextField(QStringLiteral("验证码"))),
      send_(new SmsCodeButton),
      password_(new PasswordField(texts.password, QString(), true)),
      rule_(new TextLabel(accountPasswordRuleText(), AppTypography::bodySmall)),
      confirmation_(new PasswordField(texts.confirmation, QString(), true))
{
    code_->setPrefixIcon(icons::security);
    code_->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    for (PasswordField* field : {password_, confirmation_})
        field->setAutofillHint(QStringLiteral("newPassword"));
    password_->setInputAction(PasswordField::InputAction::next);
    confirmation_->setInputAction(PasswordField::InputAction::done);
    rule_->setWordWrap(true);
    rule_->setAlignment(Qt::AlignLeft);

    phone_->setText(filled.phone);
    code_->setText(filled.code);
    password_->setText(filled.password);
    confirmation_->setText(filled.confirmation);
    send_->setCountdown(countdown);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(phone_);
    column->addSpacing(16);
    column->addLayout(smsCodeRow(code_, send_));
    column->addSpacing(16);
    column->addWidget(password_);
    column->addSpacing(8);
    column->addWidget(rule_);
    column->addSpacing(16);
    column->addWidget(confirmation_);

    if (withAgreement) {
        agreement_ = new AgreementRow;
        agreement_->setAgreed(filled.agreed);
        column->addSpacing(16);
        column->addWidget(agreement_);
        connect(agreement_, &AgreementRow::agreedChanged, this, [this](bool) { report(); });
    }
    // The first field takes the focus when the page opens, so typing can start at once.
    phone_->setAutofocus(true);

    for (QLineEdit* edit : {phone_->lineEdit(), code_->lineEdit(), password_->lineEdit(), confirmation_->lineEdit()})
        connect(edit, &QLineEdit::textChanged, this, [this] { report(); });
    // Each field's reported visibility is handed back in the same sense, so every press of
    // its show/hide control flips that field.
    connect(password_, &PasswordField::obscuredChanged, this, [this](bool obscured) {
        passwordObscured_ = obscured;
        password_->setObscured(obscured);
    });
    connect(confirmation_, &PasswordField::obscuredChanged, this, [this](bool obscured) {
        confirmationObscured_ = obscured;
        confirmation_->setObscured(obscured);
    });
    for (AppTextField* field : {static_cast<AppTextField*>(phone_), code_, static_cast<AppTextField*>(password_),
                                static_cast<AppTextField*>(confirmation_)}) {
        connect(field, &AppTextField::submitted, this, [this] {
            if (onSubmit_)
                onSubmit_();
        });
    }
    connect(send_, &QPushButton::clicked, this, [this] {
        if (onSendCode_)
            onSendCode_();
    });
}

void SmsPasswordForm::setCountdown(const SmsCodeCountdown& countdown)
{
    // A pressed send button that turns disabled would hand the focus on to the password
    // field; the code the user types next belongs in the code field.
    const bool hadFocus = send_->hasFocus();
    send_->setCountdown(countdown);
    if (hadFocus && !send_->isEnabled())
        code_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

RegisterForm::RegisterForm(const RegisterFormValues& values, Changed onChanged, Submit onSubmit,
                           const SmsCodeCountdown& countdown, SendCode onSendCode, QWidget* parent)
    : SmsPasswordForm({QStringLiteral("密码"), QStringLiteral("确认密码")}, true,
                      {values.phone, values.code, values.password, values.confirmation, values.agreed}, countdown,
                      std::move(onSubmit), std::move(onSendCode), parent),
      onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("registerForm"));
}

RegisterFormValues RegisterForm::values() const
{
    return {phoneField()->text(), passwordField()->text(), confirmationField()->text(), codeField()->text(),
            agreementRow()->isAgreed()};
}

void RegisterForm::report()
{
    if (onChanged_)
        onChanged_(values());
}

ResetPasswordForm::ResetPasswordForm(const ResetPasswordFormValues& values, Changed onChanged, Submit onSubmit,
                                     const SmsCodeCountdown& countdown, SendCode onSendCode, QWidget* parent)
    : SmsPasswordForm({QStringLiteral("新密码"), QStringLiteral("确认新密码")}, false,
                      {values.phone, values.code, values.newPassword, values.confirmation, false}, countdown,
                      std::move(onSubmit), std::move(onSendCode), parent),
      onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("resetPasswordForm"));
}

ResetPasswordFormValues ResetPasswordForm::values() const
{
    return {phoneField()->text(), codeField()->text(), passwordField()->text(), confirmationField()->text()};
}

void ResetPasswordForm::report()
{
    if (onChanged_)
        onChanged_(values());
}

}  // namespace tamsora
