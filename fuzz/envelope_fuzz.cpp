// Fuzzes openServerEnvelope with raw texts and with envelopes whose key block is a real RSA
// block (so that the input reaches the AES and UTF-8 steps). Properties: it never crashes
// or raises, logs at most one error line per call, and a non-empty result comes with none.

#include "core/crypto/Base64.h"
#include "core/crypto/ServiceEnvelope.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"

#include "FuzzKeys.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace tamsora;

namespace {

std::optional<RsaKey> clientPublicKey;
std::atomic<int> errorLines{0};

using fuzz::pemOf;

QByteArray rsaBlock(const QByteArray& material)
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(clientPublicKey->get(), nullptr);
    size_t len = 512;
    QByteArray out(512, '\0');
    if (EVP_PKEY_encrypt_init(ctx) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                            reinterpret_cast<const unsigned char*>(material.constData()), size_t(material.size()))
               != 1)
        std::abort();
    EVP_PKEY_CTX_free(ctx);
    out.truncate(qsizetype(len));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A throw-away key pair made for this run.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    nlohmann::ordered_json values;
    values["clientPrivateKeyPem"] = pemOf(key, true).toStdString();
    setAppConfig(AppConfig(values));
    clientPublicKey = RsaKey::fromPublicPem(pemOf(key, false));
    EVP_PKEY_free(key);
    appLogger().setWritesToStderr(false);
    appLogger().addSink([](LogLevel level, const QDateTime&, const QString&) {
        if (level == LogLevel::Error)
            ++errorLines;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString envelope;
    if (data[0] % 2 == 0) {
        envelope = QString::fromUtf8(rest);
    } else {
        // First byte: length of the key material (0..80, a valid PKCS#1 block holds up to 245).
        if (rest.isEmpty())
            return 0;
        const qsizetype materialLen = qMin<qsizetype>(uint8_t(rest[0]) % 81, rest.size() - 1);
        const QByteArray material = rest.mid(1, materialLen);
        const QByteArray ciphertext = rest.mid(1 + materialLen);
        envelope = encodeBase64(rsaBlock(material)) + QLatin1Char('.') + encodeBase64(ciphertext);
    }
    const int before = errorLines.load();
    const QString opened = openServerEnvelope(envelope);
    const int logged = errorLines.load() - before;
    if (logged > 1 || (!opened.isEmpty() && logged != 0))
        std::abort();
    return 0;
}
