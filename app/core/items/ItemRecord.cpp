#include "core/items/ItemRecord.h"

#include "api/records/RecordErrors.h"
#include "api/records/RecordJson.h"
#include "core/items/JsonFields.h"

namespace tamsora {

using namespace jsonfields;

namespace {

const QString& itemRecordName()
{
    static const QString name = QStringLiteral("项目记录");
    return name;
}
const QString& fieldRecordName()
{
    static const QString name = QStringLiteral("字段记录");
    return name;
}
const QString& tagRecordName()
{
    static const QString name = QStringLiteral("标签记录");
    return name;
}

// "fields" and "tags" of an item: missing or null is an empty list, anything but an array
// is refused, and each element is read by its own reader.
template <class T, class Read>
QList<T> readList(const Json& item, const char* key, Read&& read)
{
    QList<T> out;
    const Json* list = member(item, key);
    if (!list)
        return out;
    if (!list->is_array())
        throw JsonTypeError(itemRecordName() + QStringLiteral(" 的 \"") + QLatin1String(key)
                            + QStringLiteral("\" 类型不对: 应为数组，而是 ") + jsonKindName(*list));
    out.reserve(qsizetype(list->size()));
    for (const Json& element : *list)
        out.append(read(element));
    return out;
}

// An empty object with room for `keys` members, so that filling it moves nothing.
Json objectWithRoom(size_t keys)
{
    Json json = Json::object();
    json.get_ref<Json::object_t&>().reserve(keys);
    return json;
}

}  // namespace

bool hasUnopenedField(const QList<FieldRecord>& fields)
{
    for (const FieldRecord& f : fields)
        if (f.unopened)
            return true;
    return false;
}

nlohmann::ordered_json fieldToJson(const FieldRecord& field)
{
    Json json = objectWithRoom(10);
    json["id"] = integerOrNull(field.id);
    json["vault_id"] = writeIntegerValue(field.vaultId);
    json["item_id"] = writeIntegerValue(field.itemId);
    json["field_name"] = writeTextValue(field.fieldName);
    json["field_type"] = writeTextValue(field.fieldType);
    json["field_value"] = writeTextValue(field.fieldValue);
    json["is_encrypted"] = writeIntegerValue(field.isEncrypted);
    json["sort_order"] = writeIntegerValue(field.sortOrder);
    json["created_at"] = writeIntegerValue(field.createdAt);
    json["updated_at"] = writeIntegerValue(field.updatedAt);
    return json;
}

nlohmann::ordered_json tagToJson(const TagRecord& tag)
{
    Json json = objectWithRoom(7);
    json["id"] = integerOrNull(tag.id);
    json["vault_id"] = writeIntegerValue(tag.vaultId);
    json["name"] = writeTextValue(tag.name);
    json["item_count"] = integerOrNull(tag.itemCount);
    json["color"] = writeTextValue(tag.color);
    json["created_at"] = writeIntegerValue(tag.createdAt);
    json["updated_at"] = writeIntegerValue(tag.updatedAt);
    return json;
}

nlohmann::ordered_json itemToJson(const ItemRecord& item)
{
    Json json = objectWithRoom(13);
    json["id"] = integerOrNull(item.id);
    json["vault_id"] = writeIntegerValue(item.vaultId);
    json["name"] = writeTextValue(item.name);
    json["sub_name"] = writeTextValue(item.subName);
    json["item_type"] = writeTextValue(item.itemType);
    json["icon"] = writeTextValue(item.icon);
    json["is_favorite"] = writeIntegerValue(item.isFavorite);
    json["archived"] = writeIntegerValue(item.archived);
    json["remark"] = writeTextValue(item.remark);
    json["created_at"] = writeIntegerValue(item.createdAt);
    json["updated_at"] = writeIntegerValue(item.updatedAt);
    Json fields = Json::array();
    fields.get_ref<Json::array_t&>().reserve(size_t(item.fields.size()));
    for (const FieldRecord& f : item.fields)
        fields.push_back(fieldToJson(f));
    json["fields"] = std::move(fields);
    Json tags = Json::array();
    tags.get_ref<Json::array_t&>().reserve(size_t(item.tags.size()));
    for (const TagRecord& t : item.tags)
        tags.push_back(tagToJson(t));
    json["tags"] = std::move(tags);
    return json;
}

FieldRecord fieldFromJson(const nlohmann::ordered_json& json)
{
    const QString& record = fieldRecordName();
    requireObject(json, record);
    FieldRecord field;
    field.id = optionalInteger(json, "id", record);
    field.vaultId = requiredInteger(json, "vault_id", record);
    field.itemId = requiredInteger(json, "item_id", record);
    field.fieldName = requiredText(json, "field_name", record);
    field.fieldType = requiredText(json, "field_type", record);
    field.fieldValue = requiredText(json, "field_value", record);
    field.isEncrypted = requiredInteger(json, "is_encrypted", record);
    field.sortOrder = requiredInteger(json, "sort_order", record);
    field.createdAt = requiredInteger(json, "created_at", record);
    field.updatedAt = requiredInteger(json, "updated_at", record);
    return field;
}

TagRecord tagFromJson(const nlohmann::ordered_json& json)
{
    const QString& record = tagRecordName();
    requireObject(json, record);
    TagRecord tag;
    tag.id = optionalInteger(json, "id", record);
    tag.vaultId = requiredInteger(json, "vault_id", record);
    tag.name = requiredText(json, "name", record);
    tag.color = requiredText(json, "color", record);
    tag.itemCount = optionalInteger(json, "item_count", record);
    tag.createdAt = requiredInteger(json, "created_at", record);
    tag.updatedAt = requiredInteger(json, "updated_at", record);
    return tag;
}

ItemRecord itemFromJson(const nlohmann::ordered_json& json)
{
    const QString& record = itemRecordName();
    requireObject(json, record);
    ItemRecord item;
    item.id = optionalInteger(json, "id", record);
    item.vaultId = requiredInteger(json, "vault_id", record);
    item.name = requiredText(json, "name", record);
    item.subName = requiredText(json, "sub_name", record);
    item.itemType = requiredText(json, "item_type", record);
    item.icon = requiredText(json, "icon", record);
    item.isFavorite = requiredInteger(json, "is_favorite", record);
    item.archived = optionalInteger(json, "archived", record).value_or(0);
    item.remark = requiredText(json, "remark", record);
    item.createdAt = requiredInteger(json, "created_at", record);
    item.updatedAt = requiredInteger(json, "updated_at", record);
    item.fields = readList<FieldRecord>(json, "fields", fieldFromJson);
    item.tags = readList<TagRecord>(json, "tags", tagFromJson);
    return item;
}

void to_json(nlohmann::ordered_json& json, const ItemRecord& item) { json = itemToJson(item); }

void to_json(nlohmann::ordered_json& json, const TagRecord& tag) { json = tagToJson(tag); }

}  // namespace tamsora
