/*
 * Drives one LocalBridgeServer through start, vault lock and stop. The first start asks source_
 * for the options and builds the server, and later starts reuse it, so its options are read once.
 * A failed start is logged, clears started_ and returns the error text.
 */
#include "bridge/BridgeManager.h"

#include "bridge/PairingPrompt.h"
#include "platform/Log.h"
#include "shell/app/AppRoot.h"
#include "shell/app/BridgeLifecycle.h"
#include "shell/app/StartApp.h"

namespace tamsora {

namespace {

std::optional<BridgeOptions> configuredOptions(QString* error)
{
    std::optional<BridgeOptions> options = bridgeOptionsFromConfig(error);
    // A function rather than a window pointer, so the window is looked up when the asker calls it.
    if (options)
        options->asker = std::make_shared<PromptConsentAsker>([]() -> QWidget* { return runningAppRoot(); });
    return options;
}

}  // namespace

BridgeManager::BridgeManager(OptionsSource source) : source_(source ? std::move(source) : &configuredOptions) {}

BridgeManager::~BridgeManager() = default;

bool BridgeManager::isServerRunning() const { return server_ && server_->isStarted(); }

QCoro::Task<std::optional<QString>> BridgeManager::startBridge()
{
    static const QString failed = QStringLiteral("HTTP管理器初始化失败: ");
    if (started_) {
        logWarning(QStringLiteral("HTTP管理器已启动"));
        co_return std::nullopt;
    }
    // Set before the wait, so a second start meanwhile returns none at once, though the server may
    // not listen yet. A stop during the wait makes the server's start return an error, which
    // clears the flag again.
    started_ = true;
    if (!server_) {
        QString error;
        std::optional<BridgeOptions> options = source_(&error);
        if (!options) {
            logError(failed + error);
            started_ = false;
            co_return error;
        }
        // Kept even when the start below fails: a retry uses the same options, while a failed
        // source_ leaves server_ empty and is asked again.
        server_ = std::make_unique<LocalBridgeServer>(std::move(*options));
    }
    const std::optional<QString> error = co_await server_->startBridgeServer();
    if (error) {
        logError(failed + *error);
        started_ = false;
        co_return error;
    }
    logInfo(QStringLiteral("HTTP管理器已启动"));
    co_return std::nullopt;
}

void BridgeManager::stopBridge()
{
    if (!started_)
        return;
    if (server_)
        server_->stopBridgeServer();
    started_ = false;
    logInfo(QStringLiteral("HTTP管理器已停止"));
}

void BridgeManager::vaultLocked()
{
    if (server_)
        server_->handlers().forgetVaultData();
}

void installBridge()
{
    auto manager = std::make_shared<BridgeManager>();
    installBridgeControl(manager);
    installBridgeStopper([manager]() -> std::optional<QString> {
        manager->stopBridge();
        return std::nullopt;
    });
}

}  // namespace tamsora
