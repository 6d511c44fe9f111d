#pragma once
// The client's own records of the open vault's items, their fields and the vault's tags,
// and their JSON form. That form is shared by the sealed local caches, the export file and
// the browser bridge's item messages, so its keys, their order and their types are fixed:
//
//   item:  "id", "vault_id", "name", "sub_name", "item_type", "icon", "is_favorite",
//          "archived", "remark", "created_at", "updated_at", "fields", "tags"
//   field: "id", "vault_id", "item_id", "field_name", "field_type", "field_value",
//          "is_encrypted", "sort_order", "created_at", "updated_at"
//   tag:   "id", "vault_id", "name", "item_count", "color", "created_at", "updated_at"
//
// Only the ids and a tag's count may be null. The records are plain data with no value
// equality: lookups go by id, and a change is a new record that replaces the old one.

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tamsora {

struct FieldRecord {
    std::optional<qint64> id;
    qint64 vaultId = 0;
    qint64 itemId = 0;
    QString fieldName;
    QString fieldType;  // a field type code of FieldTypeCatalog (USERNAME, PASSWORD ...)
    // The plain value, or when isEncrypted is 1 the text sealed under the vault key.
    QString fieldValue;
    qint64 isEncrypted = 0;
    qint64 sortOrder = 0;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    // The service sent a value that could not be opened: fieldValue is "" in its place and
    // says nothing about what the service holds, so this field must never be sent back.
    // Not part of the JSON form; a record read from JSON is never marked.
    bool unopened = false;
};

struct TagRecord {
    std::optional<qint64> id;
    qint64 vaultId = 0;
    QString name;
    QString color;
    // Non-archived items of the vault that carry the tag; none until counted.
    std::optional<qint64> itemCount;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
};

struct ItemRecord {
    std::optional<qint64> id;
    qint64 vaultId = 0;
    QString name;
    QString subName;
    QString itemType;  // an item type key of ItemTypeCatalog (LOGIN, MEMO ...)
    QString icon;
    qint64 isFavorite = 0;
    qint64 archived = 0;
    QString remark;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    QList<FieldRecord> fields;
    QList<TagRecord> tags;
};

// True when a field of the list carries the unopened mark.
bool hasUnopenedField(const QList<FieldRecord>& fields);

nlohmann::ordered_json itemToJson(const ItemRecord& item);
nlohmann::ordered_json fieldToJson(const FieldRecord& field);
nlohmann::ordered_json tagToJson(const TagRecord& tag);

// Keys are taken by name, in any order; unknown keys are ignored. A required key that is
// missing, null or of another JSON type raises JsonTypeError. An item may lack "id" and
// "archived" (0), "fields" and "tags" (empty); a field may lack "id"; a tag "id" and
// "item_count".
ItemRecord itemFromJson(const nlohmann::ordered_json& json);
FieldRecord fieldFromJson(const nlohmann::ordered_json& json);
TagRecord tagFromJson(const nlohmann::ordered_json& json);

// So that items and tags, and lists of them, can be handed to the JSON writer directly.
void to_json(nlohmann::ordered_json& json, const ItemRecord& item);
void to_json(nlohmann::ordered_json& json, const TagRecord& tag);

}  // namespace tamsora
