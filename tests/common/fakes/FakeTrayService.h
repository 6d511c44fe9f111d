#pragma once
// A tray for tests: keeps the icon, tooltip and menu it was given, counts menu pop-ups, and
// lets a test click the icon or a menu entry. Whether the desktop "has" a tray is a switch.

#include "platform/TrayService.h"

#include <algorithm>
#include <vector>

namespace tamsora::fakes {

class FakeTrayService final : public TrayService {
public:
    bool isAvailable() const override { return available_; }
    int nextMenuItemId() override { return ++lastId_; }
    void setIcon(const QString& path) override
    {
        icon_ = path;
        shown_ = true;
    }
    void setToolTip(const QString& toolTip) override { toolTip_ = toolTip; }
    void setContextMenu(const QList<TrayMenuItem>& items) override { menu_ = items; }
    void popUpContextMenu(bool bringAppToFront) override
    {
        ++popUps_;
        lastPopUpBroughtToFront_ = bringAppToFront;
    }
    void removeIcon() override { shown_ = false; }

    void addListener(std::shared_ptr<TrayListener> listener) override { listeners_.push_back(std::move(listener)); }
    void removeListener(const TrayListener* listener) override
    {
        std::erase_if(listeners_, [listener](const auto& l) { return l.get() == listener; });
    }

    // What a test does.
    void setAvailable(bool on) { available_ = on; }
    void press(TrayMouseEvent event)
    {
        const auto listeners = listeners_;
        for (const auto& l : listeners)
            l->onTrayIconMouseEvent(event);
    }
    void clickItem(int id)
    {
        const auto listeners = listeners_;
        for (const auto& l : listeners)
            l->onTrayMenuItemClick(id);
    }
    // The id of the entry with this key, or 0.
    int idOf(const QString& key) const
    {
        for (const auto& item : menu_)
            if (item.key == key)
                return item.id;
        return 0;
    }

    const QString& icon() const { return icon_; }
    const QString& toolTip() const { return toolTip_; }
    const QList<TrayMenuItem>& menu() const { return menu_; }
    bool isIconShown() const { return shown_; }
    int popUps() const { return popUps_; }
    bool lastPopUpBroughtToFront() const { return lastPopUpBroughtToFront_; }
    size_t listenerCount() const { return listeners_.size(); }

private:
    bool available_ = true;
    int lastId_ = 0;
    QString icon_;
    QString toolTip_;
    QList<TrayMenuItem> menu_;
    bool shown_ = false;
    int popUps_ = 0;
    bool lastPopUpBroughtToFront_ = true;
    std::vector<std::shared_ptr<TrayListener>> listeners_;
};

}  // namespace tamsora::fakes
