// The real client, interceptors and endpoint calls against a service that cannot be trusted:
// replies nested far too deep, too large, never ending, dripping, or carrying a message the
// size of a book. Each must end as a bad response (or a time-out), never as a crash, a hang
// or the whole body in memory.
#include "api/ApiClient.h"
#include "api/BoundedJson.h"
#include "api/LoggingInterceptor.h"
#include "api/PasswordItemsApi.h"
#include "api/TagsApi.h"
#include "api/UserApi.h"
#include "api/VaultApi.h"

#include "TestHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using nlohmann::ordered_json;

namespace {

// The client as the program makes it: the logging interceptor in the chain.
ApiClient loggingClient(const QString& origin, ApiBaseOptions options = {})
{
    options.baseUrl = origin;
    return ApiClient({std::make_shared<LoggingInterceptor>()}, options);
}

template <class R>
std::string describe(const ApiResult<R>& reply)
{
    return reply ? std::string("succeeded") : reply.error().text().toStdString();
}

// An envelope with `padding` bytes of white space after it: valid JSON of any size.
QByteArray paddedEnvelope(qint64 padding)
{
    return R"({"code":0,"message":"ok","data":[]})" + QByteArray(padding, ' ');
}

// Remembers the size cap and total deadline of each request it sees.
class Limits : public Interceptor {
public:
    QCoro::Task<HookResult> onRequest(HttpRequest& request) override
    {
        maxReplyBytes = request.maxReplyBytes;
        totalTimeout = request.totalTimeout;
        co_return HookResult::next();
    }
    qint64 maxReplyBytes = -1;
    std::chrono::milliseconds totalTimeout{-1};
};

}  // namespace

TEST(BoundedJson, DepthIsCountedOutsideStringsOnly)
{
    struct Case {
        QByteArray text;
        int depth;
    } cases[] = {
        {"1", 0},
        {"[]", 1},
        {R"({"a":[{"b":[]}]})", 4},
        {R"(["[[[[", "\"[[["])", 1},
        {R"(["\\", "[[", [[]]])", 3},
        {R"(["\\\"[[", ["\\\\"]])", 2},
        {R"(["\\\\\\", [[)", 3},
        {"]]]][", 1},
        {nestedArrays(64), 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonNestingDepth(c.text), c.depth) << c.text.constData();
    // Counting stops just past the limit, however deep the text goes.
    EXPECT_EQ(jsonNestingDepth(nestedArrays(100000)), kMaxJsonDepth + 1);

    EXPECT_TRUE(parseBoundedJson(nestedArrays(64)).value);
    EXPECT_EQ(parseBoundedJson(nestedArrays(65)).failure, JsonReadFailure::tooDeep);
    EXPECT_EQ(parseBoundedJson("[1,").failure, JsonReadFailure::notJson);
}

// Large replies are parsed in pieces on several cores; whatever the text, the result must be
// that of one plain parse: the same tree, or a failure where that parse fails.
TEST(BoundedJson, ALargeReplyParsesAsOnePlainParseWould)
{
    // About 2 MiB: an envelope whose "data" is a list of items, strings holding brackets,
    // commas and escapes, and a smaller list beside it.
    QByteArray items;
    for (int i = 0; i < 12000; ++i) {
        if (i > 0)
            items += i % 3 == 0 ? ",\n  " : ",";
        items += R"({"id":)" + QByteArray::number(i) + R"(,"name":"a, [b] {c} \"d\" \\ )" + QByteArray::number(i)
                 + R"(","fields":[{"v":"x"},{"v":[1,2,{"w":"]"}]}],"n":null,"f":1.5e3})";
    }
    const QByteArray body = R"({"code":0,"message":"ok","tags":[1,2,3],"data":[ )" + items + " ]}";
    ASSERT_GE(body.size(), 1 << 20);

    struct Case {
        const char* what;
        QByteArray text;
        bool split = false;  // read in pieces rather than by the plain parse
    } cases[] = {
        {"the list", body, true},
        {"white space around", "\n\t " + body + " \r\n", true},
        {"two lists", QByteArray(body).replace(R"("tags":[1,2,3])", R"("tags":[)" + items + "]"), true},
        {"an element cut short", QByteArray(body).replace(R"({"id":17,)", R"({"id":17)")},
        {"an empty element", QByteArray(body).replace(R"(},{"id":17,)", R"(},,{"id":17,)")},
        {"a comma before the end", QByteArray(body).replace(" ]}", ", ]}")},
        {"a comma at the start", QByteArray(body).replace("[ {", "[ ,{")},
        {"a bracket of the wrong kind", QByteArray(body).replace(R"("n":null,"f":1.5e3})", R"("n":null,"f":1.5e3])")},
        {"text after the end", body + "x"},
        {"a second value after the end", body + "{}"},
        {"the key named twice", QByteArray(body).replace(" ]}", R"( ],"data":[1]})")},
        {"the list named twice, the long one last", QByteArray(R"({"data":[1],)") + body.mid(1)},
        {"an unclosed string", QByteArray(body).replace(R"("v":"x")", R"("v":"x)")},
        {"not an object", "[" + items + "]"},
        {"the object not closed", body.chopped(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ordered_json plain = ordered_json::parse(c.text.begin(), c.text.end(), nullptr, false);
        const BoundedJson read = parseBoundedJson(c.text);
        EXPECT_EQ(parseSplitAtLargestArray(c.text).has_value(), c.split);
        if (plain.is_discarded()) {
            // (An unclosed string can also make the rest of the text count as too deep.)
            EXPECT_FALSE(read.value);
            EXPECT_TRUE(read.failure);
        } else {
            ASSERT_TRUE(read.value);
            EXPECT_FALSE(read.failure);
            EXPECT_EQ(*read.value, plain);
            // The members keep their order.
            EXPECT_EQ(read.value->dump(), plain.dump());
        }
    }
}

TEST(HostileReplies, DeepNestingIsABadResponseNotACrash)
{
    TestHttpServer server;
    server.handler = [](const SeenRequest& seen) {
        return Answer::json(nestedArrays(seen.path == "/deep"_L1 ? 60000 : 64));
    };
    const ApiClient client = loggingClient(server.origin());

    auto deep = await(client.fetch(client.newRequest("GET", u"/deep"_s)));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().kind, HttpErrorKind::badResponse);
    EXPECT_EQ(deep.error().message, u"服务器响应嵌套过深（超过 64 层）"_s);
    ASSERT_TRUE(deep.error().response);
    EXPECT_FALSE(deep.error().response->json);

    // The same through an endpoint call: a failure, no crash.
    auto tags = await(client.tagsApi().getTagList(u"s"_s));
    ASSERT_FALSE(tags);

    EXPECT_TRUE(await(client.fetch(client.newRequest("GET", u"/at-the-limit"_s))));
}

TEST(HostileReplies, ReplySizeIsCappedByTheKindOfCall)
{
    TestHttpServer server;
    const qint64 fiveMiB = qint64(5) << 20;
    server.handler = [&](const SeenRequest&) { return Answer::json(paddedEnvelope(fiveMiB)); };
    const ApiClient client = loggingClient(server.origin());

    // An account, vault or tag reply over 4 MiB is refused from its announced length...
    auto tags = await(client.tagsApi().getTagList(u"s"_s));
    ASSERT_FALSE(tags);
    EXPECT_EQ(tags.error().kind, HttpErrorKind::badResponse);
    EXPECT_EQ(tags.error().message, u"服务器响应过大（超过 4 MiB）"_s);
    auto vaults = await(client.vaultApi().getVaultList());
    ASSERT_FALSE(vaults);
    EXPECT_EQ(vaults.error().kind, HttpErrorKind::badResponse);

    // ...while the item list, which carries whole vaults, takes it.
    auto items = await(client.passwordItemsApi().getPasswordItemList(u"s"_s));
    ASSERT_TRUE(items) << describe(items);
    EXPECT_EQ(items->data->code(), 0);

    // A large reply is read into records off the event loop; one that does not read fails
    // as a small one does, with the parsed reply kept on the error.
    server.handler = [&](const SeenRequest&) {
        return Answer::json(R"({"code":"zero","message":"ok","data":[]})" + QByteArray(qint64(2) << 20, ' '));
    };
    auto unreadable = await(client.passwordItemsApi().getPasswordItemList(u"s"_s));
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().kind, HttpErrorKind::unknown);
    EXPECT_TRUE(unreadable.error().message.startsWith(u"响应数据解析失败: "_s))
        << unreadable.error().message.toStdString();
    ASSERT_TRUE(unreadable.error().response);
    ASSERT_TRUE(unreadable.error().response->json);
    EXPECT_EQ(unreadable.error().response->json->value("code", std::string()), "zero");
}

TEST(HostileReplies, EachCallKindCarriesItsCapAndDeadline)
{
    TestHttpServer server;
    server.handler = [](const SeenRequest&) { return Answer::json(R"({"code":0,"message":"","data":[]})"); };
    auto limits = std::make_shared<Limits>();
    const ApiClient client({limits}, optionsFor(server.origin()));

    await(client.tagsApi().getTagList(u"s"_s));
    EXPECT_EQ(limits->maxReplyBytes, qint64(4) << 20);
    EXPECT_EQ(limits->totalTimeout, 60s);

    await(client.passwordItemsApi().getPasswordItemList(u"s"_s));
    EXPECT_EQ(limits->maxReplyBytes, qint64(512) << 20);
    EXPECT_EQ(limits->totalTimeout, 10min);

    await(client.passwordItemsApi().getPasswordItemDetail(7, u"s"_s));
    EXPECT_EQ(limits->maxReplyBytes, qint64(512) << 20);
    EXPECT_EQ(limits->totalTimeout, 60s);
}

TEST(HostileReplies, BodiesThatNeverEndStopAtTheCap)
{
    for (const auto mode : {HostileServer::Mode::endlessChunked, HostileServer::Mode::hugeLength}) {
        HostileServer server(mode);
        auto options = optionsFor(server.origin());
        options.maxReplyBytes = qint64(1) << 20;
        const ApiClient client = loggingClient(server.origin(), options);
        auto reply = await(client.fetch(client.newRequest("GET", u"/x"_s)));
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().kind, HttpErrorKind::badResponse) << describe(reply);
        EXPECT_EQ(reply.error().message, u"服务器响应过大（超过 1 MiB）"_s);
        // Reading stopped near the cap, nowhere near the gigabyte on offer.
        EXPECT_LT(server.bytesSent, qint64(16) << 20);
    }
}

TEST(HostileReplies, ADrippingBodyEndsAtTheTotalDeadline)
{
    HostileServer server(HostileServer::Mode::drip, 10);
    auto options = optionsFor(server.origin());
    options.receiveTimeout = 5s;
    options.totalTimeout = 300ms;
    ApiClient client({}, options);
    auto reply = await(client.fetch(client.newRequest("GET", u"/x"_s)));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpErrorKind::receiveTimeout);
    EXPECT_EQ(reply.error().message, u"服务器响应时间过长（超过 300 毫秒）"_s);
    EXPECT_GT(server.bytesSent, 0);
}

TEST(HostileReplies, ServiceMessagesAreCutBeforeAnyoneSeesThem)
{
    TestHttpServer server;
    const std::string huge(300000, 'x');
    server.handler = [&](const SeenRequest& seen) {
        if (seen.path.endsWith("/detail"_L1))
            return Answer::json(
                QByteArray::fromStdString(
                    ordered_json{{"detail", ordered_json::array({{{"msg", huge}, {"loc", {"body"}}}})}}.dump()),
                422);
        return Answer::json(
            QByteArray::fromStdString(ordered_json{{"code", 1}, {"message", "错误" + huge}, {"data", false}}.dump()));
    };
    LogCapture log;
    const ApiClient client = loggingClient(server.origin());

    auto reply = await(client.passwordItemsApi().deletePasswordItem(3, u"s"_s));
    ASSERT_TRUE(reply) << describe(reply);
    const QString message = reply->data->message();
    EXPECT_EQ(message.size(), kMaxServiceMessageLength + 1);
    EXPECT_TRUE(message.startsWith(u"错误xx"_s));
    EXPECT_TRUE(message.endsWith(QChar(0x2026)));

    auto refused = await(client.passwordItemsApi().getPasswordItemDetail(3, u"s"_s));
    ASSERT_FALSE(refused);
    ASSERT_TRUE(refused.error().response && refused.error().response->json);
    const auto& detail = (*refused.error().response->json)["detail"][0]["msg"];
    EXPECT_EQ(QString::fromStdString(detail.get<std::string>()).size(), kMaxServiceMessageLength + 1);
    for (const QString& line : log.lines())
        EXPECT_LT(line.size(), 1000) << line.left(80).toStdString();
}

TEST(HostileReplies, CutNeverSplitsASurrogatePair)
{
    const QString face = QString::fromUcs4(U"\U0001F600");
    const QString text = QString(kMaxServiceMessageLength - 1, u'a') + face + u"tail"_s;
    const QString cut = cutServiceMessage(text);
    EXPECT_EQ(cut, QString(kMaxServiceMessageLength - 1, u'a') + QChar(0x2026));
    EXPECT_EQ(cutServiceMessage(u"短消息"_s), u"短消息"_s);
}
