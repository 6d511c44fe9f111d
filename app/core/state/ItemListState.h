#pragma once
// The items and tags of the open vault, shared by every item screen, the import flow and
// the browser bridge, and the view settings of the item list.
//
// The lists are filled first from two caches sealed under the vault key in the secure
// store, so that the workspace shows the vault at once after an unlock, and then from the
// service:
//
//   "ts_data_cache_v1_<vault id>"  sealed {"allItems": [items], "tags": [tags]}
//   "ts_tags_cache_v1_<vault id>"  sealed [tags]
//
// Everything runs on the event loop; every wait yields to it, so operations of this state
// may interleave. What keeps the lists consistent across waits:
// - a refresh or cache read that finishes after the open vault was locked or replaced
//   changes nothing (the open vault's generation is checked after every wait);
// - a refresh whose fetches failed, or whose replies the service refused, keeps what is
//   held (a failed fetch is none, never an empty list);
// - cache writes for one key run one after the other in the order they were started, each
//   with the vault id, the key object and the lists of the moment it was started, so a
//   lock or a vault switch meanwhile never seals one vault's items under another's entry.
//
// Failures never reach the callers: each is logged ("<action>失败: <error>") and turns into
// none, false or no change.

#include "api/ApiClient.h"
#include "api/records/PasswordItemLogOut.h"
#include "core/items/ItemRecord.h"
#include "core/state/ItemListViews.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace tamsora {

class SecureStore;
class VaultKeyService;

// The secure-store keys of the two caches of a vault.
QString dataCacheKey(qint64 vaultId);
QString tagsCacheKey(qint64 vaultId);

// The cache's JSON text of the lists, and the lists back from it. A field that never opened
// carries "unopened": true in the cache (and only there), so that a vault shown from its
// cache still refuses to send such a field back as "". Reading raises on a text that is not
// JSON or breaks the record rules; a missing or null "allItems" or "tags" reads as empty.
// Both are safe on any thread.
std::string dataCacheText(const QList<ItemRecord>& items, const QList<TagRecord>& tags);
// The items from index `from` up to `to` (or the end) of "allItems".
QList<ItemRecord> itemsFromDataCache(const nlohmann::ordered_json& cache, size_t from = 0, size_t to = SIZE_MAX);
QList<TagRecord> tagsFromDataCache(const nlohmann::ordered_json& cache);

// The item change log. Order of entries: the larger created_at first.
bool newestLogFirst(const PasswordItemLogOut& a, const PasswordItemLogOut& b);
// A copy of the entry carrying these old and new values.
PasswordItemLogOut setLogEntryValues(const PasswordItemLogOut& entry, const QString& oldValue,
                                     const QString& newValue);
// The entries as shown: values of sealed entries opened with `key` (none: left as they
// came), an entry whose sealed values do not open left out ("解密字段值失败: " logged), an
// entry whose old and new values are equal left out, the rest newest first. The values are
// taken as they are (absent as ""). Never raises.
QCoro::Task<QList<PasswordItemLogOut>> openLogEntryValues(QList<PasswordItemLogOut> entries,
                                                         std::shared_ptr<VaultKeyService> key);

class ItemListState : public QObject {
    Q_OBJECT

public:
    // The store is the registered secure store unless one is given; the service calls go
    // through ApiClient::instance() unless a client is given.
    explicit ItemListState(QObject* parent = nullptr);
    ItemListState(std::shared_ptr<SecureStore> store, std::optional<ApiClient> api, QObject* parent = nullptr);
    ~ItemListState() override;

    // Content.
    const QList<ItemRecord>& items() const { return items_; }
    const QList<TagRecord>& tags() const { return tags_; }
    // True while a refresh that is not silent runs.
    bool isLoading() const { return isLoading_; }
    // When a refresh last took results from the service (local time).
    std::optional<QDateTime> lastRefreshAt() const { return lastRefreshAt_; }

    // Fetches items and tags together and takes what arrived. With no vault open both lists
    // are emptied. Not silent: isLoading is true until it ends.
    QCoro::Task<void> refreshItems(bool silent = false);
    // The open vault's items as local records (converted on a worker), or none.
    QCoro::Task<std::optional<QList<ItemRecord>>> fetchItems();
    // The open vault's tags as local records, or none.
    QCoro::Task<std::optional<QList<TagRecord>>> fetchTags();

    // Creates the item on the service and adds it as the service reads it back (or, when it
    // cannot be read back, refreshes silently). The new id, or none when the create failed
    // or the service gave no usable id (0 or below).
    QCoro::Task<std::optional<qint64>> createItem(ItemRecord item, QList<FieldRecord> fields, QList<TagRecord> tags);
    // Sends the whole item again and replaces it with what the service reads back (or
    // refreshes silently). False when the service refused it, or when a field never opened.
    QCoro::Task<bool> updateItem(qint64 itemId, ItemRecord item, QList<FieldRecord> fields, QList<TagRecord> tags);

    // The change log of one item with every value taken out of the service's envelope
    // (absent values as ""), in the order it came. Empty when the call failed or the reply
    // held no list ("获取密码项目日志失败: " logged); the reply's code is not judged.
    QCoro::Task<QList<PasswordItemLogOut>> fetchItemHistory(qint64 itemId);
    // fetchItemHistory as shown: see openLogEntryValues, with the open vault's key.
    QCoro::Task<QList<PasswordItemLogOut>> fetchDecryptedHistory(qint64 itemId);

    // Puts the item in place of the first held one with the same id; nothing when none has it.
    void replaceItem(ItemRecord item);
    void addItem(ItemRecord item);
    // Removes every held item with that id.
    void removeItem(std::optional<qint64> id);
    // The first held item with that id, or none (logged).
    std::optional<ItemRecord> getItemById(std::optional<qint64> id) const;
    // Empties both lists without notifying (the vault was locked).
    void clearItems();

    // Recounts the held tags after a change of the items and rewrites the tags cache.
    void afterItemsChanged();
    // A copy of each tag with item_count := the held non-archived items that carry it.
    QList<TagRecord> recountTags(const QList<TagRecord>& tags) const;

    // Seal the lists of this moment for the open vault and write them; nothing without an
    // open vault and key.
    QCoro::Task<void> saveDataCache();
    QCoro::Task<void> saveTagsCache();
    // Fill empty lists from the caches of the open vault.
    QCoro::Task<void> loadDataCache();
    QCoro::Task<void> loadTagsCache();

    // View settings. Every setter notifies, also when the value stays the same.
    const ItemListView& view() const { return view_; }
    int listFilter() const { return view_.listFilter; }
    std::optional<qint64> selectedTagId() const { return view_.selectedTagId; }
    const QString& categoryFilter() const { return view_.categoryFilter; }
    const QString& sortOrder() const { return view_.sortOrder; }
    const QString& searchText() const { return view_.searchText; }
    void setListFilter(int filter);
    void selectTag(qint64 tagId);
    void clearSelectedTag();
    void setCategoryFilter(const QString& category);
    void setSortOrder(const QString& order);
    void setSearchText(const QString& text);

    // The visible list as positions into items(), kept between calls (see VisibleItemsCache):
    // valid until the next change of the items or the view settings.
    const QList<qsizetype>& visibleItemPositions() const;
    // Moves on with every change of the held items.
    quint64 itemsRevision() const { return items_.revision(); }

    // Derived lists (new lists each call).
    QList<ItemRecord> visibleItems() const;
    QList<ItemRecord> nonArchivedItems() const;
    QList<ItemRecord> favouriteItems() const;
    QList<ItemRecord> archivedItems() const;
    QHash<qint64, QList<ItemRecord>> itemsByTag() const;

signals:
    void changed();

private:
    std::shared_ptr<SecureStore> store() const;
    ApiClient api() const;
    void setLoading(bool on);

    std::shared_ptr<SecureStore> store_;
    std::optional<ApiClient> api_;

    HeldItems items_;
    mutable VisibleItemsCache visibleCache_;
    QList<TagRecord> tags_;
    bool isLoading_ = false;
    std::optional<QDateTime> lastRefreshAt_;
    ItemListView view_;
};

}  // namespace tamsora
