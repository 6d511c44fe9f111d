// The item list's conversions at the size a large vault reaches: 10,000 reply items of five
// fields each turned into local records, the local records written as the cache's JSON text
// and read back, and (on a smaller list, since each value costs one RSA operation) the
// opening of the field values on one thread.

#include "api/ApiJsonSerializers.h"
#include "api/records/Records.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/items/ItemConversions.h"
#include "core/items/ItemRecord.h"

#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <string>

using namespace tamsora;
using Json = nlohmann::ordered_json;

namespace {

// A file that can't be opened gives an empty string, not an error, so the caller has to check what
// it makes of the text, as BM_OpenItemListFields does with both keys.
QString fixture(const char* name)
{
    // The source directory is compiled in, so the working directory doesn't matter, but the source
    // tree has to stay where it was at build time.
    QFile f(QStringLiteral(TAMSORA_SOURCE_DIR "/tests/core/fixtures/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// `count` reply items; each field value is `value(item, field)`.
template <class Value>
std::vector<PasswordItemOut> replyItems(int count, Value&& value)
{
    std::vector<PasswordItemOut> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Json fields = Json::array();
        // Five is also the stride of the field ids, which keeps them unique across items: i = 2, f
        // = 3 gives id 14 under item_id 3. The same 5 is written out in openedItems and
        // BM_OpenItemListFields, so a new field count must change there too.
        for (int f = 0; f < 5; ++f)
            fields.push_back({{"field_name", f == 0 ? "用户名" : "field " + std::to_string(f)},
                              {"field_type", f == 0   ? "USERNAME"
                                             : f == 1 ? "PASSWORD"
                                                      : "STRING"},
                              {"field_value", value(i, f)},
                              {"id", i * 5 + f + 1},
                              {"item_id", i + 1},
                              {"is_encrypted", f == 1},
                              {"sort_order", f}});
        const Json item = {{"id", i + 1},
                           {"vault_id", 7},
                           {"name", "邮箱账户 " + std::to_string(i)},
                           {"item_type", "LOGIN"},
                           {"icon", "https://example.org/icon.png"},
                           {"favorite", i % 7 == 0},
                           {"archive", false},
                           {"remark", i % 3 == 0 ? "备注" : ""},
                           {"fields", fields},
                           {"tags", Json::array({{{"id", 1}, {"name", "工作"}, {"color", "#ff8800"}}})},
                           {"created_at", 1700000000 + i},
                           {"updated_at", 1700000500 + i}};
        // Going through the API's own deserializer gives the benchmarks the record type that a
        // reply is read into, not one filled in by hand.
        out.push_back(ApiJsonSerializers::instance().deserialize<PasswordItemOut>(item));
    }
    return out;
}

const QList<OpenedItem>& openedItems()
{
    // Built on the first call and then shared; callers make that call before their timed loop, so
    // the cost stays out of the figures.
    static const QList<OpenedItem> items = [] {
        QList<OpenedItem> out;
        // The temporary vector lives until the loop ends, so its items can be moved out instead of
        // copied.
        for (PasswordItemOut& item : replyItems(10000, [](int i, int f) {
                 // Plain text, since nothing is opened on this path: field 1 gets 61 to 64
                 // characters, and i = 2, f = 3 gives "user13".
                 return f == 1 ? std::string(60, 'S') + std::to_string(i) : "user" + std::to_string(i * 5 + f);
             }))
            out.append(OpenedItem{std::move(item), {}});
        return out;
    }();
    return items;
}

const QList<ItemRecord>& localItems()
{
    static const QList<ItemRecord> items = *toItemRecordList(openedItems());
    return items;
}

void BM_ToItemRecordList(benchmark::State& state)
{
    // Wrapped in the optional once, ahead of the loop, so that only the conversion is timed.
    const std::optional<QList<OpenedItem>> items = openedItems();
    for (auto _ : state) {
        auto records = toItemRecordList(items);
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * items->size());
}
BENCHMARK(BM_ToItemRecordList)->Unit(benchmark::kMillisecond);

void BM_ItemsToCacheText(benchmark::State& state)
{
    const QList<ItemRecord>& items = localItems();
    for (auto _ : state) {
        // Building the JSON tree is inside the loop on purpose: the time covers both the tree and
        // its dump.
        const Json json = items;
        std::string text = json.dump();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(BM_ItemsToCacheText)->Unit(benchmark::kMillisecond);

void BM_ItemsFromCacheText(benchmark::State& state)
{
    // Written once outside the loop; the rounds time the parse and the mapping back to records.
    const std::string text = Json(localItems()).dump();
    for (auto _ : state) {
        const Json json = Json::parse(text);
        QList<ItemRecord> items;
        items.reserve(qsizetype(json.size()));
        for (const Json& item : json)
            items.append(itemFromJson(item));
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(state.iterations() * localItems().size());
}
BENCHMARK(BM_ItemsFromCacheText)->Unit(benchmark::kMillisecond);

// One thread; the service calls spread a list over all cores.
void BM_OpenItemListFields(benchmark::State& state)
{
    const auto privateKey = RsaKey::fromPrivatePem(fixture("client_private.pem"));
    const auto publicKey = RsaKey::fromPublicPem(fixture("client_public.pem"));
    if (!privateKey || !publicKey) {
        // Leaving here also protects the sealing below, which dereferences the public key.
        state.SkipWithError("no fixture key pair");
        return;
    }
    // Sealing uses the public key and happens before timing starts; each round then opens the same
    // envelopes with the private key.
    const auto items = replyItems(int(state.range(0)), [&](int i, int f) {
        return sealEnvelope(QStringLiteral("value %1").arg(i * 5 + f), *publicKey).toStdString();
    });
    for (auto _ : state) {
        auto opened = openItemListFields(items, privateKey);
        benchmark::DoNotOptimize(opened);
    }
    // Counts field values, not items as above: 100 items make 500 per round.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 5);
}
BENCHMARK(BM_OpenItemListFields)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
