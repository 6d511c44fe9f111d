#pragma once
// The form that changes an existing item in the workspace's side panel: it reads the item
// from the item list state, opens the sealed values for editing, and a save seals them again,
// sends the whole item and shows its detail. Tags and fields change the item only through a
// successful save.

#include "vault_ui/forms/ItemFormPage.h"

#include <QString>

#include <functional>
#include <optional>

namespace tamsora {

// What a refused save of a form that holds a value it never received says.
inline const QString kUnopenedSaveRefused = QStringLiteral("有字段无法解密，为保留原值已取消保存");

class EditItemPage : public ItemFormPage {
    Q_OBJECT
public:
    // `onClose` closes the side panel (the workspace's closePanel).
    EditItemPage(qint64 itemId, std::function<void()> onClose, QWidget* parent = nullptr);

    qint64 itemId() const { return itemId_; }
    bool isLoading() const { return loading_; }
    const std::optional<ItemRecord>& item() const { return item_; }

protected:
    QCoro::Task<void> save() override;

private:
    QCoro::Task<void> loadItemForEdit();

    qint64 itemId_;
    bool loading_ = true;
    std::optional<ItemRecord> item_;
};

}  // namespace tamsora
