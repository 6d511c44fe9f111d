#pragma once
// The two sealed caches of a vault's items and tags, which let the workspace show the vault
// at once after an unlock. Each is a file of its own in the application's data folder, one
// owner-only folder per vault id:
//
//   <app data>/item_caches/<vault id>/data.cache   {"allItems": [items], "tags": [tags]}
//   <app data>/item_caches/<vault id>/tags.cache   [tags]
//
// The content is the compact JSON text of the records in their form of ItemRecord.h; it is
// sealed with AES-256-GCM under a key derived from the vault key, in chunks that workers
// seal and open in parallel. File form (integers little-endian):
//
//   header  "TSIC", version 1 (u8), kind (u8: 1 data, 2 tags), 0 (u16), vault id (i64),
//           plain size (u64), chunk size (u32), chunk count (u32)          32 bytes
//   chunk   nonce (12) ‖ ciphertext (the chunk's share of the plain bytes) ‖ tag (16)
//
// Every chunk authenticates the whole header and its own index, so a file cut short,
// lengthened, reordered, edited, moved to another vault or kind, or sealed under another
// key does not open. Such a file is ignored (logged) and rewritten by the next save.
//
// The caches used to be entries of the secure store ("ts_data_cache_v1_<vault id>",
// "ts_tags_cache_v1_<vault id>", sealed texts of the same JSON), which cannot hold a large
// vault. Such an entry is read once when its vault has no file yet, moved into the file and
// deleted from the store.
//
// Writes for one file run one after the other in the order they were started, each with
// the vault id, key and lists of the moment it was started. Removing a vault's caches (or
// all of them) also drops every write started before it that has not landed yet.

#include "core/items/ItemRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tamsora {

class SecureStore;
class VaultKeyService;

enum class ItemCacheKind : unsigned char { data = 1, tags = 2 };

// The secure-store keys the caches had before they became files.
QString dataCacheKey(qint64 vaultId);
QString tagsCacheKey(qint64 vaultId);

// Where the caches live; the folder of one vault; one cache file.
QString itemCacheRoot();
QString itemCacheFolder(qint64 vaultId);
QString itemCacheFile(qint64 vaultId, ItemCacheKind kind);

// The label of the key the cache files are sealed under (VaultKeyService::derivedKey).
QByteArray itemCacheKeyLabel();

// The file form above. `key` is the derived 32-byte key. Opening raises CryptoError (or
// AuthenticationError) for any file that is not whole, not this vault's and kind's, or not
// sealed under this key; no plaintext leaves on failure. Safe on any thread.
QByteArray sealCacheFile(QByteArrayView plain, const QByteArray& key, qint64 vaultId, ItemCacheKind kind);
QByteArray openCacheFile(QByteArrayView file, const QByteArray& key, qint64 vaultId, ItemCacheKind kind);

// The data cache's JSON text of the lists, written item by item (in parallel), with no
// whole-document tree. A field that never opened carries "unopened": true in the cache (and
// only there), so that a vault shown from its cache still refuses to send such a field back
// as "". Safe on any thread.
QByteArray dataCacheBytes(const QList<ItemRecord>& items, const QList<TagRecord>& tags);
QByteArray tagsCacheBytes(const QList<TagRecord>& tags);

// What the data cache's text holds. Reading it raises on a text that is not JSON, is not an
// object, or whose "allItems" is not an array or holds a record that breaks the record
// rules; a missing or null "allItems" or "tags" reads as empty. Items are read in parallel,
// each from its own slice of the text. Tags that do not read leave `tags` empty and say why
// in `tagsError`. Safe on any thread.
struct DataCacheContent {
    QList<ItemRecord> items;
    QList<TagRecord> tags;
    QString tagsError;
};
DataCacheContent readDataCacheText(QByteArrayView text);
// The tags cache's text: must be a JSON array of tags; raises otherwise.
QList<TagRecord> readTagsCacheText(QByteArrayView text);

// Makes repeated constant texts of the records (field types and names, item types, icons,
// tag names and colours) share one buffer each. Safe on any thread.
void shareConstantTexts(QList<ItemRecord>& items);

class ItemCaches {
public:
    // `store` gives the secure store that may still hold caches of earlier versions.
    explicit ItemCaches(std::function<std::shared_ptr<SecureStore>()> store);

    // Seal and write; failures are logged ("保存本地缓存失败: ", "保存标签缓存失败: ").
    QCoro::Task<void> saveData(qint64 vaultId, std::shared_ptr<VaultKeyService> key, QList<ItemRecord> items,
                               QList<TagRecord> tags);
    QCoro::Task<void> saveTags(qint64 vaultId, std::shared_ptr<VaultKeyService> key, QList<TagRecord> tags);

    // Read and open; none when there is no cache, when it does not open (logged:
    // "读取本地缓存失败: ", "读取标签缓存失败: ") or when `stillWanted` says no once read.
    QCoro::Task<std::optional<DataCacheContent>> loadData(qint64 vaultId, std::shared_ptr<VaultKeyService> key,
                                                          std::function<bool()> stillWanted);
    QCoro::Task<std::optional<QList<TagRecord>>> loadTags(qint64 vaultId, std::shared_ptr<VaultKeyService> key,
                                                          std::function<bool()> stillWanted);

private:
    std::function<std::shared_ptr<SecureStore>()> store_;
};

// Removes the cache files of one vault, or of every vault (sign-out), off the event loop;
// writes started before that have not landed are dropped. Failures are logged.
QCoro::Task<void> removeItemCaches(std::optional<qint64> vaultId);

// Deletes the entries in which an earlier version kept the item caches of these vaults in the
// store, one after the other. Failures are logged.
QCoro::Task<void> removeLegacyItemCacheEntries(std::shared_ptr<SecureStore> store, QList<qint64> vaultIds);

// Cache writes started and not yet ended (landed, dropped or failed), for all vaults.
int pendingItemCacheWrites();

// Gives memory freed by a large transient phase (opening or writing a cache, a refresh)
// back to the system. Call it off the event loop.
void trimHeap();

}  // namespace tamsora
