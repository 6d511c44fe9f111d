/*
 * Turns a 1PUX archive, or its export data JSON alone, into item records. The archive path first
 * picks and inflates one zip entry in memory; both paths then parse the JSON and walk accounts,
 * vaults and items. An entry that cannot be converted is counted as skipped, while a broken
 * container or a list of the wrong kind refuses the whole file. Helpers signal such a refusal by
 * throwing ImportError, and the two public functions run inside a wrapper that turns it into the
 * result's error text. Field helpers report "no field" through empty values, which their callers
 * drop.
 */
#include "transfer/import/OnePasswordImporter.h"

#include <zip.h>

#include <memory>

namespace tamsora {

using namespace Qt::StringLiterals;
using Json = nlohmann::json;

namespace {

// Stands in for an empty name in convertOnePasswordItem, so a section field without a title still
// gets a readable label.
const QString kUnnamedField = u"未命名字段"_s;

// zip_discard closes the archive without writing anything back, which fits one opened read-only
// from memory.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
// Closes one opened entry; the result of zip_fclose is ignored, since read errors have already
// shown up in zip_fread.
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The archive's "export.data" entry, read with the bytes actually inflated capped.
QByteArray readExportData(const QByteArray& archiveBytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: the bytes still belong to archiveBytes, which
    // must stay alive and unchanged as long as the archive is open.
    zip_source_t* source =
        zip_source_buffer_create(archiveBytes.constData(), zip_uint64_t(archiveBytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw ImportError(u"无法打开归档文件"_s);
    }
    // On success the archive takes over the source. On failure the source still belongs to this
    // function, which is why the branch below frees it by hand.
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        throw ImportError(u"不是有效的 1PUX 归档文件，文件可能已损坏或不完整"_s);
    }

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    zip_int64_t exact = -1;
    zip_int64_t nested = -1;
    // An entry named exactly "export.data" wins and ends the search; failing that, the first one
    // inside a folder is used. With "backup/export.data" at 0 and "export.data" at 1, nested
    // becomes 0, exact becomes 1, and index 1 is read.
    for (zip_int64_t i = 0; i < count; ++i) {
        // The raw flag returns the name's bytes unconverted, so the comparison below is byte for
        // byte.
        const char* name = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!name)
            continue;
        const QByteArray entry(name);
        if (entry == "export.data") {
            exact = i;
            break;
        }
        if (nested < 0 && entry.endsWith("/export.data"))
            nested = i;
    }
    const zip_int64_t index = exact >= 0 ? exact : nested;
    if (index < 0)
        throw ImportError(u"归档中没有 export.data"_s);

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0)
        throw ImportError(u"无法读取 export.data"_s);
    // The encryption method means something only when libzip marks it valid in the stat. Checking
    // it here gives a clearer message than a failed open would.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        throw ImportError(u"export.data 已加密，无法导入"_s);

    // Declared after the archive, so it is destroyed first: the entry is closed before its archive
    // is discarded, also when an exception leaves the loop.
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!file)
        throw ImportError(u"无法读取 export.data"_s);
    // The sizes in the archive's headers are claims; only the bytes inflated count.
    QByteArray data;
    char chunk[64 * 1024];
    for (;;) {
        // Returns up to 65536 bytes at a time, 0 at the end of the entry and a negative number on
        // a read error.
        const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
        if (n < 0)
            throw ImportError(u"export.data 已损坏，无法解压"_s);
        if (n == 0)
            break;
        // Tested before the append, so data never grows past the cap; an entry of exactly
        // kMaxImportBytes still passes.
        if (data.size() + n > kMaxImportBytes)
            throw ImportError(u"export.data 解压后超过 50 MiB，无法导入"_s);
        data.append(chunk, qsizetype(n));
    }
    return data;
}

// What onePasswordFieldValue found. Callers also drop a result whose text is empty, so a blank
// source field leaves no trace in the item.
struct FieldValue {
    QString type;  // empty: no field
    QString text;
};

QString memberTextOrEmpty(const Json& object, const char* key) { return jsonMemberText(object, key); }

// Chooses a type in three steps: by the one-letter kind of a login field, then by the first known
// key of an object value, then TEXT as the last resort. Section fields pass an empty kind and so
// go straight to the second step.
FieldValue onePasswordFieldValue(const QString& kind, const Json* value, const QString& name)
{
    // The empty text makes the callers drop this field.
    if (!value)
        return {u"STRING"_s, QString()};
    const auto plain = [value] { return jsonText(*value).value_or(QString()); };
    if (kind == u"P"_s)
        return {u"PASSWORD"_s, plain()};
    if (kind == u"T"_s || kind == u"TEL"_s)
        return {u"USERNAME"_s, plain()};
    if (kind == u"E"_s && plain().contains(u'@'))
        return {u"EMAIL"_s, plain()};
    static const QStringList noField = {u"I"_s, u"C"_s, u"B"_s, u"T"_s, u"S"_s, u"N"_s, u"R"_s, u"E"_s, u"U"_s};
    if (noField.contains(kind))
        return {};
    if (value->is_object()) {
        struct Row {
            const char* key;
            const char16_t* type;
        };
        static constexpr Row rows[] = {
            {"string", u"STRING"},
            {"concealed", u"PASSWORD"},
            {"email", u"EMAIL"},
            {"phone", u"PHONE"},
            {"url", u"URL"},
            {"address", u"TEXT"},
            {"menu", u"STRING"},
            {"date", u"DATETIME"},
            {"creditCardNumber", u"CARD_NUMBER"},
            {"monthYear", u"EXPIRATION_DATE"},
            {"totp", u"TOTP"},
            {"ssoLogin", u"STRING"},
        };
        // The order of the table decides, not the order in the JSON: an object holding both "url"
        // and "string" is read as STRING.
        for (const Row& row : rows) {
            const auto it = value->find(row.key);
            if (it == value->end())
                continue;
            const Json& inner = *it;
            const QString key = QString::fromLatin1(row.key);
            // The address may sit in an inner object under "email_address" or be the value itself;
            // both forms are accepted.
            if (key == u"email"_s)
                return {u"EMAIL"_s, inner.is_object() ? memberTextOrEmpty(inner, "email_address")
                                                      : jsonText(inner).value_or(QString())};
            if (key == u"ssoLogin"_s)
                return {u"STRING"_s, memberTextOrEmpty(inner, "provider")};
            if (key == u"address"_s) {
                if (!inner.is_object())
                    return {u"STRING"_s, jsonText(inner).value_or(QString())};
                // Joins the parts present in this fixed order and leaves out the empty ones, so no
                // stray commas appear: street "1 Main St", city "Oslo" and zip "0150" give "1 Main
                // St, Oslo, 0150".
                QStringList parts;
                for (const char* part : {"street", "city", "state", "zip", "country"})
                    if (const QString t = memberTextOrEmpty(inner, part); !t.isEmpty())
                        parts << t;
                return {u"TEXT"_s, parts.join(u", "_s)};
            }
            return {QString::fromUtf16(row.type), jsonText(inner).value_or(QString())};
        }
    }
    // Logs the kind and the field's name only; the value must stay out of the diagnostics because
    // it may be a secret.
    importDiagnostic(u"未映射的字段（已隐藏字段值）: "_s + kind + u" -> "_s + name);
    // An object of an unknown kind holds its value under that kind's key.
    if (value->is_object() && value->size() == 1)
        return {u"TEXT"_s, jsonText(value->begin().value()).value_or(QString())};
    return {u"TEXT"_s, plain()};
}

// Several codes share one type, for example "003" and "113" both give MEMO. A code outside the
// table gives an empty string, which convertOnePasswordItem takes as a reason to skip the item.
QString onePasswordItemType(const QString& code)
{
    static const QHash<QString, QString> types = {
        {u"001"_s, u"LOGIN"_s},        {u"002"_s, u"CREDIT_CARD"_s}, {u"003"_s, u"MEMO"_s},
        {u"004"_s, u"IDENTITY"_s},     {u"005"_s, u"PASSWORD"_s},    {u"100"_s, u"MEMO"_s},
        {u"101"_s, u"BANK_ACCOUNT"_s}, {u"102"_s, u"DATABASE"_s},    {u"103"_s, u"DRIVER_LICENSE"_s},
        {u"104"_s, u"MEMO"_s},         {u"105"_s, u"MEMBERSHIP"_s},  {u"106"_s, u"PASSPORT"_s},
        {u"107"_s, u"MEMO"_s},         {u"108"_s, u"IDENTITY"_s},    {u"109"_s, u"WIFI_ROUTER"_s},
        {u"110"_s, u"SERVER"_s},       {u"111"_s, u"EMAIL"_s},       {u"112"_s, u"API_KEY"_s},
        {u"113"_s, u"MEMO"_s},         {u"114"_s, u"SSH_KEY"_s},     {u"115"_s, u"WALLET"_s},
    };
    return types.value(code);
}

// The parts of an SSH key, each at its fixed offset from `first`; the number added.
int sshKeyFields(const Json& value, qint64 first, const ImportContext& ctx, qint64 now, QList<FieldRecord>& out)
{
    const Json* key = jsonMember(value, "sshKey");
    if (!key || !key->is_object())
        return 0;
    int added = 0;
    // Adds a part when its member exists, without testing its text. The is_object check must come
    // first, so that a holder of another kind is passed over.
    const auto add = [&](const Json& holder, const char* member, const QString& name, const QString& type, int offset) {
        if (!holder.is_object() || !holder.contains(member))
            return;
        out.append(importedField(ctx, name, type, jsonMemberText(holder, member), first + offset, now));
        ++added;
    };
    add(*key, "privateKey", u"私钥"_s, u"SSH_PRIVATE_KEY"_s, 0);
    if (const Json* meta = jsonMember(*key, "metadata"); meta && meta->is_object()) {
        add(*meta, "publicKey", u"公钥"_s, u"TEXT"_s, 1);
        add(*meta, "fingerprint", u"指纹"_s, u"TEXT"_s, 2);
        // The key type has to be an object with an "rsa" member; a plain string there fails the
        // check in add and gives no field.
        if (const Json* keyType = jsonMember(*meta, "keyType"))
            add(*keyType, "rsa", u"密钥类型"_s, u"TEXT"_s, 3);
    }
    return added;
}

// Lets the caller read on without null checks: a missing or wrongly typed member acts like an
// empty object. The fallback is static because a reference is returned; otherwise the result
// points into parent and must not outlive it.
const Json& objectOrEmpty(const Json& parent, const char* key)
{
    static const Json empty = Json::object();
    const Json* v = jsonMember(parent, key);
    return v && v->is_object() ? *v : empty;
}

// The lenient counterpart of requireList: a member that is not a list makes the caller's loop run
// zero times instead of refusing the file.
const Json& listOrEmpty(const Json& parent, const char* key)
{
    static const Json empty = Json::array();
    const Json* v = jsonMember(parent, key);
    return v && v->is_array() ? *v : empty;
}

// Builds one record, its fields in the order login fields, lone password, sections, addresses.
// Returns nullopt for an unmapped category; exceptions are left to convertExportData, which gives
// up this item alone.
std::optional<ItemRecord> convertOnePasswordItem(const Json& entry, const ImportContext& ctx)
{
    // Read once, so that the item, its fields, its tags and any missing source times share the
    // same moment.
    const qint64 now = ctx.now();
    const Json* overviewValue = jsonMember(entry, "overview");
    const Json& overview = objectOrEmpty(entry, "overview");
    const Json& details = objectOrEmpty(entry, "details");
    // An entry without a category counts as "001", which maps to LOGIN.
    const QString code = jsonMember(entry, "categoryUuid") ? jsonMemberText(entry, "categoryUuid") : u"001"_s;
    const QString itemType = onePasswordItemType(code);
    if (itemType.isEmpty()) {
        importDiagnostic(u"未映射的分类UUID: "_s + code);
        return std::nullopt;
    }
    ItemRecord item = importedItem(ctx, now);
    item.itemType = itemType;
    const auto add = [&](const QString& name, const QString& type, const QString& text, qint64 order) {
        item.fields.append(importedField(ctx, name.isEmpty() ? kUnnamedField : name, type, text, order, now));
    };

    for (const Json& field : listOrEmpty(details, "loginFields")) {
        if (!field.is_object())
            continue;
        QString name = jsonMemberText(field, "name");
        const QString designation = jsonMemberText(field, "designation").toLower();
        const QString kind = jsonMemberText(field, "fieldType");
        const Json* value = jsonMember(field, "value");
        FieldValue got;
        // The designation outranks the kind here: a user name "alice" of kind "E" is kept as
        // USERNAME, although onePasswordFieldValue would give no field for it. For a password the
        // designation sets just the name, and the kind still decides the type.
        if (designation == u"username"_s) {
            name = u"用户名"_s;
            got = {u"USERNAME"_s, value ? jsonText(*value).value_or(QString()) : QString()};
        } else {
            if (designation == u"password"_s)
                name = u"密码"_s;
            else if (name.isEmpty())
                name = jsonMemberText(field, "designation");
            got = onePasswordFieldValue(kind, value, name);
        }
        // The current count serves as the order number, so dropped fields leave no gap: if the
        // second of three login fields is blank, the others get 0 and 1.
        if (!got.type.isEmpty() && !got.text.isEmpty())
            add(name, got.type, got.text, item.fields.size());
    }
    // A password item keeps its one password outside the login fields.
    if (const QString password = jsonMemberText(details, "password"); !password.isEmpty())
        add(u"密码"_s, u"PASSWORD"_s, password, item.fields.size());

    // Section fields continue the numbering: after two login fields and a lone password it starts
    // at 3.
    qint64 order = item.fields.size();
    for (const Json& section : listOrEmpty(details, "sections")) {
        for (const Json& field : listOrEmpty(section, "fields")) {
            if (!field.is_object())
                continue;
            const QString title = jsonMemberText(field, "title");
            const Json* value = jsonMember(field, "value");
            if (value && value->is_object() && value->contains("sshKey")) {
                order += sshKeyFields(*value, order, ctx, now, item.fields);
                continue;
            }
            // Sections carry no kind letter, so the key inside the value object decides the type.
            FieldValue got = onePasswordFieldValue(QString(), value, title);
            if (got.type.isEmpty() || got.text.isEmpty())
                continue;
            // Only these general types may be replaced by one that the title suggests. A type such
            // as TOTP or CARD_NUMBER came from a specific key and is kept whatever the title says.
            static const QStringList plainKinds = {u"STRING"_s, u"TEXT"_s, u"PASSWORD"_s, u"DATETIME"_s};
            if (plainKinds.contains(got.type))
                got.type = sealedTypeForLabel(title, itemType).value_or(got.type);
            add(title, got.type, got.text, order++);
        }
    }

    // Remembers the count so that the single "url" is used only when the list gave nothing;
    // otherwise the same address could be stored twice.
    const qsizetype beforeUrls = item.fields.size();
    for (const Json& url : listOrEmpty(overview, "urls"))
        if (const QString text = jsonMemberText(url, "url"); !text.isEmpty())
            add(u"网址"_s, u"URL"_s, text, item.fields.size());
    if (item.fields.size() == beforeUrls)
        if (const QString text = jsonMemberText(overview, "url"); !text.isEmpty())
            add(u"网址"_s, u"URL"_s, text, item.fields.size());

    // The is_string test must come before get_ref, which throws on any other JSON type and would
    // cost the whole item.
    for (const Json& tag : listOrEmpty(overview, "tags"))
        if (tag.is_string() && !tag.get_ref<const std::string&>().empty())
            item.tags.append(importedTag(ctx, QString::fromUtf8(tag.get_ref<const std::string&>()), now));

    item.name = overviewValue ? jsonMemberText(overview, "title") : QString();
    if (item.name.isEmpty())
        item.name = unnamedItemName();
    item.subName = jsonMemberText(overview, "subtitle");
    item.remark = jsonMemberText(details, "notesPlain");
    importDiagnostic(u"项目类型: "_s + code + u" -> "_s + itemType);
    importDiagnostic(u"最终字段数: %1, 标签数: %2"_s.arg(item.fields.size()).arg(item.tags.size()));

    // Any number above zero marks a favourite: 1 gives 1, while 0, a string or a missing member
    // gives 0.
    const Json* favIndex = jsonMember(entry, "favIndex");
    item.isFavorite = favIndex && favIndex->is_number() && favIndex->get<double>() > 0 ? 1 : 0;
    // Accepts whole numbers only; a missing, textual or fractional time falls back to now.
    const auto time = [&entry, now](const char* key) {
        const Json* v = jsonMember(entry, key);
        return v && v->is_number_integer() ? v->get<qint64>() : now;
    };
    // Kept so that the import can archive the created item as the source had it.
    item.archived = jsonMemberText(entry, "state") == u"archived"_s ? 1 : 0;
    item.createdAt = time("createdAt");
    item.updatedAt = time("updatedAt");
    return item;
}

// A missing list is simply empty, but a member of another kind throws. It is called outside the
// per-item try block, so the throw refuses the whole file.
const Json& requireList(const Json& parent, const char* key)
{
    static const Json empty = Json::array();
    const Json* v = jsonMember(parent, key);
    if (!v)
        return empty;
    if (!v->is_array())
        throw ImportError(QString::fromLatin1(key) + u" 不是列表"_s);
    return *v;
}

}  // namespace

namespace {

void convertExportData(const QByteArray& json, const ImportContext& ctx, ImportParseResult& result)
{
    const Json root = parseImportJson(importUtf8(json));
    importDiagnostic(u"成功解析export.data文件"_s);
    // JSON without accounts ends with no records and no error.
    if (!root.is_object() || !root.contains("accounts"))
        return;
    // The loops hold references into root, which therefore has to live until the walk is over.
    for (const Json& account : requireList(root, "accounts")) {
        for (const Json& vault : requireList(account, "vaults")) {
            for (const Json& entry : requireList(vault, "items")) {
                std::optional<ItemRecord> item;
                if (!entry.is_object()) {
                    importDiagnostic(u"解析1Password项目失败: 项目不是对象"_s);
                } else {
                    // Confines a malformed entry to itself: the exception is logged with a fixed
                    // text, item stays empty and the walk goes on.
                    try {
                        item = convertOnePasswordItem(entry, ctx);
                    } catch (const std::exception&) {
                        importDiagnostic(u"解析1Password项目失败: 项目格式错误"_s);
                    }
                }
                // Three cases end up in skipped: an entry that is no object, an unmapped category
                // and a failed conversion.
                if (item)
                    result.records.push_back(std::move(*item));
                else
                    ++result.skipped;
            }
        }
    }
    importDiagnostic(u"解析完成，共导入 %1 个项目"_s.arg(result.records.size()));
}

// Runs one of the readers, turning a refusal into the whole file's error.
template <class Read>
ImportParseResult guarded(Read&& read)
{
    ImportParseResult result;
    try {
        read(result);
    } catch (const ImportError& e) {
        // Drops what was gathered before the refusal, so a caller gets either records or an error:
        // if a second vault's "items" is no list, the first vault's records are discarded too.
        // Exceptions other than ImportError pass through.
        result = {};
        result.error = u"Exception: 解析1Password文件失败: "_s + e.text();
    }
    return result;
}

}  // namespace

ImportParseResult parseOnePasswordArchive(const QByteArray& bytes, const ImportContext& ctx)
{
    // The archive is read inside the lambda, so that its refusals also reach the handler in
    // guarded.
    return guarded([&](ImportParseResult& result) { convertExportData(readExportData(bytes), ctx, result); });
}

// Starts at the JSON step, for bytes that are already the content of the entry.
ImportParseResult parseOnePasswordExportData(const QByteArray& json, const ImportContext& ctx)
{
    return guarded([&](ImportParseResult& result) { convertExportData(json, ctx, result); });
}

}  // namespace tamsora
