#include "core/state/UserState.h"

#include "api/ApiJsonSerializers.h"
#include "core/service/ServiceCalls.h"
#include "core/state/SerialSecureStore.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/SecretWipe.h"
#include "platform/SecureStore.h"

#include <QPointer>
#include <QTimer>

#include <exception>

namespace tamsora {

namespace {

using Json = nlohmann::ordered_json;

QString sessionKey() { return QString::fromLatin1(kUserSessionKey); }

QString noStoreText() { return QStringLiteral("没有安全存储服务"); }

}  // namespace

nlohmann::ordered_json serializeUserInfo(const ApiJsonSerializers& registry, const std::optional<UserInfo>& userInfo)
{
    if (!userInfo)
        return nullptr;
    return registry.serialize(*userInfo);
}

std::optional<UserInfo> decodeUserInfo(const nlohmann::ordered_json& value)
{
    if (value.is_null())
        return std::nullopt;
    try {
        return ApiJsonSerializers::instance().deserialize<UserInfo>(value);
    } catch (const std::exception&) {
        // The reader's text may quote what it read; the stored record is not logged.
        logWarning(QStringLiteral("读取已保存的用户信息失败: 格式不符"));
        return std::nullopt;
    }
}

UserState::UserState(std::shared_ptr<SecureStore> store, QObject* parent)
    : QObject(parent), store_(serialised(store ? std::move(store) : PlatformServices::secureStore()))
{
    // Started from the event loop, not awaited: whoever made the object has put it in place
    // (and the shell has mounted its navigator) before the first call asks for the token.
    // The restoring flag stays set until the restore ends.
    QTimer::singleShot(0, this, [this] { restoreUserSession(); });
}

UserState::~UserState() = default;

QCoro::Task<void> UserState::restoreUserSession()
{
    static const QString failed = QStringLiteral("恢复用户会话失败: ");
    const QPointer<UserState> self(this);
    const std::shared_ptr<SecureStore> store = store_;
    const quint64 epoch = sessionEpoch_;
    if (!store) {
        logError(failed + noStoreText());
        isRestoring_ = false;
        co_return;
    }

    const StoreRead<QString> read = co_await store->read(sessionKey());
    if (!self)
        co_return;
    if (read.isAbsent()) {
        isRestoring_ = false;
        co_return;
    }
    if (read.isFailed()) {
        // The entry may well be intact: nothing is fetched, so that no refused call can
        // sign the user out over a store that merely did not answer.
        logError(failed + read.error());
        isRestoring_ = false;
        Q_EMIT changed();
        co_return;
    }
    if (sessionEpoch_ != epoch) {
        // A sign-in or sign-out while the store was read has the last word.
        isRestoring_ = false;
        Q_EMIT changed();
        co_return;
    }

    std::string text = read.value().toStdString();
    Json json = Json::parse(text, nullptr, false);
    // The entry's text holds the token: overwritten once read (the store's own copy of the
    // text goes with `read`, which this frame does not own).
    wipeStdString(text);
    isRestoring_ = false;
    if (json.is_discarded() || !json.is_object()) {
        // Never the parser's own text: it quotes what it read, and that holds the token.
        logError(failed + QStringLiteral("会话数据不是 JSON 对象"));
    } else {
        const auto token = json.find("token");
        if (token != json.end() && token->is_string())
            token_ = QString::fromStdString(token->get<std::string>());
        else if (token == json.end() || !token->is_null())
            logError(failed + QStringLiteral("会话数据缺少令牌"));
        const auto info = json.find("userInfo");
        if (info != json.end())
            userInfo_ = decodeUserInfo(*info);
        if (token != json.end() && token->is_string())
            wipeStdString(token->get_ref<std::string&>());
        logDebug(QStringLiteral("已恢复用户会话"));
    }
    Q_EMIT changed();
    fetchUserInfo();
}

QCoro::Task<void> UserState::fetchUserInfo()
{
    const QPointer<UserState> self(this);
    const quint64 epoch = sessionEpoch_;
    try {
        std::optional<UserInfo> info = co_await requestUserInfo();
        if (!self)
            co_return;
        if (sessionEpoch_ != epoch) {
            logDebug(QStringLiteral("会话已变更，丢弃旧的用户信息"));
            co_return;
        }
        if (info)
            userInfo_ = std::move(info);
        Q_EMIT changed();
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        logError(QStringLiteral("fetchUserInfo error: ") + errorText(e));
        clearUserSession();
    }
}

QCoro::Task<StoreStatus> UserState::saveLoginSession(QString accessToken)
{
    static const QString failed = QStringLiteral("保存登录会话失败: ");
    const QPointer<UserState> self(this);
    const std::shared_ptr<SecureStore> store = store_;
    logDebug(QStringLiteral("保存登录会话"));
    ++sessionEpoch_;
    const quint64 epoch = sessionEpoch_;
    // Kept before the fetch, which therefore carries it.
    token_ = accessToken;
    if (!userInfo_) {
        co_await fetchUserInfo();
        if (!self)
            co_return StoreStatus::failed(QStringLiteral("用户状态已释放"));
    }
    if (sessionEpoch_ != epoch) {
        // Signed out (or signed in again) while the user info was asked for.
        const QString why = QStringLiteral("会话已变更");
        logError(failed + why);
        co_return StoreStatus::failed(why);
    }
    if (!store) {
        logError(failed + noStoreText());
        co_return StoreStatus::failed(noStoreText());
    }

    QString text;
    {
        Json entry = Json::object();
        entry["token"] = accessToken.toStdString();
        entry["userInfo"] = serializeUserInfo(ApiJsonSerializers::instance(), userInfo_);
        std::string dumped = entry.dump();
        text = QString::fromStdString(dumped);
        wipeStdString(dumped);
        wipeStdString(entry["token"].get_ref<std::string&>());
    }
    const StoreStatus status = co_await store->write(sessionKey(), text);
    // The store has taken its copy; this one, with the token in it, is overwritten.
    wipeText(text);
    if (!self)
        co_return status;
    if (!status) {
        logError(failed + status.error());
        co_return status;
    }
    if (sessionEpoch_ == epoch) {
        token_ = accessToken;
        logDebug(QStringLiteral("登录会话已保存"));
        Q_EMIT changed();
    }
    co_return status;
}

QCoro::Task<void> UserState::clearUserSession()
{
    const QPointer<UserState> self(this);
    const std::shared_ptr<SecureStore> store = store_;
    const quint64 epoch = sessionEpoch_;
    if (store) {
        const StoreStatus status = co_await store->remove(sessionKey());
        if (!self)
            co_return;
        if (!status)
            logError(QStringLiteral("清除用户会话失败: ") + status.error());
    } else {
        logError(QStringLiteral("清除用户会话失败: ") + noStoreText());
    }
    // A sign-in that completed while the entry was deleted keeps its session.
    if (sessionEpoch_ != epoch)
        co_return;
    ++sessionEpoch_;
    if (token_)
        wipeText(*token_);
    token_.reset();
    userInfo_.reset();
    Q_EMIT changed();
}

}  // namespace tamsora
