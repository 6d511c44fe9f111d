#pragma once
// The items and tags of the open vault, shared by every item screen, the import flow and
// the browser bridge, and the view settings of the item list.
//
// The lists are filled first from the two sealed caches of the vault (ItemCaches), so that
// the workspace shows the vault at once after an unlock, and then from the service. A
// refresh opens again only the values of items that changed since the held copy.
//
// Everything runs on the event loop; every wait yields to it, so operations of this state
// may interleave. What keeps the lists consistent across waits:
// - a refresh or cache read that finishes after the open vault was locked or replaced
//   changes nothing (the open vault's generation is checked after every wait);
// - a refresh whose fetches failed, or whose replies the service refused, keeps what is
//   held (a failed fetch is none, never an empty list);
// - cache writes for one file run one after the other in the order they were started, each
//   with the vault id, the key object and the lists of the moment it was started, so a
//   lock or a vault switch meanwhile never seals one vault's items under another's file.
// Heavy work (opening, converting, sealing, reading caches, letting go of large lists) runs
// on workers; the event loop only swaps in finished results.
//
// Failures never reach the callers: each is logged ("<action>失败: <error>") and turns into
// none, false or no change.

#include "api/ApiClient.h"
#include "api/records/PasswordItemLogOut.h"
#include "core/items/ItemRecord.h"
#include "core/state/ItemCaches.h"
#include "core/state/ItemHistory.h"
#include "core/state/ItemListViews.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace tamsora {

class SecureStore;
class VaultKeyService;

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
    // items()[i].id at i.
    const std::vector<std::optional<qint64>>& itemIds() const { return items_.ids(); }
    const QList<TagRecord>& tags() const { return tags_; }
    // True while a refresh that is not silent runs.
    bool isLoading() const { return isLoading_; }
    // When a refresh last took results from the service (local time).
    std::optional<QDateTime> lastRefreshAt() const { return lastRefreshAt_; }

    // Fetches items and tags together and takes what arrived. With no vault open both lists
    // are emptied. Not silent: isLoading is true until it ends. "" when the service's lists
    // arrived, else why nothing was taken (what is held then stays).
    QCoro::Task<QString> refreshItems(bool silent = false);
    // The open vault's items as local records (opened and converted on workers), or none.
    // Values of items held unchanged are taken from the held items, not opened again.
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

    // While one lives, replaceItem, addItem and removeItem only change the list: what each
    // of them does after a change (the tag recount with its cache write, and changed()) runs
    // once, when the last batch ends and something changed. For bulk work, which would
    // otherwise redo that work over the whole vault for every item.
    class ChangeBatch {
    public:
        explicit ChangeBatch(ItemListState& state);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        QPointer<ItemListState> state_;
    };
    // A copy of each tag with item_count := the held non-archived items that carry it.
    QList<TagRecord> recountTags(const QList<TagRecord>& tags) const;

    // Seal the lists of this moment for the open vault and write them; nothing without an
    // open vault and key. The store given at construction is only read for caches that an
    // earlier version kept there (moved into files once read).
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
    // The key of each of those rows, in the same order: the item's id, or -1 - position.
    const QList<qint64>& visibleItemKeys() const;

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
    // After the items changed: at once, or at the end of the open batch.
    void itemsChanged();

    std::shared_ptr<SecureStore> store_;
    std::optional<ApiClient> api_;
    ItemCaches caches_;

    HeldItems items_;
    mutable VisibleItemsCache visibleCache_;
    QList<TagRecord> tags_;
    bool isLoading_ = false;
    std::optional<QDateTime> lastRefreshAt_;
    ItemListView view_;
    int batchDepth_ = 0;
    bool batchChanged_ = false;
};

}  // namespace tamsora
