// The five requests through a running bridge, against the stand-in service: the vault list,
// vault logins (wrong, right, already open, another vault, two at once, the back-off, a
// service failure), the logins that fit a page, a new login, a changed password, and the
// life of the tokens (expiry on a fake clock, lock, another vault, a stop of the bridge).

#include "BridgeFixture.h"

#include "../core/VaultCoreFixture.h"
#include "ItemSamples.h"

#include "bridge/BridgeManager.h"
#include "core/otp/Totp.h"
#include "core/state/VaultLock.h"

namespace tamsora::test {
namespace {

// Master password of the vault that SetUp opens. Tests that lock this vault and open it again have
// to use the same text. It has no spaces at its ends, so the padded login in the first test
// differs from it by spaces alone.
const QString kMaster = QStringLiteral("bridge-master-Pw1");
// Valid base32, so a code can be computed from it; the page-login test sets it beside a TOTP field
// whose text is not base32.
constexpr char kTotpSecret[] = "JBFHX9CSUMMI2IFV";

// Gives each test an open vault, a running bridge whose browser origin is already paired, and a
// client that talks to it over a socket. A request is sealed by the client, crosses the loopback
// port and is answered by the bridge in this same process, so a test can compare the reply with
// the state behind it: the open vault, the held items, the tokens and the login delay. The vault
// must be open before the bridge starts, and the bridge must be gone before the base class takes
// the vault down.
class BridgeHandlerTest : public UnlockedVaultTest {
protected:
    void SetUp() override
    {
        UnlockedVaultTest::SetUp();
        // A fatal failure inside a helper leaves only that helper; the macro makes SetUp stop as
        // well, so that no bridge is started without a vault.
        ASSERT_NO_FATAL_FAILURE(openNewVault(QStringLiteral("主保险库"), kMaster));
        // Must name the same origin as kExtensionOrigin and be stored before the bridge starts.
        // The asker given to the bridge has no automatic answer, so a request that had to ask for
        // consent would wait until its exchange timed out.
        pairedStore->setEntry(kPairedOriginsKey, QStringLiteral("[\"chrome-extension://abcdefghijklmnop\"]"));
        startBridge();
    }
    void TearDown() override
    {
        // The options and the clock given to the manager capture this fixture, so the bridge is
        // stopped and the manager released while the fixture's members still exist. The installed
        // control is set by a free function and does not end with the fixture; it is cleared here
        // so that the next test starts without it.
        manager->stopBridge();
        installBridgeControl(nullptr);
        manager.reset();
        UnlockedVaultTest::TearDown();
    }

    // The bridge as the program installs it, with the test keys and a fake clock.
    void startBridge()
    {
        // Builds fresh options on each call, but around the one pairedStore, so the pairing is
        // still there when a test stops the bridge and starts it again.
        manager = std::make_shared<BridgeManager>([this](QString*) {
            BridgeOptions options = testBridgeOptions(pairedStore, std::make_shared<ScriptedAsker>());
            // Reads the member at each call instead of copying it, so adding to `now` moves the
            // bridge's time at once and no test has to sleep through a token's lifetime.
            options.clock = [this] { return now; };
            // First and longest wait after a wrong password, in milliseconds. They are kept small
            // because the back-off test goes through all the steps: 40, 80, 160, 160.
            options.loginDelays = {40, 160};
            return std::optional<BridgeOptions>(std::move(options));
        });
        installBridgeControl(manager);
        // An empty result means that the bridge started, hence ASSERT_FALSE.
        ASSERT_FALSE(await(manager->startBridge()));
        server = manager->server();
        ASSERT_TRUE(isBridgeServerRunning());
        client = std::make_unique<BridgeTestClient>(*server);
    }

    // Sends the password exactly as given and trims only the copy for remember(), so a test with
    // padded input sees the bridge's own trimming and not that of this helper.
    Json login(qint64 vaultId, const QString& password)
    {
        remember(password.trimmed());
        const Json reply =
            client->request("vaultLoginRequest", {{"vault_id", vaultId}, {"master_password", password.toStdString()}});
        // A refused login carries no token, and a reply that did not open is null, so the token is
        // read only when it is there.
        if (reply.is_object() && reply["data"].contains("token"))
            remember(QString::fromStdString(reply["data"]["token"].get<std::string>()));
        return reply;
    }
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. After
    // a refused login the test goes on with an empty token, and the dumped reply shows why.
    QString tokenFrom(const Json& reply)
    {
        EXPECT_EQ(reply["data"].value("success", false), true) << reply.dump();
        return QString::fromStdString(reply["data"].value("token", ""));
    }
    // Without a name the key is left out altogether, which is a different request from one with an
    // empty or null find_name.
    Json findItems(const QString& token, const std::string& url, std::optional<std::string> name = std::nullopt)
    {
        Json data = {{"url", url}, {"token", token.toStdString()}};
        if (name)
            data["find_name"] = *name;
        return client->request("passwordItemsRequest", data);
    }
    // Keeps the order of the reply, so comparing the result with a list checks the order of the
    // items too.
    static QStringList namesOf(const Json& reply)
    {
        QStringList names;
        for (const Json& item : reply["data"]["items"])
            names << QString::fromStdString(item["name"].get<std::string>());
        return names;
    }

    // Makes a field as it is stored: the value is sealed with the open vault's key when `seal` is
    // set, and isEncrypted always agrees with that. The name is the type in lower case, so a
    // "PASSWORD" field is called "password", which is the name the decryption log line is checked
    // for.
    FieldRecord field(const char* type, const QString& value, bool seal, qint64 order)
    {
        FieldRecord f;
        f.vaultId = vault.id;
        f.fieldName = QString::fromUtf8(type).toLower();
        f.fieldType = QString::fromUtf8(type);
        f.fieldValue = seal ? await(key->encryptText(value)) : value;
        f.isEncrypted = seal ? 1 : 0;
        f.sortOrder = order;
        return f;
    }
    qint64 addItem(const QString& name, QList<FieldRecord> fields, qint64 archived = 0)
    {
        ItemRecord item = sampleLogin(vault.id, name, std::move(fields));
        item.archived = archived;
        return createOnService(*items, item);
    }
    // The usual login: only the password is sealed, while user name and URL stay readable. A
    // sealed URL needs its own fields through addItem, as in the page-login test.
    qint64 addLogin(const QString& name, const QString& url, const QString& password = QStringLiteral("s3cret-pw"))
    {
        remember(password);
        return addItem(name, {field("USERNAME", QStringLiteral("alice"), false, 1),
                              field("PASSWORD", password, true, 2), field("URL", url, false, 3)});
    }

    // Owned by the fixture as well as by the bridge options, so the stored pairing outlives a
    // single run of the bridge.
    std::shared_ptr<fakes::FakeSecureStore> pairedStore = std::make_shared<fakes::FakeSecureStore>();
    // The bridge's time in milliseconds. It begins at the real time but stands still until a test
    // adds to it.
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::shared_ptr<BridgeManager> manager;
    // Not owned: it points into the manager and is valid only while the manager lives. The client
    // holds a reference to the same object.
    LocalBridgeServer* server = nullptr;
    std::unique_ptr<BridgeTestClient> client;
};

// One locked vault is taken through the whole way in: listed without a token, refused for an
// unknown id, refused four times for a wrong password, then opened.
TEST_F(BridgeHandlerTest, VaultListAndLoginsWithTheBackOffAfterAWrongPassword)
{
    addLogin(QStringLiteral("Example"), QStringLiteral("https://example.com"));
    // SetUp leaves the vault open, and a login to an open vault only checks the password. Locking
    // it first makes the later login really open it.
    lockVault(&app->context);
    ASSERT_FALSE(OpenVault::isOpen());

    const Json list = client->request("vaultListRequest", Json::object());
    EXPECT_EQ(list["data"]["vaults"],
              Json::array({{{"id", vault.id}, {"name", "主保险库"}, {"icon", vault.icon.toStdString()}}}));
    // An unknown vault gives an error reply, not a failed login, and does not count towards the
    // back-off: the first wrong password below still gives 40 and not 80.
    EXPECT_EQ(errorOf(login(vault.id + 1000, kMaster)), QStringLiteral("未找到指定的保险库"));

    // Compared as a whole object, so a refusal that also carried a token or any other key would
    // fail the test. Json is an ordered type, so the order of the keys counts too.
    const Json expectedWrong = {{"success", false}, {"message", "保险库密码验证失败"}};
    // The delay after each wrong password: it starts at the first of loginDelays, doubles to 80
    // and 160, and then stays at the second.
    for (qint64 delay : {40, 80, 160, 160}) {
        const Json wrong = login(vault.id, QStringLiteral("not-the-password"));
        EXPECT_EQ(wrong["type"], "vaultLoginResponse");
        EXPECT_EQ(wrong["id"], "req-1");
        EXPECT_EQ(wrong["data"], expectedWrong);
        EXPECT_EQ(server->handlers().loginDelayMs(), delay);
    }
    EXPECT_FALSE(OpenVault::isOpen());

    // Trimmed as the gate trims it; the vault opens with its items, the screen stays.
    items->clearItems();
    const Json right = login(vault.id, QStringLiteral("  ") + kMaster + QStringLiteral(" "));
    const QString token = tokenFrom(right);
    EXPECT_EQ(token.size(), 44);
    EXPECT_EQ(right["data"]["message"], "保险库登录成功");
    EXPECT_EQ(right["data"]["vault"],
              Json({{"id", vault.id}, {"name", "主保险库"}, {"icon", vault.icon.toStdString()}}));
    // One right password takes the delay from 160 straight back to 0.
    EXPECT_EQ(server->handlers().loginDelayMs(), 0);
    ASSERT_TRUE(currentVault());
    EXPECT_EQ(currentVault()->id, vault.id);
    // The held list was emptied just before the login, so the one item here was loaded by the
    // login itself.
    EXPECT_EQ(items->items().size(), 1);
    EXPECT_TRUE(app->navigator->clearedTo.isEmpty());
    EXPECT_EQ(app->navigator->workspaceReplacements, 0);
}

TEST_F(BridgeHandlerTest, LoginToTheOpenVaultChecksThePasswordWithoutReopeningIt)
{
    // Read before both logins, so the comparison at the end shows that neither the refused nor the
    // accepted one set the open vault anew.
    const quint64 generation = OpenVault::generation();
    EXPECT_EQ(login(vault.id, QStringLiteral("wrong"))["data"]["message"], "保险库密码验证失败");
    EXPECT_FALSE(tokenFrom(login(vault.id, kMaster)).isEmpty());
    EXPECT_EQ(OpenVault::generation(), generation);
}

TEST_F(BridgeHandlerTest, AServiceFailureIsNotReportedAsAWrongPassword)
{
    TAMSORA_NEEDS_STANDIN();
    // Both steps are needed to send the login to the service. An open vault would have its
    // password checked without it, and a stored session could spare the login/init call that is
    // made to fail below.
    lockVault(&app->context);
    await(platform->secureStore->remove(vaultSessionKey(vault.id)));
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/{x}/login/init"}, {"status", 500}}));
    const Json reply = login(vault.id, kMaster);
    EXPECT_EQ(reply["data"]["success"], false);
    EXPECT_EQ(reply["data"]["message"], "保险库登录失败: 无法连接服务或服务拒绝了登录，请稍后重试");
    // The password was right and only the service failed, so the user must not be made to wait at
    // the next try.
    EXPECT_EQ(server->handlers().loginDelayMs(), 0);
}

TEST_F(BridgeHandlerTest, TwoLoginsAtOnceTakeTurnsAndBothGetATokenOfTheirOwn)
{
    lockVault(&app->context);
    // Builds the raw request because login() waits for its reply, and here both requests must be
    // under way together. Each call seals its message again.
    const auto sealedLogin = [&] {
        return rawRequest(
            "POST", kExtensionOrigin,
            BridgeTestClient::seal({{"type", "vaultLoginRequest"},
                                    {"data", {{"vault_id", vault.id}, {"master_password", kMaster.toStdString()}}}}));
    };
    auto first = client->start(sealedLogin());
    auto second = client->start(sealedLogin());
    // Waiting for the first exchange runs the event loop for both, so the second may already be
    // closed when its turn comes. The limit is twice the default because one login may have to
    // wait for the other.
    ASSERT_TRUE(first->waitClosed(30000));
    ASSERT_TRUE(second->waitClosed(30000));
    const QString a = tokenFrom(BridgeTestClient::open(*first));
    const QString b = tokenFrom(BridgeTestClient::open(*second));
    // These logins went past login(), which otherwise does this for each token.
    remember(a);
    remember(b);
    EXPECT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    // Both tokens are held at the end: the second login to the same vault does not end the first
    // one's token.
    EXPECT_EQ(server->handlers().tokens().size(), 2);
}

TEST_F(BridgeHandlerTest, LoginToAnotherVaultReplacesTheItemsAndTheWorkspace)
{
    // Has the same address as the search at the end, so an item left over from the first vault
    // would be found there.
    addLogin(QStringLiteral("First vault item"), QStringLiteral("https://example.com"));
    const VaultRecord second = createVault(QStringLiteral("第二保险库"), QStringLiteral("second-master-Pw2"));
    const QString token = tokenFrom(login(second.id, QStringLiteral("second-master-Pw2")));
    EXPECT_EQ(currentVault()->id, second.id);
    // The workspace on screen belongs to the vault that was open, so it is replaced once. The
    // login that reopens the same vault in the first test leaves this count at 0.
    EXPECT_EQ(app->navigator->workspaceReplacements, 1);
    EXPECT_TRUE(items->items().isEmpty());
    // The new vault's token finds nothing of the old vault.
    EXPECT_TRUE(findItems(token, "https://example.com")["data"]["items"].empty());
}

// Six items are held, and five of them have "Example" in their names; a search for a page under
// example.com must give just two. Left out are the one on another domain, the one without a
// password, the archived one and the one whose password does not open.
TEST_F(BridgeHandlerTest, PageLoginsByDomainOrNameWithOpenValuesAndCodes)
{
    const qint64 a =
        addItem(QStringLiteral("Example"), {field("USERNAME", QStringLiteral("alice"), false, 1),
                                            field("PASSWORD", QStringLiteral("pw-a"), true, 2),
                                            field("URL", QStringLiteral("https://www.example.com/login"), false, 3),
                                            field("TOTP", QString::fromLatin1(kTotpSecret), true, 4),
                                            field("TOTP", QStringLiteral("!!not base32!!"), false, 5),
                                            field("NOTE", QStringLiteral("not sent"), false, 6)});
    addLogin(QStringLiteral("Other"), QStringLiteral("https://other.org"));
    addItem(QStringLiteral("Example no password"), {field("USERNAME", QStringLiteral("bob"), false, 1),
                                                    field("URL", QStringLiteral("https://example.com"), false, 2)});
    // The URL is sealed here, so the item can match only if the bridge opens the URL before it
    // compares domains.
    addItem(QStringLiteral("Example sealed url"),
            {field("USERNAME", QStringLiteral("carol"), false, 1), field("PASSWORD", QStringLiteral("pw-c"), true, 2),
             field("URL", QStringLiteral("https://accounts.example.com"), true, 3)});
    addItem(QStringLiteral("Example archived"),
            {field("USERNAME", QStringLiteral("dan"), false, 1), field("PASSWORD", QStringLiteral("pw-d"), true, 2),
             field("URL", QStringLiteral("https://example.com"), false, 3)});
    // Archive the last one in the held list, as the service would send it.
    ItemRecord archived = items->items().last();
    archived.archived = 1;
    items->replaceItem(archived);
    // A password that does not open (sealed under another key): never sent, not even sealed.
    VaultKeyService otherKey(QStringLiteral("other"), vault.salt);
    const QString foreign = await(otherKey.encryptText(QStringLiteral("pw-e")));
    // Copied from a held item to get a complete record, then given an id of its own. It goes into
    // the held list only; the service does not know it.
    ItemRecord broken = items->items().first();
    broken.id = 999999;
    broken.name = QStringLiteral("Example broken");
    broken.fields = {field("USERNAME", QStringLiteral("eve"), false, 1),
                     field("URL", QStringLiteral("https://example.com"), false, 2)};
    // Made as a plain field first, because field() would seal with the right key. The value is
    // then exchanged for the foreign sealed text and the flag set to match.
    FieldRecord badPassword = field("PASSWORD", QStringLiteral("x"), false, 3);
    badPassword.fieldValue = foreign;
    badPassword.isEncrypted = 1;
    broken.fields << badPassword;
    items->addItem(broken);

    const QString token = tokenFrom(login(vault.id, kMaster));
    // Starts after the login, so the decryption message it is checked for comes from the search.
    LogCapture findLog;
    // The code is of the step the bridge answered in, which may end during the call.
    const qint64 askedAt = QDateTime::currentMSecsSinceEpoch();
    const Json found = findItems(token, "https://login.example.com/path?x=1");
    const qint64 answeredAt = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(found["type"], "passwordItemsResponse");
    EXPECT_EQ(namesOf(found), (QStringList{QStringLiteral("Example"), QStringLiteral("Example sealed url")}));
    EXPECT_TRUE(findLog.contains(QStringLiteral("解密字段失败: password, ")));
    EXPECT_FALSE(found.dump().find(foreign.toStdString()) != std::string::npos);

    const Json& first = found["data"]["items"][0];
    EXPECT_EQ(first["id"], a);
    const Json& fields = first["fields"];
    // The item has six fields, but the list has five entries: its name first, then user name,
    // password, URL and one code. The TOTP field that is not base32 and the note are dropped.
    ASSERT_EQ(fields.size(), 5u) << fields.dump();
    EXPECT_EQ(fields[0], Json({{"item_name", "Example"}}));
    EXPECT_EQ(fields[1]["field_value"], "alice");
    EXPECT_EQ(fields[2]["field_value"], "pw-a");
    // The flag tells how the field is stored, not how it is sent: the value beside it is already
    // open.
    EXPECT_EQ(fields[2]["is_encrypted"], 1);
    EXPECT_EQ(fields[3]["field_value"], "https://www.example.com/login");
    const std::string code = fields[4]["field_value"];
    EXPECT_EQ(fields[4]["field_type"], "TOTP");
    EXPECT_EQ(code.size(), 6u);
    const QStringList stepCodes = {currentTotpCode(QString::fromLatin1(kTotpSecret), askedAt),
                                   currentTotpCode(QString::fromLatin1(kTotpSecret), answeredAt)};
    EXPECT_TRUE(stepCodes.contains(QString::fromStdString(code))) << code << " " << stepCodes.join(u' ').toStdString();
    EXPECT_EQ(found["data"]["items"][1]["fields"][2]["field_value"], "pw-c");

    // No item is on unrelated.net, so this one is found by name: "OTH" matches "Other" as a part
    // of the name, whatever the case.
    EXPECT_EQ(namesOf(findItems(token, "https://unrelated.net", "OTH")), QStringList{QStringLiteral("Other")});
    // localhost has no registrable domain. An empty domain must match nothing, or each item
    // without a usable URL could be offered there.
    EXPECT_TRUE(findItems(token, "http://localhost:8080")["data"]["items"].empty());
    // The whole registrable domain has to be equal; sharing the label "example" with example.com
    // is not enough.
    EXPECT_TRUE(findItems(token, "https://example.org")["data"]["items"].empty());
    remember(QStringLiteral("pw-a"));
    remember(QStringLiteral("pw-c"));
    remember(QString::fromLatin1(kTotpSecret));
}

TEST_F(BridgeHandlerTest, NewLoginsAndChangedPasswords)
{
    const QString token = tokenFrom(login(vault.id, kMaster));
    remember(QStringLiteral("new-pw-1"));
    const Json created = client->request("createPasswordItemRequest", {{"token", token.toStdString()},
                                                                       {"item_name", "Shop"},
                                                                       {"username", "alice"},
                                                                       {"password", "new-pw-1"},
                                                                       {"url", "https://shop.example"}});
    EXPECT_EQ(created["type"], "createPasswordItemResponse");
    EXPECT_EQ(created["data"]["success"], true);
    EXPECT_EQ(created["data"]["message"], "密码项目创建成功");
    const qint64 id = created["data"]["item_id"];
    // The new login has to be in the held list at once, since nothing here reloads the items
    // between the reply and this check.
    const auto held = items->getItemById(id);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->itemType, QStringLiteral("LOGIN"));
    ASSERT_EQ(held->fields.size(), 3);
    EXPECT_EQ(held->fields[0].fieldName, QStringLiteral("用户名"));
    EXPECT_EQ(held->fields[1].fieldName, QStringLiteral("密码"));
    EXPECT_EQ(held->fields[1].isEncrypted, 1);
    // Opening the value with the vault's key shows that the bridge sealed the password it received
    // in the request before it was stored.
    EXPECT_EQ(await(key->decryptText(held->fields[1].fieldValue)), QStringLiteral("new-pw-1"));
    EXPECT_EQ(held->fields[2].fieldValue, QStringLiteral("https://shop.example"));

    // Two password fields: only the first changes.
    const qint64 twice = addItem(QStringLiteral("Twice"), {field("USERNAME", QStringLiteral("u"), false, 1),
                                                           field("PASSWORD", QStringLiteral("old-1"), true, 2),
                                                           field("PASSWORD", QStringLiteral("old-2"), true, 3)});
    remember(QStringLiteral("changed-pw"));
    const Json updated =
        client->request("updatePasswordItemRequest",
                        {{"token", token.toStdString()}, {"item_id", twice}, {"new_password", "changed-pw"}});
    EXPECT_EQ(updated["data"], Json({{"success", true}, {"message", "密码项目更新成功"}, {"item_id", twice}}));
    const auto changed = items->getItemById(twice);
    ASSERT_TRUE(changed);
    EXPECT_EQ(await(key->decryptText(changed->fields[1].fieldValue)), QStringLiteral("changed-pw"));
    EXPECT_EQ(await(key->decryptText(changed->fields[2].fieldValue)), QStringLiteral("old-2"));

    // An item without a password field is refused; the update does not add one. The unknown id
    // below gets a different message, so the caller can tell the two apart.
    const qint64 noPassword = addItem(QStringLiteral("Note"), {field("USERNAME", QStringLiteral("u"), false, 1)});
    const auto update = [&](qint64 itemId) {
        return client->request("updatePasswordItemRequest",
                               {{"token", token.toStdString()}, {"item_id", itemId}, {"new_password", "x"}});
    };
    EXPECT_EQ(errorOf(update(noPassword)), QStringLiteral("未找到密码字段"));
    EXPECT_EQ(errorOf(update(424242)), QStringLiteral("未找到指定的密码项目"));

    // Only this last part needs a service that can be told to fail, so the test checks for one
    // here instead of being skipped as a whole.
    if (standin()) {
        ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/add"}, {"code", 500}}));
        const Json refused = client->request("createPasswordItemRequest", {{"token", token.toStdString()},
                                                                           {"item_name", "Refused"},
                                                                           {"username", "a"},
                                                                           {"password", "b"},
                                                                           {"url", "c"}});
        EXPECT_EQ(errorOf(refused), QStringLiteral("创建密码项目失败"));
        ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/{x}/update"}, {"code", 500}}));
        // The same item took a new password above, so the refusal here comes from the service and
        // not from the item.
        EXPECT_EQ(errorOf(update(twice)), QStringLiteral("更新密码项目失败"));
    }
}

// Each way a token can end is tried in turn. Every step logs in again or issues a token, because
// the step before has left none that could be used.
TEST_F(BridgeHandlerTest, TokensEndAfterFifteenMinutesAtALockWithAnotherVaultAndAtAStop)
{
    const auto usable = [&](const QString& token) {
        return errorOf(findItems(token, "https://example.com")).isEmpty();
    };
    const QString token = tokenFrom(login(vault.id, kMaster));
    // 15 * 60 * 1000 = 900,000 ms, the full lifetime, and the token still works at that very
    // moment. One second later it is refused, although it was just used: use does not prolong it.
    now += 15 * 60 * 1000;
    EXPECT_TRUE(usable(token));
    now += 1000;
    EXPECT_EQ(errorOf(findItems(token, "https://example.com")), QStringLiteral("Token无效或已过期"));

    // A lock forgets every token; the vault opened again does not bring them back.
    const QString beforeLock = tokenFrom(login(vault.id, kMaster));
    lockVault(&app->context);
    EXPECT_EQ(server->handlers().tokens().size(), 0);
    // The same vault is open again with the same password, so the refusal below can only come from
    // the token being forgotten.
    ASSERT_TRUE(unlockVault(vault, kMaster));
    EXPECT_EQ(errorOf(findItems(beforeLock, "https://example.com")), QStringLiteral("Token无效或已过期"));

    // Another vault opened in the application: the token is refused and forgotten.
    const QString forFirst = tokenFrom(login(vault.id, kMaster));
    const VaultRecord second = createVault(QStringLiteral("另一个"), QStringLiteral("another-Pw3"));
    lockVault(&app->context);
    ASSERT_TRUE(unlockVault(second, QStringLiteral("another-Pw3")));
    const QString forSecond = tokenFrom(login(second.id, QStringLiteral("another-Pw3")));
    // Puts the first vault's record in place of the second's without a lock. A lock would forget
    // the tokens anyway; this way forSecond is still held when it is used, and it is the
    // comparison with the open vault that refuses it.
    OpenVault::set(currentVaultKey(), vault, *currentVaultSessionId());
    EXPECT_EQ(errorOf(findItems(forSecond, "https://example.com")), QStringLiteral("Token无效或已过期"));
    EXPECT_FALSE(server->handlers().tokens().vaultOf(forSecond));
    // The first vault counts as open again, but its token was forgotten when that vault was locked
    // above and stays unusable.
    EXPECT_EQ(errorOf(findItems(forFirst, "https://example.com")), QStringLiteral("Token无效或已过期"));

    // No vault open: the token check asks for a vault login.
    OpenVault::clear();
    // Issued directly, because a login would open the vault. The token itself is valid, so the
    // answer shows the check for an open vault, which has its own message.
    const QString orphan = server->handlers().tokens().issue(second);
    remember(orphan);
    EXPECT_EQ(errorOf(findItems(orphan, "https://example.com")), QStringLiteral("请先登录保险库"));

    // A stop of the bridge forgets the rest.
    ASSERT_TRUE(unlockVault(second, QStringLiteral("another-Pw3")));
    const QString beforeStop = tokenFrom(login(second.id, QStringLiteral("another-Pw3")));
    manager->stopBridge();
    EXPECT_FALSE(isBridgeServerRunning());
    ASSERT_FALSE(await(manager->startBridge()));
    // The client asks the server for its port at each request, so it reaches the restarted bridge
    // even if the port has changed. The vault stayed open, so only the stop can have ended the
    // token.
    EXPECT_EQ(errorOf(findItems(beforeStop, "https://example.com")), QStringLiteral("Token无效或已过期"));
}

}  // namespace
}  // namespace tamsora::test
