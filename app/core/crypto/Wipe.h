#pragma once
// Overwriting key material, passwords and plaintext before their memory is released.

#include "platform/SecretWipe.h"

#include <QByteArray>
#include <QString>

#include <openssl/crypto.h>

#include <cstddef>

namespace tamsora {

// Wipes a buffer when the scope ends, on every path out.
class Wipe {
public:
    Wipe(void* data, size_t size) : data_(data), size_(size) {}
    explicit Wipe(QByteArray& bytes) : Wipe(bytes.data(), size_t(bytes.size())) {}
    ~Wipe() { OPENSSL_cleanse(data_, size_); }
    Wipe(const Wipe&) = delete;
    Wipe& operator=(const Wipe&) = delete;

private:
    void* data_;
    size_t size_;
};

// wipeBytes and wipeText come from platform/SecretWipe.h.

}  // namespace tamsora
