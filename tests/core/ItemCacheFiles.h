#pragma once
// What the item state tests need of the cache files: their content opened under a vault's
// key, a file put in place as the program would have written it, and a wait for the
// writes in flight.

#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemCaches.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace tamsora::test {

inline QByteArray cacheKeyOf(const std::shared_ptr<VaultKeyService>& key)
{
    return await(key->derivedKey(itemCacheKeyLabel()));
}

// The sealed bytes of the file; empty when there is none.
inline QByteArray cacheFileBytes(qint64 vaultId, ItemCacheKind kind)
{
    QFile file(itemCacheFile(vaultId, kind));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The JSON inside the file, opened under `key`; discarded when it is absent or does not open.
inline nlohmann::ordered_json openCache(qint64 vaultId, ItemCacheKind kind, const std::shared_ptr<VaultKeyService>& key)
{
    const QByteArray bytes = cacheFileBytes(vaultId, kind);
    if (bytes.isEmpty())
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    try {
        const QByteArray plain = openCacheFile(bytes, cacheKeyOf(key), vaultId, kind);
        return nlohmann::ordered_json::parse(plain.cbegin(), plain.cend());
    } catch (const std::exception&) {
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    }
}

inline void putCacheBytes(qint64 vaultId, ItemCacheKind kind, const QByteArray& bytes)
{
    QDir().mkpath(itemCacheFolder(vaultId));
    QFile file(itemCacheFile(vaultId, kind));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// `text` sealed into the file as the program writes it.
inline void putCache(qint64 vaultId, ItemCacheKind kind, const std::string& text,
                     const std::shared_ptr<VaultKeyService>& key)
{
    putCacheBytes(vaultId, kind,
                  sealCacheFile(QByteArrayView(text.data(), qsizetype(text.size())), cacheKeyOf(key), vaultId, kind));
}

inline bool cacheFileExists(qint64 vaultId, ItemCacheKind kind) { return QFile::exists(itemCacheFile(vaultId, kind)); }

// Until every cache write started so far has ended.
inline bool cacheWritesEnded(int timeoutMs = 10000)
{
    return QTest::qWaitFor([] { return pendingItemCacheWrites() == 0; }, timeoutMs);
}

}  // namespace tamsora::test
