// Store operations on one key land in the order they were asked for, even when the store
// underneath answers some kinds faster than others.

#include "core/state/SerialSecureStore.h"
#include "fakes/FakeSecureStore.h"

#include "TestSupport.h"

#include <QTest>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace tamsora;
using namespace std::chrono_literals;
using tamsora::test::await;

namespace {

// Writes take longer than removals and reads: unordered, a removal asked for after a write
// would land first.
class UnevenStore final : public SecureStore {
public:
    QCoro::Task<StoreRead<QString>> read(QString key) override
    {
        co_await QCoro::sleepFor(1ms);
        co_return co_await inner.read(key);
    }
    QCoro::Task<StoreStatus> write(QString key, QString value) override
    {
        // At 40 ms against 1 ms, a removal started right after a write reaches `inner` about 39 ms
        // before it, unless something above holds it back.
        co_await QCoro::sleepFor(40ms);
        co_return co_await inner.write(key, value);
    }
    QCoro::Task<StoreStatus> remove(QString key) override
    {
        co_await QCoro::sleepFor(1ms);
        co_return co_await inner.remove(key);
    }

    // Public so that a test can look at what has landed at a given moment without going through
    // the delays above.
    fakes::FakeSecureStore inner;
};

TEST(SerialSecureStore, OperationsOnOneKeyLandInTheOrderAskedFor)
{
    auto uneven = std::make_shared<UnevenStore>();
    SerialSecureStore store(uneven);

    // None of the five calls is awaited here. A QCoro task starts running when it is called, so
    // all five are pending together and only the wrapper can keep them in order.
    auto first = store.write(QStringLiteral("k"), QStringLiteral("a"));
    auto second = store.remove(QStringLiteral("k"));
    auto third = store.write(QStringLiteral("k"), QStringLiteral("b"));
    auto fourth = store.remove(QStringLiteral("k"));
    auto read = store.read(QStringLiteral("k"));
    // The last request is awaited first on purpose: it finds the key absent only if both writes
    // and both removals before it have already landed.
    EXPECT_TRUE(await(std::move(read)).isAbsent());
    EXPECT_TRUE(await(std::move(first)));
    EXPECT_TRUE(await(std::move(second)));
    EXPECT_TRUE(await(std::move(third)));
    EXPECT_TRUE(await(std::move(fourth)));
    EXPECT_FALSE(uneven->inner.entry(QStringLiteral("k")));

    // Unordered, the same requests leave the first write behind.
    auto w = uneven->write(QStringLiteral("k"), QStringLiteral("a"));
    // Sent straight to the uneven store, the removal finds nothing at about 1 ms and the write
    // lands at about 40 ms, so the value stays.
    auto r = uneven->remove(QStringLiteral("k"));
    await(std::move(w));
    await(std::move(r));
    EXPECT_TRUE(uneven->inner.entry(QStringLiteral("k")));
}

QCoro::Task<void> removeAndMark(std::shared_ptr<SecureStore> store, bool* done)
{
    // `store` is taken by value, so the coroutine keeps it alive while suspended. `done` is a bare
    // pointer and must outlive the task.
    co_await store->remove(QStringLiteral("b"));
    *done = true;
}

TEST(SerialSecureStore, OtherKeysDoNotWaitAndEveryoneSharesOneWrapper)
{
    auto uneven = std::make_shared<UnevenStore>();
    const std::shared_ptr<SecureStore> store = serialised(uneven);
    // The order holds per wrapper, so two callers wrapping the same store must get the same one.
    // Wrapping a wrapper gives it back unchanged, and null stays null.
    EXPECT_EQ(serialised(uneven), store);
    EXPECT_EQ(serialised(store), store);
    EXPECT_EQ(serialised(nullptr), nullptr);

    auto slow = store->write(QStringLiteral("a"), QStringLiteral("1"));
    bool otherDone = false;
    auto other = removeAndMark(store, &otherDone);
    EXPECT_TRUE(QTest::qWaitFor([&] { return otherDone; }, 1000));
    // The 1 ms removal of "b" is done while the 40 ms write of "a" is still asleep. If both keys
    // shared one queue, "a" would already be stored here.
    EXPECT_FALSE(uneven->inner.entry(QStringLiteral("a"))) << "the other key waited for the slow write";
    EXPECT_TRUE(await(std::move(slow)));
    EXPECT_EQ(uneven->inner.entry(QStringLiteral("a")), QStringLiteral("1"));
    await(std::move(other));
}

}  // namespace
