#pragma once
// A preferences store whose reads take the stored value at the moment they are asked and
// hand it back only when the test releases them, like a store on disk that is slow to
// answer. A test can so act between the two (make a choice, destroy the reader) and know
// that the late answer carries the old value, not the one the test put in meanwhile.
// Writes and removals go through at once.

#include "fakes/FakePreferencesStore.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <utility>
#include <vector>

namespace tamsora::test {

class GatedPreferences final : public PreferencesStore {
public:
    GatedPreferences() = default;
    GatedPreferences(const GatedPreferences&) = delete;
    GatedPreferences& operator=(const GatedPreferences&) = delete;
    // A read still held would never be resumed; each test releases what it asked.
    ~GatedPreferences() override { EXPECT_TRUE(waiting_.empty()) << "reads were asked and never released"; }

    // What the reads answer from; the test sets and inspects entries here.
    fakes::FakePreferencesStore inner;

    // Reads asked so far, and reads that have handed back their answer.
    int asked() const { return asked_; }
    int answered() const { return answered_; }

    // Lets every held read answer now (each reader's continuation runs before this returns)
    // and every later read answer at once.
    void release()
    {
        open_ = true;
        auto held = std::exchange(waiting_, {});
        for (const auto handle : held)
            handle.resume();
    }

    QCoro::Task<StoreRead<int>> readInt(QString key) override { return held(inner.readInt(std::move(key))); }
    QCoro::Task<StoreRead<bool>> readBool(QString key) override { return held(inner.readBool(std::move(key))); }
    QCoro::Task<StoreRead<QString>> readText(QString key) override { return held(inner.readText(std::move(key))); }
    QCoro::Task<StoreStatus> writeInt(QString key, int value) override { return inner.writeInt(key, value); }
    QCoro::Task<StoreStatus> writeBool(QString key, bool value) override { return inner.writeBool(key, value); }
    QCoro::Task<StoreStatus> writeText(QString key, QString value) override { return inner.writeText(key, value); }
    QCoro::Task<StoreStatus> remove(QString key) override { return inner.remove(key); }

private:
    struct Gate {
        GatedPreferences& store;
        bool await_ready() const noexcept { return store.open_; }
        void await_suspend(std::coroutine_handle<> handle) { store.waiting_.push_back(handle); }
        void await_resume() const noexcept {}
    };

    template <typename T>
    QCoro::Task<StoreRead<T>> held(QCoro::Task<StoreRead<T>> read)
    {
        ++asked_;
        StoreRead<T> result = co_await std::move(read);
        co_await Gate{*this};
        ++answered_;
        co_return result;
    }

    bool open_ = false;
    int asked_ = 0;
    int answered_ = 0;
    std::vector<std::coroutine_handle<>> waiting_;
};

}  // namespace tamsora::test
