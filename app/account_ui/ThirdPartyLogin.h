#pragma once
// The sign-in with another account (on HarmonyOS, the Huawei account): what a login view
// hands over and what the exchange with the service yields.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tamsora {

enum class ThirdPartyLoginType { huawei };

// success with code: the login view's authorization code, or after the exchange the opened
// access token; a failure carries the message to show, when there is one.
struct ThirdPartyLoginResult {
    bool success = false;
    std::optional<QString> code;
    std::optional<QString> message;
    ThirdPartyLoginType kind = ThirdPartyLoginType::huawei;

    bool operator==(const ThirdPartyLoginResult&) const = default;
};

// The text a failed Huawei sign-in shows when it has no message of its own.
QString huaweiLoginFailedText();

// Exchanges a Huawei authorization code for a session on a client made for this one call
// (the sealed code, device id and device name). Never fails: an empty code gives
// "未获取到华为账户授权码", a refusal the service's message (or "华为账号登录失败"), a failed
// call "华为账号登录API调用失败: " and the reason, a token that does not open a failure too.
QCoro::Task<ThirdPartyLoginResult> huaweiLogin(QString authorizationCode);

}  // namespace tamsora
