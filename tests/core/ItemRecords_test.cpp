// The local item, field and tag records: their JSON form, the conversion of reply items,
// the opening of field values with the unopened mark, and the item requests.

#include "api/ApiJsonSerializers.h"
#include "api/records/RecordErrors.h"
#include "api/records/Records.h"
#include "core/catalog/ItemSearch.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/items/ItemConversions.h"
#include "core/items/ItemRecord.h"
#include "platform/AppConfig.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsora;
using Json = nlohmann::ordered_json;

namespace {

// A fixture that can't be opened gives an empty string instead of a failure, so the caller has to
// check what it builds from the text.
QString readFixture(const QString& name)
{
    QFile f(test::sourcePath(QStringLiteral("tests/core/fixtures/") + name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Json is nlohmann's ordered_json, which keeps keys in insertion order, so comparing this result
// with a vector checks the order of the keys and not just which ones exist.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// The vault and item ids match those of sampleItem(). The name is the lower-cased type, "USERNAME"
// giving "username", so a test that mixes up name and type fails. `type` is copied, not moved,
// into the record.
FieldRecord field(std::optional<qint64> id, QString type, QString value, qint64 isEncrypted = 0)
{
    return FieldRecord{
        .id = id,
        .vaultId = 3,
        .itemId = 10,
        .fieldName = type.toLower(),
        .fieldType = type,
        .fieldValue = std::move(value),
        .isEncrypted = isEncrypted,
        .sortOrder = 1,
        .createdAt = 100,
        .updatedAt = 200,
    };
}

// Without a count the tag has none at all, which is a different state from a count of 0.
TagRecord tag(std::optional<qint64> id, QString name, std::optional<qint64> count = std::nullopt)
{
    return TagRecord{.id = id,
                     .vaultId = 3,
                     .name = std::move(name),
                     .color = QStringLiteral("#FF0000"),
                     .itemCount = count,
                     .createdAt = 0,
                     .updatedAt = 0};
}

// Tests pick these fields and tags by index, so their order matters. Field 0 is plain and has an
// id; field 1 has isEncrypted 1 and no id. Tag 0 has an id and a count of 2; tag 1 has neither. A
// change here reaches the JSON, request and search tests alike.
ItemRecord sampleItem()
{
    return ItemRecord{
        .id = 10,
        .vaultId = 3,
        .name = QStringLiteral("招商银行"),
        .subName = QStringLiteral("alice"),
        .itemType = QStringLiteral("LOGIN"),
        .icon = QStringLiteral("https://bank.example/icon.png"),
        .isFavorite = 1,
        .archived = 0,
        .remark = QStringLiteral("工资卡"),
        .createdAt = 100,
        .updatedAt = 200,
        .fields = {field(1, QStringLiteral("USERNAME"), QStringLiteral("alice")),
                   field(std::nullopt, QStringLiteral("PASSWORD"), QStringLiteral("c2VhbGVk"), 1)},
        .tags = {tag(5, QStringLiteral("银行"), 2), tag(std::nullopt, QStringLiteral("新"))},
    };
}

// Replies are built through the real deserializer, so the conversion tests start from the same
// objects as parsed JSON gives.
PasswordItemOut replyItem(const Json& json)
{
    return ApiJsonSerializers::instance().deserialize<PasswordItemOut>(json);
}

// item_id is 999 on purpose, unlike the item's own id 10, so a test can tell which of the two a
// converted record took. is_encrypted and sort_order are left out; a test that needs them adds
// them afterwards.
Json replyField(const char* type, const QString& value, qint64 id)
{
    Json f = {
        {"field_name", type}, {"field_type", type}, {"field_value", value.toStdString()}, {"id", id}, {"item_id", 999}};
    return f;
}

// The item's times, 1000 and 2000, differ from the 100 and 200 of the local samples. There is no
// subtitle key: the local subName has to be worked out from the fields.
Json replyItemJson(Json fields)
{
    return Json{{"id", 10},
                {"vault_id", 3},
                {"name", "邮箱"},
                {"item_type", "LOGIN"},
                {"icon", ""},
                {"favorite", true},
                {"archive", false},
                {"remark", "备注"},
                {"fields", std::move(fields)},
                {"tags", Json::array({Json{{"id", 5}, {"name", "工作"}, {"color", "#00FF00"}}})},
                {"created_at", 1000},
                {"updated_at", 2000}};
}

// The client's and the service's fixture key pairs in the configuration.
class KeyedTest : public ::testing::Test {
protected:
    // The two key pairs are split by role. The configuration gets the halves the client code uses,
    // the service's public and the client's private key; the fixture keeps the opposite halves so
    // that a test can play the service.
    void SetUp() override
    {
        clientPublic = RsaKey::fromPublicPem(readFixture(QStringLiteral("client_public.pem")));
        servicePrivate = RsaKey::fromPrivatePem(readFixture(QStringLiteral("service_private.pem")));
        // A fatal failure in SetUp() keeps the test body from running, so the helpers below may
        // dereference both keys without checking them.
        ASSERT_TRUE(clientPublic && servicePrivate);
        Json values;
        values["servicePublicKeyPem"] = readFixture(QStringLiteral("service_public.pem")).toStdString();
        values["clientPrivateKeyPem"] = readFixture(QStringLiteral("client_private.pem")).toStdString();
        setAppConfig(AppConfig(values));
    }
    // The configuration is shared state that outlives the test, so it goes back to an empty one
    // and later tests don't inherit these keys.
    void TearDown() override { setAppConfig(AppConfig()); }

    // What the service sends: a value wrapped for the client.
    QString wrapForClient(const QString& text) const { return sealEnvelope(text, *clientPublic); }
    // What the service reads out of a request value.
    QString openAsService(const QString& envelope) const
    {
        // The error text is dropped. A value that does not open becomes a visible placeholder, so
        // the comparison in the test fails readably instead of reading an empty optional.
        QString error;
        return tryOpenEnvelope(envelope, *servicePrivate, &error).value_or(QStringLiteral("<unopened>"));
    }

    std::optional<RsaKey> clientPublic;
    std::optional<RsaKey> servicePrivate;
};

}  // namespace

TEST(ItemRecordJson, KeysComeInTheirFixedOrderWithNullIdsAndCounts)
{
    const ItemRecord item = sampleItem();
    const Json json = itemToJson(item);
    EXPECT_EQ(keysOf(json),
              (std::vector<std::string>{"id", "vault_id", "name", "sub_name", "item_type", "icon", "is_favorite",
                                        "archived", "remark", "created_at", "updated_at", "fields", "tags"}));
    // Fatal, because the lines below index both elements.
    ASSERT_EQ(json["fields"].size(), 2u);
    EXPECT_EQ(keysOf(json["fields"][0]),
              (std::vector<std::string>{"id", "vault_id", "item_id", "field_name", "field_type", "field_value",
                                        "is_encrypted", "sort_order", "created_at", "updated_at"}));
    // A record without an id still writes the key, with null as its value.
    EXPECT_TRUE(json["fields"][1]["id"].is_null());
    EXPECT_EQ(keysOf(json["tags"][0]),
              (std::vector<std::string>{"id", "vault_id", "name", "item_count", "color", "created_at", "updated_at"}));
    EXPECT_EQ(json["tags"][0]["item_count"], 2);
    EXPECT_TRUE(json["tags"][1]["id"].is_null());
    EXPECT_TRUE(json["tags"][1]["item_count"].is_null());
    EXPECT_EQ(json["is_favorite"], 1);
    EXPECT_EQ(json["name"], "招商银行");

    // Items and tags, alone or in lists, go to the writer as they are.
    const QList<ItemRecord> items{item, item};
    const Json list = items;
    ASSERT_TRUE(list.is_array());
    // Comparing the dumped text covers key order and number form as well as the values.
    EXPECT_EQ(list[1].dump(), json.dump());
    const Json oneTag = item.tags[0];
    EXPECT_EQ(oneTag.dump(), tagToJson(item.tags[0]).dump());
}

TEST(ItemRecordJson, RoundTripsAndLeavesTheUnopenedMarkOut)
{
    ItemRecord item = sampleItem();
    // The mark is set before writing, so the checks below would notice it leaking into the JSON.
    item.fields[0].unopened = true;
    const Json json = itemToJson(item);
    // Ten is the number of field keys in the fixed list; a written mark would make it eleven.
    EXPECT_EQ(json["fields"][0].size(), 10u);
    EXPECT_EQ(json["fields"][0].dump(), fieldToJson(item.fields[0]).dump());

    // Dumping and parsing again sends the record through real text rather than handing over the
    // same JSON object.
    const ItemRecord back = itemFromJson(Json::parse(json.dump()));
    EXPECT_EQ(itemToJson(back).dump(), json.dump());
    // The source field was marked, yet the copy is not: the mark lives in memory only and is lost
    // on a round trip.
    EXPECT_FALSE(back.fields[0].unopened);
    EXPECT_FALSE(back.tags[1].id);
    EXPECT_FALSE(back.tags[1].itemCount);
    EXPECT_EQ(back.tags[0].itemCount, 2);
}

TEST(ItemRecordJson, ReadsDefaultsOnlyWhereTheyAreAllowed)
{
    // Of the keys removed here, a missing id reads as no id, a missing archived as 0, and the two
    // lists as empty.
    Json json = itemToJson(sampleItem());
    json.erase("id");
    json.erase("archived");
    json.erase("fields");
    json.erase("tags");
    ItemRecord item = itemFromJson(json);
    EXPECT_FALSE(item.id);
    EXPECT_EQ(item.archived, 0);
    EXPECT_TRUE(item.fields.isEmpty());
    EXPECT_TRUE(item.tags.isEmpty());

    // An explicit null counts the same as a missing key for these three. The refusal test below
    // shows that sub_name, by contrast, may not be null.
    json["archived"] = nullptr;
    json["fields"] = nullptr;
    json["tags"] = nullptr;
    item = itemFromJson(json);
    EXPECT_EQ(item.archived, 0);
    EXPECT_TRUE(item.fields.isEmpty());

    // Keys in any order, unknown keys ignored.
    Json shuffled = Json::object();
    shuffled["unknown"] = Json::object();
    const Json full = itemToJson(sampleItem());
    for (auto it = full.items().begin(); it != full.items().end(); ++it)
        shuffled[it.key()] = it.value();
    // Assigning to an existing key would leave it in its place. Erasing it first makes the new
    // "name" go to the end, behind the unknown key and all the others.
    shuffled.erase("name");
    shuffled["name"] = "最后";
    EXPECT_EQ(itemFromJson(shuffled).name, QStringLiteral("最后"));
}

TEST(ItemRecordJson, RefusesMissingNullAndMistypedValues)
{
    const Json good = itemToJson(sampleItem());
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
    };
    // Each case breaks one thing in an otherwise good item. Values are not coerced: "3" is no
    // integer, true is no 1, and 10.5 is not cut to 10. The last case is 2^63 =
    // 9223372036854775808, one more than a signed 64-bit integer can hold, and it must be refused
    // rather than wrap to a negative time.
    const Case cases[] = {
        {"item without icon", [](Json& j) { j.erase("icon"); }},
        {"item with null sub_name", [](Json& j) { j["sub_name"] = nullptr; }},
        {"item vault_id as a text", [](Json& j) { j["vault_id"] = "3"; }},
        {"item is_favorite as true", [](Json& j) { j["is_favorite"] = true; }},
        {"item archived as a text", [](Json& j) { j["archived"] = "0"; }},
        {"item id as a fraction", [](Json& j) { j["id"] = 10.5; }},
        {"item fields as an object", [](Json& j) { j["fields"] = Json::object(); }},
        {"item tags as a text", [](Json& j) { j["tags"] = "银行"; }},
        {"field without field_value", [](Json& j) { j["fields"][0].erase("field_value"); }},
        {"field is_encrypted null", [](Json& j) { j["fields"][0]["is_encrypted"] = nullptr; }},
        {"field sort_order as a text", [](Json& j) { j["fields"][1]["sort_order"] = "1"; }},
        {"field element not an object", [](Json& j) { j["fields"][0] = 1; }},
        {"field element null", [](Json& j) { j["fields"][1] = nullptr; }},
        {"tag without color", [](Json& j) { j["tags"][0].erase("color"); }},
        {"tag item_count as a text", [](Json& j) { j["tags"][0]["item_count"] = "2"; }},
        {"tag created_at missing", [](Json& j) { j["tags"][1].erase("created_at"); }},
        {"item is an array", [](Json& j) { j = Json::array(); }},
        {"integer beyond 64 bits", [](Json& j) { j["updated_at"] = std::uint64_t(1) << 63; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one case's damage can't cause the next one's
        // exception.
        Json j = good;
        c.change(j);
        EXPECT_THROW(itemFromJson(j), JsonTypeError);
    }

    // The record readers on their own.
    Json f = fieldToJson(sampleItem().fields[0]);
    // A field may lack its id but not its item_id. The id stays erased for the second check, and
    // as its absence was just accepted, the exception there comes from item_id.
    f.erase("id");
    EXPECT_FALSE(fieldFromJson(f).id);
    f.erase("item_id");
    EXPECT_THROW(fieldFromJson(f), JsonTypeError);
    Json t = tagToJson(sampleItem().tags[0]);
    t.erase("item_count");
    EXPECT_FALSE(tagFromJson(t).itemCount);
    t["name"] = 5;
    // Caught by hand instead of with EXPECT_THROW because the message is checked too: it has to
    // name the offending key in quotes.
    try {
        tagFromJson(t);
        ADD_FAILURE() << "a tag name that is a number was read";
    } catch (const JsonTypeError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("\"name\""))) << e.what();
    }
}

TEST(ItemConversion, ReplyItemsBecomeLocalRecords)
{
    Json fields = Json::array(
        {replyField("PASSWORD", QStringLiteral("pw"), 1), replyField("USERNAME", QStringLiteral("bob"), 2)});
    // Only the first field gets these keys, so the second one shows the defaults, 0 for both. The
    // field_id of 77 competes with the id of 1, and the record must take the id.
    fields[0]["is_encrypted"] = true;
    fields[0]["sort_order"] = 4;
    fields[0]["field_id"] = 77;
    const PasswordItemOut reply = replyItem(replyItemJson(fields));

    const ItemRecord item = toItemRecord(reply);
    EXPECT_EQ(item.id, 10);
    EXPECT_EQ(item.vaultId, 3);
    EXPECT_EQ(item.name, QStringLiteral("邮箱"));
    // The password comes first but is passed over for the subtitle, which falls to the username.
    EXPECT_EQ(item.subName, QStringLiteral("bob"));
    EXPECT_EQ(item.itemType, QStringLiteral("LOGIN"));
    EXPECT_EQ(item.isFavorite, 1);
    EXPECT_EQ(item.archived, 0);
    EXPECT_EQ(item.remark, QStringLiteral("备注"));
    EXPECT_EQ(item.createdAt, 1000);
    EXPECT_EQ(item.updatedAt, 2000);
    ASSERT_EQ(item.fields.size(), 2);
    // A field's vault, item id and times come from the item that holds it.
    for (const FieldRecord& f : item.fields) {
        SCOPED_TRACE(f.fieldType.toStdString());
        EXPECT_EQ(f.vaultId, 3);
        EXPECT_EQ(f.itemId, 10);  // the item's id, not the reply field's 999
        EXPECT_EQ(f.createdAt, 1000);
        EXPECT_EQ(f.updatedAt, 2000);
        EXPECT_FALSE(f.unopened);
    }
    EXPECT_EQ(item.fields[0].id, 1);
    EXPECT_EQ(item.fields[0].isEncrypted, 1);
    EXPECT_EQ(item.fields[0].sortOrder, 4);
    EXPECT_EQ(item.fields[0].fieldValue, QStringLiteral("pw"));
    EXPECT_EQ(item.fields[1].isEncrypted, 0);
    EXPECT_EQ(item.fields[1].sortOrder, 0);
    ASSERT_EQ(item.tags.size(), 1);
    EXPECT_EQ(item.tags[0].id, 5);
    EXPECT_EQ(item.tags[0].vaultId, 3);
    EXPECT_EQ(item.tags[0].name, QStringLiteral("工作"));
    EXPECT_EQ(item.tags[0].color, QStringLiteral("#00FF00"));
    EXPECT_FALSE(item.tags[0].itemCount);
    // Unlike fields, tags do not inherit the item's time of 1000.
    EXPECT_EQ(item.tags[0].createdAt, 0);

    // Both flags are the reverse of the first reply's, so a conversion that swapped favorite and
    // archive would fail in one of the two.
    Json archived = replyItemJson(Json::array());
    archived["favorite"] = false;
    archived["archive"] = true;
    const ItemRecord a = toItemRecord(replyItem(archived));
    EXPECT_EQ(a.isFavorite, 0);
    EXPECT_EQ(a.archived, 1);

    // No list stays no list; it does not turn into an empty one.
    EXPECT_FALSE(toItemRecordList(std::nullopt));
    const QList<OpenedItem> two{OpenedItem{reply, {}}, OpenedItem{replyItem(archived), {}}};
    const auto list = toItemRecordList(two);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ((*list)[0].isFavorite, 1);
    EXPECT_EQ((*list)[1].archived, 1);
}

TEST(ItemConversion, SubtitleIsTheFirstNonEmptyValueByTypeOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> fields;
        const char* expected;
    };
    // Empty values are skipped, and the type decides before the position. With NUMBER "12", PHONE
    // "138" and STRING "s", the phone wins although it comes second. Within one type the first
    // non-empty value counts, so an empty username is followed by "second". Passwords and URLs are
    // not used, and "--" stands for no usable value.
    const Case cases[] = {
        {"empty username, email present", {{"USERNAME", ""}, {"EMAIL", "a@b.c"}}, "a@b.c"},
        {"password and url only", {{"PASSWORD", "x"}, {"URL", "https://a"}}, "--"},
        {"second username", {{"USERNAME", ""}, {"USERNAME", "second"}}, "second"},
        {"type order beats field order", {{"NUMBER", "12"}, {"PHONE", "138"}, {"STRING", "s"}}, "138"},
        {"string before number", {{"NUMBER", "12"}, {"STRING", "s"}}, "s"},
        {"no fields", {}, "--"},
        {"codes are case-sensitive", {{"username", "lower"}}, "--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json fields = Json::array();
        qint64 id = 1;
        for (const auto& [type, value] : c.fields)
            fields.push_back(replyField(type, QString::fromUtf8(value), id++));
        EXPECT_EQ(itemSubtitle(replyItem(replyItemJson(fields)).fields()), QString::fromUtf8(c.expected));
    }
}

TEST_F(KeyedTest, OpeningMarksTheValuesThatDoNotOpen)
{
    // This is a well-formed envelope, but sealed with the service's public key, so the client's
    // private key can't open it.
    const QString otherKeyEnvelope = sealForServer(QStringLiteral("for the service"));
    // By index: 0 opens to plain text, 1 opens to a value that is itself still sealed, 2 is empty,
    // 3 is no envelope, and 4 is an envelope for another key.
    Json fields = Json::array(
        {replyField("USERNAME", wrapForClient(QStringLiteral("alice")), 1),
         replyField("PASSWORD", wrapForClient(QStringLiteral("c2VhbGVk")), 2), replyField("NOTE", QString(), 3),
         replyField("STRING", QStringLiteral("not-an-envelope"), 4), replyField("URL", otherKeyEnvelope, 5)});
    fields[1]["is_encrypted"] = true;
    const PasswordItemOut reply = replyItem(replyItemJson(fields));

    // The capture has to exist before the opening call, or the errors logged there would be
    // missed.
    test::LogCapture log;
    const OpenedItem opened = openItemDetailFields(reply, configuredClientPrivateKey());
    // These are positions in the field list, not field ids. Index 2 is absent because an empty
    // value has nothing to open and is no failure.
    EXPECT_EQ(opened.unopenedFields, (std::vector<qsizetype>{3, 4}));
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("解密失败，已拒绝（fail-closed）: ")));
    // The log may report the failure but must not repeat the received value.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("not-an-envelope"))) << line.toStdString();

    const auto& f = opened.item.fields();
    EXPECT_EQ(f[0].fieldValue(), QStringLiteral("alice"));
    // Only the outer envelope is removed here; the inner sealed text passes through unchanged.
    EXPECT_EQ(f[1].fieldValue(), QStringLiteral("c2VhbGVk"));
    EXPECT_EQ(f[2].fieldValue(), QString());
    // A value that fails to open is replaced by an empty one, so the raw envelope can't be taken
    // for the user's text.
    EXPECT_EQ(f[3].fieldValue(), QString());
    EXPECT_EQ(f[4].fieldValue(), QString());
    // Everything but the values as received.
    EXPECT_EQ(f[1].isEncrypted(), std::optional<bool>(true));
    EXPECT_EQ(f[4].id(), 5);
    EXPECT_EQ(opened.item.name(), reply.name());
    EXPECT_EQ(opened.item.tags(), reply.tags());

    // The conversion turns the list of positions into a mark on each record.
    const ItemRecord item = toItemRecord(opened);
    std::vector<bool> marks;
    for (const FieldRecord& r : item.fields)
        marks.push_back(r.unopened);
    // Fields 2, 3 and 4 all hold an empty value now. The mark alone tells the truly empty one from
    // the two that did not open.
    EXPECT_EQ(marks, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(item.subName, QStringLiteral("alice"));
    EXPECT_TRUE(hasUnopenedField(item.fields));

    // A list keeps its order; without the key every non-empty value stays unopened.
    const std::vector<PasswordItemOut> both{reply, replyItem(replyItemJson(Json::array()))};
    const QList<OpenedItem> list = openItemListFields(both, configuredClientPrivateKey());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].unopenedFields, (std::vector<qsizetype>{3, 4}));
    EXPECT_TRUE(list[1].unopenedFields.empty());
    EXPECT_EQ(openItemDetailFields(reply, std::nullopt).unopenedFields, (std::vector<qsizetype>{0, 1, 3, 4}));
}

TEST_F(KeyedTest, RequestsCarryTheFieldsSealedAndTheTagNames)
{
    ItemRecord item = sampleItem();
    QList<FieldRecord> fields = item.fields;
    // These two add the missing cases: an isEncrypted of 2 on a field with an id, and an empty
    // value on a field without one. The requests are built from this longer list of four, not from
    // the two fields inside the item.
    fields.append(field(9, QStringLiteral("STRING"), QStringLiteral("两"), 2));
    fields.append(field(std::nullopt, QStringLiteral("NOTE"), QString()));

    const PasswordItemCreate create = fillItemCreateRequest(item, fields, item.tags);
    const PasswordItemCreate update = fillItemUpdateRequest(item, fields, item.tags);
    // Create and update must agree on everything in this loop; they differ only in the field ids
    // checked further down.
    for (const PasswordItemCreate* request : {&create, &update}) {
        EXPECT_EQ(request->vaultId(), 3);
        EXPECT_EQ(request->name(), QStringLiteral("招商银行"));
        EXPECT_EQ(request->itemType(), QStringLiteral("LOGIN"));
        EXPECT_EQ(request->remark(), QStringLiteral("工资卡"));
        ASSERT_TRUE(request->tags());
        EXPECT_EQ(request->tags()->toVector(), (std::vector<QString>{QStringLiteral("银行"), QStringLiteral("新")}));
        ASSERT_EQ(request->fields().size(), 4);
        for (qsizetype i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const PasswordItemFieldIn& in = request->fields()[i];
            EXPECT_EQ(in.fieldName(), fields[i].fieldName);
            EXPECT_EQ(in.fieldType(), fields[i].fieldType);
            EXPECT_EQ(in.sortOrder(), fields[i].sortOrder);
            // The request has a plain flag where the record has a number: 0 gives false, 1 gives
            // true and 2 gives false.
            EXPECT_EQ(in.isEncrypted(), fields[i].isEncrypted == 1);
            // An empty value is sent empty, not sealed.
            if (fields[i].fieldValue.isEmpty()) {
                EXPECT_EQ(in.fieldValue(), QString());
            } else {
                // The sent value must differ from the text, and must still open to it with the
                // service's private key.
                EXPECT_NE(in.fieldValue(), fields[i].fieldValue);
                EXPECT_EQ(openAsService(in.fieldValue()), fields[i].fieldValue);
            }
        }
    }
    // A vault-key sealed value is wrapped once more, and is_encrypted 2 is not 1.
    EXPECT_EQ(openAsService(create.fields()[1].fieldValue()), QStringLiteral("c2VhbGVk"));
    EXPECT_EQ(create.fields()[2].isEncrypted(), false);

    // An absent id would show as -1, which keeps it apart from an id of 0 that is really sent.
    std::vector<qint64> createIds, updateIds;
    for (const auto& in : create.fields())
        createIds.push_back(in.fieldId().value_or(-1));
    for (const auto& in : update.fields())
        updateIds.push_back(in.fieldId().value_or(-1));
    // A create request sends 0 even for the records that have ids 1 and 9.
    EXPECT_EQ(createIds, (std::vector<qint64>{0, 0, 0, 0}));
    // An update keeps the known ids 1 and 9 and sends 0 for the two fields that have none.
    EXPECT_EQ(updateIds, (std::vector<qint64>{1, 0, 9, 0}));

    // The request's JSON carries the wire keys in order.
    const Json wire = ApiJsonSerializers::instance().serialize(update);
    // The icon, the subtitle and the favorite and archived states of the record have no key in
    // this request.
    EXPECT_EQ(keysOf(wire), (std::vector<std::string>{"vault_id", "name", "item_type", "remark", "fields", "tags"}));
}

TEST_F(KeyedTest, AnUpdateNeverCarriesAnUnopenedValue)
{
    ItemRecord item = sampleItem();
    QList<FieldRecord> fields = item.fields;
    // This is the state that opening leaves behind: an empty value with the mark set. The field
    // has no id either, so the mark alone is enough to stop the update.
    fields[1].fieldValue.clear();
    fields[1].unopened = true;
    try {
        fillItemUpdateRequest(item, fields, item.tags);
        ADD_FAILURE() << "an update with an unopened value was built";
    } catch (const UnopenedFieldError& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
    // A new item made from it has nothing on the service to overwrite.
    EXPECT_EQ(fillItemCreateRequest(item, fields, item.tags).fields().size(), 2);
}

TEST_F(KeyedTest, SealingWithoutTheServiceKeyRaises)
{
    // Takes away the keys that SetUp() configured. Both sample fields hold a value, so building
    // the request has to seal and can't succeed by sending empty ones.
    setAppConfig(AppConfig());
    const ItemRecord item = sampleItem();
    EXPECT_THROW(fillItemCreateRequest(item, item.fields, item.tags), CryptoError);
}

// A field with isEncrypted 1 is not searched, even when the query equals its stored text exactly.
// Matching ignores case, and "zsyh" finds the name by the pinyin initials of its four characters.
// The query is not trimmed: "银行" is part of the name, but with a trailing space it matches
// nothing.
TEST(ItemSearchOfRecords, SearchesNameRemarkAndPlainValuesOnly)
{
    const ItemRecord item = sampleItem();  // USERNAME "alice" plain, PASSWORD sealed "c2VhbGVk"
    EXPECT_TRUE(matchesSearch(item, QStringLiteral("ALICE")));
    EXPECT_TRUE(matchesSearch(item, QStringLiteral("工资")));
    EXPECT_TRUE(matchesSearch(item, QStringLiteral("zsyh")));
    EXPECT_FALSE(matchesSearch(item, QStringLiteral("c2VhbGVk")));
    EXPECT_FALSE(matchesSearch(item, QStringLiteral("银行 ")));
    // A query can also be prepared once and passed in place of the text; it ignores case in the
    // same way.
    const ItemSearchQuery prepared(QStringLiteral("Alice"));
    EXPECT_TRUE(matchesSearch(item, prepared));
}
