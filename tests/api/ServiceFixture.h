#pragma once
// What the endpoint and interceptor tests share: the service they talk to, a fake of the
// session hooks, accounts made through the real calls, and a check that no log line of a
// test carries one of the secrets it used.
//
// The service is the local stand-in, started once per test program, unless
// TAMSORA_TEST_CONFIG names a client configuration file: then its origin and keys are used
// and the tests that need the stand-in's failure controls skip. Accounts are registered
// with the SMS code TAMSORA_TEST_SMS_CODE (the stand-in is started with it when it is set).

#include "api/ApiClient.h"
#include "api/SessionHooks.h"
#include "api/UserApi.h"
#include "core/crypto/ServiceEnvelope.h"
#include "platform/AppConfig.h"

#include "ServiceTestEnvironment.h"

#include <QRandomGenerator>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

// Skips a test that needs the stand-in's failure controls when a configured service is used.
#define TAMSORA_NEEDS_CONTROLS()                 \
    if (!controls()) {                           \
        GTEST_SKIP() << TAMSORA_NO_STANDIN_TEXT; \
    }

namespace tamsora::test {

// Stands in for the user state, the vault lock and the navigator.
class FakeSessionHooks final : public SessionHooks {
public:
    bool navigatorContext = true;
    bool navigator = true;
    bool restoring = false;
    QString token;
    // How long a sign-out takes before it completes.
    std::chrono::milliseconds signOutTakes{0};
    // Set: every navigation fails with this text.
    std::optional<QString> navigationFailure;

    int signOuts = 0;
    int signOutsDone = 0;
    int locks = 0;
    QStringList routes;

    bool hasNavigatorContext() const override { return navigatorContext; }
    bool hasNavigator() const override { return navigator; }
    bool isRestoring() const override { return restoring; }
    QString accessToken() const override { return token; }

    QCoro::Task<void> signOut() override
    {
        ++signOuts;
        co_await QCoro::sleepFor(signOutTakes);
        token.clear();
        ++signOutsDone;
    }
    void lockVault() override { ++locks; }
    std::optional<QString> navigateAndClear(const QString& route) override
    {
        if (navigationFailure)
            return navigationFailure;
        routes = {route};
        return std::nullopt;
    }
};

// The service of this test program, with the interceptors of the API layer.
class TestService final : public ServiceTestEnvironment {
public:
    static TestService& get()
    {
        static TestService* service = new TestService;
        return *service;
    }

private:
    TestService()
    {
        if (!ready())
            return;
        installApiInterceptors();
        ApiClient::resetSharedClients();
    }
};

struct TestAccount {
    QString phone;
    QString password;
    QString deviceId;
    QString deviceName;
    // Opened from the registration reply.
    QString token;
};

// Every test: the service, fresh fake hooks, and a log capture that must never see any of
// the secrets the test remembered.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestService& service = TestService::get();
        ASSERT_TRUE(service.ready()) << service.error().toStdString();
        if (StandinProcess* standin = service.standin()) {
            ASSERT_TRUE(standin->resetFailures());
        }
        hooks = std::make_shared<FakeSessionHooks>();
        setSessionHooks(hooks);
    }

    void TearDown() override
    {
        setSessionHooks(nullptr);
        if (StandinProcess* standin = TestService::get().standin())
            standin->resetFailures();
        expectNoSecretLogged(log, secrets);
    }

    // The stand-in's failure controls, or null with a configured service (see
    // TAMSORA_NEEDS_CONTROLS).
    StandinProcess* controls() { return TestService::get().standin(); }

    // Remembers a secret that must never be logged: its plain text; texts too short to tell
    // apart from ordinary log text are not checked.
    void remember(const QString& secret) { rememberSecret(secrets, secret); }
    // Seals a request value for the service, remembering both forms.
    QString seal(const QString& plain)
    {
        remember(plain);
        const QString sealed = sealForServer(plain);
        remember(sealed);
        return sealed;
    }
    QString open(const QString& sealed)
    {
        remember(sealed);
        const QString plain = openServerEnvelope(sealed);
        remember(plain);
        return plain;
    }

    static QString newPhone() { return newTestPhone(QStringLiteral("139")); }

    // Sends an SMS code to the phone; true when the service said it did.
    bool sendCode(const QString& phone)
    {
        auto reply = await(authApiClient().userApi().postUserSendCode(
            SendCodeRequest::fromUpdates([&](SendCodeRequestBuilder& b) { b.setPhone(seal(phone)); })));
        return reply && reply->data && reply->data->data();
    }

    // A new account registered through the real calls on its first device; its token is
    // the fake user state's token.
    TestAccount signUp()
    {
        TestAccount account;
        account.phone = newPhone();
        account.password = newTestPassword();
        account.deviceId = QStringLiteral("linux_") + QString::number(QRandomGenerator::global()->generate64(), 16);
        account.deviceName = QStringLiteral("Linux test");
        remember(account.password);
        remember(TestService::get().smsCode());
        EXPECT_TRUE(sendCode(account.phone));
        auto reply = await(
            authApiClient().userApi().postUserRegister(RegisterRequest::fromUpdates([&](RegisterRequestBuilder& b) {
                b.setPhone(seal(account.phone))
                    .setPassword(seal(account.password))
                    .setCode(seal(TestService::get().smsCode()))
                    .setDeviceId(seal(account.deviceId))
                    .setDeviceName(seal(account.deviceName));
            })));
        EXPECT_TRUE(reply) << reply.error().text().toStdString();
        if (reply && reply->data && reply->data->data()) {
            EXPECT_EQ(reply->data->code(), 0);
            account.token = open(reply->data->data()->accessToken());
        }
        EXPECT_FALSE(account.token.isEmpty());
        hooks->token = account.token;
        return account;
    }

    std::shared_ptr<FakeSessionHooks> hooks;
    LogCapture log;
    QStringList secrets;
};

}  // namespace tamsora::test
