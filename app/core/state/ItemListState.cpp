#include "core/state/ItemListState.h"

#include "api/PasswordItemsApi.h"
#include "api/records/PasswordItemLogListOut.h"
#include "api/records/RecordErrors.h"
#include "api/records/RecordJson.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/VaultKeyService.h"
#include "core/crypto/Wipe.h"
#include "core/items/ItemConversions.h"
#include "core/service/ServiceCalls.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/SecureStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <vector>

namespace tamsora {

using Json = nlohmann::ordered_json;

namespace {

const char* const kUnopenedKey = "unopened";

// Writes of one store key, one at a time in the order they asked: a later write that
// finished first would otherwise be overwritten by an earlier, staler one.
class WriteLane {
public:
    struct Turn {
        WriteLane* lane;
        bool await_ready() noexcept
        {
            if (lane->busy_)
                return false;
            lane->busy_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiting) { lane->waiting_.push_back(waiting); }
        void await_resume() noexcept {}
    };

    // Completes when it is the caller's turn; the caller must call release() afterwards.
    Turn acquire() { return Turn{this}; }

    void release()
    {
        if (waiting_.empty()) {
            busy_ = false;
            return;
        }
        // The turn passes straight to the next writer (the lane stays busy); it resumes from
        // the event loop, not from inside the writer that is finishing.
        const std::coroutine_handle<> next = waiting_.front();
        waiting_.pop_front();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

private:
    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};

// One lane per store key for the whole process: two state objects (a restart in tests)
// write the same entries too.
std::shared_ptr<WriteLane> laneFor(const QString& key)
{
    static QHash<QString, std::shared_ptr<WriteLane>> lanes;
    std::shared_ptr<WriteLane>& lane = lanes[key];
    if (!lane)
        lane = std::make_shared<WriteLane>();
    return lane;
}

class LaneTurn {
public:
    explicit LaneTurn(std::shared_ptr<WriteLane> lane) : lane_(std::move(lane)) {}
    ~LaneTurn() { lane_->release(); }
    LaneTurn(const LaneTurn&) = delete;
    LaneTurn& operator=(const LaneTurn&) = delete;

private:
    std::shared_ptr<WriteLane> lane_;
};

// Everything a cache write needs, taken when it starts.
struct CacheWrite {
    std::shared_ptr<SecureStore> store;
    std::shared_ptr<VaultKeyService> key;
    qint64 vaultId = 0;
    QString entry;
    QList<ItemRecord> items;
    QList<TagRecord> tags;
};

Json tagsJson(const QList<TagRecord>& tags)
{
    Json array = Json::array();
    for (const TagRecord& tag : tags)
        array.push_back(tagToJson(tag));
    return array;
}

std::string tagsCacheText(const QList<TagRecord>& tags)
{
    return tagsJson(tags).dump();
}

// Seals `text` with the captured key and writes it under the captured entry, in the lane
// of that entry. Touches no state object: it may outlive the one that started it.
QCoro::Task<void> writeSealed(CacheWrite write, bool withItems)
{
    const QString failed = withItems ? QStringLiteral("保存本地缓存失败: ") : QStringLiteral("保存标签缓存失败: ");
    std::shared_ptr<WriteLane> lane = laneFor(write.entry);
    co_await lane->acquire();
    LaneTurn turn(lane);

    std::exception_ptr error;
    try {
        if (!write.store) {
            logError(failed + QStringLiteral("没有安全存储服务"));
            co_return;
        }
        // The JSON text of 10,000 items is megabytes: it is written off the event loop.
        // (The future is named before it is awaited: g++ 12 destroys the captures of a
        // lambda made inside a co_await expression twice.)
        QFuture<QString> building = QtConcurrent::run([items = write.items, tags = write.tags, withItems] {
            const std::string text = withItems ? dataCacheText(items, tags) : tagsCacheText(tags);
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        });
        QString plain = co_await building;
        building = QFuture<QString>();  // its copy of the text goes, so that the wipe below reaches it
        const QString sealed = co_await write.key->encryptText(plain);
        wipeText(plain);
        const StoreStatus status = co_await write.store->write(write.entry, sealed);
        if (!status) {
            logError(failed + status.error());
            co_return;
        }
        if (withItems)
            logDebug(QStringLiteral("保存本地缓存成功：") + QString::number(write.items.size())
                     + QStringLiteral(" 个项目，") + QString::number(write.tags.size()) + QStringLiteral(" 个标签"));
        else
            logDebug(QStringLiteral("保存标签缓存成功：") + QString::number(write.tags.size()) + QStringLiteral(" 个"));
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
}

// The array under `key` of the data cache; nullptr when it is missing or null.
const Json* cacheArray(const Json& cache, const char* key)
{
    const auto it = cache.find(key);
    if (it == cache.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw JsonTypeError(QStringLiteral("本地缓存的 \"") + QLatin1String(key)
                            + QStringLiteral("\" 应为数组，而是 ") + jsonKindName(*it));
    return &*it;
}

// What the tags cache held.
struct CacheContent {
    QString error;  // empty when the tags read
    QList<TagRecord> tags;
};

Json parseCacheText(QString& plain)
{
    QByteArray bytes = plain.toUtf8();
    wipeText(plain);
    Wipe wipeBytesLater(bytes);
    try {
        return Json::parse(bytes.cbegin(), bytes.cend());
    } catch (const Json::parse_error& e) {
        // The parser's own message quotes the text around the fault, which is vault data:
        // only the position goes on.
        throw JsonTypeError(QStringLiteral("缓存内容不是有效的 JSON（第 %1 字节附近）").arg(qulonglong(e.byte)));
    }
}

// The data cache parsed on a worker; its items are converted by several workers at once,
// each reading the shared tree.
struct ParsedCache {
    std::shared_ptr<const Json> json;
    QString error;  // empty when the text is a JSON object whose "allItems" can be read
};

ParsedCache parseDataCache(QString plain)
{
    ParsedCache out;
    try {
        auto json = std::make_shared<Json>(parseCacheText(plain));
        if (!json->is_object())
            throw JsonTypeError(QStringLiteral("本地缓存应为 JSON 对象，而是 ") + jsonKindName(*json));
        cacheArray(*json, "allItems");  // raises when it is neither missing, null nor an array
        out.json = std::move(json);
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

struct ItemSlice {
    QList<ItemRecord> items;
    QString error;
};

ItemSlice readItemSlice(std::shared_ptr<const Json> cache, size_t from, size_t to)
{
    ItemSlice out;
    try {
        out.items = itemsFromDataCache(*cache, from, to);
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

CacheContent readTagsCache(QString plain)
{
    CacheContent out;
    try {
        const Json json = parseCacheText(plain);
        if (!json.is_array())
            throw JsonTypeError(QStringLiteral("标签缓存应为 JSON 数组，而是 ") + jsonKindName(json));
        out.tags.reserve(qsizetype(json.size()));
        for (const Json& tag : json)
            out.tags.append(tagFromJson(tag));
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

}  // namespace

QString dataCacheKey(qint64 vaultId)
{
    return QStringLiteral("ts_data_cache_v1_") + QString::number(vaultId);
}

QString tagsCacheKey(qint64 vaultId)
{
    return QStringLiteral("ts_tags_cache_v1_") + QString::number(vaultId);
}

std::string dataCacheText(const QList<ItemRecord>& items, const QList<TagRecord>& tags)
{
    Json all = Json::array();
    all.get_ref<Json::array_t&>().reserve(size_t(items.size()));
    for (const ItemRecord& item : items) {
        Json json = itemToJson(item);
        if (hasUnopenedField(item.fields)) {
            Json& fields = json["fields"];
            for (qsizetype i = 0; i < item.fields.size(); ++i)
                if (item.fields[i].unopened)
                    fields[size_t(i)][kUnopenedKey] = true;
        }
        all.push_back(std::move(json));
    }
    Json cache = Json::object();
    cache["allItems"] = std::move(all);
    cache["tags"] = tagsJson(tags);
    return cache.dump();
}

QList<ItemRecord> itemsFromDataCache(const Json& cache, size_t from, size_t to)
{
    QList<ItemRecord> items;
    const Json* all = cacheArray(cache, "allItems");
    if (!all)
        return items;
    to = std::min(to, all->size());
    if (from >= to)
        return items;
    items.reserve(qsizetype(to - from));
    for (size_t n = from; n < to; ++n) {
        const Json& element = (*all)[n];
        ItemRecord item = itemFromJson(element);
        // The reader took the fields in array order, so indexes line up.
        const auto fields = element.find("fields");
        if (fields != element.end() && fields->is_array()) {
            for (size_t i = 0; i < fields->size() && qsizetype(i) < item.fields.size(); ++i) {
                const Json& field = (*fields)[i];
                const auto mark = field.find(kUnopenedKey);
                if (mark != field.end() && mark->is_boolean() && mark->get<bool>()) {
                    item.fields[qsizetype(i)].unopened = true;
                    item.fields[qsizetype(i)].fieldValue.clear();
                }
            }
        }
        items.append(std::move(item));
    }
    return items;
}

QList<TagRecord> tagsFromDataCache(const Json& cache)
{
    QList<TagRecord> tags;
    const Json* all = cacheArray(cache, "tags");
    if (!all)
        return tags;
    tags.reserve(qsizetype(all->size()));
    for (const Json& element : *all)
        tags.append(tagFromJson(element));
    return tags;
}

bool newestLogFirst(const PasswordItemLogOut& a, const PasswordItemLogOut& b)
{
    return a.createdAt() > b.createdAt();
}

PasswordItemLogOut setLogEntryValues(const PasswordItemLogOut& entry, const QString& oldValue,
                                     const QString& newValue)
{
    return entry.rebuild([&](PasswordItemLogOutBuilder& b) {
        b.setOptFieldOldValue(oldValue).setOptFieldNewValue(newValue);
    });
}

QCoro::Task<QList<PasswordItemLogOut>> openLogEntryValues(QList<PasswordItemLogOut> entries,
                                                         std::shared_ptr<VaultKeyService> key)
{
    QList<PasswordItemLogOut> kept;
    std::exception_ptr error;
    try {
        kept.reserve(entries.size());
        for (const PasswordItemLogOut& entry : entries) {
            QString oldValue = entry.optFieldOldValue().value_or(QString());
            QString newValue = entry.optFieldNewValue().value_or(QString());
            if (entry.isEncrypted().value_or(false) && key) {
                // An empty value does not open either: a sealed field's creation has no old
                // value, so it is not shown.
                try {
                    auto openingOld = key->decryptText(oldValue);
                    oldValue = co_await std::move(openingOld);
                    auto openingNew = key->decryptText(newValue);
                    newValue = co_await std::move(openingNew);
                } catch (const std::exception& e) {
                    logError(QStringLiteral("解密字段值失败: ") + QString::fromUtf8(e.what()));
                    continue;
                }
            }
            if (oldValue == newValue)
                continue;
            kept.append(setLogEntryValues(entry, oldValue, newValue));
        }
        std::stable_sort(kept.begin(), kept.end(), newestLogFirst);
        co_return kept;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("获取密码项目日志失败: ") + errorText(error));
    co_return QList<PasswordItemLogOut>();
}

ItemListState::ItemListState(QObject* parent) : ItemListState(nullptr, std::nullopt, parent) {}

ItemListState::ItemListState(std::shared_ptr<SecureStore> store, std::optional<ApiClient> api, QObject* parent)
    : QObject(parent), store_(store ? std::move(store) : PlatformServices::secureStore()), api_(std::move(api))
{
}

ItemListState::~ItemListState() = default;

std::shared_ptr<SecureStore> ItemListState::store() const
{
    // A store registered after this object was made still serves.
    return store_ ? store_ : PlatformServices::secureStore();
}

ApiClient ItemListState::api() const
{
    return api_ ? *api_ : ApiClient::instance();
}

void ItemListState::setLoading(bool on)
{
    isLoading_ = on;
    emit changed();
}

QCoro::Task<void> ItemListState::refreshItems(bool silent)
{
    const std::optional<VaultRecord> vault = currentVault();
    if (!vault) {
        items_ = {};
        tags_ = {};
        emit changed();
        co_return;
    }
    const quint64 generation = OpenVault::generation();
    QPointer<ItemListState> self(this);
    if (!silent)
        setLoading(true);

    std::exception_ptr error;
    try {
        // Both start at once; the items are waited for first.
        QCoro::Task<std::optional<QList<ItemRecord>>> fetchingItems = fetchItems();
        QCoro::Task<std::optional<QList<TagRecord>>> fetchingTags = fetchTags();
        std::optional<QList<ItemRecord>> fetchedItems = co_await std::move(fetchingItems);
        std::optional<QList<TagRecord>> fetchedTags = co_await std::move(fetchingTags);
        if (!self)
            co_return;

        // Locked or replaced meanwhile, or nothing arrived: what is held stays as it is.
        const bool sameVault = OpenVault::generation() == generation;
        if (sameVault && (fetchedItems || fetchedTags)) {
            if (fetchedItems)
                items_ = std::move(*fetchedItems);
            tags_ = recountTags(fetchedTags ? *fetchedTags : tags_);
            lastRefreshAt_ = QDateTime::currentDateTime();
            emit changed();
            if (fetchedItems)
                saveDataCache();
            if (fetchedTags)
                saveTagsCache();
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logError(QStringLiteral("获取数据失败: ") + errorText(error));
    if (!silent && self)
        setLoading(false);
}

QCoro::Task<std::optional<QList<ItemRecord>>> ItemListState::fetchItems()
{
    const ApiClient client = api();
    std::exception_ptr error;
    try {
        std::optional<QList<OpenedItem>> opened = co_await requestItemList(client);
        if (!opened)
            co_return std::nullopt;
        // Named before it is awaited (see writeSealed).
        QFuture<std::optional<QList<ItemRecord>>> converting =
            QtConcurrent::run([list = std::move(opened)] { return toItemRecordList(list); });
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

QCoro::Task<std::optional<qint64>> ItemListState::createItem(ItemRecord item, QList<FieldRecord> fields,
                                                             QList<TagRecord> tags)
{
    const ApiClient client = api();
    const quint64 generation = OpenVault::generation();
    QPointer<ItemListState> self(this);
    std::exception_ptr error;
    try {
        const std::optional<qint64> id = co_await requestItemCreate(std::move(item), std::move(fields), std::move(tags), client);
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
            co_await refreshItems(true);
        }
        co_return id;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("创建项目失败: ") + errorText(error));
    co_return std::nullopt;
}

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
    static const QString failed = QStringLiteral("获取密码项目日志失败: ");
    const ApiClient client = api();
    std::exception_ptr error;
    try {
        auto reply = co_await client.passwordItemsApi().getPasswordItemLogs(itemId, currentVaultSessionId().value_or(QString()));
        if (!reply) {
            logError(failed + reply.error().text());
            co_return QList<PasswordItemLogOut>();
        }
        if (!reply->data)
            co_return QList<PasswordItemLogOut>();
        // One RSA operation per value: a long log is opened off the event loop.
        QFuture<QList<PasswordItemLogOut>> opening = QtConcurrent::run([list = reply->data->data()] {
            QList<PasswordItemLogOut> out;
            out.reserve(list.size());
            for (const PasswordItemLogOut& entry : list)
                out.append(setLogEntryValues(entry, openServerEnvelope(entry.optFieldOldValue().value_or(QString())),
                                             openServerEnvelope(entry.optFieldNewValue().value_or(QString()))));
            return out;
        });
        QList<PasswordItemLogOut> entries = co_await opening;
        co_return entries;
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return QList<PasswordItemLogOut>();
}

QCoro::Task<QList<PasswordItemLogOut>> ItemListState::fetchDecryptedHistory(qint64 itemId)
{
    std::exception_ptr error;
    try {
        auto fetching = fetchItemHistory(itemId);
        QList<PasswordItemLogOut> entries = co_await std::move(fetching);
        auto opening = openLogEntryValues(std::move(entries), currentVaultKey());
        QList<PasswordItemLogOut> shown = co_await std::move(opening);
        co_return shown;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("获取密码项目日志失败: ") + errorText(error));
    co_return QList<PasswordItemLogOut>();
}

void ItemListState::replaceItem(ItemRecord item)
{
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (items_[i].id == item.id) {
            items_.replaceAt(i, std::move(item));
            afterItemsChanged();
            emit changed();
            return;
        }
    }
}

void ItemListState::addItem(ItemRecord item)
{
    items_.append(std::move(item));
    afterItemsChanged();
    emit changed();
}

void ItemListState::removeItem(std::optional<qint64> id)
{
    items_.removeIf([&](const ItemRecord& item) { return item.id == id; });
    afterItemsChanged();
    emit changed();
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

void ItemListState::clearItems()
{
    items_ = {};
    tags_ = {};
}

void ItemListState::afterItemsChanged()
{
    if (tags_.isEmpty())
        return;
    tags_ = recountTags(tags_);
    saveTagsCache();
}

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
        copy.itemCount = tag.id ? counts.value(*tag.id, 0) : withoutId;
        out.append(std::move(copy));
    }
    return out;
}

QCoro::Task<void> ItemListState::saveDataCache()
{
    const std::optional<VaultRecord> vault = currentVault();
    std::shared_ptr<VaultKeyService> key = currentVaultKey();
    if (!vault || !key)
        return []() -> QCoro::Task<void> { co_return; }();
    CacheWrite write{store(), std::move(key), vault->id, dataCacheKey(vault->id), items_, tags_};
    return writeSealed(std::move(write), true);
}

QCoro::Task<void> ItemListState::saveTagsCache()
{
    const std::optional<VaultRecord> vault = currentVault();
    std::shared_ptr<VaultKeyService> key = currentVaultKey();
    if (!vault || !key)
        return []() -> QCoro::Task<void> { co_return; }();
    CacheWrite write{store(), std::move(key), vault->id, tagsCacheKey(vault->id), {}, tags_};
    return writeSealed(std::move(write), false);
}

namespace {
// One sealed cache entry read and opened under the vault key. Nothing when the entry is absent,
// cannot be read (logged with `failed`) or is no longer wanted once read; a failure to open it
// is raised to the caller, which logs it with its own context.
QCoro::Task<std::optional<QString>> openSealedEntry(std::shared_ptr<SecureStore> store, QString entry,
                                                    std::shared_ptr<VaultKeyService> key, QString failed,
                                                    std::function<bool()> stillWanted)
{
    if (!store) {
        logError(failed + QStringLiteral("没有安全存储服务"));
        co_return std::nullopt;
    }
    const StoreRead<QString> read = co_await store->read(entry);
    if (read.isAbsent())
        co_return std::nullopt;
    if (read.isFailed()) {
        logError(failed + read.error());
        co_return std::nullopt;
    }
    if (!stillWanted())
        co_return std::nullopt;
    auto opening = key->decryptText(read.value());
    QString plain = co_await std::move(opening);
    co_return plain;
}
}  // namespace

QCoro::Task<void> ItemListState::loadDataCache()
{
    static const QString failed = QStringLiteral("读取本地缓存失败: ");
    const std::optional<VaultRecord> vault = currentVault();
    const std::shared_ptr<VaultKeyService> key = currentVaultKey();
    if (!items_.isEmpty() || !vault || !key)
        co_return;
    const quint64 generation = OpenVault::generation();
    const std::shared_ptr<SecureStore> secureStore = store();
    QPointer<ItemListState> self(this);
    // Still the state and the vault it started for, with nothing filled in meanwhile.
    auto stillWanted = [&] { return self && OpenVault::generation() == generation && items_.isEmpty(); };

    std::exception_ptr error;
    try {
        auto opening = openSealedEntry(secureStore, dataCacheKey(vault->id), key, failed, stillWanted);
        std::optional<QString> plain = co_await std::move(opening);
        if (!plain)
            co_return;
        QFuture<ParsedCache> parsing = QtConcurrent::run(parseDataCache, std::move(*plain));
        ParsedCache parsed = co_await parsing;
        if (!parsed.error.isEmpty()) {
            logError(failed + parsed.error);
            co_return;
        }
        // The tree is released on a worker whatever happens below: taking apart the JSON of
        // a large vault would stall the event loop.
        struct ReleaseOffLoop {
            std::shared_ptr<const Json> json;
            ~ReleaseOffLoop()
            {
                if (json)
                    (void)QtConcurrent::run([tree = std::move(json)]() mutable { tree.reset(); });
            }
        } release{parsed.json};
        parsed.json.reset();

        // The items in slices over the cores, put back together in order.
        const Json* all = cacheArray(*release.json, "allItems");
        const size_t count = all ? all->size() : 0;
        const size_t workers = size_t(std::clamp(QThread::idealThreadCount(), 1, 16));
        const size_t slice = std::max<size_t>(256, (count + workers - 1) / workers);
        std::vector<QFuture<ItemSlice>> slices;
        for (size_t from = 0; from < count; from += slice)
            slices.push_back(QtConcurrent::run(readItemSlice, release.json, from, from + slice));
        QList<ItemRecord> loaded;
        loaded.reserve(qsizetype(count));
        QString itemsError;
        for (QFuture<ItemSlice>& part : slices) {
            ItemSlice read = co_await part;
            if (!read.error.isEmpty() && itemsError.isEmpty())
                itemsError = read.error;
            for (ItemRecord& item : read.items)
                loaded.append(std::move(item));
        }
        if (!itemsError.isEmpty()) {
            logError(failed + itemsError);
            co_return;
        }
        if (!stillWanted())
            co_return;
        items_ = std::move(loaded);
        // Items that read are shown even when the tags beside them do not.
        try {
            tags_ = tagsFromDataCache(*release.json);
        } catch (const std::exception& e) {
            logError(failed + QString::fromUtf8(e.what()));
        }
        logDebug(QStringLiteral("读取本地缓存成功：") + QString::number(items_.size()) + QStringLiteral(" 个项目，")
                 + QString::number(tags_.size()) + QStringLiteral(" 个标签"));
        emit changed();
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
}

QCoro::Task<void> ItemListState::loadTagsCache()
{
    static const QString failed = QStringLiteral("读取标签缓存失败: ");
    const std::optional<VaultRecord> vault = currentVault();
    const std::shared_ptr<VaultKeyService> key = currentVaultKey();
    if (!tags_.isEmpty() || !vault || !key)
        co_return;
    const quint64 generation = OpenVault::generation();
    const std::shared_ptr<SecureStore> secureStore = store();
    QPointer<ItemListState> self(this);
    auto stillWanted = [&] { return self && OpenVault::generation() == generation && tags_.isEmpty(); };

    std::exception_ptr error;
    try {
        auto opening = openSealedEntry(secureStore, tagsCacheKey(vault->id), key, failed, stillWanted);
        std::optional<QString> plain = co_await std::move(opening);
        if (!plain)
            co_return;
        const CacheContent content = readTagsCache(std::move(*plain));
        if (!content.error.isEmpty()) {
            logError(failed + content.error);
            co_return;
        }
        if (!stillWanted())
            co_return;
        tags_ = content.tags;
        logDebug(QStringLiteral("读取到标签缓存：") + QString::number(tags_.size()) + QStringLiteral(" 个"));
        emit changed();
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
}

void ItemListState::setListFilter(int filter)
{
    view_.listFilter = filter;
    emit changed();
}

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

void ItemListState::setSortOrder(const QString& order)
{
    view_.sortOrder = order;
    emit changed();
}

void ItemListState::setSearchText(const QString& text)
{
    view_.searchText = text;
    emit changed();
}

const QList<qsizetype>& ItemListState::visibleItemPositions() const
{
    return visibleCache_.positions(items_, tags_, view_);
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

QList<ItemRecord> ItemListState::nonArchivedItems() const
{
    return tamsora::nonArchivedItems(items_);
}

QList<ItemRecord> ItemListState::favouriteItems() const
{
    return tamsora::favouriteItems(items_);
}

QList<ItemRecord> ItemListState::archivedItems() const
{
    return tamsora::archivedItems(items_);
}

QHash<qint64, QList<ItemRecord>> ItemListState::itemsByTag() const
{
    return tamsora::itemsByTag(items_, tags_);
}

}  // namespace tamsora
