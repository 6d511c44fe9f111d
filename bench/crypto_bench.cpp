// Costs of the vault core's cryptography: one Argon2id vault-key derivation (to set beside
// the argon2 command-line tool on the same input: bench/argon2_cli_time.sh), sealing and
// opening 1 KiB texts under the vault key, and opening a service envelope beside a bare
// RSA-2048 private decrypt.

#include "core/crypto/Argon2id.h"
#include "core/crypto/Base64.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/VaultKeyService.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <qcoro/qcorotask.h>

using namespace tamsora;

namespace {

// The input of the argon2 command-line comparison (the same as tests/core/fixtures/argon2_cli.txt).
const QString kPassword = QStringLiteral("Pässwörd-金库-1!");
const QByteArray kSalt = "tamsora-vault-salt-32-bytes-long";

void BM_VaultKeyDerivation(benchmark::State& state)
{
    // The whole path a vault unlock takes: a new key object, Argon2id on a worker thread,
    // awaited on the event loop.
    for (auto _ : state) {
        VaultKeyService key(kPassword, encodeBase64(kSalt));
        benchmark::DoNotOptimize(QCoro::waitFor(key.deriveVaultKey()));
    }
}
BENCHMARK(BM_VaultKeyDerivation)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_Argon2idOnCallingThread(benchmark::State& state)
{
    const QByteArray password = kPassword.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(argon2idDerive(password, kSalt, kVaultKeyParams));
}
BENCHMARK(BM_Argon2idOnCallingThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

VaultKeyService& derivedKey()
{
    static VaultKeyService* key = [] {
        auto* k = new VaultKeyService(kPassword, encodeBase64(kSalt));
        QCoro::waitFor(k->deriveVaultKey());
        return k;
    }();
    return *key;
}

const QString& text1KiB()
{
    static const QString text = QString(1024, u'a');
    return text;
}

void BM_EncryptText1KiB(benchmark::State& state)
{
    VaultKeyService& key = derivedKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(key.encryptText(text1KiB())));
    state.SetBytesProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_EncryptText1KiB);

void BM_DecryptText1KiB(benchmark::State& state)
{
    VaultKeyService& key = derivedKey();
    const QString sealed = QCoro::waitFor(key.encryptText(text1KiB()));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(key.decryptText(sealed)));
    state.SetBytesProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_DecryptText1KiB);

struct RsaPair {
    EVP_PKEY* key = nullptr;
    QString privatePem;
    QString publicPem;
};

const RsaPair& clientPair()
{
    static const RsaPair pair = [] {
        RsaPair p;
        p.key = EVP_RSA_gen(2048);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, p.key, nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        long len = BIO_get_mem_data(bio, &data);
        p.privatePem = QString::fromLatin1(data, len);
        BIO_free(bio);
        bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, p.key);
        len = BIO_get_mem_data(bio, &data);
        p.publicPem = QString::fromLatin1(data, len);
        BIO_free(bio);
        nlohmann::ordered_json values;
        values["clientPrivateKeyPem"] = p.privatePem.toStdString();
        setAppConfig(AppConfig(values));
        return p;
    }();
    return pair;
}

// A field value as the service sends it: a short text in one envelope.
const QString& sampleEnvelope()
{
    static const QString envelope = sealEnvelope(QStringLiteral("service-wrapped field value 0123456789"),
                                                 *RsaKey::fromPublicPem(clientPair().publicPem));
    return envelope;
}

void BM_OpenServerEnvelope(benchmark::State& state)
{
    const QString& envelope = sampleEnvelope();
    for (auto _ : state)
        benchmark::DoNotOptimize(openServerEnvelope(envelope));
}
BENCHMARK(BM_OpenServerEnvelope)->Unit(benchmark::kMicrosecond);

void BM_RsaPrivateDecryptBare(benchmark::State& state)
{
    const QByteArray block = *decodeBase64Strict(sampleEnvelope().section(u'.', 0, 0));
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(clientPair().key, nullptr);
    EVP_PKEY_decrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    unsigned char out[256];
    for (auto _ : state) {
        size_t len = sizeof out;
        EVP_PKEY_decrypt(ctx, out, &len, reinterpret_cast<const unsigned char*>(block.constData()),
                         size_t(block.size()));
        benchmark::DoNotOptimize(out);
    }
    EVP_PKEY_CTX_free(ctx);
}
BENCHMARK(BM_RsaPrivateDecryptBare)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);  // the event loop that awaits the derivation
    appLogger().setWritesToStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
