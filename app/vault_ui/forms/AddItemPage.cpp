/*
 * Builds the form for a new item from the default fields of its type and creates the item when the
 * form is saved. The constructor fills the rows and then has the base class lay them out. save()
 * is a coroutine: beginSave() locks the buttons and checks the name, the rows are copied and
 * sealed, and createItem() gets the result. After both waits the page may be gone or closed, so it
 * is checked before anything of it is touched.
 */
#include "vault_ui/forms/AddItemPage.h"

#include "core/catalog/ItemTypeCatalog.h"
#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemListState.h"
#include "shell/design/Toast.h"

#include <QDateTime>

#include <exception>
#include <stdexcept>

namespace tamsora {

AddItemPage::AddItemPage(QString itemType, std::function<void()> onClose, QWidget* parent)
    : ItemFormPage(std::move(onClose), parent), itemType_(std::move(itemType))
{
    setObjectName(QStringLiteral("AddItemPage"));
    setControllers(QString(), QString());
    // These rows wait in the base class without widgets until showForm() lays them out, so they
    // have to be added before it.
    for (const QString& code : ItemTypeTemplates::fieldTypes(itemType_))
        addRow(makeFormRow(code, ItemTypeTemplates::defaultFieldName(code), QString()));
    const QString typeLabel = ItemTypeCatalog::labelOrKey(itemType_);
    showForm(ItemFormTexts{.title = QStringLiteral("添加 ") + typeLabel,
                           .typeLabel = typeLabel,
                           .typeIcon = ItemTypeCatalog::iconOrGeneric(itemType_),
                           .fieldsSubtitle = QStringLiteral("默认字段可调整顺序，也可以添加自定义字段"),
                           .notesSubtitle = QStringLiteral("补充说明并使用标签分类"),
                           .deleteAnyRow = false,
                           .focusScopeName = QStringLiteral("AddPasswordItemFormFocusScope")},
             {});
}

QCoro::Task<void> AddItemPage::save()
{
    QPointer<ItemFormPage> self(this);
    const std::optional<SaveStart> start = beginSave();
    if (!start)
        co_return;
    std::vector<FormRowSnapshot> rows = snapshotRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const FormRowSnapshot& row = rows[i];
        // The first row with an empty part stops the save. The name is looked at first, so a row
        // with both parts empty gets the focus in its name.
        if (row.name.isEmpty() || row.value.isEmpty()) {
            showToast(this, QStringLiteral("字段不能为空"), ToastType::warn);
            setSaving(false);
            focusRowAtFault(static_cast<int>(i), row.name.isEmpty());
            co_return;
        }
    }
    const QList<TagRecord> tags = formTags();
    ItemListState* items = itemListState();
    std::exception_ptr error;
    try {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Neither the item nor its fields have an id yet: new rows carry none, and the item id is
        // 0.
        auto sealing = sealRows(self, std::move(rows), start->key, std::nullopt, start->vaultId, 0, now);
        const std::optional<QList<FieldRecord>> fields = co_await std::move(sealing);
        // The buttons stay busy on this way out, since the page that holds them is gone or closed.
        if (!fields || !stillShown(self))
            co_return;
        if (!items)
            throw std::runtime_error("未找到项目列表");
        ItemRecord item;
        item.vaultId = start->vaultId;
        item.name = start->name;
        item.itemType = itemType_;
        item.remark = start->remark;
        item.createdAt = now;
        item.updatedAt = now;
        auto creating = items->createItem(item, *fields, tags);
        const std::optional<qint64> id = co_await std::move(creating);
        if (!stillShown(self))
            co_return;
        // An id below 1 counts as a failure: a returned 0 shows "保存失败" and opens no detail.
        finishSave(id && *id >= 1 ? id : std::nullopt, QStringLiteral("保存成功"), QStringLiteral("保存失败"));
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (stillShown(self))
        failSave(QStringLiteral("保存项目"), QStringLiteral("保存失败: "), error);
}

}  // namespace tamsora
