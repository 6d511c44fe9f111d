#pragma once
// The group arithmetic and byte encodings of the vault login's SRP-6a, shared by the client
// and by the stand-in service's server side so that both compute with one implementation.
//
// Group: the 2048-bit MODP prime of RFC 3526 (group 14), generator 2, hash SHA-256.
// bytes(n) is the minimal big-endian form of n (zero is the single byte 0x00); num(b) reads
// big-endian bytes (the empty string is 0); text(n) is standard base64 of bytes(n); units(t)
// takes each UTF-16 code unit of t as one byte, its low 8 bits.

#include <QByteArray>
#include <QString>

#include <openssl/bn.h>

#include <initializer_list>
#include <memory>

namespace tamsora {

// An owned OpenSSL big number, cleared before it is freed (exponents and x are secret).
class BigNum {
public:
    BigNum();
    explicit BigNum(BIGNUM* adopted) : bn_(adopted) {}
    BIGNUM* get() const { return bn_.get(); }
    bool isZero() const { return BN_is_zero(bn_.get()); }

private:
    struct Free {
        void operator()(BIGNUM* b) const { BN_clear_free(b); }
    };
    std::unique_ptr<BIGNUM, Free> bn_;
};

// A big-number context from the secure heap (its scratch numbers hold secrets).
struct BigNumCtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using BigNumCtx = std::unique_ptr<BN_CTX, BigNumCtxFree>;
// Raises CryptoError when the secure heap gives none.
BigNumCtx newBigNumCtx();

// Raises CryptoError unless an OpenSSL big-number call returned 1; the error queue is cleared
// first so that the failure does not show up again in an unrelated call.
void checkBigNum(int ok);

const BIGNUM* srpPrimeN();
const BIGNUM* srpGenerator();
// k = num(H(bytes(N) ‖ bytes(g))): g is the single byte 0x02, not padded to the length of N.
const BIGNUM* srpMultiplier();

QByteArray sha256Of(const QByteArray& bytes);
QByteArray bigIntToBytes(const BIGNUM* n);
BigNum bytesToBigInt(const QByteArray& bytes);
QByteArray concatBytes(std::initializer_list<QByteArray> parts);
QByteArray utf16Units(const QString& text);

// text(n) and num(t). numFromText raises CryptoError("<what>不是有效的 base64").
QString srpText(const BIGNUM* n);
BigNum numFromText(const QString& text, const QString& what);

// base^exponent mod N. A secret exponent takes the constant-time path.
BigNum srpModExp(const BIGNUM* base, const BIGNUM* exponent, bool secretExponent);

// x = num(H(s raw ‖ H(units(I ‖ ":" ‖ P)))).
BigNum srpPrivateKeyX(const QString& identity, const QString& password, const QString& saltText);

// K = base64(H(bytes(S))).
QString srpKeyFromSecret(const BIGNUM* s);

// M1 = base64(H(bytes(num(H(N)) XOR num(H(g))) ‖ bytes(num(H(units(I)))) ‖ bytes(num(s))
//              ‖ bytes(num(A)) ‖ bytes(num(B)) ‖ K raw)).
QString srpProofM1(const QString& identity, const QString& saltText, const QString& aText, const QString& bText,
                   const QString& kText);

// M2 = base64(H(bytes(num(A)) ‖ M1 raw ‖ K raw)).
QString srpProofM2(const QString& aText, const QString& m1Text, const QString& kText);

// Equality of two texts in time that does not depend on where they differ.
bool constantTimeEquals(const QString& a, const QString& b);

}  // namespace tamsora
