#include "core/state/SerialSecureStore.h"

#include <QHash>
#include <QTimer>

#include <coroutine>
#include <deque>
#include <vector>

namespace tamsora {

struct SerialSecureStore::State {
    explicit State(std::shared_ptr<SecureStore> store) : inner(std::move(store)) {}

    struct Queue {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

    // Waits until the key is free, then holds it.
    // Used as a named local: GCC 12 destroys the members of a temporary awaiter twice.
    struct Turn {
        State& state;
        const QString& key;

        bool await_ready()
        {
            Queue& queue = state.queues[key];
            if (queue.busy)
                return false;
            queue.busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { state.queues[key].waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };

    // Hands the key to the next waiting operation (which keeps it busy), or frees it.
    void release(const QString& key)
    {
        auto it = queues.find(key);
        if (it == queues.end())
            return;
        if (it->waiting.empty()) {
            queues.erase(it);
            return;
        }
        const std::coroutine_handle<> next = it->waiting.front();
        it->waiting.pop_front();
        // Resumed from the event loop, not from inside the operation that just ended.
        QTimer::singleShot(0, [next] { next.resume(); });
    }

    // Frees the key when the operation ends, whichever way it ends.
    struct Hold {
        std::shared_ptr<State> state;
        QString key;
        ~Hold() { state->release(key); }
    };

    std::shared_ptr<SecureStore> inner;
    QHash<QString, Queue> queues;
};

SerialSecureStore::SerialSecureStore(std::shared_ptr<SecureStore> inner)
    : state_(std::make_shared<State>(std::move(inner)))
{}

SerialSecureStore::~SerialSecureStore() = default;

const std::shared_ptr<SecureStore>& SerialSecureStore::inner() const { return state_->inner; }

QCoro::Task<StoreRead<QString>> SerialSecureStore::read(QString key)
{
    const std::shared_ptr<State> state = state_;
    State::Turn turn{*state, key};
    co_await turn;
    State::Hold hold{state, key};
    co_return co_await state->inner->read(key);
}

QCoro::Task<StoreStatus> SerialSecureStore::write(QString key, QString value)
{
    const std::shared_ptr<State> state = state_;
    State::Turn turn{*state, key};
    co_await turn;
    State::Hold hold{state, key};
    co_return co_await state->inner->write(key, std::move(value));
}

QCoro::Task<StoreStatus> SerialSecureStore::remove(QString key)
{
    const std::shared_ptr<State> state = state_;
    State::Turn turn{*state, key};
    co_await turn;
    State::Hold hold{state, key};
    co_return co_await state->inner->remove(key);
}

std::shared_ptr<SecureStore> serialised(std::shared_ptr<SecureStore> store)
{
    if (!store || dynamic_cast<SerialSecureStore*>(store.get()))
        return store;
    // One wrapper per store while it is in use, so that every user of a store shares one
    // queue per key.
    struct Entry {
        std::weak_ptr<SecureStore> inner;
        std::weak_ptr<SecureStore> wrapper;
    };
    static std::vector<Entry> wrappers;
    std::shared_ptr<SecureStore> found;
    std::erase_if(wrappers, [&](const Entry& e) {
        auto wrapper = e.wrapper.lock();
        if (!wrapper)
            return true;
        if (e.inner.lock() == store)
            found = std::move(wrapper);
        return false;
    });
    if (found)
        return found;
    auto wrapper = std::make_shared<SerialSecureStore>(store);
    wrappers.push_back({store, wrapper});
    return wrapper;
}

}  // namespace tamsora
