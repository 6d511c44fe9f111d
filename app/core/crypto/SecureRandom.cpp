#include "core/crypto/SecureRandom.h"

#include "core/crypto/CryptoError.h"

#include <QMutex>

#include <openssl/err.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstdint>
#include <utility>

namespace tamsora {

namespace {

QMutex overrideMutex;
RandomSource& overrideSlot()
{
    static RandomSource* source = new RandomSource;
    return *source;
}
// Read without the mutex on every draw; the mutex is taken only while a test source is set.
std::atomic<bool> overrideActive{false};

}  // namespace

QByteArray secureRandomBytes(int count)
{
    if (count < 0)
        throw CryptoError(QStringLiteral("随机字节数无效"));
    if (overrideActive.load(std::memory_order_acquire)) {
        QMutexLocker lock(&overrideMutex);
        if (overrideSlot()) {
            QByteArray bytes = overrideSlot()(count);
            if (bytes.size() != count)
                throw CryptoError(QStringLiteral("随机源返回的字节数不符"));
            return bytes;
        }
    }
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
        ERR_clear_error();
        throw CryptoError(QStringLiteral("安全随机数生成器不可用"));
    }
    return bytes;
}

int secureUniform(int n)
{
    if (n < 1)
        throw CryptoError(QStringLiteral("随机数范围无效"));
    constexpr std::uint64_t range = std::uint64_t{1} << 32;
    const std::uint64_t bound = static_cast<std::uint64_t>(n);
    // The values below `limit` fall into each residue class equally often.
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        const QByteArray bytes = secureRandomBytes(4);
        std::uint64_t value = 0;
        for (const char byte : bytes)
            value = (value << 8) | static_cast<unsigned char>(byte);
        if (value < limit)
            return static_cast<int>(value % bound);
    }
}

ScopedRandomSourceForTesting::ScopedRandomSourceForTesting(RandomSource source)
{
    QMutexLocker lock(&overrideMutex);
    previous_ = std::exchange(overrideSlot(), std::move(source));
    overrideActive.store(static_cast<bool>(overrideSlot()), std::memory_order_release);
}

ScopedRandomSourceForTesting::~ScopedRandomSourceForTesting()
{
    QMutexLocker lock(&overrideMutex);
    overrideSlot() = std::move(previous_);
    overrideActive.store(static_cast<bool>(overrideSlot()), std::memory_order_release);
}

}  // namespace tamsora
