// The local stand-in service, run as its own process and spoken to with plain HTTP requests
// and the client's own crypto: the wire form of its replies, the SRP-6a vault login, the
// new-device check, its refusals (401, 403, 404, 422) and its failure controls.

#include "api/ApiJsonSerializers.h"
#include "api/records/Records.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/SrpClient.h"

#include "ServiceTestEnvironment.h"
#include "StandinProcess.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tamsora;
using tamsora::test::StandinProcess;
using Json = nlohmann::ordered_json;
using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

const QString kPassword = QStringLiteral("Passw0rdOne");
const QString kMasterPassword = QStringLiteral("Vault#Pass9");

std::string sealed(const QString& text) { return sealForServer(text).toStdString(); }

QString opened(const Json& value)
{
    return value.is_string() ? openServerEnvelope(QString::fromStdString(value.get<std::string>())) : QString();
}

QStringList keysOf(const Json& object)
{
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

// The reply reads as the client reads it: strictly, through its own record of that reply.
template <class R>
::testing::AssertionResult readsAs(const Json& json)
{
    try {
        ApiJsonSerializers::instance().deserialize<R>(json);
        return ::testing::AssertionSuccess();
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << e.what() << " in " << json.dump();
    }
}

Headers bearer(const QString& token) { return {{"Authorization", "Bearer " + token.toLatin1()}}; }

// An empty session id is still sent, as an empty header (a null value would drop it).
Headers inVault(const QString& token, const QString& session)
{
    QByteArray value = session.toLatin1();
    if (value.isNull())
        value = QByteArray("");
    return {{"Authorization", "Bearer " + token.toLatin1()}, {"Vault-Session-Id", value}};
}

// A form body as the client must send it: every value percent-encoded, "+" included.
QByteArray formBody(const QList<QPair<QString, QString>>& fields)
{
    QByteArray out;
    for (const auto& [key, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

class StandinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        standin = new StandinProcess();
        started = standin->start();
    }
    static void TearDownTestSuite()
    {
        delete standin;
        standin = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(started) << standin->error().toStdString();
        ASSERT_TRUE(standin->resetFailures());
    }

    static QString newPhone()
    {
        static int next = 0;
        return QStringLiteral("1390000%1").arg(++next, 4, 10, QLatin1Char('0'));
    }

    static StandinProcess::RawReply get(const QString& path, const Headers& headers)
    {
        return standin->request("GET", path, {}, headers);
    }

    static StandinProcess::RawReply signIn(const QString& phone, const QString& password, const QString& deviceId)
    {
        const QByteArray body = formBody({{"grant_type", "password"},
                                          {"username", sealForServer(phone)},
                                          {"password", sealForServer(password)},
                                          {"client_id", sealForServer(deviceId)},
                                          {"client_secret", sealForServer(QStringLiteral("Linux test"))}});
        return standin->request("POST", "/api/v1/user/login", body,
                                {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    static void sendCode(const QString& phone)
    {
        const auto reply = standin->postJson("/api/v1/user/send_code", {{"phone", sealed(phone)}});
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(reply.json(), Json::parse(R"({"code":0,"message":"验证码已发送","data":true})"));
        EXPECT_TRUE(readsAs<SendCodeResponse>(reply.json()));
    }

    // Registers on `deviceId` and returns the opened access token.
    static QString signUp(const QString& phone, const QString& deviceId)
    {
        sendCode(phone);
        const auto reply = standin->postJson("/api/v1/user/register", {{"phone", sealed(phone)},
                                                                       {"password", sealed(kPassword)},
                                                                       {"code", sealed(standin->smsCode())},
                                                                       {"device_id", sealed(deviceId)},
                                                                       {"device_name", sealed("Linux test")}});
        const Json json = reply.json();
        EXPECT_EQ(json.value("code", -1), 0) << reply.body.toStdString();
        EXPECT_TRUE(readsAs<RegisterResponse>(json));
        return opened(json["data"]["access_token"]);
    }

    struct OpenVault {
        qint64 id = 0;
        QString salt;
        QString session;
    };

    // Creates a vault and opens it by SRP-6a, checking the service's proof.
    static OpenVault createAndOpen(const QString& token, const QString& name)
    {
        OpenVault vault;
        vault.salt = newVaultSalt();
        const Json create = {{"name", name.toStdString()},
                             {"salt", sealed(vault.salt)},
                             {"image", "lock"},
                             {"verifier", sealed(srpVerifier(vault.salt, kMasterPassword, vault.salt))},
                             {"verify_pwd", sealed("check-" + name)},
                             {"is_default", true}};
        const Json added = standin->postJson("/api/v1/vault/add", create, bearer(token)).json();
        EXPECT_EQ(added, Json::parse(R"({"code":0,"message":"创建成功","data":true})"));
        EXPECT_TRUE(readsAs<PasswordVaultResponse>(added));
        const Json list = get("/api/v1/vault/list", bearer(token)).json();
        EXPECT_TRUE(readsAs<PasswordVaultListResponse>(list));
        const Json vaults = list["data"];
        for (const Json& v : vaults)
            if (v["name"] == name.toStdString())
                vault.id = v["id"].get<qint64>();
        EXPECT_GT(vault.id, 0);
        vault.session = login(token, vault, kMasterPassword);
        EXPECT_FALSE(vault.session.isEmpty());
        return vault;
    }

    // The SRP-6a exchange; the session id, or "" when the service refused the proof.
    static QString login(const QString& token, const OpenVault& vault, const QString& password)
    {
        const QString base = QStringLiteral("/api/v1/vault/%1/login/").arg(vault.id);
        const SrpStartValues start = srpStart(vault.salt, password, vault.salt);
        const Json init =
            standin
                ->postJson(base + "init",
                           {{"vault_id", vault.id}, {"username", sealed(vault.salt)}, {"A", sealed(start.A)}},
                           bearer(token))
                .json();
        EXPECT_EQ(init.value("code", -1), 0) << init.dump();
        EXPECT_TRUE(readsAs<VaultLoginInitResponse>(init));
        EXPECT_EQ(keysOf(init["data"]), QStringList({"salt", "B", "u"}));
        const QString salt = opened(init["data"]["salt"]);
        const QString B = opened(init["data"]["B"]);
        const QString u = opened(init["data"]["u"]);
        EXPECT_EQ(salt, vault.salt);
        const QString K = srpSessionKey(B, start.a, start.x, u);
        const QString M1 = srpClientProof(vault.salt, salt, start.A, B, K);
        const Json verify = standin
                                ->postJson(base + "verify",
                                           {{"device_id", sealed("linux_test")},
                                            {"vault_id", vault.id},
                                            {"username", sealed(vault.salt)},
                                            {"A", sealed(start.A)},
                                            {"client_proof", sealed(M1)}},
                                           bearer(token))
                                .json();
        EXPECT_TRUE(readsAs<VaultLoginVerifyResponse>(verify));
        if (verify.value("code", -1) != 0)
            return {};
        EXPECT_EQ(keysOf(verify["data"]), QStringList({"session_id", "server_proof"}));
        EXPECT_TRUE(checkServerProof(start.A, M1, opened(verify["data"]["server_proof"]), K));
        return opened(verify["data"]["session_id"]);
    }

    static Json field(const char* name, const char* type, const QString& value, qint64 fieldId, qint64 sortOrder)
    {
        return {{"field_name", name},  {"field_type", type},    {"field_value", sealed(value)},
                {"field_id", fieldId}, {"is_encrypted", false}, {"sort_order", sortOrder}};
    }

    static inline StandinProcess* standin = nullptr;
    static inline bool started = false;
};

TEST_F(StandinTest, RoundTripFromRegistrationToItemsAndTheirLog)
{
    const QString phone = newPhone();
    signUp(phone, QStringLiteral("linux_a"));
    const auto signInReply = signIn(phone, kPassword, QStringLiteral("linux_a"));
    ASSERT_EQ(signInReply.status, 200);
    const Json login = signInReply.json();
    EXPECT_EQ(keysOf(login), QStringList({"code", "message", "data"}));
    EXPECT_EQ(keysOf(login["data"]), QStringList({"access_token", "token_type", "need_verify"}));
    EXPECT_EQ(login["data"]["need_verify"], false);
    EXPECT_TRUE(readsAs<LoginResponse>(login));
    const QString token = opened(login["data"]["access_token"]);
    ASSERT_FALSE(token.isEmpty());

    const Json info = get("/api/v1/user/info", bearer(token)).json();
    EXPECT_EQ(keysOf(info["data"]), QStringList({"phone", "nickname", "avatar", "is_vip", "vip_type", "is_permanent",
                                                 "created_at", "updated_at"}));
    EXPECT_EQ(opened(info["data"]["phone"]), phone);
    EXPECT_TRUE(readsAs<UserInfoResponse>(info));

    const OpenVault vault = createAndOpen(token, QStringLiteral("个人"));
    const Json listed = get("/api/v1/vault/list", bearer(token)).json()["data"][0];
    EXPECT_EQ(keysOf(listed), QStringList({"id", "name", "salt", "image", "verify_pwd", "is_default", "is_lock"}));
    EXPECT_EQ(opened(listed["salt"]), vault.salt);
    EXPECT_EQ(opened(listed["verify_pwd"]), QStringLiteral("check-个人"));
    ASSERT_FALSE(vault.session.isEmpty());

    // A value full of "+", "/" and "=" must come back exactly.
    const QString password = QStringLiteral("a+b/c=d==+ 密码");
    const Json create = {{"vault_id", vault.id},
                         {"name", "邮箱"},
                         {"item_type", "LOGIN"},
                         {"remark", "工作"},
                         {"fields",
                          {field("用户名", "USERNAME", "me@example.com", 0, 0),
                           field("密码", "PASSWORD", password, 0, 1), field("网址", "URL", "https://x.example", 0, 2)}},
                         {"tags", {"工作", "邮件", "工作"}}};
    const Json created = standin->postJson("/api/v1/password_items/add", create, inVault(token, vault.session)).json();
    ASSERT_EQ(created.value("code", -1), 0) << created.dump();
    EXPECT_TRUE(readsAs<PasswordItemCreateOut>(created));
    const qint64 itemId = created["data"].get<qint64>();
    EXPECT_GT(itemId, 0);

    const Json itemList = get("/api/v1/password_items/list", inVault(token, vault.session)).json();
    EXPECT_TRUE(readsAs<PasswordItemListOut>(itemList));
    const Json items = itemList["data"];
    ASSERT_EQ(items.size(), 1u);
    const Json& item = items[0];
    EXPECT_EQ(keysOf(item), QStringList({"id", "vault_id", "name", "item_type", "icon", "favorite", "archive", "remark",
                                         "fields", "tags", "created_at", "updated_at"}));
    EXPECT_EQ(keysOf(item["fields"][0]), QStringList({"field_name", "field_type", "field_value", "id", "item_id",
                                                      "field_id", "is_encrypted", "sort_order"}));
    EXPECT_EQ(opened(item["fields"][1]["field_value"]), password);
    EXPECT_EQ(item["fields"][1]["item_id"], itemId);
    EXPECT_EQ(item["tags"].size(), 2u);
    EXPECT_EQ(keysOf(item["tags"][0]), QStringList({"id", "name", "color"}));

    // Update: the password changes, the URL goes, a note comes.
    const qint64 userFieldId = item["fields"][0]["id"].get<qint64>();
    const qint64 passwordFieldId = item["fields"][1]["id"].get<qint64>();
    Json update = create;
    update["fields"] = {field("用户名", "USERNAME", "me@example.com", userFieldId, 0),
                        field("密码", "PASSWORD", "new-secret", passwordFieldId, 1), field("备注", "NOTES", "n", 0, 2)};
    update["tags"] = {"工作"};
    const auto updated = standin->request(
        "PUT", QStringLiteral("/api/v1/password_items/%1/update").arg(itemId), QByteArray::fromStdString(update.dump()),
        inVault(token, vault.session) << qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    EXPECT_EQ(updated.json(), Json::parse(R"({"code":0,"message":"修改成功","data":true})"));
    EXPECT_TRUE(readsAs<PasswordItemUpdateOut>(updated.json()));

    const Json detail =
        get(QStringLiteral("/api/v1/password_items/%1/detail").arg(itemId), inVault(token, vault.session)).json();
    EXPECT_TRUE(readsAs<PasswordItemDetailOut>(detail));
    ASSERT_EQ(detail["data"]["fields"].size(), 3u);
    EXPECT_EQ(detail["data"]["fields"][1]["id"], passwordFieldId);
    EXPECT_EQ(opened(detail["data"]["fields"][1]["field_value"]), QStringLiteral("new-secret"));
    const Json tagList = get("/api/v1/tags/list", inVault(token, vault.session)).json();
    EXPECT_TRUE(readsAs<TagListOut>(tagList));
    const Json tags = tagList["data"];
    ASSERT_EQ(tags.size(), 1u) << "a tag no item names any more is gone";
    EXPECT_EQ(tags[0]["name"], "工作");

    const Json logList =
        get(QStringLiteral("/api/v1/password_items/%1/logs").arg(itemId), inVault(token, vault.session)).json();
    EXPECT_TRUE(readsAs<PasswordItemLogListOut>(logList));
    const Json logs = logList["data"];
    QStringList seen;
    for (const Json& entry : logs) {
        const QString oldValue = entry.contains("opt_field_old_value") ? opened(entry["opt_field_old_value"]) : "-";
        const QString newValue = entry.contains("opt_field_new_value") ? opened(entry["opt_field_new_value"]) : "-";
        seen << QString::fromStdString(entry["action"].get<std::string>()) + u' ' + oldValue + u' ' + newValue;
    }
    seen.sort();
    EXPECT_EQ(seen, QStringList({"CREATE - n", "DELETE https://x.example -", "UPDATE " + password + " new-secret"}));
}

TEST_F(StandinTest, VaultLoginRefusesAWrongProofAndUsesEachChallengeOnce)
{
    const QString token = signUp(newPhone(), QStringLiteral("linux_a"));
    OpenVault vault = createAndOpen(token, QStringLiteral("公司"));
    EXPECT_TRUE(login(token, vault, QStringLiteral("Wrong#Pass1")).isEmpty());
    EXPECT_FALSE(login(token, vault, kMasterPassword).isEmpty());

    // A second verify of one challenge is refused even with the right proof.
    const SrpStartValues start = srpStart(vault.salt, kMasterPassword, vault.salt);
    const QString base = QStringLiteral("/api/v1/vault/%1/login/").arg(vault.id);
    const Json init = standin
                          ->postJson(base + "init",
                                     {{"vault_id", vault.id}, {"username", sealed(vault.salt)}, {"A", sealed(start.A)}},
                                     bearer(token))
                          .json();
    const QString B = opened(init["data"]["B"]);
    const QString K = srpSessionKey(B, start.a, start.x, opened(init["data"]["u"]));
    const Json verify = {{"device_id", sealed("linux_test")},
                         {"vault_id", vault.id},
                         {"username", sealed(vault.salt)},
                         {"A", sealed(start.A)},
                         {"client_proof", sealed(srpClientProof(vault.salt, vault.salt, start.A, B, K))}};
    EXPECT_EQ(standin->postJson(base + "verify", verify, bearer(token)).json().value("code", -1), 0);
    const Json again = standin->postJson(base + "verify", verify, bearer(token)).json();
    EXPECT_NE(again.value("code", 0), 0);
    EXPECT_TRUE(readsAs<VaultLoginVerifyResponse>(again));
    EXPECT_TRUE(again["data"].is_null());
}

TEST_F(StandinTest, SignInFromANewDeviceWaitsForTheSmsCode)
{
    const QString phone = newPhone();
    const QString firstToken = signUp(phone, QStringLiteral("linux_a"));

    const Json login = signIn(phone, kPassword, QStringLiteral("linux_b")).json();
    EXPECT_EQ(login.value("code", -1), 0);
    EXPECT_EQ(login["data"]["need_verify"], true);
    const QString pending = opened(login["data"]["access_token"]);
    EXPECT_EQ(get("/api/v1/user/info", bearer(pending)).status, 401) << "an unconfirmed sign-in is no session";

    auto verify = [&](const QString& code) {
        return standin
            ->postJson("/api/v1/user/verify_token",
                       {{"device_id", sealed("linux_b")}, {"code", sealed(code)}, {"access_token", sealed(pending)}})
            .json();
    };
    sendCode(phone);
    const Json wrong = verify(QStringLiteral("000000"));
    EXPECT_NE(wrong.value("code", 0), 0);
    EXPECT_EQ(wrong["message"], "验证码错误或已过期");
    EXPECT_TRUE(readsAs<VerifyTokenResponse>(wrong));
    const Json right = verify(standin->smsCode());
    ASSERT_EQ(right.value("code", -1), 0) << right.dump();
    EXPECT_EQ(right["data"]["need_verify"], false);
    EXPECT_TRUE(readsAs<VerifyTokenResponse>(right));
    const QString secondToken = opened(right["data"]["access_token"]);
    EXPECT_EQ(get("/api/v1/user/info", bearer(secondToken)).status, 200);

    // Confirmed once, the device signs in directly from then on.
    EXPECT_EQ(signIn(phone, kPassword, QStringLiteral("linux_b")).json()["data"]["need_verify"], false);

    const Json deviceList = get("/api/v1/user/devices", bearer(firstToken)).json();
    EXPECT_TRUE(readsAs<UserDevicesResponse>(deviceList));
    const Json devices = deviceList["data"];
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(keysOf(devices[0]), QStringList({"id", "device_name", "device_id", "req_ip", "is_active", "verify_status",
                                               "created_at", "updated_at"}));
    const Json out =
        standin->postJson("/api/v1/user/logout_device", {{"device_id", sealed("linux_b")}}, bearer(firstToken)).json();
    EXPECT_EQ(out, Json::parse(R"({"code":0,"message":"设备已退出","data":true})"));
    EXPECT_TRUE(readsAs<LogoutDeviceResponse>(out));
    EXPECT_EQ(get("/api/v1/user/info", bearer(secondToken)).status, 401);
    EXPECT_EQ(get("/api/v1/user/info", bearer(firstToken)).status, 200);
}

TEST_F(StandinTest, WrongSignInPasswordAndUnknownPhoneBothAnswer404)
{
    const QString phone = newPhone();
    signUp(phone, QStringLiteral("linux_a"));
    for (const auto& [who, password] :
         {std::pair{phone, QStringLiteral("Wrong0ne")}, std::pair{newPhone(), kPassword}}) {
        const auto reply = signIn(who, password, QStringLiteral("linux_a"));
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.json()["message"], "用户名或密码错误");
    }
}

TEST_F(StandinTest, RefusesAMissingOrUnknownBearerTokenWith401)
{
    for (const QByteArray& header :
         {QByteArray(), QByteArray("Bearer "), QByteArray("Bearer not-a-token"), QByteArray("Basic dXNlcjpwdw==")}) {
        const Headers headers = header.isEmpty() ? Headers{} : Headers{{"Authorization", header}};
        const auto reply = get("/api/v1/vault/list", headers);
        EXPECT_EQ(reply.status, 401) << header.toStdString();
        EXPECT_EQ(keysOf(reply.json()), QStringList({"code", "message", "data"}));
    }
}

TEST_F(StandinTest, RefusesABadVaultSessionWith403)
{
    const QString token = signUp(newPhone(), QStringLiteral("linux_a"));
    const OpenVault own = createAndOpen(token, QStringLiteral("甲"));
    const QString otherToken = signUp(newPhone(), QStringLiteral("linux_a"));
    const OpenVault foreign = createAndOpen(otherToken, QStringLiteral("乙"));

    for (const QString& session : {QString(), QStringLiteral("no-such-session"), foreign.session})
        EXPECT_EQ(get("/api/v1/password_items/list", inVault(token, session)).status, 403) << session.toStdString();
    EXPECT_EQ(get("/api/v1/password_items/list", inVault(token, own.session)).status, 200);
    // Without the header at all the request itself is malformed.
    EXPECT_EQ(get("/api/v1/password_items/list", bearer(token)).status, 422);
}

TEST_F(StandinTest, RefusesMalformedRequestsWithTheValidationBody)
{
    const QString token = signUp(newPhone(), QStringLiteral("linux_a"));
    const OpenVault vault = createAndOpen(token, QStringLiteral("丙"));
    const Headers json = {{"Content-Type", "application/json"}};
    struct Case {
        const char* what;
        QByteArray method;
        QString path;
        QByteArray body;
        Headers headers;
        Json firstLoc;
    };
    const Case cases[] = {
        {"bad JSON", "POST", "/api/v1/user/send_code", "{\"phone\":", json, {"body", 0}},
        {"not an object", "POST", "/api/v1/user/send_code", "[1]", json, {"body"}},
        {"wrong content type", "POST", "/api/v1/user/send_code", "{}", {{"Content-Type", "text/plain"}}, {"body"}},
        {"wrong type", "POST", "/api/v1/user/send_code", "{\"phone\":13800000000}", json, {"body", "phone"}},
        {"missing key", "POST", "/api/v1/user/send_code", "{}", json, {"body", "phone"}},
        {"envelope that does not open",
         "POST",
         "/api/v1/user/send_code",
         QByteArray::fromStdString(Json{{"phone", "QUJD.QUJD"}}.dump()),
         json,
         {"body", "phone"}},
        {"sealed for the client, not the service",
         "POST",
         "/api/v1/user/send_code",
         QByteArray::fromStdString(
             Json{{"phone",
                   sealEnvelope("138", *RsaKey::fromPrivatePem(standin->config().clientPrivateKeyPem())).toStdString()}}
                 .dump()),
         json,
         {"body", "phone"}},
        {"form field missing",
         "POST",
         "/api/v1/user/login",
         "grant_type=password",
         {{"Content-Type", "application/x-www-form-urlencoded"}},
         {"body", "username"}},
        {"item id not a number",
         "GET",
         "/api/v1/password_items/x1/detail",
         {},
         inVault(token, vault.session),
         {"path", "item_id"}},
        {"field element of the wrong kind",
         "POST",
         "/api/v1/password_items/add",
         QByteArray::fromStdString(
             Json{{"vault_id", vault.id}, {"name", "n"}, {"item_type", "LOGIN"}, {"remark", ""}, {"fields", {"x"}}}
                 .dump()),
         inVault(token, vault.session) << qMakePair(QByteArray("Content-Type"), QByteArray("application/json")),
         {"body", "fields", 0}},
    };
    for (const Case& c : cases) {
        const auto reply = standin->request(c.method, c.path, c.body, c.headers);
        EXPECT_EQ(reply.status, 422) << c.what;
        const Json body = reply.json();
        ASSERT_TRUE(body.is_object() && body.contains("detail")) << c.what;
        EXPECT_TRUE(readsAs<HTTPValidationError>(body)) << c.what;
        const Json& first = body["detail"][0];
        EXPECT_EQ(keysOf(first), QStringList({"loc", "msg", "type"})) << c.what;
        EXPECT_EQ(first["loc"], c.firstLoc) << c.what << ": " << body.dump();
    }
}

TEST_F(StandinTest, ARefreshOfALostSessionAnswersWithTheLostMessage)
{
    const QString token = signUp(newPhone(), QStringLiteral("linux_a"));
    const OpenVault vault = createAndOpen(token, QStringLiteral("丁"));
    auto refresh = [&] {
        return standin->request("POST", "/api/v1/vault/refresh-session", {}, inVault(token, vault.session)).json();
    };
    EXPECT_EQ(refresh(), Json::parse(R"({"code":0,"message":"会话刷新成功","data":true})"));
    ASSERT_TRUE(standin->forgetSessions(vault.id));
    const Json lost = refresh();
    EXPECT_NE(lost.value("code", 0), 0);
    EXPECT_EQ(lost["message"], "会话不存在或已过期");
    EXPECT_EQ(lost["data"], false);
    EXPECT_TRUE(readsAs<BaseResponse>(lost));
    EXPECT_EQ(get("/api/v1/tags/list", inVault(token, vault.session)).status, 403);
}

TEST_F(StandinTest, FailureControlsInjectStatusCodeDelayDropAndHold)
{
    const QString token = signUp(newPhone(), QStringLiteral("linux_a"));

    ASSERT_TRUE(standin->fail({{"path", "/api/v1/vault/list"}, {"status", 503}, {"times", 1}}));
    const auto unavailable = get("/api/v1/vault/list", bearer(token));
    EXPECT_EQ(unavailable.status, 503);
    EXPECT_EQ(unavailable.json(), Json::parse(R"({"code":503,"message":"模拟故障","data":null})"));
    EXPECT_EQ(get("/api/v1/vault/list", bearer(token)).status, 200) << "the rule was for one call";

    // A non-zero code keeps the route's reply shape: the vault list's data stays a list.
    ASSERT_TRUE(standin->fail({{"path", "/api/v1/vault/list"}, {"method", "get"}, {"code", 7}, {"message", "忙"}}));
    const Json busy = get("/api/v1/vault/list", bearer(token)).json();
    EXPECT_EQ(busy, Json::parse(R"({"code":7,"message":"忙","data":[]})"));
    EXPECT_TRUE(readsAs<PasswordVaultListResponse>(busy));
    ASSERT_TRUE(standin->resetFailures());

    ASSERT_TRUE(standin->fail({{"path", "/api/v1/user/{what}"}, {"drop", true}}));
    const auto dropped = get("/api/v1/user/info", bearer(token));
    EXPECT_EQ(dropped.status, 0);
    EXPECT_NE(dropped.error, QNetworkReply::NoError);
    ASSERT_TRUE(standin->resetFailures());

    ASSERT_TRUE(standin->fail({{"path", "/api/v1/user/info"}, {"delay_ms", 300}, {"times", 1}}));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(get("/api/v1/user/info", bearer(token)).status, 200);
    EXPECT_GE(clock.elapsed(), 300);

    // A held call waits until it is released, and is answered normally then.
    ASSERT_TRUE(standin->fail({{"path", "/api/v1/user/info"}, {"hold", true}, {"times", 1}}));
    EXPECT_EQ(standin->heldCalls(), 0);
    QNetworkAccessManager network;
    QNetworkRequest held(QUrl(standin->baseUrl() + QStringLiteral("/api/v1/user/info")));
    for (const auto& [name, value] : bearer(token))
        held.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(network.get(held));
    ASSERT_TRUE(standin->waitForHeldCalls(1));
    EXPECT_EQ(get("/api/v1/user/info", bearer(token)).status, 200) << "the rule was for one call";
    EXPECT_FALSE(reply->isFinished());
    ASSERT_TRUE(standin->releaseHeldCalls());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(standin->heldCalls(), 0);

    // Malformed rules are refused, not half-applied.
    EXPECT_EQ(standin->postJson("/__control/fail", {{"status", 500}}).status, 422);
    EXPECT_EQ(standin->postJson("/__control/fail", {{"path", "/x"}, {"status", 42}}).status, 422);
}

TEST_F(StandinTest, ItemFlagsDeletionAndVaultDeletion)
{
    const QString token = signUp(newPhone(), QStringLiteral("linux_a"));
    const OpenVault vault = createAndOpen(token, QStringLiteral("戊"));
    const Json create = {
        {"vault_id", vault.id}, {"name", "n"}, {"item_type", "MEMO"}, {"remark", ""}, {"fields", Json::array()}};
    const qint64 itemId = standin->postJson("/api/v1/password_items/add", create, inVault(token, vault.session))
                              .json()["data"]
                              .get<qint64>();
    const QString itemPath = QStringLiteral("/api/v1/password_items/%1/").arg(itemId);

    // Both flags travel under "favorite"; each change is one log entry.
    for (const char* call : {"favorite", "archive"}) {
        const Json reply =
            standin->postJson(itemPath + call, {{"favorite", true}}, inVault(token, vault.session)).json();
        EXPECT_EQ(reply, Json::parse(R"({"code":0,"message":"操作成功","data":true})")) << call;
        EXPECT_TRUE(readsAs<BaseResponse>(reply));
    }
    standin->postJson(itemPath + "favorite", {{"favorite", false}}, inVault(token, vault.session));
    const Json item = get(itemPath + "detail", inVault(token, vault.session)).json()["data"];
    EXPECT_EQ(item["favorite"], false);
    EXPECT_EQ(item["archive"], true);
    const Json logs = get(itemPath + "logs", inVault(token, vault.session)).json()["data"];
    QStringList actions;
    for (const Json& entry : logs)
        actions << QString::fromStdString(entry["action"].get<std::string>());
    EXPECT_EQ(actions, QStringList({"UNFAVORITE", "ARCHIVE", "FAVORITE"})) << "newest first";

    const auto deleted = standin->request("DELETE", itemPath + "delete", {}, inVault(token, vault.session));
    EXPECT_EQ(deleted.json(), Json::parse(R"({"code":0,"message":"删除成功","data":true})"));
    EXPECT_EQ(get(itemPath + "detail", inVault(token, vault.session)).status, 404);

    const auto gone = standin->request("PUT", "/api/v1/vault/delete", {}, inVault(token, vault.session));
    EXPECT_EQ(gone.json(), Json::parse(R"({"code":0,"message":"删除成功","data":true})"));
    EXPECT_EQ(get("/api/v1/tags/list", inVault(token, vault.session)).status, 403) << "its sessions end with it";
    EXPECT_TRUE(get("/api/v1/vault/list", bearer(token)).json()["data"].empty());
}

TEST_F(StandinTest, AccountPasswordResetChangeAndHuaweiSignIn)
{
    const QString phone = newPhone();
    const QString token = signUp(phone, QStringLiteral("linux_a"));
    const QString resetPassword = QStringLiteral("Reset0Pass");
    sendCode(phone);
    const Json reset = standin
                           ->postJson("/api/v1/user/reset_password", {{"phone", sealed(phone)},
                                                                      {"code", sealed(standin->smsCode())},
                                                                      {"new_password", sealed(resetPassword)}})
                           .json();
    EXPECT_EQ(reset, Json::parse(R"({"code":0,"message":"密码重置成功","data":true})"));
    EXPECT_TRUE(readsAs<ResetPasswordResponse>(reset));
    EXPECT_EQ(signIn(phone, kPassword, QStringLiteral("linux_a")).status, 404);
    EXPECT_EQ(signIn(phone, resetPassword, QStringLiteral("linux_a")).status, 200);

    auto change = [&](const QString& current, const QString& next) {
        return standin->postJson("/api/v1/user/change_password",
                                 {{"old_password", sealed(current)}, {"new_password", sealed(next)}}, bearer(token));
    };
    EXPECT_EQ(change(kPassword, QStringLiteral("Other0Pass")).status, 401) << "a wrong current password";
    const Json weak = change(resetPassword, QStringLiteral("weak")).json();
    EXPECT_NE(weak.value("code", 0), 0);
    EXPECT_TRUE(readsAs<ChangePasswordResponse>(weak));
    const Json changed = change(resetPassword, QStringLiteral("Other0Pass")).json();
    EXPECT_EQ(changed, Json::parse(R"({"code":0,"message":"密码修改成功","data":true})"));
    EXPECT_EQ(signIn(phone, QStringLiteral("Other0Pass"), QStringLiteral("linux_a")).status, 200);

    // One authorization code stands for one Huawei account; such a sign-in is never held back.
    const Json huawei = {{"authorization_code", sealed("hw-code-1")},
                         {"device_id", sealed("ohos-1")},
                         {"device_name", sealed("HarmonyOS")}};
    const Json first = standin->postJson("/api/v1/user/huawei/login", huawei).json();
    EXPECT_TRUE(readsAs<HuaweiLoginResponse>(first));
    EXPECT_EQ(first["data"]["need_verify"], false);
    const Json info = get("/api/v1/user/info", bearer(opened(first["data"]["access_token"]))).json();
    EXPECT_TRUE(readsAs<UserInfoResponse>(info));
    EXPECT_EQ(info["data"]["nickname"], "华为用户");
}

TEST_F(StandinTest, EveryCallRefusesGarbageWithoutFalling)
{
    const QString token = signUp(newPhone(), QStringLiteral("linux_a"));
    const OpenVault vault = createAndOpen(token, QStringLiteral("己"));
    const std::pair<QByteArray, QString> calls[] = {
        {"POST", "/api/v1/user/login"},
        {"POST", "/api/v1/user/huawei/login"},
        {"POST", "/api/v1/user/send_code"},
        {"POST", "/api/v1/user/register"},
        {"POST", "/api/v1/user/reset_password"},
        {"POST", "/api/v1/user/verify_token"},
        {"POST", "/api/v1/user/change_password"},
        {"POST", "/api/v1/user/logout_device"},
        {"GET", "/api/v1/user/devices"},
        {"GET", "/api/v1/user/info"},
        {"GET", "/api/v1/vault/list"},
        {"POST", "/api/v1/vault/add"},
        {"POST", "/api/v1/vault/refresh-session"},
        {"POST", "/api/v1/vault/1/login/init"},
        {"POST", "/api/v1/vault/1/login/verify"},
        {"GET", "/api/v1/tags/list"},
        {"GET", "/api/v1/password_items/list"},
        {"POST", "/api/v1/password_items/add"},
        {"GET", "/api/v1/password_items/1/detail"},
        {"PUT", "/api/v1/password_items/1/update"},
        {"POST", "/api/v1/password_items/1/archive"},
        {"POST", "/api/v1/password_items/1/favorite"},
        {"GET", "/api/v1/password_items/1/logs"},
        {"DELETE", "/api/v1/password_items/99999999999999999999/delete"},
        {"PUT", "/api/v1/vault/delete"},
    };
    const QByteArray deep(200000, '[');
    const QByteArray garbage[] = {
        "",
        "null",
        "[]",
        "{}",
        "{\"phone\":",
        "\xff\xfe\x00\x01",
        "{\"name\":\"\xc3\x28\"}",
        deep,
        "{\"vault_id\":1e400,\"fields\":[{\"field_value\":{}}],\"favorite\":\"yes\",\"tags\":[1,null]}",
        "{\"vault_id\":18446744073709551615,\"phone\":\"a.b.c\",\"A\":\"AAAA.AAAA\"}",
        "grant_type=password&username=%ZZ&password=%ff",
    };
    // The last call deletes the vault, so it runs last of all.
    for (const auto& [method, path] : calls) {
        for (const QByteArray& body : garbage) {
            for (const QByteArray& type :
                 {QByteArray("application/json"), QByteArray("application/x-www-form-urlencoded")}) {
                Headers headers = inVault(token, vault.session);
                headers.append({"Content-Type", type});
                const auto reply = standin->request(method, path, body, headers);
                ASSERT_GT(reply.status, 0) << path.toStdString() << " fell over";
                EXPECT_LT(reply.status, 500)
                    << method.toStdString() << ' ' << path.toStdString() << ' ' << reply.body.toStdString();
                EXPECT_FALSE(reply.json().is_discarded()) << path.toStdString();
            }
        }
    }
    EXPECT_TRUE(standin->isRunning());
}

TEST(StandinKeys, KeysAndTheDemoAccountOutliveARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StandinProcess::Options options;
    options.stateDir = dir.filePath("state");
    options.demo = true;
    options.testControls = false;

    StandinProcess first(options);
    ASSERT_TRUE(first.start()) << first.error().toStdString();
    const QString servicePem = first.config().servicePublicKeyPem();
    const QString clientPem = first.config().clientPrivateKeyPem();
    const QString demoPassword = first.demoPassword();
    EXPECT_TRUE(servicePem.startsWith("-----BEGIN PUBLIC KEY-----"));
    EXPECT_TRUE(clientPem.startsWith("-----BEGIN PRIVATE KEY-----"));
    EXPECT_EQ(first.config().serviceBaseUrl(), first.baseUrl());
    EXPECT_EQ(first.demoPhone(), QStringLiteral("13800000000"));
    EXPECT_FALSE(demoPassword.isEmpty());
    for (const char* name : {"service-key.pem", "client-key.pem", "client-config.json", "demo-account.json"})
        EXPECT_EQ(QFile::permissions(QDir(options.stateDir).filePath(name)),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser)
            << name;
    // Without --test-controls there is no control path at all.
    EXPECT_EQ(first.postJson("/__control/reset", Json::object()).status, 404);
    first.stop();

    StandinProcess second(options);
    ASSERT_TRUE(second.start()) << second.error().toStdString();
    EXPECT_EQ(second.config().servicePublicKeyPem(), servicePem);
    EXPECT_EQ(second.config().clientPrivateKeyPem(), clientPem);
    EXPECT_EQ(second.demoPassword(), demoPassword);

    const QByteArray body = formBody({{"grant_type", "password"},
                                      {"username", sealForServer("13800000000")},
                                      {"password", sealForServer(demoPassword)},
                                      {"client_id", sealForServer("linux_demo")},
                                      {"client_secret", sealForServer("demo")}});
    const auto reply =
        second.request("POST", "/api/v1/user/login", body, {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(reply.json().value("code", -1), 0) << reply.body.toStdString();
}

}  // namespace

// The fixtures' shared stand-in lives as long as the test program: its state folder, private
// keys included, is removed by the program's exit work, not left in the temporary folder.
TEST(StandinCleanup, TheSharedStandinRemovesItsStateFolderAtExit)
{
    if (!qEnvironmentVariableIsEmpty("TAMSORA_TEST_CONFIG"))
        GTEST_SKIP() << "TAMSORA_TEST_CONFIG names another service: no stand-in is started";
    struct Environment final : tamsora::test::ServiceTestEnvironment {};
    const auto environment = std::make_unique<Environment>();
    ASSERT_TRUE(environment->ready()) << environment->error().toStdString();
    const QString state = environment->standin()->stateDir();
    ASSERT_TRUE(QFileInfo::exists(QDir(state).filePath("client-key.pem")));

    tamsora::test::runTestProgramExitWork();
    EXPECT_FALSE(environment->standin()->isRunning());
    EXPECT_FALSE(QFileInfo::exists(state));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(state).path()));
}
