// The whole import of 10,000 records into a vault on the local stand-in service over
// loopback: each record sealed, created and read back one after the other, then the lists
// refreshed, as the import flow does. Measured beside the time: the longest stall of the
// event loop while it runs (the longest gap between two ticks of a 2 ms timer), which must
// stay under 50 ms so the window keeps drawing. One run; on a busy machine run it again.
//
// Needs the built stand-in service (its path is compiled in).

#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "platform/Log.h"
#include "transfer/flow/ImportRun.h"

#include "StandinAccount.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>

using namespace tamsora;

namespace {

const QString kMaster = QStringLiteral("Import#Bench3");
// 10,000 unless TAMSORA_IMPORT_BENCH_RECORDS says otherwise (for a quicker look).
int recordCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TAMSORA_IMPORT_BENCH_RECORDS", &ok);
    return ok && n > 0 ? n : 10000;
}

// The stand-in with one account and its vault open, with the item list state in the context.
struct ImportSetup : bench::StandinAccount {
    std::unique_ptr<ItemListState> items;

    ImportSetup()
        : StandinAccount(QStringLiteral("{import-bench}"), QStringLiteral("13600000002"), QStringLiteral("导入基准"),
                         kMaster)
    {
        if (!error.isEmpty())
            return;
        items = std::make_unique<ItemListState>(platform.secureStore, std::nullopt);
        context.setItemListState(items.get());
        if (!QCoro::waitFor(vaults->vaultLogin(vault, kMaster, false)))
            error = QStringLiteral("vault login failed");
    }
};

ImportSetup& setup()
{
    static ImportSetup* s = new ImportSetup;
    return *s;
}

// Records as an importer gives them: a login with a user name, a password, an address and a
// tag out of twenty, every fiftieth a favourite.
std::vector<ItemRecord> records(qint64 vaultId, int count)
{
    std::vector<ItemRecord> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ItemRecord r;
        r.vaultId = vaultId;
        r.name = QStringLiteral("网站 %1").arg(i);
        r.itemType = QStringLiteral("LOGIN");
        r.isFavorite = i % 50 == 0 ? 1 : 0;
        const auto field = [&](const char* type, const QString& name, const QString& value, qint64 encrypted,
                               qint64 order) {
            FieldRecord f;
            f.vaultId = vaultId;
            f.fieldType = QString::fromLatin1(type);
            f.fieldName = name;
            f.fieldValue = value;
            f.isEncrypted = encrypted;
            f.sortOrder = order;
            r.fields << f;
        };
        field("USERNAME", QStringLiteral("用户名"), QStringLiteral("user%1@example.com").arg(i), 0, 0);
        field("PASSWORD", QStringLiteral("密码"), QStringLiteral("Pw-%1-xyz!").arg(i), 1, 1);
        field("URL", QStringLiteral("网址"), QStringLiteral("https://site%1.example").arg(i), 0, 2);
        TagRecord tag;
        tag.vaultId = vaultId;
        tag.name = QStringLiteral("分组 %1").arg(i % 20);
        tag.color = QStringLiteral("#42A5F5");
        r.tags << tag;
        out.push_back(std::move(r));
    }
    return out;
}

void BM_ImportTenThousand(benchmark::State& state)
{
    ImportSetup& s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    const qint64 vaultId = currentVault() ? currentVault()->id : 0;
    const int count = recordCount();
    // The longest gap in the item loop and in the refresh after it.
    qint64 loopGapMs = 0;
    qint64 refreshGapMs = 0;
    qint64* longestGapMs = &loopGapMs;
    ImportCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ItemRecord> batch = records(vaultId, count);
        state.ResumeTiming();

        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { *longestGapMs = std::max(*longestGapMs, sinceTick.restart()); });
        ticker.start(2);
        auto run = [&]() -> QCoro::Task<void> {
            ImportRunOptions options;
            auto importing = importRecords(*s.items, std::move(batch), options);
            counts = co_await std::move(importing);
            longestGapMs = &refreshGapMs;
            auto refreshing = s.items->refreshItems(false);
            co_await std::move(refreshing);
        };
        QCoro::waitFor(run());
        ticker.stop();
    }
    state.counters["created"] = counts.created;
    state.counters["failed"] = counts.failed;
    state.counters["loop_stall_ms"] = double(loopGapMs);
    state.counters["refresh_stall_ms"] = double(refreshGapMs);
    state.counters["records_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
    if (counts.failed > 0)
        state.SkipWithError("some records failed");
}
BENCHMARK(BM_ImportTenThousand)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    appLogger().setEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
