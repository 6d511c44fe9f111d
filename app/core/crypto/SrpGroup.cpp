#include "core/crypto/SrpGroup.h"

#include "core/crypto/Base64.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/Wipe.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace tamsora {

namespace {

// RFC 3526, 2048-bit MODP group (group 14).
constexpr char kPrimeHex[] = "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD1"
                             "29024E088A67CC74020BBEA63B139B22514A08798E3404DD"
                             "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245"
                             "E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
                             "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3D"
                             "C2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
                             "83655D23DCA3AD961C62F356208552BB9ED529077096966D"
                             "670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B"
                             "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9"
                             "DE2BCBF6955817183995497CEA956AE515D2261898FA0510"
                             "15728E5A8AACAA68FFFFFFFFFFFFFFFF";

}  // namespace

BigNumCtx newBigNumCtx()
{
    BigNumCtx ctx(BN_CTX_secure_new());
    if (!ctx)
        throw CryptoError(QStringLiteral("大数运算初始化失败"));
    return ctx;
}

void checkBigNum(int ok)
{
    if (ok != 1) {
        ERR_clear_error();
        throw CryptoError(QStringLiteral("大数运算失败"));
    }
}

namespace {

BIGNUM* makePrime()
{
    BIGNUM* n = nullptr;
    BN_hex2bn(&n, kPrimeHex);
    return n;
}

BIGNUM* makeGenerator()
{
    BIGNUM* g = BN_new();
    BN_set_word(g, 2);
    return g;
}

BIGNUM* makeMultiplier()
{
    const QByteArray digest = sha256Of(concatBytes({bigIntToBytes(srpPrimeN()), bigIntToBytes(srpGenerator())}));
    return BN_bin2bn(reinterpret_cast<const unsigned char*>(digest.constData()), int(digest.size()), nullptr);
}

}  // namespace

BigNum::BigNum() : bn_(BN_new())
{
    if (!bn_)
        throw CryptoError(QStringLiteral("大数运算初始化失败"));
}

const BIGNUM* srpPrimeN()
{
    static const BIGNUM* n = makePrime();
    return n;
}

const BIGNUM* srpGenerator()
{
    static const BIGNUM* g = makeGenerator();
    return g;
}

const BIGNUM* srpMultiplier()
{
    static const BIGNUM* k = makeMultiplier();
    return k;
}

QByteArray sha256Of(const QByteArray& bytes)
{
    QByteArray digest(32, '\0');
    unsigned int len = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(digest.data()), &len,
                   EVP_sha256(), nullptr)
            != 1
        || len != 32) {
        ERR_clear_error();
        throw CryptoError(QStringLiteral("SHA-256 计算失败"));
    }
    return digest;
}

QByteArray bigIntToBytes(const BIGNUM* n)
{
    if (BN_is_zero(n))
        return QByteArray(1, '\0');
    QByteArray out(BN_num_bytes(n), '\0');
    BN_bn2bin(n, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

BigNum bytesToBigInt(const QByteArray& bytes)
{
    BIGNUM* n = BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), nullptr);
    if (!n)
        throw CryptoError(QStringLiteral("大数运算失败"));
    return BigNum(n);
}

QByteArray concatBytes(std::initializer_list<QByteArray> parts)
{
    qsizetype total = 0;
    for (const auto& p : parts)
        total += p.size();
    QByteArray out;
    out.reserve(total);
    for (const auto& p : parts)
        out.append(p);
    return out;
}

QByteArray utf16Units(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(text.at(i).unicode() & 0xFF);
    return out;
}

QString srpText(const BIGNUM* n) { return encodeBase64(bigIntToBytes(n)); }

BigNum numFromText(const QString& text, const QString& what)
{
    QByteArray bytes = decodeBase64OrThrow(text, what);
    BigNum n = bytesToBigInt(bytes);
    wipeBytes(bytes);
    return n;
}

BigNum srpModExp(const BIGNUM* base, const BIGNUM* exponent, bool secretExponent)
{
    const BigNumCtx ctx = newBigNumCtx();
    BigNum out;
    if (secretExponent) {
        // The constant-time path needs a base already reduced below N.
        BigNum reduced;
        checkBigNum(BN_nnmod(reduced.get(), base, srpPrimeN(), ctx.get()));
        BigNum exp(BN_dup(exponent));
        if (!exp.get())
            throw CryptoError(QStringLiteral("大数运算失败"));
        BN_set_flags(exp.get(), BN_FLG_CONSTTIME);
        checkBigNum(BN_mod_exp_mont_consttime(out.get(), reduced.get(), exp.get(), srpPrimeN(), ctx.get(), nullptr));
    } else {
        checkBigNum(BN_mod_exp(out.get(), base, exponent, srpPrimeN(), ctx.get()));
    }
    return out;
}

BigNum srpPrivateKeyX(const QString& identity, const QString& password, const QString& saltText)
{
    const QByteArray salt = decodeBase64OrThrow(saltText, QStringLiteral("盐"));
    QByteArray units = utf16Units(identity + QLatin1Char(':') + password);
    QByteArray inner = sha256Of(units);
    wipeBytes(units);
    QByteArray outerInput = concatBytes({salt, inner});
    QByteArray digest = sha256Of(outerInput);
    BigNum x = bytesToBigInt(digest);
    wipeBytes(inner);
    wipeBytes(outerInput);
    wipeBytes(digest);
    return x;
}

QString srpKeyFromSecret(const BIGNUM* s)
{
    QByteArray bytes = bigIntToBytes(s);
    QByteArray digest = sha256Of(bytes);
    const QString key = encodeBase64(digest);
    wipeBytes(bytes);
    wipeBytes(digest);
    return key;
}

QString srpProofM1(const QString& identity, const QString& saltText, const QString& aText, const QString& bText,
                   const QString& kText)
{
    const BigNum a = numFromText(aText, QStringLiteral("A"));
    const BigNum b = numFromText(bText, QStringLiteral("B"));
    const BigNum s = numFromText(saltText, QStringLiteral("盐"));
    QByteArray k = decodeBase64OrThrow(kText, QStringLiteral("会话密钥"));

    // num(H(N)) XOR num(H(g)): both digests are 32 bytes, so the XOR of the numbers is the
    // XOR of the digests byte for byte.
    const QByteArray hn = sha256Of(bigIntToBytes(srpPrimeN()));
    const QByteArray hg = sha256Of(bigIntToBytes(srpGenerator()));
    QByteArray xored(32, '\0');
    for (int i = 0; i < 32; ++i)
        xored[i] = char(hn[i] ^ hg[i]);
    const BigNum hx = bytesToBigInt(xored);
    const BigNum hi = bytesToBigInt(sha256Of(utf16Units(identity)));

    QByteArray input = concatBytes({bigIntToBytes(hx.get()), bigIntToBytes(hi.get()), bigIntToBytes(s.get()),
                                    bigIntToBytes(a.get()), bigIntToBytes(b.get()), k});
    const QString m1 = encodeBase64(sha256Of(input));
    wipeBytes(input);
    wipeBytes(k);
    return m1;
}

QString srpProofM2(const QString& aText, const QString& m1Text, const QString& kText)
{
    const BigNum a = numFromText(aText, QStringLiteral("A"));
    const QByteArray m1 = decodeBase64OrThrow(m1Text, QStringLiteral("客户端证明"));
    QByteArray k = decodeBase64OrThrow(kText, QStringLiteral("会话密钥"));
    QByteArray input = concatBytes({bigIntToBytes(a.get()), m1, k});
    const QString m2 = encodeBase64(sha256Of(input));
    wipeBytes(input);
    wipeBytes(k);
    return m2;
}

bool constantTimeEquals(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0;
}

}  // namespace tamsora
