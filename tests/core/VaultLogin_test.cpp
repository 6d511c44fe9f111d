// Opening and closing a vault against the service: the SRP login, the reuse of the stored
// session after a restart, the background refresh that logs in again when the service lost
// the session, a lock that wins over a refresh still out, failures told apart from a wrong
// master password, and the interceptors' 401 and 403 handling through the real state.

#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/VaultKeyService.h"
#include "core/service/ServiceCalls.h"
#include "core/state/BridgeControl.h"
#include "core/state/ItemCaches.h"
#include "core/state/SignOut.h"
#include "core/state/VaultLock.h"

#include "VaultCoreFixture.h"

#include <QFile>

using namespace tamsora;
using namespace tamsora::test;
using Json = nlohmann::ordered_json;

namespace {

const QString kMaster = QStringLiteral("Vault#Pass9");
// Logged when the answer of a refresh finds the vault locked or another one open.
const QString kRefreshIgnored = QStringLiteral("保险库已锁定或已切换，忽略失效的 session id");

// Replaces the real bridge so a test can choose whether a start works and count how often one was
// asked for.
class FakeBridge final : public BridgeControl {
public:
    bool running = false;
    // When set, startBridge() returns this text as its error and the bridge stays stopped; when
    // empty, the start succeeds and returns no error.
    std::optional<QString> failure;
    int starts = 0;

    bool isServerRunning() const override { return running; }
    QCoro::Task<std::optional<QString>> startBridge() override
    {
        // Counted before the outcome is looked at, so failed starts count as well.
        ++starts;
        if (!failure)
            running = true;
        co_return failure;
    }
};

class VaultLoginTest : public VaultCoreTest {
protected:
    // Signs up and creates a vault, leaving it closed.
    VaultRecord prepareVault(const QString& name = QStringLiteral("个人"))
    {
        signUp();
        return createVault(name, kMaster);
    }

    // Logs in and passes the password and the resulting session id to remember(). A background
    // refresh may replace the id after this returns; a test that expects that has to remember the
    // new one itself.
    VaultLoginResult login(const VaultRecord& vault, const QString& password = kMaster, bool navigate = true)
    {
        remember(password);
        const VaultLoginResult result = await(app->vaultList->vaultLoginResult(vault, password, navigate));
        if (const auto session = currentVaultSessionId())
            remember(*session);
        return result;
    }

    // Gives the entry as it lies in the store, still sealed, or nothing when there is none.
    std::optional<QString> storedSession(qint64 vaultId) const
    {
        return platform->secureStore->entry(vaultSessionKey(vaultId));
    }

    QString openedStoredSession(const VaultRecord& vault, const QString& password = kMaster)
    {
        const auto stored = storedSession(vault.id);
        if (!stored)
            return {};
        // The key is derived afresh from the password and the salt, not taken from the open vault,
        // so this also works while the vault is locked or after a restart.
        VaultKeyService key(password, vault.salt);
        return await(key.decryptText(*stored));
    }

    // The vault as the list of a new run holds it.
    VaultRecord reloaded(qint64 id)
    {
        await(app->vaultList->loadVaults());
        for (const VaultRecord& v : app->vaultList->vaults())
            if (v.id == id)
                return v;
        // ASSERT macros need a void function, so a missing vault is recorded as a failure and an
        // empty record is returned.
        ADD_FAILURE() << "vault " << id << " is not listed";
        return {};
    }

    // A rule that makes the next `times` vault-login inits fail: when the rule is still
    // there afterwards, no init was made.
    void failInits(int times = 1)
    {
        ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/{x}/login/init"}, {"status", 500}, {"times", times}}));
    }
    // Sends an init of its own: a rule that is still waiting makes it fail, which gives true. The
    // question uses up the rule, so it can be asked only once for each failInits().
    bool initRuleStillUnused(const VaultRecord& vault)
    {
        return !await(requestVaultLoginInit(vault.id, vault.salt, QStringLiteral("AA==")));
    }
};

TEST_F(VaultLoginTest, SrpLoginOpensTheVaultAndARestartReusesTheStoredSession)
{
    const VaultRecord vault = prepareVault();
    ASSERT_GT(vault.id, 0);
    EXPECT_TRUE(vault.verifier.isEmpty());

    ASSERT_EQ(login(vault), VaultLoginResult::opened);
    ASSERT_TRUE(currentVault());
    EXPECT_EQ(currentVault()->id, vault.id);
    ASSERT_TRUE(currentVaultKey());
    const QString session = currentVaultSessionId().value_or(QString());
    ASSERT_FALSE(session.isEmpty());
    // The store holds the session sealed under the vault's own key; opened again, it must be the
    // very id in use.
    EXPECT_EQ(openedStoredSession(vault), session);
    // The id of the last vault may be written after the login has returned, so it is waited for
    // and not read at once.
    EXPECT_TRUE(waitFor([&] {
        return platform->secureStore->entry(QString::fromLatin1(kLastVaultIdKey)) == QString::number(vault.id);
    }));
    EXPECT_EQ(await(readLastVaultId()), vault.id);

    // A lock keeps the stored session.
    lockVault(&app->context);
    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_TRUE(storedSession(vault.id));

    restart();
    EXPECT_FALSE(OpenVault::isOpen());
    const VaultRecord again = reloaded(vault.id);
    // From here a login over SRP would hit the failing init, so an opened result already speaks
    // for the reuse of the stored session; the rule is checked again below.
    if (standin())
        failInits();
    ASSERT_EQ(login(again), VaultLoginResult::opened);
    EXPECT_EQ(currentVaultSessionId(), session);
    if (standin()) {
        EXPECT_TRUE(initRuleStillUnused(again)) << "the reuse made an SRP call";
    }
    // The background refresh finds the session alive and leaves everything as it was.
    QTest::qWait(300);
    EXPECT_EQ(currentVaultSessionId(), session);
    EXPECT_EQ(app->navigator->workspaceReplacements, 0);
}

TEST_F(VaultLoginTest, ALostSessionIsNoticedByTheRefreshWhichLogsInAgain)
{
    TAMSORA_NEEDS_STANDIN();
    // The same loss is played through for both kinds of login: with navigation the new login
    // replaces the workspace once, without it the user's page must be left alone.
    for (const bool navigate : {true, false}) {
        SCOPED_TRACE(navigate ? "navigate" : "bridge (no navigation)");
        const VaultRecord vault = prepareVault(navigate ? QStringLiteral("甲") : QStringLiteral("乙"));
        ASSERT_EQ(login(vault), VaultLoginResult::opened);
        const QString first = *currentVaultSessionId();
        restart();
        // The session is lost only on the service. The stored copy still opens with the master
        // password, so the login cannot notice the loss locally.
        ASSERT_TRUE(standin()->forgetSessions(vault.id));

        ASSERT_EQ(login(reloaded(vault.id), kMaster, navigate), VaultLoginResult::opened);
        // The login returns with the old, already dead id, because it does not wait for the
        // refresh; the new id comes only afterwards.
        EXPECT_EQ(currentVaultSessionId(), first);
        // The id is tested for presence before it is read, since there may be none for a moment
        // while the refresh logs out and in again.
        ASSERT_TRUE(waitFor([&] { return currentVaultSessionId() && *currentVaultSessionId() != first; }));
        const QString second = *currentVaultSessionId();
        remember(second);
        EXPECT_EQ(currentVault()->id, vault.id);
        EXPECT_TRUE(waitFor([&] { return openedStoredSession(vault) == second; }));
        if (navigate) {
            EXPECT_TRUE(waitFor([&] { return app->navigator->workspaceReplacements == 1; }));
        }
        // Gives an unwanted second navigation time to show up before the final count: exactly 1
        // with navigation, exactly 0 without.
        QTest::qWait(100);
        EXPECT_EQ(app->navigator->workspaceReplacements, navigate ? 1 : 0);
        EXPECT_TRUE(app->navigator->clearedTo.isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("后台刷新 session id 异常，退出重新登录: 会话不存在或已过期")));
        lockVault(&app->context);
    }
}

TEST_F(VaultLoginTest, ALockDuringASlowRefreshWins)
{
    TAMSORA_NEEDS_STANDIN();
    const VaultRecord vault = prepareVault();
    ASSERT_EQ(login(vault), VaultLoginResult::opened);
    const QString first = *currentVaultSessionId();
    restart();
    const VaultRecord again = reloaded(vault.id);
    ASSERT_TRUE(standin()->forgetSessions(vault.id));
    // Both rules must be in place before the login, because the login itself sets off the refresh.
    // The hold decides when its answer comes, and the failing init tells afterwards whether anyone
    // tried to log in again.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/refresh-session"}, {"hold", true}, {"times", 1}}));
    failInits();

    ASSERT_EQ(login(again), VaultLoginResult::opened);
    // The lock comes while the refresh is known to be out, and its answer (the session is
    // lost) only afterwards.
    ASSERT_TRUE(standin()->waitForHeldCalls(1));
    lockVault(&app->context);
    EXPECT_FALSE(OpenVault::isOpen());
    ASSERT_TRUE(standin()->releaseHeldCalls());
    // This message is the sign that the answer was handled. Without waiting for it, the checks
    // below could pass simply because they ran too early.
    ASSERT_TRUE(waitFor([&] { return log.contains(kRefreshIgnored); })) << "the refresh's answer was not seen";

    EXPECT_FALSE(OpenVault::isOpen()) << "the refresh opened a locked vault again";
    EXPECT_EQ(app->navigator->workspaceReplacements, 0);
    EXPECT_TRUE(initRuleStillUnused(again)) << "the refresh logged in after the lock";
    // Nothing changed: not even the dead stored session was touched.
    EXPECT_EQ(openedStoredSession(vault), first);
}

TEST_F(VaultLoginTest, ARefreshForAVaultNoLongerOpenChangesNothing)
{
    TAMSORA_NEEDS_STANDIN();
    signUp();
    const VaultRecord a = createVault(QStringLiteral("工作"), kMaster);
    const VaultRecord b = createVault(QStringLiteral("家庭"), kMaster);
    ASSERT_EQ(login(a), VaultLoginResult::opened);
    restart();
    // Only the first vault loses its session, so its refresh has a reason to log in again and
    // would disturb the second vault if it did not check which one is open.
    ASSERT_TRUE(standin()->forgetSessions(a.id));
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/refresh-session"}, {"hold", true}, {"times", 1}}));

    ASSERT_EQ(login(reloaded(a.id)), VaultLoginResult::opened);
    // The other vault is opened by SRP while the refresh of the first is known to be out.
    ASSERT_TRUE(standin()->waitForHeldCalls(1));
    // This vault was never opened before and has no stored session, so its login goes over SRP.
    // The hold applies to one refresh call only and does not stop it.
    ASSERT_EQ(login(reloaded(b.id)), VaultLoginResult::opened);
    const QString bSession = *currentVaultSessionId();
    ASSERT_TRUE(standin()->releaseHeldCalls());
    ASSERT_TRUE(waitFor([&] { return log.contains(kRefreshIgnored); })) << "the refresh's answer was not seen";

    ASSERT_TRUE(currentVault());
    EXPECT_EQ(currentVault()->id, b.id);
    // The late answer must not touch the id either: it belongs to the second vault now, and
    // replacing it would pair one vault with the other's session.
    EXPECT_EQ(currentVaultSessionId(), bSession);
    EXPECT_EQ(app->navigator->workspaceReplacements, 0);
}

TEST_F(VaultLoginTest, AWrongMasterPasswordSendsNothingAndLogsNoError)
{
    const VaultRecord vault = prepareVault();
    if (standin()) {
        // The rule matches every path but only once, so the first call of any kind uses it up. It
        // is set after prepareVault(), whose own calls would otherwise take it.
        ASSERT_TRUE(standin()->fail({{"path", "/api/v1/*"}, {"status", 500}, {"times", 1}}));
    }
    // Setting up may already have logged errors, so only the difference counts.
    const int errorsBefore = log.count(LogLevel::Error);

    EXPECT_EQ(login(vault, QStringLiteral("Wrong#Pass1")), VaultLoginResult::wrongPassword);
    EXPECT_FALSE(await(app->vaultList->vaultLogin(vault, QStringLiteral("Wrong#Pass1"))));
    EXPECT_FALSE(await(app->vaultList->verifyVaultPassword(vault, QStringLiteral("Wrong#Pass1"))));
    // The right password is checked locally too: this call comes before the rule is tested below
    // and must not use it up.
    EXPECT_TRUE(await(app->vaultList->verifyVaultPassword(vault, kMaster)));

    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_EQ(log.count(LogLevel::Error), errorsBefore);
    if (standin()) {
        // The rule must still be there to make this fetch fail. If one of the password checks had
        // made a call, the fetch would get its list.
        EXPECT_FALSE(await(fetchVaults())) << "the rule for the next call was used by the failed login";
    }
}

TEST_F(VaultLoginTest, AVaultWhoseCheckValueCannotBeOpenedNeverOpens)
{
    const VaultRecord vault = prepareVault();
    // Each case spoils one field of a fresh copy, so every fault is seen alone. The password is
    // the right one throughout, which is why the result must be vaultUnusable and not
    // wrongPassword.
    struct Case {
        const char* name;
        std::function<void(VaultRecord&)> spoil;
    };
    const Case cases[] = {
        {"empty check value", [](VaultRecord& v) { v.verifyKey.clear(); }},
        {"malformed check value", [](VaultRecord& v) { v.verifyKey = QStringLiteral("not base64!"); }},
        {"salt that did not open", [](VaultRecord& v) { v.salt.clear(); }},
    };
    if (standin()) {
        ASSERT_TRUE(standin()->fail({{"path", "/api/v1/*"}, {"status", 500}, {"times", 1}}));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VaultRecord spoilt = vault;
        c.spoil(spoilt);
        EXPECT_EQ(login(spoilt), VaultLoginResult::vaultUnusable);
        EXPECT_TRUE(log.contains(QStringLiteral("验证保险库密码失败: ")));
    }
    EXPECT_FALSE(OpenVault::isOpen());
    if (standin()) {
        EXPECT_FALSE(await(fetchVaults())) << "a call left the machine";
    }
}

namespace {
// A value sealed as the service seals reply values: under the client's own key.
std::string sealedForClient(const char* text)
{
    // A key that cannot be read gives an empty string here, not a failure of its own.
    const auto key = RsaKey::fromPrivatePem(appConfig().clientPrivateKeyPem());
    return key ? sealEnvelope(QString::fromUtf8(text), *key).toStdString() : std::string();
}
// 32 bytes in standard base64: the shape of a proof, but not the one the session key gives.
const char* const kWrongProof = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
}  // namespace

TEST_F(VaultLoginTest, ServiceFailuresAreToldApartFromAWrongPassword)
{
    TAMSORA_NEEDS_STANDIN();
    const VaultRecord vault = prepareVault();
    // The rules follow the two steps of the login. The first four break the init: connection
    // dropped, HTTP error, refusal, and data that cannot be opened. The others break the verify
    // step, up to replies with code 0 whose proof is wrong, empty or absent.
    const Json rules[] = {
        {{"path", "/api/v1/vault/{x}/login/init"}, {"drop", true}},
        {{"path", "/api/v1/vault/{x}/login/init"}, {"status", 500}},
        {{"path", "/api/v1/vault/{x}/login/init"}, {"code", 1}, {"message", "服务繁忙"}},
        {{"path", "/api/v1/vault/{x}/login/init"},
         {"code", 0},
         {"data", {{"salt", "x"}, {"B", "not sealed"}, {"u", "x"}}}},
        {{"path", "/api/v1/vault/{x}/login/verify"}, {"status", 500}},
        {{"path", "/api/v1/vault/{x}/login/verify"}, {"code", 1}, {"message", "验证失败"}},
        // A service that cannot prove it knows the verifier is not the vault's service: its
        // session is never used, whatever else it says.
        {{"path", "/api/v1/vault/{x}/login/verify"},
         {"code", 0},
         {"data", {{"session_id", sealedForClient("s-1")}, {"server_proof", sealedForClient(kWrongProof)}}}},
        {{"path", "/api/v1/vault/{x}/login/verify"},
         {"code", 0},
         {"data", {{"session_id", sealedForClient("s-1")}, {"server_proof", ""}}}},
        {{"path", "/api/v1/vault/{x}/login/verify"},
         {"code", 0},
         {"data", {{"session_id", ""}, {"server_proof", sealedForClient(kWrongProof)}}}},
        {{"path", "/api/v1/vault/{x}/login/verify"}, {"code", 0}, {"data", {{"session_id", sealedForClient("s-1")}}}},
    };
    for (const Json& rule : rules) {
        SCOPED_TRACE(rule.dump());
        ASSERT_TRUE(standin()->resetFailures());
        ASSERT_TRUE(standin()->fail(rule));
        // The master password is right in every round, and a service that fails must not make the
        // user doubt it.
        EXPECT_EQ(login(vault), VaultLoginResult::serviceFailed);
        EXPECT_FALSE(OpenVault::isOpen());
        // Nothing may be kept from a failed login, even where the reply held a properly sealed
        // session id: a stored one would be reused by the next login without a new proof.
        EXPECT_FALSE(storedSession(vault.id));
        EXPECT_FALSE(currentVaultSessionId().has_value());
        EXPECT_TRUE(log.contains(QStringLiteral("SRP保险库登录失败  ")));
    }
    ASSERT_TRUE(standin()->resetFailures());
    // The same vault and password work once the rules are gone, so the failed attempts leave
    // nothing behind that blocks a later login.
    EXPECT_EQ(login(vault), VaultLoginResult::opened);
}

TEST_F(VaultLoginTest, AStoredSessionThatDoesNotOpenLeadsToAnSrpLoginThatReplacesIt)
{
    const VaultRecord vault = prepareVault();
    struct Case {
        const char* name;
        std::function<QString()> stored;
        // Tells whether the entry is removed before the SRP login. A value that does not open is
        // deleted, which makes one removal; the sealed empty text does open, so it is only
        // overwritten and the count stays 0.
        bool deletedFirst;
    };
    const Case cases[] = {
        {"not a sealed value", [] { return QStringLiteral("garbage"); }, true},
        {"sealed under another key",
         [&] {
             return await(VaultKeyService(QStringLiteral("Other#Pass1"), vault.salt).encryptText(QStringLiteral("s")));
         },
         true},
        {"sealed empty text", [&] { return await(VaultKeyService(kMaster, vault.salt).encryptText(QString())); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->secureStore->setEntry(vaultSessionKey(vault.id), c.stored());
        // The store's counter runs on through all the rounds, so each round compares with its own
        // starting value.
        const int removesBefore = platform->secureStore->removes();
        ASSERT_EQ(login(vault), VaultLoginResult::opened);
        EXPECT_EQ(platform->secureStore->removes() - removesBefore, c.deletedFirst ? 1 : 0);
        // Whichever way the old entry went, the new session must now be stored under the vault's
        // key.
        EXPECT_EQ(openedStoredSession(vault), *currentVaultSessionId());
        lockVault(&app->context);
    }
}

TEST_F(VaultLoginTest, AForbiddenReplyLocksTheVaultEmptiesTheListsAndShowsTheGate)
{
    TAMSORA_NEEDS_STANDIN();
    const VaultRecord vault = prepareVault();
    ASSERT_EQ(login(vault), VaultLoginResult::opened);
    // The vault stays open on this side while the service no longer knows its session, so the next
    // call made with it is refused.
    ASSERT_TRUE(standin()->forgetSessions(vault.id));
    const int clearsBefore = app->itemListClears;

    EXPECT_FALSE(await(requestTagList()));
    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_FALSE(currentVaultKey());
    EXPECT_GT(app->itemListClears, clearsBefore);
    // The last two clipboard writes are a text of 44 characters and then an empty one. They are
    // counted from the end because earlier writes may be in the list too.
    ASSERT_GE(app->clipboardWrites.size(), 2);
    EXPECT_EQ(app->clipboardWrites.at(app->clipboardWrites.size() - 2).size(), 44);
    EXPECT_EQ(app->clipboardWrites.last(), QString());
    // The navigation follows later than the lock, hence the wait. Comparing the whole list also
    // shows that the gate was asked for exactly once.
    EXPECT_TRUE(waitFor([&] { return app->navigator->clearedTo == QStringList{kVaultRoute}; }, 2000));
    // The user stays signed in.
    EXPECT_FALSE(app->userState->accessToken().isEmpty());
}

TEST_F(VaultLoginTest, AnUnauthorizedReplySignsOutAndForgetsTheAccountsVaults)
{
    TAMSORA_NEEDS_STANDIN();
    const VaultRecord vault = prepareVault();
    ASSERT_EQ(login(vault), VaultLoginResult::opened);
    // Checked beforehand, because the absence tested after the sign-out would mean nothing if the
    // entry had never been written.
    ASSERT_TRUE(platform->secureStore->entry(QString::fromLatin1(kVaultListCacheKey)));
    // One 401 is enough to end the whole sign-in, unlike the forbidden reply in the test before,
    // which closes only the vault.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/list"}, {"status", 401}, {"times", 1}}));

    await(app->vaultList->loadVaults());
    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_TRUE(waitFor([&] { return app->navigator->clearedTo == QStringList{kLoginRoute}; }, 2000));
    EXPECT_TRUE(waitFor([&] { return !app->userState->token(); }));
    EXPECT_FALSE(platform->secureStore->entry(QString::fromLatin1(kUserSessionKey)));
    EXPECT_FALSE(platform->secureStore->entry(QString::fromLatin1(kVaultListCacheKey)));
    EXPECT_FALSE(platform->secureStore->entry(QString::fromLatin1(kLastVaultIdKey)));
    EXPECT_TRUE(app->vaultList->vaults().isEmpty());
    // The vault's own stored session stays, sealed under its key.
    EXPECT_TRUE(storedSession(vault.id));
}

TEST_F(VaultLoginTest, DeletingTheOpenVaultClosesItEmptiesTheListsAndForgetsItsSession)
{
    const VaultRecord vault = prepareVault();
    if (standin()) {
        // Set for the next call of any kind: the delete with no open vault must return without
        // using it, and the fetch after it must then run into it.
        ASSERT_TRUE(standin()->fail({{"path", "/api/v1/*"}, {"status", 500}, {"times", 1}}));
    }
    EXPECT_FALSE(await(deleteCurrentVault(&app->context))) << "nothing is open";
    if (standin()) {
        EXPECT_FALSE(await(fetchVaults())) << "the delete made a call";
        // Clears the rules before the real login, so none can disturb the steps that follow.
        ASSERT_TRUE(standin()->resetFailures());
    }

    ASSERT_EQ(login(vault), VaultLoginResult::opened);
    ASSERT_TRUE(storedSession(vault.id));
    // Its caches, as files and as the store entries of an earlier version; another vault's
    // cache stays.
    ItemCaches caches([this] { return std::shared_ptr<SecureStore>(platform->secureStore); });
    // The caches are written while the vault is open, because currentVaultKey() gives the key for
    // them only then.
    await(caches.saveTags(vault.id, currentVaultKey(), {}));
    // The neighbour's file is sealed with the same key, which does not matter here: only its
    // presence after the delete is checked.
    await(caches.saveTags(vault.id + 1, currentVaultKey(), {}));
    platform->secureStore->setEntry(dataCacheKey(vault.id), QStringLiteral("sealed"));
    ASSERT_TRUE(QFile::exists(itemCacheFile(vault.id, ItemCacheKind::tags)));
    const int clearsBefore = app->itemListClears;
    EXPECT_TRUE(await(deleteCurrentVault(&app->context)));
    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_GT(app->itemListClears, clearsBefore);
    EXPECT_FALSE(storedSession(vault.id));
    EXPECT_FALSE(QFile::exists(itemCacheFile(vault.id, ItemCacheKind::tags)));
    EXPECT_FALSE(platform->secureStore->entry(dataCacheKey(vault.id)));
    EXPECT_TRUE(QFile::exists(itemCacheFile(vault.id + 1, ItemCacheKind::tags)));
    // Loads the list again so that the check covers what the service holds, not just what was
    // dropped locally.
    await(app->vaultList->loadVaults());
    for (const VaultRecord& v : app->vaultList->vaults())
        EXPECT_NE(v.id, vault.id);
}

TEST_F(VaultLoginTest, ARefusedDeleteKeepsTheVaultOpen)
{
    TAMSORA_NEEDS_STANDIN();
    const VaultRecord vault = prepareVault();
    ASSERT_EQ(login(vault), VaultLoginResult::opened);
    // The refusal comes as a reply code with a message. The vault and its stored session must
    // outlast it, so local data may go only once the service has agreed to the delete.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/delete"}, {"code", 1}, {"message", "不能删除"}}));
    EXPECT_FALSE(await(deleteCurrentVault(&app->context)));
    EXPECT_TRUE(OpenVault::isOpen());
    EXPECT_TRUE(storedSession(vault.id));
    EXPECT_TRUE(log.contains(QStringLiteral("删除保险库失败: 不能删除")));
}

TEST_F(VaultLoginTest, AnUnlockStartsTheBridgeWhenItIsNotRunningAndAFailedStartFailsNothing)
{
    const VaultRecord vault = prepareVault();
    auto bridge = std::make_shared<FakeBridge>();
    installBridgeControl(bridge);
    bridge->failure = QStringLiteral("端口被占用");
    // The failed start is logged and nothing more: the vault opens all the same.
    EXPECT_EQ(login(vault), VaultLoginResult::opened);
    EXPECT_EQ(bridge->starts, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("确保 HTTP 服务正在运行失败: 端口被占用")));

    // The reuse path makes sure of it too; a running bridge is not started again.
    lockVault(&app->context);
    bridge->failure.reset();
    EXPECT_EQ(login(vault), VaultLoginResult::opened);
    // The first start failed and left the bridge stopped, so this unlock tries again, 1 to 2. That
    // start succeeds, and the next unlock finds the bridge running and leaves the count at 2.
    EXPECT_EQ(bridge->starts, 2);
    EXPECT_TRUE(isBridgeServerRunning());
    lockVault(&app->context);
    EXPECT_EQ(login(vault), VaultLoginResult::opened);
    EXPECT_EQ(bridge->starts, 2);
    // Takes the fake out again so that later tests do not meet it; with no control installed, the
    // bridge counts as not running.
    installBridgeControl(nullptr);
    EXPECT_FALSE(isBridgeServerRunning());
}

}  // namespace
