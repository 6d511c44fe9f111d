#pragma once
// Item records as the tests make them before the service numbers them, the step that creates
// one on the service, an item as the service's list sends it, and an open vault to hold them.
// What a test does not name is empty or zero.

#include "core/items/ItemRecord.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace tamsora::test {

// A new field of the type code given (USERNAME, PASSWORD ...); when `encrypted` is 1 the
// value is the text sealed under the vault key.
inline FieldRecord sampleField(const QString& type, const QString& name, QString value, qint64 encrypted, qint64 order,
                               qint64 vaultId = 0)
{
    FieldRecord field;
    field.vaultId = vaultId;
    field.fieldName = name;
    field.fieldType = type;
    field.fieldValue = std::move(value);
    field.isEncrypted = encrypted;
    field.sortOrder = order;
    return field;
}

// A new tag, not yet counted.
inline TagRecord sampleTag(const QString& name)
{
    TagRecord tag;
    tag.name = name;
    return tag;
}

// A new login item of the vault with the fields and tags given.
inline ItemRecord sampleLogin(qint64 vaultId, const QString& name, QList<FieldRecord> fields,
                              QList<TagRecord> tags = {})
{
    ItemRecord item;
    item.vaultId = vaultId;
    item.name = name;
    item.itemType = QStringLiteral("LOGIN");
    item.fields = std::move(fields);
    item.tags = std::move(tags);
    return item;
}

// Creates the item with its own fields and tags on the service through the list state; the
// new id, or 0 (a test failure) when the service did not make it.
inline qint64 createOnService(ItemListState& items, const ItemRecord& item)
{
    const std::optional<qint64> id = await(items.createItem(item, item.fields, item.tags));
    EXPECT_TRUE(id && *id > 0) << item.name.toStdString();
    return id.value_or(0);
}

// An item as the service's list sends it, with the field objects given.
inline nlohmann::ordered_json serviceItemJson(qint64 id, qint64 vaultId, std::string name,
                                              nlohmann::ordered_json fields, qint64 updatedAt = 2)
{
    return {{"id", id},
            {"vault_id", vaultId},
            {"name", std::move(name)},
            {"item_type", "LOGIN"},
            {"icon", ""},
            {"favorite", false},
            {"archive", false},
            {"remark", ""},
            {"fields", std::move(fields)},
            {"tags", nlohmann::ordered_json::array()},
            {"created_at", 1},
            {"updated_at", updatedAt}};
}

// Opens the vault `id` named `name` under `key`, as an unlock leaves it: the record carries
// the key's salt, and `session` is its session id.
inline void openSampleVault(std::shared_ptr<VaultKeyService> key, qint64 id, const QString& name,
                            const QString& session)
{
    VaultRecord vault;
    vault.id = id;
    vault.name = name;
    vault.salt = key->saltText();
    OpenVault::set(std::move(key), vault, session);
}

}  // namespace tamsora::test
