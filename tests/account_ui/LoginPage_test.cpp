// The sign-in page against the stand-in service: the checks before anything is sent, a
// sign-in on the account's own device, the refusals and failures the user is told about,
// the reply whose token does not open, and the page's two layouts and its inputs.
#include "account_ui/AccountRoutes.h"
#include "account_ui/AgreementRow.h"
#include "account_ui/DeviceVerificationDialog.h"
#include "account_ui/LoginBrand.h"
#include "account_ui/LoginForm.h"
#include "account_ui/LoginPage.h"
#include "account_ui/OpenInBrowserDialog.h"
#include "account_ui/PhoneField.h"
#include "core/crypto/ServiceEnvelope.h"
#include "shell/app/Navigator.h"
#include "shell/app/Routes.h"
#include "shell/design/IconView.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"

#include "AccountUiFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

using namespace tamsora;
using namespace tamsora::test;

namespace {

class LoginPageTest : public AccountUiTest {
protected:
    // The page starts 500 wide, below the 840 at which the layout changes, so the tests begin in
    // the narrow one. It is shown, and the event loop runs briefly, before a test looks at the
    // focus or clicks.
    void SetUp() override
    {
        AccountUiTest::SetUp();
        page = std::make_unique<LoginPage>();
        page->resize(500, 900);
        page->show();
        QTest::qWait(1);
    }
    void TearDown() override
    {
        page.reset();
        AccountUiTest::TearDown();
    }

    // Types as a user would; the agreement is set by a tap on the sentence.
    void fill(const QString& phone, const QString& password, bool agreed)
    {
        page->form()->phoneField()->lineEdit()->setText(phone);
        page->form()->passwordField()->lineEdit()->setText(password);
        // A tap flips the agreement, so it is sent only when the state differs from the wanted
        // one. Table rows that ask for the same state twice therefore leave it alone.
        if (page->form()->agreementRow()->isAgreed() != agreed) {
            AgreementText* sentence = page->form()->agreementRow()->sentence();
            // Three pixels from the left edge lies on the opening words, before the name of the
            // first document. A tap on a name would open that document and leave the agreement as
            // it is.
            QTest::mouseClick(sentence, Qt::LeftButton, {}, QPoint(3, sentence->height() / 2));
        }
        if (!password.isEmpty())
            remember(password);
    }

    // Presses "登录" and waits until the sign-in has ended.
    void submit()
    {
        // Relies on the page being busy as soon as the click returns. Were the busy state set
        // later, the wait below would end at once with the sign-in still to come.
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));
    }

    std::optional<ShownToast> lastToast() const
    {
        if (toasts->shown.isEmpty())
            return std::nullopt;
        return toasts->shown.last();
    }

    std::unique_ptr<LoginPage> page;
};

TEST_F(LoginPageTest, MissingInputIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        QString phone;
        QString password;
        bool agreed;
        QString warning;
        int atFault;  // the field that takes the focus: phone 0, password 1, none (the button) -1
    };
    // The first row lacks all three inputs and is told about the phone alone; the third has the
    // phone and is told about the password. So the checks run in the order phone, password,
    // agreement, and one press gives one warning.
    const Case cases[] = {
        {"", "", false, "请输入手机号", 0},
        {"", "Secret123", true, "请输入手机号", 0},
        {"13800000000", "", true, "请输入密码", 1},
        {"13800000000", "Secret123", false, "请阅读并同意用户协议和隐私政策", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        toasts->shown.clear();
        fill(c.phone, c.password, c.agreed);
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        EXPECT_FALSE(page->isBusy());
        ASSERT_TRUE(toasts->waitFor(c.warning));
        EXPECT_EQ(toasts->find(c.warning)->type, ToastType::warn);
        EXPECT_EQ(toasts->shown.size(), 1);
        QWidget* fields[] = {page->form()->phoneField()->lineEdit(), page->form()->passwordField()->lineEdit()};
        // Asks the window which child holds its focus instead of calling hasFocus(), which is
        // false while the window is not the active one. The condition keeps -1 from being used as
        // an index.
        EXPECT_EQ(page->window()->focusWidget(), c.atFault >= 0 ? fields[c.atFault] : page->loginButton());
    }
    EXPECT_TRUE(navigator->routes.isEmpty());
    EXPECT_TRUE(storedToken().isEmpty());
}

// The field that holds the focus when the page opens: the phone, or the password when the
// phone is known; the agreement changes nothing. The page keeps it across its two layouts.
TEST_F(LoginPageTest, TheFirstEmptyFieldHoldsTheFocusWhenThePageOpens)
{
    EXPECT_EQ(page->window()->focusWidget(), page->form()->phoneField()->lineEdit());
    // 500 to 1000 crosses the limit of 840. The ASSERT below makes sure that the layout really
    // changed before the focus is compared again.
    page->resize(1000, 900);
    QTest::qWait(1);
    ASSERT_TRUE(page->isWideLayout());
    EXPECT_EQ(page->window()->focusWidget(), page->form()->phoneField()->lineEdit());

    const struct {
        LoginFormValues values;
        bool passwordFocused;
    } cases[] = {
        {{QString(), QString(), false}, false},
        {{QString(), QString(), true}, false},
        {{QStringLiteral("13800000000"), QString(), false}, true},
        {{QStringLiteral("13800000000"), QString(), true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.phone.toStdString() + (c.values.agreed ? " agreed" : ""));
        // The form stands alone here, without a page and with empty handlers, so what is tested is
        // its own choice of the first focus from the values it was given. Having no parent, it is
        // its own window.
        LoginForm form(c.values, {}, {});
        form.show();
        QTest::qWait(1);
        EXPECT_EQ(form.window()->focusWidget(),
                  c.passwordFocused ? form.passwordField()->lineEdit() : form.phoneField()->lineEdit());
    }
}

TEST_F(LoginPageTest, SignInOnTheAccountsDeviceStoresTheSessionAndOpensTheVaultGate)
{
    const Account account = signUp();
    fill(account.phone, account.password, true);
    // Return in the password field runs the same sign-in as the button.
    QTest::keyClick(page->form()->passwordField()->lineEdit(), Qt::Key_Return);
    // There is no wait between the key and this check: the page is busy when the key event
    // returns. submit() relies on the same.
    EXPECT_TRUE(page->isBusy());
    EXPECT_TRUE(page->loginButton()->isEnabled() == false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));

    ASSERT_TRUE(toasts->waitFor(QStringLiteral("登录成功")));
    EXPECT_EQ(toasts->find(QStringLiteral("登录成功"))->type, ToastType::success);
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/vault")});
    const QString token = storedToken();
    ASSERT_FALSE(token.isEmpty());
    remember(token);
    // The token is read from the secure store and from the running state; a sign-in that updated
    // one of them alone would fail here.
    EXPECT_EQ(userState->accessToken(), token);
    // The stored session carries the account's info, fetched with the new token.
    ASSERT_TRUE(userState->userInfo().has_value());
    // The phone is held as a service envelope and not as plain text, so it has to be opened before
    // it can be compared.
    EXPECT_EQ(openServerEnvelope(userState->userInfo()->phone()), account.phone);
    EXPECT_TRUE(page->loginButton()->isEnabled());
    EXPECT_EQ(page->window()->findChild<DeviceVerificationDialog*>(), nullptr);
}

TEST_F(LoginPageTest, RefusedSignInsShowTheirReasonAndKeepTheForm)
{
    const Account account = signUp();
    struct Case {
        const char* name;
        QString password;
        QString message;
    };
    const Case cases[] = {
        {"wrong password (404)", QStringLiteral("Wrong0Pass"), QStringLiteral("用户名或密码错误")},
        // Spaces pass the check and go out trimmed: an empty password.
        {"spaces only", QStringLiteral("   "), QStringLiteral("用户名或密码错误")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows expect the same text. Without the clearing, the toast of the first row would
        // satisfy the second.
        toasts->shown.clear();
        fill(account.phone, c.password, true);
        submit();
        ASSERT_TRUE(toasts->waitFor(c.message)) << toasts->messages().join(u'|').toStdString();
        EXPECT_EQ(toasts->find(c.message)->type, ToastType::error);
        EXPECT_EQ(page->values().phone, account.phone);
        // The trimming concerns what is sent; the field keeps its three spaces as typed.
        EXPECT_EQ(page->values().password, c.password);
        EXPECT_TRUE(page->values().agreed);
        // The password is retyped at once; Space never opens the registration.
        EXPECT_EQ(page->window()->focusWidget(), page->form()->passwordField()->lineEdit());
    }
    EXPECT_TRUE(navigator->routes.isEmpty());
    EXPECT_TRUE(storedToken().isEmpty());
}

TEST_F(LoginPageTest, ServiceFailuresAreShownWithTheirMessage)
{
    TAMSORA_NEEDS_STANDIN();
    // The account is made before the first rule is set, so no rule can be spent on the sign-up.
    const Account account = signUp();
    struct Case {
        const char* name;
        nlohmann::ordered_json rule;
        QString message;
    };
    // The first row sets a code and no status, and the service's own message follows the prefix.
    // In the other two the HTTP status decides and its number is shown, so 500 ends in "状态码 500".
    // A rule is used up by one call and cannot reach into the next row.
    const Case cases[] = {
        {"code other than 0",
         {{"path", "/api/v1/user/login"}, {"code", 1001}, {"message", "账号已被冻结"}, {"times", 1}},
         QStringLiteral("登录失败: 账号已被冻结")},
        {"status 401",
         {{"path", "/api/v1/user/login"}, {"status", 401}, {"times", 1}},
         QStringLiteral("登录失败: 服务器返回错误状态码 401")},
        {"status 500",
         {{"path", "/api/v1/user/login"}, {"status", 500}, {"times", 1}},
         QStringLiteral("登录失败: 服务器返回错误状态码 500")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts->shown.clear();
        ASSERT_TRUE(standin()->fail(c.rule));
        fill(account.phone, account.password, true);
        submit();
        ASSERT_TRUE(toasts->waitFor(c.message)) << toasts->messages().join(u'|').toStdString();
        EXPECT_EQ(toasts->find(c.message)->type, ToastType::error);
    }
    EXPECT_TRUE(navigator->routes.isEmpty());
    EXPECT_TRUE(storedToken().isEmpty());
    EXPECT_FALSE(userState->token().has_value());
}

TEST_F(LoginPageTest, UnreachableServiceIsReportedAsASignInFailure)
{
    // Nothing listens on the discard port of the loopback host.
    nlohmann::ordered_json values = AccountTestService::get().config().values();
    values["serviceBaseUrl"] = "http://127.0.0.1:9";
    setAppConfig(AppConfig(values));
    // Comes after the new configuration and before the sign-in, so that no shared client made with
    // the earlier address carries the call.
    ApiClient::resetSharedClients();

    fill(QStringLiteral("13800000000"), QStringLiteral("Secret123"), true);
    // Pressed from the keyboard: the busy button keeps the focus from the links after it.
    page->loginButton()->setFocus();
    QTest::keyClick(page->loginButton(), Qt::Key_Space);
    ASSERT_TRUE(page->isBusy());
    EXPECT_NE(page->window()->focusWidget(), page->registerLink());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));
    ASSERT_EQ(toasts->shown.size(), 1);
    // The user reads why in Chinese; the transport's English stays in the log.
    EXPECT_EQ(toasts->shown[0].message, QStringLiteral("登录失败: 无法连接服务器: 服务器拒绝连接"));
    EXPECT_EQ(page->window()->focusWidget(), page->form()->passwordField()->lineEdit());
    EXPECT_EQ(toasts->shown[0].type, ToastType::error);
    EXPECT_TRUE(navigator->routes.isEmpty());
}

TEST_F(LoginPageTest, AReplyWhoseTokenDoesNotOpenIsAFailureAndStoresNothing)
{
    TAMSORA_NEEDS_STANDIN();
    // Both values are tried because a reply that asks for verification could lead to the device
    // dialog instead. The unreadable token has to be noticed first, so neither round may show that
    // dialog.
    for (const bool needVerify : {false, true}) {
        SCOPED_TRACE(needVerify ? "with need_verify" : "without need_verify");
        toasts->shown.clear();
        // The rest of the reply says success: status 200, code 0 and a success message. That
        // leaves the token as the reason for the failure, and shows that the page does not go by
        // the code alone.
        ASSERT_TRUE(standin()->fail({{"path", "/api/v1/user/login"},
                                     {"status", 200},
                                     {"code", 0},
                                     {"message", "登录成功"},
                                     {"data",
                                      {{"access_token", "bm90LWEtdG9rZW4=.bm90LWEtdG9rZW4="},
                                       {"token_type", "bearer"},
                                       {"need_verify", needVerify}}},
                                     {"times", 1}}));
        fill(QStringLiteral("13800000000"), QStringLiteral("Secret123"), true);
        submit();
        ASSERT_TRUE(toasts->waitFor(unreadableTokenText())) << toasts->messages().join(u'|').toStdString();
        EXPECT_EQ(toasts->find(unreadableTokenText())->type, ToastType::error);
        EXPECT_FALSE(toasts->find(QStringLiteral("登录成功")));
        EXPECT_EQ(page->window()->findChild<DeviceVerificationDialog*>(), nullptr);
    }
    EXPECT_TRUE(navigator->routes.isEmpty());
    // Looks at the whole store and not at the token alone, so a session written in part would show
    // as well.
    EXPECT_TRUE(platform->secureStore->entries().isEmpty());
    EXPECT_FALSE(userState->token().has_value());
}

TEST_F(LoginPageTest, AFailedSessionWriteIsShownAndTheGateIsNotOpened)
{
    const Account account = signUp();
    // Set after signUp(), so that the writes that fail are those of the sign-in. The service still
    // accepts the login; the failure arises afterwards, when the session is to be kept.
    platform->secureStore->setFailWrites(true);
    fill(account.phone, account.password, true);
    submit();
    // Exactly one toast: the success message must not appear beside the error, although the
    // service has accepted the password.
    ASSERT_EQ(toasts->shown.size(), 1) << toasts->messages().join(u'|').toStdString();
    EXPECT_TRUE(toasts->shown[0].message.startsWith(QStringLiteral("保存登录会话失败: ")));
    EXPECT_EQ(toasts->shown[0].type, ToastType::error);
    EXPECT_TRUE(navigator->routes.isEmpty());
}

TEST_F(LoginPageTest, ASecondSubmitWhileOneRunsStartsNothing)
{
    TAMSORA_NEEDS_STANDIN();
    const Account account = signUp();
    // Both of the next two sign-ins are held at the service: a second one would wait there.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/user/login"}, {"hold", true}, {"times", 2}}));
    // The capture starts after the sign-up, so requests logged during that are not counted below.
    test::LogCapture sending;
    const QString sent = QStringLiteral("请求: POST /api/v1/user/login");
    fill(account.phone, account.password, true);
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(page->isBusy());
    // Waiting for the held call fixes the order: the first request is at the service and stays
    // unanswered until it is released, so the Return below falls inside a running sign-in. A plain
    // delay would only make that likely.
    ASSERT_TRUE(standin()->waitForHeldCalls(1));
    // Return while the first sign-in is known to be out.
    QTest::keyClick(page->form()->phoneField()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(page->isBusy());
    ASSERT_TRUE(standin()->releaseHeldCalls());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));
    EXPECT_TRUE(toasts->waitFor(QStringLiteral("登录成功")));
    EXPECT_EQ(standin()->heldCalls(), 0) << "a second sign-in reached the service";
    const QStringList lines = sending.lines();
    // Counts the requests by their log line as well. That also catches a second one that was
    // released together with the first, or had not yet arrived when the held calls were counted.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(sent); }), 1);
    EXPECT_EQ(toasts->messages(), QStringList{QStringLiteral("登录成功")});
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/vault")});
}

TEST_F(LoginPageTest, WithTheShellsNavigatorTheVaultGateBecomesTheOnlyScreen)
{
    const Account account = signUp();
    page.reset();
    QStackedWidget window;
    window.resize(900, 700);
    auto shell = std::make_shared<RouteNavigator>(&window, &context);
    // Takes the place of the fixture's recording navigator, so that routes really put up and
    // remove screens. The fixture's own is mounted again at the end of the test, before the local
    // window that the shell points to is destroyed.
    appNavigatorKey().mount(shell);
    auto* login = new LoginPage;
    shell->push(login, QStringLiteral("/login"));
    window.show();
    QPointer<LoginPage> guard(login);

    // The links take this page's place.
    QTest::mouseClick(login->resetLink(), Qt::LeftButton);
    EXPECT_EQ(shell->routeNames(), QStringList{QStringLiteral("/reset-password")});
    shell->clearAndShow(login = new LoginPage, QStringLiteral("/login"));
    // The first page left with the reset link, so the guard has to follow the new one.
    guard = login;

    login->form()->phoneField()->lineEdit()->setText(account.phone);
    login->form()->passwordField()->lineEdit()->setText(account.password);
    login->form()->agreementRow()->checkBox()->click();
    QTest::mouseClick(login->loginButton(), Qt::LeftButton);
    // Waits on the shell and not on login->isBusy(), because the page may be deleted once the gate
    // has taken its place. From here on the guard alone may be asked about it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->topRouteName() == QStringLiteral("/vault"); }, 20000));
    EXPECT_EQ(shell->routeNames(), QStringList{QStringLiteral("/vault")});
    EXPECT_TRUE(toasts->waitFor(QStringLiteral("登录成功")));
    // The sign-in page is gone with its route.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    EXPECT_FALSE(storedToken().isEmpty());
    appNavigatorKey().mount(navigator);
    toasts->shown.clear();
    toastOverlay().clear();
}

TEST(LoginRoute, TheLoginRouteBuildsTheSignInPage)
{
    registerAccountRoutes();
    const ScreenBuilder build = routeBuilder(QStringLiteral("/login"));
    ASSERT_TRUE(build);
    std::unique_ptr<QWidget> screen(build());
    EXPECT_NE(qobject_cast<LoginPage*>(screen.get()), nullptr);
}

TEST_F(LoginPageTest, LinksOpenRegistrationAndPasswordReset)
{
    QStringList opened;
    // With the opener replaced, a press only records the route and the page stays, so both links
    // can be pressed on the same page.
    page->setRouteOpener([&](const QString& route) { opened << route; });
    QTest::mouseClick(page->registerLink(), Qt::LeftButton);
    QTest::mouseClick(page->resetLink(), Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/register"), QStringLiteral("/reset-password")}));
    EXPECT_EQ(page->registerLink()->text(), QStringLiteral("还没有账号？去注册"));
    EXPECT_EQ(page->resetLink()->text(), QStringLiteral("忘记密码？"));
}

TEST_F(LoginPageTest, WideFrom840WithTheLayoutsPaddings)
{
    struct Case {
        int width;
        bool wide;
        QMargins padding;
    };
    // The widths sit around the limits: 839 is the last narrow one and 840 the first wide one.
    // Within the narrow layout the paddings also grow, somewhere between 599 and 700.
    const Case cases[] = {
        {500, false, {32, 16, 32, 40}}, {599, false, {32, 16, 32, 40}}, {700, false, {48, 24, 48, 40}},
        {839, false, {48, 24, 48, 40}}, {840, true, {32, 24, 32, 24}},  {1500, true, {32, 24, 32, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        page->resize(c.width, 800);
        QTest::qWait(1);
        EXPECT_EQ(page->isWideLayout(), c.wide);
        EXPECT_EQ(page->brandPanel()->isVisible(), c.wide);
        EXPECT_EQ(page->brandHeader()->isVisible(), !c.wide);
        EXPECT_EQ(page->contentPadding(), c.padding);
        EXPECT_TRUE(page->card()->isVisible());
        EXPECT_LE(page->card()->width(), LoginPage::kCardMaxWidth);
        // In the wide layout the card's column is five elevenths of the page: at 1500 that is 681,
        // and 617 after 32 on either side. In the narrow layout it is the full width: at 700, less
        // 48 twice, 604. The card gets this width or its upper bound, whichever is smaller, give
        // or take two pixels for rounding.
        const int expectedCard = std::min(LoginPage::kCardMaxWidth,
                                          (c.wide ? c.width * 5 / 11 : c.width) - c.padding.left() - c.padding.right());
        EXPECT_NEAR(page->card()->width(), expectedCard, 2);
    }
}

TEST_F(LoginPageTest, TheFormSurvivesASwitchOfLayout)
{
    fill(QStringLiteral("13912345678"), QStringLiteral("Typed1Pass"), true);
    // Typed in the narrow layout, read back in the wide one. The field and values() are both
    // compared, so neither the input nor the state behind it may start empty after the switch.
    page->resize(1200, 800);
    QTest::qWait(1);
    ASSERT_TRUE(page->isWideLayout());
    EXPECT_EQ(page->form()->phoneField()->text(), QStringLiteral("13912345678"));
    EXPECT_EQ(page->values(), (LoginFormValues{QStringLiteral("13912345678"), QStringLiteral("Typed1Pass"), true}));
}

TEST_F(LoginPageTest, BrandPanelShowsTheThreeFeatures)
{
    page->resize(1500, 800);
    QTest::qWait(1);
    const auto tiles = page->brandPanel()->tiles();
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[0]->titleLabel()->text(), QStringLiteral("端到端安全"));
    EXPECT_EQ(tiles[1]->titleLabel()->text(), QStringLiteral("企业级访问控制"));
    EXPECT_EQ(tiles[2]->descriptionLabel()->text(), QStringLiteral("桌面、平板与移动端保持清晰一致的业务入口。"));
    EXPECT_LE(page->brandPanel()->content()->width(), BrandPanel::kMaxContentWidth);
    EXPECT_EQ(brandGradientEnd(false, QColor(0xFF, 0xFF, 0xFF)), QColor(0x47, 0x5A, 0x84));
}

TEST_F(LoginPageTest, PhoneFieldKeepsOnlyDigitsAndPlus)
{
    QLineEdit* edit = page->form()->phoneField()->lineEdit();
    edit->setFocus();
    // The keys arrive one by one: a, b, the space, the hyphen and x are dropped, while 1, 3 and 8
    // stay.
    QTest::keyClicks(edit, QStringLiteral("ab 13-8x"));
    EXPECT_EQ(edit->text(), QStringLiteral("138"));
    edit->clear();
    // A pasted number written with spaces and hyphens keeps its digits and plus sign.
    edit->insert(QStringLiteral("+86 138-0013 8000\n"));
    EXPECT_EQ(edit->text(), QStringLiteral("+8613800138000"));
    EXPECT_EQ(page->values().phone, QStringLiteral("+8613800138000"));
    // A plus sign is kept wherever it stands, not only in front, and the full-width colon is
    // dropped together with the Chinese characters.
    EXPECT_EQ(PhoneField::filtered(QStringLiteral("电话：1 2+3")), QStringLiteral("12+3"));
}

TEST_F(LoginPageTest, PasswordVisibilityFlipsOnEveryPress)
{
    PasswordField* field = page->form()->passwordField();
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(field->toggleButton(), Qt::LeftButton);
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Normal);
    // The form's own flag has to follow the echo mode of the field in both directions, so it is
    // checked after each press.
    EXPECT_FALSE(page->form()->passwordObscured());
    QTest::mouseClick(field->toggleButton(), Qt::LeftButton);
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(page->form()->passwordObscured());
}

TEST_F(LoginPageTest, TheSentenceFlipsTheBoxAndTheNamesOpenTheirDocuments)
{
    AgreementRow* row = page->form()->agreementRow();
    AgreementText* sentence = row->sentence();
    EXPECT_EQ(sentence->text(), QStringLiteral("我已阅读并同意 用户协议 和 隐私政策"));
    QTest::mouseClick(sentence, Qt::LeftButton, {}, QPoint(3, sentence->height() / 2));
    EXPECT_TRUE(page->values().agreed);
    // Takes the agreement back, so that the loop below starts from false and a tap on a name that
    // also flipped the box would show.
    QTest::mouseClick(row->checkBox(), Qt::LeftButton);
    EXPECT_FALSE(page->values().agreed);

    for (const AgreementDocument document : {AgreementDocument::userAgreement, AgreementDocument::privacyPolicy}) {
        SCOPED_TRACE(agreementTitle(document).toStdString());
        const QRectF link = sentence->linkRect(document);
        // The centre of an empty rectangle would not lie on the name, and the tap would test
        // something else, so the test stops here.
        ASSERT_FALSE(link.isEmpty());
        QTest::mouseClick(sentence, Qt::LeftButton, {}, link.center().toPoint());
        EXPECT_FALSE(page->values().agreed);
        auto* dialog = page->window()->findChild<OpenInBrowserDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), agreementTitle(document));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTest::qWait(1);
        // The dialog has to be gone before the next round, which could otherwise find the first
        // document's dialog and compare the wrong title.
        EXPECT_EQ(page->window()->findChild<OpenInBrowserDialog*>(), nullptr);
    }
    // Nothing opens without "打开".
    EXPECT_TRUE(opener->opened.isEmpty());
}

}  // namespace
