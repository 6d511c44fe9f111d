#pragma once
// The form that creates an item of one type in the workspace's side panel.

#include <QString>
#include <QWidget>

#include <functional>

namespace tamsora {

class AddItemPage : public QWidget {
    Q_OBJECT
public:
    // `onClose` closes the side panel (the workspace's closePanel).
    AddItemPage(QString itemType, std::function<void()> onClose, QWidget* parent = nullptr);

private:
    std::function<void()> onClose_;
};

}  // namespace tamsora
