#include "core/crypto/ServiceEnvelope.h"

#include "core/crypto/Base64.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/SecureRandom.h"
#include "core/crypto/Utf8Text.h"
#include "core/crypto/Wipe.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"

#include <QMutex>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <array>

namespace tamsora {

namespace {

constexpr int kAesKeySize = 32;
constexpr int kIvSize = 16;
constexpr int kKeyMaterialSize = kAesKeySize + kIvSize;

const QString kOpenFailed = QStringLiteral("解密失败，已拒绝（fail-closed）: ");

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// Never prompts for a passphrase: an encrypted key simply fails to load.
int noPassphrase(char*, int, int, void*) { return -1; }

struct ReadKey {
    std::shared_ptr<EVP_PKEY> key;
    QString problem;
};

ReadKey readPem(const QString& pem, bool isPrivate)
{
    const QString what = isPrivate ? QStringLiteral("RSA 私钥") : QStringLiteral("RSA 公钥");
    const QByteArray bytes = pem.toUtf8();
    if (bytes.isEmpty())
        return {nullptr, QStringLiteral("未配置")};
    BIO* bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
    if (!bio)
        return {nullptr, QStringLiteral("无法读取")};
    EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio, nullptr, noPassphrase, nullptr)
                              : PEM_read_bio_PUBKEY(bio, nullptr, noPassphrase, nullptr);
    BIO_free(bio);
    ERR_clear_error();
    if (!key)
        return {nullptr, isPrivate ? QStringLiteral("不是可读的 PEM 私钥") : QStringLiteral("不是可读的 PEM 公钥")};
    std::shared_ptr<EVP_PKEY> held(key, EVP_PKEY_free);
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return {nullptr, QStringLiteral("不是 RSA 密钥")};
    // A short modulus can be factored: a value sealed under it is not sealed at all.
    const int bits = EVP_PKEY_get_bits(key);
    if (bits < kMinRsaKeyBits)
        return {nullptr, what + QStringLiteral("只有 %1 位，至少需要 %2 位").arg(bits).arg(kMinRsaKeyBits)};
    return {std::move(held), {}};
}

// The configured keys, parsed once per configured text: a new configuration (a new PEM
// text) is parsed again, an unchanged one never.
class KeyCache {
public:
    explicit KeyCache(bool isPrivate) : isPrivate_(isPrivate) {}

    // The key, or nullopt with the reason in `problem`.
    std::optional<RsaKey> get(const QString& pem, QString* problem)
    {
        QMutexLocker lock(&mutex_);
        if (!filled_ || pem != pem_) {
            pem_ = pem;
            problem_ = rsaKeyProblem(pem, isPrivate_).value_or(QString());
            key_ = isPrivate_ ? RsaKey::fromPrivatePem(pem) : RsaKey::fromPublicPem(pem);
            filled_ = true;
        }
        *problem = problem_;
        return key_;
    }

private:
    const bool isPrivate_;
    QMutex mutex_;
    bool filled_ = false;
    QString pem_;
    QString problem_;
    std::optional<RsaKey> key_;
};

KeyCache& servicePublicKeyCache()
{
    static KeyCache* cache = new KeyCache(false);
    return *cache;
}

KeyCache& clientPrivateKeyCache()
{
    static KeyCache* cache = new KeyCache(true);
    return *cache;
}

QByteArray aesCbcEncrypt(const QByteArray& plain, const unsigned char* key, const unsigned char* iv)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray out(plain.size() + kIvSize, Qt::Uninitialized);
    int len1 = 0;
    int len2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv) != 1
        || EVP_EncryptUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char*>(plain.constData()),
                             int(plain.size()))
               != 1
        || EVP_EncryptFinal_ex(ctx.get(), o + len1, &len2) != 1) {
        ERR_clear_error();
        throw CryptoError(QStringLiteral("AES 加密失败"));
    }
    out.truncate(len1 + len2);
    return out;
}

}  // namespace

std::optional<RsaKey> RsaKey::fromPublicPem(const QString& pem)
{
    auto read = readPem(pem, false);
    if (!read.key)
        return std::nullopt;
    return RsaKey(std::move(read.key));
}

std::optional<RsaKey> RsaKey::fromPrivatePem(const QString& pem)
{
    auto read = readPem(pem, true);
    if (!read.key)
        return std::nullopt;
    return RsaKey(std::move(read.key));
}

std::optional<QString> rsaKeyProblem(const QString& pem, bool isPrivate)
{
    auto read = readPem(pem, isPrivate);
    if (read.key)
        return std::nullopt;
    return read.problem;
}

int RsaKey::blockSize() const { return EVP_PKEY_get_size(key_.get()); }

QString HybridEnvelope::toText() const { return encodeBase64(keyBlock) + QLatin1Char('.') + encodeBase64(ciphertext); }

std::optional<HybridEnvelope> HybridEnvelope::fromText(QStringView text, QString* error)
{
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0 || text.indexOf(u'.', dot + 1) >= 0) {
        *error = QStringLiteral("信封应恰好由“.”分成两段");
        return std::nullopt;
    }
    auto keyBlock = decodeBase64Strict(text.first(dot));
    auto ciphertext = decodeBase64Strict(text.sliced(dot + 1));
    if (!keyBlock || !ciphertext) {
        *error = QStringLiteral("信封不是有效的 base64");
        return std::nullopt;
    }
    return HybridEnvelope{*std::move(keyBlock), *std::move(ciphertext)};
}

QString sealEnvelope(const QString& text, const RsaKey& publicKey)
{
    if (text.isEmpty())
        return {};

    std::array<unsigned char, kKeyMaterialSize> material{};
    Wipe wipeMaterial(material.data(), material.size());
    {
        QByteArray key = secureRandomBytes(kAesKeySize);
        QByteArray iv = secureRandomBytes(kIvSize);
        std::copy(key.cbegin(), key.cend(), material.begin());
        std::copy(iv.cbegin(), iv.cend(), material.begin() + kAesKeySize);
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        OPENSSL_cleanse(iv.data(), size_t(iv.size()));
    }

    HybridEnvelope envelope;
    QByteArray plain = text.toUtf8();
    Wipe wipePlain(plain);
    envelope.ciphertext = aesCbcEncrypt(plain, material.data(), material.data() + kAesKeySize);

    PkeyCtx ctx(EVP_PKEY_CTX_new(publicKey.get(), nullptr));
    size_t blockLen = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_encrypt(ctx.get(), nullptr, &blockLen, material.data(), material.size()) != 1) {
        ERR_clear_error();
        throw CryptoError(QStringLiteral("RSA 公钥无法加密"));
    }
    envelope.keyBlock.resize(qsizetype(blockLen));
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(envelope.keyBlock.data()), &blockLen,
                         material.data(), material.size())
        != 1) {
        ERR_clear_error();
        throw CryptoError(QStringLiteral("RSA 加密失败"));
    }
    envelope.keyBlock.truncate(qsizetype(blockLen));
    return envelope.toText();
}

std::optional<QString> tryOpenEnvelope(QStringView text, const RsaKey& privateKey, QString* error)
{
    if (text.isEmpty())
        return QString();

    auto envelope = HybridEnvelope::fromText(text, error);
    if (!envelope)
        return std::nullopt;

    // RSA: the block must decrypt with valid PKCS#1 v1.5 encryption padding.
    const int blockSize = privateKey.blockSize();
    if (blockSize <= 0) {
        *error = QStringLiteral("RSA 私钥无效");
        return std::nullopt;
    }
    QByteArray material(blockSize, '\0');
    Wipe wipeMaterial(material.data(), size_t(material.size()));
    size_t materialLen = size_t(material.size());
    PkeyCtx ctx(EVP_PKEY_CTX_new(privateKey.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(material.data()), &materialLen,
                            reinterpret_cast<const unsigned char*>(envelope->keyBlock.constData()),
                            size_t(envelope->keyBlock.size()))
               != 1) {
        ERR_clear_error();
        *error = QStringLiteral("RSA 密钥块无法解密");
        return std::nullopt;
    }
    if (materialLen < size_t(kKeyMaterialSize)) {
        *error = QStringLiteral("密钥块不足 48 字节");
        return std::nullopt;
    }

    // AES-256-CBC; bytes after the 48th of the key block are ignored.
    const QByteArray& ciphertext = envelope->ciphertext;
    if (ciphertext.isEmpty() || ciphertext.size() % kIvSize != 0) {
        *error = QStringLiteral("密文长度不是 16 的正整数倍");
        return std::nullopt;
    }
    const auto* key = reinterpret_cast<const unsigned char*>(material.constData());
    CipherCtx cipher(EVP_CIPHER_CTX_new());
    QByteArray plain(ciphertext.size() + kIvSize, '\0');
    Wipe wipePlain(plain.data(), size_t(plain.size()));
    int len1 = 0;
    int len2 = 0;
    auto* p = reinterpret_cast<unsigned char*>(plain.data());
    if (!cipher || EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_cbc(), nullptr, key, key + kAesKeySize) != 1
        || EVP_DecryptUpdate(cipher.get(), p, &len1, reinterpret_cast<const unsigned char*>(ciphertext.constData()),
                             int(ciphertext.size()))
               != 1
        || EVP_DecryptFinal_ex(cipher.get(), p + len1, &len2) != 1) {
        ERR_clear_error();
        *error = QStringLiteral("AES 解密失败（填充无效或密钥错误）");
        return std::nullopt;
    }
    // Malformed UTF-8 becomes U+FFFD and does not fail.
    return decodeUtf8Replacing(QByteArrayView(plain.constData(), len1 + len2));
}

QString openEnvelope(QStringView text, const RsaKey& privateKey)
{
    QString error;
    if (auto opened = tryOpenEnvelope(text, privateKey, &error))
        return *std::move(opened);
    logError(kOpenFailed + error);
    return {};
}

QString sealForServer(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString problem;
    auto key = servicePublicKeyCache().get(appConfig().servicePublicKeyPem(), &problem);
    if (!key)
        throw CryptoError(QStringLiteral("服务端公钥（servicePublicKeyPem）") + problem);
    return sealEnvelope(text, *key);
}

QString openServerEnvelope(QStringView text)
{
    if (text.isEmpty())
        return {};
    QString problem;
    auto key = clientPrivateKeyCache().get(appConfig().clientPrivateKeyPem(), &problem);
    if (!key) {
        logError(kOpenFailed + QStringLiteral("客户端私钥（clientPrivateKeyPem）") + problem);
        return {};
    }
    return openEnvelope(text, *key);
}

std::optional<RsaKey> configuredClientPrivateKey()
{
    QString problem;
    return clientPrivateKeyCache().get(appConfig().clientPrivateKeyPem(), &problem);
}

}  // namespace tamsora
