#include "shell/platform/QtTrayService.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <algorithm>

namespace tamsora {

QtTrayService::QtTrayService() : menu_(std::make_unique<QMenu>()), icon_(new QSystemTrayIcon(this))
{
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick:
            notifyMouse(TrayMouseEvent::leftButtonDown);
            break;
        case QSystemTrayIcon::Context:
            notifyMouse(TrayMouseEvent::rightButtonDown);
            break;
        default:
            break;
        }
    });
}

QtTrayService::~QtTrayService() { icon_->hide(); }

bool QtTrayService::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtTrayService::setIcon(const QString& path)
{
    icon_->setIcon(QIcon(path));
    icon_->show();
}

void QtTrayService::setToolTip(const QString& toolTip) { icon_->setToolTip(toolTip); }

void QtTrayService::setContextMenu(const QList<TrayMenuItem>& items)
{
    menu_->clear();
    for (const TrayMenuItem& item : items) {
        if (item.type == TrayMenuItemType::separator) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(item.label);
        action->setEnabled(!item.disabled);
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { notifyClick(id); });
    }
    icon_->setContextMenu(menu_.get());
}

void QtTrayService::popUpContextMenu(bool bringAppToFront)
{
    // The tray may already have opened the attached menu for this click.
    if (menu_->isVisible())
        return;
    if (bringAppToFront)
        menu_->activateWindow();
    menu_->popup(QCursor::pos());
}

void QtTrayService::removeIcon() { icon_->hide(); }

void QtTrayService::addListener(std::shared_ptr<TrayListener> listener)
{
    if (listener)
        listeners_.push_back(std::move(listener));
}

void QtTrayService::removeListener(const TrayListener* listener)
{
    std::erase_if(listeners_, [listener](const auto& l) { return l.get() == listener; });
}

void QtTrayService::notifyMouse(TrayMouseEvent event)
{
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        l->onTrayIconMouseEvent(event);
}

void QtTrayService::notifyClick(int id)
{
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        l->onTrayMenuItemClick(id);
}

}  // namespace tamsora
