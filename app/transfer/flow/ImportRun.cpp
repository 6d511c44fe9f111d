/*
 * Runs an import's records one after the other through the open vault. importRecords takes the
 * name map and the vault generation once, then passes each record to importParsedItem, which seals
 * it, sends it as an update or a create, and has applyFlags follow a create. Any co_await may let
 * the vault or the list change, so the list is held through a QPointer that is tested again and
 * the generation is compared before each record. Outcomes and exceptions end up as counts.
 */
#include "transfer/flow/ImportRun.h"

#include "core/catalog/FieldTypeCatalog.h"
#include "core/crypto/VaultKeyService.h"
#include "core/service/ItemDetailActions.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace tamsora {

namespace {

// The record as it is sent: the open vault's id on the item and every field, and each value
// of a sensitive type sealed under the vault key (its sealed flag stays as the importer set it).
QCoro::Task<ItemRecord> sealedForVault(ItemRecord record, qint64 vaultId, std::shared_ptr<VaultKeyService> key)
{
    // The record is taken by value, so it lives in the coroutine's frame and the `field` reference
    // below stays valid while a sealing is awaited.
    record.vaultId = vaultId;
    for (FieldRecord& field : record.fields) {
        field.vaultId = vaultId;
        if (!SensitiveFieldTypes::contains(field.fieldType))
            continue;
        auto sealing = key->encryptText(field.fieldValue);
        field.fieldValue = co_await std::move(sealing);
    }
    co_return record;
}

// The flag calls that follow a create; their failures are logged by them and change nothing
// of the count.
QCoro::Task<void> applyFlags(ItemListState& items, qint64 id, const ItemRecord& record, ApiClient api)
{
    // Only the exact value 1 asks for a call. The two calls are independent: a failed favourite
    // call does not keep the archive call from being sent.
    if (record.isFavorite == 1) {
        auto marking = setItemFavourite(items, id, true, api);
        if (!co_await std::move(marking))
            logError(QStringLiteral("导入项目后设置收藏失败: ") + QString::number(id));
    }
    if (record.archived == 1) {
        auto archiving = setItemArchived(items, id, true, api);
        if (!co_await std::move(archiving))
            logError(QStringLiteral("导入项目后归档失败: ") + QString::number(id));
    }
}

}  // namespace

bool isSameItemName(const QString& itemName, const QString& recordName) { return itemName == recordName; }

QHash<QString, qint64> itemIdsByName(const QList<ItemRecord>& items)
{
    QHash<QString, qint64> ids;
    ids.reserve(items.size());
    // An item without an id is passed over, so it does not block a later one of the same name.
    // QHash::insert replaces an existing value, so without the contains test the last item of a
    // name would win.
    for (const ItemRecord& item : items)
        if (item.id && !ids.contains(item.name))
            ids.insert(item.name, *item.id);
    return ids;
}

QCoro::Task<ImportOutcome> importParsedItem(ItemListState& items, ItemRecord record, std::optional<qint64> existingId,
                                            ApiClient api)
{
    // Key and vault are taken together before the first suspension, so the stamped vault id and
    // the sealing key match. The shared pointer keeps the key object alive until the sealing ends.
    const std::shared_ptr<VaultKeyService> key = currentVaultKey();
    const std::optional<VaultRecord> vault = currentVault();
    if (!key || !vault) {
        logError(QStringLiteral("导入项目失败: 没有打开的保险库"));
        co_return ImportOutcome::failed;
    }
    // The reference `items` may outlive its object across a co_await; the QPointer turns null when
    // the list is destroyed.
    QPointer<ItemListState> state(&items);
    auto sealing = sealedForVault(std::move(record), vault->id, key);
    const ItemRecord item = co_await std::move(sealing);
    if (!state)
        co_return ImportOutcome::failed;

    // This branch returns, so the flag calls run only after a create.
    if (existingId) {
        auto updating = state->updateItem(*existingId, item, item.fields, item.tags);
        co_return co_await std::move(updating) ? ImportOutcome::updated : ImportOutcome::failed;
    }
    auto creating = state->createItem(item, item.fields, item.tags);
    const std::optional<qint64> id = co_await std::move(creating);
    if (!id)
        co_return ImportOutcome::failed;
    // If the list went away during the create, the flag calls are dropped but the record still
    // counts as created.
    if (state) {
        auto flagging = applyFlags(*state, *id, item, api);
        co_await std::move(flagging);
    }
    co_return ImportOutcome::created;
}

QCoro::Task<ImportCounts> importRecords(ItemListState& items, std::vector<ItemRecord> records, ImportRunOptions options)
{
    // `skipped` stays 0 here, since this loop sees only records the importer produced.
    ImportCounts counts;
    const int total = int(records.size());
    const quint64 generation = OpenVault::generation();
    QPointer<ItemListState> state(&items);
    // Only the items that were there before the run; each is taken out once it was updated.
    QHash<QString, qint64> existing = itemIdsByName(items.items());
    // At least 1, because a batch size of 0 would divide by zero in the modulo below.
    const int batchSize = std::max(1, options.batchSize);
    bool vaultGoneLogged = false;

    std::unique_ptr<ItemListState::ChangeBatch> batch;
    for (int j = 0; j < total; ++j) {
        // The current record counts too: with 10 records and the list gone at j = 4, 6 are added
        // as failed. The callbacks are not called for these.
        if (!state) {
            counts.failed += total - j;
            break;
        }
        if (!batch)
            batch = std::make_unique<ItemListState::ChangeBatch>(*state);
        ItemRecord& record = records[size_t(j)];
        if (OpenVault::generation() != generation) {
            // Locked, or another vault opened meanwhile: nothing more goes to any vault.
            if (!vaultGoneLogged)
                logError(QStringLiteral("导入项目失败: 保险库已锁定或已切换"));
            vaultGoneLogged = true;
            ++counts.failed;
        } else {
            std::optional<qint64> existingId;
            const auto found = existing.constFind(record.name);
            if (found != existing.constEnd()) {
                // The entry goes before the update is sent, so a failed update uses it up too.
                // With one "Mail" in the vault and two "Mail" records, the first updates it and
                // the second is created.
                existingId = *found;
                existing.erase(found);
            }
            std::exception_ptr error;
            try {
                auto importing = importParsedItem(*state, std::move(record), existingId, options.api);
                switch (co_await std::move(importing)) {
                case ImportOutcome::created:
                    ++counts.created;
                    break;
                case ImportOutcome::updated:
                    ++counts.updated;
                    break;
                case ImportOutcome::failed:
                    ++counts.failed;
                    break;
                }
            } catch (...) {
                // An exception leaves the co_await before any case has run, so the record is
                // counted once, as failed.
                error = std::current_exception();
            }
            if (error) {
                ++counts.failed;
                logError(QStringLiteral("导入项目失败: ") + errorText(error));
            }
        }
        record = ItemRecord();  // its plain values go as soon as it is done
        // Ends the batch; the next record opens a new one. With 450 records and a size of 200 this
        // happens after 200 and 400, and the reset behind the loop ends the last 50.
        if ((j + 1) % batchSize == 0)
            batch.reset();
        if (options.onActivity)
            options.onActivity();
        if (options.onProgress)
            options.onProgress(j + 1, total);
    }
    batch.reset();
    co_return counts;
}

}  // namespace tamsora
