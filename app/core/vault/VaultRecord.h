#pragma once
// One vault of the account as the client keeps it, and the open vault: the one vault that
// is unlocked at a time, with its key object and its session id.
//
// The open vault is three values that are only ever set together and cleared together
// (OpenVault::set / OpenVault::clear, on the event loop, with no wait in between), so no
// reader can see a key without its vault or a vault without its session id.

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tamsora {

class SecureStore;
class VaultKeyService;

struct VaultRecord {
    qint64 id = 0;  // the service's vault id; 0 for a vault not yet created
    QString name;  // plain
    QString icon;  // the name of the avatar icon (the service's "image")
    QString salt;  // standard base64 of 32 bytes; also the SRP identity
    QString verifier;  // empty in every record read from the service
    QString verifyKey;  // the check value: the vault's name sealed under the vault key
    qint64 isDefault = 0;  // 1 for the account's default vault
    qint64 createdAt = 0;  // 0 in records read from the service
    qint64 updatedAt = 0;  // 0 in records read from the service

    // Vaults are the same vault when their ids are equal; no other field counts.
    friend bool operator==(const VaultRecord& a, const VaultRecord& b) { return a.id == b.id; }
};

// The object with the keys "id", "name", "icon", "salt", "verifier", "verify_key",
// "is_default", "created_at", "updated_at" in that order.
nlohmann::ordered_json vaultToJson(const VaultRecord& vault);
// Every key must be present with a value of its type (integers for the id, the flag and the
// times, texts for the rest); anything else raises JsonTypeError. Other keys are ignored.
VaultRecord vaultFromJson(const nlohmann::ordered_json& json);

// Tells the views when the open vault closes (a lock, leaving it, a sign-out), so that they
// drop and overwrite the opened values they show. Event loop only.
class OpenVaultEvents : public QObject {
    Q_OBJECT
public:
    static OpenVaultEvents& instance();

Q_SIGNALS:
    void closed();
};

// The process-wide open vault. Event loop only.
class OpenVault {
public:
    OpenVault() = delete;

    static void set(std::shared_ptr<VaultKeyService> key, VaultRecord vault, QString sessionId);
    // Forgets the open vault, overwrites its session id where no one else holds it, and
    // tells OpenVaultEvents when a vault was open.
    static void clear();

    static bool isOpen();
    // Counts every set and clear: a caller that noted it before a wait can tell afterwards
    // whether the open vault was replaced or closed meanwhile.
    static quint64 generation();
};

// The open vault's key object, record and session id; each none while no vault is open.
std::shared_ptr<VaultKeyService> currentVaultKey();
std::optional<VaultRecord> currentVault();
std::optional<QString> currentVaultSessionId();

// Opens the vault (OpenVault::set) and starts rememberLastVault for it without waiting.
// The record is published together with its key and session id, never alone.
void setCurrentVault(std::shared_ptr<VaultKeyService> key, VaultRecord vault, QString sessionId);

// The secure-store key of the last opened vault's id.
inline constexpr const char* kLastVaultIdKey = "last_vault_id";

// Writes the id in decimal under "last_vault_id" in `store`, or in the registered secure
// store when none is given. A failure is logged ("保存上次登录的保险库 id 失败: ...") and
// swallowed.
QCoro::Task<void> rememberLastVault(qint64 vaultId, std::shared_ptr<SecureStore> store = nullptr);

}  // namespace tamsora
