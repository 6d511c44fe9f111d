// The vault core's service calls against a running service: the local stand-in by default,
// or the service named by TAMSORA_TEST_CONFIG (a client configuration file; accounts are
// registered with the SMS code in TAMSORA_TEST_SMS_CODE). Cases that need the stand-in's
// failure controls skip against any other service.

#include "api/ApiClient.h"
#include "api/UserApi.h"
#include "api/VaultApi.h"
#include "api/records/Records.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/SrpClient.h"
#include "core/crypto/VaultKeyService.h"
#include "core/items/ItemConversions.h"
#include "core/service/ServiceCalls.h"
#include "core/vault/VaultRecord.h"
#include "platform/AppConfig.h"

#include "ItemSamples.h"
#include "ServiceTestEnvironment.h"
#include "StandinProcess.h"
#include "TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;
using namespace std::chrono_literals;
using tamsora::test::StandinProcess;
using Json = nlohmann::ordered_json;

namespace {

const QString kAccountPassword = QStringLiteral("Passw0rdOne");
const QString kMasterPassword = QStringLiteral("Vault#Pass9");
// Sent when the account is registered and again in the second login step, so both name the same
// device.
const QString kDeviceId = QStringLiteral("linux_service-calls-test");

// Adds the bearer token to every request and counts what goes out.
class BearerHook final : public Interceptor {
public:
    QCoro::Task<HookResult> onRequest(HttpRequest& request) override
    {
        // Counted before the token is looked at, so requests without one count too. Tests compare
        // the count before and after a call to show that nothing was sent.
        ++requests;
        // An empty token adds no header at all. Sign-up runs this way, as does the client that
        // `UserInfoNeedsTheBearerToken` builds with a fresh hook.
        if (!token.isEmpty())
            request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
        co_return HookResult::next();
    }

    QString token;
    int requests = 0;
};

// The service the tests talk to, and what they made on it.
struct Service {
    // Null when TAMSORA_TEST_CONFIG names another service. `hasControls()` rests on this, and
    // `fail()` dereferences it without a check.
    std::unique_ptr<StandinProcess> standin;
    // Holds a value only if the suite replaced the configuration, and so tells `TearDownTestSuite`
    // whether there is one to put back.
    std::optional<AppConfig> previousConfig;
    QString smsCode;
    // The reason the shared set-up stopped, or empty. `SetUpTestSuite` records it here and `SetUp`
    // asserts on it, so each test reports the cause instead of running on half-made state.
    QString failure;

    // Shared with the clients built from it: a token stored here later is used by the next request
    // of a client that already exists.
    std::shared_ptr<BearerHook> hook = std::make_shared<BearerHook>();
    std::optional<ApiClient> api;
    VaultRecord vault;
    QString session;

    bool hasControls() const { return standin != nullptr; }
};

// Lives from `SetUpTestSuite` to `TearDownTestSuite`. Helpers such as `signUp` and `newItem` read
// it directly, so they may be called only between the two.
Service* service = nullptr;

// The receive timeout is a parameter because the timeout test needs 300 ms. The connect timeout
// stays at 20 s, so a short receive timeout doesn't also cut off connecting.
ApiClient makeClient(std::shared_ptr<BearerHook> hook, std::chrono::milliseconds receiveTimeout = 20s)
{
    ApiBaseOptions options = apiBaseOptions();
    options.connectTimeout = 20s;
    options.receiveTimeout = receiveTimeout;
    return ApiClient({std::move(hook)}, options);
}

// An account of its own: the opened access token, or "" with the reason in `failure`.
QString signUp(const ApiClient& api, QString& failure)
{
    const QString phone = test::newTestPhone(QStringLiteral("139"));
    // The code has to be asked for before registering, but its value isn't read from this reply:
    // registration below uses `service->smsCode`.
    const auto code = test::await(api.userApi().postUserSendCode(
        SendCodeRequest::fromUpdates([&](SendCodeRequestBuilder& b) { b.setPhone(sealForServer(phone)); })));
    if (!code) {
        failure = QStringLiteral("send_code: ") + code.error().text();
        return {};
    }
    const auto body = RegisterRequest::fromUpdates([&](RegisterRequestBuilder& b) {
        b.setPhone(sealForServer(phone))
            .setPassword(sealForServer(kAccountPassword))
            .setCode(sealForServer(service->smsCode))
            .setDeviceId(sealForServer(kDeviceId))
            .setDeviceName(sealForServer(QStringLiteral("Linux test")));
    });
    const auto reply = test::await(api.userApi().postUserRegister(body));
    // The order matters: a reply, then its body, then code 0, then the inner data. Each test makes
    // the next dereference valid, and a reply with HTTP success can still fail on its code.
    if (!reply || !reply->data || reply->data->code() != 0 || !reply->data->data()) {
        failure = QStringLiteral("register: ")
                  + (reply ? (reply->data ? reply->data->message() : QStringLiteral("no body")) : reply.error().text());
        return {};
    }
    // The token arrives sealed. It has to be opened here, because `BearerHook` puts the string
    // into the header as it is.
    return openServerEnvelope(reply->data->data()->accessToken());
}

// A new vault; its record with the id the service gave it, or id 0.
VaultRecord createVault(const ApiClient& api, const QString& name)
{
    VaultRecord vault;
    vault.name = name;
    vault.icon = QStringLiteral("lock");
    vault.salt = newVaultSalt();
    // The salt is both the first and the third argument of `srpVerifier`, and `srpLogin` calls
    // `srpStart` in the same way. The two calls must stay in step, or the login's proof no longer
    // matches the verifier stored here.
    const auto body = PasswordVaultCreate::fromUpdates([&](PasswordVaultCreateBuilder& b) {
        b.setName(name)
            .setSalt(sealForServer(vault.salt))
            .setImage(vault.icon)
            .setVerifier(sealForServer(srpVerifier(vault.salt, kMasterPassword, vault.salt)))
            .setVerifyPwd(sealForServer(QStringLiteral("check-") + name))
            .setIsDefault(false);
    });
    const auto added = test::await(api.vaultApi().postVaultAdd(body));
    // The record goes back without an id from the service. `SetUpTestSuite` takes an id of 0 or
    // less as the failure.
    if (!added || !added->data || !added->data->data())
        return vault;
    // The id is looked up by name in the vault list, not read from the add reply, so the name must
    // be unique within the account. With two equal names the later entry would win, since the loop
    // doesn't stop at a match.
    const auto list = test::await(api.vaultApi().getVaultList());
    if (list && list->data)
        for (const PasswordVaultOut& v : list->data->data())
            if (v.name() == name)
                vault.id = v.id();
    return vault;
}

// The SRP-6a login through the two service calls; the session id, or "".
QCoro::Task<QString> srpLogin(ApiClient api, VaultRecord vault, QString password)
{
    // The password is used only in this step. `start.a` and `start.x` stay local for the session
    // key, while `start.A` is what goes to the service. The coroutine takes its arguments by
    // value, so they outlive the caller's temporaries across each `co_await`.
    const SrpStartValues start = srpStart(vault.salt, password, vault.salt);
    const auto init = co_await requestVaultLoginInit(vault.id, vault.salt, start.A, api);
    // A refusal in either step ends in the same empty string. A test that needs to know which step
    // failed has to look at the logged line.
    if (!init)
        co_return QString();
    // These checks are EXPECT and not ASSERT because a fatal assertion expands to a plain
    // `return`, which a coroutine can't contain.
    EXPECT_EQ(init->salt, vault.salt);
    EXPECT_FALSE(init->B.isEmpty());
    EXPECT_FALSE(init->u.isEmpty());
    const QString K = srpSessionKey(init->B, start.a, start.x, init->u);
    const QString M1 = srpClientProof(vault.salt, init->salt, start.A, init->B, K);
    const auto verify = co_await requestVaultLoginVerify(vault.id, vault.salt, kDeviceId, start.A, M1, api);
    if (!verify)
        co_return QString();
    // The reverse check: M1 proved the client to the service, and this proof shows that the
    // service derived the same K. A mismatch fails the test, but the session id is still returned.
    EXPECT_TRUE(checkServerProof(start.A, M1, verify->serverProof, K));
    co_return verify->sessionId;
}

ItemRecord newItem(QString name)
{
    ItemRecord item;
    // Read from the shared state, so the vault must already exist when an item is built.
    item.vaultId = service->vault.id;
    item.name = std::move(name);
    item.itemType = QStringLiteral("LOGIN");
    item.remark = QStringLiteral("备注 ✓");
    // Three kinds of value that must survive the round trip: non-ASCII text, a string that is
    // already Base64 and must come back unchanged, and an empty one. Tests address them by
    // position: 0 is the user name, 1 the password, 2 the note.
    item.fields = {test::sampleField(QStringLiteral("USERNAME"), QStringLiteral("username"),
                                     QStringLiteral("alice@例子.cn"), 0, 0),
                   test::sampleField(QStringLiteral("PASSWORD"), QStringLiteral("password"),
                                     QStringLiteral("R0NNLXNlYWxlZC12YWx1ZQ=="), 1, 1),
                   test::sampleField(QStringLiteral("NOTE"), QStringLiteral("note"), QString(), 0, 2)};
    item.tags = {test::sampleTag(QStringLiteral("工作")), test::sampleTag(QStringLiteral("银行"))};
    return item;
}

// A failed list call and an id missing from the list both give `nullopt`, so callers assert on the
// list first to tell them apart. The item is returned as a copy.
std::optional<OpenedItem> findItem(const std::optional<QList<OpenedItem>>& list, qint64 id)
{
    if (list)
        for (const OpenedItem& item : *list)
            if (item.item.id() == id)
                return item;
    return std::nullopt;
}

// GTEST_SKIP ends only the function it is in, so this stays a macro in the test body.
#define REQUIRE_CONTROLS()                                                   \
    do {                                                                     \
        if (!service->hasControls())                                         \
            GTEST_SKIP() << "needs the stand-in service's failure controls"; \
    } while (false)

// One account, vault and session serve the whole suite, and items made by one test stay in the
// vault for the next. Tests therefore look up their own item by id and don't count on the length
// of a list that really comes from the service.
class ServiceCallsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        service = new Service;
        const QString configPath = qEnvironmentVariable("TAMSORA_TEST_CONFIG");
        if (!configPath.isEmpty()) {
            const auto config = AppConfig::fromFile(configPath);
            if (!config) {
                service->failure = QStringLiteral("TAMSORA_TEST_CONFIG is not readable: ") + configPath;
                return;
            }
            // Must be saved before `setAppConfig` replaces it, or the teardown would have nothing
            // to restore.
            service->previousConfig = appConfig();
            setAppConfig(*config);
            service->smsCode = qEnvironmentVariable("TAMSORA_TEST_SMS_CODE");
        } else {
            StandinProcess::Options options;
            // An unset variable leaves the default of the options in place, while one that is set
            // but empty is passed on as an empty code.
            if (qEnvironmentVariableIsSet("TAMSORA_TEST_SMS_CODE"))
                options.smsCode = qEnvironmentVariable("TAMSORA_TEST_SMS_CODE");
            service->standin = std::make_unique<StandinProcess>(options);
            // Leaving early keeps `service->api` empty. The assertion in `SetUp` then stops each
            // test before `api()` can dereference it.
            if (!service->standin->start()) {
                service->failure = service->standin->error();
                return;
            }
            // Read back from the process and not from the variable, so registration uses the code
            // in force even when the default applied.
            service->smsCode = service->standin->smsCode();
        }

        // The client is built while the hook's token is still empty, so sign-up goes out without a
        // header. Once the result is stored in the hook, the vault calls below carry it through
        // the same client.
        service->api = makeClient(service->hook);
        service->hook->token = signUp(*service->api, service->failure);
        if (service->hook->token.isEmpty())
            return;
        // The random number keeps the name distinct, which `createVault` relies on to find the id
        // in the list.
        service->vault =
            createVault(*service->api, QStringLiteral("服务调用 %1").arg(QRandomGenerator::global()->generate()));
        if (service->vault.id <= 0) {
            service->failure = QStringLiteral("the vault was not created");
            return;
        }
        service->session = test::await(srpLogin(*service->api, service->vault, kMasterPassword));
        if (service->session.isEmpty())
            service->failure = QStringLiteral("the vault login failed");
    }

    static void TearDownTestSuite()
    {
        OpenVault::clear();
        if (service->previousConfig)
            setAppConfig(*service->previousConfig);
        delete service;
        service = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in `SetUp` makes gtest skip the test body, though `TearDown` still runs.
        ASSERT_TRUE(service->failure.isEmpty()) << service->failure.toStdString();
        if (service->hasControls()) {
            ASSERT_TRUE(service->standin->resetFailures());
        }
        // Set again for each test because `TearDown` clears it. The session is read from `service`
        // at this point, so a test that replaces `service->session` hands the new one to the tests
        // after it.
        OpenVault::set(std::make_shared<VaultKeyService>(kMasterPassword, service->vault.salt), service->vault,
                       service->session);
    }

    void TearDown() override
    {
        // The result is ignored here, because the next `SetUp` resets the rules again and asserts
        // that it worked.
        if (service->hasControls())
            service->standin->resetFailures();
        OpenVault::clear();
    }

    static ApiClient& api() { return *service->api; }

    static bool fail(Json rule) { return service->standin->fail(rule); }

    static qint64 createItem(const ItemRecord& item)
    {
        // A failed creation becomes 0, which is why callers assert that the id is greater than 0
        // before they use it.
        return test::await(requestItemCreate(item, item.fields, item.tags, api())).value_or(0);
    }
};

}  // namespace

TEST_F(ServiceCallsTest, VaultLoginRunsBothStepsAndRefusesAWrongProof)
{
    test::LogCapture log;
    const QString session = test::await(srpLogin(api(), service->vault, kMasterPassword));
    EXPECT_FALSE(session.isEmpty());
    // Each login opens a session of its own and doesn't hand back the one the suite already holds.
    EXPECT_NE(session, service->session);
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.lines().join(u'\n').toStdString();

    // A wrong master password gives a proof the service refuses: nothing comes back.
    EXPECT_TRUE(test::await(srpLogin(api(), service->vault, QStringLiteral("Wrong#Pass9"))).isEmpty());
    // The logged line is the one for the verify step. A wrong password still passes the first
    // step, which sends A but no proof, and is found out only when M1 is compared.
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR 保险库登录验证失败: ")));

    // A vault that is not the account's.
    EXPECT_FALSE(test::await(
        requestVaultLoginInit(service->vault.id + 100000, service->vault.salt,
                              srpStart(service->vault.salt, kMasterPassword, service->vault.salt).A, api())));
    // This failure comes one step earlier than the wrong password: the service turns the vault id
    // down before any proof is exchanged.
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR 保险库登录初始化失败: ")));

    // The capture covers the good login and both refused ones, so neither the success path nor the
    // error texts may carry the master password or the new session id.
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(kMasterPassword)) << line.toStdString();
        EXPECT_FALSE(line.contains(session)) << line.toStdString();
    }
}

TEST_F(ServiceCallsTest, ACreatedItemReadsBackWithItsValuesOpened)
{
    test::LogCapture log;
    const ItemRecord item = newItem(QStringLiteral("创建后读回"));
    const qint64 id = createItem(item);
    ASSERT_GT(id, 0);

    const auto list = test::await(requestItemList(api()));
    ASSERT_TRUE(list);
    const auto listed = findItem(list, id);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->unopenedFields.empty());
    const ItemRecord record = toItemRecord(*listed);
    EXPECT_EQ(record.name, item.name);
    EXPECT_EQ(record.remark, item.remark);
    EXPECT_EQ(record.vaultId, service->vault.id);
    // `newItem` sets no sub-name. The expected text is the value of its USERNAME field.
    EXPECT_EQ(record.subName, QStringLiteral("alice@例子.cn"));
    // Fatal, because the loop below indexes three fields without checking again.
    ASSERT_EQ(record.fields.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.fields[i].fieldType, item.fields[i].fieldType);
        EXPECT_EQ(record.fields[i].fieldValue, item.fields[i].fieldValue);
        EXPECT_EQ(record.fields[i].isEncrypted, item.fields[i].isEncrypted);
        // The item id can't have been known when the fields were built; it is filled in on the way
        // back, as is each field's own id.
        EXPECT_EQ(record.fields[i].itemId, id);
        EXPECT_TRUE(record.fields[i].id);
    }
    QStringList tagNames;
    for (const TagRecord& t : record.tags)
        tagNames << t.name;
    EXPECT_EQ(tagNames, QStringList({QStringLiteral("工作"), QStringLiteral("银行")}));

    const auto detail = test::await(requestItemDetail(id, api()));
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->unopenedFields.empty());
    // The list and the detail call must yield the same record. Comparing the two dumps covers
    // everything `itemToJson` writes, nested fields and tags included.
    EXPECT_EQ(itemToJson(toItemRecord(*detail)).dump(), itemToJson(record).dump());
    EXPECT_TRUE(log.contains(QStringLiteral("DEBUG 获取密码项目详情成功: ") + QString::number(id)));

    const auto tags = test::await(requestTagList(api()));
    ASSERT_TRUE(tags);
    QStringList vaultTags;
    for (const TagOut& t : *tags)
        vaultTags << t.name();
    EXPECT_TRUE(vaultTags.contains(QStringLiteral("工作")));
    EXPECT_TRUE(vaultTags.contains(QStringLiteral("银行")));

    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.lines().join(u'\n').toStdString();
    for (const QString& line : log.lines())
        for (const FieldRecord& f : item.fields) {
            // Empty values are left out because every string contains the empty string: the note's
            // value would otherwise fail on each line.
            EXPECT_TRUE(f.fieldValue.isEmpty() || !line.contains(f.fieldValue)) << line.toStdString();
        }
}

TEST_F(ServiceCallsTest, AnUpdateSendsTheWholeItemAgain)
{
    const qint64 id = createItem(newItem(QStringLiteral("修改前")));
    ASSERT_GT(id, 0);
    const auto detail = test::await(requestItemDetail(id, api()));
    ASSERT_TRUE(detail);
    ItemRecord item = toItemRecord(*detail);
    item.name = QStringLiteral("修改后");
    // The edits go into a copy, so `item.fields` still holds the old user name. Finding "bob"
    // afterwards shows that the `fields` argument is what gets sent, not the list inside `item`.
    QList<FieldRecord> fields = item.fields;
    fields[0].fieldValue = QStringLiteral("bob");
    fields.append(
        test::sampleField(QStringLiteral("URL"), QStringLiteral("url"), QStringLiteral("https://例子.cn/登录"), 0, 3));
    const QList<TagRecord> tags{test::sampleTag(QStringLiteral("个人"))};

    test::LogCapture log;
    EXPECT_TRUE(test::await(requestItemUpdate(id, item, fields, tags, api())));
    EXPECT_EQ(log.count(LogLevel::Error), 0);

    const auto after = test::await(requestItemDetail(id, api()));
    ASSERT_TRUE(after);
    const ItemRecord updated = toItemRecord(*after);
    EXPECT_EQ(updated.name, QStringLiteral("修改后"));
    QStringList values;
    for (const FieldRecord& f : updated.fields)
        values << f.fieldValue;
    // The two untouched values, one of them empty, must come back next to the edited and the added
    // one, in the original order. An update that sent just the changes could lose them.
    EXPECT_EQ(values, QStringList({QStringLiteral("bob"), QStringLiteral("R0NNLXNlYWxlZC12YWx1ZQ=="), QString(),
                                   QStringLiteral("https://例子.cn/登录")}));
    // One tag is left of the three involved: the list passed in replaces the two tags from
    // creation and isn't merged with them.
    ASSERT_EQ(updated.tags.size(), 1);
    EXPECT_EQ(updated.tags[0].name, QStringLiteral("个人"));
}

TEST_F(ServiceCallsTest, AnUpdateWithAnUnopenedValueIsNeverSent)
{
    const qint64 id = createItem(newItem(QStringLiteral("未解密")));
    ASSERT_GT(id, 0);
    ItemRecord item = toItemRecord(*test::await(requestItemDetail(id, api())));
    // Puts the password field into the state that a failed opening leaves behind: an empty value
    // plus the mark. Sent as it is, the empty text would replace the stored password.
    item.fields[1].fieldValue.clear();
    item.fields[1].unopened = true;

    test::LogCapture log;
    const int before = service->hook->requests;
    EXPECT_FALSE(test::await(requestItemUpdate(id, item, item.fields, item.tags, api())));
    // An unchanged count means the refusal came before the request reached the hook, not from the
    // service.
    EXPECT_EQ(service->hook->requests, before);
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR 修改密码项目失败: ")));

    // The service still holds the value.
    const ItemRecord kept = toItemRecord(*test::await(requestItemDetail(id, api())));
    EXPECT_EQ(kept.fields[1].fieldValue, QStringLiteral("R0NNLXNlYWxlZC12YWx1ZQ=="));
}

TEST_F(ServiceCallsTest, RepliesWithANonZeroCodeOrABadIdAreFailures)
{
    REQUIRE_CONTROLS();
    const ItemRecord item = newItem(QStringLiteral("失败规则"));
    const qint64 id = createItem(item);
    ASSERT_GT(id, 0);

    struct Case {
        const char* what;
        Json rule;
        std::function<bool()> failedAsExpected;
        const char* logged;  // nullptr: no error line at all
    };
    // Most rules keep the HTTP status out of it and vary the body, to show that the body decides.
    // Code 1 with id 77 must fail although the id is usable, and code 0 with id 0 or -3 must fail
    // although the code is good. A refused update logs no error, unlike one stopped before
    // sending.
    const Case cases[] = {
        {"item list with code 500",
         {{"path", "/api/v1/password_items/list"}, {"code", 500}, {"data", Json::array()}},
         [] { return !test::await(requestItemList(api())); },
         "ERROR 获取密码项目列表失败: 服务返回 code 500"},
        {"tag list with code 1",
         {{"path", "/api/v1/tags/list"}, {"code", 1}, {"data", Json::array()}},
         [] { return !test::await(requestTagList(api())); },
         "ERROR 获取标签列表失败: 服务返回 code 1"},
        {"create with code 1 and an id",
         {{"path", "/api/v1/password_items/add"}, {"code", 1}, {"data", 77}},
         [&] { return !test::await(requestItemCreate(item, item.fields, item.tags, api())); },
         "ERROR 创建密码项目失败: 服务返回 code 1"},
        {"create with id 0",
         {{"path", "/api/v1/password_items/add"}, {"code", 0}, {"data", 0}},
         [&] { return !test::await(requestItemCreate(item, item.fields, item.tags, api())); },
         "ERROR 创建密码项目失败: 服务返回的项目 id 无效: 0"},
        {"create with a negative id",
         {{"path", "/api/v1/password_items/add"}, {"code", 0}, {"data", -3}},
         [&] { return !test::await(requestItemCreate(item, item.fields, item.tags, api())); },
         "ERROR 创建密码项目失败: 服务返回的项目 id 无效: -3"},
        {"update with data false",
         {{"path", "/api/v1/password_items/{id}/update"}, {"code", 0}, {"data", false}},
         [&] { return !test::await(requestItemUpdate(id, item, item.fields, item.tags, api())); },
         nullptr},
        {"update with code 1 and data true",
         {{"path", "/api/v1/password_items/{id}/update"}, {"code", 1}, {"data", true}},
         [&] { return !test::await(requestItemUpdate(id, item, item.fields, item.tags, api())); },
         nullptr},
        {"detail refused with 404",
         {{"path", "/api/v1/password_items/{id}/detail"}, {"status", 404}},
         [&] { return !test::await(requestItemDetail(id, api())); },
         "ERROR 获取密码项目详情失败: "},
        {"user info refused with 500",
         {{"path", "/api/v1/user/info"}, {"status", 500}},
         [] { return !test::await(requestUserInfo(api())); },
         "ERROR 获取用户信息失败: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json rule = c.rule;
        // The table is const, so the rule is copied before the limit is added. With `times` at 1
        // it answers a single request.
        rule["times"] = 1;
        ASSERT_TRUE(fail(rule));
        // Created inside the loop, so the error count of a silent case isn't raised by the cases
        // before it.
        test::LogCapture log;
        EXPECT_TRUE(c.failedAsExpected());
        if (c.logged)
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.lines().join(u'\n').toStdString();
        else
            EXPECT_EQ(log.count(LogLevel::Error), 0) << log.lines().join(u'\n').toStdString();
        // A rule that its call never reached would still be waiting, and could answer a request of
        // a later case.
        ASSERT_TRUE(service->standin->resetFailures());
    }

    // With the rules gone the same calls succeed again.
    EXPECT_TRUE(test::await(requestItemList(api())));
    EXPECT_TRUE(test::await(requestItemUpdate(id, item, item.fields, item.tags, api())));
    EXPECT_TRUE(test::await(requestUserInfo(api())));
}

TEST_F(ServiceCallsTest, AFieldThatDoesNotOpenIsEmptyAndMarked)
{
    REQUIRE_CONTROLS();
    // The canned values are sealed with the key from the client's own configuration, so the client
    // can open them as it would a real reply.
    const auto clientKey = configuredClientPrivateKey();
    ASSERT_TRUE(clientKey);
    auto field = [&](const char* type, const QString& value, qint64 fieldId) {
        return Json{{"field_name", type},    {"field_type", type},   {"field_value", value.toStdString()},
                    {"id", fieldId},         {"item_id", 1},         {"field_id", 0},
                    {"is_encrypted", false}, {"sort_order", fieldId}};
    };
    // The value that isn't a valid envelope sits between two good ones, to show that it costs
    // neither its neighbours nor the whole item.
    const Json item =
        test::serviceItemJson(1, service->vault.id, "坏字段",
                              Json::array({field("USERNAME", sealEnvelope(QStringLiteral("carol"), *clientKey), 1),
                                           field("PASSWORD", QStringLiteral("bm90.YW4gZW52ZWxvcGU="), 2),
                                           field("URL", sealEnvelope(QStringLiteral("https://a.cn"), *clientKey), 3)}));
    ASSERT_TRUE(
        fail({{"path", "/api/v1/password_items/list"}, {"code", 0}, {"data", Json::array({item})}, {"times", 1}}));

    test::LogCapture log;
    const auto list = test::await(requestItemList(api()));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    // The entry is a zero-based position in the field list, not a field id: the bad field has id 2
    // and is reported as 1.
    EXPECT_EQ((*list)[0].unopenedFields, (std::vector<qsizetype>{1}));
    const ItemRecord record = toItemRecord((*list)[0]);
    EXPECT_EQ(record.fields[0].fieldValue, QStringLiteral("carol"));
    EXPECT_EQ(record.fields[1].fieldValue, QString());
    EXPECT_TRUE(record.fields[1].unopened);
    EXPECT_EQ(record.fields[2].fieldValue, QStringLiteral("https://a.cn"));
    // One bad field gives exactly one error line; the two good ones add none.
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR 解密失败，已拒绝（fail-closed）: ")));

    // Saving it back is refused before anything goes out.
    const int before = service->hook->requests;
    EXPECT_FALSE(test::await(requestItemUpdate(1, record, record.fields, record.tags, api())));
    EXPECT_EQ(service->hook->requests, before);
}

TEST_F(ServiceCallsTest, ALargeListIsOpenedInOrder)
{
    REQUIRE_CONTROLS();
    const auto clientKey = configuredClientPrivateKey();
    ASSERT_TRUE(clientKey);
    // Item i carries id i and the value "user-i", so a value that ends up on the wrong item can be
    // recognised.
    Json items = Json::array();
    for (int i = 1; i <= 300; ++i) {
        const Json f = {{"field_name", "u"},
                        {"field_type", "USERNAME"},
                        {"field_value", sealEnvelope(QStringLiteral("user-%1").arg(i), *clientKey).toStdString()},
                        {"id", i},
                        {"item_id", i}};
        items.push_back(Json{{"id", i},
                             {"vault_id", service->vault.id},
                             {"name", "n"},
                             {"item_type", "LOGIN"},
                             {"icon", ""},
                             {"favorite", false},
                             {"archive", false},
                             {"remark", ""},
                             {"fields", Json::array({f})},
                             {"created_at", 1},
                             {"updated_at", 2}});
    }
    ASSERT_TRUE(fail({{"path", "/api/v1/password_items/list"}, {"code", 0}, {"data", items}, {"times", 1}}));
    const auto list = test::await(requestItemList(api()));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 300);
    const auto records = toItemRecordList(list);
    for (int i = 0; i < 300; ++i) {
        // Index 0 must hold id 1 with "user-1", and index 299 id 300 with "user-300". Checking
        // both catches reordered items as well as values swapped between items that kept their
        // places.
        EXPECT_EQ((*records)[i].id, i + 1);
        EXPECT_EQ((*records)[i].fields[0].fieldValue, QStringLiteral("user-%1").arg(i + 1));
    }
}

TEST_F(ServiceCallsTest, ARefreshReturnsTheServiceMessageForTheCallerToJudge)
{
    test::LogCapture log;
    // The call returns text, not a success flag. An accepted and an unknown session both give the
    // service's own message without an error line; the prefix checked below marks a call that got
    // no usable answer.
    const QString kept = test::await(requestVaultSessionRefresh(service->session, api()));
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_FALSE(kept.startsWith(QStringLiteral("刷新保险库会话失败: ")));
    const QString unknown = test::await(requestVaultSessionRefresh(QStringLiteral("no-such-session"), api()));
    EXPECT_NE(unknown, kept);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    if (!service->hasControls())
        return;
    EXPECT_EQ(kept, QStringLiteral("会话刷新成功"));
    EXPECT_EQ(unknown, QStringLiteral("会话不存在或已过期"));

    // A session the service lost reads like an unknown one.
    const QString session = test::await(srpLogin(api(), service->vault, kMasterPassword));
    ASSERT_TRUE(service->standin->forgetSessions(service->vault.id));
    EXPECT_EQ(test::await(requestVaultSessionRefresh(session, api())), QStringLiteral("会话不存在或已过期"));
    // The sessions of the shared vault were just dropped, so a new login replaces the suite's
    // session. Without it, later tests would be handed a dead one by `SetUp`.
    service->session = test::await(srpLogin(api(), service->vault, kMasterPassword));
    ASSERT_FALSE(service->session.isEmpty());
}

TEST_F(ServiceCallsTest, ARefreshThatTimesOutReturnsTheFailureText)
{
    REQUIRE_CONTROLS();
    // The reply is held back for 1500 ms while the client below waits 300 ms, so the receive
    // timeout fires well before the answer. The client shares the suite's hook and still sends the
    // token.
    ASSERT_TRUE(fail({{"path", "/api/v1/vault/refresh-session"}, {"delay_ms", 1500}, {"times", 1}}));
    test::LogCapture log;
    const QString text = test::await(requestVaultSessionRefresh(service->session, makeClient(service->hook, 300ms)));
    EXPECT_TRUE(text.startsWith(QStringLiteral("刷新保险库会话失败: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("超时"))) << text.toStdString();
    // As with the other refresh results, the failure is reported only through the returned text;
    // judging it is left to the caller.
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(ServiceCallsTest, UserInfoNeedsTheBearerToken)
{
    // The same call with a token has to work first, so that the refusals below can be put down to
    // the missing header.
    EXPECT_TRUE(test::await(requestUserInfo(api())));

    test::LogCapture log;
    auto anonymous = std::make_shared<BearerHook>();
    EXPECT_FALSE(test::await(requestUserInfo(makeClient(anonymous))));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR 获取用户信息失败: ")));
    EXPECT_FALSE(test::await(requestItemList(makeClient(anonymous))));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR 获取密码项目列表失败: ")));
}
