// The configuration checked at start-up, and short RSA keys refused wherever a key is read.
#include "core/config/ConfigCheck.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/ServiceEnvelope.h"
#include "platform/AppConfig.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tamsora;
using namespace Qt::Literals::StringLiterals;
using nlohmann::ordered_json;

namespace {

QString fixture(const QString& name)
{
    return QString::fromUtf8(test::readSourceFile(u"tests/core/fixtures/"_s + name));
}

// The three values go in unchecked, so a case can hold a short key or a private key in the public
// slot. Each inner pair starts with a string, so ordered_json builds an object rather than an
// array.
AppConfig configWith(const QString& origin, const QString& servicePublic, const QString& clientPrivate)
{
    return AppConfig(ordered_json{{"serviceBaseUrl", origin.toStdString()},
                                  {"servicePublicKeyPem", servicePublic.toStdString()},
                                  {"clientPrivateKeyPem", clientPrivate.toStdString()}});
}

class ScopedConfig {
public:
    // The old configuration is copied in the initializer list, before the body installs the new
    // one. The other way round, the destructor would put back the test's own values.
    explicit ScopedConfig(AppConfig config) : previous_(appConfig()) { setAppConfig(std::move(config)); }
    ~ScopedConfig() { setAppConfig(previous_); }

private:
    AppConfig previous_;
};

}  // namespace

TEST(ConfigCheck, NamesEveryValueThatCannotBeUsed)
{
    const QString goodPublic = fixture(u"service_public.pem"_s);
    const QString goodPrivate = fixture(u"client_private.pem"_s);
    const QString shortPublic = fixture(u"short512_public.pem"_s);
    const QString shortPrivate = fixture(u"short512_private.pem"_s);
    // Problems are compared as whole lists, so their order counts too: address, then public key,
    // then private key. An empty list means the configuration is accepted.
    struct Case {
        const char* name;
        AppConfig config;
        QStringList problems;
    } cases[] = {
        {"sound", configWith(u"https://vault.example"_s, goodPublic, goodPrivate), {}},
        {"loopback http", configWith(u"http://127.0.0.1:8080"_s, goodPublic, goodPrivate), {}},
        {"nothing",
         AppConfig(),
         {u"serviceBaseUrl: 未配置"_s, u"servicePublicKeyPem: 未配置"_s, u"clientPrivateKeyPem: 未配置"_s}},
        {"plain http elsewhere",
         configWith(u"http://vault.example"_s, goodPublic, goodPrivate),
         {u"serviceBaseUrl: 服务地址必须使用 https: http://vault.example"_s}},
        {"short keys",
         configWith(u"https://vault.example"_s, shortPublic, shortPrivate),
         {u"servicePublicKeyPem: RSA 公钥只有 512 位，至少需要 2048 位"_s,
          u"clientPrivateKeyPem: RSA 私钥只有 512 位，至少需要 2048 位"_s}},
        {"swapped halves",
         configWith(u"https://vault.example"_s, goodPrivate, fixture(u"client_public.pem"_s)),
         {u"servicePublicKeyPem: 不是可读的 PEM 公钥"_s, u"clientPrivateKeyPem: 不是可读的 PEM 私钥"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(configurationProblems(c.config), c.problems) << c.name;
}

TEST(ConfigCheck, ProblemsReachTheLogAtStartUp)
{
    test::LogCapture log;
    // The other two values are sound here, and the whole log is compared, so one extra line about
    // either of them would fail the test.
    EXPECT_FALSE(reportConfigurationProblems(
        configWith(u"https://vault.example"_s, fixture(u"short512_public.pem"_s), fixture(u"client_private.pem"_s))));
    EXPECT_EQ(log.lines(),
              QStringList{
                  u"ERROR 配置有误，相关功能将无法使用: servicePublicKeyPem: RSA 公钥只有 512 位，至少需要 2048 位"_s});
}

TEST(ConfigCheck, AShortServiceKeyNeverSealsAnything)
{
    EXPECT_FALSE(RsaKey::fromPublicPem(fixture(u"short512_public.pem"_s)));
    EXPECT_FALSE(RsaKey::fromPrivatePem(fixture(u"short512_private.pem"_s)));
    // The full-size key has to load through the same reader, otherwise the refusals above could
    // simply mean that no PEM is ever accepted.
    ASSERT_TRUE(RsaKey::fromPublicPem(fixture(u"service_public.pem"_s)));

    // sealForServer takes only the text, so the short key has to reach it through the installed
    // configuration, which must stay in place until the call has thrown.
    const ScopedConfig config(
        configWith(u"https://vault.example"_s, fixture(u"short512_public.pem"_s), fixture(u"client_private.pem"_s)));
    EXPECT_THROW(sealForServer(u"account password"_s), CryptoError);
}
