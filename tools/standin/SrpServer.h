#pragma once
// The service's side of the vault login's SRP-6a, for the local stand-in service: the same
// group arithmetic and encodings as the client (core/crypto/SrpGroup.h), from the stored verifier.

#include <QString>

namespace tamsora {

struct SrpServerChallenge {
    QString B;  // text((k·v + g^b) mod N), sent to the client
    QString b;  // text(b), the secret exponent: 32 random bytes
    QString u;  // text(u): 32 random bytes, never 0
};

// True when the text is strict base64 of a number v with 1 < v < N: anything else cannot be
// g^x mod N and is refused when a vault is created.
bool isValidSrpVerifier(const QString& verifier);

// Draws b, then u, from the secure random source. Raises CryptoError for an invalid verifier.
SrpServerChallenge srpServerChallenge(const QString& verifier);

// K = base64(H(bytes(S))), S = (A·v^u)^b mod N. Raises CryptoError when A mod N is 0 (a
// value that would fix the key whatever the verifier) or a number is not base64.
QString srpServerSessionKey(const QString& A, const QString& verifier, const QString& b, const QString& u);

// True when M1 is the proof expected for these values (compared in constant time).
bool checkClientProof(const QString& identity, const QString& saltText, const QString& A, const QString& B,
                      const QString& K, const QString& M1);

// M2 = base64(H(bytes(num(A)) ‖ M1 raw ‖ K raw)).
QString srpServerProof(const QString& A, const QString& M1, const QString& K);

}  // namespace tamsora
