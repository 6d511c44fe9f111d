#include "shell/app/StartGate.h"

#include "core/state/SerialSecureStore.h"
#include "core/state/UserState.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "shell/app/Routes.h"
#include "shell/design/Panels.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

namespace tamsora {

QCoro::Task<bool> hasStoredLoginToken(std::shared_ptr<SecureStore> store)
{
    if (!store)
        store = serialised(PlatformServices::secureStore());
    if (!store) {
        logError(QStringLiteral("读取登录状态失败: 没有安全存储"));
        co_return false;
    }
    const StoreRead<QString> stored = co_await store->read(QString::fromLatin1(kUserSessionKey));
    if (stored.isFailed()) {
        logError(QStringLiteral("读取登录状态失败: ") + stored.error());
        co_return false;
    }
    co_return stored.isFound() && !stored.value().isEmpty();
}

StartGate::StartGate(QWidget* parent, std::chrono::milliseconds checkLimit, std::shared_ptr<SecureStore> store)
    : QWidget(parent), layout_(new QStackedLayout(this)), content_(new LoadingPanel)
{
    layout_->addWidget(content_);
    QTimer::singleShot(checkLimit, this, [this] {
        if (stage_ != Stage::checking)
            return;
        logError(QStringLiteral("读取登录状态失败: 超时"));
        resolve(Stage::signIn);
    });
    check(std::move(store));
}

QCoro::Task<void> StartGate::check(std::shared_ptr<SecureStore> store)
{
    QPointer<StartGate> self(this);
    const bool stored = co_await hasStoredLoginToken(std::move(store));
    if (!self || self->stage_ != Stage::checking)
        co_return;
    self->resolve(stored ? Stage::vaultGate : Stage::signIn);
}

void StartGate::resolve(Stage stage)
{
    stage_ = stage;
    const ScreenBuilder builder = stage == Stage::vaultGate ? routeBuilder(kVaultRouteName) : signInEntryBuilder();
    QWidget* screen = builder();
    QWidget* progress = content_;
    layout_->addWidget(screen);
    layout_->setCurrentWidget(screen);
    content_ = screen;
    layout_->removeWidget(progress);
    progress->deleteLater();
    emit resolved(stage);
}

}  // namespace tamsora
