/*
 * Maps the bytes of a JSON export to item records. parseBitwardenJson checks the root, gathers the
 * folder names by id, makes sure that every entry is an object and then converts them in file
 * order. convertBitwardenItem sets the item's own values and passes the JSON group of its type to
 * one of the field functions, which write through a FieldSink with one shared sort order. An
 * ImportError from any step drops what was converted and leaves only its text in the result.
 */
#include "transfer/import/BitwardenImporter.h"

#include <QHash>

namespace tamsora {

using namespace Qt::StringLiterals;
using Json = nlohmann::json;

namespace {

// Fields of one item in the making: each added field takes the item's next sort order.
struct FieldSink {
    // Apart from `now`, the members refer to the context and to locals of convertBitwardenItem, so
    // a sink must not outlive the conversion of its item.
    const ImportContext& ctx;
    ItemRecord& item;
    SortOrderCounter& order;
    qint64 now;

    void add(const QString& name, const QString& type, const QString& value)
    {
        item.fields.append(importedField(ctx, name, type, value, order.nextSortOrder(), now));
    }
    // A field only when the member is present and its text non-empty.
    void addMember(const Json& group, const char* key, const QString& name, const QString& type)
    {
        // An empty value returns before add(), so it takes no sort order and leaves no gap in the
        // numbering.
        const QString value = jsonMemberText(group, key);
        if (!value.isEmpty())
            add(name, type, value);
    }
};

void loginFields(const Json& login, FieldSink& out)
{
    out.addMember(login, "username", u"用户名"_s, u"USERNAME"_s);
    out.addMember(login, "password", u"密码"_s, u"PASSWORD"_s);
    out.addMember(login, "totp", u"一次性口令"_s, u"TOTP"_s);
    const Json* uris = jsonMember(login, "uris");
    if (!uris || !uris->is_array())
        return;
    // Each address becomes a field of its own under the same name. An entry may be an object with
    // a "uri" member or the bare text; one that gives no text is passed over.
    for (const Json& uri : *uris) {
        const QString text = uri.is_object() ? jsonMemberText(uri, "uri") : jsonText(uri).value_or(QString());
        if (!text.isEmpty())
            out.add(u"网址"_s, u"URL"_s, text);
    }
}

// Joins year and month, padding the month to two digits: "2027" and "3" give "2027-03". With only
// one of them, that text is returned as it is, so a lone month stays "3". With neither, the result
// is empty and cardFields adds no expiry field.
QString cardExpiry(const Json& card)
{
    const QString year = jsonMemberText(card, "expYear");
    const QString month = jsonMemberText(card, "expMonth");
    if (year.isEmpty())
        return month;
    if (month.isEmpty())
        return year;
    return year + u'-' + month.rightJustified(2, u'0');
}

void cardFields(const Json& card, FieldSink& out)
{
    out.addMember(card, "cardholderName", u"持卡人"_s, u"USERNAME"_s);
    out.addMember(card, "brand", u"品牌"_s, u"STRING"_s);
    out.addMember(card, "number", u"银行卡号"_s, u"CARD_NUMBER"_s);
    if (const QString expiry = cardExpiry(card); !expiry.isEmpty())
        out.add(u"过期日期"_s, u"EXPIRATION_DATE"_s, expiry);
    out.addMember(card, "code", u"信用卡安全码"_s, u"CVV"_s);
}

void identityFields(const Json& identity, FieldSink& out)
{
    // The rows hold plain literals so that the table can be constexpr; the strings are made in the
    // loop below. Row order is the order of the fields in the item. The type in a row matters
    // beyond display, because the import run picks the values to seal by field type.
    struct Row {
        const char* key;
        const char16_t* label;
        const char16_t* type;
    };
    // A licence number identifies its holder as a passport number does, so both are sealed.
    static constexpr Row rows[] = {
        {"username", u"用户名", u"USERNAME"},
        {"email", u"邮箱", u"EMAIL"},
        {"phone", u"手机号", u"PHONE"},
        {"ssn", u"身份证号", u"ID_CARD"},
        {"passportNumber", u"护照号", u"ID_CARD"},
        {"licenseNumber", u"驾照号", u"ID_CARD"},
        {"company", u"公司", u"STRING"},
        {"title", u"称谓", u"STRING"},
        {"firstName", u"名", u"STRING"},
        {"middleName", u"中间名", u"STRING"},
        {"lastName", u"姓", u"STRING"},
    };
    for (const Row& r : rows)
        out.addMember(identity, r.key, QString::fromUtf16(r.label), QString::fromUtf16(r.type));
    // The address members are gathered into one field, with empty ones left out so that no stray
    // separators appear: only city "Berlin" and country "DE" give "Berlin, DE".
    QStringList parts;
    for (const char* key : {"address1", "address2", "address3", "city", "state", "postalCode", "country"})
        if (const QString part = jsonMemberText(identity, key); !part.isEmpty())
            parts << part;
    if (!parts.isEmpty())
        out.add(u"地址"_s, u"TEXT"_s, parts.join(u", "_s));
}

void sshKeyFields(const Json& key, FieldSink& out)
{
    // Only this field gets the private key type; the public key and the fingerprint go as plain
    // TEXT.
    out.addMember(key, "privateKey", u"私钥"_s, u"SSH_PRIVATE_KEY"_s);
    out.addMember(key, "publicKey", u"公钥"_s, u"TEXT"_s);
    out.addMember(key, "keyFingerprint", u"指纹"_s, u"TEXT"_s);
}

void customFields(const Json& fields, FieldSink& out)
{
    for (const Json& field : fields) {
        if (!field.is_object())
            continue;
        const QString name = jsonMemberText(field, "name");
        const Json* kindValue = jsonMember(field, "type");
        // A missing or non-integer type counts as 0, a text field.
        const qint64 kind = kindValue && kindValue->is_number_integer() ? kindValue->get<qint64>() : 0;
        const Json* value = jsonMember(field, "value");
        QString text = value ? jsonText(*value).value_or(QString()) : QString();
        // Fields without text are dropped, except for kind 2, where an empty value is stored as
        // "false" below.
        if (text.isEmpty() && kind != 2)
            continue;
        switch (kind) {
        case 0:
            out.add(name.isEmpty() ? u"文本"_s : name, u"STRING"_s, text);
            break;
        case 1:
            out.add(name.isEmpty() ? u"隐藏字段"_s : name, u"PASSWORD"_s, text);
            break;
        case 2:
            out.add(name.isEmpty() ? u"复选框"_s : name, u"STRING"_s, text.isEmpty() ? u"false"_s : text);
            break;
        case 3:
            out.add(name.isEmpty() ? u"链接"_s : name, u"URL"_s, text);
            break;
        default:
            // Only this field is lost; the item and its other fields are kept.
            importDiagnostic(u"unknown type: "_s + QString::number(kind));
            break;
        }
    }
}

std::optional<ItemRecord> convertBitwardenItem(const Json& entry, const QHash<QString, QString>& folders,
                                               const ImportContext& ctx)
{
    const Json* typeValue = jsonMember(entry, "type");
    // An entry without an integer type is taken as a login. A number outside 1 to 5 gives no item,
    // and the caller counts it as skipped.
    const qint64 type = typeValue && typeValue->is_number_integer() ? typeValue->get<qint64>() : 1;
    static const char16_t* const types[] = {u"LOGIN", u"MEMO", u"CREDIT_CARD", u"IDENTITY", u"SSH_KEY"};
    if (type < 1 || type > 5) {
        importDiagnostic(u"unknown items type: "_s + QString::number(type));
        return std::nullopt;
    }
    SortOrderCounter order;
    // One time for the item, its fields and its tag, so all parts of an imported item agree.
    const qint64 now = ctx.now();
    ItemRecord item = importedItem(ctx, now);
    // The array starts at 0 and the types at 1: type 3 reads types[2], CREDIT_CARD. The range
    // check above has to come first.
    item.itemType = QString::fromUtf16(types[type - 1]);
    item.name = jsonMemberText(entry, "name");
    if (item.name.isEmpty())
        item.name = unnamedItemName();
    item.remark = jsonMemberText(entry, "notes");
    const Json* favorite = jsonMember(entry, "favorite");
    item.isFavorite = favorite && favorite->is_boolean() && favorite->get<bool>() ? 1 : 0;
    // A date that does not parse becomes the import time; with the member absent, the value from
    // importedItem stays.
    if (const Json* created = jsonMember(entry, "creationDate"))
        item.createdAt = parseIsoDateMillis(*created).value_or(now);
    if (const Json* revised = jsonMember(entry, "revisionDate"))
        item.updatedAt = parseIsoDateMillis(*revised).value_or(now);

    FieldSink out{ctx, item, order, now};
    // Gives null for a missing group and for one that is not an object, so such an item is kept
    // without the fields of its type.
    const auto group = [&entry](const char* key) -> const Json* {
        const Json* g = jsonMember(entry, key);
        return g && g->is_object() ? g : nullptr;
    };
    // Type 2 has no branch: a note's text is already in `remark`, and only custom fields can
    // follow.
    if (type == 1) {
        if (const Json* g = group("login"))
            loginFields(*g, out);
    } else if (type == 3) {
        if (const Json* g = group("card"))
            cardFields(*g, out);
    } else if (type == 4) {
        if (const Json* g = group("identity"))
            identityFields(*g, out);
    } else if (type == 5) {
        if (const Json* g = group("sshKey"))
            sshKeyFields(*g, out);
    }
    // Custom fields come after the type's own, so their sort orders continue from there.
    if (const Json* fields = jsonMember(entry, "fields"); fields && fields->is_array())
        customFields(*fields, out);

    const QString folderId = jsonMemberText(entry, "folderId");
    if (!folderId.isEmpty()) {
        // A folder id that is not in the map gives no tag, and the item is still imported.
        if (const auto it = folders.constFind(folderId); it != folders.constEnd())
            item.tags.append(importedTag(ctx, *it, now));
    }
    return item;
}

}  // namespace

ImportParseResult parseBitwardenJson(const QByteArray& bytes, const ImportContext& ctx)
{
    ImportParseResult result;
    try {
        const Json root = parseImportJson(importUtf8(bytes));
        if (!root.is_object())
            return result;
        // Tested before any item is read. Only a JSON true refuses the file; a missing member or
        // another type lets it pass.
        if (const Json* encrypted = jsonMember(root, "encrypted");
            encrypted && encrypted->is_boolean() && encrypted->get<bool>())
            throw ImportError(u"该导出文件已加密，请在原程序中导出未加密的 JSON 文件"_s);

        QHash<QString, QString> folders;
        if (const Json* list = jsonMember(root, "folders"); list && list->is_array()) {
            for (const Json& folder : *list) {
                const QString id = jsonMemberText(folder, "id");
                const QString name = jsonMemberText(folder, "name");
                // A folder needs both an id and a name to be usable as a tag. For a repeated id
                // the later name replaces the earlier one.
                if (!id.isEmpty() && !name.isEmpty())
                    folders.insert(id, name);
            }
        }
        // No "items" member means an empty result without an error. The test is also needed for
        // the lookup below, since operator[] on a const JSON object requires the key to exist.
        if (!root.contains("items"))
            return result;
        const Json& items = root["items"];
        if (!items.is_array())
            throw ImportError(u"Bitwarden 导出文件格式错误：items 不是列表"_s);
        // The whole list is checked before the first conversion. The message counts from 1, so
        // index 0 is reported as item 1.
        for (size_t i = 0; i < items.size(); ++i)
            if (!items[i].is_object())
                throw ImportError(u"Bitwarden 导出文件格式错误：第 %1 个项目不是对象"_s.arg(i + 1));
        result.records.reserve(items.size());
        for (const Json& entry : items) {
            if (auto item = convertBitwardenItem(entry, folders, ctx))
                result.records.push_back(std::move(*item));
            else
                ++result.skipped;
        }
        importDiagnostic(u"Bitwarden 项目数: "_s + QString::number(result.records.size()));
    } catch (const ImportError& e) {
        // Clears the records and the skip count gathered before the throw, so a result with an
        // error holds no partial import. Other exception types are not caught here and reach the
        // caller.
        result = {};
        result.error = e.text();
    }
    return result;
}

}  // namespace tamsora
