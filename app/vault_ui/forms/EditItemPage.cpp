#include "vault_ui/forms/EditItemPage.h"

#include "core/catalog/ItemTypeCatalog.h"
#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "shell/design/Toast.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace tamsora {

namespace {

struct OpenedValue {
    QString value;
    bool unopened = false;
    std::optional<QString> kept;  // the stored sealed value of a value that did not open
};

// The value of a stored field as the form edits it. A sealed value that does not open stays
// as stored, marked; a value that never reached this client is marked with nothing kept.
QCoro::Task<OpenedValue> openFieldValue(std::shared_ptr<VaultKeyService> key, FieldRecord field)
{
    if (field.unopened)
        co_return OpenedValue{QString(), true, std::nullopt};
    if (field.isEncrypted != 1 || !key)
        co_return OpenedValue{field.fieldValue, false, std::nullopt};
    try {
        auto opening = key->decryptText(field.fieldValue);
        QString plain = co_await std::move(opening);
        co_return OpenedValue{std::move(plain), false, std::nullopt};
    } catch (...) {
        // Nothing of the value or the reason goes anywhere; the row shows its mark.
    }
    co_return OpenedValue{QString(), true, field.fieldValue};
}

}  // namespace

EditItemPage::EditItemPage(qint64 itemId, std::function<void()> onClose, QWidget* parent)
    : ItemFormPage(std::move(onClose), parent), itemId_(itemId)
{
    setObjectName(QStringLiteral("EditItemPage"));
    showLoading();
    // The workspace places the page after making it; the item is looked up once it is in place.
    QTimer::singleShot(0, this, [this] { loadItemForEdit(); });
}

QCoro::Task<void> EditItemPage::loadItemForEdit()
{
    QPointer<ItemFormPage> self(this);
    const std::shared_ptr<VaultKeyService> key = currentVaultKey();
    if (!currentVault()) {
        showToast(this, QStringLiteral("未找到已登录保险库，请先登录"), ToastType::error);
        co_return;
    }
    const ItemListState* items = itemListState();
    const std::optional<ItemRecord> found = items ? items->getItemById(itemId_) : std::nullopt;
    if (!found) {
        showToast(this, QStringLiteral("未找到该项目"), ToastType::error);
        co_return;
    }
    // Every value starts opening at once; the rows keep the item's field order.
    std::vector<QCoro::Task<OpenedValue>> opening;
    opening.reserve(static_cast<size_t>(found->fields.size()));
    for (const FieldRecord& field : found->fields)
        opening.push_back(openFieldValue(key, field));
    std::vector<std::unique_ptr<ItemFormRow>> rows;
    for (qsizetype i = 0; i < found->fields.size(); ++i) {
        const FieldRecord& field = found->fields[i];
        OpenedValue opened = co_await std::move(opening[static_cast<size_t>(i)]);
        auto row = makeFormRow(field.fieldType, field.fieldName, opened.value,
                               field.id ? std::optional<QString>(QString::number(*field.id)) : std::nullopt);
        row->unopened = opened.unopened;
        row->keptValue = std::move(opened.kept);
        rows.push_back(std::move(row));
    }
    if (!stillShown(self))
        co_return;
    item_ = found;
    setControllers(found->name, found->remark);
    for (auto& row : rows)
        addRow(std::move(row));
    showForm(ItemFormTexts{.title = QStringLiteral("编辑项目"),
                           .typeLabel = ItemTypeCatalog::labelOrKey(found->itemType),
                           .typeIcon = ItemTypeCatalog::iconOrGeneric(found->itemType),
                           .fieldsSubtitle = QStringLiteral("调整字段内容、顺序或添加自定义字段"),
                           .notesSubtitle = QStringLiteral("更新说明并维护分类标签"),
                           .deleteAnyRow = true,
                           .focusScopeName = QStringLiteral("EditPasswordItemFormFocusScope")},
             found->tags);
    loading_ = false;
}

QCoro::Task<void> EditItemPage::save()
{
    if (loading_ || !item_)
        co_return;
    QPointer<ItemFormPage> self(this);
    const std::optional<SaveStart> start = beginSave();
    if (!start)
        co_return;
    std::vector<FormRowSnapshot> rows = snapshotRows();
    if (std::any_of(rows.begin(), rows.end(), [](const FormRowSnapshot& r) { return r.unopened && !r.keptValue; })) {
        // Its value is unknown here: sending the row would overwrite what the service holds.
        showToast(this, kUnopenedSaveRefused, ToastType::error);
        setSaving(false);
        co_return;
    }
    const ItemRecord loaded = *item_;
    const QList<TagRecord> tags = formTags();
    ItemListState* items = itemListState();
    std::exception_ptr error;
    try {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 id = loaded.id.value_or(itemId_);
        auto sealing = sealRows(self, std::move(rows), start->key, 0, loaded.vaultId, id, now);
        const std::optional<QList<FieldRecord>> fields = co_await std::move(sealing);
        if (!fields || !stillShown(self))
            co_return;
        if (!items)
            throw std::runtime_error("未找到项目列表");
        ItemRecord update;
        update.id = loaded.id;
        update.vaultId = loaded.vaultId;
        update.itemType = loaded.itemType;
        update.icon = loaded.icon;
        update.isFavorite = loaded.isFavorite;
        update.createdAt = loaded.createdAt;
        update.name = start->name;
        update.remark = start->remark;
        update.updatedAt = now;
        auto updating = items->updateItem(id, update, *fields, tags);
        const bool ok = co_await std::move(updating);
        if (!stillShown(self))
            co_return;
        finishSave(ok ? std::optional<qint64>(id) : std::nullopt, QStringLiteral("更新成功"),
                   QStringLiteral("更新失败"));
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (stillShown(self))
        failSave(QStringLiteral("更新项目"), QStringLiteral("更新失败: "), error);
}

}  // namespace tamsora
