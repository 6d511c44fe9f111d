/*
 * Trades a Huawei authorization code for an access token in one pass: the code, device id and
 * device name are sealed and posted, and the token in the reply is opened. Each failure it handles
 * goes through one helper that logs the message and returns it in the result. The opened token is
 * only returned; this code does not store it.
 */
#include "account_ui/ThirdPartyLogin.h"

#include "api/ApiClient.h"
#include "api/UserApi.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/identity/DeviceIdentity.h"
#include "core/service/AccountCalls.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"

#include <exception>

namespace tamsora {

namespace {

ThirdPartyLoginResult failedHuaweiLogin(const QString& message)
{
    logError(QStringLiteral("华为账号登录失败: ") + message);
    return {false, std::nullopt, message, ThirdPartyLoginType::huawei};
}

}  // namespace

QString huaweiLoginFailedText() { return QStringLiteral("华为账号登录失败"); }

QCoro::Task<ThirdPartyLoginResult> huaweiLogin(QString authorizationCode)
{
    if (authorizationCode.isEmpty())
        co_return failedHuaweiLogin(QStringLiteral("未获取到华为账户授权码"));
    const QString callFailed = QStringLiteral("华为账号登录API调用失败: ");

    // The user group of authApiClient makes the call on a client of its own.
    const UserApi api = authApiClient().userApi();
    const QString id = co_await deviceId();
    const QString name = deviceName();

    // Optional because it is filled inside the try and read after it; the catch returns, so it
    // holds a request by the time it is dereferenced.
    std::optional<HuaweiLoginRequest> body;
    try {
        const QString sealedCode = sealForServer(authorizationCode);
        const QString sealedId = sealForServer(id);
        const QString sealedName = sealForServer(name);
        body = HuaweiLoginRequest::fromUpdates([&](HuaweiLoginRequestBuilder& b) {
            b.setAuthorizationCode(sealedCode).setDeviceId(sealedId).setDeviceName(sealedName);
        });
    } catch (const std::exception& e) {
        co_return failedHuaweiLogin(callFailed + errorText(e));
    }

    auto reply = co_await api.postUserHuaweiLogin(*body);
    // This covers a call that brought no reply at all; a refusal arrives as a reply and is handled
    // below.
    if (!reply)
        co_return failedHuaweiLogin(callFailed + reply.error().text());
    const auto& record = reply->data;
    // need_verify is not looked at: a Huawei sign-in never confirms the device by SMS.
    if (record && record->code() == 0 && record->data()) {
        const QString token = openAccessToken(*record->data());
        // A token that does not open would store an empty session.
        if (token.isEmpty())
            co_return failedHuaweiLogin(unreadableTokenText());
        co_return ThirdPartyLoginResult{true, token, std::nullopt, ThirdPartyLoginType::huawei};
    }
    // Reached without a record, with a code other than 0, or with code 0 but no data. A missing
    // record or an empty message falls back to the general text.
    const QString message = record && !record->message().isEmpty() ? record->message() : huaweiLoginFailedText();
    co_return failedHuaweiLogin(message);
}

}  // namespace tamsora
