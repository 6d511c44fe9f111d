// The two interceptors: the bearer token and its wait for a restoring session, the 401 and
// 403 handling through the session hooks on the shared clients against the service, and
// what the logging interceptor writes (and never writes) on a loopback server.
#include "api/AuthHeaderInterceptor.h"
#include "api/LoggingInterceptor.h"
#include "api/TagsApi.h"
#include "api/UserApi.h"
#include "api/VaultApi.h"

#include "ServiceFixture.h"
#include "TestHttpServer.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using nlohmann::ordered_json;

namespace {

template <class Derived>
bool isA(const std::shared_ptr<Interceptor>& interceptor)
{
    return dynamic_cast<Derived*>(interceptor.get()) != nullptr;
}

int linesContaining(const LogCapture& log, const QString& text)
{
    int n = 0;
    for (const QString& line : log.lines())
        n += line.contains(text) ? 1 : 0;
    return n;
}

class InterceptorsTest : public ServiceTest {
protected:
    ChangePasswordRequest changeRequest(const QString& current, const QString& next)
    {
        return ChangePasswordRequest::fromUpdates(
            [&](ChangePasswordRequestBuilder& b) { b.setOldPassword(seal(current)).setNewPassword(seal(next)); });
    }

    // A reply of status 403 to the next call of `path`.
    void refuseWith403(const char* path)
    {
        ASSERT_TRUE(controls()->fail({{"path", path}, {"status", 403}, {"message", "禁止访问"}, {"times", 1}}));
    }
};

}  // namespace

TEST_F(InterceptorsTest, SharedClientsCarryTheirInterceptorsInOrder)
{
    const InterceptorList& instance = ApiClient::instance().interceptors();
    ASSERT_EQ(instance.size(), 3u) << "the client's own default hook, then the two interceptors";
    EXPECT_TRUE(isA<AuthHeaderInterceptor>(instance[1]));
    EXPECT_TRUE(isA<LoggingInterceptor>(instance[2]));
    const InterceptorList& auth = authApiClient().interceptors();
    ASSERT_EQ(auth.size(), 2u);
    EXPECT_TRUE(isA<LoggingInterceptor>(auth[1]));
}

TEST_F(InterceptorsTest, ParallelUnauthorizedRepliesSignOutAndNavigateOnce)
{
    signUp();
    hooks->token = u"not-a-token-the-service-knows"_s;
    hooks->signOutTakes = 300ms;

    // Every caller gets its 401, and only after the one sign-out and navigation are done.
    auto call = [this](int signOutsBefore) -> QCoro::Task<bool> {
        auto reply = co_await ApiClient::instance().userApi().getUserInfo();
        co_return !reply && reply.error().statusCode() == 401 && hooks->signOutsDone == signOutsBefore + 1
            && hooks->routes == QStringList{u"/login"_s};
    };
    std::vector<QCoro::Task<bool>> calls;
    for (int i = 0; i < 4; ++i)
        calls.push_back(call(0));
    for (auto& c : calls)
        EXPECT_TRUE(await(std::move(c)));

    EXPECT_EQ(hooks->signOuts, 1);
    EXPECT_EQ(hooks->routes, QStringList{u"/login"_s});
    EXPECT_EQ(hooks->locks, 0) << "a 401 passes the 403 handling without effect";
    EXPECT_EQ(linesContaining(log, u"ERROR ❌ 401 错误: 401 - {\"code\":401"_s), 4);
    EXPECT_GE(linesContaining(log, u"DEBUG 🔍 当前上下文: 存在"_s), 1);

    // Once it is over, a later 401 is handled again.
    hooks->token = u"another-unknown-token"_s;
    hooks->routes.clear();
    EXPECT_TRUE(await(call(1)));
    EXPECT_EQ(hooks->signOuts, 2);
}

TEST_F(InterceptorsTest, UnauthorizedOnTheSignInClientOnlyReachesTheCaller)
{
    const TestAccount account = signUp();
    // The sign-in client adds no token, so the user's info is refused there.
    auto info = await(authApiClient().userApi().getUserInfo());
    ASSERT_FALSE(info);
    EXPECT_EQ(info.error().statusCode(), 401);
    EXPECT_FALSE(info.error().request.headers.contains(u"Authorization"_s));
    EXPECT_EQ(hooks->signOuts, 0);
    EXPECT_TRUE(hooks->routes.isEmpty());
    EXPECT_EQ(hooks->token, account.token);
    EXPECT_EQ(linesContaining(log, u"❌ 401"_s), 0);
}

TEST_F(InterceptorsTest, ForbiddenLocksTheVaultAndShowsTheVaultGate)
{
    signUp();
    auto reply = await(ApiClient::instance().tagsApi().getTagList(u"no-such-session"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().statusCode(), 403);
    EXPECT_EQ(hooks->locks, 1);
    EXPECT_EQ(hooks->routes, QStringList{u"/vault"_s});
    EXPECT_EQ(hooks->signOuts, 0) << "a 403 passes the 401 handling without effect";
    EXPECT_EQ(linesContaining(log, u"ERROR ❌ 403 错误: 403 - {\"code\":403"_s), 1);
}

TEST_F(InterceptorsTest, ForbiddenOnTheSignInClientLocksTooButNeverWithoutASession)
{
    TAMSORA_NEEDS_CONTROLS();
    const TestAccount account = signUp();
    refuseWith403("/api/v1/user/send_code");
    EXPECT_FALSE(sendCode(account.phone));
    EXPECT_EQ(hooks->locks, 1);
    EXPECT_EQ(hooks->routes, QStringList{u"/vault"_s});

    // Nobody is signed in: the vault is locked, but the vault gate is no place to show.
    hooks->routes.clear();
    hooks->token.clear();
    refuseWith403("/api/v1/user/send_code");
    EXPECT_FALSE(sendCode(account.phone));
    EXPECT_EQ(hooks->locks, 2);
    EXPECT_TRUE(hooks->routes.isEmpty());
    EXPECT_EQ(hooks->signOuts, 0);
}

TEST_F(InterceptorsTest, WithoutANavigatorThereIsNoTokenAndNoSignOutLockOrNavigation)
{
    const TestAccount account = signUp();
    for (bool installed : {true, false}) {
        hooks->navigatorContext = false;
        setSessionHooks(installed ? std::shared_ptr<SessionHooks>(hooks) : nullptr);
        auto info = await(ApiClient::instance().userApi().getUserInfo());
        ASSERT_FALSE(info);
        EXPECT_EQ(info.error().statusCode(), 401) << "sent without the token";
        EXPECT_FALSE(info.error().request.headers.contains(u"Authorization"_s));
        // The change of password takes its token the same way.
        auto change =
            await(authApiClient().userApi().postUserChangePassword(changeRequest(account.password, u"Other0Pass1"_s)));
        ASSERT_FALSE(change);
        EXPECT_FALSE(change.error().request.headers.contains(u"Authorization"_s));
    }
    EXPECT_EQ(hooks->signOuts, 0);
    EXPECT_TRUE(hooks->routes.isEmpty());
    EXPECT_GE(linesContaining(log, u"DEBUG 🔍 当前上下文: 不存在"_s), 2);

    if (StandinProcess* standin = controls()) {
        setSessionHooks(hooks);
        ASSERT_TRUE(standin->fail({{"path", "/api/v1/user/info"}, {"status", 403}, {"times", 1}}));
        EXPECT_FALSE(await(ApiClient::instance().userApi().getUserInfo()));
        EXPECT_EQ(hooks->locks, 0);
        EXPECT_TRUE(hooks->routes.isEmpty());
    }
}

TEST_F(InterceptorsTest, SignOutWithoutNavigatorStateOrWithAFailingNavigation)
{
    signUp();
    hooks->token = u"unknown-token-one"_s;
    hooks->navigator = false;
    EXPECT_FALSE(await(ApiClient::instance().userApi().getUserInfo()));
    EXPECT_EQ(hooks->signOuts, 1);
    EXPECT_TRUE(hooks->routes.isEmpty());

    hooks->token = u"unknown-token-two"_s;
    hooks->navigator = true;
    hooks->navigationFailure = u"路由表中没有该页面"_s;
    auto info = await(ApiClient::instance().userApi().getUserInfo());
    ASSERT_FALSE(info);
    EXPECT_EQ(info.error().statusCode(), 401) << "the caller still gets its error";
    EXPECT_EQ(hooks->signOuts, 2);
    EXPECT_EQ(linesContaining(log, u"ERROR ❌ 全局navigatorKey跳转失败: 路由表中没有该页面"_s), 1);
}

TEST_F(InterceptorsTest, RequestsMadeWhileRestoringWaitForTheRestoredToken)
{
    const TestAccount account = signUp();
    hooks->restoring = true;
    hooks->token.clear();
    QTimer::singleShot(150ms, [this, token = account.token] {
        hooks->token = token;
        hooks->restoring = false;
    });
    auto info = ApiClient::instance().userApi().getUserInfo();
    const QString changed = u"Changed0Pass"_s + QString::number(QRandomGenerator::global()->bounded(100, 999));
    remember(changed);
    auto change = authApiClient().userApi().postUserChangePassword(changeRequest(account.password, changed));

    auto infoReply = await(std::move(info));
    ASSERT_TRUE(infoReply && infoReply->data) << infoReply.error().text().toStdString();
    EXPECT_EQ(open(infoReply->data->data().phone()), account.phone);
    EXPECT_EQ(infoReply->request.headers.value(u"Authorization"_s), u"Bearer "_s + account.token);
    auto changeReply = await(std::move(change));
    ASSERT_TRUE(changeReply && changeReply->data) << changeReply.error().text().toStdString();
    EXPECT_TRUE(changeReply->data->data());
    EXPECT_EQ(changeReply->request.headers.value(u"Authorization"_s), u"Bearer "_s + account.token);

    // A restore that found nothing: the request goes without a token.
    hooks->restoring = true;
    QTimer::singleShot(50ms, [this] {
        hooks->token.clear();
        hooks->restoring = false;
    });
    auto none = await(ApiClient::instance().vaultApi().getVaultList());
    ASSERT_FALSE(none);
    EXPECT_FALSE(none.error().request.headers.contains(u"Authorization"_s));
    EXPECT_EQ(none.error().statusCode(), 401);
}

// ---- on a loopback server ---------------------------------------------------------------

class LoggingInterceptorTest : public ::testing::Test {
protected:
    ApiClient loggingClient()
    {
        ApiBaseOptions options;
        options.baseUrl = server.origin();
        return ApiClient({std::make_shared<LoggingInterceptor>()}, options);
    }

    TestHttpServer server;
    LogCapture log;
};

TEST_F(LoggingInterceptorTest, LogsMethodPathStatusAndLengthsOnlyAndSetsTheTimeOuts)
{
    const QString secret = u"hunter2-very-secret"_s;
    server.handler = [](const SeenRequest&) { return Answer::json(R"({"a":"1234"})"); };
    const ApiClient client = loggingClient();
    HttpRequest request = client.newRequest("POST", u"/api/v1/x"_s);
    request.body = ordered_json{{"pw", secret.toStdString()}};
    request.headers.set(u"Authorization"_s, u"Bearer "_s + secret);
    auto reply = await(client.fetch(request));
    ASSERT_TRUE(reply) << reply.error().text().toStdString();

    EXPECT_EQ(log.lines(), QStringList({u"DEBUG 🌐 请求: POST /api/v1/x"_s, u"DEBUG 📦 请求数据长度: 28 chars"_s,
                                        u"DEBUG ✅ 响应: 200 /api/v1/x"_s, u"DEBUG 📥 响应数据长度: 12 bytes"_s}));
    EXPECT_EQ(reply->request.connectTimeout, 20s);
    EXPECT_EQ(reply->request.receiveTimeout, 20s);

    // No body either way: no length lines.
    server.handler = [](const SeenRequest&) { return Answer{204, {}, {}, 0}; };
    const int before = int(log.lines().size());
    ASSERT_TRUE(await(client.fetch(client.newRequest("GET", u"/api/v1/y"_s))));
    EXPECT_EQ(log.lines().mid(before),
              QStringList({u"DEBUG 🌐 请求: GET /api/v1/y"_s, u"DEBUG ✅ 响应: 204 /api/v1/y"_s}));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(u"hunter2"_s)) << line.toStdString();
}

TEST_F(LoggingInterceptorTest, UnauthorizedAndForbiddenLinesShowOnlyTheEnvelope)
{
    const ApiBaseOptions options = [&] {
        ApiBaseOptions o;
        o.baseUrl = server.origin();
        return o;
    }();
    const ApiClient client({std::make_shared<AuthHeaderInterceptor>(), std::make_shared<LoggingInterceptor>()},
                           options);
    for (int status : {401, 403}) {
        server.handler = [status](const SeenRequest&) {
            return Answer::json(
                R"({"code":)" + QByteArray::number(status)
                    + R"(,"message":"已过期","data":{"access_token":"sealed-secret-token"},"echo":"pw"})",
                status);
        };
        auto reply = await(client.fetch(client.newRequest("GET", u"/api/v1/z"_s)));
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().statusCode(), status);
        EXPECT_EQ(linesContaining(log, u"ERROR ❌ %1 错误: %1 - {\"code\":%1,\"message\":\"已过期\"}"_s.arg(status)), 1)
            << log.lines().join(u'\n').toStdString();
    }
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(u"sealed-secret-token"_s)) << line.toStdString();
}

TEST(ErrorReplyText, KeepsTheEnvelopeAndDropsWhatCouldEchoAValue)
{
    struct Case {
        const char* body;
        QString shown;
    } cases[] = {
        {R"({"code":401,"message":"未登录或登录已失效","data":null})",
         u"{\"code\":401,\"message\":\"未登录或登录已失效\",\"data\":null}"_s},
        {R"({"code":403,"message":"m","data":false})", u"{\"code\":403,\"message\":\"m\",\"data\":false}"_s},
        {R"({"code":403,"message":"m","data":{"token":"t0k3n-secret"},"extra":"x"})",
         u"{\"code\":403,\"message\":\"m\"}"_s},
        {R"({"code":403,"message":"m","data":"t0k3n-secret"})", u"{\"code\":403,\"message\":\"m\"}"_s},
        {R"({"detail":[{"loc":["body","password"],"msg":"bad","type":"t","input":"t0k3n-secret"}]})",
         u"{\"detail\":[{\"loc\":[\"body\",\"password\"],\"msg\":\"bad\",\"type\":\"t\"}]}"_s},
        {R"({"detail":"Not Found"})", u"{\"detail\":\"Not Found\"}"_s},
        {R"("t0k3n-secret")", u"(非 JSON 内容, 14 字节)"_s},
        {R"(["t0k3n-secret"])", u"(非 JSON 内容, 16 字节)"_s},
        {"<html>t0k3n-secret</html>", u"(非 JSON 内容, 25 字节)"_s},
        {"", u"null"_s},
    };
    for (const Case& c : cases) {
        HttpReply reply;
        reply.statusCode = 403;
        reply.body = QByteArray(c.body);
        auto parsed = ordered_json::parse(reply.body.begin(), reply.body.end(), nullptr, false);
        if (!parsed.is_discarded())
            reply.json = parsed;
        EXPECT_EQ(errorReplyText(reply), c.shown) << c.body;
    }
}
