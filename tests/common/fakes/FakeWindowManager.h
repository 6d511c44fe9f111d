#pragma once
// Window management for tests: keeps the window's state (visible, minimised, focused,
// destroyed, prevent-close), records every call in order, and lets a test send the window's
// notifications (a close request) to the listeners.

#include "platform/WindowManager.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace tamsora::fakes {

class FakeWindowManager final : public WindowManager {
public:
    void ensureInitialized() override
    {
        calls_ << QStringLiteral("ensureInitialized");
        ++initializations_;
    }
    void show() override
    {
        calls_ << QStringLiteral("show");
        minimized_ = false;
        visible_ = true;
    }
    void hide() override
    {
        calls_ << QStringLiteral("hide");
        visible_ = false;
    }
    void focus() override
    {
        calls_ << QStringLiteral("focus");
        focused_ = true;
    }
    void destroy() override
    {
        calls_ << QStringLiteral("destroy");
        visible_ = false;
        destroyed_ = true;
    }
    void setPreventClose(bool on) override
    {
        calls_ << (on ? QStringLiteral("preventClose:on") : QStringLiteral("preventClose:off"));
        preventClose_ = on;
    }
    bool isPreventClose() const override { return preventClose_; }
    bool isVisible() const override { return visible_; }
    bool isMinimized() const override { return minimized_; }

    void addListener(std::shared_ptr<WindowListener> listener) override { listeners_.push_back(std::move(listener)); }
    void removeListener(const WindowListener* listener) override
    {
        std::erase_if(listeners_, [listener](const auto& l) { return l.get() == listener; });
    }

    // What a test does to the window.
    void minimize()
    {
        minimized_ = true;
        focused_ = false;
    }
    void setVisible(bool on) { visible_ = on; }
    // The user asks the window to close: with prevent-close on only the listeners hear of
    // it; without it the window goes away.
    void requestClose()
    {
        if (!preventClose_) {
            destroy();
            return;
        }
        send(WindowEvent::close);
    }
    void send(WindowEvent event)
    {
        const auto listeners = listeners_;
        for (const auto& l : listeners)
            l->onWindowEvent(event);
    }

    const QStringList& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    bool isFocused() const { return focused_; }
    bool isDestroyed() const { return destroyed_; }
    int initializations() const { return initializations_; }
    size_t listenerCount() const { return listeners_.size(); }

private:
    QStringList calls_;
    std::vector<std::shared_ptr<WindowListener>> listeners_;
    bool visible_ = false;
    bool minimized_ = false;
    bool focused_ = false;
    bool destroyed_ = false;
    bool preventClose_ = false;
    int initializations_ = 0;
};

}  // namespace tamsora::fakes
