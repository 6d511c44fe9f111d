#pragma once
// The account's vaults for the vault gate, the settings and the bridge, and the opening of
// a vault: the offline check of the master password against the vault's check value, the
// reuse of a stored vault session, the SRP-6a login with the service, and the background
// refresh that notices a session the service has dropped and logs in again.
//
// Vault list cache (secure store, "vault_data_cache_v1", in clear: no vault key exists
// before a vault is opened; the check values inside are sealed under each vault's key):
// {"vaults": [vault JSON, ...]}. Stored vault session ("vault_session_" + vault id): the
// session id sealed under that vault's key.
//
// A lock wins: a background refresh, or the login it runs again, that finishes after the
// vault was locked or another vault was opened changes nothing and navigates nowhere.

#include "api/ApiClient.h"
#include "api/records/PasswordVaultCreate.h"
#include "api/records/PasswordVaultOut.h"
#include "core/vault/VaultRecord.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tamsora {

struct AppContext;
class SecureStore;
class VaultKeyService;

inline constexpr const char* kVaultListCacheKey = "vault_data_cache_v1";

// "vault_session_" followed by the vault id in decimal.
QString vaultSessionKey(qint64 vaultId);

// How a vault login ended. Only `opened` opens the vault.
enum class VaultLoginResult {
    opened,
    // The master password does not open the vault's check value; nothing left the machine.
    wrongPassword,
    // The vault's own data cannot be used (an empty or malformed check value or salt).
    vaultUnusable,
    // The service could not be reached, refused the login or answered something unusable.
    serviceFailed,
    // Given up because the vault was locked, or another vault opened, while it ran.
    cancelled,
};

// The user-facing text of a result that did not open the vault ("" for opened).
QString vaultLoginFailureText(VaultLoginResult result);

// One vault of the service's list as the client keeps it: salt and check value opened, no
// verifier, times 0.
VaultRecord toVaultRecord(const PasswordVaultOut& vault);

// Sets every field of the create request from the record: name and icon plain, salt,
// verifier and check value sealed for the service. Raises what sealing raises.
void fillVaultCreateRequest(PasswordVaultCreateBuilder& builder, const VaultRecord& vault);
PasswordVaultCreate buildVaultCreateRequest(const VaultRecord& vault);

// The record the create form sends: id 0, the given name and icon, a new salt, the check
// value (the name sealed under the key of the master password and that salt), the SRP
// verifier, default 1. None (logged) only when the secure random source fails.
QCoro::Task<std::optional<VaultRecord>> newVaultRecord(QString name, QString icon, QString masterPassword);

// The service's vaults, in its order; none (logged) when the call failed or its code is not
// 0, so that a failed fetch never empties what is held.
QCoro::Task<std::optional<QList<VaultRecord>>> fetchVaults(ApiClient api = ApiClient::instance());

// "" when the service confirmed the creation (code 0 and data true), else the reason.
QCoro::Task<QString> createVaultOnServer(VaultRecord vault, ApiClient api = ApiClient::instance());

// The id stored under "last_vault_id", or none when it is absent, empty, not a decimal
// integer or cannot be read. Without a store the registered secure store is used.
QCoro::Task<std::optional<qint64>> readLastVaultId(std::shared_ptr<SecureStore> store = nullptr);

// Deletes the open vault on the service. On success the vault is closed, the item lists of
// the context are emptied, and everything this machine keeps of the vault goes: its stored
// session, its sealed item and tag cache files, its biometric secret, and its entry in the
// context's vault list and the list cache. False (logged)
// without an open vault, and when the service did not confirm (code 0 and data true).
QCoro::Task<bool> deleteCurrentVault(AppContext* context, ApiClient api = ApiClient::instance());

class VaultListState : public QObject {
    Q_OBJECT

public:
    // Without a store the registered secure store is used.
    explicit VaultListState(std::shared_ptr<SecureStore> store = nullptr, QObject* parent = nullptr);
    ~VaultListState() override;

    const QList<VaultRecord>& vaults() const { return vaults_; }
    // True until the first load from the cache or the service has finished.
    bool isLoading() const { return isLoading_; }
    // True when the last load could not fetch the service's list (what is held then came
    // from the cache, or is empty); screens tell a failed fetch from an empty account by it.
    bool lastFetchFailed() const { return lastFetchFailed_; }

    // The cached list at once, then the service's list (saved to the cache). A failed fetch
    // keeps what the cache gave. Ends with isLoading false and a notification.
    QCoro::Task<void> loadVaults();
    QCoro::Task<void> loadVaultCache();
    // Writes the list to the cache unless it is empty (an empty list keeps the old cache).
    QCoro::Task<void> saveVaultCache();

    // "" when the vault was created (the list is then reloaded), else the reason.
    QCoro::Task<QString> createVault(VaultRecord vault);

    // Forgets the account's vault list, in memory and in the store, with the last opened
    // vault's id (and the item caches an earlier version kept in the store for the listed
    // vaults): the next account to sign in sees nothing of this one. A load still running
    // drops what it fetched.
    QCoro::Task<void> forgetAccountVaults();

    // Drops one vault (deleted on the service) from the list and the list cache, and the
    // last opened vault's id when it is that vault's, so that the gate no longer offers it.
    QCoro::Task<void> forgetVault(qint64 vaultId);

    // Opens the vault: true when it is open. `navigate` tells whether a later re-login of
    // the background refresh re-opens the workspace (the bridge passes false).
    QCoro::Task<bool> vaultLogin(VaultRecord vault, QString masterPassword, bool navigate = true);
    // The same, telling why it did not open.
    QCoro::Task<VaultLoginResult> vaultLoginResult(VaultRecord vault, QString masterPassword, bool navigate = true);

    // True when the password opens the vault's check value to the vault's name.
    QCoro::Task<bool> verifyVaultPassword(VaultRecord vault, QString masterPassword);

    // Stores the session id sealed under `key`; a failure is logged and swallowed (the next
    // login then runs SRP again).
    QCoro::Task<void> saveVaultSessionId(qint64 vaultId, QString sessionId, std::shared_ptr<VaultKeyService> key);

    // Asks the service to refresh the session; when it answers that the session is lost,
    // closes the vault, forgets the stored session and logs in again (re-opening the
    // workspace when `navigate`). Does nothing when the vault was locked or another vault
    // opened meanwhile. Started without waiting by vaultLogin after reusing a session.
    QCoro::Task<void> refreshVaultSession(VaultRecord vault, QString masterPassword, QString sessionId, bool navigate);

    QCoro::Task<QString> loginDeviceId();

    const std::shared_ptr<SecureStore>& store() const { return store_; }

Q_SIGNALS:
    void changed();

private:
    enum class PasswordCheck { matches, wrong, unusable };
    struct LoginRun {
        VaultLoginResult result = VaultLoginResult::serviceFailed;
        // OpenVault::generation() right after this run opened the vault.
        quint64 openedGeneration = 0;
    };

    QCoro::Task<PasswordCheck> checkVaultPassword(VaultKeyService& key, const VaultRecord& vault);
    // `guard`: the open-vault generation the run belongs to; the run gives up (cancelled)
    // as soon as the open vault changes from it. `key`: a key of this vault and password
    // already made (and derived), used instead of a new one.
    QCoro::Task<LoginRun> runVaultLogin(VaultRecord vault, QString masterPassword, bool navigate,
                                        std::optional<quint64> guard, std::shared_ptr<VaultKeyService> key);
    QCoro::Task<void> ensureBridgeRunning();
    QCoro::Task<void> refreshSession(VaultRecord vault, QString masterPassword, QString sessionId, bool navigate,
                                     quint64 generation, std::shared_ptr<VaultKeyService> key);

    std::shared_ptr<SecureStore> store_;
    QList<VaultRecord> vaults_;
    bool isLoading_ = true;
    bool lastFetchFailed_ = false;
    // Counts forgetAccountVaults, so that a load that began for one account does not fill
    // the list of the next.
    quint64 accountEpoch_ = 0;
};

}  // namespace tamsora
