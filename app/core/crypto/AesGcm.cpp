#include "core/crypto/AesGcm.h"

#include "core/crypto/CryptoError.h"
#include "core/crypto/Wipe.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace tamsora {

namespace {

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* u8(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

void checkSizes(const QByteArray& nonce, const QByteArray& key)
{
    if (key.size() != kGcmKeySize)
        throw CryptoError(QStringLiteral("AES-GCM 密钥长度应为 32 字节"));
    if (nonce.size() != kGcmNonceSize)
        throw CryptoError(QStringLiteral("AES-GCM nonce 长度应为 12 字节"));
}

}  // namespace

GcmSealed gcmEncrypt(const QByteArray& plaintext, const QByteArray& nonce, const QByteArray& key)
{
    checkSizes(nonce, key);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    GcmSealed out;
    out.ciphertext.resize(plaintext.size());
    out.tag.resize(kGcmTagSize);
    int len = 0;
    int finalLen = 0;
    auto* c = reinterpret_cast<unsigned char*>(out.ciphertext.data());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u8(key), u8(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), c, &len, u8(plaintext), int(plaintext.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), c + len, &finalLen) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize, out.tag.data()) != 1) {
        ERR_clear_error();
        throw CryptoError(QStringLiteral("AES-GCM 加密失败"));
    }
    return out;
}

QByteArray gcmDecrypt(const QByteArray& ciphertext, const QByteArray& nonce, const QByteArray& tag,
                      const QByteArray& key)
{
    checkSizes(nonce, key);
    if (tag.size() != kGcmTagSize)
        throw CryptoError(QStringLiteral("AES-GCM 认证标签长度应为 16 字节"));
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray plain(ciphertext.size(), '\0');
    int len = 0;
    int finalLen = 0;
    auto* p = reinterpret_cast<unsigned char*>(plain.data());
    QByteArray tagCopy(tag.constData(), tag.size());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u8(key), u8(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), p, &len, u8(ciphertext), int(ciphertext.size())) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tagCopy.data()) != 1) {
        ERR_clear_error();
        wipeBytes(plain);
        throw CryptoError(QStringLiteral("AES-GCM 解密失败"));
    }
    if (EVP_DecryptFinal_ex(ctx.get(), p + len, &finalLen) != 1) {
        ERR_clear_error();
        wipeBytes(plain);
        throw AuthenticationError(QStringLiteral("认证失败：密钥错误或数据已被篡改"));
    }
    return plain;
}

namespace {

void checkBulk(size_t size, const QByteArray& key)
{
    if (key.size() != kGcmKeySize)
        throw CryptoError(QStringLiteral("AES-GCM 密钥长度应为 32 字节"));
    if (size > size_t(INT_MAX))
        throw CryptoError(QStringLiteral("AES-GCM 一次处理的数据过大"));
}

}  // namespace

void gcmSealInto(const unsigned char* in, size_t size, const unsigned char* nonce, const QByteArray& key,
                 QByteArrayView aad, unsigned char* out, unsigned char* tag)
{
    checkBulk(size, key);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int finalLen = 0;
    const auto* a = reinterpret_cast<const unsigned char*>(aad.data());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u8(key), nonce) != 1
        || (!aad.isEmpty() && EVP_EncryptUpdate(ctx.get(), nullptr, &len, a, int(aad.size())) != 1)
        || EVP_EncryptUpdate(ctx.get(), out, &len, in, int(size)) != 1
        || EVP_EncryptFinal_ex(ctx.get(), out + len, &finalLen) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize, tag) != 1) {
        ERR_clear_error();
        throw CryptoError(QStringLiteral("AES-GCM 加密失败"));
    }
}

void gcmOpenInto(const unsigned char* in, size_t size, const unsigned char* nonce, const unsigned char* tag,
                 const QByteArray& key, QByteArrayView aad, unsigned char* out)
{
    checkBulk(size, key);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int finalLen = 0;
    unsigned char tagCopy[kGcmTagSize];
    std::copy(tag, tag + kGcmTagSize, tagCopy);
    const auto* a = reinterpret_cast<const unsigned char*>(aad.data());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u8(key), nonce) != 1
        || (!aad.isEmpty() && EVP_DecryptUpdate(ctx.get(), nullptr, &len, a, int(aad.size())) != 1)
        || EVP_DecryptUpdate(ctx.get(), out, &len, in, int(size)) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tagCopy) != 1) {
        ERR_clear_error();
        OPENSSL_cleanse(out, size);
        throw CryptoError(QStringLiteral("AES-GCM 解密失败"));
    }
    if (EVP_DecryptFinal_ex(ctx.get(), out + len, &finalLen) != 1) {
        ERR_clear_error();
        OPENSSL_cleanse(out, size);
        throw AuthenticationError(QStringLiteral("认证失败：密钥错误或数据已被篡改"));
    }
}

}  // namespace tamsora
