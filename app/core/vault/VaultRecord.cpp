#include "core/vault/VaultRecord.h"

#include "api/records/RecordJson.h"
#include "core/crypto/VaultKeyService.h"
#include "core/items/JsonFields.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/SecretWipe.h"
#include "platform/SecureStore.h"

namespace tamsora {

using namespace jsonfields;

nlohmann::ordered_json vaultToJson(const VaultRecord& vault)
{
    Json json = Json::object();
    json["id"] = writeIntegerValue(vault.id);
    json["name"] = writeTextValue(vault.name);
    json["icon"] = writeTextValue(vault.icon);
    json["salt"] = writeTextValue(vault.salt);
    json["verifier"] = writeTextValue(vault.verifier);
    json["verify_key"] = writeTextValue(vault.verifyKey);
    json["is_default"] = writeIntegerValue(vault.isDefault);
    json["created_at"] = writeIntegerValue(vault.createdAt);
    json["updated_at"] = writeIntegerValue(vault.updatedAt);
    return json;
}

VaultRecord vaultFromJson(const nlohmann::ordered_json& json)
{
    const QString record = QStringLiteral("保险库记录");
    requireObject(json, record);
    VaultRecord vault;
    vault.id = requiredInteger(json, "id", record);
    vault.name = requiredText(json, "name", record);
    vault.icon = requiredText(json, "icon", record);
    vault.salt = requiredText(json, "salt", record);
    vault.verifier = requiredText(json, "verifier", record);
    vault.verifyKey = requiredText(json, "verify_key", record);
    vault.isDefault = requiredInteger(json, "is_default", record);
    vault.createdAt = requiredInteger(json, "created_at", record);
    vault.updatedAt = requiredInteger(json, "updated_at", record);
    return vault;
}

namespace {

struct OpenVaultState {
    std::shared_ptr<VaultKeyService> key;
    std::optional<VaultRecord> vault;
    std::optional<QString> sessionId;
    quint64 generation = 0;
};

OpenVaultState& openVaultState()
{
    static OpenVaultState state;
    return state;
}

}  // namespace

void OpenVault::set(std::shared_ptr<VaultKeyService> key, VaultRecord vault, QString sessionId)
{
    auto& s = openVaultState();
    s.key = std::move(key);
    s.vault = std::move(vault);
    s.sessionId = std::move(sessionId);
    ++s.generation;
}

OpenVaultEvents& OpenVaultEvents::instance()
{
    // Never destroyed: views may still disconnect from it while the program exits.
    static OpenVaultEvents* events = new OpenVaultEvents;
    return *events;
}

void OpenVault::clear()
{
    auto& s = openVaultState();
    const bool wasOpen = s.vault.has_value();
    // The key object is dropped last: whoever still holds it (a pending seal) keeps it alive.
    s.vault.reset();
    if (s.sessionId)
        wipeText(*s.sessionId);
    s.sessionId.reset();
    s.key.reset();
    ++s.generation;
    if (wasOpen)
        Q_EMIT OpenVaultEvents::instance().closed();
}

bool OpenVault::isOpen() { return openVaultState().vault.has_value(); }

quint64 OpenVault::generation() { return openVaultState().generation; }

std::shared_ptr<VaultKeyService> currentVaultKey() { return openVaultState().key; }

std::optional<VaultRecord> currentVault() { return openVaultState().vault; }

std::optional<QString> currentVaultSessionId() { return openVaultState().sessionId; }

void setCurrentVault(std::shared_ptr<VaultKeyService> key, VaultRecord vault, QString sessionId)
{
    const qint64 id = vault.id;
    OpenVault::set(std::move(key), std::move(vault), std::move(sessionId));
    // Started, not awaited: the coroutine runs on by itself once this task is dropped.
    rememberLastVault(id);
}

QCoro::Task<void> rememberLastVault(qint64 vaultId, std::shared_ptr<SecureStore> store)
{
    static const QString failed = QStringLiteral("保存上次登录的保险库 id 失败: ");
    if (!store)
        store = PlatformServices::secureStore();
    if (!store) {
        logError(failed + QStringLiteral("没有安全存储服务"));
        co_return;
    }
    const StoreStatus status = co_await store->write(QString::fromLatin1(kLastVaultIdKey), QString::number(vaultId));
    if (!status)
        logError(failed + status.error());
}

}  // namespace tamsora
