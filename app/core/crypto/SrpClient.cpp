#include "core/crypto/SrpClient.h"

#include "core/crypto/Base64.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/SecureRandom.h"
#include "core/crypto/SrpGroup.h"
#include "core/crypto/Wipe.h"

namespace tamsora {

SrpStartValues srpStart(const QString& identity, const QString& password, const QString& saltText)
{
    const BigNum x = srpPrivateKeyX(identity, password, saltText);
    QByteArray aBytes = secureRandomBytes(32);
    const BigNum a = bytesToBigInt(aBytes);
    wipeBytes(aBytes);
    const BigNum A = srpModExp(srpGenerator(), a.get(), true);
    return {srpText(A.get()), srpText(a.get()), srpText(x.get())};
}

QString srpSessionKey(const QString& B, const QString& a, const QString& x, const QString& u)
{
    const BigNum b = numFromText(B, QStringLiteral("B"));
    const BigNum aNum = numFromText(a, QStringLiteral("a"));
    const BigNum xNum = numFromText(x, QStringLiteral("x"));
    const BigNum uNum = numFromText(u, QStringLiteral("u"));
    const BigNumCtx ctx = newBigNumCtx();
    const BIGNUM* n = srpPrimeN();

    BigNum bMod;
    checkBigNum(BN_nnmod(bMod.get(), b.get(), n, ctx.get()));
    if (bMod.isZero())
        throw CryptoError(QStringLiteral("服务端 B 无效（B mod N = 0）"));
    BigNum uMod;
    checkBigNum(BN_nnmod(uMod.get(), uNum.get(), n, ctx.get()));
    if (uMod.isZero())
        throw CryptoError(QStringLiteral("服务端 u 无效（u = 0）"));

    // base = (B − k·(g^x mod N)) mod N, the non-negative residue.
    const BigNum gx = srpModExp(srpGenerator(), xNum.get(), true);
    BigNum kgx;
    checkBigNum(BN_mod_mul(kgx.get(), srpMultiplier(), gx.get(), n, ctx.get()));
    BigNum base;
    checkBigNum(BN_mod_sub(base.get(), bMod.get(), kgx.get(), n, ctx.get()));

    // exponent = (a + u·x) mod N.
    BigNum ux;
    checkBigNum(BN_mul(ux.get(), uNum.get(), xNum.get(), ctx.get()));
    BigNum sum;
    checkBigNum(BN_add(sum.get(), aNum.get(), ux.get()));
    BigNum exponent;
    checkBigNum(BN_nnmod(exponent.get(), sum.get(), n, ctx.get()));

    const BigNum s = srpModExp(base.get(), exponent.get(), true);
    return srpKeyFromSecret(s.get());
}

QString srpClientProof(const QString& identity, const QString& saltText, const QString& A, const QString& B,
                       const QString& K)
{
    return srpProofM1(identity, saltText, A, B, K);
}

bool checkServerProof(const QString& A, const QString& M1, const QString& serverProof, const QString& K)
{
    return constantTimeEquals(serverProof, srpProofM2(A, M1, K));
}

QString srpVerifier(const QString& identity, const QString& password, const QString& saltText)
{
    const BigNum x = srpPrivateKeyX(identity, password, saltText);
    const BigNum v = srpModExp(srpGenerator(), x.get(), true);
    return srpText(v.get());
}

QString newVaultSalt() { return encodeBase64(secureRandomBytes(32)); }

bool isValidMasterPassword(const QString& password)
{
    if (password.size() < 8 || password.size() > 24)
        return false;
    static const QString specials = QStringLiteral("\"!@#$%^&*()_+-={}[]:;'<>,.?/");
    bool lower = false;
    bool upper = false;
    bool digit = false;
    bool special = false;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029)
            return false;
        lower |= u >= u'a' && u <= u'z';
        upper |= u >= u'A' && u <= u'Z';
        digit |= u >= u'0' && u <= u'9';
        special |= specials.contains(c);
    }
    return lower && upper && digit && special;
}

}  // namespace tamsora
