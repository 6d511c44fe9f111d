#pragma once
// The form block of the sign-in card: the phone field, the password field and the
// agreement row, 16 apart. It fills its fields from the values it is made with, hands every
// change to the page as new values, and runs the page's submit action on Return in either
// field.

#include "account_ui/LoginFormValues.h"

#include <QWidget>

#include <functional>

namespace tamsora {

class AgreementRow;
class PasswordField;
class PhoneField;

class LoginForm : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(const LoginFormValues&)>;
    using Submit = std::function<void()>;

    LoginForm(const LoginFormValues& values, Changed onChanged, Submit onSubmit, QWidget* parent = nullptr);

    PhoneField* phoneField() const { return phone_; }
    PasswordField* passwordField() const { return password_; }
    AgreementRow* agreementRow() const { return agreement_; }
    // The visibility the password field last reported (hidden at start).
    bool passwordObscured() const { return obscured_; }

    LoginFormValues values() const;

private:
    void report();

    Changed onChanged_;
    Submit onSubmit_;
    PhoneField* phone_;
    PasswordField* password_;
    AgreementRow* agreement_;
    bool obscured_ = true;
};

}  // namespace tamsora
