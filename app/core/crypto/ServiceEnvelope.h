#pragma once
// The hybrid envelope of the service channel: a fresh AES-256 key and IV encrypt the text
// (CBC, PKCS#7), and RSA (PKCS#1 v1.5 encryption padding) encrypts key ‖ IV. The text form
// is base64(RSA block) "." base64(ciphertext), standard alphabet with padding.
//
// The client seals for the service under the service's public key and opens what the
// service sealed for it with the client's private key; the stand-in service and the bridge
// use the key-taking functions with the other halves of the two pairs.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

namespace tamsora {

// Keys with a shorter modulus are refused wherever a key is read.
inline constexpr int kMinRsaKeyBits = 2048;

// A parsed RSA key (public, or private with its public half). Cheap to copy; the parsed
// key is shared and read-only, so one object may serve several threads at once.
class RsaKey {
public:
    // A PEM SubjectPublicKeyInfo ("BEGIN PUBLIC KEY"); nullopt unless it is an RSA key of
    // at least kMinRsaKeyBits.
    static std::optional<RsaKey> fromPublicPem(const QString& pem);
    // A PEM PKCS#8 private key ("BEGIN PRIVATE KEY"); nullopt unless it is an unencrypted
    // RSA key of at least kMinRsaKeyBits. An encrypted key is refused without asking for a
    // passphrase.
    static std::optional<RsaKey> fromPrivatePem(const QString& pem);

    EVP_PKEY* get() const { return key_.get(); }
    // The RSA block size in bytes (256 for RSA-2048).
    int blockSize() const;

private:
    explicit RsaKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> key_;
};

// Why `pem` cannot serve as a key (not configured, not PEM, not RSA, too short), in
// Chinese; nullopt when fromPublicPem / fromPrivatePem would read it.
std::optional<QString> rsaKeyProblem(const QString& pem, bool isPrivate);

// The two pieces of an envelope, as bytes.
struct HybridEnvelope {
    QByteArray keyBlock;  // RSA encryption of the 32-byte AES key followed by the 16-byte IV
    QByteArray ciphertext;  // AES-256-CBC with PKCS#7 padding of the UTF-8 text

    QString toText() const;
    // Splits at "." (exactly two pieces) and reads both strictly as base64; nullopt with the
    // reason in *error otherwise.
    static std::optional<HybridEnvelope> fromText(QStringView text, QString* error);
};

// The envelope of `text` under `publicKey`; "" for "" (nothing is drawn). Each call draws a
// fresh key and IV. Raises CryptoError when the key cannot encrypt or the generator fails.
QString sealEnvelope(const QString& text, const RsaKey& publicKey);

// The text inside an envelope, or nullopt with the reason in *error (a text that carries no
// plaintext, key or ciphertext). "" opens to "". Logs nothing and raises nothing.
std::optional<QString> tryOpenEnvelope(QStringView text, const RsaKey& privateKey, QString* error);

// The text inside an envelope; "" for "" and for every envelope that cannot be opened, each
// such failure logged as exactly one error-level line. Never raises.
QString openEnvelope(QStringView text, const RsaKey& privateKey);

// `sealEnvelope` under the configured `servicePublicKeyPem`. Raises CryptoError when that
// setting is missing or unreadable (the empty text still gives "" without a key).
QString sealForServer(const QString& text);

// `openEnvelope` under the configured `clientPrivateKeyPem`; a missing or unreadable key is
// one more failure that gives "" with one error line. Never raises; safe on any thread.
QString openServerEnvelope(QStringView text);

// The configured client private key (clientPrivateKeyPem), parsed once per configured text;
// none when it does not read.
std::optional<RsaKey> configuredClientPrivateKey();

}  // namespace tamsora
