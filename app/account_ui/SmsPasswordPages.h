#pragma once
// The registration ("/register") and the password reset ("/reset-password"): one card in a
// scrolling page without a top bar, at most the layout's dialogWidth wide, with the title,
// the form, the main button and "已有账号？去登录". Both send SMS codes with the 60-second
// countdown before another; the registration signs the new user in and opens the vault
// gate, the reset leads back to the sign-in page.

#include "account_ui/AccountNavigation.h"
#include "account_ui/SmsPasswordForms.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <initializer_list>
#include <utility>

class QPushButton;
class QVBoxLayout;

namespace tamsora {

class OtherLoginMethods;
class ScrollPageFrame;
class SurfaceCard;
struct LayoutMetrics;

class SmsPasswordPage : public QWidget {
    Q_OBJECT
public:
    ~SmsPasswordPage() override;

    // How the page opens a named route; without one, as the account screens do.
    void setRouteOpener(RouteOpener opener) { routeOpener_ = std::move(opener); }

    bool isBusy() const { return busy_; }
    const SmsCodeCountdown& countdown() const;
    SmsPasswordForm* smsForm() const { return form_; }
    QPushButton* mainButton() const { return mainButton_; }
    QPushButton* loginLink() const { return loginLink_; }
    SurfaceCard* card() const { return card_; }
    ScrollPageFrame* frame() const { return frame_; }
    // Null on the reset page.
    OtherLoginMethods* otherLoginMethods() const { return otherMethods_; }

    // Left and right twice the page padding's side, at the top twice its top, 40 at the bottom.
    static QMargins paddingFor(const LayoutMetrics& metrics);

protected:
    struct Texts {
        QString title;
        QString subtitle;
        QString button;
    };
    SmsPasswordPage(const Texts& texts, bool withOtherMethods, QWidget* parent);

    // Puts the form into the card, 24 below the subtitle; the page keeps it up to date.
    void setForm(SmsPasswordForm* form);
    virtual void submit() = 0;

    // The send-code action of both pages, with the phone as typed.
    QCoro::Task<void> sendCode(QString phone);
    // One check before a submit: its warning, and the field at fault (or none).
    struct Check {
        bool failed;
        QString message;
        QWidget* field = nullptr;
    };
    // Shows the warning of the first check that fails, in order, and puts the focus in its
    // field; true when all pass.
    bool passes(std::initializer_list<Check> checks);
    void setBusy(bool busy);
    void openRoute(const QString& route);

private:
    RouteOpener routeOpener_;
    bool busy_ = false;
    SmsCountdownRunner* countdown_;
    ScrollPageFrame* frame_;
    SurfaceCard* card_;
    QVBoxLayout* column_;
    SmsPasswordForm* form_ = nullptr;
    QPushButton* mainButton_;
    OtherLoginMethods* otherMethods_ = nullptr;
    QPushButton* loginLink_;
};

class RegisterPage : public SmsPasswordPage {
    Q_OBJECT
public:
    explicit RegisterPage(QWidget* parent = nullptr);

    QCoro::Task<void> submitRegister();
    QCoro::Task<void> sendRegisterCode();

    const RegisterFormValues& values() const { return values_; }
    RegisterForm* form() const { return form_; }

protected:
    void submit() override { submitRegister(); }

private:
    RegisterFormValues values_;
    RegisterForm* form_;
};

class ResetPasswordPage : public SmsPasswordPage {
    Q_OBJECT
public:
    explicit ResetPasswordPage(QWidget* parent = nullptr);

    QCoro::Task<void> submitResetPassword();
    QCoro::Task<void> sendResetCode();

    const ResetPasswordFormValues& values() const { return values_; }
    ResetPasswordForm* form() const { return form_; }

protected:
    void submit() override { submitResetPassword(); }

private:
    ResetPasswordFormValues values_;
    ResetPasswordForm* form_;
};

}  // namespace tamsora
