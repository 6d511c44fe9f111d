#include "core/service/AccountCalls.h"

#include "api/ApiClient.h"
#include "api/UserApi.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/identity/DeviceIdentity.h"
#include "platform/DeviceInfo.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"

#include <exception>

namespace tamsora {

namespace {

const QString kLoginFailed = QStringLiteral("登录失败: ");
const QString kSendCodeFailed = QStringLiteral("发送验证码失败: ");
const QString kVerifyFailed = QStringLiteral("验证失败: ");
const QString kRegisterFailed = QStringLiteral("注册失败: ");
const QString kResetFailed = QStringLiteral("找回密码失败: ");

// The reason a reply record gives, or a plain one when the reply had no body.
QString replyMessage(const std::optional<QString>& message)
{
    if (!message)
        return QStringLiteral("服务器未返回数据");
    return *message;
}

template <class T>
AccountResult<T> failed(const QString& text)
{
    // The texts are the service's messages and our own; they never hold a sent value.
    logError(text);
    return AccountResult<T>::failure(text);
}

// A reply that signs someone in: code 0 with data; otherwise the prefix and the reason.
template <class Reply>
AccountResult<LoginResponseData> judgedSignIn(const Reply& reply, const QString& prefix)
{
    if (!reply)
        return failed<LoginResponseData>(prefix + reply.error().text());
    const auto& record = reply->data;
    if (record && record->code() == 0 && record->data())
        return AccountResult<LoginResponseData>::success(*record->data());
    return failed<LoginResponseData>(prefix
                                     + replyMessage(record ? std::optional<QString>(record->message()) : std::nullopt));
}

// A reply that confirms a request: the code of the reply is not looked at; a reply without a
// body, or data true, is success.
template <class Reply>
AccountStatus judgedConfirmation(const Reply& reply, const QString& prefix)
{
    if (!reply)
        return failed<std::monostate>(prefix + reply.error().text());
    const auto& record = reply->data;
    if (!record || record->data())
        return AccountStatus::success({});
    return failed<std::monostate>(prefix + record->message());
}

}  // namespace

QString shownFailureText(QString text) { return text.remove(QStringLiteral("Exception: ")); }

QString deviceName()
{
    const std::shared_ptr<DeviceInfo> info = PlatformServices::deviceInfo();
    if (!info)
        return QStringLiteral("Unknown Device");
    return deviceName(*info);
}

QString openAccessToken(const LoginResponseData& data) { return openServerEnvelope(data.accessToken()); }

QString unreadableTokenText() { return kLoginFailed + QStringLiteral("无法读取服务器返回的登录凭证"); }

QCoro::Task<AccountResult<LoginResponseData>> loginWithPassword(QString typedPhone, QString typedPassword)
{
    const QString phone = typedPhone.trimmed();
    const QString password = typedPassword.trimmed();
    const UserApi api = authApiClient().userApi();
    const QString id = co_await deviceId();
    const QString name = deviceName();

    QString sealedPhone, sealedPassword, sealedId, sealedName;
    try {
        sealedPhone = sealForServer(phone);
        sealedPassword = sealForServer(password);
        sealedId = sealForServer(id);
        sealedName = sealForServer(name);
    } catch (const CryptoError& e) {
        co_return failed<LoginResponseData>(kLoginFailed + e.text());
    }

    auto reply = co_await api.postUserLogin(sealedId, sealedName, sealedPassword, sealedPhone);
    if (!reply && reply.error().statusCode() == 404)
        co_return failed<LoginResponseData>(QStringLiteral("用户名或密码错误"));
    co_return judgedSignIn(reply, kLoginFailed);
}

QCoro::Task<AccountStatus> sendSmsCode(QString phone)
{
    QString sealedPhone;
    std::optional<SendCodeRequest> body;
    try {
        sealedPhone = sealForServer(phone);
        body = SendCodeRequest::fromUpdates([&](SendCodeRequestBuilder& b) { b.setPhone(sealedPhone); });
    } catch (const std::exception& e) {
        co_return failed<std::monostate>(kSendCodeFailed + errorText(e));
    }

    const UserApi api = authApiClient().userApi();
    auto reply = co_await api.postUserSendCode(*body);
    co_return judgedConfirmation(reply, kSendCodeFailed);
}

QCoro::Task<AccountResult<LoginResponseData>> verifyDeviceToken(QString accessToken, QString code)
{
    const UserApi api = authApiClient().userApi();
    const QString id = co_await deviceId();

    std::optional<VerifyTokenRequest> body;
    try {
        const QString sealedId = sealForServer(id);
        const QString sealedCode = sealForServer(code);
        const QString sealedToken = sealForServer(accessToken);
        body = VerifyTokenRequest::fromUpdates([&](VerifyTokenRequestBuilder& b) {
            b.setDeviceId(sealedId).setCode(sealedCode).setAccessToken(sealedToken);
        });
    } catch (const std::exception& e) {
        co_return failed<LoginResponseData>(kVerifyFailed + errorText(e));
    }

    auto reply = co_await api.postUserVerifyToken(*body);
    co_return judgedSignIn(reply, kVerifyFailed);
}

QCoro::Task<AccountResult<LoginResponseData>> registerAccount(QString phone, QString code, QString password)
{
    const UserApi api = authApiClient().userApi();
    const QString id = co_await deviceId();
    const QString name = deviceName();

    std::optional<RegisterRequest> body;
    try {
        const QString sealedPhone = sealForServer(phone);
        const QString sealedPassword = sealForServer(password);
        const QString sealedCode = sealForServer(code);
        const QString sealedId = sealForServer(id);
        const QString sealedName = sealForServer(name);
        body = RegisterRequest::fromUpdates([&](RegisterRequestBuilder& b) {
            b.setPhone(sealedPhone)
                .setPassword(sealedPassword)
                .setCode(sealedCode)
                .setDeviceId(sealedId)
                .setDeviceName(sealedName);
        });
    } catch (const std::exception& e) {
        co_return failed<LoginResponseData>(kRegisterFailed + errorText(e));
    }

    auto reply = co_await api.postUserRegister(*body);
    co_return judgedSignIn(reply, kRegisterFailed);
}

QCoro::Task<AccountStatus> resetAccountPassword(QString phone, QString code, QString newPassword)
{
    std::optional<ResetPasswordRequest> body;
    try {
        const QString sealedPhone = sealForServer(phone);
        const QString sealedCode = sealForServer(code);
        const QString sealedPassword = sealForServer(newPassword);
        body = ResetPasswordRequest::fromUpdates([&](ResetPasswordRequestBuilder& b) {
            b.setPhone(sealedPhone).setCode(sealedCode).setNewPassword(sealedPassword);
        });
    } catch (const std::exception& e) {
        co_return failed<std::monostate>(kResetFailed + errorText(e));
    }

    const UserApi api = authApiClient().userApi();
    auto reply = co_await api.postUserResetPassword(*body);
    co_return judgedConfirmation(reply, kResetFailed);
}

QCoro::Task<AccountStatus> finishRegister(LoginResponseData data, SessionStore store,
                                          std::function<void(const QString&)> message, std::function<void()> navigate)
{
    QCoro::Task<AccountStatus> finishing = finishLogin(std::move(data), std::move(store), std::move(message),
                                                       std::move(navigate), QStringLiteral("注册成功，已自动登录"));
    co_return co_await std::move(finishing);
}

QCoro::Task<AccountStatus> finishLogin(LoginResponseData data, SessionStore store,
                                       std::function<void(const QString&)> message, std::function<void()> navigate,
                                       QString successText)
{
    // A reply whose token does not open would store an empty session and report success.
    const QString token = openAccessToken(data);
    if (token.isEmpty())
        co_return failed<std::monostate>(unreadableTokenText());
    const StoreStatus stored = co_await store(token);
    if (!stored)
        co_return AccountStatus::failure(QStringLiteral("保存登录会话失败: ") + stored.error());
    if (message)
        message(successText);
    if (navigate)
        navigate();
    co_return AccountStatus::success({});
}

}  // namespace tamsora
