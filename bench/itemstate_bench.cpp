// The item list state on a vault of 10,000 items with five fields each:
// - showing the vault from its cache file and writing that file, at 10,000 and 100,000
//   items, beside a bare AES-GCM open and JSON parse of the same bytes on one thread, with
//   the longest event-loop stall and the resident memory after each opening;
// - a whole unlock (cache, silent refresh, cache written) at 10,000 and 100,000 items and its
//   longest event-loop stall;
// - a refresh that finds nothing changed, beside the first one;
// - fetching the item list from a loopback server with every field value wrapped for the
//   client, opened on the worker pool and converted into local records, beside the bare
//   RSA-2048 private decrypt rate of one core and of all cores (the same reply with empty
//   values shows the part that is not RSA);
// - the visible list for a two-letter pinyin query, beside a plain substring scan of the
//   same names (and of every text the search looks at: names, notes, plain values).
// Work runs on worker threads, so the times are wall-clock times.

#include "BenchMemory.h"
#include "api/ApiClient.h"
#include "core/crypto/AesGcm.h"
#include "core/crypto/Base64.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "fakes/FakeSecureStore.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"

#include "../tests/api/TestHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <string>

using namespace tamsora;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kItems = 10000;
constexpr int kFields = 5;

template <typename T>
T wait(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

QString fixture(const char* name)
{
    QFile f(QStringLiteral(TAMSORA_SOURCE_DIR "/tests/core/fixtures/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct BenchVault {
    std::shared_ptr<VaultKeyService> key;
    VaultRecord record;
    QByteArray rawKey;
};

const BenchVault& benchVault()
{
    static const BenchVault vault = [] {
        BenchVault v;
        v.key = std::make_shared<VaultKeyService>(QStringLiteral("Bench-密码-1!"),
                                                  QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="));
        v.rawKey = wait(v.key->deriveVaultKey());
        v.record.id = 7;
        v.record.name = QStringLiteral("基准");
        v.record.salt = v.key->saltText();
        return v;
    }();
    return vault;
}

void openBenchVault() { OpenVault::set(benchVault().key, benchVault().record, QStringLiteral("bench-session")); }

// Titles of two to six common characters, some with a Latin word in front.
QString titleFor(std::mt19937& random)
{
    static const QString common = QStringLiteral("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成"
                                                 "会可主发年动同工也能下过子说产种面而方后多定"
                                                 "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都"
                                                 "两体制机当使点从业本去把性好应开它合还因由其"
                                                 "些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原"
                                                 "又么利比或但质气第向道命此变条只没结解问意建"
                                                 "月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品"
                                                 "式活设及管特件长求老头基资边流路级少图山统接"
                                                 "知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据"
                                                 "处队南给色光门即保治北造百规热领七海口东导器"
                                                 "银邮箱密码账户网站服务器钱包护照驾驶");
    static const QString latin[] = {QStringLiteral("QQ"), QStringLiteral("iPhone "), QStringLiteral("Apple "),
                                    QStringLiteral("GitHub "), QStringLiteral("VPN-")};
    std::uniform_int_distribution<qsizetype> pick(0, common.size() - 1);
    std::uniform_int_distribution<int> length(2, 6);
    std::uniform_int_distribution<int> percent(0, 99);
    QString name;
    if (percent(random) < 10)
        name = latin[percent(random) % 5];
    for (int n = length(random); n > 0; --n)
        name += common[pick(random)];
    return name;
}

QList<TagRecord> benchTags()
{
    QList<TagRecord> tags;
    for (int t = 1; t <= 3; ++t)
        tags.append(TagRecord{.id = t,
                              .vaultId = 7,
                              .name = QStringLiteral("标签%1").arg(t),
                              .color = QStringLiteral("#ff8800"),
                              .itemCount = std::nullopt,
                              .createdAt = 0,
                              .updatedAt = 0});
    return tags;
}

// The local records of the vault: a plain user name, URL and note, a password and a
// one-time-code secret sealed under the vault key.
const QList<ItemRecord>& benchItems(int count = kItems)
{
    static std::map<int, QList<ItemRecord>> made;
    QList<ItemRecord>& items = made[count];
    if (items.isEmpty())
        items = [count] {
            const BenchVault& v = benchVault();
            const QList<TagRecord> tags = benchTags();
            std::mt19937 random(20240601);
            QList<ItemRecord> out;
            out.reserve(count);
            for (int i = 0; i < count; ++i) {
                const auto field = [&](int f, const char* type, QString value, qint64 sealed) {
                    return FieldRecord{.id = i * kFields + f + 1,
                                       .vaultId = 7,
                                       .itemId = i + 1,
                                       .fieldName = QString::fromLatin1(type).toLower(),
                                       .fieldType = QString::fromLatin1(type),
                                       .fieldValue = std::move(value),
                                       .isEncrypted = sealed,
                                       .sortOrder = f,
                                       .createdAt = 1700000000 + i,
                                       .updatedAt = 1700000500 + i};
                };
                ItemRecord item{.id = i + 1,
                                .vaultId = 7,
                                .name = titleFor(random),
                                .subName = {},
                                .itemType = QStringLiteral("LOGIN"),
                                .icon = QStringLiteral("https://example.org/icon.png"),
                                .isFavorite = i % 7 == 0 ? 1 : 0,
                                .archived = i % 50 == 0 ? 1 : 0,
                                .remark = i % 3 == 0 ? QStringLiteral("家里路由器的管理员账号") : QString(),
                                .createdAt = 1700000000 + i,
                                .updatedAt = 1700000500 + i,
                                .fields = {},
                                .tags = {tags[i % 3]}};
                item.subName = QStringLiteral("user%1@example.com").arg(i);
                item.fields = {
                    field(0, "USERNAME", item.subName, 0),
                    field(1, "PASSWORD", wait(v.key->encryptText(QStringLiteral("Pa55-%1-word!").arg(i))), 1),
                    field(2, "URL", QStringLiteral("https://login.example.com/%1").arg(i), 0),
                    field(3, "NOTES", QStringLiteral("第 %1 个账号的备注").arg(i), 0),
                    field(4, "TOTP", wait(v.key->encryptText(QStringLiteral("JBSWY3DPEHPK3PXP%1").arg(i))), 1),
                };
                out.append(std::move(item));
            }
            return out;
        }();
    return items;
}

// The longest time the event loop went without running a zero-time timer while `work` ran.
template <typename Work>
double longestStallMs(Work work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    work();
    tick.stop();
    return double(longest) / 1e6;
}

// The cache file of `count` items, written once through the state as an unlock leaves it.
void writeBenchCache(int count)
{
    static QSet<int> written;
    if (written.contains(count))
        return;
    openBenchVault();
    ItemListState items(nullptr, std::nullopt);
    for (const ItemRecord& item : benchItems(count))
        items.addItem(item);
    wait(items.saveDataCache());
    written.insert(count);
}

void BM_OpenVaultFromCacheFile(benchmark::State& state)
{
    const int count = int(state.range(0));
    writeBenchCache(count);
    openBenchVault();
    std::optional<ItemListState> items;
    std::vector<double> resident;
    double stall = 0;
    for (auto _ : state) {
        // Letting go of the last run's records is not part of opening the vault.
        state.PauseTiming();
        items.reset();
        trimHeap();
        items.emplace(nullptr, std::nullopt);
        state.ResumeTiming();
        stall = std::max(stall, longestStallMs([&] { wait(items->loadDataCache()); }));
        if (items->items().size() != count) {
            state.SkipWithError("the cache did not load");
            break;
        }
        state.PauseTiming();
        resident.push_back(bench::residentMiB());
        state.ResumeTiming();
    }
    OpenVault::clear();
    state.counters["MiB"] = double(QFileInfo(itemCacheFile(7, ItemCacheKind::data)).size()) / (1 << 20);
    state.counters["stall_ms"] = stall;
    if (!resident.empty()) {
        state.counters["rss_first_MiB"] = resident.front();
        state.counters["rss_last_MiB"] = resident.back();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OpenVaultFromCacheFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same plain bytes as one AES-GCM blob under the same kind of key, opened and parsed into
// one JSON tree on one thread: the least an opening has to do.
void BM_BareGcmOpenAndJsonParse(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QByteArray plain = dataCacheBytes(benchItems(count), benchTags());
    const QByteArray& key = benchVault().rawKey;
    const QByteArray nonce(kGcmNonceSize, '\1');
    const GcmSealed sealed = gcmEncrypt(plain, nonce, key);
    for (auto _ : state) {
        const QByteArray opened = gcmDecrypt(sealed.ciphertext, nonce, sealed.tag, key);
        const Json json = Json::parse(opened.cbegin(), opened.cend());
        benchmark::DoNotOptimize(json);
    }
    state.counters["MiB"] = double(plain.size()) / (1 << 20);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BareGcmOpenAndJsonParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing the cache of a held vault (building the text, sealing, the file), and the
// longest event-loop stall while it runs.
void BM_SaveCacheFile(benchmark::State& state)
{
    const int count = int(state.range(0));
    openBenchVault();
    ItemListState items(nullptr, std::nullopt);
    for (const ItemRecord& item : benchItems(count))
        items.addItem(item);
    double stall = 0;
    for (auto _ : state)
        stall = std::max(stall, longestStallMs([&] { wait(items.saveDataCache()); }));
    OpenVault::clear();
    state.counters["stall_ms"] = stall;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SaveCacheFile)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A loopback server answering every call with `body` from a thread of its own, so that
// writing a large reply is not counted as the client's work on the event loop.
class ThreadedServer {
public:
    explicit ThreadedServer(QByteArray body) : body_(std::move(body))
    {
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                server_ = std::make_unique<test::TestHttpServer>();
                server_->handler = [this](const test::SeenRequest&) { return test::Answer::json(body_); };
                origin_ = server_->origin();
            },
            Qt::BlockingQueuedConnection);
    }

    ~ThreadedServer()
    {
        QThread* home = QCoreApplication::instance()->thread();
        QMetaObject::invokeMethod(
            &context_,
            [this, home] {
                server_.reset();
                context_.moveToThread(home);
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    ThreadedServer(const ThreadedServer&) = delete;
    ThreadedServer& operator=(const ThreadedServer&) = delete;

    QString origin() const { return origin_; }
    qsizetype bodySize() const { return body_.size(); }

private:
    QByteArray body_;
    QThread thread_;
    QObject context_;
    std::unique_ptr<test::TestHttpServer> server_;
    QString origin_;
};

// A list reply of the vault's `count` items with every field value wrapped for the client
// (or left empty).
QByteArray listReply(bool wrapped, int count = kItems)
{
    const auto publicKey = RsaKey::fromPublicPem(fixture("client_public.pem"));
    Json data = Json::array();
    const QList<ItemRecord>& items = benchItems(count);
    // Wrapping is the slow part of the set-up: spread over the cores.
    QList<QList<QString>> values = QtConcurrent::blockingMapped(items, [&](const ItemRecord& item) {
        QList<QString> out;
        for (const FieldRecord& f : item.fields)
            out.append(wrapped ? sealEnvelope(f.fieldValue, *publicKey) : QString());
        return out;
    });
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ItemRecord& item = items[i];
        Json fields = Json::array();
        for (qsizetype f = 0; f < item.fields.size(); ++f) {
            const FieldRecord& field = item.fields[f];
            fields.push_back({{"field_name", field.fieldName.toStdString()},
                              {"field_type", field.fieldType.toStdString()},
                              {"field_value", values[i][f].toStdString()},
                              {"id", *field.id},
                              {"item_id", field.itemId},
                              {"is_encrypted", field.isEncrypted == 1},
                              {"sort_order", field.sortOrder}});
        }
        data.push_back({{"id", *item.id},
                        {"vault_id", item.vaultId},
                        {"name", item.name.toStdString()},
                        {"item_type", item.itemType.toStdString()},
                        {"icon", item.icon.toStdString()},
                        {"favorite", item.isFavorite == 1},
                        {"archive", item.archived == 1},
                        {"remark", item.remark.toStdString()},
                        {"fields", std::move(fields)},
                        {"tags", Json::array({{{"id", *item.tags[0].id},
                                               {"name", item.tags[0].name.toStdString()},
                                               {"color", "#ff8800"}}})},
                        {"created_at", item.createdAt},
                        {"updated_at", item.updatedAt}});
    }
    const Json reply = {{"code", 0}, {"message", "ok"}, {"data", std::move(data)}};
    return QByteArray::fromStdString(reply.dump());
}

// `held`: the state already holds the opened items, as on every refresh after the first.
void fetchItems(benchmark::State& state, bool wrapped, bool held = false)
{
    const QString privatePem = fixture("client_private.pem");
    if (privatePem.isEmpty() || !RsaKey::fromPublicPem(fixture("client_public.pem"))) {
        state.SkipWithError("no fixture key pair");
        return;
    }
    setAppConfig(AppConfig(Json{{"clientPrivateKeyPem", privatePem.toStdString()}}));
    const ThreadedServer server(listReply(wrapped));
    ApiBaseOptions options;
    options.baseUrl = server.origin();
    options.receiveTimeout = std::chrono::seconds(120);
    ItemListState items(nullptr, ApiClient({}, options));
    openBenchVault();
    if (held) {
        for (const ItemRecord& item : wait(items.fetchItems()).value_or(QList<ItemRecord>()))
            items.addItem(item);
    }
    for (auto _ : state) {
        const std::optional<QList<ItemRecord>> fetched = wait(items.fetchItems());
        if (!fetched || fetched->size() != kItems) {
            state.SkipWithError("the list did not arrive");
            break;
        }
        if (wrapped && (*fetched)[kItems - 1].fields[1].fieldValue != benchItems()[kItems - 1].fields[1].fieldValue) {
            state.SkipWithError("a value did not open");
            break;
        }
    }
    OpenVault::clear();
    state.counters["MiB"] = double(server.bodySize()) / (1 << 20);
    state.counters["values/s"] =
        benchmark::Counter(double(state.iterations()) * kItems * kFields, benchmark::Counter::kIsRate);
}

void BM_FetchItemListWrapped(benchmark::State& state) { fetchItems(state, true); }
BENCHMARK(BM_FetchItemListWrapped)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FetchItemListWrappedNothingChanged(benchmark::State& state) { fetchItems(state, true, true); }
BENCHMARK(BM_FetchItemListWrappedNothingChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A whole unlock as the list page runs it: the cache, a silent refresh that finds nothing
// changed, the cache written again; the longest event-loop stall on the way. The loopback
// server has a thread of its own: only the client's work on the event loop is timed.
void BM_UnlockStall(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString privatePem = fixture("client_private.pem");
    if (privatePem.isEmpty()) {
        state.SkipWithError("no fixture key pair");
        return;
    }
    setAppConfig(AppConfig(Json{{"clientPrivateKeyPem", privatePem.toStdString()}}));
    writeBenchCache(count);
    const ThreadedServer server(listReply(true, count));
    ApiBaseOptions options;
    options.baseUrl = server.origin();
    options.receiveTimeout = std::chrono::seconds(300);
    openBenchVault();
    double stall = 0;
    for (auto _ : state) {
        ItemListState items(nullptr, ApiClient({}, options));
        stall = std::max(stall, longestStallMs([&] {
                             wait(items.loadDataCache());
                             wait(items.refreshItems(true));
                             while (pendingItemCacheWrites() > 0)
                                 QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
                         }));
        if (items.items().size() != count) {
            state.SkipWithError("the vault did not load");
            break;
        }
    }
    OpenVault::clear();
    state.counters["stall_ms"] = stall;
    state.counters["MiB"] = double(server.bodySize()) / (1 << 20);
}
BENCHMARK(BM_UnlockStall)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FetchItemListEmptyValues(benchmark::State& state) { fetchItems(state, false); }
BENCHMARK(BM_FetchItemListEmptyValues)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bare RSA-2048 PKCS#1 v1.5 private decrypts of one key block, on `threads` threads at once.
void rsaDecrypts(benchmark::State& state, int threads)
{
    const auto privateKey = RsaKey::fromPrivatePem(fixture("client_private.pem"));
    const auto publicKey = RsaKey::fromPublicPem(fixture("client_public.pem"));
    if (!privateKey || !publicKey) {
        state.SkipWithError("no fixture key pair");
        return;
    }
    QString error;
    const auto envelope = HybridEnvelope::fromText(sealEnvelope(QStringLiteral("x"), *publicKey), &error);
    const QByteArray block = envelope->keyBlock;
    constexpr int kPerThread = 200;
    const auto decryptMany = [&](int) {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(privateKey->get(), nullptr);
        EVP_PKEY_decrypt_init(ctx);
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
        unsigned char out[256];
        for (int i = 0; i < kPerThread; ++i) {
            size_t len = sizeof out;
            EVP_PKEY_decrypt(ctx, out, &len, reinterpret_cast<const unsigned char*>(block.constData()),
                             size_t(block.size()));
        }
        EVP_PKEY_CTX_free(ctx);
    };
    QList<int> workers(threads);
    for (auto _ : state)
        QtConcurrent::blockingMap(workers, decryptMany);
    state.counters["decrypts/s"] =
        benchmark::Counter(double(state.iterations()) * threads * kPerThread, benchmark::Counter::kIsRate);
}

void BM_BareRsaPrivateDecryptOneCore(benchmark::State& state) { rsaDecrypts(state, 1); }
BENCHMARK(BM_BareRsaPrivateDecryptOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareRsaPrivateDecryptAllCores(benchmark::State& state) { rsaDecrypts(state, QThread::idealThreadCount()); }
BENCHMARK(BM_BareRsaPrivateDecryptAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

const QString kPinyinQuery = QStringLiteral("zg");

void BM_VisibleItemsPinyinQuery(benchmark::State& state)
{
    ItemListState items(nullptr, std::nullopt);
    for (const ItemRecord& item : benchItems())
        items.addItem(item);
    qsizetype shown = 0;
    bool other = false;
    for (auto _ : state) {
        // A query that does not narrow the last one: the whole list is searched each time.
        items.setSearchText((other = !other) ? QStringLiteral("zh") : kPinyinQuery);
        const QList<ItemRecord> visible = items.visibleItems();
        shown = visible.size();
        benchmark::DoNotOptimize(visible);
    }
    state.counters["shown"] = double(shown);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_VisibleItemsPinyinQuery)->Unit(benchmark::kMicrosecond);

// The same items without notes and fields: the name and its initials only.
void BM_VisibleItemsNamesOnly(benchmark::State& state)
{
    ItemListState items(nullptr, std::nullopt);
    for (ItemRecord item : benchItems()) {
        item.fields.clear();
        item.remark.clear();
        items.addItem(item);
    }
    bool other = false;
    for (auto _ : state) {
        items.setSearchText((other = !other) ? QStringLiteral("zh") : kPinyinQuery);
        const QList<ItemRecord> visible = items.visibleItems();
        benchmark::DoNotOptimize(visible);
    }
}
BENCHMARK(BM_VisibleItemsNamesOnly)->Unit(benchmark::kMicrosecond);

void BM_PlainNameScan(benchmark::State& state)
{
    const QList<ItemRecord>& items = benchItems();
    for (auto _ : state) {
        int hits = 0;
        for (const ItemRecord& item : items)
            hits += item.name.contains(kPinyinQuery) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainNameScan)->Unit(benchmark::kMicrosecond);

// The same plain scan over every text the search looks at: names, notes and plain values.
void BM_PlainScanOfSearchedTexts(benchmark::State& state)
{
    const QList<ItemRecord>& items = benchItems();
    for (auto _ : state) {
        int hits = 0;
        for (const ItemRecord& item : items) {
            bool hit = item.name.contains(kPinyinQuery) || item.remark.contains(kPinyinQuery);
            for (qsizetype f = 0; !hit && f < item.fields.size(); ++f)
                hit = item.fields[f].isEncrypted == 0 && item.fields[f].fieldValue.contains(kPinyinQuery);
            hits += hit ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainScanOfSearchedTexts)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // The cache files go to a data folder of this run.
    QTemporaryDir dataFolder;
    if (dataFolder.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder.path()));
    QCoreApplication app(argc, argv);
    appLogger().setWritesToStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
