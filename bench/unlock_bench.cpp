// A whole vault unlock beside one bare Argon2id derivation with the vault's parameters: the
// offline check of the master password, the SRP-6a login with the local stand-in service on
// loopback (sealed values both ways, its server side included), publishing the open vault
// and storing the sealed session id. The unlock derives the vault key once, so it should
// cost little more than the derivation itself; the ratio of the two medians is printed at
// the end. On a busy machine run it more than once.
//
// Needs the built stand-in service (its path is compiled in).

#include "core/crypto/Argon2id.h"
#include "core/crypto/Base64.h"
#include "core/state/VaultLock.h"
#include "platform/Log.h"

#include "StandinAccount.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

using namespace tamsora;

namespace {

const QString kMaster = QStringLiteral("Vault#Pass9");

// The stand-in with one account and one closed vault, made once for the program.
using UnlockSetup = bench::StandinAccount;

UnlockSetup& setup()
{
    static UnlockSetup* s = new UnlockSetup(QStringLiteral("{bench-machine}"), QStringLiteral("13600000001"),
                                            QStringLiteral("基准"), kMaster);
    return *s;
}

void BM_FullUnlock(benchmark::State& state)
{
    UnlockSetup& s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        lockVault(&s.context);
        // No stored session: the unlock runs the SRP login with the service.
        s.platform.secureStore->clear();
        state.ResumeTiming();
        const VaultLoginResult result = QCoro::waitFor(s.vaults->vaultLoginResult(s.vault, kMaster));
        if (result != VaultLoginResult::opened) {
            state.SkipWithError("the unlock failed");
            return;
        }
    }
}
BENCHMARK(BM_FullUnlock)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(5);

void BM_BareArgon2id(benchmark::State& state)
{
    UnlockSetup& s = setup();
    const QByteArray password = kMaster.toUtf8();
    const QByteArray salt = decodeBase64Strict(s.vault.salt).value_or(QByteArray(32, 'x'));
    for (auto _ : state)
        benchmark::DoNotOptimize(argon2idDerive(password, salt, kVaultKeyParams));
}
BENCHMARK(BM_BareArgon2id)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(5);

// The console output, and the ratio of the two medians over the repetitions at the end (the
// median, so that a burst of load on the machine during one repetition does not decide it).
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(bool color) : ConsoleReporter(color ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianMs[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medianMs;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    appLogger().setEnabled(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(isatty(fileno(stdout)) != 0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto unlock = reporter.medianMs.find("BM_FullUnlock");
    const auto argon = reporter.medianMs.find("BM_BareArgon2id");
    if (unlock != reporter.medianMs.end() && argon != reporter.medianMs.end() && argon->second > 0)
        std::printf("full unlock / bare Argon2id (medians) = %.3f (goal <= 1.15)\n", unlock->second / argon->second);
    benchmark::Shutdown();
    return 0;
}
