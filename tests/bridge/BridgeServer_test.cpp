// The bridge's transport against a running server on a free port: origins allowed and
// refused, pairing answered, denied and left unanswered, the cross-origin answers, bodies
// that do not open, the size, time and connection limits, and one request per connection.

#include "BridgeFixture.h"

#include "core/state/AppContext.h"

#include <QTcpSocket>

namespace tamsora::test {
namespace {

// Drives a LocalBridgeServer over loopback sockets and checks what comes back on the wire, what is
// asked and what is stored. The fixture owns a fake store and a scripted asker that outlive each
// server, so calling startServer() again acts as a restart of the program with its stored pairings
// intact. Exchange sends raw bytes for tests of headers, limits and closing, while the client
// seals messages and opens replies. Tests of the origin check start unpaired; the later ones
// derive from a fixture that seeds a pairing first, so their requests get past that check without
// a prompt.
class BridgeServerTest : public ::testing::Test {
protected:
    void SetUp() override { startServer(); }
    void TearDown() override
    {
        // The server goes first, while the store, the asker and the log capture still exist; the
        // short wait then lets the event loop run whatever its destruction left queued.
        server.reset();
        QTest::qWait(20);
    }

    // Replaces a running server, so a test that seeds the store or changes a limit calls it again
    // afterwards. The ASSERTs inside end only this helper, not the calling test.
    void startServer(std::function<void(BridgeOptions&)> adjust = {})
    {
        // Destroyed before the next one is built, so two servers never work on the same store at
        // once.
        server.reset();
        BridgeOptions options = testBridgeOptions(store, asker);
        if (adjust)
            adjust(options);
        server = std::make_unique<LocalBridgeServer>(std::move(options));
        // The result holds the failure text; empty means the server started.
        const auto failure = await(server->startBridgeServer());
        ASSERT_FALSE(failure) << failure->toStdString();
        ASSERT_GT(server->port(), 0);
        // Built anew each time because the former client was made for a server that no longer
        // exists.
        client = std::make_unique<BridgeTestClient>(*server);
    }

    Json ping(const QByteArray& origin = kExtensionOrigin) { return client->request("ping", Json::object(), origin); }

    // Shared with each server through its options, and kept across restarts; this is what lets a
    // second server find the first one's entries.
    std::shared_ptr<fakes::FakeSecureStore> store = std::make_shared<fakes::FakeSecureStore>();
    std::shared_ptr<ScriptedAsker> asker = std::make_shared<ScriptedAsker>();
    std::unique_ptr<LocalBridgeServer> server;
    std::unique_ptr<BridgeTestClient> client;
    LogCapture log;
};

TEST_F(BridgeServerTest, OriginsThatAreNotLoopbackPagesOrExtensionsAreRefusedWithoutAsking)
{
    // Anyone asked would be let in, so an origin that slipped past the check would show up as a
    // reply other than 403 as well as an entry in `asked`.
    asker->autoAnswer = ConsentAnswer::allowed;
    const QByteArray refused[] = {"",
                                  "https://example.com",
                                  "http://127.0.0.2",
                                  "file://",
                                  "null",
                                  "http://localhost.example.com",
                                  "chrome-extension://x/path",
                                  "http://user@localhost",
                                  "javascript:alert(1)"};
    for (const QByteArray& origin : refused) {
        SCOPED_TRACE(origin.toStdString());
        Exchange exchange(server->port(), rawRequest("POST", origin, BridgeTestClient::seal(Json::object())));
        ASSERT_TRUE(exchange.waitClosed());
        EXPECT_EQ(exchange.status(), 403);
        EXPECT_EQ(exchange.body(), "Origin not allowed");
        // Without this header a browser keeps the reply from the page that sent the request.
        EXPECT_TRUE(exchange.header("Access-Control-Allow-Origin").isEmpty());
    }
    EXPECT_TRUE(asker->asked.isEmpty());
}

TEST_F(BridgeServerTest, ApprovedOriginIsAskedOnceStoredNormalisedAndKnownAfterARestart)
{
    asker->autoAnswer = ConsentAnswer::allowed;
    // The bridge does not answer "ping", so the unsupported-type error is the sign of success
    // here: the request passed the origin check and its body was opened. The two spellings differ
    // in case only and must share one prompt, recorded in lower case.
    EXPECT_EQ(errorOf(ping("http://LocalHost:8080")), QStringLiteral("不支持的消息类型"));
    EXPECT_EQ(errorOf(ping("http://localhost:8080")), QStringLiteral("不支持的消息类型"));
    EXPECT_EQ(asker->asked, QStringList{QStringLiteral("http://localhost:8080")});
    // The reply may arrive before the entry is written, so the test waits for the entry instead of
    // reading it straight away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->entry(kPairedOriginsKey).has_value(); }));
    EXPECT_EQ(*store->entry(kPairedOriginsKey), QStringLiteral("[\"http://localhost:8080\"]"));

    // A new run of the program reads the pairing back.
    startServer();
    EXPECT_EQ(errorOf(ping("http://localhost:8080")), QStringLiteral("不支持的消息类型"));
    // The asker is the same object as before the restart, so a count still at 1 means the second
    // run did not ask.
    EXPECT_EQ(asker->asked.size(), 1);
}

TEST_F(BridgeServerTest, OnlyTheUsersRefusalIsStoredATimeOutRefusesThatRequestAlone)
{
    const QByteArray denied = "moz-extension://denied";
    const QByteArray timedOut = "moz-extension://slow";
    // `denied` is the user's own decision and is remembered: the second round gets the same 403
    // from the stored answer, leaving the prompt count at 1.
    asker->autoAnswer = ConsentAnswer::denied;
    for (int i = 0; i < 2; ++i) {
        Exchange exchange(server->port(), rawRequest("OPTIONS", denied, {}));
        ASSERT_TRUE(exchange.waitClosed());
        EXPECT_EQ(exchange.status(), 403);
        EXPECT_EQ(exchange.body(), "Origin not paired");
    }
    EXPECT_EQ(asker->asked.count(QString::fromLatin1(denied)), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->entry(kDeniedOriginsKey).has_value(); }));
    EXPECT_EQ(*store->entry(kDeniedOriginsKey), QStringLiteral("[\"moz-extension://denied\"]"));

    // `refused` means nobody decided. It turns away the request at hand, and the next one from
    // that origin prompts again, giving a count of 2.
    asker->autoAnswer = ConsentAnswer::refused;
    for (int i = 0; i < 2; ++i) {
        Exchange exchange(server->port(), rawRequest("OPTIONS", timedOut, {}));
        ASSERT_TRUE(exchange.waitClosed());
        EXPECT_EQ(exchange.body(), "Origin not paired");
    }
    // Asked again: nothing was stored for it.
    EXPECT_EQ(asker->asked.count(QString::fromLatin1(timedOut)), 2);
    EXPECT_FALSE(server->pairing().deniedOrigins().contains(QString::fromLatin1(timedOut)));
}

TEST_F(BridgeServerTest, EachNewOriginHasItsOwnPromptAndAnswerAndAtMostThreeAreOpen)
{
    // No automatic answer is set, so each prompt stays open until answer() is called. Two of these
    // four requests share an origin and therefore a prompt, which makes three prompts for four
    // held connections.
    auto a1 = client->start(rawRequest("OPTIONS", "chrome-extension://aaa", {}));
    auto a2 = client->start(rawRequest("OPTIONS", "chrome-extension://aaa", {}));
    auto b = client->start(rawRequest("OPTIONS", "chrome-extension://bbb", {}));
    auto c = client->start(rawRequest("OPTIONS", "chrome-extension://ccc", {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asker->asked.size() == 3; }));
    // A fourth new origin while three prompts are open: refused without asking.
    auto d = client->start(rawRequest("OPTIONS", "chrome-extension://ddd", {}));
    ASSERT_TRUE(d->waitClosed());
    EXPECT_EQ(d->body(), "Origin not paired");
    EXPECT_EQ(asker->asked.size(), 3);
    // Turning away the fourth origin must leave the requests already waiting untouched.
    EXPECT_FALSE(a1->closed() || a2->closed() || b->closed() || c->closed());

    // Answered out of order on purpose: the decision on bbb must release b alone and leave a1
    // waiting.
    asker->answer(QStringLiteral("chrome-extension://bbb"), ConsentAnswer::denied);
    ASSERT_TRUE(b->waitClosed());
    EXPECT_EQ(b->status(), 403);
    EXPECT_FALSE(a1->closed());
    asker->answer(QStringLiteral("chrome-extension://aaa"), ConsentAnswer::allowed);
    ASSERT_TRUE(a1->waitClosed());
    ASSERT_TRUE(a2->waitClosed());
    // One answer releases both requests held for aaa. Each gets a full preflight reply with an
    // empty body; "Vary: Origin" keeps a cache from reusing it for another origin.
    for (Exchange* e : {a1.get(), a2.get()}) {
        EXPECT_EQ(e->status(), 200);
        EXPECT_EQ(e->header("Access-Control-Allow-Origin"), "chrome-extension://aaa");
        EXPECT_EQ(e->header("Vary"), "Origin");
        EXPECT_EQ(e->header("Access-Control-Allow-Methods"), "POST, OPTIONS");
        EXPECT_EQ(e->header("Access-Control-Allow-Headers"), "Content-Type, Authorization");
        EXPECT_TRUE(e->body().isEmpty());
    }
    asker->answer(QStringLiteral("chrome-extension://ccc"), ConsentAnswer::refused);
    ASSERT_TRUE(c->waitClosed());
    EXPECT_EQ(c->body(), "Origin not paired");
}

TEST_F(BridgeServerTest, FullOriginSetRefusesNewOriginsWithoutAsking)
{
    QStringList many;
    // Fills the stored set exactly to its limit with distinct origins, e0 upwards, written as the
    // elements of a JSON array.
    for (int i = 0; i < kMaxStoredOrigins; ++i)
        many << QStringLiteral("\"extension://e%1\"").arg(i);
    store->setEntry(kPairedOriginsKey, QLatin1Char('[') + many.join(QLatin1Char(',')) + QLatin1Char(']'));
    // The server started by SetUp() ran on an empty store; a new one is needed to load the seeded
    // set.
    startServer();
    asker->autoAnswer = ConsentAnswer::allowed;
    // An origin already in the full set still gets through; the limit turns away new ones only.
    EXPECT_EQ(errorOf(ping("extension://e5")), QStringLiteral("不支持的消息类型"));
    Exchange exchange(server->port(), rawRequest("OPTIONS", "extension://new", {}));
    ASSERT_TRUE(exchange.waitClosed());
    EXPECT_EQ(exchange.body(), "Origin not paired");
    EXPECT_TRUE(asker->asked.isEmpty());
}

TEST_F(BridgeServerTest, AStoredSetThatCouldNotBeReadIsMergedNeverWrittenOver)
{
    // Unreadable at start: the run pairs in memory and merges what is stored when it writes.
    store->setEntry(kPairedOriginsKey, QStringLiteral("[\"extension://old\"]"));
    // Reads fail only during the start. They work again before the pairing below, so the write it
    // causes can fetch the old entry and merge it.
    store->setFailReads(true);
    startServer();
    store->setFailReads(false);
    asker->autoAnswer = ConsentAnswer::allowed;
    ping("extension://new");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The whole text is compared, so the order of the two origins counts as well as their
        // presence.
        return store->entry(kPairedOriginsKey) == QStringLiteral("[\"extension://new\",\"extension://old\"]");
    }));

    // Still unreadable when a write is due: nothing is written.
    const int writes = store->writes();
    store->setFailReads(true);
    ping("extension://newer");
    EXPECT_EQ(store->writes(), writes);
    EXPECT_TRUE(log.contains(QStringLiteral("保存扩展配对记录失败: ")));
    store->setFailReads(false);

    // Not a JSON array: not written over either.
    store->setEntry(kDeniedOriginsKey, QStringLiteral("{broken"));
    // The denial still applies to the request at hand even though it cannot be added to the
    // unreadable entry.
    asker->autoAnswer = ConsentAnswer::denied;
    Exchange denied(server->port(), rawRequest("OPTIONS", "extension://nope", {}));
    ASSERT_TRUE(denied.waitClosed());
    EXPECT_EQ(denied.body(), "Origin not paired");
    EXPECT_EQ(*store->entry(kDeniedOriginsKey), QStringLiteral("{broken"));
}

// Starts with one origin already paired. Its tests set no automatic answer, so a request from an
// unpaired origin would wait on a prompt instead of reaching the code under test.
class PairedBridgeTest : public BridgeServerTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp(), which starts the server that reads this entry.
        store->setEntry(kPairedOriginsKey, QStringLiteral("[\"chrome-extension://abcdefghijklmnop\"]"));
        BridgeServerTest::SetUp();
    }
};

TEST_F(PairedBridgeTest, RepliesAreSealedJsonAndOtherMethodsGetTheOnlyPostError)
{
    Exchange get(server->port(), rawRequest("GET", kExtensionOrigin, {}));
    ASSERT_TRUE(get.waitClosed());
    // Errors past the origin check travel inside a sealed reply with status 200; the HTTP status
    // alone does not show them.
    EXPECT_EQ(get.status(), 200);
    EXPECT_EQ(get.header("Content-Type"), "application/json; charset=utf-8");
    const Json reply = BridgeTestClient::open(get);
    ASSERT_TRUE(reply.is_object()) << get.body().toStdString();
    EXPECT_EQ(errorOf(reply), QStringLiteral("只支持POST请求"));
    // A GET carries no message whose id could be echoed, so the field is present but empty.
    EXPECT_EQ(reply["id"], "");
    // Key order of the reply: id, type, data, timestamp.
    std::vector<std::string> keys;
    // This also depends on Json keeping insertion order: a sorted object would list data, id,
    // timestamp, type.
    for (const auto& [key, value] : reply.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "type", "data", "timestamp"}));
}

TEST_F(PairedBridgeTest, BodiesThatDoNotOpenAllGetTheSameAnswer)
{
    // A well-formed envelope, but sealed to the extension's public key, so the bridge's own key
    // cannot open it.
    const QByteArray wrongKey =
        sealEnvelope(QStringLiteral("{\"type\":\"ping\"}"), TestBridgeKeys::get().extensionPublic).toUtf8();
    // The bodies fail at different stages: no envelope at all, an envelope that does not decrypt,
    // and envelopes that open but hold a list or broken JSON. One shared answer keeps the sender
    // from learning which stage failed.
    const QByteArray bodies[] = {
        "",
        "{\"type\":\"vaultListRequest\"}",
        "not.an.envelope",
        "AAAA.BBBB",
        wrongKey,
        "\xff\xfe\xfd",
        BridgeTestClient::seal(Json::array()),
        sealEnvelope(QStringLiteral("[1,2]"), TestBridgeKeys::get().bridgePublic).toUtf8(),
        sealEnvelope(QStringLiteral("{not json"), TestBridgeKeys::get().bridgePublic).toUtf8(),
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.left(40).toStdString());
        Exchange exchange(server->port(), rawRequest("POST", kExtensionOrigin, body));
        ASSERT_TRUE(exchange.waitClosed());
        EXPECT_EQ(errorOf(BridgeTestClient::open(exchange)), QStringLiteral("处理请求失败: 无法读取请求"));
    }
}

TEST_F(PairedBridgeTest, MessageKindsAndValueTypes)
{
    struct Case {
        const char* what;
        Json message;
        QString error;
    };
    // The cases also pin the order of the checks. A list as `data` is reported even for the
    // unsupported "ping", so shapes are checked before the kind. Likewise the unknown token "t"
    // gives the incomplete-parameters error while a value is missing, and the invalid-token error
    // only once item_id and new_password are both there.
    const Case cases[] = {
        {"ping", {{"type", "ping"}}, QStringLiteral("不支持的消息类型")},
        {"a reply kind", {{"type", "vaultListResponse"}}, QStringLiteral("不支持的消息类型")},
        {"unknown type", {{"type", "steal"}}, QStringLiteral("不支持的消息类型")},
        {"no type", Json::object(), QStringLiteral("不支持的消息类型")},
        {"login without data", {{"type", "vaultLoginRequest"}}, QStringLiteral("登录参数不完整")},
        {"vault id as text",
         {{"type", "vaultLoginRequest"}, {"data", {{"vault_id", "1"}, {"master_password", "x"}}}},
         QStringLiteral("处理请求失败: 字段 vault_id 应为整数")},
        {"id as a number", {{"id", 5}, {"type", "ping"}}, QStringLiteral("处理请求失败: 字段 id 应为文本")},
        {"data as a list",
         {{"type", "ping"}, {"data", Json::array()}},
         QStringLiteral("处理请求失败: 字段 data 应为对象")},
        {"no window context",
         {{"type", "vaultLoginRequest"}, {"data", {{"vault_id", 1}, {"master_password", "x"}}}},
         QStringLiteral("无法获取应用上下文")},
        {"items without url",
         {{"type", "passwordItemsRequest"}, {"data", {{"token", "t"}}}},
         QStringLiteral("URL参数缺失")},
        {"items without token",
         {{"type", "passwordItemsRequest"}, {"data", {{"url", "https://a.com"}}}},
         QStringLiteral("Token参数缺失")},
        {"items with an unknown token",
         {{"type", "passwordItemsRequest"}, {"data", {{"url", "https://a.com"}, {"token", "t"}}}},
         QStringLiteral("Token无效或已过期")},
        {"create without token",
         {{"type", "createPasswordItemRequest"}, {"data", Json::object()}},
         QStringLiteral("Token参数缺失")},
        {"create missing a value",
         {{"type", "createPasswordItemRequest"}, {"data", {{"token", "t"}, {"item_name", "n"}}}},
         QStringLiteral("创建密码项目参数不完整")},
        {"update without token",
         {{"type", "updatePasswordItemRequest"}, {"data", Json::object()}},
         QStringLiteral("Token参数缺失")},
        {"update missing a value",
         {{"type", "updatePasswordItemRequest"}, {"data", {{"token", "t"}, {"item_id", 3}}}},
         QStringLiteral("更新密码项目参数不完整")},
        {"update with an unknown token",
         {{"type", "updatePasswordItemRequest"}, {"data", {{"token", "t"}, {"item_id", 3}, {"new_password", "p"}}}},
         QStringLiteral("Token无效或已过期")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(client->send(c.message)), c.error);
    }
    // Without a window context the vault list is empty, and carries the request's id.
    const Json list = client->request("vaultListRequest", Json::object());
    EXPECT_EQ(list["type"], "vaultListResponse");
    EXPECT_EQ(list["id"], "req-1");
    EXPECT_EQ(list["data"], Json({{"vaults", Json::array()}}));
}

TEST_F(PairedBridgeTest, OneRequestPerConnectionAPipelinedSecondGetsNoReply)
{
    const QByteArray one = rawRequest("POST", kExtensionOrigin, BridgeTestClient::seal({{"type", "ping"}}));
    // All three requests go out in one piece, so the second and third are already on their way
    // when the first is answered.
    Exchange exchange(server->port(), one + one + one);
    ASSERT_TRUE(exchange.waitClosed());
    EXPECT_EQ(exchange.responseCount(), 1);
    EXPECT_EQ(errorOf(BridgeTestClient::open(exchange)), QStringLiteral("不支持的消息类型"));
    EXPECT_EQ(exchange.header("Connection"), "close");
}

TEST_F(PairedBridgeTest, OversizedSlowAndSurplusConnectionsAreCutOff)
{
    // Limits small enough to reach quickly; the restart reads the seeded pairing again.
    startServer([](BridgeOptions& o) {
        o.maxBodyBytes = 4096;
        o.requestDeadlineMs = 300;
        o.maxConnections = 2;
    });
    // Announced too large: refused before the body arrives.
    Exchange announced(server->port(),
                       "POST / HTTP/1.1\r\nOrigin: " + kExtensionOrigin + "\r\nContent-Length: 5000\r\n\r\n");
    ASSERT_TRUE(announced.waitClosed());
    EXPECT_EQ(announced.status(), 413);
    // Sent too large in chunks without saying so.
    Exchange chunked(server->port(),
                     "POST / HTTP/1.1\r\nOrigin: " + kExtensionOrigin + "\r\nTransfer-Encoding: chunked\r\n\r\n");
    // Each chunk is hexadecimal 400, or 1024 bytes: four reach the limit of 4096 and the fifth
    // passes it. The waits let the server read in between and add up to about 60 ms, well short of
    // the 300 ms deadline, so the 413 comes from the size.
    for (int i = 0; i < 6 && !chunked.closed(); ++i) {
        chunked.write("400\r\n" + QByteArray(1024, 'a') + "\r\n");
        QTest::qWait(10);
    }
    ASSERT_TRUE(chunked.waitClosed());
    EXPECT_EQ(chunked.status(), 413);

    // A request that never completes is dropped without a reply.
    Exchange slow(server->port(),
                  "POST / HTTP/1.1\r\nOrigin: " + kExtensionOrigin + "\r\nContent-Length: 100\r\n\r\nabc");
    ASSERT_TRUE(slow.waitClosed());
    EXPECT_TRUE(slow.received().isEmpty());
    // Earlier connections must be gone first, or they would take up some of the two places counted
    // below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }));

    // Two idle connections fill the server; a third is closed at once.
    Exchange idle1(server->port(), {});
    Exchange idle2(server->port(), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 2; }));
    Exchange third(server->port(), {});
    ASSERT_TRUE(third.waitClosed(2000));
    EXPECT_TRUE(third.received().isEmpty());
}

TEST_F(PairedBridgeTest, TheDefaultLimitsAndASecondStart)
{
    // Default-constructed on purpose; the options the fixture uses are adjusted for tests.
    const BridgeOptions defaults;
    EXPECT_EQ(defaults.port, 63987);
    EXPECT_EQ(defaults.maxBodyBytes, 1024 * 1024);
    EXPECT_EQ(defaults.maxConnections, 32);
    EXPECT_EQ(defaults.requestDeadlineMs, 10000);

    const quint16 port = server->port();
    // Starting a running server is not a failure: it keeps its port and only logs a message.
    EXPECT_FALSE(await(server->startBridgeServer()));
    EXPECT_EQ(server->port(), port);
    EXPECT_TRUE(log.contains(QStringLiteral("HTTP服务器已在运行")));
    // A real 1 MiB body passes the default limit (and gets the unreadable-body answer).
    Exchange big(server->port(), rawRequest("POST", kExtensionOrigin, QByteArray(1024 * 1024, 'A')));
    ASSERT_TRUE(big.waitClosed());
    EXPECT_EQ(big.status(), 200);
    Exchange tooBig(server->port(), rawRequest("POST", kExtensionOrigin, QByteArray(1024 * 1024 + 1, 'A')));
    ASSERT_TRUE(tooBig.waitClosed());
    EXPECT_EQ(tooBig.status(), 413);

    server->stopBridgeServer();
    EXPECT_FALSE(server->isStarted());
    Exchange refused(port, rawRequest("GET", kExtensionOrigin, {}));
    // Either outcome is accepted, a connection that is never made or one that closes; what matters
    // is that no byte comes back.
    EXPECT_TRUE(!refused.connected() || refused.waitClosed());
    EXPECT_TRUE(refused.received().isEmpty());
}

}  // namespace
}  // namespace tamsora::test
