// The vault list: shown at once from its cache, replaced by the service's list, never
// emptied by a failed or refused fetch, created on the service, forgotten at sign-out, and
// the last opened vault's id read back.

#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/SrpClient.h"
#include "core/state/ItemCaches.h"
#include "core/state/SignOut.h"

#include "VaultCoreFixture.h"

#include <QDir>
#include <QFile>

#include <QSignalSpy>

using namespace tamsora;
using namespace tamsora::test;
using Json = nlohmann::ordered_json;

namespace {

const QString kMaster = QStringLiteral("Vault#Pass9");
const QString kCacheKey = QString::fromLatin1(kVaultListCacheKey);

VaultRecord sampleVault(qint64 id, const QString& name)
{
    VaultRecord v;
    v.id = id;
    v.name = name;
    v.icon = QStringLiteral("lock");
    v.salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA==");
    v.verifyKey = QStringLiteral("sealed-check");
    v.isDefault = 1;
    return v;
}

// Builds the exact text the list cache is expected to hold, so tests can seed the store with it or
// compare it as a plain string. The comparison works because ordered_json keeps keys in insertion
// order and dump() adds no whitespace; a change to the key order in vaultToJson on one side only
// would break it.
QString cacheText(const QList<VaultRecord>& vaults)
{
    // An explicit array matters for an empty list: a default Json is null, and the text would read
    // {"vaults":null} instead of {"vaults":[]}.
    Json list = Json::array();
    for (const VaultRecord& v : vaults)
        list.push_back(vaultToJson(v));
    return QString::fromStdString(Json{{"vaults", list}}.dump());
}

// Keeps the order of the list, so a comparison with its result checks the number and the order of
// the vaults as well as their names.
QStringList namesOf(const QList<VaultRecord>& vaults)
{
    QStringList out;
    for (const VaultRecord& v : vaults)
        out << v.name;
    return out;
}

class VaultListTest : public VaultCoreTest {};

TEST_F(VaultListTest, AFreshStateIsLoadingWithAnEmptyList)
{
    // Built directly, with no load started: loading is already true here, so an empty list alone
    // does not mean that the account has no vaults.
    VaultListState state;
    EXPECT_TRUE(state.isLoading());
    EXPECT_TRUE(state.vaults().isEmpty());
}

TEST_F(VaultListTest, CreatedVaultsComeBackFromTheServiceOpenedAndAreCached)
{
    signUp();
    const VaultRecord made = createVault(QStringLiteral("个人"), kMaster);
    ASSERT_EQ(app->vaultList->vaults().size(), 1);
    EXPECT_FALSE(app->vaultList->isLoading());
    // As the service gives it: salt and check value opened, no verifier, no times.
    EXPECT_GT(made.id, 0);
    // 44 characters is the padded base64 length of 32 bytes: 11 groups of 4.
    EXPECT_EQ(made.salt.size(), 44);
    EXPECT_FALSE(made.verifyKey.isEmpty());
    EXPECT_EQ(made.verifier, QString());
    EXPECT_EQ(made.createdAt, 0);
    EXPECT_EQ(made.isDefault, 1);
    // This passes only with a usable salt and check value, so it shows that both were really
    // opened and are not still in the form they were sent in.
    EXPECT_TRUE(await(app->vaultList->verifyVaultPassword(made, kMaster)));
    // The cache is compared as text with the returned record, so it too must hold the empty
    // verifier and the zero time.
    EXPECT_EQ(platform->secureStore->entry(kCacheKey), cacheText({made}));
}

TEST_F(VaultListTest, WithoutTheServiceTheCacheIsShown)
{
    TAMSORA_NEEDS_STANDIN();
    signUp();
    createVault(QStringLiteral("个人"), kMaster);
    restart();
    // The rule is set after the restart and before the load, so the fetch of the new run is the
    // one that is dropped, and the name checked below can only come from the stored cache.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/list"}, {"drop", true}}));
    QSignalSpy spy(app->vaultList.get(), &VaultListState::changed);
    await(app->vaultList->loadVaults());
    EXPECT_EQ(namesOf(app->vaultList->vaults()), QStringList{QStringLiteral("个人")});
    EXPECT_FALSE(app->vaultList->isLoading());
    EXPECT_GE(spy.count(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("获取保险库列表失败: ")));
}

TEST_F(VaultListTest, FailedOrRefusedFetchesKeepTheHeldList)
{
    TAMSORA_NEEDS_STANDIN();
    signUp();
    createVault(QStringLiteral("个人"), kMaster);
    // One fetch fails by its HTTP status, the other is refused by a non-zero code in the reply;
    // both must leave the list alone.
    const Json rules[] = {
        {{"path", "/api/v1/vault/list"}, {"status", 500}},
        {{"path", "/api/v1/vault/list"}, {"code", 1}, {"message", "服务繁忙"}},
    };
    for (const Json& rule : rules) {
        SCOPED_TRACE(rule.dump());
        // The rule of the previous round has to go first, or it could answer in place of the one
        // under test.
        ASSERT_TRUE(standin()->resetFailures());
        ASSERT_TRUE(standin()->fail(rule));
        // Nothing in the cache either: only the held list can keep the vault.
        platform->secureStore->clear();
        await(app->vaultList->loadVaults());
        EXPECT_EQ(namesOf(app->vaultList->vaults()), QStringList{QStringLiteral("个人")});
        // A failed fetch does not write the held list back either: the entry cleared above stays
        // absent.
        EXPECT_FALSE(platform->secureStore->entry(kCacheKey));
    }
}

TEST_F(VaultListTest, AnEmptyServiceListEmptiesTheListButNotTheCache)
{
    signUp();
    // The new account has no vaults, so 90001 exists only in this entry. The service's empty
    // answer wins over it in the list, while the stored text must stay exactly as it was.
    const QString cached = cacheText({sampleVault(90001, QStringLiteral("旧的"))});
    platform->secureStore->setEntry(kCacheKey, cached);
    await(app->vaultList->loadVaults());
    EXPECT_TRUE(app->vaultList->vaults().isEmpty());
    EXPECT_EQ(platform->secureStore->entry(kCacheKey), cached);
}

TEST_F(VaultListTest, ACacheEntryThatBreaksTheRecordRulesIsUnreadableAsAWhole)
{
    Json good = vaultToJson(sampleVault(1, QStringLiteral("甲")));
    Json bad = vaultToJson(sampleVault(2, QStringLiteral("乙")));
    // One missing key in the second record is enough to lose the first one too: the cache is taken
    // whole or not at all, so a partly read list is never shown.
    bad.erase("verifier");
    // In order: an array with one broken record, a single object where the array belongs, a
    // missing "vaults" key, and JSON that is cut off.
    const QString texts[] = {
        QString::fromStdString(Json{{"vaults", {good, bad}}}.dump()),
        QString::fromStdString(Json{{"vaults", good}}.dump()),
        QString::fromStdString(Json{{"list", {good}}}.dump()),
        QStringLiteral("{"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        platform->secureStore->setEntry(kCacheKey, text);
        VaultListState state;
        await(state.loadVaultCache());
        EXPECT_TRUE(state.vaults().isEmpty());
        // An unreadable cache does not end the loading state, unlike the readable one at the end
        // of this test, so the list does not pass for a finished, empty one.
        EXPECT_TRUE(state.isLoading());
        EXPECT_TRUE(log.contains(QStringLiteral("解密保险库缓存数据失败：")));
    }
    // A cache that is not JSON at all: the parser's message would quote the vault's name.
    platform->secureStore->setEntry(kCacheKey, QStringLiteral("{\"vaults\": [{\"name\": \"机密库名\" x"));
    {
        VaultListState state;
        await(state.loadVaultCache());
        EXPECT_TRUE(state.vaults().isEmpty());
        EXPECT_FALSE(log.contains(QStringLiteral("机密库名")));
    }
    platform->secureStore->setEntry(kCacheKey, cacheText({sampleVault(1, QStringLiteral("甲"))}));
    VaultListState state;
    await(state.loadVaultCache());
    EXPECT_EQ(namesOf(state.vaults()), QStringList{QStringLiteral("甲")});
    EXPECT_FALSE(state.isLoading());
}

TEST_F(VaultListTest, ACreationTheServiceDidNotConfirmIsAFailureWithAReason)
{
    TAMSORA_NEEDS_STANDIN();
    signUp();
    // The record is made once and sent again in each round, so only the service's answer differs
    // between the attempts.
    const std::optional<VaultRecord> record =
        await(newVaultRecord(QStringLiteral("个人"), QStringLiteral("lock"), kMaster));
    ASSERT_TRUE(record);
    struct Case {
        Json rule;
        QString expected;
    };
    // The non-zero code decides, even when the reply carries data true. The service's message
    // becomes the reason; when it is empty, a fixed text takes its place, so the caller still has
    // something to show.
    const Case cases[] = {
        {{{"path", "/api/v1/vault/add"}, {"code", 1}, {"message", ""}}, QStringLiteral("服务未确认创建保险库")},
        {{{"path", "/api/v1/vault/add"}, {"code", 1}, {"message", "名称已存在"}, {"data", true}},
         QStringLiteral("名称已存在")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule.dump());
        ASSERT_TRUE(standin()->resetFailures());
        ASSERT_TRUE(standin()->fail(c.rule));
        EXPECT_EQ(await(app->vaultList->createVault(*record)), c.expected);
    }
    ASSERT_TRUE(standin()->resetFailures());
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/add"}, {"status", 500}}));
    // For an HTTP failure only a non-empty reason is required, not its wording. The list check
    // after it covers all three attempts: a vault that was not confirmed must not be listed.
    const QString failed = await(app->vaultList->createVault(*record));
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("创建保险库失败: ")));
    EXPECT_TRUE(app->vaultList->vaults().isEmpty());
}

TEST_F(VaultListTest, ANewRecordCarriesASaltAVerifierAndACheckValueOfItsPassword)
{
    remember(kMaster);
    // Both records get the same name, icon and password, so the salts can differ only because each
    // record draws its own.
    const std::optional<VaultRecord> a = await(newVaultRecord(QStringLiteral("个人"), QStringLiteral("lock"), kMaster));
    const std::optional<VaultRecord> b = await(newVaultRecord(QStringLiteral("个人"), QStringLiteral("lock"), kMaster));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id, 0);
    EXPECT_EQ(a->salt.size(), 44);
    EXPECT_NE(a->salt, b->salt);
    // The verifier can be recomputed from the record's own salt and the password alone. The salt
    // text goes in twice, as first and as third argument, and both must be the record's.
    EXPECT_EQ(a->verifier, srpVerifier(a->salt, kMaster, a->salt));
    EXPECT_TRUE(await(app->vaultList->verifyVaultPassword(*a, kMaster)));
    EXPECT_FALSE(await(app->vaultList->verifyVaultPassword(*a, QStringLiteral("Other#Pass1"))));
}

TEST_F(VaultListTest, AVaultWhoseSaltDoesNotOpenHasAnEmptySalt)
{
    const auto clientKey = RsaKey::fromPrivatePem(appConfig().clientPrivateKeyPem());
    ASSERT_TRUE(clientKey);
    // Name, image and check value are valid here and only the salt is not an envelope, so the test
    // shows that one bad field does not spoil the others. The salt becomes empty instead of
    // keeping the unopened text.
    const PasswordVaultOut out = PasswordVaultOut::fromUpdates([&](PasswordVaultOutBuilder& b) {
        b.setId(7)
            .setName(QStringLiteral("个人"))
            .setSalt(QStringLiteral("not.an-envelope"))
            .setImage(QStringLiteral("lock"))
            .setVerifyPwd(sealEnvelope(QStringLiteral("check"), *clientKey))
            .setIsDefault(false)
            .setIsLock(true);
    });
    const VaultRecord v = toVaultRecord(out);
    EXPECT_EQ(v.salt, QString());
    EXPECT_EQ(v.verifyKey, QStringLiteral("check"));
    EXPECT_EQ(v.icon, QStringLiteral("lock"));
    EXPECT_EQ(v.isDefault, 0);
    // The password is never judged here: without a salt the result is vaultUnusable, not
    // wrongPassword.
    EXPECT_EQ(await(app->vaultList->vaultLoginResult(v, kMaster)), VaultLoginResult::vaultUnusable);
}

TEST_F(VaultListTest, TheLastVaultIdReadsOnlyAsADecimalInteger)
{
    const QString key = QString::fromLatin1(kLastVaultIdKey);
    struct Case {
        // The optional keeps an absent entry apart from a stored empty text; both must read as no
        // id.
        std::optional<QString> stored;
        std::optional<qint64> expected;
    };
    // The whole text has to be a number: "12x" gives nothing rather than 12, while a sign is
    // accepted, so "-3" reads as -3.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("12"), 12},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("12x"), std::nullopt},
        {QStringLiteral("-3"), -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<absent>")).toStdString());
        platform->secureStore->clear();
        if (c.stored)
            platform->secureStore->setEntry(key, *c.stored);
        EXPECT_EQ(await(readLastVaultId()), c.expected);
    }
    platform->secureStore->setEntry(key, QStringLiteral("12"));
    platform->secureStore->setFailReads(true);
    // A store that fails to read gives the same result as an absent entry, although "12" is
    // stored; only the log tells the two apart.
    EXPECT_EQ(await(readLastVaultId()), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("读取上次登录的保险库 id 失败: ")));
}

TEST_F(VaultListTest, SignOutForgetsTheAccountsVaultsAlsoWhenALoadIsStillOut)
{
    TAMSORA_NEEDS_STANDIN();
    signUp();
    const VaultRecord vault = createVault(QStringLiteral("个人"), kMaster);
    platform->secureStore->setEntry(QString::fromLatin1(kLastVaultIdKey), QString::number(vault.id));
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/list"}, {"hold", true}, {"times", 1}}));
    // The task is kept and not awaited, because its reply is held back until after the sign-out.
    // Waiting for the held call next makes sure the request is really out before signOut() runs.
    auto loading = app->vaultList->loadVaults();
    ASSERT_TRUE(standin()->waitForHeldCalls(1)) << "the load asked for no list";
    QDir().mkpath(itemCacheFolder(vault.id));
    // An empty file is enough: it makes the cache folder exist, without which the check after the
    // sign-out would pass for no reason.
    QFile(itemCacheFile(vault.id, ItemCacheKind::data)).open(QIODevice::WriteOnly);

    EXPECT_TRUE(await(signOut(&app->context)));
    EXPECT_FALSE(QDir(itemCacheRoot()).exists()) << "the item cache files stayed";
    // The list answers only now, with the signed-out account's vault in it.
    ASSERT_TRUE(standin()->releaseHeldCalls());
    await(std::move(loading));
    // Shows that the late reply did arrive in good order. Otherwise the empty list below could be
    // the result of a failed fetch and not of a dropped answer.
    EXPECT_FALSE(app->vaultList->lastFetchFailed()) << "the late load did not get the list";
    EXPECT_TRUE(waitFor([&] { return !app->userState->token(); }));
    EXPECT_TRUE(app->vaultList->vaults().isEmpty()) << "the load that was out refilled the list";
    EXPECT_FALSE(platform->secureStore->entry(kCacheKey));
    EXPECT_FALSE(platform->secureStore->entry(QString::fromLatin1(kLastVaultIdKey)));
    EXPECT_FALSE(platform->secureStore->entry(QString::fromLatin1(kUserSessionKey)));
}

}  // namespace

namespace {

TEST_F(VaultListTest, ForgettingTheAccountsVaultsDropsTheirOldStoreCaches)
{
    // Vaults of this account never opened since an earlier version kept their caches in the
    // store: the sign-out takes those entries with the list; another vault's entry stays.
    platform->secureStore->setEntry(
        kCacheKey, cacheText({sampleVault(11, QStringLiteral("甲")), sampleVault(12, QStringLiteral("乙"))}));
    // 11 and 12 are in the cached list, 99 is not. Its two entries have the same kind of key, so
    // they show that the removal goes by the ids of the account's vaults and not by the kind of
    // entry.
    for (const qint64 id : {11, 12, 99}) {
        platform->secureStore->setEntry(dataCacheKey(id), QStringLiteral("sealed-data"));
        platform->secureStore->setEntry(tagsCacheKey(id), QStringLiteral("sealed-tags"));
    }
    VaultListState state;
    await(state.loadVaultCache());
    // The two vaults must be held before they are forgotten, or the checks below would say nothing
    // about entries found through the list.
    ASSERT_EQ(state.vaults().size(), 2);

    await(state.forgetAccountVaults());
    for (const qint64 id : {11, 12}) {
        EXPECT_FALSE(platform->secureStore->entry(dataCacheKey(id))) << id;
        EXPECT_FALSE(platform->secureStore->entry(tagsCacheKey(id))) << id;
    }
    EXPECT_TRUE(platform->secureStore->entry(dataCacheKey(99)));
    EXPECT_TRUE(platform->secureStore->entry(tagsCacheKey(99)));
    EXPECT_FALSE(platform->secureStore->entry(kCacheKey));
}

}  // namespace
