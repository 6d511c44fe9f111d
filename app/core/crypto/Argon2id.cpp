#include "core/crypto/Argon2id.h"

#include "core/crypto/CryptoError.h"
#include "core/crypto/Wipe.h"

#include <argon2.h>

namespace tamsora {

namespace {
uint8_t* bytesOf(QByteArray& b) { return b.isEmpty() ? nullptr : reinterpret_cast<uint8_t*>(b.data()); }
}  // namespace

QByteArray argon2idDerive(const QByteArray& password, const QByteArray& salt, const Argon2idParams& params,
                          const QByteArray& secret, const QByteArray& associatedData)
{
    // libargon2 takes non-const pointers; work on private copies so that nothing the caller
    // shares is touched, and wipe the secret ones afterwards (the library does so itself
    // with the CLEAR flags).
    QByteArray pwd(password.constData(), password.size());
    QByteArray slt(salt.constData(), salt.size());
    QByteArray sec(secret.constData(), secret.size());
    QByteArray ad(associatedData.constData(), associatedData.size());
    Wipe wipePwd(pwd);
    Wipe wipeSec(sec);
    QByteArray out(int(params.tagLength), '\0');

    argon2_context ctx{};
    ctx.out = reinterpret_cast<uint8_t*>(out.data());
    ctx.outlen = params.tagLength;
    ctx.pwd = bytesOf(pwd);
    ctx.pwdlen = uint32_t(pwd.size());
    ctx.salt = bytesOf(slt);
    ctx.saltlen = uint32_t(slt.size());
    ctx.secret = bytesOf(sec);
    ctx.secretlen = uint32_t(sec.size());
    ctx.ad = bytesOf(ad);
    ctx.adlen = uint32_t(ad.size());
    ctx.t_cost = params.passes;
    ctx.m_cost = params.memoryKiB;
    ctx.lanes = params.lanes;
    ctx.threads = params.lanes;
    ctx.version = ARGON2_VERSION_13;
    ctx.allocate_cbk = nullptr;
    ctx.free_cbk = nullptr;
    ctx.flags = ARGON2_FLAG_CLEAR_PASSWORD | ARGON2_FLAG_CLEAR_SECRET;

    const int rc = argon2_ctx(&ctx, Argon2_id);
    if (rc != ARGON2_OK) {
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        throw CryptoError(QStringLiteral("Argon2id 派生失败: ") + QString::fromLatin1(argon2_error_message(rc)));
    }
    return out;
}

}  // namespace tamsora
