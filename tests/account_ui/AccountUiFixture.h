#pragma once
// What the account screen tests share: the local stand-in service (or the service named by
// TAMSORA_TEST_CONFIG, whose accounts are registered with the SMS code TAMSORA_TEST_SMS_CODE),
// one run of the program (a real UserState over the fake secure store, a fake navigator
// mounted on the application's navigator key, the real session hooks), a recorder of every
// toast shown, a fake browser opener, and a check that no log line carries a secret the
// test used.

#include "api/ApiClient.h"
#include "api/UserApi.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/identity/DeviceIdentity.h"
#include "core/service/AccountCalls.h"
#include "core/state/AppContext.h"
#include "core/state/CoreSessionHooks.h"
#include "core/state/UserState.h"
#include "fakes/FakePlatform.h"
#include "platform/AppConfig.h"
#include "platform/PlatformServices.h"
#include "platform/UrlOpener.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/Toast.h"

#include "ServiceTestEnvironment.h"
#include "ThemePictures.h"

#include <QPixmap>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#define TAMSORA_NEEDS_STANDIN()                  \
    if (!standin()) {                            \
        GTEST_SKIP() << TAMSORA_NO_STANDIN_TEXT; \
    }

namespace tamsora::test {

class FakeNavigator final : public AppNavigator {
public:
    AppContext* ctx = nullptr;
    QStringList routes;

    AppContext* context() override { return ctx; }
    std::optional<QString> navigateAndClear(const QString& route) override
    {
        routes << route;
        return std::nullopt;
    }
    std::optional<QString> replaceTopWithWorkspace() override { return std::nullopt; }
};

class FakeUrlOpener final : public UrlOpener {
public:
    QList<QUrl> opened;
    bool canOpen(const QUrl& url) override { return isOpenableWebAddress(url); }
    bool open(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

struct ShownToast {
    QString message;
    ToastType type;
};

// Every toast shown while it lives, with the toasts' times cut short so that a queue of them
// passes quickly.
class ToastRecorder {
public:
    ToastRecorder()
    {
        previous_ = toastOverlay().timing();
        toastOverlay().clear();
        toastOverlay().setTiming({1, 1});
        connection_ = QObject::connect(&toastOverlay(), &ToastOverlay::toastShown, [this](const QString& message) {
            ToastWidget* current = toastOverlay().current();
            shown << ShownToast{message, current ? current->type() : ToastType::info};
        });
    }
    ~ToastRecorder()
    {
        QObject::disconnect(connection_);
        toastOverlay().clear();
        toastOverlay().setTiming(previous_);
    }

    // Waits until a toast with the message has shown.
    bool waitFor(const QString& message, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return find(message).has_value(); }, ms);
    }
    std::optional<ShownToast> find(const QString& message) const
    {
        for (const auto& t : shown)
            if (t.message == message)
                return t;
        return std::nullopt;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const auto& t : shown)
            out << t.message;
        return out;
    }

    QList<ShownToast> shown;

private:
    ToastOverlay::Timing previous_;
    QMetaObject::Connection connection_;
};

// The service of this test program, with the real session hooks.
class AccountTestService final : public ServiceTestEnvironment {
public:
    static AccountTestService& get()
    {
        static AccountTestService* service = new AccountTestService;
        return *service;
    }

private:
    AccountTestService()
    {
        if (!ready())
            return;
        // The outside agreement page is a configuration value the service's own file lacks.
        nlohmann::ordered_json values = config().values();
        values["privacyPolicyBaseUrl"] = "https://agreements.example.test/";
        values["privacyPolicyAgreementId"] = "privacy&v=2";
        useConfig(AppConfig(values));
        installCoreSessionHooks();
        ApiClient::resetSharedClients();
    }
};

class AccountUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AccountTestService& service = AccountTestService::get();
        ASSERT_TRUE(service.ready()) << service.error().toStdString();
        setAppConfig(service.config());
        ApiClient::resetSharedClients();
        if (StandinProcess* s = standin()) {
            ASSERT_TRUE(s->resetFailures());
        }
        platform = std::make_unique<fakes::FakePlatform>();
        previousOpener = PlatformServices::urlOpener();
        PlatformServices::registerUrlOpener(opener);
        useDevice(QStringLiteral("first"));
        navigator = std::make_shared<FakeNavigator>();
        userState = std::make_unique<UserState>();
        context.userState = userState.get();
        navigator->ctx = &context;
        appNavigatorKey().mount(navigator);
        toasts = std::make_unique<ToastRecorder>();
    }

    void TearDown() override
    {
        toasts.reset();
        appNavigatorKey().unmount();
        QTest::qWait(20);
        userState.reset();
        PlatformServices::registerUrlOpener(previousOpener);
        platform.reset();
        if (StandinProcess* s = standin())
            s->resetFailures();
        setAppConfig(AccountTestService::get().config());
        ApiClient::resetSharedClients();
        expectNoSecretLogged(log, secrets);
    }

    StandinProcess* standin() { return AccountTestService::get().standin(); }
    QString smsCode() const { return AccountTestService::get().smsCode(); }

    // This machine as another device: its own machine identifier, so its own device id.
    void useDevice(const QString& name)
    {
        platform->deviceInfo->setMachineIdentifier(name + QStringLiteral("-") + runTag);
    }

    void remember(const QString& secret) { rememberSecret(secrets, secret); }

    static QString newPhone() { return newTestPhone(QStringLiteral("139")); }

    struct Account {
        QString phone;
        QString password;
    };

    // A new account registered through the real calls from the device in use, which is
    // then its first, trusted device.
    Account signUp()
    {
        Account account;
        account.phone = newPhone();
        account.password = newTestPassword();
        remember(account.password);
        remember(smsCode());
        const AccountStatus sent = await(sendSmsCode(account.phone));
        EXPECT_TRUE(sent) << sent.failureText().toStdString();
        const auto registered = await(registerAccount(account.phone, smsCode(), account.password));
        EXPECT_TRUE(registered) << registered.failureText().toStdString();
        return account;
    }

    // The stored session's token, or "" when none is stored.
    QString storedToken() const
    {
        const QString entry = platform->secureStore->entries().value(QStringLiteral("token"));
        const auto json = nlohmann::ordered_json::parse(entry.toStdString(), nullptr, false);
        if (!json.is_object() || !json.contains("token") || !json["token"].is_string())
            return {};
        return QString::fromStdString(json["token"].get<std::string>());
    }

    const QString runTag = QString::number(QRandomGenerator::global()->generate64(), 16);
    std::unique_ptr<fakes::FakePlatform> platform;
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<UrlOpener> previousOpener;
    std::shared_ptr<FakeNavigator> navigator;
    std::unique_ptr<UserState> userState;
    AppContext context;
    std::unique_ptr<ToastRecorder> toasts;
    LogCapture log;
    QStringList secrets;
};

// Account screens pictured in both themes: the folder the environment variable names gets
// them, and toasts stay up as long as they do for a user.
class AccountPicturesTest : public AccountUiTest {
protected:
    explicit AccountPicturesTest(const char* variable) : variable_(variable) {}
    void SetUp() override
    {
        AccountUiTest::SetUp();
        folder = themedPicturesFolder(variable_);
        toastOverlay().setTiming({});
    }
    void TearDown() override
    {
        currentTheme().setTheme(Brightness::light, std::nullopt);
        AccountUiTest::TearDown();
    }

    void save(QWidget& widget, const QString& name)
    {
        const QPixmap shot = widget.grab();
        EXPECT_FALSE(shot.isNull());
        if (!folder.isEmpty()) {
            EXPECT_TRUE(shot.save(QDir(folder).filePath(name)));
        }
    }

    QString folder;

private:
    const char* variable_;
};

}  // namespace tamsora::test
