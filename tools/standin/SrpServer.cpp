#include "SrpServer.h"

#include "core/crypto/Base64.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/SecureRandom.h"
#include "core/crypto/SrpGroup.h"
#include "core/crypto/Wipe.h"

namespace tamsora {

namespace {

BigNum randomNumber()
{
    QByteArray bytes = secureRandomBytes(32);
    BigNum n = bytesToBigInt(bytes);
    wipeBytes(bytes);
    return n;
}

}  // namespace

bool isValidSrpVerifier(const QString& verifier)
{
    const auto bytes = decodeBase64Strict(verifier);
    if (!bytes || bytes->isEmpty())
        return false;
    const BigNum v = bytesToBigInt(*bytes);
    return BN_cmp(v.get(), BN_value_one()) > 0 && BN_cmp(v.get(), srpPrimeN()) < 0;
}

SrpServerChallenge srpServerChallenge(const QString& verifier)
{
    if (!isValidSrpVerifier(verifier))
        throw CryptoError(QStringLiteral("SRP 验证值无效"));
    const BigNum v = numFromText(verifier, QStringLiteral("验证值"));
    const BigNum b = randomNumber();
    BigNum u = randomNumber();
    while (u.isZero())
        u = randomNumber();

    const BigNumCtx ctx = newBigNumCtx();
    const BigNum gb = srpModExp(srpGenerator(), b.get(), true);
    BigNum kv;
    checkBigNum(BN_mod_mul(kv.get(), srpMultiplier(), v.get(), srpPrimeN(), ctx.get()));
    BigNum B;
    checkBigNum(BN_mod_add(B.get(), kv.get(), gb.get(), srpPrimeN(), ctx.get()));
    return {srpText(B.get()), srpText(b.get()), srpText(u.get())};
}

QString srpServerSessionKey(const QString& A, const QString& verifier, const QString& b, const QString& u)
{
    const BigNum aNum = numFromText(A, QStringLiteral("A"));
    const BigNum v = numFromText(verifier, QStringLiteral("验证值"));
    const BigNum bNum = numFromText(b, QStringLiteral("b"));
    const BigNum uNum = numFromText(u, QStringLiteral("u"));
    const BigNumCtx ctx = newBigNumCtx();
    const BIGNUM* n = srpPrimeN();

    BigNum aMod;
    checkBigNum(BN_nnmod(aMod.get(), aNum.get(), n, ctx.get()));
    if (aMod.isZero())
        throw CryptoError(QStringLiteral("客户端 A 无效（A mod N = 0）"));

    const BigNum vu = srpModExp(v.get(), uNum.get(), false);
    BigNum base;
    checkBigNum(BN_mod_mul(base.get(), aMod.get(), vu.get(), n, ctx.get()));
    const BigNum s = srpModExp(base.get(), bNum.get(), true);
    return srpKeyFromSecret(s.get());
}

bool checkClientProof(const QString& identity, const QString& saltText, const QString& A, const QString& B,
                      const QString& K, const QString& M1)
{
    return constantTimeEquals(M1, srpProofM1(identity, saltText, A, B, K));
}

QString srpServerProof(const QString& A, const QString& M1, const QString& K) { return srpProofM2(A, M1, K); }

}  // namespace tamsora
