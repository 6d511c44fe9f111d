// The record family as a whole, driven by the generated catalogue: every record reads and
// writes its JSON form in declaration order, names its first missing required field, and
// wraps a wrongly typed value once per level; plus the builder rules, equality, hash and
// text form that every record shares.

#include "api/ApiJsonSerializers.h"
#include "api/records/RecordInfo.h"
#include "api/records/Records.h"

#include <gtest/gtest.h>

#include <QThread>

#include <functional>

using namespace tamsora;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

const ApiJsonSerializers& registry() { return ApiJsonSerializers::instance(); }

std::string utf8(QLatin1StringView s) { return std::string(s.data(), size_t(s.size())); }

Json sampleRecord(QLatin1StringView name);

// A value of the field's kind that differs from field to field.
Json sampleValue(const FieldInfo& f)
{
    switch (f.kind) {
    case FieldKind::integer:
        return Json(std::int64_t(1000 + f.key.size() * 7 + f.name.size()));
    case FieldKind::text:
        return Json("v_" + utf8(f.key) + "_\xe5\xaf\x86");  // a CJK letter, too
    case FieldKind::boolean:
        return Json(f.key.size() % 2 == 0);
    case FieldKind::dateTime:
        return Json("2024-03-05T01:02:03.004005Z");
    case FieldKind::list:
        if (f.elementType == QLatin1StringView("String"))
            return Json::array({"a", "b"});
        return Json::array({sampleRecord(f.elementType), sampleRecord(f.elementType)});
    case FieldKind::map:
        return Json::parse(R"({"salt": "s", "B": null, "n": [1, {"x": true}]})");
    case FieldKind::record:
        return sampleRecord(f.elementType);
    case FieldKind::anyOf:
        return Json("body");
    }
    return {};
}

// Every field set, in declaration order.
Json sampleRecord(QLatin1StringView name)
{
    const RecordInfo* info = recordInfo(name);
    EXPECT_NE(info, nullptr) << name.data();
    if (info->bareValue)
        return sampleValue(info->fields[0]);
    Json j = Json::object();
    for (const FieldInfo& f : info->fields)
        j[utf8(f.key)] = sampleValue(f);
    return j;
}

// The error of building a new, untouched builder of the record: a failing nested builder
// (the first required nested record) wins over the first missing required plain field.
std::optional<QString> emptyBuildError(QLatin1StringView name)
{
    const RecordInfo* info = recordInfo(name);
    for (const FieldInfo& f : info->fields)
        if (f.kind == FieldKind::record && f.presence == FieldPresence::required)
            if (auto inner = emptyBuildError(f.elementType))
                return NestedFieldError(QString(name), QString(f.name), *inner).text();
    for (const FieldInfo& f : info->fields)
        if (f.presence == FieldPresence::required && f.kind != FieldKind::list && f.kind != FieldKind::map
            && f.kind != FieldKind::record && f.defaultJson.isEmpty())
            return NullFieldError(QString(name), QString(f.name)).text();
    return std::nullopt;
}

QString readError(const ValueSerializer& s, const Json& json)
{
    try {
        registry().deserializeAny(s, json);
    } catch (const DeserializationError& e) {
        return e.text();
    }
    return u"(no error)"_s;
}

QString wrap(QLatin1StringView type, const QString& inner)
{
    return DeserializationError::wrapping(QString(type), inner).text();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Catalogue-driven

TEST(RecordCatalog, HoldsTheSeventyTwoRecordsInRegistrationOrder)
{
    const QStringList expected =
        QStringLiteral(
            "BaseResponse ChangePasswordRequest ChangePasswordResponse HTTPValidationError HuaweiLoginRequest "
            "HuaweiLoginResponse HuaweiNotifyResponse HuaweiPresignApiResponse HuaweiPresignRequest "
            "HuaweiPresignResponse HuaweiSubscriptionQueryApiResponse HuaweiSubscriptionQueryResponse "
            "HuaweiWithholdApiResponse HuaweiWithholdRequest HuaweiWithholdResponse LoginResponse LoginResponseData "
            "LogoutDeviceRequest LogoutDeviceResponse PasswordItemCreate PasswordItemCreateOut PasswordItemDetailOut "
            "PasswordItemFavoriteIn PasswordItemFieldIn PasswordItemFieldOut PasswordItemListOut "
            "PasswordItemLogListOut "
            "PasswordItemLogOut PasswordItemOut PasswordItemUpdateOut PasswordVaultCreate PasswordVaultListResponse "
            "PasswordVaultOut PasswordVaultResponse ProductPackageInfo ProductPackageListResponse RegisterRequest "
            "RegisterResponse ResetPasswordRequest ResetPasswordResponse SendCodeRequest SendCodeResponse TagBindIn "
            "TagBindOut TagCreateIn TagCreateOut TagDeleteOut TagListOut TagOut TagUnbindIn TagUnbindOut "
            "UserDeviceInfo UserDevicesResponse UserInfo UserInfoResponse ValidationError ValidationErrorLocInner "
            "VaultLoginInitRequest VaultLoginInitResponse VaultLoginVerifyRequest VaultLoginVerifyResponse "
            "VaultLogoutRequest VerifyTokenRequest VerifyTokenResponse WechatLoginRequest WechatLoginResponse "
            "WechatPayNotifyResponse WechatPayOrderApiResponse WechatPayOrderQueryApiResponse "
            "WechatPayOrderQueryResponse WechatPayOrderRequest WechatPayOrderResponse")
            .split(u' ');
    QStringList names;
    for (const RecordInfo& r : recordCatalog())
        names << QString(r.wireName);
    EXPECT_EQ(names, expected);
}

TEST(RecordCatalog, EveryWireNameAndTypeFindsItsSerializer)
{
    for (const RecordInfo& r : recordCatalog()) {
        SCOPED_TRACE(r.wireName.data());
        const ValueSerializer* s = registry().serializerForWireName(QString(r.wireName));
        ASSERT_EQ(s, r.serializer);
        EXPECT_EQ(s->wireName(), QString(r.wireName));
        EXPECT_EQ(s->kind(), r.bareValue ? ValueSerializer::Kind::primitive : ValueSerializer::Kind::structured);
        ASSERT_FALSE(s->types().empty());
        EXPECT_EQ(registry().serializerForType(s->types().front()), s);
        EXPECT_EQ(registry().serializerForTypeName(QString(r.wireName)), s);
    }
    EXPECT_EQ(registry().serializerForWireName(u"NoSuchRecord"), nullptr);
    // Wire names are exact texts.
    EXPECT_EQ(registry().serializerForWireName(u"tagout"), nullptr);
}

TEST(RecordCatalog, EveryRecordRoundTripsInDeclarationOrder)
{
    for (const RecordInfo& r : recordCatalog()) {
        SCOPED_TRACE(r.wireName.data());
        const Json sample = sampleRecord(r.wireName);
        const std::any record = registry().deserializeAny(*r.serializer, sample);
        const Json written = registry().serializeAny(*r.serializer, record);
        EXPECT_EQ(written.dump(), sample.dump());

        if (r.bareValue)
            continue;
        // Members in reverse order, an unknown key and a null member of an unknown key read the
        // same record, and the written form keeps declaration order.
        Json reversed = Json::object();
        reversed["zz_unknown"] = Json::array({1, 2});
        reversed["unknown_null"] = nullptr;
        std::vector<std::pair<std::string, Json>> members;
        for (const auto& item : sample.items())
            members.emplace_back(item.key(), item.value());
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            reversed[it->first] = it->second;
        const std::any again = registry().deserializeAny(*r.serializer, reversed);
        EXPECT_TRUE(r.serializer->equalAny(record, again));
        EXPECT_EQ(registry().serializeAny(*r.serializer, again).dump(), sample.dump());
    }
}

TEST(RecordCatalog, MinimalObjectsWriteDefaultsEmptyListsAndNulls)
{
    for (const RecordInfo& r : recordCatalog()) {
        if (r.bareValue)
            continue;
        SCOPED_TRACE(r.wireName.data());
        // Only what a build needs: required plain fields and required nested records.
        Json minimal = Json::object();
        for (const FieldInfo& f : r.fields)
            if (f.presence == FieldPresence::required && f.kind != FieldKind::list && f.kind != FieldKind::map)
                minimal[utf8(f.key)] = sampleValue(f);
        const Json written = registry().serializeAny(*r.serializer, registry().deserializeAny(*r.serializer, minimal));

        Json expected = Json::object();
        for (const FieldInfo& f : r.fields) {
            const std::string key = utf8(f.key);
            if (minimal.contains(key))
                expected[key] = minimal[key];
            else if (!f.defaultJson.isEmpty())
                expected[key] = Json::parse(utf8(f.defaultJson));
            else if (f.presence == FieldPresence::nullable)
                expected[key] = nullptr;
            else if (f.presence == FieldPresence::required)  // an untouched required list
                expected[key] = Json::array();
        }
        EXPECT_EQ(written.dump(), expected.dump());
    }
}

TEST(RecordCatalog, MissingRequiredFieldsAreNamedAndNullCountsAsMissing)
{
    for (const RecordInfo& r : recordCatalog()) {
        if (r.bareValue)
            continue;
        SCOPED_TRACE(r.wireName.data());
        const QString name(r.wireName);
        const auto expectedEmpty = emptyBuildError(r.wireName);

        // An empty object, and one whose members are all null.
        Json allNull = Json::object();
        for (const FieldInfo& f : r.fields)
            allNull[utf8(f.key)] = nullptr;
        for (const Json& j : {Json::object(), allNull}) {
            if (expectedEmpty)
                EXPECT_EQ(readError(*r.serializer, j), wrap(r.wireName, *expectedEmpty));
            else
                EXPECT_NO_THROW(registry().deserializeAny(*r.serializer, j));
        }

        // Each required plain or nested field left out of an otherwise full object.
        const Json sample = sampleRecord(r.wireName);
        for (const FieldInfo& f : r.fields) {
            if (f.presence != FieldPresence::required || f.kind == FieldKind::list || f.kind == FieldKind::map)
                continue;
            for (bool asNull : {false, true}) {
                Json j = sample;
                if (asNull)
                    j[utf8(f.key)] = nullptr;
                else
                    j.erase(utf8(f.key));
                const QString inner =
                    f.kind == FieldKind::record
                        ? NestedFieldError(name, QString(f.name), *emptyBuildError(f.elementType)).text()
                        : NullFieldError(name, QString(f.name)).text();
                EXPECT_EQ(readError(*r.serializer, j), wrap(r.wireName, inner)) << f.name.data();
            }
        }
    }
}

TEST(RecordCatalog, WronglyTypedValuesFailWrappedOncePerLevel)
{
    const std::map<FieldKind, std::vector<Json>> wrong = {
        {FieldKind::integer, {"7", 7.5, Json::parse("1e2"), Json::parse("7.0"), true, Json::object()}},
        {FieldKind::text, {7, true, Json::array(), Json::object()}},
        {FieldKind::boolean, {0, 1, "true", Json::array()}},
        {FieldKind::dateTime, {7, "not a date", "2024-13-01T00:00:00Z"}},
        {FieldKind::list, {Json::object(), "x", 7, Json::array({nullptr})}},
        {FieldKind::map, {Json::array(), "x", 7}},
        {FieldKind::record, {"x", 7, Json::array(), true}},
    };
    int checked = 0;
    for (const RecordInfo& r : recordCatalog()) {
        if (r.bareValue)
            continue;
        const Json sample = sampleRecord(r.wireName);
        for (const FieldInfo& f : r.fields) {
            for (const Json& bad : wrong.at(f.kind)) {
                Json j = sample;
                j[utf8(f.key)] = bad;
                const QString text = readError(*r.serializer, j);
                const QString prefix = u"Deserializing to '"_s + QString(r.wireName) + u"' failed due to: "_s
                                       + u"Deserializing to '"_s + QString(f.typeText) + u"' failed due to: "_s;
                EXPECT_TRUE(text.startsWith(prefix))
                    << r.wireName.data() << "." << f.name.data() << " = " << bad.dump() << ": " << text.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(RecordCatalog, ANonObjectWhereARecordBelongsFails)
{
    for (const RecordInfo& r : recordCatalog()) {
        if (r.bareValue)
            continue;
        for (const Json& j : {Json(nullptr), Json("x"), Json(1), Json::array(), Json(Json::value_t::discarded)}) {
            const QString text = readError(*r.serializer, j);
            EXPECT_TRUE(text.startsWith(u"Deserializing to '"_s + QString(r.wireName) + u"' failed due to: "_s))
                << text.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Builders

TEST(RecordBuilder, FirstMissingRequiredFieldInDeclarationOrder)
{
    try {
        VaultLoginInitRequest::fromUpdates([](VaultLoginInitRequestBuilder&) {});
        FAIL();
    } catch (const NullFieldError& e) {
        EXPECT_EQ(e.text(),
                  uR"(Tried to construct class "VaultLoginInitRequest" with null for non-nullable field "vaultId".)"_s);
    }
    try {
        VaultLoginVerifyRequest::fromUpdates([](VaultLoginVerifyRequestBuilder& b) {
            b.setDeviceId(u"d"_s).setVaultId(1).setUsername(u"u"_s).setA(u"a"_s);
        });
        FAIL();
    } catch (const NullFieldError& e) {
        EXPECT_EQ(e.recordName(), u"VaultLoginVerifyRequest");
        EXPECT_EQ(e.fieldName(), u"clientProof");
    }
    PasswordItemFieldOutBuilder empty;
    try {
        empty.build();
        FAIL();
    } catch (const NullFieldError& e) {
        EXPECT_EQ(e.fieldName(), u"fieldName");
    }
}

TEST(RecordBuilder, FailingNestedBuilderWinsOverMissingPlainField)
{
    PasswordItemDetailOutBuilder b;
    b.setMessage(u"ok"_s);  // code unset, data never touched
    try {
        b.build();
        FAIL();
    } catch (const NestedFieldError& e) {
        EXPECT_EQ(e.text(),
                  uR"(Tried to build class "PasswordItemDetailOut" but nested builder for field "data" threw: )"
                  uR"(Tried to construct class "PasswordItemOut" with null for non-nullable field "id".)"_s);
    }
    // The builder keeps its slots: filling what was missing makes the build succeed.
    b.data()
        .setId(1)
        .setVaultId(2)
        .setName(u"n"_s)
        .setItemType(u"LOGIN"_s)
        .setIcon(u""_s)
        .setFavorite(false)
        .setArchive(false)
        .setRemark(u""_s)
        .setCreatedAt(0)
        .setUpdatedAt(0);
    try {
        b.build();
        FAIL();
    } catch (const NullFieldError& e) {
        EXPECT_EQ(e.fieldName(), u"code");
    }
    b.setCode(0);
    const PasswordItemDetailOut r = b.build();
    EXPECT_EQ(r.data().id(), 1);
    EXPECT_TRUE(r.data().fields().isEmpty());
}

namespace {

// Every required value of an item, and none of its lists.
void setItemBasics(PasswordItemOutBuilder& b)
{
    b.setId(1)
        .setVaultId(2)
        .setName(u"n"_s)
        .setItemType(u"LOGIN"_s)
        .setIcon(u"i"_s)
        .setFavorite(true)
        .setArchive(false)
        .setRemark(u"r"_s)
        .setCreatedAt(10)
        .setUpdatedAt(20);
}

}  // namespace

TEST(RecordBuilder, UntouchedListsBuildEmptyAndUntouchedOptionalNestedStaysAbsent)
{
    const auto item = PasswordItemOut::fromUpdates([](PasswordItemOutBuilder& b) { setItemBasics(b); });
    EXPECT_TRUE(item.fields().isEmpty());
    EXPECT_TRUE(item.tags().isEmpty());

    const auto login = LoginResponse::fromUpdates([](LoginResponseBuilder& b) { b.setCode(1).setMessage(u"m"_s); });
    EXPECT_FALSE(login.data().has_value());
    // Touching the nested builder makes it part of the build, defaults included.
    LoginResponseBuilder touched;
    touched.setCode(0).setMessage(u""_s);
    touched.data().setAccessToken(u"t"_s);
    EXPECT_THROW(touched.build(), NestedFieldError);
    touched.data().setTokenType(u"bearer"_s);
    const auto built = touched.build();
    ASSERT_TRUE(built.data().has_value());
    EXPECT_EQ(built.data()->needVerify(), std::optional<bool>(false));

    // An optional list without a default stays absent until its builder is touched.
    EXPECT_FALSE(HTTPValidationErrorBuilder().build().detail().has_value());
    HTTPValidationErrorBuilder withList;
    withList.detail();
    EXPECT_EQ(withList.build().detail()->size(), 0);
}

TEST(RecordBuilder, ToBuilderAndRebuildShareUntilChanged)
{
    const auto tag = TagOut::fromUpdates([](TagOutBuilder& b) { b.setId(3).setName(u"work"_s).setColor(u"#f00"_s); });
    const auto item = PasswordItemOut::fromUpdates([&](PasswordItemOutBuilder& b) {
        setItemBasics(b);
        b.tags().add(tag);
    });

    // toBuilder then build: the very same record.
    auto b = item.toBuilder();
    EXPECT_TRUE(b.build().isSameObject(item));

    // rebuild setting the same value: a new, equal record that shares the untouched list.
    const auto same = item.rebuild([](PasswordItemOutBuilder& rb) { rb.setName(u"n"_s); });
    EXPECT_FALSE(same.isSameObject(item));
    EXPECT_EQ(same, item);
    EXPECT_EQ(same.hashCode(), item.hashCode());
    EXPECT_TRUE(same.tags().isSameList(item.tags()));

    // Changing a list builder taken from the rebuilt record leaves the first record alone.
    const auto changed = same.rebuild([&](PasswordItemOutBuilder& rb) { rb.tags().add(tag).add(tag); });
    EXPECT_EQ(item.tags().size(), 1);
    EXPECT_EQ(same.tags().size(), 1);
    EXPECT_EQ(changed.tags().size(), 3);
    EXPECT_NE(changed, item);

    // Replace loads a record; touching one field keeps the others from it.
    PasswordItemOutBuilder rb;
    rb.replace(item).setRemark(u"other"_s);
    const auto replaced = rb.build();
    EXPECT_EQ(replaced.remark(), u"other");
    EXPECT_EQ(replaced.name(), u"n");
    EXPECT_TRUE(replaced.tags().isSameList(item.tags()));
    // Loading replaces the defaults with the record's own values, unset ones included.
    const auto field = PasswordItemFieldOut::fromUpdates([](PasswordItemFieldOutBuilder& fb) {
        fb.setFieldName(u"f"_s).setFieldType(u"TEXT"_s).setFieldValue(u"v"_s).setId(1).setItemId(2).setFieldId(
            std::nullopt);
    });
    EXPECT_FALSE(field.fieldId().has_value());
    EXPECT_FALSE(field.toBuilder().setFieldValue(u"w"_s).build().fieldId().has_value());
}

TEST(RecordBuilder, ListBuilderBuildsTheSameListUntilAChange)
{
    BuiltListBuilder<QString> lb;
    lb.add(u"a"_s);
    const BuiltList<QString> first = lb.build();
    EXPECT_TRUE(lb.build().isSameList(first));
    lb.add(u"b"_s);
    const BuiltList<QString> second = lb.build();
    EXPECT_EQ(first.size(), 1);
    EXPECT_EQ(second.size(), 2);
    BuiltListBuilder<QString> fromList(second);
    EXPECT_TRUE(fromList.build().isSameList(second));
    fromList.set(0, u"z"_s);
    EXPECT_EQ(second[0], u"a");
    EXPECT_EQ(fromList.build()[0], u"z");
    EXPECT_EQ(BuiltList<QString>({u"a"_s, u"b"_s}), second);
    EXPECT_EQ(BuiltList<QString>({u"a"_s, u"b"_s}).hashCode(), second.hashCode());
}

// ---------------------------------------------------------------------------------------
// Equality, hash, text form

TEST(RecordValue, WorkedHashValues)
{
    auto favorite = [](bool on) { return PasswordItemFavoriteIn::fromUpdates([&](auto& b) { b.setFavorite(on); }); };
    EXPECT_EQ(favorite(true).hashCode(), 357361987);
    EXPECT_EQ(favorite(false).hashCode(), 196793886);
    EXPECT_EQ(hashFinish(hashCombine(0, 1231)), 357361987u);
}

TEST(RecordValue, HashesStayWithin29BitsAndFollowEquality)
{
    for (const RecordInfo& r : recordCatalog()) {
        const Json sample = sampleRecord(r.wireName);
        const std::any a = registry().deserializeAny(*r.serializer, sample);
        const std::any b = registry().deserializeAny(*r.serializer, sample);
        ASSERT_TRUE(r.serializer->equalAny(a, b));
    }
    const auto user = registry().deserialize<UserInfo>(sampleRecord(QLatin1StringView("UserInfo")));
    const auto again = registry().deserialize<UserInfo>(sampleRecord(QLatin1StringView("UserInfo")));
    EXPECT_EQ(user.hashCode(), again.hashCode());
    EXPECT_GE(user.hashCode(), 0);
    EXPECT_LT(user.hashCode(), 1 << 29);
    const auto other = user.rebuild([](UserInfoBuilder& b) { b.setRemainingDays(std::nullopt); });
    EXPECT_NE(other, user);
    EXPECT_NE(other.hashCode(), user.hashCode());
}

TEST(RecordValue, SameLayoutDifferentTypesAreNotEqual)
{
    const auto bind = TagBindIn::fromUpdates([](auto& b) { b.setItemId(1).setTagName(u"t"_s).setVaultId(2); });
    const auto unbind = TagUnbindIn::fromUpdates([](auto& b) { b.setItemId(1).setTagName(u"t"_s).setVaultId(2); });
    EXPECT_FALSE(bind.equals(unbind));
    EXPECT_FALSE(unbind.equals(bind));
    EXPECT_TRUE(bind.equals(bind.rebuild([](auto&) {})));
    EXPECT_EQ(bind.hashCode(), unbind.hashCode());
    EXPECT_EQ(registry().serialize(bind).dump(), registry().serialize(unbind).dump());
}

TEST(RecordValue, TextForms)
{
    EXPECT_EQ(HTTPValidationErrorBuilder().build().toString(), u"HTTPValidationError {\n}"_s);

    const auto tags = TagListOut::fromUpdates([](TagListOutBuilder& b) {
        b.setCode(0).setMessage(u"ok"_s);
        b.data().add(TagOut::fromUpdates([](auto& t) { t.setId(7).setName(u"工作"_s).setColor(u"#ff0000"_s); }));
    });
    EXPECT_EQ(tags.toString(), u"TagListOut {\n"
                               u"  code=0,\n"
                               u"  message=ok,\n"
                               u"  data=[TagOut {\n"
                               u"    id=7,\n"
                               u"    name=工作,\n"
                               u"    color=#ff0000,\n"
                               u"  }],\n"
                               u"}"_s);

    // Absent optional fields print nothing; negative integers keep their sign.
    const auto log = PasswordItemLogOut::fromUpdates([](PasswordItemLogOutBuilder& b) {
        b.setAction(u"UPDATE"_s)
            .setOptFieldType(u"TEXT"_s)
            .setOptFieldOldName(u"a"_s)
            .setOptFieldNewName(u"b"_s)
            .setCreatedAt(-5);
    });
    EXPECT_EQ(log.toString(), u"PasswordItemLogOut {\n  action=UPDATE,\n  optFieldType=TEXT,\n  optFieldOldName=a,\n"
                              u"  optFieldNewName=b,\n  createdAt=-5,\n  isEncrypted=false,\n}"_s);

    const auto loc = ValidationErrorLocInnerBuilder().setAnyOf(AnyOf::ofInteger(3)).build();
    EXPECT_EQ(loc.toString(), u"ValidationErrorLocInner {\n  anyOf=3,\n}"_s);
}

TEST(RecordValue, TextFormsOnTwoThreadsDoNotDisturbEachOther)
{
    const auto item =
        registry().deserialize<PasswordItemListOut>(sampleRecord(QLatin1StringView("PasswordItemListOut")));
    const QString expected = item.toString();
    QString results[2];
    std::unique_ptr<QThread> threads[2];
    for (int t = 0; t < 2; ++t) {
        threads[t].reset(QThread::create([&, t] {
            QString last;
            for (int i = 0; i < 200; ++i)
                last = item.toString();
            results[t] = last;
        }));
        threads[t]->start();
    }
    for (auto& t : threads)
        t->wait();
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[1], expected);
}
