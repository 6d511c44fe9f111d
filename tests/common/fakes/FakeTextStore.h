#pragma once
// An in-memory text store behind either store interface, for tests: it counts what it is
// asked, can be told to fail reads, writes or removals, and can delay each answer.

#include "platform/PlatformResult.h"

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <optional>

namespace tamsora::fakes {

inline QString fakeFailureText() { return QStringLiteral("模拟的存储故障"); }

template <typename Interface>
class FakeTextStore : public Interface {
public:
    QCoro::Task<StoreRead<QString>> read(QString key) override
    {
        ++reads_;
        co_await pause();
        ++answeredReads_;
        if (failReads_)
            co_return StoreRead<QString>::failed(fakeFailureText());
        const auto it = entries_.constFind(key);
        if (it == entries_.constEnd())
            co_return StoreRead<QString>::absent();
        co_return StoreRead<QString>::found(*it);
    }

    QCoro::Task<StoreStatus> write(QString key, QString value) override
    {
        ++writes_;
        co_await pause();
        if (failWrites_)
            co_return StoreStatus::failed(fakeFailureText());
        entries_.insert(key, value);
        co_return StoreStatus::ok();
    }

    QCoro::Task<StoreStatus> remove(QString key) override
    {
        ++removes_;
        co_await pause();
        if (failRemoves_)
            co_return StoreStatus::failed(fakeFailureText());
        entries_.remove(key);
        co_return StoreStatus::ok();
    }

    // Switches.
    void setFailReads(bool on) { failReads_ = on; }
    void setFailWrites(bool on) { failWrites_ = on; }
    void setFailRemoves(bool on) { failRemoves_ = on; }
    void setFailAll(bool on) { failReads_ = failWrites_ = failRemoves_ = on; }
    // Every answer comes after this long on the event loop (0: at once).
    void setDelay(std::chrono::milliseconds delay) { delay_ = delay; }

    // What is stored, seen and set without going through the interface (not counted).
    const QMap<QString, QString>& entries() const { return entries_; }
    std::optional<QString> entry(const QString& key) const
    {
        const auto it = entries_.constFind(key);
        return it == entries_.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    void setEntry(const QString& key, const QString& value) { entries_.insert(key, value); }
    void clear() { entries_.clear(); }

    int reads() const { return reads_; }
    // Reads that have given their answer (after the delay).
    int answeredReads() const { return answeredReads_; }
    int writes() const { return writes_; }
    int removes() const { return removes_; }

private:
    QCoro::Task<void> pause()
    {
        if (delay_.count() > 0)
            co_await QCoro::sleepFor(delay_);
    }

    QMap<QString, QString> entries_;
    bool failReads_ = false;
    bool failWrites_ = false;
    bool failRemoves_ = false;
    std::chrono::milliseconds delay_{0};
    int reads_ = 0;
    int answeredReads_ = 0;
    int writes_ = 0;
    int removes_ = 0;
};

}  // namespace tamsora::fakes
