// The HTTP client against loopback servers: what goes on the wire, statuses, every error
// kind, time-outs, redirects and the interceptor chain.
#include "api/ApiClient.h"

#include "RefusedPort.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "platform/AppConfig.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using nlohmann::ordered_json;

namespace {

// Waits for one fetch to finish and returns its result. The request is taken by value, so a caller
// can pass a copy and go on using its own.
ApiResult<HttpReply> run(const ApiClient& client, HttpRequest request)
{
    return await(client.fetch(std::move(request)));
}

// Writes what it sees into a shared list and passes everything on.
class Recorder : public Interceptor {
public:
    // The log pointer is not owned: the list must outlive each client that holds this hook.
    // Several recorders may share one list, which then shows the order in which they ran.
    Recorder(QString name, QStringList* log) : name_(std::move(name)), log_(log) {}

    // Logging the content type shows whether an earlier hook has already named the body. Without a
    // type the entry ends in a space, as in "a request ".
    QCoro::Task<HookResult> onRequest(HttpRequest& request) override
    {
        *log_ << name_ + u" request "_s + request.contentType;
        co_return HookResult::next();
    }
    QCoro::Task<HookResult> onResponse(HttpReply& reply) override
    {
        *log_ << name_ + u" reply "_s + QString::number(reply.statusCode);
        co_return HookResult::next();
    }
    QCoro::Task<HookResult> onError(HttpClientError& error) override
    {
        *log_ << name_ + u" error "_s + httpErrorKindName(error.kind);
        co_return HookResult::next();
    }

private:
    QString name_;
    QStringList* log_;
};

// A request hook that changes the request's time-outs, as the logging interceptor does.
class SetTimeouts : public Interceptor {
public:
    SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive)
        : connect_(connect), receive_(receive)
    {}
    // Overwrites both limits on every request, whatever the client's options or the caller had put
    // there.
    QCoro::Task<HookResult> onRequest(HttpRequest& request) override
    {
        request.connectTimeout = connect_;
        request.receiveTimeout = receive_;
        co_return HookResult::next();
    }

private:
    std::chrono::milliseconds connect_, receive_;
};

class ApiClientTest : public ::testing::Test {
protected:
    TestHttpServer server;
    // Relies on the server being declared first, since its origin is read while this member is
    // initialised.
    ApiClient client{{}, optionsFor(server.origin())};
};

}  // namespace

// ---- what goes on the wire ------------------------------------------------------------

TEST_F(ApiClientTest, SendsMethodPathHeadersAndJsonBody)
{
    // POST appears with and without a body, which shows that the body and not the method decides
    // whether a Content-Type is sent.
    struct Case {
        QByteArray method;
        bool withBody;
    } cases[] = {{"GET", false}, {"POST", true}, {"PUT", true}, {"DELETE", false}, {"POST", false}};
    for (const auto& c : cases) {
        // The same server is used for all cases, so the list is cleared to let first() and the
        // size check refer to this case alone.
        server.seen.clear();
        HttpRequest request = client.newRequest(c.method, u"/api/v1/password_items/42/detail"_s);
        request.headers.set(u"Vault-Session-Id"_s, QString());
        request.headers.set(u"X-Trace"_s, u"t-1"_s);
        if (c.withBody)
            request.body = ordered_json{{"name", "网站"}, {"b", 1}, {"a", nullptr}};

        auto reply = run(client, request);
        ASSERT_TRUE(reply) << reply.error().text().toStdString();
        ASSERT_EQ(server.seen.size(), 1);
        const SeenRequest& seen = server.seen.first();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.path, u"/api/v1/password_items/42/detail"_s);
        // An empty session id is still sent, with an empty value.
        ASSERT_TRUE(seen.header("Vault-Session-Id")) << c.method.constData();
        EXPECT_EQ(*seen.header("Vault-Session-Id"), QByteArray());
        EXPECT_EQ(seen.header("X-Trace"), QByteArray("t-1"));
        if (c.withBody) {
            EXPECT_EQ(seen.body, QByteArray(R"({"name":"网站","b":1,"a":null})"));
            // The client's own default hook names the JSON body.
            EXPECT_EQ(seen.header("Content-Type"), QByteArray("application/json"));
        } else {
            EXPECT_TRUE(seen.body.isEmpty());
            EXPECT_EQ(seen.header("Content-Type"), std::nullopt);
        }
        EXPECT_EQ(reply->request.method, c.method);
    }
}

TEST_F(ApiClientTest, SendsFormBodyWithBase64Intact)
{
    HttpRequest request = client.newRequest("POST", u"/api/v1/user/login"_s);
    request.contentType = u"application/x-www-form-urlencoded"_s;
    request.body = FormFields{{u"grant_type"_s, u"password"_s}, {u"username"_s, u"q+r/s=="_s}};
    ASSERT_TRUE(run(client, request));
    ASSERT_EQ(server.seen.size(), 1);
    // Base64 uses "+", "/" and "=", all of which have to be escaped in a form: "q+r/s==" becomes
    // "q%2Br%2Fs%3D%3D". The fields keep the order in which they were listed.
    EXPECT_EQ(server.seen.first().body, QByteArray("grant_type=password&username=q%2Br%2Fs%3D%3D"));
    EXPECT_EQ(server.seen.first().header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

TEST_F(ApiClientTest, DefaultHookNamesOnlyMapsListsOfMapsAndTexts)
{
    // An empty preset leaves the choice to the default hook. The last case has a preset, which the
    // hook must not replace.
    struct Case {
        ordered_json body;
        QString preset;
        QByteArray expected;
    } cases[] = {
        {ordered_json::object(), {}, "application/json"},
        {ordered_json::array({ordered_json::object()}), {}, "application/json"},
        {"text", {}, "application/json"},
        {ordered_json{{"k", 1}}, u"application/vnd.custom+json"_s, "application/vnd.custom+json"},
    };
    for (const auto& c : cases) {
        server.seen.clear();
        HttpRequest request = client.newRequest("POST", u"/x"_s);
        request.body = c.body;
        request.contentType = c.preset;
        ASSERT_TRUE(run(client, request));
        ASSERT_EQ(server.seen.size(), 1);
        EXPECT_EQ(server.seen.first().header("Content-Type"), c.expected) << c.body.dump();
    }
}

TEST_F(ApiClientTest, DoubledSlashReachesTheSamePath)
{
    // Resolved as a plain relative reference, "//api/v1/tags/list" would name a host called "api".
    // The client has to join it to the base address as a path instead.
    ASSERT_TRUE(run(client, client.newRequest("GET", u"//api/v1/tags/list"_s)));
    ASSERT_EQ(server.seen.size(), 1);
    EXPECT_EQ(server.seen.first().path, u"/api/v1/tags/list"_s);
}

// ---- statuses and reply bodies --------------------------------------------------------

TEST_F(ApiClientTest, AcceptsOnly2xxStatuses)
{
    // The cases cover both ends of the accepted range, 200 and 299. The 404 body is not JSON, yet
    // the error must still be badResponse: a refused status outranks a body that cannot be parsed.
    struct Case {
        int status;
        QByteArray body;
        bool accepted;
    } cases[] = {{200, R"({"code":0})", true},
                 {201, R"({"code":0})", true},
                 {204, "", true},
                 {299, "[]", true},
                 {400, R"({"detail":[]})", false},
                 {401, R"({"detail":"x"})", false},
                 {404, "not json", false},
                 {500, "", false}};
    for (const auto& c : cases) {
        server.handler = [&](const SeenRequest&) { return Answer::json(c.body, c.status); };
        auto reply = run(client, client.newRequest("GET", u"/s"_s));
        // Stops the test on a mismatch, so the code below reads either the reply or the error,
        // whichever is really there.
        ASSERT_EQ(bool(reply), c.accepted) << c.status;
        if (c.accepted) {
            EXPECT_EQ(reply->statusCode, c.status);
            // An accepted reply has JSON exactly when its body is not empty; the 204 case is the
            // one without.
            EXPECT_EQ(reply->json.has_value(), !c.body.isEmpty());
            continue;
        }
        const HttpClientError& e = reply.error();
        EXPECT_EQ(e.kind, HttpErrorKind::badResponse);
        ASSERT_TRUE(e.response);
        EXPECT_EQ(e.statusCode(), c.status);
        EXPECT_EQ(e.response->body, c.body);
        EXPECT_TRUE(e.text().contains(QString::number(c.status)));
        // Only the bodies that start with a brace are expected to parse. For the plain text and
        // the empty body nothing is claimed about json.
        if (c.body.startsWith('{')) {
            EXPECT_TRUE(e.response->json && e.response->json->is_object());
        }
    }
}

TEST_F(ApiClientTest, EmptyBodyGivesNoJsonAndBadJsonFails)
{
    // A body of nothing but whitespace is treated like one of zero bytes: success, with no JSON.
    for (const QByteArray& empty : {QByteArray(), QByteArray(" \r\n")}) {
        server.handler = [&](const SeenRequest&) { return Answer::json(empty); };
        auto reply = run(client, client.newRequest("GET", u"/e"_s));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->json, std::nullopt);
    }

    // The closing brace is missing, so parsing fails after a 200 has arrived. The value "abc"
    // plays the part of a secret that must not turn up in the message.
    server.handler = [](const SeenRequest&) { return Answer::json("{\"token\":\"abc\""); };
    QStringList log;
    ApiClient hooked({std::make_shared<Recorder>(u"r"_s, &log)}, optionsFor(server.origin()));
    auto reply = run(hooked, hooked.newRequest("GET", u"/bad"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::unknown);
    ASSERT_TRUE(reply.error().response);
    EXPECT_EQ(reply.error().statusCode(), 200);
    // The message names the fault, not the body.
    EXPECT_FALSE(reply.error().text().contains(u"abc"_s));
    // Bad JSON is found while the chain is still running, so the error hooks see it. A record that
    // does not fit its type is found later and passes them by.
    EXPECT_EQ(log.last(), u"r error unknown"_s);
}

// ---- error kinds ------------------------------------------------------------------------

TEST(ApiClientErrors, RefusedConnectionIsConnectionError)
{
    const RefusedPort refused;
    // Without the port held, something else could be listening there and the connection might
    // succeed, so the test gives up early.
    ASSERT_TRUE(refused.isHeld()) << refused.errorString().toStdString();

    ApiClient client({}, optionsFor(refused.origin()));
    auto reply = run(client, client.newRequest("GET", u"/x"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::connectionError);
    // No HTTP reply came in, so there is no response to attach; code that handles connection
    // errors cannot rely on one.
    EXPECT_FALSE(reply.error().response);
    EXPECT_FALSE(reply.error().stackTrace.isEmpty());
    // The user's text is Chinese; the transport's English is kept for the log.
    EXPECT_EQ(reply.error().text(), u"无法连接服务器: 服务器拒绝连接"_s);
    EXPECT_FALSE(reply.error().error.isEmpty());
}

TEST(ApiClientErrors, CommonTransportFailuresReadInChinese)
{
    using E = QNetworkReply::NetworkError;
    // The texts are compared in full, so a change of wording in the client has to be made here
    // too. Two different errors share the text about checking the network connection.
    const struct {
        E error;
        QString text;
    } cases[] = {
        {E::ConnectionRefusedError, u"服务器拒绝连接"_s},
        {E::HostNotFoundError, u"找不到服务器，请检查网络和服务器地址"_s},
        {E::TimeoutError, u"连接超时"_s},
        {E::SslHandshakeFailedError, u"安全连接（TLS）建立失败"_s},
        {E::TemporaryNetworkFailureError, u"网络不可用，请检查网络连接"_s},
        {E::NetworkSessionFailedError, u"网络不可用，请检查网络连接"_s},
        {E::ProxyNotFoundError, u"无法通过代理服务器连接"_s},
        // An unreachable network arrives as Qt's unknown network error.
        {E::UnknownNetworkError, u"网络连接失败，请检查网络连接"_s},
    };
    for (const auto& c : cases) {
        // All rows fail at the same source line; the traced error number tells which one it was.
        SCOPED_TRACE(int(c.error));
        EXPECT_EQ(transportFailureText(c.error), c.text);
    }
}

TEST(ApiClientErrors, DroppedConnectionIsConnectionError)
{
    MisbehavingServer server(MisbehavingServer::Mode::drop);
    ApiClient client({}, optionsFor(server.origin()));
    auto reply = run(client, client.newRequest("GET", u"/x"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::connectionError) << reply.error().text().toStdString();
    // Only a lower bound is checked, so a second connection attempt by the transport does not fail
    // the test.
    EXPECT_GE(server.connections, 1);
}

TEST(ApiClientErrors, SilentServerIsReceiveTimeout)
{
    MisbehavingServer server(MisbehavingServer::Mode::silent);
    auto options = optionsFor(server.origin());
    options.receiveTimeout = 150ms;
    ApiClient client({}, options);
    auto reply = run(client, client.newRequest("GET", u"/x"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::receiveTimeout) << reply.error().text().toStdString();
    // The one connection shows that connecting worked, so it was the wait for the reply that ran
    // out, not the connect limit.
    EXPECT_EQ(server.connections, 1);
}

TEST(ApiClientErrors, ConnectionThatNeverCompletesIsConnectionTimeout)
{
    UnreachablePort port;
    auto options = optionsFor(port.origin());
    // The connect limit is far shorter than the 5 s receive limit. The kind of error therefore
    // tells which of the two ended the call, and the test would notice if they were mixed up.
    options.connectTimeout = 150ms;
    options.receiveTimeout = 5s;
    ApiClient client({}, options);
    auto reply = run(client, client.newRequest("GET", u"/x"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::connectionTimeout) << reply.error().text().toStdString();
}

TEST(ApiClientErrors, RequestHookTimeoutsOverrideTheBaseOptions)
{
    // Base options would wait 5 s; the hook's per-request value applies instead.
    MisbehavingServer server(MisbehavingServer::Mode::silent);
    auto options = optionsFor(server.origin());
    options.receiveTimeout = 5s;
    ApiClient client({std::make_shared<SetTimeouts>(2s, 120ms)}, options);
    auto reply = run(client, client.newRequest("GET", u"/x"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::receiveTimeout);
    // The error's request shows the values the hook put in, 120 ms and 2 s, not those of the
    // client's options. A log of the failure thus names the limits that really applied.
    EXPECT_EQ(reply.error().request.receiveTimeout, 120ms);
    EXPECT_EQ(reply.error().request.connectTimeout, 2s);
}

TEST(ApiClientErrors, SlowReplyWithinTheTimeoutArrives)
{
    TestHttpServer server;
    server.handler = [](const SeenRequest&) {
        Answer a = Answer::json(R"({"code":0})");
        // The reply is late by 100 ms but well inside the 2 s limit, so a delay alone must not be
        // taken for a time-out.
        a.delayMs = 100;
        return a;
    };
    auto options = optionsFor(server.origin());
    options.receiveTimeout = 2s;
    ApiClient client({}, options);
    EXPECT_TRUE(run(client, client.newRequest("GET", u"/slow"_s)));
}

TEST(ApiClientErrors, ReceiveTimeoutCountsSilenceNotTotalTime)
{
    // The body takes far longer than the time-out in all, but data keeps arriving.
    MisbehavingServer server(MisbehavingServer::Mode::trickle, 30);
    auto options = optionsFor(server.origin());
    // This limit has to be longer than the gap between two pieces of the body and shorter than the
    // whole transfer. Otherwise the test could not tell a limit on silence from a limit on total
    // time.
    options.receiveTimeout = 250ms;
    ApiClient client({}, options);
    auto reply = run(client, client.newRequest("GET", u"/x"_s));
    ASSERT_TRUE(reply) << reply.error().text().toStdString();
    EXPECT_EQ(reply->json, (ordered_json{{"trickled", true}}));
}

TEST(ApiClientErrors, NegativeConnectTimeoutIsRefused)
{
    TestHttpServer server;
    // The bad value comes from a hook, so the check has to be made after the request hooks have
    // run; checking only the client's options would miss it.
    ApiClient client({std::make_shared<SetTimeouts>(-1ms, 1s)}, optionsFor(server.origin()));
    auto reply = run(client, client.newRequest("GET", u"/x"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::unknown);
    EXPECT_EQ(reply.error().text(), u"connectTimeout should be positive"_s);
    EXPECT_TRUE(server.seen.isEmpty());
}

TEST(ApiClientErrors, CancelBeforeAndWhileWaiting)
{
    MisbehavingServer server(MisbehavingServer::Mode::silent);
    auto options = optionsFor(server.origin());
    // The long receive limit keeps a time-out from ending the second call before the cancel does.
    options.receiveTimeout = 10s;
    ApiClient client({}, options);

    HttpRequest early = client.newRequest("GET", u"/x"_s);
    early.cancelToken = std::make_shared<CancelToken>();
    // The token is already cancelled when the fetch starts, so the call must end without opening a
    // connection.
    early.cancelToken->cancel();
    auto before = run(client, early);
    ASSERT_FALSE(before);
    EXPECT_EQ(before.error().kind, HttpErrorKind::cancel);
    EXPECT_EQ(server.connections, 0);

    HttpRequest late = client.newRequest("GET", u"/x"_s);
    late.cancelToken = std::make_shared<CancelToken>();
    // The token is the timer's context object, so the timer cannot call into a token that has been
    // destroyed. The 100 ms give the request time to reach the server first.
    QTimer::singleShot(100, late.cancelToken.get(), &CancelToken::cancel);
    auto during = run(client, late);
    ASSERT_FALSE(during);
    EXPECT_EQ(during.error().kind, HttpErrorKind::cancel);
    // The server object is shared by both calls, so a total of one means that only the second call
    // connected.
    EXPECT_EQ(server.connections, 1);
}

TEST_F(ApiClientTest, UnencodableBodyOrHeaderSendsNothing)
{
    HttpRequest badBody = client.newRequest("POST", u"/bad"_s);
    // The bytes FF and FE never occur in valid UTF-8. The JSON value accepts them as they are, and
    // the failure appears only when it is written out as text.
    badBody.body = ordered_json{{"name", std::string("\xff\xfe")}};
    HttpRequest badHeader = client.newRequest("GET", u"/bad"_s);
    // A line break inside a header value would end that header and begin another, so such a value
    // cannot be sent as it stands.
    badHeader.headers.set(u"Vault-Session-Id"_s, u"s\r\nX-Injected: 1"_s);

    for (const auto& request : {badBody, badHeader}) {
        auto reply = run(client, request);
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().kind, HttpErrorKind::unknown);
    }
    // Nothing went out: the next request is the first the server sees.
    ASSERT_TRUE(run(client, client.newRequest("GET", u"/good"_s)));
    ASSERT_EQ(server.seen.size(), 1);
    EXPECT_EQ(server.seen.first().path, u"/good"_s);
}

TEST(ApiClientErrors, PlainHttpToAnotherHostIsRefusedBeforeAnyHook)
{
    QStringList log;
    // The constructor does not report a bad base address by throwing. It keeps the fault in
    // setupError(), and a later fetch returns it as an ordinary error.
    ApiClient client({std::make_shared<Recorder>(u"r"_s, &log)}, optionsFor(u"http://vault.example"_s));
    ASSERT_TRUE(client.setupError());
    auto reply = run(client, client.newRequest("GET", u"/api/v1/user/info"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::unknown);
    EXPECT_TRUE(reply.error().text().startsWith(u"服务地址必须使用 https"_s));
    // The recorder logs errors as well as requests, so an empty list shows that not even the error
    // hooks ran.
    EXPECT_TRUE(log.isEmpty());

    // An empty base address is refused in the same way, but with a message of its own.
    ApiClient empty({}, optionsFor(QString()));
    auto noBase = run(empty, empty.newRequest("GET", u"/x"_s));
    ASSERT_FALSE(noBase);
    EXPECT_TRUE(noBase.error().text().contains(u"Must be a valid URL on platforms other than Web."_s));
}

TEST_F(ApiClientTest, WholeAddressInPathMustAlsoBeSafe)
{
    // The client's own base address is acceptable here. A full address in the path takes its
    // place, so the check must be repeated for each request and not just when the client is made.
    auto reply = run(client, client.newRequest("GET", u"http://vault.example/api/v1/x"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::unknown);
    EXPECT_TRUE(reply.error().text().startsWith(u"服务地址必须使用 https"_s));
}

// ---- redirects ------------------------------------------------------------------------

TEST_F(ApiClientTest, FollowsUpToFiveSameOriginRedirects)
{
    // "/hop/N" sends the client on to "/hop/N-1"; "/hop/0" answers.
    server.handler = [](const SeenRequest& s) {
        // The path begins with a slash, so section 0 is empty, section 1 is "hop" and section 2 is
        // the number: "/hop/5" gives 5 and leads on to "/hop/4".
        const int n = s.path.section(u'/', 2).toInt();
        if (n == 0)
            return Answer::json(R"({"code":0})");
        return Answer::redirect("/hop/" + QByteArray::number(n - 1));
    };
    for (int hops : {1, 5}) {
        server.seen.clear();
        HttpRequest request = client.newRequest("GET", u"/hop/%1"_s.arg(hops));
        request.headers.set(u"Vault-Session-Id"_s, u"s-1"_s);
        auto reply = run(client, request);
        ASSERT_TRUE(reply) << hops << reply.error().text().toStdString();
        EXPECT_EQ(reply->redirects.size(), hops);
        // Each redirect costs one request and the final answer one more, so five hops make six
        // requests.
        ASSERT_EQ(server.seen.size(), hops + 1);
        // Headers set by the caller have to survive every hop within the same origin, or the last
        // request would arrive without its session.
        EXPECT_EQ(server.seen.last().header("Vault-Session-Id"), QByteArray("s-1"));
    }

    server.seen.clear();
    auto tooMany = run(client, client.newRequest("GET", u"/hop/6"_s));
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.error().kind, HttpErrorKind::unknown);
    EXPECT_TRUE(tooMany.error().text().contains(u"重定向"_s)) << tooMany.error().text().toStdString();
    // The requests for hops 6 down to 1 are each answered with a redirect. Five of these are
    // followed and the sixth is refused, so "/hop/0" is never asked for.
    EXPECT_EQ(server.seen.size(), 6);
}

TEST_F(ApiClientTest, RedirectKeepsOrDropsTheBodyByStatus)
{
    // The method listed is the one expected after the redirect. 307 and 308 repeat the request
    // with its method and body; 301, 302 and 303 turn the POST into a GET without a body.
    struct Case {
        int status;
        QByteArray method;
        QByteArray bodyAfter;
    } cases[] = {{307, "POST", R"({"k":"v"})"},
                 {308, "PUT", R"({"k":"v"})"},
                 {303, "GET", ""},
                 {302, "GET", ""},
                 {301, "GET", ""}};
    for (const auto& c : cases) {
        server.seen.clear();
        server.handler = [&](const SeenRequest& s) {
            return s.path == u"/from"_s ? Answer::redirect("/to", c.status) : Answer::json("{}");
        };
        HttpRequest request = client.newRequest(c.status == 308 ? "PUT" : "POST", u"/from"_s);
        request.body = ordered_json{{"k", "v"}};
        ASSERT_TRUE(run(client, request)) << c.status;
        ASSERT_EQ(server.seen.size(), 2);
        const SeenRequest& after = server.seen.last();
        EXPECT_EQ(after.method, c.method) << c.status;
        EXPECT_EQ(after.body, c.bodyAfter) << c.status;
        // The content type must go when the body goes, otherwise the GET would describe a body it
        // does not have.
        EXPECT_EQ(after.header("Content-Type").has_value(), !c.bodyAfter.isEmpty()) << c.status;
    }

    // A redirect without a target is an ordinary refused status.
    server.handler = [](const SeenRequest&) { return Answer{302, {}, {}, 0}; };
    // With no target there is nothing to follow, so the 302 falls through to the status check and
    // is refused like any other status outside 2xx.
    auto reply = run(client, client.newRequest("GET", u"/nowhere"_s));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::badResponse);
    EXPECT_EQ(reply.error().statusCode(), 302);
}

TEST_F(ApiClientTest, RefusesRedirectToAnotherOrigin)
{
    TestHttpServer other;
    // The first target is a second server; the other keeps this server's port but uses the name
    // localhost. Both have to count as another origin.
    const QList<QByteArray> targets = {
        other.origin().toUtf8() + "/steal",
        // Same host, other port: another origin too.
        "http://localhost:" + QByteArray::number(server.port()) + "/steal",
    };
    for (const QByteArray& target : targets) {
        // 307 is the demanding case, since following it would repeat the request as it was,
        // Authorization header included.
        server.handler = [&](const SeenRequest&) { return Answer::redirect(target, 307); };
        HttpRequest request = client.newRequest("GET", u"/start"_s);
        request.headers.set(u"Authorization"_s, u"Bearer secret-token"_s);
        auto reply = run(client, request);
        ASSERT_FALSE(reply) << target.constData();
        EXPECT_EQ(reply.error().kind, HttpErrorKind::unknown);
        EXPECT_TRUE(reply.error().text().contains(u"其他站点"_s));
        EXPECT_FALSE(reply.error().text().contains(u"secret-token"_s));
    }
    // The second server saw no request, so the token did not leave the first origin.
    EXPECT_TRUE(other.seen.isEmpty());
    // One "/start" per target makes two. The localhost address leads back to this server, so
    // following that redirect would have shown up here as a third request.
    EXPECT_EQ(server.seen.size(), 2);
}

// ---- the interceptor chain ------------------------------------------------------------

TEST_F(ApiClientTest, HooksRunInOrderAfterTheDefaultHook)
{
    QStringList log;
    ApiClient hooked({std::make_shared<Recorder>(u"a"_s, &log), std::make_shared<Recorder>(u"b"_s, &log)},
                     optionsFor(server.origin()));
    // The client's own default hook is counted along with the two given ones and stands before
    // them in the list.
    ASSERT_EQ(hooked.interceptors().size(), 3u);

    HttpRequest request = hooked.newRequest("POST", u"/x"_s);
    request.body = ordered_json::object();
    // Reply hooks run in the same order as request hooks, not in reverse: "a" comes before "b"
    // both times.
    ASSERT_TRUE(run(hooked, request));
    // The default hook has already named the body when the given hooks run.
    EXPECT_EQ(log, (QStringList{u"a request application/json"_s, u"b request application/json"_s, u"a reply 200"_s,
                                u"b reply 200"_s}));

    log.clear();
    server.handler = [](const SeenRequest&) { return Answer::json(R"({"detail":"no"})", 403); };
    auto refused = run(hooked, hooked.newRequest("GET", u"/x"_s));
    ASSERT_FALSE(refused);
    // A refused status goes to the error hooks only, so no "reply" entry appears. This GET has no
    // body, which is why the request entries end in a space.
    EXPECT_EQ(log, (QStringList{u"a request "_s, u"b request "_s, u"a error badResponse"_s, u"b error badResponse"_s}));
}

namespace {

// Waits, polling every 10 ms, until `ready` is set, then adds a header.
class WaitingHook : public Interceptor {
public:
    // Only the address of the flag is kept, so the flag must live until the call has finished.
    explicit WaitingHook(const bool* ready) : ready_(ready) {}
    QCoro::Task<HookResult> onRequest(HttpRequest& request) override
    {
        // co_await hands control back to the event loop between checks, which lets the timer that
        // sets the flag run. A blocking sleep here would keep that timer from firing, and the loop
        // would never end.
        while (!*ready_)
            co_await QCoro::sleepFor(10ms);
        request.headers.set(u"Authorization"_s, u"Bearer t"_s);
        co_return HookResult::next();
    }

private:
    const bool* ready_;
};

class EndingHook : public Interceptor {
public:
    // Selects only what onRequest does. onError resolves in either mode, so a test that expects an
    // error from rejectRequest also shows that onError was not asked.
    enum class How { rejectRequest, resolveError } how;
    explicit EndingHook(How h) : how(h) {}
    QCoro::Task<HookResult> onRequest(HttpRequest& request) override
    {
        if (how == How::rejectRequest)
            co_return HookResult::reject(HttpClientError::make(HttpErrorKind::cancel, request, u"stop"_s));
        co_return HookResult::next();
    }
    QCoro::Task<HookResult> onError(HttpClientError& error) override
    {
        HttpReply reply;
        // The request is copied from the error so that the caller can still tell which call this
        // made-up reply belongs to.
        reply.request = error.request;
        // The server in the test answers 500, so seeing 299 proves that the reply came from this
        // hook.
        reply.statusCode = 299;
        co_return HookResult::resolve(std::move(reply));
    }
};

}  // namespace

TEST_F(ApiClientTest, RequestHookMayWaitWithoutBlockingTheLoop)
{
    bool ready = false;
    ApiClient hooked({std::make_shared<WaitingHook>(&ready)}, optionsFor(server.origin()));
    // The flag is set after 60 ms, so the hook has to poll several times. If it blocked the loop,
    // this timer could not fire and the test would hang.
    QTimer::singleShot(60, [&] { ready = true; });
    auto reply = run(hooked, hooked.newRequest("GET", u"/x"_s));
    ASSERT_TRUE(reply);
    ASSERT_EQ(server.seen.size(), 1);
    // The header was added after the wait, so finding it on the server shows that sending waits
    // for the hook to finish.
    EXPECT_EQ(server.seen.first().header("Authorization"), QByteArray("Bearer t"));
}

TEST_F(ApiClientTest, HooksMayEndTheChain)
{
    QStringList log;
    ApiClient stopping(
        {std::make_shared<EndingHook>(EndingHook::How::rejectRequest), std::make_shared<Recorder>(u"later"_s, &log)},
        optionsFor(server.origin()));
    auto stopped = run(stopping, stopping.newRequest("GET", u"/x"_s));
    ASSERT_FALSE(stopped);
    // The rejection reaches the caller as it was made. The hook's own onError would have turned it
    // into a 299 reply, so a rejected request does not pass through the error hooks.
    EXPECT_EQ(stopped.error().kind, HttpErrorKind::cancel);
    // The later recorder saw neither the request nor the error: rejecting ends the chain at once.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(server.seen.isEmpty());

    server.handler = [](const SeenRequest&) { return Answer::json("{}", 500); };
    ApiClient recovering(
        {std::make_shared<EndingHook>(EndingHook::How::resolveError), std::make_shared<Recorder>(u"later"_s, &log)},
        optionsFor(server.origin()));
    auto recovered = run(recovering, recovering.newRequest("GET", u"/x"_s));
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->statusCode, 299);
    // The request hooks ran in full, which gives the one entry. Resolving the error then ended the
    // chain, so the later hook saw neither the error nor the reply that replaced it.
    EXPECT_EQ(log, QStringList{u"later request "_s});
}

TEST(ApiClientLifetime, CallOutlivesTheClientHandle)
{
    TestHttpServer server;
    server.handler = [](const SeenRequest&) {
        Answer a = Answer::json(R"({"ok":1})");
        // The delay makes sure the reply is still outstanding when the client handle is gone.
        a.delayMs = 50;
        return a;
    };
    // The client is local to this lambda and is destroyed when the lambda returns, before the task
    // is awaited. The running call must therefore hold what it needs itself and must not refer
    // back to the handle.
    QCoro::Task<ApiResult<HttpReply>> task = [&] {
        ApiClient once({}, optionsFor(server.origin()));
        return once.fetch(once.newRequest("GET", u"/x"_s));
    }();
    auto reply = await(std::move(task));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->json, (ordered_json{{"ok", 1}}));
}

TEST(ApiSharedClients, MadeOnceFromConfigurationWithInstalledInterceptors)
{
    TestHttpServer server;
    // The configuration has to be in place before the shared client is made, since the client
    // takes its base address from it.
    setAppConfig(AppConfig(ordered_json{{"serviceBaseUrl", server.origin().toStdString()}}));
    QStringList log;
    // A function is installed rather than a finished list, so the interceptors can be made when
    // the client needs them. It refers to the local log and must be replaced before this test
    // ends.
    ApiClient::installInterceptors(ApiClient::Shared::instance,
                                   [&] { return InterceptorList{std::make_shared<Recorder>(u"auth"_s, &log)}; });
    ApiClient::installInterceptors(ApiClient::Shared::auth, {});
    // Drops shared clients that earlier tests in the same process may have made; otherwise
    // instance() could return one with an old address.
    ApiClient::resetSharedClients();

    ApiClient& a = ApiClient::instance();
    EXPECT_EQ(&a, &ApiClient::instance());
    EXPECT_EQ(a.options().baseUrl, server.origin());
    // The configuration gives only the base address, so the two time-outs and the redirect limit
    // are the defaults.
    EXPECT_EQ(a.options().connectTimeout, 5s);
    EXPECT_EQ(a.options().receiveTimeout, 3s);
    EXPECT_EQ(a.options().maxRedirects, 5);
    // The default hook and the recorder make two. The auth client was given none and has just the
    // default hook.
    EXPECT_EQ(a.interceptors().size(), 2u);
    EXPECT_EQ(authApiClient().interceptors().size(), 1u);
    EXPECT_NE(&authApiClient(), &a);

    ASSERT_TRUE(run(a, a.newRequest("GET", u"/x"_s)));
    EXPECT_EQ(log, (QStringList{u"auth request "_s, u"auth reply 200"_s}));

    ApiClient::installInterceptors(ApiClient::Shared::instance, {});
    // Installing an empty factory takes effect without a reset: the next instance() has only the
    // default hook left. It is also the same object as before, so references to it stay usable.
    EXPECT_EQ(ApiClient::instance().interceptors().size(), 1u);
    EXPECT_EQ(&ApiClient::instance(), &a);
    // The configuration and the shared clients belong to the whole process. Putting them back
    // keeps later tests from calling a server that no longer exists.
    setAppConfig(AppConfig());
    ApiClient::resetSharedClients();
}
