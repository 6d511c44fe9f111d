#include "core/state/ItemCaches.h"

#include "api/ParallelRuns.h"
#include "api/records/RecordErrors.h"
#include "api/records/RecordJson.h"
#include "core/crypto/AesGcm.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/SecureRandom.h"
#include "core/crypto/VaultKeyService.h"
#include "core/crypto/Wipe.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/SecureStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <cstring>
#include <deque>
#include <exception>
#include <numeric>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tamsora {

using Json = nlohmann::ordered_json;

namespace {

const char* const kUnopenedKey = "unopened";
constexpr char kMagic[4] = {'T', 'S', 'I', 'C'};
constexpr unsigned char kVersion = 1;
constexpr qsizetype kHeaderSize = 32;
constexpr qsizetype kChunkOverhead = kGcmNonceSize + kGcmTagSize;
constexpr quint32 kChunkSize = 1u << 20;
constexpr quint32 kMinChunkSize = 1u << 10;
constexpr quint32 kMaxChunkSize = 1u << 26;

// ----- the file form -----------------------------------------------------------------------

void putLe(unsigned char* at, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

quint64 getLe(const unsigned char* at, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

struct Header {
    quint64 plainSize = 0;
    quint32 chunkSize = kChunkSize;
    quint32 chunkCount = 0;
};

quint32 chunksFor(quint64 plainSize, quint32 chunkSize)
{
    return quint32(std::max<quint64>(1, (plainSize + chunkSize - 1) / chunkSize));
}

void writeHeader(unsigned char* at, const Header& h, qint64 vaultId, ItemCacheKind kind)
{
    std::memcpy(at, kMagic, 4);
    at[4] = kVersion;
    at[5] = static_cast<unsigned char>(kind);
    putLe(at + 6, 0, 2);
    putLe(at + 8, quint64(vaultId), 8);
    putLe(at + 16, h.plainSize, 8);
    putLe(at + 24, h.chunkSize, 4);
    putLe(at + 28, h.chunkCount, 4);
}

// The associated data of one chunk: the header and the chunk's index.
QByteArray chunkAad(const unsigned char* header, quint32 index)
{
    QByteArray aad(reinterpret_cast<const char*>(header), kHeaderSize);
    aad.resize(kHeaderSize + 4);
    putLe(reinterpret_cast<unsigned char*>(aad.data()) + kHeaderSize, index, 4);
    return aad;
}

[[noreturn]] void unreadable(const QString& why) { throw CryptoError(QStringLiteral("缓存文件无法读取: ") + why); }

// The threads that seal and open chunks and read records: one core fewer than the machine
// has (the caller's thread joins in), so that the event loop keeps a core to run on.
QThreadPool& chunkPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 2));
        return p;
    }();
    return *pool;
}

// ----- reading the data cache's text without a whole-document tree -------------------------

struct Span {
    size_t from = 0;
    size_t to = 0;
};

QString jsonPositionError(size_t at)
{
    return QStringLiteral("缓存内容不是有效的 JSON（第 %1 字节附近）").arg(qulonglong(at));
}

Json parseSpan(const char* text, Span span)
{
    try {
        return Json::parse(text + span.from, text + span.to);
    } catch (const Json::parse_error& e) {
        // The parser's own message quotes the text around the fault, which is vault data:
        // only the position goes on.
        throw JsonTypeError(jsonPositionError(span.from + (e.byte > 0 ? e.byte - 1 : 0)));
    }
}

// Finds the values of the top-level object and the elements of its arrays; what it skips
// is parsed in full by whoever reads it.
class Scanner {
public:
    Scanner(const char* text, size_t size) : p_(text), n_(size) {}

    size_t at() const { return i_; }
    void seek(size_t to) { i_ = to; }
    [[noreturn]] void fail() const { throw JsonTypeError(jsonPositionError(i_)); }

    void ws()
    {
        while (i_ < n_ && (p_[i_] == ' ' || p_[i_] == '\t' || p_[i_] == '\n' || p_[i_] == '\r'))
            ++i_;
    }
    bool next(char c)
    {
        ws();
        if (i_ < n_ && p_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void expect(char c)
    {
        if (!next(c))
            fail();
    }
    bool atEnd()
    {
        ws();
        return i_ == n_;
    }
    char peek()
    {
        ws();
        if (i_ >= n_)
            fail();
        return p_[i_];
    }

    // One string, from its opening quote.
    void string()
    {
        ++i_;
        while (i_ < n_) {
            const char c = p_[i_++];
            if (c == '\\') {
                if (i_ >= n_)
                    fail();
                ++i_;
            } else if (c == '"') {
                return;
            }
        }
        fail();
    }

    // One value of any kind.
    Span value()
    {
        ws();
        if (i_ >= n_)
            fail();
        const size_t from = i_;
        const char c = p_[i_];
        if (c == '"') {
            string();
        } else if (c == '{' || c == '[') {
            size_t depth = 0;
            for (;;) {
                if (i_ >= n_)
                    fail();
                const char d = p_[i_];
                if (d == '"') {
                    string();
                    continue;
                }
                ++i_;
                if (d == '{' || d == '[') {
                    ++depth;
                } else if (d == '}' || d == ']') {
                    if (--depth == 0)
                        break;
                }
            }
        } else {
            while (i_ < n_ && !isDelimiter(p_[i_]))
                ++i_;
            if (i_ == from)
                fail();
        }
        return Span{from, i_};
    }

private:
    static bool isDelimiter(char c)
    {
        return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':';
    }

    const char* p_;
    size_t n_;
    size_t i_ = 0;
};

struct DataLayout {
    std::optional<Span> items;  // the "allItems" array, when present and not null
    std::optional<Span> tags;
};

bool isNullSpan(const char* text, Span span)
{
    return span.to - span.from == 4 && std::memcmp(text + span.from, "null", 4) == 0;
}

DataLayout scanDataCache(const char* text, size_t size)
{
    Scanner s(text, size);
    if (s.peek() != '{') {
        const Json whole = parseSpan(text, Span{0, size});
        throw JsonTypeError(QStringLiteral("本地缓存应为 JSON 对象，而是 ") + jsonKindName(whole));
    }
    s.expect('{');
    DataLayout layout;
    if (!s.next('}')) {
        for (;;) {
            if (s.peek() != '"')
                s.fail();
            const Span keySpan = s.value();
            std::string key(text + keySpan.from + 1, keySpan.to - keySpan.from - 2);
            if (key.find('\\') != std::string::npos)
                key = parseSpan(text, keySpan).get<std::string>();
            s.expect(':');
            const Span value = s.value();
            if (key == "allItems" || key == "tags") {
                std::optional<Span>& slot = key == "allItems" ? layout.items : layout.tags;
                slot = isNullSpan(text, value) ? std::nullopt : std::optional<Span>(value);
            } else if (!Json::accept(text + value.from, text + value.to)) {
                s.seek(value.from);
                s.fail();
            }
            if (s.next(','))
                continue;
            s.expect('}');
            break;
        }
    }
    if (!s.atEnd())
        s.fail();
    if (layout.items && text[layout.items->from] != '[')
        throw JsonTypeError(QStringLiteral("本地缓存的 \"allItems\" 应为数组，而是 ")
                            + jsonKindName(parseSpan(text, *layout.items)));
    return layout;
}

std::vector<Span> arrayElements(const char* text, Span array)
{
    std::vector<Span> out;
    Scanner s(text, array.to);
    s.seek(array.from + 1);
    if (s.next(']'))
        return out;
    for (;;) {
        out.push_back(s.value());
        if (s.next(','))
            continue;
        s.expect(']');
        break;
    }
    if (s.at() != array.to)
        s.fail();
    return out;
}

ItemRecord itemFromCacheJson(const Json& element)
{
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
    return item;
}

Json itemToCacheJson(const ItemRecord& item)
{
    Json json = itemToJson(item);
    if (hasUnopenedField(item.fields)) {
        Json& fields = json["fields"];
        for (qsizetype i = 0; i < item.fields.size(); ++i)
            if (item.fields[i].unopened)
                fields[size_t(i)][kUnopenedKey] = true;
    }
    return json;
}

Json tagsJson(const QList<TagRecord>& tags)
{
    Json array = Json::array();
    for (const TagRecord& tag : tags)
        array.push_back(tagToJson(tag));
    return array;
}

void wipeString(std::string& text)
{
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size());
    std::string().swap(text);
}

// ----- writes: one lane per file, dropped by a later removal ------------------------------

// Writes of one file, one at a time in the order they asked: a later write that finished
// first would otherwise be overwritten by an earlier, staler one.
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
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

private:
    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};

// One lane per file for the whole process: two state objects (a restart in tests) write the
// same files too.
std::shared_ptr<WriteLane> laneFor(const QString& path)
{
    static QHash<QString, std::shared_ptr<WriteLane>> lanes;
    std::shared_ptr<WriteLane>& lane = lanes[path];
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

// Removals move these on; a write lands only when neither moved since it started. The
// mutex also keeps a landing write and a removal from crossing on the disk.
struct Removals {
    QMutex mutex;
    quint64 all = 0;
    QHash<qint64, quint64> vault;
};

Removals& removals()
{
    static Removals r;
    return r;
}

struct Epoch {
    quint64 all = 0;
    quint64 vault = 0;
};

Epoch epochOf(qint64 vaultId)
{
    Removals& r = removals();
    QMutexLocker lock(&r.mutex);
    return Epoch{r.all, r.vault.value(vaultId, 0)};
}

bool makeOwnerOnlyFolder(const QString& folder)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, ownerOnly);
    QFile::setPermissions(itemCacheRoot(), ownerOnly);
    return true;
}

struct WriteOutcome {
    bool landed = false;
    QString error;  // empty unless it failed
};

// Seals and writes on a worker; the plain bytes are wiped there.
WriteOutcome sealAndWrite(QByteArray plain, QByteArray key, qint64 vaultId, ItemCacheKind kind, Epoch started)
{
    WriteOutcome out;
    Wipe wipeKey(key);
    try {
        const QByteArray sealed = sealCacheFile(plain, key, vaultId, kind);
        wipeBytes(plain);
        // The disk is touched under the removals' lock: a removal meanwhile drops this write
        // (no folder or file comes back), and none runs while it lands.
        Removals& r = removals();
        QMutexLocker lock(&r.mutex);
        if (r.all != started.all || r.vault.value(vaultId, 0) != started.vault)
            return out;
        if (!makeOwnerOnlyFolder(itemCacheFolder(vaultId))) {
            out.error = QStringLiteral("无法创建缓存文件夹");
            return out;
        }
        QSaveFile file(itemCacheFile(vaultId, kind));
        if (!file.open(QIODevice::WriteOnly)) {
            out.error = file.errorString();
            return out;
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file.write(sealed) != sealed.size() || !file.commit()) {
            out.error = file.errorString();
            file.cancelWriting();
            return out;
        }
        out.landed = true;
    } catch (const std::exception& e) {
        out.error = errorText(e);
    }
    wipeBytes(plain);
    trimHeap();
    return out;
}

// The store entries of earlier versions that this run has already deleted.
QSet<QString>& clearedLegacyEntries()
{
    static QSet<QString> cleared;
    return cleared;
}

QString legacyKey(qint64 vaultId, ItemCacheKind kind)
{
    return kind == ItemCacheKind::data ? dataCacheKey(vaultId) : tagsCacheKey(vaultId);
}

int& pendingWrites()
{
    static int pending = 0;
    return pending;
}

struct PendingWrite {
    PendingWrite() { ++pendingWrites(); }
    ~PendingWrite() { --pendingWrites(); }
    PendingWrite(const PendingWrite&) = delete;
    PendingWrite& operator=(const PendingWrite&) = delete;
};

// Writes one cache file in its lane: the plain bytes come from `build` on the worker.
QCoro::Task<void> writeCache(std::shared_ptr<SecureStore> store, qint64 vaultId, ItemCacheKind kind,
                             std::shared_ptr<VaultKeyService> key, std::function<QByteArray()> build, QString done,
                             bool movedFromStore = false)
{
    const bool data = kind == ItemCacheKind::data;
    const QString failed = data ? QStringLiteral("保存本地缓存失败: ") : QStringLiteral("保存标签缓存失败: ");
    const PendingWrite pending;
    const Epoch started = epochOf(vaultId);
    std::shared_ptr<WriteLane> lane = laneFor(itemCacheFile(vaultId, kind));
    co_await lane->acquire();
    LaneTurn turn(lane);

    std::exception_ptr error;
    try {
        auto deriving = key->derivedKey(itemCacheKeyLabel());
        QByteArray cacheKey = co_await std::move(deriving);
        // Named before it is awaited: g++ 12 destroys the captures of a lambda made inside a
        // co_await expression twice.
        QFuture<WriteOutcome> writing =
            QtConcurrent::run([build = std::move(build), cacheKey, vaultId, kind, started]() mutable {
                return sealAndWrite(build(), std::move(cacheKey), vaultId, kind, started);
            });
        wipeBytes(cacheKey);
        const WriteOutcome outcome = co_await writing;
        if (!outcome.error.isEmpty()) {
            logError(failed + outcome.error);
            co_return;
        }
        if (!outcome.landed)
            co_return;
        logDebug(done);
        // What an earlier version kept in the store is stale once the file exists.
        const QString legacy = legacyKey(vaultId, kind);
        if (store && (movedFromStore || !clearedLegacyEntries().contains(legacy))) {
            const StoreStatus removed = co_await store->remove(legacy);
            if (removed)
                clearedLegacyEntries().insert(legacy);
            else
                logWarning(QStringLiteral("删除旧的缓存条目失败: ") + removed.error());
        }
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
}

// ----- reads -------------------------------------------------------------------------------

struct FileRead {
    bool present = false;
    QByteArray plain;  // opened content when `error` is empty
    QString error;
};

FileRead readAndOpen(qint64 vaultId, ItemCacheKind kind, QByteArray key)
{
    FileRead out;
    Wipe wipeKey(key);
    QFile file(itemCacheFile(vaultId, kind));
    if (!file.exists())
        return out;
    out.present = true;
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = file.errorString();
        return out;
    }
    try {
        const qint64 size = file.size();
        // Mapped rather than read: the sealed bytes are not copied into memory once more.
        if (uchar* mapped = size > 0 ? file.map(0, size) : nullptr) {
            out.plain = openCacheFile(QByteArrayView(reinterpret_cast<const char*>(mapped), size), key, vaultId, kind);
            file.unmap(mapped);
        } else {
            const QByteArray bytes = file.readAll();
            out.plain = openCacheFile(bytes, key, vaultId, kind);
        }
    } catch (const std::exception& e) {
        out.error = errorText(e);
    }
    return out;
}

template <typename Content>
struct Opened {
    bool present = false;
    std::optional<Content> content;
    QString error;
    QByteArray plain;  // kept only when an entry of the store is to be moved into its file
};

template <typename Content, typename Reader>
Opened<Content> readCacheOnWorker(qint64 vaultId, ItemCacheKind kind, QByteArray key, Reader reader)
{
    Opened<Content> out;
    FileRead read = readAndOpen(vaultId, kind, std::move(key));
    out.present = read.present;
    out.error = read.error;
    if (read.present && read.error.isEmpty()) {
        Wipe wipePlain(read.plain);
        try {
            out.content = reader(read.plain);
        } catch (const std::exception& e) {
            out.error = errorText(e);
        }
    }
    wipeBytes(read.plain);
    trimHeap();
    return out;
}

// Reads one cache: the file, or else the store entry of an earlier version, which is then
// moved into the file. Logs with `failed`.
template <typename Content, typename Reader>
QCoro::Task<std::optional<Content>> loadCache(std::shared_ptr<SecureStore> store, qint64 vaultId, ItemCacheKind kind,
                                              std::shared_ptr<VaultKeyService> key, std::function<bool()> stillWanted,
                                              Reader reader, QString failed)
{
    std::exception_ptr error;
    try {
        auto deriving = key->derivedKey(itemCacheKeyLabel());
        QByteArray cacheKey = co_await std::move(deriving);
        QFuture<Opened<Content>> reading = QtConcurrent::run([vaultId, kind, cacheKey, reader]() {
            return readCacheOnWorker<Content>(vaultId, kind, cacheKey, reader);
        });
        wipeBytes(cacheKey);
        Opened<Content> opened = co_await reading;
        if (opened.present) {
            if (!opened.error.isEmpty()) {
                logError(failed + opened.error);
                co_return std::nullopt;
            }
            if (!stillWanted())
                co_return std::nullopt;
            co_return std::move(opened.content);
        }

        // No file yet: an entry that an earlier version left in the store.
        if (!store) {
            logError(failed + QStringLiteral("没有安全存储服务"));
            co_return std::nullopt;
        }
        const QString entry = legacyKey(vaultId, kind);
        const StoreRead<QString> read = co_await store->read(entry);
        if (read.isAbsent())
            co_return std::nullopt;
        if (read.isFailed()) {
            logError(failed + read.error());
            co_return std::nullopt;
        }
        auto decrypting = key->decryptText(read.value());
        QString text = co_await std::move(decrypting);
        QFuture<Opened<Content>> parsing = QtConcurrent::run([text, reader]() mutable {
            Opened<Content> out;
            QByteArray bytes = text.toUtf8();
            wipeText(text);
            try {
                out.content = reader(bytes);
                out.plain = std::move(bytes);
            } catch (const std::exception& e) {
                out.error = errorText(e);
            }
            wipeBytes(bytes);
            return out;
        });
        wipeText(text);
        Opened<Content> moved = co_await parsing;
        if (!moved.error.isEmpty()) {
            logError(failed + moved.error);
            co_return std::nullopt;
        }
        // The move: the same bytes go into the file; once it lands the entry is deleted.
        const QString done = QStringLiteral("缓存已从安全存储移到文件：") + entry;
        writeCache(
            store, vaultId, kind, key,
            [plain = std::exchange(moved.plain, QByteArray())]() mutable { return std::exchange(plain, QByteArray()); },
            done, true);
        if (!stillWanted())
            co_return std::nullopt;
        co_return std::move(moved.content);
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return std::nullopt;
}

QString textPool(QHash<QString, QString>& pool, const QString& text)
{
    if (text.isEmpty())
        return text;
    auto it = pool.constFind(text);
    if (it != pool.constEnd())
        return *it;
    pool.insert(text, text);
    return text;
}

void shareTexts(ItemRecord& item, QHash<QString, QString>& pool)
{
    item.itemType = textPool(pool, item.itemType);
    item.icon = textPool(pool, item.icon);
    for (FieldRecord& field : item.fields) {
        field.fieldType = textPool(pool, field.fieldType);
        field.fieldName = textPool(pool, field.fieldName);
    }
    for (TagRecord& tag : item.tags) {
        tag.name = textPool(pool, tag.name);
        tag.color = textPool(pool, tag.color);
    }
}

}  // namespace

// ----- public --------------------------------------------------------------------------------

QString dataCacheKey(qint64 vaultId) { return QStringLiteral("ts_data_cache_v1_") + QString::number(vaultId); }

QString tagsCacheKey(qint64 vaultId) { return QStringLiteral("ts_tags_cache_v1_") + QString::number(vaultId); }

QString itemCacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/item_caches");
}

QString itemCacheFolder(qint64 vaultId) { return itemCacheRoot() + QLatin1Char('/') + QString::number(vaultId); }

QString itemCacheFile(qint64 vaultId, ItemCacheKind kind)
{
    return itemCacheFolder(vaultId)
           + (kind == ItemCacheKind::data ? QStringLiteral("/data.cache") : QStringLiteral("/tags.cache"));
}

QByteArray itemCacheKeyLabel() { return QByteArrayLiteral("tamsora item cache files v1"); }

QByteArray sealCacheFile(QByteArrayView plain, const QByteArray& key, qint64 vaultId, ItemCacheKind kind)
{
    Header h;
    h.plainSize = quint64(plain.size());
    h.chunkCount = chunksFor(h.plainSize, h.chunkSize);
    QByteArray out(kHeaderSize + qsizetype(h.chunkCount) * kChunkOverhead + plain.size(), Qt::Uninitialized);
    auto* base = reinterpret_cast<unsigned char*>(out.data());
    writeHeader(base, h, vaultId, kind);
    const QByteArray nonces = secureRandomBytes(int(h.chunkCount) * kGcmNonceSize);
    const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
    forEachRun(
        h.chunkCount,
        [&](size_t run) {
            const auto i = quint32(run);
            const size_t from = size_t(i) * h.chunkSize;
            const size_t len = std::min<size_t>(h.chunkSize, size_t(h.plainSize) - std::min<size_t>(from, h.plainSize));
            unsigned char* chunk = base + kHeaderSize + size_t(i) * kChunkOverhead + from;
            std::memcpy(chunk, nonces.constData() + size_t(i) * kGcmNonceSize, kGcmNonceSize);
            gcmSealInto(in + from, len, chunk, key, chunkAad(base, i), chunk + kGcmNonceSize,
                        chunk + kGcmNonceSize + len);
        },
        &chunkPool());
    return out;
}

QByteArray openCacheFile(QByteArrayView file, const QByteArray& key, qint64 vaultId, ItemCacheKind kind)
{
    if (file.size() < kHeaderSize)
        unreadable(QStringLiteral("文件不完整"));
    const auto* base = reinterpret_cast<const unsigned char*>(file.data());
    if (std::memcmp(base, kMagic, 4) != 0 || base[4] != kVersion)
        unreadable(QStringLiteral("不是本程序的缓存文件"));
    if (base[5] != static_cast<unsigned char>(kind) || qint64(getLe(base + 8, 8)) != vaultId)
        unreadable(QStringLiteral("不是这个保险库的这份缓存"));
    Header h;
    h.plainSize = getLe(base + 16, 8);
    h.chunkSize = quint32(getLe(base + 24, 4));
    h.chunkCount = quint32(getLe(base + 28, 4));
    // Sizes are checked against the file before anything is allocated from them.
    if (h.chunkSize < kMinChunkSize || h.chunkSize > kMaxChunkSize || h.plainSize > quint64(file.size())
        || h.chunkCount != chunksFor(h.plainSize, h.chunkSize)
        || quint64(file.size()) != quint64(kHeaderSize) + quint64(h.chunkCount) * kChunkOverhead + h.plainSize)
        unreadable(QStringLiteral("文件长度不对"));
    QByteArray plain(qsizetype(h.plainSize), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // After the first chunk that does not open, the others are not tried.
    std::atomic<bool> failed{false};
    try {
        forEachRun(
            h.chunkCount,
            [&](size_t run) {
                if (failed.load())
                    return;
                const auto i = quint32(run);
                const size_t from = size_t(i) * h.chunkSize;
                const size_t len =
                    std::min<size_t>(h.chunkSize, size_t(h.plainSize) - std::min<size_t>(from, h.plainSize));
                const unsigned char* chunk = base + kHeaderSize + size_t(i) * kChunkOverhead + from;
                try {
                    gcmOpenInto(chunk + kGcmNonceSize, len, chunk, chunk + kGcmNonceSize + len, key, chunkAad(base, i),
                                out + from);
                } catch (...) {
                    failed = true;
                    throw;
                }
            },
            &chunkPool());
    } catch (...) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        throw;
    }
    return plain;
}

QByteArray dataCacheBytes(const QList<ItemRecord>& items, const QList<TagRecord>& tags)
{
    const size_t count = size_t(items.size());
    const size_t runs = parallelRunCount(count);
    std::vector<std::string> parts(runs);
    forEachRun(
        runs,
        [&](size_t run) {
            std::string& part = parts[run];
            const size_t from = runStart(run, runs, count);
            const size_t to = runStart(run + 1, runs, count);
            for (size_t n = from; n < to; ++n) {
                if (n > from)
                    part.push_back(',');
                part += itemToCacheJson(items[qsizetype(n)]).dump();
            }
        },
        &chunkPool());
    const std::string head = "{\"allItems\":[";
    std::string tail = "],\"tags\":" + tagsJson(tags).dump() + "}";
    size_t total = head.size() + tail.size() + (parts.empty() ? 0 : parts.size() - 1);
    for (const std::string& part : parts)
        total += part.size();
    QByteArray out;
    out.reserve(qsizetype(total));
    out.append(head.data(), qsizetype(head.size()));
    for (size_t s = 0; s < parts.size(); ++s) {
        if (s > 0)
            out.append(',');
        out.append(parts[s].data(), qsizetype(parts[s].size()));
        wipeString(parts[s]);
    }
    out.append(tail.data(), qsizetype(tail.size()));
    wipeString(tail);
    return out;
}

QByteArray tagsCacheBytes(const QList<TagRecord>& tags)
{
    const std::string text = tagsJson(tags).dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

DataCacheContent readDataCacheText(QByteArrayView bytes)
{
    const char* text = bytes.data();
    const DataLayout layout = scanDataCache(text, size_t(bytes.size()));
    DataCacheContent out;
    if (layout.items) {
        const std::vector<Span> elements = arrayElements(text, *layout.items);
        const size_t count = elements.size();
        const size_t runs = parallelRunCount(count);
        std::vector<QList<ItemRecord>> parts(runs);
        forEachRun(
            runs,
            [&](size_t run) {
                const size_t from = runStart(run, runs, count);
                const size_t to = runStart(run + 1, runs, count);
                QHash<QString, QString> pool;
                try {
                    parts[run].reserve(qsizetype(to - from));
                    for (size_t n = from; n < to; ++n) {
                        ItemRecord item = itemFromCacheJson(parseSpan(text, elements[n]));
                        shareTexts(item, pool);
                        parts[run].append(std::move(item));
                    }
                } catch (const std::exception& e) {
                    throw JsonTypeError(errorText(e));
                }
            },
            &chunkPool());
        out.items.reserve(qsizetype(count));
        for (QList<ItemRecord>& part : parts) {
            for (ItemRecord& item : part)
                out.items.append(std::move(item));
            part = {};
        }
    }
    if (layout.tags) {
        try {
            const Json tags = parseSpan(text, *layout.tags);
            if (!tags.is_array())
                throw JsonTypeError(QStringLiteral("本地缓存的 \"tags\" 应为数组，而是 ") + jsonKindName(tags));
            out.tags.reserve(qsizetype(tags.size()));
            for (const Json& element : tags)
                out.tags.append(tagFromJson(element));
        } catch (const std::exception& e) {
            out.tags.clear();
            out.tagsError = errorText(e);
        }
    }
    return out;
}

QList<TagRecord> readTagsCacheText(QByteArrayView bytes)
{
    const Json json = parseSpan(bytes.data(), Span{0, size_t(bytes.size())});
    if (!json.is_array())
        throw JsonTypeError(QStringLiteral("标签缓存应为 JSON 数组，而是 ") + jsonKindName(json));
    QList<TagRecord> tags;
    tags.reserve(qsizetype(json.size()));
    for (const Json& tag : json)
        tags.append(tagFromJson(tag));
    return tags;
}

void shareConstantTexts(QList<ItemRecord>& items)
{
    // A pool per run: each text is then held once per run rather than once in all, which
    // is still a handful of copies.
    const size_t count = size_t(items.size());
    ItemRecord* records = items.data();
    const size_t runs = parallelRunCount(count);
    forEachRun(runs, [&](size_t run) {
        QHash<QString, QString> pool;
        for (size_t i = runStart(run, runs, count); i < runStart(run + 1, runs, count); ++i)
            shareTexts(records[i], pool);
    });
}

ItemCaches::ItemCaches(std::function<std::shared_ptr<SecureStore>()> store) : store_(std::move(store)) {}

QCoro::Task<void> ItemCaches::saveData(qint64 vaultId, std::shared_ptr<VaultKeyService> key, QList<ItemRecord> items,
                                       QList<TagRecord> tags)
{
    const QString done = QStringLiteral("保存本地缓存成功：") + QString::number(items.size())
                         + QStringLiteral(" 个项目，") + QString::number(tags.size()) + QStringLiteral(" 个标签");
    return writeCache(
        store_(), vaultId, ItemCacheKind::data, std::move(key),
        [items = std::move(items), tags = std::move(tags)] { return dataCacheBytes(items, tags); }, done);
}

QCoro::Task<void> ItemCaches::saveTags(qint64 vaultId, std::shared_ptr<VaultKeyService> key, QList<TagRecord> tags)
{
    const QString done = QStringLiteral("保存标签缓存成功：") + QString::number(tags.size()) + QStringLiteral(" 个");
    return writeCache(
        store_(), vaultId, ItemCacheKind::tags, std::move(key),
        [tags = std::move(tags)] { return tagsCacheBytes(tags); }, done);
}

QCoro::Task<std::optional<DataCacheContent>> ItemCaches::loadData(qint64 vaultId, std::shared_ptr<VaultKeyService> key,
                                                                  std::function<bool()> stillWanted)
{
    return loadCache<DataCacheContent>(
        store_(), vaultId, ItemCacheKind::data, std::move(key), std::move(stillWanted),
        [](const QByteArray& text) { return readDataCacheText(text); }, QStringLiteral("读取本地缓存失败: "));
}

QCoro::Task<std::optional<QList<TagRecord>>> ItemCaches::loadTags(qint64 vaultId, std::shared_ptr<VaultKeyService> key,
                                                                  std::function<bool()> stillWanted)
{
    return loadCache<QList<TagRecord>>(
        store_(), vaultId, ItemCacheKind::tags, std::move(key), std::move(stillWanted),
        [](const QByteArray& text) { return readTagsCacheText(text); }, QStringLiteral("读取标签缓存失败: "));
}

QCoro::Task<void> removeItemCaches(std::optional<qint64> vaultId)
{
    QFuture<bool> removing = QtConcurrent::run([vaultId] {
        Removals& r = removals();
        QMutexLocker lock(&r.mutex);
        if (vaultId)
            ++r.vault[*vaultId];
        else
            ++r.all;
        QDir folder(vaultId ? itemCacheFolder(*vaultId) : itemCacheRoot());
        return !folder.exists() || folder.removeRecursively();
    });
    const bool removed = co_await removing;
    if (!removed)
        logError(QStringLiteral("删除本地缓存文件失败: ") + (vaultId ? itemCacheFolder(*vaultId) : itemCacheRoot()));
}

QCoro::Task<void> removeLegacyItemCacheEntries(std::shared_ptr<SecureStore> store, QList<qint64> vaultIds)
{
    for (const qint64 vaultId : std::as_const(vaultIds)) {
        for (const ItemCacheKind kind : {ItemCacheKind::data, ItemCacheKind::tags}) {
            const StoreStatus gone = co_await store->remove(legacyKey(vaultId, kind));
            if (!gone)
                logError(QStringLiteral("删除旧的缓存条目失败: ") + gone.error());
        }
    }
}

int pendingItemCacheWrites() { return pendingWrites(); }

void trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace tamsora
