#include "account_ui/LoginForm.h"

#include "account_ui/AgreementRow.h"
#include "account_ui/PhoneField.h"
#include "shell/design/TextField.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace tamsora {

LoginForm::LoginForm(const LoginFormValues& values, Changed onChanged, Submit onSubmit, QWidget* parent)
    : QWidget(parent),
      onChanged_(std::move(onChanged)),
      onSubmit_(std::move(onSubmit)),
      phone_(new PhoneField),
      password_(new PasswordField(QStringLiteral("密码"), QString(), true)),
      agreement_(new AgreementRow)
{
    phone_->setText(values.phone);
    password_->setText(values.password);
    agreement_->setAgreed(values.agreed);
    password_->setAutofillHint(QStringLiteral("password"));
    password_->setInputAction(PasswordField::InputAction::done);
    // The first field still empty takes the focus when the page opens, so typing can start
    // at once: the phone, or the password when the phone is known.
    const bool phoneKnown = !values.phone.isEmpty();
    phone_->setAutofocus(!phoneKnown);
    password_->setAutofocus(phoneKnown);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(phone_);
    column->addWidget(password_);
    column->addWidget(agreement_);

    connect(phone_->lineEdit(), &QLineEdit::textChanged, this, &LoginForm::report);
    connect(password_->lineEdit(), &QLineEdit::textChanged, this, &LoginForm::report);
    connect(agreement_, &AgreementRow::agreedChanged, this, [this](bool) { report(); });
    connect(password_, &PasswordField::obscuredChanged, this, [this](bool obscured) {
        // Handed back in the same sense, so that every press flips the field.
        obscured_ = obscured;
        password_->setObscured(obscured_);
    });
    connect(phone_, &AppTextField::submitted, this, [this] {
        if (onSubmit_)
            onSubmit_();
    });
    connect(password_, &AppTextField::submitted, this, [this] {
        if (onSubmit_)
            onSubmit_();
    });
}

LoginFormValues LoginForm::values() const { return {phone_->text(), password_->text(), agreement_->isAgreed()}; }

void LoginForm::report()
{
    if (onChanged_)
        onChanged_(values());
}

}  // namespace tamsora
