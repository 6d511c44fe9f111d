#pragma once
// The form that changes an existing item in the workspace's side panel.

#include <QString>
#include <QWidget>

#include <functional>

namespace tamsora {

class EditItemPage : public QWidget {
    Q_OBJECT
public:
    // `onClose` closes the side panel (the workspace's closePanel).
    EditItemPage(qint64 itemId, std::function<void()> onClose, QWidget* parent = nullptr);

private:
    std::function<void()> onClose_;
};

}  // namespace tamsora
