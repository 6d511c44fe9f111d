#pragma once
// The read-only view of one item in the workspace's side panel.

#include <QString>
#include <QWidget>

#include <functional>

namespace tamsora {

class ItemDetailPage : public QWidget {
    Q_OBJECT
public:
    // `onClose` closes the side panel (the workspace's closePanel).
    ItemDetailPage(qint64 itemId, std::function<void()> onClose, QWidget* parent = nullptr);

private:
    std::function<void()> onClose_;
};

}  // namespace tamsora
