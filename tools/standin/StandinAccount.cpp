// The account area: sign-in (form-encoded password grant), new-device confirmation, SMS
// codes, registration, password reset and change, devices and the user's info.
#include "StandinCommon.h"
#include "StandinService.h"

#include "core/crypto/SecureRandom.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>

namespace tamsora::standin {

namespace {

constexpr int kPbkdf2Iterations = 10000;
const QString kBadCode = QStringLiteral("验证码错误或已过期");
const QString kBadPasswordRule = QStringLiteral("密码需包含大小写字母和数字，长度8-32位");

QByteArray passwordHash(const QString& password, const QByteArray& salt)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), kPbkdf2Iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data()))
        != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return out;
}

void setPassword(User& user, const QString& password)
{
    user.passwordSalt = secureRandomBytes(16);
    user.passwordHash = passwordHash(password, user.passwordSalt);
}

bool passwordMatches(const User& user, const QString& password)
{
    if (!user.hasPassword())
        return false;
    const QByteArray candidate = passwordHash(password, user.passwordSalt);
    return CRYPTO_memcmp(candidate.constData(), user.passwordHash.constData(), size_t(candidate.size())) == 0;
}

bool isPhone(const QString& phone)
{
    static const QRegularExpression rule(QStringLiteral("^\\+?[0-9]{5,20}$"));
    return rule.match(phone).hasMatch();
}

QString defaultNickname(const QString& phone) { return QStringLiteral("用户") + phone.right(4); }

// Six decimal digits, uniform: bytes above the largest multiple of 10 are drawn again.
QString randomDigits(int count)
{
    QString out;
    while (out.size() < count) {
        const QByteArray bytes = secureRandomBytes(16);
        for (char b : bytes) {
            const auto v = static_cast<unsigned char>(b);
            if (v < 250 && out.size() < count)
                out += QChar(u'0' + v % 10);
        }
    }
    return out;
}

}  // namespace

bool StandinService::createAccount(const QString& phone, const QString& password, const QString& nickname)
{
    if (!isPhone(phone) || !isAcceptablePassword(password) || store_.userByPhone(phone))
        return false;
    User user;
    user.id = store_.nextUserId++;
    user.phone = phone;
    user.nickname = nickname.isEmpty() ? defaultNickname(phone) : nickname;
    user.createdAt = user.updatedAt = nowSeconds();
    setPassword(user, password);
    store_.users.emplace(user.id, std::move(user));
    return true;
}

QString StandinService::issueToken(const User& user, const QString& deviceId, const QString& deviceName,
                                   const QString& ip, bool pending)
{
    QString token = randomId();
    Token t;
    t.userId = user.id;
    t.deviceId = deviceId;
    t.deviceName = deviceName;
    t.reqIp = ip;
    t.pending = pending;
    t.expiresAt = pending ? nowSeconds() + kPendingSignInSeconds : 0;
    store_.tokens.emplace(token, std::move(t));
    return token;
}

Json StandinService::loginData(const QString& token, bool needVerify) const
{
    Json data = Json::object();
    data["access_token"] = u8(seal(token));
    data["token_type"] = "bearer";
    data["need_verify"] = needVerify;
    return data;
}

void StandinService::recordSignIn(User& user, const QString& deviceId, const QString& deviceName, const QString& ip)
{
    const qint64 now = nowSeconds();
    auto it =
        std::find_if(user.devices.begin(), user.devices.end(), [&](const Device& d) { return d.deviceId == deviceId; });
    if (it == user.devices.end()) {
        Device device;
        device.id = store_.nextDeviceId++;
        device.deviceId = deviceId;
        user.devices.push_back(device);
        it = user.devices.end() - 1;
    }
    it->name = deviceName;
    it->reqIp = ip;
    it->createdAt = now;
    it->updatedAt = now;
}

QString StandinService::issueSmsCode(const QString& phone)
{
    const QString code = options_.fixedSmsCode.isEmpty() ? randomDigits(6) : options_.fixedSmsCode;
    store_.smsCodes[phone] = SmsCode{code, nowSeconds() + kSmsCodeSeconds, kSmsCodeAttempts};
    console_(QStringLiteral("tamsora-standin sms code for ") + phone + QStringLiteral(": ") + code);
    return code;
}

bool StandinService::consumeSmsCode(const QString& phone, const QString& code)
{
    auto it = store_.smsCodes.find(phone);
    if (it == store_.smsCodes.end() || it->second.expiresAt <= nowSeconds())
        return false;
    if (!code.isEmpty() && code == it->second.code) {
        store_.smsCodes.erase(it);
        return true;
    }
    // A code may be guessed at only a few times before it is void.
    if (--it->second.attemptsLeft <= 0)
        store_.smsCodes.erase(it);
    return false;
}

Reply StandinService::signIn(Context& c)
{
    auto form = parseFormBody(c.request, c.errors);
    if (!form)
        return c.errors.reply();
    BodyReader r(*form, Json::array({"body"}), c.errors, keys_.servicePrivate);
    const QString grantType = r.text("grant_type");
    const QString phone = r.sealedText("username");
    const QString password = r.sealedText("password");
    const QString deviceId = r.sealedText("client_id");
    const QString deviceName = r.sealedText("client_secret");
    if (c.errors.empty() && grantType != QLatin1String("password"))
        c.errors.add(Json::array({"body", "grant_type"}), QStringLiteral("应为 password"), "string_pattern_mismatch");
    if (!c.errors.empty())
        return c.errors.reply();

    User* user = store_.userByPhone(phone);
    // An unknown phone and a wrong password read the same, so that no one can learn from
    // the answer which phones have accounts.
    if (!user || !passwordMatches(*user, password))
        return statusReply(404, QStringLiteral("用户名或密码错误"));
    if (deviceId.isEmpty())
        return failReply(400, QStringLiteral("设备标识不能为空"), nullptr);

    // The first device of an account is trusted; any other device it has not confirmed yet
    // must be confirmed by an SMS code to the account's phone first.
    const bool known = user->devices.empty()
                       || std::any_of(user->devices.begin(), user->devices.end(),
                                      [&](const Device& d) { return d.deviceId == deviceId; });
    if (!known) {
        const QString token = issueToken(*user, deviceId, deviceName, c.request.remoteIp, true);
        return okReply(loginData(token, true), QStringLiteral("检测到新设备登录，请完成短信验证"));
    }
    recordSignIn(*user, deviceId, deviceName, c.request.remoteIp);
    const QString token = issueToken(*user, deviceId, deviceName, c.request.remoteIp, false);
    return okReply(loginData(token, false), QStringLiteral("登录成功"));
}

Reply StandinService::verifyToken(Context& c)
{
    auto body = parseJsonBody(c.request, c.errors);
    if (!body)
        return c.errors.reply();
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    const QString deviceId = r.sealedText("device_id");
    const QString code = r.sealedText("code");
    const QString accessToken = r.sealedText("access_token");
    if (!c.errors.empty())
        return c.errors.reply();

    auto it = store_.tokens.find(accessToken);
    if (accessToken.isEmpty() || it == store_.tokens.end() || !it->second.pending || it->second.deviceId != deviceId)
        return failReply(400, QStringLiteral("登录状态已失效，请重新登录"), nullptr);
    User* user = store_.userById(it->second.userId);
    if (!user)
        return failReply(400, QStringLiteral("登录状态已失效，请重新登录"), nullptr);
    if (!consumeSmsCode(user->phone, code))
        return failReply(400, kBadCode, nullptr);
    const Token pending = it->second;
    store_.tokens.erase(it);
    recordSignIn(*user, pending.deviceId, pending.deviceName, c.request.remoteIp);
    const QString token = issueToken(*user, pending.deviceId, pending.deviceName, c.request.remoteIp, false);
    return okReply(loginData(token, false), QStringLiteral("验证成功"));
}

Reply StandinService::huaweiSignIn(Context& c)
{
    auto body = parseJsonBody(c.request, c.errors);
    if (!body)
        return c.errors.reply();
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    const QString authorizationCode = r.sealedText("authorization_code");
    const QString deviceId = r.sealedText("device_id");
    const QString deviceName = r.sealedText("device_name");
    if (!c.errors.empty())
        return c.errors.reply();
    if (authorizationCode.isEmpty())
        return failReply(400, QStringLiteral("华为授权码无效"), nullptr);
    if (deviceId.isEmpty())
        return failReply(400, QStringLiteral("设备标识不能为空"), nullptr);

    // There is no Huawei account service here: one authorization code stands for one account.
    const QString key =
        QString::fromLatin1(QCryptographicHash::hash(authorizationCode.toUtf8(), QCryptographicHash::Sha256).toHex());
    User* user = nullptr;
    for (auto& [id, u] : store_.users)
        if (u.huaweiKey == key)
            user = &u;
    if (!user) {
        User fresh;
        fresh.id = store_.nextUserId++;
        fresh.huaweiKey = key;
        fresh.nickname = QStringLiteral("华为用户");
        fresh.createdAt = fresh.updatedAt = nowSeconds();
        user = &store_.users.emplace(fresh.id, std::move(fresh)).first->second;
    }
    recordSignIn(*user, deviceId, deviceName, c.request.remoteIp);
    const QString token = issueToken(*user, deviceId, deviceName, c.request.remoteIp, false);
    return okReply(loginData(token, false), QStringLiteral("登录成功"));
}

Reply StandinService::sendCode(Context& c)
{
    auto body = parseJsonBody(c.request, c.errors);
    if (!body)
        return c.errors.reply();
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    const QString phone = r.sealedText("phone");
    if (!c.errors.empty())
        return c.errors.reply();
    if (!isPhone(phone))
        return failReply(400, QStringLiteral("手机号格式不正确"), false);
    issueSmsCode(phone);
    return okReply(true, QStringLiteral("验证码已发送"));
}

Reply StandinService::registerAccount(Context& c)
{
    auto body = parseJsonBody(c.request, c.errors);
    if (!body)
        return c.errors.reply();
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    const QString phone = r.sealedText("phone");
    const QString password = r.sealedText("password");
    const QString code = r.sealedText("code");
    const QString deviceId = r.sealedText("device_id");
    const QString deviceName = r.sealedText("device_name");
    if (!c.errors.empty())
        return c.errors.reply();
    if (!isPhone(phone))
        return failReply(400, QStringLiteral("手机号格式不正确"), nullptr);
    if (!isAcceptablePassword(password))
        return failReply(400, kBadPasswordRule, nullptr);
    if (deviceId.isEmpty())
        return failReply(400, QStringLiteral("设备标识不能为空"), nullptr);
    if (store_.userByPhone(phone))
        return failReply(409, QStringLiteral("该手机号已注册"), nullptr);
    if (!consumeSmsCode(phone, code))
        return failReply(400, kBadCode, nullptr);

    createAccount(phone, password, {});
    User& user = *store_.userByPhone(phone);
    recordSignIn(user, deviceId, deviceName, c.request.remoteIp);
    const QString token = issueToken(user, deviceId, deviceName, c.request.remoteIp, false);
    return okReply(loginData(token, false), QStringLiteral("注册成功"));
}

Reply StandinService::resetPassword(Context& c)
{
    auto body = parseJsonBody(c.request, c.errors);
    if (!body)
        return c.errors.reply();
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    const QString phone = r.sealedText("phone");
    const QString code = r.sealedText("code");
    const QString newPassword = r.sealedText("new_password");
    if (!c.errors.empty())
        return c.errors.reply();
    User* user = store_.userByPhone(phone);
    if (!user)
        return failReply(404, QStringLiteral("该手机号未注册"), false);
    if (!isAcceptablePassword(newPassword))
        return failReply(400, kBadPasswordRule, false);
    if (!consumeSmsCode(phone, code))
        return failReply(400, kBadCode, false);
    setPassword(*user, newPassword);
    user->updatedAt = nowSeconds();
    return okReply(true, QStringLiteral("密码重置成功"));
}

Reply StandinService::changePassword(Context& c)
{
    auto body = parseJsonBody(c.request, c.errors);
    if (!body)
        return c.errors.reply();
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    const QString oldPassword = r.sealedText("old_password");
    const QString newPassword = r.sealedText("new_password");
    if (!c.errors.empty())
        return c.errors.reply();
    // An account made by a Huawei sign-in has no password yet; it sets one without a current one.
    if (c.user->hasPassword() && !passwordMatches(*c.user, oldPassword))
        return statusReply(401, QStringLiteral("当前密码错误"));
    if (!isAcceptablePassword(newPassword))
        return failReply(400, kBadPasswordRule, false);
    setPassword(*c.user, newPassword);
    c.user->updatedAt = nowSeconds();
    return okReply(true, QStringLiteral("密码修改成功"));
}

Reply StandinService::logoutDevice(Context& c)
{
    auto body = parseJsonBody(c.request, c.errors);
    if (!body)
        return c.errors.reply();
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    const QString deviceId = r.sealedText("device_id");
    if (!c.errors.empty())
        return c.errors.reply();
    if (!store_.removeDevice(c.user->id, deviceId))
        return failReply(404, QStringLiteral("设备不存在"), false);
    return okReply(true, QStringLiteral("设备已退出"));
}

Reply StandinService::listDevices(Context& c)
{
    Json list = Json::array();
    for (const Device& d : c.user->devices) {
        const bool active = std::any_of(store_.tokens.begin(), store_.tokens.end(), [&](const auto& e) {
            return e.second.userId == c.user->id && e.second.deviceId == d.deviceId && !e.second.pending;
        });
        Json device = Json::object();
        device["id"] = d.id;
        device["device_name"] = u8(d.name);
        device["device_id"] = u8(d.deviceId);
        device["req_ip"] = u8(d.reqIp);
        device["is_active"] = active ? 1 : 0;
        device["verify_status"] = 1;
        device["created_at"] = d.createdAt;
        device["updated_at"] = d.updatedAt;
        list.push_back(std::move(device));
    }
    return okReply(std::move(list), QStringLiteral("获取成功"));
}

Reply StandinService::userInfo(Context& c)
{
    Json info = Json::object();
    // A phone number travels only sealed for the client, as the account page expects it.
    info["phone"] = u8(seal(c.user->phone));
    info["nickname"] = u8(c.user->nickname);
    info["avatar"] = "";
    info["is_vip"] = 0;
    info["vip_type"] = "free";
    info["is_permanent"] = false;
    info["created_at"] = c.user->createdAt;
    info["updated_at"] = c.user->updatedAt;
    return okReply(std::move(info), QStringLiteral("获取成功"));
}

}  // namespace tamsora::standin
