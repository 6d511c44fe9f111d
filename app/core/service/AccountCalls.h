#pragma once
// The account calls of the sign-in screens: the password sign-in, the SMS code, the
// confirmation of a new device, the registration, the password reset and the completion of a
// sign-in. Each seals what it sends
// with sealForServer, judges the reply as its caller must, and gives either its value or
// the text to show the user; nothing is thrown.

#include "api/records/LoginResponseData.h"
#include "platform/PlatformResult.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace tamsora {

// The value of an account call, or the failure text the screen shows.
template <class T>
class AccountResult {
public:
    static AccountResult success(T value)
    {
        AccountResult r;
        r.value_.emplace(std::move(value));
        return r;
    }
    static AccountResult failure(QString text)
    {
        AccountResult r;
        r.failure_ = std::move(text);
        return r;
    }

    bool isSuccess() const { return value_.has_value(); }
    explicit operator bool() const { return isSuccess(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    // Empty on success.
    const QString& failureText() const { return failure_; }

private:
    AccountResult() = default;
    std::optional<T> value_;
    QString failure_;
};

using AccountStatus = AccountResult<std::monostate>;

// The failure text as the account screens show it: every "Exception: " removed.
QString shownFailureText(QString text);

// The device name sent with every sign-in: "Linux " (or "Windows ") and the computer name,
// or "Unknown Device" when it cannot be read.
QString deviceName();

// Trims the phone and the password, seals them with the device id and the device name and
// makes the password grant on authApiClient. Success: code 0 with data. A 404 reads
// "用户名或密码错误"; any other refusal "登录失败: " and the reply's or the error's message.
QCoro::Task<AccountResult<LoginResponseData>> loginWithPassword(QString phone, QString password);

// Asks the service to send an SMS code to the phone (sealed as given). Success: a reply
// without a body, or data true; otherwise "发送验证码失败: " and the reason.
QCoro::Task<AccountStatus> sendSmsCode(QString phone);

// Confirms a new device with the SMS code: the device id, the code and the opened access
// token of the pending sign-in, each sealed. Success: code 0 with data (a fresh sign-in);
// otherwise "验证失败: " and the reason.
QCoro::Task<AccountResult<LoginResponseData>> verifyDeviceToken(QString accessToken, QString code);

// Creates an account with the phone, the SMS code and the password (each sealed, with the
// device id and name). Success: code 0 with data (the new user's sign-in); otherwise "注册失败: "
// and the reason. The caller trims the texts.
QCoro::Task<AccountResult<LoginResponseData>> registerAccount(QString phone, QString code, QString password);

// Sets a new account password after an SMS code (each sealed). Success: a reply without a
// body, or data true; otherwise "找回密码失败: " and the reason. The caller trims the texts.
QCoro::Task<AccountStatus> resetAccountPassword(QString phone, QString code, QString newPassword);

// Completes a sign-in: opens the access token, awaits the store callback with it, then
// calls the message callback with the success text ("登录成功" unless given) and the
// navigation callback. A token that does not open fails ("登录失败: ...") before anything is
// stored, and a failed store fails with its text; in both cases neither callback runs.
using SessionStore = std::function<QCoro::Task<StoreStatus>(QString accessToken)>;
QCoro::Task<AccountStatus> finishLogin(LoginResponseData data, SessionStore store,
                                       std::function<void(const QString&)> message, std::function<void()> navigate,
                                       QString successText = QStringLiteral("登录成功"));

// The twin of finishLogin after a registration: the success text "注册成功，已自动登录".
QCoro::Task<AccountStatus> finishRegister(LoginResponseData data, SessionStore store,
                                          std::function<void(const QString&)> message, std::function<void()> navigate);

// The access token of a sign-in reply opened with the client key; "" when it does not open.
QString openAccessToken(const LoginResponseData& data);

// The failure text of a sign-in reply whose token does not open.
QString unreadableTokenText();

}  // namespace tamsora
