// The HarmonyOS sign-in paths, with the platform flag switched on for each test: the native
// login view's channel playing its seven calls, malformed and unknown calls, a second login
// during an exchange, the exchange with the stand-in service, the log showing an
// authorization code by its length only, and the Huawei tile under the sign-in card.
#include "account_ui/AccountRoutes.h"
#include "account_ui/AgreementDialog.h"
#include "account_ui/Agreements.h"
#include "account_ui/HuaweiLogin.h"
#include "account_ui/LoginPage.h"
#include "account_ui/NativeLoginView.h"
#include "account_ui/OtherLoginMethods.h"
#include "account_ui/SmsPasswordPages.h"
#include "account_ui/WeChatLogin.h"
#include "platform/Platform.h"
#include "shell/app/Routes.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/TextLabel.h"

#include "AccountUiFixture.h"

#include <QAbstractButton>
#include <QPushButton>

using namespace tamsora;
using namespace tamsora::test;

namespace {

const QString kViewType = QStringLiteral("com.example.account.login/loginView");

class FakeChannel final : public NativeLoginChannel {
public:
    using NativeLoginChannel::NativeLoginChannel;
    QList<std::pair<QString, QVariant>> invoked;
    // The arguments come in by value, so the coroutine owns them. A QCoro task starts running when
    // it is called, and nothing suspends before the entry is added, so a test may read the list
    // right after a click.
    QCoro::Task<bool> invokeMethod(QString method, QVariant argument) override
    {
        invoked.append({method, argument});
        co_return true;
    }
};

class FakeViewHost final : public NativeViewHost {
public:
    QString viewType;
    // This start value and the one below are the opposite of what the page is expected to pass:
    // right-to-left, and a map that is not empty. If createView() were never reached, the first
    // test would fail instead of passing on defaults.
    Qt::LayoutDirection direction = Qt::RightToLeft;
    QVariantMap params{{QStringLiteral("unset"), true}};
    // Borrowed: the caller of openChannel() owns the channel. The pointer is null until the page
    // has opened one, and must not be used once the page has been reset.
    FakeChannel* channel = nullptr;

    std::optional<int> createView(const QString& type, QWidget*, Qt::LayoutDirection dir, const QSize&,
                                  const QVariantMap& creationParams) override
    {
        viewType = type;
        direction = dir;
        params = creationParams;
        // The id becomes the tail of the channel name: the view type followed by 7 gives
        // "com.example.account.login/loginView7".
        return 7;
    }
    std::unique_ptr<NativeLoginChannel> openChannel(const QString& name) override
    {
        auto made = std::make_unique<FakeChannel>(name);
        channel = made.get();
        return made;
    }
};

class HuaweiLoginTest : public AccountUiTest {
protected:
    // The flag, the configuration and the host are put in place before the page is built. The last
    // line waits for the channel, and when an ASSERT fails here GoogleTest skips the test body, so
    // the tests may use host->channel without a null check.
    void SetUp() override
    {
        AccountUiTest::SetUp();
        harmony = std::make_unique<ScopedHarmonyOsOverride>(true);
        nlohmann::ordered_json values = AccountTestService::get().config().values();
        values["huaweiLoginViewType"] = kViewType.toStdString();
        values["huaweiTermsBaseUrl"] = "https://terms.example.test/";
        setAppConfig(AppConfig(values));
        registerNativeViewHost(host);
        page = std::make_unique<HuaweiLoginPage>();
        page->resize(500, 900);
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->channel != nullptr; }, 5000));
    }
    // Undoes SetUp() backwards. The page goes while its host is still registered and the flag is
    // still on; the flag is lifted before the base class ends, so tests without this fixture, such
    // as PlatformFlag, find it off.
    void TearDown() override
    {
        page.reset();
        registerNativeViewHost(nullptr);
        harmony.reset();
        AccountUiTest::TearDown();
    }

    HuaweiLoginWidget& widget() { return *page->loginWidget(); }
    // A call of the view on its channel.
    void call(const QString& method, const QVariant& data = {})
    {
        // A failed ASSERT leaves this helper only; the test that called it goes on with the
        // failure recorded.
        ASSERT_TRUE(host->channel->receiveCall(method, data));
    }
    static QString successData(const QString& code)
    {
        // The code is pasted in without JSON escaping, so a test code must hold no quote and no
        // backslash.
        return QStringLiteral("{\"authCode\":\"") + code + QStringLiteral("\"}");
    }
    QStringList logged(const QString& part) const { return log.lines().filter(part); }

    std::unique_ptr<ScopedHarmonyOsOverride> harmony;
    std::shared_ptr<FakeViewHost> host = std::make_shared<FakeViewHost>();
    std::unique_ptr<HuaweiLoginPage> page;
};

TEST_F(HuaweiLoginTest, TheViewIsCreatedWithItsTypeAndItsChannelIsNamedByItsId)
{
    EXPECT_EQ(host->viewType, kViewType);
    EXPECT_EQ(host->direction, Qt::LeftToRight);
    EXPECT_TRUE(host->params.isEmpty());
    EXPECT_EQ(host->channel->name(), kViewType + QStringLiteral("7"));
    EXPECT_EQ(widget().channel(), host->channel);
    EXPECT_FALSE(logged(QStringLiteral("[HuaweiLoginWidget] OHOS login view created")).isEmpty());
    EXPECT_FALSE(logged(QStringLiteral("[HuaweiLoginWidget] initState: agreement=false")).isEmpty());
    EXPECT_EQ(widget().headline()->text(), QStringLiteral("华为账号一键登录"));
    EXPECT_EQ(widget().subline()->text(), QStringLiteral("使用华为账号快速登录"));
}

TEST_F(HuaweiLoginTest, TheViewsSevenCalls)
{
    call(QStringLiteral("quickLoginAnonymousPhone"), QStringLiteral("138******00"));
    EXPECT_EQ(widget().maskedPhone(), QStringLiteral("138******00"));
    EXPECT_EQ(widget().headline()->text(), QStringLiteral("138******00"));
    EXPECT_EQ(widget().subline()->text(), QStringLiteral("华为账号绑定号码"));

    // While the view signs in, the box and the other way in are held.
    call(QStringLiteral("loginStart"));
    EXPECT_TRUE(widget().isLoading());
    EXPECT_FALSE(widget().otherLoginButton()->isEnabled());
    // click() does nothing on a disabled button, so the log line below shows that the box, unlike
    // the button, takes the press and the widget turns it down. The box must then read unchecked
    // again, or it would differ from isAgreed(), and the view must not be told.
    widget().agreementBox()->click();
    EXPECT_FALSE(widget().isAgreed());
    EXPECT_FALSE(widget().agreementBox()->isChecked());
    EXPECT_TRUE(host->channel->invoked.isEmpty());
    EXPECT_FALSE(logged(QStringLiteral("agreement checkbox ignored because loading")).isEmpty());
    call(QStringLiteral("loginEnd"));
    EXPECT_FALSE(widget().isLoading());
    EXPECT_TRUE(widget().otherLoginButton()->isEnabled());

    // The box tells the view; what the view tells is not sent back.
    widget().agreementBox()->click();
    EXPECT_TRUE(widget().isAgreed());
    ASSERT_EQ(host->channel->invoked.size(), 1);
    EXPECT_EQ(host->channel->invoked[0].first, QStringLiteral("AgreementStatusChanged"));
    EXPECT_EQ(host->channel->invoked[0].second, QVariant(true));
    struct Status {
        QVariant data;
        bool agreed;
    };
    // The box is checked when the loop starts, and the rows alternate: "0" clears it, "1" sets it,
    // "true" clears it, "1" sets it, null clears it. So every row has to change the state, and
    // none can pass on what the row before it left. Of the values played, "1" alone means agreed.
    for (const Status& s :
         {Status{QStringLiteral("0"), false}, Status{QStringLiteral("1"), true}, Status{QStringLiteral("true"), false},
          Status{QStringLiteral("1"), true}, Status{{}, false}}) {
        call(QStringLiteral("AgreementStatusChanged"), s.data);
        EXPECT_EQ(widget().isAgreed(), s.agreed) << s.data.toString().toStdString();
        EXPECT_EQ(widget().agreementBox()->isChecked(), s.agreed);
    }
    // The single entry is the click above. Sending the view's own statuses back would add to it.
    EXPECT_EQ(host->channel->invoked.size(), 1);

    call(QStringLiteral("showAgreement"));
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("请勾选同意用户协议和隐私政策")));
    EXPECT_EQ(toasts->find(QStringLiteral("请勾选同意用户协议和隐私政策"))->type, ToastType::error);

    // "huawei" opens the Huawei terms, anything else the privacy policy, inside the program.
    struct Document {
        QString data;
        QString title;
        QString address;
    };
    for (const Document& d :
         {Document{"huawei", "华为账号用户认证协议",
                   "https://terms.example.test/legal/id/authentication-terms.htm?code=CN&language=zh-CN"},
          Document{"other", "隐私政策", agreementAddress(AgreementDocument::privacyPolicy)}}) {
        call(QStringLiteral("openPrivacy"), d.data);
        auto* dialog = page->findChild<AgreementDialog*>();
        ASSERT_NE(dialog, nullptr) << d.data.toStdString();
        EXPECT_EQ(dialog->titleLabel()->text(), d.title);
        EXPECT_EQ(dialog->address(), d.address);
        // findChild() returns one match, so a dialog left here could be found again in the next
        // round.
        delete dialog;
    }
    EXPECT_TRUE(opener->opened.isEmpty());

    // No phone on the view's side: the ordinary sign-in page.
    call(QStringLiteral("quickLoginAnonymousPhone"), QString());
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/login")});
    EXPECT_FALSE(logged(QStringLiteral("quickLoginAnonymousPhone is empty, redirecting to /login")).isEmpty());
}

TEST_F(HuaweiLoginTest, ASuccessfulLoginIsExchangedStoredAndOpensTheVaultGate)
{
    const QString code = QStringLiteral("abcdEFGH1234567890wxyz");
    remember(code);
    call(QStringLiteral("loginStart"));
    call(QStringLiteral("loginSuccess"), successData(code));
    // No loginEnd was played: loginSuccess ends the loading state by itself, and at once, without
    // waiting for the service's answer.
    EXPECT_FALSE(widget().isLoading());
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("华为账号登录成功"))) << toasts->messages().join(u'|').toStdString();
    EXPECT_EQ(toasts->find(QStringLiteral("华为账号登录成功"))->type, ToastType::success);
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/vault")});
    const QString token = storedToken();
    ASSERT_FALSE(token.isEmpty());
    remember(token);
    // The code shows in the log only by its length.
    EXPECT_FALSE(logged(QStringLiteral("authCode=len=22")).isEmpty());
    // This and the next line look for the first six and the last six characters of the code. A
    // mask that left the ends readable could give the right length and would still fail here.
    EXPECT_TRUE(logged(QStringLiteral("abcdEF")).isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("90wxyz")).isEmpty());
    EXPECT_FALSE(logged(QStringLiteral("loginSuccess finally: loading=false")).isEmpty());
}

TEST_F(HuaweiLoginTest, ASecondLoginDuringTheExchangeIsIgnored)
{
    TAMSORA_NEEDS_STANDIN();
    // Holds back the answer to one login call by 400 ms, so that the second call meets a running
    // exchange.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/user/huawei/login"}, {"delay_ms", 400}, {"times", 1}}));
    const QString first = QStringLiteral("first-code-0001");
    remember(first);
    call(QStringLiteral("loginSuccess"), successData(first));
    // If the first exchange were already over, the second call would be an ordinary new login and
    // the test would prove nothing.
    ASSERT_TRUE(page->isExchanging());
    call(QStringLiteral("loginSuccess"), successData(QStringLiteral("second-code-0002")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isExchanging(); }, 20000));
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("华为账号登录成功")));
    // The delay applies to one call, so a second exchange would be answered without it; 600 ms
    // leaves time for its message to appear.
    QTest::qWait(600);
    // The filter is the common start of the success and the failure text, so a second exchange is
    // counted with either of them.
    EXPECT_EQ(toasts->messages().filter(QStringLiteral("华为账号登录")).size(), 1)
        << toasts->messages().join(u'|').toStdString();
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/vault")});
    EXPECT_EQ(logged(QStringLiteral("loginSuccess ignored: an exchange is running")).size(), 1);
    remember(storedToken());
}

// The rows fail at different depths: text that is not JSON, an object whose code is a number, JSON
// that is not an object, and no argument at all.
TEST_F(HuaweiLoginTest, AMalformedLoginIsOnlyLogged)
{
    const QVariant bad[] = {QStringLiteral("not json"), QStringLiteral("{\"authCode\": 5}"), QStringLiteral("[1]"),
                            QVariant()};
    for (const QVariant& data : bad) {
        SCOPED_TRACE(data.toString().toStdString());
        // Turns loading on first, so that the check below shows that the failing path ends it too.
        call(QStringLiteral("loginStart"));
        call(QStringLiteral("loginSuccess"), data);
        EXPECT_FALSE(widget().isLoading());
        EXPECT_FALSE(page->isExchanging());
    }
    EXPECT_EQ(logged(QStringLiteral("loginSuccess parse or _handleLoginSuccess exception: ")).size(), 4);
    EXPECT_FALSE(logged(QStringLiteral("authCode=parse_failed")).isEmpty());
    QTest::qWait(50);
    EXPECT_TRUE(toasts->shown.isEmpty()) << toasts->messages().join(u'|').toStdString();
    EXPECT_TRUE(navigator->routes.isEmpty());
}

TEST_F(HuaweiLoginTest, AnUnknownMethodIsLoggedByNameAndLengthOnly)
{
    // The text has 20 characters, the number that the log line below must show in its place.
    const QString data = QStringLiteral("sensitive-payload-42");
    remember(data);
    call(QStringLiteral("mysteryCall"), data);
    EXPECT_FALSE(logged(QStringLiteral("unhandled method=mysteryCall")).isEmpty());
    EXPECT_FALSE(logged(QStringLiteral("handling method=mysteryCall, data=length=20")).isEmpty());
    // An argument that is neither text nor null fails on the view's side and says nothing.
    EXPECT_FALSE(host->channel->receiveCall(QStringLiteral("loginSuccess"), QVariant(5)));
    EXPECT_FALSE(page->isExchanging());
    // The secret check of the fixture covers the data.
}

TEST_F(HuaweiLoginTest, FailedResultsShowTheirMessage)
{
    // A result marked as successful whose two optional fields are empty still counts as a failure
    // and gets the general text.
    page->receiveResult({true, std::nullopt, std::nullopt, ThirdPartyLoginType::huawei});
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("华为账号登录失败")));
    page->receiveResult({false, std::nullopt, QStringLiteral("用户取消"), ThirdPartyLoginType::huawei});
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("用户取消")));
    const ThirdPartyLoginResult empty = await(huaweiLogin(QString()));
    EXPECT_FALSE(empty.success);
    EXPECT_EQ(empty.message, QStringLiteral("未获取到华为账户授权码"));
    EXPECT_TRUE(navigator->routes.isEmpty());
}

TEST(MaskForLog, ShowsOnlyTheLength)
{
    struct Case {
        std::optional<QString> text;
        QString logged;
    };
    const Case cases[] = {
        {std::nullopt, "empty"},
        {QString(), "empty"},
        {QStringLiteral("12345678"), "len=8"},
        {QStringLiteral("123456789"), "len=9"},
        {QStringLiteral("ABCDefghijklmnopWXYZ"), "len=20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskForLog(c.text), c.logged);
    // The raw text has 23 characters: 12 up to and including the colon, 10 for the quoted code and
    // one closing brace. The log gets both lengths and not the text.
    EXPECT_EQ(describeNativeLoginData(QStringLiteral("loginSuccess"), QStringLiteral("{\"authCode\":\"12345678\"}")),
              QStringLiteral("rawLength=23, authCode=len=8"));
    EXPECT_EQ(describeNativeLoginData(QStringLiteral("loginSuccess"), QStringLiteral("{")),
              QStringLiteral("rawLength=1, authCode=parse_failed"));
    EXPECT_EQ(describeNativeLoginData(QStringLiteral("openPrivacy"), QStringLiteral("huawei")),
              QStringLiteral("huawei"));
}

TEST_F(HuaweiLoginTest, TheHuaweiTileUnderTheCardsOpensTheHuaweiSignIn)
{
    LoginPage login;
    QStringList opened;
    login.setRouteOpener([&](const QString& route) { opened << route; });
    login.resize(500, 1000);
    login.show();
    QTest::qWait(10);
    ASSERT_NE(login.otherLoginMethods()->huaweiTile(), nullptr);
    EXPECT_TRUE(login.otherLoginMethods()->isVisible());
    QTest::mouseClick(login.otherLoginMethods()->huaweiTile(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/huawei-login")});
    EXPECT_FALSE(huaweiTilePicture().isNull());

    RegisterPage registration;
    EXPECT_NE(registration.otherLoginMethods()->huaweiTile(), nullptr);
}

// Runs without the fixture, so the first check relies on earlier tests having lifted their
// overrides.
TEST(PlatformFlag, TheOverrideHoldsForItsScopeOnly)
{
    EXPECT_FALSE(isHarmonyOs());
    {
        ScopedHarmonyOsOverride on(true);
        EXPECT_TRUE(isHarmonyOs());
        {
            ScopedHarmonyOsOverride off(false);
            EXPECT_FALSE(isHarmonyOs());
        }
        // Leaving the inner scope brings back the value in force before it, true, and not the
        // platform's own.
        EXPECT_TRUE(isHarmonyOs());
        // Built while the flag is on, the row has its tile; the one built after the scope has none
        // and takes no height.
        OtherLoginMethods shown;
        EXPECT_NE(shown.huaweiTile(), nullptr);
    }
    EXPECT_FALSE(isHarmonyOs());
    OtherLoginMethods empty;
    EXPECT_EQ(empty.huaweiTile(), nullptr);
    EXPECT_TRUE(empty.isHidden());
    EXPECT_EQ(empty.height(), 0);
}

TEST(SignInEntry, TheStartGatesSignInFollowsThePlatform)
{
    registerAccountRoutes();
    {
        ScopedHarmonyOsOverride harmony(true);
        // The builder returns a widget that the caller owns. It is looked up and run while the
        // flag is on, and the widget, declared after the override, is destroyed before the
        // override ends.
        std::unique_ptr<QWidget> screen(signInEntryBuilder()());
        EXPECT_NE(qobject_cast<HuaweiLoginPage*>(screen.get()), nullptr);
        // "其他方式登录" still reaches the password sign-in.
        std::unique_ptr<QWidget> login(routeBuilder(QStringLiteral("/login"))());
        EXPECT_NE(qobject_cast<LoginPage*>(login.get()), nullptr);
    }
    std::unique_ptr<QWidget> screen(signInEntryBuilder()());
    EXPECT_NE(qobject_cast<LoginPage*>(screen.get()), nullptr);
    // Every platform has the WeChat route, though nothing opens it.
    std::unique_ptr<QWidget> weChat(routeBuilder(QStringLiteral("/wechat-login"))());
    EXPECT_NE(qobject_cast<WeChatLoginEntry*>(weChat.get()), nullptr);
    std::unique_ptr<QWidget> huawei(routeBuilder(QStringLiteral("/huawei-login"))());
    EXPECT_NE(qobject_cast<HuaweiLoginPage*>(huawei.get()), nullptr);
}

}  // namespace
