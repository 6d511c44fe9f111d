#pragma once
// The form that creates an item of one type in the workspace's side panel: it starts with the
// type's default fields, and a save seals the values of the sensitive types, creates the item
// and shows its detail.

#include "vault_ui/forms/ItemFormPage.h"

#include <QString>

#include <functional>

namespace tamsora {

class AddItemPage : public ItemFormPage {
    Q_OBJECT
public:
    // `onClose` closes the side panel (the workspace's closePanel).
    AddItemPage(QString itemType, std::function<void()> onClose, QWidget* parent = nullptr);

    QString itemType() const { return itemType_; }

protected:
    QCoro::Task<void> save() override;

private:
    QString itemType_;
};

}  // namespace tamsora
