#pragma once
// What the benchmarks against the local stand-in share: the stand-in started once, a fake
// platform, the state objects in a context on a mounted navigator, and one new account with
// one vault made through the real calls. `error` says why it is not usable.

#include "api/ApiClient.h"
#include "api/UserApi.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/identity/DeviceIdentity.h"
#include "core/state/AppContext.h"
#include "core/state/CoreSessionHooks.h"
#include "core/state/UserState.h"
#include "core/state/VaultListState.h"
#include "core/vault/VaultRecord.h"
#include "fakes/FakePlatform.h"

#include "StandinProcess.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace tamsora::bench {

class NoNavigator final : public AppNavigator {
public:
    AppContext* ctx = nullptr;
    AppContext* context() override { return ctx; }
    std::optional<QString> navigateAndClear(const QString&) override { return std::nullopt; }
    std::optional<QString> replaceTopWithWorkspace() override { return std::nullopt; }
};

struct StandinAccount {
    test::StandinProcess standin;
    fakes::FakePlatform platform;
    std::shared_ptr<NoNavigator> navigator = std::make_shared<NoNavigator>();
    AppContext context;
    std::unique_ptr<UserState> user;
    std::unique_ptr<VaultListState> vaults;
    VaultRecord vault;
    QString error;

    // Registers `phone` from the device `machineId` and creates the vault `vaultName` under
    // `masterPassword`, still closed.
    StandinAccount(const QString& machineId, const QString& phone, const QString& vaultName,
                   const QString& masterPassword)
    {
        if (!standin.start()) {
            error = standin.error();
            return;
        }
        platform.deviceInfo->setMachineIdentifier(machineId);
        installCoreSessionHooks();
        ApiClient::resetSharedClients();
        user = std::make_unique<UserState>();
        vaults = std::make_unique<VaultListState>();
        context.userState = user.get();
        context.vaultListState = vaults.get();
        context.clearItemLists = [] {};
        navigator->ctx = &context;
        appNavigatorKey().mount(navigator);
        QCoro::waitFor(prepare(phone, vaultName, masterPassword));
    }

private:
    QCoro::Task<void> prepare(QString phone, QString vaultName, QString masterPassword)
    {
        const QString device = co_await deviceId();
        // The requests are named before the co_await (see the coroutine traps in
        // api/ApiCallTask.h).
        const SendCodeRequest sendCode =
            SendCodeRequest::fromUpdates([&](SendCodeRequestBuilder& b) { b.setPhone(sealForServer(phone)); });
        co_await authApiClient().userApi().postUserSendCode(sendCode);
        const RegisterRequest registration = RegisterRequest::fromUpdates([&](RegisterRequestBuilder& b) {
            b.setPhone(sealForServer(phone))
                .setPassword(sealForServer(QStringLiteral("Bench0Pass1")))
                .setCode(sealForServer(standin.smsCode()))
                .setDeviceId(sealForServer(device))
                .setDeviceName(sealForServer(QStringLiteral("Linux bench")));
        });
        auto reply = co_await authApiClient().userApi().postUserRegister(registration);
        if (!reply || !reply->data || !reply->data->data()) {
            error = QStringLiteral("registration failed");
            co_return;
        }
        co_await user->saveLoginSession(openServerEnvelope(reply->data->data()->accessToken()));
        const std::optional<VaultRecord> record =
            co_await newVaultRecord(vaultName, QStringLiteral("lock"), masterPassword);
        if (!record || !(co_await vaults->createVault(*record)).isEmpty() || vaults->vaults().isEmpty()) {
            error = QStringLiteral("vault creation failed");
            co_return;
        }
        vault = vaults->vaults().first();
    }
};

}  // namespace tamsora::bench
