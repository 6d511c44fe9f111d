#include "core/crypto/VaultKeyService.h"

#include "core/crypto/AesGcm.h"
#include "core/crypto/Argon2id.h"
#include "core/crypto/Base64.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/SecureRandom.h"
#include "core/crypto/Utf8Text.h"
#include "core/crypto/Wipe.h"

#include <QFuture>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace tamsora {

// Shared by the object and by every operation and derivation still running for it, so that
// a key object released mid-operation never leaves a worker writing into freed memory.
struct VaultKeyService::State {
    QMutex mutex;
    QString password;  // own deep copy, wiped once the key is derived
    QString saltText;
    std::array<unsigned char, 32> key{};
    bool hasKey = false;
    QFuture<QString> pending;  // the derivation in flight; its result is "" or the error
    bool derivationRunning = false;

    ~State()
    {
        OPENSSL_cleanse(key.data(), key.size());
        wipeText(password);
    }

    QByteArray keyCopy()
    {
        QMutexLocker lock(&mutex);
        return QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
    }
};

namespace {

using State = VaultKeyService::State;

// Runs on a worker thread: Argon2id, then the key into the state. Returns "" or the error.
QString deriveInto(const std::shared_ptr<State>& st)
{
    QByteArray password;
    QString saltText;
    {
        QMutexLocker lock(&st->mutex);
        if (st->hasKey)
            return {};
        password = st->password.toUtf8();
        saltText = st->saltText;
    }
    Wipe wipePassword(password);
    try {
        const QByteArray salt = decodeBase64OrThrow(saltText, QStringLiteral("保险库盐"));
        QByteArray derived = argon2idDerive(password, salt, kVaultKeyParams);
        Wipe wipeDerived(derived);
        QMutexLocker lock(&st->mutex);
        std::copy(derived.cbegin(), derived.cend(), st->key.begin());
        st->hasKey = true;
        wipeText(st->password);  // the key is all that is needed from here on
        return {};
    } catch (const CryptoError& e) {
        return e.text();
    }
}

QCoro::Task<void> ensureKey(std::shared_ptr<State> st)
{
    QFuture<QString> derivation;
    {
        QMutexLocker lock(&st->mutex);
        if (st->hasKey)
            co_return;
        if (!st->derivationRunning) {
            st->pending = QtConcurrent::run([st] { return deriveInto(st); });
            st->derivationRunning = true;
        }
        derivation = st->pending;
    }
    const QString error = co_await derivation;
    {
        QMutexLocker lock(&st->mutex);
        // The first waiter to wake clears the finished derivation; after a failure the next
        // call starts a new one.
        if (st->derivationRunning && st->pending.isFinished())
            st->derivationRunning = false;
    }
    if (!error.isEmpty())
        throw CryptoError(error);
}

QCoro::Task<QByteArray> deriveWith(std::shared_ptr<State> st)
{
    co_await ensureKey(st);
    co_return st->keyCopy();
}

QCoro::Task<QByteArray> deriveLabelled(std::shared_ptr<State> st, QByteArray label)
{
    co_await ensureKey(st);
    QByteArray key = st->keyCopy();
    Wipe wipeKey(key);
    QByteArray out(32, '\0');
    unsigned int outLen = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(label.constData()),
              size_t(label.size()), reinterpret_cast<unsigned char*>(out.data()), &outLen)
        || outLen != 32) {
        wipeBytes(out);
        throw CryptoError(QStringLiteral("派生密钥失败"));
    }
    co_return out;
}

QCoro::Task<QString> encryptWith(std::shared_ptr<State> st, QString text)
{
    co_await ensureKey(st);
    QByteArray key = st->keyCopy();
    Wipe wipeKey(key);
    QByteArray plain = text.toUtf8();
    Wipe wipePlain(plain);
    const QByteArray nonce = secureRandomBytes(kGcmNonceSize);
    const GcmSealed sealed = gcmEncrypt(plain, nonce, key);
    co_return encodeBase64(nonce + sealed.ciphertext + sealed.tag);
}

QCoro::Task<QString> decryptWith(std::shared_ptr<State> st, QString sealedText)
{
    co_await ensureKey(st);
    const QByteArray bytes = decodeBase64OrThrow(sealedText, QStringLiteral("密文"));
    if (bytes.size() < kGcmNonceSize + kGcmTagSize)
        throw CryptoError(QStringLiteral("密文不足 28 字节"));
    QByteArray key = st->keyCopy();
    Wipe wipeKey(key);
    const QByteArray nonce = bytes.first(kGcmNonceSize);
    const QByteArray tag = bytes.last(kGcmTagSize);
    const QByteArray ciphertext = bytes.sliced(kGcmNonceSize, bytes.size() - kGcmNonceSize - kGcmTagSize);
    QByteArray plain = gcmDecrypt(ciphertext, nonce, tag, key);
    Wipe wipePlain(plain);
    co_return decodeUtf8Strict(plain);
}

}  // namespace

VaultKeyService::VaultKeyService(const QString& masterPassword, const QString& saltText)
    : saltText_(saltText), state_(std::make_shared<State>())
{
    // A private copy, so that wiping it later touches no buffer the caller still uses.
    state_->password = QString(masterPassword.constData(), masterPassword.size());
    state_->saltText = saltText;
}

VaultKeyService::~VaultKeyService() = default;

QCoro::Task<QByteArray> VaultKeyService::deriveVaultKey() { return deriveWith(state_); }

QCoro::Task<QByteArray> VaultKeyService::derivedKey(QByteArray label)
{
    return deriveLabelled(state_, std::move(label));
}

QCoro::Task<QString> VaultKeyService::encryptText(const QString& text) { return encryptWith(state_, text); }

QCoro::Task<QString> VaultKeyService::decryptText(const QString& sealedText) { return decryptWith(state_, sealedText); }

}  // namespace tamsora
