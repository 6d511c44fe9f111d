#include "shell/design/BackRequest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tamsora {

namespace {

class BackRequestFilter final : public QObject {
public:
    BackRequestFilter(QWidget* page, std::function<void()> onBack)
        : QObject(page), page_(page), onBack_(std::move(onBack))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        bool back = false;
        if (event->type() == QEvent::MouseButtonPress)
            back = static_cast<QMouseEvent*>(event)->button() == Qt::BackButton;
        else if (event->type() == QEvent::KeyPress)
            back = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Back;
        if (back && watched->isWidgetType() && page_->isVisible()) {
            auto* target = static_cast<QWidget*>(watched);
            if (target == page_ || page_->isAncestorOf(target)) {
                // The close may destroy the page and this filter with it.
                const std::function<void()> onBack = onBack_;
                if (onBack)
                    onBack();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* page_;
    std::function<void()> onBack_;
};

}  // namespace

void handleBackRequests(QWidget* page, std::function<void()> onBack) { new BackRequestFilter(page, std::move(onBack)); }

}  // namespace tamsora
