/*
 * Keeps items_ and tags_ in step with the service and the local caches, and emits changed() when
 * they or the view settings change. Content comes in through the cache loaders or through
 * refreshItems, which runs fetchItems and fetchTags side by side; createItem and updateItem go to
 * the service first and then to addItem or replaceItem, which meet in itemsChanged. Coroutines
 * that touch members after a wait note the vault generation and a QPointer before it and check
 * both afterwards. Tag counts are derived from items_, so new items are put in place before
 * recountTags runs. View setters only store a value; visible rows are worked out when asked for.
 */
#include "core/state/ItemListState.h"

#include "core/crypto/VaultKeyService.h"
#include "core/items/ItemConversions.h"
#include "core/service/ServiceCalls.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/SecureStore.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace tamsora {

namespace {

// Letting go of the records of a large vault takes long enough to stall the event loop: the
// last reference goes on a worker, which then gives the memory back.
template <typename List>
void releaseOffLoop(List list)
{
    // A list that is still shared is skipped: dropping this reference would free no records, so
    // there is nothing worth a worker.
    if (list.isEmpty() || !list.isDetached())
        return;
    (void)QtConcurrent::run([held = std::move(list)]() mutable {
        // Emptied by hand because captures outlive the lambda's body: without this, trimHeap would
        // run while the records were still allocated.
        held = List();
        trimHeap();
    });
}

}  // namespace

ItemListState::ItemListState(QObject* parent) : ItemListState(nullptr, std::nullopt, parent) {}

// caches_ gets a function instead of the pointer, so that each call of it goes through store() and
// finds a store that was registered after construction.
ItemListState::ItemListState(std::shared_ptr<SecureStore> store, std::optional<ApiClient> api, QObject* parent)
    : QObject(parent),
      store_(store ? std::move(store) : PlatformServices::secureStore()),
      api_(std::move(api)),
      caches_([this] { return this->store(); })
{}

ItemListState::~ItemListState() = default;

std::shared_ptr<SecureStore> ItemListState::store() const
{
    // A store registered after this object was made still serves.
    return store_ ? store_ : PlatformServices::secureStore();
}

ApiClient ItemListState::api() const { return api_ ? *api_ : ApiClient::instance(); }

void ItemListState::setLoading(bool on)
{
    isLoading_ = on;
    emit changed();
}

// Runs in three steps: fetch until the lists fit the held ones, take what arrived if the vault is
// still the same, then report. An empty result means success; each other outcome leaves its reason
// in the returned text.
QCoro::Task<QString> ItemListState::refreshItems(bool silent)
{
    const std::optional<VaultRecord> vault = currentVault();
    if (!vault) {
        items_ = {};
        tags_ = {};
        emit changed();
        co_return QStringLiteral("未打开保险库");
    }
    // Must be read before the first wait. Read later, it could already belong to another vault,
    // and the comparison below would let that vault's lists be filled with this one's items.
    const quint64 generation = OpenVault::generation();
    QPointer<ItemListState> self(this);
    if (!silent)
        setLoading(true);

    // Exceptions are carried out of the try block, so that a failed refresh also reaches the code
    // below that ends the loading state.
    std::exception_ptr error;
    QString failure;
    try {
        std::optional<QList<ItemRecord>> fetchedItems;
        std::optional<QList<TagRecord>> fetchedTags;
        // An item made, changed or removed here while the lists were on their way may be
        // missing from them (the service answered before it): such a list is fetched again
        // rather than taken, which would lose that change until the next refresh.
        constexpr int kFetches = 3;
        for (int fetch = 1;; ++fetch) {
            // Each local change of the items raises the revision. If it is 5 here and an item is
            // added during the wait, it reads 6 afterwards and the loop goes round again, this
            // time starting from 6.
            const quint64 heldRevision = items_.revision();
            // Both start at once; the items are waited for first.
            QCoro::Task<std::optional<QList<ItemRecord>>> fetchingItems = fetchItems();
            QCoro::Task<std::optional<QList<TagRecord>>> fetchingTags = fetchTags();
            fetchedItems = co_await std::move(fetchingItems);
            fetchedTags = co_await std::move(fetchingTags);
            // The object may have been destroyed during the waits, so this has to come before any
            // use of a member. There is no loading flag left to reset either.
            if (!self)
                co_return QStringLiteral("保险库已关闭");
            // Only changes of the items cause another round. A failed item fetch, a changed vault
            // or the third round ends the loop, so steady editing can't keep a refresh going
            // forever.
            if (!fetchedItems || items_.revision() == heldRevision || fetch == kFetches
                || OpenVault::generation() != generation)
                break;
            logDebug(QStringLiteral("刷新期间本地项目有变化，重新获取列表"));
        }

        // Locked or replaced meanwhile, or nothing arrived: what is held stays as it is.
        const bool sameVault = OpenVault::generation() == generation;
        // One list is enough. If only tags arrived they are counted over the held items; if only
        // items arrived the held tags are counted again over the new ones.
        if (sameVault && (fetchedItems || fetchedTags)) {
            if (fetchedItems)
                releaseOffLoop(items_.exchange(std::move(*fetchedItems)));
            // Has to follow the exchange above, since recountTags reads items_.
            tags_ = recountTags(fetchedTags ? *fetchedTags : tags_);
            lastRefreshAt_ = QDateTime::currentDateTime();
            emit changed();
            // The save isn't awaited, so the refresh can end before the file is written. The data
            // cache holds items and tags together, while the tags cache is written only when tags
            // were fetched.
            if (fetchedItems)
                saveDataCache();
            if (fetchedTags)
                saveTagsCache();
        } else if (!sameVault) {
            failure = QStringLiteral("保险库已锁定");
        } else {
            failure = QStringLiteral("无法从服务器获取数据，请检查网络连接");
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        failure = errorText(error);
        logError(QStringLiteral("获取数据失败: ") + failure);
    }
    // Placed after the try block so that success, refusal and exception all pass it; self is
    // tested because the object may have gone before an exception arrived.
    if (!silent && self)
        setLoading(false);
    co_return failure;
}

// Passes the held items along with the request so that unchanged values can be reused, then
// converts the reply on a worker. Nothing is stored here: the caller decides whether the result is
// still wanted.
QCoro::Task<std::optional<QList<ItemRecord>>> ItemListState::fetchItems()
{
    const ApiClient client = api();
    std::exception_ptr error;
    try {
        auto requesting = requestItemList(items_, client);
        std::optional<QList<OpenedItem>> opened = co_await std::move(requesting);
        if (!opened)
            co_return std::nullopt;
        // Named before it is awaited: g++ 12 destroys the captures of a lambda made inside a
        // co_await expression twice.
        QFuture<std::optional<QList<ItemRecord>>> converting = QtConcurrent::run([list = std::move(opened)]() mutable {
            std::optional<QList<ItemRecord>> records = toItemRecordList(list);
            if (records)
                shareConstantTexts(*records);
            // Letting go of the reply's records and giving the memory back take as long as
            // the conversion: the refresh does not wait for them.
            (void)QtConcurrent::run([done = std::move(list)]() mutable {
                // Released before trimHeap for the same reason as in releaseOffLoop: the capture
                // itself would only be destroyed after the trim.
                done.reset();
                trimHeap();
            });
            return records;
        });
        co_return co_await converting;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("获取项目列表失败: ") + errorText(error));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<TagRecord>>> ItemListState::fetchTags()
{
    const ApiClient client = api();
    std::exception_ptr error;
    try {
        std::optional<BuiltList<TagOut>> reply = co_await requestTagList(client);
        if (!reply)
            co_return std::nullopt;
        // Read after the wait, so the id is that of the vault open when the reply arrives, or 0
        // with none open. refreshItems drops the tags if the vault changed meanwhile.
        const std::optional<VaultRecord> vault = currentVault();
        const qint64 vaultId = vault ? vault->id : 0;
        QList<TagRecord> tags;
        tags.reserve(reply->size());
        for (const TagOut& tag : *reply)
            tags.append(toTagRecord(tag, vaultId));
        co_return tags;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("获取标签列表失败: ") + errorText(error));
    co_return std::nullopt;
}

// Three steps: create, read the item back, add it to the list. The list gets the service's version
// and not the arguments, which have been moved into the request by then.
QCoro::Task<std::optional<qint64>> ItemListState::createItem(ItemRecord item, QList<FieldRecord> fields,
                                                             QList<TagRecord> tags)
{
    const ApiClient client = api();
    const quint64 generation = OpenVault::generation();
    QPointer<ItemListState> self(this);
    std::exception_ptr error;
    try {
        const std::optional<qint64> id =
            co_await requestItemCreate(std::move(item), std::move(fields), std::move(tags), client);
        if (!id)
            co_return std::nullopt;
        if (*id <= 0) {
            logError(QStringLiteral("创建项目失败: 服务返回的项目 id 无效: ") + QString::number(*id));
            co_return std::nullopt;
        }
        const std::optional<OpenedItem> detail = co_await requestItemDetail(*id, client);
        // The item exists on the service either way; the lists are touched only while the
        // vault it was made in is still the open one.
        if (!self || OpenVault::generation() != generation)
            co_return id;
        if (detail) {
            addItem(toItemRecord(*detail));
        } else {
            logWarning(QStringLiteral("新建的项目读不回来，改为静默刷新: ") + QString::number(*id));
            // The refresh's own result is ignored: the item was created, so the id is returned
            // even if the list could not be brought up to date.
            co_await refreshItems(true);
        }
        co_return id;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("创建项目失败: ") + errorText(error));
    co_return std::nullopt;
}

// Follows the same path as createItem, but the result tells only whether the service accepted the
// change. It stays true when the vault was locked before the read-back finished, in which case the
// held list is left alone.
QCoro::Task<bool> ItemListState::updateItem(qint64 itemId, ItemRecord item, QList<FieldRecord> fields,
                                            QList<TagRecord> tags)
{
    const ApiClient client = api();
    const quint64 generation = OpenVault::generation();
    QPointer<ItemListState> self(this);
    std::exception_ptr error;
    try {
        const bool ok = co_await requestItemUpdate(itemId, std::move(item), std::move(fields), std::move(tags), client);
        if (!ok)
            co_return false;
        const std::optional<OpenedItem> detail = co_await requestItemDetail(itemId, client);
        if (!self || OpenVault::generation() != generation)
            co_return true;
        if (detail) {
            // If the item was removed from the list during the waits, replaceItem finds no
            // position for it and does not bring it back.
            replaceItem(toItemRecord(*detail));
        } else {
            logWarning(QStringLiteral("修改的项目读不回来，改为静默刷新: ") + QString::number(itemId));
            co_await refreshItems(true);
        }
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("更新项目失败: ") + errorText(error));
    co_return false;
}

QCoro::Task<QList<PasswordItemLogOut>> ItemListState::fetchItemHistory(qint64 itemId)
{
    // The namespace is needed: inside the class the plain name finds this one-argument member and
    // hides the free function.
    return tamsora::fetchItemHistory(itemId, api());
}

QCoro::Task<QList<PasswordItemLogOut>> ItemListState::fetchDecryptedHistory(qint64 itemId)
{
    return tamsora::fetchDecryptedHistory(itemId, api());
}

void ItemListState::replaceItem(ItemRecord item)
{
    // Looked up by id at the moment of the change, because a position remembered from before a
    // wait may have moved.
    const qsizetype at = items_.positionOf(item.id);
    if (at < 0)
        return;
    items_.replaceAt(at, std::move(item));
    itemsChanged();
}

void ItemListState::addItem(ItemRecord item)
{
    items_.append(std::move(item));
    itemsChanged();
}

void ItemListState::removeItem(std::optional<qint64> id)
{
    // An empty id equals another empty id, so passing none removes the items that have no id. The
    // notification below runs even when nothing matched.
    items_.removeIf([&](const ItemRecord& item) { return item.id == id; });
    itemsChanged();
}

std::optional<ItemRecord> ItemListState::getItemById(std::optional<qint64> id) const
{
    for (const ItemRecord& item : items_)
        if (item.id == id)
            return item;
    logError(QStringLiteral("getItemById error: ") + (id ? QString::number(*id) : QStringLiteral("null"))
             + QStringLiteral(" 没有这个 id 的项目"));
    return std::nullopt;
}

// Goes round itemsChanged on purpose: no tag recount and no cache write follow, so emptying the
// lists does not overwrite the vault's caches with empty ones.
void ItemListState::clearItems()
{
    releaseOffLoop(items_.exchange({}));
    tags_ = {};
}

void ItemListState::itemsChanged()
{
    // Inside a batch the change is only remembered; the list itself has already been altered, so
    // readers see it before changed() is emitted.
    if (batchDepth_ > 0) {
        batchChanged_ = true;
        return;
    }
    afterItemsChanged();
    emit changed();
}

// Batches may nest. With two open the depth is 2; the inner one's end brings it to 1 and does
// nothing, the outer one's end brings it to 0 and does the work once.
ItemListState::ChangeBatch::ChangeBatch(ItemListState& state) : state_(&state) { ++state.batchDepth_; }

ItemListState::ChangeBatch::~ChangeBatch()
{
    // The order of the tests matters: a state that is already gone must not be touched, and the
    // depth has to go down even when nothing changed.
    if (!state_ || --state_->batchDepth_ > 0 || !state_->batchChanged_)
        return;
    // Cleared before notifying, so that a slot that opens a batch of its own starts with a clean
    // flag.
    state_->batchChanged_ = false;
    state_->afterItemsChanged();
    emit state_->changed();
}

void ItemListState::afterItemsChanged()
{
    // With no tags held there is nothing to count, and returning here also keeps an empty list
    // from being written over a tags cache that has not been loaded yet.
    if (tags_.isEmpty())
        return;
    tags_ = recountTags(tags_);
    saveTagsCache();
}

// Reads items_ but changes no member, and builds a new list, so callers can pass tags_ and assign
// the result back to it. For example, an unarchived item with the tag ids 7, 7 and none adds one
// to tag 7 and one to the count without id.
QList<TagRecord> ItemListState::recountTags(const QList<TagRecord>& tags) const
{
    // One pass over the items: counts by tag id, an item counted once per tag however often
    // it carries it. Tags without an id count the items that carry a tag without an id.
    QHash<qint64, qint64> counts;
    qint64 withoutId = 0;
    std::vector<std::optional<qint64>> seen;
    for (const ItemRecord& item : items_) {
        if (item.archived != 0)
            continue;
        seen.clear();
        for (const TagRecord& tag : item.tags) {
            if (std::find(seen.begin(), seen.end(), tag.id) != seen.end())
                continue;
            seen.push_back(tag.id);
            if (tag.id)
                ++counts[*tag.id];
            else
                ++withoutId;
        }
    }
    QList<TagRecord> out;
    out.reserve(tags.size());
    for (const TagRecord& tag : tags) {
        TagRecord copy = tag;
        // A tag that no counted item carries gets 0; the count it came with is never kept.
        copy.itemCount = tag.id ? counts.value(*tag.id, 0) : withoutId;
        out.append(std::move(copy));
    }
    return out;
}

// A plain function, not a coroutine: the vault, key and lists are read during the call, before
// anything can wait. Without a vault or key the caller gets a task that has already finished, so
// awaiting it works the same way.
QCoro::Task<void> ItemListState::saveDataCache()
{
    const std::optional<VaultRecord> vault = currentVault();
    std::shared_ptr<VaultKeyService> key = currentVaultKey();
    if (!vault || !key)
        return []() -> QCoro::Task<void> { co_return; }();
    return caches_.saveData(vault->id, std::move(key), items_, tags_);
}

QCoro::Task<void> ItemListState::saveTagsCache()
{
    const std::optional<VaultRecord> vault = currentVault();
    std::shared_ptr<VaultKeyService> key = currentVaultKey();
    if (!vault || !key)
        return []() -> QCoro::Task<void> { co_return; }();
    return caches_.saveTags(vault->id, std::move(key), tags_);
}

// The cache only fills a gap: it is not read when items are held, and its content is dropped if a
// refresh or an edit put items in place during the read.
QCoro::Task<void> ItemListState::loadDataCache()
{
    const std::optional<VaultRecord> vault = currentVault();
    const std::shared_ptr<VaultKeyService> key = currentVaultKey();
    if (!items_.isEmpty() || !vault || !key)
        co_return;
    const quint64 generation = OpenVault::generation();
    QPointer<ItemListState> self(this);
    // Still the state and the vault it started for, with nothing filled in meanwhile.
    auto stillWanted = [self, generation] {
        // self is tested first because the other conditions end in a member access. The same test
        // is handed to the cache reader and repeated after the wait, since the answer can change
        // in between.
        return self && OpenVault::generation() == generation && self->items_.isEmpty();
    };
    auto loading = caches_.loadData(vault->id, key, stillWanted);
    std::optional<DataCacheContent> content = co_await std::move(loading);
    if (!content || !stillWanted())
        co_return;
    // Assigning a whole list raises the revision, so a refresh that is under way at this moment
    // fetches again before taking its result.
    items_ = std::move(content->items);
    // Items that read are shown even when the tags beside them do not.
    if (content->tagsError.isEmpty())
        tags_ = std::move(content->tags);
    else
        logError(QStringLiteral("读取本地缓存失败: ") + content->tagsError);
    logDebug(QStringLiteral("读取本地缓存成功：") + QString::number(items_.size()) + QStringLiteral(" 个项目，")
             + QString::number(tags_.size()) + QStringLiteral(" 个标签"));
    emit changed();
}

// Guarded by the tags and not by the items, so it can still supply tags when items are already
// there. The counts are shown as stored until the next recount.
QCoro::Task<void> ItemListState::loadTagsCache()
{
    const std::optional<VaultRecord> vault = currentVault();
    const std::shared_ptr<VaultKeyService> key = currentVaultKey();
    if (!tags_.isEmpty() || !vault || !key)
        co_return;
    const quint64 generation = OpenVault::generation();
    QPointer<ItemListState> self(this);
    auto stillWanted = [self, generation] {
        return self && OpenVault::generation() == generation && self->tags_.isEmpty();
    };
    auto loading = caches_.loadTags(vault->id, key, stillWanted);
    std::optional<QList<TagRecord>> tags = co_await std::move(loading);
    if (!tags || !stillWanted())
        co_return;
    tags_ = std::move(*tags);
    logDebug(QStringLiteral("读取到标签缓存：") + QString::number(tags_.size()) + QStringLiteral(" 个"));
    emit changed();
}

void ItemListState::setListFilter(int filter)
{
    view_.listFilter = filter;
    emit changed();
}

// Only stores the id: the tag narrows the list when the list filter is kListTag. Under that
// filter, a cleared selection or an id that no held tag has gives an empty list.
void ItemListState::selectTag(qint64 tagId)
{
    view_.selectedTagId = tagId;
    emit changed();
}

void ItemListState::clearSelectedTag()
{
    view_.selectedTagId.reset();
    emit changed();
}

void ItemListState::setCategoryFilter(const QString& category)
{
    view_.categoryFilter = category;
    emit changed();
}

// A text that is neither the title order nor the created order sorts by update time, newest first.
void ItemListState::setSortOrder(const QString& order)
{
    view_.sortOrder = order;
    emit changed();
}

// The search is applied on top of the filtered and sorted rows, so a new text does not cause them
// to be sorted again.
void ItemListState::setSearchText(const QString& text)
{
    view_.searchText = text;
    emit changed();
}

// Brings the cache up to date with the items, tags and view, replaying single item changes where
// it can. The reference points into that cache, so copy the list before changing an item or
// setting while walking it.
const QList<qsizetype>& ItemListState::visibleItemPositions() const
{
    return visibleCache_.positions(items_, tags_, view_);
}

const QList<qint64>& ItemListState::visibleItemKeys() const
{
    // Called for its effect: keys() only returns what the last positions() call left. An item
    // without an id at position 4 gets the key -1 - 4 = -5.
    visibleItemPositions();
    return visibleCache_.keys();
}

QList<ItemRecord> ItemListState::visibleItems() const
{
    QList<ItemRecord> out;
    const QList<qsizetype>& shown = visibleItemPositions();
    out.reserve(shown.size());
    for (const qsizetype i : shown)
        out.append(items_[i]);
    return out;
}

QList<ItemRecord> ItemListState::nonArchivedItems() const { return tamsora::nonArchivedItems(items_); }

QList<ItemRecord> ItemListState::favouriteItems() const { return tamsora::favouriteItems(items_); }

// Takes items whose archived value is exactly 1, while nonArchivedItems takes exactly 0, so an
// item with another value is in neither list.
QList<ItemRecord> ItemListState::archivedItems() const { return tamsora::archivedItems(items_); }

// Each held tag with an id gets an entry, even an empty one; archived items are left out, and an
// item with several tags is listed under each of them.
QHash<qint64, QList<ItemRecord>> ItemListState::itemsByTag() const { return tamsora::itemsByTag(items_, tags_); }

}  // namespace tamsora
