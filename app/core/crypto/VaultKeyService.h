#pragma once
// The key of one vault: derived from the master password and the vault's salt by Argon2id
// (3 passes, 64 MiB, 2 lanes, 32 bytes), once per object and off the event loop, then used
// to seal and open texts with AES-256-GCM.
//
// Sealed text: standard base64 of nonce (12 bytes) ‖ ciphertext ‖ tag (16 bytes), no
// associated data. A sealed empty text is 40 characters.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tamsora {

class VaultKeyService {
public:
    // Costs nothing: the password and salt are kept, the key is derived on first use.
    VaultKeyService(const QString& masterPassword, const QString& saltText);
    // Wipes the key and whatever is left of the password. Operations still pending keep the
    // key alive until they finish, and wipe it then.
    ~VaultKeyService();
    VaultKeyService(const VaultKeyService&) = delete;
    VaultKeyService& operator=(const VaultKeyService&) = delete;

    const QString& saltText() const { return saltText_; }
    int keyLength() const { return 32; }

    // The 32-byte key. The first call runs Argon2id on a worker thread; calls that arrive
    // while it runs wait for the same derivation; later calls return the kept key. Once the
    // key is derived the object no longer holds the master password. Raises CryptoError when
    // the salt text is not strict base64 or Argon2id refuses it (then a later call tries
    // again). The returned copy is the caller's to wipe.
    QCoro::Task<QByteArray> deriveVaultKey();

    // A 32-byte key of its own for one use of the vault key (HMAC-SHA256 of `label` under
    // the vault key), so that bulk data is never sealed with the vault key itself. Raises
    // what the derivation raises; the copy is the caller's to wipe.
    QCoro::Task<QByteArray> derivedKey(QByteArray label);

    // The sealed text of `text` under a fresh nonce. Raises what the derivation raises.
    QCoro::Task<QString> encryptText(const QString& text);

    // The text inside a sealed text. Raises CryptoError when the text is not strict base64,
    // is under 28 bytes or is not UTF-8 inside, AuthenticationError when the tag does not
    // match (another password or salt, or altered data), and what the derivation raises.
    // Logs nothing; the caller decides.
    QCoro::Task<QString> decryptText(const QString& sealedText);

    struct State;

private:
    const QString saltText_;
    std::shared_ptr<State> state_;
};

}  // namespace tamsora
