#include "platform/KeychainStore.h"

namespace tamsora {

QString UnavailableKeychainStore::unavailableText() { return QStringLiteral("此平台没有钥匙串存储"); }

QCoro::Task<StoreRead<QString>> UnavailableKeychainStore::read(QString)
{
    co_return StoreRead<QString>::failed(unavailableText());
}

QCoro::Task<StoreStatus> UnavailableKeychainStore::write(QString, QString)
{
    co_return StoreStatus::failed(unavailableText());
}

QCoro::Task<StoreStatus> UnavailableKeychainStore::remove(QString) { co_return StoreStatus::failed(unavailableText()); }

std::shared_ptr<KeychainStore> createSystemKeychainStore()
{
    // Neither Linux nor Windows offers the program a keychain-style store for the
    // biometric key.
    return std::make_shared<UnavailableKeychainStore>();
}

}  // namespace tamsora
