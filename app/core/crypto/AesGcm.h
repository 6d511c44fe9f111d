#pragma once
// AES-256-GCM with a 12-byte nonce and a 16-byte tag, shared by the vault key, the biometric
// unlock (both without associated data) and the sealed cache files (raw buffers, with the
// file's header and the chunk's place as associated data).

#include <QByteArray>
#include <QString>

namespace tamsora {

struct GcmSealed {
    QByteArray ciphertext;  // as long as the plaintext
    QByteArray tag;  // 16 bytes
};

inline constexpr int kGcmKeySize = 32;
inline constexpr int kGcmNonceSize = 12;
inline constexpr int kGcmTagSize = 16;

// Raises CryptoError when the nonce is not 12 bytes or the key not 32.
GcmSealed gcmEncrypt(const QByteArray& plaintext, const QByteArray& nonce, const QByteArray& key);

// The plaintext; raises AuthenticationError when the tag does not match (wrong key or
// altered data), CryptoError when a size is wrong. No byte of plaintext leaves on failure.
QByteArray gcmDecrypt(const QByteArray& ciphertext, const QByteArray& nonce, const QByteArray& tag,
                      const QByteArray& key);

// The raw-buffer forms for bulk data, safe on any thread: `size` bytes from `in` to `out`
// (which may not overlap), `aad` authenticated alongside. The key is 32 bytes, the nonce
// 12, the tag 16; a size over INT_MAX raises CryptoError. gcmOpenInto raises
// AuthenticationError when the tag does not match, and then leaves `out` zeroed.
void gcmSealInto(const unsigned char* in, size_t size, const unsigned char* nonce, const QByteArray& key,
                 QByteArrayView aad, unsigned char* out, unsigned char* tag);
void gcmOpenInto(const unsigned char* in, size_t size, const unsigned char* nonce, const unsigned char* tag,
                 const QByteArray& key, QByteArrayView aad, unsigned char* out);

}  // namespace tamsora
