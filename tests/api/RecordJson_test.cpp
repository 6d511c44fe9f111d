// The JSON form's quirks record by record, the registry's lookups and wrappers, and bad
// input: malformed JSON, wrong kinds, integers beyond 64 bits, invalid UTF-8.

#include "api/ApiJsonSerializers.h"
#include "api/records/Records.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace tamsora;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

const ApiJsonSerializers& registry() { return ApiJsonSerializers::instance(); }

template <class R>
R read(const char* text)
{
    return registry().deserialize<R>(Json::parse(text));
}

template <class R>
QString readError(const Json& json)
{
    try {
        registry().deserialize<R>(json);
    } catch (const DeserializationError& e) {
        return e.text();
    }
    return u"(no error)"_s;
}

template <class R>
QString readError(const char* text)
{
    return readError<R>(Json::parse(text));
}

template <class R>
std::string written(const R& r)
{
    return registry().serialize(r).dump();
}

template <class R>
std::string roundTrip(const char* text)
{
    return written(read<R>(text));
}

QString nullField(const char* record, const char* field)
{
    return NullFieldError(QString::fromLatin1(record), QString::fromLatin1(field)).text();
}

QString wrap(const QString& type, const QString& inner) { return DeserializationError::wrapping(type, inner).text(); }

const char* kItem = R"({"id": 5, "vault_id": 1, "name": "mail", "item_type": "LOGIN", "icon": "", "favorite": false,
    "archive": false, "remark": "", "created_at": 1, "updated_at": 2,
    "fields": [{"field_name": "pw", "field_type": "PASSWORD", "field_value": "x", "id": 9, "item_id": 5}]})";

}  // namespace

TEST(RecordJson, SignInRepliesWriteAbsentDataAsNull)
{
    const auto r = read<LoginResponse>(R"({"code": 1, "message": "bad"})");
    EXPECT_FALSE(r.data().has_value());
    EXPECT_EQ(written(r), R"({"code":1,"message":"bad","data":null})");
    EXPECT_EQ(read<LoginResponse>(R"({"code":1,"message":"bad","data":null})"), r);
    EXPECT_EQ(roundTrip<VerifyTokenResponse>(R"({"code":0,"message":""})"), R"({"code":0,"message":"","data":null})");
    EXPECT_EQ(roundTrip<WechatLoginResponse>(R"({"message":"","code":0})"), R"({"code":0,"message":"","data":null})");

    // need_verify defaults to false; a data without token_type does not read at all.
    const auto ok = read<RegisterResponse>(R"({"code":0,"message":"","data":{"access_token":"t","token_type":"b"}})");
    EXPECT_EQ(ok.data()->needVerify(), std::optional<bool>(false));
    EXPECT_EQ(written(ok),
              R"({"code":0,"message":"","data":{"access_token":"t","token_type":"b","need_verify":false}})");
    EXPECT_EQ(
        readError<HuaweiLoginResponse>(R"({"code":0,"message":"","data":{"access_token":"t"}})"),
        wrap(u"HuaweiLoginResponse"_s, wrap(u"LoginResponseData"_s, nullField("LoginResponseData", "tokenType"))));
}

TEST(RecordJson, TruthValueDataDefaultsAndClearing)
{
    for (const char* text : {R"({"code":0,"message":"ok"})", R"({"code":0,"message":"ok","data":null})"}) {
        const auto r = read<BaseResponse>(text);
        EXPECT_EQ(r.data(), std::optional<bool>(false));
        EXPECT_EQ(written(r), R"({"code":0,"message":"ok","data":false})");
    }
    const auto built = BaseResponse::fromUpdates([](BaseResponseBuilder& b) { b.setCode(0).setMessage(u""_s); });
    EXPECT_EQ(written(built), R"({"code":0,"message":"","data":false})");
    EXPECT_EQ(read<BaseResponse>(R"({"code":0,"message":""})"), built);
    EXPECT_EQ(read<BaseResponse>(R"({"code":0,"message":""})").hashCode(), built.hashCode());
    const auto cleared = built.rebuild([](BaseResponseBuilder& b) { b.setData(std::nullopt); });
    EXPECT_EQ(written(cleared), R"({"code":0,"message":""})");
    EXPECT_EQ(roundTrip<TagCreateOut>(R"({"code":0,"message":""})"), R"({"code":0,"message":"","data":false})");

    // Where data is required, a reply without it does not read.
    EXPECT_EQ(readError<SendCodeResponse>(R"({"code":0,"message":"ok"})"),
              wrap(u"SendCodeResponse"_s, nullField("SendCodeResponse", "data")));
    EXPECT_EQ(readError<ChangePasswordResponse>(R"({"code":0,"message":"ok","data":null})"),
              wrap(u"ChangePasswordResponse"_s, nullField("ChangePasswordResponse", "data")));
}

TEST(RecordJson, ListsAndTheirFailures)
{
    EXPECT_EQ(read<PasswordItemListOut>(R"({"code":0,"message":""})").data().size(), 0);
    EXPECT_EQ(roundTrip<PasswordVaultListResponse>(R"({"code":0,"message":""})"),
              R"({"code":0,"message":"","data":[]})");
    EXPECT_EQ(roundTrip<TagListOut>(R"({"code":0,"message":"","data":null})"), R"({"code":0,"message":"","data":[]})");
    const auto create = PasswordItemCreate::fromUpdates(
        [](PasswordItemCreateBuilder& b) { b.setVaultId(1).setName(u"n"_s).setItemType(u"LOGIN"_s).setRemark(u""_s); });
    EXPECT_EQ(written(create), R"({"vault_id":1,"name":"n","item_type":"LOGIN","remark":"","fields":[],"tags":[]})");

    const auto list =
        read<PasswordItemListOut>((std::string(R"({"code":0,"message":"","data":[)") + kItem + "]}").c_str());
    ASSERT_EQ(list.data().size(), 1);
    EXPECT_EQ(list.data()[0].fields()[0].isEncrypted(), std::optional<bool>(false));
    EXPECT_EQ(list.data()[0].fields()[0].sortOrder(), std::optional<qint64>(0));
    EXPECT_TRUE(list.data()[0].tags().isEmpty());

    // The second item lacks its id: the whole reply fails, wrapped at every level.
    Json j = Json::parse(R"({"code":0,"message":""})");
    j["data"] = Json::array({Json::parse(kItem), Json::parse(kItem)});
    j["data"][1].erase("id");
    EXPECT_EQ(readError<PasswordItemListOut>(j),
              u"Deserializing to 'PasswordItemListOut' failed due to: "
              u"Deserializing to 'BuiltList<PasswordItemOut>' failed due to: "
              u"Deserializing to 'PasswordItemOut' failed due to: "
              uR"(Tried to construct class "PasswordItemOut" with null for non-nullable field "id".)"_s);
    // A tag without color inside an item fails the item and so the list.
    j = Json::parse(R"({"code":0,"message":"","data":[{"id":1,"name":"a"}]})");
    EXPECT_EQ(readError<TagListOut>(j),
              wrap(u"TagListOut"_s, wrap(u"BuiltList<TagOut>"_s, wrap(u"TagOut"_s, nullField("TagOut", "color")))));
    // A null element fails the list.
    EXPECT_TRUE(
        readError<TagListOut>(R"({"code":0,"message":"","data":[null]})")
            .startsWith(
                u"Deserializing to 'TagListOut' failed due to: Deserializing to 'BuiltList<TagOut>' failed due to: "_s));
    // An item without icon does not read.
    j = Json::parse(kItem);
    j.erase("icon");
    EXPECT_EQ(readError<PasswordItemOut>(j), wrap(u"PasswordItemOut"_s, nullField("PasswordItemOut", "icon")));
}

// A long list is read on several cores: the items keep their order, and of several bad ones
// the failure named is the first one's, as when read one by one.
TEST(RecordJson, ALongListReadsInOrderAndFailsAtItsFirstBadItem)
{
    Json j = Json::parse(R"({"code":0,"message":""})");
    j["data"] = Json::array();
    for (int i = 0; i < 20000; ++i) {
        Json item = Json::parse(kItem);
        item["id"] = i + 1;
        item["name"] = "item " + std::to_string(i);
        j["data"].push_back(std::move(item));
    }
    const PasswordItemListOut list = registry().deserialize<PasswordItemListOut>(j);
    ASSERT_EQ(list.data().size(), 20000);
    for (qsizetype i = 0; i < list.data().size(); ++i)
        ASSERT_EQ(list.data()[i].id(), i + 1) << i;
    EXPECT_EQ(list.data()[19999].name(), u"item 19999"_s);

    const QString listError = u"Deserializing to 'PasswordItemListOut' failed due to: "
                              u"Deserializing to 'BuiltList<PasswordItemOut>' failed due to: "_s;
    const QString noId = listError + wrap(u"PasswordItemOut"_s, nullField("PasswordItemOut", "id"));
    const QString null = listError + u"a list element is null"_s;
    enum Fault { withoutId, isNull };
    struct Bad {
        const char* what;
        std::vector<std::pair<int, Fault>> faults;
        QString failure;  // the earliest fault's
    } cases[] = {
        {"one late item without its id", {{19990, withoutId}}, noId},
        {"a null before an item without its id", {{15000, withoutId}, {3000, isNull}}, null},
        {"an item without its id before a null", {{15000, isNull}, {3000, withoutId}}, noId},
        {"both in one stretch", {{11, withoutId}, {10, isNull}}, null},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        Json bad = j;
        for (const auto& [at, fault] : c.faults) {
            if (fault == withoutId)
                bad["data"][size_t(at)].erase("id");
            else
                bad["data"][size_t(at)] = nullptr;
        }
        EXPECT_EQ(readError<PasswordItemListOut>(bad), c.failure);
    }
}

TEST(RecordJson, RequiredNestedRecordMissing)
{
    EXPECT_EQ(readError<PasswordItemDetailOut>(R"({"code":0,"message":""})"),
              u"Deserializing to 'PasswordItemDetailOut' failed due to: "
              uR"(Tried to build class "PasswordItemDetailOut" but nested builder for field "data" threw: )"
              uR"(Tried to construct class "PasswordItemOut" with null for non-nullable field "id".)"_s);
    for (const char* text : {R"({"code":0,"message":""})", R"({"code":0,"message":"","data":null})"})
        EXPECT_EQ(readError<UserInfoResponse>(text),
                  wrap(u"UserInfoResponse"_s,
                       NestedFieldError(u"UserInfoResponse"_s, u"data"_s, nullField("UserInfo", "phone")).text()));
    EXPECT_EQ(readError<HuaweiWithholdApiResponse>(R"({"code":0,"message":""})"),
              wrap(u"HuaweiWithholdApiResponse"_s, NestedFieldError(u"HuaweiWithholdApiResponse"_s, u"data"_s,
                                                                    nullField("HuaweiWithholdResponse", "withholdId"))
                                                       .text()));
}

TEST(RecordJson, KeyOrderFollowsDeclarationWhateverTheBuilderOrder)
{
    const auto field = PasswordItemFieldIn::fromUpdates([](PasswordItemFieldInBuilder& b) {
        b.setSortOrder(3).setFieldValue(u"v"_s).setFieldType(u"TEXT"_s).setFieldName(u"n"_s);
    });
    EXPECT_EQ(
        written(field),
        R"({"field_name":"n","field_type":"TEXT","field_value":"v","field_id":0,"is_encrypted":false,"sort_order":3})");
    EXPECT_EQ(
        read<PasswordItemFieldIn>(
            R"({"sort_order":3,"is_encrypted":false,"field_id":0,"field_value":"v","field_type":"TEXT","field_name":"n"})"),
        field);
    const auto verify = VaultLoginVerifyRequest::fromUpdates([](VaultLoginVerifyRequestBuilder& b) {
        b.setClientProof(u"m1"_s).setA(u"a"_s).setUsername(u"u"_s).setVaultId(4).setDeviceId(u"d"_s);
    });
    EXPECT_EQ(written(verify), R"({"device_id":"d","vault_id":4,"username":"u","A":"a","client_proof":"m1"})");
    // Keys are exact texts: "a" is not "A".
    EXPECT_EQ(readError<VaultLoginInitRequest>(R"({"vault_id":1,"username":"u","a":"x"})"),
              wrap(u"VaultLoginInitRequest"_s, nullField("VaultLoginInitRequest", "A")));
    EXPECT_EQ(roundTrip<VaultLogoutRequest>(R"({"session_id":"s","vault_id":2})"),
              R"({"vault_id":2,"session_id":"s"})");
    EXPECT_EQ(
        roundTrip<PasswordVaultOut>(
            R"({"id":1,"name":"n","salt":"s","image":"i","verify_pwd":"v","is_default":true,"is_lock":false,"created_at":9})"),
        R"({"id":1,"name":"n","salt":"s","image":"i","verify_pwd":"v","is_default":true,"is_lock":false})");
}

TEST(RecordJson, VaultLoginDataMapKeepsNullEntries)
{
    const auto r =
        read<VaultLoginInitResponse>(R"({"code":0,"message":"","data":{"salt":null,"B":"b","u":{"x":[1]}}})");
    ASSERT_TRUE(r.data().has_value());
    const BuiltMap& data = *r.data();
    ASSERT_NE(data.find(u"salt"_s), nullptr);
    EXPECT_TRUE(data.find(u"salt"_s)->is_null());
    EXPECT_EQ(data.find(u"missing"_s), nullptr);
    EXPECT_EQ(*data.find(u"B"_s), Json("b"));
    EXPECT_EQ(written(r), R"({"code":0,"message":"","data":{"salt":null,"B":"b","u":{"x":[1]}}})");
    EXPECT_EQ(roundTrip<VaultLoginVerifyResponse>(R"({"code":0,"message":""})"),
              R"({"code":0,"message":"","data":{}})");
    // Maps compare and hash by entries, whatever their order.
    const auto reordered =
        read<VaultLoginInitResponse>(R"({"code":0,"message":"","data":{"u":{"x":[1]},"B":"b","salt":null}})");
    EXPECT_EQ(reordered, r);
    EXPECT_EQ(reordered.hashCode(), r.hashCode());
    EXPECT_NE(read<VaultLoginInitResponse>(R"({"code":0,"message":"","data":{"salt":"s"}})"), r);
    EXPECT_TRUE(
        readError<VaultLoginInitResponse>(R"({"code":0,"message":"","data":[1]})")
            .startsWith(
                u"Deserializing to 'VaultLoginInitResponse' failed due to: Deserializing to 'BuiltMap<String, JsonObject?>' failed due to: "_s));
}

TEST(RecordJson, ValidationErrorLocationsAreBareStringsOrIntegers)
{
    const auto e = read<HTTPValidationError>(R"({"detail":[{"loc":["body",3],"msg":"m","type":"t"}]})");
    const auto& loc = (*e.detail())[0].loc();
    ASSERT_EQ(loc.size(), 2);
    EXPECT_EQ(loc[0].anyOf().text(), std::optional<QString>(u"body"_s));
    EXPECT_EQ(loc[0].anyOf().valueAt(0) != nullptr, true);
    EXPECT_EQ(loc[1].anyOf().integer(), std::optional<qint64>(3));
    EXPECT_EQ(loc[1].anyOf().valueAt(1) != nullptr, true);
    EXPECT_EQ(written(e), R"({"detail":[{"loc":["body",3],"msg":"m","type":"t"}]})");
    EXPECT_EQ(registry().serialize(loc[0]).dump(), R"("body")");
    EXPECT_EQ(registry().deserialize<ValidationErrorLocInner>(Json(7)),
              loc[1].rebuild([](auto& b) { b.setAnyOf(AnyOf::ofInteger(7)); }));

    for (const char* bad : {"1.5", "true", "{}", "[]", "null"}) {
        const QString text = readError<HTTPValidationError>(
            (std::string(R"({"detail":[{"loc":["body",)") + bad + R"(],"msg":"m","type":"t"}]})").c_str());
        EXPECT_EQ(
            text,
            wrap(
                u"HTTPValidationError"_s,
                wrap(
                    u"BuiltList<ValidationError>"_s,
                    wrap(
                        u"ValidationError"_s,
                        wrap(
                            u"BuiltList<ValidationErrorLocInner>"_s,
                            bad == std::string("null")
                                ? u"a list element is null"_s
                                : wrap(
                                    u"ValidationErrorLocInner"_s,
                                    wrap(
                                        u"AnyOf<String, int>"_s,
                                        u"failed to deserialize to any of the provided types: AnyOf<String, int>"_s)))))))
            << bad;
    }
    EXPECT_EQ(roundTrip<HTTPValidationError>("{}"), "{}");
    EXPECT_EQ(roundTrip<HTTPValidationError>(R"({"detail":[]})"), R"({"detail":[]})");
    EXPECT_EQ(roundTrip<ValidationError>(R"({"msg":"m","type":"t"})"), R"({"loc":[],"msg":"m","type":"t"})");
}

TEST(RecordJson, OptionalFieldsAbsentOrNullAreLeftOut)
{
    EXPECT_EQ(
        roundTrip<UserInfo>(R"({"phone":"p","nickname":"n","avatar":"a","is_vip":0,"vip_type":"","is_permanent":false,
        "created_at":1,"updated_at":2,"vip_expire_time":null,"remaining_days":null})"),
        R"({"phone":"p","nickname":"n","avatar":"a","is_vip":0,"vip_type":"","is_permanent":false,"created_at":1,"updated_at":2})");
    EXPECT_EQ(
        roundTrip<PasswordItemLogOut>(R"({"action":"UPDATE","opt_field_type":"T","opt_field_old_name":"a",
        "opt_field_new_name":"b","created_at":1,"opt_field_old_value":null,"opt_field_new_value":"n"})"),
        R"({"action":"UPDATE","opt_field_type":"T","opt_field_old_name":"a","opt_field_new_name":"b","created_at":1,"opt_field_new_value":"n","is_encrypted":false})");
    EXPECT_EQ(readError<BaseResponse>(R"({"code":0,"message":null})"),
              wrap(u"BaseResponse"_s, nullField("BaseResponse", "message")));
    EXPECT_EQ(
        roundTrip<ProductPackageInfo>(R"({"id":1,"name":"n","product_type":"vip","price":"12.00","currency":"CNY",
        "sort_order":0,"is_active":true,"created_at":"2024-03-05T10:00:00+02:00","updated_at":"2024-03-05T08:00:00.5Z"})"),
        R"({"id":1,"name":"n","product_type":"vip","price":"12.00","currency":"CNY","sort_order":0,"is_active":true,)"
        R"("created_at":"2024-03-05T08:00:00.000Z","updated_at":"2024-03-05T08:00:00.500Z"})");
}

TEST(RecordJson, StrictKindsAndIntegerRange)
{
    struct Case {
        const char* code;
        bool reads;
        qint64 value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"-1", true, -1},
        {"9223372036854775807", true, std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", false, 0},  // beyond int64, still within uint64
        {"18446744073709551616", false, 0},  // beyond uint64: the parser makes a double
        {"-9223372036854775809", false, 0},
        {"1e2", false, 0},
        {"1.0", false, 0},
        {"\"1\"", false, 0},
        {"true", false, 0},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"code":)") + c.code + R"(,"message":"m"})";
        if (c.reads) {
            EXPECT_EQ(read<BaseResponse>(text.c_str()).code(), c.value) << c.code;
        } else {
            EXPECT_TRUE(
                readError<BaseResponse>(text.c_str())
                    .startsWith(
                        u"Deserializing to 'BaseResponse' failed due to: Deserializing to 'int' failed due to: "_s))
                << c.code;
        }
    }
    for (const char* data : {"0", "1", "\"true\""})
        EXPECT_TRUE(
            readError<PasswordVaultResponse>((std::string(R"({"code":0,"message":"","data":)") + data + "}").c_str())
                .contains(u"Deserializing to 'bool' failed due to: "_s));
    EXPECT_TRUE(readError<WechatPayNotifyResponse>(R"({"code":0,"message":""})").contains(u"'String'"_s));
    EXPECT_EQ(read<WechatPayNotifyResponse>(R"({"code":"SUCCESS","message":""})").code(), u"SUCCESS");
    EXPECT_TRUE(
        readError<WechatPayOrderResponse>(
            R"({"order_no":"o","code_url":"c","amount":1,"currency":"CNY","created_at":"2024-01-01T00:00:00Z"})")
            .contains(u"'String'"_s));
}

TEST(RecordJson, InvalidUtf8NeverReachesARecord)
{
    const std::string badTexts[] = {
        "\xff",  // not a UTF-8 byte
        "ab\xc3",  // cut short
        "\xc0\xaf",  // overlong
        "\xed\xa0\x80",  // a surrogate
        "\xf4\x90\x80\x80",  // beyond U+10FFFF
        "\xe5\xaf",  // cut short after a lead byte
        std::string("okokokok\x80", 9),
    };
    for (const std::string& bad : badTexts) {
        Json j = Json::parse(R"({"code":0,"message":""})");
        j["message"] = bad;
        EXPECT_TRUE(readError<BaseResponse>(j).contains(u"not valid UTF-8"_s));
        // A map keeps free values, but not broken texts in them or their keys.
        Json login = Json::parse(R"({"code":0,"message":"","data":{}})");
        login["data"]["salt"] = Json::array({bad});
        EXPECT_TRUE(readError<VaultLoginInitResponse>(login).contains(u"not valid UTF-8"_s));
        login["data"] = Json::object({{bad, 1}});
        EXPECT_TRUE(readError<VaultLoginInitResponse>(login).contains(u"not valid UTF-8"_s));
    }
    // The JSON parser refuses such text before any record sees it.
    EXPECT_TRUE(Json::parse(std::string("{\"code\":0,\"message\":\"\xff\"}"), nullptr, false).is_discarded());

    const auto r =
        read<BaseResponse>("{\"code\":0,\"message\":\"\xe5\xaf\x86\xe7\xa0\x81 \xf0\x9f\x94\x91 \\ud83d\\udd11\"}");
    EXPECT_EQ(r.message(), u"密码 🔑 🔑"_s);
    EXPECT_EQ(written(r),
              "{\"code\":0,\"message\":\"\xe5\xaf\x86\xe7\xa0\x81 \xf0\x9f\x94\x91 \xf0\x9f\x94\x91\",\"data\":false}");
}

TEST(RecordJson, MalformedJsonAndNonObjectsFailCleanly)
{
    for (const char* text : {"", "{", "{\"code\":0,", "[1,]", "nul", "{\"code\":0}}"}) {
        const Json parsed = Json::parse(text, nullptr, false);
        EXPECT_TRUE(parsed.is_discarded()) << text;
        EXPECT_TRUE(readError<BaseResponse>(parsed).startsWith(u"Deserializing to 'BaseResponse' failed due to: "_s));
    }
    for (const char* text : {"null", "[]", "\"x\"", "0"})
        EXPECT_TRUE(readError<PasswordItemListOut>(text).startsWith(
            u"Deserializing to 'PasswordItemListOut' failed due to: expected a JSON object"_s))
            << text;
}

TEST(RecordJson, DateTimesTravelInUtc)
{
    HuaweiPresignResponseBuilder b;
    b.setPreSignNo(u"p"_s).setWithholdStatus(u"s"_s).setCreatedAt(*DateTime::local(2024, 3, 5, 10));
    const auto local = b.build();
    try {
        registry().serialize(local);
        FAIL();
    } catch (const SerializationError& e) {
        EXPECT_TRUE(e.text().contains(u"Must be in utc for serialization."_s));
        EXPECT_TRUE(e.text().contains(u"dateTime"_s));
    }
    const auto utc = local.rebuild(
        [](HuaweiPresignResponseBuilder& rb) { rb.setCreatedAt(*DateTime::utc(2024, 3, 5, 10, 0, 0, 0, 7)); });
    EXPECT_EQ(written(utc), R"({"pre_sign_no":"p","withhold_status":"s","created_at":"2024-03-05T10:00:00.000007Z"})");
    EXPECT_EQ(registry().deserialize<HuaweiPresignResponse>(registry().serialize(utc)), utc);
    EXPECT_EQ(
        roundTrip<HuaweiSubscriptionQueryResponse>(
            R"({"withhold_id":"w","huawei_order_id":"h","subscription_status":"s",
        "withhold_status":"s","withhold_amount":"1.00","withhold_currency":"CNY","withhold_cycle":"month","auto_renew":true,
        "created_at":"2024-01-01 08:00:00+0800","updated_at":"20240101T000000Z","end_time":null})"),
        R"({"withhold_id":"w","huawei_order_id":"h","subscription_status":"s","withhold_status":"s","withhold_amount":"1.00",)"
        R"("withhold_currency":"CNY","withhold_cycle":"month","auto_renew":true,"created_at":"2024-01-01T00:00:00.000Z",)"
        R"("updated_at":"2024-01-01T00:00:00.000Z"})");
}

// ---------------------------------------------------------------------------------------
// The registry

namespace {
// A record type that the registry does not know.
struct Unregistered {
    static QString wireName() { return u"Unregistered"_s; }
    static Json writeJson(const ApiJsonSerializers&, const Unregistered&) { return Json::object(); }
    static Unregistered readJson(const ApiJsonSerializers&, const Json&) { return {}; }
};
}  // namespace

TEST(RecordRegistry, MissingSerializer)
{
    try {
        registry().serialize(Unregistered{});
        FAIL();
    } catch (const SerializationError& e) {
        EXPECT_EQ(e.text(), u"No serializer for 'Unregistered'."_s);
        EXPECT_STREQ(e.what(), "No serializer for 'Unregistered'.");
    }
    EXPECT_THROW(registry().deserialize<Unregistered>(Json::object()), DeserializationError);
}

TEST(RecordRegistry, BuilderFactories)
{
    auto list = [](const char* element, bool nullable = false) {
        return FullType(u"BuiltList"_s, {FullType(QString::fromLatin1(element))}, nullable);
    };
    const FullType map(u"BuiltMap"_s, {FullType(u"String"_s), FullType(u"JsonObject"_s, {}, true)});
    EXPECT_EQ(registry().builderFactoryCount(), 12);
    for (const char* e :
         {"PasswordItemFieldIn", "String", "PasswordItemFieldOut", "TagOut", "PasswordItemLogOut", "PasswordItemOut",
          "PasswordVaultOut", "ProductPackageInfo", "UserDeviceInfo", "ValidationError", "ValidationErrorLocInner"}) {
        const BuilderFactory* f = registry().builderFactory(list(e));
        ASSERT_NE(f, nullptr) << e;
        EXPECT_EQ(registry().builderFactory(list(e, true)), f) << e;
    }
    ASSERT_NE(registry().builderFactory(map), nullptr);
    EXPECT_EQ(registry().builderFactory(map.withNullable(true)), registry().builderFactory(map));
    EXPECT_EQ(registry().builderFactory(list("UserInfo")), nullptr);
    // A factory makes a new empty builder each time.
    std::any made = (*registry().builderFactory(list("TagOut")))();
    auto* builder = std::any_cast<BuiltListBuilder<TagOut>>(&made);
    ASSERT_NE(builder, nullptr);
    EXPECT_TRUE(builder->isEmpty());
    std::any madeMap = (*registry().builderFactory(map))();
    EXPECT_NE(std::any_cast<BuiltMapBuilder>(&madeMap), nullptr);
}

TEST(RecordRegistry, BasicValueSerializersByWireName)
{
    for (const char* name : {"int", "String", "bool", "JsonObject", "DateTime", "Date", "AnyOf", "OneOf"})
        EXPECT_NE(registry().serializerForWireName(QString::fromLatin1(name)), nullptr) << name;
    const ValueSerializer& dateTime = *registry().serializerForWireName(u"DateTime");
    EXPECT_EQ(registry().serializerForType(typeid(DateTime)), &dateTime);
    const std::any instant = registry().deserializeAny(dateTime, Json("2024-03-05T10:00:00+08:00"));
    EXPECT_EQ(std::any_cast<DateTime>(instant), *DateTime::utc(2024, 3, 5, 2));
    EXPECT_EQ(registry().serializeAny(dateTime, instant), Json("2024-03-05T02:00:00.000Z"));
}

TEST(RecordRegistry, AnyOfWithoutAlternativesFails)
{
    try {
        registry().deserializeAny(*registry().serializerForWireName(u"AnyOf"), Json("x"));
        FAIL();
    } catch (const DeserializationError& e) {
        EXPECT_TRUE(e.text().endsWith(u"Provide possible types in parameters"_s)) << e.text().toStdString();
    }
}

TEST(RecordRegistry, UserInfoThroughItsOwnSerializerObject)
{
    const auto user = UserInfo::fromUpdates([](UserInfoBuilder& b) {
        b.setPhone(u"138"_s)
            .setNickname(u"n"_s)
            .setAvatar(u""_s)
            .setIsVip(1)
            .setVipType(u"year"_s)
            .setIsPermanent(false)
            .setCreatedAt(1)
            .setUpdatedAt(2)
            .setVipExpireTime(99);
    });
    const Json j = registry().serializeWith(UserInfoSerializer{}, user);
    EXPECT_EQ(j.dump(),
              R"({"phone":"138","nickname":"n","avatar":"","is_vip":1,"vip_type":"year","is_permanent":false,)"
              R"("created_at":1,"updated_at":2,"vip_expire_time":99})");
    EXPECT_EQ(registry().deserializeWith(UserInfoSerializer{}, j), user);
}
