#pragma once
// What the platform services answer instead of throwing: a read tells a value, no entry and
// a failure apart; a write or a delete tells success from a failure. A failure carries a text
// for "<action>失败: <error>" lines; it never holds a stored value.

#include <QString>

#include <cassert>
#include <utility>

namespace tamsora {

inline QString noResultText() { return QStringLiteral("没有结果"); }

// The outcome of a write or a delete.
class StoreStatus {
public:
    // A status that is not known yet counts as a failure; it exists so that results can be
    // kept before they arrive.
    StoreStatus() : StoreStatus(noResultText(), false) {}
    static StoreStatus ok() { return StoreStatus({}, true); }
    static StoreStatus failed(QString error) { return StoreStatus(std::move(error), false); }

    bool isOk() const noexcept { return ok_; }
    explicit operator bool() const noexcept { return ok_; }
    // Empty on success.
    const QString& error() const noexcept { return error_; }

private:
    StoreStatus(QString error, bool ok) : error_(std::move(error)), ok_(ok) {}
    QString error_;
    bool ok_;
};

// The outcome of a read by key. "Absent" is an answer of the store (it holds no such entry);
// "failed" means the store could not say, so a caller must never treat it as absent.
template <typename T>
class StoreRead {
public:
    enum class Status { found, absent, failed };

    // Not known yet: a failure, like a default StoreStatus.
    StoreRead() : StoreRead(Status::failed, T{}, noResultText()) {}

    static StoreRead found(T value) { return StoreRead(Status::found, std::move(value), {}); }
    static StoreRead absent() { return StoreRead(Status::absent, T{}, {}); }
    static StoreRead failed(QString error) { return StoreRead(Status::failed, T{}, std::move(error)); }

    Status status() const noexcept { return status_; }
    bool isFound() const noexcept { return status_ == Status::found; }
    bool isAbsent() const noexcept { return status_ == Status::absent; }
    bool isFailed() const noexcept { return status_ == Status::failed; }

    const T& value() const&
    {
        assert(isFound());
        return value_;
    }
    T&& value() &&
    {
        assert(isFound());
        return std::move(value_);
    }
    // The value when found, else `fallback`.
    T valueOr(T fallback) const { return isFound() ? value_ : std::move(fallback); }
    // Empty unless failed.
    const QString& error() const noexcept { return error_; }

private:
    StoreRead(Status status, T value, QString error)
        : status_(status), value_(std::move(value)), error_(std::move(error))
    {}
    Status status_;
    T value_;
    QString error_;
};

// A value read from the platform, or the reason it could not be read.
template <typename T>
class PlatformRead {
public:
    PlatformRead() : PlatformRead(false, T{}, noResultText()) {}
    static PlatformRead value(T v) { return PlatformRead(true, std::move(v), {}); }
    static PlatformRead failed(QString error) { return PlatformRead(false, T{}, std::move(error)); }

    bool isOk() const noexcept { return ok_; }
    explicit operator bool() const noexcept { return ok_; }
    const T& value() const&
    {
        assert(ok_);
        return value_;
    }
    const QString& error() const noexcept { return error_; }

private:
    PlatformRead(bool ok, T v, QString error) : ok_(ok), value_(std::move(v)), error_(std::move(error)) {}
    bool ok_;
    T value_;
    QString error_;
};

}  // namespace tamsora
