#pragma once
// The one source of secret random bytes of the vault core: keys, IVs, nonces, salts, SRP
// exponents, install ids and clipboard-wipe texts all draw from it.

#include <QByteArray>

#include <functional>

namespace tamsora {

// `count` bytes from the operating system's cryptographically secure generator (through
// OpenSSL's process-wide DRBG). Raises CryptoError when the generator fails or count < 0.
QByteArray secureRandomBytes(int count);

// A uniform integer in [0, n) from the same generator. Draws 32-bit values and rejects those
// at or above the largest multiple of n, so no value is more likely than another (a plain
// modulo would favour the small ones). Raises CryptoError when n < 1 or the generator fails.
int secureUniform(int n);

using RandomSource = std::function<QByteArray(int count)>;

// Replaces the generator while it lives, for known-answer tests only: every draw goes to
// `source`, which must return exactly `count` bytes. Scopes nest; the previous source comes
// back when this one ends.
class ScopedRandomSourceForTesting {
public:
    explicit ScopedRandomSourceForTesting(RandomSource source);
    ~ScopedRandomSourceForTesting();
    ScopedRandomSourceForTesting(const ScopedRandomSourceForTesting&) = delete;
    ScopedRandomSourceForTesting& operator=(const ScopedRandomSourceForTesting&) = delete;

private:
    RandomSource previous_;
};

}  // namespace tamsora
