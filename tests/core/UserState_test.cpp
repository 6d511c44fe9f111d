// The user session: restored from the secure store at start (whatever the entry holds),
// stored after a sign-in, cleared at sign-out, kept across restarts, and never mixed up
// with the answer of a user-info request that belonged to an earlier session.

#include "api/ApiJsonSerializers.h"
#include "core/service/ServiceCalls.h"

#include "VaultCoreFixture.h"

#include <QSignalSpy>

using namespace tamsora;
using namespace tamsora::test;
using Json = nlohmann::ordered_json;

namespace {

const QString kKey = QString::fromLatin1(kUserSessionKey);

UserInfo sampleUserInfo()
{
    return UserInfo::fromUpdates([](UserInfoBuilder& b) {
        b.setPhone(QStringLiteral("sealed-phone"))
            .setNickname(QStringLiteral("小明"))
            .setAvatar(QString())
            .setIsVip(1)
            .setVipType(QStringLiteral("year"))
            .setIsPermanent(false)
            .setCreatedAt(1700000000)
            .setUpdatedAt(1700000001)
            .setRemainingDays(30);
    });
}

class UserStateTest : public VaultCoreTest {
protected:
    // A user state of its own over the platform's store, restored.
    std::unique_ptr<UserState> restoredState(QSignalSpy** spy = nullptr)
    {
        auto state = std::make_unique<UserState>();
        if (spy)
            *spy = new QSignalSpy(state.get(), &UserState::changed);
        EXPECT_TRUE(waitFor([&] { return !state->isRestoring(); }));
        return state;
    }
};

TEST(UserInfoForm, SerializedWithTheRecordsKeysInOrderAndReadBack)
{
    const Json json = serializeUserInfo(ApiJsonSerializers::instance(), sampleUserInfo());
    QStringList keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, QStringList({"phone", "nickname", "avatar", "is_vip", "vip_type", "is_permanent", "created_at",
                                 "updated_at", "remaining_days"}));
    EXPECT_EQ(decodeUserInfo(json), sampleUserInfo());
    EXPECT_TRUE(serializeUserInfo(ApiJsonSerializers::instance(), std::nullopt).is_null());
    EXPECT_FALSE(decodeUserInfo(nullptr));
    EXPECT_FALSE(decodeUserInfo(Json{{"phone", "p"}}));
}

TEST_F(UserStateTest, NothingStoredMeansSignedOutWithoutANotification)
{
    QSignalSpy* spy = nullptr;
    auto state = restoredState(&spy);
    std::unique_ptr<QSignalSpy> owned(spy);
    EXPECT_TRUE(state->isRestoring() == false);
    EXPECT_FALSE(state->token());
    EXPECT_FALSE(state->userInfo());
    QTest::qWait(50);
    EXPECT_EQ(owned->count(), 0);
}

TEST_F(UserStateTest, ASessionIsStoredAndSurvivesARestartUntilItIsCleared)
{
    const QString token = signUp();
    ASSERT_TRUE(app->userState->userInfo());
    const QString phone = app->userState->userInfo()->phone();
    const auto stored = platform->secureStore->entry(kKey);
    ASSERT_TRUE(stored);
    const Json entry = Json::parse(stored->toStdString());
    EXPECT_EQ(entry.begin().key(), "token");
    EXPECT_EQ(QString::fromStdString(entry["token"].get<std::string>()), token);
    EXPECT_EQ(entry["userInfo"], serializeUserInfo(ApiJsonSerializers::instance(), app->userState->userInfo()));

    restart();
    EXPECT_EQ(app->userState->token(), token);
    ASSERT_TRUE(app->userState->userInfo());
    EXPECT_EQ(app->userState->userInfo()->phone(), phone);

    await(app->userState->clearUserSession());
    EXPECT_FALSE(app->userState->token());
    EXPECT_FALSE(app->userState->userInfo());
    EXPECT_FALSE(platform->secureStore->entry(kKey));
    restart();
    EXPECT_FALSE(app->userState->token());
}

TEST_F(UserStateTest, AStoredSessionWithoutUserInfoGetsItFromTheService)
{
    const QString token = signUp();
    Json entry = {{"token", token.toStdString()}, {"userInfo", nullptr}};
    platform->secureStore->setEntry(kKey, QString::fromStdString(entry.dump()));
    restart();
    EXPECT_EQ(app->userState->token(), token);
    EXPECT_TRUE(waitFor([&] { return app->userState->userInfo().has_value(); }));
}

TEST_F(UserStateTest, UnreadableEntriesNeverBlockAndNeverReachTheLog)
{
    const QString secretToken = QStringLiteral("tok-SECRET-4711");
    remember(secretToken);
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> token;
    };
    const Case cases[] = {
        {"not JSON", QStringLiteral("{\"token\": \"tok-SECRET-4711\""), std::nullopt},
        {"a JSON list", QStringLiteral("[\"tok-SECRET-4711\"]"), std::nullopt},
        {"token of another type", QStringLiteral("{\"token\": 4711}"), std::nullopt},
        {"user info that is no user info",
         QStringLiteral("{\"token\": \"tok-SECRET-4711\", \"userInfo\": {\"phone\": \"tok-SECRET-4711\"}}"),
         secretToken},
        {"empty token", QStringLiteral("{\"token\": \"\", \"userInfo\": null}"), QString()},
    };
    // These states are in no context: their user-info requests, which carry no token, must
    // not sign out the run's own user state (and delete the entry) when they are refused.
    appNavigatorKey().unmount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->secureStore->setEntry(kKey, c.text);
        auto state = restoredState();
        EXPECT_EQ(state->token(), c.token);
        EXPECT_FALSE(state->userInfo());
    }
}

TEST_F(UserStateTest, AStoreThatDoesNotAnswerLeavesTheEntryAlone)
{
    const QString token = signUp();
    platform->secureStore->setFailReads(true);
    restart();
    EXPECT_FALSE(app->userState->token());
    EXPECT_TRUE(log.contains(QStringLiteral("恢复用户会话失败: ")));
    platform->secureStore->setFailReads(false);
    QTest::qWait(200);
    // No call went out without a token, so nothing signed the user out.
    EXPECT_TRUE(platform->secureStore->entry(kKey));
    EXPECT_TRUE(app->navigator->clearedTo.isEmpty());
}

TEST_F(UserStateTest, SavingWhileUserInfoIsHeldAsksTheServiceNothing)
{
    TAMSORA_NEEDS_STANDIN();
    const QString token = signUp();
    ASSERT_TRUE(app->userState->userInfo());
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/user/info"}, {"status", 500}, {"times", 1}}));
    EXPECT_TRUE(await(app->userState->saveLoginSession(token)));
    EXPECT_FALSE(await(requestUserInfo())) << "the save used the rule meant for the next call";
}

TEST_F(UserStateTest, AFailedWriteReachesTheCallerWithTheTokenKept)
{
    const QString token = signUp();
    platform->secureStore->clear();
    platform->secureStore->setFailWrites(true);
    const StoreStatus status = await(app->userState->saveLoginSession(token));
    EXPECT_FALSE(status);
    EXPECT_EQ(app->userState->token(), token);
    EXPECT_FALSE(platform->secureStore->entry(kKey));
    EXPECT_TRUE(log.contains(QStringLiteral("保存登录会话失败: ")));
}

TEST_F(UserStateTest, AnAnswerForAnEarlierSessionIsDropped)
{
    TAMSORA_NEEDS_STANDIN();
    const QString token = signUp();
    await(app->userState->clearUserSession());
    // A save whose user-info fetch is held at the service, and a sign-out while it is out.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/user/info"}, {"hold", true}, {"times", 1}}));
    const StoreStatus saved = [&] {
        auto saving = app->userState->saveLoginSession(token);
        EXPECT_TRUE(standin()->waitForHeldCalls(1)) << "the save asked for no user info";
        await(app->userState->clearUserSession());
        EXPECT_TRUE(standin()->releaseHeldCalls());
        // The save ends only once the fetch has answered.
        return await(std::move(saving));
    }();
    EXPECT_FALSE(saved) << "a session signed out during the save was stored all the same";
    EXPECT_TRUE(log.contains(QStringLiteral("保存登录会话失败: 会话已变更")));
    EXPECT_FALSE(app->userState->token());
    EXPECT_FALSE(app->userState->userInfo()) << "the signed-out session's user info came back";
    EXPECT_FALSE(platform->secureStore->entry(kKey));
}

}  // namespace
