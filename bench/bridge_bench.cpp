// The browser-extension bridge on a vault of 10,000 login items:
// - passwordItems requests per second through the running bridge on a loopback port, each a
//   whole round trip as the extension makes it (a sealed request, the bridge opening it,
//   finding the page's logins, sealing the reply, the extension opening it): two RSA-2048
//   private-key operations and two public-key ones per request;
// - beside it, in the same run, the RSA-2048 private-key rate of `openssl speed rsa2048`
//   (one core) and the same operation through EVP here. The request budget is half the
//   private-key rate; the goal is at least 0.6 of it.
// Everything runs on one thread (the event loop), so the rates are for one core.

#include "bridge/LocalBridgeServer.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/VaultKeyService.h"
#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "fakes/FakeSecureStore.h"
#include "platform/Log.h"

#include "ContextNavigator.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>

using namespace tamsora;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kItems = 10000;
const QByteArray kOrigin = "chrome-extension://benchbenchbench";

QString keyFile(const char* name)
{
    QFile f(QStringLiteral(TAMSORA_SOURCE_DIR "/tests/bridge/fixtures/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct BenchBridge {
    RsaKey bridgePublic = *RsaKey::fromPublicPem(keyFile("bridge_test_public.pem"));
    RsaKey extensionPrivate = *RsaKey::fromPrivatePem(keyFile("extension_test_private.pem"));
    std::shared_ptr<fakes::FakeSecureStore> store = std::make_shared<fakes::FakeSecureStore>();
    ItemListState items{store, std::nullopt};
    AppContext context;
    std::unique_ptr<LocalBridgeServer> server;
    QString token;

    BenchBridge()
    {
        appLogger().setEnabled(false);
        auto key = std::make_shared<VaultKeyService>(QStringLiteral("Bench-密码-1!"),
                                                     QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="));
        VaultRecord vault;
        vault.id = 7;
        vault.name = QStringLiteral("基准");
        vault.salt = key->saltText();
        const QString sealed = QCoro::waitFor(key->encryptText(QStringLiteral("Bench-password-1")));
        OpenVault::set(key, vault, QStringLiteral("bench-session"));
        // The first 20 items are accounts of one popular site; the rest are spread over 4,990
        // sites, two accounts each (the usual case of a page).
        for (int i = 0; i < kItems; ++i) {
            ItemRecord item;
            item.id = i + 1;
            item.vaultId = vault.id;
            item.name = QStringLiteral("站点 %1").arg(i);
            item.itemType = QStringLiteral("LOGIN");
            const auto field = [&](const char* type, QString value, qint64 sealedFlag, qint64 order) {
                FieldRecord f;
                f.id = qint64(i) * 10 + order;
                f.vaultId = vault.id;
                f.itemId = i + 1;
                f.fieldName = QString::fromLatin1(type).toLower();
                f.fieldType = QString::fromLatin1(type);
                f.fieldValue = std::move(value);
                f.isEncrypted = sealedFlag;
                f.sortOrder = order;
                return f;
            };
            item.fields = {field("USERNAME", QStringLiteral("user%1@example.com").arg(i), 0, 1),
                           field("PASSWORD", sealed, 1, 2),
                           field("URL",
                                 i < 20 ? QStringLiteral("https://login.popular.com/signin")
                                        : QStringLiteral("https://login.site%1.com/signin").arg(i % 4990),
                                 0, 3),
                           field("NOTE", QStringLiteral("备注 %1").arg(i), 0, 4),
                           field("EMAIL", QStringLiteral("mail%1@example.com").arg(i), 0, 5)};
            items.addItem(item);
        }
        context.setItemListState(&items);
        appNavigatorKey().mount(std::make_shared<test::ContextNavigator>(&context));

        store->setEntry(kPairedOriginsKey,
                        QStringLiteral("[\"") + QString::fromLatin1(kOrigin) + QStringLiteral("\"]"));
        BridgeOptions options;
        options.port = 0;
        options.bridgePrivateKey = RsaKey::fromPrivatePem(keyFile("bridge_test_private.pem"));
        options.extensionPublicKey = RsaKey::fromPublicPem(keyFile("extension_test_public.pem"));
        options.store = store;
        server = std::make_unique<LocalBridgeServer>(std::move(options));
        QCoro::waitFor(server->startBridgeServer());
        token = server->handlers().tokens().issue(vault);
    }

    QByteArray request(const std::string& page) const
    {
        const Json message = {{"id", "b"},
                              {"type", "passwordItemsRequest"},
                              {"data", {{"url", page}, {"token", token.toStdString()}}},
                              {"timestamp", 1}};
        const QByteArray body = sealEnvelope(QString::fromStdString(message.dump()), bridgePublic).toUtf8();
        return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + kOrigin
               + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
               + body;
    }

    // One round trip: the reply opened as the extension opens it (its JSON is read only when
    // `read`, since that is no part of the bridge). The number of items in the reply when
    // read, the length of the opened text otherwise; -1 when it failed.
    int roundTrip(const QByteArray& raw, bool read = false)
    {
        QTcpSocket socket;
        QByteArray received;
        bool closed = false;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        socket.write(raw);
        while (!closed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qsizetype end = received.indexOf("\r\n\r\n");
        QString error;
        const auto plain = tryOpenEnvelope(QString::fromUtf8(received.mid(end + 4)), extensionPrivate, &error);
        if (!plain) {
            if (qEnvironmentVariableIsSet("TAMSORA_BENCH_DEBUG"))
                qWarning("reply: %s", received.left(300).constData());
            return -1;
        }
        if (!read)
            return int(plain->size());
        const Json reply = Json::parse(plain->toStdString(), nullptr, false);
        if (qEnvironmentVariableIsSet("TAMSORA_BENCH_DEBUG"))
            qWarning("reply: %s", reply.dump().substr(0, 300).c_str());
        return reply.is_object() && reply["data"].contains("items") ? int(reply["data"]["items"].size()) : -1;
    }

    static BenchBridge& get()
    {
        static BenchBridge* bridge = new BenchBridge;
        return *bridge;
    }
};

// Argument: the logins the page has (2 for a usual page, 20 for the popular one).
void BM_PasswordItemsRequest(benchmark::State& state)
{
    BenchBridge& bridge = BenchBridge::get();
    const int logins = int(state.range(0));
    const std::string page = logins == 20 ? "https://www.popular.com/" : "https://www.site42.com/";
    // The extension seals each request anew; that part is its own and is done beforehand.
    QList<QByteArray> requests;
    for (int i = 0; i < 64; ++i)
        requests << bridge.request(page);
    if (bridge.roundTrip(requests[0], true) != logins) {
        state.SkipWithError("the bridge did not answer with the page's logins");
        return;
    }
    qsizetype next = 0;
    for (auto _ : state) {
        const int found = bridge.roundTrip(requests[next++ % requests.size()]);
        benchmark::DoNotOptimize(found);
    }
    state.counters["requests_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PasswordItemsRequest)->Arg(2)->Arg(20)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3);

// RSA-2048 PKCS#1 v1.5 private decrypt of one key block through EVP, as the bridge opens one.
void BM_RsaPrivateDecrypt(benchmark::State& state)
{
    BenchBridge& bridge = BenchBridge::get();
    const RsaKey priv = *RsaKey::fromPrivatePem(keyFile("bridge_test_private.pem"));
    const QString sealed = sealEnvelope(QStringLiteral("x"), bridge.bridgePublic);
    QString error;
    const auto envelope = HybridEnvelope::fromText(sealed, &error);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(priv.get(), nullptr);
    EVP_PKEY_decrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    unsigned char out[512];
    for (auto _ : state) {
        size_t outLen = sizeof out;
        EVP_PKEY_decrypt(ctx, out, &outLen, reinterpret_cast<const unsigned char*>(envelope->keyBlock.constData()),
                         size_t(envelope->keyBlock.size()));
        benchmark::DoNotOptimize(outLen);
    }
    EVP_PKEY_CTX_free(ctx);
    state.counters["private_ops_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RsaPrivateDecrypt)->Unit(benchmark::kMicrosecond)->UseRealTime();

// `openssl speed rsa2048` on one core, run once: its sign/s (the private-key rate) and half
// of it, the request budget for two private-key operations per request.
void BM_OpensslSpeedRsa2048(benchmark::State& state)
{
    double signPerSecond = 0;
    for (auto _ : state) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), {QStringLiteral("speed"), QStringLiteral("-seconds"),
                                                  QStringLiteral("3"), QStringLiteral("rsa2048")});
        openssl.waitForFinished(120000);
        const QString out = QString::fromUtf8(openssl.readAllStandardOutput());
        const QRegularExpression line(QStringLiteral("rsa\\s+2048 bits\\s+\\S+\\s+\\S+\\s+([0-9.]+)\\s+([0-9.]+)"));
        const auto match = line.match(out);
        if (!match.hasMatch()) {
            state.SkipWithError("openssl speed gave no rsa 2048 line");
            return;
        }
        signPerSecond = match.captured(1).toDouble();
    }
    state.counters["private_ops_per_s"] = signPerSecond;
    state.counters["request_budget_per_s"] = signPerSecond / 2;
    state.counters["goal_requests_per_s"] = 0.6 * signPerSecond / 2;
}
BENCHMARK(BM_OpensslSpeedRsa2048)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
