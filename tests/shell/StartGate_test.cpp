// The start gate: the progress page while the stored session is checked, then the vault
// gate for a stored session and the sign-in page otherwise, also when the check fails or
// never answers.
#include "core/state/UserState.h"
#include "fakes/FakeSecureStore.h"
#include "shell/app/Routes.h"
#include "shell/app/StartGate.h"
#include "shell/design/Panels.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace tamsora;
using namespace std::chrono_literals;

namespace {

StartGate::Stage waitForStage(StartGate& gate)
{
    QSignalSpy spy(&gate, &StartGate::resolved);
    if (gate.stage() == StartGate::Stage::checking)
        spy.wait(5000);
    return gate.stage();
}

struct StoredCase {
    const char* name;
    std::optional<QString> token;
    StartGate::Stage expected;
    QString route;
};

// The case's name stands for it in the test list, the same in every run.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StartGateStored : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StartGateStored, ShowsTheScreenTheStoredSessionCallsFor)
{
    const StoredCase& c = GetParam();
    auto store = std::make_shared<fakes::FakeSecureStore>();
    store->setDelay(20ms);
    if (c.token)
        store->setEntry(QString::fromLatin1(kUserSessionKey), *c.token);

    StartGate gate(nullptr, StartGate::kDefaultCheckLimit, store);
    // The progress page first, whatever the answer will be.
    EXPECT_EQ(gate.stage(), StartGate::Stage::checking);
    EXPECT_NE(qobject_cast<LoadingPanel*>(gate.content()), nullptr);

    EXPECT_EQ(waitForStage(gate), c.expected);
    ASSERT_NE(gate.content(), nullptr);
    EXPECT_EQ(gate.content()->objectName(), c.route);
    EXPECT_EQ(store->reads(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, StartGateStored,
    ::testing::Values(StoredCase{"empty_store", std::nullopt, StartGate::Stage::signIn, kLoginRouteName},
                      StoredCase{"empty_token", QString(), StartGate::Stage::signIn, kLoginRouteName},
                      // The value is not parsed: any non-empty text is a stored session.
                      StoredCase{"stored_session", QStringLiteral(R"({"token":"t","userInfo":null})"),
                                 StartGate::Stage::vaultGate, kVaultRouteName},
                      StoredCase{"unparsable_session", QStringLiteral("not json"), StartGate::Stage::vaultGate,
                                 kVaultRouteName}));

TEST(StartGate, AFailedReadShowsTheSignInPageAndIsLogged)
{
    test::LogCapture log;
    auto store = std::make_shared<fakes::FakeSecureStore>();
    store->setEntry(QString::fromLatin1(kUserSessionKey), QStringLiteral("{}"));
    store->setFailReads(true);

    StartGate gate(nullptr, StartGate::kDefaultCheckLimit, store);
    EXPECT_EQ(waitForStage(gate), StartGate::Stage::signIn);
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR 读取登录状态失败: ")));
}

TEST(StartGate, ACheckThatTakesTooLongEndsOnTheSignInPage)
{
    test::LogCapture log;
    auto store = std::make_shared<fakes::FakeSecureStore>();
    store->setEntry(QString::fromLatin1(kUserSessionKey), QStringLiteral("{}"));
    store->setDelay(400ms);

    StartGate gate(nullptr, 50ms, store);
    EXPECT_EQ(waitForStage(gate), StartGate::Stage::signIn);
    EXPECT_TRUE(log.contains(QStringLiteral("读取登录状态失败: 超时")));
    QWidget* signIn = gate.content();
    EXPECT_EQ(store->answeredReads(), 0) << "the check had its answer before the limit";

    // The answer that comes after all changes nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->answeredReads() == 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(gate.stage(), StartGate::Stage::signIn);
    EXPECT_EQ(gate.content(), signIn);
}

TEST(StartGate, TheStoredTokenCheckReadsOnlyTheTokenEntry)
{
    auto store = std::make_shared<fakes::FakeSecureStore>();
    store->setEntry(QStringLiteral("vault_session_1"), QStringLiteral("x"));
    EXPECT_FALSE(test::await(hasStoredLoginToken(store)));
    store->setEntry(QStringLiteral("token"), QStringLiteral("x"));
    EXPECT_TRUE(test::await(hasStoredLoginToken(store)));
}

}  // namespace
