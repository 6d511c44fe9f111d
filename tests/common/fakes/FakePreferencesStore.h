#pragma once
// In-memory preferences for tests. Values are kept as QVariants so that a test can store a
// value of the wrong kind (a text under an integer key) and see it read as failed.

#include "platform/PreferencesStore.h"

#include <QMap>
#include <QVariant>

namespace tamsora::fakes {

class FakePreferencesStore final : public PreferencesStore {
public:
    QCoro::Task<StoreRead<int>> readInt(QString key) override;
    QCoro::Task<StoreRead<bool>> readBool(QString key) override;
    QCoro::Task<StoreRead<QString>> readText(QString key) override;

    QCoro::Task<StoreStatus> writeInt(QString key, int value) override;
    QCoro::Task<StoreStatus> writeBool(QString key, bool value) override;
    QCoro::Task<StoreStatus> writeText(QString key, QString value) override;
    QCoro::Task<StoreStatus> remove(QString key) override;

    void setFailReads(bool on) { failReads_ = on; }
    void setFailWrites(bool on) { failWrites_ = on; }  // removals too

    const QMap<QString, QVariant>& entries() const { return entries_; }
    QVariant entry(const QString& key) const { return entries_.value(key); }
    void setEntry(const QString& key, const QVariant& value) { entries_.insert(key, value); }
    void clear() { entries_.clear(); }

    int reads() const { return reads_; }
    int writes() const { return writes_; }

private:
    template <typename T>
    StoreRead<T> readAs(const QString& key);
    StoreStatus store(const QString& key, QVariant value);

    QMap<QString, QVariant> entries_;
    bool failReads_ = false;
    bool failWrites_ = false;
    int reads_ = 0;
    int writes_ = 0;
};

}  // namespace tamsora::fakes
