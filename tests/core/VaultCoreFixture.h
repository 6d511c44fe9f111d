#pragma once
// What the vault core's state tests share: the service they talk to (the local stand-in,
// or the service named by TAMSORA_TEST_CONFIG, whose accounts are registered with the SMS
// code TAMSORA_TEST_SMS_CODE), one "run of the program" (the state objects in a context,
// a fake navigator mounted on the application's navigator key, the real session hooks of
// the interceptors), restarts of that run over the same fake platform, and a check that no
// log line of a test carries one of the secrets it used.

#include "api/ApiClient.h"
#include "api/SessionHooks.h"
#include "api/UserApi.h"
#include "core/clipboard/ClipboardClearState.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/VaultKeyService.h"
#include "core/identity/DeviceIdentity.h"
#include "core/service/AccountCalls.h"
#include "core/state/AppContext.h"
#include "core/state/CoreSessionHooks.h"
#include "core/state/ItemListState.h"
#include "core/state/UserState.h"
#include "core/state/VaultListState.h"
#include "core/vault/VaultRecord.h"
#include "fakes/FakePlatform.h"
#include "platform/AppConfig.h"

#include "ServiceTestEnvironment.h"

#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Skips a test that needs the stand-in's failure controls when a configured service is used.
#define TAMSORA_NEEDS_STANDIN() \
    if (!standin())             \
    GTEST_SKIP() << TAMSORA_NO_STANDIN_TEXT

namespace tamsora::test {

// The shell's navigator as the core sees it: it records every route change.
class FakeNavigator final : public AppNavigator {
public:
    AppContext* ctx = nullptr;
    QStringList clearedTo;
    int workspaceReplacements = 0;

    AppContext* context() override { return ctx; }
    std::optional<QString> navigateAndClear(const QString& route) override
    {
        clearedTo << route;
        return std::nullopt;
    }
    std::optional<QString> replaceTopWithWorkspace() override
    {
        ++workspaceReplacements;
        return std::nullopt;
    }
};

// Records every clipboard write.
class RecordingClipboard final : public ClipboardWriter {
public:
    explicit RecordingClipboard(QStringList& writes) : writes_(writes) {}
    StoreStatus writeText(const QString& text) override
    {
        writes_ << text;
        return StoreStatus::ok();
    }

private:
    QStringList& writes_;
};

// The service of this test program, with the real interceptors and session hooks.
class CoreTestService final : public ServiceTestEnvironment {
public:
    static CoreTestService& get()
    {
        static CoreTestService* service = new CoreTestService;
        return *service;
    }

private:
    CoreTestService()
    {
        if (!ready())
            return;
        installCoreSessionHooks();
        ApiClient::resetSharedClients();
    }
};

// One run of the program: the shared state objects the core uses, in a context that the
// mounted fake navigator hands out. Ending it unmounts the navigator and closes the open
// vault, as the end of the program does.
struct AppRun {
    // As the shell starts: the state objects are made and put in the context, and the
    // navigator is mounted, before the event loop runs again.
    explicit AppRun(fakes::FakePlatform& platform)
        : navigator(std::make_shared<FakeNavigator>()),
          userState(std::make_unique<UserState>()),
          vaultList(std::make_unique<VaultListState>()),
          clipboard(std::make_unique<ClipboardClearState>(*platform.preferences,
                                                          std::make_unique<RecordingClipboard>(clipboardWrites)))
    {
        context.userState = userState.get();
        context.vaultListState = vaultList.get();
        context.clipboardClearState = clipboard.get();
        context.clearItemLists = [this] { ++itemListClears; };
        navigator->ctx = &context;
        appNavigatorKey().mount(navigator);
    }
    ~AppRun()
    {
        appNavigatorKey().unmount();
        OpenVault::clear();
    }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    std::shared_ptr<FakeNavigator> navigator;
    QStringList clipboardWrites;
    int itemListClears = 0;
    std::unique_ptr<UserState> userState;
    std::unique_ptr<VaultListState> vaultList;
    std::unique_ptr<ClipboardClearState> clipboard;
    AppContext context;
};

// Waits on the event loop until `done` holds, at most `ms`.
inline bool waitFor(const std::function<bool()>& done, int ms = 10000) { return QTest::qWaitFor(done, ms); }

class VaultCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoreTestService& service = CoreTestService::get();
        ASSERT_TRUE(service.ready()) << service.error().toStdString();
        if (StandinProcess* s = service.standin()) {
            ASSERT_TRUE(s->resetFailures());
        }
        platform = std::make_unique<fakes::FakePlatform>();
        // Each test has its own account, and its own device of it.
        platform->deviceInfo->setMachineIdentifier(QStringLiteral("{test-")
                                                   + QString::number(QRandomGenerator::global()->generate64(), 16)
                                                   + QStringLiteral("}"));
        startRun();
    }

    void TearDown() override
    {
        app.reset();
        OpenVault::clear();
        if (StandinProcess* s = CoreTestService::get().standin())
            s->resetFailures();
        // Background work of the test (refreshes, wipes) ends on the event loop.
        QTest::qWait(50);
        platform.reset();
        expectNoSecretLogged(log, secrets);
    }

    StandinProcess* standin() { return CoreTestService::get().standin(); }

    // A new run over the same platform: new state objects that restore what the store holds.
    void startRun()
    {
        app.reset();
        app = std::make_unique<AppRun>(*platform);
        ASSERT_TRUE(waitFor([&] { return !app->userState->isRestoring(); }));
    }
    void restart()
    {
        app.reset();
        startRun();
    }

    void remember(const QString& secret) { rememberSecret(secrets, secret); }

    static QString newPhone() { return newTestPhone(QStringLiteral("137")); }

    // A new account, registered through the real calls on this test's device; its session is
    // stored through the user state as a sign-in screen stores it. The opened access token.
    QString signUp()
    {
        const QString phone = newPhone();
        const QString password = newTestPassword();
        remember(phone);
        remember(password);
        remember(await(deviceId()));
        remember(deviceName());
        remember(CoreTestService::get().smsCode());
        const AccountStatus sent = await(sendSmsCode(phone));
        EXPECT_TRUE(sent) << sent.failureText().toStdString();
        const auto registered = await(registerAccount(phone, CoreTestService::get().smsCode(), password));
        EXPECT_TRUE(registered) << registered.failureText().toStdString();
        const QString token = registered ? openAccessToken(registered.value()) : QString();
        EXPECT_FALSE(token.isEmpty());
        remember(token);
        const StoreStatus saved = await(app->userState->saveLoginSession(token));
        EXPECT_TRUE(saved) << saved.error().toStdString();
        return token;
    }

    // Creates a vault with the master password through the vault list state and returns its
    // record as the reloaded list holds it.
    VaultRecord createVault(const QString& name, const QString& masterPassword)
    {
        remember(masterPassword);
        const std::optional<VaultRecord> record = await(newVaultRecord(name, QStringLiteral("lock"), masterPassword));
        EXPECT_TRUE(record);
        if (!record)
            return {};
        const QString created = await(app->vaultList->createVault(*record));
        EXPECT_EQ(created, QString()) << created.toStdString();
        for (const VaultRecord& vault : app->vaultList->vaults())
            if (vault.name == name)
                return vault;
        ADD_FAILURE() << "the new vault is not in the reloaded list";
        return {};
    }

    // Unlocks `vault` with `masterPassword` through the vault list, as the gate does. The
    // password and, once the vault is open, its session count as secrets of the test.
    bool unlockVault(const VaultRecord& vault, const QString& masterPassword)
    {
        remember(masterPassword);
        const bool opened = await(app->vaultList->vaultLogin(vault, masterPassword, false));
        if (opened)
            remember(currentVaultSessionId().value_or(QString()));
        return opened;
    }

    std::unique_ptr<fakes::FakePlatform> platform;
    std::unique_ptr<AppRun> app;
    LogCapture log;
    QStringList secrets;
};

// A test that works in a new account's one vault, unlocked, with the run's item list state.
class UnlockedVaultTest : public VaultCoreTest {
protected:
    // Signs up, creates the vault `name` under `masterPassword`, makes the item list state
    // (put in the context before the unlock when `attachItems`) and unlocks the vault; `key`
    // is then its key. Call it under ASSERT_NO_FATAL_FAILURE.
    void openNewVault(const QString& name, const QString& masterPassword, bool attachItems = true)
    {
        signUp();
        vault = createVault(name, masterPassword);
        ASSERT_GT(vault.id, 0);
        items = std::make_unique<ItemListState>(platform->secureStore, std::nullopt);
        if (attachItems)
            app->context.setItemListState(items.get());
        ASSERT_TRUE(unlockVault(vault, masterPassword));
        key = currentVaultKey();
        ASSERT_TRUE(key);
    }

    VaultRecord vault;
    std::shared_ptr<VaultKeyService> key;
    std::unique_ptr<ItemListState> items;
};

}  // namespace tamsora::test
