// The typed endpoint call: request made from an EndpointCall, record bodies written and
// replies read through the serializer registry, and the failures that belong to them.
#include "api/ApiClient.h"
#include "api/records/Records.h"

#include "TestHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::Literals::StringLiterals;
using nlohmann::ordered_json;

namespace {

// The server is declared before the client, so it already exists when the constructor asks for its
// origin, and it is destroyed after the client. Each test gets its own pair, so no request seen by
// one test can show up in another.
class ApiCallTest : public ::testing::Test {
protected:
    ApiCallTest()
    {
        ApiBaseOptions options;
        options.baseUrl = server.origin();
        // Replaces the client built by the member initialiser with one that knows the server's
        // address. The empty list means no interceptors are added by the test.
        client = ApiClient({}, options);
    }

    TestHttpServer server;
    ApiClient client{{}, ApiBaseOptions{}};
};

// Counts the hooks a failure passes.
class ErrorCounter : public Interceptor {
public:
    int errors = 0;
    int replies = 0;
    // Both hooks return next(), so counting leaves the outcome of the call unchanged.
    QCoro::Task<HookResult> onResponse(HttpReply&) override
    {
        ++replies;
        co_return HookResult::next();
    }
    QCoro::Task<HookResult> onError(HttpClientError&) override
    {
        ++errors;
        co_return HookResult::next();
    }
};

}  // namespace

TEST(ApiCallPath, FillsDecimalIds)
{
    EXPECT_EQ(fillPath(u"/api/v1/password_items/{item_id}/detail"_s, u"item_id", 42),
              u"/api/v1/password_items/42/detail"_s);
    EXPECT_EQ(fillPath(u"/api/v1/vault/{vault_id}/login/init"_s, u"vault_id", 7), u"/api/v1/vault/7/login/init"_s);
    // A name that does not occur in the template is no error: the path comes back unchanged, with
    // {item_id} still in it.
    EXPECT_EQ(fillPath(u"/api/v1/password_items/{item_id}/logs"_s, u"vault_id", 7),
              u"/api/v1/password_items/{item_id}/logs"_s);
}

TEST_F(ApiCallTest, ReadsTheReplyRecordAndSendsTheSessionHeader)
{
    server.handler = [](const SeenRequest&) {
        return Answer::json(R"({"code":0,"message":"ok","data":[{"id":3,"name":"工作","color":"#ff0000","extra":1}]})");
    };
    // The null session id is passed on purpose: the header must still go out, with an empty value.
    auto reply = await(client.call<TagListOut>(
        EndpointCall::make("GET", u"/api/v1/tags/list"_s).withVaultSession(QString()).withBearer()));
    ASSERT_TRUE(reply) << reply.error().text().toStdString();
    ASSERT_TRUE(reply->data);
    EXPECT_EQ(reply->data->code(), 0);
    ASSERT_TRUE(reply->data->data());
    ASSERT_EQ(reply->data->data()->size(), 1);
    EXPECT_EQ(reply->data->data()->at(0).name(), u"工作"_s);
    EXPECT_EQ(reply->statusCode, 200);
    // withBearer() leaves a list with one scheme under "secure", which interceptors and callers
    // can read. The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(reply->extra["secure"], (ordered_json::array({{{"type", "oauth2"}, {"name", "OAuth2PasswordBearer"}}})));

    ASSERT_EQ(server.seen.size(), 1);
    EXPECT_EQ(server.seen.first().method, QByteArray("GET"));
    // header() tells two cases apart: an empty byte array means the header was sent without a
    // value, std::nullopt means it was not sent. The session header is the first case,
    // Content-Type on this bodiless GET the second.
    EXPECT_EQ(server.seen.first().header("Vault-Session-Id"), QByteArray());
    EXPECT_EQ(server.seen.first().header("Content-Type"), std::nullopt);
    EXPECT_TRUE(server.seen.first().body.isEmpty());
}

TEST_F(ApiCallTest, WritesTheBodyRecordAsJson)
{
    server.handler = [](const SeenRequest&) { return Answer::json(R"({"code":0,"message":"","data":true})", 201); };
    const auto body =
        PasswordItemFavoriteIn::fromUpdates([](PasswordItemFavoriteInBuilder& b) { b.setFavorite(true); });
    // The Authorization value comes from withHeader(). Adding withBearer() after it must leave
    // that value as it is, which the header check at the end of the test confirms.
    auto reply = await(client.call<BaseResponse>(
        EndpointCall::make("POST", fillPath(u"/api/v1/password_items/{item_id}/archive"_s, u"item_id", 42))
            .withVaultSession(u"vs-1"_s)
            .withHeader(u"Authorization"_s, u"Bearer t-1"_s)
            .withBearer()
            .withContentType(u"application/json"_s),
        body));
    ASSERT_TRUE(reply) << reply.error().text().toStdString();
    ASSERT_TRUE(reply->data);
    EXPECT_TRUE(reply->data->data());
    EXPECT_EQ(reply->statusCode, 201);

    ASSERT_EQ(server.seen.size(), 1);
    const SeenRequest& seen = server.seen.first();
    EXPECT_EQ(seen.path, u"/api/v1/password_items/42/archive"_s);
    // The exact bytes are compared, so a change in spacing or an additional key written by the
    // serializer fails here.
    EXPECT_EQ(seen.body, QByteArray(R"({"favorite":true})"));
    EXPECT_EQ(seen.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(seen.header("Vault-Session-Id"), QByteArray("vs-1"));
    EXPECT_EQ(seen.header("Authorization"), QByteArray("Bearer t-1"));
}

TEST_F(ApiCallTest, SignInFormAndUnmarkedCall)
{
    server.handler = [](const SeenRequest&) {
        return Answer::json(R"({"code":0,"message":"","data":{"access_token":"a+b/c=","token_type":"bearer"}})");
    };
    // The values hold characters that a form must escape. A bare "+" would be read back as a
    // space, so "k1+/=.x" has to become "k1%2B%2F%3D.x", while the real space in the last value
    // becomes "+" after the UTF-8 bytes of the two Chinese characters.
    auto reply = await(client.callWithForm<LoginResponse>(
        EndpointCall::make("POST", u"/api/v1/user/login"_s).withContentType(u"application/x-www-form-urlencoded"_s),
        {{u"grant_type"_s, u"password"_s},
         {u"username"_s, u"k1+/=.x"_s},
         {u"password"_s, u"p/w=="_s},
         {u"client_id"_s, u"id"_s},
         {u"client_secret"_s, u"电脑 1"_s}}));
    ASSERT_TRUE(reply) << reply.error().text().toStdString();
    ASSERT_TRUE(reply->data && reply->data->data());
    EXPECT_EQ(reply->data->data()->accessToken(), u"a+b/c="_s);
    // Without withBearer() the "secure" entry is an empty array, not a missing key, so code that
    // reads it needs no separate case.
    EXPECT_EQ(reply->extra["secure"], ordered_json::array());

    ASSERT_EQ(server.seen.size(), 1);
    EXPECT_EQ(server.seen.first().body,
              QByteArray("grant_type=password&username=k1%2B%2F%3D.x&password=p%2Fw%3D%3D&client_id=id"
                         "&client_secret=%E7%94%B5%E8%84%91+1"));
    // Leaving out withVaultSession() omits the header altogether, unlike passing an empty id to
    // it.
    EXPECT_EQ(server.seen.first().header("Vault-Session-Id"), std::nullopt);
}

TEST_F(ApiCallTest, EmptyBodyGivesAbsentData)
{
    for (int status : {200, 204}) {
        // The handler holds status by reference. That works because await() finishes the call
        // before the loop moves on to the next value.
        server.handler = [&](const SeenRequest&) { return Answer{status, {}, {}, 0}; };
        auto reply = await(client.call<BaseResponse>(EndpointCall::make("GET", u"/api/v1/x"_s)));
        ASSERT_TRUE(reply) << status;
        // A body of zero bytes counts as success without a record, for 200 as well as 204. Callers
        // therefore have to test data before using it.
        EXPECT_FALSE(reply->data.has_value());
        EXPECT_EQ(reply->statusCode, status);
    }
}

TEST_F(ApiCallTest, ReplyThatCannotBeReadIsUnknownWithTheResponse)
{
    // The test keeps its own shared pointer so that it can read the counts after handing the hook
    // to the client.
    auto counter = std::make_shared<ErrorCounter>();
    ApiBaseOptions options;
    options.baseUrl = server.origin();
    ApiClient hooked({counter}, options);

    // The second tag lacks its required id; "code" has the wrong JSON kind. Each also as a
    // reply large enough to be read on a worker.
    QList<QByteArray> bodies{
        QByteArray(R"({"code":0,"message":"","data":[{"id":1,"name":"a","color":"c"},{"name":"b","color":"c"}]})"),
        QByteArray(R"({"code":"0","message":""})")};
    // The length is taken before the loop because the loop appends to the same list; reading
    // size() each time would never end. Two bodies become four. Trailing spaces are legal JSON
    // whitespace, so the padded copies fail for the same reason as the short ones.
    for (qsizetype i = 0, n = bodies.size(); i < n; ++i)
        bodies.append(bodies[i] + QByteArray(kWorkerReadBytes, ' '));
    for (const QByteArray& body : bodies) {
        server.handler = [&](const SeenRequest&) { return Answer::json(body); };
        auto reply = await(hooked.call<TagListOut>(EndpointCall::make("GET", u"/api/v1/tags/list"_s)));
        ASSERT_FALSE(reply);
        const HttpClientError& e = reply.error();
        // The HTTP exchange itself went well, so this is not badResponse. The error still carries
        // the reply, with its status and raw bytes, for whoever has to find the cause.
        EXPECT_EQ(e.kind, HttpErrorKind::unknown);
        ASSERT_TRUE(e.response);
        EXPECT_EQ(e.response->statusCode, 200);
        EXPECT_EQ(e.response->body, body);
        // The message names the record the caller asked for, even where the fault lies in one tag
        // inside its list.
        EXPECT_TRUE(e.error.contains(u"Deserializing to 'TagListOut' failed due to: "_s)) << e.error.toStdString();
        EXPECT_FALSE(e.stackTrace.isEmpty());
    }
    // The reply hooks ran; no error hook did.
    EXPECT_EQ(counter->replies, 4);
    // Four bodies give four replies. The record is read after the interceptor chain has finished,
    // so a failure at that point goes straight to the caller.
    EXPECT_EQ(counter->errors, 0);
}

TEST_F(ApiCallTest, RecordThatCannotBeWrittenSendsNothing)
{
    auto counter = std::make_shared<ErrorCounter>();
    ApiBaseOptions options;
    options.baseUrl = server.origin();
    ApiClient hooked({counter}, options);

    // Date-times must be in UTC to be written.
    const auto local = HuaweiPresignResponse::fromUpdates([](HuaweiPresignResponseBuilder& b) {
        // A local date-time can be stored in the record without complaint; the failure comes only
        // when the record is written as JSON.
        b.setPreSignNo(u"n"_s).setWithholdStatus(u"s"_s).setCreatedAt(DateTime::local(2024, 3, 5, 1, 2, 3));
    });
    auto reply = await(hooked.call<BaseResponse>(
        EndpointCall::make("POST", u"/api/v1/bad"_s).withContentType(u"application/json"_s), local));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::unknown);
    EXPECT_TRUE(reply.error().error.contains(u"Must be in utc for serialization."_s))
        << reply.error().error.toStdString();
    // No reply exists because the body is written before anything is sent. This sets the case
    // apart from an unreadable reply, which has the same kind but carries a response.
    EXPECT_FALSE(reply.error().response);
    // The request as it would have gone out.
    EXPECT_EQ(reply.error().request.path, u"/api/v1/bad"_s);
    // The call itself named only a path, so the base address must have been filled in from the
    // client's options before the failure was reported.
    EXPECT_EQ(reply.error().request.baseUrl, server.origin());
    EXPECT_EQ(counter->errors, 0);

    // Nothing reached the server: the next call is the first it sees.
    server.handler = [](const SeenRequest&) { return Answer::json(R"({"code":0,"message":""})"); };
    ASSERT_TRUE(await(hooked.call<BaseResponse>(EndpointCall::make("GET", u"/api/v1/good"_s))));
    ASSERT_EQ(server.seen.size(), 1);
    EXPECT_EQ(server.seen.first().path, u"/api/v1/good"_s);
}

TEST_F(ApiCallTest, RefusedStatusKeepsTheUndecodedBody)
{
    server.handler = [](const SeenRequest&) {
        return Answer::json(R"({"detail":[{"loc":["body",0],"msg":"m","type":"t"}]})", 422);
    };
    auto reply = await(client.call<BaseResponse>(EndpointCall::make("GET", u"/api/v1/x"_s)));
    ASSERT_FALSE(reply);
    // The status decides before the record type comes into play: a 422 is badResponse, and its
    // body is not read as a BaseResponse. It is still parsed as plain JSON, so callers can get at
    // "detail".
    EXPECT_EQ(reply.error().kind, HttpErrorKind::badResponse);
    EXPECT_EQ(reply.error().statusCode(), 422);
    ASSERT_TRUE(reply.error().response->json);
    EXPECT_TRUE(reply.error().response->json->contains("detail"));
}
