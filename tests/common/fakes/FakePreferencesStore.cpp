#include "fakes/FakePreferencesStore.h"

#include "fakes/FakeTextStore.h"

namespace tamsora::fakes {

template <typename T>
StoreRead<T> FakePreferencesStore::readAs(const QString& key)
{
    ++reads_;
    if (failReads_)
        return StoreRead<T>::failed(fakeFailureText());
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd())
        return StoreRead<T>::absent();
    if (it->typeId() != QMetaType::fromType<T>().id())
        return StoreRead<T>::failed(QStringLiteral("偏好设置 %1 的值类型不符").arg(key));
    return StoreRead<T>::found(it->template value<T>());
}

StoreStatus FakePreferencesStore::store(const QString& key, QVariant value)
{
    ++writes_;
    if (failWrites_)
        return StoreStatus::failed(fakeFailureText());
    if (value.isValid())
        entries_.insert(key, std::move(value));
    else
        entries_.remove(key);
    return StoreStatus::ok();
}

QCoro::Task<StoreRead<int>> FakePreferencesStore::readInt(QString key) { co_return readAs<int>(key); }
QCoro::Task<StoreRead<bool>> FakePreferencesStore::readBool(QString key) { co_return readAs<bool>(key); }
QCoro::Task<StoreRead<QString>> FakePreferencesStore::readText(QString key) { co_return readAs<QString>(key); }

QCoro::Task<StoreStatus> FakePreferencesStore::writeInt(QString key, int value) { co_return store(key, value); }
QCoro::Task<StoreStatus> FakePreferencesStore::writeBool(QString key, bool value) { co_return store(key, value); }
QCoro::Task<StoreStatus> FakePreferencesStore::writeText(QString key, QString value)
{
    co_return store(key, std::move(value));
}
QCoro::Task<StoreStatus> FakePreferencesStore::remove(QString key) { co_return store(key, QVariant()); }

}  // namespace tamsora::fakes
