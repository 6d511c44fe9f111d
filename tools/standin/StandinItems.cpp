// Password items, their field-level change log, and tags, inside one vault session.
#include "StandinCommon.h"
#include "StandinService.h"

#include <QSet>

#include <algorithm>

namespace tamsora::standin {

namespace {

const QString kNoItem = QStringLiteral("密码项目不存在");
const QString kOtherVault = QStringLiteral("无权访问此保险库");

const char* const kTagColors[] = {"#2F6BFF", "#16A34A", "#F59E0B", "#EF4444",
                                  "#8B5CF6", "#06B6D4", "#EC4899", "#64748B"};

// Keeps the order of first appearance. Names are compared after trimming and with case: " a ", "",
// "a", "A" becomes "a", "A".
QStringList cleanTagNames(const QStringList& names)
{
    QStringList out;
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

// An entry about the item as a whole, with only the action and time filled in. setItemFlag uses
// it; updateItem builds its own entries, which also carry field names and values.
LogEntry itemLog(const char* action)
{
    LogEntry entry;
    entry.action = QString::fromLatin1(action);
    entry.createdAt = nowSeconds();
    return entry;
}

}  // namespace

Json StandinService::itemJson(const Item& item) const
{
    // Pointers are sorted instead of the fields themselves, so the stored order stays as it is and
    // no value is copied.
    std::vector<const Field*> fields;
    for (const Field& f : item.fields)
        fields.push_back(&f);
    // The sort must be stable: sort_order falls back to 0 when a client leaves it out, and such
    // fields should come back in the order they were stored. Orders 2, 0, 0 for a, b, c give b, c,
    // a.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const Field* a, const Field* b) { return a->sortOrder < b->sortOrder; });

    Json fieldList = Json::array();
    for (const Field* f : fields) {
        Json field = Json::object();
        field["field_name"] = u8(f->name);
        field["field_type"] = u8(f->type);
        // Values are sealed on the way out whatever the field's encrypted flag says; the flag is
        // only passed along.
        field["field_value"] = u8(seal(f->value));
        field["id"] = f->id;
        field["item_id"] = item.id;
        // The same number as "id", repeated under the name that readItemInput reads, so a client
        // can send the field back and have updateItem match it.
        field["field_id"] = f->id;
        field["is_encrypted"] = f->encrypted;
        field["sort_order"] = f->sortOrder;
        fieldList.push_back(std::move(field));
    }
    Json tagList = Json::array();
    // An item stores tag names only. Each is looked up among the tags of the item's own vault to
    // get its id and color, and a name without a tag record is left out of the reply.
    for (const QString& name : item.tags) {
        for (const auto& [id, tag] : store_.tags) {
            if (tag.vaultId == item.vaultId && tag.name == name) {
                Json t = Json::object();
                t["id"] = tag.id;
                t["name"] = u8(tag.name);
                t["color"] = u8(tag.color);
                tagList.push_back(std::move(t));
                break;
            }
        }
    }
    Json out = Json::object();
    out["id"] = item.id;
    out["vault_id"] = item.vaultId;
    out["name"] = u8(item.name);
    out["item_type"] = u8(item.itemType);
    out["icon"] = u8(item.icon);
    out["favorite"] = item.favorite;
    out["archive"] = item.archive;
    out["remark"] = u8(item.remark);
    out["fields"] = std::move(fieldList);
    out["tags"] = std::move(tagList);
    out["created_at"] = item.createdAt;
    out["updated_at"] = item.updatedAt;
    return out;
}

Json StandinService::logJson(const LogEntry& entry) const
{
    Json out = Json::object();
    out["action"] = u8(entry.action);
    out["opt_field_type"] = u8(entry.fieldType);
    out["opt_field_old_name"] = u8(entry.oldName);
    out["opt_field_new_name"] = u8(entry.newName);
    out["created_at"] = entry.createdAt;
    // A missing value leaves its key out instead of sending null: a CREATE entry has no old value
    // and a DELETE entry has no new one.
    if (entry.oldValue)
        out["opt_field_old_value"] = u8(seal(*entry.oldValue));
    if (entry.newValue)
        out["opt_field_new_value"] = u8(seal(*entry.newValue));
    out["is_encrypted"] = entry.encrypted;
    return out;
}

// Adds a tag record for each name the vault does not have yet. Names match exactly and per vault,
// so the same name in two vaults makes two records, each with its own id and color.
void StandinService::ensureTags(qint64 vaultId, const QStringList& names)
{
    for (const QString& name : names) {
        const bool exists = std::any_of(store_.tags.begin(), store_.tags.end(), [&](const auto& e) {
            return e.second.vaultId == vaultId && e.second.name == name;
        });
        if (exists)
            continue;
        Tag tag;
        tag.id = store_.nextTagId++;
        tag.vaultId = vaultId;
        tag.name = name;
        // Colors go round by tag id: with 8 colors, id 1 takes index 0, id 8 index 7, and id 9
        // index 0 again. Ids must start at 1, since 0 would give index -1.
        tag.color = QString::fromLatin1(kTagColors[(tag.id - 1) % qint64(std::size(kTagColors))]);
        store_.tags.emplace(tag.id, std::move(tag));
    }
}

// Returns null both for an unknown id and for an item of another vault, so callers answer the same
// 404 and do not reveal that the id exists elsewhere. The pointer leads into the store and must
// not be used once the item is erased.
Item* StandinService::itemInSession(Context& c, qint64 itemId)
{
    auto it = store_.items.find(itemId);
    if (it == store_.items.end() || it->second.vaultId != c.session->vaultId)
        return nullptr;
    return &it->second;
}

// Shared by addItem and updateItem. On nullopt the caller answers from c.errors. Vault and name
// rules are left to the callers, because their failure replies carry different data.
std::optional<StandinService::ItemInput> StandinService::readItemInput(Context& c)
{
    auto body = parseJsonBody(c.request, c.errors);
    if (!body)
        return std::nullopt;
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    ItemInput in;
    in.vaultId = r.integer("vault_id");
    in.name = r.text("name");
    in.itemType = r.text("item_type");
    in.remark = r.text("remark");
    const auto fields = r.objectList("fields");
    for (size_t i = 0; i < fields.size(); ++i) {
        BodyReader f(*fields[i], r.elementWhere("fields", i), c.errors, keys_.servicePrivate);
        ItemInput::FieldInput field;
        field.name = f.text("field_name");
        field.type = f.text("field_type");
        field.value = f.sealedText("field_value");
        // 0 stands for "no id": updateItem matches only ids above 0, so a field sent without one
        // counts as new.
        field.fieldId = f.integerOr("field_id", 0);
        field.encrypted = f.booleanOr("is_encrypted", false);
        field.sortOrder = f.integerOr("sort_order", 0);
        in.fields.push_back(std::move(field));
    }
    in.tags = cleanTagNames(r.textListOr("tags", {}));
    // Checked once, after the whole body has been read, so that one reply can report several bad
    // fields. Nothing read before this point may be used if an error was noted.
    if (!c.errors.empty())
        return std::nullopt;
    return in;
}

Reply StandinService::listTags(Context& c)
{
    Json list = Json::array();
    for (const auto& [id, tag] : store_.tags) {
        if (tag.vaultId != c.session->vaultId)
            continue;
        Json t = Json::object();
        t["id"] = tag.id;
        t["name"] = u8(tag.name);
        t["color"] = u8(tag.color);
        list.push_back(std::move(t));
    }
    return okReply(std::move(list), QStringLiteral("获取成功"));
}

Reply StandinService::listItems(Context& c)
{
    // Each item is listed in full, fields and tags included. A vault without items gives an empty
    // array, not an error.
    Json list = Json::array();
    for (const auto& [id, item] : store_.items)
        if (item.vaultId == c.session->vaultId)
            list.push_back(itemJson(item));
    return okReply(std::move(list), QStringLiteral("获取成功"));
}

Reply StandinService::addItem(Context& c)
{
    auto in = readItemInput(c);
    if (!in)
        return c.errors.reply();
    // The session decides which vault may be written; the body must name the same one. Failure
    // data is 0 here because success returns the new item's id, while updateItem uses false to go
    // with its true.
    if (in->vaultId != c.session->vaultId)
        return failReply(403, kOtherVault, 0);
    // Trimming serves only this test. A name with outer spaces is stored as it was sent.
    if (in->name.trimmed().isEmpty())
        return failReply(400, QStringLiteral("项目名称不能为空"), 0);

    Item item;
    item.id = store_.nextItemId++;
    item.vaultId = in->vaultId;
    item.name = in->name;
    item.itemType = in->itemType;
    item.remark = in->remark;
    item.tags = in->tags;
    item.createdAt = item.updatedAt = nowSeconds();
    // Field ids come from one counter for the whole store, so they are unique across items. Any
    // field_id the client sent is ignored for a new item.
    for (auto& f : in->fields)
        item.fields.push_back(Field{store_.nextFieldId++, f.name, f.type, f.value, f.encrypted, f.sortOrder});
    // Must come before the item is moved into the store, as it reads the item's vault and tags;
    // the id is copied below for the same reason.
    ensureTags(item.vaultId, item.tags);
    const qint64 id = item.id;
    store_.items.emplace(id, std::move(item));
    return okReply(id, QStringLiteral("创建成功"));
}

Reply StandinService::itemDetail(Context& c)
{
    const auto id = pathId(c, 0, "item_id");
    if (!id)
        return c.errors.reply();
    Item* item = itemInSession(c, *id);
    if (!item)
        return statusReply(404, kNoItem);
    return okReply(itemJson(*item), QStringLiteral("获取成功"));
}

Reply StandinService::updateItem(Context& c)
{
    const auto id = pathId(c, 0, "item_id");
    auto in = readItemInput(c);
    // Path and body have both been read by now, so the reply can cover errors from either.
    if (!id || !in)
        return c.errors.reply();
    Item* item = itemInSession(c, *id);
    if (!item)
        return statusReply(404, kNoItem);
    if (in->vaultId != c.session->vaultId)
        return failReply(403, kOtherVault, false);
    if (in->name.trimmed().isEmpty())
        return failReply(400, QStringLiteral("项目名称不能为空"), false);

    // Fields are matched by id; a field the client sends without a known id is new, and a
    // stored field it no longer sends is removed. Each difference is one log entry.
    const qint64 now = nowSeconds();
    std::vector<Field> fields;
    // Ids of stored fields already claimed by a sent field. It stops one stored field from being
    // used twice, and what is missing from it at the end was removed by the client.
    QSet<qint64> kept;
    std::vector<LogEntry> logs;
    for (const auto& f : in->fields) {
        auto old = std::find_if(item->fields.begin(), item->fields.end(),
                                [&](const Field& o) { return f.fieldId > 0 && o.id == f.fieldId; });
        // With stored fields 5 and 6 and sent ids 5, 5, 0, the first 5 keeps its id, the second 5
        // and the 0 become new fields with fresh ids, and 6 is removed. The log gets two CREATE
        // entries and one DELETE, plus an UPDATE if the first 5 differs.
        if (old != item->fields.end() && !kept.contains(old->id)) {
            kept.insert(old->id);
            // The sort order is not compared, so moving a field is saved below but leaves no log
            // entry.
            if (old->name != f.name || old->type != f.type || old->value != f.value || old->encrypted != f.encrypted) {
                logs.push_back(LogEntry{QStringLiteral("UPDATE"), f.type, old->name, f.name, old->value, f.value,
                                        f.encrypted, now});
            }
            fields.push_back(Field{old->id, f.name, f.type, f.value, f.encrypted, f.sortOrder});
        } else {
            logs.push_back(
                LogEntry{QStringLiteral("CREATE"), f.type, QString(), f.name, std::nullopt, f.value, f.encrypted, now});
            fields.push_back(Field{store_.nextFieldId++, f.name, f.type, f.value, f.encrypted, f.sortOrder});
        }
    }
    // Needs the old field list, so it has to run before item->fields is replaced.
    for (const Field& old : item->fields) {
        if (!kept.contains(old.id)) {
            logs.push_back(LogEntry{QStringLiteral("DELETE"), old.type, old.name, QString(), old.value, std::nullopt,
                                    old.encrypted, now});
        }
    }
    item->name = in->name;
    item->itemType = in->itemType;
    item->remark = in->remark;
    item->tags = in->tags;
    item->fields = std::move(fields);
    // Set even when nothing differs. Changes to the name, type, remark or tags show only here,
    // since log entries are made for fields alone.
    item->updatedAt = now;
    item->logs.insert(item->logs.end(), logs.begin(), logs.end());
    ensureTags(item->vaultId, item->tags);
    store_.pruneTags(item->vaultId);
    return okReply(true, QStringLiteral("修改成功"));
}

Reply StandinService::deleteItem(Context& c)
{
    const auto id = pathId(c, 0, "item_id");
    if (!id)
        return c.errors.reply();
    Item* item = itemInSession(c, *id);
    if (!item)
        return statusReply(404, kNoItem);
    // Copied first, because erasing destroys the item that the pointer leads to.
    const qint64 vaultId = item->vaultId;
    store_.items.erase(*id);
    store_.pruneTags(vaultId);
    return okReply(true, QStringLiteral("删除成功"));
}

// Serves both archiveItem and favoriteItem; `archive` picks the flag to set and the action names
// to log.
Reply StandinService::setItemFlag(Context& c, bool archive)
{
    const auto id = pathId(c, 0, "item_id");
    auto body = parseJsonBody(c.request, c.errors);
    if (!id || !body)
        return c.errors.reply();
    BodyReader r(*body, Json::array({"body"}), c.errors, keys_.servicePrivate);
    // Both calls carry their flag under "favorite".
    const bool on = r.boolean("favorite");
    if (!c.errors.empty())
        return c.errors.reply();
    Item* item = itemInSession(c, *id);
    if (!item)
        return statusReply(404, kNoItem);
    bool& flag = archive ? item->archive : item->favorite;
    // Repeating a call succeeds but changes nothing: two calls with true leave one FAVORITE entry
    // and one new update time.
    if (flag != on) {
        flag = on;
        item->updatedAt = nowSeconds();
        item->logs.push_back(itemLog(archive ? (on ? "ARCHIVE" : "UNARCHIVE") : (on ? "FAVORITE" : "UNFAVORITE")));
    }
    return okReply(true, QStringLiteral("操作成功"));
}

Reply StandinService::archiveItem(Context& c) { return setItemFlag(c, true); }

Reply StandinService::favoriteItem(Context& c) { return setItemFlag(c, false); }

Reply StandinService::itemLogs(Context& c)
{
    const auto id = pathId(c, 0, "item_id");
    if (!id)
        return c.errors.reply();
    // The log is kept inside the item, so deleting an item ends its history too, and asking for it
    // then gives this 404.
    Item* item = itemInSession(c, *id);
    if (!item)
        return statusReply(404, kNoItem);
    Json list = Json::array();
    // Entries are appended oldest first and read backwards to give the newest first. Within one
    // update, the DELETE entries therefore come before the CREATE and UPDATE ones.
    for (auto it = item->logs.rbegin(); it != item->logs.rend(); ++it)
        list.push_back(logJson(*it));
    return okReply(std::move(list), QStringLiteral("获取成功"));
}

}  // namespace tamsora::standin
