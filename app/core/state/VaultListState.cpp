#include "core/state/VaultListState.h"

#include "api/VaultApi.h"
#include "core/biometric/BiometricUnlock.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/SrpClient.h"
#include "core/crypto/VaultKeyService.h"
#include "core/identity/DeviceIdentity.h"
#include "core/service/ServiceCalls.h"
#include "core/state/AppContext.h"
#include "core/state/BridgeControl.h"
#include "core/state/ItemCaches.h"
#include "core/state/SerialSecureStore.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/SecureStore.h"

#include <QPointer>

#include <nlohmann/json.hpp>

#include <exception>

namespace tamsora {

namespace {

using Json = nlohmann::ordered_json;

QString noStoreText() { return QStringLiteral("没有安全存储服务"); }

std::shared_ptr<SecureStore> registeredStore() { return serialised(PlatformServices::secureStore()); }

}  // namespace

QString vaultSessionKey(qint64 vaultId) { return QStringLiteral("vault_session_") + QString::number(vaultId); }

QString vaultLoginFailureText(VaultLoginResult result)
{
    switch (result) {
    case VaultLoginResult::opened:
        return {};
    case VaultLoginResult::wrongPassword:
        return QStringLiteral("主密码错误");
    case VaultLoginResult::vaultUnusable:
        return QStringLiteral("保险库数据无效，无法解锁");
    case VaultLoginResult::serviceFailed:
        return QStringLiteral("无法连接服务或服务拒绝了登录，请稍后重试");
    case VaultLoginResult::cancelled:
        return QStringLiteral("保险库已锁定，解锁已取消");
    }
    return {};
}

VaultRecord toVaultRecord(const PasswordVaultOut& vault)
{
    VaultRecord record;
    record.id = vault.id();
    record.name = vault.name();
    record.icon = vault.image();
    record.salt = openServerEnvelope(vault.salt());
    record.verifier = QString();
    record.verifyKey = openServerEnvelope(vault.verifyPwd());
    record.isDefault = vault.isDefault() ? 1 : 0;
    record.createdAt = 0;
    record.updatedAt = 0;
    return record;
}

void fillVaultCreateRequest(PasswordVaultCreateBuilder& builder, const VaultRecord& vault)
{
    builder.setName(vault.name)
        .setSalt(sealForServer(vault.salt))
        .setImage(vault.icon)
        .setVerifier(sealForServer(vault.verifier))
        .setVerifyPwd(sealForServer(vault.verifyKey))
        .setIsDefault(vault.isDefault == 1);
}

PasswordVaultCreate buildVaultCreateRequest(const VaultRecord& vault)
{
    return PasswordVaultCreate::fromUpdates([&](PasswordVaultCreateBuilder& b) { fillVaultCreateRequest(b, vault); });
}

QCoro::Task<std::optional<VaultRecord>> newVaultRecord(QString name, QString icon, QString masterPassword)
{
    try {
        VaultRecord vault;
        vault.id = 0;
        vault.name = name;
        vault.icon = icon;
        vault.salt = newVaultSalt();
        VaultKeyService key(masterPassword, vault.salt);
        vault.verifyKey = co_await key.encryptText(name);
        vault.verifier = srpVerifier(vault.salt, masterPassword, vault.salt);
        vault.isDefault = 1;
        co_return vault;
    } catch (const std::exception& e) {
        logError(QStringLiteral("创建保险库失败: ") + errorText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QList<VaultRecord>>> fetchVaults(ApiClient api)
{
    static const QString failed = QStringLiteral("获取保险库列表失败: ");
    auto reply = co_await api.vaultApi().getVaultList();
    if (!reply) {
        logError(failed + reply.error().text());
        co_return std::nullopt;
    }
    QList<VaultRecord> vaults;
    if (!reply->data)
        co_return vaults;
    const PasswordVaultListResponse& list = *reply->data;
    if (list.code() != 0) {
        // Not a list to show: what is held stays.
        logError(failed + list.message());
        co_return std::nullopt;
    }
    vaults.reserve(list.data().size());
    for (const PasswordVaultOut& vault : list.data())
        vaults.append(toVaultRecord(vault));
    co_return vaults;
}

QCoro::Task<QString> createVaultOnServer(VaultRecord vault, ApiClient api)
{
    static const QString failed = QStringLiteral("创建保险库失败: ");
    std::optional<PasswordVaultCreate> request;
    try {
        request = buildVaultCreateRequest(vault);
    } catch (const std::exception& e) {
        logError(failed + errorText(e));
        co_return errorText(e);
    }
    auto reply = co_await api.vaultApi().postVaultAdd(*request);
    if (!reply) {
        const QString text = reply.error().text();
        logError(failed + text);
        co_return text;
    }
    if (reply->data && reply->data->code() == 0 && reply->data->data())
        co_return QString();
    const QString message = reply->data ? reply->data->message() : QString();
    const QString text = message.isEmpty() ? QStringLiteral("服务未确认创建保险库") : message;
    logError(failed + text);
    co_return text;
}

QCoro::Task<std::optional<qint64>> readLastVaultId(std::shared_ptr<SecureStore> store)
{
    static const QString failed = QStringLiteral("读取上次登录的保险库 id 失败: ");
    if (!store)
        store = registeredStore();
    if (!store) {
        logError(failed + noStoreText());
        co_return std::nullopt;
    }
    const StoreRead<QString> read = co_await store->read(QString::fromLatin1(kLastVaultIdKey));
    if (read.isFailed()) {
        logError(failed + read.error());
        co_return std::nullopt;
    }
    if (!read.isFound() || read.value().isEmpty())
        co_return std::nullopt;
    bool ok = false;
    const qint64 id = read.value().toLongLong(&ok, 10);
    if (!ok)
        co_return std::nullopt;
    co_return id;
}

QCoro::Task<bool> deleteCurrentVault(AppContext* context, ApiClient api)
{
    static const QString failed = QStringLiteral("删除保险库失败: ");
    const std::optional<QString> sessionId = currentVaultSessionId();
    const std::optional<VaultRecord> vault = currentVault();
    if (!sessionId || !vault) {
        logError(failed + QStringLiteral("没有打开的保险库"));
        co_return false;
    }
    const quint64 generation = OpenVault::generation();
    auto reply = co_await api.vaultApi().putVaultDelete(*sessionId);
    if (!reply) {
        logError(failed + reply.error().text());
        co_return false;
    }
    if (!reply->data || reply->data->code() != 0 || !reply->data->data().value_or(false)) {
        logError(failed + (reply->data ? reply->data->message() : QStringLiteral("null")));
        co_return false;
    }
    // The vault is gone on the service; close it here unless the user has meanwhile locked
    // it or opened another one, which stays as it is.
    if (OpenVault::generation() == generation) {
        OpenVault::clear();
        if (context && context->clearItemLists)
            context->clearItemLists();
    }
    // Its session and its item caches died with it (with what an earlier version kept of
    // the caches in the store).
    QCoro::Task<void> removingCaches = removeItemCaches(vault->id);
    if (auto store = registeredStore()) {
        const StoreStatus removed = co_await store->remove(vaultSessionKey(vault->id));
        if (!removed)
            logError(QStringLiteral("删除本地缓存的 session id 失败: ") + removed.error());
        // Built by append: g++ 12 rejects a braced list as an argument in a co_await expression.
        QList<qint64> vaultIds;
        vaultIds.append(vault->id);
        co_await removeLegacyItemCacheEntries(store, std::move(vaultIds));
    }
    co_await std::move(removingCaches);
    BiometricUnlock biometrics;
    co_await biometrics.disableBiometricUnlock(vault->id);
    if (context && context->vaultListState)
        co_await context->vaultListState->forgetVault(vault->id);
    co_return true;
}

VaultListState::VaultListState(std::shared_ptr<SecureStore> store, QObject* parent)
    : QObject(parent), store_(store ? serialised(std::move(store)) : registeredStore())
{}

VaultListState::~VaultListState() = default;

QCoro::Task<void> VaultListState::loadVaults()
{
    const QPointer<VaultListState> self(this);
    const quint64 epoch = accountEpoch_;
    co_await loadVaultCache();
    if (!self)
        co_return;
    Q_EMIT changed();
    std::optional<QList<VaultRecord>> list = co_await fetchVaults();
    if (!self)
        co_return;
    lastFetchFailed_ = !list;
    if (list && accountEpoch_ == epoch) {
        vaults_ = std::move(*list);
        co_await saveVaultCache();
        if (!self)
            co_return;
    }
    isLoading_ = false;
    Q_EMIT changed();
}

QCoro::Task<void> VaultListState::loadVaultCache()
{
    static const QString failed = QStringLiteral("解密保险库缓存数据失败：");
    const QPointer<VaultListState> self(this);
    const std::shared_ptr<SecureStore> store = store_;
    const quint64 epoch = accountEpoch_;
    if (!store) {
        logError(failed + noStoreText());
        co_return;
    }
    const StoreRead<QString> read = co_await store->read(QString::fromLatin1(kVaultListCacheKey));
    if (!self || accountEpoch_ != epoch)
        co_return;
    if (read.isFailed()) {
        logError(failed + read.error());
        co_return;
    }
    if (!read.isFound())
        co_return;
    logDebug(QStringLiteral("读取保险库缓存"));
    try {
        const Json json = Json::parse(read.value().toStdString());
        QList<VaultRecord> vaults;
        const Json& list = json.at("vaults");
        if (!list.is_array())
            throw std::runtime_error("\"vaults\" is not a list");
        vaults.reserve(qsizetype(list.size()));
        for (const Json& element : list)
            vaults.append(vaultFromJson(element));
        vaults_ = std::move(vaults);
        isLoading_ = false;
        Q_EMIT changed();
    } catch (const Json::parse_error& e) {
        // The parser's message quotes the text around the fault (vault names, salts): log the
        // position only.
        logError(failed + QStringLiteral("缓存不是有效的 JSON (位置 %1)").arg(qulonglong(e.byte)));
    } catch (const std::exception& e) {
        logError(failed + errorText(e));
    }
}

QCoro::Task<void> VaultListState::saveVaultCache()
{
    if (vaults_.isEmpty())
        co_return;
    const std::shared_ptr<SecureStore> store = store_;
    if (!store) {
        logError(QStringLiteral("保存保险库缓存失败: ") + noStoreText());
        co_return;
    }
    Json list = Json::array();
    for (const VaultRecord& vault : vaults_)
        list.push_back(vaultToJson(vault));
    Json cache = Json::object();
    cache["vaults"] = std::move(list);
    const StoreStatus status =
        co_await store->write(QString::fromLatin1(kVaultListCacheKey), QString::fromStdString(cache.dump()));
    if (!status)
        logError(QStringLiteral("保存保险库缓存失败: ") + status.error());
    else
        logDebug(QStringLiteral("保险库缓存已保存"));
}

QCoro::Task<QString> VaultListState::createVault(VaultRecord vault)
{
    const QPointer<VaultListState> self(this);
    const QString text = co_await createVaultOnServer(std::move(vault));
    if (!text.isEmpty())
        co_return text;
    if (!self)
        co_return QString();
    co_await loadVaults();
    if (self)
        Q_EMIT changed();
    co_return QString();
}

QCoro::Task<void> VaultListState::forgetAccountVaults()
{
    const QPointer<VaultListState> self(this);
    const std::shared_ptr<SecureStore> store = store_;
    ++accountEpoch_;
    QList<qint64> vaultIds;
    for (const VaultRecord& vault : vaults_)
        vaultIds.append(vault.id);
    vaults_.clear();
    Q_EMIT changed();
    if (!store) {
        logError(QStringLiteral("清除保险库缓存失败: ") + noStoreText());
        co_return;
    }
    // Both deletions are asked for at once; the store keeps each key's order.
    auto cache = store->remove(QString::fromLatin1(kVaultListCacheKey));
    auto lastId = store->remove(QString::fromLatin1(kLastVaultIdKey));
    const StoreStatus cacheRemoved = co_await std::move(cache);
    const StoreStatus lastIdRemoved = co_await std::move(lastId);
    if (!cacheRemoved)
        logError(QStringLiteral("清除保险库缓存失败: ") + cacheRemoved.error());
    if (!lastIdRemoved)
        logError(QStringLiteral("清除上次登录的保险库 id 失败: ") + lastIdRemoved.error());
    // Item caches an earlier version kept in the store for vaults never opened since: the
    // cache files go at sign-out, so these go with them.
    co_await removeLegacyItemCacheEntries(store, std::move(vaultIds));
}

QCoro::Task<void> VaultListState::forgetVault(qint64 vaultId)
{
    const QPointer<VaultListState> self(this);
    const std::shared_ptr<SecureStore> store = store_;
    vaults_.removeIf([vaultId](const VaultRecord& vault) { return vault.id == vaultId; });
    Q_EMIT changed();
    if (!store) {
        logError(QStringLiteral("清除保险库缓存失败: ") + noStoreText());
        co_return;
    }
    // An empty list is not written (saveVaultCache keeps the old cache then), so the cache
    // of the last vault is removed instead.
    if (vaults_.isEmpty()) {
        const StoreStatus removed = co_await store->remove(QString::fromLatin1(kVaultListCacheKey));
        if (!removed)
            logError(QStringLiteral("清除保险库缓存失败: ") + removed.error());
    } else {
        co_await saveVaultCache();
    }
    if (!self)
        co_return;
    const std::optional<qint64> last = co_await readLastVaultId(store);
    if (last == vaultId) {
        const StoreStatus removed = co_await store->remove(QString::fromLatin1(kLastVaultIdKey));
        if (!removed)
            logError(QStringLiteral("清除上次登录的保险库 id 失败: ") + removed.error());
    }
}

QCoro::Task<bool> VaultListState::vaultLogin(VaultRecord vault, QString masterPassword, bool navigate)
{
    co_return co_await vaultLoginResult(std::move(vault), std::move(masterPassword), navigate)
        == VaultLoginResult::opened;
}

QCoro::Task<VaultLoginResult> VaultListState::vaultLoginResult(VaultRecord vault, QString masterPassword, bool navigate)
{
    const LoginRun run =
        co_await runVaultLogin(std::move(vault), std::move(masterPassword), navigate, std::nullopt, nullptr);
    co_return run.result;
}

QCoro::Task<VaultListState::PasswordCheck> VaultListState::checkVaultPassword(VaultKeyService& key,
                                                                              const VaultRecord& vault)
{
    try {
        const QString opened = co_await key.decryptText(vault.verifyKey);
        co_return opened == vault.name ? PasswordCheck::matches : PasswordCheck::wrong;
    } catch (const AuthenticationError&) {
        // Another password: an answer, not a fault, so nothing is logged.
        co_return PasswordCheck::wrong;
    } catch (const std::exception& e) {
        logError(QStringLiteral("验证保险库密码失败: ") + errorText(e));
        co_return PasswordCheck::unusable;
    }
}

QCoro::Task<bool> VaultListState::verifyVaultPassword(VaultRecord vault, QString masterPassword)
{
    VaultKeyService key(masterPassword, vault.salt);
    co_return co_await checkVaultPassword(key, vault) == PasswordCheck::matches;
}

QCoro::Task<void> VaultListState::saveVaultSessionId(qint64 vaultId, QString sessionId,
                                                     std::shared_ptr<VaultKeyService> key)
{
    static const QString failed = QStringLiteral("保存保险库 session id 到本地存储失败: ");
    const std::shared_ptr<SecureStore> store = store_;
    try {
        if (!store)
            throw std::runtime_error(noStoreText().toStdString());
        if (!key)
            throw std::runtime_error("no vault key");
        const QString sealed = co_await key->encryptText(sessionId);
        const StoreStatus status = co_await store->write(vaultSessionKey(vaultId), sealed);
        if (!status) {
            logError(failed + status.error());
            co_return;
        }
        logDebug(QStringLiteral("保险库 session id 已保存"));
    } catch (const std::exception& e) {
        logError(failed + errorText(e));
    }
}

QCoro::Task<QString> VaultListState::loginDeviceId() { co_return co_await tamsora::loginDeviceId(); }

QCoro::Task<void> VaultListState::ensureBridgeRunning()
{
    static const QString failed = QStringLiteral("确保 HTTP 服务正在运行失败: ");
    try {
        if (isBridgeServerRunning())
            co_return;
        const std::optional<QString> error = co_await startBridge();
        if (error)
            logError(failed + *error);
    } catch (const std::exception& e) {
        logError(failed + errorText(e));
    }
}

QCoro::Task<VaultListState::LoginRun> VaultListState::runVaultLogin(VaultRecord vault, QString masterPassword,
                                                                    bool navigate, std::optional<quint64> guard,
                                                                    std::shared_ptr<VaultKeyService> key)
{
    const QPointer<VaultListState> self(this);
    const std::shared_ptr<SecureStore> store = store_;
    const auto givenUp = [&] { return !self || (guard && OpenVault::generation() != *guard); };
    LoginRun run;
    run.result = VaultLoginResult::cancelled;

    // One key object for the whole unlock: it checks the password, opens the stored session
    // and becomes the open vault's key, so the costly derivation runs once.
    if (!key)
        key = std::make_shared<VaultKeyService>(masterPassword, vault.salt);
    const QString sessionKey = vaultSessionKey(vault.id);
    // Read while the key is derived; nothing leaves the machine before the password is known
    // to be right.
    std::optional<QCoro::Task<StoreRead<QString>>> storedRead;
    if (store)
        storedRead.emplace(store->read(sessionKey));

    const PasswordCheck check = co_await checkVaultPassword(*key, vault);
    if (givenUp())
        co_return run;
    if (check != PasswordCheck::matches) {
        run.result = check == PasswordCheck::wrong ? VaultLoginResult::wrongPassword : VaultLoginResult::vaultUnusable;
        co_return run;
    }

    // Reuse of the stored session.
    StoreRead<QString> stored = StoreRead<QString>::absent();
    if (storedRead) {
        stored = co_await std::move(*storedRead);
        if (givenUp())
            co_return run;
        if (stored.isFailed())
            logWarning(QStringLiteral("读取本地缓存的 session id 失败: ") + stored.error());
    }
    if (stored.isFound() && !stored.value().isEmpty()) {
        std::optional<QString> sessionId;
        try {
            sessionId = co_await key->decryptText(stored.value());
        } catch (const std::exception& e) {
            logError(QStringLiteral("解密本地 session id 失败: ") + errorText(e));
        }
        if (givenUp())
            co_return run;
        if (!sessionId) {
            const StoreStatus removed = co_await store->remove(sessionKey);
            if (givenUp())
                co_return run;
            if (!removed)
                logError(QStringLiteral("❌ 删除本地缓存的 session id 失败: ") + removed.error());
        } else if (!sessionId->isEmpty()) {
            logDebug(QStringLiteral("使用本地缓存的 session id 登录保险库"));
            setCurrentVault(key, vault, *sessionId);
            run.openedGeneration = OpenVault::generation();
            co_await ensureBridgeRunning();
            if (!self)
                co_return run;
            // Started, not awaited: it runs beside whatever the caller does next.
            refreshSession(vault, masterPassword, *sessionId, navigate, run.openedGeneration, key);
            logDebug(QStringLiteral("保险库已通过本地 session id 打开"));
            Q_EMIT changed();
            run.result = VaultLoginResult::opened;
            co_return run;
        }
        // An empty session id: the SRP login below overwrites it.
    }

    // SRP-6a exchange.
    static const QString srpFailed = QStringLiteral("SRP保险库登录失败  ");
    run.result = VaultLoginResult::serviceFailed;
    try {
        const QString deviceId = co_await tamsora::loginDeviceId();
        if (givenUp()) {
            run.result = VaultLoginResult::cancelled;
            co_return run;
        }
        logDebug(QStringLiteral("使用SRP协议登录保险库: ") + vault.salt);
        const SrpStartValues start = srpStart(vault.salt, masterPassword, vault.salt);

        const std::optional<VaultLoginInitValues> init = co_await requestVaultLoginInit(vault.id, vault.salt, start.A);
        if (givenUp()) {
            run.result = VaultLoginResult::cancelled;
            co_return run;
        }
        if (!init) {
            logError(srpFailed + QStringLiteral("登录初始化没有结果"));
            co_return run;
        }
        if (init->salt.isEmpty() || init->B.isEmpty() || init->u.isEmpty()) {
            logError(srpFailed + QStringLiteral("登录初始化的回复缺少 salt、B 或 u"));
            co_return run;
        }
        // Refuses B mod N = 0 and u = 0, which would fix the key whatever the password.
        const QString K = srpSessionKey(init->B, start.a, start.x, init->u);
        // The proof takes the salt from the reply; x was made with the local record's salt.
        const QString M1 = srpClientProof(vault.salt, init->salt, start.A, init->B, K);

        const std::optional<VaultLoginVerifyValues> verify =
            co_await requestVaultLoginVerify(vault.id, vault.salt, deviceId, start.A, M1);
        if (givenUp()) {
            run.result = VaultLoginResult::cancelled;
            co_return run;
        }
        if (!verify) {
            logError(srpFailed + QStringLiteral("登录验证没有结果"));
            co_return run;
        }
        if (verify->serverProof.isEmpty() || verify->sessionId.isEmpty()) {
            logError(srpFailed + QStringLiteral("登录验证的回复缺少 session id 或服务端证明"));
            co_return run;
        }
        if (!checkServerProof(start.A, M1, verify->serverProof, K)) {
            logError(srpFailed + QStringLiteral("服务端证明不正确"));
            co_return run;
        }

        logDebug(QStringLiteral("SRP 登录成功，打开保险库"));
        setCurrentVault(key, vault, verify->sessionId);
        run.openedGeneration = OpenVault::generation();
        co_await saveVaultSessionId(vault.id, verify->sessionId, key);
        if (!self) {
            run.result = VaultLoginResult::opened;
            co_return run;
        }
    } catch (const std::exception& e) {
        logError(srpFailed + errorText(e));
        co_return run;
    }

    co_await ensureBridgeRunning();
    run.result = VaultLoginResult::opened;
    if (!self)
        co_return run;
    logDebug(QStringLiteral("保险库已通过 SRP 打开"));
    Q_EMIT changed();
    co_return run;
}

QCoro::Task<void> VaultListState::refreshVaultSession(VaultRecord vault, QString masterPassword, QString sessionId,
                                                      bool navigate)
{
    // Belongs to the open vault as it is now; the key is reused when it is this vault's.
    std::shared_ptr<VaultKeyService> key;
    const std::optional<VaultRecord> open = currentVault();
    if (open && open->id == vault.id && open->salt == vault.salt)
        key = currentVaultKey();
    co_await refreshSession(std::move(vault), std::move(masterPassword), std::move(sessionId), navigate,
                            OpenVault::generation(), std::move(key));
}

QCoro::Task<void> VaultListState::refreshSession(VaultRecord vault, QString masterPassword, QString sessionId,
                                                 bool navigate, quint64 generation,
                                                 std::shared_ptr<VaultKeyService> key)
{
    static const QString failed = QStringLiteral("后台刷新 session id 异常: ");
    const QPointer<VaultListState> self(this);
    try {
        const QString message = co_await requestVaultSessionRefresh(sessionId);
        if (!self)
            co_return;
        static const QStringList lost = {QStringLiteral("会话不存在或已过期"), QStringLiteral("无权访问此会话"),
                                         QStringLiteral("会话刷新失败"), QStringLiteral("刷新会话异常")};
        if (!lost.contains(message))
            co_return;
        if (OpenVault::generation() != generation) {
            // Locked, or another vault opened, while the refresh was out: that has the last word.
            logDebug(QStringLiteral("保险库已锁定或已切换，忽略失效的 session id"));
            co_return;
        }

        const QString storageKey = vaultSessionKey(vault.id);
        logError(QStringLiteral("后台刷新 session id 异常，退出重新登录: ") + message);
        logDebug(QStringLiteral("🔄 开始删除本地缓存的 session id: ") + storageKey);
        OpenVault::clear();
        const quint64 closed = OpenVault::generation();

        if (const std::shared_ptr<SecureStore> store = store_) {
            const StoreStatus removed = co_await store->remove(storageKey);
            if (!removed) {
                logError(QStringLiteral("❌ 删除本地缓存的 session id 失败: ") + removed.error());
            } else {
                const StoreRead<QString> check = co_await store->read(storageKey);
                if (check.isFound())
                    logWarning(QStringLiteral("本地缓存的 session id 仍然存在: ") + storageKey);
                else
                    logDebug(QStringLiteral("本地缓存的 session id 已删除: ") + storageKey);
            }
            if (!self)
                co_return;
        }
        if (OpenVault::generation() != closed) {
            logDebug(QStringLiteral("保险库已锁定或已切换，不再重新登录"));
            co_return;
        }

        const LoginRun run = co_await runVaultLogin(vault, masterPassword, navigate, closed, key);
        if (run.result != VaultLoginResult::opened) {
            logError(QStringLiteral("后台刷新后重新登录保险库失败: ") + vaultLoginFailureText(run.result));
            co_return;
        }
        if (!navigate)
            co_return;
        if (OpenVault::generation() != run.openedGeneration) {
            logDebug(QStringLiteral("保险库已锁定或已切换，不再打开工作区"));
            co_return;
        }
        const std::shared_ptr<AppNavigator> navigator = appNavigatorKey().navigator();
        if (!navigator || !navigator->context())
            throw std::runtime_error("没有界面上下文");
        if (const std::optional<QString> error = navigator->replaceTopWithWorkspace())
            throw std::runtime_error(error->toStdString());
    } catch (const std::exception& e) {
        logError(failed + errorText(e));
    }
}

}  // namespace tamsora
