#pragma once
// The form blocks of the registration and the password reset: the phone, the SMS code with
// its send button, the password with the rule line under it, its confirmation and, for the
// registration, the agreement row. They fill their fields from the values they are made
// with, hand every change to the page as new values, and run the page's submit action on
// Return in any field.

#include "account_ui/SmsCode.h"

#include <QWidget>

#include <functional>

namespace tamsora {

class AgreementRow;
class AppTextField;
class PasswordField;
class PhoneField;
class TextLabel;

// What the registration form holds.
struct RegisterFormValues {
    QString phone;
    QString password;
    QString confirmation;
    QString code;
    bool agreed = false;

    bool operator==(const RegisterFormValues&) const = default;
};

// What the reset form holds.
struct ResetPasswordFormValues {
    QString phone;
    QString code;
    QString newPassword;
    QString confirmation;

    bool operator==(const ResetPasswordFormValues&) const = default;
};

// The rows both forms have, 16 apart (8 between the password and its rule line).
class SmsPasswordForm : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<void()>;
    using SendCode = std::function<void()>;

    PhoneField* phoneField() const { return phone_; }
    AppTextField* codeField() const { return code_; }
    SmsCodeButton* sendButton() const { return send_; }
    PasswordField* passwordField() const { return password_; }
    PasswordField* confirmationField() const { return confirmation_; }
    TextLabel* ruleLine() const { return rule_; }
    // Null on the reset form.
    AgreementRow* agreementRow() const { return agreement_; }

    // The visibility each password field last reported (hidden at start).
    bool passwordObscured() const { return passwordObscured_; }
    bool confirmationObscured() const { return confirmationObscured_; }

    void setCountdown(const SmsCodeCountdown& countdown);

protected:
    struct Texts {
        QString password;
        QString confirmation;
    };
    struct Filled {
        QString phone;
        QString code;
        QString password;
        QString confirmation;
        bool agreed = false;
    };
    SmsPasswordForm(Texts texts, bool withAgreement, const Filled& filled, const SmsCodeCountdown& countdown,
                    Submit onSubmit, SendCode onSendCode, QWidget* parent);

    // Hands the current values to the page.
    virtual void report() = 0;

private:
    Submit onSubmit_;
    SendCode onSendCode_;
    PhoneField* phone_;
    AppTextField* code_;
    SmsCodeButton* send_;
    PasswordField* password_;
    TextLabel* rule_;
    PasswordField* confirmation_;
    AgreementRow* agreement_ = nullptr;
    bool passwordObscured_ = true;
    bool confirmationObscured_ = true;
};

class RegisterForm : public SmsPasswordForm {
    Q_OBJECT
public:
    using Changed = std::function<void(const RegisterFormValues&)>;

    RegisterForm(const RegisterFormValues& values, Changed onChanged, Submit onSubmit,
                 const SmsCodeCountdown& countdown, SendCode onSendCode, QWidget* parent = nullptr);

    RegisterFormValues values() const;

protected:
    void report() override;

private:
    Changed onChanged_;
};

class ResetPasswordForm : public SmsPasswordForm {
    Q_OBJECT
public:
    using Changed = std::function<void(const ResetPasswordFormValues&)>;

    ResetPasswordForm(const ResetPasswordFormValues& values, Changed onChanged, Submit onSubmit,
                      const SmsCodeCountdown& countdown, SendCode onSendCode, QWidget* parent = nullptr);

    ResetPasswordFormValues values() const;

protected:
    void report() override;

private:
    Changed onChanged_;
};

}  // namespace tamsora
