#pragma once
// An action run once on the next turn of the event loop however often it was asked for in
// this one: a screen that follows a state object's notifications takes all of one turn's
// changes at once.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

namespace tamsora {

class OncePerTurn {
public:
    // The action runs in `owner`'s thread and never after `owner` is gone.
    OncePerTurn(QObject* owner, std::function<void()> action) : owner_(owner), action_(std::move(action)) {}

    void request()
    {
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(
            owner_,
            [this] {
                if (!pending_)
                    return;
                pending_ = false;
                action_();
            },
            Qt::QueuedConnection);
    }
    // What was asked for has been done some other way: the queued run does nothing.
    void cancel() { pending_ = false; }
    bool isPending() const { return pending_; }

private:
    QObject* owner_;
    std::function<void()> action_;
    bool pending_ = false;
};

}  // namespace tamsora
